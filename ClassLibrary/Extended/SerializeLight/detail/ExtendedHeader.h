// The extended header of a light-serialized file, as 32-bit words in this machine's
// byte order: N, then the record size and count of every file type, then the offset
// and count of the pointer table and of the 2-, 4- and 8-byte tables.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSLD {

// The four tables of the trailing block, in file order.
enum TableKind : tl_uint32 { kPointerTable = 0, kTable16 = 1, kTable32 = 2, kTable64 = 3, kTableKinds = 4 };

inline tl_uint32 TableWidth(tl_uint32 kind) { return kind == kTable16 ? 2u : kind == kTable64 ? 8u : 4u; }

class ExtendedHeader {
 public:
  static tl_uint32 WordCountFor(tl_uint32 typeCount) { return 2 * typeCount + 9; }
  static tl_uint64 SizeFor(tl_uint32 typeCount) { return 4ull * WordCountFor(typeCount); }

  explicit ExtendedHeader(const tl_uint32* words) : words_(words) {}

  tl_uint32 GetTypeCount() const { return words_[0]; }
  tl_uint32 GetRecordSize(tl_uint32 fileType) const { return words_[1 + 2 * fileType]; }
  tl_uint32 GetRecordCount(tl_uint32 fileType) const { return words_[2 + 2 * fileType]; }
  tl_uint32 GetTableOffset(tl_uint32 kind) const { return words_[2 * GetTypeCount() + 1 + 2 * kind]; }
  tl_uint32 GetTableCount(tl_uint32 kind) const { return words_[2 * GetTypeCount() + 2 + 2 * kind]; }

 private:
  const tl_uint32* words_;
};

}  // namespace TLSLD
