/*
 * Chooses, for each flip mode, whether a frame is drawn and which vertical-blank count its present
 * aims at. OnFrameEnd leaves a verdict that the next ShouldDraw reads. ZarnFlipper_30FPS_GW1 also
 * has ShouldDraw mark a skip in the newest history entry, which OnFrameEnd judges before shifting,
 * so the two calls must alternate.
 */
#include "Source/Gfx/ZarnFlipper.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kSlowFrameRate = 0.9166667f;  // 11/12
constexpr tl_float32 kTwoFrameRate = 0.95f;
constexpr tl_uint64 kLateOneFrame = 109;   // per cent of a period
constexpr tl_uint64 kLateTwoFrames = 211;  // per cent of a period, over two frames
constexpr tl_int32 kDrift = 6;

}  // namespace

bool ZarnFlipper_30FPS::GetPacingRates(TLHG::HGPresentParameters* out) {
  out->slowFrameTolerance = kSlowFrameRate;
  out->twoFrameTolerance = kTwoFrameRate;
  return true;
}

void ZarnFlipper_30FPS::OnFrameEnd(const TLHG::HGFrameEndStats& stats) {
  // Three late answers in a row give skip, draw, skip, because a set flag is always cleared here.
  skipNext_ = (skipNext_ == 0 && (stats.presentResult == 1 || stats.presentResult == 2)) ? 1 : 0;
}

ZarnFlipper_30FPS_GW1::ZarnFlipper_30FPS_GW1(tl_int64 frequency) {
  if (frequency <= 0) frequency = TLSY::TLGetRuntime()->GetTimer()->GetFrequency();
  period_ = static_cast<tl_uint64>(frequency) / 30u;
  // OnFrameEnd divides by the period, so it must not be 0.
  if (period_ == 0) period_ = 1;
}

bool ZarnFlipper_30FPS_GW1::ShouldDraw() {
  if (history_[0].late && !history_[1].skipped) {
    history_[0].skipped = 1;
    return false;
  }
  history_[0].skipped = 0;
  return true;
}

tl_uint32 ZarnFlipper_30FPS_GW1::FilterTargetCount(tl_uint32 count) {
  const tl_uint32 target = history_[0].target;
  // The subtraction is unsigned: target 12 at count 10 gives 2 and is kept, while target 9 wraps
  // to a huge number and the count is returned.
  return target - count <= 5u ? target : count;
}

void ZarnFlipper_30FPS_GW1::OnFrameEnd(const TLHG::HGFrameEndStats& stats) {
  const tl_uint64 now = static_cast<tl_uint64>(stats.presentEnd);
  const tl_uint32 count = stats.currentFrame;
  tl_uint32 target = history_[0].target;
  history_[0].time = now;
  tl_uint8 late;
  if (!history_[0].late) {
    const tl_uint64 e = (now - history_[1].time) * 100u / period_;
    late = e > kLateOneFrame ? 1 : 0;
    // A late frame keeps its missed target to catch up: target 10 ended at count 11 leads to 12,
    // not 13.
    if (!late) target = count;
  } else if (history_[0].skipped) {
    // The frame before was late and this one skipped its draw, so both are measured together, from
    // the end two frames back. If still late, the target restarts from the count.
    const tl_uint64 e = (now - history_[2].time) * 100u / period_;
    late = e > kLateTwoFrames ? 1 : 0;
    if (late) target = count;
  } else {
    late = 1;
  }
  target += 2;
  const tl_int32 drift = static_cast<tl_int32>(target - count);
  // At count 100 a target of 105 stays, but 106 is pulled back to 102.
  if (drift <= -kDrift || drift >= kDrift) target = count + 2;
  // Oldest first, or entries would be overwritten before they are copied. Slot 0 then describes
  // the coming frame.
  history_[3] = history_[2];
  history_[2] = history_[1];
  history_[1] = history_[0];
  history_[0].target = target;
  history_[0].late = late;
  history_[0].skipped = 0;
}

ZarnFlipper* MakeZarnFlipper(tl_int32 mode) {
  switch (mode) {
    case 1: return new (TLGetDefaultHeap()) ZarnFlipper_30FPS_GW1();
    case 2: return new (TLGetDefaultHeap()) ZarnFlipper_30FPS_NoSkip();
    case 3: return new (TLGetDefaultHeap()) ZarnFlipper_60FPS_NoSkip();
    default: return new (TLGetDefaultHeap()) ZarnFlipper_30FPS();
  }
}

void InstallZarnFlippers() { SetZarnFlipperMaker(&MakeZarnFlipper); }

}  // namespace NS_ZARN
