// Map collision over a fake file, physics and effect side: the parts' back-read states,
// the manager's targets, GI textures, lookups, reloads, the map-hit reaction and the
// world lock.
#include <gtest/gtest.h>

#include "Source/Sys/GameMan/GameMan.h"

#include <csignal>
#include <cstdio>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

namespace NS_ZARN {
namespace {

// A map id holds the area number in its top byte and the block number in the next one, so
// 0x0A010000 is area 10, block 1, and turns up in file paths as m10_01_00_00. 0x0B000000 is area
// 11, block 0.
constexpr tl_uint32 kM10_01 = 0x0A010000u;
constexpr tl_uint32 kM10_02 = 0x0A020000u;
constexpr tl_uint32 kM11_00 = 0x0B000000u;

// Keeps the low byte of each wide character, which is enough for the plain ASCII paths compared
// here; a character above 255 would be cut. The input must end in a zero and must not be null.
std::string Narrow(const tl_wchar* w) {
  std::string s;
  for (; *w; ++w) s.push_back(static_cast<char>(*w));
  return s;
}

// One requested file. Its address is the handle that RequestFile gives out, so the handle is good
// for as long as the entry stays in FakeSide::files.
struct FakeFile {
  std::string path;
  tl_int32 priority;
  bool loaded = false;
};

// Stands in for files, physics systems, effects and text output. Calls are either logged in order
// (requested, released, effects, sounds, drawn) or kept as current state (files, systems,
// enabled), so a test can check both what happened and what is still held.
class FakeSide : public HitResSide {
 public:
  void* RequestFile(const tl_wchar* path, tl_int32 priority) override {
    auto f = std::make_unique<FakeFile>();
    f->path = Narrow(path);
    f->priority = priority;
    f->loaded = autoLoad;
    requested.push_back(f->path);
    // The plain pointer is taken before the move, because f is empty afterwards and the pointer is
    // needed both as the map key and as the returned handle.
    FakeFile* raw = f.get();
    files[raw] = std::move(f);
    return raw;
  }
  bool IsFileLoaded(void* file) override { return static_cast<FakeFile*>(file)->loaded; }
  void ReleaseFile(void* file) override {
    // The path is copied out before the erase, since erasing the map entry destroys the FakeFile
    // that the handle points to.
    released.push_back(static_cast<FakeFile*>(file)->path);
    files.erase(static_cast<FakeFile*>(file));
  }
  bool IsFileHeld(const tl_wchar* path) override { return FindPath(Narrow(path)) != nullptr; }
  void* BuildSystem(void*, void*) override {
    // The counter itself is the handle and is not dereferenced. It is raised before use, so the
    // first system is 1 and no system looks like null, which the tests read from GetSystem() as
    // having none.
    systems.insert(++nextSystem);
    return reinterpret_cast<void*>(nextSystem);
  }
  void SetSystemTransform(void*, const tl_float32*, const tl_float32*) override {}
  void SetSystemGroup(void* system, tl_int32 group) override { groups[reinterpret_cast<intptr_t>(system)] = group; }
  void EnableSystem(void* system, void*, bool enable) override {
    const intptr_t s = reinterpret_cast<intptr_t>(system);
    // A set makes repeated enables of one system count once, so enabled.size() is the number of
    // systems that are on at this moment, not the number of calls.
    if (enable) enabled.insert(s);
    else enabled.erase(s);
  }
  void ReleaseSystem(void* system) override {
    const intptr_t s = reinterpret_cast<intptr_t>(system);
    // A released system also leaves the enabled set, so releasing one that was still on does not
    // leave a stale entry behind.
    enabled.erase(s);
    systems.erase(s);
    releasedSystems.push_back(s);
  }
  void PlayEffect(tl_int32 id, const tl_float32*, const tl_float32*) override { effects.push_back(id); }
  void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
  bool WriteTextFile(const char* path, const std::string& text) override {
    written[path] = text;
    return true;
  }
  void DrawSystem(void* system, const tl_float32* fill, const tl_float32*) override {
    // The fill pointer is stored, not the colour values. Tests compare it by address with what
    // GetHitDebugColours and GetHitFixedDebugColours return, so they tell which colour table was
    // used even if two held equal numbers.
    drawn.push_back({reinterpret_cast<intptr_t>(system), fill});
  }

  // Looks only among files that are held now. A path that was requested and then released gives
  // null, though it still stands in requested.
  FakeFile* FindPath(const std::string& path) {
    for (auto& f : files)
      if (f.second->path == path) return f.first;
    return nullptr;
  }
  // Marks the files held at the time of the call. A file requested later starts from autoLoad
  // again, so with autoLoad off it stays unloaded until the next LoadAll.
  void LoadAll() {
    for (auto& f : files) f.second->loaded = true;
  }

  // With true a file is loaded as soon as it is requested. Tests that need a part or a texture to
  // wait set it to false before the first request.
  bool autoLoad = true;
  std::map<FakeFile*, std::unique_ptr<FakeFile>> files;
  std::vector<std::string> requested, released, sounds;
  std::vector<tl_int32> effects;
  std::set<intptr_t> systems, enabled;
  std::vector<intptr_t> releasedSystems;
  std::map<intptr_t, tl_int32> groups;
  std::map<std::string, std::string> written;
  std::vector<std::pair<intptr_t, const tl_float32*>> drawn;
  intptr_t nextSystem = 0;
};

// Bit b goes to word b / 32 at position b % 32: 33 sets 0x2 in word 1, and 127 sets the top bit of
// word 3. The index is not checked, so callers stay within 0 to 127.
DrawGroupMask Bits(std::initializer_list<int> bits) {
  DrawGroupMask m = DrawGroupMask::kZero;
  for (int b : bits) m.words[b / 32] |= 1u << (b % 32);
  return m;
}

// A sound collision record whose model name is "h" followed by the part name without its first
// letter, so the name needs at least one character. Both group masks get bit 1, because a part
// with empty masks can be given default groups, as RecordsGroupsAndPaths shows.
HitPartRecord Part(const char* name, tl_uint8 filter = 1) {
  HitPartRecord r;
  r.name = name;
  r.modelName = std::string("h") + (name + 1) + "";
  r.hitFilterId = filter;
  r.drawGroups = Bits({1});
  r.dispGroups = Bits({1});
  return r;
}

// The layouts that LayoutOf serves, by map id. It is a global because the layout source is a plain
// function with no object to carry state, so the fixture clears it before and after each test.
std::map<tl_uint32, HitLayout> g_layouts;

HitLayout* LayoutOf(WorldBlockInfo& block) {
  auto it = g_layouts.find(block.GetMapId());
  if (it == g_layouts.end()) return nullptr;
  // A new copy is handed out on each call, so changes made to it do not reach g_layouts and
  // loading the same block again starts from the same records. The map id comes from the block,
  // which is why tests leave mapId unset in their layouts.
  HitLayout* l = new HitLayout(it->second);
  l->mapId = block.GetMapId();
  return l;
}

class HitFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHitResSide(&side);
    SetHitLayoutSource(&LayoutOf);
    g_layouts.clear();
  }
  void TearDown() override {
    // The manager was built on the world pointer, so it goes first. Both go while the fake side is
    // still installed, so that whatever they release on the way out reaches it.
    man.reset();
    world.reset();
    SetHitResSide(nullptr);
    SetHitLayoutSource(nullptr);
    g_layouts.clear();
  }
  // Builds the world from the ids, puts a manager on it and loads every block slot. An id without
  // an entry in g_layouts gets a null layout. EXPECT is used because a gtest ASSERT cannot stand
  // in a function that returns a value.
  WorldHitManImp& Build(const std::vector<tl_uint32>& ids) {
    world = std::make_unique<WorldInfoOwner>();
    EXPECT_TRUE(world->BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size())));
    man = std::make_unique<WorldHitManImp>(world.get());
    for (tl_int32 s = 0; s < man->GetBlockCount(); ++s) man->LoadBlock(s);
    return *man;
  }
  // Targets and updates, n frames.
  void Frames(int n, HitIns* current = nullptr) {
    for (int i = 0; i < n; ++i) {
      // Targets are set first, so the update in the same frame already steps the parts towards
      // them. Passing no current part is allowed.
      man->UpdateBackreadTargets(current);
      man->Update(1.0f / 30);
    }
  }

  // Declared before world and man, so it is destroyed after them.
  FakeSide side;
  std::unique_ptr<WorldInfoOwner> world;
  std::unique_ptr<WorldHitManImp> man;
};

// ---- part states, driven directly

class PartFixture : public HitFixture {
 protected:
  // Makes a single part outside a manager, so a test can set its target and step it alone. The
  // returned reference ends with the next MakePart call, which replaces the part, so finish with
  // one part before making another.
  HitIns& MakePart(HitPartRecord r) {
    layout.mapId = kM10_01;
    layout.parts = {r};
    part = std::make_unique<HitIns>(0, 0, &layout, 0, 0);
    return *part;
  }
  // Sets the target, steps the part and returns the states it passed through, with repeats in a
  // row folded into one. The state is read after each update, so the starting state is missing if
  // the first update leaves it. The target stays set after the call.
  std::vector<int> Walk(int target, int frames) {
    std::vector<int> states;
    part->SetTarget(target);
    for (int i = 0; i < frames; ++i) {
      part->Update(1.0f / 30, nullptr);
      if (states.empty() || states.back() != part->GetBackreadState()) states.push_back(part->GetBackreadState());
    }
    return states;
  }
  HitLayout layout;
  std::unique_ptr<HitIns> part;
};

TEST_F(PartFixture, Filter8ClimbsToFourOthersStayLow) {
  HitIns& p = MakePart(Part("h0001B10", 8));
  Walk(4, 40);
  EXPECT_EQ(p.GetBackreadState(), 4);
  EXPECT_TRUE(p.GetLow().IsBuilt());
  EXPECT_TRUE(p.GetHigh().IsBuilt());
  EXPECT_TRUE(p.IsBackreadSettled());
  // One system for the low collision and one for the high: both are on in state 4.
  EXPECT_EQ(side.enabled.size(), 2u);
  // In state 4 the low collision moves to its non-main group.
  EXPECT_EQ(side.groups[reinterpret_cast<intptr_t>(p.GetLow().GetSystem())], 27);
  EXPECT_EQ(side.groups[reinterpret_cast<intptr_t>(p.GetHigh().GetSystem())], 26);

  // Any other filter id is low-only: the manager gives it target 2 and it stays at 2.
  HitIns& q = MakePart(Part("h0002B10", 3));
  EXPECT_TRUE(q.IsLowOnly());
  Walk(2, 40);
  EXPECT_EQ(q.GetBackreadState(), 2);
  EXPECT_FALSE(q.GetHigh().IsBuilt());
}

TEST_F(PartFixture, DescentReleasesHighBeforeLow) {
  HitIns& p = MakePart(Part("h0001B10", 8));
  Walk(4, 40);
  ASSERT_EQ(p.GetBackreadState(), 4);
  const std::vector<int> states = Walk(0, 40);
  // State 4 is absent because Walk reads the state after an update and the first one already moves
  // the part to 5. Passing through 2 again means the part is back to low collision alone before
  // that is taken down through 6 and 7.
  EXPECT_EQ(states, (std::vector<int>{5, 2, 6, 7, 0}));
  ASSERT_EQ(side.releasedSystems.size(), 2u);
  EXPECT_EQ(side.released.size(), 2u);
  EXPECT_EQ(side.released[0], "hkxbnd:/m10_01_00_00/h0001B10.hkx");
  EXPECT_EQ(side.released[1], "hkxbnd:/m10_01_00_00/l0001B10.hkx");
  EXPECT_TRUE(side.files.empty());
  EXPECT_TRUE(p.IsFileReleased());
}

TEST_F(PartFixture, WaitsInOneWhileLowLoadsAndAsksHighOnlyInThree) {
  // No file finishes loading by itself here, so the low file request keeps the part in state 1.
  // Raising the target from 2 to 4 neither moves it on nor asks for the high file.
  side.autoLoad = false;
  HitIns& p = MakePart(Part("h0001B10", 8));
  Walk(2, 5);
  EXPECT_EQ(p.GetBackreadState(), 1);
  Walk(4, 10);
  EXPECT_EQ(p.GetBackreadState(), 1);
  EXPECT_EQ(side.requested, (std::vector<std::string>{"hkxbnd:/m10_01_00_00/l0001B10.hkx"}));
  EXPECT_EQ(side.files.begin()->second->priority, 1);
  side.LoadAll();
  // Stops at the first sight of state 3, with 40 updates as a limit so that a part that never gets
  // there fails the check below and does not hang the test.
  for (int i = 0; i < 40 && p.GetBackreadState() != 3; ++i) p.Update(1.0f / 30, nullptr);
  EXPECT_EQ(p.GetBackreadState(), 3);
  // A few more updates let state 3 issue its request. The high file was not held when LoadAll ran,
  // so it stays unloaded.
  for (int i = 0; i < 3; ++i) p.Update(1.0f / 30, nullptr);
  ASSERT_EQ(side.requested.size(), 2u);
  EXPECT_EQ(side.requested[1], "hkxbnd:/m10_01_00_00/h0001B10.hkx");
}

TEST_F(PartFixture, DisableStartLoadsButNeverEnables) {
  HitPartRecord r = Part("h0001B10", 1);
  r.disableStart = 1;
  // Filter id 1 keeps the part low-only, so once it is enabled the count is 1. The low collision
  // is already built by then, and a single update after SetEnabled is enough to switch it on.
  HitIns& p = MakePart(r);
  Walk(2, 20);
  EXPECT_TRUE(p.GetLow().IsBuilt());
  EXPECT_TRUE(side.enabled.empty());
  p.SetEnabled(true);
  p.Update(1.0f / 30, nullptr);
  EXPECT_EQ(side.enabled.size(), 1u);
}

TEST_F(PartFixture, ReloadFlagInFourDisablesAtOnceAndUnloads) {
  HitIns& p = MakePart(Part("h0001B10", 8));
  Walk(4, 40);
  ASSERT_EQ(side.enabled.size(), 2u);
  p.SetDebugFlag(HitIns::kReload, true);
  // One update turns both systems off. The flag is still set during the following Walk, so the
  // part unloads to 0 and stays there although the target is 4.
  p.Update(1.0f / 30, nullptr);
  EXPECT_TRUE(side.enabled.empty());
  Walk(4, 40);
  EXPECT_EQ(p.GetBackreadState(), 0);
  EXPECT_TRUE(side.files.empty());
}

TEST_F(PartFixture, RecordsGroupsAndPaths) {
  HitPartRecord r = Part("h0001B10", 0);
  // Empty masks are treated by filter id: with 0 the part falls back to bit 0 in both masks and
  // counts as a floor, with 9 below the draw mask stays empty and the part is no floor.
  r.drawGroups = DrawGroupMask::kZero;
  r.dispGroups = DrawGroupMask::kZero;
  HitIns& a = MakePart(r);
  EXPECT_EQ(a.GetInfo().GetDrawGroups().words[0], 1u);
  EXPECT_EQ(a.GetInfo().GetDispGroups().words[0], 1u);
  EXPECT_TRUE(a.GetInfo().IsFloor());
  r.hitFilterId = 9;
  HitIns& b = MakePart(r);
  EXPECT_FALSE(DrawGroupMask::IsNonZero(b.GetInfo().GetDrawGroups()));
  EXPECT_FALSE(b.GetInfo().IsFloor());

  std::u16string path;
  HitIns& c = MakePart(Part("h0001B10"));
  ASSERT_TRUE(c.GetHigh().GetPath(&path));
  EXPECT_EQ(path, u"hkxbnd:/m10_01_00_00/h0001B10.hkx");
  ASSERT_TRUE(c.GetLow().GetPath(&path));
  EXPECT_EQ(path, u"hkxbnd:/m10_01_00_00/l0001B10.hkx");

  HitPartRecord s = Part("h1063B1");
  // This model name has no area ending, and the path gains A10 from the map, giving h1063B1A10.
  // The name h0001B10 above goes into the path unchanged.
  s.modelName = "h1063B1";
  HitIns& d = MakePart(s);
  ASSERT_TRUE(d.GetHigh().GetPath(&path));
  EXPECT_EQ(path, u"hkxbnd:/m10_01_00_00/h1063B1A10.hkx");
  EXPECT_EQ(d.GetInfo().GetFlags() & 1, 1);

  // Names that cannot go into a path build none and never load.
  for (const char* bad : {"", "h0/../x", "h00 1", "h:0001"}) {
    HitPartRecord e = Part("h0001B10");
    e.modelName = bad;
    HitIns& p = MakePart(e);
    EXPECT_FALSE(p.GetLow().GetPath(&path)) << bad;
    // A bad name asks for no file at all, yet the part still settles at its target. If it did not,
    // one bad record would keep the readiness check waiting for good.
    Walk(2, 10);
    EXPECT_TRUE(side.files.empty()) << bad;
    EXPECT_TRUE(p.IsBackreadSettled()) << bad;  // built without collision: loading never waits on it
    EXPECT_EQ(p.GetLow().GetSystem(), nullptr) << bad;
  }
}

TEST_F(PartFixture, ExportTextMatchesTheGoldenFile) {
  HitPartRecord r = Part("h0001B10", 8);
  r.eventEntityId = 1234;
  for (int i = 0; i < 8; ++i) r.drawParamIds[i] = static_cast<tl_int8>(i);
  r.lanternId = 9;
  r.lodParamId = -1;
  r.commonFlags[0] = 1;
  r.commonFlags[6] = 1;
  r.drawGroups = Bits({0, 33, 127});
  r.dispGroups = Bits({5});
  r.nvmGroups = Bits({64});
  r.soundSpaceType = 2;
  r.lightSpotIndex = 0;
  r.reflectPlaneHeight = -1.5f;
  r.vagrantEntityIds[0] = 7;
  r.mapNameId = 3;
  r.disableStart = 1;
  r.disableBonfireEntityId = 55;
  r.playRegionId = 66;
  r.lockCamIds[0] = 10;
  r.lockCamIds[1] = 11;
  layout.spots = {LightSpotRecord{true, 42, 3, "spot3"}};
  layout.mapId = kM10_01;
  layout.parts = {r};
  part = std::make_unique<HitIns>(0, 0, &layout, 0, 0);
  const std::string text = BuildHitExportText(part->GetInfo(), "h0009B10");
  std::string dir = __FILE__;
  // Cuts the source path after its last slash to find the data folder beside this test. Without a
  // slash rfind gives npos, npos + 1 wraps to 0, and the path becomes relative to the working
  // directory.
  dir.resize(dir.rfind('/') + 1);
  FILE* f = std::fopen((dir + "data/hit_export_golden.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string golden;
  char buf[4096];
  // Appends exactly the bytes read and ends when fread gives 0. The file is opened in binary mode,
  // so line endings are compared as they are too.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) golden.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(text, golden);
  // The file stays under the alias whatever the names hold.
  EXPECT_TRUE(WriteHitExport(part->GetInfo(), nullptr, "../m10_01/x:y"));
  ASSERT_EQ(side.written.size(), 1u);
  // Dots, slashes and the colon are dropped from the name and the rest is joined, so
  // "../m10_01/x:y" becomes m10_01xy. In the last check "../" leaves nothing, and the export is
  // refused.
  EXPECT_EQ(side.written.begin()->first, "cap_mapstudio:/m10_01xy.txt");
  EXPECT_EQ(side.written.begin()->second.substr(0, 23), "PARTS_NAME, \"h0001B10\"\n");
  EXPECT_FALSE(WriteHitExport(part->GetInfo(), nullptr, "../"));
}

// ---- records read from a map layout written by the project's writer

class LayoutFixture : public HitFixture {
 protected:
  void SetUp() override {
    HitFixture::SetUp();
    // Replaces the source the base fixture has just installed, so this must follow the base SetUp.
    // With no source set, LoadBlock reads its parts from the block's active map file.
    SetHitLayoutSource(nullptr);
    ASSERT_TRUE(MsbMan::Create());
  }
  void TearDown() override {
    // The base goes first, because the world's blocks may still point at the loaded map data. The
    // maps are then given back through the manager instance, which therefore has to be destroyed
    // last.
    HitFixture::TearDown();
    for (MsbResCap* c : loaded) MsbMan::GetInstance()->ReleaseMsb(c);
    MsbMan::Destroy();
  }
  const MsbView* Load(const char16_t* name, const reswrite::MsbDesc& desc) {
    const std::string bytes = reswrite::WriteMsb(desc);
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(name), bytes.data(),
                                                 static_cast<tl_uint32>(bytes.size()));
    // Remembered for release in TearDown. A failed load is not recorded and reaches the caller as
    // null.
    if (c) loaded.push_back(c);
    return c;
  }
  // Two models, three collision parts (the last without its collision data), a
  // connect-collision part, a map piece between them and two light-map spots.
  static reswrite::MsbDesc Desc() {
    reswrite::MsbDesc d;
    d.models = {reswrite::MsbModel("h0001B10", 5), reswrite::MsbModel("h1063B1", 5)};
    reswrite::MsbCollisionData a;
    a.hitFilterId = 8;
    a.soundSpaceType = 3;
    a.lightSpotIndex = 1;
    a.reflectPlaneHeight = 2.5f;
    a.nvmGroups[1] = 0x10;
    a.vagrantIds[2] = 77;
    a.mapNameId = 4;
    a.disableStart = 1;
    a.flag = 1;
    a.disableBonfireId = 1500;
    a.playRegionId = 1600;
    a.lockCamIds[0] = 5;
    a.lockCamIds[1] = 6;
    const float at[3] = {1, 2, 3};
    const float rot[3] = {0, 90, 0};
    reswrite::MsbEntryDesc p0 = reswrite::MsbCollisionPart("h0001B10", 0, 1000, at, rot, 0, 0, a);
    p0.groups[3] = 0x80000000u;
    p0.entityBytes[0] = 3;
    p0.commonBytes[5] = 12;  // lantern
    p0.commonBytes[14] = 1;  // point-light effect disabled
    reswrite::MsbCollisionData b;
    b.hitFilterId = 9;
    const float zero[3] = {0, 0, 0};
    reswrite::MsbEntryDesc p1 = reswrite::MsbCollisionPart("h1063B1", 1, -1, zero, zero, 0, 0, b);
    reswrite::MsbEntryDesc p2 = reswrite::MsbCollisionPart("h0001B10", 0, 1001, zero, zero, 1, 1, b);
    // Without its type data the part can still be listed but has no collision record; reading it
    // marks the part as damaged.
    p2.typeData.clear();
    const std::int8_t any[4] = {-1, -1, -1, -1};
    reswrite::MsbEntryDesc piece;
    piece.name = "m0001B10";
    // The map piece comes first to show that collision parts are counted on their own: p0 becomes
    // part 0 of the layout, not 1. The connect part's index 1 uses the same count and means p1.
    d.parts = {piece, p0, p1, p2, reswrite::MsbConnectCollision("connect", 1, any, 0x4, 0x100)};
    d.events = {reswrite::MsbLightMapSpot("spot_a", 10), reswrite::MsbLightMapSpot("spot_b", 20)};
    return d;
  }
  std::vector<MsbResCap*> loaded;
};

TEST_F(LayoutFixture, ReadsCollisionConnectAndSpotRecords) {
  const MsbView* view = Load(u"m10_01_00_00", Desc());
  ASSERT_NE(view, nullptr);
  std::unique_ptr<HitLayout> l(ReadHitLayout(*view));
  EXPECT_EQ(l->mapId, kM10_01);
  ASSERT_EQ(l->parts.size(), 3u);
  const HitPartRecord& r = l->parts[0];
  EXPECT_EQ(r.name, "h0001B10");
  EXPECT_EQ(r.modelName, "h0001B10");
  EXPECT_FALSE(r.damaged);
  EXPECT_EQ(r.position[2], 3.0f);
  EXPECT_NEAR(r.rotation[1], 1.5707963f, 1e-6f);  // read in radians
  EXPECT_EQ(r.eventEntityId, 1000);
  EXPECT_EQ(r.drawParamIds[0], 3);
  EXPECT_EQ(r.lanternId, 12);
  EXPECT_EQ(r.commonFlags[6], 1);
  EXPECT_EQ(r.drawGroups.words[3], 0x80000000u);
  EXPECT_EQ(r.hitFilterId, 8);
  EXPECT_EQ(r.soundSpaceType, 3);
  EXPECT_EQ(r.lightSpotIndex, 1);
  EXPECT_EQ(r.reflectPlaneHeight, 2.5f);
  EXPECT_EQ(r.nvmGroups.words[1], 0x10u);
  EXPECT_EQ(r.vagrantEntityIds[2], 77);
  EXPECT_EQ(r.mapNameId, 4);
  EXPECT_EQ(r.disableStart, 1);
  EXPECT_EQ(r.extraFlag, 1);
  EXPECT_EQ(r.disableBonfireEntityId, 1500);
  EXPECT_EQ(r.playRegionId, 1600);
  EXPECT_EQ(r.lockCamIds[1], 6);
  // As the game reads it through a part.
  HitIns part(0, 3, l.get(), 0, 0);
  const HitInfo& info = part.GetInfo();
  EXPECT_EQ(info.GetDrawParamId(0), 3);
  // Indices 0 to 7 read the draw parameter ids, 8 reads the lantern id, and 9 is past the end and
  // gives -1.
  EXPECT_EQ(info.GetDrawParamId(8), 12);
  EXPECT_EQ(info.GetDrawParamId(9), -1);
  // The id sits in the low byte: (3 << 8) | 3 is 771, while an id of 0 leaves 768.
  EXPECT_EQ(info.GetAreaDrawParamId(0), (3 << 8) | 3);
  EXPECT_EQ(info.GetAreaDrawParamId(1), 3 << 8);  // fog id 0
  EXPECT_EQ(info.GetVagrantEntityId(2), 77);
  EXPECT_EQ(info.GetVagrantEntityId(3), -1);
  EXPECT_TRUE(info.IsExtraFlagOne());
  EXPECT_EQ(info.GetLockCamId(1), 6);
  EXPECT_EQ(info.GetLockCamId(2), -1);
  EXPECT_EQ(l->parts[1].modelName, "h1063B1");
  // The damaged part keeps its place in the list, so the indices and handles of other parts do not
  // shift.
  EXPECT_TRUE(l->parts[2].damaged);
  ASSERT_EQ(l->connects.size(), 1u);
  EXPECT_EQ(l->connects[0].hitIndex, 1);
  EXPECT_EQ(l->connects[0].mapIdBytes[3], -1);
  EXPECT_EQ(l->connects[0].drawGroups.words[0], 0x4u);
  EXPECT_EQ(l->connects[0].dispGroups.words[0], 0x100u);
  ASSERT_EQ(l->spots.size(), 2u);
  EXPECT_EQ(l->spots[1].id, 20);
  EXPECT_EQ(l->spots[1].name, "spot_b");
  EXPECT_EQ(l->spots[1].number, 1);
}

TEST_F(LayoutFixture, LoadedBlockBuildsItsPartsFromTheLayout) {
  const MsbView* view = Load(u"m10_01_00_00", Desc());
  ASSERT_NE(view, nullptr);
  world = std::make_unique<WorldInfoOwner>();
  const tl_uint32 ids[1] = {kM10_01};
  ASSERT_TRUE(world->BuildFromMapIdSet(ids, 1));
  WorldBlockInfo* block = world->GetBlockInfo(0);
  // Gives the block its map data. That alone is not enough for LoadBlock, which builds parts only
  // once SetLocked(true) has marked the block as loaded; hence the two calls.
  block->SetActiveFiles(view, nullptr, nullptr, nullptr, nullptr);
  man = std::make_unique<WorldHitManImp>(world.get());
  man->LoadBlock(0);
  EXPECT_EQ(man->GetBlockPart(0)->GetInsCount(), 0);  // not yet marked loaded
  block->SetLocked(true);
  man->LoadBlock(0);
  WorldHitManImp& m = *man;
  ASSERT_EQ(m.GetBlockPart(0)->GetInsCount(), 3);
  EXPECT_EQ(m.GetBlockPart(0)->GetGiSlotCount(), 2);
  EXPECT_EQ(m.FindHandleByEntityId(1001), 2);
  HitIns& first = *m.GetIns(0, 0);
  EXPECT_FALSE(first.IsEnabled());  // disable_start
  EXPECT_FALSE(first.IsLowOnly());
  EXPECT_EQ(first.GetInfo().GetLightSpotEntityId(), 20 + 10000);
  EXPECT_EQ(m.GetIns(0, 1)->GetInfo().GetConnects().size(), 1u);
  EXPECT_EQ(m.GetIns(0, 1)->GetInfo().GetFlags() & 1, 0);  // hit_filter_id 9: not a floor part
  std::u16string path;
  ASSERT_TRUE(m.GetIns(0, 1)->GetHigh().GetPath(&path));
  EXPECT_EQ(path, u"hkxbnd:/m10_01_00_00/h1063B1A10.hkx");
  // The part whose record lacks its collision data is built without collision.
  EXPECT_FALSE(m.GetIns(0, 2)->GetLow().GetPath(&path));
  m.currentBlockSlot = 0;
  Frames(20);
  EXPECT_EQ(m.GetIns(0, 2)->GetBackreadState(), 2);
  EXPECT_TRUE(m.GetIns(0, 2)->IsBackreadSettled());
  EXPECT_EQ(m.GetIns(0, 2)->GetLow().GetSystem(), nullptr);
  // Parts 0 and 2 share the model h0001B10. The held file belongs to part 0, as part 2 builds no
  // path and so requests nothing.
  EXPECT_EQ(side.FindPath("hkxbnd:/m10_01_00_00/l0001B10.hkx") != nullptr, true);
}

TEST(HitCollisionGroup, Table) {
  // The group depends on the filter id, on low or high collision and on whether it is the main
  // one. Filter id 8 has two rows for its low collision, 28 as main and 27 otherwise; 27 is what a
  // part in state 4 uses while its high collision is on.
  struct Case {
    tl_uint8 id;
    bool low, main;
    tl_int32 group;
  } cases[] = {{9, true, true, 29},   {11, false, false, 30}, {19, true, false, 30}, {16, true, true, 34},
               {18, false, true, 39}, {22, true, true, 31},   {12, true, true, 32},  {23, false, false, 32},
               {0, false, true, 26},  {8, true, true, 28},    {8, true, false, 27}};
  for (const Case& c : cases) EXPECT_EQ(GetHitCollisionGroup(c.id, c.low, c.main), c.group) << int(c.id);
}

// ---- the manager

TEST_F(HitFixture, TargetsFromNavigationCurrentBlockAndBackRead) {
  HitLayout a;
  a.parts = {Part("h0001B10", 8), Part("h0002B10", 1), Part("h0003B10", 1)};
  a.parts[0].nvmGroups = Bits({3});
  a.parts[1].nvmGroups = Bits({3});
  a.parts[2].nvmGroups = Bits({5});
  HitLayout b;
  b.parts = {Part("h0010B20", 1), Part("h0011B20", 1)};
  b.parts[0].drawGroups = Bits({7});
  b.parts[0].lightSpotIndex = 0;
  b.parts[1].drawGroups = Bits({9});
  b.spots = {LightSpotRecord{true, 42, 0, "spot"}};
  g_layouts[kM10_01] = a;
  g_layouts[kM10_02] = b;
  WorldHitManImp& m = Build({kM10_01, kM10_02});
  m.currentBlockSlot = 0;
  // Each block is selected in its own way. In the current block nvmGroups are matched with
  // naviGroups, so parts 0 and 1 share bit 3 and part 2 does not. In the other block drawGroups
  // are matched with backGroups, so only the part with bit 9 is wanted.
  m.GetBlockPart(0)->naviGroups = Bits({3});
  m.GetBlockPart(1)->backGroups = Bits({9});
  HitIns* current = m.GetIns(0, 2);
  m.UpdateBackreadTargets(current);
  // Both parts match the navigation mask, but only filter id 8 has a high collision to climb to,
  // so it gets 4 and the low-only part gets 2.
  EXPECT_EQ(m.GetIns(0, 0)->GetTarget(), 4);
  EXPECT_EQ(m.GetIns(0, 1)->GetTarget(), 2);
  EXPECT_EQ(m.GetIns(0, 2)->GetTarget(), 2);  // the current part, outside the block's mask
  EXPECT_EQ(m.GetIns(1, 0)->GetTarget(), 0);
  EXPECT_EQ(m.GetIns(1, 1)->GetTarget(), 2);
  EXPECT_EQ(m.maxNum, 5);
  EXPECT_EQ(m.readyHiNum, 3);
  EXPECT_EQ(m.readyLoNum, 1);
  EXPECT_EQ(m.GetBlockPart(1)->GetGiSlot(0)->neededBefore, 0);  // part 0 of block 1 marks nothing
  // Setting targets does not request collision files; that is left to the parts' own updates. It
  // also shows that the unmarked light spot asked for no texture.
  EXPECT_TRUE(side.requested.empty());
  Frames(3, current);
  EXPECT_FALSE(m.IsAllReady());
  EXPECT_FALSE(m.UpdateBackreadTargets(current));
  Frames(40, current);
  EXPECT_EQ(m.GetIns(0, 1)->GetBackreadState(), 2);
  EXPECT_TRUE(m.UpdateBackreadTargets(current));
  EXPECT_TRUE(m.IsAllReady());
  EXPECT_EQ(m.GetIns(0, 0)->GetBackreadState(), 4);
}

TEST_F(HitFixture, GiTexturesFollowTheMarks) {
  HitLayout a;
  a.parts = {Part("h0001B10"), Part("h0002B10"), Part("h0003B10")};
  // Three cases for two slots: -1 names no spot, 2 is past the end and is ignored, and 1 marks the
  // second slot. So just one texture is requested, named after that spot's id 1234.
  a.parts[0].lightSpotIndex = -1;
  a.parts[1].lightSpotIndex = 2;  // past the slots
  a.parts[2].lightSpotIndex = 1;
  a.spots = {LightSpotRecord{true, 7, 0, "a"}, LightSpotRecord{true, 1234, 1, "b"}};
  g_layouts[kM10_02] = a;
  WorldHitManImp& m = Build({kM10_02});
  m.currentBlockSlot = 0;
  side.autoLoad = false;
  EXPECT_FALSE(m.UpdateBackreadTargets(nullptr));
  EXPECT_EQ(side.requested, (std::vector<std::string>{"tpfbnd:/GI_Env_m10_02_1234.tpf"}));
  EXPECT_EQ(side.FindPath("tpfbnd:/GI_Env_m10_02_1234.tpf")->priority, 3);
  EXPECT_EQ(m.GetBlockPart(0)->GetGiSlot(0)->file, nullptr);
  // No longer marked: given back in the same update.
  m.currentBlockSlot = -1;
  m.UpdateBackreadTargets(nullptr);
  EXPECT_EQ(side.released, (std::vector<std::string>{"tpfbnd:/GI_Env_m10_02_1234.tpf"}));
  EXPECT_EQ(m.GetBlockPart(0)->GetGiSlot(1)->file, nullptr);
  // Block numbers above 2 name block 00.
  HitLayout c = a;
  g_layouts[0x0A030000u] = c;
  side.requested.clear();
  Build({0x0A030000u}).currentBlockSlot = 0;
  man->UpdateBackreadTargets(nullptr);
  EXPECT_EQ(side.requested, (std::vector<std::string>{"tpfbnd:/GI_Env_m10_00_1234.tpf"}));
}

TEST_F(HitFixture, ConnectRecordsPropagateDisplayGroups) {
  HitLayout a;
  a.parts = {Part("h0001B10")};
  a.parts[0].nvmGroups = Bits({2});
  a.parts[0].dispGroups = Bits({4});
  // Left with its default map bytes this record reaches every block. The second one names area 11,
  // block 0, and reaches that block alone.
  ConnectHitRecord all;
  all.hitIndex = 0;
  all.dispGroups = Bits({40});
  ConnectHitRecord only;
  only.hitIndex = 0;
  only.mapIdBytes[0] = 11;
  only.mapIdBytes[1] = 0;
  only.dispGroups = Bits({50});
  a.connects = {all, only};
  g_layouts[kM10_01] = a;
  WorldHitManImp& m = Build({kM10_01, kM10_02, kM11_00});
  DrawGroupMask in[27] = {};
  DrawGroupMask out[27] = {};
  // Bit 2 matches the part's nvmGroups, which makes the part pass its groups on. Bit 4 lands in
  // its own block; 40 is word 1, bit 8, and 50 is word 1, bit 18.
  for (tl_int32 s = 0; s < 3; ++s) in[s] = Bits({2});
  for (tl_int32 area = 0; area < m.GetAreaCount(); ++area) m.PropagateDispGroups(area, in, out);
  // The slot is looked up by map id, so the test does not depend on the order in which the world
  // arranges its blocks.
  const tl_int32 s10_01 = m.GetBlockPart(0)->GetMapId() == kM10_01 ? 0 : 1;
  EXPECT_EQ(out[s10_01].words[0], 1u << 4);
  EXPECT_EQ(out[s10_01].words[1], 1u << 8);
  for (tl_int32 s = 0; s < 3; ++s) {
    EXPECT_EQ(out[s].words[1] & (1u << 8), 1u << 8) << s;
    const bool is11 = m.GetBlockPart(s)->GetMapId() == kM11_00;
    EXPECT_EQ((out[s].words[1] >> 18) & 1u, is11 ? 1u : 0u) << s;
  }
}

TEST_F(HitFixture, LookupsByEntityIdAndHandle) {
  HitLayout a;
  a.parts = {Part("h0001B10"), Part("h0002B10"), Part("h0003B10"), Part("h0004B10")};
  a.parts[0].eventEntityId = 500;
  a.parts[1].eventEntityId = 500;
  a.parts[2].eventEntityId = 500;
  a.parts[3].eventEntityId = 600;
  a.parts[0].vagrantEntityIds[0] = 9;
  a.parts[1].vagrantEntityIds[1] = 9;
  a.parts[1].vagrantEntityIds[2] = 3;
  HitLayout b;
  b.parts = {Part("h0010B20")};
  b.parts[0].eventEntityId = 700;
  g_layouts[kM10_01] = a;
  g_layouts[kM11_00] = b;
  WorldHitManImp& m = Build({kM10_01, kM11_00});
  std::vector<tl_int32> handles;
  EXPECT_EQ(m.CollectHandlesByEntityId(500, handles), 3);
  ASSERT_EQ(handles.size(), 3u);
  EXPECT_EQ(handles[0], m.FindHandleByEntityId(500) + 1);  // the search lands on the middle one
  EXPECT_EQ(std::set<tl_int32>(handles.begin(), handles.end()), (std::set<tl_int32>{0, 1, 2}));
  handles.clear();
  EXPECT_EQ(m.CollectHandlesByEntityId(700, handles), 1);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(m.GetInsByHandle(handles[0]), m.GetIns(1, 0));
  // A handle is the block slot shifted up by 20 bits plus the part index, so part 0 of slot 1 is 1
  // << 20 and the parts of slot 0 are simply 0 to 3.
  EXPECT_EQ(m.GetInsByHandle(handles[0])->GetHandle(), 1 << 20);
  EXPECT_EQ(m.GetInsByHandle(-1), nullptr);
  EXPECT_EQ(m.GetInsByHandle(27 << 20), nullptr);
  // Block 0 has four parts, so index 3 is the last good one and 4 is refused.
  EXPECT_EQ(m.GetInsByHandle(4), nullptr);
  EXPECT_NE(m.GetInsByHandle(3), nullptr);
  std::vector<tl_int32> ids;
  m.CollectVagrantEntityIds(0, ids);
  // The ids come out sorted and without repeats: 9, 9 and 3 give 3, 9, and unused entries of -1
  // are left out. A bad block slot, tried next, empties the list instead of keeping the old ids.
  EXPECT_EQ(ids, (std::vector<tl_int32>{3, 9}));
  m.CollectVagrantEntityIds(5, ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(m.GetLockCamSlot(30), 0);
}

// The event command's lock-camera slot: written to the loaded block that has the map
// id's area and block numbers (its lower bytes do not count), read back by block slot;
// a block that is not loaded, or a slot outside the world, takes nothing.
TEST_F(HitFixture, TheLockCameraSlotOfALoadedBlockIsSetByItsMapId) {
  HitLayout a;
  a.parts = {Part("h0001B10")};
  g_layouts[kM10_01] = a;
  g_layouts[kM11_00] = a;
  WorldHitManImp& m = Build({kM10_01, kM11_00});
  const tl_int32 s10 = m.GetBlockPart(0)->GetMapId() == kM10_01 ? 0 : 1;
  const tl_int32 s11 = 1 - s10;
  EXPECT_EQ(m.FindLoadedBlockSlot(kM10_01), -1) << "not loaded yet";
  world->GetBlockInfo(s10)->SetLocked(true);
  struct Case {
    tl_uint32 mapId;
    tl_int32 slot;
  };
  for (const Case& c : {Case{kM10_01, s10}, Case{kM10_01 | 0x0203u, s10}, Case{kM11_00, -1}, Case{kM10_02, -1}}) {
    EXPECT_EQ(m.FindLoadedBlockSlot(c.mapId), c.slot) << std::hex << c.mapId;
  }
  EXPECT_TRUE(m.SetLockCamSlot(m.FindLoadedBlockSlot(kM10_01), 1));
  // The block of area 11 is not loaded, so the search gives -1 and the setter refuses it. The
  // result can thus be passed straight on without a check between the two calls.
  EXPECT_FALSE(m.SetLockCamSlot(m.FindLoadedBlockSlot(kM11_00), 1));
  EXPECT_FALSE(m.SetLockCamSlot(27, 1));
  EXPECT_EQ(m.GetLockCamSlot(s10), 1);
  EXPECT_EQ(m.GetLockCamSlot(s11), 0);
  EXPECT_EQ(m.GetBlockPart(s10)->lockCamSlot, 1);
}

// The lock-camera parameter id under the player: the part's id that its block's slot picks,
// -1 for a slot other than 0 and 1 and without a part.
TEST_F(HitFixture, TheBlocksLockCameraSlotPicksOneOfThePartsTwoIds) {
  HitLayout a;
  a.parts = {Part("h0001B10")};
  a.parts[0].lockCamIds[0] = 3100;
  a.parts[0].lockCamIds[1] = 3101;
  g_layouts[kM10_01] = a;
  WorldHitManImp& m = Build({kM10_01});
  const HitIns* part = m.GetIns(0, 0);
  ASSERT_NE(part, nullptr);
  struct Case {
    tl_int32 slot, id;
  };
  for (const Case& c : {Case{0, 3100}, Case{1, 3101}, Case{2, -1}, Case{-1, -1}}) {
    // The setter checks the block slot but stores any camera slot, even 2 or -1. The range is
    // applied on reading, where those values give -1.
    ASSERT_TRUE(m.SetLockCamSlot(0, c.slot));
    EXPECT_EQ(m.GetLockCamParamId(part), c.id) << c.slot;
  }
  EXPECT_EQ(m.GetLockCamParamId(nullptr), -1);
}

TEST_F(HitFixture, ReloadKeepsOneKeyAndGivesUpAfterTenSeconds) {
  HitLayout a;
  a.parts = {Part("h0001B10")};
  g_layouts[kM10_01] = a;
  WorldHitManImp& m = Build({kM10_01});
  m.currentBlockSlot = 0;
  Frames(20);
  ASSERT_TRUE(m.GetIns(0, 0)->GetLow().IsBuilt());
  // The names are in capitals and still match the part, so letter case does not count.
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"M10_01_00_00"), reinterpret_cast<const tl_wchar*>(u"H0001B10"));
  m.WaitReload(4.0f);
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"M10_01_00_00"), reinterpret_cast<const tl_wchar*>(u"H0001B10"));
  EXPECT_EQ(m.GetReloadKeyCount(), 1);
  // The first wait takes 4 of the 10 seconds. The repeated request adds no second key and does not
  // restart the timer, so 6 seconds remain.
  EXPECT_FLOAT_EQ(m.GetReloadTimer(), 6.0f);
  EXPECT_TRUE(m.GetIns(0, 0)->IsReloading());
  // Unloads; done once the part is back in state 0 with its files gone.
  bool done = false;
  for (int i = 0; i < 20 && !done; ++i) {
    Frames(1);
    // Waiting with 0 seconds only asks whether the unload is finished, so the time limit cannot
    // end this loop early.
    done = m.WaitReload(0.0f);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(m.GetIns(0, 0)->GetBackreadState(), 0);
  // Clears the keys and the part's reload flag. Until then the part is held in state 0; afterwards
  // the normal targets load it again.
  m.FinishReload();
  EXPECT_EQ(m.GetReloadKeyCount(), 0);
  EXPECT_FALSE(m.GetIns(0, 0)->IsReloading());
  Frames(20);
  EXPECT_TRUE(m.GetIns(0, 0)->GetLow().IsBuilt());

  // A part that never unloads (nothing steps it here) is given up on after 10 s; a map
  // name that is not 12 characters long matches every block.
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"short"), reinterpret_cast<const tl_wchar*>(u"h0001B10"));
  EXPECT_FALSE(m.WaitReload(9.9f));
  EXPECT_TRUE(m.WaitReload(0.2f));
}

TEST_F(HitFixture, MapHitReactionTimerAndIds) {
  MapHitRecord r;
  r.a = 1234;
  r.b = 57;
  r.k = 1;
  r.variationEffect = 305;
  r.variationSound = 7;
  r.reactionTimer = -1.0f;
  PlayMapHitReaction(nullptr, &r);
  ASSERT_EQ(side.effects.size(), 1u);
  // Traced through: 1234 gives 34, k of 1 gives 2, 57 gives 7 and 305 gives 5, so the id is
  // 134027005. The sound name uses the same 34, 02 and 7, followed by its own variation 007.
  EXPECT_EQ(side.effects[0], 100000000 + 34 * 1000000 + 2 * 10000 + 7 * 1000 + 5);
  EXPECT_EQ(side.sounds[0], "z034027007");
  EXPECT_EQ(r.reactionTimer, 0.0f);
  // The negative timer above played at once and went to 0. At 0.3 the reaction is held back, and
  // at 0.6 it plays again and resets, so repeated hits do not sound every frame.
  r.reactionTimer = 0.3f;
  PlayMapHitReaction(nullptr, &r);
  EXPECT_EQ(side.effects.size(), 1u);
  r.reactionTimer = 0.6f;
  // Only the k digit changes: 2 gives 1 where 1 gave 2, so the id becomes 134017005.
  r.k = 2;
  PlayMapHitReaction(nullptr, &r);
  ASSERT_EQ(side.effects.size(), 2u);
  EXPECT_EQ(side.effects[1], 100000000 + 34 * 1000000 + 1 * 10000 + 7 * 1000 + 5);
  EXPECT_EQ(r.reactionTimer, 0.0f);
}

// ---- debug pages and drawing

std::u16string TextOf(DbgMenuItem* item) {
  DbgMenuString s;
  // An item that is not a DbgMenuNode, or a null one, leaves the string empty, so a wrong child
  // shows up as a text mismatch.
  if (auto* node = dynamic_cast<DbgMenuNode*>(item)) node->GetText(s);
  return std::u16string(reinterpret_cast<const char16_t*>(s.c_str()));
}

void Press(DbgMenuItem* item, tl_uint32 flags) {
  DbgMenuInput input;
  input.flags = flags;
  // Feeds the input straight to the item without a running menu. The item must be a DbgMenuNode,
  // as the cast result is used directly.
  dynamic_cast<DbgMenuNode*>(item)->Hook0(0, &input);
}

// A fixed time makes the export file name predictable: hour 9, minute 5 and second 3 are padded to
// 090503.
void FixedClock(WorldMapManImp::ExportTime* t) { *t = {2026, 12, 17, 9, 5, 3}; }

TEST_F(HitFixture, DebugPagesShowCountersMasksAndPartsAndWriteTheExport) {
  WorldMapManImp::SetExportClock(&FixedClock);
  DbgMenuStaticLabelNode root(u"hit");
  // Set before Build, because the manager and its parts add their items to this root while they
  // are being created.
  WorldHitManImp::SetDebugParent(&root);
  HitLayout a;
  a.parts = {Part("h0001B10", 8), Part("h0002B10", 1)};
  a.parts[0].nvmGroups = Bits({0});
  a.parts[1].nvmGroups = Bits({0});
  a.parts[0].vagrantEntityIds[1] = 12;
  ConnectHitRecord c;
  c.hitIndex = 0;
  c.mapIdBytes[0] = 11;
  a.connects = {c};
  g_layouts[kM10_01] = a;
  WorldHitManImp& m = Build({kM10_01});
  DbgMenuItemNode* manNode = m.GetDebugNode();
  ASSERT_NE(manNode, nullptr);
  ASSERT_EQ(root.GetChildCount(), 3u);  // the manager, then the two parts' items
  EXPECT_EQ(TextOf(root.GetChild(0)), u"WORLD HIT MAN");
  ASSERT_EQ(manNode->GetChildCount(), 4u);  // counters, two switches, the block
  m.currentBlockSlot = 0;
  m.GetBlockPart(0)->naviGroups = Bits({0, 63});
  Frames(40);
  EXPECT_EQ(TextOf(manNode->GetChild(0)), u"0002/0000/0002<ReadyHiNum/ReadyLoNum/MaxNum");
  EXPECT_EQ(TextOf(root.GetChild(1)), u"[●A10B1:h0001B10](*)");
  EXPECT_EQ(TextOf(root.GetChild(2)), u"[★A10B1:h0002B10](*)");

  DbgMenuItemNode* page = m.GetBlockPart(0)->GetDebugNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TextOf(page), u"m10_01_00_00");
  ASSERT_EQ(page->GetChildCount(), 16u);
  // Bits 0 and 63 are the outer ends of the mask's first two words, so each row shows one filled
  // box, at its edge.
  EXPECT_EQ(TextOf(page->GetChild(4)), u"NaviGroup>□□□□□□□□ □□□□□□□□ □□□□□□□□ □□□□□□□■");
  EXPECT_EQ(TextOf(page->GetChild(5)), u"NaviGroup>■□□□□□□□ □□□□□□□□ □□□□□□□□ □□□□□□□□");
  EXPECT_EQ(TextOf(page->GetChild(13)), u"【000:h0001B10】<MabExpコピー元(←→：変更)");
  Press(page->GetChild(14), DbgMenuInput::kIncrease);
  Press(page->GetChild(14), DbgMenuInput::kIncrease);  // stays at the last part
  EXPECT_EQ(TextOf(page->GetChild(14)), u"【001:h0002B10】<MabExpコピー先(←→：変更)");
  EXPECT_EQ(TextOf(page->GetChild(15)),
            u"MapStudioExp>【m10_01_00_00_≪h0002B10≫←≪h0001B10≫_261217_090503】<出力ファイル名(□+○:出力, △:リセット)");
  Press(page->GetChild(15), DbgMenuInput::kDecide);  // a bare decide writes nothing
  EXPECT_TRUE(side.written.empty());
  // Writing needs the held-button form of decide. A plain decide above leaves the disk alone, so
  // moving through the menu cannot write a file by accident.
  Press(page->GetChild(15), DbgMenuInput::kHeldDecide);
  ASSERT_EQ(side.written.size(), 1u);
  // The names keep their letters, digits and "_"; the marks between them stay.
  EXPECT_EQ(side.written.begin()->first, "cap_mapstudio:/m10_01_00_00_≪h0002B10≫←≪h0001B10≫_261217_090503.txt");
  EXPECT_EQ(side.written.begin()->second.compare(0, 23, "PARTS_NAME, \"h0002B10\"\n"), 0);
  EXPECT_NE(side.written.begin()->second.find("hit_parts_param_item_vagrant_event_entity_id, \"-1,12,-1\"\n"),
            std::string::npos);

  // A part's page is built when its item is opened; opening asks for the colours once.
  DbgMenuItem* item = root.GetChild(1);
  side.drawn.clear();
  Press(item, DbgMenuInput::kDecide);
  auto* partPage = dynamic_cast<DbgMenuItemNode*>(item);
  ASSERT_EQ(partPage->GetChildCount(), 7u);
  EXPECT_EQ(TextOf(partPage->GetChild(3)), u"BackreadState:4 TargetBackreadState:4");
  EXPECT_EQ(TextOf(partPage->GetChild(5)), u"【0】<IsDispLoHitRigid");
  auto* info = dynamic_cast<DbgMenuItemNode*>(dynamic_cast<DbgMenuItemNode*>(partPage->GetChild(0))->GetChild(0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(TextOf(info), u"HIT INFO");
  ASSERT_EQ(info->GetChildCount(), 12u + 4u + 1u + 1u);
  EXPECT_EQ(TextOf(info->GetChild(13)), u"EventEntityId≪-1≫ GI環境ライトスポット エンティティID<-1>");
  EXPECT_EQ(TextOf(info->GetChild(14)), u"LoGroupNo≪27≫ MidGroupNo≪28≫ HiGroupNo≪26≫ Type≪08≫<CollisionInfo");
  auto* more = dynamic_cast<DbgMenuItemNode*>(info->GetChild(16));
  EXPECT_EQ(TextOf(more), u"ADDITIONAL INFO");
  EXPECT_EQ(TextOf(more->GetChild(0)), u"MapUid>[11][-1][-1][-1]");
  auto* lo = dynamic_cast<DbgMenuItemNode*>(dynamic_cast<DbgMenuItemNode*>(partPage->GetChild(1))->GetChild(0));
  // The time counts from when the low collision reached its present state: 1.133 is 34 updates of
  // 1/30 s out of the 40 frames run so far. Changing the frame count above changes this text.
  EXPECT_EQ(TextOf(lo->GetChild(0)), u"IsTargetReady:1 ResState:6 ReqSetResState:255 ResStateTime:1.133");
  Frames(1);
  ASSERT_EQ(side.drawn.size(), 2u);  // low and high, in the colours of hit_filter_id 8
  const tl_float32* fill;
  const tl_float32* edge;
  GetHitDebugColours(8, &fill, &edge);
  EXPECT_EQ(side.drawn[0].second, fill);
  Frames(1);
  EXPECT_EQ(side.drawn.size(), 2u);  // refreshed once
  // This switch keeps drawing frame after frame, unlike the single refresh on opening, and uses
  // the fixed colours instead of those of the filter id.
  Press(partPage->GetChild(5), DbgMenuInput::kDecide);
  EXPECT_EQ(TextOf(partPage->GetChild(5)), u"【1】<IsDispLoHitRigid");
  Frames(1);
  ASSERT_EQ(side.drawn.size(), 3u);
  GetHitFixedDebugColours(true, &fill, &edge);
  EXPECT_EQ(side.drawn[2].second, fill);
  // The global switch forces the low drawing of the current part only.
  WorldHitManImp::highDebugDisplay = true;
  side.drawn.clear();
  m.SetCurrentHit(m.GetIns(0, 1));
  Frames(1);
  WorldHitManImp::highDebugDisplay = false;
  EXPECT_EQ(side.drawn.size(), 1u);  // part 0's low switch; part 1 is low-only, nothing high to draw
  // The game manager's cycling mode 1 forces the low drawing of the current part.
  GameMan::Create();
  // The manager reads this through the game manager instance, which exists only from Create to
  // Destroy. Setting it back to -1 leaves part 0's own switch as the one drawing.
  GameMan::GetInstance()->altMode = 1;
  side.drawn.clear();
  Frames(1);
  EXPECT_EQ(side.drawn.size(), 2u);  // part 1's low drawing beside part 0's switch
  GameMan::GetInstance()->altMode = -1;
  side.drawn.clear();
  Frames(1);
  EXPECT_EQ(side.drawn.size(), 1u);
  GameMan::Destroy();

  man.reset();  // its nodes go before the root that holds them
  EXPECT_EQ(root.GetChildCount(), 0u);
  // Both settings are static and outlive the test. The root is a local object, so a later test
  // would otherwise attach its items to a node that is gone.
  WorldHitManImp::SetDebugParent(nullptr);
  WorldMapManImp::SetExportClock(nullptr);
}

TEST(WorldResLockDeathTest, MisusePanicsWithTheSourceLine) {
  // The statement runs in a child process, so the panic mode set inside does not carry over. That
  // is why the same misuse further down throws an exception in this process instead of aborting.
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        WorldInfoOwner world;
        world.Lock();
        world.Lock();
      },
      testing::KilledBySignal(SIGABRT), "\\.\\.\\\\Source\\\\Game\\\\Field\\\\WorldRes\\(662\\)\n");
  EXPECT_EXIT(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        WorldInfoOwner world;
        world.Unlock();
      },
      testing::KilledBySignal(SIGABRT), "WorldRes\\(680\\)\n");
  WorldInfoOwner world;
  EXPECT_THROW(world.Unlock(), tessaline2::TLPanicException);
  // The failed Unlock left the world unlocked, so this Lock is allowed, and a full lock and unlock
  // can be repeated.
  world.Lock();
  world.Unlock();
  world.Lock();
  EXPECT_TRUE(world.IsLocked());
  TLString name;
  EXPECT_EQ(Narrow(AreaNameOfMapId(0xFFFFFFFFu, name).c_str()), "m??");
  EXPECT_EQ(Narrow(AreaNameOfMapId(kM10_01, name).c_str()), "m10");

  // The block-resource members under the names the field calls.
  const tl_uint32 ids[2] = {kM10_01, kM10_02};
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
  ASSERT_EQ(world.GetBlockResCount(), 2);
  const DrawGroupMask masks[2] = {Bits({1}), Bits({2})};
  world.SetGroupMasks(3, masks);
  world.SetGroupMasks(6, masks);  // no such mask: nothing
  // The second block gets masks[1], which has bit 2 set, so word 0 is 4. Mask number 2 is still
  // empty here and is filled only by the call below.
  EXPECT_EQ(WorldRes::GetGroupMask(*world.GetBlockRes(1), 3).words[0], 4u);
  EXPECT_EQ(WorldRes::GetGroupMask(*world.GetBlockRes(1), 2).words[0], 0u);
  world.SetGroupMasks(2, masks);
  EXPECT_EQ(WorldRes::GetGroupMask(*world.GetBlockRes(0), 2).words[0], 2u);
  world.SetKeep(0);
  // There are two blocks, so index 5 is out of range and ignored.
  world.SetKeep(5);
  EXPECT_TRUE(world.GetBlockRes(0)->HasKeepRequest());
  world.SetRequested(1, true);
  EXPECT_TRUE(world.GetBlockRes(1)->HasForceRequest());
  world.SetRequested(1, false);
  EXPECT_FALSE(world.GetBlockRes(1)->HasForceRequest());
  // An index outside the world, on either side, counts as loaded, so waiting on a block that does
  // not exist ends at once. Block 0 exists and has no data yet, so it is not loaded.
  EXPECT_TRUE(world.IsLoaded(-1));
  EXPECT_TRUE(world.IsLoaded(2));
  EXPECT_FALSE(world.IsLoaded(0));
  EXPECT_EQ(CopySecondWord(*world.GetBlockInfo(1)), kM10_02);
}

}  // namespace
}  // namespace NS_ZARN
