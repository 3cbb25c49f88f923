/*
 * Keeps, for each row, several banks of entries that pair a handle with its entity, and answers
 * lookups from the bank the row has selected. Commands read from the game's stream fill, clear and
 * select banks; lookups then go through a pointer to the selected one. The shader constants first
 * ask for a bank pointer of a given kind, then hand it back untyped to the convert and blend
 * calls, which run the bank entity's own blend and rearrange the result. That pointer must go back
 * to the calls of its own kind, since they cast it unchecked.
 */
#include "Source/DrawParam/DrawParamManEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/DrawParam/DrawParamBankEntities.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(DrawParamManEntity, "DrawParamManEntity");
TL_RUNTIME_BASE_CLASS(DrawParamManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DrawParamManEntitySeed, "DrawParamManEntitySeed");
TL_RUNTIME_BASE_CLASS(DrawParamManEntitySeed, TLHG::HGEntitySeed);

// Each row starts on bank 0 with empty entries. currentBank points into this object's own storage,
// so a memberwise copy would still refer to the original's banks.
DrawParamManEntity::DrawParamManEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {
  for (Row& row : rows_) {
    row.selectedBank = 0;
    row.currentBank = row.banks[0];
    for (auto& bank : row.banks) {
      for (BankEntry& entry : bank) entry = {0, nullptr};
    }
  }
}

// An unknown code returns false with nothing read from the reader; true means the arguments were
// consumed, even if their values were then rejected as out of range.
bool DrawParamManEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdDrawParamSetBankEntry:
      OnSetBankEntry(reader);
      return true;
    case kCmdDrawParamClearBankEntry:
      OnClearBankEntry(reader);
      return true;
    case kCmdDrawParamSelectBank:
      OnSelectBank(reader);
      return true;
    default:
      return false;
  }
}

// Sees the selected bank alone. 0 stands both for an index out of range and for an empty entry.
tl_uint32 DrawParamManEntity::GetBankEntityHandle(tl_uint32 row, tl_uint32 kind) const {
  if (row >= kRows || kind >= kKinds) return 0;
  return rows_[row].currentBank[kind].handle;
}

TLHG::HGEntity* DrawParamManEntity::GetBankEntity(tl_uint32 row, tl_uint32 kind) const {
  if (row >= kRows || kind >= kKinds) return nullptr;
  return rows_[row].currentBank[kind].entity;
}

// Moves a pointer and copies no entries, so a later set or clear on the selected bank shows in
// lookups at once. An index out of range keeps the previous selection.
void DrawParamManEntity::SelectBank(tl_uint32 row, tl_uint32 bank) {
  if (row >= kRows || bank >= kBanks) return;
  rows_[row].selectedBank = bank;
  rows_[row].currentBank = rows_[row].banks[bank];
}

// Forgets the handle and pointer; the entity itself is not released here.
void DrawParamManEntity::ClearBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind) {
  if (row >= kRows || bank >= kBanks || kind >= kKinds) return;
  rows_[row].banks[bank][kind] = {0, nullptr};
}

// The entity is looked up once, now, and lookups reuse the result, so it has to exist before this
// runs. The handle is stored whatever the lookup finds; handle 0 empties the entry.
void DrawParamManEntity::SetBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind, tl_uint32 handle) {
  if (row >= kRows || bank >= kBanks || kind >= kKinds) return;
  rows_[row].banks[bank][kind] = {handle, handle ? LookupEntity(GetOwner(), handle) : nullptr};
}

void DrawParamManEntity::OnSelectBank(TLHG::HGCommandReader* reader) {
  // Read into locals in stream order, because C++ does not fix the order in which call arguments
  // are evaluated.
  const tl_uint32 row = reader->ReadU32();
  const tl_uint32 bank = reader->ReadU32();
  SelectBank(row, bank);
}

void DrawParamManEntity::OnClearBankEntry(TLHG::HGCommandReader* reader) {
  const tl_uint32 row = reader->ReadU32();
  const tl_uint32 bank = reader->ReadU32();
  const tl_uint32 kind = reader->ReadU32();
  ClearBankEntry(row, bank, kind);
}

void DrawParamManEntity::OnSetBankEntry(TLHG::HGCommandReader* reader) {
  // All four words are taken before any range check, so a rejected command still leaves the reader
  // at the next one.
  const tl_uint32 row = reader->ReadU32();
  const tl_uint32 bank = reader->ReadU32();
  const tl_uint32 kind = reader->ReadU32();
  const tl_uint32 handle = reader->ReadU32();
  SetBankEntry(row, bank, kind, handle);
}

// ---- the shader constants' view

namespace {

// These casts are valid just for pointers GetBank returned for the same kind. The light and
// scattering entities have two bases, so a void pointer made from one of the bases may hold a
// different address.
const FogBankEntity* Fog(const void* bank) { return static_cast<const FogBankEntity*>(bank); }
const LightBankEntity* Light(const void* bank) { return static_cast<const LightBankEntity*>(bank); }
const LightScatteringBankEntity* Scattering(const void* bank) {
  return static_cast<const LightScatteringBankEntity*>(bank);
}
// A row as the constants pass it: a row past 255 names none.
tl_int32 RowArg(tl_uint32 row) { return row > 0xFFu ? -1 : static_cast<tl_int32>(row); }

void ToFog(const FogBankValue& v, FogValues* out) {
  out->range = {v.v[0], v.v[1], v.v[2], v.v[3]};
  out->colour = {v.v[4], v.v[5], v.v[6], v.v[7]};
}
// The source order is directions 0-2, colours 0-4, direction 3, colour 5. Colours 0-2 therefore
// sit at 3-5, the pair at 6 and 7, and the fourth direction and colour at 8 and 9.
void ToLight(const LightBankValue& v, const LightBankColorPairValue& pair, LightSetValues* out) {
  for (tl_uint32 i = 0; i < 3; ++i) {
    out->direction[i] = v.v[i];
    out->colour[i] = v.v[3 + i];
  }
  out->pair[0] = v.v[6];
  out->pair[1] = v.v[7];
  out->fourthDirection = v.v[8];
  out->fourthColour = v.v[9];
  for (tl_uint32 i = 0; i < 4; ++i) out->extra[i] = pair.v[i];
}

}  // namespace

// The dynamic casts turn an empty entry, or an entity of another class, into null. Both light
// kinds share one class, so the cast cannot tell them apart.
const void* DrawParamManEntity::GetBank(tl_uint32 slot, DrawParamBankKind kind) const {
  switch (kind) {
    case DrawParamBankKind::kFog: return dynamic_cast<const FogBankEntity*>(GetBankEntity(slot, kDrawParamKindFog));
    case DrawParamBankKind::kLight:
      return dynamic_cast<const LightBankEntity*>(GetBankEntity(slot, kDrawParamKindLight));
    case DrawParamBankKind::kSecondLight:
      return dynamic_cast<const LightBankEntity*>(GetBankEntity(slot, kDrawParamKindSecondLight));
    case DrawParamBankKind::kLightScattering:
      return dynamic_cast<const LightScatteringBankEntity*>(GetBankEntity(slot, kDrawParamKindLightScattering));
  }
  return nullptr;
}

void DrawParamManEntity::ConvertFog(const void* bank, tl_uint32 row, FogValues* out) const {
  FogBankValue v;
  // Equal rows and factor 0 make the blend take the from row, so no second bank is needed. Row 300
  // becomes -1 and yields the fog defaults.
  FogBankEntity::LerpValue(Fog(bank), RowArg(row), nullptr, RowArg(row), 0.0f, &v);
  ToFog(v, out);
}

void DrawParamManEntity::BlendFog(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow,
                                  tl_float32 factor, FogValues* out) const {
  FogBankValue v;
  FogBankEntity::LerpValue(Fog(from), RowArg(fromRow), Fog(to), RowArg(toRow), factor, &v);
  ToFog(v, out);
}

void DrawParamManEntity::ConvertLight(const void* bank, tl_uint32 row, LightSetValues* out) const {
  BlendLight(bank, row, nullptr, row, 0.0f, out);
}

void DrawParamManEntity::BlendLight(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow,
                                    tl_float32 factor, LightSetValues* out) const {
  LightBankValue v;
  LightBankColorPairValue pair;
  // Both blends get the same rows and factor, so the main set and the extra colours describe the
  // same moment of a transition.
  LightBankEntity::LerpValue(Light(from), RowArg(fromRow), Light(to), RowArg(toRow), factor, &v);
  LightBankEntity::LerpColorPair(Light(from), RowArg(fromRow), Light(to), RowArg(toRow), factor, &pair);
  ToLight(v, pair, out);
}

void DrawParamManEntity::ConvertScattering(const void* bank, tl_uint32 row, ScatteringValues* out) const {
  BlendScattering(bank, row, nullptr, row, 0.0f, out);
}

void DrawParamManEntity::BlendScattering(const void* from, tl_uint32 fromRow, const void* to, tl_uint32 toRow,
                                         tl_float32 factor, ScatteringValues* out) const {
  LightScatteringBankValue v;
  LightScatteringBankEntity::LerpValue(Scattering(from), RowArg(fromRow), Scattering(to), RowArg(toRow), factor, &v);
  for (tl_uint32 i = 0; i < 8; ++i) out->v[i] = v.v[i];
}

// False means there is no LOD bank in the default slot, and out is left alone. With a bank, a
// missing row still returns true and gives (5, 1, 20, 2).
bool DrawParamManEntity::GetLodRow(tl_int32 index, tl_float32 out[4]) {
  const auto* bank = dynamic_cast<const LodBankEntity*>(GetBankEntity(kDrawParamDefaultSlot, kDrawParamKindLod));
  if (!bank) return false;
  LodBankParam row;
  bank->GetParam(index, &row);
  for (int i = 0; i < 4; ++i) out[i] = row.v[i];
  return true;
}

TLHG::HGEntity* DrawParamManEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<DrawParamManEntity>(system, handle);
}

}  // namespace NS_ZARN
