// The game flow's menu systems over the menu layer: the steps' systems are game menu
// systems, made on the menu heap, updated (and drawn) once a frame by their step, running
// the menu scripts the script manager holds by name; the steps' holders of menu scripts;
// the menu manager's entry systems; and, since the menus run, the menu states the steps
// read and write are the menu manager's, and the title result the title dialog's.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/System/MenuUserTexture.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/MenuData.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/File/FileCap.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {

ZarnMenuSys* CreateSystem(const tl_wchar* name) { return ZarnMenuSys::Create(name); }
void UpdateSystem(ZarnMenuSys* system, tl_float32 dt) { system->Update(dt); }
bool HasPendingTextures(ZarnMenuSys* system) { return system->HasPendingTextures(); }
void DestroySystem(ZarnMenuSys* system) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->ForgetEntryMenuSys(system);
  ZarnMenuSys::Destroy(system);
}
bool StartScript(ZarnMenuSys* system, const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot) {
  return system->StartMenuScript(script, mapId, padSlot);
}
// An entry's menu system also owns the loading-screen picture of the same number, which
// its update hands over once the picture has arrived.
void SetEntry(tl_int32 entry, ZarnMenuSys* system) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetEntryMenuSys(entry, system);
  MenuUserTexture::SetOwner(entry, system);
}
MenuData* CreateData() { return new (TLGetDefaultHeap()) MenuData(); }
void LoadDataSection(MenuData* data, const char* section) { LoadDlcMenuScripts(data, section); }
void DestroyData(MenuData* data) { TLDelete(data); }
bool IsDataLoading(MenuData* data) { return data->GetCapsule() && !data->GetCapsule()->IsComplete(); }

bool GetState(tl_int32 n, tl_int32* value) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return false;
  *value = menu->GetState(n);
  return true;
}
void SetState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}
void ClearStates() {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->ClearAllStates();
}
const MenuStateFlowHooks kMenuStateHooks = {&GetState, &SetState, &ClearStates};

// The title result is the title dialog's.
const MenuTitleFlowHooks kMenuTitleHooks = {&GetTitleResult, &SetTitleResult, &RequestTitleOnItems};

// The flow's questions are general dialogs.
void RequestGeneralDialog(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id, tl_uint8 eventCategory,
                          tl_int32 errorCode, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(mainId, button0Id, button1Id);
  request.SetUseEventMsgCate(eventCategory);
  request.SetTrophyError(errorCode);
  request.RequestDialog(type);
}
// A notice whose body is a text of the flow's own (the name of a file kept aside).
void RequestGeneralTextDialog(const tl_wchar* text, tl_int32 button0Id, tl_int32 button1Id, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(0, button0Id, button1Id);
  request.mainText = text;
  request.RequestDialog(type);
}
bool IsGeneralDialogShown() { return IsGeneralDialogOwnerPresent(); }
tl_int32 GeneralDialogAnswer() { return GenDlgCtrl::Get().Result_ButtonID; }
tl_int32 GeneralDialogMessageId() { return GenDlgCtrl::Get().UI_MainID; }
const MenuDialogFlowHooks kMenuDialogHooks = {&RequestGeneralDialog, &IsGeneralDialogShown, &GeneralDialogAnswer,
                                               &RequestGeneralTextDialog, &GeneralDialogMessageId};

const MenuSysFlowHooks kMenuSysHooks = {&CreateSystem, &UpdateSystem, &HasPendingTextures, &DestroySystem,
                                        &StartScript,  &SetEntry,     &CreateData,         &LoadDataSection,
                                        &DestroyData,  &IsDataLoading};

// The menus' player record starts every frame empty (the menu manager's update ends with
// it); its debug page hangs under the menu manager's debug node once there is one.
void ResetMenuPcParam() {
  ZarnMenuPcParam& record = GetMenuPcParam();
  record.Reset();
  if (const MenuMan* menu = MenuMan::GetInstance()) record.BuildDebugPage(menu->GetDebugNode());
}

}  // namespace

namespace programlinks {

void InstallMenuStateFlowHooks() { SetMenuStateFlowHooks(&kMenuStateHooks); }
bool MenuStateFlowHooksInstalled() { return GetMenuStateFlowHooks() == &kMenuStateHooks; }
void InstallMenuTitleFlowHooks() { SetMenuTitleFlowHooks(&kMenuTitleHooks); }
bool MenuTitleFlowHooksInstalled() { return GetMenuTitleFlowHooks() == &kMenuTitleHooks; }
void InstallMenuDialogFlowHooks() { SetMenuDialogFlowHooks(&kMenuDialogHooks); }
bool MenuDialogFlowHooksInstalled() { return GetMenuDialogFlowHooks() == &kMenuDialogHooks; }
void InstallMenuSysFlowHooks() { SetMenuSysFlowHooks(&kMenuSysHooks); }
bool MenuSysFlowHooksInstalled() { return GetMenuSysFlowHooks() == &kMenuSysHooks; }
void InstallMenuPcParamReset() { SetMenuPcParamReset(&ResetMenuPcParam); }
bool MenuPcParamResetInstalled() { return GetMenuPcParamReset() == &ResetMenuPcParam; }

}  // namespace programlinks

}  // namespace NS_ZARN
