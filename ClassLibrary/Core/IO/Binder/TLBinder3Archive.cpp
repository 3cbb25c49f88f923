#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLIO {

namespace {

tl_uint32 StrideOf(tl_uint8 flags) { return kTLBinder3Strides.stride[flags]; }

// The offset of the name-offset field inside a record.
tl_uint32 NameFieldAt(tl_uint8 flags) { return ((flags & 0x08) ? 16 : 12) + ((flags & 0x40) ? 4 : 0); }

template <class C>
C Fold(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + 32) : c;
}

template <class C>
bool EqualNoCase(const C* a, const C* b) {
  for (;; ++a, ++b) {
    // The same character needs no folding.
    if (*a == *b) {
      if (*a == 0) return true;
      continue;
    }
    if (Fold(*a) != Fold(*b)) return false;
  }
}

// EqualNoCase for a path of the given length, the stored name lying room bytes before the
// end of its image: words of characters that are the same bit for bit (none of them the
// path's terminator) pass the comparison unfolded, so they are passed over at once, as
// far as the path and the image reach. A stored name that is the path itself bit for bit
// (the commonest find) is told by words alone, the last one overlapping the one before
// it, and the terminator behind.
template <class C>
bool EqualNoCase(const C* stored, const C* path, tl_size length, tl_uint64 room) {
  constexpr tl_size kPerWord = sizeof(tl_uint64) / sizeof(C);
  const tl_size reach = length < room / sizeof(C) ? length : static_cast<tl_size>(room / sizeof(C));
  tl_size i = 0;
  while (i + kPerWord <= reach && LoadWord(stored + i) == LoadWord(path + i)) i += kPerWord;
  if (i + kPerWord > length && i >= kPerWord && (length + 1) * sizeof(C) <= room &&
      LoadWord(stored + length - kPerWord) == LoadWord(path + length - kPerWord)) {
    return stored[length] == 0;
  }
  return EqualNoCase(stored + i, path + i);
}

template <class C>
tl_size Length(const C* s) {
  tl_size n = 0;
  while (s[n]) ++n;
  return n;
}

// Whether name begins with prefix[0, n): the first n - 1 characters ignoring ASCII
// case, character n exactly.
template <class C>
bool BeginsWith(const C* name, const C* prefix, tl_size n) {
  for (tl_size i = 0; i < n; ++i) {
    if (name[i] == 0) return false;
    if (i + 1 < n ? Fold(name[i]) != Fold(prefix[i]) : name[i] != prefix[i]) return false;
  }
  return true;
}

TLWString Widen(const char* path) {
  return TLWString(path, kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(TLGetDefaultHeap()));
}

TLNString Narrow(const tl_wchar* path) {
  return TLNString(path, kTLTextEncodingShiftJis, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
}

// The narrow form of a wide path of length units (below the room of narrow) that are all
// below 0x80: their low bytes, closed up and terminated; false for any other path. Eight
// units at a time (the last eight overlapping the ones before them) when it has eight,
// else four at a time and one by one.
bool NarrowAscii(const tl_wchar* path, tl_size length, char* narrow) {
  narrow[length] = 0;
  if (length >= 8) {
    typedef tl_uint16 Units __attribute__((vector_size(16)));
    typedef tl_uint8 Bytes __attribute__((vector_size(8)));
    const Units high = Units{} + static_cast<tl_uint16>(0xFF80);
    Units over = Units{};
    auto close = [&](tl_size at) {
      Units units;
      std::memcpy(&units, path + at, sizeof(units));
      over |= units & high;
      const Bytes bytes = __builtin_convertvector(units, Bytes);
      std::memcpy(narrow + at, &bytes, sizeof(bytes));
    };
    for (tl_size at = 0; at + 8 < length; at += 8) close(at);
    close(length - 8);
    tl_uint64 halves[2];
    std::memcpy(halves, &over, sizeof(halves));
    return (halves[0] | halves[1]) == 0;
  }
  tl_size i = 0;
  for (; i + 4 <= length; i += 4) {
    tl_uint64 units = LoadWord(path + i);
    if (units & 0xFF80FF80FF80FF80ull) return false;
    units = (units | units >> 8) & 0x0000FFFF0000FFFFull;
    const tl_uint32 bytes = static_cast<tl_uint32>(units | units >> 16);
    std::memcpy(narrow + i, &bytes, sizeof(bytes));
  }
  for (; i < length; ++i) {
    if (path[i] >= 0x80) return false;
    narrow[i] = static_cast<char>(path[i]);
  }
  return true;
}

// The bytes of a word that are c: the high bit of each such byte set, of no other.
tl_uint64 BytesThatAre(tl_uint64 word, char c) {
  const tl_uint64 v = word ^ (0x0101010101010101ull * static_cast<tl_uint8>(c));
  return ~(((v & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | v) & 0x8080808080808080ull;
}

// IsDirectoryPath of a narrow path of the given length: no '.' behind its last '\\'. The
// last eight characters are looked at in one word when there are eight.
bool NarrowIsDirectoryLike(const char* narrow, tl_size length) {
  tl_size i = length;
  if (length >= 8) {
    const tl_uint64 word = LoadWord(narrow + length - 8);
    const tl_uint64 dots = BytesThatAre(word, '.');
    const tl_uint64 either = dots | BytesThatAre(word, '\\');
    // The last of them decides: a '.' is a file's, a '\\' ends the name.
    if (either) return (dots & (0x8000000000000000ull >> __builtin_clzll(either))) == 0;
    i = length - 8;
  }
  while (i-- > 0) {
    if (narrow[i] == '.') return false;
    if (narrow[i] == '\\') return true;
  }
  return true;
}

}  // namespace

TLBinderNarrowPath::TLBinderNarrowPath(const tl_wchar* path) {
  tl_size n = 0;
  while (n < kLocal && path[n] != 0 && path[n] < 0x80) {
    local_[n] = static_cast<char>(path[n]);
    ++n;
  }
  if (n < kLocal && path[n] == 0) {
    local_[n] = 0;
    text_ = local_;
    return;
  }
  converted_ = new (storage_) TLNString(Narrow(path));
  text_ = converted_->c_str();
}

TLBinderNarrowPath::~TLBinderNarrowPath() {
  if (converted_) converted_->~TLNString();
}

namespace {

// The image holds every record and every name up to its terminator; UTF-16 names lie
// on 2-byte boundaries in memory, so that they can be read in place.
bool NamesAndRecordsInside(const tl_uint8* header, tl_uint32 size) {
  const tl_uint8 flags = header[12];
  const tl_uint32 count = LoadU32(header + 16);
  const tl_uint32 stride = StrideOf(flags);
  if (TLBinder3Archive::kHeaderSize + static_cast<tl_uint64>(count) * stride > size) return false;
  if (header[15] > 1) return false;
  if (!(flags & 0x30) || count == 0) return true;
  const bool wide = header[15] == 1;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(header);
  // A name at offset o is terminated inside the image when a terminator starts at or
  // after o (for UTF-16, at an offset of the same parity).
  tl_int64 lastTerminator[2] = {-1, -1};
  if (wide) {
    for (tl_uint32 p = 0; p + 1 < size; ++p) {
      if (header[p] == 0 && header[p + 1] == 0) lastTerminator[p & 1] = p;
    }
  } else {
    for (tl_uint32 p = 0; p < size; ++p) {
      if (header[p] == 0) lastTerminator[0] = p;
    }
  }
  const tl_uint8* field = header + TLBinder3Archive::kHeaderSize + NameFieldAt(flags);
  for (tl_uint32 i = 0; i < count; ++i, field += stride) {
    const tl_uint32 offset = LoadU32(field);
    if (offset >= size) return false;
    if (wide) {
      if ((base + offset) & 1) return false;
      if (lastTerminator[offset & 1] < static_cast<tl_int64>(offset)) return false;
    } else if (lastTerminator[0] < static_cast<tl_int64>(offset)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- cursor ----

tl_uint32 TLBinder3Entry::GetId() const { return table_ && HasIds() ? LoadU32(Record() + OptionalAt()) : 0; }
tl_uint32 TLBinder3Entry::GetNameOffset() const {
  return table_ && HasNames() ? LoadU32(Record() + OptionalAt() + (HasIds() ? 4 : 0)) : 0;
}
const char* TLBinder3Entry::GetName() const {
  if (!table_ || !HasNames()) return nullptr;
  return reinterpret_cast<const char*>(table_ - TLBinder3Archive::kHeaderSize + GetNameOffset());
}
const tl_wchar* TLBinder3Entry::GetWideName() const { return reinterpret_cast<const tl_wchar*>(GetName()); }
tl_uint32 TLBinder3Entry::GetUncompressedSize() const {
  if (!table_ || !HasUncompressedSize()) return 0;
  return LoadU32(Record() + OptionalAt() + (HasIds() ? 4 : 0) + (HasNames() ? 4 : 0));
}

TLBinder3Entry& TLBinder3Entry::operator+=(tl_int32 n) {
  if (table_) index_ = static_cast<tl_uint32>(static_cast<tl_int64>(index_) + n);
  return *this;
}

// ---- exists cache ----

TLBinder3ExistsCache::TLBinder3ExistsCache(TLKR::TLAllocator* heap)
    : wide(TLKR::TLStdAllocator<tl_wchar>(heap)), narrow(TLKR::TLStdAllocator<char>(heap)) {}

// ---- attaching ----

TLBinder3Archive::TLBinder3Archive() {}

TLBinder3Archive::TLBinder3Archive(void* header, tl_uint32 size, bool allowForeignOrder,
                                   const TLBinder3UpgradeParameters* parameters) {
  Attach(header, size, allowForeignOrder, parameters, nullptr);
}

TLBinder3Archive::~TLBinder3Archive() {
  FreePathTree();
  header_ = nullptr;
  existsCache_.Reset();
}

void TLBinder3Archive::FreePathTree() {
  if (GetFlags() & kPathTreeOwned) TLDeallocate(const_cast<tl_uint8*>(pathTree_));
  pathTree_ = nullptr;
  pathTreeSize_ = pathTreeBytes_ = 0;
  flags_.fetch_and(~(kPathTreePresent | kPathTreeOwned));
}

tl_int32 TLBinder3Archive::Attach(void* header, tl_uint32 size, bool allowForeignOrder,
                                  const TLBinder3UpgradeParameters* parameters, TLKR::TLAllocator* cacheHeap) {
  if (!header) return kTLBinderInvalid;
  if (cacheHeap) {
    existsCache_.Reset();
    TLBinder3ExistsCache* cache = new (alignof(TLBinder3ExistsCache), cacheHeap) TLBinder3ExistsCache(cacheHeap);
    existsCache_.Reset(cache, cacheHeap, cacheHeap);
  }
  tl_uint8* h = static_cast<tl_uint8*>(header);
  if (size < kHeaderSize) return kTLBinderInvalid;
  if (std::memcmp(h, "BHF3", 4) != 0 && std::memcmp(h, "BND3", 4) != 0) return kTLBinderInvalid;
  if (parameters) {
    const tl_int32 result = UpgradeLegacyHeader(header, size, parameters);
    if (result != 0) return result;
  }
  if (!allowForeignOrder && (h[13] != 0 || h[14] != 0)) return kTLBinderForeignOrder;
  if (!NamesAndRecordsInside(h, size)) return kTLBinderInvalid;
  header_ = h;
  headerSize_ = size;
  rootedNames_ = GetNameMode() == 3 && GetEntryCount() != 0 &&
                 (IsWide() ? EntryName<tl_wchar>(0)[0] == u'\\' : EntryName<char>(0)[0] == '\\');
  searchStart_.store(0, std::memory_order_relaxed);
  // Answers cached for the previous header do not hold for this one.
  flags_.fetch_and(~(kWideExists | kNarrowExists | kWideCacheValid | kNarrowCacheValid));
  return kTLBinderOk;
}

void TLBinder3Archive::Detach() {
  FreePathTree();
  header_ = nullptr;
  headerSize_ = 0;
  rootedNames_ = false;
}

tl_int32 TLBinder3Archive::UpgradeLegacyHeader(void* header, tl_uint32 size,
                                               const TLBinder3UpgradeParameters* parameters) {
  if (!header || !parameters || size < kHeaderSize) return kTLBinderInvalid;
  tl_uint8* h = static_cast<tl_uint8*>(header);
  if (parameters->mode == 0) return kTLBinderOk;
  const bool legacy = h[13] == 0 && h[14] == 0 && h[15] == 0 && LoadU32(h + 20) == 0 && LoadU32(h + 24) == 0 &&
                      LoadU32(h + 28) == 0;
  if (!legacy) return parameters->mode == 1 ? kTLBinderOk : kTLBinderInvalid;
  const tl_uint8 old = h[12];
  if (((old & 0x01) != 0) != (parameters->native == 0)) return kTLBinderForeignOrder;
  const tl_uint8 flags = static_cast<tl_uint8>(((old & 0x02) << 5) | ((old & 0x40) >> 5) | ((old & 0x04) << 3) |
                                               ((old & 0x20) >> 3) | ((old & 0x08) << 1) | ((old & 0x10) >> 1));
  const tl_uint32 stride = StrideOf(flags);
  const tl_uint32 count = LoadU32(h + 16);
  // Nothing changes unless every record to rewrite lies inside the image.
  if (kHeaderSize + static_cast<tl_uint64>(count) * stride > size) return kTLBinderInvalid;
  h[12] = flags;
  h[13] = h[14] = parameters->native == 0 ? 1 : 0;
  h[15] = 0;
  std::memset(h + 20, 0, 4);
  tl_uint8* record = h + kHeaderSize;
  for (tl_uint32 i = 0; i < count; ++i, record += stride) {
    const tl_uint8 f = record[0];
    record[0] = static_cast<tl_uint8>(((f & 0x02) << 5) | ((f & 0x01) << 7) | (f >> 2));
  }
  return kTLBinderOk;
}

// ---- header ----

const char* TLBinder3Archive::GetVersion() const { return header_ ? reinterpret_cast<const char*>(header_ + 4) : nullptr; }
tl_uint32 TLBinder3Archive::GetHeaderWord() const { return header_ ? LoadU32(header_ + 20) : 0; }

// ---- lookups ----

tl_int32 TLBinder3Archive::GetEntry(tl_uint32 index, TLBinder3Entry* out) const {
  if (!header_) return kTLBinderDetached;
  if (!out) return kTLBinderInvalid;
  if (index >= GetEntryCount()) return kTLBinderOutOfRange;
  out->Set(header_, index);
  return kTLBinderOk;
}

tl_int32 TLBinder3Archive::FindEntryById(tl_uint32 id, TLBinder3Entry* out) const {
  if (!header_) return kTLBinderDetached;
  if (!out) return kTLBinderInvalid;
  if (!HasIds()) return kTLBinderNoIds;
  const tl_uint32 count = GetEntryCount();
  if (count == 0) return kTLBinderOutOfRange;
  TLBinder3Entry probe;
  auto idAt = [&](tl_uint32 index) {
    probe.Set(header_, index);
    return probe.GetId();
  };
  if (id < idAt(0) || id > idAt(count - 1)) return kTLBinderOutOfRange;
  // Halving while more than 20 candidates remain, then a scan of the whole table.
  tl_uint32 lo = 0;
  tl_uint32 hi = count - 1;
  tl_uint32 at = hi / 2;
  for (;;) {
    const tl_uint32 found = idAt(at);
    if (found == id) {
      *out = probe;
      return kTLBinderOk;
    }
    if (id < found) {
      if (at == 0) break;
      hi = at - 1;
    } else {
      lo = at + 1;
    }
    if (hi < lo || hi - lo <= 20) break;
    at = lo + (hi - lo) / 2;
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    if (idAt(i) == id) {
      *out = probe;
      return kTLBinderOk;
    }
  }
  return kTLBinderNotFound;
}

template <class C>
const C* TLBinder3Archive::EntryName(tl_uint32 index) const {
  TLBinder3Entry entry;
  entry.Set(header_, index);
  return reinterpret_cast<const C*>(entry.GetName());
}

template <class C>
tl_int32 TLBinder3Archive::ScanByName(const C* path, TLBinder3Entry* out) const {
  const tl_uint32 count = GetEntryCount();
  // Without names no entry has a name to match.
  if (count == 0 || !HasNames()) return kTLBinderNotFound;
  tl_uint32 start = searchStart_.load(std::memory_order_relaxed);
  if (start >= count) start = 0;
  const tl_int64 index = ScanNames(path, Length(path), start, 0, count);
  if (index < 0) return kTLBinderNotFound;
  out->Set(header_, static_cast<tl_uint32>(index));
  return kTLBinderOk;
}

template <class C>
tl_int64 TLBinder3Archive::ScanNames(const C* path, tl_size length, tl_uint32 start, tl_uint32 from,
                                     tl_uint32 to) const {
  if (from >= to) return -1;
  const tl_uint8* header = header_;
  const tl_uint32 size = headerSize_;
  const tl_uint32 count = GetEntryCount();
  // Each record's name offset lies at the same place in it: read it there (the image was
  // measured at attach, names and their terminators inside it, wide ones 2-aligned).
  const tl_uint8 flags = FormatFlags();
  const tl_uint32 stride = StrideOf(flags);
  const tl_uint8* field = header + kHeaderSize + NameFieldAt(flags);
  tl_uint32 index = ScanIndex(start, from, count);
  for (tl_uint32 k = from; k < to; ++k) {
    const tl_uint32 offset = LoadU32(field + static_cast<tl_uint64>(index) * stride);
    if (EqualNoCase(reinterpret_cast<const C*>(header + offset), path, length, size - offset)) {
      searchStart_.store(index, std::memory_order_relaxed);
      return index;
    }
    if (++index == count) index = 0;
  }
  return -1;
}

tl_int32 TLBinder3Archive::FindEntryByName(const char* path, TLBinder3Entry* out) const {
  if (!header_) return kTLBinderDetached;
  if (!path || !out) return kTLBinderInvalid;
  if (IsWide()) return FindEntryByName(Widen(path).c_str(), out);
  if (HasPathTree()) {
    tl_uint32 node = 0;
    if (TLBinderPathTree(pathTree_, pathTreeBytes_).FindFile(Widen(path).c_str(), &node) != 0) return kTLBinderNotFound;
    return GetEntry(TLBinderPathTree(pathTree_, pathTreeBytes_).GetEntryIndex(node), out);
  }
  return ScanByName(path, out);
}

tl_int32 TLBinder3Archive::FindEntryByName(const tl_wchar* path, TLBinder3Entry* out) const {
  if (!header_) return kTLBinderDetached;
  if (!path || !out) return kTLBinderInvalid;
  if (!IsWide()) return FindEntryByName(Narrow(path).c_str(), out);
  if (HasPathTree()) {
    const TLBinderPathTree tree(pathTree_, pathTreeBytes_);
    tl_uint32 node = 0;
    if (tree.FindFile(path, &node) != 0) return kTLBinderNotFound;
    return GetEntry(tree.GetEntryIndex(node), out);
  }
  return ScanByName(path, out);
}

bool IsDirectoryLikePath(const char* path) {
  if (!path) return false;
  const char* last = std::strrchr(path, '\\');
  return std::strchr(last ? last + 1 : path, '.') == nullptr;
}

bool IsDirectoryLikePath(const tl_wchar* path) {
  if (!path) return false;
  const tl_wchar* last = TLWcsrchr(path, u'\\');
  return TLWcschr(last ? last + 1 : path, u'.') == nullptr;
}

bool TLBinder3Archive::IsDirectoryPath(const char* path) { return IsDirectoryLikePath(path); }
bool TLBinder3Archive::IsDirectoryPath(const tl_wchar* path) { return IsDirectoryLikePath(path); }

template <class C>
bool TLBinder3Archive::ScanDirectory(const C* path, tl_size length) const {
  const tl_uint32 count = GetEntryCount();
  tl_uint32 start = searchStart_.load(std::memory_order_relaxed);
  if (start >= count) start = 0;
  for (tl_uint32 k = 0; k < count; ++k) {
    const tl_uint32 index = ScanIndex(start, k, count);
    const C* name = EntryName<C>(index);
    if (name && BeginsWith(name, path, length)) {
      searchStart_.store(index, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

bool TLBinder3Archive::DirectoryExists(const char* path) const {
  if (!header_ || !path) return false;
  if (HasPathTree()) {
    tl_uint32 node = 0;
    return TLBinderPathTree(pathTree_, pathTreeBytes_).FindDirectory(Widen(path).c_str(), &node) == 0;
  }
  // Names are compared in the archive's own encoding.
  if (IsWide()) return DirectoryExists(Widen(path).c_str());
  tl_size n = Length(path);
  if (n > 0 && path[n - 1] == '.') --n;
  return ScanDirectory(path, n);
}

bool TLBinder3Archive::DirectoryExists(const tl_wchar* path) const {
  if (!header_ || !path) return false;
  if (HasPathTree()) {
    tl_uint32 node = 0;
    return TLBinderPathTree(pathTree_, pathTreeBytes_).FindDirectory(path, &node) == 0;
  }
  if (!IsWide()) return DirectoryExists(Narrow(path).c_str());
  tl_size n = Length(path);
  if (n > 0 && path[n - 1] == u'.') --n;
  return ScanDirectory(path, n);
}

namespace {
// The cache string and flags of each encoding, and the same path in the other encoding.
TLNString& CacheText(TLBinder3ExistsCache& cache, const char*) { return cache.narrow; }
TLWString& CacheText(TLBinder3ExistsCache& cache, const tl_wchar*) { return cache.wide; }
TLWString InOtherEncoding(const char* path) { return Widen(path); }
const TLBinderNarrowPath InOtherEncoding(const tl_wchar* path) { return TLBinderNarrowPath(path); }
}  // namespace

// The slot bits of an encoding.
template <class C>
constexpr tl_uint32 ValidBit() {
  return sizeof(C) == sizeof(tl_wchar) ? TLBinder3Archive::kWideCacheValid : TLBinder3Archive::kNarrowCacheValid;
}
template <class C>
constexpr tl_uint32 AnswerBit() {
  return sizeof(C) == sizeof(tl_wchar) ? TLBinder3Archive::kWideExists : TLBinder3Archive::kNarrowExists;
}

// Clears and sets flag bits in one atomic step (the path-tree bits change outside the
// cache's lock).
void TLBinder3Archive::UpdateFlags(tl_uint32 clear, tl_uint32 set) const {
  tl_uint32 old = flags_.load(std::memory_order_relaxed);
  while (!flags_.compare_exchange_weak(old, (old & ~clear) | set)) {
  }
}

// The answer without the cache, for a path in the archive's own encoding.
template <class C>
bool TLBinder3Archive::LookUpExists(const C* path, tl_uint32* found) const {
  if (IsDirectoryPath(path)) return DirectoryExists(path);
  TLBinder3Entry entry;
  const bool answer = FindEntryByName(path, &entry) == kTLBinderOk && entry.IsPresent() && entry.IsValid();
  // Found by FindEntryByName's scan of narrow names (no tree); an operator resolves the
  // same narrow text.
  if (found && answer && sizeof(C) == 1 && !IsWide() && !HasPathTree()) *found = entry.GetIndex();
  return answer;
}

// Exists of a wide path in an archive of narrow names, for a path of fewer than 256 ASCII
// units: its narrow form is the same units (as TLBinderNarrowPath copies them), made four
// at a time once it is measured, and a file path is answered from one hold of the cache's
// lock when the scan of the names from the search start ends within its first places
// (the rest of a longer round runs with the lock released). False (answer untouched) for
// any other path.
bool TLBinder3Archive::ExistsAsAscii(const tl_wchar* path, tl_uint32* found, bool* answer) const {
  return ExistsAsAscii(path, Length(path), found, answer);
}

bool TLBinder3Archive::ExistsAsAscii(const tl_wchar* path, tl_size length, tl_uint32* found, bool* answer) const {
  char narrow[256];
  if (length >= sizeof(narrow)) return false;
  if (!NarrowAscii(path, length, narrow)) return false;
  const bool directoryLike = NarrowIsDirectoryLike(narrow, length);
  // A file path is looked up as FindEntryByName looks it up without a path tree: by a
  // scan of the names (when there are any) from the search start. Its round: where it
  // starts and how many of its places are compared.
  const tl_uint32 count = GetEntryCount();
  const bool scans = !directoryLike && !HasPathTree();
  const bool named = count != 0 && HasNames();
  tl_uint32 start = 0;
  tl_uint32 seen = 0;
  // LookUpExists' answer from the scan's find.
  auto answerOf = [&](tl_int64 hit) {
    if (hit < 0) return false;
    const bool present = (header_[kHeaderSize + static_cast<tl_uint64>(hit) * StrideOf(FormatFlags())] & 0x40) != 0;
    if (found && present) *found = static_cast<tl_uint32>(hit);
    return present;
  };
  // Both slots, or the wide one alone when the narrow one answered, in one hold.
  bool fromNarrowSlot = false;
  TLBinder3ExistsCache* cache = existsCache_.Get();
  auto remember = [&](bool value) {
    tl_uint32 clear = kWideExists;
    tl_uint32 set = kWideCacheValid | (value ? kWideExists : 0u);
    if (!fromNarrowSlot) {
      Remember(cache->narrow, narrow, length);
      clear |= kNarrowExists;
      set |= kNarrowCacheValid | (value ? kNarrowExists : 0u);
    }
    Remember(cache->wide, path, length);
    UpdateFlags(clear, set);
  };
  bool value = false;
  if (cache) {
    TLScopedLock lock(cache->mutex);
    const tl_uint32 flags = GetFlags();
    if ((flags & kWideCacheValid) && SameText(cache->wide, path, length)) {
      *answer = (flags & kWideExists) != 0;
      return true;
    }
    bool settled = false;
    if ((flags & kNarrowCacheValid) && SameText(cache->narrow, narrow, length)) {
      value = (flags & kNarrowExists) != 0;
      fromNarrowSlot = settled = true;
    } else if (scans) {
      tl_int64 hit = -1;
      if (named) {
        start = searchStart_.load(std::memory_order_relaxed);
        if (start >= count) start = 0;
        seen = count < kScanUnderLock ? count : kScanUnderLock;
        hit = ScanNames(narrow, length, start, 0, seen);
      }
      if (!named || hit >= 0 || seen == count) {
        value = answerOf(hit);
        settled = true;
      }
    }
    if (settled) {
      remember(value);
      *answer = value;
      return true;
    }
  }
  if (seen != 0) {
    // The rest of the round the scan began under the lock.
    value = answerOf(ScanNames(narrow, length, start, seen, count));
  } else {
    value = LookUpExists(narrow, found);
  }
  if (cache) {
    TLScopedLock lock(cache->mutex);
    remember(value);
  }
  *answer = value;
  return true;
}

// A path in the other encoding is looked up in the archive's own; both encodings' slots
// answer and are stored, each pair in one hold of the cache's lock, as asking the other
// encoding's Exists from this one would leave them.
template <class C>
bool TLBinder3Archive::ExistsAs(const C* path, tl_uint32* found) const {
  constexpr bool kWidePath = sizeof(C) == sizeof(tl_wchar);
  if (!header_ || !path) return false;
  if constexpr (kWidePath) {
    bool answer = false;
    if (!IsWide() && ExistsAsAscii(path, found, &answer)) return answer;
  }
  TLBinder3ExistsCache* cache = existsCache_.Get();
  const tl_size length = Length(path);
  if (IsWide() == kWidePath) {
    if (cache) {
      TLScopedLock lock(cache->mutex);
      if ((GetFlags() & ValidBit<C>()) && SameText(CacheText(*cache, path), path, length)) {
        return (GetFlags() & AnswerBit<C>()) != 0;
      }
    }
    const bool answer = LookUpExists(path, found);
    if (cache) {
      TLScopedLock lock(cache->mutex);
      CacheText(*cache, path).assign(path, length);
      UpdateFlags(AnswerBit<C>(), ValidBit<C>() | (answer ? AnswerBit<C>() : 0u));
    }
    return answer;
  }
  const auto other = InOtherEncoding(path);
  const tl_size otherLength = Length(other.c_str());
  typedef std::remove_cv_t<std::remove_pointer_t<decltype(other.c_str())>> O;
  bool answer = false;
  bool known = false;
  if (cache) {
    TLScopedLock lock(cache->mutex);
    if ((GetFlags() & ValidBit<C>()) && SameText(CacheText(*cache, path), path, length)) {
      return (GetFlags() & AnswerBit<C>()) != 0;
    }
    if ((GetFlags() & ValidBit<O>()) && SameText(CacheText(*cache, other.c_str()), other.c_str(), otherLength)) {
      answer = (GetFlags() & AnswerBit<O>()) != 0;
      known = true;
    }
  }
  if (!known) answer = LookUpExists(other.c_str(), found);
  if (cache) {
    TLScopedLock lock(cache->mutex);
    tl_uint32 clear = AnswerBit<C>();
    tl_uint32 set = ValidBit<C>() | (answer ? AnswerBit<C>() : 0u);
    if (!known) {
      CacheText(*cache, other.c_str()).assign(other.c_str(), otherLength);
      clear |= AnswerBit<O>();
      set |= ValidBit<O>() | (answer ? AnswerBit<O>() : 0u);
    }
    CacheText(*cache, path).assign(path, length);
    UpdateFlags(clear, set);
  }
  return answer;
}

bool TLBinder3Archive::Exists(const char* path) const { return ExistsAs(path, nullptr); }
bool TLBinder3Archive::Exists(const tl_wchar* path) const { return ExistsAs(path, nullptr); }
bool TLBinder3Archive::Exists(const tl_wchar* path, tl_uint32* found) const {
  if (found) *found = kNoEntry;
  // ExistsAs' first step, taken here for the paths nearly every device asks.
  bool answer = false;
  if (header_ && path && !IsWide() && ExistsAsAscii(path, found, &answer)) return answer;
  return ExistsAs(path, found);
}

bool TLBinder3Archive::Exists(const tl_wchar* path, tl_size length, tl_uint32* found) const {
  if (found) *found = kNoEntry;
  bool answer = false;
  if (header_ && path && !IsWide() && ExistsAsAscii(path, length, found, &answer)) [[likely]] {
    return answer;
  }
  return ExistsAs(path, found);
}


// ---- path tree ----

bool TLBinder3Archive::LoadPathTree(const tl_wchar* path) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLFileHandle file(path, heap, 0, false);
  const tl_int64 size = file.GetSize();
  // An image too small for its own header, or too large to address, is no tree.
  if (size < TLBinderPathTree::kHeaderSize || size > 0x7FFFFFFF) return false;
  tl_uint8* buffer = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(size), 4, heap));
  if (!buffer) return false;
  TLFileInputStream in(&file, false);
  const tl_uint32 read = TLReadFully(in, buffer, static_cast<tl_uint32>(size));
  in.Close();
  if (read != size) {
    TLDeallocateToHeap(buffer, heap);
    return false;
  }
  FreePathTree();
  pathTree_ = buffer;
  pathTreeBytes_ = static_cast<tl_uint32>(size);
  pathTreeSize_ = LoadU32(buffer + 12);
  flags_.fetch_or(kPathTreePresent | kPathTreeOwned);
  return true;
}

bool TLBinder3Archive::BuildPathTree(const void* image, tl_uint32 size) {
  if (image) {
    FreePathTree();
    pathTree_ = static_cast<const tl_uint8*>(image);
    pathTreeBytes_ = size;
    pathTreeSize_ = size >= 16 ? LoadU32(pathTree_ + 12) : 0;
    flags_.fetch_or(kPathTreePresent);
    return true;
  }
  if (!header_) return false;
  TLBinderPathTreeBuilder builder(nullptr);
  tl_uint32 bytes = 0;
  if (!builder.Measure(&bytes, header_, headerSize_, true, nullptr)) return false;
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  tl_uint8* buffer = static_cast<tl_uint8*>(TLAllocate(bytes, 4, heap));
  if (!buffer) return false;
  TLMemoryOutputStream out(buffer, bytes);
  if (!builder.Write(out, header_, headerSize_, true, nullptr, 1)) {
    TLDeallocateToHeap(buffer, heap);
    return false;
  }
  FreePathTree();
  pathTree_ = buffer;
  pathTreeBytes_ = bytes;
  pathTreeSize_ = LoadU32(buffer + 12);
  flags_.fetch_or(kPathTreePresent | kPathTreeOwned);
  return true;
}

tl_uint32 TLBinder3Archive::FindDirectoryHandle(const tl_wchar* path) const {
  if (!HasPathTree()) return 0xFFFFFFFFu;
  tl_uint32 handle = 0;
  if (!path || TLBinderPathTree(pathTree_, pathTreeBytes_).GetDirectoryHandle(path, &handle) != 0) return 0;
  return handle;
}

bool TLBinder3Archive::GetNextName(tl_uint32* handle, TLWString& name) const {
  name.clear();
  if (!HasPathTree() || !handle || *handle == 0 || *handle == 0xFFFFFFFFu) return false;
  if (TLBinderPathTree(pathTree_, pathTreeBytes_).GetNextName(handle, name) == 0) return true;
  name.clear();
  return false;
}

// ---- free functions ----

tl_uint32 GetBinder3EntryStride(const void* header) {
  return header ? StrideOf(static_cast<const tl_uint8*>(header)[12]) : 0;
}

tl_uint32 GetBinder3HeaderSize(TLSeekableInputStream& stream) {
  tl_uint8 bytes[TLBinder3Archive::kHeaderSize + 28];
  // The header is at the start of the stream, wherever the stream stands.
  if (!stream.Seek(0, 0)) return 0;
  if (TLReadFully(stream, bytes, TLBinder3Archive::kHeaderSize) < TLBinder3Archive::kHeaderSize) return 0;
  if (Fold(bytes[0]) == 'b' && Fold(bytes[1]) == 'h' && Fold(bytes[2]) == 'f' && bytes[3] == '3') {
    stream.Seek(0, 2);
    const tl_int64 end = stream.Tell();
    stream.Seek(0, 0);
    return end > 0 && end <= 0xFFFFFFFF ? static_cast<tl_uint32>(end) : 0;
  }
  stream.Seek(0, 0);
  const tl_uint32 want = TLBinder3Archive::kHeaderSize + StrideOf(bytes[12]);
  tl_uint32 result = 0;
  if (TLReadFully(stream, bytes, want) == want && std::memcmp(bytes, "BND3", 4) == 0 && LoadU32(bytes + 16) != 0) {
    TLBinder3Entry first;
    first.Set(bytes, 0);
    const tl_uint64 offset = first.GetDataOffset64();
    result = offset <= 0xFFFFFFFF ? static_cast<tl_uint32>(offset) : 0;
  }
  stream.Seek(0, 0);
  return result;
}

bool CollapseDotComponents(TLNString& path) {
  bool changed = false;
  if (path == ".") {
    path.clear();
    return true;
  }
  for (tl_size at; (at = path.find("\\.")) != TLNString::npos;) {
    path.erase(at, 2);
    changed = true;
  }
  return changed;
}

bool CollapseDotComponents(TLWString& path) {
  bool changed = false;
  if (path == u".") {
    path.clear();
    return true;
  }
  for (tl_size at; (at = path.find(u"\\.\\")) != TLWString::npos;) {
    path.erase(at + 1, 2);
    changed = true;
  }
  if (path.size() >= 2 && path[path.size() - 2] == u'\\' && path.back() == u'.') {
    path.pop_back();
    changed = true;
  }
  return changed;
}

}  // namespace TLIO
