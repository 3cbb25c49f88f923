// The information buffer's texts in the world: banks 30 (action-event info) and 78
// (dialogs) of the message manager with their fallbacks, and the text tags expanded by
// the tag manager. While the menu manager exists its five info requests are the
// information-dialog slots: a filled slot becomes the request the info dialogs show. An
// item line takes its item's parameter row (its weight is the line's unit value) and the
// icon the installed icon lookup gives, and the item goes into the local player's
// inventory. Main thread.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class InfomationLinks;

InfomationLinks& GetInfomationWorldLinks();

// The icon id of an item (category | number), -1 when it has none: the item-get plate's
// lookup of the HUD, which the program installs (null: lines without icons).
using InfomationItemIconLookup = tl_int32 (*)(tl_int32 itemId);
void SetInfomationItemIconLookup(InfomationItemIconLookup lookup);
InfomationItemIconLookup GetInfomationItemIconLookup();

}  // namespace NS_ZARN
