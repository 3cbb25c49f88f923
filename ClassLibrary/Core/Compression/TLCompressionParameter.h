// The records of the compression module, shared by the factories, the streams and the
// container headers. Every multi-byte number inside them is big-endian, whatever the
// machine:
//   DCP (TLCompressionParameter, 32 bytes): names an algorithm and its settings;
//   DCS (TLCompressionSizeInfo, 12 bytes): uncompressed and compressed sizes;
//   DCA (TLCompressionAttribute, variable): the seek table of block-compressed data.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLCM {

// Big-endian loads and stores on byte records.
inline tl_uint16 LoadBigEndian16(const void* p) {
  const tl_uint8* b = static_cast<const tl_uint8*>(p);
  return static_cast<tl_uint16>((b[0] << 8) | b[1]);
}
inline tl_uint32 LoadBigEndian32(const void* p) {
  const tl_uint8* b = static_cast<const tl_uint8*>(p);
  return (static_cast<tl_uint32>(b[0]) << 24) | (static_cast<tl_uint32>(b[1]) << 16) |
         (static_cast<tl_uint32>(b[2]) << 8) | b[3];
}
inline tl_uint64 LoadBigEndian64(const void* p) {
  const tl_uint8* b = static_cast<const tl_uint8*>(p);
  return (static_cast<tl_uint64>(LoadBigEndian32(b)) << 32) | LoadBigEndian32(b + 4);
}
inline void StoreBigEndian16(void* p, tl_uint16 v) {
  tl_uint8* b = static_cast<tl_uint8*>(p);
  b[0] = static_cast<tl_uint8>(v >> 8);
  b[1] = static_cast<tl_uint8>(v);
}
inline void StoreBigEndian32(void* p, tl_uint32 v) {
  tl_uint8* b = static_cast<tl_uint8*>(p);
  b[0] = static_cast<tl_uint8>(v >> 24);
  b[1] = static_cast<tl_uint8>(v >> 16);
  b[2] = static_cast<tl_uint8>(v >> 8);
  b[3] = static_cast<tl_uint8>(v);
}
inline void StoreBigEndian64(void* p, tl_uint64 v) {
  StoreBigEndian32(p, static_cast<tl_uint32>(v >> 32));
  StoreBigEndian32(static_cast<tl_uint8*>(p) + 4, static_cast<tl_uint32>(v));
}

// Four-character tags as they stand in the records.
bool TagEquals(const void* p, const char* tag4);

// DCP record: "DCP\0", tag, record size (32; readers accept more), level, seek-table
// flag, 2 zero bytes, block size, 8 zero bytes, alignment, 0x01 0x00.
class TLCompressionParameter {
 public:
  static constexpr tl_uint32 kSize = 32;

  // Zeros with magic, size, alignment 1 and the trailer.
  void InitDefault();
  // "DFLT": block size 0 when the flag is clear, else the size (65536 when 0);
  // alignment 1 when 0.
  void InitDeflate(tl_uint8 level, tl_uint16 alignment, tl_uint8 seekTable, tl_uint32 blockSize);
  // "EDGE": block size 65536 when 0, alignment 16 when 0.
  void InitEdge(tl_uint8 level, tl_uint16 alignment, tl_uint8 seekTable, tl_uint32 blockSize);
  // Switches a record to seek-table mode (block size 65536 when 0, alignment 1 when 0).
  void EnableDeflateSeekTable(tl_uint32 blockSize, tl_uint16 alignment);

  // The magic only.
  bool IsValid() const;
  bool IsDeflateParameter() const;
  bool IsEdgeParameter() const;

  const tl_uint8* GetTag() const { return bytes + 4; }
  tl_uint32 GetRecordSize() const { return LoadBigEndian32(bytes + 8); }
  tl_uint8 GetLevel() const { return bytes[12]; }
  tl_uint8 GetSeekTableFlag() const { return bytes[13]; }
  tl_uint32 GetBlockSize() const { return LoadBigEndian32(bytes + 16); }
  // The stored value; values below 2 stand for 1.
  tl_uint16 GetAlignment() const { return LoadBigEndian16(bytes + 28); }
  tl_uint32 GetEffectiveAlignment() const {
    const tl_uint16 a = GetAlignment();
    return a < 2 ? 1u : a;
  }

  tl_uint8 bytes[kSize];
};

// Null-safe forms of the record checks.
bool IsDeflateParameter(const TLCompressionParameter* record);
bool IsEdgeParameter(const TLCompressionParameter* record);

// DCS record: "DCS\0", uncompressed size, compressed size.
class TLCompressionSizeInfo {
 public:
  static constexpr tl_uint32 kSize = 12;

  void Set(tl_uint32 uncompressed, tl_uint32 compressed);
  bool IsValid() const;
  tl_uint32 GetUncompressedSize() const { return LoadBigEndian32(bytes + 4); }
  tl_uint32 GetCompressedSize() const { return LoadBigEndian32(bytes + 8); }

  tl_uint8 bytes[kSize];
};

// DCA record head: "DCA\0" and the record's whole size; the algorithm's seek table
// follows. Only ever handled through a pointer to a block of GetSize() bytes.
class TLCompressionAttribute {
 public:
  static constexpr tl_uint32 kHeadSize = 8;

  tl_uint32 GetSize() const { return LoadBigEndian32(bytes + 4); }
  const tl_uint8* GetBytes() const { return bytes; }

  tl_uint8 bytes[kHeadSize];
};

}  // namespace TLCM
