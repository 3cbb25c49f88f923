// Steps: tasks driven by a table of state functions. A step class X derives from
// Step<X> and gives the table: an array of member functions of X indexed by state
// number, where an entry may be empty. Each frame the driver calls the entry of the
// current state. A state function moves on by setting the state (usually to the next
// number); setting `changed_` as well runs the new state in the same frame (at most
// 128 state functions run per frame); a negative state, an empty entry or a number
// past the table finishes the step, and the task item that runs it is set finished.
//
// X and Step<X> are both reflected classes: ZARN_IMPLEMENT_STEP(X) in X's source file
// registers "X" with base "Step<X>" and "Step<X>" with base "Task".
#pragma once

#include "Source/Task/Task.h"

namespace NS_ZARN {

template <class T>
class Step : public Task {
 public:
  typedef void (T::*StateFunction)(float dt, TaskItem* item);
  static constexpr tl_int32 kMaxRunsPerFrame = 128;

  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<Step<T>>(); }
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetRuntimeClassStatic(); }

  // The per-frame entry through a task line.
  void Execute(float dt, TaskItem* item) override {
    tl_int32 runs = 0;
    for (;;) {
      StateFunction function = Entry();
      if (!function) {
        Finish(item);
        return;
      }
      (static_cast<T*>(this)->*function)(dt, item);
      if (state_ < 0) {
        Finish(item);
        return;
      }
      if (!changed_) return;
      ++runs;
      changed_ = 0;
      if (runs >= kMaxRunsPerFrame) return;
    }
  }

  // The same loop for a step its owner drives directly: the state functions get a
  // null item. True while the step goes on, false once it has finished.
  virtual bool Run(float dt) {
    tl_int32 runs = 0;
    for (;;) {
      StateFunction function = Entry();
      if (!function) return false;
      (static_cast<T*>(this)->*function)(dt, nullptr);
      if (state_ < 0) return false;
      if (!changed_) return true;
      ++runs;
      changed_ = 0;
      if (runs >= kMaxRunsPerFrame) return true;
    }
  }

  tl_int32 GetState() const { return state_; }
  tl_int32 GetStateCounter() const { return stateCounter_; }
  bool IsChanged() const { return changed_ != 0; }

 protected:
  Step(const StateFunction* table, tl_int32 tableSize) : table_(table), tableSize_(tableSize) {}

  tl_int32 state_ = 0;
  // Free for the state functions, typically the frames spent in the current state.
  tl_int32 stateCounter_ = 0;
  // A word for the step's own use.
  tl_int32 stepWord_ = 0;
  // Set by a state function to run the current state again in this frame.
  tl_uint8 changed_ = 0;

 private:
  // The current state's function; null when the state is negative, past the table or empty.
  StateFunction Entry() const {
    if (state_ < 0 || state_ >= tableSize_) return nullptr;
    return table_[state_];
  }
  static void Finish(TaskItem* item) {
    if (item) item->SetState(TaskItem::kStateFinished);
  }

  const StateFunction* table_;
  tl_int32 tableSize_;
};

}  // namespace NS_ZARN

// In the step's source file, inside namespace NS_ZARN.
#define ZARN_IMPLEMENT_STEP(X)                           \
  TL_REGISTER_RUNTIME_CLASS(Step<X>, "Step<" #X ">");    \
  TL_RUNTIME_BASE_CLASS(Step<X>, Task);                  \
  TL_IMPLEMENT_RUNTIME_CLASS(X, #X);                     \
  TL_RUNTIME_BASE_CLASS(X, Step<X>)
