#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXBuiltInCreators.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"

namespace QFX {

// The cluster emitter and movement classes are not part of the library yet: until they
// are, each id is registered with creators that make nothing (creation by that id
// answers null, as a failed creation does), so that definitions naming them are
// recognised.
namespace {

FXClusterPart* NoEmitter(void*, FXParamSet*, TLKR::TLAllocator*) { return nullptr; }
FXClusterPart* NoClusterEmitter(const void*, const void*, TLKR::TLAllocator*) { return nullptr; }
FXClusterPart* NoMovement(FXParamSet*, TLKR::TLAllocator*) { return nullptr; }
FXClusterPart* NoClusterMovement(const void*, const void*, TLKR::TLAllocator*) { return nullptr; }

}  // namespace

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

bool FXRegisterBuiltInCreators() {
  for (const FXBuiltInCreator& c : kFXBuiltInCreators) {
    const bool ok = c.movement ? FXRegisterMovementCreator(c.id, &NoMovement, &NoClusterMovement)
                               : FXRegisterEmitterCreator(c.id, &NoEmitter, &NoClusterEmitter);
    if (!ok) return false;
  }
  return true;
}

}  // namespace QFX
