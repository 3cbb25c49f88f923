/*
 * Creates and deletes the four single managers through two shared templates, and looks throw rows
 * up in the table that ThrowBankMan holds at the moment. Each lookup pairs the row with its byte
 * count inside the image, so that later field reads stay in bounds. Without a table, a lookup by
 * id answers the zero row, but one by position answers no row.
 */
#include "Source/Res/Param/GameBankMan.h"

#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

ThrowBankMan* ThrowBankMan::instance_ = nullptr;
EnemyBankMan* EnemyBankMan::instance_ = nullptr;
AIBankMan* AIBankMan::instance_ = nullptr;
GameBankMan* GameBankMan::instance_ = nullptr;

namespace {

// Static storage, so a view of this row stays valid after the manager is destroyed.
alignas(16) const tl_uint8 kDefaultThrowRow[192] = {};

template <class Man>
bool CreateOnce(Man*& instance) {
  // A repeated call keeps the existing manager and its table. After a failed allocation the
  // pointer is still null, so a later call tries again.
  if (instance) return true;
  void* memory = TLAllocate(sizeof(Man), alignof(Man), ResGetHeap());
  if (!memory) return false;
  instance = new (memory) Man();
  return true;
}

template <class Man>
void DestroyOnce(Man*& instance) {
  Man* man = instance;
  // Cleared before the delete, so GetInstance already answers null while the destructor runs.
  instance = nullptr;
  TLDelete(man);
}

}  // namespace

bool ThrowBankMan::Create() { return CreateOnce(instance_); }
void ThrowBankMan::Destroy() { DestroyOnce(instance_); }
bool EnemyBankMan::Create() { return CreateOnce(instance_); }
void EnemyBankMan::Destroy() { DestroyOnce(instance_); }
bool AIBankMan::Create() { return CreateOnce(instance_); }
void AIBankMan::Destroy() { DestroyOnce(instance_); }
bool GameBankMan::Create() { return CreateOnce(instance_); }
void GameBankMan::Destroy() { DestroyOnce(instance_); }

const tl_uint8* ThrowBankMan::GetDefaultRow() { return kDefaultThrowRow; }

SoloRow ThrowBankMan::FindThrowParam(tl_int32 id) const {
  const ParamResCap* table = GetTable();
  if (!table) return SoloRow(kDefaultThrowRow, kRowSize);
  const tl_uint8* data = table->GetData();
  // Ids are matched as unsigned values: -1 is looked up as 0xFFFFFFFF.
  const tl_uint8* row = ParamGetRowById(data, static_cast<tl_uint32>(id));
  return SoloRow(row, ParamGetRowSpan(data, row));
}

SoloRow ThrowBankMan::FindThrowParamSafe(tl_int32 id) {
  return instance_ ? instance_->FindThrowParam(id) : SoloRow(kDefaultThrowRow, kRowSize);
}

tl_int32 ThrowBankMan::GetRowCount() const { return GetTable() ? ParamGetRowCount(GetTable()->GetData()) : 0; }

tl_int32 ThrowBankMan::GetRowIdAt(tl_int32 index) const {
  return GetTable() ? ParamGetRowIdAt(GetTable()->GetData(), index) : -1;
}

SoloRow ThrowBankMan::GetRowAt(tl_int32 index) const {
  if (!GetTable()) return SoloRow();
  const tl_uint8* data = GetTable()->GetData();
  const tl_uint8* row = ParamGetRowAt(data, index);
  return SoloRow(row, ParamGetRowSpan(data, row));
}

bool ThrowBankMan::RowsFit(const tl_uint8* data) {
  const tl_int32 rows = ParamGetRowCount(data);
  for (tl_int32 i = 0; i < rows; ++i) {
    // A span of 191 fails and 192 passes; an image without rows passes as well.
    if (ParamGetRowSpan(data, ParamGetRowAt(data, i)) < kRowSize) return false;
  }
  return true;
}

void GameBankMan::ClearSlot() {
  // Only the element is nulled; the vector keeps its size.
  if (slots_.size() > 0) slots_[0] = nullptr;
}

}  // namespace NS_ZARN
