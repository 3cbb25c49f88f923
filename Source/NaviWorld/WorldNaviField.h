// The world navigation mesh manager in the field: made with the field's world, updated
// every frame and destroyed with the field; the world's hooks hand it the blocks' files
// through one preparation step per block and forward area and block loads and releases;
// the background reading's view of navigation and the characters' mesh positions go
// through it.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class WorldBackReadNavi;
class WorldNvmManImpl;
class WorldRes;
struct WorldHooks;

// Makes the manager over the world (one at a time) and installs the characters' mesh
// positions; false when one exists already or there is no world.
bool CreateWorldNvmMan(WorldRes* world);
void DestroyWorldNvmMan();
void UpdateWorldNvmMan();
void InstallWorldNaviHooks(WorldHooks& hooks);
// The background reading's view (it answers nothing while there is no manager).
WorldBackReadNavi* GetWorldBackReadNavi();
// The background reading's locator forgets where it was.
void ResetWorldNaviLocator();

}  // namespace NS_ZARN
