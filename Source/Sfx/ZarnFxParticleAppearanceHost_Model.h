// The skeletal animation of a particle model's effect: the particle model block names an
// animation (its number, a flag byte, a start-time parameter and a slot word); the host
// plays it on the effect model's skeleton over the animation controller, moves the
// effect by the animation's root motion and sends the animated bone matrices to the
// effect's draw entity (word 0x8036), whose model appearance copies them into its bone
// set (ZarnFxSetBoneMatrices).
//
// The host runs on the game thread with the effect update; the bone set it sends crosses
// to the graphics thread only as command bytes.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "Math/MathTypes.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Model/MdlMtx.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class AniSklToMdlMtx;
class AnimPackageCapsule;
class FlverModel;

// Where the host finds the effect model and the animation binder of a name ("s%05d").
// Installable for tests; the default reads FlverMan (a loaded model only) and AnibndMan.
struct ZarnFxModelAnimationSource {
  const FlverModel* (*findModel)(const tl_wchar* name);
  AnimPackageCapsule* (*findBinder)(const tl_wchar* name);
};
void ZarnFxSetModelAnimationSource(const ZarnFxModelAnimationSource* source);

class ZarnFxParticleAppearanceHost_Model : public QFX::FXAppearanceHost {
 public:
  // The particle model block's animation fields.
  static constexpr tl_uint32 kAnimNumber = 76;
  static constexpr tl_uint32 kAnimFlag = 80;
  static constexpr tl_uint32 kAnimSlotWord = 84;
  static constexpr tl_uint32 kAnimStart = 96;

  ~ZarnFxParticleAppearanceHost_Model() override;
  ZarnFxParticleAppearanceHost_Model(const ZarnFxParticleAppearanceHost_Model&) = delete;
  ZarnFxParticleAppearanceHost_Model& operator=(const ZarnFxParticleAppearanceHost_Model&) = delete;

  // dt from the frame's instance time; with a usable slot the control advances, the pose
  // goes into the bone set, the root motion accumulates and moves the frame's world
  // matrix, and the bone matrices go to the host's draw entity.
  void Update(QFX::FXAppearanceHostSink* host, QFX::FXUpdateInfo* frame) override;

  const MdlMtx& GetBones() const { return bones_; }
  const Mtx34& GetRoot() const { return root_; }
  AnimPlayHandle GetSlot() const { return slot_; }
  AnimCtrl* GetCtrl() const { return ctrl_; }

 private:
  friend QFX::FXAppearanceHost* CreateModelAnimationHost(const void* block, TLKR::TLAllocator* heap);
  ZarnFxParticleAppearanceHost_Model() = default;

  AnimCtrl* ctrl_ = nullptr;
  AniSklToMdlMtx* map_ = nullptr;
  MdlMtx bones_;
  AnimPlayHandle slot_ = kInvalidAnimPlayHandle;
  Mtx34 root_ = Mtx34Identity;
  tl_float32 lastTime_ = 0.0f;
};

// The host creator of the particle model kinds: null without an animation number, when
// the model "s%05d" (model number) is not loaded, the binder "s%05d" (animation number)
// is not found, the controller or the bone map cannot be made or the binder lacks the
// animation. Made 16-byte aligned on the heap; destroyed with TLDelete.
QFX::FXAppearanceHost* CreateModelAnimationHost(const void* block, TLKR::TLAllocator* heap);


// What the program's hosts did (the game thread's; the end-of-run report).
struct ZarnFxModelAnimationStats {
  tl_int32 asked = 0;  // creations asked with an animation number
  tl_int32 made = 0;
  tl_int32 updates = 0;     // updates that sampled a pose
  tl_int32 boneBlocks = 0;  // bone-matrix blocks sent
  tl_int32 lastAnim = -1;
  tl_int32 lastBones = 0;
  tl_float32 farthestRoot = 0.0f;  // the longest root-motion travel of a host
};
const ZarnFxModelAnimationStats& ZarnFxGetModelAnimationStats();
void ZarnFxResetModelAnimationStats();

}  // namespace NS_ZARN
