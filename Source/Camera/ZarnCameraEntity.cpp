/*
 * Carries out the game's own camera commands as they are read from the command stream. The plain
 * entity stores the link or multiplies the stereo shift into its projection; the shadow-map entity
 * takes the matrix command itself and passes other codes to the plain one. The create functions at
 * the end record a seed, whose CreateEntity makes the matching entity.
 */
#include "Source/Camera/ZarnCameraEntity.h"

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Math/Matrix.h"
#include "Math/Scalar.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnCameraEntity, "ZarnCameraEntity");
TL_RUNTIME_BASE_CLASS(ZarnCameraEntity, TLHG::HGCameraEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShadowMapCameraEntity, "ZarnShadowMapCameraEntity");
TL_RUNTIME_BASE_CLASS(ZarnShadowMapCameraEntity, ZarnCameraEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCameraEntitySeed, "ZarnCameraEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnCameraEntitySeed, TLHG::HGCameraEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShadowMapCameraEntitySeed, "ZarnShadowMapCameraEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnShadowMapCameraEntitySeed, ZarnCameraEntitySeed);

namespace {

tl_float64 D(tl_float32 f) { return static_cast<tl_float64>(f); }

}  // namespace

bool ZarnCameraEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdCameraLinkedEntity:
      linked_ = reader->ReadU32();
      return true;
    case kCmdCameraStereo: {
      tl_float32 v[6];
      // The stream order is the parameter order of ApplyStereoShift.
      for (tl_float32& f : v) f = reader->ReadF32();
      ApplyStereoShift(v[0], v[1], v[2], v[3], v[4], v[5]);
      return true;
    }
    default:
      return false;
  }
}

void ZarnCameraEntity::ApplyStereoShift(tl_float32 separationScale, tl_float32 eyeSeparation,
                                        tl_float32 convergence, tl_float32 fov, tl_float32 aspect,
                                        tl_float32 viewShift) {
  // The convergence divides, so it must not be 0. Scale 1, separation 0.06 and convergence 3 give
  // b = 0.02; with a tangent of 0.5, aspect 2 and view shift 1, k is -0.02.
  const tl_float32 b = static_cast<tl_float32>(D(separationScale) * D(eyeSeparation) / D(convergence));
  const tl_float32 tangent = Float32Tan(fov);
  const tl_float32 k = static_cast<tl_float32>(-D(b) * D(tangent) * D(aspect) * D(viewShift));
  Mtx44 before, after, shifted;
  Mtx44Translation(&before, k, 0.0f, 0.0f);
  Mtx44Translation(&after, b, 0.0f, 0.0f);
  Mtx44& projection = MutableProjectionMatrix();
  // Vectors are rows, so the left factor acts first. The result is written over the present
  // projection, so a second shift adds to the first.
  Mtx44Multiply(&shifted, &before, &projection);
  Mtx44Multiply(&projection, &shifted, &after);
}

ZarnShadowMapCameraEntity::ZarnShadowMapCameraEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnCameraEntity(owner, handle) {
  // Identity until the first matrix command arrives, so GetShadowMatrix has a defined result from
  // the start.
  Mtx44SetIdentity(&shadow_);
}

bool ZarnShadowMapCameraEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  if (code != kCmdShadowMapMatrix) return ZarnCameraEntity::ExecuteGameCommand(code, reader);
  // The matrix starts on a 16-byte boundary of the stream; without skipping the padding the copy
  // would begin too early.
  reader->Align(16);
  std::memcpy(&shadow_, reader->ReadBytes(sizeof shadow_), sizeof shadow_);
  return true;
}

TLHG::HGEntity* ZarnCameraEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnCameraEntity>(system, handle);
}

TLHG::HGEntity* ZarnShadowMapCameraEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnShadowMapCameraEntity>(system, handle);
}

tl_uint32 CreateCamera(TLHG::HGSystem* system) { return RecordGameSeed<ZarnCameraEntitySeed>(system); }
tl_uint32 CreateShadowMapCamera(TLHG::HGSystem* system) { return RecordGameSeed<ZarnShadowMapCameraEntitySeed>(system); }

}  // namespace NS_ZARN
