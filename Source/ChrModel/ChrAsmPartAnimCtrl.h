// A part's own animation over the animation controller: the part binder's animation
// package drives a controller of its skeleton, whose pose goes into the part's bone set
// through the skeleton-to-model map of the part model. Main thread only.
#pragma once

#include "Source/Anim/AnimCtrl.h"
#include "Source/ModelDraw/ChrAsmModelRes.h"

namespace NS_ZARN {

class AniSklToMdlMtx;
class AnimPackageCapsule;
class FlverModel;

class ChrAsmPartAnimCtrl : public ChrAsmPartAnim {
 public:
  // Null without a package, its skeleton or a model.
  static ChrAsmPartAnimCtrl* Create(AnimPackageCapsule* package, const FlverModel* model);
  ~ChrAsmPartAnimCtrl() override;
  ChrAsmPartAnimCtrl(const ChrAsmPartAnimCtrl&) = delete;
  ChrAsmPartAnimCtrl& operator=(const ChrAsmPartAnimCtrl&) = delete;

  bool HasAnim(tl_int32 id) const override;
  // Starts the animation looped, without a blend, in place of the one playing.
  bool Play(tl_int32 id) override;
  bool Stop() override;
  bool IsPlaying() const override;
  void SetLocalTime(tl_float32 time) override;
  // The pose at the local time into the set (model space, mode 1).
  void ApplyPose(MdlMtx* set) override;

  AnimCtrl* GetCtrl() const { return ctrl_; }

 private:
  ChrAsmPartAnimCtrl(AnimCtrl* ctrl, AniSklToMdlMtx* map) : ctrl_(ctrl), map_(map) {}
  AnimCtrl* ctrl_;
  AniSklToMdlMtx* map_;
  AnimPlayHandle handle_ = kInvalidAnimPlayHandle;
};

}  // namespace NS_ZARN
