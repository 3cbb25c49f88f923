/*
 * Sends the library's memory requests through two replaceable function pointers and keeps a
 * capacity in front of element buffers. AllocateBlock builds on Allocate and returns a pointer 8
 * bytes into the raw memory. FreeBlock and BlockCapacity step back by the same 8 bytes, so they
 * need a pointer that AllocateBlock returned.
 */
#include "Source/LibBin/LibBinAllocator.h"

#include <cstring>

namespace QVLibBin {
namespace {

// The capacity prefix: 32 bits of capacity, padded to 8 bytes.
constexpr tl_size kPrefixBytes = 8;
constexpr tl_int64 kLargestRequest = 0x7FFFFFFF;

// The nothrow form reports failure as null, which the callers test for.
void* DefaultAllocate(tl_size bytes) { return new (std::nothrow) unsigned char[bytes]; }
void DefaultFree(void* pointer) { delete[] static_cast<unsigned char*>(pointer); }

AllocateHook g_allocate = DefaultAllocate;
FreeHook g_free = DefaultFree;

}  // namespace

void SetAllocatorHooks(AllocateHook allocate, FreeHook release) {
  g_allocate = allocate ? allocate : DefaultAllocate;
  g_free = release ? release : DefaultFree;
}

void* Allocate(tl_size bytes) {
  if (bytes > static_cast<tl_size>(kLargestRequest)) return nullptr;
  // An empty request asks the hook for one byte.
  return g_allocate(bytes == 0 ? 1 : bytes);
}

void Free(void* pointer) {
  if (pointer != nullptr) g_free(pointer);
}

void* AllocateBlock(tl_int64 capacity, tl_size elementSize) {
  if (capacity < 0 || capacity > 0xFFFFFFFF) return nullptr;
  // Computed in 64 bits and checked before it is narrowed: 10 elements of 4 bytes need 48.
  const tl_int64 bytes = capacity * static_cast<tl_int64>(elementSize) + static_cast<tl_int64>(kPrefixBytes);
  if (bytes > kLargestRequest) return nullptr;
  unsigned char* memory = static_cast<unsigned char*>(Allocate(static_cast<tl_size>(bytes)));
  if (memory == nullptr) return nullptr;
  const tl_uint32 prefix = static_cast<tl_uint32>(capacity);
  std::memcpy(memory, &prefix, sizeof prefix);
  std::memset(memory + sizeof prefix, 0, kPrefixBytes - sizeof prefix);
  return memory + kPrefixBytes;
}

void FreeBlock(void* block) {
  if (block != nullptr) Free(static_cast<unsigned char*>(block) - kPrefixBytes);
}

tl_uint32 BlockCapacity(const void* block) {
  if (block == nullptr) return 0;
  tl_uint32 prefix;
  std::memcpy(&prefix, static_cast<const unsigned char*>(block) - kPrefixBytes, sizeof prefix);
  return prefix;
}

}  // namespace QVLibBin
