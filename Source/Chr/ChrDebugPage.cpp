// The character's debug page: the root node with its state marks, the detail, "Other",
// "Chr Basic Info" and "Draw" nodes, the item texts and edits by item id, the push
// actions, and the per-frame debug drawing that exists without a debug draw layer.
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrTargetTuning.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace chr_debug_page {

// One filter is shared by all characters, since it lives at namespace level and not in ChrIns.
// Zero stands for all; a positive value n selects n - 1 and a negative value -n excludes or marks
// n - 1 with a minus sign in the text, so both signs can express number 0.
tl_int32 g_dummyPolyFilter = 0;

// The debug flag bit behind each flag item id (1000..1022); null where the id has none.
tl_uint8* FlagByte(ChrIns& c, tl_int32 id, tl_uint8* bit) {
  struct Row {
    tl_int32 id;
    tl_int32 which;  // 0 debugFlags .. 3 debugFlags4, 4 eventFlags, 5 stateFlags, 6 stateFlags2
    tl_uint8 bit;
  };
  // The gaps in the ids matter: 1016 to 1019 have no row, so they fall through to the other item
  // handling. Example: id 1010 gives stateFlags with bit 6, the same bit that debug action 7 flips
  // with 0x40. A new row also needs a label in GetDebugItemText.
  static const Row kRows[] = {{1000, 0, 5}, {1001, 0, 6}, {1002, 0, 7}, {1003, 1, 0}, {1004, 1, 1},
                              {1005, 1, 2}, {1006, 1, 3}, {1007, 1, 7}, {1008, 2, 1}, {1009, 4, 0},
                              {1010, 5, 6}, {1011, 0, 2}, {1012, 1, 6}, {1013, 1, 4}, {1014, 6, 0},
                              {1015, 5, 1}, {1020, 2, 5}, {1021, 2, 6}, {1022, 3, 0}};
  for (const Row& r : kRows) {
    // The bit output is written on a match alone, so callers must test the returned pointer before
    // they use it.
    if (r.id != id) continue;
    *bit = r.bit;
    // The order of this array must follow the numbering of the "which" column. The pointer goes
    // into the live character, so a write through it changes the flag at once.
    tl_uint8* const bytes[] = {&c.debugFlags, &c.debugFlags2, &c.debugFlags3, &c.debugFlags4,
                               &c.eventFlags, &c.stateFlags,  &c.stateFlags2};
    return bytes[r.which];
  }
  return nullptr;
}

// Names the values of both the entry's state and its target. An unknown value gives an empty
// string, not null, so the result can go straight into a %s.
const tl_wchar* BackreadName(tl_int32 state) {
  switch (state) {
    case 0: return u"なし None";
    case 1: return u"準備中 Activate";
    case 2: return u"実行中 Active";
    case 3: return u"削除中 Deactivate";
    default: return u"";
  }
}

// Appends the 32 bits of the word, highest first, a space after each group of eight.
tl_int32 AppendBits(tl_wchar* out, tl_int32 at, tl_int32 capacity, tl_uint32 word) {
  // One round can write two characters, the mark and a space. Stopping at capacity - 2 therefore
  // leaves room for both and for the terminator: with at = capacity - 3 the last write of the
  // round lands on capacity - 2 and the zero on capacity - 1. A full word takes 36 characters.
  for (tl_int32 b = 31; b >= 0 && at < capacity - 2; --b) {
    out[at++] = (word >> b) & 1 ? u'■' : u'□';
    if (b % 8 == 0) out[at++] = u' ';
  }
  out[at] = 0;
  return at;
}

// ItemStep and ItemText are the plain functions that the menu items hold as callbacks. They pass
// the item id on to the character, so one pair serves every id given to AddItems.
void ItemStep(ChrIns* c, const DbgMenuInput& input, tl_int32 id) { c->StepDebugItem(id, input); }
void ItemText(ChrIns* c, DbgMenuDraw& draw, tl_int32 id) {
  tl_wchar text[512];
  c->GetDebugItemText(id, text, 512);
  draw.PrintLine(text);
}

// The items appear in the order of the list. An id here gets its text from GetDebugItemText and
// its edits from StepDebugItem, so a new id has to be handled there.
void AddItems(ChrIns* c, DbgMenuNode* node, std::initializer_list<tl_int32> ids) {
  for (tl_int32 id : ids) AddDbgMenuEzCbItem<ChrIns>(node, c, &ItemStep, &ItemText, id);
}

// After the marks: " A%02dB%d" of a placed character's block and, with the name switch,
// " (%hS)" with its drawing floor part's name or "None".
void PlaceText(const ChrIns& c, tl_wchar* out, tl_int32 capacity) {
  tl_int32 n = 0;
  // Ends the text at once, so a character without a part and with the name switch off yields an
  // empty string.
  out[0] = 0;
  if (c.partRef) {
    // The top byte of the map id is printed after A and the next byte after B. For example,
    // 0x0A020000 gives " A10B2".
    const tl_uint32 map = c.partRef.GetMapId();
    n = TLFormatW(out, capacity - 1, u" A%02dB%d", static_cast<tl_int32>(map >> 24), static_cast<tl_int32>((map >> 16) & 0xFF));
    // A failed format would leave a negative offset, so the name below then starts at the
    // beginning of the buffer.
    if (n < 0) n = 0;
  }
  if (!GetWorldChrManDbg().nameShowFloorHit) return;
  ChrFloorPart part;
  // The tests run from left to right: the part is read only when the reference is set, and its
  // name is looked at only after the read succeeded. The name is a narrow string, hence %hS and
  // the narrow "None".
  const bool named = c.drawPartRef && GetChrWorldLinks().ReadFloorPart(c.drawPartRef, part) && part.name;
  TLFormatW(out + n, capacity - 1 - n, u" (%hS)", named ? part.name : "None");
}

tl_int32 RootCallback(ChrIns* c, DbgMenuCbRecord& record, tl_int32) {
  // Kind 2 is the text pass: it appends the marks and the place to the node's title and changes
  // nothing on the character. The other kinds go on to the input handling below.
  if (record.kind == 2) {
    tl_wchar marks[16];
    c->GetDebugRootMarks(marks, 16);
    if (record.text) record.text->append(marks);
    tl_wchar place[96];
    PlaceText(*c, place, 96);
    if (record.text) record.text->append(place);
    return 0;
  }
  if (!record.input) return 0;
  // Either of the two bits 0x30 sets bit 0 of debugFlags. Nothing in this function clears it
  // again.
  if (record.arg & 0x30) c->debugFlags |= 1;
  // The detail nodes are built on demand, at the first input with bit 0 set. debugMenuBuilt keeps
  // later inputs from adding the same nodes twice.
  if ((record.arg & 1) && !c->debugMenuBuilt) c->BuildDebugMenuDetails();
  return 0;
}

// Adapts the menu's callback form to OpenDebugSubNode. The value which is 0 for the basic info
// page and 1 for the draw page, and SubNodeText uses the same numbering.
DbgMenuItem* SubNodeStep(ChrIns* c, const DbgMenuInput& input, tl_int32 which) {
  return c->OpenDebugSubNode(which, input);
}
void SubNodeText(ChrIns*, DbgMenuDraw& draw, tl_int32 which) {
  draw.PrintLine(which == 0 ? u"[Chr Basic Info|キャラ基本情報](*)" : u"[Draw](*)");
}

// The goods (416) or magic (417) table's row id at a list index; -1 without a row.
tl_int32 UseListId(tl_int32 item, tl_int32 index, tl_int32* rows) {
  *rows = 0;
  SoloParamMan* solo = SoloParamMan::GetInstance();
  // Any item id other than 416 selects the magic table, so callers must pass 416 or 417.
  ParamResCap* table = solo ? solo->GetSlotTable(item == 416 ? kSoloEquipParamGoods : kSoloMagic) : nullptr;
  const tl_uint8* data = table ? table->GetData() : nullptr;
  if (!data) return -1;
  *rows = table->GetRowCount();
  // An index out of range gives -1 but still leaves the real row count in rows. StepDebugItem
  // relies on this to bring the index back into range.
  return index >= 0 && index < *rows ? ParamGetRowIdAt(data, index) : -1;
}

// "Hit>" then the 16 bits of the hit mask, each after its name, " : " before bits 0 and 8.
void HitMaskText(tl_uint32 mask, tl_wchar* out, tl_int32 capacity) {
  // Bits 6 and 7 share the name "al", and bits 11 to 15 have none, so they show as bare marks.
  // With mask 0x101 the text marks "nc" in the first group and "ge" in the second.
  static const tl_wchar* const kNames[16] = {u"nc", u"ec", u"tc", u"nm", u"em", u"tm", u"al", u"al",
                                             u"ge", u"bo", u"Jr", u"",   u"",   u"",   u"",   u""};
  tl_int32 n = TLFormatW(out, capacity - 1, u"Hit>");
  for (tl_int32 b = 0; b < 16 && n >= 0 && n < capacity - 1; ++b) {
    // Each piece is written at the end of the previous one, and n is the running length. A
    // negative result ends the loop and keeps the text built so far.
    const tl_int32 k = TLFormatW(out + n, capacity - 1 - n, u"%s%s%s", (b % 8) == 0 ? u" : " : u"", kNames[b],
                                 (mask >> b) & 1 ? u"■" : u"□");
    if (k < 0) break;
    n += k;
  }
}

// A world point in the part's frame: through the inverse of its placement.
void ToPartFrame(const ChrFloorPart& part, const tl_float32 world[4], tl_float32 local[3]) {
  const Point3 t = {part.position[0], part.position[1], part.position[2]};
  const Point3 e = {part.rotation[0], part.rotation[1], part.rotation[2]};
  Mtx44 m, inv;
  Vec4 det;
  // The placement matrix takes part space to world space, so its inverse is what brings the world
  // point back into the part's own frame.
  Mtx44FromTranslationEuler(&m, &t, &e);
  Mtx44Inverse(&inv, &det, &m);
  for (int j = 0; j < 3; ++j) {
    // The point is a row vector with a w of 1, so row 3 of the inverse adds the translation and
    // world[3] is not read. For an unrotated part at (10, 0, 0), the world point (12, 3, 0)
    // becomes (2, 3, 0).
    local[j] = world[0] * inv.m[0][j] + world[1] * inv.m[1][j] + world[2] * inv.m[2][j] + inv.m[3][j];
  }
}

// These four types get no page content unless Query42 answers true. BuildDebugMenuRoot and
// BuildDebugMenuDetails both ask here, so such a character keeps a root node with its title and
// marks but no items from either.
bool IsHiddenPageType(const ChrIns& c) {
  const tl_int32 t = c.GetChrType();
  return (t == 3 || t == 4 || t == 10 || t == 11) && !c.Query42();
}

}  // namespace chr_debug_page

// This specialization is where a pressed label of a character arrives. The number given to
// AddDbgMenuCbLabel comes in as the argument and selects the case in RunDebugAction; a null owner
// is ignored.
template <>
void DbgMenuCbLabelAction<ChrIns>(ChrIns* owner, tl_int32 argument) {
  if (owner) owner->RunDebugAction(argument);
}

// Hands out a reference, so a caller sees later edits of item 1013 and can also change the filter
// itself.
tl_int32& ChrIns::DebugDummyPolyFilter() { return chr_debug_page::g_dummyPolyFilter; }

// The static local is shared by all characters. BuildDebugMenuOther binds a tweaker to its
// address, so an edit on one character's page changes the value for everyone.
tl_float32& ConcealedForgetDivisor() {
  static tl_float32 divisor = 5.0f;
  return divisor;
}

void ChrIns::GetDebugRootMarks(tl_wchar* marks, tl_int32 capacity) const {
  // At most six marks and the terminator are written: one for the resource, two for the update
  // state and three for the dead state. A smaller buffer is left untouched, without even a
  // terminator, so the caller must pass at least 8.
  if (capacity < 8) return;
  tl_int32 n = 0;
  marks[n++] = IsResourceReady() ? u'●' : u'○';
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  if (dbg.nameShowUpdateState) {
    const ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr;
    // A missing controller or action controller counts as not idle and shows the filled square.
    marks[n++] = ac && ac->IsIdle() ? u'□' : u'■';
    // Bit 2 of stateFlags is the same one that item 315 reports as the skipped state; the hollow
    // triangle stands for it being set.
    marks[n++] = (stateFlags & 4) ? u'△' : u'▲';
  }
  if (dbg.nameShowDeadState) {
    // Death by hit points and the entry's dead flag are shown separately, because they can differ:
    // action 8 changes the entry's flag without touching hp.
    marks[n++] = hp <= 0 ? u'▼' : u'▽';
    marks[n++] = entry && entry->IsDead() ? u'★' : u'☆';
    marks[n++] = (eventFlags & 0x20) ? u'?' : u' ';
  }
  marks[n] = 0;
}

void ChrIns::BuildDebugMenuRoot(DbgMenuItemNode* parent) {
  // Both bits are cleared before the early return, so a repeated call resets them as well. The
  // first is the one action 1 flips, the second is the switch of item 1013.
  debugFlags = static_cast<tl_uint8>(debugFlags & ~0x10);
  debugFlags2 = static_cast<tl_uint8>(debugFlags2 & ~0x10);
  // The root doubles as the built marker: a second call adds no second page.
  if (!parent || debugMenuNodes[0]) return;
  // The title is the debug name, copied into the node.
  const tl_wchar* title = debugName.c_str();
  auto* root = new DbgMenuEzCbExNode<ChrIns, DbgMenuLabelNode>(title, this, &chr_debug_page::RootCallback, 0);
  // The root is recorded only after the parent has accepted it. If that fails, debugMenuNodes[0]
  // stays null and a later call can try again.
  if (!DbgMenuAddOwned(parent, root)) return;
  debugMenuNodes[0] = root;
  if (chr_debug_page::IsHiddenPageType(*this)) return;
  chr_debug_page::AddItems(this, root, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1022, 1007});
  AddDbgMenuCbLabel<ChrIns>(root, u"Switch Control Player (Push Enter)", this, 0);
  AddDbgMenuCbLabel<ChrIns>(root, u"Return Control Player (Push Enter)", this, 40);
  AddDbgMenuCbLabel<ChrIns>(root, u"Reset Position at InitPos(Push Enter)", this, 41);
  AddDbgMenuCbLabel<ChrIns>(root, u"Move Position to this pos(Push Enter)", this, 42);
  // The draw page is added before the basic info page, which sets their order in the menu. Neither
  // has any content yet; OpenDebugSubNode creates it when the item is decided on.
  DbgMenuAddOwned(root, new DbgMenuEzReplaceCbItem<ChrIns, tl_int32>(this, &chr_debug_page::SubNodeStep, &chr_debug_page::SubNodeText, 1));
  DbgMenuAddOwned(root, new DbgMenuEzReplaceCbItem<ChrIns, tl_int32>(this, &chr_debug_page::SubNodeStep, &chr_debug_page::SubNodeText, 0));
  chr_debug_page::AddItems(this, root, {50, 51});
  debugLabelNode = AddDbgMenuLabelNode(root, u"Animation");
  // Havok and Other are kept in members because they are filled later, by BuildDebugMenuDetails
  // and BuildDebugMenuOther.
  debugMenuNodes[1] = AddDbgMenuLabelNode(root, u"Havok");
  debugMenuNodes[2] = AddDbgMenuLabelNode(root, u"Other");
  // Pressing this label runs action 1000, which fills the Other node the first time and does
  // nothing after that.
  AddDbgMenuCbLabel<ChrIns>(debugMenuNodes[2], u"デバッグメニュー作成|Delay init debug menu(Push Enter)", this, 1000);
}

void ChrIns::BuildDebugMenuDetails() {
  // Set before the checks, so a character without a root or with a hidden type is not tried again
  // on later inputs.
  debugMenuBuilt = 1;
  DbgMenuItemNode* root = debugMenuNodes[0];
  if (!root || chr_debug_page::IsHiddenPageType(*this)) return;
  if (ctrl) ctrl->BuildDebugMenu(root);
  // The node is null if the root stopped early, so its items are skipped in that case.
  if (DbgMenuItemNode* havok = debugMenuNodes[1]) {
    AddDbgMenuCbLabel<ChrIns>(havok, u"Switch Hit ON/OFF (Push Enter)", this, 1);
    AddDbgMenuCbLabel<ChrIns>(havok, u"Switch Damage Rugdoll (Push Enter)", this, 3);
    AddDbgMenuCbLabel<ChrIns>(havok, u"Switch Dead Rugdoll (Push Enter)", this, 4);
    chr_debug_page::AddItems(this, havok, {312, 313, 1010});
  }
  if (DbgMenuLabelNode* event = AddDbgMenuLabelNode(root, u"Event")) {
    chr_debug_page::AddItems(this, event, {610, 601, 602, 210, 211});
    // The loop variable must be a reference: the tweaker keeps the address of the array element
    // and edits it directly. The ids take effect when action 5 copies them to the action
    // controller.
    for (tl_int32& id : eventCommandIds) {
      AddDbgMenuTweaker<tl_int32>(event, &id, u"イベント→VaRerezへのコマンドID（デバッグ設定用）: %d", -1, 0x7FFFFFFF, 1, 0, 1.0f);
    }
    AddDbgMenuCbLabel<ChrIns>(event, u"イベント→VaRerezへのコマンドを発行（↑でID設定して○で発行）", this, 5);
    chr_debug_page::AddItems(this, event, {1014});
  }
  if (DbgMenuLabelNode* armor = AddDbgMenuLabelNode(root, u"SuperArmor")) chr_debug_page::AddItems(this, armor, {2002, 2000, 2001, 2003});
  // Items 416 and 417 use goods and cast magic by way of UseGoods and CastMagic, and they are
  // offered for players alone.
  if (IsPlayerIns()) chr_debug_page::AddItems(this, root, {416, 417, 418});
  if (specialEffect) specialEffect->BuildDebugPage(root);
  AddDbgMenuCbLabel<ChrIns>(root, u"Reset QWC SpecialEffect (Push Enter)", this, 30);
  chr_debug_page::AddItems(this, root, {30});
  DbgMenuAddOwned(root, NewDbgMenuTweaker_Bool<4>(u"Disable Event Backread State : %s",
                                                  reinterpret_cast<bool*>(&disableEventBackread), 1));
  AddThrowNodeDebugEntry(root);
  ladder.BuildDebugMenu(root);
}

void ChrIns::BuildDebugMenuOther() {
  // Marks the node as filled, and action 1000 tests this bit before it calls here. No flag item
  // maps to bit 7 of debugFlags3, so edits on the page can't clear it. It is set even when the
  // node is missing.
  debugFlags3 |= 0x80;
  DbgMenuItemNode* other = debugMenuNodes[2];
  if (!other) return;
  chr_debug_page::AddItems(this, other, {316, 315, 1015, 1021});
  AddDbgMenuCbLabel<ChrIns>(other, u"Debug Move(Push Enter)", this, 20);
  chr_debug_page::AddItems(this, other, {700, 53, 54, 55, 56, 57});
  AddDbgMenuCbLabel<ChrIns>(other, u"強制死亡", this, 6);
  AddDbgMenuCbLabel<ChrIns>(other, u"完全無効", this, 8);
  chr_debug_page::AddItems(this, other, {800, 801});
  if (navPosition) navPosition->BuildDebugMenu(other);
  AddDbgMenuCbLabel<ChrIns>(other, u"このキャラからダメージ", this, 120);
  AddDbgMenuTweaker<tl_float32>(other, &ConcealedForgetDivisor(), u"ForgetTime Affected SpEffect: %.1f", 0.0f, 100.0f, 0.1f, 0, 1.0f);
  chr_debug_page::AddItems(this, other, {3000});
  // These ids are the saved backup values, one line each, with text from GetDebugBackupText.
  // StepDebugItem has no case for them, so they are read-only.
  for (tl_int32 id = 2100; id <= 2117; ++id) chr_debug_page::AddItems(this, other, {id});
  if (ctrl) ctrl->BuildDamageDebugMenu(other);
}

// Called once, when OpenDebugSubNode creates the page. The tweakers here hold the addresses of the
// character's fields and write to them without passing through StepDebugItem, so the page must not
// outlive the character.
void ChrIns::BuildDebugMenuBasicInfo(DbgMenuItemNode* node) {
  if (!node) return;
  chr_debug_page::AddItems(this, node, {520, 521, 70, 60});
  AddDbgMenuTweaker<tl_int32>(node, &partDataValue, u"TalkID : %d", -1, 9999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &createValue, u"CharacterId: %d", 0, 999999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &chrType, u"CHR_TYPE: %d", 0, 13, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &teamType, u"TEAM_TYPE: %d", 0, 18, 1, 0, 1.0f);
  if (IsPlayerIns()) chr_debug_page::AddItems(this, node, {3100});
  if (ctrl) ctrl->AddDebugInfoItems(node);
}

void ChrIns::BuildDebugMenuDraw(DbgMenuItemNode* node) {
  if (!node) return;
  // Ids 0 to 3 are the words of the draw group and 4 to 7 those of the display group, shown as
  // rows of bits.
  chr_debug_page::AddItems(this, node, {0, 1, 2, 3, 4, 5, 6, 7, 100, 103, 101, 102, 115, 1011, 1012});
  AddDbgMenuCbLabel<ChrIns>(node, u"Toggle Draw", this, 121);
  chr_debug_page::AddItems(this, node, {1013, 1020, 120});
  AddDbgMenuTweaker<tl_float32>(node, &alpha, u"ゴーストα[%f]", 0.0f, 1.0f, 0.01f, 0, 1.0f);
}

DbgMenuItem* ChrIns::OpenDebugSubNode(tl_int32 which, const DbgMenuInput& input) {
  // A reference to the slot, so the assignment further down stores the new page in the member
  // itself.
  DbgMenuItemNode*& page = which == 0 ? debugSubPages_[0] : debugSubPages_[1];
  // Without the decide flag this returns what is there, which is null before the first opening.
  // With a page already present it returns that page, so no second one is built.
  if (!(input.flags & DbgMenuInput::kDecide) || page) return page;
  DbgMenuLabelNode* node = new DbgMenuLabelNode(which == 0 ? u"Chr Basic Info|キャラ基本情報" : u"Draw");
  if (!node) return nullptr;
  // Kept by the root so that it goes with the page.
  if (!DbgMenuAddOwned(debugMenuNodes[0], node)) return nullptr;
  // Stored only after the root has taken the node, so the slot doesn't refer to a page outside the
  // menu tree.
  page = node;
  if (which == 0) {
    BuildDebugMenuBasicInfo(node);
  } else {
    BuildDebugMenuDraw(node);
  }
  return page;
}

void ChrIns::GetDebugItemText(tl_int32 id, tl_wchar* out, tl_int32 capacity) {
  const tl_int32 cap = capacity - 1;
  // Starts with an empty text, because some ids print nothing: 314, 416 and 417 without a table
  // row, and 3000 without an active manipulator.
  out[0] = 0;
  tl_uint8 bit = 0;
  // Has to come before the flag lookup: 1013 also has a row in the flag table, and the general
  // flag branch would print it without the filter and with another item's label.
  if (id == 1013) {
    const tl_uint8 on = debugFlags2 & 0x10;
    const tl_int32 f = chr_debug_page::g_dummyPolyFilter;
    tl_int32 n = TLFormatW(out, cap, u"Draw Dummy Polygon : %s", on ? u"ON " : u"OFF");
    if (n < 0) n = 0;
    // The stored value is shifted by one for display. A filter of -5 shows "(-4)", 0 shows "(ALL)"
    // and 5 shows "( 4)"; the range -256 to 256 therefore covers the numbers 0 to 255 with either
    // sign.
    if (f < 0) {
      TLFormatW(out + n, cap - n, u"(-%d)", -f - 1);
    } else if (f == 0) {
      TLFormatW(out + n, cap - n, u"(ALL)");
    } else {
      TLFormatW(out + n, cap - n, u"( %d)", f - 1);
    }
    return;
  }
  if (tl_uint8* flags = chr_debug_page::FlagByte(*this, id, &bit)) {
    // Indexed by id - 1000, so the 13 labels must stay in id order from 1000 to 1012. The ids
    // above that are handled one by one below.
    static const tl_wchar* const kFlagLabels[] = {
        u"No Dead: %d",          u"No Damage: %d",       u"No Hit: %d",         u"No Attack: %d",
        u"No Move: %d",          u"No Stamina Consume: %d", u"No MP Consume: %d", u"No Update: %d",
        u"LeachSfx: %d",         u"EnableGetItem: %d",   u"No Gravity 重力無視 : %d", u"Draw Hit: %d",
        u"Draw Direction: %d"};
    const tl_int32 v = (*flags >> bit) & 1;
    if (id <= 1012) {
      TLFormatWUnchecked(out, cap, kFlagLabels[id - 1000], v);
    } else if (id == 1014) {
      TLFormatW(out, cap, u"EventSuperArmor: %d", v);
    } else if (id == 1015) {
      TLFormatW(out, cap, u"1 frame force update: %d", v);
    } else if (id == 1020) {
      TLFormatW(out, cap, u"Draw Counter : %d", v);
    } else if (id == 1021) {
      TLFormatW(out, cap, u"Force Enable Head Spin : %d", v);
    } else {
      // What remains here is id 1022, the last row of the flag table. A new flag id above 1012
      // needs its own branch, or it would get this text.
      TLFormatW(out, cap, u"No Goods Consume : %d", v);
    }
    return;
  }
  if (id >= 0 && id <= 7) {
    const bool draw = id < 4;
    // Ids 4 to 7 are shifted down to words 0 to 3 of the display group; id 5, for instance, shows
    // dispGroup.words[1].
    const tl_uint32 word = draw ? drawGroup.words[id] : dispGroup.words[id - 4];
    tl_int32 n = TLFormatW(out, cap, u"%s", draw ? u"DrawGroup>" : u"DispGroup>");
    // Gets the full capacity and not cap, since AppendBits keeps room for the terminator itself. A
    // failed prefix starts the bits at 0.
    chr_debug_page::AppendBits(out, n < 0 ? 0 : n, capacity, word);
    return;
  }
  if (id >= 53 && id <= 56) {
    static const tl_wchar* const kResist[] = {u"毒耐性 Poison Resist : [%d / %d]", u"疫病耐性 Desease Resist : [%d / %d]",
                                              u"出血耐性 Blood Resist : [%d / %d]", u"呪耐性 Curse Resist : [%d / %d]"};
    // Ids 53 to 56 map to resist[0] to resist[3]. The labels, the two arrays and the edit in
    // StepDebugItem all use this same offset.
    TLFormatWUnchecked(out, cap, kResist[id - 53], resist[id - 53], resistMax[id - 53]);
    return;
  }
  if (id >= 2100 && id <= 2117) {
    GetDebugBackupText(id, out, capacity);
    return;
  }
  switch (id) {
    case 30: {
      // A character without an entry is shown as state 0 and target 0, "None" for both.
      const tl_int32 state = entry ? entry->state : 0, target = entry ? entry->target : 0;
      TLFormatW(out, cap, u"Backread state[%s] target[%s] /Respawn:%s", chr_debug_page::BackreadName(state), chr_debug_page::BackreadName(target),
                CanRespawnForDebug() ? u"する" : u"しない");
      return;
    }
    case 50:
      TLFormatW(out, cap, u"HP : [%d / %d]", hp, maxHp);
      return;
    case 51:
      TLFormatW(out, cap, u"MP : [%d / %d] Stamina : [%d / %d]", mp, maxMp, stamina, maxStamina);
      return;
    case 60: {
      const ChrActionFlagBlock* block = entry ? entry->actionFlags : nullptr;
      TLFormatW(out, cap, u"Dead Flag : [%d] Generate Flag : [%d]", block ? block->flags & 1 : 0,
                entry && entry->IsGenerated() ? 1 : 0);
      return;
    }
    case 70:
      TLFormatW(out, cap, u"handle:%x", static_cast<tl_uint32>(GetHandle()));
      return;
    case 210: {
      // Drawing this item also records. While slot 0 holds a request, all four are copied, and the
      // copy stays after the requests are gone: after {7, -1, -1, -1} has been reset, the line
      // reads "[-1,-1,-1,-1 : 7,-1,-1,-1]". Requests made while the item isn't drawn are missed.
      if (actionRequests[0] != -1) {
        for (int i = 0; i < 4; ++i) debugRequestWords[i] = actionRequests[i];
      }
      TLFormatW(out, cap, u"発行中のイベント→VaRerezへのコマンドID [%d,%d,%d,%d : %d,%d,%d,%d]", actionRequests[0],
                actionRequests[1], actionRequests[2], actionRequests[3], debugRequestWords[0], debugRequestWords[1],
                debugRequestWords[2], debugRequestWords[3]);
      return;
    }
    case 211:
      // Same scheme as item 210: the last value other than -1 is kept and shown after the current
      // one.
      if (actionTarget != -1) lastActionTarget = actionTarget;
      TLFormatW(out, cap, u"発行中のVaRerez→イベントへのメッセージID [%d : %d]", actionTarget, lastActionTarget);
      return;
    case 313: {
      const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
      const Vec4 p = body ? body->GetLastGroundedPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
      TLFormatW(out, cap, u"最後に接地した位置 : %.2f %.2f %.2f", static_cast<tl_float64>(p.x), static_cast<tl_float64>(p.y),
                static_cast<tl_float64>(p.z));
      return;
    }
    // Gives an empty line; without this case the id would print "unknown".
    case 314:
      return;
    case 601:
      chr_debug_page::HitMaskText(ctrl ? ctrl->hitMask : 0u, out, capacity);
      return;
    case 602:
      // "Disable" is the entry's dead flag, the one action 8 toggles. "Invincible" is bit 3 of
      // eventFlags and differs from the NoDamage bit 2 in item 610.
      TLFormatW(out, cap, u"[OmissionLock:%d] [Disable:%d] [Invincible:%d] [DisableCollection:%d]", stateFlags & 1,
                entry && entry->IsDead() ? 1 : 0, (eventFlags >> 3) & 1, (stateFlags3 >> 2) & 1);
      return;
    case 3000:
      if (const ChrManipulator* source = ctrl ? ctrl->GetActiveManipulator() : nullptr) {
        const Vec4& d = source->localStick;
        TLFormatW(out, cap, u"stick dir %.1f %.1f %.1f", static_cast<tl_float64>(d.x), static_cast<tl_float64>(d.y),
                  static_cast<tl_float64>(d.z));
      }
      return;
    case 315:
      if (stateFlags & 4) {
        TLFormatW(out, cap, u"省略処理中か[ 省略中 ] Lv%d", skipLevel);
      } else {
        TLFormatW(out, cap, u"省略処理中か[ 通常 ] Lv%d", skipLevel);
      }
      return;
    case 316:
      TLFormatW(out, cap, u"イベントによる更新権限加算値:%d", updateAuthorityBonus);
      return;
    case 416:
    case 417: {
      tl_int32 rows = 0;
      // useItemId and useMagicId are positions in the table, not ids. The text shows the row id
      // found at that position and stays empty if there is none.
      const tl_int32 listId = chr_debug_page::UseListId(id, id == 416 ? useItemId : useMagicId, &rows);
      if (listId >= 0 && id == 416) TLFormatW(out, cap, u"UseItem [ ID %d ](Push Enter)", listId);
      if (listId >= 0 && id == 417) TLFormatW(out, cap, u"UseMagic [ ID %d ](Push Enter)", listId);
      return;
    }
    case 418:
      TLFormatW(out, cap, u"現在のアイテムID %d", currentItemId);
      return;
    case 419:
      TLFormatW(out, cap, u"現在の魔法ID %d", currentMagicId);
      return;
    case 610:
      // NoGravity reads bit 6 of stateFlags, so this line follows the switch of item 1010.
      TLFormatW(out, cap, u"EventId:[%d] [NoDead:%d] [IsHide:%d] [NoGravity:%d] [NoDamage:%d]", eventEntityId,
                (eventFlags >> 1) & 1, entry && entry->IsHidden() ? 1 : 0, (stateFlags >> 6) & 1, (eventFlags >> 2) & 1);
      return;
    case 700:
      TLFormatW(out, cap, u"[Stamina Recover (point/s)] %d", staminaRegenPerSecond);
      return;
    case 701:
      TLFormatW(out, cap, u"[MP Recover (point/s)] %d", mpRegenPerSecond);
      return;
    case 801:
      TLFormatW(out, cap, u"移動可能オブジェ上か:%s 移動中オブジェ上か:%s", (stateFlags5 & 4) ? u"○" : u"×",
                (debugFlags3 & 4) ? u"○" : u"×");
      return;
    case 57: {
      const tl_int32 statue = GetStatueState();
      // Values other than 1 and 2 show as "no statue".
      TLFormatW(out, cap, u"%s", statue == 1 ? u"石像か|StatueType:石化" : statue == 2 ? u"石像か|StatueType:結晶化" : u"石像か|StatueType:無し");
      return;
    }
    case 100: {
      const ChrPhysicsState* phys = GetChrWorldLinks().GetPhysics(*this);
      ChrFloorPart part;
      // The part is read only if the character has a floor hit. If not, or if the read fails, the
      // map name id is printed as 0 because part has not been filled.
      const bool named = floorHit && GetChrWorldLinks().ReadFloorPart(floorHit, part);
      TLFormatW(out, cap, u"Material> Floor:%02d(%03d) FloorAlpha:%0.2f MapNameId:%d", static_cast<tl_int32>(floorMaterial),
                phys ? static_cast<tl_int32>(phys->floorContact) : 0, static_cast<tl_float64>(floorAlpha),
                named ? part.mapNameId : 0);
      return;
    }
    case 102: {
      ChrFloorPart part;
      if (!floorHit || !GetChrWorldLinks().ReadFloorPart(floorHit, part)) {
        TLFormatW(out, cap, u"DispInfo> none");
        return;
      }
      const tl_int8* v = part.viewParamIds;
      TLFormatW(out, cap, u"DispInfo> LensFlareId:%02d ShadowId:%02d DofId:%02d ToneMapId:%02d ToneCorrectId:%02d",
                static_cast<tl_int32>(v[0]), static_cast<tl_int32>(v[1]), static_cast<tl_int32>(v[2]),
                static_cast<tl_int32>(v[3]), static_cast<tl_int32>(v[4]));
      return;
    }
    case 101: {
      const ChrModelState* m = model ? GetChrWorldLinks().GetModel(*this) : nullptr;
      if (!m) {
        TLFormatW(out, cap, u"DispInfo> none");
        return;
      }
      TLFormatW(out, cap, u"DispInfo> LightId:%02d FogId:%02d ScatId:%02d", static_cast<tl_int32>(m->lightId),
                static_cast<tl_int32>(m->fogId), static_cast<tl_int32>(m->scatId));
      return;
    }
    case 103:
      TLFormatW(out, cap, u"Material> ArmorSE:%02d ArmorSFX:%02d SoundSpace:%02d playRegionId:%d", static_cast<tl_int32>(armorSe),
                static_cast<tl_int32>(armorSfx), static_cast<tl_int32>(soundSpace), playRegionId);
      return;
    case 115: {
      ChrFloorPart part;
      if (floorHit && GetChrWorldLinks().ReadFloorPart(floorHit, part)) {
        TLFormatW(out, cap, u"EventEntityID> [%d]", part.eventEntityId);
      } else {
        TLFormatW(out, cap, u"EventEntityID> [none]");
      }
      return;
    }
    case 312: {
      const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
      const bool grounded = body && body->GetGroundContact() != 0;
      TLFormatW(out, cap, u"落下した高さ [%f] %s %s", static_cast<tl_float64>(ctrl ? ctrl->GetFallHeight() : 0.0f),
                grounded ? u"接地中" : u"接地なし", body && body->StandsOnGround() ? u"本当に接地中" : u"本当に接地なし");
      return;
    }
    case 520: {
      // The position starts at the origin with a w of 1 and is then filled by GetPhysicsPosition.
      tl_float32 p[4] = {0, 0, 0, 1};
      GetPhysicsPosition(p);
      tl_float32 speed = 0.0f;
      if (const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr) {
        const Vec4 a = body->GetPosition(), b = body->GetPreviousPosition();
        const tl_float32 d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
        // The distance between the current and the previous position times 30. Moving 0.1 units
        // between the two shows 3.00; without a physics body the speed stays 0.
        speed = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * 30.0f;
      }
      ChrFloorPart part;
      // The position in the part's frame needs a part that was read and has a name that isn't
      // empty. Otherwise the shorter line with "[None]" is printed.
      if (floorHit && GetChrWorldLinks().ReadFloorPart(floorHit, part) && part.name && part.name[0]) {
        tl_float32 local[3];
        chr_debug_page::ToPartFrame(part, p, local);
        TLFormatW(out, cap, u"<igPos>(%.2f %.2f %.2f)(%.2f) [%hS]<msPos>(%.2f %.2f %.2f)", static_cast<tl_float64>(p[0]),
                  static_cast<tl_float64>(p[1]), static_cast<tl_float64>(p[2]), static_cast<tl_float64>(speed), part.name,
                  static_cast<tl_float64>(local[0]), static_cast<tl_float64>(local[1]), static_cast<tl_float64>(local[2]));
        return;
      }
      TLFormatW(out, cap, u"<Pos>(%.2f %.2f %.2f)(%.2f)) [None]", static_cast<tl_float64>(p[0]), static_cast<tl_float64>(p[1]),
                static_cast<tl_float64>(p[2]), static_cast<tl_float64>(speed));
      return;
    }
    case 521: {
      tl_float32 a[4] = {};
      GetPhysicsAngles(a);
      // The factor 57.29578 is 180 / pi, so an angle of 1.5708 rad appears as 90.00 degrees.
      TLFormatW(out, cap, u"<Ang>rad(%.2f %.2f %.2f) deg(%.2f %.2f %.2f)", static_cast<tl_float64>(a[0]),
                static_cast<tl_float64>(a[1]), static_cast<tl_float64>(a[2]), static_cast<tl_float64>(a[0] * 57.29578f),
                static_cast<tl_float64>(a[1] * 57.29578f), static_cast<tl_float64>(a[2] * 57.29578f));
      return;
    }
    case 120:
      TLFormatW(out, cap, u"SFXバリエーションID sfx variation id %d", static_cast<tl_int32>(sfxVariationId));
      return;
    case 2000:
      TLFormatW(out, cap, u"SADurability : [%.2f / %.2f]", static_cast<tl_float64>(SADurability),
                static_cast<tl_float64>(GetSuperArmorMaxTotal()));
      return;
    case 2001: {
      // The action controller's extra factor times query 89; 0 while the factor is negative.
      const tl_float32 factor = GetChrFrameLinks().GetExtraSuperArmor(ctrl);
      TLFormatW(out, cap, u"ExtraSADurability : [%.2f / %.2f]", static_cast<tl_float64>(ExtraSADurability),
                static_cast<tl_float64>(factor < 0.0f ? 0.0f : factor * Query89()));
      return;
    }
    case 2002:
      TLFormatW(out, cap, u"break :[%d]", static_cast<tl_int32>(saBreak));
      return;
    case 2003:
      TLFormatW(out, cap, u"recoverTime :[%.3f]", static_cast<tl_float64>(recoverTime));
      return;
    // An id that is put on a page without a case here shows up as "unknown" instead of as a blank
    // line.
    default:
      TLFormatW(out, cap, u"unknown");
      return;
  }
}

void ChrIns::GetDebugBackupText(tl_int32 id, tl_wchar* out, tl_int32 capacity) {
  const tl_int32 cap = capacity - 1;
  static const ChrBackup kNone;
  // A default-constructed backup stands in when the character has none, so the cases can read
  // fields without testing the pointer and show the default values.
  const ChrBackup& b = backup ? *backup : kNone;
  switch (id) {
    case 2100: TLFormatW(out, cap, u"Backup ThrowAnimId:%d", b.throwAnimId); return;
    case 2101: TLFormatW(out, cap, u"Backup EventAnimId:%d", b.eventAnimId); return;
    case 2102: TLFormatW(out, cap, u"Backup EventAnimLoop:%d", b.eventAnimLoop); return;
    case 2103:
      TLFormatW(out, cap, u"Backup AnimIdOffset:%d %d %d %d ", b.animIdOffsets[0], b.animIdOffsets[1],
                b.animIdOffsets[2], b.animIdOffsets[3]);
      return;
    case 2104: TLFormatW(out, cap, u"Backup Ragdoll state:%d", b.ragdollState); return;
    case 2105: TLFormatW(out, cap, u"Backup Ragdoll ins state:%d", b.ragdollInsState); return;
    case 2106: TLFormatW(out, cap, u"Backup Ragdoll param array:%p", b.ragdollParams); return;
    case 2107: TLFormatW(out, cap, u"Backup Ragdoll param size:%d", b.ragdollParamSize); return;
    case 2108: TLFormatW(out, cap, u"Backup Ragdoll disable mask:%x", b.ragdollDisableMask); return;
    case 2109:
      TLFormatW(out, cap, u"Backup Use ragdoll parts disable map pose:%d",
                static_cast<tl_int32>(b.useRagdollPartsDisableMapPose));
      return;
    case 2110: TLFormatW(out, cap, u"Backup Do replaning:%d", static_cast<tl_int32>(b.doReplanning)); return;
    case 2111: TLFormatW(out, cap, u"Backup Is remove all target:%d", static_cast<tl_int32>(b.removeAllTarget)); return;
    case 2112: TLFormatW(out, cap, u"Backup Change Think Id:%d", b.changeThinkId); return;
    case 2113: TLFormatW(out, cap, u"Backup Force Change Target handle:%x", b.forceChangeTarget); return;
    case 2114: TLFormatW(out, cap, u"Backup Normal Change Target handle:%x", b.normalChangeTarget); return;
    case 2115: TLFormatW(out, cap, u"Backup event target handle:%x", b.eventTarget); return;
    case 2116:
      TLFormatW(out, cap, u"Backup Event Move Info:Pos(%.1f,%.1f,%.1f)Ang(%.1f,%.1f,%.1f)Radius(%.1f)",
                static_cast<tl_float64>(b.eventMovePosition[0]), static_cast<tl_float64>(b.eventMovePosition[1]),
                static_cast<tl_float64>(b.eventMovePosition[2]), static_cast<tl_float64>(b.eventMoveAngles[0]),
                static_cast<tl_float64>(b.eventMoveAngles[1]), static_cast<tl_float64>(b.eventMoveAngles[2]),
                static_cast<tl_float64>(b.eventMoveRadius));
      return;
    // GetDebugItemText sends 2100 to 2117 here, so the default case is 2117. It appends the four
    // request slots one after another and stops when a format fails or the buffer is full.
    default: {
      tl_int32 n = TLFormatW(out, cap, u"Backup Event request slot:");
      for (tl_int32 i = 0; i < 4 && n >= 0 && n < cap; ++i) {
        const tl_int32 k = TLFormatW(out + n, cap - n, u"No%d(%f) ", i, static_cast<tl_float64>(b.eventRequests[i]));
        if (k < 0) break;
        n += k;
      }
      return;
    }
  }
}

void ChrIns::StepDebugItem(tl_int32 id, const DbgMenuInput& input) {
  const tl_uint32 f = input.flags;
  // True when exactly one of the two directions is pressed; both together cancel out.
  const bool oneStep = ((f & DbgMenuInput::kIncrease) != 0) != ((f & DbgMenuInput::kDecrease) != 0);
  tl_uint8 bit = 0;
  // Item 1013 holds two settings. With flag 0x400 the input steps the filter; without it the input
  // goes on to the flag table and switches the drawing on or off.
  if (id == 1013 && (f & 0x400)) {
    DbgMenuInput plain;
    // Removes the multipliers and the acceleration, so the filter isn't moved by tens or hundreds
    // at a time. The other flags are kept.
    plain.flags = f & ~(DbgMenuInput::kTimes10 | DbgMenuInput::kTimes100 | DbgMenuInput::kAccelerate);
    DbgMenuStepValue<tl_int32>(plain, 0, 1, &chr_debug_page::g_dummyPolyFilter, -256, 256);
    return;
  }
  if (tl_uint8* flags = chr_debug_page::FlagByte(*this, id, &bit)) {
    // Reset clears the flag and wins over a step. A step in either direction flips it, so increase
    // on a set flag turns it off.
    if (f & DbgMenuInput::kReset) {
      *flags = static_cast<tl_uint8>(*flags & ~(1u << bit));
    } else if (oneStep) {
      *flags = static_cast<tl_uint8>(*flags ^ (1u << bit));
    }
    return;
  }
  if (id == 416 || id == 417) {
    tl_int32& index = id == 416 ? useItemId : useMagicId;
    tl_int32 rows = 0;
    // This first call is made for the row count alone, which gives the upper limit of the step.
    // With no rows the index is left as it is.
    chr_debug_page::UseListId(id, index, &rows);
    if (rows > 0) DbgMenuStepValue<tl_int32>(input, 0, 1, &index, 0, rows - 1);
    // Looked up again after the step, so an input that both moves and decides uses the row that is
    // now shown. The result -1 blocks the use.
    const tl_int32 listId = chr_debug_page::UseListId(id, index, &rows);
    if ((f & DbgMenuInput::kDecide) && listId >= 0) {
      if (id == 416) {
        UseGoods(listId, -1);
      } else {
        CastMagic(listId, -1, 1, 1);
      }
    }
    return;
  }
  if (f & DbgMenuInput::kReset) {
    // Reset goes to the base maximum, while stepping is limited by maxHp. The two can differ, so a
    // reset may leave another value than the top of the range.
    if (id == 50) hp = GetBaseMaxHp();
    if (id == 51) stamina = GetBaseMaxStamina();
    // Returns for the other ids too, so a reset input doesn't reach the steps below.
    return;
  }
  switch (id) {
    case 50: DbgMenuStepValue<tl_int32>(input, 0, 1, &hp, 0, maxHp); break;
    // Stamina may be stepped down to -100, unlike hp, which stops at 0. The MP shown in the same
    // line can't be edited here.
    case 51: DbgMenuStepValue<tl_int32>(input, 0, 1, &stamina, -100, maxStamina); break;
    case 53: case 54: case 55: case 56:
      DbgMenuStepValue<tl_int32>(input, 0, 1, &resist[id - 53], 0, resistMax[id - 53]);
      break;
    case 316: DbgMenuStepValue<tl_int32>(input, 0, 1, &updateAuthorityBonus, 0, 65535); break;
    // Items without a case just show their text and ignore input.
    default: break;
  }
}

void ChrIns::RunDebugAction(tl_int32 action) {
  // May be null; the cases that use the manager test it first.
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  switch (action) {
    case 0:
      if (man) man->SelectDebugChr(this);
      break;
    case 40:
      // Passing null gives up the selection that action 0 made.
      if (man) man->SelectDebugChr(nullptr);
      break;
    case 1:
      debugFlags ^= 0x10;
      // The flag and bit 0 of the hit mask are flipped, not set, so the result depends on their
      // values before. Without a controller the flag changes alone. Bit 0 is the first mark, "nc",
      // in the text of item 601.
      if (ctrl) ctrl->hitMask ^= 1u;
      break;
    case 3:
      // Turns mode 1 off if the ragdoll is in it and on in every other case, including when there
      // is no ragdoll yet.
      if (ctrl) ctrl->SetRagdollMode1(!(ctrl->ragdoll && ctrl->ragdoll->GetMode() == 1));
      break;
    case 4:
      if (ctrl) {
        const bool on = !(ctrl->ragdoll && ctrl->ragdoll->GetMode() == 2);
        ctrl->SetRagdollMode2(on);
        // The saved ragdoll state follows the switch only while the character is alive; item 2104
        // shows it.
        if (hp > 0 && backup) backup->ragdollState = on ? 2 : 0;
      }
      break;
    case 8: {
      // "Disable": the entry's first flag bit; the controller's collision flag follows it
      // and disabling sweeps the attachment slots.
      if (!entry) break;
      // Holds the new state, taken before the flag changes. The steps after it use this value and
      // don't read the entry again.
      const bool disable = !entry->IsDead();
      entry->flags = static_cast<tl_uint8>(disable ? (entry->flags | WorldChrEntry::kDead) : (entry->flags & ~WorldChrEntry::kDead));
      if (ctrl) ctrl->SetCollisionFlag40(disable);
      // Runs only on the way to disabled. Enabling again has no counterpart here, so swept slots
      // are not filled again by this action.
      if (disable) SweepAttachSlots();
      break;
    }
    case 120:
      // Directs the attack from this character at the local player, and does nothing if there is
      // no manager or no local player.
      if (ChrIns* player = man ? man->localPlayer : nullptr) {
        const tl_float32 offset[4] = {0.0f, -5.0f, 0.0f, 0.0f};
        GetChrAttackLinks().DirectAttack(10300, *this, *player, offset);
      }
      break;
    case 6:
      KillNow();
      break;
    case 7:
      // The same bit as item 1010, "No Gravity".
      stateFlags ^= 0x40;
      break;
    case 20: {
      debugFlags2 ^= 0x20;
      const bool on = (debugFlags2 & 0x20) != 0;
      // Debug move takes the flags of items 1003 and 1004, No Attack and No Move, along with it.
      // Switching it off clears both even if one was set by hand: 0x01 becomes 0x23, then 0x00.
      debugFlags2 = static_cast<tl_uint8>(on ? (debugFlags2 | 3) : (debugFlags2 & ~3));
      break;
    }
    case 41:
      WarpToPosition(homePosition);
      break;
    case 5:
      if (ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr) {
        // Copies the ids set with the tweakers in the Event node. Later edits there have no effect
        // on the controller until this action runs again.
        for (int i = 0; i < 4; ++i) ac->flags.commandIds[i] = eventCommandIds[i];
      }
      break;
    case 30:
      ResetTendencySpEffect();
      break;
    case 42: {
      ChrIns* focus = man ? man->GetFocusChr() : nullptr;
      // The focus character is the one that moves, to the place and angles of this character.
      // Nothing happens if there is none or if it is this character.
      if (!focus || focus == this) break;
      tl_float32 position[4] = {0, 0, 0, 1}, angles[4] = {};
      GetPhysicsPosition(position);
      GetPhysicsAngles(angles);
      focus->SetPositionAndAngles(position, angles, true);
      break;
    }
    case 100:
      // Chosen by the current state and not by the target, so pressing twice before the state
      // changes asks for the same target again. State 2 asks for 0; states 0, 1 and 3 ask for 2.
      if (entry) entry->target = entry->state == 2 ? 0 : 2;
      break;
    case 121:
      stateFlags2 ^= 0x80;
      break;
    case 1000:
      // The bit is set inside BuildDebugMenuOther, so a second press adds no duplicate items.
      if (!(debugFlags3 & 0x80)) BuildDebugMenuOther();
      break;
    default:
      break;
  }
}

void ChrIns::GetThrowStateName(tl_int32 which, TLTX::TLString& out) const {
  const ActionCtrl* ac = ctrl ? ctrl->actionCtrl : nullptr;
  const char* text = ac ? ac->flags.GetThrowStateName(which == 1) : nullptr;
  // Without an action controller or a name, the caller's string keeps its old content. The name is
  // narrow text and is converted while it is appended, which is why the string is cleared first.
  if (text) {
    out.clear();
    out.AppendNarrow(text);
  }
}

bool ChrIns::CanRespawnForDebug() const {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  // Without a manager the answer is false, and item 30 then shows that the character doesn't
  // respawn.
  return man && man->IsGeneratorSpawn(this);
}


}  // namespace NS_ZARN
