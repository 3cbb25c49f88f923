// Fuzz harness: the seekable deflate and edge streams (and their plain forms) over any
// seek table. The input is read as a DCX container: its DCA record becomes the table,
// the bytes after it the data; the last bytes of the input choose the seeks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

const std::size_t kDcaOffset = 68;

void ReadToEnd(TLIO::TLInputStream* stream) {
  static std::uint8_t buffer[5003];
  int zeros = 0;
  for (int guard = 0; guard < 200000; ++guard) {
    const tl_int32 n = stream->Read(buffer, sizeof buffer);
    if (n < 0) return;
    if (n > static_cast<tl_int32>(sizeof buffer)) std::abort();
    // Reads of nothing from a memory source that still has bytes would never end.
    if (n == 0 && ++zeros > 4) return;
  }
  std::abort();
}

void Exercise(TLIO::TLSeekableInputStream* stream, const std::uint8_t* plan, std::size_t planSize) {
  ReadToEnd(stream);
  std::uint8_t buffer[700];
  for (std::size_t i = 0; i + 4 <= planSize && i < 32; i += 4) {
    const tl_int64 offset = static_cast<tl_int64>(TLCM::LoadBigEndian32(plan + i) >> 4) - 1000;
    const tl_int32 origin = plan[i + 3] & 3;
    if (stream->Seek(offset, origin)) {
      const tl_int64 before = stream->Tell();
      const tl_int32 n = stream->Read(buffer, sizeof buffer);
      if (n > static_cast<tl_int32>(sizeof buffer)) std::abort();
      if (n > 0 && stream->Tell() != before + n) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kDcaOffset + 8 || size > (1u << 20)) return 0;
  // The DCA record as a block of exactly the size it claims.
  const std::size_t available = size - kDcaOffset;
  std::size_t dcaSize = TLCM::LoadBigEndian32(data + kDcaOffset + 4);
  if (dcaSize < 8 || dcaSize > available) dcaSize = available;
  std::vector<std::uint8_t> dca(data + kDcaOffset, data + kDcaOffset + dcaSize);
  TLCM::StoreBigEndian32(dca.data() + 4, static_cast<tl_uint32>(dcaSize));
  const auto* attribute = reinterpret_cast<const TLCM::TLCompressionAttribute*>(dca.data());
  const std::uint8_t* payload = data + kDcaOffset + dcaSize;
  const tl_uint32 payloadSize = static_cast<tl_uint32>(size - kDcaOffset - dcaSize);
  const std::size_t planSize = size < 32 ? size : 32;
  const std::uint8_t* plan = data + size - planSize;

  for (const char* parameters : {"algorithm=deflate;level=1", "algorithm=deflate_edge;level=1"}) {
    TLCM::TLSeekableDecompressionStream* seekable = TLCM::CreateSeekableDecompressionStream(parameters);
    TLIO::TLMemoryInputStream source(payload, payloadSize);
    if (seekable->Open(&source, attribute)) {
      Exercise(seekable, plan, planSize);
      seekable->Close();
    }
    TLDelete(seekable);

    TLCM::TLDecompressionStream* plain = TLCM::CreateDecompressionStream(parameters);
    TLIO::TLMemoryInputStream again(payload, payloadSize);
    if (plain->Open(&again, attribute)) {
      ReadToEnd(plain);
      TLCM::TLCompressionSizeInfo info;
      plain->GetSizeInfo(&info);
      if (info.GetCompressedSize() > payloadSize) std::abort();
      plain->Close();
    }
    TLDelete(plain);
  }
  return 0;
}
