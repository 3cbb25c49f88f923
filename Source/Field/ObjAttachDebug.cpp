// The debug pages of the object attach slots: the kind's title, the key line, the
// slot-type line and each kind's own lines.
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/ObjAttachSys.h"

namespace NS_ZARN {

namespace {

constexpr const tl_wchar* kObjAttachDash = u"------------------------------------------";

const tl_wchar* ObjAttachYesNo(bool on) { return on ? u"はい" : u"いいえ"; }

// Null for an unknown kind, which makes BuildSlotDebugPage build no page at all.
const tl_wchar* ObjAttachTitle(tl_int32 kind) {
  switch (kind) {
    case 0: return u"発光宝箱用スロット";
    case 1: return u"燃焼用スロット";
    case 2: return u"リジッドオフセットSFX用スロット";
    default: return nullptr;
  }
}

void DrawObjSlotType(AttachSysSlotBaseImpl* slot, DbgMenuDraw& d, tl_int32 line) {
  if (line == 0) {
    d.PrintLineF(u"≪%d≫ < スロットタイプ", slot->GetKind());
  } else {
    d.PrintLine(u"unknown");
  }
}

// The cases must match the range 0 to 3 that BuildSlotDebugPage registers; a new case does not
// show until that range is widened.
void DrawObjShineLine(ObjShineTreasureSlot* s, DbgMenuDraw& d, tl_int32 line) {
  switch (line) {
    case 0: d.PrintLineF(u"≪%s≫ < 発光しているか", ObjAttachYesNo(s->flags & 1)); break;
    case 1: d.PrintLineF(u"≪%.4f≫ < 発光率", static_cast<double>(s->glowRate)); break;
    case 2: d.PrintLineF(u"≪%.4f≫ < 発光率最大値", static_cast<double>(s->glowRateMax)); break;
    case 3: d.PrintLineF(u"≪%d≫ < SFXID", s->effectId); break;
    default: d.PrintLine(u"unknown"); break;
  }
}

void DrawObjBurnLine(ObjBurnSlot* s, DbgMenuDraw& d, tl_int32 line) {
  switch (line) {
    case 0:
      d.PrintLineF(u"≪%.4f, %.4f, %.4f≫ < 点火位置", static_cast<double>(s->ignitionPoint[0]),
                   static_cast<double>(s->ignitionPoint[1]), static_cast<double>(s->ignitionPoint[2]));
      break;
    case 1: d.PrintLineF(u"≪%.4f≫ < 経過時間 [sec]", static_cast<double>(s->elapsed)); break;
    case 2: d.PrintLineF(u"≪%d≫ < オブジェスロットインデックス", s->stateIndex); break;
    case 3: d.PrintLineF(u"≪%d≫ < 燃焼SFX数", s->pointCount); break;
    default: d.PrintLine(u"unknown"); break;
  }
}

void DrawObjRigidLine(ObjRigidOffsetSfxSlot* s, DbgMenuDraw& d, tl_int32 line) {
  AttachDrawRigidOffsetLine(d, line, s->effectId, s->rigidIndex, s->offset, s->flags);
}

// Adds one callback item per line number, with last included; i reaches draw as its line argument,
// so one function serves a whole group of lines.
template <class T>
void AddObjLines(DbgMenuNode* node, T* slot, void (*draw)(T*, DbgMenuDraw&, tl_int32), tl_int32 first, tl_int32 last) {
  for (tl_int32 i = first; i <= last; ++i) AddDbgMenuCallbackItem<T>(node, slot, nullptr, draw, i);
}

}  // namespace

void AttachDrawRigidOffsetLine(DbgMenuDraw& d, tl_int32 line, tl_int32 effectId, tl_int32 rigidIndex,
                               const tl_float32 offset[12], tl_uint16 flags) {
  static const tl_wchar* const kColumns[4] = {u"≪%.4f, %.4f, %.4f≫ < X軸方向", u"≪%.4f, %.4f, %.4f≫ < Y軸方向",
                                              u"≪%.4f, %.4f, %.4f≫ < Z軸方向",
                                              u"≪%.4f, %.4f, %.4f≫ < オフセット座標"};
  if (line == 0) {
    d.PrintLineF(u"≪%d≫ < SFXID", effectId);
  } else if (line == 1) {
    d.PrintLineF(u"≪%d≫ < 追従リジッドシステムインデックス", rigidIndex);
  } else if (line >= 2 && line <= 5) {
    // One column of the offset each: the three axes, then the translation.
    const tl_int32 c = line - 2;
    d.PrintLineF(kColumns[c], static_cast<double>(offset[c]), static_cast<double>(offset[4 + c]),
                 static_cast<double>(offset[8 + c]));
  } else if (line == 6) {
    d.PrintLineF(u"≪%s≫ < 表示するか", ObjAttachYesNo(flags & 1));
  } else if (line == 7) {
    // In an object slot, bit 1 is raised by the slot's Update when it spawns the effect and
    // lowered by Configure.
    d.PrintLineF(u"≪%s≫ < 作成済みか", ObjAttachYesNo(flags & 2));
  } else {
    d.PrintLine(u"unknown");
  }
}

ObjAttachSysSlot::~ObjAttachSysSlot() {
  // The page's items were given pointers to this slot, so the page must not outlive it.
  if (debugNode) DbgMenuRemoveOwned(debugNode);
}

void ObjAttachSys::BuildSlotDebugPage(AttachSysSlotBaseImpl* slot) {
  if (!slot || !debugParent) return;
  const tl_wchar* title = ObjAttachTitle(slot->GetKind());
  if (!title) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(debugParent, title);
  // Stored before the null test, so when no node was made the destructor finds null and skips the
  // removal.
  slot->debugNode = node;
  if (!node) return;
  // The label gets the key's address, not its value, because RequestKindSlot calls SetKey only
  // after this page is built.
  NewDbgMenuStaticValLabelShort(node, u"≪0x%08X≫ < スロット番号", &slot->key);
  AddDbgMenuCallbackItem<AttachSysSlotBaseImpl>(node, slot, nullptr, DrawObjSlotType, 0);
  AddDbgMenuStaticLabel(node, kObjAttachDash);
  switch (slot->GetKind()) {
    case 0: AddObjLines<ObjShineTreasureSlot>(node, static_cast<ObjShineTreasureSlot*>(slot), DrawObjShineLine, 0, 3); break;
    case 1: AddObjLines<ObjBurnSlot>(node, static_cast<ObjBurnSlot*>(slot), DrawObjBurnLine, 0, 3); break;
    // Only kind 2 gets here, since kinds without a title have already returned. A new kind given a
    // title but no case of its own would be cast to the wrong slot type.
    default: {
      auto* s = static_cast<ObjRigidOffsetSfxSlot*>(slot);
      AddObjLines<ObjRigidOffsetSfxSlot>(node, s, DrawObjRigidLine, 0, 1);
      AddDbgMenuStaticLabel(node, kObjAttachDash);
      AddObjLines<ObjRigidOffsetSfxSlot>(node, s, DrawObjRigidLine, 2, 5);
      AddDbgMenuStaticLabel(node, kObjAttachDash);
      AddObjLines<ObjRigidOffsetSfxSlot>(node, s, DrawObjRigidLine, 6, 7);
      break;
    }
  }
}

}  // namespace NS_ZARN
