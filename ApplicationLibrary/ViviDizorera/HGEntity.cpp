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

void HGEntity::Destroy() {
  HGSystem* owner = owner_;
  owner->GetEntityManager()->FreeHandle(handle_);
  void* block = dynamic_cast<void*>(this);
  this->~HGEntity();
  // HGFreeEntityMemory, in place.
  if (HGEntityPool* pool = owner->GetEntityPool()) {
    pool->Free(block);
  } else {
    TLDeallocateToHeap(block, owner->GetHeap());
  }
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
