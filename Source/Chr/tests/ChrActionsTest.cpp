// A character's actions: attack instances kept alive by their event, throw hits the AI
// hears, special effects under the session's peer rules with packet 34, goods and spell
// launches with their costs, event animations, weapon animation ids and the aim.
#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"

#include <cmath>

#include "Source/GameData/EquipAsm.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrUsability.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/tests/ChrActionTestSupport.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace {

class ChrActionsTest : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    SetChrActionLinks(&links);
    chr = NewActingChr();
  }
  void TearDown() override {
    TLDelete(chr);
    SetChrActionLinks(nullptr);
    GetChrDebugSwitches() = ChrDebugSwitches();
    ruletest::RuleTest::TearDown();
  }
  FakeActionLinks links;
  ActingChr* chr = nullptr;
};

tl_uint32 PacketWord(const std::vector<tl_uint8>& b, int i) {
  return b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | static_cast<tl_uint32>(b[4 * i + 3]) << 24;
}

}  // namespace

TEST_F(ChrActionsTest, AnAttackEventKeepsItsInstanceUntilTheBehaviourChanges) {
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(chr->StartAttack(200001000, 0, 2, 1));
  ASSERT_EQ(links.created.size(), 1u);
  EXPECT_EQ(chr->attackSlots[2].handle, 100);
  EXPECT_TRUE(chr->StartAttack(200001001, 0, 2, 1));
  ASSERT_EQ(links.created.size(), 2u);
  EXPECT_EQ(links.ended, std::vector<tl_int32>{100});
  EXPECT_EQ(chr->attackSlots[2].handle, 101);
  EXPECT_FALSE(chr->StartAttack(200001000, 0, 8, 1));
  EXPECT_FALSE(chr->StartAttack(200001000, 0, -1, 1));  // no slot below 0 either
}

TEST_F(ChrActionsTest, AnAttackChargesTheBehavioursStamina) {
  LoadTable(paramgen::BehaviorParamType(false),
            {{200001000, RuleRow(paramgen::BehaviorParamType(false)).Set("flatCost", 15)}});
  chr->maxStamina = 100, chr->stamina = 100;
  ASSERT_TRUE(chr->StartAttack(200001000, 0, 0, 1));
  EXPECT_EQ(chr->stamina, 85);
  ASSERT_TRUE(chr->StartAttack(200001000, 0, 0, 1));  // kept alive: no second charge
  EXPECT_EQ(chr->stamina, 85);
  ASSERT_TRUE(chr->StartAttack(5, 0, 1, 1));  // no row: no cost
  EXPECT_EQ(chr->stamina, 85);
}

TEST_F(ChrActionsTest, KindSixtyFourLivesForTheWeaponsFrames) {
  LoadTable(paramgen::EquipParamWeaponType(), {{1000, RuleRow(paramgen::EquipParamWeaponType()).Set("attackFrames", 45)},
                                               {2000, RuleRow(paramgen::EquipParamWeaponType())}});
  chr->rightWeapon = 1000;
  ASSERT_TRUE(chr->StartAttack(1, 64, 0, 0));
  EXPECT_FLOAT_EQ(links.created.back().lifeTime, 1.5f);
  chr->rightWeapon = 2000;
  ASSERT_TRUE(chr->StartAttack(1, 64, 1, 0));
  EXPECT_FLOAT_EQ(links.created.back().lifeTime, 10000.0f);
  ASSERT_TRUE(chr->StartAttack(1, 64, 3, 0x20));  // flags bit 5: the fixed weapon id
  EXPECT_EQ(links.created.back().weaponId, 900000);
}

TEST_F(ChrActionsTest, SpecialEffectsFollowThePeerRulesAndGoOutAsPacket34) {
  LoadRows({{700, paramgen::SpEffectRow().Duration(5.0f)}});
  ActingChr* remote = NewActingChr(0x10000001);
  remote->player = remote->remote = true;
  ActingChr* local = NewActingChr(0x10000002);
  local->player = local->local = true;
  chr->netSyncId = 5;
  links.nowMs = 1600;
  EXPECT_FALSE(chr->ApplySpecialEffect(700, remote));
  EXPECT_TRUE(links.packets.empty());
  EXPECT_TRUE(chr->ApplySpecialEffect(700, local));
  ASSERT_EQ(links.packets.size(), 1u);
  EXPECT_EQ(links.packets[0].kind, 34);
  ASSERT_EQ(links.packets[0].bytes.size(), 12u);
  EXPECT_EQ(PacketWord(links.packets[0].bytes, 0), 5u);
  EXPECT_EQ(PacketWord(links.packets[0].bytes, 1), 700u);
  EXPECT_EQ(PacketWord(links.packets[0].bytes, 2), 100u);
  EXPECT_FALSE(chr->ApplySpecialEffect(-1, local));
  // A character without a sync id that is no player refuses; its target would be 0x1FFFF.
  ActingChr* plain = NewActingChr(0x10000003);
  EXPECT_FALSE(plain->ApplySpecialEffect(700, local));
  plain->SendSpecialEffectPacket(700);
  EXPECT_EQ(links.packets.size(), 1u);
  // A client refuses an effect without a source.
  links.sessionState = 6;
  EXPECT_FALSE(chr->ApplySpecialEffect(700, nullptr));
  TLDelete(remote);
  TLDelete(local);
  TLDelete(plain);
}

TEST_F(ChrActionsTest, WhatTheAiHears) {
  const tl_float32 at[4] = {0, 0, 0, 1};
  chr->chrType = 4;
  chr->EmitAiSoundAt(3, 1.0f, at);
  EXPECT_TRUE(links.sounds.empty());
  chr->chrType = 5;
  chr->local = true;
  GetChrDebugSwitches().playerSilence = 1;
  chr->EmitAiSoundAt(3, 1.0f, at);
  EXPECT_TRUE(links.sounds.empty());
  chr->local = false;
  ActingChr* victim = NewActingChr(0x10000004);
  for (tl_int32 kind : {0, 3}) {
    victim->hitEffectKind = kind;
    ASSERT_TRUE(ChrIns::ApplyThrowHit(1, true, chr, victim, 0));
    ASSERT_FALSE(links.sounds.empty());
    EXPECT_EQ(links.sounds.back().kind, 8);
    EXPECT_FLOAT_EQ(links.sounds.back().loudness, kind == 0 ? 10.0f : 5.0f);
  }
  EXPECT_FALSE(ChrIns::ApplyThrowHit(1, false, chr, victim, 0));
  TLDelete(victim);
}

TEST_F(ChrActionsTest, CastWithoutBeginKeepsTheUseAlive) {
  LoadTable(paramgen::MagicType(), {{3000, RuleRow(paramgen::MagicType()).Set("refType", 1).Set("refId", 10)}});
  EXPECT_TRUE(chr->CastMagic(3000, 0, 0, 0));
  EXPECT_TRUE(links.bullets.empty());
  EXPECT_EQ(chr->useRecord.pending, 1);
  EXPECT_EQ(chr->useRecord.lastId, 3000);
  EXPECT_FALSE(chr->CastMagic(3001, 0, 1, 0));
}

// A cast of the spell already cast this frame only keeps that use alive; in a later frame
// (the use record's post-update between) the same spell cast again starts a new use.
TEST_F(ChrActionsTest, SameSpellCastInALaterFrameStartsANewUse) {
  LoadTable(paramgen::MagicType(), {{3000, RuleRow(paramgen::MagicType()).Set("refType", 1).Set("refId", 10)}});
  EXPECT_TRUE(chr->CastMagic(3000, -1, 1, 0));
  const std::size_t first = links.bullets.size();
  ASSERT_GT(first, 0u);
  EXPECT_TRUE(chr->CastMagic(3000, -1, 1, 0));
  EXPECT_EQ(links.bullets.size(), first);
  // A frame that renewed the use keeps its bullet; the next frame without one ends it.
  UseRecord::PostUpdate(chr->useRecord);
  EXPECT_EQ(chr->useRecord.lastId, -1);
  UseRecord::PostUpdate(chr->useRecord);
  EXPECT_TRUE(chr->CastMagic(3000, -1, 1, 0));
  EXPECT_EQ(links.bullets.size(), first + 1);
}

// A spell whose row asks for it is reported online, by the local player only.
TEST_F(ChrActionsTest, FlaggedSpellsAreReportedByTheLocalPlayer) {
  LoadTable(paramgen::MagicType(), {{3000, RuleRow(paramgen::MagicType()).Set("flags44", 0x02)},
                                    {3001, RuleRow(paramgen::MagicType())}});
  EXPECT_TRUE(chr->CastMagic(3000, 0, 1, 0));
  EXPECT_TRUE(links.spellReports.empty());
  chr->local = true;
  chr->useRecord.lastId = -1;
  EXPECT_TRUE(chr->CastMagic(3001, 0, 1, 0));
  EXPECT_TRUE(links.spellReports.empty());
  chr->useRecord.lastId = -1;
  const tl_float32 at[4] = {3.0f, 7.5f, -2.0f, 1.0f};
  const tl_float32 angles[4] = {0.0f, 1.25f, 0.0f, 0.0f};
  chr->SetInitialPlacement(at, angles);
  EXPECT_TRUE(chr->CastMagic(3000, 0, 1, 0));
  ASSERT_EQ(links.spellReports.size(), 1u);
  // The caster goes with the report, so the online layer can read what it keeps of the
  // cast beyond the listed values (its facing angle).
  const FakeActionLinks::SpellReport& report = links.spellReports[0];
  EXPECT_EQ(report.caster, chr);
  tl_float32 physics[4];
  chr->GetPhysicsPosition(physics);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report.position[i], physics[i]) << i;
  EXPECT_EQ(report.height, physics[1]);
  EXPECT_EQ(report.vowType, chr->GetVowType());
  EXPECT_EQ(report.mapId, -1);  // not placed
}

TEST_F(ChrActionsTest, LaunchesDecideByRowAndChargeOnlyWhenDone) {
  LoadRows({{900, paramgen::SpEffectRow().Duration(5.0f)}});
  LoadTable(paramgen::MagicType(), {{10, RuleRow(paramgen::MagicType()).Set("refType", 2).Set("refId", 900)},
                                    {11, RuleRow(paramgen::MagicType())}});
  LoadTable(paramgen::EquipParamGoodsType(),
            {{20, RuleRow(paramgen::EquipParamGoodsType()).Set("refType", 1).Set("refId", 50)}});
  chr->maxStamina = 100, chr->stamina = 100;
  chr->netSyncId = 3;  // an enemy without a sync id refuses every effect
  BehaviorUseRequest r;
  r.magicId = 10;
  r.goodsId = 20;
  r.staminaDelta = -10;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_TRUE(links.bullets.empty());
  EXPECT_TRUE(chr->GetSpecialEffect()->HasEntryWithId(900));
  EXPECT_EQ(chr->stamina, 90);

  BehaviorUseRequest nothing;
  nothing.magicId = 11;
  nothing.staminaDelta = -5;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, nothing));
  EXPECT_EQ(chr->stamina, 85);

  BehaviorUseRequest shot;
  shot.goodsId = 20;
  shot.value = 200;  // a dummy polygon the (absent) model lacks
  shot.staminaDelta = -5;
  EXPECT_FALSE(UseRecord::Start(chr, chr->useRecord, shot));
  EXPECT_EQ(chr->stamina, 85);
  EXPECT_TRUE(links.bullets.empty());
  EXPECT_FALSE(UseRecord::Start(nullptr, chr->useRecord, shot));
}

TEST_F(ChrActionsTest, ASecondBulletWaitsForTheRelease) {
  LoadTable(paramgen::EquipParamGoodsType(),
            {{20, RuleRow(paramgen::EquipParamGoodsType()).Set("refType", 1).Set("refId", 50)}});
  BehaviorUseRequest r;
  r.goodsId = 20;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_EQ(chr->useRecord.bulletEntry, 7);
  EXPECT_EQ(chr->useRecord.pending, 1);
  EXPECT_FALSE(UseRecord::Start(chr, chr->useRecord, r));
  UseRecord::ReleaseBullet(chr->useRecord);
  EXPECT_EQ(links.released, std::vector<tl_int32>{7});
  EXPECT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_EQ(chr->useRecord.bulletEntry, 8);
  // A launch from an item leaves the record's ids as they were.
  UseRecord::ReleaseBullet(chr->useRecord);
  r.fromItem = 1;
  EXPECT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_EQ(chr->useRecord.bulletEntry, -1);
}

// A behaviour use (a time-act behaviour event) launches its row's bullet from the dummy
// polygon the event names; the value is no target. A dummy polygon the model lacks, or a
// behaviour without a row, launches nothing.
TEST_F(ChrActionsTest, ABehaviourUseLaunchesFromItsDummyPolygon) {
  LoadTable(paramgen::BehaviorParamType(false),
            {{200000100, RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 1).Set("refId", 50)}});
  links.dummyPolys[{chr, 990}] = {1, 0, 0, 3, 0, 1, 0, 4, 0, 0, 1, 5};
  ASSERT_TRUE(chr->UseBehavior(200000100, 990, 0, -1, -1, 1, 0));
  ASSERT_EQ(links.bullets.size(), 1u);
  const DmyPolyAttachRecord& shot = links.bullets[0];
  EXPECT_EQ(shot.behaviorId, 200000100);
  EXPECT_EQ(shot.dummyPoly, 990);
  EXPECT_EQ(shot.extra, -1);
  EXPECT_EQ(shot.ownerHandle, chr->GetHandle());
  EXPECT_EQ(chr->useRecord.bulletEntry, 7);
  UseRecord::ReleaseBullet(chr->useRecord);
  EXPECT_FALSE(chr->UseBehavior(200000100, 991, 0, -1, -1, 1, 0));
  // A behaviour without a row launches nothing either.
  EXPECT_FALSE(chr->UseBehavior(200000999, 990, 0, -1, -1, 1, 0));
  EXPECT_EQ(links.bullets.size(), 1u);
}

TEST_F(ChrActionsTest, LaunchRadiusFollowsTheWeapon) {
  LoadTable(paramgen::BulletType(), {{50, RuleRow(paramgen::BulletType()).Set("range", 10.0)}});
  LoadTable(paramgen::EquipParamWeaponType(), {{1000, RuleRow(paramgen::EquipParamWeaponType()).Set("rangeBonus", -20)}});
  BehaviorUseRequest r;
  r.bulletId = 50;
  chr->rightWeapon = -1;
  EXPECT_FLOAT_EQ(BehaviorUseRequest::ComputeLaunchRadius(r, *chr, 1), 10.0f);
  chr->rightWeapon = 0;
  EXPECT_FLOAT_EQ(BehaviorUseRequest::ComputeLaunchRadius(r, *chr, 1), 10.0f);
  chr->rightWeapon = 1000;
  EXPECT_FLOAT_EQ(BehaviorUseRequest::ComputeLaunchRadius(r, *chr, 1), 8.0f);
}

TEST_F(ChrActionsTest, MagicUsesKeepOnlyNegativeDeltasUnderTheSwitch) {
  PlayerGameData data;
  chr->gameData = &data;
  GetChrDebugSwitches().allNoMagicQtyConsume = 1;
  BehaviorUseRequest r;
  r.magicId = 5;
  r.magicUseDelta = -3;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_TRUE(links.magicUses.empty());
  r.magicUseDelta = 2;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  ASSERT_EQ(links.magicUses.size(), 1u);
  EXPECT_EQ(links.magicUses[0].second, 2);
  GetChrDebugSwitches().allNoMagicQtyConsume = 0;
  r.magicUseDelta = -3;
  ASSERT_TRUE(UseRecord::Start(chr, chr->useRecord, r));
  EXPECT_EQ(links.magicUses.back().second, -3);
}

TEST_F(ChrActionsTest, EventAnimationsAndTheThrowChannel) {
  chr->PlayEventAnimation(6000, 1);
  EXPECT_EQ(chr->backup->eventAnimId, 6000);
  EXPECT_EQ(chr->backup->eventAnimLoop, 1);
  EXPECT_TRUE(links.eventModes.empty());  // no action controller
  EXPECT_TRUE(chr->IsPlayingEventAnimation());  // no mediator: the recorded id
  chr->StopEventAnimation();
  EXPECT_EQ(chr->backup->eventAnimId, -1);
  EXPECT_FALSE(chr->IsPlayingEventAnimation());
  EXPECT_EQ(chr->GetEventAnimQueueHandle(), 0xFFFFFFFFu);  // no controller: the null entry

  links.animCtrl = true;
  links.played.clear();
  EXPECT_TRUE(chr->PlaySubEventAnimation(7000));
  ASSERT_EQ(links.played.size(), 2u);
  EXPECT_EQ(links.played[0].id, 0);
  EXPECT_EQ(links.played[0].slot, 28);
  EXPECT_EQ(links.played[1].slot, 12);
  EXPECT_EQ(chr->backup->throwAnimId, 0);
  links.anims = {7000};
  EXPECT_TRUE(chr->PlaySubEventAnimation(7000));
  EXPECT_EQ(chr->backup->throwAnimId, 7000);
}

TEST_F(ChrActionsTest, ASkippedCharacterKeepsItsRecordedEventAnimation) {
  links.animCtrl = true;  // a mediator whose handles are no longer active
  chr->PlayEventAnimation(6000, 0);
  ASSERT_NE(chr->GetEntry(), nullptr);
  chr->GetEntry()->state = WorldChrEntry::kStateActive;
  chr->skipLevel = 0;
  EXPECT_FALSE(chr->IsPlayingEventAnimation());
  chr->skipLevel = 2;
  EXPECT_TRUE(chr->IsPlayingEventAnimation());
  EXPECT_TRUE(chr->HasEventAnimation());
  // A generated character without its suspend bit counts the recorded id as well.
  chr->skipLevel = 0;
  chr->GetEntry()->flags = static_cast<tl_uint8>(chr->GetEntry()->flags | WorldChrEntry::kGenerate);
  EXPECT_TRUE(chr->IsPlayingEventAnimation());
  chr->GetEntry()->flags = static_cast<tl_uint8>(chr->GetEntry()->flags & ~WorldChrEntry::kGenerate);
  // The per-frame step stops an event animation whose handle died.
  chr->skipLevel = 0;
  chr->UpdateEventAnimation();
  EXPECT_EQ(chr->backup->eventAnimId, -1);
  EXPECT_FALSE(chr->HasEventAnimation());
  // The throw channel's stop leaves a thrown-dead node's state alone.
  ThrowNode node;
  ThrowNode::Init(&node, chr, false);
  chr->throwNode = &node;
  EXPECT_TRUE(chr->PlaySubEventAnimation(0));
  node.state = 2;
  chr->UpdateSubEventAnimation();
  EXPECT_EQ(node.state, 0);
  EXPECT_EQ(chr->backup->throwAnimId, -1);
  EXPECT_TRUE(chr->PlaySubEventAnimation(0));
  node.state = 6;
  chr->UpdateSubEventAnimation();
  EXPECT_EQ(node.state, 6);
  chr->throwNode = nullptr;
}

// The recorder's UP word: a playing throw channel gives the throw form (its first handle's
// id, -1 for the empty handle, and the entry flags' low two bits), else a playing event
// animation the event form, else the machine's word as it is.
TEST_F(ChrActionsTest, TheReplayUpWordTakesTheThrowThenTheEventForm) {
  links.animCtrl = true;
  links.anims = {3000};
  // An active, updated character: only its handles tell whether it plays.
  ASSERT_NE(chr->GetEntry(), nullptr);
  chr->GetEntry()->state = WorldChrEntry::kStateActive;
  chr->skipLevel = 0;
  const tl_uint32 machine = 0x10020005u;
  EXPECT_EQ(ReplayRecorder::UpWordOf(*chr, machine), machine);
  chr->PlayEventAnimation(7000, 0);
  ASSERT_EQ(chr->eventAnimHandles[0].slot, 24);
  ASSERT_TRUE(chr->PlaySubEventAnimation(3000));
  ASSERT_EQ(chr->subEventAnimHandles[0].slot, 28);
  struct Case {
    bool event, throwFirst, throwSecond, emptyThrowHandle;
    tl_uint32 eventFlags, throwFlags, word;
  };
  const Case cases[] = {
      {false, false, false, false, 0, 0, machine},
      {true, false, false, false, 0, 0, 0xC0001B58u},
      {true, false, false, false, 0x0102, 0, 0xE0001B58u},  // only the low two bits count
      {true, false, false, false, 3, 0, 0xF0001B58u},
      {true, true, false, false, 3, 1, 0x90000BB8u},        // the throw before the event
      {false, false, true, false, 0, 2, 0xA0000BB8u},       // the second handle plays
      {false, false, true, true, 0, 0, 0x8FFFFFFFu},        // the first handle is empty
  };
  for (const Case& c : cases) {
    links.activeSlots = {{24, c.event}, {10, false}, {28, c.throwFirst}, {12, c.throwSecond}};
    links.entryFlags = {{24, c.eventFlags}, {28, c.throwFlags}, {30, 0u}};
    const ChrPlayHandle kept = chr->subEventAnimHandles[0];
    if (c.emptyThrowHandle) chr->subEventAnimHandles[0] = ChrPlayHandle();
    EXPECT_EQ(ReplayRecorder::UpWordOf(*chr, machine), c.word) << std::hex << c.word;
    chr->subEventAnimHandles[0] = kept;
  }
  // Form words keep the low 28 bits of the id.
  EXPECT_EQ(ReplayRecorder::FormWord(ReplayRecorder::kEventForm, 0x12345678, 2), 0xE2345678u);
  EXPECT_EQ(ReplayRecorder::FormWord(ReplayRecorder::kThrowForm, -1, 0), 0x8FFFFFFFu);
}

// A replayed throw or event word plays its animation on the ghost as an event animation;
// an id the ghost's animations do not hold (a missing machine's -1 word reads as one) is
// ignored.
TEST_F(ChrActionsTest, TheReplayPlaysOnlyAnimationsTheGhostKnows) {
  links.anims = {7000};
  ReplayManipulatorLinks& replay = GetReplayManipulatorLinks();
  replay.PlayEventAnimation(*chr, 0x0FFFFFFF);
  EXPECT_EQ(chr->backup->eventAnimId, -1);
  EXPECT_TRUE(links.played.empty());
  replay.PlayEventAnimation(*chr, 7000);
  EXPECT_EQ(chr->backup->eventAnimId, 7000);
  ASSERT_EQ(links.played.size(), 2u);
  EXPECT_EQ(links.played[0].id, 7000);
  EXPECT_EQ(links.played[0].slot, 24);
}

TEST_F(ChrActionsTest, WeaponAnimationIds) {
  LoadRows({{167, paramgen::SpEffectRow().Duration(-1.0f).Kind(167)}});
  links.animCtrl = true;
  EXPECT_EQ(chr->ResolveWeaponAnimId(1, 3000), 3000);
  links.anims = {233000};
  EXPECT_EQ(chr->ResolveWeaponAnimId(1, 3000), 233000);
  EXPECT_EQ(chr->ResolveWeaponAnimId(0, -5), -5);

  chr->rightWeapon = 900000;
  links.anims = {1173000};
  EXPECT_EQ(chr->ResolveWeaponAnimId(1, 3000), 3000);  // state 167 not active
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(167, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  chr->GetSpecialEffect()->Update(1.0f / 30.0f, false);
  EXPECT_EQ(chr->ResolveWeaponAnimId(1, 3000), 1173000);

  chr->rightWeapon = -1;
  chr->animTable->holdMode = 1;
  EXPECT_EQ(chr->GetHandCategory(-1), 1);
  links.anims = {13000};
  EXPECT_EQ(chr->ResolveWeaponAnimId(-1, 3000), 13000);
  chr->animTable->holdMode = 3;
  EXPECT_EQ(chr->GetHandCategory(-1), 23);
  EXPECT_EQ(chr->GetHandCategory(4), -1);
}

TEST_F(ChrActionsTest, DummyPolygonsWithoutAModel) {
  tl_float32 p[4] = {9, 9, 9, 9}, m[12];
  chr->GetDummyPolyPosition(10, p);
  EXPECT_EQ(std::vector<tl_float32>(p, p + 4), (std::vector<tl_float32>{0, 0, 0, 1}));
  chr->GetDummyPolyMatrix(10, m);
  EXPECT_EQ(std::vector<tl_float32>(m, m + 12), (std::vector<tl_float32>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(chr->GetDummyPolyMatrices(m, 10, 1), 0);
  EXPECT_FALSE(chr->HasDummyPoly(10));
  tl_float32 t[16] = {};
  EXPECT_EQ(chr->FindDummyPolyTransform(10, t), 0);
  chr->GetDummyPolyTransform(10, t);
  EXPECT_EQ(std::vector<tl_float32>(t, t + 16), (std::vector<tl_float32>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  // With one: the transposed 3x4 matrix, the position in the last row.
  links.dummyPolys[{chr, 10}] = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30};
  EXPECT_EQ(chr->FindDummyPolyTransform(10, t), 1);
  EXPECT_EQ(std::vector<tl_float32>(t, t + 16), (std::vector<tl_float32>{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 10, 20, 30, 1}));
}

TEST_F(ChrActionsTest, LaunchTransforms) {
  tl_float32 out[12];
  // No dummy polygon: the physics position (here the initial one) with identity axes.
  chr->initialPosition[0] = 4, chr->initialPosition[1] = 5, chr->initialPosition[2] = 6;
  chr->GetLaunchTransform(out, 20, 1.0f, 0.5f, false);
  EXPECT_EQ(std::vector<tl_float32>(out, out + 12), (std::vector<tl_float32>{1, 0, 0, 4, 0, 1, 0, 5, 0, 0, 1, 6}));
  EXPECT_TRUE(links.rays.empty());  // only the local player's launch is tested against walls
  // Fixed: the dummy polygon's matrix mirrored by (-1, 1, -1).
  links.dummyPolys[{chr, 20}] = {1, 2, 3, 7, 4, 5, 6, 8, 7, 8, 9, 9};
  chr->GetLaunchTransform(out, 20, 1.0f, 0.5f, true);
  EXPECT_EQ(std::vector<tl_float32>(out, out + 12), (std::vector<tl_float32>{-1, 2, -3, 7, -4, 5, -6, 8, -7, 8, -9, 9}));
  // The local player's launch point is pulled in front of a wall.
  chr->local = true;
  links.rayHit = true;
  links.rayHitAt[0] = 1, links.rayHitAt[1] = 8, links.rayHitAt[2] = 2;
  chr->GetLaunchTransform(out, 20, 1.0f, 0.5f, true);
  EXPECT_EQ(links.rays, std::vector<tl_int32>{42});
  EXPECT_EQ(out[3], 1.0f);
  EXPECT_EQ(out[11], 2.0f);
}

TEST_F(ChrActionsTest, ThrowAttackAimsAtThePartnersDummyPolygon) {
  ActingChr* partner = NewActingChr(0x10000005);
  partner->initialPosition[0] = 1, partner->initialPosition[1] = 0, partner->initialPosition[2] = 1;
  ThrowNode node;
  ThrowNode::Init(&node, chr, false);
  chr->throwNode = &node;
  EXPECT_FALSE(chr->StartThrowAttack(9, 3));  // no partner
  node.pairHandle = 0x10000005;
  links.chrs[0x10000005] = partner;
  links.dummyPolys[{partner, 3}] = {1, 0, 0, 2, 0, 1, 0, 1, 0, 0, 1, 4};
  ASSERT_TRUE(chr->StartThrowAttack(9, 3));
  ASSERT_EQ(links.throws.size(), 1u);
  EXPECT_EQ(links.throws[0].partner, partner);
  EXPECT_EQ(links.throws[0].offset, (std::vector<tl_float32>{1, 1, 3, 0}));
  ASSERT_TRUE(chr->StartThrowAttack(9, 0));  // dummy polygon 0: no offset
  EXPECT_EQ(links.throws[1].offset, (std::vector<tl_float32>{0, 0, 0, 0}));
  chr->throwNode = nullptr;
  TLDelete(partner);
}

class AimLimitLinks : public FakeActionLinks {
 public:
  void GetAimLimits(const ChrIns&, tl_int8 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = limits[i];
  }
  tl_int8 limits[4] = {-1, -1, -1, -1};
};

TEST_F(ChrActionsTest, AimPitchLimits) {
  AimLimitLinks aim;
  SetChrActionLinks(&aim);
  EXPECT_FLOAT_EQ(chr->ClampAimPitch(0.7f), 0.7f);  // switched off
  aim.deathWord = 0x08;
  EXPECT_FLOAT_EQ(chr->ClampAimPitch(0.7f), 0.7f);  // all limits -1
  aim.limits[0] = 30, aim.limits[2] = 0, aim.limits[3] = 0;
  EXPECT_FLOAT_EQ(chr->ClampAimPitch(0.7f), 0.5235988f);
  aim.limits[0] = -1, aim.limits[2] = 5, aim.limits[3] = 5;
  EXPECT_FLOAT_EQ(chr->ClampAimPitch(0.05f), 0.0f);
  EXPECT_FLOAT_EQ(chr->ClampAimPitch(0.2f), 0.2f);
}

TEST_F(ChrActionsTest, AimTowardTargetsAndFreeAim) {
  const tl_float32 m[12] = {1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0};  // dummy polygon at (0, 1, 0)
  tl_float32 out[12];
  // Physics angles 0: forward is -Z. A target ahead is aimed at.
  links.hasTarget = true;
  links.target[0] = 0, links.target[1] = 1, links.target[2] = -10, links.target[3] = 1;
  chr->ComputeAimTransform(out, m, 5.0f, 0.5f);
  EXPECT_NEAR(out[10], -1.0f, 1e-5f);
  EXPECT_NEAR(out[7], 1.0f, 1e-6f);
  // A target behind: the default aim, along the body's forward (r below the distance to
  // the body: forward itself).
  links.target[2] = 10;
  links.target[0] = 3;
  chr->ComputeAimTransform(out, m, 0.5f, 0.5f);
  EXPECT_NEAR(out[2], 0.0f, 1e-5f);
  EXPECT_NEAR(out[10], -1.0f, 1e-5f);

  // Free aim without a ray hit: L along R's third column from S = R's origin + 0.8 z.
  const tl_float32 ref[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const tl_float32 dm[12] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0};  // launch point (1, 0, 0)
  chr->ComputeFreeAimTransform(ref, dm, out, 10.0f);
  const tl_float32 tx = -1.0f, tz = 10.8f, len = std::sqrt(tx * tx + tz * tz);
  EXPECT_NEAR(out[2], tx / len, 1e-5f);
  EXPECT_NEAR(out[10], tz / len, 1e-5f);
  EXPECT_EQ(links.rays, std::vector<tl_int32>{24});
  // A hit nearer than L is the target.
  links.rayHit = true;
  links.rayHitAt[0] = 1, links.rayHitAt[1] = 0, links.rayHitAt[2] = 0.8f, links.rayHitAt[3] = 1;
  chr->ComputeFreeAimTransform(ref, dm, out, 10.0f);
  EXPECT_NEAR(out[0 * 4 + 2], 0.0f, 1e-5f);
  EXPECT_NEAR(out[10], 1.0f, 1e-5f);
}

}  // namespace chrtest

namespace chrtest {

// A goods item or spell asked for by id (the HUD's shortcut boxes): the rules see the
// character's CHR_TYPE as the use kind; a key item, an id without a row and a spell
// without game data are refused.
TEST_F(ChrActionsTest, GoodsAndSpellsAskedByIdFollowTheCharacter) {
  const paramgen::RuleParamType& goods = paramgen::EquipParamGoodsType();
  LoadTable(goods, {{300, RuleRow(goods).Set("useFlags", 0x01).Set("chrKindMask", 0xFF)},
                    {301, RuleRow(goods).Set("useFlags", 0x04).Set("chrKindMask", 0xFF)},
                    {302, RuleRow(goods).Set("useFlags", 0x05).Set("chrKindMask", 0xFF).Set("goodsType", 1)}});
  const struct {
    tl_int32 chrType, goodsId;
    bool usable;
  } cases[] = {{0, 300, true}, {0, 301, false}, {1, 300, false}, {1, 301, true}, {0, 302, false}, {0, 303, false}};
  for (const auto& c : cases) {
    chr->chrType = c.chrType;
    EXPECT_EQ(IsGoodsUsableByChr(*chr, c.goodsId, -1), c.usable) << c.chrType << " " << c.goodsId;
  }
  chr->chrType = 0;
  LoadTable(paramgen::MagicType(), {{3000, RuleRow(paramgen::MagicType())}});
  EXPECT_FALSE(IsMagicUsableByChr(*chr, 3000, -1, -1));
  EXPECT_FALSE(IsMagicUsableByChr(*chr, 3001, -1, -1));
}

// The usability rules see a character's equipment assembly: goods that ask for no armour
// (restriction 12) or an empty first protector slot (11) follow what it wears; a character
// without an assembly wears nothing the rules can see.
TEST_F(ChrActionsTest, GoodsThatAskAboutArmourSeeTheCharactersAssembly) {
  class DressedChr : public ActingChr {
   public:
    const void* GetChrAsmConst() const override { return dressed ? &assembly : nullptr; }
    ChrAsm assembly;
    bool dressed = true;
  };
  DressedChr* dressed = new (16, TLGetDefaultHeap()) DressedChr();
  const paramgen::RuleParamType& goods = paramgen::EquipParamGoodsType();
  LoadTable(goods, {{310, RuleRow(goods).Set("useFlags", 0x01).Set("chrKindMask", 0xFF).Set("armourRestriction", 12)},
                    {311, RuleRow(goods).Set("useFlags", 0x01).Set("chrKindMask", 0xFF).Set("armourRestriction", 11)}});
  const tl_int32 bare[4] = {900000, 901000, 902000, 903000};
  const struct {
    const char* what;
    tl_int32 goodsId;
    tl_int32 slot;  // the protector slot (0 helm .. 3) given a piece, -1 none
    bool dressed;
    bool usable;
  } cases[] = {
      {"no armour: bare protectors", 310, -1, true, true},
      {"no armour: a helm worn", 310, 0, true, false},
      {"no armour: leggings worn", 310, 3, true, false},
      {"empty first slot: leggings worn", 311, 3, true, true},
      {"empty first slot: a helm worn", 311, 0, true, false},
      {"no assembly", 310, -1, false, false},
  };
  for (const auto& c : cases) {
    for (tl_int32 i = 0; i < 4; ++i) dressed->assembly.SetEquipId(ChrAsm::kSlotHelmet + i, bare[i]);
    if (c.slot >= 0) dressed->assembly.SetEquipId(ChrAsm::kSlotHelmet + c.slot, 10000 + 1000 * c.slot);
    dressed->dressed = c.dressed;
    EXPECT_EQ(IsGoodsUsableByChr(*dressed, c.goodsId, -1), c.usable) << c.what;
  }
  TLDelete(dressed);
}

// A spell shot by an event command needs one use of its magic (game data) and the cost
// word's MP; another behaviour kind needs neither.
TEST_F(ChrActionsTest, ShootingASpellNeedsItsUsesAndMp) {
  const paramgen::RuleParamType& beh = paramgen::BehaviorParamType(false);
  LoadTable(beh, {{200000001, RuleRow(beh).Set("category", 3).Set("costWord", 10)},
                  {200000002, RuleRow(beh).Set("category", 0).Set("costWord", 10)}});
  const tl_float32 at[4] = {0, 0, 0, 1}, angles[4] = {};
  chr->maxMp = chr->mp = 50;
  EXPECT_FALSE(chr->ShootBehaviorAt(200000001, at, angles, 0, 3000));  // no game data: no uses
  EXPECT_TRUE(chr->ShootBehaviorAt(200000002, at, angles, 0, 3000));
  chr->mp = 5;
  EXPECT_TRUE(chr->ShootBehaviorAt(200000002, at, angles, 0, 3000));
  EXPECT_FALSE(chr->ShootBehaviorAt(200000003, at, angles, 0, 3000));  // no row

  // The selected goods and magic: nothing current, nothing usable.
  EXPECT_FALSE(chr->CanUseSelectedGoods());
  EXPECT_EQ(chr->GetSelectedGoodsUseAnim(), 255);
  EXPECT_EQ(chr->GetSelectedMagicUseAnim(), -1);
  // The action environment's queries 227, 231 and 233 ask the same.
  ActionCtrlLinks actionLinks;
  EXPECT_EQ(actionLinks.AskChr(*chr, ActionChrFact::SpellClass, 0), -1);
  EXPECT_EQ(actionLinks.AskChr(*chr, ActionChrFact::GoodsClass, 0), 255);
  EXPECT_EQ(actionLinks.AskChr(*chr, ActionChrFact::GoodsUseTest, 0), 0);
}

}  // namespace chrtest
