// The information buffer's texts in the world: banks 30 (action-event info) and 78
// (dialogs) of the message manager with their fallbacks, and the text tags expanded by
// the tag manager. While the menu manager exists its five info requests are the
// information-dialog slots: a filled slot becomes the request the info dialogs show. The
// item rows and the inventory keep the base's (no rows) until the game data's inventory
// is reached from here. Main thread.
#pragma once

namespace NS_ZARN {

class InfomationLinks;

InfomationLinks& GetInfomationWorldLinks();

}  // namespace NS_ZARN
