// Where an AI character heads now. Given a move target (anything its think can turn into a
// position) the route manager decides whether the character walks straight at it or
// follows a path planned by its agent path, and every update gives the steering point the
// movement should head for. It replans when the target has moved far from the planned
// goal, flags the way ahead as blocked when the straight step finds no ground, and notices
// with two CannotMoveCheckers when the character stops making progress.
//
// The route manager sees its think through RouteThink. One thread: the character pass.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Navi/CannotMoveChecker.h"

namespace NS_ZARN {

class MeshPositionTracker;
class NaviMeshParts;
class NvmAgentPath;

// What the route manager asks of the think that owns it. The target of a record is named
// by the think's target identifier (its target kind) and a kind (its direction type).
class RouteThink {
 public:
  virtual ~RouteThink() {}
  // The think's position query: the target's position for the kind and, for a kind that
  // is not 0, the parameter; false when it fails.
  virtual bool QueryTargetPosition(tl_int32 id, tl_int32 kind, tl_float32 parameter, Vec4* out) const = 0;
  // The target identifier names something the think has an accessor for.
  virtual bool CheckTarget(tl_int32 id) const = 0;
  // A byte of the think's NpcThinkParam row (0 without row).
  virtual tl_uint8 GetThinkParamByte(tl_uint32 offset) const = 0;
  // The world AI manager's global path-finding stop.
  virtual bool IsPathFindingStopped() const { return false; }
  virtual Vec4 GetCharacterPosition() const = 0;
  virtual tl_float32 GetCollisionRadius() const = 0;
  virtual tl_float32 GetCollisionHeight() const = 0;
  virtual tl_int32 GetOwnerHandle() const { return -1; }
  // The mesh part that the accessor of the target reports (null none).
  virtual NaviMeshParts* GetTargetMeshPart(tl_int32 id) const { return (void)id, nullptr; }
  // The think's current target is a character; its ladder state value (-1 none).
  virtual bool HasTargetCharacter() const { return false; }
  virtual tl_int32 GetTargetLadderState() const { return -1; }
};

struct RouteTarget {
  RouteThink* think = nullptr;
  tl_int32 id = -2;
  tl_int32 kind = 0;
  tl_float32 range = 0.0f;
  tl_float32 parameter = 0.0f;
  tl_float32 radius = 0.0f;
  bool IsEmpty() const { return id == -2; }
};

class RouteManager {
 public:
  static constexpr tl_float32 kReplanCooldown = 0.3f;
  static constexpr tl_float32 kMaxAhead = 5.0f;
  static constexpr tl_float32 kAdjustLimit = 30.0f;
  static constexpr tl_float32 kArrivedSteering = 0.00001f;
  static constexpr tl_float32 kReplanDistance = 2.0f;

  RouteManager(RouteThink* think, MeshPositionTracker* tracker);
  virtual ~RouteManager();
  RouteManager(const RouteManager&) = delete;
  RouteManager& operator=(const RouteManager&) = delete;

  bool SetTarget(const RouteTarget& target);
  // A direct move: Reset, then the record becomes the current target as it stands.
  void SetDirectTarget(const RouteTarget& target) {
    Reset();
    current_ = target;
  }
  void KeepTarget() { pending_ = current_; }
  bool ApplyPendingTarget();
  bool HasPendingTarget() const { return !pending_.IsEmpty(); }
  void RequestReplan() { replanRequest_ = 1; }
  void Update(tl_float32 dt);
  bool IsArrived(tl_float32 margin) const;
  bool IsArrivedAt(const RouteTarget& target, const Vec4& position, tl_float32 margin) const;
  bool IsStuck() const;
  bool IsBlocked() const { return !current_.IsEmpty() && blocked_ != 0; }
  void Stop();
  void Reset();
  void ResetPath();

  bool IsPathMode() const { return pathMode_ != 0; }
  // The move result is 1 or -1.
  bool IsMoveFinished() const { return moveResult_ == 1 || moveResult_ == -1; }
  tl_int32 GetMoveResult() const { return moveResult_; }
  bool IsPlanFailed() const { return planFailed_ != 0; }
  tl_int32 GetRemainingNodeCount() const;
  NaviMeshParts* GetCurrentMeshPart() const;
  bool HasTrackerMoved() const;
  tl_int32 GetPreviousTriangle() const;
  Vec4 GetCurrentTriangleCentroid() const;
  NaviMeshParts* GetTargetMeshPart() const;
  Vec4 GetCharacterPosition() const;
  bool ResolveTarget(const RouteTarget& target, Vec4* out) const;
  const Vec4& GetSteeringPoint() const { return steering_; }
  const Vec4& GetPlannedGoal() const { return plannedGoal_; }
  const RouteTarget& GetCurrentTarget() const { return current_; }
  tl_int32 GetLastStepCode() const { return lastStepCode_; }
  bool IsLegDone() const { return legDone_ != 0; }
  NvmAgentPath* GetAgentPath() const { return agent_; }
  MeshPositionTracker* GetTracker() const { return tracker_; }
  const CannotMoveChecker& GetShortChecker() const { return short_; }
  const CannotMoveChecker& GetLongChecker() const { return long_; }
  tl_float32 GetReplanCooldown() const { return cooldown_; }

  // The on-mesh checks, forwarded to the agent path.
  virtual bool IsNearGoalNode(const Vec4& p) const;
  virtual bool IsNearCurrentTriangle(const Vec4& p) const;
  virtual bool IsNearCurrentTriangle(const Vec4& p, tl_int32 rounds) const;
  virtual bool IsOnPathEnd(const Vec4& p) const;

  tl_uint8 smoothing = 1;
  tl_uint8 directMoveOnFailure = 1;  // "パス検索失敗したら直進するか|Is enable direct move if fail path find : %s"
  tl_uint8 drawTestPoint = 0;        // "Is Draw Test Pos for adjustDirection : %s"
  Vec4 testPoint = {0.0f, 0.0f, 0.0f, 1.0f};

 private:
  bool DirectMode(const RouteTarget& target);
  bool ReplanDue() const;
  tl_int32 SteeringStep();
  void AdjustStraight();
  void AdjustPath();
  bool NoPathFinding() const;

  RouteThink* think_;
  NvmAgentPath* agent_ = nullptr;
  MeshPositionTracker* tracker_;
  RouteTarget current_;
  RouteTarget pending_;
  tl_uint8 pathMode_ = 0;
  tl_uint8 blocked_ = 0;
  tl_uint8 replanRequest_ = 0;
  tl_uint8 planFailed_ = 0;
  tl_int32 moveResult_ = -1;
  Vec4 steering_ = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 plannedGoal_ = {0.0f, 0.0f, 0.0f, 1.0f};
  CannotMoveChecker short_{false};
  CannotMoveChecker long_{true};
  tl_float32 cooldown_ = 0.0f;
  tl_uint8 spare0_ = 0, spare1_ = 0;
  tl_int32 spareInt_ = 0;
  Vec4 spareVec_ = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_int32 legDone_ = 0;
  tl_int32 lastStepCode_ = 0;
};

}  // namespace NS_ZARN
