/*
 * Turns the raw bytes of a loaded map layout into plain values. A record is found by its place in
 * a list; its fixed fields are read at the record's own offset, while optional blocks are reached
 * through ResolveEntryOffset, where 0 stands for none. Nothing is cached, so each call reads the
 * view again. A MapPointRef points at the layout it came from and must not be used after that
 * layout is gone.
 */
#include "Source/Field/MapLayoutRecords.h"

namespace NS_ZARN {

namespace {
constexpr tl_uint32 kPointShapeKind = 0x0C;
constexpr tl_uint32 kPointPosition = 0x10;
constexpr tl_uint32 kPointRotation = 0x1C;
constexpr tl_uint32 kPointShapeData = 0x2C;
constexpr tl_uint32 kPointEntity = 0x30;
constexpr tl_uint32 kEventIdBlock = 0x10;
constexpr tl_uint32 kPartGroups = 0x38;
constexpr tl_uint32 kPartEntity = 0x58;
}  // namespace

MapPointRef GetMapPoint(const MsbView* layout, tl_int32 index) {
  MapPointRef ref;
  if (!layout) return ref;
  const MsbEntry e = layout->GetEntry(kMsbRegions, index);
  if (!e) return ref;
  ref.layout = layout;
  ref.entry = e;
  return ref;
}

tl_int32 GetMapPointEntityId(const MapPointRef& point) {
  if (!point) return -1;
  const tl_uint32 block = point.layout->ResolveEntryOffset(point.entry, kPointEntity, 4);
  return block ? point.layout->ReadS32(block) : -1;
}

bool ReadMapPoint(const MapPointRef& point, MapPointParam* out) {
  if (!point || !out) return false;
  const MsbView& v = *point.layout;
  const tl_uint32 at = point.entry.offset;
  *out = MapPointParam();
  // `out` has just been reset to its defaults, so a point without a shape or entity block leaves
  // no values from an earlier read.
  out->source = point;
  out->name = v.GetEntryName(point.entry);
  out->shapeKind = v.ReadS32(at + kPointShapeKind);
  for (int i = 0; i < 3; ++i) {
    out->position[i] = v.ReadF32(at + kPointPosition + 4 * i);
    out->rotation[i] = v.ReadF32(at + kPointRotation + 4 * i);
  }
  if (const tl_uint32 shape = v.ResolveEntryOffset(point.entry, kPointShapeData, 4)) {
    out->hasShape = true;
    // Three floats are copied whatever the shape kind is; which of them count is up to the reader
    // of shapeKind.
    for (int i = 0; i < 3; ++i) out->shape[i] = v.ReadF32(shape + 4 * i);
  }
  if (const tl_uint32 entity = v.ResolveEntryOffset(point.entry, kPointEntity, 4)) {
    out->hasEntity = true;
    out->entityId = v.ReadS32(entity);
  }
  return true;
}

MapEventCommon ReadMapEventCommon(const MsbView& layout, MsbEntry event) {
  MapEventCommon c;
  const tl_uint32 block = layout.ResolveEntryOffset(event, kEventIdBlock, 0x0C);
  if (!block) return c;
  c.partIndex = layout.ReadS32(block);
  c.pointIndex = layout.ReadS32(block + 4);
  c.entityId = layout.ReadS32(block + 8);
  return c;
}

tl_int32 ReadMapEventValue(const MsbView& layout, MsbEntry event, tl_int32 word) {
  const tl_uint32 data = layout.GetEventData(event);
  // `word` counts in four-byte steps, so word 1 is read at byte 4. A result of 0 can mean a stored
  // zero as well as missing data.
  return data ? layout.ReadS32(data + 4 * static_cast<tl_uint32>(word)) : 0;
}

MsbEntry GetMapPart(const MsbView& layout, tl_int32 partIndex) { return layout.GetEntry(kMsbParts, partIndex); }

// Walks the start parts in list order, so the first wins when two share an id.
MsbEntry FindMapStartPart(const MsbView& layout, tl_int32 id) {
  const tl_int32 n = layout.GetPartCount(kMapStartPartType);
  for (tl_int32 i = 0; i < n; ++i) {
    const MsbEntry e = layout.GetPartByIndex(kMapStartPartType, i);
    if (e && layout.GetPartId(e) == id) return e;
  }
  return MsbEntry();
}

void ReadMapPartPlacement(const MsbView& layout, MsbEntry part, Vec4* position, Vec4* rotation) {
  // The offset is used without a test, so the part must be one that a lookup has found.
  const tl_uint32 at = part.offset;
  if (position) *position = {layout.ReadF32(at + 0x14), layout.ReadF32(at + 0x18), layout.ReadF32(at + 0x1C), 1.0f};
  if (rotation) *rotation = {layout.ReadF32(at + 0x20), layout.ReadF32(at + 0x24), layout.ReadF32(at + 0x28), 0.0f};
}

bool ReadMapPartDrawGroups(const MsbView& layout, tl_int32 partIndex, DrawGroupMask* out) {
  const MsbEntry part = GetMapPart(layout, partIndex);
  if (!part) return false;
  for (int i = 0; i < 4; ++i) out->words[i] = layout.GetEntryField(part, kPartGroups + 4 * i);
  return true;
}

tl_int32 ReadMapPartEntityByte(const MsbView& layout, tl_int32 partIndex, tl_int32 byte) {
  const MsbEntry part = GetMapPart(layout, partIndex);
  if (!part) return -1;
  // Eight bytes are asked for so that bytes 4 to 6 lie inside the block.
  const tl_uint32 block = layout.ResolveEntryOffset(part, kPartEntity, 8);
  return block ? layout.ReadS8(block + static_cast<tl_uint32>(byte)) : -1;
}

}  // namespace NS_ZARN
