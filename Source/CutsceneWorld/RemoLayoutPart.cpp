#include <cctype>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/Map/MapName.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {

// Part fields: the model index and the common block (entity id, then the draw bytes from
// byte 4 on) of every part; a character part's type data names its collision part.
constexpr tl_uint32 kPartModelIndex = 0x0C;
constexpr tl_uint32 kPartCommon = 0x58;
constexpr tl_uint32 kCommonSize = 0x18;
constexpr tl_uint32 kChrCollisionIndex = 28;
constexpr tl_int32 kCharacterKind = 2;
constexpr tl_int32 kDummyCharacterKind = 10;

bool SameName(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Copies at most capacity - 1 characters and terminates.
void CopyName(char* out, tl_uint32 capacity, const char* text) {
  tl_uint32 n = 0;
  for (; text && text[n] && n + 1 < capacity; ++n) out[n] = text[n];
  out[n] = 0;
}

}  // namespace

namespace {

// The part's place among the parts of its kind: the parts of that kind before it in the
// parts list (a layout need not keep the parts of one kind together).
tl_int32 PlaceInKind(const MsbView& layout, MsbEntry part, tl_int32 kind) {
  tl_int32 place = 0;
  for (tl_int32 j = 0; j < part.index; ++j) {
    const MsbEntry before = layout.GetEntry(kMsbParts, j);
    if (before && layout.GetEntryType(kMsbParts, before) == kind) ++place;
  }
  return place;
}

// False (nothing written) for a part whose place lies outside its kind's list, a kind
// with no list among them.
bool ReadPart(const MsbView& layout, MsbEntry part, RemoLayoutPart* out, tl_int32* kindIndex) {
  RemoLayoutPart r;
  r.kind = layout.GetEntryType(kMsbParts, part);
  const tl_int32 place = PlaceInKind(layout, part, r.kind);
  if (place >= layout.GetPartCount(r.kind)) {
    TLTrace("cutscene: part %d of the layout has kind %d, outside the lists of its kinds; refused\n", part.index,
            r.kind);
    return false;
  }
  if (const tl_uint32 at = layout.ResolveEntryOffset(part, kPartCommon, kCommonSize)) {
    for (tl_uint32 b = 4; b < sizeof(r.drawBytes); ++b) r.drawBytes[b] = static_cast<tl_uint8>(layout.ReadS8(at + b));
  }
  const MsbEntry model =
      layout.GetEntry(kMsbModels, static_cast<tl_int32>(layout.GetEntryField(part, kPartModelIndex)));
  CopyName(r.modelName, sizeof(r.modelName), model ? layout.GetEntryName(model) : "");
  if (r.kind == kCharacterKind || r.kind == kDummyCharacterKind) {
    const tl_uint32 data = layout.GetPartData(part);
    if (data) r.hitRef = layout.ReadS32(data + kChrCollisionIndex);
  }
  tl_wchar map[32] = {};
  if (MapNameFromMapId(layout.GetMapId(), map)) {
    char narrow[sizeof(r.mapName)] = {};
    for (tl_uint32 c = 0; c + 1 < sizeof(narrow) && map[c]; ++c)
      narrow[c] = map[c] < 0x80 ? static_cast<char>(map[c]) : '?';
    CopyName(r.mapName, sizeof(r.mapName), narrow);
  }
  *out = r;
  if (kindIndex) *kindIndex = place;
  return true;
}

}  // namespace

bool RemoReadLayoutPart(const MsbView& layout, const char* name, RemoLayoutPart* out, tl_int32* kindIndex) {
  if (!name || !out) return false;
  const tl_int32 count = layout.GetEntryCount(kMsbParts);
  for (tl_int32 i = 0; i < count; ++i) {
    const MsbEntry part = layout.GetEntry(kMsbParts, i);
    const char* partName = part ? layout.GetEntryName(part) : nullptr;
    if (!partName || !SameName(partName, name)) continue;
    return ReadPart(layout, part, out, kindIndex);
  }
  return false;
}

bool RemoReadLayoutPartAt(const MsbView& layout, tl_int32 index, RemoLayoutPart* out, tl_int32* kindIndex) {
  const MsbEntry part = layout.GetEntry(kMsbParts, index);
  if (!part || !out) return false;
  return ReadPart(layout, part, out, kindIndex);
}

}  // namespace NS_ZARN
