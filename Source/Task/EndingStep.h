// The ending: after play has ended with an ending, the title flow starts this step on
// task line 2. It starts the ending movie (entry 5 of the movie table at 1280 x 720),
// waits while a blocking menu or fade is up and the movie has not started, clears the
// play and ending fade layers and, once no blocking menu is left, ends a few frames
// later; the title flow then starts play again.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class EndingStep : public Step<EndingStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 7;
  static constexpr tl_int32 kEndingMovie = 5;

  EndingStep();
  ~EndingStep() override;

 private:
  void StartMovie(float dt, TaskItem* item);
  void WaitMovieStart(float dt, TaskItem* item);
  void WaitMenus(float dt, TaskItem* item);
  void Next(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  tl_int32 words_[2] = {};
};

}  // namespace NS_ZARN
