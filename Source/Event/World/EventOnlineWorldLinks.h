// The event conditions' online links in the program: the online manager's bonfire
// database (its items, limits, peer reports and latched script requests) and the session
// manager's multiplayer state. The bloodstains are the stain manager's that the session
// family's links hand over while it lives (SetEventBloodStainMan), the own stain as that
// manager marks it from the game data; the summon signs keep the base's answers (the
// summon-sign database is not in the program yet). Main thread.
#pragma once

namespace NS_ZARN {

class BloodStainMan;
class EventOnlineLinks;

EventOnlineLinks& GetEventOnlineWorldLinks();
// The stain manager the links use (null: none, no stain found).
void SetEventBloodStainMan(BloodStainMan* man);

}  // namespace NS_ZARN
