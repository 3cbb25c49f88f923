// Observers: watches an AI script keeps on its think. An area observer holds while a
// target stands within reach of a base target and inside the cone of a reference
// direction; a region observer while a target stands inside the map region of an event
// entity id; a dummy sphere while a target comes within a radius of one of the own
// model's dummy polygons. The think's set (AiAreaObserver) keeps them by an 8-bit id, in
// insertion order, and owns them; every think update asks it whether any holds.
//
// Ids: scripts pass 32-bit integers and the set keeps 8 bits. Every operation reduces the
// id it is given to 8 bits alike, so an id of 300 is stored, found and replaced as 44 and
// a script can never hold more than 256 observers.
//
// Nothing is kept between frames: every test is evaluated afresh from the positions.
//
// One thread: the character pass.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class EzDraw;
class ITargetCharaAccessor;

// What an observer asks of its think: the target of a kind, the region test of the
// think's script ("IsInsideTargetRegion") and the world position of a dummy polygon of
// the own character ((0, 0, 0, 1) without a model).
class AiObserveThink {
 public:
  virtual ~AiObserveThink() {}
  virtual const ITargetCharaAccessor* GetObserveTarget(tl_int32 kind) const = 0;
  virtual bool IsObserveTargetInRegion(tl_int32 kind, tl_int32 regionId) const = 0;
  virtual Vec4 GetOwnDummyPolyPosition(tl_int32 dummyId) const = 0;
  // Draws the map region of the event entity id (the map's points, while a field area
  // exists); nothing by default.
  virtual void DrawObserveRegion(tl_int32 regionId, EzDraw* ezDraw) const { (void)regionId, (void)ezDraw; }
};

// The shared area test: the observed target lies within `distance` of the base (equal
// is inside) and, in the horizontal plane, strictly within half of `angle` (degrees) of
// the base's reference direction of the direction type (0, 1, 9 and others its front, 2
// its back, 3 its left, 4 its right, 5 toward the observed, 6 from the observed, 7 and 8
// square to that line). False when either is missing.
bool IsInsideArea(const ITargetCharaAccessor* observed, const ITargetCharaAccessor* base, tl_int32 directionType,
                  tl_float32 angle, tl_float32 distance);

class AiAreaObserveBase {
 public:
  enum : tl_int32 { kArea = 1, kRegion = 2, kChrDmySphere = 3 };
  explicit AiAreaObserveBase(tl_uint8 id) : id_(id) {}
  virtual ~AiAreaObserveBase() {}
  virtual tl_int32 GetType() const = 0;
  virtual void Init() = 0;
  virtual bool IsInside(const AiObserveThink* think) const = 0;
  // The debug drawing in red while inside, else in the type's grey; the colour of the
  // last call is kept.
  virtual void DebugDraw(const AiObserveThink* think, EzDraw* ezDraw);
  tl_uint8 GetId() const { return id_; }
  const tl_float32* GetLastDrawColour() const { return lastColour_; }

 protected:
  // The colour for the state, kept and set on the drawer.
  void PickColour(bool inside, const tl_float32 (&outside)[4], EzDraw* ezDraw);

 private:
  tl_uint8 id_;
  tl_float32 lastColour_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class AiAreaObserve : public AiAreaObserveBase {
 public:
  explicit AiAreaObserve(tl_uint8 id) : AiAreaObserveBase(id) {}
  tl_int32 GetType() const override { return kArea; }
  void Init() override;
  bool IsInside(const AiObserveThink* think) const override;
  void DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) override;

  tl_int32 m_baseKind = -2;
  tl_int32 m_targetKind = -2;
  tl_int32 m_dirType = 0;
  tl_float32 m_angle = 0.0f;
  tl_float32 m_dist = 0.0f;
};

class AiRegionObserve : public AiAreaObserveBase {
 public:
  explicit AiRegionObserve(tl_uint8 id) : AiAreaObserveBase(id) {}
  tl_int32 GetType() const override { return kRegion; }
  void Init() override;
  bool IsInside(const AiObserveThink* think) const override;
  void DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) override;

  tl_int32 m_targetKind = -2;
  tl_int32 m_regionId = -1;
};

class AiChrDmyObserveSphere : public AiAreaObserveBase {
 public:
  explicit AiChrDmyObserveSphere(tl_uint8 id) : AiAreaObserveBase(id) {}
  tl_int32 GetType() const override { return kChrDmySphere; }
  void Init() override;
  bool IsInside(const AiObserveThink* think) const override;
  void DebugDraw(const AiObserveThink* think, EzDraw* ezDraw) override;

  tl_int32 m_targetKind = -2;
  tl_float32 m_radius = 0.0f;
  tl_uint8 m_dmyPolyId = 0;
};

// The debug test of the observers: while `enabled`, the set's drawing creates or updates
// the test observer (id 99) of the selected type from these settings.
struct AiObserveTestSettings {
  enum : tl_int32 { kTestId = 99 };
  bool enabled = false;
  bool draw = false;
  tl_int32 type = 0;  // 0 area, 1 region, 2 dummy sphere
  tl_int32 areaBaseKind = -1;
  tl_int32 areaTargetKind = 0;
  tl_int32 areaDirType = 0;
  tl_int32 areaAngle = 0;
  tl_float32 areaDistance = 0.0f;
  tl_int32 regionTargetKind = -1;
  tl_int32 regionEntityId = 0;
  tl_int32 sphereTargetKind = -1;
  tl_int32 sphereDummyId = 0;
  tl_float32 sphereRadius = 0.0f;
};

class AiAreaObserver {
 public:
  AiAreaObserver() {}
  ~AiAreaObserver();
  AiAreaObserver(const AiAreaObserver&) = delete;
  AiAreaObserver& operator=(const AiAreaObserver&) = delete;

  // The creation rule: the first observer of the (8-bit) id is reused when it has the
  // type, removed first when it has another; a new one takes the defaults and goes at the
  // end. The parameters are written; false only when memory ran out (an observer of
  // another type under the id is gone then).
  bool AddObserveArea(tl_int32 id, tl_int32 baseKind, tl_int32 targetKind, tl_int32 dirType, tl_float32 angle,
                      tl_float32 distance);
  bool AddObserveRegion(tl_int32 id, tl_int32 targetKind, tl_int32 regionId);
  bool AddObserveChrDmySphere(tl_int32 id, tl_int32 targetKind, tl_int32 dummyId, tl_float32 radius);
  // Removes (deletes) the first observer of the id; nothing when absent.
  void Remove(tl_int32 id);
  // The first observer of the id answers its test; false when none.
  bool IsInside(tl_int32 id, const AiObserveThink* think) const;
  bool AnyInside(const AiObserveThink* think) const;
  AiAreaObserveBase* Find(tl_int32 id) const;
  tl_int32 GetCount() const { return static_cast<tl_int32>(list_.size()); }
  AiAreaObserveBase* GetAt(tl_int32 i) const { return i >= 0 && i < GetCount() ? list_[i] : nullptr; }

  // The per-frame debug drawing: the test observer from the settings first; then, while
  // the draw flag or the test's draw switch is on, each observer (the test observer by
  // the test switch, the others by the draw flag).
  void DrawObservers(const AiObserveThink* think, const AiObserveTestSettings& test, EzDraw* ezDraw);
  bool drawFlag = false;

 private:
  template <class T>
  T* Prepare(tl_int32 id);

  std::vector<AiAreaObserveBase*> list_;
};

// The display names of the target kinds and direction types of the observer pages
// (null for a value without one).
const char* AiObserveTargetKindName(tl_int32 kind);
const char* AiObserveDirTypeName(tl_int32 dirType);

}  // namespace NS_ZARN
