// The records of the damage manager's hit path: the attack-information record's fields
// as the damage code reads them, the flags of attacks and the hit information record
// that every hit reaction receives.
//
// The attack-information record (AttackInfo) is filled by the builders of the parameter
// code, which name its fields by where they come from. The damage code reads:
//   attackValues[4]      the attack powers P, M, F and T
//   sourceRates[4]       the four multipliers in percent (100 by default)
//   type64Value          the special power (category 64 only)
//   attackType           the attack category (64 and above: special kinds)
//   attackId, attackKind the attack row (kind 0 "AtkParam_Npc", 1 "AtkParam_Pc")
//   dummyPolySource      the dummy-polygon reference handed to the owner's query
//   startValue           the duration in seconds (10000.0: until ended)
//   volumeRadius         the radius of the hit volume
//   volumeShape          the hit kind (1, 2 or 0)
//   byte78               the hit-effect kind; byte79 and byte77 the two further selectors
//   firstOverride, secondOverride  the two reaction values
//   bulletId             the bullet row of a bullet's attack (-1 none)
//   dummyPolys[2]        the first and second dummy-polygon ids (-1 none)
//   volumeByte           the body dummy-polygon flag
//   flags0               kAtkAnchored, kAtkFixedPosition, kAtkOwnerless
//   flags1 bit 0         handed to the target's refusal test
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Res/Param/Solo/AttackInfo.h"

namespace NS_ZARN {

class FieldInsBase;

enum : tl_uint8 {
  kAtkAnchored = 0x04,
  kAtkFixedPosition = 0x10,
  kAtkOwnerless = 0x20,
};

// Categories from this one on are special kinds that only characters handle.
constexpr tl_int32 kAtkSpecialCategory = 64;
constexpr tl_uint32 kNoAttack = 0xFFFFFFFFu;

inline Vec4 MakeVec4(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  Vec4 v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}

// The record handed to every hit reaction; built on the stack for each hit.
struct AttackHitInfo {
  AttackInfo info;
  Vec4 position;    // the contact position, w 1
  Vec4 normal;      // the contact normal, w 0
  Vec4 direction;   // from the attack's position to the contact (reactions may overwrite it)
  tl_int32 part;    // the body part touched, -1 none
  tl_int32 reactionWords[2];
  tl_uint8 sweet;
  tl_uint8 weak;
  tl_float32 sweetWeakValue;
  tl_float32 rates[6];
  FieldInsBase* attacker;
  FieldInsBase* target;
  tl_uint32 attackHandle;
  Vec4 velocity;    // (current - previous position) x 30
  tl_int32 material;
  tl_uint8 equipmentWear;     // handed to the attacker's equipment wear
  tl_uint8 reactionFlags[2];  // both set when a flagged part is touched or a special hit lands
  tl_int32 reactionWord;      // -1
  tl_int32 bulletValue;
  tl_int32 materialCopies[2];
  tl_float32 contactDistance;  // map and object targets: distance since the last spark
  tl_float32 factor;

  // The defaults: the attack information's own, position (0, 0, 0, 1), zero vectors,
  // value -1.0, rates 1.0, no attacker or target, attack handle -1, contact distance
  // -1.0 and factor 1.0.
  void Init();
};

}  // namespace NS_ZARN
