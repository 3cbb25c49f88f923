/*
 * Loads the collision of the map parts and keeps it in step with the parts in demand. Loading a
 * block reads its layout into plain records and builds one part per record, each with a low and a
 * high collision that load through their own states. One pass over the blocks sets a target for
 * each part from group masks and the current part; the update pass then moves the parts towards it
 * state by state. Files, physics, drawing, effects and sound go through one installed side object.
 * The records belong to the block and must outlive its parts, which point into them.
 */
#include "Source/Field/WorldHitMan.h"

#include "Source/Sys/GameMan/GameMan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Map/MapName.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

namespace {

// Null until SetHitResSide installs one, and not owned here. While it is null, no file is asked
// for and no system is built.
HitResSide* g_side = nullptr;
// When set, this replaces the reading of the block's own layout in WorldBlockHit::Load. The block
// deletes the result in its Release, so the source must return an object made with new.
HitLayoutSource g_layoutSource = nullptr;
tl_float32 g_reactionInterval = 0.5f;
// When set, this is asked at each hit and the fixed interval above is not used.
MapHitIntervalSource g_intervalSource = nullptr;

// Widens byte by byte and does not decode UTF-8. Going through unsigned char keeps high bytes from
// being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
std::u16string Widen(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Only A to Z fold; all other characters compare as they are, whatever the locale.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Names that go into a file path: letters, digits and "_" only, never empty.
bool IsPlainName(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool AnyCommon(const DrawGroupMask& a, const DrawGroupMask& b) {
  DrawGroupMask m;
  DrawGroupMask::And(&m, a, b);
  return DrawGroupMask::IsNonZero(m);
}

void OrInto(DrawGroupMask& out, const DrawGroupMask& in) {
  for (int i = 0; i < 4; ++i) out.words[i] |= in.words[i];
}

// An id without a name gives an empty string, which HitRes::GetPath takes as a reason to name no
// file.
std::u16string MapNameOf(tl_uint32 mapId) {
  tl_wchar name[16] = {};
  if (!MapNameFromMapId(mapId, name)) return std::u16string();
  return std::u16string(reinterpret_cast<const char16_t*>(name));
}

}  // namespace

// ---- reading the layout

namespace {

// Byte offsets from the start of a part entry. The data at kPartTypeData is reached through
// ResolveEntryOffset, not read in place.
constexpr tl_uint32 kPartModelIndex = 0x0C;
constexpr tl_uint32 kPartPosition = 0x14;
constexpr tl_uint32 kPartRotation = 0x20;
constexpr tl_uint32 kPartDrawGroups = 0x38;
constexpr tl_uint32 kPartDispGroups = 0x48;
constexpr tl_uint32 kPartTypeData = 0x5C;
// This must cover the last read of the collision data in ReadHitPart, two bytes at 0x32, which end
// at 0x34. The connection data likewise ends at 4 + 4 = 8 bytes. A field read further on needs a
// larger size here.
constexpr tl_uint32 kHitDataSize = 0x34;
constexpr tl_uint32 kConnectDataSize = 0x08;
constexpr tl_uint32 kEventPlace = 0x04;

// Joins two bytes, low byte first. The masks drop the sign bits that widening a negative byte
// brings in: F4 01 gives 0x01F4, which is 500, while without them the first byte would overwrite
// the second with ones.
tl_int16 ReadS16(const MsbView& v, tl_uint32 at) {
  return static_cast<tl_int16>((static_cast<tl_uint32>(v.ReadS8(at)) & 0xFFu) |
                               ((static_cast<tl_uint32>(v.ReadS8(at + 1)) & 0xFFu) << 8));
}

tl_uint8 ReadU8(const MsbView& v, tl_uint32 at) { return static_cast<tl_uint8>(v.ReadS8(at)); }

void ReadMask(const MsbView& v, tl_uint32 at, DrawGroupMask* out) {
  for (int i = 0; i < 4; ++i) out->words[i] = static_cast<tl_uint32>(v.ReadS32(at + 4 * static_cast<tl_uint32>(i)));
}

// Fills the record in place and marks it damaged instead of failing, so that the records after it
// keep their indices. A damaged record still becomes a part, but GetPath names no file for it and
// it ends up built without collision.
void ReadHitPart(const MsbView& v, MsbEntry part, HitPartRecord* r) {
  if (!part || v.GetEntryType(kMsbParts, part) != kMsbPartCollision) {
    TLTrace("collision part record %d is missing or of another kind; no collision", part.index);
    r->damaged = true;
    return;
  }
  r->name = v.GetEntryName(part);
  const MsbEntry model = v.GetEntry(kMsbModels, static_cast<tl_int32>(v.GetEntryField(part, kPartModelIndex)));
  if (model) r->modelName = v.GetEntryName(model);
  for (int i = 0; i < 3; ++i) {
    r->position[i] = v.ReadF32(part.offset + kPartPosition + 4 * static_cast<tl_uint32>(i));
    r->rotation[i] = v.ReadF32(part.offset + kPartRotation + 4 * static_cast<tl_uint32>(i));
  }
  ReadMask(v, part.offset + kPartDrawGroups, &r->drawGroups);
  ReadMask(v, part.offset + kPartDispGroups, &r->dispGroups);
  MapPartCommon common;
  const bool hasCommon = ReadMapPartCommon(v, part.index, &common);
  if (hasCommon) {
    r->eventEntityId = common.eventEntityId;
    // The ids narrow to signed bytes, so a stored 0xFF reads as -1. The first eight are the draw
    // parameters; the lantern and the lod parameter follow at 8 and 9.
    for (int i = 0; i < 8; ++i) r->drawParamIds[i] = static_cast<tl_int8>(common.ids[i]);
    r->lanternId = static_cast<tl_int8>(common.ids[8]);
    r->lodParamId = static_cast<tl_int8>(common.ids[9]);
    for (int i = 0; i < 7; ++i) r->commonFlags[i] = common.switches[i];
  }
  // Zero means that the collision data cannot be reached. The fields below then keep their initial
  // values and the record is marked damaged further down.
  const tl_uint32 at = v.ResolveEntryOffset(part, kPartTypeData, kHitDataSize);
  if (at) {
    r->hitFilterId = ReadU8(v, at);
    r->soundSpaceType = ReadU8(v, at + 1);
    r->lightSpotIndex = ReadS16(v, at + 2);
    r->reflectPlaneHeight = v.ReadF32(at + 4);
    ReadMask(v, at + 8, &r->nvmGroups);
    for (int i = 0; i < 3; ++i) r->vagrantEntityIds[i] = v.ReadS32(at + 0x18 + 4 * static_cast<tl_uint32>(i));
    r->mapNameId = ReadS16(v, at + 0x24);
    r->disableStart = ReadU8(v, at + 0x26);
    r->extraFlag = ReadU8(v, at + 0x27);
    r->disableBonfireEntityId = v.ReadS32(at + 0x28);
    r->playRegionId = v.ReadS32(at + 0x2C);
    r->lockCamIds[0] = ReadS16(v, at + 0x30);
    r->lockCamIds[1] = ReadS16(v, at + 0x32);
  }
  if (!hasCommon || !at || !model) {
    r->damaged = true;
    TLTrace("collision part \"%s\": its record is incomplete (common %d, collision data %d, model %d); no collision",
            r->name.c_str(), hasCommon ? 1 : 0, at ? 1 : 0, model ? 1 : 0);
  }
}

}  // namespace

// The caller owns the result. Parts and spots keep one slot per index of the layout, found or not,
// because connection records and parts refer to them by index; connection records are not looked
// up by index, so bad ones are simply left out.
HitLayout* ReadHitLayout(const MsbView& v) {
  HitLayout* out = new HitLayout();
  out->mapId = v.GetMapId();
  const tl_int32 parts = v.GetPartCount(kMsbPartCollision);
  out->parts.resize(static_cast<size_t>(parts > 0 ? parts : 0));
  for (tl_int32 i = 0; i < parts; ++i) ReadHitPart(v, v.GetPartByIndex(kMsbPartCollision, i), &out->parts[static_cast<size_t>(i)]);
  const tl_int32 connects = v.GetPartCount(kMsbPartConnection);
  for (tl_int32 i = 0; i < connects; ++i) {
    const MsbEntry part = v.GetPartByIndex(kMsbPartConnection, i);
    const bool ok = part && v.GetEntryType(kMsbParts, part) == kMsbPartConnection;
    const tl_uint32 at = ok ? v.ResolveEntryOffset(part, kPartTypeData, kConnectDataSize) : 0;
    if (!at) continue;  // names no collision part
    ConnectHitRecord c;
    c.hitIndex = v.ReadS32(at);
    for (int k = 0; k < 4; ++k) c.mapIdBytes[k] = v.ReadS8(at + 4 + static_cast<tl_uint32>(k));
    ReadMask(v, part.offset + kPartDrawGroups, &c.drawGroups);
    ReadMask(v, part.offset + kPartDispGroups, &c.dispGroups);
    out->connects.push_back(c);
  }
  const tl_int32 spots = v.GetEventCount(kMsbEventLightMapSpot);
  out->spots.resize(static_cast<size_t>(spots > 0 ? spots : 0));
  for (tl_int32 i = 0; i < spots; ++i) {
    const MsbEntry e = v.GetEventByIndex(kMsbEventLightMapSpot, i);
    LightSpotRecord& s = out->spots[static_cast<size_t>(i)];
    // A slot without an event stays in place with present false, so that lightSpotIndex still
    // finds the right neighbours.
    s.present = static_cast<bool>(e);
    if (!e) continue;
    s.id = v.GetEventId(e);
    s.number = static_cast<tl_int32>(v.GetEntryField(e, kEventPlace));
    s.name = v.GetEntryName(e);
  }
  return out;
}

void SetHitResSide(HitResSide* side) { g_side = side; }
HitResSide* GetHitResSide() { return g_side; }
void SetHitLayoutSource(HitLayoutSource source) { g_layoutSource = source; }
void SetMapHitReactionInterval(tl_float32 seconds) { g_reactionInterval = seconds; }
void SetMapHitReactionIntervalSource(MapHitIntervalSource source) { g_intervalSource = source; }

// The listed ids have a fixed group whatever low and main say. Any other id, such as 8 or 10, gets
// 26 for the high collision, and for the low one 28 while it is main and 27 while it is not.
tl_int32 GetHitCollisionGroup(tl_uint8 id, bool low, bool main) {
  switch (id) {
    case 9: return 29;
    case 11: case 19: return 30;
    case 16: return 34;
    case 18: return 39;
    case 22: return 31;
    case 12: case 13: case 14: case 15: case 17: case 20: case 21: case 23: return 32;
    default: return !low ? 26 : (main ? 28 : 27);
  }
}

namespace {

// Fill and edge per hit_filter_id with a colour of its own: 9, 11 to 21, 23.
struct DebugColourPair {
  tl_uint8 id;
  tl_float32 fill[4];
  tl_float32 edge[4];
};
constexpr DebugColourPair kDebugColours[] = {
    {9, {0.2f, 0.2f, 0.8f, 0.35f}, {0.3f, 0.3f, 1.0f, 0.8f}},   {11, {0.8f, 0.2f, 0.2f, 0.35f}, {1.0f, 0.3f, 0.3f, 0.8f}},
    {12, {0.8f, 0.5f, 0.1f, 0.35f}, {1.0f, 0.6f, 0.2f, 0.8f}},  {13, {0.7f, 0.7f, 0.1f, 0.35f}, {0.9f, 0.9f, 0.2f, 0.8f}},
    {14, {0.4f, 0.8f, 0.1f, 0.35f}, {0.5f, 1.0f, 0.2f, 0.8f}},  {15, {0.1f, 0.7f, 0.4f, 0.35f}, {0.2f, 0.9f, 0.5f, 0.8f}},
    {16, {0.1f, 0.7f, 0.7f, 0.35f}, {0.2f, 0.9f, 0.9f, 0.8f}},  {17, {0.1f, 0.4f, 0.8f, 0.35f}, {0.2f, 0.5f, 1.0f, 0.8f}},
    {18, {0.5f, 0.1f, 0.8f, 0.35f}, {0.6f, 0.2f, 1.0f, 0.8f}},  {19, {0.8f, 0.1f, 0.6f, 0.35f}, {1.0f, 0.2f, 0.8f, 0.8f}},
    {20, {0.6f, 0.4f, 0.3f, 0.35f}, {0.8f, 0.5f, 0.4f, 0.8f}},  {21, {0.5f, 0.5f, 0.5f, 0.35f}, {0.8f, 0.8f, 0.8f, 0.8f}},
    {23, {0.9f, 0.9f, 0.9f, 0.35f}, {1.0f, 1.0f, 1.0f, 0.8f}},
};
constexpr tl_float32 kDefaultFill[4] = {0.3f, 0.3f, 0.3f, 0.35f};
constexpr tl_float32 kDefaultEdge[4] = {0.6f, 0.6f, 0.6f, 0.8f};
constexpr tl_float32 kLowFill[4] = {0.045f, 0.0f, 0.3f, 0.5f};
constexpr tl_float32 kLowEdge[4] = {0.045f, 0.15f, 0.0f, 0.5f};
constexpr tl_float32 kHighFill[4] = {0.0f, 0.2f, 0.4f, 0.5f};
constexpr tl_float32 kHighEdge[4] = {0.3f, 0.0f, 0.0f, 0.5f};

}  // namespace

// The results point into constant tables, so callers may keep them and must not free them. An id
// without an entry, such as 10 or 22, keeps the default pair.
void GetHitDebugColours(tl_uint8 hitFilterId, const tl_float32** fill, const tl_float32** edge) {
  *fill = kDefaultFill;
  *edge = kDefaultEdge;
  for (const DebugColourPair& p : kDebugColours)
    if (p.id == hitFilterId) {
      *fill = p.fill;
      *edge = p.edge;
    }
}

void GetHitFixedDebugColours(bool low, const tl_float32** fill, const tl_float32** edge) {
  *fill = low ? kLowFill : kHighFill;
  *edge = low ? kLowEdge : kHighEdge;
}

// ---- HitInfo

void HitInfo::Init(const HitLayout* layout, tl_int32 index, tl_int32 areaSlot, tl_int32 blockSlot) {
  // Keeps the layout pointer and later takes pointers to its connection records, so the layout
  // must neither be freed nor have its connections changed while this object is in use.
  layout_ = layout;
  index_ = static_cast<tl_int16>(index);
  areaSlot_ = static_cast<tl_int8>(areaSlot);
  blockSlot_ = static_cast<tl_int8>(blockSlot);
  connects_.clear();
  lightSpotEntityId_ = -1;
  floor_ = flags_ = 0;
  const HitPartRecord& r = GetRecord();
  drawGroups_ = r.drawGroups;
  dispGroups_ = r.dispGroups;
  const tl_uint8 id = r.hitFilterId;
  // Ids 0 to 8, 10, 17 and those above 23 count as floor. A floor with an empty draw or display
  // mask gets group 0, since an empty mask has nothing in common with any other and the part could
  // never be picked by it.
  if (id < 9 || id > 23 || id == 10 || id == 17) {
    floor_ = 1;
    if (!DrawGroupMask::IsNonZero(drawGroups_)) drawGroups_.words[0] = 1;
    if (!DrawGroupMask::IsNonZero(dispGroups_)) dispGroups_.words[0] = 1;
    if (layout->mapId == 0x0A010000u) {
      // Within this one map, two floor parts picked by name get the lowest flag bit. The compare
      // ignores case.
      const std::u16string n = Widen(r.name);
      if (EqualNoCase(n, u"h1063B1") || EqualNoCase(n, u"h1064B1")) flags_ |= 1;
    }
  }
  naviGroups_ = r.nvmGroups;
  // Inserting at the front leaves the connections in the reverse of their layout order. One part
  // may have several.
  for (const ConnectHitRecord& c : layout->connects)
    if (c.hitIndex == index) connects_.insert(connects_.begin(), &c);
  if (r.lightSpotIndex != -1 && r.lightSpotIndex >= 0 && r.lightSpotIndex < static_cast<tl_int32>(layout->spots.size()) &&
      layout->spots[r.lightSpotIndex].present) {
    // Ids 0 to 9999 are moved into a range per map: id 25 in map 0x0A010000 has the second byte 1
    // and becomes 10025. A second byte above 2 counts as 0, so the largest result is 29999, which
    // still fits in 16 bits. BlockStep treats that byte the same way when it names the texture
    // file.
    tl_int32 spotId = static_cast<tl_int16>(layout->spots[r.lightSpotIndex].id & 0xFFFF);
    if (spotId >= 0 && spotId <= 9999) {
      const tl_int32 bb = (layout->mapId >> 16) & 0xFF;
      spotId += 10000 * (bb <= 2 ? bb : 0);
    }
    lightSpotEntityId_ = static_cast<tl_int16>(spotId);
  }
}

void HitInfo::Clear() { connects_.clear(); }

// ---- HitRes

void HitRes::Init(HitInfo* info, HitIns* owner, bool low) {
  // Both pointers are kept, not owned, so the info and the owning part must stay at the same
  // address for the life of this object. The value 0xFF in requested_ means that no state change
  // is pending.
  info_ = info;
  owner_ = owner;
  state_ = 0;
  requested_ = 0xFF;
  flags_ = static_cast<tl_uint16>(kMain | (low ? kLow : 0));
  time_ = 0;
  file_ = system_ = nullptr;
}

// Returns false and leaves the output alone when the record is damaged, the model name has
// characters unfit for a path, or the map has no name.
bool HitRes::GetPath(std::u16string* out) const {
  const HitPartRecord& r = info_->GetRecord();
  std::string model = r.modelName;
  if (r.damaged || !IsPlainName(model)) return false;
  const std::u16string map = MapNameOf(info_->GetMapId());
  if (map.empty()) return false;
  // A short model name gets the first byte of the map id as a suffix: h1063B1 in map 0x0A010000
  // has seven characters and becomes h1063B1A10.
  if (model.size() < 8) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "A%02d", static_cast<int>((info_->GetMapId() >> 24) & 0xFF));
    model += suffix;
  }
  std::u16string path = u"hkxbnd:/" + map + u"/";
  // The low file has the same name with its first letter replaced by l, so h1063B1A10 turns into
  // l1063B1A10. The name is known not to be empty here, so cutting one character off is allowed.
  if (IsLow()) {
    path += u'l';
    path += Widen(model.substr(1));
  } else {
    path += Widen(model);
  }
  path += u".hkx";
  *out = path;
  return true;
}

// Runs one state per call. A state asked for in one call is entered at the start of the next,
// which also resets the time; asking for the current state changes nothing. The way up is idle,
// request, loading, loaded, build, built, and the way down is unbuild, release file, idle.
// SetTargetReady decides the direction.
void HitRes::Step(tl_float32 dt) {
  if (requested_ != 0xFF && requested_ != static_cast<tl_uint8>(state_)) {
    state_ = static_cast<tl_int8>(requested_);
    time_ = 0;
  }
  requested_ = 0xFF;
  time_ += dt;
  HitResSide* side = g_side;
  switch (state_) {
    case kIdle:
      if (IsTargetReady()) RequestState(kRequest);
      break;
    case kRequest: {
      std::u16string path;
      if (!GetPath(&path)) {
        // No file can be named: the part counts as built, without collision, so that
        // loading does not wait on it.
        TLTrace("collision part \"%s\": no collision file can be named for it; no collision", info_->GetName());
        RequestState(kBuilt);
        break;
      }
      file_ = side ? side->RequestFile(reinterpret_cast<const tl_wchar*>(path.c_str()), 1) : nullptr;
      RequestState(kLoading);
      break;
    }
    case kLoading:
      // A target withdrawn during loading sends the file back without waiting for it to finish.
      if (!IsTargetReady())
        RequestState(kReleaseFile);
      else if (file_ && side && side->IsFileLoaded(file_))
        RequestState(kLoaded);
      break;
    case kLoaded:
      // The target may have changed since the file was found loaded, so it is tested again before
      // anything is built.
      RequestState(IsTargetReady() ? kBuild : kReleaseFile);
      break;
    case kReleaseFile:
      if (file_ && side) side->ReleaseFile(file_);
      file_ = nullptr;
      RequestState(kIdle);
      break;
    case kBuild:
      if (side && file_) system_ = side->BuildSystem(file_, owner_);
      // The system gets its place and its collision group here, before HitIns switches it on in
      // the physics world.
      if (system_) {
        const HitPartRecord& r = info_->GetRecord();
        side->SetSystemTransform(system_, r.position, r.rotation);
        side->SetSystemGroup(system_, info_->GetCollisionGroup(IsLow(), IsMain()));
      }
      // Built is reached even when no system came out of it. Code that needs the system must
      // therefore test GetSystem as well as IsBuilt.
      RequestState(kBuilt);
      break;
    case kBuilt:
      if (!IsTargetReady()) RequestState(kUnbuild);
      break;
    case kUnbuild:
      // The system goes first, and the file it was built from is released in the next state.
      Unbuild();
      RequestState(kReleaseFile);
      break;
    default:
      break;
  }
}

void HitRes::Unbuild() {
  if (system_ && g_side) g_side->ReleaseSystem(system_);
  system_ = nullptr;
}

// Can be called on each update, since an unchanged value returns early. Before a system exists
// only the flag changes, and the build step reads it when it sets the group.
void HitRes::SetMain(bool main) {
  if (main == IsMain()) return;
  flags_ = static_cast<tl_uint16>(main ? (flags_ | kMain) : (flags_ & ~kMain));
  ApplyGroup();
}

void HitRes::ApplyGroup() {
  if (system_ && g_side) g_side->SetSystemGroup(system_, info_->GetCollisionGroup(IsLow(), IsMain()));
}

// Lets go of the system and the file at once, without passing through the states. The state itself
// is not reset, so this belongs at the end of the object's life.
void HitRes::ReleaseAll() {
  Unbuild();
  if (file_ && g_side) g_side->ReleaseFile(file_);
  file_ = nullptr;
}

// Idle alone is not enough: the side is asked whether the file is still held under its path. A
// part for which no path can be named has nothing to wait for and counts as released.
bool HitRes::IsFileReleased() const {
  if (state_ != kIdle) return false;
  std::u16string path;
  if (!GetPath(&path) || !g_side) return true;
  return !g_side->IsFileHeld(reinterpret_cast<const tl_wchar*>(path.c_str()));
}

// ---- HitIns

::TLRF::TLRuntimeClass* GetFieldInsBaseClass() { return ::TLRF::TLGetRuntimeClassOf<FieldInsBase>(); }
TL_REGISTER_RUNTIME_CLASS(FieldInsBase, "FieldInsBase");

// The two collisions keep pointers to info_ and to this object, so a part must not be copied or
// moved once constructed. WorldBlockHit builds its parts directly in their final memory for that
// reason.
HitIns::HitIns(tl_int32 blockSlot, tl_int32 areaSlot, const HitLayout* layout, tl_int32 handle, tl_int32 index)
    : FieldInsBase(handle) {
  info_.Init(layout, index, areaSlot, blockSlot);
  low_.Init(&info_, this, true);
  high_.Init(&info_, this, false);
  // The in-world flag starts set even for a part that starts disabled. The first Update sees the
  // difference and clears it.
  flags_ = kInWorld | kDispSource;
  if (!info_.IsStartDisabled()) flags_ |= kEnabled;
  if (info_.IsNotFilter8()) flags_ |= kLowOnly;
  AddDebugItem();
}

HitIns::~HitIns() {
  RemoveDebugItem();
  high_.ReleaseAll();
  low_.ReleaseAll();
  info_.Clear();
}

// Switches only what is built at this moment. A system built later is switched on in Update, when
// the state machine first finds it built.
void HitIns::EnableBuilt(void* world, bool on) {
  HitRes* res[2] = {&low_, &high_};
  for (HitRes* r : res)
    if (r->IsBuilt() && r->GetSystem() && g_side) g_side->EnableSystem(r->GetSystem(), world, on);
}

// First brings the in-world flag in line with the enabled and reload flags, then steps both
// collisions, then moves the state. As the steps run before the switch, a target passed on through
// ready is acted on at the next update.
void HitIns::Update(tl_float32 dt, void* world) {
  const bool wanted = IsEnabled() && !IsReloading();
  if (wanted != IsInWorld()) {
    SetFlag(kInWorld, wanted);
    EnableBuilt(world, wanted);
  }
  low_.Step(dt);
  high_.Step(dt);
  // A part under reload wants neither target, so it walks down to state 0 and gives its files
  // back, whatever target_ says.
  const bool wantLow = !IsReloading() && target_ == 2;
  const bool wantFull = !IsReloading() && target_ == 4;
  auto ready = [this](bool lo, bool hi) {
    low_.SetTargetReady(lo);
    high_.SetTargetReady(hi);
  };
  auto enable = [&](HitRes& r) {
    if (IsInWorld() && r.GetSystem() && g_side) g_side->EnableSystem(r.GetSystem(), world, true);
  };
  // Target 4 leads through 0, 1, 2, 3 and 4, with the low collision first and the high one on top
  // of it. Falling from 4 to target 0 leads through 5, 2, 6, 7 and 0. States 0, 2 and 4 are the
  // ones a part can rest in.
  switch (state_) {
    case 0:
      if (wantLow || wantFull) {
        ready(true, false);
        state_ = 1;
      } else {
        ready(false, false);
      }
      break;
    case 1:
      low_.SetMain(true);
      // A low collision that has begun to load is seen through until it is built, even if the
      // target is gone by then. Only after that does the part turn back.
      if (!low_.IsBuilt()) {
        ready(true, false);
      } else if (!wantLow && !wantFull) {
        ready(false, false);
        state_ = 0;
      } else {
        // The system was built after the last change of the in-world flag, so it is switched on
        // here, unless the part is out of the world.
        enable(low_);
        ready(true, false);
        state_ = 2;
      }
      break;
    case 2:
      // Coming down from the high collision, the low one becomes main again in the same update
      // that withdraws the high one. The high system is released by a later step, so the low one
      // has its group back before that.
      low_.SetMain(true);
      if (wantLow) {
        ready(true, false);
      } else if (wantFull) {
        ready(true, true);
        state_ = 3;
      } else {
        ready(true, false);
        state_ = 6;
      }
      break;
    case 3:
      // As in state 1, loading is finished before a changed target is looked at.
      if (!high_.IsBuilt()) {
        ready(true, true);
      } else if (wantLow) {
        ready(true, true);
        state_ = 5;
      } else if (wantFull) {
        enable(high_);
        ready(true, true);
        state_ = 4;
      } else {
        ready(true, false);
        state_ = 2;
      }
      break;
    case 4:
      // With the high collision in use the low one stays built but gives up its main group.
      low_.SetMain(false);
      ready(true, true);
      if (wantLow || !wantFull) state_ = 5;
      break;
    case 5:
      // Keeps both collisions for one more update; state 2 then decides what goes.
      ready(true, true);
      state_ = 2;
      break;
    case 6:
      ready(true, false);
      state_ = 7;
      break;
    case 7:
      ready(false, false);
      state_ = 0;
      break;
    default:
      break;
  }
}

void HitIns::DrawDebug() {
  HitResSide* side = g_side;
  // Each collision can be drawn twice, once in the colours of its filter id and once in the fixed
  // colours for low or high. Parts without a system are passed over.
  HitRes* res[2] = {&low_, &high_};
  for (HitRes* r : res) {
    if (!side || !r->IsBuilt() || !r->GetSystem()) continue;
    const tl_float32* fill = nullptr;
    const tl_float32* edge = nullptr;
    if (debugFlags_ & (kDispAabb | kColourRefresh)) {
      GetHitDebugColours(info_.GetRecord().hitFilterId, &fill, &edge);
      side->DrawSystem(r->GetSystem(), fill, edge);
    }
    const tl_uint8 fixed = r->IsLow() ? (kDispLoHitRigid | kForceLow) : (kDispHiHitRigid | kForceHigh);
    if (debugFlags_ & fixed) {
      GetHitFixedDebugColours(r->IsLow(), &fill, &edge);
      side->DrawSystem(r->GetSystem(), fill, edge);
    }
  }
  // A colour refresh asks for a single drawing, so the flag is used up here.
  SetDebugFlag(kColourRefresh, false);
}

// Only resting states can count as settled, and in state 4 a part that has no use for a high
// collision is not held up by it.
bool HitIns::IsBackreadSettled() const {
  switch (state_) {
    case 0: return true;
    case 2: return low_.IsBuilt();
    case 4: return low_.IsBuilt() && (IsLowOnly() || high_.IsBuilt());
    default: return false;
  }
}

bool HitIns::IsFileReleased() const {
  if (state_ != 0) return false;
  return low_.IsFileReleased() || high_.IsFileReleased();
}

// Level 1 asks for the low collision, 2 for the full one and 3 for none. A low-only part gets
// target 2 at level 2 as well. Any other level leaves the target as it was.
void HitIns::SetTargetFromLevel(tl_int32 level) {
  if (level == 1) target_ = 2;
  else if (level == 2) target_ = IsLowOnly() ? 2 : 4;
  else if (level == 3) target_ = 0;
}

// ---- export

std::string BuildHitExportText(const HitInfo& src, const char* dstName) {
  // Writes one line per value as a key, a comma and the value in quotes. The values come from the
  // record as it was read, so changes made by HitInfo::Init, such as the group given to an empty
  // mask, do not show.
  const HitPartRecord& r = src.GetRecord();
  std::string out;
  char line[200];
  auto add = [&](const char* key, const char* value) {
    std::snprintf(line, sizeof line, "%s, \"%s\"\n", key, value);
    out += line;
  };
  auto addInt = [&](const char* key, int v) {
    char value[16];
    std::snprintf(value, sizeof value, "%d", v);
    add(key, value);
  };
  // Writes all 128 groups, set or not. Group 37 is bit 5 of word 1, so a set bit gives the key
  // draw_group1 with the value 1,group37.
  auto addGroups = [&](const char* label, const DrawGroupMask& m) {
    static const char* const kSuffix[4] = {"", "1", "2", "3"};
    for (int g = 0; g < 128; ++g) {
      char key[32], value[32];
      std::snprintf(key, sizeof key, "%s%s", label, kSuffix[g / 32]);
      std::snprintf(value, sizeof value, "%d,group%d", static_cast<int>((m.words[g / 32] >> (g % 32)) & 1u), g);
      add(key, value);
    }
  };
  add("PARTS_NAME", dstName ? dstName : r.name.c_str());
  addGroups("draw_group", r.drawGroups);
  addGroups("disp_group", r.dispGroups);
  addInt("common_parts_param_event_id", r.eventEntityId);
  static const char* const kIds[8] = {"common_parts_light_id",     "common_parts_fog_id",
                                      "common_parts_lightscattering_id", "common_parts_lensflare_id",
                                      "common_parts_shadow_id",    "common_parts_dof_id",
                                      "common_parts_tone_map_id",  "common_parts_tone_correct_id"};
  for (int i = 0; i < 8; ++i) addInt(kIds[i], r.drawParamIds[i]);
  addInt("common_parts_lantern_id", r.lanternId);
  addInt("common_parts_lod_param_id", r.lodParamId);
  static const char* const kFlags[7] = {"common_parts_is_shadow_src",        "common_parts_is_shadow_dst",
                                        "common_parts_is_shadow_only",       "common_parts_draw_by_reflect_cam",
                                        "common_parts_draw_only_reflect_cam", "common_parts_is_use_depth_bias_float",
                                        "common_parts_disable_point_light_effect"};
  for (int i = 0; i < 7; ++i) addInt(kFlags[i], r.commonFlags[i]);
  addInt("hit_parts_param__hit_filter_id", r.hitFilterId);
  static const char* const kSpaces[5] = {"sound_space_type_field", "sound_space_type_room_small",
                                         "sound_space_type_room_middle", "sound_space_type_room_large",
                                         "sound_space_type_room_extralarge"};
  // A type beyond the table is written as an empty value.
  add("hit_parts_param_sound_space_type", r.soundSpaceType < 5 ? kSpaces[r.soundSpaceType] : "");
  const HitLayout* layout = src.GetLayout();
  const tl_int32 spot = r.lightSpotIndex;
  // The index must lie in the table and the event must have been found; otherwise the value is -1.
  // A valid spot is written as its number and name.
  if (spot >= 0 && spot < static_cast<tl_int32>(layout->spots.size()) && layout->spots[spot].present) {
    char value[96];
    std::snprintf(value, sizeof value, "%d : %s", layout->spots[spot].number, layout->spots[spot].name.c_str());
    add("hit_parts_param_EvnLightMapSpot_Idx", value);
  } else {
    add("hit_parts_param_EvnLightMapSpot_Idx", "-1");
  }
  {
    char value[32];
    std::snprintf(value, sizeof value, "%f", static_cast<double>(r.reflectPlaneHeight));
    add("hit_parts_param__reflect_plane_height", value);
  }
  addGroups("nvm_group", r.nvmGroups);
  {
    char value[48];
    std::snprintf(value, sizeof value, "%d,%d,%d", r.vagrantEntityIds[0], r.vagrantEntityIds[1], r.vagrantEntityIds[2]);
    add("hit_parts_param_item_vagrant_event_entity_id", value);
  }
  addInt("hit_parts_param_mapname_id", r.mapNameId);
  addInt("hit_parts_param_disable_start", r.disableStart);
  addInt("hit_parts_param_disable_bonfire_event_entity_id", r.disableBonfireEntityId);
  addInt("hit_parts_param_play_region_id", r.playRegionId);
  {
    char value[32];
    std::snprintf(value, sizeof value, "%d,%d", r.lockCamIds[0], r.lockCamIds[1]);
    add("hit_parts_param_lock_cam_id", value);
  }
  return out;
}

// Returns false without writing when no export path can be formed or no side is installed.
bool WriteHitExport(const HitInfo& src, const char* dstName, const std::string& fileName) {
  const std::string path = WorldMapManImp::ExportPath(fileName);
  if (path.empty() || !g_side) return false;
  return g_side->WriteTextFile(path.c_str(), BuildHitExportText(src, dstName));
}

// ---- the map-hit reaction

void PlayMapHitReaction(HitIns* target, MapHitRecord* record) {
  if (!record) return;
  // A negative timer lets the reaction play at once. Otherwise the timer must be past the
  // interval, and exactly equal is still too early. It is only read and reset here, so its owner
  // has to advance it.
  const tl_float32 t = record->reactionTimer;
  const tl_float32 interval = g_intervalSource ? g_intervalSource() : g_reactionInterval;
  if (t >= 0.0f && !(t > interval)) return;
  static const tl_int32 kKindToT[4] = {0, 2, 1, 2};
  // A k outside the table counts as 0.
  const tl_int32 t10 = record->k >= 0 && record->k < 4 ? kKindToT[record->k] : 0;
  // Packs the fields into decimal places. With a 5, k 1 and b 3 the table gives 2, so x is 5000000
  // + 20000 + 3000 = 5023000. An effect variation of 7 makes the effect 105023007, and a sound
  // variation of 7 makes the sound z005023007. The remainders keep each field within its own
  // digits.
  const tl_int32 x = (record->a % 100) * 1000000 + (t10 % 10) * 10000 + (record->b % 10) * 1000;
  if (g_side) {
    (void)target;
    g_side->PlayEffect(100000000 + x + record->variationEffect % 100, record->position, record->angles);
    char sound[16];
    std::snprintf(sound, sizeof sound, "z%09d", x + record->variationSound % 100);
    g_side->PlaySound(sound, record->position);
  }
  record->reactionTimer = 0.0f;
}

// ---- WorldBlockHit

void WorldBlockHit::Load() {
  // Starting with Release makes a second Load replace the first one.
  Release();
  if (!block_) return;
  HitLayout* layout = nullptr;
  if (g_layoutSource) {
    layout = g_layoutSource(*block_);
  } else if (block_->IsLocked() && block_->GetLayout()) {
    layout = ReadHitLayout(*block_->GetLayout());
  }
  if (!layout) return;
  ownLayout_ = layout;
  layout_ = layout;
  const tl_int32 n = static_cast<tl_int32>(layout->parts.size());
  // A layout without parts is kept, but no instances, id pairs or texture slots are made for it.
  if (n == 0) return;
  void* mem = WorldFeatureAlloc(sizeof(HitIns) * static_cast<tl_size>(n), 4);
  if (!mem) return;
  ins_ = static_cast<HitIns*>(mem);
  EntityIdMultimap ids;
  for (tl_int32 i = 0; i < n; ++i) {
    // The handle carries the block slot and the index in the layout, which GetInsByHandle takes
    // apart again.
    const tl_int32 handle = MakeFeatureHandle(GetBlockSlot(), i);
    new (&ins_[i]) HitIns(GetBlockSlot(), GetAreaSlot(), layout, handle, i);
    // The count grows with each finished part, so it never covers memory that holds no part yet.
    insCount_ = i + 1;
    // Parts with a negative entity id cannot be found by id. Several parts may share one id, hence
    // the multimap.
    if (layout->parts[i].eventEntityId >= 0) ids.emplace(layout->parts[i].eventEntityId, handle);
  }
  pairs_ = MakeEntityIdPairs(ids, &pairCount_);
  const tl_int32 g = static_cast<tl_int32>(layout->spots.size());
  if (g > 0) {
    gi_ = static_cast<GiTextureSlot*>(WorldFeatureAlloc(sizeof(GiTextureSlot) * static_cast<tl_size>(g), 4));
    // If the memory is not available the count stays 0, and the loops over the slots do nothing.
    if (gi_) {
      for (tl_int32 k = 0; k < g; ++k) new (&gi_[k]) GiTextureSlot();
      giCount_ = g;
    }
  }  if (debugNode_) RenameExport();
}

void WorldBlockHit::Release() {
  // Goes back to the empty state and may be called when nothing is loaded. Texture files still
  // held are given back before their slots are freed.
  for (tl_int32 k = 0; k < giCount_; ++k) {
    if (gi_[k].file && g_side) g_side->ReleaseFile(gi_[k].file);
    gi_[k] = GiTextureSlot();
  }
  WorldFeatureFree(gi_);
  gi_ = nullptr;
  giCount_ = 0;
  WorldFeatureFree(pairs_);
  pairs_ = nullptr;
  pairCount_ = 0;
  // The parts were built in raw memory, so their destructors are called by hand before it is
  // freed. They release the systems and files.
  for (tl_int32 i = 0; i < insCount_; ++i) ins_[i].~HitIns();
  WorldFeatureFree(ins_);
  ins_ = nullptr;
  insCount_ = 0;
  // The layout goes last because the parts destroyed above point into its records.
  delete ownLayout_;
  ownLayout_ = nullptr;
  layout_ = nullptr;
}

// ---- WorldHitManImp

WorldHitManImp* WorldHitManImp::instance_ = nullptr;
DbgMenuItemNode* WorldHitManImp::debugParent_ = nullptr;
bool WorldHitManImp::lowDebugDisplay = false;
bool WorldHitManImp::highDebugDisplay = false;
tl_int32 WorldHitManImp::GetDisplayMode() {
  const GameMan* game = GameMan::GetInstance();
  // Without a game object the result is -1, which turns on neither of the forced displays in
  // Update.
  return game ? game->altMode : -1;
}

WorldHitManImp::WorldHitManImp(WorldInfo* world) : WorldFeatureMan<WorldAreaHit, WorldBlockHit>(world) {
  BuildDebugNode();
}

WorldHitManImp::~WorldHitManImp() {
  ReleaseAllBlocks();
  for (tl_int32 s = 0; s < blockCount_; ++s) blocks_[s].RemoveDebugNode();
  RemoveDebugNode();
}

// Areas and blocks are searched in order and the first match wins. CollectHandlesByEntityId serves
// callers that need all parts sharing an id.
tl_int32 WorldHitManImp::FindHandleByEntityId(tl_int32 entityId) {
  for (tl_int32 a = 0; a < areaCount_; ++a)
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      const tl_int32 h = areas_[a].GetBlockPart(b)->FindHandle(entityId);
      if (h != kNoFeatureHandle) return h;
    }
  return kNoFeatureHandle;
}

HitIns* WorldHitManImp::GetInsByHandle(tl_int32 handle) {
  // Negative handles stand for no part. The block slot is cut to eight bits before the lookup.
  if (handle < 0) return nullptr;
  return GetIns(static_cast<tl_uint8>(FeatureHandleBlock(handle)), FeatureHandleIndex(handle));
}

HitIns* WorldHitManImp::GetIns(tl_int32 blockSlot, tl_int32 index) {
  WorldBlockHit* b = GetBlockPart(blockSlot);
  return b ? b->GetIns(index) : nullptr;
}

// Appends to the output without clearing it and returns how many handles it added. The search ends
// with the first area that has a match, after all blocks of that area.
tl_int32 WorldHitManImp::CollectHandlesByEntityId(tl_int32 entityId, std::vector<tl_int32>& out) {
  tl_int32 total = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    tl_int32 inArea = 0;
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      const WorldBlockHit& block = *areas_[a].GetBlockPart(b);
      const EntityIdPair* pairs = block.GetPairs();
      // This binary search relies on the pairs being sorted by entity id.
      tl_int32 lo = 0, hi = block.GetPairCount() - 1, found = -1;
      while (lo <= hi) {
        const tl_int32 mid = (lo + hi) / 2;
        if (pairs[mid].entityId == entityId) {
          found = mid;
          break;
        }
        if (pairs[mid].entityId < entityId) lo = mid + 1;
        else hi = mid - 1;
      }
      if (found < 0) continue;
      // The search may land anywhere in a run of equal ids, so both sides are walked. For the ids
      // 10, 20, 20, 20, 30 it lands on position 2, adds the handles at 2, 1 and 3, and counts 3.
      tl_int32 n = 1;
      out.push_back(pairs[found].handle);
      for (tl_int32 i = found - 1; i >= 0 && pairs[i].entityId == entityId; --i, ++n) out.push_back(pairs[i].handle);
      for (tl_int32 i = found + 1; i < block.GetPairCount() && pairs[i].entityId == entityId; ++i, ++n)
        out.push_back(pairs[i].handle);
      inArea += n;
    }
    total += inArea;
    if (inArea > 0) break;
  }
  return total;
}

// Unlike the handle search this clears the output first, so an absent block gives an empty list.
// The ids come out sorted and without duplicates, and negative ones are left out.
void WorldHitManImp::CollectVagrantEntityIds(tl_int32 blockSlot, std::vector<tl_int32>& out) {
  out.clear();
  WorldBlockHit* b = GetBlockPart(blockSlot);
  if (!b) return;
  for (tl_int32 i = 0; i < b->GetInsCount(); ++i)
    for (tl_int32 id : b->GetIns(i)->GetInfo().GetRecord().vagrantEntityIds)
      if (id >= 0 && std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  std::sort(out.begin(), out.end());
}

// Returns the first part in index order that shares a group with the mask, or null.
HitIns* WorldHitManImp::FindInsByNaviGroups(tl_int32 blockIndex, const DrawGroupMask& mask) {
  WorldBlockHit* b = GetBlockPart(blockIndex);
  if (!b) return nullptr;
  for (tl_int32 i = 0; i < b->GetInsCount(); ++i)
    if (AnyCommon(b->GetIns(i)->GetInfo().GetNaviGroups(), mask)) return b->GetIns(i);
  return nullptr;
}

// True as well when no block has any parts.
bool WorldHitManImp::IsAllReady() {
  for (tl_int32 s = 0; s < blockCount_; ++s)
    for (tl_int32 i = 0; i < blocks_[s].GetInsCount(); ++i)
      if (!blocks_[s].GetIns(i)->IsBackreadSettled()) return false;
  return true;
}

tl_int32 WorldHitManImp::GetLockCamSlot(tl_int32 blockSlot) {
  WorldBlockHit* b = GetBlockPart(blockSlot);
  return b ? b->lockCamSlot : 0;
}

bool WorldHitManImp::SetLockCamSlot(tl_int32 blockSlot, tl_int32 value) {
  WorldBlockHit* b = GetBlockPart(blockSlot);
  if (!b) return false;
  b->lockCamSlot = value;
  return true;
}

// The block's slot selects which of the part's camera ids applies. Without a part the answer is
// -1, and a block that cannot be found counts as slot 0.
tl_int32 WorldHitManImp::GetLockCamParamId(const HitIns* part) {
  return part ? part->GetInfo().GetLockCamId(GetLockCamSlot(part->GetInfo().GetBlockSlot())) : -1;
}

tl_int32 WorldHitManImp::FindLoadedBlockSlot(tl_uint32 mapId) const {
  for (tl_int32 s = 0; s < blockCount_; ++s) {
    const WorldBlockInfo* info = blocks_[s].GetBlockInfo();
    // Only the upper two bytes of the map id count, so 0x0A010000 also finds 0x0A010001. Blocks
    // that are not locked are skipped.
    if (info && info->IsLocked() && (info->GetMapId() & 0xFFFF0000u) == (mapId & 0xFFFF0000u)) return s;
  }
  return -1;
}

void WorldHitManImp::SetCurrentHit(HitIns* part) {
  // Setting the same part again must not push it into previous_, or the part before it would be
  // lost.
  if (part == current_) return;
  previous_ = current_;
  current_ = part;
}

// Both arrays are indexed by block slot and need an entry for each block of the world, not just of
// this area, because a connection can add to any block. Bits are only added to the output, so the
// caller clears it beforehand.
void WorldHitManImp::PropagateDispGroups(tl_int32 area, const DrawGroupMask* in, DrawGroupMask* out) {
  WorldAreaHit* a = GetAreaPart(area);
  if (!a) return;
  for (tl_int32 bi = 0; bi < a->GetBlockCount(); ++bi) {
    WorldBlockHit& block = *a->GetBlockPart(bi);
    const tl_int32 slot = block.GetBlockSlot();
    for (tl_int32 i = 0; i < block.GetInsCount(); ++i) {
      HitIns& p = *block.GetIns(i);
      if (!p.IsDispSource() || !AnyCommon(p.GetInfo().GetNaviGroups(), in[slot])) continue;
      OrInto(out[slot], p.GetInfo().GetDispGroups());
      for (const ConnectHitRecord* c : p.GetInfo().GetConnects()) {
        for (tl_int32 j = 0; j < blockCount_; ++j) {
          const tl_uint32 id = blocks_[j].GetMapId();
          bool match = true;
          // A negative byte in the connection matches anything. The bytes 10, 1, -1, -1 match any
          // map whose id starts with 0x0A01, so one connection can reach several blocks.
          for (int k = 0; k < 4; ++k) {
            const tl_int32 want = c->mapIdBytes[k];
            if (want >= 0 && static_cast<tl_uint32>(want) != ((id >> (24 - 8 * k)) & 0xFF)) match = false;
          }
          if (match) OrInto(out[j], c->dispGroups);
        }
      }
    }
  }
}

// Sets the target of each part in the block and reports whether everything wanted is there. It
// only states the demand; HitIns::Update does the loading, so a fresh demand gives false at first.
bool WorldHitManImp::BlockStep(WorldBlockHit& block, HitIns* current) {
  bool ready = true;
  const bool isCurrent = block.GetBlockSlot() == currentBlockSlot;
  maxNum += block.GetInsCount();
  const DrawGroupMask navi = block.naviGroups;
  const DrawGroupMask back = block.backGroups;
  for (tl_int32 i = 0; i < block.GetInsCount(); ++i) {
    HitIns& p = *block.GetIns(i);
    // The current part gets its full collision even when its groups have nothing in common with
    // the mask.
    const bool inNavi = AnyCommon(p.GetInfo().GetNaviGroups(), navi) || &p == current;
    if (inNavi) {
      p.SetTarget(p.IsLowOnly() ? 2 : 4);
      if (!p.GetLow().IsBuilt() || (!p.IsLowOnly() && !p.GetHigh().IsBuilt())) ready = false;
      ++readyHiNum;
    } else if (isCurrent || AnyCommon(p.GetInfo().GetDrawGroups(), back)) {
      p.SetTarget(2);
      if (!p.GetLow().IsBuilt()) ready = false;
      ++readyLoNum;
    } else {
      // Leaving the loop body here also means that an unwanted part does not ask for its light
      // spot texture.
      p.SetTarget(0);
      continue;
    }
    const tl_int32 spot = p.GetInfo().GetRecord().lightSpotIndex;
    if (spot >= 0 && spot < block.giCount_) block.gi_[spot].neededNow = 1;
  }
  for (tl_int32 k = 0; k < block.giCount_; ++k) {
    GiTextureSlot& slot = block.gi_[k];
    // The parts above have marked the slots they need in this pass. The mark moves over and is
    // cleared, so a slot that no part marks next time gives up its file then.
    slot.neededBefore = slot.neededNow;
    slot.neededNow = 0;
    if (slot.neededBefore) {
      if (!slot.file) {
        const tl_uint32 mapId = block.GetMapId();
        const tl_uint32 bb = (mapId >> 16) & 0xFF;
        const LightSpotRecord& rec = block.layout_->spots[k];
        char path[64];
        // Spot id 25 in map 0x0A010000 gives tpfbnd:/GI_Env_m10_01_0025.tpf. A second map byte
        // above 2 is written as 00.
        std::snprintf(path, sizeof path, "tpfbnd:/GI_Env_m%02d_%02d_%04d.tpf", static_cast<int>((mapId >> 24) & 0xFF),
                      static_cast<int>(bb <= 2 ? bb : 0), static_cast<int>(rec.id));
        const std::u16string wide = Widen(path);
        if (g_side) slot.file = g_side->RequestFile(reinterpret_cast<const tl_wchar*>(wide.c_str()), 3);
      }
      // The textures count too: the block is not ready until each needed one is loaded.
      if (!slot.file || !g_side->IsFileLoaded(slot.file)) ready = false;
    } else if (slot.file) {
      if (g_side) g_side->ReleaseFile(slot.file);
      slot.file = nullptr;
    }
  }
  return ready;
}

bool WorldHitManImp::UpdateBackreadTargets(HitIns* current) {
  // The counters are added up across the blocks by BlockStep, so they start from zero on each
  // pass.
  maxNum = readyHiNum = readyLoNum = 0;
  bool ready = true;
  for (tl_int32 a = 0; a < areaCount_; ++a)
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b)
      if (!BlockStep(*areas_[a].GetBlockPart(b), current)) ready = false;
  return ready;
}

void WorldHitManImp::Update(tl_float32 dt, void* physicsWorld) {
  // The force flags are set on the current and the previous part before the loop and taken off
  // after it, so they hold for one drawing. A part that is no longer either of the two stops being
  // drawn without further work.
  HitIns* parts[2] = {current_, previous_};
  const tl_int32 displayMode = GetDisplayMode();
  const bool forceLow = lowDebugDisplay || displayMode == 1;
  const bool forceHigh = highDebugDisplay || displayMode == 2;
  for (HitIns* p : parts) {
    if (!p) continue;
    if (forceLow) p->SetDebugFlag(HitIns::kForceLow, true);
    if (forceHigh) p->SetDebugFlag(HitIns::kForceHigh, true);
  }
  for (tl_int32 a = 0; a < areaCount_; ++a)
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockHit& block = *areas_[a].GetBlockPart(b);
      for (tl_int32 i = 0; i < block.GetInsCount(); ++i) {
        block.GetIns(i)->Update(dt, physicsWorld);
        block.GetIns(i)->DrawDebug();
      }
    }
  if (lowDebugDisplay || highDebugDisplay || displayMode >= 0)
    for (HitIns* p : parts)
      if (p) p->SetDebugFlag(HitIns::kForceLow | HitIns::kForceHigh, false);
}

// ---- reload requests

void WorldHitManImp::RequestReload(const tl_wchar* mapName, const tl_wchar* modelName) {
  // Queues a reload by map and model name; WaitReload and FinishReload do the rest. Asking twice
  // for the same key adds nothing and leaves the running timer alone, while a new key restarts it
  // for the whole list.
  if (!mapName || !modelName) return;
  const std::u16string map(reinterpret_cast<const char16_t*>(mapName));
  // A name that is not 12 characters long becomes the pattern for any map, which has the same
  // length. ForEachReloadMatch depends on that when it cuts the key.
  std::u16string key = map.size() == 12 ? map : std::u16string(u"m??_??_??_??");
  key += u":";
  key += reinterpret_cast<const char16_t*>(modelName);
  if (std::find(reload_.begin(), reload_.end(), key) != reload_.end()) return;
  reload_.push_back(key);
  reloadTimer_ = 10.0f;
}

// Splits the key into its map and model and calls fn on each matching part. The model is compared,
// ignoring case, with the name in the record, before GetPath adds its suffix.
template <class Fn>
void WorldHitManImp::ForEachReloadMatch(const std::u16string& key, Fn fn) {
  const std::u16string map = key.substr(0, 12);
  const size_t colon = key.find(u':');
  const std::u16string model = colon == std::u16string::npos ? std::u16string() : key.substr(colon + 1);
  const bool anyMap = map == u"m??_??_??_??";
  for (tl_int32 s = 0; s < blockCount_; ++s) {
    WorldBlockHit& block = blocks_[s];
    if (!anyMap && !EqualNoCase(MapNameOf(block.GetMapId()), map)) continue;
    for (tl_int32 i = 0; i < block.GetInsCount(); ++i) {
      HitIns& p = *block.GetIns(i);
      if (EqualNoCase(Widen(p.GetInfo().GetRecord().modelName), model)) fn(p);
    }
  }
}

// To be called repeatedly until it returns true, with Update running in between, since that is
// what walks the marked parts down to state 0. With no request it returns true at once.
bool WorldHitManImp::WaitReload(tl_float32 dt) {
  if (reload_.empty()) return true;
  reloadTimer_ -= dt;
  if (reloadTimer_ < 0) reloadTimer_ = 0;
  bool done = true;
  for (const std::u16string& key : reload_)
    ForEachReloadMatch(key, [&](HitIns& p) {
      // Marked again on each call, so that a block loaded while waiting is included.
      p.SetDebugFlag(HitIns::kReload, true);
      if (p.GetBackreadState() != 0 || !p.IsFileReleased()) done = false;
    });
  // When the time is up the wait ends even if some files are still held, so one stuck part cannot
  // block the reload for good.
  return reloadTimer_ <= 0 ? true : done;
}

// Takes the mark off again, after which Update follows the targets and the parts load their files
// anew. Until this is called the marked parts stay out of the world.
void WorldHitManImp::FinishReload() {
  for (const std::u16string& key : reload_)
    ForEachReloadMatch(key, [](HitIns& p) { p.SetDebugFlag(HitIns::kReload, false); });
  reload_.clear();
}

}  // namespace NS_ZARN
