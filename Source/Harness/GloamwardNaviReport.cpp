// The navigation's part of the report: the "navigation" object: the visit's path search
// service, a search over the navigation mesh of the block the player stands in, the world
// navigation mesh manager's blocks and their joins, the characters' places on the meshes
// and an agent path planned across the two sample blocks.
#include <string>
#include <vector>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Navi/WorldNvmMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/FieldFlowHooks.h"

namespace NS_ZARN {
namespace {

// The first navigation mesh entry of the first block whose mesh binder is loaded.
const NvmHolder* FindBlockMesh(std::string* block) {
  const FieldFlowHooks* field = GetFieldFlowHooks();
  WorldRes* world = field ? field->getWorld() : nullptr;
  for (tl_int32 i = 0; world && i < world->GetBlockResCount(); ++i) {
    const WorldBlockRes* res = world->GetBlockRes(i);
    const NvmbndFileCap* binder = res ? static_cast<const NvmbndFileCap*>(res->GetNvmbndCap()) : nullptr;
    if (!binder || !binder->IsComplete()) continue;
    const NvmResCap* nvm = binder->GetResource(0);
    const NvmHolder* holder = nvm ? nvm->GetHolder() : nullptr;
    if (!holder || !holder->copy) continue;
    if (block) *block = std::to_string(i);
    return holder;
  }
  return nullptr;
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// "world": every block record of the world navigation mesh manager with its state, build
// stage, parts and gates (the dynamic ones among them).
void WriteWorldBlocks(ReportWriter& out, const WorldNvmManImpl& man) {
  out.BeginObject("world");
  tl_int32 dynamic = 0;
  out.BeginArray("blocks");
  for (tl_int32 i = 0; i < man.GetBlockCount(); ++i) {
    const WorldBlockNvm* b = man.GetBlockNvm(i);
    out.BeginObject(nullptr);
    out.Integer("index", i);
    out.Integer("state", b->GetState());
    out.Integer("stage", b->GetBuildStage());
    out.Boolean("built", b->IsBuilt());
    out.Boolean("single_part", b->IsSinglePartMap());
    out.BeginArray("parts");
    for (tl_int32 k = 0; k < b->GetMeshPartCount(); ++k) {
      const NaviMeshParts* m = b->GetMeshPart(k);
      out.Text(nullptr, m ? Narrow(m->GetName()) : "");
    }
    out.EndArray();
    const GateConnection* g = b->GetGateConnection();
    tl_int32 gates = 0, own = 0;
    for (tl_int32 k = 0; g && k < g->GetGateCount(); ++k) {
      const GateNode* n = g->GetGate(k);
      if (n->dynamic && !n->IsDummy()) ++gates;
      if (!n->dynamic && !n->IsDummy()) ++own;
    }
    dynamic += gates;
    out.Integer("gates", own);
    out.Integer("dynamic_gates", gates);
    out.Integer("edges", g ? g->GetEdgeCount() : 0);
    // The node banks of its parts (the doors' nodes): entity id, triangle count and how
    // many of them carry the door bit (set while the door is closed) and the blocked bit
    // (set by the event files by the bank's entity id).
    out.BeginArray("node_banks");
    for (tl_int32 k = 0; k < b->GetMeshPartCount(); ++k) {
      const NaviMeshParts* m = b->GetMeshPart(k);
      NvmBank bank;
      for (tl_uint32 n = 0; m && m->GetMesh().ReadBank(n, &bank); ++n) {
        tl_int32 door = 0, blocked = 0;
        for (tl_int32 t = 0; t < bank.numNode; ++t) {
          tl_uint32 flags = 0;
          if (!m->GetNodeFlags(m->GetMesh().GetBankNode(bank, t), &flags)) continue;
          if (flags & NvmFlag::kDoor) ++door;
          if (flags & NvmFlag::kBlocked) ++blocked;
        }
        out.BeginObject(nullptr);
        out.Text("part", Narrow(m->GetName()));
        out.Integer("entity", bank.entityId);
        out.Integer("nodes", bank.numNode);
        out.Integer("door_nodes", door);
        out.Integer("blocked_nodes", blocked);
        out.EndObject();
      }
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.Integer("dynamic_gates", dynamic);
  // The part the background reading finds the player in.
  const FieldArea* area = FieldArea::GetInstance();
  const WorldBackRead* backRead = area ? area->GetBackRead() : nullptr;
  const NaviPart* current = backRead ? backRead->GetCurrentPart() : nullptr;
  if (current) {
    out.BeginObject("back_read_part");
    out.Integer("block", current->blockIndex);
    out.Integer("part", current->partIndex);
    out.EndObject();
  } else {
    out.Null("back_read_part");
  }
  out.EndObject();
}

// "characters": each character's place on the meshes (its part, triangle and whether that
// triangle carries the occupied bit).
void WriteCharacters(ReportWriter& out, const WorldNvmManImpl& man) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  out.BeginArray("characters");
  auto one = [&](const ChrIns* chr, const char* name) {
    const ChrNavPosition* pos = chr ? chr->navPosition : nullptr;
    if (!pos) return;
    out.BeginObject(nullptr);
    out.Text("name", name ? name : "");
    const bool held = man.HoldsMesh(pos->navMesh);
    const NaviMeshParts* mesh = held ? static_cast<const NaviMeshParts*>(pos->navMesh) : nullptr;
    out.Text("part", mesh ? Narrow(mesh->GetName()) : "");
    const NaviBlockRecord* owner = mesh ? mesh->GetOwner() : nullptr;
    out.Integer("block", owner ? owner->GetBlockIndex() : -1);
    out.Integer("triangle", mesh ? pos->node : -1);
    tl_uint32 flags = 0;
    out.Boolean("occupied", mesh && mesh->GetNodeFlags(pos->node, &flags) && (flags & NvmFlag::kOccupied) != 0);
    out.EndObject();
  };
  if (chrs && chrs->localPlayer) one(chrs->localPlayer, "player");
  for (tl_int32 b = 0; chrs && b < chrs->blockCount; ++b) {
    for (tl_int32 i = 0; i < chrs->blocks[b].chrs.count; ++i) {
      const ChrIns* chr = chrs->blocks[b].chrs.GetChr(i);
      const char* name = chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
      one(chr, name);
    }
  }
  out.EndArray();
}

// "agent_path": a path planned from a point of block 0's first part to a point of block
// 1's second part, its gate route and its first mesh leg.
void WriteAgentPath(ReportWriter& out) {
  const Vec4 from = {-5.0f, 0.0f, 0.0f, 1.0f}, to = {25.0f, 0.0f, 0.0f, 1.0f};
  MeshPositionTracker tracker;
  tracker.Initialise(-1);
  tracker.SetSize(0.5f, 2.0f, -1);
  tracker.Update(from, from, true);
  NvmAgentPath agent;
  agent.arrivalRadius = 0.5f;
  agent.verticalReach = 2.0f;
  agent.AttachTracker(&tracker);
  bool already = false;
  out.BeginObject("agent_path");
  out.Text("start_part", tracker.part ? Narrow(tracker.part->GetName()) : "");
  const bool planned = agent.Plan(from, to, nullptr, nullptr, -1, &already);
  out.Boolean("planned", planned);
  out.BeginArray("gates");
  for (tl_int32 g : agent.routes[0].path) out.Integer(nullptr, g);
  out.EndArray();
  bool empty = false;
  agent.Collect(false, 0.0f, false, &empty);
  const NvmRoute& leg = agent.CurrentMeshRoute();
  const NaviMeshParts* legPart = static_cast<const NaviMeshParts*>(leg.graph);
  out.Text("leg_part", legPart ? Narrow(legPart->GetName()) : "");
  out.Integer("leg_state", leg.state);
  out.Integer("leg_nodes", static_cast<long long>(leg.path.size()));
  out.Number("leg_goal_x", leg.goalPosition.x);
  out.EndObject();
  agent.ClearAllRoutes();
}

// "navigation": whether the visit's path search service exists, how often the frame step
// ran it, and a search over the first loaded block mesh from the triangle nearest the
// player to the mesh's last triangle (null parts where there is no service or mesh).
void WriteNavigation(ReportWriter& out) {
  PathSearchEnv* env = PathSearchEnv::GetInstance();
  if (!env || !env->GetScheduler()) {
    out.Null("navigation");
    return;
  }
  out.BeginObject("navigation");
  out.Integer("slots", env->GetScheduler()->GetSlotCount());
  out.Integer("updates", env->GetScheduler()->GetUpdateCount());
  if (const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance()) {
    WriteWorldBlocks(out, *man);
    WriteCharacters(out, *man);
    WriteAgentPath(out);
  } else {
    out.Null("world");
  }
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  Vec4 at = {0.0f, 0.0f, 0.0f, 1.0f};
  if (player) {
    tl_float32 p[4] = {0, 0, 0, 1};
    player->GetPhysicsPosition(p);
    at = {p[0], p[1], p[2], 1.0f};
  }
  // The placed mesh part under the player of the world navigation mesh manager; without
  // one, a copy of the first mesh entry of the first loaded block (the report changes
  // nothing in the resource's own bytes).
  std::string block;
  NaviMeshParts placed;
  NaviMeshParts* mesh = nullptr;
  std::vector<tl_uint8> bytes;
  if (const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance()) {
    const tl_int32 b = man->FindBlockIndexByPosition(at);
    const WorldBlockNvm* record = man->GetBlockNvm(b);
    const PartsConnection* parts = record ? record->GetPartsConnection() : nullptr;
    const PartsConnectionNode* node = parts ? parts->GetNode(parts->FindPartAt(at)) : nullptr;
    mesh = node ? record->GetMeshPart(static_cast<tl_int32>(node->partIndex)) : nullptr;
    if (mesh) block = std::to_string(b);
  }
  if (!mesh) {
    const NvmHolder* holder = FindBlockMesh(&block);
    if (!holder) {
      out.Null("mesh");
      out.EndObject();
      return;
    }
    bytes.assign(holder->copy, holder->copy + holder->size);
    placed.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"report");
    mesh = &placed;
  }
  NaviMeshParts& part = *mesh;
  out.BeginObject("mesh");
  out.Text("block", block);
  out.Text("part", Narrow(part.GetName()));
  out.Integer("triangles", part.GetMesh().GetNodeCount());
  MeshNodeQuery q;
  q.position = at;
  q.height = 2.0f;
  q.radius = 0.5f;
  const tl_int32 start = NaviFindNearestNode(q, &part, nullptr, nullptr);
  const tl_int32 goal = static_cast<tl_int32>(part.GetMesh().GetNodeCount()) - 1;
  out.Integer("start", start);
  out.Integer("goal", goal);
  PathSearchRequest request;
  request.graph = &part;
  request.start = start;
  request.goal = goal;
  if (PathSearchResult* result = RequestPathSearch(request)) {
    out.Integer("code", result->code);
    out.Integer("path_length", static_cast<long long>(result->path.size()));
    out.Integer("path_first", result->path.empty() ? -1 : result->path.front());
    out.Integer("path_last", result->path.empty() ? -1 : result->path.back());
    result->Release();
  } else {
    out.Null("code");
  }
  out.EndObject();
  out.EndObject();
}

const bool g_naviReportRegistered = [] {
  AddReportContributor(70, &WriteNavigation);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
