// Map collision over a fake file, physics and effect side: the parts' back-read states,
// the manager's targets, GI textures, lookups, reloads, the map-hit reaction and the
// world lock.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/Game/Field/WorldHitMan.h"
#include "Source/Game/Field/WorldRes.h"

namespace NS_ZARN {
namespace {

// Map ids hold one byte per number, highest first: 0x0A010000 is 10 and 1, the m10_01_00_00 seen
// in the expected paths.
constexpr tl_uint32 kM10_01 = 0x0A010000u;
constexpr tl_uint32 kM10_02 = 0x0A020000u;
constexpr tl_uint32 kM11_00 = 0x0B000000u;

std::string Narrow(const tl_wchar* w) {
  std::string s;
  for (; *w; ++w) s.push_back(static_cast<char>(*w));
  return s;
}

struct FakeFile {
  std::string path;
  tl_int32 priority;
  bool loaded = false;
};

// Fake resource side that does no real loading or physics: it keeps lists of what was asked of it,
// and the tests read those lists. Files and systems that are still held sit in `files` and
// `systems`, while the vectors keep the order of requests and releases after the objects are gone.
class FakeSide : public HitResSide {
 public:
  void* RequestFile(const tl_wchar* path, tl_int32 priority) override {
    auto f = std::make_unique<FakeFile>();
    f->path = Narrow(path);
    f->priority = priority;
    f->loaded = autoLoad;
    requested.push_back(f->path);
    // The raw pointer is taken before the move because it is both the map key and the handle given
    // out; the object's address does not change when its owner moves.
    FakeFile* raw = f.get();
    files[raw] = std::move(f);
    return raw;
  }
  bool IsFileLoaded(void* file) override { return static_cast<FakeFile*>(file)->loaded; }
  void ReleaseFile(void* file) override {
    released.push_back(static_cast<FakeFile*>(file)->path);
    files.erase(static_cast<FakeFile*>(file));
  }
  bool IsFileHeld(const tl_wchar* path) override { return FindPath(Narrow(path)) != nullptr; }
  void* BuildSystem(void*, void*) override {
    // A system is a running number dressed as a pointer, so it is never null or reused within a
    // test and must never be dereferenced. Tests cast it back to find its group.
    systems.insert(++nextSystem);
    return reinterpret_cast<void*>(nextSystem);
  }
  void SetSystemTransform(void*, const tl_float32*, const tl_float32*) override {}
  void SetSystemGroup(void* system, tl_int32 group) override { groups[reinterpret_cast<intptr_t>(system)] = group; }
  void EnableSystem(void* system, void*, bool enable) override {
    const intptr_t s = reinterpret_cast<intptr_t>(system);
    if (enable) enabled.insert(s);
    else enabled.erase(s);
  }
  void ReleaseSystem(void* system) override {
    const intptr_t s = reinterpret_cast<intptr_t>(system);
    // Releasing also ends the enabled state, so an empty `enabled` set alone does not show that
    // EnableSystem was called with false.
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

  FakeFile* FindPath(const std::string& path) {
    for (auto& f : files)
      if (f.second->path == path) return f.first;
    return nullptr;
  }
  void LoadAll() {
    for (auto& f : files) f.second->loaded = true;
  }

  bool autoLoad = true;
  std::map<FakeFile*, std::unique_ptr<FakeFile>> files;
  std::vector<std::string> requested, released, sounds;
  std::vector<tl_int32> effects;
  std::set<intptr_t> systems, enabled;
  std::vector<intptr_t> releasedSystems;
  std::map<intptr_t, tl_int32> groups;
  std::map<std::string, std::string> written;
  intptr_t nextSystem = 0;
};

DrawGroupMask Bits(std::initializer_list<int> bits) {
  DrawGroupMask m = DrawGroupMask::kZero;
  // Bit 33 lands in word 1 as bit 1, and bit 127 in word 3 as bit 31.
  for (int b : bits) m.words[b / 32] |= 1u << (b % 32);
  return m;
}

// The model name is rebuilt from the second character of the name, so a name starting with h gives
// the same string back. Names must have at least one character. Draw and display groups both start
// as group 1.
HitPartRecord Part(const char* name, tl_uint8 filter = 1) {
  HitPartRecord r;
  r.name = name;
  r.modelName = std::string("h") + (name + 1) + "";
  r.hitFilterId = filter;
  r.drawGroups = Bits({1});
  r.dispGroups = Bits({1});
  return r;
}

std::map<tl_uint32, HitLayout> g_layouts;

HitLayout* LayoutOf(WorldBlockInfo& block) {
  auto it = g_layouts.find(block.GetMapId());
  if (it == g_layouts.end()) return nullptr;
  // Each call hands out a new heap copy with the block's own map id, so the entry in g_layouts
  // stays untouched by what is done to the copy.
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
    // The manager was built on the world's pointer and so goes first; the side is unset after both
    // so that releases made by either can still reach it.
    man.reset();
    world.reset();
    SetHitResSide(nullptr);
    SetHitLayoutSource(nullptr);
    g_layouts.clear();
  }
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
      man->UpdateBackreadTargets(current);
      man->Update(1.0f / 30);
    }
  }

  FakeSide side;
  std::unique_ptr<WorldInfoOwner> world;
  std::unique_ptr<WorldHitManImp> man;
};

// ---- part states, driven directly

class PartFixture : public HitFixture {
 protected:
  HitIns& MakePart(HitPartRecord r) {
    layout.mapId = kM10_01;
    layout.parts = {r};
    part = std::make_unique<HitIns>(0, 0, &layout, 0, 0);
    return *part;
  }
  // Records the state after each frame and skips repeats, so the result is the path taken and not
  // the time spent. The state before the first frame is not recorded: a descent from 4 that reacts
  // at once begins with 5.
  std::vector<int> Walk(int target, int frames) {
    std::vector<int> states;
    part->SetTarget(target);
    for (int i = 0; i < frames; ++i) {
      part->Update(1.0f / 30, nullptr);
      if (states.empty() || states.back() != part->GetBackreadState()) states.push_back(part->GetBackreadState());
    }
    return states;
  }
  // Declared before the part, which points at it, so that it is destroyed after it.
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
  // From 4 the part passes through 5 back to 2, the resting state of a low-only part, and then
  // through 6 and 7 to 0. The released list below shows the h file given back ahead of the l file.
  EXPECT_EQ(states, (std::vector<int>{5, 2, 6, 7, 0}));
  ASSERT_EQ(side.releasedSystems.size(), 2u);
  EXPECT_EQ(side.released.size(), 2u);
  EXPECT_EQ(side.released[0], "hkxbnd:/m10_01_00_00/h0001B10.hkx");
  EXPECT_EQ(side.released[1], "hkxbnd:/m10_01_00_00/l0001B10.hkx");
  EXPECT_TRUE(side.files.empty());
  EXPECT_TRUE(p.IsFileReleased());
}

TEST_F(PartFixture, WaitsInOneWhileLowLoadsAndAsksHighOnlyInThree) {
  side.autoLoad = false;
  HitIns& p = MakePart(Part("h0001B10", 8));
  Walk(2, 5);
  EXPECT_EQ(p.GetBackreadState(), 1);
  Walk(4, 10);
  EXPECT_EQ(p.GetBackreadState(), 1);
  EXPECT_EQ(side.requested, (std::vector<std::string>{"hkxbnd:/m10_01_00_00/l0001B10.hkx"}));
  EXPECT_EQ(side.files.begin()->second->priority, 1);
  side.LoadAll();
  // Stops on reaching 3, since the next lines need to see the high file requested from that state.
  // That request stays pending, as autoLoad is still off.
  for (int i = 0; i < 40 && p.GetBackreadState() != 3; ++i) p.Update(1.0f / 30, nullptr);
  EXPECT_EQ(p.GetBackreadState(), 3);
  for (int i = 0; i < 3; ++i) p.Update(1.0f / 30, nullptr);
  ASSERT_EQ(side.requested.size(), 2u);
  EXPECT_EQ(side.requested[1], "hkxbnd:/m10_01_00_00/h0001B10.hkx");
}

TEST_F(PartFixture, DisableStartLoadsButNeverEnables) {
  HitPartRecord r = Part("h0001B10", 1);
  r.disableStart = 1;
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
  p.Update(1.0f / 30, nullptr);
  EXPECT_TRUE(side.enabled.empty());
  // The target is still 4, yet the part ends in 0: the reload flag outranks the target as long as
  // it is set.
  Walk(4, 40);
  EXPECT_EQ(p.GetBackreadState(), 0);
  EXPECT_TRUE(side.files.empty());
}

TEST_F(PartFixture, RecordsGroupsAndPaths) {
  HitPartRecord r = Part("h0001B10", 0);
  // Empty masks are read as group 0 (word value 1) for filter 0, while filter 9 below keeps its
  // draw groups empty.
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
  // A model name in this shorter form gets A10 appended in the path, where the longer names above
  // are used as they are. Bit 0 of the flags is expected to be set as well.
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
  // The golden file is found next to this source through __FILE__, so the test needs the source
  // tree at run time. It is read in binary, so line endings must match exactly too.
  std::string dir = __FILE__;
  dir.resize(dir.rfind('/') + 1);
  FILE* f = std::fopen((dir + "data/hit_export_golden.txt").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string golden;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) golden.append(buf, n);
  std::fclose(f);
  EXPECT_EQ(text, golden);
  // The file stays under the alias whatever the names hold.
  EXPECT_TRUE(WriteHitExport(part->GetInfo(), nullptr, "../m10_01/x:y"));
  ASSERT_EQ(side.written.size(), 1u);
  // Dots, slashes and the colon are dropped from the name, which turns ../m10_01/x:y into
  // m10_01xy. The name "../" leaves nothing and is refused.
  EXPECT_EQ(side.written.begin()->first, "cap_mapstudio:/m10_01xy.txt");
  EXPECT_EQ(side.written.begin()->second.substr(0, 23), "PARTS_NAME, \"h0001B10\"\n");
  EXPECT_FALSE(WriteHitExport(part->GetInfo(), nullptr, "../"));
}

TEST(HitCollisionGroup, Table) {
  // The same id can give different groups for main and non-main: 8 gives 28 for the main low
  // collision and 27 for the non-main one, the value that the state 4 test above expects.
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
  // Block 0 is current, so its parts are chosen by nvmGroups against naviGroups: parts 0 and 1
  // match group 3, and the one with filter 8 gets target 4. Block 1 is not current, so its parts
  // are chosen by drawGroups against backGroups, where part 1 matches group 9 and part 0 with
  // group 7 does not.
  m.currentBlockSlot = 0;
  m.GetBlockPart(0)->naviGroups = Bits({3});
  m.GetBlockPart(1)->backGroups = Bits({9});
  HitIns* current = m.GetIns(0, 2);
  m.UpdateBackreadTargets(current);
  EXPECT_EQ(m.GetIns(0, 0)->GetTarget(), 4);
  EXPECT_EQ(m.GetIns(0, 1)->GetTarget(), 2);
  EXPECT_EQ(m.GetIns(0, 2)->GetTarget(), 2);  // the current part, outside the block's mask
  EXPECT_EQ(m.GetIns(1, 0)->GetTarget(), 0);
  EXPECT_EQ(m.GetIns(1, 1)->GetTarget(), 2);
  EXPECT_EQ(m.maxNum, 5);
  EXPECT_EQ(m.readyHiNum, 3);
  EXPECT_EQ(m.readyLoNum, 1);
  EXPECT_EQ(m.GetBlockPart(1)->GetGiSlot(0)->neededBefore, 0);  // part 0 of block 1 marks nothing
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
  // Of the three parts just the last marks a slot: -1 names none, and 2 lies past the two spots,
  // whose valid indexes are 0 and 1.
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
  // `all` keeps its default map id bytes and reaches each of the three blocks; `only` is narrowed
  // to m11_00.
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
  for (tl_int32 s = 0; s < 3; ++s) in[s] = Bits({2});
  for (tl_int32 area = 0; area < m.GetAreaCount(); ++area) m.PropagateDispGroups(area, in, out);
  const tl_int32 s10_01 = m.GetBlockPart(0)->GetMapId() == kM10_01 ? 0 : 1;
  EXPECT_EQ(out[s10_01].words[0], 1u << 4);
  // Group 40 is bit 8 of word 1 (40 - 32). The exact comparison also shows that group 50, bit 18,
  // did not reach m10_01.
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
  // Handles 0 to 2 share id 500 and the search hits handle 1, so collecting starts with 2. The
  // order is therefore not ascending, and the next check compares sets.
  EXPECT_EQ(handles[0], m.FindHandleByEntityId(500) + 1);  // the search lands on the middle one
  EXPECT_EQ(std::set<tl_int32>(handles.begin(), handles.end()), (std::set<tl_int32>{0, 1, 2}));
  handles.clear();
  EXPECT_EQ(m.CollectHandlesByEntityId(700, handles), 1);
  ASSERT_EQ(handles.size(), 1u);
  EXPECT_EQ(m.GetInsByHandle(handles[0]), m.GetIns(1, 0));
  // A handle is the block slot shifted up by 20 plus the part index. The null cases below are a
  // negative handle, block slot 27 and index 4 in a block of four parts.
  EXPECT_EQ(m.GetInsByHandle(handles[0])->GetHandle(), 1 << 20);
  EXPECT_EQ(m.GetInsByHandle(-1), nullptr);
  EXPECT_EQ(m.GetInsByHandle(27 << 20), nullptr);
  EXPECT_EQ(m.GetInsByHandle(4), nullptr);
  EXPECT_NE(m.GetInsByHandle(3), nullptr);
  std::vector<tl_int32> ids;
  m.CollectVagrantEntityIds(0, ids);
  // Id 9 is held by two parts but listed once, and the result comes out in ascending order. Asking
  // for a slot that does not exist empties the list.
  EXPECT_EQ(ids, (std::vector<tl_int32>{3, 9}));
  m.CollectVagrantEntityIds(5, ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(m.GetLockCamSlot(30), 0);
}

TEST_F(HitFixture, ReloadKeepsOneKeyAndGivesUpAfterTenSeconds) {
  HitLayout a;
  a.parts = {Part("h0001B10")};
  g_layouts[kM10_01] = a;
  WorldHitManImp& m = Build({kM10_01});
  m.currentBlockSlot = 0;
  Frames(20);
  ASSERT_TRUE(m.GetIns(0, 0)->GetLow().IsBuilt());
  // The capitals show that matching ignores case. The casts rely on tl_wchar being as wide as
  // char16_t.
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"M10_01_00_00"), reinterpret_cast<const tl_wchar*>(u"H0001B10"));
  m.WaitReload(4.0f);
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"M10_01_00_00"), reinterpret_cast<const tl_wchar*>(u"H0001B10"));
  EXPECT_EQ(m.GetReloadKeyCount(), 1);
  // Ten seconds less the 4 already waited: asking again for the same part neither adds a key nor
  // restarts the timer.
  EXPECT_FLOAT_EQ(m.GetReloadTimer(), 6.0f);
  EXPECT_TRUE(m.GetIns(0, 0)->IsReloading());
  // Unloads; done once the part is back in state 0 with its files gone.
  bool done = false;
  for (int i = 0; i < 20 && !done; ++i) {
    Frames(1);
    done = m.WaitReload(0.0f);
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(m.GetIns(0, 0)->GetBackreadState(), 0);
  m.FinishReload();
  EXPECT_EQ(m.GetReloadKeyCount(), 0);
  EXPECT_FALSE(m.GetIns(0, 0)->IsReloading());
  Frames(20);
  EXPECT_TRUE(m.GetIns(0, 0)->GetLow().IsBuilt());

  // A part that never unloads (nothing steps it here) is given up on after 10 s; a map
  // name that is not 12 characters long matches every block.
  m.RequestReload(reinterpret_cast<const tl_wchar*>(u"short"), reinterpret_cast<const tl_wchar*>(u"h0001B10"));
  // 9.9 seconds is still short of ten although 4 were used up earlier, so the timer began afresh;
  // 0.2 more makes 10.1 and ends the wait.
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
  // Traced from the record: a = 1234 gives 34, b = 57 gives 7, k = 1 gives 2 and 305 gives 5, for
  // 134027005. The sound name uses the same 34, 2 and 7 followed by the sound variation, 007.
  EXPECT_EQ(side.effects[0], 100000000 + 34 * 1000000 + 2 * 10000 + 7 * 1000 + 5);
  EXPECT_EQ(side.sounds[0], "z034027007");
  EXPECT_EQ(r.reactionTimer, 0.0f);
  // 0.3 plays nothing while 0.6 below plays again, so the threshold lies between them; playing
  // sets the timer back to 0.
  r.reactionTimer = 0.3f;
  PlayMapHitReaction(nullptr, &r);
  EXPECT_EQ(side.effects.size(), 1u);
  r.reactionTimer = 0.6f;
  r.k = 2;
  PlayMapHitReaction(nullptr, &r);
  ASSERT_EQ(side.effects.size(), 2u);
  EXPECT_EQ(side.effects[1], 100000000 + 34 * 1000000 + 1 * 10000 + 7 * 1000 + 5);
  EXPECT_EQ(r.reactionTimer, 0.0f);
}

TEST(WorldResLockDeathTest, MisusePanicsWithTheSourceLine) {
  // EXPECT_EXIT runs its block in a child process, so the core dump mode set there does not last:
  // the same misuse further down throws an exception in this process. The patterns pin the number
  // in the message, 662 for a second Lock and 680 for an Unlock without a Lock.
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
  world.Lock();
  world.Unlock();
  world.Lock();
  EXPECT_TRUE(world.IsLocked());
  TLString name;
  EXPECT_EQ(Narrow(AreaNameOfMapId(0xFFFFFFFFu, name).c_str()), "m??");
  EXPECT_EQ(Narrow(AreaNameOfMapId(kM10_01, name).c_str()), "m10");
}

}  // namespace
}  // namespace NS_ZARN
