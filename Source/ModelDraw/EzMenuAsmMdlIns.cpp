/*
 * Drives a menu's preview model: it releases what the instance owns, forwards the world matrix and
 * switches the looping animation. The stored animation id and mode decide whether a request
 * restarts anything, and the dirty flag tells the frame code to recompute the pose.
 */
#include "Source/ModelDraw/EzMenuAsmMdlIns.h"

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/ModelDraw/ChrAsmModelRes.h"
#include "Source/ModelDraw/ZarnAsmModel.h"

namespace NS_ZARN {

void EzMenuAsmMdlIns::ReleaseModel() {
  if (model_) {
    // The command needs the draw entity's pointer, so it is pushed before the model that supplies
    // it is deleted.
    if (system_ && system_->GetWriter() && model_->GetDrawEntity())
      TLHG::HGCommandWriter::PushCmd57(system_->GetWriter(), scene_, model_->GetDrawEntity());
    delete model_;
    model_ = nullptr;
  }
  if (resources_[0]) resources_[0]->Release();
  resources_[0] = nullptr;
  pose_.Resize(0);
  pose_.mode = 0;
  if (resources_[1]) resources_[1]->Release();
  resources_[1] = nullptr;
  animHandle_ = EzMenuAnimCtrl::kInvalidHandle;
  delete anim_;
  anim_ = nullptr;
  if (resources_[2]) resources_[2]->Release();
  resources_[2] = nullptr;
  animationId_ = -1;
}

void EzMenuAsmMdlIns::SetWorldMatrix(const Mtx34& m) {
  bool same = true;
  for (int r = 0; r < 3 && same; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(m.m[r][c] == world_.m[r][c])) same = false;
  if (same) return;
  world_ = m;
  if (model_) model_->SetWorldMatrix(m);
}

void EzMenuAsmMdlIns::SetModelValuePair(tl_float32 a, tl_float32 b) {
  if (model_) model_->SetEyeScroll(a, b);
}

void EzMenuAsmMdlIns::SetAnimation(tl_int32 id) {
  // Without a controller the id is only remembered; nothing starts.
  if (!anim_) {
    animationId_ = id;
    return;
  }
  if (id == animationId_ && animMode_ == modeInForce_) return;
  anim_->SetHoldValue(animMode_ == 0 ? 2000000 : 0);
  modeInForce_ = animMode_;
  anim_->Stop(animHandle_);
  if (id < 0) {
    animHandle_ = EzMenuAnimCtrl::kInvalidHandle;
    if (model_) {
      // The reset pose is copied into the instance's own set, so both agree once no animation
      // drives them.
      model_->ResetPose();
      pose_.CopyFrom(*model_->GetBodyMdlMtx());
    }
    animationId_ = id;
    poseReset_ = true;
    animDirty_ = true;
    return;
  }
  anim_->SettleSlots();
  animHandle_ = anim_->StartLooping(id);
  animationId_ = id;
  animDirty_ = true;
}

void EzMenuAsmMdlIns::SelectWeaponAnimation(const ChrAsmPartRows& rows) {
  const tl_int32 id = rightSlot_ >= 0 && rightSlot_ < kWeaponSlots ? weaponIds_[rightSlot_][1] : -1;
  ChrAsmWeaponInfo row;
  // An animSet of 3 selects animation 30000; an empty slot or missing row gives -1, the reference
  // pose.
  SetAnimation(id >= 0 && rows.FindWeapon(id, false, false, &row) ? 10000 * static_cast<tl_int32>(row.animSet) : -1);
}

}  // namespace NS_ZARN
