/*
 * Writes and recognises the fixed-layout DCP and DCS byte records. The Init methods share one
 * writer that clears and refills the whole DCP record, while EnableDeflateSeekTable patches an
 * existing one and so must follow an Init call. The checks test the magic first, then the tag and
 * the level; the free functions put a null test in front.
 */
#include "ClassLibrary/Core/Compression/TLCompressionParameter.h"

#include <cstring>

namespace TLCM {

bool TagEquals(const void* p, const char* tag4) { return std::memcmp(p, tag4, 4) == 0; }

namespace {

void InitRecord(TLCompressionParameter& r, const char* tag, tl_uint8 level, tl_uint8 flag, tl_uint32 blockSize,
                tl_uint16 alignment) {
  // Clearing first supplies the zero gaps at 14-15 and 20-27. With a null tag, bytes 4-7 stay zero
  // as well, so the record passes IsValid but neither algorithm check.
  std::memset(r.bytes, 0, sizeof r.bytes);
  std::memcpy(r.bytes, "DCP\0", 4);
  if (tag) std::memcpy(r.bytes + 4, tag, 4);
  StoreBigEndian32(r.bytes + 8, TLCompressionParameter::kSize);
  r.bytes[12] = level;
  r.bytes[13] = flag;
  StoreBigEndian32(r.bytes + 16, blockSize);
  StoreBigEndian16(r.bytes + 28, alignment);
  r.bytes[30] = 0x01;
  r.bytes[31] = 0x00;
}

bool IsParameterOf(const TLCompressionParameter& r, const char* tag) {
  // A record built with level 0 or 10 still passes IsValid but is refused here. The stored record
  // size is not compared.
  return r.IsValid() && TagEquals(r.bytes + 4, tag) && r.GetLevel() >= 1 && r.GetLevel() <= 9;
}

}  // namespace

void TLCompressionParameter::InitDefault() { InitRecord(*this, nullptr, 0, 0, 0, 1); }

void TLCompressionParameter::InitDeflate(tl_uint8 level, tl_uint16 alignment, tl_uint8 seekTable, tl_uint32 blockSize) {
  // A clear flag discards the caller's block size: flag 0 with 4096 stores 0, flag 1 with 0 stores
  // 65536. InitEdge keeps the block size whatever the flag.
  const tl_uint32 size = seekTable == 0 ? 0 : (blockSize == 0 ? 65536u : blockSize);
  InitRecord(*this, "DFLT", level, seekTable, size, alignment == 0 ? 1 : alignment);
}

void TLCompressionParameter::InitEdge(tl_uint8 level, tl_uint16 alignment, tl_uint8 seekTable, tl_uint32 blockSize) {
  InitRecord(*this, "EDGE", level, seekTable, blockSize == 0 ? 65536u : blockSize, alignment == 0 ? 16 : alignment);
}

void TLCompressionParameter::EnableDeflateSeekTable(tl_uint32 blockSize, tl_uint16 alignment) {
  bytes[13] = 1;
  StoreBigEndian32(bytes + 16, blockSize == 0 ? 65536u : blockSize);
  StoreBigEndian16(bytes + 28, alignment == 0 ? 1 : alignment);
}

bool TLCompressionParameter::IsValid() const { return TagEquals(bytes, "DCP\0"); }

bool TLCompressionParameter::IsDeflateParameter() const { return IsParameterOf(*this, "DFLT"); }

bool TLCompressionParameter::IsEdgeParameter() const { return IsParameterOf(*this, "EDGE"); }

bool IsDeflateParameter(const TLCompressionParameter* record) { return record && record->IsDeflateParameter(); }

bool IsEdgeParameter(const TLCompressionParameter* record) { return record && record->IsEdgeParameter(); }

void TLCompressionSizeInfo::Set(tl_uint32 uncompressed, tl_uint32 compressed) {
  std::memcpy(bytes, "DCS\0", 4);
  StoreBigEndian32(bytes + 4, uncompressed);
  StoreBigEndian32(bytes + 8, compressed);
}

bool TLCompressionSizeInfo::IsValid() const { return TagEquals(bytes, "DCS\0"); }

}  // namespace TLCM
