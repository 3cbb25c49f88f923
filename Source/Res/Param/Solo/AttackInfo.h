// Attack records. When a character or a bullet starts an attack, the damage manager makes
// one attack instance per hit volume, each carrying an AttackInfo record; the builders
// here fill the record from the attack row (AtkParam_Npc / AtkParam_Pc), the weapon row
// with its reinforcement row and, for bullets, the behaviour and bullet rows. Values that
// depend on the attacking character are asked of it; without one they come from the
// attack row. The builders keep no state.
//
// The attacker, a bullet's owner lookup and the special-effect list belong to the
// character code: it reaches the builders through the small interfaces below.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class AttackChrIns;

// A field instance as the builders see it.
class AttackFieldIns {
 public:
  enum InsType : tl_int32 { kHit = 0, kChr = 1, kObject = 2, kBullet = 3 };
  virtual ~AttackFieldIns() {}
  virtual tl_int32 GetInsType() const = 0;
  virtual bool IsPlayer() const { return false; }
  // The character this instance is (instances of type 1), else null.
  virtual AttackChrIns* AsChrIns() { return nullptr; }
  // A bullet's owner (instances of type 3).
  virtual tl_uint32 GetOwnerHandle() const { return 0; }
};

struct AttackSource;

// A character as the builders see it; the defaults are the base character's answers.
class AttackChrIns : public AttackFieldIns {
 public:
  tl_int32 GetInsType() const override { return kChr; }
  AttackChrIns* AsChrIns() override { return this; }
  // The four attack values and the fifth value; the base writes nothing.
  virtual void GetAttackValues(const AttackSource& source, float (&values)[4], float& fifth) {
    (void)source, (void)values, (void)fifth;
  }
  // The base writes nothing.
  virtual void GetAttackNumber7(const AttackSource& source, float& out) { (void)source, (void)out; }
  virtual float GetAttackNumber4(const AttackSource&) { return 0.0f; }
  virtual tl_int32 GetAttackNumber5(const AttackSource&) { return 0; }
  virtual float GetAttackRate(const AttackSource&) { return 1.0f; }
  virtual float GetType64Value(const AttackSource&) { return 0.0f; }
  virtual float GetAttackFactor1(const AttackSource&) { return 1.0f; }
  virtual float GetAttackFactor2(const AttackSource&) { return 1.0f; }
  virtual float GetAttackFactor3(const AttackSource&) { return 1.0f; }
  virtual float GetAttackFactor4(const AttackSource&) { return 1.0f; }
  virtual float GetAttackFactor5(const AttackSource&) { return 1.0f; }
  // The special-effect list, in list order: each entry's state word and SpEffectParam
  // row, and whether its effect applies to an attack of a category.
  virtual tl_int32 GetSpEffectCount() const { return 0; }
  virtual tl_uint32 GetSpEffectState(tl_int32 index) const { return (void)index, 0u; }
  virtual SoloRow GetSpEffectRow(tl_int32 index) const { return (void)index, SoloRow(); }
  virtual bool SpEffectAppliesToCategory(tl_int32 index, tl_int32 category) const {
    return (void)index, (void)category, false;
  }
};

// The world character manager's lookup of a character by handle: null for a stale one.
class AttackChrFinder {
 public:
  virtual ~AttackChrFinder() {}
  virtual AttackChrIns* GetChrInsByHandle(tl_uint32 handle) = 0;
};
// Set by the world character manager while it lives (none: bullets have no owner).
void SetAttackChrFinder(AttackChrFinder* finder);

// The damage manager's description of an attack: the fields the builders read.
struct AttackSource {
  AttackFieldIns* attacker = nullptr;
  tl_int32 attackId = -1;
  tl_int32 attackKind = 0;  // 0 AtkParam_Npc, 1 AtkParam_Pc
  tl_int32 category = 0;
  tl_int32 tagWord = 0;
  float addends[4] = {};
  float multipliers[4] = {};
  float rates[4] = {};
  tl_int32 dummyPolySource = -1;
  tl_int32 weaponId = -1;
  tl_uint8 noWeaponIds = 0;
  float factors[2] = {};
  // A shot's two equipment slots with their resolved weapon ids (-1 none): the override
  // hand and weapon, then the second hand and weapon (the catalyst of a spell).
  tl_int32 equipIds[2] = {-1, -1};
  tl_int32 weaponIds[2] = {-1, -1};
};

struct AttackInfo {
  enum : tl_uint8 {
    kNoDummyPolys = 0x10,  // first flag byte
  };
  float attackValues[4];
  tl_int16 sourceRates[4];
  float number9;
  tl_int32 byte72;
  tl_int32 firstOverride;
  tl_int32 secondOverride;
  float number4;
  tl_int32 number5;
  float type64Value;
  tl_int32 attackType;
  tl_int32 behaviorId;
  tl_int32 attackId;
  tl_int32 attackKind;
  tl_int32 dummyPolySource;
  float startValue;
  float volumeRadius;
  tl_int32 volumeShape;
  float rowValue;
  float factor5;
  tl_int32 byte78;
  tl_int32 byte79;
  tl_int32 byte77;
  tl_int32 keptWord;
  tl_int32 carriedIds[8];
  float sourceFactors[2];
  float attackRate;
  float factors[4];
  tl_int32 dummyPolys[2];
  tl_uint8 volumeByte;
  tl_uint8 byte7D;
  tl_uint8 categoryByte;
  tl_uint8 keptByte;
  float attackValue4;
  float number7;
  tl_int32 tagWord;
  tl_int32 bulletId;
  tl_uint8 flags0;
  tl_uint8 flags1;
  tl_uint8 keptBytes[8];
  tl_uint16 keptHalf;

  // The defaults every use starts from.
  void Init();
};

// The five special-effect ids of an attack row (bytes 24..43; -1 each without a row).
void GetAttackRowIds(tl_int32 attackId, tl_int32 kind, tl_int32 (&ids)[5]);

// Fills the record from the source's attack row and weapon (no volume); always true. A
// missing attack row reads as zeros.
bool BuildAttackInfo(AttackInfo& record, tl_int32 behaviorId, const tl_int32 (&ids)[5], const AttackSource& source,
                     bool noDummyPolys, tl_int32 attackType, float startValue);
// Copies hit volume v (0..3) of the attack row into the record when its radius is
// positive and it has a first dummy polygon (or the record wants none); else false and
// the record as it was.
bool ApplyAttackVolume(const AtkParamRef& attack, AttackInfo& record, tl_int32 volume);
// False (the record untouched) when the source's attack has no row; else builds and
// applies volume 0, answering true.
bool BuildAttackInfoForVolume0(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                               const tl_int32 (&ids)[5], bool noDummyPolys, tl_int32 attackType, float startValue);
// Copies the first volume's record and applies volume v (1..3) of its attack row.
bool DeriveAttackInfoForVolume(const AttackInfo& first, AttackInfo& record, tl_int32 volume);
// False without an attack row; else builds without dummy polygons and with the radius.
bool BuildAttackInfoWithRadius(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                               const tl_int32 (&ids)[5], float radius, float startValue);
// Builds, then applies the behaviour row (whose bullet, for reference kind 1, replaces
// the given one) and the bullet row. Always true.
bool BuildBulletAttackInfo(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                           const tl_int32 (&ids)[5], tl_int32 bulletId);

}  // namespace NS_ZARN
