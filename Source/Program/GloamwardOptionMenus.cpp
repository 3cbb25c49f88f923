// The option dialogs in the program: the menu manager's and the title flow's questions
// answered by them (whether an instance is up, the contexts the title sets, the words it
// reads once a screen closed). Their part of the report is the harness's
// (Source/Harness/GloamwardOptionsReport.cpp).

#include "Source/Gfx/HgManImp.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgPcOption.h"
#include "Source/MenuInGame/OptionContexts.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {
namespace {

bool PcOptionUp() { return IsPcOptionOpen(); }
// The PC display settings take their mode lists from the graphics manager's window.
const ZarnDisplayModeTarget* DisplayWindow() {
  const HgManImp* manager = HgManImp::GetInstance();
  return manager ? manager->GetDisplayWindow() : nullptr;
}
bool KeyOptionUp() { return IsKeyOptionOpen(); }

void SetPcSettingContext(tl_int32 context) { PcOptionCallType = context; }
bool IsPcSettingShown() { return PcOptionValidInstance != 0; }
void SetKeyConfigTitleContext() { KeyOptionCallType = 0; }
bool IsKeyConfigShown() { return KeyOptionValidInstance != 0; }
void OpenBrightnessAtTitle() {
  DispOptionCallType = 0;
  DispOptionCancelled = 0;
}
tl_int32 BrightnessCancelled() { return DispOptionCancelled; }
void OpenOptionAtTitle() {
  EnvOptionDlgType = 0;
  EnvOptionCancelled = 0;
}
tl_int32 OptionCancelled() { return EnvOptionCancelled; }
tl_int32 PcSettingResult() { return PcOptionResult; }
tl_uint8 KeyConfigExitType() { return KeyOptionExitType; }

const MenuOptionFlowHooks kOptionFlowHooks = {&SetPcSettingContext, &IsPcSettingShown,  &SetKeyConfigTitleContext,
                                              &IsKeyConfigShown,    &OpenBrightnessAtTitle, &BrightnessCancelled,
                                              &OpenOptionAtTitle,   &OptionCancelled,   &PcSettingResult,
                                              &KeyConfigExitType};

}  // namespace
namespace programlinks {

// The menus ask whether an option dialog is up; the PC options show the window's modes.
void InstallMenuOptionFlowHooks() {
  SetMenuOptionOpenQueries(&PcOptionUp, &KeyOptionUp);
  SetPcOptionModeSource(&DisplayWindow);
  SetMenuOptionFlowHooks(&kOptionFlowHooks);
}
bool MenuOptionFlowHooksInstalled() { return GetMenuOptionFlowHooks() == &kOptionFlowHooks; }

}  // namespace programlinks

}  // namespace NS_ZARN
