/*
 * Answers whether a point lies inside a shape placed by a map point record, and whether it falls
 * within a region's reaction angle. A region is made by CreateZarnRegion and must be given a
 * record by Init before it is asked anything, because the position and rotation accessors read
 * through that record unchecked. Positions come from the record on each test, while sizes are
 * copied by Init; DrawDebug refreshes those of the box alone. It also carries a tweaked yaw back
 * into the record, which then turns the rect and box tests.
 */
#include "Source/Game/Field/ZarnRegion.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"
#include "Source/Game/Field/WorldFeature.h"

namespace NS_ZARN {

namespace {

bool g_drawAllRegions = false;

constexpr tl_float32 kRadToDeg = 57.29578f;
// This and the next constant are neighbouring single-precision values, one last-place step apart,
// so merging them would shift results slightly.
constexpr tl_float32 kDegToRadYaw = 0.01745329f;
constexpr tl_float32 kDegToRadReaction = 0.017453292f;

const tl_float32 kSelectedColour[4] = {0.205f, 0.93f, 0.996f, 0.7f};
const tl_float32 kPlainColour[4] = {0.75f, 0.25f, 0.25f, 0.7f};

// The offset of the point from the region's position.
void Offset(const ZarnRegion& r, const Vec4& p, tl_float32* d) {
  const tl_float32* pos = r.GetPosition();
  d[0] = p.x - pos[0];
  d[1] = p.y - pos[1];
  d[2] = p.z - pos[2];
}

// The offset turned into the frame of a rect or box (by -t about Y; unchanged for 0).
void TurnByYaw(tl_float32 t, tl_float32* d) {
  if (t == 0.0f) return;
  const tl_float32 c = std::cos(t);
  const tl_float32 s = std::sin(t);
  // Both results are worked out before d is written, since each needs the old x and z. With t at a
  // quarter turn, (1, 0, 0) becomes (0, 0, 1).
  const tl_float32 x = d[0] * c - d[2] * s;
  const tl_float32 z = d[0] * s + d[2] * c;
  d[0] = x;
  d[2] = z;
}

void Normalise3(tl_float32* v) {
  const tl_float32 len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of dividing by zero, so a point straight above or below a
  // region gives dot products of 0 in IsWithinReactionAngle.
  if (len == 0.0f) {
    v[0] = v[1] = v[2] = 0.0f;
    return;
  }
  for (int i = 0; i < 3; ++i) v[i] = v[i] / len;
}

}  // namespace

// ---- base

bool ZarnRegion::Init(MapPointParam* record, tl_int32 pointIndex) {
  m_pParam = record;
  facing_ = {0, 0, 1, 0};
  yawDegrees_ = 0;
  if (record) SetFacingFromRecord();
  writtenYaw_ = yawDegrees_;
  reactionAngle_ = 0;
  pointIndex_ = pointIndex;
  return true;
}

void ZarnRegion::SetFacingFromRecord() {
  const tl_float32* rot = m_pParam->rotation;
  // The record's Z, Y and Z angles, as the rotation has always been built.
  Mtx44 m;
  Mtx44FromEuler(&m, rot[2], rot[1], rot[2]);
  facing_ = {m.m[2][0], m.m[2][1], m.m[2][2], 0};
  // The cast drops the fraction toward zero: 0.5 radians is 28.65 degrees and is kept as 28.
  yawDegrees_ = static_cast<tl_int32>(rot[1] * kRadToDeg);
}

void ZarnRegion::SetDrawAll(bool on) { g_drawAllRegions = on; }

void ZarnRegion::DrawDebug(bool selected, bool force) {
  if (!force && !show_ && !g_drawAllRegions && !highlight_) return;
  if (m_pParam) {
    // The "Ang" tweaker takes effect only when it was changed: writing the whole degrees
    // back on every draw would cut the record's rotation to whole degrees.
    if (yawDegrees_ != writtenYaw_) {
      m_pParam->rotation[1] = static_cast<tl_float32>(yawDegrees_) * kDegToRadYaw;
      const tl_int32 tweaked = yawDegrees_;
      SetFacingFromRecord();
      // SetFacingFromRecord has just recomputed the degrees from radians and may have truncated
      // them to one less, so the tweaked value is put back.
      yawDegrees_ = tweaked;
      writtenYaw_ = tweaked;
    } else {
      const tl_int32 kept = yawDegrees_;
      SetFacingFromRecord();
      // Taking over the recomputed degrees would make an edit of the record look like a tweak, and
      // the next draw would write it back in whole degrees.
      yawDegrees_ = kept;
    }
    RefreshShape();
  }
  const tl_float32* colour = selected ? kSelectedColour : kPlainColour;
  for (int i = 0; i < 4; ++i) lastColour_[i] = colour[i];
  ++drawCount_;
}

bool ZarnRegion::IsWithinReactionAngle(const Vec4& point, const ZarnRegion& region, const Vec4& facing) {
  const tl_float32* pos = region.GetPosition();
  tl_float32 a[3] = {point.x - pos[0], 0.0f, point.z - pos[2]};
  tl_float32 b[3] = {-a[0], -a[1], -a[2]};
  Normalise3(a);
  Normalise3(b);
  const Vec4& f = region.GetFacing();
  const tl_float32 toRegion = a[0] * f.x + a[1] * f.y + a[2] * f.z;
  // Cosines are compared instead of angles: a reaction angle of 60 asks for a dot product of at
  // least about 0.5. The height difference was zeroed above, so f.y has no effect.
  if (toRegion < FastCos(region.GetReactionAngle() * kDegToRadReaction)) return false;
  const tl_float32 back = b[0] * facing.x + b[1] * facing.y + b[2] * facing.z;
  return back >= FastCos(1.5707964f);
}

// ---- shapes

#define GW_REGION_ACCESSORS(Class)                                                     \
  const tl_float32* Class::GetPosition() const { return m_pParam->position; }          \
  const tl_float32* Class::GetRotation() const { return m_pParam->rotation; }

GW_REGION_ACCESSORS(ZarnRegionSphere)
GW_REGION_ACCESSORS(ZarnRegionCylinder)
GW_REGION_ACCESSORS(ZarnRegionCircle)
GW_REGION_ACCESSORS(ZarnRegionRect)
GW_REGION_ACCESSORS(ZarnRegionBox)
#undef GW_REGION_ACCESSORS

bool ZarnRegionSphere::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  return true;
}

bool ZarnRegionSphere::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  // Comparing squares saves the root. Radius 5 with offset (3, 0, 4) compares 25 > 25, so that
  // point is outside.
  return radius_ * radius_ > d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

bool ZarnRegionCylinder::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  height_ = record->shape[1];
  return true;
}

bool ZarnRegionCylinder::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  if (d[1] < 0.0f || d[1] > height_) return false;
  return radius_ * radius_ > d[0] * d[0] + d[2] * d[2];
}

bool ZarnRegionCircle::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  return true;
}

bool ZarnRegionCircle::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  return radius_ * radius_ > d[0] * d[0] + d[2] * d[2];
}

bool ZarnRegionRect::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  halfWidth_ = record->shape[0] * 0.5f;
  halfDepth_ = record->shape[1] * 0.5f;
  return true;
}

bool ZarnRegionRect::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  TurnByYaw(m_pParam->rotation[1], d);
  // With half sizes 2 and 3 and a quarter turn, offset (2.5, 0, 0) becomes (0, 0, 2.5) and is
  // inside; unturned it would miss on width.
  return -halfWidth_ < d[0] && d[0] < halfWidth_ && -halfDepth_ < d[2] && d[2] < halfDepth_;
}

bool ZarnRegionBox::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  RefreshShape();
  return true;
}

void ZarnRegionBox::RefreshShape() {
  if (!m_pParam || !m_pParam->hasShape) return;
  const tl_float32* s = m_pParam->shape;
  // The record orders the sizes as width, depth, height: {4, 6, 3} gives corners (-2, 0, -3) and
  // (2, 3, 3), with the record's position at the centre of the floor.
  min_[0] = -s[0] / 2;
  min_[1] = 0.0f;
  min_[2] = -s[1] / 2;
  max_[0] = s[0] / 2;
  max_[1] = s[2];
  max_[2] = s[1] / 2;
}

bool ZarnRegionBox::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  TurnByYaw(m_pParam->rotation[1], d);
  for (int i = 0; i < 3; ++i) {
    // A point exactly on the floor is outside, unlike the cylinder's. The negated form also turns
    // a NaN away.
    if (!(min_[i] < d[i] && d[i] < max_[i])) return false;
  }
  return true;
}

// ---- creation

namespace {
template <class T>
ZarnRegion* Make() {
  void* block = WorldFeatureAlloc(sizeof(T), 16);
  return block ? new (block) T() : nullptr;
}
}  // namespace

ZarnRegion* CreateZarnRegion(tl_int32 shapeKind) {
  switch (shapeKind) {
    case kShapePoint: return nullptr;
    case kShapeCircle: return Make<ZarnRegionCircle>();
    case kShapeSphere: return Make<ZarnRegionSphere>();
    case kShapeCylinder: return Make<ZarnRegionCylinder>();
    case kShapeRect: return Make<ZarnRegionRect>();
    case kShapeBox: return Make<ZarnRegionBox>();
    default:
      TLTrace("ZarnRegion: unknown shape kind %d; no region is made", shapeKind);
      return nullptr;
  }
}

void DestroyZarnRegion(ZarnRegion* region) {
  if (!region) return;
  // The base destructor is enough because the shapes add only plain numbers. The memory came from
  // WorldFeatureAlloc, so it must go back through WorldFeatureFree and not through delete.
  region->~ZarnRegion();
  WorldFeatureFree(region);
}

}  // namespace NS_ZARN
