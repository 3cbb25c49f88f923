// The think's ladder and object-action members: the sensed ladder object's two end
// action points, the way along it, placing the character at an end, and the block's
// object actions by the think's reservation slots.
#include <cmath>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

// Gives the sign of the height from the character to the route's steering point: steering y 5 with
// the character at y 2 gives 1, the reverse gives -1. The comparison has no dead zone, so 0 means
// exactly level, or that the owner, ladder object or route is absent.
tl_int32 AiThink::GetLadderDirMove() const {
  if (!owner2_ || !owner2_->HasObject(ladderObjHandle) || !route_) return 0;
  const tl_float32 dy = route_->GetSteeringPoint().y - owner2_->GetPosition().y;
  return dy > 0.0f ? 1 : dy < 0.0f ? -1 : 0;
}

bool AiThink::IsChrAroundLadderEdge(tl_float32 distance, tl_int32 dummyId) const {
  AiVec4 point;
  tl_float32 yaw = 0.0f;
  if (!owner2_ || !owner2_->GetObjectActionPoint(ladderObjHandle, dummyId, &point, &yaw)) return false;
  return owner2_->IsActingChrNear(point, distance);
}

// The vector runs from the character to the action point, with w 0 because it is an offset. All
// zeros also stands for a failed lookup, so a caller can't tell that from standing exactly on the
// point.
AiVec4 AiThink::GetLadderEdgeOffset(tl_int32 dummyId) const {
  AiVec4 point;
  tl_float32 yaw = 0.0f;
  if (!owner2_ || !owner2_->HasCharacter() || !owner2_->GetObjectActionPoint(ladderObjHandle, dummyId, &point, &yaw))
    return AiVec4{0.0f, 0.0f, 0.0f, 0.0f};
  const AiVec4 p = owner2_->GetPosition();
  return AiVec4{point.x - p.x, point.y - p.y, point.z - p.z, 0.0f};
}

// Only height counts. With the character at y 1, an upper point at 6 and a lower one at 0, the
// distances are 5 and 1 and the lower end wins. A tie gives the upper end.
tl_int32 AiThink::CalcNearestLadderEdge() const {
  const tl_float32 upper = std::fabs(GetLadderEdgeOffset(kLadderUpperDummy).y);
  const tl_float32 lower = std::fabs(GetLadderEdgeOffset(kLadderLowerDummy).y);
  return lower < upper ? kLadderLowerDummy : kLadderUpperDummy;
}

bool AiThink::SetPosAngByLadderDummy(tl_int32 dummyId) {
  AiVec4 point{0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 yaw = 0.0f;
  if (owner2_ && owner2_->HasObject(ladderObjHandle) && owner2_->HasCharacter()) {
    // An object without that dummy polygon places the character at its origin point.
    owner2_->GetObjectActionPoint(ladderObjHandle, dummyId, &point, &yaw);
    // The lookup may have written its own w, so it is set back to 1 to mark a position before
    // placing.
    point.w = 1.0f;
    if (owner2_->PlaceByScript(point, yaw)) return true;
  }
  // Failing for whatever reason also drops the ladder handle; a successful placement keeps it.
  ladderObjHandle = -1;
  return false;
}

bool AiThink::ReserveObjAct(tl_int32 slot) {
  // A slot out of range becomes id -1 and still reaches the owner, whereas KickObjAct stops before
  // calling it.
  const tl_int32 id = slot >= 0 && slot < kObjActSlots ? objActReserve.id[slot][0] : -1;
  return owner2_ && owner2_->ReserveObjAct(GetWorldIdx(), id);
}

bool AiThink::KickObjAct(tl_int32 slot) {
  // The range tests must stay ahead of the table read, which relies on them for a valid index.
  if (slot < 0 || slot >= kObjActSlots || objActReserve.id[slot][0] == -1 || !owner2_) return false;
  return owner2_->KickObjAct(GetWorldIdx(), objActReserve.id[slot][0]);
}

void AiThink::AllowTriggerNearObjAct() {
  if (owner2_) owner2_->AllowTriggerNearObjAct(GetWorldIdx());
}

// ---- the script members

bool AiScript::IsExistReqObjAct() const { return think_ && think_->objActReserve.requested != 0; }
bool AiScript::IsFinishObjAct() const { return think_ && think_->objActReserve.finished != 0; }
void AiScript::ClearFinishObjAct() {
  if (think_) think_->objActReserve.finished = 0;
}
bool AiScript::ReserveObjAct(int slot) { return think_ && think_->ReserveObjAct(slot); }
void AiScript::KickEvent(int slot) {
  if (think_) think_->KickObjAct(slot);
}
void AiScript::SetAllowTriggerNearObjAct() {
  if (think_) think_->AllowTriggerNearObjAct();
}
bool AiScript::SetPosAngBy1stNearObjDmyId(int dummyId) { return think_ && think_->SetPosAngByLadderDummy(dummyId); }
int AiScript::CalcGetNearestLadderActDmyIdByLadderObj() const {
  return think_ ? think_->CalcNearestLadderEdge() : 0;
}
int AiScript::GetLadderActState(int kind) const { return think_ ? think_->GetLadderActState(kind) : -1; }
// Needs no null test of its own, since GetLadderActState already answers -1 without a think.
bool AiScript::IsLadderAct(int kind) const { return GetLadderActState(kind) != -1; }
int AiScript::GetLadderDirMove(int) const { return think_ ? think_->GetLadderDirMove() : -1; }
bool AiScript::IsChrAroundLadderEdge(float distance, int dummyId) const {
  return think_ && think_->IsChrAroundLadderEdge(distance, dummyId);
}

}  // namespace NS_ZARN
