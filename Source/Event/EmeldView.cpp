/*
 * Looks up display names in the raw bytes of the two debug files by walking their tables anew on
 * each call. A lookup finds an entry by its key, follows a count and byte offset to its children
 * where there are any, and ends by reading text from the string area. Both views share the same
 * local helpers and differ in header positions and entry sizes. Check tests the tables as a whole,
 * yet the lookups test each entry again and do not depend on it having run.
 */
#include "Source/Event/EmeldView.h"

#include "Source/Event/EmevdView.h"

namespace NS_ZARN {
namespace {

// The word is sign-extended into 64 bits, and a failed read gives -1, the same as a stored
// 0xFFFFFFFF. Callers that want an unsigned offset cast the result back to 32 bits.
tl_int64 EldWord(const tl_uint8* bytes, tl_uint32 size, tl_uint64 at) {
  tl_uint32 v = 0;
  if (!EventFileRead32(bytes, size, at, &v)) return -1;
  return static_cast<tl_int32>(v);
}

// The table (count word at countAt, offset word after it) lies inside the file.
bool EldTableInside(const tl_uint8* bytes, tl_uint32 size, tl_uint32 countAt, tl_uint32 entryBytes) {
  // The arithmetic is done in 64 bits, so a huge count cannot wrap around and pass. For example,
  // offset 0x30 with 3 entries of 12 bytes ends at 48 + 36 = 84, which must not exceed the size.
  const tl_int64 count = EldWord(bytes, size, countAt), offset = static_cast<tl_uint32>(EldWord(bytes, size, countAt + 4));
  if (offset == 0) return true;
  return count >= 0 && offset + count * entryBytes <= size;
}

bool EldEntryAt(const tl_uint8* bytes, tl_uint32 size, tl_uint32 countAt, tl_uint32 entryBytes, tl_int32 n,
             tl_uint64* at) {
  const tl_int64 count = EldWord(bytes, size, countAt), offset = static_cast<tl_uint32>(EldWord(bytes, size, countAt + 4));
  // An unreadable count is -1, so every n is refused then. The lookup loops rely on this refusal
  // as their end condition.
  if (!bytes || offset == 0 || n < 0 || n >= count) return false;
  const tl_uint64 p = static_cast<tl_uint64>(offset) + static_cast<tl_uint64>(n) * entryBytes;
  // Tested per entry, since a view can be built over bytes that never went through Check. The
  // output is written only on success.
  if (p + entryBytes > size) return false;
  *at = p;
  return true;
}

bool EldNameAt(const tl_uint8* bytes, tl_uint32 size, tl_uint32 stringsAt, tl_int32 offset, std::u16string* name) {
  // The name offset counts from the start of the string area, not from the start of the file. The
  // sum is formed in 64 bits and cannot wrap.
  const tl_int64 strings = static_cast<tl_uint32>(EldWord(bytes, size, stringsAt));
  if (!bytes || strings == 0 || offset < 0) return false;
  return EventFileText(bytes, size, static_cast<tl_uint64>(strings) + static_cast<tl_uint32>(offset), name);
}

// Header positions. The table ones point at a count word with the table's offset word 4 bytes
// later; the two string ones point straight at an offset word.
constexpr tl_uint32 kEldEvents = 0x10, kEldLayers = 0x18, kEldSubs = 0x20, kEldStrings = 0x2C;
constexpr tl_uint32 kEdfCategories = 0x10, kEdfInstructions = 0x18, kEdfLayerGroups = 0x28, kEdfLayerEntries = 0x30,
                    kEdfStrings = 0x54;

}  // namespace

// ---- EMELD

bool EmeldView::Check(const tl_uint8* bytes, tl_uint32 size) {
  // The size test has to come first: the last word read here, at 0x2C, ends exactly at the 0x30
  // header bytes.
  return bytes && size >= kHeaderBytes && EldTableInside(bytes, size, kEldEvents, 12) &&
         EldTableInside(bytes, size, kEldLayers, 20) && EldTableInside(bytes, size, kEldSubs, 12) &&
         static_cast<tl_uint32>(EldWord(bytes, size, kEldStrings)) <= size;
}

bool EmeldView::Entry(tl_uint32 countAt, tl_uint32 entryBytes, tl_int32 n, tl_uint64* at) const {
  return EldEntryAt(bytes_, size_, countAt, entryBytes, n, at);
}

bool EmeldView::Name(tl_int32 offset, std::u16string* name) const {
  return EldNameAt(bytes_, size_, kEldStrings, offset, name);
}

bool EmeldView::GetEventName(tl_uint32 eventId, std::u16string* name) const {
  tl_uint64 at = 0;
  // Entries hold the id at +0 and the name offset at +4. The first match decides, even if its name
  // cannot be read.
  for (tl_int32 i = 0; Entry(kEldEvents, 12, i, &at); ++i) {
    if (static_cast<tl_uint32>(EldWord(bytes_, size_, at)) == eventId) {
      return Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 4)), name);
    }
  }
  return false;
}

bool EmeldView::GetLayerName(tl_int32 first, std::u16string* name) const {
  tl_uint64 at = 0;
  for (tl_int32 i = 0; Entry(kEldLayers, 20, i, &at); ++i) {
    // A layer entry is 20 bytes: key at +0, sub-name count at +4, their byte offset at +8 and its
    // own name offset at +12.
    if (EldWord(bytes_, size_, at) == first) return Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 12)), name);
  }
  return false;
}

bool EmeldView::GetLayerSubName(tl_int32 first, tl_int32 second, std::u16string* name) const {
  tl_uint64 at = 0;
  for (tl_int32 i = 0; Entry(kEldLayers, 20, i, &at); ++i) {
    if (EldWord(bytes_, size_, at) != first) continue;
    const tl_int64 subs = EldWord(bytes_, size_, at + 4), subOffset = EldWord(bytes_, size_, at + 8);
    // The offset is relative to the sub-name table and must fall on an entry boundary. An offset
    // of 36 means entry 3, so k = 2 reads entry 5.
    if (subOffset < 0 || subOffset % 12) return false;
    for (tl_int64 k = 0; k < subs; ++k) {
      tl_uint64 sub = 0;
      if (!Entry(kEldSubs, 12, static_cast<tl_int32>(subOffset / 12 + k), &sub)) return false;
      if (EldWord(bytes_, size_, sub) == second) return Name(static_cast<tl_int32>(EldWord(bytes_, size_, sub + 4)), name);
    }
    // Only the first layer with the key is searched; a later duplicate is not tried.
    return false;
  }
  return false;
}

// ---- EMEDF

bool EmedfView::Check(const tl_uint8* bytes, tl_uint32 size) {
  if (!bytes || size < kHeaderBytes) return false;
  // Position of the count word and entry size of each table. The lookups use only those at 0x10,
  // 0x18, 0x28 and 0x30, all with 20-byte entries, but a bad extent in another one still fails the
  // file.
  static const struct {
    tl_uint32 at, bytes;
  } kTables[] = {{0x10, 20}, {0x18, 20}, {0x20, 36}, {0x28, 20}, {0x30, 20}, {0x38, 36}, {0x40, 16}, {0x48, 12}};
  for (const auto& t : kTables) {
    if (!EldTableInside(bytes, size, t.at, t.bytes)) return false;
  }
  return static_cast<tl_uint32>(EldWord(bytes, size, kEdfStrings)) <= size;
}

bool EmedfView::Entry(tl_uint32 countAt, tl_uint32 entryBytes, tl_int32 n, tl_uint64* at) const {
  return EldEntryAt(bytes_, size_, countAt, entryBytes, n, at);
}

bool EmedfView::Name(tl_int32 offset, std::u16string* name) const {
  return EldNameAt(bytes_, size_, kEdfStrings, offset, name);
}

// Works for tables of 20-byte entries with the key at +0. On success the output stays on the
// matching entry; on failure it may hold the last one visited, so it must not be used.
bool EmedfView::FindKey(tl_uint32 countAt, tl_int32 key, tl_uint64* at) const {
  for (tl_int32 i = 0; Entry(countAt, 20, i, at); ++i) {
    if (EldWord(bytes_, size_, *at) == key) return true;
  }
  return false;
}

// The entry with the key among the parent's children: the parent's count at +4 and its
// byte offset into the child table at +8.
bool EmedfView::Child(tl_uint64 parent, tl_uint32 childCountAt, tl_int32 key, tl_uint64* at) const {
  const tl_int64 count = EldWord(bytes_, size_, parent + 4), offset = EldWord(bytes_, size_, parent + 8);
  // An offset of 60 starts the children at entry 3. A zero or negative count simply finds nothing.
  if (offset < 0 || offset % 20) return false;
  for (tl_int64 k = 0; k < count; ++k) {
    if (!Entry(childCountAt, 20, static_cast<tl_int32>(offset / 20 + k), at)) return false;
    if (EldWord(bytes_, size_, *at) == key) return true;
  }
  return false;
}

bool EmedfView::GetCategoryName(tl_int32 bank, std::u16string* name) const {
  tl_uint64 at = 0;
  return FindKey(kEdfCategories, bank, &at) && Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 12)), name);
}

bool EmedfView::GetInstructionName(tl_int32 bank, tl_int32 index, std::u16string* name) const {
  tl_uint64 category = 0, at = 0;
  // The order of the tests matters: the instruction index is only unique within its category, so
  // the category entry must be found before its children are searched.
  return FindKey(kEdfCategories, bank, &category) && Child(category, kEdfInstructions, index, &at) &&
         Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 12)), name);
}

bool EmedfView::GetLayerGroupName(tl_int32 first, std::u16string* name) const {
  tl_uint64 at = 0;
  return FindKey(kEdfLayerGroups, first, &at) && Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 12)), name);
}

bool EmedfView::GetLayerEntryName(tl_int32 first, tl_int32 second, std::u16string* name) const {
  tl_uint64 group = 0, at = 0;
  return FindKey(kEdfLayerGroups, first, &group) && Child(group, kEdfLayerEntries, second, &at) &&
         Name(static_cast<tl_int32>(EldWord(bytes_, size_, at + 12)), name);
}

}  // namespace NS_ZARN
