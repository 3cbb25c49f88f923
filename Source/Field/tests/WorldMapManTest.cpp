// Map parts over a fake file manager, model layer and graphics command stream: model
// paths, the loader and registration machines, masks, show bits, draw settings, colour
// waves, reload and the export text.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/tests/FeatureTestSupport.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

namespace featuretest {

namespace {

// This stands behind the opaque resource pointer. GetResourceTextureNames hands out `textures`,
// and the address of `data` is what the draw settings test compares with the built model.
struct FakeModelRes {
  std::vector<std::string> textures;
  FlverModel data;  // empty
};

// The file manager's side of both the map parts' backend and the texture residency.
class FakeBackend : public WorldMapPartBackend, public PartTextureLinks {
 public:
  // In this fake, state 1 means still loading and 4 means loaded. IsCapsuleLoaded tests for 4, and
  // Open picks one of the two when the file is created.
  struct File {
    std::string path;
    tl_int32 state = 1;
  };
  void* LoadModelFile(const char* path) override { return Open(path, true); }
  tl_int32 GetFileState(void* f) override { return static_cast<File*>(f)->state; }
  const void* GetModelResource(void* f) override {
    auto it = models.find(static_cast<File*>(f)->path);
    // A path that was not set up in `models` gives null. Map nodes do not move, so a pointer
    // handed out here stays good while further models are added.
    return it == models.end() ? nullptr : &it->second;
  }
  const FlverModel* GetModelData(const void* m) override { return &static_cast<const FakeModelRes*>(m)->data; }
  void ReleaseFile(void* f) override {
    File* file = static_cast<File*>(f);
    log.push_back("release " + file->path);
    // Dropping the entry at zero lets a test use held.empty() to mean that everything opened was
    // given back. One release too many would leave a count of -1 in the map, so that check would
    // fail as well.
    if (--held[file->path] == 0) held.erase(file->path);
  }
  // ---- the texture residency
  void GetResourceTextureNames(const void* m, std::vector<std::string>* out) override {
    *out = static_cast<const FakeModelRes*>(m)->textures;
  }
  void* OpenFileCapsule(const std::string& path) override { return Open(path.c_str(), false); }
  bool IsCapsuleLoaded(void* f) override { return static_cast<File*>(f)->state == 4; }
  void ReleaseFileCapsule(const std::string& path) override {
    // The texture side releases by path and the model side by handle. The hold count is keyed by
    // path, so the first File with this path serves for any of its openings.
    for (const std::unique_ptr<File>& f : files) {
      if (f->path == path && held.count(path)) return ReleaseFile(f.get());
    }
  }
  bool IsFileHeld(const char* path) override { return held.count(path) != 0; }
  void PushCmd56(tl_uint32 t, tl_uint32 p) override { log.push_back("56 " + std::to_string(t) + " " + std::to_string(p)); }
  void PushCmd57(tl_uint32 t, tl_uint32 p) override { log.push_back("57 " + std::to_string(t) + " " + std::to_string(p)); }
  // Presence of the key decides, not the bool stored with it. `neverLoads` is read the same way in
  // Open.
  bool GetPropertyBool(const char* key) override { return properties.count(key) != 0; }
  bool IsMapPartCreationOff() override { return creationOff; }
  tl_int8 GetMapPartHiding() override { return hiding; }
  bool WriteTextFile(const char* path, const std::string& text) override {
    written[path] = text;
    return true;
  }

  // Both kinds of file share one hold count per path, while the "model " and "tex " prefixes keep
  // them apart in the log.
  void* Open(const char* path, bool model) {
    log.push_back(std::string(model ? "model " : "tex ") + path);
    ++held[path];
    // Files are held by pointer so that the handles returned earlier stay valid when the vector
    // grows. They are kept after release too.
    files.push_back(std::make_unique<File>());
    File* f = files.back().get();
    f->path = path;
    // Files named in `neverLoads` stay loading.
    f->state = neverLoads.count(path) ? 1 : 4;
    return f;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    // Matches by prefix, so how much a test writes matters: "tex tpfbnd:/" counts every pack under
    // that root, while a model path needs its extension, or "m1234B1" would also count "m1234B10".
    for (const std::string& l : log) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }

  std::map<std::string, FakeModelRes> models;
  std::vector<std::unique_ptr<File>> files;
  std::map<std::string, int> held;
  std::map<std::string, bool> neverLoads;
  std::map<std::string, bool> properties;
  std::map<std::string, std::string> written;
  std::vector<std::string> log;
  bool creationOff = false;
  tl_int8 hiding = 0;
};

// Makes a type 0 entry whose draw groups are set in word 0 only; a test that needs groups 32 and
// up writes the other words itself. The default entity id is -1.
MsbEntryDesc Piece(const std::string& name, tl_int32 model, tl_uint32 group0, tl_int32 entityId = -1) {
  MsbEntryDesc e;
  e.name = name;
  e.type = 0;
  e.modelIndex = model;
  e.groups[0] = group0;
  e.id = entityId;
  // A position other than zero, so that the world matrix test can tell a copied translation from a
  // default one.
  e.position[0] = 3.0f;
  return e;
}

class MapPartTest : public FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    // One object answers both interfaces, so model and texture traffic end up in the same log and
    // the same hold counts.
    SetWorldMapPartBackend(&backend_);
    SetPartTextureLinks(&backend_);
  }
  void TearDown() override {
    // The manager was given a bare pointer to the fixture's world, so it goes first, while that
    // world and both interfaces are still in place.
    man_.reset();
    SetPartTextureLinks(nullptr);
    SetWorldMapPartBackend(nullptr);
    FeatureFixture::TearDown();
  }
  // A layout named for area 10 block 1, put in place for block slot 0 of that world.
  void Start(const MsbDesc& desc) {
    Build({MapId(10, 1)});
    const std::string bytes = reswrite::WriteMsb(desc);
    MsbResCap* c = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(u"m10_01_00_00"), bytes.data(),
                                                 static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(c, nullptr);
    loaded_.push_back(c);
    Activate(0, c);
    // LoadBlock makes parts only for a locked block; with the lock off it yields none, as the
    // creation test below shows.
    world_->GetBlockInfo(0)->SetLocked(true);
    man_ = std::make_unique<WorldMapManImp>(world_.get());
    man_->LoadBlock(0);
  }
  MsbDesc TwoModels() {
    MsbDesc d;
    // The two names cover both path rules: "m1234B1" gets the area suffix and becomes
    // m1234B1A10.flver, while "m1234B10" is used as it stands.
    d.models = {reswrite::MsbModel("m1234B1", 0), reswrite::MsbModel("m1234B10", 0)};
    backend_.models["map:/m10_01_00_00/m1234B1A10.flver"].textures = {"m10_wall"};
    // The bare lookup inserts a default entry. The model therefore resolves, but names no textures
    // and opens no texture file.
    backend_.models["map:/m10_01_00_00/m1234B10.flver"];
    return d;
  }
  // Writes word 0 alone, which covers groups 0 to 31. Bits set in the other words stay until a
  // test clears them itself.
  void SetBack(tl_uint32 word0) { man_->GetBlockPart(0)->GetBackGroups().words[0] = word0; }
  // One frame as the field area runs it: the visibility pass, then the step.
  bool Frame(tl_float32 dt = 0.1f) {
    // The answer is taken before the step, so it tells whether the parts were ready at the start
    // of this frame, not after it.
    const bool ready = man_->UpdateVisibility();
    man_->Update(dt);
    return ready;
  }
  std::vector<int> LoaderTrace(MapIns& ins, int frames) {
    std::vector<int> states;
    for (int i = 0; i < frames; ++i) {
      Frame();
      if (states.empty() || states.back() != ins.loader.state) states.push_back(ins.loader.state);
    }
    return states;
  }

  FakeBackend backend_;
  std::unique_ptr<WorldMapManImp> man_;
};

TEST_F(MapPartTest, ModelPathsAndTextureFolder) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1), Piece("p1", 1, 1)};
  // With this key set for m10, the texture is opened as a single file under maptpf:/work/m10/ and
  // not from the tpfbnd:/ pack.
  backend_.properties["MapTexDbg.DisableMaptpfbnd.m10"] = true;
  Start(d);
  ASSERT_EQ(man_->GetBlockPart(0)->GetMapPartCount(), 2);
  EXPECT_EQ(WorldMapManImp::ModelFilePath(*man_->GetMapIns(0, 0)), "map:/m10_01_00_00/m1234B1A10.flver");
  EXPECT_EQ(WorldMapManImp::ModelFilePath(*man_->GetMapIns(0, 1)), "map:/m10_01_00_00/m1234B10.flver");
  SetBack(1);
  for (int i = 0; i < 8; ++i) Frame();
  // The count is one although two parts are in view, because only the model of p0 names a texture.
  EXPECT_EQ(backend_.Count("tex maptpf:/work/m10/m10_wall.tpf"), 1);
  EXPECT_EQ(backend_.Count("tex tpfbnd:/"), 0);
}

TEST_F(MapPartTest, MachinesInAndOutOfView) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1)};
  d.parts[0].position[2] = -2.0f;
  d.parts[0].rotation[1] = 90.0f;  // a quarter turn about y (degrees in the file)
  Start(d);
  MapIns& ins = *man_->GetMapIns(0, 0);
  SetBack(1);
  std::vector<int> reg;
  std::vector<int> load;
  for (int i = 0; i < 12; ++i) {
    Frame();
    // Only changes are recorded, so the expected lists do not depend on how many frames a state
    // lasts.
    if (load.empty() || load.back() != ins.loader.state) load.push_back(ins.loader.state);
    if (reg.empty() || reg.back() != ins.regState) reg.push_back(ins.regState);
  }
  // State 4 does not occur on the way in; it belongs to the unloading path checked further down.
  // The leading 0 shows that the loader has not moved yet when the first frame ends.
  EXPECT_EQ(load, (std::vector<int>{0, 1, 2, 3, 5, 6}));
  EXPECT_EQ(reg, (std::vector<int>{1, 2}));
  // Command 56 goes out once on the way in, and 57 once on the way out. A second push would mean
  // that a registration step had run twice.
  EXPECT_EQ(backend_.Count("56 "), 1);
  ASSERT_NE(ins.GetModel(), nullptr);
  EXPECT_TRUE(ins.GetModel()->IsVisible());
  // The model's texture pack, opened through the texture residency, stays held while the
  // model is there.
  EXPECT_EQ(backend_.Count("tex tpfbnd:/m10_wall.tpf"), 1);
  EXPECT_EQ(backend_.held.count("tpfbnd:/m10_wall.tpf"), 1u);
  Mtx34 world;
  ins.GetModel()->CopyWorldMatrix(&world);
  // Column 3 holds the translation, which is copied unchanged and so can be compared exactly. The
  // rotation terms come from a sine and cosine and need a tolerance.
  EXPECT_EQ(world.m[0][3], 3.0f);
  EXPECT_EQ(world.m[2][3], -2.0f);
  // A quarter turn about y makes this term cos 90 = 0 and leaves the y axis at 1. Degrees taken as
  // radians would give about -0.45 here.
  EXPECT_NEAR(world.m[0][0], 0.0f, 1e-5f);
  EXPECT_NEAR(world.m[1][1], 1.0f, 1e-5f);

  SetBack(0);
  load.clear();
  reg.clear();
  for (int i = 0; i < 12; ++i) {
    Frame();
    if (load.empty() || load.back() != ins.loader.state) load.push_back(ins.loader.state);
    if (reg.empty() || reg.back() != ins.regState) reg.push_back(ins.regState);
  }
  // The first sample is already 3, so leaving the view acts within one frame. In that same frame
  // the loader still reads 6: registration starts to unwind before the files do.
  EXPECT_EQ(reg, (std::vector<int>{3, 0}));
  EXPECT_EQ(load, (std::vector<int>{6, 7, 4, 0}));
  EXPECT_EQ(backend_.Count("57 "), 1);
  EXPECT_EQ(ins.GetModel(), nullptr);
  // Covers the model file and its texture pack, since both are counted in the same map.
  EXPECT_TRUE(backend_.held.empty());
}

TEST_F(MapPartTest, EventHiddenPartStaysLoadedAndOneCallSwitchesEveryPartOfTheId) {
  MsbDesc d = TwoModels();
  // Parts a and b share id 77 but use different models, and c has an id of its own. The switch
  // must reach both of the first two and leave c alone.
  d.parts = {Piece("a", 0, 1, 77), Piece("b", 1, 1, 77), Piece("c", 1, 1, 5)};
  Start(d);
  SetBack(1);
  for (int i = 0; i < 10; ++i) Frame();
  std::vector<tl_int32> handles;
  EXPECT_EQ(man_->CollectHandlesByEntityId(77, handles), 2);
  // The handle is built from block slot 0 and part index 2.
  EXPECT_EQ(man_->FindHandleByEntityId(5), MakeFeatureHandle(0, 2));
  man_->SetShownByEvent(77, false);
  Frame();
  for (int i = 0; i < 2; ++i) {
    MapIns& ins = *man_->GetMapIns(0, i);
    // Hiding by event changes visibility only. Registration and loading stay complete and no
    // command 57 is sent.
    EXPECT_EQ(ins.regState, 2);
    EXPECT_TRUE(ins.IsReady());
    ASSERT_NE(ins.GetModel(), nullptr);
    EXPECT_FALSE(ins.GetModel()->IsVisible());
  }
  EXPECT_TRUE(man_->GetMapIns(0, 2)->GetModel()->IsVisible());
  EXPECT_EQ(backend_.Count("57 "), 0);
}

TEST_F(MapPartTest, HidingValueHidesWhileOnAndShowsAgainWhenOff) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 1, 1)};
  Start(d);
  SetBack(1);
  for (int i = 0; i < 8; ++i) Frame();
  MapIns& ins = *man_->GetMapIns(0, 0);
  ASSERT_NE(ins.GetModel(), nullptr);
  EXPECT_TRUE(ins.GetModel()->IsVisible());
  backend_.hiding = 1;
  Frame();
  EXPECT_FALSE(ins.GetModel()->IsVisible());
  // The global hiding value does not touch the part's own bit. That is how the part can come back
  // when the value returns to 0.
  EXPECT_TRUE(ins.show & kMapShowNotHidden);
  backend_.hiding = 0;
  Frame();
  EXPECT_TRUE(ins.GetModel()->IsVisible());
  // A part hidden by its own setter stays hidden through the switch.
  WorldMapManImp::SetNotHidden(ins, false);
  // Runs the switch on and off over a part that is hidden already. If the switch wrote to the
  // part's own bit, turning it off would wrongly show the part.
  backend_.hiding = 1;
  Frame();
  backend_.hiding = 0;
  Frame();
  EXPECT_FALSE(ins.show & kMapShowNotHidden);
  EXPECT_FALSE(ins.GetModel()->IsVisible());
}

TEST_F(MapPartTest, ModelThatNeverLoadsWaitsAndReleasesOnLeavingView) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1)};
  backend_.neverLoads["map:/m10_01_00_00/m1234B1A10.flver"] = true;
  Start(d);
  MapIns& ins = *man_->GetMapIns(0, 0);
  SetBack(1);
  // A part that is in view but not ready makes the visibility pass answer false on each of these
  // frames.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(Frame());
  // State 2 is where the loader waits for the file, and there is no timeout within these 20
  // frames.
  EXPECT_EQ(ins.loader.state, 2);
  SetBack(0);
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(ins.loader.state, 0);
  EXPECT_TRUE(backend_.held.empty());
  // Command 56 is not sent for a part whose model did not arrive, so nothing has to be undone on
  // leaving.
  EXPECT_EQ(backend_.Count("56 "), 0);
}

TEST_F(MapPartTest, MasksAndVisibilityPass) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("every", 1, 0), Piece("g40", 1, 0)};
  // Bit 8 of word 1 is group 32 + 8 = 40.
  d.parts[1].groups[1] = 1u << 8;
  Start(d);
  MapIns& every = *man_->GetMapIns(0, 0);
  MapIns& g40 = *man_->GetMapIns(0, 1);
  // The layout gave this part no groups at all, and that is turned into a mask with all bits set,
  // so the part belongs to every group.
  EXPECT_EQ(every.drawGroups.words[3], 0xFFFFFFFFu);
  // An empty back mask: nothing in view, so nothing holds the pass.
  EXPECT_TRUE(man_->UpdateVisibility());
  EXPECT_EQ(every.inView, 0);
  // Bit 2 of word 2 is group 66. The full mask of `every` meets it; the single group 40 does not.
  man_->GetBlockPart(0)->GetBackGroups().words[2] = 4;
  // The same call answered true a moment ago. It is false now because `every` has come into view
  // with nothing loaded.
  EXPECT_FALSE(man_->UpdateVisibility());
  EXPECT_EQ(every.inView, 2);
  EXPECT_EQ(g40.inView, 0);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(man_->UpdateVisibility());
  EXPECT_TRUE(every.IsReady());
  SetBack(0);
  // SetBack reaches word 0 only, so the bit in word 2 has to be cleared here for the part to leave
  // the view.
  man_->GetBlockPart(0)->GetBackGroups().words[2] = 0;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(every.loader.state, 0);
  EXPECT_EQ(every.GetModel(), nullptr);
}

TEST(MapPartDrawFlags, BytesAndOverrides) {
  struct Case {
    tl_uint8 src, dst, noPointLight;
    tl_int32 lod, forceSrc, forceDst;
    tl_uint8 b0, b2, b3;
  };
  // Byte 0 is 0x20 plus 0x02 for the shadow source and 0x04 for the destination, so both give
  // 0x26. A force value of -1 keeps the part's own switch, while 0 and 1 replace it. Byte 2 is 7,
  // or 0 when point lights are off. A level of detail of -5 comes out as 0.
  const Case cases[] = {
      {1, 1, 0, 3, -1, -1, 0x26, 7, 3},  {0, 0, 1, -5, -1, -1, 0x20, 0, 0}, {1, 1, 0, 0, 0, 0, 0x20, 7, 0},
      {0, 0, 0, 0, 1, 1, 0x26, 7, 0},    {1, 0, 0, 0, 2, -1, 0x22, 7, 0},
  };
  for (const Case& c : cases) {
    MapPartCommon common;
    common.switches[0] = c.src;
    common.switches[1] = c.dst;
    common.switches[6] = c.noPointLight;
    common.ids[9] = c.lod;
    tl_uint8 out[4];
    MakeMapPartDrawFlags(common, c.forceSrc, c.forceDst, out);
    EXPECT_EQ(out[0], c.b0);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], c.b2);
    EXPECT_EQ(out[3], c.b3);
  }
}

TEST_F(MapPartTest, ModelGetsDrawSettingsAndIdsFromCommonData) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p", 0, 1)};
  d.parts[0].entityBytes[0] = 4;
  // A negative id stands for no row: -3 is stored as -1 further down and is not packed with the
  // slot number.
  d.parts[0].entityBytes[1] = -3;
  d.parts[0].entityBytes[2] = 9;
  d.parts[0].commonBytes[13 - 7] = 9;   // level of detail
  d.parts[0].commonBytes[15 - 7] = 1;   // casts shadows
  d.parts[0].commonBytes[21 - 7] = 1;   // no point light
  Start(d);
  // Supplies the destination bit 0x04. Together with the part's own 0x02 for casting and the fixed
  // 0x20 this makes the 0x26 expected below.
  man_->SetForceShadowDst(1);
  SetBack(1);
  for (int i = 0; i < 8; ++i) Frame();
  const MapModel* m = man_->GetMapIns(0, 0)->GetModel();
  ASSERT_NE(m, nullptr);
  // Compares addresses: the built model must point at the data owned by the fake, not at a copy.
  EXPECT_EQ(m->GetModel(), &backend_.models["map:/m10_01_00_00/m1234B1A10.flver"].data);
  const ZarnDrawFlags& flags = m->GetDrawFlags();
  EXPECT_EQ(flags.bytes[0], 0x26);
  EXPECT_EQ(flags.bytes[1], 1);
  EXPECT_EQ(flags.bytes[2], 0);
  EXPECT_EQ(flags.bytes[3], 9);
  // The rows of the draw-parameter slot of area 10, the world's first area (slot 0, its
  // index in the world's area list, not its area number): light 4, no fog, scattering 9.
  ASSERT_EQ(world_->GetBlockInfo(0)->GetArea()->GetWorldAreaIndex(), 0);
  // The slot goes above the low eight bits and the row below them. Slot 0 with row 4 gives plain
  // 4.
  EXPECT_EQ(m->GetPackedParamId(0), 0 << 8 | 4);
  EXPECT_EQ(m->GetPackedParamId(1), -1);
  EXPECT_EQ(m->GetPackedParamId(2), 0 << 8 | 9);
}

TEST_F(MapPartTest, ColourWaves) {
  MsbDesc d = TwoModels();
  // Only the first wave has a period and an amplitude. At sine 1 the colour therefore reaches `b`
  // exactly, which is 1, 2, 3.
  const float a[3] = {0, 0, 0}, b[3] = {1, 2, 3}, periods[4] = {4, 0, 0, 0}, amps[4] = {1, 0, 0, 0};
  d.events = {reswrite::MsbPlacedEvent("wave", 7, -1, -1, -1, reswrite::MsbColourWaveData(a, b, periods, amps))};
  Start(d);
  tl_float32 c[4];
  man_->Update(1.0f);  // phase 1 of 4: a quarter turn, sine 1
  man_->GetBlockColour(0, c);
  EXPECT_NEAR(c[0], 1.0f, 1e-3f);
  EXPECT_NEAR(c[1], 2.0f, 1e-3f);
  EXPECT_NEAR(c[2], 3.0f, 1e-3f);
  EXPECT_EQ(c[3], 0.0f);
  man_->Update(4.5f);  // 5.5 wraps to 1.5
  EXPECT_NEAR(man_->GetBlockPart(0)->GetPhases()[0], 1.5f, 1e-4f);
  // Index 1 has no wave record here. The array still holds the earlier colour, so a zero shows
  // that the call writes its output in this case too.
  man_->GetBlockColour(1, c);
  EXPECT_EQ(c[0], 0.0f);
}

// Periods from a layout that are tiny beside the phase (one below the phase's precision,
// a denormal one, a small one) wrap the phase in one update, into (0, period].
TEST_F(MapPartTest, ColourWavePhaseWrapsUnderTinyPeriods) {
  MsbDesc d = TwoModels();
  const float a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, periods[4] = {1e-30f, 1e-40f, 3e-3f, 4.0f},
              amps[4] = {1, 1, 1, 1};
  d.events = {reswrite::MsbPlacedEvent("wave", 7, -1, -1, -1, reswrite::MsbColourWaveData(a, b, periods, amps))};
  Start(d);
  man_->Update(0.5f);
  // The second step puts the unwrapped phase at 1000.75. For the period of 4, 250 whole turns drop
  // out and 0.75 remains.
  man_->Update(1000.25f);
  const tl_float32* phase = man_->GetBlockPart(0)->GetPhases();
  for (int w = 0; w < 4; ++w) {
    // The range is open at zero and closed at the period: a phase that falls on a whole turn is
    // kept as the full period.
    EXPECT_GT(phase[w], 0.0f) << w;
    EXPECT_LE(phase[w], periods[w]) << w;
  }
  EXPECT_NEAR(phase[3], 0.75f, 1e-3f);
  tl_float32 c[4];
  man_->GetBlockColour(0, c);
  // A NaN fails both comparisons, so this also catches a bad division by one of the tiny periods.
  // The four amplitudes add up to 4, yet the colour must stay between `a` and `b`.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(c[i] >= 0.0f && c[i] <= 1.0f) << i;
}

TEST_F(MapPartTest, NoWaveRecordGivesZero) {
  Start(TwoModels());
  // Filled with 9 so that the zeros below must have been written by the call.
  tl_float32 c[4] = {9, 9, 9, 9};
  man_->Update(1.0f);
  man_->GetBlockColour(0, c);
  for (tl_float32 v : c) EXPECT_EQ(v, 0.0f);
  // Handles that lead nowhere give null, whether the handle is -1 or names a block slot that the
  // world does not have. A lookup by an unknown entity id gives -1.
  EXPECT_EQ(man_->GetMapInsByHandle(-1), nullptr);
  EXPECT_EQ(man_->GetMapInsByHandle(MakeFeatureHandle(5, 0)), nullptr);
  EXPECT_EQ(man_->FindHandleByEntityId(1), -1);
}

TEST_F(MapPartTest, Reload) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1), Piece("p1", 1, 1)};
  Start(d);
  // With nothing pending there is nothing to wait for, so the answer is true at once.
  EXPECT_TRUE(man_->CheckReloadReady(0.1f));
  SetBack(1);
  for (int i = 0; i < 8; ++i) Frame();
  man_->RequestTextureReload("nobody_uses_this");
  EXPECT_TRUE(man_->GetPendingReloads().empty());
  // The texture name matches without regard to case, and the request is turned into one for the
  // model that uses it. That is why the pending list holds a model name.
  EXPECT_TRUE(man_->HandleReloadRequest("", "M10_WALL"));
  ASSERT_EQ(man_->GetPendingReloads(), (std::vector<std::string>{"m1234B1"}));
  EXPECT_EQ(man_->GetReloadCountdown(), 10.0f);
  EXPECT_FALSE(man_->CheckReloadReady(3.0f));
  man_->RequestModelReload("m1234B1");
  // Asking again for a model that is already pending does not restart the countdown: it stays at
  // 10 - 3 = 7.
  EXPECT_EQ(man_->GetReloadCountdown(), 7.0f);
  MapIns& p0 = *man_->GetMapIns(0, 0);
  bool ready = false;
  for (int i = 0; i < 12 && !ready; ++i) {
    Frame();
    // Twelve calls take at most 0.12 off the remaining 7, so a true answer here must come from the
    // part having unloaded and not from the countdown.
    ready = man_->CheckReloadReady(0.01f);
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(p0.loader.state, 0);
  EXPECT_EQ(p0.regState, 0);
  // The part with the other model stays ready throughout, so a reload is limited to the parts that
  // use the named model.
  EXPECT_TRUE(man_->GetMapIns(0, 1)->IsReady());
  man_->FinishReload();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(p0.IsReady());
  // One load at the start and one after FinishReload, which lets the part load again while it is
  // still in view.
  EXPECT_EQ(backend_.Count("model map:/m10_01_00_00/m1234B1A10.flver"), 2);
}

TEST_F(MapPartTest, ReloadOfPartsThatNeverUnloadEndsWithTheCountdown) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1)};
  Start(d);
  SetBack(1);
  for (int i = 0; i < 8; ++i) Frame();
  man_->RequestModelReload("m1234B1");
  // No frames run, so the part stays registered.
  EXPECT_FALSE(man_->CheckReloadReady(9.5f));
  EXPECT_TRUE(man_->CheckReloadReady(0.5f));
}

TEST_F(MapPartTest, ExportTextAndPath) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("src", 0, 0), Piece("dst", 1, 0)};
  // Bit 1 of word 1, hence 32 + 1 = 33.
  d.parts[0].groups[1] = 2;  // group 33
  d.parts[0].displayGroups[0] = 1;
  d.parts[0].id = 12;
  d.parts[0].entityBytes[0] = 3;
  d.parts[0].commonBytes[21 - 7] = 1;
  Start(d);
  const std::string text = WorldMapManImp::BuildExportText(*man_->GetMapIns(0, 0)->layout, 0, "dst");
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    // The newline is kept in each piece, so the expectations below check the line endings as well.
    lines.push_back(text.substr(at, nl - at + 1));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 1u + 128 + 128 + 18);
  EXPECT_EQ(lines[0], "PARTS_NAME, \"dst\"\n");
  EXPECT_EQ(lines[1], "draw_group, \"0,group0\"\n");
  // The key carries the word number, which is left out for word 0. Group 33 is in word 1, so it
  // reads draw_group1, while the group number itself runs on through all 128.
  EXPECT_EQ(lines[1 + 33], "draw_group1, \"1,group33\"\n");
  EXPECT_EQ(lines[1 + 127], "draw_group3, \"0,group127\"\n");
  EXPECT_EQ(lines[129], "disp_group, \"1,group0\"\n");
  EXPECT_EQ(lines[257], "common_parts_param_event_id, \"12\"\n");
  EXPECT_EQ(lines[258], "common_parts_light_id, \"3\"\n");
  EXPECT_EQ(lines[274], "common_parts_disable_point_light_effect, \"1\"\n");

  EXPECT_EQ(WorldMapManImp::ExportPath("..\\x"), "cap_mapstudio:/x.txt");
  // Dots, slashes, backslashes and colons are dropped from the name, so it cannot climb out of the
  // export folder. A name with nothing left gives an empty path.
  EXPECT_EQ(WorldMapManImp::ExportPath("a/../b:c"), "cap_mapstudio:/abc.txt");
  EXPECT_EQ(WorldMapManImp::ExportPath("../"), "");
  // Block 0, source part 0, target part 1, then the file name without folder or extension.
  EXPECT_TRUE(man_->WriteExport(0, 0, 1, "m10_01_00_00_dst"));
  EXPECT_EQ(backend_.written.count("cap_mapstudio:/m10_01_00_00_dst.txt"), 1u);
  EXPECT_FALSE(man_->WriteExport(0, 0, 1, ""));
  // The block has two parts, so target 9 is out of range and the export is refused.
  EXPECT_FALSE(man_->WriteExport(0, 0, 9, "x"));
}

TEST(MapPartExportNames, DatedAndKeptToNameCharacters) {
  const WorldMapManImp::ExportTime t = {2026, 3, 7, 9, 5, 1};
  // The date is written as yymmdd_hhmmss with leading zeros, so 2026-3-7 9:05:01 gives
  // 260307_090501. The separators are stripped from both part names before they are put between
  // the brackets.
  EXPECT_EQ(WorldMapManImp::ExportFileName("m10_01_00_00", "..\\x", "a/b", t),
            "m10_01_00_00_\u226Ax\u226B\u2190\u226Aab\u226B_260307_090501");
  EXPECT_EQ(WorldMapManImp::PartExportFileName("m10_01_00_00", "c:..p.1", t), "m10_01_00_00_cp1_260307_090501");
  // The dated name of a part named "..\x" still lands below the export folder.
  const std::string path = WorldMapManImp::ExportPath(WorldMapManImp::PartExportFileName("m10", "..\\x", t));
  EXPECT_EQ(path, "cap_mapstudio:/m10_x_260307_090501.txt");
}

TEST_F(MapPartTest, NoPartsWhileCreationIsOffOrBlockNotActive) {
  MsbDesc d = TwoModels();
  d.parts = {Piece("p0", 0, 1)};
  backend_.creationOff = true;
  Start(d);
  EXPECT_EQ(man_->GetBlockPart(0)->GetMapPartCount(), 0);
  backend_.creationOff = false;
  world_->GetBlockInfo(0)->SetLocked(false);
  // Loads the same slot again with creation allowed but the lock off, which shows that the lock
  // alone is enough to keep parts from being made.
  man_->LoadBlock(0);
  EXPECT_EQ(man_->GetBlockPart(0)->GetMapPartCount(), 0);
  world_->GetBlockInfo(0)->SetLocked(true);
  man_->LoadBlock(0);
  EXPECT_EQ(man_->GetBlockPart(0)->GetMapPartCount(), 1);
  // Neither slot exists in this world of one block. Nothing is checked afterwards; the calls just
  // have to return.
  man_->LoadBlock(7);
  man_->UnloadBlock(-1);
}


namespace {

// Reads an item's text the way a page would show it. An item that is not a DbgMenuNode gives an
// empty string.
std::u16string TextOf(DbgMenuItem* item) {
  DbgMenuString s;
  auto* node = dynamic_cast<DbgMenuNode*>(item);
  if (node) node->GetText(s);
  return std::u16string(reinterpret_cast<const char16_t*>(s.c_str()));
}

// Sends the flags straight to the item as a single input, so a test does not have to move a cursor
// through the menu first.
void Press(DbgMenuItem* item, tl_uint32 flags) {
  DbgMenuInput input;
  input.flags = flags;
  dynamic_cast<DbgMenuNode*>(item)->Hook0(0, &input);
}

void FixedClock(WorldMapManImp::ExportTime* t) { *t = {2026, 12, 17, 9, 5, 3}; }

}  // namespace

TEST_F(MapPartTest, DebugPagesShowMasksPartsAndSwitchesAndWriteTheExport) {
  // The clock is static and outlives the manager, so it is put back to null at the end of the
  // test. Without a fixed time the file name on the page could not be compared.
  WorldMapManImp::SetExportClock(&FixedClock);
  MsbDesc d = TwoModels();
  d.parts = {Piece("pa", 0, 1), Piece("pb", 1, 2)};
  Start(d);
  // Sets groups 31 and 0. The page prints the highest group on the left, so these are the first
  // and last squares of the row.
  SetBack(0x80000001u);
  DbgMenuStaticLabelNode root(u"map");
  man_->BuildDebugPage(&root);
  DbgMenuItemNode* manNode = man_->GetDebugNode();
  ASSERT_NE(manNode, nullptr);
  EXPECT_EQ(TextOf(manNode), u"WORLD MAP MAN");
  ASSERT_EQ(manNode->GetChildCount(), 3u);  // the two list boxes and the block
  DbgMenuItemNode* page = man_->GetBlockPart(0)->GetDebugNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(TextOf(page), u"m10_01_00_00");
  // Eleven fixed rows come first and then one row for each part, so part i is child 11 + i.
  ASSERT_EQ(page->GetChildCount(), 11u + 2u);
  EXPECT_EQ(TextOf(page->GetChild(4)), u"BackGroup>■□□□□□□□ □□□□□□□□ □□□□□□□□ □□□□□□□■");
  EXPECT_EQ(TextOf(page->GetChild(10)),
            u"MapStudioExp>【m10_01_00_00_≪pa≫←≪pa≫_261217_090503】<出力ファイル名(□+○:出力, △:リセット)");
  EXPECT_EQ(TextOf(page->GetChild(11)), u"○A10B1:pa");

  // The part's page: three switches and its layout information.
  DbgMenuItem* item = page->GetChild(12);
  Press(item, DbgMenuInput::kDecide);
  MapIns* pb = man_->GetMapIns(0, 1);
  // Opening a part's row also sets this debug bit on the part.
  EXPECT_NE(pb->debug & kMapDbgAabbOnce, 0);
  auto* partPage = dynamic_cast<DbgMenuItemNode*>(item);
  ASSERT_EQ(partPage->GetChildCount(), 4u);
  EXPECT_EQ(TextOf(partPage->GetChild(2)), u"【1】<IsVisibleForDebug");
  Press(partPage->GetChild(2), DbgMenuInput::kDecide);
  // The switch read 1 before the press; deciding on it clears the matching show bit in the part
  // itself.
  EXPECT_EQ(pb->show & kMapShowDebug, 0);
  auto* info = dynamic_cast<DbgMenuItemNode*>(partPage->GetChild(3));
  EXPECT_EQ(TextOf(info), u"[MAP INFO](*)");
  ASSERT_EQ(info->GetChildCount(), 7u);
  // pb was given the mask 2, which is group 1, so the mark is second from the right.
  EXPECT_EQ(TextOf(info->GetChild(0)), u"DrawGroup>□□□□□□□□ □□□□□□□□ □□□□□□□□ □□□□□□■□");

  // Source pb, target pa: the export carries pa's name with pb's settings.
  Press(page->GetChild(8), DbgMenuInput::kIncrease);
  EXPECT_EQ(man_->GetBlockPart(0)->GetExportSource(), 1);
  Press(page->GetChild(10), DbgMenuInput::kDecide);  // a bare decide writes nothing
  EXPECT_TRUE(backend_.written.empty());
  Press(page->GetChild(10), DbgMenuInput::kHeldDecide);
  ASSERT_EQ(backend_.written.size(), 1u);
  const std::string& text = backend_.written.begin()->second;
  // The first line is 17 characters long including its newline.
  EXPECT_EQ(text.compare(0, 17, "PARTS_NAME, \"pa\"\n"), 0);
  // Group 1 is pb's setting; pa has group 0. This line shows that the settings come from the
  // source while the name comes from the target.
  EXPECT_NE(text.find("draw_group, \"1,group1\"\n"), std::string::npos);
  EXPECT_EQ(backend_.written.begin()->first.compare(0, 15, "cap_mapstudio:/"), 0);

  man_->UnloadBlock(0);
  EXPECT_EQ(man_->GetBlockPart(0)->GetDebugNode(), nullptr);
  // Unloading takes the block's page out of the manager's node and leaves the two list boxes.
  EXPECT_EQ(manNode->GetChildCount(), 2u);
  WorldMapManImp::SetExportClock(nullptr);
  man_.reset();  // its node goes before the root that holds it
}

}  // namespace

}  // namespace featuretest
