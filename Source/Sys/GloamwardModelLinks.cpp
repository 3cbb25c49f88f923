// The program's links of the character models: the player characters' body and
// assembled models over the file manager and the parameter rows. Installed before the
// program entry; only the program links the models with the characters.
#include "Source/Game/ChrModel/PlayerModelLinks.h"

namespace NS_ZARN {

namespace {

struct ModelLinksInstaller {
  ModelLinksInstaller() { InstallPlayerModelLinks(); }
} g_modelLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
