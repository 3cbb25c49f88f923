#include "ApplicationLibrary/Wickerline2/source/session/TaskManager.h"

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

TLWLD::TaskManager::TaskManager(bool keepFinished, Clock clock) : clock_(clock), keepFinished_(keepFinished) {
  now_ = ReadClock();
}

TLWLD::TaskManager::~TaskManager() {
  for (TaskInfo* task : queue_) DeleteTask(task);
  for (TaskInfo* task : finished_) DeleteTask(task);
  queue_.clear();
  finished_.clear();
}

tl_uint64 TLWLD::TaskManager::ReadClock() { return clock_ ? clock_() : GetConfiguration()->GetNowMilliseconds(); }

void TLWLD::TaskManager::DeleteTask(TaskInfo* task) {
  if (task) TLDelete(task);
}

bool TLWLD::TaskManager::AddTask(TaskInfo* task) {
  if (!task) return false;
  task->deadline = ReadClock() + timeout_;
  task->serial = ++lastSerial_;
  if (!TLWL::WLVectorAppend(queue_, task)) {
    DeleteTask(task);
    return false;
  }
  return queue_.size() == 1;
}

tl_uint32 TLWLD::TaskManager::QueueTask(TaskInfo* task) {
  if (!task) return 0;
  const tl_size before = queue_.size();
  const tl_uint32 serial = lastSerial_ + 1;
  AddTask(task);
  return queue_.size() > before ? serial : 0;
}

TLWLD::TaskManager::TaskInfo* TLWLD::TaskManager::SetStepRaw(Step step) {
  if (queue_.empty()) return nullptr;
  queue_.front()->step = step;
  stepChanged_ = true;
  return queue_.front();
}

void TLWLD::TaskManager::FinishTask() {
  if (inStep_) {
    finishDeferred_ = true;
    return;
  }
  TaskInfo* task = nullptr;
  if (!queue_.empty()) {
    task = queue_.front();
    queue_.erase(queue_.begin());
  }
  stepChanged_ = false;
  finishDeferred_ = false;
  if (!task) return;
  if (keepFinished_ && TLWL::WLVectorAppend(finished_, task)) return;
  DeleteTask(task);
}

void TLWLD::TaskManager::Run(tl_uint64 now) {
  now_ = now;
  while (!queue_.empty()) {
    stepChanged_ = false;
    inStep_ = true;
    const Step step = queue_.front()->step;
    if (step) (this->*step)();
    inStep_ = false;
    if (finishDeferred_) FinishTask();
    if (!stepChanged_) break;
  }
  while (!finished_.empty()) {
    TaskInfo* oldest = finished_.front();
    if (!(now_ > oldest->deadline)) break;
    finished_.erase(finished_.begin());
    DeleteTask(oldest);
  }
}

bool TLWLD::TaskManager::IsTaskFinished(tl_uint32 serial) {
  return queue_.empty() || serial < queue_.front()->serial;
}

tl_int64 TLWLD::TaskManager::FindFinishedIndex(tl_uint32 serial) {
  if (!keepFinished_) return -1;
  if (!queue_.empty() && !(serial < queue_.front()->serial)) return -1;
  if (finished_.empty() || serial < finished_.front()->serial) return -1;
  for (tl_size i = 0; i < finished_.size(); ++i) {
    if (finished_[i]->serial == serial) return static_cast<tl_int64>(i);
  }
  return -1;
}

TLWLD::TaskManager::TaskInfo* TLWLD::TaskManager::FindFinishedTask(tl_uint32 serial) {
  tl_int64 index = FindFinishedIndex(serial);
  return index < 0 ? nullptr : finished_[static_cast<tl_size>(index)];
}

void TLWLD::TaskManager::DeleteFinishedTask(tl_uint32 serial) {
  tl_int64 index = FindFinishedIndex(serial);
  if (index < 0) return;
  TaskInfo* task = finished_[static_cast<tl_size>(index)];
  finished_.erase(finished_.begin() + index);
  DeleteTask(task);
}

bool TLWLD::TaskManager::IsFrontTaskTimedOut() { return !queue_.empty() && now_ > queue_.front()->deadline; }

bool TLWLD::TaskManager::IsTaskQueued(tl_uint32 serial) const {
  for (const TaskInfo* task : queue_) {
    if (task->serial == serial) return true;
  }
  return false;
}
