// The event files' part of the end-of-run report: the files whose events were started (by
// map id, -1 the common file), the instance list's counts and its running instances with
// their instruction counters, and over the run, for every instance seen whose end sets a
// flag (event id of at least 99, slot of at least 0), the frame it was first seen and the
// frame its flag went on; and for every region of the event observer, the first frame the
// local player stood inside it (the point the region-side test reads); the frames at which
// such an instance came back after it had gone (a restart or the events' reload), the
// frames of the list's reloads and the world character reset's states as they changed;
// the wait messages of the session (kind 47) the list took and refused, and the frames at
// which it took them; and the action rows (banks 2000 and above) that ran, each (bank, index, event) once with
// the frame it first ran and how often: a flag row with its flags' states right after it
// (at most 32), a character row with its character's position right after it and at the
// end of the frame after (a warp takes effect in the character's own update), a prefetch
// row with its number and whether the prefetch step has served it by the end.
// Registered before the program entry; only the program links it.
#include <map>
#include <vector>

#include "Source/Event/EmevdInstructions.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/PrefetchFileStep.h"

namespace NS_ZARN {

namespace {

struct Completion {
  tl_int32 eventId = 0;
  tl_int32 slot = 0;
  tl_int32 mapId = 0;
  long firstSeenFrame = -1;
  long flagFrame = -1;
  bool flagBeforeSeen = false;
  // The last frame it was seen; the frames it appeared again after it had gone.
  long lastSeenFrame = -1;
  std::vector<long> returnFrames;
};

struct EventRun {
  long firstUpdateFrame = -1;
  // By completion flag, in the order first seen.
  std::map<tl_int64, size_t> byFlag;
  std::vector<std::pair<tl_int64, Completion>> completions;
  // Region entity id -> first frame with the local player inside.
  std::map<tl_int32, long> regionEntered;
  // The list's count of taken wait messages last seen, and the frames it grew at.
  const EmkEventInsList* syncList = nullptr;
  tl_int32 syncTaken = 0;
  std::vector<long> syncFrames;
  tl_int32 reloads = 0;
  std::vector<long> reloadFrames;
  tl_int32 resetState = 0;
  std::vector<std::pair<long, tl_int32>> resetStates;
};
EventRun g_eventRun;

struct ActionRow {
  tl_int32 bank = 0, index = 0, eventId = 0;
  long frame = -1;
  tl_int32 count = 0;
  std::vector<bool> flags;
  tl_int32 chr = -1;
  Vec4 position = {0, 0, 0, 1};
  bool settled = false;
  Vec4 settledPosition = {0, 0, 0, 1};
  // The number a prefetch row asked for (-1: not one).
  tl_int32 prefetch = -1;
};
std::vector<ActionRow> g_actionRows;
long g_lastFrame = -1;

void NoteActionRow(const ZarnEmkEventIns& ins, tl_int32 bank, tl_int32 index, const tl_uint8* args, tl_uint32 size) {
  if (bank < 2000) return;
  for (ActionRow& row : g_actionRows) {
    if (row.bank == bank && row.index == index && row.eventId == ins.GetEventId()) {
      ++row.count;
      return;
    }
  }
  ActionRow row;
  row.bank = bank, row.index = index, row.eventId = ins.GetEventId();
  row.frame = g_lastFrame + 1;
  row.count = 1;
  if (bank == 2003 && (index == 2 || index == 22) && size >= 8) {
    const tl_int32 first = EmevdArgI32(args, 0);
    const tl_int32 last = index == 2 ? first : EmevdArgI32(args, 4);
    for (tl_int64 id = first; id <= last && id < static_cast<tl_int64>(first) + 32; ++id) {
      row.flags.push_back(ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(id)));
    }
  }
  if (bank == 2000 && index == 4 && size >= 4) row.prefetch = EmevdArgI32(args, 0);
  if (bank == 2004 && size >= 4) {
    row.chr = ins.ResolveEntity(EmevdArgI32(args, 0));
    const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(row.chr);
    if (chr.exists) row.position = chr.position;
  }
  g_actionRows.push_back(row);
}

void TrackInstances(const EmkEventInsList& list, long frame) {
  for (const std::vector<ZarnEventIns*>* instances : {&list.GetRunning(), &list.GetPending()}) {
    for (const ZarnEventIns* instance : *instances) {
      if (instance->GetEventId() < 99 || instance->GetSlot() < 0) continue;
      const tl_int64 flag = static_cast<tl_int64>(instance->GetEventId()) + instance->GetSlot();
      const auto known = g_eventRun.byFlag.find(flag);
      if (known != g_eventRun.byFlag.end()) {
        Completion& c = g_eventRun.completions[known->second].second;
        if (c.lastSeenFrame < frame - 1) c.returnFrames.push_back(frame);
        c.lastSeenFrame = frame;
        continue;
      }
      Completion c;
      c.eventId = instance->GetEventId();
      c.slot = instance->GetSlot();
      c.mapId = instance->GetMapId();
      c.firstSeenFrame = frame;
      c.lastSeenFrame = frame;
      c.flagBeforeSeen = flag <= 0x7FFFFFFF && ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(flag));
      g_eventRun.byFlag[flag] = g_eventRun.completions.size();
      g_eventRun.completions.push_back({flag, c});
    }
  }
  for (auto& [flag, c] : g_eventRun.completions) {
    if (c.flagFrame < 0 && flag <= 0x7FFFFFFF && ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(flag))) {
      c.flagFrame = frame;
    }
  }
}

void TrackRegions(long frame) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const ZarnEventObserver* observer = man ? dynamic_cast<const ZarnEventObserver*>(man->observer) : nullptr;
  if (!observer) return;
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(EntityIdProxy::kLocalPlayer);
  for (const auto& [id, region] : observer->GetRegions()) {
    auto it = g_eventRun.regionEntered.find(id);
    if (it == g_eventRun.regionEntered.end()) it = g_eventRun.regionEntered.emplace(id, -1).first;
    if (it->second < 0 && player.exists && EventRegionContains(region, player.position)) it->second = frame;
  }
}

void TrackEvents(long frame) {
  g_lastFrame = frame;
  for (ActionRow& row : g_actionRows) {
    if (row.chr == -1 || row.settled || frame < row.frame + 2) continue;
    row.settled = true;
    const EventConditionLinks::Chr chr = EventConditionLinks::Get().GetChr(row.chr);
    if (chr.exists) row.settledPosition = chr.position;
  }
  const EmkEventInsList* list = EmkEventInsList::GetInstance();
  if (!list) return;
  if (g_eventRun.firstUpdateFrame < 0 && list->debug.updates > 0) g_eventRun.firstUpdateFrame = frame;
  TrackInstances(*list, frame);
  TrackRegions(frame);
  if (list != g_eventRun.syncList || list->debug.messagesTaken < g_eventRun.syncTaken) {
    g_eventRun.syncList = list;
    g_eventRun.syncTaken = 0;
  }
  if (list->debug.messagesTaken > g_eventRun.syncTaken) {
    g_eventRun.syncTaken = list->debug.messagesTaken;
    g_eventRun.syncFrames.push_back(frame);
  }
  if (list->debug.reloads != g_eventRun.reloads) {
    g_eventRun.reloads = list->debug.reloads;
    g_eventRun.reloadFrames.push_back(frame);
  }
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const tl_int32 reset = chrs ? chrs->resetState : 0;
  if (reset != g_eventRun.resetState) {
    g_eventRun.resetState = reset;
    g_eventRun.resetStates.push_back({frame, reset});
  }
}

// "event_files": null without an instance list.
void WriteEvents(ReportWriter& out) {
  const EmkEventInsList* list = EmkEventInsList::GetInstance();
  if (!list) {
    out.Null("event_files");
    return;
  }
  out.BeginObject("event_files");
  out.BeginArray("started_files");
  for (const auto& file : list->GetStartedFiles()) out.Integer(nullptr, file.first);
  out.EndArray();
  out.Integer("updates", list->debug.updates);
  out.Integer("created", list->debug.created);
  out.Integer("deleted", list->debug.deleted);
  out.Integer("first_update_frame", g_eventRun.firstUpdateFrame);
  out.Integer("sync_messages_taken", list->debug.messagesTaken);
  out.Integer("sync_messages_refused", list->debug.messagesRefused);
  out.BeginArray("sync_message_frames");
  for (long f : g_eventRun.syncFrames) out.Integer(nullptr, f);
  out.EndArray();
  out.BeginArray("running");
  for (const ZarnEventIns* instance : list->GetRunning()) {
    out.BeginObject(nullptr);
    out.Integer("event", instance->GetEventId());
    out.Integer("slot", instance->GetSlot());
    out.Integer("map", instance->GetMapId());
    const ZarnEmkEventIns* file = dynamic_cast<const ZarnEmkEventIns*>(instance);
    out.Integer("counter", file ? file->GetProgramCounter() : -1);
    out.Boolean("ended", instance->IsEnded());
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("completions");
  for (const auto& [flag, c] : g_eventRun.completions) {
    out.BeginObject(nullptr);
    out.Integer("flag", flag);
    out.Integer("event", c.eventId);
    out.Integer("slot", c.slot);
    out.Integer("map", c.mapId);
    out.Integer("first_seen_frame", c.firstSeenFrame);
    out.Integer("flag_frame", c.flagFrame);
    out.Boolean("flag_before_seen", c.flagBeforeSeen);
    out.BeginArray("return_frames");
    for (long f : c.returnFrames) out.Integer(nullptr, f);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("regions");
  for (const auto& [id, frame] : g_eventRun.regionEntered) {
    out.BeginObject(nullptr);
    out.Integer("id", id);
    out.Integer("player_inside_frame", frame);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("action_rows");
  for (const ActionRow& row : g_actionRows) {
    out.BeginObject(nullptr);
    out.Integer("bank", row.bank);
    out.Integer("index", row.index);
    out.Integer("event", row.eventId);
    out.Integer("frame", row.frame);
    out.Integer("count", row.count);
    out.BeginArray("flags");
    for (bool on : row.flags) out.Boolean(nullptr, on);
    out.EndArray();
    out.Integer("chr", row.chr);
    if (row.prefetch >= 0) {
      const PrefetchFileStep* prefetch = PrefetchFileStep::GetCurrent();
      out.Integer("prefetch", row.prefetch);
      out.Boolean("prefetch_served", prefetch && prefetch->HasServed(row.prefetch));
    }
    out.BeginArray("position");
    for (tl_float32 v : {row.position.x, row.position.y, row.position.z}) out.Number(nullptr, v);
    out.EndArray();
    out.BeginArray("next_frame_position");
    for (tl_float32 v : {row.settledPosition.x, row.settledPosition.y, row.settledPosition.z}) out.Number(nullptr, v);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("reload_frames");
  for (long f : g_eventRun.reloadFrames) out.Integer(nullptr, f);
  out.EndArray();
  out.BeginArray("reset_states");
  for (const auto& [f, state] : g_eventRun.resetStates) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, f);
    out.Integer(nullptr, state);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_eventReportRegistered = [] {
  AddReportContributor(71, &WriteEvents);
  AddReportFrameObserver(&TrackEvents);
  SetEmevdRowListener(&NoteActionRow);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
