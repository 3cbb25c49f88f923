/*
 * Gives each emitter shape a single position to be heard from. A point emitter keeps a stored
 * position, while the sphere and the box work theirs out from the listener: the listener's own
 * place when it is inside, otherwise the point where the line towards the centre enters the shape.
 * Both the per-listener update and the distance query go through that derivation, so each
 * overwrites the position left by the previous one. The setters, moves and derivations that take
 * the emitter's lock keep a shape from changing while a position is computed from it.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"

#include <cfloat>
#include <cmath>

#include "ApplicationLibrary/Vellacord_fmod/VCMessage.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "Math/Intersect.h"

namespace TLVC {

// Destroys nothing here: it posts the emitter's address to the manager's message buffer, so the
// object must stay valid until that message is handled. Without a manager the call does nothing.
void IVCEmitter::Release() {
  if (IVCSoundManager* manager = VCFindSoundManager())
    manager->GetMessageBuffer().PostMessage(VCBuildAddressMessage(kVCCategoryEmitter, VCMsg::kEmitterRelease, this));
}

namespace {

// Positions carry w = 1; the segment directions built below carry w = 0.
Vec4 Point(const Point3& p) {
  Vec4 v;
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.w = 1.0f;
  return v;
}

tl_float32 DistanceBetween(const Point3& a, const Point3& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

VCBox BoxAround(const Point3& c, tl_float32 r) {
  VCBox box;
  box.min = Point(Point3{c.x - r, c.y - r, c.z - r});
  box.max = Point(Point3{c.x + r, c.y + r, c.z + r});
  return box;
}

// The entry point of the segment from the listener to the centre as the shape's test
// reports it: the listener when there is no crossing or the point is the listener; the
// position is left as it is when the test reports a crossing count other than one.
void PlaceFromCrossing(bool hit, tl_uint32 count, const tl_float32 t[2], const Point3& listener, const Point3& center,
                       Point3* position) {
  if (!hit) {
    *position = listener;
    return;
  }
  if (count != 1) return;
  // The crossing is a fraction of the way from listener to centre, so it is clamped to 0..1. With
  // the listener at x = 10, the centre at 0 and radius 4, s = 0.6 gives x = 10 + 0.6 * (0 - 10) =
  // 4, a distance of 6.
  tl_float32 s = t[0];
  if (s < 0.0f) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  const Point3 p{listener.x + s * (center.x - listener.x), listener.y + s * (center.y - listener.y),
                 listener.z + s * (center.z - listener.z)};
  *position = (p.x == listener.x && p.y == listener.y && p.z == listener.z) ? listener : p;
}

}  // namespace

// Inverted bounds, min above max on every axis: growing the box by a first point yields exactly
// that point.
VCBox VCEmptyBox() {
  VCBox box;
  box.min = Point(Point3{FLT_MAX, FLT_MAX, FLT_MAX});
  box.max = Point(Point3{-FLT_MAX, -FLT_MAX, -FLT_MAX});
  return box;
}

tl_float32 VCFmodEmitter::Distance(const Point3& point) { return DistanceBetween(position_, point); }

// ---- point ----

void VCFmodPointEmitter::Move(const Point3& offset) {
  position_.x += offset.x;
  position_.y += offset.y;
  position_.z += offset.z;
}

// A point has no extent, so the margin alone is the radius.
void VCFmodPointEmitter::GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const {
  out->center = position_;
  out->radius = margin;
}

void VCFmodPointEmitter::GetBoundingBox(VCBox* out, tl_float32 margin) const { *out = BoxAround(position_, margin); }

// ---- sphere ----

VCFmodSphereEmitter::VCFmodSphereEmitter(const Point3& center, tl_float32 radius) : center_(center), radius_(radius) {}

// Takes no lock itself; SetSphereLocked wraps it for callers that need one.
void VCFmodSphereEmitter::SetSphere(const Point3& center, tl_float32 radius) {
  center_ = center;
  radius_ = radius;
}

void VCFmodSphereEmitter::SetSphereLocked(const Point3& center, tl_float32 radius) {
  TLScopedLock guard(lock_);
  SetSphere(center, radius);
}

void VCFmodSphereEmitter::SetCenter(const Point3& center) {
  TLScopedLock guard(lock_);
  center_ = center;
}

void VCFmodSphereEmitter::SetRadius(tl_float32 radius) {
  TLScopedLock guard(lock_);
  radius_ = radius;
}

// Shifts only the centre. The derived position keeps its old value until the next Derive.
void VCFmodSphereEmitter::Move(const Point3& offset) {
  TLScopedLock guard(lock_);
  center_.x += offset.x;
  center_.y += offset.y;
  center_.z += offset.z;
}

void VCFmodSphereEmitter::Derive(const Point3& listener) {
  TLScopedLock guard(lock_);
  const tl_float32 dx = listener.x - center_.x, dy = listener.y - center_.y, dz = listener.z - center_.z;
  // A zero radius counts as the listener being inside, which makes the distance 0 wherever the
  // centre is.
  if (radius_ == 0.0f || dx * dx + dy * dy + dz * dz < radius_ * radius_) {
    position_ = listener;
    return;
  }
  Segment segment;
  segment.origin = Point(listener);
  // Left unnormalised on purpose of the fraction: the direction spans the whole way to the centre,
  // so t = 1 is the centre itself.
  segment.direction.x = center_.x - listener.x;
  segment.direction.y = center_.y - listener.y;
  segment.direction.z = center_.z - listener.z;
  segment.direction.w = 0.0f;
  Sphere sphere;
  sphere.x = center_.x;
  sphere.y = center_.y;
  sphere.z = center_.z;
  sphere.w = radius_;
  tl_float32 t[2] = {0.0f, 0.0f};
  tl_uint32 count = 0;
  const bool hit = IntersectSegmentSphere(&segment, &sphere, t, &count);
  PlaceFromCrossing(hit, count, t, listener, center_, &position_);
}

void VCFmodSphereEmitter::UpdateForListener(tl_float32, const Point3& listener) { Derive(listener); }

// Not a pure query: it moves the emitter's position to suit the given point.
tl_float32 VCFmodSphereEmitter::Distance(const Point3& point) {
  Derive(point);
  return DistanceBetween(position_, point);
}

// A zero radius ignores the margin and stays zero; the bounding box is empty in the same case.
void VCFmodSphereEmitter::GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const {
  out->center = center_;
  out->radius = radius_ == 0.0f ? 0.0f : radius_ + margin;
}

void VCFmodSphereEmitter::GetBoundingBox(VCBox* out, tl_float32 margin) const {
  *out = radius_ == 0.0f ? VCEmptyBox() : BoxAround(center_, radius_ + margin);
}

// ---- box ----

VCFmodOBBEmitter::VCFmodOBBEmitter(const Obb& box) : box_(box) {}

void VCFmodOBBEmitter::SetBox(const Obb& box) {
  TLScopedLock guard(lock_);
  box_ = box;
}

// Both parts change under one lock, so Derive cannot pair new extents with an old frame.
void VCFmodOBBEmitter::SetBox(const Vec4& halfExtents, const Mtx44& transform) {
  TLScopedLock guard(lock_);
  box_.halfExtents = halfExtents;
  box_.frame = transform;
}

void VCFmodOBBEmitter::SetExtra(const tl_float32* values) {
  for (int i = 0; i < 6; ++i) extra_[i] = values[i];
}

void VCFmodOBBEmitter::Move(const Point3& offset) {
  TLScopedLock guard(lock_);
  // Row 3 of the frame holds the box's centre, which Derive and the bounds read back.
  box_.frame.m[3][0] += offset.x;
  box_.frame.m[3][1] += offset.y;
  box_.frame.m[3][2] += offset.z;
}

void VCFmodOBBEmitter::Derive(const Point3& listener) {
  TLScopedLock guard(lock_);
  const Vec4 l = Point(listener);
  // Handled first because a listener inside needs no crossing: the distance is then 0.
  if (box_.ObbContainsPoint(&l)) {
    position_ = listener;
    return;
  }
  const Point3 center{box_.frame.m[3][0], box_.frame.m[3][1], box_.frame.m[3][2]};
  Segment segment;
  segment.origin = l;
  segment.direction.x = center.x - listener.x;
  segment.direction.y = center.y - listener.y;
  segment.direction.z = center.z - listener.z;
  segment.direction.w = 0.0f;
  tl_float32 t[2] = {0.0f, 0.0f};
  tl_uint32 count = 0;
  const bool hit = IntersectSegmentObb(&segment, &box_, t, &count);
  PlaceFromCrossing(hit, count, t, listener, center, &position_);
}

void VCFmodOBBEmitter::UpdateForListener(tl_float32, const Point3& listener) { Derive(listener); }

tl_float32 VCFmodOBBEmitter::Distance(const Point3& point) {
  Derive(point);
  return DistanceBetween(position_, point);
}

// Half the box's diagonal, which covers it at any rotation; half extents 3, 4, 12 with w = 0 give
// 13. The w component counts in the sum.
tl_float32 VCFmodOBBEmitter::BoundingRadius() const {
  const Vec4& h = box_.halfExtents;
  return std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z + h.w * h.w);
}

void VCFmodOBBEmitter::GetBoundingSphere(VCBoundingSphere* out, tl_float32 margin) const {
  out->center = Point3{box_.frame.m[3][0], box_.frame.m[3][1], box_.frame.m[3][2]};
  out->radius = BoundingRadius() + margin;
}

void VCFmodOBBEmitter::GetBoundingBox(VCBox* out, tl_float32 margin) const {
  *out = BoxAround(Point3{box_.frame.m[3][0], box_.frame.m[3][1], box_.frame.m[3][2]}, BoundingRadius() + margin);
}

}  // namespace TLVC
