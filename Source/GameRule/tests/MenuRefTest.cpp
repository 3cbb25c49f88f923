/*
 * Checks what the equipment menu previews. The first half builds a list of special effects by
 * adding and removing the effects of weapons and protectors, judged against a reference health
 * ratio and character instead of a live one. The second half reads the figures shown for one item:
 * attack, guard, defence, resistance, effect statistics and matching ammunition. Both fixtures
 * load small parameter tables of their own; the second also installs a game data link with fake
 * equipment, so a test can decide what is in each hand.
 */
#include <gtest/gtest.h>

#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/MenuRefEquipInfo.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/PlayerGameData.h"

using namespace NS_ZARN;
using namespace ruletest;
using paramgen::RuleRow;

namespace menureftest {

// Counts entries whatever their phase, so an inactive entry is included; queries such as
// HasActiveState can differ from this number.
tl_int32 CountOf(const SpecialEffect& list, tl_int32 id) {
  tl_int32 n = 0;
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) n += e->effectId == id ? 1 : 0;
  return n;
}

class MenuRefTest : public RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    LoadRows({{4, SpEffectRow().Duration(-1.0f)},
              {860, SpEffectRow().Duration(-1.0f).Category(10)},
              {870, SpEffectRow().Duration(-1.0f).Condition(30.0f).Kind(50)},
              {880, SpEffectRow().Duration(-1.0f).Kind(44)},
              {881, SpEffectRow().Duration(-1.0f).Kind(43)},
              {890, SpEffectRow().Duration(-1.0f).Kind(96)},
              {891, SpEffectRow().Duration(-1.0f).Kind(167)},
              {892, SpEffectRow().Duration(-1.0f).U8(349, 0x04 | 0x08)},
              {893, SpEffectRow().Duration(-1.0f).U8(349, 0x01 | 0x08 | 0x80).Category(1).Kind(60)}});
    const auto& w = paramgen::EquipParamWeaponType();
    LoadTable(w, {{100000, RuleRow(w).Set("reinforceType", 0)}});
    const auto& rw = paramgen::ReinforceParamWeaponType();
    LoadTable(rw, {{5, RuleRow(rw).Set("effectAdd0", 5)}});
    const auto& p = paramgen::EquipParamProtectorType();
    // The same effect sits in three slots on purpose, so that removal has to be counted per slot
    // and not per effect id.
    LoadTable(p, {{200000, RuleRow(p).Set("effect0", 860).Set("effect1", 860).Set("effect2", 860)}});
  }
  MenuRefSpecialEffect ref;
};

// Id 100005 is row 100000 at level 5. The weapon row names no effect, which is -1, and the
// reinforcement row adds 5, giving effect 4. At level 0 there is nothing to add, so the list stays
// empty.
TEST_F(MenuRefTest, WeaponEffectWithTheReinforcementOffset) {
  ref.AddWeaponEffect(100000);
  EXPECT_EQ(0, ref.GetCount());
  ref.AddWeaponEffect(100005);
  EXPECT_EQ(1, CountOf(ref, 4));
  ref.RemoveWeaponEffect(100005);
  EXPECT_EQ(0, ref.GetCount());
}

// The piece adds 860 three times and the direct call adds a fourth. The first removal takes three
// and leaves one; the second finds only that one, and its other two slots must do nothing.
TEST_F(MenuRefTest, ProtectorRemovalTakesOneEntryPerSlot) {
  ref.AddProtectorEffects(200000);
  ASSERT_TRUE(ref.AddReferenceEffect(860));
  ASSERT_EQ(4, CountOf(ref, 860));
  ref.RemoveProtectorEffects(200000);
  EXPECT_EQ(1, CountOf(ref, 860));
  ref.RemoveProtectorEffects(200000);
  EXPECT_EQ(0, CountOf(ref, 860));
}

TEST_F(MenuRefTest, ConditionsAtTheReferenceRatio) {
  const struct {
    float ratio;
    bool active;
  } cases[] = {{-1.0f, true}, {0.25f, true}, {0.3f, true}, {0.5f, false}};
  for (const auto& c : cases) {
    MenuRefSpecialEffect list;
    list.referenceHpRatio = c.ratio;
    ASSERT_TRUE(list.AddReferenceEffect(870));
    EXPECT_EQ(c.active, list.HasActiveState(50)) << c.ratio;
    EXPECT_EQ(1, list.GetCount());
  }
}

TEST_F(MenuRefTest, RefusedEffects) {
  EXPECT_FALSE(ref.AddReferenceEffect(880));  // kind 44 needs kind 43
  EXPECT_EQ(0, ref.GetCount());
  EXPECT_FALSE(ref.AddReferenceEffect(892));  // meant for others only
  EXPECT_FALSE(ref.AddReferenceEffect(999));  // no row
  EXPECT_EQ(0, ref.GetCount());
  ASSERT_TRUE(ref.AddReferenceEffect(881));
  // The same effect that was refused above is accepted now, because 881 put the needed kind 43
  // into the list.
  EXPECT_TRUE(ref.AddReferenceEffect(880));
  // The reference character's type: 893 suits type 1 only. The refused entry stays
  // in its first phase and counts in no query.
  FakeOwner chr;
  chr.chrType = 2;
  MenuRefSpecialEffect typed;
  // The lists keep a plain pointer to the character, so chr is declared before them and outlives
  // both.
  typed.referenceChr = &chr;
  // A false result does not always mean an unchanged list: this refusal leaves one entry behind,
  // while those above left none.
  EXPECT_FALSE(typed.AddReferenceEffect(893));
  ASSERT_EQ(1, typed.GetCount());
  EXPECT_FALSE(typed.GetHead()->IsActive());
  EXPECT_FALSE(typed.HasActiveState(60));
  EXPECT_FALSE(typed.IsUseAllowed(11, 0));  // which scans every phase
  chr.chrType = 1;
  MenuRefSpecialEffect suited;
  suited.referenceChr = &chr;
  EXPECT_TRUE(suited.AddReferenceEffect(893));
  EXPECT_TRUE(suited.GetHead()->IsActive());
}

// Effect 890 blocks slot kind 0 and leaves kind 1 free. Adding 891 blocks kinds 1 to 3 as well,
// and kind 4 stays open with both in the list.
TEST_F(MenuRefTest, ProtectorChangeUnderStates) {
  EXPECT_TRUE(ref.AllowsProtectorChange(0));
  ASSERT_TRUE(ref.AddReferenceEffect(890));
  EXPECT_FALSE(ref.AllowsProtectorChange(0));
  EXPECT_TRUE(ref.AllowsProtectorChange(1));
  ASSERT_TRUE(ref.AddReferenceEffect(891));
  for (tl_int32 kind : {1, 2, 3}) EXPECT_FALSE(ref.AllowsProtectorChange(kind)) << kind;
  EXPECT_TRUE(ref.AllowsProtectorChange(4));
  EXPECT_FALSE(ref.IsState133Active());
}

TEST_F(MenuRefTest, AssignCopiesAndResetsTheRatio) {
  FakeOwner chr;
  ASSERT_GE(chr.list.AddEffect(4, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  // Set to something other than -1 first, so that the check after Assign proves a reset and not
  // just the initial value.
  ref.referenceHpRatio = 0.5f;
  ref.Assign(chr.list);
  EXPECT_FLOAT_EQ(-1.0f, ref.referenceHpRatio);
  EXPECT_EQ(1, CountOf(ref, 4));
}

// ---- menu statistics

class GameDataWithEquipment : public RuleGameDataLink {
 public:
  // Ignores the player and returns the same equipment for any of them; tests write to the
  // equipment member directly to change what is held.
  const RuleEquipAssembly* GetEquipAssembly(const PlayerGameData*) override { return &equipment; }
  FakeEquipment equipment;
};

class MenuStatsTest : public RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    // Set after the base set-up and before a test body runs, so equipment lookups in these tests
    // read the fake equipment and not the inventory inside data.
    SetRuleGameDataLink(&link);
    const auto& w = paramgen::EquipParamWeaponType();
    // Weapons of category 13 take ammunition of category 10, and category 14 takes category 11.
    // Row 2099000 is the bow used for an arrow preview when none is held; its attack of 40 makes
    // its share visible next to the arrow's 5.
    LoadTable(w, {{1200000, RuleRow(w).Set("category", 13)},
                  {1300000, RuleRow(w).Set("category", 14)},
                  {2000000, RuleRow(w).Set("category", 10).Set("attackPhysical", 5)},
                  {2001000, RuleRow(w).Set("category", 10)},
                  {2100000, RuleRow(w).Set("category", 11)},
                  {2099000, RuleRow(w).Set("category", 13).Set("attackPhysical", 40)},
                  {300000, RuleRow(w).Set("attackPhysical", 100).Set("guardCutPhysical", 60)},
                  {500000, RuleRow(w)
                               .Set("statEffect0", 10)
                               .Set("statEffect1", 9)
                               .Set("statEffect2", 13)
                               .Set("effectRate160", 0.125)
                               .Set("effectRate164", 0.5)},
                  {600000, RuleRow(w).Set("statEffect0", 11).Set("statEffect1", 12)}});
    const auto& rw = paramgen::ReinforceParamWeaponType();
    LoadTable(rw, {{2, RuleRow(rw).Set("statEffectAdd1", 2)}});
    const auto& p = paramgen::EquipParamProtectorType();
    LoadTable(p, {{400000, RuleRow(p).Set("defensePhysical", 30)},
                  {401000, RuleRow(p).Set("resist0", 50).Set("resist3", 8)}});
  }
  GameDataWithEquipment link;
  PlayerGameData data;
};

TEST_F(MenuStatsTest, NonWeaponsShowNoWeaponValues) {
  for (tl_int32 category : {MenuRefEquipInfo::kGoods, MenuRefEquipInfo::kAccessory}) {
    // Row 300000 does exist as a weapon with attack 100, so the -1 and 0 results come from the
    // item's category and not from a missing row.
    MenuRefEquipInfo item(&data, category, 300000);
    for (tl_int32 e = 0; e < 4; ++e) {
      EXPECT_FLOAT_EQ(-1.0f, item.GetReinforcedValue(e));
      EXPECT_FLOAT_EQ(0.0f, item.GetStatBonus(e));
    }
    EXPECT_FLOAT_EQ(-1.0f, item.GetMenuGuardCutPhysical());
    EXPECT_FLOAT_EQ(-1.0f, item.GetMenuBowRange());
    EXPECT_FLOAT_EQ(-1.0f, item.GetMenuProtectorDefenseScaled(0, 1.0f));
    EXPECT_EQ(0, item.GetMaxDurability());
    EXPECT_FALSE(item.IsRepairable());
    EXPECT_EQ(0, item.GetParamFlags());
  }
  MenuRefEquipInfo sword(&data, MenuRefEquipInfo::kWeapon, 300000);
  EXPECT_FLOAT_EQ(100.0f, sword.GetReinforcedValueA());
  EXPECT_FLOAT_EQ(60.0f, sword.GetMenuGuardCutPhysical());
  EXPECT_FLOAT_EQ(GameRule::BowRangeDisplayRate, sword.GetMenuBowRange());
  // For an item that is no protector the scaled getter answers -1 but the unscaled one below
  // answers 0, so callers cannot test both in the same way.
  EXPECT_FLOAT_EQ(-1.0f, sword.GetMenuProtectorDefenseScaled(0, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, sword.GetMenuProtectorDefense(0));
  EXPECT_FLOAT_EQ(100.0f, sword.GetMenuSpellAdjust());
  EXPECT_TRUE(sword.IsRepairable());
  MenuRefEquipInfo helm(&data, MenuRefEquipInfo::kProtector, 400000);
  EXPECT_FLOAT_EQ(-1.0f, helm.GetReinforcedValueA());
  EXPECT_FLOAT_EQ(30.0f, helm.GetMenuProtectorDefense(0));
  // 30 x 0.5 = 15. The row sets only the physical defence, so index 3 is based on that value too.
  EXPECT_FLOAT_EQ(15.0f, helm.GetMenuProtectorDefenseScaled(3, 0.5f));
}

TEST_F(MenuStatsTest, AnArrowWithoutABowIsPreviewedWithTheStandInBow) {
  MenuRefEquipInfo arrow(&data, MenuRefEquipInfo::kWeapon, 2000000);
  EXPECT_TRUE(arrow.ammunition);
  EXPECT_EQ(3, arrow.handMode);
  WeaponAttackPower preview;
  arrow.CalcMenuWeaponAttack(preview);
  // Builds by hand the context the preview is expected to use: two-handed, with the bow as the
  // weapon and the arrow as the alternative. If CalcMenuWeaponAttack changes its inputs, this
  // block has to change with it.
  AttackContext context;
  context.atkId = 101;
  context.atkKind = 1;
  context.modifiers.attackKind = 1;
  context.modifiers.attackMask = 1;
  context.twoHanded = true;
  context.weaponId = 2099000;
  context.altWeaponId = 2000000;
  WeaponAttackPower expected;
  tl_float32 extra = 0.0f;
  CalcWeaponAttackPower(expected, extra, &data.param, 2099000, 2000000, 1.0f, context);
  EXPECT_GT(expected.physical, 5.0f);  // the stand-in bow's attack counts
  EXPECT_FLOAT_EQ(expected.physical, preview.physical);
  // With a bow in the hand of slot 0 that bow is used instead.
  link.equipment.weapons[0] = 1200000;
  // The last argument, 0, names the hand slot to look in, where weapon 1200000 was just placed.
  // Only the weapon id of the context changes for the second comparison.
  MenuRefEquipInfo held(&data, MenuRefEquipInfo::kWeapon, 2000000, 0);
  held.CalcMenuWeaponAttack(preview);
  context.weaponId = 1200000;
  CalcWeaponAttackPower(expected, extra, &data.param, 1200000, 2000000, 1.0f, context);
  EXPECT_FLOAT_EQ(expected.physical, preview.physical);
}

// With no preferred slot, 0 and 1 are both tried before 2, and 3 also comes before 2. With
// preferred slot 2, a match there wins over the arrow in slot 0, and a mismatch gives -1 without
// falling back to slot 0. A weapon that takes no ammunition gives -1 as well.
TEST_F(MenuStatsTest, AmmunitionSearchOrder) {
  FakeEquipment& e = link.equipment;
  const struct {
    tl_int32 weapon;
    tl_int32 preferred;
    tl_int32 ammunition[4];
    tl_int32 expected;
  } cases[] = {
      {1200000, -1, {2000000, 2100000, 2001000, -1}, 2000000},  // slot 1 does not match, slot 0 does
      {1200000, -1, {2100000, 2100000, 2001000, 2000000}, 2000000},  // slot 3 before slot 2
      {1200000, -1, {-1, 2001000, 2000000, -1}, 2001000},
      {1300000, -1, {2000000, -1, 2100000, -1}, 2100000},
      {1200000, 2, {2000000, -1, 2001000, -1}, 2001000},
      {1200000, 2, {2000000, -1, 2100000, -1}, -1},
      {1200000, -1, {2100000, -1, -1, -1}, -1},
      {300000, -1, {2000000, -1, -1, -1}, -1},
  };
  for (const auto& c : cases) {
    // All four slots are rewritten for each case, so nothing carries over from the one before.
    for (tl_int32 i = 0; i < 4; ++i) e.ammunition[i] = c.ammunition[i];
    MenuRefEquipInfo item(&data, MenuRefEquipInfo::kWeapon, c.weapon, c.preferred);
    EXPECT_EQ(c.expected, item.FindMatchingAmmunition()) << c.weapon << " " << c.preferred;
  }
}

// The gain is the piece's own resistance times the last argument: 50 x 0.5 = 25 for kind 0 and 8 x
// 1 = 8 for kind 3. Kinds the row does not set give 0.
TEST_F(MenuStatsTest, ResistanceGainOfAPiece) {
  MenuRefEquipInfo plain(&data, MenuRefEquipInfo::kProtector, 400000);
  MenuRefEquipInfo resistant(&data, MenuRefEquipInfo::kProtector, 401000);
  for (tl_int32 kind = 0; kind < 4; ++kind) EXPECT_FLOAT_EQ(0.0f, plain.GetMenuResistanceGain(kind, 1, 1.0f));
  EXPECT_FLOAT_EQ(25.0f, resistant.GetMenuResistanceGain(0, 2, 0.5f));
  EXPECT_FLOAT_EQ(8.0f, resistant.GetMenuResistanceGain(3, 0, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, resistant.GetMenuResistanceGain(1, 0, 1.0f));
}

TEST_F(MenuStatsTest, WeaponEffectStats) {
  LoadRows({{10, SpEffectRow().Interval(2.0f).S32(160, 5).S32(204, 1)},          // 60 / 2 x 5 to E2
            {11, SpEffectRow().F32(156, 2.25f).S32(160, 7)},                       // 2.25 x 10 to E1
            {12, SpEffectRow().S32(160, 7).S32(212, 3)},                           // 7 to E1
            {13, SpEffectRow().S32(160, 9).S32(204, 1).U8(350, 0x02)}});           // flagged: nothing
  // Left uninitialised and reused by the three calls, so CalcWeaponEffectStats must write each
  // element itself and not add to what is there: out[0] goes from 23 to 30, not 53.
  tl_int32 out[4];
  // Slot 0 names effect 10, giving 60 / 2 x 5 = 150. Slot 1 names 9, which has no row and adds
  // nothing, and slot 2 names the flagged 13. The weapon's own rates are multiplied by 100: 0.125
  // becomes 12.5 and 0.5 becomes 50.
  MenuRefEquipInfo(&data, MenuRefEquipInfo::kWeapon, 500000).CalcWeaponEffectStats(out);
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(150, out[1]);
  EXPECT_EQ(13, out[2]);  // 12.5 rounds up
  EXPECT_EQ(50, out[3]);
  // Level 2: the second slot names 9 + 2 = 11.
  MenuRefEquipInfo(&data, MenuRefEquipInfo::kWeapon, 500002).CalcWeaponEffectStats(out);
  EXPECT_EQ(23, out[0]);  // 22.5 rounds up
  // Effects 11 and 12 both go to out[0], so contributions from different slots add up there.
  MenuRefEquipInfo(&data, MenuRefEquipInfo::kWeapon, 600000).CalcWeaponEffectStats(out);
  EXPECT_EQ(30, out[0]);  // 22.5 + 7 = 29.5
}

}  // namespace menureftest
