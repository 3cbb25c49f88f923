// The event debug menu's editors, drawing, control, information, pad and tendency pages
// (the flag store's rows and the action-button page are in ZarnDbgEvent.cpp).
#include <string>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventCondition.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventMsgMap.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// g_dbgLinks starts at this neutral object and returns to it, so it is never null and the pages
// call through it without a check.
ZarnDbgEventLinks g_neutralDbgLinks;
ZarnDbgEventLinks* g_dbgLinks = &g_neutralDbgLinks;

// The digit cells of a number (cell 0 the ones digit).
void DbgSplitDigits(tl_int32 value, tl_uint8* digits, tl_int32 count) {
  // A negative number is shown as 0, and digits beyond the last cell are dropped. 1060 in eight
  // cells becomes 0, 6, 0, 1, 0, 0, 0, 0.
  tl_uint32 v = value < 0 ? 0u : static_cast<tl_uint32>(value);
  for (tl_int32 i = 0; i < count; ++i) {
    digits[i] = static_cast<tl_uint8>(v % 10);
    v /= 10;
  }
}

tl_int32 DbgJoinDigits(const tl_uint8* digits, tl_int32 count) {
  tl_int32 value = 0;
  // Starts at the highest cell, the reverse of DbgSplitDigits. Eight cells reach at most 99999999,
  // which fits the signed result.
  for (tl_int32 i = count - 1; i >= 0; --i) value = value * 10 + digits[i];
  return value;
}

// The digit editor's input: bits 6 and 7 move the cursor down and up, decide and reset
// raise and lower the digit under it, both together clear every digit.
void DbgDigitInput(const DbgMenuInput& input, tl_uint8* digits, tl_uint8* cursor, tl_int32 count) {
  const tl_uint32 f = input.flags;
  // Tested first, because otherwise the two single-button steps below would both run and cancel
  // each other out.
  if ((f & DbgMenuInput::kDecide) && (f & DbgMenuInput::kReset)) {
    for (tl_int32 i = 0; i < count; ++i) digits[i] = 0;
    return;
  }
  // Adding count - 1 in place of subtracting 1 keeps the value from going negative: with seven
  // cells, cursor 0 goes to 6.
  if (f & DbgMenuInput::kWrapUp) *cursor = static_cast<tl_uint8>((*cursor + count - 1) % count);
  if (f & DbgMenuInput::kWrapDown) *cursor = static_cast<tl_uint8>((*cursor + 1) % count);
  // Picked after the cursor has moved, so an input that carries both a move and a step changes the
  // new digit. The remainder keeps the index inside the cells even if the stored cursor is too
  // large.
  tl_uint8& digit = digits[*cursor % count];
  if (f & DbgMenuInput::kDecide) digit = static_cast<tl_uint8>((digit + 1) % 10);
  // Adding 9 and taking the remainder lowers the digit by one, and 0 becomes 9. Neighbouring
  // digits are not touched, since there is no carry or borrow.
  if (f & DbgMenuInput::kReset) digit = static_cast<tl_uint8>((digit + 9) % 10);
}

// "<prefix>【<letters with the cursor's in brackets>】:【<digits, the cursor's in brackets>】".
std::u16string DbgDigitLabel(const char16_t* prefix, const char16_t* letters, const tl_uint8* digits, tl_int32 count,
                             tl_int32 cursor) {
  std::u16string text = prefix;
  text += u"【";
  for (tl_int32 i = 0; i < count; ++i) {
    // The text runs from the highest digit to the lowest while cell 0 is the ones digit, so
    // position i shows cell count - 1 - i. For 1060 in seven cells with the cursor on 1, the
    // digits read 00010[6]0. The letters need at least count characters.
    const bool at = count - 1 - i == cursor;
    if (at) text += u"[";
    text += letters[i];
    if (at) text += u"]";
  }
  text += u"】:【";
  for (tl_int32 i = 0; i < count; ++i) {
    const bool at = count - 1 - i == cursor;
    if (at) text += u"[";
    text += static_cast<char16_t>(u'0' + digits[count - 1 - i]);
    if (at) text += u"]";
  }
  text += u"】";
  return text;
}

ZarnEventObserver* DbgObserver() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // The cast yields null both when the manager has no observer and when its observer is of another
  // type; callers test for null only.
  return man ? dynamic_cast<ZarnEventObserver*>(man->observer) : nullptr;
}

// Looked up anew by each row on each use, so no row holds a pointer to a proxy that may have gone.
ZarnEventProxy* DbgProxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

// A row that acts on decide and shows a fixed text.
class DbgDecideItem : public DbgMenuItem {
 public:
  // The text pointer is kept, not copied, so it must outlive the row; string literals and the
  // static names from BlockClearName do. The action is called without a test and must not be null.
  DbgDecideItem(ZarnDbgEvent* owner, const char16_t* text, void (*act)(ZarnDbgEvent*, tl_int32), tl_int32 param)
      : owner_(owner), text_(text), act_(act), param_(param) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (input.flags & DbgMenuInput::kDecide) act_(owner_, param_);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override { draw.PrintLine(text_); }

 private:
  ZarnDbgEvent* owner_;
  const char16_t* text_;
  void (*act_)(ZarnDbgEvent*, tl_int32);
  tl_int32 param_;
};

// A row whose text a member builds each draw and whose input goes to a member.
class DbgLineItem : public DbgMenuItem {
 public:
  typedef std::u16string (*TextFn)(ZarnDbgEvent* owner, tl_int32 param);
  typedef void (*InputFn)(ZarnDbgEvent* owner, const DbgMenuInput& input, tl_int32 param);
  // The text function is required, while a null input function makes the row read-only. Each gets
  // the parameter, by which one function can serve many rows.
  DbgLineItem(ZarnDbgEvent* owner, TextFn text, InputFn input, tl_int32 param)
      : owner_(owner), text_(text), input_(input), param_(param) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (input_) input_(owner_, input, param_);
  }
  // The temporary string lives until the end of the statement, so its characters stay valid for
  // the whole print call.
  void Draw(DbgMenuDraw& draw, tl_uint32) override { draw.PrintLine(text_(owner_, param_).c_str()); }

 private:
  ZarnDbgEvent* owner_;
  TextFn text_;
  InputFn input_;
  tl_int32 param_;
};

// The collection timer of the proxy: 0-10 in steps of 0.01.
std::u16string DbgGcTimerText(ZarnDbgEvent*, tl_int32) {
  const ZarnEventProxy* proxy = DbgProxy();
  tl_wchar text[48];
  TLFormatW(text, 47, u"GCTimer: %f", proxy ? static_cast<double>(proxy->GetCollectionCountdown()) : 0.0);
  return text;
}
void DbgGcTimerInput(ZarnDbgEvent*, const DbgMenuInput& input, tl_int32) {
  ZarnEventProxy* proxy = DbgProxy();
  if (!proxy) return;
  tl_float32 value = proxy->GetCollectionCountdown();
  if (input.flags & DbgMenuInput::kIncrease) value += 0.01f;
  if (input.flags & DbgMenuInput::kDecrease) value -= 0.01f;
  // The limits are applied after the step, and the countdown is written back on each input, even
  // one with neither button. From 9.995 a step up therefore ends at 10.
  proxy->SetCollectionCountdown(value < 0.0f ? 0.0f : (value > 10.0f ? 10.0f : value));
}

// A condition's shape node: drawn in its page's list under a cursor, it highlights the
// condition's shape for that draw.
class DbgShapeNode : public DbgMenuLabelNode {
 public:
  // The highlight byte belongs to whoever adds the node and must stay valid until the node is
  // removed.
  DbgShapeNode(const tl_wchar* title, tl_uint8* highlight) : DbgMenuLabelNode(title), highlight_(highlight) {}
  void GetText(DbgMenuString& text) override {
    DbgMenuLabelNode::GetText(text);
    // Building the text is used as the sign that the node is being drawn. The byte is only ever
    // set here; clearing it is left to its owner, or the highlight would stay on after the cursor
    // leaves.
    if (GetCursorViews() != 0) *highlight_ = 1;
  }

 private:
  tl_uint8* highlight_;
};

// The shape nodes' numbers, never reused within a run.
tl_uint32 g_nextShapeNode = 1;

}  // namespace

ZarnDbgEventLinks& ZarnDbgEventLinks::Get() { return *g_dbgLinks; }
// The installed object is not owned here, and replacing it does not delete it. Its owner must pass
// null, which restores the neutral links, before destroying it.
void ZarnDbgEventLinks::Set(ZarnDbgEventLinks* links) { g_dbgLinks = links ? links : &g_neutralDbgLinks; }

// ---- the flag id editor and the value row

std::u16string ZarnDbgEvent::FlagIdLabel() const {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  tl_uint8 digits[8];
  // Splits into local cells, so drawing the label leaves the store's own digits untouched; the
  // base id is what counts.
  DbgSplitDigits(store ? store->debugBaseFlagId : 0, digits, 8);
  std::u16string text =
      DbgDigitLabel(u"ID", u"CAABRXXX", digits, 8, store ? store->debugDigitCursor % 8 : 0);
  const tl_uint32 value =
      store ? store->GetEventFlagBits(store->debugBaseFlagId, true, store->debugBitWidth) : 0u;
  tl_wchar tail[32];
  TLFormatW(tail, 31, u" : 値 %d", static_cast<tl_int32>(value));
  return text + tail;
}

void ZarnDbgEvent::FlagIdInput(const DbgMenuInput& input) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store) return;
  // The digits are refilled from the base id before each edit, so a base id changed elsewhere is
  // not overwritten by old digits. With 1060 and the cursor on 1, decide gives 1070; from 1090 it
  // gives 1000, as nothing carries over.
  DbgSplitDigits(store->debugBaseFlagId, store->debugDigits, 8);
  DbgDigitInput(input, store->debugDigits, &store->debugDigitCursor, 8);
  store->debugBaseFlagId = DbgJoinDigits(store->debugDigits, 8);
}

std::u16string ZarnDbgEvent::SetValueLabel() const {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  tl_wchar text[48];
  TLFormatW(text, 47, u"SetEventValue【%d】:Push Enter", store ? store->debugValue : 0);
  return text;
}

void ZarnDbgEvent::SetValueInput(const DbgMenuInput& input) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store) return;
  // A held accelerate button makes the step ten times larger.
  const tl_int32 step = (input.flags & DbgMenuInput::kAccelerate) ? 10 : 1;
  if (input.flags & DbgMenuInput::kIncrease) store->debugValue += step;
  if (input.flags & DbgMenuInput::kDecrease) store->debugValue -= step;
  // Limits come after the steps and before the write, so one input that both steps and decides
  // writes a value already in range. From 5, a fast step down gives -5, which becomes 0.
  if (store->debugValue < 0) store->debugValue = 0;
  if (store->debugValue > 999999999) store->debugValue = 999999999;
  if (input.flags & DbgMenuInput::kDecide) {
    store->SetEventFlagBits(store->debugBaseFlagId, store->debugBitWidth, static_cast<tl_uint32>(store->debugValue));
  }
}

// ---- the support drawing's entity id

std::u16string ZarnDbgEvent::EntityIdLabel() const {
  return DbgDigitLabel(u"EntityID", u"AABRXXX", entityDigits, kEntityDigits, entityCursor % kEntityDigits);
}

void ZarnDbgEvent::EntityIdInput(const DbgMenuInput& input) {
  // Unlike the flag id, the digits themselves are the stored state here, and the id is joined from
  // them when asked for.
  DbgDigitInput(input, entityDigits, &entityCursor, kEntityDigits);
}

tl_int32 ZarnDbgEvent::GetChosenEntityId() const {
  const tl_int32 id = DbgJoinDigits(entityDigits, kEntityDigits);
  // Zero stands for no choice, and Draw skips its lines and dummy polygon when it gets -1.
  return id == 0 ? -1 : id;
}

void ZarnDbgEvent::BuildDrawPages(DbgMenuItemNode* node) {
  if (!node) return;
  if (DbgMenuItemNode* support = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"SupportDraw"))) {
    DbgMenuAddOwned(support, NewDbgMenuTweaker_Bool<3>(u"SupportDraw : [%s]", &supportDraw, 1));
    // Both rows edit the same digits and cursor, so a change made in one appears in the other.
    for (tl_int32 editor = 0; editor < 2; ++editor) {
      DbgMenuAddOwned(support, new DbgLineItem(
                                   this, [](ZarnDbgEvent* o, tl_int32) { return o->EntityIdLabel(); },
                                   [](ZarnDbgEvent* o, const DbgMenuInput& in, tl_int32) { o->EntityIdInput(in); }, editor));
    }
    AddDbgMenuTweaker<tl_int32>(support, &dummyPolyId, u"DmyPlyID : [%d]", -1, 9999, 1, 0, 1.0f);
    DbgMenuAddOwned(support, NewDbgMenuTweaker_Bool<3>(u"IsDispLine : [%s]", &dispLine, 1));
    DbgMenuAddOwned(support, NewDbgMenuTweaker_Bool<3>(u"IsDispDmyPly : [%s]", &dispDummyPoly, 1));
  }
  // These two nodes are kept because the shapes' pages are hung under them later. If this page was
  // not built they stay null and AddDistanceShapeNode returns 0.
  regionDraw_ = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"RegionDraw"));
  distanceDraw_ = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"DistanceDraw"));
}

// ---- the conditions' shape nodes

tl_uint32 ZarnDbgEvent::AddDistanceShapeNode(tl_int32 eventId, EventDistanceParams* params, tl_uint8* show,
                                              tl_uint8* highlight) {
  // The three pointers are edited in place by the rows below, so what they point to must live
  // until RemoveShapeNode has been called with the returned number.
  if (!distanceDraw_ || !params || !show || !highlight) return 0;
  tl_wchar title[16];
  TLFormatW(title, 15, u"%04d", eventId);
  DbgShapeNode* node = DbgMenuAddOwned(distanceDraw_, new DbgShapeNode(title, highlight));
  if (!node) return 0;
  AddDbgMenuTweaker<tl_float32>(node, &params->offsetX, u"X: %0.3f", -3000.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &params->offsetY, u"Y: %0.3f", -3000.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &params->offsetZ, u"Z: %0.3f", -3000.0f, 3000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &params->angleOffset, u"OffsetAng: %3d", -179, 180, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &params->angle, u"ReactionAng: %0.3f", 0.1f, 180.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &params->distance, u"Range: %0.3f", 0.1f, 500.0f, 0.1f, 0, 1.0f);
  // This row's owner is the show byte itself, not the debug menu object, so the callbacks receive
  // the byte directly. Any of the three buttons flips it between 0 and 1.
  DbgMenuAddOwned(node, new DbgMenuEzCbItem<tl_uint8>(
                            show,
                            [](tl_uint8* v, const DbgMenuInput& in, tl_int32) {
                              if (in.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide))
                                *v = *v ? 0 : 1;
                            },
                            [](tl_uint8* v, DbgMenuDraw& d, tl_int32) { d.PrintLineF(u"IsDisp: %s", DbgMenuBoolText(3, *v != 0)); },
                            0));
  // Taken only once the node exists, so a failed call uses up no number. Counting starts at 1,
  // which leaves 0 free to mean that no node was made.
  const tl_uint32 number = g_nextShapeNode++;
  shapeNodes_[number] = node;
  return number;
}

void ZarnDbgEvent::RemoveShapeNode(tl_uint32 number) {
  ZarnDbgEvent* dbg = GetInstance();
  // Static and routed through GetInstance, so a condition that outlives the pages can still call
  // it: with the object gone, nothing happens.
  if (!dbg || number == 0) return;
  const auto at = dbg->shapeNodes_.find(number);
  // The counter does not restart when the debug menu object is made again, so a number from an
  // earlier one is not found here and cannot remove another condition's node.
  if (at == dbg->shapeNodes_.end()) return;
  DbgMenuItem* node = at->second;
  // The entry leaves the map before the node is deleted, so the map does not hold a pointer to a
  // deleted node. The node is read out first because erasing ends the iterator.
  dbg->shapeNodes_.erase(at);
  DbgMenuDeleteEntry(node);
}

// ---- "Control"

void ZarnDbgEvent::SetValidAllNpcFlags() {
  for (tl_int32 id : kValidAllNpcFlags) ZarnEventFlagManImp::SetEventFlagOfStore(id, true);
}

void ZarnDbgEvent::SetBlockClearFlag(tl_int32 row) {
  // Row 0 sets flag 2 and row 14 sets flag 16; a row outside the table is ignored.
  if (row >= 0 && row < kBlockClearRows) ZarnEventFlagManImp::SetEventFlagOfStore(kFirstBlockClearFlag + row, true);
}

const char16_t* ZarnDbgEvent::BlockClearName(tl_int32 row) {
  // The position in this table decides which flag a row sets, so the order matters: "m13_00" is at
  // index 4 and sets flag 6. A changed kBlockClearRows needs a matching number of names, since
  // missing ones would be null.
  static const char16_t* const kNames[kBlockClearRows] = {
      u"m10_00 Clear:○ Enter", u"m10_01 Clear:○ Enter", u"m11_00 Clear:○ Enter", u"m12_00 Clear:○ Enter",
      u"m13_00 Clear:○ Enter", u"m13_01 Clear:○ Enter", u"m13_02 Clear:○ Enter", u"m14_00 Clear:○ Enter",
      u"m14_01 Clear:○ Enter", u"m15_00 Clear:○ Enter", u"m15_01 Clear:○ Enter", u"m16_00 Clear:○ Enter",
      u"m17_00 Clear:○ Enter", u"m18_00 Clear:○ Enter", u"m18_01 Clear:○ Enter"};
  return row >= 0 && row < kBlockClearRows ? kNames[row] : u"";
}

void ZarnDbgEvent::BuildControlRows(DbgMenuItemNode* node) {
  if (!node) return;
  DbgMenuAddOwned(node, new DbgDecideItem(this, u"ValidAllNpc :○ Enter",
                                          [](ZarnDbgEvent*, tl_int32) { SetValidAllNpcFlags(); }, 0));
  for (tl_int32 row = 0; row < kBlockClearRows; ++row) {
    // The lambda captures nothing so that it converts to a plain function pointer; the row number
    // reaches it as the parameter.
    DbgMenuAddOwned(node, new DbgDecideItem(this, BlockClearName(row),
                                            [](ZarnDbgEvent*, tl_int32 r) { SetBlockClearFlag(r); }, row));
  }
  // Editing the id sends nothing by itself. The next row passes on whatever value stands here when
  // decide is pressed.
  AddDbgMenuTweaker<tl_int32>(node, &pushMessageId, u"VaRerez→Event　MessageIDSet: %d", -1, 10000, 1, 0, 1.0f);
  DbgMenuAddOwned(node, new DbgDecideItem(this, u"VaRerez→Event　PushMessageID（↑ID Set :○ Send）",
                                          [](ZarnDbgEvent* o, tl_int32) {
                                            ZarnDbgEventLinks::Get().SetPlayerEventMessageId(o->pushMessageId);
                                          },
                                          0));
  DbgMenuAddOwned(node, new DbgDecideItem(this, u"ReviveChr :○ Send",
                                          [](ZarnDbgEvent*, tl_int32) {
                                            if (ZarnEventProxy* proxy = DbgProxy()) proxy->RevivePlayer();
                                          },
                                          0));
  // From here down the rows only edit members of this object; no action runs when they change.
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<3>(u"Auto ReLoadEvent : %s", &autoReloadEvent, 1));
  AddDbgMenuTweaker<tl_int32>(node, &bloodGrade, u"DbgBloodGrade : %d", 0, 10000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &randomA, u"DbgRandomA : %d", -1, 10000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &randomB, u"DbgRandomB : %d", -1, 10000, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &wanderingDemonEventId, u"WandringDemonEventId : %d", -1, 10000, 1, 0, 1.0f);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<3>(u"出現させるか？ : %s", &appear, 1));
  AddDbgMenuTweaker<tl_float32>(node, &travelItemLifetime, u"旅するアイテム寿命 : %.3f", 0.0f, 1000.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &clientItemLifetime, u"クライアント用寿命 : %.3f", 0.0f, 1000.0f, 0.1f, 0, 1.0f);
}

// ---- "Information"

std::u16string ZarnDbgEvent::ConditionRowLabel(tl_int32 row) const {
  ZarnEventObserver* observer = DbgObserver();
  // The condition is looked up again for each row and draw, so the list may change between frames.
  // When the cursor points at nothing, the id rows show -1 and the detail lines stay empty.
  ZarnEventCondition* c = observer ? observer->GetCondition(conditionCursor) : nullptr;
  tl_wchar text[96] = {};
  switch (row) {
    case 0:
      TLFormatW(text, 95, u"ConditionNum<%d>", observer ? observer->GetConditionCount() : 0);
      return text;
    case 1: return u"ConditionSuccess(push ○)";
    case 2:
      TLFormatW(text, 95, u"EventID:<%d>", c ? c->eventId : -1);
      return text;
    case 3:
      // The number shown under this label is the condition's actionKind.
      TLFormatW(text, 95, u"ActionPriority:<%d>", c ? c->actionKind : -1);
      return text;
    default: break;
  }
  std::u16string line;
  if (c && row >= 4 && row < 4 + kConditionLines) c->PrintDebug(&line, static_cast<tl_int8>(row - 4));
  return line;
}

bool ZarnDbgEvent::ForceConditionSuccess() {
  ZarnEventObserver* observer = DbgObserver();
  ZarnEventCondition* c = observer ? observer->GetCondition(conditionCursor) : nullptr;
  // False without a condition under the cursor; otherwise the condition's own answer.
  return c && c->ForceSuccess();
}

std::u16string ZarnDbgEvent::MsgMapRowLabel(tl_int32 row) const {
  const ZarnEventProxy* proxy = DbgProxy();
  // Without a proxy or a handler the rows fall back to fixed values: kind -1, parameters and
  // switches 0, and an empty name.
  const MsgHandlerEntry* h = proxy ? proxy->GetMsgMap().GetHandlerAt(msgMapCursor) : nullptr;
  tl_wchar text[128] = {};
  switch (row) {
    case 0:
      TLFormatW(text, 127, u"MsgNum:<%d>", proxy ? static_cast<tl_int32>(proxy->GetMsgMap().GetHandlerCount()) : 0);
      break;
    case 1: return u"PushMessage(push ○)";
    case 2: return u"PushReceiveMessage(push ○)";
    case 3: {
      // The handler's Lua function name (ASCII), bounded.
      std::u16string name;
      for (const char* p = h && h->functionName ? h->functionName : ""; *p && name.size() < 64; ++p) {
        // Going through unsigned char keeps a byte above 127 from turning into a large wide
        // character by sign extension.
        name += static_cast<char16_t>(static_cast<unsigned char>(*p));
      }
      return name;
    }
    case 4: TLFormatW(text, 127, u"msg:<%d>", h ? h->kind : -1); break;
    case 5: TLFormatW(text, 127, u"param1:%4d", h ? h->param1 : 0); break;
    case 6: TLFormatW(text, 127, u"param2:%4d", h ? h->param2 : 0); break;
    case 7: TLFormatW(text, 127, u"param3:%4d", h ? h->param3 : 0); break;
    case 8: TLFormatW(text, 127, u"IsDelete:%d", h ? static_cast<tl_int32>(h->deleteAfterCall) : 0); break;
    case 9: TLFormatW(text, 127, u"IsSend:%d", h ? static_cast<tl_int32>(h->send) : 0); break;
    default: break;
  }
  return text;
}

bool ZarnDbgEvent::PushMessage(bool asReceived) {
  ZarnEventProxy* proxy = DbgProxy();
  const MsgHandlerEntry* h = proxy ? proxy->GetMsgMap().GetHandlerAt(msgMapCursor) : nullptr;
  // Also covers a missing proxy, since the handler is then null too; the proxy can be used below
  // without its own test.
  if (!h) return false;
  // Copied: the dispatch may remove the handler.
  const MsgHandlerEntry e = *h;
  if (asReceived) {
    // The number chosen in the "PlayNo" row, 0 to 3, is passed as the sender.
    proxy->ReceiveNetMessage(msgSubRow, e.kind, e.param1, e.param2, e.param3);
  } else {
    proxy->StartEventMessage(e.kind, e.param1, e.param2, e.param3);
  }
  return true;
}

void ZarnDbgEvent::BuildInformation(DbgMenuItemNode* node) {
  if (!node) return;
  if (DbgMenuItemNode* list = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"ConditionList"))) {
    AddDbgMenuTweaker<tl_int32>(list, &conditionCursor, u"Cursol[%d]", -1, 9999, 1, 0, 1.0f);
    // Twelve rows: the four fixed ones, then kConditionLines lines from the condition.
    for (tl_int32 row = 0; row < 4 + kConditionLines; ++row) {
      DbgMenuAddOwned(list, new DbgLineItem(
                                this, [](ZarnDbgEvent* o, tl_int32 r) { return o->ConditionRowLabel(r); },
                                [](ZarnDbgEvent* o, const DbgMenuInput& in, tl_int32 r) {
                                  // All rows share this input function, but only row 1, the push
                                  // row, reacts.
                                  if (r == 1 && (in.flags & DbgMenuInput::kDecide)) o->ForceConditionSuccess();
                                },
                                row));
    }
  }
  if (DbgMenuItemNode* list = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"MsgMapList"))) {
    AddDbgMenuTweaker<tl_int32>(list, &msgMapCursor, u"Cursol[%d]", -1, 9999, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(list, &msgSubRow, u"PlayNo[%d]", 0, 3, 1, 1, 1.0f);
    // The ten rows match cases 0 to 9 of MsgMapRowLabel, so a new case there needs a larger count
    // here.
    for (tl_int32 row = 0; row < 10; ++row) {
      DbgMenuAddOwned(list, new DbgLineItem(
                                this, [](ZarnDbgEvent* o, tl_int32 r) { return o->MsgMapRowLabel(r); },
                                [](ZarnDbgEvent* o, const DbgMenuInput& in, tl_int32 r) {
                                  // Row 1 starts the message through the proxy, and row 2 hands it
                                  // in as one received; the comparison supplies that choice.
                                  if ((r == 1 || r == 2) && (in.flags & DbgMenuInput::kDecide)) o->PushMessage(r == 2);
                                },
                                row));
    }
  }
  if (DbgMenuItemNode* timer = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"Timer"))) {
    DbgMenuAddOwned(timer, new DbgLineItem(this, &DbgGcTimerText, &DbgGcTimerInput, 0));
  }
}

// ---- "EventPad" and "Tendency"

void ZarnDbgEvent::BuildPadRows(DbgMenuItemNode* node) {
  if (!node) return;
  DbgMenuAddOwned(node, new DbgLineItem(
                            this,
                            [](ZarnDbgEvent*, tl_int32) -> std::u16string {
                              ZarnEventProxy* proxy = DbgProxy();
                              // Without a proxy the row reads as not waiting. Null as the input
                              // function makes it display only.
                              return proxy && proxy->IsLoadWait() ? u"IsLoadWait　【TRUE】" : u"IsLoadWait　【FALSE】";
                            },
                            nullptr, 1000));
  DbgMenuAddOwned(node, new DbgLineItem(
                            this,
                            [](ZarnDbgEvent*, tl_int32) -> std::u16string {
                              const ZarnEventActManImp* man = ZarnEventActManImp::GetInstance();
                              tl_wchar text[48];
                              // The conditional binds looser than the two tests before it, so a
                              // missing manager shows 0.
                              TLFormatW(text, 47, u"ActionButton Enable:%d", man && man->IsEnabled() ? 1 : 0);
                              return text;
                            },
                            nullptr, 1002));
}

void ZarnDbgEvent::BuildTendencyRows(DbgMenuItemNode* node) {
  if (!node) return;
  for (tl_int32 which = 0; which < 2; ++which) {
    // The loop number serves as the field's index in both callbacks: 0 is the white tendency, 1
    // the black one.
    DbgMenuAddOwned(node, new DbgLineItem(
                              this,
                              [](ZarnDbgEvent*, tl_int32 w) -> std::u16string {
                                const tl_int32 field = TendencyManImp::ReadField(w);
                                tl_wchar text[96];
                                if (w == 0) {
                                  TLFormatW(text, 95, u"白傾向：【%d】", field);
                                } else {
                                  const tl_int32 addend = EventFlagLinks::Get().GetOnlineBlackTendencyAddend();
                                  // The online addend is only displayed, not stored. A field of 30
                                  // and an addend of 5 show as 30, 5 and 35.
                                  TLFormatW(text, 95, u"黒傾向：【%d】+ニト≪%d≫=≪%d≫", field, addend, field + addend);
                                }
                                return text;
                              },
                              [](ZarnDbgEvent*, const DbgMenuInput& in, tl_int32 w) {
                                TendencyManImp* man = TendencyManImp::GetInstance();
                                if (!man) return;
                                const tl_int32 field = TendencyManImp::ReadField(w);
                                if (in.flags & DbgMenuInput::kReset) {
                                  // The manager is changed through Add alone, so a reset asks for
                                  // the difference between the reset value and the present one.
                                  // Returning here keeps a step in the same input from being added
                                  // on top.
                                  man->Add(w, TendencyManImp::kResetValue - field);
                                  return;
                                }
                                const tl_int32 step = (in.flags & DbgMenuInput::kAccelerate) ? 10 : 1;
                                if (in.flags & DbgMenuInput::kIncrease) man->Add(w, step);
                                if (in.flags & DbgMenuInput::kDecrease) man->Add(w, -step);
                              },
                              which));
  }
}

// ---- the frame's drawing

void ZarnDbgEvent::Draw() {
  // The event display has its own switch and needs neither a chosen id nor the player's position.
  if (eventDisplay) {
    if (ZarnEventObserver* observer = DbgObserver()) observer->DrawDebug();
  }
  ZarnDbgEventLinks& links = ZarnDbgEventLinks::Get();
  const tl_int32 id = GetChosenEntityId();
  Vec4 player;
  // supportDraw turns on the lines and the dummy polygon together, while dispLine and
  // dispDummyPoly each turn on one. The position is asked for last, so the links are not called
  // when nothing is chosen.
  if ((supportDraw || dispLine) && id != -1 && links.GetPlayerPosition(&player)) {
    static constexpr tl_float32 kChr[4] = {0.205f, 0.93f, 0.996f, 0.7f};
    static constexpr tl_float32 kObj[4] = {0.75f, 0.25f, 0.25f, 0.7f};
    static constexpr tl_float32 kRegion[4] = {0.205f, 0.93f, 0.25f, 0.7f};
    // Both ends of each line are raised by 1 in y, which lifts it off the positions themselves.
    const Vec4 from = {player.x, player.y + 1.0f, player.z, 1.0f};
    Vec4 at;
    // The same id is tried as a character, an object and a region, and each one found gets a line
    // in its own colour. The position is used only after its lookup succeeded, so one variable can
    // serve all three.
    if (links.GetChrPosition(id, &at)) links.DrawLine(from, {at.x, at.y + 1.0f, at.z, 1.0f}, kChr);
    if (links.GetObjPosition(id, &at)) links.DrawLine(from, {at.x, at.y + 1.0f, at.z, 1.0f}, kObj);
    if (links.GetRegionPosition(id, &at)) links.DrawLine(from, {at.x, at.y + 1.0f, at.z, 1.0f}, kRegion);
  }
  // Independent of the player, so the dummy polygon is drawn even when the lines are not. Only -1
  // means none, so dummy polygon 0 can be chosen.
  if ((supportDraw || dispDummyPoly) && id != -1 && dummyPolyId != -1) {
    static constexpr tl_float32 kDummy[4] = {0.75f, 0.25f, 0.25f, 0.7f};
    links.DrawObjDummyPoly(id, dummyPolyId, kDummy);
  }
}

}  // namespace NS_ZARN
