/*
 * Runs as a small state machine: the values written to state_ are indexes into kStates, and a
 * handler that returns without changing state_ stays current. Menus, movie and fades are all
 * reached through FlowLinks().
 */
#include "Source/Task/EndingStep.h"

#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(EndingStep);

namespace {

constexpr tl_int32 kEndingMovieWidth = 1280;
// The movie's height setting.
constexpr tl_float32 kEndingMovieHeight = 720.0f;

}  // namespace

// Order matters, since handlers store these positions as numbers. The three Next entries only pass
// time: 3 becomes 4, 5, then 6, where End stores -1.
const EndingStep::StateFunction EndingStep::kStates[kStateCount] = {
    &EndingStep::StartMovie, &EndingStep::WaitMovieStart, &EndingStep::WaitMenus, &EndingStep::Next,
    &EndingStep::Next,       &EndingStep::Next,           &EndingStep::End,
};

EndingStep::EndingStep() : Step(kStates, kStateCount) {}

EndingStep::~EndingStep() {}

void EndingStep::StartMovie(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(38, 1);
  links.SetMenuState(41, 1);
  links.PlayMovie(kEndingMovie, kEndingMovieWidth, static_cast<tl_int32>(kEndingMovieHeight));
  links.SetMenuState(218, 5);
  links.SetMenuState(217, links.GetGameDataVisitWord() == 1 ? 1 : 0);
  state_ = 1;
}

void EndingStep::WaitMovieStart(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Waits only while both hold, so either an unblocked menu or a play time above 0 lets the step
  // go on.
  if (links.IsMenuBlockingPlay() && !(links.GetMoviePlayTime() > 0.0f)) return;
  // The play fade and the ending fade go: colour, target and time cleared.
  links.SetFadeLayerColour(2, kFlowTransparent);
  links.SetFadeLayerColour(5, kFlowTransparent);
  state_ = 2;
  changed_ = 1;
}

void EndingStep::WaitMenus(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (links.IsMenuBlockingPlay()) {
    links.SetMenuState(38, 1);
    links.SetMenuState(41, 1);
    return;
  }
  state_ = 3;
}

void EndingStep::Next(float, TaskItem*) { ++state_; }

void EndingStep::End(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
