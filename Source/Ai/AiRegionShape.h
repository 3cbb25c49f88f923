// The AI's tests on one region record of the map layout: where it stands and how it is
// turned, whether a point lies inside its shape, and its debug drawing. Move points,
// the position resolver and the enemy generator's spawn regions all use these.
//
// Shapes by type: 0 a point (exact equality), 1 a circle (horizontal distance only,
// strict), 2 a sphere (strict), 3 a cylinder (strict radius, both ends of its height
// included), 4 a rectangle (a box of zero height placed by the region's transform), 5 a
// box (placed by the transform and raised by half its height, so the position is the
// centre of its bottom face). Box bounds are included. Any other type contains nothing.
//
// These differ from the event regions (ZarnRegion), whose rectangle has no height bound
// and whose box bounds are strict; both keep their own rules. Single precision.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

struct MapPointParam;
class MsbView;

enum : tl_int32 {
  kAiRegionPoint = 0,
  kAiRegionCircle = 1,
  kAiRegionSphere = 2,
  kAiRegionCylinder = 3,
  kAiRegionRect = 4,
  kAiRegionBox = 5,
};

// (x, y, z, 1) of the region; the rotation values with 1.0 as the fourth.
Vec4 GetRegionPosition(const MapPointParam& region);
Vec4 GetRegionRotation(const MapPointParam& region);
// The inside test of the region's type; false for a null region and an unknown type. A
// shape that needs sizes reads them only when the record has shape data (none: nothing
// inside).
bool IsPointInRegion(const MapPointParam* region, const Vec4& point);
// The region's shape with the world's debug drawer (nothing without one or a region).
void DrawRegion(const MapPointParam* region);

// The same on the region at `index` of the layout's point list; false / nothing when the
// layout has no such point.
bool IsPointInLayoutRegion(const MsbView& layout, tl_int32 index, const Vec4& point);
void DrawLayoutRegion(const MsbView& layout, tl_int32 index);

}  // namespace NS_ZARN
