// Emitters over the sound kit: the point emitter that goes with a cue, the
// discrete-channel emitter (the same under another class), and the sphere and box area
// emitters game code reshapes for map sound regions. Area emitters place the sound at
// the point of their shape nearest the listener along the line to the shape's centre
// (at the listener itself when the listener is inside).
//
// Point emitters are changed only on the sound thread; sphere and box emitters carry a
// lock (recursive) taken by their shape setters, Move and the position they derive.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Math/MathTypes.h"
#include "Math/Primitives.h"

namespace TLVC {

// A box as (min, max) points (w = 1).
struct VCBox {
  Vec4 min;
  Vec4 max;
};
// min = (largest float, ..., 1), max = its negative with w = 1.
VCBox VCEmptyBox();

struct VCBoundingSphere {
  Point3 center;
  tl_float32 radius;
};

class VCFmodEmitter : public IVCEmitter {
 public:
  enum Type : tl_int32 { kPoint = 1, kBox = 3, kSphere = 4 };

  virtual void SetPosition(const Point3&) {}
  void SetAttachment(IVCEmitter*) override {}
  void SetVelocity(const Point3& v) { velocity_ = v; }
  void SetForward(const Point3& v) { forward_ = v; }
  void SetUp(const Point3& v) { up_ = v; }
  void SetValue(tl_float32 v) { value_ = v; }
  virtual void SetExtra(const tl_float32*) {}
  virtual void UpdateForListener(tl_float32, const Point3&) {}
  virtual tl_int32 GetType() const = 0;
  virtual void Move(const Point3& offset) = 0;
  void SetFlag(tl_uint8 flag) { flag_ = flag; }
  tl_uint8 GetFlag() const { return flag_; }
  const Point3* Position() const { return &position_; }
  const Point3* Velocity() const { return &velocity_; }
  const Point3* Forward() const { return &forward_; }
  const Point3* Up() const { return &up_; }
  tl_float32 GetValue() const { return value_; }
  virtual tl_float32 Distance(const Point3& point);
  virtual void GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const = 0;
  virtual void GetBoundingBox(VCBox* out, tl_float32 margin) const = 0;
  // The listener index the panner last derived the position for (low 16 bits).
  tl_int32 GetListenerIndex() const { return listenerIndex_; }
  void SetListenerIndex(tl_int32 index) { listenerIndex_ = index; }

 protected:
  Point3 position_{0.0f, 0.0f, 0.0f};
  Point3 velocity_{0.0f, 0.0f, 0.0f};
  Point3 forward_{0.0f, 0.0f, 1.0f};
  Point3 up_{0.0f, 1.0f, 0.0f};
  tl_float32 value_ = 0.0f;
  tl_uint8 flag_ = 0;
  tl_int32 listenerIndex_ = 0xFFFF;
};

class VCFmodPointEmitter : public VCFmodEmitter {
 public:
  void SetPosition(const Point3& p) override { position_ = p; }
  tl_int32 GetType() const override { return kPoint; }
  void Move(const Point3& offset) override;
  void GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const override;
  void GetBoundingBox(VCBox* out, tl_float32 margin) const override;
};

class VCFmodDiscreteChannelEmitter : public VCFmodPointEmitter {};

class VCFmodSphereEmitter : public VCFmodEmitter {
 public:
  VCFmodSphereEmitter(const Point3& center, tl_float32 radius);
  tl_int32 GetType() const override { return kSphere; }
  void SetSphere(const Point3& center, tl_float32 radius);
  void SetSphereLocked(const Point3& center, tl_float32 radius);
  void SetCenter(const Point3& center);
  void SetRadius(tl_float32 radius);
  void Move(const Point3& offset) override;
  void UpdateForListener(tl_float32 dt, const Point3& listener) override;
  tl_float32 Distance(const Point3& point) override;
  void GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const override;
  void GetBoundingBox(VCBox* out, tl_float32 margin) const override;

 private:
  void Derive(const Point3& listener);
  Point3 center_;
  tl_float32 radius_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

class alignas(16) VCFmodOBBEmitter : public VCFmodEmitter {
 public:
  explicit VCFmodOBBEmitter(const Obb& box);
  tl_int32 GetType() const override { return kBox; }
  void SetBox(const Obb& box);
  // Half extents, then a transform whose first three rows are the axes and whose last
  // row is the centre.
  void SetBox(const Vec4& halfExtents, const Mtx44& transform);
  void SetExtra(const tl_float32* values) override;
  void Move(const Point3& offset) override;
  void UpdateForListener(tl_float32 dt, const Point3& listener) override;
  tl_float32 Distance(const Point3& point) override;
  void GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const override;
  void GetBoundingBox(VCBox* out, tl_float32 margin) const override;
  const Obb& GetBox() const { return box_; }

 private:
  void Derive(const Point3& listener);
  tl_float32 BoundingRadius() const;
  Obb box_;
  tl_float32 extra_[6] = {};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

}  // namespace TLVC
