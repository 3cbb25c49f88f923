// The lines the slot kinds add to their debug page under the title, the key line and the
// slot-type line: the foot effect, the condition, the weapon enchantment and the rigid
// offset slot show their values and flags; the other kinds show the common lines only.
#include <initializer_list>

#include "Source/Chr/ChrAttachSlots.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/ObjAttachSys.h"

namespace NS_ZARN {

namespace {

constexpr const tl_wchar* kAttachDash = u"------------------------------------------";

const tl_wchar* AttachYesNo(bool on) { return on ? u"はい" : u"いいえ"; }

// The line drawer of a slot kind: it gets the slot, the draw target and a line index, so one
// function serves all the lines of its kind.
template <class T>
using AttachLineFn = void (*)(T*, DbgMenuDraw&, tl_int32);

// Lines first..last of a draw function, each its own item (the function answers
// "unknown" for an index it does not know).
template <class T>
void AddAttachLines(DbgMenuNode* node, T* slot, AttachLineFn<T> draw, tl_int32 first, tl_int32 last) {
  // Both ends count: {0, 3} adds four items, and a pair with equal ends such as {13, 13} adds one.
  for (tl_int32 i = first; i <= last; ++i) AddDbgMenuCallbackItem<T>(node, slot, nullptr, draw, i);
}

// Groups of lines, each after a dashed rule: {first, last} pairs in order.
struct AttachLineGroup {
  tl_int32 first;
  tl_int32 last;
};
template <class T>
void AddAttachGroups(DbgMenuNode* node, T* slot, AttachLineFn<T> draw, std::initializer_list<AttachLineGroup> groups) {
  for (const AttachLineGroup& g : groups) {
    AddDbgMenuStaticLabel(node, kAttachDash);
    // The items are handed the bare slot pointer and the drawers read through it without a null
    // test, so the slot must be valid whenever a line is drawn.
    AddAttachLines<T>(node, slot, draw, g.first, g.last);
  }
}

void DrawFootLine(ChrFootEffectSlot* s, DbgMenuDraw& d, tl_int32 line) {
  switch (line) {
    case 0: d.PrintLineF(u"≪%d≫ < SFXID", s->sfxId); break;
    case 1: d.PrintLineF(u"≪%d≫ < 追従ダミポリID", s->dummyPolyId); break;
    case 2: d.PrintLineF(u"≪%d≫ < 床材質", static_cast<tl_int32>(s->floorMaterial)); break;
    case 3: d.PrintLineF(u"≪%.4f≫ < 強制用高さ [m]", static_cast<double>(s->forcedHeight)); break;
    // AttachYesNo takes a bool, so the masked bit becomes true whatever its position in flags.
    case 4: d.PrintLineF(u"≪%s≫ < 表示するか", AttachYesNo(s->flags & ChrFootEffectSlot::kShown)); break;
    case 5: d.PrintLineF(u"≪%s≫ < 作成済みか", AttachYesNo(s->flags & ChrFootEffectSlot::kSpawned)); break;
    case 6: d.PrintLineF(u"≪%s≫ < ダミポリ追従するか", AttachYesNo(s->flags & ChrFootEffectSlot::kFollow)); break;
    case 7: d.PrintLineF(u"≪%d≫<高さタイプ ≪%d≫<向きタイプ", s->HeightType(), s->OrientationType()); break;
    default: d.PrintLine(u"unknown"); break;
  }
}

void DrawConditionLine(ChrConditionSfxSeSlot* s, DbgMenuDraw& d, tl_int32 line) {
  using C = ChrConditionSfxSeSlot;
  static const struct {
    const tl_wchar* text;
    tl_uint16 bit;
  } kFlags[7] = {{u"≪%s≫ < 更新済みか", C::kWasRequested},
                 {u"≪%s≫ < 表示するか", C::kShown},
                 {u"≪%s≫ < DeactivateEmittersを使用するか", C::kDeactivate},
                 {u"≪%s≫ < SFXによる自動更新をするか", C::kKeepAlive},
                 {u"≪%s≫ < SFXを作成済みか", C::kCreated},
                 {u"≪%s≫ < SEを作成済みか", C::kSoundStarted},
                 {u"≪%s≫ < リリース状態か", C::kReleased}};
  switch (line) {
    case 0: d.PrintLineF(u"≪%d≫ < SFXID", s->sfxId); return;
    case 1: d.PrintLineF(u"≪%d≫ < サウンドID", s->soundId); return;
    case 2: d.PrintLineF(u"≪%d≫ < 追従ダミポリID", s->dummyPolyId); return;
    case 3: d.PrintLineF(u"≪%d≫ < 解除時SFXID", s->endSfxId); return;
    case 4: d.PrintLineF(u"≪%d≫ < 解除時サウンドID", s->endSoundId); return;
    case 5: d.PrintLineF(u"≪%d≫ < 解除時追従ダミポリID", s->endDummyPolyId); return;
    // The effect count follows the seven table lines, so it is answered here, ahead of the range
    // test that ends at 12.
    case 13: d.PrintLineF(u"≪%d≫ < SFX制御数", s->effectCount); return;
    default: break;
  }
  if (line >= 6 && line < 13) {
    d.PrintLineF(kFlags[line - 6].text, AttachYesNo(s->flags & kFlags[line - 6].bit));
  } else {
    d.PrintLine(u"unknown");
  }
}

void DrawEnchantLine(ChrWepEnchantSlot* s, DbgMenuDraw& d, tl_int32 line) {
  switch (line) {
    case 0: d.PrintLineF(u"≪%d≫ < SFXID", s->effectId); break;
    case 1: d.PrintLineF(u"≪%d≫ < 要求SFXID", s->requestedEffectId); break;
    case 2: d.PrintLineF(u"≪%d≫ < サウンドID", s->soundId); break;
    case 3: d.PrintLineF(u"≪%d≫ < 要求サウンドID", s->requestedSoundId); break;
    case 4: d.PrintLineF(u"≪%.4f≫ < 表示強度", static_cast<double>(s->intensity)); break;
    case 5: d.PrintLineF(u"≪%d≫ < ソウルパラムタイプ", s->lookType); break;
    case 6: d.PrintLineF(u"≪%d≫ < 要求ソウルパラムタイプ", s->requestedLookType); break;
    case 7: d.PrintLineF(u"≪%s≫ < 更新済みか", AttachYesNo(s->flags & 1)); break;
    case 8: d.PrintLineF(u"≪%d≫ < SFX数", s->effectCount); break;
    default: d.PrintLine(u"unknown"); break;
  }
}

void DrawRigidLine(ChrRigidOffsetSfxSlot* s, DbgMenuDraw& d, tl_int32 line) {
  // Hands over single fields instead of the slot, so the shared drawer does not depend on the
  // character slot type.
  AttachDrawRigidOffsetLine(d, line, s->effectId, s->rigidIndex, s->offset, s->flags);
}

}  // namespace

// Picks the drawer and the line groups by the slot's kind number. The casts are unchecked, so a
// case number must be the kind that the type named in it reports; a wrong pair would read the
// memory as another type.
void AddChrSlotDebugLines(AttachSysSlotBaseImpl* slot, DbgMenuNode* node) {
  if (!slot || !node) return;
  switch (slot->GetKind()) {
    case 7:
      AddAttachGroups<ChrFootEffectSlot>(node, static_cast<ChrFootEffectSlot*>(slot), DrawFootLine, {{0, 3}, {4, 7}});
      break;
    case 20:
      // The groups are the running ids, the ids used on release, the seven flags and the effect
      // count. An index beyond 13 would show as "unknown".
      AddAttachGroups<ChrConditionSfxSeSlot>(node, static_cast<ChrConditionSfxSeSlot*>(slot), DrawConditionLine,
                                             {{0, 2}, {3, 5}, {6, 12}, {13, 13}});
      break;
    case 18:
      AddAttachGroups<ChrWepEnchantSlot>(node, static_cast<ChrWepEnchantSlot*>(slot), DrawEnchantLine,
                                         {{0, 6}, {7, 7}, {8, 8}});
      break;
    case 8:
      AddAttachGroups<ChrRigidOffsetSfxSlot>(node, static_cast<ChrRigidOffsetSfxSlot*>(slot), DrawRigidLine,
                                             {{0, 1}, {2, 5}, {6, 7}});
      break;
    default: break;
  }
}

}  // namespace NS_ZARN
