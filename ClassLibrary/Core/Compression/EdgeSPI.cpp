/*
 * Builds the edge compression, decompression and seekable streams by turning a parameter record
 * into configurations for the shared deflate classes, which do all the work. The provider first
 * checks that the record is an edge one, then picks the heap and creates the stream on it.
 * ParseParameter goes the other way and turns a text into such a record.
 */
#include "ClassLibrary/Core/Compression/EdgeSPI.h"

#include "ClassLibrary/Core/Compression/TLCompressionParameterText.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLCM {
namespace Edge {

namespace {

// Serves twice: as the smallest output buffer when compressing and as the input buffer when
// decompressing.
const tl_uint32 kEdgeBufferSize = 65536;

TLCMD::DeflateCompressionStream::Config EdgeCompressionConfig(const TLCompressionParameter* record) {
  // Edge data is always written in blocks, whatever the record's seek-table flag says.
  return TLCMD::DeflateCompressionStream::Config{TLCMD::Algorithm::kEdge, true, record->GetBlockSize(),
                                                 record->GetEffectiveAlignment(), kEdgeBufferSize};
}

TLCMD::InflaterCore::Config EdgeInflaterConfig() {
  return TLCMD::InflaterCore::Config{TLCMD::Algorithm::kEdge, kEdgeBufferSize, false};
}

}  // namespace

// The seek-table flag is still handed to the base class, although the configuration above does not
// depend on it.
EdgeCompressionStream::EdgeCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap)
    : DeflateCompressionStream(EdgeCompressionConfig(record), record->GetLevel(), record->GetSeekTableFlag(), heap) {}

EdgeDecompressionStream::EdgeDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap)
    : InflateInputStream(EdgeInflaterConfig(), record->GetLevel(), heap) {}

EdgeSeekableDecompressionStream::EdgeSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                 TLKR::TLAllocator* heap)
    : InflateSeekableStream(EdgeInflaterConfig(), record->GetLevel(), heap) {}

TLCompressionStream* EdgeSPI::CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap) {
  if (!IsEdgeParameter(record)) return nullptr;
  // Settled before the creation because the same heap holds the stream object and is handed to it
  // for its own memory.
  if (!heap) heap = TLGetDefaultHeap();
  return new (heap) EdgeCompressionStream(record, heap);
}

TLDecompressionStream* EdgeSPI::CreateDecompressionStream(const TLCompressionParameter* record,
                                                          TLKR::TLAllocator* heap) {
  if (!IsEdgeParameter(record)) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  return new (heap) EdgeDecompressionStream(record, heap);
}

TLSeekableDecompressionStream* EdgeSPI::CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                          TLKR::TLAllocator* heap) {
  if (!IsEdgeParameter(record)) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  return new (8, heap) EdgeSeekableDecompressionStream(record, heap);
}

// Tokens are found by position, so their order matters.
// "algorithm=deflate_edge;level=6;createSeekTable=true;blocksize=32768;alignsize=16" leads to
// InitEdge(6, 16, 1, 32768).
bool EdgeSPI::ParseParameter(const char* text, TLCompressionParameter* record) {
  if (!record || !text) return false;
  const TLCMD::ParameterToken algorithm = TLCMD::GetParameterToken(text, 1);
  const TLCMD::ParameterToken level = TLCMD::GetParameterToken(text, 2);
  if (!algorithm.key.Equals("algorithm") || !algorithm.value.Equals("deflate_edge") || !level.key.Equals("level")) {
    return false;
  }
  // The cast lets one comparison reject both ends of the range: a level of -1 becomes 4294967295,
  // which is above 9.
  const tl_uint32 value = static_cast<tl_uint32>(level.value.ToNumber());
  if (value > 9) return false;
  const tl_uint8 lv = static_cast<tl_uint8>(value);
  const TLCMD::ParameterToken third = TLCMD::GetParameterToken(text, 3);
  const TLCMD::ParameterToken fourth = TLCMD::GetParameterToken(text, 4);
  const TLCMD::ParameterToken fifth = TLCMD::GetParameterToken(text, 5);
  // Filled apart from the caller's record, which therefore stays untouched whenever the result is
  // false.
  TLCompressionParameter parsed;
  if (third.key.Equals("createSeekTable")) {
    // Any value other than "true", in whatever case, counts as false.
    const bool seekTable = third.value.EqualsIgnoreCase("true");
    // A fourth token with another key, or without a value, gives 0. The compression stream
    // replaces a configured block size of 0 with 65536.
    const tl_int32 blockSize = fourth.key.Equals("blocksize") && fourth.value.present ? fourth.value.ToNumber() : 0;
    const tl_int32 alignment = fifth.key.Equals("alignsize") && fifth.value.present ? fifth.value.ToNumber() : 0;
    parsed.InitEdge(lv, static_cast<tl_uint16>(alignment), seekTable ? 1 : 0, static_cast<tl_uint32>(blockSize));
  } else {
    // Without createSeekTable the fifth token's key is not looked at: its value alone is taken as
    // the alignment.
    parsed.InitEdge(lv, static_cast<tl_uint16>(fifth.value.ToNumber()), 0, 0);
  }
  *record = parsed;
  return true;
}

// The one shared provider, built on the first call; callers do not own it.
EdgeSPI* GetEdgeSPI() {
  static EdgeSPI spi;
  return &spi;
}

}  // namespace Edge
}  // namespace TLCM
