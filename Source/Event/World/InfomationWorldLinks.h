// The information buffer's texts in the world: banks 30 (action-event info) and 78
// (dialogs) of the message manager with their fallbacks, and the text tags expanded by
// the tag manager. The item rows, the inventory and the five information-dialog slots keep
// the base's (no rows, the base's own slots) until the game data's inventory and the
// information dialog exist. Main thread.
#pragma once

namespace NS_ZARN {

class InfomationLinks;

InfomationLinks& GetInfomationWorldLinks();

}  // namespace NS_ZARN
