/*
 * Maps particle type codes to sets of callbacks for the whole process and calls the one that suits
 * a given parameter block. Initialize creates the map, kinds are then added under their codes, and
 * the creation and description calls look up the block's code and pass their arguments on. A
 * missing map counts the same as an unknown code, so calls before Initialize or after Finalize
 * find nothing. The map object and its nodes both come from the heap given to Initialize.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"

#include <map>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"

namespace QFX {

namespace {

// A callback may be null: registration stores it unchecked, and each caller tests the one it
// needs.
struct ParticleEntry {
  FXParticleBlockCreateFunc createBlock;
  FXParticleCreateFunc create;
  FXParticleDescribeFunc describe;
  FXParticleHostCreateFunc createHost;
};

// Static storage, kept until the process ends.
alignas(FXParticleAppearanceRegistry) unsigned char g_particleStorage[sizeof(FXParticleAppearanceRegistry)];
FXParticleAppearanceRegistry* g_particleRegistry = nullptr;

const ParticleEntry* FindParticleEntry(tl_int32 code);

}  // namespace

struct FXParticleAppearanceRegistry::Map : std::map<tl_int32, ParticleEntry, std::less<tl_int32>,
                                                    TLKR::TLStdAllocator<std::pair<const tl_int32, ParticleEntry>>> {
  explicit Map(TLKR::TLAllocator* heap) : map(allocator_type(heap)) {}
};

namespace {

// The result points into a map node, so later registrations leave it valid; it dies with the map
// in Finalize.
const ParticleEntry* FindParticleEntry(tl_int32 code) {
  const FXParticleAppearanceRegistry::Map* map = FXParticleAppearanceRegistry::Get().map_;
  if (!map) return nullptr;
  auto it = map->find(code);
  return it == map->end() ? nullptr : &it->second;
}

tl_int32 ParticleCodeOf(const void* block) { return block ? *static_cast<const tl_int32*>(block) : 0; }

}  // namespace

FXParticleAppearanceRegistry& FXParticleAppearanceRegistry::Get() {
  if (!g_particleRegistry) {
    TLScopedLock lock(TLGetSingletonLock());
    if (!g_particleRegistry) g_particleRegistry = new (g_particleStorage) FXParticleAppearanceRegistry();
  }
  return *g_particleRegistry;
}

bool FXParticleAppearanceRegistry::Initialize(TLKR::TLAllocator* heap) {
  // A second call is refused while a map exists, which keeps the kinds registered so far; Finalize
  // has to run first.
  if (map_ || !heap) return false;
  void* memory = TLAllocate(sizeof(Map), 4, heap);
  if (!memory) return false;
  // Building the map can fail inside the transaction. The raw memory then goes back to its heap
  // and map_ is reset, so IsInitialized stays false.
  if (!TLKR::TLAllocationTransaction::Run([&] { map_ = new (memory) Map(heap); })) {
    TLDeallocateToHeap(memory, heap);
    map_ = nullptr;
    return false;
  }
  heap_ = heap;
  return true;
}

void FXParticleAppearanceRegistry::Finalize() {
  if (!map_) return;
  // The map was built in place, so its destructor, which frees the nodes, has to run before its
  // own memory is returned.
  map_->~Map();
  TLDeallocateToHeap(map_, heap_);
  map_ = nullptr;
  heap_ = nullptr;
}

bool FXRegisterParticleAppearance(tl_int32 code, FXParticleBlockCreateFunc createBlock, FXParticleCreateFunc create,
                                  FXParticleDescribeFunc describe, FXParticleHostCreateFunc createHost) {
  FXParticleAppearanceRegistry::Map* map = FXParticleAppearanceRegistry::Get().map_;
  // The first registration of a code wins: a repeat returns false and leaves the stored callbacks
  // as they are.
  if (!map || map->find(code) != map->end()) return false;
  return TLKR::TLAllocationTransaction::Run([&] {
    map->emplace(code, ParticleEntry{createBlock, create, describe, createHost});
  });
}

bool FXIsParticleAppearanceRegistered(tl_int32 code) { return FindParticleEntry(code) != nullptr; }

bool FXParticleAppearanceBuildsBlocks(tl_int32 code) {
  const ParticleEntry* e = FindParticleEntry(code);
  // A code can be registered and still give false here, when its createBlock is null.
  return e && e->createBlock;
}

FXClusterPart* FXCreateParticleAppearanceParamBlock(tl_int32 code, FXParamSet* params, TLKR::TLAllocator* heap) {
  const ParticleEntry* e = FindParticleEntry(code);
  return e && e->createBlock ? e->createBlock(params, heap) : nullptr;
}

void* FXCreateParticleAppearance(const void* block, const void* resources, void* particle, TLKR::TLAllocator* heap) {
  // ParticleCodeOf turns a null block into code 0, which could itself be registered, so null is
  // refused before the lookup.
  if (!block) return nullptr;
  const ParticleEntry* e = FindParticleEntry(ParticleCodeOf(block));
  return e && e->create ? e->create(block, resources, particle, heap) : nullptr;
}

tl_uint32 FXDescribeParticleAppearanceResources(const void* block, const void* source, tl_uint32 offset,
                                                tl_uint32* word1, tl_uint32* word2) {
  if (!block) return 0;
  const ParticleEntry* e = FindParticleEntry(ParticleCodeOf(block));
  return e && e->describe ? e->describe(block, source, offset, word1, word2) : 0;
}

FXAppearanceHost* FXCreateParticleAppearanceHost(const void* block, TLKR::TLAllocator* heap) {
  if (!block) return nullptr;
  const ParticleEntry* e = FindParticleEntry(ParticleCodeOf(block));
  return e && e->createHost ? e->createHost(block, heap) : nullptr;
}

}  // namespace QFX
