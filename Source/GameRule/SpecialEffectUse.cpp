// The outward services of the special-effect list: the goods and spell permissions, the
// status-icon and display lists, and the list's debug page.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

namespace effectuse {

using F = SpecialEffectEntry;

// The use-kind bit of an entry's category (0 for a category that blocks nothing).
tl_uint32 CategoryUseBit(tl_int32 category) {
  switch (category) {
    case 1:
      // Each category owns one bit, so a kUseKindBits cell can combine several. For example 0x30
      // is 0x20 | 0x10, which is category 1 or 10001.
      return 0x20;
    case 1000:
      return 0x80;
    case 1001:
      return 0x100;
    case 10000:
      return 0x04;
    case 10001:
      return 0x10;
    case 10002:
      return 0x40;
    case 10003:
      return 0x200;
    case 10004:
      return 0x400;
    case 10005:
      return 0x800;
    case 10006:
      return 0x08;
    default:
      return 0;
  }
}

// The categories a use kind 1..13 is refused by.
constexpr tl_uint32 kUseKindBits[14] = {0,     0x04, 0x10, 0x20, 0x40, 0x80, 0x100,
                                        0x200, 0x400, 0x800, 0x30, 0x70, 0x50, 0x08};

// The effect an item names, by the reference type: 2 the row's own id, 1 the effect of
// the bullet the id names. False when there is nothing to test (any other type, or a
// bullet without a row): the item is then usable.
bool ResolveNamedEffect(tl_uint8 refType, tl_int32 refId, tl_int32& effectId) {
  if (refType == 2) {
    effectId = refId;
    return true;
  }
  if (refType == 1) {
    BulletParamRef bullet(refId);
    if (!bullet.row) return false;
    // A row holding -1 still returns true here. The callers test for a negative id themselves and
    // then treat the item as usable.
    effectId = bullet.row.S32(96, -1);
    return true;
  }
  return false;
}

// The share of its duration an entry has left: 3 remaining of 12 gives 0.25. A duration of 0 or
// below reports a full 1.0, which also keeps the division away from zero.
tl_float32 RemainingFraction(const SpecialEffectEntry& e) {
  const tl_float32 duration = e.row.F32(SpEffectField::kDuration, 0.0f);
  return duration > 0.0f ? e.remaining / duration : 1.0f;
}

}  // namespace effectuse


// Kinds 1 to 13 are refused when an entry's category bit is also in the kind's mask: an entry of
// category 10001 gives 0x10 and so refuses kinds 2, 10, 11 and 12. Neither loop asks whether an
// entry is active; being in the list is enough.
bool SpecialEffect::IsUseAllowed(tl_int32 useKind, tl_int32 usedEffectKind) const {
  // Kinds outside the table are allowed, and this test must stay ahead of the kUseKindBits lookup,
  // which has 14 cells.
  if (useKind >= 14 || useKind < 0) return true;
  // Kind 0 has no mask. It is refused only when the effect being used is of kind 185 and the list
  // already holds an entry of that kind.
  if (useKind == 0) {
    if (usedEffectKind != 185) return true;
    for (const SpecialEffectEntry* e = head_; e; e = e->next) {
      if (e->GetKind() == 185) return false;
    }
    return true;
  }
  tl_uint32 mask = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) mask |= effectuse::CategoryUseBit(e->GetCategory());
  return (mask & effectuse::kUseKindBits[useKind]) == 0;
}

// Looks up the named effect and leaves the verdict to IsUseAllowed. Goods without a row are
// refused, while goods that name no effect are usable.
bool SpecialEffect::IsGoodsUsable(tl_int32 goodsId) const {
  GoodsParamRef goods(goodsId);
  if (!goods.row) return false;
  tl_int32 effectId = -1;
  if (!effectuse::ResolveNamedEffect(goods.row.U8(59, 0), goods.row.S32(0, -1), effectId)) return true;
  if (effectId < 0) return true;
  SpEffectParamRef effect(effectId);
  // An effect id that is named but has no row refuses the use, unlike a negative id, which allows
  // it.
  if (!effect.row) return false;
  return IsUseAllowed(goods.row.U8(64, 0), effect.row.U8(SpEffectField::kStateKind, 0));
}

// Follows the same steps as IsGoodsUsable with the spell row's own offsets, then gives a refused
// spell one more chance through its exception effect.
bool SpecialEffect::IsMagicUsable(tl_int32 magicId) const {
  MagicParamRef magic(magicId);
  if (!magic.row) return false;
  tl_int32 effectId = -1;
  if (!effectuse::ResolveNamedEffect(magic.row.U8(35, 0), magic.row.S16(10, -1), effectId)) return true;
  if (effectId < 0) return true;
  SpEffectParamRef effect(effectId);
  if (!effect.row) return false;
  if (IsUseAllowed(magic.row.U8(41, 0), effect.row.U8(SpEffectField::kStateKind, 0))) return true;
  // The exception is an effect id: if the list holds that entry, the spell may be cast despite the
  // refusal. -1 means the spell has none.
  const tl_int32 exception = magic.row.S32(4, -1);
  return exception != -1 && HasEntryWithId(exception);
}

// ---- icon and display lists

void SpecialEffect::RegisterIcons(RuleStatusIconTable* iconTable) const {
  if (!iconTable) return;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    // Effect 1502 is registered even while inactive; other entries need to be active.
    if (!e->IsActive() && e->effectId != 1502) continue;
    StatusIconRecord record;
    record.iconId = e->row.S32(SpEffectField::kIconId, -1);
    iconTable->Add(record);
  }
}

tl_int32 SpecialEffect::CollectIconList(SpecialEffectDisplayList& out) const {
  tl_int32 n = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->row) continue;
    const tl_uint8 slot = e->row.U8(SpEffectField::kIconSlot, 255);
    // 255 marks an entry without an icon slot, and it is also the default, so no real slot may use
    // that number.
    if (slot == 255) continue;
    // Counts what the list accepted, not what was offered. A refused Add does not end the loop.
    if (out.Add({e->effectId, effectuse::RemainingFraction(*e), slot})) ++n;
  }
  return n;
}

tl_int32 SpecialEffect::CollectDisplayList(SpecialEffectDisplayList& out) const {
  tl_int32 n = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->flags & SpecialEffectEntry::kHidden) continue;
    // This list does not go by icon slot, so 255 is passed for each entry. Entries without a row
    // are kept too, unlike in CollectIconList, and show a fraction of 1.0.
    if (out.Add({e->effectId, effectuse::RemainingFraction(*e), 255})) ++n;
  }
  return n;
}

// ---- debug page

namespace effectuse {

// Plain function with the signature the menu label calls back; it forwards to the member.
void DebugCommand(SpecialEffect* list, tl_int32 command) { list->RunDebugCommand(command); }

void DrawSlotLine(SpecialEffect* list, DbgMenuDraw& draw, tl_int32 slot) {
  const SpecialEffectEntry* e = list->EntryAt(slot);
  if (!e) {
    draw.PrintLine(u"");
    return;
  }
  const tl_uint32 phase = e->GetPhase();
  // The filled square needs a valid entry in the ticking or running phase. The triangle is
  // independent of it and turns hollow while the entry is suspended or suppressed.
  const bool active = e->IsValid() && (phase == F::kTicking || phase == F::kRunning);
  const bool held = (e->flags & (F::kSuspended | F::kSuppressed)) != 0;
  const tl_wchar* first = active ? u"■" : u"□";
  const tl_wchar* second = held ? u"△" : u"▲";
  if (!e->IsValid()) {
    draw.PrintLineF(u"%s%s[特殊効果%d] なし", first, second, slot);
    return;
  }
  draw.PrintLineF(u"%s%s[特殊効果%d] ID=%d, 寿命 %.2f 間隔 %.2f", first, second, slot, e->effectId,
                  static_cast<double>(e->remaining), static_cast<double>(e->intervalTimer));
}

}  // namespace effectuse

void SpecialEffect::RemoveDebugPage() { DbgMenuRemoveOwned(debugNode_); }

void SpecialEffect::BuildDebugPage(DbgMenuNode* parentNode) {
  // A page that already exists is kept, so repeated calls do not add a second one.
  if (!parentNode || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parentNode, u"SpecialEffecct");
  if (!debugNode_) return;
  // The tweaker gets the address of debugParamId_, so the commands below act on whatever id was
  // last set in the menu.
  AddDbgMenuTweaker<tl_int32>(debugNode_, &debugParamId_, u"デバッグ発動特殊効果パラムID: %d", 0, 99999, 1, 0, 1.0f);
  static const tl_wchar* const kCommands[4] = {u"自分に特殊効果発動 (Push Enter)",
                                               u"プレイヤーから特殊効果発動 (Push Enter)",
                                               u"特殊効果を削除(Push Enter)", u"全部消去 (Push Enter)"};
  // The index is handed back as the command number, so the order of the labels must match the
  // cases in RunDebugCommand: 0 and 1 apply, 2 removes, 3 clears.
  for (tl_int32 i = 0; i < 4; ++i) {
    DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<SpecialEffect>(kCommands[i], this, effectuse::DebugCommand, i));
  }
  // A list without an owner gets the shorter page of 13 lines, as a non-player does.
  const tl_int32 slots = owner_ && owner_->IsPlayer() ? 32 : 13;
  for (tl_int32 slot = 0; slot < slots; ++slot) {
    AddDbgMenuCallbackItem<SpecialEffect>(debugNode_, this, nullptr, effectuse::DrawSlotLine, slot);
  }
}

void SpecialEffect::RunDebugCommand(tl_int32 command) {
  // Clearing needs no effect id, so it is handled before the id test that can stop the other
  // commands.
  if (command == 3) {
    RemoveAll();
    return;
  }
  if (debugParamId_ < 0) return;
  switch (command) {
    case 0:
      if (owner_) owner_->ApplySpecialEffect(debugParamId_, owner_, 0, 1.0f, 1.0f, 1.0f, false);
      break;
    case 1:
      // The effect still lands on the owner, as in command 0; only the character passed along with
      // it changes.
      if (owner_) owner_->ApplySpecialEffect(debugParamId_, GetRuleWorldLink().GetFocusChr(), 0, 1.0f, 1.0f, 1.0f, false);
      break;
    case 2:
      RemoveEntryWithId(debugParamId_);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
