/*
 * Collects the values of one parameter line through numbered properties and draws them only when
 * the redraw property arrives. Setting a value alone changes nothing on screen, so a sender sets
 * the values, the kind and the direction first and asks for the redraw last. The redraw formats
 * both values with the same kind and then picks the colour of the second.
 */
#include "Source/MenuInGame/Equip/ZarnMenuDlgCustomParam.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/MenuInGame/EquipMenuClassTables.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kEquipMenusClassTable, ZarnMenuDlgCustomParam, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgCustomParam::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgCustomParam>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgCustomParam::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

void ZarnMenuDlgCustomParam::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  auto asFloat = [&value]() {
    if (value.IsInt()) return static_cast<tl_float32>(value.GetInt());
    return value.IsFloat() ? value.GetFloat() : 0.0f;
  };
  switch (id) {
    case 2506: m_before = asFloat(); break;
    case 2507: m_after = asFloat(); break;
    // A string gives kind 0, the plain whole number.
    case 2508: m_kind = static_cast<tl_int8>(value.IsInt() || value.IsFloat() ? value.AsInt() : 0); break;
    case 2330: m_lowerIsBetter = value.AsInt() == 1 && !value.IsString(); break;
    case 2509: Refresh(); break;
    default: break;
  }
}

void ZarnMenuDlgCustomParam::FormatValue(tl_wchar* out, tl_int32 capacity, tl_float32 value, tl_int32 kind) {
  const MsgMan* messages = MsgMan::GetInstance();
  auto common = [&](tl_int32 textId) {
    // Without a message manager a placeholder text is printed in place of the lookup.
    const MsgText text = messages ? messages->GetMenuCommon(textId) : MsgText(u"?MenuCommon?");
    text.CopyTo(out, static_cast<tl_size>(capacity));
  };
  switch (kind) {
    case 0: TLFormatW(out, capacity, u"%.0f", static_cast<double>(value)); break;
    case 1:
      // Only values above zero get a sign here: 5 prints as "+5", 0 as "0", and -3 brings its own
      // minus.
      if (value > 0.0f) {
        TLFormatW(out, capacity, u"+%.0f", static_cast<double>(value));
      } else {
        TLFormatW(out, capacity, u"%.0f", static_cast<double>(value));
      }
      break;
    case 2: TLFormatW(out, capacity, u"%.1f", static_cast<double>(value)); break;
    case 3: common(equippanel::BonusGradeTextId(static_cast<tl_int32>(value))); break;
    case 4: {
      // The fraction is cut before the test, so 100.9 counts as 100 and prints the common text,
      // while 85.7 prints "85".
      const tl_int32 whole = static_cast<tl_int32>(value);
      if (whole == 100) {
        common(102150);
      } else {
        TLFormatW(out, capacity, u"%d", whole);
      }
      break;
    }
    default: TLFormatW(out, capacity, u"none"); break;
  }
}

tl_int32 ZarnMenuDlgCustomParam::AfterColour(tl_float32 before, tl_float32 after, bool lowerIsBetter) {
  // Lower-is-better swaps the operands: a fall from 10 to 8 is compared as 8 to 10 and coloured
  // like a rise.
  return lowerIsBetter ? CompareColourOfFloats(after, before) : CompareColourOfFloats(before, after);
}

void ZarnMenuDlgCustomParam::Refresh() {
  // With either object absent nothing is drawn, and m_afterColour keeps the colour of the last
  // redraw.
  if (!FindDlgObj(u"text_param_before") || !FindDlgObj(u"text_param_after")) return;
  tl_wchar before[128] = {}, after[128] = {};
  FormatValue(before, 128, m_before, m_kind);
  FormatValue(after, 128, m_after, m_kind);
  SetObjectTextColoured(this, u"text_param_before", before, -1);
  m_afterColour = AfterColour(m_before, m_after, m_lowerIsBetter);
  SetObjectTextColoured(this, u"text_param_after", after, m_afterColour);
}

}  // namespace NS_ZARN
