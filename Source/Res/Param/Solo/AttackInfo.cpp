/*
 * Fills AttackInfo records from parameter rows and from the answers of the attacking character.
 * BuildAttackInfo does the part common to all attacks; the other builders call it and then add a
 * hit volume, a given radius or the bullet's own bytes. None of them calls Init, and fields they
 * do not write keep their earlier contents, so a record should be initialised first. Further
 * volumes are derived by copying the first record and replacing its volume fields. The character
 * finder is the only shared state.
 */
#include "Source/Res/Param/Solo/AttackInfo.h"

#include <cstring>

namespace NS_ZARN {

namespace {

AttackChrFinder* gChrFinder = nullptr;

// Attack row fields.
enum : tl_uint32 {
  // Byte offsets into the attack row. Numbers are 16 bits wide, so number 9 lies at 0x50 + 18 =
  // 0x62; the volume radii start at offset 0.
  kRowValueAt = 0x10,
  kFirstDummyPolyAt = 0x2C,
  kSecondDummyPolyAt = 0x34,
  kNumbersAt = 0x50,
  kShapesAt = 0x6A,
  kByte72At = 0x72,
  kFirstOverrideAt = 0x75,
  kSecondOverrideAt = 0x76,
  kByte77At = 0x77,
  kByte78At = 0x78,
  kByte79At = 0x79,
  kVolumeByteAt = 0x7C,
  kByte7DAt = 0x7D,
  kFlagsAt = 0x7E,
};

float Number(const SoloRow& attack, tl_uint32 n) { return static_cast<float>(attack.U16(kNumbersAt + 2 * n, 0)); }

// The character whose answers count: the source's instance when it is a character, a
// bullet's owner when it is a bullet and the owner still lives; else none.
AttackChrIns* ResolveAttacker(const AttackSource& source) {
  AttackFieldIns* ins = source.attacker;
  if (!ins) return nullptr;
  switch (ins->GetInsType()) {
    case AttackFieldIns::kChr:
      return ins->AsChrIns();
    case AttackFieldIns::kBullet:
      // Without a finder a bullet counts as having no attacker, and the values then come from the
      // attack row.
      return gChrFinder ? gChrFinder->GetChrInsByHandle(ins->GetOwnerHandle()) : nullptr;
    default:
      return nullptr;
  }
}

void SetBit(tl_uint8& byte, tl_uint32 bit, bool on) {
  byte = static_cast<tl_uint8>(on ? (byte | (1u << bit)) : (byte & ~(1u << bit)));
}

// A rate as a percentage: rate x 100 in double, rounded to float, truncated toward zero
// into 16 bits (rates beyond that range stop at its ends).
tl_int16 Percent(float rate) {
  // Rounding to float before truncating matters: 0.29f times 100 is slightly below 29 in double,
  // rounds to 29.0f and gives 29, where direct truncation would give 28.
  const float p = static_cast<float>(static_cast<double>(rate) * 100.0);
  // Written as a negated comparison so that NaN enters this branch too, giving 0. Both limits keep
  // the cast in range, since converting an out-of-range float to an integer is undefined.
  if (!(p > -32769.0f)) return p != p ? 0 : -32768;
  if (p >= 32768.0f) return 32767;
  return static_cast<tl_int16>(p);
}

}  // namespace

void SetAttackChrFinder(AttackChrFinder* finder) { gChrFinder = finder; }

// Ids start at -1 for none, factors at 1 and rates at 100 percent, so an untouched field has no
// effect as a multiplier.
void AttackInfo::Init() {
  for (float& v : attackValues) v = 0.0f;
  for (tl_int16& r : sourceRates) r = 100;
  number9 = 0.0f;
  byte72 = firstOverride = secondOverride = 0;
  number4 = 0.0f;
  number5 = 0;
  type64Value = 0.0f;
  attackType = 0;
  behaviorId = attackId = -1;
  attackKind = 0;
  dummyPolySource = -1;
  startValue = volumeRadius = 0.0f;
  volumeShape = 0;
  rowValue = 0.0f;
  factor5 = 1.0f;
  byte78 = byte79 = byte77 = 0;
  keptWord = -1;
  for (tl_int32& id : carriedIds) id = -1;
  sourceFactors[0] = sourceFactors[1] = 1.0f;
  attackRate = 1.0f;
  for (float& f : factors) f = 1.0f;
  dummyPolys[0] = dummyPolys[1] = -1;
  volumeByte = byte7D = categoryByte = keptByte = 0;
  attackValue4 = number7 = 0.0f;
  tagWord = 0;
  bulletId = -1;
  flags0 = flags1 = 0;
  std::memset(keptBytes, 0, sizeof keptBytes);
  keptHalf = 0;
}

void GetAttackRowIds(tl_int32 attackId, tl_int32 kind, tl_int32 (&ids)[5]) {
  const AtkParamRef attack(kind, attackId);
  for (tl_uint32 k = 0; k < 5; ++k) ids[k] = attack.row.S32(24 + 4 * k, -1);
}

bool BuildAttackInfo(AttackInfo& record, tl_int32 behaviorId, const tl_int32 (&ids)[5], const AttackSource& source,
                     bool noDummyPolys, tl_int32 attackType, float startValue) {
  AtkParamRef attack;
  attack.Set(source.attackId, source.attackKind);
  WeaponParamRef weapon;
  weapon.Set(source.weaponId);
  const SoloRow& a = attack.row;
  const SoloRow& w = weapon.row;
  // This may be a bullet's owner. The type 64 value and the special effects below look at
  // source.attacker instead, so an owner does not supply them.
  AttackChrIns* attacker = ResolveAttacker(source);

  record.behaviorId = behaviorId;
  record.attackId = source.attackId;
  record.attackKind = source.attackKind;
  record.dummyPolySource = source.dummyPolySource;
  record.tagWord = source.tagWord;
  record.startValue = startValue;
  // Only the low byte is kept here; the special-effect test below uses the full category.
  record.categoryByte = static_cast<tl_uint8>(source.category & 0xFF);
  record.attackType = attackType;
  record.byte7D = a.U8(kByte7DAt, 0);
  // Bit 4 is kNoDummyPolys, which ApplyAttackVolume reads back from the record, so this must be
  // set before a volume is applied.
  SetBit(record.flags0, 4, noDummyPolys);

  if (attacker) {
    // The base character writes nothing, in which case the record keeps the values it came in
    // with.
    attacker->GetAttackValues(source, record.attackValues, record.attackValue4);
    attacker->GetAttackNumber7(source, record.number7);
  } else {
    for (tl_uint32 n = 0; n < 4; ++n) {
      // For example, multiplier 1.5, row number 200 and addend 10 give 310.
      record.attackValues[n] = static_cast<float>(static_cast<double>(source.multipliers[n]) * Number(a, n) +
                                                  static_cast<double>(source.addends[n]));
    }
    record.attackValue4 = Number(a, 8);
    record.number7 = Number(a, 7);
  }
  for (int i = 0; i < 4; ++i) record.sourceRates[i] = Percent(source.rates[i]);

  // Read from the row even when there is an attacker, unlike numbers 4, 5 and 7.
  record.number9 = Number(a, 9);
  record.number4 = attacker ? attacker->GetAttackNumber4(source) : Number(a, 4);
  record.number5 = attacker ? attacker->GetAttackNumber5(source) : a.U16(kNumbersAt + 2 * 5, 0);
  if (attackType == 64) {
    AttackChrIns* own = source.attacker && source.attacker->GetInsType() == AttackFieldIns::kChr
                            ? source.attacker->AsChrIns()
                            : nullptr;
    record.type64Value = own ? own->GetType64Value(source) : 0.0f;
  }

  record.factors[0] = attacker ? attacker->GetAttackFactor1(source) : 1.0f;
  record.factors[1] = attacker ? attacker->GetAttackFactor2(source) : 1.0f;
  record.factors[2] = attacker ? attacker->GetAttackFactor3(source) : 1.0f;
  record.factors[3] = attacker ? attacker->GetAttackFactor4(source) : 1.0f;
  record.factor5 = attacker ? attacker->GetAttackFactor5(source) : 1.0f;
  record.byte72 = a.U8(kByte72At, 0);

  const tl_uint8 flags = a.U8(kFlagsAt, 0);
  // This row flag suppresses all eight carried ids, those of the caller as well as those of the
  // weapon.
  if (flags & 0x04) {
    for (tl_int32& id : record.carriedIds) id = -1;
  } else {
    for (int k = 0; k < 5; ++k) record.carriedIds[k] = ids[k];
    for (tl_uint32 j = 0; j < 3; ++j) {
      if (source.noWeaponIds != 0 || !w) {
        record.carriedIds[5 + j] = -1;
      } else {
        // The reinforcement row adds a small step to the weapon's id: 6000 with step 3 gives 6003.
        // The unsigned sum avoids signed overflow.
        const tl_uint32 sum = static_cast<tl_uint32>(w.S32(0x40 + 4 * j, 0)) + weapon.reinforce.row.U8(0x50 + j, 0);
        record.carriedIds[5 + j] = static_cast<tl_int32>(sum);
      }
    }
  }

  record.sourceFactors[0] = source.factors[0];
  record.sourceFactors[1] = source.factors[1];
  record.attackRate = attacker ? attacker->GetAttackRate(source) : 1.0f;
  record.rowValue = a.F32(kRowValueAt, 0.0f);

  SetBit(record.flags0, 0, flags & 0x01);
  SetBit(record.flags0, 1, flags & 0x02);
  SetBit(record.flags0, 6, flags & 0x40);
  record.firstOverride = a.U8(kFirstOverrideAt, 0);
  const tl_uint8 second = a.U8(kSecondOverrideAt, 0);
  // 0xFF in the attack row means that the weapon row decides; without a weapon row the result is
  // 0.
  record.secondOverride = second == 0xFF ? w.U8(0xE9, 0) : second;
  SetBit(record.flags0, 7, w.Bit(0x102, 7, false));
  SetBit(record.flags1, 0, flags & 0x80);

  // Special effects of the attacking character itself (a bullet's owner does not count):
  // the last applying entry wins.
  if (source.attacker && source.attacker->GetInsType() == AttackFieldIns::kChr) {
    if (const AttackChrIns* chr = source.attacker->AsChrIns()) {
      for (tl_int32 i = 0, n = chr->GetSpEffectCount(); i < n; ++i) {
        // Skips an entry when any of the state bits 0, 1, 18, 19 or 31 is set.
        if (chr->GetSpEffectState(i) & 0x800C0003u) continue;
        if (!chr->SpEffectAppliesToCategory(i, source.category)) continue;
        const SoloRow effect = chr->GetSpEffectRow(i);
        // Zero means no override, so it leaves the earlier value. The two bytes are independent
        // and may come from different effects. This has to run after the row values were stored,
        // or they would replace it.
        if (const tl_uint8 v = effect.U8(0x154, 0)) record.firstOverride = v;
        if (const tl_uint8 v = effect.U8(0x155, 0)) record.secondOverride = v;
      }
    }
  }

  const tl_uint8 byte78 = a.U8(kByte78At, 0);
  record.byte78 = byte78 == 0xFF ? w.U8(0xE5, 0) : byte78;
  record.byte77 = a.U8(kByte77At, 0);
  record.byte79 = a.U8(kByte79At, 0);
  return true;
}

bool ApplyAttackVolume(const AtkParamRef& attack, AttackInfo& record, tl_int32 volume) {
  if (volume < 0 || volume >= 4) return false;
  const tl_uint32 v = static_cast<tl_uint32>(volume);
  const SoloRow& a = attack.row;
  const bool none = (record.flags0 & AttackInfo::kNoDummyPolys) != 0;
  // Volume 2 reads its first dummy polygon at 0x30, its second at 0x38, its radius at 8 and its
  // shape at 0x6C.
  const tl_int32 first = none ? -1 : a.S16(kFirstDummyPolyAt + 2 * v, -1);
  const tl_int32 second = none ? -1 : a.S16(kSecondDummyPolyAt + 2 * v, -1);
  const float radius = a.F32(4 * v, -1.0f);
  const tl_uint8 shape = a.U8(kShapesAt + v, 0);
  // Also refuses a NaN radius and the -1 of a missing row. The second dummy polygon may be absent.
  // Nothing has been written yet, so the record is unchanged on refusal.
  if (!(radius > 0.0f) || !(first >= 0 || none)) return false;
  record.dummyPolys[0] = first;
  record.dummyPolys[1] = second;
  record.volumeRadius = radius;
  record.volumeShape = shape == 1 || shape == 2 ? shape : 0;
  record.volumeByte = a.U8(kVolumeByteAt, 0);
  return true;
}

bool BuildAttackInfoForVolume0(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                               const tl_int32 (&ids)[5], bool noDummyPolys, tl_int32 attackType, float startValue) {
  AtkParamRef attack;
  attack.Set(source.attackId, source.attackKind);
  // Checked here because BuildAttackInfo does not report a missing row.
  if (!attack.row) return false;
  BuildAttackInfo(record, behaviorId, ids, source, noDummyPolys, attackType, startValue);
  // The result is not passed on: with an unusable volume 0 the answer is still true and the volume
  // fields keep their previous contents.
  ApplyAttackVolume(attack, record, 0);
  return true;
}

bool DeriveAttackInfoForVolume(const AttackInfo& first, AttackInfo& record, tl_int32 volume) {
  // The copy comes first, so even a false answer leaves the record equal to the first one. It also
  // brings the attack id, kind and flags used below.
  record = first;
  AtkParamRef attack;
  attack.Set(record.attackId, record.attackKind);
  if (volume < 1 || volume > 3) return false;
  return ApplyAttackVolume(attack, record, volume);
}

bool BuildAttackInfoWithRadius(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                               const tl_int32 (&ids)[5], float radius, float startValue) {
  AtkParamRef attack;
  attack.Set(source.attackId, source.attackKind);
  if (!attack.row) return false;
  BuildAttackInfo(record, behaviorId, ids, source, true, 0, startValue);
  // Set directly, since no volume is applied here; the shape and volume byte stay as they were.
  record.dummyPolys[0] = record.dummyPolys[1] = -1;
  record.volumeRadius = radius;
  return true;
}

bool BuildBulletAttackInfo(const AttackSource& source, AttackInfo& record, tl_int32 behaviorId,
                           const tl_int32 (&ids)[5], tl_int32 bulletId) {
  const bool built = BuildAttackInfo(record, behaviorId, ids, source, false, 0, 10000.0f);
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, source.attacker && source.attacker->IsPlayer() ? 1 : 0);
  // The behaviour row may replace the bullet id with -1, which skips the bullet bytes below.
  if (behavior.row.U8(0x09, 0) == 1) bulletId = behavior.row.S32(0x0C, -1);
  if (bulletId >= 0) {
    BulletParamRef bullet;
    bullet.Set(bulletId);
    const SoloRow& b = bullet.row;
    // These three replace the attack row's bytes even when zero, whereas the two overrides below
    // replace only when nonzero.
    record.byte78 = b.U8(0x97, 0);
    record.byte79 = b.U8(0x98, 0);
    record.byte77 = b.U8(0x96, 0);
    if (const tl_uint8 v = b.U8(0x94, 0)) record.firstOverride = v;
    if (const tl_uint8 v = b.U8(0x95, 0)) record.secondOverride = v;
  }
  return built;
}

}  // namespace NS_ZARN
