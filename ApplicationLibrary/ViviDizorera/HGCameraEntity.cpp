/*
 * Applies camera commands from the packet stream and keeps matrices and frustums consistent.
 * ExecuteCommand reads a packet's fields and passes them to one setter. Pose setters update both
 * the world and the view matrix, lens setters rebuild the view-space frustum, and both kinds end
 * by moving that frustum into world space, so pose and lens can change in either order.
 */
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"

#include <bit>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Orientation.h"
#include "Math/Projection.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGCameraEntity, "HGCameraEntity");
TL_RUNTIME_BASE_CLASS(HGCameraEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGCameraEntitySeed, "HGCameraEntitySeed");
TL_RUNTIME_BASE_CLASS(HGCameraEntitySeed, HGEntitySeed);

namespace {

constexpr tl_float32 kQuarterTurn = std::bit_cast<tl_float32>(0x3FC90FDBu);  // pi / 2
constexpr tl_float32 kWideAspect = std::bit_cast<tl_float32>(0x3FE38E39u);   // 16 / 9

// The Direct3D cube-map faces +X, -X, +Y, -Y, +Z, -Z: view direction and up.
const Vec4 kCubeFaces[6][2] = {
    {{1, 0, 0, 0}, {0, 1, 0, 0}},  {{-1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 0}, {0, 0, -1, 0}},
    {{0, -1, 0, 0}, {0, 0, 1, 0}}, {{0, 0, 1, 0}, {0, 1, 0, 0}},  {{0, 0, -1, 0}, {0, 1, 0, 0}},
};

// ReadBytes aligns to 4 only, so the cursor is moved to 16 first: an address ending in 0x24
// becomes 0x30. The result points into the command buffer, not at a copy.
const Vec4* ReadVector(HGCommandReader* reader) {
  reader->Align(16);
  return static_cast<const Vec4*>(reader->ReadBytes(sizeof(Vec4)));
}

const Mtx44* ReadMatrix(HGCommandReader* reader) {
  reader->Align(16);
  return static_cast<const Mtx44*>(reader->ReadBytes(sizeof(Mtx44)));
}

}  // namespace

HGCameraEntity::HGCameraEntity(HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {
  SetLookAt(Vec4{0, 0, 0, 1}, Vec4{0, 0, 1, 1}, Vec4{0, 1, 0, 0});
  SetPerspective(kQuarterTurn, kWideAspect, 0.1f, 1000.0f);
}

// Starts from the view-space frustum each time, so moves do not add up. Call it after viewFrustum_
// and world_ have their new values.
void HGCameraEntity::UpdateWorldFrustum() {
  worldFrustum_ = viewFrustum_;
  worldFrustum_.Transform(&world_);
}

void HGCameraEntity::SetPerspective(tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  MakePerspectiveMatrix(&projection_, fovY, aspect, zNear, zFar);
  viewFrustum_.SetFromProjection(&projection_);
  viewFrustum_.Normalize();
  UpdateWorldFrustum();
}

void HGCameraEntity::SetOrthographic(tl_float32 top, tl_float32 bottom, tl_float32 left, tl_float32 right,
                                     tl_float32 zNear, tl_float32 zFar) {
  // The helper takes left, right, bottom, top, unlike this method's own order.
  MakeOrthographicMatrix(&projection_, left, right, bottom, top, zNear, zFar);
  viewFrustum_.SetFromProjection(&projection_);
  viewFrustum_.Normalize();
  UpdateWorldFrustum();
}

void HGCameraEntity::SetLookAt(const Vec4& eye, const Vec4& target, const Vec4& up) {
  Mtx44LookAt(&view_, &eye, &target, &up);
  // A look-at matrix is rotation and translation alone, so the rigid inverse is enough; the two
  // matrix setters below take a caller's matrix and use the general one.
  InverseRigidMatrix44(&world_, &view_);
  UpdateWorldFrustum();
}

void HGCameraEntity::SetWorldMatrix(const Mtx44& world) {
  world_ = world;
  Vec4 determinant;
  Mtx44Inverse(&view_, &determinant, &world_);
  UpdateWorldFrustum();
}

void HGCameraEntity::SetViewMatrix(const Mtx44& view) {
  view_ = view;
  Vec4 determinant;
  Mtx44Inverse(&world_, &determinant, &view_);
  UpdateWorldFrustum();
}

bool HGCameraEntity::SetCubeFace(tl_uint32 face, tl_float32 zNear, tl_float32 zFar) {
  if (face >= 6) return false;
  // Copied, as world_ is rebuilt below. For face 2 and eye (5, 1, 0, 1) the target is (5, 2, 0,
  // 1); the direction's w of 0 keeps it a point.
  const Vec4 eye = world_.Row(3);
  Vec4 target;
  for (int i = 0; i < 4; ++i) target.Lane(i) = eye.Lane(i) + kCubeFaces[face][0].Lane(i);
  Mtx44LookAt(&view_, &eye, &target, &kCubeFaces[face][1]);
  InverseRigidMatrix44(&world_, &view_);
  SetPerspective(kQuarterTurn, 1.0f, zNear, zFar);  // also moves the world frustum
  return true;
}

// With unit axes at right angles, the inverse's translation is minus the position's dot product
// with each axis, so only row 3 of the view changes. For identity axes, (2, 3, 4, 1) gives (-2,
// -3, -4).
void HGCameraEntity::SetPosition(const Vec4& position) {
  world_.Row(3) = position;
  for (int i = 0; i < 3; ++i) {
    const Vec4& axis = world_.Row(i);
    tl_float64 dot = 0.0;
    for (int k = 0; k < 4; ++k) dot += static_cast<tl_float64>(axis.Lane(k)) * position.Lane(k);
    view_.m[3][i] = static_cast<tl_float32>(-dot);
  }
  UpdateWorldFrustum();
}

bool HGCameraEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case 58: {
      // Separate statements fix the read order; C++ leaves the evaluation order of function
      // arguments open.
      const tl_float32 fov = reader->ReadF32();
      const tl_float32 aspect = reader->ReadF32();
      const tl_float32 zNear = reader->ReadF32();
      const tl_float32 zFar = reader->ReadF32();
      SetPerspective(fov, aspect, zNear, zFar);
      return true;
    }
    case 59: {
      tl_float32 v[6];
      for (tl_float32& f : v) f = reader->ReadF32();
      SetOrthographic(v[0], v[1], v[2], v[3], v[4], v[5]);
      return true;
    }
    case 60: {
      const Vec4 eye = *ReadVector(reader);
      const Vec4 target = *ReadVector(reader);
      const Vec4 up = *ReadVector(reader);
      SetLookAt(eye, target, up);
      return true;
    }
    case 61:
      SetWorldMatrix(*ReadMatrix(reader));
      return true;
    case 62:
      SetViewMatrix(*ReadMatrix(reader));
      return true;
    case 63: {
      const tl_uint32 face = reader->ReadU32();
      const tl_float32 zNear = reader->ReadF32();
      const tl_float32 zFar = reader->ReadF32();
      // A refused face still counts as a handled command, with its payload read.
      SetCubeFace(face, zNear, zFar);
      return true;
    }
    case 64:
      SetPosition(*ReadVector(reader));
      return true;
    default:
      return HGEntity::ExecuteCommand(code, reader);
  }
}

HGEntity* HGCameraEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // The seed has no fields of its own, so the camera starts from the constructor's defaults until
  // later packets change it.
  return MakeEntity<HGCameraEntity>(system, handle);
}

}  // namespace TLHG
