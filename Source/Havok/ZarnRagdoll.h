// The physics side of a character's ragdoll: a private clone of the ragdoll that the
// character's physics file defines, switched between five drive modes (0 keyframed to
// the animation, 1 powered toward it by the keyframe-hierarchy controller, 2 full
// ragdoll, 3 frozen, 4 held), writing the simulated pose back into the character's
// animation pose through the file's two skeleton mappers. It masks bone groups (cut or
// hidden parts), finds bodies that penetrate the map and pushes them out, runs a timed
// radial push, keyframes single bodies for attachments, and has a debug page and
// debug drawing.
//
// The owner (the character controller) creates it, sets the bone-group mask and the
// mapping flag of its backup, sets the collision filter, assigns the world and calls
// AddToWorld(false); then it writes the public control fields (driveMode with
// ragdollState, requestedFilterInfo, filterGroupSelector, the bone table through
// AttachBoneTable) and calls one update form per frame; Release ends it. World
// membership changes only through the records and the world's pre-step.
//
// Runs on the thread of the character update; takes no lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Platform/Physics/hkaRagdoll.h"
#include "Source/Havok/ZarnPhysIns.h"

struct Mtx34;
struct hkaRagdollInstance;
struct hkaSkeletonMapper;

namespace TLKR {
class TLAllocator;
}
namespace QVHKPlus {
namespace Graphics {
class QVHKPlusDC;
}
}  // namespace QVHKPlus

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItemNode;
class EzDraw;
class HkxPwvResCap;
class ZarnPhysAabbPhantomIns;
class ZarnPenetrationRagdollRaycast;

class ZarnRagdollIns : public ZarnPhysIns {
 public:
  // Drive modes.
  enum : tl_int32 { kKeyframed = 0, kPowered = 1, kRagdoll = 2, kFrozen = 3, kHeld = 4 };
  static constexpr tl_float32 kInitialDriveStep = 0.0033333336f;
  static constexpr tl_float32 kMaxStopDelay = 1.0333f;
  // Collision filter infos: the penetration phantom, the anchor's sweep, a penetrating
  // body, a keyframed attachment body.
  static constexpr tl_uint32 kPhantomFilter = 46;
  static constexpr tl_uint32 kAnchorCastFilter = 41;
  static constexpr tl_uint32 kPenetrationFilter = 53;
  static constexpr tl_uint32 kKeyframedBodyFilter = 89;

  // Null when the template or the heap is missing or memory runs out. position is added
  // to every cloned body's position.
  static ZarnRagdollIns* Create(const hkaRagdollInstance* templateRagdoll, const hkaSkeletonMapper* ragdollToAnimMapper,
                                const hkaSkeletonMapper* animToRagdollMapper, const tl_uint8* unmappedBodyFlags,
                                void* owner, TLKR::TLAllocator* heap, const hkVector4& position);
  ~ZarnRagdollIns() override;
  // Leaves the world, unhooks the kit objects and goes to the deferred deletes (list 1;
  // deleted at once without them). Returns null.
  ZarnRagdollIns* Release();

  // ---- per frame (one form per frame)
  void UpdateSkipped(tl_float32 dt, const Mtx34& worldFromModel, hkaPose* animPose);
  void UpdateInterval(const Mtx34& worldFromModel, tl_float32 dt, hkaPose* animPose, tl_float32 step,
                      bool allowEarlyDrive);
  void UpdateFull(const Mtx34& worldFromModel, tl_float32 dt, hkaPose* animPose, bool allowPenetrationCheck);
  void ApplyDriveMode(const Mtx34& worldFromModel, hkaPose* animPose);

  // ---- world membership
  void AddToWorld(bool withConstraints);
  void RemoveFromWorld();
  void CollectWorldChanges(PhysWorldChangeSet& changes) override;
  tl_int32 SetTransform(const tl_float32* matrix) override;
  void SetCollisionFilterInfo(tl_uint32 info) override;

  // ---- bone table, groups and bodies
  // Attaches the table when its body count (declared and present) equals the ragdoll's,
  // and sets bit 0 of mappingFlags from its breakable flag; otherwise detaches it (and
  // clears the bit). Answers whether it is attached.
  bool AttachBoneTable(const HkxPwvResCap* table);
  void SetBoneGroupMask(tl_uint32 mask);
  tl_int32 GetBodyGroup(tl_int32 bodyIndex) const;
  bool IsBodySimulatedWhenPowered(tl_int32 bodyIndex) const;
  tl_int32 GetBodyCount() const;
  tl_int32 GetBodyIndex(const hkpRigidBody* body) const;
  const char* GetBodyName(tl_int32 bodyIndex) const;
  bool GetBodyTransform(tl_int32 bodyIndex, hkTransform* out) const;
  bool GetBodyTransformAt(tl_int32 bodyIndex, tl_float32 ahead, Mtx34* out) const;
  bool GetAnchorPosition(tl_float32* out) const;
  void GetPartsParams(const tl_uint8** outBytes, tl_int32* outCount) const;
  void SetPartsParams(tl_int32 count, const tl_uint8* bytes);

  // ---- single bodies
  bool KeyframeBodyTo(tl_int32 bodyIndex, const hkVector4& target, tl_float32 dt);
  void SetBodyQualityType(tl_int32 bodyIndex, tl_int8 quality);
  void SetAllBodiesKeyframedQuality();
  void SetBodyMotionType(tl_int32 bodyIndex, tl_int32 motionType);
  void SetAllBodiesMotionType(tl_int32 motionType);
  void StopBodies();
  // Starts the timed radial push (the owner decides when).
  void StartRadialPush(const hkVector4& centre, tl_float32 time, tl_float32 innerRadius, tl_float32 outerRadius,
                       tl_float32 innerStrength, tl_float32 outerStrength);

  // ---- debug
  void BuildDebugMenu(DbgMenuNode* parentNode);
  void DebugStep(EzDraw* ezDraw);
  void DebugDraw(EzDraw* ezDraw);
  void DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const override;

  // ---- reading (tests, debug, owner)
  hkaRagdollClone* GetRagdoll() const { return ragdoll_; }
  const hkaRagdollInstance* GetTemplate() const { return templateRagdoll_; }
  hkaRagdollRigidBodyController* GetController() const { return bodyController_; }
  ZarnPhysAabbPhantomIns* GetPenetrationPhantom() const { return penetrationPhantom_; }
  hkpRigidBody* GetAnchorBody() const { return anchorBody_; }
  hkaPose* GetRagdollPose() const { return ragdollPose_; }
  const ZarnPhysUserData* GetBodyRecord(tl_int32 i) const;
  const ZarnPhysUserData* GetConstraintRecord(tl_int32 i) const;
  const tl_uint8* GetBoneDisabled() const { return boneDisabled_; }
  const tl_uint8* GetBonePenetrationState() const { return bonePenetrationState_; }
  tl_int32 GetAppliedDriveMode() const { return appliedDriveMode_; }
  tl_uint32 GetAppliedFilterInfo() const { return appliedFilterInfo_; }
  tl_uint32 GetDisableMask() const { return disableMask_; }
  tl_float32 GetDriveStep() const { return driveStep_; }
  tl_float32 GetTimeSinceDrive() const { return timeSinceDrive_; }
  tl_float32 GetLimitStiffness() const { return limitStiffness_; }
  bool IsPenetrating() const { return penetrating_; }
  bool IsMappedToAnimation() const { return mappedToAnimation_; }
  bool AreVelocitiesStopped() const { return velocitiesStopped_; }
  bool IsPoseApplied() const { return poseApplied_; }
  const hkArray<hkaDetectRagdollPenetration::BonePenetration>& GetPenetrations() const { return penetrations_; }
  const HkxPwvResCap* GetBoneTable() const { return boneTable_; }
  // The control data body i takes from its RagdollParam row (see FillControlData).
  hkaKeyFrameHierarchyUtility::ControlData ControlDataOf(tl_int32 bodyIndex) const;
  // The anchor form of a filter info: layer 9 becomes 48 (bits 6-7, 8-23 when at most
  // 255, and 24-29 kept; 30-31 dropped); any other layer unchanged.
  static tl_uint32 AnchorFilterInfo(tl_uint32 info);
  // The penetration check of mode 2 (public for the owner's debug and the tests).
  bool DetectPenetration();

  // ---- control fields the owner writes
  tl_int32 driveMode = 0;
  tl_int32 ragdollState = 0;
  tl_uint32 requestedFilterInfo = 0;
  tl_uint8 filterGroupSelector = 0;
  tl_uint8 mappingFlags = 0;
  bool forceApply = false;
  bool anchorCastAllowed = false;
  tl_float32 blendWeight = 1.0f;
  hkVector4 castOrigin{0, 0, 0, 1};
  hkVector4 blastCentre;
  tl_float32 blastTimeLeft = 0, blastInnerRadius = 0, blastOuterRadius = 0, blastInnerStrength = 0,
             blastOuterStrength = 0;
  // Debug switches ("Draw Ragdoll", "Draw Ragdoll Bone", "Draw RagdollParamId of Pwv").
  bool drawRagdoll = false, drawBones = false, drawParamIds = false;

 private:
  explicit ZarnRagdollIns(void* owner);
  bool Init(const hkaRagdollInstance* templ, const hkaSkeletonMapper* ragdollToAnim,
            const hkaSkeletonMapper* animToRagdoll, const tl_uint8* unmapped, TLKR::TLAllocator* heap,
            const hkVector4& position);
  bool IsMasked(tl_int32 bodyIndex) const;
  void RebuildDisabledBones();
  void FindAnchor();
  void MarkConstraintsOfDisabledBodies();
  tl_int32 ConstraintSource() const { return mappingFlags == 0 ? 1 : 0; }
  void MapAnimToRagdoll(hkaPose* animPose);
  void MapRagdollToAnim(hkaPose* animPose);
  void FillControlData();
  void ResizeControlData();
  void SetLimitTau(tl_float32 tau);
  void BeginUpdate(const Mtx34& worldFromModel);
  void Drive(const Mtx34& worldFromModel, hkaPose* animPose, tl_float32 step, bool checkPenetration,
             bool allowPenetrationCheck);
  void KeyframeToPose(hkaPose* animPose, const hkTransform& worldFromModel, tl_float32 step);
  void DriveToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel, tl_float32 step);
  void BlendPoseToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel);
  void HoldPoseToAnimation(hkaPose* animPose, const hkQsTransform& worldFromModel);
  void MapPoseToAnimation(hkaPose* animPose);
  void SnapBodiesToPose(hkaPose* animPose, const hkTransform& transform, bool sweepAnchor, bool poseIsCurrent);
  void PushOut(hkpRigidBody* body, tl_int32 bone, tl_int32 other);
  void RadialPush(tl_float32 dt);
  void SaveAnchorTransform();
  void SetBodyFilter(hkpRigidBody* body, tl_uint32 info);
  void SetMotionTypeOf(tl_int32 bodyIndex, hkpMotion::MotionType type);

  const hkaRagdollInstance* templateRagdoll_ = nullptr;
  const hkaSkeletonMapper* ragdollToAnimMapper_ = nullptr;
  const hkaSkeletonMapper* animToRagdollMapper_ = nullptr;
  hkaRagdollClone* ragdoll_ = nullptr;
  ZarnPhysUserData* bodyRecords_ = nullptr;
  ZarnPhysUserData* constraintRecords_ = nullptr;
  const tl_uint8* unmappedBodyFlags_ = nullptr;
  hkaPose* ragdollPose_ = nullptr;
  hkaRagdollRigidBodyController* bodyController_ = nullptr;
  tl_uint32 appliedFilterInfo_ = 0;
  tl_uint8* partsParams_ = nullptr;
  tl_int32 appliedDriveMode_ = -1;
  tl_float32 driveStep_ = kInitialDriveStep;
  tl_float32 timeSinceDrive_ = 0;
  bool bodiesAdded_ = false;
  bool constraintsAdded_ = false;
  bool velocitiesStopped_ = false;
  const HkxPwvResCap* boneTable_ = nullptr;
  tl_uint32 disableMask_ = 0;
  ZarnPenetrationRagdollRaycast* penetrationRaycast_ = nullptr;
  ZarnPhysAabbPhantomIns* penetrationPhantom_ = nullptr;
  hkaDetectRagdollPenetration* penetrationDetector_ = nullptr;
  hkArray<hkaDetectRagdollPenetration::BonePenetration> penetrations_;
  bool penetrating_ = false;
  bool poseApplied_ = false;
  bool mappedToAnimation_ = false;
  hkTransform anchorTransform_;
  hkpRigidBody* anchorBody_ = nullptr;
  tl_uint8* boneDisabled_ = nullptr;
  tl_float32 limitStiffness_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  Mtx34* debugMatrix_ = nullptr;
  tl_uint8* bonePenetrationState_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
};

}  // namespace NS_ZARN
