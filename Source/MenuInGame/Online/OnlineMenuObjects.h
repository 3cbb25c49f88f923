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

// The open and close pattern of the message dialogs: a new request (1 open, 2 close)
// plays the placement dialog's animation at the speed (0 plays nothing) or runs the
// playing one back; once it has ended the state moves (open: to the opened value, close:
// to 0) and both requests go back to 0.
void RunOpenClose(EzMenu::EzMenuDialog* self, const tl_wchar* placement, const tl_wchar* openName,
                  const tl_wchar* closeName, float speed, tl_int32 state, tl_int32 opened, tl_int32& shown,
                  tl_int32& requested);

}  // namespace NS_ZARN::onlinemenu
