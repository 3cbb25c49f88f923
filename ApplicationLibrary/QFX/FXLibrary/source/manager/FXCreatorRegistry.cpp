/*
 * Keeps three maps from a numeric type id to creation functions, for emitters, movements and
 * objects, and sends each creation or draw-data call to the function stored under its id. The maps
 * hang off one registry object that GetInstance builds on first use, but they exist only between
 * Initialize and Shutdown. Outside that span registration answers false and lookups find nothing.
 * The free functions share two helpers: Insert fills a map, and Find returns the entry or null,
 * which the callers turn into null, false or 0.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"

#include <cstdlib>
#include <map>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"

namespace QFX {

namespace {

// Either pointer may be stored as null; the creation functions test the one they need before
// calling it.
struct EmitterEntry {
  FXEmitterCreateFunc create;
  FXEmitterClusterCreateFunc createCluster;
};
struct MovementEntry {
  FXMovementCreateFunc create;
  FXMovementClusterCreateFunc createCluster;
};
struct ObjectEntry {
  FXObjectCreateFunc create;
  FXObjectClusterCreateFunc createCluster;
  FXObjectWriteDrawDataFunc writeDrawData;
  FXObjectExtraQueryFunc extraQuery;
};

template <class Entry>
using EntryMap = std::map<tl_int32, Entry, std::less<tl_int32>, TLKR::TLStdAllocator<std::pair<const tl_int32, Entry>>>;

// The singleton lives in static storage; an exit handler destroys it and flags it, so a
// later use builds it again.
alignas(FXCreatorRegistry) unsigned char g_storage[sizeof(FXCreatorRegistry)];
// Null both before the first use and after DestroyRegistry, which is what lets GetInstance build
// again in the same storage.
FXCreatorRegistry* g_registry = nullptr;

// Shutdown must come before the destructor: the registry holds plain map pointers, so destroying
// it alone would free none of the maps.
void DestroyRegistry() {
  if (!g_registry) return;
  g_registry->Shutdown();
  g_registry->~FXCreatorRegistry();
  g_registry = nullptr;
}

// Memory and construction are separate steps, so either can fail alone. If the transaction reports
// failure, the raw block goes back to the heap and the caller sees null, as when the allocation
// itself fails.
template <class Map>
Map* MakeMap(TLKR::TLAllocator* heap) {
  void* memory = TLAllocate(sizeof(Map), 4, heap);
  if (!memory) return nullptr;
  Map* map = nullptr;
  if (!TLKR::TLAllocationTransaction::Run([&] { map = new (memory) Map(heap); })) {
    TLDeallocateToHeap(memory, heap);
    return nullptr;
  }
  return map;
}

// Takes the pointer by reference to null it, since IsInitialized and Initialize judge the
// registry's state by these pointers. A null map is skipped, so a partly built set can be cleaned
// up.
template <class Map>
void DestroyMap(Map*& map, TLKR::TLAllocator* heap) {
  if (!map) return;
  map->~Map();
  TLDeallocateToHeap(map, heap);
  map = nullptr;
}

// The first registration of an id wins. Registering id 7 twice answers true, then false, and the
// first functions stay in place.
template <class Map, class Entry>
bool Insert(Map* map, tl_int32 id, const Entry& entry) {
  if (!map || map->find(id) != map->end()) return false;
  // Adding an entry allocates a map node, so running out of memory here becomes a false result.
  return TLKR::TLAllocationTransaction::Run([&] { map->emplace(id, entry); });
}

// The result points into the map's own node. Later insertions don't move it, but it dies with the
// map in Shutdown.
template <class Map>
const auto* Find(const Map* map, tl_int32 id) {
  if (!map) return static_cast<const typename Map::mapped_type*>(nullptr);
  auto it = map->find(id);
  return it == map->end() ? static_cast<const typename Map::mapped_type*>(nullptr) : &it->second;
}

tl_int32 IdOf(const void* typeRecord) { return typeRecord ? *static_cast<const tl_int32*>(typeRecord) : 0; }

}  // namespace

// A named type derived from the map lets the header declare it without the map's definition. The
// constructor hands the heap to the allocator, so the nodes come from the same heap as the map
// object.
struct FXCreatorRegistry::EmitterMap : EntryMap<EmitterEntry> {
  explicit EmitterMap(TLKR::TLAllocator* heap) : EntryMap<EmitterEntry>(allocator_type(heap)) {}
};
struct FXCreatorRegistry::MovementMap : EntryMap<MovementEntry> {
  explicit MovementMap(TLKR::TLAllocator* heap) : EntryMap<MovementEntry>(allocator_type(heap)) {}
};
struct FXCreatorRegistry::ObjectMap : EntryMap<ObjectEntry> {
  explicit ObjectMap(TLKR::TLAllocator* heap) : EntryMap<ObjectEntry>(allocator_type(heap)) {}
};

FXCreatorRegistry& FXCreatorRegistry::GetInstance() {
  if (!g_registry) {
    TLScopedLock lock(TLGetSingletonLock());
    // Tested again under the lock, because another thread may have built the registry while this
    // one waited.
    if (!g_registry) {
      g_registry = new (g_storage) FXCreatorRegistry();
      std::atexit(&DestroyRegistry);
    }
  }
  return *g_registry;
}

// All three maps are attempted before the check. If only movements_ fails, the other two are
// destroyed and heap_ is reset, so a later call starts from the empty state.
bool FXCreatorRegistry::Initialize(TLKR::TLAllocator* heap) {
  if (emitters_ || movements_ || objects_ || !heap) return false;
  heap_ = heap;
  emitters_ = MakeMap<EmitterMap>(heap);
  movements_ = MakeMap<MovementMap>(heap);
  objects_ = MakeMap<ObjectMap>(heap);
  if (emitters_ && movements_ && objects_) return true;
  DestroyMap(emitters_, heap);
  DestroyMap(movements_, heap);
  DestroyMap(objects_, heap);
  heap_ = nullptr;
  return false;
}

void FXCreatorRegistry::Shutdown() {
  if (!IsInitialized()) return;
  DestroyMap(emitters_, heap_);
  DestroyMap(movements_, heap_);
  DestroyMap(objects_, heap_);
  // Cleared last, as each DestroyMap above needs the heap. Initialize can then run again, even
  // with a different heap.
  heap_ = nullptr;
}

bool FXCreatorRegistry::IsInitialized() const { return emitters_ && movements_ && objects_; }

bool FXRegisterEmitterCreator(tl_int32 id, FXEmitterCreateFunc create, FXEmitterClusterCreateFunc createCluster) {
  return Insert(FXCreatorRegistry::GetInstance().emitters_, id, EmitterEntry{create, createCluster});
}

bool FXRegisterMovementCreator(tl_int32 id, FXMovementCreateFunc create, FXMovementClusterCreateFunc createCluster) {
  return Insert(FXCreatorRegistry::GetInstance().movements_, id, MovementEntry{create, createCluster});
}

bool FXRegisterObjectCreator(tl_int32 id, FXObjectCreateFunc create, FXObjectClusterCreateFunc createCluster,
                             FXObjectWriteDrawDataFunc writeDrawData, FXObjectExtraQueryFunc extraQuery) {
  return Insert(FXCreatorRegistry::GetInstance().objects_, id,
                ObjectEntry{create, createCluster, writeDrawData, extraQuery});
}

// True for a registered id even if its functions are null, so a true answer does not promise that
// creation succeeds.
bool FXIsEmitterType(tl_int32 id) { return Find(FXCreatorRegistry::GetInstance().emitters_, id) != nullptr; }
bool FXIsMovementType(tl_int32 id) { return Find(FXCreatorRegistry::GetInstance().movements_, id) != nullptr; }
bool FXIsObjectType(tl_int32 id) { return Find(FXCreatorRegistry::GetInstance().objects_, id) != nullptr; }

FXClusterPart* FXCreateEmitter(void* work, tl_int32 id, FXParamSet* overrides, TLKR::TLAllocator* heap) {
  const EmitterEntry* e = Find(FXCreatorRegistry::GetInstance().emitters_, id);
  return e && e->create ? e->create(work, overrides, heap) : nullptr;
}

FXClusterPart* FXCreateMovement(tl_int32 id, FXParamSet* overrides, TLKR::TLAllocator* heap) {
  const MovementEntry* e = Find(FXCreatorRegistry::GetInstance().movements_, id);
  return e && e->create ? e->create(overrides, heap) : nullptr;
}

// The stored function takes overrides before work, the reverse of the emitter's order.
FXClusterPart* FXCreateObject(tl_int32 id, FXParamSet* overrides, void* work, TLKR::TLAllocator* heap) {
  const ObjectEntry* e = Find(FXCreatorRegistry::GetInstance().objects_, id);
  return e && e->create ? e->create(overrides, work, heap) : nullptr;
}

FXClusterPart* FXCreateClusterEmitter(const void* typeRecord, const void* clusterData, TLKR::TLAllocator* heap) {
  // Tested before IdOf, which gives 0 for a null record and would otherwise select whatever is
  // registered under id 0.
  if (!typeRecord) return nullptr;
  const EmitterEntry* e = Find(FXCreatorRegistry::GetInstance().emitters_, IdOf(typeRecord));
  return e && e->createCluster ? e->createCluster(typeRecord, clusterData, heap) : nullptr;
}

FXClusterPart* FXCreateClusterMovement(const void* typeRecord, const void* clusterData, TLKR::TLAllocator* heap) {
  if (!typeRecord) return nullptr;
  const MovementEntry* e = Find(FXCreatorRegistry::GetInstance().movements_, IdOf(typeRecord));
  return e && e->createCluster ? e->createCluster(typeRecord, clusterData, heap) : nullptr;
}

FXClusterPart* FXCreateClusterObject(const void* typeRecord, const void* clusterData, const void* extra,
                                     TLKR::TLAllocator* heap) {
  if (!typeRecord) return nullptr;
  const ObjectEntry* e = Find(FXCreatorRegistry::GetInstance().objects_, IdOf(typeRecord));
  return e && e->createCluster ? e->createCluster(typeRecord, clusterData, extra, heap) : nullptr;
}

// A result of 0 can mean a null record, an unknown id or no stored function, as well as a 0 from
// the function itself.
tl_uint32 FXWriteObjectDrawData(const void* typeRecord, const void* drawSource, tl_uint32 offset, tl_uint32* state1,
                                tl_uint32* state2) {
  if (!typeRecord) return 0;
  const ObjectEntry* e = Find(FXCreatorRegistry::GetInstance().objects_, IdOf(typeRecord));
  return e && e->writeDrawData ? e->writeDrawData(typeRecord, drawSource, offset, state1, state2) : 0;
}

tl_uint32 FXQueryObjectExtra(const void* typeRecord, TLKR::TLAllocator* heap) {
  if (!typeRecord) return 0;
  const ObjectEntry* e = Find(FXCreatorRegistry::GetInstance().objects_, IdOf(typeRecord));
  return e && e->extraQuery ? e->extraQuery(typeRecord, heap) : 0;
}

}  // namespace QFX
