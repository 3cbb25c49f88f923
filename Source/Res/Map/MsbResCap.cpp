/*
 * Turns the bytes of a map layout file into something the game can query. MsbResCap keeps its own
 * copy, follows the chain of sections through it, records where each entry lies and converts or
 * fills some fields in place. From the entries it then derives the map offset, the lists of events
 * linked to parts and the ids of connected maps. MsbView answers queries from that state by
 * offsets into the copy, where offset 0 stands for none and reads are checked against the size.
 * The later load steps use the same queries, so the sections have to be walked first.
 */
#include "Source/Res/Map/MsbResCap.h"

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MsbResCap, "MsbResCap");
TL_RUNTIME_BASE_CLASS(MsbResCap, ResCap);

namespace {

// How to read one kind of section. The first offset may itself be 0, so offsetCount, not a zero,
// tells how many of the five are in use.
struct SectionKind {
  const char* name;
  tl_int32 typeLimit;    // 0: no types
  tl_uint32 typeField;   // where the entry's type is
  tl_uint32 entrySize;   // the fields this code reads lie below this
  tl_uint32 offsets[5];  // entry-relative offsets, 0-terminated after the first
  tl_int32 offsetCount;
  tl_uint32 rotation;  // first of three rotation floats, 0 for none
};

// Indexed by MsbSection, so the rows must keep the order of that enum. Each entrySize reaches the
// end of the last field listed: for parts 0x5C + 4 = 0x60. ReadSection checks an entry against it
// once, and code that touches fields below it relies on that.
const SectionKind kSections[kMsbSectionCount] = {
    {"MODEL_PARAM_ST", kMsbModelTypes, 0x04, 0x10, {0x00, 0x0C}, 2, 0},
    {"EVENT_PARAM_ST", kMsbEventTypes, 0x08, 0x18, {0x00, 0x10, 0x14}, 3, 0},
    {"POINT_PARAM_ST", kMsbRegionTypes, 0x04, 0x38, {0x00, 0x28, 0x2C, 0x30, 0x34}, 5, 0x1C},
    {"PARTS_PARAM_ST", kMsbPartTypes, 0x04, 0x60, {0x00, 0x10, 0x58, 0x5C}, 4, 0x20},
    {"MAPSTUDIO_TREE_ST", 0, 0, 0x30, {0x0C, 0x1C, 0x2C}, 3, 0},
    {"ROUTE_PARAM_ST", 0, 0, 0x10, {0x00, 0x0C}, 2, 0},
};

// The route's point data: eight s16 point indices from byte 40.
constexpr tl_uint32 kRoutePointsAt = 40;
// 40 + 8 * 2 = 56 bytes, checked as a whole before a point is read.
constexpr tl_uint32 kRouteDataSize = kRoutePointsAt + 16;

// Degrees to radians: the single-precision value of pi / 180, applied in double.
constexpr double kDegToRad = 0.01745329238474369;

// Where a part entry holds its 16 bytes of group words. They end at 0x48, below the part entrySize
// of 0x60, so an accepted entry has room for them.
constexpr tl_uint32 kGroupWords = 0x38;

// Copies the bytes because an offset from the file need not be a multiple of 4. The caller checks
// the range.
tl_uint32 LoadU32(const tl_uint8* p) {
  tl_uint32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// Only clears n floats; the ones on the diagonal are written by the caller.
void Identity(tl_float32* m, tl_int32 n) {
  for (tl_int32 i = 0; i < n; ++i) m[i] = 0.0f;
}

// Writes the same translation in two layouts: the 16 floats hold it in elements 12 to 14, the 12
// floats at the end of each row of four, in 3, 7 and 11.
void SetTranslation(tl_float32* m44, tl_float32* m34, tl_float32 x, tl_float32 y, tl_float32 z) {
  Identity(m44, 16);
  m44[0] = m44[5] = m44[10] = m44[15] = 1.0f;
  m44[12] = x;
  m44[13] = y;
  m44[14] = z;
  Identity(m34, 12);
  m34[0] = m34[5] = m34[10] = 1.0f;
  m34[3] = x;
  m34[7] = y;
  m34[11] = z;
}

}  // namespace

// ---- MsbView

MsbView::MsbView() {
  // Before a load, or without a map offset event, both matrices leave a position unchanged.
  SetTranslation(mapOffset_, mapOffset34_, 0.0f, 0.0f, 0.0f);
  SetTranslation(mapOffsetInverse_, mapOffsetInverse34_, 0.0f, 0.0f, 0.0f);
  for (tl_uint32& id : connectedMaps_) id = 0xFFFFFFFFu;
}

// The sum is made in 64 bits, since 0xFFFFFFFE + 4 would wrap to 2 in 32 bits and pass the test. A
// read outside the image gives 0, which a caller cannot tell from a stored 0.
tl_int32 MsbView::ReadS32(tl_uint32 offset) const {
  if (!image_ || static_cast<tl_uint64>(offset) + 4 > size_) return 0;
  return static_cast<tl_int32>(LoadU32(image_ + offset));
}

tl_int32 MsbView::GetRouteMoveType(MsbEntry route) const { return route ? ReadS32(route.offset + 0x04) : 0; }

bool MsbView::HasRoutePointData(MsbEntry route) const {
  return route && ResolveEntryOffset(route, 0x0C, kRouteDataSize) != 0;
}

// Answers -1 for an index outside 0 to 7, for no route and for point data that does not fit in the
// image. Point 3 lies at 40 + 6 = byte 46 of the data, low byte first.
tl_int16 MsbView::GetRoutePoint(MsbEntry route, tl_int32 i) const {
  if (i < 0 || i >= 8 || !route) return -1;
  const tl_uint32 data = ResolveEntryOffset(route, 0x0C, kRouteDataSize);
  if (!data) return -1;
  const tl_uint8* p = image_ + data + kRoutePointsAt + 2u * static_cast<tl_uint32>(i);
  return static_cast<tl_int16>(static_cast<tl_uint16>(p[0] | (p[1] << 8)));
}

tl_float32 MsbView::ReadF32(tl_uint32 offset) const {
  tl_float32 f = 0.0f;
  if (image_ && static_cast<tl_uint64>(offset) + 4 <= size_) std::memcpy(&f, image_ + offset, 4);
  return f;
}

tl_int8 MsbView::ReadS8(tl_uint32 offset) const {
  if (!image_ || offset >= size_) return 0;
  return static_cast<tl_int8>(image_[offset]);
}

// The closing zero must lie inside the image as well, so that the text can be used as a C string
// without running past the end.
bool MsbView::IsTextInImage(tl_uint32 offset) const {
  return image_ && offset < size_ && std::memchr(image_ + offset, 0, size_ - offset) != nullptr;
}

// Counts refused entries too, because they keep their place in the list.
tl_int32 MsbView::GetEntryCount(MsbSection section) const {
  if (section < 0 || section >= kMsbSectionCount) return 0;
  return static_cast<tl_int32>(sections_[section].entries.size());
}

MsbEntry MsbView::GetEntry(MsbSection section, tl_int32 index) const {
  if (index < 0 || index >= GetEntryCount(section)) return MsbEntry();
  MsbEntry e;
  e.offset = sections_[section].entries[static_cast<std::size_t>(index)];
  // A refused entry has offset 0 and comes back as none, with index -1, even though its index is
  // in range.
  e.index = e.offset ? index : -1;
  return e;
}

// A type out of range gets a shared empty index with count 0, so callers need no check of their
// own. Regions are kept under the single type 0.
const MsbTypeIndex& MsbView::GetTypeIndex(MsbSection section, tl_int32 type) const {
  static const MsbTypeIndex kNone;
  switch (section) {
    case kMsbModels:
      return type >= 0 && type < kMsbModelTypes ? models_[type] : kNone;
    case kMsbEvents:
      return type >= 0 && type < kMsbEventTypes ? events_[type] : kNone;
    case kMsbRegions:
      return type == 0 ? regions_ : kNone;
    case kMsbParts:
      return type >= 0 && type < kMsbPartTypes ? parts_[type] : kNone;
    default:
      return kNone;
  }
}

// The index counts within the type: with firstIndex 12, index 3 is entry 15 of the section. This
// relies on entries of one type standing together in the file; callers that depend on the type
// read it again from the entry.
MsbEntry MsbView::ByType(MsbSection section, tl_int32 type, tl_int32 index) const {
  const MsbTypeIndex& t = GetTypeIndex(section, type);
  if (index < 0 || index >= t.count) return MsbEntry();
  return GetEntry(section, t.firstIndex + index);
}

tl_int32 MsbView::GetModelCount(tl_int32 type) const { return GetTypeIndex(kMsbModels, type).count; }
MsbEntry MsbView::GetModelByIndex(tl_int32 type, tl_int32 index) const { return ByType(kMsbModels, type, index); }
tl_int32 MsbView::GetEventCount(tl_int32 type) const { return GetTypeIndex(kMsbEvents, type).count; }
MsbEntry MsbView::GetEventByIndex(tl_int32 type, tl_int32 index) const { return ByType(kMsbEvents, type, index); }
MsbEntry MsbView::GetRegionByIndex(tl_int32 index) const { return ByType(kMsbRegions, 0, index); }
tl_int32 MsbView::GetPartCount(tl_int32 type) const { return GetTypeIndex(kMsbParts, type).count; }
MsbEntry MsbView::GetPartByIndex(tl_int32 type, tl_int32 index) const { return ByType(kMsbParts, type, index); }

// A type out of range gives 0, while a valid type without parts gives a negative index.
tl_int32 MsbView::GetPartFirstIndex(tl_int32 type) const {
  if (type < 0 || type >= kMsbPartTypes) return 0;
  return parts_[type].firstIndex;
}

// The first match in file order wins. An event without an id block is passed over, so a search for
// -1 does not find it although GetEventId answers -1 for it.
MsbEntry MsbView::FindEventById(tl_int32 type, tl_int32 id) const {
  for (tl_int32 i = 0; i < GetEventCount(type); ++i) {
    const MsbEntry e = GetEventByIndex(type, i);
    const tl_uint32 block = ResolveEntryOffset(e, 0x10, 0x0C);
    if (block && ReadS32(block + 0x08) == id) return e;
  }
  return MsbEntry();
}

MsbEntry MsbView::FindPartById(tl_int32 type, tl_int32 id) const {
  for (tl_int32 i = 0; i < GetPartCount(type); ++i) {
    const MsbEntry e = GetPartByIndex(type, i);
    const tl_uint32 block = ResolveEntryOffset(e, 0x58, 4);
    if (block && ReadS32(block) == id) return e;
  }
  return MsbEntry();
}

// Answers -1 for no entry and for the two sections without types.
tl_int32 MsbView::GetEntryType(MsbSection section, MsbEntry entry) const {
  if (!entry || section < 0 || section >= kMsbSectionCount || !kSections[section].typeLimit) return -1;
  return ReadS32(entry.offset + kSections[section].typeField);
}

tl_uint32 MsbView::GetEntryField(MsbEntry entry, tl_uint32 offset) const {
  if (!entry) return 0;
  return static_cast<tl_uint32>(ReadS32(entry.offset + offset));
}

// Turns an offset stored in an entry into an offset in the image, or 0 when it is zero or fewer
// than need bytes remain there. Stored offsets count from the start of the entry, not from the
// field: an entry at 0x200 whose field holds 0x40 gives 0x240. Without an image size_ is 0, so the
// first test returns before the null pointer is used.
tl_uint32 MsbView::ResolveEntryOffset(MsbEntry entry, tl_uint32 field, tl_uint32 need) const {
  if (!entry || static_cast<tl_uint64>(entry.offset) + field + 4 > size_) return 0;
  const tl_uint32 rel = LoadU32(image_ + entry.offset + field);
  if (!rel) return 0;
  const tl_uint64 at = static_cast<tl_uint64>(entry.offset) + rel;
  if (at + need > size_ || at >= size_) return 0;
  return static_cast<tl_uint32>(at);
}

// The text lies in the image itself, so the pointer is good only until the next load or the end of
// the capsule.
const char* MsbView::GetEntryName(MsbEntry entry) const {
  const tl_uint32 at = ResolveEntryOffset(entry, 0x00, 1);
  return at && IsTextInImage(at) ? reinterpret_cast<const char*>(image_ + at) : "";
}

tl_int32 MsbView::GetEventId(MsbEntry event) const {
  const tl_uint32 block = ResolveEntryOffset(event, 0x10, 0x0C);
  return block ? ReadS32(block + 0x08) : -1;
}

// Only the first 4 bytes are known to lie in the image; what follows has to be read through the
// checked readers.
tl_uint32 MsbView::GetEventData(MsbEntry event) const { return ResolveEntryOffset(event, 0x14, 4); }

tl_int32 MsbView::GetPartId(MsbEntry part) const {
  const tl_uint32 block = ResolveEntryOffset(part, 0x58, 4);
  return block ? ReadS32(block) : -1;
}

tl_uint32 MsbView::GetPartData(MsbEntry part) const { return ResolveEntryOffset(part, 0x5C, 4); }

// The head of a part's event list, to be followed with GetEventLinkNext until -1. Both arrays stay
// empty until a first event is linked, and then every index answers -1.
tl_int32 MsbView::GetPartEventHead(tl_int32 partIndex) const {
  if (partIndex < 0 || static_cast<std::size_t>(partIndex) >= partEventHead_.size()) return -1;
  return partEventHead_[static_cast<std::size_t>(partIndex)];
}

tl_int32 MsbView::GetEventLinkNext(tl_int32 eventIndex) const {
  if (eventIndex < 0 || static_cast<std::size_t>(eventIndex) >= eventLinkNext_.size()) return -1;
  return eventLinkNext_[static_cast<std::size_t>(eventIndex)];
}

void MsbView::CollectConnectedAreas(std::vector<tl_int32>& out) const {
  out.clear();
  // The area is the top byte of the map id.
  const tl_int32 own = static_cast<tl_int32>(mapId_ >> 24);
  for (tl_int32 i = 0; i < GetPartCount(kMsbPartConnection); ++i) {
    // 6 bytes are asked for so that the area at 4 and the block at 5 both lie inside.
    const tl_uint32 data = ResolveEntryOffset(GetPartByIndex(kMsbPartConnection, i), 0x5C, 6);
    if (!data) continue;
    const tl_int32 area = ReadS8(data + 0x04);
    if (area < 0 || area == own) continue;
    bool seen = false;
    for (tl_int32 a : out) seen = seen || a == area;
    if (!seen) out.push_back(area);
  }
}

// Gives each map as area * 100 + block, in order of first appearance: area 10, block 2 is 1002.
// Unlike the list of areas, this one keeps other blocks of the map's own area.
void MsbView::CollectConnectedMaps(std::vector<tl_int32>& out) const {
  out.clear();
  const tl_int32 own = static_cast<tl_int32>(mapId_ >> 24) * 100 + static_cast<tl_int32>((mapId_ >> 16) & 0xFF);
  for (tl_int32 i = 0; i < GetPartCount(kMsbPartConnection); ++i) {
    const tl_uint32 data = ResolveEntryOffset(GetPartByIndex(kMsbPartConnection, i), 0x5C, 6);
    if (!data) continue;
    const tl_int32 area = ReadS8(data + 0x04);
    tl_int32 block = ReadS8(data + 0x05);
    // A negative block counts as block 0, while a negative area drops the connection.
    if (block < 0) block = 0;
    if (area < 0) continue;
    const tl_int32 map = area * 100 + block;
    if (map == own) continue;
    bool seen = false;
    for (tl_int32 m : out) seen = seen || m == map;
    if (!seen) out.push_back(map);
  }
}

tl_uint32 MsbView::GetConnectedMapId(tl_int32 index) const {
  return index >= 0 && index < kMsbMaxConnectedMaps ? connectedMaps_[index] : 0xFFFFFFFFu;
}

// ---- MsbResCap

MsbResCap::~MsbResCap() { FreeImage(); }

// The size goes to 0 together with the pointer, which makes the range checks refuse later reads.
void MsbResCap::FreeImage() {
  if (image_) TLDeallocate(image_);
  image_ = nullptr;
  size_ = 0;
}

// Needed before each load, because ReadSection adds to the type counts and WalkSections skips a
// section already marked present. The image and the map id are left alone.
void MsbResCap::Reset() {
  for (Section& s : sections_) s = Section();
  for (MsbTypeIndex& t : models_) t = MsbTypeIndex();
  for (MsbTypeIndex& t : events_) t = MsbTypeIndex();
  for (MsbTypeIndex& t : parts_) t = MsbTypeIndex();
  regions_ = MsbTypeIndex();
  connectedCount_ = 0;
  for (tl_uint32& id : connectedMaps_) id = 0xFFFFFFFFu;
  partEventHead_.clear();
  eventLinkNext_.clear();
  SetTranslation(mapOffset_, mapOffset34_, 0.0f, 0.0f, 0.0f);
  SetTranslation(mapOffsetInverse_, mapOffsetInverse34_, 0.0f, 0.0f, 0.0f);
}

void MsbResCap::LoadImage(const void* bytes, tl_uint32 size) {
  const tl_wchar* name = GetName();
  tl_int32 length = 0;
  while (name && name[length] && length < kMapNameLength) ++length;
  // The count stops at kMapNameLength, so a longer name is accepted too; a shorter one gives no
  // map id, but the layout is still loaded.
  if (length >= kMapNameLength) {
    mapId_ = MapIdFromMapName(name);
  } else {
    mapId_ = kNoMapId;
    TLTrace("MsbResCap: %ls is not a map name; the layout has no map id", name ? name : u"");
  }
  // The old image is freed before the new bytes are copied, so bytes must not point into this
  // capsule's own image. With null or empty input the capsule ends up as an empty layout.
  Reset();
  FreeImage();
  if (!bytes || !size) return;
  // A copy is needed because rotations and group words are rewritten in place; the caller's bytes
  // stay as they were.
  image_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!image_) {
    TLTrace("MsbResCap: %ls: no memory for a copy of %u bytes", GetName(), size);
    return;
  }
  std::memcpy(image_, bytes, size);
  size_ = size;
  // Has to come first: the steps below find their events and parts through the entry lists and
  // type indexes it fills.
  WalkSections();
  BuildMapOffset();
  LinkEvents();
  FillGroupWords();
  StoreConnectedMaps();
}

// A section header has its name offset at 4, a count at 8 and that many offsets from 0x0C. The
// last offset leads to the next section and is no entry: a count of 5 means 4 entries and the link
// at 0x0C + 16. A link of 0 ends the chain, and sections read before an error are kept.
void MsbResCap::WalkSections() {
  std::vector<tl_uint32> visited;
  tl_uint32 at = 0;
  for (;;) {
    // Without this a link back to an earlier header would keep the loop going forever.
    for (tl_uint32 v : visited) {
      if (v == at) {
        TLTrace("MsbResCap: %ls: the section chain returns to offset %u; it ends there", GetName(), at);
        return;
      }
    }
    visited.push_back(at);
    if (static_cast<tl_uint64>(at) + 0x0C > size_) {
      TLTrace("MsbResCap: %ls: a section header at %u leaves the file", GetName(), at);
      return;
    }
    const tl_int32 count = static_cast<tl_int32>(LoadU32(image_ + at + 0x08));
    // Checks the whole list at once, so ReadSection can read its offsets unchecked and a huge
    // count is refused before memory is taken for it.
    if (count < 0 || static_cast<tl_uint64>(at) + 0x0C + 4ull * static_cast<tl_uint64>(count) > size_) {
      TLTrace("MsbResCap: %ls: the offset list of the section at %u leaves the file", GetName(), at);
      return;
    }
    const tl_uint32 nameAt = LoadU32(image_ + at + 0x04);
    tl_int32 known = -1;
    if (nameAt && IsTextInImage(nameAt)) {
      const char* text = reinterpret_cast<const char*>(image_ + nameAt);
      for (tl_int32 k = 0; k < kMsbSectionCount && known < 0; ++k)
        if (std::strcmp(text, kSections[k].name) == 0) known = k;
    } else if (nameAt) {
      TLTrace("MsbResCap: %ls: the name of the section at %u leaves the file", GetName(), at);
    }
    const tl_int32 entries = count > 0 ? count - 1 : 0;
    if (known >= 0) {
      // The first section of a kind wins; reading a second would add its counts to the type index
      // of the first.
      if (sections_[known].present) {
        TLTrace("MsbResCap: %ls: a second %s section is skipped", GetName(), kSections[known].name);
      } else {
        ReadSection(static_cast<MsbSection>(known), at, entries);
      }
    }
    // A list with no offsets has no link either, so the chain ends here.
    if (count == 0) return;
    const tl_uint32 next = LoadU32(image_ + at + 0x0C + 4u * static_cast<tl_uint32>(entries));
    if (!next) return;
    at = next;
  }
}

// Relies on WalkSections having checked that the offset list lies in the image.
void MsbResCap::ReadSection(MsbSection section, tl_uint32 header, tl_int32 entryCount) {
  const SectionKind& kind = kSections[section];
  Section& s = sections_[section];
  s.present = true;
  s.header = header;
  s.entries.assign(static_cast<std::size_t>(entryCount), 0);
  // One pass; the copy, its size and the type table are held in locals so that the
  // writes into the copy do not make the compiler read them again.
  tl_uint8* const image = image_;
  const tl_uint64 size = size_;
  tl_uint32* const entries = s.entries.data();
  MsbTypeIndex* const types = section == kMsbModels   ? models_
                              : section == kMsbEvents ? events_
                              : section == kMsbParts  ? parts_
                              : section == kMsbRegions ? &regions_
                                                       : nullptr;
  const tl_int32 typeLimit = kind.typeLimit;
  const tl_uint32 typeField = kind.typeField, entrySize = kind.entrySize, rotation = kind.rotation;
  const tl_int32 offsetCount = kind.offsetCount;
  tl_uint32 offsets[5];
  std::memcpy(offsets, kind.offsets, sizeof(offsets));
  tl_int32 refused = 0, badFields = 0;
  for (tl_int32 i = 0; i < entryCount; ++i) {
    const tl_uint32 at = LoadU32(image + header + 0x0C + 4u * static_cast<tl_uint32>(i));
    if (!at || at + static_cast<tl_uint64>(entrySize) > size) {
      // The place stays at 0 and is not removed, so that indexes stored in the file still name the
      // right entries.
      ++refused;
      continue;
    }
    entries[i] = at;
    tl_uint8* const entry = image + at;
    for (tl_int32 k = 0; k < offsetCount; ++k) {
      const tl_uint32 rel = LoadU32(entry + offsets[k]);
      // Only counted for the trace; the entry is kept, and ResolveEntryOffset refuses the bad
      // offset when it is asked for.
      badFields += rel && at + static_cast<tl_uint64>(rel) >= size;
    }
    if (rotation) {
      tl_float32 r[3];
      std::memcpy(r, entry + rotation, sizeof(r));
      // The file holds degrees and readers of the copy get radians: 90 becomes about 1.5708. The
      // result replaces the source, so an entry must pass here only once.
      for (tl_float32& f : r) f = static_cast<tl_float32>(static_cast<double>(f) * kDegToRad);
      std::memcpy(entry + rotation, r, sizeof(r));
    }
    if (!types) continue;
    const tl_int32 type = static_cast<tl_int32>(LoadU32(entry + typeField));
    // An entry of unknown type can still be reached by its index in the section, but not by type.
    if (type < 0 || type >= typeLimit) continue;
    MsbTypeIndex& t = types[type];
    ++t.count;
    if (t.firstIndex < 0) t.firstIndex = i;
  }
  if (refused)
    TLTrace("MsbResCap: %ls: %d entries of %s lie outside the file and read as none", GetName(), refused, kind.name);
  if (badFields)
    TLTrace("MsbResCap: %ls: %d offsets inside entries of %s leave the file and read as none", GetName(), badFields,
            kind.name);
}

// Uses the first map offset event only. When it or its 12 bytes of data are absent, the matrices
// stay as Reset left them.
void MsbResCap::BuildMapOffset() {
  if (GetEventCount(kMsbEventMapOffset) < 1) return;
  const tl_uint32 data = ResolveEntryOffset(GetEventByIndex(kMsbEventMapOffset, 0), 0x14, 12);
  if (!data) return;
  const tl_float32 x = ReadF32(data), y = ReadF32(data + 4), z = ReadF32(data + 8);
  SetTranslation(mapOffset_, mapOffset34_, x, y, z);
  // The inverse of a pure translation is the translation by the negated values.
  SetTranslation(mapOffsetInverse_, mapOffsetInverse34_, -x, -y, -z);
}

// Puts the event at the head of the part's list and answers the offset of the part's data, or 0
// when the link is refused. Linking events 4 and then 7 to one part gives the list 7, 4, -1. An
// event has a single next, so it can be on one list only and must not be linked twice.
tl_uint32 MsbResCap::LinkEventToPart(tl_int32 partIndex, tl_int32 eventIndex) {
  if (partIndex < 0 || partIndex >= GetEntryCount(kMsbParts)) return 0;
  if (eventIndex < 0 || eventIndex >= GetEntryCount(kMsbEvents)) return 0;
  const MsbEntry part = GetEntry(kMsbParts, partIndex);
  if (GetEntryType(kMsbParts, part) != kMsbPartLinked) return 0;
  const tl_uint32 data = GetPartData(part);
  if (!data) return 0;
  // Takes effect at the first link only; later calls find the size right and change nothing.
  partEventHead_.resize(static_cast<std::size_t>(GetEntryCount(kMsbParts)), -1);
  eventLinkNext_.resize(static_cast<std::size_t>(GetEntryCount(kMsbEvents)), -1);
  eventLinkNext_[static_cast<std::size_t>(eventIndex)] = partEventHead_[static_cast<std::size_t>(partIndex)];
  partEventHead_[static_cast<std::size_t>(partIndex)] = eventIndex;
  return data;
}

void MsbResCap::LinkEvents() {
  for (tl_int32 i = 0; i < GetEventCount(kMsbEventPartLink); ++i) {
    const MsbEntry event = GetEventByIndex(kMsbEventPartLink, i);
    // GetEventByIndex goes by position within the type's run, so the type is read again from the
    // entry itself.
    if (GetEntryType(kMsbEvents, event) != kMsbEventPartLink) continue;
    const tl_uint32 data = ResolveEntryOffset(event, 0x14, 8);
    if (!data) continue;
    // The second word of the data names the part. Both indexes count within the whole section, not
    // within a type.
    LinkEventToPart(ReadS32(data + 4), event.index);
  }
}

// Gives linked and grouped parts their group words: all bits set when the area number is 99 or
// more, otherwise a copy of the words of the part whose index is in their data. Linked parts are
// finished first, so a grouped part that names one copies words already filled in.
void MsbResCap::FillGroupWords() {
  const bool wholeArea = (mapId_ >> 24) >= 99;
  const struct {
    tl_int32 type;
    tl_uint32 indexAt;
  } kinds[] = {{kMsbPartLinked, 0x04}, {kMsbPartGrouped, 0x1C}};
  const std::vector<tl_uint32>& parts = sections_[kMsbParts].entries;
  const tl_int32 partCount = static_cast<tl_int32>(parts.size());
  for (const auto& k : kinds) {
    const MsbTypeIndex& t = parts_[k.type];
    // A type without parts has a negative firstIndex, and the loop does not start.
    for (tl_int32 i = t.firstIndex; i >= 0 && i < t.firstIndex + t.count; ++i) {
      const MsbEntry part{parts[static_cast<std::size_t>(i)], i};
      if (!part || ReadS32(part.offset + 0x04) != k.type) continue;
      tl_uint8* words = image_ + part.offset + kGroupWords;
      if (wholeArea) {
        std::memset(words, 0xFF, 16);
        continue;
      }
      // Asks for enough to hold the index itself: 0x1C + 4 = 0x20 bytes for a grouped part.
      const tl_uint32 data = ResolveEntryOffset(part, 0x5C, k.indexAt + 4);
      if (!data) continue;
      const tl_int32 source = ReadS32(data + k.indexAt);
      if (source < 0 || source >= partCount || !parts[static_cast<std::size_t>(source)]) continue;
      // A part may name itself as the source, so the two ranges can be the same.
      std::memmove(words, image_ + parts[static_cast<std::size_t>(source)] + kGroupWords, 16);
    }
  }
}

void MsbResCap::StoreConnectedMaps() {
  std::vector<tl_int32> maps;
  CollectConnectedMaps(maps);
  if (maps.size() > static_cast<std::size_t>(kMsbMaxConnectedMaps)) {
    TLTrace("MsbResCap: %ls connects %d maps; the first %d are kept", GetName(), static_cast<tl_int32>(maps.size()),
            kMsbMaxConnectedMaps);
    maps.resize(kMsbMaxConnectedMaps);
  }
  connectedCount_ = static_cast<tl_int32>(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const tl_uint32 v = static_cast<tl_uint32>(maps[i]);
    // Turns the decimal form back into a map id: 1002 gives area 10 and block 2, so 0x0A020000.
    // The two low bytes stay 0.
    connectedMaps_[i] = ((v / 100 % 100) << 24) | ((v % 100) << 16);
  }
}

// ---- MsbMan

MsbResCap* MsbMan::LoadMsb(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  // The lambda holds bytes and size by reference, so it is good only while this call runs.
  return LoadCap(name, [&](MsbResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
