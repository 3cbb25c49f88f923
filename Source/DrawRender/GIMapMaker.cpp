/*
 * Walks the player through an area's capture points, decides in which frame the capture cube must
 * be rendered, and records the filter commands that turn that cube into the slot cubes.
 * StartForArea files the area's maps by key and records the entities. Update is then a small state
 * machine on captureIndex and waitFrames; after it returns true and the cube is rendered,
 * SendConvolveCommands has to follow, since it moves the run on or clears a single request. Reset
 * undoes StartForArea through the area object, which must still be alive then.
 */
#include "Source/DrawRender/GIMapMaker.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/GIMapMakerEntity.h"
#include "Source/DrawRender/GIMapMakerMath.h"
#include "Source/DrawRender/ZarnRenderTexture.h"

namespace NS_ZARN {

// Reserve pads to 8 before the run time and to 16 before the colour scale, the same steps
// ReadGIMapConvolve takes with Align. A field added, moved or resized here needs the same change
// in that function's probe and in its reads.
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
  std::memcpy(w->Reserve(sizeof c.runTime, 8), c.runTime, sizeof c.runTime);
  w->PutF32(c.contrast);
  std::memcpy(w->Reserve(sizeof c.colourScale, 16), c.colourScale, sizeof c.colourScale);
  w->EndPacket();
}

bool ReadGIMapConvolve(TLHG::HGCommandReader* r, GIMapConvolveCommand* out) {
  // Fields 1-8 (32 bytes), the run time at 8, the contrast, the colour scale at 16.
  TLHG::HGCommandReader probe = *r;
  // The whole payload is measured on a copy of the reader first, so a short packet returns false
  // without having moved `r`.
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

void GIMapMakerImp::AddGIMap(tl_int32 key, tl_uint32 texture) { AddGIMap(key, texture, std::u16string()); }

tl_uint32 GIMapMakerImp::FindGIMapByKey(tl_int32 key) const {
  for (const auto& entry : giMapList)
    if (entry.first == key) return entry.second;
  return 0;
}

// The cube is recorded on first request and kept until Reset releases it. Its edge of 32 has to
// equal that of the capture cube and of the command, or GIMapMakerEntity::Convolve refuses the
// pair. Without a system the result is 0.
tl_uint32 GIMapMakerImp::GetSlotCube(tl_int32 slot) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  // Code 45 (A8R8G8B8): its linear twin 46 is stored the same way on this device.
  if (!slots[slot].cube && system_) slots[slot].cube = RecordGameSeed<TLHG::HGTextureEntitySeed_Cube>(system_, 32u, 45u, 1u);
  return slots[slot].cube;
}

namespace {

GIMapMakerImp* g_maker = nullptr;
DbgMenuNode* g_makerDebugRoot = nullptr;

// Area letters a, b, c with kind EnvDif and number 7 give EnvDif_abc_007. The letters are narrowed
// to char on the way, which suits ASCII names.
std::u16string MapName(const char* kind, const char16_t (&area)[4], tl_int32 number) {
  char text[48];
  std::snprintf(text, sizeof text, "%s_%c%c%c_%03d", kind, static_cast<char>(area[0]), static_cast<char>(area[1]),
                static_cast<char>(area[2]), number);
  return std::u16string(text, text + std::strlen(text));
}

// The point with the running count, and its group; null when the count runs past the end.
const GIMapMakerArea::Point* FindPoint(GIMapMakerArea* area, tl_int32 index, const GIMapMakerArea::Group** group) {
  // The count runs on across groups: with groups of 2 and 3 points, index 3 is the second point of
  // the second group. `group` is written on a hit and left alone otherwise, and a negative index
  // matches nothing.
  tl_int32 count = 0;
  for (const GIMapMakerArea::Group& g : area->GetCaptureGroups()) {
    for (const GIMapMakerArea::Point& p : g.points) {
      if (count++ == index) {
        *group = &g;
        return &p;
      }
    }
  }
  return nullptr;
}

}  // namespace

GIMapMakerImp* GIMapMakerImp::Create() {
  if (!g_maker) {
    void* block = TLGetDefaultHeap()->AllocateAligned(sizeof(GIMapMakerImp), 16);
    // Placement new on a heap block, so Destroy has to call the destructor and Free itself; a
    // plain delete would not match.
    g_maker = ::new (block) GIMapMakerImp();
  }
  return g_maker;
}

GIMapMakerImp* GIMapMakerImp::Get() { return g_maker; }

void GIMapMakerImp::Destroy() {
  if (!g_maker) return;
  GIMapMakerImp* maker = g_maker;
  g_maker = nullptr;
  maker->~GIMapMakerImp();
  TLGetDefaultHeap()->Free(maker);
}

GIMapMakerImp::~GIMapMakerImp() { Reset(); }

void GIMapMakerImp::AddGIMap(tl_int32 key, tl_uint32 texture, const std::u16string& name) {
  for (const auto& entry : giMapList)
    if (entry.first == key) return;
  giMapList.emplace_back(key, texture);
  giMapNames.push_back(name);
}

void GIMapMakerImp::Release(tl_uint32* handle) {
  if (*handle && system_) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), *handle);
  *handle = 0;
}

void GIMapMakerImp::SetDebugRoot(DbgMenuNode* root) { g_makerDebugRoot = root; }

void GIMapMakerImp::BuildDebugItem() {
  if (dbgItem || !g_makerDebugRoot) return;
  dbgItem = AddDbgMenuStaticLabelNode(g_makerDebugRoot, u"GI MAP MAKER");
  if (!dbgItem) return;
  auto number = [this](const tl_wchar* label, tl_int32* value, tl_int32 minimum, tl_int32 maximum) {
    DbgMenuAddOwned(dbgItem, new DbgMenuTweaker<tl_int32>(value, label, minimum, maximum, 1, 0, 1.0f));
  };
  auto flag = [this](const tl_wchar* label, bool* value) {
    DbgMenuAddOwned(dbgItem, new DbgMenuTweaker_Bool<0>(label, value, 1));
  };
  // -1 is idle for both indices. Setting the last index first and then a capture index of 0 or
  // more starts a run; with the last index lower, Update ends it again.
  number(u"CaptureIndex[%d]", &captureIndex, -1, 9999);
  number(u"LastCaptureIndex[%d]", &lastCaptureIndex, -1, 9999);
  flag(u"VisitOnly[%s]", &visitOnly);
  flag(u"ShowCapturePoints[%s]", &showCapturePoints);
  flag(u"PlayerFlagSave[%s]", &playerFlagSave);
  number(u"SlotIndex[%d]", &slotIndex, 0, kSlotCount - 1);
  flag(u"CaptureRequest[%s]", &captureRequest);
  DbgMenuAddOwned(dbgItem, new DbgMenuTweaker<tl_float32>(&captureScale, u"CaptureScale[%f]", 0.0f, 10.0f, 0.1f, 0, 1.0f));
}

void GIMapMakerImp::Reset() {
  DbgMenuRemoveOwned(dbgItem);
  captureIndex = -1;
  lastCaptureIndex = -1;
  captureId = -1;
  waitFrames = 0;
  captureRequest = false;
  GIMapMakerArea* previous = area;
  area = nullptr;
  if (previous) {
    // The filed textures belong to the area's capsules, so named ones are handed back and none is
    // released here. Entries filed without a name have no capsule to return to.
    for (size_t i = 0; i < giMapList.size() && i < giMapNames.size(); ++i)
      if (!giMapNames[i].empty()) previous->RestoreTextureHandle(giMapNames[i], giMapList[i].second);
  }
  // The faces go before the cube they draw into.
  for (tl_uint32& face : captureFaces) Release(&face);
  Release(&captureCube);
  for (Slot& slot : slots) Release(&slot.cube);
  Release(&makerEntity);
  giMapList.clear();
  giMapNames.clear();
}

void GIMapMakerImp::StartForArea(GIMapMakerArea* newArea) {
  Reset();
  area = newArea;
  pointName = kNoPointName;
  if (!area) return;
  BuildDebugItem();
  // The top byte of a map id is the area number: 0x0A010000 gives 10.
  const GIMapMakerArea::AreaRecord* record = area->FindAreaRecord(static_cast<tl_int32>(area->GetFirstBlockMapId() >> 24));
  if (!record) return;
  for (int i = 0; i < 3; ++i) areaName[i] = record->name[i];
  areaName[3] = 0;
  if (record->tableType == 4) {
    for (const std::vector<tl_int16>& row : record->rows) {
      // Field 0 of a row numbers the diffuse map, fields 1 to 4 the specular ones. Both kinds may
      // use the same number, so specular keys carry a flag: 3 is filed as 3 or as 0x10000003. A
      // number that recurs in several rows is filed once, by AddGIMap.
      for (size_t field = 0; field < 5 && field < row.size(); ++field) {
        const tl_int32 number = row[field];
        const std::u16string name = MapName(field == 0 ? "EnvDif" : "EnvSpc", areaName, number);
        if (const tl_uint32 texture = area->FindTextureHandle(name))
          AddGIMap(field == 0 ? number : (number | kSpecularKeyFlag), texture, name);
      }
    }
  }
  if (!system_) return;
  makerEntity = CreateGIMapMaker(system_, areaName);
  if (!captureCube) {
    // The cube is recorded ahead of its faces because GIMapCaptureFaceSeed looks it up by handle
    // when a face entity is made.
    captureCube = RecordGameSeed<GIMapCaptureCubeSeed>(system_, 32u, 7u);
    for (tl_uint32 f = 0; f < 6; ++f) captureFaces[f] = RecordGameSeed<GIMapCaptureFaceSeed>(system_, captureCube, f);
  }
}

void GIMapMakerImp::EndCaptureRun() {
  captureIndex = -1;
  if (area) area->SetPlayerStateFlag1(playerFlagSave);
  pointName = kNoPointName;
}

bool GIMapMakerImp::Update() {
  // Outside a run the answer is just the pending single request, which stays set until
  // SendConvolveCommands clears it.
  if (captureIndex < 0 || !area) return captureRequest;
  if (!area->HasCharacterManager()) return false;
  // waitFrames 0 starts the point at captureIndex, 5 down to 2 count frames off, and 1 polls until
  // everything is ready. From 5, four calls pass before the first poll.
  if (waitFrames == 0) {
    // The last index is included: with captureIndex 3 and lastCaptureIndex 5, points 3, 4 and 5
    // are taken and the run ends at 6.
    if (captureIndex > lastCaptureIndex) {
      EndCaptureRun();
      return false;
    }
    const GIMapMakerArea::Group* group = nullptr;
    const GIMapMakerArea::Point* point = FindPoint(area, captureIndex, &group);
    // A point lacking a position or a table reference ends the whole run; it is not skipped.
    if (!point || !point->hasPosition || !point->hasTableRef) {
      EndCaptureRun();
      return false;
    }
    const tl_float32 position[4] = {point->position[0], point->position[1], point->position[2], 1.0f};
    area->WarpPlayer(position);
    area->LoadAround(position, group->mapId);
    pointName = point->name;
    const GIMapMakerArea::AreaRecord* record = area->FindAreaRecord(static_cast<tl_int32>(group->mapId >> 24));
    if (record && record->tableType == 4 && point->row >= 0 &&
        static_cast<size_t>(point->row) < record->rows.size()) {
      // The keys are formed as in StartForArea, so FindGIMapByKey can find the maps filed there.
      // With no usable row the slots keep the keys they had.
      const std::vector<tl_int16>& row = record->rows[static_cast<size_t>(point->row)];
      for (size_t i = 0; i < 5 && i < row.size(); ++i)
        slots[i].key = i == 0 ? row[0] : (static_cast<tl_int32>(row[i]) | kSpecularKeyFlag);
    }
    for (tl_int32 i = 0; i < kSlotCount; ++i) slots[i].exponent = slotExponent[i];
    waitFrames = 5;
    captureId = GIMapCaptureId(group->mapId, point->entityId);
    return false;
  }
  if (waitFrames == 1) {
    if (!area->HasPlayer() || !area->IsWorldHitReady()) return false;
    if (area->IsPlayerJustWarped()) {
      area->ClearPlayerJustWarped();
      return false;
    }
    if (!area->IsPlayerReady() || !area->IsPlayerBlockReady()) return false;
    // Returning true below leaves captureIndex where it is, for SendConvolveCommands to advance;
    // if Update ran again first, the same point would be warped to and loaded once more. A
    // visit-only stop has no capture to follow, so it advances the index itself.
    waitFrames = 0;
    if (visitOnly) {
      ++captureIndex;
      captureId = -1;
      return false;
    }
    return true;
  }
  --waitFrames;
  return false;
}

bool GIMapMakerImp::GetCapturePosition(tl_float32 (&out)[4]) const {
  if (captureIndex < 0 || !area) return false;
  const GIMapMakerArea::Group* group = nullptr;
  const GIMapMakerArea::Point* point = FindPoint(area, captureIndex, &group);
  if (!point || !point->hasPosition) return false;
  out[0] = point->position[0];
  out[1] = point->position[1];
  out[2] = point->position[2];
  out[3] = 1.0f;
  return true;
}

void GIMapMakerImp::DrawCapturePoints(EzDraw* ezDraw) const {
  if (!showCapturePoints || !area || !ezDraw) return;
  static const tl_float32 kYellow[4] = {1, 1, 0, 1};
  static const tl_float32 kRed[4] = {1, 0, 0, 1};
  static const tl_float32 kWhite[4] = {1, 1, 1, 1};
  EzDrawState* state = ezDraw->GetState();
  for (const GIMapMakerArea::Group& group : area->GetCaptureGroups()) {
    for (const GIMapMakerArea::Point& point : group.points) {
      if (!point.hasPosition) continue;
      const tl_float32* p = point.position;
      state->SetPrimaryColor(kYellow);
      state->SetFrameSetting(1);
      EzDrawRecordBox(Mtx44{{{0.3f, 0, 0, 0}, {0, 0.3f, 0, 0}, {0, 0, 0.3f, 0}, {p[0], p[1], p[2], 1}}}, ezDraw);
      state->SetPrimaryColor(kRed);
      state->SetFrameSetting(0);
      EzDrawRecordAxes(Mtx44{{{0.05f, 0, 0, 0}, {0, 0.05f, 0, 0}, {0, 0, 0.05f, 0}, {p[0], p[1], p[2], 1}}}, ezDraw);
      // The point's name, block and entity id at the point, in white at size 24.
      state->SetFrameSetting(1);
      state->SetPrimaryColor(kWhite);
      state->textSize = 24.0f;
      state->textColor = 0xFFFFFFFFu;
      state->textMode = 2;
      state->dirty |= EzDrawState::kDirtyTextSize | EzDrawState::kDirtyTextColor | EzDrawState::kDirtyTextMode;
      char numbers[48];
      // The block number is bits 16 to 23 of the map id, so 0x0A020000 shows 2.
      std::snprintf(numbers, sizeof numbers, " - Blk_No[%d] EntityID[%d]", static_cast<int>((group.mapId >> 16) & 0xFF),
                    static_cast<int>(point.entityId));
      const std::u16string text = u"●" + point.name + std::u16string(numbers, numbers + std::strlen(numbers));
      ezDraw->DrawText3D(Vec4{p[0], p[1], p[2], 1.0f}, reinterpret_cast<const tl_wchar*>(text.c_str()));
    }
  }
}

void GIMapMakerImp::SendConvolveCommands(TLHG::HGCommandWriter* writer) {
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
    // Moving on here makes the next Update, with waitFrames at 0, start the following point.
    ++captureIndex;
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
      // Taken from slotExponent because Update copies the exponents into the slots during a run
      // alone. The colour scale is not set either and stays at the command's default of 1.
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
