// The map points a patrolling character walks: its route in the map layout (a route record
// naming up to 8 points) or points added at run time (at most 16). Two accessors give one
// view of either list; a move-point type chosen per character (0 to 5) decides which entry
// comes next, and type 5 (one way) also acts when the last point is reached.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

// What the accessors read of their character: the map layout's point and route lists
// (their stored counts, each one more than the entries), the character's route record and
// its position, and the home position and rotation that a one-way route overwrites.
class RoutePointSource {
 public:
  virtual ~RoutePointSource() {}
  virtual bool HasLayout() const = 0;
  virtual tl_int32 GetRouteIndex() const = 0;
  virtual tl_int32 GetRouteListCount() const = 0;
  // The route record exists and has its point data.
  virtual bool HasRoutePoints() const = 0;
  // The signed 16-bit value at byte 40 + 2 x i of the route record's point data.
  virtual tl_int16 GetRoutePointWord(tl_int32 i) const = 0;
  virtual tl_int32 GetPointListCount() const = 0;
  // Map point k of the layout's point list: its position and rotation (w = 1).
  virtual bool GetMapPoint(tl_int32 k, Vec4* position, Vec4* rotation) const = 0;
  virtual Vec4 GetPosition() const = 0;
  virtual void SetHome(const Vec4& position, const Vec4& rotation) = 0;
};

class MapStudioRoutePointAccessor {
 public:
  static constexpr tl_int32 kTypes = 6;
  virtual ~MapStudioRoutePointAccessor() {}
  virtual tl_int32 GetPointNum() const = 0;
  // The index in the layout's point list of entry i, or -1.
  virtual tl_int32 GetPointIndex(tl_int32 i) const = 0;

  // The map point of entry i; false for none.
  bool GetMapPoint(tl_int32 i, Vec4* position, Vec4* rotation) const;
  bool HasMapPoint(tl_int32 i) const { return GetMapPoint(i, nullptr, nullptr); }
  // The entry after k by the type's order (k for a type outside 0 .. 5). Type 4 measures
  // from `from`, else from the character's position.
  tl_int32 NextEntry(tl_int32 type, tl_int32 k, const Vec4* from);
  // The next entry with a map point other than the current one, or -1.
  tl_int32 GetNextPointIndex(tl_int32 type, tl_int32 current, const Vec4* from);
  // Type 5 on the last point: the home moves there and the route is finished.
  void OnArrivedAtPoint(tl_int32 type, tl_int32 k);

  RoutePointSource* source = nullptr;
  tl_uint8 reverse = 0;
  tl_uint8 finished = 0;
  // The game's shared generator (type 2); without one type 2 keeps the entry.
  tl_uint32 (*random)() = nullptr;
};

class DefaultRoutePointAccessor : public MapStudioRoutePointAccessor {
 public:
  tl_int32 GetPointNum() const override { return 8; }
  tl_int32 GetPointIndex(tl_int32 i) const override;
};

class DynamicRoutePointAccessor : public MapStudioRoutePointAccessor {
 public:
  static constexpr tl_int32 kCapacity = 16;
  tl_int32 GetPointNum() const override { return count_; }
  tl_int32 GetPointIndex(tl_int32 i) const override { return i >= 0 && i < count_ ? points_[i] : -1; }
  // False (and nothing added) when full.
  bool Add(tl_int32 pointIndex);
  void Clear() { count_ = 0; }

 private:
  tl_int32 points_[kCapacity] = {};
  tl_int32 count_ = 0;
};

// A think's two accessors and the byte that picks one.
class RoutePointSet {
 public:
  void Bind(RoutePointSource* source, tl_uint32 (*random)());
  void AddPoint(tl_int32 pointIndex);
  void ClearPoints();
  bool GetPoint(tl_int32 i, Vec4* position, Vec4* rotation) const;
  bool HasPoint(tl_int32 i) const { return GetPoint(i, nullptr, nullptr); }
  tl_int32 GetNextPointIndex(tl_int32 type, tl_int32 current, const Vec4* from) {
    return Selected().GetNextPointIndex(type, current, from);
  }
  void OnArrivedAtPoint(tl_int32 type, tl_int32 current) { Selected().OnArrivedAtPoint(type, current); }
  MapStudioRoutePointAccessor& Selected() {
    return useDynamic ? static_cast<MapStudioRoutePointAccessor&>(dynamic) : defaults;
  }
  const MapStudioRoutePointAccessor& Selected() const {
    return useDynamic ? static_cast<const MapStudioRoutePointAccessor&>(dynamic) : defaults;
  }

  DefaultRoutePointAccessor defaults;
  DynamicRoutePointAccessor dynamic;
  tl_uint8 useDynamic = 0;
};

}  // namespace NS_ZARN
