/*
 * Keeps two separate force manager pointers, one for the graphics thread and one for the effects
 * thread. Both are null until set, and setting one neither deletes the old manager nor takes
 * ownership of the new one.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"

namespace QFX {

namespace {
FXForceManager* g_graphicsThreadForces = nullptr;
FXForceManager* g_effectsThreadForces = nullptr;
}  // namespace

FXForceManager::~FXForceManager() {}

void FXSetForceManager(FXForceManager* manager) { g_effectsThreadForces = manager; }
FXForceManager* FXGetForceManager() { return g_effectsThreadForces; }

void FXSetGraphicsThreadForceManager(FXForceManager* manager) { g_graphicsThreadForces = manager; }
FXForceManager* FXGetGraphicsThreadForceManager() { return g_graphicsThreadForces; }

}  // namespace QFX

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXGraphicsResourceManager.h"

QFX::FXGraphicsResourceManager::~FXGraphicsResourceManager() {}
