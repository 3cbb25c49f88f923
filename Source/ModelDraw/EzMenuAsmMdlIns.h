// The menu's model instance: the model operations of the render-to-texture object that
// shows an assembled model in the menus (releasing the model, its world matrix, its
// animation). The animation controller and the three resource references are reached
// through narrow interfaces, which the menu code implements over its own objects.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Model/MdlMtx.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class ZarnAsmModel;
class ChrAsmPartRows;

// The menu instance's animation controller.
class EzMenuAnimCtrl {
 public:
  static constexpr tl_uint32 kInvalidHandle = 0xFFFFFFFFu;
  virtual ~EzMenuAnimCtrl() {}
  virtual void SetHoldValue(tl_int32 value) = 0;
  virtual void Stop(tl_uint32 handle) = 0;
  virtual void SettleSlots() = 0;
  // Starts the animation looping with the default blend; its handle.
  virtual tl_uint32 StartLooping(tl_int32 id) = 0;
};

// A resource the instance holds one reference of.
class EzMenuResourceRef {
 public:
  virtual ~EzMenuResourceRef() {}
  virtual void Release() = 0;
};

class EzMenuAsmMdlIns {
 public:
  explicit EzMenuAsmMdlIns(TLHG::HGSystem* system, tl_uint32 scene) : system_(system), scene_(scene) {}
  virtual ~EzMenuAsmMdlIns() { ReleaseModel(); }
  EzMenuAsmMdlIns(const EzMenuAsmMdlIns&) = delete;
  EzMenuAsmMdlIns& operator=(const EzMenuAsmMdlIns&) = delete;

  // The scene drops the model's draw entity (command 57), the model, the resources and
  // the controller go, and the animation id becomes -1. Owned objects are deleted.
  void ReleaseModel();
  void SetWorldMatrix(const Mtx34& m);
  // -1 shows the model's reference pose; the same id under the same mode does nothing.
  void SetAnimation(tl_int32 id);
  // The pair to the model's two-value setter (the two environment words; the model marks
  // them only when either differs); nothing without a model.
  void SetModelValuePair(tl_float32 a, tl_float32 b);
  // The preview's animation for the weapon in the current right-hand slot: 10000 x the
  // weapon row's animation-set byte, or -1 without a row.
  void SelectWeaponAnimation(const ChrAsmPartRows& rows);

  enum : tl_int32 { kWeaponSlots = 2, kNoAnimation = -0x7FFFFFFF };
  // The (left-hand, right-hand) weapon ids of a weapon slot; nothing outside.
  void SetWeaponIds(tl_int32 slot, tl_int32 left, tl_int32 right) {
    if (slot < 0 || slot >= kWeaponSlots) return;
    weaponIds_[slot][0] = left;
    weaponIds_[slot][1] = right;
  }
  void SetRightWeaponSlot(tl_int32 slot) { rightSlot_ = slot; }

  // Takes ownership of each given object.
  void SetModel(ZarnAsmModel* model) { model_ = model; }
  void SetAnimCtrl(EzMenuAnimCtrl* ctrl) { anim_ = ctrl; }
  void SetResource(tl_int32 i, EzMenuResourceRef* ref) { resources_[i] = ref; }
  void SetAnimMode(tl_uint8 mode) { animMode_ = mode; }

  ZarnAsmModel* GetModel() const { return model_; }
  EzMenuAnimCtrl* GetAnimCtrl() const { return anim_; }
  // A newly given controller plays nothing yet: the next SetAnimation starts its id.
  void ForgetStartedAnimation() { animationId_ = kNoAnimation; }
  // The pose must be recomputed (a new animation or the reference pose); cleared by the
  // frame that recomputed it.
  bool IsAnimDirty() const { return animDirty_; }
  void SetAnimDirty(bool dirty) { animDirty_ = dirty; }
  MdlMtx& GetPoseSet() { return pose_; }
  EzMenuResourceRef* GetResource(tl_int32 i) const { return i >= 0 && i < 3 ? resources_[i] : nullptr; }
  tl_int32 GetAnimationId() const { return animationId_; }
  tl_uint32 GetAnimHandle() const { return animHandle_; }
  bool GetPoseReset() const { return poseReset_; }
  const MdlMtx& GetPose() const { return pose_; }

 private:
  TLHG::HGSystem* system_;
  tl_uint32 scene_;
  Mtx34 world_ = Mtx34Identity;
  MdlMtx pose_;
  ZarnAsmModel* model_ = nullptr;
  EzMenuResourceRef* resources_[3] = {nullptr, nullptr, nullptr};
  EzMenuAnimCtrl* anim_ = nullptr;
  tl_int32 animationId_ = -1;
  tl_uint32 animHandle_ = EzMenuAnimCtrl::kInvalidHandle;
  tl_uint8 animMode_ = 0;
  tl_uint8 modeInForce_ = 0;
  bool poseReset_ = false;
  bool animDirty_ = true;
  tl_int32 weaponIds_[kWeaponSlots][2] = {{-1, -1}, {-1, -1}};
  tl_int32 rightSlot_ = 0;
};

}  // namespace NS_ZARN
