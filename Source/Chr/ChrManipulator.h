// The input source of one character and the request record it fills once per frame.
// The base class is also used as is: it produces no input and leaves the record in its
// reset state. The controller does not own its manipulators; the character instance
// creates, switches and deletes them.
//
// Manipulator kinds (`GetKind`, and the number the character's factory creates by):
// 0 the base, 1 the pad (also any number not listed), 2 a remote player, 3 a replay,
// 4 none, 5 a network-synchronised AI character, 6 AI thinking.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrIns;

constexpr tl_int32 kManipulatorRequestKinds = 53;

// Request kinds of the record (the kinds without a name are raised by no manipulator).
enum ManipulatorRequest : tl_int32 {
  ReqRightAction = 0,
  ReqLeftAlt = 1,
  ReqRightWeaponFunc = 2,
  ReqLeftWeaponFunc = 3,
  ReqRightSubAction = 5,
  ReqRightActionAlt = 7,
  ReqStepForward = 9,
  ReqBackStep = 10,
  ReqStepLeft = 11,
  ReqStepRight = 12,
  ReqUseGoods = 14,
  ReqRollForward = 15,
  ReqRollBack = 16,
  ReqRollLeft = 17,
  ReqRollRight = 18,
  ReqLeftAttack = 19,
  ReqLeftSubFunc = 20,
  ReqLeftAltCopy = 21,
  ReqGesture = 22,  // 22..41: kind 22 + (gesture id - 7000)
  ReqRunJump = 42,
  ReqAiExtra = 43,  // 43..50
  ReqLeftAction = 51,
  ReqLeftSubAction = 52,
};

// What `GetTarget` answers: a target character, or the empty record.
struct ManipulatorTarget {
  tl_int32 handle = -1;
  ChrIns* chr = nullptr;
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 referencePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  bool empty = true;
};

class ChrManipulator {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Kind : tl_int32 {
    kKindBase = 0,
    kKindPad = 1,
    kKindNetwork = 2,
    kKindReplay = 3,
    kKindNone = 4,
    kKindNetAI = 5,
    kKindCom = 6,
  };

  ChrManipulator();
  virtual ~ChrManipulator();
  ChrManipulator(const ChrManipulator&) = delete;
  ChrManipulator& operator=(const ChrManipulator&) = delete;

  virtual void Setup(ChrIns* owner, tl_int32 argument) { (void)owner, (void)argument; }
  virtual void Release(tl_int32 argument) { (void)argument; }
  // Clears the movement, turn and camera input and the requests; the target and camera
  // angles take `angles`.
  virtual void Init(const Vec4& position, const Vec4& angles, ChrCtrl* ctrl);
  virtual void OnActivated(const Vec4& position, const Vec4& angles) { (void)position, (void)angles; }
  virtual void SetControlDirReset(bool on) { (void)on; }
  // Clears this frame's requests; keeps the camera values, the arm-style and equipment
  // requests, the received state ids, the flick, the stick and the hold times.
  virtual void ResetRequests();
  virtual void Update(tl_float32 dt, ChrCtrl* ctrl) { (void)dt, (void)ctrl; }
  virtual void PostUpdate(ChrCtrl* ctrl) { (void)ctrl; }
  // `prevRequests` takes `requests`; `hasRequest` becomes true when any request is on.
  virtual void LatchRequests();
  // A hit the character took (the damage reception's ChrHitRecord).
  virtual void OnDamaged(const void* hit) { (void)hit; }
  virtual void OnHitFromCharacter(const void* hit) { (void)hit; }
  virtual void OnLanded() {}
  virtual void NotifyActionCancel() {}
  virtual void NotifyThinkEvent() {}
  virtual void OnSpecialHit(const void* hit) { (void)hit; }
  virtual void GetTarget(ManipulatorTarget* out) const { *out = ManipulatorTarget(); }
  virtual tl_int32 GetKind() const { return kKindBase; }
  virtual void SetLookTargetId(const void* record) { (void)record; }
  virtual void GetNetAngles(Vec4* out) const { *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  // The character's forward axis: the negated third column of the controller's world
  // matrix (its model matrix turned by the negated pitch), w 0.
  virtual void GetFaceDirection(Vec4* out, const ChrCtrl* ctrl) const;
  virtual void CancelRunJumpWindow() {}
  virtual bool IsBattleState() const { return false; }
  virtual bool IsNetworkDriven() const { return false; }
  virtual void SetOwnerHandle(tl_int32 handle) { (void)handle; }
  virtual bool IsSynced() const { return false; }
  virtual void SetSynced(bool on) { (void)on; }
  virtual void CheckSequence(tl_int32 number) { (void)number; }
  virtual void ClearMotion() {}
  virtual bool TakePositionReceived() { return false; }
  virtual bool TakeStateReceived() { return false; }
  virtual bool TakeAllReceived() { return false; }
  virtual bool TakeWarp(Vec4* outPosition, Vec4* outAngles, tl_int32 argument) {
    (void)outPosition, (void)outAngles, (void)argument;
    return false;
  }
  // The ride point a remote player's status names (-1 none). No form here answers
  // another: the status record a player sends holds its position, angles, machine
  // states, HP and target point, and no attach reference.
  virtual tl_int32 GetNetAttachRef() const { return -1; }
  virtual void GetNetPackedVector(Vec4* out) const { *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  virtual void SetPositionCorrection(const Vec4& v) { positionCorrection = v; }
  virtual void BuildDebugMenu(void* parent) { (void)parent; }
  virtual void RemoveDebugMenu() {}
  virtual void DrawDebug() {}

  // A request kind counts as pressed when it is on now and was off at the last latch,
  // as released in the opposite case.
  bool IsPressed(tl_int32 kind) const;
  bool IsReleased(tl_int32 kind) const;
  // Raises a request (and `hasRequest`).
  void Raise(tl_int32 kind);

  // The request record.
  Vec4 moveDir;
  Vec4 lookAngles;
  Vec4 targetAngles;
  Vec4 cameraInput;
  Vec4 cameraAngles;
  Vec4 worldMoveDir;
  Vec4 positionCorrection;
  tl_float32 chrParamValue;
  bool requests[kManipulatorRequestKinds];
  bool prevRequests[kManipulatorRequestKinds];
  tl_float32 holdTime[kManipulatorRequestKinds];
  bool hasRequest;
  bool actionButton;
  bool aimToggle;
  tl_int32 armStyleRequest;
  tl_int32 equipSlotRequests[6];
  bool dashRequest;
  tl_int32 actionTypeRequest;
  tl_int32 netActiveStateId;
  tl_int32 netPassiveStateId;
  Vec4 flickDir;
  Vec4 localStick;
  tl_int32 pendingRequest;
  // The object handle of the action target (-1 none): the ladder's object, say.
  tl_int32 actionTargetObjHandle = -1;
};

// The character factory's manipulator of a kind: the base for 0, none for 4, the gate
// for the forms that come with their own modules (2, 3, 5, 6), the pad otherwise.
ChrManipulator* CreateManipulatorOfKind(ChrIns& chr, tl_int32 kind, tl_int32 thinkId, tl_int32 npcParamId);

}  // namespace NS_ZARN
