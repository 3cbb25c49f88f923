// Small steps on a dialog's named objects the online menus share; a missing dialog or
// object is skipped.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN::onlinemenu {

inline void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

inline void SetObjectText(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, const tl_wchar* text) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetText(text);
}

}  // namespace NS_ZARN::onlinemenu
