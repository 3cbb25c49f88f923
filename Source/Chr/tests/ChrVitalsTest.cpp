// The vital values of a character: the clamped setters, the debug and event switches,
// the maxima, the status build-up and HeroPoint.
#include <gtest/gtest.h>

#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// An enemy whose virtual getters answer from plain fields, so a test can set the bases, the
// resistance rate, the vow and the player data directly. The two On... hooks record their calls
// instead of acting on them.
class VitalChr : public EnemyIns {
 public:
  VitalChr() : EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1) {}
  tl_int32 GetBaseMaxHp() const override { return baseHp; }
  tl_int32 GetBaseMaxMp() const override { return baseMp; }
  tl_float32 GetStatusResistRate(tl_int32, tl_int32) const override { return resistRate; }
  void OnStatusTriggered(tl_int32 index) override { triggered.push_back(index); }
  PlayerGameData* GetPlayerGameData() const override { return data; }
  void OnHeroPointGained() override { ++gained; }
  tl_int32 GetVowType() const override { return vowType; }
  // Points exist for the held vow type alone and any other type answers 0, which is what the rank
  // checks rely on.
  tl_int32 GetVowPoints(tl_int32 type) const override { return type == vowType ? vowPoints : 0; }

  tl_int32 baseHp = 100, baseMp = 50;
  tl_float32 resistRate = 0.0f;
  std::vector<tl_int32> triggered;
  PlayerGameData* data = nullptr;
  tl_int32 gained = 0;
  tl_int32 vowType = 0, vowPoints = 0;
};

// One value stands for every player: the PlayerGameData pointer is ignored, so a test may pass any
// non-null pointer as the data.
class HeroPoints : public ChrFrameLinks {
 public:
  tl_int32 GetHeroPoint(const PlayerGameData*) override { return value; }
  void SetHeroPoint(PlayerGameData*, tl_int32 v) override { value = v; }
  tl_int32 value = 0;
};

class ChrVitals : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    chr = new (16, TLGetDefaultHeap()) VitalChr();
    // The current values lie strictly between 0 and their maxima, so a refused change can be told
    // from a clamped one.
    chr->maxHp = 100, chr->hp = 50, chr->maxMp = 30, chr->mp = 10, chr->maxStamina = 90, chr->stamina = 40;
    for (int i = 0; i < 4; ++i) chr->resistMax[i] = chr->resist[i] = 100;
  }
  // The debug switches and the frame links are global. Without the resets here, a switch turned on
  // or a link to a test's local object would carry over into the next test.
  void TearDown() override {
    TLDelete(chr);
    GetChrDebugSwitches() = ChrDebugSwitches();
    SetChrFrameLinks(nullptr);
    ruletest::RuleTest::TearDown();
  }
  VitalChr* chr = nullptr;
};

TEST_F(ChrVitals, ClampsAndSwitches) {
  // All three vitals are compared after each case, so a setter that touches another value is
  // caught too. A null set means that no switch is turned on.
  struct Case {
    const char* what;
    void (*set)(VitalChr&);
    void (*act)(VitalChr&);
    tl_int32 hp, mp, stamina;
  };
  // The lower bounds differ: hp stops at 0, or at 1 under a NoDead switch, mp stops at 0, but
  // stamina may go negative as far as -50, so -80 becomes -50. The upper bound is the maximum: 500
  // hp becomes 100, and 100 stamina becomes 90.
  const Case cases[] = {
      {"hp -5", nullptr, [](VitalChr& c) { c.SetHp(-5); }, 0, 10, 40},
      {"hp -5 with event NoDead", [](VitalChr& c) { c.eventFlags = 0x02; }, [](VitalChr& c) { c.SetHp(-5); }, 1, 10, 40},
      {"hp above max", nullptr, [](VitalChr& c) { c.SetHp(500); }, 100, 10, 40},
      {"All No Damage blocks raising", [](VitalChr&) { GetChrDebugSwitches().allNoDamage = 1; },
       [](VitalChr& c) { c.SetHp(90); }, 50, 10, 40},
      {"No Damage bit blocks falling", [](VitalChr& c) { c.debugFlags = 0x40; }, [](VitalChr& c) { c.SetHp(3); }, 50,
       10, 40},
      {"All No Dead keeps 1", [](VitalChr&) { GetChrDebugSwitches().allNoDead = 1; }, [](VitalChr& c) { c.SetHp(0); },
       1, 10, 40},
      {"stamina -80", nullptr, [](VitalChr& c) { c.SetStamina(-80); }, 50, 10, -50},
      {"stamina max + 10", nullptr, [](VitalChr& c) { c.SetStamina(c.maxStamina + 10); }, 50, 10, 90},
      {"No Stamina Consume blocks falling only",
       [](VitalChr& c) { c.debugFlags2 = 0x04; },
       [](VitalChr& c) {
         // The rise comes last, so the final 60 shows that raising still works with the switch on.
         c.SetStamina(10);
         c.SetStamina(60);
       },
       50, 10, 60},
      {"All No MP Consume blocks falling only", [](VitalChr&) { GetChrDebugSwitches().allNoMpConsume = 1; },
       [](VitalChr& c) {
         c.SetMp(0);
         c.SetMp(25);
       },
       50, 25, 40},
      {"mp below 0", nullptr, [](VitalChr& c) { c.SetMp(-3); }, 50, 0, 40},
      {"ChangeHp ignores damage under event NoDamage", [](VitalChr& c) { c.eventFlags = 0x04; },
       [](VitalChr& c) {
         // The 20 damage is ignored and the 5 healing counts: 50 becomes 55, where applied damage
         // would have left 35.
         c.ChangeHp(0, -20);
         c.ChangeHp(0, 5);
       },
       55, 10, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases share one character, so values and flags go back to the start first. The reset
    // must come before set, which may turn on one of the same switches.
    chr->hp = 50, chr->mp = 10, chr->stamina = 40, chr->eventFlags = 0, chr->debugFlags = 0, chr->debugFlags2 = 0;
    GetChrDebugSwitches() = ChrDebugSwitches();
    if (k.set) k.set(*chr);
    k.act(*chr);
    EXPECT_EQ(chr->hp, k.hp);
    EXPECT_EQ(chr->mp, k.mp);
    EXPECT_EQ(chr->stamina, k.stamina);
  }
}

TEST_F(ChrVitals, MaximaFromTheBases) {
  // Zero bases show the two floors: maximum hp is at least 1 and pulls the current 50 down to it,
  // while maximum mp may be 0.
  chr->baseHp = 0, chr->baseMp = 0;
  chr->RecalcMaxHp();
  chr->RecalcMaxMp();
  EXPECT_EQ(chr->maxHp, 1);
  EXPECT_EQ(chr->hp, 1);
  EXPECT_EQ(chr->maxMp, 0);
  EXPECT_EQ(chr->mp, 0);

  // A raised bonus base raises the current value by the gain; a lowered one does not.
  chr->baseHp = 200, chr->hp = 10, chr->hpGainBase = 150;
  // The gain is 200 - 150 = 50, so hp goes from 10 to 60, and hpGainBase then remembers 200 for
  // the next comparison.
  chr->RecalcMaxHp();
  EXPECT_EQ(chr->maxHp, 200);
  EXPECT_EQ(chr->hp, 60);
  EXPECT_EQ(chr->hpGainBase, 200);
  chr->baseHp = 120;
  // The base falls from 200 to 120. Nothing is subtracted, and 60 is still under the new maximum,
  // so hp stays.
  chr->RecalcMaxHp();
  EXPECT_EQ(chr->hp, 60);

  // Dead characters keep their maxima.
  chr->hp = 0, chr->baseHp = 400;
  chr->RecalcVitalMaxima();
  EXPECT_EQ(chr->maxHp, 120);
}

TEST_F(ChrVitals, StatusBuildup) {
  std::map<std::uint32_t, ruletest::SpEffectRow> rows;
  // Builds one effect row: the state kind goes in as a byte at 342 and the amount at a place that
  // depends on the kind. Row 1003 puts its amount where poison has it, so its kind alone keeps it
  // from counting.
  auto kind = [&rows](std::uint32_t id, int stateKind, std::uint32_t at, int amount) {
    ruletest::SpEffectRow r;
    r.U8(342, static_cast<std::uint8_t>(stateKind)).S32(at, amount);
    rows[id] = r;
  };
  kind(1000, 2, 204, 30);    // poison
  kind(1001, 118, 216, 70);  // curse without resistance factor
  kind(1002, 6, 212, 40);    // bleed
  kind(1003, 50, 204, 40);   // not a status
  LoadRows(rows);

  // The field index picks the resist slot, and drop is the expected return value: true when the
  // build-up was applied without triggering, so that the caller takes the entry out.
  struct Case {
    const char* what;
    tl_int32 id;
    tl_float32 rate;
    tl_int32 before, index, after;
    bool drop;
    std::vector<tl_int32> triggered;
  };
  // Resistance counts down from its maximum. Poison takes 100 to 70; from 30 it reaches 0,
  // triggers and refills to 100. At 50 % the bleed amount of 40 becomes 20, leaving 20. Curse
  // ignores its 100 % rate: 60 - 70 stops at 0, with no refill.
  const Case cases[] = {
      {"poison short of 0", 1000, 0.0f, 100, 0, 70, true, {}},
      {"poison reaching 0 triggers and refills", 1000, 0.0f, 30, 0, 100, false, {0}},
      {"rate 100 % makes the build-up 0", 1002, 100.0f, 40, 2, 40, true, {}},
      {"rate 50 % halves it", 1002, 50.0f, 40, 2, 20, true, {}},
      {"kind 118 lowers curse, never triggers", 1001, 100.0f, 60, 3, 0, false, {}},
      {"another kind does nothing", 1003, 0.0f, 100, 0, 100, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    chr->triggered.clear();
    chr->resistRate = k.rate;
    chr->resist[k.index] = k.before;
    EXPECT_EQ(chr->ApplyStatusBuildup(k.id, 0, 1.0f), k.drop);
    EXPECT_EQ(chr->resist[k.index], k.after);
    EXPECT_EQ(chr->triggered, k.triggered);
  }

  // Through the entry: a build-up that does not trigger takes its entry out again.
  chr->resist[0] = 100;
  // The resistance rate is still 0 from the last case above, so the full 30 counts: 100 falls to
  // 70 and nothing triggers.
  EXPECT_FALSE(chr->AddSpecialEffectEntry(1000, 0, chr, chr, 0, 1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(chr->GetSpecialEffect()->HasEntryWithId(1000));
  chr->resist[0] = 10;
  // From 10 the same 30 reaches 0, so the status triggers and its entry stays in the list.
  EXPECT_TRUE(chr->AddSpecialEffectEntry(1000, 0, chr, chr, 0, 1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(chr->GetSpecialEffect()->HasEntryWithId(1000));
  EXPECT_FALSE(chr->AddSpecialEffectEntry(0, 0, chr, chr, 0, 1.0f, 1.0f, 1.0f));
}

TEST_F(ChrVitals, HeroPointAndRanks) {
  HeroPoints points;
  SetChrFrameLinks(&points);
  points.value = 3;
  chr->AddHeroPoint(5);  // no player data: nothing
  EXPECT_EQ(points.value, 3);
  chr->data = reinterpret_cast<PlayerGameData*>(&points);
  // The sum is clamped to 0..99: 3 - 5 gives 0, and adding 200 then gives 99. Of the three calls
  // in this test, one alone may report a gain.
  chr->AddHeroPoint(-5);
  EXPECT_EQ(points.value, 0);
  chr->AddHeroPoint(200);
  EXPECT_EQ(points.value, 99);
  EXPECT_EQ(chr->gained, 1);

  // Vow ranks need the matching vow type: kinds 3, 4 and 5 ask for 8, 6 and 5.
  chr->vowType = 6, chr->vowPoints = 30;
  EXPECT_EQ(chr->GetStatusRank(3), 0);
  // Kind 4 asks for type 6, the one held, and 30 points give rank 2. Kinds 3 and 5 ask for other
  // types and get 0 points.
  EXPECT_EQ(chr->GetStatusRank(4), 2);
  EXPECT_EQ(chr->GetStatusRank(5), 0);
  EXPECT_EQ(chr->GetStatusRank(9), 0);
  EXPECT_EQ(chr->GetStatusRank(1), 0);
}

TEST_F(ChrVitals, SuperArmorRecovery) {
  class Armored : public VitalChr {
   public:
    tl_float32 GetSuperArmorMax() const override { return 40.0f; }
    tl_float32 GetSuperArmorRecoverTime() const override { return 2.0f; }
  };
  Armored* a = new (16, TLGetDefaultHeap()) Armored();
  a->SADurability = 5.0f, a->recoverTime = 0.05f;
  // Two steps are needed: 0.05 - 0.033 leaves time on the clock, and the second step takes it
  // below 0, which refills the durability to the maximum of 40.
  a->UpdateSuperArmor(0.033333335f);
  EXPECT_EQ(a->SADurability, 5.0f);
  a->UpdateSuperArmor(0.033333335f);
  EXPECT_EQ(a->SADurability, 40.0f);
  // Idle (-1 < t < 0) with a changed maximum restarts the recovery time.
  a->recoverTime = -0.5f, a->saMaxLast = 10.0f;
  // The last seen maximum of 10 differs from 40, so the time is set to the full 2.0, with nothing
  // yet taken off in this step.
  a->UpdateSuperArmor(0.033333335f);
  EXPECT_EQ(a->recoverTime, 2.0f);
  // A break holds while the action controller holds it.
  class Hold : public ChrFrameLinks {
   public:
    bool IsBreakHeld(const ChrCtrl*) override { return held; }
    bool held = true;
  } hold;
  SetChrFrameLinks(&hold);
  a->saBreak = 1, a->saBreakPrev = 1, a->SADurability = 0.0f;
  a->UpdateSuperArmor(0.033333335f);
  EXPECT_EQ(a->saBreak, 1);
  EXPECT_EQ(a->SADurability, 0.0f);
  hold.held = false;
  // Once the hold ends, a single update clears the break and refills the durability, although the
  // recovery time was restarted at 2 seconds just before.
  a->UpdateSuperArmor(0.033333335f);
  EXPECT_EQ(a->saBreak, 0);
  EXPECT_EQ(a->SADurability, 40.0f);
  TLDelete(a);
}

}  // namespace
}  // namespace chrtest
