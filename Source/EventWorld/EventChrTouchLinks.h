// The characters' touch notices to the event system: a map collision part a character's
// physics contacts touch lands in the event manager's frame report of touched parts
// (the character's entity id and the part's event entity id), which the event
// conditions on a character touching a part read. Main thread.
#pragma once

namespace NS_ZARN {

class ChrTouchLinks;

ChrTouchLinks& GetEventChrTouchLinks();
void InstallEventChrTouchLinks();

}  // namespace NS_ZARN
