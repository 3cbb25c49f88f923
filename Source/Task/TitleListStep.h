// A debug list from which a tester starts the platform-neutral title step or the camp
// test screen. It shows the spare plan in place of the main plan, draws six numbered
// entries as debug text with a cursor that the active user's pad moves, starts the
// chosen step as a child on task line 2, waits for it and returns to the list; cancel
// lets the child go and ends the list.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class TitleListStep : public Step<TitleListStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 4;
  static constexpr tl_int32 kTitleEntry = 3;
  static constexpr tl_int32 kMenuTestEntry = 5;

  TitleListStep();
  // Releases the child item.
  ~TitleListStep() override;

  // The entry's text; null past the last entry.
  static const tl_wchar* GetEntryText(tl_int32 index);
  static tl_int32 GetEntryCount();

  tl_int32 GetCursor() const { return cursor_; }
  TaskItem* GetChildItem() const { return child_; }

 private:
  void Begin(float dt, TaskItem* item);
  void List(float dt, TaskItem* item);
  void WaitChild(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);

  static const StateFunction kStates[kStateCount];

  TaskItem* child_ = nullptr;
  tl_int32 cursor_ = 0;
};

}  // namespace NS_ZARN
