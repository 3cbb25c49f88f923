/*
 * Checks the goods, magic and catalyst rules against small parameter tables, one condition at a
 * time. The fixtures load effect, weapon, goods and magic rows; a case's setup then changes a new
 * User and FakeWorld through Scene, and Run hands that user and the weapon id to the rule being
 * asked. The rules take no world argument, so the world reaches them through SetRuleWorldLink,
 * which has to be set before the question and cleared before the world goes. The goods and magic
 * rows start from a usable base with a few fields changed, so a wrong answer points to the changed
 * field or to the scene.
 */
#include "Source/GameRule/UsabilityRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/PlayerGameData.h"

using namespace NS_ZARN;
using namespace ruletest;
using paramgen::RuleRow;

namespace usabilitytest {

// One frame at 30 frames a second, the step given to each effect list update here.
constexpr float kDt = 1.0f / 30.0f;

// A player with game data, equipment and the rule queries as fields.
class User : public FakeOwner {
 public:
  // The flag belongs to the base class, so it is assigned in the body; a derived initialiser list
  // cannot name it.
  User() { player = true; }
  // Inside a const override data is const too, hence the const_cast; the users made here are not
  // const objects, so writing through the pointer is allowed. Clearing hasData gives the null
  // answer of a character without game data.
  PlayerGameData* GetPlayerGameData() const override { return hasData ? const_cast<PlayerGameData*>(&data) : nullptr; }
  const RuleEquipAssembly* GetEquipAssembly() const override { return &equipment; }
  tl_int32 GetChrKind() const override { return kind; }
  tl_int32 GetVariant() const override { return variant; }
  bool IsInNoItemState() const override { return noItem; }
  bool HasOnlineFlag() const override { return online; }
  tl_int32 GetSpellSelectionIndex() const override { return spell; }

  PlayerGameData data;
  bool hasData = true;
  // Cases fill armour slots by index with 10000. An untouched slot counts as empty, which the
  // restriction cases depend on.
  FakeEquipment equipment;
  tl_int32 kind = 0;
  tl_int32 variant = 0;
  bool noItem = false;
  // Set in each of the 103 cases, the refused ones included, so those turn on the world's switches
  // and not on this flag.
  bool online = false;
  tl_int32 spell = 0;
};

// What a case may change before asking.
struct Scene {
  // The references point at locals of Run: what a setup writes is what the check sees, and a Scene
  // must not be kept after Run returns.
  User& user;
  FakeWorld& world;
  // Starts at -1 and is read after the setup. The goods cases use it; Cast ignores it and takes
  // its weapons as arguments.
  tl_int32& weaponId;
  std::function<void(std::initializer_list<tl_int32>)> activate;
};
using SceneSetup = std::function<void(Scene&)>;

class UsabilityTest : public RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    // Each row has the same number as id and as kind, so a case can name a state by the effect id
    // it adds.
    LoadRows({{232, SpEffectRow().Duration(-1.0f).Kind(232)},
              {192, SpEffectRow().Duration(-1.0f).Kind(192)},
              {114, SpEffectRow().Duration(-1.0f).Kind(114)},
              {96, SpEffectRow().Duration(-1.0f).Kind(96)},
              {167, SpEffectRow().Duration(-1.0f).Kind(167)},
              {194, SpEffectRow().Duration(-1.0f).Kind(194)},
              {203, SpEffectRow().Duration(-1.0f).Kind(203)}});
    const auto& w = paramgen::EquipParamWeaponType();
    // Rows 130000, 140000 and 150000 carry bits 0, 1 and 2 of flags257, one each, so a catalyst
    // match can be traced to a single bit. Row 100000 has bit 7 of that byte (0x80) and 110000 has
    // bit 5 of catalystFlags (0x20). Row 120000 has neither, which makes it the refused weapon for
    // both hands in SpellConditions.
    LoadTable(w, {{100000, RuleRow(w).Set("flags257", 0x80).Set("humanityFlags", 0x08)},
                  {110000, RuleRow(w).Set("catalystFlags", 0x20)},
                  {120000, RuleRow(w).Set("catalystFlags", 0x80)},
                  {130000, RuleRow(w).Set("flags257", 0x01)},
                  {140000, RuleRow(w).Set("flags257", 0x02)},
                  {150000, RuleRow(w).Set("flags257", 0x04)}});
  }
  // Runs the check in a fresh scene after the setup.
  bool Run(const SceneSetup& setup, const std::function<bool(User&, tl_int32)>& check) {
    // User and world are new for each call, so no effect, switch or armour piece carries over from
    // one case to the next.
    User user;
    FakeWorld world;
    SetRuleWorldLink(&world);
    tl_int32 weaponId = -1;
    Scene scene{user, world, weaponId, [&user](std::initializer_list<tl_int32> ids) {
                  for (tl_int32 id : ids) user.list.AddEffect(id, 1.0f, 1.0f, -1, false, 1.0f, false);
                  // One update follows the additions, so the check asks a list that has already
                  // taken a step with these effects in it.
                  user.list.Update(kDt, false);
                }};
    // A nullptr setup becomes an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (setup) setup(scene);
    const bool result = check(user, weaponId);
    // The world is a local of this call; a link left in place would dangle for rules called later
    // outside Run.
    SetRuleWorldLink(nullptr);
    return result;
  }
};

TEST_F(UsabilityTest, GoodsConditions) {
  const auto& g = paramgen::EquipParamGoodsType();
  // Every row starts usable in normal use by a kind-0 character.
  const auto base = [&g] { return RuleRow(g).Set("useFlags", 0x11).Set("chrKindMask", 0x01); };
  // The base useFlags 0x11 are bits 0 and 4. Row 5 (0x15) adds bit 2 for use kind 1, row 11 (0x01)
  // drops bit 4 and is refused in multiplayer, and row 12 (0x31) adds bit 5, which asks for the
  // online-item switch. Rows 103, 115 and 9998 keep the base values, so only their ids set them
  // apart from row 1.
  LoadTable(g, {{1, base()},
                {2, base().Set("goodsType", 5)},
                {3, base().Set("goodsType", 1)},
                {4, base().Set("requiredHumanity", 3)},
                {5, base().Set("useFlags", 0x15)},
                {6, base().Set("flags70", 0x10)},
                {7, base().Set("flags70", 0x20)},
                {8, base().Set("armourRestriction", 12)},
                {9, base().Set("armourRestriction", 11)},
                {10, base().Set("talkBlocked", 1)},
                {11, base().Set("useFlags", 0x01)},
                {12, base().Set("useFlags", 0x31)},
                {13, base().Set("flags", 0x20)},
                {14, base().Set("flags70", 0x02)},
                {15, base().Set("flags70", 0x04)},
                {103, base()},
                {115, base()},
                {9998, base()}});
  const struct {
    const char* what;
    tl_int32 goodsId;
    tl_int32 useKind;
    // Null leaves the scene as Run made it: no effects, weapon id -1 and the default user.
    SceneSetup setup;
    bool expected;
  } cases[] = {
      {"plain", 1, 0, nullptr, true},
      {"no row", 99, 0, nullptr, false},
      {"type 5", 2, 0, nullptr, false},
      {"type 1", 3, 0, nullptr, false},
      {"humanity short", 4, 0, [](Scene& s) { s.user.data.param.humanity = 2; }, false},
      {"humanity met", 4, 0, [](Scene& s) { s.user.data.param.humanity = 3; }, true},
      {"use kind 1 without bit 2", 1, 1, nullptr, false},
      {"use kind 1 with bit 2", 5, 1, nullptr, true},
      {"use kind 5 takes bit 0", 1, 5, nullptr, true},
      {"bit 4 under state 232", 6, 0, [](Scene& s) { s.activate({232}); }, false},
      {"bit 4 without it", 6, 0, nullptr, true},
      {"bit 5 without state 232", 7, 0, nullptr, false},
      {"bit 5 under it", 7, 0, [](Scene& s) { s.activate({232}); }, true},
      {"restriction 12, no armour", 8, 0, nullptr, true},
      {"restriction 12, a helm", 8, 0, [](Scene& s) { s.user.equipment.armour[3] = 10000; }, false},
      {"restriction 11, first slot empty", 9, 0, [](Scene& s) { s.user.equipment.armour[3] = 10000; }, true},
      {"restriction 11, first slot worn", 9, 0, [](Scene& s) { s.user.equipment.armour[0] = 10000; }, false},
      {"no-item state", 1, 0, [](Scene& s) { s.user.noItem = true; }, false},
      {"talk-blocked in a talk", 10, 0, [](Scene& s) { s.world.talkRunning = true; }, false},
      {"talk without the flag", 1, 0, [](Scene& s) { s.world.talkRunning = true; }, true},
      {"talk menu timer", 1, 0, [](Scene& s) { s.world.talkMenuTimer = true; }, false},
      {"single-player item in multiplayer", 11, 0, [](Scene& s) { s.world.multiplay = true; }, false},
      {"multiplayer item", 1, 0, [](Scene& s) { s.world.multiplay = true; }, true},
      {"online-item switch off", 12, 0, nullptr, false},
      {"online-item switch on", 12, 0, [](Scene& s) { s.world.onlineItemSwitch = true; }, true},
      {"not with weapon 900000", 13, 0, [](Scene& s) { s.weaponId = 900000; }, false},
      {"kind mask", 1, 0, [](Scene& s) { s.user.kind = 1; }, false},
      {"needs a flagged weapon", 14, 0, nullptr, false},
      {"flagged weapon", 14, 0, [](Scene& s) { s.weaponId = 100000; }, true},
      {"flagged weapon, arm style 2", 14, 0, [](Scene& s) {
         // The weapon is the one accepted in the case above, so the arm style alone causes this
         // refusal.
         s.weaponId = 100000;
         s.user.equipment.armStyle = 2;
       }, false},
      {"refused by the weapon", 15, 0, [](Scene& s) { s.weaponId = 100000; }, false},
      {"9998 without the online switch", 9998, 0, [](Scene& s) { s.user.chrType = 1; }, false},
      {"9998 online, type 1", 9998, 0, [](Scene& s) {
         // Type 1 was refused without the online switch just above; both together are needed here.
         s.user.chrType = 1;
         s.world.worldOnline = true;
       }, true},
      {"9998 online, type 0", 9998, 0, [](Scene& s) { s.world.worldOnline = true; }, false},
      {"9998 online, second switch", 9998, 0, [](Scene& s) {
         // The character type stays at its default, which the previous case shows refused online,
         // so worldSecond is what makes the difference.
         s.world.worldOnline = true;
         s.world.worldSecond = true;
       }, true},
      {"103 without permission", 103, 0, [](Scene& s) { s.user.online = true; }, false},
      {"103 as client", 103, 0, [](Scene& s) {
         s.user.online = true;
         s.world.onlineItemPermitted = true;
         s.world.client = true;
       }, true},
      {"103 host switch, not host", 103, 0, [](Scene& s) {
         s.user.online = true;
         s.world.onlineItemPermitted = true;
         s.world.client = true;
         // The other three switches are those of the accepted client case; the host switch alone
         // turns it into a refusal.
         s.world.hostSwitch = true;
       }, false},
      {"115 outside its area", 115, 0, nullptr, false},
      {"115 in its area", 115, 0, [](Scene& s) { s.world.inGoodsUseArea = true; }, true},
  };
  for (const auto& c : cases) {
    // The last argument is false, so the weapon check applies to these cases. They share one
    // assertion, and the text after it tells which one failed.
    EXPECT_EQ(c.expected, Run(c.setup, [&c](User& u, tl_int32 weaponId) {
                return IsItemUsable(c.goodsId, &u, &u.list, c.useKind, weaponId, false);
              })) << c.what;
  }
  // The weapon check can be waived; a null character and list ask only the row.
  EXPECT_TRUE(Run([](Scene& s) { s.weaponId = 100000; },
                  [](User& u, tl_int32 w) { return IsItemUsable(15, &u, &u.list, 0, w, true); }));
  // Neither call goes through Run, so the world link is null as well. Row 1 passes, while row 8,
  // which passes for a user seen to wear nothing, is refused when there is no character to look
  // at.
  EXPECT_TRUE(IsItemUsable(1, nullptr, nullptr, 0, -1, false));
  EXPECT_FALSE(IsItemUsable(8, nullptr, nullptr, 0, -1, false));
}

// Builds on the weapon and effect rows of UsabilityTest, which the weapon arguments of Cast and
// the state cases need.
class MagicTest : public UsabilityTest {
 protected:
  void SetUp() override {
    UsabilityTest::SetUp();
    const auto& m = paramgen::MagicType();
    // Usable by a kind-0 character of variant 0 with no stats.
    const auto base = [&m] { return RuleRow(m).Set("useFlags", 0x11).Set("variantBits", 0x01); };
    // Row 4 (0x15) adds use-flag bit 2, the demand on the right weapon, and row 5 (0x19) adds bit
    // 3, the one on the left. Rows 10 to 13 run through categories 0 to 3 for the catalyst match.
    // Rows 6100, 6110 and 6120 equal row 1, so their state rules hang on the id.
    LoadTable(m, {{1, base()},
                  {2, base().Set("requiredMagic", 10).Set("requiredFaith", 5)},
                  {3, base().Set("category", 3).Set("variantBits", 0x02)},
                  {4, base().Set("useFlags", 0x15)},
                  {5, base().Set("useFlags", 0x19)},
                  {6, base().Set("weaponUseFlags", 14)},
                  {7, base().Set("requiredHumanity", 2)},
                  {10, base().Set("category", 0)},
                  {11, base().Set("category", 1)},
                  {12, base().Set("category", 2)},
                  {13, base().Set("category", 3)},
                  {6100, base()},
                  {6110, base()},
                  {6120, base()}});
  }
  // The variant argument is separate from the user's own variant; the category cases set the two
  // differently to show which one is read.
  bool Cast(tl_int32 magicId, const SceneSetup& setup, tl_int32 right = -1, tl_int32 left = -1, tl_int32 variant = 0) {
    return Run(setup, [&](User& u, tl_int32) { return IsMagicUsable(magicId, &u.list, &u, right, left, variant); });
  }
};

TEST_F(MagicTest, ForcedRequirementFailureRefusesEverySpell) {
  EXPECT_TRUE(Cast(1, nullptr));
  // The switch is static and outlives this test, so it must be put back below. A failed EXPECT
  // does not leave the function, so the reset is still reached.
  GameRule::ForceMagicRequirementFail = true;
  for (tl_int32 id : {1, 2, 6100}) {
    EXPECT_FALSE(Cast(id, [](Scene& s) {
      // With 99 in both stats row 2 meets its 10 and 5, which leaves the switch as the reason for
      // the refusal.
      s.user.data.param.magic = 99;
      s.user.data.param.faith = 99;
    })) << id;
  }
  GameRule::ForceMagicRequirementFail = false;
}

TEST_F(MagicTest, SpellConditions) {
  EXPECT_FALSE(Cast(2, nullptr));
  // Exactly 10 and 5 are enough, so both limits are inclusive.
  EXPECT_TRUE(Cast(2, [](Scene& s) {
    s.user.data.param.magic = 10;
    s.user.data.param.faith = 5;
  }));
  EXPECT_FALSE(Cast(99, nullptr));                                          // no row
  EXPECT_FALSE(Cast(1, [](Scene& s) { s.user.hasData = false; }));          // no game data
  // Run only provides the world link here; its user is not passed on.
  EXPECT_FALSE(Run(nullptr, [](User&, tl_int32) { return IsMagicUsable(1, nullptr, nullptr, -1, -1, 0); }));
  EXPECT_FALSE(Cast(1, [](Scene& s) { s.user.spell = -1; }));
  EXPECT_FALSE(Cast(7, [](Scene& s) { s.user.data.param.humanity = 1; }));
  EXPECT_FALSE(Cast(1, [](Scene& s) { s.user.variant = 1; }));              // category bits
  EXPECT_FALSE(Cast(1, [](Scene& s) { s.user.kind = 1; }));                 // use-flag bit 6
  // Row 3 allows bit 1 only (0x02). The user's variant 1 would fit it but the argument 0 does not,
  // so the refusal shows that the argument counts.
  EXPECT_FALSE(Cast(3, [](Scene& s) { s.user.variant = 1; }, -1, -1, 0));   // category 3: the argument's bit
  EXPECT_FALSE(Cast(4, nullptr, 120000));                                   // right weapon without 257 bit 7
  EXPECT_TRUE(Cast(4, nullptr, 100000));
  EXPECT_FALSE(Cast(5, nullptr, -1, 120000));                               // left weapon without 256 bit 5
  EXPECT_TRUE(Cast(5, nullptr, -1, 110000));
  EXPECT_TRUE(Cast(6, nullptr));
  EXPECT_FALSE(Cast(6, [](Scene& s) { s.user.equipment.armour[0] = 10000; }));
  EXPECT_FALSE(Cast(1, [](Scene& s) { s.world.talkMenuTimer = true; }));
  EXPECT_TRUE(Cast(1, [](Scene& s) { s.world.multiplay = true; }));  // use-flag bit 0 allows multiplayer
}

TEST_F(MagicTest, StateBoundSpells) {
  // Read as rules, the table says that 192 or 114 stops all three spells, even beside 96. State 96
  // or 167 stops 6100 and is what 6110 needs. State 167 stops 6120, also when 96 is active.
  const struct {
    std::initializer_list<tl_int32> states;
    bool s6100, s6110, s6120;
  } cases[] = {
      {{}, true, false, true},         {{192}, false, false, false}, {{114}, false, false, false},
      {{96}, false, true, true},       {{167}, false, true, false},  {{96, 167}, false, true, false},
      {{96, 192}, false, false, false},
  };
  for (const auto& c : cases) {
    const std::vector<tl_int32> states(c.states);
    const SceneSetup setup = [&states](Scene& s) {
      for (tl_int32 id : states) s.activate({id});
    };
    // Each Cast has its own user, so the setup runs again for each of the three spells.
    EXPECT_EQ(c.s6100, Cast(6100, setup)) << states.size();
    EXPECT_EQ(c.s6110, Cast(6110, setup)) << states.size();
    EXPECT_EQ(c.s6120, Cast(6120, setup)) << states.size();
  }
  // 6120 also needs every armour slot empty; without a list none of the three is bound.
  EXPECT_FALSE(Cast(6120, [](Scene& s) { s.user.equipment.armour[2] = 10000; }));
  EXPECT_TRUE(Run(nullptr, [](User& u, tl_int32) { return IsMagicUsable(6110, nullptr, &u, -1, -1, 0); }));
}

TEST_F(MagicTest, EffectStateModeAndCatalysts) {
  // Either state alone changes the mode, 194 to 2 and 203 to 6, but both together give 3 again,
  // the same as none.
  const struct {
    std::initializer_list<tl_int32> states;
    tl_int32 mode;
  } modes[] = {{{}, 3}, {{194}, 2}, {{203}, 6}, {{194, 203}, 3}};
  for (const auto& m : modes) {
    User u;
    for (tl_int32 id : m.states) u.list.AddEffect(id, 1.0f, 1.0f, -1, false, 1.0f, false);
    u.list.Update(kDt, false);
    EXPECT_EQ(m.mode, GetEffectStateMode(&u.list));
  }
  // A null list answers like an empty one.
  EXPECT_EQ(3, GetEffectStateMode(nullptr));

  const auto matches = [](tl_int32 magicId, tl_int32 weaponId) {
    MagicParamRef magic(magicId);
    WeaponParamRef weapon;
    weapon.Set(weaponId);
    return CatalystMatchesMagic(magic, weapon);
  };
  // The pairs are category 0 with catalystFlags bit 7, and categories 1, 2 and 3 with flags257
  // bits 1, 0 and 2. Categories 1 and 2 do not follow the bit order.
  EXPECT_TRUE(matches(10, 120000));
  EXPECT_FALSE(matches(10, 130000));
  EXPECT_TRUE(matches(11, 140000));
  EXPECT_TRUE(matches(12, 130000));
  EXPECT_TRUE(matches(13, 150000));
  EXPECT_FALSE(matches(13, 140000));
  // A magic or weapon id without a row matches nothing.
  EXPECT_FALSE(matches(99, 120000));
  EXPECT_FALSE(matches(10, 990000));

  // Catalyst kind 4 takes the catalysts of byte 257 bits 1 and 2, not those of kind 3.
  const struct {
    tl_int32 weaponId;
    bool passes;
  } kind4[] = {{140000, true}, {150000, true}, {140050, true}, {120000, false}, {130000, false}, {990000, false}};
  // Weapon 140050 has no row of its own and still passes as 140000 does, so its lookup has to fall
  // back to that row; 990000 has nothing to fall back to.
  for (const auto& k : kind4) {
    WeaponParamRef weapon;
    weapon.Set(k.weaponId);
    EXPECT_EQ(k.passes, PassesCatalystKind4(weapon)) << k.weaponId;
  }
}

}  // namespace usabilitytest
