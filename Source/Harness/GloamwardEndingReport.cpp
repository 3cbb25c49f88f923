// The ending in the report: the "ending" object: every change of the game manager's
// ending request, of the game data's clear state (the ending's kind) and pending
// character type, and of the local player's character type, each as [frame, value]; the
// frames the ending step ran on the flow's task line ([first, last], empty when it never
// ran); and every change of the ending's flags and of the sample's flags around it (the
// ending flags 20 and 21, the kept record 6000 and the flag of the second block's entry event
// 11010100) as [frame, flag, on].
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace endingreport {
namespace {

constexpr std::size_t kKept = 64;
constexpr tl_int32 kWatchedFlags[] = {20, 21, 6000, 11010100};
constexpr int kWatched = sizeof kWatchedFlags / sizeof kWatchedFlags[0];

ReportChanges<long, 1> g_requested(kKept), g_clearState(kKept), g_nextChrType(kKept), g_chrType(kKept);
long g_stepFirst = -1, g_stepLast = -1;
struct FlagChange {
  long frame;
  tl_int32 flag;
  bool on;
};
std::vector<FlagChange> g_flags;
bool g_flagOn[kWatched] = {};
bool g_flagsSeen = false;

bool EndingStepRuns() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  if (!tasks) return false;
  for (tl_int32 line = 0; line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      if (item->IsFinished() || !item->GetTask()) continue;
      if (std::strcmp(item->GetTask()->GetRuntimeClass()->GetName(), "EndingStep") == 0) return true;
    }
  }
  return false;
}

void Observe(long frame) {
  if (const GameMan* game = GameMan::GetInstance()) {
    g_requested.Note(frame, {static_cast<long>(game->endingRequested)});
  }
  if (GameDataMan* data = GameDataMan::GetInstance()) {
    g_clearState.Note(frame, {static_cast<long>(data->m_clearState)});
    g_nextChrType.Note(frame, {static_cast<long>(data->m_nextChrType)});
    if (const PlayerGameData* player = data->GetLocalPlayerGameData()) {
      g_chrType.Note(frame, {static_cast<long>(player->param.ChrType)});
    }
  }
  if (EndingStepRuns()) {
    if (g_stepFirst < 0) g_stepFirst = frame;
    g_stepLast = frame;
  }
  if (ZarnEventFlagManImp::GetInstance()) {
    for (int f = 0; f < kWatched; ++f) {
      const bool on = ZarnEventFlagManImp::GetEventFlagOfStore(kWatchedFlags[f]);
      if ((!g_flagsSeen || on != g_flagOn[f]) && g_flags.size() < kKept) g_flags.push_back({frame, kWatchedFlags[f], on});
      g_flagOn[f] = on;
    }
    g_flagsSeen = true;
  }
}

void Write(ReportWriter& out) {
  out.BeginObject("ending");
  g_requested.Write(out, "requested");
  g_clearState.Write(out, "clear_state");
  g_nextChrType.Write(out, "next_chr_type");
  g_chrType.Write(out, "chr_type");
  out.BeginArray("ending_step_frames");
  if (g_stepFirst >= 0) {
    out.Integer(nullptr, g_stepFirst);
    out.Integer(nullptr, g_stepLast);
  }
  out.EndArray();
  out.BeginArray("flags");
  for (const FlagChange& c : g_flags) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.flag);
    out.Boolean(nullptr, c.on);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(90, &Write);
  return true;
}();

}  // namespace
}  // namespace endingreport
}  // namespace NS_ZARN
