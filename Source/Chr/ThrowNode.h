// A character's side of a throw (grab) between two characters: the throw role, the
// escape HP, the partner, the alignment target, the resist animation's weights and the
// optional self-escape record with which a thrown player escapes by repeated input.
// The throw manager (ThrowMan.h) pairs the nodes; each node steps itself inside its
// character's update. What the node asks of the manager, the throw rows and the
// characters goes through ThrowNodeLinks, whose base answers from them (tests install
// fakes).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

class ActionFlags;
class ChrIns;
class ThrowNode;

// Throw type mask bits.
constexpr tl_uint32 kThrowMaskOrdinary = 0x1;
constexpr tl_uint32 kThrowMaskParry = 0x100;
constexpr tl_uint32 kThrowMaskCoffin = 0x200;
constexpr tl_uint32 kThrowMaskFall = 0x400;
constexpr tl_uint32 kThrowMaskSoulDrain = 0x800;
constexpr tl_uint32 kThrowMaskStrong = 0x1000000;

// What the node asks of the throw manager and of the characters.
class ThrowNodeLinks {
 public:
  virtual ~ThrowNodeLinks() {}
  // The throw parameter row's values the node reads; false without a row of that id.
  struct ThrowParam {
    tl_int32 attackerAnimId = -1;
    tl_int32 defenderAnimId = -1;
    tl_int32 escapeHp = 0;
    tl_int32 cycleTimeMs = 0;     // the self-escape cycle, milliseconds
    tl_uint8 attackerDummy = 0;   // the dummy polygon ids (0 none)
    tl_uint8 defenderDummy = 0;
    tl_uint8 throwType = 0;       // 13 and 16 end the throw when the defender dies
    tl_uint8 cycleCount = 0;      // self-escape inputs per cycle
    tl_uint8 turnMode = 0;        // 255 keep the heading, 1 face away from the partner
    tl_uint8 flags = 0;           // bit 0: who turns and who moves without dummy polygons
  };
  // The base reads the "THROW_INFO_BANK" row (the zero-filled row without a throw bank;
  // the animation ids at 36 and 40).
  virtual bool GetThrowParam(tl_int32 throwId, ThrowParam& out);
  // The node of the character with the handle (null: none); base: the world's character.
  virtual ThrowNode* FindNodeByHandle(tl_int32 handle);
  // The manager's escape of the node's throw.
  virtual void Escape(ThrowNode& node);
  // The number of escape inputs of this frame for the node's owner (buttons and stick
  // swings); base: `ThrowNode::ReadEscapeInput`.
  virtual tl_int32 ReadEscapeInput(ThrowNode& node);
  // Whether the throw manager lists a pair of the node.
  virtual bool IsInActiveThrow(const ThrowNode& node);
  // The manager's switch "投げ抵抗アニメを使うか？" and its resist tuning (the
  // manager's values; these without a manager).
  virtual bool UseResistAnim();
  virtual tl_float32 GetResistStep();
  virtual tl_float32 GetResistDelay();
  virtual tl_float32 GetResistDecay();
  // The owner's special-effect throw condition n (1..6): an active entry of its
  // special-effect list whose row's throw-kind byte is n (false without a list).
  virtual bool HasThrowCondition(const ChrIns& owner, tl_int32 condition);
  // Whether the owner's animation table holds the id (its action control's animation
  // control; false without one).
  virtual bool HasAnim(const ChrIns& owner, tl_int32 animId);
  // The owner's equipment arm style (-1 without an equipment assembly).
  virtual tl_int32 GetArmStyle(const ChrIns& owner);
};
ThrowNodeLinks& GetThrowNodeLinks();
void SetThrowNodeLinks(ThrowNodeLinks* links);

struct ThrowSelfEsc {
  ThrowNode* node = nullptr;
  tl_float32 cycleTime = 1.0f;
  tl_float32 curCycleTime = 0.0f;
  tl_uint8 cycleCount = 2;
  tl_uint8 curCycleCount = 0;
  tl_float32 stickMaxThreshold = 0.8f;
  tl_float32 stickMinThreshold = 0.3f;
  tl_float32 resistTimer = 0.0f;
  void* debugNode = nullptr;

  // The new desired weight of the resist animation after a frame with n escape inputs.
  static tl_float32 UpdateResist(tl_int32 n, ThrowSelfEsc* record, tl_float32 weight, tl_float32 dt);
  // One frame of the counting cycle: at the cycle's end a cycle with enough inputs is
  // handed to the node (OnSelfEscapeCycle); the counters restart either way.
  static void UpdateCycle(ThrowSelfEsc* record, tl_float32 dt);
};

class ThrowNode {
 public:
  using ThrowParam = ThrowNodeLinks::ThrowParam;
  static void Init(ThrowNode* node, ChrIns* owner, bool withSelfEsc);
  static void Release(ThrowNode* node);
  // Takes the node's debug page (and the self-escape page under it) out of the menu
  // (ThrowNodeDebugPage.cpp).
  static void ReleaseDebugPage(ThrowNode* node);
  static void ResetThrow(ThrowNode* node);
  // Position (x, y, z) and yaw of the owner's physics character; false without an owner.
  static bool GetOwnerPosition(const ThrowNode* node, tl_float32 out[4]);
  static bool IsActive(const ThrowNode* node);
  // The animation id of a role (0: the current state); -1 without a throw parameter.
  static tl_int32 ResolveThrowAnimId(tl_int32 role, const ThrowNode* node);
  static tl_int32 GetResistAnimId(const ThrowNode* node);
  static bool CanPlayAnim(const ThrowNode* node, tl_int32 animId);
  static tl_uint32 AddConditionMask(const ThrowNode* node, tl_uint32 mask, bool asThrower, TLTX::TLString* text);
  static const char* GetStateName(tl_int32 role);

  // A completed self-escape cycle: the partner character loses one escape HP
  // (`ChrIns::AddThrowEscHp`), which escapes the throw at 0.
  void OnSelfEscapeCycle();

  // ---- the per-frame step and the animation starts (ThrowNodeStep.cpp)
  void Update(tl_float32 dt);
  // True when not adjusting, or when the owner stands within 0.05 of the target.
  bool IsAtTarget() const;
  // Both nodes of the pair at their targets; false without a partner or its node.
  bool IsPairInPosition() const;
  // The pose at the partner's dummy polygon of the row for this side: position, and
  // rotation (0, yaw, 0, 1) with yaw = atan2(m20, -m22). False without a row id, without
  // a dummy polygon named for the side, or when the partner's model has none.
  static bool GetDummyPolyPose(tl_int32 throwId, ChrIns* partner, bool attackerSide, tl_float32 position[4],
                               tl_float32 rotation[4]);
  void PlayAttackerAnim();
  void PlayDefenderAnim(tl_uint8 kind);
  // This frame's escape inputs: the set action buttons (bits 9-16) and a full waggle of
  // the movement stick.
  tl_int32 ReadEscapeInput();
  // Stops both sub event animations and sends packet 54.
  void SendCancel();
  // Packet 46: the escape HP and the desired weight.
  void SendEscapeState();
  void DrawDebug(tl_uint32 flags);
  // Adjusting flags and target cleared (position (0, 0, 0, 1), rotation zero).
  void ClearTarget();
  // State 0, no partner, target cleared: the end of a throw.
  void ResetPair();
  // The row's values (false without a row).
  bool GetParam(ThrowParam& out) const;
  // The partner's character (null without one).
  ChrIns* GetPartnerChr() const;
  // The thrown side's self-escape step of one frame (the manager calls it while the
  // node has a self-escape record with a cycle and the row's escape value is above 0):
  // the inputs counted, the resist weight, the cycle.
  void StepSelfEscape(tl_float32 dt);
  // One frame of the stick: true when a swing counts.
  bool CountStickSwing(tl_float32 distance);

  ~ThrowNode() { Release(this); }

  void* debugNode = nullptr;
  ChrIns* owner = nullptr;
  const void* throwParam = nullptr;
  tl_int32 throwId = -1;
  tl_uint8 state = 0;
  tl_int16 escHp = 1;
  tl_int32 pairHandle = -1;
  tl_uint8 remoteStart = 0;
  tl_uint8 m_needAdjustMoveToPairDmy = 0;
  tl_uint8 m_needAdjustTurnToPairDir = 0;
  tl_float32 alignPosition[4] = {0, 0, 0, 1};
  tl_float32 alignAngles[4] = {};
  tl_uint8 alignSet = 0;
  tl_uint8 animStarted = 0;
  tl_uint8 soulDrain = 0;
  ThrowSelfEsc* selfEsc = nullptr;
  tl_float32 stickPeak = 0.0f;
  tl_float32 desiredWeight = 0.0f;
  tl_float32 currentWeight = 0.0f;
  tl_float32 throwPosition[4] = {};
  tl_float32 startPosition[4] = {};
  tl_float32 startDummyPosition[4] = {};
  tl_uint8 m_dbgIsIgnoreNet = 0;
  tl_int32 debugMask = 255;
  tl_uint8 verifyLog = 0;
  tl_uint32 debugFlags = 0;
};

// The controller's reading of the character's node after the time-act events: in states
// 1 to 4 without a playing sub event animation bits 11, 12, 14, 15 and 16 of the first
// action-flag word; while one plays, the animation-started flag raises bit 12 once; the
// special-type request raises bit 14 once (ThrowNodeStep.cpp).
void ApplyThrowNodeFlags(ChrIns& chr, ActionFlags& flags);

// Ordinary throw kinds to mask bits (kind 0 sets 0x1; others add their bits).
void ThrowTypeMaskFromKind(tl_uint32& mask, tl_int32 kind);
// 32 symbols, highest bit first, "■" set and "□" clear, a blank before each group of
// eight, appended to the text.
void FormatBits32(TLTX::TLString& text, tl_uint32 value);

}  // namespace NS_ZARN
