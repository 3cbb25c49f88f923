// The sound runtime: the heaps and pools the sound library allocates from, its own
// property store holding the sound configuration, and a whole-file reader. One record
// for the process, made on first use under the singleton lock.
#pragma once

#include "ClassLibrary/Core/Kernel/Heap/TLFastSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLSystemProperties;
namespace TLKR {
class TLAllocator;
class TLFastFixedAllocator;
}  // namespace TLKR

namespace TLVC {

typedef TLKR::TLFastSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> VCSmallObjectPool;

class VCRuntime {
 public:
  static VCRuntime* GetInstance();

  VCRuntime(const VCRuntime&) = delete;
  VCRuntime& operator=(const VCRuntime&) = delete;
  virtual ~VCRuntime();

  // The sound configuration (typed reads with defaults, "${key}" references expanded).
  TLSystemProperties& GetSettings() { return *settings_; }

  // Heap slots, set by the game before start-up; null means the heap is absent.
  TLKR::TLAllocator* GetObjectHeap() const { return objectHeap_; }
  TLKR::TLAllocator* GetPhysicalHeap() const { return physicalHeap_; }
  TLKR::TLAllocator* GetBankHeap() const { return bankHeap_; }
  TLKR::TLAllocator* GetDebugHeap() const { return debugHeap_ ? debugHeap_ : GetGeneralHeap(); }
  TLKR::TLAllocator* GetStreamFileHeap() const { return streamFileHeap_; }
  TLKR::TLAllocator* GetStreamDecodeHeap() const { return streamDecodeHeap_; }
  TLKR::TLAllocator* GetKitHeap() const { return kitHeap_; }
  TLKR::TLAllocator* GetPersistentHeap() const { return persistentHeap_; }
  // The containers, strings, the ring storage and the manager itself live here; the
  // engine's default heap serves while the game has set none.
  TLKR::TLAllocator* GetGeneralHeap() const;
  TLKR::TLAllocator* GetGeneralHeapSlot() const { return generalHeap_; }
  void SetObjectHeap(TLKR::TLAllocator* heap) { objectHeap_ = heap; }
  void SetPhysicalHeap(TLKR::TLAllocator* heap) { physicalHeap_ = heap; }
  void SetBankHeap(TLKR::TLAllocator* heap) { bankHeap_ = heap; }
  void SetGeneralHeap(TLKR::TLAllocator* heap) { generalHeap_ = heap; }
  void SetDebugHeap(TLKR::TLAllocator* heap) { debugHeap_ = heap; }
  void SetStreamFileHeap(TLKR::TLAllocator* heap) { streamFileHeap_ = heap; }
  void SetStreamDecodeHeap(TLKR::TLAllocator* heap) { streamDecodeHeap_ = heap; }
  // The kit heap: pool 0 (pool 1 when both heaps are the same) and the two fixed-block
  // pools of 336 and 624 bytes come from it.
  void SetKitHeap(TLKR::TLAllocator* heap);
  // The persistent heap: pool 1 (pool 0 when both heaps are the same).
  void SetPersistentHeap(TLKR::TLAllocator* heap);

  VCSmallObjectPool* GetPool0() const { return pool0_; }
  VCSmallObjectPool* GetPool1() const { return pool1_; }
  TLKR::TLFastFixedAllocator* GetFixedPool336() const { return fixed336_; }
  TLKR::TLFastFixedAllocator* GetFixedPool624() const { return fixed624_; }
  // Destroys the pools (a shared one once), each returned to its heap, and clears the
  // heap slots.
  void ReleasePools();

  // Reads the whole file at a virtual path into a block of heap (the general heap when
  // null). False for null arguments, a file that does not open or is empty, a failed
  // allocation or a short read; after a short read the block is freed again.
  bool LoadFile(const char* path, void** data, tl_uint32* size, TLKR::TLAllocator* heap = nullptr);
  bool LoadFile(const tl_wchar* path, void** data, tl_uint32* size, TLKR::TLAllocator* heap = nullptr);

 private:
  VCRuntime();
  static VCSmallObjectPool* NewPool(TLKR::TLAllocator* heap);
  static TLKR::TLFastFixedAllocator* NewFixedPool(TLKR::TLAllocator* heap, tl_uint32 blockSize);
  template <class Handle>
  bool LoadFrom(Handle& file, void** data, tl_uint32* size, TLKR::TLAllocator* heap);

  TLKR::TLAllocator* objectHeap_ = nullptr;
  TLKR::TLAllocator* physicalHeap_ = nullptr;
  TLKR::TLAllocator* bankHeap_ = nullptr;
  TLKR::TLAllocator* generalHeap_ = nullptr;
  TLKR::TLAllocator* debugHeap_ = nullptr;
  TLKR::TLAllocator* kitHeap_ = nullptr;
  TLKR::TLAllocator* streamFileHeap_ = nullptr;
  TLKR::TLAllocator* streamDecodeHeap_ = nullptr;
  TLKR::TLAllocator* persistentHeap_ = nullptr;
  VCSmallObjectPool* pool0_ = nullptr;
  VCSmallObjectPool* pool1_ = nullptr;
  TLKR::TLFastFixedAllocator* fixed336_ = nullptr;
  TLKR::TLFastFixedAllocator* fixed624_ = nullptr;
  TLSystemProperties* settings_;
};

}  // namespace TLVC
