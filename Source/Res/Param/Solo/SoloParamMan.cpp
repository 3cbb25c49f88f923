/*
 * Files parameter tables into lists by name and answers row lookups from the first table of a
 * list. Registration turns the name into a slot and appends; a lookup goes from the slot to its
 * first table, then to a row paired with the count of its bytes inside the image. The setters
 * store the id and the row found at that moment in a reference record. Registering or removing a
 * table later leaves existing references as they were, so they must be set again to follow the
 * change.
 */
#include "Source/Res/Param/Solo/SoloParamMan.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/Res/Param/ParamTable.h"

namespace NS_ZARN {

// Null before Create and after Destroy; SlotTable tests it, so lookups made outside that span find
// no table.
SoloParamMan* SoloParamMan::instance_ = nullptr;

namespace {

// The index is the SoloParamSlot value, so the order must match the enum. An entry left out at the
// end would be a null pointer handed to the comparison in GetSlotOfName.
const tl_wchar* const kSlotNames[kSoloOther] = {
    u"EquipParamWeapon",
    u"EquipParamProtector",
    u"EquipParamAccessory",
    u"EquipParamGoods",
    u"ReinforceParamWeapon",
    u"ReinforceParamProtector",
    u"NpcParam",
    u"AtkParam_Npc",
    u"AtkParam_Pc",
    u"NpcThinkParam",
    u"ObjectParam",
    u"Bullet",
    u"BehaviorParam",
    u"BehaviorParam_PC",
    u"Magic",
    u"SpEffectParam",
    u"SpEffectVfxParam",
    u"TalkParam",
    u"MenuColorTableParam",
    u"ItemLotParam",
    u"MoveParam",
    u"CharaInitParam",
    u"EquipMtrlSetParam",
    u"FaceGenParam",
    u"RagdollParam",
    u"ShopLineupParam",
    u"QwcChange",
    u"QwcJudge",
    u"GameAreaParam",
    u"SkeletonParam",
    u"CalcCorrectGraph",
    u"LockCamParam",
    u"ObjActParam",
    u"HitMtrlParam",
    u"KnockBackParam",
};

// Clears bits 1 and 2 of byte 0x15D of the row of an id in the first SpEffectParam table.
void PatchSpEffectRow(tl_int32 id) {
  // An absent row or one too short gives null and nothing is patched. The mask is 1111 1001 in
  // binary, so 0x07 becomes 0x01 and the other bits stay.
  if (tl_uint8* flags = SoloWritableField(kSoloSpEffectParam, id, 0x15D, 1)) *flags &= 0xF9;
}

// The data must be the image the row was taken from, because the span is measured against it.
SoloRow RowOf(const tl_uint8* data, const tl_uint8* row) { return SoloRow(row, ParamGetRowSpan(data, row)); }

}  // namespace

bool SoloParamMan::Create() {
  // A repeated call keeps the existing manager with its lists and reports success.
  if (instance_) return true;
  void* memory = TLAllocate(sizeof(SoloParamMan), alignof(SoloParamMan), ResGetHeap());
  if (!memory) return false;
  instance_ = new (memory) SoloParamMan();
  return true;
}

void SoloParamMan::Destroy() {
  SoloParamMan* man = instance_;
  // The pointer is cleared before the deletion, so lookups made meanwhile see no manager instead
  // of one being destroyed. The destructor does not touch the registered tables.
  instance_ = nullptr;
  TLDelete(man);
}

SoloParamMan::~SoloParamMan() {
  if (instance_ == this) instance_ = nullptr;
}

tl_int32 SoloParamMan::GetSlotOfName(const tl_wchar* name) {
  if (!name) return kSoloOther;
  for (tl_int32 slot = 0; slot < kSoloOther; ++slot) {
    // Unknown names fall through to slot 35, so the result can index lists_ without a further
    // check.
    if (TLWcscmp(name, kSlotNames[slot]) == 0) return slot;
  }
  return kSoloOther;
}

bool SoloParamMan::RegisterTable(ParamResCap* table) {
  if (!table) return false;
  const tl_int32 slot = GetSlotOfName(table->GetName());
  SlotList& list = lists_[slot];
  // A ninth table is refused with the list unchanged. Slot 35 shares its 8 places among all
  // unknown names. Duplicates are not looked for: a table added twice takes two places, and one
  // UnregisterTable call frees the first of them.
  if (list.count >= kListCapacity) return false;
  list.tables[list.count++] = table;
  // This must follow the append, because the patch finds its table through the list. Repeating it
  // when another table joins changes nothing, as the bits are already clear.
  if (slot == kSoloSpEffectParam) {
    PatchSpEffectRow(3220);
    PatchSpEffectRow(3226);
  }
  return true;
}

bool SoloParamMan::UnregisterTable(ParamResCap* table) {
  // The search compares pointers across the lists and does not use the table's name.
  for (SlotList& list : lists_) {
    for (tl_int32 i = 0; i < list.count; ++i) {
      if (list.tables[i] != table) continue;
      // Shifting keeps the registration order, which decides the table that lookups use: removing
      // A from A, B, C leaves B, C, and B now answers for the slot.
      for (tl_int32 k = i + 1; k < list.count; ++k) list.tables[k - 1] = list.tables[k];
      list.tables[--list.count] = nullptr;
      return true;
    }
  }
  return false;
}

ParamResCap* SoloParamMan::GetSlotTable(tl_int32 slot) const {
  if (slot < 0 || slot >= kSoloSlotCount || lists_[slot].count == 0) return nullptr;
  return lists_[slot].tables[0];
}

tl_int32 SoloParamMan::GetSlotListCount(tl_int32 slot) const {
  return slot >= 0 && slot < kSoloSlotCount ? lists_[slot].count : 0;
}

// ---- rows -----------------------------------------------------------------------------

namespace {

ParamResCap* SlotTable(tl_int32 slot) {
  SoloParamMan* man = SoloParamMan::GetInstance();
  return man ? man->GetSlotTable(slot) : nullptr;
}

}  // namespace

SoloRow SoloFindRow(tl_int32 slot, tl_int32 id) {
  // The sign is tested before the cast to unsigned, which would turn -1 into 4294967295.
  if (id < 0) return SoloRow();
  ParamResCap* table = SlotTable(slot);
  if (!table || !table->GetData()) return SoloRow();
  return RowOf(table->GetData(), ParamGetRowById(table->GetData(), static_cast<tl_uint32>(id)));
}

SoloRow SoloRowAt(const ParamResCap* table, tl_int32 index) {
  if (!table || !table->GetData()) return SoloRow();
  return RowOf(table->GetData(), ParamGetRowAt(table->GetData(), index));
}

tl_uint8* SoloWritableField(tl_int32 slot, tl_int32 id, tl_uint32 at, tl_uint32 width) {
  if (id < 0) return nullptr;
  ParamResCap* table = SlotTable(slot);
  if (!table || !table->GetWritableData()) return nullptr;
  tl_uint8* data = table->GetWritableData();
  const tl_int32 index = ParamFindRowIndexById(data, static_cast<tl_uint32>(id));
  if (index < 0) return nullptr;
  tl_uint8* row = const_cast<tl_uint8*>(ParamGetRowAt(data, index));  // a row of this writable image
  // The whole field must lie inside the image: a one-byte field at 0x15D needs a span of at least
  // 350 bytes.
  if (!SoloRow(row, ParamGetRowSpan(data, row)).Holds(at, width)) return nullptr;
  return row + at;
}

// ---- references -----------------------------------------------------------------------

const tl_uint8* SoloSetRowRef(ParamRowRef& ref, tl_int32 slot, tl_int32 id) {
  // The id is kept even when no row is found, so the record still tells what was asked for.
  ref.id = id;
  ref.row = SoloFindRow(slot, id);
  return ref.row.Get();
}

// The id comes before the kind here, the reverse of the constructor's order. An unknown kind
// empties the row, so no earlier result is left behind.
void AtkParamRef::Set(tl_int32 newId, tl_int32 newKind) {
  id = newId;
  kind = newKind;
  row = newKind == 0   ? SoloFindRow(kSoloAtkParamNpc, newId)
        : newKind == 1 ? SoloFindRow(kSoloAtkParamPc, newId)
                       : SoloRow();
}

void GetBehaviorParamRow(KindedParamRowRef& ref, tl_int32 id, tl_int32 kind) {
  ref.id = id;
  ref.kind = kind;
  ref.row = kind == 0   ? SoloFindRow(kSoloBehaviorParam, id)
            : kind == 1 ? SoloFindRow(kSoloBehaviorParamPc, id)
                        : SoloRow();
}

namespace {

void SetEquipRef(EquipParamRef& ref, tl_int32 id, tl_int32 slot, tl_uint32 reinforceTypeAt, tl_int32 reinforceSlot) {
  // Id 100205 gives base 100200 and level 5. Negative ids are set to -1 first, since -50 / 100 *
  // 100 would be 0 and find row 0.
  const tl_int32 base = id < 0 ? -1 : id / 100 * 100;
  ref.id = id;
  ref.row = SoloFindRow(slot, base);
  ref.baseId = base;
  // With a type of 300 in the row, id 100205 takes reinforcement row 305. Without a base row the
  // id is -1, which empties the old reinforcement row too.
  const tl_int32 reinforceId = ref.row ? ref.row.S16(reinforceTypeAt, 0) + id % 100 : -1;
  SoloSetRowRef(ref.reinforce, reinforceSlot, reinforceId);
}

}  // namespace

void WeaponParamRef::Set(tl_int32 newId) {
  SetEquipRef(*this, newId, kSoloEquipParamWeapon, 0xD6, kSoloReinforceParamWeapon);
}

void ProtectorParamRef::Set(tl_int32 newId) {
  SetEquipRef(*this, newId, kSoloEquipParamProtector, 0xC8, kSoloReinforceParamProtector);
}

namespace {

// The reinforcement factor i of an equipment reference: 1.0 without its row.
tl_float64 ReinforceFactor(const EquipParamRef& ref, tl_int32 i) {
  // A reinforcement row too short for the factor also gives 1.0, leaving the base value unscaled.
  return ref.reinforce.row ? ref.reinforce.row.F32(28 + 4 * static_cast<tl_uint32>(i), 1.0f) : 1.0;
}

}  // namespace

tl_int32 WeaponParamRef::GetScaledByteValue() const {
  if (!row) return 0;
  const tl_uint8 value = row.U8(237, 0);
  if (row.U8(226, 0) != 10) return value;
  // In single precision, the constant widened for the product and the product narrowed.
  const tl_float32 product = static_cast<tl_float32>(static_cast<tl_float64>(static_cast<tl_float32>(value)) *
                                                     static_cast<tl_float64>(0.666f));
  // A byte of 100 gives about 66.6 and returns 67.
  return static_cast<tl_int32>(std::ceil(product));
}

tl_float32 WeaponParamRef::GetScaledValue(tl_int32 i) const {
  // The range is tested before the cast to unsigned, which would turn a negative index into a huge
  // offset. Index 3 reads byte 44 of the row and byte 40 of the reinforcement row.
  if (!row || i < 0 || i > 3) return 0.0f;
  const tl_float64 value = row.F32(32 + 4 * static_cast<tl_uint32>(i), 0.0f);
  return static_cast<tl_float32>(value * ReinforceFactor(*this, i));
}

tl_float32 ProtectorParamRef::GetScaledValue(tl_int32 i) const {
  if (!row || i < 0 || i > 3) return 0.0f;
  const tl_float64 value = row.U16(192 + 2 * static_cast<tl_uint32>(i), 0);
  return static_cast<tl_float32>(value * ReinforceFactor(*this, i));
}

bool GoodsParamRef::NeedsExtraUseCheck() const {
  // The stored id alone decides, so the answer is the same when no row was found.
  switch (id) {
    case 100: case 101: case 102: case 103: case 109: case 111: case 113: case 114:
      return true;
    default:
      return false;
  }
}

void NpcParamRef::Set(tl_int32 newId) {
  ParamResCap* table = SlotTable(kSoloNpcParam);
  // Without a table there is no panic and the row simply ends up empty. The message says that the
  // NPC parameter version is old and the data must be fetched again.
  if (table && table->GetData() && ParamGetDataVersion(table->GetData()) < 3) {
    TLPanic("Source\\Res\\Param\\Solo\\NpcParam", 78,
            "NPCパラメータのバージョンが古いです.データを引きなおしてください");
  }
  SoloSetRowRef(*this, kSoloNpcParam, newId);
}

void SetItemLotParamRef(ParamRowRef& ref, tl_int32 id) {
  ParamResCap* table = SlotTable(kSoloItemLotParam);
  // An older table counts as having no rows: the id is kept and the row emptied, without a panic.
  if (table && table->GetData() && ParamGetDataVersion(table->GetData()) < 2) {
    ref.id = id;
    ref.row = SoloRow();
    return;
  }
  SoloSetRowRef(ref, kSoloItemLotParam, id);
}

void FaceGenParamRef::Set(tl_int32 newId) {
  id = newId;
  row = SoloFindRow(kSoloFaceGenParam, newId);
  // The bytes are copied, so a later SetFaceGenParamA or SetFaceGenParamB does not show here until
  // Set runs again. Without a row the loop writes zeros over the previous copy.
  for (tl_uint32 i = 0; i < 50; ++i) {
    a[i] = row.U8(i, 0);
    b[i] = row.U8(50 + i, 0);
  }
}

bool SetFaceGenParamA(tl_int32 id, tl_int32 index, tl_uint8 value) {
  // Index 50 would already be the first byte of the B array.
  if (index < 0 || index > 49) return false;
  tl_uint8* at = SoloWritableField(kSoloFaceGenParam, id, static_cast<tl_uint32>(index), 1);
  if (at) *at = value;
  return at != nullptr;
}

bool SetFaceGenParamB(tl_int32 id, tl_int32 index, tl_uint8 value) {
  if (index < 0 || index > 49) return false;
  tl_uint8* at = SoloWritableField(kSoloFaceGenParam, id, 50 + static_cast<tl_uint32>(index), 1);
  if (at) *at = value;
  return at != nullptr;
}

bool SetFaceGenParamExtra(tl_int32 id, tl_int32 which, tl_uint8 value) {
  // The offsets skip byte 101, so they are listed instead of computed: which 0 is byte 100 and
  // which 1 is byte 102.
  static const tl_uint32 kExtraAt[7] = {100, 102, 103, 104, 105, 106, 107};
  if (which < 0 || which > 6) return false;
  tl_uint8* at = SoloWritableField(kSoloFaceGenParam, id, kExtraAt[which], 1);
  if (at) *at = value;
  return at != nullptr;
}

}  // namespace NS_ZARN
