// The program's links of the character models: the player characters' body and
// assembled models over the file manager and the parameter rows, and the characters'
// debug drawing over them. Installed before the program entry; only the program links
// the models with the characters.
#include "Source/Game/ChrModel/ChrModelDebugDraw.h"
#include "Source/Game/ChrModel/PlayerModelLinks.h"

namespace NS_ZARN {

namespace {

struct ModelLinksInstaller {
  ModelLinksInstaller() {
    InstallPlayerModelLinks();
    InstallChrModelDebugDraw();
  }
} g_modelLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
