// The event system's session links in the program: the game session as the session gate
// (GameSessionGate.h) gives it, the members by the gate's index; a member's slot number is
// that of its player character in the world (the character whose peer handle names the
// member), the local slot the local player's while a session holds. Without a gate there
// is no session. Main thread.
#pragma once

namespace NS_ZARN {

class EventSessionLinks;

EventSessionLinks& GetEventSessionWorldLinks();

}  // namespace NS_ZARN
