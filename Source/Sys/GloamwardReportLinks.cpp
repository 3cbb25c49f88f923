// The program's parts of the end-of-run report: the map the in-game step holds and the
// local player. Registered before the program entry; only the program links the
// characters with the system.
#include <string>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Map/MapName.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

namespace {

std::string Ascii(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// The in-game step on task line 3, when there is one.
const InGameStep* FindInGameStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  const TaskLine* line = tasks ? tasks->GetLine(3) : nullptr;
  for (const TaskItem* item = line ? line->GetHead() : nullptr; item; item = item->GetNext()) {
    const Task* task = item->GetTask();
    if (task && !item->IsFinished() && task->GetRuntimeClass() == InGameStep::GetRuntimeClassStatic()) {
      return static_cast<const InGameStep*>(task);
    }
  }
  return nullptr;
}

// "map": the map the in-game step was handed (its id, name and playing word) and whether
// an in-world step runs it; null without an in-game step.
void WriteMap(ReportWriter& out) {
  const InGameStep* game = FindInGameStep();
  if (!game) {
    out.Null("map");
    return;
  }
  out.BeginObject("map");
  const tl_int32 id = game->GetChosenMapId();
  out.Integer("id", id);
  TLString name;
  out.Text("name", id >= 0 ? Ascii(FormatMapName(static_cast<tl_uint32>(id), name)) : std::string());
  out.Integer("playing", game->GetPlayingWord());
  out.Boolean("in_world", game->GetInWorldItem() != nullptr);
  out.EndObject();
}

// "player": the local player's position, rotation (angles in radians), hit points and
// the state id of its active action machine; null while there is no player.
void WritePlayer(ReportWriter& out) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  if (!player) {
    out.Null("player");
    return;
  }
  out.BeginObject("player");
  tl_float32 p[4] = {0, 0, 0, 1}, a[4] = {};
  player->GetPhysicsPosition(p);
  player->GetPhysicsAngles(a);
  out.BeginArray("position");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, p[i]);
  out.EndArray();
  out.BeginArray("rotation");
  for (int i = 0; i < 3; ++i) out.Number(nullptr, a[i]);
  out.EndArray();
  out.Integer("hp", player->hp);
  out.Integer("max_hp", player->maxHp);
  const ChrCtrl* ctrl = player->GetCtrl();
  const ActionCtrl* action = ctrl ? ctrl->actionCtrl : nullptr;
  out.Integer("state_id", action ? action->GetStateId(1) : -1);
  out.EndObject();
}

const bool g_registered = [] {
  AddReportContributor(30, &WriteMap);
  AddReportContributor(40, &WritePlayer);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
