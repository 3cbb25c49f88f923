// The game's cameras: main-thread objects that hold a placement (the world matrix: rows
// right, up, forward, position) and a projection, and own one HG camera entity each.
// A camera never touches its entity: applying it records commands for the entity into
// the frame's command stream, which the graphics thread runs later.
//
//   ZarnHgCam            entity handle, linked entity handle, world matrix
//   ZarnCam              the default placement: at (0, 4, -8) looking at the origin
//   ZarnPersCam          perspective: field of view, aspect, near, far
//   ZarnOrthoCam         off-centre orthographic: top, bottom, left, right, near, far
//   ZarnShadowCam        an orthographic camera over a shadow-map camera entity
//   ZarnStereoPersCam    two eye entities and the stereo parameters
//   ReflectCamera        the mirror image of another camera in a horizontal plane
//
// Apply records, for a held entity: 58 (perspective) or 59 (orthographic), then 61 (world
// matrix), then 0x8027 (linked entity). Destroying a camera records the release of every
// handle it holds. Main thread only.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Math/MathTypes.h"

struct Plane;

namespace TLHG {
class HGEntitySeed;
class HGSystem;
}  // namespace TLHG

namespace NS_ZARN {

class DbgMenuItem;
class ZarnPersCam;

// The HG system cameras record into: the graphics manager's, or the one set here (tests
// set their own; null returns to the graphics manager's). Without a system cameras
// record nothing and make no entity.
TLHG::HGSystem* GetCameraHGSystem();
void SetCameraHGSystem(TLHG::HGSystem* system);

class alignas(16) ZarnHgCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnHgCam();
  // Records the release of the entity handle.
  virtual ~ZarnHgCam();
  ZarnHgCam(const ZarnHgCam&) = delete;
  ZarnHgCam& operator=(const ZarnHgCam&) = delete;

  // The per-frame update: applies the camera (the time step is not used).
  virtual void Update(tl_float32 elapsed);
  // Records the camera's state for its entity; nothing while it has none.
  virtual void ApplyToEntity();
  // Releases the held entity, if any, and records the creation of a new one through the
  // entity factory's camera operation; returns the new handle (0 without an HG system).
  virtual tl_uint32 RecreateCameraEntity();

  // The view matrix: the general inverse of the world matrix.
  void GetInverseMatrix(Mtx44* out) const;

  tl_uint32 GetEntityHandle() const { return entity_; }
  tl_uint32 GetLinkedEntityHandle() const { return linked_; }
  void SetLinkedEntityHandle(tl_uint32 handle) { linked_ = handle; }
  const Mtx44& GetWorldMatrix() const { return world_; }
  void SetWorldMatrix(const Mtx44& world) { world_ = world; }
  // Copies the 4x4 world matrix into the camera.
  void SetMatrix44(const Mtx44& world) { world_ = world; }

 protected:
  // Records the release of *handle when one is held and clears it.
  static void ReleaseHandle(tl_uint32* handle);
  // Releases *handle, then records a new entity with the operation; stores and returns
  // the handle (nothing is released or made without an HG system).
  static tl_uint32 Recreate(tl_uint32* handle, tl_uint32 (*create)(TLHG::HGSystem* system));

  tl_uint32 entity_ = 0;
  tl_uint32 linked_ = 0;
  Mtx44 world_;
};

class ZarnCam : public ZarnHgCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // At (0, 4, -8) looking at the origin, world up +Y.
  ZarnCam();
  // 61 with the world matrix, then 0x8027.
  void ApplyToEntity() override;

  void CopyMatrixFrom(const ZarnCam* source) { world_ = source->world_; }
  void GetMatrix(Mtx44* out) const { *out = world_; }
  // Field of view, aspect, near, far and the world matrix of source into destination.
  static void CopyCamera(ZarnPersCam* destination, const ZarnPersCam* source);
  static void CopyViewFrom(ZarnPersCam* destination, const ZarnPersCam* source) { CopyCamera(destination, source); }
  // The perspective projection of the camera's four projection fields.
  static Mtx44* GetProjectionMatrix(const ZarnPersCam* camera, Mtx44* out);
};

class ZarnPersCam : public ZarnCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static const tl_float32 kDefaultFov;     // 43 degrees: 0.75049156
  static const tl_float32 kDefaultAspect;  // 16 / 9
  static const tl_float32 kDefaultNear;    // 0.050067067
  static const tl_float32 kDefaultFar;     // 3000

  ZarnPersCam() {}
  // 58 with field of view, aspect, near, far; then as ZarnCam.
  void ApplyToEntity() override;

  tl_float32 GetFov() const { return fov_; }
  tl_float32 GetAspect() const { return aspect_; }
  tl_float32 GetNear() const { return near_; }
  tl_float32 GetFar() const { return far_; }
  void SetFov(tl_float32 fov) { fov_ = fov; }
  void SetAspect(tl_float32 aspect) { aspect_ = aspect; }
  void SetNear(tl_float32 zNear) { near_ = zNear; }
  void SetFar(tl_float32 zFar) { far_ = zFar; }
  void SetPerspective(tl_float32 fov, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);

  // The six planes left, right, bottom, top, near, far of the camera's projection, in
  // view space: a point p is inside when plane . (p, 1) <= 0 for all six. Not
  // normalised.
  static void GetViewFrustumPlanes(Plane out[6], const ZarnPersCam* camera);
  // The same planes in world space (each times the inverse of the transposed world
  // matrix).
  static void GetWorldFrustumPlanes(Plane out[6], const ZarnPersCam* camera);

 protected:
  tl_float32 fov_ = kDefaultFov;
  tl_float32 aspect_ = kDefaultAspect;
  tl_float32 near_ = kDefaultNear;
  tl_float32 far_ = kDefaultFar;
};

class ZarnOrthoCam : public ZarnCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The virtual screen: 1280 x 720 with y growing downward, depth 0..1024.
  static const tl_float32 kScreenHeight;  // 720
  static const tl_float32 kScreenWidth;   // 1280
  static const tl_float32 kDepthExtent;   // 1024

  ZarnOrthoCam() {}
  // 59 with top, bottom, left, right, near, far; then as ZarnCam.
  void ApplyToEntity() override;

  void SetProjection(tl_float32 top, tl_float32 bottom, tl_float32 left, tl_float32 right, tl_float32 zNear,
                     tl_float32 zFar);
  // top, bottom, left, right, near, far.
  const tl_float32* GetProjection() const { return values_; }

 protected:
  tl_float32 values_[6] = {0.0f, kScreenHeight, 0.0f, kScreenWidth, 0.0f, kDepthExtent};
};

class ZarnShadowCam : public ZarnOrthoCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnShadowCam() {}
  // Makes a shadow-map camera entity.
  tl_uint32 RecreateCameraEntity() override;
  // Records 0x8029 with the matrix for the camera's entity (nothing without one).
  void SetShadowMatrix(const Mtx44& matrix);
  void SendSliceMatrix(const Mtx44& matrix) { SetShadowMatrix(matrix); }
};

class ZarnStereoPersCam : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnStereoPersCam() {}
  // Also records the release of both eye handles.
  ~ZarnStereoPersCam() override;
  // For each held eye (first eye first): the stereo pair of 58 and 0x8028, then 0x8027
  // with the camera's linked handle and 61 with the world matrix; then the main entity
  // as ZarnPersCam.
  void ApplyToEntity() override;
  // Releases the held eye entities and creates two new camera entities.
  virtual void RecreateEyeEntities();

  tl_uint32 GetEyeHandle(tl_int32 eye) const { return eye == 0 ? firstEye_ : secondEye_; }
  void SetStereo(tl_float32 separationScale, tl_float32 eyeSeparation, tl_float32 convergence,
                 tl_float32 viewShift);
  tl_float32 GetSeparationScale() const { return separationScale_; }
  tl_float32 GetEyeSeparation() const { return eyeSeparation_; }
  tl_float32 GetConvergence() const { return convergence_; }
  tl_float32 GetViewShift() const { return viewShift_; }

 protected:
  void ApplyEye(tl_uint32 eye, tl_uint8 firstEye);

  tl_uint32 firstEye_ = 0;
  tl_uint32 secondEye_ = 0;
  tl_float32 separationScale_ = 0.7f;
  tl_float32 eyeSeparation_ = 0.065f;
  tl_float32 convergence_ = 1.0f;
  tl_float32 viewShift_ = 0.1f;
};

class ReflectCamera : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ReflectCamera() {}
  // Becomes the mirror image of source in the plane y = height (the image itself is not
  // mirrored: the camera's up is flipped back), takes its projection and applies itself.
  void SetFromMirror(tl_float32 height, const ZarnPersCam* source);
};

// Registered classes without behaviour of their own.
class FirstCam : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();
};
class DepthCamera : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();
};

// Registered camera classes the game never creates; each may hold a debug-menu node,
// which its destructor detaches from the node's parent.
class DebugNodeCam : public ZarnPersCam {
 public:
  ~DebugNodeCam() override { DetachDebugMenu(); }
  // Detaches the node from its parent and forgets it.
  void DetachDebugMenu();
  DbgMenuItem* GetDebugNode() const { return debugNode_; }

 protected:
  DbgMenuItem* debugNode_ = nullptr;
};
class ChrFollowCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();
};
class ChrOverCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();
};
class BehindCam : public DebugNodeCam {
  TL_DECLARE_RUNTIME_CLASS();
};

// out's world matrix := the blend of a and b: rotation slerped from b's toward a's by t,
// position b + (a - b) t in all four components. t = 1 gives a, 0 gives b. Projections
// are not touched.
void BlendCameraMatrices(const ZarnCam* a, ZarnCam* out, const ZarnCam* b, tl_float32 t);

}  // namespace NS_ZARN
