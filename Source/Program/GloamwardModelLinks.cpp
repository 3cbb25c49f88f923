// The program's links of the models: the player characters' body and assembled models
// over the file manager and the parameter rows, the characters' debug drawing over them,
// and the texture residency of the map parts' and objects' models over the file manager.
// Installed before the program entry; only the program links the models with the
// characters.
#include "Source/ChrModel/ChrModelDebugDraw.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/Field/WorldMapPartFileBackend.h"

namespace NS_ZARN {

namespace {

struct ModelLinksInstaller {
  ModelLinksInstaller() {
    InstallPlayerModelLinks();
    InstallChrModelDebugDraw();
    SetPartTextureLinks(&GetPartTextureFileLinks());
  }
} g_modelLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
