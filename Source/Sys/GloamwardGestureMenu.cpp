// The gesture menu in the program: the player's controller reads the menu states it
// acts on (the gesture to perform, 162, and the menus' equipment and item words) from
// the menu manager; and the report's "gesture_menu" object: every change of the gesture
// menu state (52) with its frame, the gestures the controller took from the menu (frame
// and gesture table row), and the palette's slot rows at the end.
#include <vector>

#include "Source/Game/Chr/PadManipulatorGameEnv.h"
#include "Source/GameData/GestureData.h"
#include "Source/Menu/Frames/ZarnMenuDlgGestureEdit.h"
#include "Source/Menu/InGame/World/ZarnMenuDlgGestureExe.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sys/ProgramReport.h"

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

class ProgramPadMenuLinks : public PadManipulatorGameLinks {
 public:
  tl_int32 GetMenuWord(tl_int32 word) override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu && word >= 0 && word < MenuMan::kStates ? menu->GetState(word) : 0;
  }
  void SetMenuWord(tl_int32 word, tl_int32 value) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu || word < 0 || word >= MenuMan::kStates) return;
    // The controller takes a gesture by clearing its word.
    const tl_int32 before = menu->GetState(word);
    if (word == ZarnMenuDlgGestureExe::kPerformState && value == 0 && before != 0 &&
        g_performed.size() < kMaxChanges) {
      g_performed.push_back({g_frame, before});
    }
    menu->SetState(word, value);
  }
};
ProgramPadMenuLinks g_links;

void Observe(long frame) {
  g_frame = frame;
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(ZarnMenuDlgGestureExe::kState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
}

void WritePairs(ReportWriter& out, const char* key, const std::vector<Change>& changes) {
  out.BeginArray(key);
  for (const Change& c : changes) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
}

void WriteGestureMenu(ReportWriter& out) {
  out.BeginObject("gesture_menu");
  WritePairs(out, "changes", g_changes);
  WritePairs(out, "performed", g_performed);
  out.BeginArray("slots");
  if (const GestureEquipData* palette = LocalGestureEquipData()) {
    for (tl_int32 i = 0; i < GestureEquipData::kSlots; ++i) out.Integer(nullptr, GestureSlotRow(palette->GetSlot(i).word));
  }
  out.EndArray();
  out.EndObject();
}

const bool g_gestureMenuRegistered = [] {
  SetPadManipulatorGameLinks(&g_links);
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteGestureMenu);
  return true;
}();

}  // namespace
}  // namespace gesturemenureport
}  // namespace NS_ZARN
