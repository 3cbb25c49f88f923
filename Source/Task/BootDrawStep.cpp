/*
 * Runs the loading indicator as a state machine whose handlers move one alpha value up or down by
 * a fixed amount per call. Static request bytes set by other steps decide the direction, and the
 * squared alpha and a looping counter select what is drawn. The boot fade hands over to the
 * request-driven state once the title has started and alpha has reached zero.
 */
#include "Source/Task/BootDrawStep.h"

#include "Source/Gfx/ZarnDisplayOption.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(BootDrawStep);
ZARN_IMPLEMENT_STEP(DbgDispStep);

tl_uint8 BootDrawStep::titleStarted_ = 0;
tl_uint8 BootDrawStep::savingIndicator_ = 0;
tl_uint8 BootDrawStep::firstLongWait_ = 0;
tl_uint8 BootDrawStep::screenCovered_ = 0;

// The numbers written to state_ are positions in this table: 1 is BootFade and 2 is OnRequest.
const BootDrawStep::StateFunction BootDrawStep::kStates[4] = {&BootDrawStep::Start, &BootDrawStep::BootFade,
                                                              &BootDrawStep::OnRequest, &BootDrawStep::End};

BootDrawStep::BootDrawStep() : Step(kStates, 4) { ClearRequests(); }

void BootDrawStep::ClearRequests() {
  titleStarted_ = 0;
  savingIndicator_ = 0;
  firstLongWait_ = 0;
  screenCovered_ = 0;
}

BootIndicatorFrame BootDrawStep::MakeFrame(tl_int32 n, tl_float32 a) {
  BootIndicatorFrame frame;
  frame.x = 96.0f;
  frame.y = 484.0f;
  frame.width = 128.0f;
  frame.height = 182.0f;
  // Each cell lasts three counts, so 0 to 95 covers cells 0 to 31. For n = 58 the cell is 19,
  // column 3 and row 2, giving u = 0.375 and v = 0.5.
  const tl_int32 cell = n / 3;
  frame.u = static_cast<tl_float32>(cell % 8) * 0.125f;
  frame.v = static_cast<tl_float32>(cell / 8) * 0.25f;
  frame.du = 0.125f;
  frame.dv = 0.25f;
  frame.intensity = a;
  frame.primitiveKind = 126;
  return frame;
}

void BootDrawStep::Draw() const { FlowLinks().DrawBootIndicator(MakeFrame(counter_, alpha_ * alpha_)); }

void BootDrawStep::Start(float, TaskItem*) { state_ = 1; }

void BootDrawStep::BootFade(float, TaskItem*) {
  counter_ = (counter_ + 1) % kFrames;
  if (!titleStarted_) {
    alpha_ += kAlphaStep;
    if (alpha_ > 1.0f) alpha_ = 1.0f;
  } else {
    alpha_ -= kAlphaStep;
    if (alpha_ < 0.0f) alpha_ = 0.0f;
  }
  Draw();
  if (titleStarted_ && alpha_ <= 0.0f) state_ = 2;
  ApplyPcDisplayOption();
}

void BootDrawStep::OnRequest(float dt, TaskItem*) {
  bool show = savingIndicator_ != 0;
  // Reading consumes the request, so a caller must set it again before each run to keep the
  // indicator rising.
  savingIndicator_ = 0;
  if (firstLongWait_) {
    // Time builds up only over consecutive requested runs: with dt = 0.5 the tenth reaches 5.0,
    // and one run without a request starts again from zero.
    firstTimer_ += dt;
    firstLongWait_ = 0;
    if (firstTimer_ >= kLongWait) show = true;
  } else {
    firstTimer_ = 0.0f;
  }
  if (screenCovered_) {
    secondTimer_ += dt;
    screenCovered_ = 0;
    if (secondTimer_ >= kLongWait) show = true;
  } else {
    secondTimer_ = 0.0f;
  }
  if (show) {
    alpha_ += kAlphaStep;
    if (alpha_ > 1.0f) alpha_ = 1.0f;
  } else {
    alpha_ -= kAlphaStep;
    if (alpha_ < 0.0f) alpha_ = 0.0f;
  }
  // The counter stands still while nothing is visible, so the animation resumes at the cell where
  // it stopped.
  if (alpha_ > 0.0f) {
    counter_ = (counter_ + 1) % kFrames;
    Draw();
  }
  ApplyPcDisplayOption();
}

void BootDrawStep::End(float, TaskItem*) { state_ = -1; }

const DbgDispStep::StateFunction DbgDispStep::kStates[3] = {&DbgDispStep::Start, &DbgDispStep::Idle,
                                                            &DbgDispStep::Idle};

DbgDispStep::DbgDispStep() : Step(kStates, 3) {}

void DbgDispStep::Start(float, TaskItem*) { state_ = 1; }

void DbgDispStep::Idle(float, TaskItem*) {}

}  // namespace NS_ZARN
