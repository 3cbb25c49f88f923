// What the equipment screens ask of item codes and parameter rows: the item categories,
// the bare (default) equipment, the kind of preview panel an item gets, whether a
// compared value is shown as better or worse, and whether a dialog's animation plays.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {
class EzMenuDialog;
class EzMenuSystem;
}

namespace NS_ZARN {

class MsgText;

// The category in an item code's top four bits.
enum : tl_int32 {
  kEquipCategoryWeapon = 0,
  kEquipCategoryProtector = 0x10000000,
  kEquipCategoryAccessory = 0x20000000,
  kEquipCategoryGoods = 0x40000000,
};
// The weapon id that stands for the bare hand.
inline constexpr tl_int32 kBareHandWeaponId = 900000;

// The colour codes of a compared value.
enum : tl_int32 { kStatColourWorse = 65, kStatColourBetter = 66, kStatColourSame = -1 };

// 66 when the second value is greater than the first, 65 when smaller, -1 when equal.
tl_int32 CompareStatValues(tl_int32 first, tl_int32 second);
// The same over single-precision values; -1 also when they do not compare.
tl_int32 CompareStatValuesFloat(tl_float32 first, tl_float32 second);
// 66 when a is greater than b, 65 when smaller, -1 otherwise: the other argument order.
tl_int32 CompareColourOfFloats(tl_float32 a, tl_float32 b);
// The two readings of a comparison, both taking the equipped value first and the
// candidate second, so that no caller swaps the arguments of the two comparisons above:
// 66 (better) when the candidate is larger, resp. smaller, than the equipped value.
inline tl_int32 ColourWhenLargerIsBetter(tl_float32 equipped, tl_float32 candidate) {
  return CompareStatValuesFloat(equipped, candidate);
}
inline tl_int32 ColourWhenSmallerIsBetter(tl_float32 equipped, tl_float32 candidate) {
  return CompareColourOfFloats(equipped, candidate);
}

// Weapons: the bare hand (900000). Protectors: the default protector of the row's body
// slot (900000, 901000, 902000, 903000 for 0..3); without a row or with another slot
// byte, the id -1. Other categories: false.
bool IsBareEquipment(tl_int32 itemId, tl_int32 category);
// The preview panel an item gets: 2 protectors, 3 rings, 4 arrows and bolts (weapon
// kind 13, 14), 1 other weapons (also without a row), 0 anything else.
tl_int32 GetSimpleDataKind(tl_int32 category, tl_int32 itemId);

// An item as the lists hold it: whether the entry is in use, its category and its id.
struct EquipCategoryRef {
  tl_uint8 active = 0;
  tl_int32 category = 0;
  tl_int32 itemId = -1;
  // True when the entry is in use and its weapon or protector row exists; false for
  // any other category.
  bool HasParamRow() const;
};

// Whether the animation slot of the named dialog plays: the menu system's answer as an
// integer (a real value truncated, anything else 0) is not 0. False without a system or
// for a dialog the system does not know.
bool IsMenuDialogAnimationPlaying(const EzMenu::EzMenuSystem* system, const tl_wchar* name, tl_int32 slot);

// The named object of the dialog shows the text (cut to 255 characters; empty for an
// empty text); nothing without the dialog or the object.
void SetDialogObjectText(EzMenu::EzMenuDialog* dialog, const tl_wchar* object, const MsgText& text);

}  // namespace NS_ZARN
