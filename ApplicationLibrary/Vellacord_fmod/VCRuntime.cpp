/*
 * Holds the sound library's process-wide heaps and the pools built on them, and loads whole files
 * into heap blocks. GetInstance creates the single runtime on first use. SetKitHeap and
 * SetPersistentHeap may come in either order and share one small-object pool when both name the
 * same heap, which ReleasePools has to respect. Both LoadFile forms open a handle and leave the
 * reading to LoadFrom.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"

#include <new>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLVC {

namespace {
VCRuntime* g_runtime = nullptr;
}

VCRuntime* VCRuntime::GetInstance() {
  // The lock covers both the test and the creation, so two threads arriving first together still
  // get one runtime.
  TLScopedLock guard(TLGetSingletonLock());
  // Lives to the end of the process, as a static record would.
  if (!g_runtime) g_runtime = new VCRuntime();
  return g_runtime;
}

VCRuntime::VCRuntime() : settings_(new TLSystemProperties(TLGetDefaultHeap())) {}

VCRuntime::~VCRuntime() {
  ReleasePools();
  delete settings_;
}

TLKR::TLAllocator* VCRuntime::GetGeneralHeap() const { return generalHeap_ ? generalHeap_ : TLGetDefaultHeap(); }

// Answers null for a null heap or a failed allocation, and the setters store that answer as it is,
// so a pool pointer can be null.
VCSmallObjectPool* VCRuntime::NewPool(TLKR::TLAllocator* heap) {
  if (!heap) return nullptr;
  void* block = TLAllocate(sizeof(VCSmallObjectPool), alignof(VCSmallObjectPool), heap);
  if (!block) return nullptr;
  return ::new (block) VCSmallObjectPool(heap, 4096, 176, 8, 16, 16, 4096);
}

TLKR::TLFastFixedAllocator* VCRuntime::NewFixedPool(TLKR::TLAllocator* heap, tl_uint32 blockSize) {
  if (!heap) return nullptr;
  void* block = TLAllocate(sizeof(TLKR::TLFastFixedAllocator), alignof(TLKR::TLFastFixedAllocator), heap);
  if (!block) return nullptr;
  return ::new (block) TLKR::TLFastFixedAllocator(heap, blockSize, 4096, 8, 4096);
}

void VCRuntime::SetKitHeap(TLKR::TLAllocator* heap) {
  kitHeap_ = heap;
  pool0_ = (heap && heap == persistentHeap_) ? pool1_ : NewPool(heap);
  // The kit's fixed-size blocks come from the kit heap whichever pool 0 is.
  fixed336_ = NewFixedPool(heap, 336);
  fixed624_ = NewFixedPool(heap, 624);
  // Until a persistent pool exists, pool 1 borrows pool 0. A later SetPersistentHeap with a
  // different heap gives it a pool of its own.
  if (!pool1_) pool1_ = pool0_;
}

void VCRuntime::SetPersistentHeap(TLKR::TLAllocator* heap) {
  persistentHeap_ = heap;
  pool1_ = (heap && heap == kitHeap_) ? pool0_ : NewPool(heap);
}

void VCRuntime::ReleasePools() {
  // Both pointers may name one pool, which must be deleted once and not twice.
  VCSmallObjectPool* shared = pool0_ == pool1_ ? pool0_ : nullptr;
  if (shared) {
    TLDelete(shared);
  } else {
    TLDelete(pool0_);
    TLDelete(pool1_);
  }
  TLDelete(fixed336_);
  TLDelete(fixed624_);
  pool0_ = pool1_ = nullptr;
  fixed336_ = fixed624_ = nullptr;
  // The heaps are borrowed, so their pointers are just forgotten, and only after the pools built
  // on them are gone.
  objectHeap_ = physicalHeap_ = bankHeap_ = generalHeap_ = debugHeap_ = nullptr;
  kitHeap_ = streamFileHeap_ = streamDecodeHeap_ = persistentHeap_ = nullptr;
}

template <class Handle>
bool VCRuntime::LoadFrom(Handle& file, void** data, tl_uint32* size, TLKR::TLAllocator* heap) {
  TLIO::TLFileInputStream in(&file, false);
  if (!in.IsOpen() || !in.Seek(0, 2)) return false;
  const tl_int64 bytes = in.Tell();
  // An empty file counts as a failure, as does one whose length does not fit the 32-bit size
  // handed back.
  if (bytes <= 0 || bytes > 0xFFFFFFFFll || !in.Seek(0, 0)) return false;
  if (!heap) heap = GetGeneralHeap();
  const tl_uint32 total = static_cast<tl_uint32>(bytes);
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(total, 16, heap));
  if (!block) return false;
  tl_uint32 got = 0;
  // Read takes a signed 32-bit count, so one call asks for at most 0x40000000 bytes: a file of
  // 0xC0000000 bytes needs at least three. A result of 0 or below ends the loop and the total
  // decides.
  while (got < total) {
    const tl_uint32 left = total - got;
    const tl_int32 n = in.Read(block + got, static_cast<tl_int32>(left > 0x40000000u ? 0x40000000u : left));
    if (n <= 0) break;
    got += static_cast<tl_uint32>(n);
  }
  if (got != total) {
    // A short read leaves nothing behind: the caller gets no half-read image.
    TLDeallocateToHeap(block, heap);
    return false;
  }
  *data = block;
  *size = total;
  // data and size are written on success alone, and the block then belongs to the caller.
  return true;
}

bool VCRuntime::LoadFile(const char* path, void** data, tl_uint32* size, TLKR::TLAllocator* heap) {
  if (!path || !data || !size) return false;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  return LoadFrom(file, data, size, heap);
}

bool VCRuntime::LoadFile(const tl_wchar* path, void** data, tl_uint32* size, TLKR::TLAllocator* heap) {
  if (!path || !data || !size) return false;
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  return LoadFrom(file, data, size, heap);
}

}  // namespace TLVC
