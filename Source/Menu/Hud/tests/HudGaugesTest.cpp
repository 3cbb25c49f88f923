// The HUD root's set-up and player bars, the durability warnings and state icons, the
// boss, enemy and floating gauges, and the shortcut boxes, over the test layout.
#include <cmath>

#include "Source/GameData/EquipGameData.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"

namespace NS_ZARN::hudtest {
namespace {

using EzMenu::EzMenuDlgObj;
using VaRerez::VaRerezValue;

// Null means either that no object has this name or that it is of another class, so the tests use
// it to check an object's type too. Smooth gauges are also found here, which lets a test read the
// fill of either kind through one helper.
ZarnMenuDlgObjGauge* Gauge(EzMenu::EzMenuDialog* d, const tl_wchar* name) {
  return dynamic_cast<ZarnMenuDlgObjGauge*>(d->FindDlgObj(name));
}
ZarnMenuDlgObjSmoothGauge* Smooth(EzMenu::EzMenuDialog* d, const tl_wchar* name) {
  return dynamic_cast<ZarnMenuDlgObjSmoothGauge*>(d->FindDlgObj(name));
}

// Checks what opening the root alone brings about: nested dialogs under their instance names, the
// index or kind each was given, and layout objects turned into gauges. The later tests find their
// gauges by these names.
TEST_F(HudTest, TheRootCreatesEveryHudDialogUnderItsExactNames) {
  ZarnMenuDlgPCGauge* hud = OpenHud();
  ASSERT_NE(hud, nullptr);
  // The layout names are kept as they stand: the full-width r of the right weapon's
  // record and the ASCII r of its instance.
  for (const tl_wchar* name : {u"Ins_F20_boss_HP0", u"Ins_F20_boss_HP1"}) {
    EXPECT_NE(Find<ZarnMenuDlgBossGauge>(name), nullptr);
  }
  EXPECT_EQ(Find<ZarnMenuDlgBossGauge>(u"Ins_F20_boss_HP1")->m_bossIndex, 1);
  for (tl_int32 i = 0; i < 8; ++i) {
    // Builds the name with its digit in place; one character is enough because the index ends at
    // 7, and the closing 0 terminates the string.
    const tl_wchar name[] = {u'I', u'n', u's', u'_', u'e', u'n', u'e', u'm', u'y', u'_', u'H', u'P',
                             static_cast<tl_wchar>(u'0' + i), 0};
    auto* enemy = Find<ZarnMenuDlgFEEnemyGauge>(name);
    ASSERT_NE(enemy, nullptr) << i;
    EXPECT_EQ(enemy->m_gaugeIndex, i);
    // The enemy gauge keeps its layout size, from which its rectangle around the enemy's point is
    // later computed.
    EXPECT_EQ(enemy->m_width, 40.0f);
    EXPECT_EQ(enemy->m_height, 10.0f);
  }
  const struct {
    const tl_wchar* name;
    tl_int32 kind;
  } cuts[] = {{u"Ins_F20-00_magic", 0},  {u"Ins_F20-00_item", 1},    {u"Ins_F20-00_arms_r", 2},
              {u"Ins_F20-00_arms_l", 3}, {u"Ins_F20-00_arrow_r", 4}, {u"Ins_F20-00_arrow_l", 5}};
  for (const auto& c : cuts) {
    auto* cut = Find<ZarnMenuDlgFeShortcut>(c.name);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->m_kind, c.kind);
  }
  // An instance under the full-width letter must not exist, as a lookup by the ASCII name would
  // then miss the right weapon's box.
  EXPECT_EQ(system.FindDialog(u"Ins_F20-00_arms_\uFF52"), nullptr);
  // The bars became gauges with their tuning.
  ASSERT_NE(Smooth(hud, u"bar_0_hp"), nullptr);
  EXPECT_EQ(Smooth(hud, u"bar_1_hp")->m_delay, 0.1f);
  EXPECT_EQ(Smooth(hud, u"bar_1_hp")->m_stepDownX, 10.0f);
  EXPECT_EQ(Smooth(hud, u"bar_0_hp")->m_stepUpX, 0.048f);
  // The third bar is a plain gauge: the smooth cast fails while the plain one below succeeds. It
  // jumps to its value and has no delay to tune.
  EXPECT_EQ(Smooth(hud, u"bar_2_hp"), nullptr);
  EXPECT_NE(Gauge(hud, u"bar_2_hp"), nullptr);
  EXPECT_NE(Gauge(hud, u"plate_sp"), nullptr);
  EXPECT_EQ(Smooth(Find<ZarnMenuDlgBossGauge>(u"Ins_F20_boss_HP0"), u"HP_bar1")->m_stepDownX, 10.0f);
  // With no boss in the record the gauge exists but starts hidden.
  EXPECT_FALSE(Find<ZarnMenuDlgBossGauge>(u"Ins_F20_boss_HP0")->IsVisible());
  EXPECT_EQ(Smooth(Find<ZarnMenuDlgFEEnemyGauge>(u"Ins_enemy_HP3"), u"HP_bar1")->m_delay, 0.7f);
}

// The HP bars take their length from maxHp / 1900, capped at 1, and their fill from hp /
// min(maxHp, 1900). So 950 of 2500 is a full-length bar half filled, and 2000 of 2500 already
// counts as full because 2000 exceeds 1900.
TEST_F(HudTest, TheBarsAreSizedByTheMaximaAndFilledByTheCurrentValues) {
  ZarnMenuDlgPCGauge* hud = OpenHud();
  ASSERT_NE(hud, nullptr);
  struct Case {
    tl_int32 hp, maxHp;
    float fill, length;
  } cases[] = {{475, 950, 0.5f, 0.5f}, {950, 950, 1.0f, 0.5f}, {2000, 2500, 1.0f, 1.0f}, {950, 2500, 0.5f, 1.0f}};
  for (const Case& c : cases) {
    player.param.Hp = c.hp;
    player.param.MaxHp = c.maxHp;
    player.param.Sp = 50;
    player.param.MaxSp = 100;
    Step(hud);
    for (const tl_wchar* bar : {u"bar_0_hp", u"bar_1_hp"}) {
      EXPECT_FLOAT_EQ(Gauge(hud, bar)->m_fillX, c.fill) << c.hp << "/" << c.maxHp;
      EXPECT_FLOAT_EQ(Gauge(hud, bar)->m_targetLength, 400.0f * c.length) << c.maxHp;
    }
    // This bar shows the maximum by its fill where the other two show it by their length, so its
    // expected fill is their length fraction.
    EXPECT_FLOAT_EQ(Gauge(hud, u"bar_2_hp")->m_fillX, c.length);
    EXPECT_TRUE(hud->FindDlgObj(u"bar_0_hp")->IsVisible());
  }
  // The stamina: 50 of 100 against 400 is a quarter-length bar half filled.
  EXPECT_FLOAT_EQ(Gauge(hud, u"bar_0_sp")->m_fillX, 0.5f);
  // The plate follows the stamina maximum and not the current value: 100 / 400 of the 400 units is
  // 100.
  EXPECT_FLOAT_EQ(Gauge(hud, u"plate_sp")->m_targetLength, 100.0f);
  // The end cap stands at the second bar's right edge.
  EXPECT_EQ(hud->FindDlgObj(u"HP_endbar")->GetRect().left, hud->FindDlgObj(u"bar_1_hp")->GetRect().right);
  // MaxSp 0 hides every stamina object; a negative Sp is an empty bar.
  player.param.MaxSp = 0;
  Step(hud);
  for (const tl_wchar* o : {u"bar_0_sp", u"bar_1_sp", u"bar_2_sp", u"plate_sp"}) {
    EXPECT_FALSE(hud->FindDlgObj(o)->IsVisible()) << std::string(o, o + 8).size();
  }
  // The maximum is restored first, so that the empty bar below comes from the negative value and
  // not from the hidden state.
  player.param.MaxSp = 100;
  player.param.Sp = -5;
  Step(hud);
  EXPECT_FLOAT_EQ(Gauge(hud, u"bar_0_sp")->m_fillX, 0.0f);
}

// Only a maximum of exactly 0 hides the bar; a negative one leaves it visible with no length. The
// fill stays within 0 and 1, so -30 of 100 gives 0 and 5000 of 100 gives 1, both on a bar of 400 *
// 100 / 1900, about 21 units.
TEST_F(HudTest, NegativeOrZeroMaximaAndValuesKeepTheBarsInsideTheirLength) {
  ZarnMenuDlgPCGauge* hud = OpenHud();
  struct Case {
    tl_int32 hp, maxHp;
    float length, fill;
    bool shown;
  } cases[] = {{10, -5, 0.0f, 0.0f, true}, {10, 0, 0.0f, 1.0f, false}, {-30, 100, 100.0f / 1900.0f, 0.0f, true},
               {5000, 100, 100.0f / 1900.0f, 1.0f, true}, {0x7FFFFFFF, 0x7FFFFFFF, 1.0f, 1.0f, true}};
  // One dialog runs through all the cases, so the third also shows that the bar comes back after
  // the zero maximum hid it.
  for (const Case& c : cases) {
    player.param.Hp = c.hp;
    player.param.MaxHp = c.maxHp;
    Step(hud);
    ZarnMenuDlgObjGauge* bar = Gauge(hud, u"bar_1_hp");
    EXPECT_FLOAT_EQ(bar->m_targetLength, 400.0f * c.length) << c.hp << "/" << c.maxHp;
    EXPECT_FLOAT_EQ(bar->m_fillX, c.fill) << c.hp << "/" << c.maxHp;
    EXPECT_GE(bar->m_fillX, 0.0f);
    EXPECT_EQ(bar->IsVisible(), c.shown) << c.maxHp;
  }
}

// In loading states 2 and 3 the first step captures the HP fraction, 300 / 600 = 0.5, and both
// bars show it. That is why the stamina bar is expected at 0.5 although its own value is 100 of
// 100.
TEST_F(HudTest, TheLoadingScreenFreezesBothFillsAtTheCapturedFraction) {
  ZarnMenuDlgPCGauge* hud = OpenHud();
  player.param.Hp = 300;
  player.param.MaxHp = 600;
  player.param.Sp = 100;
  player.param.MaxSp = 100;
  for (tl_int32 loading : {2, 3}) {
    menu->SetNowLoadingState(loading);
    Step(hud);
    // The HP changes while the screen is up; the fill must stay at 0.5 and go to 150 / 600 = 0.25
    // only once the loading state is 0 again.
    player.param.Hp = 150;
    Step(hud);
    EXPECT_FLOAT_EQ(Gauge(hud, u"bar_1_hp")->m_fillX, 0.5f) << loading;
    EXPECT_FLOAT_EQ(Gauge(hud, u"bar_0_sp")->m_fillX, 0.5f) << loading;
    menu->SetNowLoadingState(0);
    Step(hud);
    EXPECT_FLOAT_EQ(Gauge(hud, u"bar_1_hp")->m_fillX, 0.25f);
    EXPECT_FLOAT_EQ(Gauge(hud, u"bar_0_sp")->m_fillX, 1.0f);
    EXPECT_FALSE(hud->m_hpFrozen);
    // Puts the HP back so that the second loading state also captures 0.5.
    player.param.Hp = 300;
  }
}

// Supplies the equipment rows for the durability check: an ordinary weapon, one with no maximum
// durability, the bare-hands weapon, a protector with an icon for each gender and a naked body
// part.
class HudDurabilityTest : public HudTest {
 protected:
  // The base set-up runs first, since the tables and the player used here belong to it.
  void SetUp() override {
    HudTest::SetUp();
    LoadTable(paramgen::EquipParamWeaponType(),
              {{100000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("maxDurability", 100).Set("iconId", 11)},
               {200000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("maxDurability", 0).Set("iconId", 12)},
               {900000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("maxDurability", 100).Set("iconId", 13)}});
    LoadTable(paramgen::EquipParamProtectorType(),
              {{300000, paramgen::RuleRow(paramgen::EquipParamProtectorType())
                            .Set("maxDurability", 50)
                            .Set("iconIdM", 21)
                            .Set("iconIdF", 22)
                            .Set("slotKind", 2)},
               {901000, paramgen::RuleRow(paramgen::EquipParamProtectorType()).Set("maxDurability", 50).Set("iconIdM", 23)}});
  }
  // Equips the item in the slot with that durability.
  void Equip(tl_int32 slot, tl_int32 category, tl_int32 itemId, tl_int32 durability) {
    // The assembly holds the row id and the inventory index leads to the entry with the
    // durability, so both must be set for a slot to count as equipped with this item.
    EquipGameData& e = player.equipGameData;
    DurabilityPair pair;
    pair.durability = durability;
    const tl_int32 index = e.GetInventory().AddEntry(itemId, category, 1, pair);
    // A failed assertion leaves only this helper and not the calling test, so the slot would then
    // stay as it was.
    ASSERT_GE(index, 0);
    e.GetAssembly().equipIds[slot] = itemId;
    e.m_inventoryId[slot] = index;
  }
};

// Low means above 0 and at most 30 % of the maximum, and broken means 0; the two flags exclude
// each other. Bare hands and naked parts raise only the general damaged flag, so they must bring
// up neither a warning nor an icon.
TEST_F(HudDurabilityTest, LowAndBrokenEquipmentIsFlaggedAndPostedBeforeEffectIcons) {
  ZarnMenuDlgPCGauge* hud = OpenHud();
  struct Case {
    tl_int32 slot, category, itemId, durability;
    bool any, low, broken;
    tl_int32 icon;
  } cases[] = {
      {0, kItemWeapon, 100000, 30, true, true, false, 11},    // exactly 30 %: low
      {1, kItemWeapon, 100000, 31, false, false, false, -1},  // above: nothing
      {0, kItemWeapon, 100000, 0, true, false, true, 11},     // broken, not low
      {2, kItemWeapon, 200000, 0, false, false, false, -1},   // no maximum: never
      {3, kItemWeapon, 900000, 0, true, false, false, -1},    // bare hands: no flag, no icon
      {8, kItemProtector, 901000, 0, true, false, false, -1}, // a naked part
  };
  for (const Case& c : cases) {
    // Empties the slots so that the item of the case before cannot raise a flag or post an icon in
    // this one.
    for (tl_int32 s = 0; s < 12; ++s) player.equipGameData.GetAssembly().equipIds[s] = -1;
    Equip(c.slot, c.category, c.itemId, c.durability);
    // A status effect's icon is posted before the check, as the effect list does.
    StateIconEntry effect;
    effect.iconId = 77;
    menu->GetStateIconList()->Post(effect);
    hud->CheckEquipmentDurability(&player);
    const DurabilityWarningFlags& f = GetDurabilityWarningFlags();
    EXPECT_EQ(f.anyDamaged, c.any) << c.itemId << " " << c.durability;
    // Weapon flags are indexed by slot and protector flags by body part, so slot 8 has no entry to
    // compare here; a protector's flags are checked after the loop.
    if (c.category == kItemWeapon) {
      EXPECT_EQ(f.weaponLow[c.slot], c.low) << c.itemId;
      EXPECT_EQ(f.weaponBroken[c.slot], c.broken) << c.itemId;
    }
    StateIconList* list = menu->GetStateIconList();
    list->SortByPriority();
    if (c.icon != -1) {
      EXPECT_EQ(list->At(0).iconId, c.icon);
      // The key carries the slot: slot 0 gives 0x10A, or 266. After the sort the equipment icon
      // stands ahead of the effect icon, although the effect was posted first.
      EXPECT_EQ(list->At(0).Key(), 0x100u + 10u + static_cast<tl_uint32>(c.slot));
      EXPECT_EQ(list->At(1).iconId, 77);
    } else {
      // With nothing posted by the check, the effect icon is alone and the next entry is empty,
      // which reads as -1.
      EXPECT_EQ(list->At(0).iconId, 77);
      EXPECT_EQ(list->At(1).iconId, -1);
    }
    // Without this the icons of one case would still be listed in the next.
    list->Clear();
  }
  // A protector's icon by gender and its flags by body part.
  for (tl_int32 s = 0; s < 12; ++s) player.equipGameData.GetAssembly().equipIds[s] = -1;
  // 10 of 50 is 20 %, so the part is low. The flag checked below has index 2, from the row's
  // slotKind, and not the equipment slot 9.
  Equip(9, kItemProtector, 300000, 10);
  player.param.Gender = 0;
  Step(hud);
  EXPECT_TRUE(GetDurabilityWarningFlags().protectorLow[2]);
  EXPECT_EQ(dynamic_cast<EzMenuDlgObj*>(hud->m_brokeIcons[0])->IsVisible(), true);
  EXPECT_FALSE(hud->m_brokeIcons[1]->IsVisible());
  player.param.Gender = 1;
  // Calling the check by itself leaves the posted icon in the list to be read. Gender 1 selects
  // iconIdM, 21, and not iconIdF, 22.
  hud->CheckEquipmentDurability(&player);
  EXPECT_EQ(menu->GetStateIconList()->At(0).iconId, 21);
}

// Follows the three choices of a post in order. Icon 103 is already listed and is updated in
// place; icon 500 finds neither itself nor an empty entry and takes the place of entry 5, whose
// priority of 50 gives it the highest key.
TEST(StateIconList, PostsOverwriteTheSameIconThenAnEmptyEntryThenTheHighestKey) {
  StateIconList list;
  for (tl_int32 i = 0; i < StateIconList::kEntries; ++i) {
    StateIconEntry e;
    e.iconId = 100 + i;
    e.priority = static_cast<tl_uint8>(i == 5 ? 50 : 1);
    list.Post(e);
  }
  StateIconEntry again;
  again.iconId = 103;
  again.priority = 9;
  list.Post(again);
  EXPECT_EQ(list.At(3).priority, 9);
  StateIconEntry extra;
  extra.iconId = 500;
  list.Post(extra);
  EXPECT_EQ(list.At(5).iconId, 500);  // the highest key went
  StateIconEntry none;
  // Posting a default-constructed entry to the full list must not displace icon 103, which the
  // sort then puts first through its priority of 9 against the 1 of the entries from the loop.
  list.Post(none);
  list.SortByPriority();
  EXPECT_EQ(list.At(0).iconId, 103);
  list.Clear();
  EXPECT_EQ(list.At(18).iconId, -1);
}

// Drives one boss record through its life: HP changes, a hit, a second hit that restarts the
// number's time, the boss leaving the world and the record ending.
TEST_F(HudTest, TheBossGaugeKeepsAVisibleFloorAndShowsTheDamageForItsTime) {
  OpenHud();
  auto* boss = Find<ZarnMenuDlgBossGauge>(u"Ins_F20_boss_HP0");
  ASSERT_NE(boss, nullptr);
  MenuMan::BossGauge* record = menu->GetBossGauge(0);
  Step(boss);
  EXPECT_FALSE(boss->IsVisible());
  record->nameId = 5000;
  record->chrHandle = 42;
  struct Case {
    tl_int32 hp;
    float fill;
  } cases[] = {{1, 0.0131965f}, {0, 0.0f}, {500, 0.5f}};
  // 1 HP of 1000 would be a fill of 0.001, but a living boss keeps at least 0.0131965 so that a
  // sliver stays visible; only 0 HP empties the bar.
  for (const Case& c : cases) {
    world.chrs[42] = {c.hp, 1000};
    Step(boss);
    EXPECT_TRUE(boss->IsVisible());
    EXPECT_NEAR(Smooth(boss, u"HP_bar1")->m_fillX, c.fill, 1e-6) << c.hp;
    // Before any damage the trailing bar follows at once.
    EXPECT_NEAR(Smooth(boss, u"HP_bar0")->m_shownFillX, c.fill, 1e-6) << c.hp;
  }
  // A hit: the total shows for 2.3 s, then total and last damage go back to 0.
  record->ownDamage = 120;
  // The two counts are not added together: 120 and 120 show as 120, and further down 90 and 40
  // show as 90.
  record->netDamage = 120;
  world.chrs[42] = {380, 1000};
  Step(boss);
  EXPECT_EQ(boss->m_shownDamage, 120);
  // The HP fell to 380 of 1000, yet the trailing bar still shows the 0.5 from before the hit.
  EXPECT_NEAR(Smooth(boss, u"HP_bar0")->m_shownFillX, 0.5f, 1e-7);  // trails from now on
  Step(boss);
  EXPECT_TRUE(boss->m_damageVisible);
  EXPECT_EQ(Text(boss->FindDlgObj(u"text_param_damage")), u"120");
  int frames = 1;
  // 2.3 s is about 69 frames at 30 a second. The cap of 200 only ends the loop if the number never
  // goes away, and the time check after it then fails.
  while (boss->m_shownDamage > 0 && frames < 200) {
    Step(boss);
    ++frames;
  }
  EXPECT_NEAR(frames / 30.0f, ZarnMenuDlgBossGauge::s_maxDamageTime, 0.05f);
  // The gauge itself clears both counts in the record when the time is up, so the next hit starts
  // from zero.
  EXPECT_EQ(record->ownDamage, 0);
  EXPECT_EQ(record->netDamage, 0);
  // A new total with the reset flag 1 s after the number appeared restarts its time.
  record->ownDamage = 40;
  record->netDamage = 40;
  Step(boss, 30);
  record->ownDamage = 90;
  // The flag asks for a restart and the gauge clears it once it has acted on it. Without the
  // restart about 39 frames would be left of the first 69; with it the full 2.3 s must pass again.
  record->fifth = 1;
  Step(boss);
  EXPECT_EQ(boss->m_shownDamage, 90);
  EXPECT_EQ(record->fifth, 0);
  frames = 1;
  while (boss->m_shownDamage > 0 && frames < 200) {
    Step(boss);
    ++frames;
  }
  // The frames after the reset frame.
  EXPECT_NEAR((frames - 1) / 30.0f, ZarnMenuDlgBossGauge::s_maxDamageTime, 0.05f);
  // A boss that left the world hides the gauge.
  world.chrs.erase(42);
  Step(boss);
  EXPECT_FALSE(boss->IsVisible());
  // The boss is back in the world, so the next hiding can come only from the record's handle of
  // -1.
  world.chrs[42] = {380, 1000};
  // The record's end hides the gauge.
  record->chrHandle = -1;
  Step(boss);
  EXPECT_FALSE(boss->IsVisible());
  // The index arrives as a float here and must still be stored as the whole number 1.
  boss->SetProperty(1009, VaRerezValue(1.0f));
  EXPECT_EQ(boss->m_bossIndex, 1);
}

// Covers where the gauge may show, how its bars start after a hit, where it stands around its
// point and when its number goes away.
TEST_F(HudTest, TheEnemyGaugeOpensOnScreenFromThePreDamageHpAndFollowsItsPoint) {
  OpenHud();
  auto* gauge = Find<ZarnMenuDlgFEEnemyGauge>(u"Ins_enemy_HP0");
  ASSERT_NE(gauge, nullptr);
  EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(0);
  // The screen's edges.
  struct Place {
    float x, y;
    bool shown;
  } places[] = {{1280.0f, 100.0f, false}, {100.0f, 720.0f, false}, {0.0f, 100.0f, true}, {-0.5f, 10.0f, false}};
  // The left edge is inside the screen while 1280 and 720 are already outside. No handle is set
  // and no time passes, so visibility here depends on the place alone.
  for (const Place& p : places) {
    *r = EnemyGaugeRecord();
    r->x = p.x;
    r->y = p.y;
    r->depth = 5.0f;
    r->onScreen = 1;
    gauge->UpdateState(0.0f);
    EXPECT_EQ(gauge->IsVisible(), p.shown) << p.x << "," << p.y;
  }
  // The record was reset in the loop above, so this first damage takes slot 0, the one this gauge
  // reads.
  menu->AddEnemyGaugeDamage(7, 30);
  ASSERT_EQ(r->chrHandle, 7);
  r->x = 100.0f;
  r->y = 200.0f;
  r->depth = 5.0f;
  r->onScreen = 1;
  // 60 HP are left after 30 damage, so the smooth bar must start at (60 + 30) / 100 = 0.9 and head
  // for 0.6, while the plain bar is at 0.6 at once.
  world.chrs[7] = {60, 100};
  // The place cases have already shown this gauge, so the flag is raised by hand to make the next
  // step count as its first showing.
  gauge->m_firstShow = true;
  Step(gauge);
  ZarnMenuDlgObjSmoothGauge* smooth = Smooth(gauge, u"HP_bar1");
  EXPECT_FLOAT_EQ(smooth->m_shownFillX, 0.9f);
  EXPECT_FLOAT_EQ(smooth->m_fillX, 0.6f);
  EXPECT_FLOAT_EQ(Gauge(gauge, u"HP_bar0")->m_fillX, 0.6f);
  EXPECT_EQ(Text(gauge->FindDlgObj(u"text_param_damage")), u"30");
  const EzMenu::EzMenuRect placed = gauge->GetOwnerDlgObj()->GetRect();
  // The 40 by 10 rectangle is centred one unit right of and below the point (100, 200): 100 - 20 +
  // 1 = 81 and 200 - 5 + 1 = 196.
  EXPECT_EQ(placed.left, 81.0f);
  EXPECT_EQ(placed.top, 196.0f);
  EXPECT_EQ(placed.right, 121.0f);
  EXPECT_EQ(placed.bottom, 206.0f);
  // The smooth bar waits 0.7 s before it falls.
  smooth->StepSmoothing();
  // 20 frames are 0.67 s, still inside the 0.7 s delay; the two frames after them make 0.73 s and
  // let the bar fall.
  Step(gauge, 20);
  smooth->StepSmoothing();
  EXPECT_FLOAT_EQ(smooth->m_shownFillX, 0.9f);
  Step(gauge, 2);
  smooth->StepSmoothing();
  EXPECT_LT(smooth->m_shownFillX, 0.9f);
  // The number hides when a timer reaches 1.5 s.
  r->seenTime = 0.0f;
  // One frame brings this timer to about 1.52 s while the other is near 0, so either timer alone
  // is enough to hide the number and clear the damage.
  r->damageTime = 1.49f;
  r->damage = 30;
  Step(gauge);
  EXPECT_FALSE(gauge->FindDlgObj(u"text_param_damage")->IsVisible());
  EXPECT_EQ(r->damage, 0);
}

// A place or depth that is NaN or far outside the screen, or a handle without a character, hides
// the gauge. A negative maximum does not: the gauge stays and its bars are left alone.
TEST_F(HudTest, EnemyGaugeRecordsOfBadInputHideOrKeepTheirBars) {
  OpenHud();
  auto* gauge = Find<ZarnMenuDlgFEEnemyGauge>(u"Ins_enemy_HP1");
  EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(1);
  const float nan = std::nanf("");
  struct Case {
    tl_int32 handle;
    float x, y, depth;
    tl_int32 hp, max;
    bool visible;
  } cases[] = {
      {99, 100.0f, 100.0f, 5.0f, 10, 100, false},    // a handle that resolves to nothing
      {5, nan, 100.0f, 5.0f, 10, 100, false},        // NaN place
      {5, 100.0f, 100.0f, nan, 10, 100, false},      // NaN depth
      {5, 100.0f, 100.0f, 5.0f, 10, -100, true},     // negative maximum: the bars stay
      {5, 1e30f, -1e30f, 5.0f, 10, 100, false},
  };
  for (const Case& c : cases) {
    *r = EnemyGaugeRecord();
    r->chrHandle = c.handle;
    r->x = c.x;
    r->y = c.y;
    r->depth = c.depth;
    r->onScreen = 1;
    world.chrs[5] = {c.hp, c.max};
    // A marker value: 10 of -100 must not be turned into a fill, so finding 0.25 after the step
    // proves that the bar was not written.
    Gauge(gauge, u"HP_bar0")->m_fillX = 0.25f;
    Step(gauge);
    EXPECT_EQ(gauge->IsVisible(), c.visible) << c.handle << " " << c.x << " " << c.depth;
    if (c.visible) {
      EXPECT_FLOAT_EQ(Gauge(gauge, u"HP_bar0")->m_fillX, 0.25f);
    }
  }
  gauge->SetProperty(1009, VaRerezValue(12));
  Step(gauge);  // an index outside 0..7 does nothing
}

// Slot 7 has been unseen longest but is locked, so slot 6 goes. Its damage starts again at 5
// without the old enemy's 1, and the second hit on handle 200 adds to the same slot for 10.
TEST(EnemyGaugeSlots, ANinthEnemyReplacesTheLongestUnseenUnlockedSlot) {
  EnemyGaugeSlots slots;
  for (tl_int32 i = 0; i < 8; ++i) slots.AddDamage(100 + i, 1);
  for (tl_int32 i = 0; i < 8; ++i) slots.Get(i)->seenTime = static_cast<float>(i);
  slots.Get(7)->locked = 1;
  EXPECT_EQ(slots.AddDamage(200, 5), 6);
  EXPECT_EQ(slots.Get(6)->damage, 5);
  EXPECT_EQ(slots.AddDamage(200, 5), 6);
  EXPECT_EQ(slots.Get(6)->damage, 10);
  // With every slot locked the choice falls back to slot 0, which is also why handle 301 ends up
  // there below.
  for (tl_int32 i = 0; i < 8; ++i) slots.Get(i)->locked = 1;
  EXPECT_EQ(slots.PickSlotToReuse(), 0);
  // A boss never gets a floating gauge.
  EXPECT_TRUE(slots.Show(300, 300, -1));
  // Showing a handle that matches a boss handle reports success but takes no slot.
  EXPECT_EQ(slots.FindSlot(300), -1);
  EXPECT_TRUE(slots.Show(301, 300, -1));
  EXPECT_EQ(slots.FindSlot(301), 0);
}

// First the size and the name text are checked on a valid record, then a table of the conditions
// that decide visibility, and last the special state that cancels the team pairing.
TEST_F(HudTest, TheFloatingGaugeScalesWithHysteresisAndShowsByTheTeamRules) {
  EzMenu::EzMenuDialog* host = Open<EzMenu::EzMenuDialog>(u"FLOAT", u"floathost", u"");
  ASSERT_NE(host, nullptr);
  // The gauge is nested in an object of the host because it moves and scales that owner object,
  // whose rectangle is read below.
  system.CreateNestedDialog(u"FLOAT", u"gauge0", u"f21-00", u"Ins_f21-00_0", u"ZarnMenuDlgFloatingPCGauge");
  auto* gauge = Find<ZarnMenuDlgFloatingPCGauge>(u"Ins_f21-00_0");
  ASSERT_NE(gauge, nullptr);
  gauge->SetProperty(1004, VaRerezValue(0));
  MenuMan::FloatingGauge* r = menu->GetFloatingGauge(0);
  r->x = 640.0f;
  r->y = 360.0f;
  r->valid = 1;
  r->nameShown = true;
  r->name = u"Ash<?x?>#c[red]";
  r->maxHp = 200;
  r->hp = 50;
  // Approaching from 20 to 12 keeps the far size; moving out from 5 to 12 the near one.
  for (float d : {20.0f, 12.0f}) {
    r->depth = d;
    Step(gauge);
  }
  EXPECT_FLOAT_EQ(gauge->m_scale, 0.55f);
  const EzMenu::EzMenuRect far = gauge->GetOwnerDlgObj()->GetRect();
  // The box is 55 by 11, which is 100 by 20 at a scale of 0.55, and stays centred on (640, 360).
  EXPECT_FLOAT_EQ(far.left, 612.5f);
  EXPECT_FLOAT_EQ(far.top, 354.5f);
  EXPECT_FLOAT_EQ(far.right, 667.5f);
  EXPECT_FLOAT_EQ(far.bottom, 365.5f);
  // The far size swaps in a separate name object, so exactly one of the two is visible.
  EXPECT_TRUE(gauge->m_farName->IsVisible());
  EXPECT_FALSE(gauge->m_name->IsVisible());
  for (float d : {5.0f, 12.0f}) {
    r->depth = d;
    Step(gauge);
  }
  EXPECT_FLOAT_EQ(gauge->m_scale, 1.0f);
  EXPECT_FLOAT_EQ(Gauge(gauge, u"bar_1_hp")->m_fillX, 0.25f);
  // The name is shown as written: no tag in it expands.
  std::u16string shown = Text(gauge->m_name);
  // A player's name must not act as markup: the opening of the <? tag is broken up and the # is
  // doubled, so that it shows as a plain character.
  EXPECT_NE(shown.find(u"Ash"), std::u16string::npos);
  EXPECT_EQ(shown.find(u"<?"), std::u16string::npos);
  EXPECT_NE(shown.find(u"##c[red]"), std::u16string::npos);

  // Both distance limits are exclusive, so exactly 0.1 and exactly 60 hide the gauge. A force flag
  // overrides the distance and the valid flag; a team pairing overrides the distance and a hidden
  // name, as at depth 500, but not a place off the screen.
  struct Case {
    bool hasPlayer;
    tl_int32 chrType, teamType;
    tl_uint8 teamCheck, recordTeam, valid, force;
    bool nameShown;
    float depth, x;
    bool visible;
  } cases[] = {
      {false, 0, 0, 0, 0, 1, 0, true, 60.0f, 640.0f, false},   // at the maximum distance
      {false, 0, 0, 0, 0, 1, 0, true, 0.1f, 640.0f, false},    // at the minimum
      {false, 0, 0, 0, 0, 1, 1, true, 0.1f, 640.0f, true},     // forced
      {false, 0, 0, 0, 0, 0, 1, true, 5.0f, 640.0f, true},     // forced, not valid
      {false, 0, 0, 0, 0, 1, 0, false, 5.0f, 640.0f, false},   // name not shown
      {true, 0, 1, 1, 2, 1, 0, false, 60.0f, 640.0f, true},    // the pairing (1, 2)
      {true, 0, 2, 1, 1, 1, 0, false, 500.0f, 640.0f, true},   // (2, 1)
      {true, 0, 17, 1, 17, 1, 0, false, 0.2f, 640.0f, true},   // (17, 17)
      {true, 0, 1, 1, 1, 1, 0, true, 5.0f, 640.0f, false},     // (1, 1) no pair
      {true, 2, 1, 1, 2, 1, 0, false, 5.0f, 640.0f, true},     // type 2 with the pair
      {true, 12, 0, 0, 0, 1, 0, true, 5.0f, 640.0f, false},    // type 12 never
      {true, 0, 1, 1, 2, 1, 0, false, 5.0f, 1280.0f, false},   // off screen
      {false, 0, 0, 0, 0, 1, 0, true, std::nanf(""), 640.0f, false},
      {false, 0, 0, 0, 0, 1, 0, true, 5.0f, std::nanf(""), false},
  };
  // The gauge and record are shared by all rows, so each row writes every field that the table
  // varies and none carries over from the row before.
  for (const Case& c : cases) {
    world.hasPlayer = c.hasPlayer;
    world.player.chrType = c.chrType;
    world.player.teamType = c.teamType;
    r->teamCheck = c.teamCheck;
    r->teamType = c.recordTeam;
    r->valid = c.valid;
    r->forceShow = c.force != 0;
    r->nameShown = c.nameShown;
    r->depth = c.depth;
    r->x = c.x;
    Step(gauge);
    EXPECT_EQ(gauge->IsVisible(), c.visible) << c.chrType << " " << c.teamType << "/" << int(c.recordTeam) << " d "
                                             << c.depth << " x " << c.x;
  }
  // The pairing does not hold under special-effect state 132.
  world.hasPlayer = true;
  world.player = {0, 1, 1};
  r->teamCheck = 1;
  r->teamType = 2;
  r->forceShow = false;
  r->valid = 1;
  r->depth = 5.0f;
  // The last row left x at NaN, which would hide the gauge by itself; a place on the screen makes
  // the state the only reason for hiding.
  r->x = 640.0f;
  // The pairing (1, 2) showed the gauge in the table; in this state it no longer counts, and the
  // name flag left true by the last row does not bring the gauge back.
  world.activeState = 132;
  Step(gauge);
  EXPECT_FALSE(gauge->IsVisible());
  // There are seven floating records, so index 9 has none, and the gauge must stay hidden.
  gauge->SetProperty(1004, VaRerezValue(9));
  Step(gauge);
  EXPECT_FALSE(gauge->IsVisible());
}

}  // namespace
}  // namespace NS_ZARN::hudtest
