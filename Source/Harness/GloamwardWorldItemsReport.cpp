// The world's items, questions and signs in the report: the "world_items" object: every
// map item that lay in the world during the run (its list, owner handle, where it lay when
// first seen, its lines, the frames it was first and last seen: last -1 while it still
// lies at the end); every change of the general dialog's request (the type in menu state
// 17, its body id and its answer) and of the sign display's state (menu state 32); and the
// frame each of the sample's world flags came on (the event's question answered yes, the
// locked door open), -1 while off; and every change of the bell variant's group (its map
// pieces with the event show bit, its collisions enabled).
#include <map>
#include <vector>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {
namespace worlditemsreport {
namespace {

struct Seen {
  tl_int32 kind = 0, owner = -1;
  tl_float32 position[3] = {};
  MapItemContents contents;
  long first = -1, last = -1;
  bool present = false;
};
std::map<tl_int32, Seen> g_items;

struct DialogChange {
  long frame;
  tl_int32 type, mainId, answer;
};
std::vector<DialogChange> g_dialogs;
std::vector<std::pair<long, tl_int32>> g_signStates;

// The sample's flags: its question's yes (11000541) and the locked door (11000161).
constexpr tl_int32 kWatchedFlags[] = {11000541, 11000161};
long g_flagOn[2] = {-1, -1};

// The bell's group: the frame, its map pieces, those with the event show bit, its
// collisions and those enabled.
constexpr tl_int32 kBellGroup = 1000550;
struct GroupState {
  long frame;
  tl_int32 parts, partsShown, hits, hitsEnabled;
};
std::vector<GroupState> g_bellGroup;

void ObserveGroup(long frame) {
  GroupState now{frame, 0, 0, 0, 0};
  std::vector<tl_int32> handles;
  if (WorldMapManImp* parts = WorldMapManImp::GetInstance()) {
    parts->CollectHandlesByEntityId(kBellGroup, handles);
    for (tl_int32 h : handles) {
      if (const MapIns* ins = parts->GetMapInsByHandle(h)) {
        ++now.parts;
        if (ins->show & kMapShowEvent) ++now.partsShown;
      }
    }
  }
  handles.clear();
  if (WorldHitManImp* hits = WorldHitManImp::GetInstance()) {
    hits->CollectHandlesByEntityId(kBellGroup, handles);
    for (tl_int32 h : handles) {
      if (const HitIns* hit = hits->GetInsByHandle(h)) {
        ++now.hits;
        if (hit->IsEnabled()) ++now.hitsEnabled;
      }
    }
  }
  const GroupState* last = g_bellGroup.empty() ? nullptr : &g_bellGroup.back();
  if ((!last || last->parts != now.parts || last->partsShown != now.partsShown || last->hits != now.hits ||
       last->hitsEnabled != now.hitsEnabled) &&
      g_bellGroup.size() < 64)
    g_bellGroup.push_back(now);
}

void Observe(long frame) {
  ObserveGroup(frame);
  if (const MapItemManImpl* items = MapItemManImpl::GetInstance()) {
    for (auto& [key, seen] : g_items) seen.present = false;
    for (tl_int32 kind = 1; kind <= 4; ++kind) {
      for (const MapItemEntry* e = items->GetListHead(kind); e; e = e->next) {
        Seen& seen = g_items[e->record.key];
        if (seen.first < 0) {
          if (g_items.size() > 64) break;
          seen.first = frame;
          seen.kind = kind;
          seen.owner = e->record.owner;
          for (int c = 0; c < 3; ++c) seen.position[c] = e->record.position[c];
          seen.contents = e->record.contents;
        }
        seen.last = frame;
        seen.present = true;
      }
    }
  }
  if (const MenuMan* menu = MenuMan::GetInstance()) {
    const GenDlgCtrl& dialog = GenDlgCtrl::Get();
    const DialogChange now{frame, menu->GetState(17), dialog.UI_MainID, dialog.Result_ButtonID};
    const DialogChange* last = g_dialogs.empty() ? nullptr : &g_dialogs.back();
    if ((!last || last->type != now.type || last->mainId != now.mainId || last->answer != now.answer) &&
        g_dialogs.size() < 128)
      g_dialogs.push_back(now);
    const tl_int32 sign = menu->GetState(32);
    if ((g_signStates.empty() ? 0 : g_signStates.back().second) != sign && g_signStates.size() < 64)
      g_signStates.push_back({frame, sign});
  }
  if (ZarnEventFlagManImp::GetInstance()) {
    for (int f = 0; f < 2; ++f)
      if (g_flagOn[f] < 0 && ZarnEventFlagManImp::GetEventFlagOfStore(kWatchedFlags[f])) g_flagOn[f] = frame;
  }
}

void Write(ReportWriter& out) {
  out.BeginObject("world_items");
  out.BeginArray("items");
  for (const auto& [key, seen] : g_items) {
    out.BeginObject(nullptr);
    out.Integer("key", key);
    out.Integer("kind", seen.kind);
    out.Integer("owner", seen.owner);
    out.BeginArray("position");
    for (tl_float32 v : seen.position) out.Number(nullptr, v);
    out.EndArray();
    out.BeginArray("lines");
    for (tl_int32 l = 0; l < seen.contents.lineCount && l < 8; ++l) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, static_cast<tl_uint32>(seen.contents.lines[l].packedId));
      out.Integer(nullptr, seen.contents.lines[l].count);
      out.EndArray();
    }
    out.EndArray();
    out.Integer("first_frame", seen.first);
    out.Integer("last_frame", seen.present ? -1 : seen.last);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("dialogs");
  for (const DialogChange& d : g_dialogs) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, d.frame);
    out.Integer(nullptr, d.type);
    out.Integer(nullptr, d.mainId);
    out.Integer(nullptr, d.answer);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("sign_states");
  for (const auto& [frame, state] : g_signStates) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, state);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("flags_on");
  for (int f = 0; f < 2; ++f) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, kWatchedFlags[f]);
    out.Integer(nullptr, g_flagOn[f]);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("bell_group");
  for (const GroupState& g : g_bellGroup) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, g.frame);
    out.Integer(nullptr, g.parts);
    out.Integer(nullptr, g.partsShown);
    out.Integer(nullptr, g.hits);
    out.Integer(nullptr, g.hitsEnabled);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(89, &Write);
  return true;
}();

}  // namespace
}  // namespace worlditemsreport
}  // namespace NS_ZARN
