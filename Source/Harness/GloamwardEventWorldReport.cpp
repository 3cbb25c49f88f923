// The event world methods' part of the end-of-run report ("map_changes"): every raise of
// the game manager's map-change request seen during the run, with the first frame it was
// seen, the destination map id and the arrival point it named, and the first frame after
// it on which the local player stood in a visit of that map again (-1 before), with its
// position then. Registered before the program entry; only the program links it.
#include <vector>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace {

struct MapChange {
  long frame = -1;
  tl_int32 mapId = -1;
  tl_int32 pointId = -1;
  long arrivalFrame = -1;
  tl_float32 arrival[3] = {0, 0, 0};
};
std::vector<MapChange> g_changes;
bool g_raised = false;
const PlayerIns* g_playerAtRequest = nullptr;
// The player of the visit the request ended has gone since (a later one may reuse its place).
bool g_playerGone = false;

void TrackMapChanges(long frame) {
  const GameMan* game = GameMan::GetInstance();
  const bool raised = game && game->warpRequested != 0;
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  if (raised && !g_raised) {
    MapChange change;
    change.frame = frame;
    change.mapId = game->mapUid;
    change.pointId = game->startEntityId;
    g_changes.push_back(change);
    g_playerAtRequest = player;
    g_playerGone = false;
  }
  g_raised = raised;
  if (!player) g_playerGone = true;
  if (g_changes.empty() || g_changes.back().arrivalFrame >= 0 || raised) return;
  // The new visit's player: a field area of the destination's world with a player in it.
  const FieldArea* area = FieldArea::GetInstance();
  const WorldRes* world = area ? area->GetWorld() : nullptr;
  if (!player || (player == g_playerAtRequest && !g_playerGone) || !world) return;
  MapChange& change = g_changes.back();
  if (static_cast<tl_int32>(world->GetCurrentMapId()) != change.mapId) return;
  tl_float32 p[4] = {0, 0, 0, 1};
  player->GetPhysicsPosition(p);
  change.arrivalFrame = frame;
  for (int i = 0; i < 3; ++i) change.arrival[i] = p[i];
}

void WriteMapChanges(ReportWriter& out) {
  out.BeginArray("map_changes");
  for (const MapChange& c : g_changes) {
    out.BeginObject(nullptr);
    out.Integer("frame", c.frame);
    out.Integer("map", c.mapId);
    out.Integer("point", c.pointId);
    out.Integer("arrival_frame", c.arrivalFrame);
    out.BeginArray("arrival_position");
    for (int i = 0; i < 3; ++i) out.Number(nullptr, c.arrival[i]);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
}

const bool g_mapChangeReportRegistered = [] {
  AddReportContributor(76, &WriteMapChanges);
  AddReportFrameObserver(&TrackMapChanges);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
