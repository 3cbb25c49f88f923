// The event scripts' character and object methods over the world's characters and
// objects (looked up by entity id at every call).
#pragma once

namespace NS_ZARN {

class EventActorLinks;

EventActorLinks& GetEventActorWorldLinks();
// The character links of the event side: the event animation's frame update and the
// action control's and frame's queries of it.
void InstallEventChrLinks();

}  // namespace NS_ZARN
