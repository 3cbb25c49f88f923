/*
 * Keeps a list of sets that hold effect instances on an object's dummy polygons. AddObjSfxSet only
 * records a set; its Update, called through UpdateObjSfxSets, spawns the instances and afterwards
 * moves the living ones. The list is made on the first add and owns its sets, so a removal deletes
 * them and their destructor gives back the instances. A count_ of zero is the state in which
 * Update tries to spawn.
 */
#include "Source/Event/ObjSfxSet.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {

ObjSfxLinks g_objSfxBaseLinks;
ObjSfxLinks* g_objSfxLinks = &g_objSfxBaseLinks;
ObjSfxSetList* g_objSfxSets = nullptr;

typedef tl_float32 SfxMatrix[16];

template <class Pred>
bool RemoveObjSfxSets(Pred pred) {
  if (!g_objSfxSets) return false;
  bool removed = false;
  for (auto it = g_objSfxSets->begin(); it != g_objSfxSets->end();) {
    if (!pred(**it)) {
      ++it;
      continue;
    }
    // The pointer is taken before erase, which drops the entry and gives the next valid iterator.
    ObjSfxSet* set = *it;
    it = g_objSfxSets->erase(it);
    TLDelete(set);
    removed = true;
  }
  return removed;
}

}  // namespace

ObjSfxLinks& ObjSfxLinks::Get() { return *g_objSfxLinks; }
void ObjSfxLinks::Set(ObjSfxLinks* links) { g_objSfxLinks = links ? links : &g_objSfxBaseLinks; }

ObjSfxSet::ObjSfxSet(bool ownerValid, tl_int32 objEntityId, tl_int32 dmyPolyId, tl_int32 effectId, bool deleteAlone,
                     tl_int32 removalKey, tl_int32 mapId)
    : ownerValid_(ownerValid),
      objEntityId_(objEntityId),
      dmyPolyId_(dmyPolyId),
      effectId_(effectId),
      removalKey_(removalKey),
      deleteAlone_(deleteAlone ? 1 : 0),
      mapId_(mapId) {}

ObjSfxSet::~ObjSfxSet() { Release(); }

void ObjSfxSet::FreeHandles(bool deleteTrees) {
  ObjSfxLinks& links = ObjSfxLinks::Get();
  for (tl_int32 i = 0; handles_ && i < count_; ++i) {
    if (!handles_[i]) continue;
    if (deleteTrees) {
      links.DeleteInstanceTree(handles_[i]);
    } else {
      links.DeleteInstance(handles_[i]);
    }
  }
  if (handles_) TLDeallocate(handles_);
  handles_ = nullptr;
  count_ = 0;
}

void ObjSfxSet::Update() {
  ObjSfxLinks& links = ObjSfxLinks::Get();
  SfxMatrix matrices[kMaxEffects];
  if (count_ > 0) {
    const tl_int32 found = links.GetDmyPolyMatrices(objEntityId_, dmyPolyId_, matrices, kMaxEffects);
    if (found <= 0) {
      // The polygons went: the next update spawns again once they are back.
      FreeHandles(true);
      return;
    }
    for (tl_int32 i = 0; i < count_; ++i) {
      if (!handles_[i]) continue;
      // A dead instance leaves an empty slot and is not spawned again while the polygons stay,
      // because count_ keeps its value.
      if (!links.IsAlive(handles_[i])) {
        handles_[i] = 0;
        continue;
      }
      // With 5 instances and only 3 polygons found now, the last two are not moved.
      if (i < found) links.SetPlacement(handles_[i], matrices[i]);
    }
    return;
  }
  if (effectId_ < 0 || !ownerValid_ || dmyPolyId_ < 0 || objEntityId_ < 0) return;
  tl_int32 found = links.GetDmyPolyMatrices(objEntityId_, dmyPolyId_, matrices, kMaxEffects);
  if (found <= 0) return;
  if (found > kMaxEffects) found = kMaxEffects;
  // The array comes first, so a failed allocation spawns nothing and the next Update tries again.
  ObjSfxHandle* handles = new (TLGetDefaultHeap()) ObjSfxHandle[found];
  if (!handles) return;
  for (tl_int32 i = 0; i < found; ++i) handles[i] = links.SpawnEffect(effectId_, matrices[i]);
  handles_ = handles;
  count_ = found;
}

// May run twice, as FreeHandles leaves no handles behind. A released set that stays in the list
// can spawn again on its next Update.
void ObjSfxSet::Release() { FreeHandles(!deleteAlone_); }

ObjSfxSet* AddObjSfxSet(bool ownerValid, tl_int32 objEntityId, tl_int32 dmyPolyId, tl_int32 effectId,
                        bool deleteAlone, tl_int32 removalKey, tl_int32 mapId) {
  if (!g_objSfxSets) {
    g_objSfxSets = new (alignof(ObjSfxSetList), TLGetDefaultHeap())
        ObjSfxSetList(TLKR::TLStdAllocator<ObjSfxSet*>(TLGetDefaultHeap()));
    if (!g_objSfxSets) return nullptr;
  }
  ObjSfxSet* set = new (alignof(ObjSfxSet), TLGetDefaultHeap())
      ObjSfxSet(ownerValid, objEntityId, dmyPolyId, effectId, deleteAlone, removalKey, mapId);
  if (!set) return nullptr;
  // Growing the list can fail; the list does not own the set then, so it is deleted here.
  if (!TLKR::TLAllocationTransaction::Run([&] { g_objSfxSets->push_back(set); })) {
    TLDelete(set);
    return nullptr;
  }
  return set;
}

void UpdateObjSfxSets() {
  if (!g_objSfxSets) return;
  // The links called from here must not add or remove sets, since that would invalidate the loop's
  // iterators.
  for (ObjSfxSet* set : *g_objSfxSets) set->Update();
}

// The effect id is not compared, so sets with different effects on the same polygon id go
// together.
bool DeleteObjSfxSetsOf(tl_int32 objEntityId, tl_int32 dmyPolyId) {
  return RemoveObjSfxSets(
      [&](const ObjSfxSet& s) { return s.GetObjEntityId() == objEntityId && s.MatchesDmyPoly(dmyPolyId); });
}

bool DeleteObjSfxSetsOfEntity(tl_int32 objEntityId) {
  return RemoveObjSfxSets([&](const ObjSfxSet& s) { return s.GetObjEntityId() == objEntityId; });
}

bool DeleteObjSfxSetsOfMap(tl_int32 mapId) {
  return RemoveObjSfxSets([&](const ObjSfxSet& s) { return s.GetMapId() == mapId; });
}

// The list itself goes too, so a pointer from GetObjSfxSets becomes invalid; the next add makes a
// new list.
bool DeleteAllObjSfxSets() {
  const bool any = RemoveObjSfxSets([](const ObjSfxSet&) { return true; });
  if (g_objSfxSets) {
    TLDelete(g_objSfxSets);
    g_objSfxSets = nullptr;
  }
  return any;
}

const ObjSfxSetList* GetObjSfxSets() { return g_objSfxSets; }

}  // namespace NS_ZARN
