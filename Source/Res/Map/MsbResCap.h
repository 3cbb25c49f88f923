// Map layouts (MSB): one capsule per map block, holding the block's layout file as it
// was loaded and the index tables the world code reads it through.
//
// The file is a chain of sections from offset 0. A section header holds a name offset
// (0x04), a count n (0x08) and n offsets (0x0C): the section's entries, then the next
// section (0 ends the chain). Offsets in headers are from the start of the file;
// offsets inside entries are from the start of the entry. The five known sections:
//   "MODEL_PARAM_ST"    type s32 at 0x04, types 0..8,  offsets 0x00, 0x0C
//   "EVENT_PARAM_ST"    type s32 at 0x08, types 0..12, offsets 0x00, 0x10 (id block,
//                       id at 0x08), 0x14 (type data)
//   "POINT_PARAM_ST"    type s32 at 0x04, type 0 only, offsets 0x00, 0x28..0x34,
//                       rotation floats 0x1C, 0x20, 0x24
//   "PARTS_PARAM_ST"    type s32 at 0x04, types 0..11, offsets 0x00, 0x10, 0x58 (id
//                       block, id first), 0x5C (type data), rotation 0x20, 0x24, 0x28,
//                       group words 0x38..0x44
//   "MAPSTUDIO_TREE_ST" offsets 0x0C, 0x1C, 0x2C
//   "ROUTE_PARAM_ST"    no types; move type s32 at 0x04, offsets 0x00, 0x0C (the point
//                       data: eight s16 point indices from byte 40, -1 for none)
// An entry's offset 0x00 leads to its name (8-bit text).
//
// The copy is never given pointers: every stored offset is resolved against the copy
// when it is read. Load checks them once: an offset, count or text that leaves the copy
// (or an entry too short for its section's fields) reads as none from then on, with a
// trace. What load does change in the copy are plain values: rotations become radians,
// and the group words of parts of types 1 and 2 are filled. The lists that the original
// linked through pointers (type-4 events by part, the first entry of each type) are
// entry indices in side arrays.
//
// Event and part types whose data the capsule reads: event 3 (map wind), 4 (link slot,
// then the index of a part at 0x04), 9 (map offset x, y, z); part 1 (list head, then
// a part index at 0x04), 2 (a part index at 0x1C), 11 (connection: area s8 at 0x04,
// block s8 at 0x05). The view below also names event types 5 (object actions), 6
// (generators) and 7 (the colour-wave list).
//
// Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

enum MsbSection : tl_int32 {
  kMsbModels = 0,
  kMsbEvents = 1,
  kMsbRegions = 2,
  kMsbParts = 3,
  kMsbTree = 4,
  kMsbRoutes = 5,
  kMsbSectionCount = 6,
};

enum MsbEventType : tl_int32 {
  kMsbEventMapWind = 3,
  kMsbEventPartLink = 4,
  kMsbEventObjAct = 5,
  kMsbEventGenerator = 6,
  kMsbEventColourWave = 7,
  kMsbEventMapOffset = 9,
  kMsbEventLightMapSpot = 11,
};

enum MsbPartType : tl_int32 {
  kMsbPartLinked = 1,
  kMsbPartGrouped = 2,
  kMsbPartCollision = 5,
  kMsbPartConnection = 11,
};

constexpr tl_int32 kMsbModelTypes = 9;
constexpr tl_int32 kMsbEventTypes = 13;
constexpr tl_int32 kMsbRegionTypes = 1;
constexpr tl_int32 kMsbPartTypes = 12;
constexpr tl_int32 kMsbMaxConnectedMaps = 16;

// Count and first entry of one type: entries of a type are read as `count` consecutive
// places of the section's offset list from `firstIndex` (-1 with no entry).
struct MsbTypeIndex {
  tl_int32 count = 0;
  tl_int32 firstIndex = -1;
};

// One entry of a section: its offset in the copy (0 for none) and its place in the
// section's offset list.
struct MsbEntry {
  tl_uint32 offset = 0;
  tl_int32 index = -1;
  explicit operator bool() const { return offset != 0; }
};

// What the world code reads of a loaded layout: entries by section, type and index,
// their names, ids and type data, the connected maps and the map offset.
class MsbView {
 public:
  MsbView(const MsbView&) = delete;
  MsbView& operator=(const MsbView&) = delete;

  const tl_uint8* GetImage() const { return image_; }
  tl_uint32 GetImageSize() const { return size_; }
  tl_uint32 GetMapId() const { return mapId_; }
  bool HasSection(MsbSection section) const { return sections_[section].present; }

  // Entries by place in the section's offset list (none outside it).
  tl_int32 GetEntryCount(MsbSection section) const;
  MsbEntry GetEntry(MsbSection section, tl_int32 index) const;

  // By type: count 0 and none for a type above the section's limit or an index
  // outside 0 .. count - 1.
  tl_int32 GetModelCount(tl_int32 type) const;
  MsbEntry GetModelByIndex(tl_int32 type, tl_int32 index) const;
  tl_int32 GetEventCount(tl_int32 type) const;
  MsbEntry GetEventByIndex(tl_int32 type, tl_int32 index) const;
  // The first event of the type whose id block holds the id, or none.
  MsbEntry FindEventById(tl_int32 type, tl_int32 id) const;
  tl_int32 GetRegionCount() const { return regions_.count; }
  MsbEntry GetRegionByIndex(tl_int32 index) const;
  tl_int32 GetPartCount(tl_int32 type) const;
  tl_int32 GetPartFirstIndex(tl_int32 type) const;
  MsbEntry GetPartByIndex(tl_int32 type, tl_int32 index) const;
  MsbEntry FindPartById(tl_int32 type, tl_int32 id) const;
  const MsbTypeIndex& GetTypeIndex(MsbSection section, tl_int32 type) const;
  // Routes: the entry of an index (none outside the list), its move type (0 without
  // entry) and its i-th point index (-1 for none, for i outside 0 .. 7 and without point
  // data).
  tl_int32 GetRouteCount() const { return GetEntryCount(kMsbRoutes); }
  MsbEntry GetRouteByIndex(tl_int32 index) const { return GetEntry(kMsbRoutes, index); }
  tl_int32 GetRouteMoveType(MsbEntry route) const;
  bool HasRoutePointData(MsbEntry route) const;
  tl_int16 GetRoutePoint(MsbEntry route, tl_int32 i) const;

  // Reading inside an entry. Each answers none (0, null, -1 or "") when the field or
  // what it leads to is not inside the copy.
  tl_int32 GetEntryType(MsbSection section, MsbEntry entry) const;
  const char* GetEntryName(MsbEntry entry) const;
  tl_uint32 GetEntryField(MsbEntry entry, tl_uint32 offset) const;
  // The offset in the copy that the entry's field at `field` leads to (entry-relative),
  // when at least `need` bytes are there; else 0.
  tl_uint32 ResolveEntryOffset(MsbEntry entry, tl_uint32 field, tl_uint32 need) const;
  // True when a text starting at that offset in the copy ends (its terminator) inside it.
  bool IsTextInImage(tl_uint32 offset) const;
  // Event: id (-1 when none); type data offset in the copy (0 when none).
  tl_int32 GetEventId(MsbEntry event) const;
  tl_uint32 GetEventData(MsbEntry event) const;
  // Part: id (-1 when none); type data offset in the copy (0 when none).
  tl_int32 GetPartId(MsbEntry part) const;
  tl_uint32 GetPartData(MsbEntry part) const;
  // Plain little-endian reads of the copy: 0 outside it.
  tl_int32 ReadS32(tl_uint32 offset) const;
  tl_float32 ReadF32(tl_uint32 offset) const;
  tl_int8 ReadS8(tl_uint32 offset) const;

  // The type-4 events that name a part of type 1: the list's head (an event's place in
  // the events section, or -1 when the list is as the file left it) and each event's
  // successor (-1 ends the list).
  tl_int32 GetPartEventHead(tl_int32 partIndex) const;
  tl_int32 GetEventLinkNext(tl_int32 eventIndex) const;
  // The areas of the connection parts (0 or more, not the block's own), each once, in
  // part order.
  void CollectConnectedAreas(std::vector<tl_int32>& out) const;
  // The same over area * 100 + block, skipping the block's own.
  void CollectConnectedMaps(std::vector<tl_int32>& out) const;
  tl_int32 GetConnectedMapCount() const { return connectedCount_; }
  // AA << 24 | BB << 16, or -1 for a slot not set.
  tl_uint32 GetConnectedMapId(tl_int32 index) const;

  // Identity unless the block has a map-offset event: row-vector 4 x 4 translation
  // matrices (translation in row 3) and their 3 x 4 forms (translation in column 3).
  const tl_float32* GetMapOffset() const { return mapOffset_; }
  const tl_float32* GetMapOffsetInverse() const { return mapOffsetInverse_; }
  const tl_float32* GetMapOffset34() const { return mapOffset34_; }
  const tl_float32* GetMapOffsetInverse34() const { return mapOffsetInverse34_; }

 protected:
  MsbView();
  ~MsbView() {}

  struct Section {
    bool present = false;
    tl_uint32 header = 0;
    std::vector<tl_uint32> entries;  // checked offsets in the copy, 0 for none
  };

  MsbEntry ByType(MsbSection section, tl_int32 type, tl_int32 index) const;

  tl_uint8* image_ = nullptr;
  tl_uint32 size_ = 0;
  Section sections_[kMsbSectionCount];
  MsbTypeIndex models_[kMsbModelTypes];
  MsbTypeIndex events_[kMsbEventTypes];
  MsbTypeIndex regions_;
  MsbTypeIndex parts_[kMsbPartTypes];
  tl_uint32 mapId_ = 0xFFFFFFFFu;
  tl_int32 connectedCount_ = 0;
  tl_uint32 connectedMaps_[kMsbMaxConnectedMaps];
  std::vector<tl_int32> partEventHead_;
  std::vector<tl_int32> eventLinkNext_;
  tl_float32 mapOffset_[16];
  tl_float32 mapOffsetInverse_[16];
  tl_float32 mapOffset34_[12];
  tl_float32 mapOffsetInverse34_[12];
};

class MsbResCap : public ResCap, public MsbView {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  MsbResCap() {}
  ~MsbResCap() override;

  // Reads a layout for the capsule's name (its map id comes from the name). Runs once,
  // for a new capsule; a damaged file is read as far as it holds together.
  void LoadImage(const void* bytes, tl_uint32 size);

  // The linking step of load for one type-4 event (by place in the events section):
  // pushes it onto the front of the list of part `partIndex` and answers the part's type
  // data offset; 0 (nothing linked) when the index leaves the parts section, the part
  // is not of type 1 or has no type data.
  tl_uint32 LinkEventToPart(tl_int32 partIndex, tl_int32 eventIndex);

 private:
  void FreeImage();
  void Reset();
  void WalkSections();
  void ReadSection(MsbSection section, tl_uint32 header, tl_int32 entryCount);
  void BuildMapOffset();
  void LinkEvents();
  void FillGroupWords();
  void StoreConnectedMaps();
};

class MsbMan : public ResKindMan<MsbMan, MsbResCap> {
 public:
  static bool Create() { return CreateInstance(31); }
  static void Destroy() { DestroyInstance(); }

  MsbResCap* LoadMsb(const tl_wchar* name, const void* bytes, tl_uint32 size);
  MsbResCap* FindMsb(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseMsb(MsbResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<MsbMan, MsbResCap>;
  MsbMan() {}
};

}  // namespace NS_ZARN
