/*
 * Packs a replay with deflate and unpacks it again, each call making its own codec object and
 * deleting it before returning. Both directions refuse bad sizes before a codec is made, and
 * report success only after the codec's own size report has been checked.
 */
#include "Source/Net/ZarnNetReplayBlob.h"

#include "ClassLibrary/Core/Compression/TLCompressionStream.h"
#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {
// Both directions create their codec from this one string, so they always agree on the format.
constexpr const char* kCodec = "algorithm=deflate;level=9";
}

bool NetDeflateReplay(const tl_uint8* data, tl_int32 size, std::vector<tl_uint8>& out) {
  // Cleared before the checks, so a refused input also leaves no old bytes behind.
  out.clear();
  if (!data || size <= 0 || size > kNetReplayMaxSize) return false;
  TLCM::TLCompressor* compressor = TLCM::CreateCompressor(kCodec);
  if (!compressor) return false;
  // Into a buffer of the input's size: data that does not shrink is carried by no record.
  std::vector<tl_uint8> room(static_cast<size_t>(size));
  bool ok = compressor->Compress(room.data(), static_cast<tl_uint32>(room.size()), data,
                                 static_cast<tl_uint32>(size)) == TLCM::kTLCMSuccess;
  TLCM::TLCompressionSizeInfo info;
  ok = ok && compressor->GetSizeInfo(&info) && info.GetCompressedSize() > 0 &&
       info.GetCompressedSize() <= room.size();
  if (ok) out.assign(room.begin(), room.begin() + info.GetCompressedSize());
  TLDelete(compressor);
  return ok;
}

tl_int32 NetInflateReplay(const tl_uint8* packed, tl_int32 packedSize, tl_int32 statedSize, tl_uint8* buffer,
                          tl_int32 capacity) {
  if (!packed || packedSize <= 0 || !buffer || statedSize < 1 || statedSize > kNetReplayMaxSize ||
      statedSize > capacity)
    return 0;
  TLCM::TLDecompressor* decompressor = TLCM::CreateDecompressor(kCodec);
  if (!decompressor) return 0;
  tl_int32 got = 0;
  // The limit is the capacity, not the stated size: with 100 stated and 120 inflated into 1024,
  // the answer is 0 although the buffer has been written. Callers must go by the answer.
  if (decompressor->Decompress(buffer, static_cast<tl_uint32>(capacity), packed, static_cast<tl_uint32>(packedSize)) ==
      TLCM::kTLCMSuccess) {
    TLCM::TLCompressionSizeInfo info;
    if (decompressor->GetSizeInfo(&info) && info.GetUncompressedSize() == static_cast<tl_uint32>(statedSize))
      got = statedSize;
  }
  TLDelete(decompressor);
  return got;
}

}  // namespace NS_ZARN
