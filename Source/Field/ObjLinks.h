// The map objects' gates to the services they use that sit above the field module (the
// physics systems, object models and their animation, the file manager's object binders,
// sounds, effects, the navigation mesh, the session, the character debug switches) or
// that are not built yet. Each base answers as the program does while the service is
// absent: no binder loads, no model, physics or animation is made, nothing is played.
// A higher module or a test installs its own; installed gates are not owned.
//
// Instances are opaque to the objects: a model, a physics system and an animation
// control are pointers the gate made and the gate releases.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

#include <string>
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ObjIns;
class ObjRes;
class FieldInsBase;
class TaeAnimEvent;
struct ObjHitRecord;
struct DrawGroupMask;

// What an object's set-up needs of its binder for one variant.
struct ObjInstanceSet {
  void* model = nullptr;
  void* physics = nullptr;
  void* anim = nullptr;
};

class ObjLinks {
 public:
  virtual ~ObjLinks() {}

  // ---- the game manager's switches
  // Default: off: a development switch the game manager keeps off (no screen sets it).
  virtual bool IsObjDisabled() { return false; }
  // The all-draw-groups debug switch or break-capture mode.
  virtual bool IsAllDrawGroupsMode();
  virtual bool IsBreakCaptureMode();
  // The session state is Client.
  // Default: forwards to the installed session gate (state 6): no client without one.
  virtual bool IsSessionClient() { return GetGameSessionGate() && GetGameSessionGate()->GetState() == 6; }
  // The next output of the game's MT19937 generator.
  virtual tl_uint32 NextRandom();

  // ---- the object binders (the file manager)
  // Requests "obj:/<name>.objbnd" at priority 2 (the flagged request when `alternative`);
  // the capsule or null.
  virtual void* RequestBinder(const tl_wchar* path, bool alternative) { return (void)path, (void)alternative, nullptr; }
  // The capsule's load state (4 loaded).
  virtual tl_int32 GetLoadState(void* capsule) { return (void)capsule, 0; }
  virtual void ReleaseCapsule(void* capsule) { (void)capsule; }
  // True while the file manager still holds the object's binder or textures.
  virtual bool IsBinderKnown(const ObjRes& res) { return (void)res, false; }
  // Whether the loaded binder carries a texture of the name (case-insensitive): an entry
  // of one of its texture packs or a texture its models use.
  virtual bool BinderUsesTexture(void* binder, const tl_wchar* name) { return (void)binder, (void)name, false; }

  // ---- instances
  // Builds what the binder has for the variant (any member may stay null).
  virtual ObjInstanceSet BuildInstances(ObjIns& obj, void* binder, tl_int32 variant) {
    return (void)obj, (void)binder, (void)variant, ObjInstanceSet();
  }
  // Releases every member (the physics system by delayed delete).
  virtual void ReleaseInstances(ObjIns& obj, ObjInstanceSet& set) {
    (void)obj;
    set = ObjInstanceSet();
  }

  // ---- the model
  // The first world matrix of a dummy polygon (rows: axes, then the position); false
  // without one.
  virtual bool GetDmyPolyMatrix(void* model, tl_int32 id, Mtx44* out) { return (void)model, (void)id, (void)out, false; }
  // The world matrices of the model's dummy polygons with the id (as GetDmyPolyMatrix
  // gives one), at most `capacity` written; the number written.
  virtual tl_int32 GetDmyPolyMatrices(void* model, tl_int32 id, Mtx44* out, tl_int32 capacity) {
    return (void)model, (void)id, (void)out, (void)capacity, 0;
  }
  // The world positions (w 1) of the model's dummy polygons whose reference ids lie in
  // first..last, at most `capacity` written; the number found (which may exceed it).
  virtual tl_int32 CollectDmyPolyPositions(void* model, tl_int32 first, tl_int32 last, Vec4* out, tl_int32 capacity) {
    return (void)model, (void)first, (void)last, (void)out, (void)capacity, 0;
  }
  virtual void SetModelTransform(void* model, const Mtx34& transform) { (void)model, (void)transform; }
  virtual void SetModelOpacity(void* model, tl_float32 opacity) { (void)model, (void)opacity; }
  // The three visibility switches as the model's visibility bits 0-2.
  virtual void SetModelVisibleBits(void* model, tl_uint8 bits) { (void)model, (void)bits; }
  virtual void StepModel(void* model, tl_float32 dt) { (void)model, (void)dt; }
  // The model's world bounding box (centre, half extents); false without a model.
  virtual bool GetModelBounds(void* model, Vec4* centre, Vec4* half) { return (void)model, (void)centre, (void)half, false; }

  // ---- the physics system
  virtual tl_int32 GetBodyCount(void* physics) { return (void)physics, 0; }
  virtual bool HasNonFixedBodies(void* physics) { return (void)physics, false; }
  virtual bool HasDynamicBodies(void* physics) { return (void)physics, false; }
  // 4 key-framed, 5 fixed.
  virtual void SetMotionTypeAll(void* physics, tl_int32 type) { (void)physics, (void)type; }
  virtual void SetCollisionFilter(void* physics, tl_int32 word, tl_int32 layer) { (void)physics, (void)word, (void)layer; }
  virtual void AddToWorld(void* physics) { (void)physics; }
  virtual void RemoveFromWorld(void* physics) { (void)physics; }
  virtual void MakeDebris(void* physics, const Vec4& from, tl_float32 a, tl_float32 b, tl_float32 c, tl_float32 d) {
    (void)physics, (void)from, (void)a, (void)b, (void)c, (void)d;
  }
  // Bodies still moving after the settle step at the height.
  virtual tl_int32 Settle(void* physics, tl_float32 height) { return (void)physics, (void)height, 0; }
  virtual void SetDebrisLevel(void* physics, tl_int32 word, tl_int32 level) { (void)physics, (void)word, (void)level; }
  virtual void CopyPoseToModel(void* physics, void* model) { (void)physics, (void)model; }
  // The bodies placed at the model's pose at once.
  virtual void SnapBodiesToModel(void* physics, void* model) { (void)physics, (void)model; }
  // The key-framed bodies driven toward the model's pose over the step.
  virtual void DriveBodiesToModel(void* physics, void* model, tl_float32 step) {
    (void)physics, (void)model, (void)step;
  }
  // The pose record (3 + 8 x bodies bytes) written into `out` (at most `capacity`); its
  // size, 0 when none.
  virtual tl_int32 WritePose(void* physics, const Mtx34& transform, tl_uint8* out, tl_int32 capacity) {
    return (void)physics, (void)transform, (void)out, (void)capacity, 0;
  }
  virtual void ApplyPose(void* physics, const tl_uint8* record, tl_int32 size, const Mtx34& transform, tl_uint32 mask) {
    (void)physics, (void)record, (void)size, (void)transform, (void)mask;
  }
  virtual void PlaceBodiesAt(void* physics, const Mtx34& transform) { (void)physics, (void)transform; }

  // ---- the animation control
  // Plays the id in a new slot: its handle, or -1 when the control cannot play it.
  virtual tl_int32 PlayAnim(void* anim, tl_int32 id) { return (void)anim, (void)id, -1; }
  virtual void StopAnim(void* anim, tl_int32 slot) { (void)anim, (void)slot; }
  virtual bool IsSlotPlaying(void* anim, tl_int32 slot) { return (void)anim, (void)slot, false; }
  virtual tl_float32 GetAnimDuration(void* anim, tl_int32 slot) { return (void)anim, (void)slot, 0.0f; }
  virtual void SetAnimTime(void* anim, tl_int32 slot, tl_float32 time) { (void)anim, (void)slot, (void)time; }
  // Advances by the step; the root motion moves `transform`. True when the key frame
  // index changed.
  virtual bool AdvanceAnim(void* anim, tl_float32 step, Mtx34& transform) {
    return (void)anim, (void)step, (void)transform, false;
  }
  // The sampled pose composed with the transform into the model's bone matrices.
  virtual void WritePoseToModel(void* anim, const Mtx34& transform, void* model) {
    (void)anim, (void)transform, (void)model;
  }

  // Every player-type character (players and replay ghosts) whose proxy box overlaps the
  // box (centre, half extents) gets its proxy's moving-object flag.
  virtual void FlagPlayersOverBox(const Vec4& centre, const Vec4& half) { (void)centre, (void)half; }

  // The object's debug drawing for the bits of its debug byte (bit 0 dummy polygons, bits
  // 1 and 3 the bounding box, bit 2 the rigid bodies).
  virtual void DebugDraw(ObjIns& obj, tl_uint8 bits) { (void)obj, (void)bits; }

  // ---- sounds, effects, the navigation mesh
  // Type letter index 3 is "o".
  virtual void PlaySound(const Vec4& position, tl_int32 type, tl_int32 number) { (void)position, (void)type, (void)number; }
  virtual void SpawnEffect(ObjIns& obj, tl_int32 effectId, const Mtx34& at) { (void)obj, (void)effectId, (void)at; }
  // The hit spark and hit sound of a hit on the object (after the object wrote its hit
  // material into the record).
  virtual void SpawnHitSpark(ObjIns& obj, const ObjHitRecord& hit) { (void)obj, (void)hit; }
  virtual bool HasNavigation() { return false; }
  virtual void NotifyBoxChanged(tl_uint32 mapId, const Vec4& centre, const Vec4& half) {
    (void)mapId, (void)centre, (void)half;
  }

  // ---- object records: time-act events, session sync, capture
  // Fires the time-act events of the slot for the time just played into the receiver.
  virtual void FireAnimEvents(void* anim, tl_int32 slot, TaeAnimEvent& receiver) {
    (void)anim, (void)slot, (void)receiver;
  }
  // The slot's animation id and local time; false when the slot is no longer valid.
  virtual bool GetSlotAnim(void* anim, tl_int32 slot, tl_int32* id, tl_float32* time) {
    return (void)anim, (void)slot, (void)id, (void)time, false;
  }
  virtual bool IsAnimLooping(void* anim, tl_int32 slot) { return (void)anim, (void)slot, false; }
  // The session's members other than this peer (0 outside a session).
  // Default: forwards to the installed session gate: no members without one.
  virtual tl_int32 GetSessionMemberCount() {
    const tl_int32 n = GetGameSessionGate() ? GetGameSessionGate()->GetMemberCount() : 0;
    return n > 1 ? n - 1 : 0;
  }
  // One packet [kind][length][payload] to every member; false when refused.
  // Default: forwards to the installed session gate: nothing is sent without one.
  virtual bool SendPacketToAll(tl_int32 kind, const tl_uint8* payload, tl_uint32 length) {
    GameSessionGate* g = GetGameSessionGate();
    return g && g->SendToAll(kind, payload, length);
  }
  // The oldest waiting packet of the kind from the member into the buffer: its length, or
  // 0 when none waits or the buffer is too small.
  // Default: forwards to the installed session gate: nothing waits without one.
  virtual tl_uint32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
    GameSessionGate* g = GetGameSessionGate();
    const tl_int32 n = g ? g->Take(member, kind, buffer, capacity) : -1;
    return n >= 0 && static_cast<tl_uint32>(n) <= capacity ? static_cast<tl_uint32>(n) : 0;
  }
  // The game manager's switch that makes objects recorded in a breakable-object file start
  // broken (off in break-capture mode).
  virtual bool IsPreBreakRecordedObjects();
  // The loaded binder declares a capture variant.
  // Default: none: a break-capture tool's query (capture mode is a development switch),
  // and no binder format of ours declares the variant.
  virtual bool HasCaptureVariant(void* binder) { return (void)binder, false; }
  // The current map id of the local player; -1 without one.
  // Default: none: only the break-capture tool asks (its pace in two heavy blocks), a
  // development mode the running game never enters.
  virtual tl_int32 GetLocalPlayerMapId() { return -1; }
  // Sets the graphics manager's one-shot frame flag (the capture step's wait: that
  // frame's submit carries no draw plan).
  virtual void SetGraphicsFrameFlag();
  // Stamps of capture and export file names: local calendar time.
  virtual void GetLocalDateTime(tl_int32 (&out)[6]);
  // Writes a whole file (a failed write leaves none); false when it could not.
  virtual bool WriteWholeFile(const char* path, const std::string& bytes);

  // ---- attackers (field instances)
  // The character debug page's one-hit switch.
  // Default: off: a debug page's switch, off as the page starts it.
  virtual bool IsOneHitSwitchOn() { return false; }
  virtual bool IsLocalPlayer(FieldInsBase* chr) { return (void)chr, false; }
  virtual bool IsOtherPlayer(FieldInsBase* chr) { return (void)chr, false; }
  virtual tl_int32 GetChrType(FieldInsBase* chr) { return (void)chr, -1; }
  virtual tl_int32 GetTeamType(FieldInsBase* chr) { return (void)chr, -1; }
  virtual bool GetChrPosition(FieldInsBase* chr, Vec4* out) { return (void)chr, (void)out, false; }
  // The damage manager's spark distance.
  virtual tl_float32 GetSparkDistance() { return 0.0f; }
};

ObjLinks& GetObjLinks();
void SetObjLinks(ObjLinks* links);

}  // namespace NS_ZARN
