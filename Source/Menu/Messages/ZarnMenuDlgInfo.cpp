/*
 * Shows the current info request as a title with text or item rows, and writes the player's answer
 * to states 160 and 35. Data flows down through properties: the list dialog sends its top row to a
 * multi-line dialog, which reads the request and fills its line sets, and a line set feeds one of
 * three line dialogs chosen by kind. Property 1004 builds the nested dialogs and so has to precede
 * the filling. Line sets and the two icon lines store what they get and draw on 1007, which
 * senders therefore put last.
 */
#include <cmath>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/Messages/MessagesCommon.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfo, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgSimpleInfo, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfoMultiLine, ZarnMenuDialog);
// CreateLines and the kLineClasses table name the line classes by string, so a rename here has to
// reach those strings as well.
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfoLineSet, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfoTextLine, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfoTextLineWithIcon, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgInfoTextLineItem, ZarnMenuDialog);

// The object's getter forwards to the static one, so both give the same runtime class.
#define ZARN_MESSAGES_RUNTIME_CLASS(T)                                                                \
  ::TLRF::TLRuntimeClass* T::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<T>(); } \
  ::TLRF::TLRuntimeClass* T::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfo)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgSimpleInfo)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfoMultiLine)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfoLineSet)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfoTextLine)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfoTextLineWithIcon)
ZARN_MESSAGES_RUNTIME_CLASS(ZarnMenuDlgInfoTextLineItem)
#undef ZARN_MESSAGES_RUNTIME_CLASS

using namespace msgdetail;
using VaRerez::VaRerezValue;

namespace {

// Values that are no number, such as strings, count as 0 here and in FloatOf.
tl_int32 IntOf(const VaRerezValue& v) { return v.IsInt() || v.IsFloat() ? v.AsInt() : 0; }
float FloatOf(const VaRerezValue& v) {
  if (v.IsFloat()) return v.GetFloat();
  if (v.IsInt()) return static_cast<float>(v.GetInt());
  return 0.0f;
}

VaRerezValue Int(tl_int32 v) { return VaRerezValue(v); }
VaRerezValue Float(float v) { return VaRerezValue(v); }
// A new shared string holding a copy of the text (the integer 0 when none can be made).
VaRerezValue String(const tl_wchar* text) {
  return VaRerezValue(VaRerezValue::VaRerezSharedString::Make(GetMenuManLinks().GetMenuHeap(), text ? text : u""));
}

// A null dialog is skipped, so the result of a lookup can be passed straight in.
void Send(EzMenu::EzMenuDialog* d, tl_int32 id, const VaRerezValue& v) {
  if (d) d->SetProperty(id, v);
}

EzMenu::EzMenuDialog* FindSystemDialog(const EzMenu::EzMenuDialog* self, const tl_wchar* name) {
  EzMenu::detail::EzMenuSystemImpl* system = self->GetMenuSystem();
  return system ? system->FindDialog(name) : nullptr;
}

// "Ins_<this dialog>_line<nn>" and "Ins_<this dialog>_text_line_<nn>".
bool LineName(tl_wchar (&out)[96], const EzMenu::EzMenuDialog* self, tl_int32 n) {
  // The same builder serves creation and lookup, which keeps the two names equal. Row 3 of
  // "Ins_F10_MultiLine" is "Ins_Ins_F10_MultiLine_line03". A name that does not fit the buffer is
  // refused, since a cut one could not be relied on to find its dialog.
  const tl_int32 written = TLFormatW(out, 96, u"Ins_%s_line%02d", self->GetName(), n);
  return written > 0 && written < 96;
}
bool TextLineName(tl_wchar (&out)[96], const EzMenu::EzMenuDialog* self, tl_int32 n) {
  const tl_int32 written = TLFormatW(out, 96, u"Ins_%s_text_line_%02d", self->GetName(), n);
  return written > 0 && written < 96;
}

// The simple dialog sends its title without count and weight. 1007 closes the sequence, after the
// values it is meant to show.
void SendTitle(EzMenu::EzMenuDialog* title, const MenuInfoData::tag_LINE_DATA& line, bool withItem) {
  Send(title, 5010, Int(line.iconId));
  Send(title, 1001, Int(line.msgCategory));
  Send(title, 1000, Int(line.msgId));
  if (withItem) {
    Send(title, 6501, Int(line.count));
    Send(title, 6500, Float(line.weight));
  }
  Send(title, 1007, Int(0));
}

void AddDebugNode(DbgMenuStaticLabelNode*& node, const tl_wchar* name) {
  MenuMan* menu = Menu();
  DbgMenuStaticLabelNode* parent = menu ? menu->GetSubNode() : nullptr;
  // The test of node keeps a repeated property 1004 from adding a second one. Without a parent the
  // node stays null.
  if (parent && !node) node = AddDbgMenuStaticLabelNode(parent, name);
}

// The info dialog's node the line sets hang theirs under.
DbgMenuStaticLabelNode* g_infoDebugNode = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------
// The current request and the answers

InfoRequestView GetCurrentInfoRequest() {
  // The view borrows pointers from the menu manager's slot. The dialogs here fetch it anew for
  // each use, and it should not be kept across a change of the request.
  InfoRequestView view;
  MenuMan* menu = Menu();
  if (!menu) return view;
  MenuInfoData& data = menu->GetInfoData();
  const tl_int32 index = data.GetCurrentIndex();
  const MenuInfoData::Slot& slot = data.GetSlot(index);
  view.title = &slot.title;
  view.systemMsgId = slot.systemMsgId;
  // Title and system message are set before this test, so an index outside the slots still gives
  // those two, but no rows and no any-pad flag from the slot.
  if (index < 0 || index >= MenuInfoData::kSlots) return view;
  view.lineRecords = slot.lineRecords;
  view.textLines = slot.textLines;
  view.useAnyPad = slot.useAnyPad != 0;
  return view;
}

void InfoAnswerSimple(tl_int32 answer) {
  // The answer is stored before state 35 moves, so that whoever acts on the move finds it. The
  // simple dialog ends with 6 where the list dialog ends with 5.
  SetState(160, answer);
  SetState(35, 6);
}

bool IsInfoModeSet() { return State(35) != 0; }

// ---------------------------------------------------------------------------------------
// ZarnMenuDlgInfo

ZarnMenuDlgInfo::~ZarnMenuDlgInfo() {
  // Cleared only when it is this dialog's own node, so that the end of one info dialog does not
  // take away the node of another. Line sets made later would otherwise hang theirs under a
  // removed node.
  if (g_infoDebugNode == debugNode) g_infoDebugNode = nullptr;
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgInfo::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    case 1004:
      // This passes through the same method once more, which hands the id to the listbox base
      // first.
      SetProperty(kNoCursorProperty, Int(0));
      AddDebugNode(debugNode, u"ZarnMenuDlgInfo");
      if (debugNode) {
        g_infoDebugNode = debugNode;
        AddDbgMenuStaticLabelNode(debugNode, u"Boot Info Single Type[push enter]");
        AddDbgMenuStaticLabelNode(debugNode, u"Boot Info Buffer Type[push enter]");
        AddDbgMenuStaticLabelNode(debugNode, u"Boot Simple Info[push enter]");
      }
      break;
    case 1005:
      if (MenuMan* menu = Menu()) menu->ReleaseMapActionEntry();
      RequestProfileSave();
      break;
    case 1006:
      // Each opening starts at the first row again, whatever the scroll position was when the
      // dialog was last shown.
      m_scrollTop = 0;
      MenuSound::Play(300, 2);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgInfo::Update(float dt) {
  // State 173 ends the dialog from outside with answer 1, the same as input 150 gives in OnInput.
  // It is looked at only while the dialog is visible.
  if (IsVisible() && State(173) != 0) {
    SetState(160, 1);
    SetState(35, 5);
  }
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  Refresh();
}

void ZarnMenuDlgInfo::Refresh() {
  const InfoRequestView request = GetCurrentInfoRequest();
  if (request.title) {
    if (EzMenu::EzMenuDialog* title = FindSystemDialog(this, u"Ins_Title_LineSet")) SendTitle(title, *request.title, true);
  }
  tl_int32 items = 0;
  // Text lines win over item records when both are there, the same choice FillLines makes. The two
  // must agree, or the scroll range would be that of the wrong list.
  if (request.textLines && !request.textLines->empty()) {
    items = static_cast<tl_int32>(request.textLines->size());
  } else if (request.lineRecords) {
    items = static_cast<tl_int32>(request.lineRecords->size());
  }
  // The listbox base gets the number of items, not of visible rows: 12 records give 12 however
  // many rows the layout has.
  SetProperty(kItemCountProperty, Int(items));
  const tl_int32 mode = State(35);
  tl_wchar name[96] = {};
  bool chosen = false;
  // The row count of this dialog and the mode in state 35 must agree before a multi-line dialog is
  // picked: one row with mode 3, two rows with mode 4, other counts with mode 1. In a mismatch no
  // name is chosen and nothing is sent.
  if (m_visibleRows == 1 && mode == 3) {
    chosen = TLFormatW(name, 96, u"Ins_F10_MultiLine%d", 3) > 0;
  } else if (m_visibleRows == 2 && mode == 4) {
    chosen = TLFormatW(name, 96, u"Ins_F10_MultiLine%d", 2) > 0;
  } else if (m_visibleRows != 1 && m_visibleRows != 2 && mode == 1) {
    chosen = TLFormatW(name, 96, u"Ins_F10_MultiLine") > 0;
  }
  // Sent on each visible Update, even when the scroll position is unchanged, so the rows also
  // follow changes in the request itself.
  if (chosen) Send(FindSystemDialog(this, name), 3007, Int(m_scrollTop));
}

void ZarnMenuDlgInfo::OnInput() {
  // The page scrolls return at once, so a scroll press is not also taken as an answer.
  if (TestInputBit(134)) {
    ScrollPage(1, true);
    return;
  }
  if (TestInputBit(135)) {
    ScrollPage(1, false);
    return;
  }
  // Tested ahead of the any-pad inputs, so 150 keeps its answer 1 even when almost any press would
  // give 2.
  if (TestInputBit(150)) {
    SetState(160, 1);
    SetState(35, 5);
    return;
  }
  // In this mode the listed inputs give answer 2, and the return below keeps input 151 from being
  // tested.
  if (GetCurrentInfoRequest().useAnyPad) {
    static const tl_int32 kAnyPad[] = {0, 1, 2, 3, 12, 13, 14, 15, 24, 25, 42, 43, 44, 45};
    for (tl_int32 bit : kAnyPad) {
      if (TestInputBit(bit)) {
        SetState(160, 2);
        SetState(35, 5);
        return;
      }
    }
    return;
  }
  if (TestInputBit(151)) {
    SetState(160, 2);
    SetState(35, 5);
  }
}

// ---------------------------------------------------------------------------------------
// ZarnMenuDlgSimpleInfo

ZarnMenuDlgSimpleInfo::~ZarnMenuDlgSimpleInfo() {
  DbgMenuRemoveOwned(debugNode);
  // The save is tied to the end of the object here, while the list dialog asks for it on property
  // 1005.
  RequestProfileSave();
}

void ZarnMenuDlgSimpleInfo::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 1004) AddDebugNode(debugNode, u"ZarnMenuDlgSimpleInfo");
  if (id == 1006) MenuSound::Play(300, 2);
}

void ZarnMenuDlgSimpleInfo::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  // When both inputs arrive in one Update, 150 wins and the answer is 1.
  if (TestInputBit(150) || TestInputBit(151)) InfoAnswerSimple(TestInputBit(150) ? 1 : 2);
  const InfoRequestView request = GetCurrentInfoRequest();
  if (request.title) {
    if (EzMenu::EzMenuDialog* title = FindSystemDialog(this, u"Ins_F10-01_Title_LineSet")) {
      SendTitle(title, *request.title, false);
    }
  }
  // Layouts without the object are spared the message lookup.
  if (FindDlgObj(u"system_text")) {
    tl_wchar text[kTextCapacity] = {};
    MessageKindText(kMsgDialog, request.systemMsgId, text, kTextCapacity);
    SetObjectText(this, u"system_text", text);
  }
}

// ---------------------------------------------------------------------------------------
// ZarnMenuDlgInfoMultiLine

ZarnMenuDlgInfoMultiLine::ZarnMenuDlgInfoMultiLine() : shownLines(TLKR::TLDefaultMemoryAllocTraits::GetAllocator()) {}

ZarnMenuDlgInfoMultiLine::~ZarnMenuDlgInfoMultiLine() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgInfoMultiLine::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgInfoMultiLine::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 3000:
      // The count has to arrive before 1004, because CreateLines makes that many rows.
      lineCount = IntOf(value);
      break;
    case 1004:
      CreateLines();
      break;
    case 3007:
      topIndex = IntOf(value);
      FillLines();
      break;
    default:
      break;
  }
}

void ZarnMenuDlgInfoMultiLine::CreateLines() {
  // A negative count is taken as 0, since the conversion to an unsigned size would turn it into a
  // huge one.
  const tl_int32 lines = lineCount > 0 ? lineCount : 0;
  shownLines.resize(static_cast<tl_size>(lines));
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 i = 0; i < lines; ++i) {
    tl_wchar object[32];
    tl_wchar name[96];
    if (TLFormatW(object, 32, u"line%02d", i) <= 0 || !LineName(name, this, i)) continue;
    system->CreateNestedDialog(GetName(), object, u"F10_LineSet", name, u"ZarnMenuDlgInfoLineSet");
    // The new line set builds its three text lines on 1004, so this goes out as soon as it exists
    // and before FillLines sends it data.
    Send(system->FindDialog(name), 1004, Int(0));
  }
}

void ZarnMenuDlgInfoMultiLine::FillLines() {
  const InfoRequestView request = GetCurrentInfoRequest();
  const bool hasTexts = request.textLines && !request.textLines->empty();
  const bool hasRecords = request.lineRecords && !request.lineRecords->empty();
  for (tl_int32 j = 0; j < lineCount; ++j) {
    tl_wchar name[96];
    if (!LineName(name, this, j)) continue;
    EzMenu::EzMenuDialog* line = FindSystemDialog(this, name);
    if (!line) continue;
    // With 5 records, top row 3 and 4 lines, the first two lines show records 3 and 4, and the
    // other two lie past the end and are blanked. Filling them with empty values matters, as they
    // would otherwise keep the rows shown before the scroll.
    const tl_int32 index = topIndex + j;
    if (hasTexts) {
      const bool inside = index >= 0 && index < static_cast<tl_int32>(request.textLines->size());
      Send(line, 4000, String(inside ? (*request.textLines)[static_cast<tl_size>(index)].c_str() : u""));
      Send(line, 1009, Int(0));
    } else if (hasRecords) {
      const bool inside = index >= 0 && index < static_cast<tl_int32>(request.lineRecords->size());
      const MenuInfoData::tag_LINE_DATA record =
          inside ? (*request.lineRecords)[static_cast<tl_size>(index)] : MenuInfoData::tag_LINE_DATA();
      // The size is tested because property 3000 can change lineCount after the rows were made.
      if (j < static_cast<tl_int32>(shownLines.size())) shownLines[static_cast<tl_size>(j)] = record;
      Send(line, 1009, Int(record.kind));
      Send(line, 1001, Int(record.msgCategory));
      Send(line, 5010, Int(record.iconId));
      Send(line, 1000, Int(record.msgId));
      Send(line, 6501, Int(record.count));
      Send(line, 6500, Float(record.weight));
      // -1 tells the line set not to ask the event item list, so a blank row does not pick up the
      // count and weight of some entry.
      Send(line, 1003, Int(inside ? index : -1));
    } else {
      // With neither texts nor records the rows keep what they show, as no 1007 follows.
      continue;
    }
    Send(line, 1007, Int(0));
  }
}

// ---------------------------------------------------------------------------------------
// ZarnMenuDlgInfoLineSet

ZarnMenuDlgInfoLineSet::~ZarnMenuDlgInfoLineSet() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgInfoLineSet::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgInfoLineSet::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1000:
      msgId = IntOf(value);
      // A stored text wins in Refresh, so a message id or category has to remove it; otherwise a
      // row that goes from text to record would keep the old text.
      text.clear();
      break;
    case 1001:
      msgCategory = IntOf(value);
      text.clear();
      break;
    case 1003:
      itemIndex = IntOf(value);
      break;
    case 1004:
      CreateTextLines();
      break;
    case 1007:
      Refresh();
      break;
    case 1009:
      kind = IntOf(value);
      break;
    case 4000: {
      const VaRerezValue::VaRerezSharedString* s = value.GetString();
      // Without a string in the value the text becomes empty. Text rows use the plain line, hence
      // kind 0.
      text = s ? s->GetText() : u"";
      kind = 0;
      break;
    }
    case 5010:
      iconId = IntOf(value);
      break;
    case 6500:
      weight = FloatOf(value);
      break;
    case 6501:
      count = IntOf(value);
      break;
    default:
      break;
  }
}

namespace {
// Both tables are indexed by the kind from property 1009: 0 plain text, 1 text with icon, 2 item
// with count and weight. Their entries must stay in step.
const tl_wchar* const kLineClasses[3] = {u"ZarnMenuDlgInfoTextLine", u"ZarnMenuDlgInfoTextLineWithIcon",
                                         u"ZarnMenuDlgInfoTextLineItem"};
const tl_wchar* const kLineObjects[3] = {u"F10_text_line_00", u"F10_text_line_01", u"F10_text_line_02"};
}  // namespace

void ZarnMenuDlgInfoLineSet::CreateTextLines() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 k = 0; system && k < 3; ++k) {
    tl_wchar name[96];
    if (!TextLineName(name, this, k)) continue;
    // The three lines are made up front, so a change of kind later needs no creation, just a
    // switch of visibility in Refresh. The object's name also serves as the layout's name.
    system->CreateNestedDialog(GetName(), kLineObjects[k], kLineObjects[k], name, kLineClasses[k]);
    Send(system->FindDialog(name), 1004, Int(0));
  }
  // The node exists only if the info dialog got its own on an earlier 1004. The tweakers are given
  // addresses of members, so the destructor has to remove the node with the line set.
  if (g_infoDebugNode && !debugNode) {
    tl_wchar label[32];
    if (TLFormatW(label, 32, u"[lineNo:%d]LineSet", 0) > 0) debugNode = AddDbgMenuStaticLabelNode(g_infoDebugNode, label);
    if (debugNode) {
      AddDbgMenuTweaker<tl_int32>(debugNode, &iconId, u"iconId : %d", -1, 100000, 1, 0, 1.0f);
      AddDbgMenuTweaker<tl_int32>(debugNode, &msgCategory, u"cateId : %d", -1, 511, 1, 0, 1.0f);
      AddDbgMenuTweaker<tl_int32>(debugNode, &msgId, u"msgId : %d", -1, 100000000, 1, 0, 1.0f);
    }
  }
}

void ZarnMenuDlgInfoLineSet::Refresh() {
  for (tl_int32 k = 0; k < 3; ++k) {
    tl_wchar name[96];
    if (!TextLineName(name, this, k)) continue;
    EzMenu::EzMenuDialog* line = FindSystemDialog(this, name);
    if (!line) continue;
    // Done for each of the three frames before the kind is tested, so that the frame of the former
    // kind disappears. A kind outside 0..2 hides them all, and no line gets data.
    if (EzMenu::EzMenuDlgObj* frame = FindDlgObj(kLineObjects[k])) frame->SetVisible(k == kind);
    if (k != kind) continue;
    if (!text.empty()) {
      Send(line, 4000, String(text.c_str()));
      Send(line, 1007, Int(0));
      continue;
    }
    // The plain line redraws on category and id at once, while the icon lines wait for the 1007 at
    // the end.
    Send(line, 1001, Int(msgCategory));
    Send(line, 5010, Int(iconId));
    Send(line, 1000, Int(msgId));
    // The event item list's entry replaces count and weight; without one they go as set.
    if (itemIndex >= 0) GetMenuManLinks().GetEventItemEntry(itemIndex, count, weight);
    Send(line, 6501, Int(count));
    Send(line, 6500, Float(weight));
    Send(line, 1007, Int(0));
  }
}

// ---------------------------------------------------------------------------------------
// The three lines

ZarnMenuDlgInfoTextLine::~ZarnMenuDlgInfoTextLine() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgInfoTextLine::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

// Unlike the icon lines, this one redraws as soon as a value arrives and has no case for 1007.
void ZarnMenuDlgInfoTextLine::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1000:
      msgId = IntOf(value);
      text.clear();
      ShowText();
      break;
    case 1001:
      msgCategory = IntOf(value);
      text.clear();
      ShowText();
      break;
    case 4000: {
      const VaRerezValue::VaRerezSharedString* s = value.GetString();
      text = s ? s->GetText() : u"";
      // The ids are dropped so that an empty string blanks the line: with them still set, ShowText
      // would find no text and fall back to the old message. Afterwards both id and category have
      // to arrive before a message shows again.
      msgId = -1;
      msgCategory = -1;
      ShowText();
      break;
    }
    default:
      break;
  }
}

void ZarnMenuDlgInfoTextLine::ShowText() {
  if (!text.empty()) {
    SetObjectText(this, u"text", text.c_str());
    return;
  }
  tl_wchar line[kTextCapacity] = {};
  if (msgId != -1 && msgCategory != -1) MessageBankText(msgCategory, msgId, line, kTextCapacity);
  // The buffer starts out empty, so a missing id or category clears what the object showed before.
  SetObjectText(this, u"text", line);
}

ZarnMenuDlgInfoTextLineWithIcon::~ZarnMenuDlgInfoTextLineWithIcon() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgInfoTextLineWithIcon::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

namespace {
// The icon object becomes the item-icon widget.
void SetupIcon(EzMenu::EzMenuDialog* dialog) {
  // Done on property 1004, before Refresh sends the icon object its property 5000, so that the new
  // class is there to receive the icon id.
  if (EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem()) {
    system->SetDlgObjClass(dialog->GetName(), u"icon", u"ZarnMenuDlgObjItemSelect");
  }
}
}  // namespace

// The values are only stored, so their order does not matter as long as 1007 comes last.
void ZarnMenuDlgInfoTextLineWithIcon::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1000: msgId = IntOf(value); break;
    case 1001: msgCategory = IntOf(value); break;
    case 5010: iconId = IntOf(value); break;
    case 1004: SetupIcon(this); break;
    case 1007: Refresh(); break;
    default: break;
  }
}

void ZarnMenuDlgInfoTextLineWithIcon::Refresh() {
  tl_wchar line[kTextCapacity] = {};
  MessageBankText(msgCategory, msgId, line, kTextCapacity);
  SetObjectText(this, u"text", line);
  // The icon widget takes its id by property, and a layout without the object simply shows the
  // text.
  if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon")) icon->SetProperty(5000, Int(iconId));
}

ZarnMenuDlgInfoTextLineItem::~ZarnMenuDlgInfoTextLineItem() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgInfoTextLineItem::Update(float dt) {
  if (IsVisible()) ZarnMenuDialog::Update(dt);
}

void ZarnMenuDlgInfoTextLineItem::SetProperty(tl_int32 id, VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    case 1000: msgId = IntOf(value); break;
    case 1001: msgCategory = IntOf(value); break;
    case 5010: iconId = IntOf(value); break;
    // Count and weight belong to this line alone of the three; the other two pass 6501 and 6500 to
    // the base and do not store them.
    case 6501: count = IntOf(value); break;
    case 6500: weight = FloatOf(value); break;
    case 1004: SetupIcon(this); break;
    case 1007: Refresh(); break;
    default: break;
  }
}

void ZarnMenuDlgInfoTextLineItem::Refresh() {
  if (EzMenu::EzMenuDlgObj* icon = FindDlgObj(u"icon")) icon->SetProperty(5000, Int(iconId));
  tl_wchar line[kTextCapacity] = {};
  MessageBankText(msgCategory, msgId, line, kTextCapacity);
  SetObjectText(this, u"text_name", line);
  tl_wchar number[32] = {};
  // The count is printed as it is, 0 and negative numbers included.
  if (TLFormatW(number, 32, u"%d", count) > 0) SetObjectText(this, u"text_num", number);
  EzMenu::EzMenuDlgObj* weightText = FindDlgObj(u"text_weight");
  EzMenu::EzMenuDlgObj* unit = FindDlgObj(u"text_kg");
  const bool hasWeight = weight >= 0.0f;  // false for a negative weight and for NaN
  // A weight of 3 shows as "3.0" with its unit. With -1 the number is not rewritten, and the text
  // and the unit are both hidden, so an item without a weight does not show the one drawn before
  // it.
  if (hasWeight && weightText) {
    tl_wchar w[32] = {};
    if (TLFormatW(w, 32, u"%0.1f", static_cast<tl_float64>(weight)) > 0) weightText->SetText(w);
  }
  if (weightText) weightText->SetVisible(hasWeight);
  if (unit) unit->SetVisible(hasWeight);
}

}  // namespace NS_ZARN
