/*
 * Turns a bounds-checked block of names into counted entries of a chained hash table, and gives
 * them back later. AcquireNames takes one count per listed name and ReleaseNames returns exactly
 * those, so each array must be released once and before the table is destroyed. The destructor
 * frees the entries without clearing their Lua globals.
 */
#include "Source/Ai/AiGlobalNames.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Script/TLScriptEngine.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"

namespace NS_ZARN {

namespace {

// Reads byte by byte, so the address needs no alignment: 10 02 00 00 gives 0x210.
tl_uint32 ReadLE32(const tl_uint8* at) {
  return static_cast<tl_uint32>(at[0]) | (static_cast<tl_uint32>(at[1]) << 8) | (static_cast<tl_uint32>(at[2]) << 16) |
         (static_cast<tl_uint32>(at[3]) << 24);
}

// The offsets of a name list that lie in its block, each naming a terminated text
// inside it; -1 for a list that leaves its block.
tl_int32 CountNames(const tl_uint8* block, tl_uint32 size) {
  tl_int32 count = 0;
  for (tl_uint32 at = 0;; at += 4) {
    // Testing size < 4 first keeps size - 4 from wrapping around. A block of 8 bytes allows
    // offsets at 0 and 4.
    if (size < 4 || at > size - 4) return -1;  // no terminator inside the block
    const tl_uint32 offset = ReadLE32(block + at);
    if (offset == 0) return count;
    if (offset >= size || !std::memchr(block + offset, 0, size - offset)) return -1;
    ++count;
  }
}

}  // namespace

AiGlobalNames::AiGlobalNames(TLLU::TLLua* lua) : lua_(lua) {
  buckets_ = new (std::nothrow) Entry*[kBuckets]();
}

AiGlobalNames::~AiGlobalNames() {
  if (!buckets_) return;
  for (tl_uint32 b = 0; b < kBuckets; ++b) {
    for (Entry* e = buckets_[b]; e;) {
      Entry* next = e->next;
      delete[] e->name;
      delete e;
      e = next;
    }
  }
  delete[] buckets_;
}

tl_uint32 AiGlobalNames::Hash(const char* name) {
  tl_uint32 h = 0;
  // The signed cast gives the same hash whatever the platform's plain char is: byte 0xFF adds -1,
  // not 255. "ab" gives 97 * 137 + 98 = 13387.
  for (const char* p = name; p && *p; ++p) h = h * 137u + static_cast<tl_uint32>(static_cast<tl_int32>(static_cast<signed char>(*p)));
  return h;
}

AiGlobalNames::Entry* AiGlobalNames::Find(const char* name) const {
  if (!buckets_ || !name) return nullptr;
  const tl_uint32 h = Hash(name);
  for (Entry* e = buckets_[h % kBuckets]; e; e = e->next) {
    if (e->hash == h && std::strcmp(e->name, name) == 0) return e;
  }
  return nullptr;
}

AiGlobalNames::Entry* AiGlobalNames::Acquire(const char* name) {
  if (!buckets_ || !name) return nullptr;
  if (Entry* e = Find(name)) {
    ++e->count;
    return e;
  }
  const tl_size length = std::strlen(name);
  Entry* e = new (std::nothrow) Entry{Hash(name), nullptr, 1, new (std::nothrow) char[length + 1]};
  if (!e) return nullptr;
  // The entry can succeed while its name does not; nothing is linked yet, so freeing the entry is
  // enough.
  if (!e->name) {
    delete e;
    return nullptr;
  }
  std::memcpy(e->name, name, length + 1);
  Entry*& head = buckets_[e->hash % kBuckets];
  e->next = head;
  head = e;
  ++entries_;
  return e;
}

void AiGlobalNames::Release(Entry* entry) {
  if (!entry || !buckets_) return;
  if (entry->count >= 2) {
    --entry->count;
    return;
  }
  // Walks the links rather than the entries, so the head and a later entry are unlinked the same
  // way.
  for (Entry** link = &buckets_[entry->hash % kBuckets]; *link; link = &(*link)->next) {
    if (*link != entry) continue;
    *link = entry->next;
    // The global is cleared before the name is freed, as SetGlobal still needs the text.
    if (lua_) {
      TLSC::TLScriptObjectHolder nil(lua_->GetHeap(), lua_->CreateNilProxy());
      if (nil.Get()) lua_->SetGlobal(entry->name, nil);
    }
    delete[] entry->name;
    delete entry;
    --entries_;
    return;
  }
}

AiGlobalNames::Entry** AiGlobalNames::AcquireNames(const void* list, tl_uint32 size) {
  if (!list) return nullptr;
  const tl_uint8* block = static_cast<const tl_uint8*>(list);
  const tl_int32 count = CountNames(block, size);
  if (count <= 0) return nullptr;
  // Room for every name and the closing null, zero-filled.
  Entry** names = new (std::nothrow) Entry*[static_cast<tl_size>(count) + 2]();
  if (!names) return nullptr;
  tl_int32 slot = 0;
  // No bounds test is needed here: CountNames has already found the terminator and checked every
  // name.
  for (tl_uint32 at = 0;; at += 4) {
    const tl_uint32 offset = ReadLE32(block + at);
    if (offset == 0) break;
    Entry* e = Acquire(reinterpret_cast<const char*>(block + offset));
    if (e) names[slot++] = e;  // a name the heap could not hold is not tracked
  }
  names[slot] = nullptr;
  return names;
}

void AiGlobalNames::ReleaseNames(Entry** names) {
  if (!names) return;
  // A name listed twice fills two slots and took two counts, so both are returned.
  for (Entry** e = names; *e; ++e) Release(*e);
  delete[] names;
}

}  // namespace NS_ZARN
