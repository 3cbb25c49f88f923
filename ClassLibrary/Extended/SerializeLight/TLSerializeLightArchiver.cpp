#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightArchiver.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLSL {

TLSerializeLightArchiver::TLSerializeLightArchiver(TLKR::TLAllocator* heap, tl_uint32 currentVersion,
                                                   tl_uint32 oldestVersion, tl_uint32 reserveCount)
    : heap_(heap), types_(heap), currentVersion_(currentVersion), oldestVersion_(oldestVersion) {
  types_.reserve(reserveCount);
}

TLSerializeLightArchiver::~TLSerializeLightArchiver() {
  for (TLSerializeLightTypeInfo* type : types_) TLDeleteToHeap(type, heap_);
  types_.clear();
}

TLSerializeLightTypeInfo* TLSerializeLightArchiver::RegisterType(tl_uint32 size, tl_uint32 alignment,
                                                                 TLSerializeLightTypeKey key) {
  if (!key || FindType(key)) TL_PANIC("Record type registered twice!");
  void* memory = TLAllocate(sizeof(TLSerializeLightTypeInfo), alignof(TLSerializeLightTypeInfo), heap_);
  if (!memory) TL_PANIC("out of memory.");
  TLSerializeLightTypeInfo* type = nullptr;
  try {
    type = new (memory) TLSerializeLightTypeInfo(heap_, size, alignment, key);
    types_.push_back(type);
  } catch (...) {
    if (type) type->~TLSerializeLightTypeInfo();
    TLDeallocateToHeap(memory, heap_);
    throw;
  }
  return type;
}

TLSerializeLightTypeInfo* TLSerializeLightArchiver::FindType(TLSerializeLightTypeKey key) const {
  const tl_int32 index = FindTypeIndex(key);
  return index < 0 ? nullptr : types_[static_cast<tl_uint32>(index)];
}

tl_int32 TLSerializeLightArchiver::FindTypeIndex(TLSerializeLightTypeKey key) const {
  for (tl_uint32 i = 0; i < types_.size(); ++i) {
    if (types_[i]->GetKey() == key) return static_cast<tl_int32>(i);
  }
  return -1;
}

}  // namespace TLSL
