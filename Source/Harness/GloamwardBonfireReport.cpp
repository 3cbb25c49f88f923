// The bonfires' part of the end-of-run report ("bonfires"): for every bonfire condition of
// the event observer, each change of its flame state with the frame that first saw it,
// its level and replenish count and what the bonfire database publishes for it at the
// end; the changes of the local player's bonfire in reach and of the game manager's
// return point, each as [frame, value]. Registered before the program entry; only the
// program links it.
#include <map>
#include <vector>

#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/ZarnEventConditionBonfire.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace {

struct BonfireChange {
  long frame;
  tl_int32 value;
};

struct BonfireRun {
  std::vector<BonfireChange> states;
  tl_int32 level = -1;
  tl_int32 replenishCount = -1;
  tl_float32 reachSq = 0.0f;
  bool usable = false;
  tl_int32 publishedLevel = -1;
};
std::map<tl_int32, BonfireRun> g_bonfires;  // by entity id
std::vector<BonfireChange> g_inReach;
std::vector<BonfireChange> g_returnPoint;

void NoteBonfireChange(std::vector<BonfireChange>& changes, long frame, tl_int32 value) {
  if (changes.empty() || changes.back().value != value) changes.push_back({frame, value});
}

void TrackBonfires(long frame) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const ZarnEventObserver* observer = man ? dynamic_cast<ZarnEventObserver*>(man->observer) : nullptr;
  if (observer) {
    for (ZarnEventCondition* c : observer->GetConditions()) {
      const auto* bonfire = dynamic_cast<const ZarnEventConditionBonfire*>(c);
      if (!bonfire || bonfire->bonfireEntityId < 0) continue;
      BonfireRun& run = g_bonfires[bonfire->bonfireEntityId];
      NoteBonfireChange(run.states, frame, bonfire->effectState);
      run.level = bonfire->bonfireLevel;
      run.replenishCount = bonfire->replenishCount;
      run.reachSq = bonfire->reachSq;
      EventOnlineLinks::BonfireItem item;
      if (EventOnlineLinks::Get().FindBonfire(bonfire->bonfireEntityId, &item)) {
        run.usable = item.usable != 0;
        run.publishedLevel = item.level;
      }
    }
  }
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (const auto* player = chrs ? dynamic_cast<const PlayerIns*>(chrs->localPlayer) : nullptr)
    NoteBonfireChange(g_inReach, frame, player->bonfireInReach);
  if (const GameMan* game = GameMan::GetInstance()) NoteBonfireChange(g_returnPoint, frame, game->returnPointEntityId);
}

void WriteBonfires(ReportWriter& out) {
  out.BeginObject("bonfires");
  out.BeginArray("conditions");
  for (const auto& [entity, run] : g_bonfires) {
    out.BeginObject(nullptr);
    out.Integer("entity", entity);
    WriteFrameValues(out, "effect_states", run.states);
    out.Integer("level", run.level);
    out.Integer("replenish_count", run.replenishCount);
    out.Number("reach_sq", run.reachSq);
    out.Boolean("usable", run.usable);
    out.Integer("published_level", run.publishedLevel);
    out.EndObject();
  }
  out.EndArray();
  WriteFrameValues(out, "player_in_reach", g_inReach);
  WriteFrameValues(out, "return_point", g_returnPoint);
  out.EndObject();
}

const bool g_bonfireReportRegistered = [] {
  AddReportContributor(77, &WriteBonfires);
  AddReportFrameObserver(&TrackBonfires);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
