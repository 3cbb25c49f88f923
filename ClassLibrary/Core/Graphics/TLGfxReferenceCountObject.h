// The base of the graphics objects (the device, its factory and every GPU resource):
// a reference-counted object that remembers the allocator it was made from and returns
// its memory there when its last reference goes. Objects are made by TLGfxMake with one
// reference for the caller.
#pragma once

#include <new>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace TLGR {

class TLGfxReferenceCountObject : public TLUT::TLReferenceCountObject {
 public:
  explicit TLGfxReferenceCountObject(TLKR::TLAllocator* allocator) : allocator_(allocator) {}
  void DeleteSelf() override {
    TLKR::TLAllocator* allocator = allocator_;
    void* block = dynamic_cast<void*>(this);
    this->~TLGfxReferenceCountObject();
    allocator->Free(block);
  }
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }

 private:
  TLKR::TLAllocator* allocator_;
};

// The default graphics allocator (null when none is set).
inline TLKR::TLAllocator* TLGfxDefaultAllocator() { return TLGlobalAllocatorSlots::GetAllocator(); }

// T made from the allocator (the default graphics allocator when null) with one
// reference for the caller; null when there is no allocator or no memory.
template <class T, class... Args>
T* TLGfxMake(TLKR::TLAllocator* allocator, Args&&... args) {
  if (!allocator) allocator = TLGfxDefaultAllocator();
  if (!allocator) return nullptr;
  void* block = allocator->AllocateAligned(sizeof(T), alignof(T));
  if (!block) return nullptr;
  T* object = new (block) T(allocator, std::forward<Args>(args)...);
  object->AddReference();
  return object;
}

// A reference slot: stores the object with a reference of its own, dropping the one it
// held (nothing changes when the object is the one held).
template <class T>
void TLSetReferenceSlot(T*& slot, T* object) {
  if (slot == object) return;
  if (slot) {
    T* old = slot;
    slot = nullptr;
    old->ReleaseReference();
  }
  slot = object;
  if (object) object->AddReference();
}

template <class T>
void TLClearReferenceSlot(T*& slot) {
  TLSetReferenceSlot(slot, static_cast<T*>(nullptr));
}

}  // namespace TLGR
