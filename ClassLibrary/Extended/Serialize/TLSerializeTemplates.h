// The walks the users of the archives instantiate: pointers to objects in the static
// form (a pointer of a known base class whose objects save and load themselves) and in
// the reflected form (runtime class, object and version; the class's "_Serialize" does
// the work), vectors of object pointers, engine strings and fixed arrays of primitives.
//
// A class walked in the static form offers:
//   static TLRF::TLRuntimeClass* GetRuntimeClassStatic();
//   virtual TLRF::TLRuntimeClass* GetRuntimeClass() const;
//   virtual tl_uint32 GetSerializeVersion() const;
//   virtual void Save(TLSZ::TLOArchive& archive, tl_uint32 version);
//   virtual void Load(TLSZ::TLIArchive& archive, tl_uint32 version);
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLArchive.h"

namespace TLSZ {

// The longest class name a pointer element may carry (terminator included).
constexpr tl_uint32 kTLClassNameCapacity = 256;

// The reflected form's description of one object.
struct TLSerializeRecord {
  TLRF::TLRuntimeClass* runtimeClass;
  void* object;
  tl_uint32 version;
  tl_uint32 size;
  tl_uint32 alignment;
};

// Runs the class's "_Serialize" (loading or saving form) on the object; the read
// error when the class has none that takes the archive.
void TLInvokeSerialize(TLArchive& archive, TLRF::TLRuntimeClass* runtimeClass, void* object, tl_uint32 version);

// Constructs an object of the class on the heap (one retry after a reset); empty when
// both attempts yield nothing.
TLRF::TLObjectRef TLConstructByClass(TLRF::TLRuntimeClass* runtimeClass, TLKR::TLAllocator* heap);

// The pointer element's class name and class: from the loader's name table when it
// answers an index, else looked up by the name read.
struct TLPointerHeader {
  tl_uint32 id;
  const tl_wchar* name;
  TLRF::TLRuntimeClass* runtimeClass;
  tl_wchar buffer[kTLClassNameCapacity];
};
void TLReadPointerHeader(TLIArchive& archive, TLPointerHeader& header);

// The reflected form.
void TLSaveReflected(TLOArchive& archive, const TLSerializeRecord& record);
// The object read (empty for null); a shared object comes back as registered.
TLRF::TLObjectRef TLLoadReflected(TLIArchive& archive);

template <class T>
void TLSavePointer(TLOArchive& archive, T* object) {
  TLArchiveSaver& saver = archive.Saver();
  TLRF::TLRuntimeClass* runtimeClass = object ? object->GetRuntimeClass() : T::GetRuntimeClassStatic();
  const tl_wchar* name = runtimeClass->GetWideName();
  const bool first = archive.RegisterObjectPointer(object);
  const tl_uint32 id = archive.FindObjectPointer(object);
  saver.WritePointer(name, id);
  if (first && object) {
    const tl_uint32 version = object->GetSerializeVersion();
    saver.AddAllocation(runtimeClass->GetInstanceSize(), 0);
    saver.BeginVersioned(name, version);
    object->Save(archive, version);
    saver.EndElement(name);
  }
  saver.EndNamedElement(u"pointer");
}

template <class T>
void TLLoadPointer(TLIArchive& archive, T*& out) {
  TLArchiveLoader& loader = archive.Loader();
  TLPointerHeader header;
  TLReadPointerHeader(archive, header);
  TLRF::TLRuntimeClass* declared = T::GetRuntimeClassStatic();
  out = nullptr;
  if (header.id != 0) {
    if (void* shared = archive.GetObjectById(header.id)) {
      // A shared object must be of the type it is read as.
      TLRF::TLRuntimeClass* sharedClass = archive.GetObjectClassById(header.id);
      if (!sharedClass || !sharedClass->IsDerivedFrom(declared)) archive.RaiseReadError();
      out = static_cast<T*>(shared);
    } else {
      T* object = nullptr;
      TLRF::TLRuntimeClass* objectClass = declared;
      if (header.runtimeClass) {
        // A class that is not the declared type or derived from it cannot be read here.
        if (!header.runtimeClass->IsDerivedFrom(declared)) archive.RaiseReadError();
        const TLRF::TLObjectRef ref = TLConstructByClass(header.runtimeClass, archive.GetAllocator());
        if (!ref.IsEmpty()) {
          object = static_cast<T*>(ref.object);
          objectClass = header.runtimeClass;
        }
      }
      if (!object) {
        void* memory = TLAllocate(sizeof(T), alignof(T) > 4 ? alignof(T) : 4, archive.GetObjectAllocator());
        if (!memory) archive.RaiseReadError();
        object = new (memory) T();
      }
      if (!archive.RegisterObjectId(header.id, object, objectClass)) archive.RaiseReadError();
      out = object;
      tl_uint32 version = 0;
      loader.BeginVersioned(header.name, version);
      object->Load(archive, version);
      loader.EndElement(header.name);
    }
  }
  loader.EndNamedElement(header.name);
}

template <class T, class Vector>
void TLSavePointerVector(TLOArchive& archive, const Vector& items) {
  TLArchiveSaver& saver = archive.Saver();
  saver.BeginSized(u"TLVector", static_cast<tl_uint32>(items.size()));
  for (tl_uint32 i = 0; i < items.size(); ++i) {
    if (i != 0) saver.SuppressNextName();
    TLSavePointer<T>(archive, items[i]);
  }
  saver.EndNamedElement(u"TLVector");
}

template <class T, class Vector>
void TLLoadPointerVector(TLIArchive& archive, Vector& items) {
  TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  loader.BeginSized(u"TLVector", count);
  items.clear();
  if (!TLReserveForRead(items, count)) archive.RaiseReadError();
  for (tl_uint32 i = 0; i < count; ++i) {
    if (i != 0) loader.SuppressNextName();
    T* item = nullptr;
    TLLoadPointer<T>(archive, item);
    if (!TLAppendForRead(items, item)) archive.RaiseReadError();
  }
  loader.EndNamedElement(u"TLVector");
}

void TLSaveString(TLOArchive& archive, const TLTX::TLString& text);
void TLLoadString(TLIArchive& archive, TLTX::TLString& text);

namespace detail {
inline void SaveValue(TLArchiveSaver& s, bool v) { s.WriteBool(v); }
inline void SaveValue(TLArchiveSaver& s, char v) { s.WriteChar(v); }
inline void SaveValue(TLArchiveSaver& s, tl_wchar v) { s.WriteWChar(v); }
inline void SaveValue(TLArchiveSaver& s, tl_int8 v) { s.WriteInt8(v); }
inline void SaveValue(TLArchiveSaver& s, tl_uint8 v) { s.WriteUInt8(v); }
inline void SaveValue(TLArchiveSaver& s, tl_int16 v) { s.WriteInt16(v); }
inline void SaveValue(TLArchiveSaver& s, tl_uint16 v) { s.WriteUInt16(v); }
inline void SaveValue(TLArchiveSaver& s, tl_int32 v) { s.WriteInt32(v); }
inline void SaveValue(TLArchiveSaver& s, tl_uint32 v) { s.WriteUInt32(v); }
inline void SaveValue(TLArchiveSaver& s, tl_int64 v) { s.WriteInt64(v); }
inline void SaveValue(TLArchiveSaver& s, tl_uint64 v) { s.WriteUInt64(v); }
inline void SaveValue(TLArchiveSaver& s, tl_float32 v) { s.WriteFloat32(v); }
inline void SaveValue(TLArchiveSaver& s, tl_float64 v) { s.WriteFloat64(v); }
inline void LoadValue(TLArchiveLoader& l, bool& v) { l.ReadBool(v); }
inline void LoadValue(TLArchiveLoader& l, char& v) { l.ReadChar(v); }
inline void LoadValue(TLArchiveLoader& l, tl_wchar& v) { l.ReadWChar(v); }
inline void LoadValue(TLArchiveLoader& l, tl_int8& v) { l.ReadInt8(v); }
inline void LoadValue(TLArchiveLoader& l, tl_uint8& v) { l.ReadUInt8(v); }
inline void LoadValue(TLArchiveLoader& l, tl_int16& v) { l.ReadInt16(v); }
inline void LoadValue(TLArchiveLoader& l, tl_uint16& v) { l.ReadUInt16(v); }
inline void LoadValue(TLArchiveLoader& l, tl_int32& v) { l.ReadInt32(v); }
inline void LoadValue(TLArchiveLoader& l, tl_uint32& v) { l.ReadUInt32(v); }
inline void LoadValue(TLArchiveLoader& l, tl_int64& v) { l.ReadInt64(v); }
inline void LoadValue(TLArchiveLoader& l, tl_uint64& v) { l.ReadUInt64(v); }
inline void LoadValue(TLArchiveLoader& l, tl_float32& v) { l.ReadFloat32(v); }
inline void LoadValue(TLArchiveLoader& l, tl_float64& v) { l.ReadFloat64(v); }
}  // namespace detail

template <class V, tl_uint32 N>
void TLSaveArray(TLOArchive& archive, const V (&values)[N]) {
  TLArchiveSaver& saver = archive.Saver();
  saver.BeginSized(u"array", N);
  for (tl_uint32 i = 0; i < N; ++i) {
    if (i != 0) saver.SuppressNextName();
    detail::SaveValue(saver, values[i]);
  }
  saver.EndNamedElement(u"array");
}

template <class V, tl_uint32 N>
void TLLoadArray(TLIArchive& archive, V (&values)[N]) {
  TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  loader.BeginSized(u"array", count);
  if (count != N) archive.RaiseReadError();
  for (tl_uint32 i = 0; i < N; ++i) {
    if (i != 0) loader.SuppressNextName();
    detail::LoadValue(loader, values[i]);
  }
  loader.EndNamedElement(u"array");
}

}  // namespace TLSZ
