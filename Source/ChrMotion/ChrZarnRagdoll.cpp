// The controller's ragdoll over the physics layer's ragdoll instance (ChrZarnRagdoll.h).
#include "Source/ChrMotion/ChrZarnRagdoll.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnRagdoll.h"

namespace NS_ZARN {

namespace {

// Adapts a physics ragdoll instance to the interface the controller drives. Creation clones the
// instance, attaches the bone table, joins the world and then wraps it. The setters mostly store
// requests in the instance's public fields, and the drive methods hand those to one of its update
// forms together with the controller's current pose and model matrix. Each drive passes the same
// fixed step of about 1/30 second, whatever the real frame time.
constexpr tl_float32 CzrkFrame = 0.033333335f;
constexpr tl_uint8 CzrkKeepBit = 0x2;
constexpr tl_uint8 CzrkAnimOnlyBit = 0x4;

void CzrPutBit(tl_uint8& flags, tl_uint8 bit, bool on) {
  // Touches one bit and keeps its neighbours: clearing 0x2 in 0x6 leaves 0x4. The cast is needed
  // because the operators promote to int.
  flags = static_cast<tl_uint8>(on ? (flags | bit) : (flags & ~bit));
}

}  // namespace

ChrZarnRagdoll* ChrZarnRagdoll::Create(ChrCtrl& ctrl, const HkxResCap& physics, const HkxPwvResCap* boneTable,
                                       ZarnPhysWorld* world, const Vec4& position) {
  if (!physics.GetRagdoll()) return nullptr;
  ZarnRagdollIns* r = ZarnRagdollIns::Create(physics.GetRagdoll(), physics.GetRagdollToAnimMapper(),
                                             physics.GetAnimToRagdollMapper(), physics.GetUnmappedBodyFlags(),
                                             ctrl.chrIns, TLGetDefaultHeap(),
                                             hkVector4(position.x, position.y, position.z, position.w));
  if (!r) return nullptr;
  r->AttachBoneTable(boneTable);
  if (world) r->SetWorld(world);
  // From here the wrapper owns the instance and releases it in its destructor. The failure returns
  // above come before any wrapper exists.
  return new (16, TLGetDefaultHeap()) ChrZarnRagdoll(ctrl, r);
}

ChrZarnRagdoll::~ChrZarnRagdoll() { ragdoll_->Release(); }

void* ChrZarnRagdoll::Pose() const { return ctrl_.animCtrl ? ctrl_.animCtrl->GetPose() : nullptr; }

void ChrZarnRagdoll::SetResetFlag() { ragdoll_->forceApply = true; }
void ChrZarnRagdoll::UnlinkParams() { ragdoll_->AttachBoneTable(nullptr); }
void ChrZarnRagdoll::SetKeep(bool on) { CzrPutBit(ragdoll_->mappingFlags, CzrkKeepBit, on); }
bool ChrZarnRagdoll::GetKeep() const { return (ragdoll_->mappingFlags & CzrkKeepBit) != 0; }
// Changes the state alone: after mode 2, a second state of 3 leaves the drive mode at 2.
void ChrZarnRagdoll::SetSecondState(tl_int32 value) { ragdoll_->ragdollState = value; }
tl_int32 ChrZarnRagdoll::GetSecondState() const { return ragdoll_->ragdollState; }
// Reads the requested mode, whereas IsActive reads the applied one, so the two need not be exact
// opposites just after a mode change.
bool ChrZarnRagdoll::IsOff() const { return ragdoll_->driveMode == ZarnRagdollIns::kKeyframed; }

tl_uint8* ChrZarnRagdoll::GetBoneFlags(tl_int32* count) {
  const tl_uint8* bytes = nullptr;
  ragdoll_->GetPartsParams(&bytes, count);
  // The instance's own per-body bytes; the controller restores saved ones into them.
  return const_cast<tl_uint8*>(bytes);
}

const HkxPwvResCap* ChrZarnRagdoll::GetParams() const { return ragdoll_->GetBoneTable(); }

void ChrZarnRagdoll::BuildDebugMenu(DbgMenuNode* parent) { ragdoll_->BuildDebugMenu(parent); }
void ChrZarnRagdoll::AddToWorld() { ragdoll_->AddToWorld(false); }
tl_int32 ChrZarnRagdoll::GetMode() const { return ragdoll_->driveMode; }

void ChrZarnRagdoll::SetMode(tl_int32 mode) {
  // An out-of-range mode such as 7 is ignored, and both the drive mode and the state keep their
  // values.
  if (mode < ZarnRagdollIns::kKeyframed || mode > ZarnRagdollIns::kHeld) return;
  ragdoll_->driveMode = mode;
  // Overwrites any second state set earlier, so a caller wanting a different one must set it after
  // the mode.
  ragdoll_->ragdollState = mode;
}

void ChrZarnRagdoll::SetBlend(tl_float32 weight) { ragdoll_->blendWeight = weight; }
void ChrZarnRagdoll::SetFilterWord(tl_uint32 word) { ragdoll_->requestedFilterInfo = word; }
void ChrZarnRagdoll::SetFrameByte(tl_uint8 value) { ragdoll_->filterGroupSelector = value; }
void ChrZarnRagdoll::SetBit2(bool on) { CzrPutBit(ragdoll_->mappingFlags, CzrkAnimOnlyBit, on); }
void ChrZarnRagdoll::SetBoneGroupMask(tl_uint32 mask) { ragdoll_->SetBoneGroupMask(mask); }
bool ChrZarnRagdoll::IsActive() const { return ragdoll_->GetAppliedDriveMode() > ZarnRagdollIns::kKeyframed; }

bool ChrZarnRagdoll::GetRootPosition(Vec4* out) const {
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // On failure the caller's vector is left as it was.
  if (!out || !ragdoll_->GetAnchorPosition(p)) return false;
  *out = Vec4{p[0], p[1], p[2], 1.0f};
  return true;
}

void ChrZarnRagdoll::DriveInactive() {
  ragdoll_->UpdateSkipped(CzrkFrame, ctrl_.modelMatrix, static_cast<hkaPose*>(Pose()));
}

void ChrZarnRagdoll::DriveAnimated(const Vec4& rootTarget, bool fallMeasureBelowOne) {
  // The cast origin and the permission are fields of the instance, not arguments, so they are set
  // before the update that follows. The other two drives leave both alone.
  ragdoll_->castOrigin.set(rootTarget.x, rootTarget.y, rootTarget.z, rootTarget.w);
  ragdoll_->anchorCastAllowed = true;
  ragdoll_->UpdateFull(ctrl_.modelMatrix, CzrkFrame, static_cast<hkaPose*>(Pose()), fallMeasureBelowOne);
}

void ChrZarnRagdoll::DebugDraw() const { ragdoll_->DebugDraw(GetWorldDebugEzDraw()); }

void ChrZarnRagdoll::DriveInterval(tl_float32 time, bool blendBitClear) {
  ragdoll_->UpdateInterval(ctrl_.modelMatrix, CzrkFrame, static_cast<hkaPose*>(Pose()), time, blendBitClear);
}

}  // namespace NS_ZARN
