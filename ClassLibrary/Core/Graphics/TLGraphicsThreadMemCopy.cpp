#include "ClassLibrary/Core/Graphics/TLGraphicsThreadMemCopy.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/TLGraphicsThreadLocalSystem.h"

namespace {

typedef void* (*CopyRoutine)(void* dest, const void* src, size_t n);

void* PlainCopy(void* dest, const void* src, size_t n) {
  if (n != 0) std::memcpy(dest, src, n);
  return dest;
}

// Indexed by the copy mode: modes 0 and 1, then 2 and 3.
constexpr CopyRoutine kCopyRoutines[4] = {PlainCopy, PlainCopy, PlainCopy, PlainCopy};

}  // namespace

void* GraphicsThreadMemCopy(void* dest, const void* src, tl_uint32 n) {
  const tl_uint32 mode = TLGraphicsThreadLocalSystem::GetThreadState()->mode;
  // The record only ever holds 0 or 1; a mode beyond the table copies plainly
  // rather than reading past it.
  const CopyRoutine copy = mode < 4 ? kCopyRoutines[mode] : PlainCopy;
  return copy(dest, src, n);
}
