/*
 * Shows the lines of the current request and, unless its button type is 1, holds back the answer
 * until the last line has come into view. SetUp picks the form; after that each visible Update
 * refills the rows from m_scrollTop, places the cursor and finally tests for the end, which sets
 * answerEnabled and so lets OnInput take an answer. The request belongs to the menu manager and is
 * looked up afresh on each use, since there may be none.
 */
#include "Source/Menu/FrontEnd/ZarnMenuDlgTos.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgTos, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgTos::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgTos>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgTos::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

// Also the number of text_message objects, 0 to 8, that Update fills, so that the scrolling and
// the rows agree.
constexpr tl_int32 kTosRows = 9;

// The current info request, when the current index is one of the five slots.
MenuInfoData::Slot* CurrentRequest() {
  // Null without a manager or with an index outside the slots; callers take that as no text and
  // button type 0.
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return nullptr;
  MenuInfoData& data = menu->GetInfoData();
  const tl_int32 index = data.GetCurrentIndex();
  return index >= 0 && index < MenuInfoData::kSlots ? &data.GetSlot(index) : nullptr;
}

void SetTosState(tl_int32 n, tl_int32 value) {
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(n, value);
}

}  // namespace

ZarnMenuDlgTos::ZarnMenuDlgTos() {
  MenuMan* menu = MenuMan::GetInstance();
  if (DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr) {
    debugNode_ = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgTos");
  }
}

ZarnMenuDlgTos::~ZarnMenuDlgTos() { DbgMenuRemoveOwned(debugNode_); }

tl_int32 ZarnMenuDlgTos::LineCount() {
  const MenuInfoData::Slot* request = CurrentRequest();
  return request && request->textLines ? static_cast<tl_int32>(request->textLines->size()) : 0;
}

void ZarnMenuDlgTos::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id == 1004) {
    SetUp();
  } else if (id == 1005) {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->ReleaseMapActionEntry();
  }
}

void ZarnMenuDlgTos::SetUp() {
  ZarnMenuDlgListbox::SetProperty(kVisibleRowsProperty, VaRerez::VaRerezValue(kTosRows));
  ZarnMenuDlgListbox::SetProperty(kColumnsProperty, VaRerez::VaRerezValue(1));
  ZarnMenuDlgListbox::SetProperty(kNoCursorProperty, VaRerez::VaRerezValue(1));
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) AttachCursorDialog(u"cursor", system, this);
  SetTosState(96, 0);
  SetTosState(161, -1);
  const MenuInfoData::Slot* request = CurrentRequest();
  // Type 1 gets the single button at place 2 and may be answered at once. Type 0 starts on place
  // 1, which declines, and stays locked until the end has been shown.
  const tl_int32 type = request ? request->buttonType : 0;
  if (type == 1) {
    cursorIndex = 2;
    answerEnabled = true;
  } else {
    cursorIndex = 1;
    answerEnabled = false;
  }
  singleButton = type;
  m_scrollTop = 0;
}

// The numbers differ by target: accepting writes 1 to state 96 and to the request but 2 to state
// 57; declining writes 2 and 3.
void ZarnMenuDlgTos::Answer(bool accept) {
  SetTosState(96, accept ? 1 : 2);
  if (MenuInfoData::Slot* request = CurrentRequest()) request->answer = accept ? 1 : 2;
  SetTosState(57, accept ? 2 : 3);
}

void ZarnMenuDlgTos::OnInput() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
  const tl_int32 before = cursorIndex;
  const bool moves = answerEnabled && singleButton == 0;
  // Scrolling is tested first and works before the answer is open, so a scroll bit set together
  // with 150 scrolls and does not answer.
  if (TestInputBit(135)) {
    ScrollPage(1, false);
  } else if (TestInputBit(134)) {
    ScrollPage(1, true);
  } else if (moves && TestInputBit(144)) {
    cursorIndex = cursorIndex == 0 ? 1 : 0;
  } else if (moves && TestInputBit(137)) {
    cursorIndex = 0;
  } else if (moves && TestInputBit(145)) {
    cursorIndex = cursorIndex != 1 ? 1 : 0;
  } else if (moves && TestInputBit(136)) {
    cursorIndex = 1;
  } else if (answerEnabled && TestInputBit(150)) {
    // Place 1 declines; place 0 and the single button at place 2 both count as accepting.
    Answer(cursorIndex != 1);
    SendEventToNestedDialog(cursor, system, 8061);
  } else if (answerEnabled && TestInputBit(151)) {
    Answer(false);
  }
  if (cursorIndex != before) SendEventToNestedDialog(cursor, system, 8060);
}

void ZarnMenuDlgTos::PlaceCursor() {
  static const tl_wchar* const kPlaces[3] = {u"cursor_button0_0", u"cursor_button0_1", u"cursor_button0_2"};
  if (cursorIndex >= 0 && cursorIndex <= 2) {
    if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
      system->CopyDlgObjRect(GetName(), u"cursor", kPlaces[cursorIndex]);
    }
  }
  if (EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor")) cursor->SetVisible(answerEnabled);
}

void ZarnMenuDlgTos::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  SetVisible(!menu || menu->GetState(173) == 0);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  const tl_int32 lines = LineCount();
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(lines));
  const MenuInfoData::Slot* request = CurrentRequest();
  for (tl_int32 i = 0; i < kTosRows; ++i) {
    tl_wchar name[24];
    TLFormatW(name, 24, u"text_message%d", i);
    EzMenu::EzMenuDlgObj* line = FindDlgObj(name);
    if (!line) continue;
    const tl_int64 at = static_cast<tl_int64>(m_scrollTop) + i;
    // Rows past the end are emptied so that no old text stays: five lines shown from the top fill
    // rows 0 to 4 and clear 5 to 8.
    line->SetText(request && request->textLines && at < lines ? (*request->textLines)[static_cast<tl_size>(at)].c_str()
                                                              : u"");
  }
  PlaceCursor();
  static const tl_wchar* const kGroups[3][3] = {{u"plate_button0_0", u"text_button0_0", u"edge_gradation00"},
                                                {u"plate_button0_1", u"text_button0_1", u"edge_gradation01"},
                                                {u"plate_button0_2", u"text_button0_2", u"edge_gradation02"}};
  for (tl_int32 g = 0; g < 3; ++g) {
    const bool shown = singleButton ? g == 2 : g < 2;
    for (const tl_wchar* name : kGroups[g]) {
      if (EzMenu::EzMenuDlgObj* o = FindDlgObj(name)) o->SetVisible(shown);
    }
  }
  // With nine visible rows, 20 lines open the answer at scroll position 11, since 11 + 9 reaches
  // 20; nine lines or fewer open it in the first visible update. Scrolling back up does not lock
  // it again. The cursor was already placed above, so it appears one update later.
  if (!answerEnabled && static_cast<tl_int64>(m_scrollTop) + m_visibleRows >= lines) answerEnabled = true;
}

}  // namespace NS_ZARN
