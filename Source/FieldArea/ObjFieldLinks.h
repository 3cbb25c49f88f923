// The map objects' links while a field runs: object binders through the file manager
// (queue 2, in the container, with the kind's heap), the sounds
// through the game's sound points, the hit spark through the map parts' reaction, the attackers through ChrIns and the damage
// manager's spark distance; the instances over the loaded object binders (models,
// physics systems in the physics manager's world, animation controls). The session and
// the capture's file writes keep the base's answers.
#pragma once

#include "Source/Field/ObjAttachSys.h"
#include "Source/Field/ObjLinks.h"

namespace NS_ZARN {

class ObjFieldLinks : public ObjLinks {
 public:
  void* RequestBinder(const tl_wchar* path, bool alternative) override;
  tl_int32 GetLoadState(void* capsule) override;
  void ReleaseCapsule(void* capsule) override;
  bool IsBinderKnown(const ObjRes& res) override;
  // An object binder: its texture packs' entries and its models' texture names; a texture
  // pack capsule: its entries.
  bool BinderUsesTexture(void* binder, const tl_wchar* name) override;

  // ---- instances (ObjFieldInstances.cpp): an ObjModel of the variant's model, a
  // ZarnPhysSysIns of its collision entry with its body-to-bone map, an AnimCtrl of its
  // animation package with its skeleton-to-model map; each only when the binder has it.
  ObjInstanceSet BuildInstances(ObjIns& obj, void* binder, tl_int32 variant) override;
  void ReleaseInstances(ObjIns& obj, ObjInstanceSet& set) override;

  bool GetDmyPolyMatrix(void* model, tl_int32 id, Mtx44* out) override;
  tl_int32 GetDmyPolyMatrices(void* model, tl_int32 id, Mtx44* out, tl_int32 capacity) override;
  tl_int32 CollectDmyPolyPositions(void* model, tl_int32 first, tl_int32 last, Vec4* out, tl_int32 capacity) override;
  void SetModelTransform(void* model, const Mtx34& transform) override;
  void SetModelOpacity(void* model, tl_float32 opacity) override;
  void SetModelVisibleBits(void* model, tl_uint8 bits) override;
  void StepModel(void* model, tl_float32 dt) override;
  bool GetModelBounds(void* model, Vec4* centre, Vec4* half) override;
  // Into the field's debug drawer: an axes cross at every dummy polygon, the model's world
  // box, and the bodies' triangle edges through the map collision's drawing.
  void DebugDraw(ObjIns& obj, tl_uint8 bits) override;
  void FlagPlayersOverBox(const Vec4& centre, const Vec4& half) override;
  // Whether the world navigation mesh manager exists; a broken object's box is an
  // obstacle less on its meshes.
  bool HasNavigation() override;
  void NotifyBoxChanged(tl_uint32 mapId, const Vec4& centre, const Vec4& half) override;

  tl_int32 GetBodyCount(void* physics) override;
  bool HasNonFixedBodies(void* physics) override;
  bool HasDynamicBodies(void* physics) override;
  void SetMotionTypeAll(void* physics, tl_int32 type) override;
  // Key-framed and fixed bodies take the collision word; dynamic ones its group on the
  // given layer.
  void SetCollisionFilter(void* physics, tl_int32 word, tl_int32 layer) override;
  void AddToWorld(void* physics) override;
  void RemoveFromWorld(void* physics) override;
  // Dynamic on layer 21, then blasted apart from the position (radii a, b; speeds c, d).
  void MakeDebris(void* physics, const Vec4& from, tl_float32 a, tl_float32 b, tl_float32 c, tl_float32 d) override;
  tl_int32 Settle(void* physics, tl_float32 height) override;
  // The loose bodies go to layer 22 where their index meets the level's low bits
  // ((1 << level) - 1), else 21; fixed and key-framed ones take the collision word.
  void SetDebrisLevel(void* physics, tl_int32 word, tl_int32 level) override;
  void CopyPoseToModel(void* physics, void* model) override;
  void DriveBodiesToModel(void* physics, void* model, tl_float32 step) override;
  void SnapBodiesToModel(void* physics, void* model) override;
  tl_int32 WritePose(void* physics, const Mtx34& transform, tl_uint8* out, tl_int32 capacity) override;
  void ApplyPose(void* physics, const tl_uint8* record, tl_int32 size, const Mtx34& transform, tl_uint32 mask) override;
  void PlaceBodiesAt(void* physics, const Mtx34& transform) override;

  tl_int32 PlayAnim(void* anim, tl_int32 id) override;
  void StopAnim(void* anim, tl_int32 slot) override;
  bool IsSlotPlaying(void* anim, tl_int32 slot) override;
  tl_float32 GetAnimDuration(void* anim, tl_int32 slot) override;
  void SetAnimTime(void* anim, tl_int32 slot, tl_float32 time) override;
  bool AdvanceAnim(void* anim, tl_float32 step, Mtx34& transform) override;
  void WritePoseToModel(void* anim, const Mtx34& transform, void* model) override;
  void FireAnimEvents(void* anim, tl_int32 slot, TaeAnimEvent& receiver) override;
  bool GetSlotAnim(void* anim, tl_int32 slot, tl_int32* id, tl_float32* time) override;
  bool IsAnimLooping(void* anim, tl_int32 slot) override;

  void PlaySound(const Vec4& position, tl_int32 type, tl_int32 number) override;
  // A one-shot effect at the placement through the attach slots' effect backend (the
  // program's is the effects manager); it runs until it ends by itself.
  void SpawnEffect(ObjIns& obj, tl_int32 effectId, const Mtx34& at) override;
  // The map parts' reaction (PlayMapHitReaction) with the hit's selectors and the
  // object's hit material, at the object.
  void SpawnHitSpark(ObjIns& obj, const ObjHitRecord& hit) override;

  bool IsLocalPlayer(FieldInsBase* chr) override;
  bool IsOtherPlayer(FieldInsBase* chr) override;
  tl_int32 GetChrType(FieldInsBase* chr) override;
  tl_int32 GetTeamType(FieldInsBase* chr) override;
  bool GetChrPosition(FieldInsBase* chr, Vec4* out) override;
  tl_float32 GetSparkDistance() override;
};

// The object part's draw-parameter record: the model's four draw-flag bytes (as a map
// piece's, from the part's common data) and its light, fog and scattering ids (-1 none);
// false (the flags of no data) without a common block.
bool ReadObjDrawRecord(const ObjIns& obj, tl_uint8 (&flags)[4], tl_int32 (&ids)[3]);

// Whether a character proxy's box (its position widened by the radius, its height up)
// overlaps the box (centre, half extents).
bool ProxyOverlapsBox(const Vec4& position, tl_float32 radius, tl_float32 height, const Vec4& centre,
                      const Vec4& half);

// The physics system the object's instances hold (null without one).
class ZarnPhysSysIns;
ZarnPhysSysIns* GetObjPhysicsSystem(const ObjIns& obj);

// The program's links, installed while the world's object manager exists.
ObjFieldLinks& GetObjFieldLinks();

// The object attach slots' questions (burn points, model and body frames) answered over
// the instances ObjFieldLinks made; installed beside them.
ObjAttachLinks& GetObjFieldAttachLinks();

}  // namespace NS_ZARN
