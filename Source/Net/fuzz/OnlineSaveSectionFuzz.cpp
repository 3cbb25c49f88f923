// Fuzz harness: arbitrary bytes as the online section of a save slot (presence word and
// block, cut or not) through the online manager's reader, then a write and a second read
// of what it wrote. The walk must stay within the block; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/tests/OnlineBytes.h"

using namespace NS_ZARN;

namespace {
class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return false; }
  bool IsSignedIn() override { return false; }
  bool GetOnlineFlag() override { return false; }
  bool IsUserSignedIn() override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Quiet quiet;
  ZarnNetManImp* manager = ZarnNetManImp::Create(1, &quiet);
  // Short inputs stand for a section whose block is given as records: the first byte says
  // whether to place the input at the start of an otherwise zero block.
  std::vector<tl_uint8> section(data, data + size);
  if (size > 0 && (data[0] & 0x80) && size < 4 + ZarnNetManImp::kSaveBlockSize) {
    testing_bytes::SectionBuilder b;
    for (std::size_t i = 1; i < size; ++i) b.bytes[4 + i - 1] = data[i];
    section = b.bytes;
  }
  TLIO::TLMemoryInputStream in(section.data(), static_cast<tl_uint32>(section.size()));
  manager->ReadSaveSection(in, 1);
  std::vector<tl_uint8> out(4 + ZarnNetManImp::kSaveBlockSize, 0);
  TLIO::TLMemoryOutputStream stream(out.data(), static_cast<tl_uint32>(out.size()));
  if (!manager->WriteSaveSection(stream)) std::abort();
  TLIO::TLMemoryInputStream again(out.data(), static_cast<tl_uint32>(out.size()));
  if (!manager->ReadSaveSection(again, 1)) std::abort();
  // A record walk over the raw bytes stays within them.
  ZarnNetDataChunk chunk(const_cast<tl_uint8*>(data), static_cast<tl_uint32>(size), true);
  while (const ZarnNetRecordHeader* h = chunk.NextRecord()) {
    if (static_cast<std::uint64_t>(h->offset) + 8 + h->size > size) std::abort();
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    tl_uint32 v;
    while (payload.ReadU32(&v)) {
    }
  }
  ZarnNetManImp::Destroy();
  return 0;
}
