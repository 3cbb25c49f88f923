// The character's last small operations: the conditional effect step, detection scale
// and sensing record, the think's object notice, the event test of hit parts, the
// world-tendency effects, the flag-7 notice, the controller's reset, flag table and flag
// bytes, the model's bone matrices, the navigation reset, the AI manipulator and the
// action-point slot's point.
#include <gtest/gtest.h>

#include "Source/Chr/ActPnt.h"
#include "Source/Chr/ChrAiSensing.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrTargetTuning.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrMotionTestSupport.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/QwcData.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// A character whose answers the tests set through plain fields. UpdateSpecialEffects only counts,
// so a step driven through it leaves the effect list alone; the tests advance the list themselves.
class MemberChr : public EnemyIns {
 public:
  explicit MemberChr(WorldChrEntry* entry = nullptr)
      : EnemyIns(entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1) {}
  void UpdateSpecialEffects(tl_float32) override { ++effectSteps; }
  ChrManipulator* GetAiManipulator() const override { return ai; }
  bool IsLocalPlayer() const override { return local; }
  tl_int32 GetEventEntityId() const override { return eventId; }
  tl_int32 effectSteps = 0;
  ChrManipulator* ai = nullptr;
  bool local = false;
  tl_int32 eventId = 0;
};

class MemberFrameLinks : public ChrFrameLinks {
 public:
  // The think handed out is the address of thinkObject itself, and the notice below stores an
  // object only when it gets that same address back. A recorded object therefore proves that the
  // think found for the manipulator is the one that was notified.
  void* GetAiThink(ChrManipulator* m) override { return m ? &thinkObject : nullptr; }
  void NotifyAiThinkObject(void* think, void* object) override {
    if (think == &thinkObject) thinkObject = object;
  }
  void* thinkObject = nullptr;
};

class MemberWorld : public ChrWorldLinks {
 public:
  ChrPhysicsState* GetPhysics(const ChrIns&) override { return hasPhysics ? &physics : nullptr; }
  // Knows a part only by the address of its own member. Any other pointer, null included, is
  // refused and leaves the output untouched.
  bool ReadFloorPart(const void* p, ChrFloorPart& out) override {
    if (p != &part) return false;
    out = part;
    return true;
  }
  ChrPhysicsState physics;
  bool hasPhysics = true;
  ChrFloorPart part;
};

class MemberFrames : public ChrUpdateLinks {
 public:
  // The same two frames serve whichever character asks, so a test can preset the physics frame or
  // read what was written to the action frame.
  ChrActionFrame* GetActionFrame(ChrIns&) override { return &af; }
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns&) override { return &pf; }
  ChrActionFrame af;
  ChrPhysicsFrame pf;
};

class MemberTouch : public ChrTouchLinks {
 public:
  bool EventSystemExists() override { return events; }
  bool events = false;
};

class MemberGameData : public RuleGameDataLink {
 public:
  const QwcData* GetQwcData() override { return &qwc; }
  // Places every position inside the area, which leaves mapId and the tendencies in qwc as the
  // inputs the tests vary.
  bool IsInsideParamArea(const QwcData*, tl_int32, tl_int32) override { return true; }
  tl_int32 GetCurrentBlockMapId() override { return mapId; }
  QwcData qwc;
  tl_int32 mapId = -1;
};

class MemberModels : public ChrModelLinks {
 public:
  // The address of an int serves purely as an identity to compare; it must not be read as a
  // matrix.
  MdlMtx* GetModelMdlMtx(const ChrIns&) override { return reinterpret_cast<MdlMtx*>(&bones); }
  tl_int32 bones = 0;
};

class NoticeManipulator : public ChrManipulator {
 public:
  void NotifyActionCancel() override { ++notices; }
  tl_int32 notices = 0;
};

class CountCtrl : public PlainCtrl {
 public:
  // Replaces the reset with a count, so the test sees that the character's request reached its
  // controller.
  void ResetActions() override { ++resets; }
  tl_int32 resets = 0;
};

class ChrFrameMembers : public ruletest::RuleTest {
 protected:
  // The links are installed before the character is built, so anything its construction or a later
  // call asks of them is answered by the fixture's members.
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    SetChrFrameLinks(&links);
    SetChrWorldLinks(&world);
    SetChrUpdateLinks(&frames);
    SetChrTouchLinks(&touch);
    chr = new (16, TLGetDefaultHeap()) MemberChr(&entry);
  }
  // The controllers are locals of the test bodies and are gone by now, so the pointer is cleared
  // before the character is deleted. The debug switches and the forget divisor are global; without
  // the resets playerHide or a divisor of 2.5 would leak into the next test.
  void TearDown() override {
    chr->ctrl = nullptr;
    TLDelete(chr);
    SetChrFrameLinks(nullptr);
    SetChrWorldLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    SetChrTouchLinks(nullptr);
    SetChrModelLinks(nullptr);
    GetChrDebugSwitches() = ChrDebugSwitches();
    ConcealedForgetDivisor() = 5.0f;
    ruletest::RuleTest::TearDown();
  }
  MemberFrameLinks links;
  MemberWorld world;
  MemberFrames frames;
  MemberTouch touch;
  RecordingBody body;
  WorldChrEntry entry;
  MemberChr* chr = nullptr;
};

TEST_F(ChrFrameMembers, EffectStepDetectionAndSensing) {
  // Only 4001 has kind 7. The 80 at offset 256 of row 4002 must stay out of the sight cut: the
  // factor expected further down is 0.75, from the 25 at offset 252.
  LoadRows({{4001, ruletest::SpEffectRow().Duration(-1.0f).Kind(7).S32(252, 90)},
            {4002, ruletest::SpEffectRow().Duration(-1.0f).S32(252, 25).S32(256, 80)}});
  chr->UpdateSpecialEffectsIfEnabled(0.1f);
  EXPECT_EQ(chr->effectSteps, 1) << "a new list is enabled";
  // With the list disabled the call must not reach the update, so the count stays at 1.
  chr->specialEffect->SetEnabled(false);
  chr->UpdateSpecialEffectsIfEnabled(0.1f);
  EXPECT_EQ(chr->effectSteps, 1);

  // The sight cut (row offset 252, percent): the largest active one; a state kind 7
  // effect counts only for a viewer whose mode asks for it. Concealed below 0.99995:
  // the forget divisor, which the debug page tunes.
  SpecialEffect& list = *chr->specialEffect;
  EXPECT_FLOAT_EQ(chr->GetDetectionScale(0), 1.0f) << "nothing conceals";
  ASSERT_GE(list.AddEffect(4001, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  list.Update(0.033333335f, false);  // the entry starts to run
  EXPECT_FLOAT_EQ(chr->GetDetectionScale(0), 1.0f) << "kind 7 ignored without the mode";
  // Mode 1 lets the 90 % cut count: 1 - 0.90 = 0.10 is below 0.99995, so the result is the divisor
  // 5.0 and not the 0.10 itself.
  EXPECT_FLOAT_EQ(chr->GetDetectionScale(1), 5.0f);
  ConcealedForgetDivisor() = 2.5f;
  EXPECT_FLOAT_EQ(chr->GetDetectionScale(1), 2.5f);
  ASSERT_GE(list.AddEffect(4002, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  list.Update(0.033333335f, false);
  // Row 4002 has no kind 7, so it conceals in mode 0 too: 1 - 0.25 = 0.75 is below the limit and
  // gives the tuned 2.5.
  EXPECT_FLOAT_EQ(chr->GetDetectionScale(0), 2.5f);

  // The two heights are the physics character's capsule (height 1.6, radius 0.4), not
  // the frame's kill-height positions.
  PlainCtrl ctrl;
  ctrl.havokChara = &body;
  chr->ctrl = &ctrl;
  frames.pf.height = -2000.0f;
  frames.pf.pointHeight = -2000.0f;
  world.physics.position[0] = 4.0f;
  world.physics.position[1] = -200.0f;
  // The switch is on from here, while the character only becomes the local player later. The first
  // record thus shows that the switch alone hides nobody.
  GetChrDebugSwitches().playerHide = 1;
  ChrAiSensingInfo plain;
  chr->FillAiSensingInfo(plain);
  EXPECT_FLOAT_EQ(plain.detectionFactor, 1.0f) << "no request, no factor";
  EXPECT_FLOAT_EQ(plain.heights[0], 1.6f);
  EXPECT_FLOAT_EQ(plain.heights[1], 0.4f);
  EXPECT_FLOAT_EQ(plain.position[0], 4.0f);
  EXPECT_EQ(plain.hidden, 0) << "only the local player hides";

  // Model 6050 stretches its second height: 80 below -150, else 50.
  chr->modelId = 6050;
  chr->local = true;
  ChrAiSensingInfo asked;
  asked.request = 1;
  chr->FillAiSensingInfo(asked);
  EXPECT_FLOAT_EQ(asked.detectionFactor, 0.75f) << "mode 0: the kind-7 cut of 90 % is left out";
  ChrAiSensingInfo wide;
  wide.request = 1, wide.mode = 1;
  chr->FillAiSensingInfo(wide);
  // The largest cut wins and the cuts are not combined: 90 and 25 give 1 - 0.90 = 0.1, where
  // multiplying them would give 0.075.
  EXPECT_FLOAT_EQ(wide.detectionFactor, 0.1f);
  // At y = -200 the stretch is 80, added to the capsule's radius: 0.4 + 80 = 80.4.
  EXPECT_FLOAT_EQ(asked.heights[1], 80.4f);
  EXPECT_EQ(asked.hidden, 1);
  // Exactly -150 is not below the limit, so the smaller stretch applies: 0.4 + 50 = 50.4.
  world.physics.position[1] = -150.0f;
  ChrAiSensingInfo high;
  chr->FillAiSensingInfo(high);
  EXPECT_FLOAT_EQ(high.heights[1], 50.4f);
  ctrl.havokChara = nullptr;
  EXPECT_FLOAT_EQ(chr->GetPhysicsHeightA(), 0.0f) << "no physics character";
  EXPECT_FLOAT_EQ(chr->GetPhysicsHeightB(), 0.0f);
  // The controller is a local of this test, while the character lives on until TearDown.
  chr->ctrl = nullptr;
}

TEST_F(ChrFrameMembers, ThinkNoticeAndEventHitParts) {
  int object = 0;
  chr->PassObjectToAiThink(&object);
  EXPECT_EQ(links.thinkObject, nullptr) << "no AI manipulator";
  ChrManipulator ai;
  chr->ai = &ai;
  chr->PassObjectToAiThink(nullptr);
  EXPECT_EQ(links.thinkObject, nullptr);
  chr->PassObjectToAiThink(&object);
  EXPECT_EQ(links.thinkObject, &object);
  // Cleared because the manipulator is a local and the character outlives it.
  chr->ai = nullptr;

  // There are two ways to be an event part. The first needs the event system, a character, a
  // nonzero entity id and a nonzero event value together; rows two to five each take one of these
  // away and get false. Hit type 11 is enough on its own, even with no character and no event
  // system.
  const struct {
    bool events, withChr;
    tl_int32 eventId, eventValue, hitType;
    bool expected;
  } cases[] = {
      {true, true, 5, 1, 0, true},    {false, true, 5, 1, 0, false}, {true, false, 5, 1, 0, false},
      {true, true, 0, 1, 0, false},   {true, true, 5, 0, 0, false},  {false, false, 0, 0, 11, true},
      {true, true, 0, 0, 11, true},
  };
  for (const auto& c : cases) {
    touch.events = c.events;
    chr->eventId = c.eventId;
    world.part.eventValue = c.eventValue;
    world.part.hitType = c.hitType;
    EXPECT_EQ(ChrIns::IsEventHitPart(&world.part, c.withChr ? chr : nullptr), c.expected)
        << c.events << c.withChr << c.eventId << c.eventValue << c.hitType;
  }
  // The last row left hit type 11 in world.part, so a test that ignored which pointer it was given
  // would answer true here. A part that cannot be read must give false.
  int unreadable = 0;
  EXPECT_FALSE(ChrIns::IsEventHitPart(&unreadable, chr));
  EXPECT_FALSE(ChrIns::IsEventHitPart(nullptr, chr));
}

TEST_F(ChrFrameMembers, TendencyEffectsPickTheBehaviourIds) {
  MemberGameData data;
  SetRuleGameDataLink(&data);
  chr->chrType = 8;
  // The top byte of the map id is the area number and the array starts at area 1: 0x02010000 is
  // area 2, index 1.
  data.qwc.areaTendency[1].x = 200.0f;  // area number 2
  data.qwc.character.x = -200.0f;
  data.mapId = 0x02010000;
  chr->UpdateTendencyEffects();
  // Column 3 at level 0 in table B (the area's): step 2; at level 8 in table A: step -2.
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[0], 232);
  // Slot 0 holds the behaviour of the area's tendency, slot 1 the one of the character's own.
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[1], 337);
  // Area 9 reads the block's fallback word (0.0 here): a neutral tendency.
  data.mapId = 0x09000000;
  chr->UpdateTendencyEffects();
  // A neutral tendency has to overwrite the 232 of the previous update with -1, or the effect of
  // the area just left would stay.
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[0], -1);
  // An enemy kind takes the area's table only.
  chr->chrType = 4;
  data.mapId = 0x02000000;
  chr->UpdateTendencyEffects();
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[0], 208);
  // The 337 of the earlier updates must also go: a kind without a tendency of its own clears slot
  // 1 and does not keep the old id.
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[1], -1);
}

// Init has to pick the ids first and apply them afterwards. The picked ids and the applied slots
// are checked separately, since slots applied too early would miss 232 and 337.
TEST_F(ChrFrameMembers, InitAppliesTheBehavioursOfTheTendencyItStartsIn) {
  MemberGameData data;
  SetRuleGameDataLink(&data);
  chr->chrType = 8;
  data.qwc.areaTendency[1].x = 200.0f;
  data.qwc.character.x = -200.0f;
  data.mapId = 0x02010000;
  chr->Init();
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[0], 232);
  EXPECT_EQ(chr->equipEffectCtrl->behaviorIds[1], 337);
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(0), 232);
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(1), 337);
  // The link points at a local, so it is taken out before that local ends.
  SetRuleGameDataLink(nullptr);
}

TEST_F(ChrFrameMembers, TheTendencyEffectsStartOverWithTheCurrentBehaviours) {
  ASSERT_NE(chr->equipEffectCtrl, nullptr);
  // The slots are made only when there are none yet, so the test works whether or not construction
  // already made them.
  if (chr->equipEffectCtrl->GetSlotCount() == 0) {
    ASSERT_TRUE(chr->equipEffectCtrl->InitTwo());
  }
  // The behaviours changed after the controller applied its slots: the reset takes the
  // new ones (until then the slots keep what they applied).
  chr->equipEffectCtrl->behaviorIds[0] = 232;
  chr->equipEffectCtrl->behaviorIds[1] = 337;
  // Writing the ids alone changes no slot; the applied id is still -1 until the reset.
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(0), -1);
  chr->ResetTendencySpEffect();
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(0), 232);
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(1), 337);
  // A behaviour gone from a slot leaves it empty on the next reset.
  chr->equipEffectCtrl->behaviorIds[1] = -1;
  chr->ResetTendencySpEffect();
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(0), 232);
  EXPECT_EQ(chr->equipEffectCtrl->GetAppliedSourceId(1), -1);
  // A character without the controller has nothing to reset.
  QwcSpEffectEquipCtrl* kept = chr->equipEffectCtrl;
  chr->equipEffectCtrl = nullptr;
  chr->ResetTendencySpEffect();
  // Put back so that the character is destroyed with the controller it was built with.
  chr->equipEffectCtrl = kept;
}

TEST_F(ChrFrameMembers, ControllerNoticeResetFlagsAndBytes) {
  ChrActionFlagBlock block;
  // The flag block is a local, while the entry belongs to the fixture; the pointer is cleared
  // again once the notice has been checked.
  entry.actionFlags = &block;
  CountCtrl ctrl;
  NoticeManipulator m;
  chr->ctrl = &ctrl;
  EXPECT_FALSE(chr->NotifyManipulatorIfFlag7());
  // 0x80 is 1 << 7, the flag the notice waits for. The flag alone is not enough: without a
  // manipulator the answer is still false.
  block.actionFlags[0] = 0x80;
  EXPECT_FALSE(chr->NotifyManipulatorIfFlag7()) << "no manipulator";
  ctrl.manipulator = &m;
  EXPECT_TRUE(chr->NotifyManipulatorIfFlag7());
  EXPECT_EQ(m.notices, 1);
  // A delivered notice is also marked in the action frame, as bit 3 of word95.
  EXPECT_EQ(frames.af.word95 & 0x08u, 0x08u);
  entry.actionFlags = nullptr;

  chr->RequestControllerReset();
  EXPECT_EQ(ctrl.resets, 1);

  // The flag table is the ragdoll bone table: bit 0 of each entry's kind byte. The
  // damage side's flagged-part query is the same answer.
  EXPECT_FALSE(chr->ControllerFlagTableBit(0)) << "no table";
  ASSERT_TRUE(HkxPwvMan::Create());
  // The last number of each bone is its kind byte: 1, 2 and 3.
  const std::string bones = reswrite::WriteHkxPwv(1, 0, {{10, -1, 1}, {11, -1, 2}, {12, -1, 3}});
  HkxPwvResCap* table = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c2300", bones.data(), static_cast<tl_uint32>(bones.size()));
  ASSERT_NE(table, nullptr);
  ctrl.ragdollParams = table;
  // Bit 0 is set in kinds 1 and 3 but not in 2, so parts 0 and 2 are flagged and part 1 is not.
  // The indices -1 and 3 lie outside the three bones and must answer false instead of reading past
  // the table.
  const tl_int32 parts[] = {0, 1, 2, -1, 3};
  const bool flagged[] = {true, false, true, false, false};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(chr->ControllerFlagTableBit(parts[i]), flagged[i]) << parts[i];
    EXPECT_EQ(ChrIns::IsFlaggedPart(chr, parts[i]), flagged[i]) << parts[i];
  }
  // This query returns the whole kind byte, 3, where the ones above reduce it to bit 0.
  EXPECT_EQ(ctrl.GetRagdollBoneFlag(2), 3);
  EXPECT_FALSE(ChrIns::IsFlaggedPart(nullptr, 0));
  // The controller lets go of the table before it is released, and the table is released before
  // its manager is destroyed.
  ctrl.ragdollParams = nullptr;
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(table);
  HkxPwvMan::Destroy();

  // Byte A ends up in moveLocked and byte B in moveOnlyInBattle. Both are set and then cleared, so
  // a setter that could only switch on would be caught.
  chr->SetControllerFlagByteA(true);
  chr->SetControllerFlagByteB(1);
  EXPECT_TRUE(ctrl.moveLocked);
  EXPECT_TRUE(ctrl.moveOnlyInBattle);
  chr->SetControllerFlagByteA(false);
  chr->SetControllerFlagByteB(0);
  EXPECT_FALSE(ctrl.moveLocked);
  EXPECT_FALSE(ctrl.moveOnlyInBattle);
  // Locals are destroyed in reverse order, so the manipulator goes before the controller. Clearing
  // the pointer keeps the controller from holding a dead one while it is destroyed.
  ctrl.manipulator = nullptr;

  // The physics steps take the frame time of the last full update (5 x dt for a
  // character on the fifth-frame interval); 1/30 s before one and after a reduced one.
  ChrMotionLinks& motion = GetChrMotionLinks();
  EXPECT_FLOAT_EQ(motion.GetFrameTime(*chr), 0.033333335f);
  chr->frameDt = 5.0f * 0.033333335f;
  EXPECT_FLOAT_EQ(motion.GetFrameTime(*chr), 0.16666667f);
  // A negative frameDt marks the reduced update. It must not reach the physics as a time step, so
  // the answer falls back to 1/30 s.
  chr->frameDt = -1.0f;
  EXPECT_FLOAT_EQ(motion.GetFrameTime(*chr), 0.033333335f);
}

TEST_F(ChrFrameMembers, ModelNavigationAiManipulatorAndActionPoint) {
  MemberModels models;
  SetChrModelLinks(&models);
  EXPECT_EQ(chr->GetModelMdlMtx(), nullptr) << "no model";
  int model = 0;
  chr->model = &model;
  EXPECT_EQ(chr->GetModelMdlMtx(), reinterpret_cast<MdlMtx*>(&models.bones));
  chr->model = nullptr;

  ChrNavPosition& nav = *chr->navPosition;
  // Any non-null address will do for the mesh. Every field gets a value that differs from its
  // reset value, so one left untouched shows up; spare returns to 0, the indices to -1.
  nav.navMesh = &model;
  nav.node = 4, nav.prevNode = 3, nav.spare = 9, nav.ownerIndex = 2, nav.meshId = 7;
  chr->ResetNavPosition();
  EXPECT_EQ(nav.navMesh, nullptr);
  EXPECT_EQ(nav.node, -1);
  EXPECT_EQ(nav.prevNode, -1);
  EXPECT_EQ(nav.spare, 0);
  EXPECT_EQ(nav.ownerIndex, -1);
  EXPECT_EQ(nav.meshId, 7) << "the mesh id stays";

  ChrManipulator* ai = chr->CreateAiManipulator(11, 22);
  ASSERT_NE(ai, nullptr);
  auto* com = static_cast<ComManipulator*>(ai);
  EXPECT_EQ(ai->GetKind(), 6);
  EXPECT_EQ(com->thinkParamIdA, 11);
  EXPECT_EQ(com->thinkParamIdB, 22);
  EXPECT_EQ(com->areaId, -1) << "no layout part";
  EXPECT_EQ(com->placementThinkValue, -1);
  // The manipulator shares the character's navigation position and has no copy of its own, so the
  // test frees it while the character still lives.
  EXPECT_EQ(com->navPosition, chr->navPosition);
  TLDelete(ai);

  EXPECT_EQ(chr->FindActionPointSlotPoint(), nullptr) << "no slot";
  // The slot is sized for two entries and then set up with the same count; the two numbers must
  // agree, since the entries lie in the requested space.
  ChrActPntSlot* slot = chr->attachSys.RequestActPntSlot(ChrActPntSlot::SizeFor(2));
  ASSERT_NE(slot, nullptr);
  slot->Setup(2);
  // The point without the flag comes first, so the search has to pass over a filled entry to reach
  // the one with kLockValid.
  ActPnt dim, lit;
  lit.flags = ActPnt::kLockValid;
  slot->Entries()[0].point = &dim;
  slot->Entries()[1].point = &lit;
  EXPECT_EQ(chr->FindActionPointSlotPoint(), &lit);
  // Both points are locals, while the slot stays with the character until TearDown, so its entries
  // are emptied here.
  slot->Entries()[0].point = slot->Entries()[1].point = nullptr;
}

}  // namespace

}  // namespace chrtest
