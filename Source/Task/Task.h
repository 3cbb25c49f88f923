// Tasks, task items and task lines: the frame in which all game flow runs.
//
// A Task is a reference-counted unit of work. Handed to the task manager with a line
// number and an order key, it gets a TaskItem: the reference-counted entry that
// carries its run state (1 created, 2 running, 3 finished) and owns one reference of
// the task. A TaskLine runs its items once per frame in ascending key order and drops
// the items whose task has finished. Objects are freed to the heap that owns them.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

class TaskItem;

class Task {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  Task() {}
  // Releases nothing itself; every derived task's destructor ends here.
  virtual ~Task();
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // The per-frame work: dt is the frame's time step in seconds, item the entry that
  // runs the task (null when its owner drives it directly).
  virtual void Execute(float dt, TaskItem* item);
  // A second hook with the same arguments; empty in every task of this system, and
  // nothing calls it.
  virtual void ExecuteSecondary(float dt, TaskItem* item);

  tl_int32 GetReferenceCount() const { return referenceCount_; }
  void AddReference() { ++referenceCount_; }
  // Drops one reference; the last one destroys the task and frees it to its heap.
  // Returns the new count (0 for a null task).
  static tl_int32 Release(Task* task);

 private:
  tl_int32 referenceCount_ = 1;
};

class TaskItem {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCreated = 1;
  static constexpr tl_int32 kStateRunning = 2;
  static constexpr tl_int32 kStateFinished = 3;

  // State 1, one reference (the manager's); the task's creation reference passes here.
  TaskItem(tl_int32 line, tl_int32 key, Task* task);
  // Releases the task.
  virtual ~TaskItem();
  TaskItem(const TaskItem&) = delete;
  TaskItem& operator=(const TaskItem&) = delete;

  // Runs the task while the state is 1 or 2.
  virtual void Update(float dt);

  // Drops one reference; the last one destroys the item (and with it its reference of
  // the task) and frees it to its heap. Returns the new count (0 for a null item).
  static tl_int32 Release(TaskItem* item);
  void AddReference() { ++referenceCount_; }

  tl_int32 GetLine() const { return line_; }
  tl_int32 GetKey() const { return key_; }
  tl_int32 GetState() const { return state_; }
  void SetState(tl_int32 state) { state_ = state; }
  bool IsFinished() const { return state_ == kStateFinished; }
  tl_int32 GetReferenceCount() const { return referenceCount_; }
  Task* GetTask() const { return task_; }
  TaskItem* GetNext() const { return next_; }

 private:
  friend class TaskLine;
  friend class TaskManImp;

  tl_int32 line_;
  tl_int32 key_;
  tl_int32 state_ = kStateCreated;
  tl_int32 referenceCount_ = 1;
  TaskItem* next_ = nullptr;
  Task* task_;
};

class TaskLine {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TaskLine() {}
  // Drops the line's reference of every item still on it.
  virtual ~TaskLine();
  TaskLine(const TaskLine&) = delete;
  TaskLine& operator=(const TaskLine&) = delete;

  // Runs every item once in ascending key order (equal keys in list order) and drops
  // the finished ones; the survivors end up in the list in descending run order. The
  // ordering lives on the calling thread's temporary heap.
  virtual void Update(float dt);

  // Puts an item at the head of the list; the line takes over the caller's reference.
  void PushFront(TaskItem* item);
  // The list, unordered, linked through TaskItem::GetNext.
  TaskItem* GetHead() const { return head_; }

 private:
  TaskItem* head_ = nullptr;
};

// The game heap "INGAME" that steps made while in the world (cutscene steps, warp
// records) come from. The program hands its heap down at start-up and takes it back at
// shutdown; the default heap stands in while none is set.
void SetStepInGameHeap(TLKR::TLAllocator* heap);
TLKR::TLAllocator* GetStepInGameHeap();

}  // namespace NS_ZARN
