// The program's links of the models: the player characters' body and assembled models
// over the file manager and the parameter rows, the characters' debug drawing over them,
// and the texture residency of the map parts' and objects' models over the file manager.
// Installed from the program's list; only the program links the models with the
// characters.
#include "Source/ChrModel/ChrModelDebugDraw.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace programlinks {

void InstallModelLinks() {
  InstallPlayerModelLinks();
  InstallChrModelDebugDraw();
}
void InstallPartTextureLinks() { SetPartTextureLinks(&GetPartTextureFileLinks()); }
bool PartTextureLinksInstalled() { return &GetPartTextureLinks() == &GetPartTextureFileLinks(); }

}  // namespace programlinks

}  // namespace NS_ZARN
