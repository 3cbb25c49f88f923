// Fuzz harness: arbitrary bytes loaded as light-serialized images of the sample layouts,
// once by a loader of the file's version (checked in place) and once by a loader of a
// later version (converted into grown records). A loaded image is walked through its
// checked offsets and freed.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/SerializeLight/tests/SampleLayouts.h"

namespace {

// Follows the children and the pointer list: every offset the loader let through must
// lie inside the image.
void Walk(const std::uint8_t* image, std::uint32_t size) {
  const std::uint32_t children = tlsltest::Word(image, 4);
  const std::uint32_t count = tlsltest::Word(image, 8);
  for (std::uint32_t i = 0; children != 0xFFFFFFFFu && i < count; ++i) {
    const std::uint32_t child = children + i * tlsltest::kChildSize;
    if (child + tlsltest::kChildSize > size) std::abort();
    const std::uint32_t next = tlsltest::Word(image, child + 12);
    if (next != 0xFFFFFFFFu && next + tlsltest::kChildSize > size) std::abort();
  }
  const std::uint32_t list = tlsltest::Word(image, 12);
  const std::uint32_t entries = tlsltest::Word(image, 16);
  for (std::uint32_t i = 0; list != 0xFFFFFFFFu && i < entries; ++i) {
    if (list + 4 * i + 4 > size) std::abort();
    const std::uint32_t entry = tlsltest::Word(image, list + 4 * i);
    if (entry != 0xFFFFFFFFu && entry + tlsltest::kChildSize > size) std::abort();
  }
}

void LoadWith(std::uint32_t version, std::uint32_t rootSize, const std::uint8_t* data, std::size_t size) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  TLSL::TLSerializeLightLoader loader(heap, version, 1, 3);
  tlsltest::RegisterSampleLayouts(loader, rootSize);
  TLIO::TLMemoryInputStream in(data, static_cast<tl_uint32>(size));
  TLSL::TLSerializeLightLoadResult result;
  void* image = loader.LoadObject(heap, &tlsltest::kRootKey, &in, &result);
  if (!image) return;
  if (result.size < rootSize) std::abort();
  Walk(static_cast<const std::uint8_t*>(image), result.size);
  TLDeallocateToHeap(image, heap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadWith(1, tlsltest::kRootSizeV1, data, size);
  LoadWith(2, tlsltest::kRootSizeV2, data, size);
  return 0;
}
