// The archive forms the VaRerez 2.3 model reads and writes itself with: owned pointers
// (an object record built by class name, or shared by id), pointer vectors ("TLVector"),
// embedded objects, byte vectors, code buffers ("buffer") and delayed pointers (filled
// after the root object), and the run over a project root.
//
// Every read failure stops the whole run through the archive's read error, after a
// trace line that names it. A class named in the archive that is not the declared class
// or derived from it fails the read (nothing is built), and so does a reference by id to
// an object of another class.
#pragma once

#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Model.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace VaRerez23Loader {

// Traces the reason and stops the run with the read error.
[[noreturn]] void RaiseReadError(TLSZ::TLArchive& archive, const char* message);

// Argument index of an invocation context: the archive (as its own class), or the
// record version.
void SetArchiveArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, TLSZ::TLIArchive& archive);
void SetArchiveArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, TLSZ::TLOArchive& archive);
void SetVersionArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, tl_uint32 version);

// Reserves room for count elements inside an allocation guard; false when it failed.
template <class Vector>
bool TryReserve(Vector& vector, tl_uint32 count) {
  return TLKR::TLAllocationTransaction::Run([&] { vector.reserve(count); });
}

namespace detail {
// Construction by class: with the archive's allocator as argument, then with none.
void* ConstructByClass(TLSZ::TLIArchive& archive, TLRF::TLRuntimeClass* runtimeClass);
// Records an object the run made (for the clean-up of a failed run).
void NoteCreated(TLRF::TLRuntimeClass* runtimeClass, void* object);
// A temporary the model destroyed itself.
void NoteDestroyed(void* object);
// False when a tracked run has destroyed the object (a reference to a temporary).
bool IsAlive(const void* object);
void AddDelayedRecord(TLSZ::TLArchive& archive, void** slot, TLRF::TLRuntimeClass* runtimeClass, void* object,
                      tl_uint32 version, tl_uint32 size, tl_uint32 alignment);
void ReadByteVectorImpl(TLSZ::TLIArchive& archive, VaRerezByteVector& vector);
}  // namespace detail

// An object record in place: named after the object's class, with its stored version.
template <class T>
void ReadEmbeddedObject(TLSZ::TLIArchive& archive, T& object) {
  const tl_wchar* name = object.GetRuntimeClass()->GetWideName();
  tl_uint32 version = 0;
  archive.Loader().BeginVersioned(name, version);
  object._Serialize(archive, version);
  archive.Loader().EndElement(name);
}

template <class T>
void WriteEmbeddedObject(TLSZ::TLOArchive& archive, T& object) {
  const tl_wchar* name = object.GetRuntimeClass()->GetWideName();
  archive.Saver().BeginVersioned(name, object.GetVersion());
  object._Serialize(archive, object.GetVersion());
  archive.Saver().EndElement(name);
}

template <class T>
void ReadOwnedPointer(TLSZ::TLIArchive& archive, T*& slot) {
  TLSZ::TLPointerHeader header;
  TLSZ::TLReadPointerHeader(archive, header);
  TLRF::TLRuntimeClass* declared = T::GetRuntimeClassStatic();
  slot = nullptr;
  if (header.id != 0) {
    if (void* shared = archive.GetObjectById(header.id)) {
      if (!detail::IsAlive(shared)) RaiseReadError(archive, "a reference names an object that is gone");
      TLRF::TLRuntimeClass* sharedClass = archive.GetObjectClassById(header.id);
      if (!sharedClass || !sharedClass->IsDerivedFrom(declared)) {
        RaiseReadError(archive, "a shared object is not of the type it is read as");
      }
      slot = static_cast<T*>(shared);
    } else {
      if (header.runtimeClass && !header.runtimeClass->IsDerivedFrom(declared)) {
        RaiseReadError(archive, "the archived class is not the declared class or derived from it");
      }
      T* object = nullptr;
      TLRF::TLRuntimeClass* objectClass = declared;
      if (header.runtimeClass) {
        object = static_cast<T*>(detail::ConstructByClass(archive, header.runtimeClass));
        if (object) objectClass = header.runtimeClass;
      }
      if (!object) {
        void* memory = TLAllocate(sizeof(T), alignof(T) > 4 ? alignof(T) : 4, archive.GetObjectAllocator());
        if (memory) {
          if constexpr (std::is_constructible_v<T, TLKR::TLAllocator*>) {
            object = new (memory) T(archive.GetAllocator());
          } else {
            object = new (memory) T();
          }
        }
      }
      if (!object) RaiseReadError(archive, "Object cannot create (Fail Memory Allocation).");
      detail::NoteCreated(objectClass, object);
      if (!archive.RegisterObjectId(header.id, object, objectClass)) {
        RaiseReadError(archive, "an object id is given twice");
      }
      slot = object;
      ReadEmbeddedObject(archive, *object);
    }
  }
  archive.Loader().EndNamedElement(header.name);
}

template <class T>
void WriteOwnedPointer(TLSZ::TLOArchive& archive, T* object) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  TLRF::TLRuntimeClass* runtimeClass = object ? object->GetRuntimeClass() : T::GetRuntimeClassStatic();
  const bool first = archive.RegisterObjectPointer(object);
  const tl_uint32 id = archive.FindObjectPointer(object);
  saver.WritePointer(runtimeClass->GetWideName(), id);
  if (first && object) {
    saver.AddAllocation(runtimeClass->GetInstanceSize(), 0);
    WriteEmbeddedObject(archive, *object);
  }
  saver.EndNamedElement(u"pointer");
}

// Destroys what the vector holds, then reads count owned pointers (null ones too).
template <class T>
void ReadPointerVector(TLSZ::TLIArchive& archive, TLUT::TLVector<T*>& items) {
  for (T* item : items) TLDelete(item);
  items.clear();
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  loader.BeginSized(u"TLVector", count);
  if (!TLSZ::TLReserveForRead(items, count)) {
    RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    if (i != 0) loader.SuppressNextName();
    // The element is in the vector before its body is read: a failure leaves it owned.
    if (!TLSZ::TLAppendForRead(items, nullptr)) {
      RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
    }
    ReadOwnedPointer(archive, items.back());
  }
  loader.EndNamedElement(u"TLVector");
}

template <class T>
void WritePointerVector(TLSZ::TLOArchive& archive, const TLUT::TLVector<T*>& items) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  saver.BeginSized(u"TLVector", static_cast<tl_uint32>(items.size()));
  for (tl_uint32 i = 0; i < items.size(); ++i) {
    if (i != 0) saver.SuppressNextName();
    WriteOwnedPointer<T>(archive, items[i]);
  }
  saver.EndNamedElement(u"TLVector");
}

void ReadByteVector(TLSZ::TLIArchive& archive, VaRerezByteVector& vector);
void WriteByteVector(TLSZ::TLOArchive& archive, const VaRerezByteVector& vector);
// A code buffer: the array "buffer" of its bytes. Reading frees the old bytes; an empty
// buffer reads back as null and 0.
void ReadCodeBuffer(TLSZ::TLIArchive& archive, VaRerezCodeBuffer& buffer);
void WriteCodeBuffer(TLSZ::TLOArchive& archive, const tl_uint8* code, tl_uint32 size);

// A delayed pointer: recorded now, read (or written) in the delayed pass after the root.
template <class T>
void ReadDelayedPointer(TLSZ::TLIArchive& archive, T*& slot) {
  TLRF::TLRuntimeClass* runtimeClass = slot ? slot->GetRuntimeClass() : T::GetRuntimeClassStatic();
  detail::AddDelayedRecord(archive, reinterpret_cast<void**>(&slot), runtimeClass, slot, 0, 0, 0);
}

template <class T>
void WriteDelayedPointer(TLSZ::TLOArchive& archive, T*& slot) {
  if (!slot) {
    detail::AddDelayedRecord(archive, reinterpret_cast<void**>(&slot), T::GetRuntimeClassStatic(), nullptr, 0, 0, 0);
    return;
  }
  detail::AddDelayedRecord(archive, reinterpret_cast<void**>(&slot), slot->GetRuntimeClass(), slot,
                           slot->GetVersion(), sizeof(T), 4);
}

// The delayed pass: every record in list order, those appended during the pass too.
void ReadDelayedObjects(TLSZ::TLIArchive& archive);
void WriteDelayedObjects(TLSZ::TLOArchive& archive);
void ClearDelayedList(TLSZ::TLArchive& archive);
// Ends the saver's document, then empties the list.
void ClearDelayedList(TLSZ::TLOArchive& archive, bool endDocument);

// The run over a project root inside the caller's recovery point (TLSerializer::Run):
// the root, then the delayed pass. A project whose graph breaks the model's ownership
// (an object owned twice or by nobody, a reference outside the project) fails the run.
// On failure every object the run made is destroyed and null is returned.
VaRerezProject* LoadProject(TLSZ::TLIArchive& archive);
void SaveProject(TLSZ::TLOArchive& archive, VaRerezProject& project);

}  // namespace VaRerez23Loader
