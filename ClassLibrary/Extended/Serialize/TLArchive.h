// The archive handed to serialize methods: the loading form (TLIArchive) over a loader
// and the saving form (TLOArchive) over a saver, with the tables that give shared
// objects one id each.
#pragma once

#include <map>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/Serialize/TLArchiveInterfaces.h"
#include "ClassLibrary/Extended/Serialize/TLSerializer.h"

namespace TLSZ {

// A count read from an archive is only a promise of what follows: readers reserve at
// most this many elements up front and grow as the elements really arrive.
constexpr tl_uint32 kTLMostReservedOnRead = 4096;
// Object counts up to this size get a table indexed by id; larger ones use the id map.
constexpr tl_uint32 kTLMostDenseObjects = 1u << 16;

// Reserves room for a count read from an archive (at most kTLMostReservedOnRead) inside
// an allocation guard; false when it failed.
template <class Vector>
bool TLReserveForRead(Vector& vector, tl_uint32 count) {
  const tl_uint32 room = count < kTLMostReservedOnRead ? count : kTLMostReservedOnRead;
  return TLKR::TLAllocationTransaction::Run([&] { vector.reserve(room); });
}

// Appends one element inside an allocation guard; false when it failed.
template <class Vector, class Value>
bool TLAppendForRead(Vector& vector, Value&& value) {
  return TLKR::TLAllocationTransaction::Run([&] { vector.push_back(static_cast<Value&&>(value)); });
}

// One delayed pointer, filled in after the root object: the address of the pointer
// slot, the runtime class (of the object, or the slot's declared class), the object,
// and for writing its version, instance size and alignment (0 when reading).
struct TLDelayedObjectRecord {
  void** slot;
  TLRF::TLRuntimeClass* runtimeClass;
  void* object;
  tl_uint32 version;
  tl_uint32 size;
  tl_uint32 alignment;
};

class TLArchive {
 public:
  TLArchive(TLSerializer* serializer, TLKR::TLAllocator* heap);
  virtual ~TLArchive();
  TLArchive(const TLArchive&) = delete;
  TLArchive& operator=(const TLArchive&) = delete;
  virtual bool IsSaving() const = 0;
  // The runtime class of the archive object (what "_Serialize" is invoked with).
  virtual TLRF::TLRuntimeClass* GetArchiveClass() = 0;

  TLSerializer* GetSerializer() const { return serializer_; }
  // The serializer's heap: temporaries while serialising.
  TLKR::TLAllocator* GetAllocator() const { return heap_; }
  [[noreturn]] void Fail(tl_int32 status) { serializer_->Fail(status); }
  // Status 7: a serialize method cannot accept the data.
  [[noreturn]] void RaiseReadError() { serializer_->Fail(kTLSerializeReadError); }

  // Loading: the object of an id. A null object is accepted and changes nothing;
  // false when the id is taken. The class, when given, lets a later reference be
  // checked against the type it is read as.
  bool RegisterObjectId(tl_uint32 id, void* object, TLRF::TLRuntimeClass* runtimeClass = nullptr);
  void* GetObjectById(tl_uint32 id) const;
  TLRF::TLRuntimeClass* GetObjectClassById(tl_uint32 id) const;
  void ClearObjectTable();
  // Saving: true for null and for an object met for the first time (which gets the
  // next id); false when the object is known.
  bool RegisterObjectPointer(const void* object);
  // The id of an object; 0 for null.
  tl_uint32 FindObjectPointer(const void* object);

  TLUT::TLVector<TLDelayedObjectRecord>& GetDelayedObjects() { return delayed_; }

 protected:
  struct ObjectEntry {
    void* object;
    TLRF::TLRuntimeClass* runtimeClass;
  };
  typedef std::pair<const tl_uint32, ObjectEntry> IdPair;
  typedef std::pair<const void* const, tl_uint32> PointerPair;
  typedef std::map<tl_uint32, ObjectEntry, std::less<tl_uint32>, TLKR::TLStdAllocator<IdPair>> IdMap;
  typedef std::map<const void*, tl_uint32, std::less<const void*>, TLKR::TLStdAllocator<PointerPair>> PointerMap;

  const ObjectEntry* FindEntry(tl_uint32 id) const;

  TLSerializer* serializer_;
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<TLDelayedObjectRecord> delayed_;
  IdMap idMap_;
  TLUT::TLVector<ObjectEntry> dense_;
  // Loading: the object count the header declared (0: none declared). A large count
  // is kept in the id map instead of a table sized up front.
  tl_uint32 declaredObjects_ = 0;
  PointerMap pointers_;
};

class TLIArchive : public TLArchive {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The archive owns the loader and destroys it.
  TLIArchive(TLSerializer* serializer, TLArchiveLoader* loader, TLKR::TLAllocator* heap);
  ~TLIArchive() override;
  bool IsSaving() const override { return false; }
  TLRF::TLRuntimeClass* GetArchiveClass() override { return GetRuntimeClass(); }

  // Reads the document header, reserves the delayed-object records and sizes the
  // object table; the loader's verdict.
  virtual bool BeginDocument();
  virtual bool EndDocument();

  TLArchiveLoader& Loader() { return *loader_; }
  // The heap new objects go to.
  TLKR::TLAllocator* GetObjectAllocator() { return loader_->GetAllocator(); }
  // Frees the block the holder owns, then reads a byte block ("buffer") into a new
  // block from GetObjectAllocator.
  void ReadByteBuffer(void*& holder, tl_uint32& length);

 private:
  TLArchiveLoader* loader_;
};

class TLOArchive : public TLArchive {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLOArchive(TLSerializer* serializer, TLArchiveSaver* saver, TLKR::TLAllocator* heap);
  ~TLOArchive() override;
  bool IsSaving() const override { return true; }
  TLRF::TLRuntimeClass* GetArchiveClass() override { return GetRuntimeClass(); }

  TLArchiveSaver& Saver() { return *saver_; }
  void WriteByteBuffer(const void* bytes, tl_uint32 length);

 private:
  TLArchiveSaver* saver_;
};

}  // namespace TLSZ
