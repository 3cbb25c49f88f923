// The event files' condition tests beyond the flag, timer and group tests of
// EventCondition.h: event values, the map, the play and online state (EcTest...Value,
// ...MapUid, ...Multiplay...), one character, the local player or one object (EcTestChr...,
// EcTestObj...), and places: regions, distances, map hits, dropped items and the action
// button. Each reads the world afresh at every update through EventConditionLinks
// (characters and objects by entity id, nothing cached), the event manager's frame
// records and the observer's region map. Main thread only.
//
// Comparison codes are EventCompare's; a code outside 0 to 5 makes a comparing test true,
// except EcTestTendency, which is then false.
#pragma once

#include <string>

#include "Math/MathTypes.h"
#include "Source/Event/EventCondition.h"

namespace NS_ZARN {

class ZarnRegion;

// The comparison of two floats by code: equality is false when either is not a number;
// a code outside 0 to 5 is true.
bool EventCompareFloat(tl_int32 code, tl_float32 left, tl_float32 right);
// The item category key of a category kind: 0 weapons, 1 protectors 0x10000000, 2
// accessories 0x20000000, 3 goods 0x40000000, any other -1.
tl_uint32 EventItemCategoryKey(tl_int32 kind);
// The region of the entity id in the event manager's observer, or null.
ZarnRegion* FindEventRegion(tl_int32 entityId);
// Whether the region contains the point (false without region hooks).
bool EventRegionContains(ZarnRegion* region, const Vec4& point);
// The players of the character manager's list against the region of the entity id: all
// inside (none outside), or none inside; both false without the region and true for an
// empty list.
bool AllPlayersInEventRegion(tl_int32 regionEntityId);
bool NoPlayerInEventRegion(tl_int32 regionEntityId);

// ---- flags, values, the map and the play state

// The number of flags on among first to last (unsigned ids; nothing when last < first),
// compared with the target.
class EcTestMultiEventFlagCount : public EventCondition {
 public:
  EcTestMultiEventFlagCount(tl_int32 first, tl_int32 last, tl_uint8 code, tl_uint32 target)
      : first_(first), last_(last), code_(code), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"複数イベントフラグが指定条件を満たしたか"; }
  void AppendDebugFields(std::u16string& text) const override;
  // The count (bounded as EcTestMultiEventFlagState is).
  static tl_uint32 Count(tl_int32 first, tl_int32 last);

 private:
  tl_int32 first_, last_;
  tl_uint8 code_;
  tl_uint32 target_;
};

// The event value: the width-bit field from the flag's bit (0 while the store is not
// ready or the slot is missing).
tl_uint32 ReadEventValue(tl_int32 flag, tl_uint8 width);

class EcTestEventValue : public EventCondition {
 public:
  EcTestEventValue(tl_int32 flag, tl_uint8 width, tl_uint8 code, tl_uint32 target)
      : flag_(flag), width_(width), code_(code), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"イベント値が指定条件を満たしたか"; }

 private:
  tl_int32 flag_;
  tl_uint8 width_, code_;
  tl_uint32 target_;
};

class EcTestEventValueCompareEventValue : public EventCondition {
 public:
  EcTestEventValueCompareEventValue(tl_int32 first, tl_uint8 firstWidth, tl_uint8 code, tl_int32 second,
                                    tl_uint8 secondWidth)
      : first_(first), second_(second), firstWidth_(firstWidth), secondWidth_(secondWidth), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"イベント値が指定条件を満たしたか"; }

 private:
  tl_int32 first_, second_;
  tl_uint8 firstWidth_, secondWidth_, code_;
};

// The current map equals (area, block): key (area << 8 | block) << 16.
class EcTestCurrentMapUid : public EventCondition {
 public:
  EcTestCurrentMapUid(tl_uint8 area, tl_uint8 block, tl_uint8 target)
      : key_((static_cast<tl_uint32>(area) << 8 | block) << 16), target_(target) {}
  static bool EvaluateOnce(tl_uint8 area, tl_uint8 block, tl_uint8 target);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"MapUid"; }

 private:
  tl_uint32 key_;
  tl_uint8 target_;
};

class EcTestGameClearCount : public EventCondition {
 public:
  EcTestGameClearCount(tl_uint8 code, tl_uint8 target) : code_(code), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"イベント値が指定条件を満たしたか"; }

 private:
  tl_uint8 code_, target_;
};

class EcTestIsOnlineMode : public EventCondition {
 public:
  explicit EcTestIsOnlineMode(tl_uint8 target) : target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"オンラインモードかが指定条件を満たしたか"; }

 private:
  tl_uint8 target_;
};

// kind 0: not in a session (state 0, 2 or 5) or hosting; 1: a client; 2: the party counts
// more than one player; 3: exactly one; other kinds false.
class EcTestMultiplayState : public EventCondition {
 public:
  explicit EcTestMultiplayState(tl_uint8 kind) : kind_(kind) {}
  static bool EvaluateOnce(tl_uint8 kind);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"マルチプレイ状態が対象状態か"; }

 private:
  tl_uint8 kind_;
};

class EcTestEventMeddle : public EventCondition {
 public:
  explicit EcTestEventMeddle(tl_int32 id) : id_(id) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"イベント干渉IDを受信したか"; }

 private:
  tl_int32 id_;
};

class EcTestRemoPlaying : public EventCondition {
 public:
  explicit EcTestRemoPlaying(tl_uint8 target) : target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"ポリ劇が再生中か"; }

 private:
  tl_uint8 target_;
};

// The white (kind 0) or black tendency compared with the target; a code above 5 false.
class EcTestTendency : public EventCondition {
 public:
  EcTestTendency(tl_uint8 kind, tl_uint8 code, tl_uint8 target) : kind_(kind), code_(code), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"指定傾向が指定条件を満たしたか"; }

 private:
  tl_uint8 kind_, code_, target_;
};

// ---- one character, the local player, one object

class EcTestChrDead : public EventCondition {
 public:
  EcTestChrDead(tl_int32 chr, tl_uint8 target) : chr_(chr), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;

 private:
  tl_int32 chr_;
  tl_uint8 target_;
};

// The first damage report of the frame on the character from the attacker (-1 any; an
// attacker of -2 never counts) with an amount above 0.
class EcTestChrDamaged : public EventCondition {
 public:
  EcTestChrDamaged(tl_int32 chr, tl_int32 attacker) : chr_(chr), attacker_(attacker) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象キャラがダメージを受けたか"; }

 private:
  tl_int32 chr_, attacker_;
};

// HP / max HP (in double, rounded to float; 0 without the character) OP the target.
class EcTestChrHpRate : public EventCondition {
 public:
  EcTestChrHpRate(tl_int32 chr, tl_int8 code, tl_float32 target) : chr_(chr), target_(target), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象キャラのHP比率が指定条件を満たしたか"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_int32 chr_;
  tl_float32 target_;
  tl_int8 code_;
};

// target OP HP (the target on the left; HP -1 without the character).
class EcTestChrHpVal : public EventCondition {
 public:
  EcTestChrHpVal(tl_int32 chr, tl_int8 code, tl_int32 target) : chr_(chr), target_(target), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"キャラのHP値が指定条件を満たしたか"; }

 private:
  tl_int32 chr_, target_;
  tl_int8 code_;
};

class EcTestChrType : public EventCondition {
 public:
  EcTestChrType(tl_int32 chr, tl_uint8 type) : chr_(chr), type_(type) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象キャラが指定キャラタイプか"; }

 private:
  tl_int32 chr_;
  tl_uint8 type_;
};

class EcTestChrTargetState : public EventCondition {
 public:
  EcTestChrTargetState(tl_int32 chr, tl_int32 value, tl_uint8 target) : chr_(chr), value_(value), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象のターゲット判定"; }

 private:
  tl_int32 chr_, value_;
  tl_uint8 target_;
};

// Kind 1 alert state 2, kind 2 state 1, kind 3 state 3, kind 0 AI data without one of
// those states or a manipulator in state 6. Without the character, or for a kind above
// 3, the result stays as it was.
class EcTestChrAiState : public EventCondition {
 public:
  EcTestChrAiState(tl_int32 chr, tl_uint8 kind) : chr_(chr), kind_(kind) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象のターゲット判定"; }

 private:
  tl_int32 chr_;
  tl_uint8 kind_;
};

class EcTestChrEventMsgId : public EventCondition {
 public:
  EcTestChrEventMsgId(tl_int32 chr, tl_int32 id, tl_uint8 target) : chr_(chr), id_(id), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象のベントメッセージID判定"; }

 private:
  tl_int32 chr_, id_;
  tl_uint8 target_;
};

class EcTestChrBackReadReady : public EventCondition {
 public:
  EcTestChrBackReadReady(tl_int32 chr, tl_uint8 target) : chr_(chr), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"バッグリード完了判定"; }

 private:
  tl_int32 chr_;
  tl_uint8 target_;
};

class EcTestChrLanternWepMode : public EventCondition {
 public:
  explicit EcTestChrLanternWepMode(tl_uint8 target) : target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象のベントメッセージID判定"; }

 private:
  tl_uint8 target_;
};

class EcTestChrArcheType : public EventCondition {
 public:
  explicit EcTestChrArcheType(tl_uint8 target) : target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象のベントメッセージID判定"; }

 private:
  tl_uint8 target_;
};

// The local player's covenant equals the byte; also true without a local player.
class EcTestChrVowType : public EventCondition {
 public:
  explicit EcTestChrVowType(tl_uint8 covenant) : covenant_(covenant) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"指定傾向が指定条件を満たしたか"; }

 private:
  tl_uint8 covenant_;
};

class EcTestPlayerSoulLevel : public EventCondition {
 public:
  EcTestPlayerSoulLevel(tl_int8 code, tl_int32 target) : target_(target), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"プレイヤーのソウルレベルが指定条件を満たしたか"; }

 private:
  tl_int32 target_;
  tl_int8 code_;
};

class EcTestHasSpEffectId : public EventCondition {
 public:
  EcTestHasSpEffectId(tl_int32 chr, tl_int32 id, tl_uint8 target) : chr_(chr), id_(id), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象特殊効果があるか"; }

 private:
  tl_int32 chr_, id_;
  tl_uint8 target_;
};

// Possession of the item: the inventory, then with the item-box flag the item box.
class EcTestHasItem : public EventCondition {
 public:
  EcTestHasItem(tl_int32 categoryKind, tl_int32 itemId, tl_uint8 target, tl_uint8 itemBox)
      : key_(EventItemCategoryKey(categoryKind)), itemId_(itemId), target_(target), itemBox_(itemBox) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象アイテムを所持か"; }

 private:
  tl_uint32 key_;
  tl_int32 itemId_;
  tl_uint8 target_, itemBox_;
};

// The event manager's event body of (part, character): its HP OP the target; true when
// no body matches.
class EcTestEventPartsHp : public EventCondition {
 public:
  EcTestEventPartsHp(tl_int32 chr, tl_int32 part, tl_int8 code, tl_int32 target)
      : chr_(chr), part_(part), target_(target), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象キャラの部位HPが指定条件を満たしたか"; }

 private:
  tl_int32 chr_, part_, target_;
  tl_int8 code_;
};

// Target test (always created with 0) on whether the entity plays: an object with the
// animation id playing, or a character playing an event animation.
class EcTestAnimPlaying : public EventCondition {
 public:
  EcTestAnimPlaying(tl_int32 entity, tl_int32 animId) : entity_(entity), animId_(animId) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象の指定アニメが再生中か"; }

 private:
  tl_int32 entity_, animId_;
  tl_uint8 target_ = 0;
};

class EcTestObjDamaged : public EventCondition {
 public:
  EcTestObjDamaged(tl_int32 obj, tl_int32 attacker) : obj_(obj), attacker_(attacker) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象オブジェクトがダメージを受けたか"; }

 private:
  tl_int32 obj_, attacker_;
};

class EcTestObjHpState : public EventCondition {
 public:
  EcTestObjHpState(tl_int32 obj, tl_int32 target, tl_int8 code) : obj_(obj), target_(target), code_(code) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象OBJのHPが指定条件を満たしたか"; }

 private:
  tl_int32 obj_, target_;
  tl_int8 code_;
};

class EcTestObjectDestoryState : public EventCondition {
 public:
  EcTestObjectDestoryState(tl_int32 obj, tl_uint8 target) : obj_(obj), target_(target) {}
  // The plain query for the skip and end instructions.
  static bool Query(tl_int32 obj, tl_uint8 target);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;

 private:
  tl_int32 obj_;
  tl_uint8 target_;
};

// The event manager's object-action report: status 0 and this kick event id.
class EcTestObjActExecuted : public EventCondition {
 public:
  explicit EcTestObjActExecuted(tl_int32 kick) : kick_(kick) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"ObjAct実行"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_int32 kick_;
};

// ---- places

// Target test on the region containing the character (not when either is missing).
class EcTestRegionSide : public EventCondition {
 public:
  EcTestRegionSide(tl_int32 chr, tl_int32 region, tl_uint8 target) : chr_(chr), region_(region), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;

 private:
  tl_int32 chr_, region_;
  tl_uint8 target_;
};

// Side not 0: every player inside; side 0: none inside. False without the region, true
// for an empty player list.
class EcTestRegionSide_AllPlayer : public EventCondition {
 public:
  EcTestRegionSide_AllPlayer(tl_int32 region, tl_uint8 side) : region_(region), side_(side) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;

 private:
  tl_int32 region_;
  tl_uint8 side_;
};

// Target test on the 3D distance between two entities (a character when one has the id,
// else an object) being at most the distance; not within when either is missing.
class EcTestDistance : public EventCondition {
 public:
  EcTestDistance(tl_int32 first, tl_int32 second, tl_float32 distance, tl_uint8 target)
      : first_(first), second_(second), distance_(distance), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象同士が一定距離の内側か"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_int32 first_, second_;
  tl_float32 distance_;
  tl_uint8 target_;
};

class EcTestHitChrOn : public EventCondition {
 public:
  EcTestHitChrOn(tl_int32 kind, tl_int32 hit) : kind_(kind), hit_(hit) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override;

 private:
  tl_int32 kind_, hit_;
};

// The item the player dropped this frame: region -1 the exact item anywhere; else inside
// the region, the exact item unless the category key is -1 (any item). False while a
// held drop item exists.
class EcTestEventRegionDrop : public EventCondition {
 public:
  EcTestEventRegionDrop(tl_int32 region, tl_int32 categoryKind, tl_int32 itemId)
      : region_(region), key_(EventItemCategoryKey(categoryKind)), itemId_(itemId) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"指定領域に指定アイテムを捨てたか"; }

 private:
  tl_int32 region_;
  tl_uint32 key_;
  tl_int32 itemId_;
};

// The action button: offers its prompt while the player stands in the right place facing
// the right way and is true in the frame of the press.
class EcTestActionButton : public EventCondition {
 public:
  enum : tl_int32 { kShapeObject = 0, kShapeRegion = 1, kShapeChr = 2 };
  struct Setup {
    tl_int32 shape = 0;
    tl_int32 target = -1;
    tl_float32 angle = 0.0f;
    tl_float32 range = 0.0f;
    tl_int16 dummyPoly = -1;
    tl_uint8 promptAttribute = 0;
    tl_uint8 blockingCheck = 0;
    tl_int32 parameterId = -1;
    tl_int32 blockingFlag = -1;
    tl_int32 doorObject = 0;
  };
  explicit EcTestActionButton(const Setup& setup);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"アクションボタンが押されたか"; }
  // The geometric and door tests alone (steps 2 to 4), for the debug draw and tests.
  bool PlaceHolds() const;

 private:
  bool DoorHolds(const Vec4& player, const Vec4& front) const;

  Setup s_;
  tl_float32 facingCos_;
};

}  // namespace NS_ZARN
