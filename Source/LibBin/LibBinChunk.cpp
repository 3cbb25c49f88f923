/*
 * Reads, writes, copies and compares trees of typed items. A chunk keeps its items in slots, with
 * two parallel arrays for the stream positions of item and body; two of the item classes hold
 * further chunks, which makes the work recursive. Reading runs ReadHeader, SetUp and then ReadItem
 * for the counted slots, while writing puts out a provisional header, the items, and the header
 * again with its size. A lazy read records body positions, to which LoadItem seeks later. Items
 * are reference counted, and those in schema slots are reset in place instead of deleted.
 */
#include "Source/LibBin/LibBinChunk.h"

#include <algorithm>

#include "Source/LibBin/LibBinItemManager.h"
#include "Source/LibBin/LibBinItems.h"
#include "Source/LibBin/LibBinStream.h"
#include "Source/LibBin/LibBinTransfer.h"

namespace QVLibBin {
namespace {

// The least a chunk occupies in a stream: its header.
constexpr tl_int32 kHeaderBytes = 16;

// The two failures are kept apart because the array reader goes on with the next chunk after
// kFailed but gives up on kTooDeep.
enum class NestedChunk { kMade, kFailed, kTooDeep };

// Reads a nested chunk's header and makes its chunk object through the owning chunk,
// set up for its items (setUp tells whether that worked); the items follow.
NestedChunk ReadNestedChunk(CStream* stream, CChunk* owner, CChunk** child, bool* setUp) {
  tl_uint32 kind = 0;
  bool bigEndian = false;
  tl_int32 count = 0;
  if (owner == nullptr || !CChunk::ReadHeader(stream, &kind, &bigEndian, &count)) return NestedChunk::kFailed;
  CChunk* made = owner->CreateChunk(kind);
  if (made == nullptr) return NestedChunk::kFailed;
  // The depth is checked before the items are read, which bounds the recursion a stream can cause.
  if (!owner->AdoptDepth(made)) {
    Delete(made);
    return NestedChunk::kTooDeep;
  }
  // Must come before SetUp: without a manager to inherit, a CChunkExt resets itself here and would
  // lose the kind, byte order and slots that SetUp gives it.
  made->InheritManager(owner);
  *setUp = made->SetUp(kind, bigEndian, count);
  *child = made;
  return NestedChunk::kMade;
}

}  // namespace

// ---- CItem ----

CItem::~CItem() = default;
// By default reading and writing fail, so an item class that does not override them makes the
// whole chunk's read or write fail.
bool CItem::Read(CStream*, CChunk*, bool) { return false; }
bool CItem::ReadLazy(CStream*, CChunk*, bool) { return false; }
bool CItem::WriteHead(CStream*, bool) { return false; }
bool CItem::WriteBody(CStream*, bool) { return false; }

// The kind byte goes first because ReadItem needs it to choose the class to create.
bool CItem::WriteKind(CStream* stream) const {
  const tl_uint8 kind = GetKind();
  return stream->Write(&kind, 1) == 1;
}

bool CItem::Write(CStream* stream, bool swap) { return WriteKind(stream) && WriteBody(stream, swap); }

// Clone supplies the object and CopyFrom fills it. The caller gets a complete copy or null; a
// half-filled one is deleted here.
CItem* CItem::Duplicate() const {
  CItem* copy = Clone();
  if (copy != nullptr && !copy->CopyFrom(this)) {
    Delete(copy);
    return nullptr;
  }
  return copy;
}

// ---- CChunk ----

CChunk::~CChunk() {
  // Schema slots are skipped altogether, so not even their reference counts are touched. DropItem
  // is called directly because an override of ReleaseItem can no longer be reached once the
  // derived part is destroyed.
  for (tl_int32 i = m_items.GetCount() - 1; i >= 0; --i) {
    if (!IsSchemaSlot(i)) DropItem(i);
  }
}

// Empties the slot before giving up the reference. An item held by two chunks has a count of 2:
// the first drop leaves 1 and the second deletes it, unless the slot belongs to the schema.
void CChunk::DropItem(tl_int32 index) {
  CItem* item = m_items[index];
  m_items[index] = nullptr;
  if (item == nullptr) return;
  if (--item->m_referenceCount <= 0 && !IsSchemaSlot(index)) Delete(item);
}

void CChunk::ReleaseItem(tl_int32 index) {
  if (index < 0 || index >= m_items.GetCount()) return;
  DropItem(index);
}

// Room is reserved in all three arrays before anything is pushed, so that a failure leaves them
// equally long. The reference is also taken last: after false the item still belongs to the
// caller, as Duplicate relies on.
bool CChunk::AppendSlot(CItem* item, tl_int32 itemPosition, tl_int32 bodyPosition) {
  const tl_int64 wanted = static_cast<tl_int64>(m_items.GetCount()) + 1;
  if (!m_items.Reserve(wanted) || !m_itemPositions.Reserve(wanted) || !m_bodyPositions.Reserve(wanted)) return false;
  m_items.PushBack(item);
  m_itemPositions.PushBack(itemPosition);
  m_bodyPositions.PushBack(bodyPosition);
  if (item != nullptr) ++item->m_referenceCount;
  return true;
}

bool CChunk::AddItem(CItem* item) {
  if (item == nullptr || !AppendSlot(item, kNoPosition, kNoPosition)) return false;
  ++m_fixedCount;
  // Until a header sets another count, a schema chunk reports all its slots.
  if (m_fixedSchema) m_fileCount = m_items.GetCount();
  return true;
}

void CChunk::RemoveItem(tl_int32 index) {
  if (index < 0 || index >= m_items.GetCount()) return;
  ReleaseItem(index);
  m_items.Erase(index);
  m_itemPositions.Erase(index);
  m_bodyPositions.Erase(index);
}

// For a schema chunk this is the count stored in the stream, which may be below the number of
// slots. GetItem checks against the slots instead.
tl_int32 CChunk::GetItemCount() const { return m_fixedSchema ? m_fileCount : m_items.GetCount(); }

CItem* CChunk::GetItem(tl_int32 index) const {
  return (index >= 0 && index < m_items.GetCount()) ? m_items[index] : nullptr;
}

// CChunkExt overrides this, so chunks nested in a CChunkExt are of that class too.
CChunk* CChunk::CreateChunk(tl_uint32 kind) { return New<CChunk>(kind); }

bool CChunk::AdoptDepth(CChunk* child) const {
  if (m_depth >= kMaxChunkDepth) return false;
  child->m_depth = m_depth + 1;
  return true;
}

// A schema chunk loses the slots added behind its fixed items and resets the fixed ones in place;
// another chunk is emptied. ReleaseItem is used in both cases, so that an override can take part.
void CChunk::Reset() {
  if (m_fixedSchema) {
    while (m_items.GetCount() > m_fixedCount) RemoveItem(m_items.GetCount() - 1);
    for (tl_int32 i = 0; i < m_items.GetCount(); ++i) {
      if (m_items[i] != nullptr) m_items[i]->Reset(false);
    }
    m_fileCount = m_items.GetCount();
  } else {
    for (tl_int32 i = m_items.GetCount() - 1; i >= 0; --i) ReleaseItem(i);
    m_items.Clear();
    m_itemPositions.Clear();
    m_bodyPositions.Clear();
    m_fixedCount = 0;
    m_fileCount = 0;
  }
  m_headerPosition = kNoPosition;
  m_endPosition = kNoPosition;
  m_kind = 0;
  m_bigEndian = false;
}

bool CChunk::ReadHeader(CStream* stream, tl_uint32* kind, bool* bigEndian, tl_int32* count) {
  tl_uint32 endian = 0;
  tl_uint32 size = 0;
  // The first word is read with a fixed setting because it tells the byte order of the other
  // three; only its lowest bit counts.
  if (!ReadU32(stream, &endian, true)) return false;
  *bigEndian = (endian & 1) != 0;
  if (!ReadU32(stream, &size, *bigEndian) || !ReadU32(stream, kind, *bigEndian)) return false;
  // Every item takes at least its kind byte.
  return ReadCount(stream, *bigEndian, 1, count);
}

// Expects a chunk without a fixed schema to be empty, since the new slots are inserted at the
// front. Read resets the chunk first, and a nested chunk is newly made.
bool CChunk::SetUp(tl_uint32 kind, bool bigEndian, tl_int32 count) {
  // Reset clears kind and byte order, so it has to come before they are set.
  if (m_fixedSchema) Reset();
  m_bigEndian = bigEndian;
  m_kind = kind;
  if (count < 0) return false;
  const tl_int32 length = m_items.GetCount();
  if (m_fixedSchema) {
    // With 3 schema slots, a count of 5 adds 2 empty slots, while a count of 2 adds none and
    // leaves the third item unread in its reset state.
    m_fileCount = count;
    if (count > length) {
      const tl_int32 add = count - length;
      return m_items.Insert(length, add, nullptr) && m_itemPositions.Insert(length, add, kNoPosition) &&
             m_bodyPositions.Insert(length, add, kNoPosition);
    }
    return true;
  }
  return m_items.Insert(0, count, nullptr) && m_itemPositions.Insert(0, count, kNoPosition) &&
         m_bodyPositions.Insert(0, count, kNoPosition);
}

bool CChunk::ReadItem(tl_int32 index, CStream* stream, bool lazy) {
  if (index >= m_items.GetCount()) return false;
  if (!m_fixedSchema) ReleaseItem(index);
  // After the release above, only a chunk with a fixed schema can still have an item here.
  if (m_items[index] != nullptr && !lazy) m_items[index]->EnsurePresent();
  m_itemPositions[index] = stream->Tell();
  tl_uint8 kind = 0;
  if (stream->Read(&kind, 1) != 1) return false;
  // The position behind the kind byte is where LoadItem starts when it reads the body later.
  m_bodyPositions[index] = stream->Tell();
  if (!m_fixedSchema || index >= m_fixedCount) {
    // A schema item reads the body by its own layout, whatever kind byte is stored.
    ReleaseItem(index);
    CItem* created = CreateItem(kind);
    if (created == nullptr) return false;
    // The slot's own reference, which DropItem gives back.
    ++created->m_referenceCount;
    m_items[index] = created;
  }
  CItem* item = m_items[index];
  if (item == nullptr) return false;
  // An exception thrown while an item reads becomes a plain failure, so callers have one result to
  // check.
  try {
    return lazy ? item->ReadLazy(stream, this, m_bigEndian) : item->Read(stream, this, m_bigEndian);
  } catch (...) {
    return false;
  }
}

bool CChunk::ReadItems(CStream* stream) {
  const tl_int32 count = GetItemCount();
  for (tl_int32 i = 0; i < count; ++i) {
    // Items follow one another without stored lengths, so after a failure the start of the next
    // one is unknown and reading stops.
    if (!ReadItem(i, stream, false)) return false;
  }
  return true;
}

bool CChunk::ReadItemsLazy(CStream* stream) {
  const tl_int32 count = GetItemCount();
  for (tl_int32 i = 0; i < count; ++i) {
    if (!ReadItem(i, stream, true)) return false;
  }
  return true;
}

bool CChunk::Read(CStream* stream) {
  Reset();
  tl_uint32 kind = 0;
  bool bigEndian = false;
  tl_int32 count = 0;
  // The three steps depend on each other and stop at the first failure. The reset then removes
  // what was read so far, so a failed read leaves no partial contents.
  if (!ReadHeader(stream, &kind, &bigEndian, &count) || !SetUp(kind, bigEndian, count) || !ReadItems(stream)) {
    Reset();
    return false;
  }
  return true;
}

bool CChunk::LoadItem(tl_int32 index, CStream* stream) {
  CItem* item = GetItem(index);
  if (item == nullptr) return false;
  // Remembered so that after a successful load the stream stands where the caller left it.
  const tl_int32 remembered = stream->Tell();
  // There is nothing to read for an item that is not manageable or is already in state 1.
  if (!item->IsManageable() || item->GetState() == 1) return true;
  if (m_bodyPositions[index] == kNoPosition) {
    Reset();
    return true;
  }
  if (!stream->Seek(m_bodyPositions[index], 0)) return false;
  bool ok;
  try {
    ok = item->Read(stream, this, m_bigEndian);
  } catch (...) {
    ok = false;
  }
  if (!ok) return false;
  return stream->Seek(remembered, 0);
}

// Runs twice for one write. The first time the end is unknown, so the size is 0 and the end is set
// just behind the header; PatchHeader then calls it again at the same position with the real end.
bool CChunk::WriteHeader(CStream* stream) {
  if (!AlignStream(stream, 4)) return false;
  m_headerPosition = stream->Tell();
  // The size leaves out the first two words. A header at 16 with the chunk's end at 60 gives 60 -
  // 16 - 8 = 36; a chunk without items gives 8.
  const tl_uint32 size =
      m_endPosition == kNoPosition ? 0u : static_cast<tl_uint32>(m_endPosition - m_headerPosition - 8);
  if (!WriteU32(stream, m_bigEndian ? 1u : 0u, true) || !WriteU32(stream, size, m_bigEndian) ||
      !WriteU32(stream, m_kind, m_bigEndian) ||
      !WriteU32(stream, static_cast<tl_uint32>(m_items.GetCount()), m_bigEndian)) {
    // The count written is that of all slots, not m_fileCount, to match the loop in Write.
    return false;
  }
  if (m_endPosition == kNoPosition || m_endPosition < stream->Tell()) m_endPosition = stream->Tell();
  return true;
}

// With recordBody, kind and body are written separately so that the body position can be noted
// between them. An empty slot cannot be written and fails.
bool CChunk::WriteItem(tl_int32 index, CStream* stream, bool recordBody) {
  CItem* item = GetItem(index);
  if (item == nullptr) return false;
  m_itemPositions[index] = stream->Tell();
  if (!recordBody) return item->Write(stream, m_bigEndian);
  if (!item->WriteKind(stream)) return false;
  m_bodyPositions[index] = stream->Tell();
  return item->WriteBody(stream, m_bigEndian);
}

// Goes back to the header, rewrites it now that the end is known, and returns to the end so that
// whatever follows is written behind the chunk.
bool CChunk::PatchHeader(CStream* stream) {
  const tl_int32 remembered = stream->Tell();
  return stream->Seek(m_headerPosition, 0) && WriteHeader(stream) && stream->Seek(remembered, 0);
}

bool CChunk::Write(CStream* stream) {
  // The end of an earlier write says nothing about this one.
  m_endPosition = kNoPosition;
  if (!WriteHeader(stream)) return false;
  for (tl_int32 i = 0; i < m_items.GetCount(); ++i) {
    if (!WriteItem(i, stream, false)) return false;
    // Kept current item by item, since PatchHeader derives the size from it.
    m_endPosition = std::max(m_endPosition, stream->Tell());
  }
  return PatchHeader(stream);
}

// Returns a complete copy owned by the caller, or null. Items are copied, not shared, so neither
// chunk's changes reach the other's items.
CChunk* CChunk::Duplicate() {
  CChunk* copy = CreateChunk(m_kind);
  if (copy == nullptr) return nullptr;
  copy->m_kind = m_kind;
  copy->m_headerPosition = m_headerPosition;
  copy->m_endPosition = m_endPosition;
  copy->m_bigEndian = m_bigEndian;
  copy->m_depth = m_depth;
  bool ok = true;
  tl_int32 first = 0;
  if (m_fixedSchema) {
    // The copy may come with schema items of its own, which are filled in place. If CreateChunk
    // gave an empty chunk, first stays 0 and the loop below duplicates all the items.
    for (; first < m_fixedCount && first < copy->m_items.GetCount(); ++first) {
      CItem* mine = m_items[first];
      CItem* theirs = copy->m_items[first];
      if (mine != nullptr && theirs != nullptr) ok = theirs->CopyFrom(mine) && ok;
    }
    copy->m_fileCount = m_fileCount;
  }
  for (tl_int32 i = first; i < m_items.GetCount() && ok; ++i) {
    CItem* duplicate = m_items[i] != nullptr ? m_items[i]->Duplicate() : nullptr;
    if (m_items[i] != nullptr && duplicate == nullptr) {
      ok = false;
    } else if (!copy->AppendSlot(duplicate, kNoPosition, kNoPosition)) {
      // The slot was not added, so the duplicate is still owned here.
      Delete(duplicate);
      ok = false;
    }
  }
  // The counts can differ when CreateChunk supplied more slots than this chunk has.
  if (!ok || copy->m_items.GetCount() != m_items.GetCount()) {
    Delete(copy);
    return nullptr;
  }
  // The stream positions are carried over, so items not yet loaded can still be found in the same
  // stream.
  for (tl_int32 i = 0; i < m_items.GetCount(); ++i) {
    copy->m_itemPositions[i] = m_itemPositions[i];
    copy->m_bodyPositions[i] = m_bodyPositions[i];
  }
  return copy;
}

// Compares kind, counts and items in order. Byte order and stream positions are left out, so the
// same contents read from different places are equal. Two empty slots match; an empty and a filled
// one do not.
bool CChunk::Equals(const CChunk* other) const {
  if (other == nullptr || m_kind != other->m_kind || GetItemCount() != other->GetItemCount() ||
      m_items.GetCount() != other->m_items.GetCount()) {
    return false;
  }
  for (tl_int32 i = 0; i < m_items.GetCount(); ++i) {
    const CItem* a = m_items[i];
    const CItem* b = other->m_items[i];
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
    } else if (!a->Equals(b)) {
      return false;
    }
  }
  return true;
}

// Passes deep on to the items; nested chunks are reached only when it is true.
void CChunk::UnloadAll(bool deep) {
  for (tl_int32 i = 0; i < m_items.GetCount(); ++i) {
    if (m_items[i] != nullptr) m_items[i]->Unload(deep);
  }
}

// ---- CChunkExt ----

CChunkExt::~CChunkExt() = default;

bool CChunkExt::Read(CStream* stream) {
  // The manager is given the stream before reading starts, so it already has it when items are
  // read.
  if (m_manager != nullptr) m_manager->SetSourceStream(stream);
  return CChunk::Read(stream);
}

// A parent that is no CChunkExt, or has no manager, leaves this chunk without one and also resets
// it through ClearManager. Call it before the chunk has contents worth keeping.
void CChunkExt::InheritManager(CChunk* parent) {
  if (parent == nullptr) return;
  CChunkExt* ext = dynamic_cast<CChunkExt*>(parent);
  if (ext != nullptr && ext->m_manager != nullptr) {
    SetManager(ext->m_manager);
  } else {
    ClearManager();
  }
}

CChunk* CChunkExt::CreateChunk(tl_uint32 kind) { return New<CChunkExt>(kind); }

void CChunkExt::ReleaseItem(tl_int32 index) {
  // DropItem does not delete schema items, so their registration is ended here. It must happen
  // before the base call, which empties the slot and would make GetItem return null.
  if (m_manager != nullptr && IsSchemaSlot(index) && GetItem(index) != nullptr) m_manager->Unregister(GetItem(index));
  CChunk::ReleaseItem(index);
}

void CChunkExt::SetManager(CItemManager* manager) { m_manager = manager; }

void CChunkExt::ClearManager() {
  // Cleared before the reset, so the ReleaseItem calls made there no longer reach the manager.
  m_manager = nullptr;
  Reset();
}

// ---- CChunkItem ----

CChunkItem::~CChunkItem() { Delete(m_chunk); }

// Takes ownership and deletes the chunk held before, so the argument must not be that same chunk.
void CChunkItem::SetChunk(CChunk* chunk) {
  Reset(false);
  m_chunk = chunk;
}

void CChunkItem::Reset(bool keep) {
  Delete(m_chunk);
  m_chunk = nullptr;
  CItem::Reset(keep);
}

// The item must not be copied from itself, because Reset deletes the current chunk first. The kind
// check is what permits the static_cast. If the nested copy fails, this item is left without a
// chunk.
bool CChunkItem::CopyFrom(const CItem* item) {
  if (item == nullptr || item->GetKind() != GetKind()) return false;
  const CChunkItem* other = static_cast<const CChunkItem*>(item);
  Reset(false);
  m_state = other->m_state;
  if (other->m_chunk == nullptr) return true;
  CChunk* copy = other->m_chunk->Duplicate();
  if (copy == nullptr) return false;
  m_chunk = copy;
  return true;
}

void CChunkItem::Unload(bool deep) {
  // The chunk itself stays; just the items inside it are unloaded.
  if (deep && m_chunk != nullptr) m_chunk->UnloadAll(true);
}

bool CChunkItem::Equals(const CItem* item) const {
  if (item == nullptr || item->GetKind() != GetKind()) return false;
  const CChunkItem* other = static_cast<const CChunkItem*>(item);
  if (m_chunk == nullptr || other->m_chunk == nullptr) return m_chunk == other->m_chunk;
  return m_chunk->Equals(other->m_chunk);
}

bool CChunkItem::ReadWith(CStream* stream, CChunk* owner, bool lazy) {
  Reset(false);
  CChunk* child = nullptr;
  bool setUp = false;
  if (ReadNestedChunk(stream, owner, &child, &setUp) != NestedChunk::kMade) return false;
  // The child is stored before setUp is looked at, so a chunk whose setup or reading fails is
  // still owned and later deleted by this item.
  SetChunk(child);
  return setUp && (lazy ? child->ReadItemsLazy(stream) : child->ReadItems(stream));
}

// The byte-order argument is ignored because the nested chunk states its own order in its header.
bool CChunkItem::Read(CStream* stream, CChunk* owner, bool) { return ReadWith(stream, owner, false); }
bool CChunkItem::ReadLazy(CStream* stream, CChunk* owner, bool) { return ReadWith(stream, owner, true); }

bool CChunkItem::WriteHead(CStream* stream, bool) { return WriteKind(stream); }

bool CChunkItem::WriteBody(CStream* stream, bool) { return m_chunk != nullptr && m_chunk->Write(stream); }

// ---- CChunkArrayItem ----

CChunkArrayItem::~CChunkArrayItem() { DeleteChunks(); }

void CChunkArrayItem::DeleteChunks() {
  for (tl_int32 i = 0; i < m_chunks.GetCount(); ++i) {
    Delete(m_chunks[i]);
    m_chunks[i] = nullptr;
  }
  m_chunks.Clear();
}

// Discards the present chunks and leaves n empty places, which SetChunk or CopyFrom then fills.
bool CChunkArrayItem::SetCount(tl_int32 n) {
  DeleteChunks();
  return m_chunks.Insert(0, n, nullptr);
}

// Takes ownership of the chunk. The index is not checked, and the chunk must not be the one
// already in that place.
void CChunkArrayItem::SetChunk(tl_int32 index, CChunk* chunk) {
  Delete(m_chunks[index]);
  m_chunks[index] = chunk;
}

void CChunkArrayItem::Reset(bool keep) {
  DeleteChunks();
  CItem::Reset(keep);
}

bool CChunkArrayItem::CopyFrom(const CItem* item) {
  if (item == nullptr || item->GetKind() != GetKind()) return false;
  const CChunkArrayItem* other = static_cast<const CChunkArrayItem*>(item);
  Reset(false);
  m_state = other->m_state;
  if (!SetCount(other->GetCount())) return false;
  for (tl_int32 i = 0; i < other->GetCount(); ++i) {
    // Empty places stay empty in the copy. If a duplicate fails, the places filled so far remain
    // in this item and are deleted with it.
    if (other->m_chunks[i] == nullptr) continue;
    m_chunks[i] = other->m_chunks[i]->Duplicate();
    if (m_chunks[i] == nullptr) return false;
  }
  return true;
}

void CChunkArrayItem::Unload(bool deep) {
  if (!deep) return;
  for (tl_int32 i = 0; i < m_chunks.GetCount(); ++i) {
    if (m_chunks[i] != nullptr) m_chunks[i]->UnloadAll(true);
  }
}

bool CChunkArrayItem::Equals(const CItem* item) const {
  if (item == nullptr || item->GetKind() != GetKind()) return false;
  const CChunkArrayItem* other = static_cast<const CChunkArrayItem*>(item);
  if (GetCount() != other->GetCount()) return false;
  for (tl_int32 i = 0; i < GetCount(); ++i) {
    const CChunk* a = m_chunks[i];
    const CChunk* b = other->m_chunks[i];
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
    } else if (!a->Equals(b)) {
      return false;
    }
  }
  return true;
}

bool CChunkArrayItem::ReadWith(CStream* stream, CChunk* owner, bool swap, bool lazy) {
  Reset(false);
  tl_int32 count = 0;
  // Every counted chunk takes at least its header.
  if (owner == nullptr || !ReadCount(stream, swap, kHeaderBytes, &count) || !SetCount(count)) return false;
  bool ok = true;
  for (tl_int32 i = 0; i < count; ++i) {
    CChunk* child = nullptr;
    bool setUp = false;
    const NestedChunk made = ReadNestedChunk(stream, owner, &child, &setUp);
    // The other chunks of this array would sit at the same depth, so there is no point in going
    // on.
    if (made == NestedChunk::kTooDeep) return false;
    if (made == NestedChunk::kFailed) {
      // The place stays null and the result is already false, but the remaining chunks are still
      // tried.
      ok = false;
      continue;
    }
    SetChunk(i, child);
    const bool read = setUp && (lazy ? child->ReadItemsLazy(stream) : child->ReadItems(stream));
    ok = read && ok;
  }
  return ok;
}

bool CChunkArrayItem::Read(CStream* stream, CChunk* owner, bool swap) { return ReadWith(stream, owner, swap, false); }
bool CChunkArrayItem::ReadLazy(CStream* stream, CChunk* owner, bool swap) {
  return ReadWith(stream, owner, swap, true);
}

bool CChunkArrayItem::WriteHead(CStream* stream, bool swap) {
  return WriteKind(stream) && WriteU32(stream, static_cast<tl_uint32>(GetCount()), swap);
}

bool CChunkArrayItem::WriteBody(CStream* stream, bool swap) {
  // The count uses the owner's byte order, while the chunks behind it write in their own. An empty
  // place makes the write fail after the count has gone out.
  if (!WriteU32(stream, static_cast<tl_uint32>(GetCount()), swap)) return false;
  for (tl_int32 i = 0; i < GetCount(); ++i) {
    if (m_chunks[i] == nullptr || !m_chunks[i]->Write(stream)) return false;
  }
  return true;
}

}  // namespace QVLibBin
