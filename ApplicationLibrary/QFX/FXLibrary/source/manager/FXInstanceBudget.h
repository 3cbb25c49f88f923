// The instance budget of one effect group: how many of the group's registered top-level
// instances may be shown, and whether a new one may start, by a curve of the host's
// `tick` (the adapter's current time).
//
// The budget keeps its registered instances in one list, the shown part first (oldest
// shown at the front), then a separator entry, then the hidden part (the most recently
// hidden first, the longest hidden at the back). Each step it hides the oldest shown or
// shows the longest hidden until the shown count is the allowed fraction of the
// registered count (reason bit 31, the budget's own). It also carries out the manager's
// hide and show requests for instance trees, and admits an unforced new instance only
// while the share admitted over the last ten windows of 30 steps is not above the
// fraction.
//
// The list is intrusive: each instance holds its own entry, so moving it between the two
// parts relinks it in place and an entry stays valid across the erasure of others.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

class FXFloatLinearSequenceParamReal;
class FXInstance;
class FXManager;

// An entry of a budget's list, held by the instance it stands for (the separator and the
// list's end hold none).
struct FXBudgetEntry {
  FXBudgetEntry* prev = nullptr;
  FXBudgetEntry* next = nullptr;
  FXInstance* instance = nullptr;
  // In the shown part (before the separator).
  bool shownPart = false;
  bool IsLinked() const { return prev != nullptr; }
};
typedef FXBudgetEntry* FXBudgetIterator;

struct FXInstanceBudgetStats {
  tl_int32 group;
  tl_float32 fraction;
  tl_uint32 requests;  // over the ten windows
  tl_uint32 admitted;  // over the ten windows
  tl_uint32 hidden;    // registered less shown
  tl_uint32 shown;
};

class FXInstanceBudget {
 public:
  static constexpr tl_int32 kWindows = 10;
  static constexpr tl_int32 kStepsPerWindow = 30;
  static constexpr tl_uint32 kReason = 31;

  FXInstanceBudget();
  ~FXInstanceBudget();
  FXInstanceBudget(const FXInstanceBudget&) = delete;
  FXInstanceBudget& operator=(const FXInstanceBudget&) = delete;

  // Empties the list (the separator alone), keeps manager and definition, and gives the
  // budget a new curve of one key, 1.0. The window counters are kept.
  void Reset(FXManager* manager, const void* definition);
  // The curve at tick: 1.0 from 0.9999 up, 0.0 from 0.0001 down (and for a value that is
  // no number: 1.0), the value otherwise.
  tl_float32 GetFraction(tl_float32 tick) const;
  // Once per manager step.
  void Update(tl_float32 tick);
  bool Admit(tl_float32 tick, bool force);
  // A null instance gets the shared placeholder; another goes to the end of the shown part.
  void Register(FXBudgetIterator* out, FXInstance* instance);
  // Erases the entry; the shown count falls when it lay in the shown part. The
  // placeholder and an entry in no list are left alone.
  void Unregister(FXBudgetIterator iterator);
  // Children first; reason bits of 32 or more change nothing.
  void HideTree(FXInstance* instance, tl_uint32 bit);
  void ShowTree(FXInstance* instance, tl_uint32 bit);
  void GetStats(tl_int32 group, tl_float32 tick, FXInstanceBudgetStats* out) const;

  // The game's setting of the budget: the curve's one key becomes the fraction, snapped
  // as GetFraction snaps and clamped to [0, 1] (no number: 1.0). False without a curve.
  bool SetFraction(tl_float32 fraction);
  // The curve (owned; null before the first Reset).
  FXFloatLinearSequenceParamReal* GetCurve() const { return curve_; }

  tl_uint32 GetShownCount() const { return shown_; }
  tl_uint32 GetRegisteredCount() const { return registered_; }
  // The instances of one part in list order (the shown part from the oldest shown, the
  // hidden part from the most recently hidden); returns how many there are, writing at
  // most room of them.
  tl_uint32 ListPart(bool shownPart, FXInstance** out, tl_uint32 room) const;
  // The placeholder iterator of instances that are not registered (one for all budgets).
  static FXBudgetIterator Placeholder();

 private:
  bool HideOne();
  bool ShowOne();
  // Unlinks the entry (when linked) and links it before `before`.
  void MoveBefore(FXBudgetEntry* entry, FXBudgetEntry* before, bool shownPart);
  void Unlink(FXBudgetEntry* entry);
  void Clear();

  FXFloatLinearSequenceParamReal* curve_ = nullptr;
  // The list is circular through end_; separator_ splits the parts.
  FXBudgetEntry end_;
  FXBudgetEntry separator_;
  tl_uint32 registered_ = 0;
  tl_uint32 shown_ = 0;
  tl_uint32 margin_ = 0;
  tl_uint32 requests_[kWindows] = {};
  tl_uint32 accepted_[kWindows] = {};
  tl_uint32 requestSum_ = 0;
  tl_uint32 acceptedSum_ = 0;
  tl_int32 window_ = 0;
  tl_int32 step_ = 0;
  FXManager* manager_ = nullptr;
  const void* definition_ = nullptr;
};

}  // namespace QFX
