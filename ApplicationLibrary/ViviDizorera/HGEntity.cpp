#include "ApplicationLibrary/ViviDizorera/HGEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityBaseCommands.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGEntity, "HGEntity");
TL_IMPLEMENT_RUNTIME_CLASS(HGEntitySeed, "HGEntitySeed");
TL_RUNTIME_CONSTRUCTOR(HGEntitySeed, "HGEntitySeed");

bool HGEntity::DispatchCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code & 0x8000u) return ExecuteGameCommand(code, reader);
  return DispatchEngineCommand(code, reader);
}

bool HGEntity::DispatchEngineCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code & 0x6000u) {
    case 0:
      return ExecuteCommand(code, reader);
    case 0x2000:
      return ExecuteCommand2000(code, reader);
    case 0x4000:
      return ExecuteCommand4000(code, reader);
    default:
      return false;
  }
}

bool HGEntity::ExecuteGameCommand(tl_uint32, HGCommandReader*) { return false; }
bool HGEntity::ExecuteCommand2000(tl_uint32, HGCommandReader*) { return false; }
bool HGEntity::ExecuteCommand4000(tl_uint32, HGCommandReader*) { return false; }

bool HGEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  return HGExecuteBaseCommand(this, code, *reader);
}

// Defined here, beside the entity's creation and end, so that both take them inline.
void* HGAllocateEntityMemory(HGSystem* system, tl_size size, tl_size alignment) {
  if (HGEntityPool* pool = system->GetEntityPool()) return pool->Allocate(size, alignment);
  return TLAllocate(size, alignment, system->GetHeap());
}

namespace {
// The free's steps, taken inline by the entity's end too.
[[gnu::always_inline]] inline void FreeEntityMemory(HGSystem* system, void* block) {
  if (HGEntityPool* pool = system->GetEntityPool()) {
    pool->Free(block);
  } else {
    TLDeallocateToHeap(block, system->GetHeap());
  }
}
}  // namespace

void HGFreeEntityMemory(HGSystem* system, void* block) { FreeEntityMemory(system, block); }

void HGEntity::Destroy() {
  // The handle is freed, the entity destroyed and its memory returned to its system.
  HGSystem* owner = owner_;
  void* block = dynamic_cast<void*>(this);
  owner->GetEntityManager()->FreeHandle(handle_);
  this->~HGEntity();
  FreeEntityMemory(owner, block);
}

// The address a routing slot of this object resolves to, beside the base class's own
// function (g++'s bound member function extension: the slot is read from the object's
// virtual table).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
HGEntity::Routing HGEntity::GetRouting() const {
  using Slot = bool (*)(HGEntity*, tl_uint32, HGCommandReader*);
  HGEntity* self = const_cast<HGEntity*>(this);
  Routing routing;
  routing.plainDispatch = reinterpret_cast<Slot>(self->*(&HGEntity::DispatchCommand)) ==
                              reinterpret_cast<Slot>(&HGEntity::DispatchCommand) &&
                          reinterpret_cast<Slot>(self->*(&HGEntity::DispatchEngineCommand)) ==
                              reinterpret_cast<Slot>(&HGEntity::DispatchEngineCommand);
  routing.plainExecute = reinterpret_cast<Slot>(self->*(&HGEntity::ExecuteCommand)) ==
                         reinterpret_cast<Slot>(&HGEntity::ExecuteCommand);
  routing.plainGame = reinterpret_cast<Slot>(self->*(&HGEntity::ExecuteGameCommand)) ==
                      reinterpret_cast<Slot>(&HGEntity::ExecuteGameCommand);
  return routing;
}
#pragma GCC diagnostic pop
#else
// Without the extension every command takes the virtual slots.
HGEntity::Routing HGEntity::GetRouting() const { return Routing{}; }
#endif

HGEntity* HGEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGEntity>(system, handle);
}

}  // namespace TLHG
