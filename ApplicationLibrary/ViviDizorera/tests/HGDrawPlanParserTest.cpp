// The plan run: the walk over plans and includes, the parse tree with its settings, the
// selection of draw entities and the drawing, on the memory device's call log.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGDrawPlanParser.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGPlanRunTestSupport.h"

namespace hg_draw_plan_parser_test {

using namespace TLHG;
using hg_plan_run::PlanRunFixture;
using hg_plan_run::RunLog;

// Each code word joins an operation (Begin, End or Add) with the object it works on. Tests pass
// these words to Put when they need a sequence the HGCommandWriter helpers would not give, such as
// two masks in one node or an End of the wrong kind.
constexpr tl_uint32 kBeginDrawPlan = kHGDrawPlanBegin | kHGDrawPlanDrawPlan;
constexpr tl_uint32 kEndDrawPlan = kHGDrawPlanEnd | kHGDrawPlanDrawPlan;
constexpr tl_uint32 kStageMask = kHGDrawPlanAdd | kHGDrawPlanDrawStageMask;
constexpr tl_uint32 kGroupMask = kHGDrawPlanAdd | kHGDrawPlanDrawGroupMask;

class DrawPlanRun : public PlanRunFixture {
 protected:
  // A camera drawing a scene that holds one logging entity of every stage.
  void CameraOverScene(tl_uint32 plan, tl_uint32 stageMask) {
    // The handles go into members so that a test can name the same camera in a later plan. A
    // second call overwrites them with a new camera and scene.
    camera_ = NewCamera();
    scene_ = NewScene();
    // The entity has all 32 stage bits set, so the mask written into the plan alone decides which
    // stages are logged.
    AddToScene(scene_, NewLogged(0xFFFFFFFFu, "e"));
    HGCommandWriter::BeginDrawPlan(W(), plan);
    // The mask belongs to the DrawPlan node and the camera inherits it, so callers test
    // inheritance as well as drawing.
    HGCommandWriter::AddDrawStageMask(W(), plan, stageMask);
    HGCommandWriter::BeginTargetCamera(W(), plan, camera_, 0);
    HGCommandWriter::BeginTargetScene(W(), plan, scene_);
    HGCommandWriter::EndTargetScene(W(), plan);
    HGCommandWriter::EndTargetCamera(W(), plan);
    HGCommandWriter::EndDrawPlan(W(), plan);
  }
  // One culling camera twice, each time over the same scene of one logging entity, the
  // first with stage 0, the second with stage 1.
  tl_uint32 TwoCullingCamerasOverOneScene() {
    const tl_uint32 plan = NewPlan();
    const tl_uint32 camera = NewCamera();
    const tl_uint32 scene = NewScene();
    AddToScene(scene, NewLogged(0xFFFFFFFFu, "e"));
    HGCommandWriter::BeginDrawPlan(W(), plan);
    for (int i = 0; i < 2; ++i) {
      // With 1 as the last argument the camera is entered in the culling camera list, as the
      // report test shows with m_cullingCameraVector[0].
      HGCommandWriter::BeginTargetCamera(W(), plan, camera, 1);
      // The mask is written inside the camera node: 1 in the first pass, 2 in the second. Masks in
      // one node are ANDed, so writing both on the DrawPlan node would leave 1 & 2 = 0 and no
      // stage to draw.
      HGCommandWriter::AddDrawStageMask(W(), plan, 1u << i);
      HGCommandWriter::BeginTargetScene(W(), plan, scene);
      HGCommandWriter::EndTargetScene(W(), plan);
      HGCommandWriter::EndTargetCamera(W(), plan);
    }
    HGCommandWriter::EndDrawPlan(W(), plan);
    return plan;
  }
  // Handles from the latest CameraOverScene call, 0 before the first one.
  tl_uint32 camera_ = 0;
  tl_uint32 scene_ = 0;
};

TEST_F(DrawPlanRun, TwoStageMasksInOneNodeLeaveTheirAndAndChildrenInheritIt) {
  const tl_uint32 plan = NewPlan();
  Put(plan, kBeginDrawPlan);
  Put(plan, kStageMask, {0x0F0Fu});
  // A group mask between the two stage masks shows that the two kinds are kept apart: neither
  // narrows the other.
  Put(plan, kGroupMask, {0x00FFu});
  // 0x0F0F & 0x3C3C = 0x0C0C. Were the later mask to replace the earlier one, the node would hold
  // 0x3C3C.
  Put(plan, kStageMask, {0x3C3Cu});
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, {0});
  // The camera starts from the inherited group mask and narrows it: 0x00FF & 0x0F0F = 0x000F. The
  // parent must still read 0x00FF afterwards.
  Put(plan, kGroupMask, {0x0F0Fu});
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetCamera);
  Put(plan, kEndDrawPlan);
  auto tree = Parse(plan);
  // At follows child indices down from the root: {0} is the root's first child, {0, 0} the first
  // child of that node.
  HGDrawPlanParser* node = tree->At({0});
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(HGDrawPlanParser::kDrawPlan, node->GetKind());
  EXPECT_EQ(0x0C0Cu, node->GetDrawStageMask());
  EXPECT_EQ(0x00FFu, node->GetDrawGroupMask());
  HGDrawPlanParser* camera = tree->At({0, 0});
  ASSERT_NE(nullptr, camera);
  EXPECT_EQ(0x0C0Cu, camera->GetDrawStageMask());
  EXPECT_EQ(0x000Fu, camera->GetDrawGroupMask());
  // Masks travel down only. The root keeps every bit set although its child was narrowed.
  EXPECT_EQ(0xFFFFFFFFu, tree->Root()->GetDrawStageMask());
}

TEST_F(DrawPlanRun, ACameraDrawsItsChildrenOncePerStageBitInBitOrder) {
  struct Case {
    tl_uint32 mask;
    RunLog expected;
  };
  // The masks cover both ends of the word (bits 0 and 31), two bits in the middle (0x110 is bits 4
  // and 8) and no bit. The entity is offered once however many stages follow, and also when there
  // are none.
  const Case cases[] = {
      {0x80000001u, {"e offered", "e stage 0", "e stage 31"}},
      {0x00000110u, {"e offered", "e stage 4", "e stage 8"}},
      {0u, {"e offered"}},
  };
  for (const Case& c : cases) {
    // The log is shared by all the cases, so it is emptied before each one; the plan, camera,
    // scene and entity are made anew.
    log_.clear();
    const tl_uint32 plan = NewPlan();
    CameraOverScene(plan, c.mask);
    ClearCalls();
    EXPECT_EQ(0u, Run(plan));
    EXPECT_EQ(c.expected, log_) << std::hex << c.mask;
  }
}

TEST_F(DrawPlanRun, ASurfaceViewportReachesTheCameraBelowAndGoesToTheDevice) {
  const tl_uint32 plan = NewPlan();
  const tl_uint32 surface = NewSurface(48, 20);
  const tl_uint32 camera = NewCamera();
  HGCommandWriter::BeginDrawPlan(W(), plan);
  // The plan itself sets no viewport, so the 48 by 20 checked below can come only from the size of
  // this surface.
  HGCommandWriter::BeginTargetSurface(W(), plan, surface, 0);
  HGCommandWriter::BeginTargetCamera(W(), plan, camera, 0);
  HGCommandWriter::EndTargetCamera(W(), plan);
  HGCommandWriter::EndTargetSurface(W(), plan);
  HGCommandWriter::EndDrawPlan(W(), plan);
  {
    // The enclosing block ends the tree's lifetime before the plan is run further down.
    auto tree = Parse(plan);
    // The path goes from the root through the DrawPlan and surface nodes to the camera.
    HGDrawPlanParser* cameraNode = tree->At({0, 0, 0});
    ASSERT_NE(nullptr, cameraNode);
    EXPECT_EQ(HGDrawPlanParser::kTargetCamera, cameraNode->GetKind());
    // Flags add up on the way down: the camera node has its own and the one of the surface above
    // it. The equality also rules out a scene flag.
    EXPECT_EQ(HGDrawPlanParser::kExistSurface | HGDrawPlanParser::kExistCamera, cameraNode->GetExistFlags());
    EXPECT_EQ(surface, cameraNode->GetColourTarget(0));
    const HGDrawPlanViewport& v = cameraNode->GetViewport();
    EXPECT_EQ(0, v.rect.left);
    EXPECT_EQ(48, v.rect.right);
    EXPECT_EQ(20, v.rect.bottom);
    EXPECT_EQ(48, cameraNode->GetScissorBox().right);
  }
  // Calls logged while the surface was made and the plan parsed must not count in the checks of
  // the run.
  ClearCalls();
  Run(plan);
  // Comparing the whole list also fails when the viewport is sent twice, not just when its values
  // differ.
  EXPECT_EQ(std::vector<std::string>{"SetViewport(0,0,48,20,0,1)"}, CallsStarting("SetViewport"));
  EXPECT_EQ(std::vector<std::string>{"SetScissorRect(0,0,48,20)"}, CallsStarting("SetScissorRect"));
}

TEST_F(DrawPlanRun, AViewportSetUnderACameraGoesBackUpOnlyToANodeWithTheCameraFlag) {
  const tl_uint32 plan = NewPlan();
  Put(plan, kBeginDrawPlan);
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, {0});
  // The nesting is DrawPlan, camera, DrawPlan. The viewport is set in the innermost node, so it
  // has to pass two closing nodes to reach the outer one.
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanDrawPlan);
  // The rectangle is given as left, top, right, bottom, so the checks on right look for 30.
  Put(plan, kHGDrawPlanAdd | kHGDrawPlanViewportRect, {1, 2, 30, 40});
  Put(plan, kEndDrawPlan);
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetCamera);
  Put(plan, kEndDrawPlan);
  auto tree = Parse(plan);
  EXPECT_EQ(30, tree->At({0, 0})->GetViewport().rect.right);  // the camera: copied back
  EXPECT_EQ(0, tree->At({0})->GetViewport().rect.right);      // above it: not
  EXPECT_EQ(0, tree->Root()->GetViewport().rect.right);
}

TEST_F(DrawPlanRun, TheSwapTextureIsZeroWithoutAddSwapTextureAndTravelsUpWithIt) {
  const tl_uint32 plain = NewPlan();
  CameraOverScene(plain, 1);
  EXPECT_EQ(0u, Run(plain));

  const tl_uint32 plan = NewPlan();
  Put(plan, kBeginDrawPlan);
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, {0});
  // Set in the camera node, two levels below the root, the handle must still come out as the
  // result of Run. Unlike a mask, it travels upwards.
  Put(plan, kHGDrawPlanAdd | kHGDrawPlanSwapTexture, {0x80000042u});
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetCamera);
  Put(plan, kEndDrawPlan);
  EXPECT_EQ(0x80000042u, Run(plan));
}

TEST_F(DrawPlanRun, ATilingNodeWithoutRectanglesClearsAndDrawsButResolvesNothing) {
  const tl_uint32 target = NewSurface(64, 32);
  const tl_uint32 texture = Make<HGTextureEntitySeed_2D>(64u, 32u, 21u, 1u);
  // Both rounds fill in the same tiles and blocks; only the count passed to Set differs. With 0
  // the tiles are there but must not be used.
  for (tl_int32 rects : {0, 2}) {
    log_.clear();
    const tl_uint32 tiling = Make<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntitySeed>();
    // The two tiles split the 64 by 32 target into an upper and a lower half of 16 rows each.
    HGDrawPlanRect tiles[2] = {{0, 0, 64, 16}, {0, 16, 64, 32}};
    // Red, green, blue and alpha as floats. The device receives them packed with alpha in the top
    // byte, so 1, 0, 0, 1 is logged as 0xFFFF0000.
    const tl_float32 clearColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    HGDrawPlanTilingBlock tilingBlock = {1, tiles, clearColour, 1.0f, 0};
    HGDrawPlanResolveBlock resolveBlock = {0x207, tiles, nullptr, 1.0f, 0, nullptr};
    Get<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity>(tiling)->GetCommand()->Set(
        target, 0, texture, 0, static_cast<tl_uint32>(rects), tilingBlock, resolveBlock);
    const tl_uint32 plan = NewPlan();
    // Adding a tiling entity opens a node, so what follows becomes its children until the End word
    // written by hand below.
    HGCommandWriter::AddDrawPlan(W(), plan, tiling);
    const tl_uint32 grey = 0xFF808080u;
    HGCommandWriter::ClearRenderTarget(W(), plan, 1, grey, 1.0f, 0);
    HGCommandWriter::FlushRenderTargetOwn(W(), plan, target);
    Put(plan, kHGDrawPlanEnd | kHGDrawPlanPredicatedTilingTargetSurface);
    ClearCalls();
    Run(plan);
    // The bracket in the prefix keeps out calls whose names merely begin with Clear.
    const auto clears = CallsStarting("Clear(");
    // Two clears are expected in both rounds, so neither clear is repeated per tile. The assertion
    // stops the test before the elements are read.
    ASSERT_EQ(2u, clears.size()) << rects;
    EXPECT_EQ("Clear(0,7,0xFFFF0000,1,0)", clears[0]);  // the tiling clear, then the child's
    EXPECT_EQ("Clear(0,1,0xFF808080,1,0)", clears[1]);
    if (rects == 0) {
      EXPECT_EQ(RunLog{"flush whole"}, log_);
    } else {
      // Two tiles: the flush runs per tile, then each tile resolves into the texture at
      // its corner with the colour flags (0x207 taken out).
      char first[64], second[64];
      std::snprintf(first, sizeof first, "resolve %08x 000 (0,0)-(64,16) at (0,0)", texture);
      std::snprintf(second, sizeof second, "resolve %08x 000 (0,16)-(64,32) at (0,16)", texture);
      // The order matters: the children run for all tiles before the first tile is resolved.
      EXPECT_EQ((RunLog{"flush (0,0)-(64,16)", "flush (0,16)-(64,32)", first, second}), log_);
    }
  }
}

TEST_F(DrawPlanRun, TheReportOfTheParseTreeNamesEveryNodeAndItsSettings) {
  const tl_uint32 plan = NewPlan();
  const tl_uint32 camera = NewCamera();
  const tl_uint32 scene = NewScene();
  HGCommandWriter::BeginDrawPlan(W(), plan);
  HGCommandWriter::BeginTargetCamera(W(), plan, camera, 1);
  HGCommandWriter::AddDrawStageMask(W(), plan, 0x100);
  HGCommandWriter::BeginTargetScene(W(), plan, scene);
  HGCommandWriter::EndTargetScene(W(), plan);
  HGCommandWriter::EndTargetCamera(W(), plan);
  HGCommandWriter::EndDrawPlan(W(), plan);
  auto tree = Parse(plan);
  // Capturing starts after the parse, so the text holds only what DebugReport writes.
  testing::internal::CaptureStderr();
  tree->Root()->DebugReport(0);
  const std::string report = testing::internal::GetCapturedStderr();
  char cameraLine[96];
  // The handle is known only at run time, so this line is built here, in the report's form of
  // eight upper-case hex digits.
  std::snprintf(cameraLine, sizeof cameraLine, "m_cullingCameraVector[0] = HGCameraEntity(HGCameraEntity:0x%08X)\n",
                camera);
  // The fragments are listed in the order they must appear. Node names are indented six spaces per
  // level: none for the root, 6 for DrawPlan, 12 for the camera and 18 for the scene.
  const std::string expected[] = {
      "\n\n========[ HGDrawPlanParser::DBGFUNC_DebugReportForPrevDraw ]========\n",
      "Root\n",
      "     |[x] m_existSurfaceFlag\n",
      "m_hTargetRenderTargetSurfaceEntityArray[0] = INVALID(INVALID:0x00000000)\n",
      "      DrawPlan\n",
      "            Camera\n",
      "|[o] m_existCameraFlag\n",
      cameraLine,
      "|m_drawStageMask = 0x00000100\n",
      "|m_viewport.maxZ = 1.000000\n",
      "                  Scene\n",
      "|[o] m_existSceneFlag\n",
      "m_drawEntityCollector = 0x",
  };
  size_t at = 0;
  for (const std::string& line : expected) {
    // The search starts where the last match ended, so a line that occurs in several nodes is
    // matched after the node name listed before it. Text between the fragments is not checked.
    const size_t found = report.find(line, at);
    ASSERT_NE(std::string::npos, found) << "missing in order: " << line << "\n" << report;
    at = found + line.size();
  }
}

TEST_F(DrawPlanRun, IncludedPlansAreWalkedInPlaceAndSkippedPlansGiveNothing) {
  const tl_uint32 outer = NewPlan();
  const tl_uint32 inner = NewPlan();
  const tl_uint32 skipped = NewPlan();
  Put(inner, kHGDrawPlanAdd | kHGDrawPlanSwapTexture, {0x80000007u});
  Put(skipped, kHGDrawPlanAdd | kHGDrawPlanSwapTexture, {0x80000009u});
  // This byte marks the plan as skipped. Its swap texture differs from the inner plan's, and it is
  // included last, so a walk into it could show up as 0x80000009.
  HGCommandWriter::PushCmd21Byte(W(), skipped, 1);
  HGCommandWriter::AddDrawPlan(W(), outer, inner);
  HGCommandWriter::AddDrawPlan(W(), outer, skipped);
  EXPECT_EQ(0x80000007u, Run(outer));
}

// A plan that includes itself is cut off below the deepest include allowed: each level
// then opens one DrawPlan node (never closed), so the tree is as deep as the walk went.
TEST_F(DrawPlanRun, IncludesNestAtMostSixtyFourDeep) {
  const tl_uint32 self = NewPlan();
  // The include stands before the Begin, so every level goes deeper first and opens its node on
  // the way back. The nodes therefore nest in one chain below the root.
  HGCommandWriter::AddDrawPlan(W(), self, self);
  Put(self, kBeginDrawPlan);
  testing::internal::CaptureStderr();
  auto tree = Parse(self);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, trace.find("plans nest deeper than 64")) << trace;
  tl_uint32 depth = 0;
  // Counts the steps down the chain while a node has exactly one child; the root itself is not
  // counted.
  for (HGDrawPlanParser* node = tree->Root(); node->GetChildCount() == 1; node = node->GetChild(0)) ++depth;
  // The outermost plan opens a node too, hence the 1: with 64 includes allowed the chain has 65
  // nodes.
  EXPECT_EQ(1 + kHGDrawPlanMaxIncludeDepth, depth);
}

TEST_F(DrawPlanRun, NodesThatDoNotFitTheArenaAreRefusedAndTheRunDrawsWhatItHas) {
  const tl_uint32 plan = NewPlan();
  CameraOverScene(plan, 1);
  // Room for the root and the DrawPlan node only: the camera and its scene are left out.
  const tl_uint32 room = static_cast<tl_uint32>(sizeof(HGDrawPlanParser) + sizeof(HGDrawPlanParser_DrawPlan) + 32);
  // The second argument limits the bytes available to the parse tree, and RunTraced returns what
  // the run wrote to standard error.
  const std::string trace = RunTraced(plan, room);
  EXPECT_NE(std::string::npos, trace.find("no room for a Camera node")) << trace;
  EXPECT_TRUE(log_.empty());  // no scene node: nothing offered, nothing drawn
  // With no room at all nothing is drawn and nothing is shown.
  const std::string none = RunTraced(plan, 8);
  EXPECT_NE(std::string::npos, none.find("no room for the parse tree")) << none;
  EXPECT_EQ(0u, swap_);
  // Enough room draws the scene.
  Run(plan);
  // The log was not cleared after the two short runs, so this also shows that they added nothing.
  EXPECT_EQ((RunLog{"e offered", "e stage 0"}), log_);
}

TEST_F(DrawPlanRun, AnEndWithoutItsBeginClosesTheInnermostNodeAndTheEndOfInputClosesAll) {
  const tl_uint32 plan = NewPlan();
  Put(plan, kBeginDrawPlan);
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, {0});
  // The word names a scene while the camera is the innermost open node. Were it ignored, the scene
  // begun next would become the camera's child and the DrawPlan node would have one child instead
  // of two.
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetScene);  // closes the camera
  // Neither this scene nor the DrawPlan node is ever ended; the end of the input closes them.
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetScene, {0});
  auto tree = Parse(plan);
  ASSERT_EQ(1u, tree->Root()->GetChildCount());
  HGDrawPlanParser* drawPlan = tree->At({0});
  ASSERT_EQ(2u, drawPlan->GetChildCount());
  EXPECT_EQ(HGDrawPlanParser::kTargetCamera, drawPlan->GetChild(0)->GetKind());
  EXPECT_EQ(HGDrawPlanParser::kTargetScene, drawPlan->GetChild(1)->GetKind());
}

TEST_F(DrawPlanRun, ScenesShareOneSelectorPerRunAndCullingCamerasShareFrustums) {
  const tl_uint32 plan = TwoCullingCamerasOverOneScene();
  Run(plan);
  // One offer per scene and run reached both scene nodes' collectors.
  EXPECT_EQ((RunLog{"e offered", "e stage 0", "e stage 1"}), log_);
}

// A run's selector and default collectors go to the system's run blocks, and the next
// run selects and draws the same on them.
TEST_F(DrawPlanRun, TheNextRunDrawsTheSameOnTheBlocksOfTheLastRunsSelectorsAndCollectors) {
  const tl_uint32 plan = TwoCullingCamerasOverOneScene();
  // The count is taken relative to this value, so blocks kept earlier do not disturb the check.
  const tl_uint32 keptBefore = system_.GetKeptRunBlockCount();
  for (int run = 0; run < 3; ++run) {
    log_.clear();
    Run(plan);
    EXPECT_EQ((RunLog{"e offered", "e stage 0", "e stage 1"}), log_) << run;
    // One selector and the two scene nodes' collectors.
    EXPECT_EQ(keptBefore + 3, system_.GetKeptRunBlockCount()) << run;
  }
}

TEST_F(DrawPlanRun, AResolveUnderTilingRunsPerTileClippedToIt) {
  const tl_uint32 target = NewSurface(64, 32);
  const tl_uint32 texture = Make<HGTextureEntitySeed_2D>(64u, 32u, 21u, 1u);
  const tl_uint32 tiling = Make<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntitySeed>();
  HGDrawPlanRect tiles[2] = {{0, 0, 64, 16}, {0, 16, 64, 32}};
  HGDrawPlanTilingBlock tilingBlock = {0, tiles, nullptr, 1.0f, 0};
  HGDrawPlanResolveBlock resolveBlock = {0, tiles, nullptr, 1.0f, 0, nullptr};
  // The texture handle is 0 here, so the tiling resolves nothing itself, and the two tile lines in
  // the log come from the flush entity alone.
  Get<HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity>(tiling)->GetCommand()->Set(target, 0, 0, 0, 2, tilingBlock,
                                                                                      resolveBlock);
  const tl_uint32 flush = Make<HGDrawPlan_AddFlushRenderTargetEntitySeed>();
  // The rectangle crosses the border between the tiles at row 16, so each tile gets a part: rows
  // 10 to 16 in the first, 16 to 30 in the second. Columns 10 to 50 fit both tiles and stay as
  // they are.
  const HGDrawPlanRect source = {10, 10, 50, 30};
  const tl_int32 point[2] = {5, 20};
  Get<HGDrawPlan_AddFlushRenderTargetEntity>(flush)->GetCommand()->Set(target, texture, 0x1, &source, point, 0, 0,
                                                                       nullptr, 1);
  const tl_uint32 plan = NewPlan();
  HGCommandWriter::AddDrawPlan(W(), plan, tiling);
  HGCommandWriter::AddDrawPlan(W(), plan, flush);
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanPredicatedTilingTargetSurface);
  // The same entity is used again, so the clipping done for the tiles must not have changed its
  // stored rectangle.
  HGCommandWriter::AddDrawPlan(W(), plan, flush);  // outside the tiling: once, as given
  Run(plan);
  char tile1[64], tile2[64], whole[64];
  std::snprintf(tile1, sizeof tile1, "resolve %08x 001 (10,10)-(50,16) at (10,20)", texture);
  std::snprintf(tile2, sizeof tile2, "resolve %08x 001 (10,16)-(50,30) at (10,20)", texture);
  std::snprintf(whole, sizeof whole, "resolve %08x 001 (10,10)-(50,30) at (5,20)", texture);
  EXPECT_EQ((RunLog{tile1, tile2, whole}), log_);
}

TEST_F(DrawPlanRun, RenderTargetsAreMadeAndDroppedInPlanOrder) {
  const tl_uint32 surface = NewSurface(8, 8);
  const tl_uint32 create = Make<HGDrawPlan_AddCreateRenderTargetEntitySeed>();
  const tl_uint32 destroy = Make<HGDrawPlan_AddDestroyRenderTargetEntitySeed>();
  Get<HGDrawPlan_AddCreateRenderTargetEntity>(create)->GetCommand()->m_hSurfaceEntity = surface;
  Get<HGDrawPlan_AddDestroyRenderTargetEntity>(destroy)->GetCommand()->m_hSurfaceEntity = surface;
  const tl_uint32 plan = NewPlan();
  HGCommandWriter::AddDrawPlan(W(), plan, create);
  // The flush serves as a marker between the two. If targets were made and dropped during the walk
  // and only the flush ran while drawing, "release" would come before "flush whole".
  HGCommandWriter::FlushRenderTargetOwn(W(), plan, surface);
  HGCommandWriter::AddDrawPlan(W(), plan, destroy);
  Run(plan);
  EXPECT_EQ((RunLog{"create", "flush whole", "release"}), log_);
}

TEST_F(DrawPlanRun, AddTargetSurfaceSetsAColourOrTheDepthTargetAndChildrenInheritThem) {
  const tl_uint32 plan = NewPlan();
  // No entity is created for any of these handles. The plan is only parsed, and the checks ask for
  // the values as written.
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetSurface, {0x80000011u, 0x80000012u});
  // The first word picks the target: 2 is a colour target and 4, on the next line, is the depth
  // target.
  Put(plan, kHGDrawPlanAdd | kHGDrawPlanTargetSurface, {2, 0x80000013u});
  Put(plan, kHGDrawPlanAdd | kHGDrawPlanTargetSurface, {4, 0x80000014u});
  Put(plan, kHGDrawPlanAdd | kHGDrawPlanTargetSurface, {5, 0x80000015u});  // no such target: nothing
  Put(plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, {0x80000016u});
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetCamera);
  Put(plan, kHGDrawPlanEnd | kHGDrawPlanTargetSurface);
  auto tree = Parse(plan);
  HGDrawPlanParser* surface = tree->At({0});
  ASSERT_NE(nullptr, surface);
  EXPECT_EQ(0x80000011u, surface->GetColourTarget(0));
  EXPECT_EQ(0x80000013u, surface->GetColourTarget(2));
  EXPECT_EQ(0x80000014u, surface->GetDepthTarget());
  HGDrawPlanParser* camera = tree->At({0, 0});
  ASSERT_NE(nullptr, camera);
  // The camera names no surface of its own, so this value can only be inherited. The root, checked
  // last, stays at 0.
  EXPECT_EQ(0x80000013u, camera->GetColourTarget(2));
  EXPECT_EQ(0x80000016u, camera->GetCamera());
  EXPECT_EQ(0u, tree->Root()->GetColourTarget(0));
}

// Captures log "shot <texture>".
class LoggingShotEntity : public HGScreenShotEntity {
 public:
  // The base class gets texture handle 0, which is why a capture is logged as "shot 0".
  LoggingShotEntity(HGSystem* owner, tl_uint32 handle, RunLog* log) : HGScreenShotEntity(owner, handle, 0), log_(log) {}
  void CaptureScreenShot() override { log_->push_back("shot " + std::to_string(GetTextureHandle())); }

 private:
  // Borrowed from the fixture, not owned; the log must outlive the entity.
  RunLog* log_;
};
class LoggingShotSeed : public HGEntitySeed {
 public:
  explicit LoggingShotSeed(RunLog* log) : log_(log) {}
  // Hands its log pointer on to the entity, so the entity does not need the seed afterwards.
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<LoggingShotEntity>(system, handle, log_);
  }

 private:
  RunLog* log_;
};

TEST_F(DrawPlanRun, AScreenShotNodeCapturesThroughItsEntityAndHandleZeroDoesNothing) {
  const tl_uint32 shot = Make<LoggingShotSeed>(&log_);
  const tl_uint32 plan = NewPlan();
  Put(plan, kHGDrawPlanScreenShot, {shot});
  // The second node has no entity to call. A single "shot 0" in the log shows that it is passed
  // over and the run goes on.
  Put(plan, kHGDrawPlanScreenShot, {0});
  Run(plan);
  EXPECT_EQ(RunLog{"shot 0"}, log_);

  // The framework's own seed names the texture to capture.
  const tl_uint32 real = Make<HGScreenShotEntitySeed>(0x80000033u);
  ASSERT_NE(nullptr, Get<HGScreenShotEntity>(real));
  EXPECT_EQ(0x80000033u, Get<HGScreenShotEntity>(real)->GetTextureHandle());
}

// Logs "context" for every draw context it makes.
class LoggingContextFactory : public HGDrawContextFactoryEntity {
 public:
  LoggingContextFactory(HGSystem* owner, tl_uint32 handle, RunLog* log)
      : HGDrawContextFactoryEntity(owner, handle), log_(log) {}
  HGDrawContext* CreateDrawContext(TLGR::TLDrawDevice* device) override {
    log_->push_back("context");
    // The base class still makes the real context, so the run goes on as usual and the log entry
    // is the only difference.
    return HGDrawContextFactoryEntity::CreateDrawContext(device);
  }

 private:
  RunLog* log_;
};
class LoggingContextFactorySeed : public HGEntitySeed {
 public:
  explicit LoggingContextFactorySeed(RunLog* log) : log_(log) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<LoggingContextFactory>(system, handle, log_);
  }

 private:
  RunLog* log_;
};

TEST_F(DrawPlanRun, AFactoryNamedDeepInThePlanMakesTheRunsDrawContext) {
  const tl_uint32 factory = Make<LoggingContextFactorySeed>(&log_);
  const tl_uint32 plan = NewPlan();
  // The first plan names no factory and sets the baseline: no "context" line. It also supplies
  // camera_ for the second plan.
  CameraOverScene(plan, 1);
  Run(plan);
  EXPECT_EQ((RunLog{"e offered", "e stage 0"}), log_);  // the plain context

  log_.clear();
  const tl_uint32 named = NewPlan();
  HGCommandWriter::BeginDrawPlan(W(), named);
  HGCommandWriter::BeginTargetCamera(W(), named, camera_, 0);
  // The factory is named in the camera node, two levels below the root, yet it must serve the run
  // as a whole.
  HGCommandWriter::AddDrawContextFactory(W(), named, factory);
  HGCommandWriter::EndTargetCamera(W(), named);
  HGCommandWriter::EndDrawPlan(W(), named);
  Run(named);
  // One line means one context for the run. The camera has no scene below it here, so the entity
  // logs nothing.
  EXPECT_EQ(RunLog{"context"}, log_);
}

// Answers an include with the plan it was given when the parameter is 1, none otherwise.
class IncludeSwitchEntity : public HGEntity, public HGDrawPlanIncludeSource {
 public:
  using HGEntity::HGEntity;
  tl_uint32 ResolveDrawPlanInclude(tl_uint32 plan, tl_uint32 parameter) override { return parameter == 1 ? plan : 0; }
};
class IncludeSwitchSeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<IncludeSwitchEntity>(system, handle);
  }
};

TEST_F(DrawPlanRun, AnIncludeEntityChoosesThePlanToWalk) {
  const tl_uint32 chooser = Make<IncludeSwitchSeed>();
  // A live entity that does not implement HGDrawPlanIncludeSource, so the walk cannot ask it for a
  // plan.
  const tl_uint32 plain = Make<HGDrawPlanEntitySeed>();
  const tl_uint32 inner = NewPlan();
  Put(inner, kHGDrawPlanAdd | kHGDrawPlanSwapTexture, {0x80000021u});
  struct Case {
    tl_uint32 includeEntity;
    tl_uint32 parameter;
    tl_uint32 swap;
  };
  const Case cases[] = {
      {chooser, 1, 0x80000021u},  // the chooser gives the plan
      {chooser, 0, 0},            // the chooser gives none
      {plain, 1, 0},              // not an include entity: nothing included
  };
  for (const Case& c : cases) {
    const tl_uint32 plan = NewPlan();
    // The three words are the plan to include, the entity that decides and the parameter handed to
    // it. The swap texture set in the inner plan shows whether that plan was walked: its handle if
    // so, 0 if not.
    Put(plan, kHGDrawPlanAdd | kHGDrawPlanDrawPlan, {inner, c.includeEntity, c.parameter});
    EXPECT_EQ(c.swap, Run(plan)) << c.parameter;
  }
}

}  // namespace hg_draw_plan_parser_test
