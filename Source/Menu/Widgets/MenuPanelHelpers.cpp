/*
 * Gives the menu panels one icon object and a set of free functions that keep no state of their
 * own. The icon object looks the atlas dialog up again on each refresh and lets its visibility
 * tell whether the copy worked. The contents-help pair writes into the request that
 * ContentsHelpRequest::Get() hands out, while the pointer-target pair registers entries with the
 * dialog's menu system and does nothing unless that is a ZarnMenuSys.
 */
#include "Source/Menu/Widgets/MenuPanelHelpers.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjItemSelect, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgObjItemSelect::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjItemSelect>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjItemSelect::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

const tl_wchar* const kIconAtlasDialogName = u"DIALOG_アイコンダイアログ";

void ZarnMenuDlgObjItemSelect::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  // Other ids end here and are not passed to the base class.
  if (id != 5000) return;
  const tl_int32 icon = MenuPropertyInt(value);
  if (icon == m_iconId) return;
  // Stored before the image is tried, so an icon that could not be shown is not tried again until
  // a different id arrives.
  m_iconId = icon;
  ShowIconImage(icon);
}

void ZarnMenuDlgObjItemSelect::ShowIconImage(tl_int32 iconId) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const EzMenu::EzMenuDialog* atlas = system ? system->FindDialog(kIconAtlasDialogName) : nullptr;
  const EzMenuDlgObj* icon = atlas && iconId > 0 ? FindEquipIconObject(iconId, atlas) : nullptr;
  SetVisible(icon && CopySpriteSource(icon, GetShape()));
}

void BalanceTruncatedValues(float values[4]) {
  float sum = 0.0f;
  for (tl_int32 i = 0; i < 4; ++i) {
    const double x = values[i];
    const float lost = static_cast<float>(std::fabs(x) - std::fabs(std::trunc(x)));
    sum = static_cast<float>(x >= 0.0 ? static_cast<double>(sum) + lost : static_cast<double>(sum) - lost);
  }
  // Both branches round towards minus infinity: 1.7 gives 1, -0.3 gives -1.
  const float k = sum >= 0.0f ? std::floor(sum) : -std::ceil(std::fabs(sum));
  for (tl_int32 i = 0; i < 4; ++i) {
    if ((k >= 0.0f && values[i] > 0.0f) || (k < 0.0f && values[i] < 0.0f)) {
      values[i] += k;
      return;
    }
  }
}

// 30 of 100 is not above the limit and gives 0.7, 31 gives 1.0, 0 gives 0.5; a negative durability
// counts as full.
float UpgradeDurabilityFactor(tl_int32 maximum, tl_int32 durability) {
  if (maximum <= 0) return 1.0f;
  const float r = static_cast<float>(static_cast<double>(durability >= 0 ? durability : maximum) /
                                     static_cast<double>(maximum));
  if (r > 0.3f) return 1.0f;
  if (r > 0.0f) return 0.7f;
  return 0.5f;
}

tl_uint8 SelectContentsHelpLayoutAt(tl_uint8 group, float x, float y) {
  ContentsHelpRequest& help = ContentsHelpRequest::Get();
  const MenuContentsHelpManImp* items = MenuContentsHelpManImp::GetInstance();
  const tl_uint8 id = items ? items->ItemAtPoint(group, x, y) : ContentsHelpRequest::kNone;
  // A miss leaves an earlier pending item in place.
  if (id < 128) help.pendingLayout = id;
  return id;
}

void SetPendingMenuRequest(tl_uint8 group) {
  ContentsHelpRequest& help = ContentsHelpRequest::Get();
  help.group = group;
  help.layout = 0;
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(67, 1);
  MenuSound::Play(0, MenuSound::kTypeFrontEnd);
}

void AddMenuDialogEntry(ZarnMenuDialog* dialog, tl_int32 key) {
  if (!dialog) return;
  EzMenuDlgObj* target = dialog->GetOwnerDlgObj();
  if (target) {
    // Out to the object of the outermost dialog (a chain of at most as many links as
    // dialogs can nest).
    for (tl_int32 depth = 0; depth < 64; ++depth) {
      const EzMenu::EzMenuDialog* holder = target->GetParentDialog();
      EzMenuDlgObj* outer = holder ? holder->GetOwnerDlgObj() : nullptr;
      if (!outer) break;
      target = outer;
    }
  } else {
    target = dialog->GetDlgObjAt(0);
  }
  auto* system = dynamic_cast<ZarnMenuSys*>(dialog->GetMenuSystem());
  if (!target || !system) return;
  LayoutCheckSettings settings;
  settings.kind = 3;
  settings.options = 7;
  system->AddLayoutCheckEntryFrom(dialog, key, &settings, target);
}

void AddMenuObjectEntries(ZarnMenuDialog* host, EzMenu::EzMenuDialog* source, tl_int32 firstKey) {
  if (!host || !source) return;
  auto* system = dynamic_cast<ZarnMenuSys*>(host->GetMenuSystem());
  if (!system) return;
  for (tl_uint32 i = 0; i < source->GetDlgObjCount(); ++i) {
    if (EzMenuDlgObj* object = source->GetDlgObjAt(i)) {
      // Keys follow the index, so a null object leaves a gap instead of shifting the later keys.
      system->AddLayoutCheckEntry(object, host, firstKey + static_cast<tl_int32>(i), 0.0f, 0.0f);
    }
  }
}

}  // namespace NS_ZARN
