#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"

#include <cstdint>
#include <cstring>

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderNameTreeWriter.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLIO {

namespace {

template <class C>
C FoldAscii(C c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<C>(c + 32) : c;
}

template <class C>
bool EqualIgnoringCase(const C* a, const C* b) {
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return false;
    if (*a == 0) return true;
  }
}

// Case-insensitive three-way comparison of two wide strings.
tl_int32 CompareIgnoringCase(const TLWString& a, const TLWString& b) {
  const tl_size n = a.size() < b.size() ? a.size() : b.size();
  for (tl_size i = 0; i < n; ++i) {
    const tl_wchar x = FoldAscii(a[i]);
    const tl_wchar y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A stored name against a looked-up path as the path reads once its '/' are '\\': the
// same length and the same characters ignoring ASCII case. No copy of the path is made.
bool EqualToPathIgnoringCase(const tl_wchar* stored, const tl_wchar* path) {
  for (;; ++stored, ++path) {
    const tl_wchar s = *stored;
    tl_wchar p = *path;
    // The same character (other than a '/', which reads as '\\') needs no folding.
    if (s == p && p != u'/') {
      if (p == 0) return true;
      continue;
    }
    if (p == u'/') p = u'\\';
    if (FoldAscii(s) != FoldAscii(p)) return false;
  }
}

// Whether any of the four characters of a word is a '/'.
bool HoldsSlash(tl_uint64 word) {
  const tl_uint64 v = word ^ 0x002F002F002F002Full;  // a '/' becomes a zero character
  return ((v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull) != 0;
}

// EqualToPathIgnoringCase for a path of the given length, the stored name lying room bytes
// before the end of its block: runs of four characters that are the same bit for bit and
// hold no '/' (nor a terminator, being the path's) pass the comparison unfolded, so they
// are passed over a word at a time, as far as the path and the block reach.
bool EqualToPathIgnoringCase(const tl_wchar* stored, const tl_wchar* path, tl_size length, tl_uint64 room) {
  const tl_size reach = length < room / sizeof(tl_wchar) ? length : static_cast<tl_size>(room / sizeof(tl_wchar));
  tl_size i = 0;
  for (; i + 4 <= reach; i += 4) {
    const tl_uint64 word = LoadWord(path + i);
    if (LoadWord(stored + i) != word || HoldsSlash(word)) break;
  }
  return EqualToPathIgnoringCase(stored + i, path + i);
}

bool BeginsWithIgnoringCase(const TLWString& name, const tl_wchar* prefix, tl_size length) {
  if (name.size() < length) return false;
  for (tl_size i = 0; i < length; ++i) {
    if (FoldAscii(name[i]) != FoldAscii(prefix[i])) return false;
  }
  return true;
}

TLWString ToWide(const char* text) {
  return TLWString(text, kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(TLGetDefaultHeap()));
}

TLNString ToNarrow(const tl_wchar* text) {
  return TLNString(text, kTLTextEncodingShiftJis, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
}

// Where a record of each format holds its name offset (TLBinder4Entry's field 4), from the
// format bits alone.
struct NameFieldTable {
  tl_uint8 at[256];
  constexpr NameFieldTable() : at() {
    for (tl_uint32 format = 0; format < 256; ++format) {
      at[format] = static_cast<tl_uint8>(((format & 0x04) ? 0x18u : 0x10u) + ((format & 0x08) ? 8u : 4u) +
                                         ((format & 0x40) ? 4u : 0u));
    }
  }
};
constexpr NameFieldTable kNameFields;

tl_uint32 NameFieldAt(const tl_uint8* header) { return kNameFields.at[header[0x31]]; }

tl_uint32 StrideOf(const tl_uint8* header) { return TLBinder4Entry::StrideOf(header); }

// Every record, every name up to its terminator and every inline entry lie inside the
// block; UTF-16 names lie on 2-byte boundaries in memory, so they can be read in place.
bool BlockHoldsItsParts(const tl_uint8* header, tl_uint64 size) {
  const tl_uint32 count = LoadU32(header + 0x0C);
  if (count == 0) return true;
  const tl_uint32 stride = StrideOf(header);
  // The records are measured before the first one is read.
  if (stride < TLBinder4Entry::GetFieldsEnd(header)) return false;
  if (TLBinder4Entry::kHeaderSize + static_cast<tl_uint64>(count) * stride > size) return false;
  TLBinder4Entry probe(header, 0);
  const bool names = (header[0x31] & 0x30) != 0;
  const bool wide = header[0x30] != 0;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(header);
  tl_int64 lastTerminator[2] = {-1, -1};
  if (names) {
    for (tl_uint64 p = 0; p + (wide ? 1 : 0) < size; ++p) {
      if (header[p] == 0 && (!wide || header[p + 1] == 0)) lastTerminator[wide ? (p & 1) : 0] = static_cast<tl_int64>(p);
    }
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    probe.Set(header, i);
    if (probe.IsInline()) {
      const tl_uint64 at = probe.GetDataOffset() & 0xFFFFFFFFu;
      if (at > size || probe.GetStoredSize() > size - at) return false;
    }
    if (!names) continue;
    const tl_uint32 offset = LoadU32(header + TLBinder4Entry::kHeaderSize + static_cast<tl_uint64>(i) * stride +
                                     probe.GetFieldOffset(4));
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

tl_uint64 TLBinder4Entry::GetUnpackedSize() const {
  return record_ && IsCompressed() && (layout_ & kUnpackedSizes) ? LoadU64(record_ + 0x10) : 0;
}

tl_uint64 TLBinder4Entry::GetLogicalSize() const {
  if (IsCompressed()) return GetUnpackedSize();
  const tl_uint64 stored = GetStoredSize();
  if (!HasDigest()) return stored;
  return stored >= kDigestSize ? stored - kDigestSize : 0;
}

tl_uint32 TLBinder4Entry::GetId() const { return record_ && (layout_ & kIds) ? LoadU32(record_ + IdAt()) : 0; }

tl_uint32 TLBinder4Entry::NameOffset() const { return LoadU32(record_ + NameAt()); }

const char* TLBinder4Entry::GetNameA() const {
  if (!record_ || !header_ || !(layout_ & kNames) || (layout_ & kWideNames)) return nullptr;
  return reinterpret_cast<const char*>(header_ + NameOffset());
}

const tl_wchar* TLBinder4Entry::GetNameW() const {
  if (!record_ || !header_ || !(layout_ & kNames) || !(layout_ & kWideNames)) return nullptr;
  return reinterpret_cast<const tl_wchar*>(header_ + NameOffset());
}

bool TLBinder4Entry::GetName(TLWString& out) const {
  if (const tl_wchar* wide = GetNameW()) {
    out.assign(wide);
    return true;
  }
  const char* narrow = GetNameA();
  if (!narrow) return false;
  out = TLWString(narrow, kTLTextEncodingShiftJis, out.get_allocator());
  return true;
}

tl_uint32 TLBinder4Entry::GetFieldsEnd(const void* header) {
  TLBinder4Entry layout;
  layout.layout_ = LayoutOf(static_cast<const tl_uint8*>(header));
  return layout.GetFieldOffset(5);
}

tl_uint32 TLBinder4Entry::GetFieldOffset(tl_int32 kind) const {
  switch (kind) {
    case 0: return 0;
    case 1: return 0x10;
    case 2: return DataOffsetAt();
    case 3: return IdAt();
    case 4: return NameAt();
    case 5: return NameAt() + ((layout_ & kNames) ? 4 : 0);
    default: return 0;
  }
}

TLBinder4Entry& TLBinder4Entry::operator+=(tl_int32 n) {
  if (header_) Set(header_, static_cast<tl_uint32>(static_cast<tl_int64>(index_) + n));
  return *this;
}

// ---- lookup cache ----

TLBinder4LookupCache::TLBinder4LookupCache(TLKR::TLAllocator* heap)
    : existsWide(TLKR::TLStdAllocator<tl_wchar>(heap)),
      existsNarrow(TLKR::TLStdAllocator<char>(heap)),
      directoryWide(TLKR::TLStdAllocator<tl_wchar>(heap)),
      directoryNarrow(TLKR::TLStdAllocator<char>(heap)) {}

namespace {

// The directory slot's text: the exists slot's while it shares that slot's text.
const TLWString& DirectoryText(const TLBinder4LookupCache& cache) {
  return cache.directoryIsExists ? cache.existsWide : cache.directoryWide;
}

// The exists slot's text is about to change: the directory slot takes its own copy first.
void UnshareDirectoryText(TLBinder4LookupCache& cache) {
  if (!cache.directoryIsExists) return;
  cache.directoryWide.assign(cache.existsWide);
  cache.directoryIsExists = false;
}

}  // namespace

// ---- attaching ----

TLBinder4Archive::TLBinder4Archive(const void* header, tl_uint64 size, bool allowStatusBytes) {
  Attach(header, size, allowStatusBytes, nullptr);
}

TLBinder4Archive::~TLBinder4Archive() {
  if (pathTree_) TLDeallocate(pathTree_);
  pathTree_ = nullptr;
  cache_.Reset();
}

tl_int32 TLBinder4Archive::CheckHead(const void* head, tl_uint64 size, bool allowStatusBytes) {
  if (!head || size < TLBinder4Entry::kHeaderSize) return kInvalid;
  const tl_uint8* h = static_cast<const tl_uint8*>(head);
  if (std::memcmp(h, "BND4", 4) != 0 && std::memcmp(h, "BHF4", 4) != 0) return kInvalid;
  if (!allowStatusBytes && (h[4] != 0 || h[5] != 0)) return kStatusSet;
  return kOk;
}

tl_int32 TLBinder4Archive::Attach(const void* header, tl_uint64 size, bool allowStatusBytes,
                                  TLKR::TLAllocator* heap) {
  cacheBits_.store(0, std::memory_order_relaxed);
  if (!header) return kInvalid;
  if (heap) {
    void* block = TLAllocate(sizeof(TLBinder4LookupCache), alignof(TLBinder4LookupCache), heap);
    if (block) {
      cache_.Reset();
      cache_.Reset(new (block) TLBinder4LookupCache(heap), heap, heap);
    }
  }
  const tl_int32 head = CheckHead(header, size, allowStatusBytes);
  if (head != kOk) return head;
  const tl_uint8* h = static_cast<const tl_uint8*>(header);
  if (!BlockHoldsItsParts(h, size)) return kInvalid;
  header_ = h;
  size_ = size;
  scanHint_.store(0, std::memory_order_relaxed);
  return kOk;
}

bool TLBinder4Archive::BuildPathTree(TLKR::TLAllocator* heap) {
  if (!header_) return false;
  if (!heap) heap = TLGetDefaultHeap();
  TLBinderPathTreeBuilder builder(heap);
  TLBinderPathTreeDirectory root(heap);
  tl_uint32 bytes = 0;
  if (!builder.CollectBinder4(root, header_, size_) || !builder.MeasureTree(root, &bytes)) return false;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(bytes, 4, heap));
  if (!block) return false;
  TLMemoryOutputStream out(block, bytes);
  if (!builder.WriteTree(out, root, 1)) {
    TLDeallocateToHeap(block, heap);
    return false;
  }
  if (pathTree_) TLDeallocate(pathTree_);
  pathTree_ = block;
  pathTreeSize_ = bytes;
  return true;
}

bool TLBinder4Archive::BuildNameTree(TLKR::TLAllocator* heap) {
  if (!header_) return false;
  if (!heap) heap = TLGetDefaultHeap();
  const TLBinderNameTreeWriter writer(heap);
  tl_uint32 bytes = 0;
  if (!writer.ComputeSize(&bytes, header_, size_, false)) return false;
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(bytes, 4, heap));
  if (!block) return false;
  bool written;
  {
    TLMemoryOutputStream out(block, bytes);
    written = writer.Write(&out, header_, size_, false, 1);
  }
  if (!written) {
    TLDeallocateToHeap(block, heap);
    return false;
  }
  if (pathTree_) TLDeallocate(pathTree_);
  pathTree_ = block;
  pathTreeSize_ = bytes;
  return true;
}

// ---- header ----

tl_uint64 TLBinder4Archive::GetEntryRecordSize() const { return header_ ? LoadU64(header_ + 0x20) : 0; }
tl_uint64 TLBinder4Archive::GetHeaderBlockSize() const { return header_ ? LoadU64(header_ + 0x28) : 0; }
const char* TLBinder4Archive::GetVersion() const {
  return header_ ? reinterpret_cast<const char*>(header_ + 0x18) : nullptr;
}

void TLBinder4Archive::NormalizeName(TLNString& name) {
  for (tl_size i = 0; i < name.size(); ++i) {
    if (name[i] == '/') name[i] = '\\';
  }
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
}

void TLBinder4Archive::NormalizeName(TLWString& name) {
  for (tl_size i = 0; i < name.size(); ++i) {
    if (name[i] == u'/') name[i] = u'\\';
  }
  if (!name.empty() && name[0] == u'\\') name.erase(0, 1);
}

// ---- lookups ----

tl_int32 TLBinder4Archive::GetEntry(tl_uint32 index, TLBinder4Entry* out) const {
  if (!header_) return kDetached;
  if (!out) return kInvalid;
  if (index >= GetEntryCount()) return kOutOfRange;
  out->Set(header_, index);
  return kOk;
}

tl_int32 TLBinder4Archive::FindEntryById(tl_uint32 id, TLBinder4Entry* out) const {
  if (!header_) return kDetached;
  if (!out) return kInvalid;
  if (!HasIds()) return kNoIds;
  const tl_uint32 count = GetEntryCount();
  TLBinder4Entry probe;
  auto idAt = [&](tl_uint32 index) {
    probe.Set(header_, index);
    return probe.GetId();
  };
  if (count == 0 || id < idAt(0) || id > idAt(count - 1)) return kOutOfRange;
  // Halving until at most ten places remain between the bounds, then a scan of them.
  tl_int64 lo = 0;
  tl_int64 hi = count - 1;
  tl_int64 mid = hi / 2;
  for (;;) {
    const tl_uint32 found = idAt(static_cast<tl_uint32>(mid));
    if (found == id) break;
    if (id < found) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
    if (hi < lo) return kNotFound;
    if (hi - lo <= 10) {
      for (tl_int64 i = lo; i <= hi; ++i) {
        if (idAt(static_cast<tl_uint32>(i)) == id) {
          *out = probe;
          return kOk;
        }
      }
      return kNotFound;
    }
    mid = (lo + hi) / 2;
  }
  *out = probe;
  return kOk;
}

bool TLBinder4Archive::EntryNameWide(tl_uint32 index, TLWString& out) const {
  TLBinder4Entry entry(header_, index);
  return entry.GetName(out);
}

template <class C>
tl_int32 TLBinder4Archive::ScanByName(const C* name, TLBinder4Entry* out) const {
  const tl_uint32 count = GetEntryCount();
  tl_uint32 start = GetScanHint();
  if (start >= count) start = 0;
  TLBinder4Entry entry;
  for (tl_uint32 k = 0; k < count; ++k) {
    const tl_uint32 index = ScanIndex(start, k, count);
    entry.Set(header_, index);
    const C* stored;
    if constexpr (sizeof(C) == 1) {
      stored = entry.GetNameA();
    } else {
      stored = entry.GetNameW();
    }
    if (stored && EqualIgnoringCase(stored, name)) {
      scanHint_.store(index, std::memory_order_relaxed);
      *out = entry;
      return kOk;
    }
  }
  return kNotFound;
}

tl_int32 TLBinder4Archive::FindEntryByName(const char* name, TLBinder4Entry* out) const {
  if (!header_) return kDetached;
  if (!name || !out) return kInvalid;
  if (header_[0x30] == 1) return FindEntryByName(ToWide(name).c_str(), out);
  TLNString copy(name, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
  for (tl_size i = 0; i < copy.size(); ++i) {
    if (copy[i] == '/') copy[i] = '\\';
  }
  if (pathTree_) {
    const TLBinderPathTree tree(pathTree_, pathTreeSize_);
    tl_uint32 node = 0;
    if (tree.FindFile(ToWide(name).c_str(), &node) != TLBinderPathTree::kFound) return kNotFound;
    return GetEntry(tree.GetEntryIndex(node), out);
  }
  return ScanByName(copy.c_str(), out);
}

tl_int32 TLBinder4Archive::FindEntryByName(const tl_wchar* name, TLBinder4Entry* out) const {
  if (!header_) return kDetached;
  if (!name || !out) return kInvalid;
  if (!IsWide()) return FindEntryByName(ToNarrow(name).c_str(), out);
  if (pathTree_) {
    const TLBinderPathTree tree(pathTree_, pathTreeSize_);
    tl_uint32 node = 0;
    if (tree.FindFile(name, &node) != TLBinderPathTree::kFound) return kNotFound;
    return GetEntry(tree.GetEntryIndex(node), out);
  }
  // The scan of ScanByName over the name with its '/' read as '\\', without copying it.
  const tl_int64 index = ScanStoredWideNames(name);
  if (index < 0) return kNotFound;
  out->Set(header_, static_cast<tl_uint32>(index));
  return kOk;
}

tl_int64 TLBinder4Archive::ScanStoredWideNames(const tl_wchar* path) const {
  const tl_uint32 count = GetEntryCount();
  // Without wide names no entry has a stored wide name to match.
  if (count == 0 || !IsWide() || !HasNames()) return -1;
  tl_uint32 start = GetScanHint();
  if (start >= count) start = 0;
  return ScanStoredWideNames(path, TLWcslen(path), start, 0, count);
}

tl_int64 TLBinder4Archive::ScanStoredWideNames(const tl_wchar* path, tl_size length, tl_uint32 start, tl_uint32 from,
                                                tl_uint32 to) const {
  if (from >= to) return -1;
  const tl_uint8* header = header_;
  const tl_uint64 size = size_;
  const tl_uint32 count = GetEntryCount();
  // Each record's name offset lies at the same place in it: read it there (the block was
  // measured at attach, names and their terminators inside it, wide ones 2-aligned).
  const tl_uint32 stride = StrideOf(header);
  const tl_uint8* field = header + TLBinder4Entry::kHeaderSize + NameFieldAt(header);
  tl_uint32 index = ScanIndex(start, from, count);
  for (tl_uint32 k = from; k < to; ++k) {
    const tl_uint32 nameOffset = LoadU32(field + static_cast<tl_uint64>(index) * stride);
    const tl_wchar* stored = reinterpret_cast<const tl_wchar*>(header + nameOffset);
    const tl_uint64 room = size - nameOffset;
    if (EqualToPathIgnoringCase(stored, path, length, room)) {
      scanHint_.store(index, std::memory_order_relaxed);
      return index;
    }
    if (++index == count) index = 0;
  }
  return -1;
}

// Every store holds the cache's lock, so the bits change by one writer at a time.
void TLBinder4Archive::Store(tl_uint32 valid, tl_uint32 answer, bool value) const {
  const tl_uint32 bits = cacheBits_.load(std::memory_order_relaxed);
  cacheBits_.store((bits & ~answer) | valid | (value ? answer : 0u), std::memory_order_relaxed);
}

// Whether a path is a directory path of a wide-named archive, without the cache.
bool TLBinder4Archive::IsWideDirectoryPath(const tl_wchar* path, tl_size length) const {
  if (pathTree_) {
    tl_uint32 node = 0;
    return TLBinderPathTree(pathTree_, pathTreeSize_).FindDirectory(path, &node) == TLBinderPathTree::kFound;
  }
  // As the normalised name (separators as '\\', one leading one dropped) is empty or
  // ends in a separator: the path is empty or its last character is a separator.
  return length == 0 || path[length - 1] == u'\\' || path[length - 1] == u'/';
}

bool TLBinder4Archive::IsDirectoryPath(const tl_wchar* path) const {
  if (!header_ || !path) return false;
  TLBinder4LookupCache* cache = cache_.Get();
  const tl_size length = TLWcslen(path);
  if (cache) {
    TLScopedLock lock(cache->mutex);
    if ((GetCacheBits() & kDirectoryWideValid) && SameText(DirectoryText(*cache), path, length)) {
      return (GetCacheBits() & kDirectoryWideAnswer) != 0;
    }
  }
  const bool answer = header_[0x30] == 0 ? IsDirectoryPath(ToNarrow(path).c_str()) : IsWideDirectoryPath(path, length);
  if (cache) {
    TLScopedLock lock(cache->mutex);
    cache->directoryWide.assign(path, length);
    cache->directoryIsExists = false;
    Store(kDirectoryWideValid, kDirectoryWideAnswer, answer);
  }
  return answer;
}

bool TLBinder4Archive::IsDirectoryPath(const char* path) const {
  if (!header_ || !path) return false;
  TLBinder4LookupCache* cache = cache_.Get();
  if (cache) {
    TLScopedLock lock(cache->mutex);
    if ((GetCacheBits() & kDirectoryNarrowValid) && cache->directoryNarrow.compare(path) == 0) {
      return (GetCacheBits() & kDirectoryNarrowAnswer) != 0;
    }
  }
  bool answer;
  if (header_[0x30] == 1) {
    answer = IsDirectoryPath(ToWide(path).c_str());
  } else if (pathTree_) {
    tl_uint32 node = 0;
    answer = TLBinderPathTree(pathTree_, pathTreeSize_).FindDirectory(ToWide(path).c_str(), &node) ==
             TLBinderPathTree::kFound;
  } else {
    TLNString copy(path, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
    NormalizeName(copy);
    answer = copy.empty() || copy.back() == '\\';
  }
  if (cache) {
    TLScopedLock lock(cache->mutex);
    cache->directoryNarrow.assign(path);
    Store(kDirectoryNarrowValid, kDirectoryNarrowAnswer, answer);
  }
  return answer;
}

bool TLBinder4Archive::Exists(const tl_wchar* path) const { return Exists(path, nullptr); }

bool TLBinder4Archive::Exists(const tl_wchar* path, tl_uint32* found) const {
  if (found) *found = kNoEntry;
  if (!header_ || !path) return false;
  return Exists(path, TLWcslen(path), found);
}

bool TLBinder4Archive::ExistsInNarrowNames(const tl_wchar* path, tl_size length) const {
  TLBinder4LookupCache* cache = cache_.Get();
  if (cache) {
    TLScopedLock lock(cache->mutex);
    if ((GetCacheBits() & kExistsWideValid) && SameText(cache->existsWide, path, length)) {
      return (GetCacheBits() & kExistsWideAnswer) != 0;
    }
  }
  const bool answer = Exists(ToNarrow(path).c_str());
  if (cache) {
    TLScopedLock lock(cache->mutex);
    UnshareDirectoryText(*cache);
    cache->existsWide.assign(path, length);
    Store(kExistsWideValid, kExistsWideAnswer, answer);
  }
  return answer;
}

bool TLBinder4Archive::Exists(const tl_wchar* path, tl_size length, tl_uint32* found) const {
  if (found) *found = kNoEntry;
  if (!header_ || !path) return false;
  if (header_[0x30] == 0) [[unlikely]] {
    return ExistsInNarrowNames(path, length);
  }
  TLBinder4LookupCache* cache = cache_.Get();
  // The directory question this answer rests on is asked and stored in the same holds
  // of the cache's lock as the existence question, as IsDirectoryPath would have.
  bool directory = false;
  bool directoryKnown = false;
  // Both slots take the path: the directory slot as the exists slot's text (unless it
  // holds the path already), and the two answers in one store.
  auto remember = [&](bool answer) {
    tl_uint32 valid = kExistsWideValid;
    tl_uint32 answers = answer ? kExistsWideAnswer : 0u;
    if (!directoryKnown) {
      cache->directoryIsExists = true;
      valid |= kDirectoryWideValid;
      answers |= directory ? kDirectoryWideAnswer : 0u;
    }
    Remember(cache->existsWide, path, length);
    const tl_uint32 cleared = directoryKnown ? kExistsWideAnswer : (kExistsWideAnswer | kDirectoryWideAnswer);
    cacheBits_.store((GetCacheBits() & ~cleared) | valid | answers, std::memory_order_relaxed);
  };
  // A file path is looked for as FileExists looks for it: without a path tree, among the
  // stored wide names (when there are any) from the scan hint on, less one leading
  // separator. The scan's round: where it starts and how many of its places are compared.
  const tl_uint32 count = GetEntryCount();
  const bool scans = !pathTree_ && count != 0 && HasNames();
  const tl_size skip = (*path == u'/' || *path == u'\\') ? 1 : 0;
  tl_uint32 start = 0;
  tl_uint32 seen = 0;
  if (cache) {
    TLScopedLock lock(cache->mutex);
    const tl_uint32 bits = GetCacheBits();
    if ((bits & kExistsWideValid) && SameText(cache->existsWide, path, length)) return (bits & kExistsWideAnswer) != 0;
    if (bits & kDirectoryWideValid) {
      // A directory slot that is the exists slot's text is not the path when that slot
      // just answered it is not.
      if (!cache->directoryIsExists) {
        directoryKnown = SameText(cache->directoryWide, path, length);
      } else if (!(bits & kExistsWideValid)) {
        directoryKnown = SameText(cache->existsWide, path, length);
      }
      if (directoryKnown) directory = (bits & kDirectoryWideAnswer) != 0;
    }
    // Without a path tree a file path is answered in this hold when the scan ends within
    // its first places.
    if (!pathTree_) {
      // IsWideDirectoryPath without a path tree.
      if (!directoryKnown) directory = length == 0 || path[length - 1] == u'\\' || path[length - 1] == u'/';
      if (!directory) {
        tl_int64 hit = -1;
        if (scans && *path) {
          start = GetScanHint();
          if (start >= count) start = 0;
          seen = count < kScanUnderLock ? count : kScanUnderLock;
          hit = ScanStoredWideNames(path + skip, length - skip, start, 0, seen);
        }
        if (!scans || !*path || hit >= 0 || seen == count) [[likely]] {
          const bool answer = !*path || hit >= 0;
          if (found && hit >= 0 && skip == 0) *found = static_cast<tl_uint32>(hit);
          remember(answer);
          return answer;
        }
      }
    }
  }
  if (!directoryKnown) directory = IsWideDirectoryPath(path, length);
  bool answer;
  if (directory) {
    answer = DirectoryExists(path);
  } else if (seen != 0) {
    // The rest of the round the scan began under the lock.
    const tl_int64 hit = ScanStoredWideNames(path + skip, length - skip, start, seen, count);
    answer = hit >= 0;
    if (found && hit >= 0 && skip == 0) *found = static_cast<tl_uint32>(hit);
  } else {
    answer = FileExists(path, found);
  }
  if (cache) {
    TLScopedLock lock(cache->mutex);
    remember(answer);
  }
  return answer;
}

bool TLBinder4Archive::ExistsAsDirectory(const tl_wchar* path, bool* directory) const {
  *directory = false;
  if (!header_ || !path) return false;
  if (TLBinder4LookupCache* cache = cache_.Get()) {
    const tl_size length = TLWcslen(path);
    TLScopedLock lock(cache->mutex);
    const tl_uint32 bits = GetCacheBits();
    if ((bits & kDirectoryWideValid) && (bits & kExistsWideValid) && SameText(cache->existsWide, path, length) &&
        (cache->directoryIsExists || SameText(cache->directoryWide, path, length))) {
      *directory = (bits & kDirectoryWideAnswer) != 0;
      return *directory || (bits & kExistsWideAnswer) != 0;
    }
  }
  *directory = IsDirectoryPath(path);
  return *directory || Exists(path);
}

bool TLBinder4Archive::Exists(const char* path) const {
  if (!header_ || !path) return false;
  TLBinder4LookupCache* cache = cache_.Get();
  if (cache) {
    TLScopedLock lock(cache->mutex);
    if ((GetCacheBits() & kExistsNarrowValid) && cache->existsNarrow.compare(path) == 0) {
      return (GetCacheBits() & kExistsNarrowAnswer) != 0;
    }
  }
  const TLWString wide = ToWide(path);
  bool answer;
  if (header_[0x30] == 1) {
    answer = Exists(wide.c_str());
  } else {
    answer = IsDirectoryPath(path) ? DirectoryExists(wide.c_str()) : FileExists(wide.c_str());
  }
  if (cache) {
    TLScopedLock lock(cache->mutex);
    cache->existsNarrow.assign(path);
    Store(kExistsNarrowValid, kExistsNarrowAnswer, answer);
  }
  return answer;
}

template <class Match>
bool TLBinder4Archive::ScanWide(Match match) const {
  const tl_uint32 count = GetEntryCount();
  tl_uint32 start = GetScanHint();
  if (start >= count) start = 0;
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  for (tl_uint32 k = 0; k < count; ++k) {
    const tl_uint32 index = ScanIndex(start, k, count);
    if (EntryNameWide(index, name) && match(name)) {
      scanHint_.store(index, std::memory_order_relaxed);
      return true;
    }
  }
  return false;
}

bool TLBinder4Archive::DirectoryExists(const tl_wchar* path) const {
  if (!header_ || !path) return false;
  if (!*path) return true;
  if (pathTree_) {
    tl_uint32 node = 0;
    return TLBinderPathTree(pathTree_, pathTreeSize_).FindDirectory(path, &node) == TLBinderPathTree::kFound;
  }
  TLWString copy = TLMakeWString(path, TLGetDefaultHeap());
  NormalizeName(copy);
  return ScanWide([&](const TLWString& name) { return BeginsWithIgnoringCase(name, copy.c_str(), copy.size()); });
}

bool TLBinder4Archive::FileExists(const tl_wchar* path) const { return FileExists(path, nullptr); }

bool TLBinder4Archive::FileExists(const tl_wchar* path, tl_uint32* found) const {
  if (!header_ || !path) return false;
  if (!*path) return true;
  if (pathTree_) {
    tl_uint32 node = 0;
    return TLBinderPathTree(pathTree_, pathTreeSize_).FindFile(path, &node) == TLBinderPathTree::kFound;
  }
  // Entry 0's name is stored wide (GetNameW) when the header says names are, and wide.
  const tl_uint32 count = GetEntryCount();
  if (count != 0 && IsWide() && HasNames()) {
    // Wide names are compared where they are stored, against the path as normalised
    // (one leading separator dropped, '/' read as '\\'), in ScanWide's order.
    const tl_wchar* normal = (*path == u'/' || *path == u'\\') ? path + 1 : path;
    const tl_int64 index = ScanStoredWideNames(normal);
    // The entry FindEntryByName(path) finds from a scan that starts at it: the path had
    // no separator of its own to drop.
    if (found && index >= 0 && normal == path) *found = static_cast<tl_uint32>(index);
    return index >= 0;
  }
  TLWString copy = TLMakeWString(path, TLGetDefaultHeap());
  NormalizeName(copy);
  return ScanWide([&](const TLWString& name) {
    return name.size() == copy.size() && BeginsWithIgnoringCase(name, copy.c_str(), copy.size());
  });
}

tl_uint32 TLBinder4Archive::FindDirectoryHandle(const tl_wchar* path) const {
  if (!pathTree_) return kNoPathTree;
  tl_uint32 handle = 0;
  if (!path || TLBinderPathTree(pathTree_, pathTreeSize_).GetDirectoryHandle(path, &handle) != 0) return 0;
  return handle;
}

bool TLBinder4Archive::GetNextName(tl_uint32* handle, TLWString& name) const {
  name.clear();
  if (!pathTree_ || !handle || *handle == 0 || *handle == kNoPathTree) return false;
  if (TLBinderPathTree(pathTree_, pathTreeSize_).GetNextName(handle, name) == 0) return true;
  name.clear();
  return false;
}

template <class Qualifies>
bool TLBinder4Archive::Complete(const tl_wchar* text, TLWString& out, Qualifies qualifies) const {
  out.clear();
  if (!header_ || !text) return false;
  const tl_size length = TLWcslen(text);
  TLWString best = TLMakeWString(TLGetDefaultHeap());
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  bool found = false;
  for (tl_uint32 i = 0; i < GetEntryCount(); ++i) {
    if (!EntryNameWide(i, name) || !qualifies(name)) continue;
    if (!found || CompareIgnoringCase(name, best) > 0) best = name;
    found = true;
  }
  if (!found) return false;
  // The next path component behind the text.
  tl_size at = length < best.size() ? length : best.size();
  while (at < best.size() && best[at] == u'\\') ++at;
  tl_size end = at;
  while (end < best.size() && best[end] != u'\\') ++end;
  if (end < best.size()) {
    out.assign(best.data(), length < best.size() ? length : best.size());
    out.push_back(u'\\');
    out.append(best.data() + at, end - at);
    out.push_back(u'\\');
  } else {
    out = best;
  }
  return true;
}

bool TLBinder4Archive::CompleteName(const tl_wchar* text, TLWString& out) const {
  const tl_size length = text ? TLWcslen(text) : 0;
  return Complete(text, out, [&](const TLWString& name) { return BeginsWithIgnoringCase(name, text, length); });
}

bool TLBinder4Archive::CompleteNameInDirectory(const tl_wchar* text, TLWString& out) const {
  const tl_wchar* last = text ? TLWcsrchr(text, u'\\') : nullptr;
  return Complete(text, out, [&](const TLWString& name) {
    if (!last) return EqualIgnoringCase(name.c_str(), text);
    return BeginsWithIgnoringCase(name, text, static_cast<tl_size>(last - text));
  });
}

}  // namespace TLIO
