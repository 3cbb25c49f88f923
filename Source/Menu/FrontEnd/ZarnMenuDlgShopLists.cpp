/*
 * Handles the input of a simple shop dialog and fills the rows of an extended shop list. The
 * simple dialog turns input bits into panel switches or a menu state change, with a short pause
 * after a switch. The list works by events: the price, the owned count and the limit arrive first
 * and are stored in members, then event 1007 writes them into one row. The mode set by property
 * 1009 decides which labels and values that row shows.
 */
#include "Source/Menu/FrontEnd/ZarnMenuDlgShopLists.h"

#include <initializer_list>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/MenuTextHelpers.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgCustomShopSimple, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgShopExtList, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgCustomShopSimple::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCustomShopSimple>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCustomShopSimple::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgShopExtList::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgShopExtList>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgShopExtList::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

constexpr tl_int32 kWarningColour = 66;

void ShowShopObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  if (EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(name) : nullptr) o->SetVisible(visible);
}

// The value in "%d", in colour 66 when warned; hidden for a value below 0.
void ShowShopValue(EzMenu::EzMenuDialog* row, const tl_wchar* name, tl_int32 value, bool warned) {
  // The row is used unchecked, so callers must pass a real dialog; RefreshRow returns early when
  // there is none.
  EzMenu::EzMenuDlgObj* object = row->FindDlgObj(name);
  if (!object) return;
  if (value < 0) {
    object->SetVisible(false);
    return;
  }
  // Negative values have left above, so at most ten digits and the terminator are needed.
  tl_wchar number[16];
  TLFormatW(number, 16, u"%d", value);
  TLString shown;
  // The plain number also serves when the colour tagging fails, so a value is shown either way.
  if (!warned || !FormatColourTaggedText(kWarningColour, number, shown)) shown = number;
  object->SetText(shown.c_str());
  object->SetVisible(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The simple upgrade shop

void ZarnMenuDlgCustomShopSimple::SetProperty(tl_int32 id, VaRerez::VaRerezValue) {
  // Other ids are dropped here and do not reach the base dialog.
  if (id == 2505) inputDelay = 0.3f;
}

void ZarnMenuDlgCustomShopSimple::Update(float dt) {
  if (!IsVisible()) return;
  // The update that uses up the delay still returns, and the base update is skipped meanwhile.
  // With 0.3 s and steps of 0.2 s, two updates are swallowed and the third reads input.
  if (inputDelay > 0.0f) {
    inputDelay -= dt;
    return;
  }
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Also false without a menu system, which is why the calls through system below need no check of
  // their own.
  auto open = [system](const tl_wchar* name) { return system && system->QueryDialogOpen(name).AsInt() != 0; };
  auto close = [] {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(13, 6);
    MenuSound::Play(200, 2);
  };
  // One action at most per update: 154 wins over 162, and 162 over 151.
  if (TestInputBit(154)) {
    close();
  } else if (TestInputBit(162)) {
    if (open(u"Ins_I02-02") && open(u"Ins_S02-07")) {
      system->ShowDialog(u"Ins_I02-02", true);
      system->ShowDialog(u"Ins_S02-07", false);
      system->ActivateDialog(u"Ins_S02-07", false);
    }
    if (open(u"Ins_data_simple_arms") && open(u"Ins_data_simple_armor")) {
      system->ShowDialog(u"Ins_data_simple_arms", false);
      system->ShowDialog(u"Ins_data_simple_armor", false);
    }
    // Starts the pause after a switch; only the id counts, so the value is left empty.
    SetProperty(2505, VaRerez::VaRerezValue());
    MenuSound::Play(0, 2);
  } else if (TestInputBit(151)) {
    close();
  }
  ZarnMenuDialog::Update(dt);
}

// ---------------------------------------------------------------------------------------
// The extended shop list

void ZarnMenuDlgShopExtList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  // Sent after the listbox has handled 1004 itself, so the cursor setting comes on top of whatever
  // that did.
  if (id == 1004) ZarnMenuDlgListbox::SetProperty(kNoCursorProperty, VaRerez::VaRerezValue(1));
  if (id == 1009) mode = MenuPropertyInt(value);
}

void ZarnMenuDlgShopExtList::SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) {
  EzMenuDialog::SendEvent(id, value1, value2);
  const tl_int32 second = MenuPropertyInt(value2);
  switch (id) {
    // The row number is in the first value, while the other events carry theirs in the second. The
    // row takes the values stored last, so those events must come before this one; anything not
    // sent again is carried over from the previous row.
    case 1007:
      RefreshRow(MenuPropertyInt(value1));
      break;
    case 2450:
      owned = second;
      break;
    case 2451:
      price = second;
      break;
    case 2456:
      limit = second;
      break;
    case 5001:
      limitCheck = second > 0;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgShopExtList::Update(float dt) {
  ZarnMenuDlgListbox::Update(dt);
  // Comes after the listbox update, so the bar ends hidden even if that update showed it.
  ShowShopObject(this, u"scrollbar", false);
}

void ZarnMenuDlgShopExtList::RefreshRow(tl_int32 row) {
  tl_wchar name[32];
  // Rows are found by name in column 0: row 3 is "button3_0", whose nested dialog holds the texts.
  TLFormatW(name, 32, u"button%d_%d", row, 0);
  EzMenu::EzMenuDlgObj* object = FindDlgObj(name);
  EzMenu::EzMenuDialog* nested = object ? object->GetNestedDialog() : nullptr;
  if (!nested) return;
  tl_int32 soul = 0;
  GetMenuManLinks().GetLocalPlayerSoul(&soul);
  switch (mode) {
    case 0:
      for (const tl_wchar* label : {u"text_item", u"text_price", u"text_repair"}) ShowShopObject(nested, label, false);
      ShowShopValue(nested, u"text_param_price", price, false);
      break;
    case 1:
      for (const tl_wchar* label : {u"text_sell", u"text_repair"}) ShowShopObject(nested, label, false);
      // A price equal to the souls held is still affordable: with 800 souls, 800 is plain and 801
      // is coloured.
      ShowShopValue(nested, u"text_param_price", price, soul < price);
      // Reaching the limit is enough for the colour: with the check on and a limit of 99, owning
      // 99 is coloured and 98 is not.
      ShowShopValue(nested, u"text_param_item", owned, limitCheck && limit <= owned);
      break;
    case 2:
      for (const tl_wchar* label : {u"text_sell", u"text_price", u"text_item"}) ShowShopObject(nested, label, false);
      ShowShopValue(nested, u"text_param_price", price, soul < price);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
