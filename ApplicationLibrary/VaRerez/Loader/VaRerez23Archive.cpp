/*
 * Reads and writes a project graph through an archive in two passes: first the owned objects from
 * the root down, then the references those objects put on the archive's delayed list. While a load
 * runs, a thread-local list records the objects made. A load that fails, or whose graph breaks the
 * ownership rules, is undone from that list one object at a time, without following pointers that
 * may be shared or half filled. Saving runs the same two passes in the same order, so the archive
 * reads back in step.
 */
#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Archive.h"

#include <algorithm>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace VaRerez23Loader {

namespace {

// The delayed list holds at most this many records.
constexpr tl_uint32 kMostDelayedRecords = 134217727;

// The objects a project run made, in order, while a run is open on this thread.
struct CreatedObject {
  // Kept next to the untyped pointer, because the class is what tells DestroyAlone how to delete
  // it.
  TLRF::TLRuntimeClass* runtimeClass;
  void* object;
};
typedef TLUT::TLVector<CreatedObject> CreatedList;
// Null while no run is open: then nothing is recorded or removed, and IsAlive answers true for any
// object.
thread_local CreatedList* t_created = nullptr;

template <class T>
bool Is(TLRF::TLRuntimeClass* runtimeClass) {
  return runtimeClass && runtimeClass->IsDerivedFrom(T::GetRuntimeClassStatic());
}

// Destroys one object without its owned objects (each was recorded on its own).
void DestroyAlone(const CreatedObject& c) {
  // The test accepts derived classes too, so those are deleted through the base named in the
  // branch.
  if (Is<VaRerezProject>(c.runtimeClass)) {
    VaRerezProject* o = static_cast<VaRerezProject*>(c.object);
    // Letting go of the owned objects first keeps the destructor from deleting children that have
    // records of their own, which would free them twice.
    o->ReleaseOwned();
    TLDelete(o);
  } else if (Is<VaRerezMap>(c.runtimeClass)) {
    VaRerezMap* o = static_cast<VaRerezMap*>(c.object);
    o->ReleaseOwned();
    TLDelete(o);
  } else if (Is<VaRerezMapState>(c.runtimeClass)) {
    VaRerezMapState* o = static_cast<VaRerezMapState*>(c.object);
    o->ReleaseOwned();
    TLDelete(o);
  } else if (Is<VaRerezTransition>(c.runtimeClass)) {
    VaRerezTransition* o = static_cast<VaRerezTransition*>(c.object);
    o->ReleaseOwned();
    TLDelete(o);
  } else if (Is<VaRerezEvaluator>(c.runtimeClass)) {
    TLDelete(static_cast<VaRerezEvaluator*>(c.object));
  } else if (Is<VaRerezCondition>(c.runtimeClass)) {
    TLDelete(static_cast<VaRerezCondition*>(c.object));
  } else if (Is<VaRerezEventImpl>(c.runtimeClass)) {
    TLDelete(static_cast<VaRerezEventImpl*>(c.object));
  }
}

}  // namespace

void RaiseReadError(TLSZ::TLArchive& archive, const char* message) {
  // The reason is traced before the archive raises the error. Callers put no return after this
  // call and use the checked value straight away, so they count on control not coming back.
  TLTrace("VaRerez project: %s", message);
  archive.RaiseReadError();
}

void SetArchiveArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, TLSZ::TLIArchive& archive) {
  context.SetObject(index, archive.GetArchiveClass(), &archive);
}

void SetArchiveArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, TLSZ::TLOArchive& archive) {
  context.SetObject(index, archive.GetArchiveClass(), &archive);
}

void SetVersionArgument(TLRF::TLAbstractInvokeContext& context, tl_uint32 index, tl_uint32 version) {
  // A double holds every 32-bit unsigned integer exactly, so the version survives the trip through
  // a number argument.
  context.SetNumber(index, static_cast<tl_float64>(version));
}

namespace {

// Calls the class's "_Serialize" that takes the archive and the version; a class without
// one fails the run.
template <class Archive>
void InvokeSerialize(Archive& archive, TLRF::TLRuntimeClass* runtimeClass, void* object, tl_uint32 version) {
  // The lookup uses the class passed in, which for a dynamic object is the archived class rather
  // than the declared one.
  TLRF::TLClassMethodRecord* method = runtimeClass->FindMethodByWideName(u"_Serialize");
  if (!method) RaiseReadError(archive, "the class has no serialize method");
  TLRF::TLObjectRef target;
  target.runtimeClass = runtimeClass;
  target.object = object;
  TLRF::TLMethodInvokeContext context(target, method);
  SetArchiveArgument(context, 0, archive);
  SetVersionArgument(context, 1, version);
  // Resolve matches the two arguments and makes the call; a false result ends the run instead of
  // leaving the object unread.
  if (!method->Resolve(&context)) RaiseReadError(archive, "the serialize method refused its arguments");
}

}  // namespace

namespace detail {

// Tries a constructor that takes the archive's allocator first. If that makes nothing, the context
// is reset, which drops the argument, and the class is created without one. Callers test the
// result for null.
void* ConstructByClass(TLSZ::TLIArchive& archive, TLRF::TLRuntimeClass* runtimeClass) {
  TLRF::TLObjectRef ref;
  TLRF::TLRuntimeConstructionContext context(archive.GetObjectAllocator(), false);
  context.SetArgument(0, archive.GetAllocator());
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) {
    context.Reset();
    runtimeClass->CreateInstance(ref, &context);
  }
  return ref.object;
}

void NoteCreated(TLRF::TLRuntimeClass* runtimeClass, void* object) {
  if (!t_created || !object) return;
  // Adding a record may need memory, so it runs as a transaction that reports failure here, while
  // the object is still in hand.
  if (!TLKR::TLAllocationTransaction::Run([&] { t_created->push_back(CreatedObject{runtimeClass, object}); })) {
    // Without the record the object could not be cleaned up: it goes now.
    DestroyAlone(CreatedObject{runtimeClass, object});
    TLPanic(__FILE__, __LINE__, "out of memory.");
  }
}

void NoteDestroyed(void* object) {
  if (!t_created) return;
  // The search starts at the newest record. Erasing keeps the order of the others, which the
  // newest-first cleanup in LoadProject depends on.
  for (size_t i = t_created->size(); i-- > 0;) {
    if ((*t_created)[i].object == object) {
      t_created->erase(t_created->begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Compares addresses and never reads through the pointer, so a pointer to a destroyed object may
// be passed.
bool IsAlive(const void* object) {
  if (!t_created) return true;
  for (const CreatedObject& c : *t_created) {
    if (c.object == object) return true;
  }
  return false;
}

// Stores the address of the pointer to fill, not its value, so the slot must stay where it is
// until the delayed pass has run. Size and alignment are used when saving, to count the
// allocation.
void AddDelayedRecord(TLSZ::TLArchive& archive, void** slot, TLRF::TLRuntimeClass* runtimeClass, void* object,
                      tl_uint32 version, tl_uint32 size, tl_uint32 alignment) {
  TLUT::TLVector<TLSZ::TLDelayedObjectRecord>& list = archive.GetDelayedObjects();
  if (list.size() >= kMostDelayedRecords) RaiseReadError(archive, "too many delayed pointers");
  if (list.size() == list.capacity()) {
    // Grows by half plus one, so an empty list can grow too: capacities run 0, 1, 2, 4, 7, 11. The
    // minimum below keeps the last step within the limit.
    const size_t grown = list.capacity() + list.capacity() / 2 + 1;
    const size_t target = std::min<size_t>(grown, kMostDelayedRecords);
    // Reserving here means the push_back below needs no memory of its own. A failure is a panic
    // while saving but a read error while loading, which LoadProject can undo.
    if (!TryReserve(list, static_cast<tl_uint32>(target))) {
      if (archive.IsSaving()) TLPanic(__FILE__, __LINE__, "Transaction failed. See above message for detail.");
      RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
    }
  }
  list.push_back(TLSZ::TLDelayedObjectRecord{slot, runtimeClass, object, version, size, alignment});
}

}  // namespace detail

void ReadByteVector(TLSZ::TLIArchive& archive, VaRerezByteVector& vector) {
  vector.clear();
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  loader.BeginSized(u"TLVector", count);
  // The count comes from the archive, so a reservation that fails is reported as a read error
  // before any byte is read.
  if (!TLSZ::TLReserveForRead(vector, count)) {
    RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    // The element name belongs to the first byte alone; WriteByteVector leaves it out in the same
    // places, and the two must agree.
    if (i != 0) loader.SuppressNextName();
    tl_uint8 byte = 0;
    loader.ReadUInt8(byte);
    if (!TLSZ::TLAppendForRead(vector, byte)) {
      RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
    }
  }
  loader.EndNamedElement(u"TLVector");
}

void WriteByteVector(TLSZ::TLOArchive& archive, const VaRerezByteVector& vector) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  saver.BeginSized(u"TLVector", static_cast<tl_uint32>(vector.size()));
  for (tl_uint32 i = 0; i < vector.size(); ++i) {
    if (i != 0) saver.SuppressNextName();
    saver.WriteUInt8(vector[i]);
  }
  saver.EndNamedElement(u"TLVector");
}

void ReadCodeBuffer(TLSZ::TLIArchive& archive, VaRerezCodeBuffer& buffer) {
  ClearCodeBuffer(buffer);
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  loader.BeginSized(u"buffer", count);
  // No encoding stores a block this long: refused before any room is made for it.
  if (count > 0x7FFFFFFFu) RaiseReadError(archive, "a code buffer longer than an archive holds");
  if (count != 0) {
    buffer.code = static_cast<tl_uint8*>(loader.ReadNewBuffer(count, archive.GetObjectAllocator()));
    if (!buffer.code) RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
    // Set once the null check has passed, so the size is never stored for a block that could not
    // be made.
    buffer.size = count;
  } else {
    // An empty buffer still has its place in the archive, so a read of zero bytes keeps the loader
    // in step.
    loader.ReadBuffer(nullptr, 0);
  }
  loader.EndNamedElement(u"buffer");
}

void WriteCodeBuffer(TLSZ::TLOArchive& archive, const tl_uint8* code, tl_uint32 size) {
  archive.WriteByteBuffer(code, size);
  // Adds the block to the saver's count of allocations; plain bytes need an alignment of just 1.
  archive.Saver().AddAllocation(size, 1);
}

namespace {

// Ends in one of three ways: id 0 gives null, a known id gives the object already made, and a new
// id builds the object and reads its data on the spot.
void ReadDelayedObject(TLSZ::TLIArchive& archive, TLSZ::TLDelayedObjectRecord& record) {
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  TLSZ::TLPointerHeader header;
  TLSZ::TLReadPointerHeader(archive, header);
  void* object = nullptr;
  if (header.id != 0) {
    if (void* known = archive.GetObjectById(header.id)) {
      // The id table can still name an object that was destroyed during this run, so the list of
      // created objects is asked first.
      if (!detail::IsAlive(known)) RaiseReadError(archive, "a reference names an object that is gone");
      TLRF::TLRuntimeClass* knownClass = archive.GetObjectClassById(header.id);
      // The slot is an untyped pointer, so this is where an object of the wrong class is kept out
      // of a typed field.
      if (!knownClass || !knownClass->IsDerivedFrom(record.runtimeClass)) {
        RaiseReadError(archive, "a delayed pointer names an object of another type");
      }
      object = known;
    } else {
      tl_uint32 version = 0;
      loader.BeginVersioned(header.name, version);
      if (!header.runtimeClass) RaiseReadError(archive, "Failed to deserialize non-dynamic delayed object");
      if (!header.runtimeClass->IsDerivedFrom(record.runtimeClass)) {
        RaiseReadError(archive, "the archived class is not the declared class or derived from it");
      }
      object = detail::ConstructByClass(archive, header.runtimeClass);
      if (!object) RaiseReadError(archive, "Failed to deserialize dynamic delayed object");
      // Recorded before the id is registered, so an error raised by a repeated id still leaves the
      // object on the cleanup list.
      detail::NoteCreated(header.runtimeClass, object);
      if (!archive.RegisterObjectId(header.id, object, header.runtimeClass)) {
        RaiseReadError(archive, "an object id is given twice");
      }
      *record.slot = object;
      // The id and the slot are set before the object's own data is read, so a reference back to
      // it from inside finds it instead of building a second one.
      InvokeSerialize(archive, header.runtimeClass, object, version);
      loader.EndElement(header.name);
    }
  }
  loader.EndNamedElement(header.name);
  // ReadDelayedObjects copies this into the slot, which covers the null and already known cases as
  // well.
  record.object = object;
}

void WriteDelayedObject(TLSZ::TLOArchive& archive, const TLSZ::TLDelayedObjectRecord& record) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  const tl_wchar* name = record.runtimeClass->GetWideName();
  // Registering has to come before the lookup, which then finds an id either way. True means a
  // first sight: the body is written once, and later references carry the id alone.
  const bool first = archive.RegisterObjectPointer(record.object);
  const tl_uint32 id = archive.FindObjectPointer(record.object);
  if (first) {
    saver.AddAllocation(record.size, record.alignment);
    saver.WritePointer(name, id);
    // A null object gets its pointer entry but has no body to write.
    if (record.object) {
      saver.BeginVersioned(name, record.version);
      InvokeSerialize(archive, record.runtimeClass, record.object, record.version);
      saver.EndElement(name);
    }
  } else {
    saver.WritePointer(name, id);
  }
  saver.EndNamedElement(u"pointer");
}

}  // namespace

void ReadDelayedObjects(TLSZ::TLIArchive& archive) {
  TLUT::TLVector<TLSZ::TLDelayedObjectRecord>& list = archive.GetDelayedObjects();
  // Records appended while the pass runs are read by the same pass.
  for (size_t i = 0; i < list.size(); ++i) {
    // Works on a copy, because reading an object can append records and move the list's storage,
    // which would leave a reference dangling.
    TLSZ::TLDelayedObjectRecord record = list[i];
    ReadDelayedObject(archive, record);
    *record.slot = record.object;
    list[i] = record;
  }
}

void WriteDelayedObjects(TLSZ::TLOArchive& archive) {
  TLUT::TLVector<TLSZ::TLDelayedObjectRecord>& list = archive.GetDelayedObjects();
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy again, since writing an object may add records to the same list.
    const TLSZ::TLDelayedObjectRecord record = list[i];
    WriteDelayedObject(archive, record);
    *record.slot = record.object;
  }
}

void ClearDelayedList(TLSZ::TLArchive& archive) { archive.GetDelayedObjects().clear(); }

void ClearDelayedList(TLSZ::TLOArchive& archive, bool endDocument) {
  // The document is closed before the records are dropped.
  if (endDocument) archive.Saver().EndDocument();
  ClearDelayedList(archive);
}

namespace {

// Checks the ownership rules of a loaded graph: every object the run made is owned
// exactly once (the root by the caller), and every reference stays inside the project.
bool CheckProject(VaRerezProject* root, const CreatedList& created, TLKR::TLAllocator* heap) {
  TLUT::TLVector<const void*> owned(heap);
  TLUT::TLVector<const void*> allTransitions(heap);
  // Both lists grow while the graph is walked, so this runs as a transaction; if memory runs out,
  // the project is refused rather than accepted unchecked.
  bool ok = TLKR::TLAllocationTransaction::Run([&] {
    owned.push_back(root);
    const auto ownEvents = [&](const VaRerezEventVector& events) {
      for (VaRerezEventImpl* e : events) {
        if (e) owned.push_back(e);
      }
    };
    for (VaRerezMap* map : root->maps) {
      if (!map) continue;
      owned.push_back(map);
      for (VaRerezMapState* state : map->states) {
        if (!state) continue;
        owned.push_back(state);
        ownEvents(state->entryEvents);
        ownEvents(state->exitEvents);
        ownEvents(state->whileEvents);
      }
      for (VaRerezTransition* t : map->transitions) {
        if (!t) continue;
        owned.push_back(t);
        allTransitions.push_back(t);
        ownEvents(t->passEvents);
      }
    }
  });
  if (!ok) return false;
  // Sorting puts equal pointers side by side, so an object with two owners, such as an event held
  // by two states, shows up as a neighbouring pair.
  std::sort(owned.begin(), owned.end());
  if (std::adjacent_find(owned.begin(), owned.end()) != owned.end()) return false;
  // With no duplicates and equal counts, finding each created object among the owned ones proves
  // the two sets are the same. Five created and four owned would mean one object that nobody owns.
  if (owned.size() != created.size()) return false;
  std::sort(allTransitions.begin(), allTransitions.end());
  for (const CreatedObject& c : created) {
    if (!std::binary_search(owned.begin(), owned.end(), static_cast<const void*>(c.object))) return false;
    if (Is<VaRerezTransitionHostEvent>(c.runtimeClass)) {
      const void* t = static_cast<VaRerezTransitionHostEvent*>(c.object)->transition;
      // A host event may point to a transition of any map, so the search covers all maps together.
      if (t && !std::binary_search(allTransitions.begin(), allTransitions.end(), t)) return false;
    }
  }
  // These references are held to a tighter rule: initial states, the transitions listed by a state
  // and target states must belong to the same map. Null entries are allowed.
  for (VaRerezMap* map : root->maps) {
    if (!map) continue;
    const auto inStates = [&](const VaRerezMapState* s) {
      return std::find(map->states.begin(), map->states.end(), s) != map->states.end();
    };
    const auto inTransitions = [&](const VaRerezTransition* t) {
      return std::find(map->transitions.begin(), map->transitions.end(), t) != map->transitions.end();
    };
    if (map->initialState && !inStates(map->initialState)) return false;
    for (VaRerezMapState* state : map->states) {
      if (!state) continue;
      for (VaRerezTransition* t : state->transitions) {
        if (t && !inTransitions(t)) return false;
      }
    }
    for (VaRerezTransition* t : map->transitions) {
      if (t && t->targetState && !inStates(t->targetState)) return false;
    }
  }
  return true;
}

}  // namespace

VaRerezProject* LoadProject(TLSZ::TLIArchive& archive) {
  CreatedList created(archive.GetAllocator());
  // Kept so that a load started inside another on the same thread gives the outer run its list
  // back.
  CreatedList* outer = t_created;
  t_created = &created;
  VaRerezProject* root = nullptr;
  // A read error raised inside ends the run and comes back as false, after which the root may be
  // only partly built.
  bool ok = archive.GetSerializer()->Run([&] {
    ReadOwnedPointer(archive, root);
    ReadDelayedObjects(archive);
    ClearDelayedList(archive);
  });
  // Put back before the checks and the cleanup, so that no NoteDestroyed call from there can erase
  // from the list being walked.
  t_created = outer;
  if (ok && !root) {
    TLTrace("VaRerez project: the archive holds no project");
    ok = false;
  }
  if (ok && !CheckProject(root, created, archive.GetAllocator())) {
    TLTrace("VaRerez project: the archive's objects break the project's ownership");
    ok = false;
  }
  if (ok) return root;
  // Leftover records hold addresses of slots inside objects that are about to be destroyed, so
  // they go first.
  ClearDelayedList(archive);
  // Newest first, each without its children. The root has a record as well, so it needs no
  // separate delete.
  for (size_t i = created.size(); i-- > 0;) DestroyAlone(created[i]);
  return nullptr;
}

void SaveProject(TLSZ::TLOArchive& archive, VaRerezProject& project) {
  // The owned pass fills the delayed list, so it must come before the delayed objects are written.
  WriteOwnedPointer(archive, &project);
  WriteDelayedObjects(archive);
  ClearDelayedList(archive);
}

}  // namespace VaRerez23Loader
