// The task manager: six task lines (0..5) and the list of items added since the last
// update. Once per frame the main thread calls Update with the fixed time step: the
// pending items move onto their lines (an item whose line does not exist yet waits),
// then lines 0 to 5 run in that order. Items added during the update are placed at
// the next one. Main thread only; no locks.
//
// One instance exists from start-up to the end of the process, made on the default
// heap by Create and reached through GetInstance.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class Task;
class TaskItem;
class TaskLine;
class DbgMenuNode;
class DbgMenuStaticLabelNode;

class TaskManImp {
 public:
  static constexpr tl_int32 kLineCount = 6;

  // With a debug-menu root, hangs the owned page "TASK MAN" under it (null when the
  // root refuses it); steps hang their entries there.
  explicit TaskManImp(DbgMenuNode* debugRoot = nullptr);
  // Deletes the lines, drops its references of the items not yet placed and removes its
  // debug page.
  virtual ~TaskManImp();
  TaskManImp(const TaskManImp&) = delete;
  TaskManImp& operator=(const TaskManImp&) = delete;

  // Makes the one manager unless it exists; returns it (null when it could not be
  // allocated). The debug page goes under the system's debug-menu root when it has one.
  static TaskManImp* Create(DbgMenuNode* debugRoot = nullptr);
  static TaskManImp* GetInstance();
  // Deletes the one manager (the program never does; tests start afresh with it).
  static void Destroy();

  // Queues the task on the line with the key: a new item (state 1, one reference, the
  // manager's) at the head of the pending list, carrying the task's creation
  // reference. Null, with the task left to the caller, when the line number is outside
  // 0..5 or the item cannot be allocated. A caller that keeps the item adds its own
  // reference at once.
  TaskItem* AddTask(tl_int32 line, Task* task, tl_int32 key);
  // Stores a new, empty line in the slot; a slot that holds a line keeps it. Returns
  // the slot's line (null for a number outside 0..5 or when no memory is left).
  TaskLine* CreateLine(tl_int32 index);
  // Destroys the slot's line (dropping its references of its items) and clears the
  // slot; nothing happens for an empty slot or a number outside 0..5.
  void DestroyLine(tl_int32 index);
  void Update(float dt);

  TaskLine* GetLine(tl_int32 index) const;
  // The items added since the last update, newest first.
  TaskItem* GetPending() const { return pending_; }
  // The "TASK MAN" page, or null.
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

 private:
  TaskLine* lines_[kLineCount] = {};
  TaskItem* pending_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN

namespace NS_ZARN {

// Starts a child task the way steps do: queues it on the line with the key through
// the task manager and keeps the item with the caller's own reference (released later
// with TaskItem::Release). Null when there is no task, no manager, or the manager
// refuses it; a refused task is destroyed.
TaskItem* StartTask(Task* task, tl_int32 line, tl_int32 key);

// True when a held item has finished; a missing item (a child that could not be
// started) counts as finished, so nobody waits for it.
bool IsTaskDone(const TaskItem* item);

// Releases a held item and clears the holder's pointer.
void ReleaseTask(TaskItem*& item);

}  // namespace NS_ZARN
