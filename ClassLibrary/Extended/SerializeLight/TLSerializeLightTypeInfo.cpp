/*
 * Records the layout of one record type as lists of field descriptors, each tested before it is
 * stored. The Add methods share CheckInside, which holds a field against the size given to the
 * constructor, and a contradiction panics at registration, before a loader works with the layout.
 */
#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightTypeInfo.h"

#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLSL {

TLSerializeLightTypeInfo::TLSerializeLightTypeInfo(TLKR::TLAllocator* heap, tl_uint32 size, tl_uint32 alignment,
                                                   TLSerializeLightTypeKey key)
    : size_(size), alignment_(alignment), key_(key), pointers_(heap), primitives_(heap), embedded_(heap) {
  // PlaceArrays rounds with the mask ~(alignment - 1), which works only for powers of two.
  if (alignment != 0 && !TLKR::detail::IsPowerOfTwo(alignment)) TL_PANIC("Record alignment is not a power of two!");
}

void TLSerializeLightTypeInfo::CheckInside(tl_uint64 offset, tl_uint64 bytes) const {
  // The sum is 64-bit so that it cannot wrap: 4 bytes at offset 0xFFFFFFFE would end at 2 in 32
  // bits and seem to fit.
  if (offset + bytes > size_) TL_PANIC("Field lies outside its record!");
}

void TLSerializeLightTypeInfo::AddPointerField(tl_uint32 offset, tl_uint32 elementSize, tl_int32 count,
                                               tl_int32 countOffset, TLSerializeLightTypeKey targetKey,
                                               tl_uint32 flags) {
  if (countOffset >= 0) {
    CheckInside(static_cast<tl_uint32>(countOffset), 4);
    CheckInside(offset, 4);
  } else if (count < 0) {
    TL_PANIC("Pointer field without a count!");
  } else {
    // Bit 1 without a count field: count pointers in a row; otherwise one pointer.
    CheckInside(offset, (flags & kTLSLPointerArray) ? 4ull * static_cast<tl_uint32>(count) : 4);
  }
  if ((flags & kTLSLTargetIsRecord) && !targetKey) TL_PANIC("Pointer field without a target type!");
  pointers_.push_back(TLSerializeLightPointerField{offset, elementSize, count, countOffset, targetKey, flags});
}

void TLSerializeLightTypeInfo::AddPrimitiveField(tl_uint32 offset, tl_uint32 width, tl_uint32 count,
                                                 tl_int32 countOffset) {
  if (width != 1 && width != 2 && width != 4 && width != 8) TL_PANIC("Unexpected primitive size!");
  CheckInside(offset, static_cast<tl_uint64>(width) * count);
  if (countOffset >= 0) CheckInside(static_cast<tl_uint32>(countOffset), 4);
  primitives_.push_back(TLSerializeLightPrimitiveField{offset, width, count, countOffset});
}

void TLSerializeLightTypeInfo::AddEmbeddedField(tl_uint32 offset, tl_uint32 stride, tl_uint32 count,
                                                TLSerializeLightTypeKey key) {
  if (!key) TL_PANIC("Embedded field without a type!");
  // The last element counts with its full stride, so padding behind it must fit too.
  if (count > 0) CheckInside(offset, static_cast<tl_uint64>(stride) * count);
  embedded_.push_back(TLSerializeLightEmbeddedField{offset, stride, count, key});
}

}  // namespace TLSL
