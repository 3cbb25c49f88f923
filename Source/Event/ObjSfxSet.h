// Effects on the dummy polygons of a map object: one set per (object, dummy-polygon id,
// effect id) spawns the effect once on each dummy polygon of that id (at most 20), keeps
// the living ones on their polygons every frame, and spawns them again after the
// polygons went and came back (the model unloaded and loaded).
//
// The objects' dummy polygons and the effects go through ObjSfxLinks; the base knows no
// object, so nothing spawns. The event manager's list of sets lives here: its update
// runs once a frame from the event manager, its teardown frees every set.
// Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A running effect instance's handle; 0 is none (cleared when the instance died).
typedef tl_uint32 ObjSfxHandle;

class ObjSfxLinks {
 public:
  virtual ~ObjSfxLinks() {}
  // The world matrices (row-major 4x4) of the object's dummy polygons with the id, at
  // most `capacity`; 0 when the object or its model is gone or has none.
  virtual tl_int32 GetDmyPolyMatrices(tl_int32 objEntityId, tl_int32 dmyPolyId, tl_float32 (*out)[16],
                                      tl_int32 capacity) {
    return (void)objEntityId, (void)dmyPolyId, (void)out, (void)capacity, 0;
  }
  // Spawns the effect on the object's map piece at the placement; 0 when it cannot.
  virtual ObjSfxHandle SpawnEffect(tl_int32 effectId, const tl_float32 (&matrix)[16]) {
    return (void)effectId, (void)matrix, 0;
  }
  virtual bool IsAlive(ObjSfxHandle handle) { return (void)handle, false; }
  // Moves a living instance that has a placement target.
  virtual void SetPlacement(ObjSfxHandle handle, const tl_float32 (&matrix)[16]) { (void)handle, (void)matrix; }
  virtual void DeleteInstance(ObjSfxHandle handle) { (void)handle; }
  virtual void DeleteInstanceTree(ObjSfxHandle handle) { (void)handle; }

  // The installed links (a base instance until Set gives others; null restores it).
  static ObjSfxLinks& Get();
  static void Set(ObjSfxLinks* links);
};

class ObjSfxSet {
 public:
  static constexpr tl_int32 kMaxEffects = 20;

  // ownerValid: the owner object was found when the set was made.
  ObjSfxSet(bool ownerValid, tl_int32 objEntityId, tl_int32 dmyPolyId, tl_int32 effectId, bool deleteAlone,
            tl_int32 removalKey, tl_int32 mapId = -1);
  ~ObjSfxSet();
  ObjSfxSet(const ObjSfxSet&) = delete;
  ObjSfxSet& operator=(const ObjSfxSet&) = delete;

  void Update();
  void Release();
  // A negative id matches every set.
  bool MatchesDmyPoly(tl_int32 id) const { return id < 0 || id == dmyPolyId_; }

  tl_int32 GetObjEntityId() const { return objEntityId_; }
  tl_int32 GetDmyPolyId() const { return dmyPolyId_; }
  tl_int32 GetEffectId() const { return effectId_; }
  tl_int32 GetRemovalKey() const { return removalKey_; }
  tl_int32 GetMapId() const { return mapId_; }
  tl_int32 GetEffectCount() const { return count_; }
  ObjSfxHandle GetHandle(tl_int32 i) const { return handles_ && i >= 0 && i < count_ ? handles_[i] : 0; }

 private:
  void FreeHandles(bool deleteTrees);

  bool ownerValid_;
  tl_int32 objEntityId_;
  tl_int32 dmyPolyId_;
  tl_int32 effectId_;
  tl_int32 count_ = 0;
  ObjSfxHandle* handles_ = nullptr;
  tl_int32 removalKey_;
  tl_uint8 deleteAlone_;
  tl_int32 mapId_;
};

// ---- the event manager's list of sets
typedef std::vector<ObjSfxSet*, TLKR::TLStdAllocator<ObjSfxSet*>> ObjSfxSetList;
// Appends a set (made on the default heap); null when it cannot be made.
ObjSfxSet* AddObjSfxSet(bool ownerValid, tl_int32 objEntityId, tl_int32 dmyPolyId, tl_int32 effectId,
                        bool deleteAlone, tl_int32 removalKey, tl_int32 mapId = -1);
void UpdateObjSfxSets();
// Removals; each answers whether a set went.
bool DeleteObjSfxSetsOf(tl_int32 objEntityId, tl_int32 dmyPolyId);
bool DeleteObjSfxSetsOfEntity(tl_int32 objEntityId);
bool DeleteObjSfxSetsOfMap(tl_int32 mapId);
bool DeleteAllObjSfxSets();
const ObjSfxSetList* GetObjSfxSets();

}  // namespace NS_ZARN
