#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightFormat.h"

#include <bit>
#include <cstring>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLSL {

namespace {

tl_uint32 Swap32(tl_uint32 v) { return __builtin_bswap32(v); }

// Unaligned values, one at a time.
template <class T, class Swap>
void SwapEach(tl_uint8* p, tl_uint32 count, Swap swap) {
  for (tl_uint32 i = 0; i < count; ++i, p += sizeof(T)) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    v = swap(v);
    std::memcpy(p, &v, sizeof(T));
  }
}

}  // namespace

bool IsLightArchive(const TLSerializeLightHeader& header) {
  return std::memcmp(header.magic, "qVSL", 4) == 0 || std::memcmp(header.magic, "QVSL", 4) == 0;
}

bool IsNativeByteOrder(const TLSerializeLightHeader& header) {
  const bool little = header.magic[0] == 'q';
  return little == (std::endian::native == std::endian::little);
}

void InitHeader(TLSerializeLightHeader& header) {
  std::memset(&header, 0, sizeof(header));
  header.revision = kTLSerializeLightRevision;
}

void SetMagic(TLSerializeLightHeader& header, bool littleEndian) {
  std::memcpy(header.magic, littleEndian ? "qVSL" : "QVSL", 4);
}

void SetDataVersion(TLSerializeLightHeader& header, tl_uint32 version) { header.dataVersion = version; }
void SetMinReaderVersion(TLSerializeLightHeader& header, tl_uint32 version) { header.minReaderVersion = version; }
void SetExtendedHeaderSize(TLSerializeLightHeader& header, tl_uint32 size) { header.extendedHeaderSize = size; }
void SetBodySize(TLSerializeLightHeader& header, tl_uint32 size) { header.bodySize = size; }

void SwapHeader(TLSerializeLightHeader& header) {
  header.revision = Swap32(header.revision);
  header.dataVersion = Swap32(header.dataVersion);
  header.minReaderVersion = Swap32(header.minReaderVersion);
  header.extendedHeaderSize = Swap32(header.extendedHeaderSize);
  header.bodySize = Swap32(header.bodySize);
}

void SwapArray(void* data, tl_uint32 width, tl_uint32 count) {
  tl_uint8* p = static_cast<tl_uint8*>(data);
  switch (width) {
    case 1:
      return;
    case 2:
      return SwapEach<tl_uint16>(p, count, [](tl_uint16 v) { return __builtin_bswap16(v); });
    case 4:
      return SwapEach<tl_uint32>(p, count, [](tl_uint32 v) { return __builtin_bswap32(v); });
    case 8:
      return SwapEach<tl_uint64>(p, count, [](tl_uint64 v) { return __builtin_bswap64(v); });
    default:
      TL_PANIC("Unexpected primitive size!");
  }
}

tl_uint64 AlignOffset(tl_uint64 offset, tl_uint32 alignment) {
  const tl_uint64 a = alignment ? alignment : 4;
  return (offset + a - 1) & ~(a - 1);
}

tl_int32 WriteAlignmentZeros(TLIO::TLOutputStream* stream, tl_uint64 offset, tl_uint32 alignment) {
  static const tl_uint8 kZeros[64] = {};
  tl_uint64 left = AlignOffset(offset, alignment) - offset;
  const tl_int32 total = static_cast<tl_int32>(left);
  while (left > 0) {
    const tl_int32 n = static_cast<tl_int32>(left < sizeof(kZeros) ? left : sizeof(kZeros));
    if (stream->Write(kZeros, n) != n) return -1;
    left -= static_cast<tl_uint64>(n);
  }
  return total;
}

TLString HexDump(const void* bytes, tl_uint32 length) {
  static const char kDigits[] = "0123456789ABCDEF";
  const tl_uint8* p = static_cast<const tl_uint8*>(bytes);
  TLString text;
  text.reserve(static_cast<tl_size>(length) * 2 + length / 8 + 1);
  for (tl_uint32 i = 0; i < length; ++i) {
    text.push_back(static_cast<tl_wchar>(kDigits[p[i] >> 4]));
    text.push_back(static_cast<tl_wchar>(kDigits[p[i] & 15]));
    if (i % 16 == 7) text.push_back(u' ');
    if (i % 16 == 15) text.push_back(u'\r');
  }
  return text;
}

}  // namespace TLSL
