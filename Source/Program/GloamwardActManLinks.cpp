// The action-button prompt manager's view of the cutscene manager step: while a cutscene
// is queued, prepared or playing the action button is not read. Installed from the
// program's list.
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

bool ActManCutsceneBusy() { return RemoManStep::IsInRemo(); }

}  // namespace

namespace programlinks {

void InstallActManCutsceneQuery() { SetActManCutsceneQuery(&ActManCutsceneBusy); }
bool ActManCutsceneQueryInstalled() { return GetActManCutsceneQuery() == &ActManCutsceneBusy; }

}  // namespace programlinks

}  // namespace NS_ZARN
