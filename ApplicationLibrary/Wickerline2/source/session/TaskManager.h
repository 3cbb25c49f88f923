// The queue of step-driven tasks of the session layer. An owner (a session, a member, the
// platform call queue) derives from TaskManager and queues task records derived from
// TaskInfo; each record's step is a member function of the owner. Only the front task is
// stepped, once per Run (and again at once when its step installs another step); a
// finished task is deleted, or kept until its deadline passes when the owner asked to
// keep finished tasks so that a caller can collect its result by serial number.
//
// The task manager has no lock: its owner serialises Run and AddTask with its own.
#pragma once

#include <type_traits>

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

namespace TLWLD {

class TaskManager {
 public:
  typedef void (TaskManager::*Step)();
  // The millisecond clock deadlines are taken from (null: the middleware clock).
  typedef tl_uint64 (*Clock)();

  class TaskInfo {
   public:
    TaskInfo() {}
    TaskInfo(const TaskInfo&) = delete;
    TaskInfo& operator=(const TaskInfo&) = delete;
    virtual ~TaskInfo() {}

    Step step = nullptr;
    tl_uint64 deadline = 0;
    tl_uint32 serial = 0;
    tl_uint32 reserved = 0;
  };

  explicit TaskManager(bool keepFinished, Clock clock = nullptr);
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;
  virtual ~TaskManager();

  void SetTaskTimeout(tl_uint64 milliseconds) { timeout_ = milliseconds; }
  tl_uint64 GetTaskTimeout() const { return timeout_; }
  // Takes the task (allocated with new on the middleware heap): deadline = clock now +
  // time-out, the next serial. True when it is the only queued task; false when it waits
  // behind others or could not be queued (it is then deleted).
  bool AddTask(TaskInfo* task);
  // AddTask, answering the task's serial (0 when it could not be queued and was deleted).
  tl_uint32 QueueTask(TaskInfo* task);
  // Replaces the front task's step with a member function of the owner's class; returns
  // the front task (null when none, and nothing changes).
  template <class Owner>
  TaskInfo* SetStep(void (Owner::*step)()) {
    static_assert(std::is_base_of_v<TaskManager, Owner>, "a step is a member function of the task manager's owner");
    return SetStepRaw(static_cast<Step>(step));
  }
  // SetStep with a step already converted to the task manager's form (a stored step).
  TaskInfo* SetStepTo(Step step) { return SetStepRaw(step); }
  // Whether the task of the serial is still queued (not finished).
  bool IsTaskQueued(tl_uint32 serial) const;
  // Ends the front task; inside a step the end takes effect when the step returns.
  void FinishTask();
  // Steps the front task with the given time, then deletes kept finished tasks whose
  // deadline lies before now.
  void Run(tl_uint64 now);

  bool IsTaskFinished(tl_uint32 serial);
  TaskInfo* FindFinishedTask(tl_uint32 serial);
  void DeleteFinishedTask(tl_uint32 serial);

  TaskInfo* GetFrontTask() { return queue_.empty() ? nullptr : queue_.front(); }
  tl_size GetQueuedCount() const { return queue_.size(); }
  tl_size GetFinishedCount() const { return finished_.size(); }
  tl_uint64 GetNow() const { return now_; }
  // Whether the front task's deadline lies before the last Run's time (strictly).
  bool IsFrontTaskTimedOut();
  tl_uint64 ReadClock();

 private:
  TaskInfo* SetStepRaw(Step step);
  // The finished list index of the serial, or -1 under the rules of FindFinishedTask.
  tl_int64 FindFinishedIndex(tl_uint32 serial);
  static void DeleteTask(TaskInfo* task);

  TLWL::WLVector<TaskInfo*> queue_;
  TLWL::WLVector<TaskInfo*> finished_;
  tl_uint32 lastSerial_ = 0;
  tl_uint64 timeout_ = 0;
  tl_uint64 now_ = 0;
  Clock clock_;
  bool stepChanged_ = false;
  bool inStep_ = false;
  bool finishDeferred_ = false;
  bool keepFinished_;
};

}  // namespace TLWLD
