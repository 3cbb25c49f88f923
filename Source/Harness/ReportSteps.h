// The report writers' look-up of a running game-flow step by its class.
#pragma once

#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

// The running step of the class on any task line, null when there is none.
template <class StepClass>
const StepClass* FindRunningReportStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (task && !item->IsFinished() && task->GetRuntimeClass() == StepClass::GetRuntimeClassStatic()) {
        return static_cast<const StepClass*>(task);
      }
    }
  }
  return nullptr;
}

}  // namespace NS_ZARN
