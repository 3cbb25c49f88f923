// A character's frame (regeneration, super dash, resistances, the floor, the fall limit,
// the group-mask packet, attack slots, the order of the update's steps) and the
// manager's frame around it (the order of the character pass, the paused world, the
// presence requests).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManUpdate.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrTestSupport.h"

namespace chrtest {

namespace {

std::vector<std::string> g_frameLog;

class FrameChr : public EnemyIns {
 public:
  FrameChr(WorldChrEntry* entry = nullptr, tl_int32 handle = 0x10000000, tl_int32 index = 0)
      : EnemyIns(entry, nullptr, handle, u"c2300", 0, nullptr, -1, -1), index(index) {}
  tl_float32 Query60() const override { return regen; }
  tl_float32 regen = 0.0f;
  tl_int32 index;
};

// The damage manager's live attack handles; what was ended and renewed.
class FrameAttacks : public ChrAttackLinks {
 public:
  bool IsAttackLive(tl_int32 handle) override { return std::find(live.begin(), live.end(), handle) != live.end(); }
  void EndAttack(tl_int32 handle) override { ended.push_back(handle); }
  void SetAttackBits(ChrIns&, tl_int32 handle, tl_uint32 bits) override { renewed.push_back(handle * 10 + bits); }
  std::vector<tl_int32> live, ended, renewed;
};

// Records the frame's calls to its neighbours (with the character's index) and keeps one
// action frame and one physics frame per character.
class FakeFrame : public ChrUpdateLinks {
 public:
  static std::string Tag(const ChrIns& chr, const char* what) {
    return std::string(what) + std::to_string(static_cast<const FrameChr&>(chr).index);
  }
  void Log(const ChrIns& chr, const char* what) {
    if (record) g_frameLog.push_back(Tag(chr, what));
  }
  ChrActionFrame* GetActionFrame(ChrIns&) override { return &af; }
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns&) override { return withPhysicsFrame ? &pf : nullptr; }
  void CtrlUpdate(ChrIns& c, tl_float32) override { Log(c, "Ctrl"); }
  void CtrlPostUpdate(ChrIns& c, tl_float32) override { Log(c, "Post"); }
  void CtrlUpdateRagdoll(ChrIns& c, tl_float32) override { Log(c, "Ragdoll"); }
  void CtrlUpdateReduced(ChrIns& c, tl_float32, bool keep) override { Log(c, keep ? "ReducedKeep" : "Reduced"); }
  void CtrlAfterPhysics(ChrIns& c, tl_float32) override { Log(c, "AfterPhysics"); }
  void CtrlAdvanceAnimation(ChrIns& c, tl_float32) override { Log(c, "Skipped"); }
  bool IsSuperDashing(const ChrIns&) override { return dashing; }
  tl_float32 UpdateHitStop(ChrIns& c, tl_float32 dt) override {
    Log(c, "HitStop");
    return dt * hitStopScale;
  }
  void ResolvePendingDeath(ChrIns& c) override { Log(c, "PendingDeath"); }
  void ResolveDeferredDeath(ChrIns& c) override { Log(c, "DeferredDeath"); }
  void KillByFalling(ChrIns&) override {
    ++falls;
    af.deathKind = 6;
  }
  bool IsOnLadder(const ChrIns& c) override {
    const_cast<FakeFrame*>(this)->Log(c, "Ladder");
    return ladder;
  }
  bool GetObjectFloorMaterial(ChrIns&, tl_int32, tl_int32& material) override {
    material = objectMaterial;
    return objectMaterial != -2;
  }
  bool ladder = false;
  tl_int32 objectMaterial = -2;
  bool FloorPartIsPlain(const ChrIns&) override { return true; }
  void HandOverItemLots(ChrIns& c) override { Log(c, "ItemLots"); }
  void SendGroupMasks(const ChrIns&, const tl_uint8 (&payload)[36]) override {
    packets.push_back(std::vector<tl_uint8>(payload, payload + 36));
  }
  bool SettleTest(ChrIns& c, tl_uint8 value) override {
    Log(c, "Settle");
    return value == 1;
  }
  void RequestStateAttachments(ChrIns& c) override { Log(c, "Attachments"); }
  // The manager's stand-in controllers have no physics character to ask.
  void ApplyPendingFilter(ChrIns&) override { ++filtersAsked; }
  tl_int32 filtersAsked = 0;

  ChrActionFrame af;
  ChrPhysicsFrame pf;
  bool withPhysicsFrame = true;
  bool record = true;
  bool dashing = false;
  tl_float32 hitStopScale = 1.0f;
  tl_int32 falls = 0;
  std::vector<std::vector<tl_uint8>> packets;
};

constexpr tl_float32 kFrameDt = 0.033333335f;

class ChrFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    g_frameLog.clear();
    SetChrUpdateLinks(&links);
    SetChrAttackLinks(&attacks);
    links.record = false;
    chr = new (16, TLGetDefaultHeap()) FrameChr();
    chr->maxStamina = 100;
    chr->stamina = 0;
  }
  void TearDown() override {
    TLDelete(chr);
    SetChrUpdateLinks(nullptr);
    SetChrAttackLinks(nullptr);
    GetChrUpdateTuning() = ChrUpdateTuning();
  }
  FakeFrame links;
  FrameAttacks attacks;
  FrameChr* chr = nullptr;
};

TEST_F(ChrFrame, StaminaRegeneratesWithItsFractionCarried) {
  chr->regen = 10.0f;
  std::vector<tl_int32> seen;
  for (int i = 0; i < 6; ++i) {
    chr->Update(kFrameDt);
    seen.push_back(chr->stamina);
  }
  EXPECT_EQ(seen, (std::vector<tl_int32>{0, 0, 1, 1, 1, 2}));
  EXPECT_EQ(chr->staminaRegenPerSecond, 10);
  // The action controller's block bit and its percentage.
  links.af.regenFlags = 0x08;
  for (int i = 0; i < 6; ++i) chr->Update(kFrameDt);
  EXPECT_EQ(chr->stamina, 2);
  links.af.regenFlags = 0;
  links.af.regenPercent = 50;
  chr->Update(1.0f);
  EXPECT_EQ(chr->stamina, 7);
}

TEST_F(ChrFrame, SuperDashTakesAPointPerIntervalAndDisablesWhenEmpty) {
  chr->regen = 10.0f;
  chr->stamina = 2;
  links.dashing = true;
  std::vector<tl_int32> seen;
  for (int i = 0; i < 4; ++i) {
    chr->Update(0.05f);
    seen.push_back(chr->stamina);
  }
  // No regeneration while dashing; a point at every 0.1 s.
  EXPECT_EQ(seen, (std::vector<tl_int32>{2, 1, 1, 0}));
  // Set to 3.0 s when it ran dry, and the same frame counts down.
  EXPECT_FLOAT_EQ(chr->dashDisableTimer, 3.0f - 0.05f);
  links.dashing = false;
  chr->Update(0.05f);
  EXPECT_FLOAT_EQ(chr->dashDisableTimer, 3.0f - 0.1f);
}

TEST_F(ChrFrame, ResistancesRecoverWithinTheirLimits) {
  for (int i = 0; i < 4; ++i) chr->resistMax[i] = 100, chr->resist[i] = 99;
  chr->resist[2] = 10;
  for (int f = 0; f < 7; ++f) chr->Update(kFrameDt);  // 5 points/s: one point in 0.2 s
  EXPECT_EQ(chr->resist[0], 100);
  EXPECT_EQ(chr->resist[2], 11);
  chr->Update(1.0f);
  EXPECT_EQ(chr->resist[0], 100);
  EXPECT_EQ(chr->resist[2], 16);
  // A lowered limit takes the value down with it.
  chr->resistMax[0] = 50;
  chr->Update(kFrameDt);
  EXPECT_EQ(chr->resist[0], 50);
}

TEST_F(ChrFrame, FloorMaterialFallDeathAndFirstLanding) {
  chr->hp = chr->maxHp = 10;
  links.pf.grounded = 1;
  links.pf.floorMaterial = 1305;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(chr->floorMaterial, 5);
  EXPECT_TRUE(chr->stateFlags & 0x80);
  links.pf.floorMaterial = 0;  // no material keeps the last one
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(chr->floorMaterial, 5);
  // On a ladder the object collision's material counts; -1 (none) stays -1.
  links.ladder = true;
  links.objectMaterial = 1712;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(chr->floorMaterial, 12);
  links.objectMaterial = -1;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(chr->floorMaterial, 0xFFFF);
  links.ladder = false;
  links.pf.grounded = 0;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(chr->floorMaterial, 0);
  // Below -1500 the character dies by falling once: the death kind is then 6.
  links.pf.height = -1499.0f;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(links.falls, 0);
  links.pf.pointHeight = -1500.5f;
  for (int i = 0; i < 3; ++i) chr->PostUpdate(kFrameDt);
  EXPECT_EQ(links.falls, 1);
}

// Without the physics frame's record the physics character's own height decides.
TEST_F(ChrFrame, FallDeathWithoutThePhysicsFrameRecord) {
  FakeCtrlLinks ctrls;
  SetChrCtrlLinks(&ctrls);
  tl_float32 position[4] = {0.0f, -1499.0f, 0.0f, 1.0f};
  chr->ctrl = reinterpret_cast<ChrCtrl*>(position);
  chr->hp = chr->maxHp = 10;
  links.withPhysicsFrame = false;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(links.falls, 0);
  position[1] = -1500.5f;
  for (int i = 0; i < 3; ++i) chr->PostUpdate(kFrameDt);
  EXPECT_EQ(links.falls, 1) << "dies once";
  chr->ctrl = nullptr;
  SetChrCtrlLinks(nullptr);
}

TEST_F(ChrFrame, GroupMasksGoOutAtMostOnceASecond) {
  chr->netSyncId = 0x01020304;
  chr->drawGroup = {{0x11, 0x22, 0x33, 0x44}};
  chr->dispGroup = {{0x55, 0x66, 0x77, 0x88}};
  chr->groupSyncPending = 1;
  chr->PostUpdate(0.25f);
  ASSERT_EQ(links.packets.size(), 1u);
  const std::vector<tl_uint8>& p = links.packets[0];
  EXPECT_EQ(p[0], 0x04);
  EXPECT_EQ(p[3], 0x01);
  EXPECT_EQ(p[4], 0x11);
  EXPECT_EQ(p[16], 0x44);
  EXPECT_EQ(p[20], 0x55);
  EXPECT_EQ(p[32], 0x88);
  EXPECT_EQ(chr->groupSyncPending, 0);
  // Asked again every frame: the next goes out one second after the last.
  for (int i = 0; i < 3; ++i) {
    chr->groupSyncPending = 1;
    chr->PostUpdate(0.25f);
  }
  EXPECT_EQ(links.packets.size(), 1u);
  chr->PostUpdate(0.25f);
  EXPECT_EQ(links.packets.size(), 2u);
}

// A session gate that keeps what is sent to every member.
class GroupMaskGate : public GameSessionGate {
 public:
  tl_int32 GetState() override { return 3; }
  bool IsActive() override { return true; }
  bool IsInMultiplay() override { return true; }
  bool IsMultiplayClient() override { return false; }
  bool IsMultiplayHost() override { return true; }
  tl_int32 GetMemberCount() override { return 2; }
  tl_int32 GetHostMember() override { return 0; }
  const void* GetMemberPeer(tl_int32) override { return nullptr; }
  tl_int32 FindMember(const void*) override { return -1; }
  bool IsLocalMember(tl_int32 index) override { return index == 0; }
  tl_int32 GetRemoteSlot(tl_int32) override { return -1; }
  bool SendToAll(tl_int32 kind, const void* data, tl_uint32 size) override {
    const auto* b = static_cast<const tl_uint8*>(data);
    sent.push_back({kind, std::vector<tl_uint8>(b, b + size)});
    return true;
  }
  bool SendToMember(tl_int32, tl_int32, const void*, tl_uint32) override { return false; }
  tl_int32 Take(tl_int32, tl_int32, void*, tl_uint32) override { return -1; }
  std::vector<std::pair<tl_int32, std::vector<tl_uint8>>> sent;
};

TEST_F(ChrFrame, TheBaseSendsGroupMasksAsPacket50ThroughTheSession) {
  ChrUpdateLinks base;
  tl_uint8 payload[36];
  for (int i = 0; i < 36; ++i) payload[i] = static_cast<tl_uint8>(i + 1);
  base.SendGroupMasks(*chr, payload);  // no session: nothing to reach
  GroupMaskGate gate;
  SetGameSessionGate(&gate);
  base.SendGroupMasks(*chr, payload);
  SetGameSessionGate(nullptr);
  ASSERT_EQ(gate.sent.size(), 1u);
  EXPECT_EQ(gate.sent[0].first, 50);
  EXPECT_EQ(gate.sent[0].second, std::vector<tl_uint8>(payload, payload + 36));
}

TEST_F(ChrFrame, AnAttackSlotNotRenewedEndsInPostUpdate) {
  attacks.live = {11, 12};
  chr->attackSlots[0] = {11, 1};
  chr->attackSlots[1] = {12, 0};
  chr->attackSlots[2] = {13, 0};  // not live: left alone
  links.af.attackFlags = 0x3;
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(attacks.renewed, (std::vector<tl_int32>{113}));
  EXPECT_EQ(attacks.ended, (std::vector<tl_int32>{12}));
  EXPECT_EQ(chr->attackSlots[1].handle, -1);
  EXPECT_EQ(chr->attackSlots[2].handle, 13);
  EXPECT_EQ(links.af.attackEnded & 1u, 1u);
  EXPECT_EQ(chr->attackSlots[0].active, 0);
  // Not renewed by the time-act events this frame: it ends in the next.
  chr->PostUpdate(kFrameDt);
  EXPECT_EQ(attacks.ended, (std::vector<tl_int32>{12, 11}));
  EXPECT_EQ(chr->attackSlots[0].handle, -1);
}

TEST_F(ChrFrame, TheUpdateStepsRunInOrder) {
  links.record = true;
  links.hitStopScale = 0.5f;
  links.af.lotWord = 0x02;
  links.af.requests[2] = 77;
  links.af.target = 5;
  chr->stateFlags = 0x06;
  chr->eventFlags = 0x41;
  chr->Update(kFrameDt);
  EXPECT_EQ(g_frameLog, (std::vector<std::string>{"HitStop0", "PendingDeath0", "Ladder0", "ItemLots0", "Ctrl0"}));
  EXPECT_EQ(chr->frameDt, kFrameDt * 0.5f);
  EXPECT_EQ(chr->stateFlags & 0x06, 0);
  EXPECT_TRUE(chr->stateFlags3 & 0x20);  // the plain floor
  EXPECT_EQ(chr->eventFlags, 0);
  EXPECT_EQ(chr->actionRequests[2], 77);
  EXPECT_EQ(chr->actionTarget, 5);
  EXPECT_EQ(links.pf.noGravity[0], 0);
  // Gravity off: both bytes; back on: only the first clears.
  chr->SetNoGravity(true);
  chr->Update(kFrameDt);
  EXPECT_EQ(links.pf.noGravity[0], 1);
  EXPECT_EQ(links.pf.noGravity[1], 1);
  chr->SetNoGravity(false);
  chr->Update(kFrameDt);
  EXPECT_EQ(links.pf.noGravity[0], 0);
  EXPECT_EQ(links.pf.noGravity[1], 1);
}

// The NPC row's speed (its float at byte 140) goes to the active manipulator each update:
// the override manipulator while there is one, else the controller's own.
class RowChr : public FrameChr {
 public:
  const NpcParamRef* GetNpcParamRef() const override { return &ref; }
  NpcParamRef ref;
};
class FrameRowCtrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

TEST_F(ChrFrame, TheNpcRowsSpeedGoesToTheActiveManipulator) {
  tl_uint8 row[144] = {};
  const tl_float32 speed = 12.5f;
  std::memcpy(row + 140, &speed, sizeof(speed));
  RowChr* c = new (16, TLGetDefaultHeap()) RowChr();
  ChrCtrl* ctrl = new (16, TLGetDefaultHeap()) FrameRowCtrl();
  ChrManipulator own, override;
  ctrl->manipulator = &own;
  ctrl->chrIns = c;
  c->SetCtrl(ctrl);
  c->Update(kFrameDt);
  EXPECT_EQ(own.chrParamValue, 0.0f);  // no row: nothing copied
  c->ref.row = SoloRow(row, sizeof(row));
  c->Update(kFrameDt);
  EXPECT_EQ(own.chrParamValue, 12.5f);
  c->SetOverrideManipulator(&override);
  c->Update(kFrameDt);
  EXPECT_EQ(override.chrParamValue, 12.5f);
  c->SetOverrideManipulator(nullptr);
  ctrl->manipulator = nullptr;
  TLDelete(c);
}

// A skipped update gives the physics character's phantom the wanted collision filter when
// it differs from the applied one.
class FilterPhysics : public chrtest::StandingBody {
 public:
  bool IsFilterPending() const override { return wanted != applied; }
  void ApplyPendingFilter() override {
    applied = wanted;
    ++applies;
  }
  tl_uint32 wanted = 0, applied = 0;
  tl_int32 applies = 0;
};

TEST_F(ChrFrame, ASkippedUpdateAppliesThePendingCollisionFilter) {
  RowChr* c = new (16, TLGetDefaultHeap()) RowChr();
  ChrCtrl* ctrl = new (16, TLGetDefaultHeap()) FrameRowCtrl();
  FilterPhysics* physics = new (16, TLGetDefaultHeap()) FilterPhysics();
  ctrl->havokChara = physics;
  ctrl->chrIns = c;
  c->SetCtrl(ctrl);
  ChrUpdateLinks base;
  base.ApplyPendingFilter(*c);
  EXPECT_EQ(physics->applies, 0);  // nothing pending
  physics->wanted = 0x2A;
  base.ApplyPendingFilter(*c);
  EXPECT_EQ(physics->applied, 0x2Au);
  EXPECT_EQ(physics->applies, 1);
  base.ApplyPendingFilter(*c);
  EXPECT_EQ(physics->applies, 1);  // applied once
  // The skipped update asks the links each time.
  const tl_int32 before = links.filtersAsked;
  c->UpdateSkipped(kFrameDt);
  EXPECT_EQ(links.filtersAsked, before + 1);
  TLDelete(c);
}

// Map hit parts by address: each test part is an int holding its hit type.
class PartWorld : public ChrWorldLinks {
 public:
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    out = ChrFloorPart();
    out.hitType = *static_cast<const int*>(part);
    out.eventEntityId = 40;
    out.playRegionHold = true;
    return true;
  }
};

// The floor under a character: parts by address as above (an int holding the hit type),
// found either by the links' own ground query or through the physics record's part.
class GroundWorld : public PartWorld {
 public:
  ChrPhysicsState* GetPhysics(const ChrIns&) override { return withPhysics ? &physics : nullptr; }
  void* GetGroundPart(const ChrIns& chr) override { return withPhysics ? ChrWorldLinks::GetGroundPart(chr) : ground; }
  ChrModelState* GetModel(const ChrIns&) override { return &model; }
  bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
    PartWorld::ReadFloorPart(part, out);
    out.playRegionHold = false;
    out.blockIndex = 0;
    out.drawGroup = DrawGroupMask{{0x5u, 0, 0, 0}};
    out.fogId = static_cast<tl_int8>(*static_cast<const int*>(part) == 7 ? 2 : 1);
    return true;
  }
  bool withPhysics = false;
  ChrPhysicsState physics;
  void* ground = nullptr;
  ChrModelState model;
};

TEST(ChrFrameFloor, TheGroundPartBecomesTheFloorAndGivesTheModelItsFogId) {
  FakeFrame links;
  links.record = false;
  GroundWorld world;
  SetChrUpdateLinks(&links);
  SetChrWorldLinks(&world);
  FrameChr* chr = new (16, TLGetDefaultHeap()) FrameChr();
  int plain = 0, other = 7, special = 9;
  struct Case {
    bool physics;  // the part comes through the physics record, else the ground query
    int* part;
    int* floor;    // the floor after the update
    tl_int8 fog;   // the model's fog id after it
  } const cases[] = {
      {false, &plain, &plain, 1}, {false, &other, &other, 2},   // the query's part is taken
      {false, &special, &other, 2},                             // a special hit type is not
      {false, nullptr, &other, 2},                              // off collision the floor stays
      {true, &plain, &plain, 1},                                // the base reads the record
  };
  for (const Case& c : cases) {
    world.withPhysics = c.physics;
    world.ground = c.physics ? nullptr : c.part;
    world.physics.groundPart = c.physics ? c.part : nullptr;
    chr->UpdateFloor();
    EXPECT_EQ(chr->floorHit, c.floor) << (c.part ? *c.part : -1);
    EXPECT_EQ(world.model.fogId, c.fog) << (c.part ? *c.part : -1);
    EXPECT_EQ(chr->drawGroup.words[0], 0x5u);
  }
  chr->floorHit = nullptr;
  TLDelete(chr);
  SetChrWorldLinks(nullptr);
  SetChrUpdateLinks(nullptr);
}

class WarpFrame : public FakeFrame {
 public:
  void WarpToEventPoint(ChrIns&, tl_int32 id, bool turn) override { warps.push_back(turn ? -id : id); }
  std::vector<tl_int32> warps;
};

TEST(ChrFrameHitParts, TouchedPartsActByTypeAndAreFreed) {
  WarpFrame links;
  links.record = false;
  PartWorld world;
  SetChrUpdateLinks(&links);
  SetChrWorldLinks(&world);
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  entry.actionFlags = &block;
  FrameChr* chr = new (16, TLGetDefaultHeap()) FrameChr(&entry);
  chr->hp = 5;
  int t14 = 14, t15 = 15, t20 = 20, t21 = 21, t23 = 23, t99 = 99;
  chr->floorHit = &t23;
  for (int* p : {&t99, &t20, &t21, &t14, &t23}) chr->AppendTouchedHit(p);
  links.af.warpTurn = 1;
  chr->ProcessTouchedHitParts();
  EXPECT_TRUE(chr->stateFlags3 & 0x01);
  EXPECT_EQ(block.actionFlags[0], (1u << 19) | (1u << 1));
  EXPECT_EQ(links.pf.warp, 1);
  EXPECT_EQ(links.warps, std::vector<tl_int32>{-140});
  EXPECT_EQ(chr->playRegionHold, 30);
  EXPECT_EQ(chr->playRegionId, -2);
  EXPECT_EQ(chr->touchedHitsHead, nullptr);
  // A death zone kills by falling, unless the character cannot die or the zone is off.
  chr->AppendTouchedHit(&t15);
  links.pf.noDeathZone = 1;
  chr->ProcessTouchedHitParts();
  EXPECT_EQ(links.falls, 0);
  links.pf.noDeathZone = 0;
  chr->eventFlags |= 0x02;  // the event NoDead bit
  chr->AppendTouchedHit(&t15);
  chr->ProcessTouchedHitParts();
  EXPECT_EQ(links.falls, 0);
  chr->eventFlags = 0;
  chr->AppendTouchedHit(&t15);
  chr->ProcessTouchedHitParts();
  EXPECT_EQ(links.falls, 1);
  EXPECT_LT(chr->fadeRate, 0.0f);
  entry.actionFlags = nullptr;
  chr->floorHit = nullptr;
  TLDelete(chr);
  SetChrWorldLinks(nullptr);
  SetChrUpdateLinks(nullptr);
}

class RideChr : public FrameChr {
 public:
  void OnRideBody(void* body, tl_int32 index) override { events.push_back(index), (void)body; }
  void OnRideNone() override { events.push_back(-1); }
  std::vector<tl_int32> events;
};

class FakeRide : public ChrRideLinks {
 public:
  bool GetBodyUnder(ChrIns&, ChrRideBody& out) override {
    if (!under) return false;
    out = body;
    return true;
  }
  bool DescribeBody(void* b, tl_int32 index, ChrRideBody& out) override {
    out = body;
    out.body = b, out.index = index;
    return true;
  }
  bool ComputeDisplacement(void*, tl_int32, const tl_float32*, tl_float32 dt, tl_float32 out[4]) override {
    out[0] = 2.0f * dt, out[1] = out[2] = out[3] = 0.0f;
    return moves;
  }
  void GetVelocityAt(void*, tl_int32, const tl_float32*, tl_float32 out[4]) override {
    out[0] = 3.0f, out[1] = out[2] = out[3] = 0.0f;
  }
  void GetBodyPoint(void*, tl_int32, tl_float32 out[4]) override {
    out[0] = 9.0f, out[1] = 4.0f, out[2] = 9.0f, out[3] = 1.0f;
  }
  tl_int32 CountRidePoints(void*) override { return points; }
  void SetRideDisplacement(ChrIns&, const tl_float32* d) override { displacement = d ? d[0] : 0.0f; }
  void ToBodyFrame(void*, tl_int32 index, const tl_float32* p, tl_float32 out[4]) override {
    for (int k = 0; k < 4; ++k) out[k] = p[k] - static_cast<tl_float32>(index);
  }
  ChrRideBody body;
  bool under = true, moves = true;
  tl_int32 points = 1;
  tl_float32 displacement = -1.0f;
};

class DrivenWorld : public ChrWorldLinks {
 public:
  bool HasNetSyncEntry(tl_int32) override { return true; }
};

TEST(ChrFrameRide, ACharacterOnAMovingObjectFollowsItAndAnchorsToItsRidePoint) {
  FakeRide ride;
  DrivenWorld world;
  SetChrRideLinks(&ride);
  SetChrWorldLinks(&world);
  int object = 0;
  ride.body.body = &object;
  ride.body.index = 2;
  RideChr* chr = new (16, TLGetDefaultHeap()) RideChr();
  chr->skipLevel = 5;
  const tl_float32 at[4] = {1.0f, 0.0f, 1.0f, 1.0f};
  EXPECT_TRUE(chr->RideMovingObject(0.5f, at));
  EXPECT_EQ(chr->events, std::vector<tl_int32>{2});
  EXPECT_TRUE(chr->stateFlags & 0x01);  // no update skipping while riding
  EXPECT_EQ(chr->rideActive, 1);
  EXPECT_EQ(chr->rideObject, &object);
  EXPECT_EQ(chr->rideBodyIndex, 2);
  EXPECT_EQ(chr->skipLevel, 0);
  EXPECT_TRUE(chr->debugFlags3 & 0x04);
  EXPECT_FLOAT_EQ(ride.displacement, 1.5f);  // velocity x dt
  EXPECT_EQ(chr->homePosition[1], 0.0f);
  // Two ride points: it follows the body without an anchor; the lock is let go.
  ride.points = 2;
  EXPECT_FALSE(chr->RideMovingObject(0.5f, at));
  EXPECT_FALSE(chr->stateFlags & 0x01);
  EXPECT_EQ(chr->rideActive, 0);
  // A static body, or none: no ride.
  ride.body.isStatic = true;
  EXPECT_FALSE(chr->RideMovingObject(0.5f, at));
  EXPECT_TRUE(chr->debugFlags3 & 0x04);  // standing on it, but it does not move
  ride.under = false;
  ride.displacement = -1.0f;
  EXPECT_FALSE(chr->RideMovingObject(0.5f, at));
  EXPECT_FALSE(chr->debugFlags3 & 0x04);
  EXPECT_EQ(ride.displacement, 0.0f);  // cleared
  EXPECT_EQ(chr->events, (std::vector<tl_int32>{2, 2, -1, -1}));
  TLDelete(chr);
  SetChrWorldLinks(nullptr);
  SetChrRideLinks(nullptr);
}

// The local player keeps the ridden body and its place on it, and is carried by the
// body's displacement at its feet while the body moves; a body at rest carries nothing.
class LocalRideChr : public RideChr {
 public:
  bool IsPlayerIns() const override { return true; }
  bool IsLocalPlayer() const override { return true; }
  void SetRideBodyIndex(tl_int32 index) override { bodyIndex = index; }
  void SetRideLocalPoint(const tl_float32 point[4]) override { localX = point[0]; }
  tl_int32 bodyIndex = -7;
  tl_float32 localX = -7.0f;
};

TEST(ChrFrameRide, TheLocalPlayerIsCarriedByTheDisplacementOfTheBodyItStandsOn) {
  struct Case {
    bool moves;
    tl_float32 displacement;  // what the physics character is handed (0: cleared)
    tl_int32 rideState;
  };
  const Case cases[] = {{true, 1.0f, 1}, {false, 0.0f, 0}};
  for (const Case& c : cases) {
    FakeRide ride;
    ride.moves = c.moves;
    SetChrRideLinks(&ride);
    int object = 0;
    ride.body.body = &object;
    ride.body.index = 2;
    LocalRideChr* chr = new (16, TLGetDefaultHeap()) LocalRideChr();
    const tl_float32 at[4] = {5.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_FALSE(chr->RideMovingObject(0.5f, at)) << c.moves;  // the player takes no anchor
    EXPECT_FLOAT_EQ(ride.displacement, c.displacement) << c.moves;
    EXPECT_EQ(chr->rideState, c.rideState) << c.moves;
    EXPECT_EQ(chr->bodyIndex, 2) << c.moves;
    EXPECT_FLOAT_EQ(chr->localX, 3.0f) << c.moves;  // its place in the body's frame
    EXPECT_EQ(chr->rideActive, 0) << c.moves;
    TLDelete(chr);
    SetChrRideLinks(nullptr);
  }
}

// ---- the manager's frame

// Counts the proxy steps in the log and never destroys the stand-in controllers (the
// players' own controllers are real and go).
class OrderCtrlLinks : public FakeCtrlLinks {
 public:
  void UpdatePhysicsProxy(ChrCtrl* c) override {
    for (size_t i = 0; i < owners.size(); ++i) {
      if (owners[i] == c) g_frameLog.push_back("Proxy" + std::to_string(i));
    }
  }
  void DestroyCtrl(ChrCtrl* c) override {
    if (std::find(owners.begin(), owners.end(), c) == owners.end()) FakeCtrlLinks::DestroyCtrl(c);
  }
  std::vector<ChrCtrl*> owners;
};

// The stand-in controllers below are no controllers: the world links leave them alone.
class StandInCtrlWorld : public ChrWorldLinks {
 public:
  bool GetCtrlTransform(const ChrIns&, tl_float32*) override { return false; }
  void SetRotationAngles(ChrIns&, const tl_float32*) override {}
  void SetupCtrl(ChrIns&) override {}
  void LeaveCtrl(ChrIns&) override {}
  void RebuildCtrlTransform(ChrIns&) override {}
  void SetCtrlPosition(ChrIns&, const tl_float32*, const tl_float32*) override {}
  bool CtrlGroundTest(const ChrIns&) override { return false; }
  void AttachProxyListener(ChrIns&, ChrInsProxyListener*) override {}
  void DetachProxyListener(ChrIns&) override {}
};

class WorldChrManFrame : public ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    SetChrWorldLinks(&standIns);
    SetChrCtrlLinks(&order);
    SetChrUpdateLinks(&links);
    g_frameLog.clear();
  }
  void TearDown() override {
    GetWorldChrManDbg().warpPending = 0;
    SetChrUpdateLinks(nullptr);
    SetChrWorldLinks(nullptr);
    ChrWorldTest::TearDown();
  }
  std::vector<FrameChr*> Fill(tl_int32 n) {
    WorldBlockChr& block = man->blocks[0];
    EXPECT_TRUE(block.chrs.Allocate(n));
    std::vector<FrameChr*> made;
    positions.resize(static_cast<size_t>(n) * 4, 0.0f);
    for (tl_int32 i = 0; i < n; ++i) {
      WorldChrEntry& e = block.chrs.entries[i];
      FrameChr* c = new (16, TLGetDefaultHeap()) FrameChr(&e, MakeChrHandle(0, i), i);
      e.state = WorldChrEntry::kStateActive;
      // A stand-in controller: the navigation record would ask the real one; no input
      // sources to choose between.
      c->ReleaseInputSources();
      c->ctrl = reinterpret_cast<ChrCtrl*>(&positions[static_cast<size_t>(i) * 4]);
      TLDelete(c->navPosition);
      c->navPosition = nullptr;
      order.owners.push_back(c->ctrl);
      made.push_back(c);
    }
    man->RegisterChrTable(0, &block.chrs);
    man->activeBlockCount = 1;
    return made;
  }
  StandInCtrlWorld standIns;
  OrderCtrlLinks order;
  FakeFrame links;
  std::vector<tl_float32> positions;
};

TEST_F(WorldChrManFrame, ThePassRunsItsListsInOrder) {
  std::vector<FrameChr*> c = Fill(3);
  c[0]->skipLevel = 0;   // full
  c[1]->skipLevel = 2;   // light this frame (entry 1, frame 0)
  c[2]->skipLevel = -1;  // skipped
  c[2]->positionSetAck = 1;
  c[2]->positionSetAckValue = 1;
  man->frameCount = 0;
  man->UpdateCharacters(kFrameDt);
  const std::vector<std::string> want = {
      "HitStop0", "PendingDeath0", "Ctrl0",                             // Update of the full list
      "Proxy0", "Post0", "Ragdoll0",                                    // proxy step, PostUpdate (the
                                                                        // ragdoll after the action step)
      "DeferredDeath1", "Reduced1",                                     // light list
      "PendingDeath2", "Reduced2", "Settle2",                           // skipped: UpdateLight, settle
      "AfterPhysics0", "Attachments0",                                  // UpdateAfterPhysics
      "Skipped1", "Skipped2"};                                          // UpdateSkipped
  std::vector<std::string> got;
  for (const std::string& s : g_frameLog) {
    if (s.rfind("Ladder", 0) != 0) got.push_back(s);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(c[2]->positionSetAck, 0);
  EXPECT_EQ(c[1]->frameDt, -1.0f);
  EXPECT_TRUE(c[2]->stateFlags & 0x04);
}

TEST_F(WorldChrManFrame, APausedWorldUpdatesOnlyWarpTargets) {
  std::vector<FrameChr*> c = Fill(2);
  c[1]->debugFlags2 |= 0x20;
  man->UpdatePaused(kFrameDt, nullptr);
  std::vector<std::string> got;
  for (const std::string& s : g_frameLog) {
    if (s.rfind("Ctrl", 0) == 0 || s.rfind("Reduced", 0) == 0) got.push_back(s);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ReducedKeep0", "ReducedKeep1"}));
  g_frameLog.clear();
  got.clear();
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  dbg.warpPending = 1;
  dbg.warpPosition[0] = 3.0f;
  man->UpdatePaused(kFrameDt, nullptr);
  for (const std::string& s : g_frameLog) {
    if (s.rfind("Ctrl", 0) == 0 || s.rfind("Reduced", 0) == 0 || s.rfind("Post", 0) == 0) got.push_back(s);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"ReducedKeep0", "Ctrl1", "Post1"}));
  EXPECT_EQ(links.pf.positionSet, 1);
}

TEST_F(WorldChrManFrame, TheRunningFrameRemovesWhatTheSchedulingFound) {
  std::vector<FrameChr*> c = Fill(2);
  const tl_int32 before = man->frameCount;
  man->Update(kFrameDt, nullptr);
  EXPECT_EQ(man->frameCount, before + 1);
  // Both ran in full: each Update and its after-physics step.
  EXPECT_NE(std::find(g_frameLog.begin(), g_frameLog.end(), "AfterPhysics1"), g_frameLog.end());
  EXPECT_EQ(GetWorldChrManDbg().levelCounts[0], 2);
}

TEST_F(WorldChrManFrame, TheLocalPlayersFormFollowsFlag8150) {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::Create();
  ASSERT_NE(flags, nullptr);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  local->hp = 0;  // the stat steps stay out of it
  flags->SetEventFlag(8150, false, true);
  local->chrType = 0;
  local->UpdateSpecialEffects(kFrameDt);
  EXPECT_EQ(local->chrType, 8);
  EXPECT_FALSE(flags->GetEventFlag(8150, false));
  flags->SetEventFlag(8150, false, true);
  local->UpdateSpecialEffects(kFrameDt);  // already in form 8: the flag is only cleared
  EXPECT_EQ(local->chrType, 8);
  EXPECT_FALSE(flags->GetEventFlag(8150, false));
  // Another character is left alone.
  FrameChr* other = Fill(1)[0];
  other->hp = 0;
  other->chrType = 0;
  flags->SetEventFlag(8150, false, true);
  other->UpdateSpecialEffects(kFrameDt);
  EXPECT_EQ(other->chrType, 0);
  EXPECT_TRUE(flags->GetEventFlag(8150, false));
  ZarnEventFlagManImp::Destroy();
}

TEST_F(WorldChrManFrame, PresenceRequestsFollowTheGroups) {
  std::vector<FrameChr*> c = Fill(3);
  WorldBlockChr& block = man->blocks[0];
  block.activeGroupMask = {{1, 0, 0, 0}};
  block.viewGroupMask = {{2, 0, 0, 0}};
  // Without a map part a character is always wanted (and counts as in view) unless it
  // is switched off; characters without loaded resources are not ready.
  c[0]->presenceOff = 1;
  EXPECT_FALSE(man->UpdatePresenceRequests());
  EXPECT_EQ(block.chrs.entries[0].target, 0);
  EXPECT_EQ(block.chrs.entries[1].target, 2);
  EXPECT_EQ(man->readyCount, 3);
  EXPECT_EQ(man->readyInViewCount, 3);
  EXPECT_FALSE(man->AreChrsInViewReady());
}

}  // namespace
}  // namespace chrtest
