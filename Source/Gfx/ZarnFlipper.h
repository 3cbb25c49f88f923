// The frame-pacing strategies. The logic always advances in steps of 1/30 s; how often
// the picture is presented is decided on the graphics thread, frame by frame, by the
// strategy the dispatcher entity holds for the flip mode:
//   0 (and any mode above 3)  ZarnFlipper_30FPS: the device's paced present (mode 1)
//                              with the rates 11/12 and 0.95; a late present skips the
//                              next draw, never two in a row
//   1                         ZarnFlipper_30FPS_GW1: game-side waiting on the vertical
//                              blank count, two counts per frame
//   2, 3                      ZarnFlipper_30FPS_NoSkip, ZarnFlipper_60FPS_NoSkip: the
//                              base answers (the dispatcher is not registered in these
//                              modes; the present interval alone sets the rate)
// Every operation runs once a frame on the graphics thread and allocates nothing.
#pragma once

#include "Source/Draw/ZarnGraphicsEntities.h"

namespace NS_ZARN {

class ZarnFlipper_30FPS : public ZarnFlipper {
 public:
  bool ShouldDraw() override { return skipNext_ == 0; }
  tl_uint32 GetPresentMode() override { return 1; }
  // Writes the two rates (the rest of the record is left as it is) and answers true.
  bool GetPacingRates(TLHG::HGPresentParameters* out) override;
  // skip-next := (skip-next is clear) and (the paced present answered 1 or 2).
  void OnFrameEnd(const TLHG::HGFrameEndStats& stats) override;

  bool GetSkipNext() const { return skipNext_ != 0; }

 private:
  tl_uint8 skipNext_ = 0;
};

class ZarnFlipper_30FPS_GW1 : public ZarnFlipper {
 public:
  // Newest first.
  struct Entry {
    tl_uint64 time;
    tl_uint32 target;
    tl_uint8 late;
    tl_uint8 skipped;
  };

  // Frequency of the performance counter the statistics' times are in (0: the runtime
  // timer's).
  explicit ZarnFlipper_30FPS_GW1(tl_int64 frequency = 0);

  // A late frame whose predecessor drew skips its draw.
  bool ShouldDraw() override;
  bool PresentImmediately() override { return false; }
  // The newest target when it is at most five counts ahead, else the count (no wait).
  tl_uint32 FilterTargetCount(tl_uint32 count) override;
  // Judges the frame's lateness and sets the next target (two counts on).
  void OnFrameEnd(const TLHG::HGFrameEndStats& stats) override;

  const Entry& GetEntry(tl_int32 i) const { return history_[i & 3]; }

 private:
  tl_uint64 period_;  // counter ticks of one 30th of a second
  Entry history_[4] = {};
};

class ZarnFlipper_30FPS_NoSkip : public ZarnFlipper {};
class ZarnFlipper_60FPS_NoSkip : public ZarnFlipper {};

// The strategy of a flip mode from the default heap; null when there is no memory.
ZarnFlipper* MakeZarnFlipper(tl_int32 mode);
// Installs MakeZarnFlipper as the dispatcher entity's strategy maker.
void InstallZarnFlippers();

}  // namespace NS_ZARN
