// The engine's shared pointer: an object shared by several holders and destroyed with
// the last of them. It keeps the allocator that frees the object, the allocator that
// frees the reference block, the reference block (a do-nothing lock, the use count and
// the weak count) and the object. Copies share the block and count one use each.
#pragma once

#include <new>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLUT {

template <class T>
class TLSharedPtr {
  struct ReferenceBlock {
    TLKR::TLDummySyncObject lock;
    tl_int32 uses;
    tl_int32 weaks;
  };
  static constexpr const char* kSource = "ClassLibrary/Core/Util/Include/tessaline2/Core/Util/TLSharedPtr";

 public:
  TLSharedPtr() {}
  TLSharedPtr(const TLSharedPtr& other)
      : objectAllocator_(other.objectAllocator_),
        blockAllocator_(other.blockAllocator_),
        block_(other.block_),
        object_(other.object_) {
    if (block_) {
      block_->lock.Lock(TLKR::kTLInfinite);
      ++block_->uses;
      block_->lock.Unlock();
    }
  }
  TLSharedPtr& operator=(const TLSharedPtr& other) {
    if (this != &other && block_ != other.block_) {
      TLSharedPtr copy(other);
      Reset();
      Swap(copy);
    }
    return *this;
  }
  ~TLSharedPtr() { Reset(); }

  // Takes ownership of the object: it is destroyed and freed through objectAllocator
  // (by its address when null) with the last holder; the reference block comes from
  // blockAllocator (the default heap when null). A holder that already shares an object
  // must be reset first. A null object leaves the holder empty.
  void Reset(T* object, TLKR::TLAllocator* objectAllocator, TLKR::TLAllocator* blockAllocator) {
    if (block_) TLPanic(kSource, __LINE__, "logical error. sharing information not null.");
    if (!object) return;
    if (!blockAllocator) blockAllocator = TLGetDefaultHeap();
    void* memory = TLAllocate(sizeof(ReferenceBlock), alignof(ReferenceBlock), blockAllocator);
    if (!memory) {
      Destroy(object, objectAllocator);
      TLPanic(kSource, __LINE__, "Out of Memory");
    }
    block_ = new (memory) ReferenceBlock{TLKR::TLDummySyncObject(), 1, 0};
    objectAllocator_ = objectAllocator;
    blockAllocator_ = blockAllocator;
    object_ = object;
  }

  // Drops this holder's use; the last use destroys the object, and the block with it
  // when no weak reference remains.
  void Reset() {
    if (!block_) return;
    ReferenceBlock* block = block_;
    T* object = object_;
    TLKR::TLAllocator* objectAllocator = objectAllocator_;
    TLKR::TLAllocator* blockAllocator = blockAllocator_;
    block_ = nullptr;
    object_ = nullptr;
    objectAllocator_ = blockAllocator_ = nullptr;
    block->lock.Lock(TLKR::kTLInfinite);
    const tl_int32 uses = --block->uses;
    block->lock.Unlock();
    if (uses != 0) return;
    Destroy(object, objectAllocator);
    if (block->weaks == 0) {
      block->~ReferenceBlock();
      TLDeallocateToHeap(block, blockAllocator);
    }
  }

  void Swap(TLSharedPtr& other) {
    std::swap(objectAllocator_, other.objectAllocator_);
    std::swap(blockAllocator_, other.blockAllocator_);
    std::swap(block_, other.block_);
    std::swap(object_, other.object_);
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  tl_int32 GetUseCount() const { return block_ ? block_->uses : 0; }

 private:
  static void Destroy(T* object, TLKR::TLAllocator* allocator) {
    if (allocator) {
      TLDeleteToHeap(object, allocator);
    } else {
      TLDelete(object);
    }
  }

  TLKR::TLAllocator* objectAllocator_ = nullptr;
  TLKR::TLAllocator* blockAllocator_ = nullptr;
  ReferenceBlock* block_ = nullptr;
  T* object_ = nullptr;
};

}  // namespace TLUT
