// The icon atlas: one sprite object per icon in the atlas dialog, named "EquIcon_" and the
// icon number in four digits; icon dialogs copy an icon's texture source into their own
// sprite.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

// The atlas dialog's object of the icon number ("EquIcon_0042" for 42); none for a
// number outside 0..9999 or without a dialog. The name is built on the caller's stack.
EzMenu::EzMenuDlgObj* FindEquipIconObject(tl_int32 number, const EzMenu::EzMenuDialog* dialog);

// The texture index, texture rectangle and texture of the source object's shape copied
// to the destination shape; false when the source has no shape or no destination is
// given.
bool CopySpriteSource(const EzMenu::EzMenuDlgObj* source, EzMenu::DynamicUI::CMenuShape* destination);

}  // namespace NS_ZARN
