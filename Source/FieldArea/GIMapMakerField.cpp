/*
 * Answers the environment-map maker by reading the light banks, block layouts, texture names and
 * local player at the moment of each call. The free functions do the parsing and need no field
 * object. The class keeps the area record and the capture groups as members and hands out a
 * pointer or reference to them, so the next FindAreaRecord or GetCaptureGroups call overwrites
 * what the last one gave. WarpPlayer raises the just-warped flag, which stays up until
 * ClearPlayerJustWarped lowers it.
 */
#include "Source/FieldArea/GIMapMakerField.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Map/MapName.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

// The environment-map numbers of a light-bank row: 16-bit fields 40 to 44.
constexpr tl_uint32 kFirstMapField = 40;
constexpr tl_uint32 kMapFields = 5;

// Null text gives an empty string. Code page 932 spends one or two bytes on each character of one
// UTF-16 unit, so one unit per byte plus one is room enough: 5 bytes get a buffer of 6.
std::u16string Decode(const char* text) {
  std::u16string out;
  if (!text) return out;
  tl_size length = std::strlen(text);
  std::vector<tl_wchar> wide(length + 1);
  const tl_size units = TLCp932Decode(wide.data(), wide.size(), text, &length);
  out.assign(reinterpret_cast<const char16_t*>(wide.data()), units);
  return out;
}

ChrIns* Player() {
  WorldChrManImp* characters = WorldChrManImp::GetInstance();
  return characters ? characters->localPlayer : nullptr;
}

// The area name ("m15") of an area number, as the first three characters of a name.
bool StartsWithArea(const tl_wchar* name, tl_int32 areaNo) {
  TLString area;
  // The area number is the top byte of a map id: area 15 is formatted from 0x0F000000.
  FormatAreaName(static_cast<tl_uint32>(areaNo) << 24, area);
  if (!name || area.size() < 3) return false;
  for (int i = 0; i < 3; ++i) {
    // A name shorter than three characters differs at its terminator, so nothing past its end is
    // read.
    if (name[i] != area[static_cast<tl_size>(i)]) return false;
  }
  return true;
}

// Orders names by code unit. A name that is the beginning of another comes first, since its
// terminator is the lowest value: "m15" is before "m15_1". Equal names give false.
bool NameBefore(const tl_wchar* a, const tl_wchar* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a < *b;
}

}  // namespace

const ParamResCap* FindGIMapAreaLightBank(tl_int32 areaNo) {
  // The draw-parameter manager knows the light bank of a bound area's set in use.
  if (DrawParamManImp::GetInstance()) {
    // This answer is final even when it is null; the search through the tables below runs only
    // without the draw-parameter manager.
    return LightBankMan::GetParamByMapId(static_cast<tl_int32>(static_cast<tl_uint32>(areaNo) << 24));
  }
  const ParamMan* params = ParamMan::GetInstance();
  if (!params) return nullptr;
  const ParamResCap* found = nullptr;
  params->GetTable().ForEach([&](ResCap* capsule) {
    const auto* table = dynamic_cast<const ParamResCap*>(capsule);
    if (!table || table->GetKind() != kParamLightBank || !table->GetData()) return;
    if (!StartsWithArea(table->GetName(), areaNo)) return;
    // StartsWithArea has already refused a null name, so both names can be read here. Of two
    // tables with equal names the first one visited stays.
    if (!found || NameBefore(table->GetName(), found->GetName())) found = table;
  });
  return found;
}

// On false the record in out is left as it was; on true it has been reset first, so nothing of an
// earlier area remains.
bool ReadGIMapAreaRecord(const ParamResCap& lightBank, GIMapMakerArea::AreaRecord* out) {
  const tl_uint8* data = lightBank.GetData();
  const tl_wchar* name = lightBank.GetName();
  if (!data || !name) return false;
  *out = GIMapMakerArea::AreaRecord();
  for (int i = 0; i < 3 && name[i]; ++i) out->name[i] = static_cast<char16_t>(name[i]);
  out->tableType = ParamGetDataVersion(data);
  const tl_int32 rows = ParamGetRowCount(data);
  out->rows.resize(static_cast<size_t>(rows > 0 ? rows : 0));
  for (tl_int32 r = 0; r < rows; ++r) {
    const tl_uint8* row = ParamGetRowAt(data, r);
    // Fields 40 to 44 are bytes 80 to 89, so a row must span 90 bytes. A shorter row keeps its
    // empty entry, so that rows[r] still belongs to table row r.
    if (!row || ParamGetRowSpan(data, row) < (kFirstMapField + kMapFields) * 2) continue;
    std::vector<tl_int16>& fields = out->rows[static_cast<size_t>(r)];
    for (tl_uint32 f = 0; f < kMapFields; ++f) {
      const tl_uint8* at = row + (kFirstMapField + f) * 2;
      // The two bytes are joined low byte first and then read as signed: 0xFF, 0xFF gives -1.
      fields.push_back(static_cast<tl_int16>(at[0] | at[1] << 8));
    }
  }
  return true;
}

void ReadGIMapCaptureGroup(const MsbView& layout, tl_uint32 mapId, GIMapMakerArea::Group* out) {
  out->mapId = mapId;
  out->points.clear();
  const tl_int32 count = layout.GetEventCount(kMsbEventLightMapSpot);
  for (tl_int32 i = 0; i < count; ++i) {
    const MsbEntry event = layout.GetEventByIndex(kMsbEventLightMapSpot, i);
    // A skipped event adds no point, so an index into points need not equal the event's index.
    if (!event) continue;
    GIMapMakerArea::Point point;
    point.name = Decode(layout.GetEntryName(event));
    point.hasTableRef = layout.GetEventData(event) != 0;
    if (point.hasTableRef) point.row = ReadMapEventValue(layout, event, 0);
    const MapEventCommon common = ReadMapEventCommon(layout, event);
    // The entity id is filled in even when no point can be read; only the position depends on the
    // point.
    point.entityId = common.entityId;
    MapPointParam position;
    if (common.pointIndex >= 0 && ReadMapPoint(GetMapPoint(&layout, common.pointIndex), &position)) {
      point.hasPosition = true;
      std::memcpy(point.position, position.position, sizeof point.position);
    }
    out->points.push_back(point);
  }
}

// ---- the field

tl_uint32 GIMapMakerField::GetFirstBlockMapId() {
  WorldRes* world = area_ ? area_->GetWorld() : nullptr;
  const WorldAreaInfo* first = world ? world->GetAreaInfo(0) : nullptr;
  const WorldBlockInfo* block = first ? first->GetBlock(0) : nullptr;
  // The first block of the first area; a gap anywhere in the chain gives kNoMapId.
  return block ? block->GetMapId() : kNoMapId;
}

const GIMapMakerArea::AreaRecord* GIMapMakerField::FindAreaRecord(tl_int32 areaNo) {
  const ParamResCap* bank = FindGIMapAreaLightBank(areaNo);
  return bank && ReadGIMapAreaRecord(*bank, &record_) ? &record_ : nullptr;
}

const std::vector<GIMapMakerArea::Group>& GIMapMakerField::GetCaptureGroups() {
  groups_.clear();
  WorldRes* world = area_ ? area_->GetWorld() : nullptr;
  for (tl_int32 b = 0; world && b < world->GetBlockCount(); ++b) {
    const WorldBlockInfo* block = world->GetBlockInfo(b);
    // Blocks without an active layout make no group, so a group is matched to its block by mapId
    // and not by its index.
    if (!block || !block->GetLayout()) continue;
    groups_.emplace_back();
    ReadGIMapCaptureGroup(*block->GetLayout(), block->GetMapId(), &groups_.back());
  }
  return groups_;
}

tl_uint32 GIMapMakerField::FindTextureHandle(const std::u16string& name) {
  const TexMan* textures = TexMan::GetInstance();
  const TexHdlResCap* capsule = textures ? textures->FindTexture(reinterpret_cast<const tl_wchar*>(name.c_str())) : nullptr;
  // Zero means that no texture of this name was found.
  return capsule ? capsule->GetEntity() : 0;
}

void GIMapMakerField::RestoreTextureHandle(const std::u16string&, tl_uint32) {}

bool GIMapMakerField::HasCharacterManager() { return WorldChrManImp::GetInstance() != nullptr; }

bool GIMapMakerField::HasPlayer() { return Player() != nullptr; }

void GIMapMakerField::WarpPlayer(const tl_float32 (&position)[4]) {
  ChrIns* player = Player();
  if (!player) return;
  // floorHit belongs to the place the player is leaving, so it is dropped before the move.
  player->floorHit = nullptr;
  player->WarpToPosition(position);
  // Raised only when a player was really moved; without one the flag keeps its value.
  justWarped_ = true;
}

bool GIMapMakerField::IsPlayerReady() {
  ChrIns* player = Player();
  return player && player->GetCtrl();
}

// The player itself is not looked at: the answer is the readiness of the field area's view.
bool GIMapMakerField::IsPlayerBlockReady() { return area_ && area_->IsViewReady(); }

void GIMapMakerField::SetPlayerStateFlag1(bool on) {
  ChrIns* player = Player();
  if (!player) return;
  // Changes bit 1 alone: 0x05 becomes 0x07 when switched on, and 0x05 again when switched off.
  player->stateFlags = static_cast<tl_uint8>(on ? (player->stateFlags | 0x2u) : (player->stateFlags & ~0x2u));
}

bool GIMapMakerField::IsWorldHitReady() {
  WorldHitManImp* hits = WorldHitManImp::GetInstance();
  return hits && hits->IsAllReady();
}

void GIMapMakerField::LoadAround(const tl_float32 (&position)[4], tl_uint32 mapId) {
  // The fourth component of the given position is ignored and replaced by 1.
  if (area_) area_->SetCurrentBlock(mapId, Vec4{position[0], position[1], position[2], 1.0f});
}

}  // namespace NS_ZARN
