/*
 * Works out how a character's model is drawn and manages the debug pages of attach slots.
 * PreUpdate derives a draw class and a draw type from the character's current state, writes them
 * to the model state only where they differ, and raises a dirty bit for each one written. Slot
 * pages are built as AddKindSlot adds a slot, and the slot's destructor takes them down again.
 */
#include "Source/Chr/ChrAttachSys.h"

#include "Source/Chr/ChrAttachSlots.h"

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

// The slot-type line: line 0 shows the kind; any other line index answers "unknown".
void DrawAttachSlotType(AttachSysSlotBaseImpl* slot, DbgMenuDraw& draw, tl_int32 line) {
  if (line == 0) {
    draw.PrintLineF(u"≪%d≫ < スロットタイプ", slot->GetKind());
  } else {
    draw.PrintLine(u"unknown");
  }
}

}  // namespace

// The bit decides only for types 0, 8 and 13, and the attribute only for types not listed. For
// example, type 5 gives 1 with attribute 2 but 0 with attribute 4, whatever the bit is.
tl_int32 ChrDrawClassFlag(tl_int32 chrType, tl_int32 initAttribute, bool bit134) {
  switch (chrType) {
    case 0: case 8: case 13: return bit134 ? 1 : 0;
    case 1: case 2: case 3: case 4: case 10: case 11: case 12: return 1;
    default: return initAttribute >= 1 && initAttribute <= 3 ? 1 : 0;
  }
}

// The character type picks the rule first; query185 matters only for type 1, query180 only for
// type 2, and initAttribute only for types without a case of their own. Type 2 with query180 at 4
// gives 20, or 21 with the bit set. Types 3, 4, 10 and 11 ignore the bit.
tl_int32 ComputeChrDrawType(bool bit134, tl_int32 chrType, tl_int32 initAttribute, tl_int32 query185,
                            tl_int32 query180) {
  // Pairs give the number without and with the bit.
  auto pair = [bit134](tl_int32 without, tl_int32 with) { return bit134 ? with : without; };
  switch (chrType) {
    case 0: case 8: case 13: return pair(0, 6);
    case 1: return query185 == 3 ? pair(16, 17) : pair(2, 7);
    case 2:
      switch (query180) {
        case 1: case 5: return pair(2, 7);
        case 4: case 10: return pair(20, 21);
        case 7: case 8: case 9: case 11: return pair(18, 19);
        default: return pair(3, 8);
      }
    case 12: return pair(20, 21);
    case 3: case 4: return 4;
    case 10: return 5;
    case 11: return 1;
    default:
      switch (initAttribute) {
        case 1: return 9;
        case 2: return 10;
        case 3: return 3;
        default: return 0;
      }
  }
}

ChrAttachSysSlot::~ChrAttachSysSlot() {
  // The page was given the slot's address and that of its key, so it must not outlive the slot.
  // The pointer is null when no page was built.
  if (debugNode) DbgMenuRemoveOwned(debugNode);
}

const tl_wchar* ChrAttachSys::GetKindTitle(tl_int32 kind) {
  switch (kind) {
    case 0: return u"発光宝箱用スロット";
    case 1: return u"シングルSE用スロット";
    case 2: return u"シングルSFX用スロット";
    case 3: return u"マルチSFX用スロット";
    case 4: return u"燃焼用スロット";
    case 7: return u"フットエフェクトスロット";
    case 8: return u"リジッドオフセットSFX用スロット";
    case 10: return u"ソウル取得用スロット";
    case 11: return u"呪術武器用スロット";
    case 12: return u"ランタン用スロット";
    case 13: return u"シングルワンショットSFX用スロット";
    case 14: return u"シングル軌跡SFX用スロット";
    case 15: return u"魔法/道具使用時エフェクト用スロット";
    case 16: return u"アクションポイント用スロット";
    case 18: return u"武器エンチャント用スロット";
    case 20: return u"状態異常SFX/SE用スロット";
    case 21: return u"カムフラージュ用スロット";
    case 22: return u"ソウル体死亡用スロット";
    case 23: return u"審判者の腹用スロット";
    case 27: return u"救援サイン用スロット";
    case 29: return u"像死亡用スロット";
    case 30: return u"共鳴魔法用スロット";
    case 31: return u"因果応報用スロット";
    case 32: return u"ヘルカイトブレス用スロット";
    case 33: return u"闘技場参加者用スロット";
    default: return nullptr;
  }
}

void ChrAttachSys::BuildSlotDebugPage(AttachSysSlotBaseImpl* slot) {
  if (!slot || !debugParent) return;
  const tl_wchar* title = GetKindTitle(slot->GetKind());
  if (!title) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(debugParent, title);
  // Stored before the null test, so the destructor finds either the node to remove or null.
  slot->debugNode = node;
  if (!node) return;
  // The statue-death and breath slots show their title alone.
  if (slot->GetKind() == 29 || slot->GetKind() == 32) return;
  // The key goes in by address because RequestKindSlot calls SetKey only after AddKindSlot has
  // built this page; a value copied here would predate the requested key.
  NewDbgMenuStaticValLabelShort(node, u"≪0x%08X≫ < スロット番号", &slot->key);
  AddDbgMenuCallbackItem<AttachSysSlotBaseImpl>(node, slot, nullptr, DrawAttachSlotType, 0);
  AddChrSlotDebugLines(slot, node);
}

bool ChrAttachSys::PreUpdate(const CHR_ATTACHSYS_SLOT_UPDATE_ARG& arg) {
  ChrIns* chr = arg.chr;
  if (!chr) return false;
  if (arg.model) {
    if (ChrModelState* m = GetChrWorldLinks().GetModel(*chr)) {
      const bool bit134 = (chr->stateFlags4 & 0x20) != 0;
      const tl_int32 attribute = chr->GetCharaInitAttribute();
      const tl_uint8 flag = static_cast<tl_uint8>(ChrDrawClassFlag(chr->chrType, attribute, bit134) & 0x7F);
      // Only the low seven bits are compared and replaced; the top bit of drawClass is carried
      // over, so 0x80 with flag 1 becomes 0x81.
      if (flag != (m->drawClass & 0x7F)) {
        m->drawClass = static_cast<tl_uint8>((m->drawClass & 0x80) | flag);
        m->dirty |= ChrModelState::kDirtyDrawClass;
      }
      const tl_int32 type = ComputeChrDrawType(bit134, chr->chrType, attribute, chr->GetVowType(), chr->Query180());
      // The drawTypeSet test forces the first write even when the stored number already equals the
      // computed one.
      if (type != m->drawType || m->drawTypeSet != 1) {
        m->drawType = type;
        m->drawTypeSet = 1;
        m->dirty |= ChrModelState::kDirtyDrawType;
      }
    }
  }
  // Reset on each pass, with or without a model, so a fade lasts only while a slot keeps applying
  // it.
  chr->alphaScale = 1.0f;
  chr->stateFlags4 = static_cast<tl_uint8>(chr->stateFlags4 & ~0x80);
  return true;
}

CHR_ATTACHSYS_SLOT_UPDATE_ARG ChrAttachSys::MakeArg(ChrIns& chr) {
  CHR_ATTACHSYS_SLOT_UPDATE_ARG arg;
  arg.chr = &chr;
  arg.model = chr.model;
  arg.player = chr.IsPlayerIns() ? &chr : nullptr;
  return arg;
}

bool ChrAttachSys::IsOwnerShown(const ChrIns& chr) {
  return IsChrVisibleAndActive(chr) && (chr.stateFlags & 0x08) != 0;
}

}  // namespace NS_ZARN
