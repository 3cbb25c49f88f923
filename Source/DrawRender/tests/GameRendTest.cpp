// The game renderer: the draw plan recorded at construction (as a named command list),
// the per-frame update, the GPU-time switches, the cube-face plan and the debug node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/Matrix.h"
#include "Source/Draw/DrawHelpers.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/LensFlare.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnSceneEntity.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Gfx/ZarnDisplayOption.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"

namespace game_rend_test {

using namespace rendertest;
using Lines = std::vector<std::string>;
using drawtest::Packet;

// Builds the renderer on demand and turns its recorded packets into readable text. Make() comes
// first; a test then either reads Recorded() to check commands, or calls Replay() and looks at the
// live entities. A test that wants the packets of a single update calls Replay() before it, so
// that the earlier ones are out of the way.
class GameRendTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    SetCameraHGSystem(&system_);
    // The scale shows up in the scene clear of the root plan: 0.25 / 1.3 = 0.192, times 255 is 49,
    // which is the 0x31 in "Clear 1 0x313131 1 0".
    DrawEnvMan::SetColorScale(1.3f);
  }
  void TearDown() override {
    // The renderer goes before the targets its plans name. Replay() then plays the release
    // commands of both while the system is still set. The instance pointer, the no-MSAA flag and
    // the settings are static, so they are put back here or they would leak into the next test.
    delete rend_;
    rend_ = nullptr;
    delete targets_;
    RenderTargetManImp::SetInstance(nullptr);
    RenderTargetManImp::SetNoMsaa(false);
    GameRend::Settings() = GameRend::Globals();
    Replay();
    SetCameraHGSystem(nullptr);
    RenderFixture::TearDown();
  }
  void Make(bool withTargets = true) {
    if (withTargets) {
      // The targets must be installed before the renderer is built, because the constructor
      // records their handles into the plans. With withTargets false the handles are missing, and
      // the plans are recorded without them.
      targets_ = new RenderTargetManImp(&system_);
      RenderTargetManImp::SetInstance(targets_);
    }
    rend_ = new GameRend();
  }
  // Names for the handles a plan names.
  std::map<tl_uint32, std::string> Names() {
    std::map<tl_uint32, std::string> n;
    auto name = [&n](tl_uint32 h, const std::string& s) {
      // A zero handle gets no name, so an absent entity prints as a plain 0, as in "DCF 0". If two
      // entries share a handle, the later name wins.
      if (h) n[h] = s;
    };
    GameRend& r = *rend_;
    for (int i = 0; i < 6; ++i) {
      name(r.GetMsaaPlan(i, 0), "pair" + std::to_string(i) + "a");
      name(r.GetMsaaPlan(i, 1), "pair" + std::to_string(i) + "b");
      // Stages are numbered from 1, unlike the pairs and plans, which count from 0.
      name(r.GetStageMaskEntity(i + 1), "stage" + std::to_string(i + 1));
    }
    const char* plans[5] = {"zpre", "offfx", "onfx", "velocity", "lightshaft"};
    for (int i = 0; i < 5; ++i) name(r.GetPlan(i), plans[i]);
    name(r.GetGroupMaskEntity(0), "groupMain");
    name(r.GetGroupMaskEntity(1), "groupShaft");
    for (int i = 0; i < 3; ++i) name(r.GetCollectorFactory(i), std::string("coll") + "ABC"[i]);
    name(r.GetAreaScene(), "area");
    GameRendCameraSet& c = r.GetCameras();
    name(c.main->GetEntityHandle(), "camMain");
    name(c.culling->GetEntityHandle(), "camCull");
    name(c.reflection->GetEntityHandle(), "camRefl");
    for (int i = 0; i < 4; ++i) {
      // Slices that are not in use have a null camera: with the cascade setting off, shadow[0]
      // alone exists.
      if (c.shadow[i]) name(c.shadow[i]->GetEntityHandle(), "camShadow" + std::to_string(i));
    }
    name(r.GetWaterHeightSurface(), "waterSurf");
    if (LensFlare* flare = r.GetLensFlare()) {
      name(flare->GetOcclusionPlan(), "flareOcclusion");
      name(flare->GetFlarePlan(), "flareElements");
    }
    if (targets_) {
      typedef RenderTargetManImp T;
      const std::pair<T::Target, const char*> list[] = {
          {T::kShadowColorSurface, "shadowColor"}, {T::kShadowDepthSurface, "shadowDepth"},
          {T::kMsaaColor1, "msaa1"},               {T::kMsaaColor2, "msaa2"},
          {T::kMsaaDepth, "msaaDepth"},            {T::kMsaaResolveTexture, "msaaResolve"},
          {T::kSceneColorSurface, "sceneColor"},   {T::kSceneDepthSurface, "sceneDepth"},
          {T::kSecondColorSurface, "second"},      {T::kSecondColorTexture, "secondTex"},
          {T::kSceneCopyTexture, "sceneCopy"},     {T::kSceneColorTexture, "sceneColorTex"}};
      for (const auto& e : list) name(targets_->Get(e.first), e.second);
      // The text names count from one and the index from zero, so half2 is surface 1.
      name(targets_->GetHalfColorSurface(1), "half2");
      name(targets_->GetHalfColorSurface(2), "half3");
      name(targets_->GetHalfColorSurface(3), "half4");
      name(targets_->GetHalfDepthSurface(), "halfDepth");
      name(targets_->GetQuarterColorSurface(0), "reflSurf");
      name(targets_->GetQuarterDepthSurface(), "quarterDepth");
    }
    return n;
  }
  // The plan commands recorded for the plan, one line each with names for handles.
  Lines PlanLines(tl_uint32 plan, const std::vector<Packet>& packets) {
    // The first word of an appended payload is the plan command's code, and this table gives its
    // short name. A code that is not listed prints as "?", so an unexpected command breaks the
    // comparison instead of vanishing from it.
    static const std::map<tl_uint32, std::string> kCodes = {
        {0x10001, "BeginPlan"},   {0x20001, "EndPlan"},   {0x30001, "AddPlan"},      {0x10002, "BeginSurface"},
        {0x20002, "EndSurface"},  {0x10004, "BeginCam"},  {0x20004, "EndCam"},       {0x10005, "BeginScene"},
        {0x20005, "EndScene"},    {0x3000B, "Cull"},      {0x3000D, "DCF"},          {0x3000E, "Collector"},
        {0x3000F, "StageWord"},   {0x30012, "Viewport"},  {0x30016, "Scissor"},      {8, "Flush"},
        {9, "Clear"},             {26, "FlushOwn"},       {0x30014, "SurfViewport"}, {0x30017, "SurfScissor"},
        {kHGDrawPlanStretchRect, "Stretch"}};
    const auto names = Names();
    Lines out;
    for (const Packet& p : packets) {
      // One recording holds the commands for many plans, mixed with other packets. Only appends
      // aimed at the wanted plan count, and they keep their recorded order.
      if (p.target != plan || p.code != kHGCmdAppendDrawPlan) continue;
      std::vector<tl_uint32> words(p.payload.size() / 4);
      std::memcpy(words.data(), p.payload.data(), words.size() * 4);
      if (words.empty()) continue;
      const auto code = kCodes.find(words[0]);
      std::ostringstream line;
      line << (code == kCodes.end() ? "?" : code->second);
      // Here and below, trailing words that the expected text does not cover are cut off. An
      // include, for example, keeps its code and the plan's handle, which gives "AddPlan stage1".
      if (words[0] == 0x30001) words.resize(2);  // the include entity words
      if (words[0] == 0x10004) words.resize(2);
      if (words[0] == 8 && words.size() > 3) words.resize(3);  // the flush options
      if (words[0] == 26 && words.size() > 2) words.resize(2);
      if (words[0] == kHGDrawPlanStretchRect && words.size() > 3) words.resize(3);  // the rectangles and levels
      for (size_t i = 1; i < words.size(); ++i) {
        const auto n = names.find(words[i]);
        line << ' ';
        // Word 2 of a clear is the colour, easier to read in hex. Word 3 holds the bits of a
        // float, so it is copied into one before printing: 1.0 would otherwise appear as
        // 1065353216.
        if (words[0] == 9 && i == 2) {
          line << std::hex << "0x" << words[i] << std::dec;
        } else if (words[0] == 9 && i == 3) {
          float f;
          std::memcpy(&f, &words[i], 4);
          line << f;
        } else if (n != names.end() && words[0] != 0x30012 && words[0] != 0x30016 && words[0] != 0x3000F) {
          line << n->second;
        } else if (words[0] == 0x3000F) {
          line << std::hex << "0x" << words[i] << std::dec;
        } else {
          line << words[i];
        }
      }
      out.push_back(line.str());
    }
    return out;
  }
  // The last payload of the code sent to the target, as floats.
  std::vector<float> LastFloats(const std::vector<Packet>& packets, tl_uint32 code, tl_uint32 target) {
    std::vector<float> out;
    for (const Packet& p : packets) {
      if (p.code != code || p.target != target) continue;
      // Each match overwrites the one before, so the last packet wins. The result is empty when
      // nothing matched, and callers check the size before they index it.
      out.assign(p.payload.size() / 4, 0.0f);
      std::memcpy(out.data(), p.payload.data(), out.size() * 4);
    }
    return out;
  }
  // The skip byte last sent to each plan.
  std::map<tl_uint32, int> Skips(const std::vector<Packet>& packets) {
    std::map<tl_uint32, int> out;
    for (const Packet& p : packets) {
      // Code 21 carries the skip flag in its first byte. A plan that got no such packet is absent
      // from the map: at() then throws and fails the test, while operator[] would quietly read as
      // 0, "not skipped".
      if (p.code == 21 && !p.payload.empty()) out[p.target] = p.payload[0];
    }
    return out;
  }

  RenderTargetManImp* targets_ = nullptr;
  GameRend* rend_ = nullptr;
};

TEST_F(GameRendTest, TheRootPlanIsRecordedOnceInItsElevenSteps) {
  Make();
  const Lines lines = PlanLines(rend_->GetRootPlan(), Recorded());
  // Viewport and scissor words are left, top, right and bottom edges, not sizes. Each slice takes
  // one 1024 square of the 2048 map, so slice 3 reads 1024 1024 2048 2048. The order of the lines
  // is part of the check: a step moved or repeated is a failure even if the same commands are
  // present.
  const Lines expected = {
      // 1. the draw-context factory (none without a graphics manager); 2. no marker plans
      "DCF 0",
      // 3. the shadow pass, four slices of the 2048 map
      "BeginSurface shadowColor shadowDepth", "SurfViewport shadowColor", "SurfScissor shadowColor",
      "AddPlan stage1", "AddPlan groupMain", "Collector collA", "Clear 7 0xffffffff 1 255",
      "BeginCam camShadow0", "Cull camShadow0", "Viewport 0 0 1024 1024", "Scissor 0 0 1024 1024",
      "BeginScene area", "EndScene", "EndCam",
      "BeginCam camShadow1", "Cull camShadow1", "Viewport 1024 0 2048 1024", "Scissor 1024 0 2048 1024",
      "BeginScene area", "EndScene", "EndCam",
      "BeginCam camShadow2", "Cull camShadow2", "Viewport 0 1024 1024 2048", "Scissor 0 1024 1024 2048",
      "BeginScene area", "EndScene", "EndCam",
      "BeginCam camShadow3", "Cull camShadow3", "Viewport 1024 1024 2048 2048", "Scissor 1024 1024 2048 2048",
      "BeginScene area", "EndScene", "EndCam", "EndSurface",
      // 4. reflection
      "BeginSurface reflSurf quarterDepth", "SurfViewport reflSurf", "SurfScissor reflSurf", "AddPlan stage6",
      "AddPlan groupMain", "Collector collB", "Clear 7 0x404040 1 0", "BeginCam camRefl", "Cull camRefl",
      "Cull camRefl", "BeginScene area", "EndScene", "EndCam", "FlushOwn reflSurf", "EndSurface",
      // 5. water height
      "BeginSurface waterSurf halfDepth", "SurfViewport waterSurf", "SurfScissor waterSurf", "AddPlan stage5",
      "AddPlan groupMain", "Collector collA", "Clear 7 0x0 1 0", "BeginCam camMain", "Cull camCull",
      "BeginScene area", "EndScene", "EndCam", "FlushOwn waterSurf", "EndSurface",
      // 6. scene passes
      "AddPlan pair1a", "AddPlan pair1b", "Clear 7 0xffffffff 1 255", "AddPlan pair2a", "AddPlan pair2b",
      "AddPlan zpre", "AddPlan pair0a", "AddPlan pair0b", "Clear 1 0x313131 1 0", "Collector collA",
      "BeginCam camMain", "AddPlan stage3", "AddPlan groupMain", "Cull camCull", "BeginScene area", "EndScene",
      "EndCam", "AddPlan pair3a", "AddPlan pair3b", "AddPlan pair2a", "AddPlan pair2b", "AddPlan pair4a",
      "AddPlan pair4b", "AddPlan pair0a", "AddPlan pair0b", "AddPlan flareOcclusion",
      "AddPlan pair2a", "AddPlan pair2b", "AddPlan pair0a", "AddPlan pair0b", "AddPlan stage4",
      "AddPlan groupMain",
      "Collector collA", "BeginCam camMain", "Cull camCull", "BeginScene area", "EndScene", "EndCam",
      "AddPlan pair2a", "AddPlan pair2b", "AddPlan pair5a", "AddPlan pair5b",
      // 7. effects plans
      "AddPlan offfx", "AddPlan onfx",
      // 8. distortion
      "BeginSurface sceneColor sceneDepth", "SurfViewport sceneColor", "SurfScissor sceneColor",
      "Flush sceneColor sceneCopy", "StageWord 0x4000000", "BeginCam camMain", "Cull camCull", "EndCam",
      "EndSurface",
      // 9. velocity and light shaft; without an image filter the scene colour goes to the
      // screen as it stands (the default surface: none here)
      "AddPlan velocity", "AddPlan lightshaft", "Stretch sceneColorTex 0",
      // 10. the lens flare's elements over the output
      "AddPlan flareElements"};
  // Both lists are joined into one text each, so that a mismatch is reported as a difference by
  // line and not as two long vectors.
  auto join = [](const Lines& l) {
    std::string s;
    for (const std::string& x : l) s += x + "\n";
    return s;
  };
  EXPECT_EQ(join(expected), join(lines));
}

TEST_F(GameRendTest, NestedPlansAndPairsHoldTheirTargets) {
  Make();
  const std::vector<Packet> packets = Recorded();
  EXPECT_EQ((Lines{"BeginSurface msaa1 msaaDepth", "SurfViewport msaa1", "SurfScissor msaa1"}),
            PlanLines(rend_->GetMsaaPlan(0, 0), packets));
  EXPECT_EQ((Lines{"Flush sceneColor sceneCopy"}), PlanLines(rend_->GetMsaaPlan(3, 1), packets));
  EXPECT_EQ((Lines{"Flush msaa2 secondTex"}), PlanLines(rend_->GetMsaaPlan(4, 0), packets));
  // The second plan of pair 5 is empty on purpose: without multisampling there is nothing to
  // resolve, so running it does nothing.
  EXPECT_EQ((Lines{}), PlanLines(rend_->GetMsaaPlan(5, 1), packets));
  // Without an image filter to down-sample it, the resolved scene is copied to the scene
  // colour surface.
  EXPECT_EQ((Lines{"Flush msaa1 msaaResolve", "Stretch msaaResolve sceneColor"}),
            PlanLines(rend_->GetMsaaPlan(5, 0), packets));
  const Lines velocity = PlanLines(rend_->GetPlan(3), packets);
  // Guards the fixed indexes below; the highest used is 6.
  ASSERT_GE(velocity.size(), 7u);
  EXPECT_EQ("StageWord 0x600000", velocity[3]);
  EXPECT_EQ("Clear 1 0x7f7fff 1 0", velocity[6]);
  const Lines shaft = PlanLines(rend_->GetPlan(4), packets);
  ASSERT_GE(shaft.size(), 7u);
  // The light-shaft pass has its own group mask and its own collector factory, where the passes of
  // the root plan use groupMain with collA or collB.
  EXPECT_EQ("AddPlan groupShaft", shaft[4]);
  EXPECT_EQ("Collector collC", shaft[5]);
  // The second of every pair and the on-screen effects start skipped.
  auto skips = Skips(packets);
  // A plan without any skip packet would read as 0 here and so fail against 1, which means a
  // forgotten initial skip is caught too.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(1, skips[rend_->GetMsaaPlan(i, 1)]) << i;
  EXPECT_EQ(1, skips[rend_->GetPlan(2)]);
  // Mask words: stage 3 without BoundingRegion, stage 4 with its fixed bit, the main
  // group with every group.
  EXPECT_EQ(0x90100u, rend_->StageWord(3));
  EXPECT_EQ(0x11100000u, rend_->StageWord(4));
  EXPECT_EQ(0x8000007Fu, rend_->MainGroupWord());
  EXPECT_EQ(0x80000080u, rend_->LightShaftGroupWord());
  // The entities exist once the recorded commands have been played, so the factory can be looked
  // up only after this.
  Replay();
  auto* factory = Get<ZarnOTCollectorFactoryEntity>(rend_->GetCollectorFactory(1));
  ASSERT_NE(nullptr, factory);
  EXPECT_EQ(256u, factory->bucketCount);
  EXPECT_EQ(500.0f, factory->farDepth);
}

TEST_F(GameRendTest, TheEffectsManagersSceneIsDrawnInTheEffectsPassesThroughItsCollectorFactory) {
  // Stand-ins for the effects manager's entities: a scene and a collector factory.
  ZarnEntityFactory factory(&system_);
  const tl_uint32 fxScene = factory.CreateBlockScene(1, 1);
  const tl_uint32 fxCollector = CreateOTCollectorFactory(&system_, 16u, 0.0f, 1.0f, 0u, 0, 0, 0, 0u);
  Replay();
  // The callback below captures nothing, so it needs a static place to write to. That place
  // outlives the test body and is emptied before use.
  static std::vector<tl_uint32> distortionTextures;
  distortionTextures.clear();
  const GameRendEffects effects = {fxScene, fxCollector, [](tl_uint32 t) { distortionTextures.push_back(t); }};
  // The effects are set only around the construction. The renderer must keep what it needs from
  // them, since its callback is still called with 0 when it is deleted, long after the pointer
  // here was cleared.
  GameRend::SetEffects(&effects);
  Make();
  GameRend::SetEffects(nullptr);
  // The manager reads the scene copy for its distortion effects while the renderer lives.
  const tl_uint32 sceneCopy = targets_->Get(RenderTargetManImp::kSceneCopyTexture);
  ASSERT_NE(0u, sceneCopy);
  EXPECT_EQ(std::vector<tl_uint32>{sceneCopy}, distortionTextures);
  const std::vector<Packet> packets = Recorded();
  auto effectsBlocks = [&](tl_uint32 plan) {
    const Lines lines = PlanLines(plan, packets);
    int n = 0;
    // Written as i + 3 < size because size() is unsigned: size() - 3 would wrap round to a huge
    // number for a plan with fewer than three lines.
    for (size_t i = 0; i + 3 < lines.size(); ++i) {
      const std::string scene = "BeginScene " + std::to_string(fxScene);
      const std::string collector = "Collector " + std::to_string(fxCollector);
      if (lines[i] == scene && lines[i + 1] == collector && lines[i + 2] == "EndScene" && lines[i + 3] == "EndCam") ++n;
    }
    return n;
  };
  // The depth pre-pass and both effects plans: one camera block each.
  EXPECT_EQ(1, effectsBlocks(rend_->GetPlan(0)));
  EXPECT_EQ(1, effectsBlocks(rend_->GetPlan(1)));
  EXPECT_EQ(1, effectsBlocks(rend_->GetPlan(2)));
  // The root: the opaque pass and the distortion pass (not shadow, reflection, water or
  // the translucent pass); the masks take none.
  EXPECT_EQ(2, effectsBlocks(rend_->GetRootPlan()));
  EXPECT_EQ(0, effectsBlocks(rend_->GetPlan(3)));
  EXPECT_EQ(0, effectsBlocks(rend_->GetPlan(4)));
  Replay();
  // The ordering-table collectors route effect entities to the effects collector, and the
  // area scene offers the effects scene after its own list.
  for (int i = 0; i < 3; ++i) {
    auto* ot = Get<ZarnOTCollectorFactoryEntity>(rend_->GetCollectorFactory(i));
    ASSERT_NE(nullptr, ot);
    // The nested collector is compared as a live entity and not as a handle, because replaying has
    // already resolved the one into the other.
    EXPECT_EQ(M()->FindLiveEntity(fxCollector), ot->nested) << i;
  }
  auto* area = Get<ZarnAreaSceneEntity>(rend_->GetAreaScene());
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(M()->FindLiveEntity(fxScene), area->GetChild());
  // The renderer holds both while it lives: released by their owner first, they stay
  // until the renderer goes.
  TLHG::HGCommandWriter::ReleaseEntity(W(), fxScene);
  TLHG::HGCommandWriter::ReleaseEntity(W(), fxCollector);
  Replay();
  EXPECT_NE(nullptr, M()->FindLiveEntity(fxScene));
  EXPECT_NE(nullptr, M()->FindLiveEntity(fxCollector));
  delete rend_;
  // Cleared so that TearDown does not delete the renderer a second time.
  rend_ = nullptr;
  // Exactly two calls: the scene copy at construction, and 0 at destruction to tell the manager
  // that the texture is going away.
  EXPECT_EQ((std::vector<tl_uint32>{sceneCopy, 0u}), distortionTextures);
  Replay();
  EXPECT_EQ(nullptr, M()->FindLiveEntity(fxScene));
  EXPECT_EQ(nullptr, M()->FindLiveEntity(fxCollector));
}

TEST_F(GameRendTest, WithoutTheEffectsManagerNoPlanNamesAnEffectsScene) {
  Make();
  const std::vector<Packet> packets = Recorded();
  for (tl_uint32 plan : {rend_->GetRootPlan(), rend_->GetPlan(0), rend_->GetPlan(1), rend_->GetPlan(2)}) {
    // A missing scene handle is 0 and has no name, so a block recorded for it by mistake would
    // print as "BeginScene 0".
    for (const std::string& line : PlanLines(plan, packets)) EXPECT_TRUE(line != "BeginScene 0") << plan;
  }
  Replay();
  auto* ot = Get<ZarnOTCollectorFactoryEntity>(rend_->GetCollectorFactory(0));
  ASSERT_NE(nullptr, ot);
  EXPECT_EQ(nullptr, ot->nested);
  auto* area = Get<ZarnAreaSceneEntity>(rend_->GetAreaScene());
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(nullptr, area->GetChild());
}

TEST_F(GameRendTest, OneSliceCoversTheMapAndNoShadowColourClearsDepthOnly) {
  // Must be set before Make(), because the number of slices and their cameras are fixed when the
  // renderer is built. TearDown puts the setting back.
  GameRend::Settings().cascadeShadowMap = 0;
  // No targets means no shadow colour surface. That turns the first word of the shadow clear from
  // 7 into 6, with the colour, depth and last word unchanged.
  Make(false);
  EXPECT_EQ(1, rend_->GetSliceCount());
  EXPECT_NE(nullptr, rend_->GetCameras().shadow[0]);
  EXPECT_EQ(nullptr, rend_->GetCameras().shadow[1]);
  const Lines lines = PlanLines(rend_->GetRootPlan(), Recorded());
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Viewport 0 0 2048 2048"));
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Clear 6 0xffffffff 1 255"));
}

TEST_F(GameRendTest, WithoutMultisamplingEverySecondPlanRuns) {
  // Set before Make(), so that the targets are created with multisampling already off. The flag is
  // static and TearDown clears it.
  RenderTargetManImp::SetNoMsaa(true);
  Make();
  Replay();
  GameRend::Update(rend_, 1.0f / 30.0f);
  const auto skips = Skips(Recorded());
  for (int i = 0; i < 6; ++i) {
    // This is the reverse of the state left by the constructor, where the second plan of each pair
    // is skipped. The root plan includes both plans of a pair, so the skip flags alone decide
    // which of them has an effect, and exactly one of the two may run.
    EXPECT_EQ(1, skips.at(rend_->GetMsaaPlan(i, 0))) << i;
    EXPECT_EQ(0, skips.at(rend_->GetMsaaPlan(i, 1))) << i;
  }
  EXPECT_EQ(0, rend_->GetEffectiveMsaa());
}

// With the check on, an open full-screen menu skips the velocity pass and clears MSAA;
// with the check off, or the menu closed, both run.
TEST_F(GameRendTest, AFullScreenMenuSkipsTheVelocityPassAndMultisampling) {
  // Static because the query is a function without captures. The loop changes the value between
  // updates, and the renderer asks again at each one.
  static bool open = false;
  GameRend::SetFullScreenMenuQuery([] { return open; });
  Make();
  Replay();
  struct Case {
    bool open, check;
    int skipped;
  } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
  for (const Case& c : cases) {
    open = c.open;
    rend_->fullScreenMenuCheck = c.check;
    // Mode 2 forces multisampling on and is set again for each case. An effective value of 0 can
    // then come only from the menu, not from the automatic switch.
    rend_->msaaMode = 2;
    GameRend::Update(rend_, 1.0f / 30.0f);
    const auto skips = Skips(Recorded());
    EXPECT_EQ(c.skipped, skips.at(rend_->GetPlan(3))) << c.open << c.check;
    EXPECT_EQ(c.skipped ? 0 : 1, rend_->GetEffectiveMsaa()) << c.open << c.check;
    // Empties the recording, so that the skip flags of the next case come from its own update and
    // not from this one.
    Replay();
  }
  // The query is static and would otherwise stay installed for the tests that follow.
  GameRend::SetFullScreenMenuQuery(nullptr);
}

TEST_F(GameRendTest, BlendsSetsNoiseAndFadeParameters) {
  // Blend records: duration 0 completes on the first update; turning round mid-way.
  GameRendParamBlend b;
  // A negative duration takes the new id at once, without a step. Duration 0 in the next call
  // differs from it: the id changes only when Step runs.
  b.SetTarget(0x0102, -1.0f);
  EXPECT_EQ(0x0102, b.current);
  b.SetTarget(0x0203, 0.0f);
  b.Step(1.0f / 30.0f);
  EXPECT_EQ(0x0203, b.current);
  b.SetTarget(0x0304, 0.5f);
  b.Step(0.25f);
  EXPECT_FLOAT_EQ(0.5f, b.rate);
  // Going back to the id the blend came from swaps the two ends instead of starting over. Half way
  // there, current becomes 0x0304 and the rate becomes 1 - 0.5 = 0.5, so the picture does not
  // jump. The remaining half of the 0.5 s takes one more step of 0.25 s.
  b.SetTarget(0x0203, 0.5f);
  EXPECT_EQ(0x0304, b.current);
  EXPECT_FLOAT_EQ(0.5f, b.rate);
  b.Step(0.25f);
  EXPECT_EQ(0x0203, b.current);
  // The high byte is the set: 0x0B05 gives 11 and 0x0005 gives 0. A set of 12, as in 0x0C05, is
  // beyond the last one and gives -1, and so does an id with the top bit set, which is negative as
  // a signed value.
  for (auto [id, set] : std::vector<std::pair<tl_uint16, int>>{{0x8005, -1}, {0x0C05, -1}, {0x0B05, 11}, {0x0005, 0}})
    EXPECT_EQ(set, GameRendParamBlend::SetOf(id)) << id;

  Make();
  Replay();
  // With a period of three frames the counter rises on the third and sixth updates, which gives 0,
  // 0, 1, 1, 1, 2.
  rend_->noiseFrames = 3.0f;
  std::vector<tl_uint32> draws;
  for (int i = 0; i < 6; ++i) {
    GameRend::Update(rend_, 1.0f / 30.0f);
    draws.push_back(rend_->noiseDraws);
  }
  EXPECT_EQ((std::vector<tl_uint32>{0, 0, 1, 1, 1, 2}), draws);
  // The two vectors, after whatever alignment filler the packet starts with.
  std::vector<float> fade = LastFloats(Recorded(), 0x8010, env_->GetEntityHandle());
  ASSERT_GE(fade.size(), 8u);
  // Keeps the last eight floats, whatever number of filler words stands before them. The size
  // check above makes the subtraction valid.
  fade.erase(fade.begin(), fade.end() - 8);
  EXPECT_FLOAT_EQ(std::tan(GameRend::kDefaultFov / 2), fade[0]);
  // The last two values are the reciprocals of the 512 and 360 that stand before them, so a change
  // of size has to change both pairs.
  EXPECT_EQ((std::vector<float>{100.0f, 300.0f, 360.0f, 512.0f, 360.0f, 1.0f / 512, 1.0f / 360}),
            std::vector<float>(fade.begin() + 1, fade.end()));
}

TEST_F(GameRendTest, TheShadowAndLightShaftFollowTheDrawParameterRows) {
  ASSERT_TRUE(CreateParamManagers());
  DrawParamManImp::Create(&system_);
  // Builds a table with a single row, whose id is 0, and loads it from memory under the given
  // name. The type name and version are part of what is written, so they must suit the kind of
  // table.
  auto load = [](const char16_t* name, const char* type, std::uint16_t version, const paramgen::Bytes& row) {
    paramgen::ParamTable t;
    t.typeName = type;
    t.version = version;
    t.rows.push_back({0, "r", row});
    const paramgen::Bytes b = paramgen::WriteParamTable(t);
    return ParamMan::GetInstance()->LoadParam(name, b.data(), static_cast<tl_uint32>(b.size()));
  };
  paramgen::RowBuilder shadow, tone;
  // The first two values are angles in degrees: 90 points the light straight down, hence lightDir
  // y = -1. The next four are the colour: 255, 0 and 51 are divided by 255 and 50 by 100, which
  // gives 1, 0, 0.2 and 0.5. The 5 ends up in fit[0], and the 77 at offset 40 is the far distance.
  shadow.S16(90).S16(0).S16(255).S16(0).S16(51).S16(50).F32(5.0f).At(40).F32(77.0f);
  tone.At(32).F32(0.5f).Size(40);
  ParamResCap* tables[2] = {load(u"default_shadow", "SHADOW_BANK", 1, shadow.Get()),
                            load(u"default_tone", "TONE_MAP_BANK", 3, tone.Get())};
  Make();
  Replay();
  // Without ids the defaults stand and the light-shaft pass is skipped.
  GameRend::Update(rend_, 1.0f / 30.0f);
  EXPECT_EQ(1, Skips(Recorded()).at(rend_->GetPlan(4)));
  EXPECT_EQ(400.0f, rend_->shadowParam.farDistance);
  Replay();
  // One id for each kind of parameter, with -1 for none. 0x0B00 is row 0 of set 11, and the values
  // checked below show that this set reads the two default tables loaded above.
  const tl_int16 ids[GameRend::kParamKinds] = {-1, 0x0B00, -1, 0x0B00, -1};
  GameRend::SetDrawParamTargets(ids, rend_);
  GameRend::Update(rend_, 1.0f / 30.0f);
  EXPECT_EQ(0, Skips(Recorded()).at(rend_->GetPlan(4)));
  const LispShadowParam& p = rend_->shadowParam;
  EXPECT_NEAR(-1.0f, p.lightDir[1], 1e-6f);
  EXPECT_EQ((std::vector<float>{1.0f, 0.0f, 0.2f, 0.5f}), std::vector<float>(p.color, p.color + 4));
  EXPECT_EQ(5.0f, p.fit[0]);
  EXPECT_EQ(77.0f, p.farDistance);
  Replay();
  DrawParamManImp::Destroy();
  // The tables are handed back through ParamMan, so this has to come before the managers are
  // destroyed.
  for (ParamResCap* t : tables) ParamMan::GetInstance()->ReleaseParam(t);
  DestroyParamManagers();
}

// No window: the pads only hold their values.
class NoPadWindow : public PadWindowLink {
 public:
  void* GetWindowHandle() const override { return nullptr; }
  void PollNotifications() override {}
  tl_int32 GetOverlayFlag() const override { return 0; }
  void SetInForeground(bool) override {}
};

TEST_F(GameRendTest, TheGraphicsEntitiesTakeTheUpdatesSwitchesAndHeight) {
  NoPadWindow window;
  PadMan::Create(&window, nullptr);
  PadDevice* pad = PadMan::GetDevice(0);
  ASSERT_NE(nullptr, pad);
  Make();
  Replay();
  // The update writes this frame's vibration (none runs) to the user's pad.
  pad->largeRumble = pad->smallRumble = 0.5f;
  rend_->stages[3] = true;  // BoundingRegion
  // Changed after Make(): the group switches are read at every update and not only at
  // construction.
  GameRend::Settings().groupSfx = false;
  rend_->reflectionHeight = 2.5f;
  GameRend::Update(rend_, 1.0f / 30.0f);
  // The update only records the new masks and the height. The entities read below change when
  // those commands are played.
  Replay();
  auto* stage3 = Get<HGDrawPlan_AddDrawStageMaskEntity>(rend_->GetStageMaskEntity(3));
  auto* group = Get<HGDrawPlan_AddDrawGroupMaskEntity>(rend_->GetGroupMaskEntity(0));
  auto* collectorB = Get<ZarnOTCollectorFactoryEntity>(rend_->GetCollectorFactory(1));
  ASSERT_TRUE(stage3 && group && collectorB);
  // Turning stage 3 on adds the bit 0x1000 to the 0x90100 it has by default. Turning the effects
  // group off takes 0x08 out of 0x8000007F, which leaves 0x80000077.
  EXPECT_EQ(0x91100u, stage3->GetCommand()->m_drawStageMask);
  EXPECT_EQ(0x80000077u, group->GetCommand()->m_drawGroupMask);
  EXPECT_EQ(2.5f, collectorB->clipHeight);
  EXPECT_EQ(0.0f, pad->largeRumble);
  EXPECT_EQ(0.0f, pad->smallRumble);
  // The renderer made the rumble and point-light managers and deletes them with itself,
  // and stills the pad.
  EXPECT_NE(nullptr, RumbleManImp::GetInstance());
  ASSERT_NE(nullptr, PointLightManImp::GetInstance());
  EXPECT_EQ(PointLightManImp::GetInstance()->GetEntityHandle(), env_->GetSlot(PointLightManImp::kSlot));
  // A second nonzero value, this time to see the destructor write 0. The pad manager must
  // therefore outlive the renderer and is destroyed last.
  pad->largeRumble = 0.7f;
  delete rend_;
  rend_ = nullptr;
  EXPECT_EQ(nullptr, RumbleManImp::GetInstance());
  EXPECT_EQ(nullptr, PointLightManImp::GetInstance());
  EXPECT_EQ(0.0f, pad->largeRumble);
  PadMan::Destroy();
}

// Notes the lines and billboards a drawer recorded, with the state of each.
struct DebugSink : EzDrawReplaySink {
  // Serves both lines and billboards. A line has two end points and no size; a billboard stores
  // its one position in both a and b.
  struct Item {
    Vec4 a, b;
    tl_float32 width, height;
    EzDrawState state;
  };
  void Line(const Vec4& a, const Vec4& b, const EzDrawState& s) override { lines.push_back({a, b, 0, 0, s}); }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { ++shapes; }
  void Billboard(const Vec4& c, tl_float32 w, tl_float32 h, const tl_float32 (&)[4], const EzDrawState& s) override {
    boards.push_back({c, c, w, h, s});
  }
  // A hull's eight corners, from its planes, moved by its world matrix.
  void Hull(const Vec4 (&planes)[6], const Mtx34& world, const EzDrawState& s) override {
    Frustum f;
    // The recorded planes arrive as plain vectors and are copied as raw bytes, four floats each,
    // into the frustum type that can work out the corners.
    for (int i = 0; i < 6; ++i) std::memcpy(&f.planes[i], &planes[i], sizeof(Vec4));
    Hulled h{{}, s};
    f.FrustumGetCorners(h.corners);
    Mtx44 w;
    Matrix44FromMatrix34(&w, &world);
    // The corners are moved in place, so the lists hold world positions whatever matrix the hull
    // was drawn with.
    for (Vec4& c : h.corners) TransformVector4(&c, &c, &w);
    hulls.push_back(h);
  }
  struct Hulled {
    Vec4 corners[8];
    EzDrawState state;
  };
  std::vector<Hulled> hulls;
  std::vector<Item> lines, boards;
  int shapes = 0;
};

TEST_F(GameRendTest, TheCullingFrustumAndTheMapViewsGoToTheDebugLayers) {
  // Local drawers whose addresses go into static pointers. They are taken out again at the end of
  // the test, or the next update of any renderer would draw through dead objects.
  EzDraw world(nullptr, 0, 16384), screen(nullptr, 0, 16384);
  GameRend::SetDebugDrawers(&world, &screen);
  Make();
  ZarnPersCam view;
  view.SetPerspective(1.0f, 2.0f, 1.0f, 10.0f);
  view.SetMatrix44(Mtx44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  // The same view serves as both source cameras. Since it sits at the origin with an identity
  // matrix, the corner positions can be checked without undoing any transform.
  GameRend::CopyCameras(&view, rend_, &view);  // the follow camera at the origin
  rend_->dispCullCamFrustum = 2;
  rend_->dbgViews[1] = rend_->dbgViews[2] = rend_->dbgViews[3] = true;
  GameRend::Update(rend_, 1.0f / 30.0f);
  DebugSink lines, boards;
  world.GetCommandBuffer()->Replay(&lines);
  screen.GetCommandBuffer()->Replay(&boards);

  // Value 2: the follow camera's hull filled and translucent (mode words 2, 0), then as
  // with 1 its edges (0, 1); no loose lines.
  EXPECT_TRUE(lines.lines.empty());
  ASSERT_EQ(2u, lines.hulls.size());
  // Half the height of the far plane: 10 * tan(0.5) = 5.46. It shrinks in proportion to depth, so
  // at the near plane it is 0.546, and the aspect of 2 doubles it for x.
  const float far = 10.0f * std::tan(0.5f);
  for (size_t i = 0; i < 2; ++i) {
    const EzDrawState& s = lines.hulls[i].state;
    EXPECT_EQ(i == 0 ? 2u : 0u, s.blendMode) << i;
    EXPECT_EQ(i == 0 ? 0u : 1u, s.frameSetting) << i;
    EXPECT_EQ(i == 0 ? 0.2f : 0.3f, s.primaryColor[3]) << i;
    EXPECT_EQ(i == 0 ? 0.5f : 0.0f, s.secondaryColor[0]) << i;
    // Every corner at depth 1 or 10 (four of each), x = 2 y = +-2 depth tan(0.5).
    int nearCorners = 0;
    for (const Vec4& p : lines.hulls[i].corners) {
      const bool atNear = std::fabs(p.z - 1.0f) < 1e-4f;
      // Adds 1 for each corner on the near plane. With eight corners in all, a total of 4 leaves
      // four for the far plane, so a hull squashed onto one plane fails.
      nearCorners += atNear;
      EXPECT_TRUE(atNear || std::fabs(p.z - 10.0f) < 1e-3f) << i << " z " << p.z;
      EXPECT_NEAR(std::fabs(p.y), far * p.z / 10.0f, 1e-3f) << i;
      EXPECT_NEAR(std::fabs(p.x), 2.0f * std::fabs(p.y), 1e-3f) << i;
    }
    EXPECT_EQ(4, nearCorners) << i;
  }
  // Water height, reflection and velocity maps: textured billboards in mode word 5,
  // the texture unbound after each.
  struct Expected {
    tl_uint32 texture;
    float x, y, w, h;
  };
  // Taking x and y as the middle of each board, all three start at 100, 50: 228 - 128 and 178 -
  // 128 for the first, 260 - 160 and 130 - 80 for the second, 356 - 256 and 230 - 180 for the
  // third.
  const Expected expected[3] = {{rend_->GetWaterHeightTexture(), 228, 178, 256, 256},
                                {targets_->GetQuarterColorTexture(0), 260, 130, 320, 160},
                                {targets_->GetHalfColorTexture(2), 356, 230, 512, 360}};
  ASSERT_EQ(3u, boards.boards.size());
  for (int i = 0; i < 3; ++i) {
    const DebugSink::Item& b = boards.boards[static_cast<size_t>(i)];
    EXPECT_NE(0u, expected[i].texture);
    EXPECT_EQ(expected[i].texture, b.state.texture) << i;
    EXPECT_EQ((std::vector<float>{expected[i].x, expected[i].y, 0, 1, expected[i].w, expected[i].h}),
              (std::vector<float>{b.a.x, b.a.y, b.a.z, b.a.w, b.width, b.height}))
        << i;
    EXPECT_EQ(5u, b.state.blendMode);
    EXPECT_EQ(1.0f, b.state.primaryColor[0]);
  }
  EXPECT_EQ(0u, screen.GetState()->texture);

  // Value 1: the opaque wireframe pass only; nothing with both switches off.
  for (int value : {1, 0}) {
    // Starts both buffers again on their current block, so the replay below sees only the drawings
    // of the next update. The world drawer's state is reset as well, so nothing set by the earlier
    // passes carries over.
    world.GetCommandBuffer()->Restart(16384, world.GetBlock(world.GetBlockIndex()));
    screen.GetCommandBuffer()->Restart(16384, screen.GetBlock(screen.GetBlockIndex()));
    world.GetState()->Reset();
    rend_->dispCullCamFrustum = value;
    rend_->dbgViews[1] = rend_->dbgViews[2] = rend_->dbgViews[3] = false;
    GameRend::Update(rend_, 1.0f / 30.0f);
    DebugSink again, none;
    world.GetCommandBuffer()->Replay(&again);
    screen.GetCommandBuffer()->Replay(&none);
    EXPECT_EQ(value ? 1u : 0u, again.hulls.size());
    // With value 0 the list is empty and has no first hull to look at.
    if (value) {
      EXPECT_EQ(1u, again.hulls[0].state.frameSetting);
    }
    EXPECT_TRUE(none.boards.empty());
  }
  GameRend::SetDebugDrawers(nullptr, nullptr);
}

TEST_F(GameRendTest, TheOffscreenSwitchFlipsAfterTenFramesOnTheOtherSide) {
  Make();
  // 2533333 still counts as cheap, but nine frames are one short of a flip.
  for (int i = 0; i < 9; ++i) rend_->StepOffscreenSwitch(2533333u);
  EXPECT_EQ(1, rend_->offOn);
  rend_->StepOffscreenSwitch(2533334u);  // the tenth is expensive: the count starts again
  EXPECT_EQ(1, rend_->offOn);
  // After the expensive frame the count starts from nothing, so a full ten cheap frames are needed
  // to turn the switch off. The way back on is the same: nine expensive frames change nothing and
  // the tenth flips it.
  for (int i = 0; i < 10; ++i) rend_->StepOffscreenSwitch(1000u);
  EXPECT_EQ(0, rend_->offOn);
  for (int i = 0; i < 9; ++i) rend_->StepOffscreenSwitch(3000000u);
  EXPECT_EQ(0, rend_->offOn);
  rend_->StepOffscreenSwitch(3000000u);
  EXPECT_EQ(1, rend_->offOn);
  const std::vector<float> last = LastFloats(Recorded(), 0x8011, env_->GetEntityHandle());
  ASSERT_FALSE(last.empty());
  tl_uint8 on;
  // The packet holds a flag in its first byte and not a float, so that byte is taken from the raw
  // words. It has to agree with offOn after the last flip.
  std::memcpy(&on, last.data(), 1);
  EXPECT_EQ(1, on);
}

TEST_F(GameRendTest, TheMsaaSwitchFollowsItsLimitModeAndCameraReport) {
  Make();
  rend_->msaaMode = 0;
  rend_->msaaAuto = false;
  // 34000000 lies above 33000000, the value the limit resets to. As with the offscreen switch,
  // nine frames over the limit change nothing and the tenth turns it off.
  for (int i = 0; i < 9; ++i) rend_->StepMsaaSwitch(34000000u);
  EXPECT_EQ(1, rend_->msaaOn);
  rend_->StepMsaaSwitch(34000000u);
  EXPECT_EQ(0, rend_->msaaOn);
  // Automatic switching: no camera report turns mode 0 into 2 (forced on).
  rend_->msaaAuto = true;
  rend_->StepMsaaSwitch(0);
  EXPECT_EQ(2, rend_->msaaMode);
  // The step before this one changed the mode; msaaOn is checked only after another step has run
  // with mode 2.
  rend_->StepMsaaSwitch(0);
  EXPECT_EQ(1, rend_->msaaOn);
  // The user's antialiasing option turns the effective value off, not the state.
  PcOptionData options = {};
  options.antialiasing = 0;
  // The renderer reads the options through this pointer: changing the local struct below takes
  // effect at the next step without setting it again. The pointer must be cleared before the
  // struct goes out of scope.
  SetPcOptionData(&options);
  rend_->msaaMode = 2;
  rend_->StepMsaaSwitch(0);
  EXPECT_EQ(1, rend_->msaaOn);
  EXPECT_EQ(0, rend_->GetEffectiveMsaa());
  options.antialiasing = 1;
  rend_->StepMsaaSwitch(0);
  EXPECT_EQ(1, rend_->GetEffectiveMsaa());
  SetPcOptionData(nullptr);
  // A system without multisampling keeps it off whatever the mode.
  RenderTargetManImp::SetNoMsaa(true);
  // Created after the flag is set, so this second set of targets is one without multisampling. The
  // first set is installed again before this one is deleted, which keeps the static instance valid
  // and leaves TearDown the set it owns.
  RenderTargetManImp* plain = new RenderTargetManImp(&system_);
  RenderTargetManImp::SetInstance(plain);
  rend_->StepMsaaSwitch(0);
  EXPECT_EQ(0, rend_->GetEffectiveMsaa());
  RenderTargetManImp::SetInstance(targets_);
  delete plain;
}

TEST_F(GameRendTest, ACubeFacePlanAimsAlongItsAxisWithoutMarkersOrPostEffects) {
  Make();
  Replay();
  const tl_uint32 plan = RecordGameSeed<HGDrawPlanEntitySeed>(&system_);
  // Changed after construction, to show that the cube-face plan works out its clear colour when it
  // is built and does not reuse the root plan's 0x31.
  DrawEnvMan::SetColorScale(0.5f);
  // Building the plan also re-aims the renderer's own main camera, which is why the checks below
  // read it from GetCameras().
  GameRend::BuildCubeFacePlan(rend_, 2, plan, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
  const ZarnStereoPersCam* main = rend_->GetCameras().main;
  // The rows of the world matrix are the camera's axes, with forward in row 2 and the position in
  // row 3. So m[3][1] is the y of the point passed in, 2.
  const Mtx44& m = main->GetWorldMatrix();
  EXPECT_NEAR(1.0f, m.m[2][1], 1e-6f);  // forward +Y
  EXPECT_NEAR(-1.0f, m.m[1][2], 1e-6f);  // up -Z
  EXPECT_NEAR(2.0f, m.m[3][1], 1e-5f);
  // A quarter turn with a square aspect, so that six such faces together cover every direction
  // without gaps or overlap.
  EXPECT_FLOAT_EQ(1.5707964f, main->GetFov());
  EXPECT_FLOAT_EQ(1.0f, main->GetAspect());
  const Lines lines = PlanLines(plan, Recorded());
  EXPECT_EQ("DCF 0", lines.front());
  EXPECT_EQ("EndSurface", lines.back());
  // The scene clear follows the colour scale of this call: 0.25 / 0.5 = 0.5 -> 0x80.
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Clear 1 0x808080 1 0"));
  for (const char* absent : {"AddPlan velocity", "AddPlan lightshaft"})
    EXPECT_EQ(0, std::count(lines.begin(), lines.end(), absent)) << absent;
  // The test created this plan itself, so it also has to release it.
  NS_ZARN::HGCommandWriter::ReleaseEntity(W(), plan);
}

TEST_F(GameRendTest, TheDebugNodeEditsTheRenderersSettings) {
  Make();
  EXPECT_EQ(nullptr, rend_->GetDebugNode());  // no root: no node
  DbgMenuStaticLabelNode root(u"root");
  // Static so that the callback, which captures nothing, can hand the node back. The loop below
  // checks that it is the very node titled "ANISO".
  static DbgMenuNode* aniso = nullptr;
  GameRend::SetAnisotropyItems([](DbgMenuNode* n) { aniso = n; });
  rend_->BuildDebugMenu(&root);
  GameRend::SetAnisotropyItems(nullptr);
  ASSERT_NE(nullptr, rend_->GetDebugNode());
  // The nodes in their order; the anisotropy items fill "ANISO".
  std::vector<std::u16string> titles;
  for (tl_size i = 0; i < rend_->GetDebugNode()->GetChildCount(); ++i) {
    // Children that are not label nodes give null here and are passed over, so the list compares
    // only the titled groups, in their order.
    if (auto* n = dynamic_cast<DbgMenuStaticLabelNode*>(rend_->GetDebugNode()->GetChild(i))) {
      titles.push_back(dbgmenutest::Title(*n));
      if (titles.back() == u"ANISO") {
        EXPECT_EQ(n, aniso);
      }
    }
  }
  EXPECT_EQ((std::vector<std::u16string>{u"Z PREPASS", u"STAGE MASK", u"GROUP MASK", u"CULL TEST", u"Filter", u"Shadow",
                                         u"ANISO", u"水面波", u"Offscreen SFX", u"MSAA", u"LOD"}),
            titles);
  auto line = [this](GameRend::DbgLine l) {
    dbgmenutest::RecordingDraw draw;
    GameRend::DbgLineDraw(rend_, draw, l);
    return draw.Last();
  };
  // y differs from x and z, so the line shows "Diff" instead of a number. Increasing it sets the
  // three channels to one value, 1.0 + 0.01 = 1.01, and not y's own 2.0 plus a step. w takes no
  // part: it stays 0.7 and does not count as a difference.
  rend_->dbgBrightness = Vec4{1.0f, 2.0f, 1.0f, 0.7f};
  EXPECT_EQ(u"Brightness   【Diff】", line(GameRend::kLineBrightness));
  GameRend::DbgLineUpdate(rend_, dbgmenutest::Input(DbgMenuInput::kIncrease), GameRend::kLineBrightness);
  EXPECT_EQ(1.01f, rend_->dbgBrightness.y);
  EXPECT_EQ(0.7f, rend_->dbgBrightness.w);
  EXPECT_EQ(u"Brightness   【1.010000】", line(GameRend::kLineBrightness));
  // The depth of field's weight lines: all zeros without a chain (as here).
  rend_->finalCoc = 4.0f;
  EXPECT_EQ(u"2nd Img Gauss Weight 0:[0.0000] 1:[0.0000] 2:[0.0000] 3:[0.0000] 4:[0.0000] 5:[0.0000] 6:[0.0000] 7:[0.0000]",
            line(GameRend::kLineGauss2nd));
  EXPECT_EQ(u"Fin Img Gauss Weight 0:[0.0000] 1:[0.0000] 2:[0.0000] 3:[0.0000] 4:[0.0000] 5:[0.0000] 6:[0.0000] 7:[0.0000] ",
            line(GameRend::kLineGaussFin));
  // The MSAA limit stays in range and resets; so does the frame limit.
  rend_->msaaLimit = 100000000u;
  GameRend::DbgLineUpdate(rend_, dbgmenutest::Input(DbgMenuInput::kIncrease), GameRend::kLineMsaaTime);
  EXPECT_EQ(100000000u, rend_->msaaLimit);
  GameRend::DbgLineUpdate(rend_, dbgmenutest::Input(DbgMenuInput::kReset), GameRend::kLineMsaaTime);
  EXPECT_EQ(33000000u, rend_->msaaLimit);
  rend_->msaaFrameLimit = 40;
  GameRend::DbgLineUpdate(rend_, dbgmenutest::Input(DbgMenuInput::kReset), GameRend::kLineMsaaCounter);
  EXPECT_EQ(10, rend_->msaaFrameLimit);
  // The LOD bias entry moves within -2..2.
  DbgMenuItemNode* lod = nullptr;
  for (tl_size i = 0; i < rend_->GetDebugNode()->GetChildCount(); ++i) {
    auto* n = dynamic_cast<DbgMenuStaticLabelNode*>(rend_->GetDebugNode()->GetChild(i));
    if (n && dbgmenutest::Title(*n) == u"LOD") lod = n;
  }
  ASSERT_NE(nullptr, lod);
  // The bias entry is the first child of the group, so another entry put before it would break
  // this lookup.
  DbgMenuItem* bias = lod->GetChild(0);
  for (int i = 0; i < 4; ++i) bias->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(2, rend_->lodBias);
  // The range from 2 down to -2 is four wide, so six steps down run into the lower end. The four
  // steps up before it do the same at the upper end.
  for (int i = 0; i < 6; ++i) bias->Update(dbgmenutest::Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(-2, rend_->lodBias);
  // The root is a local and is gone before TearDown deletes the renderer, so the renderer's nodes
  // are taken off it first.
  rend_->RemoveDebugMenu();
  EXPECT_EQ(0u, root.GetChildCount());
}

}  // namespace game_rend_test
