// Fuzz harness: arbitrary bytes loaded as an XML archive and as a binary archive of
// either byte order (reading through the second input, so the other order is rebuilt),
// by a walk that reads nodes, reflected records, a vector, a string and a byte block.
// Loads run on a heap of bounded size, as every engine heap is.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

namespace {

class BoundedHeap : public sztest::TrackingHeap {
 public:
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (size > (16u << 20)) return nullptr;
    return sztest::TrackingHeap::AllocateAligned(size, alignment);
  }
};

void Walk(TLSZ::TLIArchive& archive) {
  sztest::Node* node = nullptr;
  TLSZ::TLLoadPointer(archive, node);
  const TLRF::TLObjectRef item = TLSZ::TLLoadReflected(archive);
  (void)item;
  TLUT::TLVector<sztest::Node*> nodes(archive.GetAllocator());
  TLSZ::TLLoadPointerVector<sztest::Node>(archive, nodes);
  TLTX::TLString text(archive.GetAllocator());
  TLSZ::TLLoadString(archive, text);
  void* block = nullptr;
  tl_uint32 length = 0;
  archive.ReadByteBuffer(block, length);
  tl_int32 numbers[3];
  TLSZ::TLLoadArray(archive, numbers);
  // Objects made before a failure stay with the heap; the bounded heap is dropped whole.
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<tl_uint8> bytes(data, data + size);
  for (tl_int32 kind : {TLSZ::kTLSerializerXml, TLSZ::kTLSerializerBinary, TLSZ::kTLSerializerBinaryLinearHeap}) {
    BoundedHeap heap;
    sztest::Load(kind, bytes, Walk, &heap);
  }
  BoundedHeap heap;
  sztest::Load(TLSZ::kTLSerializerBinary, bytes, Walk, &heap, true, 0);
  return 0;
}
