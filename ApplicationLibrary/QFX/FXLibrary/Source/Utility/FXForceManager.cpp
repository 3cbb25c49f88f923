#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"

namespace QFX {

namespace {
FXForceManager* g_graphicsThreadForces = nullptr;
}  // namespace

FXForceManager::~FXForceManager() {}

void FXSetGraphicsThreadForceManager(FXForceManager* manager) { g_graphicsThreadForces = manager; }
FXForceManager* FXGetGraphicsThreadForceManager() { return g_graphicsThreadForces; }

}  // namespace QFX

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXGraphicsResourceManager.h"

QFX::FXGraphicsResourceManager::~FXGraphicsResourceManager() {}
