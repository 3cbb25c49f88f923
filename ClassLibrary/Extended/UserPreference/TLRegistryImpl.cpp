#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistrySettings.h"
#include "Platform/Live/XLive.h"

namespace TLUP {

// ---- keys and the user slot table ----

tl_uint32 TLRegistryKeyHash(const char* key) {
  tl_uint32 h = 0;
  for (const char* p = key; *p; ++p) h = h * 137u + static_cast<tl_uint32>(static_cast<tl_int32>(static_cast<tl_int8>(*p)));
  return h % 999983u;
}

namespace {

struct UserSlot {
  TLUserKey key;
  bool used = false;
};

UserSlot* SlotTable() {
  static UserSlot* table = nullptr;
  if (!table) {
    TLScopedLock guard(TLGetSingletonLock());
    if (!table) {
      static UserSlot storage[kUserSlotCount];
      table = storage;
    }
  }
  return table;
}

TLUserKey& KeyCounter() {
  static TLUserKey counter{0};
  return counter;
}

}  // namespace

TLUserKey TLUserKey::Generate() {
  TLScopedLock guard(TLGetSingletonLock());
  TLUserKey& counter = KeyCounter();
  TLUserKey key = counter;
  ++counter.value;
  if (counter.value == kInvalidValue) counter.value = 0;
  return key;
}

TLUserKey TLGetUserKeyOfSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kUserSlotCount) return TLUserKey::Invalid();
  TLScopedLock guard(TLGetSingletonLock());
  return SlotTable()[slot].key;
}

tl_int32 TLTakeUserSlot(TLUserKey key) {
  UserSlot* table = SlotTable();
  TLScopedLock guard(TLGetSingletonLock());
  for (tl_int32 i = 0; i < kUserSlotCount; ++i) {
    if (!table[i].used) {
      table[i].used = true;
      table[i].key = key;
      return i;
    }
  }
  return -1;
}

void TLReleaseUserSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kUserSlotCount) return;
  UserSlot* table = SlotTable();
  TLScopedLock guard(TLGetSingletonLock());
  table[slot] = UserSlot();
}

// ---- the registry ----

TLRegistryImpl::TLRegistryImpl(TLKR::TLAllocator* heap, TLUserKey key)
    : declared_(DeclaredAlloc(heap)), stored_(StoredAlloc(heap)), heap_(heap), key_(key) {
  slot_ = TLTakeUserSlot(key);
  const tl_uint32 state = slot_ >= 0 ? static_cast<tl_uint32>(XUserGetSigninState(static_cast<DWORD>(slot_))) : 0u;
  signinState_ = state <= kSignedInOnline ? state : tl_uint32(0);
  detail::DeclareRegistryKeys(this, [](TLRegistryImpl* self, const char* text, Getter getter, Setter setter) {
    self->Declare(text, getter, setter);
  });
}

TLRegistryImpl::~TLRegistryImpl() {
  {
    TLScopedLock guard(lock_);
    RemoveAll(stored_);
  }
  TLReleaseUserSlot(slot_);
}

void TLRegistryImpl::Declare(const char* text, Getter getter, Setter setter) {
  declared_.emplace(TLRegistryKeyHash(text), Declared{text, getter, setter});
}

const detail::TLRegistrySetting* TLRegistryImpl::FindSetting(const char* key) { return detail::FindRegistrySetting(key); }

tl_uint32 TLRegistryImpl::CountStoredValues() {
  TLScopedLock guard(lock_);
  return static_cast<tl_uint32>(stored_.size());
}

void TLRegistryImpl::OnSigninStateChanged(TLUserKey key, tl_uint32 state) {
  if (key != key_) return;
  signinState_ = state;
  if (state == kSignedOut) {
    TLScopedLock guard(lock_);
    RemoveAll(stored_);
  }
}

bool TLRegistryImpl::Get(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) {
  if (!key || !size) return false;
  auto it = declared_.find(TLRegistryKeyHash(key));
  // The declared entry's own text: a text of the same identity is the same key.
  if (it != declared_.end()) return it->second.getter(this, it->second.text, type, buffer, size);
  return GetStored(key, type, buffer, size);
}

bool TLRegistryImpl::Set(const char* key, tl_uint32 type, const void* data, tl_uint32 size) {
  if (!key) return false;
  auto it = declared_.find(TLRegistryKeyHash(key));
  if (it != declared_.end()) return it->second.setter(this, it->second.text, type, data, size);
  return SetStored(key, type, data, size);
}

bool TLRegistryImpl::Exists(const char* key) {
  if (!key) return false;
  const tl_uint32 hash = TLRegistryKeyHash(key);
  if (declared_.count(hash)) return true;
  TLScopedLock guard(lock_);
  return stored_.count(hash) != 0;
}

void TLRegistryImpl::FreeEntry(Stored& entry) {
  if (entry.bytes) heap_->Free(entry.bytes);
  if (entry.text) heap_->Free(entry.text);
  entry.bytes = nullptr;
  entry.text = nullptr;
}

void TLRegistryImpl::RemoveAll(StoredTable& table) {
  for (auto& [hash, entry] : table) FreeEntry(entry);
  table.clear();
}

bool TLRegistryImpl::GetStored(const char* key, tl_uint32 type, void* buffer, tl_uint32* size) {
  TLScopedLock guard(lock_);
  auto it = stored_.find(TLRegistryKeyHash(key));
  if (it == stored_.end()) {
    if (buffer) std::memset(buffer, 0, *size);
    *size = 0;
    return false;
  }
  const Stored& entry = it->second;
  if (!buffer) {
    *size = entry.size;
    return true;
  }
  if (*size < entry.size) {
    std::memset(buffer, 0, *size);
    *size = 0;
    return false;
  }
  if (type != entry.type) return false;
  if (entry.size) std::memcpy(buffer, entry.bytes, entry.size);
  *size = entry.size;
  return true;
}

namespace {

bool SizeFitsType(tl_uint32 type, tl_uint32 size) {
  switch (type) {
    case kRegistryBool:
      return size == 1;
    case kRegistryInt32:
    case kRegistryFloat:
      return size == 4;
    case kRegistryEight:
    case kRegistryEightB:
      return size == 8;
    default:
      return true;
  }
}

char* CopyText(TLKR::TLAllocator* heap, const char* text) {
  const tl_size n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(heap->Allocate(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

bool TLRegistryImpl::SetStored(const char* key, tl_uint32 type, const void* data, tl_uint32 size) {
  TLScopedLock guard(lock_);
  if (signinState_ == kSignedOut) return false;
  if (size && !data) return false;
  const tl_uint32 hash = TLRegistryKeyHash(key);
  auto it = stored_.find(hash);
  if (it != stored_.end()) {
    Stored& entry = it->second;
    if (!SizeFitsType(type, size) || type != entry.type) return false;
    if (size != entry.size) {
      if (entry.bytes) heap_->Free(entry.bytes);
      entry.bytes = size ? heap_->Allocate(size) : nullptr;
      entry.size = size;
      if (size && !entry.bytes) {
        FreeEntry(entry);
        stored_.erase(it);
        return false;
      }
    }
    if (size) std::memcpy(entry.bytes, data, size);
    return true;
  }
  Stored entry{nullptr, type, nullptr, size};
  entry.text = CopyText(heap_, key);
  entry.bytes = size ? heap_->Allocate(size) : nullptr;
  if (!entry.text || (size && !entry.bytes)) {
    FreeEntry(entry);
    return false;
  }
  if (size) std::memcpy(entry.bytes, data, size);
  stored_.emplace(hash, entry);
  return true;
}

// ---- saved form: count, then per entry name size, name with zero, type, value size, value ----

namespace {

// Counts above 0x7FFFFFFF cannot be passed to a stream in one piece; nothing this
// large is a preference value.
constexpr tl_uint32 kLargestPiece = 0x7FFFFFFFu;

bool WriteAll(TLIO::TLWriter& writer, const void* bytes, tl_uint32 count) {
  return count <= kLargestPiece && writer.WriteBytes(bytes, static_cast<tl_int32>(count)) == static_cast<tl_int32>(count);
}

bool ReadAll(TLIO::TLReader& reader, void* bytes, tl_uint32 count) {
  return count <= kLargestPiece && reader.ReadBytes(bytes, static_cast<tl_int32>(count)) == static_cast<tl_int32>(count);
}

bool Write32(TLIO::TLWriter& writer, tl_uint32 value) {
  tl_uint8 bytes[4] = {static_cast<tl_uint8>(value), static_cast<tl_uint8>(value >> 8),
                       static_cast<tl_uint8>(value >> 16), static_cast<tl_uint8>(value >> 24)};
  return WriteAll(writer, bytes, 4);
}

bool Read32(TLIO::TLReader& reader, tl_uint32* value) {
  tl_uint8 bytes[4];
  if (!ReadAll(reader, bytes, 4)) return false;
  *value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<tl_uint32>(bytes[3]) << 24);
  return true;
}

}  // namespace

bool TLRegistryImpl::Save(TLIO::TLWriter& writer) {
  TLScopedLock guard(lock_);
  bool ok = Write32(writer, static_cast<tl_uint32>(stored_.size()));
  for (const auto& [hash, entry] : stored_) {
    const tl_uint32 nameSize = static_cast<tl_uint32>(std::strlen(entry.text) + 1);
    ok = ok && Write32(writer, nameSize) && WriteAll(writer, entry.text, nameSize) && Write32(writer, entry.type) &&
         Write32(writer, entry.size) && (entry.size == 0 || WriteAll(writer, entry.bytes, entry.size));
  }
  return ok;
}

bool TLRegistryImpl::Load(TLIO::TLReader& reader) {
  TLScopedLock guard(lock_);
  // Everything is read into a table of its own first: a stream that ends early or
  // holds a malformed entry changes nothing.
  StoredTable loaded{StoredAlloc(heap_)};
  auto refuse = [&] {
    RemoveAll(loaded);
    return false;
  };
  tl_uint32 count = 0;
  if (!Read32(reader, &count)) return refuse();
  for (tl_uint32 i = 0; i < count; ++i) {
    tl_uint32 nameSize = 0;
    // Nothing is allocated beyond what the stream can still hold: a few bytes that
    // declare gigabytes are refused before any allocation.
    if (!Read32(reader, &nameSize) || nameSize == 0 || nameSize > kLargestPiece || nameSize > reader.GetRemaining()) {
      return refuse();
    }
    char* name = static_cast<char*>(heap_->Allocate(nameSize));
    if (!name) return refuse();
    Stored entry{name, 0, nullptr, 0};
    if (!ReadAll(reader, name, nameSize) || std::memchr(name, 0, nameSize) == nullptr ||
        !Read32(reader, &entry.type) || !Read32(reader, &entry.size) ||
        entry.size > kLargestPiece || entry.size > reader.GetRemaining()) {
      FreeEntry(entry);
      return refuse();
    }
    if (entry.size) {
      entry.bytes = heap_->Allocate(entry.size);
      if (!entry.bytes || !ReadAll(reader, entry.bytes, entry.size)) {
        FreeEntry(entry);
        return refuse();
      }
    }
    // A name that occurs twice keeps its first entry.
    if (!loaded.emplace(TLRegistryKeyHash(name), entry).second) FreeEntry(entry);
  }
  RemoveAll(stored_);
  stored_.swap(loaded);
  return true;
}

TLRegistryImpl* TLCreateRegistry(TLKR::TLAllocator* heap, TLUserKey key) {
  TLKR::detail::CheckContainerHeap(heap);
  void* memory = heap->AllocateAligned(sizeof(TLRegistryImpl), alignof(TLRegistryImpl));
  if (!memory) return nullptr;
  return new (memory) TLRegistryImpl(heap, key);
}

void TLDestroyRegistry(TLRegistryImpl* registry) {
  if (!registry) return;
  TLKR::TLAllocator* heap = registry->GetHeap();
  registry->~TLRegistryImpl();
  heap->Free(registry);
}

}  // namespace TLUP
