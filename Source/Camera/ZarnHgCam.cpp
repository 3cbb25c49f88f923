/*
 * Holds the game side of the cameras: a world matrix and lens values here, and a handle to an
 * entity that is driven by commands. Setters mostly just store; ApplyToEntity sends the values,
 * each class writing its own and then calling its base, so one call on the most derived class
 * sends the whole camera. Nothing is sent until an entity has been created and a command writer
 * exists. The stereo camera drives two more entities, one for each eye, from the same values.
 */
#include "Source/Camera/ZarnHgCam.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Primitives.h"
#include "Math/Projection.h"
#include "Math/Quaternion.h"
#include "Source/Camera/CameraRows.h"
#include "Source/Camera/ZarnCameraEntity.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnHgCam, "ZarnHgCam");
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCam, "ZarnCam");
TL_RUNTIME_BASE_CLASS(ZarnCam, ZarnHgCam);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnPersCam, "ZarnPersCam");
TL_RUNTIME_BASE_CLASS(ZarnPersCam, ZarnCam);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnOrthoCam, "ZarnOrthoCam");
TL_RUNTIME_BASE_CLASS(ZarnOrthoCam, ZarnCam);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnShadowCam, "ZarnShadowCam");
TL_RUNTIME_BASE_CLASS(ZarnShadowCam, ZarnOrthoCam);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnStereoPersCam, "ZarnStereoPersCam");
TL_RUNTIME_BASE_CLASS(ZarnStereoPersCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(ReflectCamera, "ReflectCamera");
TL_RUNTIME_BASE_CLASS(ReflectCamera, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(FirstCam, "FirstCam");
TL_RUNTIME_BASE_CLASS(FirstCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(DepthCamera, "DepthCamera");
TL_RUNTIME_BASE_CLASS(DepthCamera, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(ChrFollowCam, "ChrFollowCam");
TL_RUNTIME_BASE_CLASS(ChrFollowCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(ChrOverCam, "ChrOverCam");
TL_RUNTIME_BASE_CLASS(ChrOverCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(BehindCam, "BehindCam");
TL_RUNTIME_BASE_CLASS(BehindCam, ZarnPersCam);

// In radians: 43 degrees.
const tl_float32 ZarnPersCam::kDefaultFov = 0.75049156f;
const tl_float32 ZarnPersCam::kDefaultAspect = 16.0f / 9.0f;
const tl_float32 ZarnPersCam::kDefaultNear = 0.050067067f;
const tl_float32 ZarnPersCam::kDefaultFar = 3000.0f;
const tl_float32 ZarnOrthoCam::kScreenHeight = 720.0f;
const tl_float32 ZarnOrthoCam::kScreenWidth = 1280.0f;
const tl_float32 ZarnOrthoCam::kDepthExtent = 1024.0f;

namespace {

// While set, this system is used in place of the graphics manager's; null goes back to the
// manager. It is not owned here.
TLHG::HGSystem* g_cameraSystem = nullptr;

// Null when there is no system; the callers then send nothing.
TLHG::HGCommandWriter* Writer() {
  TLHG::HGSystem* system = GetCameraHGSystem();
  return system ? system->GetWriter() : nullptr;
}

}  // namespace

TLHG::HGSystem* GetCameraHGSystem() {
  if (g_cameraSystem) return g_cameraSystem;
  HgManImp* manager = HgManImp::GetInstance();
  return manager ? manager->GetHGSystem() : nullptr;
}

void SetCameraHGSystem(TLHG::HGSystem* system) { g_cameraSystem = system; }

// ---- ZarnHgCam

ZarnHgCam::ZarnHgCam() { Mtx44SetIdentity(&world_); }

ZarnHgCam::~ZarnHgCam() { ReleaseHandle(&entity_); }

void ZarnHgCam::Update(tl_float32) { ApplyToEntity(); }

void ZarnHgCam::ApplyToEntity() {
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  HGCommandWriter::SetCameraLinkedEntity(w, entity_, linked_);
}

tl_uint32 ZarnHgCam::RecreateCameraEntity() { return Recreate(&entity_, &CreateCamera); }

void ZarnHgCam::GetInverseMatrix(Mtx44* out) const {
  Vec4 determinant;
  Mtx44Inverse(out, &determinant, &world_);
}

// Without a writer the handle is forgotten and no release is sent, so cameras should go before the
// graphics system does. A handle of 0 is skipped, which makes a second call harmless.
void ZarnHgCam::ReleaseHandle(tl_uint32* handle) {
  TLHG::HGCommandWriter* w = Writer();
  if (*handle && w) HGCommandWriter::ReleaseEntity(w, *handle);
  *handle = 0;
}

tl_uint32 ZarnHgCam::Recreate(tl_uint32* handle, tl_uint32 (*create)(TLHG::HGSystem* system)) {
  TLHG::HGSystem* system = GetCameraHGSystem();
  // Checked before the release: when nothing can be created, the result is 0 but the old handle
  // stays in place.
  if (!system || !system->GetWriter()) return 0;
  ReleaseHandle(handle);
  *handle = create(system);
  return *handle;
}

// ---- ZarnCam

ZarnCam::ZarnCam() {
  // Eye plus forward is the origin, so a new camera looks down at it from 4 up and 8 back.
  const Vec4 eye = {0.0f, 4.0f, -8.0f, 1.0f};
  const Vec4 forward = {0.0f, -4.0f, 8.0f, 0.0f};
  const Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
  BuildCameraRows(&world_, forward, up, eye, false);
}

void ZarnCam::ApplyToEntity() {
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  HGCommandWriter::SetCameraWorldMatrix(w, entity_, world_);
  ZarnHgCam::ApplyToEntity();
}

void ZarnCam::CopyCamera(ZarnPersCam* destination, const ZarnPersCam* source) {
  destination->SetPerspective(source->GetFov(), source->GetAspect(), source->GetNear(), source->GetFar());
  destination->CopyMatrixFrom(source);
}

Mtx44* ZarnCam::GetProjectionMatrix(const ZarnPersCam* camera, Mtx44* out) {
  return MakePerspectiveMatrix(out, camera->GetFov(), camera->GetAspect(), camera->GetNear(), camera->GetFar());
}

// ---- ZarnPersCam

void ZarnPersCam::ApplyToEntity() {
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  HGCommandWriter::SetCameraPerspective(w, entity_, fov_, aspect_, near_, far_);
  ZarnCam::ApplyToEntity();
}

// The entity keeps its old perspective until the next ApplyToEntity.
void ZarnPersCam::SetPerspective(tl_float32 fov, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  fov_ = fov;
  aspect_ = aspect;
  near_ = zNear;
  far_ = zFar;
}

// A point is inside when -w <= x <= w, -w <= y <= w and 0 <= z <= w in clip space. Each plane is
// the negated form of one of these, so it gives 0 or less inside and more than 0 outside: clip x =
// -2 with w = 1 gives -(1 - 2) = 1 on the left plane. The planes are not normalised, so the values
// are not distances.
void ZarnPersCam::GetViewFrustumPlanes(Plane out[6], const ZarnPersCam* camera) {
  Mtx44 p;
  GetProjectionMatrix(camera, &p);
  // Column i of the projection: what a point's clip coordinate i is made of.
  auto column = [&p](int i) { return Vec4{p.m[0][i], p.m[1][i], p.m[2][i], p.m[3][i]}; };
  const Vec4 c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
  auto set = [](Plane* plane, const Vec4& a, tl_float32 sign, const Vec4& b) {
    for (int i = 0; i < 4; ++i) {
      plane->Lane(i) = -static_cast<tl_float32>(static_cast<tl_float64>(a.Lane(i)) + sign * b.Lane(i));
    }
  };
  // The near limit is z >= 0 and does not involve w, so its first term is zero.
  const Vec4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
  set(&out[0], c3, 1.0f, c0);    // left
  set(&out[1], c3, -1.0f, c0);   // right
  set(&out[2], c3, 1.0f, c1);    // bottom
  set(&out[3], c3, -1.0f, c1);   // top
  set(&out[4], zero, 1.0f, c2);  // near
  set(&out[5], c3, -1.0f, c2);   // far
}

void ZarnPersCam::GetWorldFrustumPlanes(Plane out[6], const ZarnPersCam* camera) {
  GetViewFrustumPlanes(out, camera);
  Mtx44 transposed, inverse;
  // Points go to the world by the world matrix, but a plane needs its inverse transpose to give
  // the same value for the moved point.
  TransposeMatrix44(&transposed, &camera->GetWorldMatrix());
  Vec4 determinant;
  Mtx44Inverse(&inverse, &determinant, &transposed);
  for (int i = 0; i < 6; ++i) TransformVector4(&out[i], &out[i], &inverse);
}

// ---- ZarnOrthoCam, ZarnShadowCam

void ZarnOrthoCam::ApplyToEntity() {
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  HGCommandWriter::SetCameraProjection(w, entity_, values_);
  ZarnCam::ApplyToEntity();
}

void ZarnOrthoCam::SetProjection(tl_float32 top, tl_float32 bottom, tl_float32 left, tl_float32 right,
                                 tl_float32 zNear, tl_float32 zFar) {
  // SetCameraProjection gets this array as it stands, so the order of the six values matters.
  values_[0] = top;
  values_[1] = bottom;
  values_[2] = left;
  values_[3] = right;
  values_[4] = zNear;
  values_[5] = zFar;
}

// The shadow matrix command is handled by the shadow-map entity alone; a plain camera entity would
// refuse it.
tl_uint32 ZarnShadowCam::RecreateCameraEntity() { return Recreate(&entity_, &CreateShadowMapCamera); }

// The matrix is sent at once and not kept. Without an entity it is lost, and after
// RecreateCameraEntity it has to be set again, since a new entity starts with identity.
void ZarnShadowCam::SetShadowMatrix(const Mtx44& matrix) {
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  HGCommandWriter::SetShadowMapMatrix(w, entity_, matrix);
}

// ---- ZarnStereoPersCam

ZarnStereoPersCam::~ZarnStereoPersCam() {
  // The eye handles are released here; the main entity is left to the ZarnHgCam destructor.
  ReleaseHandle(&firstEye_);
  ReleaseHandle(&secondEye_);
}

void ZarnStereoPersCam::ApplyEye(tl_uint32 eye, tl_uint8 firstEye) {
  TLHG::HGCommandWriter* w = Writer();
  if (!eye || !w) return;
  // Both eyes get the same world matrix and lens; the flag is what tells them apart.
  HGCommandWriter::SetCameraStereo(w, eye, firstEye, separationScale_, eyeSeparation_, convergence_, viewShift_, fov_,
                                   aspect_, near_, far_);
  HGCommandWriter::SetCameraLinkedEntity(w, eye, linked_);
  HGCommandWriter::SetCameraWorldMatrix(w, eye, world_);
}

void ZarnStereoPersCam::ApplyToEntity() {
  // An eye without an entity is skipped, so the camera also works with its main entity alone.
  ApplyEye(firstEye_, 1);
  ApplyEye(secondEye_, 0);
  ZarnPersCam::ApplyToEntity();
}

void ZarnStereoPersCam::RecreateEyeEntities() {
  // The new eyes know nothing of the camera until the next ApplyToEntity, and the main entity is
  // not touched.
  Recreate(&firstEye_, &CreateCamera);
  Recreate(&secondEye_, &CreateCamera);
}

void ZarnStereoPersCam::SetStereo(tl_float32 separationScale, tl_float32 eyeSeparation, tl_float32 convergence,
                                  tl_float32 viewShift) {
  separationScale_ = separationScale;
  eyeSeparation_ = eyeSeparation;
  convergence_ = convergence;
  viewShift_ = viewShift;
}

// ---- ReflectCamera

void ReflectCamera::SetFromMirror(tl_float32 height, const ZarnPersCam* source) {
  Plane plane;
  plane.x = 0.0f;
  plane.y = 1.0f;
  plane.z = 0.0f;
  // The plane y = height: for height 2, a source eye at y = 5 is mirrored to y = -1.
  plane.w = -height;
  Mtx44 reflect, view, flip, product, view2;
  Mtx44Reflect(&reflect, &plane);
  InverseRigidMatrix44(&view, &source->GetWorldMatrix());
  // A mirror alone reverses handedness. Negating y in view space as well makes the matrix a
  // rotation with a translation again, at the price of a picture that is upside down.
  Mtx44Scale(&flip, 1.0f, -1.0f, 1.0f);
  Mtx44Multiply(&product, &reflect, &view);
  Mtx44Multiply(&view2, &product, &flip);
  InverseRigidMatrix44(&world_, &view2);
  SetPerspective(source->GetFov(), source->GetAspect(), source->GetNear(), source->GetFar());
  // Unlike SetPerspective, this sends the new state straight away.
  ApplyToEntity();
}

// ---- debug-node cameras

void DebugNodeCam::DetachDebugMenu() {
  if (!debugNode_) return;
  if (DbgMenuNode* parent = debugNode_->GetParent()) parent->RemoveChild(debugNode_);
  // Forgotten once unlinked, so a second call does nothing.
  debugNode_ = nullptr;
}

// ---- blending

void BlendCameraMatrices(const ZarnCam* a, ZarnCam* out, const ZarnCam* b, tl_float32 t) {
  // t is the weight of a: 1 gives a and 0 gives b. Only the matrices are blended; the lens values
  // of out stay as they were.
  const Mtx44& ma = a->GetWorldMatrix();
  const Mtx44& mb = b->GetWorldMatrix();
  Quat qa, qb, q;
  QuatFromMtx44(&qa, &ma);
  QuatFromMtx44(&qb, &mb);
  // Turning through quaternions keeps the axes perpendicular and of unit length, which mixing the
  // matrix entries would not.
  QuatSlerp(&q, &qb, &qa, t);
  Mtx44 blended;
  Mtx44FromQuat(&blended, &q);
  const Vec4 pa = ma.Row(3), pb = mb.Row(3);
  for (int i = 0; i < 4; ++i) {
    const tl_float32 delta = pa.Lane(i) - pb.Lane(i);
    // With a at 10, b at 2 and t = 0.25 this gives 2 + 8 * 0.25 = 4.
    blended.m[3][i] = pb.Lane(i) + delta * t;
  }
  // Written last, from a local matrix, so out may be the same camera as a or b.
  out->SetWorldMatrix(blended);
}

}  // namespace NS_ZARN
