// Placed effects, sounds and point lights over fakes of the effects library, the sound
// library and the point-light manager: the placement pattern (handles, generations,
// lookups by entity id) and each feature's per-frame rules.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Field/tests/FeatureTestSupport.h"

namespace featuretest {

namespace {

// Records what the effects code asks for, so tests can check calls as well as state. live holds
// the effects that exist now, created keeps the effect id of each attempt, and log keeps the order
// of deletes and visibility changes.
class FakeSfx : public WorldSfxBackend {
 public:
  // The attempt is noted before the fail check, so created.size() counts failed spawns too. Effect
  // handles count up from 1, which leaves 0 free to mean that no effect was made.
  tl_uint32 CreateEffect(tl_int32 effectId, const WorldSfxPlacement& placement, const WorldBlockInfo*) override {
    created.push_back(effectId);
    lastPosition[0] = placement.position[0];
    if (fail) return 0;
    live.insert(next);
    return next++;
  }
  // Zeroes the caller's handle through the reference, so the instance holds no effect afterwards.
  // The log word differs from the one for DeleteInstanceTree, so a test can tell which of the two
  // ways out was taken.
  void DeleteInstance(tl_uint32& effect) override {
    log.push_back("delete " + std::to_string(effect));
    live.erase(effect);
    effect = 0;
  }
  void DeleteInstanceTree(tl_uint32& effect) override {
    log.push_back("tree " + std::to_string(effect));
    live.erase(effect);
    effect = 0;
  }
  // Shares the log with the deletes. Tests that compare the whole log therefore also prove that no
  // show or hide was posted for an effect whose visibility stayed as it was.
  void SetVisible(tl_uint32& effect, bool shown) override {
    log.push_back((shown ? "show " : "hide ") + std::to_string(effect));
  }
  // The two vectors grow together: entry i of params and entry i of values come from the same
  // call, in call order.
  void SetParams(tl_uint32, const WorldSfxDrawParams& p, tl_int32 value) override {
    params.push_back(p);
    values.push_back(value);
  }
  void DeleteAll() override {
    ++deleteAll;
    live.clear();
  }
  bool fail = false;
  tl_uint32 next = 1;
  std::set<tl_uint32> live;
  std::vector<tl_int32> created;
  std::vector<std::string> log;
  std::vector<WorldSfxDrawParams> params;
  std::vector<tl_int32> values;
  tl_float32 lastPosition[1] = {0};
  int deleteAll = 0;
};

// Stands in for the sound library with cues that do not move on by themselves. A cue counts as
// started only when a test sets the flag, which lets a test hold a sound between the play request
// and the real start.
class FakeSound : public WorldSoundBackend {
 public:
  struct Cue {
    bool started = false;
    bool stopped = false;
    tl_int32 category = 0, number = 0;
  };
  // Without a point the returned handle keeps its defaults, no cue number is used up and nothing
  // is logged. Otherwise cue 1 gets emitter 1001, cue 2 gets 1002 and so on, so the two numbers
  // cannot be mixed up unnoticed.
  WorldSoundHandle CreateSoundForMapEvent(const MapPointParam* point, tl_int32 category, tl_int32 number) override {
    WorldSoundHandle h;
    if (!point) return h;
    h.cue = next++;
    h.emitter = 1000 + h.cue;
    cues[h.cue] = {false, false, category, number};
    log.push_back("create " + std::to_string(h.cue));
    return h;
  }
  void Play(const WorldSoundHandle& s) override { Post("play", s); }
  // The cue stays in the map after the stop, so a test that kept the number can still look up its
  // stopped flag.
  void Stop(const WorldSoundHandle& s) override {
    Post("stop", s);
    if (s.cue) cues[s.cue].stopped = true;
  }
  void Pause(const WorldSoundHandle& s) override { Post("pause", s); }
  void Resume(const WorldSoundHandle& s) override { Post("resume", s); }
  // These three queries test the cue number first. An empty handle is thus not started, not
  // playing and already stopped, and the map's operator[] does not add an entry for cue 0.
  bool HasStarted(const WorldSoundHandle& s) override { return s.cue && cues[s.cue].started; }
  bool IsStopped(const WorldSoundHandle& s) override { return !s.cue || cues[s.cue].stopped; }
  bool IsPlaying(const WorldSoundHandle& s) override { return s.cue && cues[s.cue].started && !cues[s.cue].stopped; }
  void SetEmitterOctreeFlag(tl_int32 value) override { octree.push_back(value); }
  // Keeps the cue name for the test and takes a number from the same counter, but enters nothing
  // in cues.
  WorldSoundHandle PlaySoundIdWithEmitter(const char* cueName, const Vec4&) override {
    played.push_back(cueName);
    WorldSoundHandle h;
    h.cue = next++;
    return h;
  }
  std::vector<std::string> played;
  // Requests on an empty handle leave no log line, so the log size counts only requests that
  // reached a real cue.
  void Post(const char* what, const WorldSoundHandle& s) {
    if (s.cue) log.push_back(std::string(what) + " " + std::to_string(s.cue));
  }
  tl_uint32 next = 1;
  std::map<tl_uint32, Cue> cues;
  std::vector<std::string> log;
  std::vector<tl_int32> octree;
};

// A pool of light indices with an adjustable size. The last request is kept field by field, so a
// test can check what the manager passed in.
class FakeLights : public WorldPointLightBackend {
 public:
  // Hands out the lowest free index below capacity, or -1 when there is none. With 0 and 1 in use
  // and capacity 2, the loop ends and the caller gets -1. Lowering capacity later does not take
  // back lights already given out. The last values are stored even when the request fails.
  tl_int32 AllocPointLight(tl_int32 paramId, tl_int32 kind, const void* bank, const Vec4& position) override {
    lastParam = paramId;
    lastKind = kind;
    lastBank = bank;
    lastX = position.x;
    for (tl_int32 i = 0; i < capacity; ++i) {
      if (!used.count(i)) {
        used.insert(i);
        return i;
      }
    }
    return -1;
  }
  void FreePointLight(tl_int32 index) override { used.erase(index); }
  // The banks' contents do not matter. Their addresses tell the area slots apart, so a test can
  // compare lastBank with &banks[1].
  const void* GetAreaPointLightBank(tl_int32 areaSlot) override { return &banks[areaSlot % 12]; }
  tl_int32 capacity = 512;
  std::set<tl_int32> used;
  tl_int32 lastParam = 0, lastKind = 0;
  const void* lastBank = nullptr;
  tl_float32 lastX = 0;
  int banks[12] = {};
};

// Sets the first of the four mask words, which is enough for the group bits 0 and 1 used by the
// layouts here.
DrawGroupMask Mask(tl_uint32 w0) { return DrawGroupMask{{w0, 0, 0, 0}}; }

// Parts: 0 in group bit 0 (light 3, fog -1, scattering 5), 1 in group bit 1. Points: 0
// a sphere at x 7, 1 a box. Events of `kind`: 0 names no part, 1 part 0, 2 part 1, 3 part
// 1 without a point; entity ids 900..903.
MsbDesc FeatureLayout(tl_int32 kind, const std::string& data) {
  MsbDesc d;
  // part1 gives no light, fog or scattering, so the parameter checks are made on events bound to
  // part0.
  d.parts = {GroupPart("part0", 0x1, 3, -1, 5), GroupPart("part1", 0x2)};
  d.regions = {Point("sphere", 10, kShapeSphere, {2}, 7, 0, 0), Point("box", 11, kShapeBox, {1, 2, 3})};
  // After the kind come the part index, the point index and the entity id, with -1 for no part or
  // no point. The event's place in this list is also its instance index, so e2 in block 0 is found
  // under MakeFeatureHandle(0, 2).
  d.events = {reswrite::MsbPlacedEvent("e0", kind, -1, 0, 900, data),
              reswrite::MsbPlacedEvent("e1", kind, 0, 0, 901, data),
              reswrite::MsbPlacedEvent("e2", kind, 1, 1, 902, data),
              reswrite::MsbPlacedEvent("e3", kind, 1, -1, 903, data)};
  return d;
}

}  // namespace

// Puts the three fakes in place of the real libraries around each test. The backends are set
// globally, so TearDown has to clear them before the fakes are destroyed with the fixture.
class PlacedFeatureTest : public FeatureFixture {
 protected:
  void SetUp() override {
    FeatureFixture::SetUp();
    SetWorldSfxBackend(&sfx_);
    SetWorldSoundBackend(&sound_);
    SetWorldPointLightBackend(&lights_);
  }
  void TearDown() override {
    SetWorldSfxBackend(nullptr);
    SetWorldSoundBackend(nullptr);
    SetWorldPointLightBackend(nullptr);
    FeatureFixture::TearDown();
  }
  FakeSfx sfx_;
  FakeSound sound_;
  FakeLights lights_;
};

// The area goes above the low byte: 1 and 2 give 1 * 256 + 2 = 258. Values too large are cut down:
// 0x85 leaves 5 in the high byte and 0x1FF leaves 0xFF in the low one, together 0x05FF.
TEST(DrawParamId, NegativeGivesMinusOneElseAreaAndByte) {
  EXPECT_EQ(MakeDrawParamId(-1, 3), -1);
  EXPECT_EQ(MakeDrawParamId(3, -1), -1);
  EXPECT_EQ(MakeDrawParamId(1, 2), 258);
  EXPECT_EQ(MakeDrawParamId(0x85, 0x1FF), 0x05FF);
}

// Only block 1 gets a layout and is loaded, so block 0 can serve as a valid slot with no instances
// in it.
TEST_F(PlacedFeatureTest, BadHandlesGiveNullOrFalse) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(10, 1)});
  Activate(1, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  WorldSfxManImp man(&w);
  man.LoadBlock(1);
  ASSERT_EQ(man.GetBlockPart(1)->GetInsCount(), 4);
  EXPECT_NE(man.GetInsByHandle(MakeFeatureHandle(1, 3)), nullptr);
  // In turn: a negative handle, a block slot one past the last (slots run from 0 to 26), an index
  // one past the four instances, and a block that was not loaded.
  for (tl_int32 h : {-1, MakeFeatureHandle(27, 0), MakeFeatureHandle(1, 4), MakeFeatureHandle(0, 0)}) {
    EXPECT_EQ(man.GetInsByHandle(h), nullptr) << h;
    EXPECT_FALSE(man.EnableByHandle(h)) << h;
    EXPECT_FALSE(man.DisableByHandle(h, false)) << h;
  }
  // The same layout read by the light manager: its events are of the effect kind, so none becomes
  // a light and even entity id 900 is unknown here.
  WorldMapPointLightManImp lights(&w);
  lights.LoadBlock(1);  // no light events: the block stays empty
  EXPECT_EQ(lights.GetBlockPart(1)->GetInsCount(), 0);
  EXPECT_FALSE(lights.EnableByHandle(MakeFeatureHandle(1, 0)));
  EXPECT_EQ(lights.FindHandleByEntityId(900), kNoFeatureHandle);
}

TEST_F(PlacedFeatureTest, LoadTwiceReleasesTheFirstGenerationAndReleasedHandlesFindNothing) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  WorldSfxManImp man(&w);
  man.LoadBlock(0);
  // Loading builds the instances but no effects. Those are made in Update, and only when the
  // block's draw groups meet an instance's groups, so the mask has to be set first.
  man.GetBlockPart(0)->DrawGroups() = kGroupMaskFull;
  man.Update();
  EXPECT_EQ(sfx_.live.size(), 3u);  // e3 has no point: ready without an effect
  EXPECT_EQ(man.GetReadyNum(), 4);
  // There is no ReleaseBlock before this on purpose: loading has to drop the old instances and
  // their effects itself. No Update follows, so the new generation has four instances but no live
  // effect yet.
  man.LoadBlock(0);
  EXPECT_TRUE(sfx_.live.empty());  // the first generation's effects went with it
  EXPECT_EQ(man.GetBlockPart(0)->GetInsCount(), 4);
  EXPECT_EQ(man.GetBlockPart(0)->GetPairCount(), 4);
  const tl_int32 h = man.FindHandleByEntityId(902);
  // A handle is made of the block slot and the index alone, so it comes out the same after a
  // reload. It stops working once the block is released.
  EXPECT_EQ(h, MakeFeatureHandle(0, 2));
  man.ReleaseBlock(0);
  EXPECT_EQ(man.GetInsByHandle(h), nullptr);
  EXPECT_FALSE(man.EnableByHandle(h));
  EXPECT_EQ(man.FindHandleByEntityId(902), kNoFeatureHandle);
}

TEST_F(PlacedFeatureTest, OneEntityIdInTwoBlocksAnswersFromTheFirstBlock) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(11, 0)});
  const MsbView* layout = Layout(FeatureLayout(kMapEventLight, reswrite::MsbLightEventData(7)));
  Activate(0, layout);
  Activate(1, layout);
  WorldMapPointLightManImp man(&w);
  // Block 1 is loaded first to show that the slot order decides and not the load order. Map points
  // differ here: their table answers from the later chunk.
  man.LoadBlock(1);
  man.LoadBlock(0);
  EXPECT_EQ(man.FindHandleByEntityId(901), MakeFeatureHandle(0, 1));
  man.ReleaseBlock(0);
  EXPECT_EQ(man.FindHandleByEntityId(901), MakeFeatureHandle(1, 1));
}

TEST_F(PlacedFeatureTest, EffectsFollowDrawAndDisplayGroupsWithTheirPartsParameters) {
  // The two blocks lie in different areas, so block 1 is in area slot 1 while its area number is
  // 12. The parameter ids checked below are built from the slot.
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(12, 0)});
  Activate(1, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  WorldSfxManImp man(&w);
  man.LoadBlock(1);
  WorldBlockSfx& b = *man.GetBlockPart(1);
  // Empty draw groups (before the field's first frame): nothing spawns.
  man.Update();
  EXPECT_EQ(man.GetMaxNum(), 4);
  EXPECT_EQ(man.GetReadyNum(), 0);
  EXPECT_TRUE(sfx_.created.empty());

  // Part 0's group drawn, part 1's displayed only: e0 (every group) and e1 exist, shown
  // only where the display groups meet their groups.
  b.DrawGroups() = Mask(0x1);
  b.DispGroups() = Mask(0x2);
  man.Update();
  // e0 spawns because an event without a part belongs to every group, and e1 because part 0 is in
  // bit 0. e2 and e3 hang on part 1, bit 1, which is not drawn.
  EXPECT_EQ(sfx_.created, (std::vector<tl_int32>{4000, 4000}));
  EXPECT_EQ(man.GetReadyNum(), 2);
  EXPECT_EQ(man.GetVisibleNum(), 1);  // e0 in group 1 is shown; e1 is not
  ASSERT_EQ(sfx_.params.size(), 2u);
  const WorldSfxDrawParams& none = sfx_.params[0];
  EXPECT_EQ(none.drawGroups.words[0], 0xFFFFFFFFu);
  EXPECT_EQ(none.drawGroups.words[3], 0xFFFFFFFFu);
  EXPECT_EQ(none.lightId, -1);
  EXPECT_EQ(none.fogId, -1);
  EXPECT_EQ(none.scatId, -1);
  const WorldSfxDrawParams& part0 = sfx_.params[1];
  EXPECT_EQ(part0.drawGroups.words[0], 0x1u);
  // With the light 3 of part 0 this is 1 * 256 + 3 = 259. The scattering id is 261 in the same
  // way, while the part's fog of -1 stays -1 and does not become an area id.
  EXPECT_EQ(part0.lightId, MakeDrawParamId(1, 3));  // area slot 1
  EXPECT_EQ(part0.fogId, -1);
  EXPECT_EQ(part0.scatId, MakeDrawParamId(1, 5));
  EXPECT_EQ(sfx_.values, (std::vector<tl_int32>{2, 2}));
  EXPECT_EQ(sfx_.lastPosition[0], 7.0f);

  // Out of the draw groups: the effect goes (its whole tree).
  b.DrawGroups() = Mask(0x4);
  sfx_.log.clear();
  man.Update();
  // Group bit 2 holds neither part, so e1 goes. Its effect was number 2, as e0 took 1. e0 remains
  // because it is in every group.
  EXPECT_EQ(man.GetReadyNum(), 1);
  EXPECT_EQ(sfx_.log, (std::vector<std::string>{"tree 2"}));
}

TEST_F(PlacedFeatureTest, DisablingEffects) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  WorldSfxManImp man(&w);
  man.LoadBlock(0);
  // Never spawned: the bit clears, nothing is deleted.
  EXPECT_TRUE(man.DisableByHandle(MakeFeatureHandle(0, 0), false));
  EXPECT_TRUE(sfx_.log.empty());
  EXPECT_EQ(man.GetInsByHandle(MakeFeatureHandle(0, 0))->flags & SfxIns::kEnabled, 0u);
  man.GetBlockPart(0)->DrawGroups() = kGroupMaskFull;
  man.Update();
  // The three are e1, e2 and e3, and e3 counts although it has no effect. Effect numbers therefore
  // start with 1 for e1 and 2 for e2.
  EXPECT_EQ(man.GetReadyNum(), 3);  // e0 disabled
  // The second argument picks the way out: true deletes the single instance, false its whole tree.
  // The backend is called at once, without waiting for an Update, unlike the point lights.
  EXPECT_TRUE(man.DisableByHandle(MakeFeatureHandle(0, 1), true));
  EXPECT_TRUE(man.DisableByHandle(MakeFeatureHandle(0, 2), false));
  EXPECT_EQ(sfx_.log, (std::vector<std::string>{"delete 1", "tree 2"}));
  EXPECT_TRUE(man.EnableByHandle(MakeFeatureHandle(0, 2)));
  man.Update();
  EXPECT_EQ(sfx_.created.size(), 3u);  // e2 spawned again
}

// A failed spawn still marks the instance as ready, only with an empty handle. This keeps a broken
// effect from being requested again every frame. Leaving the draw groups clears the mark, so the
// next entry tries again.
TEST_F(PlacedFeatureTest, AFailedSpawnIsNotRetriedUntilTheEffectLeftView) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  WorldSfxManImp man(&w);
  man.LoadBlock(0);
  WorldBlockSfx& b = *man.GetBlockPart(0);
  sfx_.fail = true;
  b.DrawGroups() = Mask(0x1);
  man.Update();
  man.Update();
  EXPECT_EQ(sfx_.created.size(), 2u);  // once each for e0 and e1
  EXPECT_EQ(man.GetReadyNum(), 2);      // ready with empty handles
  sfx_.fail = false;
  // This Update with no groups is the step that clears the ready marks. Without it the return to
  // bit 0 would not look like a new entry and nothing would spawn.
  b.DrawGroups() = kGroupMaskEmpty;
  man.Update();
  b.DrawGroups() = Mask(0x1);
  man.Update();
  EXPECT_EQ(sfx_.live.size(), 2u);
}

// root outlives the manager because of the inner scope, so the last check can show that the
// manager's destructor takes its page out of the tree.
TEST_F(PlacedFeatureTest, TheEffectDebugPageShowsTheCountsAndEachInstance) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventSfx, reswrite::MsbSfxEventData(4000))));
  DbgMenuStaticLabelNode root(u"root");
  {
    WorldSfxManImp man(&w);
    man.BuildDebugPage(&root);
    ASSERT_NE(man.GetDebugNode(), nullptr);
    man.LoadBlock(0);
    DbgMenuItemNode* node = man.GetDebugNode();
    // One line of counts and four instance lines, so instance i is child i + 1 and child 2 belongs
    // to e1. The display groups stay empty, hence a visible count of 0 beside four ready
    // instances.
    ASSERT_EQ(node->GetChildCount(), 5u);
    man.GetBlockPart(0)->DrawGroups() = kGroupMaskFull;
    man.Update();
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(0)), u"0000/0004/0004<VisibleNum/ReadyNum/MaxNum");
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(2)), u"★A10B0(1)《e1》(4000):準備1 表示0 有効1");
    DbgMenuInput press;
    // This press turns the filled star into an empty one and leaves the rest of the line
    // unchanged.
    press.flags = 0x1000;
    node->GetChild(2)->Update(press, 0);
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(2)), u"☆A10B0(1)《e1》(4000):準備1 表示0 有効1");
    man.ReleaseBlock(0);
    EXPECT_EQ(node->GetChildCount(), 1u);
  }
  EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST_F(PlacedFeatureTest, DestroyingTheEffectManagerDeletesEveryEffect) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  ASSERT_TRUE(WorldSfxManImp::Create(&w));
  WorldSfxManImp* first = WorldSfxManImp::GetInstance();
  // A second Create succeeds but keeps the manager already there, so a pointer taken earlier stays
  // good until Destroy.
  ASSERT_TRUE(WorldSfxManImp::Create(&w));
  EXPECT_EQ(WorldSfxManImp::GetInstance(), first);
  WorldSfxManImp::Destroy();
  EXPECT_EQ(WorldSfxManImp::GetInstance(), nullptr);
  // The manager asks for the deletion of everything once when it is destroyed, even though no
  // block was loaded here.
  EXPECT_EQ(sfx_.deleteAll, 1);
}

// Adds a sound manager with one loaded block. man_ is a member, so unless a test resets it, it is
// destroyed after TearDown has cleared the backends. A test that wants to see the destructor's
// calls in sound_ must call man_.reset() itself.
class PlacedSoundTest : public PlacedFeatureTest {
 protected:
  void Start() {
    WorldInfoOwner& w = Build({MapId(10, 0)});
    Activate(0, Layout(FeatureLayout(kMapEventSound, reswrite::MsbSoundEventData(3, 12345))));
    man_ = std::make_unique<WorldSoundManImp>(&w);
    man_->LoadBlock(0);
    // With 0 here Update would activate no sound, so the tests need this before their first
    // Update.
    man_->SetPlayAllowed(1);
    block_ = man_->GetBlockPart(0);
  }
  SoundIns& Ins(tl_int32 i) { return *block_->GetIns(i); }
  std::unique_ptr<WorldSoundManImp> man_;
  WorldBlockSound* block_ = nullptr;
};

TEST_F(PlacedSoundTest, AnUnboundSoundPausesOnlyOnceStartedAndResumesWhenBack) {
  Start();
  SoundIns& a = Ins(0);  // no part: unbound, its cue made at load
  EXPECT_EQ(a.flags & SoundIns::kUnbound, SoundIns::kUnbound);
  // An unbound sound has its cue before any Update. It keeps that one cue for good, and for this
  // reason it is paused and resumed where a bound sound is stopped and made anew.
  EXPECT_EQ(a.GetState(), SoundIns::kPrepared);
  EXPECT_EQ(sound_.cues[a.sound.cue].category, 3);
  EXPECT_EQ(sound_.cues[a.sound.cue].number, 12345);
  block_->DispGroups() = Mask(0x1);
  man_->Update();
  EXPECT_EQ(a.GetState(), SoundIns::kPlaySent);
  EXPECT_TRUE(a.flags & SoundIns::kActive);
  // Out of view before the cue started: it cannot pause, so it stays active.
  block_->DispGroups() = kGroupMaskEmpty;
  man_->Update();
  man_->Update();
  EXPECT_TRUE(a.flags & SoundIns::kActive);
  EXPECT_EQ(a.GetState(), SoundIns::kPlaySent);
  // The fake does not start cues, so the test does it by hand. On the next Update the pause that
  // was held back can go out.
  sound_.cues[a.sound.cue].started = true;
  man_->Update();
  EXPECT_FALSE(a.flags & SoundIns::kActive);
  EXPECT_EQ(a.GetState(), SoundIns::kPauseSent);
  // Back in view: resumed, the same cue.
  const tl_uint32 cue = a.sound.cue;
  block_->DispGroups() = Mask(0x1);
  man_->Update();
  EXPECT_EQ(a.GetState(), SoundIns::kResumeSent);
  EXPECT_EQ(a.sound.cue, cue);
}

TEST_F(PlacedSoundTest, ABoundSoundGetsANewCueEachTimeItComesBack) {
  Start();
  SoundIns& b = Ins(1);  // part 0
  EXPECT_EQ(b.flags & SoundIns::kUnbound, 0u);
  EXPECT_EQ(b.sound.cue, 0u);
  EXPECT_EQ(b.GetState(), SoundIns::kUntouched);
  block_->DispGroups() = Mask(0x1);
  man_->Update();
  // Copied because the instance's own handle is emptied when the sound is stopped.
  const tl_uint32 first = b.sound.cue;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(b.GetState(), SoundIns::kPlaySent);
  block_->DispGroups() = Mask(0x2);
  man_->Update();
  // The cue had not started yet, and the stop went out all the same. Only the pause of an unbound
  // sound waits for the start.
  EXPECT_EQ(b.GetState(), SoundIns::kStopSent);
  EXPECT_EQ(b.sound.cue, 0u);
  EXPECT_TRUE(sound_.cues[first].stopped);
  block_->DispGroups() = Mask(0x1);
  man_->Update();
  EXPECT_NE(b.sound.cue, first);
  EXPECT_EQ(b.GetState(), SoundIns::kPlaySent);
  // The bound sound without a point never starts, frame after frame.
  block_->DispGroups() = Mask(0x2);
  man_->Update();
  man_->Update();
  // e3 is in view now, but with no point the backend returns an empty handle. The instance then
  // stays untouched, without a play request on cue 0.
  EXPECT_FALSE(Ins(3).flags & SoundIns::kActive);
  EXPECT_EQ(Ins(3).GetState(), SoundIns::kUntouched);
}

TEST_F(PlacedSoundTest, TheDebugMuteActsAsDisableAndPlayAllowedZeroActivatesNothing) {
  Start();
  man_->SetPlayAllowed(0);
  block_->DispGroups() = kGroupMaskFull;
  man_->Update();
  // e0 has held its cue since the load and is still not counted, so having a cue is not enough to
  // be ready.
  EXPECT_EQ(man_->GetReadyNum(), 0);
  man_->SetPlayAllowed(1);
  SoundIns& b = Ins(1);
  b.flags |= SoundIns::kDebugMute;
  man_->Update();
  EXPECT_FALSE(b.flags & SoundIns::kActive);
  b.flags &= ~SoundIns::kDebugMute;
  man_->Update();
  EXPECT_TRUE(b.flags & SoundIns::kActive);
  b.flags |= SoundIns::kDebugMute;
  man_->Update();
  EXPECT_EQ(b.GetState(), SoundIns::kStopSent);
  // Disabling does the same.
  EXPECT_TRUE(man_->DisableByHandle(b.handle));
  // The mute is lifted while the sound is disabled, so the next check proves that disabling alone
  // keeps it silent.
  b.flags &= ~SoundIns::kDebugMute;
  man_->Update();
  EXPECT_FALSE(b.flags & SoundIns::kActive);
  EXPECT_TRUE(man_->EnableByHandle(b.handle));
  man_->Update();
  EXPECT_TRUE(b.flags & SoundIns::kActive);
}

TEST_F(PlacedSoundTest, ReleaseStopsCuesAndTheOctreeFlagIsSetUnlessSoundIsOff) {
  Start();
  // Start leaves two posts of the value 0. Destroying the manager adds the third one below.
  EXPECT_EQ(sound_.octree, (std::vector<tl_int32>{0, 0}));
  block_->DispGroups() = kGroupMaskFull;
  man_->Update();
  sound_.log.clear();
  man_.reset();
  EXPECT_EQ(sound_.octree, (std::vector<tl_int32>{0, 0, 0}));
  // Every cue not stopped was stopped: e0's (unbound), e1's and e2's (bound, playing).
  EXPECT_EQ(sound_.log.size(), 3u);
  SetGameSoundOff(true);
  { WorldSoundManImp quiet(world_.get()); }
  // The switch is global and must be put back, or it would stay on for later tests. The manager
  // made while it was on posted nothing, so the count is still 3.
  SetGameSoundOff(false);
  EXPECT_EQ(sound_.octree.size(), 3u);
  EXPECT_STREQ(GetSoundPlayStateName(7), GetSoundPlayStateName(5));
}

TEST_F(PlacedSoundTest, TheSoundDebugPageShowsEachInstanceAndItsPressesMarkAndMute) {
  DbgMenuStaticLabelNode root(u"root");
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventSound, reswrite::MsbSoundEventData(3, 12345))));
  {
    WorldSoundManImp man(&w);
    man.BuildDebugPage(&root);
    man.LoadBlock(0);
    DbgMenuItemNode* node = man.GetDebugNode();
    // Two lines come before the instances here, so instance i is child i + 2, where the effect
    // page has i + 1.
    ASSERT_EQ(node->GetChildCount(), 6u);  // counts, switch, four instances
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(0)), u"0000/0000<ReadyNum/MaxNum");
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(2)), u"★▲A10B0(0)《e0》(3:12345):表示0 有効1 再生0(0) <Aプリペア");
    DbgMenuInput press;
    // Both bits are sent in one press. 0x1000 flips the star as on the effect page, and 0x100 is
    // added for the triangle and kDebugMute.
    press.flags = 0x1000 | 0x100;
    node->GetChild(3)->Update(press, 0);
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(3)), u"☆△A10B0(1)《e1》(3:12345):表示0 有効1 再生0(0) <B未処理");
    EXPECT_TRUE(man.GetInsByHandle(MakeFeatureHandle(0, 1))->flags & SoundIns::kDebugMute);
    man.ReleaseBlock(0);
    EXPECT_EQ(node->GetChildCount(), 2u);
  }
  EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST_F(PlacedFeatureTest, TheLightDebugPageShowsEachInstance) {
  DbgMenuStaticLabelNode root(u"root");
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventLight, reswrite::MsbLightEventData(77))));
  {
    WorldMapPointLightManImp man(&w);
    man.BuildDebugPage(&root);
    man.LoadBlock(0);
    man.GetBlockPart(0)->DispGroups() = kGroupMaskFull;
    man.Update();
    DbgMenuItemNode* node = man.GetDebugNode();
    ASSERT_EQ(node->GetChildCount(), 6u);
    // All four count as visible, e3 as well, although it has no point and therefore holds no
    // light.
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(0)), u"0004/0004<VisibleNum/MaxNum");
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(3)), u"★A10B0(1)《e1》(77):表示1 有効1");
    DbgMenuInput press;
    press.flags = 0x1000;
    node->GetChild(3)->Update(press, 0);
    EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(3)), u"☆A10B0(1)《e1》(77):表示1 有効1");
    // Presses on an instance line leave the manager's own debug drawing switch alone.
    EXPECT_FALSE(man.IsDebugDrawOn());
  }
  EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST_F(PlacedFeatureTest, PlaySoundByIdFormatsTheCueName) {
  WorldSoundHandle out;
  const Vec4 at = {1, 2, 3, 1};
  // With 2 as the first argument the name is the letter f and the number padded with zeros to nine
  // digits, so 1234 becomes f000001234.
  const WorldSoundHandle h = PlaySoundById(2, 1234, at, &out);
  ASSERT_EQ(sound_.played.size(), 1u);
  EXPECT_EQ(sound_.played[0], "f000001234");
  EXPECT_EQ(out.cue, h.cue);
  EXPECT_NE(h.cue, 0u);
  SetWorldSoundBackend(nullptr);
  EXPECT_EQ(PlaySoundById(2, 1, at, &out).cue, 0u);
  // out still held the earlier cue, so this shows that it is overwritten with an empty handle when
  // there is no backend.
  EXPECT_EQ(out.cue, 0u);
}

namespace {
// Collects the shapes replayed from a command buffer and ignores lines. kinds has one entry for
// each shape, while green and blend keep the values of the last one.
class CountShapes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34&, const EzDrawState& s) override {
    kinds.push_back(kind);
    green = s.primaryColor[1];
    blend = s.blendMode;
  }
  std::vector<EzDrawShapeKind> kinds;
  float green = 0;
  tl_uint32 blend = 0;
};
}  // namespace

TEST_F(PlacedFeatureTest, TheLightDebugDrawShowsTheRegionsOfMarkedLightsInView) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  Activate(0, Layout(FeatureLayout(kMapEventLight, reswrite::MsbLightEventData(77))));
  WorldMapPointLightManImp man(&w);
  man.LoadBlock(0);
  EzDraw ez(nullptr, 0, 1 << 16);
  SetWorldDebugEzDraw(&ez);
  man.GetBlockPart(0)->DispGroups() = Mask(0x3);
  man.Update();  // the switch is off: nothing drawn
  // The cursor still stands at the start of the first block, so not even an empty command was
  // written.
  EXPECT_EQ(ez.GetCommandBuffer()->GetCursor(), ez.GetBlock(0));
  man.SetDebugDraw(true);
  man.GetInsByHandle(MakeFeatureHandle(0, 1))->flags &= ~MapPointLightIns::kDebugDisplay;
  man.Update();
  CountShapes c;
  ez.GetCommandBuffer()->Replay(&c);
  // e0 (the sphere) and e2 (the box); e1 is unmarked and e3 has no point.
  ASSERT_EQ(c.kinds.size(), 2u);
  EXPECT_EQ(c.kinds[0], kEzDrawSphere);
  EXPECT_EQ(c.kinds[1], kEzDrawBox);
  // Both values belong to the box, the last shape replayed.
  EXPECT_EQ(c.green, 0.5f);
  EXPECT_EQ(c.blend, 3u);
  // ez is a local object, so the global pointer to it has to be cleared before the function ends.
  SetWorldDebugEzDraw(nullptr);
}

// Lights depend on the display groups alone, and both taking and giving back happen in Update.
// Releasing the block is the exception: it frees the lights at once.
TEST_F(PlacedFeatureTest, LightsFollowTheDisplayGroupsAndAreGivenBack) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(11, 0)});
  Activate(1, Layout(FeatureLayout(kMapEventLight, reswrite::MsbLightEventData(77))));
  WorldMapPointLightManImp man(&w);
  man.LoadBlock(1);
  WorldBlockMapPointLight& b = *man.GetBlockPart(1);
  man.Update();
  EXPECT_EQ(man.GetVisibleNum(), 0);  // empty display groups light nothing
  EXPECT_TRUE(lights_.used.empty());
  b.DispGroups() = Mask(0x1);
  man.Update();
  EXPECT_EQ(man.GetMaxNum(), 4);
  EXPECT_EQ(man.GetVisibleNum(), 2);
  EXPECT_EQ(lights_.used.size(), 2u);
  EXPECT_EQ(lights_.lastParam, 77);
  EXPECT_EQ(lights_.lastKind, 3);
  // Block 1 is in the second area, so its lights use the bank of area slot 1.
  EXPECT_EQ(lights_.lastBank, &lights_.banks[1]);
  EXPECT_EQ(lights_.lastX, 7.0f);
  // Disabled: the light goes back at the next update.
  MapPointLightIns& e1 = *man.GetInsByHandle(MakeFeatureHandle(1, 1));
  const tl_int32 held = e1.light;
  EXPECT_TRUE(man.DisableByHandle(e1.handle));
  // Disabling only clears the way for the next Update, so until then the instance keeps its index
  // and the pool still counts it.
  EXPECT_EQ(e1.light, held);
  man.Update();
  EXPECT_EQ(e1.light, -1);
  EXPECT_EQ(lights_.used.size(), 1u);
  EXPECT_TRUE(man.EnableByHandle(e1.handle));
  man.Update();
  EXPECT_GE(e1.light, 0);
  // Every light taken, or no point: marked lit with none, counted as visible.
  b.DispGroups() = Mask(0x3);
  // e0 and e1 already hold the two lights, so e2 finds none free. e3 has no point to place one at.
  // Both are marked as lit with -1, and they add to the visible count.
  lights_.capacity = 2;
  man.Update();
  EXPECT_EQ(man.GetInsByHandle(MakeFeatureHandle(1, 2))->light, -1);
  EXPECT_EQ(man.GetInsByHandle(MakeFeatureHandle(1, 3))->light, -1);
  EXPECT_EQ(man.GetVisibleNum(), 4);
  // Unloading gives every light back.
  man.ReleaseBlock(1);
  EXPECT_TRUE(lights_.used.empty());
}

}  // namespace featuretest
