// The controller's ragdoll over the physics layer's ragdoll instance: a ZarnRagdollIns
// cloned from the character's physics data, with the character's ragdoll bone table
// attached. The controller's modes are the instance's drive modes (written together
// with its ragdoll state), its second state the instance's ragdoll state alone, the keep bit and the animation-only bit bits 1 and 2 of its
// mapping flags, the per-bone flags its parts parameters. The three drives run the
// instance's update forms on the controller's pose and model matrix: inactive the
// skipped update, animated the full update toward the root target, by interval the
// interval update.
//
// Runs on the thread of the world character update.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrCtrlParts.h"

namespace NS_ZARN {

class ChrCtrl;
class HkxPwvResCap;
class HkxResCap;
class ZarnPhysWorld;
class ZarnRagdollIns;

class ChrZarnRagdoll : public ChrRagdoll {
 public:
  // Null without ragdoll data in the physics capsule or when the clone fails. The bone
  // table may be null; one whose body count differs from the ragdoll's is not attached.
  // The world may be null (the ragdoll then joins none).
  static ChrZarnRagdoll* Create(ChrCtrl& ctrl, const HkxResCap& physics, const HkxPwvResCap* boneTable,
                                ZarnPhysWorld* world, const Vec4& position);
  // The instance leaves the world and goes to the deferred deletes.
  ~ChrZarnRagdoll() override;

  void SetResetFlag() override;
  void UnlinkParams() override;
  void SetKeep(bool on) override;
  bool GetKeep() const override;
  void SetSecondState(tl_int32 value) override;
  tl_int32 GetSecondState() const override;
  bool IsOff() const override;
  tl_uint8* GetBoneFlags(tl_int32* count) override;
  // The instance's attached bone table.
  const HkxPwvResCap* GetParams() const override;
  void BuildDebugMenu(DbgMenuNode* parent) override;

  void AddToWorld() override;
  tl_int32 GetMode() const override;
  void SetMode(tl_int32 mode) override;
  void SetBlend(tl_float32 weight) override;
  void SetFilterWord(tl_uint32 word) override;
  // The group selector of the filter word: only bodies whose bone-table entry carries it
  // take the word (0: all).
  void SetFrameByte(tl_uint8 value) override;
  void SetBit2(bool on) override;
  void SetBoneGroupMask(tl_uint32 mask) override;
  // A drive other than keyframed has been applied.
  bool IsActive() const override;
  bool GetRootPosition(Vec4* out) const override;
  void DriveInactive() override;
  void DriveAnimated(const Vec4& rootTarget, bool fallMeasureBelowOne) override;
  void DriveInterval(tl_float32 time, bool blendBitClear) override;
  // The instance's debug drawing on the world's debug drawer (none: nothing drawn).
  void DebugDraw() const override;

  ZarnRagdollIns* GetInstance() const { return ragdoll_; }

 private:
  ChrZarnRagdoll(ChrCtrl& ctrl, ZarnRagdollIns* ragdoll) : ctrl_(ctrl), ragdoll_(ragdoll) {}
  void* Pose() const;

  ChrCtrl& ctrl_;
  ZarnRagdollIns* ragdoll_;
};

}  // namespace NS_ZARN
