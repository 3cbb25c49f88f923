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
#include "Source/Field/MapLayoutRecords.h"

namespace NS_ZARN {

class EzDraw;
class DbgMenuDraw;
class DbgMenuItemNode;
struct DbgMenuCbRecord;

class ZarnRegion {
 public:
  ZarnRegion() {}
  ZarnRegion(const ZarnRegion&) = delete;
  ZarnRegion& operator=(const ZarnRegion&) = delete;
  // Not virtual: the observer destroys regions through DestroyZarnRegion. Removes the
  // region's debug page.
  ~ZarnRegion();

  // Slot 0: the common fields from the record; the shapes then read their shape data
  // and answer false without a record or shape data.
  virtual bool Init(MapPointParam* record, tl_int32 pointIndex);
  // Slot 1: steps the debug state (yaw tweaker, facing, box corners) and draws when
  // forced, shown, highlighted or when every region is drawn: the shape in the plain or
  // the selected colour, then its vertical line, its facing arrow and (sphere, cylinder,
  // circle) its reaction fan in the selected colour, into the debug drawer.
  virtual void DrawDebug(bool selected, bool force);
  virtual bool IsInside(const Vec4& point) const = 0;
  virtual const tl_float32* GetPosition() const = 0;
  virtual const tl_float32* GetRotation() const = 0;

  // The reaction test: the point lies within the reaction angle of the region's facing
  // (seen from its position, horizontally) and `facing` looks back toward the position
  // within 90 degrees. Asked only when the reaction angle is not 0.
  static bool IsWithinReactionAngle(const Vec4& point, const ZarnRegion& region, const Vec4& facing);
  // The fan of the reaction angle: nothing unless 0 < halfAngle <= 180; arcs of `step`
  // degrees at length * scale on both sides of the direction (turned about the
  // vertical axis), each with a spoke back to the origin, the last one ending at the
  // half angle; then a line along the direction for the whole length.
  static void DrawReactionFan(const Vec4& direction, const Vec4& origin, tl_float32 length, tl_float32 halfAngle,
                              tl_float32 scale, tl_float32 step, EzDraw* ezDraw);

  // The event subsystem's debug holder: while set, every shape whose record has an
  // entity id builds its page there at Init.
  static void SetDebugParent(DbgMenuItemNode* parent);
  // The region's page under the node: the label (point index and name, then the shape
  // name) with the value editors of its fields and record.
  void BuildDebugPage(DbgMenuItemNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  bool IsHighlighted() const { return highlight_ != 0; }
  bool IsShown() const { return show_; }

  MapPointParam* GetParam() const { return m_pParam; }
  const Vec4& GetFacing() const { return facing_; }
  tl_float32 GetReactionAngle() const { return reactionAngle_; }
  void SetReactionAngle(tl_float32 degrees) { reactionAngle_ = degrees; }
  tl_int32 GetPointIndex() const { return pointIndex_; }
  // The "Ang: %3d" tweaker's value (whole degrees, -179..180).
  tl_int32 GetYawDegrees() const { return yawDegrees_; }
  void SetYawDegrees(tl_int32 degrees) { yawDegrees_ = degrees; }
  void SetShow(bool on) { show_ = on; }
  void SetHighlight(bool on) { highlight_ = on ? 1 : 0; }
  // The event subsystem's switch that draws every region.
  static void SetDrawAll(bool on);

  // The colour of the last debug draw (r, g, b, a).
  const tl_float32* GetLastDrawColour() const { return lastColour_; }
  tl_int32 GetDrawCount() const { return drawCount_; }

 protected:
  // Facing and yaw from the record's rotation.
  void SetFacingFromRecord();
  virtual void RefreshShape() {}
  // The shape in the current colour, then its markings (DrawDebug sets the colours).
  virtual void DrawShape(EzDraw* ezDraw) = 0;
  virtual const tl_wchar* ShapeName() const = 0;
  // The size editors of the shape's page.
  virtual void AddSizeEditors(DbgMenuItemNode* node) = 0;
  // Init's last step: the page, when the holder exists and the record has an entity id.
  void MaybeBuildDebugPage();
  // The line, the facing arrow and (with fan) the reaction fan of DrawDebug's step 5.
  void DrawMarkings(EzDraw* ezDraw, tl_float32 lineFrom, tl_float32 lineTo, tl_float32 arrowRise,
                    tl_float32 arrowLength, bool fan);
  static tl_int32 DebugLabel(ZarnRegion* region, DbgMenuCbRecord& record, tl_int32 param);
  static void DrawCoordinateLine(ZarnRegion* region, DbgMenuDraw& draw, tl_int32 param);

 public:
  // The page's coordinate line: the record's position carried by the placement of the
  // layout of the world's block that lists the record ("(%0.3f, %0.3f, %0.3f)<Msb空間座標"),
  // "Msb空間座標:m_pParamなし" without a record, "Msb空間座標:msbResCapなし" when no block
  // of the point manager's world lists it.
  void FormatCoordinateLine(tl_wchar* out, tl_int32 capacity) const;

 protected:

  MapPointParam* m_pParam = nullptr;
  Vec4 facing_ = {0, 0, 0, 0};
  tl_float32 reactionAngle_ = 0;
  tl_int32 pointIndex_ = 0;
  tl_int32 yawDegrees_ = 0;
  tl_int32 writtenYaw_ = 0;  // the yaw degrees the record's rotation last agreed with
  DbgMenuItemNode* debugNode_ = nullptr;
  bool show_ = false;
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

 protected:
  void DrawShape(EzDraw* ezDraw) override;
  const tl_wchar* ShapeName() const override;
  void AddSizeEditors(DbgMenuItemNode* node) override;

 private:
  tl_float32 radius_ = 0;
};

class ZarnRegionCylinder : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 protected:
  void DrawShape(EzDraw* ezDraw) override;
  const tl_wchar* ShapeName() const override;
  void AddSizeEditors(DbgMenuItemNode* node) override;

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

 protected:
  void DrawShape(EzDraw* ezDraw) override;
  const tl_wchar* ShapeName() const override;
  void AddSizeEditors(DbgMenuItemNode* node) override;

 private:
  tl_float32 radius_ = 0;
};

class ZarnRegionRect : public ZarnRegion {
 public:
  bool Init(MapPointParam* record, tl_int32 pointIndex) override;
  bool IsInside(const Vec4& point) const override;
  const tl_float32* GetPosition() const override;
  const tl_float32* GetRotation() const override;

 protected:
  void DrawShape(EzDraw* ezDraw) override;
  const tl_wchar* ShapeName() const override;
  void AddSizeEditors(DbgMenuItemNode* node) override;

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
  void DrawShape(EzDraw* ezDraw) override;
  const tl_wchar* ShapeName() const override;
  void AddSizeEditors(DbgMenuItemNode* node) override;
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

// Draws a point record by its shape kind under the record's placement (position and
// rotation): circle a flat ring, sphere, cylinder, rect a flat rectangle, box standing on
// the position, any other kind the axes cross at half size. Nothing for no record.
void EzDrawRegionShape(const MapPointParam* record, EzDraw* ezDraw);
// The region of an event of the layout (its point record), as EzDrawRegionShape; nothing
// for an event without a point.
void DrawEventRegion(const MsbView* layout, tl_int32 eventKind, tl_int32 eventIndex, EzDraw* ezDraw);
// The drawing state of the sound and point-light debug drawing: green and blue, blend
// mode 3, solid.
void SetFeatureDebugDrawState(EzDraw* ezDraw);

}  // namespace NS_ZARN
