/*
 * Builds the serializer for an encoding in memory from the given heap, and carries failures: Fail
 * throws what RunFunction catches and turns into false. Calls that can fail therefore belong
 * inside a run.
 */
#include "ClassLibrary/Extended/Serialize/TLSerializer.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/detail/TLSerializers.h"

namespace TLSZ {

TLSerializer::TLSerializer(TLIO::TLReader* input, TLKR::TLAllocator* heap) : input_(input), heap_(heap) {}

TLSerializer::~TLSerializer() {}

TLSerializer* TLSerializer::Create(tl_int32 kind, TLIO::TLReader* input, TLKR::TLAllocator* heap) {
  if (!heap) return nullptr;
  switch (kind) {
    case kTLSerializerBinary:
    case kTLSerializerBinaryLinearHeap: {
      void* memory = TLAllocate(sizeof(TLSZD::TLBinSerializer), 4, heap);
      if (!memory) return nullptr;
      return new (memory) TLSZD::TLBinSerializer(input, heap, kind == kTLSerializerBinaryLinearHeap);
    }
    case kTLSerializerXml: {
      void* memory = TLAllocate(sizeof(TLSZD::TLXMLSerializer), 4, heap);
      if (!memory) return nullptr;
      return new (memory) TLSZD::TLXMLSerializer(input, heap);
    }
    default:
      return nullptr;
  }
}

void TLSerializer::Destroy(TLSerializer* serializer) {
  if (!serializer) return;
  // Copied out first, because the field goes away with the object.
  TLKR::TLAllocator* heap = serializer->heap_;
  TLDeleteToHeap(serializer, heap);
}

void TLSerializer::Fail(tl_int32 status) {
  status_ = status;
  throw TLSerializeFailure{status};
}

// Exceptions of other types pass through to the caller. The status is not cleared here, so
// GetStatus explains a run only after false.
bool TLSerializer::RunFunction(void (*body)(void*), void* context) {
  try {
    body(context);
    return true;
  } catch (const TLSerializeFailure&) {
    return false;
  }
}

}  // namespace TLSZ
