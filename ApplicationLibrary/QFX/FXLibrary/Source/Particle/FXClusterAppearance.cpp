#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"

namespace QFX {

FXClusterAppearance::~FXClusterAppearance() {}

bool FXClusterAppearance::HandleCommand(tl_int32, void*) { return false; }

}  // namespace QFX
