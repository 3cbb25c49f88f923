/*
 * Checks when and in what order the delayed-call queue makes its calls. Queued functions append
 * their argument text to a vector that the fixture owns, and each test compares that vector after
 * a run of the manager. Block counts of g_heapInGame and a destruction counter show when storage
 * and objects are given up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "Source/Sys/MemMan.h"

namespace NS_ZARN {
namespace delaydeletetest {

std::vector<std::string>* g_calls = nullptr;

void Record(void* argument) { g_calls->push_back(static_cast<const char*>(argument)); }

class DelayDeleteTest : public ::testing::Test {
 protected:
  // The queued functions take a single pointer, so the vector is reached through a global. The
  // managers end inside the test bodies, so calls made by their destruction still find it set.
  DelayDeleteTest() { g_calls = &calls_; }
  ~DelayDeleteTest() override { g_calls = nullptr; }
  std::vector<std::string> calls_;
};

TEST_F(DelayDeleteTest, ListNRunsAtTheNPlusFirstRunInQueueOrder) {
  DelayDeleteManImp manager;
  EXPECT_EQ(1024, manager.CountFreeEntries());
  static const char* const kNames[4][2] = {{"0a", "0b"}, {"1a", "1b"}, {"2a", "2b"}, {"3a", "3b"}};
  // Filled from list 3 down to list 0, so the order seen below comes from the list numbers and not
  // from the order of pushing.
  for (tl_int32 list = 3; list >= 0; --list) {
    for (const char* name : kNames[list]) manager.Push(list, const_cast<char*>(name), &Record);
  }
  // Lists outside 0 to 3 are refused and take no entry: the 8 calls above leave 1024 - 8 = 1016.
  manager.Push(4, const_cast<char*>("dropped"), &Record);
  manager.Push(-1, const_cast<char*>("dropped"), &Record);
  EXPECT_EQ(1016, manager.CountFreeEntries());
  for (tl_int32 run = 0; run < 4; ++run) {
    calls_.clear();
    manager.Run();
    EXPECT_EQ((std::vector<std::string>{kNames[run][0], kNames[run][1]}), calls_) << "run " << run + 1;
  }
  calls_.clear();
  manager.Run();
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(1024, manager.CountFreeEntries());
}

DelayDeleteManImp* g_requeueManager = nullptr;
void Requeue(void* argument) {
  Record(argument);
  // Pushes onto the list that is being run at this moment.
  g_requeueManager->Push(0, const_cast<char*>("inner"), &Record);
}

TEST_F(DelayDeleteTest, ACallQueuedOnList0DuringARunWaitsForTheNext) {
  DelayDeleteManImp manager;
  g_requeueManager = &manager;
  manager.Push(0, const_cast<char*>("outer"), &Requeue);
  manager.Run();
  EXPECT_EQ((std::vector<std::string>{"outer"}), calls_);
  manager.Run();
  EXPECT_EQ((std::vector<std::string>{"outer", "inner"}), calls_);
}

TEST_F(DelayDeleteTest, OverflowEntriesComeFromInGameAndAreFreed) {
  DelayDeleteManImp manager;
  // Counts are compared with this starting value, since other code may already hold blocks in the
  // heap.
  const tl_uint32 inUse = g_heapInGame->CountBlocksInUse();
  for (int i = 0; i < 1024; ++i) manager.Push(1, const_cast<char*>("pooled"), &Record);
  EXPECT_EQ(inUse, g_heapInGame->CountBlocksInUse()) << "queuing within the pool allocates nothing";
  EXPECT_EQ(0, manager.CountFreeEntries());
  manager.Push(1, const_cast<char*>("overflow"), &Record);
  EXPECT_EQ(inUse + 1, g_heapInGame->CountBlocksInUse());
  // List 1 is due at the second run, so the first makes no call.
  manager.Run();
  EXPECT_TRUE(calls_.empty());
  manager.Run();
  ASSERT_EQ(1025u, calls_.size());
  // The entry from the heap keeps its place in the queue behind the 1024 pooled ones.
  EXPECT_EQ("overflow", calls_.back());
  EXPECT_EQ(inUse, g_heapInGame->CountBlocksInUse()) << "the overflow entry is freed after its call";
  EXPECT_EQ(1024, manager.CountFreeEntries());
}

TEST_F(DelayDeleteTest, PairsGoToList2) {
  DelayDeleteManImp manager;
  const tl_uint32 inUse = g_heapInGame->CountBlocksInUse();
  void* a = g_heapInGame->Allocate(24);
  int b = 0;
  // Adds one block to the heap for the pair's record; with a's block that makes two, while b lies
  // on the stack.
  manager.PushPair(a, &b);
  EXPECT_EQ(inUse + 2, g_heapInGame->CountBlocksInUse());
  manager.Run();
  manager.Run();
  EXPECT_EQ(inUse + 2, g_heapInGame->CountBlocksInUse());
  manager.Run();
  EXPECT_EQ(inUse, g_heapInGame->CountBlocksInUse()) << "the record and a's block are freed on the third run";
}

class DelayDeleteProbe {
 public:
  explicit DelayDeleteProbe(int* destroyed) : destroyed_(destroyed) {}
  virtual ~DelayDeleteProbe() { ++*destroyed_; }

 private:
  int* destroyed_;
};

TEST_F(DelayDeleteTest, DestructionMakesEveryQueuedCall) {
  int destroyed = 0;
  {
    DelayDeleteManImp manager;
    // One probe in each list: leaving the scope must destroy all 4 although Run is not called.
    for (tl_int32 list = 0; list < 4; ++list)
      manager.Push(list, new (TLGetDefaultHeap()) DelayDeleteProbe(&destroyed), &DelayDeleteObject<DelayDeleteProbe>);
    manager.Push(3, nullptr, &DelayDeleteObject<DelayDeleteProbe>);  // null does nothing
    manager.Push(3, const_cast<char*>("last"), &Record);
  }
  EXPECT_EQ(4, destroyed);
  EXPECT_EQ((std::vector<std::string>{"last"}), calls_);

  // The program's instance, deleted, also runs what it holds.
  DelayDeleteManImp* instance = DelayDeleteManImp::Create();
  ASSERT_EQ(instance, DelayDeleteManImp::GetInstance());
  instance->Push(2, const_cast<char*>("instance"), &Record);
  DelayDeleteManImp::DestroyForTesting();
  EXPECT_EQ("instance", calls_.back());
  EXPECT_EQ(nullptr, DelayDeleteManImp::GetInstance());
}

}  // namespace delaydeletetest
}  // namespace NS_ZARN
