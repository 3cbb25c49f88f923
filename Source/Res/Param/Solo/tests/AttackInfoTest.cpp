/*
 * Checks how an attack record is filled from a source, an attack row, a weapon with its
 * reinforcement, a bullet row and the attacking character. The fixture loads one weapon and one
 * reinforcement table and prepares a source and an initialised record; the tests add attack,
 * behaviour or bullet tables as they need them, call a build function and compare the record's
 * fields. Fakes for the character, the bullet and the finder answer with constants, so a field
 * shows which path filled it. Tables must be loaded before the build that reads them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;

namespace attackinfotest {

using solotest::RowBuilder;

// An attack row: volume radii, dummy polygons and shapes, attack numbers 0..9 and the
// bytes from 0x72.
struct AttackRowSpec {
  // Volume 1 has radius 0 and volume 2 has first dummy polygon -1, so only volumes 0 and 3 carry
  // both a radius and a first dummy polygon.
  float radius[4] = {1.5f, 0.0f, 2.0f, 3.0f};
  std::int16_t first[4] = {10, 11, -1, 13};
  std::int16_t second[4] = {20, 21, 22, 23};
  std::uint8_t shapes[4] = {1, 2, 3, 2};
  // The ten numbers are all different, so a wrong index shows in the result: numbers 0 to 3 become
  // the four attack values, number 8 becomes attackValue4, and 4, 5, 7 and 9 go to the fields of
  // the same number.
  std::uint16_t numbers[10] = {10, 20, 30, 40, 4, 5, 0, 7, 8, 9};
  std::uint8_t b72 = 0x72, b75 = 0x15, b76 = 0x16, b77 = 0x17, b78 = 0x18, b79 = 0x19, b7c = 0x1C, b7d = 0x1D;
  std::uint8_t flags = 0;
  float rowValue = 6.5f;
};

RowBuilder AttackRow(const AttackRowSpec& s) {
  RowBuilder r;
  r.Size(0x80);
  for (int v = 0; v < 4; ++v) {
    r.At(4 * v).F32(s.radius[v]);
    r.At(0x2C + 2 * v).S16(s.first[v]);
    r.At(0x34 + 2 * v).S16(s.second[v]);
    r.At(0x6A + v).U8(s.shapes[v]);
  }
  r.At(0x10).F32(s.rowValue);
  // These five words hold 900 to 904 while the tests expect the caller's 1 to 5 as carried ids, so
  // a build that took them from the row would fail.
  for (int k = 0; k < 5; ++k) r.At(0x18 + 4 * k).S32(900 + k);
  for (int n = 0; n < 10; ++n) r.At(0x50 + 2 * n).U16(s.numbers[n]);
  r.At(0x72).U8(s.b72).At(0x75).U8(s.b75).At(0x76).U8(s.b76).At(0x77).U8(s.b77).At(0x78).U8(s.b78);
  r.At(0x79).U8(s.b79).At(0x7C).U8(s.b7c).At(0x7D).U8(s.b7d).At(0x7E).U8(s.flags);
  return r;
}

// A weapon row with its three ids, the bytes 0xE5 and 0xE9, flag byte 0x102 and its
// reinforcement type.
RowBuilder WeaponRow(std::int32_t a, std::int32_t b, std::int32_t c, std::uint8_t e5 = 0, std::uint8_t e9 = 0,
                     std::uint8_t flags = 0, std::int16_t reinforce = 50) {
  RowBuilder r;
  r.Size(0x104);
  // The type at 0xD6 plus the level in the weapon id names the reinforcement row: with type 50,
  // weapon 1002 has level 2 and reads row 52.
  r.At(0x40).S32(a).At(0x44).S32(b).At(0x48).S32(c).At(0xD6).S16(reinforce).At(0xE5).U8(e5).At(0xE9).U8(e9);
  r.At(0x102).U8(flags);
  return r;
}

RowBuilder ReinforceRow(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  RowBuilder r;
  // The three bytes from 0x50 are added to the weapon's three ids: 1, 2 and 3 turn 100, 200 and -1
  // into 101, 202 and 2.
  r.Size(0x54).At(0x50).U8(a).U8(b).U8(c);
  return r;
}

// A character that answers each attack query with its own constant, so a record field tells which
// query filled it. Of the numbered factors only 1, 4 and 5 are overridden; the 1.0 expected later
// in factors[1] comes from the base class.
struct FakeChr : AttackChrIns {
  bool player = false;
  struct Effect {
    tl_uint32 state;
    RowBuilder row;
    bool applies;
  };
  std::vector<Effect> effects;
  bool IsPlayer() const override { return player; }
  void GetAttackValues(const AttackSource&, float (&values)[4], float& fifth) override {
    for (int i = 0; i < 4; ++i) values[i] = 100.0f + i;
    fifth = 104.0f;
  }
  void GetAttackNumber7(const AttackSource&, float& out) override { out = 77.0f; }
  float GetAttackNumber4(const AttackSource&) override { return 44.0f; }
  tl_int32 GetAttackNumber5(const AttackSource&) override { return 55; }
  float GetAttackRate(const AttackSource&) override { return 0.5f; }
  float GetType64Value(const AttackSource&) override { return 64.0f; }
  float GetAttackFactor1(const AttackSource&) override { return 1.1f; }
  float GetAttackFactor4(const AttackSource&) override { return 1.4f; }
  float GetAttackFactor5(const AttackSource&) override { return 1.5f; }
  tl_int32 GetSpEffectCount() const override { return static_cast<tl_int32>(effects.size()); }
  tl_uint32 GetSpEffectState(tl_int32 i) const override { return effects[i].state; }
  SoloRow GetSpEffectRow(tl_int32 i) const override {
    return SoloRow(effects[i].row.Get().data(), static_cast<tl_uint32>(effects[i].row.Get().size()));
  }
  bool SpEffectAppliesToCategory(tl_int32 i, tl_int32 category) const override {
    // Only the source's full category 0x1234 is accepted, so an effect would never apply if the
    // build asked with the low byte 0x34 that the record keeps.
    return effects[i].applies && category == 0x1234;
  }
};

// An attacker that is not a character itself: the build has to take its owner handle to the finder
// to reach one.
struct FakeBullet : AttackFieldIns {
  tl_uint32 owner = 0;
  tl_int32 GetInsType() const override { return kBullet; }
  tl_uint32 GetOwnerHandle() const override { return owner; }
};

struct FakeFinder : AttackChrFinder {
  tl_uint32 handle = 0;
  AttackChrIns* chr = nullptr;
  // One handle is known and any other gives null, which stands for an owner that is gone.
  AttackChrIns* GetChrInsByHandle(tl_uint32 h) override { return h == handle ? chr : nullptr; }
};

RowBuilder EffectRow(std::uint8_t first, std::uint8_t second) {
  RowBuilder r;
  // Bytes 0x154 and 0x155 are the effect's first and second override; a 0 leaves that override as
  // it was.
  r.Size(0x158).At(0x154).U8(first).U8(second);
  return r;
}

class AttackInfoTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    solotest::SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{1000, WeaponRow(100, 200, -1, 0x55, 7, 0x80)},
                                                                   {2000, WeaponRow(5, 6, 7, 0, 0, 0, -1)}})));
    ASSERT_NE(nullptr, Load(u"ReinforceParamWeapon", solotest::Table({{52, ReinforceRow(1, 2, 3)}})));
    // Must match the row id that LoadAttack writes, or the builds find no attack row.
    source.attackId = 3;
    source.attackKind = 0;
    source.category = 0x1234;
    source.tagWord = 99;
    for (int i = 0; i < 4; ++i) {
      // An attack value is multiplier * number + addend, so number 10 gives 2 * 10 + 0.5 = 20.5,
      // which a float holds exactly and EXPECT_EQ can compare.
      source.addends[i] = 0.5f;
      source.multipliers[i] = 2.0f;
      source.rates[i] = 1.0f;
    }
    source.dummyPolySource = 8;
    // Base row 1000 at level 2. A weapon id without a row, or one whose type leads to no
    // reinforcement row, is set by the tests that need it.
    source.weaponId = 1002;
    source.factors[0] = 0.25f;
    source.factors[1] = 0.75f;
    record.Init();
  }
  void TearDown() override {
    // The finder a test sets is a local of its body and already destroyed here; clearing the
    // pointer keeps a later build from following it.
    SetAttackChrFinder(nullptr);
    solotest::SoloTest::TearDown();
  }
  void LoadAttack(const AttackRowSpec& spec, const tl_wchar* table = u"AtkParam_Npc") {
    // The default table is the NPC one, which kind 0, the source's attackKind, selects.
    ASSERT_NE(nullptr, Load(table, solotest::Table({{3, AttackRow(spec)}})));
  }
  AttackSource source;
  AttackInfo record;
  const tl_int32 ids[5] = {1, 2, 3, 4, 5};
};

TEST_F(AttackInfoTest, InitWritesTheDefaults) {
  // Every byte is made nonzero first, so a field that Init forgets fails its check instead of
  // passing on a leftover default.
  std::memset(&record, 0x5A, sizeof record);
  record.Init();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(0.0f, record.attackValues[i]);
    // Rates are kept in hundredths, so 100 stands for the rate 1.0.
    EXPECT_EQ(100, record.sourceRates[i]);
    EXPECT_EQ(1.0f, record.factors[i]);
  }
  for (tl_int32 id : record.carriedIds) EXPECT_EQ(-1, id);
  EXPECT_EQ(-1, record.behaviorId);
  EXPECT_EQ(-1, record.attackId);
  EXPECT_EQ(-1, record.dummyPolySource);
  EXPECT_EQ(-1, record.keptWord);
  EXPECT_EQ(-1, record.dummyPolys[0]);
  EXPECT_EQ(-1, record.dummyPolys[1]);
  EXPECT_EQ(-1, record.bulletId);
  EXPECT_EQ(1.0f, record.factor5);
  EXPECT_EQ(1.0f, record.attackRate);
  EXPECT_EQ(1.0f, record.sourceFactors[0]);
  EXPECT_EQ(1.0f, record.sourceFactors[1]);
  EXPECT_EQ(0, record.attackKind);
  EXPECT_EQ(0.0f, record.volumeRadius);
  EXPECT_EQ(0, record.flags0);
  EXPECT_EQ(0, record.flags1);
  EXPECT_EQ(0, record.keptHalf);
  EXPECT_EQ(0, record.keptBytes[7]);
}

TEST_F(AttackInfoTest, RowFormFillsTheRecordAndAppliesTheFirstVolume) {
  AttackRowSpec spec;
  spec.flags = 0x43 | 0x80 | 0x30;  // bits 0, 1, 6 and 7 reach the record; 4 and 5 do not
  LoadAttack(spec);
  source.rates[1] = 1.5f;
  // The stored rate is the source's times 100 with the fraction cut off: 0.999 gives 99, where
  // rounding would give 100. The other two give 150 and -50.
  source.rates[2] = 0.999f;
  source.rates[3] = -0.5f;
  ASSERT_TRUE(BuildAttackInfoForVolume0(source, record, 77, ids, false, 64, 3.5f));
  EXPECT_EQ(2.0f * 10 + 0.5f, record.attackValues[0]);
  EXPECT_EQ(2.0f * 40 + 0.5f, record.attackValues[3]);
  // The numbers after the first four skip the multiplier and the addend: number 8 stays 8.0 and
  // does not become 16.5.
  EXPECT_EQ(8.0f, record.attackValue4);
  EXPECT_EQ(7.0f, record.number7);
  EXPECT_EQ(9.0f, record.number9);
  EXPECT_EQ(4.0f, record.number4);
  EXPECT_EQ(5, record.number5);
  const tl_int16 rates[4] = {100, 150, 99, -50};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rates[i], record.sourceRates[i]) << i;
  EXPECT_EQ(0.0f, record.type64Value);  // type 64 without an instance
  EXPECT_EQ(64, record.attackType);
  EXPECT_EQ(77, record.behaviorId);
  EXPECT_EQ(3, record.attackId);
  EXPECT_EQ(8, record.dummyPolySource);
  EXPECT_EQ(99, record.tagWord);
  EXPECT_EQ(3.5f, record.startValue);
  // The record keeps only the low byte of the category 0x1234.
  EXPECT_EQ(0x34, record.categoryByte);
  EXPECT_EQ(0x1D, record.byte7D);
  EXPECT_EQ(0x72, record.byte72);
  EXPECT_EQ(0x15, record.firstOverride);
  EXPECT_EQ(0x16, record.secondOverride);
  EXPECT_EQ(0x17, record.byte77);
  EXPECT_EQ(0x18, record.byte78);
  EXPECT_EQ(0x19, record.byte79);
  EXPECT_EQ(6.5f, record.rowValue);
  EXPECT_EQ(0.25f, record.sourceFactors[0]);
  EXPECT_EQ(0.75f, record.sourceFactors[1]);
  EXPECT_EQ(1.0f, record.attackRate);
  EXPECT_EQ(1.0f, record.factor5);
  EXPECT_EQ(0x43 | 0x80, record.flags0);  // bit 7 from the weapon's byte 0x102
  EXPECT_EQ(0x01, record.flags1);
  // Volume 0.
  EXPECT_EQ(1.5f, record.volumeRadius);
  EXPECT_EQ(10, record.dummyPolys[0]);
  EXPECT_EQ(20, record.dummyPolys[1]);
  EXPECT_EQ(1, record.volumeShape);
  EXPECT_EQ(0x1C, record.volumeByte);
  // Ids: the caller's five, then the weapon's with the reinforcement bytes.
  const tl_int32 carried[8] = {1, 2, 3, 4, 5, 101, 202, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(carried[i], record.carriedIds[i]) << i;
}

TEST_F(AttackInfoTest, CarriedIdsFollowTheFlagsAndTheWeapon) {
  const struct {
    // Bit 2 of the attack row's flag byte drops all eight ids, while noWeaponIds drops the
    // weapon's three and keeps the caller's five.
    std::uint8_t attackFlags;
    tl_uint8 noWeaponIds;
    tl_int32 weaponId;
    tl_int32 carried[8];
  } cases[] = {
      {0, 0, 1002, {1, 2, 3, 4, 5, 101, 202, 2}},
      {0, 1, 1002, {1, 2, 3, 4, 5, -1, -1, -1}},
      {0x04, 0, 1002, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {0, 0, 2000, {1, 2, 3, 4, 5, 5, 6, 7}},  // no reinforcement row: plus 0
      {0, 0, 4000, {1, 2, 3, 4, 5, -1, -1, -1}},  // no weapon row
  };
  for (const auto& c : cases) {
    // The first table of a slot keeps answering, so without this teardown each case would still
    // read the first case's attack row. SetUp does not reset noWeaponIds, which is why every case
    // assigns it below.
    SoloTest::TearDown();
    SetUp();
    AttackRowSpec spec;
    spec.flags = c.attackFlags;
    LoadAttack(spec);
    source.noWeaponIds = c.noWeaponIds;
    source.weaponId = c.weaponId;
    ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 0, 0.0f));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.carried[i], record.carriedIds[i]) << c.weaponId << " " << i;
  }
}

TEST_F(AttackInfoTest, WithoutAnAttackRowOnlyTheBulletPathBuilds) {
  source.attackId = 404;
  AttackInfo before = record;
  // The marker makes the record differ from a freshly initialised one, so a failed build that had
  // reset or partly filled the record would show in the memcmp.
  before.tagWord = 12345;
  record = before;
  EXPECT_FALSE(BuildAttackInfoForVolume0(source, record, 1, ids, false, 0, 0.0f));
  EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));
  EXPECT_FALSE(BuildAttackInfoWithRadius(source, record, 1, ids, 2.0f, 0.0f));
  EXPECT_EQ(0, std::memcmp(&before, &record, sizeof record));

  RowBuilder bullet;
  // The five bytes from 0x94 go, in order, to firstOverride, secondOverride, byte77, byte78 and
  // byte79.
  bullet.Size(0x9C).At(0x94).U8(0).U8(0x25).U8(0x26).U8(0x27).U8(0x28);
  ASSERT_NE(nullptr, Load(u"Bullet", solotest::Table({{600, bullet}})));
  EXPECT_TRUE(BuildBulletAttackInfo(source, record, 1, ids, 600));
  EXPECT_EQ(0.5f, record.attackValues[0]);  // the addend alone
  EXPECT_EQ(0.0f, record.rowValue);
  // The bullet form takes no start value from its caller; the build supplies this one.
  EXPECT_EQ(10000.0f, record.startValue);
  EXPECT_EQ(0, record.firstOverride);  // bullet byte 0x94 is 0: kept
  EXPECT_EQ(0x25, record.secondOverride);
  EXPECT_EQ(0x26, record.byte77);
  EXPECT_EQ(0x27, record.byte78);
  EXPECT_EQ(0x28, record.byte79);
  EXPECT_EQ(-1, record.bulletId);  // the damage manager writes it
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ids[i], record.carriedIds[i]);
}

TEST_F(AttackInfoTest, VolumesAreAppliedOnlyWithARadiusAndADummyPolygon) {
  LoadAttack(AttackRowSpec());
  ASSERT_TRUE(BuildAttackInfoForVolume0(source, record, 1, ids, false, 0, 0.0f));
  AttackInfo derived;
  derived.Init();
  const struct {
    // Volume 0 answers false although the row describes it, and derived then simply equals the
    // built record. Volume 1 lacks a radius, volume 2 a first dummy polygon, and volume 4 lies
    // past the row's four.
    tl_int32 volume;
    bool applied;
    float radius;
    tl_int32 shape;
  } cases[] = {{0, false, 1.5f, 1}, {1, false, 1.5f, 1}, {2, false, 1.5f, 1}, {3, true, 3.0f, 2}, {4, false, 1.5f, 1}};
  for (const auto& c : cases) {
    // All cases share one derived record: volume 3 leaves radius 3.0 in it, so the 1.5 expected
    // after volume 4 proves that the copy is made even when the answer is false.
    EXPECT_EQ(c.applied, DeriveAttackInfoForVolume(record, derived, c.volume)) << c.volume;
    EXPECT_EQ(c.radius, derived.volumeRadius) << c.volume;  // the copy is made in every case
    EXPECT_EQ(c.shape, derived.volumeShape) << c.volume;
  }

  // With the no-dummy-polygons flag a volume without a first dummy polygon applies, with
  // both dummy polygons -1; radius 0 never does.
  AtkParamRef attack;
  attack.Set(3, 0);
  record.flags0 |= AttackInfo::kNoDummyPolys;
  EXPECT_TRUE(ApplyAttackVolume(attack, record, 2));
  EXPECT_EQ(-1, record.dummyPolys[0]);
  EXPECT_EQ(-1, record.dummyPolys[1]);
  EXPECT_EQ(0, record.volumeShape);  // shape 3 is stored as 0
  EXPECT_FALSE(ApplyAttackVolume(attack, record, 1));
  EXPECT_FALSE(ApplyAttackVolume(attack, record, -1));

  // The radius form uses the caller's 2.5 in place of the row's 1.5. The flag it leaves set is the
  // one that lets a volume apply without a dummy polygon.
  EXPECT_TRUE(BuildAttackInfoWithRadius(source, record, 1, ids, 2.5f, 1.0f));
  EXPECT_EQ(2.5f, record.volumeRadius);
  EXPECT_EQ(-1, record.dummyPolys[0]);
  EXPECT_NE(0, record.flags0 & AttackInfo::kNoDummyPolys);
}

TEST_F(AttackInfoTest, TheSecondOverrideAndByte78FallBackToTheWeapon) {
  AttackRowSpec spec;
  // 0xFF in bytes 0x76 and 0x78 hands the choice to the weapon row, whose bytes 0xE9 and 0xE5 hold
  // 7 and 0x55.
  spec.b76 = 0xFF;
  spec.b78 = 0xFF;
  LoadAttack(spec);
  ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 0, 0.0f));
  EXPECT_EQ(7, record.secondOverride);
  EXPECT_EQ(0x55, record.byte78);
  // Weapon 5000 has no row, so both fallbacks end at 0 and not at 0xFF. The record is not
  // initialised again, so the build itself has to overwrite the 7, the 0x55 and the weapon's flag
  // bit.
  source.weaponId = 5000;
  ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 0, 0.0f));
  EXPECT_EQ(0, record.secondOverride);
  EXPECT_EQ(0, record.byte78);
  EXPECT_EQ(0, record.flags0 & 0x80);
}

TEST_F(AttackInfoTest, ACharacterAnswersItsValuesAndItsEffectsOverride) {
  LoadAttack(AttackRowSpec());
  FakeChr chr;
  // Effects are taken in list order and a later one overwrites: the first gives 0x31 and 0x32, the
  // next two are ignored, and the last replaces only the second override, leaving 0x31 and 0x62.
  chr.effects.push_back({0, EffectRow(0x31, 0x32), true});
  chr.effects.push_back({0x00040000, EffectRow(0x41, 0x42), true});  // a skipped state
  chr.effects.push_back({0, EffectRow(0x51, 0x52), false});          // another category
  chr.effects.push_back({0x10, EffectRow(0, 0x62), true});           // only the second
  source.attacker = &chr;
  ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 64, 0.0f));
  // A character's values are stored as answered, without the source's multiplier and addend:
  // 100.0, not 200.5.
  EXPECT_EQ(100.0f, record.attackValues[0]);
  EXPECT_EQ(103.0f, record.attackValues[3]);
  EXPECT_EQ(104.0f, record.attackValue4);
  EXPECT_EQ(77.0f, record.number7);
  EXPECT_EQ(44.0f, record.number4);
  EXPECT_EQ(55, record.number5);
  EXPECT_EQ(64.0f, record.type64Value);
  EXPECT_EQ(0.5f, record.attackRate);
  EXPECT_EQ(1.1f, record.factors[0]);
  EXPECT_EQ(1.0f, record.factors[1]);  // the base answer
  EXPECT_EQ(1.4f, record.factors[3]);
  EXPECT_EQ(1.5f, record.factor5);
  EXPECT_EQ(0x31, record.firstOverride);
  EXPECT_EQ(0x62, record.secondOverride);

  // A bullet answers with its owner's values, but neither its effects nor its type-64
  // value count; a gone owner leaves the row form.
  FakeFinder finder;
  finder.handle = 42;
  finder.chr = &chr;
  SetAttackChrFinder(&finder);
  FakeBullet bullet;
  bullet.owner = 42;
  source.attacker = &bullet;
  // Without this the 64.0 and the overrides of the previous build could still stand in the record
  // and blur the checks below.
  record.Init();
  ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 64, 0.0f));
  EXPECT_EQ(100.0f, record.attackValues[0]);
  EXPECT_EQ(0.5f, record.attackRate);
  EXPECT_EQ(0.0f, record.type64Value);
  EXPECT_EQ(0x15, record.firstOverride);
  // The finder knows only handle 42, so no owner is found and the row's number counts again: 2 *
  // 10 + 0.5 = 20.5.
  bullet.owner = 43;
  ASSERT_TRUE(BuildAttackInfo(record, 0, ids, source, false, 0, 0.0f));
  EXPECT_EQ(20.5f, record.attackValues[0]);
  EXPECT_EQ(1.0f, record.attackRate);
}

TEST_F(AttackInfoTest, ABehaviourRowOfKindOneNamesTheBullet) {
  LoadAttack(AttackRowSpec());
  RowBuilder behavior;
  // Byte 9 is the kind and the word at 12 the bullet id. Both behaviour rows name bullet 700, so
  // only the kind decides whether it replaces the bullet the caller gives.
  behavior.Size(0x10).At(0x09).U8(1).At(0x0C).S32(700);
  RowBuilder plain;
  plain.Size(0x10).At(0x09).U8(0).At(0x0C).S32(700);
  ASSERT_NE(nullptr, Load(u"BehaviorParam", solotest::Table({{5, behavior}, {6, plain}})));
  RowBuilder given;
  // This bullet's bytes start with digit 1 and the named one's with digit 2, so the first override
  // tells which row was read.
  given.Size(0x9C).At(0x94).U8(0x11).U8(0x12).U8(0x13).U8(0x14).U8(0x15);
  RowBuilder named;
  named.Size(0x9C).At(0x94).U8(0x21).U8(0x22).U8(0x23).U8(0x24).U8(0x25);
  ASSERT_NE(nullptr, Load(u"Bullet", solotest::Table({{600, given}, {700, named}})));

  ASSERT_TRUE(BuildBulletAttackInfo(source, record, 5, ids, 600));
  EXPECT_EQ(0x21, record.firstOverride);
  EXPECT_EQ(0x24, record.byte78);
  ASSERT_TRUE(BuildBulletAttackInfo(source, record, 6, ids, 600));
  EXPECT_EQ(0x11, record.firstOverride);
  EXPECT_EQ(0x14, record.byte78);
  // A player reads BehaviorParam_PC, which has no row 5 here: the given bullet stays.
  FakeChr player;
  player.player = true;
  source.attacker = &player;
  ASSERT_TRUE(BuildBulletAttackInfo(source, record, 5, ids, 600));
  EXPECT_EQ(0x11, record.firstOverride);
  // No bullet at all: the attack row's bytes stay.
  source.attacker = nullptr;
  ASSERT_TRUE(BuildBulletAttackInfo(source, record, 6, ids, -1));
  EXPECT_EQ(0x15, record.firstOverride);
  EXPECT_EQ(0x18, record.byte78);
}

}  // namespace attackinfotest
