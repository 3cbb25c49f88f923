// The equipment editor of a player's debug page.
#include "Source/Chr/DbgMenuChrAsm.h"

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {

namespace {

// Binds one page line to the editor, an edit callback, a print callback and a number. What the
// number means depends on the callbacks: an item kind for the value pair, an equip slot for
// weapons, 0..4 for protectors.
typedef DbgMenuEzCbItem<DbgMenuChrAsm> ChrAsmPageItem;

// Counts the terminator, so a name shows at most 63 units. The model file names built in
// IsModelRegistered use the same size.
constexpr tl_int32 kChrAsmNameUnits = 64;

// Indexed by equip slot. Slots 0..3 alternate left and right, which is the layout WeaponFlagMask
// relies on when it turns a selection into a slot.
const tl_wchar* const kChrAsmWeaponLabels[8] = {u"PrimaryLeftWep: ", u"PrimaryRightWep: ", u"SecondaryLeftWep: ",
                                          u"SecondaryRightWep: ", u"PrimaryArrow: ", u"PrimaryBolt: ",
                                          u"SecondaryArrow: ", u"SecondaryBolt: "};
const tl_wchar* const kChrAsmProtectorLabels[5] = {u"Helmet: ", u"Armor: ", u"Gauntlet: ", u"Leggings: ", u"Hair: "};
// Each label starts with the closing bracket because PrintValue prints the opening one and the
// selection's word in front of it.
const tl_wchar* const kChrAsmSelectionLabels[6] = {
    u"】<CurrentWepSlotOffset<LEFT>",       u"】<CurrentWepSlotOffset<RIGHT>",
    u"】<CurrentWepSlotOffset<LEFT_ARROW>", u"】<CurrentWepSlotOffset<RIGHT_ARROW>",
    u"】<CurrentWepSlotOffset<LEFT_BOLT>",  u"】<CurrentWepSlotOffset<RIGHT_BOLT>"};

// The name of an id in the kind's first text table, then its second; `missing` when
// neither has it.
void FindChrAsmItemName(tl_int32 kind, tl_int32 id, const tl_wchar* missing, tl_wchar (&out)[kChrAsmNameUnits]) {
  MsgText text;
  const MsgMan* man = MsgMan::GetInstance();
  const MsgKindBanks* banks = MsgGetKindBanks(kind);
  if (man && banks) {
    // A negative patch bank is skipped and the base bank is asked directly. Where both banks hold
    // the id, the patch text wins.
    if (banks->patchBank >= 0) text = man->GetText(banks->patchBank, id);
    if (!text) text = man->GetText(banks->baseBank, id);
  }
  if (text) {
    text.CopyTo(out, kChrAsmNameUnits);
    return;
  }
  tl_int32 i = 0;
  for (; missing[i] && i < kChrAsmNameUnits - 1; ++i) out[i] = missing[i];
  out[i] = 0;
}

}  // namespace

DbgMenuChrAsm::DbgMenuChrAsm(ChrAsm* source, DbgMenuItemNode* parent) : source_(source) {
  // The cast limits the assignment to the ChrAsm part. From here on the copy and the source are
  // separate values, and stepping an item leaves the source as it is.
  if (source_) *static_cast<ChrAsm*>(this) = *source_;
  if (parent) node_ = DbgMenuAddOwned(parent, new DbgMenuLabelNode(u"ChrAsm"));
  BuildPage();
}

DbgMenuChrAsm::~DbgMenuChrAsm() {
  // The page items carry a pointer to this editor for their callbacks, so the page has to go
  // before the object does.
  RemoveNode();
  ReleaseRequests();
}

void DbgMenuChrAsm::RemoveNode() { DbgMenuRemoveOwned(node_); }

void DbgMenuChrAsm::ReleaseRequests() {
  // Only the pointers are dropped. The records come from the model side, and nothing here frees
  // them.
  for (const void*& r : weaponRequests) r = nullptr;
  for (const void*& r : protectorRequests) r = nullptr;
}

void DbgMenuChrAsm::BuildPage() {
  if (!node_) return;
  // Covers kinds 2..9 in one run: arm style, mask and the six selections. It relies on the enum
  // staying contiguous up to kGoodsFirst.
  for (tl_int32 kind = kArmStyle; kind < kGoodsFirst; ++kind) {
    DbgMenuAddOwned(node_, new ChrAsmPageItem(this, &EditValue, &PrintValue, kind));
  }
  for (tl_int32 slot = 0; slot < 4; ++slot) DbgMenuAddOwned(node_, new ChrAsmPageItem(this, &EditWeapon, &PrintWeapon, slot));
  for (tl_int32 k = 0; k < 5; ++k) DbgMenuAddOwned(node_, new ChrAsmPageItem(this, &EditProtector, &PrintProtector, k));
  // This order lists both arrow slots before both bolt slots, while the slot numbers themselves
  // alternate arrow and bolt.
  for (tl_int32 slot : {4, 6, 5, 7}) DbgMenuAddOwned(node_, new ChrAsmPageItem(this, &EditWeapon, &PrintWeapon, slot));
  for (tl_int32 kind = kGoodsFirst; kind < kGoodsFirst + 5; ++kind) {
    DbgMenuAddOwned(node_, new ChrAsmPageItem(this, &EditValue, &PrintValue, kind));
  }
}

tl_int32 DbgMenuChrAsm::WeaponFlagMask() const {
  tl_int32 mask = 0;
  WeaponParamRef left, right;
  // A selection picks the primary or secondary weapon of its hand: left selection 1 gives slot 2,
  // right selection 1 gives slot 3. A selection outside 0..1 lands outside 0..3 and is looked up
  // as id -1 instead of indexing equipIds.
  const tl_int32 l = 2 * selections[kLeft], r = 2 * selections[kRight] + 1;
  left.Set(l >= 0 && l < 4 ? equipIds[l] : -1);
  right.Set(r >= 0 && r < 4 ? equipIds[r] : -1);
  if (left.row) {
    const tl_uint8 b = left.row.U8(256, 0);
    if (b & 0x03) mask |= 0x02;
    if (b & 0x04) mask |= 0x04;
  }
  if (right.row) {
    const tl_uint8 b = right.row.U8(256, 0);
    if (b & 0x03) mask |= 0x02;
    // Bit 2 of a right weapon sets two mask bits where a left weapon's sets one. With byte value
    // 0x04 on both sides the result is 0x04 | 0x03 = 0x07.
    if (b & 0x04) mask |= 0x03;
  }
  return mask;
}

bool DbgMenuChrAsm::IsModelRegistered(bool weapon, tl_int32 id) const {
  const FlverMan* models = FlverMan::GetInstance();
  if (!models) return false;
  tl_wchar name[kChrAsmNameUnits] = {};
  if (weapon) {
    WeaponParamRef ref;
    ref.Set(id);
    // The weapon builder reports failure by its return value. The protector branch has to test the
    // row itself before it calls its builder.
    if (!BuildWeaponModelName(name, kChrAsmNameUnits, ref.row, modelNameBytes[0] != 0, modelNameBytes[1] != 0)) return false;
  } else {
    ProtectorParamRef ref;
    ref.Set(id);
    if (!ref.row) return false;
    BuildProtectorModelName(name, kChrAsmNameUnits, ref.row, modelNameBytes[0] != 0, modelNameBytes[1] != 0,
                            modelNameBytes[2] != 0);
  }
  return name[0] != 0 && models->FindFlver(name) != nullptr;
}

// ---- labels

void DbgMenuChrAsm::PrintValue(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 kind) {
  if (kind == kArmStyle) {
    static const tl_wchar* const kStyles[4] = {u"EmptyHand", u"OneHand", u"LeftBothHand", u"RightBothHand"};
    const tl_int32 s = self->armStyle;
    draw.PrintLineF(u"【%s】<ArmStyle", s >= 0 && s < 4 ? kStyles[s] : u"unknown");
  } else if (kind == kArmStyleMask) {
    tl_wchar marks[9];
    const tl_int32 mask = self->WeaponFlagMask();
    // Bit 0 is drawn leftmost, so a mask of 0x06 prints as □■■□□□□□.
    for (tl_int32 bit = 0; bit < 8; ++bit) marks[bit] = (mask >> bit) & 1 ? u'■' : u'□';
    marks[8] = 0;
    draw.PrintLineF(u"《%s》<ArmStyleMask", marks);
  } else if (kind >= kSelectionFirst && kind < kGoodsFirst) {
    const tl_int32 v = self->selections[kind - kSelectionFirst];
    draw.PrintLineF(u"【%s%s", v == 0 ? u"Primary" : (v == 1 ? u"Secondary" : u"unknown"),
                    kChrAsmSelectionLabels[kind - kSelectionFirst]);
  } else if (kind >= kGoodsFirst && kind < kGoodsFirst + 5) {
    // Kind 12, for example, shows the third goods slot, kSlotGoods1 + 2.
    draw.PrintLineF(u"Goods【%d】", self->equipIds[kSlotGoods1 + kind - kGoodsFirst]);
  } else {
    draw.PrintLine(u"unknown");
  }
}

void DbgMenuChrAsm::PrintWeapon(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 slot) {
  if (slot < 0 || slot >= 8) return;
  const tl_int32 id = self->equipIds[slot];
  tl_wchar name[kChrAsmNameUnits];
  FindChrAsmItemName(kMsgWeaponName, id, u"?WeaponName?", name);
  draw.PrintLineF(u"%s【%06d】%s%s%s", kChrAsmWeaponLabels[slot], id, name,
                  self->IsModelRegistered(true, id) ? u" [○]" : u" [×]",
                  self->weaponRequests[slot] ? u"<NOW LOADING>" : u"");
}

void DbgMenuChrAsm::PrintProtector(DbgMenuChrAsm* self, DbgMenuDraw& draw, tl_int32 item) {
  if (item < 0 || item >= 5) return;
  const tl_int32 id = self->equipIds[kSlotHelmet + item];
  tl_wchar name[kChrAsmNameUnits];
  FindChrAsmItemName(kMsgProtectorName, id, u"?ProtectorName?", name);
  draw.PrintLineF(u"%s【%06d】%s%s%s", kChrAsmProtectorLabels[item], id, name,
                  self->IsModelRegistered(false, id) ? u" [○]" : u" [×]",
                  self->protectorRequests[item] ? u"<NOW LOADING>" : u"");
}

// ---- edits

void DbgMenuChrAsm::EditValue(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 kind) {
  const bool apply = (input.flags & DbgMenuInput::kDecide) != 0;
  const bool readBack = (input.flags & DbgMenuInput::kReset) != 0;
  if (kind == kArmStyle) {
    if (readBack && self->source_) {
      self->armStyle = self->source_->armStyle;
      return;
    }
    // The limits 0 and 3 match the four style names PrintValue can show.
    DbgMenuStepValue<tl_int32>(input, 0, 1, &self->armStyle, 0, 3);
  } else if (kind >= kSelectionFirst && kind < kGoodsFirst) {
    tl_int32& value = self->selections[kind - kSelectionFirst];
    // Reset is tested before decide, so it wins when both flags are set. It needs a source to read
    // from.
    if (readBack && self->source_) {
      value = self->source_->selections[kind - kSelectionFirst];
      return;
    }
    if (apply) {
      if (self->source_) self->source_->selections[kind - kSelectionFirst] = value;
      return;
    }
    DbgMenuStepValue<tl_int32>(input, 0, 1, &value, 0, 1);
  }
}

void DbgMenuChrAsm::EditWeapon(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 slot) {
  if (slot < 0 || slot >= 8) return;
  // A reference into the copy's ids: stepping and reset change the copy alone, and the source
  // changes only on decide. The flags are tested as a chain, so one input does one thing even if
  // several flags are set.
  tl_int32& id = self->equipIds[slot];
  if (input.flags & DbgMenuInput::kDecide) {
    if (self->source_) self->source_->SetEquipId(self->ResolveEquipSlot(slot), id);
  } else if (input.flags & DbgMenuInput::kReset) {
    if (self->source_) id = self->source_->equipIds[slot];
  } else if (input.flags & DbgMenuInput::kIncrease) {
    id = WeaponParamIdAfter(id, 1);
  } else if (input.flags & DbgMenuInput::kDecrease) {
    id = WeaponParamIdBefore(id, 1);
  }
}

void DbgMenuChrAsm::EditProtector(DbgMenuChrAsm* self, const DbgMenuInput& input, tl_int32 item) {
  // While a model request is held for this item, every input is ignored, decide and reset
  // included, so its id stays as it is until the request pointer is cleared.
  if (item < 0 || item >= 5 || self->protectorRequests[item]) return;
  const tl_int32 slot = kSlotHelmet + item;
  tl_int32& id = self->equipIds[slot];
  if (input.flags & DbgMenuInput::kDecide) {
    if (self->source_) self->source_->SetEquipId(slot, id);
  } else if (input.flags & DbgMenuInput::kReset) {
    if (self->source_) id = self->source_->equipIds[slot];
  } else if (input.flags & DbgMenuInput::kIncrease) {
    // The item index goes along as the key of the table walk, so each protector line steps with
    // its own key.
    id = ProtectorIdAfterWithKey(id, item);
  } else if (input.flags & DbgMenuInput::kDecrease) {
    id = ProtectorIdBeforeWithKey(id, item);
  }
}

}  // namespace NS_ZARN
