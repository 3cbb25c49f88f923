/*
 * Serves queued prefetch numbers one per frame and, while number 0 is being served, refuses the
 * skip of one cutscene. The static calls reach the newest step through g_current; without one,
 * requests are dropped and both queries answer true. The early states run once each and set flags,
 * then state 8 stays and calls Pump every frame. A request counts as being served from one Pump to
 * the next.
 */
#include "Source/Task/PrefetchFileStep.h"

#include <algorithm>

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(PrefetchFileStep);

namespace {

PrefetchFileStep* g_current = nullptr;
PrefetchFileStep::SkipRemoFunction g_skipRemo = nullptr;

}  // namespace

// One state per frame: no state sets `changed_`.
const PrefetchFileStep::StateFunction PrefetchFileStep::kStates[9] = {
    &PrefetchFileStep::Begin,       &PrefetchFileStep::OpenResident, &PrefetchFileStep::WaitResident,
    &PrefetchFileStep::OpenArea,    &PrefetchFileStep::WaitArea,     &PrefetchFileStep::OpenTexture,
    &PrefetchFileStep::WaitTexture, &PrefetchFileStep::Settle,       &PrefetchFileStep::Serve,
};

PrefetchFileStep::PrefetchFileStep() : Step(kStates, 9) { g_current = this; }

PrefetchFileStep::~PrefetchFileStep() {
  // A newer step may have taken over g_current; that one must stay registered.
  if (g_current == this) g_current = nullptr;
}

PrefetchFileStep* PrefetchFileStep::GetCurrent() { return g_current; }

void PrefetchFileStep::SetSkipRemoFunction(SkipRemoFunction function) { g_skipRemo = function; }

void PrefetchFileStep::RequestPrefetch(tl_int32 number) {
  PrefetchFileStep* step = g_current;
  // A number already served or still queued is ignored, so each is served at most once per step.
  // Negative numbers are never recorded as served and may be queued again.
  if (!step || step->served_.count(number) != 0) return;
  if (std::find(step->queue_.begin(), step->queue_.end(), number) != step->queue_.end()) return;
  step->queue_.push_back(number);
}

bool PrefetchFileStep::MaySkipCutscene(tl_int32 remoId) {
  PrefetchFileStep* step = g_current;
  if (remoId < 0 || !step) return true;
  if (step->gatedCutscene_ >= 0 && step->gatedCutscene_ == remoId) {
    // The refused id is kept so that Pump can carry out the skip once the gate opens.
    step->refusedCutscene_ = remoId;
    return false;
  }
  return true;
}

bool PrefetchFileStep::IsResidentCacheComplete() { return g_current ? g_current->residentFlag_ != 0 : true; }

void PrefetchFileStep::ClearRefusedCutscene() {
  if (g_current) g_current->refusedCutscene_ = -1;
}

// The stages keep no files to wait on: nothing in the game names files to read ahead,
// so each stage's wait passes at its first run.

void PrefetchFileStep::Begin(float, TaskItem*) { state_ = 1; }

void PrefetchFileStep::OpenResident(float, TaskItem*) {
  residentFlag_ = 0;
  state_ = 2;
}

void PrefetchFileStep::WaitResident(float, TaskItem*) {
  state_ = 3;
  residentFlag_ = 1;
}

void PrefetchFileStep::OpenArea(float, TaskItem*) {
  areaFlag_ = 0;
  state_ = 4;
}

void PrefetchFileStep::WaitArea(float, TaskItem*) {
  state_ = 5;
  areaFlag_ = 1;
}

void PrefetchFileStep::OpenTexture(float, TaskItem*) {
  textureFlag_ = 0;
  state_ = 6;
}

void PrefetchFileStep::WaitTexture(float, TaskItem*) {
  state_ = 7;
  textureFlag_ = 1;
  Pump();
}

void PrefetchFileStep::Settle(float, TaskItem*) {
  state_ = 8;
  Pump();
}

void PrefetchFileStep::Serve(float, TaskItem*) { Pump(); }

void PrefetchFileStep::Pump() {
  // The request being served ends: a skip the gate refused meanwhile goes ahead now.
  if (currentRequest_ >= 0) {
    // Compared before both fields are reset. The test for 0 or more keeps two idle values of -1
    // from counting as a refused skip.
    const bool refused = gatedCutscene_ >= 0 && gatedCutscene_ == refusedCutscene_;
    gatedCutscene_ = -1;
    refusedCutscene_ = -1;
    if (refused && g_skipRemo) g_skipRemo(-1);
  }
  currentRequest_ = -1;
  if (queue_.empty()) return;
  const tl_int32 number = queue_.front();
  queue_.pop_front();
  if (number < 0) return;  // dropped unserved and unrecorded
  // For example, one Pump takes 0 and closes the gate; a skip of kGatedCutscene then gets false,
  // and the next Pump opens the gate and calls g_skipRemo(-1).
  if (number == 0) {
    gatedCutscene_ = kGatedCutscene;
    refusedCutscene_ = -1;
  }
  currentRequest_ = number;
  served_.insert(number);
}

}  // namespace NS_ZARN
