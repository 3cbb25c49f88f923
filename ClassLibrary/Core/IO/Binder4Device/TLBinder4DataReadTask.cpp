/*
 * Carries out asynchronous reads in chunks, on a thread of its own or inside Submit. Take fills a
 * free record under the manager's mutex, queues it and raises the signal; Run makes the front of
 * the queue current and steps it until it ends. The submitter polls the record with GetProgress
 * and gives it back with Release. Where both locks are held, the manager's mutex is taken before
 * the task's lock, and neither is held while a stream is being read.
 */
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReadTask.h"

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace TLIO {

// ---- task ----

tl_int32 TLBinder4DataReadTask::Step() {
  if (GetState() != kInProgress) return -1;
  const tl_uint32 left = total_ - done_;
  const tl_uint32 n = left < chunk_ ? left : chunk_;
  // The read runs outside the lock, so GetProgress and GetState answer during a slow read. A total
  // of 0x12000 takes three steps: 0x8000, 0x8000 and 0x2000.
  const tl_int32 r = stream_->Read(buffer_ + done_, static_cast<tl_int32>(n));
  TLScopedLock lock(lock_);
  if (r <= 0) {
    // Nothing more will come: the task ends where it stands.
    failed_ = true;
    state_ = kFinished;
    return r;
  }
  done_ += static_cast<tl_uint32>(r);
  if (done_ >= total_) {
    done_ = total_;
    state_ = kFinished;
  }
  return r;
}

void TLBinder4DataReadTask::GetProgress(tl_uint32* remaining, tl_uint32* done, bool* failed, tl_uint8* state) {
  TLScopedLock lock(lock_);
  if (state) *state = state_;
  if (remaining) *remaining = total_ - done_;
  if (done) *done = done_;
  if (failed) *failed = failed_;
}

tl_uint8 TLBinder4DataReadTask::GetState() {
  TLScopedLock lock(lock_);
  return state_;
}

// ---- manager ----

TLBinder4DataReadTaskManager::TLBinder4DataReadTaskManager() { signal_.Set(false); }

TLBinder4DataReadTaskManager::~TLBinder4DataReadTaskManager() {}

bool TLBinder4DataReadTaskManager::Init(TLKR::TLAllocator* heap) {
  TLScopedLock lock(mutex_);
  heap_ = heap;
  tableSize_ = kTaskCount;
  queue_.clear();
  // A record is queued only when it was free, so it is in the queue once at most and this reserve
  // covers the full table.
  queue_.reserve(kTaskCount);
  running_ = true;
  return true;
}

bool TLBinder4DataReadTaskManager::Submit(const TLBinder4DataReadRequest& request, TLBinder4DataReadTask** task) {
  TLBinder4DataReadTask* now = nullptr;
  if (!Take(request, task, &now)) return false;
  // Without a thread the task is read here, chunk by chunk, to its end.
  if (now) {
    // Runs after Take has let go of the mutex. A read that fails here still makes Submit return
    // true; the failure shows in GetProgress.
    while (now->Step() > 0 && now->GetState() == TLBinder4DataReadTask::kInProgress) {
    }
  }
  return true;
}

bool TLBinder4DataReadTaskManager::Take(const TLBinder4DataReadRequest& request, TLBinder4DataReadTask** task,
                                        TLBinder4DataReadTask** now) {
  TLScopedLock lock(mutex_);
  if (!running_ || !request.stream) return false;
  for (tl_uint32 i = 0; i < tableSize_; ++i) {
    TLBinder4DataReadTask& t = tasks_[i];
    TLScopedLock taskLock(t.lock_);
    if (t.state_ != TLBinder4DataReadTask::kFree) continue;
    t.stream_ = request.stream;
    t.buffer_ = static_cast<tl_uint8*>(request.buffer);
    t.total_ = request.size;
    t.chunk_ = TLBinder4DataReadTask::kChunkSize;
    t.done_ = 0;
    t.failed_ = false;
    if (task) *task = &t;
    // Nothing to read: finished at once, the buffer untouched.
    if (request.size == 0) {
      t.state_ = TLBinder4DataReadTask::kFinished;
      return true;
    }
    t.state_ = TLBinder4DataReadTask::kInProgress;
    if (synchronous_) {
      *now = &t;
      return true;
    }
    queue_.push_back(&t);
    signal_.Set(true);
    return true;
  }
  return false;
}

void TLBinder4DataReadTaskManager::Release(TLBinder4DataReadTask* task) {
  if (!task) return;
  for (;;) {
    {
      TLScopedLock lock(mutex_);
      if (current_ != task) {
        // The pointer must leave the queue before the record becomes free; otherwise the thread
        // would step a record that another Submit may have taken.
        for (tl_size i = 0; i < queue_.size(); ++i) {
          if (queue_[i] == task) {
            queue_.erase(queue_.begin() + static_cast<long>(i));
            break;
          }
        }
        TLScopedLock taskLock(task->lock_);
        task->state_ = TLBinder4DataReadTask::kFree;
        return;
      }
    }
    // The thread is reading into the task's buffer: wait for its step to end.
    TLSleepMicroseconds(pace_);
  }
}

void TLBinder4DataReadTaskManager::Stop() {
  TLScopedLock lock(mutex_);
  running_ = false;
  signal_.Set(true);
}

bool TLBinder4DataReadTaskManager::IsRunning() {
  TLScopedLock lock(mutex_);
  return running_;
}

tl_uint32 TLBinder4DataReadTaskManager::GetQueuedCount() {
  TLScopedLock lock(mutex_);
  return static_cast<tl_uint32>(queue_.size());
}

bool TLBinder4DataReadTaskManager::TakeNext() {
  TLScopedLock lock(mutex_);
  if (queue_.empty()) {
    current_ = nullptr;
    // Lowered under the same mutex under which Take raises it, so a task queued just after the
    // empty check keeps its signal.
    signal_.Set(false);
    return false;
  }
  current_ = queue_.front();
  queue_.erase(queue_.begin());
  return true;
}

void TLBinder4DataReadTaskManager::Run(TLKR::TLThreadMessageQueue*) {
  for (;;) {
    signal_.Lock(TLKR::kTLInfinite);
    {
      TLScopedLock lock(mutex_);
      if (!running_) break;
    }
    // The pause comes before each chunk, so 1 MiB, which is 32 chunks, takes about 32 ms or more.
    TLSleepMicroseconds(pace_);
    TLBinder4DataReadTask* task;
    {
      TLScopedLock lock(mutex_);
      task = current_;
    }
    if (task) {
      const tl_int32 r = task->Step();
      if (r > 0 && task->GetState() == TLBinder4DataReadTask::kInProgress) continue;
    }
    TakeNext();
  }
  TLScopedLock lock(mutex_);
  queue_.clear();
  current_ = nullptr;
  // With no records in the table, Take finds nothing to hand out until Init is called again.
  tableSize_ = 0;
}

}  // namespace TLIO
