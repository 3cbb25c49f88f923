// The think of a character driven by the AI manipulator: the AI think and the
// manipulator's view of it (`ComThink`) in one object, with the manipulator's think
// owner seen as the think's owner. The world AI manager's blocks make these once
// `InstallChrAiThinks` has run; `CreateChrAiThink` and `ReleaseChrAiThink` are what the
// manipulator's links answer for a character's think.
//
// One thread: the character pass.
#pragma once

#include <vector>

#include "Source/Ai/AiThink.h"
#include "Source/AiTarget/AiAreaObserver.h"
#include "Source/AiTarget/TargetCharaAccessor.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Navi/RoutePoints.h"
#include "Source/Chr/ObjActCandidateList.h"

namespace NS_ZARN {

class ChrIns;
class MsbView;
struct ChrAiSettings;

// The manipulator's think owner as the think sees its character.
class ComThinkOwnerAdapter : public AiThinkOwner {
 public:
  bool HasCharacter() const override;
  AiVec4 GetPosition() const override;
  AiVec4 GetAngles() const override;
  tl_int32 GetHandle() const override;
  tl_float32 GetHp() const override;
  tl_int32 GetMaxHp() const override;
  bool IsIdle() const override;
  tl_uint32 GetCancelFlags() const override;
  // The action controller's action-state word.
  tl_uint32 GetActionStateFlags() const override;
  // The equipment operations through the manipulator's think owner: the weapon change is
  // its equipment-slot request (slot, value), the item change its weapon selection, the
  // magic change its magic selection; the equipped weapon index of a hand its equipment
  // slot value, the magic index its magic position; flying its status bit, landing its
  // standing on ground.
  void ChangeWeapon(tl_int32 slot, tl_int32 index) override;
  void ChangeEquipMagic(tl_int32 index) override;
  void ChangeEquipItem(tl_int32 index) override;
  tl_int32 GetEquipWeaponIndex(tl_int32 hand) const override;
  tl_int32 GetEquipMagicIndex() const override;
  bool IsFlying() const override;
  bool IsLanding() const override;
  // The animation controller's time-act id offset, the character's throw node in an
  // active throw, and the controller's move parameter index.
  tl_int32 GetAnimIdOffset() const override;
  bool IsThrowing() const override;
  void ChangeMoveAnimParam(tl_int32 value) override;
  // The character's AI settings record (while the AI manipulator drives it) and its
  // event-goal flag and counter.
  void SetReplanPending(bool on) override;
  void SetEventGoal(bool on, tl_int32 counter) override;
  // Bit 1 of the character's debug flags, as the block AI's selection marks it.
  void SetDebugSelected() override;
  // The world's objects by handle and their object-action dummy polygons (the yaw is
  // that of the polygon's forward axis); the character warped and turned by the script;
  // the block's object actions in the world's object-action manager (reserved for and
  // executed as the character; the near-trigger allowance has no registry operation yet).
  bool HasObject(tl_int32 objHandle) const override;
  bool GetObjectActionPoint(tl_int32 objHandle, tl_int32 dummyId, AiVec4* position, tl_float32* yaw) const override;
  // The warp of the scripts: position and yaw set as a script sets them (the character's
  // placed-by-script flag goes up).
  bool PlaceByScript(const AiVec4& position, tl_float32 yaw) override;
  bool ReserveObjAct(tl_int32 block, tl_int32 id) override;
  bool KickObjAct(tl_int32 block, tl_int32 id) override;
  // The nearest object action of the block in its watching state within 3 m of the
  // character is requested for it.
  void AllowTriggerNearObjAct(tl_int32 block) override;

  // The action controller's ladder-state byte is set (not -1); the character's pending
  // action request (ChrIns::HasPendingActionRequest).
  bool HasActionRequest() const override;
  bool HasPendingActionRequest() const override;
  // The node of the navigation mesh under the character (through the think's self
  // target): its flags, and whether the character's current and previous nodes are both
  // valid and differ.
  tl_uint32 GetNodeFlags() const override;
  bool HasChangedNode() const override;
  // The block's object of the height table at the character (the character's block, or
  // the field's current block when it has none): within 3 m horizontally, its registered
  // point no more than 0.5 m above the character and its top (dummy polygon 192) no lower
  // than 0.5 m below; its handle, -1 when none.
  tl_int32 FindNearestLadderObject() const override;
  // A character of the world with a pending action request within the distance (3-D,
  // strict) of the point.
  bool IsActingChrNear(const AiVec4& point, tl_float32 distance) const override;

  ComThinkOwner* owner = nullptr;
  const ITargetCharaAccessor* self = nullptr;  // the think's self target
};

// The route points of a character's think: the character's map layout (its point list,
// its route list and the route its part names) and its home.
class ChrRoutePointSource : public RoutePointSource {
 public:
  bool HasLayout() const override;
  tl_int32 GetRouteIndex() const override;
  tl_int32 GetRouteListCount() const override;
  bool HasRoutePoints() const override;
  tl_int16 GetRoutePointWord(tl_int32 i) const override;
  tl_int32 GetPointListCount() const override;
  bool GetMapPoint(tl_int32 k, Vec4* position, Vec4* rotation) const override;
  Vec4 GetPosition() const override;
  void SetHome(const Vec4& position, const Vec4& rotation) override;

  ChrIns* chr = nullptr;
};

class ChrAiThink : public AiThink, public ComThink, public AiObserveThink, public ObjActCandidateOwner {
 public:
  ChrAiThink(void* owner, tl_int32 worldBlockIndex) : AiThink(owner, worldBlockIndex) {}
  // A think goes with its block AI, which may go before the character: the manipulator
  // that holds it (its owner) lets go of it then.
  ~ChrAiThink() override;

  // ComThink: binding attaches the owner when it or its controller changed (or on a
  // reset); the outputs are the think's.
  void BindOwner(ComThinkOwner* owner, bool reset) override;
  // The think's update, then its observers' debug pass (the test observer and the
  // drawing into the world's debug drawer, while switched on) and its targeting's drawing.
  void Update(tl_float32 dt) override;
  // The think's drawing over its character (with the world AI manager's on-character
  // switches) and its route's agent path and mesh tracker, into the world's debug drawer.
  void DrawDebug() override;
  bool IsDebugDisplayOn() const override { return AnyDebugDrawSwitch(); }
  tl_int32 GetDebugEntityId() const override;
  tl_int32 GetMoveMode() const override { return moveMode; }
  // Moving while a move request is set and has not arrived; running for move mode 2.
  tl_int32 GetMoveState() const override;
  // The run wish is the dash of "StartDash"; the secondary action code the guard of
  // "StartGuard".
  bool WantsRun() const override { return dash; }
  // Back to the map layout's route, stepped from its start.
  void ResetRoutePoint() override { SetDefaultRoutePoint(); }
  Vec4 GetTargetPoint() const override;
  Vec4 GetWantedAngles() const override;
  tl_int32 GetPrimaryCode() const override { return attackRequest; }
  tl_int32 GetSecondaryCode() const override { return guardRequest; }
  void ResetTargeting() override { ResetTargetingRequests(); }
  bool IsBattleState() const override { return AiThink::IsBattleState(); }
  // The manipulator's target record from the targeting system's top target (its
  // character by handle and that character's position); the empty record without one.
  void GetTarget(ManipulatorTarget* out) const override;
  bool GetFirstTargetPosition(Vec4* out) const override;
  // The nearest character of the kinds 0, 5-9, 13, 14 within the radius (3-D, strict),
  // its position raised by its height.
  bool FindNearestCharacter(tl_float32 within, Vec4* position) const override;
  // A hit: the targeting system's damage reaction (its bits join the interrupts) with the
  // attacker and the record's flag byte; the record's HP damage adds to the damage of the
  // frame.
  void OnDamage(ChrIns* attacker, const ChrHitRecord* hit) override;

  // The think's debug page "AI" under the character's debug node.
  void RegisterDebugMenu(DbgMenuItemNode* parent) override;

  // Think targets.
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override;
  // A point kind's position, direction (taken as angles) and radius; false for none.
  bool GetPointByKind(tl_int32 kind, Vec4* position, Vec4* angles, tl_float32* radius) const;
  bool GetTargetPosition(tl_int32 kind, tl_int32 directionType, tl_float32 distance, AiVec4* out) const override;
  bool IsTargetKindVisible(tl_int32 kind) const;

  // Movement (ChrAiThinkMove.cpp): the character's route points, home angles, route move
  // type, move point regions and its place on the navigation mesh.
  RoutePointSource* GetRoutePointSource() override;
  bool GetHomeAngles(AiVec4* angles) const override;
  bool GetCharacterRouteMoveType(tl_int32* type) const override;
  bool IsPointInMovePointRegion(tl_int32 number) const override;
  void RefreshMeshPosition() override;
  // The facing test; kind 111 against the character's home angles.
  bool IsLookToTarget(tl_int32 kind, tl_float32 angle) const override;
  // The ladder state (the action controller's ladder-state byte) of the kind's character,
  // found by the accessor's handle; -1 without target, character or action controller.
  // The route manager's target test reads the same byte.
  tl_int32 GetLadderActState(tl_int32 kind) const override;
  tl_int32 GetTargetActionRequest(tl_int32 kind) const override { return GetLadderActState(kind); }

  // The observer set and the area test of the scripts.
  void AddObserveArea(tl_int32 id, tl_int32 baseKind, tl_int32 targetKind, tl_int32 dirType, tl_float32 angle,
                      tl_float32 distance) override {
    observers_.AddObserveArea(id, baseKind, targetKind, dirType, angle, distance);
  }
  void AddObserveRegion(tl_int32 id, tl_int32 targetKind, tl_int32 regionId) override {
    observers_.AddObserveRegion(id, targetKind, regionId);
  }
  void AddObserveChrDmySphere(tl_int32 id, tl_int32 targetKind, tl_int32 dummyId, tl_float32 radius) override {
    observers_.AddObserveChrDmySphere(id, targetKind, dummyId, radius);
  }
  void DeleteObserve(tl_int32 id) override { observers_.Remove(id); }
  bool IsInsideObserve(tl_int32 id) const override { return observers_.IsInside(id, this); }
  bool AnyObserveInside() const override { return observers_.AnyInside(this); }
  bool IsInsideTargetArea(const ITargetCharaAccessor* observed, const ITargetCharaAccessor* base, tl_int32 dirType,
                          tl_float32 angle, tl_float32 distance) const override {
    return IsInsideArea(observed, base, dirType, angle, distance);
  }
  AiAreaObserver& GetObservers() { return observers_; }
  AiObserveTestSettings& GetObserveTest() { return observeTest_; }
  // The page "Area Observer": the set's draw flag and the observer test's settings.
  void BuildMoreDebugPages(DbgMenuItemNode* node) override;
  void BuildObserverPage(DbgMenuItemNode* node);
  const AiAreaObserver& GetObservers() const { return observers_; }
  // AiObserveThink: the think's targets, its script's region test and the dummy polygons
  // of its character.
  const ITargetCharaAccessor* GetObserveTarget(tl_int32 kind) const override { return GetTargetByKind(kind); }
  bool IsObserveTargetInRegion(tl_int32 kind, tl_int32 regionId) const override;
  Vec4 GetOwnDummyPolyPosition(tl_int32 dummyId) const override;
  void DrawObserveRegion(tl_int32 regionId, EzDraw* ezDraw) const override;

  // The characters for the scripts: the local player's CHR_TYPE; the friends within a
  // radius (CountFriendlyCharactersNear); the own local-player test.
  tl_int32 GetLocalPlayerChrType() const override;
  tl_int32 CountFriendsWithin(tl_float32 radius) const override;
  bool IsOwnLocalPlayer() const override;
  bool IsOwnNpcPlayer() const override;

  // Notifications: DispatchNotification (ChrAiNotification.h).
  bool ReceiveNotification(const AiNotification& notification) override;
  // What events stored on the character while it had no think (its AI settings record):
  // a pending replan, the event requests, a new NpcThinkParam id, the targets to add or
  // drop, the remove-all request and the event move target.
  void ApplyAiSettings(const ChrAiSettings& settings);

  // The character of the manipulator that runs the think; null before binding.
  ChrIns* GetChrIns() const { return adapter_.owner ? adapter_.owner->GetChrIns() : nullptr; }

 private:
  static constexpr tl_int32 kRoutePointWords = 8;
  // The character's angles (zero without an owner).
  Vec4 OwnAngles() const;
  // Point kind 115: of the points the character's route lists, the one nearest (3-D) the
  // top enemy (the first of equal ones); false without a top enemy or such a point.
  bool NearestRoutePointToTopEnemy(Vec4* position, Vec4* angles) const;
  // Point kinds 116, 117 and 120: the action point of the object whose action reservation
  // slot 0 holds (renewing the reservation for the character); false without one.
  bool ReservedActionPoint(Vec4* position) const;

  ComThinkOwnerAdapter adapter_;
  const void* boundCtrl_ = nullptr;
  EntryTargetCharaAccessor selfTarget_;
  mutable ChrInsHandleTargetCharaAccessor localPlayerTarget_;
  mutable FixedPosTarget eventMoveTarget_;
  ChrRoutePointSource routeSource_;
  AiAreaObserver observers_;
  AiObserveTestSettings observeTest_;
  ObjActCandidateList objActCandidates_{this};

 public:
  // The object actions the block offers the character, nearest first, into the five
  // reservation slots (their record indices, -1 empty; the request byte while any).
  void UpdateObjActReservations() override;
  ChrIns* GetChr() const override { return GetChrIns(); }
  tl_int32 GetStoredArea() const override { return GetWorldIdx(); }
  const ObjActCandidateList& GetObjActCandidates() const { return objActCandidates_; }
};

// The loose-script ids of a map layout's enemies (the test area's debug scripts): per
// enemy part its think row (the part's own id, or the think id of its NpcParam row when
// the part names none: below 1 with its flag word below 1), that row's logic id into
// `logic` and its battle goal id into `battle`, each when not negative (in part order,
// repeats kept: the world AI manager drops them).
void CollectLooseScriptIds(const MsbView& layout, std::vector<tl_int32>* logic, std::vector<tl_int32>* battle);

// Makes the world AI manager's blocks give every think they make a ChrAiThink.
void InstallChrAiThinks();
// A think for the character from the world AI manager (its block by the character's map
// id), set up with the manipulator's NpcThinkParam id, the platoon argument and its
// NpcParam id; null without a manager, a block or the think maker of InstallChrAiThinks.
ComThink* CreateChrAiThink(ComManipulator& m, ChrIns& chr, tl_int32 argument);
void ReleaseChrAiThink(ComThink* think);
// The think of the character's AI manipulator; null when either is missing.
AiThink* GetAiThinkOfChrIns(ChrIns* chr);
// The character's think learns that the object action it reserved has finished (its
// object-action record's finished byte, which the script's IsFinishObjAct reads); false
// without a think.
bool NoteObjActFinished(ChrIns* chr);

}  // namespace NS_ZARN
