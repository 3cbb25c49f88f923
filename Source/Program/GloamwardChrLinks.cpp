// The program's links of the characters: the hit reception over the combat rules (with
// the event bodies' scale of the damage, the talks told of attacks), the touch notices
// to the event system and the save slot's "CHR " block. Installed
// from the program's list; only the program links the characters with the system. The
// menu manager's view of the local player is GloamwardMenuPlayerLinks.cpp.
#include "Source/EventWorld/EventBodyWorldLinks.h"
#include "Source/EventWorld/EventChrTouchLinks.h"
#include "Source/Chr/ChrProgramLinks.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace programlinks {

void InstallChrLinks() {
  InstallChrProgramLinks();
  InstallEventBodyWorldLinks();
  InstallEventChrTouchLinks();
}

}  // namespace programlinks

}  // namespace NS_ZARN
