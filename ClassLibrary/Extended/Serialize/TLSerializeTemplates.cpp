/*
 * Saves and loads an object through its runtime class rather than a static type, and wraps engine
 * strings. Saving registers the pointer, writes class name and id, and adds the body only on the
 * first registration. Loading reads that header, then returns the object known under the id or
 * constructs, registers and fills a new one. Both directions close the pointer's own element last,
 * after the body's.
 */
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLSZ {

void TLInvokeSerialize(TLArchive& archive, TLRF::TLRuntimeClass* runtimeClass, void* object, tl_uint32 version) {
  TLRF::TLClassMethodRecord* method = runtimeClass->FindMethodByWideName(u"_Serialize");
  if (!method) archive.RaiseReadError();
  TLRF::TLObjectRef target;
  target.runtimeClass = runtimeClass;
  target.object = object;
  TLRF::TLMethodInvokeContext context(target, method);
  // The archive is cast to its concrete type before it becomes a void pointer, because the invoked
  // method gets a bare address and the base's address may differ from the derived one.
  void* self = archive.IsSaving() ? static_cast<void*>(static_cast<TLOArchive*>(&archive))
                                  : static_cast<void*>(static_cast<TLIArchive*>(&archive));
  context.SetObject(0, archive.GetArchiveClass(), self);
  context.SetNumber(1, static_cast<tl_float64>(version));
  // The body runs here, synchronously: a failure inside it unwinds through this call.
  if (!method->Resolve(&context)) archive.RaiseReadError();
}

TLRF::TLObjectRef TLConstructByClass(TLRF::TLRuntimeClass* runtimeClass, TLKR::TLAllocator* heap) {
  TLRF::TLObjectRef ref;
  TLRF::TLRuntimeConstructionContext context(heap, false);
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) {
    context.Reset();
    runtimeClass->CreateInstance(ref, &context);
  }
  return ref;
}

void TLReadPointerHeader(TLIArchive& archive, TLPointerHeader& header) {
  TLArchiveLoader& loader = archive.Loader();
  header.id = 0;
  header.buffer[0] = 0;
  const tl_int32 index = loader.ReadPointer(header.buffer, kTLClassNameCapacity, header.id);
  if (index != 0) {
    header.name = loader.GetName(index);
    header.runtimeClass = loader.GetNameClass(index);
    if (!header.name) header.name = u"";
  } else {
    // Index 0 means the loader put the name into the buffer. The last slot is zeroed so that the
    // lookup stops inside it. header.name then points into the header itself, so a copied header
    // would still refer to the first one's buffer.
    header.buffer[kTLClassNameCapacity - 1] = 0;
    header.name = header.buffer;
    header.runtimeClass = TLRF::TLRuntimeClass::FindByName(header.buffer);
  }
}

void TLSaveReflected(TLOArchive& archive, const TLSerializeRecord& record) {
  TLArchiveSaver& saver = archive.Saver();
  const tl_wchar* name = record.runtimeClass->GetWideName();
  const bool first = archive.RegisterObjectPointer(record.object);
  const tl_uint32 id = archive.FindObjectPointer(record.object);
  // A repeated save of the same object writes name and id alone; the loader finds the object by
  // that id.
  if (first) {
    saver.AddAllocation(record.size, record.alignment);
    saver.WritePointer(name, id);
    if (record.object) {
      saver.BeginVersioned(name, record.version);
      TLInvokeSerialize(archive, record.runtimeClass, record.object, record.version);
      saver.EndNamedElement(name);
    }
  } else {
    saver.WritePointer(name, id);
  }
  saver.EndNamedElement(u"pointer");
}

TLRF::TLObjectRef TLLoadReflected(TLIArchive& archive) {
  TLArchiveLoader& loader = archive.Loader();
  TLPointerHeader header;
  TLReadPointerHeader(archive, header);
  TLRF::TLObjectRef ref;
  if (header.id != 0) {
    if (void* shared = archive.GetObjectById(header.id)) {
      ref.object = shared;
      ref.runtimeClass = archive.GetObjectClassById(header.id);
    } else {
      tl_uint32 version = 0;
      loader.BeginVersioned(header.name, version);
      if (!header.runtimeClass) archive.RaiseReadError();
      ref = TLConstructByClass(header.runtimeClass, archive.GetObjectAllocator());
      if (ref.IsEmpty()) archive.RaiseReadError();
      // Registration precedes the body, so a reference back to this object from within its own
      // data finds it instead of constructing a second one.
      archive.RegisterObjectId(header.id, ref.object, ref.runtimeClass);
      TLInvokeSerialize(archive, ref.runtimeClass, ref.object, version);
      loader.EndNamedElement(header.name);
    }
  }
  loader.EndNamedElement(header.name);
  return ref;
}

void TLSaveString(TLOArchive& archive, const TLTX::TLString& text) {
  archive.Saver().WriteNamedWString(u"TLString", text.c_str());
  archive.Saver().EndNamedElement(u"TLString");
}

void TLLoadString(TLIArchive& archive, TLTX::TLString& text) {
  archive.Loader().ReadNamedWString(u"TLString", text);
  archive.Loader().EndNamedElement(u"TLString");
}

}  // namespace TLSZ
