// The gesture menu's part of the report: the "gesture_menu" object: every change of the
// gesture menu state (52) with its frame, the gestures the controller took from the menu
// (frame and gesture table row, told by the pad links, Source/Program/GloamwardGestureMenu.cpp)
// and the palette's slot rows at the end; the gesture list's part: the changes of the
// chosen slot (163), the frames the list was open, what its four rows showed the last
// frame it was (names, icons, equipped marks), the learnt gestures' table rows in their
// display order at the end, and the icons the palette's cells showed.
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameData/GestureData.h"
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"
#include "Source/MenuInGame/World/ZarnMenuDlgGestureExe.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCaption.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {
namespace gesturemenureport {
namespace {

constexpr std::size_t kMaxChanges = 64;

struct Change {
  long frame;
  tl_int32 value;
};
std::vector<Change> g_changes;
std::vector<Change> g_performed;
tl_int32 g_last = 0;
long g_frame = 0;

void NoteGestureTaken(tl_int32 gesture) {
  if (g_performed.size() < kMaxChanges) g_performed.push_back({g_frame, gesture});
}

// The gesture list's part.
std::vector<Change> g_chosenChanges;
tl_int32 g_chosenLast = 0;
long g_listFirst = -1, g_listLast = -1;
struct ListRow {
  std::u16string name;
  tl_int32 icon = -1;
  bool equipped = false;
};
std::vector<ListRow> g_listRows;
std::vector<tl_int32> g_paletteIcons;

// The icon cell made on a palette button ("Ins_<button>") or on a list row's shape
// ("Ins_list_<shape>").
const ZarnMenuDlgEquipListIcon* FindIconCell(const InGameMenuStep* step, bool listRow, const tl_wchar* part) {
  tl_wchar name[48];
  if (listRow) {
    TLFormatW(name, 48, u"Ins_list_%s", part);
  } else {
    TLFormatW(name, 48, u"Ins_%s", part);
  }
  return dynamic_cast<const ZarnMenuDlgEquipListIcon*>(FindInGameMenuDialog(step, name));
}

void ObserveList(long frame) {
  const InGameMenuStep* step = FindRunningInGameMenuStep();
  if (FindInGameMenuDialog(step, u"Gesture")) {
    g_paletteIcons.clear();
    for (tl_int32 b = 0; b < ZarnMenuDlgGestureExe::kButtons; ++b) {
      const ZarnMenuDlgEquipListIcon* cell = FindIconCell(step, false, GestureButtonName(b));
      g_paletteIcons.push_back(cell ? cell->m_itemId : -2);
    }
  }
  const EzMenu::EzMenuDialog* list = FindInGameMenuDialog(step, u"Ins_F15_gesture_data_list");
  if (!list) return;
  if (g_listFirst < 0) g_listFirst = frame;
  g_listLast = frame;
  g_listRows.clear();
  for (tl_int32 r = 0; r < ZarnMenuDlgGestureEdit::kRows; ++r) {
    ListRow row;
    tl_wchar holder[16];
    TLFormatW(holder, 16, u"list%d", r);
    const EzMenu::EzMenuDlgObj* o = list->FindDlgObj(holder);
    const EzMenu::EzMenuDialog* nested = o ? o->GetNestedDialog() : nullptr;
    if (const EzMenu::EzMenuDlgObj* text = nested ? nested->FindDlgObj(u"text_gesture0") : nullptr) {
      tl_wchar shown[128] = {};
      text->GetText(shown, 128);
      row.name = shown;
    }
    tl_wchar shape[16];
    TLFormatW(shape, 16, u"button%d_0", r);
    if (const ZarnMenuDlgEquipListIcon* cell = FindIconCell(step, true, shape)) {
      row.icon = cell->m_itemId;
      row.equipped = cell->m_owner;
    }
    g_listRows.push_back(row);
  }
}

void Observe(long frame) {
  g_frame = frame;
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(ZarnMenuDlgGestureExe::kState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
  const tl_int32 chosen = menu->GetState(ZarnMenuDlgGestureEdit::kChosenSlotState);
  if (chosen != g_chosenLast && g_chosenChanges.size() < kMaxChanges) g_chosenChanges.push_back({frame, chosen});
  g_chosenLast = chosen;
  ObserveList(frame);
}

void WriteGestureMenu(ReportWriter& out) {
  out.BeginObject("gesture_menu");
  WriteFrameValues(out, "changes", g_changes);
  WriteFrameValues(out, "performed", g_performed);
  out.BeginArray("slots");
  if (const GestureEquipData* palette = LocalGestureEquipData()) {
    for (tl_int32 i = 0; i < GestureEquipData::kSlots; ++i) out.Integer(nullptr, GestureSlotRow(palette->GetSlot(i).word));
  }
  out.EndArray();
  WriteFrameValues(out, "chosen_slot_changes", g_chosenChanges);
  if (g_listFirst < 0) {
    out.Null("list_open");
  } else {
    out.BeginObject("list_open");
    out.Integer("first", g_listFirst);
    out.Integer("last", g_listLast);
    out.EndObject();
  }
  out.BeginArray("list_rows");
  for (const ListRow& row : g_listRows) {
    out.BeginObject(nullptr);
    out.WideText("name", row.name.c_str());
    out.Integer("icon", row.icon);
    out.Integer("equipped", row.equipped ? 1 : 0);
    out.EndObject();
  }
  out.EndArray();
  // The learnt gestures' table rows in their display order.
  out.BeginArray("order");
  if (GestureGameData* gestures = LocalGestureData()) {
    for (tl_int32 d = 0; d < ZarnMenuDlgGestureEdit::kMaxListed; ++d) {
      const GestureWord* entry = gestures->FindByDisplayIndex(d);
      if (entry && entry->IsLearnt()) out.Integer(nullptr, entry->GetId());
    }
  }
  out.EndArray();
  out.BeginArray("palette_icons");
  for (tl_int32 icon : g_paletteIcons) out.Integer(nullptr, icon);
  out.EndArray();
  out.EndObject();
}

const bool g_gestureMenuRegistered = [] {
  SetGestureTakenListener(&NoteGestureTaken);
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteGestureMenu);
  return true;
}();

}  // namespace
}  // namespace gesturemenureport
}  // namespace NS_ZARN
