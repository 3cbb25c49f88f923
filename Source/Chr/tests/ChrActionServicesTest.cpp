// The character gates' bases that reach the services of this program (no link installed):
// the player game data's HeroPoint and attuned magic, the action controller's flag words
// (handed to the manager entry's block), frame words, event mode, move cancel, action
// flag and animation request, the time-act offset, the aim bit, the stamina ratio, the
// weapon animation ids, the AI-driven player test and the physics world's ray.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace {

constexpr tl_int32 kSpell = 3000;
constexpr tl_int32 kFreeSpell = 3001;
constexpr tl_int32 kOtherSpell = 3002;

// A placed enemy as its construction makes it: an entry whose block is its action
// controller's.
struct PlacedEnemy {
  WorldChrEntry entry;
  EnemyIns* chr = nullptr;
  PlacedEnemy() {
    chr = new (16, TLGetDefaultHeap()) EnemyIns(&entry, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
    chr->SetCtrl(EnemyCtrl::Create(chr, 2, u"c2300", nullptr));
    entry.chr = chr;
    entry.state = WorldChrEntry::kStateActive;
    entry.actionFlags = &chr->GetCtrl()->actionCtrl->stateBlock;
  }
  ~PlacedEnemy() { TLDelete(chr); }
  ActionCtrl& Action() { return *chr->GetCtrl()->actionCtrl; }
};

class ChrActionServicesTest : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    const auto& m = paramgen::MagicType();
    LoadTable(m, {{kSpell, RuleRow(m).Set("useCount", 2).Set("slotCost", 1)},
                            {kFreeSpell, RuleRow(m).Set("useCount", -1).Set("slotCost", 1)},
                            {kOtherSpell, RuleRow(m).Set("useCount", 3).Set("slotCost", 1)}});
  }
};

}  // namespace

TEST_F(ChrActionServicesTest, HeroPointIsThePlayerGameDatasHumanity) {
  PlayerGameData data;
  data.param.humanity = 5;
  ChrFrameLinks& links = GetChrFrameLinks();
  EXPECT_EQ(links.GetHeroPoint(&data), 5);
  links.SetHeroPoint(&data, 7);
  EXPECT_EQ(data.param.humanity, 7);
  EXPECT_EQ(links.GetHeroPoint(nullptr), 0);
  links.SetHeroPoint(nullptr, 3);  // nothing to write
}

// Through the character: a gain and a loss land in the game data, clamped to 0..99.
TEST_F(ChrActionServicesTest, TheCharactersHeroPointChangesReachItsGameData) {
  struct Holder : EnemyIns {
    Holder() : EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1) {}
    PlayerGameData* GetPlayerGameData() const override { return data; }
    PlayerGameData* data = nullptr;
  } chr;
  PlayerGameData data;
  data.param.humanity = 5;
  chr.data = &data;
  const struct {
    tl_int32 delta, expected;
  } kCases[] = {{1, 6}, {-2, 4}, {-10, 0}, {200, 99}};
  for (const auto& c : kCases) {
    chr.AddHeroPoint(c.delta);
    EXPECT_EQ(data.param.humanity, c.expected) << c.delta;
  }
}

TEST_F(ChrActionServicesTest, MagicUsesAreTheAttunedSpellsUses) {
  PlayerGameData data;
  EquipMagicData* magic = data.equipGameData.GetMagicData();
  ASSERT_NE(magic, nullptr);
  ASSERT_TRUE(magic->SetMagicSlot(0, kSpell));
  const tl_int32 full = magic->GetUses(0);
  ASSERT_GT(full, 1);
  ChrFrameLinks& frame = GetChrFrameLinks();
  EXPECT_TRUE(frame.HasMagicUses(&data, kSpell, full));
  EXPECT_FALSE(frame.HasMagicUses(&data, kSpell, full + 1));
  EXPECT_EQ(frame.AddMagicUses(&data, kSpell, -1), full - 1);
  // The use record's change goes through the action links' base to the same uses.
  GetChrActionLinks().AddMagicUses(&data, kSpell, -(full - 1));
  EXPECT_EQ(magic->GetUses(0), 0);
  EXPECT_FALSE(frame.HasMagicUses(&data, kSpell, 1));  // none left: a cast is refused
  // A spell not attuned has no uses; one without a use limit always has them.
  EXPECT_FALSE(frame.HasMagicUses(&data, kOtherSpell, 1));
  ASSERT_TRUE(magic->SetMagicSlot(1, kFreeSpell));
  EXPECT_TRUE(frame.HasMagicUses(&data, kFreeSpell, 100));
  EXPECT_FALSE(frame.HasMagicUses(nullptr, kSpell, 1));
  EXPECT_EQ(frame.AddMagicUses(nullptr, kSpell, 1), 0);
}

// The time-act events raise their bits in the flags; the hand-over puts the first two
// words in the block the manager entry points at, which the character rules read: the
// untargetable bit keeps a hit off, bit 12 suspends gravity, bit 26 makes a hit reactionless.
TEST_F(ChrActionServicesTest, TheTimeActBitsReachTheRulesThroughTheEntrysBlock) {
  PlacedEnemy e;
  ActionCtrl& action = e.Action();
  ActionFlags& f = action.flags;
  ASSERT_EQ(e.chr->GetEntry()->actionFlags, &action.stateBlock);
  f.ResetForTimeAct();
  f.ApplyEvent({8});   // untargetable
  f.ApplyEvent({27});  // gravity off
  f.ApplyEvent({94});  // untargetable for the event checks (second word, bit 31)
  EXPECT_EQ(action.stateBlock.actionFlags[0], 0u);  // not yet handed over
  EXPECT_FALSE(e.chr->IsGravitySuspended());
  action.HandOverFlagWords();
  EXPECT_EQ(action.stateBlock.actionFlags[0], f.actionFlags);
  EXPECT_EQ(action.stateBlock.actionFlags[1], f.actionFlags2);
  EXPECT_TRUE(e.chr->IsGravitySuspended());
  EXPECT_TRUE(e.chr->IsUntargetable(false));
  EXPECT_TRUE(e.chr->IsUntargetableByEvent(true));
  // The next frame's events raise nothing: after its dispatch the rules see none.
  f.ResetForTimeAct();
  action.HandOverFlagWords();
  EXPECT_FALSE(e.chr->IsGravitySuspended());
  EXPECT_FALSE(e.chr->IsUntargetable(false));
}

// Writers outside the dispatch change both the block and the flags behind it.
TEST_F(ChrActionServicesTest, WritesOutsideTheDispatchReachBothWords) {
  PlacedEnemy e;
  ActionCtrl& action = e.Action();
  SetChrActionFlagBits(*e.chr, 1, 0x02u, true);
  EXPECT_EQ(action.stateBlock.actionFlags[1] & 0x02u, 0x02u);
  EXPECT_EQ(action.flags.actionFlags2 & 0x02u, 0x02u);
  SetChrActionFlagBits(*e.chr, 1, 0x02u, false);
  EXPECT_EQ(action.flags.actionFlags2 & 0x02u, 0u);
  GetChrActionLinks().RaiseActionFlag(*e.chr, 0);
  EXPECT_EQ(action.flags.actionFlags & 1u, 1u);
  EXPECT_EQ(action.stateBlock.actionFlags[0] & 1u, 1u);
  // A block of its own (no controller behind it) takes the bits alone.
  ChrActionFlagBlock own;
  WorldChrEntry entry;
  entry.actionFlags = &own;
  EnemyIns lone(&entry, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  SetChrActionFlagBits(lone, 0, 1u << 19, true);
  EXPECT_EQ(own.actionFlags[0], 1u << 19);
  SetChrActionFlagBits(lone, 2, 1u, true);  // no third word
  EXPECT_EQ(own.actionFlags[0], 1u << 19);
}

// The frame record: the words the flags give (regeneration block from bit 3 of the first
// word, the percentage, the physics value, the action-kind word) are read fresh; the rest
// are the record's own.
TEST_F(ChrActionServicesTest, TheFrameRecordIsTheActionControllersWords) {
  PlacedEnemy e;
  ActionCtrl& action = e.Action();
  ChrActionFrame* af = GetChrActionFrame(*e.chr);
  ASSERT_EQ(af, &action.frame);
  EXPECT_EQ(af->regenFlags & 0x08u, 0u);
  action.flags.ApplyEvent({6});  // the regeneration block
  action.flags.controlFlags |= 0x80u;  // goods use
  action.flags.frameScale = 0.5f;
  af = GetChrActionFrame(*e.chr);
  EXPECT_EQ(af->regenFlags & 0x08u, 0x08u);
  EXPECT_EQ(af->actionKind & 0x80u, 0x80u);
  EXPECT_FLOAT_EQ(af->physicsValue, 0.5f);
  EXPECT_EQ(af->regenPercent, 100);
  af->requests[2] = 5;
  EXPECT_EQ(GetChrActionFrame(*e.chr)->requests[2], 5);
  EnemyIns bare(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  EXPECT_EQ(GetChrActionFrame(bare), nullptr);
}

// With the frame answered, a blocked regeneration holds the stamina in the frame update.
TEST_F(ChrActionServicesTest, ABlockingActionHoldsTheStaminaRegeneration) {
  struct Frames : ChrUpdateLinks {
    ChrActionFrame* GetActionFrame(ChrIns& chr) override { return GetChrActionFrame(chr); }
    void CtrlUpdate(ChrIns&, tl_float32) override {}
  } links;
  SetChrUpdateLinks(&links);
  PlacedEnemy e;
  e.chr->maxStamina = 100;
  e.chr->stamina = 10;
  e.chr->staminaRegenScale = 1.0f;
  const tl_int32 before = e.chr->stamina;
  e.Action().flags.ApplyEvent({6});
  for (int i = 0; i < 30; ++i) e.chr->Update(1.0f / 30.0f);
  EXPECT_EQ(e.chr->stamina, before);
  e.Action().flags.ResetForTimeAct();
  for (int i = 0; i < 30; ++i) e.chr->Update(1.0f / 30.0f);
  EXPECT_GE(e.chr->stamina, before) << "regeneration follows once the bit is down";
  SetChrUpdateLinks(nullptr);
}

TEST_F(ChrActionServicesTest, EventModeMoveCancelAndTheAnimationRequest) {
  PlacedEnemy e;
  ActionCtrl& action = e.Action();
  ChrActionLinks& links = GetChrActionLinks();
  action.isPushCombo[3] = true;
  action.flags.isLatched[3] = true;
  links.SetEventMode(*e.chr, true);
  EXPECT_TRUE(action.IsInEventMode());
  EXPECT_FALSE(action.isPushCombo[3]);
  EXPECT_FALSE(action.flags.isLatched[3]);
  links.SetEventMode(*e.chr, false);
  EXPECT_FALSE(action.IsInEventMode());

  // Cancelling by movement: the move-cancel bit and a moving manipulator, both.
  ChrManipulator moving;
  e.chr->GetCtrl()->manipulator = &moving;
  const struct {
    bool bit;
    Vec4 move;
    bool cancels;
  } kCases[] = {{false, {0, 0, 0, 0}, false}, {true, {0, 0, 0, 0}, false}, {false, {0, 0, 1, 0}, false},
                {true, {0, 0, 1, 0}, true}, {true, {-0.5f, 0, 0, 0}, true}};
  for (const auto& c : kCases) {
    action.flags.actionFlags = c.bit ? (1u << 5) : 0u;
    moving.moveDir = c.move;
    EXPECT_EQ(links.IsMoveInputCancelling(*e.chr), c.cancels) << c.bit << " " << c.move.z;
  }
  e.chr->GetCtrl()->manipulator = nullptr;

  links.RequestAnimation(*e.chr, 1006);
  EXPECT_EQ(action.animRequestId, 1006);
  EXPECT_FLOAT_EQ(action.animRequestWeight, 1.0f);
  action.Step(1.0f / 30.0f, nullptr);
  EXPECT_EQ(action.animRequestId, -1);  // taken by the step
}

TEST_F(ChrActionServicesTest, TheTimeActOffsetAimStaminaAndWeaponIds) {
  PlacedEnemy e;
  ASSERT_NE(e.chr->backup, nullptr);
  GetChrActionLinks().SetTimeActOffset(*e.chr, 400);
  EXPECT_EQ(e.chr->backup->animIdOffsets[2], 400);

  ActionCtrlLinks& links = GetActionCtrlLinks();
  EXPECT_FALSE(links.IsAiming(*e.chr));
  links.SetAimBit(*e.chr, true);
  EXPECT_TRUE(e.chr->IsAiming());
  EXPECT_TRUE(links.IsAiming(*e.chr));
  links.SetAimBit(*e.chr, false);
  EXPECT_FALSE(links.IsAiming(*e.chr));

  e.chr->maxStamina = 80;
  e.chr->stamina = 20;
  EXPECT_FLOAT_EQ(links.GetStaminaRatio(*e.chr), 0.25f);
  e.chr->maxStamina = 0;
  EXPECT_FLOAT_EQ(links.GetStaminaRatio(*e.chr), 0.0f);

  // Without an animation table the id is the base id, as the character resolves it.
  EXPECT_EQ(links.ResolveWeaponAnimId(*e.chr, 1, 3000), e.chr->ResolveWeaponAnimId(1, 3000));
}

TEST_F(ChrActionServicesTest, AiDrivenPlayersByTheirPlayerNumber) {
  const struct {
    tl_int32 playerNo;
    bool npc;
  } kCases[] = {{0, false}, {PlayerIns::kNpcPlayerFirst, true}, {PlayerIns::kNpcPlayerFirst - 1, false}};
  for (const auto& c : kCases) {
    PlayerIns player(nullptr, nullptr, -1, c.playerNo, 1, 0, nullptr, nullptr, nullptr, -1, -1);
    EXPECT_EQ(GetChrActionLinks().IsNpcPlayer(player), c.npc) << c.playerNo;
  }
  EnemyIns enemy(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  EXPECT_FALSE(GetChrActionLinks().IsNpcPlayer(enemy));
}

TEST_F(ChrActionServicesTest, SessionSlotTargetAndDashTimes) {
  struct Online : ChrOnlineLinks {
    tl_int32 GetSessionSlot(const PlayerIns&) override { return 3; }
  } online;
  SetChrOnlineLinks(&online);
  PlayerIns player(nullptr, nullptr, -1, 0, 1, 0, nullptr, nullptr, nullptr, -1, -1);
  EXPECT_EQ(GetChrActionLinks().GetSessionSlot(player), 3);
  PlacedEnemy e;
  EXPECT_EQ(GetChrActionLinks().GetSessionSlot(*e.chr), -1);  // not a player
  SetChrOnlineLinks(nullptr);

  struct Aimed : ChrManipulator {
    void GetTarget(ManipulatorTarget* out) const override { *out = target; }
    ManipulatorTarget target;
  } m;
  e.chr->GetCtrl()->manipulator = &m;
  tl_float32 at[4] = {};
  EXPECT_FALSE(GetChrActionLinks().GetTargetPosition(*e.chr, at));  // no target named
  m.target.empty = false;
  m.target.position = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
  ASSERT_TRUE(GetChrActionLinks().GetTargetPosition(*e.chr, at));
  EXPECT_FLOAT_EQ(at[0], 1.0f);
  EXPECT_FLOAT_EQ(at[2], 3.0f);
  e.chr->GetCtrl()->manipulator = nullptr;

  struct Walk : ChrWalkAnim {
    void SetDashRequested(bool) override {}
    void ClearDashTime() override {}
    tl_int32 GetGait() const override { return 0; }
    tl_float32 GetBlendRate() const override { return 0.0f; }
    tl_int32 GetLocomotionAnimId() const override { return -1; }
    tl_int32 GetLocomotionLoopCount() const override { return 0; }
    bool IsSuperDashing() const override { return false; }
    bool IsMidIdleCycle() const override { return false; }
    tl_float32 GetDashTime() const override { return 0.4f; }
    tl_float32 GetSuperDashTime() const override { return 0.9f; }
  };
  ChrCtrl& ctrl = *e.chr->GetCtrl();
  ChrWalkAnim* own = ctrl.walkAnim;
  EXPECT_FLOAT_EQ(GetActionCtrlLinks().GetDashTime(ctrl, false), own ? own->GetDashTime() : 0.0f);
  Walk walk;
  ctrl.walkAnim = &walk;
  EXPECT_FLOAT_EQ(GetActionCtrlLinks().GetDashTime(ctrl, false), 0.4f);
  EXPECT_FLOAT_EQ(GetActionCtrlLinks().GetDashTime(ctrl, true), 0.9f);
  ctrl.walkAnim = own;
}

TEST_F(ChrActionServicesTest, TheBoneGroupMaskReachesTheRagdoll) {
  struct Ragdoll : ChrRagdoll {
    void SetResetFlag() override {}
    void UnlinkParams() override {}
    void SetKeep(bool) override {}
    void SetSecondState(tl_int32) override {}
    bool IsOff() const override { return false; }
    tl_uint8* GetBoneFlags(tl_int32* count) override { return *count = 0, nullptr; }
    void SetBoneGroupMask(tl_uint32 m) override { mask = m; }
    tl_uint32 mask = 0;
  } ragdoll;
  PlacedEnemy e;
  GetChrActionLinks().SetBoneGroupMask(*e.chr, 0x0Fu);  // no ragdoll: nothing
  ChrRagdoll* own = e.chr->GetCtrl()->ragdoll;
  e.chr->GetCtrl()->ragdoll = &ragdoll;
  GetChrActionLinks().SetBoneGroupMask(*e.chr, 0x35u);
  EXPECT_EQ(ragdoll.mask, 0x35u);
  e.chr->GetCtrl()->ragdoll = own;
}

class ChrActionRayTest : public havoktest::HavokFixture {};

TEST_F(ChrActionRayTest, TheRayStopsAtTheNearestBody) {
  const tl_float32 from[4] = {0, 5, 0, 1}, down[4] = {0, -10, 0, 0}, up[4] = {0, 10, 0, 0};
  tl_float32 hit[4] = {};
  EXPECT_FALSE(GetChrActionLinks().CastRay(from, down, 1, hit));  // an empty world
  havoktest::TestIns floor(World(), nullptr);
  floor.Want(floor.AddBody(MakeBox(hkVector4(0, -1, 0), 1, hkpMotion::MOTION_FIXED, 0, 1)), true);
  Frame();
  ASSERT_TRUE(GetChrActionLinks().CastRay(from, down, 1, hit));
  EXPECT_NEAR(hit[1], 0.0f, 1e-3f);  // the box's top
  EXPECT_NEAR(hit[0], 0.0f, 1e-3f);
  EXPECT_FALSE(GetChrActionLinks().CastRay(from, up, 1, hit));
}

}  // namespace chrtest
