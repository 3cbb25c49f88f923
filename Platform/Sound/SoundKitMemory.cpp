/*
 * Puts a 16-byte header in front of each block, so that a block can be given back knowing nothing
 * but its payload pointer. Allocate picks the installed callbacks or malloc by memory type and
 * records the choice in the header, which Free reads to take the same way back. A count of live
 * blocks ties the two to FMOD_Memory_Initialize, which must run while that count is zero.
 */
#include "Platform/Sound/SoundKitMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace soundkit {
namespace {

struct MemoryRoutes {
  std::mutex lock;
  FMOD_MEMORY_ALLOCCALLBACK alloc = nullptr;
  FMOD_MEMORY_REALLOCCALLBACK realloc = nullptr;
  FMOD_MEMORY_FREECALLBACK free = nullptr;
  FMOD_MEMORY_TYPE routed = 0;
  std::atomic<unsigned int> live{0};
  std::atomic<unsigned int> debugLevel{0};
};

// Built on first use, so allocations made by other static constructors find it ready.
MemoryRoutes& Routes() {
  static MemoryRoutes routes;
  return routes;
}

// With routed = 6, type 4 goes to the callbacks and type 1 to malloc.
bool IsRouted(const MemoryRoutes& r, FMOD_MEMORY_TYPE type) {
  // Type 0 is routed whenever callbacks are set; other types when one of their bits is.
  return r.alloc && (type == 0 || (type & r.routed) != 0);
}

void WriteWord(unsigned char* block, unsigned int offset, uint32_t value) { std::memcpy(block + offset, &value, 4); }
uint32_t ReadWord(const unsigned char* block, unsigned int offset) {
  uint32_t value;
  std::memcpy(&value, block + offset, 4);
  return value;
}

}  // namespace

void* Allocate(size_t size, FMOD_MEMORY_TYPE type) {
  // Keeps the 32-bit total below from wrapping round to a tiny block.
  if (size > 0xFFFFFFFFu - kBlockHeader) return nullptr;
  MemoryRoutes& r = Routes();
  unsigned int total = static_cast<unsigned int>(size) + kBlockHeader;
  unsigned char* block;
  // Word 12 keeps the type (the callbacks write it themselves); byte 15 marks blocks of
  // the C library's allocator.
  if (IsRouted(r, type)) {
    block = static_cast<unsigned char*>(r.alloc(total, type));
    if (!block) return nullptr;
    block[15] = 0;
  } else {
    block = static_cast<unsigned char*>(std::malloc(total));
    if (!block) return nullptr;
    WriteWord(block, 12, type & 0xFFFFFFu);
    // Must follow the word write, which also covers byte 15.
    block[15] = 1;
  }
  // The size without the header: a request for 100 bytes takes 116 and stores 100.
  WriteWord(block, 0, static_cast<uint32_t>(size));
  r.live.fetch_add(1, std::memory_order_relaxed);
  return block + kBlockHeader;
}

void Free(void* payload) {
  if (!payload) return;
  MemoryRoutes& r = Routes();
  unsigned char* block = static_cast<unsigned char*>(payload) - kBlockHeader;
  // The mask drops the marker in the top byte, leaving the type for the callback.
  FMOD_MEMORY_TYPE type = ReadWord(block, 12) & 0xFFFFFFu;
  if (block[15] == 1 || !r.free) {
    std::free(block);
  } else {
    r.free(block, type);
  }
  r.live.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace soundkit

FMOD_RESULT FMOD_Memory_Initialize(void* poolmem, int poollen, FMOD_MEMORY_ALLOCCALLBACK useralloc,
                                   FMOD_MEMORY_REALLOCCALLBACK userrealloc, FMOD_MEMORY_FREECALLBACK userfree,
                                   FMOD_MEMORY_TYPE memtypeflags) {
  if (poolmem || poollen != 0) return FMOD_ERR_UNSUPPORTED;
  bool some = useralloc || userrealloc || userfree;
  bool all = useralloc && userrealloc && userfree;
  if (some && !all) return FMOD_ERR_INVALID_PARAM;
  soundkit::MemoryRoutes& r = soundkit::Routes();
  std::lock_guard<std::mutex> hold(r.lock);
  // A live block would otherwise reach a free function that doesn't match its allocation.
  if (r.live.load() != 0) return FMOD_ERR_INITIALIZED;
  // Three nulls are accepted too and send every type to malloc.
  r.alloc = useralloc;
  r.realloc = userrealloc;
  r.free = userfree;
  r.routed = memtypeflags;
  return FMOD_OK;
}

unsigned int FMOD_Memory_GetLiveBlocks() { return soundkit::Routes().live.load(); }

// Takes any value; FMOD_Debug_GetLevel hands it back unchanged.
FMOD_RESULT FMOD_Debug_SetLevel(unsigned int level) {
  soundkit::Routes().debugLevel.store(level);
  return FMOD_OK;
}

FMOD_RESULT FMOD_Debug_GetLevel(unsigned int* level) {
  if (!level) return FMOD_ERR_INVALID_PARAM;
  *level = soundkit::Routes().debugLevel.load();
  return FMOD_OK;
}
