// The throw node's debug page "ThrowNode", opened from the character's page: the
// model, the two throw masks and the row id, the throw values, the "Draw" switches of
// the node's debug drawing, four switches, two test buttons and the self-escape page.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManImp.h"

namespace NS_ZARN {

namespace throw_node_page {

// Labels of the "Draw" items 100..106, one per bit of the node's draw flags.
const tl_wchar* const kDrawLabels[7] = {
    u"Y軸描画するか|Draw Y Axis : %d",           u"投げ位置描画するか|Draw Throw Pos : %d",
    u"投げ状態描画するか|Draw Throw State : %d", u"投げ抜けHP描画するか|Draw Esc Hp : %d",
    u"投げ抜けアニメウェイト描画するか|Draw Esc anim Weight: %d", u"投げマスク描画するか|Draw Throw Mask : %d",
    u"キャラ状態描画するか|Draw Chr Throw State : %d"};

// "■"/"□" for bits 31 down to 0, a blank before each group of eight.
tl_int32 AppendMask(tl_wchar* out, tl_int32 at, tl_int32 capacity, tl_uint32 mask) {
  // One pass can write a blank and a symbol, so the loop stops while two cells and the terminator
  // still fit. A full mask takes 36 characters plus the terminator.
  for (tl_int32 b = 31; b >= 0 && at < capacity - 2; --b) {
    if (b % 8 == 7) out[at++] = u' ';
    out[at++] = (mask >> b) & 1 ? u'■' : u'□';
  }
  out[at] = 0;
  return at;
}

// Ids 100 to 106 show the draw bit of that offset, 0 to 3 show node values, and any other id
// prints an empty line.
void Text(ThrowNode* node, DbgMenuDraw& draw, tl_int32 id) {
  tl_wchar text[128];
  constexpr tl_int32 kCap = 127;
  text[0] = 0;
  if (id >= 100 && id <= 106) {
    TLFormatWUnchecked(text, kCap, kDrawLabels[id - 100], static_cast<tl_int32>((node->debugFlags >> (id - 100)) & 1));
  } else if (id == 0) {
    TLFormatW(text, kCap, u"c%04d", node->owner ? node->owner->modelId : 0);
  } else if (id == 1 || id == 2) {
    // Worked out on the spot into the shown mask.
    node->debugMask = static_cast<tl_int32>(ThrowNode::AddConditionMask(node, 0xFF, id == 1, nullptr));
    const tl_int32 n = TLFormatW(text, kCap, u"%s", id == 1 ? u"Atk ThrowMask:" : u"Def ThrowMask:");
    // The prefix length is where the mask starts; a negative result from the formatter restarts at
    // 0. The capacity passed is the whole array of 128, since AppendMask reserves the terminator
    // itself, unlike the format calls.
    AppendMask(text, n < 0 ? 0 : n, kCap + 1, static_cast<tl_uint32>(node->debugMask));
  } else if (id == 3) {
    // The row pointer decides, so an id left in throwId without an attached row shows as -1.
    TLFormatW(text, kCap, u"Current Throw Param ID:%d", node->throwParam ? node->throwId : -1);
  }
  draw.PrintLine(text);
}

void Step(ThrowNode* node, const DbgMenuInput& input, tl_int32 id) {
  // Items 0 to 3 share this callback but are display only, so their input is dropped here.
  if (id < 100 || id > 106) return;
  const tl_uint32 bit = 1u << (id - 100);
  const tl_uint32 f = input.flags;
  if (f & DbgMenuInput::kReset) {
    node->debugFlags &= ~bit;
  } else if (((f & DbgMenuInput::kIncrease) != 0) != ((f & DbgMenuInput::kDecrease) != 0)) {
    // Either direction flips the switch, and pressing both at once cancels out. Reset is tested
    // first and therefore wins over both.
    node->debugFlags ^= bit;
  }
}

void SelfEscText(ThrowSelfEsc* record, DbgMenuDraw& draw, tl_int32 id) {
  tl_wchar text[64];
  if (id == 0) {
    TLFormatW(text, 63, u"カレントサイクル時間:%.1f", static_cast<tl_float64>(record->curCycleTime));
  } else {
    TLFormatW(text, 63, u"カレントサイクルカウンタ:%d", static_cast<tl_int32>(record->curCycleCount));
  }
  draw.PrintLine(text);
}

// The callback item takes a step function, so the display-only lines of the record get this empty
// one.
void NoStep(ThrowSelfEsc*, const DbgMenuInput&, tl_int32) {}

void BuildSelfEscPage(ThrowSelfEsc& record, DbgMenuNode* parent) {
  DbgMenuLabelNode* page = AddDbgMenuLabelNode(parent, u"SelfEsc");
  if (!page) return;
  // ReleaseDebugPage clears this pointer together with the node's page. The items below edit the
  // record in place, so the record has to outlive the page.
  record.debugNode = page;
  AddDbgMenuTweaker<tl_float32>(page, &record.cycleTime, u"サイクル時間:%.1f", 0.0f, 5.0f, 0.1f, 0, 1.0f);
  AddDbgMenuEzCbItem<ThrowSelfEsc>(page, &record, &NoStep, &SelfEscText, 0);
  AddDbgMenuTweaker<unsigned char>(page, &record.cycleCount, u"サイクルカウンタ:%d", 0, 127, 1, 0, 1.0f);
  AddDbgMenuEzCbItem<ThrowSelfEsc>(page, &record, &NoStep, &SelfEscText, 1);
  AddDbgMenuTweaker<tl_float32>(page, &record.stickMaxThreshold, u"最大側 スティック距離の閾値:%f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &record.stickMinThreshold, u"最小側 スティック距離の閾値:%f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &record.resistTimer, u"抵抗アニメ_減衰開始する残り時間:%.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  // Pressing it runs the ThrowSelfEsc action further down, which adds one input to the running
  // cycle.
  AddDbgMenuCbLabel<ThrowSelfEsc>(page, u"Test Self Esc Dmg[push enter]", &record, 0);
}

void AddBoolSwitch(DbgMenuNode* page, const tl_wchar* label, tl_uint8* flag) {
  // The switch accesses the byte as a bool, so a flag passed here must stay one byte wide and hold
  // only 0 or 1.
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<4>(label, reinterpret_cast<bool*>(flag), 1));
}

void BuildPage(ThrowNode& node, DbgMenuItemNode* page) {
  for (tl_int32 id = 0; id < 4; ++id) AddDbgMenuEzCbItem<ThrowNode>(page, &node, &Step, &Text, id);
  // Writes the state directly, without starting an animation or informing the partner. The range
  // reaches 7, one past the named roles, and GetStateName answers that with its error text.
  AddDbgMenuTweaker<unsigned char>(page, &node.state, u"ThrowState :%d", 0, 7, 1, 0, 1.0f);
  AddDbgMenuTweaker<short>(page, &node.escHp, u"ThrowEscHp : %d", 0, 2000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &node.pairHandle, u"Throw Pair Handle: %x", -1, 99999999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &node.desiredWeight, u"Desire Weight of ResistanceAnim : %.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(page, &node.currentWeight, u"Current Weight of ResistanceAnim : %.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
  if (DbgMenuLabelNode* drawPage = AddDbgMenuLabelNode(page, u"Draw")) {
    for (tl_int32 id = 100; id <= 106; ++id) AddDbgMenuEzCbItem<ThrowNode>(drawPage, &node, &Step, &Text, id);
  }
  AddBoolSwitch(page, u"m_needAdjustMoveToPairDmy : %s", &node.m_needAdjustMoveToPairDmy);
  AddBoolSwitch(page, u"m_needAdjustTurnToPairDir : %s", &node.m_needAdjustTurnToPairDir);
  AddBoolSwitch(page, u"投げ検証ログを出力するか？ : %s", &node.verifyLog);
  AddBoolSwitch(page, u"m_dbgIsIgnoreNet:%s", &node.m_dbgIsIgnoreNet);
  AddDbgMenuCbLabel<ThrowNode>(page, u"Test Anim flow of Throw Esc[push enter]", &node, 0);
  AddDbgMenuCbLabel<ThrowNode>(page, u"Test Anim flow of Throw Dead[push enter]", &node, 1);
  // Decided once, when the page is built: a node without a record at that moment gets no
  // self-escape page.
  if (node.selfEsc) BuildSelfEscPage(*node.selfEsc, page);
}

DbgMenuItem* Open(ChrIns* chr, const DbgMenuInput& input, tl_int32) {
  ThrowNode* node = chr->throwNode;
  if (!node) return nullptr;
  DbgMenuItemNode* page = static_cast<DbgMenuItemNode*>(node->debugNode);
  // An existing page is returned whatever the input, so only one is built per node. Without a
  // page, nothing happens until the decide key is pressed.
  if (!(input.flags & DbgMenuInput::kDecide) || page) return page;
  DbgMenuLabelNode* made = new DbgMenuLabelNode(u"ThrowNode");
  // Kept by the character's root, so that it goes with the character's page.
  if (!DbgMenuAddOwned(chr->debugMenuNodes[0], made)) return nullptr;
  // Set only after the page was accepted by its parent; on failure it stays null and the next
  // decide press tries again.
  node->debugNode = made;
  BuildPage(*node, made);
  return made;
}

void EntryText(ChrIns*, DbgMenuDraw& draw, tl_int32) { draw.PrintLine(u"[ThrowNode](*)"); }

}  // namespace throw_node_page

template <>
void DbgMenuCbLabelAction<ThrowNode>(ThrowNode* node, tl_int32 argument) {
  if (!node) return;
  if (argument == 0) {
    // The focus character escapes a throw with this node as the thrower.
    ThrowManImpl* man = ThrowManImpl::GetInstance();
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (man && chrs) man->EscapeFromChr(chrs->GetFocusChr(), node);
    return;
  }
  ChrIns* partner = node->GetPartnerChr();
  // Puts the pair into the death roles, the partner as attacker (5) and this node as defender (6).
  // Only the states change here; no animation is started.
  if (partner && partner->throwNode) partner->throwNode->state = 5;
  node->state = 6;
}

template <>
void DbgMenuCbLabelAction<ThrowSelfEsc>(ThrowSelfEsc* record, tl_int32) {
  // Counts like a real input, but skips the resist weight and the cap at 255 that StepSelfEscape
  // applies.
  if (record) ++record->curCycleCount;
}

void ChrIns::AddThrowNodeDebugEntry(DbgMenuItemNode* parent) {
  // A character without a node gets no entry, so the page's callbacks are bound only where a node
  // existed when the menu was built.
  if (!throwNode || !parent) return;
  DbgMenuAddOwned(parent, new DbgMenuEzReplaceCbItem<ChrIns, tl_int32>(this, &throw_node_page::Open,
                                                                       &throw_node_page::EntryText, 0));
}

void ThrowNode::ReleaseDebugPage(ThrowNode* node) {
  if (node->selfEsc) node->selfEsc->debugNode = nullptr;  // below the node's page
  DbgMenuItemNode* page = static_cast<DbgMenuItemNode*>(node->debugNode);
  // Release calls this for every node, so a page that was never opened arrives here as null.
  DbgMenuRemoveOwned(page);
  node->debugNode = nullptr;
}

}  // namespace NS_ZARN
