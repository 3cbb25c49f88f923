// The world services' parts of the report: the rumble bank, the pad's strongest vibration
// over the run, the cues the sound system played, the world's objects with their
// instances, their debris and behaviour changes, the object actions' trigger states and
// the animation chunk cache.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Input/XInput.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldObjActMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {
namespace worldreport {
namespace {

// The strongest motor speeds the first pad was given over the run.
struct PadVibrationPeak {
  long large = 0;
  long small = 0;
  long firstFrame = -1;  // the first frame that found a non-zero speed
};
PadVibrationPeak g_vibration;

void TrackVibration(long frame) {
  int sets = 0;
  const XINPUT_VIBRATION v = XInputLocalGetVibration(0, &sets);
  g_vibration.large = std::max<long>(g_vibration.large, v.wLeftMotorSpeed);
  g_vibration.small = std::max<long>(g_vibration.small, v.wRightMotorSpeed);
  if (g_vibration.firstFrame < 0 && (v.wLeftMotorSpeed || v.wRightMotorSpeed)) g_vibration.firstFrame = frame;
}

// "rumble": the rumble manager's bank (its entries and those with a vibration curve),
// its running rumbles and the first pad's strongest speeds; null without a manager.
void WriteRumble(ReportWriter& out) {
  const RumbleManImp* rumble = RumbleManImp::GetInstance();
  if (!rumble) {
    out.Null("rumble");
    return;
  }
  out.BeginObject("rumble");
  const RumbleBank* bank = rumble->GetBank();
  out.Boolean("bank", bank != nullptr);
  tl_int32 curves = 0;
  out.BeginArray("entries");
  for (tl_int32 i = 0; bank && i < bank->count; ++i) {
    out.Integer(nullptr, bank->entries[i].id);
    if (bank->entries[i].vibrationCurve) ++curves;
  }
  out.EndArray();
  out.Integer("curves", curves);
  out.Integer("running", rumble->GetActiveCount());
  out.Integer("peak_large_motor", g_vibration.large);
  out.Integer("peak_small_motor", g_vibration.small);
  out.Integer("first_vibration_frame", g_vibration.firstFrame);
  out.EndObject();
}

// ---- the cues played

// Every cue the game sound system's play functions started, by name in the order first
// played (the first 32 names): how often, how often the library gave it a handle, and
// the frame of the first play.
struct CuePlayed {
  std::string name;
  long count = 0;
  long handled = 0;
  long firstFrame = -1;
};
// The play functions may be called off the main thread (effects): the record has a lock.
std::mutex g_cuesLock;
std::vector<CuePlayed> g_cuesPlayed;
long g_frame = 0;
constexpr std::size_t kCueNamesKept = 32;

// The area sounds (category "y") apart: the sound system plays an area's cue again when
// the sound thread says it ended, which it does by the machine's clock, so that how often
// they played follows the machine's load ("area_cues_played", counts marked wall-clock).
std::vector<CuePlayed> g_areaCuesPlayed;

void NoteCuePlayed(const TLVC::VCSoundID& id, bool handled) {
  const std::string name = id.GetName() ? id.GetName() : "";
  std::lock_guard<std::mutex> hold(g_cuesLock);
  std::vector<CuePlayed>& list = name.rfind("y", 0) == 0 ? g_areaCuesPlayed : g_cuesPlayed;
  auto at = std::find_if(list.begin(), list.end(), [&](const CuePlayed& c) { return c.name == name; });
  if (at == list.end()) {
    if (list.size() == kCueNamesKept) return;
    list.push_back({name, 0, 0, g_frame});
    at = list.end() - 1;
  }
  ++at->count;
  if (handled) ++at->handled;
}

void TrackFrame(long frame) {
  std::lock_guard<std::mutex> hold(g_cuesLock);
  g_frame = frame;
}

void WriteCues(ReportWriter& out, const char* name, const std::vector<CuePlayed>& list) {
  out.BeginArray(name);
  for (const CuePlayed& c : list) {
    out.BeginObject(nullptr);
    out.Text("cue", c.name);
    out.Integer("count", c.count);
    out.Integer("handled", c.handled);
    out.Integer("first_frame", c.firstFrame);
    out.EndObject();
  }
  out.EndArray();
}

// "cues_played": [{cue, count, handled, first_frame}] (empty while sound is off), the
// area sounds' in "area_cues_played".
void WriteCuesPlayed(ReportWriter& out) {
  std::lock_guard<std::mutex> hold(g_cuesLock);
  WriteCues(out, "cues_played", g_cuesPlayed);
  WriteCues(out, "area_cues_played", g_areaCuesPlayed);
}

// An object's part name (its debug name without the "OBJ:" prefix), in ASCII.
std::string ObjName(const ObjIns* obj) {
  TLTX::TLString name;
  obj->GetDebugName(name);
  std::string text;
  for (tl_wchar c : name) text += c < 0x80 ? static_cast<char>(c) : '?';
  if (text.rfind("OBJ:", 0) == 0) text.erase(0, 4);
  return text;
}

// "objects": every object of the world's object manager by block: its part name, its
// instance state, whether it has a model and an animation control, its physics system's
// bodies (-1 without one) and whether any of them is dynamic (loose debris), whether it
// is broken, and where it stands; null without an object manager.
void WriteObjects(ReportWriter& out) {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (!objects) {
    out.Null("objects");
    return;
  }
  ObjLinks& links = GetObjLinks();
  out.BeginArray("objects");
  for (tl_int32 b = 0; b < objects->GetBlockCount(); ++b) {
    const WorldBlockObj* block = objects->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount(); ++i) {
      const ObjIns* obj = block->GetObjIns(i);
      if (!obj) continue;
      out.BeginObject(nullptr);
      out.Text("name", ObjName(obj));
      out.Integer("block", b);
      out.Integer("instance_state", obj->GetInstanceState());
      const ObjInstanceSet& set = obj->GetInstances();
      out.Boolean("model", set.model != nullptr);
      out.Boolean("anim", set.anim != nullptr);
      out.Integer("bodies", set.physics ? links.GetBodyCount(set.physics) : -1);
      out.Boolean("dynamic_bodies", set.physics && links.HasDynamicBodies(set.physics));
      out.Boolean("breakable", obj->IsBreakable());
      out.Boolean("broken", obj->IsBroken());
      out.Integer("hp", obj->GetHp());
      out.Integer("variant", obj->GetVariant());
      out.Integer("behavior", obj->GetBehavior());
      const Mtx34& placed = obj->GetPosRot();
      out.BeginArray("position");
      for (tl_int32 k = 0; k < 3; ++k) out.Number(nullptr, placed.m[k][3]);
      out.EndArray();
      out.EndObject();
    }
  }
  out.EndArray();
}

// Each frame: the object manager's debris count of the last physics step (its changes,
// the first 64, and its peak), and every object's behaviour (its changes with the body
// count and the model's world box at the change, the first 64).
struct BehaviorChange {
  long frame;
  std::string name;
  tl_int32 behavior;
  tl_int32 bodies;
  bool dynamic;
  bool broken;
  float centre[3];
  float half[3];
};
struct BehaviorSeen {
  const ObjIns* obj;
  tl_int32 behavior;
};
std::vector<BehaviorSeen> g_behaviorSeen;
std::vector<BehaviorChange> g_behaviorChanges;
std::vector<std::pair<long, tl_int32>> g_debrisCounts;
tl_int32 g_debrisPeak = 0, g_debrisSeen = 0, g_debrisLevelPeak = 0;
constexpr std::size_t kDebrisChangesKept = 64;

void TrackDebris(long frame) {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (!objects) {
    g_behaviorSeen.clear();
    return;
  }
  const tl_int32 count = objects->GetPreviousDebrisCount();
  if (count != g_debrisSeen && g_debrisCounts.size() < kDebrisChangesKept) g_debrisCounts.push_back({frame, count});
  g_debrisSeen = count;
  g_debrisPeak = std::max(g_debrisPeak, count);
  g_debrisLevelPeak = std::max(g_debrisLevelPeak, objects->GetDebrisLevel());
  ObjLinks& links = GetObjLinks();
  // Only the objects present now are kept: one that went is forgotten, so that a later
  // object made at its address counts as new, not as a change of the old one.
  std::vector<BehaviorSeen> present;
  for (tl_int32 b = 0; b < objects->GetBlockCount(); ++b) {
    const WorldBlockObj* block = objects->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount(); ++i) {
      const ObjIns* obj = block->GetObjIns(i);
      if (obj) present.push_back({obj, 0});
    }
  }
  std::vector<BehaviorSeen> kept;
  for (const BehaviorSeen& seen : g_behaviorSeen) {
    if (std::any_of(present.begin(), present.end(), [&](const BehaviorSeen& p) { return p.obj == seen.obj; }))
      kept.push_back(seen);
  }
  g_behaviorSeen.swap(kept);
  for (tl_int32 b = 0; b < objects->GetBlockCount(); ++b) {
    const WorldBlockObj* block = objects->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount(); ++i) {
      const ObjIns* obj = block->GetObjIns(i);
      if (!obj) continue;
      auto at = std::find_if(g_behaviorSeen.begin(), g_behaviorSeen.end(),
                             [&](const BehaviorSeen& s) { return s.obj == obj; });
      if (at == g_behaviorSeen.end()) {
        g_behaviorSeen.push_back({obj, obj->GetBehavior()});
        continue;
      }
      if (at->behavior == obj->GetBehavior()) continue;
      at->behavior = obj->GetBehavior();
      if (g_behaviorChanges.size() >= kDebrisChangesKept) continue;
      const ObjInstanceSet& set = obj->GetInstances();
      BehaviorChange c = {frame, ObjName(obj), obj->GetBehavior(), set.physics ? links.GetBodyCount(set.physics) : -1,
                          set.physics && links.HasDynamicBodies(set.physics), obj->IsBroken(), {}, {}};
      Vec4 centre{}, half{};
      if (set.model && links.GetModelBounds(set.model, &centre, &half)) {
        c.centre[0] = centre.x, c.centre[1] = centre.y, c.centre[2] = centre.z;
        c.half[0] = half.x, c.half[1] = half.y, c.half[2] = half.z;
      }
      g_behaviorChanges.push_back(c);
    }
  }
}

// "object_debris": the debris count's changes ([frame, count]) and peak, the highest
// debris level, and the objects' behaviour changes (frame, name, behaviour, bodies, any
// dynamic, broken, the model's world box); null without an object manager.
void WriteDebris(ReportWriter& out) {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (!objects) {
    out.Null("object_debris");
    return;
  }
  out.BeginObject("object_debris");
  out.Integer("peak_count", g_debrisPeak);
  out.Integer("peak_level", g_debrisLevelPeak);
  out.BeginArray("counts");
  for (const auto& c : g_debrisCounts) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.first);
    out.Integer(nullptr, c.second);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("behaviors");
  for (const BehaviorChange& c : g_behaviorChanges) {
    out.BeginObject(nullptr);
    out.Integer("frame", c.frame);
    out.Text("name", c.name);
    out.Integer("behavior", c.behavior);
    out.Integer("bodies", c.bodies);
    out.Boolean("dynamic_bodies", c.dynamic);
    out.Boolean("broken", c.broken);
    out.BeginArray("centre");
    for (float v : c.centre) out.Number(nullptr, v);
    out.EndArray();
    out.BeginArray("half");
    for (float v : c.half) out.Number(nullptr, v);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// ---- the animation chunk cache

// "animation_chunk_cache": whether the animation layer samples through the physics
// manager's cache, and the cache's chunks held, hits, misses (chunks decompressed) and
// flushes; null without a physics manager or cache.
void WriteChunkCache(ReportWriter& out) {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  hkaDefaultChunkCache* cache = physics ? physics->GetChunkCache() : nullptr;
  if (!cache) {
    out.Null("animation_chunk_cache");
    return;
  }
  out.BeginObject("animation_chunk_cache");
  out.Boolean("animation_layer", GetAnimChunkCache() == cache);
  out.Integer("chunks", cache->getNumChunks());
  out.Integer("hits", cache->getHits());
  out.Integer("misses", cache->getMisses());
  out.Integer("flushes", cache->getFlushes());
  out.EndObject();
}

// The object actions' trigger states as each frame starts: a change of a record's state
// (block slot, record index) is kept with its frame, the first 64 of the run.
struct ObjActSeen {
  tl_int32 block;
  tl_int32 record;
  tl_int32 state;
};
struct ObjActChange {
  long frame;
  ObjActSeen seen;
};
std::vector<ObjActSeen> g_objActSeen;
std::vector<ObjActChange> g_objActChanges;
constexpr std::size_t kObjActChangesKept = 64;

void TrackObjActs(long frame) {
  WorldObjActManImpl* man = WorldObjActManImpl::GetInstance();
  for (tl_int32 b = 0; man && b < man->GetBlockCount(); ++b) {
    const WorldBlockObjAct* block = man->GetBlockPart(b);
    for (tl_int32 i = 0; block && i < block->GetRecordCount(); ++i) {
      const ObjActSeen now = {b, i, block->GetRecord(i)->TriggerState};
      auto at = std::find_if(g_objActSeen.begin(), g_objActSeen.end(),
                             [&](const ObjActSeen& s) { return s.block == b && s.record == i; });
      if (at == g_objActSeen.end()) {
        g_objActSeen.push_back(now);
      } else if (at->state != now.state) {
        at->state = now.state;
        if (g_objActChanges.size() < kObjActChangesKept) g_objActChanges.push_back({frame, now});
      }
    }
  }
}

// "object_actions": the object action manager's records by block (index, state kind, place
// in its door group, trigger state, event flag and whether it is on, prompt text) and the
// changes of their trigger states over the run (frame, block, record, state); null
// without a manager.
void WriteObjActs(ReportWriter& out) {
  WorldObjActManImpl* man = WorldObjActManImpl::GetInstance();
  if (!man) {
    out.Null("object_actions");
    return;
  }
  ObjActLinks& links = GetObjActLinks();
  out.BeginObject("object_actions");
  out.BeginArray("records");
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    const WorldBlockObjAct* block = man->GetBlockPart(b);
    for (tl_int32 i = 0; block && i < block->GetRecordCount(); ++i) {
      const ObjActInfo* r = block->GetRecord(i);
      const tl_int32 flag = r->state ? r->state->GetEventFlagId() : -1;
      out.BeginObject(nullptr);
      out.Integer("block", b);
      out.Integer("index", i);
      out.Integer("kind", r->state ? r->state->GetKind() : -1);
      out.Integer("rel", r->relIdx);
      out.Text("state", GetObjActTriggerStateName(r->TriggerState));
      out.Integer("flag", flag);
      out.Boolean("flag_on", flag != -1 && links.HasEventFlagStore() && links.GetEventFlag(flag));
      out.Integer("prompt", r->state ? r->state->GetPromptMessageId() : -1);
      out.EndObject();
    }
  }
  out.EndArray();
  out.BeginArray("changes");
  for (const ObjActChange& c : g_objActChanges) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, c.frame);
    out.Integer(nullptr, c.seen.block);
    out.Integer(nullptr, c.seen.record);
    out.Text(nullptr, GetObjActTriggerStateName(c.seen.state));
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_worldReportRegistered = [] {
  AddReportContributor(55, 1, &WriteObjects);
  AddReportContributor(56, 1, &WriteObjActs);
  AddReportFrameObserver(&TrackObjActs);
  AddReportFrameObserver(&TrackDebris);
  AddReportContributor(57, 1, &WriteDebris);
  AddReportContributor(58, 1, &WriteChunkCache);
  AddReportContributor(65, 1, &WriteRumble);
  AddReportFrameObserver(&TrackVibration);
  ZarnSoundSystem::SetPlayObserver(&NoteCuePlayed);
  MarkReportFieldWallClock("area_cues_played[].count");
  MarkReportFieldWallClock("area_cues_played[].handled");
  AddReportFrameObserver(&TrackFrame);
  AddReportContributor(66, 1, &WriteCuesPlayed);
  return true;
}();

}  // namespace
}  // namespace worldreport
}  // namespace NS_ZARN
