// The object manager and its area and block parts.
#include "Source/Field/WorldObjMan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

WorldObjManImp* WorldObjManImp::instance_ = nullptr;

namespace {
// True when the two masks have at least one bit in common.
bool Meets(const DrawGroupMask& a, const DrawGroupMask& b) {
  DrawGroupMask m;
  DrawGroupMask::And(&m, a, b);
  return DrawGroupMask::IsNonZero(m);
}

// Compares without regard to ASCII case. A null name matches nothing, not even another null.
bool SameName(const char* a, const char* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    // Both characters are equal at this point, so one terminator means that both names ended
    // together.
    if (!x) return true;
  }
}
}  // namespace

// ---- WorldBlockObj

WorldBlockObj::~WorldBlockObj() {
  // ReleaseObjects leaves `saved_` in place, so it outlasts an unload of the objects and is freed
  // only with the block itself.
  ReleaseObjects();
  WorldFeatureFree(saved_);
  saved_ = nullptr;
}

void WorldBlockObj::Init(WorldBlockInfo* info, WorldAreaObj* area) {
  info_ = info;
  area_ = area;
}

void WorldBlockObj::ClearLists() {
  // The pending lists own their handle arrays, so each array is freed before its list is reset.
  for (BreakList& l : breaks_) {
    WorldFeatureFree(l.handles);
    l = BreakList();
  }
  synced_.Free();
  sendList_.Free();
  // These heads point into the record array and at resources, both of which ReleaseObjects frees
  // afterwards; they must not outlive them.
  active_ = nullptr;
  post_ = nullptr;
  resList_.head = nullptr;
}

void WorldBlockObj::WithdrawTreasures() {
  MapItemManImpl* items = MapItemManImpl::GetInstance();
  // The layout is reached through the first object, so this has to run while the objects still
  // exist. An empty block has nothing to withdraw.
  const MsbView* layout = count_ > 0 ? objects_[0].GetLayout() : nullptr;
  if (!items || !layout) return;
  const bool client = GetMapItemLinks().IsSessionClient();
  for (tl_int32 j = 0; j < count_; ++j) {
    // Part j belongs to objects_[j], because CreateObjects builds one object per part in the same
    // order.
    const MsbEntry part = layout->GetPartByIndex(kMsbPartLinked, j);
    bool treasure = false;
    for (tl_int32 e = layout->GetPartEventHead(part.index); e >= 0 && !treasure; e = layout->GetEventLinkNext(e)) {
      treasure = layout->GetEntryType(kMsbEvents, layout->GetEntry(kMsbEvents, e)) == kMapEventTreasure;
    }
    if (!treasure) continue;
    MapItemEntry* entry = items->FindEntryByKey(items->FindKeyByOwner(objects_[j].GetHandle()));
    // Shared items stay.
    if (!entry || entry->record.IsShared()) continue;
    while (entry->chainPrev) entry = entry->chainPrev;
    // Keys and marks are copied out before anything is removed, so the removal loop neither
    // follows links nor reads records of entries that may already be gone.
    std::vector<std::pair<tl_int32, bool>> chain;
    for (MapItemEntry* m = entry; m; m = m->chainNext) {
      chain.emplace_back(m->record.key, m->record.GetKind() == kMapItemDrop && m->record.IsMarked());
    }
    for (const auto& [key, marked] : chain) {
      // The marker flag is touched only for a marked drop that was really removed, and not on a
      // session client.
      if (items->RemoveByKey(key) && marked && !client) MapItemManImpl::SetMarkerGroupFlag(-1);
    }
  }
}

// Tears down in dependency order and leaves the pointers null and the counts zero, so a second
// call finds nothing left to free. CreateObjects relies on this to start from an empty block.
void WorldBlockObj::ReleaseObjects() {
  RemoveDebugPage();
  ClearLists();
  capture_ = ObjCaptureState();
  fileData_ = nullptr;
  // Needs the objects' handles and layout, so it comes before the destructors below.
  WithdrawTreasures();
  WorldFeatureFree(entities_);
  entities_ = nullptr;
  entityCount_ = 0;
  WorldFeatureFree(heights_);
  heights_ = nullptr;
  heightCount_ = 0;
  WorldFeatureFree(records_);
  records_ = nullptr;
  recordCount_ = 0;
  // The objects were built in place inside one allocation: each is destroyed by hand, then the
  // allocation is freed once. They go before the resources because they were given pointers to
  // them.
  for (tl_int32 i = 0; i < count_; ++i) objects_[i].~ObjIns();
  WorldFeatureFree(objectBlock_);
  objectBlock_ = nullptr;
  objects_ = nullptr;
  count_ = 0;
  for (tl_int32 i = 0; i < resCount_; ++i) {
    // A slot is null when the memory for that resource could not be had during creation.
    if (resources_[i]) {
      resources_[i]->~ObjRes();
      WorldFeatureFree(resources_[i]);
    }
  }
  WorldFeatureFree(resources_);
  resources_ = nullptr;
  resCount_ = 0;
}

void WorldBlockObj::CreateObjects(void* breakobj) {
  // Releasing first means that each early return below leaves no objects from an earlier load.
  ReleaseObjects();
  ObjLinks& links = GetObjLinks();
  const bool authority = !links.IsSessionClient();
  // With a zero mask as the last one applied, the next ApplyDrawGroups sees every set bit of the
  // wanted mask as changed and so visits the new records.
  lastApplied_ = DrawGroupMask::kZero;
  const MsbView* layout = info_ ? info_->GetLayout() : nullptr;
  if (!info_ || !info_->IsLocked() || links.IsObjDisabled() || !layout) return;
  const tl_int32 modelCount = layout->GetEntryCount(kMsbModels);
  if (modelCount <= 0) return;
  const tl_int32 slot = info_->GetWorldBlockIndex();
  const tl_int32 areaIndex = area_ && area_->GetInfo() ? area_->GetInfo()->GetWorldAreaIndex() : -1;
  // The area number is the top byte of the map id: 0x0A010000 gives 10.
  const tl_uint8 areaNo = static_cast<tl_uint8>(layout->GetMapId() >> 24);
  const bool capture = links.IsBreakCaptureMode();

  // Resources: one per distinct model number, in ascending number order.
  std::vector<std::pair<tl_int32, ObjRes*>> byNumber;
  // Maps a layout model index to its resource. Skipped models stay null, and the objects that use
  // them are still created, without a resource.
  std::vector<ObjRes*> ofModel(static_cast<size_t>(modelCount), nullptr);
  for (tl_int32 i = 0; i < modelCount; ++i) {
    const MsbEntry model = layout->GetEntry(kMsbModels, i);
    const char* name = layout->GetEntryName(model);
    const tl_int32 number = ParseObjModelNumber(name);
    if (number < 0) {
      TLTrace("objects: model %d of the layout (\"%s\") is not a letter and four digits; no resource", i,
              name ? name : "");
      continue;
    }
    // Models with the same number share the resource made for the first of them, so that model's
    // name and file path are the ones used.
    auto found = std::find_if(byNumber.begin(), byNumber.end(), [number](const auto& p) { return p.first == number; });
    if (found != byNumber.end()) {
      ofModel[static_cast<size_t>(i)] = found->second;
      continue;
    }
    // An offset of zero means the model has no file path, and its name is used instead. A path
    // must end inside the layout image before it is read as a string.
    const tl_uint32 pathAt = layout->ResolveEntryOffset(model, 0x0C, 1);
    if (pathAt && !layout->IsTextInImage(pathAt)) {
      TLTrace("objects: model %d of the layout (\"%s\") has a file path that runs past the end of the layout; no "
              "resource",
              i, name ? name : "");
      continue;
    }
    const char* file = pathAt ? reinterpret_cast<const char*>(layout->GetImage() + pathAt) : name;
    void* block = WorldFeatureAlloc(sizeof(ObjRes), alignof(ObjRes));
    ObjRes* res = block ? new (block) ObjRes(&resList_, name, file, number, areaNo, false) : nullptr;
    if (res) res->SetOwnerMapId(static_cast<tl_int32>(info_->GetMapId()));
    // A failed allocation is recorded as null too, so later models with this number get null as
    // well and do not try again.
    byNumber.emplace_back(number, res);
    ofModel[static_cast<size_t>(i)] = res;
  }
  std::sort(byNumber.begin(), byNumber.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (!byNumber.empty()) {
    resources_ = static_cast<ObjRes**>(WorldFeatureAlloc(sizeof(ObjRes*) * byNumber.size(), alignof(ObjRes*)));
    if (resources_) {
      resCount_ = static_cast<tl_int32>(byNumber.size());
      for (tl_int32 i = 0; i < resCount_; ++i) resources_[i] = byNumber[static_cast<size_t>(i)].second;
    } else {
      // Without the table nothing would own these resources, so they are destroyed here before
      // giving up.
      for (auto& p : byNumber) {
        if (p.second) {
          p.second->~ObjRes();
          WorldFeatureFree(p.second);
        }
      }
      return;
    }
  }

  // Objects.
  const tl_int32 n = layout->GetPartCount(kMsbPartLinked);
  // A block with models but no object parts keeps the resources made above.
  if (n <= 0) return;
  records_ = static_cast<ObjActivationRecord*>(
      WorldFeatureAlloc(sizeof(ObjActivationRecord) * static_cast<tl_size>(n), alignof(ObjActivationRecord)));
  objectBlock_ = WorldFeatureAlloc(sizeof(ObjIns) * static_cast<tl_size>(n), 16);
  // Records and objects are needed together: if either allocation fails, both are given up and the
  // block has no objects.
  if (!records_ || !objectBlock_) {
    WorldFeatureFree(records_);
    WorldFeatureFree(objectBlock_);
    records_ = nullptr;
    objectBlock_ = nullptr;
    return;
  }
  std::memset(static_cast<void*>(records_), 0, sizeof(ObjActivationRecord) * static_cast<tl_size>(n));
  objects_ = static_cast<ObjIns*>(objectBlock_);
  std::vector<ObjEntityEntry> entities;
  std::vector<ObjHeightEntry> heights;
  for (tl_int32 j = 0; j < n; ++j) {
    const MsbEntry part = layout->GetPartByIndex(kMsbPartLinked, j);
    const tl_int32 modelIndex = part ? static_cast<tl_int32>(layout->GetEntryField(part, 0x0C)) : -1;
    // A model index out of range yields no resource, but the object is still built. Skipping it
    // would shift later objects away from their part index.
    ObjRes* res = modelIndex >= 0 && modelIndex < modelCount ? ofModel[static_cast<size_t>(modelIndex)] : nullptr;
    // Packs the part index into the low 20 bits, the block slot above it and 2 from bit 28 up.
    // Index 5 in slot 3 gives 0x20300005; GetObjInsByHandle takes this apart again.
    const tl_int32 handle = j | (slot << 20) | (2 << 28);
    ObjIns* obj = new (&objects_[j]) ObjIns(slot, areaIndex, layout, handle, res, j, capture);
    // Raised after each construction, so the count covers only objects that exist.
    count_ = j + 1;
    records_[j].mask = obj->GetDrawGroups();
    records_[j].next = nullptr;
    records_[j].object = obj;
    records_[j].inList = 0;
    if (obj->WantsAnimSync() && obj->CreateAnimSync(authority)) synced_.Append(obj);
    // A negative id means the object has none, so it stays out of the lookup table.
    if (obj->GetEntityId() >= 0) entities.push_back({obj->GetEntityId(), handle});
    if (obj->GetRow().Bit(9, 7, false)) {
      const Mtx34& m = obj->GetPosRot();
      // The position is copied now; FindObjAtHeight measures its distance to this stored point,
      // not to the object's later position.
      heights.push_back({m.m[0][3], m.m[1][3], m.m[2][3], handle});
    }
  }
  recordCount_ = n;
  // Entity table in id order; a duplicated id resolves to its lowest part index.
  std::stable_sort(entities.begin(), entities.end(),
                   [](const ObjEntityEntry& a, const ObjEntityEntry& b) { return a.entityId < b.entityId; });
  // The binary search may stop at any entry of a run of equal ids, so they all get the first one's
  // handle. With id 500 on parts 2 and 7, the stable sort keeps part 2 first and part 7's entry
  // then also holds part 2's handle.
  for (size_t i = 1; i < entities.size(); ++i) {
    if (entities[i].entityId == entities[i - 1].entityId) entities[i].handle = entities[i - 1].handle;
  }
  if (!entities.empty()) {
    entities_ = static_cast<ObjEntityEntry*>(WorldFeatureAlloc(sizeof(ObjEntityEntry) * entities.size(), 4));
    // If this allocation fails the objects stay, but looking one up by entity id finds nothing.
    if (entities_) {
      entityCount_ = static_cast<tl_int32>(entities.size());
      std::memcpy(entities_, entities.data(), sizeof(ObjEntityEntry) * entities.size());
    }
  }
  if (!heights.empty()) {
    heights_ = static_cast<ObjHeightEntry*>(WorldFeatureAlloc(sizeof(ObjHeightEntry) * heights.size(), 4));
    if (heights_) {
      heightCount_ = static_cast<tl_int32>(heights.size());
      std::memcpy(heights_, heights.data(), sizeof(ObjHeightEntry) * heights.size());
    }
  }
  // Treasure: every kind-4 event linked to an object part.
  if (MapItemManImpl* items = MapItemManImpl::GetInstance()) {
    for (tl_int32 j = 0; j < count_; ++j) {
      const MsbEntry part = layout->GetPartByIndex(kMsbPartLinked, j);
      // A part's events form a chain of indices that ends with a negative one.
      for (tl_int32 e = layout->GetPartEventHead(part.index); e >= 0; e = layout->GetEventLinkNext(e)) {
        const MsbEntry event = layout->GetEntry(kMsbEvents, e);
        const Mtx34& m = objects_[j].GetPosRot();
        // The last column of the matrix holds the position.
        const tl_float32 at[4] = {m.m[0][3], m.m[1][3], m.m[2][3], 1.0f};
        items->SpawnTreasure(objects_[j].GetHandle(), *layout, event, objects_[j].GetEntityId(), at);
      }
    }
  }
  // In capture mode neither recorded breaks nor saved state is applied. Otherwise the breaks come
  // first and the saved state after them.
  if (!capture) {
    ApplyRecordedBreaks(breakobj);
    ApplySavedState();
  } else {
    for (tl_int32 j = 0; j < count_; ++j) {
      objects_[j].SetAnimation(-1);
      // In capture mode, breakable objects that do not ignore damage are left without physics.
      if (objects_[j].IsBreakable() && !(objects_[j].GetByteB() & ObjIns::kDamageIgnored)) {
        objects_[j].SetPhysicsWanted(false);
      }
    }
  }
  if (WorldObjManImp* man = WorldObjManImp::GetInstance()) BuildDebugPage(man->GetDebugPage());
}

tl_int32 WorldBlockObj::FindObjHandleByEntityId(tl_int32 entityId) const {
  // Binary search that depends on the ascending order built in CreateObjects. With an empty table
  // `hi` starts at -1, the loop is skipped and -1 is returned.
  tl_int32 lo = 0, hi = entityCount_ - 1;
  while (lo <= hi) {
    const tl_int32 mid = (lo + hi) >> 1;
    const tl_int32 id = entities_[mid].entityId;
    if (id == entityId) return entities_[mid].handle;
    if (id < entityId) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

ObjIns* WorldBlockObj::FindObjAtHeight(const Vec4& point) const {
  ObjLinks& links = GetObjLinks();
  ObjIns* best = nullptr;
  // Squared horizontal distance, so the limit is 3 units. Offsets 2 and 1 give 5 and pass; 3 and 0
  // give 9 and fail. Each accepted object lowers the limit, so the nearest one wins.
  tl_float32 bestDist = 9.0f;
  for (tl_int32 i = 0; i < heightCount_; ++i) {
    const ObjHeightEntry& h = heights_[i];
    const tl_float32 dx = h.x - point.x, dz = h.z - point.z;
    const tl_float32 d = dx * dx + dz * dz;
    if (!(d < bestDist)) continue;
    // Together with the dummy point test below, this wants the point between the object's base and
    // that dummy point, with half a unit of slack. For a point at height 10 the base may be at
    // most 10.5 and the dummy point at least 9.5.
    if (h.y > point.y + 0.5f) continue;
    ObjIns* obj = GetObjIns(h.handle & 0xFFFFF);
    if (!obj || !obj->GetRes() || !obj->GetRes()->IsReady()) continue;
    Mtx44 dummy;
    if (!links.GetDmyPolyMatrix(obj->GetInstances().model, 192, &dummy)) continue;
    if (dummy.m[3][1] < point.y - 0.5f) continue;
    best = obj;
    bestDist = d;
  }
  return best;
}

bool WorldBlockObj::ApplyDrawGroups() {
  ObjLinks& links = GetObjLinks();
  if (links.IsAllDrawGroupsMode()) backRead_ = DrawGroupMask::kDefault;
  DrawGroupMask changed;
  // The exclusive or leaves the bits that differ. Going from 0011 to 0110 gives 0101, so a record
  // whose mask is only 0010 is skipped, its visibility being unchanged.
  for (int w = 0; w < 4; ++w) changed.words[w] = backRead_.words[w] ^ lastApplied_.words[w];
  bool ready = true;
  if (DrawGroupMask::IsNonZero(changed)) {
    lastApplied_ = backRead_;
    for (tl_int32 i = 0; i < recordCount_; ++i) {
      ObjActivationRecord& r = records_[i];
      if (!Meets(r.mask, changed)) continue;
      ObjIns* obj = r.object;
      if (Meets(r.mask, backRead_)) {
        // The flag keeps a record from being linked twice, which would turn the list into a loop.
        if (!r.inList) {
          r.next = active_;
          active_ = &r;
          r.inList = 1;
        }
        // An excluded object is asked for state 0 although its groups are wanted, and it does not
        // hold back the ready result.
        obj->SetRequestedState(obj->IsExcluded() ? 0 : 2);
        if (!obj->IsExcluded() && !(obj->GetRes() && obj->GetRes()->IsReady())) ready = false;
      } else if (r.inList) {
        // The record stays linked so that Update can carry the object down to the requested state;
        // it leaves the list when it is no longer busy.
        obj->SetRequestedState(0);
      }
    }
  }
  // When the mask has not changed, the answer rests only on whether resources are still queued.
  return ready && resList_.head == nullptr;
}

bool WorldBlockObj::Update(tl_float32 dt, bool restricted, tl_int32& updatedResources, tl_int32& resources) {
  resources += resCount_;
  // The queue is detached and rebuilt from the resources whose Step asks for another turn. The
  // link is read and cleared before Step, so the resource can be queued afresh.
  ObjRes* list = resList_.head;
  resList_.head = nullptr;
  while (list) {
    ObjRes* res = list;
    list = res->GetNextQueued();
    res->SetNextQueued(nullptr);
    if (res->Step(dt)) {
      res->SetNextQueued(resList_.head);
      resList_.head = res;
      ++updatedResources;
    }
  }
  ObjActivationRecord* r = active_;
  active_ = nullptr;
  post_ = nullptr;
  while (r) {
    ObjActivationRecord* next = r->next;
    ObjIns* obj = r->object;
    // True sends the object to the post list, and its DrawUpdate then waits for PostUpdate.
    // Otherwise it is drawn now and stays active only while busy.
    if (obj->Update(dt, restricted)) {
      r->next = post_;
      post_ = r;
    } else {
      obj->DrawUpdate(dt);
      if (obj->IsBusy()) {
        r->next = active_;
        active_ = r;
      } else {
        r->next = nullptr;
        // Clearing the flag lets ApplyDrawGroups link the record again later.
        r->inList = 0;
      }
    }
    r = next;
  }
  return post_ != nullptr;
}

void WorldBlockObj::PostUpdate(tl_float32 dt) {
  // Must follow an Update that returned true, before the next Update. That one empties `post_`,
  // and records still on it would be marked as listed while being on no list.
  ObjActivationRecord* r = post_;
  post_ = nullptr;
  while (r) {
    ObjActivationRecord* next = r->next;
    ObjIns* obj = r->object;
    obj->PostUpdate(dt);
    obj->DrawUpdate(dt);
    if (obj->IsBusy()) {
      r->next = active_;
      active_ = r;
    } else {
      r->next = nullptr;
      r->inList = 0;
    }
    r = next;
  }
}

void WorldBlockObj::AddPendingBreak(ObjIns* obj) {
  BreakList& l = breaks_[0];
  // The array starts at 8 handles and doubles when full. If growing fails, the new break is
  // dropped and the old array stays intact.
  if (l.count == l.capacity) {
    const tl_int32 cap = l.capacity ? l.capacity * 2 : 8;
    auto* grown = static_cast<tl_int32*>(WorldFeatureAlloc(sizeof(tl_int32) * static_cast<tl_size>(cap), 4));
    if (!grown) return;
    if (l.count) std::memcpy(grown, l.handles, sizeof(tl_int32) * static_cast<tl_size>(l.count));
    WorldFeatureFree(l.handles);
    l.handles = grown;
    l.capacity = cap;
  }
  l.handles[l.count++] = obj->GetHandle();
}

tl_int32 WorldBlockObj::GetPendingBreakCount(tl_int32 slot) const {
  return slot >= 0 && slot < 4 ? breaks_[slot].count : 0;
}

tl_int32 WorldBlockObj::ShiftPendingBreaks(tl_int32* sent, tl_int32 capacity) {
  // Ages the breaks by one slot and hands out the oldest. A break added to slot 0 reaches slot 3
  // after three calls and leaves on the fourth. With a null `sent`, slot 3 is simply discarded.
  BreakList& last = breaks_[3];
  const tl_int32 n = sent ? std::min(last.count, capacity) : 0;
  if (n > 0) std::memcpy(sent, last.handles, sizeof(tl_int32) * static_cast<tl_size>(n));
  WorldFeatureFree(last.handles);
  breaks_[3] = breaks_[2];
  breaks_[2] = breaks_[1];
  breaks_[1] = breaks_[0];
  // The copies above moved the array pointers, so slot 0 is reset; otherwise slots 0 and 1 would
  // own the same array.
  breaks_[0] = BreakList();
  return n;
}

void WorldBlockObj::ForEachActive(void (*fn)(ObjIns&, void*), void* user) {
  // The next link is read after the callback, so the callback must not relink or free the record.
  for (ObjActivationRecord* r = active_; r; r = r->next) fn(*r->object, user);
}

bool WorldBlockObj::HoldForReload(const char* modelName) {
  ObjLinks& links = GetObjLinks();
  bool settled = true;
  for (tl_int32 i = 0; i < count_; ++i) {
    ObjIns& obj = objects_[i];
    ObjRes* res = obj.GetRes();
    if (!res || !SameName(res->GetModelName().c_str(), modelName)) continue;
    // The hold is set again on each call. The model counts as settled once its objects are in
    // state 0, its resource has no users and the binder is no longer known. A block without the
    // model is settled at once.
    obj.SetByteE(static_cast<tl_uint8>(obj.GetByteE() | ObjIns::kHeldForReload));
    if (obj.GetInstanceState() != 0 || res->GetUseCount() != 0 || links.IsBinderKnown(*res)) settled = false;
  }
  return settled;
}

void WorldBlockObj::FinishReload(const char* modelName) {
  for (tl_int32 i = 0; i < count_; ++i) {
    ObjIns& obj = objects_[i];
    ObjRes* res = obj.GetRes();
    if (!res || !SameName(res->GetModelName().c_str(), modelName)) continue;
    // Clears only the hold bit and leaves the other bits of the byte alone.
    obj.SetByteE(static_cast<tl_uint8>(obj.GetByteE() & ~ObjIns::kHeldForReload));
  }
}

// ---- WorldAreaObj

bool WorldAreaObj::ApplyDrawGroups() {
  bool ready = true;
  // The call stands left of &&, so each block is still applied after an earlier one was not ready.
  // The other order would skip the rest.
  for (tl_int32 i = 0; i < count_; ++i) ready = first_[i].ApplyDrawGroups() && ready;
  return ready;
}

tl_int32 WorldAreaObj::FindObjHandleByEntityId(tl_int32 entityId) const {
  for (tl_int32 i = 0; i < count_; ++i) {
    const tl_int32 h = first_[i].FindObjHandleByEntityId(entityId);
    if (h != -1) return h;
  }
  return -1;
}

// ---- WorldObjManImp

WorldObjManImp::WorldObjManImp(WorldInfo* world) : world_(world) {
  if (!world) return;
  areaCount_ = world->GetAreaCount();
  blockCount_ = world->GetBlockCount();
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    WorldBlockInfo* info = world->GetBlockInfo(b);
    WorldAreaObj* area = nullptr;
    for (tl_int32 a = 0; a < areaCount_; ++a) {
      if (world->GetAreaInfo(a) == info->GetArea()) area = &areas_[a];
    }
    blocks_[b].Init(info, area);
  }
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    WorldAreaInfo* info = world->GetAreaInfo(a);
    const tl_int32 top = info->GetWorldBlockIndexTop();
    // An area's blocks are one run in `blocks_`, so the area needs just the first block and a
    // count.
    areas_[a].Init(info, top >= 0 && top < blockCount_ ? &blocks_[top] : nullptr, info->GetBlockCount());
  }
  if (GameMan* game = GameMan::GetInstance()) BuildDebugPage(game->GetDebugParent(0));
}

// The count is clamped to the range from 0 to kWorldMaxBlocks.
WorldObjManImp::WorldObjManImp(tl_int32 blockCount)
    : blockCount_(blockCount < 0 ? 0 : blockCount > kWorldMaxBlocks ? kWorldMaxBlocks : blockCount) {}

WorldObjManImp::~WorldObjManImp() {
  for (tl_int32 b = 0; b < blockCount_; ++b) blocks_[b].ReleaseObjects();
  RemoveDebugPage();
  // Only the installed manager clears the pointer; destroying another one leaves it alone.
  if (instance_ == this) instance_ = nullptr;
}

void WorldObjManImp::CreateBlockObjects(tl_int32 blockIndex, void* breakobj) {
  if (WorldBlockObj* b = GetBlock(blockIndex)) b->CreateObjects(breakobj);
}

void WorldObjManImp::ReleaseBlockObjects(tl_int32 blockIndex) {
  if (WorldBlockObj* b = GetBlock(blockIndex)) b->ReleaseObjects();
}

ObjIns* WorldObjManImp::GetObjInsByHandle(tl_int32 handle) {
  // Object handles are never negative: -1 is none, and any other negative value (from a
  // packet or a script) must not be masked down to some live object.
  if (handle < 0) return nullptr;
  const tl_uint32 h = static_cast<tl_uint32>(handle);
  // The reverse of the packing in CreateObjects: 0x20300005 gives block 3 and index 5.
  WorldBlockObj* block = GetBlock(static_cast<tl_int32>((h >> 20) & 0xFF));
  return block ? block->GetObjIns(static_cast<tl_int32>(h & 0xFFFFF)) : nullptr;
}

ObjIns* WorldObjManImp::GetObjIns(tl_int32 blockIndex, tl_int32 index) {
  WorldBlockObj* block = GetBlock(blockIndex);
  return block ? block->GetObjIns(index) : nullptr;
}

ObjIns* WorldObjManImp::FindLiveObjIns(const void* object) {
  if (!object) return nullptr;
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    WorldBlockObj& block = blocks_[b];
    for (tl_int32 i = 0; i < block.GetObjCount(); ++i) {
      ObjIns* obj = block.GetObjIns(i);
      // Only addresses are compared and the argument is never dereferenced, so a pointer to an
      // object that may be gone can be tested. A newer object at the same address also matches.
      if (obj == object) return obj;
    }
  }
  return nullptr;
}

tl_int32 WorldObjManImp::FindObjHandleByEntityId(tl_int32 entityId) const {
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    const tl_int32 h = areas_[a].FindObjHandleByEntityId(entityId);
    if (h != -1) return h;
  }
  return -1;
}

ObjIns* WorldObjManImp::FindObjAtHeight(tl_int32 blockIndex, const Vec4& point) {
  WorldBlockObj* block = GetBlock(blockIndex);
  return block ? block->FindObjAtHeight(point) : nullptr;
}

void WorldObjManImp::AddPendingBreak(ObjIns* obj) {
  if (!obj) return;
  // The break goes to the block named by the object itself and waits there until Update has aged
  // it.
  if (WorldBlockObj* block = GetBlock(obj->GetBlockIndex())) block->AddPendingBreak(obj);
}

bool WorldObjManImp::ApplyDrawGroups() {
  bool ready = true;
  for (tl_int32 a = 0; a < areaCount_; ++a) ready = areas_[a].ApplyDrawGroups() && ready;
  return ready;
}

namespace {
// Every block in area order: each area's blocks, or the blocks alone when the manager
// was made from a count.
template <class F>
void ForEachBlock(tl_int32 areaCount, WorldAreaObj* areas, tl_int32 blockCount, WorldBlockObj* blocks, F f) {
  if (areaCount == 0) {
    for (tl_int32 b = 0; b < blockCount; ++b) f(blocks[b]);
    return;
  }
  for (tl_int32 a = 0; a < areaCount; ++a) {
    for (tl_int32 b = 0; b < areas[a].GetBlockCount(); ++b) f(*areas[a].GetBlock(b));
  }
}
}  // namespace

void WorldObjManImp::Update(tl_float32 dt, bool restricted) {
  needsPost_ = 0;
  for (tl_int32& c : counters_) c = 0;
  ReceiveAnimSyncPackets();
  ReceiveBreakPackets();
  // Breaks are sent three updates after they happened.
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    const tl_int32 pending = blocks_[b].GetPendingBreakCount(3);
    // An empty oldest slot must still be shifted, or the younger breaks would never age.
    if (!pending) {
      blocks_[b].ShiftPendingBreaks(nullptr, 0);
      continue;
    }
    std::vector<tl_int32> sent(static_cast<size_t>(pending));
    const tl_int32 n = blocks_[b].ShiftPendingBreaks(sent.data(), pending);
    blocks_[b].SendBreaks(sent.data(), n);
    if (sender_ && n > 0) sender_(sent.data(), n, senderUser_);
  }
  ForEachBlock(areaCount_, areas_, blockCount_, blocks_, [&](WorldBlockObj& block) {
    block.SyncUpdate(dt);
    // One block with post work is enough to make PostUpdate run for all blocks.
    if (block.Update(dt, restricted, counters_[0], counters_[1])) needsPost_ = 1;
  });
}

void WorldObjManImp::PostUpdate(tl_float32 dt) {
  // Blocks with an empty post list pass through quickly, but their SyncPostUpdate still runs.
  // SendAnimSync below does not depend on the flag.
  if (needsPost_) {
    ++postRuns_;
    ForEachBlock(areaCount_, areas_, blockCount_, blocks_, [&](WorldBlockObj& block) {
      block.PostUpdate(dt);
      block.SyncPostUpdate(dt);
    });
  }
  for (tl_int32 b = 0; b < blockCount_; ++b) blocks_[b].SendAnimSync();
}

void WorldObjManImp::OnPhysicsStep() {
  // The count gathered since the last step is taken and the counter starts again. Integer division
  // turns it into a level, so anything below kDebrisPerLevel is level 0.
  debrisPrevious_ = debrisCount_;
  debrisCount_ = 0;
  const tl_int32 level = debrisPrevious_ / kDebrisPerLevel;
  if (level == debrisLevel_) return;
  debrisLevel_ = level;
  // A fall to level 0 is remembered but not passed to the objects; other changes go to the active
  // ones.
  if (level <= 0) return;
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    blocks_[b].ForEachActive([](ObjIns& obj, void* user) { obj.ApplyDebrisLevel(*static_cast<tl_int32*>(user)); },
                             &debrisLevel_);
  }
}

void WorldObjManImp::RequestModelReload(const char* modelName) {
  if (!modelName) return;
  bool listed = false;
  for (tl_int32 i = 0; i < reloadCount_; ++i) listed = listed || SameName(reloadNames_[i].c_str(), modelName);
  // With the list full the name is dropped, yet the timeout below starts again for the names
  // already waiting.
  if (!listed && reloadCount_ < kReloadCapacity) reloadNames_[reloadCount_++] = FixedName(modelName);
  reloadTimeout_ = 10.0f;
}

void WorldObjManImp::RequestReloadOfFile(const tl_wchar* fileName) {
  if (!fileName) return;
  // Collected first, then requested once each.
  std::vector<std::string> names;
  for (tl_int32 b = 0; b < blockCount_; ++b) {
    for (tl_int32 i = 0; i < blocks_[b].GetResCount(); ++i) {
      const ObjRes* res = blocks_[b].GetRes(i);
      if (!res || !res->UsesFile(fileName)) continue;
      const std::string name = res->GetModelName().c_str();
      bool seen = false;
      // Blocks can hold resources of the same model, so names are compared without case before
      // being added.
      for (const std::string& n : names) seen = seen || SameName(n.c_str(), name.c_str());
      if (!seen) names.push_back(name);
    }
  }
  for (const std::string& n : names) RequestModelReload(n.c_str());
}

bool WorldObjManImp::StepModelReload(tl_float32 dt) {
  if (reloadCount_ == 0) return true;
  reloadTimeout_ = std::max(reloadTimeout_ - dt, 0.0f);
  bool settled = true;
  for (tl_int32 i = 0; i < reloadCount_; ++i) {
    // HoldForReload stands left of && so that each block sets its holds even when another has not
    // settled.
    for (tl_int32 b = 0; b < blockCount_; ++b) settled = blocks_[b].HoldForReload(reloadNames_[i].c_str()) && settled;
  }
  // The timeout ends the wait even if something is still in use.
  return settled || reloadTimeout_ <= 0.0f;
}

// Ends the holds and empties the list. Until this runs, each StepModelReload sets the holds again.
void WorldObjManImp::FinishModelReload() {
  for (tl_int32 i = 0; i < reloadCount_; ++i) {
    for (tl_int32 b = 0; b < blockCount_; ++b) blocks_[b].FinishReload(reloadNames_[i].c_str());
    reloadNames_[i] = FixedName();
  }
  reloadCount_ = 0;
}

// ---- creation and the world's hooks

bool CreateWorldObjManImp(WorldInfo* world) {
  // An existing manager is kept and the given world is ignored.
  if (WorldObjManImp::GetInstance()) return true;
  void* block = WorldFeatureAlloc(sizeof(WorldObjManImp), alignof(WorldObjManImp));
  if (!block) return false;
  // The pointer is installed only after the constructor has finished.
  WorldObjManImp::SetInstance(new (block) WorldObjManImp(world));
  return true;
}

void DestroyWorldObjManImp() {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  if (!man) return;
  // Built by placement new, so the destructor is called by hand before the memory goes back to the
  // same allocator.
  man->~WorldObjManImp();
  WorldFeatureFree(man);
  WorldObjManImp::SetInstance(nullptr);
}

namespace {
bool ObjectsHook(void*, const WorldHookCall& call) {
  WorldObjManImp* man = WorldObjManImp::GetInstance();
  if (!man || !call.block || !call.block->GetInfo()) return true;
  const tl_int32 slot = call.block->GetInfo()->GetWorldBlockIndex();
  // One function serves both hooks: activation creates the block's objects and the other call
  // releases them. It returns true even when there is no manager or block.
  if (call.hook == kHookBlockObjectsActivate) {
    man->CreateBlockObjects(slot, call.block->GetBreakobjCap());
  } else {
    man->ReleaseBlockObjects(slot);
  }
  return true;
}
}  // namespace

void InstallWorldObjectHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockObjectsActivate] = &ObjectsHook;
  hooks.fn[kHookBlockObjectsRelease] = &ObjectsHook;
}

}  // namespace NS_ZARN
