// Entities and their seeds. Everything the graphics thread draws with is an entity,
// known to the game thread only by its handle. The game thread builds a seed in place
// in the command stream; the graphics thread asks the seed to build the entity and files
// it under the handle. Later packets for the handle reach DispatchCommand, which routes
// game codes (bit 15) to ExecuteGameCommand and engine codes by bits 13-14 to
// ExecuteCommand (0), ExecuteCommand2000, ExecuteCommand4000; 0x6000 is refused.
//
// The base command set (codes 2 to 18) patches memory the graphics thread reads
// (addresses are 8-byte fields at 8-byte alignment), adds (15) and releases (16)
// references. The entity dies with its last reference: its handle is freed, then it is
// destroyed and its memory returns to the system's entity pool (HGEntityPool.h), which
// takes its blocks from the system's heap. Entities live on the graphics thread only
// and have no lock.
#pragma once

#include <cstddef>
#include <typeinfo>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLHG {

class HGCommandReader;
class HGSystem;

// The heap entities of a system come from.
TLKR::TLAllocator* HGGetEntityHeap(HGSystem* system);
// Entity memory: from the system's entity pool (the heap itself for a system without
// one); null when there is no memory. The free takes a block from either.
void* HGAllocateEntityMemory(HGSystem* system, tl_size size, tl_size alignment);
void HGFreeEntityMemory(HGSystem* system, void* block);

class HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity(HGSystem* owner, tl_uint32 handle) : owner_(owner), handle_(handle) {}
  virtual ~HGEntity() {}
  HGEntity(const HGEntity&) = delete;
  HGEntity& operator=(const HGEntity&) = delete;

  virtual bool DispatchCommand(tl_uint32 code, HGCommandReader* reader);
  virtual bool DispatchEngineCommand(tl_uint32 code, HGCommandReader* reader);
  virtual bool ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader);
  virtual bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader);
  virtual bool ExecuteCommand2000(tl_uint32 code, HGCommandReader* reader);
  virtual bool ExecuteCommand4000(tl_uint32 code, HGCommandReader* reader);

  void AddReference() { ++referenceCount_; }
  // Drops one reference; at zero the handle is freed and the entity destroyed.
  void Release() {
    if (--referenceCount_ > 0) return;
    Destroy();
  }

  // Which of the routing slots the entity's class leaves as the base class has them. A
  // caller that finds DispatchCommand and DispatchEngineCommand plain may route a
  // command itself (the same steps, calling the class's own handlers), and one that
  // finds ExecuteCommand plain too may run the base set on its own copy of the reader.
  // Every object of one class (one virtual table) gives the same answer.
  struct Routing {
    bool plainDispatch = false;  // DispatchCommand and DispatchEngineCommand
    bool plainExecute = false;   // ExecuteCommand
    bool plainGame = false;      // ExecuteGameCommand
  };
  Routing GetRouting() const;

  HGSystem* GetOwner() const { return owner_; }
  tl_uint32 GetHandle() const { return handle_; }
  tl_int32 GetReferenceCount() const { return referenceCount_; }

 private:
  // The last reference went: frees the handle, destroys the entity, returns its memory.
  void Destroy();

  HGSystem* owner_;
  tl_uint32 handle_;
  tl_int32 referenceCount_ = 1;
};

// dynamic_cast<T*>(object), with the answers for the last few classes of object the
// calling thread asked about remembered: a plan run asks the same few questions of the
// same few classes for every node and draw, and a fresh cast compares class names all
// the way up. An answer depends only on the object's class (the class object of its
// virtual table), which also decides where the T part lies within it.
template <class T, class From>
T* HGRememberedCast(From* object) {
  if (!object) return nullptr;
  struct Answer {
    const std::type_info* type;
    std::ptrdiff_t offset;  // of the T part from the From part
    bool isT;
  };
  static constexpr unsigned kAnswers = 16;
  static thread_local Answer answers[kAnswers] = {};
  static thread_local unsigned next = 0;
  const std::type_info* type = &typeid(*object);
  char* at = reinterpret_cast<char*>(object);
  for (const Answer& a : answers) {
    if (a.type == type) return a.isT ? reinterpret_cast<T*>(at + a.offset) : nullptr;
  }
  T* cast = dynamic_cast<T*>(object);
  answers[next++ % kAnswers] = Answer{type, cast ? reinterpret_cast<char*>(cast) - at : 0, cast != nullptr};
  return cast;
}

// The remembered cast of an entity.
template <class T>
T* HGEntityCast(HGEntity* entity) {
  return HGRememberedCast<T, HGEntity>(entity);
}

class HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntitySeed() {}
  // Never run on a seed in a command stream: the stream's memory is simply reused.
  virtual ~HGEntitySeed() {}
  // The entity for the handle, or null when the system's heap gives no memory.
  virtual HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle);

 protected:
  // Allocates an E from the system's entity memory (alignment 16) and constructs it
  // with the system, the handle and the further arguments; null when there is no
  // memory. An entity whose constructor throws is freed before the exception leaves.
  template <class E, class... Args>
  static E* MakeEntity(HGSystem* system, tl_uint32 handle, Args&&... args) {
    void* block = HGAllocateEntityMemory(system, sizeof(E), alignof(E) > 16 ? alignof(E) : 16);
    if (!block) return nullptr;
    try {
      return ::new (block) E(system, handle, static_cast<Args&&>(args)...);
    } catch (...) {
      HGFreeEntityMemory(system, block);
      throw;
    }
  }
};

}  // namespace TLHG
