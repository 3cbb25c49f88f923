/*
 * Ties a dialog's visibility to one menu state and, on destruction, takes the dialog's hit areas
 * out of the menu system. SetProperty stores which state and value to watch, and Update compares
 * them after the framework's own update. Two helpers name the gesture buttons and step around
 * their ring.
 */
#include "Source/Menu/System/ZarnMenuDialog.h"

#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"

namespace NS_ZARN {

using EzMenu::EzMenuDialog;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDialog, EzMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDialog::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDialog>(); }
::TLRF::TLRuntimeClass* ZarnMenuDialog::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

ZarnMenuDialog::~ZarnMenuDialog() {
  // Hit area entries keep a plain pointer to the dialog and call OnInput through it, so they must
  // not outlive it.
  if (auto* system = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) system->RemoveLayoutCheckEntriesOf(this);
}

void ZarnMenuDialog::Update(float dt) {
  EzMenuDialog::Update(dt);
  // Since -1 means unset, a state value of -1 cannot be watched.
  if (watchedIndex_ == -1 || watchedValue_ == -1) return;
  if (watchedIndex_ < 0 || watchedIndex_ >= MenuMan::kStates) return;
  MenuMan* menu = MenuMan::GetInstance();
  // Without a menu manager a watching dialog is hidden and inactive.
  const bool on = menu && menu->GetState(watchedIndex_) == watchedValue_;
  SetVisible(on);
  SetActive(on);
}

void ZarnMenuDialog::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  if (id != kWatchIndexProperty && id != kWatchValueProperty) return;
  const tl_int32 n = value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
  if (id == kWatchIndexProperty) {
    watchedIndex_ = n;
  } else {
    watchedValue_ = n;
  }
}

const tl_wchar* GestureButtonName(tl_int32 n) {
  static const tl_wchar* const kNames[7] = {u"button1_0", u"button1_1", u"button2_2", u"button1_2",
                                            u"button0_2", u"button1_3", u"button1_4"};
  return n >= 0 && n <= 6 ? kNames[n] : nullptr;
}

tl_int32 GestureButtonRingNext(tl_int32 current, tl_int32 direction, bool wrap) {
  if (current < 0 || current > 6) return -2;
  if (direction == 0) {
    // From 5 the next is 6; from 6 it is 0 with wrap and -2 without.
    if (current < 6) return current + 1;
    return wrap ? 0 : -2;
  }
  if (direction == 1) {
    if (current > 0) return current - 1;
    return wrap ? 6 : -2;
  }
  return -2;
}

}  // namespace NS_ZARN
