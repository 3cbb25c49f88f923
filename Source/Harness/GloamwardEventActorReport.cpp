// The event methods' part of the end-of-run report ("event_actors"): for every character
// of the active blocks' event entity id tables, the first frame it held an event
// animation and that animation's id, whether it still holds one at the end, and every
// special effect it took during the run with the first frame it was seen (effects already
// held when the character was first seen are left out), and the four event requests of
// its AI think at the end (null without a think), and its update level, omission lock and
// event-generate bit and its position at the end. Registered before the program entry;
// only the program links it.
#include <map>
#include <vector>

#include "Source/Ai/AiThink.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace {

struct ActorRun {
  tl_int32 entityId = -1;
  long eventAnimFrame = -1;
  tl_int32 eventAnimId = -1;
  bool eventAnimAtEnd = false;
  bool hasThink = false;
  tl_int32 skipLevel = 0;
  bool omissionLock = false;
  bool eventGenerate = false;
  tl_float32 position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 requests[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  std::vector<tl_int32> initialEffects;
  std::vector<std::pair<tl_int32, long>> effects;  // effect id, first frame
};
std::map<tl_int32, ActorRun> g_actors;  // by event entity id

bool Contains(const std::vector<tl_int32>& ids, tl_int32 id) {
  for (tl_int32 v : ids) {
    if (v == id) return true;
  }
  return false;
}

void TrackActor(tl_int32 id, ChrIns& chr, long frame) {
  const bool fresh = g_actors.find(id) == g_actors.end();
  ActorRun& run = g_actors[id];
  run.entityId = id;
  const bool held = chr.HasEventAnimation();
  if (held && run.eventAnimFrame < 0) {
    run.eventAnimFrame = frame;
    run.eventAnimId = chr.GetEventAnimHandleId();
  }
  run.eventAnimAtEnd = held;
  run.skipLevel = chr.skipLevel;
  run.omissionLock = (chr.stateFlags & 0x01) != 0;
  run.eventGenerate = (chr.stateFlags3 & 0x10) != 0;
  chr.GetPosition(run.position);
  const AiThink* think = GetAiThinkOfChrIns(&chr);
  run.hasThink = think != nullptr;
  for (int i = 0; think && i < 4; ++i) run.requests[i] = think->eventRequest[i];
  const SpecialEffect* list = chr.GetSpecialEffect();
  for (const SpecialEffectEntry* e = list ? list->GetHead() : nullptr; e; e = e->next) {
    if (fresh) {
      run.initialEffects.push_back(e->effectId);
      continue;
    }
    if (Contains(run.initialEffects, e->effectId)) continue;
    bool seen = false;
    for (const auto& [effect, first] : run.effects) seen = seen || effect == e->effectId;
    if (!seen) run.effects.push_back({e->effectId, frame});
  }
}

void TrackActors(long frame) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (!chrs) return;
  for (tl_int32 b = 0; b < chrs->activeBlockCount; ++b) {
    const WorldBlockChr* block = chrs->activeBlocks[b];
    for (tl_int32 i = 0; block && i < block->entityIdCount; ++i) {
      if (ChrIns* chr = chrs->GetChrInsByHandle(block->entityIds[i].handle)) {
        TrackActor(block->entityIds[i].id, *chr, frame);
      }
    }
  }
}

void WriteActors(ReportWriter& out) {
  out.BeginArray("event_actors");
  for (const auto& [id, run] : g_actors) {
    out.BeginObject(nullptr);
    out.Integer("entity", id);
    out.Integer("event_animation_frame", run.eventAnimFrame);
    out.Integer("event_animation", run.eventAnimId);
    out.Boolean("event_animation_at_end", run.eventAnimAtEnd);
    out.Integer("skip_level", run.skipLevel);
    out.Boolean("omission_lock", run.omissionLock);
    out.Boolean("event_generate", run.eventGenerate);
    out.BeginArray("position");
    for (int k = 0; k < 3; ++k) out.Number(nullptr, run.position[k]);
    out.EndArray();
    if (run.hasThink) {
      out.BeginArray("event_requests");
      for (tl_float32 v : run.requests) out.Number(nullptr, v);
      out.EndArray();
    } else {
      out.Null("event_requests");
    }
    out.BeginArray("effects");
    for (const auto& [effect, first] : run.effects) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, effect);
      out.Integer(nullptr, first);
      out.EndArray();
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
}

const bool g_actorReportRegistered = [] {
  AddReportContributor(74, &WriteActors);
  AddReportFrameObserver(&TrackActors);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
