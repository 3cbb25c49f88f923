// The think of one AI-driven character: its owner and world block, its script object,
// the pool of 32 goal nodes with the top goal, the logic whose plan and interrupt
// functions drive it, the interrupts of an update, timers, numbers and the outputs the
// manipulator reads after the update (move mode and target, turn angles, action
// requests). Once per character update `Update` counts down its timers, gathers the
// interrupts and offers them to the goals and the logic, updates the goal tree and
// replans through the logic's plan function when the tree runs empty or fails.
//
// The think reaches its character only through AiThinkOwner. Its targeting system comes
// from the targeting maker (AiThinkTargeting.h: without the targeting module, a system
// without targets). Its route manager and route points (AiThinkMove.cpp) turn move
// requests into the steering point that becomes the move target.
//
// A think without an event inbox receives no AI events.
//
// One thread: the character pass that runs the thinks.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class AiThinkTargeting;
class EzDraw;
class AiThinkRouteLink;
class ChrIns;
class MeshPositionTracker;
class NaviMeshParts;
class RouteManager;
class RoutePointSet;
class RoutePointSource;
class ITargetCharaAccessor;
class DbgMenuItemNode;
class DbgMenuNode;
class GoalImpl;
class LogicEntry;
class TeamAi;
class AiPlatoonBase;
struct AiNotification;

// An event for the AI thinks (SendAiEvent): restriction 0 goes to every think with an
// inbox, 1 only to thinks related to the subject character, any other value to none.
struct AiEvent {
  tl_int32 type = 0;  // 0..7
  tl_uint8 restriction = 0;
  const void* subject = nullptr;
  tl_int32 value = 0;
};

struct AiVec4 {
  tl_float32 x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// What the think asks of and tells its character. Every answer is the neutral one of a
// character that is absent.
class AiThinkOwner {
 public:
  virtual ~AiThinkOwner() {}
  virtual bool HasCharacter() const { return false; }
  virtual AiVec4 GetPosition() const { return AiVec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  virtual AiVec4 GetAngles() const { return AiVec4{}; }
  virtual tl_int32 GetHandle() const { return -1; }
  virtual tl_int32 GetWorldIdx() const { return -1; }
  // Both action state machines idle.
  virtual bool IsIdle() const { return false; }
  // The action controller: either machine's flag byte set; bit 4 of the action flag
  // word (in action); bit 0 of its flag byte (interrupt 33); an action request held.
  virtual bool IsActionMachineFlagged() const { return false; }
  virtual bool IsInAction() const { return false; }
  virtual bool IsActionFlagBit0() const { return false; }
  virtual bool HasActionRequest() const { return false; }
  // The character's pending action request (on a ladder; a player that is not AI-driven
  // by its own ladder record): the ladder sensing waits while it holds, and the targeting
  // skips its update.
  virtual bool HasPendingActionRequest() const { return false; }
  // The action controller's cancel-flag word (bit 0 the combo window, bit 1 the step
  // cancel, bit 4 the attack cancel); 0 without one.
  virtual tl_uint32 GetCancelFlags() const { return 0; }
  // The character's replan-pending flag and its event goal (flag and counter).
  virtual void SetReplanPending(bool on) { (void)on; }
  virtual void SetEventGoal(bool on, tl_int32 counter) { (void)on, (void)counter; }
  // The character's debug-selection flag (its think's debug menu was opened).
  virtual void SetDebugSelected() {}
  // The navigation mesh under the character: the flags of its node (0 without a mesh)
  // and whether it entered another node since the previous update; the nearest ladder
  // object of its block within reach (its handle, -1 when none).
  virtual tl_uint32 GetNodeFlags() const { return 0; }
  virtual bool HasChangedNode() const { return false; }
  virtual tl_int32 FindNearestLadderObject() const { return -1; }
  // The character's HP, and whether its entry in the character manager is usable for
  // its team (entry flags and state, event value; TeamAi.h).
  virtual tl_float32 GetHp() const { return 0.0f; }
  virtual tl_int32 GetMaxHp() const { return 0; }
  virtual bool IsUsableInWorld() const { return true; }
  // The action controller's action-state word (bit 5 the move cancel, bit 30 the
  // apparent death); 0 without one.
  virtual tl_uint32 GetActionStateFlags() const { return 0; }
  // The scripts' equipment operations: the weapon change (slot, index), the magic and
  // item changes, the equipped weapon index of a hand (0 without a character) and the
  // equipped magic index (-1); whether the character flies or lands.
  virtual void ChangeWeapon(tl_int32 slot, tl_int32 index) { (void)slot, (void)index; }
  virtual void ChangeEquipMagic(tl_int32 index) { (void)index; }
  virtual void ChangeEquipItem(tl_int32 index) { (void)index; }
  virtual tl_int32 GetEquipWeaponIndex(tl_int32 hand) const { return (void)hand, 0; }
  virtual tl_int32 GetEquipMagicIndex() const { return -1; }
  virtual bool IsFlying() const { return false; }
  virtual bool IsLanding() const { return false; }
  // The character's animation id offset, whether a throw of it is going on, and its
  // controller's move-animation parameter (set with blend time 0).
  virtual tl_int32 GetAnimIdOffset() const { return 0; }
  virtual bool IsThrowing() const { return false; }
  virtual void ChangeMoveAnimParam(tl_int32 value) { (void)value; }
  // Objects of the world by handle: whether one exists, and the position and yaw of its
  // action point (dummy polygon) of an id; false without the object.
  virtual bool HasObject(tl_int32 objHandle) const { return (void)objHandle, false; }
  virtual bool GetObjectActionPoint(tl_int32 objHandle, tl_int32 dummyId, AiVec4* position, tl_float32* yaw) const {
    return (void)objHandle, (void)dummyId, (void)position, (void)yaw, false;
  }
  // Whether a character of the world with a pending action request stands within the
  // distance (3-D) of the point.
  virtual bool IsActingChrNear(const AiVec4& point, tl_float32 distance) const {
    return (void)point, (void)distance, false;
  }
  // The character placed at the point facing the yaw, with its placed-by-script flag;
  // false without a character.
  virtual bool PlaceByScript(const AiVec4& position, tl_float32 yaw) { return (void)position, (void)yaw, false; }
  // The block's object-action registry: the action of an id reserved or triggered for the
  // character, the character allowed to trigger the actions near it.
  virtual bool ReserveObjAct(tl_int32 block, tl_int32 id) { return (void)block, (void)id, false; }
  virtual bool KickObjAct(tl_int32 block, tl_int32 id) { return (void)block, (void)id, false; }
  virtual void AllowTriggerNearObjAct(tl_int32 block) { (void)block; }
};

class AiThink {
 public:
  enum : tl_int32 { kTimers = 4, kNumbers = 8, kPoolSize = 32, kGoalIdWait = 2000, kGoalIdNonBattleAct = 5 };
  enum : tl_int32 { kGoalIdDoor = 2056, kGoalIdCommonAttack = 2200 };
  static constexpr tl_float32 kUserInterruptLife = 0.3f;

  // What the think has done and its debug switches, for tests, the program's report and
  // the debug menu.
  struct DebugRecord {
    bool menuOpen = false;       // the think's debug menu exists
    bool pointPatrol = false;    // plan end keeps Goal_NonBattleAct instead of replanning
    tl_uint32 interrupt[2] = {};  // ORed into every normal pass while the menu exists
    tl_uint32 lastInterrupt[2] = {};
    tl_uint8 interruptIndex = 0;
    tl_int32 planCalls = 0;      // calls of the logic's plan function
    tl_int32 activations = 0;    // implementation Activate calls of this think's goals
    tl_int32 updates = 0;
    // The draw switches of "Chr Param" (bits of kDraw...) and the ladder end point drawn
    // ("Draw ladder end point:%d": 0 none, 1 the upper end, 2 the lower, 3 both).
    tl_uint32 drawFlags[2] = {};
    tl_int32 drawLadderEnd = 0;
  };
  enum : tl_uint32 {
    kDrawChrState = 1u << 0,
    kDrawGoalDetails = 1u << 1,
    kDrawLuaPrint = 1u << 2,
    kDrawMoveTarget = 1u << 3,
    kDrawNoSmoothing = 1u << 4,
    kDrawMovePoint = 1u << 5,
    kDrawAllMovePoints = 1u << 6,
    kDrawInitPos = 1u << 7,
  };
  // The world AI manager's on-character switches (its "OnChr" page) as the drawing reads
  // them: bit 0 the battle state, 1 the goals, 2 the entity id, 4 the ladder and door
  // flags; the distance within which they draw (below 0: any) and whether they draw only
  // for the think whose switches are on.
  struct DebugDrawSettings {
    tl_int32 managerBits = 0;
    tl_float32 distance = -1.0f;
    bool onlyEnabled = false;
    AiVec4 viewer{0.0f, 0.0f, 0.0f, 1.0f};
  };

  AiThink(void* owner, tl_int32 worldBlockIndex);
  virtual ~AiThink();
  AiThink(const AiThink&) = delete;
  AiThink& operator=(const AiThink&) = delete;

  void* GetOwner() const { return owner_; }
  tl_int32 GetWorldBlockIndex() const { return worldBlockIndex_; }
  AiScript& GetScript() { return script_; }
  const AiScript& GetScript() const { return script_; }
  bool DeletesOnRelease() const { return deleteOnRelease_ != 0; }
  void SetDeleteOnRelease(bool on) { deleteOnRelease_ = on ? 1 : 0; }

  // AI events: whether the think has an inbox, whether it relates to a subject
  // character (restriction 1), and the delivery into the inbox (false: not taken).
  virtual bool HasEventInbox() const { return false; }
  virtual bool RelatesTo(const void* subject) const { return (void)subject, false; }
  virtual bool ReceiveEvent(const AiEvent& event) { return (void)event, false; }
  // A notification offered by the world AI manager (AiNotification.h); whether the
  // think reacted. A think that knows no characters never reacts.
  virtual bool ReceiveNotification(const AiNotification& notification) { return (void)notification, false; }

  // Binds the rows, creates the top goal (id 0) and looks the logic up.
  void Setup(tl_int32 npcThinkParamId, tl_int32 platoonId, tl_int32 npcParamId);
  // Joins (or makes) the platoon of the id in the creation block's platoon manager when
  // the id is above 0; leaves the platoon held before.
  void JoinPlatoon(tl_int32 id);
  void LeavePlatoon();
  // As Setup, with the logic id given instead of the row's (tests and rows without one).
  void SetupWithLogic(tl_int32 logicId);
  void AttachOwner(AiThinkOwner* owner);
  void Update(tl_float32 dt);
  void Replan();
  bool ChangeThinkParam(tl_int32 npcThinkParamId);
  bool AddEventGoal(tl_int32 goalId, const tl_float32 params[10]);
  tl_int32 GetWorldIdx() const;
  void ResetMoveRequest();
  void ResetActionTracking();
  void SetReplanRequest(bool on);
  void OnThrown();
  // "SetUserInterupt": bits 0..63, others ignored; the life restarts at 0.3 s.
  void SetUserInterrupt(tl_int32 bit);
  // "IsInterupt": false and `ok` cleared for a bit outside 0..63.
  bool IsInterrupt(tl_int32 bit, bool* ok = nullptr) const;
  void RaiseInterrupt(tl_int32 bit);
  // "DoEzAction": the action id is requested every update for `seconds`.
  void DoEzAction(tl_float32 seconds, tl_int32 actionId);
  void RequestAttack(tl_int32 actionId);
  // Sets the debug interrupt index (0..63) and raises its bit in the debug words.
  void SetDebugInterrupt(tl_int32 index);
  void SetDebugMenuOpen(bool open);
  void SetPointPatrol(bool on);

  // The think's debug menu (AiThinkDebug.cpp): the node "AI" under the parent (nothing
  // without one; a node made before is released first), filled when it is first opened;
  // every opening marks the character as selected. While the node exists the debug
  // interrupt words join every normal interrupt pass.
  void RegisterDebugMenu(DbgMenuNode* parent);
  void ReleaseDebugMenu();
  void BuildDebugMenu();
  // The pages a think with a character adds at the end of its menu (the observers').
  virtual void BuildMoreDebugPages(DbgMenuItemNode* node) { (void)node; }
  void OnDebugMenuOpened();
  DbgMenuItemNode* GetDebugMenuNode() const { return debugMenuNode_; }
  DbgMenuItemNode* GetGoalPageNode() const { return goalPageNode_; }
  // The menu actions: a replan as the event ResetThink would ask; the next move point with
  // the top goal's front sub-goal started again; the point-patrol switch toggled.
  void DebugReplan();
  void DebugNextMovePoint();
  void DebugTogglePointPatrol();
  // The live text of "Chr Param", one item a line, and the text block drawn above the
  // character.
  std::vector<std::u16string> DebugChrParamLines() const;
  // The text before the switch rows (target, HP, requests, orders, numbers) and after
  // them (the ids and the team role).
  std::vector<std::u16string> DebugChrParamHead() const;
  std::vector<std::u16string> DebugChrParamTail() const;
  std::vector<std::string> DebugDrawLines() const;
  // The text block above the character as the manager's bits and the think's switches
  // ask for it ("Dead" for a dead character); empty when nothing asks.
  std::vector<std::string> DebugDrawLines(tl_int32 managerBits) const;
  bool IsDrawSwitchOn(tl_uint32 bit) const { return (debug_.drawFlags[0] & bit) != 0; }
  void SetDrawSwitch(tl_uint32 bit, bool on);
  // Whether any of the think's own draw switches is on (its route's included).
  bool AnyDebugDrawSwitch() const;
  // Draws the think over its character into the drawer (none: nothing): the text block,
  // the move target, the move points (the current one, or all with their distances), the
  // initial position, the ladder end points, the team role marker and the route's
  // agent path. Nothing unless a switch of the think or of the settings is on.
  void DebugDraw(EzDraw* ez, const DebugDrawSettings& settings) const;
  // The character's event entity id for the text block (-1 without one) and whether it
  // is dead; the character side answers.
  virtual tl_int32 GetDebugEntityId() const { return -1; }
  // The role name of the team order (-1 none, 0 attack, 1 surround, 2 spectator, any
  // other unknown).
  static const char* TeamRoleName(tl_float32 role);

  // "GetReplanningGoalAction": the NpcThinkParam byte at 0x5A while the total state is
  // CAUTION, at 0x5B while it is FIND (0 without row), else 0.
  tl_int32 GetReplanningGoalAction() const;
  // The targeting system's refresh and remove-all requests (a reset of the character).
  void ResetTargetingRequests();
  // The object the character acts on (target kind 112): usable when its flag bit 0 is
  // set and bit 1 clear; its position from its world matrix.
  void SetObjActTarget(tl_uint8 objectFlags, const tl_float32 position[3]);

  // ---- ladders: the ladder object the ladder sensing found (ladderObjHandle)
  enum : tl_int32 { kLadderUpperDummy = 191, kLadderLowerDummy = 192, kObjActSlots = 5 };
  // +1 when the route's steering point is above the character, -1 below, 0 level or
  // without a ladder object.
  tl_int32 GetLadderDirMove() const;
  bool IsChrAroundLadderEdge(tl_float32 distance, tl_int32 dummyId) const;
  // The ladder's action point of the dummy id less the character's position; zero
  // without a ladder object or a character.
  AiVec4 GetLadderEdgeOffset(tl_int32 dummyId) const;
  // 191 or 192: the end whose height is nearer the character's (191 on a tie).
  tl_int32 CalcNearestLadderEdge() const;
  // The character placed at the ladder's action point of the id; without the ladder
  // object (or a character) the handle is forgotten and the answer false.
  bool SetPosAngByLadderDummy(tl_int32 dummyId);
  // ---- object actions of the think's block, by reservation slot (0..4)
  // Every update first: the reservation record from the object actions the character's
  // block offers it (nothing here; the character's think fills it).
  virtual void UpdateObjActReservations() {}
  bool ReserveObjAct(tl_int32 slot);
  bool KickObjAct(tl_int32 slot);
  void AllowTriggerNearObjAct();
  // The reservation record: five ids (-1 empty) with a value each, the request and
  // finished bytes.
  struct ObjActReserve {
    tl_int32 id[kObjActSlots][2] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
    tl_uint8 requested = 0;
    tl_uint8 finished = 0;
  } objActReserve;

  // Services for events, talk and the character: they take the character, find its
  // think (GetAiThinkOfChrIns) and write the think and, while the character is driven by
  // the AI manipulator, its AI settings record (ChrIns::aiSettings). A null character
  // answers false (-1.0 / -1 for the value queries) and writes nothing. Defined with the
  // character side (Source/AiChr/ChrAiServices.cpp).
  static bool EvResetThink(ChrIns* chr);
  static tl_float32 EvGetEventRequest(ChrIns* chr, tl_int32 index);
  static bool EvSendEventRequest(ChrIns* chr, tl_int32 index, tl_float32 value);
  static bool EvDisableInterupt(ChrIns* chr, bool flag);
  static bool EvSetEventMoveTarget(ChrIns* chr, const tl_float32 position[4], const tl_float32 direction[3],
                                   tl_float32 radius);
  static bool EvClearTarget(ChrIns* chr);
  static bool EvSetEventTarget(ChrIns* chr, ChrIns* other);
  static bool EvChangeTarget(ChrIns* chr, ChrIns* other);
  static bool EvForceChangeTarget(ChrIns* chr, ChrIns* other);
  static bool EvChangeThink(ChrIns* chr, tl_int32 npcThinkParamId);
  static bool EvAddEventGoal(ChrIns* chr, tl_int32 goalId, const tl_float32 params[10]);
  static bool EvIsProcessEventGoal(ChrIns* chr);
  static tl_int32 EvGetTargetChrID(ChrIns* chr);
  // The talk's goal services: the think's goal list cleared, then the goal (id 0 or
  // more) added with its life and nine parameters; false without a think or its top
  // goal. A think is busy while its top goal still runs a sub-goal.
  static bool ReplaceGoals(ChrIns* chr, tl_int32 goalId, tl_float32 life, const tl_float32 (&params)[9]);
  static bool IsGoalBusy(const AiThink* think);
  // Talk queries: the top target's position (zero without one) and whether there is one.
  static void GetTopTargetPosition(ChrIns* chr, tl_float32 out[4]);
  static bool HasTopTarget(ChrIns* chr);

  // The think's targets (a think with a character answers them): the accessor of a
  // target kind (-2 none, -1 self, 0-9 the top enemy, 10-19 the top friend, 20 the event
  // target, 21 the local player, 22 the low-HP friend, 102 the event move target), and the
  // position of a target kind or point kind seen from a direction type at a distance.
  virtual const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const { return (void)kind, nullptr; }
  virtual bool GetTargetPosition(tl_int32 kind, tl_int32 directionType, tl_float32 distance, AiVec4* out) const {
    return (void)kind, (void)directionType, (void)distance, (void)out, false;
  }
  // The character of a target kind becomes the targeting system's LastTarget entry (20 s);
  // false without an accessor, a targeting system or such a character.
  bool SetLastTarget(tl_int32 kind);
  // The mesh part of a target kind's accessor (null without one), and whether the node
  // it stands on is a node of that part whose flags share a bit with the mask.
  NaviMeshParts* GetTargetMeshPart(tl_int32 kind) const;
  bool TargetNodeHasFlag(tl_int32 kind, tl_uint32 mask) const;

  // Movement and turning (AiThinkMove.cpp). The move type of the NpcParam movement kind;
  // the move point distance; the turn output of a turn kind; the direct move and the path
  // move handed to the route manager; arrival (the route manager's, with the collision
  // radius); the move points of the selected route point accessor and their stepping;
  // the facing tests and the step-safety test.
  tl_int32 GetMoveType() const;
  tl_float32 ComputeMovePointRange() const;
  void ComputeTurnTarget(tl_int32 kind);
  void SetDirectMoveTarget(tl_int32 kind, tl_int32 direction, tl_float32 range, tl_float32 distance, tl_float32 radius);
  bool FollowPath(tl_int32 kind, tl_int32 direction, tl_float32 range, tl_float32 distance);
  bool IsArrived() const;
  bool GetMovePoint(tl_int32 number, AiVec4* position, AiVec4* rotation) const;
  tl_int32 StepNextMovePoint();
  void RestartMovePoints();
  void SetDefaultRoutePoint();
  void AddCustomRoutePoint(tl_int32 pointId);
  bool UpdateInsideMovePoint();
  bool CheckTurnAngleDiff(tl_int32 kind, bool right, tl_float32 degrees) const;
  bool IsOnNearMesh(tl_int32 direction, tl_float32 distance) const;
  // The position of a target kind lies near the character's current triangle within the
  // search steps / on one of the last three nodes of the route's current mesh path;
  // false without a position or a route.
  bool IsOnNearMesh(tl_int32 kind, tl_int32 direction, tl_float32 distance, tl_int32 steps) const;
  bool IsOnPath(tl_int32 kind, tl_int32 direction, tl_float32 distance) const;
  // A part-finder query at the kind's position (radius 0.001, the character's height,
  // the think's world block, no gates, the character's mesh part as hint, verified)
  // finds a triangle; false without a position.
  bool IsOnNearMeshByPos(tl_int32 kind, tl_int32 direction, tl_float32 distance) const;
  // The triangle of the kind's mesh part under its position (found with the character's
  // collision radius and height) shares a flag bit with the mask; false without a
  // position, a part or a triangle.
  bool IsHoleFlag(tl_int32 kind, tl_uint32 mask, tl_int32 direction, tl_float32 distance) const;
  // The move state: a move request is active (a route target set), it has arrived, the
  // last path search failed.
  bool HasMoveRequest() const;
  bool IsMoveArrived() const;
  bool IsLastPathFindingFailed() const;
  RouteManager* GetRouteManager() const { return route_; }
  RoutePointSet* GetRoutePoints() const { return routePoints_; }
  MeshPositionTracker* GetMeshTracker() const { return tracker_; }
  // What the character side adds: the source of the route points, the character's
  // collision size and facing, its ladder state (-1 none) and the mesh position refresh.
  virtual RoutePointSource* GetRoutePointSource() { return nullptr; }
  virtual tl_float32 GetCollisionRadius() const;
  virtual tl_float32 GetCollisionHeight() const;
  virtual AiVec4 GetFrontDirection() const;
  virtual tl_int32 GetLadderActState(tl_int32 kind) const { return (void)kind, -1; }
  // The action-request byte (signed) of the action controller of the kind's character;
  // -1 without the target or its character.
  virtual tl_int32 GetTargetActionRequest(tl_int32 kind) const { return (void)kind, -1; }
  virtual bool GetHomeAngles(AiVec4* angles) const { return (void)angles, false; }
  virtual bool GetCharacterRouteMoveType(tl_int32* type) const { return (void)type, false; }
  virtual bool IsPointInMovePointRegion(tl_int32 number) const { return (void)number, false; }
  virtual void RefreshMeshPosition() {}
  // The character's current position and angles become its home.
  void StoreHomePosition();
  // The door node on the route's path toward a target kind; whether the character may
  // pass it (the object-action entry of the node: without one, no).
  bool FindDoorNode(tl_int32 kind, tl_int32* node) const;
  virtual bool CanPassDoorNode(tl_int32 node) const { return (void)node, false; }
  // What the movement did, for the program's report: the move points stepped away from
  // with the character's position then (at most 32), the updates that followed a path
  // over gates, the steering steps that ended a path, and the attack requests with the
  // distance to the enemy at the first one.
  struct MoveRecord {
    std::vector<tl_int32> leftPoints;
    std::vector<AiVec4> leftAt;
    tl_int32 gateUpdates = 0;
    tl_int32 pathArrivals = 0;
    tl_int32 attackRequests = 0;
    tl_int32 firstAttack = -1;
    // The updates (counted from 1) of the first battle state, the first attack request
    // and the first timed action ("DoEzAction", with its id); -1 before.
    tl_int32 battleUpdate = -1;
    tl_int32 firstAttackUpdate = -1;
    tl_int32 firstEzActionUpdate = -1;
    tl_int32 firstEzAction = -1;
    tl_float32 firstAttackDistance = -1.0f;
    std::u16string firstAttackPart;  // the mesh part the character stood on then
    // The ladder sensings that found a ladder object: how many, the update (from 1) of
    // the first and the object it found.
    tl_int32 ladderSenses = 0;
    tl_int32 firstLadderUpdate = -1;
    tl_int32 firstLadderHandle = -1;
  };
  const MoveRecord& GetMoveRecord() const { return moveRecord_; }
  bool moveLROnly = false;
  // Goal_MoveToSomewhere's door-failed flag and remembered move target kind, per think.
  bool moveDoorFailed = false;
  tl_int32 moveToSomewhereKind = 0;
  // The combo-cancel permission Goal_CommonAttack hands the character.
  bool comboCancelPermission = false;
  AiVec4 turnReferenceDir{};
  bool insideMovePoint = false;
  bool onLadder = false;
  bool routeActive = false;
  bool wasStuck = false;
  // The facing test: the character faces the target kind within the angle (degrees);
  // kinds -2 and -1 always; 111 against the home angles (a think without a character
  // has none); any other kind by its position for direction type 0.
  virtual bool IsLookToTarget(tl_int32 kind, tl_float32 angle) const;

  // The think's observers (AiAreaObserver: a think with a character keeps them; here
  // nothing is kept and nothing is inside): creation by type, removal and the inside
  // test by id, and whether any holds (interrupt 16).
  virtual void AddObserveArea(tl_int32 id, tl_int32 baseKind, tl_int32 targetKind, tl_int32 dirType,
                              tl_float32 angle, tl_float32 distance) {
    (void)id, (void)baseKind, (void)targetKind, (void)dirType, (void)angle, (void)distance;
  }
  virtual void AddObserveRegion(tl_int32 id, tl_int32 targetKind, tl_int32 regionId) {
    (void)id, (void)targetKind, (void)regionId;
  }
  virtual void AddObserveChrDmySphere(tl_int32 id, tl_int32 targetKind, tl_int32 dummyId, tl_float32 radius) {
    (void)id, (void)targetKind, (void)dummyId, (void)radius;
  }
  virtual void DeleteObserve(tl_int32 id) { (void)id; }
  virtual bool IsInsideObserve(tl_int32 id) const { return (void)id, false; }
  virtual bool AnyObserveInside() const { return false; }
  // The observers' shared area test (IsInsideArea) on two targets; false without either.
  virtual bool IsInsideTargetArea(const ITargetCharaAccessor* observed, const ITargetCharaAccessor* base,
                                  tl_int32 dirType, tl_float32 angle, tl_float32 distance) const {
    return (void)observed, (void)base, (void)dirType, (void)angle, (void)distance, false;
  }
  // What the scripts ask of the characters (the answers without any): the local player's
  // CHR_TYPE (-1 without a local player); the other characters within the radius whose
  // team is not hostile to the own; the own character's local-player and NPC-player tests.
  virtual tl_int32 GetLocalPlayerChrType() const { return -1; }
  virtual tl_int32 CountFriendsWithin(tl_float32 radius) const { return (void)radius, 0; }
  virtual bool IsOwnLocalPlayer() const { return false; }
  virtual bool IsOwnNpcPlayer() const { return false; }

  AiThinkOwner* GetThinkOwner() const { return owner2_; }
  AiThinkTargeting* GetTargeting() const { return targeting_; }
  // The targeting system's total state is BATTLE / FIND / CAUTION.
  bool IsBattleState() const;
  bool IsFindState() const;
  bool IsCautionState() const;
  GoalNode* GetTopGoal() const { return topGoal_; }
  GoalNode* GetPoolNode(tl_int32 i) const { return i >= 0 && i < kPoolSize ? &pool_[i] : nullptr; }
  tl_int32 CountNodesInUse() const;
  bool HasGoalId(tl_int32 goalId) const;
  LogicEntry* GetLogic() const { return logic_; }
  void SetLogic(LogicEntry* logic) { logic_ = logic; }
  const DebugRecord& GetDebugRecord() const { return debug_; }
  DebugRecord& Debug() { return debug_; }
  void CountActivation() { ++debug_.activations; }
  // The goal tree as the debug print writes it.
  std::vector<std::string> DebugPrintGoals() const;

  tl_float32 timers[kTimers] = {};
  tl_float32 numbers[kNumbers] = {};

  // Outputs and per-update state (goals and scripts write them during the update).
  tl_uint32 interrupt[2] = {};
  tl_uint32 userInterrupt[2] = {};
  tl_float32 userInterruptLife = 0.0f;
  tl_int32 interruptPhase = 0;  // 1 while interrupts are processed, 2 while an event goal is added
  tl_int32 moveMode = 0;
  AiVec4 moveTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  // The direct move request of "MoveTo" as the route manager takes it: the target kind,
  // direction type, range and query distance (-2: none).
  tl_int32 moveTargetKind = -2;
  tl_int32 moveTargetDirection = 0;
  tl_float32 moveTargetRange = 0.0f;
  tl_float32 moveTargetDistance = 0.0f;
  AiVec4 turnTargetAngles{};
  tl_int32 turnTargetKind = -2;
  tl_int32 attackRequest = -1;
  // The guard action of "StartGuard" (-1 none) and the dash wish of "StartDash": the
  // manipulator's secondary action code and run wish.
  tl_int32 guardRequest = -1;
  bool dash = false;
  tl_int32 lastActionId = -1;
  bool alreadyRequestAction = false;
  bool actionStarted = false;
  bool finishActionRequest = false;
  bool hitAttack = false;
  tl_float32 ezActionTime = 0.0f;
  tl_int32 ezActionId = -1;
  bool replanRequest = false;
  bool replanOnGoal2200 = false;
  bool eventControl = false;
  tl_int32 eventGoalState = 0;
  bool raiseInterrupt21 = false, raiseInterrupt22 = false, raiseInterrupt28 = false, raiseInterrupt29 = false;
  bool thrown = false;
  bool forceBattleGoal = false;
  bool turnUpdated = false;
  tl_float32 damageThisFrame = 0.0f;
  NpcThinkParamRef npcThinkParam;
  NpcParamRef npcParam;
  tl_int32 logicIdOverride = -1;
  tl_int32 battleIdOverride = -1;
  // Values sent by events ("SendEventRequest"), -1 until sent; the event move target
  // (target kind 102): position (w 1), direction and radius.
  tl_float32 eventRequest[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  AiVec4 eventMoveTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  AiVec4 eventMoveTargetDir{};
  tl_float32 eventMoveTargetRadius = 0.0f;
  tl_int32 movePointType = 0;  // 0..5
  tl_int32 movePointNumber = -1;
  tl_int32 prevMovePointNumber = -1;
  tl_float32 movePointEffectRange = 0.0f;
  TeamAi* team = nullptr;  // the team the think is a member of (TeamAi.h)
  // The platoon joined at set-up (platoon id above 0; AiPlatoon.h), null when none.
  AiPlatoonBase* platoon = nullptr;
  tl_int32 platoonId = -1;
  tl_float32 teamOrder[2] = {-1.0f, -1.0f};
  bool isAlreadyCallHelp = false;
  bool isAlreadyReply = false;
  bool ladderNodeSensed = false;
  bool doorNodeSensed = false;
  tl_float32 ladderCheckInterval = 0.7f;
  tl_float32 ladderCheckElapsed = 0.0f;
  tl_float32 doorCheckInterval = 0.9f;
  tl_float32 doorCheckElapsed = 0.0f;
  tl_int32 ladderObjHandle = -1;
  // Debug values: the ladder direction threshold (read by nothing else), the neck
  // direction switch, the forced and the last action index.
  tl_float32 ladderDirThreshold = 0.4f;
  bool drawNeckDirection = false;
  tl_int8 forcedActionIndex = 0;
  tl_int8 lastActionIndex = 0;
  AiVec4 objActTargetPos{0.0f, 0.0f, 0.0f, 1.0f};
  bool objActValid = false;  // cleared every update

 private:
  void InterruptPassNormal();
  void InterruptPassEvent();
  void Dispatch();
  void UpdateGoals(tl_float32 dt);
  void KeepNonBattleAct();
  void SenseLadderAndDoor(tl_float32 dt);
  void CreateMovement();
  void SetUpMovement();
  void ResetRoute();
  void DestroyMovement();
  void UpdateRoute(tl_float32 dt);

  void* owner_;
  tl_int32 worldBlockIndex_;
  tl_uint8 deleteOnRelease_ = 0;
  AiScript script_;
  AiThinkOwner* owner2_ = nullptr;
  AiThinkTargeting* targeting_ = nullptr;
  bool targetVisible_ = false;  // the current target was visible in the previous pass
  DbgMenuItemNode* debugMenuNode_ = nullptr;
  DbgMenuItemNode* goalPageNode_ = nullptr;
  GoalNode* pool_ = nullptr;
  GoalNode* topGoal_ = nullptr;
  LogicEntry* logic_ = nullptr;
  DebugRecord debug_;
  MoveRecord moveRecord_;
  AiThinkRouteLink* routeLink_ = nullptr;
  MeshPositionTracker* tracker_ = nullptr;
  RouteManager* route_ = nullptr;
  RoutePointSet* routePoints_ = nullptr;
};

// An angle wrapped into [-pi, pi]: 2 pi times the whole number nearest to angle / 2 pi,
// halves away from zero, taken off.
tl_float32 AiWrapAngle(tl_float32 angle);

// The logic of an id for a world block: the block's own first, then the common ones.
LogicEntry* FindLogicForBlock(tl_int32 logicId, tl_int32 worldBlockIndex);
// The goal implementation of an id for a world block, likewise.
GoalImpl* FindGoalForBlock(tl_int32 goalId, tl_int32 worldBlockIndex);

}  // namespace NS_ZARN
