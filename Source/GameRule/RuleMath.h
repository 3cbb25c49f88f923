// Small helpers the rule sources share: the float rounding of a named step, the stats of
// a parameter record and the rows of behaviour and attack ids.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {
namespace rule {

// One named step: the double result rounded to float.
inline tl_float32 F(double v) { return static_cast<tl_float32>(v); }

inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A double as an int, truncated toward zero and saturated at the int range (NaN gives 0):
// values computed from table floats may lie anywhere.
inline tl_int32 TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<tl_int32>(v);
}

// The stats of a record; all 0 for null.
inline PlayerParamRecord StatsOf(const PlayerParamRecord* record) { return record ? *record : PlayerParamRecord{}; }

// The attack id a behaviour row names (row offset 12); -1 without a row.
inline tl_int32 BehaviorAttackId(const KindedParamRowRef& behavior) { return behavior.row.S32(12, -1); }

// The attack row that the behaviour id of a table kind names, of the same kind.
inline AtkParamRef AttackRowOfBehavior(tl_int32 behaviorId, tl_int32 kind) {
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, kind);
  return AtkParamRef(kind, BehaviorAttackId(behavior));
}

inline WeaponParamRef WeaponRef(tl_int32 id) {
  WeaponParamRef ref;
  ref.Set(id);
  return ref;
}

inline ProtectorParamRef ProtectorRef(tl_int32 id) {
  ProtectorParamRef ref;
  ref.Set(id);
  return ref;
}

// A weapon row's reinforcement rate at an offset: 1.0 without the reinforcement row.
inline double ReinforceRate(const EquipParamRef& ref, tl_uint32 at) {
  return ref.reinforce.row ? ref.reinforce.row.F32(at, 1.0f) : 1.0;
}

}  // namespace rule
}  // namespace NS_ZARN
