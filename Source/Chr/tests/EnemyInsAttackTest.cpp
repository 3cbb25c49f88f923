// The enemy's answers to the attack builders and the damage steps (attack numbers,
// factor 5, guard strength, field-hit reactions, behaviour cost test, the NPC rules it
// forwards to), and the movement kinds' action-kind bit and ground-follow flag.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/Res/Param/Solo/AttackInfo.h"

namespace chrtest {

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace {

class EnemyAttackTest : public ruletest::RuleTest {
 protected:
  EnemyIns* MakeEnemy(tl_int32 npcId) {
    EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", npcId, nullptr, -1, -1);
    enemies.push_back(e);
    return e;
  }
  void LoadAttackRows() {
    const paramgen::RuleParamType& atk = paramgen::AtkParamType(false);
    LoadTable(atk, {{10, RuleRow(atk)
                             .Set("magicPhysical", 10).Set("magicMagic", 20).Set("magicFire", 30)
                             .Set("magicLightning", 40).Set("value88", 40).Set("value90", 7).Set("value92", 55)
                             .Set("value94", 9).Set("value96", 3).Set("rate116", -20)},
                    {11, RuleRow(atk).Set("flags126", 0x10)}});
    const paramgen::RuleParamType& beh = paramgen::BehaviorParamType(false);
    LoadTable(beh, {{200001001, RuleRow(beh).Set("refId", 10).Set("costWord", 50).Set("category", 3)},
                    {200001003, RuleRow(beh).Set("refId", 10).Set("noAttack", 2)}});
    LoadTable(paramgen::NpcParamType(),
              {{1, RuleRow(paramgen::NpcParamType()).Set("byte308", 4).Set("byte309", 6).Set("staminaRecover", 25).Set("defensePhysical", 100)
                       .Set("defenseMagic", 20)}});
  }
  void TearDown() override {
    for (EnemyIns* e : enemies) TLDelete(e);
    ruletest::RuleTest::TearDown();
  }
  std::vector<EnemyIns*> enemies;
};

struct FrameLinks : ChrUpdateLinks {
  ChrActionFrame af;
  ChrPhysicsFrame pf;
  ChrActionFrame* GetActionFrame(ChrIns&) override { return &af; }
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns&) override { return &pf; }
};

}  // namespace

TEST_F(EnemyAttackTest, AttackRowAnswersForTheBuilders) {
  LoadAttackRows();
  EnemyIns* e = MakeEnemy(1);
  AttackSource source;
  source.attackId = 10;
  source.attackKind = 0;
  const float multipliers[4] = {1.0f, 2.0f, 1.0f, 0.5f};
  const float addends[4] = {1.0f, 0.0f, -2.0f, 0.0f};
  for (int i = 0; i < 4; ++i) source.multipliers[i] = multipliers[i], source.addends[i] = addends[i];

  float values[4] = {-1, -1, -1, -1}, fifth = -1.0f;
  e->GetAttackValues(source, values, fifth);
  const float expected[4] = {11.0f, 40.0f, 28.0f, 20.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
  EXPECT_FLOAT_EQ(fifth, 3.0f);
  float number7 = -1.0f;
  e->GetAttackNumber7(source, number7);
  EXPECT_FLOAT_EQ(number7, 9.0f);
  EXPECT_FLOAT_EQ(e->GetAttackNumber4(source), 40.0f);  // no special effects: factor 1.0
  EXPECT_EQ(e->GetAttackNumber5(source), 7);
  EXPECT_FLOAT_EQ(e->GetAttackFactor5(source), 0.8f);
  source.noWeaponIds = 1;
  EXPECT_FLOAT_EQ(e->GetAttackFactor5(source), 1.0f);

  // Without an attack row nothing is written and the numbers are 0.
  source.attackId = 99;
  float untouched[4] = {-1, -1, -1, -1};
  e->GetAttackValues(source, untouched, fifth);
  EXPECT_FLOAT_EQ(untouched[0], -1.0f);
  EXPECT_EQ(e->GetAttackNumber5(source), 0);

  // Slot 4 and slot 71 read the attack row the NPC behaviour names (none while its
  // reference-kind byte is set).
  AtkParamRef ref;
  EXPECT_TRUE(e->GetBehaviorAttackParam(200001001, &ref));
  EXPECT_EQ(ref.id, 10);
  EXPECT_FALSE(e->GetBehaviorAttackParam(200001003, &ref));
  EXPECT_EQ(e->Query71(200001001), 55);
  EXPECT_EQ(e->Query71(200001003), 0);
  EXPECT_EQ(e->Query71(12345), 0);

  tl_int32 a = 0, b = 0;
  e->Hook85(a, b);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 6);
  EXPECT_FLOAT_EQ(e->Query60(), 25.0f);  // the row's stamina recovery base
  EXPECT_FLOAT_EQ(MakeEnemy(-1)->Query60(), 1.0f);  // no row
  float defence[4] = {};
  e->GetDefence(defence, 0);
  EXPECT_FLOAT_EQ(defence[0], 100.0f);
  EXPECT_FLOAT_EQ(defence[1], 20.0f);
}

TEST_F(EnemyAttackTest, FieldHitReactionsAndBehaviourCostTest) {
  LoadAttackRows();
  EnemyIns* e = MakeEnemy(1);
  const struct {
    tl_int32 attackId, category;
    bool reacts;
  } cases[] = {{10, 0, true}, {10, 29, false}, {11, 0, false}, {99, 0, false}};
  for (const auto& c : cases) {
    AttackInfo record;
    record.Init();
    record.attackId = c.attackId;
    record.attackKind = 0;
    record.attackType = c.category;
    EXPECT_EQ(e->OnMapHit(nullptr, record, ChrFieldContact(), false), c.reacts) << c.attackId << " " << c.category;
    EXPECT_EQ(e->OnObjectHit(nullptr, record, ChrFieldContact(), true), c.reacts) << c.attackId << " " << c.category;
  }

  // Slot 112: the row must exist and MP cover its cost word.
  e->mp = 30;
  EXPECT_FALSE(e->Query112(200001001, 0));
  e->mp = 50;
  EXPECT_TRUE(e->Query112(200001001, 0));
  EXPECT_FALSE(e->Query112(-1, 7));
  EXPECT_TRUE(e->Query126(5));  // no equipment effect controller yet
}

// Init gives the enemy its own controller over the row's eight effect ids; the core's
// controller holds the row's single effect.
TEST_F(EnemyAttackTest, InitMakesBothEquipmentEffectControllers) {
  LoadTable(paramgen::NpcParamType(), {{2, RuleRow(paramgen::NpcParamType()).Set("effect3", 7003).Set("singleEffect", 7100)}});
  EnemyIns* e = MakeEnemy(2);
  e->Init();
  ASSERT_NE(e->equipCtrl, nullptr);
  EXPECT_EQ(e->equipCtrl->GetSlotCount(), 8);
  EXPECT_EQ(e->equipCtrl->GetSlotSourceId(3), 7003);
  EXPECT_EQ(e->equipCtrl->GetSlotSourceId(0), -1);
  ASSERT_NE(e->npcEquipEffectCtrl, nullptr);
  EXPECT_TRUE(e->npcEquipEffectCtrl->IsSingleMode());
  EXPECT_EQ(e->npcEquipEffectCtrl->GetSlotSourceId(0), 7100);
  EXPECT_EQ(e->ladder.lowerWarpOffset, 5);

  // Its proxy listener is the enemies' own; its debug page needs a parent.
  ChrInsProxyListener* listener = e->CreateProxyListener();
  EXPECT_NE(dynamic_cast<EnemyInsProxyListener*>(listener), nullptr);
  listener->~ChrInsProxyListener();
  TLDeallocate(listener);
  e->debugFlags = 0x10;
  e->BuildDebugMenuRoot(nullptr);
  EXPECT_EQ(e->debugFlags, 0x10);
}

// The event command's route-point reset reaches the AI input source's think.
TEST_F(EnemyAttackTest, RoutePointResetReachesTheThink) {
  LoadAttackRows();
  EnemyIns* e = MakeEnemy(1);
  ComManipulator* ai = dynamic_cast<ComManipulator*>(e->GetAiManipulator());
  ASSERT_NE(ai, nullptr);
  e->ResetRoutePoint();  // no think: nothing
  struct Think : ComThink {
    int resets = 0;
    void ResetRoutePoint() override { ++resets; }
  } think;
  ai->think = &think;
  e->ResetRoutePoint();
  EXPECT_EQ(think.resets, 1);
  ai->think = nullptr;
}

// The action-kind word is the action controller's control word: movement kinds 6 to 8
// set its bit 10 at construction, and kinds 7 and 8 follow it with the ground-follow flag
// every frame (through the controller's own frame record, as the program answers it).
TEST_F(EnemyAttackTest, FlyingKindsSwitchTheGroundFollowFlag) {
  LoadTable(paramgen::NpcParamType(), {{6, RuleRow(paramgen::NpcParamType()).Set("moveKind", 6)},
                                       {7, RuleRow(paramgen::NpcParamType()).Set("moveKind", 7)},
                                       {9, RuleRow(paramgen::NpcParamType()).Set("moveKind", 0)}});
  struct ControllerFrame : FrameLinks {
    ChrActionFrame* GetActionFrame(ChrIns& chr) override { return GetChrActionFrame(chr); }
  } links;
  SetChrUpdateLinks(&links);
  const auto kindWord = [](EnemyIns* e) {
    ChrActionFrame* af = GetChrActionFrame(*e);
    return af ? af->actionKind & 0x400u : 0xFFFFFFFFu;
  };
  // As a placed enemy's construction does: its controller, then the kind bit.
  const auto placed = [this](tl_int32 npcId) {
    EnemyIns* e = MakeEnemy(npcId);
    e->SetCtrl(EnemyCtrl::Create(e, 2, u"c2300", nullptr));
    e->ApplyActionKindBit();
    return e;
  };
  EnemyIns* plain = placed(9);
  ASSERT_NE(plain->GetCtrl(), nullptr);
  ASSERT_NE(plain->GetCtrl()->actionCtrl, nullptr);
  EXPECT_EQ(kindWord(plain), 0u);
  EnemyIns* six = placed(6);
  EXPECT_EQ(kindWord(six), 0x400u);  // set at construction
  links.pf.groundFollow = 1;
  six->UpdateGroundFollow();  // kind 6 keeps the flag as it is
  EXPECT_EQ(links.pf.groundFollow, 1);

  EnemyIns* seven = placed(7);
  seven->UpdateGroundFollow();
  EXPECT_EQ(links.pf.groundFollow, 0);
  EXPECT_NE(seven->stateFlags & 0x20, 0);
  // The script's landing turns the bit off in the control word; the flag follows.
  seven->GetCtrl()->actionCtrl->flags.controlFlags &= ~0x400u;
  seven->UpdateGroundFollow();
  EXPECT_EQ(links.pf.groundFollow, 1);
  EXPECT_EQ(seven->stateFlags & 0x20, 0);
  SetChrUpdateLinks(nullptr);
}

}  // namespace chrtest
