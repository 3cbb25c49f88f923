// The local pad as the player's input source: sticks into movement and turn requests
// relative to the camera, the BackStep key into running, rolls, the back step and the
// run-jump, the attack keys into each hand's attack requests, plus the status packets
// and replay frames of the post-update.
//
// Everything the manipulator reads of the world (the pad through its gates, the
// character, its weapons, the action control, the session, the replay file) goes
// through PadManipulatorEnv, so the logic runs headless and under a fake in tests.
#pragma once

#include <array>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Chr/ChrManipulator.h"

namespace NS_ZARN {

class ActionFlags;
class DbgMenuStaticLabelNode;

// Pad inputs by virtual number.
enum PadManipInput : tl_int32 {
  kPadMoveForward = 16,
  kPadMoveSide = 17,
  kPadCameraSide = 18,
  kPadCameraVertical = 19,
  kPadRightAction = 59,
  kPadRightSubAction = 60,
  kPadLeftAction = 61,
  kPadLeftSubAction = 62,
  kPadLeftSubAction2 = 63,
  kPadRightCast = 65,
  kPadLeftCast = 67,
  kPadAimToggle = 69,
  kPadAction = 77,
  kPadChangeArmStyle = 80,
  kPadUseGoods = 90,
  kPadBackStepHeld = 91,
  kPadBackStepPress = 92,
};

// The bytes of a weapon row the manipulator reads.
struct PadWeaponRow {
  tl_uint8 category = 0;  // 10 and 11 are the bows
  tl_uint8 byte256 = 0;
  tl_uint8 byte257 = 0;
};

// The 40-byte status record; the session carries it in a short form, or with a target
// in a long one.
struct PadStatusRecord {
  static constexpr tl_uint32 kSize = 40;
  tl_float32 position[3] = {};
  tl_uint16 pitch = 0;  // fractions of a full turn
  tl_uint16 yaw = 0;
  tl_uint32 machineStateA = 0;
  tl_uint32 machineStateB = 0;
  tl_uint16 hp = 0;
  tl_uint8 hpRatio = 0;
  tl_uint8 hasTarget = 0;
  tl_float32 targetPoint[3] = {};
  // Field by field, little-endian.
  void Write(tl_uint8 (&out)[kSize]) const;
};

class PadManipulatorEnv {
 public:
  virtual ~PadManipulatorEnv() {}
  // Pad inputs with the gates applied: false and 0.0 while a menu or talk takes the pad.
  virtual bool Held(tl_int32 input) = 0;
  virtual bool Pressed(tl_int32 input) = 0;
  virtual tl_float32 Analog(tl_int32 input) = 0;
  // Whether a menu or talk takes the pad.
  virtual bool PadTaken() = 0;
  // The character.
  virtual bool IsPlayerCharacter() = 0;
  virtual bool GetParamRowWord(tl_int32 word, tl_int32* out) = 0;
  virtual Vec4 GetAngles() = 0;
  virtual Vec4 GetPosition() = 0;
  virtual bool IsRestricted() = 0;  // the restriction bit or special effect 15
  virtual bool NoMove() = 0;
  virtual bool NoAttack() = 0;
  virtual bool IsLockedOn() = 0;
  // The lock target point and the character's eye height while locked on.
  virtual bool GetLockTargetPoint(Vec4* out) = 0;
  virtual tl_float32 GetEyeHeight() = 0;
  // The lock-on system's current target; false when lock-on is not active.
  virtual bool GetLockOnTarget(ManipulatorTarget* out) = 0;
  virtual tl_int32 GetHp() = 0;
  virtual tl_int32 GetMaxHp() = 0;
  virtual tl_int32 GetArmStyle() = 0;
  virtual tl_int32 GetArmStyleThirdValue() = 0;
  virtual bool IsPlayingEventAnimation() = 0;
  virtual bool GetWeaponRow(bool right, tl_int32 armStyle, PadWeaponRow* out) = 0;
  virtual bool HasCurrentTarget(tl_float32 outPoint[3]) = 0;
  // The controller.
  virtual tl_int32 GetWalkState() = 0;
  virtual bool IsRecording() = 0;
  virtual tl_int32 GetRecordFileNumber() = 0;
  virtual ActionFlags* GetActionFlags() = 0;
  virtual void SetCommandResetRequest() = 0;
  // The action control's encoded machine states (first, second) and the event animation
  // word of a replay frame (0 when none plays).
  virtual tl_uint32 GetMachineState(tl_int32 machine) = 0;
  virtual tl_uint32 GetEventAnimWord() = 0;
  // The menu manager's state words, the dialog-blocking byte and the player's pending
  // menu request of a kind (3 use an item, 5 a weapon function).
  virtual tl_int32 GetMenuWord(tl_int32 word) = 0;
  virtual void SetMenuWord(tl_int32 word, tl_int32 value) = 0;
  virtual bool DialogBlocking() = 0;
  virtual bool PendingMenuRequest(tl_int32 kind) = 0;
  // The character's current alternative (0 or 1) of an equipment group.
  virtual tl_int32 GetEquipAlternative(tl_int32 group) = 0;
  // Gestures: the pad manager's gesture-menu selection (-1 none), the request kind of the
  // gesture in a slot of the player's game data (false when the slot or row is missing)
  // and the controller's debug gesture kind (-1 none).
  virtual tl_int32 GetGestureMenuSelection() = 0;
  virtual bool GetGestureSlotKind(tl_int32 slot, tl_int32* kind) = 0;
  virtual tl_int32 GetDebugGestureKind() = 0;
  // The session and the replay file.
  virtual void SendStatus(tl_int32 packetKind, const tl_uint8 (&record)[PadStatusRecord::kSize]) = 0;
  // Writes the whole file; false when it cannot be opened or written.
  virtual bool WriteReplayFile(const char* name, const std::vector<tl_uint8>& bytes) = 0;
  // The 112-byte player summary; false without game data.
  virtual bool GetPlayerSummary(tl_uint8 (&out)[112]) = 0;
};

// The tuning values of the debug page.
struct PadManipulatorTuning {
  tl_int32 historyPeriod = 6;
  tl_float32 leverThreshold = 0.0f;
  tl_float32 neutralThreshold = 0.45f;
  tl_float32 dashInputPeriod = 0.4f;
  tl_float32 flickDuration = 0.06f;
  tl_float32 flickThreshold = 0.3f;
  tl_float32 flickNeutral = 0.2f;
  bool keepControlDir = false;
  bool rollOnRelease = false;
  tl_float32 resetAngleDeg = 60.0f;
  tl_float32 backStepWindow = 0.12f;
};
PadManipulatorTuning& GetPadManipulatorTuning();

class PadManipulator : public ChrManipulator {
  TL_DECLARE_RUNTIME_CLASS() override;

 public:
  static constexpr tl_float32 kRunJumpWindow = 0.2f;
  static constexpr tl_int32 kHistory = 20;

  // With ownsEnv the manipulator deletes the environment (an engine object) with itself.
  explicit PadManipulator(PadManipulatorEnv* env, bool ownsEnv = false);
  ~PadManipulator() override;

  void SetControlDirReset(bool on) override { controlDirReset = on; }
  void Update(tl_float32 dt, ChrCtrl* ctrl) override;
  void PostUpdate(ChrCtrl* ctrl) override;
  tl_int32 GetKind() const override { return kKindPad; }
  void CancelRunJumpWindow() override { runJumpTimer = -1.0f; }
  void GetTarget(ManipulatorTarget* out) const override;
  // The page "Pad Manipulator" under the parent (a DbgMenuNode) with the tuning values
  // and the BackStep key's state.
  void BuildDebugMenu(void* parent) override;
  void RemoveDebugMenu() override;

  PadStatusRecord* statusRecord = nullptr;
  tl_int32 statusCounter = 0;
  bool wasRecording = false;
  bool flickArmed = false;
  std::vector<std::array<tl_uint8, 16>> replayFrames;
  tl_float32 dashInputTimer = 0.0f;
  tl_float32 stickHistoryForward[kHistory] = {};
  tl_float32 stickHistorySide[kHistory] = {};
  tl_int32 historyIndex = 0;
  tl_float32 flickTimers[4] = {};
  tl_float32 controlYaw = 0.0f;
  bool controlDirReset = true;
  tl_float32 controlYawAnchor = 0.0f;
  tl_float32 backStepTimer = 0.0f;
  bool enableBackStep = false;
  bool enableBackStepForward = false;
  Vec4 prevMoveInput = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 runJumpTimer = -1.0f;
  tl_int32 recordCounter = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
  bool debugOwned = false;

 private:
  void MoveStep(tl_float32 fwd, tl_float32 side, ChrCtrl* ctrl);
  void Flick(tl_float32 dt, tl_float32 fwd, tl_float32 side);
  void BackStepStep(tl_float32 dt, tl_float32 fwd, tl_float32 side, ChrCtrl* ctrl);
  // Answers whether a group was written while in an action.
  bool AttackRequests(bool inAction);
  void Gestures();
  void WriteReplayFile();

  PadManipulatorEnv* env_;
  bool ownsEnv_;
};

}  // namespace NS_ZARN
