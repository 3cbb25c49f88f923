// Small helpers the message dialogs share: the menu manager's states, object texts and
// the profile save a closing notice asks for.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN::msgdetail {

// Room for one message text.
inline constexpr tl_int32 kTextCapacity = 512;

inline MenuMan* Menu() { return MenuMan::GetInstance(); }
inline tl_int32 State(tl_int32 i) { return Menu() ? Menu()->GetState(i) : 0; }
inline void SetState(tl_int32 i, tl_int32 v) {
  if (MenuMan* m = Menu()) m->SetState(i, v);
}

inline void SetObjectText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const tl_wchar* text) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr) o->SetText(text);
}

// A profile save, under the menu manager's rules for a save from a menu (a game loaded,
// state 20 clear, saves not refused): state 138 set and the profile save asked.
inline void RequestProfileSave() {
  if (MenuMan* menu = Menu()) menu->RequestSaveFromMenu(false, false, 0);
}

}  // namespace NS_ZARN::msgdetail
