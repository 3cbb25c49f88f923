/*
 * Keeps private, validated copies of a binder's time-act files, one per slot, and hands out
 * animation records that refer to those copies. Load picks entries by id range, checks them and
 * copies them; GetAnimation and CollectAnimationIds read through GetSlot. The patch methods write
 * into the copies, so they belong before anything that caches values from them. Records must not
 * be used after their slot is replaced or cleared. TimeActDat instead works on a single image in
 * its caller's memory.
 */
#include "Source/Anim/TaeDat.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Anim/AnimAssert.h"

namespace NS_ZARN {

namespace {
const char kTaeDatSource[] = "..\\Source\\Anim\\TaeDat";
const char kTimeActDatSource[] = "..\\Source\\Anim\\TimeActDat";
}  // namespace

// The image reads from bytes, so the two are released together.
struct TaeDat::Slot {
  tl_uint8* bytes = nullptr;
  TaeImage image;
};

TaeDat::TaeDat() { std::fill(std::begin(slots_), std::end(slots_), nullptr); }

// Delegating sets the slots to null first, as Load would otherwise free garbage as an old slot. A
// failed load shows only as empty slots.
TaeDat::TaeDat(const void* binder, tl_uint32 size) : TaeDat() { Load(binder, size); }

TaeDat::~TaeDat() { Clear(); }

void TaeDat::Clear() {
  for (Slot*& slot : slots_) {
    if (!slot) continue;
    TLDeallocate(slot->bytes);
    delete slot;
    slot = nullptr;
  }
}

// Bad entries are skipped one by one, and slots this binder does not fill keep what they held.
void TaeDat::Load(const void* binder, tl_uint32 size) {
  if (!binder || size == 0) return;
  TLIO::TLBinder3Archive archive;
  if (archive.Attach(const_cast<void*>(binder), size, false, nullptr, nullptr) < 0) {
    TLTrace("[TaeDat] the animation binder is not readable");
    return;
  }
  const tl_uint32 count = archive.GetEntryCount();
  if (count == 0) return;
  TLIO::TLBinder3Entry last;
  archive.GetEntry(count - 1, &last);
  const tl_uint32 base = last.GetId() == 9999999u ? 5000000u : 3000000u;
  const tl_uint8* image = static_cast<const tl_uint8*>(binder);
  for (tl_uint32 i = 0; i < count; ++i) {
    TLIO::TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) < 0) continue;
    const tl_uint32 id = entry.GetId();
    // Testing id < base first keeps the subtraction from wrapping. With base 5000000, id 5000012
    // goes to slot 12.
    if (id < base || id >= base + 1000000u || id - base >= kSlotCount) continue;
    const tl_uint32 slot = id - base;
    // The entry's bytes must lie inside the binder.
    const tl_uint64 offset = entry.GetDataOffset64(), stored = entry.GetStoredSize();
    const bool inside = !entry.IsCompressed() && offset <= size && stored <= size - offset;
    const tl_uint8* data = inside && stored ? image + offset : nullptr;
    // The tests run left to right, so byte 32 is read only from an entry that holds a full header.
    if (!data || stored < TaeImage::kHeaderSize || data[32] < 2) AnimAssert(kTaeDatSource, 248, "version >= 2");
    if (data && stored >= TaeImage::kHeaderSize && data[34] == 0) AnimAssert(kTaeDatSource, 249, "compact layout");
    if (!data || stored < TaeImage::kHeaderSize) {
      TLTrace("[TaeDat] time-act entry %u has no data inside the binder", id);
      continue;
    }
    tl_uint32 fileSize = 0;
    // The entry may sit at an unaligned offset, hence memcpy. The file's own length may be below
    // the stored size: 4000 of 4096 bytes copies 4000, while 5000 is refused.
    std::memcpy(&fileSize, data + 12, 4);
    const char* why = nullptr;
    if (fileSize > stored || !TaeImage::Validate(data, fileSize, &why)) {
      TLTrace("[TaeDat] time-act entry %u refused: %s", id, why ? why : "size beyond the binder entry");
      continue;
    }
    // The copy gives the patches writable memory and leaves the binder untouched.
    tl_uint8* copy = static_cast<tl_uint8*>(TLAllocate(fileSize, 4, TLGetDefaultHeap()));
    if (!copy) continue;
    std::memcpy(copy, data, fileSize);
    Slot* fresh = new Slot;
    fresh->bytes = copy;
    if (!fresh->image.Attach(copy, fileSize, &why)) {
      TLTrace("[TaeDat] time-act entry %u refused: %s", id, why);
      TLDeallocate(copy);
      delete fresh;
      continue;
    }
    // When two entries share a slot the later one wins, and the old one is freed only after the
    // new one has attached.
    if (Slot* old = slots_[slot]) {
      TLDeallocate(old->bytes);
      delete old;
    }
    slots_[slot] = fresh;
  }
}

const TaeImage* TaeDat::GetSlot(tl_uint32 slot) const {
  return slot < kSlotCount && slots_[slot] ? &slots_[slot]->image : nullptr;
}

// A slot out of range or without a file gives an empty record, which HvkAnim::Load tests before
// use.
TaeAnimation TaeDat::GetAnimation(tl_uint32 slot, tl_int32 id) const {
  const TaeImage* image = GetSlot(slot);
  return image ? image->FindAnimation(id) : TaeAnimation();
}

void TaeDat::CollectAnimationIds(std::vector<tl_int32>& list) const {
  for (tl_uint32 slot = 0; slot < kSlotCount; ++slot) {
    const TaeImage* image = GetSlot(slot);
    if (!image) continue;
    const tl_uint32 count = image->GetAnimationCount();
    tl_uint32 skipped = 0;
    tl_int32 firstSkipped = 0;
    for (tl_uint32 i = 0; i < count; ++i) {
      const tl_int32 local = image->GetEntryId(image->GetAnimationEntry(i));
      // An id of 10000 or more would name another slot's animation.
      if (local < 0 || local >= kIdsPerSlot) {
        if (skipped++ == 0) firstSkipped = local;
        continue;
      }
      // Slot 12 with local id 345 gives 120345, the form HvkAnim::Load splits again by 10000.
      const tl_int64 id = static_cast<tl_int64>(slot) * kIdsPerSlot + local;
      list.push_back(static_cast<tl_int32>(id));
    }
    if (skipped) {
      TLTrace("[TaeDat] slot %u: %u animation ids outside 0..9999 skipped (the first %d)", slot, skipped,
              firstSkipped);
    }
  }
  // unique drops only equal neighbours, so the sort must come first; ids already in the caller's
  // list are sorted in too.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
}

namespace {

// Type-0 events whose first parameter word is 29 or 31 get 0.
void ClearActionFlags(TaeImage& image, TaeAnimation animation) {
  for (tl_uint32 e = 0; e < animation.GetEventCount(); ++e) {
    const tl_uint32 event = animation.GetEvent(e);
    const tl_uint32 params = image.GetEventParams(event);
    if (image.GetEventType(event) != 0 || !params || image.GetSize() - params < 4) continue;
    const tl_uint32 word = image.U32(params);
    // 0 matches neither value, so a second run changes nothing.
    if (word == 29 || word == 31) image.PutU32(params, 0);
  }
}

}  // namespace

void TaeDat::PatchActionFlagEvents620() {
  for (Slot* slot : slots_) {
    if (!slot || !slot->image.IsCompact()) continue;
    ClearActionFlags(slot->image, slot->image.FindAnimation(620));
  }
}

void TaeDat::PatchBlendEvents() {
  static const tl_int32 kIds[] = {6400, 6424, 6426, 6500, 6524, 6526};
  for (Slot* slot : slots_) {
    if (!slot || !slot->image.IsCompact()) continue;
    for (tl_int32 id : kIds) {
      const TaeAnimation animation = slot->image.FindAnimation(id);
      for (tl_uint32 e = 0; e < animation.GetEventCount(); ++e) {
        const tl_uint32 event = animation.GetEvent(e);
        // Only the first word of the event body is replaced, and only in type-16 events.
        if (slot->image.GetEventType(event) == 16) slot->image.PutU32(slot->image.GetEventBody(event), 9999);
      }
    }
  }
}

void TaeDat::PatchActionFlagEvents602To605() {
  for (Slot* slot : slots_) {
    if (!slot || !slot->image.IsCompact()) continue;
    for (tl_int32 id = 602; id <= 605; ++id) ClearActionFlags(slot->image, slot->image.FindAnimation(id));
  }
}

void TaeDat::ApplyPlayerPatches() {
  PatchActionFlagEvents620();
  PatchBlendEvents();
  PatchActionFlagEvents602To605();
}

// ---- TimeActDat ----

TimeActDat::TimeActDat(void* image, tl_uint32 size) {
  if (!image) return;
  const tl_uint8* bytes = static_cast<const tl_uint8*>(image);
  if (size < TaeImage::kHeaderSize) {
    TLTrace("[TimeActDat] image shorter than its header");
    return;
  }
  if (bytes[32] < 2) AnimAssert(kTimeActDatSource, 220, "version >= 2");
  if (bytes[34] == 0) AnimAssert(kTimeActDatSource, 221, "compact layout");
  const char* why = nullptr;
  // No copy is made here, so the caller's memory must last as long as the image is used. A refusal
  // is only traced, as a constructor returns no result.
  if (!image_.Attach(static_cast<tl_uint8*>(image), size, &why)) TLTrace("[TimeActDat] image refused: %s", why);
}

}  // namespace NS_ZARN
