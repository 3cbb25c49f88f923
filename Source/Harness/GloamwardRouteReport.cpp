// A think's movement in the end-of-run report ("movement" of each think): the route
// manager's state, the character's position and its move points, the points it stepped
// away from and where it stood then, the updates it followed a path over gates, the path
// ends reached and its attack requests.
#include "Source/Ai/AiThink.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Harness/ProgramReport.h"

namespace NS_ZARN {

namespace {

// With a null name the point is written as a bare element of the array that is open around it;
// with a name it becomes a keyed member of the open object. Callers pass null for the points
// inside "move_points" and "drawn_routes".
void WritePoint(ReportWriter& out, const char* name, tl_float32 x, tl_float32 y, tl_float32 z) {
  out.BeginArray(name);
  out.Number(nullptr, x);
  out.Number(nullptr, y);
  out.Number(nullptr, z);
  out.EndArray();
}

}  // namespace

// Every Begin call here is matched by its End on each path through the function, so the caller
// gets its writer back at the nesting level it passed in.
void WriteThinkMovement(ReportWriter& out, AiThink& think) {
  out.BeginObject("movement");
  const AiThinkOwner* owner = think.GetThinkOwner();
  // Without an owner the think still reports: position at the origin, "idle" false and yaw 0.
  // Zeros in all three can therefore mean a missing owner as well as a character standing there.
  const AiVec4 p = owner ? owner->GetPosition() : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
  WritePoint(out, "position", p.x, p.y, p.z);
  out.Integer("move_type", think.GetMoveType());
  out.Integer("move_mode", think.moveMode);
  out.Boolean("idle", owner && owner->IsIdle());
  out.Boolean("faces_enemy", think.IsLookToTarget(0, 30.0f));
  out.Number("yaw", owner ? owner->GetAngles().y : 0.0f);
  out.Boolean("move_request", think.HasMoveRequest());
  out.Boolean("arrived", think.IsArrived());
  WritePoint(out, "move_target", think.moveTargetPos.x, think.moveTargetPos.y, think.moveTargetPos.z);
  WritePoint(out, "turn_angles", think.turnTargetAngles.x, think.turnTargetAngles.y, think.turnTargetAngles.z);
  out.Integer("move_point_type", think.movePointType);
  out.Integer("move_point", think.movePointNumber);
  out.Integer("prev_move_point", think.prevMovePointNumber);
  out.BeginArray("move_points");
  // Stops at the first index that has no point, so the array has no gaps and an element's place
  // equals the index given to GetMovePoint. With points 0 to 2 set and 3 missing, three are
  // written.
  for (tl_int32 i = 0; i < 8; ++i) {
    AiVec4 at, rot;
    if (!think.GetMovePoint(i, &at, &rot)) break;
    WritePoint(out, nullptr, at.x, at.y, at.z);
  }
  out.EndArray();
  const AiThink::MoveRecord& record = think.GetMoveRecord();
  out.BeginArray("left_points");
  // leftPoints and leftAt run in parallel: entry i of both describes the same step away. The loop
  // is bounded by leftPoints alone, so leftAt must be at least as long.
  for (std::size_t i = 0; i < record.leftPoints.size(); ++i) {
    out.BeginObject(nullptr);
    out.Integer("point", record.leftPoints[i]);
    WritePoint(out, "at", record.leftAt[i].x, record.leftAt[i].y, record.leftAt[i].z);
    out.EndObject();
  }
  out.EndArray();
  out.Integer("gate_updates", record.gateUpdates);
  out.Integer("path_arrivals", record.pathArrivals);
  out.Integer("attack_requests", record.attackRequests);
  out.Integer("first_attack", record.firstAttack);
  out.Integer("battle_update", record.battleUpdate);
  out.Integer("first_attack_update", record.firstAttackUpdate);
  out.Integer("first_ez_action_update", record.firstEzActionUpdate);
  out.Integer("first_ez_action", record.firstEzAction);
  out.Number("first_attack_distance", record.firstAttackDistance);
  out.Text("first_attack_part", std::string(record.firstAttackPart.begin(), record.firstAttackPart.end()));
  const RouteManager* route = think.GetRouteManager();
  if (route) {
    out.BeginObject("route");
    out.Boolean("path_mode", route->IsPathMode());
    out.Integer("move_result", route->GetMoveResult());
    out.Integer("last_step_code", route->GetLastStepCode());
    out.Boolean("plan_failed", route->IsPlanFailed());
    out.Integer("target", route->GetCurrentTarget().id);
    const Vec4& s = route->GetSteeringPoint();
    WritePoint(out, "steering", s.x, s.y, s.z);
    // The agent's routes that the route drawing draws (found ones), each as its points
    // from the next node on toward the goal (mesh nodes at their centroids, gates at
    // their positions).
    const NvmAgentPath* agent = route->GetAgentPath();
    out.Integer("draw_path", agent ? agent->drawPath : 0);
    out.BeginArray("drawn_routes");
    if (agent) {
      for (const NvmRoute& r : agent->routes) {
        // A skipped route leaves no placeholder, so a place in "drawn_routes" is not the route's
        // index in the agent. The drawPath value does not filter the list.
        if (r.state != 1 || r.path.empty()) continue;
        out.BeginArray(nullptr);
        // The path is stored goal first, so it is walked backwards: a stored 9, 4, 7 comes out as
        // 7, 4, 9.
        for (auto it = r.path.rbegin(); it != r.path.rend(); ++it) {
          Vec4 at;
          bool known = false;
          if (r.isGateRoute) {
            if (const auto* gates = dynamic_cast<const GateConnection*>(r.graph)) known = gates->GetGatePosition(*it, &at);
          } else if (const auto* mesh = dynamic_cast<const NaviMeshParts*>(r.graph)) {
            known = mesh->GetCentroidWorld(*it, &at);
          }
          // A node whose graph is null, of another type or without a position for it is dropped,
          // so a route can show fewer points than it has nodes, even none.
          if (known) WritePoint(out, nullptr, at.x, at.y, at.z);
        }
        out.EndArray();
      }
    }
    out.EndArray();
    const NaviMeshParts* part = route->GetCurrentMeshPart();
    out.Text("part", part ? std::string(part->GetName().begin(), part->GetName().end()) : std::string());
    out.EndObject();
  } else {
    out.Null("route");
  }
  out.EndObject();
}

}  // namespace NS_ZARN
