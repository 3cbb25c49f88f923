/*
 * Shows the learnt gestures four rows at a time and lets the player reorder them or put one into a
 * slot. Property 1004 builds the icons, the list and the pointer areas; after that each update
 * rebuilds a dirty list, refreshes the rows and places the cursor. Buttons and pointer both end in
 * Decide, which equips or reorders depending on state 52. The list stores display indices and not
 * gestures, so a move rewrites the gesture data and marks the list dirty.
 */
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GestureData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuSound.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgGestureEdit, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgGestureEdit::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgGestureEdit>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgGestureEdit::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

constexpr tl_int32 kGestureNameBank = 70;
constexpr tl_int32 kSoundType = 2;
// One flag shared by all instances. The static setter raises it, and the next update or a cancel
// clears it.
bool closeRequest = false;

MenuMan* Menu() { return MenuMan::GetInstance(); }
// Without a menu manager states read as 0, so Decide takes the reordering branch.
tl_int32 State(tl_int32 index) { return Menu() ? Menu()->GetState(index) : 0; }
void SetState(tl_int32 index, tl_int32 value) {
  if (Menu()) Menu()->SetState(index, value);
}

// The instance name of row r's icon dialog.
void IconDialogName(tl_int32 row, tl_wchar (&name)[32]) { TLFormatW(name, 32, u"Ins_list_button%d_0", row); }

}  // namespace

GestureGameData* LocalGestureData() {
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  return player ? player->GetGestures() : nullptr;
}

GestureEquipData* LocalGestureEquipData() {
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  return player ? player->equipGameData.GetGestureEquipData() : nullptr;
}

void ZarnMenuDlgGestureEdit::RaiseCloseRequest(bool on) { closeRequest = on; }
bool ZarnMenuDlgGestureEdit::IsCloseRequested() { return closeRequest; }

void ZarnMenuDlgGestureEdit::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  // The base handles the property first, so Setup and Teardown run on a list box that has already
  // seen it.
  ZarnMenuDlgListbox::SetProperty(id, value);
  if (id == 1004) Setup();
  if (id == 1005) Teardown();
}

void ZarnMenuDlgGestureEdit::Setup() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    for (tl_int32 r = 0; r < kRows; ++r) {
      tl_wchar shape[32];
      tl_wchar name[32];
      TLFormatW(shape, 32, u"button%d_%d", r, 0);
      IconDialogName(r, name);
      system->CreateNestedDialog(GetName(), shape, u"button_item_select", name, u"ZarnMenuDlgEquipListIcon");
      EzMenu::EzMenuDialog* icon = system->FindDialog(name);
      if (!icon) continue;
      system->SetDlgObjClass(name, u"icon", u"ZarnMenuDlgObjEquipListItem");
      static constexpr tl_int32 kIconSetup[][2] = {{1009, 6}, {5013, 0}, {5015, 0}, {5000, -1}, {5016, 0}, {1007, 0}};
      for (const auto& p : kIconSetup) icon->SetProperty(p[0], VaRerez::VaRerezValue(p[1]));
    }
  }
  // The list has to be rebuilt before its length is passed on as the item count. Later moves only
  // exchange display indices among listed gestures, so the count set here still fits them.
  RebuildList();
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(listLength_));
  ZarnMenuSys* zarn = dynamic_cast<ZarnMenuSys*>(system);
  EzMenu::EzMenuDialog* list = system ? system->FindDialog(u"Ins_F15_gesture_data_list") : nullptr;
  // From here on only pointer areas are registered. Without them the list still fills and answers
  // the input bits.
  if (!zarn || !list) return;
  auto* owner = dynamic_cast<ZarnMenuDialog*>(list);
  if (!owner) return;
  for (tl_int32 r = 0; r < kRows; ++r) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"list_cursor%d_0", r);
    // Rows 0 to 3 get keys 200 to 203, which the pointer handler turns back into rows by
    // subtracting kRowKeyBase.
    if (EzMenu::EzMenuDlgObj* o = list->FindDlgObj(cell)) zarn->AddLayoutCheckEntry(o, owner, kRowKeyBase + r, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDlgObj* bar = list->FindDlgObj(u"scrollbar")) {
    LayoutCheckSettings settings = InitLayoutCheckSettings(' ');
    settings.values[0] = 0.0f;
    // 0.1 and 0.9 are also the bounds that the kLeftRepeat case compares the pointer position
    // with, so change them together.
    settings.values[1] = 0.1f;
    settings.values[2] = 0.9f;
    settings.values[3] = 1.0f;
    settings.repeatInterval = 0.1f;
    settings.repeatDelay = 0.3f;
    zarn->AddLayoutCheckEntryFrom(owner, kScrollBarKey, &settings, bar);
  }
}

void ZarnMenuDlgGestureEdit::Teardown() {
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  // With length 0 GetListEntry gives -1 for every position, so rows and decisions find no gesture.
  listLength_ = 0;
}

void ZarnMenuDlgGestureEdit::RebuildList() {
  listLength_ = 0;
  if (GestureGameData* gestures = LocalGestureData()) {
    for (tl_int32 d = 0; d < kMaxListed; ++d) {
      const GestureWord* entry = gestures->FindByDisplayIndex(d);
      // Gaps in the display indices close up here: learnt gestures at 0, 3 and 8 become list
      // positions 0, 1 and 2. Each index adds at most one entry, so list_ cannot overflow.
      if (entry && entry->IsLearnt()) list_[listLength_++] = d;
    }
  }
  listDirty = false;
}

void ZarnMenuDlgGestureEdit::Update(float dt) {
  ZarnMenuDlgListbox::Update(dt);
  // Must come before the rows are refreshed, since they read list_.
  if (listDirty) RebuildList();
  for (tl_int32 r = 0; r < kRows; ++r) RefreshRow(r);
  PlaceCursor();
  if (closeRequest) {
    closeRequest = false;
    LeaveTask();
  }
}

void ZarnMenuDlgGestureEdit::RefreshRow(tl_int32 row) {
  // A row past the end gets -1. The empty name, icon -1 and no equipped mark are still written
  // below, which wipes what the row showed before scrolling.
  const tl_int32 d = GetListEntry(row + m_scrollTop);
  MsgText name;
  tl_int32 iconId = -1;
  bool equipped = false;
  GestureGameData* gestures = LocalGestureData();
  const GestureWord* entry = gestures && d >= 0 ? gestures->FindByDisplayIndex(d) : nullptr;
  if (entry && entry->IsValid()) {
    if (const GestureEquipData* slots = LocalGestureEquipData()) equipped = slots->IsEquipped(entry->GetId());
    // A gesture without a table row keeps an empty name and icon -1, but can still show as
    // equipped.
    if (const GestureRow* table = FindGestureRow(entry->GetId())) {
      if (MsgMan* msg = MsgMan::GetInstance()) name = msg->GetText(kGestureNameBank, table->nameTextId);
      iconId = table->iconId;
    }
  }
  if (EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem()) {
    tl_wchar iconName[32];
    IconDialogName(row, iconName);
    if (EzMenu::EzMenuDialog* icon = system->FindDialog(iconName)) {
      icon->SetProperty(5000, VaRerez::VaRerezValue(iconId));
      icon->SetProperty(5016, VaRerez::VaRerezValue(equipped ? 1 : 0));
      icon->SetProperty(1007, VaRerez::VaRerezValue(0));
    }
  }
  tl_wchar listName[16];
  TLFormatW(listName, 16, u"list%d", row);
  EzMenu::EzMenuDlgObj* holder = FindDlgObj(listName);
  EzMenu::EzMenuDialog* nested = holder ? holder->GetNestedDialog() : nullptr;
  EzMenu::EzMenuDlgObj* text = nested ? nested->FindDlgObj(u"text_gesture0") : nullptr;
  if (!text) return;
  tl_wchar shown[128] = {};
  name.CopyTo(shown, 128);
  text->SetText(shown);
}

void ZarnMenuDlgGestureEdit::PlaceCursor() {
  // m_cursorMoved stays as it was on these early returns and is cleared only after the cursor has
  // been placed.
  if (m_cursorRow < 0 || m_cursorColumn < 0 || m_noCursor) return;
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  tl_wchar cell[32];
  // Uses the visible row and not the list position: row 1 is cell list_cursor1_0 however far the
  // list is scrolled.
  TLFormatW(cell, 32, u"list_cursor%d_%d", m_cursorRow, m_cursorColumn);
  system->CopyDlgObjRect(GetName(), u"list_cursor", cell);
  m_cursorMoved = false;
}

void ZarnMenuDlgGestureEdit::OnScrolled(bool) { MenuSound::Play(0, kSoundType); }

void ZarnMenuDlgGestureEdit::OnCursorMoved(bool, bool changed) {
  if (changed) MenuSound::Play(0, kSoundType);
}

void ZarnMenuDlgGestureEdit::LeaveTask() {
  // Serves both cancel and the close request: 6 steps back to 3, and any other value goes to 2.
  SetState(kTaskState, State(kTaskState) == 6 ? 3 : 2);
  MenuSound::Play(200, kSoundType);
}

void ZarnMenuDlgGestureEdit::Decide() {
  if (State(kTaskState) == 3) {
    Equip();
  } else {
    PickOrMove();
  }
}

void ZarnMenuDlgGestureEdit::OnInput() {
  // One action per call, and the first set bit in this order wins. Bits 142 and 143 move with
  // wrap, 134 and 135 without.
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  } else if (TestInputBit(150)) {
    Decide();
  } else if (TestInputBit(151)) {
    // Drops a waiting close request so that the task is not left twice: from state 6, the cancel
    // would give 3 and the next update would then turn it into 2.
    closeRequest = false;
    LeaveTask();
  } else if (TestInputBit(154) && !TestInputBit(164)) {
    SetState(kTaskState, 9);
    MenuSound::Play(100, kSoundType);
  }
}

void ZarnMenuDlgGestureEdit::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  // Keys count as rows only up to m_visibleRows; r has no meaning for other keys.
  const bool rowKey = key >= kRowKeyBase && key < kRowKeyBase + m_visibleRows;
  const tl_int32 r = key - kRowKeyBase;
  switch (event) {
    case kLeftClick:
      if (!rowKey) return;
      // A click on an empty row leaves the cursor where it is, and Decide acts there. With three
      // gestures and no scrolling, key 203 gives r = 3, and 3 < 3 fails.
      if (m_scrollTop + r < m_rowCount) m_cursorRow = r;
      Decide();
      break;
    case kLeftRepeat: {
      if (key != kScrollBarKey) return;
      const float y = info.relative[1];
      const bool wrap = info.repeatAtPress != 0;
      // Only the top and bottom tenths of the bar move the cursor; a press between them does
      // nothing.
      if (y <= 0.1f) MoveCursor(true, wrap);
      if (y >= 0.9f) MoveCursor(false, wrap);
      break;
    }
    case kEntered:
      if (rowKey && m_scrollTop + r < m_rowCount) m_cursorRow = r;
      break;
    case kWheel:
      if (rowKey) MoveCursor(info.wheel > 0.0f, false);
      break;
    default:
      break;
  }
}

void ZarnMenuDlgGestureEdit::PickOrMove() {
  const tl_int32 q = GetPositionUnderCursor();
  // -1 means nothing is picked up, so this first decide only remembers the position.
  if (pickedPosition == -1) {
    pickedPosition = q;
  } else {
    const tl_int32 p = pickedPosition;
    GestureGameData* gestures = LocalGestureData();
    if (p != q && gestures) {
      // Carries the gesture to its target by neighbouring exchanges, so those in between shift by
      // one. With gestures 1, 4, 9 at display indices 0, 3, 8, moving position 0 to 2 exchanges 0
      // with 3 and then 3 with 8, giving 4, 9, 1. list_ stays valid during the loop because the
      // set of indices in use does not change.
      const tl_int32 step = p < q ? 1 : -1;
      const tl_int32 moves = p < q ? q - p : p - q;
      for (tl_int32 k = 1; k <= moves; ++k) {
        const tl_int32 a = GetListEntry(p + (k - 1) * step);
        const tl_int32 b = GetListEntry(p + k * step);
        // Positions outside the list give -1 and are skipped.
        if (a != -1 && b != -1) gestures->SwapDisplayIndices(a, b);
      }
    }
    pickedPosition = -1;
    // Set even when the gesture is dropped where it was picked up; the rebuild then gives the same
    // list.
    listDirty = true;
  }
  MenuSound::Play(100, kSoundType);
}

void ZarnMenuDlgGestureEdit::Equip() {
  GestureGameData* gestures = LocalGestureData();
  GestureEquipData* slots = LocalGestureEquipData();
  const tl_int32 d = GetListEntry(GetPositionUnderCursor());
  GestureWord* s = gestures && d != -1 ? gestures->FindByDisplayIndex(d) : nullptr;
  GestureWord* t = nullptr;
  GestureWord* u = nullptr;
  if (slots) {
    const tl_int32 chosen = State(kChosenSlotState);
    for (GestureWord& slot : slots->m_slots) {
      // The chosen slot is found by its display index, not its place in the array, so a value no
      // slot carries leaves t null.
      if (!t && slot.GetDisplayIndex() == chosen) t = &slot;
      if (!u && s && slot.GetId() == s->GetId()) u = &slot;
    }
  }
  // A gesture that already sits in a slot changes places with the chosen slot's content, so
  // equipping does not duplicate it. If slot 5 holds 4 and slot 2 holds 9, putting 4 into slot 2
  // leaves 9 in slot 5. When both are the same slot, nothing changes.
  if (s && u) {
    if (t) {
      const tl_int32 id = t->GetId();
      t->SetId(u->GetId());
      u->SetId(id);
    }
  } else if (s && t) {
    t->SetId(s->GetId());
  }
  // The task ends here even when no gesture or slot was found and nothing was written.
  SetState(kTaskState, 2);
  MenuSound::Play(100, kSoundType);
}

}  // namespace NS_ZARN
