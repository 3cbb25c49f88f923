// A task manager of the test's own and tasks that log what they do.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace testing {

constexpr float kDt = 0.033333335f;

struct RunLog {
  std::vector<std::string> frame;    // names run in the current frame
  std::vector<std::string> frames;   // one entry per finished frame: the names joined by spaces
  std::vector<std::string> destroyed;
  std::vector<float> dts;

  void EndFrame() {
    std::string joined;
    for (const std::string& name : frame) joined += (joined.empty() ? "" : " ") + name;
    frames.push_back(joined);
    frame.clear();
  }
  std::string All() const {
    std::string joined;
    for (const std::string& f : frames) joined += (joined.empty() ? "" : " | ") + f;
    return joined;
  }
};

// Logs its name on every run, finishes its item after `finishAfter` runs (never when
// negative) and calls `onRun` with the run's number (1 for the first).
class LogTask : public Task {
 public:
  LogTask(std::string name, RunLog* log, int finishAfter = -1, std::function<void(int)> onRun = nullptr)
      : name_(std::move(name)), log_(log), finishAfter_(finishAfter), onRun_(std::move(onRun)) {}
  ~LogTask() override { log_->destroyed.push_back(name_); }
  void Execute(float dt, TaskItem* item) override {
    ++runs_;
    log_->frame.push_back(name_);
    log_->dts.push_back(dt);
    if (onRun_) onRun_(runs_);
    if (runs_ == finishAfter_) item->SetState(TaskItem::kStateFinished);
  }

 private:
  std::string name_;
  RunLog* log_;
  int runs_ = 0;
  int finishAfter_;
  std::function<void(int)> onRun_;
};

class TaskFixture : public ::testing::Test {
 protected:
  void SetUp() override { manager_ = TaskManImp::Create(); }
  void TearDown() override { TaskManImp::Destroy(); }

  LogTask* NewTask(const std::string& name, int finishAfter = -1, std::function<void(int)> onRun = nullptr) {
    return new (TLGetDefaultHeap()) LogTask(name, &log_, finishAfter, std::move(onRun));
  }
  TaskItem* Add(tl_int32 line, tl_int32 key, const std::string& name, int finishAfter = -1,
                std::function<void(int)> onRun = nullptr) {
    return manager_->AddTask(line, NewTask(name, finishAfter, std::move(onRun)), key);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      manager_->Update(kDt);
      log_.EndFrame();
    }
  }

  TaskManImp* manager_ = nullptr;
  RunLog log_;
};

}  // namespace testing
}  // namespace NS_ZARN
