// The foot solver of one leg over the physics layer's foot placement: a ZarnFootIk bound
// to the controller's animated skeleton, casting its ground rays through a foot ray
// interface of its own (the set-up's collision filter and ray distance). The set-up
// record fills the foot configuration in its order; the solve hands the ground vector
// over as the ray interface's context with the vertical speed as its further value, and
// the current offset as the vertical offset. A solve while the character moves
// vertically keeps the leg unplaced.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Havok/ZarnFootIk.h"

struct hkaAnimatedSkeleton;

namespace NS_ZARN {

class ZarnFootIkRaycastInterface;

// The foot configuration of a set-up record (the game's defaults underneath).
void FillZarnFootIkConfig(const ChrFootIk::Setup& setup, ZarnFootIkConfig* config);

class ChrZarnFootIk : public ChrFootIk, public ZarnFootIkController, public ZarnFootIkRaycastOwner {
 public:
  // model: the controller's animated skeleton (null: the solver is never built).
  explicit ChrZarnFootIk(const hkaAnimatedSkeleton* model);
  ~ChrZarnFootIk() override;

  void Configure(const Setup& setup) override;
  bool Solve(void* pose, const Mtx34& model, bool verticalMoving, tl_float32* error, const Vec4& groundVector,
             tl_float32 verticalSpeed, tl_float32 currentOffset) override;
  void Reset() override { foot_.resetRequest = true; }
  void SetEnabled(bool on) override { foot_.enabled = on; }
  void BuildDebugMenu(DbgMenuNode* parent, const tl_wchar* label) override { foot_.BuildDebugMenu(parent, label); }

  // The controller keeps no ground-state word for the feet.
  tl_int32 GetFootIkGroundState() const override { return 0; }
  ZarnFootIkRaycastInterface* GetFootIkRaycastInterface() override { return ray_; }

  ZarnFootIk& GetFootIk() { return foot_; }

 private:
  const hkaAnimatedSkeleton* model_;
  ZarnFootIkRaycastInterface* ray_;
  ZarnFootIk foot_;
};

}  // namespace NS_ZARN
