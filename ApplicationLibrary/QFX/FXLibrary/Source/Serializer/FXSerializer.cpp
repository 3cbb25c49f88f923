/*
 * Loads an effect definition from a reader and writes one to a writer, using a binary serializer.
 * A load opens a run, which a thread-local pointer makes reachable to the reference reads nested
 * inside the archive; those create binders that the run keeps and cleans up. Errors raised while
 * reading end the serializer's Run call and surface as its status, after which the loader either
 * hands out the definition or deletes it. Writing goes over the same effect twice, first to count
 * and then to write.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializer.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Serializer/FXSerializerRun.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace QFX {

namespace {

// The innermost run on this thread, or null outside a load, in which case a reference read fails.
// Being per thread, loads on different threads do not see each other's binders.
thread_local FXSerializerRun* g_run = nullptr;

void DestroyBinder(FXSerializableEffect* binder, TLKR::TLAllocator* heap) {
  binder->~FXSerializableEffect();
  TLDeallocateToHeap(binder, heap);
}

}  // namespace

// The member initializer saves the outer run before the body replaces it, so runs can nest and
// must end in reverse order.
FXSerializerRun::FXSerializerRun(TLKR::TLAllocator* runHeap)
    : heap(runHeap), created(decltype(created)::allocator_type(runHeap)), previous(g_run) {
  g_run = this;
}

// Two passes are needed: the first reads adopted and definition from the binders, so no binder may
// be destroyed until it is done. Adopted definitions are skipped because their collection deletes
// them.
FXSerializerRun::~FXSerializerRun() {
  g_run = previous;
  // Definitions that no collection took (their read stopped) go first; a collection
  // among them deletes the entries it holds.
  for (FXSerializableEffect* binder : created) {
    if (!binder->adopted && binder->definition) {
      delete binder->definition;
      binder->definition = nullptr;
    }
  }
  for (FXSerializableEffect* binder : created) DestroyBinder(binder, heap);
}

// Every path, including null and shared references, ends with EndNamedElement to close what the
// pointer header opened.
FXSerializableEffect* FXReadEffectReference(TLSZ::TLIArchive& archive, const void* collection) {
  FXSerializerRun* run = g_run;
  if (!run) archive.RaiseReadError();
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  TLSZ::TLPointerHeader header;
  TLSZ::TLReadPointerHeader(archive, header);
  TLRF::TLRuntimeClass* declared = FXSerializableEffect::GetRuntimeClassStatic();
  FXSerializableEffect* result = nullptr;
  if (header.id != 0) {
    // An id seen before yields the same binder. If a collection lists id 7 twice, the second read
    // returns the first entry and consumes no further object data.
    if (void* shared = archive.GetObjectById(header.id)) {
      TLRF::TLRuntimeClass* sharedClass = archive.GetObjectClassById(header.id);
      if (!sharedClass || !sharedClass->IsDerivedFrom(declared)) archive.RaiseReadError();
      FXSerializableEffect* entry = static_cast<FXSerializableEffect*>(shared);
      // An entry still being read is a cycle; one read by another collection would be
      // owned twice.
      if (entry->reading || entry->readBy != collection) archive.RaiseReadError();
      result = entry;
    } else {
      if (header.runtimeClass && !header.runtimeClass->IsDerivedFrom(declared)) archive.RaiseReadError();
      FXDepthScope depth(archive);
      // Room in the list is reserved before the binder exists, so running out of memory here
      // leaves nothing to undo.
      if (!TLSZ::TLReserveForRead(run->created, static_cast<tl_uint32>(run->created.size() + 1))) {
        archive.RaiseReadError();
      }
      void* memory = TLAllocate(sizeof(FXSerializableEffect), alignof(FXSerializableEffect), run->heap);
      if (!memory) archive.RaiseReadError();
      FXSerializableEffect* entry = new (memory) FXSerializableEffect();
      // Once appended, the binder belongs to the run, and the later error exits need no cleanup.
      // Only a failed append has to destroy it here.
      if (!TLSZ::TLAppendForRead(run->created, entry)) {
        DestroyBinder(entry, run->heap);
        archive.RaiseReadError();
      }
      entry->readBy = collection;
      // Registered before its contents are read, so a reference back to this id from inside finds
      // the unfinished entry and fails instead of recursing.
      if (!archive.RegisterObjectId(header.id, entry, declared)) archive.RaiseReadError();
      tl_uint32 version = 0;
      if (!loader.BeginVersioned(header.name, version)) archive.RaiseReadError();
      entry->Serialize(archive, version);
      loader.EndElement(header.name);
      result = entry;
    }
  }
  loader.EndNamedElement(header.name);
  return result;
}

// The slot is both input and output: its definition is bound to the top-level binder, and at the
// end it holds the loaded definition, or null on failure.
bool FXSerializer(FXCreatableEffect*& slot, TLIO::TLReader* reader, TLKR::TLAllocator* heap, bool keepDebugData) {
  if (!FXIsSystemStarted()) {
    TLPanic("ApplicationLibrary\\QFX\\FXLibrary\\Source\\Serializer\\FXSerializer", 50,
            "FXSerializerを使う前にFXSystemStartup()を呼んでください。QFX::FXSystemStartup(), "
            "QFX::FXSystemShutdown()によってQFXの環境のライフサイクルを管理します。FXSystemStartup()のタイミングで"
            "小規模オブジェクトアロケータを初期化します");
  }
  // Declared outside the run and not listed in it, so the top-level definition survives when the
  // run deletes what was not adopted.
  FXSerializableEffect effect(slot);
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, reader, heap);
  if (!serializer) {
    slot = nullptr;
    return false;
  }
  tl_int32 status = TLSZ::kTLSerializeOk;
  {
    // The run must cover the whole read and closes after the archive is deleted but before the
    // serializer is destroyed.
    FXSerializerRun run(heap);
    TLSZ::TLIArchive* archive = static_cast<TLSZ::TLIArchive*>(serializer->CreateArchive());
    if (!archive) {
      status = TLSZ::kTLSerializeNoMemory;
    } else {
      serializer->Run([&] {
        // The codes 5 and 6 tell a failed document start from a failed document end in the status.
        if (!archive->BeginDocument()) serializer->Fail(5);
        FXReadObjectByValue(*archive, effect);
        if (!archive->EndDocument()) serializer->Fail(6);
      });
      status = serializer->GetStatus();
      serializer->DeleteArchive(archive);
    }
  }
  FXCreatableEffect* definition = effect.definition;
  if (definition) {
    if (!keepDebugData) definition->ReleaseRuntimeData();
    // A load that stopped midway may have left a partly read definition; it is deleted so that
    // callers never receive one.
    if (status != TLSZ::kTLSerializeOk) {
      delete definition;
      definition = nullptr;
    }
  }
  TLSZ::TLSerializer::Destroy(serializer);
  if (reader) reader->Close();
  slot = definition;
  // A read without errors that produced no definition also counts as a failure.
  return status == TLSZ::kTLSerializeOk && definition != nullptr;
}

// Returns false when the serializer or archive cannot be created or when Run fails. The definition
// is only read through binders and stays with the caller.
bool FXWriteSerializedEffect(FXCreatableEffect* definition, TLIO::TLWriter* writer, TLKR::TLAllocator* heap) {
  TLSZ::TLSerializer* serializer = TLSZ::TLSerializer::Create(TLSZ::kTLSerializerBinary, nullptr, heap);
  if (!serializer) return false;
  serializer->SetOutput(writer);
  TLSZ::TLOArchive* archive = static_cast<TLSZ::TLOArchive*>(serializer->CreateArchive());
  bool ok = false;
  if (archive) {
    ok = serializer->Run([&] {
      TLSZ::TLArchiveSaver& saver = archive->Saver();
      // The binary saver counts the names and objects before it writes them.
      saver.SetCountingPass(true);
      FXSerializableEffect counted(definition);
      FXWriteObjectByValue(*archive, counted);
      saver.SetCountingPass(false);
      // The counting pass has entered its objects in the table. Without clearing it, the writing
      // pass would meet them as already known.
      archive->ClearObjectTable();
      saver.BeginDocument(0, 16);
      // A second binder gives the writing pass the same fresh start as the counting pass; both
      // must visit the same objects for the counts to match.
      FXSerializableEffect effect(definition);
      FXWriteObjectByValue(*archive, effect);
      saver.EndDocument();
    });
    serializer->DeleteArchive(archive);
  }
  TLSZ::TLSerializer::Destroy(serializer);
  return ok;
}

}  // namespace QFX
