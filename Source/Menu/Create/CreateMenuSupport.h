// Small helpers of the character-creation dialogs: menu states, texts of the message
// banks into layout objects, and hit areas of the menu system.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN::charcreate {

inline tl_int32 State(tl_int32 n) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(n) : 0;
}
inline void SetState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}
// Layer 0 of the fades has no time left (or there are no fades).
inline bool FadeDone() {
  const FadeMan* fades = FadeMan::GetInstance();
  return !fades || fades->GetRemaining(0) <= 0.0f;
}
inline void Sound(tl_int32 number) { MenuSound::Play(number, MenuSound::kTypeFrontEnd); }

// The text of a message into the object (the empty text for a missing message).
inline void SetObjText(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, MsgText text) {
  EzMenu::EzMenuDlgObj* object = dialog ? dialog->FindDlgObj(name) : nullptr;
  if (!object) return;
  tl_wchar buffer[128] = {};
  if (text) text.CopyTo(buffer, 128);
  object->SetText(buffer);
}
inline MsgText MenuOther(tl_int32 id) {
  const MsgMan* msg = MsgMan::GetInstance();
  return msg ? msg->GetMenuOther(id) : MsgText();
}
inline MsgText ProtectorName(tl_int32 id) {
  const MsgMan* msg = MsgMan::GetInstance();
  return msg ? msg->GetProtectorName(id) : MsgText();
}
inline ZarnMenuSys* SystemOf(const EzMenu::EzMenuDialog* dialog) {
  return dialog ? dynamic_cast<ZarnMenuSys*>(dialog->GetMenuSystem()) : nullptr;
}
// A hit area on the dialog's object of that name (or on the dialog itself for null).
inline LayoutCheckEntry* AddTarget(ZarnMenuDialog* dialog, const tl_wchar* object, tl_int32 key) {
  ZarnMenuSys* system = SystemOf(dialog);
  if (!system) return nullptr;
  EzMenu::EzMenuDlgObj* o = object ? dialog->FindDlgObj(object) : nullptr;
  if (object && !o) return nullptr;
  return system->AddLayoutCheckEntry(o, dialog, key, 0.0f, 0.0f);
}
// An arrow's hit area: left and right thresholds 0.15 and 0.85, a repeat at the press and
// then every interval once held for the delay.
inline void AddArrowTarget(ZarnMenuDialog* dialog, const tl_wchar* object, tl_int32 key, float delay, float interval) {
  ZarnMenuSys* system = SystemOf(dialog);
  EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr;
  if (!system || !o) return;
  LayoutCheckSettings settings;
  settings.values[0] = 0.15f;
  settings.values[1] = 0.85f;
  settings.repeatDelay = delay;
  settings.repeatInterval = interval;
  settings.repeatState = 1;
  system->AddLayoutCheckEntryFrom(dialog, key, &settings, o);
}

// Tags 8..18: vitality, willpower, endurance, strength, dexterity, durability, magic,
// faith, luck, hero points and soul level.
inline void SetAttributeTags(MsgTagManImp& tags, const PlayerParam& p) {
  const tl_int32 values[11] = {p.vitality,   p.willpower, p.endurance, p.strength, p.dexterity, p.durability,
                               p.magic,      p.faith,     p.luck,      p.humanity, p.SoulLv};
  for (tl_int32 i = 0; i < 11; ++i) tags.SetTagValue(8 + i, values[i]);
}

}  // namespace NS_ZARN::charcreate
