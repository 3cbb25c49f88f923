// The transfer task manager with the file and stream transfer tasks, driven through the
// load-event queues over a test device whose reads can be held at a gate. Held reads
// keep tasks mid-read for as long as a test needs; the manager's pass counter and its
// idle flag stand in for any waiting on time.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/Resource/TransferTasks.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace transfertest {

using TLRSD::TransferTask;
typedef TLTransferTaskRegistry Registry;

// The text depends on size and seed alone, so a test can call this again for the expected bytes
// instead of keeping them. The letters run from 'a' to 'g'. With seed 0 the first step gives
// 1013904223, whose top byte is 60; 60 % 7 is 4, so the text starts with 'e'. A shorter text with
// the same seed is a prefix of a longer one, so files that must be told apart need different
// seeds.
std::string Bytes(size_t size, tl_uint32 seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // The unsigned product wraps, which the sequence relies on. The letter comes from the top byte
    // because the low bits of such a generator repeat after a few steps.
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<char>((seed >> 24) % 7 + 'a');
  }
  return out;
}

// Packs the data into a container in memory. A failed write marks the test as failed but does not
// stop it, so the caller then goes on with whatever was written, possibly nothing.
std::string Container(const std::string& data) {
  GWTools::ContainerOptions options;
  std::vector<tl_uint8> out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &out, &error)) << error;
  return std::string(out.begin(), out.end());
}

// Files in memory; a read of a held file waits at the gate until the file is let go.
class GateDevice : public TLIO::TLFileDevice {
 public:
  explicit GateDevice(tl_int32 medium) : medium_(medium) {}
  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner, TLKR::TLAllocator* heap,
                                       bool) override;
  // Answers with the one medium given at construction, whatever the path and the query, so a test
  // chooses the kind of drive by choosing the device.
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return medium_; }

  // Replaces the content if the name exists. An operator that is already open goes on with the
  // bytes it copied in Open.
  void Add(const std::string& name, const std::string& data) {
    std::lock_guard<std::mutex> hold(lock);
    files[name] = data;
  }
  // Takes the bare file name without device or folder, as CreateOperator cuts it. A read that has
  // already passed the gate is not called back, so hold the file before submitting the request
  // that reads it.
  void Hold(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock);
    held.insert(name);
  }
  // The name is erased under the lock, so a reader that is just checking its condition cannot miss
  // the change. The notification follows once the lock is free, so a woken reader need not block
  // on it again.
  void Let(const std::string& name) {
    {
      std::lock_guard<std::mutex> hold(lock);
      held.erase(name);
    }
    gate.notify_all();
  }
  void LetAll() {
    {
      std::lock_guard<std::mutex> hold(lock);
      held.clear();
    }
    gate.notify_all();
  }
  // True once a read of the file waits at the gate.
  bool WaitsAtGate(const std::string& name) {
    // A read of a file that is not held does not show up here: it enters and leaves the waiting
    // set without giving up the lock. After Let, a reader that has not woken yet is still listed
    // for a moment.
    std::lock_guard<std::mutex> hold(lock);
    return waiting.count(name) != 0;
  }
  // Pass one of this device's own maps: the reference is followed only once the lock is held, so a
  // worker may be counting at the same time. A name that was never counted gives 0, and the lookup
  // adds no entry.
  int Count(const std::map<std::string, int>& counts, const std::string& name) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = counts.find(name);
    return it == counts.end() ? 0 : it->second;
  }

  // Guards all the containers below. The operators take it too, from the worker threads, which is
  // why these members are public.
  std::mutex lock;
  std::condition_variable gate;
  std::map<std::string, std::string> files;
  // A set, so holding a file twice is undone by a single Let.
  std::set<std::string> held;
  // A multiset, because several operators may wait on the same file; each read removes just its
  // own entry through the iterator it got.
  std::multiset<std::string> waiting;
  // An open counts only when the file was found, and a close only when it ends an open. Equal
  // numbers for a name therefore mean that no operator still has it open.
  std::map<std::string, int> opens, closes, reads;

 private:
  tl_int32 medium_;
};

// Works on its own copy of the file's bytes, taken in Open, and reaches into the device only for
// lookups, counters and the gate. Position, copy and open flag are not locked, so one operator
// must not be used from two threads at once.
class GateOperator : public TLIO::TLFileOperator {
 public:
  GateOperator(const tl_wchar* path, GateDevice* device, void* owner, TLKR::TLAllocator* heap, std::string name)
      : TLFileOperator(path, device, owner, heap), device_(device), name_(std::move(name)) {}
  bool Exists() override {
    std::lock_guard<std::mutex> hold(device_->lock);
    return device_->files.count(name_) != 0;
  }
  bool IsFile() override { return Exists(); }
  bool IsOpen() override { return open_; }
  bool Open(tl_uint32) override {
    std::lock_guard<std::mutex> hold(device_->lock);
    auto it = device_->files.find(name_);
    // The comma expression records the error and then yields false. The attempt is not counted in
    // opens, and the operator keeps its former state.
    if (it == device_->files.end()) return SetLastError(TLIO::kTLIONotFound), false;
    data_ = it->second;
    ++device_->opens[name_];
    position_ = 0;
    open_ = true;
    return SetLastError(0), true;
  }
  bool Close() override {
    // Closing twice counts once, so the comparison of opens with closes holds even when a caller
    // closes again on its way out.
    if (open_) {
      std::lock_guard<std::mutex> hold(device_->lock);
      ++device_->closes[name_];
    }
    open_ = false;
    return SetLastError(0), true;
  }
  tl_int64 GetSize() override { return static_cast<tl_int64>(data_.size()); }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(data_.size() - position_); }
  bool IsEof() override { return position_ == data_.size(); }
  // Origin 2 counts from the end, 1 from the current position, and other values from the start. In
  // a file of 100 bytes at position 40, offset -10 from the end gives 90, while offset -50 from
  // the current position would give -10 and is refused with the position left at 40. The end
  // itself is a valid target.
  bool Seek(bool, tl_int64 offset, tl_int32 origin) override {
    const tl_int64 base = origin == 2 ? static_cast<tl_int64>(data_.size()) : origin == 1 ? position_ : 0;
    if (base + offset < 0 || base + offset > static_cast<tl_int64>(data_.size())) return SetLastError(-1), false;
    position_ = static_cast<size_t>(base + offset);
    return SetLastError(0), true;
  }
  tl_int64 Tell() override { return static_cast<tl_int64>(position_); }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    {
      std::unique_lock<std::mutex> hold(device_->lock);
      // Counted before the gate, so a read that is still being held is already in the number.
      ++device_->reads[name_];
      auto at = device_->waiting.insert(name_);
      // The wait gives up the lock while it sleeps, so other files can be read and the test can
      // call Hold and Let. The condition is checked again on each wake-up, because Let notifies
      // all readers, also those of files still held. There is no time-out: the worker thread stays
      // here until the test lets the file go.
      device_->gate.wait(hold, [&] { return device_->held.count(name_) == 0; });
      device_->waiting.erase(at);
    }
    // Seek refuses positions past the end and this line clamps the count, so position_ never
    // exceeds the size and the subtraction cannot wrap. At position 90 of 100 bytes, a request for
    // 64 returns 10 and the next one returns 0.
    const size_t n = std::min(static_cast<size_t>(count), data_.size() - position_);
    std::memcpy(buffer, data_.data() + position_, n);
    position_ += n;
    SetLastError(0);
    return static_cast<tl_int32>(n);
  }

 private:
  GateDevice* device_;
  std::string name_;
  std::string data_;
  size_t position_ = 0;
  bool open_ = false;
};

// Defined here because it needs the complete GateOperator. It creates an operator even for an
// unknown name; the miss shows later in Exists and Open.
TLIO::TLFileOperator* GateDevice::CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner,
                                                 TLKR::TLAllocator* heap, bool) {
  std::string name = gwtest::Narrow(path.c_str());
  // Keeps what follows the last slash, so "gd:/low.bin" becomes "low.bin" and files of the same
  // name in different folders are one file. Without a slash find_last_of returns npos, and npos +
  // 1 wraps to 0, which keeps the whole name.
  name = name.substr(name.find_last_of("/\\") + 1);
  return new (8, heap ? heap : TLGetDefaultHeap()) GateOperator(path.c_str(), this, owner, heap, name);
}

// An interpreter that plans the whole range in one step with a repeat count.
class RepeatInterpreter : public TLResourceInterpreter {
 public:
  explicit RepeatInterpreter(tl_uint32 repeat) : repeat_(repeat) {}
  // The end of -1 stands for the end of the file. The repeat count is the number of further
  // readings after the first: 2 makes a stream deliver the range three times.
  bool PlanHeaderRead(TLResourceReadPlan* plan, const TLResourceRequest&) override {
    plan->begin = 0;
    plan->end = -1;
    plan->repeatCount = repeat_;
    return true;
  }
  bool InspectHeader(TLResourceReadPlan*, const TLResourceRequest&, const tl_uint8*) override { return false; }

 private:
  tl_uint32 repeat_;
};

// Makes repeat interpreters, or none at all.
class TestFactory : public TLInterpreterFactory {
 public:
  explicit TestFactory(bool make, tl_uint32 repeat = 0) : make_(make), repeat_(repeat) {}
  // The kind is ignored. Each call allocates a new interpreter of which the factory keeps no
  // pointer. Returning none differs from having no factory at all: for a container the first
  // yields the packed bytes as they are, the second the unpacked ones.
  TLResourceInterpreter* CreateInterpreter(tl_uint8) override {
    return make_ ? new (TLGetDefaultHeap()) RepeatInterpreter(repeat_) : nullptr;
  }

 private:
  bool make_;
  tl_uint32 repeat_;
};

// The number can be out of date as soon as the lock is released. The tests that compare it first
// hold a read at the gate and let a few passes go by, so that the lists have settled.
size_t ListSize(Registry* registry, tl_uint32 list) {
  registry->lock.ReadLock(TLKR::kTLInfinite);
  const size_t n = registry->lists[list].size();
  registry->lock.ReadUnlock();
  return n;
}

// Looks for the request's info rather than for a task pointer, so the caller needs no task in
// hand. The loop runs to the end instead of returning early, which leaves a single place where the
// lock is released.
bool Listed(Registry* registry, tl_uint32 list, const TLResourceInfo* info) {
  registry->lock.ReadLock(TLKR::kTLInfinite);
  bool found = false;
  for (TransferTask* task : registry->lists[list]) found = found || task->GetInfo() == info;
  registry->lock.ReadUnlock();
  return found;
}

// One request's events and, once it completed, its bytes.
struct Load {
  TLResourceFileHandle handle;
  // Filled by Drain on the test's thread, in the order in which the queue delivers the events.
  std::vector<tl_int32> codes;
  // A final code: completion, cached, or a failure (-247 only parks the task).
  bool Final() const {
    // Looks at the last code alone: {2} and {-247} are still under way, while {2, 1} and {-247, 2,
    // 1} have ended.
    return !codes.empty() && (codes.back() == 1 || codes.back() == 5 || (codes.back() < 0 && codes.back() != -247));
  }
  // The codes without the parking notices.
  std::vector<tl_int32> Outcome() const {
    // For tests in which parking depends on the threads' timing: {-247, 2, 1} and {2, 1} both give
    // {2, 1}. Where parking is certain, the tests compare codes itself.
    std::vector<tl_int32> out;
    for (tl_int32 code : codes) {
      if (code != -247) out.push_back(code);
    }
    return out;
  }
  std::string Data() {
    // The bytes are copied out before Unlock, which ends the access begun by Get. The length comes
    // from the handle, so zero bytes in the data are kept; a null pointer gives an empty string.
    const char* data = static_cast<const char*>(handle.Get(TLResourceHandle::kGetNoCheck));
    std::string out = data ? std::string(data, handle.GetSize()) : std::string();
    handle.Unlock();
    return out;
  }
};

// Mounts a disc device as gd and a fixed disk as hd, and owns the queues and loads that the
// helpers create. A test calls SetUpManager itself, because the cache settings have to be made
// before it. Request only queues the work, Submit hands it to the manager, and WaitFinal collects
// the events.
class TransferTest : public rsdtest::ScratchTest {
 protected:
  void SetUp() override {
    // The base class destroys the file-device manager, so it has to run before the devices are
    // mounted.
    rsdtest::ScratchTest::SetUp();
    ASSERT_TRUE(TLMountFileDevice(u"gd", &optical_, false));
    ASSERT_TRUE(TLMountFileDevice(u"hd", &fixed_, false));
  }
  void TearDown() override {
    // The order matters from here on. Workers stuck at a gate must be let go before anything waits
    // for them, the loads drop their handles before their queues are deleted, and the queues go
    // before the manager is shut down.
    optical_.LetAll();
    fixed_.LetAll();
    loads_.clear();
    for (TLResourceFileLoadEventQueue* queue : queues_) TLDelete(queue);
    for (TLResourceStreamLoadEventQueue* queue : streams_) TLDelete(queue);
    EXPECT_TRUE(TLResourceManager::Shutdown());
    // These settings belong to the runtime and outlive the manager, so they are put back for the
    // next test in the process, whether or not this one enabled the cache.
    Properties()->Set(u"Core.Resource.CacheType", u"0");
    Properties()->Set(u"Core.Resource.UseSystemCache", u"false");
    TLSY::TLGetRuntime()->SetOptionFlag(0);
    // The devices are members of the fixture and were mounted by address, so they are unmounted
    // while they still exist, and before the base class destroys the file-device manager.
    TLUnmountFileDevice(u"gd");
    TLUnmountFileDevice(u"hd");
    rsdtest::ScratchTest::TearDown();
  }
  static TLSystemProperties* Properties() { return TLSY::TLGetRuntime()->GetSystemProperties(); }
  static TLResourceManagerImpl* Manager() { return TLResourceManagerImpl::GetInstance(); }
  static TLRSD::TransferTaskManager* Tasks() { return Manager()->GetTransferTaskManager(); }
  // A failed assertion in here returns from this helper only; the test is marked as failed but its
  // body goes on. The tests about buffer space pass a data heap size, the others leave it at 0.
  void SetUpManager(tl_uint32 dataHeapSize = 0) {
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), dataHeapSize, 1572864, 256, 256, 10));
  }
  // Call it before SetUpManager, as the tests do. TearDown undoes all three settings.
  void EnableCache() {
    Properties()->Set(u"Core.Resource.CacheType", u"1");
    Properties()->Set(u"Core.Resource.UseSystemCache", u"true");
    TLSY::TLGetRuntime()->SetOptionFlag(1);
  }
  // The fixture deletes the queue in TearDown, so a test must not. Queues with a higher number are
  // served first: 10 goes before 5.
  TLResourceFileLoadEventQueue* NewQueue(tl_int32 priority = 0) {
    TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
    EXPECT_NE(nullptr, queue);
    if (queue) {
      queue->SetPriority(priority);
      queues_.push_back(queue);
    }
    return queue;
  }
  TLResourceStreamLoadEventQueue* NewStreamQueue(tl_uint32 bufferSize, tl_uint32 count) {
    TLResourceStreamLoadEventQueue* queue = TLResourceManager::CreateStreamLoadEventQueue();
    EXPECT_NE(nullptr, queue);
    if (!queue) return nullptr;
    // The pool limits how far a stream can read ahead: with 1024 and 2, two chunks can be out
    // before the test has to give a buffer back.
    EXPECT_TRUE(queue->SetupBufferPool(bufferSize, count, nullptr));
    streams_.push_back(queue);
    return queue;
  }
  // Only queues the request; the caller has to submit. With begin and end both 0 the whole file is
  // loaded.
  Load& Request(TLResourceFileLoadEventQueue* queue, const std::u16string& path, tl_uint8 kind = 3,
                TLInterpreterFactory* factory = nullptr, tl_int64 begin = 0, tl_int64 end = 0, bool toCache = false) {
    TLResourceFileRequest request(path.c_str(), nullptr);
    request.kind = kind;
    request.interpreterFactory = factory;
    request.begin = begin;
    request.end = end;
    // Each load has its own allocation, so the returned reference, and the pointers that tests
    // collect from it, stay valid while the vector grows.
    loads_.emplace_back(new Load);
    Load& load = *loads_.back();
    if (toCache) {
      queue->RequestFileToCache(load.handle, request);
    } else {
      queue->RequestFile(load.handle, request);
    }
    EXPECT_TRUE(load.handle.IsValid());
    return load;
  }
  // Moves the queue's events to their loads.
  void Drain(TLResourceFileLoadEventQueue* queue) {
    // Empties the whole queue and sorts the events by info, so waiting for one load also gathers
    // the codes of the others. A later WaitFinal for one of those may then return at its first
    // poll. An event that matches no load still goes into order_.
    TLResourceFileLoadEvent event;
    while (queue->PeekEvent(event)) {
      for (auto& load : loads_) {
        if (load->handle.GetInfo() == event.identity.info) load->codes.push_back(event.code);
      }
      order_.push_back(event.identity.info);
      queue->PopEvent();
    }
  }
  // Gives up after WaitFor's default of 10000 ms, which is 100000 polls with pauses of 100
  // microseconds. Draining happens on the calling thread, so codes and order_ need no lock.
  bool WaitFinal(TLResourceFileLoadEventQueue* queue, Load& load) {
    return rsdtest::WaitFor([&] {
      Drain(queue);
      return load.Final();
    });
  }
  // Waits until the manager has run the given number of further passes.
  static bool WaitPasses(tl_uint32 count) {
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 is 3
    // passes. An idle manager makes no passes, so this needs work in progress, such as a read held
    // at the gate; otherwise it runs into the time-out.
    const tl_uint32 start = Tasks()->GetPassCount();
    return rsdtest::WaitFor([&] { return Tasks()->GetPassCount() - start >= count; });
  }
  TransferTask* TaskOf(TLResourceFileLoadEventQueue* queue, const Load& load) {
    // Null when the registry does not list the load's task. Tasks come from a pool and are
    // recycled, so use the pointer only while something keeps the task from ending, such as a held
    // read or a missing buffer.
    return queue->GetTaskRegistry()->FindTask(load.handle.GetInfo());
  }

  // The two media are served by different loaders, so a read held on one device does not stop the
  // reads on the other.
  GateDevice optical_{TLIO::kTLMediumOpticalDisc};
  GateDevice fixed_{TLIO::kTLMediumFixedDisk};
  std::vector<TLResourceFileLoadEventQueue*> queues_;
  std::vector<TLResourceStreamLoadEventQueue*> streams_;
  std::vector<std::unique_ptr<Load>> loads_;
  // The info of each drained event, in the order of popping, so tests can compare the order across
  // loads.
  std::vector<TLResourceInfo*> order_;
};

// ---- scheduling ----

TEST_F(TransferTest, HigherPriorityQueueIsServedUntilItHasEmptied) {
  // The held read keeps the higher queue from emptying, so a lower queue that is served at all
  // during that time would show. Submitting the lower one first makes sure that priority, not
  // arrival, decides.
  SetUpManager();
  optical_.Add("high.bin", Bytes(5000, 1));
  optical_.Add("low.bin", Bytes(5000, 2));
  optical_.Hold("high.bin");
  TLResourceFileLoadEventQueue* low = NewQueue(5);
  TLResourceFileLoadEventQueue* high = NewQueue(10);
  // Both queues are listed before the first pass (the lower one first).
  Tasks()->Pause();
  Load& l = Request(low, u"gd:/low.bin");
  ASSERT_TRUE(low->Submit());
  Load& h = Request(high, u"gd:/high.bin");
  ASSERT_TRUE(high->Submit());
  Tasks()->Resume();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("high.bin"); }));
  // Passes instead of a sleep: the manager has looked at its queues three more times and could
  // have started the lower task.
  ASSERT_TRUE(WaitPasses(3));
  // The lower queue's task has not even begun.
  TransferTask* waiting = TaskOf(low, l);
  ASSERT_NE(nullptr, waiting);
  EXPECT_EQ(TLRSD::kStateNone, waiting->GetState());
  EXPECT_TRUE(Listed(low->GetTaskRegistry(), Registry::kIncoming, l.handle.GetInfo()));
  EXPECT_EQ(0, optical_.Count(optical_.opens, "low.bin"));
  optical_.Let("high.bin");
  ASSERT_TRUE(WaitFinal(high, h));
  ASSERT_TRUE(WaitFinal(low, l));
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), h.codes);
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), l.codes);
  EXPECT_EQ(Bytes(5000, 2), l.Data());
}

TEST_F(TransferTest, SeventeenthRequestWaitsForAnActiveSlot) {
  SetUpManager();
  // Fatal, because the counts below are written for a limit of 16.
  ASSERT_EQ(16, Tasks()->GetMaxFileLoadNum());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  for (int i = 0; i < 17; ++i) optical_.Add("f" + std::to_string(i) + ".bin", Bytes(100 + i, i));
  // One held file is enough to fill all the slots. Completions are announced in request order, so
  // files 1 to 15 may be read but cannot leave the active list before file 0.
  optical_.Hold("f0.bin");
  std::vector<Load*> loads;
  for (int i = 0; i < 17; ++i) {
    const std::string name = "gd:/f" + std::to_string(i) + ".bin";
    // Widening the name character by character is correct here because the names are plain ASCII.
    loads.push_back(&Request(queue, std::u16string(name.begin(), name.end())));
  }
  ASSERT_TRUE(queue->Submit());
  Registry* registry = queue->GetTaskRegistry();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("f0.bin"); }));
  ASSERT_TRUE(WaitPasses(3));
  EXPECT_EQ(16u, ListSize(registry, Registry::kActive));
  EXPECT_EQ(1u, ListSize(registry, Registry::kWaiting));
  EXPECT_TRUE(Listed(registry, Registry::kWaiting, loads[16]->handle.GetInfo()));
  optical_.Let("f0.bin");
  for (int i = 0; i < 17; ++i) {
    ASSERT_TRUE(WaitFinal(queue, *loads[i])) << i;
    // A task whose file opened before the one ahead of it had its buffer is parked once
    // (-247) before it starts; whether that happens depends on the threads' timing.
    EXPECT_EQ((std::vector<tl_int32>{2, 1}), loads[i]->Outcome()) << i;
    EXPECT_EQ(Bytes(100 + i, i), loads[i]->Data()) << i;
  }
}

// The infos of a list's tasks, in list order.
std::vector<const TLResourceInfo*> ListedInfos(Registry* registry, tl_uint32 list) {
  // Copies the infos under the lock, so the caller can compare the whole list afterwards without
  // holding up the manager.
  registry->lock.ReadLock(TLKR::kTLInfinite);
  std::vector<const TLResourceInfo*> infos;
  for (TransferTask* task : registry->lists[list]) infos.push_back(task->GetInfo());
  registry->lock.ReadUnlock();
  return infos;
}

// More requests than one pass files at a time and far more than the active slots: each
// list keeps the request order, the tasks past the limit wait in it, and none is lost.
TEST_F(TransferTest, ManyRequestsKeepTheirOrderThroughWaitingAndActive) {
  SetUpManager();
  const int kLoads = 150;
  // Read from the manager, so the expected split follows the limit. With 16 slots, files 0 to 15
  // should be active and 16 to 149 waiting.
  const tl_uint32 limit = static_cast<tl_uint32>(Tasks()->GetMaxFileLoadNum());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  for (int i = 0; i < kLoads; ++i) optical_.Add("m" + std::to_string(i) + ".bin", Bytes(50 + i, i));
  optical_.Hold("m0.bin");
  std::vector<Load*> loads;
  for (int i = 0; i < kLoads; ++i) {
    const std::string name = "gd:/m" + std::to_string(i) + ".bin";
    loads.push_back(&Request(queue, std::u16string(name.begin(), name.end())));
  }
  ASSERT_TRUE(queue->Submit());
  Registry* registry = queue->GetTaskRegistry();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("m0.bin"); }));
  ASSERT_TRUE(WaitPasses(3));
  std::vector<const TLResourceInfo*> active;
  std::vector<const TLResourceInfo*> waiting;
  for (int i = 0; i < kLoads; ++i) {
    (static_cast<tl_uint32>(i) < limit ? active : waiting).push_back(loads[i]->handle.GetInfo());
  }
  // Comparing whole vectors checks membership and order at once; a lost, doubled or swapped task
  // would show.
  EXPECT_EQ(active, ListedInfos(registry, Registry::kActive));
  EXPECT_EQ(waiting, ListedInfos(registry, Registry::kWaiting));
  // The passes have moved all the requests on, even though they are more than one pass takes.
  EXPECT_EQ(0u, ListSize(registry, Registry::kIncoming));
  optical_.Let("m0.bin");
  for (int i = 0; i < kLoads; ++i) {
    ASSERT_TRUE(WaitFinal(queue, *loads[i])) << i;
    EXPECT_EQ((std::vector<tl_int32>{2, 1}), loads[i]->Outcome()) << i;
    EXPECT_EQ(Bytes(50 + i, i), loads[i]->Data()) << i;
  }
}

TEST_F(TransferTest, CompletionsAreAnnouncedInRequestOrderAndALoadedTaskIgnoresACancel) {
  SetUpManager();
  fixed_.Add("first.bin", Bytes(3000, 3));
  optical_.Add("second.bin", Bytes(2000, 4));
  // The file requested first is the slow one, so the second is loaded while its completion still
  // has to wait.
  fixed_.Hold("first.bin");
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& first = Request(queue, u"hd:/first.bin");
  Load& second = Request(queue, u"gd:/second.bin");
  ASSERT_TRUE(queue->Submit());
  // The second file is read by the other loader while the first waits at the gate.
  ASSERT_TRUE(rsdtest::WaitFor([&] { return fixed_.WaitsAtGate("first.bin"); }));
  TransferTask* task = nullptr;
  // The task is looked up again at each poll, as it may not be listed yet on the first ones.
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    task = TaskOf(queue, second);
    return task && task->IsLoaded();
  }));
  // Gives the manager three chances to announce the second file too early.
  ASSERT_TRUE(WaitPasses(3));
  Drain(queue);
  EXPECT_TRUE(std::find(second.codes.begin(), second.codes.end(), 1) == second.codes.end());
  EXPECT_FALSE(task->IsLoadAnnounced());
  // Loaded: the cancel changes nothing.
  queue->CancelTask(second.handle.GetInfo());
  // The queue's cancel came first; this is the hard one, straight on the task. Neither may move
  // the control word away from loaded.
  task->RequestCancel(true);
  EXPECT_EQ(TransferTask::kControlLoaded, task->GetControl());
  fixed_.Let("first.bin");
  ASSERT_TRUE(WaitFinal(queue, first));
  ASSERT_TRUE(WaitFinal(queue, second));
  // (It was parked once while the first had no buffer yet.)
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), second.Outcome());
  EXPECT_EQ(Bytes(2000, 4), second.Data());
  // The last events: the first file's completion, then the second's.
  ASSERT_GE(order_.size(), 2u);
  EXPECT_EQ(first.handle.GetInfo(), order_[order_.size() - 2]);
  EXPECT_EQ(second.handle.GetInfo(), order_.back());
}

TEST_F(TransferTest, DestinationBuffersAreClaimedInRequestOrder) {
  // The heap has 1048576 bytes. While the kept file occupies 600000, at most 448576 remain: too
  // few for the big file, plenty for the 1000 bytes of the small one.
  const tl_uint32 kHeap = 1 << 20;
  SetUpManager(kHeap);
  optical_.Add("keep.bin", Bytes(600000, 5));
  optical_.Add("big.bin", Bytes(600000, 6));
  optical_.Add("small.bin", Bytes(1000, 7));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& keep = Request(queue, u"gd:/keep.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, keep));
  ASSERT_EQ((std::vector<tl_int32>{2, 1}), keep.codes);
  // The big file cannot have its buffer while the first is kept; the small one would
  // fit but waits behind it.
  Load& big = Request(queue, u"gd:/big.bin");
  Load& small = Request(queue, u"gd:/small.bin");
  ASSERT_TRUE(queue->Submit());
  TransferTask* bigTask = nullptr;
  TransferTask* smallTask = nullptr;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    bigTask = TaskOf(queue, big);
    smallTask = TaskOf(queue, small);
    return bigTask && smallTask && bigTask->GetState() == TLRSD::kStateChallengeSetup &&
           smallTask->GetState() == TLRSD::kStateChallengeSetup;
  }));
  // The small task has been seen three more times with room for it in the heap, and must still
  // have no buffer.
  ASSERT_TRUE(WaitPasses(3));
  EXPECT_FALSE(smallTask->IsBufferAllocated());
  EXPECT_EQ(TLRSD::kStateChallengeSetup, smallTask->GetState());
  // Gives back the kept file's buffer, which is what the big task is waiting for.
  keep.handle.Release();
  ASSERT_TRUE(WaitFinal(queue, big));
  ASSERT_TRUE(WaitFinal(queue, small));
  // Both tasks were seen parked above, so the -247 is certain here and the full list of codes is
  // compared.
  EXPECT_EQ((std::vector<tl_int32>{-247, 2, 1}), big.codes);
  EXPECT_EQ((std::vector<tl_int32>{-247, 2, 1}), small.codes);
  EXPECT_EQ(Bytes(600000, 6), big.Data());
  EXPECT_EQ(Bytes(1000, 7), small.Data());
}

TEST_F(TransferTest, CacheOnlyTasksRunOnlyWhileNoRegularTaskIsActive) {
  EnableCache();
  SetUpManager();
  // Without a working cache the rest would not test the background lists, so the test stops here.
  ASSERT_TRUE(Tasks()->GetCacheableFileLoader()->IsCacheEnabled());
  optical_.Add("regular.bin", Bytes(4000, 8));
  optical_.Add("cacheme.bin", Bytes(3000, 9));
  optical_.Hold("regular.bin");
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& regular = Request(queue, u"gd:/regular.bin", 3 | 0x08);
  Load& cached = Request(queue, u"gd:/cacheme.bin", kTLResourceKindPlain, nullptr, 0, 0, true);
  ASSERT_TRUE(queue->Submit());
  Registry* registry = queue->GetTaskRegistry();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("regular.bin"); }));
  ASSERT_TRUE(WaitPasses(3));
  // The cache-only task has been sorted into its waiting list but not started: the background
  // active list is empty and the file has not been read.
  EXPECT_TRUE(Listed(registry, Registry::kWaitingBackground, cached.handle.GetInfo()));
  EXPECT_EQ(0u, ListSize(registry, Registry::kActiveBackground));
  EXPECT_EQ(0, optical_.Count(optical_.reads, "cacheme.bin"));
  optical_.Let("regular.bin");
  ASSERT_TRUE(WaitFinal(queue, regular));
  ASSERT_TRUE(WaitFinal(queue, cached));
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), regular.codes);
  // A request that only fills the cache ends with 5, not 1.
  EXPECT_EQ(5, cached.codes.back());
  EXPECT_NE(nullptr, Manager()->GetCacheSystem()->Find(u"gd:/cacheme.bin"));
}

// Cache-only tasks past the active limit wait their turn in request order and none is lost.
TEST_F(TransferTest, CacheOnlyTasksPastTheLimitWaitInOrder) {
  EnableCache();
  SetUpManager();
  ASSERT_TRUE(Tasks()->GetCacheableFileLoader()->IsCacheEnabled());
  // With 16 slots, files 0 to 15 become active and 16 to 19 wait. No regular request is made, so
  // the background tasks may run.
  const int kLoads = 20;
  const tl_uint32 limit = static_cast<tl_uint32>(Tasks()->GetMaxFileLoadNum());
  for (int i = 0; i < kLoads; ++i) optical_.Add("c" + std::to_string(i) + ".bin", Bytes(300 + i, 20 + i));
  optical_.Hold("c0.bin");
  TLResourceFileLoadEventQueue* queue = NewQueue();
  std::vector<Load*> loads;
  for (int i = 0; i < kLoads; ++i) {
    const std::string name = "gd:/c" + std::to_string(i) + ".bin";
    loads.push_back(&Request(queue, std::u16string(name.begin(), name.end()), kTLResourceKindPlain, nullptr, 0, 0, true));
  }
  ASSERT_TRUE(queue->Submit());
  Registry* registry = queue->GetTaskRegistry();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("c0.bin"); }));
  ASSERT_TRUE(WaitPasses(3));
  std::vector<const TLResourceInfo*> active;
  std::vector<const TLResourceInfo*> waiting;
  for (int i = 0; i < kLoads; ++i) {
    (static_cast<tl_uint32>(i) < limit ? active : waiting).push_back(loads[i]->handle.GetInfo());
  }
  EXPECT_EQ(active, ListedInfos(registry, Registry::kActiveBackground));
  EXPECT_EQ(waiting, ListedInfos(registry, Registry::kWaitingBackground));
  optical_.Let("c0.bin");
  for (int i = 0; i < kLoads; ++i) {
    ASSERT_TRUE(WaitFinal(queue, *loads[i])) << i;
    EXPECT_EQ(5, loads[i]->codes.back()) << i;
    const std::string name = "gd:/c" + std::to_string(i) + ".bin";
    EXPECT_NE(nullptr, Manager()->GetCacheSystem()->Find(std::u16string(name.begin(), name.end()).c_str())) << i;
  }
}

TEST_F(TransferTest, IdleManagerSleepsAndARegistrationWakesIt) {
  SetUpManager();
  optical_.Add("wake.bin", Bytes(100, 10));
  ASSERT_TRUE(rsdtest::WaitFor([&] { return Tasks()->IsIdle(); }));
  // Taken once the manager is idle, so the number stands still and any further pass would be
  // noticed.
  const tl_uint32 passes = Tasks()->GetPassCount();
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& load = Request(queue, u"gd:/wake.bin");
  // Nothing runs until the queue registers.
  EXPECT_TRUE(Tasks()->IsIdle());
  EXPECT_EQ(passes, Tasks()->GetPassCount());
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, load));
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), load.codes);
  // The load can end before the manager counts the pass that handed it on.
  EXPECT_TRUE(rsdtest::WaitFor([&] { return passes < Tasks()->GetPassCount(); }));
  EXPECT_TRUE(rsdtest::WaitFor([&] { return Tasks()->IsIdle(); }));
}

// The throttle paces passes that would find the workers busy; a pass that follows a
// worker's (or its own) progress does not wait it out. With a throttle of a minute, loads
// still end within the wait's deadline, and an idle manager still sleeps on its signal.
TEST_F(TransferTest, ThrottledManagerFollowsTheWorkersProgress) {
  SetUpManager();
  // The value is in microseconds. The throttle is six times as long as the ten seconds WaitFinal
  // allows, so a single pass that waited it out would make the test fail.
  Tasks()->SetThreadPriority(3, 60 * 1000 * 1000);
  ASSERT_EQ(60 * 1000 * 1000, Tasks()->GetThrottleSleep());
  TLResourceFileLoadEventQueue* queue = NewQueue();
  std::vector<Load*> loads;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "paced" + std::to_string(i) + ".bin";
    optical_.Add(name, Bytes(300 + 50 * static_cast<size_t>(i), static_cast<tl_uint8>(i)));
    loads.push_back(&Request(queue, std::u16string(u"gd:/") + std::u16string(name.begin(), name.end())));
  }
  ASSERT_TRUE(queue->Submit());
  for (Load* load : loads) {
    ASSERT_TRUE(WaitFinal(queue, *load));
    EXPECT_EQ((std::vector<tl_int32>{2, 1}), load->Outcome());  // a parking notice may come first
  }
  ASSERT_TRUE(rsdtest::WaitFor([&] { return Tasks()->IsIdle(); }));
  const tl_uint32 passes = Tasks()->GetPassCount();
  // Nothing signals the absence of a pass, so the test leaves some time in which a manager that is
  // not really asleep would run one.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passes, Tasks()->GetPassCount());
}

TEST_F(TransferTest, EmptyRegistryAtTheHeadDoesNotHideTheQueuesBehindIt) {
  SetUpManager();
  optical_.Add("behind.bin", Bytes(700, 11));
  // The priority of 50 puts the queue without tasks ahead of the one with work. Pausing until both
  // are submitted makes sure that the first pass already meets them in this order.
  TLResourceFileLoadEventQueue* empty = NewQueue(50);
  TLResourceFileLoadEventQueue* queue = NewQueue(1);
  Tasks()->Pause();
  ASSERT_TRUE(empty->Submit());  // listed first, with no task
  Load& load = Request(queue, u"gd:/behind.bin");
  ASSERT_TRUE(queue->Submit());
  Tasks()->Resume();
  ASSERT_TRUE(WaitFinal(queue, load));
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), load.codes);
  EXPECT_EQ(Bytes(700, 11), load.Data());
}

// ---- outcomes ----

TEST_F(TransferTest, CancelMidReadEndsWithItsCode) {
  const struct {
    bool hard;
    tl_int32 code;
  } cases[] = {{false, -256}, {true, -255}};
  SetUpManager();
  optical_.Add("cancel.bin", Bytes(9000, 12));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  for (const auto& c : cases) {
    // Held again in each round and before the submit, so the read cannot slip through ahead of the
    // cancel.
    optical_.Hold("cancel.bin");
    Load& load = Request(queue, u"gd:/cancel.bin");
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("cancel.bin"); }));
    if (c.hard) {
      // The task may be used here because its read is at the gate and it cannot end before the Let
      // below.
      TaskOf(queue, load)->RequestCancel(true);
    } else {
      queue->CancelTask(load.handle.GetInfo());
    }
    // The cancel does not interrupt the read; the task can act on it once the read has returned.
    optical_.Let("cancel.bin");
    ASSERT_TRUE(WaitFinal(queue, load));
    // The 2 is there because the load had begun before it was cancelled; no 1 may follow.
    EXPECT_EQ((std::vector<tl_int32>{2, c.code}), load.codes) << c.hard;
    EXPECT_EQ(nullptr, load.handle.Get(TLResourceHandle::kGetIfLoaded));
  }
  // The final event can arrive before the file is closed, so the counts are polled.
  EXPECT_TRUE(rsdtest::WaitFor([&] {
    return optical_.Count(optical_.opens, "cancel.bin") == optical_.Count(optical_.closes, "cancel.bin");
  }));
}

TEST_F(TransferTest, MissingPatchedCopyFallsBackToThePlainFile) {
  mkdir(Path("base").c_str(), 0755);
  mkdir(Path("patch").c_str(), 0755);
  gwtest::WriteFile(Path("base/a.bin"), "base-a");
  gwtest::WriteFile(Path("base/b.bin"), "base-b");
  gwtest::WriteFile(Path("patch/a.bin"), "patch-a");
  ASSERT_TRUE(TLSetFileAlias(u"data", Z("base").c_str()));
  ASSERT_TRUE(TLSetPatchFileAlias(u"data", Z("patch").c_str()));
  // The path counts as patched although the patch folder holds no b.bin. The fallback is therefore
  // left to the load itself, not to the path lookup.
  ASSERT_TRUE(TLIsPatchedPath(u"data:/b.bin"));
  SetUpManager();
  TLResourceFileLoadEventQueue* queue = NewQueue();
  const struct {
    const char16_t* path;
    const char* bytes;
  } cases[] = {{u"data:/a.bin", "patch-a"}, {u"data:/b.bin", "base-b"}};
  for (const auto& c : cases) {
    Load& load = Request(queue, c.path, kTLResourceKindPlain);
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(WaitFinal(queue, load));
    EXPECT_EQ((std::vector<tl_int32>{2, 1}), load.codes) << c.bytes;
    EXPECT_EQ(c.bytes, load.Data());
  }
}

TEST_F(TransferTest, CacheableFileIsLoadedAndCachedInOnePass) {
  EnableCache();
  SetUpManager();
  const std::string data = Bytes(150000, 13);
  optical_.Add("disc.bin", data);
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& load = Request(queue, u"gd:/disc.bin", kTLResourceKindPlain);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, load));
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), load.codes);
  EXPECT_EQ(data, load.Data());
  // One open serves both the caller's buffer and the cache copy.
  EXPECT_EQ(1, optical_.Count(optical_.opens, "disc.bin"));
  // Noted after the first load has ended; the second load must leave the number unchanged.
  const int reads = optical_.Count(optical_.reads, "disc.bin");
  TLRSD::CacheSystem* cache = Manager()->GetCacheSystem();
  // The cache entry may appear after the load's completion event, so the test waits for it.
  ASSERT_TRUE(rsdtest::WaitFor([&] { return cache->Find(u"gd:/disc.bin") != nullptr; }));
  const TLRSD::CacheIndexEntry* entry = cache->Find(u"gd:/disc.bin");
  // Fatal, because the entry's size is the length of the read below into a buffer of data.size()
  // bytes.
  ASSERT_EQ(data.size(), entry->size);
  std::string copy(data.size(), '\0');
  ASSERT_EQ(0, cache->ReadAt(entry, 0, &copy[0], entry->size));
  EXPECT_EQ(data, copy);
  // A second load is served from the cache without touching the disc.
  Load& again = Request(queue, u"gd:/disc.bin", kTLResourceKindPlain);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, again));
  EXPECT_EQ(data, again.Data());
  EXPECT_EQ(reads, optical_.Count(optical_.reads, "disc.bin"));
}

TEST_F(TransferTest, TerminateEndsLaterWorkWithMinus256) {
  SetUpManager();
  optical_.Add("late.bin", Bytes(100, 14));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  // Stopped before the request is made. The submit still succeeds, and the task has to be ended
  // with a code rather than left without an answer.
  TLResourceManager::Stop();
  Load& load = Request(queue, u"gd:/late.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, load));
  // Only the last code is compared; whether others come before it is left open.
  EXPECT_EQ(-256, load.codes.back());
  EXPECT_EQ(0, optical_.Count(optical_.reads, "late.bin"));
}

TEST_F(TransferTest, UnregisterReturnsAfterTasksMidReadAreClosedAndRecycled) {
  EnableCache();
  SetUpManager();
  for (const char* name : {"u0.bin", "u1.bin", "u2.bin", "bg.bin"}) optical_.Add(name, Bytes(5000, 15));
  TLTransferTaskPool* pool = Manager()->GetFileTaskPool();
  // Regular tasks, the first mid-read; then a cache-only task mid-read in active
  // background, which is cancelled too.
  const std::vector<std::vector<const char*>> rounds = {{"u0.bin", "u1.bin", "u2.bin"}, {"bg.bin"}};
  for (const std::vector<const char*>& names : rounds) {
    // The number of names decides: a round with a single file is requested as cache-only. Another
    // round with one file would become a background round too.
    const bool background = names.size() == 1;
    TLResourceFileLoadEventQueue* queue = NewQueue();
    optical_.Hold(names[0]);
    std::vector<Load*> loads;
    for (const char* name : names) {
      const std::string path = std::string("gd:/") + name;
      loads.push_back(&Request(queue, std::u16string(path.begin(), path.end()), 3, nullptr, 0, 0, background));
    }
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate(names[0]); }));
    TransferTask* first = TaskOf(queue, *loads[0]);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(background, Listed(queue->GetTaskRegistry(), Registry::kActiveBackground, loads[0]->handle.GetInfo()));
    std::atomic<bool> returned{false};
    // On a thread of its own, because the call waits for the tasks and this thread has to open the
    // gate.
    std::thread unregister([&] {
      EXPECT_TRUE(Tasks()->UnregisterFileQueue(queue));
      returned = true;
    });
    // Cancelled but still mid-read: the call waits.
    // (No assertion may leave before the join.)
    EXPECT_TRUE(rsdtest::WaitFor([&] { return first->IsCancelRequested(); }));
    // The read is still at the gate, so the task cannot have been closed and the call must still
    // be waiting.
    EXPECT_FALSE(returned.load());
    // Has to come before the join, which would otherwise wait forever for a read that nobody lets
    // go.
    optical_.LetAll();
    unregister.join();
    EXPECT_FALSE(queue->GetTaskRegistry()->HasTasks());
    // Each block holds 32 tasks, so one block means 32 free ones: all the tasks are back in the
    // pool.
    EXPECT_EQ(pool->CountBlocks() * 32u, pool->CountFree());
    for (const char* name : names) {
      EXPECT_EQ(optical_.Count(optical_.opens, name), optical_.Count(optical_.closes, name)) << name;
    }
    // The events outlast the registration, so the outcomes can still be collected now.
    Drain(queue);
    for (Load* load : loads) {
      ASSERT_FALSE(load->codes.empty());
      EXPECT_EQ(-256, load->codes.back());
    }
  }
}

// ---- mends ----

TEST_F(TransferTest, DestinationLargerThanTheDataHeapEndsWithMinus252) {
  SetUpManager(1 << 20);
  // The file is 1052672 bytes and the heap 1048576, so no released buffer could ever make room.
  // Parking would last forever, and the task has to fail.
  optical_.Add("huge.bin", Bytes((1 << 20) + 4096, 17));
  optical_.Add("after.bin", Bytes(300, 18));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& huge = Request(queue, u"gd:/huge.bin");
  Load& after = Request(queue, u"gd:/after.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, huge));
  ASSERT_TRUE(WaitFinal(queue, after));
  // The task fails before it starts, so there is neither a 2 nor a parking notice. The request
  // behind it must then get its turn; it may have been parked, hence Outcome.
  EXPECT_EQ((std::vector<tl_int32>{-252}), huge.codes);
  EXPECT_EQ((std::vector<tl_int32>{2, 1}), after.Outcome());
}

TEST_F(TransferTest, ContainerRangesAndContainerKindsWithoutInterpreter) {
  SetUpManager();
  const std::string payload = Bytes(200000, 19);
  const std::string dcx = Container(payload);
  const std::string front = Bytes(0x100, 20);
  const std::string back = Bytes(77, 21);
  // The container sits between 256 bytes in front and 77 behind. The ranges below run from 0x100
  // to 0x100 + dcx.size() with the end not included, so a wrong bound would take in foreign bytes
  // or cut the container short.
  optical_.Add("pack.bin", front + dcx + back);
  optical_.Add("alone.dcx", dcx);
  // With this factory, which makes no interpreter, the packed bytes come back unchanged; with no
  // factory the same files come back unpacked.
  TestFactory none(false);
  TLResourceFileLoadEventQueue* queue = NewQueue();
  const struct {
    const char16_t* path;
    TLInterpreterFactory* factory;
    tl_int64 begin, end;
    std::string bytes;
  } cases[] = {
      {u"gd:/pack.bin", nullptr, 0x100, static_cast<tl_int64>(0x100 + dcx.size()), payload},
      {u"gd:/alone.dcx", nullptr, 0, 0, payload},
      {u"gd:/alone.dcx", &none, 0, 0, dcx},
      {u"gd:/pack.bin", &none, 0x100, static_cast<tl_int64>(0x100 + dcx.size()), dcx},
  };
  for (const auto& c : cases) {
    Load& load = Request(queue, c.path, 0x83, c.factory, c.begin, c.end);
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(WaitFinal(queue, load));
    EXPECT_EQ((std::vector<tl_int32>{2, 1}), load.codes) << gwtest::Narrow(c.path) << " " << c.begin;
    // Compared inside EXPECT_TRUE, so a failure does not print 200000 bytes.
    EXPECT_TRUE(load.Data() == c.bytes) << gwtest::Narrow(c.path) << " " << c.begin;
  }
}

// ---- streams ----

class StreamTest : public TransferTest {
 protected:
  // Events fills the codes and Consume appends the chunks, so received grows in the order of
  // delivery, whatever the sizes of the buffers.
  struct Stream {
    TLResourceStreamHandle handle;
    std::vector<tl_int32> codes;
    std::string received;
  };
  Stream& Open(TLResourceStreamLoadEventQueue* queue, const std::u16string& path, tl_uint8 loop = 0,
               TLInterpreterFactory* factory = nullptr) {
    TLResourceStreamRequest request(path.c_str(), nullptr);
    request.kind = 3;
    request.loop = loop;
    request.interpreterFactory = factory;
    streamLoads_.emplace_back(new Stream);
    Stream& s = *streamLoads_.back();
    queue->RequestStream(s.handle, request);
    EXPECT_TRUE(s.handle.IsValid());
    // Unlike Request, this submits at once, so a file that is to be held or a factory has to be
    // ready before the call.
    EXPECT_TRUE(queue->Submit());
    return s;
  }
  // Gives all the queue's events to the one stream without comparing infos, so use one stream per
  // queue.
  static void Events(TLResourceStreamLoadEventQueue* queue, Stream& s) {
    TLResourceStreamLoadEvent event;
    while (queue->PeekEvent(event)) {
      s.codes.push_back(event.code);
      queue->PopEvent();
    }
  }
  // Takes the delivered chunks, returning at most the given number of buffers.
  static size_t Consume(Stream& s, size_t most = ~size_t(0)) {
    // Chunks are copied before ReleaseFrontBuffer hands the buffer back, since the loader may then
    // fill it again. The default limit is the largest size_t, which means until nothing is left.
    // Returning a buffer is also what lets a waiting stream read on.
    TLResourceInfo::OutputBuffer buffer;
    size_t n = 0;
    while (n < most && s.handle.GetInfo()->GetFrontOutputBuffer(&buffer)) {
      s.received.append(static_cast<const char*>(buffer.data), buffer.size);
      s.handle.ReleaseFrontBuffer();
      ++n;
    }
    return n;
  }
  static size_t Count(const Stream& s, tl_int32 code) { return std::count(s.codes.begin(), s.codes.end(), code); }
  // Unlike Load::Final, any negative code counts as an end, -247 included, and 5 does not.
  static bool Ended(const Stream& s) { return !s.codes.empty() && (s.codes.back() == 1 || s.codes.back() < 0); }
  // Hides the overload for file queues of the base class within the stream tests.
  TransferTask* TaskOf(TLResourceStreamLoadEventQueue* queue, Stream& s) {
    return queue->GetTaskRegistry()->FindTask(s.handle.GetInfo());
  }
  void TearDown() override {
    // The stream handles go first, because the base class deletes the queues with their buffer
    // pools.
    for (auto& s : streamLoads_) s->handle.Release();
    streamLoads_.clear();
    TransferTest::TearDown();
  }
  std::vector<std::unique_ptr<Stream>> streamLoads_;
};

TEST_F(StreamTest, TwoBuffersNoneReturnedWaitsInState13ThenGoesOn) {
  SetUpManager();
  // With buffers of 1024 bytes this makes four full chunks and one of 10, hence the five 3s
  // expected at the end.
  const std::string data = Bytes(4 * 1024 + 10, 22);
  optical_.Add("s.bin", data);
  TLResourceStreamLoadEventQueue* queue = NewStreamQueue(1024, 2);
  Stream& s = Open(queue, u"gd:/s.bin");
  TransferTask* task = nullptr;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    task = TaskOf(queue, s);
    // Both buffers are filled and neither has been returned, so the stream has to stop here by
    // itself.
    return Count(s, 3) == 2 && task && task->GetState() == TLRSD::kStateWaitNextBuffer;
  }));
  ASSERT_TRUE(WaitPasses(3));
  Events(queue, s);
  EXPECT_EQ(2u, Count(s, 3));
  EXPECT_EQ(TLRSD::kStateWaitNextBuffer, task->GetState());
  EXPECT_EQ(0u, queue->CountFreeBuffers());
  // One buffer returned allows exactly one more chunk; the count should go from 2 to 3.
  ASSERT_EQ(1u, Consume(s, 1));
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    return Count(s, 3) == 3;
  }));
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    Consume(s);
    return Ended(s);
  }));
  Consume(s);
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 3, 3, 3, 3, 1}), s.codes);
  EXPECT_TRUE(s.received == data);
}

TEST_F(StreamTest, RepeatCountTwoReadsTheRangeThreeTimes) {
  SetUpManager();
  const std::string data = Bytes(1500, 23);
  optical_.Add("r.bin", data);
  // Two repeats after the first reading. Each reading of 1500 bytes fits one buffer of 4096 and is
  // delivered as its own chunk, so three chunks are expected; the remaining space is not filled
  // from the next reading.
  TestFactory repeat(true, 2);
  TLResourceStreamLoadEventQueue* queue = NewStreamQueue(4096, 4);
  Stream& s = Open(queue, u"gd:/r.bin", 0, &repeat);
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    Consume(s);
    return Ended(s);
  }));
  Consume(s);
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 3, 3, 1}), s.codes);
  EXPECT_TRUE(s.received == data + data + data);
}

TEST_F(StreamTest, EndlessLoopEndsOnlyByCancel) {
  SetUpManager();
  const std::string data = Bytes(2048, 24);
  optical_.Add("loop.bin", data);
  TLResourceStreamLoadEventQueue* queue = NewStreamQueue(1024, 4);
  Stream& s = Open(queue, u"gd:/loop.bin", 1);
  // Ten chunks: the range of two buffers has been read five times.
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    Consume(s);
    return Count(s, 3) >= 10;
  }));
  EXPECT_FALSE(Ended(s));
  // The loop has no last chunk, so a cancel is what brings the final code.
  queue->CancelStream(s.handle.GetInfo());
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    Consume(s);
    return Ended(s);
  }));
  EXPECT_EQ(-256, s.codes.back());
  EXPECT_EQ(0u, Count(s, 1));
  // How many chunks arrive before the cancel depends on timing, so only the first two rounds, 4096
  // bytes, are compared.
  EXPECT_EQ(data + data, s.received.substr(0, 2 * data.size()));
}

TEST_F(StreamTest, PauseHoldsOnlyAtTheEndOfTheRange) {
  SetUpManager();
  // Three chunks for two buffers, so the stream stops before its last one and can be paused at a
  // known place.
  const std::string data = Bytes(3 * 1024, 25);
  optical_.Add("p.bin", data);
  TLResourceStreamLoadEventQueue* queue = NewStreamQueue(1024, 2);
  Stream& s = Open(queue, u"gd:/p.bin");
  TransferTask* task = nullptr;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    task = TaskOf(queue, s);
    return Count(s, 3) == 2 && task && task->GetState() == TLRSD::kStateWaitNextBuffer;
  }));
  // Paused before the last chunk: the chunk still comes, then the stream holds.
  queue->PauseStream(s.handle.GetInfo());
  // Returns both buffers. From here on lack of space no longer holds the stream, only the pause
  // does.
  Consume(s);
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    return Count(s, 3) == 3 && task->GetState() == TLRSD::kStateSuspend;
  }));
  ASSERT_TRUE(WaitPasses(3));
  Events(queue, s);
  EXPECT_EQ(TLRSD::kStateSuspend, task->GetState());
  EXPECT_FALSE(Ended(s));
  queue->ResumeStream(s.handle.GetInfo());
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    return Ended(s);
  }));
  // The third chunk is fetched only now, after the final event: the handle still gives out what
  // was delivered before the end.
  Consume(s);
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 3, 3, 1}), s.codes);
  EXPECT_TRUE(s.received == data);
}

TEST_F(StreamTest, LoaderStoppedMidStreamEndsWithMinus256) {
  SetUpManager();
  optical_.Add("stop.bin", Bytes(4 * 1024, 26));
  TLResourceStreamLoadEventQueue* queue = NewStreamQueue(1024, 2);
  Stream& s = Open(queue, u"gd:/stop.bin");
  TransferTask* task = nullptr;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    task = TaskOf(queue, s);
    return Count(s, 3) == 2 && task && task->GetState() == TLRSD::kStateWaitNextBuffer;
  }));
  // Terminated while the stream waits for a buffer, and before any is returned; in the other order
  // it could read on to its normal end.
  Tasks()->Terminate();
  // Returns the buffers, so the stream could go on if the loader were still running. It has to end
  // with -256 instead, without a 1.
  Consume(s);
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    Events(queue, s);
    Consume(s);
    return Ended(s);
  }));
  EXPECT_EQ(-256, s.codes.back());
  EXPECT_EQ(0u, Count(s, 1));
}

}  // namespace transfertest
