// A budget group of the effects manager: one per group index. It admits root instances,
// keeps the list of budgeted instances with their visible count, and hides or shows an
// instance tree for a reason. How many budgeted instances may be shown at a time comes
// from the emitters' budget curves; until a group is given a budget it shows them all.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXInstance;
class FXManager;

// Counts a group reports; every field is -1 for a group index the manager does not have.
struct FXGroupStatistics {
  tl_int32 budgeted;
  tl_int32 visible;
  tl_int32 admitted;
  tl_int32 attempted;
};

class FXGroup {
 public:
  static constexpr tl_int32 kEndPosition = -1;

  void Initialize(FXManager* manager, TLKR::TLAllocator* heap);
  void Update(tl_float32 time);
  // A forced request is always admitted.
  bool Admit(tl_float32 time, bool force);
  // The instance's position in the budget list.
  tl_int32 AddBudgeted(FXInstance* instance);
  tl_int32 EndPosition() const { return kEndPosition; }
  void Forget(tl_int32 position);
  // Children first, depth first; adapter operations 16 and 17 on a change of visibility.
  void HideTree(FXInstance* instance, tl_uint32 reason);
  void ShowTree(FXInstance* instance, tl_uint32 reason);
  void GetStatistics(tl_float32 time, FXGroupStatistics* out) const;

  tl_int32 GetVisibleCount() const { return visible_; }
  tl_int32 GetBudgetedCount() const { return budgeted_; }

 private:
  FXManager* manager_ = nullptr;
  // Budget list: slots of instances, free slots null and chained through freeSlots_.
  std::vector<FXInstance*> slots_;
  std::vector<tl_int32> freeSlots_;
  tl_int32 budgeted_ = 0;
  tl_int32 visible_ = 0;
  tl_int32 admitted_ = 0;
  tl_int32 attempted_ = 0;
};

}  // namespace QFX
