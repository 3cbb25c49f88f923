// The pad queries' view of the cutscene manager step: while a cutscene's camera drives
// the view the action button is not read. Installed before the program entry.
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"

namespace NS_ZARN {

namespace {

bool PadQueryCutsceneCamera() { return RemoManStep::IsRemoCameraActive(); }

[[maybe_unused]] const bool g_padQueryCutsceneInstalled = (SetPadQueryCutsceneQuery(&PadQueryCutsceneCamera), true);

}  // namespace

}  // namespace NS_ZARN
