// The global-name table of the AI Lua state: the names of the globals that loaded script
// binders define, each with a count of the binders that hold it. When the last binder of
// a name lets it go, the global is cleared in the state, so a block's functions go with
// the block while a name shared with a binder still loaded stays.
//
// A binder's name list is a block of int32 offsets from the block's start, ended by 0,
// each pointing at a zero-terminated name inside the block. Every offset and name is
// checked against the block's size: a list that leaves it records no names.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLLU {
class TLLua;
}

namespace NS_ZARN {

class AiGlobalNames {
 public:
  enum : tl_uint32 { kBuckets = 509 };
  struct Entry {
    tl_uint32 hash;
    Entry* next;
    tl_int32 count;
    char* name;
  };

  explicit AiGlobalNames(TLLU::TLLua* lua);
  ~AiGlobalNames();
  AiGlobalNames(const AiGlobalNames&) = delete;
  AiGlobalNames& operator=(const AiGlobalNames&) = delete;

  // h = h x 137 + each byte taken as signed, 32-bit unsigned.
  static tl_uint32 Hash(const char* name);

  Entry* Find(const char* name) const;
  // The entry of the name with one more holder (a new one with count 1); null when the
  // heap is exhausted.
  Entry* Acquire(const char* name);
  // One holder less; the last one clears the Lua global and removes the entry.
  void Release(Entry* entry);

  // The names of a binder's name list, acquired: a null-ended array, or null for no
  // list, an empty one or one that leaves its block.
  Entry** AcquireNames(const void* list, tl_uint32 size);
  // Releases every entry of the array and frees it.
  void ReleaseNames(Entry** names);

  tl_uint32 GetEntryCount() const { return entries_; }

 private:
  TLLU::TLLua* lua_;
  Entry** buckets_ = nullptr;
  tl_uint32 entries_ = 0;
};

}  // namespace NS_ZARN
