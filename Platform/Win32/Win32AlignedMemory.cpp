#include "Platform/Win32/Win32AlignedMemory.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Stored just below each block: where malloc's block starts and the size asked for.
struct Header {
  void* raw;
  std::size_t size;
};

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

}  // namespace

void* _aligned_malloc(std::size_t size, std::size_t alignment) {
  if (!std::has_single_bit(alignment)) {
    errno = EINVAL;
    return nullptr;
  }
  if (alignment < alignof(Header)) alignment = alignof(Header);
  std::size_t extra = sizeof(Header) + alignment - 1;
  if (size > SIZE_MAX - extra) {
    errno = ENOMEM;
    return nullptr;
  }
  void* raw = std::malloc(size + extra);
  if (raw == nullptr) return nullptr;
  std::uintptr_t first = reinterpret_cast<std::uintptr_t>(raw) + sizeof(Header);
  void* block = reinterpret_cast<void*>((first + alignment - 1) & ~(alignment - 1));
  *HeaderOf(block) = Header{raw, size};
  return block;
}

void* _aligned_realloc(void* block, std::size_t size, std::size_t alignment) {
  if (block == nullptr) return _aligned_malloc(size, alignment);
  if (size == 0) {
    _aligned_free(block);
    return nullptr;
  }
  void* moved = _aligned_malloc(size, alignment);
  if (moved == nullptr) return nullptr;
  std::size_t old = HeaderOf(block)->size;
  std::memcpy(moved, block, old < size ? old : size);
  _aligned_free(block);
  return moved;
}

void _aligned_free(void* block) {
  if (block != nullptr) std::free(HeaderOf(block)->raw);
}

std::size_t _aligned_msize(void* block, std::size_t, std::size_t) {
  return block != nullptr ? HeaderOf(block)->size : 0;
}
