/*
 * Emits particles at random places inside a box or on its faces, each with a velocity from a cone
 * tied to its face. The block built from the parameter list supplies size, cone, speed and emit
 * type; Emit reads the size, cone and type once per call, prepares the matrices and then loops
 * over the particles.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::Box BoxLayout;
// The product of two floats fits a double exactly, so rounding happens once, on the way back to
// float.
tl_float32 BoxMul(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) * b); }
}  // namespace

const char FXClusterEmitter_Box::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_Box";

FXClusterPart* FXClusterEmitter_Box::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                          TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {{BoxLayout::kSizeX, 1}, {BoxLayout::kSizeY, 2}, {BoxLayout::kSizeZ, 3},
                                             {BoxLayout::kHalfAngle, 4}, {BoxLayout::kBias, 5}, {BoxLayout::kSpeed, 6}};
  static const FXEmitterValueEntry values[] = {{BoxLayout::kVolume, 9, 0}, {BoxLayout::kEmitType, 13, 0}};
  // The 6 and the 2 are the lengths of the two tables above and must change with them.
  static const FXEmitterBlockSpec spec{kTypeCode, BoxLayout::kBytes, kSourcePath, 121, slots, 6, values, 2, {7, 8, 12, 14}, 10};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_Box::CreateInstance(const void* block, const FXCluster*, TLKR::TLAllocator* heap) {
  if (!block || !heap) return nullptr;
  return new (4, heap) FXClusterEmitter_Box(block);
}

// Lets a caller test the emit type beforehand; Emit panics on one that cannot be split.
bool FXClusterEmitter_Box::HasKnownType() const {
  tl_int32 emissionType = 0, velocityAxis = 0;
  return FXEmitterUtility::SplitEmitType(FXParamBlockView(block_).Int(BoxLayout::kEmitType), &emissionType,
                                         &velocityAxis);
}

tl_uint32 FXClusterEmitter_Box::Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) {
  FXEmitCall call(cluster, block_, context);
  // Half sizes, as the box is centred on the local origin: a size of 4 spans -2 to 2.
  const tl_float32 hx = BoxMul(call.Slot(BoxLayout::kSizeX), 0.5f);
  const tl_float32 hy = BoxMul(call.Slot(BoxLayout::kSizeY), 0.5f);
  const tl_float32 hz = BoxMul(call.Slot(BoxLayout::kSizeZ), 0.5f);
  // Lower limit of r3, the factor along the face's axis. A volume box draws it from 0 to 1 and
  // fills the inside; otherwise it is 1 and the particle lies on the face.
  const tl_float32 lo = call.view.Int(BoxLayout::kVolume) != 0 ? 0.0f : 1.0f;
  const tl_float32 halfAngle = call.Slot(BoxLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(BoxLayout::kBias));
  tl_int32 emissionType = 0, velocityAxis = 0;
  if (!FXEmitterUtility::SplitEmitType(call.view.Int(BoxLayout::kEmitType), &emissionType, &velocityAxis)) {
    TLPanic(kSourcePath, 188, "invalid emit type.");
  }
  // Needs the emission type from the split above and must precede the ToParticle calls in the
  // loop.
  call.Matrices(emissionType);
  for (tl_uint32 k = 0; k < requested; ++k) {
    // New particles go behind the live ones; liveCount is not changed here, so the caller must
    // leave room for them.
    const tl_uint32 i = cluster.liveCount + k;
    // Faces 0 and 1 are +x and -x, 2 and 3 are y, 4 and 5 are z. The draw ignores their area, so a
    // small face is as likely as a large one.
    const tl_int32 face = call.random.RangeInt(0, 5);
    const tl_float32 r1 = call.random.RangeFloat(-1.0f, 1.0f);
    const tl_float32 r2 = call.random.RangeFloat(-1.0f, 1.0f);
    const tl_float32 r3 = call.random.RangeFloat(lo, 1.0f);
    Vec4 local;
    switch (face) {
      case 0:
        local = Vec4{BoxMul(hx, r3), BoxMul(hy, r2), BoxMul(hz, r1), 1.0f};
        break;
      case 1:
        local = Vec4{-BoxMul(hx, r3), BoxMul(hy, r2), BoxMul(hz, r1), 1.0f};
        break;
      case 2:
        local = Vec4{BoxMul(hx, r2), BoxMul(hy, r3), BoxMul(hz, r1), 1.0f};
        break;
      case 3:
        local = Vec4{BoxMul(hx, r2), -BoxMul(hy, r3), BoxMul(hz, r1), 1.0f};
        break;
      case 4:
        local = Vec4{BoxMul(hx, r2), BoxMul(hy, r1), BoxMul(hz, r3), 1.0f};
        break;
      default:
        local = Vec4{BoxMul(hx, r2), BoxMul(hy, r1), -BoxMul(hz, r3), 1.0f};
        break;
    }
    call.StorePosition(i, call.ToParticle(local));
    // Gets the same face as the position, so the velocity matches the side the particle was placed
    // on.
    call.StoreFaceConeVelocity(i, BoxLayout::kSpeed, cone, velocityAxis, face, kSourcePath);
  }
  call.random.Release();
  return requested;
}

}  // namespace QFX
