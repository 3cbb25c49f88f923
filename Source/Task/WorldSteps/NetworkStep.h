// The network test screen of the debug selection: a draw plan of its own that clears
// the screen, a list of session operations (host, join, leave and a test message sent
// to all members as a kind-0 packet), the session state and member count, and the
// session manager kept updated every frame. Back ends it. Main thread only.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class NetworkStep : public Step<NetworkStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 3;
  static constexpr tl_int32 kLineCount = 10;

  NetworkStep();
  ~NetworkStep() override;

  tl_uint32 GetPlan() const { return plan_; }
  tl_int32 GetCursor() const { return cursor_; }
  // The number the next test message carries (process-wide, from 1).
  static tl_int32 GetNextTestMessageNumber();

 private:
  void SetUp(float dt, TaskItem* item);
  void Menu(float dt, TaskItem* item);
  void Release(float dt, TaskItem* item);
  void Confirm(tl_int32 line);
  void DrawStatus();

  static const StateFunction kStates[kStateCount];

  tl_uint32 plan_ = 0;
  tl_int32 cursor_ = 0;
  tl_int32 page_ = 0;
  TLIO::TLWString text_;
};

}  // namespace NS_ZARN
