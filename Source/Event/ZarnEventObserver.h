// The event observer: everything the event scripts asked to be watched. It files the map
// regions of the field by entity id (AddRegion, RemoveRegion, FindRegion) and keeps the
// list of event conditions, which it tests once a frame in prompt-priority order: the
// conditions whose action-button prompt kind has the higher priority number go first,
// equal ones in registration order.
//
// One observer per field area, made by the event manager's set-up (through
// EventManLinks::CreateObserver) and freed by its teardown. While it exists it is the
// action-button manager's observer and the physics contact callback's pair observer.
//
// The regions themselves (their shapes and tests) belong to the field; the observer
// reaches them through EventRegionHooks, which the field installs. Without hooks no
// region is made. Main thread only.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Event/EventManLinks.h"

struct Vec4;

namespace NS_ZARN {

class ZarnEventCondition;
class ZarnRegion;
struct MapPointParam;

// The field's side of the region store.
struct EventRegionHooks {
  // The record's entity id (false when it has none) and shape number.
  bool (*describe)(const MapPointParam* record, tl_int32* entityId, tl_int32* shape);
  // A region of shape 1-5, not initialised; null when memory is short.
  ZarnRegion* (*create)(tl_int32 shape);
  // Slot 0: initialises the region from the record and the value.
  bool (*init)(ZarnRegion* region, MapPointParam* record, tl_int32 value);
  void (*destroy)(ZarnRegion* region);
  // The debug draw of a region, and the clearing of its tested-this-frame flag.
  void (*draw)(ZarnRegion* region);
  void (*clearTested)(ZarnRegion* region);
  // Whether the region contains the point; and its facing test with the angle (degrees)
  // for a point and a facing direction.
  bool (*contains)(const ZarnRegion* region, const Vec4& point);
  bool (*testFacing)(ZarnRegion* region, tl_float32 angle, const Vec4& point, const Vec4& facing);
  // The region's facing angle in degrees (0: no facing test), shared by every condition on
  // the region; and its writing.
  tl_float32 (*getAngle)(const ZarnRegion* region);
  void (*setAngle)(ZarnRegion* region, tl_float32 degrees);
  // The region's position (w 1) and its own facing direction (the talk condition's target
  // frame); null: no frame.
  void (*getFrame)(const ZarnRegion* region, Vec4* position, Vec4* facing);
};
void SetEventRegionHooks(const EventRegionHooks* hooks);
const EventRegionHooks* GetEventRegionHooks();

// The observer's installation hooks (the physics contact callback and the prompt manager
// learn that an observer exists); the field installs them.
struct EventObserverHooks {
  void (*attach)(class ZarnEventObserver* observer);
  void (*detach)(class ZarnEventObserver* observer);
};
void SetEventObserverHooks(const EventObserverHooks* hooks);

// The conditions that the observer makes itself (its five built-ins) come from a
// factory; null from the factory gives the neutral stand-in, a condition that never
// fires. The default factory makes all five (SetEventConditionFactory(null) restores it).
typedef ZarnEventCondition* (*EventConditionFactory)(ZarnEventObserver* owner, const char* className,
                                                     tl_int32 eventMode, tl_int32 actionKind);
void SetEventConditionFactory(EventConditionFactory factory);

class ZarnEventObserver : public EventObserver {
 public:
  static constexpr tl_int32 kLastNetMessageKind = 67;

  typedef std::list<ZarnEventCondition*, TLKR::TLStdAllocator<ZarnEventCondition*>> ConditionList;
  typedef std::map<tl_int32, ZarnRegion*, std::less<tl_int32>,
                   TLKR::TLStdAllocator<std::pair<const tl_int32, ZarnRegion*>>>
      RegionMap;
  // A contact of a character-side object with a map-hit-side object this frame.
  struct ContactPair {
    const void* first;
    const void* second;
  };

  explicit ZarnEventObserver(TLKR::TLAllocator* heap);
  ~ZarnEventObserver() override;

  // ---- the region store
  // Files a region for the map point: false without entity id, for a filed id or an
  // unknown shape; shape 0 stores nothing and answers true.
  bool AddRegion(MapPointParam* record, tl_int32 value);
  void RemoveRegion(tl_int32 entityId);
  ZarnRegion* FindRegion(tl_int32 entityId) const;
  const RegionMap& GetRegions() const { return regions_; }

  // ---- the conditions
  // Appends a condition made on the observer's heap (the observer owns it from now on);
  // with sortRequest the next pass re-sorts. False, and the condition freed, when the
  // list cannot grow.
  bool AddCondition(ZarnEventCondition* condition, bool sortRequest = true);
  // The condition at the index, or null.
  ZarnEventCondition* GetCondition(tl_int32 index) const;
  tl_int32 GetConditionCount() const { return static_cast<tl_int32>(conditions_.size()); }
  const ConditionList& GetConditions() const { return conditions_; }
  // Stable sort by the prompt priority of each condition's action kind, 9 first.
  void SortConditions();
  bool IsSortRequested() const { return sortRequest_ != 0; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

  // ---- EventObserver
  void Update(ZarnEventProxy* proxy, tl_float32 dt) override;
  // Only kinds 0-67; ends at most one condition, the first in list order that takes it.
  bool MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) override;
  // Flags every condition of the id; the built-ins (event id -1) stay whatever the id.
  void MarkDeletedById(tl_int32 eventId) override;
  // A one-shot timer (kind 15) and its handler keyed (event, seconds truncated, param).
  bool AddTimedHandler(ZarnEventProxy* proxy, tl_int32 eventId, tl_float32 seconds, tl_int32 param,
                       const char* functionName, bool once) override;

  // The debug draw pass: the regions plainly, each condition's DrawDebug, then every
  // region's tested flag cleared.
  void DrawDebug();

  // ---- the contact pairs of the frame, cleared by each pass
  void RegisterContactPair(const void* first, const void* second);
  const std::vector<ContactPair>& GetContactPairs() const { return contactPairs_; }

  // The party size cached by the pass for the conditions.
  tl_int32 GetPartySize() const { return partySize_; }

 private:
  void DestroyCondition(ZarnEventCondition* condition);

  RegionMap regions_;
  ConditionList conditions_;
  tl_uint8 sortRequest_ = 0;
  tl_int32 partySize_ = 0;
  std::vector<ContactPair> contactPairs_;
  TLKR::TLAllocator* heap_;
};

// Makes the observer on the default heap (the set-up's default), and frees one.
ZarnEventObserver* CreateZarnEventObserver();
void DestroyZarnEventObserver(EventObserver* observer);

}  // namespace NS_ZARN
