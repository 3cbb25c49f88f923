// The graphics manager over a real HG system: its graphics thread runs every submitted
// frame on a headless memory device. A submit observer keeps the packets of each frame
// as they were recorded.
#include <gtest/gtest.h>


#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Win32/Win32KeyState.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDisplayMode.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Gfx/ZarnDisplayOption.h"
#include "Source/Gfx/ZarnFlipper.h"
#include "Source/Gfx/ZarnGPUTimeMarker.h"

namespace hg_man_imp_test {

using namespace NS_ZARN;

struct Packet {
  tl_uint32 code;
  tl_uint32 target;
  std::vector<tl_uint8> payload;

  tl_uint32 Word(size_t i) const {
    tl_uint32 w = 0;
    if (payload.size() >= (i + 1) * 4) std::memcpy(&w, payload.data() + i * 4, 4);
    return w;
  }
  tl_float32 Float(size_t i) const {
    const tl_uint32 w = Word(i);
    tl_float32 f;
    std::memcpy(&f, &w, 4);
    return f;
  }
};

// The packets recorded into the writer so far, in order.
std::vector<Packet> Decode(TLHG::HGCommandWriter* w) {
  std::vector<Packet> out;
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  reader.header =
      reinterpret_cast<tl_uint32*>((reinterpret_cast<tl_size>(w->GetBase()) + w->GetSize() - 4) & ~tl_size{3});
  tl_uint32* end = w->header;
  while (reader.header > end) {
    const tl_uint32 word = *reader.header;
    const tl_uint8* start = reader.packetStart;
    reader.NextPacket();
    Packet p{reader.code, reader.target, {}};
    p.payload.assign(start, start + (word >> 17) * 4);
    out.push_back(p);
  }
  return out;
}

// The game window: no operating-system window, a current mode when the test gives one.
class TestWindow : public TLHG::HGSystemWindow, public ZarnDisplayModeTarget {
 public:
  void Create(TLHG::HGSystemConfig*) override { ++creates; }
  bool PumpMessages() override {
    ++pumps;
    return true;
  }
  void SetDisplayMode(const ZarnDisplayMode& mode, TLGR::TLDrawDevice*, bool windowed) override {
    switched.push_back(mode);
    switchedWindowed.push_back(windowed);
  }
  const ZarnDisplayMode* GetCurrentDisplayMode() const override { return hasMode ? &mode : nullptr; }
  tl_int32 GetDisplayModeCount(bool windowed) const override {
    return static_cast<tl_int32>((windowed ? windowedModes : fullScreenModes).size());
  }
  const ZarnDisplayMode* GetDisplayModes(bool windowed) const override {
    return (windowed ? windowedModes : fullScreenModes).data();
  }

  int creates = 0;
  int pumps = 0;
  bool hasMode = false;
  ZarnDisplayMode mode = {};
  std::vector<ZarnDisplayMode> windowedModes;
  std::vector<ZarnDisplayMode> fullScreenModes;
  std::vector<ZarnDisplayMode> switched;
  std::vector<bool> switchedWindowed;
};

struct Frame {
  tl_uint32 plan;
  std::vector<Packet> packets;
};

class HgManImpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    window_.hasMode = true;
    window_.mode = {320, 180, 60, 7, 16 << 16 | 9};
    manager_ = HgManImp::Create(&window_, TLGetRuntimeHeap());
    ASSERT_NE(manager_, nullptr);
    ASSERT_NE(manager_->GetHGSystem(), nullptr);
    manager_->SetSubmitObserver(&Observe, this);
  }
  void TearDown() override {
    HgManImp::Delete();
    SetPcOptionData(nullptr);
    Win32ReleaseAllKeys();
    WindowLocalReset();
  }
  static void Observe(void* context, TLHG::HGCommandWriter* w, tl_uint32 plan) {
    static_cast<HgManImpTest*>(context)->frames_.push_back({plan, Decode(w)});
  }
  // The packets of one kind in a frame.
  static std::vector<Packet> Of(const Frame& f, tl_uint32 code, tl_uint32 target) {
    std::vector<Packet> out;
    for (const Packet& p : f.packets) {
      if (p.code == code && p.target == target) out.push_back(p);
    }
    return out;
  }
  // The plans appended to the root in a frame, in order (AddDrawPlan packets).
  std::vector<tl_uint32> Appended(const Frame& f) {
    std::vector<tl_uint32> plans;
    for (const Packet& p : Of(f, TLHG::kHGCmdAppendDrawPlan, manager_->GetRootPlan())) {
      if (p.Word(0) == (TLHG::kHGDrawPlanAdd | TLHG::kHGDrawPlanDrawPlan)) plans.push_back(p.Word(1));
    }
    return plans;
  }
  TLHG::HGEntity* Live(tl_uint32 handle) {
    return manager_->GetHGSystem()->GetEntityManager()->FindLiveEntity(handle);
  }

  TestWindow window_;
  HgManImp* manager_ = nullptr;
  std::vector<Frame> frames_;
};

TEST(HgManImpConfig, TheGameSetsItsConfiguration) {
  TestWindow window;
  TLHG::HGSystemConfig config;
  HgManImp::FillConfig(&config, &window, TLGetRuntimeHeap());
  EXPECT_EQ(config.entityCapacity, 10240u);
  EXPECT_EQ(config.commandBufferSize, 0x180000u);
  EXPECT_EQ(config.threadPriority, 2);
  EXPECT_EQ(config.threadStackSize, 0x10000u);
  EXPECT_EQ(config.heap, TLGetRuntimeHeap());
  EXPECT_EQ(std::u16string(config.commandDumpPath), u"/dev_hdd0/game/ZARN00000/CoreGraphicsCommandBufferDump.dat");
  EXPECT_EQ(config.drawDeviceParam.presentIntervalType, 2u);
  EXPECT_EQ(config.drawDeviceParam.refreshRate, 60u);
  EXPECT_EQ(config.drawDeviceParam.windowed, 1);
  EXPECT_EQ(config.drawDeviceParam.softwarePacing, 1);
  EXPECT_EQ(config.drawDeviceParam.pacedPresentAllowed, 1);
  // No display mode: 1280 x 720 and no override.
  EXPECT_EQ(config.drawDeviceParam.width, 1280u);
  EXPECT_EQ(config.drawDeviceParam.height, 720u);
  EXPECT_EQ(config.drawDeviceParam.outputWidthOverride, 0u);
  // The back buffer takes the window's client size.
  window.hasMode = true;
  window.mode = {1600, 900, 60, 7, 0};
  HgManImp::FillConfig(&config, &window, TLGetRuntimeHeap());
  EXPECT_EQ(config.drawDeviceParam.outputWidthOverride, 1600u);
  EXPECT_EQ(config.drawDeviceParam.outputHeightOverride, 900u);
  EXPECT_EQ(config.drawDeviceParam.width, 1600u);
  EXPECT_EQ(config.drawDeviceParam.height, 900u);
}

// While no frame comes, the graphics system's watchdog presents again on its own; once
// its presents are ended (the shutdown's last frame), nothing presents any more.
TEST_F(HgManImpTest, EndedPresentsStayEndedWhileNoFrameComes) {
  TLGR::TLDrawDevice* device = manager_->GetHGSystem()->GetDrawDevice();
  ASSERT_NE(device, nullptr);
  IDirect3DDevice9* d3d = device->GetD3DDevice();
  manager_->Update();
  manager_->WaitForGraphicsThread();
  const UINT afterFrame = D3D9LocalPresentCount(d3d);
  // The watchdog's present comes some ticks of 1/60 s after the last frame.
  UINT count = afterFrame;
  for (int i = 0; i < 500 && count == afterFrame; ++i) {
    TLKR::TLThreadTraits::Sleep(10000);
    count = D3D9LocalPresentCount(d3d);
  }
  ASSERT_GT(count, afterFrame) << "no present came while no frame did";
  manager_->EndPresents();
  const UINT ended = D3D9LocalPresentCount(d3d);
  // A watchdog still running would present every six ticks: some twenty ticks go by.
  TLKR::TLThreadTraits::Sleep(350000);
  EXPECT_EQ(D3D9LocalPresentCount(d3d), ended);
}

TEST_F(HgManImpTest, CreationMakesTheWindowAndEveryEntityOnTheGraphicsThread) {
  EXPECT_EQ(window_.creates, 1);
  EXPECT_EQ(HgManImp::Create(&window_), manager_);  // once only
  EXPECT_EQ(window_.creates, 1);
  manager_->Update();
  manager_->WaitForGraphicsThread();
  EXPECT_EQ(window_.pumps, 1);
  for (tl_uint32 h : {manager_->GetDispatcher(), manager_->GetDrawContextFactory(), manager_->GetRootPlan(),
                      manager_->GetMainPlan(), manager_->GetSparePlan(), manager_->GetFlipWaitPlan(),
                      manager_->GetFlipWaitScene(), manager_->GetGammaPlan(), manager_->GetGammaScene()}) {
    SCOPED_TRACE(h);
    ASSERT_NE(h, 0u);
    EXPECT_NE(Live(h), nullptr);
  }
  // The dispatcher registered itself in flip mode 0 with the device-paced strategy.
  auto* hook = dynamic_cast<ZarnCommandDispatcherCustomEntity*>(Live(manager_->GetDispatcher()));
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(manager_->GetHGSystem()->GetCustomEntity(), hook);
  EXPECT_NE(dynamic_cast<ZarnFlipper_30FPS*>(hook->GetFlipper()), nullptr);
  // Slots 4 and 5 of the draw environment.
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  ASSERT_NE(env, nullptr);
  EXPECT_NE(dynamic_cast<ZarnHgInfoEntity*>(Live(env->GetSlot(4))), nullptr);
  auto* util = dynamic_cast<ZarnWin32UtilEntity*>(Live(env->GetSlot(5)));
  ASSERT_NE(util, nullptr);
  EXPECT_EQ(util->GetWindow(), static_cast<ZarnDisplayModeTarget*>(&window_));
  // The drawers: 130048, 65536, 2048, then four of 6144 bytes.
  const tl_uint32 sizes[3] = {130048, 65536, 2048};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(manager_->GetEzDraw(i)->GetBlockSize(), sizes[i]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(manager_->GetSmallEzDraw(i)->GetBlockSize(), 6144u);
  EXPECT_EQ(manager_->GetMenuRend(), nullptr);
  EXPECT_EQ(manager_->GetMovie(), nullptr);
  // Without a display the presents go through a port that never waits.
  TLHG::HGSystem* system = manager_->GetHGSystem();
  EXPECT_NE(system->GetPresentPort(), system->GetDevicePresentPort());
  TLHG::HGPresentPort* port = system->GetPresentPort();
  const tl_uint32 count = port->GetCurrentFrame();
  port->WaitVSync();
  EXPECT_EQ(port->GetCurrentFrame(), count + 1);
}

TEST_F(HgManImpTest, ARecordedFrame) {
  manager_->Update();
  ASSERT_EQ(frames_.size(), 1u);
  const Frame& f = frames_[0];
  EXPECT_EQ(f.plan, manager_->GetRootPlan());
  // The main plan's set-up: stage mask 0x1000100, a colour clear to black at depth 1.0.
  const std::vector<Packet> main = Of(f, TLHG::kHGCmdAppendDrawPlan, manager_->GetMainPlan());
  ASSERT_GE(main.size(), 4u);
  EXPECT_EQ(main[0].Word(0), TLHG::kHGDrawPlanAdd | TLHG::kHGDrawPlanDrawStageMask);
  EXPECT_EQ(main[0].Word(1), 0x1000100u);
  bool cleared = false;
  for (const Packet& p : main) {
    if ((p.Word(0) & 0xFFFF) != TLHG::kHGDrawPlanClearRenderTarget) continue;
    cleared = true;
    EXPECT_EQ(p.Word(1), 1u);           // colour
    EXPECT_EQ(p.Word(2), 0u);           // black
    EXPECT_EQ(p.Float(3), 1.0f);        // depth
    EXPECT_EQ(p.Word(4), 0u);           // stencil
  }
  EXPECT_TRUE(cleared);
  // The root: cleared, then the main, flip-wait and gamma plans; no EzDraw layer yet.
  const std::vector<Packet> clears = Of(f, TLHG::kHGCmdClearDrawPlan, manager_->GetRootPlan());
  EXPECT_EQ(clears.size(), 1u);
  EXPECT_EQ(Appended(f), (std::vector<tl_uint32>{manager_->GetMainPlan(), manager_->GetFlipWaitPlan(),
                                                 manager_->GetGammaPlan()}));
  // 0x8001 mode 0, 0x8061 flag 0, and the six gammas at 2.2.
  const std::vector<Packet> mode = Of(f, kCmdSetFlipMode, manager_->GetDispatcher());
  ASSERT_EQ(mode.size(), 1u);
  EXPECT_EQ(mode[0].Word(0), 0u);
  const std::vector<Packet> flipWait = Of(f, kCmdSetFlipWaitDisabled, manager_->GetFlipWaitScene());
  ASSERT_EQ(flipWait.size(), 1u);
  EXPECT_EQ(flipWait[0].payload[0], 0);
  const std::vector<Packet> gamma = Of(f, kCmdSetGammaRamp, manager_->GetGammaScene());
  ASSERT_EQ(gamma.size(), 1u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gamma[0].Float(i), 2.2f);
  // The report record begins collecting before the submit.
  EXPECT_EQ(Of(f, kCmdHgInfoBeginFrame, DrawEnvMan::GetInstance()->GetSlot(4)).size(), 1u);
}

// The frame-end hook runs once a step, after the frame went out: what it records lands in
// the next frame's commands.
std::vector<size_t> g_frameEndCalls;
const std::vector<Frame>* g_frameEndFrames = nullptr;

TEST_F(HgManImpTest, TheFrameEndHookRunsOnceAStepAfterTheSubmit) {
  g_frameEndCalls.clear();
  g_frameEndFrames = &frames_;
  HgManImp::SetFrameEndHook([] { g_frameEndCalls.push_back(g_frameEndFrames->size()); });
  for (int i = 0; i < 3; ++i) manager_->Update();
  HgManImp::SetFrameEndHook(nullptr);
  manager_->Update();
  EXPECT_EQ(g_frameEndCalls, (std::vector<size_t>{1, 2, 3}));
  g_frameEndFrames = nullptr;
}

TEST_F(HgManImpTest, TheMenuRendererTurnsTheEzDrawLayersOn) {
  manager_->GetEzDraw(1)->SetPlan(manager_->GetSparePlan());
  manager_->GetEzDraw(2)->SetPlan(manager_->GetMainPlan());
  manager_->GetSmallEzDraw(2)->SetPlan(manager_->GetFlipWaitPlan());
  manager_->SetBrightness(1.0f, 0.5f, 0.0f);
  manager_->Update();
  EXPECT_EQ(Appended(frames_[0]).size(), 3u);  // the layers wait for the menu renderer
  EXPECT_EQ(manager_->CreateMenuRenderer(), nullptr);
  EXPECT_EQ(manager_->AreEzDrawLayersOn(), 1);
  manager_->Update();
  // The second drawer's plan appended alone; the third and the small ones in one block.
  EXPECT_EQ(Appended(frames_[1]),
            (std::vector<tl_uint32>{manager_->GetMainPlan(), manager_->GetSparePlan(), manager_->GetMainPlan(),
                                    manager_->GetFlipWaitPlan(), manager_->GetFlipWaitPlan(),
                                    manager_->GetGammaPlan()}));
  const std::vector<Packet> gamma = Of(frames_[1], kCmdSetGammaRamp, manager_->GetGammaScene());
  ASSERT_EQ(gamma.size(), 1u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gamma[0].Float(i), 2.2f);  // set again by the menu renderer
}

TEST_F(HgManImpTest, FrameSkipChainsAndOneShotRequests) {
  manager_->SetFrameSkipChain(2);
  for (int i = 0; i < 6; ++i) manager_->Update();
  const tl_uint32 root = manager_->GetRootPlan();
  std::vector<tl_uint32> plans;
  for (const Frame& f : frames_) plans.push_back(f.plan);
  EXPECT_EQ(plans, (std::vector<tl_uint32>{root, 0, 0, root, 0, 0}));
  EXPECT_EQ(manager_->GetSkipHistory() & 0x3F, 0b011011u);
  char label[128];
  manager_->FormatSkipHistory(label, sizeof label);
  const std::string text(label);
  const std::string drawn = "□", skipped = "■";
  ASSERT_EQ(text.size(), std::string("SkipFrame>").size() + 32 * drawn.size());
  EXPECT_EQ(text.substr(text.size() - 6 * drawn.size()), drawn + skipped + skipped + drawn + skipped + skipped);

  // A one-shot request wins for its frame and leaves the countdown: after the chain's
  // drawn frame the request skips one, then the two countdown frames still follow.
  frames_.clear();
  manager_->Update();  // drawn; countdown 2
  manager_->RequestFrameSkip();
  for (int i = 0; i < 4; ++i) manager_->Update();
  plans.clear();
  for (const Frame& f : frames_) plans.push_back(f.plan);
  EXPECT_EQ(plans, (std::vector<tl_uint32>{root, 0, 0, 0, root}));
  // Without a chain every frame draws; a request skips exactly one.
  manager_->SetFrameSkipChain(0);
  frames_.clear();
  manager_->RequestFrameSkip();
  manager_->Update();
  manager_->Update();
  EXPECT_EQ(frames_[0].plan, 0u);
  EXPECT_EQ(frames_[1].plan, root);
  manager_->SetFrameSkipChain(9);
  EXPECT_EQ(manager_->GetFrameSkipChain(), 5);
}

TEST_F(HgManImpTest, TheRingsRunOneStepAFrameAndCarryTheMouseButtons) {
  std::vector<tl_int32> infoRing, mouseRing;
  Win32SetKeyHeld(2, true);  // the right button
  for (int i = 0; i < 4; ++i) {
    infoRing.push_back(manager_->GetInfoRingIndex());
    mouseRing.push_back(manager_->GetMouseRingIndex());
    manager_->Update();
  }
  EXPECT_EQ(infoRing, (std::vector<tl_int32>{0, 1, 2, 0}));
  EXPECT_EQ(mouseRing, (std::vector<tl_int32>{0, 1, 2, 0}));
  // The record at the ring index was filled by the graphics thread frames ago.
  manager_->Update();
  manager_->WaitForGraphicsThread();
  ZarnWin32Util* record = manager_->GetMouseButtons();
  EXPECT_EQ(record->buttons[0], 0);
  EXPECT_EQ(record->buttons[1], 1);
  EXPECT_EQ(record->buttons[2], 0);
}

TEST_F(HgManImpTest, BrightnessAndTheFlipModeLabel) {
  manager_->SetBrightness(0.5f, 1.0f, 0.0f);
  const tl_float32* gammas = manager_->GetFlipGammas();
  EXPECT_FLOAT_EQ(gammas[3], 2.2f);
  EXPECT_FLOAT_EQ(gammas[4], 3.0f);
  EXPECT_FLOAT_EQ(gammas[5], 1.2f);
  EXPECT_FLOAT_EQ(gammas[0], 2.2f);  // the source gammas stay
  // The label steps 0..3 and wraps; modes 1 and 3 disable the flip wait.
  std::vector<tl_int32> modes;
  std::vector<tl_uint8> waits;
  for (int i = 0; i < 5; ++i) {
    manager_->StepFlipMode(1);
    modes.push_back(manager_->GetFlipMode());
    waits.push_back(manager_->GetFlipWaitDisabled());
  }
  EXPECT_EQ(modes, (std::vector<tl_int32>{1, 2, 3, 0, 1}));
  EXPECT_EQ(waits, (std::vector<tl_uint8>{1, 0, 1, 0, 1}));
  EXPECT_STREQ(manager_->GetFlipModeLabel(), "FlipMode【30FPS(GW1)】");
  manager_->ResetFlipMode();
  manager_->StepFlipMode(-1);
  EXPECT_EQ(manager_->GetFlipMode(), 3);
  EXPECT_STREQ(manager_->GetFlipModeLabel(), "FlipMode【60FPS(NO SKIP)】");
}

TEST_F(HgManImpTest, TheFlipModeReachesTheGraphicsThread) {
  manager_->Update();
  manager_->WaitForGraphicsThread();
  TLHG::HGSystem* system = manager_->GetHGSystem();
  auto* hook = dynamic_cast<ZarnCommandDispatcherCustomEntity*>(Live(manager_->GetDispatcher()));
  auto* scene = dynamic_cast<DbgDisableFlipWaitSceneEntity*>(Live(manager_->GetFlipWaitScene()));
  ASSERT_NE(hook, nullptr);
  ASSERT_NE(scene, nullptr);
  struct Step {
    tl_int32 mode;
    bool registered;
    tl_uint8 waitDisabled;
  };
  for (const Step s : {Step{1, true, 1}, Step{2, false, 0}, Step{3, false, 1}, Step{0, true, 0}}) {
    SCOPED_TRACE(s.mode);
    while (manager_->GetFlipMode() != s.mode) manager_->StepFlipMode(1);
    manager_->Update();
    manager_->Update();  // the frame after the one that carried the mode has run
    manager_->WaitForGraphicsThread();
    EXPECT_EQ(hook->GetFlipMode(), s.mode);
    EXPECT_EQ(system->GetCustomEntity() == hook, s.registered);
    EXPECT_EQ(scene->GetFlipWaitDisabled(), s.waitDisabled);
  }
}

TEST_F(HgManImpTest, TheFrameRateIsMeasuredAndNeverDividesByZero) {
  EXPECT_EQ(manager_->GetFrameRate(), 0.0f);  // no frame time yet
  char label[64];
  manager_->FormatFrameRateLabel(label, sizeof label);
  EXPECT_STREQ(label, "FPS:0.0 (0.0)");
  for (int i = 0; i < 3; ++i) {
    TLKR::TLThreadTraits::Sleep(20000);  // microseconds
    manager_->Update();
  }
  const tl_float32 rate = manager_->GetFrameRate();
  EXPECT_GT(rate, 0.0f);
  EXPECT_LT(rate, 51.0f);  // at least 20 ms a frame
  manager_->FormatFrameRateLabel(label, sizeof label);
  EXPECT_EQ(std::string(label).compare(0, 4, "FPS:"), 0);
  EXPECT_EQ(std::string(label).find("inf"), std::string::npos);
}

TEST_F(HgManImpTest, TheDisplayOptionSendsAListedModeOrTheFallback) {
  window_.windowedModes = {{800, 450, 60, 7, 16 << 16 | 9}, {1280, 720, 60, 7, 16 << 16 | 9}};
  window_.fullScreenModes = {{1920, 1080, 60, 21, 0}};
  const tl_uint32 util = DrawEnvMan::GetInstance()->GetSlot(5);
  struct Options {
    tl_uint8 windowed;
    tl_int32 windowedWidth, windowedHeight, fullScreenWidth, fullScreenHeight, fullScreenFormat, fullScreenRefreshRate;
  };
  struct Case {
    const char* name;
    Options options;
    bool hasCurrent;
    ZarnDisplayMode expected;
    tl_uint8 windowed;
  };
  const Case cases[] = {
      {"listed windowed size", {1, 800, 450, 0, 0, 0, 0}, true, {800, 450, 60, 7, 0}, 1},
      {"listed full-screen mode", {0, 0, 0, 1920, 1080, 21, 60}, true, {1920, 1080, 60, 21, 0}, 0},
      {"unknown windowed size, no current mode", {1, 1000, 500, 0, 0, 0, 0}, false, {1280, 720, 60, 7, 0}, 1},
      {"unknown windowed size, the current mode", {1, 1000, 500, 0, 0, 0, 0}, true, {320, 180, 60, 7, 16 << 16 | 9}, 1},
      {"full-screen mode at another rate", {0, 0, 0, 1920, 1080, 21, 75}, false, {1280, 720, 60, 7, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window_.hasMode = c.hasCurrent;
    PcOptionData options;
    options.windowed = c.options.windowed;
    options.windowedWidth = c.options.windowedWidth;
    options.windowedHeight = c.options.windowedHeight;
    options.fullScreenWidth = c.options.fullScreenWidth;
    options.fullScreenHeight = c.options.fullScreenHeight;
    options.fullScreenFormat = c.options.fullScreenFormat;
    options.fullScreenRefreshRate = c.options.fullScreenRefreshRate;
    SetPcOptionData(&options);
    ApplyPcDisplayOption();
    const std::vector<Packet> sent = Of(Frame{0, Decode(manager_->GetCommandWriter())}, kCmdSetDisplayMode, util);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload[0], c.windowed);
    EXPECT_EQ(static_cast<tl_int32>(sent[0].Word(1)), c.expected.width);
    EXPECT_EQ(static_cast<tl_int32>(sent[0].Word(2)), c.expected.height);
    EXPECT_EQ(static_cast<tl_int32>(sent[0].Word(3)), c.expected.refreshRate);
    EXPECT_EQ(static_cast<tl_int32>(sent[0].Word(4)), c.expected.format);
    EXPECT_EQ(static_cast<tl_int32>(sent[0].Word(5)), c.expected.aspect);
    manager_->Update();  // the request goes to the window on the graphics thread
    manager_->Update();
    manager_->WaitForGraphicsThread();
    ASSERT_FALSE(window_.switched.empty());
    EXPECT_EQ(window_.switched.back().width, c.expected.width);
    EXPECT_EQ(window_.switchedWindowed.back(), c.windowed != 0);
  }
  // Without an option block nothing is sent.
  SetPcOptionData(nullptr);
  ApplyPcDisplayOption();
  EXPECT_TRUE(Of(Frame{0, Decode(manager_->GetCommandWriter())}, kCmdSetDisplayMode, util).empty());
}

TEST_F(HgManImpTest, GpuTimeMarkersRecordTheirPlansAndReadTheirIndex) {
  ZarnGPUTimeMarker marker(1);
  ASSERT_NE(marker.GetEntity(), 0u);
  ASSERT_NE(marker.GetBeginPlan(), 0u);
  ASSERT_NE(marker.GetEndPlan(), 0u);
  const std::vector<Packet> recorded = Decode(manager_->GetCommandWriter());
  const std::vector<Packet> begin = Of(Frame{0, recorded}, TLHG::kHGCmdAppendDrawPlan, marker.GetBeginPlan());
  const std::vector<Packet> end = Of(Frame{0, recorded}, TLHG::kHGCmdAppendDrawPlan, marker.GetEndPlan());
  ASSERT_GE(begin.size(), 3u);
  EXPECT_EQ(begin[1].Word(1), 0x100u);
  EXPECT_EQ(end[1].Word(1), 0x1000000u);
  manager_->Update();
  manager_->WaitForGraphicsThread();
  auto* entity = dynamic_cast<ZarnGPUTimeMarkerEntity*>(Live(marker.GetEntity()));
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetIndex(), 1);
  // The renderer's copy: the word of the marker's index in the current record.
  manager_->GetHgInfo()->gpuTime[1] = 4321;
  marker.Refresh();
  EXPECT_EQ(marker.GetValue(), 4321u);
  ZarnGPUTimeMarker third(2);
  third.Refresh();
  EXPECT_EQ(third.GetValue(), 0u);
}

TEST_F(HgManImpTest, ReleasingTheEntitiesFreesThemOnTheGraphicsThread) {
  manager_->Update();
  manager_->WaitForGraphicsThread();
  const tl_uint32 main = manager_->GetMainPlan();
  const tl_uint32 scene = manager_->GetFlipWaitScene();
  manager_->ReleaseEntities();
  EXPECT_EQ(manager_->GetMainPlan(), 0u);
  EXPECT_EQ(DrawEnvMan::GetInstance(), nullptr);
  manager_->Update();  // nothing to record but the window pump and the submit
  manager_->WaitForGraphicsThread();
  EXPECT_EQ(Live(main), nullptr);
  EXPECT_EQ(Live(scene), nullptr);
}

// The render side's makers are called in the creation order, their active renders are
// appended to the root before the main plan, and they go again in the release order.
struct RenderSideRecord {
  std::vector<std::string> calls;
  tl_uint32 drawEnv = ~0u;
  tl_uint32 texRendFactory = ~0u;
  std::vector<tl_uint32> plans;
};
RenderSideRecord g_renderSide;

const HgManImp::RenderSide kFakeRenderSide = {
    [](TLHG::HGSystem*) { g_renderSide.calls.push_back("targets"); },
    [](TLHG::HGSystem*, tl_uint32 drawEnv) -> tl_uint32 {
      g_renderSide.calls.push_back("factory");
      g_renderSide.drawEnv = drawEnv;
      return 0;
    },
    [](TLHG::HGSystem*, tl_uint32 factory) {
      g_renderSide.calls.push_back("texRend");
      g_renderSide.texRendFactory = factory;
    },
    [](void (*append)(void*, tl_uint32), void* context) {
      for (tl_uint32 plan : g_renderSide.plans) append(context, plan);
    },
    [] { g_renderSide.calls.push_back("deleteTexRend"); },
    [] { g_renderSide.calls.push_back("deleteTargets"); },
    nullptr,
    nullptr,
    nullptr,
};

class HgManImpRenderSideTest : public HgManImpTest {
 protected:
  void SetUp() override {
    g_renderSide = {};
    HgManImp::SetRenderSide(&kFakeRenderSide);
    HgManImpTest::SetUp();
  }
  void TearDown() override {
    HgManImpTest::TearDown();
    HgManImp::SetRenderSide(nullptr);
  }
};

TEST_F(HgManImpRenderSideTest, TheRenderManagersComeAndGoInTheManagersOrder) {
  EXPECT_EQ(g_renderSide.calls, (std::vector<std::string>{"targets", "factory", "texRend"}));
  ASSERT_NE(DrawEnvMan::GetInstance(), nullptr);
  EXPECT_EQ(g_renderSide.drawEnv, DrawEnvMan::GetInstance()->GetEntityHandle());
  EXPECT_EQ(g_renderSide.texRendFactory, manager_->GetDrawContextFactory());

  // Two active renders (the spare plan and a drawer's plan stand for theirs) go first.
  g_renderSide.plans = {manager_->GetSparePlan(), manager_->GetEzDraw(0)->GetPlan()};
  manager_->Update();
  ASSERT_EQ(frames_.size(), 1u);
  EXPECT_EQ(Appended(frames_[0]), (std::vector<tl_uint32>{manager_->GetSparePlan(), manager_->GetEzDraw(0)->GetPlan(),
                                                          manager_->GetMainPlan(), manager_->GetFlipWaitPlan(),
                                                          manager_->GetGammaPlan()}));
  g_renderSide.calls.clear();
  manager_->ReleaseEntities();
  EXPECT_EQ(g_renderSide.calls, (std::vector<std::string>{"deleteTexRend", "deleteTargets"}));
}

// The drawers' entities replay the blocks their drawers hand over (they borrow them,
// nothing is copied). By the time the drawers and their blocks are freed, the graphics
// thread must have carried out the release of every one of those entities, so that no
// later frame can replay a freed block. A plain entity stands in for the replaying one.
const EzDrawEntitySeedMaker kStandInEzDrawSeed = {
    sizeof(TLHG::HGDrawPlanEntitySeed), alignof(TLHG::HGDrawPlanEntitySeed),
    [](void* slot, tl_uint32) { ::new (slot) TLHG::HGDrawPlanEntitySeed(); }};

const HgManImp::RenderSide kEzDrawRenderSide = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    [](TLHG::HGSystem* system) -> tl_uint32 { return ZarnEntityFactory(system).CreateEzDrawEntity(); },
    nullptr,
};

class HgManImpEzDrawTest : public HgManImpTest {
 protected:
  void SetUp() override {
    SetEzDrawEntitySeedMaker(&kStandInEzDrawSeed);
    HgManImp::SetRenderSide(&kEzDrawRenderSide);
    HgManImpTest::SetUp();
  }
  void TearDown() override {
    HgManImpTest::TearDown();
    HgManImp::SetRenderSide(nullptr);
    SetEzDrawEntitySeedMaker(nullptr);
  }
};

TEST_F(HgManImpEzDrawTest, TheDrawersEntitiesAreGoneOnTheGraphicsThreadBeforeTheirBlocksAre) {
  manager_->GetEzDraw(1)->DrawLine(Vec4{0, 0, 0, 1}, Vec4{10, 10, 0, 1});
  manager_->Update();
  manager_->WaitForGraphicsThread();
  std::vector<tl_uint32> entities;
  for (tl_int32 i = 0; i < 3; ++i) entities.push_back(manager_->GetEzDraw(i)->GetEntity());
  for (tl_int32 i = 0; i < HgManImp::kSmallDrawers; ++i) entities.push_back(manager_->GetSmallEzDraw(i)->GetEntity());
  for (tl_uint32 entity : entities) {
    ASSERT_NE(entity, 0u);
    ASSERT_NE(Live(entity), nullptr);
  }
  manager_->ReleaseEntities();
  EXPECT_EQ(manager_->GetEzDraw(0), nullptr);
  for (tl_uint32 entity : entities) EXPECT_EQ(Live(entity), nullptr) << entity;
}

// A view that keeps the lines it is given.
class LineDraw : public DbgMenuDraw {
 public:
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  void PrintLine(const tl_wchar* text) override { lines.push_back(text); }
  tl_int32 GetVisibleRows() override { return 40; }
  std::vector<std::u16string> lines;
};

TEST_F(HgManImpTest, TheDebugPagesStepAndShowTheManagersSwitches) {
  manager_->BuildDbgMenu(nullptr);  // no root: nothing
  EXPECT_EQ(manager_->GetDbgMenuNode(), nullptr);
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  ASSERT_NE(root, nullptr);
  manager_->BuildDbgMenu(root);
  DbgMenuItemNode* node = manager_->GetDbgMenuNode();
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(root->GetChildCount(), 1u);
  ASSERT_EQ(node->GetChildCount(), 7u);  // FPS, INFO, SCREEN SHOT, FRAME SKIP, FLIP GAMMA, COLOR BAR, OTHER
  auto* fps = dynamic_cast<DbgMenuItemNode*>(node->GetChild(0));
  auto* skip = dynamic_cast<DbgMenuItemNode*>(node->GetChild(3));
  ASSERT_NE(fps, nullptr);
  ASSERT_NE(skip, nullptr);
  DbgMenuInput right;
  right.flags = DbgMenuInput::kIncrease;
  fps->GetChild(1)->Update(right, 0);
  EXPECT_EQ(manager_->GetFlipMode(), 1);
  EXPECT_EQ(manager_->GetFlipWaitDisabled(), 1);
  LineDraw draw;
  fps->GetChild(1)->Draw(draw, 0);
  fps->GetChild(0)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_EQ(draw.lines[0], u"FlipMode【30FPS(GW1)】");
  EXPECT_EQ(draw.lines[1], u"FPS:0.0 (0.0)");
  // The chain tweaker and the history label of the frame-skip page.
  skip->GetChild(1)->Update(right, 0);
  EXPECT_EQ(manager_->GetFrameSkipChain(), 1);
  manager_->Update();
  manager_->Update();
  draw.lines.clear();
  skip->GetChild(2)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_EQ(draw.lines[0].substr(0, 10), u"SkipFrame>");
  EXPECT_EQ(draw.lines[0].substr(draw.lines[0].size() - 2), u"□■");
  // The screen-shot line asks for a shot only on the decide made with the modifier key.
  auto* shot = dynamic_cast<DbgMenuItemNode*>(node->GetChild(2));
  ASSERT_NE(shot, nullptr);
  DbgMenuInput decide, both;
  decide.flags = DbgMenuInput::kDecide;
  both.flags = DbgMenuInput::kHeldDecide;
  shot->GetChild(0)->Update(decide, 0);
  EXPECT_EQ(manager_->GetScreenShotRequest(), 0);
  shot->GetChild(0)->Update(both, 0);
  EXPECT_NE(manager_->GetScreenShotRequest(), 0);
  manager_->RemoveDbgMenu();
  EXPECT_EQ(manager_->GetDbgMenuNode(), nullptr);
  EXPECT_EQ(root->GetChildCount(), 0u);
  DbgMenuDeleteEntry(root);
}

// What the screen layer's drawer recorded: the billboards (with their primary colour)
// and the test patterns.
class PatternSink : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override { kinds += 'L'; }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { kinds += 'S'; }
  void Billboard(const Vec4& c, tl_float32 w, tl_float32 h, const tl_float32 (&)[4], const EzDrawState& state) override {
    kinds += 'R';
    values.insert(values.end(), {c.x, c.y, w, h, state.primaryColor[0], state.primaryColor[1]});
  }
  void ColorBar(const EzDrawState& state) override {
    kinds += 'B';
    blendModes.push_back(state.blendMode);
  }
  void GammaTest(const Vec4& c, tl_int32 size, const EzDrawState& state) override {
    kinds += 'G';
    values.insert(values.end(), {c.x, c.y, static_cast<tl_float32>(size), state.primaryColor[0],
                                 state.primaryColor[1]});
    blendModes.push_back(state.blendMode);
  }
  std::string kinds;
  std::vector<tl_float32> values;
  std::vector<tl_uint32> blendModes;
};

TEST_F(HgManImpTest, TheGammaTestAndTheColourBarsDrawOnTheScreenLayerWhileOn) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  ASSERT_NE(root, nullptr);
  manager_->BuildDbgMenu(root);
  DbgMenuItemNode* node = manager_->GetDbgMenuNode();
  ASSERT_NE(node, nullptr);
  auto* gamma = dynamic_cast<DbgMenuItemNode*>(node->GetChild(4));
  auto* bars = dynamic_cast<DbgMenuItemNode*>(node->GetChild(5));
  ASSERT_NE(gamma, nullptr);
  ASSERT_NE(bars, nullptr);
  DbgMenuItem* gammaTest = gamma->GetChild(6);
  DbgMenuItem* colorBar = bars->GetChild(0);
  EzDraw* screen = manager_->GetEzDraw(2);
  ASSERT_NE(screen, nullptr);
  // Off: the labels alone.
  LineDraw draw;
  gammaTest->Draw(draw, 0);
  colorBar->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_EQ(draw.lines[0], u"GammaTest:DISABLE");
  EXPECT_EQ(draw.lines[1], u"ColorBar:[DISABLE]");
  {
    PatternSink sink;
    screen->GetCommandBuffer()->Replay(&sink);
    EXPECT_EQ(sink.kinds, "");
  }
  // On: the gamma test in red (mode 2) over a black screen, then the colour bars.
  DbgMenuInput right;
  right.flags = DbgMenuInput::kIncrease;
  gammaTest->Update(right, 0);
  gammaTest->Update(right, 0);
  colorBar->Update(right, 0);
  draw.lines.clear();
  gammaTest->Draw(draw, 0);
  colorBar->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_EQ(draw.lines[0], u"GammaTest:ENABLE(R)");
  EXPECT_EQ(draw.lines[1], u"ColorBar:[ENABLE]");
  PatternSink sink;
  screen->GetCommandBuffer()->Replay(&sink);
  EXPECT_EQ(sink.kinds, "RGB");
  const std::vector<tl_float32> expected = {640, 360, 1280, 720, 0, 0, 640, 360, 256, 0.5f, 0};
  EXPECT_EQ(sink.values, expected);
  EXPECT_EQ(sink.blendModes, (std::vector<tl_uint32>{7, 7}));
  manager_->RemoveDbgMenu();
  DbgMenuDeleteEntry(root);
}

}  // namespace hg_man_imp_test
