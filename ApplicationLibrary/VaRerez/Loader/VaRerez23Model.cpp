/*
 * Reads, writes, destroys and flattens the project graph. Serializing runs from the project down
 * through maps, states, transitions and events, and each read form must take fields in exactly the
 * order its write form puts them out, with branches on the record's version for older layouts.
 * Pointers between objects go through the archive's id table or its delayed list, so a list often
 * holds references to objects built earlier in the run. For the image, Measure adds up an event's
 * payload and Build later places it with the same sequence of reservations, so the two must be
 * changed together.
 */
#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Model.h"

#include <cstring>

#include "ApplicationLibrary/VaRerez/Loader/VaRerez23Archive.h"

namespace VaRerez23Loader {

namespace {

// For lists that own their items. Emptying the list afterwards leaves no dangling pointers behind;
// after ReleaseOwned the list is already empty and nothing is destroyed.
template <class T>
void DestroyAll(TLUT::TLVector<T*>& items) {
  for (T* item : items) TLDelete(item);
  items.clear();
}

// Copies the four bytes in the host's byte order; memcpy puts no alignment demand on block +
// offset.
void PutWord(tl_uint8* block, tl_uint32 offset, tl_uint32 value) { std::memcpy(block + offset, &value, 4); }

// Reads the condition or argument form of versions before code buffers: an evaluator's
// code copied into the buffer.
void CopyEvaluatorCode(TLSZ::TLIArchive& archive, VaRerezCodeBuffer& target, const VaRerezByteVector& code) {
  // Clearing first makes empty code end as null and 0. CopyIntoCodeBuffer alone would leave a
  // one-byte block with size 0.
  ClearCodeBuffer(target);
  if (code.empty()) return;
  if (!CopyIntoCodeBuffer(target, code.data(), static_cast<tl_uint32>(code.size()), archive.GetAllocator())) {
    RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
  }
}

// Places one expression's bytes (when it has any) and its entry.
void PlaceExpression(tl_uint8* block, tl_uint32& cursor, tl_uint32 entry, const tl_uint8* code, tl_uint32 size) {
  // A missing expression keeps its entry but moves the cursor by nothing, just as Measure reserves
  // no bytes for an empty one.
  if (size == 0 || !code) {
    PutWord(block, entry + VaRerez::detail::ImageRecord::kExpressionCode, VaRerez::kVaRerezNone);
    PutWord(block, entry + VaRerez::detail::ImageRecord::kExpressionCodeSize, 0);
    return;
  }
  const tl_uint32 place = VaRerez::VaRerezImageReserve(cursor, size, 1, 1);
  std::memcpy(block + place, code, size);
  PutWord(block, entry + VaRerez::detail::ImageRecord::kExpressionCode, place);
  PutWord(block, entry + VaRerez::detail::ImageRecord::kExpressionCodeSize, size);
}

// Fills the record's words at its offset within the block. With setId false the id word keeps
// whatever the block already holds there.
void FillRecord(VaRerez::VaRerezEventRecord& record, tl_int32 kind, tl_uint32 id, tl_uint32 args, tl_uint32 argCount,
                bool setId = true) {
  tl_uint8* block = record.GetBlock();
  const tl_uint32 at = record.GetOffset();
  PutWord(block, at + VaRerez::detail::ImageRecord::kEventKind, static_cast<tl_uint32>(kind));
  if (setId) PutWord(block, at + VaRerez::detail::ImageRecord::kEventId, id);
  PutWord(block, at + VaRerez::detail::ImageRecord::kEventArgs, args);
  PutWord(block, at + VaRerez::detail::ImageRecord::kEventArgCount, argCount);
}

// Reads an argument stored as a whole evaluator object. The temporary is noted before its body is
// read, because a read error does not return here and the failed run's clean-up has to find it.
// Its bytes are copied out before it is destroyed, and it is noted as destroyed so that the
// clean-up leaves it alone.
void ReadEvaluatorInto(TLSZ::TLIArchive& archive, VaRerezCodeBuffer& target) {
  void* memory = TLAllocate(sizeof(VaRerezEvaluator), alignof(VaRerezEvaluator), archive.GetAllocator());
  if (!memory) RaiseReadError(archive, "Object cannot create (Fail Memory Allocation).");
  VaRerezEvaluator* temporary = new (memory) VaRerezEvaluator(archive.GetAllocator());
  detail::NoteCreated(VaRerezEvaluator::GetRuntimeClassStatic(), temporary);
  ReadEmbeddedObject(archive, *temporary);
  CopyEvaluatorCode(archive, target, temporary->code);
  detail::NoteDestroyed(temporary);
  TLDelete(temporary);
}

}  // namespace

void ClearCodeBuffer(VaRerezCodeBuffer& buffer) {
  if (buffer.code) TLDeallocate(buffer.code);
  buffer.code = nullptr;
  buffer.size = 0;
}

// The new block is allocated and filled before the old one is freed, so a failure changes nothing
// and bytes may even point into the buffer's own block. Size 0 still allocates one byte, giving a
// non-null code with size 0, and bytes is then not read.
bool CopyIntoCodeBuffer(VaRerezCodeBuffer& buffer, const tl_uint8* bytes, tl_uint32 size, TLKR::TLAllocator* heap) {
  tl_uint8* block = static_cast<tl_uint8*>(TLAllocate(size ? size : 1, 1, heap));
  if (!block) return false;
  if (size) std::memcpy(block, bytes, size);
  ClearCodeBuffer(buffer);
  buffer.code = block;
  buffer.size = size;
  return true;
}

// ---- project

VaRerezProject::VaRerezProject() : VaRerezProject(TLGetDefaultHeap()) {}

VaRerezProject::VaRerezProject(TLKR::TLAllocator* heap) : allocator(heap), maps(heap), name(u"", heap) {}

// Destruction cascades: each map destroys its states and transitions, and those destroy their
// events.
VaRerezProject::~VaRerezProject() { DestroyAll(maps); }

// The version argument is ignored: the layout written is the one the read form expects for version
// 3 and up. runtimeWord is not stored.
void VaRerezProject::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  WritePointerVector(archive, maps);
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  saver.BeginSized(u"array", 16);
  for (tl_uint32 i = 0; i < 16; ++i) {
    if (i != 0) saver.SuppressNextName();
    saver.WriteInt8(projectKey[i]);
  }
  saver.EndNamedElement(u"array");
  saver.WriteNamedWString(u"TLString", name.c_str());
  saver.EndNamedElement(u"TLString");
}

// Key and name are reset first because older records lack them: version 1 yields only the maps,
// version 2 adds a short key, version 3 the full key and the name.
void VaRerezProject::_Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  std::memset(projectKey, 0, sizeof projectKey);
  name.clear();
  ReadPointerVector(archive, maps);
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  if (version == 2) {
    tl_int64 key = 0;
    loader.ReadInt64(key);
    // The 64-bit key fills bytes 0 to 7 in host byte order; bytes 8 to 15 stay zero from the reset
    // above.
    std::memcpy(projectKey, &key, 8);
  } else if (version >= 3) {
    tl_uint32 count = 0;
    loader.BeginSized(u"array", count);
    // The stored count must equal the fixed size of projectKey, since the loop below reads 16
    // elements whatever the archive says.
    if (count != 16) RaiseReadError(archive, "Array size is not match.");
    for (tl_uint32 i = 0; i < 16; ++i) {
      if (i != 0) loader.SuppressNextName();
      loader.ReadInt8(projectKey[i]);
    }
    loader.EndNamedElement(u"array");
    loader.ReadNamedWString(u"TLString", name);
    loader.EndNamedElement(u"TLString");
  }
}

// ---- map

VaRerezMap::VaRerezMap() : VaRerezMap(TLGetDefaultHeap()) {}

VaRerezMap::VaRerezMap(TLKR::TLAllocator* heap) : states(heap), transitions(heap), lookupTable(heap) {}

// initialState is not destroyed here, as it refers to an object the states list owns. A state's
// destructor leaves its transitions alone, so destroying both lists frees each object once.
VaRerezMap::~VaRerezMap() {
  DestroyAll(states);
  DestroyAll(transitions);
}

void VaRerezMap::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  archive.Saver().WriteUInt32(id);
  // Written ahead of the states, so the initial state's full body lands here and its place in the
  // states list becomes a reference by id.
  WriteOwnedPointer(archive, initialState);
  WritePointerVector(archive, states);
  WritePointerVector(archive, transitions);
}

void VaRerezMap::_Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  archive.Loader().ReadUInt32(id);
  // Usually builds the initial state; the states list read next then resolves the same id to the
  // same object. Reading the list first would not match the stored order.
  ReadOwnedPointer(archive, initialState);
  ReadPointerVector(archive, states);
  if (version >= 2) {
    // The states have been read by now, so a transition they list already exists and is found here
    // by id.
    ReadPointerVector(archive, transitions);
    return;
  }
  // Older maps list their transitions under the states only: the map's list is rebuilt
  // state by state.
  transitions.clear();
  // For example, two states with 2 and 3 transitions give a map list of five, the first state's
  // two in front. The map becomes the owner of these pointers, while the states keep theirs as
  // references.
  for (VaRerezMapState* state : states) {
    if (!state) continue;
    for (VaRerezTransition* t : state->transitions) {
      if (!TLKR::TLAllocationTransaction::Run([&] { transitions.push_back(t); })) {
        RaiseReadError(archive, "Cannot create object (Memory Allocation Failed).");
      }
    }
  }
}

// ---- state

VaRerezMapState::VaRerezMapState() : VaRerezMapState(TLGetDefaultHeap()) {}

VaRerezMapState::VaRerezMapState(TLKR::TLAllocator* heap)
    : transitions(heap), entryEvents(heap), exitEvents(heap), whileEvents(heap) {}

// The transitions are left out because the map owns them.
VaRerezMapState::~VaRerezMapState() {
  DestroyAll(entryEvents);
  DestroyAll(exitEvents);
  DestroyAll(whileEvents);
}

void VaRerezMapState::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  archive.Saver().WriteUInt32(id);
  WritePointerVector(archive, transitions);
  WritePointerVector(archive, entryEvents);
  WritePointerVector(archive, exitEvents);
  WritePointerVector(archive, whileEvents);
}

void VaRerezMapState::_Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  archive.Loader().ReadUInt32(id);
  // The transitions are not the state's: the list is emptied, never destroyed.
  transitions.clear();
  // ReadPointerVector begins by destroying what the vector holds, so without the clear above a
  // second read would destroy the map's transitions.
  ReadPointerVector(archive, transitions);
  ReadPointerVector(archive, entryEvents);
  ReadPointerVector(archive, exitEvents);
  // Records before version 3 have no such list; it stays as it was, empty in a newly built state.
  if (version >= 3) ReadPointerVector(archive, whileEvents);
}

// ---- transition

VaRerezTransition::VaRerezTransition() : VaRerezTransition(TLGetDefaultHeap()) {}

VaRerezTransition::VaRerezTransition(TLKR::TLAllocator* heap) : passEvents(heap), allocator(heap) {}

// The condition is a plain struct without a destructor, so its bytes must be freed by hand. The
// target state belongs to a map and is left alone.
VaRerezTransition::~VaRerezTransition() {
  DestroyAll(passEvents);
  ClearCodeBuffer(condition);
}

void VaRerezTransition::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  WriteCodeBuffer(archive, condition.code, condition.size);
  WritePointerVector(archive, passEvents);
  // Delaying the target keeps a chain of states and transitions from nesting inside one another.
  // The record holds the address of this member, so the transition must stay in place until the
  // delayed pass has run.
  WriteDelayedPointer(archive, targetState);
}

// Three layouts are read. Version 1 has a condition object, the target in line, then the pass
// events; version 2 has a condition object, the pass events, then a delayed target; version 3 is
// like 2 with a bare code buffer for the condition.
void VaRerezTransition::_Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  if (version >= 3) {
    ReadCodeBuffer(archive, condition);
  } else {
    VaRerezCondition* temporary = nullptr;
    ReadOwnedPointer(archive, temporary);
    if (temporary) {
      CopyEvaluatorCode(archive, condition, temporary->evaluator.code);
      // The object's id stays registered after it is destroyed; this note lets ReadOwnedPointer
      // refuse a later reference to it.
      detail::NoteDestroyed(temporary);
      TLDelete(temporary);
    }
  }
  if (version <= 1) {
    // Here the target's whole body may be read inside this transition. A loop back to a state
    // still being read ends at its id, because an object is registered before its body is read.
    ReadOwnedPointer(archive, targetState);
    ReadPointerVector(archive, passEvents);
  } else {
    ReadPointerVector(archive, passEvents);
    ReadDelayedPointer(archive, targetState);
  }
}

// ---- evaluator and condition

VaRerezEvaluator::VaRerezEvaluator() : VaRerezEvaluator(TLGetDefaultHeap()) {}

VaRerezEvaluator::VaRerezEvaluator(TLKR::TLAllocator* heap) : allocator(heap), code(heap) {}

VaRerezEvaluator::~VaRerezEvaluator() {}

void VaRerezEvaluator::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) { WriteByteVector(archive, code); }

void VaRerezEvaluator::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) { ReadByteVector(archive, code); }

VaRerezCondition::VaRerezCondition() : VaRerezCondition(TLGetDefaultHeap()) {}

VaRerezCondition::VaRerezCondition(TLKR::TLAllocator* heap) : evaluator(heap) {}

VaRerezCondition::~VaRerezCondition() {}

void VaRerezCondition::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) { WriteEmbeddedObject(archive, evaluator); }

void VaRerezCondition::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) { ReadEmbeddedObject(archive, evaluator); }

// ---- events

void VaRerezEventImpl::_Serialize(TLSZ::TLOArchive&, tl_uint32) {}
void VaRerezEventImpl::_Serialize(TLSZ::TLIArchive&, tl_uint32) {}
void VaRerezEventImpl::Measure(tl_uint32&) const {}
// Succeeds without touching the record: an event that does not override this has no payload and
// leaves the record as the caller set it up.
bool VaRerezEventImpl::Build(tl_uint32&, VaRerez::VaRerezEventRecord&) const { return true; }

template <tl_uint32 N>
void VaRerezExternalEventT<N>::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  archive.Saver().WriteUInt32(eventId);
  archive.Saver().WriteUInt32(valueCount);
  // Comparing i + 1 with valueCount, not i with valueCount - 1, keeps a valueCount of 0 from
  // wrapping around. A valueCount of 3 writes arguments 0 and 1.
  for (tl_uint32 i = 0; i + 1 < valueCount && i < N; ++i) WriteCodeBuffer(archive, arguments[i].code, arguments[i].size);
}

// The limit is checked before any argument is read, as the loop has no bound of its own on N: with
// N = 6, a valueCount of 7 fills all six arguments and 8 is refused. Version 1 stored each
// argument as an evaluator object.
template <tl_uint32 N>
void VaRerezExternalEventT<N>::_Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  archive.Loader().ReadUInt32(eventId);
  archive.Loader().ReadUInt32(valueCount);
  // More argument expressions than the event holds: the archive is refused.
  if (valueCount > N + 1) RaiseReadError(archive, "an external event has more arguments than it can hold");
  for (tl_uint32 i = 0; i + 1 < valueCount; ++i) {
    if (version >= 2) {
      ReadCodeBuffer(archive, arguments[i]);
    } else {
      ReadEvaluatorInto(archive, arguments[i]);
    }
  }
}

template <tl_uint32 N>
void VaRerezExternalEventT<N>::Measure(tl_uint32& offset) const {
  if (valueCount < 2) return;
  const tl_uint32 count = valueCount - 1 < N ? valueCount - 1 : N;
  // The entry table comes first, then the bytes of each non-empty argument. With N = 6 and a
  // valueCount of 4, that is three entries, even when some of the three are empty.
  VaRerez::VaRerezImageReserve(offset, VaRerez::detail::ImageRecord::kExpressionSize, count, 4);
  for (tl_uint32 i = 0; i < count; ++i) {
    if (arguments[i].size) VaRerez::VaRerezImageReserve(offset, arguments[i].size, 1, 1);
  }
}

template <tl_uint32 N>
bool VaRerezExternalEventT<N>::Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const {
  if (valueCount < 2) {
    FillRecord(record, VaRerez::kVaRerezEventExternal, eventId, VaRerez::kVaRerezNone, 0);
    return true;
  }
  const tl_uint32 count = valueCount - 1 < N ? valueCount - 1 : N;
  // Entries lie next to each other, so argument i is found at entries + i * kExpressionSize, while
  // its bytes follow after the table.
  const tl_uint32 entries =
      VaRerez::VaRerezImageReserve(cursor, VaRerez::detail::ImageRecord::kExpressionSize, count, 4);
  for (tl_uint32 i = 0; i < count; ++i) {
    PlaceExpression(record.GetBlock(), cursor, entries + i * VaRerez::detail::ImageRecord::kExpressionSize,
                    arguments[i].code, arguments[i].size);
  }
  FillRecord(record, VaRerez::kVaRerezEventExternal, eventId, entries, count);
  return true;
}

// The member templates are defined in this source file, so another argument count needs its own
// instantiation here to link.
template class VaRerezExternalEventT<6>;
template class VaRerezExternalEventT<14>;
template class VaRerezExternalEventT<22>;
template class VaRerezExternalEventT<30>;

void VaRerezSpawnChildEvent::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) { archive.Saver().WriteUInt32(childMapId); }
void VaRerezSpawnChildEvent::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) { archive.Loader().ReadUInt32(childMapId); }
// The map id travels in the record's id word, so no payload is placed and the inherited Measure,
// which adds nothing, fits.
bool VaRerezSpawnChildEvent::Build(tl_uint32&, VaRerez::VaRerezEventRecord& record) const {
  FillRecord(record, VaRerez::kVaRerezEventSpawnChild, childMapId, VaRerez::kVaRerezNone, 0);
  return true;
}

void VaRerezKillChildEvent::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) { archive.Saver().WriteUInt32(id); }
void VaRerezKillChildEvent::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) { archive.Loader().ReadUInt32(id); }
bool VaRerezKillChildEvent::Build(tl_uint32&, VaRerez::VaRerezEventRecord& record) const {
  FillRecord(record, VaRerez::kVaRerezEventKillChild, id, VaRerez::kVaRerezNone, 0);
  return true;
}

VaRerezRegisterSetEvent::VaRerezRegisterSetEvent() : VaRerezRegisterSetEvent(TLGetDefaultHeap()) {}

VaRerezRegisterSetEvent::VaRerezRegisterSetEvent(TLKR::TLAllocator* heap) : registerIndex(heap), value(heap) {}

void VaRerezRegisterSetEvent::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  WriteEmbeddedObject(archive, registerIndex);
  WriteEmbeddedObject(archive, value);
}

void VaRerezRegisterSetEvent::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  ReadEmbeddedObject(archive, registerIndex);
  ReadEmbeddedObject(archive, value);
}

// Both entries are reserved even when an expression is empty, since Build always records an
// argument count of 2.
void VaRerezRegisterSetEvent::Measure(tl_uint32& offset) const {
  VaRerez::VaRerezImageReserve(offset, VaRerez::detail::ImageRecord::kExpressionSize, 2, 4);
  if (!registerIndex.code.empty()) VaRerez::VaRerezImageReserve(offset, registerIndex.code.size(), 1, 1);
  if (!value.code.empty()) VaRerez::VaRerezImageReserve(offset, value.code.size(), 1, 1);
}

bool VaRerezRegisterSetEvent::Build(tl_uint32& cursor, VaRerez::VaRerezEventRecord& record) const {
  const tl_uint32 entries = VaRerez::VaRerezImageReserve(cursor, VaRerez::detail::ImageRecord::kExpressionSize, 2, 4);
  // Entry 0 is the register index and entry 1 the value; their bytes must be placed in the order
  // Measure counted them.
  PlaceExpression(record.GetBlock(), cursor, entries, registerIndex.code.data(),
                  static_cast<tl_uint32>(registerIndex.code.size()));
  PlaceExpression(record.GetBlock(), cursor, entries + VaRerez::detail::ImageRecord::kExpressionSize,
                  value.code.data(), static_cast<tl_uint32>(value.code.size()));
  // This event has no id: the 0 is ignored and the id word is left untouched.
  FillRecord(record, VaRerez::kVaRerezEventRegisterSet, 0, entries, 2, false);
  return true;
}

void VaRerezTransitionHostEvent::_Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  WriteDelayedPointer(archive, transition);
}

void VaRerezTransitionHostEvent::_Serialize(TLSZ::TLIArchive& archive, tl_uint32) {
  // Only records the slot; the transition is filled in during the delayed pass and must not be
  // relied on before that. This event must stay at its address until then.
  ReadDelayedPointer(archive, transition);
}

}  // namespace VaRerez23Loader
