/*
 * Plays cutscenes built in memory against recording fakes of the neighbouring services, then
 * checks what the player asked of them. Bundles from the project's writers are parsed by
 * RemoScnDat and run by RemoScnIns::Advance; the outcome is read from the fakes' logs or from the
 * getters of the running cut. The fixtures keep the bytes, the parsed data and the scene, where
 * each later one is built on a pointer into the one before. Tests of bound parts call SetUp, then
 * SetUpCuts, then PollReady or Start, and only then Advance. Rules that need no scene are tested
 * on RemoPlayIns or on the free functions directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Physics/hkBase.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Cutscene/RemoCutIns.h"
#include "Source/Cutscene/RemoPartsIns.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "Source/Cutscene/RemohkxIns.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sibcamwrite/SibcamWriter.h"
#include "tools/taewrite/TaeWriter.h"

using namespace NS_ZARN;

namespace remoplaytest {

// ---- recording fakes of the neighbours ----

struct FakeSound : RemoSoundService {
  struct Play {
    tl_int32 type, number;
    // Only x is recorded, because the tests place things apart along that axis: 50 is the origin
    // of the cut's block and 900 the dummy polygon of a model.
    tl_float32 x;
  };
  std::vector<Play> plays;
  // A sound here does not end by itself. Its handle leaves this set through Stop alone, so an
  // empty set after a Play proves that the player stopped it.
  std::set<tl_int32> playing;
  std::vector<tl_int32> stopped;
  tl_int32 next = 0;
  // Handles count up from 0 and are not reused, so a handle equals the index of its call in plays
  // until a test clears that list.
  tl_int32 Play(tl_int32 type, tl_int32 number, const Vec4& at) override {
    plays.push_back({type, number, at.x});
    playing.insert(next);
    return next++;
  }
  bool IsPlaying(tl_int32 h) const override { return playing.count(h) != 0; }
  void Stop(tl_int32 h) override {
    playing.erase(h);
    stopped.push_back(h);
  }
  void MoveEmitter(tl_int32, const Vec4&) override {}
};

struct FakeEffect : RemoEffectService {
  // Both calls go into one log so that their order can be checked. A spawn is logged with the
  // effect id but a deletion with the handle, which is why "spawn 10" is answered by "delete 0".
  std::vector<std::string> log;  // "spawn id" / "delete handle"
  std::set<tl_int32> alive;
  tl_int32 next = 0;
  tl_int32 Spawn(tl_int32 id, const Mtx44&) override {
    log.push_back("spawn " + std::to_string(id));
    alive.insert(next);
    return next++;
  }
  bool IsAlive(tl_int32 h) const override { return alive.count(h) != 0; }
  void DeleteWithChildren(tl_int32 h) override {
    alive.erase(h);
    log.push_back("delete " + std::to_string(h));
  }
  void Place(tl_int32, const Mtx44&) override {}
};

struct FakeLight : RemoLightService {
  // Counts the calls and does not go down in Free, whereas live holds only what has not been
  // freed. A test can thus tell "allocated nothing new" from "allocated and freed again".
  int allocated = 0;
  std::vector<std::pair<tl_int16, tl_int32>> allocs;  // draw-parameter id, kind
  std::set<tl_int32> live;
  tl_int32 next = 0;
  // Sets no limit of its own, so a limit on lights that shows up in a test comes from the player.
  tl_int32 Allocate(tl_int16 id, tl_int32 kind, tl_int32, const Vec4&) override {
    ++allocated;
    allocs.push_back({id, kind});
    live.insert(next);
    return next++;
  }
  void Free(tl_int32 i) override { live.erase(i); }
  void Move(tl_int32, const Vec4&) override {}
};

struct FakeFade : RemoFadeService {
  struct Call {
    tl_int32 layer;
    Vec4 from, to;
    tl_float32 time;
  };
  // The clear of layer 4 at a cut start is recorded here too, so in scene tests the first fade
  // from an event is at index 1, not 0.
  std::vector<Call> calls;
  void SetLayer(tl_int32 layer, const Vec4& from, const Vec4& to, tl_float32 time) override {
    calls.push_back({layer, from, to, time});
  }
};

struct FakeDraw : RemoDrawService {
  std::vector<tl_uint32> commands;
  // Holds a byte copy of each payload at the same index as its code in commands, so fields can be
  // read by offset after the call has returned. A test that clears one list has to clear the
  // other, or the indices part.
  std::vector<std::vector<tl_uint8>> payloads;
  std::vector<std::string> markers;
  void PostCommand(tl_uint32 code, const void* payload, tl_uint32 size) override {
    commands.push_back(code);
    const tl_uint8* b = static_cast<const tl_uint8*>(payload);
    payloads.emplace_back(b, b + size);
  }
  void DebugMarker(const Mtx44&, tl_float32, const char* text) override { markers.push_back(text); }
  std::vector<std::string> groups;  // "+group entity" / "-group entity"
  void AddToDrawGroup(tl_uint32 g, tl_uint32 e) override { groups.push_back("+" + std::to_string(g) + " " + std::to_string(e)); }
  void RemoveFromDrawGroup(tl_uint32 g, tl_uint32 e) override {
    groups.push_back("-" + std::to_string(g) + " " + std::to_string(e));
  }
};

struct FakeModels : RemoModelService {
  struct Made {
    std::string name;
    tl_uint8 flags[4];
    tl_uint32 mask;
    bool visible = false;
    int updates = 0;
    bool released = false;
    // Starts at -2 because -1 is a value the player really sends for "no area". Had SetDrawParams
    // not been called, a check for -1 would fail.
    tl_int32 area = -2;
    tl_uint8 low[3] = {};
    std::vector<float> opacities;
    std::vector<std::pair<int, float>> effects;
  };
  // The address of a Made is the model handle given to the player. Holding each through a
  // unique_ptr keeps that address fixed while the vector grows. Release only sets a flag, so a
  // test can still look at a model after the scene has gone.
  std::vector<std::unique_ptr<Made>> made;
  // Create succeeds only for names listed here. The set starts empty, so a test that does not fill
  // it plays its parts without ordinary models.
  std::set<std::string> resources;
  void GetDrawFlagPreset(bool mapPiece, tl_uint8 out[4]) const override {
    const tl_uint8 v = mapPiece ? 0x30 : 0x10;
    out[0] = v, out[1] = 0x05, out[2] = 0x0C, out[3] = 0;
  }
  void* Create(const char* name, const tl_uint8 flags[4], tl_uint32 mask) override {
    if (!resources.count(name)) return nullptr;
    made.push_back(std::make_unique<Made>());
    made.back()->name = name;
    std::memcpy(made.back()->flags, flags, 4);
    made.back()->mask = mask;
    return made.back().get();
  }
  void Release(void* m) override { static_cast<Made*>(m)->released = true; }
  void SetVisible(void* m, bool v) override { static_cast<Made*>(m)->visible = v; }
  void Update(void* m) override { ++static_cast<Made*>(m)->updates; }
  tl_uint32 GetDrawEntity(void*) const override { return 0x51; }
  // One bone list serves every model, and the position in it is the model bone index. The pointers
  // from GetBoneName stay valid only while the list is unchanged, so tests fill it before the
  // scene starts.
  std::vector<std::string> bones;
  // Keyed by bone index alone and shared by all models. Only bones that were written appear, so
  // the size of the map tells how many bones were driven.
  std::map<int, Mtx44> boneMatrices;
  tl_int32 GetBoneCount(void*) const override { return static_cast<tl_int32>(bones.size()); }
  const char* GetBoneName(void*, tl_int32 b) const override { return bones[b].c_str(); }
  void SetBoneMatrix(void*, tl_int32 b, const Mtx44& m) override { boneMatrices[b] = m; }
  void SetOpacity(void* m, tl_float32 o) override { static_cast<Made*>(m)->opacities.push_back(o); }
  void SetEffectMode(void* m, tl_int32 mode, tl_float32 intensity) override {
    static_cast<Made*>(m)->effects.push_back({mode, intensity});
  }
  void SetDrawParams(void* m, tl_int32 area, const tl_uint8 low[3]) override {
    static_cast<Made*>(m)->area = area;
    std::memcpy(static_cast<Made*>(m)->low, low, 3);
  }
  // Assembled characters: one resource whose parts are present once the test says so;
  // what the model hears is logged.
  bool partsPresent = false;
  // Serves twice: the value counts the resources created, and its address is the resource handle.
  // CreateAsmModel compares against that address to log whether it was given the resource.
  int asmResources = 0;
  std::vector<std::string> asmLog;
  void* CreateAsmResource(const void*) override {
    ++asmResources;
    return &asmResources;
  }
  void ReleaseAsmResource(void*) override { asmLog.push_back("release resource"); }
  // Logs each request even while the parts are absent, so the number of "request" entries is the
  // number of times the player asked.
  bool RequestAsmParts(void*, const void*) override {
    asmLog.push_back("request");
    return partsPresent;
  }
  void* CreateAsmModel(void* resource, const void*, const tl_uint8 flags[4], tl_uint8 mode) override {
    asmLog.push_back("create " + std::to_string(mode) + (resource == &asmResources ? " over the resource" : ""));
    made.push_back(std::make_unique<Made>());
    made.back()->name = "assembled";
    std::memcpy(made.back()->flags, flags, 4);
    return made.back().get();
  }
  void ApplyAsmEquipment(void*, const void*, tl_uint8 mode) override { asmLog.push_back("apply " + std::to_string(mode)); }
  void PoseAsmModel(void*, const void* chr, const Mtx44* bones, const tl_int32* drivers, tl_int32 count, tl_uint8 mode,
                    tl_float32 dt) override {
    // Lists only bones that have a driver, as "bone@x" with x cut to an integer: bone 0 at x = 51
    // gives " 0@51". Bones with a negative driver leave no trace in the log.
    std::string driven;
    for (tl_int32 b = 0; b < count; ++b)
      if (drivers[b] >= 0) driven += " " + std::to_string(b) + "@" + std::to_string(static_cast<int>(bones[b].m[3][0]));
    // The time step is logged only when it is 1/30 within 1e-6. A step of any other length leaves
    // the suffix off and so fails the comparison with the expected log.
    asmLog.push_back(std::string("pose ") + (chr ? "chr" : "none") + " mode " + std::to_string(mode) + driven +
                     (std::fabs(dt - 1.0f / 30.0f) < 1e-6f ? " 1/30" : ""));
  }
  // Dummy polygon 200 of every model sits at x = 900.
  bool GetDummyPolyMatrix(void*, tl_int32 id, Mtx44* out) const override {
    // For other ids nothing is written to out and false is returned, so the caller has to take its
    // position from elsewhere. The map piece test uses id 7 to reach that path.
    if (id != 200) return false;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
    out->m[3][0] = 900.0f;
    return true;
  }
};

struct Fakes {
  FakeModels model;
  FakeSound sound;
  FakeEffect effect;
  FakeLight light;
  FakeFade fade;
  FakeDraw draw;
  // Hands out pointers into this object, so it must outlive whatever is built from the result. The
  // world service is not set here; a test that needs one assigns it afterwards.
  RemoServices Services() {
    RemoServices s;
    s.sound = &sound;
    s.effect = &effect;
    s.light = &light;
    s.fade = &fade;
    s.draw = &draw;
    s.model = &model;
    return s;
  }
};

Mtx44 Identity() {
  Mtx44 m;
  // Writes all 16 elements, so the result does not depend on what the default constructor of Mtx44
  // leaves in them.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
  return m;
}

// ---- bundles from the project's writers ----

// A camera track of `frames` frames whose key at frame k sits at x = k (one key per
// listed frame).
std::string Camera(int frames, const std::vector<int>& keyFrames = {0}) {
  gwtools::SibcamFile f;
  gwtools::SibcamNode n;
  n.firstFrame = 0;
  // The last frame gives the cut its length at 30 frames a second: 30 makes a cut of 1 s, and 0
  // makes a cut of no length, as the looping test needs. The keys do not set the length; by
  // default a single key at frame 0 holds the camera still.
  n.lastFrame = frames;
  gwtools::SibcamElement e;
  for (int k : keyFrames) {
    gwtools::SibcamKey key;
    key.frame = k;
    key.translation = gwtools::SibcamVec{static_cast<float>(k), 0, 0};
    e.keys.push_back(key);
  }
  n.elements.push_back(e);
  f.nodes.push_back(n);
  return gwtools::WriteSibcam(f);
}

std::string Bundle(const std::vector<std::pair<std::u16string, std::string>>& members) {
  std::vector<gwtools::Bnd3Entry> entries;
  std::uint32_t id = 0;
  for (const auto& m : members) {
    gwtools::Bnd3Entry e;
    // Ids follow the order of the list from 0, so no two members of a bundle share one.
    e.id = id++;
    e.name = m.first;
    e.data = m.second;
    entries.push_back(e);
  }
  std::string file, data;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, data, nullptr));
  return file;
}

// A scene of cuts lasting the given frames, with the events of each cut's animation.
std::string SceneBundle(const std::vector<int>& frames,
                        const std::map<int, std::vector<gwtools::TaeEventDesc>>& events = {}) {
  std::vector<std::pair<std::u16string, std::string>> members;
  gwtools::TaeFileDesc tae;
  for (size_t i = 0; i < frames.size(); ++i) {
    char16_t name[32];
    // Pads the cut number to four digits: i = 7 gives "\cut0007\c.sibcam". The subtraction is
    // unsigned, so the index may have at most four digits. The path has 17 characters, which
    // leaves room in the 32 of name.
    const std::string n = "\\cut" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + "\\c.sibcam";
    // Runs one past the last character to write the terminating zero, which the u16string built
    // from this array needs to find its end.
    for (size_t k = 0; k <= n.size(); ++k) name[k] = static_cast<char16_t>(k < n.size() ? n[k] : 0);
    members.push_back({name, Camera(frames[i])});
    gwtools::TaeAnimDesc a;
    // The animation id is the cut's index, and that ties the events to their cut. A cut without
    // events still gets an animation, an empty one, so ids and cuts stay in step.
    a.id = static_cast<int>(i);
    auto it = events.find(static_cast<int>(i));
    if (it != events.end()) a.events = it->second;
    tae.anims.push_back(a);
  }
  members.push_back({u"scene.tae", gwtools::WriteTae(tae)});
  return Bundle(members);
}

class KitMemory : public hkMemoryAllocator {
 public:
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 20
  // bytes become (20 + 15) / 16 * 16 = 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

class RemoTest : public ::testing::Test {
 protected:
  RemoTest() {
    router_ = hkMemoryInitUtil::initFreeList(&memory_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~RemoTest() override {
    // The scene holds a pointer to the data, so it goes first. Both must go before the two quit
    // calls: left to the members' own destruction they would end after this body, when the Havok
    // memory system is already down.
    scene_.reset();
    data_.reset();
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  // Builds a scene of the given cuts without a world service and without an owner. The reference
  // it returns is to scene_ and ends when scene_ is reset or replaced, so a loop has to take a new
  // one from each call.
  RemoScnIns& Make(const std::vector<int>& frames,
                   const std::map<int, std::vector<gwtools::TaeEventDesc>>& events = {}) {
    bytes_ = SceneBundle(frames, events);
    data_ = std::make_unique<RemoScnDat>(bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"scn000001");
    EXPECT_EQ(data_->GetCutCount(), static_cast<int>(frames.size()));
    scene_ = std::make_unique<RemoScnIns>(data_.get(), nullptr, fakes_.Services());
    return *scene_;
  }

  KitMemory memory_;
  hkMemoryRouter* router_ = nullptr;
  // Declared before scene_ because the scene holds pointers to these fakes and may still call them
  // while it is destroyed, for example to free lights or release models.
  Fakes fakes_;
  std::string bytes_;
  std::unique_ptr<RemoScnDat> data_;
  std::unique_ptr<RemoScnIns> scene_;
};

// ---- the scene clock ----

TEST_F(RemoTest, ZeroCutsFinishAtOnce) {
  // Null data counts as a scene without cuts. Even an update of zero length then finishes it.
  RemoScnIns s(nullptr, nullptr, fakes_.Services());
  s.Advance(0.0f);
  EXPECT_TRUE(s.IsFinished());
}

TEST_F(RemoTest, PlayRateAndIndicesAreClampedAndStored) {
  struct Case {
    // The play rate is held between 0.1 and 4, so 10 is stored as 4 and 0.05 as 0.1. The clamped
    // value is written back to the public field, where this test reads it.
    float rate, stored;
  } cases[] = {{10.0f, 4.0f}, {0.05f, 0.1f}, {1.0f, 1.0f}};
  for (const Case& c : cases) {
    RemoScnIns& s = Make({30, 30, 30});
    s.playRate = c.rate;
    // Three cuts have the indices 0 to 2, so an end index of 7 becomes 2.
    s.endCutIdx = 7;
    s.Advance(0.0f);  // no step, but the clamps apply
    EXPECT_FLOAT_EQ(s.playRate, c.stored) << c.rate;
    EXPECT_EQ(s.endCutIdx, 2);
    EXPECT_EQ(s.GetCurrentCut(), nullptr);
  }
  RemoScnIns& s = Make({30, 30, 30});
  s.beginCutIdx = 2;
  // An end before the beginning is raised to the beginning: with begin 2 and end 1 the scene plays
  // cut 2 alone.
  s.endCutIdx = 1;
  s.Advance(0.0f);
  EXPECT_EQ(s.endCutIdx, 2);
}

TEST_F(RemoTest, LeftoverOfACutPlaysInTheNext) {
  RemoScnIns& s = Make({30, 30});  // 1 s each
  s.Advance(0.95f);
  ASSERT_EQ(s.GetCurrentCutIndex(), 0);
  EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.95f, 1e-5f);
  // The clock reaches 0.95 + 0.1 = 1.05 s in a cut of 1 s. The 0.05 s left over must be played in
  // the next cut within the same update, or scenes would lose time at every cut change.
  s.Advance(0.1f);
  EXPECT_EQ(s.GetCurrentCutIndex(), 1);
  ASSERT_NE(s.GetCurrentCut(), nullptr);
  EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.05f, 1e-5f);
  s.Advance(1.0f);
  EXPECT_TRUE(s.IsFinished());
}

TEST_F(RemoTest, SceneSkipFinishesOrLoops) {
  for (bool loop : {false, true}) {
    RemoScnIns& s = Make({30, 30, 30, 30, 30, 30});
    s.isLoop = loop;
    // With cuts of 1 s each, 2.5 s ends in the middle of cut 2, so the skip comes while a cut is
    // running and others are still to play.
    s.Advance(2.5f);
    ASSERT_EQ(s.GetCurrentCutIndex(), 2);
    s.requestScnSkip = true;
    s.Advance(1.0f / 30.0f);
    EXPECT_EQ(s.IsFinished(), !loop);
    if (loop) {
      EXPECT_EQ(s.GetCurrentCutIndex(), 0);
      ASSERT_NE(s.GetCurrentCut(), nullptr);
      // A looping scene does not merely rewind on a skip: the same update already plays into cut
      // 0, so its time is above zero.
      EXPECT_GT(s.GetCurrentCut()->GetTime(), 0.0f);
    }
    // A skip is a single request. Left set, it would skip the looped scene again on the next
    // update.
    EXPECT_FALSE(s.requestScnSkip);
  }
}

TEST_F(RemoTest, PauseWithFrameSendRunsOneStep) {
  RemoScnIns& s = Make({30});
  s.Advance(0.1f);
  s.isPause = true;
  s.Advance(0.1f);
  EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.1f, 1e-5f);
  // frameSend lets one update through during a pause with the full step it is given, so the time
  // goes from 0.1 to 0.2. It then clears itself while isPause stays set, and the next update
  // stands still again.
  s.frameSend = true;
  s.Advance(0.1f);
  EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.2f, 1e-5f);
  s.Advance(0.1f);
  EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.2f, 1e-5f);
  EXPECT_TRUE(s.isPause);
  EXPECT_FALSE(s.frameSend);
}

TEST_F(RemoTest, LoopingZeroLengthCutsReturn) {
  RemoScnIns& s = Make({0, 0, 0});
  s.isLoop = true;
  // Cuts of no length use up none of the step, so a loop that ran on until the step was spent
  // would go round without end. The player has to give up after a bounded number of cuts, and the
  // scene still counts as running.
  s.Advance(1.0f / 30.0f);  // must return
  EXPECT_FALSE(s.IsFinished());
  s.isLoop = false;
  s.Advance(1.0f / 30.0f);
  EXPECT_TRUE(s.IsFinished());
}

TEST_F(RemoTest, CameraPassesThroughKeysAndSceneEndsAfterCutLengths) {
  // Cut 0 has keys at x = 0..3, cut 1 at x = 100..103 (one per frame).
  std::vector<std::pair<std::u16string, std::string>> members;
  for (int cut = 0; cut < 2; ++cut) {
    gwtools::SibcamFile f;
    gwtools::SibcamNode n;
    // The last of the four keys is at frame 3, so each cut lasts 3/30 = 0.1 s and both together
    // take six steps of 1/30 s.
    n.lastFrame = 3;
    gwtools::SibcamElement e;
    for (int k = 0; k <= 3; ++k) {
      gwtools::SibcamKey key;
      key.frame = k;
      key.translation = gwtools::SibcamVec{static_cast<float>(cut * 100 + k), 0, 0};
      e.keys.push_back(key);
    }
    n.elements.push_back(e);
    f.nodes.push_back(n);
    members.push_back({cut == 0 ? u"\\cut0000\\c.sibcam" : u"\\cut0001\\c.sibcam", gwtools::WriteSibcam(f)});
  }
  bytes_ = Bundle(members);
  data_ = std::make_unique<RemoScnDat>(bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"scn000002");
  ASSERT_EQ(data_->GetCutCount(), 2);
  RemoScnIns s(data_.get(), nullptr, fakes_.Services());
  // Frames 3 and 6 sit on a cut end: the float clock may overshoot it by a rounding
  // error, which then starts the next cut (or finishes the scene) in the same update.
  const float expected[] = {1, 2, 3, 101, 102, 103};
  const float overshoot[] = {1, 2, 100, 101, 102, 103};
  for (int frame = 0; frame < 6; ++frame) {
    s.Advance(1.0f / 30.0f);
    // After the sixth step the scene may already have finished through rounding, so only the first
    // five steps must leave it running.
    if (frame < 5) {
      ASSERT_FALSE(s.IsFinished()) << frame;
    }
    const float x = s.GetCameraMatrix().m[3][0];
    // The two tables differ only at index 2: x is 3 when the clock stops at the last key of cut 0,
    // and 100 when it has gone over to the first key of cut 1. Either is accepted.
    EXPECT_TRUE(std::abs(x - expected[frame]) < 1e-3f || std::abs(x - overshoot[frame]) < 1e-3f)
        << "frame " << frame << " x " << x;
  }
  // Rounding may also leave the clock just short of the end after six steps, and then one more
  // step has to finish the scene.
  if (!s.IsFinished()) s.Advance(1.0f / 30.0f);
  EXPECT_TRUE(s.IsFinished()) << "done after the 6 frames of the two cuts";
}

// ---- events ----

gwtools::TaeEventDesc Ev(float start, float end, int type, std::vector<std::uint32_t> params) {
  // Each parameter is one 32-bit word. Events with 16-bit or 8-bit fields need them packed into a
  // word first, the low half being the first field.
  return gwtools::TaeEventDesc{start, end, type, std::move(params), true};
}

// The overlay weight is taken at the time before the step. The step from 0.9 to 1.1 sees a time
// before the start and gets weight 0; the step from 1.1 to 1.3 is 0.1 s in and gets 0.1, stored as
// the byte 26.
TEST_F(RemoTest, EventDeliveredEachOverlappingStepBeginOnlyFirst) {
  // event 20 records every delivery through the overlay; event 0 only on begin
  RemoScnIns& s = Make({150}, {{0, {Ev(1.0f, 3.0f, 20, {77}), Ev(1.0f, 3.0f, 0, {0x0000FF})}}});
  s.Advance(0.9f);
  EXPECT_EQ(s.GetPlayIns().GetOverlayId(), -1);
  const size_t fadesAtStart = fakes_.fade.calls.size();  // the cut start clears layer 4
  s.Advance(0.2f);
  tl_int32 id, w;
  EXPECT_EQ(s.GetPlayIns().GetOverlayId(), -1) << "weight 0 at previous = start - 0.1 is not stored";
  EXPECT_EQ(fakes_.fade.calls.size(), fadesAtStart + 1);
  s.Advance(0.2f);
  EXPECT_EQ(s.GetPlayIns().GetOverlayId(), 77);
  s.GetPlayIns().TakeOverlay(&id, &w);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(w, static_cast<int>(0.1f * 255 + 0.5f));
  EXPECT_EQ(fakes_.fade.calls.size(), fadesAtStart + 1) << "begin only once";
}

TEST_F(RemoTest, FadeOfLengthZeroIsImmediate) {
  // The colour is packed with x in the lowest byte: 0x0000FF gives x = 255 and 0x00FF00 gives y =
  // 255. Both events begin within the one step to 0.55 s, so calls 1 and 2 are theirs, in list
  // order.
  RemoScnIns& s = Make({30}, {{0, {Ev(0.5f, 0.5f, 0, {0x0000FF}), Ev(0.5f, 0.6f, 1, {0x00FF00})}}});
  s.Advance(0.55f);
  ASSERT_GE(fakes_.fade.calls.size(), 3u);
  const FakeFade::Call& c = fakes_.fade.calls[1];
  EXPECT_EQ(c.layer, 4);
  EXPECT_FLOAT_EQ(c.to.x, 255.0f);
  EXPECT_FLOAT_EQ(c.to.y, 0.0f);
  EXPECT_FLOAT_EQ(c.to.w, 0.0f);
  EXPECT_FLOAT_EQ(c.time, 0.0f);
  const FakeFade::Call& in = fakes_.fade.calls[2];
  EXPECT_FLOAT_EQ(in.from.w, 0.0f);
  EXPECT_FLOAT_EQ(in.to.y, 255.0f);
  EXPECT_FLOAT_EQ(in.to.w, 1.0f);
  // The fade lasts as long as the event, 0.6 - 0.5 = 0.1 s. By the same rule the event of length
  // zero above gives time 0, a change at once.
  EXPECT_NEAR(in.time, 0.1f, 1e-5f);
}

TEST(RemoEvents, OverlayWeightSoundIdAndDrawParamId) {
  // The weight climbs over the first second and falls over the last: 0.5 s after the start gives
  // 0.5, the middle 1, and 0.5 s before the end 0.5 again. With the first switch off the climb is
  // left out, so 0.5 s in already gives 1.
  EXPECT_FLOAT_EQ(RemoOverlayWeight(0.5f, 0.0f, 5.0f, true, true), 0.5f);
  EXPECT_FLOAT_EQ(RemoOverlayWeight(2.5f, 0.0f, 5.0f, true, true), 1.0f);
  EXPECT_FLOAT_EQ(RemoOverlayWeight(4.5f, 0.0f, 5.0f, true, true), 0.5f);
  EXPECT_FLOAT_EQ(RemoOverlayWeight(0.5f, 0.0f, 5.0f, false, true), 1.0f);
  struct Case {
    int event, type, id, equip;
    tl_uint8 body;
    int outType, outId;
  } cases[] = {
      {128, 9, 123456, 7, 1, 1, 123407},
      {130, 9, 123456, 7, 0, 1, 123408},
      {128, 3, 123456, -1, 1, 3, 123456},  // before set-up
      {130, 3, 123456, -1, 1, 3, 123456},
  };
  // For type 9 the type becomes 1 and the last two digits of the id give way to the equipment
  // number: 123456 becomes 123400 + 7 = 123407. Event 130 adds 1 more for body type 0, giving
  // 123408. With equipment number -1 the id stays as it is.
  for (const Case& c : cases) {
    tl_int32 t, i;
    RemoEventSound(c.event, c.type, c.id, c.equip, c.body, &t, &i);
    EXPECT_EQ(t, c.outType);
    EXPECT_EQ(i, c.outId);
  }
  // The area index goes into the high byte and the id into the low byte: 3 * 256 + 7 = 0x307. If
  // either is -1 the result is -1, not a number built from half an input.
  EXPECT_EQ(RemoDrawParamId(3, 7), 0x307);
  EXPECT_EQ(RemoDrawParamId(-1, 7), -1);
  EXPECT_EQ(RemoDrawParamId(3, -1), -1);
}

TEST_F(RemoTest, ShortParameterBlocksAreIgnored) {
  // Event 192 gets one word here and event 20 none, fewer than they need. The event is dropped as
  // a whole: no field is filled from the words that are there, so both values stay at -1.
  RemoScnIns& s = Make({30}, {{0, {Ev(0.0f, 1.0f, 192, {0x00010002}), Ev(0.0f, 1.0f, 20, {})}}});
  s.Advance(0.1f);
  EXPECT_EQ(s.GetPlayIns().GetSceneDrawParam(0).idA, -1);
  EXPECT_EQ(s.GetPlayIns().GetOverlayId(), -1);
}

// ---- keep-alive ----

TEST(RemoKeepAlive, KeptSoundStopsAtFirstSweepWithoutRefresh) {
  Fakes f;
  RemoPlayIns p(nullptr, f.Services());
  const Mtx44 m = Identity();
  // The last argument is the key under which the sound is kept; -1 makes a one-shot instead.
  // Playing marks the sound as refreshed, and each sweep uses that mark up, so a kept sound
  // survives one sweep for each refresh.
  p.PlaySound(m, 1, 100, 3);
  p.SweepKept();
  EXPECT_EQ(f.sound.playing.size(), 1u);
  p.PlaySound(m, 1, 100, 3);  // refreshed: same cue
  p.SweepKept();
  EXPECT_EQ(f.sound.plays.size(), 1u);
  EXPECT_EQ(f.sound.playing.size(), 1u);
  p.SweepKept();  // not refreshed
  EXPECT_TRUE(f.sound.playing.empty());
}

TEST_F(RemoTest, PausedStepsRedeliverTheFrozenInstant) {
  // The events at the frozen instant are delivered every paused step, so what they
  // keep refreshed stays alive across the sweeps.
  RemoScnIns& s = Make({30}, {{0, {Ev(0.0f, 1.0f, 20, {9})}}});
  s.Advance(0.5f);
  s.isPause = true;
  tl_int32 id, w;
  for (int i = 0; i < 3; ++i) {
    // Taking the overlay empties it. When id 9 is back after the next paused step, the event must
    // have been delivered again in that step.
    s.GetPlayIns().TakeOverlay(&id, &w);
    s.Advance(0.1f);
    EXPECT_NEAR(s.GetCurrentCut()->GetTime(), 0.5f, 1e-5f);
    EXPECT_EQ(s.GetPlayIns().GetOverlayId(), 9) << i;
  }
  // a kept sound refreshed before every paused step survives the sweeps
  for (int i = 0; i < 3; ++i) {
    s.GetPlayIns().PlaySound(Identity(), 1, 5, 0);
    s.Advance(0.1f);
  }
  EXPECT_EQ(fakes_.sound.playing.size(), 1u);
  EXPECT_EQ(fakes_.sound.plays.size(), 1u);
  // An update without a refresh before it stops the sound. Paused updates therefore run the sweep
  // as well, although the time stands still.
  s.Advance(0.1f);
  EXPECT_TRUE(fakes_.sound.playing.empty());
}

TEST(RemoKeepAlive, KeptEffectSwitchingIdDeletesOldFirst) {
  Fakes f;
  RemoPlayIns p(nullptr, f.Services());
  // The three calls share the key 5. The same effect id again only refreshes the running effect;
  // another id under that key replaces it. The old one has to go first, because a key holds one
  // effect at a time.
  p.SpawnEffect(Identity(), 10, 5);
  p.SpawnEffect(Identity(), 10, 5);
  p.SpawnEffect(Identity(), 11, 5);
  EXPECT_EQ(f.effect.log, (std::vector<std::string>{"spawn 10", "delete 0", "spawn 11"}));
}

TEST(RemoKeepAlive, OneShotLightsRunOutAndLabels) {
  Fakes f;
  {
    // The inner block ends the player while the fakes live on, so the last check can see that its
    // destructor gave the lights back.
    RemoPlayIns p(nullptr, f.Services());
    // The key -1 makes these one-shot lights, for which the player has 64 places. The call after
    // the loop finds none free and allocates nothing.
    for (int i = 0; i < 64; ++i) p.PointLight(Identity(), 0x102, 1, -1);
    EXPECT_EQ(f.light.allocated, 64);
    p.PointLight(Identity(), 0x102, 1, -1);
    EXPECT_EQ(f.light.allocated, 64);
    p.dispPointLight = true;
    p.PointLight(Identity(), -1, 1, 2);
    p.PointLight(Identity(), 0x102, 1, 3);
    // The marker shows the low byte of the draw-parameter id, so 0x102 reads "PNT2", and -1 is
    // shown as it is.
    EXPECT_EQ(f.draw.markers, (std::vector<std::string>{"PNT-1", "PNT2"}));
    // The cut end frees the 64 one-shot lights. The two made under the keys 2 and 3 are kept ones
    // and stay.
    p.OnCutEnd(false);
    EXPECT_EQ(f.light.live.size(), 2u) << "kept lights stay";
  }
  EXPECT_TRUE(f.light.live.empty()) << "destroy frees everything";
}

TEST(RemoKeepAlive, OverlayWeightByte) {
  Fakes f;
  RemoPlayIns p(nullptr, f.Services());
  p.SetOverlay(12, 0.5f);
  tl_int32 id, w;
  p.TakeOverlay(&id, &w);
  EXPECT_EQ(id, 12);
  // The byte is the weight times 255, rounded: 0.5 * 255 + 0.5 = 128. Taking it resets both values
  // to -1, so one overlay is not handed out twice.
  EXPECT_EQ(w, 128);
  p.TakeOverlay(&id, &w);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(w, -1);
}

TEST(RemoKeepAlive, SkippedCutStopsOneShotSounds) {
  Fakes f;
  RemoPlayIns p(nullptr, f.Services());
  p.PlaySound(Identity(), 1, 1, -1);
  // A cut that ends normally lets its one-shot sounds play out; only a skipped cut cuts them off.
  p.OnCutEnd(false);
  EXPECT_EQ(f.sound.playing.size(), 1u);
  p.OnCutEnd(true);
  EXPECT_TRUE(f.sound.playing.empty());
}

}  // namespace remoplaytest

namespace remoplaytest {

TEST(RemoParts, RootBoneNamesSplit) {
  // A root bone may begin with a place such as "A10_02_": a letter in either case, two digits of
  // area, two digits of block. It is split off only if it fits exactly and something follows it.
  // Otherwise the whole bone name is the name proper and the place is -1, -1.
  struct Case {
    const char* bone;
    const char* proper;
    int area, block;
  } cases[] = {
      {"c1234_0000", "c1234_0000", -1, -1},
      {"A10_02_m2000b1_0000", "m2000b1_0000", 10, 2},
      {"a05_11_o1234_0001", "o1234_0001", 5, 11},
      {"A10_02_", "A10_02_", -1, -1},          // fewer than 8 characters
      {"Ax0_02_m2000b1", "Ax0_02_m2000b1", -1, -1},  // not digits
      {"A10_0x_m2000b1", "A10_0x_m2000b1", -1, -1},
  };
  for (const Case& c : cases) {
    const RemoPartName n = RemoSplitPartName(c.bone);
    EXPECT_STREQ(n.proper, c.proper) << c.bone;
    EXPECT_EQ(n.areaNo, c.area) << c.bone;
    EXPECT_EQ(n.blockNo, c.block) << c.bone;
  }
}

TEST(RemoParts, TargetNamesAndPlace) {
  const tl_uint8 record[8] = {2, 0, 0xD2, 0x04, 5, 0, 1, 0};  // map piece 1234, instance 5, block 1, area 0
  RemoTarget t;
  EXPECT_FALSE(RemoReadTarget(record, 7, &t)) << "short record";
  ASSERT_TRUE(RemoReadTarget(record, 8, &t));
  char name[32];
  ASSERT_TRUE(RemoTargetName(t, name, sizeof(name) - 1));
  EXPECT_STREQ(name, "m1234b1_0005");
  tl_int32 area, block;
  // The record holds area 0, which stands for the area of the cut, so 10 comes out. Block 1 is
  // taken as it is, while block -1 below stands for the cut's block, 3.
  RemoTargetPlace(t, 10, 3, &area, &block);
  EXPECT_EQ(area, 10);
  EXPECT_EQ(block, 1);
  t.block = -1;
  RemoTargetPlace(t, 10, 3, &area, &block);
  EXPECT_EQ(block, 3);
  t.kind = 0;
  // With instance -1 the name ends after the model number. Names of kind 0 also carry no block, so
  // "m1234b1_0005" turns into "c1234".
  t.instance = -1;
  ASSERT_TRUE(RemoTargetName(t, name, sizeof(name) - 1));
  EXPECT_STREQ(name, "c1234");
  t.kind = 7;
  EXPECT_FALSE(RemoTargetName(t, name, sizeof(name) - 1));
  t.kind = 2;
  t.instance = 5;
  // "m1234b1_0005" has 12 characters and does not fit in 8. The call fails and does not return a
  // shortened name, which could match a different part.
  EXPECT_FALSE(RemoTargetName(t, name, 8)) << "too small";
}

}  // namespace remoplaytest

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace remoplaytest {

std::u16string Drawn(DbgMenuItem* item) {
  dbgmenutest::RecordingDraw draw;
  item->Draw(draw, 0);
  return draw.lines.empty() ? std::u16string() : std::u16string(draw.lines.back());
}

TEST_F(RemoTest, DebugNodeItemsInOrder) {
  // Outside the inner block because the scene takes its node out of this root when it is
  // destroyed. The root must still be there then.
  DbgMenuStaticLabelNode root(u"root");
  {
    RemoScnIns& s = Make({30, 30});
    s.AddDebugNode(&root);
    ASSERT_EQ(root.GetChildCount(), 1u);
    DbgMenuItemNode* node = s.GetDebugNode();
    ASSERT_EQ(node->GetChildCount(), 17u);
    EXPECT_EQ(Drawn(node->GetChild(0)), u"CutIdx《0》");
    // Without a running cut there is no time to show, so the labels print question marks. After
    // 0.5 s they show 0.5 * 30 = 15 of 30 frames.
    EXPECT_EQ(Drawn(node->GetChild(1)), u"CutTime《???》");
    EXPECT_EQ(Drawn(node->GetChild(2)), u"CutFrame《???》");
    EXPECT_EQ(Drawn(node->GetChild(15)), u"DispHitIns《none》");
    s.Advance(0.5f);
    EXPECT_EQ(Drawn(node->GetChild(1)), u"CutTime《0.500/1.000[sec]》");
    EXPECT_EQ(Drawn(node->GetChild(2)), u"CutTime《15/30[frame]》");
    auto* camera = static_cast<DbgMenuItemNode*>(node->GetChild(16));
    ASSERT_EQ(camera->GetChildCount(), 4u);
    EXPECT_EQ(Drawn(camera->GetChild(0)), u"CamFovY:《43.000》[deg]");
    // Only the eight characters of the label are compared, which leaves the position itself out of
    // the check.
    EXPECT_EQ(Drawn(camera->GetChild(1)).substr(0, 8), u"CamPosX:");
    EXPECT_EQ(Drawn(camera->GetChild(3)).substr(0, 8), u"CamPosZ:");
    // a switch writes the scene's flag
    DbgMenuInput in;
    in.flags = DbgMenuInput::kIncrease;
    node->GetChild(3)->Update(in, 0);
    EXPECT_TRUE(s.isLoop);
    DbgMenuEzCbItem<RemoScnIns> unknown(&s, nullptr, &RemoScnIns::DrawDebugLabel, 99);
    EXPECT_EQ(Drawn(&unknown), u"unknown");
    scene_.reset();
  }
  EXPECT_EQ(root.GetChildCount(), 0u) << "the scene's node goes with it";
}

}  // namespace remoplaytest

namespace remoplaytest {

struct FakeWorld : RemoWorldService {
  bool ready = false;
  // Only slot 1 has a block, so a scene set up with 1 finds its place. The area index 3 and the
  // area number 10 are different things: the index goes into draw-parameter ids, the number into
  // names and lookups.
  bool GetBlock(tl_int32 slot, tl_int32* area, tl_uint32* mapId, Mtx44* world) const override {
    if (slot != 1) return false;
    *area = 3;
    *mapId = 0x0A020000u;  // area 10, block 2
    *world = Identity();
    return true;
  }
  bool GetPlayer(tl_int32 handle, tl_uint8* body, tl_int32* sound) const override {
    if (handle != 77) return false;
    *body = 0;
    *sound = -5;
    return true;
  }
  bool IsReady() const override { return ready; }
};

struct FakeOwner : RemoScnOwner {
  tl_int32 GetCutStartValue() const override { return 42; }
};

TEST_F(RemoTest, SetUpCutStartAndSceneDrawParams) {
  FakeWorld world;
  FakeOwner owner;
  RemoServices services = fakes_.Services();
  services.world = &world;
  // The word of event 196 packs two ids: the low half 5 gives 0x305 with area index 3, and the
  // high half 0xFFFF is -1, no second id.
  bytes_ = SceneBundle({30}, {{0, {Ev(0.0f, 0.5f, 196, {0xFFFF0005u}), Ev(0.0f, 0.5f, 16, {})}}});
  data_ = std::make_unique<RemoScnDat>(bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"scn000003");
  RemoScnIns s(data_.get(), &owner, services);
  EXPECT_EQ(s.GetPlayIns().GetBodyType(), 1);
  EXPECT_EQ(s.GetPlayIns().GetEquipSoundNo(), -1);
  s.SetUp(77, 1);
  EXPECT_EQ(s.GetPlayIns().GetBodyType(), 0);
  EXPECT_EQ(s.GetPlayIns().GetEquipSoundNo(), 0) << "a negative sound number is kept as 0";
  EXPECT_FALSE(s.PollReady(1));
  world.ready = true;
  EXPECT_TRUE(s.PollReady(1));

  s.Advance(0.25f);
  ASSERT_FALSE(fakes_.draw.commands.empty());
  EXPECT_EQ(fakes_.draw.commands[0], 0x8059u);
  ASSERT_FALSE(fakes_.fade.calls.empty());
  EXPECT_EQ(fakes_.fade.calls[0].layer, 4);
  EXPECT_FLOAT_EQ(fakes_.fade.calls[0].to.w, 0.0f);
  const RemoDrawParamBlend& e = s.GetPlayIns().GetSceneDrawParam(0);
  EXPECT_EQ(e.idA, 0x305);
  EXPECT_EQ(e.idB, -1);
  // The step ends at 0.25 s in an event of 0.5 s, so the progress is 0.25 / 0.5 = 0.5.
  EXPECT_NEAR(e.progress, 0.5f, 1e-5f);
  EXPECT_NEAR(e.length, 0.5f, 1e-5f);
  EXPECT_NEAR(e.elapsed, 0.25f, 1e-5f);
  EXPECT_TRUE(s.GetPlayIns().GetStepFlag16());
  EXPECT_EQ(s.GetCurrentCut()->GetAreaNo(), 10);
  EXPECT_EQ(s.GetCurrentCut()->GetBlockNo(), 2);
  s.Advance(0.5f);
  // The step from 0.25 to 0.75 still overlaps the event, which ends at 0.5, so the value is set
  // once more. Only the following step has no event to set it and leaves the default.
  EXPECT_EQ(s.GetPlayIns().GetSceneDrawParam(0).idA, 0x305);
  s.Advance(0.1f);  // past the events: the step requests are cleared again
  EXPECT_EQ(s.GetPlayIns().GetSceneDrawParam(0).idA, -1);
  EXPECT_FALSE(s.GetPlayIns().GetStepFlag16());
}

TEST_F(RemoTest, ReleaseRunningCutEndsItAsSkipped) {
  RemoScnIns& s = Make({30, 30});
  s.Advance(0.1f);
  s.GetPlayIns().PlaySound(Identity(), 1, 1, -1);
  s.ReleaseRunningCut();
  EXPECT_TRUE(s.IsFinished());
  EXPECT_EQ(s.GetCurrentCut(), nullptr);
  EXPECT_TRUE(fakes_.sound.playing.empty()) << "one-shot sounds stop on a skipped cut";
}

}  // namespace remoplaytest

#include "Platform/Physics/hkaAnimation.h"

namespace remoplaytest {

TEST(RemoParts, SkeletonSplitsIntoPartsAndModelBones) {
  const hkaBone bones[] = {{"c1234_0000", false},
                           {"c1234_0000_Head", false},
                           {"A10_02_m2000b1_0000", false},
                           {"A10_02_m2000b1_0000_x", false},
                           {"o4321_0001", false}};
  // A bone with parent -1 is the root of a new part, so bones 0, 2 and 4 start the three parts and
  // bones 1 and 3 belong to the part of their parent.
  const hkInt16 parents[] = {-1, 0, -1, 2, -1};
  hkaSkeleton sk;
  sk.m_numBones = 5;
  sk.m_bones = bones;
  sk.m_parentIndices = parents;
  RemoMdlIns m(&sk);
  ASSERT_EQ(m.GetPartCount(), 3);
  EXPECT_EQ(m.GetBonePart(1), 0);
  EXPECT_EQ(m.GetBonePart(3), 1);
  EXPECT_EQ(m.GetBonePart(4), 2);
  // An index past the last bone gives -1, no part.
  EXPECT_EQ(m.GetBonePart(5), -1);
  const RemoPartsIns* map = m.GetPart(1);
  EXPECT_STREQ(map->GetName().proper, "m2000b1_0000");
  EXPECT_EQ(map->GetName().areaNo, 10);
  EXPECT_EQ(map->GetName().blockNo, 2);
  EXPECT_EQ(map->GetRootBoneIndex(), 2);

  // The root drives "master" for a character, "a" and the area for a map piece, and the name up to
  // the underscore for an object. Another bone drives what follows its part's name:
  // "c1234_0000_Head" drives "Head". A bone that does not begin with that name drives nothing.
  struct Case {
    int part;
    const char* bone;
    bool root;
    const char* model;  // null: drives none
  } cases[] = {
      {0, "c1234_0000", true, "master"},
      {0, "c1234_0000_Head", false, "Head"},
      {1, "A10_02_m2000b1_0000", true, "a10"},
      {1, "A10_02_m2000b1_0000_x", false, nullptr},  // begins with "a": drives none
      {2, "o4321_0001", true, "o4321"},
      {0, "x_bone", false, nullptr},
      {0, "c1234_0000", false, nullptr},  // nothing after the name proper
  };
  for (const Case& c : cases) {
    char out[32];
    const bool drives = RemoModelBoneName(m.GetPart(c.part)->GetName(), c.bone, c.root, out, sizeof(out) - 1);
    EXPECT_EQ(drives, c.model != nullptr) << c.bone;
    if (c.model && drives) {
      EXPECT_STREQ(out, c.model) << c.bone;
    }
  }
}

}  // namespace remoplaytest

namespace remoplaytest {

// ---- events on parts ----

struct PartWorld : RemoWorldService {
  bool GetBlock(tl_int32 slot, tl_int32* area, tl_uint32* mapId, Mtx44* world) const override {
    if (slot != 1) return false;
    *area = 3;
    *mapId = 0x0A020000u;  // area 10, block 2
    *world = Identity();
    // The block is moved by 50 along x, so a test can tell whether a position was placed in the
    // block: a root bone at x = 1 has to come out at 51.
    world->m[3][0] = 50.0f;
    return true;
  }
  bool GetPlayer(tl_int32, tl_uint8* body, tl_int32* sound) const override {
    *body = 0;
    *sound = 7;
    return true;
  }
  bool IsReady() const override { return true; }
  // Knows only area 11, as index 5. For area 10 it answers -1, so an index of 3 on a part in that
  // area must come from the cut's own block.
  tl_int32 FindAreaIndex(tl_int32 areaNo) const override { return areaNo == 11 ? 5 : -1; }
  // Map layouts: (area, block, name, part); names compare without regard to case.
  struct Placed {
    int area, block;
    std::string name;
    RemoLayoutPart part;
  };
  std::vector<Placed> layout;
  std::vector<std::pair<void*, bool>> visibility;  // (instance, visible) in call order
  int player = 0;
  bool FindLayoutPart(tl_int32 areaNo, tl_int32 blockNo, const char* name, RemoLayoutPart* out) const override {
    for (const Placed& p : layout) {
      // The length is compared first, so the loop below reads no further than the end of name. The
      // first entry that matches wins, and tests rely on that when two entries differ only in
      // case.
      if (p.area != areaNo || p.block != blockNo || p.name.size() != std::strlen(name)) continue;
      bool same = true;
      for (std::size_t i = 0; i < p.name.size(); ++i) same = same && std::tolower(p.name[i]) == std::tolower(name[i]);
      if (same) {
        *out = p.part;
        return true;
      }
    }
    return false;
  }
  void* FindPlayer(tl_int32 handle) const override {
    // Only the address matters: tests compare it to see that the player was bound. playerGone lets
    // the player disappear while a scene is running.
    return handle == 77 && !playerGone ? const_cast<int*>(&player) : nullptr;
  }
  bool assembled = false;
  bool HasAssembledAppearance(const void*) const override { return assembled; }
  tl_int32 ownModel = -1;
  tl_int32 GetCharacterModelNumber(const void*) const override { return ownModel; }
  tl_int32 GetCharacterHandle(const void* c) const override { return c == &player ? 77 : -1; }
  bool playerGone = false;
  std::map<int, RemoLayoutPart> partsAt;  // the cut's block (10, 2) by place in its parts list
  bool GetLayoutPartAt(tl_int32 areaNo, tl_int32 blockNo, tl_int32 index, RemoLayoutPart* out) const override {
    auto it = partsAt.find(index);
    if (areaNo != 10 || blockNo != 2 || it == partsAt.end()) return false;
    *out = it->second;
    return true;
  }
  void SetPlacedVisible(tl_int32, void* instance, bool visible) override { visibility.push_back({instance, visible}); }
  std::vector<std::string> blockRequests, fileRequests;
  bool blocksLoaded = false, filesLoaded = false;
  int released = 0;
  bool RequestBlock(tl_int32 areaNo, tl_int32 blockNo) override {
    // Each request is logged, granted or not, so a test sees which blocks were asked for and how
    // often.
    blockRequests.push_back(std::to_string(areaNo) + "_" + std::to_string(blockNo));
    return blocksLoaded;
  }
  void* RequestFile(const char* path) override {
    fileRequests.push_back(path);
    // The handle is just an address that is not null. All files share it, so the fake can count
    // releases but not tell which file was released.
    return &fileRequests;
  }
  bool IsFileLoaded(void*) const override { return filesLoaded; }
  void ReleaseFile(void*) override { ++released; }
  const void* kept[8] = {};
  const void* current = nullptr;
  // There are eight slots and the index is not checked, so the caller has to stay within 0 to 7.
  const void* GetKeptHit(tl_int32 slot) const override { return kept[slot]; }
  void SetKeptHit(tl_int32 slot, const void* hit) override { kept[slot] = hit; }
  void SetCurrentHit(const void* hit) override { current = hit; }
  bool GetHitName(const void*, tl_wchar* out, tl_uint32 capacity) const override {
    const std::u16string name = u"h0001B2_0003";
    // The name has 12 characters and needs a 13th place for the terminating zero, so a capacity
    // equal to the length is refused too.
    if (capacity <= name.size()) return false;
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    return true;
  }
};

gwtools::TaeGroupInfoDesc Target(int kind, int model, int instance, int block, int area) {
  // The record by which an event finds its part. Kind 0 names a character, 1 an object and 2 a map
  // piece; the last four arguments go into the model, instance, block and area fields. The
  // narrowing casts keep negative values, so block -1 still means the block of the cut.
  gwtools::TaeGroupInfoDesc g;
  g.type = 128;
  g.target = true;
  g.kind = static_cast<std::int16_t>(kind);
  g.model = static_cast<std::int16_t>(model);
  g.instance = static_cast<std::int16_t>(instance);
  g.block = static_cast<std::int8_t>(block);
  g.area = static_cast<std::int8_t>(area);
  return g;
}

std::uint32_t Pair(int a, int b) {
  // The first value fills the low half. Casting to 16 bits before widening keeps a negative value
  // from spilling into the other half: Pair(-1, 3) is 0x0003FFFF.
  return static_cast<std::uint16_t>(a) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16;
}

class RemoPartEventTest : public RemoTest {
 protected:
  // One 1-second cut whose skeleton has the parts c1234_0000 (the cut's block),
  // M2000B1_0000 (area 10, block 1) and o0100_0000 (area 11, block 3); each event of
  // `events` in a group of its own with the given information record.
  RemoScnIns& MakeParts(const std::vector<std::pair<gwtools::TaeEventDesc, gwtools::TaeGroupInfoDesc>>& events,
                        const RemoScnOwner* owner = nullptr) {
    gwtools::HkxSkeleton sk;
    for (const char* name : {"c1234_0000", "c1234_0000_Head", "A10_01_M2000B1_0000", "A11_03_o0100_0000"}) {
      gwtools::HkxBone b;
      b.name = name;
      // The Head bone hangs under bone 0, so the four bones form three parts. In this order
      // Part(0) is the character, Part(1) the map piece and Part(2) the object.
      b.parent = std::string(name) == "c1234_0000_Head" ? 0 : -1;
      if (std::string(name) == "c1234_0000") b.reference.t[0] = 1, b.reference.t[1] = 2, b.reference.t[2] = 3;
      sk.bones.push_back(b);
    }
    gwtools::TaeFileDesc tae;
    gwtools::TaeAnimDesc a;
    a.id = 0;
    for (const auto& e : events) {
      // The group stores the index the event is about to get, so it is taken before the event is
      // added. Groups and records are appended in step, since they belong together by position.
      a.groups.push_back({static_cast<std::uint32_t>(a.events.size())});
      a.events.push_back(e.first);
      a.groupInfos.push_back(e.second);
    }
    tae.anims.push_back(a);
    bytes_ = Bundle({{u"\\cut0000\\c.sibcam", Camera(30)},
                     {u"\\cut0000\\parts.hkx", gwtools::WriteHkx(gwtools::SkeletonFile(sk))},
                     {u"scene.tae", gwtools::WriteTae(tae)}});
    data_ = std::make_unique<RemoScnDat>(bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"scn000004");
    RemoServices services = fakes_.Services();
    services.world = &world_;
    scene_ = std::make_unique<RemoScnIns>(data_.get(), owner, services);
    return *scene_;
  }
  const RemoPartsIns* Part(int index) const {
    // Parts exist only while a cut is running. The result is null before the first Advance and
    // after the scene has ended, and a pointer fetched earlier must not be used past the end of
    // its cut.
    const RemoMdlIns* m = scene_->GetCurrentCut() ? scene_->GetCurrentCut()->GetModel(0) : nullptr;
    return m ? m->GetPart(index) : nullptr;
  }
  PartWorld world_;
};

TEST_F(RemoPartEventTest, PartsResolveTheirAreaAndBlock) {
  RemoScnIns& s = MakeParts({});
  s.SetUp(77, 1);
  s.Advance(0.1f);
  ASSERT_EQ(s.GetCurrentCut()->GetModelCount(), 1);
  ASSERT_EQ(s.GetCurrentCut()->GetModel(0)->GetPartCount(), 3);
  // Part 0 has no place in its name and takes the cut's index 3, area 10 and block 2. Part 1 names
  // area 10 itself and keeps the index, while part 2 names area 11, which the world knows as index
  // 5.
  struct Case {
    int part, areaIndex, areaNo, blockNo;
  } cases[] = {{0, 3, 10, 2}, {1, 3, 10, 1}, {2, 5, 11, 3}};
  for (const Case& c : cases) {
    const RemoPartsIns* p = Part(c.part);
    EXPECT_EQ(p->GetAreaIndex(), c.areaIndex) << c.part;
    EXPECT_EQ(p->GetAreaNo(), c.areaNo) << c.part;
    EXPECT_EQ(p->GetBlockNo(), c.blockNo) << c.part;
    EXPECT_FLOAT_EQ(p->GetBlockMatrix().m[3][0], 50.0f) << "every part takes the cut's block matrix";
  }
  ASSERT_NE(s.GetCurrentCut()->GetHkx(0)->GetPose(), nullptr);
  const Mtx44& w = Part(0)->GetWorldMatrix();
  EXPECT_NEAR(w.m[3][0], 51.0f, 1e-4f) << "the root bone's pose placed in the block";
  EXPECT_NEAR(w.m[3][1], 2.0f, 1e-4f);
  EXPECT_NEAR(w.m[3][2], 3.0f, 1e-4f);
  EXPECT_NEAR(w.m[0][0], 1.0f, 1e-4f);
}

TEST_F(RemoPartEventTest, SoundEventsFindTheirPartAndBuildTheId) {
  const auto c1234 = Target(0, 1234, 0, -1, 0);  // the cut's area and block
  RemoScnIns& s = MakeParts({{Ev(0.0f, 0.5f, 128, {9, 123456, 0, 0xFFFFFFFFu}), c1234},
                             {Ev(0.0f, 0.5f, 130, {9, 123456, 0, 0xFFFFFFFFu}), c1234},
                             {Ev(0.0f, 0.5f, 128, {2, 5, 0, 0xFFFFFFFFu}), Target(0, 1234, 0, 3, 0)},
                             {Ev(0.0f, 0.5f, 128, {2, 6, 0, 0xFFFFFFFFu}), gwtools::TaeGroupInfoDesc()},
                             {Ev(0.0f, 0.5f, 128, {2, 7, 0}), c1234}});  // block too short
  // Type 9 turns into type 1 even without an equipment number, but the id stays 123456. Only two
  // of the five events sound: the others name a wrong block, have no target or bring three words
  // where four are needed.
  s.Advance(0.1f);  // before set-up: no equipment sound number, body type 1
  s.Advance(0.1f);  // one-shots fire on begin only
  ASSERT_EQ(fakes_.sound.plays.size(), 2u);
  EXPECT_EQ(fakes_.sound.plays[0].type, 1);
  EXPECT_EQ(fakes_.sound.plays[0].number, 123456);
  EXPECT_EQ(fakes_.sound.plays[1].number, 123456);

  fakes_.sound.plays.clear();
  s.ReleaseRunningCut();
  // A new scene over the same data lets the events begin again, this time after SetUp has supplied
  // body type 0 and sound number 7.
  scene_ = std::make_unique<RemoScnIns>(data_.get(), nullptr, [&] {
    RemoServices v = fakes_.Services();
    v.world = &world_;
    return v;
  }());
  scene_->SetUp(77, 1);
  scene_->Advance(0.1f);
  ASSERT_EQ(fakes_.sound.plays.size(), 2u) << "wrong block, no group record and a short block do nothing";
  EXPECT_EQ(fakes_.sound.plays[0].type, 1);
  EXPECT_EQ(fakes_.sound.plays[0].number, 123407);
  EXPECT_EQ(fakes_.sound.plays[1].number, 123408) << "event 130 adds 1 for body type 0";
}

TEST_F(RemoPartEventTest, DrawStateEventsSetThePartForTheStep) {
  const auto map = Target(2, 2000, 0, 1, 10);  // "m2000b1_0000" against M2000B1_0000
  const auto obj = Target(1, 100, 0, 3, 11);
  RemoScnIns& s = MakeParts({{Ev(0.0f, 1.0f, 160, {0x00FF}), map},
                             {Ev(0.0f, 1.0f, 168, {0xFF0003}), map},
                             {Ev(0.0f, 1.0f, 168, {0xFF0016}), obj},  // mode 22: ignored
                             {Ev(0.0f, 1.0f, 176, {Pair(1, 2), Pair(-1, 3), Pair(4, -1)}), map},
                             {Ev(0.0f, 0.5f, 181, {Pair(7, 8)}), obj},
                             {Ev(0.0f, 0.5f, 183, {9}), obj},
                             {Ev(0.0f, 0.5f, 183, {0xFFFFFFFFu}), map},
                             {Ev(0.0f, 1.0f, 102, {4, 0, 0xFFFFFFFFu, 1}), obj},
                             {Ev(0.0f, 1.0f, 102, {4, 0, 0xFFFFFFFFu, 3}), obj}});  // kind 3: ignored
  s.SetUp(77, 1);
  s.Advance(0.25f);
  const RemoPartsIns* m = Part(1);
  const RemoPartsIns* o = Part(2);
  ASSERT_TRUE(m && o);
  // Event 160 holds the opacity at both ends as bytes, here 255 first and 0 after it. A quarter of
  // the way through it is 1 - 0.25 = 0.75. Event 168 holds its mode in the low byte and here
  // raises the intensity from 0 to 1.
  EXPECT_NEAR(m->opacity, 0.75f, 1e-5f) << "from 1 to 0 by progress";
  EXPECT_EQ(m->effectMode, 3);
  EXPECT_NEAR(m->effectIntensity, 0.25f, 1e-5f);
  EXPECT_EQ(o->effectMode, 0);
  // Event 176 carries one pair for each of the three slots, so Pair(1, 2) becomes 0x301 and 0x302
  // with area index 3. Event 181 carries a single pair and sets only the second slot.
  EXPECT_EQ(m->GetBlend(0).idA, 0x301);
  EXPECT_EQ(m->GetBlend(0).idB, 0x302);
  EXPECT_EQ(m->GetBlend(1).idA, -1) << "a negative id takes the default";
  EXPECT_EQ(m->GetBlend(1).idB, 0x303);
  EXPECT_EQ(m->GetBlend(2).idA, 0x304);
  EXPECT_NEAR(m->GetBlend(0).progress, 0.25f, 1e-5f);
  EXPECT_NEAR(m->GetBlend(0).length, 1.0f, 1e-5f);
  EXPECT_NEAR(m->GetBlend(0).elapsed, 0.25f, 1e-5f);
  // The object lies in area 11 with index 5, so its id 7 becomes 0x507, while the light of the
  // same object gets 0x304 from the cut's index 3.
  EXPECT_EQ(o->GetBlend(1).idA, 0x507) << "part ids use the part's own area index";
  EXPECT_EQ(o->GetBlend(0).idA, -1);
  EXPECT_EQ(o->drawParamGroup, 9);
  EXPECT_EQ(m->drawParamGroup, -1) << "a negative group keeps the current one";
  ASSERT_EQ(fakes_.light.allocs.size(), 1u);
  EXPECT_EQ(fakes_.light.allocs[0].first, 0x304) << "light ids use the cut's area index";
  EXPECT_EQ(fakes_.light.allocs[0].second, 2);

  s.Advance(0.5f);
  s.Advance(0.1f);  // past the object's events: its step state is back to the defaults
  // The step to 0.75 s still overlapped the events that end at 0.5 s; only the one after it finds
  // none. The state of a part is rebuilt each step, so nothing set by an event outlasts it.
  EXPECT_EQ(o->GetBlend(1).idA, -1);
  EXPECT_EQ(o->drawParamGroup, -1);
}

TEST_F(RemoPartEventTest, PartMarkersWithTheDisplaySwitch) {
  RemoScnIns& s = MakeParts({});
  s.GetPlayIns().dispParts = true;
  s.Advance(0.1f);
  ASSERT_EQ(fakes_.draw.markers.size(), 3u);
  EXPECT_EQ(fakes_.draw.markers[1], "A10_01_M2000B1_0000");
}

// ---- parts bound to the world ----

RemoLayoutPart Placed(int kind, void* instance) {
  // Sets only the kind and the instance. Names, draw bytes and the hit reference keep the defaults
  // of RemoLayoutPart, and tests that need them fill them in afterwards.
  RemoLayoutPart p;
  p.kind = kind;
  p.instance = instance;
  return p;
}

TEST_F(RemoPartEventTest, PartsBindToPlacedThingsAndHideTheWorldsOwn) {
  int piece = 0, object = 0, other = 0;
  // A cut can end by running past its length, 0.1 + 1.0 s here, or by being released midway. Both
  // ways have to show the hidden things again, exactly once, or the world would be left without
  // them after the scene.
  for (bool skipped : {false, true}) {
    world_.visibility.clear();
    world_.layout = {{10, 1, "m2000b1_0000", Placed(0, &piece)},   // matched without regard to case
                     {10, 1, "m2000B1_0000", Placed(0, &other)},   // only the first match binds
                     {11, 3, "o0100_0000", Placed(1, &object)},
                     {10, 2, "c1234_0000", Placed(4, nullptr)}};
    RemoScnIns& s = MakeParts({});
    s.SetUp(77, 1);
    s.SetUpCuts(77);
    s.Advance(0.1f);
    const RemoPartsIns* chr = Part(0);
    const RemoPartsIns* map = Part(1);
    const RemoPartsIns* obj = Part(2);
    EXPECT_EQ(map->GetBoundInstance(), &piece);
    // The membership follows the kind of the placed thing: 1 for a map piece, 0 for an object, and
    // 2 for a hit, as the next test shows.
    EXPECT_EQ(map->GetDrawGroupMembership(), 1);
    EXPECT_EQ(obj->GetBoundInstance(), &object);
    EXPECT_EQ(obj->GetDrawGroupMembership(), 0);
    EXPECT_EQ(chr->GetBoundInstance(), &world_.player) << "kind 4 binds the player of the handle";
    EXPECT_EQ(chr->GetLayoutPart().kind, 4);
    ASSERT_EQ(world_.visibility.size(), 2u) << "the cut start hides the map piece and the object only";
    EXPECT_EQ(world_.visibility[0], std::make_pair(static_cast<void*>(&piece), false));
    EXPECT_EQ(world_.visibility[1], std::make_pair(static_cast<void*>(&object), false));
    if (skipped) {
      s.ReleaseRunningCut();
    } else {
      s.Advance(1.0f);
    }
    EXPECT_TRUE(s.IsFinished());
    ASSERT_EQ(world_.visibility.size(), 4u) << "skipped " << skipped;
    EXPECT_EQ(world_.visibility[2], std::make_pair(static_cast<void*>(&piece), true));
    EXPECT_EQ(world_.visibility[3], std::make_pair(static_cast<void*>(&object), true));
    scene_.reset();
    EXPECT_EQ(world_.visibility.size(), 4u) << "an ended cut restores nothing twice";
  }
}

TEST_F(RemoPartEventTest, HitPartBecomesTheCutsHitAndUnmatchedPartsStayUnbound) {
  int hit = 0;
  // The hit stands under the name of the map piece part, so it is the kind in the layout, not the
  // name of the bone, that decides what a part is bound to. "c9999_0000" matches no part and
  // leaves the character unbound.
  world_.layout = {{10, 1, "M2000B1_0000", Placed(5, &hit)}, {10, 2, "c9999_0000", Placed(2, &hit)}};
  RemoScnIns& s = MakeParts({});
  s.SetUp(77, 1);
  s.SetUpCuts(77);
  s.Advance(0.1f);
  EXPECT_EQ(Part(1)->GetDrawGroupMembership(), 2);
  EXPECT_EQ(s.GetCurrentCut()->GetHitIns(), &hit);
  EXPECT_EQ(s.GetCurrentHit(), &hit);
  DbgMenuEzCbItem<RemoScnIns> label(&s, nullptr, &RemoScnIns::DrawDebugLabel, RemoScnIns::kLabelHitIns);
  EXPECT_EQ(Drawn(&label), u"DispHitIns《h0001B2_0003》");
  EXPECT_FALSE(Part(0)->IsBound()) << "no layout part of its name";
  EXPECT_FALSE(Part(2)->IsBound()) << "its block holds no layout";
  EXPECT_TRUE(world_.visibility.empty()) << "a hit is not hidden";
  scene_.reset();
  // The scene going mid-cut shows a hidden map piece again.
  int piece = 0;
  world_.layout = {{10, 1, "m2000b1_0000", Placed(0, &piece)}};
  MakeParts({});
  scene_->SetUp(77, 1);
  scene_->SetUpCuts(77);
  scene_->Advance(0.1f);
  // The scene is destroyed while its cut is still running, without a release before it. The
  // destructor itself has to show the map piece again.
  scene_.reset();
  ASSERT_EQ(world_.visibility.size(), 2u);
  EXPECT_EQ(world_.visibility[1], std::make_pair(static_cast<void*>(&piece), true));
}

TEST_F(RemoPartEventTest, KindEventsSetEveryPartBoundToThatKind) {
  int chr = 0, piece = 0, object = 0;
  world_.layout = {{10, 2, "c1234_0000", Placed(2, &chr)},
                   {10, 1, "m2000b1_0000", Placed(0, &piece)},
                   {11, 3, "o0100_0000", Placed(9, &object)}};
  // These events carry no target. They go by the kind of the thing a part is bound to, so one
  // event reaches every part of that kind.
  const gwtools::TaeGroupInfoDesc none;
  struct Case {
    gwtools::TaeEventDesc event;
    int part, slot, idA, idB;  // what one part's slot holds after the step
  } cases[] = {
      {Ev(0.0f, 1.0f, 208, {Pair(1, 2), Pair(3, -1), Pair(5, 6)}), 0, 1, 0x303, -1},
      {Ev(0.0f, 1.0f, 210, {Pair(7, 8), Pair(9, 10), Pair(11, 12)}), 1, 2, 0x30B, 0x30C},
      {Ev(0.0f, 1.0f, 225, {Pair(13, 14)}), 2, 1, 0x50D, 0x50E},
      {Ev(0.0f, 1.0f, 233, {Pair(15, 16)}), 1, 1, 0x30F, 0x310},
      {Ev(0.0f, 1.0f, 218, {Pair(17, 18)}), 0, 2, 0x311, 0x312},
  };
  std::vector<std::pair<gwtools::TaeEventDesc, gwtools::TaeGroupInfoDesc>> events;
  // The order matters: event 210 sets all three slots of the map piece and 233 then overwrites the
  // second one, so 0x30F is expected there and not 0x309. Likewise 218 replaces what 208 put in
  // the character's third slot.
  for (const Case& c : cases) events.push_back({c.event, none});
  events.push_back({Ev(0.0f, 1.0f, 219, {4}), none});
  events.push_back({Ev(0.0f, 1.0f, 219, {0xFFFFFFFFu}), none});  // negative: keeps
  events.push_back({Ev(0.0f, 1.0f, 224, {Pair(1, 1)}), none});
  RemoScnIns& s = MakeParts(events);
  s.SetUp(77, 1);
  s.SetUpCuts(77);
  s.Advance(0.25f);
  for (const Case& c : cases) {
    const RemoDrawParamBlend& b = Part(c.part)->GetBlend(c.slot);
    EXPECT_EQ(b.idA, c.idA) << c.event.type;
    EXPECT_EQ(b.idB, c.idB) << c.event.type;
    EXPECT_NEAR(b.progress, 0.25f, 1e-5f) << c.event.type;
  }
  EXPECT_EQ(Part(2)->GetBlend(0).idA, 0x501) << "224 reaches the dummy object (kind 9)";
  EXPECT_EQ(Part(0)->GetBlend(0).idA, 0x301) << "208's slot 1";
  EXPECT_EQ(Part(1)->GetBlend(0).idA, 0x307) << "character events leave map pieces alone";
  EXPECT_EQ(Part(0)->drawParamGroup, 4);
  EXPECT_EQ(Part(1)->drawParamGroup, -1);
  // Unbound parts take nothing.
  scene_.reset();
  world_.layout.clear();
  RemoScnIns& unbound = MakeParts(events);
  unbound.SetUp(77, 1);
  unbound.SetUpCuts(77);
  unbound.Advance(0.25f);
  // Without a layout no part has a kind, so events that go by kind find nobody and the slots keep
  // -1.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Part(p)->GetBlend(1).idA, -1) << p;
  EXPECT_EQ(Part(0)->drawParamGroup, -1);
}

TEST(RemoParts, DrawFlagsFromLayoutBytes) {
  const tl_uint8 preset[4] = {0xFF, 0xFF, 0x0C, 0x99};
  struct Case {
    int kind;
    std::vector<int> set;  // draw bytes set to 1 (13 gets 5)
    tl_uint8 want[4];
  } cases[] = {
      {0, {}, {0x30, 0xBF, 0x0C, 0}},
      {0, {15, 16, 17, 18, 19, 20, 21, 13}, {0xFE, 0xFF, 0, 5}},
      {1, {16, 19}, {0xB4, 0xBF, 0x0C, 0}},
      {9, {21}, {0x30, 0xBF, 0, 0}},
      {2, {}, {0x60, 0x33, 15, 63}},
      {4, {15, 16, 17, 20, 21, 13}, {0x6E, 0x73, 0, 63}},
      {10, {17}, {0x68, 0x33, 15, 63}},
  };
  for (const Case& c : cases) {
    tl_uint8 bytes[22] = {};
    for (int i : c.set) bytes[i] = i == 13 ? 5 : 1;
    tl_uint8 out[4] = {};
    // Objects and map pieces start from {0x30, 0xBF, 0x0C, 0} with this preset, and the kinds 2, 4
    // and 10 from {0x60, 0x33, 15, 63}. Single draw bytes then add bits: for kind 1, byte 16 adds
    // 0x04 and byte 19 adds 0x80, so 0x30 becomes 0xB4. Byte 21 clears the third flag, and byte 13
    // is the fourth flag of kinds 0 and 1.
    RemoDrawFlags(c.kind, preset, bytes, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.want[i]) << "kind " << c.kind << " byte " << i;
  }
}

TEST(RemoParts, ModelFilePaths) {
  // The names come from scene data and become part of a path, so an empty name or one with path
  // characters, as in "../o0100", "c1234:x" or "m10/..", gives no file. A hit has no model file at
  // all.
  struct Case {
    int kind;
    const char* map;
    const char* model;
    const char* want;  // null: no file
  } cases[] = {
      {0, "m10_02_00_00", "m2000B1", "map:/m10_02_00_00/A10.flver"},  // shorter than 8: the area's
      {0, "m10_02_00_00", "m2000B1x", "map:/m10_02_00_00/m2000B1x.flver"},
      {1, "", "o0100", "obj:/o0100.objbnd"},
      {2, "", "c1234", "chr:/c1234.chrbnd"},
      {4, "", "c0000", "chr:/c0000.chrbnd"},
      {10, "", "c5000", "chr:/c5000.chrbnd"},
      {5, "", "h0001", nullptr},
      {1, "", "../o0100", nullptr},
      {2, "", "c1234:x", nullptr},
      {1, "", "", nullptr},
      {0, "m10/..", "m2000B1x", nullptr},
  };
  for (const Case& c : cases) {
    char out[64];
    const bool ok = RemoPartFilePath(c.kind, c.map, c.model, 10, out, sizeof(out));
    EXPECT_EQ(ok, c.want != nullptr) << c.model;
    if (ok && c.want) {
      EXPECT_STREQ(out, c.want);
    }
  }
  char small[8];
  // "obj:/o0100.objbnd" does not fit in 8 characters, so the call fails and gives no shortened
  // path.
  EXPECT_FALSE(RemoPartFilePath(1, "", "o0100", 10, small, sizeof(small)));
}

TEST_F(RemoPartEventTest, PartsWaitForTheirBlockAndFilesAndKeepTheCutsHit) {
  int hit = 0, piece = 0;
  RemoLayoutPart map = Placed(0, &piece);
  // The copies leave out the terminating zero and rely on the name arrays of a new RemoLayoutPart
  // being zero.
  std::memcpy(map.modelName, "m2000B1", 7);
  std::memcpy(map.mapName, "m10_01_00_00", 12);
  RemoLayoutPart chr = Placed(5, &hit);
  std::memcpy(chr.modelName, "h0001", 5);
  world_.layout = {{10, 1, "m2000b1_0000", map}, {10, 2, "c1234_0000", chr}};
  int other = 0;
  world_.kept[0] = &other;
  // The search for the hit stops at the first empty slot, which is slot 1, so the entry in slot 2
  // is not seen and the hit is stored again. On the next polls it is found in slot 1, and slot 3
  // stays empty.
  world_.kept[2] = &hit;  // after the first empty slot: the hit goes into slot 1 as well
  RemoScnIns& s = MakeParts({});
  s.SetUp(77, 1);
  EXPECT_TRUE(s.PollReady(1)) << "unbound parts wait for nothing";
  s.SetUpCuts(77);
  EXPECT_FALSE(s.PollReady(1));
  EXPECT_EQ(world_.blockRequests, std::vector<std::string>{"10_1"}) << "only the part in a foreign block asks";
  EXPECT_TRUE(world_.fileRequests.empty()) << "no file before its block is loaded";
  EXPECT_EQ(world_.kept[1], &hit);
  world_.blocksLoaded = true;
  // The block is there now, so this poll requests the file and still has to wait for it. The next
  // poll must wait on the same handle and not request the file again.
  EXPECT_FALSE(s.PollReady(1));
  EXPECT_FALSE(s.PollReady(1));
  EXPECT_EQ(world_.fileRequests, std::vector<std::string>{"map:/m10_01_00_00/A10.flver"}) << "requested once";
  world_.filesLoaded = true;
  EXPECT_TRUE(s.PollReady(1));
  s.Advance(0.1f);
  s.PollReady(1);
  EXPECT_EQ(world_.current, &hit);
  EXPECT_EQ(world_.kept[3], nullptr) << "a hit kept already is not added again";
  scene_.reset();
  // One file was requested, so it has to be released once when the scene goes.
  EXPECT_EQ(world_.released, 1);
}

TEST_F(RemoPartEventTest, MapPieceModelIsCreatedShownAndPushed) {
  int piece = 0;
  RemoLayoutPart map = Placed(0, &piece);
  std::memcpy(map.modelName, "m2000B1", 7);
  // Bytes 4 to 6 are the default ids of the three slots, here 0x301 to 0x303 with area index 3.
  // Byte 16 turns the preset's 0x30 into 0x34, and byte 13 becomes the fourth flag.
  map.drawBytes[4] = 1, map.drawBytes[5] = 2, map.drawBytes[6] = 3, map.drawBytes[16] = 1, map.drawBytes[13] = 4;
  world_.layout = {{10, 1, "m2000b1_0000", map}};
  fakes_.model.resources = {"A10"};
  fakes_.model.bones = {"x", "A10"};
  struct GroupOwner : RemoScnOwner {
    tl_int32 GetCutStartValue() const override { return 42; }
    tl_uint32 GetDrawGroup() const override { return 0x90; }
  } owner;
  // Sounds at the model's dummy polygon 200, and at a dummy polygon it lacks (the part).
  const auto pieceTarget = Target(2, 2000, 0, 1, 10);
  RemoScnIns& s = MakeParts({{Ev(0.0f, 0.5f, 128, {2, 5, 200, 0xFFFFFFFFu}), pieceTarget},
                             {Ev(0.0f, 0.5f, 128, {2, 6, 7, 0xFFFFFFFFu}), pieceTarget},
                             {Ev(0.0f, 1.0f, 168, {0xFF0003}), pieceTarget}},
                            &owner);
  s.SetUp(77, 1);
  s.SetUpCuts(77);
  s.Start(1);
  ASSERT_EQ(fakes_.model.made.size(), 1u) << "only the bound part has a model";
  const FakeModels::Made& m = *fakes_.model.made[0];
  EXPECT_EQ(m.name, "A10") << "a model name shorter than 8 gives the area's";
  EXPECT_EQ(m.mask, 16u);
  const tl_uint8 flags[4] = {0x34, 0x05, 0x0C, 4};
  EXPECT_EQ(std::memcmp(m.flags, flags, 4), 0);
  // Start creates the model hidden. It is shown only when its cut begins, so a model made for a
  // later cut does not appear early.
  EXPECT_FALSE(m.visible);
  // Both lists are emptied together, so the indices below count from the first Advance and codes
  // still match their payloads.
  fakes_.draw.commands.clear();
  fakes_.draw.payloads.clear();
  s.Advance(0.1f);
  EXPECT_TRUE(m.visible);
  ASSERT_NE(Part(1), nullptr);
  EXPECT_EQ(Part(1)->GetModelBoneDriver(0), -1);
  EXPECT_EQ(Part(1)->GetModelBoneDriver(1), 2) << "the root drives a10, case ignored";
  ASSERT_EQ(fakes_.model.boneMatrices.count(1), 1u);
  EXPECT_EQ(fakes_.model.boneMatrices.size(), 1u);
  EXPECT_NEAR(fakes_.model.boneMatrices[1].m[3][0], 50.0f, 1e-4f) << "posed in the block";
  const RemoPartsIns* part = Part(1);
  EXPECT_EQ(part->GetDefaultId(0), 0x301);
  EXPECT_EQ(part->GetDefaultId(2), 0x303);
  EXPECT_EQ(m.area, 3) << "the model takes the slot-1 id's area and the ids' low bytes";
  EXPECT_EQ(m.low[0], 1);
  EXPECT_EQ(m.low[2], 3);
  // The owner's value, the cut start's push and the step's push.
  ASSERT_EQ(fakes_.draw.commands.size(), 5u);
  EXPECT_EQ(fakes_.draw.commands[0], 0x8059u);
  EXPECT_EQ(fakes_.draw.commands[1], 0x803Eu);
  EXPECT_EQ(fakes_.draw.commands[2], 0x8042u);
  EXPECT_EQ(fakes_.draw.commands[3], 0x803Eu);
  // The log is in decimal: 0x90 is group 144 and 0x51 is entity 81.
  EXPECT_EQ(fakes_.draw.groups, std::vector<std::string>{"+144 81"}) << "a map piece joins the owner's group once";
  ASSERT_EQ(fakes_.sound.plays.size(), 2u);
  EXPECT_FLOAT_EQ(fakes_.sound.plays[0].x, 900.0f) << "at the dummy polygon";
  EXPECT_NEAR(fakes_.sound.plays[1].x, 50.0f, 1e-4f) << "at the part";
  ASSERT_EQ(m.effects.size(), 1u) << "the model hears of a changed effect mode only";
  EXPECT_EQ(m.effects[0].first, 3);
  EXPECT_NEAR(m.effects[0].second, 0.1f, 1e-5f);
  const std::vector<tl_uint8>& blends = fakes_.draw.payloads[3];
  // The payload is the entity in 4 bytes and then 16 bytes for each of three slots, 4 + 3 * 16 =
  // 52. The second slot therefore begins at 4 + 16, where its first id is read.
  ASSERT_EQ(blends.size(), 52u);
  tl_uint32 entity;
  tl_int16 id;
  std::memcpy(&entity, blends.data(), 4);
  std::memcpy(&id, blends.data() + 4 + 16, 2);
  EXPECT_EQ(entity, 0x51u);
  EXPECT_EQ(id, 0x302) << "slot 2 id A is its default";
  const std::vector<tl_uint8>& own = fakes_.draw.payloads[4];
  ASSERT_EQ(own.size(), 10u);
  tl_float32 value;
  tl_int16 group;
  std::memcpy(&value, own.data() + 4, 4);
  std::memcpy(&group, own.data() + 8, 2);
  EXPECT_FLOAT_EQ(value, -1.0f);
  EXPECT_EQ(group, -1);
  s.Advance(1.0f);
  EXPECT_FALSE(m.visible) << "hidden at the cut end";
  EXPECT_EQ(fakes_.draw.groups, (std::vector<std::string>{"+144 81", "-144 81"})) << "and out of the group";
  scene_.reset();
  EXPECT_TRUE(m.released);
  EXPECT_EQ(fakes_.draw.groups.size(), 2u) << "not removed twice";
}

TEST_F(RemoPartEventTest, CharacterModelOverItsLayoutModelWithItsBones) {
  int chr = 0;
  RemoLayoutPart c = Placed(2, &chr);
  std::memcpy(c.modelName, "c1234", 5);
  c.drawBytes[20] = 1;
  c.drawBytes[4] = 0xFF;  // -1: no entry
  world_.layout = {{10, 2, "c1234_0000", c}};
  fakes_.model.resources = {"c1234"};
  // The order differs from the skeleton on purpose, so matching by position would fail. The last
  // bone carries the full skeleton name and must stay without a driver, because bones are matched
  // after the part's name has been taken off.
  fakes_.model.bones = {"Head", "master", "c1234_0000_Head"};
  world_.ownModel = 5678;
  {
    RemoScnIns& s = MakeParts({{Ev(0.0f, 1.0f, 160, {0x00FF}), Target(0, 1234, 0, -1, 0)}});
    s.SetUp(77, 1);
    s.SetUpCuts(77);
    world_.fileRequests.clear();
    // The files never load in this test, so the poll keeps answering false. Start nevertheless
    // creates the model, since it does not depend on the result of the poll.
    EXPECT_FALSE(s.PollReady(1));
    s.Start(1);
    EXPECT_EQ(world_.fileRequests, (std::vector<std::string>{"chr:/c1234.chrbnd", "chr:/c5678.chrbnd"}))
        << "the layout model's binder and that of the character's own model number";
    ASSERT_EQ(fakes_.model.made.size(), 1u);
    const FakeModels::Made& m = *fakes_.model.made[0];
    EXPECT_EQ(m.name, "c1234");
    EXPECT_EQ(m.mask, 64u);
    const tl_uint8 flags[4] = {0x60, 0x73, 15, 63};
    EXPECT_EQ(std::memcmp(m.flags, flags, 4), 0);
    s.Advance(0.1f);
    EXPECT_TRUE(m.visible);
    EXPECT_EQ(Part(0)->GetModelBoneDriver(0), 1) << "c1234_0000_Head drives Head";
    EXPECT_EQ(Part(0)->GetModelBoneDriver(1), 0) << "the root drives master";
    EXPECT_EQ(Part(0)->GetModelBoneDriver(2), -1);
    EXPECT_EQ(Part(0)->GetDefaultId(0), -1);
    EXPECT_EQ(m.area, -1) << "no slot-1 id: no area";
    // The low byte of -1 is 0xFF, so the model is given 255 for a slot without an id.
    EXPECT_EQ(m.low[0], 255);
    ASSERT_EQ(m.opacities.size(), 1u) << "the model hears of a changed opacity only";
    EXPECT_NEAR(m.opacities[0], 0.9f, 1e-5f);
  }
  // Standing on a hit of its block, the character takes the hit's ids.
  RemoLayoutPart hit = Placed(5, nullptr);
  hit.drawBytes[4] = 7, hit.drawBytes[5] = 8, hit.drawBytes[6] = 9;
  world_.partsAt = {{3, hit}, {4, Placed(1, nullptr)}};
  for (int ref : {3, 4}) {
    // Index 3 in the block's parts list is a hit, index 4 an object. Only the hit lends its bytes:
    // 7 becomes 0x307 and 9 becomes 0x309. With the object, the character's own byte 6 is 0, which
    // is a valid id and gives 0x300, unlike the -1 in byte 4.
    world_.layout[0].part.hitRef = ref;
    world_.assembled = false;
    scene_.reset();
    fakes_.model.made.clear();
    RemoScnIns& s = MakeParts({});
    s.SetUp(77, 1);
    s.SetUpCuts(77);
    s.Start(1);
    s.Advance(0.1f);
    // A part there that is no hit leaves the character its own bytes (slot 1 -1, slot 3 0).
    EXPECT_EQ(Part(0)->GetDefaultId(0), ref == 3 ? 0x307 : -1) << ref;
    EXPECT_EQ(Part(0)->GetDefaultId(2), ref == 3 ? 0x309 : 0x300) << ref;
  }
}

TEST_F(RemoPartEventTest, AssembledCharacterWearsItsEquipment) {
  world_.assembled = true;
  RemoLayoutPart player = Placed(4, nullptr);  // the player
  std::memcpy(player.modelName, "c1234", 5);
  world_.layout = {{10, 2, "c1234_0000", player}};
  fakes_.model.bones = {"master", "Head"};
  const auto chr = Target(0, 1234, 0, -1, 0);
  // Without "c0000" the layout's model stands in, and nothing is worn.
  fakes_.model.resources = {"c1234"};
  fakes_.model.partsPresent = true;
  MakeParts({});
  scene_->SetUp(77, 1);
  scene_->SetUpCuts(77);
  EXPECT_TRUE(scene_->PollReady(1));
  EXPECT_TRUE(world_.fileRequests.empty()) << "the player's form loads parts, not binders";
  scene_->Start(1);
  ASSERT_EQ(fakes_.model.made.size(), 1u);
  EXPECT_EQ(fakes_.model.made[0]->name, "c1234");

  scene_.reset();
  fakes_.model.made.clear();
  fakes_.model.asmLog.clear();
  // The count has to start again from 0, because the check below wants exactly one resource for
  // the second scene however often it is polled.
  fakes_.model.asmResources = 0;
  fakes_.model.partsPresent = false;
  fakes_.model.resources = {"c0000"};
  RemoScnIns& s = MakeParts({{Ev(0.0f, 1.0f, 162, {3}), chr}, {Ev(0.0f, 1.0f, 161, {}), chr}});
  s.SetUp(77, 1);
  s.SetUpCuts(77);
  EXPECT_FALSE(s.PollReady(1));
  EXPECT_FALSE(s.PollReady(1));
  EXPECT_EQ(fakes_.model.asmResources, 1) << "one part resource, asked every poll";
  fakes_.model.partsPresent = true;
  EXPECT_TRUE(s.PollReady(1));
  s.Start(1);
  ASSERT_EQ(fakes_.model.made.size(), 2u);
  EXPECT_EQ(fakes_.model.made[0]->name, "c0000");
  EXPECT_EQ(fakes_.model.made[1]->name, "assembled");
  EXPECT_EQ(fakes_.model.made[1]->area, fakes_.model.made[0]->area) << "the same draw parameters";
  s.Advance(0.1f);
  EXPECT_TRUE(fakes_.model.made[0]->visible);
  EXPECT_TRUE(fakes_.model.made[1]->visible);
  EXPECT_GT(fakes_.model.made[1]->updates, 0) << "pushed with the body";
  // The player disappears between two steps. The assembled model must still be posed, now without
  // a character to read from, which the log shows as "pose none".
  world_.playerGone = true;
  s.Advance(0.1f);
  // Three polls give three requests. The pose is logged with 1/30 although the updates are 0.1 s
  // long. Event 161 acts only when it begins, so "apply 0" appears after the first step and not
  // after the second. Both bones are at 51: block 50 plus the root's 1, with Head at no offset
  // from the root.
  const std::vector<std::string> log = {"request",         "request", "request", "create 0 over the resource",
                                        "pose chr mode 3 0@51 1@51 1/30", "apply 0", "pose none mode 3 0@51 1@51 1/30"};
  EXPECT_EQ(fakes_.model.asmLog, log) << "the display mode of event 162 for the pose; 161 applies the equipment";
  scene_.reset();
  EXPECT_TRUE(fakes_.model.made[0]->released);
  EXPECT_TRUE(fakes_.model.made[1]->released);
  // The resource is released last, after the model that was created over it.
  EXPECT_EQ(fakes_.model.asmLog.back(), "release resource");
}

}  // namespace remoplaytest
