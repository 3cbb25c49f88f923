/*
 * Plays one animation at a time for a part and writes its pose into the part's bone set. Create
 * builds the controller and the skeleton map, which the object then owns; Play keeps the slot
 * handle that Stop, IsPlaying and SetLocalTime work on.
 */
#include "Source/ChrModel/ChrAsmPartAnimCtrl.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

ChrAsmPartAnimCtrl* ChrAsmPartAnimCtrl::Create(AnimPackageCapsule* package, const FlverModel* model) {
  if (!package || !model) return nullptr;
  AnimCtrl* ctrl = AnimCtrl::Create(package, TLGetDefaultHeap(), 1, 1, false);
  if (!ctrl) return nullptr;
  if (ChrAnimTable* table = ctrl->GetTable()) table->RefreshActivePackage();
  AniSklToMdlMtx* map = AniSklToMdlMtx::Create(ctrl, &model->bones, nullptr);
  if (!map) {
    // No object owns the controller yet, so it has to be destroyed here.
    AnimCtrl::Destroy(ctrl);
    return nullptr;
  }
  return new ChrAsmPartAnimCtrl(ctrl, map);
}

ChrAsmPartAnimCtrl::~ChrAsmPartAnimCtrl() {
  // The map was built from the controller, so it goes first.
  AniSklToMdlMtx::Destroy(map_);
  AnimCtrl::Destroy(ctrl_);
}

bool ChrAsmPartAnimCtrl::HasAnim(tl_int32 id) const { return ctrl_->HasAnim(id); }

bool ChrAsmPartAnimCtrl::Play(tl_int32 id) {
  // Checked before the old slot is stopped: an unknown id leaves the current animation playing.
  if (!ctrl_->HasAnim(id)) return false;
  if (handle_ != kInvalidAnimPlayHandle) ctrl_->StopSlot(handle_);
  handle_ = ctrl_->Play(id, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  return handle_ != kInvalidAnimPlayHandle;
}

bool ChrAsmPartAnimCtrl::Stop() {
  if (!IsPlaying()) return false;
  ctrl_->StopSlot(handle_);
  handle_ = kInvalidAnimPlayHandle;
  return true;
}

bool ChrAsmPartAnimCtrl::IsPlaying() const {
  return handle_ != kInvalidAnimPlayHandle && ctrl_->IsSlotActive(handle_);
}

void ChrAsmPartAnimCtrl::SetLocalTime(tl_float32 time) {
  if (handle_ != kInvalidAnimPlayHandle) ctrl_->SetSlotLocalTime(handle_, time);
}

void ChrAsmPartAnimCtrl::ApplyPose(MdlMtx* set) {
  if (!set) return;
  // A zero step: time moves through SetLocalTime, not here.
  ctrl_->Update(0.0f, nullptr, nullptr, nullptr);
  ctrl_->SamplePose();
  ctrl_->ApplyPoseToMdlMtx(set, map_->GetMap());
}

}  // namespace NS_ZARN
