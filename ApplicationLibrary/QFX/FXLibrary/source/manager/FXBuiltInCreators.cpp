/*
 * Lists the built-in cluster creators as plain data and registers them through the emitter and
 * movement modules.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXBuiltInCreators.h"

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"

namespace QFX {

const FXBuiltInCreator kFXBuiltInCreators[kFXBuiltInCreatorCount] = {
    {28, false, "FXClusterEmitter_Cone"},
    {29, false, "FXClusterEmitter_Square"},
    {30, false, "FXClusterEmitter_Circle"},
    {31, false, "FXClusterEmitter_Sphere"},
    {32, false, "FXClusterEmitter_Box"},
    {117, false, "FXClusterEmitter_EqualDistance"},
    {55, true, "FXClusterMovement_Acceleration"},
    {84, true, "FXClusterMovement_Yurayura"},
    {105, true, "FXClusterMovement_PartialFollow"},
};

// The && fixes the order and stops early: if an emitter is refused, the movements are not
// registered at all.
bool FXRegisterBuiltInCreators() { return FXRegisterClusterEmitters() && FXRegisterClusterMovements(); }

}  // namespace QFX
