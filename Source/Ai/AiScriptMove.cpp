// The AiScript methods that hand moves to the think's route manager and step its move
// points.
#include <cmath>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

void AiScript::SetMoveLROnly(bool on) {
  if (think_) think_->moveLROnly = on;
}

bool AiScript::FollowPath(int kind, int direction, float range, bool walk, float distance) {
  if (!think_) return false;
  const float d = distance > 0.0f ? distance : range;
  AiVec4 at;
  if (!think_->GetTargetPosition(kind, direction, d, &at)) return true;
  think_->moveMode = walk ? 1 : 2;
  return think_->FollowPath(kind, direction, range, d);
}

bool AiScript::FollowPathToPoint(int kind, int direction, float range, bool walk) {
  return FollowPath(kind, direction, range, walk, 0.0f);
}

void AiScript::SetTurnReferenceDirection(int kind) {
  AiThinkOwner* owner = think_ ? think_->GetThinkOwner() : nullptr;
  AiVec4 at;
  if (!owner || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return;
  const AiVec4 p = owner->GetPosition();
  const float dx = at.x - p.x, dz = at.z - p.z;
  const float l = std::sqrt(dx * dx + dz * dz);
  think_->turnReferenceDir = l > 0.0f ? AiVec4{dx / l, 0.0f, dz / l, 0.0f} : AiVec4{};
}

void AiScript::StepNextMovePoint() {
  if (think_) think_->StepNextMovePoint();
}

bool AiScript::IsInsideMovePoint() const { return think_ && think_->UpdateInsideMovePoint(); }

bool AiScript::IsArrived() const { return think_ && think_->IsArrived(); }

int AiScript::GetPathResult() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  return r ? r->GetMoveResult() : 0;
}

bool AiScript::HasPathResult() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  if (!r) return false;
  const NvmAgentPath* agent = r->GetAgentPath();
  const bool holdsPath = agent && (!agent->CurrentMeshRoute().path.empty() || !agent->routes[0].path.empty());
  return holdsPath || r->GetMoveResult() != -1;
}

bool AiScript::LastPathFindingIsFailed() const { return think_ && think_->IsLastPathFindingFailed(); }

bool AiScript::CannotMove() const {
  const RouteManager* r = think_ ? think_->GetRouteManager() : nullptr;
  return r && !r->GetCurrentTarget().IsEmpty() && r->IsBlocked();
}

}  // namespace NS_ZARN
