/*
 * Loads and stores effect definitions through a binder whose kind selects the form: 0 for a single
 * object type, 1 for a collection, with nothing stored after other kinds. The read and write
 * functions come in pairs and must move the same fields in the same order. Resource ids pass
 * through an FXResourceSet in the file but are held by the definition as one packed block. A
 * collection stores its entries as tracked references, so a definition used twice has its body
 * written once.
 */
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Serializer/FXSerializable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Serializer/FXSerializerRun.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXResourceSet.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace QFX {

namespace {

// The resource kinds of the debugger's lists, in block order.
constexpr tl_int32 kListKinds[4] = {1, 2, 6, 4};

// Reads a sequence of 32-bit ids into a block of the archive heap held by the slot (null
// for an empty sequence).
void ReadIds(TLSZ::TLIArchive& archive, void*& block, tl_uint32& count) {
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  tl_uint32 n = 0;
  if (!loader.BeginSized(u"TLVector", n)) archive.RaiseReadError();
  // Each id takes four bytes, so a count larger than the input could hold is refused before the
  // old block is freed.
  FXCheckCountAgainstInput(archive, n, 4);
  TLDeallocate(block);
  block = nullptr;
  // Block and count are cleared together, so a failed allocation below leaves a matching null and
  // 0.
  count = 0;
  if (n != 0) {
    block = TLAllocate(sizeof(tl_uint32) * static_cast<tl_size>(n), 4, archive.GetAllocator());
    if (!block) archive.RaiseReadError();
    count = n;
    tl_uint32* ids = static_cast<tl_uint32*>(block);
    for (tl_uint32 i = 0; i < n; ++i) {
      // The element name belongs to the first id alone; WriteIds suppresses it for the same
      // elements, and the two must agree.
      if (i != 0) loader.SuppressNextName();
      if (!loader.ReadUInt32(ids[i])) archive.RaiseReadError();
    }
  }
  loader.EndNamedElement(u"TLVector");
}

void WriteIds(TLSZ::TLOArchive& archive, const void* block, tl_uint32 count) {
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  const tl_uint32* ids = static_cast<const tl_uint32*>(block);
  // A null block is written as an empty sequence, whatever count came with it.
  if (!ids) count = 0;
  saver.BeginSized(u"TLVector", count);
  for (tl_uint32 i = 0; i < count; ++i) {
    if (i != 0) saver.SuppressNextName();
    saver.WriteUInt32(ids[i]);
  }
  saver.EndNamedElement(u"TLVector");
}

// The debugger's block: four 32-bit offsets from the block's start to the lists of the
// kinds 1, 2, 6 and 4 (0 for an empty list), their four counts, then the ids.
void* BuildResourceBlock(FXResourceSet& set, TLKR::TLAllocator* heap, bool& failed) {
  // Tells two null results apart: failed stays false when the set holds no ids and becomes true
  // when the block is too large or cannot be allocated.
  failed = false;
  tl_uint64 total = 0;
  for (tl_int32 kind : kListKinds) total += set.GetCount(FXGetKindKey(kind));
  if (total == 0) return nullptr;
  // Summed in 64 bits, so large counts cannot wrap before the size limit is tested; the limit also
  // keeps each offset within a 32-bit word.
  const tl_uint64 bytes = FXResourceBlockHeaderBytes + 4 * total;
  void* block = bytes < 0x7FFFFFFF ? TLAllocate(static_cast<tl_size>(bytes), 4, heap) : nullptr;
  if (!block) {
    failed = true;
    return nullptr;
  }
  tl_uint32* words = static_cast<tl_uint32*>(block);
  std::memset(block, 0, FXResourceBlockHeaderBytes);
  // With H header bytes and counts 2, 0, 3 and 1, the offsets become H, 0, H + 8 and H + 20, and
  // the block ends at H + 24.
  tl_uint32 next = FXResourceBlockHeaderBytes;
  for (tl_int32 i = 0; i < 4; ++i) {
    const FXTypeBase& key = FXGetKindKey(kListKinds[i]);
    const tl_uint32 n = set.GetCount(key);
    words[4 + i] = n;
    // The offset of an empty list keeps the 0 set by memset, which FXGetResourceList turns into a
    // null pointer.
    if (n == 0) continue;
    words[i] = next;
    std::memcpy(static_cast<tl_uint8*>(block) + next, set.GetIds(key), 4 * static_cast<tl_size>(n));
    next += 4 * n;
  }
  return block;
}

void ReadResourceSet(TLSZ::TLIArchive& archive, FXResourceSet& set) {
  // The set does not go through FXReadObjectByValue, so it has to count its own nesting level.
  FXDepthScope depth(archive);
  tl_uint32 version = 0;
  if (!archive.Loader().BeginVersioned(u"FXResourceSet", version)) archive.RaiseReadError();
  set.Deserialize(archive, version);
  archive.Loader().EndElement(u"FXResourceSet");
}

void WriteResourceSet(TLSZ::TLOArchive& archive, FXResourceSet& set) {
  tl_uint32 version = 1;
  set.GetSerializeVersion(&version);
  archive.Saver().BeginVersioned(u"FXResourceSet", version);
  set.Serialize(archive, version);
  archive.Saver().EndElement(u"FXResourceSet");
}

}  // namespace

// The list argument is a position in kListKinds, not a kind: 2 selects the ids of kind 6. The
// count is cleared first, so a null block or a position outside 0 to 3 reports 0. The result
// points into the block and lives no longer than it does.
const tl_uint32* FXGetResourceList(const void* block, tl_int32 list, tl_uint32* count) {
  if (count) *count = 0;
  if (!block || list < 0 || list > 3) return nullptr;
  const tl_uint32* words = static_cast<const tl_uint32*>(block);
  if (count) *count = words[4 + list];
  return words[list] ? reinterpret_cast<const tl_uint32*>(static_cast<const tl_uint8*>(block) + words[list]) : nullptr;
}

::TLRF::TLRuntimeClass* FXSerializableEffect::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<FXSerializableEffect>();
}
::TLRF::TLRuntimeClass* FXSerializableEffect::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// The kind is derived from the runtime class. Whatever is not a collection gets 0, and
// WriteObjectType then casts it to FXObjectType.
FXSerializableEffect::FXSerializableEffect(FXCreatableEffect* effect) : definition(effect) {
  if (!effect) {
    kind = 2;
  } else if (effect->GetRuntimeClass()->IsDerivedFrom(FXObjectTypeCollection::GetRuntimeClassStatic())) {
    kind = 1;
  } else {
    kind = 0;
  }
}

void FXSerializableEffect::GetVersion(tl_uint32* version) const {
  if (version) *version = kVersion;
}

void FXSerializableEffect::Serialize(TLSZ::TLIArchive& archive, tl_uint32 version) {
  // Data older than kOldestVersion is not treated as an error; its body is not parsed and the
  // binder ends up without a definition.
  if (version < kOldestVersion) {
    kind = 0;
    definition = nullptr;
    return;
  }
  FXReadingScope scope(*this);
  definition = nullptr;
  // Comes first because it decides which layout follows. A kind other than 0 or 1 has no further
  // fields and leaves definition null.
  FXMoveValue(archive, kind);
  if (kind == 0) {
    ReadObjectType(archive);
  } else if (kind == 1) {
    ReadCollection(archive);
  }
}

// The order of the reads is the file layout and must match WriteObjectType step by step.
void FXSerializableEffect::ReadObjectType(TLSZ::TLIArchive& archive) {
  FXObjectType* type = new FXObjectType();
  if (!type) archive.RaiseReadError();
  // Stored before the members are read, so the binder can still reach the partly filled object if
  // a later read raises.
  definition = type;
  FXSerializableParamList attribute;
  FXSerializableParamList counter;
  FXSerializableStateMap stateMap;
  attribute.Bind(type, &type->parameters);
  counter.Bind(type, &type->localValues);
  stateMap.Bind(type, &type->stateArray);
  FXMoveValue(archive, type->effectId);
  tl_int32 relative = 0;
  FXMoveValue(archive, relative);
  // Relative is stored as a 32-bit integer and any nonzero value sets the flag; the writer emits 0
  // or 1.
  if (relative != 0) type->flags |= FXObjectType::kFlagRelative;
  tl_uint32 group = 0;
  FXMoveValue(archive, group);
  type->groupIndex = static_cast<tl_int32>(group);
  ReadIds(archive, type->blockA, type->statusFlagIdCount);
  ReadIds(archive, type->blockB, type->statusFlagTypeCount);
  FXReadObjectByValue(archive, attribute);
  FXReadObjectByValue(archive, counter);
  FXReadObjectByValue(archive, stateMap);
  {
    // The set is needed only until its ids are packed into blockC, so the inner scope ends it
    // there.
    FXResourceSet set(archive.GetAllocator());
    ReadResourceSet(archive, set);
    bool failed = false;
    type->blockC = BuildResourceBlock(set, archive.GetAllocator(), failed);
    if (failed) archive.RaiseReadError();
  }
  bool loop = false;
  FXMoveValue(archive, loop);
  if (loop) type->flags |= FXObjectType::kFlagLoop;
  attribute.Unbind();
  counter.Unbind();
  // Runs last, when the parameter lists, the id blocks and both stored flags are in place.
  type->ComputeFlags();
}

void FXSerializableEffect::ReadCollection(TLSZ::TLIArchive& archive) {
  FXObjectTypeCollection* collection = new FXObjectTypeCollection();
  if (!collection) archive.RaiseReadError();
  definition = collection;
  FXMoveValue(archive, collection->effectId);
  FXMoveValue(archive, collection->selector);
  TLSZ::TLArchiveLoader& loader = archive.Loader();
  tl_uint32 count = 0;
  if (!loader.BeginSized(u"TLVector", count)) archive.RaiseReadError();
  // A reference takes at least a class index and an id.
  FXCheckCountAgainstInput(archive, count, 6);
  if (count != 0) {
    void* block = TLAllocate(sizeof(FXCreatableEffect*) * static_cast<tl_size>(count), alignof(FXCreatableEffect*),
                             archive.GetAllocator());
    if (!block) archive.RaiseReadError();
    // Entries are filled one at a time, so the zeroes keep unread slots null if a read raises
    // midway. A null reference also leaves its slot null.
    std::memset(block, 0, sizeof(FXCreatableEffect*) * static_cast<tl_size>(count));
    collection->entries = static_cast<FXCreatableEffect**>(block);
    collection->entryCount = count;
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    if (i != 0) loader.SuppressNextName();
    FXSerializableEffect* entry = FXReadEffectReference(archive, collection);
    if (entry) {
      // From here the collection owns the entry's definition.
      collection->entries[i] = entry->definition;
      // Marks the definition as handed over, now that the collection's slot points to it.
      entry->adopted = true;
    }
  }
  loader.EndNamedElement(u"TLVector");
}

void FXSerializableEffect::Serialize(TLSZ::TLOArchive& archive, tl_uint32) {
  // Written ahead of everything else because the reader branches on it.
  FXMoveValue(archive, kind);
  if (kind == 0 && definition) {
    WriteObjectType(archive);
  } else if (kind == 1 && definition) {
    WriteCollection(archive);
  }
}

void FXSerializableEffect::WriteObjectType(TLSZ::TLOArchive& archive) {
  FXObjectType* type = static_cast<FXObjectType*>(definition);
  FXSerializableParamList attribute;
  FXSerializableParamList counter;
  FXSerializableStateMap stateMap;
  attribute.Bind(type, &type->parameters);
  counter.Bind(type, &type->localValues);
  stateMap.Bind(type, &type->stateArray);
  FXMoveValue(archive, type->effectId);
  tl_int32 relative = (type->flags & FXObjectType::kFlagRelative) ? 1 : 0;
  FXMoveValue(archive, relative);
  tl_uint32 group = static_cast<tl_uint32>(type->groupIndex);
  FXMoveValue(archive, group);
  WriteIds(archive, type->blockA, type->statusFlagIdCount);
  WriteIds(archive, type->blockB, type->statusFlagTypeCount);
  FXWriteObjectByValue(archive, attribute);
  FXWriteObjectByValue(archive, counter);
  FXWriteObjectByValue(archive, stateMap);
  FXResourceSet set(archive.GetAllocator());
  // Unpacks the block into the four lists of the set, so the file holds the set's own form and not
  // the block's offsets. A null blockC yields four empty lists.
  for (tl_int32 i = 0; i < 4; ++i) {
    tl_uint32 n = 0;
    const tl_uint32* ids = FXGetResourceList(type->blockC, i, &n);
    FXResourceSet::IdList* list = set.GetList(FXGetKindKey(kListKinds[i]));
    if (ids && list) list->assign(ids, ids + n);
  }
  WriteResourceSet(archive, set);
  bool loop = (type->flags & FXObjectType::kFlagLoop) != 0;
  FXMoveValue(archive, loop);
}

void FXSerializableEffect::WriteCollection(TLSZ::TLOArchive& archive) {
  FXObjectTypeCollection* collection = static_cast<FXObjectTypeCollection*>(definition);
  FXMoveValue(archive, collection->effectId);
  FXMoveValue(archive, collection->selector);
  TLSZ::TLArchiveSaver& saver = archive.Saver();
  const tl_uint32 count = collection->entries ? collection->entryCount : 0;
  saver.BeginSized(u"TLVector", count);
  for (tl_uint32 i = 0; i < count; ++i) {
    if (i != 0) saver.SuppressNextName();
    FXCreatableEffect* entry = collection->entries[i];
    const tl_wchar* name = GetRuntimeClassStatic()->GetWideName();
    // True the first time an entry is met. For entries A, B, A, the first two get a pointer and a
    // body, while the third gets just the pointer that refers back to A.
    const bool first = archive.RegisterObjectPointer(entry);
    saver.WritePointer(name, archive.FindObjectPointer(entry));
    if (first && entry) {
      // The file stores the binder's class around the definition, so each new entry gets a
      // temporary binder. If the entry is itself a collection, this call recurses into its
      // entries.
      FXSerializableEffect binder(entry);
      saver.AddAllocation(sizeof(FXSerializableEffect), 0);
      saver.BeginVersioned(name, kVersion);
      binder.Serialize(archive, kVersion);
      saver.EndElement(name);
    }
    // Closes the element for each entry, including null and repeated ones that have no body.
    saver.EndNamedElement(u"pointer");
  }
  saver.EndNamedElement(u"TLVector");
}

}  // namespace QFX
