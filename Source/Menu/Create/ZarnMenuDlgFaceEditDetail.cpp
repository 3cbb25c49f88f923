/*
 * Runs the two deeper levels of the face editor: a list of parts and, below it, an editor that
 * shows one part's parameters page by page. The list sets state 37 to 4 and sends the part number
 * as property 4200; the editor turns it into pages and rows, and leaving sets the state back to 3,
 * then 2. Steps are written straight to the player's face, and each visible update reads all
 * parameters back and passes caption, labels, range and position to the row dialogs, which drive
 * their own sliders.
 */
#include "Source/Menu/Create/ZarnMenuDlgFaceEditDetail.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/Create/CreateMenuSupport.h"
#include "Source/Menu/Create/FaceEditAccess.h"
#include "Source/Menu/MenuClassTable.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFaceEditDetailList, ZarnMenuDlgListbox);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFaceEditSetDetail, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjFaceEditListItem, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjFaceEditColorBar, EzMenuDlgObj);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgFaceEditSetHairDetail, ZarnMenuDlgListbox);

#define GW_FACE_RUNTIME_CLASS(Class)                                                                   \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Class>(); } \
  ::TLRF::TLRuntimeClass* Class::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
GW_FACE_RUNTIME_CLASS(ZarnMenuDlgFaceEditDetailList)
GW_FACE_RUNTIME_CLASS(ZarnMenuDlgFaceEditSetDetail)
GW_FACE_RUNTIME_CLASS(ZarnMenuDlgObjFaceEditListItem)
GW_FACE_RUNTIME_CLASS(ZarnMenuDlgObjFaceEditColorBar)
GW_FACE_RUNTIME_CLASS(ZarnMenuDlgFaceEditSetHairDetail)
#undef GW_FACE_RUNTIME_CLASS

using namespace charcreate;

namespace {

constexpr tl_int32 kDetailPhase = 37;
// OpenPart looks the editor up by this name, so it has to match the dialog's name in the layout
// exactly.
constexpr const tl_wchar* kEditorName = u"DIALOG_詳細編集ダイアログ";

// The pages in table order: page, part, help id, first id, count, first name id, labels
// (0 none), and the bounds of each id.
struct PageSpec {
  tl_int32 page, part, help, firstId, count, firstName;
  bool labels;
  tl_uint8 bounds[7][2];
};
// The id ranges join without gap or overlap, from 0 + 7 = 7 up to 93 + 3 = 96, and each id is an
// index into the record table. A changed count therefore shifts every later firstId. Bounds past a
// page's count are zero and are not read.
const PageSpec kPages[] = {
    {135210, 0, 43201, 0, 7, 136000, true, {{32, 223}, {32, 223}, {96, 223}, {96, 223}, {32, 223}, {32, 223}, {64, 223}}},
    {135211, 0, 43202, 7, 7, 136100, true, {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}},
    {135230, 1, 43203, 14, 7, 136200, true, {{96, 175}, {65, 223}, {48, 191}, {32, 191}, {48, 191}, {48, 191}, {48, 191}}},
    {135250, 2, 43204, 21, 3, 136300, true, {{32, 223}, {32, 223}, {32, 223}}},
    {135251, 2, 43205, 24, 7, 136400, true, {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}},
    {135270, 3, 43206, 31, 7, 136500, true, {{32, 191}, {32, 191}, {32, 191}, {32, 191}, {0, 255}, {0, 255}, {0, 255}}},
    {135271, 3, 43207, 38, 6, 136600, true, {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}},
    {135290, 4, 43208, 44, 7, 136700, true, {{32, 191}, {32, 191}, {64, 191}, {64, 191}, {32, 191}, {32, 191}, {64, 223}}},
    {135291, 4, 43209, 51, 4, 136800, true, {{32, 191}, {32, 191}, {32, 191}, {32, 191}}},
    {135310, 5, 43210, 55, 6, 136900, true, {{32, 191}, {32, 159}, {32, 159}, {64, 159}, {64, 223}, {0, 255}}},
    {135330, 6, 43211, 61, 6, 137000, true, {{32, 223}, {32, 223}, {32, 223}, {32, 223}, {32, 223}, {32, 223}}},
    {135331, 6, 43212, 67, 6, 137100, true, {{32, 223}, {32, 223}, {32, 223}, {32, 223}, {32, 223}, {32, 223}}},
    {135332, 6, 43213, 73, 3, 137200, true, {{0, 255}, {0, 255}, {0, 255}}},
    {135350, 7, 43214, 76, 7, 137300, true, {{64, 191}, {64, 191}, {32, 191}, {32, 191}, {48, 191}, {64, 223}, {64, 191}}},
    {135351, 7, 43215, 83, 4, 137400, true, {{32, 191}, {56, 191}, {32, 191}, {32, 191}}},
    {135352, 7, 43216, 87, 6, 137500, true, {{0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}, {0, 255}}},
    {135208, 8, 43109, 93, 3, 137600, false, {{0, 255}, {0, 255}, {0, 255}}},
};
// First page and page count of each part. StepPage moves by adding 1 to the page id, so the pages
// of a part need consecutive ids: part 6 runs through 135330, 135331 and 135332.
const tl_int32 kPartPages[ZarnMenuDlgFaceEditDetailList::kParts][2] = {
    {135210, 2}, {135230, 1}, {135250, 2}, {135270, 2}, {135290, 2}, {135310, 1}, {135330, 3}, {135350, 3}, {135208, 1}};

// Spreads the pages into one record for each parameter, placed at its own id. On page 135230, k =
// 2 gives id 16, name 136220, end labels 136221 and 136222 and the bounds 48 to 191.
struct FaceParamTable {
  FaceParamRecord records[ZarnMenuDlgFaceEditSetDetail::kParams];
  FaceParamTable() {
    for (const PageSpec& p : kPages) {
      for (tl_int32 k = 0; k < p.count; ++k) {
        FaceParamRecord& r = records[p.firstId + k];
        r.id = p.firstId + k;
        r.page = p.page;
        // Names are ten apart to leave room for the two label ids behind each one. Page 135208 has
        // no labels and numbers its names in a row, so id 94 gets 137601.
        r.nameId = p.firstName + (p.page == 135208 ? k : 10 * k);
        // Ids 35..37, the eye colour's channels, have no end labels.
        const bool labels = p.labels && !(r.id >= 35 && r.id <= 37);
        // With -1 the row dialog shows no end text.
        r.minLabelId = labels ? r.nameId + 1 : -1;
        r.maxLabelId = labels ? r.nameId + 2 : -1;
        r.lo = p.bounds[k][0];
        r.hi = p.bounds[k][1];
      }
    }
  }
};

tl_int32 PropertyNumber(const VaRerez::VaRerezValue& value) { return MenuPropertyInt(value); }

// Moves the cursor object onto the object that marks the row, such as cursor3_0 for row 3. If
// either is absent from the layout, the cursor stays where it was.
void CopyCursorRect(EzMenu::EzMenuDialog* dialog, tl_int32 row) {
  EzMenu::detail::EzMenuSystemImpl* system = dialog->GetMenuSystem();
  tl_wchar target[16];
  TLFormatW(target, 16, u"cursor%d_0", row);
  if (system && dialog->FindDlgObj(u"cursor") && dialog->FindDlgObj(target)) {
    system->CopyDlgObjRect(dialog->GetName(), u"cursor", target);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The part list

void ZarnMenuDlgFaceEditDetailList::OnOpen() {
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kParts));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(kParts));
  // The row count belongs to the listbox, so the properties above are set before it is used here.
  for (tl_int32 i = 0; i < m_rowCount; ++i) {
    tl_wchar object[16];
    TLFormatW(object, 16, u"cursor%d_0", i);
    AddTarget(this, object, 300 + i);
  }
  // The key for event 6 differs from those of the main screen and the editor, so each dialog
  // answers to its own.
  AddTarget(this, nullptr, 99999998);
}

void ZarnMenuDlgFaceEditDetailList::Update(float dt) {
  if (IsVisible()) ZarnMenuDlgListbox::Update(dt);
  if (m_cursorRow >= 0 && m_cursorRow < kParts) {
    // The help ids follow the rows, from 43101 for row 0 to 43109 for row 8.
    SetState(78, 43101 + m_cursorRow);
    SetState(79, 43101 + m_cursorRow);
  }
  PlaceCursor();
}

void ZarnMenuDlgFaceEditDetailList::PlaceCursor() { CopyCursorRect(this, m_cursorRow); }

void ZarnMenuDlgFaceEditDetailList::OnCursorMoved(bool, bool moved) {
  if (moved) Sound(0);
}

void ZarnMenuDlgFaceEditDetailList::OnInput() {
  if (TestInputBit(142)) {
    MoveCursor(true, true);
    PlaceCursor();
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
    PlaceCursor();
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
    PlaceCursor();
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
    PlaceCursor();
  } else if (TestInputBit(150)) {
    OpenPart();
  } else if (TestInputBit(151)) {
    LeavePartList();
  }
}

// The cursor row is the part number. The state changes even when the editor dialog is not found;
// in that case no part is sent.
void ZarnMenuDlgFaceEditDetailList::OpenPart() {
  SetState(kDetailPhase, 4);
  Sound(100);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (EzMenu::EzMenuDialog* editor = system ? system->FindDialog(kEditorName) : nullptr) {
    editor->SetProperty(4200, VaRerez::VaRerezValue(m_cursorRow));
  }
}

// The row goes back to 0 so that the list starts at the top next time. State 2 returns pointer
// input to the main screen.
void ZarnMenuDlgFaceEditDetailList::LeavePartList() {
  m_cursorRow = 0;
  PlaceCursor();
  Sound(200);
  SetState(kDetailPhase, 2);
}

void ZarnMenuDlgFaceEditDetailList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  // The three dialogs share state 37, and each takes pointer events in its own phase alone, which
  // keeps a hidden level from reacting.
  if (State(kDetailPhase) != 3) return;
  const bool rowKey = key >= 300 && key < 300 + m_rowCount;
  if (event == 2 && rowKey) {
    m_cursorRow = key - 300;
    OpenPart();
  } else if (event == 6 && key == 99999998) {
    LeavePartList();
  } else if (event == 8 && rowKey) {
    m_cursorRow = key - 300;
    OnCursorMoved(false, true);
  }
}

// ---------------------------------------------------------------------------------------
// The detail editor

const FaceParamRecord* ZarnMenuDlgFaceEditSetDetail::Table() {
  // Built on the first call and then shared by every editor, so the returned pointer stays good
  // for the rest of the run.
  static const FaceParamTable table;
  return table.records;
}

bool ZarnMenuDlgFaceEditSetDetail::PartPages(tl_int32 part, tl_int32* first, tl_int32* count) {
  // An unknown part leaves both outputs untouched, and OpenPart then keeps the page it had.
  if (part < 0 || part >= ZarnMenuDlgFaceEditDetailList::kParts) return false;
  *first = kPartPages[part][0];
  *count = kPartPages[part][1];
  return true;
}

tl_int32 ZarnMenuDlgFaceEditSetDetail::HelpOfPage(tl_int32 id) {
  for (const PageSpec& p : kPages) {
    if (p.page == id) return p.help;
  }
  return -1;
}

// Takes room for one page's rows up front; RebuildPageRows clears and refills the same storage at
// each page change.
ZarnMenuDlgFaceEditSetDetail::ZarnMenuDlgFaceEditSetDetail() { pageRows.reserve(kRowDialogs); }

void ZarnMenuDlgFaceEditSetDetail::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  if (id == 4200) OpenPart(PropertyNumber(value));
}

void ZarnMenuDlgFaceEditSetDetail::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 k = 0; k < kRowDialogs && system; ++k) {
    tl_wchar object[16], name[16];
    TLFormatW(object, 16, u"list%d", k);
    TLFormatW(name, 16, u"INS_list%d", k);
    EzMenuDlgObj* host = FindDlgObj(object);
    EzMenu::EzMenuDialog* nested = host ? host->GetNestedDialog() : nullptr;
    if (!host) continue;
    // The layout name of the dialog already in the slot is copied out first, at most 63 characters
    // into a zeroed buffer. The new dialog reuses that layout, but with the row class and a name
    // that Refresh can look up.
    const EzMenu::DynamicUI::MenuLayoutString data = nested ? nested->GetDataName() : EzMenu::DynamicUI::MenuLayoutString();
    tl_wchar dataName[64] = {};
    for (tl_uint32 i = 0; i < data.GetLength() && i < 63; ++i) dataName[i] = static_cast<tl_wchar>(data.GetUnit(i));
    system->CreateNestedDialog(GetName(), object, dataName, name, u"ZarnMenuDlgObjFaceEditListItem");
  }
  // Row 0 is the page tab and rows 1 to 7 are parameters, which matches the longest page of seven.
  // The tab's arrow gets larger values than the parameter arrows.
  for (tl_int32 j = 0; j <= 7; ++j) {
    tl_wchar object[16];
    TLFormatW(object, 16, u"cursor%d_0", j);
    AddTarget(this, object, 400 + j);
    TLFormatW(object, 16, u"arrow%d_0", j);
    AddArrowTarget(this, object, 500 + j, j == 0 ? 1.0f : 0.3f, j == 0 ? 0.5f : 0.01f);
  }
  AddTarget(this, nullptr, 99999997);
}

void ZarnMenuDlgFaceEditSetDetail::OpenPart(tl_int32 part) {
  if (!PartPages(part, &firstPage, &pageCount)) return;
  // Part 3 gives caption 135203. For part 8 the result, 135208, is also the id of its single page.
  captionId = 135200 + part;
  page = firstPage;
  row = 0;
  PlaceCursor();
  RebuildPageRows();
}

// Collects the records of the current page in id order: page 135291 gives ids 51 to 54 and a row
// count of 4. It has to run whenever the page changes, as the cursor limits and the steps depend
// on rowCount.
void ZarnMenuDlgFaceEditSetDetail::RebuildPageRows() {
  pageRows.clear();
  const FaceParamRecord* table = Table();
  for (tl_int32 i = 0; i < kParams; ++i) {
    if (table[i].page == page) pageRows.push_back(table[i]);
  }
  rowCount = static_cast<tl_int32>(pageRows.size());
}

void ZarnMenuDlgFaceEditSetDetail::PlaceCursor() { CopyCursorRect(this, row); }

void ZarnMenuDlgFaceEditSetDetail::Update(float dt) {
  if (!IsVisible()) return;
  ZarnMenuDialog::Update(dt);
  // The pointer handler just sets the flag, so the phase stays 4 until this update and the part
  // list, which wants phase 3, does not start taking events in between.
  if (cancelRequested) {
    cancelRequested = false;
    Sound(200);
    SetState(kDetailPhase, 3);
  }
  // A nonzero state 154 holds back the pad, while the display goes on being refreshed.
  if (State(154) == 0) HandlePad();
  Refresh();
}

void ZarnMenuDlgFaceEditSetDetail::HandlePad() {
  const tl_int32 before = row;
  bool acted = true;
  if (TestInputBit(142)) {
    // The cursor runs from 0 to rowCount inclusive, because the tab comes before the parameters.
    // With four parameters, up from 0 goes to 4 and down from 4 goes to 0.
    row = row == 0 ? rowCount : row - 1;
    Sound(0);
  } else if (TestInputBit(143)) {
    row = row == rowCount ? 0 : row + 1;
    Sound(0);
  } else if (TestInputBit(134)) {
    // This pair stops at the ends instead of wrapping, and makes no sound when the row has not
    // changed.
    if (row != 0) --row;
    if (row != before) Sound(0);
  } else if (TestInputBit(135)) {
    if (row != rowCount) ++row;
    if (row != before) Sound(0);
  } else if (TestInputBit(140)) {
    Increase();
  } else if (TestInputBit(141)) {
    Decrease();
  } else if (TestInputBit(150)) {
  } else if (TestInputBit(151)) {
    Sound(200);
    SetState(kDetailPhase, 3);
  } else {
    acted = false;
  }
  if (acted) PlaceCursor();
}

void ZarnMenuDlgFaceEditSetDetail::StepPage(tl_int32 d) {
  if (pageCount <= 0) return;
  const tl_int32 before = page;
  // Stepping wraps within the part: in part 6, 135332 + 1 lies past the last page and becomes
  // 135330. With one page the step comes back to where it started and ends silently.
  const tl_int32 last = firstPage + pageCount - 1;
  page += d;
  if (page > last) page = firstPage;
  if (page < firstPage) page = last;
  if (page == before) return;
  Sound(400);
  // The cursor needs no correction although the new page may be shorter, since both callers step
  // pages from row 0.
  RebuildPageRows();
}

void ZarnMenuDlgFaceEditSetDetail::Increase() {
  if (row == 0) {
    StepPage(1);
    return;
  }
  // Parameter rows start at 1, so the record index is one less; the check keeps it inside
  // pageRows.
  if (row - 1 >= rowCount) return;
  const FaceParamRecord& r = pageRows[static_cast<size_t>(row - 1)];
  tl_uint8& v = values[r.id];
  if (v < r.hi) {
    Sound(400);
    // The sum is worked out as an int, so it cannot wrap at 255: 253 + 5 = 258 is held at 255, and
    // 220 + 5 with an upper bound of 223 gives 223.
    v = static_cast<tl_uint8>(v + 5 > r.hi ? r.hi : v + 5);
  }
  // Written even when the value is already at its bound, but without a sound in that case.
  SetFaceParam(r.id, v);
}

void ZarnMenuDlgFaceEditSetDetail::Decrease() {
  if (row == 0) {
    StepPage(-1);
    return;
  }
  if (row - 1 >= rowCount) return;
  const FaceParamRecord& r = pageRows[static_cast<size_t>(row - 1)];
  tl_uint8& v = values[r.id];
  const tl_uint8 before = v;
  if (v > r.lo) {
    Sound(400);
    // The difference may be negative as an int and is then held at the lower bound: 3 - 5 = -2
    // becomes 0.
    v = static_cast<tl_uint8>(v - 5 < r.lo ? r.lo : v - 5);
  }
  SetFaceParam(r.id, v);
  // When one of ids 9 to 11 has really gone down, parameters 7 and 8 are sent again with their
  // present values.
  if (v != before && r.id >= 9 && r.id <= 11) {
    SendFaceInstanceParam(7, values[7]);
    SendFaceInstanceParam(8, values[8]);
  }
}

void ZarnMenuDlgFaceEditSetDetail::Refresh() {
  const FaceParamRecord* table = Table();
  // All parameters are read, not just those on the page, so the steps start from what the face
  // holds now, and the values 7 and 8 that Decrease sends are current.
  for (tl_int32 i = 0; i < kParams; ++i) values[i] = static_cast<tl_uint8>(GetFaceParam(table[i].id));
  SetObjText(this, u"text_caption", MenuOther(captionId));
  SetObjText(this, u"text_tab", MenuOther(page));
  // With a single page there is nothing to step to, so the arrow is hidden.
  if (EzMenuDlgObj* arrow = FindDlgObj(u"arrow0_0")) arrow->SetVisible(pageCount > 1);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 k = 0; k < kRowDialogs && system; ++k) {
    tl_wchar name[16];
    TLFormatW(name, 16, u"INS_list%d", k);
    EzMenu::EzMenuDialog* item = system->FindDialog(name);
    if (!item) continue;
    if (k < rowCount) {
      const FaceParamRecord& r = pageRows[static_cast<size_t>(k)];
      // Held to the bounds for display alone; the stored value is not changed. With bounds 32 and
      // 223 a value of 100 gives range 192 and position 68, and a value of 10 is shown at position
      // 0.
      const tl_int32 v = values[r.id] < r.lo ? r.lo : values[r.id] > r.hi ? r.hi : values[r.id];
      item->SetProperty(4201, VaRerez::VaRerezValue(r.nameId));
      item->SetProperty(4205, VaRerez::VaRerezValue(r.minLabelId));
      item->SetProperty(4204, VaRerez::VaRerezValue(r.maxLabelId));
      item->SetProperty(4203, VaRerez::VaRerezValue(r.hi - r.lo + 1));
      // Sent last, because 4202 is the property that makes the row redraw. Sent earlier, it would
      // draw with the caption, labels and range of the previous page.
      item->SetProperty(4202, VaRerez::VaRerezValue(v - r.lo));
      item->SetVisible(true);
    } else {
      item->SetVisible(false);
    }
  }
  // The tab shows the help of its page, and all parameter rows share one text.
  const tl_int32 help = row == 0 ? HelpOfPage(page) : 43501;
  SetState(78, help);
  SetState(79, help);
}

void ZarnMenuDlgFaceEditSetDetail::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  if (State(kDetailPhase) != 4) return;
  const bool cursorKey = key >= 400 && key <= 407;
  const bool arrowKey = key >= 500 && key <= 507;
  if (event == 8 && (cursorKey || arrowKey)) {
    const tl_int32 target = cursorKey ? key - 400 : key - 500;
    // Targets exist for all eight rows, so those past a short page are turned away here: with
    // three parameters, key 404 has no effect.
    if (target < rowCount + 1 && target != row) {
      row = target;
      Sound(0);
      PlaceCursor();
    }
  } else if (event == 6 && key == 99999997) {
    cancelRequested = true;
  } else if (event == 3 && arrowKey && key - 500 < rowCount + 1) {
    // The key shows that the press hit a usable arrow, but the step goes to the current row, which
    // event 8 has to have moved there.
    if (info.relative[0] <= info.values[0]) {
      Decrease();
    } else if (info.relative[0] >= info.values[1]) {
      Increase();
    }
  }
}

// ---------------------------------------------------------------------------------------
// A parameter row and the colour bar

void ZarnMenuDlgObjFaceEditListItem::OnOpen() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system || !FindDlgObj(u"T03_slider")) return;
  tl_wchar name[64];
  // Built from the dialog's own name, so each row has a slider of its own, such as
  // INS_list2_slider. Refresh builds the same name to find it.
  TLFormatW(name, 64, u"%s_slider", GetName());
  system->CreateNestedDialog(GetName(), u"T03_slider", u"T03_slider", name, u"ZarnMenuDlgSlider");
}

void ZarnMenuDlgObjFaceEditListItem::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = PropertyNumber(value);
  switch (id) {
    case 4201: captionId = n; break;
    // The position is the trigger for drawing; the other properties are just stored and wait for
    // it.
    case 4202:
      position = n;
      Refresh();
      break;
    case 4203: range = n; break;
    case 4204: maxLabelId = n; break;
    case 4205: minLabelId = n; break;
    default: break;
  }
}

void ZarnMenuDlgObjFaceEditListItem::Refresh() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  tl_wchar name[64];
  TLFormatW(name, 64, u"%s_slider", GetName());
  EzMenu::EzMenuDialog* slider = system ? system->FindDialog(name) : nullptr;
  // All or nothing: if the slider or one of the three text objects is absent, the row is left as
  // it was.
  if (!slider || !FindDlgObj(u"text") || !FindDlgObj(u"text_max") || !FindDlgObj(u"text_min")) return;
  SetObjText(this, u"text", captionId != 0 ? MenuOther(captionId) : MsgText());
  SetObjText(this, u"text_max", maxLabelId != -1 ? MenuOther(maxLabelId) : MsgText());
  SetObjText(this, u"text_min", minLabelId != -1 ? MenuOther(minLabelId) : MsgText());
  // A position of -1 updates the texts and leaves the slider alone.
  if (position != -1) {
    slider->SetProperty(8073, VaRerez::VaRerezValue(range));
    slider->SetProperty(8072, VaRerez::VaRerezValue(position));
  }
}

void ZarnMenuDlgObjFaceEditColorBar::SetProperty(tl_int32 id, VaRerez::VaRerezValue v) {
  EzMenuDlgObj::SetProperty(id, v);
  const float f = v.IsFloat() || v.IsInt() ? static_cast<float>(v.AsNumber()) : 0.0f;
  switch (id) {
    case 8070: max = PropertyNumber(v); break;
    case 8071: min = PropertyNumber(v); break;
    // Moves the bar at once, so max, min and width should be set before it. Here 8073 is the full
    // width of the bar, whereas the list rows send a range under that number.
    case 8072:
      value = f;
      Layout();
      break;
    case 8073: width = f; break;
    default: break;
  }
}

void ZarnMenuDlgObjFaceEditColorBar::Layout() {
  EzMenu::EzMenuRect rect = GetRect();
  const tl_int32 span = max - min + 1;
  // The span is 0 when max is one below min, and the division below could not be done.
  if (span == 0) return;
  // Measured from the left edge, which does not move, so repeated calls do not add up. With min 0,
  // max 255 and width 128, a value of 64 gives 128 * 64 / 256 = 32; the value 255 gives 127.5,
  // just short of the full width.
  rect.right = rect.left + width * (value - static_cast<float>(min)) / static_cast<float>(span);
  SetRect(rect);
}

}  // namespace NS_ZARN
