// The action-button prompt manager's view of the cutscene manager step: while a cutscene
// is queued, prepared or playing the action button is not read. Installed before the
// program entry.
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

bool ActManCutsceneBusy() { return RemoManStep::IsInRemo(); }

[[maybe_unused]] const bool g_actManCutsceneQueryInstalled = (SetActManCutsceneQuery(&ActManCutsceneBusy), true);

}  // namespace

}  // namespace NS_ZARN
