// The player character: construction by kind, the statistics from the game data, the
// update's weight class, selections and timers, the equipment answers, the model choices,
// the packets and signs, and the special-effect triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <tuple>

#include "ApplicationLibrary/VaRerez/VaRerezManager.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/DbgMenuChrAsm.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/VaRerezAction.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"
#include "Source/Chr/tests/PlayerTestSupport.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/Event/OwnBloodStain.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/HudRecords.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Param/Solo/AttackInfo.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"
#include "tools/rcdwrite/RcdWriter.h"

namespace {

using namespace NS_ZARN;
using playertest::FakePlayerLinks;
using playertest::GetLe32;
using playertest::ParamTables;
using playertest::PutLe32;

// Real manipulators for every kind the test asks (the base form for the pad).
class ManipulatorLinks : public ChrCtrlLinks {
 public:
  ChrManipulator* CreateManipulator(ChrIns&, tl_int32 kind, tl_int32, tl_int32) override {
    kinds.push_back(kind);
    return kind == ChrManipulator::kKindPad ? new (16, TLGetDefaultHeap()) ChrManipulator() : nullptr;
  }
  std::vector<tl_int32> kinds;
};

// The editor goes before the page it hangs under.
void DeleteOwnedEditor(PlayerIns* p) {
  TLDelete(p->debugChrAsm);
  p->debugChrAsm = nullptr;
}

// The player's game data: its words come from the fake links; the rules read its
// parameter record (all stats 0).
PlayerGameData* FakeData() {
  static PlayerGameData data;
  return &data;
}
const int kPeerTokens[4] = {};
const void* Peer(int i) { return &kPeerTokens[i]; }

class PlayerTest : public chrtest::BlockChrTest {
 protected:
  void SetUp() override {
    BlockChrTest::SetUp();
    SetChrCtrlLinks(&ctrlLinks);
    SetPlayerInsLinks(&links);
  }
  void TearDown() override {
    if (man) man->localPlayer = nullptr;
    players_.clear();
    SetPlayerInsLinks(nullptr);
    BlockChrTest::TearDown();
  }

  PlayerIns* Make(tl_int32 playerNo, tl_int32 kind, tl_int32 chrType = 0, PlayerGameData* data = nullptr,
                  const void* peer = nullptr, const MsbPartRef* part = nullptr, tl_int32 partIndex = -1,
                  tl_int32 syncId = -1) {
    PlayerIns* p = new (16, TLGetDefaultHeap())
        PlayerIns(nullptr, nullptr, -1, playerNo, kind, chrType, data, peer, part, partIndex, syncId);
    players_.emplace_back(p, [](PlayerIns* q) { TLDelete(q); });
    return p;
  }
  PlayerIns* MakeLocal(PlayerGameData* data = FakeData()) {
    PlayerIns* p = Make(0, 4, 0, data);
    man->localPlayer = p;
    return p;
  }

  ManipulatorLinks ctrlLinks;
  FakePlayerLinks links;
  std::vector<std::unique_ptr<PlayerIns, void (*)(PlayerIns*)>> players_;
};

// ---- the class

TEST_F(PlayerTest, AiDrivenPlayerNumbers) {
  struct Case {
    tl_int32 no;
    bool ai;
  };
  const Case cases[] = {{10000000, true}, {10000039, true}, {10000040, false}, {9999999, false}, {0, false}};
  for (const Case& c : cases) {
    PlayerIns* p = Make(c.no, 4);
    EXPECT_EQ(p->IsNpcPlayer(), c.ai) << c.no;
    EXPECT_EQ(p->Query42(), c.ai) << c.no;
    EXPECT_EQ(p->HasPlayerCharacterId(), c.ai) << c.no;
  }
}

TEST_F(PlayerTest, ManipulatorsByKind) {
  EXPECT_EQ(Make(0, 4)->GetOwnManipulator(), nullptr);
  EXPECT_EQ(Make(0, 7)->GetOwnManipulator(), nullptr);
  PlayerIns* base = Make(0, 0);
  ASSERT_NE(base->GetOwnManipulator(), nullptr);
  EXPECT_EQ(base->GetOwnManipulator()->GetKind(), ChrManipulator::kKindBase);
  EXPECT_EQ(base->GetActiveManipulator(), base->GetOwnManipulator());
  PlayerIns* ai = Make(10000001, 6, 5, FakeData(), nullptr, nullptr, -1, 5);
  ASSERT_NE(ai->aiManipulator, nullptr);
  ASSERT_NE(ai->netAiManipulator, nullptr);
  EXPECT_EQ(ai->GetActiveManipulator(), ai->aiManipulator);
  EXPECT_EQ(ai->GetAiManipulator(), ai->aiManipulator);
}

TEST_F(PlayerTest, AiPlayerPastThePartListGetsNoPart) {
  const MsbView* layout = Load(Enemies(6));  // part i at x = i
  ASSERT_NE(layout, nullptr);
  const tl_int32 count = layout->GetEntryCount(kMsbParts);
  ASSERT_EQ(count, 6);
  MsbPartRef ref;
  ref.layout = layout;
  ref.part = layout->GetEntry(kMsbParts, 5);
  PlayerIns* placed = Make(10000002, 6, 5, FakeData(), nullptr, &ref, 5, 7);
  EXPECT_EQ(placed->initialPosition[0], 5.0f);
  EXPECT_EQ(placed->GetPhysicsDesc().position[0], 5.0f);
  // The part's entity id and draw groups.
  EXPECT_EQ(placed->eventEntityId, 105);
  EXPECT_EQ(placed->drawGroup.words[1], static_cast<tl_uint32>(layout->ReadS32(ref.part.offset + 0x3C)));
  // One past the list's last entry: no part, the manipulators made without one, the
  // start at zero.
  PlayerIns* past = Make(10000003, 6, 5, FakeData(), nullptr, &ref, count, 7);
  EXPECT_NE(past->aiManipulator, nullptr);
  EXPECT_NE(past->netAiManipulator, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(past->initialPosition[i], 0.0f);
  EXPECT_EQ(past->GetPhysicsDesc().position[0], 0.0f);
  EXPECT_EQ(past->GetPhysicsDesc().groupA, 2);  // AI-driven, not special
  EXPECT_EQ(past->eventEntityId, -1);
}

TEST_F(PlayerTest, LoadStatsClampsStaminaToMinus100First) {
  links.words = {{16, 500}, {12, 400}, {28, 50}, {24, 60}, {44, 100}, {40, -200}, {248, 30}};
  PlayerIns* p = Make(0, 4, 0, nullptr);  // no game data: nothing happens
  p->maxHp = 33;
  p->maxStamina = 44;
  EXPECT_EQ(p->GetBaseMaxHp(), 33);
  EXPECT_EQ(p->GetBaseMaxMp(), 33);  // kept: #47 answers maxHp too without game data
  EXPECT_EQ(p->GetBaseMaxStamina(), 44);
  p->stamina = -150;
  p->debugFlags2 = 0x04;                   // No Stamina Consume blocks the lower value
  p->LoadStatsFromGameData();
  EXPECT_EQ(p->stamina, -150);
  p->gameData = FakeData();
  p->LoadStatsFromGameData();
  EXPECT_EQ(p->maxHp, 500);
  EXPECT_EQ(p->hp, 400);
  EXPECT_EQ(p->maxMp, 50);
  EXPECT_EQ(p->mp, 50);
  EXPECT_EQ(p->maxStamina, 100);
  EXPECT_EQ(p->stamina, -100);  // not -50 (the setter's floor) and not -150
}

TEST_F(PlayerTest, AnInvalidPeerHandleIsTakenAsLocal) {
  links.members = true;
  links.words = {{16, 700}, {12, 700}};
  PlayerIns* invalid = Make(2, 4, 0, FakeData(), nullptr);
  EXPECT_EQ(invalid->maxHp, 700);             // the local path loads the statistics
  EXPECT_EQ(invalid->joinGraceTimer, 0.0f);
  ASSERT_EQ(links.sent.size(), 1u);           // and sends the status packet
  EXPECT_EQ(links.sent[0].kind, kPlayerPacketStatus);
  ASSERT_EQ(links.sent[0].bytes.size(), 112u);
  EXPECT_EQ(GetLe32(links.sent[0].bytes.data() + 88), 0u);  // the identity word goes out 0
  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  EXPECT_EQ(remote->maxHp, 1);
  EXPECT_EQ(remote->joinGraceTimer, 10.0f);
  EXPECT_TRUE(remote->IsUntargetable(false));
  EXPECT_EQ(links.sent.size(), 1u);
}

TEST_F(PlayerTest, PhysicsDescriptionOfTheLocalPadPlayer) {
  Make(0, ChrManipulator::kKindPad, 0, FakeData());
  ASSERT_EQ(links.physics.size(), 1u);
  const PlayerPhysicsDesc& d = links.physics[0];
  EXPECT_EQ(d.value60, 60.0f);
  EXPECT_EQ(d.capsuleHeight, 1.5f);
  EXPECT_EQ(d.capsuleRadius, 0.4f);
  EXPECT_EQ(d.value0, 0.0f);
  EXPECT_EQ(d.value1, 1.0f);
  EXPECT_EQ(d.groupA, 1);
  EXPECT_EQ(d.groupB, 40);
  EXPECT_EQ(d.flagByte, 44);
  Make(0, 2, 3);  // special type, not AI-driven
  EXPECT_EQ(links.physics.back().groupA, 53);
  EXPECT_EQ(links.physics.back().groupB, 53);
  EXPECT_EQ(links.physics.back().flagByte, 12);
  Make(10000003, 4, 4);  // special type, AI-driven
  EXPECT_EQ(links.physics.back().groupA, 4);
  EXPECT_EQ(links.physics.back().groupB, 40);
}

// ---- the update

TEST_F(PlayerTest, LoadClassBands) {
  struct Case {
    tl_float32 r;
    bool s102, s115;
    tl_int32 want;
  };
  const Case cases[] = {{0.5f, false, false, 2}, {0.25f, false, false, 1}, {0.25f, false, true, 0},
                        {0.51f, false, false, 3}, {1.0f, false, false, 3},  {1.01f, false, false, 4},
                        {0.1f, true, false, 4}};
  for (const Case& c : cases) EXPECT_EQ(PlayerLoadClass(c.r, c.s102, c.s115), c.want) << c.r;
  EXPECT_EQ(PlayerLoadBlendRate(0.2f, 0), 0.0f);
  EXPECT_FLOAT_EQ(PlayerLoadBlendRate(0.2f, 1), 0.8f);
  EXPECT_FLOAT_EQ(PlayerLoadBlendRate(0.75f, 3), 0.5f);
}

TEST_F(PlayerTest, WeightClassOfTheLocalPlayer) {
  PlayerIns* p = MakeLocal();
  links.weight = 20.0f;  // capacity 1.0 x (0 + 40)
  p->UpdateWeightClass(0.1f);
  EXPECT_EQ(p->loadClass, 2);
  EXPECT_EQ(p->weightClassTimer, 1.0f);
  // A load factor of 0 gives capacity 0: no division, load class 0.
  links.loadFactor = 0.0f;
  p->weightClassTimer = 0.0f;
  p->UpdateWeightClass(0.1f);
  EXPECT_EQ(p->loadClass, 0);
  EXPECT_EQ(p->loadSpeedFactor, 1.0f);
  EXPECT_EQ(p->Query169(), 0);
  // The timer runs a second between steps.
  links.loadFactor = 1.0f;
  p->UpdateWeightClass(0.5f);
  EXPECT_EQ(p->loadClass, 0);
  EXPECT_EQ(p->weightClassTimer, 0.5f);
}

// Update step 4: the weapons' categories (row byte 227) and the right weapon's hold byte
// (235) go into the animation table; a change tells the menus the local arm style once.
TEST_F(PlayerTest, WeaponCategoriesReachTheAnimationTable) {
  paramgen::RowBuilder sword;
  sword.Size(260);
  sword.At(226).U8(1).At(227).U8(3).At(235).U8(9);
  ParamTables::Load(u"EquipParamWeapon", {{1000, sword}}, 260);
  PlayerIns* p = MakeLocal();
  ASSERT_NE(p->animTable, nullptr);
  links.equipAsm.equipIds[1] = 1000;  // the game data's right weapon
  p->Update(1.0f / 30.0f);
  EXPECT_EQ(p->animTable->baseAnimIds[0], -1);
  EXPECT_EQ(p->animTable->baseAnimIds[1], 3);
  EXPECT_EQ(p->animTable->baseAnimIds[2], 9);
  p->Update(1.0f / 30.0f);
  // The arm style once; each update's platform step finds no body to ride.
  EXPECT_EQ(links.log, (std::vector<std::string>{"arm style 1", "ride none 0", "ride none 0"}));
}

TEST_F(PlayerTest, AttunementIndexTwelveWantsNoMagic) {
  PlayerIns* p = MakeLocal();
  links.attunementIndex = 11;
  EXPECT_EQ(p->GetWantedMagicId(), 5011);
  links.attunementIndex = 12;
  EXPECT_EQ(p->GetWantedMagicId(), -1);
  p->menuUseState = 1;
  p->menuMagicId = 42;
  EXPECT_EQ(p->GetWantedMagicId(), 42);
}

TEST_F(PlayerTest, AiPlayerSyncTimerRestartsWithoutSending) {
  links.members = true;
  PlayerIns* ai = Make(10000004, 4, 5, FakeData(), Peer(2));
  ai->peerPollEnable = 0;
  links.sent.clear();
  ai->netSyncTimer = 2.95f;
  ai->UpdateNetwork(0.1f);
  EXPECT_EQ(ai->netSyncTimer, 0.0f);
  EXPECT_TRUE(links.sent.empty());
  PlayerIns* local = MakeLocal();
  links.sent.clear();  // its status packet at construction
  local->peerHandle = Peer(3);
  local->peerPollEnable = 0;
  local->netSyncTimer = 2.95f;
  local->UpdateNetwork(0.1f);
  ASSERT_EQ(links.sent.size(), 1u);
  EXPECT_EQ(links.sent[0].kind, kPlayerPacketSelection);
  EXPECT_EQ(links.sent[0].bytes.size(), 8u);
  EXPECT_TRUE(local->hitPollEnable && local->effectPollEnable && local->soulPollEnable);
}

// The pad's environment over a player: the held weapons' rows by the arm style (both
// hands use the right weapon with style 3, the left one with style 2), the selection
// words, and the debug bits that stop its moves and attacks.
TEST_F(PlayerTest, PadEnvironmentReadsTheHeldWeaponsAndTheDebugBits) {
  paramgen::RowBuilder staff, bow;
  staff.Size(260);
  staff.At(226).U8(8);
  staff.At(256).U8(0x80);
  staff.At(257).U8(0x01);
  bow.Size(260);
  bow.At(226).U8(10);
  bow.At(257).U8(0x04);
  ParamTables::Load(u"EquipParamWeapon", {{4000, staff}, {5000, bow}}, 260);
  PlayerIns* local = MakeLocal();
  local->chrAsm->equipIds[0] = 5000;
  local->chrAsm->equipIds[1] = 4000;
  PadManipulatorGameEnv env(local);
  struct Case {
    tl_int32 armStyle;
    bool right;
    tl_uint8 category, byte256, byte257;
  };
  const Case cases[] = {{1, true, 8, 0x80, 0x01}, {1, false, 10, 0, 0x04}, {3, false, 8, 0x80, 0x01}, {2, true, 10, 0, 0x04}};
  for (const Case& c : cases) {
    local->chrAsm->armStyle = c.armStyle;
    EXPECT_EQ(env.GetArmStyle(), c.armStyle);
    PadWeaponRow row;
    ASSERT_TRUE(env.GetWeaponRow(c.right, env.GetArmStyle(), &row)) << c.armStyle << c.right;
    EXPECT_EQ(std::make_tuple(row.category, row.byte256, row.byte257), std::make_tuple(c.category, c.byte256, c.byte257))
        << c.armStyle << c.right;
  }
  local->chrAsm->armStyle = ChrAsm::kEmptyHand;
  EXPECT_EQ(env.GetArmStyle(), 1);
  local->chrAsm->equipIds[1] = 7777;  // no row: a weapon without functions
  PadWeaponRow none;
  EXPECT_FALSE(env.GetWeaponRow(true, 1, &none));
  local->chrAsm->selections[ChrAsm::kRight] = 1;
  EXPECT_EQ(env.GetEquipAlternative(ChrAsm::kRight), 1);
  EXPECT_EQ(env.GetEquipAlternative(ChrAsm::kLeft), 0);

  struct Bits {
    tl_uint8 flags2;
    bool noMove, noAttack;
  };
  for (const Bits& b : {Bits{0, false, false}, Bits{1, false, true}, Bits{2, true, false}, Bits{3, true, true}}) {
    local->debugFlags2 = b.flags2;
    EXPECT_EQ(env.NoMove(), b.noMove) << int(b.flags2);
    EXPECT_EQ(env.NoAttack(), b.noAttack) << int(b.flags2);
  }
  local->debugFlags2 = 0;
  // "All No Move" holds every character but the local player.
  GetChrDebugSwitches().allNoMove = 1;
  EXPECT_FALSE(env.NoMove());
  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  PadManipulatorGameEnv remoteEnv(remote);
  EXPECT_TRUE(remoteEnv.NoMove());
  GetChrDebugSwitches().allNoMove = 0;
  EXPECT_FALSE(remoteEnv.NoMove());
  EXPECT_FALSE(env.IsPlayingEventAnimation());
  EXPECT_EQ(env.GetEventAnimWord(), 0u);
  EXPECT_FALSE(env.IsRestricted());
  // An event animation recorded as playing (no animation mediator here) gives the replay
  // frame its event form with the animation id.
  ASSERT_NE(local->backup, nullptr);
  local->backup->eventAnimId = 7000;
  local->eventAnimHandles[0].animId = 7000;
  EXPECT_TRUE(env.IsPlayingEventAnimation());
  EXPECT_EQ(env.GetEventAnimWord() & 0xC0000000u, 0xC0000000u);
  EXPECT_EQ(env.GetEventAnimWord() & 0x0FFFFFFFu, 7000u);
  local->backup->eventAnimId = -1;
  local->eventAnimHandles[0].animId = -1;
}

// The pad's environment over a player's menu uses, gestures, parameter row and summary:
// the accepted use of the selected goods (kind 3) or spell (kind 5) is its pending menu
// request; a gesture slot's gesture number g is request kind 22 + g; the quick keys read
// the 32-bit entries of the character's NPC parameter row.
TEST_F(PlayerTest, PadEnvironmentReadsTheMenuUsesGesturesAndParameterRow) {
  PlayerGameData data;
  PlayerIns* local = MakeLocal(&data);
  PadManipulatorGameEnv env(local);
  struct Use {
    tl_int32 state, goods, magic;
    bool item, spell;
  };
  local->selectedGoodsId = 270;
  local->selectedMagicId = 3010;
  for (const Use& u : {Use{0, 270, 3010, false, false}, Use{3, 270, -1, true, false}, Use{3, 280, -1, false, false},
                       Use{5, -1, 3010, false, true}, Use{5, -1, 3011, false, false}, Use{2, 270, 3010, false, false}}) {
    local->menuUseState = u.state;
    local->menuGoodsId = u.goods;
    local->menuMagicId = u.magic;
    EXPECT_EQ(env.PendingMenuRequest(3), u.item) << u.state << " " << u.goods;
    EXPECT_EQ(env.PendingMenuRequest(5), u.spell) << u.state << " " << u.magic;
  }
  local->menuUseState = 0;

  GestureEquipData* slots = data.equipGameData.GetGestureEquipData();
  ASSERT_NE(slots, nullptr);
  const GestureRow* row = FindGestureRow(3);
  ASSERT_NE(row, nullptr);
  slots->m_slots[2].SetId(3);
  slots->m_slots[2].SetDisplayIndex(2);
  tl_int32 kind = -1;
  ASSERT_TRUE(env.GetGestureSlotKind(2, &kind));
  EXPECT_EQ(kind, 22 + row->gestureNumber);
  slots->m_slots[2].SetDisplayIndex(-1);  // not a valid slot
  EXPECT_FALSE(env.GetGestureSlotKind(2, &kind));
  EXPECT_FALSE(env.GetGestureSlotKind(8, &kind));
  EXPECT_EQ(env.GetGestureMenuSelection(), -1);  // no pad manager
  EXPECT_FALSE(env.PadTaken());                   // no menu, no talk

  tl_uint8 summary[112];
  EXPECT_TRUE(env.GetPlayerSummary(summary));
  PadManipulatorGameEnv none(Make(3, 4, 0, nullptr, Peer(1)));
  EXPECT_FALSE(none.GetPlayerSummary(summary));

  paramgen::RowBuilder npc;
  npc.Size(200);
  npc.At(4 * 37).S32(6123);
  ParamTables::Load(u"NpcParam", {{4321, npc}}, 200);
  PlayerIns* ai = Make(10000006, 4, 5, &data);
  ai->SetNpcParamId(4321);
  PadManipulatorGameEnv aiEnv(ai);
  tl_int32 word = 0;
  ASSERT_TRUE(aiEnv.GetParamRowWord(37, &word));
  EXPECT_EQ(word, 6123);
  EXPECT_FALSE(aiEnv.GetParamRowWord(100000, &word));  // past the row
  EXPECT_FALSE(env.GetParamRowWord(37, &word));    // no parameter row
}

// A guarded hit turns the player toward the hit's position: the controller's automatic
// turn gets the guard-turn angle (clamped to the largest turn) over the turn time; no turn
// without a turn time or a record.
TEST_F(PlayerTest, GuardedHitTurnsThePlayerTowardTheHit) {
  PlayerIns* p = MakeLocal();
  ASSERT_NE(p->ctrl, nullptr);
  tl_float32 at[4];
  p->GetPhysicsPosition(at);
  struct Case {
    tl_float32 dx, dz, turnTime;
    bool turns;
  };
  for (const Case& c : {Case{1.0f, 1.0f, 0.1f, true}, Case{0.0f, -1.0f, 0.25f, true}, Case{-3.0f, 0.5f, 0.1f, true},
                        Case{1.0f, 1.0f, 0.0f, false}}) {
    p->ctrl->autoTurnRate = 0.0f;
    p->ctrl->autoTurnTime = 0.0f;
    p->hitTurnTime = c.turnTime;
    ChrHitRecord hit;
    hit.hitPosition[0] = at[0] + c.dx;
    hit.hitPosition[1] = at[1];
    hit.hitPosition[2] = at[2] + c.dz;
    p->OnGuardHit(nullptr, &hit);
    if (!c.turns) {
      EXPECT_EQ(p->ctrl->autoTurnTime, 0.0f);
      continue;
    }
    const tl_float32 angle = p->GuardTurnAngle(hit.hitPosition);
    EXPECT_LE(std::fabs(angle), p->hitTurnMaxAngle * 3.14159265f / 180.0f + 1e-5f);
    EXPECT_FLOAT_EQ(p->ctrl->autoTurnTime, c.turnTime);
    EXPECT_FLOAT_EQ(p->ctrl->autoTurnRate * c.turnTime, angle) << c.dx << " " << c.dz;
  }
  p->ctrl->autoTurnTime = 0.0f;
  p->hitTurnTime = 0.1f;
  p->OnGuardHit(nullptr, nullptr);
  EXPECT_EQ(p->ctrl->autoTurnTime, 0.0f);
}

// The recorder's value is the map id of its recorded point (the first grounded sample):
// 0 without a recorder, -1 before a point is recorded.
TEST_F(PlayerTest, RecorderValueIsTheRecordedPointsMapId) {
  PlayerIns* p = MakeLocal();
  tl_int32 value = 7;
  p->GetRecorderValue(value);
  EXPECT_EQ(value, 0);
  ReplayRecorder recorder(0);
  p->replayRecorder = &recorder;
  p->GetRecorderValue(value);
  EXPECT_EQ(value, -1);
  ReplaySampleInput input;
  input.grounded = true;
  for (int k = 0; k < 2; ++k) recorder.Update(0.4f, input, 0x0A000000, 1, 0, 0);  // the first sample
  p->GetRecorderValue(value);
  EXPECT_EQ(value, 0x0A000000);
  p->replayRecorder = nullptr;
}

// ---- equipment values

class PlayerEquipTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    paramgen::RowBuilder sword, unbreakable, club, fist, far;
    sword.Size(260);
    sword.At(190).U16(10);
    unbreakable.Size(260);
    club.Size(260);
    club.At(0).S32(1203);
    fist.Size(260);
    fist.At(0).S32(0);
    far.Size(260);
    far.At(0).S32(100000);
    ParamTables::Load(u"EquipParamWeapon",
                      {{1000, sword}, {2000, unbreakable}, {1200, club}, {1300, far}, {900000, fist}}, 260);
  }
};

TEST_F(PlayerEquipTest, DurabilityStates) {
  EXPECT_EQ(DurabilityState(3, 10), 1);
  EXPECT_EQ(DurabilityFactor(1), 0.7f);
  EXPECT_EQ(DurabilityState(0, 10), 2);
  EXPECT_EQ(DurabilityFactor(2), 0.5f);
  EXPECT_EQ(DurabilityState(4, 10), 0);
  EXPECT_EQ(DurabilityState(-1, 10), 0);
  EXPECT_EQ(DurabilityState(0, 0), 0);

  PlayerIns* local = MakeLocal();
  local->chrAsm->equipIds[1] = 1000;
  links.durability[1] = 3;
  EXPECT_EQ(local->GetSlotDurabilityState(-1), 1);
  EXPECT_FLOAT_EQ(local->GetSlotDurabilityFactor(-1), 0.7f);
  links.durability[1] = 0;
  EXPECT_EQ(local->GetSlotDurabilityState(-1), 2);
  local->chrAsm->equipIds[1] = 2000;  // maximum durability 0
  EXPECT_EQ(local->GetSlotDurabilityState(-1), 0);

  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  remote->chrAsm->equipIds[1] = 1000;
  links.durability[1] = 0;
  EXPECT_EQ(remote->GetSlotDurabilityState(-1), 0);
  EXPECT_EQ(remote->GetSlotDurabilityFactor(-1), 1.0f);
}

TEST_F(PlayerEquipTest, ProtectorValues) {
  paramgen::RowBuilder heavy, plain;
  heavy.Size(220);
  heavy.At(52).F32(0.25f);
  heavy.At(207).U8(80);
  heavy.At(213).U8(1);
  plain.Size(220);
  ParamTables::Load(u"EquipParamProtector", {{5000, heavy}, {6000, plain}}, 220);
  PlayerIns* p = MakeLocal();
  for (tl_int32 s = 8; s <= 11; ++s) p->chrAsm->equipIds[s] = 6000;
  EXPECT_EQ(p->Query72(), 0);
  EXPECT_EQ(p->Query73(), 1.0f);
  EXPECT_EQ(p->Query84(4, 1), -1.0f);
  EXPECT_EQ(p->Query84(1, 0), -1.0f);  // byte 213 is 0 and the flag clear
  EXPECT_EQ(p->Query84(1, 1), 0.0f);
  for (tl_int32 s = 8; s <= 11; ++s) p->chrAsm->equipIds[s] = 5000;
  EXPECT_EQ(p->Query73(), 0.0f);  // 80 x (1.1 + 1.5 + 1.2 + 1.2) = 400
  EXPECT_EQ(p->Query84(1, 0), 0.25f);
  EXPECT_EQ(p->Query84(7, 0), 0.25f);
}

// The game rules behind the equipment values (no stats): #62-#64 the armour's defence
// by kind over the growth defence, the guard's pass-through shares; #71 the guard side's
// deflect wear, #76 the guard value, #77 the guard-class limit, #83 the fall damage
// ratio, #172 the damage blend, #176 the analog skip, #178 the stepped load rate.
TEST_F(PlayerTest, EquipmentValuesThroughTheRules) {
  paramgen::RowBuilder helm, shield, swing, atk;
  helm.Size(220);
  helm.At(178).U16(50).At(180).U16(20).At(186).S16(50);
  ParamTables::Load(u"EquipParamProtector", {{5000, helm}}, 220);
  shield.Size(260);
  shield.At(48).F32(40.0f).At(52).F32(100.0f).At(241).U8(10).At(243).U8(7).At(244).U8(6);
  ParamTables::Load(u"EquipParamWeapon", {{3000, shield}}, 260);
  swing.Size(32);
  swing.At(12).S32(77);
  ParamTables::Load(u"BehaviorParam_PC", {{500, swing}}, 32);
  atk.Size(160);
  atk.At(74).U16(50);
  ParamTables::Load(u"AtkParam_Pc", {{77, atk}}, 160);
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[ChrAsm::kSlotHelmet] = 5000;
  links.durability[ChrAsm::kSlotHelmet] = -1;
  const struct {
    tl_int32 kind;
    float physical, magic;
  } kinds[] = {{0, 50.0f, 20.0f}, {1, 75.0f, 20.0f}};
  for (const auto& k : kinds) {
    tl_float32 out[4] = {-1, -1, -1, -1};
    p->GetDefence(out, k.kind);
    EXPECT_FLOAT_EQ(out[0], k.physical) << k.kind;
    EXPECT_FLOAT_EQ(out[1], k.magic) << k.kind;
    EXPECT_FLOAT_EQ(out[2], 0.0f) << k.kind;
  }
  tl_float32 growth[4] = {-1, -1, -1, -1};
  p->CalcGameDataDefence(growth, 0);
  EXPECT_EQ(growth[0], 0.0f);

  p->chrAsm->equipIds[1] = 3000;  // the right weapon, the hand of the attack
  tl_float32 rates[4];
  p->GetGuardDamageRates(-1, rates, 0, 1.0f, false);
  EXPECT_EQ(rates[0], 1.0f);  // not enabled: the outs stay 1.0
  p->GetGuardDamageRates(-1, rates, 0, 0.5f, true);
  EXPECT_FLOAT_EQ(rates[0], 0.8f);  // 40 % cut at rate 0.5
  EXPECT_FLOAT_EQ(rates[1], 0.5f);
  EXPECT_FLOAT_EQ(rates[2], 1.0f);

  p->chrAsm->equipIds[0] = 3000;  // the main hand: the left weapon
  EXPECT_EQ(p->Query71(500), 3);  // 50 % of the weapon's deflect wear 6, no Strength over 10
  EXPECT_EQ(p->Query71(501), 6);  // no behaviour row: the attack row's rate counts as 100 %
  EXPECT_EQ(p->Query76(), 7.0f);
  for (const auto& [stamina, below] : {std::pair{199, true}, {200, false}}) {
    p->stamina = stamina;
    EXPECT_EQ(p->Query77(4), below) << stamina;  // kind 4, guard class other: limit 200
  }
  EXPECT_EQ(p->Query83(4), 0.0f);
  EXPECT_EQ(p->Query83(20), 1.0f);
  p->damageRatio = 0.5f;
  p->chainCount = 0;
  EXPECT_EQ(p->Query172(), p->GetAnimBlendRandom(false, 0));
  links.words[80] = 30;  // stat 30 over the weapon's 10: (30 - 10) / 40
  EXPECT_FLOAT_EQ(p->Query176(), 0.5f);
  for (const auto& [weight, rate] : {std::pair{0.0f, 0.9f}, {35.0f, 0.75f}, {40.0f, 0.85f}, {71.0f, 0.6f}}) {
    links.weight = weight;  // against the capacity 30 + 40
    EXPECT_FLOAT_EQ(p->Query178(), rate) << weight;
  }
}

// The player's equipment effect controllers belong to the player: a ring's effect (row
// 800, lasting) is applied to the player's own special-effect list when the ring is put
// on, and leaves the list when it comes off; a ring in the second slot counts as well.
TEST_F(PlayerTest, RingEffectsLandOnThePlayersOwnList) {
  paramgen::ParamTable effects;
  effects.typeName = "SP_EFFECT_PARAM_ST";
  effects.version = 3;
  effects.rows.push_back({800, "e800", paramgen::SpEffectRow().Duration(-1.0f).Get().Get()});
  const paramgen::Bytes effectBytes = paramgen::WriteParamTable(effects);
  ASSERT_NE(ParamMan::GetInstance()->LoadParam(u"SpEffectParam", effectBytes.data(),
                                               static_cast<tl_uint32>(effectBytes.size())),
            nullptr);
  const paramgen::RuleParamType& rings = paramgen::EquipParamAccessoryType();
  LoadParams(rings, {{1000, paramgen::RuleRow(rings).Set("refType", 2).Set("effectId", 800)}});
  PlayerIns* p = MakeLocal();
  p->Init();
  ASSERT_NE(p->ringEffectCtrl, nullptr);
  ASSERT_NE(p->GetSpecialEffect(), nullptr);
  EXPECT_FALSE(p->GetSpecialEffect()->HasEntryWithId(800));
  for (const tl_int32 slot : {static_cast<tl_int32>(ChrAsm::kSlotRing1), ChrAsm::kSlotRing1 + 1}) {
    p->chrAsm->equipIds[slot] = 1000;
    p->ringEffectCtrl->Sync();
    EXPECT_TRUE(p->GetSpecialEffect()->HasEntryWithId(800)) << slot;
    EXPECT_EQ(p->ringEffectCtrl->GetAppliedSourceId(slot - ChrAsm::kSlotRing1), 1000) << slot;
    p->chrAsm->equipIds[slot] = -1;
    p->ringEffectCtrl->Sync();
    EXPECT_FALSE(p->GetSpecialEffect()->HasEntryWithId(800)) << slot;
  }
}

// The local player's special-effect step fills its game data's nine icon records from the
// effects with an icon slot (the id and the share of the time left; 1.0 for an effect
// without an end), and posts the icons of its active effects into the HUD's state-icon
// row with priority 0. A dead player keeps only the records of slots 3 and 6; an effect
// whose slot is 255 or above 8 fills none; a player that is not the local one posts none.
TEST_F(PlayerTest, EffectIconsReachTheRecordsAndTheHudRow) {
  paramgen::ParamTable effects;
  effects.typeName = "SP_EFFECT_PARAM_ST";
  effects.version = 3;
  const struct {
    std::uint32_t id;
    std::int32_t icon;
    std::uint8_t slot;
    float duration;
  } rows[] = {{801, 2601, 0, 10.0f}, {802, 2602, 255, 10.0f}, {803, -1, 3, -1.0f}, {804, 2604, 9, 10.0f},
              {805, 2605, 5, -1.0f}};
  for (const auto& r : rows) {
    effects.rows.push_back(
        {r.id, "e" + std::to_string(r.id),
         paramgen::SpEffectRow().Duration(r.duration).S32(0, r.icon).U8(321, r.slot).Get().Get()});
  }
  const paramgen::Bytes bytes = paramgen::WriteParamTable(effects);
  ASSERT_NE(ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size())),
            nullptr);
  MenuMan::Create();
  ASSERT_NE(MenuMan::GetInstance(), nullptr);
  StateIconList* row = MenuMan::GetInstance()->GetStateIconList();
  ASSERT_NE(row, nullptr);
  PlayerGameData data;
  PlayerIns* p = MakeLocal(&data);
  p->Init();
  ASSERT_NE(p->GetSpecialEffect(), nullptr);
  p->hp = p->maxHp = 100;
  for (const auto& r : rows) p->ApplySpecialEffect(static_cast<tl_int32>(r.id), p);
  data.SetSavedSpEffect(7, 999, 0.5f);  // a record of an effect that is gone
  p->UpdateSpecialEffects(1.0f);

  const tl_int32 expected[9] = {801, -1, -1, 803, -1, 805, -1, -1, -1};
  for (tl_int32 i = 0; i < 9; ++i) EXPECT_EQ(data.savedSpEffects[i].id, expected[i]) << i;
  EXPECT_NEAR(data.savedSpEffects[0].remaining, 0.9f, 1e-4f);  // 9 s of 10 left
  EXPECT_FLOAT_EQ(data.savedSpEffects[3].remaining, 1.0f);
  std::vector<tl_int32> shown;
  for (tl_int32 i = 0; i < StateIconList::kEntries; ++i) {
    if (row->At(i).iconId != -1) {
      shown.push_back(row->At(i).iconId);
      EXPECT_EQ(row->At(i).Key(), 0u) << i;
    }
  }
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<tl_int32>{2601, 2602, 2604, 2605}));

  // Dead: slots 3 and 6 only.
  row->Clear();
  p->hp = 0;
  p->UpdateSpecialEffects(1.0f / 30.0f);
  for (tl_int32 i = 0; i < 9; ++i) EXPECT_EQ(data.savedSpEffects[i].id, i == 3 ? 803 : -1) << i;

  // Another player's effects neither fill the local records nor reach the row.
  row->Clear();
  PlayerGameData otherData;
  PlayerIns* other = Make(1, 4, 0, &otherData);
  other->Init();
  ASSERT_NE(other->GetSpecialEffect(), nullptr);
  other->hp = other->maxHp = 100;
  other->ApplySpecialEffect(801, other);
  other->UpdateSpecialEffects(1.0f / 30.0f);
  EXPECT_EQ(otherData.savedSpEffects[0].id, -1);
  for (tl_int32 i = 0; i < StateIconList::kEntries; ++i) EXPECT_EQ(row->At(i).iconId, -1) << i;
  DestroyMenuManagers();
}

// The player's answers at #44, #45, #49, #68, #112, #129, #168 and #199 over their rows
// and the neighbours' tests.
TEST_F(PlayerTest, EquipmentQueriesOverTheirRows) {
  struct AiSounds : ChrActionLinks {
    void PostAiSound(tl_int32, tl_int32, const tl_float32*, tl_float32 loudness, tl_float32, tl_float32) override {
      loudnesses.push_back(loudness);
    }
    std::vector<tl_float32> loudnesses;
  } sounds;
  SetChrActionLinks(&sounds);
  paramgen::RowBuilder staff, plain, armor, spell, miracle, odd;
  staff.Size(260);
  staff.At(0).S32(1203).At(251).U8(40).At(252).U8(200).At(256).U8(0x80).At(258).U8(0x80);
  plain.Size(260);
  ParamTables::Load(u"EquipParamWeapon", {{1200, staff}, {1300, plain}}, 260);
  armor.Size(220);
  armor.At(211).U8(4);
  ParamTables::Load(u"EquipParamProtector", {{5000, armor}}, 220);
  spell.Size(64);
  spell.At(29).U8(2).At(32).U8(10).At(33).U8(30).At(36).U8(3);
  miracle.Size(64);
  miracle.At(36).U8(4);
  odd.Size(64);
  odd.At(36).U8(5);
  ParamTables::Load(u"Magic", {{3000, spell}, {4000, miracle}, {5000, odd}}, 64);
  PlayerIns* p = MakeLocal();
  ChrIns& chr = *p;
  p->chrAsm->equipIds[0] = 1200;  // the left weapon: the casting hand without bit 9
  p->chrAsm->equipIds[1] = 1200;

  EXPECT_EQ(chr.ResolveBehaviorId(11, -1), 101000011);  // by the weapon's thousands: no exact row
  EXPECT_EQ(chr.ResolveBehaviorId(11, -1, 0x20), -1);    // the bare hand 900000 has no row here
  for (const auto& [shift, value, answer] : {std::tuple{false, 150, 150}, {true, 150, 50}, {true, 50, -1}, {true, -5, -5}}) {
    links.animShift = shift;
    EXPECT_EQ(chr.Query45(value), answer) << shift << " " << value;
  }
  p->currentMagicId = 3000;
  links.words[88] = 20;
  EXPECT_FLOAT_EQ(chr.GetMagicStatFraction(), 0.5f);  // 20 between 10 and 30
  for (const auto& [flag, kind, rate] : {std::tuple{1, 0, 40.0f}, {1, 1, 100.0f}, {0, 0, 0.0f}, {1, 4, 0.0f}}) {
    EXPECT_EQ(chr.GetStatusResistRate(flag, kind), rate) << flag << " " << kind;  // 200 held at 100
  }
  EXPECT_FALSE(chr.Query68());
  links.weaponBitAllowed = true;
  EXPECT_TRUE(chr.Query68());

  const struct {
    tl_int32 magic, mp, slots;
    bool catalyst, castable;
  } casts[] = {
      {3000, 10, 2, false, true},  {3000, -1, 2, false, false}, {3000, 10, 1, false, false},
      {4000, 10, 0, false, false}, {4000, 10, 0, true, true},   {5000, 10, 2, true, false},
      {6000, 10, 2, true, false},
  };
  for (const auto& c : casts) {
    p->mp = c.mp;
    links.attunementSlots = c.slots;
    links.catalyst = c.catalyst;
    EXPECT_EQ(chr.Query112(-1, c.magic), c.castable) << c.magic << " " << c.mp << " " << c.slots;
  }
  p->chrAsm->equipIds[0] = 1300;  // a plain weapon is no catalyst for kind 3
  links.attunementSlots = 2;
  p->mp = 10;
  EXPECT_FALSE(chr.Query112(-1, 3000));

  p->chrAsm->equipIds[ChrAsm::kSlotHelmet + 1] = 5000;
  chr.EmitAiSound(1);
  links.armorSound = true;
  chr.EmitAiSound(1);
  EXPECT_EQ(sounds.loudnesses, (std::vector<tl_float32>{1.0f, 6.0f}));  // byte 211 x 1.5

  EXPECT_FALSE(chr.Query168());
  links.wield = -1;
  EXPECT_TRUE(chr.Query168());
  links.words[244] = 5;
  EXPECT_FALSE(chr.Query199(3));  // no state kind 114
  SetChrActionLinks(nullptr);
}

// ---- the model

TEST_F(PlayerTest, FaceCycle) {
  PlayerIns* p = Make(0, 4, 0);
  bool on = false;
  tl_float32 t = -1.0f;
  p->faceCycleTimer = 2.5f;
  p->GetFaceCycle(on, t);
  EXPECT_FALSE(on);
  EXPECT_EQ(t, 2.5f);
  p->faceCycleTimer = 3.0f;
  p->GetFaceCycle(on, t);
  EXPECT_TRUE(on);
  EXPECT_EQ(t, 0.0f);
  PlayerIns* hidden = Make(0, 4, 8);
  hidden->faceCycleTimer = 1.0f;
  hidden->GetFaceCycle(on, t);
  EXPECT_TRUE(on);
  EXPECT_EQ(t, 0.0f);
}

TEST_F(PlayerTest, ChrAsmSwitchChoosesTheDrawnModel) {
  PlayerIns* p = Make(0, 4, 0);
  p->entry->state = WorldChrEntry::kStateActive;
  p->UpdateModelVisibility();
  EXPECT_TRUE(links.shown.empty());  // no assembled model: nothing changes
  links.asmModel = true;
  p->UpdateModelVisibility();
  ASSERT_EQ(links.shown.size(), 1u);
  EXPECT_EQ(links.shown[0], std::make_pair(true, false));
  p->chrAsmEnabled = 0;
  p->UpdateModelVisibility();
  EXPECT_EQ(links.shown[1], std::make_pair(false, true));
  p->stateFlags2 = 0;  // not drawn: both hidden
  p->UpdateModelVisibility();
  EXPECT_EQ(links.shown[2], std::make_pair(false, false));
}

// ---- packets and signs

TEST_F(PlayerTest, RemoteEffectListArrivesInChunks) {
  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  std::vector<tl_uint8> head;
  PutLe32(head, 1021);
  PutLe32(head, 9);
  links.Queue(Peer(1), kPlayerPacketEffectCount, head);
  for (int n : {510, 510, 1}) {
    std::vector<tl_uint8> chunk;
    for (int i = 0; i < n; ++i) PutLe32(chunk, (77u << 15) | 0x7FFFu);
    links.Queue(Peer(1), kPlayerPacketEffectList, chunk);
  }
  remote->ReceiveRemoteEffects();
  ASSERT_EQ(links.asked.size(), 4u);
  EXPECT_EQ(links.asked[1].second, 2040u);
  EXPECT_EQ(links.asked[2].second, 2040u);
  EXPECT_EQ(links.asked[3].second, 4u);
  EXPECT_TRUE(links.queue.empty());
  EXPECT_EQ(remote->effectSyncSpan, 9);
}

TEST_F(PlayerTest, DamagedRemoteEffectListsApplyNothing) {
  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  std::vector<tl_uint8> head;
  PutLe32(head, static_cast<tl_uint32>(-5));
  PutLe32(head, 0);
  links.Queue(Peer(1), kPlayerPacketEffectCount, head);
  remote->ReceiveRemoteEffects();
  EXPECT_EQ(links.asked.size(), 1u);  // a negative count asks for no list
  // A chunk longer than asked for is refused whole.
  head.clear();
  PutLe32(head, 2);
  PutLe32(head, 0);
  links.Queue(Peer(1), kPlayerPacketEffectCount, head);
  links.Queue(Peer(1), kPlayerPacketEffectList, std::vector<tl_uint8>(12, 0));
  remote->ReceiveRemoteEffects();
  EXPECT_EQ(remote->keptRemoteEffectCount, 0);
  EXPECT_EQ(remote->keptRemoteEffects, nullptr);
}

TEST_F(PlayerTest, SelectionKeysAtOrPastE800AreIgnored) {
  PlayerIns* p = MakeLocal();
  p->peerHandle = Peer(1);
  std::vector<tl_uint8> b = {0x00, 0xE8, 0x05, 0x00};
  PutLe32(b, 9);
  links.Queue(Peer(1), kPlayerPacketSelection, b);
  links.Queue(Peer(1), kPlayerPacketSelection, std::vector<tl_uint8>(5, 0));  // damaged
  p->PollPeer();
  EXPECT_TRUE(links.queue.empty());
  EXPECT_EQ(p->currentItemId, -1);
  EXPECT_EQ(p->currentMagicId, -1);
}

TEST_F(PlayerTest, HitPacketLayout) {
  PlayerHitSource s;
  for (int i = 0; i < 4; ++i) s.attackIds[i] = 10 + i;
  s.damage[0] = 100;
  s.damageFactors[0] = 0.55f;
  s.value = 2.0f;
  s.valueFactor = 1.5f;
  s.behaviorId = 4000;
  s.overrideWord = 7;
  s.baseWord = 8;
  s.word36 = 36;
  for (int i = 0; i < 8; ++i) s.words40[i] = 40 + i;
  s.word72 = 72;
  s.word76 = 76;
  s.floats80[2] = 3.0f;
  s.direction[0] = 1.0f;
  s.word100 = 100;
  s.flagByte = 0xFF;
  tl_uint8 out[kPlayerHitPacketSize];
  std::memset(out, 0xCC, sizeof(out));
  EncodeHitPacket(MakeHitPacket(s), out);
  EXPECT_EQ(GetLe32(out + 0), 10u);
  EXPECT_EQ(GetLe32(out + 12), 13u);
  EXPECT_EQ(out[16] | (out[17] << 8), 55);  // 100 x 0.55 truncated
  tl_float32 f;
  std::memcpy(&f, out + 24, 4);
  EXPECT_EQ(f, 3.0f);
  EXPECT_EQ(GetLe32(out + 28), 4000u);
  EXPECT_EQ(GetLe32(out + 32), 7u);  // the override word
  EXPECT_EQ(GetLe32(out + 36), 36u);
  EXPECT_EQ(GetLe32(out + 68), 47u);
  EXPECT_EQ(GetLe32(out + 76), 76u);
  std::memcpy(&f, out + 88, 4);
  EXPECT_EQ(f, 3.0f);
  std::memcpy(&f, out + 92, 4);
  EXPECT_FLOAT_EQ(f, std::atan2(1.0f, 0.0f));
  EXPECT_EQ(GetLe32(out + 100), 100u);
  EXPECT_EQ(out[104], 3);
  EXPECT_EQ(out[105], 0);
  EXPECT_EQ(out[106], 0);
  EXPECT_EQ(out[107], 0);
  s.overrideWord = -1;
  s.flagByte = 0;
  EncodeHitPacket(MakeHitPacket(s), out);
  EXPECT_EQ(GetLe32(out + 32), 8u);
  EXPECT_EQ(out[104], 0);
  PlayerHitPacket back;
  EXPECT_TRUE(DecodeHitPacket(out, 108, back));
  EXPECT_EQ(back.word32, 8);
  EXPECT_EQ(back.words40[7], 47);
  EXPECT_FALSE(DecodeHitPacket(out, 107, back));
}

TEST_F(PlayerTest, SummonSignsWithdrawTheirGroup) {
  PlayerIns* p = MakeLocal();
  EXPECT_TRUE(p->SendSummonSign(4));
  EXPECT_EQ(links.removedKinds, (std::vector<tl_int32>{4, 5, 8, 9}));
  links.removedKinds.clear();
  EXPECT_TRUE(p->SendSummonSign(3));
  EXPECT_EQ(links.removedKinds, (std::vector<tl_int32>{3}));
  ASSERT_EQ(links.signs.size(), 2u);
  EXPECT_EQ(links.signs[1].kind, 3);
  EXPECT_EQ(links.calls.back(), "OnEvent_SendSosSign_Dummy");
  p->chrAsm->equipIds[9] = 0x11223344;
  p->bodyScale.factors[0] = 1.25f;
  p->SendSummonSign(1);
  EXPECT_EQ(links.calls.back(), "OnEvent_SendSoulSign_ForceJoin");
  EXPECT_EQ(GetLe32(links.signs.back().appearance + 36), 0x11223344u);
  EXPECT_EQ(GetLe32(links.signs.back().appearance + 52), 0x000000FFu);  // colour (0, 0, 0, 1)
  EXPECT_EQ(links.signs.back().appearance[57], 125);
  links.multiplay = true;
  links.signs.clear();
  EXPECT_FALSE(p->SendSummonSign(0));
  EXPECT_TRUE(links.signs.empty());
  EXPECT_FALSE(p->SendSummonSign(19));
}

// Signs of kinds 1, 6 and 11 stand at the map point of the play region's entity (id mod
// 1000 + id div 1000 x 10000 + 4000) while the event proxy holds its script state; kind
// 10 at the event manager's target point; other kinds, or no point found, at the player.
TEST_F(PlayerTest, SignsAtTheirMapPoints) {
  PlayerIns* p = MakeLocal();
  p->playRegionId = 12345;
  links.pointEntity = 124345;
  const struct {
    tl_int32 kind;
    bool script;
    tl_int32 target;
    std::vector<tl_int32> asked;
    bool atPoint;
  } cases[] = {
      {1, true, -1, {124345}, true}, {6, false, -1, {}, false}, {11, true, -1, {124345}, true},
      {10, false, 77, {77}, false},  {0, true, -1, {}, false},
  };
  for (const auto& c : cases) {
    links.pointsAsked.clear();
    links.signs.clear();
    links.scriptState = c.script;
    links.eventTarget = c.target;
    ASSERT_TRUE(p->SendSummonSign(c.kind)) << c.kind;
    EXPECT_EQ(links.pointsAsked, c.asked) << c.kind;
    ASSERT_EQ(links.signs.size(), 1u);
    EXPECT_EQ(links.signs[0].position[0] == 100.0f && links.signs[0].yaw == 1.5f, c.atPoint) << c.kind;
  }
}

TEST_F(PlayerTest, SosSignRequestedOnce) {
  PlayerIns* p = MakeLocal();
  p->RequestSosSign(0);
  p->RequestSosSign(2);
  EXPECT_EQ(links.sosConditions, (std::vector<tl_int32>{0}));
  PlayerIns* other = Make(5, 4);
  other->RequestSosSign(0);  // not the local player
  EXPECT_EQ(links.sosConditions.size(), 1u);
}

TEST_F(PlayerTest, BloodstainBuffer) {
  PlayerIns* p = MakeLocal();
  p->CreateBloodstain();
  EXPECT_TRUE(links.bloodstain.empty());  // no recorder
  links.frames = 5;
  p->CreateBloodstain();
  ASSERT_EQ(links.bloodstain.size(), 16u * 5u + 158u);
  EXPECT_EQ(links.recorderSize, 12u + 80u);
  EXPECT_EQ(GetLe32(links.bloodstain.data() + 92), 1u);        // the look record's player
  EXPECT_EQ(GetLe32(links.bloodstain.data() + 92 + 88), 0u);   // its identity word
  EXPECT_EQ(PlayerIns::BloodstainBufferSize(0), 158u);
}

// A blood message goes out for the local player only, with a chosen template and the game
// manager's message point, its height moved toward the floor override by at most 0.9: the
// floor material's row (mode 1) puts the floor's surface height in, 2 m above the point.
TEST_F(PlayerTest, BloodMessageAtTheFloorAdjustedPoint) {
  paramgen::RowBuilder surface;
  surface.Size(16);
  surface.At(12).U8(1);
  ParamTables::Load(u"HitMtrlParam", {{5, surface}}, 16);
  PlayerIns* p = MakeLocal();
  p->floorMaterial = 5;
  p->floorSurfaceHeight = 4.0f;
  p->mapId = 42;
  p->WriteBloodMessage();  // no message point
  links.messagePoint = true;
  links.messageTemplate = 0;
  p->WriteBloodMessage();  // no template chosen
  links.messageTemplate = 1;
  p->WriteBloodMessage();
  Make(5, 2)->WriteBloodMessage();  // a remote player writes nothing
  ASSERT_EQ(links.messages.size(), 1u);
  EXPECT_EQ(links.messages[0], (std::vector<tl_float32>{2.9f, 42.0f, 7.0f, 1.0f, 9.0f}));
}

// The in-world step tells the local player the block it stands in through the character
// hooks; what the player leaves in the world (a written message, a summon sign, a
// bloodstain) carries that packed id, and the next block replaces it.
TEST_F(PlayerTest, TheBlockTheWorldTellsThePlayerTravelsWithWhatItLeaves) {
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  ASSERT_NE(hooks, nullptr);
  PlayerIns* p = MakeLocal();
  EXPECT_EQ(hooks->getMapId(p), -1);  // not told yet
  links.messagePoint = true;
  links.messageTemplate = 1;
  links.frames = 2;
  for (tl_int32 block : {0x0A000000, 0x0A010000}) {
    hooks->setMapId(p, block);
    EXPECT_EQ(hooks->getMapId(p), block);
    tl_int32 told = 0;
    p->GetMapId(told);
    EXPECT_EQ(told, block);
    links.messages.clear();
    links.signs.clear();
    links.bloodstainMapId = -2;
    p->WriteBloodMessage();
    ASSERT_EQ(links.messages.size(), 1u);
    EXPECT_EQ(static_cast<tl_int32>(links.messages[0][1]), block);
    ASSERT_TRUE(p->SendSummonSign(0));
    ASSERT_EQ(links.signs.size(), 1u);
    EXPECT_EQ(links.signs[0].mapId, block);
    p->CreateBloodstain();
    EXPECT_FALSE(links.bloodstain.empty());
    EXPECT_EQ(links.bloodstainMapId, block);
  }
}

// ---- triggers

TEST_F(PlayerTest, KillSoulRounding) {
  EXPECT_EQ(PlayerIns::KillSoulAmount(1, 1.0000051f, false, false), 2);
  EXPECT_EQ(PlayerIns::KillSoulAmount(1, 1.0000049f, false, false), 1);
  EXPECT_EQ(PlayerIns::KillSoulAmount(100, 1.0f, true, true), 60);
  PlayerIns* p = MakeLocal();
  PlayerIns* victim = Make(5, 4);
  links.victimSoulRate = 1.0000051f;
  p->GrantKillSoul(victim, 1, false, false);
  EXPECT_EQ(links.souls, (std::vector<tl_int32>{2}));
}

// Revive and rest through the game data and the game manager, the item the game data
// reports, the kill's hero point, and the rides the local player alone hands on.
TEST_F(PlayerTest, ReviveRestItemsAndRides) {
  paramgen::RowBuilder armor;
  armor.Size(220);
  armor.At(196).U16(40);  // resistance 2 of the piece
  ParamTables::Load(u"EquipParamProtector", {{5000, armor}}, 220);
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[ChrAsm::kSlotHelmet + 1] = 5000;
  links.equipAsm.equipIds[ChrAsm::kSlotHelmet + 1] = 5000;
  p->chrType = 8;
  p->hp = 1;
  links.words[156] = 5;
  links.words[16] = 400;
  // The debug page's mirror of the assembly, changed on the page, takes the game data's
  // assembly again.
  DbgMenuStaticLabelNode page(u"Page");
  p->CreateDebugChrAsm(&page);
  ASSERT_NE(p->debugChrAsm, nullptr);
  p->debugChrAsm->equipIds[ChrAsm::kSlotHelmet + 1] = 77;
  p->Revive();
  EXPECT_EQ(p->chrType, 0);
  EXPECT_EQ(links.words[156], 0);
  EXPECT_EQ(links.words[12], 400);
  EXPECT_EQ(p->hp, p->maxHp);
  EXPECT_EQ(p->debugChrAsm->equipIds[ChrAsm::kSlotHelmet + 1], 5000);
  EXPECT_TRUE(links.log.empty());
  DeleteOwnedEditor(p);

  // Rest: the magic uses, then the bonfire's refill only for a value above 1000 (the
  // database's count for value - 1000, which the game data takes or refuses).
  const struct {
    tl_int32 bonfire;
    std::vector<std::string> log;
  } rests[] = {
      {0, {"magic 0"}},
      {1000, {"magic 0"}},
      {1001, {"magic 0", "bonfire 1", "accept 2", "refill 0"}},
  };
  for (const auto& r : rests) {
    links.log.clear();
    links.bonfire = r.bonfire;
    p->hp = 1;
    p->resist[2] = 5;
    p->RestAtBonfire();
    EXPECT_EQ(links.log, r.log) << r.bonfire;
    EXPECT_EQ(p->hp, p->maxHp) << r.bonfire;
    EXPECT_EQ(p->resistMax[2], 40) << r.bonfire;  // the armour's resistance, no stats
    EXPECT_EQ(p->resist[2], 40) << r.bonfire;     // at its limit
  }
  for (const auto& [count, accepted] : {std::pair{0, true}, {2, true}, {3, false}}) {
    EXPECT_EQ(p->RefillAtRest(count), accepted) << count;
  }

  links.log.clear();
  p->UseSelectedItem();  // the game data reports no index
  links.reportedIndex = 4;
  p->UseSelectedItem();
  p->OnRideBody(nullptr, 7);
  p->OnRideNone();
  PlayerIns* remote = Make(5, 2);
  remote->OnRideBody(nullptr, 8);
  remote->OnRideNone();
  EXPECT_EQ(links.log, (std::vector<std::string>{"remove 4", "ride 7", "ride none 0"}));

  p->playerFlags = 0;
  p->GrantKillHeroPoint(nullptr);
  EXPECT_NE(p->playerFlags & 0x20, 0);
}

// The resistance limits' refresh: without a refresh request (bits 3-5 of the player
// flags, value 8 the level-up's) only the limit moves; with one, a resistance at its old
// limit follows the new limit and any other moves by the change, within 0..the limit;
// the request is used up by the refresh.
TEST_F(PlayerTest, ARefreshRequestCarriesTheResistancesWithTheirLimits) {
  paramgen::RowBuilder low, high;
  low.Size(220);
  low.At(196).U16(40);  // resistance 2 of the piece
  high.Size(220);
  high.At(196).U16(70);
  ParamTables::Load(u"EquipParamProtector", {{5000, low}, {6000, high}}, 220);
  PlayerIns* p = MakeLocal();
  const struct {
    tl_uint8 flags;
    tl_int32 from, to;  // the piece before and after
    tl_int32 current, expected;
  } cases[] = {
      {0x00, 5000, 6000, 40, 40},  // no request: the value stays
      {0x08, 5000, 6000, 40, 70},  // at its limit: follows it up
      {0x08, 6000, 5000, 70, 40},  // and down
      {0x08, 5000, 6000, 25, 55},  // below it: moves by the change
      {0x08, 6000, 5000, 10, 0},   // never below 0
      {0x20, 5000, 6000, 40, 70},  // the hero point's request acts the same
  };
  for (const auto& c : cases) {
    p->chrAsm->equipIds[ChrAsm::kSlotHelmet + 1] = links.equipAsm.equipIds[ChrAsm::kSlotHelmet + 1] = c.from;
    p->playerFlags = 0;
    p->RefreshResistLimits();
    ASSERT_EQ(p->resistMax[2], c.from == 5000 ? 40 : 70);
    p->resist[2] = c.current;
    p->chrAsm->equipIds[ChrAsm::kSlotHelmet + 1] = links.equipAsm.equipIds[ChrAsm::kSlotHelmet + 1] = c.to;
    p->playerFlags = static_cast<tl_uint8>(c.flags | 0x01);
    p->RefreshResistLimits();
    EXPECT_EQ(p->resistMax[2], c.to == 5000 ? 40 : 70) << int(c.flags) << " " << c.current;
    EXPECT_EQ(p->resist[2], c.expected) << int(c.flags) << " " << c.current;
    EXPECT_EQ(p->playerFlags, 0x01) << int(c.flags);  // the request used up, bit 0 kept
  }
}

// #27 step 2: a hunter's soul eat comes from the first player of the table whose type is
// not one of the special ones; step 18: while mimicking (state kind 95) the list keeps the
// AI factor 0.5 unless the player stands still, and the mimic ends unless the action
// flags hold it; 1.0 otherwise.
TEST_F(PlayerTest, HunterSoulEatAndMimicFactor) {
  paramgen::RowBuilder hunter, mimic;
  hunter.Size(400);
  mimic.Size(400);
  mimic.At(8).F32(10.0f).At(342).U8(95);  // ten seconds
  ParamTables::Load(u"SpEffectParam", {{3031, hunter}, {4200, mimic}, {4201, mimic}}, 400);
  PlayerIns* p = MakeLocal();
  p->chrType = 8;
  PlayerIns* other = Make(5, 2);
  if (man->players.count < 2) {
    ASSERT_TRUE(man->players.Allocate(2));
  }
  man->players.entries[0].chr = p;
  man->players.entries[1].chr = other;
  ASSERT_GE(p->specialEffect->AddEffect(3031, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  p->SweepSpecialEffects();
  EXPECT_NE(p->attachSys.FindSlot(10, -1), nullptr);
  man->players.entries[0].chr = man->players.entries[1].chr = nullptr;

  const struct {
    tl_int32 effectId;
    bool still;
    tl_float32 factor;
  } cases[] = {{4200, false, 0.5f}, {4201, true, 1.0f}};
  for (const auto& c : cases) {
    links.mimicStill = c.still;
    ASSERT_GE(p->specialEffect->AddEffect(c.effectId, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
    SpecialEffectEntry* entry = nullptr;
    for (SpecialEffectEntry* e = p->specialEffect->GetHead(); e; e = e->next) {
      if (e->effectId == c.effectId) entry = e;
    }
    ASSERT_NE(entry, nullptr);
    entry->ForceTick();
    p->SweepSpecialEffects();
    EXPECT_EQ(p->specialEffect->GetReductionScale(), c.factor) << c.still;
    EXPECT_EQ(entry->remaining, 0.0f) << c.still;  // not held by the action flags: ended
  }
  p->specialEffect->Update(0.1f, false);  // the ended entries leave
  p->SweepSpecialEffects();
  EXPECT_EQ(p->specialEffect->GetReductionScale(), 1.0f);
}

// #27 step 16: the active effects' hero-point loss is the rows' signed byte at 324, not
// a word reaching into the bytes after it (the row's 327 is 100 by default).
TEST_F(PlayerTest, HeroPointLossIsTheRowsSignedByte) {
  paramgen::RowBuilder curse, blessing;
  curse.Size(400);
  blessing.Size(400);
  curse.At(8).F32(10.0f).At(324).U8(2).At(327).U8(100);
  blessing.At(8).F32(10.0f).At(324).U8(0xFF).At(327).U8(100);  // -1: a gain of one
  ParamTables::Load(u"SpEffectParam", {{4300, curse}, {4301, blessing}}, 400);
  PlayerGameData data;
  data.param.humanity = 10;
  PlayerIns* p = MakeLocal(&data);
  ASSERT_GE(p->specialEffect->AddEffect(4300, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  for (SpecialEffectEntry* e = p->specialEffect->GetHead(); e; e = e->next) e->ForceTick();  // running
  EXPECT_EQ(p->specialEffect->SumRow324(), 2);
  p->SweepSpecialEffects();
  EXPECT_EQ(data.param.humanity, 8);
  ASSERT_GE(p->specialEffect->AddEffect(4301, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  for (SpecialEffectEntry* e = p->specialEffect->GetHead(); e; e = e->next) e->ForceTick();
  p->SweepSpecialEffects();
  EXPECT_EQ(data.param.humanity, 7);  // 2 - 1 over both
}

// #142 over the action state: the mode test (forced, bounce-off bit, flag bits 8 and 9,
// angle, floor), then the bounce: action 1006, the bounce-off bit, the damage ratio, the
// "z%09d" sound from the record's words, the material answer and the knockback.
TEST_F(PlayerTest, WallHits) {
  struct Cues : ChrActionLinks, ChrDamageLinks {
    void RequestAnimation(ChrIns&, tl_int32 animId) override { requests.push_back(animId); }
    void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
    void StartKnockback(ChrIns&, const tl_float32* d, tl_float32 push) override {
      pushes.push_back(push);
      dirZ = d[2];
    }
    std::vector<tl_int32> requests;
    std::vector<std::string> sounds;
    std::vector<tl_float32> pushes;
    tl_float32 dirZ = 0.0f;
  } cues;
  SetChrActionLinks(&cues);
  SetChrDamageLinks(&cues);
  PlayerIns* p = MakeLocal();
  ChrCtrl* ctrl = p->GetCtrl();
  ASSERT_NE(ctrl, nullptr);
  ActionFlags* state = ctrl->GetActionFlags();
  ASSERT_NE(state, nullptr);
  tl_float32 at[4], front[4];
  p->GetPosition(at);
  p->GetFrontDirection(front);
  const float floorY = std::cos(30.0f * 0.017453292f);
  const struct Case {
    const char* name;
    tl_int32 hitKind;
    bool forced;
    tl_uint32 flags, flags2;
    float ahead, normalY;
    bool armed;
    tl_int32 material;  // 1 answers false, 2 true
    bool bounced, pushed;
  } cases[] = {
      {"wall ahead", 2, false, 0, 0, 1.0f, 0.0f, false, 0, true, false},
      {"armed knockback", 2, false, 0, 0, 1.0f, 0.0f, true, 0, true, true},
      {"armed, hit point at the player", 2, false, 0, 0, 0.05f, 0.0f, true, 0, true, false},
      {"material answers false", 2, false, 0, 0, 1.0f, 0.0f, true, 1, false, false},
      {"material answers true", 2, false, 0, 0, 1.0f, 0.0f, true, 2, true, false},
      {"floor tilted 30 degrees", 2, false, 0, 0, 1.0f, floorY, true, 0, false, false},
      {"wall behind", 2, false, 0, 0, -1.0f, 0.0f, true, 0, false, false},
      {"forced", 2, true, 0, 0, 1.0f, 0.0f, true, 0, false, false},
      {"already bouncing off", 2, false, 0, 1u << 2, 1.0f, 0.0f, true, 0, false, false},
      {"flag bit 8", 2, false, 1u << 8, 0, 1.0f, 0.0f, true, 0, false, false},
      {"flag bit 9", 2, false, 1u << 9, 0, 1.0f, 0.0f, true, 0, false, false},
      {"hit kind 1", 1, false, 0, 0, 1.0f, 0.0f, true, 0, false, false},
  };
  for (const Case& c : cases) {
    cues.requests.clear(), cues.sounds.clear(), cues.pushes.clear();
    links.bounces = 0;
    links.materialAnswers = {{1, false}, {2, true}};
    state->actionFlags = c.flags;
    state->actionFlags2 = c.flags2;
    ctrl->knockbackArmed = c.armed;
    ctrl->knockbackDistance = 2.0f;
    p->damageRatio = 0.0f;
    PlayerIns::WallHit hit;
    hit.hitKind = c.hitKind;
    hit.forced = c.forced;
    for (int i = 0; i < 3; i += 2) hit.point[i] = at[i] + c.ahead * front[i];
    hit.normal[1] = c.normalY;
    hit.normal[2] = c.normalY > 0.0f ? 0.5f : 1.0f;
    hit.noWear = 1;
    hit.soundWords[0] = 12, hit.soundWords[1] = 1, hit.soundWords[2] = 5;
    hit.material = c.material;
    hit.knockbackValue = 1.0f;
    const bool reached = c.material != 0;  // the bounce's cues came before the material test
    const bool bounces = c.bounced || reached;
    EXPECT_EQ(p->ReactToWallHit(hit), c.bounced) << c.name;
    EXPECT_EQ(links.bounces, bounces ? 1 : 0) << c.name;
    EXPECT_EQ(cues.requests, bounces ? std::vector<tl_int32>{1006} : std::vector<tl_int32>{}) << c.name;
    EXPECT_EQ(cues.sounds, bounces ? std::vector<std::string>{"z012020005"} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ((state->actionFlags2 & 4u) != 0, bounces || c.flags2 != 0) << c.name;
    EXPECT_FLOAT_EQ(p->damageRatio, bounces ? 1.0f : 0.0f) << c.name;
    EXPECT_EQ(cues.pushes, c.pushed ? std::vector<tl_float32>{0.5f} : std::vector<tl_float32>{}) << c.name;
    if (c.pushed) {
      EXPECT_NEAR(cues.dirZ, -front[2], 1e-5f) << c.name;
    }
  }
  // Action 1007 for a behaviour of reference kind 0 and byte 28 of 2 only.
  paramgen::RowBuilder swing, shot, plain;
  swing.Size(32);
  swing.At(28).U8(2);
  shot.Size(32);
  shot.At(9).U8(1).At(28).U8(2);
  plain.Size(32);
  ParamTables::Load(u"BehaviorParam_PC", {{500, swing}, {501, shot}, {502, plain}}, 32);
  for (const auto& [behaviorId, request] : {std::pair{500, 1007}, {501, 1006}, {502, 1006}, {-1, 1006}}) {
    cues.requests.clear();
    state->actionFlags = state->actionFlags2 = 0;
    PlayerIns::WallHit hit;
    for (int i = 0; i < 3; i += 2) hit.point[i] = at[i] + front[i];
    hit.normal[1] = 0.0f;
    hit.behaviorId = behaviorId;
    EXPECT_TRUE(p->ReactToWallHit(hit)) << behaviorId;
    EXPECT_EQ(cues.requests, std::vector<tl_int32>{request}) << behaviorId;
  }
  SetChrActionLinks(nullptr);
  SetChrDamageLinks(nullptr);
}

TEST_F(PlayerTest, TwoSignTriggersInOneFramePlaceOneSign) {
  paramgen::RowBuilder a, b;
  a.Size(400);
  a.At(351).U8(0x04);  // sign trigger A
  b.Size(400);
  b.At(351).U8(0x08);  // sign trigger B
  ParamTables::Load(u"SpEffectParam", {{4000, a}, {4001, b}}, 400);
  PlayerIns* p = MakeLocal();
  ASSERT_NE(p->specialEffect, nullptr);
  ASSERT_GE(p->specialEffect->AddEffect(4000, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  ASSERT_GE(p->specialEffect->AddEffect(4001, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  for (SpecialEffectEntry* e = p->specialEffect->GetHead(); e; e = e->next) e->ForceTick();
  p->SweepSpecialEffects();
  EXPECT_EQ(links.sosConditions, (std::vector<tl_int32>{0}));
  EXPECT_TRUE(p->playerFlags & 0x02);
}

TEST_F(PlayerTest, GoodsToggleTheWordOnlyThroughUse) {
  paramgen::RowBuilder goods;
  goods.Size(80);
  ParamTables::Load(u"EquipParamGoods", {{50, goods}, {102, goods}, {111, goods}}, 80);
  PlayerIns* p = MakeLocal();
  p->menuUseState = 3;
  ASSERT_TRUE(p->UseGoods(111, 0));
  EXPECT_EQ(links.words[1212], 1);
  EXPECT_EQ(p->menuUseState, 0);
  EXPECT_EQ(links.used, (std::vector<tl_int32>{3}));
  ASSERT_TRUE(p->UseGoods(50, 0));
  EXPECT_EQ(links.words[1212], 1);
  ASSERT_TRUE(p->UseGoods(102, 0));
  EXPECT_EQ(links.words[1212], 0);
  // Other ways to the goods (the menu's start of a use) leave the word alone.
  links.words[1212] = 1;
  p->selectedGoodsId = 102;
  p->RequestItemUse();
  EXPECT_EQ(links.words[1212], 1);
  PlayerIns* special = Make(0, 4, 3, FakeData());
  EXPECT_FALSE(special->UseGoods(111, 0));
}

// The "No Goods Consume" debug flag (bit 0 of the fourth debug byte, nothing else of it)
// makes the goods use consume nothing; the use still runs and ends the menu's use.
TEST_F(PlayerTest, TheNoGoodsConsumeFlagReachesTheItemUse) {
  paramgen::RowBuilder goods;
  goods.Size(80);
  ParamTables::Load(u"EquipParamGoods", {{50, goods}}, 80);
  PlayerIns* p = MakeLocal();
  for (const tl_uint8 flags : {0x00, 0x01, 0xFE, 0xFF}) {
    links.used.clear();
    links.usedNoConsume.clear();
    p->debugFlags4 = flags;
    p->menuUseState = 3;
    ASSERT_TRUE(p->UseGoods(50, 0)) << int(flags);
    EXPECT_EQ(links.used, std::vector<tl_int32>{3}) << int(flags);
    EXPECT_EQ(links.usedNoConsume, std::vector<bool>{(flags & 1) != 0}) << int(flags);
    EXPECT_EQ(p->menuUseState, 0) << int(flags);
  }
}

TEST_F(PlayerTest, RingBreakAndAmmunition) {
  paramgen::RowBuilder broken;
  broken.Size(400);
  broken.At(342).U8(159);
  ParamTables::Load(u"SpEffectParam", {{4100, broken}}, 400);
  paramgen::RowBuilder bow, arrow, bolt, crossbow, bowBy227;
  bow.Size(260);
  bow.At(226).U8(10);
  bow.At(259).U8(0x40);
  arrow.Size(260);
  arrow.At(259).U8(0x40);
  bolt.Size(260);
  crossbow.Size(260);
  crossbow.At(226).U8(11);
  bowBy227.Size(260);
  bowBy227.At(227).U8(10);
  ParamTables::Load(u"EquipParamWeapon",
                    {{3000, bow}, {3100, arrow}, {3200, bolt}, {3300, crossbow}, {3400, bowBy227}}, 260);
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[13] = 10;
  p->chrAsm->equipIds[14] = 126;
  p->Hook30(1);
  EXPECT_EQ(links.ringState, 0);
  EXPECT_TRUE(links.unequipped.empty());
  ASSERT_GE(p->specialEffect->AddEffect(4100, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  p->specialEffect->GetHead()->ForceTick();
  p->Hook30(0);
  EXPECT_EQ(links.ringState, 2);
  EXPECT_TRUE(links.unequipped.empty());  // without the flag nothing leaves
  p->Hook30(1);
  EXPECT_EQ(links.unequipped, (std::vector<tl_int32>{14}));
  EXPECT_EQ(links.removedItems, (std::vector<tl_int32>{126}));

  // A bow in the right hand: the right arrow of selection 0 is slot 4.
  p->chrAsm->equipIds[1] = 3000;
  p->chrAsm->equipIds[4] = 3100;
  EXPECT_FALSE(p->HasUsableAmmo(-1));  // none held
  links.slotCounts[4] = 3;
  EXPECT_TRUE(p->HasUsableAmmo(-1));
  p->chrAsm->equipIds[4] = 3200;  // bit 6 of byte 259 differs
  EXPECT_FALSE(p->HasUsableAmmo(-1));
  p->ConsumeAmmo(0);  // index 0 - 6: the left arrow (slot 4 with selection 0)
  EXPECT_EQ(links.consumed, (std::vector<tl_int32>{4}));
  links.ammoOff = true;  // the global switch: nothing consumed
  p->ConsumeAmmo(0);
  EXPECT_EQ(links.consumed, (std::vector<tl_int32>{4}));
  links.ammoOff = false;
  // The weapon category is the row's byte 226: a bow maps index 1 to the arrow pseudo id
  // -5, a crossbow to the bolt -3, anything else answers the hand id.
  for (const auto& [weapon, slot] : {std::pair{3000, -5}, {3300, -3}, {3400, -1}, {-1, -1}}) {
    p->chrAsm->equipIds[1] = weapon;
    EXPECT_EQ(p->AmmoSlotOfHand(-1, 1), slot) << weapon;
  }
}

// #182 and #184 store their argument through the game data's setter (words 236 and
// 224, read back by #181 and #183); #190 counts one more and tells the death record.
TEST_F(PlayerTest, GameDataCountersStoreTheirArgument) {
  ChrIns* p = MakeLocal();
  p->Hook182(7);
  p->Hook184(-3);
  EXPECT_EQ(links.words[236], 7);
  EXPECT_EQ(links.words[224], -3);
  EXPECT_EQ(p->Query181(), 7);
  EXPECT_EQ(p->Query183(), -3);
  p->Hook190();
  EXPECT_EQ(links.words[236], 8);
  EXPECT_EQ(links.onlineDeaths, 1);
  ChrIns* noData = Make(1, 4);
  noData->Hook182(5);
  noData->Hook184(5);
  EXPECT_EQ(links.words[236], 8) << "nothing stored without game data";
  EXPECT_EQ(links.words[224], -3);
}

TEST_F(PlayerEquipTest, BehaviorIdsOfTheHandsWeapon) {
  paramgen::RowBuilder behavior, byAttack, byEffect;
  behavior.Size(32);
  byAttack.Size(32);
  byAttack.At(12).S32(700);
  byEffect.Size(32);
  byEffect.At(9).U8(2);
  byEffect.At(12).S32(700);
  ParamTables::Load(u"BehaviorParam_PC", {{101203010, behavior}, {200, byAttack}, {201, byEffect}}, 32);
  paramgen::RowBuilder attack;
  attack.Size(64);
  ParamTables::Load(u"AtkParam_Pc", {{700, attack}}, 64);
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[1] = 1200;
  EXPECT_EQ(p->ResolveBehaviorIdFor(10, -1, 0), 101203010);   // the table has it
  EXPECT_EQ(p->ResolveBehaviorIdFor(11, -1, 0), 101000011);   // by the weapon's thousands
  EXPECT_EQ(p->ResolveBehaviorIdFor(1000, -1, 0), -1);
  EXPECT_EQ(p->ResolveBehaviorIdFor(10, -1, 0x20), 100000010);  // the bare hand
  EXPECT_EQ(p->ResolveBehaviorIdFor(10, -2, 0), -1);          // no left weapon
  p->chrAsm->equipIds[1] = 1300;
  EXPECT_EQ(p->ResolveBehaviorIdFor(10, -1, 0), -1);

  AtkParamRef out;
  EXPECT_TRUE(p->GetBehaviorAttackParam(200, &out));
  EXPECT_EQ(out.id, 700);
  EXPECT_FALSE(p->GetBehaviorAttackParam(201, &out));  // a special-effect reference
  EXPECT_EQ(out.id, -1);
  EXPECT_FALSE(p->GetBehaviorAttackParam(202, &out));  // no behaviour row
}

TEST_F(PlayerTest, MenuUseFlowOfAGoodsDialog) {
  paramgen::RowBuilder goods;
  goods.Size(80);
  goods.At(36).S32(1234);
  goods.At(63).U8(1);
  ParamTables::Load(u"EquipParamGoods", {{260, goods}}, 80);
  PlayerIns* p = MakeLocal();
  p->selectedGoodsId = 260;
  EXPECT_TRUE(p->CanUseGoodsFromMenu());
  p->RequestItemUse();
  EXPECT_EQ(p->menuUseState, 1);
  EXPECT_EQ(p->menuGoodsId, 260);
  // Blocked in state 1: cancelled at once.
  links.menuBlocking = true;
  p->RunMenuUseFlow();
  EXPECT_EQ(p->menuUseState, 0);
  EXPECT_EQ(p->menuGoodsId, -1);
  EXPECT_TRUE(links.dialogs.empty());
  // Unblocked: the dialog with the goods' value, then its yes.
  links.menuBlocking = false;
  p->RequestItemUse();
  p->RunMenuUseFlow();
  EXPECT_EQ(links.dialogs, (std::vector<tl_int32>{1234}));
  EXPECT_EQ(p->menuUseState, 2);
  links.dialogOpen = true;
  p->RunMenuUseFlow();  // no answer yet while the dialog is open
  EXPECT_EQ(p->menuUseState, 2);
  links.answer = 1;
  p->RunMenuUseFlow();
  EXPECT_EQ(p->menuUseState, 3);
  EXPECT_TRUE(p->Query104());
  p->ResetItemUse();
  EXPECT_EQ(p->menuUseState, 0);
  // Blocked while running: closing, then cancelled with the dialog closed.
  p->RequestItemUse();
  links.answer = -1;
  links.dialogOpen = false;
  p->RunMenuUseFlow();
  EXPECT_EQ(p->menuUseState, 2);
  links.menuBlocking = true;
  p->RunMenuUseFlow();
  EXPECT_EQ(p->menuUseState, 7);
  p->RunMenuUseFlow();
  EXPECT_EQ(p->menuUseState, 0);
  EXPECT_EQ(links.dialogsClosed, 1);
}

// The action environment's goods and spell tests (queries 113 and 114) tell the action
// script that the menu accepted a use of the goods or spell still selected, which the
// action then takes; any other state of the use, or another selection, answers 0.
TEST_F(PlayerTest, ActionTestsSeeTheUseTheMenuAccepted) {
  PlayerIns* p = MakeLocal();
  p->selectedGoodsId = 260;
  p->selectedMagicId = 3000;
  ActionCtrlLinks actionLinks;
  const struct {
    tl_int32 state, goods, magic;
    tl_int32 goodsTest, spellTest;
  } cases[] = {
      {0, 260, -1, 0, 0},    {1, 260, -1, 0, 0},    {2, 260, -1, 0, 0},   {3, 260, -1, 1, 0},
      {3, 261, -1, 0, 0},    {4, 260, -1, 0, 0},    {7, 260, -1, 0, 0},   {5, -1, 3000, 0, 1},
      {5, -1, 3001, 0, 0},   {6, -1, 3000, 0, 0},   {3, -1, 3000, 0, 0},
  };
  for (const auto& c : cases) {
    p->menuUseState = c.state;
    p->menuGoodsId = c.goods;
    p->menuMagicId = c.magic;
    EXPECT_EQ(actionLinks.AskChr(*p, ActionChrFact::GoodsTest, 0), c.goodsTest) << c.state << " " << c.goods;
    EXPECT_EQ(actionLinks.AskChr(*p, ActionChrFact::SpellTest, 0), c.spellTest) << c.state << " " << c.magic;
  }
}

// The character's action script steps the menu use through its machine events: 123 and
// 124 request the goods or spell use, 127 and 128 end it, and the goods and magic bits
// of events 117 and 118 activate it when they rise and reset it when they fall.
TEST_F(PlayerTest, ActionScriptEventsStepTheMenuUse) {
  paramgen::RowBuilder goods, plain, spell;
  goods.Size(80);
  goods.At(36).S32(1234);
  goods.At(63).U8(1);
  plain.Size(80);  // use kind 0: never used from the menu
  spell.Size(64);
  spell.At(38).U8(1);
  ParamTables::Load(u"EquipParamGoods", {{260, goods}, {261, plain}}, 80);
  ParamTables::Load(u"Magic", {{3000, spell}}, 64);
  PlayerIns* p = MakeLocal();
  ChrCtrl* ctrl = p->GetCtrl();
  ASSERT_TRUE(ctrl && ctrl->actionCtrl);
  VaRerezActionEvent listener(ctrl->actionCtrl);
  auto send = [&listener](tl_int32 id, std::vector<tl_int32> args) {
    VaRerez::detail::VaRerezExternalEventTemp e(id);
    for (size_t i = 0; i < args.size(); ++i)
      e.SetArgument(static_cast<tl_int32>(i + 1), VaRerez::VaRerezValue(args[i]));
    listener.OnEvent(e, nullptr);
  };
  struct Step {
    tl_int32 id;
    std::vector<tl_int32> args;
    tl_int32 state, goods, magic;
  };
  p->selectedGoodsId = 261;
  send(123, {});
  EXPECT_EQ(p->menuUseState, 0) << "goods of use kind 0";
  p->selectedGoodsId = 260;
  p->selectedMagicId = 3000;
  const Step steps[] = {
      {123, {}, 1, 260, -1},     // request: the goods' use starts
      {127, {}, 7, 260, -1},     // end while requested: closing
      {117, {1}, 4, 260, -1},    // goods bit rises: activated
      {117, {1}, 4, 260, -1},    // no change of the bit: nothing
      {117, {0}, 0, -1, -1},     // goods bit falls: reset
      {123, {5}, 1, 260, -1},    // an argument is not read
      {103, {0}, 1, 260, -1},    // other events leave the use
      {117, {0}, 1, 260, -1},    // the bit was already clear
      {124, {}, 1, 260, 3000},   // the spell's request
      {118, {1}, 6, 260, 3000},  // magic bit rises: aborted
      {128, {}, 6, 260, 3000},   // end: only a requested or running use closes
      {118, {0}, 0, 260, -1},    // magic bit falls: reset
  };
  for (const Step& s : steps) {
    send(s.id, s.args);
    EXPECT_EQ(p->menuUseState, s.state) << "event " << s.id;
    EXPECT_EQ(p->menuGoodsId, s.goods) << "event " << s.id;
    EXPECT_EQ(p->menuMagicId, s.magic) << "event " << s.id;
  }
  // The goods bit follows the events.
  EXPECT_FALSE(ctrl->actionCtrl->flags.controlFlags & (1u << 7));
  send(117, {1});
  EXPECT_TRUE(ctrl->actionCtrl->flags.controlFlags & (1u << 7));
}

TEST_F(PlayerTest, RemoteEffectsAgeOnceByTheElapsedTime) {
  paramgen::RowBuilder effect;
  effect.Size(400);
  ParamTables::Load(u"SpEffectParam", {{4200, effect}, {4201, effect}}, 400);
  PlayerIns* remote = Make(3, 4, 0, FakeData(), Peer(1));
  ASSERT_GE(remote->specialEffect->AddEffect(4200, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  ASSERT_GE(remote->specialEffect->AddEffect(4201, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  SpecialEffectEntry* first = remote->specialEffect->GetHead();
  SpecialEffectEntry* second = first->next;
  first->remaining = 10.0f;
  second->remaining = 0.5f;
  links.elapsed = 125;  // 2 seconds
  links.elapsedSet = true;
  remote->AgeRemoteEffects();
  EXPECT_FLOAT_EQ(first->remaining, 8.0f);
  EXPECT_EQ(second->remaining, 0.0f);
  EXPECT_EQ(second->ended, 1);
  EXPECT_EQ(remote->effectSyncTick, 125);
  EXPECT_EQ(remote->remoteEffectsAged, 1);
}

TEST_F(PlayerEquipTest, WearFromSpecialEffects) {
  PlayerIns* p = MakeLocal();
  p->WearFromSpecialEffects();
  EXPECT_TRUE(links.protectorWear.empty());  // all three amounts 0
  links.wear[0] = 2;
  links.wear[1] = 5;
  links.wear[2] = 1;
  p->chrAsm->selections[ChrAsm::kRight] = 1;  // the right weapon in use is slot 3
  p->WearFromSpecialEffects();
  EXPECT_EQ(links.protectorWear, (std::vector<tl_int32>{3}));
  const std::vector<std::pair<tl_int32, tl_int32>> want = {{1, 3}, {3, 8}, {0, 3}, {2, 3}};
  EXPECT_EQ(links.weaponWear, want);
}

TEST_F(PlayerTest, HumanityFlagsCarryTheWord) {
  PlayerIns* p = MakeLocal();
  links.words[124] = 0x45;  // 1000101
  p->Hook205(5000);
  EXPECT_EQ(p->Query206(), 5000);
  const bool want[7] = {true, false, false, false, true, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(links.GetEventFlag(5001 + i), want[i]) << i;
  EXPECT_TRUE(links.GetEventFlag(5000));
  // With flag n set the word comes back from the flags.
  links.words[124] = 0;
  links.SetEventFlag(5002, true);
  p->Hook205(5000);
  EXPECT_EQ(links.words[124], 0x65);
}

TEST_F(PlayerTest, GuardTurnIsHeldWithinItsLimit) {
  PlayerIns* p = MakeLocal();
  tl_float32 position[4];
  p->GetPosition(position);
  tl_float32 angles[4];
  p->GetPhysicsAngles(angles);
  // A point whose yaw (atan2(dx, dz) + pi) is 10 degrees past the player's yaw.
  const tl_float32 yaw = angles[1] + 10.0f * 0.017453292f - 3.14159265f;
  tl_float32 point[4] = {position[0] + std::sin(yaw), position[1], position[2] + std::cos(yaw), 1.0f};
  EXPECT_NEAR(p->GuardTurnAngle(point), 10.0f * 0.017453292f, 1e-4f);
  const tl_float32 far = angles[1] + 90.0f * 0.017453292f - 3.14159265f;
  point[0] = position[0] + std::sin(far);
  point[2] = position[2] + std::cos(far);
  EXPECT_NEAR(p->GuardTurnAngle(point), 20.0f * 0.017453292f, 1e-5f);
  const tl_float32 back = angles[1] - 90.0f * 0.017453292f - 3.14159265f;
  point[0] = position[0] + std::sin(back);
  point[2] = position[2] + std::cos(back);
  EXPECT_NEAR(p->GuardTurnAngle(point), -20.0f * 0.017453292f, 1e-5f);
}

TEST_F(PlayerTest, SelectionsFollowTheActionGates) {
  PlayerIns* p = MakeLocal();
  links.members = true;
  links.sent.clear();
  links.attunementIndex = 2;
  links.selectedItem = 300;
  // Idle: the magic is selected and made current; the goods wait for the use request.
  p->UpdateSelections();
  EXPECT_EQ(p->selectedMagicId, 5002);
  EXPECT_EQ(p->currentMagicId, 5002);
  EXPECT_EQ(p->selectedGoodsId, -1);
  EXPECT_EQ(p->currentItemId, -1);
  ASSERT_EQ(links.sent.size(), 1u);
  EXPECT_EQ(links.sent[0].kind, kPlayerPacketSelection);
  links.gates.itemUseRequest = true;
  p->UpdateSelections();
  EXPECT_EQ(p->selectedGoodsId, 300);
  EXPECT_EQ(p->currentItemId, 300);
  EXPECT_EQ(links.sent.size(), 2u);
  // Mid-action (state bit 6) nothing becomes current; bit 8 keeps the selection too.
  links.gates.state = 0x140;
  links.attunementIndex = 3;
  p->UpdateSelections();
  EXPECT_EQ(p->selectedMagicId, 5002);
  EXPECT_EQ(p->currentMagicId, 5002);
  links.gates.magicSwitchRequest = true;
  p->UpdateSelections();
  EXPECT_EQ(p->selectedMagicId, 5003);
  EXPECT_EQ(p->currentMagicId, 5002);
  // A negative wanted goods item clears the current one.
  links.gates = PlayerActionGates();
  links.selectedItem = -1;
  p->UpdateSelections();
  EXPECT_EQ(p->currentItemId, -1);
}

TEST_F(PlayerTest, OnlyTheAimingLocalPlayerHoldsTheLockOff) {
  PlayerIns* remote = Make(3, 4);
  remote->stateFlags2 = static_cast<tl_uint8>(remote->stateFlags2 | 0x10);
  remote->UpdateLockOnHold();
  PlayerIns* p = MakeLocal();
  p->stateFlags2 = static_cast<tl_uint8>(p->stateFlags2 & ~0x10);
  p->UpdateLockOnHold();
  EXPECT_EQ(links.lockHolds, 0);
  p->stateFlags2 = static_cast<tl_uint8>(p->stateFlags2 | 0x10);
  p->UpdateLockOnHold();
  EXPECT_EQ(links.lockHolds, 1);
}

TEST_F(PlayerTest, UpAttackStatesAgainstTheLockOnTarget) {
  PlayerIns* p = MakeLocal();
  tl_float32 at[4];
  p->GetPosition(at);
  p->UpdateUpAttackStates();
  EXPECT_EQ(p->upAttackState, 0);
  links.hasLockTarget = true;
  struct Case {
    tl_float32 dx, dy;  // target offset along x and y
    tl_int32 up, newUp;
  };
  // 10 degrees up: neither; 45: only the new one (below 35's cosine); 70: both; straight
  // above: both; below: only the lock.
  const Case cases[] = {{1.0f, 0.176f, 2, 0}, {1.0f, 1.0f, 2, 3}, {1.0f, 2.75f, 3, 3}, {0.0f, 1.0f, 3, 3},
                        {1.0f, -1.0f, 2, 0}};
  for (const Case& c : cases) {
    links.lockTarget[0] = at[0] + c.dx;
    links.lockTarget[1] = at[1] + c.dy;
    links.lockTarget[2] = at[2];
    p->UpdateUpAttackStates();
    EXPECT_EQ(p->upAttackState, c.up) << c.dy;
    EXPECT_EQ(p->newUpAttackState, c.newUp) << c.dy;
  }
  links.lockTarget[0] = at[0];
  links.lockTarget[1] = at[1] + 1.0f;
  g_newLockGraveKingOnly = true;
  p->UpdateUpAttackStates();
  EXPECT_EQ(p->newUpAttackState, 0);
  links.lockCreateValue = 5220;
  p->UpdateUpAttackStates();
  EXPECT_EQ(p->newUpAttackState, 3);
  g_newLockGraveKingOnly = false;
}

TEST_F(PlayerTest, ModelFlagBytes) {
  tl_uint8 flags[4];
  Make(0, 4)->MakeModelFlags(flags);
  EXPECT_EQ(flags[0], 102);
  EXPECT_EQ(flags[1], 0x33);
  EXPECT_EQ(flags[2], 15);
  EXPECT_EQ(flags[3], 0);
  ReplayGhostIns ghost(nullptr, nullptr, -1, 0, nullptr, -1, -1);
  ghost.MakeModelFlags(flags);
  EXPECT_EQ(flags[0], 32);
  EXPECT_EQ(flags[1], 0x03);
  paramgen::RowBuilder npc;
  npc.Size(400);
  npc.At(300).U8(4);
  ParamTables::Load(u"NpcParam", {{1234, npc}}, 400);
  PlayerIns* ai = Make(10000005, 4, 5, FakeData());
  ai->SetNpcParamId(1234);
  ai->MakeModelFlags(flags);
  EXPECT_EQ(flags[3], 4);
}

TEST_F(PlayerTest, PollsTakeOnePacketAndRefuseDamagedOnes) {
  man->CreatePlayerTables();
  PlayerIns* sender = man->CreateRemotePlayer(0, 0, Peer(1));
  ASSERT_NE(sender, nullptr);
  online.peers.push_back({sender, Peer(1)});
  PlayerIns* p = MakeLocal();
  links.memberList = {Peer(0), Peer(1)};
  PlayerHitSource source;
  source.behaviorId = 4321;
  tl_uint8 hit[kPlayerHitPacketSize];
  EncodeHitPacket(MakeHitPacket(source), hit);
  links.Queue(Peer(0), kPlayerPacketHit, std::vector<tl_uint8>(hit, hit + 107));  // damaged
  links.Queue(Peer(1), kPlayerPacketHit, std::vector<tl_uint8>(hit, hit + 108));
  GetPeerHitCounts() = PeerHitCounts();
  p->PollHit();
  EXPECT_EQ(GetPeerHitCounts().received, 0);  // the first found is damaged: nothing this frame
  EXPECT_EQ(links.queue.size(), 1u);
  p->PollHit();
  // The sender's one is taken and refused: the sender has no behaviour 4321.
  EXPECT_TRUE(links.queue.empty());
  EXPECT_EQ(GetPeerHitCounts().received, 1);
  EXPECT_EQ(GetPeerHitCounts().refused, 1);
  EXPECT_EQ(GetPeerHitCounts().lastRefusal, PeerHitCheck::kNoBehavior);
  // Souls: a negative amount and a short packet are taken and ignored.
  std::vector<tl_uint8> minus;
  PutLe32(minus, static_cast<tl_uint32>(-50));
  links.Queue(Peer(1), kPlayerPacketSoul, minus);
  links.Queue(Peer(1), kPlayerPacketSoul, {1, 2});
  std::vector<tl_uint8> plus;
  PutLe32(plus, 70);
  links.Queue(Peer(1), kPlayerPacketSoul, plus);
  for (int i = 0; i < 3; ++i) p->PollSoul();
  EXPECT_EQ(links.souls, (std::vector<tl_int32>{70}));
  // Effects: a negative id is ignored; an unknown one finds no row.
  std::vector<tl_uint8> effect;
  PutLe32(effect, static_cast<tl_uint32>(-3));
  links.Queue(Peer(1), kPlayerPacketEffect, effect);
  p->PollEffect();
  EXPECT_TRUE(links.queue.empty());
  EXPECT_EQ(p->specialEffect->GetCount(), 0);
}

TEST_F(PlayerEquipTest, ProtectorWearIsRecordedWhenItWorsens) {
  paramgen::RowBuilder helm;
  helm.Size(220);
  helm.At(172).U16(10);
  ParamTables::Load(u"EquipParamProtector", {{7000, helm}}, 220);
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[8] = 7000;
  p->chrAsm->equipIds[10] = 7000;
  links.durability[8] = 5;   // sound, becomes worn
  links.durability[10] = 9;  // stays sound
  p->Hook119(2);
  EXPECT_EQ(p->protectorWearRaised[0], 1);
  EXPECT_EQ(p->protectorWearRaised[2], 0);
  EXPECT_TRUE(p->Query137(0));
  EXPECT_FALSE(p->Query137(5));
  p->PostUpdate(0.0f);
  EXPECT_EQ(p->protectorWearRaised[0], 0);
}

// ---- the calculations of the rules

// Records what each calculation is handed.
class RecordingCalc : public PlayerRuleCalc {
 public:
  struct Call {
    std::string name;
    tl_int32 hand = 0, weapon = 0, a = 0, kind = 0;
    tl_float32 factor = 0.0f;
    std::vector<tl_int32> ids;
    std::vector<tl_float32> factors;
  };
  tl_float32 StaminaRecoverRate(const PlayerIns&) override { return 2.5f; }
  tl_float32 MpRecoverRate(const PlayerIns&) override { return 1.5f; }
  tl_float32 EffectFactor(const PlayerIns&) override { return 0.9f; }
  void AttackRecordValues(const PlayerIns&, PlayerGameData*, const PlayerAtkRecord& record, tl_int32 hand,
                          tl_int32 weapon, tl_float32 durability, tl_float32 out[4], tl_float32& fifth) override {
    calls.push_back({"53", hand, weapon, record.atkParamId, 0, durability, {}, {}});
    out[0] = 7.0f;
    fifth = 2.0f;
  }
  tl_float32 MpRecovery(tl_int32 maxMp, tl_int32 mp, tl_float32 rate) override {
    calls.push_back({"61", maxMp, mp, 0, 0, rate, {}, {}});
    return 3.0f;
  }
  void ProtectorDefence(const PlayerIns&, PlayerGameData*, tl_int32 kind, const tl_int32 ids[5],
                        const tl_float32 factors[5], tl_float32 out[4]) override {
    calls.push_back({"62", 0, 0, 0, kind, 0.0f, {ids, ids + 5}, {factors, factors + 5}});
    out[0] = 10.0f + static_cast<tl_float32>(kind);
  }
  void WeaponFactors(const PlayerIns&, tl_int32 weapon, tl_float32 durability, tl_int32 a, tl_int32, tl_float32,
                     tl_float32 out[4]) override {
    calls.push_back({"64", 0, weapon, a, 0, durability, {}, {}});
    out[1] = 0.5f;
  }
  tl_int32 TwoHandValue(const PlayerIns&, tl_int32 weapon, tl_int32 a, tl_float32 factor, tl_int32, bool rightBoth) override {
    calls.push_back({"71", rightBoth ? 1 : 0, weapon, a, 0, factor, {}, {}});
    return 1;
  }
  bool RecordWeaponTest(const PlayerIns&, PlayerGameData*, tl_int32 weapon, bool, bool) override {
    calls.push_back({"74", 0, weapon, 0, 0, 0.0f, {}, {}});
    return weapon == 1000;
  }
  tl_float32 StaminaCost(const PlayerIns&, PlayerGameData*, tl_int32 behaviorId) override {
    calls.push_back({"56", 0, behaviorId, 0, 0, 0.0f, {}, {}});
    return 12.0f;
  }
  tl_float32 DamageBlend(tl_float32 ratio, tl_int32 chain) override {
    calls.push_back({"171", chain, 0, 0, 0, ratio, {}, {}});
    return 0.25f;
  }
  tl_float32 LoadValue(tl_float32 weight, tl_float32 reference) override {
    calls.push_back({"178", 0, 0, 0, 0, weight, {}, {reference}});
    return 0.6f;
  }
  std::vector<Call> calls;
};

class PlayerRulesTest : public PlayerEquipTest {
 protected:
  void SetUp() override {
    PlayerEquipTest::SetUp();
    SetPlayerRuleCalc(&calc);
  }
  void TearDown() override {
    SetPlayerRuleCalc(nullptr);
    PlayerEquipTest::TearDown();
  }
  RecordingCalc calc;
};

TEST_F(PlayerRulesTest, QueriesHandTheirInputs) {
  PlayerIns* p = MakeLocal();
  p->chrAsm->equipIds[1] = 1000;  // right weapon 1, durability 3 of 10: factor 0.7
  p->chrAsm->equipIds[0] = 2000;
  links.durability[1] = 3;
  for (tl_int32 s = 8; s <= 12; ++s) p->chrAsm->equipIds[s] = 100 + s;
  p->maxMp = 80;
  p->mp = 20;
  p->damageRatio = 0.3f;
  p->chainCount = 2;

  // #53: the description's hand and weapon with that slot's durability factor; the
  // override pair of a record made by hand wins (the second hand when the record's own
  // weapon is the override).
  AttackSource source;
  source.attackId = 55;
  source.dummyPolySource = -1;
  source.weaponId = 1000;
  tl_float32 out[4] = {}, fifth = 0.0f;
  p->GetAttackValues(source, out, fifth);
  ASSERT_EQ(calc.calls.size(), 1u);
  EXPECT_EQ(calc.calls[0].hand, -1);
  EXPECT_EQ(calc.calls[0].weapon, 1000);
  EXPECT_EQ(calc.calls[0].a, 55);
  EXPECT_FLOAT_EQ(calc.calls[0].factor, 0.7f);
  EXPECT_EQ(out[0], 7.0f);
  EXPECT_EQ(fifth, 2.0f);
  struct RecordCase {
    PlayerAtkRecord record;
    tl_int32 hand, weapon;
  };
  // A shot's description carries the override (first) and second hands with their
  // weapons; the second hand serves when the own weapon is the override.
  AttackSource shot = source;
  shot.weaponId = 1000;
  shot.equipIds[0] = -2, shot.weaponIds[0] = 2000;
  const PlayerAtkRecord overridden = p->MakeAtkRecord(shot);
  EXPECT_EQ(overridden.secondWeaponId, -1);
  shot.weaponId = 2000;
  shot.equipIds[0] = -1;
  shot.equipIds[1] = -2, shot.weaponIds[1] = 3000;
  const PlayerAtkRecord same = p->MakeAtkRecord(shot);
  EXPECT_EQ(same.secondWeaponId, 3000);
  for (const RecordCase& c : {RecordCase{p->MakeAtkRecord(source), -1, 1000}, RecordCase{overridden, -2, 2000},
                              RecordCase{same, -2, 2000}}) {
    tl_int32 hand = 0, weapon = 0;
    p->ResolveRecordWeapon(c.record, hand, weapon);
    EXPECT_EQ(hand, c.hand);
    EXPECT_EQ(weapon, c.weapon);
  }

  // #60 and #61 add the base rates to the special effects' rates.
  EXPECT_FLOAT_EQ(p->Query60(), 47.5f);
  calc.calls.clear();
  EXPECT_EQ(p->Query61(), 3.0f);
  EXPECT_EQ(calc.calls[0].hand, 80);
  EXPECT_EQ(calc.calls[0].weapon, 20);
  EXPECT_FLOAT_EQ(calc.calls[0].factor, 6.5f);

  // #62: the five protector ids, the fifth slot's factor 1.0.
  calc.calls.clear();
  links.durability[8] = 0;
  tl_float32 defence[4] = {};
  p->GetDefence(defence, 2);
  ASSERT_EQ(calc.calls.size(), 1u);
  EXPECT_EQ(calc.calls[0].kind, 2);
  EXPECT_EQ(calc.calls[0].ids, (std::vector<tl_int32>{108, 109, 110, 111, 112}));
  EXPECT_EQ(calc.calls[0].factors.back(), 1.0f);

  // #64: the outs start at 1.0; without the flag nothing is calculated.
  calc.calls.clear();
  tl_float32 factors[4] = {9, 9, 9, 9};
  p->GetGuardDamageRates(1, factors, 0, 0.0f, false);
  EXPECT_TRUE(calc.calls.empty());
  EXPECT_EQ(factors[0], 1.0f);
  p->GetGuardDamageRates(4, factors, 0, 0.0f, true);
  ASSERT_EQ(calc.calls.size(), 1u);
  EXPECT_EQ(calc.calls[0].weapon, 1000);
  EXPECT_FLOAT_EQ(calc.calls[0].factor, 0.7f);
  EXPECT_EQ(factors[0], 1.0f);
  EXPECT_EQ(factors[1], 0.5f);

  // #71: the main hand's weapon (left for every style but right-both-hands).
  calc.calls.clear();
  p->Query71(3);
  p->chrAsm->armStyle = ChrAsm::kRightBothHand;
  p->Query71(3);
  p->chrAsm->armStyle = ChrAsm::kOneHand;
  ASSERT_EQ(calc.calls.size(), 2u);
  EXPECT_EQ(calc.calls[0].weapon, 2000);
  EXPECT_EQ(calc.calls[1].weapon, 1000);
  EXPECT_EQ(calc.calls[1].hand, 1);
  EXPECT_FLOAT_EQ(calc.calls[1].factor, 0.9f);

  // #74: the description's weapon; 1.0 when it passes, else 0.2.
  EXPECT_EQ(p->GetAttackRate(source), 1.0f);
  source.weaponId = 2000;
  EXPECT_EQ(p->GetAttackRate(source), 0.2f);
  source.weaponId = 1000;

  // #171 and #178 with and without their overrides.
  calc.calls.clear();
  EXPECT_EQ(p->GetAnimBlendRandom(false, 0), 0.25f);
  EXPECT_EQ(calc.calls[0].hand, 2);
  EXPECT_FLOAT_EQ(calc.calls[0].factor, 0.3f);
  GetChrAnimBlendState().overrides[1] = 0.8f;
  EXPECT_EQ(p->GetAnimBlendRandom(false, 1), 0.8f);
  GetChrAnimBlendState().overrides[1] = 0.0f;
  links.weight = 30.0f;
  calc.calls.clear();
  EXPECT_EQ(p->Query178(), 0.6f);
  EXPECT_EQ(calc.calls[0].factor, 30.0f);
  EXPECT_EQ(calc.calls[0].factors[0], 40.0f);  // capacity 1.0 x (0 + 40)
  g_loadValueOverride = 0.5f;
  EXPECT_EQ(p->Query178(), 0.5f);
  g_loadValueOverride = 1.0f;

  // The special types answer the neutral values and hand nothing on.
  PlayerIns* special = Make(0, 4, 3, FakeData());
  calc.calls.clear();
  tl_float32 untouched[4] = {4, 4, 4, 4};
  special->GetAttackValues(source, untouched, fifth);
  EXPECT_EQ(untouched[0], 4.0f);
  EXPECT_EQ(special->GetBehaviorStaminaCost(100), 0.0f);
  EXPECT_EQ(special->GetSuperArmorMax(), 0.0f);
  EXPECT_TRUE(calc.calls.empty());
  EXPECT_EQ(p->GetBehaviorStaminaCost(100), 12.0f);
}

TEST_F(PlayerTest, RecordRowValues) {
  paramgen::RowBuilder bow, arrow, plain;
  bow.Size(260);
  bow.At(156).F32(0.5f);
  bow.At(160).F32(0.25f);
  bow.At(226).U8(13);
  bow.At(246).U8(50);
  arrow.Size(260);
  arrow.At(160).F32(2.0f);
  plain.Size(260);
  plain.At(160).F32(3.0f);
  ParamTables::Load(u"EquipParamWeapon", {{1500, bow}, {1600, arrow}, {1700, plain}}, 260);
  paramgen::RowBuilder atk;
  atk.Size(160);
  atk.At(116).U8(20);
  ParamTables::Load(u"AtkParam_Pc", {{77, atk}}, 160);
  PlayerIns* p = MakeLocal();
  PlayerAtkRecord r;
  r.weaponId = 1500;
  r.secondWeaponId = 1600;
  r.atkParamId = 77;
  EXPECT_EQ(p->RecordWeaponFloat(r, 156, false), 0.5f);
  EXPECT_EQ(p->RecordWeaponFloat(r, 160, true), 2.0f);  // category 13: the second weapon's row
  AttackSource source;
  source.weaponId = 1500;
  source.attackId = 77;
  source.attackKind = 1;
  EXPECT_FLOAT_EQ(p->GetAttackFactor5(source), 1.5f * 1.2f);
  r.weaponId = 1700;
  EXPECT_EQ(p->RecordWeaponFloat(r, 160, true), 3.0f);
  r.weaponId = 99;
  EXPECT_EQ(p->RecordWeaponFloat(r, 156, false), 1.0f);
  r.weaponId = 1500;
  r.noWeapon = 1;
  EXPECT_EQ(p->RecordWeaponFloat(r, 156, false), 1.0f);
  source.noWeaponIds = 1;
  EXPECT_EQ(p->GetAttackFactor5(source), 1.0f);
  EXPECT_EQ(p->GetAttackFactor1(source), 1.0f);
  // A map or object hit of attack category 29 gets no reaction, even off a wall ahead
  // (the wall reaction itself: the combat tests through the damage manager).
  AttackInfo hit;
  hit.Init();
  hit.attackType = 29;
  hit.volumeShape = 2;
  ChrFieldContact wall;
  p->GetFrontDirection(wall.point);
  wall.normal[2] = 1.0f;
  EXPECT_FALSE(p->OnMapHit(nullptr, hit, wall, false));
  EXPECT_FALSE(p->OnObjectHit(nullptr, hit, wall, false));
  hit.attackType = 3;
  EXPECT_TRUE(p->OnMapHit(nullptr, hit, wall, false));
}

TEST_F(PlayerRulesTest, StatsWriteBackFillsTheDisplayBlock) {
  PlayerIns* p = MakeLocal();
  p->resist[1] = 30;
  p->resistMax[1] = 200;
  p->StoreStatsToGameData();
  ASSERT_EQ(links.displays.size(), 1u);
  const PlayerStatDisplay& d = links.displays[0];
  EXPECT_EQ(d.defence[0], 10.0f);
  EXPECT_EQ(d.defence[3], 13.0f);
  EXPECT_EQ(d.resistShown[1], 30);
  EXPECT_EQ(d.resistLimit[1], 200);
  EXPECT_FALSE(d.fourthImmune);
  // The same values kept in the game data for the menus: the defences (physical, then the
  // kinds 1..3 slash, blow, thrust) and the resistance limits as tolerances.
  const PlayerGameData::DerivedValues& kept = p->gameData->derived;
  EXPECT_EQ(kept.defence[0], 10.0f);
  EXPECT_EQ(kept.defence[3], 13.0f);
  EXPECT_EQ(kept.tolerance[1], 200);
  // Each refresh writes its own part only.
  p->gameData->derived = PlayerGameData::DerivedValues{};
  p->RefreshAttackValues();
  EXPECT_NE(kept.attack[0], -1.0f);
  EXPECT_EQ(kept.defence[0], -1.0f);
  EXPECT_EQ(kept.tolerance[1], -1);
  p->RefreshDefenceValues();
  EXPECT_EQ(kept.defence[3], 13.0f);
  EXPECT_EQ(kept.tolerance[1], -1);
  p->RefreshResistValues();
  EXPECT_EQ(kept.tolerance[1], p->GetResistLimit(1));
  // Bit 4 of the status byte follows the action-flag block's bit 0.
  ChrActionFlagBlock block;
  block.flags = 0x01;
  ChrActionFlagBlock* own = p->entry->actionFlags;
  p->entry->actionFlags = &block;
  p->StoreStatsToGameData();
  block.flags = 0x02;
  p->StoreStatsToGameData();
  p->entry->actionFlags = own;
  EXPECT_EQ(links.statusBit4, (std::vector<bool>{false, true, false}));
  // An AI-driven player stops before the display block.
  PlayerIns* ai = Make(10000001, 4, 5, FakeData());
  ai->StoreStatsToGameData();
  EXPECT_EQ(links.displays.size(), 3u);
}

TEST_F(PlayerTest, TheEquipmentEditorFollowsTheAssembly) {
  PlayerIns* p = MakeLocal();
  links.equipAsm.equipIds[3] = 4321;
  DbgMenuStaticLabelNode page(u"Page");
  p->CreateDebugChrAsm(&page);
  ASSERT_NE(p->debugChrAsm, nullptr);
  EXPECT_EQ(p->debugChrAsm->GetSource(), p->chrAsm);
  EXPECT_EQ(p->debugChrAsm->equipIds[3], 4321);  // filled from the game data
  DbgMenuChrAsm* first = p->debugChrAsm;
  p->CreateDebugChrAsm(&page);
  EXPECT_EQ(p->debugChrAsm, first);
  links.equipAsm.equipIds[3] = 99;
  p->SyncEquipmentFromGameData();
  EXPECT_EQ(p->debugChrAsm->equipIds[3], 99);
  DeleteOwnedEditor(p);
  EXPECT_EQ(page.GetChildCount(), 0u);
}


// ---- the replay ghost

TEST_F(PlayerTest, GhostTypesPickTheirManipulatorFadeAndOpacity) {
  struct Case {
    tl_int32 type;
    bool replayManipulator;
    bool fade;
    tl_float32 opacity;
    bool faded;
  } cases[] = {{3, true, true, 1.0f, false}, {10, true, false, 1.0f, false}, {11, false, true, 0.5f, true}};
  for (const Case& c : cases) {
    ReplayGhostIns ghost(nullptr, nullptr, -1, c.type, nullptr, -1, -1);
    ChrManipulator* m = ghost.GetOwnManipulator();
    EXPECT_EQ(m != nullptr && m->GetKind() == ChrManipulator::kKindReplay, c.replayManipulator) << c.type;
    EXPECT_EQ(ghost.IsFadeEnabled(), c.fade) << c.type;
    EXPECT_FLOAT_EQ(ghost.GetModelAlphaFactor(), c.opacity) << c.type;
    EXPECT_EQ(ghost.IsFaded(), c.faded) << c.type;
    EXPECT_EQ(ghost.GetGenderFlag(), 1) << c.type;
    EXPECT_FALSE(ghost.IsReplayFinished()) << c.type;
    EXPECT_TRUE(ghost.IsReplayGhost());
  }
  // The preview has nothing to play.
  ReplayGhostIns preview(nullptr, nullptr, -1, 11, nullptr, -1, -1);
  EXPECT_FALSE(preview.SetReplay(ReplayData()));
  EXPECT_FALSE(preview.LoadReplayFile(1));
  EXPECT_EQ(preview.GetReplay(), nullptr);
  preview.SetFadeTarget(3);
  preview.StepFade();
  EXPECT_FLOAT_EQ(preview.GetModelAlphaFactor(), 0.5f);
  preview.SetColour(0xFF804000u);
  EXPECT_FLOAT_EQ(preview.GetColour()[0], 1.0f);
  EXPECT_FLOAT_EQ(preview.GetColour()[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(preview.GetColour()[2], 64.0f / 255.0f);
  EXPECT_FLOAT_EQ(preview.GetColour()[3], 0.0f);
}

TEST_F(PlayerTest, AGhostInsideABonfireAreaVanishesInTenStepsAndShowsAgainInTen) {
  ReplayGhostIns ghost(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  ghost.SetFadeTarget(7);
  for (int i = 0; i < 9; ++i) ghost.StepFade();
  EXPECT_FALSE(ghost.IsFaded());
  EXPECT_NEAR(ghost.GetModelAlphaFactor(), 0.1f, 1e-6f);
  ghost.StepFade();
  EXPECT_TRUE(ghost.IsFaded());
  EXPECT_EQ(ghost.GetFadeValue(), 0.0f);
  EXPECT_EQ(ghost.GetModelAlphaFactor(), 0.0f);
  // Past nothing only once the model is ready: this one has none, so it waits.
  for (int i = 0; i < 5; ++i) ghost.StepFade();
  EXPECT_EQ(ghost.GetFadeValue(), 0.0f);
  // Leaving the area: it waits at nothing the same way; from a part-shown value it rises
  // to 1 and stays there.
  ghost.SetFadeTarget(0);
  ghost.StepFade();
  EXPECT_EQ(ghost.GetFadeValue(), 0.0f);
  EXPECT_FALSE(ghost.IsFaded());  // without a target only a negative value is faded
  ReplayGhostIns half(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  half.SetFadeTarget(7);
  for (int i = 0; i < 5; ++i) half.StepFade();
  EXPECT_FLOAT_EQ(half.GetModelAlphaFactor(), 0.5f);
  half.SetFadeTarget(0);
  for (int i = 0; i < 8; ++i) half.StepFade();
  EXPECT_FLOAT_EQ(half.GetFadeValue(), 1.0f);
  // A bloodstain ghost's update never fades it.
  ReplayGhostIns stain(nullptr, nullptr, -1, 10, nullptr, -1, -1);
  stain.SetFadeTarget(7);
  for (int i = 0; i < 12; ++i) stain.Update(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(stain.GetModelAlphaFactor(), 1.0f);
  EXPECT_FALSE(stain.IsFaded());
}

TEST_F(PlayerTest, AGhostsPostUpdateKeepsTheDefaultGroupsAndNoGravityEveryFrame) {
  // A floor binding narrows a character's groups; the ghost's post-update puts the default
  // back each frame and holds it off the fall, while a player keeps what its floor gave.
  const DrawGroupMask narrow = {{0x1u, 0x0u, 0x0u, 0x0u}};
  ReplayGhostIns ghost(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  PlayerIns* player = Make(0, 4);
  for (ChrIns* chr : {static_cast<ChrIns*>(&ghost), static_cast<ChrIns*>(player)}) {
    const bool isGhost = chr == &ghost;
    for (int frame = 0; frame < 2; ++frame) {
      chr->SetGroupMasks(narrow, narrow);
      chr->SetNoGravity(false);
      chr->PostUpdate(1.0f / 30.0f);
      const DrawGroupMask& expected = isGhost ? DrawGroupMask::kDefault : narrow;
      for (int w = 0; w < 4; ++w) {
        EXPECT_EQ(chr->drawGroup.words[w], expected.words[w]) << isGhost << " frame " << frame;
        EXPECT_EQ(chr->dispGroup.words[w], expected.words[w]) << isGhost << " frame " << frame;
      }
      EXPECT_EQ(chr->IsNoGravity(), isGhost) << "frame " << frame;
    }
  }
}

// A replay file as the tools' writer lays it out, handed to whoever reads one.
class GhostFileLinks : public ReplayManipulatorLinks {
 public:
  GhostFileLinks() { SetReplayManipulatorLinks(this); }
  ~GhostFileLinks() override { SetReplayManipulatorLinks(nullptr); }
  bool ReadRecordFile(const char* name, std::vector<tl_uint8>* out) override {
    names.push_back(name);
    if (!readable) return false;
    *out = file;
    return true;
  }
  std::vector<tl_uint8> file;
  bool readable = true;
  std::vector<std::string> names;
};

TEST_F(PlayerTest, AReplayFileGhostWearsTheFilesLookPlaysItsSamplesAndNeverFades) {
  paramgen::RowBuilder sword;
  sword.Size(260);
  ParamTables::Load(u"EquipParamWeapon", {{1000, sword}}, 260);
  rcdwrite::Replay replay;
  std::string error;
  ASSERT_TRUE(rcdwrite::ParseReplay("player 6\nstate 0x40000003\ngender 0\nequip 0 1000\nequip 1 424242\n"
                                    "sample 100 0 200 0 64 1 2\nsample 150 0 200 0 64 1 2\nsample 200 0 200 0 64 1 2\n",
                                    &replay, &error))
      << error;
  GhostFileLinks links;
  ASSERT_TRUE(rcdwrite::WriteReplay(replay, &links.file, &error)) << error;
  ReplayGhostIns ghost(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  ASSERT_TRUE(ghost.LoadReplayFile(7));
  ASSERT_EQ(links.names.size(), 1u);
  EXPECT_EQ(links.names[0], "replay:/record07.rcd");
  EXPECT_FALSE(ghost.IsFadeEnabled());
  ASSERT_NE(ghost.GetReplay(), nullptr);
  EXPECT_EQ(ghost.GetReplay()->playerNo, 6);
  EXPECT_EQ(ghost.GetReplay()->GetSampleCount(), 3);
  EXPECT_EQ(ghost.GetGenderFlag(), 0);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(0), 1000);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(1), -1);
  EXPECT_EQ(ghost.chrAsm->armStyle, ChrAsm::kRightBothHand);
  EXPECT_TRUE(ghost.GetStateFlag30());
  auto* m = static_cast<ReplayManipulator*>(ghost.GetOwnManipulator());
  ASSERT_NE(m->replayData, nullptr);
  EXPECT_EQ(m->replayData->GetFrameCount(), 3);
  // With a bonfire's fade target the file ghost stays shown.
  ghost.SetFadeTarget(4);
  for (int i = 0; i < 12; ++i) ghost.Update(1.0f / 30.0f);
  EXPECT_FLOAT_EQ(ghost.GetModelAlphaFactor(), 1.0f);
  // A file that is missing, or is no replay, leaves a ghost as it was.
  ReplayGhostIns other(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  links.readable = false;
  EXPECT_FALSE(other.LoadReplayFile(8));
  links.readable = true;
  links.file.resize(6);
  EXPECT_FALSE(other.LoadReplayFile(8));
  EXPECT_TRUE(other.IsFadeEnabled());
  EXPECT_EQ(other.GetReplay(), nullptr);
  EXPECT_FALSE(other.LoadReplayFile(-1));
  EXPECT_FALSE(other.LoadReplayFile(100));
}

TEST_F(PlayerTest, AGhostWearsTheRecordedLookWithUnknownIdsEmptiedAndPlaysTheSamples) {
  paramgen::RowBuilder sword, helm;
  sword.Size(260);
  helm.Size(220);
  ParamTables::Load(u"EquipParamWeapon", {{1000, sword}}, 260);
  ParamTables::Load(u"EquipParamProtector", {{5000, helm}}, 220);
  ReplayData data;
  data.playerNo = 4;
  data.look.attributeA = 0;
  data.look.equipIds[0] = 1000;    // a known weapon
  data.look.equipIds[1] = 777700;  // no such weapon
  data.look.equipIds[8] = 5000;    // a known helmet
  data.look.equipIds[9] = 1000;    // a weapon id in the armour slot
  data.stateWord = 0xC0000002u;    // both hands on the left weapon, bits 30 and 31
  for (int i = 0; i < 4; ++i) {
    ReplaySample sample;
    const tl_float32 at[3] = {static_cast<tl_float32>(i), 0.0f, 0.0f};
    ReplayData::PackPosition(at, sample.position, 0.0f, 0.0f);
    data.samples.push_back(sample);
  }
  ReplayGhostIns ghost(nullptr, nullptr, -1, 10, nullptr, -1, -1);
  ASSERT_TRUE(ghost.SetReplay(data));
  EXPECT_EQ(ghost.GetGenderFlag(), 0);
  ASSERT_NE(ghost.chrAsm, nullptr);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(0), 1000);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(1), -1);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(8), 5000);
  EXPECT_EQ(ghost.chrAsm->GetEquipId(9), -1);
  EXPECT_EQ(ghost.chrAsm->armStyle, ChrAsm::kLeftBothHand);
  EXPECT_TRUE(ghost.GetStateFlag30());
  EXPECT_TRUE(ghost.GetStateFlag31());
  ASSERT_NE(ghost.GetReplay(), nullptr);
  EXPECT_EQ(ghost.GetReplay()->playerNo, 4);
  auto* m = static_cast<ReplayManipulator*>(ghost.GetOwnManipulator());
  ASSERT_NE(m->replayData, nullptr);
  EXPECT_EQ(m->replayData->GetFrameCount(), 4);
  EXPECT_FLOAT_EQ(m->duration, 4.0f * 10.0f / 30.0f);
  EXPECT_FALSE(ghost.IsReplayFinished());
  m->finished = true;
  EXPECT_TRUE(ghost.IsReplayFinished());
  // An arm style the assembly does not know (bits 0-3 above 3) holds one-handed.
  data.stateWord = 0x0000000Fu;
  ReplayGhostIns other(nullptr, nullptr, -1, 3, nullptr, -1, -1);
  ASSERT_TRUE(other.SetReplay(data));
  EXPECT_EQ(other.chrAsm->armStyle, ChrAsm::kOneHand);
  EXPECT_FALSE(other.GetStateFlag31());
}

// The sign-preview ghost takes a sign's look: the equipment as the owner's sign carried it
// (unknown ids emptied), the colour, gender flag and body scales; the look it then builds
// for a sign carries the same equipment and scales.
TEST_F(PlayerTest, APreviewGhostWearsASignsLookAndBuildsTheSameLook) {
  paramgen::RowBuilder sword, helm;
  sword.Size(260);
  helm.Size(220);
  ParamTables::Load(u"EquipParamWeapon", {{1000, sword}}, 260);
  ParamTables::Load(u"EquipParamProtector", {{5000, helm}}, 220);
  tl_int32 ids[13];
  for (tl_int32& id : ids) id = -1;
  ids[0] = 1000;    // a known weapon
  ids[1] = 777700;  // no such weapon
  ids[8] = 5000;    // a known helmet
  ids[12] = 1000;   // a weapon id in an armour slot
  const tl_float32 scales[5] = {0.5f, 1.0f, 1.25f, 0.75f, 2.0f};
  ReplayGhostIns preview(nullptr, nullptr, -1, ReplayGhostIns::kSignPreview, nullptr, -1, -1);
  preview.SetSignLook(ids, 0x11223344u, 0, scales);
  ASSERT_NE(preview.chrAsm, nullptr);
  EXPECT_EQ(preview.chrAsm->GetEquipId(0), 1000);
  EXPECT_EQ(preview.chrAsm->GetEquipId(1), -1);
  EXPECT_EQ(preview.chrAsm->GetEquipId(8), 5000);
  EXPECT_EQ(preview.chrAsm->GetEquipId(12), -1);
  EXPECT_EQ(preview.GetGenderFlag(), 0);
  EXPECT_FLOAT_EQ(preview.GetColour()[0], 0x11 / 255.0f);
  EXPECT_FLOAT_EQ(preview.GetColour()[3], 0x44 / 255.0f);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(preview.bodyScale.factors[i], scales[i]) << i;
  tl_uint8 look[64] = {};
  preview.FillAppearance(look);
  auto le32 = [&](int at) {
    return static_cast<tl_int32>(look[at] | look[at + 1] << 8 | look[at + 2] << 16 |
                                 static_cast<tl_uint32>(look[at + 3]) << 24);
  };
  EXPECT_EQ(le32(0), 1000);
  EXPECT_EQ(le32(4), -1);
  EXPECT_EQ(le32(32), 5000);
  EXPECT_EQ(le32(48), -1);
  const tl_uint8 percents[5] = {50, 100, 125, 75, 200};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(look[57 + i], percents[i]) << i;
}

}  // namespace

namespace NS_ZARN {
namespace {

// The weight limits the menus read: the equip rule over endurance and the inventory's
// 10000, both at the rates of a character without effects; no data, nothing written.
TEST_F(PlayerTest, TheWeightLimitsForTheMenusFollowEnduranceAndTheEffectRates) {
  PlayerGameData data;
  EXPECT_FLOAT_EQ(data.weightLimits.maxEquipWeight, -1.0f);
  EXPECT_FLOAT_EQ(data.weightLimits.inventoryWeightLimit, 10000.0f);
  data.param.endurance = 20;
  PlayerIns* player = MakeLocal(&data);
  player->RefreshWeightLimits();
  EXPECT_FLOAT_EQ(data.weightLimits.maxEquipWeight, CalcMaxEquipWeight(&data.param));
  EXPECT_GT(data.weightLimits.maxEquipWeight, 40.0f);
  EXPECT_FLOAT_EQ(data.weightLimits.inventoryWeightLimit, 10000.0f);
  data.param.endurance = 30;
  player->RefreshWeightLimits();
  EXPECT_FLOAT_EQ(data.weightLimits.maxEquipWeight, CalcMaxEquipWeight(&data.param));
}

}  // namespace
}  // namespace NS_ZARN

// ---- the local player's death for the world databases

namespace {

// The ground the player stands on at its death, as the map items would name it.
struct GroundLinks : MapItemLinks {
  tl_int32 ground = -1;
  tl_int32 GetGroundUnderPlayer() override { return ground; }
};

}  // namespace

// The death moves the player's hero points and souls into its own stain, placed where it
// fell; a previous stain of more than 4 hero points leaves a humanity vagrant where it lay,
// and a player in a statue state (petrified 117, crystallised 136) leaves its statue.
TEST_F(PlayerTest, TheLocalPlayersDeathFeedsTheWorldDatabases) {
  struct Case {
    const char* name;
    tl_uint8 previousPresent;
    tl_int32 previousHero;
    bool previousNaN;
    tl_uint8 state;  // the state kind active at the death, 0 none
    bool drop;
    bool statue;
  };
  const Case cases[] = {
      {"a stain of five leaves a drop", 1, 5, false, 0, true, false},
      {"a stain of four leaves none", 1, 4, false, 0, false, false},
      {"a stain given back (-1) leaves none", 1, -1, false, 0, false, false},
      {"an absent stain leaves none", 0, 9, false, 0, false, false},
      {"a stain at no number leaves none", 1, 9, true, 0, false, false},
      {"petrified leaves a statue", 0, 0, false, 117, false, true},
      {"crystallised leaves a statue", 1, 6, false, 136, true, true},
      {"another state leaves no statue", 0, 0, false, 159, false, false},
  };
  paramgen::RowBuilder petrified, crystallised, other;
  for (auto [row, kind] : {std::pair{&petrified, 117}, {&crystallised, 136}, {&other, 159}}) {
    row->Size(400);
    row->At(342).U8(static_cast<std::uint8_t>(kind));
  }
  ParamTables::Load(u"SpEffectParam", {{4117, petrified}, {4136, crystallised}, {4159, other}}, 400);
  GroundLinks ground;
  ground.ground = (3 << 20) | 17;
  SetMapItemLinks(&ground);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    GameDataMan* data = GameDataMan::GetInstance();
    PlayerGameData* own = data->GetLocalPlayerGameData();
    own->param.humanity = 7;
    own->param.Soul = 1234;
    BloodStainRecord* stain = data->GetOwnBloodStain();
    stain->position[0] = c.previousNaN ? std::nanf("") : 4.0f;
    stain->position[1] = 0.5f, stain->position[2] = -6.0f;
    stain->position2[1] = 1.25f;
    stain->heroPoint = c.previousHero;
    stain->soul = 40;
    data->m_ownBloodStainPresent = c.previousPresent;
    data->m_ownBloodStainExtraId = (0 << 20) | 9;
    links.humanityDrops.clear();
    links.ownStatues.clear();

    PlayerIns* p = MakeLocal(own);
    p->mapId = 0x0A000000;
    const tl_float32 at[4] = {-1.5f, 2.0f, 6.0f, 1.0f}, angles[4] = {0.0f, 0.75f, 0.0f, 0.0f};
    p->SetInitialPlacement(at, angles);
    if (c.state) {
      ASSERT_GE(p->specialEffect->AddEffect(4000 + c.state, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
      p->specialEffect->GetHead()->ForceTick();
    }
    p->Kill();

    ASSERT_EQ(links.humanityDrops.size(), c.drop ? 1u : 0u);
    if (c.drop) {
      const auto& d = links.humanityDrops[0];
      EXPECT_EQ(d.position[0], 4.0f);
      EXPECT_EQ(d.position[1], 0.5f);
      EXPECT_EQ(d.position[2], -6.0f);
      EXPECT_EQ(d.hitId, 9) << "the previous stain's ground";
      EXPECT_EQ(d.angle, 1.25f);
    }
    // The new stain: the player's place and angles, its map, the moved values.
    EXPECT_EQ(data->m_ownBloodStainPresent, 1);
    EXPECT_EQ(stain->position[0], -1.5f);
    EXPECT_EQ(stain->position[1], 2.0f);
    EXPECT_EQ(stain->position[2], 6.0f);
    EXPECT_EQ(stain->position2[1], 0.75f);
    EXPECT_EQ(stain->mapId, 0x0A000000);
    EXPECT_EQ(stain->flag, 1);
    EXPECT_EQ(stain->id, -1);
    EXPECT_EQ(stain->heroPoint, 7);
    EXPECT_EQ(stain->soul, 1234);
    EXPECT_EQ(data->m_ownBloodStainExtraId, (3 << 20) | 17) << "the ground under the player";
    EXPECT_EQ(own->param.humanity, 0);
    EXPECT_EQ(own->param.Soul, 0);

    ASSERT_EQ(links.ownStatues.size(), c.statue ? 1u : 0u);
    if (c.statue) {
      const auto& s = links.ownStatues[0];
      EXPECT_EQ(s.mapId, 0x0A000000);
      EXPECT_EQ(s.position[0], -1.5f);
      EXPECT_EQ(s.position[2], 6.0f);
      EXPECT_EQ(s.angle, 0.75f);
    }
    man->localPlayer = nullptr;
    players_.clear();
    GameDataMan::DeleteGameDataMan();
  }
  SetMapItemLinks(nullptr);
}

// Only the local player's death is the world databases' concern: a remote player's leaves
// the stain and the player data as they were.
TEST_F(PlayerTest, ARemotePlayersDeathLeavesTheOwnStainAlone) {
  ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* own = data->GetLocalPlayerGameData();
  own->param.humanity = 7;
  data->GetOwnBloodStain()->heroPoint = 8;
  data->m_ownBloodStainPresent = 1;
  MakeLocal(own);
  PlayerIns* remote = Make(1, 4, 0, nullptr, Peer(1));
  remote->Kill();
  EXPECT_TRUE(links.humanityDrops.empty());
  EXPECT_EQ(data->GetOwnBloodStain()->heroPoint, 8);
  EXPECT_EQ(own->param.humanity, 7);
  man->localPlayer = nullptr;
  players_.clear();
  GameDataMan::DeleteGameDataMan();
}

// ---- the death's count and its online record

namespace {

// The online death record as the program's links have it: it writes the own stain's place
// (at the recorded point) the way the online stain does, and keeps what the record held
// when it ran.
struct OnlineDeathLinks : FakePlayerLinks {
  void RecordOnlineDeath(PlayerIns& p) override {
    FakePlayerLinks::RecordOnlineDeath(p);
    GameDataMan* data = GameDataMan::GetInstance();
    heroAtRecord = data ? data->GetOwnBloodStain()->heroPoint : -99;
    OwnBloodStainPlace recorded;
    recorded.position[0] = 40.0f, recorded.position[1] = -3.0f, recorded.position[2] = 12.0f;
    recorded.angles[1] = -2.0f;
    recorded.mapId = 0x0A010000;
    recorded.flag = 1;
    PlaceOwnBloodStain(recorded, false);
  }
  tl_int32 heroAtRecord = -99;
};

}  // namespace

// Each death of the local player adds one to the death count (the game data's word at
// byte 236) and tells the online death record once; the record runs before the death's
// own stain is made, so the stain kept is the death's: its place, the moved hero points
// and souls, its ground. A Kill of the dead player and a remote player's death count nothing.
TEST_F(PlayerTest, TheDeathCountsOnceAndItsOwnStainOutlastsTheOnlineRecord) {
  OnlineDeathLinks online;
  SetPlayerInsLinks(&online);
  GroundLinks ground;
  ground.ground = (2 << 20) | 5;
  SetMapItemLinks(&ground);
  struct Case {
    const char* name;
    tl_int32 countBefore;
    bool remote;
    int kills;
    tl_int32 countAfter;
    int records;
  };
  const Case cases[] = {
      {"a first death", 0, false, 1, 1, 1},
      {"a later death", 41, false, 1, 42, 1},
      {"killed again while dead", 3, false, 2, 4, 1},
      {"a remote player's death", 7, true, 1, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    GameDataMan* data = GameDataMan::GetInstance();
    PlayerGameData* own = data->GetLocalPlayerGameData();
    own->param.humanity = 3;
    own->param.Soul = 90;
    data->GetOwnBloodStain()->heroPoint = 2;
    data->m_ownBloodStainPresent = 1;
    online.words.clear();
    online.onlineDeaths = 0;
    online.heroAtRecord = -99;
    PlayerIns* local = MakeLocal(own);
    local->mapId = 0x0A000000;
    const tl_float32 at[4] = {1.0f, 0.0f, -2.0f, 1.0f}, angles[4] = {0.0f, 0.5f, 0.0f, 0.0f};
    local->SetInitialPlacement(at, angles);
    PlayerIns* dying = c.remote ? Make(1, 4, 0, own, Peer(1)) : local;
    online.words[236] = c.countBefore;
    // The dead flag lives in the entry's action flags.
    ASSERT_NE(dying->entry, nullptr);
    ChrActionFlagBlock flags;
    ChrActionFlagBlock* keptFlags = dying->entry->actionFlags;
    if (!keptFlags) dying->entry->actionFlags = &flags;
    for (int k = 0; k < c.kills; ++k) dying->Kill();
    dying->entry->actionFlags = keptFlags;
    EXPECT_EQ(online.words[236], c.countAfter);
    EXPECT_EQ(online.onlineDeaths, c.records);
    const BloodStainRecord* stain = data->GetOwnBloodStain();
    if (c.records) {
      EXPECT_EQ(online.heroAtRecord, 2) << "the record ran after the stain was made";
      EXPECT_EQ(stain->position[0], 1.0f);
      EXPECT_EQ(stain->position[2], -2.0f);
      EXPECT_EQ(stain->position2[1], 0.5f);
      EXPECT_EQ(stain->mapId, 0x0A000000);
      EXPECT_EQ(stain->heroPoint, 3);
      EXPECT_EQ(stain->soul, 90);
      EXPECT_EQ(data->m_ownBloodStainExtraId, (2 << 20) | 5);
    } else {
      EXPECT_EQ(stain->heroPoint, 2);
      EXPECT_EQ(own->param.humanity, 3);
    }
    man->localPlayer = nullptr;
    players_.clear();
    GameDataMan::DeleteGameDataMan();
  }
  SetMapItemLinks(nullptr);
  SetPlayerInsLinks(&links);
}

// ---- the hit between players

// The damage rule as the hit reception asks it: a fixed raw damage, and the record it saw.
class PeerHitDamageLinks : public ChrDamageLinks {
 public:
  tl_float32 ComputeRawDamage(ChrIns&, ChrIns* attacker, const ChrHitRecord& hit, tl_float32* sa) override {
    if (sa) *sa = 0.0f;
    seen = hit;
    seenAttacker = attacker;
    ++calls;
    return 30.0f;
  }
  ChrHitRecord seen;
  ChrIns* seenAttacker = nullptr;
  tl_int32 calls = 0;
};

class PeerHitTest : public PlayerTest {
 protected:
  static constexpr tl_int32 kSwing = 3000, kSpell = 3001, kAttack = 500, kOtherAttackRow = 501, kCarried = 7000,
                            kLevel = 2;
  void SetUp() override {
    PlayerTest::SetUp();
    SetChrDamageLinks(&damage);
    // The sender's behaviours: a swing naming attack row 500, a spell naming a bullet.
    paramgen::RowBuilder swing, spell, attack, other;
    swing.Size(64);
    swing.At(9).U8(0).At(12).S32(kAttack);
    spell.Size(64);
    spell.At(9).U8(1).At(12).S32(10);
    ParamTables::Load(u"BehaviorParam_PC", {{kSwing, swing}, {kSpell, spell}}, 64);
    attack.Size(0x80);
    attack.At(24).S32(kCarried).S32(-1).S32(-1).S32(-1).S32(-1);
    attack.At(0x72).U8(kLevel);  // the swing's damage level
    other.Size(0x80);
    other.At(24).S32(-1).S32(-1).S32(-1).S32(-1).S32(-1);
    ParamTables::Load(u"AtkParam_Pc", {{kAttack, attack}, {kOtherAttackRow, other}}, 0x80);
    man->CreatePlayerTables();
    sender = man->CreateRemotePlayer(0, 0, Peer(1));
    ASSERT_NE(sender, nullptr);
    online.peers.push_back({sender, Peer(1)});
    local = MakeLocal();
    local->maxHp = local->hp = 200;
    links.memberList = {Peer(1)};
    GetPeerHitCounts() = PeerHitCounts();
  }
  void TearDown() override {
    SetChrDamageLinks(nullptr);
    PlayerTest::TearDown();
  }
  // The sender's machine's record of its swing at this player, as the combat layer fills it.
  static ChrHitRecord SwingRecord() {
    ChrHitRecord hit;
    hit.attackId = kAttack;
    hit.attackTableKind = 1;
    hit.behaviorSubId = kSwing;
    hit.attackRates[0] = 100;
    hit.attackFactors[0] = 1.2f;
    hit.effectIds[0] = kCarried;
    hit.hitEffectKind = 3;
    hit.hitEffectVariant = 1;
    hit.strengthIndex = 2;
    hit.damageLevel = kLevel;
    hit.direction[0] = 1.0f;
    hit.flagByte = ChrHitRecord::kFlagEffect;
    return hit;
  }
  // The packet as it crosses the wire.
  static PlayerHitPacket OverTheWire(const PlayerHitPacket& packet) {
    tl_uint8 bytes[kPlayerHitPacketSize];
    EncodeHitPacket(packet, bytes);
    PlayerHitPacket back;
    EXPECT_TRUE(DecodeHitPacket(bytes, sizeof(bytes), back));
    return back;
  }
  static PlayerHitPacket Swing() {
    PlayerHitSource source;
    ReadHitSource(SwingRecord(), source);
    return OverTheWire(MakeHitPacket(source));
  }
  PeerHitDamageLinks damage;
  PlayerIns* sender = nullptr;
  PlayerIns* local = nullptr;
};

TEST_F(PeerHitTest, SwingCrossesTheWireAndHurts) {
  const PlayerHitPacket packet = Swing();
  EXPECT_EQ(packet.behaviorId, kSwing);
  EXPECT_EQ(packet.damage[0], 120);  // the rate times its factor
  EXPECT_EQ(packet.words40[0], kCarried);
  ChrHitRecord hit;
  ASSERT_EQ(RebuildPeerHit(*local, *sender, packet, hit), PeerHitCheck::kAccepted);
  EXPECT_EQ(hit.attacker, sender);
  EXPECT_EQ(hit.victim, local);
  EXPECT_EQ(hit.attackId, kAttack);
  EXPECT_EQ(hit.attackTableKind, 1);
  EXPECT_EQ(hit.behaviorSubId, kSwing);
  EXPECT_EQ(hit.attackRates[0], 120);
  EXPECT_EQ(hit.attackFactors[0], 1.0f);
  EXPECT_EQ(hit.effectIds[0], kCarried);
  EXPECT_EQ(hit.effectIds[1], -1);
  EXPECT_EQ(hit.hitEffectKind, 3);
  EXPECT_EQ(hit.hitEffectVariant, 1);
  EXPECT_EQ(hit.strengthIndex, 2);
  EXPECT_EQ(hit.damageLevel, kLevel);  // the reaction the attack row asks for
  EXPECT_EQ(hit.flagByte & ChrHitRecord::kFlagEffect, ChrHitRecord::kFlagEffect);
  EXPECT_EQ(hit.network, 1);
  // A swing hits along the attacker's facing; it lands halfway up the victim's capsule.
  EXPECT_FLOAT_EQ(hit.direction[2], -1.0f);

  // Polled from the sender's member: the local player takes the damage.
  tl_uint8 bytes[kPlayerHitPacketSize];
  EncodeHitPacket(packet, bytes);
  links.Queue(Peer(1), kPlayerPacketHit, std::vector<tl_uint8>(bytes, bytes + sizeof(bytes)));
  local->PollHit();
  EXPECT_EQ(damage.calls, 1);
  EXPECT_EQ(damage.seenAttacker, sender);
  EXPECT_EQ(damage.seen.attackRates[0], 120);
  EXPECT_EQ(local->hp, 170);
  EXPECT_EQ(GetPeerHitCounts().applied, 1);
  EXPECT_EQ(GetPeerHitCounts().hpTaken, 30);
}

TEST_F(PeerHitTest, SpellHitsAlongTheSentYawFromFarther) {
  PlayerHitPacket packet = Swing();
  packet.behaviorId = kSpell;
  packet.yaw = 1.5707964f;
  packet.words40[0] = -1;  // the spell's attack row carries its own effect: none sent
  sender->initialPosition[2] = 30.0f;
  ChrHitRecord hit;
  ASSERT_EQ(RebuildPeerHit(*local, *sender, packet, hit), PeerHitCheck::kAccepted);
  EXPECT_NEAR(hit.direction[0], 1.0f, 1e-6f);
  EXPECT_NEAR(hit.direction[2], 0.0f, 1e-6f);
  sender->initialPosition[2] = kPeerBulletReach + 1.0f;
  EXPECT_EQ(RebuildPeerHit(*local, *sender, packet, hit), PeerHitCheck::kOutOfReach);
}

TEST_F(PeerHitTest, HostilePacketsChangeNothing) {
  struct Case {
    const char* what;
    void (*spoil)(PlayerHitPacket&, PlayerIns&);
    PeerHitCheck expected;
  };
  static tl_float32 s_nan;
  s_nan = std::nanf("");
  const Case cases[] = {
      {"a behaviour the sender has not", [](PlayerHitPacket& p, PlayerIns&) { p.behaviorId = 4321; },
       PeerHitCheck::kNoBehavior},
      {"a negative behaviour", [](PlayerHitPacket& p, PlayerIns&) { p.behaviorId = -7; }, PeerHitCheck::kNoBehavior},
      {"another attack row", [](PlayerHitPacket& p, PlayerIns&) { p.attackIds[0] = kOtherAttackRow; },
       PeerHitCheck::kOtherAttack},
      {"the enemies' attack table", [](PlayerHitPacket& p, PlayerIns&) { p.attackIds[1] = 0; },
       PeerHitCheck::kOtherAttack},
      {"a spell naming no attack row", [](PlayerHitPacket& p, PlayerIns&) {
         p.behaviorId = kSpell;
         p.attackIds[0] = 999;
       }, PeerHitCheck::kOtherAttack},
      {"a rate above four times the rows'", [](PlayerHitPacket& p, PlayerIns&) { p.damage[0] = 401; },
       PeerHitCheck::kRateOutOfRange},
      {"a rate of an element the swing has not, past the plain one's slack",
       [](PlayerHitPacket& p, PlayerIns&) { p.damage[2] = 401; }, PeerHitCheck::kRateOutOfRange},
      {"a negative rate", [](PlayerHitPacket& p, PlayerIns&) { p.damage[1] = -1; }, PeerHitCheck::kRateOutOfRange},
      {"a stamina damage past its bound", [](PlayerHitPacket& p, PlayerIns&) { p.value = 1.0e9f; },
       PeerHitCheck::kRateOutOfRange},
      {"a stamina damage not a number", [](PlayerHitPacket& p, PlayerIns&) { p.value = s_nan; },
       PeerHitCheck::kRateOutOfRange},
      {"an effect factor past its bound", [](PlayerHitPacket& p, PlayerIns&) { p.floats80[1] = 5.0f; },
       PeerHitCheck::kRateOutOfRange},
      {"an infinite effect factor",
       [](PlayerHitPacket& p, PlayerIns&) { p.floats80[0] = std::numeric_limits<tl_float32>::infinity(); },
       PeerHitCheck::kRateOutOfRange},
      {"a special effect the attack does not carry", [](PlayerHitPacket& p, PlayerIns&) { p.words40[3] = 9999; },
       PeerHitCheck::kEffectNotCarried},
      {"a yaw not a number", [](PlayerHitPacket& p, PlayerIns&) { p.yaw = s_nan; }, PeerHitCheck::kSelectorOutOfRange},
      {"a strength index past 3", [](PlayerHitPacket& p, PlayerIns&) { p.word96 = 4; },
       PeerHitCheck::kSelectorOutOfRange},
      {"a body part past the table", [](PlayerHitPacket& p, PlayerIns&) { p.word72 = 300; },
       PeerHitCheck::kSelectorOutOfRange},
      {"a negative attack kind", [](PlayerHitPacket& p, PlayerIns&) { p.attackIds[2] = -1; },
       PeerHitCheck::kSelectorOutOfRange},
      {"a damage level past its range", [](PlayerHitPacket& p, PlayerIns&) { p.word100 = 1000; },
       PeerHitCheck::kSelectorOutOfRange},
      {"a damage level other than the attack row's", [](PlayerHitPacket& p, PlayerIns&) { p.word100 = kLevel + 5; },
       PeerHitCheck::kOtherAttack},
      {"no damage level for an attack that has one", [](PlayerHitPacket& p, PlayerIns&) { p.word100 = 0; },
       PeerHitCheck::kOtherAttack},
      {"a swing from beyond reach",
       [](PlayerHitPacket&, PlayerIns& s) { s.initialPosition[0] = kPeerMeleeReach + 0.5f; },
       PeerHitCheck::kOutOfReach},
  };
  for (const Case& c : cases) {
    sender->initialPosition[0] = 0.0f;
    PlayerHitPacket packet = Swing();
    c.spoil(packet, *sender);
    ChrHitRecord hit;
    hit.hpDamage = -12345;
    EXPECT_EQ(RebuildPeerHit(*local, *sender, packet, hit), c.expected) << c.what;
    EXPECT_EQ(hit.hpDamage, -12345) << c.what << ": the record was written";
    // Through the poll: taken, refused, and the player as it was.
    tl_uint8 bytes[kPlayerHitPacketSize];
    EncodeHitPacket(packet, bytes);
    links.Queue(Peer(1), kPlayerPacketHit, std::vector<tl_uint8>(bytes, bytes + sizeof(bytes)));
    local->PollHit();
    EXPECT_TRUE(links.queue.empty()) << c.what;
    EXPECT_EQ(local->hp, 200) << c.what;
    EXPECT_EQ(damage.calls, 0) << c.what;
    EXPECT_EQ(GetPeerHitCounts().lastRefusal, c.expected) << c.what;
  }
  EXPECT_EQ(GetPeerHitCounts().refused, static_cast<tl_int32>(std::size(cases)));
  EXPECT_EQ(GetPeerHitCounts().applied, 0);
  // Within the bounds, the same swing lands.
  sender->initialPosition[0] = kPeerMeleeReach - 0.5f;
  PlayerHitPacket packet = Swing();
  packet.damage[0] = 400;
  ChrHitRecord hit;
  EXPECT_EQ(RebuildPeerHit(*local, *sender, packet, hit), PeerHitCheck::kAccepted);
}

TEST_F(PeerHitTest, LocalSwingAtRemotePlayerSendsThePacket) {
  links.sent.clear();
  ChrHitRecord hit = SwingRecord();
  hit.attacker = local;
  sender->OnHitRecord(local, &hit);
  std::vector<playertest::SentPacket> hits;
  for (const auto& sent : links.sent) {
    if (sent.kind == kPlayerPacketHit) hits.push_back(sent);
  }
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].peer, Peer(1));
  PlayerHitPacket back;
  ASSERT_TRUE(DecodeHitPacket(hits[0].bytes.data(), static_cast<tl_int32>(hits[0].bytes.size()), back));
  EXPECT_EQ(back.behaviorId, kSwing);
  EXPECT_EQ(back.attackIds[0], kAttack);
  EXPECT_EQ(back.damage[0], 120);
  EXPECT_FLOAT_EQ(back.yaw, std::atan2(1.0f, 0.0f));
  EXPECT_EQ(GetPeerHitCounts().sent, 1);
}
