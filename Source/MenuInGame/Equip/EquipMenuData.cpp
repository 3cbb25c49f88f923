/*
 * Answers the equipment screens' questions about items and shows texts in their dialogs. Item
 * checks choose by category first, then look the id up in the weapon or protector parameters,
 * since the same id can mean different things in each. The comparisons return colour codes, and
 * the dialog helpers accept a null dialog or system. No state is kept between calls.
 */
#include "Source/MenuInGame/Equip/EquipMenuData.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

tl_int32 CompareStatValues(tl_int32 first, tl_int32 second) {
  if (second > first) return kStatColourBetter;
  if (second < first) return kStatColourWorse;
  return kStatColourSame;
}

tl_int32 CompareStatValuesFloat(tl_float32 first, tl_float32 second) {
  if (second > first) return kStatColourBetter;
  if (second < first) return kStatColourWorse;
  return kStatColourSame;
}

tl_int32 CompareColourOfFloats(tl_float32 a, tl_float32 b) {
  if (a > b) return kStatColourBetter;
  if (a < b) return kStatColourWorse;
  return kStatColourSame;
}

bool IsBareEquipment(tl_int32 itemId, tl_int32 category) {
  if (category == kEquipCategoryWeapon) return itemId == kBareHandWeaponId;
  if (category != kEquipCategoryProtector) return false;
  ProtectorParamRef ref;
  ref.Set(itemId);
  // A failed read gives 0xFF, which lands in the same branch as a slot above 3. With slot 1, for
  // example, only 901000 counts as bare.
  const tl_uint8 slot = ref.row.U8(210, 0xFF);
  if (!ref.row || slot > 3) return itemId == -1;
  return itemId == GetBareBodyProtectorId(slot);
}

tl_int32 GetSimpleDataKind(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kEquipCategoryProtector:
      return 2;
    case kEquipCategoryAccessory:
      return 3;
    case kEquipCategoryWeapon: {
      WeaponParamRef ref;
      ref.Set(itemId);
      // The condition groups as (kind 13 or kind 14) ? 4 : 1.
      return ref.IsKind13() || ref.IsKind14() ? 4 : 1;
    }
    default:
      return 0;
  }
}

bool EquipCategoryRef::HasParamRow() const {
  bool found = false;
  if (category == kEquipCategoryWeapon) {
    WeaponParamRef ref;
    ref.Set(itemId);
    found = static_cast<bool>(ref.row);
  } else if (category == kEquipCategoryProtector) {
    ProtectorParamRef ref;
    ref.Set(itemId);
    found = static_cast<bool>(ref.row);
  }
  return found && active != 0;
}

bool IsMenuDialogAnimationPlaying(const EzMenu::EzMenuSystem* system, const tl_wchar* name, tl_int32 slot) {
  if (!system || !name) return false;
  return system->QueryDialogAnimationPlaying(name, slot).IsTrue();
}

void SetDialogObjectText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text) {
  EzMenu::EzMenuDlgObj* o = dialog ? dialog->FindDlgObj(object) : nullptr;
  if (!o) return;
  // Starts zeroed, so an empty text still reaches SetText as an empty string and replaces what the
  // object showed before.
  tl_wchar buffer[256] = {};
  if (text) text.CopyTo(buffer, 256);
  o->SetText(buffer);
}

}  // namespace NS_ZARN
