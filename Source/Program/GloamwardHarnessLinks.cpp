// The program's side of the harness (Source/Harness/ProgramFigures.h): the spine's, the
// clock's, the title's, the settings file's, the window's and the console's figures the
// report reads, and the spine's seam of the effects probe filled with the harness's
// effects script. Both are set once, at start-up, by InstallHarnessLinks (main, beside the
// program's list of links).
#include <string>

#include "Source/Harness/ProgramFigures.h"
#include "Source/Harness/ZarnFxManagerRun.h"
#include "Source/Program/FrameClock.h"
#include "Source/Program/GloamwardNetLinks.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/GloamwardSignLinks.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/ZarnIniFile.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Program/ZarnWindow.h"

namespace NS_ZARN {
namespace {

const ProgramFigures kProgramFigures = {
    &ZarnSystem::GetFramesRun,
    [] { return ZarnSystem::GetRunEndName(ZarnSystem::GetRunEnd()); },
    &ZarnSystem::GetQuitSignal,
    &ZarnSystem::GetArchiveMountFailures,
    &FrameClock::IsOn,
    &FrameClock::GetStep,
    &FrameClock::GetFramesWaited,
    &FrameClock::GetWaitedSeconds,
    &FrameClock::GetLongestWaitSeconds,
    &FrameClock::GetTimeOuts,
    []() -> TaskItem* {
      const ZarnSystem* system = ZarnSystem::GetInstance();
      return system ? system->GetRootItem() : nullptr;
    },
    []() -> DbgMenuItemNode* {
      const ZarnSystem* system = ZarnSystem::GetInstance();
      return system ? system->GetDebugMenuRoot() : nullptr;
    },
    &ZarnSystem::SetObserver,
    &ZarnTitle::GetOnlineName,
    [](int which, std::u16string* folder, std::u16string* level, std::string* reason) {
      TLString f, l;
      tl_uint32 error = 0;
      const auto kind = which == 0 ? ZarnTitle::KnownFolder::kSettings : ZarnTitle::KnownFolder::kSaves;
      if (!ZarnTitle::GetFolderFailure(kind, &f, &l, &error)) return false;
      *folder = std::u16string(f.c_str());
      *level = std::u16string(l.c_str());
      *reason = ZarnTitle::DescribeFolderError(error);
      return true;
    },
    [](std::u16string* name, std::string* keptAside) {
      const ZarnIniFileImp* settings = ZarnIniFileImp::GetInstance();
      if (!settings) return false;
      if (name) *name = std::u16string(settings->GetFileName().c_str());
      if (keptAside) *keptAside = settings->GetKeptAside();
      return true;
    },
    []() -> void* {
      const ZarnWindow* window = ZarnWindow::GetInstance();
      return window ? window->GetWindowHandle() : nullptr;
    },
    &ProgramSigns,
    &ProgramSessionParty,
    &ProgramSayV,
    &ProgramSayFlush,
};

const ZarnSystem::EffectsProbeHooks kEffectsProbeHooks = {ZarnFxManagerRunStart, ZarnFxManagerRunFrame,
                                                          ZarnFxManagerRunKnow,  ZarnFxManagerRunStop,
                                                          ZarnFxManagerRunIsRunning, ZarnFxManagerRunFinish};

}  // namespace

void InstallHarnessLinks() {
  SetProgramFigures(&kProgramFigures);
  ZarnSystem::SetEffectsProbeHooks(&kEffectsProbeHooks);
}
}  // namespace NS_ZARN
