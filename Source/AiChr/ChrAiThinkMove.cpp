/*
 * Answers a character's think about the map layout its part came from: the route named in the
 * part's type data, the region points, and the position and home placement of the character
 * itself. ChrRoutePointSource does the layout reads behind a character pointer that ChrAiThink
 * refills on each request, and a missing character, layout or route gives a neutral answer such as
 * -1, 0 or false. RefreshMeshPosition copies the character's navigation record into the mesh
 * tracker. CollectLooseScriptIds works on a whole layout, without a think, and gathers the script
 * ids its enemy parts lead to.
 */
#include "Source/AiChr/ChrAiThink.h"

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Navi/MeshPositionTracker.h"
#include "Source/Navi/NaviBlockRecord.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Navi/WorldNvmMan.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// The character part's type data: the index of its route in the route list (-1 none).
constexpr tl_uint32 kRouteIndexField = 32;
// A map point's position and rotation floats.
constexpr tl_uint32 kPointPosition = 0x10;
constexpr tl_uint32 kPointRotation = 0x1C;

// An empty entry stands for every failure here, so callers need one test; a valid entry also
// proves that chr and its layout are non-null, which lets them dereference both.
MsbEntry RouteOf(const ChrIns* chr) {
  if (!chr || !chr->partRef) return MsbEntry();
  tl_int32 index = -1;
  if (!chr->partRef.ReadTypeData(kRouteIndexField, index)) return MsbEntry();
  return chr->partRef.layout->GetRouteByIndex(index);
}

}  // namespace

bool ChrRoutePointSource::HasLayout() const { return chr && chr->partRef.layout; }

tl_int32 ChrRoutePointSource::GetRouteIndex() const {
  tl_int32 index = -1;
  if (!chr || !chr->partRef || !chr->partRef.ReadTypeData(kRouteIndexField, index)) return -1;
  return index;
}

// The stored counts: one more than the entries.
tl_int32 ChrRoutePointSource::GetRouteListCount() const {
  return HasLayout() ? chr->partRef.layout->GetRouteCount() + 1 : 0;
}

bool ChrRoutePointSource::HasRoutePoints() const {
  const MsbEntry route = RouteOf(chr);
  return route && chr->partRef.layout->HasRoutePointData(route);
}

tl_int16 ChrRoutePointSource::GetRoutePointWord(tl_int32 i) const {
  const MsbEntry route = RouteOf(chr);
  return route ? chr->partRef.layout->GetRoutePoint(route, i) : static_cast<tl_int16>(-1);
}

// A layout with no regions gives 1 and no layout gives 0, so the two cases stay distinct; three
// regions give 4.
tl_int32 ChrRoutePointSource::GetPointListCount() const {
  return HasLayout() ? chr->partRef.layout->GetEntryCount(kMsbRegions) + 1 : 0;
}

// k indexes the layout's regions directly. Either output may be null, and neither is written when
// the result is false.
bool ChrRoutePointSource::GetMapPoint(tl_int32 k, Vec4* position, Vec4* rotation) const {
  if (!HasLayout()) return false;
  const MsbView& layout = *chr->partRef.layout;
  const MsbEntry point = layout.GetEntry(kMsbRegions, k);
  if (!point) return false;
  // Floats are read one by one, 4 bytes apart: position at entry offset + 0x10, 0x14 and 0x18,
  // rotation at + 0x1C, 0x20 and 0x24.
  const tl_uint32 at = point.offset;
  if (position) {
    *position = Vec4{layout.ReadF32(at + kPointPosition), layout.ReadF32(at + kPointPosition + 4),
                     layout.ReadF32(at + kPointPosition + 8), 1.0f};
  }
  if (rotation) {
    *rotation = Vec4{layout.ReadF32(at + kPointRotation), layout.ReadF32(at + kPointRotation + 4),
                     layout.ReadF32(at + kPointRotation + 8), 1.0f};
  }
  return true;
}

Vec4 ChrRoutePointSource::GetPosition() const {
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (chr) chr->GetPhysicsPosition(p);
  return Vec4{p[0], p[1], p[2], 1.0f};
}

// The w components passed in are ignored: angles go on with 0, the position with 1.
void ChrRoutePointSource::SetHome(const Vec4& position, const Vec4& rotation) {
  if (!chr) return;
  const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
  const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
  chr->SetHomePlacement(angles, at);
}

// Returns the think's own member, so the pointer lasts no longer than the think, and a later call
// changes the character behind pointers handed out before.
RoutePointSource* ChrAiThink::GetRoutePointSource() {
  routeSource_.chr = GetChrIns();
  return &routeSource_;
}

bool ChrAiThink::GetHomeAngles(AiVec4* angles) const {
  const ChrIns* chr = GetChrIns();
  if (!chr) return false;
  *angles = AiVec4{chr->initialAngles[0], chr->initialAngles[1], chr->initialAngles[2], 0.0f};
  return true;
}

bool ChrAiThink::GetCharacterRouteMoveType(tl_int32* type) const {
  const ChrIns* chr = GetChrIns();
  const MsbEntry route = RouteOf(chr);
  if (!route) return false;
  *type = chr->partRef.layout->GetRouteMoveType(route);
  return true;
}

// Tests the character's physics position. The number is first mapped through the selected route to
// a region index; a negative index means no such point and ends the test.
bool ChrAiThink::IsPointInMovePointRegion(tl_int32 number) const {
  const ChrIns* chr = GetChrIns();
  const RoutePointSet* points = GetRoutePoints();
  if (!chr || !chr->partRef.layout || !points) return false;
  const tl_int32 k = points->Selected().GetPointIndex(number);
  if (k < 0) return false;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  chr->GetPhysicsPosition(p);
  return GetChrWorldLinks().RegionContains(*chr->partRef.layout, k, p);
}

tl_int32 ChrAiThink::GetMoveState() const { return HasMoveRequest() && !IsArrived() ? 1 : 0; }

// The route manager's mesh position is the character's navigation record: the part and
// the triangle its search found, with the ones before.
void ChrAiThink::RefreshMeshPosition() {
  MeshPositionTracker* t = GetMeshTracker();
  const ChrIns* chr = GetChrIns();
  const ChrNavPosition* nav = chr ? chr->navPosition : nullptr;
  if (!t) return;
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  // The manager must confirm that it holds the mesh before the pointer is cast and its owner read
  // below; otherwise the tracker is reset rather than left on an old part.
  if (!nav || !nav->navMesh || !man || !man->HoldsMesh(nav->navMesh)) {
    t->Reset();
    return;
  }
  NaviMeshParts* part = static_cast<NaviMeshParts*>(nav->navMesh);
  // Runs before the part is overwritten, and only on a change: for parts A, A, B the previous part
  // becomes A and stays A while the character remains on B.
  if (t->part != part) t->previousPart = t->part;
  t->part = part;
  t->previousTriangle = nav->prevNode;
  t->triangle = nav->node;
  const NaviBlockRecord* block = part->GetOwner();
  t->blockIndex = block ? block->GetBlockIndex() : -1;
}

// Appends to both lists without clearing them or dropping duplicates, so two enemies sharing a
// think row add its ids twice.
void CollectLooseScriptIds(const MsbView& layout, std::vector<tl_int32>* logic, std::vector<tl_int32>* battle) {
  // An enemy part's type data: its think id at 8, its NpcParam id at 12, its flag word
  // at 24.
  constexpr tl_int32 kEnemyPartType = 2;
  const tl_int32 n = layout.GetPartCount(kEnemyPartType);
  for (tl_int32 i = 0; i < n; ++i) {
    const MsbPartRef part{&layout, layout.GetPartByIndex(kEnemyPartType, i)};
    tl_int32 thinkId = -1, npcId = -1, flags = 0;
    if (!part || !part.ReadTypeData(8, thinkId)) continue;
    part.ReadTypeData(12, npcId);
    part.ReadTypeData(24, flags);
    // The NpcParam fallback needs both values below 1. With think id 0 and flag word 5, id 0 is
    // kept and looked up as a row itself.
    if (thinkId < 1 && flags < 1) {
      NpcParamRef npc;
      if (npcId >= 0) npc.Set(npcId);
      thinkId = npc.row ? npc.row.S32(4, -1) : -1;  // the row's think id
    }
    if (thinkId < 0) continue;
    NpcThinkParamRef think;
    think.Set(thinkId);
    if (!think.row) continue;
    const tl_int32 logicId = think.row.S32(0x00, -1), battleId = think.row.S32(0x04, -1);
    if (logicId >= 0) logic->push_back(logicId);
    if (battleId >= 0) battle->push_back(battleId);
  }
}

}  // namespace NS_ZARN
