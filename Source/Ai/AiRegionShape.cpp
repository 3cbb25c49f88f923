/*
 * Tests points against the shape of a map layout region and draws that shape for debugging. The
 * layout forms read the indexed record into a local MapPointParam and pass it to the plain forms.
 * Point, circle, sphere and cylinder are compared directly with the position, while rectangle and
 * box go through an oriented box built from the region's transform.
 */
#include "Source/Ai/AiRegionShape.h"

#include <cstring>

#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Math/Primitives.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/ZarnRegion.h"

namespace NS_ZARN {

namespace {

// The region's transform (about Z, then X, then Y, then moved to its position) from a
// placement laid out as the matrix builder reads it.
void RegionTransform(const MapPointParam& region, Mtx44* out) {
  // Position goes to byte 16 and rotation to byte 28, just after the position's three floats; the
  // other bytes stay zero.
  tl_uint8 placement[40] = {};
  std::memcpy(placement + 16, region.position, sizeof(region.position));
  std::memcpy(placement + 28, region.rotation, sizeof(region.rotation));
  Mtx44FromTransformZXY(out, placement);
}

bool InsideBox(const MapPointParam& region, const Vec4& point, tl_float32 halfX, tl_float32 halfY, tl_float32 halfZ,
               tl_float32 raise) {
  Mtx44 frame;
  RegionTransform(region, &frame);
  if (raise != 0.0f) {
    Mtx44 up, moved;
    Mtx44Translation(&up, 0.0f, raise, 0.0f);
    // The raise is applied in the region's own frame, before its rotation, so the position stays
    // the centre of the bottom face when the box is tilted.
    up.Mtx44MultiplyTo(&moved, &frame);
    frame = moved;
  }
  const Vec4 half = {halfX, halfY, halfZ, 1.0f};
  Obb box;
  ObbSet(&box, &half, &frame);
  return PointInObb(&point, &box);
}

tl_float32 FlatSquare(const MapPointParam& r, const Vec4& p) {
  const tl_float32 dx = p.x - r.position[0], dz = p.z - r.position[2];
  return dx * dx + dz * dz;
}

}  // namespace

Vec4 GetRegionPosition(const MapPointParam& region) {
  return Vec4{region.position[0], region.position[1], region.position[2], 1.0f};
}

Vec4 GetRegionRotation(const MapPointParam& region) {
  return Vec4{region.rotation[0], region.rotation[1], region.rotation[2], 1.0f};
}

bool IsPointInRegion(const MapPointParam* region, const Vec4& point) {
  if (!region) return false;
  const MapPointParam& r = *region;
  if (r.shapeKind == kAiRegionPoint) {
    const Vec4 at = GetRegionPosition(r);
    // The fourth component takes part too: a point whose w is not 1 does not match.
    return point.x == at.x && point.y == at.y && point.z == at.z && point.w == at.w;
  }
  if (r.shapeKind < kAiRegionCircle || r.shapeKind > kAiRegionBox || !r.hasShape) return false;
  const tl_float32* s = r.shape;
  switch (r.shapeKind) {
    case kAiRegionCircle:
      // Squares are compared, which saves the root. With radius 5, a point 3 and 4 away gives 25 <
      // 25 and is outside.
      return FlatSquare(r, point) < s[0] * s[0];
    case kAiRegionSphere: {
      const tl_float32 dy = point.y - r.position[1];
      return FlatSquare(r, point) + dy * dy < s[0] * s[0];
    }
    case kAiRegionCylinder: {
      const tl_float32 up = point.y - r.position[1];
      return 0.0f <= up && up <= s[1] && FlatSquare(r, point) < s[0] * s[0];
    }
    case kAiRegionRect:
      return InsideBox(r, point, s[0] / 2.0f, 0.0f, s[1] / 2.0f, 0.0f);
    default:  // the box
      // The sizes are x, z, then height: 4, 6 and 2 give halves of 2, 1 and 3 and a raise of 1, so
      // the box spans heights 0 to 2 above the position.
      return InsideBox(r, point, s[0] / 2.0f, s[2] / 2.0f, s[1] / 2.0f, s[2] / 2.0f);
  }
}

void DrawRegion(const MapPointParam* region) {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (region && ez) EzDrawRegionShape(region, ez);
}

bool IsPointInLayoutRegion(const MsbView& layout, tl_int32 index, const Vec4& point) {
  MapPointParam region;
  // The record is filled only when the read succeeds, and the && keeps the test from looking at it
  // otherwise.
  return ReadMapPoint(GetMapPoint(&layout, index), &region) && IsPointInRegion(&region, point);
}

void DrawLayoutRegion(const MsbView& layout, tl_int32 index) {
  MapPointParam region;
  if (ReadMapPoint(GetMapPoint(&layout, index), &region)) DrawRegion(&region);
}

}  // namespace NS_ZARN
