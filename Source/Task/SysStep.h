// The root of the game flow, on task line 1. In stages it starts the boot steps and
// waits for them: the shader step; the boot-draw and font steps; the prefetch,
// debug-display, material, message, sound and parameter steps; the effects step.
// Then it creates task lines 2 and 3 and starts the Windows title step on line 2 (or
// the step the program asks for instead, see SetTitleLineMaker).
// When the title step has finished it destroys line 2, cleans up and finishes, which
// ends the program. It never waits for the prefetch, boot-draw and debug-display
// steps, which run beside the title flow.
//
// States 0 to 8 and 16 (9 to 15 are empty); no state runs a second one in its frame.
// A destroyed root step releases the items it still holds.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;

class SysStep : public Step<SysStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  SysStep();
  ~SysStep() override;

  // The title step's item while the root step holds it.
  TaskItem* GetTitleItem() const { return title_; }

  // What the root starts on task line 2 in place of the Windows title step (the
  // program's debug selection), made when the boot steps are done; null (the default)
  // starts the title step. The root waits for it as for the title step.
  typedef Task* (*TitleLineMaker)();
  static void SetTitleLineMaker(TitleLineMaker maker);

 private:
  void StartShader(float dt, TaskItem* item);
  void WaitShader(float dt, TaskItem* item);
  void StartBootDrawAndFont(float dt, TaskItem* item);
  void WaitFont(float dt, TaskItem* item);
  void StartResourceSteps(float dt, TaskItem* item);
  void WaitResourceSteps(float dt, TaskItem* item);
  void StartSfx(float dt, TaskItem* item);
  void WaitSfxStartTitle(float dt, TaskItem* item);
  void RunTitle(float dt, TaskItem* item);
  void CleanUp(float dt, TaskItem* item);

  static const StateFunction kStates[17];

  // The system texture pack and the movie player's time-act file, held for the run.
  FileCap* systemTextures_ = nullptr;
  FileCap* movieTimeAct_ = nullptr;
  TaskItem* shader_ = nullptr;
  TaskItem* material_ = nullptr;
  TaskItem* font_ = nullptr;
  TaskItem* msg_ = nullptr;
  TaskItem* sound_ = nullptr;
  TaskItem* param_ = nullptr;
  TaskItem* title_ = nullptr;
  TaskItem* sfx_ = nullptr;
  TaskItem* prefetch_ = nullptr;
  TaskItem* bootDraw_ = nullptr;
  TaskItem* dbgDisp_ = nullptr;
};

}  // namespace NS_ZARN
