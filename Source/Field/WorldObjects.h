// The map objects' classes: the object resource (the shared binder of one object model
// of a block, reference counted, loaded and released by a small state machine), the
// object instance (hit points, variant, behaviour, its instances while in view, damage
// and breaking), the object action states' fixed answers and the object attachment
// slots with their factories. The manager and its per-block parts: WorldObjMan.h.
//
// ObjRes use word: bits 0-13 a signed reference count, bit 14 listed on the owner's
// update list, bit 15 a hold the owner sets. Object slot flags: bits 0-13 the slot's id, bit 14
// linked into its owner's list, bit 15 found again by a request. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Field/AttachSys.h"
#include "Source/Field/FieldInsBase.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/FixedNameString.h"
#include "Source/Field/ObjActState.h"
#include "Source/Field/ObjAttachSys.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/PartTextures.h"
#include "Source/Res/Param/ParamRow.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ObjRes;
class ObjIns;
class WorldBlockObj;
class MsbView;
class ObjAnimNetSync;
class ObjTaeAnimEvent;

// The owner of the object resources: the resources whose use count reached or left zero
// (or whose loading is under way) are listed here until the owner steps them (and clears
// their bit 14).
struct ObjResChangeList {
  ObjRes* head = nullptr;
};

// The file holder of an object resource: the binder and texture capsules and the texture
// packs the loaded binder's models name beyond its own, held through the texture
// residency (the binder is its model, the texture capsule its second model; the area
// number and the map-texture debug switch choose the packs' folder).
struct ObjModelResHolder {
  PartTextureRecord textures;

  void Create(void* binderCap, void* textureCap);
  // True when every texture pack has loaded or none was opened (the packs' array is then
  // let go of).
  bool IsReady();
  void Release();
  void* GetBinder() const { return const_cast<void*>(textures.model); }
};

// The shared loaded binder of one object model of a block. States: 0 idle, 1 request,
// 2 loading, 3 building, 4 releasing, 5 settling, 6 ready, 7 leaving; only 0 and 6 rest.
class ObjRes {
 public:
  enum : tl_uint16 { kCountMask = 0x3FFF, kQueued = 0x4000, kHeld = 0x8000 };
  enum : tl_uint8 { kNoState = 255 };
  enum : tl_int32 { kReady = 6, kAlternativeAbove = 9989 };

  explicit ObjRes(ObjResChangeList* owner = nullptr) : owner_(owner) {}
  // A block's resource for a model entry ("o" and four digits; the entry's file name
  // gives "obj:/%s.objbnd").
  ObjRes(ObjResChangeList* owner, const char* modelName, const char* fileName, tl_int32 modelNumber, tl_uint8 areaNo,
         bool mapTexDebug);
  ~ObjRes();
  ObjRes(const ObjRes&) = delete;
  ObjRes& operator=(const ObjRes&) = delete;

  // One reference more or less; the first reference and the last release list the
  // resource on its owner's list unless it is there already.
  void AddRef();
  void Release();
  // The signed 14-bit reference count.
  tl_int32 GetUseCount() const;
  tl_uint16 GetUseWord() const { return use_; }
  void SetUseWord(tl_uint16 word) { use_ = word; }
  ObjRes* GetNextQueued() const { return next_; }
  void SetNextQueued(ObjRes* next) { next_ = next; }
  tl_int32 GetState() const { return state_; }
  void SetState(tl_int32 state) { state_ = static_cast<tl_uint8>(state); }
  tl_int32 GetNextState() const { return nextState_ == kNoState ? -1 : nextState_; }
  const FixedName& GetModelName() const { return modelName_; }
  void SetModelName(const char* name) { modelName_ = FixedName(name); }
  tl_int32 GetModelNumber() const { return modelNumber_; }
  bool UsesAlternativeLoader() const { return alternative_ != 0; }
  const tl_wchar* GetBinderPath() const { return binderPath_; }
  // The map id of the owning block (-1 without one), shown on the resource labels.
  void SetOwnerMapId(tl_int32 mapId) { ownerMapId_ = mapId; }
  tl_int32 GetOwnerMapId() const { return ownerMapId_; }
  // The "Active OBJ RES" label while loaded (null without a debug page).
  const void* GetActiveLabel() const { return debugNode_; }

  bool IsReady() const { return state_ == kReady; }
  // The loaded binder (the capsule, when loaded), else null.
  void* GetBinderContent() const;
  // Whether the loaded binder (or the separate texture pack) carries the texture name
  // (case-insensitive); false while nothing is loaded.
  bool UsesFile(const tl_wchar* name) const;
  // One step as the block runs it: a pending next state becomes current, the state's
  // handler runs. True when the resource stays on the list.
  bool Step(tl_float32 dt);

 private:
  void SetCount(tl_int32 count);
  void Queue();
  void RunState(tl_float32 dt);

  ObjResChangeList* owner_;
  tl_uint8 state_ = 0;
  tl_uint8 nextState_ = kNoState;
  tl_uint16 use_ = 0;
  ObjRes* next_ = nullptr;
  ObjModelResHolder holder_;
  void* binderCap_ = nullptr;
  void* textureCap_ = nullptr;
  FixedName modelName_;
  tl_int32 modelNumber_ = -1;
  tl_wchar binderPath_[64] = {};
  tl_uint8 alternative_ = 0;
  void* debugNode_ = nullptr;
  tl_int32 ownerMapId_ = -1;
};

// ---- object action states: ObjActState.h

// ---- object attachment slots: ObjAttachSys.h

// An object's slots: the newest first.
struct ObjAttachSlotList : ObjAttachSys {
  ObjIns* owner = nullptr;
  // Every slot destroyed.
  void Clear() { DestroyAllSlots(); }
};

// New slots linked at the head of the list (null when memory is short).
ObjBurnSlot* CreateObjBurnSlot(ObjAttachSlotList& list);
ObjRigidOffsetSfxSlot* CreateObjRigidOffsetSfxSlot(ObjAttachSlotList& list);
ObjShineTreasureSlot* CreateObjShineTreasureSlot(ObjAttachSlotList& list);
// The object's shine slot (marked found again) or a new one.
ObjShineTreasureSlot* GetOrCreateObjShineTreasureSlot(ObjAttachSlotList& list);

// The model number of a name of one letter and four decimal digits ("o1234"); -1 for any
// other name.
tl_int32 ParseObjModelNumber(const char* name);

// What the damage side hands an object for one hit (the hit information record's
// fields objects read and write).
struct ObjHitRecord {
  tl_float32 damage = 0.0f;
  FieldInsBase* attacker = nullptr;
  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 contactDistance = -1.0f;
  // The attack's category: a landed hit of 2 sets the object burning from the hit, one of
  // 6 starts the second burn.
  tl_int32 specialKind = 0;
  // The spark's selectors: the hit-effect kind, its first further selector and the hit
  // kind (0, 1 or 2).
  tl_int32 hitEffectKind = 0;
  tl_int32 hitEffectSelector = 0;
  tl_int32 hitKind = 0;
  // Written by the object.
  tl_int16 targetMaterial[2] = {0, 0};
  bool blocked = false;
  bool sparked = false;
};

// One map object of a block's layout (an object part, model "o" with four digits). Its
// model, physics and animation exist only while it is wanted and its resource is ready.
class ObjIns : public FieldInsBase {
 public:
  // State byte A
  enum : tl_uint8 { kFadeMask = 0x07, kVariantShift = 3, kVariantMask = 0x38, kHoldsResUse = 0x40, kDrawRegistered = 0x80 };
  // State byte B
  enum : tl_uint8 {
    kBreakable = 0x01, kDamageIgnored = 0x02, kSparedAtPlayer = 0x04, kContactBreak = 0x08, kBroken = 0x10,
    kTransformChanged = 0x20, kVisible0 = 0x40, kVisible1 = 0x80
  };
  // State byte C
  enum : tl_uint8 {
    kVisible2 = 0x01, kPhysCurrent = 0x02, kPhysWanted = 0x04, kAnimAdvanced = 0x08, kAnimFrameChanged = 0x10,
    kExcluded = 0x20, kConstructed = 0x40, kSkipRestricted = 0x80
  };
  // Debug byte E
  enum : tl_uint8 { kCaptureMode = 0x10, kHeldForReload = 0x20 };
  enum Behavior : tl_int32 { kBehaviorUnset = -1, kFix = 0, kKeyframe = 1, kKeyframeRigid = 2, kPhysics = 3, kDebris = 4 };
  enum : tl_int32 { kNoRowHp = -1, kDefaultBreakEffect = 80, kDefaultMaterial = 4 };

  // The least object: a hold on a resource and nothing else (no part, no row).
  explicit ObjIns(ObjRes* res = nullptr);
  // An object of part `partIndex` (among the layout's object parts) of block
  // `blockIndex` of area `areaIndex`.
  ObjIns(tl_int32 blockIndex, tl_int32 areaIndex, const MsbView* layout, tl_int32 handle, ObjRes* res,
         tl_int32 partIndex, bool captureMode);
  ~ObjIns() override;

  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindObject; }
  void GetDebugName(TLTX::TLString& out) const override;

  // One reference on the resource while held; a second acquire (or a release without a
  // hold) does nothing.
  void AcquireResUse();
  void ReleaseResUse();
  ObjRes* GetRes() const { return res_; }
  tl_uint8 GetFlags() const { return byteA_; }

  // ---- queries
  const MsbView* GetLayout() const { return layout_; }
  tl_int32 GetPartIndex() const { return partIndex_; }
  tl_int32 GetBlockIndex() const { return blockIndex_; }
  tl_int32 GetAreaIndex() const { return areaIndex_; }
  const SoloRow& GetRow() const { return row_; }
  const DrawGroupMask& GetDrawGroups() const { return drawGroups_; }
  tl_int32 GetEntityId() const { return entityId_; }
  tl_int32 GetHp() const { return hp_; }
  tl_int32 GetInstanceState() const { return instState_; }
  tl_int32 GetRequestedState() const { return requested_; }
  void SetRequestedState(tl_int32 state) { requested_ = static_cast<tl_int8>(state); }
  tl_uint8 GetByteA() const { return byteA_; }
  tl_uint8 GetByteB() const { return byteB_; }
  tl_uint8 GetByteC() const { return byteC_; }
  tl_uint8 GetByteE() const { return byteE_; }
  void SetByteE(tl_uint8 value) { byteE_ = value; }
  void SetExcluded(bool on);
  bool IsExcluded() const { return (byteC_ & kExcluded) != 0; }
  bool IsBroken() const { return (byteB_ & kBroken) != 0; }
  bool IsBreakable() const { return (byteB_ & kBreakable) != 0; }
  // Byte B bit 1 (damage ignored), no parameter row, or the row's flag 0x20.
  bool IsIndestructible() const;
  // Bits of the parameter row's flag byte (false without a row).
  bool HasRowFlag(tl_uint8 mask) const;
  tl_int32 GetFadeLevel() const { return byteA_ & kFadeMask; }
  tl_int32 GetVariant() const { return (byteA_ & kVariantMask) >> kVariantShift; }
  tl_int32 GetCollisionWord() const { return collision_; }
  tl_int32 GetAnimId() const { return animId_; }
  tl_int32 GetAnimSlot() const { return animSlot_; }
  tl_int32 GetBehavior() const { return behavior_; }
  tl_int32 GetAppliedDebrisLevel() const { return debrisLevel_; }
  const Mtx34& GetPosRot() const { return transform_; }
  // The three visibility switches as bits 0-2.
  tl_uint8 VisibleBits() const;
  const ObjInstanceSet& GetInstances() const { return inst_; }
  // The attach system (its slots run in every update of the object).
  ObjAttachSys& GetAttachSys() { return attach_; }
  tl_int32 GetDamageRule() const { return damageRule_; }
  tl_int32 GetInitialAnimId() const { return initialAnim_; }
  bool WantsAnimSync() const { return animSync_ != 0; }
  // The row's hit material (4 when negative or without a row).
  tl_int32 GetHitMaterial() const;
  tl_int32 GetBreakEffectId() const;
  // The random break animation: 0.. n when the row's flag bit 2 is set, else -1.
  tl_int32 ChooseBreakAnimation() const;
  // Busy: it has or is building instances, is wanted, or holds its reference.
  bool IsBusy() const { return instState_ != 0 || requested_ != 0 || (byteA_ & kHoldsResUse) != 0; }
  // The pose record of the current variant kept on release (empty when none).
  tl_int32 GetOwnPoseSize() const { return ownPoseSize_; }

  // ---- commands
  void SetAnimation(tl_int32 id);
  void SetVariant(tl_int32 variant, tl_int32 animId);
  void SetPosRot(const Mtx34& transform);
  void SetFade(tl_float32 opacity);
  void SetCollisionGroup(tl_int32 group);
  void SetVisibility(tl_int32 which, bool on);
  // The no-break bit: while set, hits do not damage or break the object.
  void SetDamageIgnored(bool on) {
    byteB_ = on ? static_cast<tl_uint8>(byteB_ | kDamageIgnored) : static_cast<tl_uint8>(byteB_ & ~kDamageIgnored);
  }

  // ---- the frame
  // True when the object wants the post-update pass.
  bool Update(tl_float32 dt, bool restricted);
  void PostUpdate(tl_float32 step);
  void DrawUpdate(tl_float32 dt);

  // ---- damage and breaking
  // True when the hit landed.
  bool OnHit(ObjHitRecord& hit, bool attackerIsNpc);
  void Break(const Vec4& position, bool local);
  void BreakQuietly(tl_int32 variant);
  void BreakByContact(FieldInsBase* chr);
  void RemoteBreak();
  void Restore();
  void ApplyDebrisLevel(tl_int32 level);

  // ---- object records: session sync (ObjAnimNetSync.cpp), time-act events
  // (ObjTaeAnimEvent.cpp), breakable-object poses and capture (BreakObjCapture.cpp)
  ObjAnimNetSync* GetAnimSync() const { return sync_; }
  // The animation-sync record, made once (`authority`: this peer is not a session client).
  ObjAnimNetSync* CreateAnimSync(bool authority);
  ObjTaeAnimEvent* GetTaeReceiver() const { return tae_; }
  // The pose record of the block's breakable-object file (null: none); the file's bytes
  // outlive the objects of the block.
  void SetFilePose(const tl_uint8* record, tl_int32 size) {
    filePose_ = record;
    filePoseSize_ = record ? size : 0;
  }
  const tl_uint8* GetFilePose() const { return filePose_; }
  const tl_uint8* GetOwnPose() const { return ownPose_; }
  void SetPhysicsWanted(bool on);
  // The debug page's hit point edit.
  void SetDebugHp(tl_int32 hp) { hp_ = static_cast<tl_int16>(hp); }
  // The capture tool's break: true when the object became debris.
  bool BreakForCapture();
  // The capture tool's stop: the pose kept, the physics released, the object fixed.
  void StopPhysicsForCapture();

 private:
  void RunInstanceStateMachine();
  void BuildInstances();
  void ReleaseInstances();
  void SavePose();
  void ApplyCollisionToPhysics();
  bool DamageRuleAllows(const ObjHitRecord& hit, bool attackerIsNpc) const;
  void MakeDebrisAt(const Vec4& from);
  Vec4 GetPosition() const;

  ObjRes* res_ = nullptr;
  const MsbView* layout_ = nullptr;
  tl_int16 partIndex_ = -1;
  tl_int8 areaIndex_ = -1;
  tl_int8 blockIndex_ = -1;
  SoloRow row_;
  DrawGroupMask drawGroups_ = {{0, 0, 0, 0}};
  tl_int32 entityId_ = -1;
  tl_int32 modelNumber_ = -1;
  tl_int32 damageRule_ = 0;
  tl_int32 initialAnim_ = -1;
  tl_uint8 animSync_ = 0;
  tl_int8 instState_ = 0;
  tl_int8 requested_ = 0;
  tl_int16 hp_ = kNoRowHp;
  tl_uint8 byteA_ = 0;
  tl_uint8 byteB_ = 0;
  tl_uint8 byteC_ = 0;
  tl_uint8 byteD_ = 0;
  tl_int8 debrisLevel_ = 0;
  tl_int32 collision_ = 18;
  tl_int32 animId_ = -1;
  tl_int32 animSlot_ = -1;
  ObjAttachSlotList attach_;
  tl_int32 behavior_ = kBehaviorUnset;
  void* binder_ = nullptr;
  Mtx34 transform_;
  ObjInstanceSet inst_;
  tl_uint8* ownPose_ = nullptr;
  tl_int32 ownPoseSize_ = 0;
  tl_uint8 byteE_ = 0;
  ObjAnimNetSync* sync_ = nullptr;
  ObjTaeAnimEvent* tae_ = nullptr;
  const tl_uint8* filePose_ = nullptr;
  tl_int32 filePoseSize_ = 0;
};

}  // namespace NS_ZARN
