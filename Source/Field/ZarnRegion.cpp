/*
 * Answers whether a point lies inside a layout region and whether two facings meet within its
 * reaction angle, and draws and edits regions for debugging. CreateZarnRegion picks a class by
 * shape kind, Init then binds it to a point record, and DestroyZarnRegion ends it. The record is
 * referenced, not copied: position and rotation are read through it on each query, so it must
 * outlive the region. DrawDebug also carries menu edits back into the facing and the box bounds.
 * The functions at the end draw straight from a record or a layout event without a region object.
 */
#include "Source/Field/ZarnRegion.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Matrix.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldPointMan.h"

namespace NS_ZARN {

namespace {

bool g_drawAllRegions = false;
// Shared by all regions and read when one is initialised, so regions set up before it is assigned
// get no page.
DbgMenuItemNode* g_debugParent = nullptr;

constexpr tl_float32 kRadToDeg = 57.29578f;
// This constant and the next round to neighbouring floats, so swapping them can change the last
// bit of a result.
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
  // Only x and z turn; y is left alone. Both results are computed before either is stored, because
  // each needs the old x and z. At 90 degrees the offset (1, 0, 0) becomes (0, 0, 1).
  if (t == 0.0f) return;
  const tl_float32 c = std::cos(t);
  const tl_float32 s = std::sin(t);
  const tl_float32 x = d[0] * c - d[2] * s;
  const tl_float32 z = d[0] * s + d[2] * c;
  d[0] = x;
  d[2] = z;
}

void Normalise3(tl_float32* v) {
  const tl_float32 len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector stays zero instead of dividing by zero, so later dot products with it give 0.
  if (len == 0.0f) {
    v[0] = v[1] = v[2] = 0.0f;
    return;
  }
  for (int i = 0; i < 3; ++i) v[i] = v[i] / len;
}

}  // namespace

namespace {

Vec4 RaisedPoint(const tl_float32* p, tl_float32 dy) { return Vec4{p[0], p[1] + dy, p[2], 0.0f}; }

// The direction turned about the vertical axis by the angle (degrees).
Vec4 TurnAboutY(const Vec4& d, tl_float32 degrees) {
  Mtx34 r;
  Mtx34RotationY(&r, degrees * kDegToRadReaction);
  return Vec4{r.m[0][0] * d.x + r.m[0][1] * d.y + r.m[0][2] * d.z, r.m[1][0] * d.x + r.m[1][1] * d.y + r.m[1][2] * d.z,
              r.m[2][0] * d.x + r.m[2][1] * d.y + r.m[2][2] * d.z, 0.0f};
}

void SetRegionColour(EzDraw* ez, const tl_float32 (&colour)[4]) { ez->GetState()->SetPrimaryColor(colour); }

}  // namespace

// ---- base

ZarnRegion::~ZarnRegion() {
  if (debugNode_) {
    DbgMenuItem* node = debugNode_;
    // The page's editors point into this object, so the page has to go with it.
    debugNode_ = nullptr;
    DbgMenuDeleteEntry(node);
  }
}

void ZarnRegion::SetDebugParent(DbgMenuItemNode* parent) { g_debugParent = parent; }

void ZarnRegion::MaybeBuildDebugPage() {
  // Only regions with a real entity id get a page; -1 counts as none.
  if (g_debugParent && m_pParam && m_pParam->hasEntity && m_pParam->entityId != -1) BuildDebugPage(g_debugParent);
}

void ZarnRegion::BuildDebugPage(DbgMenuItemNode* parent) {
  // ShapeName and AddSizeEditors come from the shape class, so this runs from the shape's Init and
  // not from a constructor.
  if (!parent || debugNode_) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<ZarnRegion>(ShapeName(), this,
                                                                                    &ZarnRegion::DebugLabel, 0));
  if (!debugNode_) return;
  AddDbgMenuCallbackItem<ZarnRegion>(debugNode_, this, nullptr, &DrawCoordinateLine, 0);
  AddDbgMenuTweaker<tl_int32>(debugNode_, &yawDegrees_, u"Ang: %3d", -179, 180, 1, 1, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode_, &reactionAngle_, u"ReactionAng: %0.3f", 0.0f, 180.0f, 1.0f, 0, 1.0f);
  AddSizeEditors(debugNode_);
  if (m_pParam) {
    static const tl_wchar* const kAxes[3] = {u"X: %0.3f", u"Y: %0.3f", u"Z: %0.3f"};
    for (int i = 0; i < 3; ++i) {
      // These editors write into the record itself. GetPosition reads the same record, so a moved
      // region is tested at its new place at once.
      AddDbgMenuTweaker<tl_float32>(debugNode_, &m_pParam->position[i], kAxes[i], -3000.0f, 3000.0f, 0.01f, 0, 1.0f);
    }
  }
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<3>(u"IsDisp: %s", &show_, 1));
}

void ZarnRegion::FormatCoordinateLine(tl_wchar* out, tl_int32 capacity) const {
  if (!m_pParam) {
    TLFormatW(out, capacity - 1, u"Msb空間座標:m_pParamなし");
    return;
  }
  // The block is found by matching the layout pointer and then the entry's offset at the recorded
  // index. With no source, no world or no match, the fallback line after the loop is printed.
  const MapPointRef& from = m_pParam->source;
  const WorldPointManImp* points = WorldPointManImp::GetInstance();
  const WorldInfo* world = points ? points->GetWorld() : nullptr;
  for (tl_int32 i = 0; from && world && i < world->GetBlockCount(); ++i) {
    const WorldBlockInfo* block = world->GetBlockInfo(i);
    const MsbView* layout = block->GetLayout();
    if (layout != from.layout) continue;
    // The layout lists the record when its POINT entry of that place is the one read.
    if (layout->GetEntry(kMsbRegions, from.entry.index).offset != from.entry.offset) continue;
    tl_float32 at[3];
    WorldBlockInfo::TransformPoint(at, m_pParam->position, *block);
    TLFormatW(out, capacity - 1, u"(%0.3f, %0.3f, %0.3f)<Msb空間座標", static_cast<double>(at[0]),
              static_cast<double>(at[1]), static_cast<double>(at[2]));
    return;
  }
  TLFormatW(out, capacity - 1, u"Msb空間座標:msbResCapなし");
}

void ZarnRegion::DrawCoordinateLine(ZarnRegion* region, DbgMenuDraw& draw, tl_int32) {
  tl_wchar text[96];
  region->FormatCoordinateLine(text, 96);
  draw.PrintLine(text);
}

tl_int32 ZarnRegion::DebugLabel(ZarnRegion* region, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind == 2) {
    // The incoming text is saved because format overwrites it. With ":Sphere" coming in, point 12
    // named "gate" becomes "0012>gate:Sphere".
    DbgMenuString shape(*record.text);
    record.text->format(u"%04d", region->pointIndex_);
    if (region->m_pParam && region->m_pParam->name && region->m_pParam->name[0]) {
      tl_wchar name[128];
      DecodeLayoutName(region->m_pParam->name, name);
      DbgMenuString more;
      more.format(u">%s", name);
      record.text->append(more.c_str());
    }
    record.text->append(shape.c_str());
    return 0;
  }
  // Gaining focus lights the region up.
  if (record.input && (record.input->flags & 0x30) != 0) region->highlight_ = 1;
  return 0;
}

bool ZarnRegion::Init(MapPointParam* record, tl_int32 pointIndex) {
  // The base part is set up even for a null record and reports success; the shape classes ignore
  // that result and test the record and its shape themselves.
  m_pParam = record;
  pointIndex_ = pointIndex;
  facing_ = {0, 0, 1, 0};
  yawDegrees_ = 0;
  if (record) SetFacingFromRecord();
  // Equal values mean the yaw editor is untouched; DrawDebug looks for a difference between the
  // two.
  writtenYaw_ = yawDegrees_;
  reactionAngle_ = 0;
  return true;
}

void ZarnRegion::SetFacingFromRecord() {
  const tl_float32* rot = m_pParam->rotation;
  // The angles come from a layout file: one that is not finite, or a yaw whose whole
  // degrees an integer cannot hold, is refused before anything is converted, and the
  // region keeps facing +z.
  const tl_float64 degrees = static_cast<tl_float64>(rot[1] * kRadToDeg);
  if (!std::isfinite(rot[1]) || !std::isfinite(rot[2]) || !(degrees > -2147483649.0 && degrees < 2147483648.0)) {
    TLTrace("ZarnRegion: point %d has a rotation that is not a usable angle; it faces +z\n", pointIndex_);
    facing_ = {0, 0, 1, 0};
    yawDegrees_ = 0;
    return;
  }
  // The record's Z, Y and Z angles, as the rotation has always been built.
  Mtx44 m;
  Mtx44FromEuler(&m, rot[2], rot[1], rot[2]);
  // The third row is where the local +z axis ends up, so a record without rotation gives (0, 0,
  // 1), the same as the default.
  facing_ = {m.m[2][0], m.m[2][1], m.m[2][2], 0};
  yawDegrees_ = TLTruncateToInt32(degrees);
}

void ZarnRegion::SetDrawAll(bool on) { g_drawAllRegions = on; }

void ZarnRegion::DrawDebug(bool selected, bool force) {
  if (!force && !show_ && !g_drawAllRegions && !highlight_) return;
  if (m_pParam) {
    // The "Ang" tweaker takes effect only when it was changed: writing the whole degrees
    // back on every draw would cut the record's rotation to whole degrees.
    if (yawDegrees_ != writtenYaw_) {
      m_pParam->rotation[1] = static_cast<tl_float32>(yawDegrees_) * kDegToRadYaw;
      // SetFacingFromRecord derives the degrees again by truncation, and the trip through radians
      // can land just below the whole number. The edited value is put back so that 29 cannot turn
      // into 28.
      const tl_int32 tweaked = yawDegrees_;
      SetFacingFromRecord();
      yawDegrees_ = tweaked;
      writtenYaw_ = tweaked;
    } else {
      // The degrees are put back here too. Otherwise a record whose angle had changed elsewhere
      // would make yawDegrees_ differ from writtenYaw_, and the next draw would take that for a
      // menu edit and overwrite the angle.
      const tl_int32 kept = yawDegrees_;
      SetFacingFromRecord();
      yawDegrees_ = kept;
    }
    // A box takes its bounds from the record again here, so edits to its size reach IsInside only
    // after a DrawDebug call that passes the test at the top.
    RefreshShape();
  }
  const tl_float32 (&colour)[4] = selected ? kSelectedColour : kPlainColour;
  // The colour and the count are recorded before the drawer is checked, so they advance even when
  // nothing can be drawn.
  for (int i = 0; i < 4; ++i) lastColour_[i] = colour[i];
  ++drawCount_;
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez || !m_pParam) return;
  SetRegionColour(ez, colour);
  DrawShape(ez);
}

// The heights are offsets from the region's position: a cylinder 4 high gets a vertical line from
// 0 to 4 and its arrow at 2. The arrow's thickness is a hundredth of its length.
void ZarnRegion::DrawMarkings(EzDraw* ez, tl_float32 lineFrom, tl_float32 lineTo, tl_float32 arrowRise,
                              tl_float32 arrowLength, bool fan) {
  SetRegionColour(ez, kSelectedColour);
  const tl_float32* pos = GetPosition();
  ez->DrawLine(RaisedPoint(pos, lineFrom), RaisedPoint(pos, lineTo));
  const Vec4 start = RaisedPoint(pos, arrowRise);
  EzDrawArrow(start, facing_, arrowLength, arrowLength * 0.01f, ez);
  if (fan) DrawReactionFan(facing_, start, arrowLength, reactionAngle_, 0.9f, 30.0f, ez);
}

void ZarnRegion::DrawReactionFan(const Vec4& direction, const Vec4& origin, tl_float32 length, tl_float32 halfAngle,
                                 tl_float32 scale, tl_float32 step, EzDraw* ez) {
  // Written as negated ranges so that NaN is refused too. A step of zero or less would keep the
  // loop below from ending.
  if (!ez || !(halfAngle > 0.0f && halfAngle <= 180.0f) || !(step > 0.0f)) return;
  const tl_float32 r = length * scale;
  auto at = [&](tl_float32 degrees) {
    const Vec4 t = TurnAboutY(direction, degrees);
    return Vec4{origin.x + r * t.x, origin.y + r * t.y, origin.z + r * t.z, 0.0f};
  };
  auto segment = [&](tl_float32 p, tl_float32 q) {
    const Vec4 end = at(q);
    ez->DrawLine(at(p), end);
    ez->DrawLine(end, origin);
  };
  tl_float32 a = 0.0f;
  // Whole steps are drawn on both sides and the remainder is left to the two calls after the loop.
  // A half angle of 75 with step 30 gives 0 to 30 and 30 to 60 here, then 60 to 75; a half angle
  // of 10 skips the loop and gives 0 to 10.
  for (; a < halfAngle - step; a += step) {
    segment(a, a + step);
    segment(-a, -(a + step));
  }
  segment(a, halfAngle);
  segment(-a, -halfAngle);
  ez->DrawLine(origin, Vec4{origin.x + length * direction.x, origin.y + length * direction.y,
                            origin.z + length * direction.z, 0.0f});
}

bool ZarnRegion::IsWithinReactionAngle(const Vec4& point, const ZarnRegion& region, const Vec4& facing) {
  const tl_float32* pos = region.GetPosition();
  // Height is dropped, so both directions lie in the horizontal plane: a points from the region to
  // the point, b back again.
  tl_float32 a[3] = {point.x - pos[0], 0.0f, point.z - pos[2]};
  tl_float32 b[3] = {-a[0], -a[1], -a[2]};
  Normalise3(a);
  Normalise3(b);
  const Vec4& f = region.GetFacing();
  const tl_float32 toRegion = a[0] * f.x + a[1] * f.y + a[2] * f.z;
  // A larger cosine means a smaller angle. With a reaction angle of 60 the limit is 0.5: a point
  // 45 degrees off the facing gives 0.71 and passes, one at 75 gives 0.26 and fails. A point
  // straight above the position gives 0 and needs an angle of about 90 or more.
  if (toRegion < FastCos(region.GetReactionAngle() * kDegToRadReaction)) return false;
  const tl_float32 back = b[0] * facing.x + b[1] * facing.y + b[2] * facing.z;
  // The second test asks that the given facing is turned no more than a quarter circle away from
  // the region.
  return back >= FastCos(1.5707964f);
}

// ---- shapes

#define GW_REGION_ACCESSORS(Class)                                                     \
  const tl_float32* Class::GetPosition() const { return m_pParam->position; }          \
  const tl_float32* Class::GetRotation() const { return m_pParam->rotation; }

// Each getter reads through m_pParam without a test, so a record must be bound before any query.
GW_REGION_ACCESSORS(ZarnRegionSphere)
GW_REGION_ACCESSORS(ZarnRegionCylinder)
GW_REGION_ACCESSORS(ZarnRegionCircle)
GW_REGION_ACCESSORS(ZarnRegionRect)
GW_REGION_ACCESSORS(ZarnRegionBox)
#undef GW_REGION_ACCESSORS

bool ZarnRegionSphere::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  // The base Init has already stored the record by now, so a false result means a region without a
  // size, not an untouched one.
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  MaybeBuildDebugPage();
  return true;
}

bool ZarnRegionSphere::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  // Comparing squares avoids a root, and the surface itself is outside: with radius 5 the offset
  // (3, 0, 4) gives 25 > 25, which is false.
  return radius_ * radius_ > d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

bool ZarnRegionCylinder::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  height_ = record->shape[1];
  MaybeBuildDebugPage();
  return true;
}

bool ZarnRegionCylinder::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  // The position is the centre of the base. Both end heights count as inside, while the side wall
  // does not.
  if (d[1] < 0.0f || d[1] > height_) return false;
  return radius_ * radius_ > d[0] * d[0] + d[2] * d[2];
}

bool ZarnRegionCircle::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  radius_ = record->shape[0];
  MaybeBuildDebugPage();
  return true;
}

bool ZarnRegionCircle::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  // Height is not tested, so the circle acts as an endless vertical column.
  return radius_ * radius_ > d[0] * d[0] + d[2] * d[2];
}

bool ZarnRegionRect::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  // The record holds full width and depth; halves are kept because the test measures from the
  // centre.
  halfWidth_ = record->shape[0] * 0.5f;
  halfDepth_ = record->shape[1] * 0.5f;
  MaybeBuildDebugPage();
  return true;
}

bool ZarnRegionRect::IsInside(const Vec4& point) const {
  tl_float32 d[3];
  Offset(*this, point, d);
  // The yaw comes from the record in radians, not from the whole degrees shown in the menu. The
  // record's other two angles do not affect the test.
  TurnByYaw(m_pParam->rotation[1], d);
  return -halfWidth_ < d[0] && d[0] < halfWidth_ && -halfDepth_ < d[2] && d[2] < halfDepth_;
}

bool ZarnRegionBox::Init(MapPointParam* record, tl_int32 pointIndex) {
  ZarnRegion::Init(record, pointIndex);
  if (!record || !record->hasShape) return false;
  RefreshShape();
  MaybeBuildDebugPage();
  return true;
}

void ZarnRegionBox::RefreshShape() {
  if (!m_pParam || !m_pParam->hasShape) return;
  const tl_float32* s = m_pParam->shape;
  // The record's order is width, depth, height, so shape[2] goes to y. A shape of (4, 6, 3) gives
  // x from -2 to 2, y from 0 to 3 and z from -3 to 3, with the position at the centre of the
  // floor.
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
    // The bounds are strict on each axis, so a point exactly on the floor is outside, unlike the
    // cylinder's base. The negated form also rejects NaN.
    if (!(min_[i] < d[i] && d[i] < max_[i])) return false;
  }
  return true;
}

// ---- creation

namespace {
template <class T>
ZarnRegion* Make() {
  // The object is built in memory from the feature allocator, so it must be ended through
  // DestroyZarnRegion and not with delete. A failed allocation gives null.
  void* block = WorldFeatureAlloc(sizeof(T), 16);
  return block ? new (block) T() : nullptr;
}
}  // namespace


// ---- the shapes' drawing and pages

void ZarnRegionSphere::DrawShape(EzDraw* ez) {
  const tl_float32* pos = GetPosition();
  EzDrawSphere(RaisedPoint(pos, 0.0f), ez, radius_);
  DrawMarkings(ez, 0.0f, radius_, 0.0f, radius_, true);
}
const tl_wchar* ZarnRegionSphere::ShapeName() const { return u":Sphere"; }
void ZarnRegionSphere::AddSizeEditors(DbgMenuItemNode* node) {
  AddDbgMenuTweaker<tl_float32>(node, &radius_, u"Range: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
}

void ZarnRegionCylinder::DrawShape(EzDraw* ez) {
  const tl_float32* pos = GetPosition();
  EzDrawCylinder(RaisedPoint(pos, height_), RaisedPoint(pos, 0.0f), ez, radius_);
  DrawMarkings(ez, 0.0f, height_, height_ * 0.5f, radius_, true);
}
const tl_wchar* ZarnRegionCylinder::ShapeName() const { return u":Cylinder"; }
void ZarnRegionCylinder::AddSizeEditors(DbgMenuItemNode* node) {
  AddDbgMenuTweaker<tl_float32>(node, &radius_, u"Range: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &height_, u"Height: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
}

void ZarnRegionCircle::DrawShape(EzDraw* ez) {
  const tl_float32* pos = GetPosition();
  // The 200 units of height are only for show, since IsInside has no vertical limit.
  EzDrawCylinder(RaisedPoint(pos, 100.0f), RaisedPoint(pos, -100.0f), ez, radius_);
  DrawMarkings(ez, -100.0f, 100.0f, 0.0f, radius_, true);
}
const tl_wchar* ZarnRegionCircle::ShapeName() const { return u":Circle"; }
void ZarnRegionCircle::AddSizeEditors(DbgMenuItemNode* node) {
  AddDbgMenuTweaker<tl_float32>(node, &radius_, u"Range: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
}

void ZarnRegionRect::DrawShape(EzDraw* ez) {
  const tl_float32* pos = GetPosition();
  // Full sizes are needed here, so the halves are doubled again; the height of 200 spans 100 above
  // and below the position, like the marking line.
  const tl_float32 extents[3] = {2.0f * halfWidth_, 200.0f, 2.0f * halfDepth_};
  EzDrawYawBox(RaisedPoint(pos, 0.0f), extents, GetRotation()[1], ez);
  DrawMarkings(ez, -100.0f, 100.0f, 0.0f, halfDepth_, false);
}
const tl_wchar* ZarnRegionRect::ShapeName() const { return u":Rect"; }
void ZarnRegionRect::AddSizeEditors(DbgMenuItemNode* node) {
  AddDbgMenuTweaker<tl_float32>(node, &halfWidth_, u"Width: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &halfDepth_, u"Depth: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
}

void ZarnRegionBox::DrawShape(EzDraw* ez) {
  const tl_float32* pos = GetPosition();
  const tl_float32 height = max_[1] - min_[1];
  const tl_float32 extents[3] = {max_[0] - min_[0], height, max_[2] - min_[2]};
  // The box is drawn about its centre, so it is raised by half its height to stand on the
  // position.
  EzDrawYawBox(RaisedPoint(pos, height * 0.5f), extents, GetRotation()[1], ez);
  DrawMarkings(ez, 0.0f, height, height * 0.5f, max_[2], false);
}
const tl_wchar* ZarnRegionBox::ShapeName() const { return u":Box"; }
void ZarnRegionBox::AddSizeEditors(DbgMenuItemNode* node) {
  if (!m_pParam || !m_pParam->hasShape) return;
  // These edit the record's shape rather than min_ and max_, because RefreshShape would overwrite
  // the bounds on the next draw.
  AddDbgMenuTweaker<tl_float32>(node, &m_pParam->shape[0], u"Width: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &m_pParam->shape[1], u"Depth: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &m_pParam->shape[2], u"Height: %0.3f", 0.0f, 3000.0f, 0.01f, 0, 1.0f);
}

// The result still needs Init before use. Null is a normal answer: a plain point has no inside,
// and an unknown kind or a failed allocation gives null too.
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
  // Destructor and free are separate steps to match the placement construction in Make.
  region->~ZarnRegion();
  WorldFeatureFree(region);
}

void EzDrawRegionShape(const MapPointParam* record, EzDraw* ez) {
  if (!record || !ez) return;
  Mtx34 frame;
  const Vec4 t = {record->position[0], record->position[1], record->position[2], 0.0f};
  // All three angles turn the drawn shape, whereas IsInside uses the yaw alone, so a tilted record
  // can look different from the volume tested.
  const Vec4 e = {record->rotation[0], record->rotation[1], record->rotation[2], 0.0f};
  Mtx34FromTranslationEuler(&frame, &t, &e);
  const tl_float32* d = record->shape;
  // The frame scaled along its own axes (and raised along its own y).
  auto scaled = [&](tl_float32 sx, tl_float32 sy, tl_float32 sz, tl_float32 rise) {
    Mtx34 m = frame;
    const tl_float32 s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r) {
      // The rise follows the unscaled y axis of frame, so it is in world units and does not depend
      // on sy.
      m.m[r][3] += frame.m[r][1] * rise;
      for (int c = 0; c < 3; ++c) m.m[r][c] = frame.m[r][c] * s[c];
    }
    return m;
  };
  switch (record->shapeKind) {
    // A y scale of zero flattens the cylinder into a disc at the position's height.
    case kShapeCircle: ez->DrawCylinder(scaled(d[0], 0.0f, d[0], 0.0f)); break;
    case kShapeSphere: ez->DrawSphere(scaled(d[0], d[0], d[0], 0.0f)); break;
    case kShapeCylinder: ez->DrawCylinder(scaled(d[0], d[1], d[0], 0.0f)); break;
    // The unit box has edge 1: twice the half extents.
    case kShapeRect: ez->DrawBox(scaled(d[0], 0.0f, d[1], 0.0f)); break;
    // Depth and height swap places between record and axes. A shape of (4, 6, 3) is scaled by 4, 3
    // and 6 and raised by 1.5, which puts its bottom on the position.
    case kShapeBox: ez->DrawBox(scaled(d[0], d[2], d[1], d[2] * 0.5f)); break;
    // Points and unknown kinds have no size to show, so they appear as a small set of axes.
    default: ez->DrawAxes(scaled(0.5f, 0.5f, 0.5f, 0.0f)); break;
  }
}

void DrawEventRegion(const MsbView* layout, tl_int32 eventKind, tl_int32 eventIndex, EzDraw* ez) {
  if (!layout || !ez) return;
  const MapEventCommon common = ReadMapEventCommon(*layout, layout->GetEventByIndex(eventKind, eventIndex));
  if (common.pointIndex < 0) return;
  // The point is read into a local on each call, so nothing has to be kept between frames; an
  // event whose point cannot be read draws nothing.
  MapPointParam point;
  if (ReadMapPoint(GetMapPoint(layout, common.pointIndex), &point)) EzDrawRegionShape(&point, ez);
}

void SetFeatureDebugDrawState(EzDraw* ez) {
  if (!ez) return;
  const tl_float32 primary[4] = {0.0f, 0.5f, 0.0f, 0.5f};
  const tl_float32 secondary[4] = {0.0f, 0.0f, 0.5f, 0.5f};
  // EzDrawRegionShape sets no colours itself, so this is called once before a run of shapes:
  // half-transparent green as primary and blue as secondary.
  EzDrawState* s = ez->GetState();
  s->SetColors(primary, secondary);
  s->SetBlendMode(3);
  s->SetFrameSetting(0);
}

}  // namespace NS_ZARN
