// The file loaders, driven with requests whose status words the tests own, over a test
// device that records its reads and over files of the scratch folder.
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/PostProcessor.h"
#include "ClassLibrary/Core/Resource/ProgressSignal.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace loadertest {

using namespace TLRSD;
typedef std::vector<tl_uint8> Bytes;

Bytes Pattern(size_t size, tl_uint32 seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = static_cast<tl_uint8>((seed >> 24) % 5 + 'k');
  }
  return out;
}

// One recorded read: the file's name, the size asked and the watched word at the time.
struct ReadRecord {
  std::string name;
  tl_int32 size;
  tl_int32 word;
};

class RecordingDevice : public TLIO::TLFileDevice {
 public:
  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner, TLKR::TLAllocator* heap,
                                       bool) override;
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return TLIO::kTLMediumOpticalDisc; }

  std::mutex lock;
  std::map<std::string, Bytes> files;
  std::map<std::string, tl_int32> openFailures;
  std::map<std::string, volatile tl_int32*> watched;
  std::vector<ReadRecord> reads;
  std::function<void(const std::string&)> onRead;

  std::vector<ReadRecord> Reads() {
    std::lock_guard<std::mutex> hold(lock);
    return reads;
  }
  std::string Order() {
    std::string out;
    for (const ReadRecord& r : Reads()) out += r.name[0];
    return out;
  }
};

class RecordingOperator : public TLIO::TLFileOperator {
 public:
  RecordingOperator(const tl_wchar* path, RecordingDevice* device, void* owner, TLKR::TLAllocator* heap,
                    std::string name)
      : TLFileOperator(path, device, owner, heap), device_(device), name_(std::move(name)) {}
  bool Exists() override { return true; }
  bool IsFile() override { return true; }
  bool IsOpen() override { return open_; }
  bool Open(tl_uint32) override {
    std::lock_guard<std::mutex> hold(device_->lock);
    auto failure = device_->openFailures.find(name_);
    if (failure != device_->openFailures.end()) return SetLastError(failure->second), false;
    position_ = 0;
    open_ = true;
    return SetLastError(0), true;
  }
  bool Close() override {
    open_ = false;
    return SetLastError(0), true;
  }
  tl_int64 GetSize() override { return static_cast<tl_int64>(Data().size()); }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(Data().size() - position_); }
  bool IsEof() override { return position_ == Data().size(); }
  bool Seek(bool, tl_int64 offset, tl_int32 origin) override {
    const tl_int64 base = origin == 2 ? static_cast<tl_int64>(Data().size()) : origin == 1 ? position_ : 0;
    if (base + offset < 0 || base + offset > static_cast<tl_int64>(Data().size())) return SetLastError(-1), false;
    position_ = static_cast<size_t>(base + offset);
    return SetLastError(0), true;
  }
  tl_int64 Tell() override { return static_cast<tl_int64>(position_); }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    {
      std::lock_guard<std::mutex> hold(device_->lock);
      auto w = device_->watched.find(name_);
      device_->reads.push_back({name_, count, w != device_->watched.end() ? TLInterlockedRead(w->second) : 0});
    }
    if (device_->onRead) device_->onRead(name_);
    const Bytes& data = Data();
    const size_t n = std::min(static_cast<size_t>(count), data.size() - position_);
    std::memcpy(buffer, data.data() + position_, n);
    position_ += n;
    SetLastError(0);
    return static_cast<tl_int32>(n);
  }

 private:
  const Bytes& Data() { return device_->files[name_]; }
  RecordingDevice* device_;
  std::string name_;
  size_t position_ = 0;
  bool open_ = false;
};

TLIO::TLFileOperator* RecordingDevice::CreateOperator(TLIO::TLWString& path, const tl_wchar*, void* owner,
                                                      TLKR::TLAllocator* heap, bool) {
  std::string name = gwtest::Narrow(path.c_str());
  name = name.substr(name.find_last_of("/\\") + 1);
  return new (8, heap ? heap : TLGetDefaultHeap()) RecordingOperator(path.c_str(), this, owner, heap, name);
}

class StepCounter : public rsdtest::StepOnlyTask {
 public:
  bool Step() override {
    TLInterlockedIncrement(&steps);
    return true;
  }
  volatile tl_int32 steps = 0;
};

// A task's side of one file: its handle, stream and status words.
struct Transfer {
  explicit Transfer(std::u16string p) : path(std::move(p)), file(TLGetDefaultHeap()) {}
  FileOpenRequest Open(tl_int32 kind = 0) {
    return {path.c_str(), &file, &stream, kind, 0, &openStatus, &errorStatus, &task, nullptr, nullptr, &entry};
  }
  FileReadRequest Read(tl_uint8* destination, tl_uint32 count) {
    FileReadRequest r = {};
    r.path = path.c_str();
    r.seek = -1;
    r.destination = destination;
    r.byteCount = count;
    r.stream = &stream;
    r.readStatus = &readStatus;
    r.cacheWriteStatus = &cacheWriteStatus;
    r.errorStatus = &errorStatus;
    return r;
  }
  std::u16string path;
  TLIO::TLFileHandle file;
  TLIO::TLFileInputStream stream;
  volatile tl_int32 openStatus = 0;
  volatile tl_int32 readStatus = 0;
  volatile tl_int32 cacheWriteStatus = kTransferDone;
  volatile tl_int32 errorStatus = kTransferNoError;
  const CacheIndexEntry* entry = nullptr;
  StepCounter task;
};

class ManualTimer : public TLSY::TLTimer {
 public:
  tl_int64 GetFrequency() override { return 1000; }
  tl_int64 GetCounter() override { return now.load(); }
  tl_float32 GetSeconds() override { return static_cast<tl_float32>(now.load()) / 1000.0f; }
  std::atomic<tl_int64> now{1000};
};

class LoaderTest : public rsdtest::ScratchTest {
 protected:
  void SetUp() override {
    rsdtest::ScratchTest::SetUp();
    ASSERT_TRUE(TLMountFileDevice(u"rec", &device_, false));
    ASSERT_TRUE(pool_.Setup(TLGetDefaultHeap(), 65536, 4));
    ASSERT_TRUE(post_.Initialize(TLGetDefaultHeap()));
    loader_.SetTimer(&timer_);
    ASSERT_TRUE(loader_.Setup(TLGetDefaultHeap(), &post_, nullptr, &pool_, nullptr));
  }
  void TearDown() override {
    loader_.Stop();
    post_.Shutdown();
    TLUnmountFileDevice(u"rec");
    rsdtest::ScratchTest::TearDown();
  }
  void AddFile(const std::string& name, const Bytes& data) {
    std::lock_guard<std::mutex> hold(device_.lock);
    device_.files[name] = data;
  }
  void OpenOn(FileLoader& loader, Transfer& t, tl_int32 kind = 0) {
    loader.QueueOpen(t.Open(kind));
    ASSERT_TRUE(rsdtest::WaitFor([&] {
      return TLInterlockedRead(&t.openStatus) == kTransferOpened || TLInterlockedRead(&t.errorStatus) != kTransferNoError;
    }));
    ASSERT_EQ(kTransferOpened, TLInterlockedRead(&t.openStatus));
  }

  RecordingDevice device_;
  TransferWorkBufferPool pool_;
  PostProcessor post_;
  ManualTimer timer_;
  FileLoader loader_{"TL.Core.Resource.Performance.BDVD"};
};

TEST_F(LoaderTest, PlainFileReadsInChunksIntoItsBuffer) {
  const Bytes data = Pattern(200 * 1024, 1);
  AddFile("big.bin", data);
  Transfer t(u"rec:/big.bin");
  OpenOn(loader_, t);
  device_.watched["big.bin"] = &t.readStatus;
  Bytes destination(data.size() + 4, 0xEE);
  FileReadRequest read = t.Read(destination.data(), static_cast<tl_uint32>(data.size()));
  read.task = &t.task;  // stepped once at the end
  loader_.QueueRead(read);
  ASSERT_TRUE(rsdtest::WaitForWord(&t.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&t.task.steps, 1));
  std::vector<tl_int32> sizes, words;
  for (const ReadRecord& r : device_.Reads()) {
    sizes.push_back(r.size);
    words.push_back(r.word);
  }
  EXPECT_EQ((std::vector<tl_int32>{65536, 65536, 65536, 8192}), sizes);
  EXPECT_EQ((std::vector<tl_int32>{3, 7, 7, 7}), words);
  EXPECT_EQ(kTransferNoError, TLInterlockedRead(&t.errorStatus));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), destination.begin()));
  EXPECT_EQ(0xEE, destination[data.size()]);
  // Closing.
  loader_.QueueClose({t.path.c_str(), &t.stream, &t.openStatus});
  EXPECT_TRUE(rsdtest::WaitForWord(&t.openStatus, kTransferClosed));
  EXPECT_FALSE(t.stream.IsOpen());
}

TEST_F(LoaderTest, FrontReadFinishesFirstAndAnUrgentReadTakesTheNextChunk) {
  const tl_uint32 size = 3 * 65536;
  AddFile("a.bin", Pattern(size, 2));
  AddFile("b.bin", Pattern(size, 3));
  AddFile("c.bin", Pattern(size, 4));
  Transfer a(u"rec:/a.bin"), b(u"rec:/b.bin"), c(u"rec:/c.bin");
  OpenOn(loader_, a);
  OpenOn(loader_, b);
  OpenOn(loader_, c);
  Bytes da(size), db(size), dc(size);
  bool urgentQueued = false;
  device_.onRead = [&](const std::string& name) {
    // While the first chunk of a is read, an urgent read arrives.
    if (name == "a.bin" && !urgentQueued) {
      urgentQueued = true;
      FileReadRequest r = c.Read(dc.data(), size);
      r.urgent = 1;
      loader_.QueueRead(r);
    }
  };
  loader_.Suspend(true);
  loader_.QueueRead(a.Read(da.data(), size));
  loader_.QueueRead(b.Read(db.data(), size));
  loader_.Suspend(false);
  ASSERT_TRUE(rsdtest::WaitForWord(&b.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&a.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&c.readStatus, kTransferDone));
  EXPECT_EQ("acccaabbb", device_.Order());
  EXPECT_EQ(Pattern(size, 4), dc);
}

TEST_F(LoaderTest, BypassReadsAlternate) {
  const tl_uint32 size = 3 * 65536;
  AddFile("x.bin", Pattern(size, 5));
  AddFile("y.bin", Pattern(size, 6));
  Transfer x(u"rec:/x.bin"), y(u"rec:/y.bin");
  OpenOn(loader_, x);
  OpenOn(loader_, y);
  Bytes dx(size), dy(size);
  FileReadRequest rx = x.Read(dx.data(), size), ry = y.Read(dy.data(), size);
  rx.bypass = ry.bypass = 1;
  // The loader is held inside the read of a third file while both are queued, so that
  // it takes them together.
  AddFile("gate.bin", Pattern(16, 1));
  Transfer gate(u"rec:/gate.bin");
  OpenOn(loader_, gate);
  std::atomic<int> inGate{0}, open{0};
  device_.onRead = [&](const std::string& name) {
    if (name != "gate.bin") return;
    inGate = 1;
    while (!open) std::this_thread::yield();
  };
  Bytes dg(16);
  loader_.QueueRead(gate.Read(dg.data(), 16));
  ASSERT_TRUE(rsdtest::WaitFor([&] { return inGate.load() == 1; }));
  loader_.QueueRead(rx);
  loader_.QueueRead(ry);
  open = 1;
  ASSERT_TRUE(rsdtest::WaitForWord(&x.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&y.readStatus, kTransferDone));
  EXPECT_EQ("gxyxyxy", device_.Order());
  EXPECT_EQ(Pattern(size, 6), dy);
}

TEST_F(LoaderTest, ContainerChunkWaitsForAWorkBuffer) {
  // Bytes deflate cannot shrink: the container needs more than one chunk.
  Bytes data(150000);
  tl_uint64 seed = 0x9E3779B97F4A7C15ull;
  for (tl_uint8& b : data) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    b = static_cast<tl_uint8>(seed >> 32);
  }
  GWTools::ContainerOptions options;
  Bytes dcx;
  std::string why;
  ASSERT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &dcx, &why)) << why;
  AddFile("pack.dcx", dcx);
  Transfer t(u"rec:/pack.dcx");
  OpenOn(loader_, t);
  // The task read the header already: the loader puts it in front of the first chunk.
  const tl_uint32 headerLength = 44;
  ASSERT_TRUE(t.stream.Seek(headerLength, 0));
  TransferWorkBufferSlot* held[4];
  for (TransferWorkBufferSlot*& slot : held) pool_.Acquire(1, &slot);
  Bytes destination(data.size(), 0);
  FileReadRequest r = t.Read(destination.data(), static_cast<tl_uint32>(dcx.size() - headerLength));
  r.header = dcx.data();
  r.headerLength = headerLength;
  r.containerSize = static_cast<tl_uint32>(data.size());
  loader_.QueueRead(r);
  EXPECT_FALSE(rsdtest::WaitFor([&] { return !device_.Reads().empty(); }, 200));
  TransferWorkBufferPool::Unref(held[0]);
  ASSERT_TRUE(rsdtest::WaitForWord(&t.readStatus, kTransferDone));
  EXPECT_EQ(kTransferNoError, TLInterlockedRead(&t.errorStatus));
  EXPECT_GE(device_.Reads().size(), 3u);
  EXPECT_EQ(65536 - static_cast<tl_int32>(headerLength), device_.Reads()[0].size);
  EXPECT_EQ(data, destination);
  for (int i = 1; i < 4; ++i) TransferWorkBufferPool::Unref(held[i]);
}

TEST_F(LoaderTest, UrgentContainerReadWaitsForAStartedOne) {
  // Each container in progress holds one of the post-processor's three works: a second
  // one never pushes a started one aside, however urgent.
  Bytes data(150000);
  tl_uint64 seed = 0x2545F4914F6CDD1Dull;
  for (tl_uint8& b : data) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    b = static_cast<tl_uint8>(seed >> 32);
  }
  GWTools::ContainerOptions options;
  Bytes dcx;
  std::string why;
  ASSERT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &dcx, &why)) << why;
  AddFile("a.dcx", dcx);
  AddFile("c.dcx", dcx);
  const tl_uint32 headerLength = 44;
  Transfer a(u"rec:/a.dcx"), c(u"rec:/c.dcx");
  OpenOn(loader_, a);
  OpenOn(loader_, c);
  ASSERT_TRUE(a.stream.Seek(headerLength, 0));
  ASSERT_TRUE(c.stream.Seek(headerLength, 0));
  Bytes da(data.size()), dc(data.size());
  auto containerRead = [&](Transfer& t, Bytes& destination) {
    FileReadRequest r = t.Read(destination.data(), static_cast<tl_uint32>(dcx.size() - headerLength));
    r.header = dcx.data();
    r.headerLength = headerLength;
    r.containerSize = static_cast<tl_uint32>(data.size());
    r.urgent = 1;
    return r;
  };
  bool queued = false;
  device_.onRead = [&](const std::string& name) {
    // While the first chunk of a is read, an urgent container read arrives: it waits
    // until a has been read.
    if (name == "a.dcx" && !queued) {
      queued = true;
      loader_.QueueRead(containerRead(c, dc));
    }
  };
  loader_.QueueRead(containerRead(a, da));
  ASSERT_TRUE(rsdtest::WaitForWord(&a.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&c.readStatus, kTransferDone));
  const std::string order = device_.Order();
  ASSERT_NE(std::string::npos, order.find('c'));
  EXPECT_LT(order.rfind('a'), order.find('c')) << order;
  EXPECT_EQ(data, da);
  EXPECT_EQ(data, dc);
}

TEST_F(LoaderTest, StopWordEndsQueuedWorkWithError18) {
  AddFile("s.bin", Pattern(1000, 8));
  Transfer t(u"rec:/s.bin");
  OpenOn(loader_, t);
  loader_.SetStopWord(1);
  Bytes destination(1000);
  loader_.QueueRead(t.Read(destination.data(), 1000));
  ASSERT_TRUE(rsdtest::WaitForWord(&t.errorStatus, kTransferAborted));
  EXPECT_TRUE(device_.Reads().empty());
  EXPECT_EQ(kTransferReadQueued, TLInterlockedRead(&t.readStatus));
  Transfer other(u"rec:/s.bin");
  loader_.QueueOpen(other.Open());
  ASSERT_TRUE(rsdtest::WaitForWord(&other.errorStatus, kTransferAborted));
  EXPECT_EQ(kTransferOpenQueued, TLInterlockedRead(&other.openStatus));
}

TEST_F(LoaderTest, OpenFailuresGiveTheirErrorStatus) {
  struct Case {
    tl_int32 streamStatus;
    tl_int32 errorStatus;
  } const cases[] = {{TLIO::kTLIONotFound, kTransferNotFound},
                     {TLIO::kTLIOMediumChanged, kTransferMediumChanged},
                     {TLIO::kTLIOAccessDenied, kTransferFailed},
                     {TLIO::kTLIOFailure, kTransferFailed}};
  for (const Case& c : cases) {
    AddFile("f.bin", Pattern(10, 9));
    device_.openFailures["f.bin"] = c.streamStatus;
    Transfer t(u"rec:/f.bin");
    loader_.QueueOpen(t.Open());
    EXPECT_TRUE(rsdtest::WaitForWord(&t.errorStatus, c.errorStatus)) << c.streamStatus;
    EXPECT_EQ(kTransferOpenQueued, TLInterlockedRead(&t.openStatus));
  }
  // A patched copy asked for where there is none.
  device_.openFailures.clear();
  Transfer patched(u"rec:/f.bin");
  FileOpenRequest request = patched.Open();
  request.patch = 1;
  loader_.QueueOpen(request);
  EXPECT_TRUE(rsdtest::WaitForWord(&patched.errorStatus, kTransferNotFound));
}

TEST_F(LoaderTest, ShortReadEndsWithError17AndReturnsTheBuffer) {
  AddFile("short.bin", Pattern(100, 10));
  Transfer t(u"rec:/short.bin");
  OpenOn(loader_, t);
  FileReadRequest r = t.Read(nullptr, 500);  // no destination: through a work buffer
  loader_.QueueRead(r);
  ASSERT_TRUE(rsdtest::WaitForWord(&t.errorStatus, kTransferFailed));
  EXPECT_EQ(0, TLInterlockedRead(&t.task.steps));
  // Every buffer is free again.
  TransferWorkBufferSlot* slots[4];
  for (TransferWorkBufferSlot*& slot : slots) pool_.Acquire(1, &slot);
  for (TransferWorkBufferSlot* slot : slots) TransferWorkBufferPool::Unref(slot);
}

// A task that the end of its read steps into a given state, as a file transfer goes
// into its close (or stays loading while the post-processor still has its chunks).
class SteppedIntoTask : public rsdtest::StepOnlyTask {
 public:
  explicit SteppedIntoTask(tl_int32 state) : stateAfter_(state) {}
  bool Step() override {
    Write(state_, stateAfter_);
    TLInterlockedIncrement(&steps);
    return true;
  }
  volatile tl_int32 steps = 0;

 private:
  tl_int32 stateAfter_;
};

// The manager hears from a loader only where it has work: the open of a task it steps,
// a close, a read that failed or whose task the loader left needing the manager. A read
// whose task the loader stepped into a wait for a worker (its close, or chunks still in
// the post-processor) is reported by that worker later, and an open of a task still
// waiting for admission is looked at when the task is admitted.
TEST_F(LoaderTest, ProgressNoticesGoOnlyWhereTheManagerHasWork) {
  ProgressSignal progress;
  loader_.SetProgressSignal(&progress);
  AddFile("n.bin", Pattern(3000, 11));

  // Opens, each queued with the open of a task that the manager steps and that may take
  // its buffer, which gives one notice: run in order, the first open's notice would come
  // before that one's.
  struct OpenCase {
    const char* name;
    bool scheduled;
    bool mayAllocate;
    bool notice;
  } const opens[] = {
      {"waiting for admission", false, true, false},
      {"behind a task without its buffer", true, false, false},
      {"stepped and free to take its buffer", true, true, true},
  };
  for (const OpenCase& c : opens) {
    SCOPED_TRACE(c.name);
    Transfer candidate(u"rec:/n.bin");
    candidate.task.SetScheduled(c.scheduled);
    candidate.task.SetMayAllocate(c.mayAllocate);
    Transfer reference(u"rec:/n.bin");
    reference.task.SetScheduled(true);
    reference.task.SetMayAllocate(true);
    const tl_uint32 before = progress.GetCount();
    loader_.QueueOpen(candidate.Open());
    loader_.QueueOpen(reference.Open());
    ASSERT_TRUE(rsdtest::WaitForWord(&reference.openStatus, kTransferOpened));
    const tl_uint32 expected = before + (c.notice ? 2u : 1u);
    ASSERT_TRUE(rsdtest::WaitFor([&] { return progress.GetCount() >= expected; }));
    EXPECT_EQ(expected, progress.GetCount());
    EXPECT_EQ(kTransferOpened, TLInterlockedRead(&candidate.openStatus));
  }

  // Reads that end: the close queued after each read's pass always gives one notice, so
  // the count tells whether the read's pass gave one too.
  struct Case {
    const char* name;
    tl_int32 stateAfterStep;
    tl_uint32 bytes;  // more than the file holds: a short read
    bool notice;
  } const cases[] = {
      {"stepped into its close", kStateWaitClose, 3000, false},
      {"still loading (chunks with a worker)", kStateLoading, 3000, false},
      {"done", kStateNone, 3000, true},
      {"ended by an error", kStateForceTerminate, 3000, true},
      {"short read", kStateWaitClose, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transfer t(u"rec:/n.bin");
    OpenOn(loader_, t);
    SteppedIntoTask task(c.stateAfterStep);
    Bytes destination(c.bytes);
    FileReadRequest read = t.Read(destination.data(), c.bytes);
    read.task = &task;
    const tl_uint32 before = progress.GetCount();
    loader_.QueueRead(read);
    ASSERT_TRUE(rsdtest::WaitFor([&] {
      return TLInterlockedRead(&task.steps) == 1 || TLInterlockedRead(&t.errorStatus) != kTransferNoError;
    }));
    loader_.QueueClose({t.path.c_str(), &t.stream, &t.openStatus});
    ASSERT_TRUE(rsdtest::WaitForWord(&t.openStatus, kTransferClosed));
    const tl_uint32 expected = before + (c.notice ? 2u : 1u);
    ASSERT_TRUE(rsdtest::WaitFor([&] { return progress.GetCount() >= expected; }));
    EXPECT_EQ(expected, progress.GetCount());
    EXPECT_EQ(c.bytes > 3000 ? 0 : 1, TLInterlockedRead(&task.steps));
  }
  loader_.SetProgressSignal(nullptr);
}

// After a pass that closed files the loader looks for the next requests for a while
// before it sleeps: requests queued right after the closes are served, again after each
// close, and a stop that comes while the loader looks ends it.
TEST_F(LoaderTest, RequestsAfterClosesAreServedAndAStopEndsTheLook) {
  AddFile("h.bin", Pattern(500, 12));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Transfer closed(u"rec:/h.bin");
    OpenOn(loader_, closed);
    loader_.QueueClose({closed.path.c_str(), &closed.stream, &closed.openStatus});
    ASSERT_TRUE(rsdtest::WaitForWord(&closed.openStatus, kTransferClosed));
    Transfer next(u"rec:/h.bin");
    OpenOn(loader_, next);
    Bytes destination(500);
    loader_.QueueRead(next.Read(destination.data(), 500));
    ASSERT_TRUE(rsdtest::WaitForWord(&next.readStatus, kTransferDone));
    EXPECT_TRUE(destination == Pattern(500, 12));
  }
  Transfer last(u"rec:/h.bin");
  OpenOn(loader_, last);
  loader_.QueueClose({last.path.c_str(), &last.stream, &last.openStatus});
  ASSERT_TRUE(rsdtest::WaitForWord(&last.openStatus, kTransferClosed));
  EXPECT_TRUE(loader_.Stop());
}

TEST(HandOffTest, SpinEndsWhenTheAnswerComesOrAfterItsBound) {
  struct Case {
    const char* name;
    int readyAfter;  // calls; -1: never
    tl_int32 microseconds;
    bool result;
  } const cases[] = {
      {"ready at once", 0, 100, true},
      // Eight rounds of looks, each ending in a yield that a loaded machine may stretch to
      // a time slice or more: a bound of a minute is reached only when the spin is broken.
      {"ready after some looks", 500, 60 * 1000 * 1000, true},
      {"never ready", -1, 100, false},
      {"no time to look", 3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    const bool result = SpinUntil([&] { return c.readyAfter >= 0 && calls++ >= c.readyAfter; }, c.microseconds);
    EXPECT_EQ(c.result, result);
  }
}

TEST(HandOffTest, ProgressWaitEndsOnANoticeFromAnotherThreadBeforeOrAfterItsLook) {
  // A wait of a minute, with the long look (the notice may come while it looks) and with
  // the brief one (the notice comes while it sleeps).
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick);
    ProgressSignal progress;
    const tl_uint32 seen = progress.GetCount();
    progress.Reset();
    HandOffLook look;
    if (!quick) look.Unanswered();
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
      progress.WaitPaced(seen, 60 * 1000 * 1000, look);
      waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    progress.Notify();
    ASSERT_TRUE(rsdtest::WaitFor([&] { return waited.load(); }));
    waiter.join();
    // A notice already taken ends the next wait at once.
    progress.WaitPaced(seen, 60 * 1000 * 1000, look);
    EXPECT_NE(seen, progress.GetCount());
  }
}

TEST(HandOffTest, ANoticeRacingTheWaitIntoItsSleepIsNeverLost) {
  // The notice lands anywhere around the moment the wait stops looking and goes to sleep
  // (the brief look, then a sleep of a minute): each wait must end with its notice. A
  // notice that neither the look nor the sleep saw would hold the wait for the minute.
  ProgressSignal progress;
  HandOffLook look;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const tl_uint32 seen = progress.GetCount();
    progress.Reset();
    look.Unanswered();
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
      progress.WaitPaced(seen, 60 * 1000 * 1000, look);
      waited = true;
    });
    // From before the look ends to well into the sleep (the thread takes a while to start).
    const tl_int64 start = HandOffLook::Now();
    const tl_int64 delay = (round * 37) % (15 * kBriefHandOffSpinMicroseconds);
    while (HandOffLook::Since(start) < delay) {
    }
    progress.Notify();
    const bool ended = rsdtest::WaitFor([&] { return waited.load(); });
    if (!ended) progress.Notify();  // a second notice to let the thread go
    waiter.join();
    ASSERT_TRUE(ended);
    EXPECT_NE(seen, progress.GetCount());
  }
}

TEST(HandOffTest, TheWaitersOwnNoticeEndsItsNextWaitWithoutTheEvent) {
  // The manager's pass counts its own progress without setting the event: its next
  // throttle wait (a minute here) must still end at once, with the long look and with the
  // brief one, and a notice from another thread still wakes it from its sleep after that.
  for (const bool quick : {true, false}) {
    SCOPED_TRACE(quick);
    ProgressSignal progress;
    const tl_uint32 seen = progress.GetCount();
    progress.Reset();
    HandOffLook look;
    if (!quick) look.Unanswered();
    progress.NotifyFromWaiter();
    EXPECT_NE(seen, progress.GetCount());
    const tl_int64 start = HandOffLook::Now();
    progress.WaitPaced(seen, 60 * 1000 * 1000, look);
    EXPECT_LT(HandOffLook::Since(start), 10 * 1000 * 1000);
    // The next pass takes the count again: only a notice after it ends that wait.
    const tl_uint32 next = progress.GetCount();
    progress.Reset();
    look.Unanswered();
    std::atomic<bool> waited{false};
    std::thread waiter([&] {
      progress.WaitPaced(next, 60 * 1000 * 1000, look);
      waited = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(waited.load());
    progress.Notify();
    ASSERT_TRUE(rsdtest::WaitFor([&] { return waited.load(); }));
    waiter.join();
  }
}

TEST(HandOffTest, TheLongLookLastsWhileAnswersComeWithinIt) {
  HandOffLook look;
  EXPECT_EQ(kHandOffSpinMicroseconds, look.GetBound());
  struct Step {
    tl_int64 answeredAfter;  // microseconds; -1: no answer
    tl_int32 bound;
  } const steps[] = {
      {20, kHandOffSpinMicroseconds},          {kHandOffSpinMicroseconds + 1, kBriefHandOffSpinMicroseconds},
      {900, kHandOffSpinMicroseconds},         {-1, kBriefHandOffSpinMicroseconds},
      {kHandOffSpinMicroseconds, kHandOffSpinMicroseconds},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.answeredAfter);
    if (s.answeredAfter < 0) {
      look.Unanswered();
    } else {
      look.Answered(s.answeredAfter);
    }
    EXPECT_EQ(s.bound, look.GetBound());
  }
}

TEST(HandOffTest, PacedWaitWithoutANoticeSleepsOutItsBound) {
  ProgressSignal progress;
  const tl_uint32 seen = progress.GetCount();
  progress.Reset();
  HandOffLook look;
  // No notice: the whole sleep passes (looked for, then slept), and the next look is brief.
  const tl_int64 start = HandOffLook::Now();
  progress.WaitPaced(seen, 3000, look);
  EXPECT_GE(HandOffLook::Since(start), 2900);
  EXPECT_EQ(kBriefHandOffSpinMicroseconds, look.GetBound());
  // No sleep: it returns at once, leaving the look as it was.
  progress.WaitPaced(seen, 0, look);
  EXPECT_EQ(kBriefHandOffSpinMicroseconds, look.GetBound());
}

class CacheableLoaderTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    cache_.Init(TLGetDefaultHeap());
    cacheable_.SetTimer(&timer_);
    ASSERT_TRUE(cacheable_.SetupCache(TLGetDefaultHeap(), false, 16, &post_, &pool_, &cache_));
  }
  void TearDown() override {
    cacheable_.Stop();
    cache_.Shutdown();
    LoaderTest::TearDown();
  }
  CacheSystem cache_;
  CacheableFileLoader cacheable_{"TL.Core.Resource.Performance.HDD"};
};

TEST_F(CacheableLoaderTest, CacheFillWritesTheCopyUnlessReadFromAnOffset) {
  const Bytes data = Pattern(150000, 11);
  AddFile("fill.bin", data);
  AddFile("part.bin", data);
  Transfer t(u"rec:/fill.bin");
  OpenOn(cacheable_, t);
  Bytes destination(data.size());
  FileReadRequest r = t.Read(destination.data(), static_cast<tl_uint32>(data.size()));
  r.readKind = 2;
  device_.watched["fill.bin"] = &t.cacheWriteStatus;
  loader_.SetTimer(&timer_);
  cacheable_.QueueRead(r);
  ASSERT_TRUE(rsdtest::WaitForWord(&t.readStatus, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitForWord(&t.cacheWriteStatus, kTransferDone));
  const CacheIndexEntry* entry = cache_.Find(u"rec:/fill.bin");
  ASSERT_NE(nullptr, entry);
  ASSERT_EQ(data.size(), entry->size);
  Bytes copy(data.size());
  ASSERT_EQ(0, cache_.ReadAt(entry, 0, copy.data(), entry->size));
  EXPECT_EQ(data, copy);

  // From position 100: a partial range never enters the cache.
  Transfer p(u"rec:/part.bin");
  OpenOn(cacheable_, p);
  Bytes rest(data.size() - 100);
  FileReadRequest partial = p.Read(rest.data(), static_cast<tl_uint32>(rest.size()));
  partial.readKind = 2;
  partial.seek = 100;
  device_.watched["part.bin"] = &p.cacheWriteStatus;
  cacheable_.QueueRead(partial);
  ASSERT_TRUE(rsdtest::WaitForWord(&p.readStatus, kTransferDone));
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + 100));
  EXPECT_EQ(nullptr, cache_.Find(u"rec:/part.bin"));
  for (const ReadRecord& rec : device_.Reads()) {
    if (rec.name == "part.bin") {
      EXPECT_EQ(kTransferDone, rec.word);
    }
  }
}

TEST_F(CacheableLoaderTest, CachedCopyOpensAndBackgroundReadsWaitForIdleTime) {
  const Bytes data = Pattern(70000, 12);
  AddFile("bg.bin", data);
  {
    Transfer fill(u"rec:/bg.bin");
    OpenOn(cacheable_, fill);
    Bytes destination(data.size());
    FileReadRequest r = fill.Read(destination.data(), static_cast<tl_uint32>(data.size()));
    r.readKind = 2;
    cacheable_.QueueRead(r);
    // The last chunk is queued for the cache before the read counts as done.
    ASSERT_TRUE(rsdtest::WaitForWord(&fill.readStatus, kTransferDone));
    ASSERT_TRUE(rsdtest::WaitForWord(&fill.cacheWriteStatus, kTransferDone));
  }
  // No cached copy: 15.
  Transfer missing(u"rec:/nothing.bin");
  cacheable_.QueueOpen(missing.Open(1));
  ASSERT_TRUE(rsdtest::WaitForWord(&missing.errorStatus, kTransferNotFound));

  Transfer t(u"rec:/bg.bin");
  cacheable_.QueueOpen(t.Open(1));
  ASSERT_TRUE(rsdtest::WaitForWord(&t.openStatus, kTransferOpened));
  ASSERT_NE(nullptr, t.entry);
  const size_t readsBefore = device_.Reads().size();
  // The last read for a task was at 1000 ms; 50 ms later the background read waits.
  timer_.now = 1050;
  Bytes destination(data.size(), 0);
  FileReadRequest r = t.Read(destination.data(), static_cast<tl_uint32>(data.size()));
  r.cacheEntry = t.entry;
  r.background = 1;
  cacheable_.QueueRead(r);
  EXPECT_FALSE(rsdtest::WaitFor([&] { return TLInterlockedRead(&t.readStatus) != kTransferReadQueued; }, 200));
  timer_.now = 1100;
  ASSERT_TRUE(rsdtest::WaitForWord(&t.readStatus, kTransferDone));
  EXPECT_EQ(data, destination);
  EXPECT_EQ(readsBefore, device_.Reads().size());  // served from the cache file
}

}  // namespace loadertest
