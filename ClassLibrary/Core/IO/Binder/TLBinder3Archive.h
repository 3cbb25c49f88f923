// The BND3 binder reader: answers entry lookups by index, id and name, and existence
// queries for files and directories, over a BND3 or BHF3 header image in memory that it
// neither owns nor changes (except a legacy header upgraded in place). It never reads
// entry data. Optionally it keeps a path tree that makes name lookups and directory
// listings walk down path components.
//
// Header (32 bytes): 0 "BND3" or "BHF3", 4 version text (8), 12 format flags, 13 byte-order
// mark, 14 bit-order mark, 15 name encoding (0 narrow, 1 UTF-16), 16 u32 entry count,
// 20 u32 header word, 24 reserved; records from 32, stride 12 plus 4 for each of long
// offsets (0x08), names (0x10 or 0x20), ids (0x40) and uncompressed sizes (0x04).
// Record: 0 entry flags (0x80 compressed, 0x40 present), 4 stored size, 8 data offset
// (u32, or u64 with long offsets), then id, name offset, uncompressed size as present.
//
// The reader is told the size of the image it attaches and refuses one whose records,
// name offsets or names (up to their terminator) do not lie inside it, so that no lookup
// reads outside the image.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder/TLSharedPtr.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {

class TLSeekableInputStream;

enum : tl_int32 {
  kTLBinderOk = 0,
  kTLBinderInvalid = -2,
  kTLBinderOutOfRange = -3,
  kTLBinderDetached = -4,
  kTLBinderNoIds = -5,
  kTLBinderNotFound = -12,
  kTLBinderForeignOrder = -14,
};

// How Attach treats a legacy header: mode 0 leaves it, mode 1 upgrades a legacy header
// and accepts any other, other modes upgrade and refuse a header that is not legacy.
struct TLBinder3UpgradeParameters {
  tl_uint32 mode;
  tl_uint32 native;
};

// A cursor over one entry record.
// The record stride of each value of the format flags: 12, and 4 for each of long offsets
// (0x08), names (0x30), ids (0x40) and uncompressed sizes (0x04).
struct TLBinder3StrideTable {
  tl_uint8 stride[256];
  constexpr TLBinder3StrideTable() : stride() {
    for (tl_uint32 flags = 0; flags < 256; ++flags) {
      tl_uint32 n = 12;
      if (flags & 0x08) n += 4;
      if (flags & 0x30) n += 4;
      if (flags & 0x40) n += 4;
      if (flags & 0x04) n += 4;
      stride[flags] = static_cast<tl_uint8>(n);
    }
  }
};
inline constexpr TLBinder3StrideTable kTLBinder3Strides;

class TLBinder3Entry {
 public:
  enum : tl_uint8 { kLaneLongOffsets = 0x01, kLaneNames = 0x02, kLaneIds = 0x04, kLaneUncompressedSize = 0x08 };

  TLBinder3Entry() {}
  // A null header gives the empty cursor.
  void Set(const void* header, tl_uint32 index);
  tl_uint32 GetStoredSize() const;
  tl_uint32 GetDataOffset() const;
  tl_uint64 GetDataOffset64() const;
  tl_uint32 GetId() const;
  // Name offset from the start of the header image; 0 without names.
  tl_uint32 GetNameOffset() const;
  const char* GetName() const;
  const tl_wchar* GetWideName() const;
  tl_uint32 GetUncompressedSize() const;
  bool IsCompressed() const { return (Flags() & 0x80) != 0; }
  bool IsPresent() const { return (Flags() & 0x40) != 0; }
  bool IsValid() const { return table_ && stride_; }
  bool IsInvalid() const { return !IsValid(); }
  tl_uint32 GetIndex() const { return index_; }
  TLBinder3Entry& Next() { return *this += 1; }
  void Assign(const TLBinder3Entry& other) { *this = other; }
  bool HasLongOffsets() const { return (lanes_ & kLaneLongOffsets) != 0; }
  bool HasNames() const { return (lanes_ & kLaneNames) != 0; }
  bool HasIds() const { return (lanes_ & kLaneIds) != 0; }
  bool HasUncompressedSize() const { return (lanes_ & kLaneUncompressedSize) != 0; }
  tl_uint16 GetStride() const { return stride_; }

  TLBinder3Entry& operator+=(tl_int32 n);
  TLBinder3Entry& operator-=(tl_int32 n) { return *this += -n; }
  TLBinder3Entry operator+(tl_int32 n) const { return TLBinder3Entry(*this) += n; }
  TLBinder3Entry operator-(tl_int32 n) const { return TLBinder3Entry(*this) -= n; }
  // Index comparisons of cursors over the same table; false across tables.
  bool operator==(const TLBinder3Entry& o) const { return table_ == o.table_ && index_ == o.index_; }
  bool operator<(const TLBinder3Entry& o) const { return table_ == o.table_ && index_ < o.index_; }
  bool operator<=(const TLBinder3Entry& o) const { return table_ == o.table_ && index_ <= o.index_; }
  bool operator>(const TLBinder3Entry& o) const { return table_ == o.table_ && index_ > o.index_; }
  bool operator>=(const TLBinder3Entry& o) const { return table_ == o.table_ && index_ >= o.index_; }

 private:
  const tl_uint8* Record() const { return table_ + static_cast<tl_uint64>(index_) * stride_; }
  tl_uint8 Flags() const { return table_ ? Record()[0] : 0; }
  // Offset of the field after the data offset, where the optional fields begin.
  tl_uint32 OptionalAt() const { return HasLongOffsets() ? 16 : 12; }

  const tl_uint8* table_ = nullptr;
  tl_uint32 index_ = 0;
  tl_uint16 stride_ = 0;
  tl_uint8 lanes_ = 0;
};

// The last existence query of each encoding and its answer (in the archive's flags).
struct TLBinder3ExistsCache {
  explicit TLBinder3ExistsCache(TLKR::TLAllocator* heap);
  TLWString wide;
  TLNString narrow;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex;
};

class TLBinder3Archive {
 public:
  enum : tl_uint32 {
    kPathTreePresent = 0x01,
    kPathTreeOwned = 0x02,
    kWideExists = 0x04,
    kNarrowExists = 0x08,
    kWideCacheValid = 0x10,
    kNarrowCacheValid = 0x20,
  };
  static constexpr tl_uint32 kHeaderSize = 32;

  TLBinder3Archive();
  TLBinder3Archive(void* header, tl_uint32 size, bool allowForeignOrder, const TLBinder3UpgradeParameters* parameters);
  ~TLBinder3Archive();
  TLBinder3Archive(const TLBinder3Archive&) = delete;
  TLBinder3Archive& operator=(const TLBinder3Archive&) = delete;

  // 0; -2 no image, wrong magic, an upgrade mismatch, or records or names outside the
  // size bytes of the image; -14 foreign order refused. A failure leaves the previous
  // header attached.
  tl_int32 Attach(void* header, tl_uint32 size, bool allowForeignOrder, const TLBinder3UpgradeParameters* parameters,
                  TLKR::TLAllocator* cacheHeap);
  void Detach();
  static tl_int32 UpgradeLegacyHeader(void* header, tl_uint32 size, const TLBinder3UpgradeParameters* parameters);

  // ---- header ----
  bool IsAttached() const { return header_ != nullptr; }
  const char* GetVersion() const;
  tl_uint32 GetEntryCount() const { return header_ ? LoadU32(header_ + 16) : 0; }
  tl_uint32 GetHeaderWord() const;
  bool IsBigEndian() const { return header_ && header_[13] == 1; }
  bool IsBitOrderReversed() const { return header_ && header_[14] == 1; }
  bool IsNativeOrder() const { return header_ && header_[13] == 0 && header_[14] == 0; }
  tl_uint8 GetNameEncoding() const { return header_ ? header_[15] : 0; }
  bool HasUncompressedSizes() const { return (FormatFlags() & 0x04) != 0; }
  bool HasLongOffsets() const { return (FormatFlags() & 0x08) != 0; }
  bool HasNames() const { return (FormatFlags() & 0x30) != 0; }
  bool HasIds() const { return (FormatFlags() & 0x40) != 0; }
  tl_uint32 GetNameMode() const { return (FormatFlags() >> 4) & 3; }
  tl_uint32 GetHeaderSize() const { return kHeaderSize; }
  tl_uint32 GetPathTreeSize() const { return pathTreeSize_; }
  const tl_uint8* GetHeader() const { return header_; }
  tl_uint32 GetHeaderImageSize() const { return headerSize_; }
  tl_uint32 GetFlags() const { return flags_.load(std::memory_order_relaxed); }
  tl_uint32 GetSearchStart() const { return searchStart_.load(std::memory_order_relaxed); }

  // ---- lookups (the out cursor is written only on success) ----
  tl_int32 GetEntry(tl_uint32 index, TLBinder3Entry* out) const;
  tl_int32 FindEntryById(tl_uint32 id, TLBinder3Entry* out) const;
  tl_int32 FindEntryByName(const char* path, TLBinder3Entry* out) const;
  tl_int32 FindEntryByName(const tl_wchar* path, TLBinder3Entry* out) const;
  bool Exists(const char* path) const;
  bool Exists(const tl_wchar* path) const;
  // Exists, telling also the entry its answer came from when a scan of the narrow names
  // of the archive found the path as a file (kNoEntry for every other answer: a
  // remembered one, a directory, a path tree, wide names), so that an operator made for
  // the path can take that entry when it resolves instead of looking it up again.
  bool Exists(const tl_wchar* path, tl_uint32* found) const;
  // The same for a path of the given length (its terminator there), as a device that
  // knows it asks.
  bool Exists(const tl_wchar* path, tl_size length, tl_uint32* found) const;
  // What an operator's resolve asks of the path an entry was found for by Exists (Exists
  // and FindEntryByName of its narrow form), answered from that entry: out set and the
  // search start at the entry, as that lookup leaves them; false (nothing changed) for an
  // index that no such scan can have found.
  bool TakeFoundEntry(tl_uint32 index, TLBinder3Entry* out) const;
  static constexpr tl_uint32 kNoEntry = 0xFFFFFFFFu;
  static bool IsDirectoryPath(const char* path);
  static bool IsDirectoryPath(const tl_wchar* path);
  bool DirectoryExists(const char* path) const;
  bool DirectoryExists(const tl_wchar* path) const;
  bool NamesAreRooted() const { return header_ && rootedNames_; }

  // ---- path tree ----
  bool LoadPathTree(const tl_wchar* path);
  // Adopts the image (size bytes, not owned); without one builds an owned image from
  // the attached header.
  bool BuildPathTree(const void* image, tl_uint32 size);
  bool HasPathTree() const { return (GetFlags() & kPathTreePresent) != 0; }
  tl_uint32 FindDirectoryHandle(const tl_wchar* path) const;
  bool GetNextName(tl_uint32* handle, TLWString& name) const;
  void ReleaseHandle(tl_uint32) const {}

 private:
  tl_uint8 FormatFlags() const { return header_ ? header_[12] : 0; }
  bool IsWide() const { return header_ && header_[15] == 1; }
  void FreePathTree();
  template <class C>
  bool ExistsAs(const C* path, tl_uint32* found) const;
  template <class C>
  bool LookUpExists(const C* path, tl_uint32* found) const;
  void UpdateFlags(tl_uint32 clear, tl_uint32 set) const;
  template <class C>
  tl_int32 ScanByName(const C* path, TLBinder3Entry* out) const;
  // ScanByName's comparisons at the places [from, to) of the round that starts at start
  // (below the entry count, as from and to are at most), for a path of the given length:
  // the index found, which becomes the search start; -1 when none. Names must be present.
  template <class C>
  tl_int64 ScanNames(const C* path, tl_size length, tl_uint32 start, tl_uint32 from, tl_uint32 to) const;
  bool ExistsAsAscii(const tl_wchar* path, tl_uint32* found, bool* answer) const;
  bool ExistsAsAscii(const tl_wchar* path, tl_size length, tl_uint32* found, bool* answer) const;
  template <class C>
  bool ScanDirectory(const C* path, tl_size length) const;
  template <class C>
  const C* EntryName(tl_uint32 index) const;

  tl_uint8* header_ = nullptr;
  tl_uint32 headerSize_ = 0;
  const tl_uint8* pathTree_ = nullptr;
  tl_uint32 pathTreeSize_ = 0;
  // The bytes the path-tree view may read.
  tl_uint32 pathTreeBytes_ = 0;
  mutable std::atomic<tl_uint32> flags_{0};
  mutable std::atomic<tl_uint32> searchStart_{0};
  TLUT::TLSharedPtr<TLBinder3ExistsCache> existsCache_;
  // NamesAreRooted of the attached header, read once at Attach: every path split asks it.
  bool rootedNames_ = false;
};

// The format flags 0x08 (long offsets), 0x40 (ids) and 0x04 (uncompressed sizes) move to
// their lanes by shifts alone.
static_assert(TLBinder3Entry::kLaneLongOffsets == 0x08 >> 3 && TLBinder3Entry::kLaneIds == 0x40 >> 4 &&
              TLBinder3Entry::kLaneUncompressedSize == 0x04 << 1);

inline void TLBinder3Entry::Set(const void* header, tl_uint32 index) {
  *this = TLBinder3Entry();
  if (!header) return;
  const tl_uint8* h = static_cast<const tl_uint8*>(header);
  const tl_uint8 flags = h[12];
  lanes_ = static_cast<tl_uint8>(((flags >> 3) & kLaneLongOffsets) | ((flags & 0x30) ? kLaneNames : 0) |
                                 ((flags >> 4) & kLaneIds) | ((flags << 1) & kLaneUncompressedSize));
  stride_ = kTLBinder3Strides.stride[flags];
  table_ = h + TLBinder3Archive::kHeaderSize;
  index_ = index;
}

inline tl_uint32 TLBinder3Entry::GetStoredSize() const { return table_ ? LoadU32(Record() + 4) : 0; }
inline tl_uint32 TLBinder3Entry::GetDataOffset() const { return table_ ? LoadU32(Record() + 8) : 0; }
inline tl_uint64 TLBinder3Entry::GetDataOffset64() const {
  if (!table_) return 0;
  return HasLongOffsets() ? LoadU64(Record() + 8) : LoadU32(Record() + 8);
}

inline bool TLBinder3Archive::TakeFoundEntry(tl_uint32 index, TLBinder3Entry* out) const {
  if (!header_ || !out || IsWide() || HasPathTree() || index >= GetEntryCount()) return false;
  // The entry's present flag, read in its record (a cursor on an attached header is valid).
  if (!(header_[kHeaderSize + static_cast<tl_uint64>(index) * kTLBinder3Strides.stride[FormatFlags()]] & 0x40)) {
    return false;
  }
  searchStart_.store(index, std::memory_order_relaxed);
  out->Set(header_, index);
  return true;
}

// The size of the stream's header part: the whole file for "BHF3" (any letter case),
// else where entry 0's data begins; 0 on failure. The stream is left at its start.
tl_uint32 GetBinder3HeaderSize(TLSeekableInputStream& stream);
tl_uint32 GetBinder3EntryStride(const void* header);
bool IsDirectoryLikePath(const char* path);
bool IsDirectoryLikePath(const tl_wchar* path);
// Folds "." components away in place; true when anything changed.
bool CollapseDotComponents(TLNString& path);

// A wide path as narrow text (engine encoding 3), as the engine's conversion gives it:
// kept on the stack when it is short and plain ASCII (which the conversion copies unit
// by unit), as nearly every archive path is; converted on the default heap otherwise.
class TLBinderNarrowPath {
 public:
  explicit TLBinderNarrowPath(const tl_wchar* path);
  ~TLBinderNarrowPath();
  TLBinderNarrowPath(const TLBinderNarrowPath&) = delete;
  TLBinderNarrowPath& operator=(const TLBinderNarrowPath&) = delete;

  const char* c_str() const { return text_; }

 private:
  static constexpr tl_size kLocal = 256;
  const char* text_;
  TLNString* converted_ = nullptr;
  alignas(TLNString) unsigned char storage_[sizeof(TLNString)];
  char local_[kLocal];
};
bool CollapseDotComponents(TLWString& path);

}  // namespace TLIO
