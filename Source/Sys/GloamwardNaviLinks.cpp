// The navigation's view of the program's characters (the movement permission byte of a
// character's think parameters), and the report's "navigation" object: the visit's path
// search service and a search over the navigation mesh of the block the player stands in.
#include <string>
#include <vector>

#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/WorldRes.h"
#include "Source/Navi/MeshQuery.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Res/File/Kind/BinderFileCaps.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/FieldFlowHooks.h"

namespace NS_ZARN {
namespace {

// The byte of a think parameter row that holds the movement permissions.
constexpr tl_uint32 kPermissionByte = 0x60;
// The think parameters of a character without its own.
constexpr tl_int32 kDefaultThinkId = 550;

ChrIns* FindNaviChr(tl_int32 handle) {
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
}

bool PermissionsOfRow(tl_int32 id, tl_uint8* bits) {
  const SoloRow row = SoloFindRow(kSoloNpcThinkParam, id);
  if (!row.Holds(kPermissionByte, 1)) return false;
  *bits = row.U8(kPermissionByte, 0);
  return true;
}

class ProgramNaviChrLinks : public NaviChrLinks {
 public:
  // The think of a character is that of its AI manipulator, made over its think id.
  bool GetThinkPermissions(tl_int32 handle, tl_uint8* bits) override {
    ChrIns* chr = FindNaviChr(handle);
    if (!chr || !chr->GetAiManipulator()) return false;
    return PermissionsOfRow(chr->GetThinkId(), bits);
  }
  bool GetParamPermissions(tl_int32 handle, tl_uint8* bits) override {
    ChrIns* chr = FindNaviChr(handle);
    if (!chr) return false;
    const tl_int32 id = chr->GetThinkId();
    return PermissionsOfRow(id > 0 ? id : kDefaultThinkId, bits);
  }
};
ProgramNaviChrLinks g_naviLinks;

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
  std::string block;
  const NvmHolder* holder = FindBlockMesh(&block);
  if (!holder) {
    out.Null("mesh");
    out.EndObject();
    return;
  }
  // The part reads a copy: the report changes nothing in the resource's own bytes.
  std::vector<tl_uint8> bytes(holder->copy, holder->copy + holder->size);
  NaviMeshParts part;
  part.Setup(nullptr, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"report");
  out.BeginObject("mesh");
  out.Text("block", block);
  out.Integer("triangles", part.GetMesh().GetNodeCount());
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
  MeshNodeQuery q;
  if (player) {
    tl_float32 p[4] = {0, 0, 0, 1};
    player->GetPhysicsPosition(p);
    q.position = {p[0], p[1], p[2], 1.0f};
  }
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

const bool g_naviRegistered = [] {
  SetNaviChrLinks(&g_naviLinks);
  AddReportContributor(70, &WriteNavigation);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
