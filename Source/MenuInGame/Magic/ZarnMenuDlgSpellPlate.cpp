/*
 * Drives small menu dialogs that hold little state of their own and pass values on to other
 * dialogs by name. A plate stores its number and two values as properties arrive, and the show
 * property then picks one of three slot dialogs and forwards them. Number and values must
 * therefore be set before the show property, since a later change reaches no slot until the next
 * show. The tab and the details pop-up instead read the shared menu states when they act.
 */
#include "Source/MenuInGame/Magic/ZarnMenuDlgSpellPlate.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSpellPlate, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgObjSkillPlate, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSpellTab, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgSkillCheck, ZarnMenuDialog);

#define GW_MENU_MAGIC_RUNTIME_CLASS(Class)                                                             \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
GW_MENU_MAGIC_RUNTIME_CLASS(ZarnMenuDlgSpellPlate)
GW_MENU_MAGIC_RUNTIME_CLASS(ZarnMenuDlgObjSkillPlate)
GW_MENU_MAGIC_RUNTIME_CLASS(ZarnMenuDlgSpellTab)
GW_MENU_MAGIC_RUNTIME_CLASS(ZarnMenuDlgSkillCheck)
#undef GW_MENU_MAGIC_RUNTIME_CLASS

namespace {

// Plates are "<prefix><n>_set", slot dialogs "<prefix><n>_<1..3>".
constexpr MenuPlateDialog::Names kSpellNames = {u"spell_list", u"spell_equip", u"magic_listslot", u"magic_equipslot"};
constexpr MenuPlateDialog::Names kSkillNames = {u"list_plate", u"equip_plate", u"skill_listslot", u"skill_equipslot"};
constexpr tl_int32 kNameLength = 64;

// A value that is neither int nor float counts as 0, so a show request carrying one hides all
// three slots.
tl_int32 IntOf(const VaRerez::VaRerezValue& value) { return value.IsInt() || value.IsFloat() ? value.AsInt() : 0; }

// Neither pointer may be null. The final comparison also rejects a mere prefix: "ab" against "abc"
// stops at the terminator, which differs from 'c'.
bool SameName(const tl_wchar* a, const tl_wchar* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

}  // namespace

ZarnMenuDlgSpellPlate::ZarnMenuDlgSpellPlate() : MenuPlateDialog(kSpellNames) {}
ZarnMenuDlgObjSkillPlate::ZarnMenuDlgObjSkillPlate() : MenuPlateDialog(kSkillNames) {}

void MenuPlateDialog::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void MenuPlateDialog::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  const tl_int32 n = IntOf(value);
  switch (id) {
    case kShowProperty: Show(n); break;
    case kNumberProperty: number = n; break;
    case kValueBProperty: valueB = n; break;
    case kValueAProperty: valueA = n; break;
    default: break;
  }
}

void MenuPlateDialog::Show(tl_int32 k) {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  const tl_wchar* own = GetName();
  if (!system || !own) return;
  tl_wchar listName[kNameLength] = {}, equipName[kNameLength] = {};
  // With number 7 a spell plate answers to "spell_list7_set" or "spell_equip7_set", and its slots
  // are then "magic_listslot7_1" to "magic_listslot7_3" or the "magic_equipslot7_" ones.
  TLFormatW(listName, kNameLength, u"%s%d_set", names_.listPlate, number);
  TLFormatW(equipName, kNameLength, u"%s%d_set", names_.equipPlate, number);
  const tl_wchar* slotPattern = nullptr;
  tl_int32 equipped = 0;
  if (SameName(own, listName)) {
    slotPattern = names_.listSlot;
  } else if (SameName(own, equipName)) {
    slotPattern = names_.equipSlot;
    equipped = 1;
  } else {
    return;
  }
  EzMenu::EzMenuDialog* slots[3] = {};
  for (tl_int32 i = 0; i < 3; ++i) {
    tl_wchar name[kNameLength] = {};
    TLFormatW(name, kNameLength, u"%s%d_%d", slotPattern, number, i + 1);
    slots[i] = system->FindDialog(name);
    // All three slots are found before any is touched, so a missing one leaves the display as it
    // was.
    if (!slots[i]) return;
  }
  if (k < -1 || k > 3) return;
  // -1 shares slot 1 with k = 1 but sends different values; 0 matches no i + 1, so every slot is
  // hidden.
  const tl_int32 shown = k == -1 ? 1 : k;
  for (tl_int32 i = 0; i < 3; ++i) slots[i]->SetVisible(i + 1 == shown);
  if (k == -1) {
    slots[0]->SetProperty(kNumberProperty, VaRerez::VaRerezValue(-1));
    slots[0]->SetProperty(kShowProperty, VaRerez::VaRerezValue(valueB));
  } else if (k > 0) {
    EzMenu::EzMenuDialog* slot = slots[k - 1];
    // The show property goes last, after the flag and number it may depend on, as in the plate
    // itself.
    slot->SetProperty(kEquippedProperty, VaRerez::VaRerezValue(equipped));
    slot->SetProperty(kNumberProperty, VaRerez::VaRerezValue(valueA));
    slot->SetProperty(kShowProperty, VaRerez::VaRerezValue(valueB));
  }
}

void ZarnMenuDlgSpellTab::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgSpellTab::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id != kPlaceCursorProperty) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar cell[kNameLength] = {};
  // State 110 holding 2 gives "tab_cursor0_2"; if that object or the cursor is absent, the cursor
  // stays where it is.
  TLFormatW(cell, kNameLength, u"tab_cursor0_%d", ingame::State(kTabState));
  if (system && FindDlgObj(cell) && FindDlgObj(u"tab_cursor")) system->CopyDlgObjRect(GetName(), u"tab_cursor", cell);
}

void ZarnMenuDlgSkillCheck::Update(float dt) {
  // The opening frame returns before the input test, so a cancel bit already set then cannot close
  // the pop-up at once.
  if (open == 0) {
    if (!IsVisible()) return;
    const tl_int32 entry = ingame::State(kEntryState);
    EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
    EzMenu::EzMenuDialog* details = system ? system->FindDialog(kDetailsDialog) : nullptr;
    // A negative entry leaves the details dialog unchanged, yet the pop-up still counts as open.
    if (details && entry >= 0) details->SetProperty(1, VaRerez::VaRerezValue(entry));
    open = 1;
    return;
  }
  ZarnMenuDialog::Update(dt);
  if (TestInputBit(151) || TestInputBit(160)) {
    // Closing copies state 112 into state 24; clearing open makes the next visible frame read the
    // entry afresh.
    ingame::SetState(kReturnState, ingame::State(kReturnValueState));
    open = 0;
  }
}

}  // namespace NS_ZARN
