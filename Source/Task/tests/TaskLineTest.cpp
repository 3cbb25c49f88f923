/*
 * Runs small sets of logging tasks through the task manager frame by frame and compares the names
 * they log with an expected sequence. The first test is a table of ordering cases, each on a fresh
 * manager. The others follow reference counts when items finish, when a line is destroyed or when
 * a line number is refused, and the last one measures the temporary heap during a run. An added
 * item waits in the manager until an update places it on its line, so several tests spend a frame
 * before they look.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "Source/Task/tests/TaskFixture.h"

namespace NS_ZARN {
namespace testing {
namespace {

// The expected text is what RunLog::All gives: a later frame in which nothing ran still adds its
// separator, so "Once Twice | Twice | " means three frames with an empty third.
struct LineCase {
  const char* name;
  std::function<void(TaskFixture&, TaskManImp*)> setUp;
  int frames;
  const char* expected;  // names run, frames separated by " | "
};

// The set-up functions in the table reach the fixture through a TaskLineTest reference, and
// protected members can't be used that way from a test body, which is a derived class. The members
// they need are therefore made public here.
class TaskLineTest : public TaskFixture {
 public:
  using TaskFixture::Add;
  using TaskFixture::Frames;
  RunLog& Log() { return log_; }
};

TEST_F(TaskLineTest, LinesRunTheirItemsInKeyOrder) {
  const LineCase cases[] = {
      {"an item added during an update first runs next frame, before older items of its key",
       [](TaskFixture& f, TaskManImp* m) {
         m->CreateLine(1);
         auto& t = static_cast<TaskLineTest&>(f);
         // B is added while frame 1 runs, so that frame logs only A. Frame 2 runs B before A, and
         // frame 3 swaps the pair again.
         t.Add(1, 0, "A", -1, [&t](int run) {
           if (run == 1) t.Add(1, 0, "B");
         });
       },
       3, "A | B A | A B"},
      {"equal keys alternate their order from frame to frame",
       [](TaskFixture& f, TaskManImp* m) {
         m->CreateLine(1);
         auto& t = static_cast<TaskLineTest&>(f);
         t.Add(1, 0, "A");
         t.Add(1, 0, "B");
       },
       3, "A B | B A | A B"},
      {"smaller keys run first",
       [](TaskFixture& f, TaskManImp* m) {
         m->CreateLine(2);
         auto& t = static_cast<TaskLineTest&>(f);
         t.Add(2, 5, "A");
         t.Add(2, -1, "B");
         t.Add(2, 2, "C");
       },
       2, "B C A | B C A"},
      {"lines run 0 to 5 whatever order they were made in",
       [](TaskFixture& f, TaskManImp* m) {
         auto& t = static_cast<TaskLineTest&>(f);
         for (int line : {5, 3, 0}) {
           m->CreateLine(line);
           t.Add(line, 0, "L" + std::to_string(line));
         }
       },
       1, "L0 L3 L5"},
      {"an item waits for its line and runs on the first update after the line is made",
       [](TaskFixture& f, TaskManImp* m) {
         m->CreateLine(0);
         auto& t = static_cast<TaskLineTest&>(f);
         t.Add(4, 0, "W");
         t.Add(0, 0, "C", -1, [m](int run) {
           if (run == 2) m->CreateLine(4);
         });
       },
       3, "C | C | C W"},
      {"a task finishing in its first run is dropped in that update",
       [](TaskFixture& f, TaskManImp* m) {
         m->CreateLine(1);
         auto& t = static_cast<TaskLineTest&>(f);
         t.Add(1, 0, "Once", 1);
         t.Add(1, 1, "Twice", 2);
       },
       3, "Once Twice | Twice | "},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has already made a manager, and each case needs an empty one. The log is reset only
    // after Destroy, because tasks dying with the old manager still write their names into it.
    TaskManImp::Destroy();
    manager_ = TaskManImp::Create();
    log_ = RunLog();
    c.setUp(*this, manager_);
    Frames(c.frames);
    EXPECT_EQ(c.expected, log_.All());
    for (float dt : log_.dts) EXPECT_EQ(kDt, dt);
  }
}

TEST_F(TaskLineTest, HoldersAndLinesShareTheItem) {
  manager_->CreateLine(1);
  TaskItem* held = Add(1, 0, "Held", 2);
  held->AddReference();
  TaskItem* released = Add(1, 1, "Released", 3);
  released->AddReference();
  // Release returns the count that is left. The remaining 1 is the manager's, which is enough to
  // keep the item running to its third frame.
  EXPECT_EQ(1, TaskItem::Release(released));  // given back before it finishes: still runs
  Frames(2);
  // Finished in frame 2: the line dropped its reference, the holder still sees it.
  EXPECT_EQ(TaskItem::kStateFinished, held->GetState());
  EXPECT_EQ(1, held->GetReferenceCount());
  EXPECT_TRUE(log_.destroyed.empty());
  // This was the last reference, so the item goes and takes its task with it; only then does
  // "Held" appear among the destroyed.
  EXPECT_EQ(0, TaskItem::Release(held));
  EXPECT_EQ(std::vector<std::string>{"Held"}, log_.destroyed);
  Frames(2);
  EXPECT_EQ("Held Released | Held Released | Released | ", log_.All());
  EXPECT_EQ((std::vector<std::string>{"Held", "Released"}), log_.destroyed);
}

TEST_F(TaskLineTest, DestroyingALineDropsOnlyItsReferences) {
  manager_->CreateLine(2);
  TaskItem* kept = Add(2, 0, "Kept");
  kept->AddReference();
  Add(2, 0, "Dropped");
  Frames(1);
  manager_->DestroyLine(2);
  EXPECT_EQ(nullptr, manager_->GetLine(2));
  // Nobody else held the second item, so its task dies with the line, while the extra reference
  // keeps the first alive.
  EXPECT_EQ(std::vector<std::string>{"Dropped"}, log_.destroyed);
  EXPECT_EQ(TaskItem::kStateCreated, kept->GetState());  // unchanged, no longer run
  Frames(1);
  EXPECT_EQ("Kept Dropped | ", log_.All());
  manager_->DestroyLine(2);  // an empty slot: nothing happens
  manager_->DestroyLine(6);
  manager_->DestroyLine(-1);
  TaskItem::Release(kept);
  EXPECT_EQ((std::vector<std::string>{"Dropped", "Kept"}), log_.destroyed);
}

TEST_F(TaskLineTest, LineNumbersOutsideTheTableAreRefused) {
  LogTask* task = NewTask("Outside");
  EXPECT_EQ(nullptr, manager_->AddTask(6, task, 0));
  EXPECT_EQ(nullptr, manager_->AddTask(-1, task, 0));
  EXPECT_EQ(nullptr, manager_->GetPending());
  EXPECT_EQ(nullptr, manager_->CreateLine(6));
  EXPECT_EQ(nullptr, manager_->GetLine(-1));
  // A refused AddTask takes no reference, which is why the same task could be offered twice above.
  EXPECT_EQ(1, task->GetReferenceCount());  // still the caller's
  EXPECT_EQ(0, Task::Release(task));
  // StartTask destroys a task the manager refuses.
  EXPECT_EQ(nullptr, StartTask(NewTask("Refused"), 7, 0));
  EXPECT_EQ((std::vector<std::string>{"Outside", "Refused"}), log_.destroyed);
  // A line made twice keeps its items.
  TaskLine* line = manager_->CreateLine(3);
  Add(3, 0, "On3");
  // The frame moves the item from the pending list onto the line, so the head checked below shows
  // that the second CreateLine kept it.
  Frames(1);
  EXPECT_EQ(line, manager_->CreateLine(3));
  EXPECT_NE(nullptr, line->GetHead());
}

// The per-frame ordering lives on the thread's temporary heap: while the tasks run,
// the temporary heap holds it, and afterwards it is gone again. Nothing else in an
// update allocates.
TEST_F(TaskLineTest, RunningLinesOrdersOnTheTemporaryHeap) {
  manager_->CreateLine(1);
  TLKR::TLAllocator* temporary = TLGetTemporaryHeap();
  std::vector<tl_uint32> during;
  for (const char* name : {"A", "B", "C"}) {
    Add(1, 0, name, -1, [&](int) { during.push_back(temporary->GetFreeBytes()); });
  }
  Frames(1);  // places them
  // Readings from the placing frame are thrown away; the next frame runs with all three items
  // already on the line and gives one reading per task.
  during.clear();
  const tl_uint32 before = temporary->GetFreeBytes();
  Frames(1);
  ASSERT_EQ(3u, during.size());
  for (tl_uint32 free : during) EXPECT_LT(free, before);
  EXPECT_EQ(before, temporary->GetFreeBytes());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
