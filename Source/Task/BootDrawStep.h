// The boot-draw step (the loading indicator) and the debug-display step, both started
// by the root step on task line 1 for the rest of the program.
//
// The boot-draw step fades the indicator (cell n / 3 of the 8 x 4 sprite sheet
// "soul_sequence", drawn at (96, 484) with size 128 x 182 at the intensity alpha
// squared) in during boot and out once the title flow has started; afterwards it shows
// it on request: at once for the saving indicator, after five seconds of consecutive
// frames for the long-wait and screen-covered requests. Every frame it also sends the
// display option of the PC options to the graphics thread.
//
// The four request bytes are process-wide: other steps set them to 1; the step clears
// the last three as it reads them, and its construction clears all four.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

struct BootIndicatorFrame;

class BootDrawStep : public Step<BootDrawStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kFrames = 96;
  static constexpr tl_float32 kAlphaStep = 0.05f;
  static constexpr tl_float32 kLongWait = 5.0f;

  BootDrawStep();

  // The request bytes.
  static void SetTitleStarted() { titleStarted_ = 1; }
  static void SetSavingIndicator() { savingIndicator_ = 1; }
  static void SetFirstLongWait() { firstLongWait_ = 1; }
  static void SetScreenCovered() { screenCovered_ = 1; }
  static tl_uint8 IsTitleStarted() { return titleStarted_; }
  static tl_uint8 GetFirstLongWait() { return firstLongWait_; }
  // All four cleared (the root step does it at its start).
  static void ClearRequests();

  // The frame drawn for counter n at intensity a.
  static BootIndicatorFrame MakeFrame(tl_int32 n, tl_float32 a);

  tl_float32 GetAlpha() const { return alpha_; }
  tl_int32 GetCounter() const { return counter_; }
  tl_float32 GetFirstTimer() const { return firstTimer_; }
  tl_float32 GetSecondTimer() const { return secondTimer_; }

 private:
  void Start(float dt, TaskItem* item);
  void BootFade(float dt, TaskItem* item);
  void OnRequest(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  void Draw() const;
  static const StateFunction kStates[4];

  static tl_uint8 titleStarted_;
  static tl_uint8 savingIndicator_;
  static tl_uint8 firstLongWait_;
  static tl_uint8 screenCovered_;

  tl_float32 alpha_ = 0.0f;
  tl_int32 counter_ = 0;
  tl_float32 firstTimer_ = 0.0f;
  tl_float32 secondTimer_ = 0.0f;
};

// A debug-display step with no work: it advances once and then idles.
class DbgDispStep : public Step<DbgDispStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  DbgDispStep();

 private:
  void Start(float dt, TaskItem* item);
  void Idle(float dt, TaskItem* item);
  static const StateFunction kStates[3];
};

}  // namespace NS_ZARN
