/*
 * Finds equipment icons by number in an atlas dialog and copies a found object's sprite settings
 * onto another shape.
 */
#include "Source/Menu/Widgets/MenuIconAtlas.h"

#include "ApplicationLibrary/EzMenu/CMenuShape.h"

namespace NS_ZARN {

EzMenu::EzMenuDlgObj* FindEquipIconObject(tl_int32 number, const EzMenu::EzMenuDialog* dialog) {
  if (!dialog || number < 0 || number > 9999) return nullptr;
  // The zeros are placeholders for four digits, hence the 0..9999 limit: 207 gives EquIcon_0207.
  tl_wchar name[] = u"EquIcon_0000";
  name[8] = static_cast<tl_wchar>(u'0' + number / 1000);
  name[9] = static_cast<tl_wchar>(u'0' + number % 1000 / 100);
  name[10] = static_cast<tl_wchar>(u'0' + number % 100 / 10);
  name[11] = static_cast<tl_wchar>(u'0' + number % 10);
  return dialog->FindDlgObj(name);
}

bool CopySpriteSource(const EzMenu::EzMenuDlgObj* source, EzMenu::DynamicUI::CMenuShape* destination) {
  const EzMenu::DynamicUI::CMenuShape* from = source ? source->GetShape() : nullptr;
  // Checked before the first write, so a failed copy leaves the destination as it was.
  if (!from || !destination) return false;
  destination->SetTextureIndex(from->GetTextureIndex());
  tl_uint32 leftTop = 0, rightBottom = 0;
  from->GetTextureRect(leftTop, rightBottom);
  destination->SetTextureRect(leftTop, rightBottom);
  destination->SetTextureSource(from->GetTextureSource());
  return true;
}

}  // namespace NS_ZARN
