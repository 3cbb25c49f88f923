// Map regions: a volume or area placed in a block's layout as a point record with a
// shape, which map events test characters against. ZarnRegion is the abstract region;
// sphere, cylinder, circle (a vertical prism without height bound), rect (the same with
// a rectangle) and box are its shapes. A region keeps a pointer to its point record and
// reads the position from it at each use, so an edit of the record moves it at once.
//
// Boundaries are outside (strict comparisons), except the cylinder's two ends. Only the
// record's Y rotation turns a rect or a box. All arithmetic in single precision.
//
// The event observer creates, files and destroys regions (CreateZarnRegion,
// DestroyZarnRegion). Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Game/Field/MapLayoutRecords.h"

namespace NS_ZARN {

class ZarnRegion {
 public:
  ZarnRegion() {}
  ZarnRegion(const ZarnRegion&) = delete;
  ZarnRegion& operator=(const ZarnRegion&) = delete;
  // Not virtual: the observer destroys regions through DestroyZarnRegion.
  ~ZarnRegion() {}

  // Slot 0: the common fields from the record; the shapes then read their shape data
  // and answer false without a record or shape data.
  virtual bool Init(MapPointParam* record, tl_int32 pointIndex);
  // Slot 1: steps the debug state (yaw tweaker, facing, box corners) and draws when
  // forced, shown, highlighted or when every region is drawn.
  virtual void DrawDebug(bool selected, bool force);
  virtual bool IsInside(const Vec4& point) const = 0;
  virtual const tl_float32* GetPosition() const = 0;
  virtual const tl_float32* GetRotation() const = 0;

  // The reaction test: the point lies within the reaction angle of the region's facing
  // (seen from its position, horizontally) and `facing` looks back toward the position
  // within 90 degrees. Asked only when the reaction angle is not 0.
  static bool IsWithinReactionAngle(const Vec4& point, const ZarnRegion& region, const Vec4& facing);

  MapPointParam* GetParam() const { return m_pParam; }
  const Vec4& GetFacing() const { return facing_; }
  tl_float32 GetReactionAngle() const { return reactionAngle_; }
  void SetReactionAngle(tl_float32 degrees) { reactionAngle_ = degrees; }
  tl_int32 GetPointIndex() const { return pointIndex_; }
  // The "Ang: %3d" tweaker's value (whole degrees, -179..180).
  tl_int32 GetYawDegrees() const { return yawDegrees_; }
  void SetYawDegrees(tl_int32 degrees) { yawDegrees_ = degrees; }
  void SetShow(bool on) { show_ = on ? 1 : 0; }
  void SetHighlight(bool on) { highlight_ = on ? 1 : 0; }
  // The event subsystem's switch that draws every region.
  static void SetDrawAll(bool on);

  // The colour of the last debug draw (r, g, b, a); the shape drawing itself comes with
  // the debug drawing primitives.
  const tl_float32* GetLastDrawColour() const { return lastColour_; }
  tl_int32 GetDrawCount() const { return drawCount_; }

 protected:
  // Facing and yaw from the record's rotation.
  void SetFacingFromRecord();
  virtual void RefreshShape() {}

  MapPointParam* m_pParam = nullptr;
  Vec4 facing_ = {0, 0, 0, 0};
  tl_float32 reactionAngle_ = 0;
  tl_int32 pointIndex_ = 0;
  tl_int32 yawDegrees_ = 0;
  tl_int32 writtenYaw_ = 0;  // the yaw degrees the record's rotation last agreed with
  tl_uint8 show_ = 0;
  tl_uint8 highlight_ = 0;
  tl_float32 lastColour_[4] = {0, 0, 0, 0};
  tl_int32 drawCount_ = 0;
};

class ZarnRegionSphere : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;
  tl_float32 GetRadius() const { return radius_; }

 private:
  tl_float32 radius_ = 0;
};

class ZarnRegionCylinder : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 private:
  tl_float32 radius_ = 0;
  tl_float32 height_ = 0;
};

class ZarnRegionCircle : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 private:
  tl_float32 radius_ = 0;
};

class ZarnRegionRect : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 private:
  tl_float32 halfWidth_ = 0;
  tl_float32 halfDepth_ = 0;
};

class ZarnRegionBox : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 protected:
  void RefreshShape() override;

 private:
  tl_float32 min_[3] = {0, 0, 0};
  tl_float32 max_[3] = {0, 0, 0};
};

// A region of the record's shape kind, from the feature heap (16-byte aligned), not yet
// initialised; null for kind 0 (a plain point), for an unknown kind (with a trace) or
// when memory is short.
ZarnRegion* CreateZarnRegion(tl_int32 shapeKind);
void DestroyZarnRegion(ZarnRegion* region);

}  // namespace NS_ZARN
