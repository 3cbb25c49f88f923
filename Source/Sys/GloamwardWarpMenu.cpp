// The warp menu in the program and its part of the report ("warp_menu"): every change of
// the warp state (menu state 36) with its frame, the frames the list was open, the
// bonfires it listed and the place names its first three name tags showed while it was
// open, and the journeys handed to the event scripts.
#include <string>
#include <vector>

#include "Source/Event/WarpDestinations.h"
#include "Source/Menu/InGame/World/ZarnMenuDlgWarp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuWarp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/Msg/Tag/MsgTagMan.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace warpmenureport {
namespace {

constexpr std::size_t kMaxChanges = 64;

struct Change {
  long frame;
  tl_int32 value;
};
std::vector<Change> g_changes;
tl_int32 g_last = 0;
long g_openFirst = -1, g_openLast = -1;
std::vector<tl_int32> g_listed;
std::vector<std::u16string> g_names;

const InGameMenuStep* FindWarpStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (task && !item->IsFinished() && task->GetRuntimeClass() == InGameMenuStep::GetRuntimeClassStatic()) {
        return static_cast<const InGameMenuStep*>(task);
      }
    }
  }
  return nullptr;
}

ZarnMenuDlgWarp* FindWarpDialog() {
  const InGameMenuStep* step = FindWarpStep();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (auto* d = system ? dynamic_cast<ZarnMenuDlgWarp*>(system->FindDialog(u"Warp")) : nullptr) return d;
  }
  return nullptr;
}

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(WarpMenuRecord::kState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
  const ZarnMenuDlgWarp* warp = FindWarpDialog();
  if (!warp) return;
  if (g_openFirst < 0) g_openFirst = frame;
  g_openLast = frame;
  // The list and its name tags as the player sees them while the list reads the pad.
  if (state != 3 || !warp->IsVisible()) return;
  g_listed.clear();
  for (const WarpDestination& d : warp->destinations) g_listed.push_back(d.bonfireId);
  g_names.clear();
  if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    for (tl_int32 i = 0; i < 3; ++i) {
      tl_wchar text[64] = {};
      tags->GetTagText(ZarnMenuDlgWarp::kFirstNameTag + i).CopyTo(text, 64);
      g_names.push_back(text);
    }
  }
}

void WriteWarpMenu(ReportWriter& out) {
  out.BeginObject("warp_menu");
  out.BeginArray("changes");
  for (const Change& c : g_changes) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.value);
    out.EndArray();
  }
  out.EndArray();
  if (g_openFirst < 0) {
    out.Null("open");
  } else {
    out.BeginObject("open");
    out.Integer("first", g_openFirst);
    out.Integer("last", g_openLast);
    out.EndObject();
  }
  out.BeginArray("listed");
  for (tl_int32 b : g_listed) out.Integer(nullptr, b);
  out.EndArray();
  out.BeginArray("names");
  for (const std::u16string& n : g_names) out.WideText(nullptr, n.c_str());
  out.EndArray();
  // The destinations unlocked at the end, by table row.
  out.BeginArray("unlocked_rows");
  for (tl_int32 row = 0; row < kWarpDestinationCount; ++row) {
    if (IsWarpDestinationUnlocked(row)) out.Integer(nullptr, row);
  }
  out.EndArray();
  const WarpMenuRecord& record = WarpMenuRecord::Get();
  out.Integer("origin", record.origin);
  out.Integer("requested", record.requested);
  out.BeginArray("handed");
  for (tl_int32 i = 0; i < record.handedCount; ++i) {
    out.BeginObject(nullptr);
    out.Integer("origin", record.handed[i].origin);
    out.Integer("target", record.handed[i].target);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_warpMenuReportRegistered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteWarpMenu);
  return true;
}();

}  // namespace
}  // namespace warpmenureport
}  // namespace NS_ZARN
