// The whole program's EzDraw layers: every drawer of the graphics manager has its draw
// entity and plan; the boot indicator is a billboard of the sheet's cell on the second
// drawer, and a debug-menu view's lines are text there, recorded before the frame's
// hand-over.
#include <gtest/gtest.h>

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Platform/D3D9/D3D9Local.h"

namespace NS_ZARN {
namespace {

class BillboardNotes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override {}
  void Billboard(const Vec4& c, tl_float32 w, tl_float32 h, const tl_float32 (&uv)[4], const EzDrawState& s) override {
    notes.push_back({c.x, c.y, w, h, uv[2], uv[3], static_cast<tl_float32>(s.blendMode)});
  }
  void Text(const Vec4& p, const tl_float32 (&)[2], const tl_wchar* t, const EzDrawState& s) override {
    if (std::u16string(t) == u"view line") line = {p.x, p.y, s.textSize, static_cast<tl_float32>(s.textMode)};
  }
  std::vector<std::vector<tl_float32>> notes;
  std::vector<tl_float32> line;
};

BillboardNotes* g_sink = nullptr;
bool g_layered = false;

void Observe(const char* step, float) {
  if (std::string(step) != "HgManImp::Update" || !g_sink) return;
  HgManImp* graphics = HgManImp::GetInstance();
  EzDraw* draw = graphics ? graphics->GetEzDraw(1) : nullptr;
  if (!draw) return;
  // The first view prints a line when the views exist.
  DbgMenuMan* menu = DbgMenuMan::GetInstance();
  DbgMenuView* view = menu ? menu->GetMainRing() : nullptr;
  if (view && view->draw) {
    view->draw->BeginDraw();
    view->draw->PrintLine(u"view line");
  }
  g_layered = draw->GetEntity() != 0 && draw->GetPlan() != 0 && graphics->GetEzDraw(0)->GetPlan() != 0 &&
              graphics->GetSmallEzDraw(3)->GetPlan() != 0;
  draw->GetCommandBuffer()->Replay(g_sink);
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Runs frames until `seen` holds: the boot's resource steps load on their own threads by the
// clock, and headless frames are not paced, so a fast machine runs many more frames before
// the debug views exist. At least 200 frames, and up to a minute of the clock.
template <class Seen>
void RunFramesUntil(const Seen& seen) {
  const double deadline = MonotonicSeconds() + 60.0;
  for (int frame = 0; !seen() && (frame < 200 || MonotonicSeconds() < deadline); ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
  }
}

TEST(EzDrawLayersTest, TheBootIndicatorAndADebugViewDrawOnTheSecondDrawersLayer) {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  BillboardNotes sink;
  g_sink = &sink;
  ZarnSystem::SetObserver(&Observe);
  RunFramesUntil([&] { return !sink.notes.empty() && !sink.line.empty(); });
  // (The observer and its sink go first: the sink lives on this test's stack.)
  ZarnSystem::SetObserver(nullptr);
  g_sink = nullptr;
  if (HasFatalFailure()) return;
  EXPECT_TRUE(g_layered);
  ASSERT_FALSE(sink.notes.empty());
  // Its rectangle from (96, 484), 128 x 182; one cell of the 8 x 4 sheet; blend mode 8.
  EXPECT_EQ((std::vector<tl_float32>{96 + 64, 484 + 91, 128, 182, 0.125f, 0.25f, 8}), sink.notes.front());
  // The line at the window's first row, with the window's text size, placed on the screen.
  ASSERT_FALSE(sink.line.empty());
  EXPECT_EQ(28.0f, sink.line[2]);
  EXPECT_EQ(0.0f, sink.line[3]);
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}


// The layers reach the device: once the boot indicator is recorded, the graphics thread's
// plan run hands the second drawer's entity to its collector (its camera culls nothing) and
// the entity's replay draws on the device.
TEST(EzDrawLayersTest, TheSecondDrawersRecordsAreDrawnOnTheDevice) {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  BillboardNotes sink;
  g_sink = &sink;
  ZarnSystem::SetObserver(&Observe);
  RunFramesUntil([&] { return !sink.notes.empty(); });
  // (The observer and its sink go first: the sink lives on this test's stack.)
  ZarnSystem::SetObserver(nullptr);
  g_sink = nullptr;
  if (HasFatalFailure()) return;
  ASSERT_FALSE(sink.notes.empty());
  HgManImp* graphics = HgManImp::GetInstance();
  ASSERT_NE(nullptr, graphics);
  IDirect3DDevice9* device = graphics->GetHGSystem()->GetDrawDevice()->GetD3DDevice();
  graphics->WaitForGraphicsThread();
  D3D9LocalClearCalls(device);
  // The graphics thread runs the plans a frame or more behind: frames until a draw of the
  // entity's replay is on the device (the loads and the thread go by the clock).
  size_t draws = 0;
  RunFramesUntil([&] {
    graphics->WaitForGraphicsThread();
    draws = 0;
    for (const std::string& call : D3D9LocalCalls(device)) draws += call.rfind("DrawPrimitiveUP(", 0) == 0;
    return draws > 0;
  });
  if (HasFatalFailure()) return;
  EXPECT_GT(draws, 0u);
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

}  // namespace
}  // namespace NS_ZARN
