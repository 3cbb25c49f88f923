// The program's links of the characters: the hit reception over the combat rules and the
// save slot's "CHR " block. Installed before the program entry; only the program links
// the characters with the system.
#include "Source/Game/Chr/ChrProgramLinks.h"

namespace NS_ZARN {

namespace {

struct ChrLinksInstaller {
  ChrLinksInstaller() { InstallChrProgramLinks(); }
} g_chrLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
