// The registry of record types that light-serialized images are read with. Types are
// registered in the order their writer used; they live until the archiver is destroyed.
#pragma once

#include "ClassLibrary/Extended/SerializeLight/TLSerializeLightTypeInfo.h"

namespace TLSL {

class TLSerializeLightArchiver {
 public:
  // The heap must be container-compatible; the type list is reserved to the count.
  TLSerializeLightArchiver(TLKR::TLAllocator* heap, tl_uint32 currentVersion, tl_uint32 oldestVersion,
                           tl_uint32 reserveCount);
  virtual ~TLSerializeLightArchiver();
  TLSerializeLightArchiver(const TLSerializeLightArchiver&) = delete;
  TLSerializeLightArchiver& operator=(const TLSerializeLightArchiver&) = delete;

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  // Makes a type on the archiver's heap and appends it; the caller then adds its fields.
  // A key registered twice is a programming error (panic).
  TLSerializeLightTypeInfo* RegisterType(tl_uint32 size, tl_uint32 alignment, TLSerializeLightTypeKey key);

  TLSerializeLightTypeInfo* FindType(TLSerializeLightTypeKey key) const;
  tl_int32 FindTypeIndex(TLSerializeLightTypeKey key) const;
  TLSerializeLightTypeInfo* GetType(tl_uint32 index) const { return types_[index]; }
  tl_uint32 GetTypeCount() const { return static_cast<tl_uint32>(types_.size()); }
  tl_uint32 GetCurrentVersion() const { return currentVersion_; }
  tl_uint32 GetOldestVersion() const { return oldestVersion_; }

 private:
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<TLSerializeLightTypeInfo*> types_;
  tl_uint32 currentVersion_;
  tl_uint32 oldestVersion_;
};

}  // namespace TLSL
