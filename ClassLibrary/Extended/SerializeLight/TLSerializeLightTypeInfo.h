// One registered record type of the light serializer: its current size and alignment,
// the key that names it and three lists of field descriptors (pointer, primitive and
// embedded record fields). Made on the archiver's heap and owned by the archiver.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLSL {

// The address of a type's unique key object.
typedef const void* TLSerializeLightTypeKey;

// Pointer-field flags.
enum : tl_uint32 {
  // The target is a record of the registered type named by the target key.
  kTLSLTargetIsRecord = 1,
  // Bit 1 with a count field: the field points to count pointers (entries of the
  // pointer table). Without a count field: the field itself is count pointers in a row.
  kTLSLPointerArray = 2,
};

struct TLSerializeLightPointerField {
  tl_uint32 offset;
  tl_uint32 elementSize;
  tl_int32 count;        // -1 when the count is held in another field
  tl_int32 countOffset;  // offset of that 32-bit count field, -1 when none
  TLSerializeLightTypeKey targetKey;
  tl_uint32 flags;
};

struct TLSerializeLightPrimitiveField {
  tl_uint32 offset;
  tl_uint32 width;  // 1, 2, 4 or 8
  tl_uint32 count;
  tl_int32 countOffset;  // a 32-bit count field belonging to it, -1 when none
};

struct TLSerializeLightEmbeddedField {
  tl_uint32 offset;
  tl_uint32 stride;
  tl_uint32 count;
  TLSerializeLightTypeKey key;
};

class TLSerializeLightTypeInfo {
 public:
  // The heap holds the field lists; it must be container-compatible.
  TLSerializeLightTypeInfo(TLKR::TLAllocator* heap, tl_uint32 size, tl_uint32 alignment, TLSerializeLightTypeKey key);

  // Each field must lie inside the record (a programming error panics otherwise).
  void AddPointerField(tl_uint32 offset, tl_uint32 elementSize, tl_int32 count, tl_int32 countOffset,
                       TLSerializeLightTypeKey targetKey, tl_uint32 flags);
  void AddPrimitiveField(tl_uint32 offset, tl_uint32 width, tl_uint32 count, tl_int32 countOffset = -1);
  void AddEmbeddedField(tl_uint32 offset, tl_uint32 stride, tl_uint32 count, TLSerializeLightTypeKey key);

  tl_uint32 GetSize() const { return size_; }
  // The alignment with 0 read as 4.
  tl_uint32 GetAlignment() const { return alignment_ ? alignment_ : 4; }
  TLSerializeLightTypeKey GetKey() const { return key_; }
  const TLUT::TLVector<TLSerializeLightPointerField>& GetPointerFields() const { return pointers_; }
  const TLUT::TLVector<TLSerializeLightPrimitiveField>& GetPrimitiveFields() const { return primitives_; }
  const TLUT::TLVector<TLSerializeLightEmbeddedField>& GetEmbeddedFields() const { return embedded_; }

 private:
  void CheckInside(tl_uint64 offset, tl_uint64 bytes) const;

  tl_uint32 size_;
  tl_uint32 alignment_;
  TLSerializeLightTypeKey key_;
  TLUT::TLVector<TLSerializeLightPointerField> pointers_;
  TLUT::TLVector<TLSerializeLightPrimitiveField> primitives_;
  TLUT::TLVector<TLSerializeLightEmbeddedField> embedded_;
};

}  // namespace TLSL
