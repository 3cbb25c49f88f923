// The in-world step reaches the cutscene manager and the online step through the hooks
// of its gate (MoveMapLinks), installed here before the program entry runs.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/TestNetStep.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

namespace {

Task* CreateRemoMan(GameRend* renderer, FieldArea* area, tl_int32 debugArea, tl_int32 debugBlock) {
  RemoManStep* step = new (alignof(RemoManStep), TLGetDefaultHeap()) RemoManStep();
  // Allocation can fail; the caller then gets null instead of a task.
  if (!step) return nullptr;
  step->SetRenderer(renderer);
  step->SetArea(area);
  // Both numbers are narrowed to 8 bits, so only values from -128 to 127 keep their meaning.
  step->SetDebugCutscene(static_cast<tl_int8>(debugArea), static_cast<tl_int8>(debugBlock));
  return step;
}

Task* CreateTestNet(GameRend* renderer) {
  TestNetStep* step = new (alignof(TestNetStep), TLGetDefaultHeap()) TestNetStep();
  if (step) step->SetRenderer(renderer);
  return step;
}

// Takes either kind of step. A cast that does not match gives null, as does a null task, so a task
// of another type is left alone.
void Finish(Task* task) {
  if (RemoManStep* remo = dynamic_cast<RemoManStep*>(task)) remo->SetStop();
  if (TestNetStep* net = dynamic_cast<TestNetStep*>(task)) net->SetStop();
}

void MarkSkip() { RemoManStep::MarkCurrentSkipRequested(); }
void Abort() { RemoManStep::AbortCurrent(); }

// Filled by position, so the order must follow the fields of WorldStepHooks.
const WorldStepHooks kHooks = {
    &CreateRemoMan,
    &CreateTestNet,
    &Finish,
    &RemoManStep::IsInRemo,
    &RemoManStep::IsRemoCameraActive,
    &RemoManStep::IsRemoWorldRunning,
    &RemoManStep::GetCurrentRequest,
    &MarkSkip,
    &Abort,
    &RemoManStep::GetRemoCutMapLocation,
};

struct Installer {
  // Runs during static initialisation. It passes a pointer, which stays valid because kHooks lives
  // as long as the program.
  Installer() { SetWorldStepHooks(&kHooks); }
} g_installer;

}  // namespace

}  // namespace NS_ZARN
