#include "Source/DrawParam/DrawParamManEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(DrawParamManEntity, "DrawParamManEntity");
TL_RUNTIME_BASE_CLASS(DrawParamManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DrawParamManEntitySeed, "DrawParamManEntitySeed");
TL_RUNTIME_BASE_CLASS(DrawParamManEntitySeed, TLHG::HGEntitySeed);

DrawParamManEntity::DrawParamManEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {
  for (Row& row : rows_) {
    row.selectedBank = 0;
    row.currentBank = row.banks[0];
    for (auto& bank : row.banks) {
      for (BankEntry& entry : bank) entry = {0, nullptr};
    }
  }
}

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

tl_uint32 DrawParamManEntity::GetBankEntityHandle(tl_uint32 row, tl_uint32 kind) const {
  if (row >= kRows || kind >= kKinds) return 0;
  return rows_[row].currentBank[kind].handle;
}

TLHG::HGEntity* DrawParamManEntity::GetBankEntity(tl_uint32 row, tl_uint32 kind) const {
  if (row >= kRows || kind >= kKinds) return nullptr;
  return rows_[row].currentBank[kind].entity;
}

void DrawParamManEntity::SelectBank(tl_uint32 row, tl_uint32 bank) {
  if (row >= kRows || bank >= kBanks) return;
  rows_[row].selectedBank = bank;
  rows_[row].currentBank = rows_[row].banks[bank];
}

void DrawParamManEntity::ClearBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind) {
  if (row >= kRows || bank >= kBanks || kind >= kKinds) return;
  rows_[row].banks[bank][kind] = {0, nullptr};
}

void DrawParamManEntity::SetBankEntry(tl_uint32 row, tl_uint32 bank, tl_uint32 kind, tl_uint32 handle) {
  if (row >= kRows || bank >= kBanks || kind >= kKinds) return;
  rows_[row].banks[bank][kind] = {handle, handle ? LookupEntity(GetOwner(), handle) : nullptr};
}

void DrawParamManEntity::OnSelectBank(TLHG::HGCommandReader* reader) {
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
  const tl_uint32 row = reader->ReadU32();
  const tl_uint32 bank = reader->ReadU32();
  const tl_uint32 kind = reader->ReadU32();
  const tl_uint32 handle = reader->ReadU32();
  SetBankEntry(row, bank, kind, handle);
}

TLHG::HGEntity* DrawParamManEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<DrawParamManEntity>(system, handle);
}

}  // namespace NS_ZARN
