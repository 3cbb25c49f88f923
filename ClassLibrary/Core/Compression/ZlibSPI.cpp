/*
 * Connects deflate to the compressor interface. ParseParameter turns a parameter string into a DCP
 * record, and the Create methods turn such a record into a compression, decompression or seekable
 * stream. The stream constructors only translate the record into a configuration for the shared
 * deflate classes they derive from.
 */
#include "ClassLibrary/Core/Compression/ZlibSPI.h"

#include "ClassLibrary/Core/Compression/TLCompressionParameterText.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLCM {
namespace Zlib {

namespace {

const tl_uint32 kZlibBufferSize = 16364;

// The block size counts only with the seek-table flag: flag 1 and size 65536 give 65536, while
// flag 0 gives 0 whatever the record says.
TLCMD::DeflateCompressionStream::Config ZlibCompressionConfig(const TLCompressionParameter* record) {
  const bool blocks = record->GetSeekTableFlag() != 0;
  return TLCMD::DeflateCompressionStream::Config{TLCMD::Algorithm::kDeflate, blocks,
                                                 blocks ? record->GetBlockSize() : 0, 1, kZlibBufferSize};
}

TLCMD::InflaterCore::Config ZlibInflaterConfig(bool yield) {
  return TLCMD::InflaterCore::Config{TLCMD::Algorithm::kDeflate, kZlibBufferSize, yield};
}

}  // namespace

ZlibCompressionStream::ZlibCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap)
    : DeflateCompressionStream(ZlibCompressionConfig(record), record->GetLevel(), record->GetSeekTableFlag(), heap) {}

ZlibDecompressionStream::ZlibDecompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap)
    : InflateInputStream(ZlibInflaterConfig(true), record->GetLevel(), heap) {}

ZlibSeekableDecompressionStream::ZlibSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                 TLKR::TLAllocator* heap)
    : InflateSeekableStream(ZlibInflaterConfig(false), record->GetLevel(), heap) {}

TLCompressionStream* ZlibSPI::CreateCompressionStream(const TLCompressionParameter* record, TLKR::TLAllocator* heap) {
  // Tested first because the constructor reads the record. The stream object lives on the same
  // heap it is given to work with, so it must be deleted to that heap, or to the default heap when
  // heap was null.
  if (!IsDeflateParameter(record)) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  return new (heap) ZlibCompressionStream(record, heap);
}

TLDecompressionStream* ZlibSPI::CreateDecompressionStream(const TLCompressionParameter* record,
                                                          TLKR::TLAllocator* heap) {
  if (!IsDeflateParameter(record)) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  return new (heap) ZlibDecompressionStream(record, heap);
}

TLSeekableDecompressionStream* ZlibSPI::CreateSeekableDecompressionStream(const TLCompressionParameter* record,
                                                                          TLKR::TLAllocator* heap) {
  if (!IsDeflateParameter(record)) return nullptr;
  if (!heap) heap = TLGetDefaultHeap();
  return new (8, heap) ZlibSeekableDecompressionStream(record, heap);
}

// *record is written only at the end, so refused text leaves it as it was.
bool ZlibSPI::ParseParameter(const char* text, TLCompressionParameter* record) {
  if (!record || !text) return false;
  const TLCMD::ParameterToken algorithm = TLCMD::GetParameterToken(text, 1);
  const TLCMD::ParameterToken level = TLCMD::GetParameterToken(text, 2);
  if (!algorithm.key.Equals("algorithm") || !algorithm.value.Equals("deflate") || !level.key.Equals("level")) {
    return false;
  }
  // A level of -1 becomes 4294967295 here, so the one test below refuses negative levels too.
  const tl_uint32 value = static_cast<tl_uint32>(level.value.ToNumber());
  if (value > 9) return false;
  TLCompressionParameter parsed;
  const TLCMD::ParameterToken third = TLCMD::GetParameterToken(text, 3);
  // "algorithm=deflate;level=6;x=TRUE;y=65536" gives level 6, flag 1 and block size 65536. The key
  // of the third token only has to be non-empty, that of the fourth is not looked at, and the size
  // is passed on even when the flag is 0.
  if (third.key.length == 0) {
    parsed.InitDeflate(static_cast<tl_uint8>(value), 1, 0, 0);
  } else {
    const bool seekTable = third.value.EqualsIgnoreCase("true");
    const tl_int32 blockSize = TLCMD::GetParameterToken(text, 4).value.ToNumber();
    parsed.InitDeflate(static_cast<tl_uint8>(value), 1, seekTable ? 1 : 0, static_cast<tl_uint32>(blockSize));
  }
  *record = parsed;
  return true;
}

// The object is built on the first call and shared by all callers, who must not delete it.
ZlibSPI* GetZlibSPI() {
  static ZlibSPI spi;
  return &spi;
}

}  // namespace Zlib
}  // namespace TLCM
