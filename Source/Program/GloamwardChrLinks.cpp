// The program's links of the characters: the hit reception over the combat rules (with
// the event bodies' scale of the damage) and the save slot's "CHR " block. Installed
// before the program entry; only the program links the characters with the system. The
// menu manager's view of the local player is GloamwardMenuPlayerLinks.cpp.
#include "Source/EventWorld/EventBodyWorldLinks.h"
#include "Source/Chr/ChrProgramLinks.h"

namespace NS_ZARN {

namespace {

struct ChrLinksInstaller {
  ChrLinksInstaller() {
    InstallChrProgramLinks();
    InstallEventBodyWorldLinks();
  }
} g_chrLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
