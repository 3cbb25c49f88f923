// One frame of the graphics manager (HgManImp::Update: the root plan rebuilt, the
// per-frame commands of its entities, the submit) beside the same eighteen packets
// written straight through the command writer and submitted. Both frames carry no
// draw plan, so the graphics thread only applies the commands: what is measured is the
// manager's own cost over the bare recording. Target: at most 1.5 times the bare frame.
#include <benchmark/benchmark.h>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Gfx/HgManImp.h"

namespace {

using namespace NS_ZARN;

class NoWindow : public TLHG::HGSystemWindow {
 public:
  void Create(TLHG::HGSystemConfig*) override {}
  bool PumpMessages() override { return true; }
};

HgManImp* Manager() {
  static NoWindow window;
  static HgManImp* manager = [] {
    WindowLocalSetHeadless(true);
    HgManImp* m = HgManImp::Create(&window, TLGetRuntimeHeap());
    m->Update();  // the creation frame
    return m;
  }();
  return manager;
}

void GraphicsStep(benchmark::State& state) {
  HgManImp* manager = Manager();
  for (auto _ : state) {
    manager->RequestFrameSkip();
    manager->Update();
  }
  manager->WaitForGraphicsThread();
}
BENCHMARK(GraphicsStep)->UseRealTime();

void SamePacketsStraight(benchmark::State& state) {
  HgManImp* manager = Manager();
  TLHG::HGSystem* system = manager->GetHGSystem();
  const tl_uint32 root = manager->GetRootPlan();
  const tl_uint32 plans[3] = {manager->GetMainPlan(), manager->GetFlipWaitPlan(), manager->GetGammaPlan()};
  const tl_uint32 info = DrawEnvMan::GetInstance()->GetSlot(4);
  const tl_uint32 util = DrawEnvMan::GetInstance()->GetSlot(5);
  const tl_float32 gammas[6] = {2.2f, 2.2f, 2.2f, 2.2f, 2.2f, 2.2f};
  ZarnHgInfo infos[3];
  ZarnWin32Util buttons[3];
  int ring = 0;
  for (auto _ : state) {
    TLHG::HGCommandWriter* w = system->GetWriter();
    HGCommandWriter::ClearDrawPlan(w, root);
    for (tl_uint32 plan : plans) {
      HGCommandWriter::BeginDrawPlan(w, root);
      HGCommandWriter::AddDrawPlan(w, root, plan);
      HGCommandWriter::EndDrawPlan(w, root);
    }
    HGCommandWriter::SetFlipWaitDisabled(w, manager->GetFlipWaitScene(), 0);
    HGCommandWriter::SetFlipMode(w, manager->GetDispatcher(), 0);
    HGCommandWriter::SetGammaRamp(w, manager->GetGammaScene(), gammas);
    HGCommandWriter::HgInfoBeginFrame(w, info);
    system->Submit(0);
    w = system->GetWriter();
    HGCommandWriter::HgInfoSetCurrent(w, info, &infos[ring]);
    HGCommandWriter::HgInfoEndFrame(w, info);
    HGCommandWriter::SetMouseButtonTarget(w, util, &buttons[ring]);
    HGCommandWriter::SampleMouseButtons(w, util);
    ring = (ring + 1) % 3;
  }
  manager->WaitForGraphicsThread();
}
BENCHMARK(SamePacketsStraight)->UseRealTime();

}  // namespace
