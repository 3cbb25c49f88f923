// The camera entity: the graphics thread's copy of a viewpoint. Plans draw through it
// (BeginTargetCamera) and cull with its world-space frustum (AddCullingCamera).
//
// Matrices are row-vector 4x4: world = camera to world (rows 0-2 the axes, row 3 the
// position), view = its inverse. The view-space frustum comes from the projection
// (normalised planes); after every camera command the world-space frustum is that
// frustum moved by the world matrix.
//
// Commands (vectors and matrices at the next multiple of 16):
//   58 four floats: vertical field of view, aspect, near, far -> perspective
//   59 six floats: top, bottom, left, right, near, far -> off-centre orthographic
//   60 three vectors: eye, target, up -> view = look-at, world = its rigid inverse
//   61 matrix -> world, view = its inverse
//   62 matrix -> view, world = its inverse
//   63 u32 face (0-5), near, far -> cube-face view from the current position, 90
//      degrees, aspect 1 (a face outside 0-5 changes nothing)
//   64 vector -> the position; the orientation is kept
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGRegion.h"

namespace TLHG {

class alignas(16) HGCameraEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Looking from the origin along +z with up +y (world and view the identity);
  // perspective of 90 degrees, aspect 16:9, near 0.1, far 1000.
  HGCameraEntity(HGSystem* owner, tl_uint32 handle);

  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;

  void SetPerspective(tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);
  void SetOrthographic(tl_float32 top, tl_float32 bottom, tl_float32 left, tl_float32 right, tl_float32 zNear,
                       tl_float32 zFar);
  void SetLookAt(const Vec4& eye, const Vec4& target, const Vec4& up);
  void SetWorldMatrix(const Mtx44& world);
  void SetViewMatrix(const Mtx44& view);
  // False (nothing changed) for a face outside 0-5.
  bool SetCubeFace(tl_uint32 face, tl_float32 zNear, tl_float32 zFar);
  void SetPosition(const Vec4& position);

  const Mtx44& GetWorldMatrix() const { return world_; }
  const Mtx44& GetViewMatrix() const { return view_; }
  const Mtx44& GetProjectionMatrix() const { return projection_; }
  const HGFrustum& GetViewFrustum() const { return viewFrustum_; }
  const HGFrustum& GetWorldFrustum() const { return worldFrustum_; }

 protected:
  // For game camera entities that adjust the projection after a command (the frustums
  // are left as they are).
  Mtx44& MutableProjectionMatrix() { return projection_; }

 private:
  void UpdateWorldFrustum();

  Mtx44 world_;
  Mtx44 view_;
  Mtx44 projection_;
  HGFrustum viewFrustum_;
  HGFrustum worldFrustum_;
};

class HGCameraEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

}  // namespace TLHG
