/*
 * Drives a field area over a small fake world and checks what it hands to its surroundings: masks,
 * manager calls, warps, lookups and readiness answers. The field area calls out through a links
 * object, and the recording one here writes those calls into the fixture's log while still passing
 * the manager and block mask calls to the base. A test builds the area once from a list of map
 * ids, whose positions in the list are the block indices, then runs frames as UpdateBlockManagers
 * followed by UpdateResources. The current hit feeds the display masks and outlives a frame, while
 * extra hits and forced blocks feed the resource pass and are used up by it. Layout tests first
 * step the world until their blocks are active, because the lookups read active layouts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/FieldArea/tests/FakeNavi.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/tests/WorldTestSupport.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Task/FieldFlowHooks.h"
#include "tools/sampledata/SampleData.h"

namespace fieldtest {

using namespace NS_ZARN;
using worldtest::WorldFixture;

// A map id holds the area in its top byte and the block in the next one: 0x0A010000 is area 10,
// block 1, the map whose layout is m10_01_00_00.msb.
constexpr tl_uint32 kM10_00 = 0x0A000000u;
constexpr tl_uint32 kM10_01 = 0x0A010000u;
constexpr tl_uint32 kM12_00 = 0x0C000000u;

// One SetSceneEntityMask call. An update makes two for each block, first with fx false and then
// with fx true, so block b's pair sits at 2*b and 2*b+1.
struct SceneCall {
  tl_uint32 entity;
  bool fx;
  DrawGroupMask mask;
};

// Records every call the field area makes outside, in one log, and the masks it hands
// out; the managers that exist are still made and stepped through the base.
class RecordingLinks : public FieldAreaLinks {
 public:
  // The log is borrowed and must outlive this object. The fixture passes its own, so the entries
  // of the field area and of the world's support code form one sequence.
  explicit RecordingLinks(std::vector<std::string>* log) : log_(log) {}

  // Does not forward, so the fixture's recording hooks stay installed. Tests that need the real
  // ones call FieldAreaLinks::InstallWorldHooks by its qualified name.
  void InstallWorldHooks(WorldRes&) override { log_->push_back("hooks"); }
  // The entry is written before the base runs, so the log keeps the order in which the field area
  // asked, even if making a manager logs something itself.
  void CreateManager(Manager m, FieldArea& area) override {
    log_->push_back(std::string("create ") + GetManagerName(m));
    FieldAreaLinks::CreateManager(m, area);
  }
  void DestroyManager(Manager m, FieldArea& area) override {
    log_->push_back(std::string("destroy ") + GetManagerName(m));
    FieldAreaLinks::DestroyManager(m, area);
  }
  void UpdateManager(Update u, FieldArea& area, tl_float32 dt) override {
    log_->push_back(std::string("update ") + GetUpdateName(u));
    FieldAreaLinks::UpdateManager(u, area, dt);
  }
  void LoadDrawParams(WorldRes&) override { log_->push_back("draw params"); }
  void ReleaseDrawParams(WorldRes&) override { log_->push_back("release draw params"); }
  void CreateEventMan(bool start) override { log_->push_back(start ? "event man started" : "event man"); }
  void DestroyEventMan() override { log_->push_back("destroy event man"); }
  void ResetEffects() override { log_->push_back("reset effects"); }
  void OnlineDropField() override { log_->push_back("online drop"); }
  // Keeps the last mask for each part kind and block, then forwards it, so a test can compare what
  // was handed out with what the real manager received.
  void SetBlockDisplayMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask) override {
    disp[part][block] = mask;
    FieldAreaLinks::SetBlockDisplayMask(part, block, mask);
  }
  void SetBlockBackReadMask(MaskPart part, tl_int32 block, const DrawGroupMask& mask) override {
    back[part][block] = mask;
    FieldAreaLinks::SetBlockBackReadMask(part, block, mask);
  }
  void SetSceneEntityMask(tl_uint32 entity, bool fx, const DrawGroupMask& mask) override {
    scene.push_back({entity, fx, mask});
  }
  WorldBackReadNavi* GetNavi() override { return navi; }
  // Player and focus character are the same pointer. The overrides taking a ChrIns ignore it,
  // which lets tests use the address of a plain int as the player; it must not be used as a real
  // character.
  ChrIns* GetPlayer() override { return player; }
  ChrIns* GetFocusCharacter() override { return player; }
  tl_int32 GetChrBlock(ChrIns*) override { return playerBlock; }
  void NotifyBlockChange(ChrIns*, tl_int32 from, tl_int32 to) override {
    log_->push_back("block change " + std::to_string(from) + " " + std::to_string(to));
  }
  // Only x goes into the entry, cut to a whole number: a warp to (5, 0, 0) logs "place 5".
  void PlaceForWarp(ChrIns*, const Vec4& p, const Vec4&) override {
    log_->push_back("place " + std::to_string(static_cast<int>(p.x)));
  }
  void RequestCameraReset(ChrCam*) override { log_->push_back("camera reset"); }
  void ResetPartyCollision() override { log_->push_back("party"); }
  void StoreLastWarp(const Vec4&, const Vec4&, tl_uint32 mapId) override { storedWarp = mapId; }
  bool GetCameraMatrix(GameRend*, Mtx44* out) override {
    *out = camera;
    return true;
  }
  bool GetPlayerPose(ChrIns*, Vec4* p, tl_float32* yaw) override {
    *p = playerPosition;
    *yaw = 0.0f;
    return true;
  }
  FieldDebugDraw* GetDebugDraw() override { return draw; }
  // The getter returns what the setter stored, so a hit found by one QueryCurrentHit call is seen
  // as the character's own hit by the next.
  HitIns* GetChrCurrentHit(ChrIns*) override { return chrHit; }
  void SetChrCurrentHit(ChrIns*, HitIns* hit) override { chrHit = hit; }
  HitIns* GetChrFallbackHit(ChrIns*) override { return fallback; }
  // Keeps the arguments for checking and replaces the output with the prepared list. No geometry
  // is involved, so the order of the contacts is the order the test wrote.
  void SweepSphere(const Vec4& from, const Vec4& d, tl_float32 radius, tl_uint32 filter, std::vector<HitIns*>& hits) override {
    sweepFrom = from;
    sweepDisplacement = d;
    sweepRadius = radius;
    sweepFilter = filter;
    hits = swept;
  }
  bool AreBlockMapPartsLoaded(tl_int32 block, const DrawGroupMask& mask) override {
    checkedBlocks.push_back(block);
    checkedMasks.push_back(mask);
    return partsLoaded;
  }
  // The three character questions share the one answer chrsReady but log different texts, which is
  // how a test tells which of them was asked.
  bool ReportCharactersReady() override {
    log_->push_back("characters report");
    return chrsReady;
  }
  bool AreCharactersReady() override {
    log_->push_back("characters in view");
    return chrsReady;
  }
  bool AreBlockCharactersLoaded(tl_int32 block, const DrawGroupMask&) override {
    log_->push_back("block characters " + std::to_string(block));
    return chrsReady;
  }
  void SetRendererDisplayMask(GameRend* renderer, const DrawGroupMask& mask) override {
    rendererMasks.push_back({renderer, mask});
  }

  std::map<int, std::map<int, DrawGroupMask>> disp, back;
  HitIns* chrHit = nullptr;
  HitIns* fallback = nullptr;
  std::vector<HitIns*> swept;
  Vec4 sweepFrom = {0, 0, 0, 0}, sweepDisplacement = {0, 0, 0, 0};
  tl_float32 sweepRadius = 0.0f;
  tl_uint32 sweepFilter = 0;
  bool partsLoaded = true;
  bool chrsReady = true;
  std::vector<std::pair<GameRend*, DrawGroupMask>> rendererMasks;
  std::vector<tl_int32> checkedBlocks;
  std::vector<DrawGroupMask> checkedMasks;
  std::vector<SceneCall> scene;
  WorldBackReadNavi* navi = nullptr;
  ChrIns* player = nullptr;
  tl_int32 playerBlock = -1;
  tl_uint32 storedWarp = 0xFFFFFFFFu;
  Mtx44 camera = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  Vec4 playerPosition = {0, 0, 0, 1};
  FieldDebugDraw* draw = nullptr;

 private:
  std::vector<std::string>* log_;
};

// A collision part of its own layout: block slot, own display bit, and connections.
struct TestHit {
  // HitIns is given the address of this member, and ins is a raw owning pointer, so a TestHit must
  // stay where it was built and must not be copied. The destructor body deletes ins before the
  // layout goes away.
  HitLayout layout;
  HitIns* ins = nullptr;
  // Each connection pairs four map id bytes with a display bit, and a byte of -1 matches any
  // value. {{10, -1, -1, -1}, 7} therefore gives bit 7 to the blocks of area 10 and leaves area 12
  // alone. The byte list needs at least four entries, since the loop reads all four without
  // checking the length.
  TestHit(tl_int32 block, int ownBit, std::vector<std::pair<std::vector<tl_int8>, int>> connects = {}) {
    layout.parts.resize(1);
    layout.parts[0].hitFilterId = 9;
    layout.parts[0].dispGroups = Bit(ownBit);
    layout.parts[0].nvmGroups = Bit(ownBit);
    for (const auto& c : connects) {
      ConnectHitRecord r;
      r.hitIndex = 0;
      for (int k = 0; k < 4; ++k) r.mapIdBytes[k] = c.first[k];
      r.dispGroups = Bit(c.second);
      layout.connects.push_back(r);
    }
    // The layout is complete before its address is handed over. The block goes into the bits from
    // 20 up, so block 1 gives 0x100000, the same packing as the light handles used further down.
    ins = new HitIns(block, 0, &layout, block << 20, 0);
    ins->SetDispSource(true);
  }
  ~TestHit() { delete ins; }
};

// Owns the field area of a test and installs the recording links around it. Tests with other
// global links or sources set and reset those themselves.
class FieldAreaTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    SetFieldAreaLinks(&links);
  }
  // The area goes first, because its destructor still calls out through the links and unbinds from
  // the world that the base fixture tears down. A test that deletes the area itself must set the
  // pointer to null, which makes this delete do nothing.
  void TearDown() override {
    delete area;
    area = nullptr;
    SetFieldAreaLinks(nullptr);
    WorldFixture::TearDown();
  }
  // Call it once per test, since the pointer is simply overwritten. The position of an id in the
  // list becomes the block index: {kM10_00, kM10_01, kM12_00} gives blocks 0, 1 and 2.
  FieldArea& MakeArea(std::vector<tl_uint32> ids, tl_int32 startBlock = 0) {
    MakeWorld(ids);
    area = new FieldArea(world_, nullptr, nullptr, startBlock, nullptr);
    return *area;
  }
  // rfind with start position 0 can match at the front alone, so this is a prefix test: "update"
  // selects all manager updates, while "block characters 0" selects the question about block 0.
  std::vector<std::string> Entries(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  // The log belongs to the base fixture, which is constructed before this member, so its address
  // is already valid here.
  RecordingLinks links{&log};
  FieldArea* area = nullptr;
};

// The log is emptied before each phase. Creation is compared whole, the updates by prefix, and the
// destruction after filtering.
TEST_F(FieldAreaTest, LifetimeAndBothPerFramePassesFollowTheirOrders) {
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  EXPECT_EQ(&fa, FieldArea::GetInstance());
  // Constructing the area binds it to the world and locks the world. Deleting it below must undo
  // both.
  EXPECT_TRUE(world_->IsLocked());
  log.clear();
  fa.CreateManagers();
  const std::vector<std::string> created = {
      "hooks",          "create points",       "create navigation", "create map collision", "create map parts",
      "create objects", "create AI",           "create player lists", "create sound points", "create effect points",
      "create point lights", "create object actions", "create talk", "create online"};
  EXPECT_EQ(created, log);
  EXPECT_NE(nullptr, WorldHitManImp::GetInstance());

  log.clear();
  fa.UpdateBlockManagers(0.1f, false);
  // Objects are stepped in two places, first of all and again after the navigation, and AI comes
  // last. The comparison is exact, so moving or adding an update means changing this list.
  const std::vector<std::string> updates = {
      "update objects",       "update regions and map collision", "update map parts", "update characters",
      "update effect points", "update sound points",              "update point lights", "update navigation",
      "update objects 2",     "update object actions",            "update talk",      "update AI"};
  EXPECT_EQ(updates, Entries("update"));
  fa.UpdateResources(0.1f);

  log.clear();
  delete area;
  area = nullptr;
  // Managers go in the reverse order of their creation, with characters between the sound points
  // and AI. Objects and player lists have no entry of their own here. The event manager, the
  // effects and the draw parameters follow once the managers are gone.
  const std::vector<std::string> destroyed = {
      "online drop", "destroy talk", "destroy object actions", "destroy point lights", "destroy effect points",
      "destroy sound points", "destroy characters", "destroy AI", "destroy map parts", "destroy map collision",
      "destroy navigation", "destroy points", "destroy event man", "reset effects", "release draw params"};
  std::vector<std::string> got;
  // The log is shared, so entries not written by the links are dropped before comparing. The words
  // are matched anywhere in the text, so a new manager name has to avoid them to stay in the
  // comparison.
  for (const std::string& s : log)
    if (s.rfind("file ", 0) != 0 && s.rfind("release m", 0) != 0 && s.find("Block") == std::string::npos &&
        s.find("Area") == std::string::npos && s.find("Event") == std::string::npos && s.find("Common") == std::string::npos &&
        s.find("Fx") == std::string::npos)
      got.push_back(s);
  EXPECT_EQ(destroyed, got);
  EXPECT_EQ(nullptr, FieldArea::GetInstance());
  EXPECT_EQ(nullptr, WorldHitManImp::GetInstance());
  EXPECT_FALSE(world_->IsLocked());
  EXPECT_FALSE(world_->HasFieldArea());
}

TEST_F(FieldAreaTest, LoadRequestsTheCommonScriptsAndStartsEvents) {
  FieldArea& fa = MakeArea({kM10_00});
  // The null argument is enough here: the two script binders are still requested and the event
  // manager is created with its start flag set.
  fa.Load(nullptr);
  EXPECT_NE(nullptr, source.Find("luascriptpatch:/eventCommon.luabnd"));
  EXPECT_NE(nullptr, source.Find("luascript:/aiCommon.luabnd"));
  EXPECT_NE(nullptr, fa.GetEventCommonBinder());
  EXPECT_EQ(1u, Entries("event man started").size());
  delete area;
  area = nullptr;
  // Deleting the area gives back the files it held, leaving the source with none.
  EXPECT_TRUE(source.held.empty());
}

// 0x63 in the top byte is area 99. Loading it skips the AI binder altogether, so the getter has
// nothing to return.
TEST_F(FieldAreaTest, TheTestAreaReadsNoAiScript) {
  FieldArea& fa = MakeArea({0x63000000u});
  fa.Load(nullptr);
  EXPECT_EQ(nullptr, source.Find("luascript:/aiCommon.luabnd"));
  EXPECT_EQ(nullptr, fa.GetAiCommonBinder());
}

// The hit stands in block 1 with its own bit 3 and connects to area 10 with bit 7. Block 0 gets
// bit 7 (0x80), block 1 gets both (0x80 | 0x08 = 0x88), and block 2, in area 12, gets none.
TEST_F(FieldAreaTest, AHitAndItsConnectionGiveEveryBlockItsMasks) {
  FieldArea& fa = MakeArea({kM10_00, kM10_01, kM12_00});
  fa.CreateManagers();
  TestHit hit(1, 3, {{{10, -1, -1, -1}, 7}});
  fa.SetCurrentHit(hit.ins);
  // Emptied so that the six calls counted below come from the single update: three blocks with two
  // calls each.
  links.scene.clear();
  fa.UpdateBlockManagers(1.0f / 30.0f, false);

  DrawGroupMask want[3] = {Bit(7), Bit(7), {{0, 0, 0, 0}}};
  want[1].words[0] |= Bit(3).words[0];
  ASSERT_EQ(6u, links.scene.size());
  for (int b = 0; b < 3; ++b) {
    // The same mask has to arrive in all places: the block resource, each mask part of the links,
    // both scene calls and the real collision manager.
    SCOPED_TRACE(b);
    EXPECT_EQ(0, std::memcmp(&want[b], &world_->GetBlockRes(b)->Mask(WorldBlockRes::kDispGroup), 16));
    for (int p = 0; p < FieldAreaLinks::kMaskPartCount; ++p) EXPECT_EQ(0, std::memcmp(&want[b], &links.disp[p][b], 16)) << p;
    EXPECT_FALSE(links.scene[2 * b].fx);
    EXPECT_TRUE(links.scene[2 * b + 1].fx);
    EXPECT_EQ(0, std::memcmp(&want[b], &links.scene[2 * b].mask, 16));
    EXPECT_EQ(0, std::memcmp(&want[b], &links.scene[2 * b + 1].mask, 16));
    EXPECT_EQ(0, std::memcmp(&want[b], &WorldHitManImp::GetInstance()->GetBlockPart(b)->dispGroups, 16));
  }
  // The current map follows the block of the current hit, here block 1.
  EXPECT_EQ(kM10_01, world_->GetCurrentMapId());

  // With neither hit the masks keep their values; a one-shot hit acts for one frame.
  fa.SetCurrentHit(nullptr);
  fa.UpdateBlockManagers(1.0f / 30.0f, false);
  EXPECT_EQ(0, std::memcmp(&want[1], &world_->GetBlockRes(1)->Mask(WorldBlockRes::kDispGroup), 16));
  TestHit other(2, 9);
  fa.SetCurrentHit(hit.ins);
  // The one-shot hit replaces the current hit for the frame instead of adding to it: block 2 gets
  // bit 9, and block 1 goes to zero although its hit is still set. The next update brings the
  // current hit's masks back.
  fa.SetOneShotHit(other.ins);
  fa.UpdateBlockManagers(1.0f / 30.0f, false);
  EXPECT_EQ(Bit(9).words[0], world_->GetBlockRes(2)->Mask(WorldBlockRes::kDispGroup).words[0]);
  EXPECT_FALSE(DrawGroupMask::IsNonZero(world_->GetBlockRes(1)->Mask(WorldBlockRes::kDispGroup)));
  EXPECT_EQ(nullptr, fa.GetOneShotHit());
  fa.UpdateBlockManagers(1.0f / 30.0f, false);
  EXPECT_EQ(0, std::memcmp(&want[1], &world_->GetBlockRes(1)->Mask(WorldBlockRes::kDispGroup), 16));
  EXPECT_FALSE(DrawGroupMask::IsNonZero(world_->GetBlockRes(2)->Mask(WorldBlockRes::kDispGroup)));
}

TEST_F(FieldAreaTest, OneShotRequestsLastOneFrame) {
  // There are two slots for forced blocks. Block 3 takes the first, the repeated 3 succeeds
  // without using another, 5 takes the second, and 7 finds no room. A negative index is refused,
  // but the index need not name one of the three blocks made here.
  FieldArea& fa = MakeArea({kM10_00, kM10_01, kM12_00});
  EXPECT_TRUE(fa.ForceBlockThisFrame(3));
  EXPECT_TRUE(fa.ForceBlockThisFrame(3));
  EXPECT_TRUE(fa.ForceBlockThisFrame(5));
  EXPECT_FALSE(fa.ForceBlockThisFrame(7));
  EXPECT_FALSE(fa.ForceBlockThisFrame(-1));
  EXPECT_EQ(3, fa.GetForcedBlock(0));
  EXPECT_EQ(5, fa.GetForcedBlock(1));

  // Nine hits test a capacity of eight. They are held by pointer because a TestHit must not move.
  std::vector<std::unique_ptr<TestHit>> hits;
  for (int i = 0; i < 9; ++i) hits.push_back(std::make_unique<TestHit>(0, i));
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(fa.AddExtraHit(hits[i]->ins)) << i;
  EXPECT_TRUE(fa.AddExtraHit(hits[0]->ins));  // already there
  EXPECT_FALSE(fa.AddExtraHit(hits[8]->ins));
  EXPECT_FALSE(fa.AddExtraHit(nullptr));

  // Shares bit 0 with the first extra hit, so it adds nothing to the mask expected below. Bits 0
  // to 7 of the eight extra hits join to 0xFF.
  fa.SetCutsceneHit(hits[0]->ins);
  fa.UpdateResources(1.0f / 30.0f);
  // The extra hits' groups became block 0's back-read display mask and its parts'.
  EXPECT_EQ(0xFFu, world_->GetBlockRes(0)->Mask(WorldBlockRes::kBRDispGroup).words[0]);
  EXPECT_EQ(0xFFu, links.back[FieldAreaLinks::kPartMapParts][0].words[0]);
  EXPECT_EQ(-1, fa.GetForcedBlock(0));
  EXPECT_EQ(-1, fa.GetForcedBlock(1));
  for (int i = 0; i < FieldArea::kExtraHits; ++i) EXPECT_EQ(nullptr, fa.GetExtraHit(i));
  EXPECT_EQ(nullptr, fa.GetCutsceneHit());
  // With no new requests the back-read display mask falls to zero, unlike the display masks, which
  // keep their values when no hit is set.
  fa.UpdateResources(1.0f / 30.0f);
  EXPECT_FALSE(DrawGroupMask::IsNonZero(world_->GetBlockRes(0)->Mask(WorldBlockRes::kBRDispGroup)));
}

// The locator stands on part a in block 0, at distance 0, and part b in block 1 is 50 away. The
// fake search returns these distances whatever the position, so the test depends on how they are
// turned into masks and not on the search itself.
TEST_F(FieldAreaTest, BackReadingFeedsTheBlocksNavigationMasks) {
  FakeNavi navi;
  NaviPart* a = navi.AddPart(0, 0, 4);
  NaviPart* b = navi.AddPart(1, 0, 5);
  navi.at = a;
  navi.SetDistances({{a, 0.0f}, {b, 50.0f}});
  links.navi = &navi;
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  // The back-reading has to run first, as it does the search whose result UpdateResources then
  // turns into block masks.
  fa.GetBackRead()->Update(Vec4{0, 0, 0, 1}, false);
  fa.UpdateResources(0.1f);
  EXPECT_EQ(Bit(4).words[0], world_->GetBlockRes(0)->Mask(WorldBlockRes::kBRNaviGroup).words[0]);
  EXPECT_FALSE(DrawGroupMask::IsNonZero(world_->GetBlockRes(1)->Mask(WorldBlockRes::kBRNaviGroup)));
  fa.UpdateResources(0.1f);
  // This looks at a different mask from the one above: the farther part's group is in block 1's
  // kBRNaviGroupHit after the second pass.
  EXPECT_EQ(Bit(5).words[0], world_->GetBlockRes(1)->Mask(WorldBlockRes::kBRNaviGroupHit).words[0]);
}

TEST_F(FieldAreaTest, SetCurrentBlockLeavesNoPreviousWhenACurrentExisted) {
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  fa.SetCurrentBlock(kM10_00, Vec4{0, 0, 0, 1});
  EXPECT_EQ(kM10_00, world_->GetCurrentMapId());
  EXPECT_EQ(kNoMapId, world_->GetPreviousMapId());
  // Block 0 is current by now, yet it does not become the previous one: the previous id stays
  // kNoMapId.
  fa.SetCurrentBlock(kM10_01, Vec4{0, 0, 0, 1});
  EXPECT_EQ(kM10_01, world_->GetCurrentMapId());
  EXPECT_EQ(kNoMapId, world_->GetPreviousMapId());
}

TEST_F(FieldAreaTest, CameraAnglesFromTheThirdRow) {
  FieldArea& fa = MakeArea({kM10_00});
  // The third row becomes (0, -0.7071, -0.7071). Its y and z are equal in size, a tilt of 45
  // degrees, so the x angle is 0.7853982 radians. With no x part in the row, the y angle is 0.
  links.camera.m[2][0] = 0.0f;
  links.camera.m[2][1] = -std::sqrt(0.5f);
  links.camera.m[2][2] = -std::sqrt(0.5f);
  const Vec4 a = fa.GetCameraAngles();
  EXPECT_NEAR(0.7853982f, a.x, 1e-6);
  EXPECT_NEAR(0.0f, a.y, 1e-6);
  EXPECT_EQ(0.0f, a.z);
}

// ---- layouts: warp parts (type 4), point events (type 8) and points

reswrite::MsbEntryDesc WarpPart(const char* name, std::int32_t id, float x) {
  reswrite::MsbEntryDesc p;
  p.name = name;
  p.type = 4;
  p.id = id;
  p.position[0] = x;
  // Layout rotations are in degrees and the lookups answer in radians, so this 90 comes back as
  // 1.5707964.
  p.rotation[1] = 90.0f;
  return p;
}

// The point is an index into the regions of the same layout, not an id. Nothing is checked here,
// which lets a test write an event that leads outside the regions.
reswrite::MsbEntryDesc PointEvent(const char* name, std::int32_t id, std::int32_t point) {
  reswrite::MsbEntryDesc e;
  e.name = name;
  e.type = 8;
  e.id = id;
  e.partIndex = -1;
  e.pointIndex = point;
  return e;
}

reswrite::MsbEntryDesc Point(const char* name, std::int32_t id, float x) {
  reswrite::MsbEntryDesc r;
  r.name = name;
  r.id = id;
  r.position[0] = x;
  r.rotation[1] = 45.0f;
  return r;
}

// Starts each test with blocks 0 and 1 active, each with its own layout, and block 2 in the world
// but inactive. The x coordinates differ between the entries, so an answer's x tells which one was
// found.
class FieldAreaLayoutTest : public FieldAreaTest {
 protected:
  void SetUp() override {
    FieldAreaTest::SetUp();
    reswrite::MsbDesc a;
    // Block 0 has one part with an id at x 1 and one without at x 2. Its single region has index
    // 0, so event 601 leads to it at x 11, while event 600 names index 7 and leads nowhere.
    a.parts = {WarpPart("w_id", 1000, 1.0f), WarpPart("w_plain", -1, 2.0f)};
    a.regions = {Point("p0", 500, 11.0f)};
    a.events = {PointEvent("e_bad", 600, 7), PointEvent("e_ok", 601, 0),
                reswrite::MsbPlacedEvent("light", 0, -1, -1, 700, reswrite::MsbLightEventData(3))};
    layouts["map:/MapStudio/m10_00_00_00.msb"] = reswrite::WriteMsb(a);
    reswrite::MsbDesc b;
    b.parts = {WarpPart("w_b", 2000, 3.0f), WarpPart("w_b_plain", -1, 4.0f)};
    // Repeats event id 601 from block 0 but leads to this block's region at x 12, which makes the
    // search order of the blocks visible.
    b.events = {PointEvent("e_dup", 601, 0)};
    b.regions = {Point("p1", 501, 12.0f)};
    layouts["map:/MapStudio/m10_01_00_00.msb"] = reswrite::WriteMsb(b);
    FieldArea& fa = MakeArea({kM10_00, kM10_01, kM12_00});
    (void)fa;
    // Blocks 0 and 1 alone are requested. Block 2 has no layout and must stay inactive for the
    // start point and warp tests.
    world_->SetBlockKeepRequest(0);
    world_->SetBlockKeepRequest(1);
    ASSERT_TRUE(StepUntil([&] { return world_->IsBlockActive(0) && world_->IsBlockActive(1); }));
  }
};

TEST_F(FieldAreaLayoutTest, WarpPointsFromTheActiveLayoutsAndTheBuiltInTable) {
  Vec4 p, r;
  // With kNoMapId the search covers the active blocks, so id 2000 is found in block 1. Positions
  // come back with w 1 and rotations with w 0.
  EXPECT_TRUE(area->FindWarpPoint(&p, &r, 2000, kNoMapId));
  EXPECT_EQ(3.0f, p.x);
  EXPECT_EQ(1.0f, p.w);
  EXPECT_NEAR(1.5707964f, r.y, 1e-6);
  EXPECT_EQ(0.0f, r.w);
  EXPECT_TRUE(area->FindWarpPoint(&p, &r, -1, kM10_01));  // that block's first part without an id
  EXPECT_EQ(4.0f, p.x);

  p = r = Vec4{9, 9, 9, 9};
  // This id is in no layout, but the built-in table knows it. The outputs are filled and the
  // answer is still false, so a caller cannot take false to mean that they were left alone. The
  // table's 24.25 degrees become about 0.4232 radians.
  EXPECT_FALSE(area->FindWarpPoint(&p, &r, 1310981, kNoMapId));
  EXPECT_EQ(97.99f, p.x);
  EXPECT_EQ(-199.87f, p.y);
  EXPECT_EQ(103.03f, p.z);
  EXPECT_EQ(1.0f, p.w);
  EXPECT_EQ(0.0f, r.x);
  EXPECT_FLOAT_EQ(24.25f * 0.017453292f, r.y);

  // Any other id: the first block's first part without an id, still "not found".
  EXPECT_FALSE(area->FindWarpPoint(&p, &r, 424242, kNoMapId));
  EXPECT_EQ(2.0f, p.x);
  // The block of an unknown map id answers as an unknown point.
  EXPECT_FALSE(area->FindWarpPoint(&p, &r, -1, 0x0B000000u));
}

// The start point of a block: its player part of the entity, else its part without an
// entity id; an inactive or unknown block fills nothing and leaves the preset.
TEST_F(FieldAreaLayoutTest, StartPointsComeFromTheBlocksOwnPlayerParts) {
  // An entity id counts in its own block alone: 1000 belongs to block 0, so asking for it in
  // kM10_01 falls back to that block's part without an id, at x 4. kM12_00 is in the world but
  // inactive and 0x0B000000 is not in it, and both leave the preset 7.
  const struct {
    tl_int32 startPoint;
    tl_uint32 mapId;
    bool found;
    tl_float32 x;
  } kCases[] = {
      {2000, kM10_01, true, 3.0f},  {-1, kM10_01, true, 4.0f},       {9999, kM10_01, true, 4.0f},
      {1000, kM10_01, true, 4.0f},  {1000, kM10_00, true, 1.0f},     {-1, kM10_00, true, 2.0f},
      {-1, kM12_00, false, 7.0f},   {2000, 0x0B000000u, false, 7.0f},
  };
  for (const auto& c : kCases) {
    Vec4 p{7, 7, 7, 7}, r{7, 7, 7, 7};
    EXPECT_EQ(c.found, area->PlaceAtStartPoint(c.startPoint, c.mapId, &p, &r)) << c.startPoint << " " << c.mapId;
    EXPECT_EQ(c.x, p.x) << c.startPoint << " " << c.mapId;
    EXPECT_EQ(c.found ? 1.0f : 7.0f, p.w);
    EXPECT_NEAR(c.found ? 1.5707964f : 7.0f, r.y, 1e-6);
  }
}

TEST_F(FieldAreaLayoutTest, PointLookupsSkipRecordsLeadingOutsideTheLayout) {
  Vec4 p, r;
  // This lookup goes from an event's id through its point index to the region. Both blocks have
  // event 601, and the answer is block 0's region at x 11, not x 12.
  EXPECT_TRUE(area->FindPointById(601, &p, &r));
  EXPECT_EQ(11.0f, p.x);  // block 0 first
  EXPECT_EQ(1.0f, p.w);
  EXPECT_NEAR(0.7853982f, r.y, 1e-6);
  EXPECT_FALSE(area->FindPointById(600, &p, &r));  // its point index is outside the points
  // Here -1 finds nothing, unlike in the warp lookup, where it asks for a part without an id.
  EXPECT_FALSE(area->FindPointById(-1, &p, &r));
  EXPECT_FALSE(area->FindPointById(999, &p, &r));
  // The other lookup matches the region's own id and does not go through events, so 501 is found
  // directly in block 1.
  EXPECT_TRUE(area->FindLayoutPointById(501, &p, &r));
  EXPECT_EQ(12.0f, p.x);
  EXPECT_FALSE(area->FindLayoutPointById(777, &p, &r));
  EXPECT_FALSE(area->FindLayoutPointById(-1, &p, &r));
}

TEST_F(FieldAreaLayoutTest, PointLightFlagsByHandle) {
  EXPECT_FALSE(area->SetPointLightFlag(0));  // no manager yet
  area->CreateManagers();
  WorldMapPointLightManImp* lights = WorldMapPointLightManImp::GetInstance();
  ASSERT_NE(nullptr, lights);
  // Creating the manager is not enough: a block's lights must be loaded before a handle can find
  // one. Handle 0 is light 0 of block 0, with the block number in the bits from 20 up.
  lights->LoadBlock(0);
  MapPointLightIns* light = lights->GetInsByHandle(0);
  ASSERT_NE(nullptr, light);
  // Starts with another flag set, to show that setting adds kEnabled and clearing removes it
  // without touching kLit.
  light->flags = MapPointLightIns::kLit;
  EXPECT_TRUE(area->SetPointLightFlag(0));
  EXPECT_EQ(MapPointLightIns::kLit | MapPointLightIns::kEnabled, light->flags);
  EXPECT_TRUE(area->ClearPointLightFlag(0));
  EXPECT_EQ(MapPointLightIns::kLit, light->flags);
  EXPECT_FALSE(area->SetPointLightFlag(1));        // no second light
  EXPECT_FALSE(area->ClearPointLightFlag(1 << 20));  // block 1 has none
  EXPECT_FALSE(area->SetPointLightFlag(5 << 20));    // no block 5
  EXPECT_FALSE(area->SetPointLightFlag(-1));
}

TEST_F(FieldAreaLayoutTest, WarpForcesTheTargetUntilActiveAndWaitBlockActiveHolds) {
  int player = 0;
  links.player = reinterpret_cast<ChrIns*>(&player);
  links.playerBlock = 0;
  log.clear();
  // kM12_00 is block 2, which is not active yet. Target and current map change at once, while
  // loading the block takes later steps.
  area->WarpPlayer(kM12_00, Vec4{5, 0, 0, 1}, Vec4{0, 1, 0, 0});
  EXPECT_EQ(kM12_00, world_->GetTargetMapId());
  EXPECT_EQ(kM12_00, world_->GetCurrentMapId());
  EXPECT_EQ(kM12_00, links.storedWarp);
  EXPECT_EQ(2, area->GetSettleCounter(0));
  EXPECT_EQ(2, area->GetSettleCounter(1));
  // The block change is reported, from index 0 to index 2, before the player is placed. The camera
  // reset and the party's collision reset come after the new position.
  const std::vector<std::string> calls = {"block change 0 2", "place 5", "camera reset", "party"};
  std::vector<std::string> got;
  for (const std::string& s : log)
    if (s.rfind("block change", 0) == 0 || s.rfind("place", 0) == 0 || s == "camera reset" || s == "party")
      got.push_back(s);
  EXPECT_EQ(calls, got);

  Step();
  EXPECT_TRUE(world_->GetBlockRes(2)->IsForced());
  EXPECT_FALSE(world_->IsBlockActive(2));
  ASSERT_TRUE(StepUntil([&] { return world_->IsBlockActive(2); }));
  // The target is dropped in a step after the one that made the block active, so one more step is
  // needed before checking.
  Step();
  EXPECT_EQ(kNoMapId, world_->GetTargetMapId());

  // Waiting for a block: its keep request holds it until it is active.
  world_->ClearBlockKeepRequest(1);
  EXPECT_TRUE(area->WaitBlockActive(1, 0.1f));
  // Index 99 is outside the world's three blocks and answers true, so a caller looping until the
  // wait is over does not hang on it.
  EXPECT_TRUE(area->WaitBlockActive(99, 0.1f));
}

TEST_F(FieldAreaTest, FieldFramesBringTheSampleAreasBlocksToActive) {
  std::vector<gwtools::SampleFile> files;
  std::string error;
  ASSERT_TRUE(gwtools::BuildSampleArea10(files, &error)) << error;
  for (const gwtools::SampleFile& f : files) {
    const std::string path(f.path.begin(), f.path.end());
    // Dropping the first four characters turns "/map/MapStudio/x" into "map:/MapStudio/x", the
    // form in which the fixture looks layouts up. Other sample files are skipped.
    if (path.rfind("/map/MapStudio/", 0) == 0) layouts["map:" + path.substr(4)] = f.data;
  }
  ASSERT_EQ(2u, layouts.size());
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  fa.CreateManagers();
  auto frame = [&] {
    // The requests must be renewed in each frame, because UpdateResources uses them up.
    // CompleteLoads then delivers what the frame asked for, ready for the next one.
    fa.ForceBlockThisFrame(0);
    fa.ForceBlockThisFrame(1);
    fa.UpdateBlockManagers(1.0f / 30.0f, false);
    fa.UpdateResources(1.0f / 30.0f);
    CompleteLoads();
  };
  // The frame limit keeps a stuck block from hanging the test; the state checks after the loop
  // then report it.
  for (int i = 0; i < 60 && !(world_->GetBlockRes(0)->GetState() == 7 && world_->GetBlockRes(1)->GetState() == 7); ++i)
    frame();
  ASSERT_EQ(7, world_->GetBlockRes(0)->GetState());
  ASSERT_EQ(7, world_->GetBlockRes(1)->GetState());
  Vec4 p, r;
  EXPECT_TRUE(fa.FindWarpPoint(&p, &r, 1010980, kNoMapId));
  EXPECT_EQ(2.0f, p.x);
  EXPECT_TRUE(fa.FindWarpPoint(&p, &r, 1000980, kNoMapId));  // in the layout, not the built-in table
  EXPECT_EQ(2.0f, p.x);
}

// Object binders that arrive at once (a capsule stands for each request).
class InstantBinderLinks : public ObjLinks {
 public:
  // Any non-null pointer will do as the capsule, so the object returns itself. The count shows how
  // many binders were really asked for.
  void* RequestBinder(const tl_wchar*, bool) override {
    ++requests;
    return this;
  }
  // One switch moves all requests together from state 1 to state 4, so a test can hold the binders
  // back and then let them arrive.
  tl_int32 GetLoadState(void*) override { return loaded ? 4 : 1; }
  int requests = 0;
  bool loaded = false;
};

// The object manager made with the world: its hooks build a block's objects when the block
// activates, the field hands its blocks both masks, steps it in its two places and asks it
// for readiness, which waits for the binders of the objects in view.
TEST_F(FieldAreaTest, TheObjectManagerIsMaskedSteppedAndAskedForReadiness) {
  std::vector<gwtools::SampleFile> files;
  std::string error;
  ASSERT_TRUE(gwtools::BuildSampleArea10(files, &error)) << error;
  for (const gwtools::SampleFile& f : files) {
    const std::string path(f.path.begin(), f.path.end());
    if (path.rfind("/map/MapStudio/", 0) == 0) layouts["map:" + path.substr(4)] = f.data;
  }
  InstantBinderLinks binders;
  // Installed before the object manager is made, so that its requests go to these binders from the
  // start.
  SetObjLinks(&binders);
  // The layouts' floor collision loads no file here: the blocks get no collision parts,
  // so only the objects hold the field back.
  SetHitLayoutSource([](WorldBlockInfo&) { return new HitLayout(); });
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  ASSERT_TRUE(CreateWorldObjManImp(world_));
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  // The recording override would merely log, so the base version is called by name. The next check
  // confirms that the fixture's Record hook has been replaced for block object activation.
  links.FieldAreaLinks::InstallWorldHooks(*world_);
  EXPECT_NE(&Record, world_->GetHooks().fn[kHookBlockObjectsActivate]);
  fa.CreateManagers();
  // Block 0's own display group 0 (the objects' draw group) comes from an extra hit (the
  // back-read masks) and the player's current hit (the display masks).
  TestHit hit(0, 0);
  fa.SetCurrentHit(hit.ins);
  bool ready = false;
  auto frame = [&] {
    fa.ForceBlockThisFrame(0);
    // The extra hit is used up by each resource pass and must be added again, while the current
    // hit set above stays.
    fa.AddExtraHit(hit.ins);
    fa.UpdateBlockManagers(1.0f / 30.0f, false);
    ready = fa.UpdateResources(1.0f / 30.0f);
    CompleteLoads();
  };
  for (int i = 0; i < 60 && world_->GetBlockRes(0)->GetState() != 7; ++i) frame();
  ASSERT_EQ(7, world_->GetBlockRes(0)->GetState());
  WorldBlockObj* block = objects->GetBlock(0);
  // The breakable object, the door, the bonfire, the statue object, the locked door and the
  // moving platform.
  ASSERT_EQ(6, block->GetObjCount());
  // One more frame after the block reaches state 7, so that both masks are handed to the objects
  // it has just built.
  frame();
  EXPECT_EQ(Bit(0).words[0], block->BackReadMask().words[0]);
  EXPECT_EQ(Bit(0).words[0], block->GetLastApplied().words[0]);
  EXPECT_EQ(Bit(0).words[0], links.disp[FieldAreaLinks::kPartObjects][0].words[0]);
  // Wanted, but the binders have not arrived: the objects hold the field back.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(2, block->GetObjIns(0)->GetRequestedState());
  EXPECT_EQ(4, binders.requests);  // one per model: the box's, the door's (the statue's too), the bonfire's, the platform's
  EXPECT_FALSE(ready);
  // Readiness depends on the mask: the objects are in group 0 and still lack their binders, while
  // group 5 contains none of them and has nothing to wait for.
  EXPECT_FALSE(links.FieldAreaLinks::AreBlockObjectsLoaded(0, Bit(0)));
  EXPECT_TRUE(links.FieldAreaLinks::AreBlockObjectsLoaded(0, Bit(5)));  // none in view there
  binders.loaded = true;
  for (int i = 0; i < 10 && !ready; ++i) frame();
  EXPECT_TRUE(ready);
  EXPECT_TRUE(block->GetRes(0)->IsReady());
  EXPECT_TRUE(links.FieldAreaLinks::AreBlockObjectsLoaded(0, Bit(0)));
  EXPECT_EQ(2, block->GetObjIns(0)->GetInstanceState());  // built by the objects' update

  // The damage side finds objects by handle (kind 2) and asks them about hits: an object
  // without a parameter row is not affected by a character's hit.
  ObjIns* obj = block->GetObjIns(1);
  // The handle leads back to the same object, so code that knows nothing but the handle can reach
  // it.
  EXPECT_EQ(obj, GetFieldInsByHandle(obj->GetHandle()));
  EXPECT_FALSE(GetDmgFieldLinks().ObjAllowsChrHit(obj));
  EXPECT_FALSE(GetDmgFieldLinks().ObjHasParamFlag8(obj));

  // A model reload finishes in the frame both reload steps settle.
  objects->RequestModelReload("o9999");
  EXPECT_EQ(1, objects->GetReloadCount());
  frame();
  EXPECT_EQ(0, objects->GetReloadCount());

  // The block belongs to the object manager, not to the field area, so its pointer stays valid for
  // the count below. The manager is destroyed after that, and the links are reset before the local
  // binders go out of scope.
  delete area;
  area = nullptr;
  EXPECT_EQ(0, block->GetObjCount());  // the flush released the block's objects
  DestroyWorldObjManImp();
  SetObjLinks(nullptr);
  SetHitLayoutSource(nullptr);
}

// The field's per-frame resource pass runs the map parts' visibility pass over the
// back-read masks it hands out: the sample block's map piece (draw group 0) is in view
// while group 0 is wanted, out of view (hidden) while only another group is, and in view
// again when group 0 is wanted once more.
TEST_F(FieldAreaTest, TheResourcePassHidesAMapPieceOutsideTheWantedGroupsAndShowsItAgain) {
  std::vector<gwtools::SampleFile> files;
  std::string error;
  ASSERT_TRUE(gwtools::BuildSampleArea10(files, &error)) << error;
  for (const gwtools::SampleFile& f : files) {
    const std::string path(f.path.begin(), f.path.end());
    if (path.rfind("/map/MapStudio/", 0) == 0) layouts["map:" + path.substr(4)] = f.data;
  }
  SetHitLayoutSource([](WorldBlockInfo&) { return new HitLayout(); });
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  links.FieldAreaLinks::InstallWorldHooks(*world_);
  fa.CreateManagers();
  WorldMapManImp* maps = WorldMapManImp::GetInstance();
  ASSERT_NE(maps, nullptr);
  TestHit wanted(0, 0), other(0, 5);
  // The frame lambda captures this by reference, so assigning another hit changes the back-read
  // groups from the next frame on.
  HitIns* extra = wanted.ins;
  // The current hit stays on group 0 for the whole test. Only the extra hit changes, so what hides
  // the piece is the back-read mask and not the display mask.
  fa.SetCurrentHit(wanted.ins);
  auto frame = [&] {
    fa.ForceBlockThisFrame(0);
    fa.AddExtraHit(extra);
    fa.UpdateBlockManagers(1.0f / 30.0f, false);
    (void)fa.UpdateResources(1.0f / 30.0f);
    CompleteLoads();
  };
  for (int i = 0; i < 60 && world_->GetBlockRes(0)->GetState() != 7; ++i) frame();
  ASSERT_EQ(7, world_->GetBlockRes(0)->GetState());
  frame();
  MapIns* piece = maps->GetMapIns(0, 0);
  ASSERT_NE(piece, nullptr);
  // Makes sure the piece is in group 0; otherwise the change of groups below would prove nothing.
  ASSERT_NE(0u, piece->drawGroups.words[0] & 1u);
  EXPECT_EQ(2, piece->inView);
  // With group 5 wanted alone, the piece's group 0 no longer meets the mask, and inView drops from
  // 2 to 0 within one frame.
  extra = other.ins;
  frame();
  EXPECT_EQ(Bit(5).words[0], maps->GetBlockPart(0)->GetBackGroups().words[0]);
  EXPECT_EQ(0, piece->inView);
  extra = wanted.ins;
  frame();
  EXPECT_EQ(2, piece->inView);
  delete area;
  area = nullptr;
  SetHitLayoutSource(nullptr);
}

TEST_F(FieldAreaTest, TheCurrentHitComesFromTheCharacterThenTheSweepThenTheFallback) {
  FieldArea& fa = MakeArea({kM10_00});
  EXPECT_EQ(nullptr, fa.QueryCurrentHit());  // no focus character
  int player = 0;
  links.player = reinterpret_cast<ChrIns*>(&player);
  links.playerPosition = Vec4{1, 2, 3, 1};
  TestHit a(0, 1), b(0, 2), fallback(0, 3);
  // The empty first entry stands for a contact without a collision part and has to be skipped. The
  // list is taken as nearest first, so b wins over a.
  links.swept = {nullptr, b.ins, a.ins};
  EXPECT_EQ(b.ins, fa.QueryCurrentHit());  // the nearest contact of a collision part
  EXPECT_EQ(b.ins, links.chrHit);
  // The sweep starts 0.5 above the player's y of 2 and moves 1 down. With radius 0.5 the bottom of
  // the sphere travels from 2.0, the player's own height, to 1.0.
  EXPECT_EQ(2.5f, links.sweepFrom.y);
  EXPECT_EQ(-1.0f, links.sweepDisplacement.y);
  EXPECT_EQ(0.5f, links.sweepRadius);
  EXPECT_EQ(40u, links.sweepFilter);
  // An empty sweep changes nothing now, because the hit stored on the character is asked for
  // first. The fallback is reached once both the stored hit and the sweep give nothing.
  links.swept.clear();
  EXPECT_EQ(b.ins, fa.QueryCurrentHit());  // kept while the character has one
  links.chrHit = nullptr;
  links.fallback = fallback.ins;
  EXPECT_EQ(fallback.ins, fa.QueryCurrentHit());
}

TEST_F(FieldAreaTest, ViewReadinessWaitsForForcedBlocksAndTheMapPartsInView) {
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  EXPECT_TRUE(fa.IsViewReady());
  // No resource pass runs in this test, so the forced request stays in place for the checks that
  // follow.
  fa.ForceBlockThisFrame(1);
  EXPECT_FALSE(fa.IsViewReady());  // block 1 is not locked
  world_->GetBlockInfo(1)->SetLocked(true);
  EXPECT_TRUE(fa.IsViewReady());
  // Written straight into the block's mask, so a wanted group exists without running a frame. A
  // block with wanted groups has to be locked before its parts are even asked about.
  world_->GetBlockRes(0)->Mask(WorldBlockRes::kBRDispGroup) = Bit(6);
  EXPECT_FALSE(fa.IsViewReady());  // wanted in view but not locked
  world_->GetBlockInfo(0)->SetLocked(true);
  links.checkedBlocks.clear();
  links.checkedMasks.clear();
  links.partsLoaded = false;
  EXPECT_FALSE(fa.IsViewReady());
  ASSERT_FALSE(links.checkedBlocks.empty());
  EXPECT_EQ(0, links.checkedBlocks[0]);
  EXPECT_EQ(Bit(6).words[0], links.checkedMasks[0].words[0]);

  // The hit view: an unbuilt collision part is not ready; a built one checks the locked
  // blocks with its groups.
  links.partsLoaded = true;
  TestHit hit(1, 4);
  EXPECT_FALSE(fa.IsHitViewReady(hit.ins));
  links.checkedBlocks.clear();
  // A null hit is allowed and still checks the two locked blocks, hence two entries.
  EXPECT_TRUE(fa.IsHitViewReady(nullptr));
  EXPECT_EQ(2u, links.checkedBlocks.size());
}

TEST_F(FieldAreaTest, TheCharactersAreReportedByTheResourcePassAndAwaitedByTheViewWaits) {
  FieldArea& fa = MakeArea({kM10_00, kM10_01});
  // Both blocks are locked so that the view waits get as far as asking about characters.
  world_->GetBlockInfo(0)->SetLocked(true);
  world_->GetBlockInfo(1)->SetLocked(true);
  // Every step asks its own question of the character manager, and a character not
  // ready holds each of them.
  struct Step {
    const char* asked;
    bool (*run)(FieldArea&);
  } steps[] = {
      {"characters report", [](FieldArea& a) { return a.UpdateResources(0.0f); }},
      {"characters in view", [](FieldArea& a) { return a.IsViewReady(); }},
      {"block characters 0", [](FieldArea& a) { return a.IsHitViewReady(nullptr); }},
  };
  for (const Step& step : steps) {
    // With ready characters just the question is checked, since other conditions may still decide
    // the answer. With unready ones the answer must be false whatever else holds.
    for (bool ready : {true, false}) {
      log.clear();
      links.chrsReady = ready;
      const bool answer = step.run(fa);
      EXPECT_EQ(1u, Entries(step.asked).size()) << step.asked;
      if (!ready) {
        EXPECT_FALSE(answer) << step.asked;
      }
    }
  }
}

TEST_F(FieldAreaTest, TheCurrentHitsDisplayGroupsGoToTheRenderer) {
  FieldArea& fa = MakeArea({kM10_00});
  fa.UpdateBlockManagers(0.0f, false);
  EXPECT_TRUE(links.rendererMasks.empty());  // no current hit: the renderer keeps its mask
  TestHit hit(0, 5);
  fa.SetCurrentHit(hit.ins);
  fa.UpdateBlockManagers(0.0f, false);
  // One update hands the renderer one mask, taken from the hit's own display groups.
  ASSERT_EQ(1u, links.rendererMasks.size());
  EXPECT_EQ(Bit(5).words[0], links.rendererMasks[0].second.words[0]);
}

TEST_F(FieldAreaTest, TheFlowHooksBuildTheVisitsWorldFromTheSampleLoadList) {
  const FieldFlowHooks* hooks = GetFieldFlowHooks();
  ASSERT_NE(nullptr, hooks);
  // Without a load list there is nothing to build from: the call fails and leaves no world behind.
  EXPECT_FALSE(hooks->buildWorld(0x0A000000u, nullptr, nullptr));
  EXPECT_EQ(nullptr, hooks->getWorld());

  std::vector<gwtools::SampleFile> files;
  std::string error;
  ASSERT_TRUE(gwtools::BuildSampleArea10(files, &error)) << error;
  std::map<std::string, std::string> bytes;
  for (const gwtools::SampleFile& f : files) bytes["map:" + std::string(f.path.begin(), f.path.end()).substr(4)] = f.data;
  LoadlistFileCap* list = static_cast<LoadlistFileCap*>(
      man_->RegisterFileCap(u"map:/m10/m10.arealoadlist", new (ResGetHeap()) LoadlistFileCap()));
  man_->Update();
  // The files arrive in two rounds. The load list must be delivered and processed first, because
  // that is what puts the layouts' requests into the port.
  port_.Deliver(list, bytes["map:/m10/m10.arealoadlist"]);
  man_->Update();
  ASSERT_TRUE(list->IsComplete());
  // Request 0 was the load list itself, so the layouts start at 1: the first is block 0's and the
  // next is block 1's.
  for (size_t i = 1; i < port_.requests.size(); ++i) {
    FileCap* cap = static_cast<FileCap*>(port_.requests[i].owner);
    port_.Deliver(cap, bytes[i == 1 ? "map:/MapStudio/m10_00_00_00.msb" : "map:/MapStudio/m10_01_00_00.msb"]);
  }
  man_->Update();

  ASSERT_TRUE(hooks->buildWorld(0x0A000000u, list, nullptr));
  WorldRes* world = hooks->getWorld();
  ASSERT_NE(nullptr, world);
  // The world set-up makes the object manager with the program's object links.
  ASSERT_NE(nullptr, WorldObjManImp::GetInstance());
  EXPECT_EQ(2, WorldObjManImp::GetInstance()->GetBlockCount());
  EXPECT_EQ(&GetObjFieldLinks(), &GetObjLinks());
  EXPECT_EQ(&GetObjFieldAttachLinks(), &GetObjAttachLinks());
  hooks->stepObjects(1.0f / 30.0f, 0x0A000000);  // outside break-capture mode: nothing
  EXPECT_FALSE(hooks->isObjectEndRequested());
  EXPECT_EQ(2, world->GetBlockCount());
  EXPECT_EQ(2, hooks->getAreaInfo()->GetCount());
  EXPECT_EQ(1, hooks->findBlockIndex(world, 0x0A010000));
  // This area belongs to the hooks and not to the fixture, so the test must destroy it through
  // them; TearDown knows nothing of it.
  FieldArea* fa = hooks->create(world, hooks->getAreaInfo(), nullptr, 0, nullptr);
  hooks->setPlayerBlock(fa, 0x0A010000, Vec4{0, 0, 0, 1});
  EXPECT_EQ(0x0A010000, hooks->getCurrentBlockMapId(fa));
  // Released while the field area is still bound: the world waits for it.
  hooks->releaseWorld();
  EXPECT_EQ(nullptr, hooks->getWorld());
  EXPECT_EQ(nullptr, WorldObjManImp::GetInstance());
  EXPECT_NE(&GetObjFieldLinks(), &GetObjLinks());
  EXPECT_NE(&GetObjFieldAttachLinks(), &GetObjAttachLinks());
  EXPECT_TRUE(world->IsLocked());
  hooks->destroy(fa);
  man_->ReleaseFileCap(list);
}

TEST_F(FieldAreaTest, ARegisteredBaseClassForFieldInstances) {
  EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName("FieldInsBase"));
}

// Uses no fixture: the world and the areas are made inside the statements, which run in a child
// process, so a panic there cannot disturb the other tests.
TEST(FieldAreaDeathTest, BindingTwiceOrUnbindingAnUnboundWorldPanics) {
  // The panic mode makes a failure end in SIGABRT. Once the escapes are resolved, the pattern
  // expects a Windows-style path with a number in parentheses on stderr: 662 for the second
  // binding, 680 for the unbinding below.
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        WorldInfoOwner world;
        FieldArea first(&world, nullptr, nullptr, 0, nullptr);
        FieldArea second(&world, nullptr, nullptr, 0, nullptr);
      },
      testing::KilledBySignal(SIGABRT), "\\.\\.\\\\Source\\\\Game\\\\Field\\\\WorldRes\\(662\\)\n");
  // Unlocking the world by hand makes the area's destructor find it already unbound, which is the
  // second way to panic.
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        WorldInfoOwner world;
        FieldArea* area = new FieldArea(&world, nullptr, nullptr, 0, nullptr);
        world.Unlock();
        delete area;
      },
      testing::KilledBySignal(SIGABRT), "\\.\\.\\\\Source\\\\Game\\\\Field\\\\WorldRes\\(680\\)\n");
}

}  // namespace fieldtest
