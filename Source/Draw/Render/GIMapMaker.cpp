/*
 * Builds the filter commands that follow a capture render and defines both ends of their packet
 * format. SendConvolveCommands fills a command from the slots, the filed maps and the capture
 * settings, and WriteGIMapConvolve serialises it for makerEntity. ReadGIMapConvolve has to mirror
 * the writer field by field, alignment included.
 */
#include "Source/Draw/Render/GIMapMaker.h"

#include <cstring>

namespace NS_ZARN {

void WriteGIMapConvolve(TLHG::HGCommandWriter* w, tl_uint32 target, const GIMapConvolveCommand& c) {
  w->BeginPacket(kCmdGIMapConvolve, target);
  w->PutU32(c.source);
  w->PutU32(c.additive);
  w->PutU32(c.destination);
  w->PutU32(static_cast<tl_uint32>(c.edge));
  w->PutF32(c.exponent);
  w->PutF32(c.scale);
  w->PutU32(static_cast<tl_uint32>(c.number));
  w->PutU32(static_cast<tl_uint32>(c.slot));
  // Aligned to 8 here and the colour scale to 16 below, so padding can appear before both; the
  // reader's Align calls skip the same gaps.
  std::memcpy(w->Reserve(sizeof c.runTime, 8), c.runTime, sizeof c.runTime);
  w->PutF32(c.contrast);
  std::memcpy(w->Reserve(sizeof c.colourScale, 16), c.colourScale, sizeof c.colourScale);
  w->EndPacket();
}

bool ReadGIMapConvolve(TLHG::HGCommandReader* r, GIMapConvolveCommand* out) {
  // Fields 1-8 (32 bytes), the run time at 8, the contrast, the colour scale at 16.
  TLHG::HGCommandReader probe = *r;
  // Walks the whole layout on a copy of the reader first, so a short packet fails with the real
  // cursor unmoved and the reads below need no checks of their own.
  if (!probe.Fits(32, 4)) return false;
  probe.Align(4);
  probe.cursor += 32;
  if (!probe.Fits(16, 8)) return false;
  probe.Align(8);
  probe.cursor += 16;
  if (!probe.Fits(4, 4)) return false;
  probe.cursor += 4;
  if (!probe.Fits(16, 16)) return false;

  GIMapConvolveCommand c;
  c.source = r->ReadU32();
  c.additive = r->ReadU32();
  c.destination = r->ReadU32();
  c.edge = static_cast<tl_int32>(r->ReadU32());
  c.exponent = r->ReadF32();
  c.scale = r->ReadF32();
  c.number = static_cast<tl_int32>(r->ReadU32());
  c.slot = static_cast<tl_int32>(r->ReadU32());
  r->Align(8);
  std::memcpy(c.runTime, r->cursor, sizeof c.runTime);
  r->cursor += sizeof c.runTime;
  c.contrast = r->ReadF32();
  r->Align(16);
  std::memcpy(c.colourScale, r->cursor, sizeof c.colourScale);
  r->cursor += sizeof c.colourScale;
  *out = c;
  return true;
}

void GIMapMakerImp::AddGIMap(tl_int32 key, tl_uint32 texture) {
  // A linear search keeps keys unique, so the lookup by key has one possible answer.
  for (const auto& entry : giMapList)
    if (entry.first == key) return;
  giMapList.emplace_back(key, texture);
}

tl_uint32 GIMapMakerImp::FindGIMapByKey(tl_int32 key) const {
  for (const auto& entry : giMapList)
    if (entry.first == key) return entry.second;
  return 0;
}

tl_uint32 GIMapMakerImp::GetSlotCube(tl_int32 slot) const {
  if (slot < 0 || slot >= kSlotCount) return 0;
  return slots[slot].cube;
}

void GIMapMakerImp::SendConvolveCommands(TLHG::HGCommandWriter* writer) {
  // A run takes precedence: a single request pending at the same time is cleared below without a
  // command of its own.
  if (captureIndex >= 0) {
    for (tl_int32 i = 0; i < kSlotCount; ++i) {
      GIMapConvolveCommand c;
      c.source = captureCube;
      c.additive = FindGIMapByKey(slots[i].key);
      c.destination = GetSlotCube(i);
      c.exponent = slots[i].exponent;
      c.scale = captureScale;
      c.number = captureId;
      c.slot = i;
      std::memcpy(c.runTime, runTime, sizeof runTime);
      c.contrast = contrast[i];
      std::memcpy(c.colourScale, slots[i].colourScale, sizeof c.colourScale);
      WriteGIMapConvolve(writer, makerEntity, c);
    }
    ++captureIndex;
    // The number applies to one step of the run; unless it is set again, the next step sends -1.
    captureId = -1;
  } else if (captureRequest) {
    if (slotIndex < 0 || slotIndex >= kSlotCount) {
      slotIndex = 0;
    } else {
      const Slot& slot = slots[slotIndex];
      GIMapConvolveCommand c;
      c.source = captureCube;
      c.additive = FindGIMapByKey(slot.key);
      c.destination = GetSlotCube(slotIndex);
      // A single capture takes its exponent from slotExponent, not from the slot, and leaves
      // colourScale at the command's default of 1.
      c.exponent = slotExponent[slotIndex];
      c.scale = captureScale;
      c.number = -1;
      c.slot = slot.key;
      std::memcpy(c.runTime, runTime, sizeof runTime);
      c.contrast = contrast[slotIndex];
      WriteGIMapConvolve(writer, makerEntity, c);
    }
  }
  captureRequest = false;
}

}  // namespace NS_ZARN
