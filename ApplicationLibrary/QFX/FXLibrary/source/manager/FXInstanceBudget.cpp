/*
 * Holds the visible share of one group's instances at a curve's fraction. Register links an
 * instance's entry into the shown part; Update compares the shown count with the target and calls
 * HideOne or ShowOne, which go through the same HideTree and ShowTree the manager uses for its own
 * reasons, so entries and counts follow visibility changes made by either route. Admit fills the
 * counters of the current window, which Update rotates and sums. Reset has to run before the first
 * Register, because it is what links the separator.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

namespace QFX {

namespace {

// Only its address matters: it is never linked, and Unregister recognizes it by comparison.
FXBudgetEntry g_placeholder;

// GetFraction's snapping of a value: to 1 from 0.9999 up, to 0 from 0.0001 down; a
// value that is no number allows everything.
tl_float32 Snap(tl_float32 f) {
  // Only NaN differs from itself; both comparisons below would be false for it and let it through.
  if (f != f) return 1.0f;
  // The sum is rounded back to float, so 0.9999 counts as 1. Without this, 0.99995 of 10
  // registered instances would be cut to 9 by Update's truncation.
  if (static_cast<tl_float32>(static_cast<tl_float64>(f) + 0.0001) >= 1.0f) return 1.0f;
  if (static_cast<tl_float32>(static_cast<tl_float64>(f) - 0.0001) <= 0.0f) return 0.0f;
  return f;
}

}  // namespace

FXBudgetIterator FXInstanceBudget::Placeholder() { return &g_placeholder; }

FXInstanceBudget::FXInstanceBudget() {
  // An empty ring points at itself, so linking and unlinking never meet a null neighbour.
  end_.prev = end_.next = &end_;
}

FXInstanceBudget::~FXInstanceBudget() {
  Clear();
  if (curve_) FXParam::Delete(curve_);
  curve_ = nullptr;
}

void FXInstanceBudget::Clear() {
  // Every entry leaves the list, so that no instance keeps links into it.
  FXBudgetEntry* e = end_.next;
  while (e != &end_) {
    // Read the successor first, since the next line clears it. The separator is unlinked by this
    // loop too, so Reset must link it again.
    FXBudgetEntry* next = e->next;
    e->prev = e->next = nullptr;
    e->shownPart = false;
    e = next;
  }
  end_.prev = end_.next = &end_;
  registered_ = shown_ = 0;
}

void FXInstanceBudget::Reset(FXManager* manager, const void* definition) {
  Clear();
  MoveBefore(&separator_, &end_, false);
  manager_ = manager;
  definition_ = definition;
  if (curve_) FXParam::Delete(curve_);
  curve_ = new FXFloatLinearSequenceParamReal();
  // The curve is kept only with its key in place; otherwise it is dropped and GetFraction answers
  // 1.0.
  if (curve_ && (!curve_->Resize(1, nullptr) || !curve_->SetKey(0, 0.0f, 1.0f))) {
    FXParam::Delete(curve_);
    curve_ = nullptr;
  }
  margin_ = 0;
}

bool FXInstanceBudget::SetFraction(tl_float32 fraction) {
  if (!curve_) return false;
  tl_float32 f = Snap(fraction);
  if (f < 0.0f) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  return curve_->SetKey(0, 0.0f, f);
}

tl_float32 FXInstanceBudget::GetFraction(tl_float32 tick) const {
  // Without a curve (its allocation failed) nothing is limited.
  if (!curve_) return 1.0f;
  // Snapped here as well, because keys set through GetCurve have not passed SetFraction.
  return Snap(curve_->Evaluate(nullptr, tick));
}

void FXInstanceBudget::Unlink(FXBudgetEntry* entry) {
  if (!entry->IsLinked()) return;
  entry->prev->next = entry->next;
  entry->next->prev = entry->prev;
  entry->prev = entry->next = nullptr;
}

// The entry must not be `before` itself, as unlinking would clear the links read next. Callers
// that pass separator_.next hold an entry of the shown part, which lies ahead of the separator.
void FXInstanceBudget::MoveBefore(FXBudgetEntry* entry, FXBudgetEntry* before, bool shownPart) {
  Unlink(entry);
  entry->prev = before->prev;
  entry->next = before;
  before->prev->next = entry;
  before->prev = entry;
  entry->shownPart = shownPart;
}

void FXInstanceBudget::Update(tl_float32 tick) {
  const tl_float32 f = GetFraction(tick);
  // The target is cut, not rounded: 5 registered at 0.5 give 2.5, so 2 stay shown.
  const tl_uint32 target =
      static_cast<tl_uint32>(static_cast<tl_float32>(static_cast<tl_float64>(registered_) * f));
  // The margin only delays the start of hiding; once begun, it goes down to the target itself.
  if (shown_ > target + margin_) {
    while (shown_ > target && HideOne()) {
    }
  }
  if (shown_ < target) {
    while (registered_ > shown_ && shown_ < target && ShowOne()) {
    }
  }
  // A window lasts 30 updates. The slot stepped into holds the oldest counts, which are zeroed
  // before reuse.
  if (++step_ >= kStepsPerWindow) {
    step_ = 0;
    window_ = window_ + 1 >= kWindows ? 0 : window_ + 1;
    requests_[window_] = 0;
    accepted_[window_] = 0;
  }
  // The current window is left out of the sums because Admit and GetStats add its live counters;
  // including it would count those requests twice.
  requestSum_ = acceptedSum_ = 0;
  for (tl_int32 w = 0; w < kWindows; ++w) {
    if (w == window_) continue;
    requestSum_ += requests_[w];
    acceptedSum_ += accepted_[w];
  }
}

bool FXInstanceBudget::HideOne() {
  FXBudgetEntry* front = end_.next;
  // No entry ahead of the separator means nothing is left to hide, and false ends Update's loop.
  if (front == &separator_ || front == &end_ || !front->instance) return false;
  const tl_uint32 before = shown_;
  HideTree(front->instance, kReason);
  // An instance already hidden by its own reason bits never stops the loop: it is no
  // longer in the shown part either way.
  if (shown_ == before && end_.next == front) {
    MoveBefore(front, separator_.next, false);
    if (shown_ > 0) --shown_;
  }
  return true;
}

bool FXInstanceBudget::ShowOne() {
  // The longest hidden of those the budget hid itself: one hidden by another reason as
  // well stays where it is (showing it for the budget's reason would change nothing, and
  // the show loop would ask it again and again).
  for (FXBudgetEntry* e = end_.prev; e != &separator_ && e != &end_; e = e->prev) {
    if (e == end_.next || !e->instance) return false;
    if ((e->instance->GetState() & (1u << kReason)) != 0) continue;
    // The shown count tells whether the instance really appeared. If another reason still hides
    // it, its budget bit is now set, its entry has not moved and the walk can go on from it.
    const tl_uint32 before = shown_;
    ShowTree(e->instance, kReason);
    if (shown_ != before) return true;
  }
  return false;
}

bool FXInstanceBudget::Admit(tl_float32 tick, bool force) {
  // Forced starts are not counted, so they do not use up the share of the others.
  if (force) return true;
  const tl_uint32 total = requestSum_ + requests_[window_];
  const tl_uint32 admitted = acceptedSum_ + accepted_[window_];
  const tl_float32 f = GetFraction(tick);
  bool admit;
  if (total != 0 && f > 0.0f) {
    // The share before this request decides. At 0.5 with empty counters the first is admitted, the
    // second refused (0.5 < 1/1), the third admitted (0.5 >= 1/2) and the fourth refused (0.5 <
    // 2/3).
    admit = f >= static_cast<tl_float32>(static_cast<tl_float64>(admitted) / static_cast<tl_float64>(total));
  } else {
    admit = f > 0.0f;
  }
  ++requests_[window_];
  if (admit) ++accepted_[window_];
  return admit;
}

void FXInstanceBudget::Register(FXBudgetIterator* out, FXInstance* instance) {
  if (!instance) {
    if (out) *out = Placeholder();
    return;
  }
  FXBudgetEntry* entry = instance->GetBudgetEntry();
  // A linked entry leaves first, or the instance would be counted twice.
  if (entry->IsLinked()) Unregister(entry);
  entry->instance = instance;
  MoveBefore(entry, &separator_, true);
  ++registered_;
  ++shown_;
  if (out) *out = entry;
}

void FXInstanceBudget::Unregister(FXBudgetIterator iterator) {
  if (!iterator || iterator == Placeholder() || iterator == &end_ || iterator == &separator_ ||
      !iterator->IsLinked()) {
    return;
  }
  // The flag must be read before it is cleared below, since it decides whether the shown count
  // falls.
  if (iterator->shownPart && shown_ > 0) --shown_;
  Unlink(iterator);
  iterator->shownPart = false;
  if (registered_ > 0) --registered_;
}

void FXInstanceBudget::HideTree(FXInstance* instance, tl_uint32 bit) {
  if (!instance) return;
  for (FXInstance* child = instance->GetFirstChild(); child; child = child->GetNextSibling()) HideTree(child, bit);
  const bool was = instance->IsShown();
  instance->SetVisibilityBit(false, bit);
  // The adapter hears only of a real change. Hidden for reason 3 and then for 31, an instance gets
  // one hide call; the second request just clears another bit.
  if (!was || instance->IsShown()) return;
  if (manager_ && manager_->GetAdapter()) manager_->GetAdapter()->HideInstance(instance->GetHost());
  FXBudgetEntry* entry = instance->GetBudgetEntry();
  if (instance->IsBudgeted() && entry->IsLinked() && entry->shownPart) {
    // Directly behind the separator is the place of the most recently hidden, so ShowOne, walking
    // from the back, reaches it last.
    MoveBefore(entry, separator_.next, false);
    if (shown_ > 0) --shown_;
  }
}

void FXInstanceBudget::ShowTree(FXInstance* instance, tl_uint32 bit) {
  if (!instance) return;
  for (FXInstance* child = instance->GetFirstChild(); child; child = child->GetNextSibling()) ShowTree(child, bit);
  const bool was = instance->IsShown();
  instance->SetVisibilityBit(true, bit);
  // Clearing one reason is not enough while another bit is still 0.
  if (was || !instance->IsShown()) return;
  if (manager_ && manager_->GetAdapter()) manager_->GetAdapter()->ShowInstance(instance->GetHost());
  FXBudgetEntry* entry = instance->GetBudgetEntry();
  if (instance->IsBudgeted() && entry->IsLinked() && !entry->shownPart) {
    // It rejoins as the newest shown, so HideOne takes the older ones first.
    MoveBefore(entry, &separator_, true);
    ++shown_;
  }
}

void FXInstanceBudget::GetStats(tl_int32 group, tl_float32 tick, FXInstanceBudgetStats* out) const {
  if (!out) return;
  out->group = group;
  out->fraction = GetFraction(tick);
  out->requests = requestSum_ + requests_[window_];
  out->admitted = acceptedSum_ + accepted_[window_];
  out->hidden = registered_ - shown_;
  out->shown = shown_;
}

tl_uint32 FXInstanceBudget::ListPart(bool shownPart, FXInstance** out, tl_uint32 room) const {
  tl_uint32 n = 0;
  const FXBudgetEntry* e = shownPart ? end_.next : separator_.next;
  const FXBudgetEntry* stop = shownPart ? &separator_ : &end_;
  // The null and end tests also stop the walk in a budget that was never reset, whose separator is
  // unlinked. Counting goes on past the room: 5 entries with room for 3 write 3 and return 5.
  for (; e && e != stop && e != &end_; e = e->next) {
    if (out && n < room) out[n] = e->instance;
    ++n;
  }
  return n;
}

}  // namespace QFX
