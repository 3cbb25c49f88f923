// The frame-pacing dispatcher entity, the flip-wait scene, the window-utility entity and
// the small helpers beside them, on the graphics thread's side.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_frame_pacing_entities_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::FakeWindow;

// A strategy that notes what it is asked and answers what the test sets.
struct ProbeFlipper : ZarnFlipper {
  explicit ProbeFlipper(tl_int32 m) : mode(m) {}
  // The fixed answers differ from what the dispatcher says when it has no strategy (plan 5 stays
  // 5, drawing allowed, present mode 0, target 10 stays 10), so a test can tell which of the two
  // replied.
  tl_uint32 FilterDrawPlan(tl_uint32) override { return 77; }
  bool ShouldDraw() override { return false; }
  tl_uint32 GetPresentMode() override { return 1; }
  bool PresentImmediately() override { return false; }
  tl_uint32 FilterTargetCount(tl_uint32 count) override { return count + 3; }
  bool AfterPresent() override { return false; }
  bool GetPacingRates(TLHG::HGPresentParameters* out) override {
    // Just this one field is written; the rest of the record stays as the caller filled it.
    out->slowFrameTolerance = 0.5f;
    return true;
  }
  void OnFrameEnd(const TLHG::HGFrameEndStats& stats) override { lastResult = stats.presentResult; }
  void OnCommandsApplied(const TLHG::HGCommandStats& stats) override { lastCreates = stats.creates; }
  tl_int32 mode;
  // Starts at -1 so that a reported result of 0 can be told from no report.
  tl_int32 lastResult = -1;
  tl_uint32 lastCreates = 0;
};

// The maker is installed as a plain function address and carries no state, so its counter and its
// failure switch are globals. SetUp resets both for each dispatcher test.
tl_int32 g_made = 0;
bool g_failAllocation = false;
ZarnFlipper* MakeProbe(tl_int32 mode) {
  // Returns before the count goes up, so g_made holds the number of strategies really made, not
  // the number of requests.
  if (g_failAllocation) return nullptr;
  ++g_made;
  return new (TLGetDefaultHeap()) ProbeFlipper(mode);
}

class DispatcherEntityTest : public DrawFixture {
 protected:
  // The maker has to be swapped before a test makes its entity, because an entity made in mode 0
  // builds its strategy at once.
  void SetUp() override {
    DrawFixture::SetUp();
    previousMaker_ = GetZarnFlipperMaker();
    SetZarnFlipperMaker(&MakeProbe);
    g_made = 0;
    g_failAllocation = false;
  }
  // The registration holds a reference to the entity, so it is dropped first, while the fixture's
  // system_ is still up. The saved maker goes back afterwards, so that later tests do not get
  // probes.
  void TearDown() override {
    SetCustomDispatcherEntity(&system_, nullptr);
    SetZarnFlipperMaker(previousMaker_);
    DrawFixture::TearDown();
  }
  // Writes the command and replays it at once, so the mode has taken effect when this returns.
  // After a mode that unregisters, the entity itself may be gone; see the test that releases its
  // maker's reference.
  void SendMode(tl_uint32 hook, tl_int32 mode) {
    HGCommandWriter::SetFlipMode(W(), hook, mode);
    Replay();
  }
  ZarnFlipperMaker previousMaker_ = nullptr;
};

TEST_F(DispatcherEntityTest, MadeInModeZeroItRegistersAndBuildsItsStrategy) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  auto* hook = Get<ZarnCommandDispatcherCustomEntity>(h);
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->GetFlipMode(), 0);
  EXPECT_EQ(system_.GetCustomEntity(), hook);
  EXPECT_EQ(g_made, 1);
  ASSERT_NE(hook->GetFlipper(), nullptr);
  // The cast holds because MakeProbe is the maker installed for the whole test.
  EXPECT_EQ(static_cast<ProbeFlipper*>(hook->GetFlipper())->mode, 0);
}

TEST_F(DispatcherEntityTest, TheSameModeTwiceRebuildsNothing) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  auto* hook = Get<ZarnCommandDispatcherCustomEntity>(h);
  ZarnFlipper* first = hook->GetFlipper();
  // The entity is already in mode 0, so both commands match the current mode: the count stays at
  // the one strategy built on creation, and the pointer is unchanged.
  SendMode(h, 0);
  SendMode(h, 0);
  EXPECT_EQ(g_made, 1);
  EXPECT_EQ(hook->GetFlipper(), first);
  SendMode(h, 1);
  SendMode(h, 1);
  // The first change to mode 1 builds the second strategy; the repeat adds none.
  EXPECT_EQ(g_made, 2);
  EXPECT_EQ(hook->GetFlipMode(), 1);
  EXPECT_EQ(static_cast<ProbeFlipper*>(hook->GetFlipper())->mode, 1);
  EXPECT_EQ(system_.GetCustomEntity(), hook);
}

TEST_F(DispatcherEntityTest, ModesTwoAndThreeLeaveItUnregistered) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  auto* hook = Get<ZarnCommandDispatcherCustomEntity>(h);
  EXPECT_EQ(hook->GetReferenceCount(), 2);  // the maker's and the registration's
  // Mode 2 drops the registration's reference, taking the count from 2 to 1. Mode 3 then finds
  // nothing registered and must leave the count at 1; a second release here would free the entity
  // under its maker.
  for (tl_int32 mode : {2, 3}) {
    SCOPED_TRACE(mode);
    SendMode(h, mode);
    EXPECT_EQ(system_.GetCustomEntity(), nullptr);
    EXPECT_EQ(hook->GetReferenceCount(), 1);
    EXPECT_EQ(hook->GetFlipMode(), mode);
  }
  SendMode(h, 7);  // any other value: the 30-frame strategy, still unregistered
  EXPECT_EQ(system_.GetCustomEntity(), nullptr);
  SendMode(h, 0);  // back in: registered again, once
  EXPECT_EQ(system_.GetCustomEntity(), hook);
  EXPECT_EQ(hook->GetReferenceCount(), 2);
}

TEST_F(DispatcherEntityTest, AnUnregisteringModeFreesAnEntityItsMakerReleased) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  // Takes the count from 2 to 1, leaving the registration as the last holder.
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  ASSERT_NE(Get(h), nullptr);  // the registration keeps it
  // The mode change releases that last reference while the entity is handling its own command, so
  // the handler must not touch its members once it has unregistered.
  SendMode(h, 2);
  // Looked up by handle, since a pointer kept from before would now dangle.
  EXPECT_EQ(Get(h), nullptr);
  EXPECT_EQ(system_.GetCustomEntity(), nullptr);
}

TEST_F(DispatcherEntityTest, QuestionsGoToTheStrategyOrGetTheBaseAnswers) {
  const tl_uint32 h = Make<ZarnCommandDispatcherCustomEntitySeed>();
  auto* hook = Get<ZarnCommandDispatcherCustomEntity>(h);
  TLHG::HGPresentParameters parameters = {};
  EXPECT_EQ(hook->FilterDrawPlan(5), 77u);
  EXPECT_FALSE(hook->ShouldExecuteDrawPlan());
  EXPECT_EQ(hook->GetPresentMode(), 1u);
  EXPECT_FALSE(hook->UseWaitVSync());
  // The probe adds 3, so 10 comes back as 13.
  EXPECT_EQ(hook->GetTargetFrame(10), 13u);
  EXPECT_FALSE(hook->ShouldPresent());
  EXPECT_TRUE(hook->GetPresentParameters(&parameters));
  EXPECT_EQ(parameters.slowFrameTolerance, 0.5f);
  // The third value is the creates count, which the probe keeps as 4; in the next call the sixth
  // value is the present result, kept as 2.
  hook->OnCommandsExecuted(TLHG::HGCommandStats{0, 0, 4, 9});
  hook->OnFrameEnd(TLHG::HGFrameEndStats{0, 0, 0, 0, 0, 2});
  EXPECT_EQ(static_cast<ProbeFlipper*>(hook->GetFlipper())->lastCreates, 4u);
  EXPECT_EQ(static_cast<ProbeFlipper*>(hook->GetFlipper())->lastResult, 2);

  // A strategy that cannot be made: the base answers.
  g_failAllocation = true;
  // The mode has to differ from the current 0, or the old probe would be kept and the failing
  // maker never asked.
  SendMode(h, 1);
  ASSERT_EQ(hook->GetFlipper(), nullptr);
  EXPECT_EQ(hook->FilterDrawPlan(5), 5u);
  EXPECT_TRUE(hook->ShouldExecuteDrawPlan());
  EXPECT_EQ(hook->GetPresentMode(), 0u);
  EXPECT_TRUE(hook->UseWaitVSync());
  EXPECT_EQ(hook->GetTargetFrame(10), 10u);
  EXPECT_TRUE(hook->ShouldPresent());
  EXPECT_FALSE(hook->GetPresentParameters(&parameters));
  // With no strategy there is nobody to pass the statistics to; the check is that the call returns
  // without using the null pointer.
  hook->OnFrameEnd(TLHG::HGFrameEndStats{});
}

class SmallEntityCommandsTest : public DrawFixture {
 protected:
  // Held keys are set through free functions, outside the fixture, so they are released here;
  // otherwise a button held by one test could be sampled by the next.
  void TearDown() override {
    Win32ReleaseAllKeys();
    DrawFixture::TearDown();
  }
};

TEST_F(SmallEntityCommandsTest, TheFlipWaitSceneSetsThePresentIntervalKindInItsStage) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 h = Make<DbgDisableFlipWaitSceneEntitySeed>(0u, 0xFFFFFFFFu, env);
  auto* scene = Get<DbgDisableFlipWaitSceneEntity>(h);
  TLHG::HGDrawContext context(device_, &system_);
  struct Case {
    tl_uint8 flag;
    tl_uint32 stage;
    tl_uint32 expected;
  };
  // Flag 1 gives interval kind 1 and flag 0 gives 2, both in stage 0x1000000. The third case draws
  // in stage 0x100 and expects the 9 set beforehand, which shows that the scene left the state
  // alone.
  for (const Case c : {Case{1, 0x1000000, 1}, Case{0, 0x1000000, 2}, Case{1, 0x100, 9}}) {
    // Set again for each case, so a value left by the previous case cannot pass for a fresh
    // result.
    device_->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, 9);
    HGCommandWriter::SetFlipWaitDisabled(W(), h, c.flag);
    Replay();
    EXPECT_EQ(scene->GetFlipWaitDisabled(), c.flag);
    context.stageMask = c.stage;
    scene->Draw(&context, 0);
    EXPECT_EQ(device_->GetRenderStateCached(TLGR::kTLRenderStatePresentInterval), c.expected);
  }
}

// The gamma scene turns the six gammas into the device ramp in its stage, once per
// change: source 2.2 over display 1.0 and 1.8, equal gammas (identity), a display gamma
// of 0 (identity for that channel), the same six twice (one device ramp).
TEST_F(SmallEntityCommandsTest, TheGammaSceneSetsTheDeviceRampOncePerChange) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 h = Make<SetGammaRampSceneEntitySeed>(0u, 0xFFFFFFFFu, env);
  auto* scene = Get<SetGammaRampSceneEntity>(h);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetStageMask(), 0x1000000u);
  // A new scene starts dirty, so its starting ramp counts as a change still to be set.
  EXPECT_TRUE(scene->IsDirty());
  TLHG::HGDrawContext context(device_, &system_);
  context.stageMask = 0x1000000;
  // The first three gammas are the source's and the last three the display's, in red, green, blue
  // order. The expected entries agree with 255 * (i / 255)^(source / display), rounded and
  // multiplied by 256. For entry 64 with 2.2 over 1.0 that is about 12.2, so 12 * 256 = 3072; for
  // entry 128 it is about 55.98, so 56 * 256 = 14336.
  const struct {
    tl_float32 gammas[6];
    tl_uint16 red[4];   // entries 0, 64, 128, 255
    tl_uint16 blue[4];
  } cases[] = {
      {{2.2f, 2.2f, 2.2f, 1.0f, 1.0f, 1.0f}, {0, 3072, 14336, 65280}, {0, 3072, 14336, 65280}},
      {{2.2f, 2.2f, 2.2f, 1.8f, 1.8f, 1.8f}, {0, 12032, 28160, 65280}, {0, 12032, 28160, 65280}},
      {{2.2f, 2.2f, 2.2f, 2.2f, 2.2f, 2.2f}, {0, 64 * 256, 128 * 256, 255 * 256}, {0, 64 * 256, 128 * 256, 255 * 256}},
      {{2.2f, 2.2f, 2.2f, 1.0f, 1.0f, 0.0f}, {0, 3072, 14336, 65280}, {0, 64 * 256, 128 * 256, 255 * 256}},
  };
  const int at[4] = {0, 64, 128, 255};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gammas[5]);
    HGCommandWriter::SetGammaRamp(W(), h, c.gammas);
    Replay();
    // Each row differs from the one before it, so the command marks the scene dirty; drawing in
    // its stage sets the ramp and clears the mark.
    EXPECT_TRUE(scene->IsDirty());
    scene->Draw(&context, 0);
    EXPECT_FALSE(scene->IsDirty());
    const tl_uint16* device = device_->GetCurrentGammaRamp();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.red[k], device[at[k]]) << at[k];
      // The device ramp is three runs of 256 entries, red, green, then blue, so blue starts at
      // 512.
      EXPECT_EQ(c.blue[k], device[512 + at[k]]) << at[k];
    }
  }
  // The same six again: nothing to rebuild; another stage draws nothing.
  D3D9LocalClearCalls(D3D());
  // These are the gammas already in force, so the command leaves the scene clean and the draw has
  // nothing to set.
  HGCommandWriter::SetGammaRamp(W(), h, cases[3].gammas);
  Replay();
  EXPECT_FALSE(scene->IsDirty());
  scene->Draw(&context, 0);
  HGCommandWriter::SetGammaRamp(W(), h, cases[0].gammas);
  Replay();
  // The first row's gammas are a real change, but drawing in another stage neither sets the ramp
  // nor clears the mark, so the change stays pending for a draw in the scene's own stage.
  context.stageMask = 0x100;
  scene->Draw(&context, 0);
  EXPECT_TRUE(scene->IsDirty());
  // The last ramp set (the fourth case's) is still the device's.
  EXPECT_EQ(3072, device_->GetCurrentGammaRamp()[64]);
  // This is the entry that tells the two rows apart: red 64 is 3072 in both, while blue 64 is
  // 16384 in the fourth row and 3072 in the first.
  EXPECT_EQ(64 * 256, device_->GetCurrentGammaRamp()[512 + 64]);
  // NaN gives 0, and a result above the top is held at 0xFF00, which is 255 * 256, the same as
  // entry 255.
  EXPECT_EQ(0u, SetGammaRampSceneEntity::GammaRampEntry(0.5f, __builtin_nanf("")));
  EXPECT_EQ(0xFF00u, SetGammaRampSceneEntity::GammaRampEntry(2.0f, 1.0f));
}

// The flip-wait plan draws its scene through a culling camera: the scene offers itself to
// the plan's selector as a scene offers its entities (its frustums opened first), so its
// stage's collector takes it and draws it, and the present-interval kind follows the flag.
TEST_F(SmallEntityCommandsTest, TheFlipWaitSceneReachesItsCollectorThroughACullingCamera) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 h = Make<DbgDisableFlipWaitSceneEntitySeed>(0u, 0xFFFFFFFFu, env);
  auto* scene = Get<DbgDisableFlipWaitSceneEntity>(h);
  HGCommandWriter::SetFlipWaitDisabled(W(), h, 1);
  Replay();
  // Backing memory for the item buffer, so it must outlive the collector's draw below.
  alignas(16) tl_uint8 storage[1024];
  TLHG::HGDrawEntityItemBuffer items(storage, sizeof storage);
  TLHG::HGDrawEntitySelector selector(&system_);
  const tl_uint32 frustum = selector.AddFrustum(Make<TLHG::HGCameraEntitySeed>());
  ASSERT_NE(0u, frustum);
  TLHG::HGDrawEntityCollector* collector =
      selector.AddCollector(&items, 0, frustum, DbgDisableFlipWaitSceneEntity::kStageMask, 0xFFFFFFFFu);
  ASSERT_NE(collector, nullptr);
  // The frustum and the collector are added before the scene offers itself, so that there is a
  // collector for the selector to hand it to.
  scene->OfferTo(&selector);
  device_->SetRenderStateCached(TLGR::kTLRenderStatePresentInterval, 9);
  TLHG::HGDrawContext context(device_, &system_);
  context.stageMask = DbgDisableFlipWaitSceneEntity::kStageMask;
  // The scene is not drawn directly: the interval kind can change from 9 to 1 only if the
  // collector took the scene.
  collector->Draw(&context);
  EXPECT_EQ(device_->GetRenderStateCached(TLGR::kTLRenderStatePresentInterval), 1u);
}

TEST_F(SmallEntityCommandsTest, MouseButtonsAreSampledOnlyIntoATargetRecord) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const tl_uint32 h = Make<ZarnWin32UtilEntitySeed>(env, nullptr);
  auto* util = Get<ZarnWin32UtilEntity>(h);
  // Keys 1, 2 and 4 are the Win32 codes of the left, right and middle buttons and fill buttons[0],
  // [1] and [2]. The codes skip 3, so the index is not simply the key minus one.
  Win32SetKeyHeld(1, true);
  Win32SetKeyHeld(4, true);
  // 0x807C before any 0x807B does nothing.
  HGCommandWriter::SampleMouseButtons(W(), h);
  Replay();
  EXPECT_EQ(util->GetCurrent(), nullptr);

  ZarnWin32Util records[2];
  // A stale mark, to show that becoming the target clears the record before any sample is taken.
  records[0].buttons[1] = 1;
  HGCommandWriter::SetMouseButtonTarget(W(), h, &records[0]);
  Replay();
  EXPECT_EQ(util->GetCurrent(), &records[0]);
  EXPECT_EQ(records[0].buttons[1], 0);  // cleared when it becomes the target
  HGCommandWriter::SampleMouseButtons(W(), h);
  Replay();
  EXPECT_EQ(records[0].buttons[0], 1);
  EXPECT_EQ(records[0].buttons[1], 0);
  EXPECT_EQ(records[0].buttons[2], 1);
  Win32SetKeyHeld(1, false);
  Win32SetKeyHeld(2, true);
  HGCommandWriter::SetMouseButtonTarget(W(), h, &records[1]);
  // Both commands go into one replay, so they must run in the order written: the sample belongs to
  // the target set just before it.
  HGCommandWriter::SampleMouseButtons(W(), h);
  Replay();
  EXPECT_EQ(records[1].buttons[0], 0);
  EXPECT_EQ(records[1].buttons[1], 1);
  EXPECT_EQ(records[0].buttons[0], 1);  // the earlier record keeps its sample
}

TEST_F(SmallEntityCommandsTest, ADisplayModeRequestReachesTheWindowWithTheDevice) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  FakeWindow window;
  const tl_uint32 h = Make<ZarnWin32UtilEntitySeed>(env, &window);
  // The last field packs the aspect as width in the high 16 bits and height in the low 16.
  const ZarnDisplayMode mode = {1600, 900, 60, 7, 16 << 16 | 9};
  HGCommandWriter::SetDisplayMode(W(), h, mode, 1);
  HGCommandWriter::SetDisplayMode(W(), h, {1920, 1080, 75, 21, 0}, 0);
  // Looking at the recorded packets does not use them up: the Replay below still delivers both
  // requests.
  const std::vector<drawtest::Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].code, 0x807Du);
  // The byte, then five words from the next 4-byte boundary.
  ASSERT_EQ(packets[0].payload.size(), 24u);
  EXPECT_EQ(packets[0].payload[0], 1);
  tl_int32 words[5];
  std::memcpy(words, packets[0].payload.data() + 4, sizeof words);
  EXPECT_EQ(words[0], 1600);
  EXPECT_EQ(words[4], 16 << 16 | 9);
  Replay();
  ASSERT_EQ(window.switches.size(), 2u);
  EXPECT_EQ(window.switches[0].mode.width, 1600);
  EXPECT_EQ(window.switches[0].mode.aspect, 16 << 16 | 9);
  EXPECT_TRUE(window.switches[0].windowed);
  EXPECT_EQ(window.switches[1].mode.refreshRate, 75);
  EXPECT_EQ(window.switches[1].mode.format, 21);
  EXPECT_FALSE(window.switches[1].windowed);
  EXPECT_EQ(window.switches[0].device, system_.GetDrawDevice());
  // Without a window the request is read and dropped.
  const tl_uint32 bare = Make<ZarnWin32UtilEntitySeed>(env, nullptr);
  const auto r = Dispatch(Get(bare), 0x807D, [&](TLHG::HGCommandWriter*) {});
  EXPECT_TRUE(r.handled);
}

TEST(GiMapMakerHelpers, TexelInterleaveIndex) {
  struct Case {
    tl_int32 width, height, x, y, expected;
  };
  // The bits of x go to the even positions and those of y to the odd ones. For (5,2), x = 101 sets
  // bits 0 and 4 and y = 010 sets bit 3: 1 + 16 + 8 = 25. Sizes that are not square, not a power
  // of two, or zero give -1, while 1x1 is valid and gives 0.
  for (const Case c : {Case{4, 4, 3, 0, 5}, Case{4, 8, 0, 0, -1}, Case{4, 4, 0, 3, 10}, Case{4, 4, 3, 3, 15},
                       Case{1, 1, 0, 0, 0}, Case{8, 8, 5, 2, 0b011001}, Case{6, 6, 1, 1, -1}, Case{0, 0, 0, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.x << "," << c.y << ")");
    EXPECT_EQ(TexelInterleaveIndex(c.width, c.height, c.x, c.y), c.expected);
  }
}

TEST(GiMapMakerHelpers, ColourChannelsAndPacking) {
  EXPECT_FLOAT_EQ(ColorRedToFloat(0x00336699u), 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(ColorGreenToFloat(0x00336699u), 0x66 / 255.0f);
  EXPECT_FLOAT_EQ(ColorBlueToFloat(0x00336699u), 0x33 / 255.0f);
  // Channels are scaled by 255 and truncated: 0.5 gives 127 (7F) and 0.25 gives 63 (3F). The
  // fourth argument takes the top byte, and the first takes bits 16 to 23, not the low byte that
  // ColorRedToFloat reads.
  EXPECT_EQ(PackColor(1.0f, 0.0f, 0.5f, 0.25f), 0x3FFF007Fu);
  // 255 and up, and any negative channel, give 255; NaN too.
  EXPECT_EQ(PackColor(2.0f, -0.5f, 0.999f, 1.0f), 0xFFFFFFFEu);
  // -0.001 * 255 is -0.255, which truncates to 0, so a channel this slightly negative gives 0 and
  // not 255.
  EXPECT_EQ(PackColor(-0.001f, 0.0f, 0.0f, 0.0f), 0x00000000u);
  EXPECT_EQ(PackColor(__builtin_nanf(""), 1e30f, 0.0f, 0.0f), 0x00FFFF00u);
}

}  // namespace zarn_frame_pacing_entities_test
