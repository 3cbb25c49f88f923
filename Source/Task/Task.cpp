/*
 * Implements the counted ownership of tasks and the per-frame run of a task line. A line holds a
 * reference to each linked item, and an item holds one to its task, so dropping the last reference
 * to an item also gives back its task. Each update sorts the linked items by key, runs them and
 * links again those that have not finished.
 */
#include "Source/Task/Task.h"

#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(Task, "Task");
TL_IMPLEMENT_RUNTIME_CLASS(TaskItem, "TaskItem");
TL_IMPLEMENT_RUNTIME_CLASS(TaskLine, "TaskLine");

// ---- Task ----

Task::~Task() {}

void Task::Execute(float, TaskItem*) {}

void Task::ExecuteSecondary(float, TaskItem*) {}

// Returns the references left. A result of 0 means the task is gone, or that none was passed.
tl_int32 Task::Release(Task* task) {
  if (!task) return 0;
  const tl_int32 count = --task->referenceCount_;
  if (count == 0) TLDelete(task);
  return count;
}

// ---- TaskItem ----

TaskItem::TaskItem(tl_int32 line, tl_int32 key, Task* task) : line_(line), key_(key), task_(task) {}

TaskItem::~TaskItem() {
  Task::Release(task_);
  task_ = nullptr;
}

void TaskItem::Update(float dt) {
  if (task_ && (state_ == kStateCreated || state_ == kStateRunning)) task_->Execute(dt, this);
}

tl_int32 TaskItem::Release(TaskItem* item) {
  if (!item) return 0;
  const tl_int32 count = --item->referenceCount_;
  if (count == 0) TLDelete(item);
  return count;
}

// ---- TaskLine ----

namespace {

// Compares keys alone, so lower keys run first.
struct ByKey {
  bool operator()(const TaskItem* a, const TaskItem* b) const { return a->GetKey() < b->GetKey(); }
};

// The frame's run order, on the calling thread's temporary heap. A multiset places a
// key equal to ones already present after them.
typedef std::multiset<TaskItem*, ByKey, TLKR::TLStdAllocator<TaskItem*, TLUT::TLTemporaryMemoryTraits>> RunOrder;

}  // namespace

TaskLine::~TaskLine() {
  TaskItem* item = head_;
  head_ = nullptr;
  while (item) {
    // Read before the release, which may delete the item.
    TaskItem* next = item->next_;
    item->next_ = nullptr;
    TaskItem::Release(item);
    item = next;
  }
}

void TaskLine::PushFront(TaskItem* item) {
  item->next_ = head_;
  head_ = item;
}

void TaskLine::Update(float dt) {
  RunOrder order;
  for (TaskItem* item = head_; item; item = item->next_) order.insert(item);
  // Emptied before the run, so an item pushed during it joins the new list and first runs in the
  // next frame.
  head_ = nullptr;
  for (TaskItem* item : order) {
    item->next_ = nullptr;
    item->Update(dt);
    // Tested after Update, so an item finished before its turn is not run but still leaves the
    // line. Another holder's reference keeps it alive.
    if (item->state_ == TaskItem::kStateFinished) {
      TaskItem::Release(item);
    } else {
      // Pushing to the front reverses the list: items A and B with equal keys run as A, B in one
      // frame and B, A in the next.
      PushFront(item);
    }
  }
}

namespace {
TLKR::TLAllocator* g_stepInGameHeap = nullptr;
}  // namespace

void SetStepInGameHeap(TLKR::TLAllocator* heap) { g_stepInGameHeap = heap; }
TLKR::TLAllocator* GetStepInGameHeap() { return g_stepInGameHeap ? g_stepInGameHeap : TLGetDefaultHeap(); }

}  // namespace NS_ZARN
