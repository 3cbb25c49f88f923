// The pad queries' view of the cutscene manager step: while a cutscene's camera drives
// the view the action button is not read. Installed from the program's list.
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

bool PadQueryCutsceneCamera() { return RemoManStep::IsRemoCameraActive(); }

}  // namespace

namespace programlinks {

void InstallPadQueryCutsceneQuery() { SetPadQueryCutsceneQuery(&PadQueryCutsceneCamera); }
bool PadQueryCutsceneQueryInstalled() { return GetPadQueryCutsceneQuery() == &PadQueryCutsceneCamera; }

}  // namespace programlinks

}  // namespace NS_ZARN
