// The program's links of the debug viewer steps: the lists' stored selections from the
// game properties and the build description of the title configuration. Installed
// before the program entry; only the program links the steps with the system.
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Sys/ZarnTitle.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"

namespace NS_ZARN {

namespace {

class ProgramDebugStepLinks : public DebugStepLinks {
 public:
  tl_int32 GetSelectIndex(SelectList list) override {
    return list == kMoveMapList ? GamePropMoveMapMenuDefSelectIdx() : GamePropModelViewerMenuDefSelectIdx();
  }
  const char* GetBuildText() override { return ZarnTitle::GetBuildText(); }
  const char* GetBootText() override { return ZarnTitle::GetBootText(); }
};

struct Installer {
  Installer() {
    static ProgramDebugStepLinks links;
    SetDebugStepLinks(&links);
  }
} g_installer;

}  // namespace

}  // namespace NS_ZARN
