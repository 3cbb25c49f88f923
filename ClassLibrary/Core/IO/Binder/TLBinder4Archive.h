// The BND4 binder reader: answers entry lookups by index, id and name, directory and
// existence questions, directory listings through an optional path tree and name
// completion, over a header block in memory that it neither owns nor changes.
//
// Header (64 bytes): 0 "BND4" or "BHF4", 4 and 5 status bytes (an archive with either
// set is refused unless the caller allows it), 0x0C u32 entry count, 0x18 version text
// (8 bytes), 0x20 u64 record size (its low 32 bits are the stride), 0x28 u64 header
// block size, 0x30 name encoding (0 narrow, else UTF-16), 0x31 format bits (0x04
// unpacked sizes, 0x08 64-bit offsets, 0x10/0x20 names, 0x40 ids), 0x32 option bits.
// Records from 0x40: 0 entry flags (0x80 compressed, 0x40 inline, 0x20 enciphered, 0x10
// digest), 8 u64 stored size, 0x10 u64 unpacked size (format 0x04), then the data offset
// (u32 or u64), the id and the name offset as present.
//
// The reader is told the size of the block it attaches and refuses one whose records,
// names (up to their terminator) or inline entries do not lie inside it, so that no
// lookup reads outside the block.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder/TLSharedPtr.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {

class TLBinder4Entry {
 public:
  enum : tl_uint8 { kLongOffsets = 0x01, kNames = 0x02, kIds = 0x04, kUnpackedSizes = 0x08, kWideNames = 0x10 };
  enum : tl_uint8 { kCompressed = 0x80, kInline = 0x40, kEnciphered = 0x20, kDigest = 0x10 };
  static constexpr tl_uint32 kHeaderSize = 0x40;
  static constexpr tl_uint32 kDigestSize = 16;

  TLBinder4Entry() {}
  TLBinder4Entry(const void* header, tl_uint32 index) { Set(header, index); }
  // A null header clears only the header field.
  void Set(const void* header, tl_uint32 index);
  static const tl_uint8* GetRecordAddress(const void* header, tl_uint32 index);

  bool IsValid() const { return record_ != nullptr; }
  // Starts fetching the record's sizes ahead of their first read.
  void PrefetchSizes() const {
    if (record_) __builtin_prefetch(record_ + 8);
  }
  bool IsEmpty() const { return record_ == nullptr; }
  bool IsCompressed() const { return (Flags() & kCompressed) != 0; }
  bool IsInline() const { return (Flags() & kInline) != 0; }
  bool IsEnciphered() const { return (Flags() & kEnciphered) != 0; }
  bool HasDigest() const { return (Flags() & kDigest) != 0; }
  tl_uint64 GetStoredSize() const;
  tl_uint64 GetUnpackedSize() const;
  // The size a reader gets: unpacked for a compressed entry, else stored less the digest.
  tl_uint64 GetLogicalSize() const;
  tl_uint64 GetDataOffset() const;
  tl_uint32 GetId() const;
  const char* GetNameA() const;
  const tl_wchar* GetNameW() const;
  bool GetName(TLWString& out) const;
  tl_uint32 GetIndex() const { return index_; }
  const tl_uint8* GetInlineData() const { return inline_; }
  const tl_uint8* GetHeader() const { return header_; }
  // 0 flags, 1 unpacked size, 2 data offset, 3 id, 4 name offset, 5 end of the fields.
  tl_uint32 GetFieldOffset(tl_int32 kind) const;
  // The end of the fields a record of the header's format holds (its least stride),
  // from the header alone.
  static tl_uint32 GetFieldsEnd(const void* header);
  tl_uint8 GetLayout() const { return layout_; }
  // The record stride of the header's format (the low 32 bits of its record size).
  static tl_uint32 StrideOf(const tl_uint8* header) { return LoadU32(header + 0x20); }

  TLBinder4Entry& Next() { return *this += 1; }
  TLBinder4Entry& Prev() { return *this += -1; }
  TLBinder4Entry& operator+=(tl_int32 n);
  TLBinder4Entry operator+(tl_int32 n) const { return TLBinder4Entry(*this) += n; }
  TLBinder4Entry operator-(tl_int32 n) const { return TLBinder4Entry(*this) += -n; }
  bool operator==(const TLBinder4Entry& o) const { return header_ == o.header_ && index_ == o.index_; }
  bool operator<(const TLBinder4Entry& o) const { return header_ == o.header_ && index_ < o.index_; }
  bool operator<=(const TLBinder4Entry& o) const { return header_ == o.header_ && index_ <= o.index_; }
  bool operator>(const TLBinder4Entry& o) const { return header_ == o.header_ && index_ > o.index_; }
  bool operator>=(const TLBinder4Entry& o) const { return header_ == o.header_ && index_ >= o.index_; }

 private:
  tl_uint8 Flags() const { return record_ ? record_[0] : 0; }
  tl_uint32 DataOffsetAt() const { return (layout_ & kUnpackedSizes) ? 0x18 : 0x10; }
  tl_uint32 IdAt() const { return DataOffsetAt() + ((layout_ & kLongOffsets) ? 8 : 4); }
  tl_uint32 NameAt() const { return IdAt() + ((layout_ & kIds) ? 4 : 0); }
  tl_uint32 NameOffset() const;
  // The layout bits of the header's format and name encoding.
  static tl_uint8 LayoutOf(const tl_uint8* header) {
    const tl_uint8 format = header[0x31];
    return static_cast<tl_uint8>(((format >> 3) & kLongOffsets) | ((format & 0x30) ? kNames : 0) |
                                 ((format >> 4) & kIds) | ((format << 1) & kUnpackedSizes) |
                                 (header[0x30] ? kWideNames : 0));
  }

  const tl_uint8* header_ = nullptr;
  const tl_uint8* record_ = nullptr;
  const tl_uint8* inline_ = nullptr;
  tl_uint32 index_ = 0;
  tl_uint8 layout_ = 0;
};

// The format bits 0x08 (long offsets), 0x40 (ids) and 0x04 (unpacked sizes) move to
// their layout bits by shifts alone.
static_assert(TLBinder4Entry::kLongOffsets == 0x08 >> 3 && TLBinder4Entry::kIds == 0x40 >> 4 &&
              TLBinder4Entry::kUnpackedSizes == 0x04 << 1);

inline const tl_uint8* TLBinder4Entry::GetRecordAddress(const void* header, tl_uint32 index) {
  const tl_uint8* h = static_cast<const tl_uint8*>(header);
  return h + kHeaderSize + static_cast<tl_uint64>(index) * StrideOf(h);
}

inline void TLBinder4Entry::Set(const void* header, tl_uint32 index) {
  if (!header) {
    header_ = nullptr;
    return;
  }
  header_ = static_cast<const tl_uint8*>(header);
  record_ = GetRecordAddress(header, index);
  index_ = index;
  layout_ = LayoutOf(header_);
  // The record is there: its flags and data offset are read without GetDataOffset's test.
  inline_ = nullptr;
  if (record_[0] & kInline) {
    inline_ = header_ + ((layout_ & kLongOffsets) ? static_cast<tl_uint32>(LoadU64(record_ + DataOffsetAt()))
                                                  : LoadU32(record_ + DataOffsetAt()));
  }
}

inline tl_uint64 TLBinder4Entry::GetStoredSize() const { return record_ ? LoadU64(record_ + 8) : 0; }

inline tl_uint64 TLBinder4Entry::GetDataOffset() const {
  if (!record_) return 0;
  return (layout_ & kLongOffsets) ? LoadU64(record_ + DataOffsetAt()) : LoadU32(record_ + DataOffsetAt());
}

// The last query and answer of Exists and IsDirectoryPath, per encoding.
struct TLBinder4LookupCache {
  explicit TLBinder4LookupCache(TLKR::TLAllocator* heap);
  TLWString existsWide;
  TLNString existsNarrow;
  TLWString directoryWide;
  TLNString directoryNarrow;
  // The directory slot's text is the exists slot's (directoryWide is not kept then): the
  // wide Exists remembers one path for both.
  bool directoryIsExists = false;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex;
};

class TLBinder4Archive {
 public:
  enum : tl_int32 {
    kOk = 0,
    kInvalid = -2,
    kOutOfRange = -3,
    kDetached = -4,
    kNoIds = -5,
    kNotFound = -12,
    kStatusSet = -14,
  };
  // Cache bits: the answers, then the valid bits, of the four slots.
  enum : tl_uint32 {
    kExistsWideAnswer = 0x01,
    kExistsNarrowAnswer = 0x02,
    kDirectoryWideAnswer = 0x04,
    kDirectoryNarrowAnswer = 0x08,
    kExistsWideValid = 0x10,
    kExistsNarrowValid = 0x20,
    kDirectoryWideValid = 0x40,
    kDirectoryNarrowValid = 0x80,
  };
  static constexpr tl_uint32 kNoPathTree = 0xFFFFFFFFu;
  static constexpr tl_uint32 kNoEntry = 0xFFFFFFFFu;

  TLBinder4Archive() {}
  // Probes the block: attaches it only when Attach would, without a lookup cache.
  TLBinder4Archive(const void* header, tl_uint64 size, bool allowStatusBytes);
  ~TLBinder4Archive();
  TLBinder4Archive(const TLBinder4Archive&) = delete;
  TLBinder4Archive& operator=(const TLBinder4Archive&) = delete;

  // 0; -2 no block, a wrong magic, or records, names or inline entries outside the size
  // bytes of the block; -14 a status byte set and not allowed. With a heap, a fresh
  // lookup cache is made on it first.
  tl_int32 Attach(const void* header, tl_uint64 size, bool allowStatusBytes, TLKR::TLAllocator* heap);
  // The checks of the 64-byte head alone: the magic and the status bytes.
  static tl_int32 CheckHead(const void* head, tl_uint64 size, bool allowStatusBytes);
  bool BuildPathTree(TLKR::TLAllocator* heap);
  // The archive's name index written by the name-tree writer (heap null: the default
  // heap): sized, allocated to exactly that size and written in place; false, with no
  // index kept, when the archive holds no header or the tree cannot be written.
  bool BuildNameTree(TLKR::TLAllocator* heap);
  const tl_uint8* GetNameTree() const { return pathTree_; }
  tl_uint32 GetNameTreeSize() const { return pathTreeSize_; }
  bool HasPathTree() const { return pathTree_ != nullptr; }

  // ---- lookups (the out cursor is written only on success) ----
  tl_int32 GetEntry(tl_uint32 index, TLBinder4Entry* out) const;
  tl_int32 FindEntryById(tl_uint32 id, TLBinder4Entry* out) const;
  tl_int32 FindEntryByName(const char* name, TLBinder4Entry* out) const;
  tl_int32 FindEntryByName(const tl_wchar* name, TLBinder4Entry* out) const;
  bool IsDirectoryPath(const char* path) const;
  bool IsDirectoryPath(const tl_wchar* path) const;
  bool Exists(const char* path) const;
  bool Exists(const tl_wchar* path) const;
  // Exists, telling also the entry its answer came from when a scan of the stored wide
  // names found the path as it stands (kNoEntry for every other answer: a remembered
  // one, a directory, a path tree, narrow names), so that an operator made for the path
  // can take that entry at its set-up instead of looking it up again.
  bool Exists(const tl_wchar* path, tl_uint32* found) const;
  // The same for a path of the given length (its terminator there), as a device that
  // knows it asks.
  bool Exists(const tl_wchar* path, tl_size length, tl_uint32* found) const;
  // What an operator's set-up asks of the path an entry was found for by Exists
  // (ExistsAsDirectory, then FindEntryByName), answered from that entry: out set and the
  // scan hint at the entry, as that lookup leaves them; false (nothing changed) for an
  // index that no such scan can have found.
  bool TakeFoundEntry(tl_uint32 index, TLBinder4Entry* out) const;
  // IsDirectoryPath (into directory); the result is true for a directory path, else
  // Exists. As the two calls answer, from one hold of the cache's lock when it
  // remembers both (an operator's set-up asks this).
  bool ExistsAsDirectory(const tl_wchar* path, bool* directory) const;
  bool DirectoryExists(const tl_wchar* path) const;
  bool FileExists(const tl_wchar* path) const;
  tl_uint32 FindDirectoryHandle(const tl_wchar* path) const;
  bool GetNextName(tl_uint32* handle, TLWString& name) const;
  void ReleaseHandle(tl_uint32) const {}
  bool CompleteName(const tl_wchar* text, TLWString& out) const;
  bool CompleteNameInDirectory(const tl_wchar* text, TLWString& out) const;

  // ---- header ----
  bool IsAttached() const { return header_ != nullptr; }
  const tl_uint8* GetHeader() const { return header_; }
  tl_uint64 GetSize() const { return size_; }
  tl_uint32 GetEntryCount() const { return header_ ? LoadU32(header_ + 0x0C) : 0; }
  tl_uint64 GetEntryRecordSize() const;
  tl_uint64 GetHeaderBlockSize() const;
  const char* GetVersion() const;
  tl_uint8 GetNameEncoding() const { return header_ ? header_[0x30] : 0; }
  bool HasUnpackedSizes() const { return (Format() & 0x04) != 0; }
  bool HasLongOffsets() const { return (Format() & 0x08) != 0; }
  bool HasNames() const { return (Format() & 0x30) != 0; }
  tl_uint32 GetNameMode() const { return (Format() >> 4) & 3; }
  bool HasIds() const { return (Format() & 0x40) != 0; }
  bool IsFormatBit0Set() const { return (Format() & 0x01) != 0; }
  bool IsOptionBit0Set() const { return header_ && (header_[0x32] & 1) != 0; }
  bool IsStatusByteASet() const { return header_ && header_[4] == 0xFF; }
  bool IsStatusByteBSet() const { return header_ && header_[5] == 0xFF; }
  tl_uint32 GetScanHint() const { return scanHint_.load(std::memory_order_relaxed); }
  tl_uint32 GetCacheBits() const { return cacheBits_.load(std::memory_order_relaxed); }

  // Every "/" turned into "\", then one leading "\" removed.
  static void NormalizeName(TLNString& name);
  static void NormalizeName(TLWString& name);

 private:
  tl_uint8 Format() const { return header_ ? header_[0x31] : 0; }
  bool IsWide() const { return header_ && header_[0x30] != 0; }
  bool EntryNameWide(tl_uint32 index, TLWString& out) const;
  // The wide Exists of an archive of narrow names.
  bool ExistsInNarrowNames(const tl_wchar* path, tl_size length) const;
  // FileExists, telling also the entry a scan of the stored wide names found (Exists'
  // found); found is left as it is for every other answer.
  bool FileExists(const tl_wchar* path, tl_uint32* found) const;
  template <class C>
  tl_int32 ScanByName(const C* name, TLBinder4Entry* out) const;
  // The first entry, from the scan hint on and round, whose stored wide name equals the
  // path ('/' read as '\\', case ignored), compared where it is stored; -1 when none. A hit
  // becomes the next scan's hint.
  tl_int64 ScanStoredWideNames(const tl_wchar* path) const;
  // Its comparisons at the places [from, to) of the round that starts at start (below the
  // entry count, as from and to are at most), for a path of the given length. The names
  // must be stored wide.
  tl_int64 ScanStoredWideNames(const tl_wchar* path, tl_size length, tl_uint32 start, tl_uint32 from,
                               tl_uint32 to) const;
  template <class Match>
  bool ScanWide(Match match) const;
  void Store(tl_uint32 valid, tl_uint32 answer, bool value) const;
  // The path's length is given.
  bool IsWideDirectoryPath(const tl_wchar* path, tl_size length) const;
  template <class Qualifies>
  bool Complete(const tl_wchar* text, TLWString& out, Qualifies qualifies) const;

  const tl_uint8* header_ = nullptr;
  tl_uint64 size_ = 0;
  tl_uint8* pathTree_ = nullptr;
  tl_uint32 pathTreeSize_ = 0;
  TLUT::TLSharedPtr<TLBinder4LookupCache> cache_;
  mutable std::atomic<tl_uint32> scanHint_{0};
  mutable std::atomic<tl_uint32> cacheBits_{0};
};

inline bool TLBinder4Archive::TakeFoundEntry(tl_uint32 index, TLBinder4Entry* out) const {
  if (!header_ || !out || pathTree_ || !IsWide() || !HasNames() || index >= GetEntryCount()) return false;
  scanHint_.store(index, std::memory_order_relaxed);
  out->Set(header_, index);
  return true;
}

}  // namespace TLIO
