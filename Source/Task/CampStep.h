// A development test screen that hosts an in-game step and lets the tester open the
// camp menu or the profile selection from a text prompt; the title list starts it. The
// pad's selection inputs choose, confirm opens (the camp menu through menu state 37),
// cancel ends the step at once. Deleting the step tells its in-game step to finish,
// which it does at the next map boundary.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class InGameStep;

class CampStep : public Step<CampStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 7;
  enum Selection : tl_uint8 { kCampMenu = 0, kSelectProfile = 1 };

  // Makes (or takes) the in-game step and keeps it; hangs the node "Title" under the
  // game manager's debug root when there is one.
  CampStep();
  // Asks the in-game step to finish and lets it go; removes the debug node.
  ~CampStep() override;

  tl_uint8 GetSelection() const { return selection_; }
  InGameStep* GetInGameStep() const { return inGame_; }

 private:
  void Prompt(float dt, TaskItem* item);
  void Open(float dt, TaskItem* item);
  void Stay(float dt, TaskItem* item);
  void Next(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  tl_uint8 selection_ = kCampMenu;
  InGameStep* inGame_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
