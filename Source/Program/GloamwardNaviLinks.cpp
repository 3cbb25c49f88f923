// The navigation's view of the program's characters (the movement permission byte of a
// character's think parameters) and the projectiles' question whether a navigation path
// joins two characters. The report's "navigation" object is the harness's
// (Source/Harness/GloamwardNaviReport.cpp).
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Combat/BulletEmitter.h"
#include "Source/Navi/PartsConnection.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Navi/WorldNvmMan.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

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

// The projectiles' question whether a navigation path joins two characters within a
// length: a search over the triangles of the part both stand on, or over the parts of the
// block both stand in.
class ProgramBulletEmitterLinks : public BulletEmitterLinks {
 public:
  bool HasNavPath(ChrIns* a, ChrIns* b, tl_float32 limit) override {
    const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
    const ChrNavPosition* pa = a ? a->navPosition : nullptr;
    const ChrNavPosition* pb = b ? b->navPosition : nullptr;
    if (!man || !pa || !pb || !man->HoldsMesh(pa->navMesh) || !man->HoldsMesh(pb->navMesh)) return false;
    NaviMeshParts* ma = static_cast<NaviMeshParts*>(pa->navMesh);
    NaviMeshParts* mb = static_cast<NaviMeshParts*>(pb->navMesh);
    PathSearchRequest request;
    request.filter.characterHandle = a->GetHandle();
    if (ma == mb) {
      request.graph = ma;
      request.start = pa->node;
      request.goal = pb->node;
    } else {
      NaviBlockRecord* block = ma->GetOwner();
      PartsConnection* parts = block && block == mb->GetOwner() ? block->GetPartsConnection() : nullptr;
      if (!parts) return false;
      request.graph = parts;
      request.start = ma->GetPartIndex();
      request.goal = mb->GetPartIndex();
    }
    PathSearchResult* result = RequestPathSearch(request);
    const bool found = result && result->code == 1 && result->cost <= limit;
    if (result) result->Release();
    return found;
  }
};
ProgramBulletEmitterLinks g_emitterLinks;

}  // namespace
namespace programlinks {

void InstallNaviChrLinks() { SetNaviChrLinks(&g_naviLinks); }
bool NaviChrLinksInstalled() { return &GetNaviChrLinks() == &g_naviLinks; }
void InstallBulletEmitterLinks() { SetBulletEmitterLinks(&g_emitterLinks); }
bool BulletEmitterLinksInstalled() { return &GetBulletEmitterLinks() == &g_emitterLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
