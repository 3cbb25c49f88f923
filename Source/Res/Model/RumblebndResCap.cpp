/*
 * Unpacks a rumble binder into camera tracks sorted by id and one private copy of the curve table.
 * LoadImage walks the binder once, collecting tracks and the table, and only then builds the entry
 * array, since an entry's record and length depend on both. The key getters go through KeyBytes,
 * GetKeyCount and KeysOffset, which hold the bounds tests, so damaged curves read as empty. The
 * capsule owns the table, the array and the tracks.
 */
#include "Source/Res/Model/RumblebndResCap.h"

#include <cstring>
#include <map>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Res/Model/ResBinderEntry.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(RumblebndResCap, "RumblebndResCap");
TL_RUNTIME_BASE_CLASS(RumblebndResCap, ResCap);

RumblebndResCap::~RumblebndResCap() {
  if (table_) TLDeallocate(table_);
  // The tracks go before the array that points to them. With no array the count is 0 and the loop
  // does nothing.
  for (tl_int32 i = 0; i < entryCount_; ++i) TLDelete(entries_[i].animation);
  if (entries_) TLDeallocate(entries_);
}

void RumblebndResCap::ReadCurveTable(const tl_uint8* bytes, tl_uint32 size) {
  // An empty entry still gets one byte, so table_ becomes non-null and a later table entry counts
  // as a second one.
  table_ = static_cast<tl_uint8*>(TLAllocate(size ? size : 1, 16, TLGetDefaultHeap()));
  if (!table_) return;
  std::memcpy(table_, bytes, size);
  tableSize_ = size;
  if (size < 8) {
    TLTrace("RumblebndResCap: %ls: its curve table is shorter than its header; no records", GetName());
    return;
  }
  const tl_uint32 records = ResLoadU32(table_ + 4);
  const tl_int32 count = ResLoadU16(table_);
  if (!records) return;
  // Ten records at offset 8 need 8 + 160 = 168 bytes. On failure recordCount_ stays 0, which
  // closes the getters.
  if (static_cast<tl_uint64>(records) + 16ull * static_cast<tl_uint64>(count) > size) {
    TLTrace("RumblebndResCap: %ls: its curve records leave the table; none are read", GetName());
    return;
  }
  // Set only after the range test, so KeysOffset can index a record below recordCount_ without
  // testing its 16 bytes again.
  records_ = records;
  recordCount_ = count;
  for (tl_int32 r = 0; r < count; ++r) {
    for (tl_int32 c = 0; c < 2; ++c) {
      const tl_uint32 keys = ResLoadU32(table_ + records + 16 * r + 8 + 4 * c);
      const tl_uint32 n = ResLoadU16(table_ + records + 16 * r + 2 * c);
      // Only traced here; the bytes stay as they are and KeysOffset repeats the test at each read.
      if (keys && static_cast<tl_uint64>(keys) + 8ull * n > size)
        TLTrace("RumblebndResCap: %ls: the keys of curve %d of record %d leave the table", GetName(), c + 1, r);
    }
  }
}

// Offset 0 doubles as "none". For curve 1 the count is read at byte 2 of the record and the offset
// at byte 12.
tl_uint32 RumblebndResCap::KeysOffset(tl_int32 record, tl_int32 curve) const {
  if (record < 0 || record >= recordCount_ || curve < 0 || curve > 1) return 0;
  const tl_uint8* rec = table_ + records_ + 16 * static_cast<tl_uint32>(record);
  const tl_uint32 keys = ResLoadU32(rec + 8 + 4 * curve);
  if (!keys || static_cast<tl_uint64>(keys) + 8ull * ResLoadU16(rec + 2 * curve) > tableSize_) return 0;
  return keys;
}

tl_int32 RumblebndResCap::GetKeyCount(tl_int32 record, tl_int32 curve) const {
  const tl_uint32 keys = KeysOffset(record, curve);
  return keys ? ResLoadU16(table_ + records_ + 16 * static_cast<tl_uint32>(record) + 2 * curve) : 0;
}

const tl_uint8* RumblebndResCap::KeyBytes(tl_int32 record, tl_int32 curve, tl_int32 key) const {
  // A bad record or curve has key count 0, so this one test also rejects those and the offset
  // below is never 0.
  if (key < 0 || key >= GetKeyCount(record, curve)) return nullptr;
  return table_ + KeysOffset(record, curve) + 8 * static_cast<tl_uint32>(key);
}

tl_int16 RumblebndResCap::GetKeyTime(tl_int32 record, tl_int32 curve, tl_int32 key) const {
  const tl_uint8* bytes = KeyBytes(record, curve, key);
  return bytes ? static_cast<tl_int16>(ResLoadU16(bytes)) : 0;
}

tl_int16 RumblebndResCap::GetKeyLength(tl_int32 record, tl_int32 curve, tl_int32 key) const {
  const tl_uint8* bytes = KeyBytes(record, curve, key);
  return bytes ? static_cast<tl_int16>(ResLoadU16(bytes + 2)) : 0;
}

tl_uint8 RumblebndResCap::GetKeyStartValue(tl_int32 record, tl_int32 curve, tl_int32 key) const {
  const tl_uint8* bytes = KeyBytes(record, curve, key);
  return bytes ? bytes[4] : 0;
}

tl_uint8 RumblebndResCap::GetKeyEndValue(tl_int32 record, tl_int32 curve, tl_int32 key) const {
  const tl_uint8* bytes = KeyBytes(record, curve, key);
  return bytes ? bytes[5] : 0;
}

void RumblebndResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  TLIO::TLBinder3Archive archive;
  if (!ResOpenBinder(archive, bytes, size, GetName())) return;
  // The map sorts by id whatever the binder's order and refuses a second entry of the same id.
  std::map<tl_int32, SibcamDat*> animations;
  for (tl_uint32 i = 0; i < archive.GetEntryCount(); ++i) {
    TLIO::TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) < 0) continue;
    const tl_uint32 id = entry.GetId();
    if (id > kCurveTableId) continue;
    const ResBinderData data = ResGetEntryData(bytes, size, entry);
    if (!data) continue;
    if (id == kCurveTableId) {
      if (table_) {
        TLTrace("RumblebndResCap: %ls: a second curve table is skipped", GetName());
        continue;
      }
      ReadCurveTable(data.bytes, data.size);
      continue;
    }
    SibcamDat* animation = new (TLGetDefaultHeap()) SibcamDat();
    if (!animation) continue;
    animation->Load(data.bytes, data.size);
    auto placed = animations.emplace(static_cast<tl_int32>(id), animation);
    if (!placed.second) {
      TLTrace("RumblebndResCap: %ls: a second entry %u is skipped", GetName(), id);
      // The map kept the first track, so this one still belongs to the loop.
      TLDelete(animation);
    }
  }
  if (animations.empty()) return;
  entries_ = static_cast<RumbleEntry*>(TLAllocate(sizeof(RumbleEntry) * animations.size(), alignof(RumbleEntry),
                                                  TLGetDefaultHeap()));
  if (!entries_) {
    // The tracks have not yet passed to the entries, so they are freed here.
    for (auto& a : animations) TLDelete(a.second);
    return;
  }
  for (auto& [id, animation] : animations) {
    RumbleEntry* e = new (&entries_[entryCount_++]) RumbleEntry();
    e->id = id;
    e->animation = animation;
    // Record numbers are rumble ids: with 10 records, id 9 has one and id 12 has none.
    e->record = table_ && id >= 0 && id < recordCount_ ? id : -1;
    tl_float32 length = 0.0f;
    // Tracks run at 30 frames per second, so 45 frames last 1.5.
    const tl_float32 frames = static_cast<tl_float32>(animation->GetFrameCount() / 30.0);
    if (frames > 0.0f) length = frames;
    if (e->record >= 0) {
      tl_float32 last = 0.0f;
      for (tl_int32 c = 0; c < 2; ++c) {
        // The last stored key of either curve can lengthen the entry but never shorten it, as both
        // maxima start from 0 or the track's length.
        const tl_int32 n = GetKeyCount(e->record, c);
        const tl_float32 t = n ? static_cast<tl_float32>(GetKeyTime(e->record, c, n - 1)) : 0.0f;
        if (t > last) last = t;
      }
      if (last > length) length = last;
    }
    e->length = length;
  }
}

const RumbleEntry* RumblebndResCap::GetEntry(tl_int32 index) const {
  return index >= 0 && index < entryCount_ ? &entries_[index] : nullptr;
}

const RumbleEntry* RumblebndResCap::FindEntry(tl_int32 id) const {
  for (tl_int32 i = 0; i < entryCount_; ++i)
    if (entries_[i].id == id) return &entries_[i];
  return nullptr;
}

RumblebndResCap* RumblebndMan::LoadRumblebnd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](RumblebndResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
