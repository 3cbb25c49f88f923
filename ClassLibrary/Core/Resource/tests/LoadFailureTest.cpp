// Loads that end badly or oddly, through the whole loading path: containers whose reads
// fail or stop while their chunks wait in the post-processor, truncated and damaged
// containers, bytes that cannot be deciphered, handles dropped mid-load, queues
// submitted twice, suspended loaders. Every such transfer ends with its own negative
// event; the queue, the loaders and the post-processor go on, and nothing the transfer
// refers to goes while it is still in use.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TLTransferTaskPool.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/Resource/tests/FaultDevice.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace loadfailuretest {

using rsdtest::FaultDevice;
using rsdtest::NoiseBytes;
using rsdtest::TextBytes;
using TLRSD::TransferTask;

std::string Container(const std::string& data, GWTools::ContainerKind kind = GWTools::ContainerKind::kDeflate) {
  GWTools::ContainerOptions options;
  options.kind = kind;
  std::vector<tl_uint8> out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &out, &error)) << error;
  return std::string(out.begin(), out.end());
}

// Runs the call on a thread of its own; a call that has not returned in time is a hang,
// which no later step of the test could survive: the run stops there.
void ReturnsInTime(const char* what, const std::function<void()>& call, int milliseconds = 20000) {
  std::atomic<bool> returned{false};
  std::thread thread([&] {
    call();
    returned = true;
  });
  if (!rsdtest::WaitFor([&] { return returned.load(); }, milliseconds)) {
    std::fprintf(stderr, "%s did not return\n", what);
    std::fflush(stderr);
    std::_Exit(1);
  }
  thread.join();
}

struct Load {
  TLResourceFileHandle handle;
  std::vector<tl_int32> codes;
  bool Final() const {
    return !codes.empty() && (codes.back() == 1 || codes.back() == 5 || (codes.back() < 0 && codes.back() != -247));
  }
  std::string Data() {
    const char* data = static_cast<const char*>(handle.Get(TLResourceHandle::kGetNoCheck));
    std::string out = data ? std::string(data, handle.GetSize()) : std::string();
    handle.Unlock();
    return out;
  }
};

class LoadFailureTest : public rsdtest::ScratchTest {
 protected:
  void SetUp() override {
    rsdtest::ScratchTest::SetUp();
    ASSERT_TRUE(TLMountFileDevice(u"gd", &optical_, false));
    ASSERT_TRUE(TLMountFileDevice(u"hd", &fixed_, false));
  }
  void TearDown() override {
    rsdtest::GetCipherGate().Open();
    optical_.LetAll();
    fixed_.LetAll();
    loads_.clear();
    for (TLResourceFileLoadEventQueue* queue : queues_) TLDelete(queue);
    for (TLResourceStreamLoadEventQueue* queue : streams_) TLDelete(queue);
    queues_.clear();
    streams_.clear();
    EXPECT_TRUE(TLResourceManager::Shutdown());
    Properties()->Set(u"Core.Resource.CacheType", u"0");
    Properties()->Set(u"Core.Resource.UseSystemCache", u"false");
    TLSY::TLGetRuntime()->SetOptionFlag(0);
    TLUnmountFileDevice(u"gd");
    TLUnmountFileDevice(u"hd");
    rsdtest::ScratchTest::TearDown();
  }
  static TLSystemProperties* Properties() { return TLSY::TLGetRuntime()->GetSystemProperties(); }
  static TLResourceManagerImpl* Manager() { return TLResourceManagerImpl::GetInstance(); }
  static TLRSD::TransferTaskManager* Tasks() { return Manager()->GetTransferTaskManager(); }
  // Data and manager parts on the default heap, so that a block used after its release
  // is seen by the address sanitizer.
  void SetUpManager(tl_uint32 infoCount = 256) {
    ASSERT_TRUE(TLResourceManager::Setup(TLGetDefaultHeap(), 0, 0, infoCount, 256, 10));
  }
  void EnableCache() {
    Properties()->Set(u"Core.Resource.CacheType", u"1");
    Properties()->Set(u"Core.Resource.UseSystemCache", u"true");
    TLSY::TLGetRuntime()->SetOptionFlag(1);
  }
  TLResourceFileLoadEventQueue* NewQueue() {
    TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
    EXPECT_NE(nullptr, queue);
    if (queue) queues_.push_back(queue);
    return queue;
  }
  Load& Request(TLResourceFileLoadEventQueue* queue, const std::u16string& path, tl_uint8 kind = 3,
                tl_int64 begin = 0, tl_int64 end = 0, bool enciphered = false) {
    TLResourceFileRequest request(path.c_str(), nullptr);
    request.kind = kind;
    request.begin = begin;
    request.end = end;
    if (enciphered) request.SetCipherParameters(u"Gate", u"Serial", "k", 1);
    loads_.emplace_back(new Load);
    Load& load = *loads_.back();
    queue->RequestFile(load.handle, request);
    EXPECT_TRUE(load.handle.IsValid());
    return load;
  }
  void Drain(TLResourceFileLoadEventQueue* queue) {
    TLResourceFileLoadEvent event;
    while (queue->PeekEvent(event)) {
      for (auto& load : loads_) {
        if (load->handle.GetInfo() == event.identity.info) load->codes.push_back(event.code);
      }
      queue->PopEvent();
    }
  }
  bool WaitFinal(TLResourceFileLoadEventQueue* queue, Load& load) {
    return rsdtest::WaitFor([&] {
      Drain(queue);
      return load.Final();
    });
  }
  static bool WaitPasses(tl_uint32 count) {
    const tl_uint32 start = Tasks()->GetPassCount();
    return rsdtest::WaitFor([&] { return Tasks()->GetPassCount() - start >= count; });
  }

  FaultDevice optical_{TLIO::kTLMediumOpticalDisc};
  FaultDevice fixed_{TLIO::kTLMediumFixedDisk};
  rsdtest::ScopedGateCipher cipher_;
  std::vector<TLResourceFileLoadEventQueue*> queues_;
  std::vector<TLResourceStreamLoadEventQueue*> streams_;
  std::vector<std::unique_ptr<Load>> loads_;
};

// ---- transfers that end while the post-processor holds their chunks ----

TEST_F(LoadFailureTest, ContainerEndingWhileItsChunksWaitInThePostProcessorKeepsItsDestination) {
  // The enciphered file holds the post-processor at its gate; the container's first
  // chunks queue up behind it; then its read fails or the loaders stop. The container's
  // destination must outlive those chunks.
  const struct {
    const char* name;
    tl_int32 status;  // the read's failure; 0: Terminate instead
    tl_int32 code;
  } cases[] = {{"failed", TLIO::kTLIOFailure, -252}, {"medium", TLIO::kTLIOMediumChanged, -253}, {"stop", 0, -256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpManager();
    const std::string payload = NoiseBytes(240000, 31);
    const std::string dcx = Container(payload);
    ASSERT_GT(dcx.size(), 200000u);
    const std::string plain = TextBytes(3000, 32);
    optical_.Add("held.bin", rsdtest::GateEncipher(plain));
    fixed_.Add("c.dcx", dcx);
    fixed_.ClearFailures();
    if (c.status != 0) {
      fixed_.FailAt("c.dcx", 150000, c.status);
    } else {
      fixed_.Hold("c.dcx", 100000);
    }
    rsdtest::GetCipherGate().Close();
    TLResourceFileLoadEventQueue* queue = NewQueue();
    Load& held = Request(queue, u"gd:/held.bin", 3, 0, 0, true);
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(rsdtest::WaitFor([] { return rsdtest::GetCipherGate().Waits(); }));
    Load& container = Request(queue, u"hd:/c.dcx", 0x83);
    ASSERT_TRUE(queue->Submit());
    if (c.status == 0) {
      ASSERT_TRUE(rsdtest::WaitFor([&] { return fixed_.WaitsAtGate("c.dcx"); }));
      TLResourceManager::Stop();
      fixed_.LetAll();
    }
    // The transfer cannot end while its chunks wait: give it every chance to.
    ASSERT_TRUE(WaitPasses(20));
    Drain(queue);
    EXPECT_FALSE(container.Final());
    rsdtest::GetCipherGate().Open();
    ASSERT_TRUE(WaitFinal(queue, container));
    EXPECT_EQ(c.code, container.codes.back());
    EXPECT_EQ(nullptr, container.handle.Get(TLResourceHandle::kGetIfLoaded));
    if (c.status != 0) {
      ASSERT_TRUE(WaitFinal(queue, held));
      EXPECT_EQ(1, held.codes.back());
      EXPECT_TRUE(held.Data() == plain);
    }
    EXPECT_EQ(0, Tasks()->GetPostProcessor()->CountBusyDecompressWorks());
    TearDown();
    SetUp();
  }
}

// ---- bad bytes end their own transfer ----

TEST_F(LoadFailureTest, BadFilesInARowEachEndWithAnErrorAndTheNextContainerLoads) {
  SetUpManager();
  const std::string payload = TextBytes(180000, 33);
  const std::string dcx = Container(payload);
  const std::string dcp = Container(payload, GWTools::ContainerKind::kBareDcp);
  std::string damaged = dcx;
  for (size_t i = 200; i < 400; ++i) damaged[i] = static_cast<char>(0xFF);
  std::string enciphered = rsdtest::GateEncipher(TextBytes(5000, 34));
  enciphered[4000] = 0x00;  // deciphers to nothing sensible: the cipher refuses it
  optical_.Add("truncated.dcx", dcx.substr(0, dcx.size() - 1000));
  optical_.Add("damaged.dcx", damaged);
  optical_.Add("truncated.dcp", dcp.substr(0, dcp.size() - 700));
  optical_.Add("short.bin", TextBytes(100, 35));
  optical_.Add("bad.enc", enciphered);
  optical_.Add("good.dcx", dcx);
  const struct {
    const char16_t* path;
    tl_uint8 kind;
    tl_int64 begin, end;
    bool enciphered;
    tl_int32 code;
  } bad[] = {
      {u"gd:/truncated.dcx", 0x83, 0, 0, false, -253},
      {u"gd:/damaged.dcx", 0x83, 0, 0, false, -253},
      {u"gd:/truncated.dcp", 0x83, 0, 0, false, -252},
      {u"gd:/short.bin", 3, 5000, 6000, false, -252},  // a range that starts past the file's end
      {u"gd:/bad.enc", 3, 0, 0, true, -252},
  };
  TLResourceFileLoadEventQueue* queue = NewQueue();
  // Three rounds: every post-processor work a bad file takes must come back.
  for (int round = 0; round < 3; ++round) {
    std::vector<Load*> loads;
    for (const auto& b : bad) loads.push_back(&Request(queue, b.path, b.kind, b.begin, b.end, b.enciphered));
    Load& good = Request(queue, u"gd:/good.dcx", 0x83);
    ASSERT_TRUE(queue->Submit());
    for (size_t i = 0; i < loads.size(); ++i) {
      ASSERT_TRUE(WaitFinal(queue, *loads[i])) << gwtest::Narrow(bad[i].path);
      EXPECT_EQ(bad[i].code, loads[i]->codes.back()) << gwtest::Narrow(bad[i].path) << " round " << round
                                                      << " codes " << ::testing::PrintToString(loads[i]->codes);
    }
    ASSERT_TRUE(WaitFinal(queue, good));
    EXPECT_EQ(1, good.codes.back());
    EXPECT_TRUE(good.Data() == payload);
  }
  EXPECT_TRUE(rsdtest::WaitFor([] {
    return Tasks()->GetPostProcessor()->CountBusyDecompressWorks() == 0 &&
           Tasks()->GetPostProcessor()->CountBusyDecryptWorks() == 0;
  }));
}

// ---- containers whose header promises what their bytes cannot hold ----

// The default heap, recording the largest block asked of it; it refuses anything above
// 64 MiB (recording it all the same), so that a probe never takes gigabytes.
class RecordingHeap : public TLKR::TLAllocator {
 public:
  std::atomic<tl_size> largest{0};
  tl_int32 GetHeapId() override { return 4097; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override { return Heap()->GetCapabilities(backEnd); }
  tl_uint32 GetSize() override { return 0; }
  tl_uint32 GetFreeBytes() override { return Heap()->GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return Heap()->GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return Heap()->CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return Heap()->GetBlockSize(block); }
  void* Allocate(tl_size size) override { return AllocateAligned(size, 16); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    tl_size seen = largest.load();
    while (size > seen && !largest.compare_exchange_weak(seen, size)) {
    }
    return size > (64u << 20) ? nullptr : Heap()->AllocateAligned(size, alignment);
  }
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void Free(void* block) override { Heap()->Free(block); }
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override { return AllocateAligned(size, alignment); }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void* block) override { Free(block); }
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void* address) override { return Heap()->IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return Heap()->WalkBlocks(info); }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void* block) override { return Heap()->VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 size) override { Heap()->FillBlock(block, pattern, size); }

 private:
  static TLKR::TLAllocator* Heap() { return TLGetDefaultHeap(); }
};

// A DCX header of 44 bytes: the uncompressed and compressed sizes it promises.
std::string DcxHeader(tl_uint32 uncompressed, tl_uint32 compressed) {
  std::string h;
  auto be32 = [&h](tl_uint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((v >> shift) & 0xFF);
  };
  h.append("DCX\0", 4);
  for (tl_uint32 v : {0x10000u, 0x18u, 0x24u, 0x24u, 0x2Cu}) be32(v);
  h.append("DCS\0", 4);
  be32(uncompressed);
  be32(compressed);
  h.append("DCP\0DFLT", 8);
  return h;
}

TEST_F(LoadFailureTest, AContainerPromisingMoreThanItsBytesHoldFailsBeforeItsBufferIsAllocated) {
  SetUpManager();
  const std::string payload = TextBytes(20000, 41);
  const std::string good = Container(payload);
  std::string overPromised = good;  // the header promises ten times what the data gives
  for (int b = 0; b < 4; ++b) overPromised[0x1C + b] = static_cast<char>((payload.size() * 10) >> (24 - 8 * b));
  std::string longer = good;  // the compressed size runs past the file's end
  for (int b = 0; b < 4; ++b) longer[0x20 + b] = static_cast<char>(good.size() >> (24 - 8 * b));
  fixed_.Add("header-only.dcx", DcxHeader(4096, 256));
  fixed_.Add("header-only-huge.dcx", DcxHeader(0xC0000000u, 256));
  fixed_.Add("ratio.dcx", DcxHeader(0xC0000000u, 0) + std::string(100000, '\0'));
  fixed_.Add("over-promised.dcx", overPromised);
  fixed_.Add("longer.dcx", longer);
  fixed_.Add("good.dcx", good);
  // A bare DCP header whose record and data would end inside its 44 bytes.
  std::string tiny(44, '\0');
  tiny.replace(0, 8, std::string("DCP\0DFLT", 8));
  tiny.replace(0x20, 4, std::string("DCS\0", 4));
  tiny[0x27] = 0x10;  // 16 bytes promised
  tiny[0x2B] = 0x14;  // from 20
  fixed_.Add("tiny.dcp", tiny);
  RecordingHeap heap;
  TLResourceFileLoadEventQueue* queue = NewQueue();
  const struct {
    const char16_t* path;
    tl_int32 code;
  } cases[] = {
      {u"hd:/header-only.dcx", -253},  {u"hd:/header-only-huge.dcx", -253}, {u"hd:/ratio.dcx", -253},
      {u"hd:/over-promised.dcx", -253}, {u"hd:/longer.dcx", -253},          {u"hd:/tiny.dcp", -252},
      {u"hd:/good.dcx", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(gwtest::Narrow(c.path));
    heap.largest = 0;
    TLResourceFileRequest request(c.path, nullptr);
    request.kind = 0x83;
    request.dataAllocator = &heap;
    loads_.emplace_back(new Load);
    Load& load = *loads_.back();
    queue->RequestFile(load.handle, request);
    ASSERT_TRUE(load.handle.IsValid());
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(rsdtest::WaitFor([&] {
      Drain(queue);
      return load.Final();
    }, 5000)) << "codes " << ::testing::PrintToString(load.codes);
    EXPECT_EQ(c.code, load.codes.back()) << ::testing::PrintToString(load.codes);
    EXPECT_LT(heap.largest.load(), static_cast<tl_size>(1u << 20));
    if (c.code == 1) {
      EXPECT_TRUE(load.Data() == payload);
    }
    load.handle.Release();
  }
}

// ---- infos and events ----

TEST_F(LoadFailureTest, InfoDroppedMidLoadIsRecycledOnlyAfterItsEventsAreDrained) {
  SetUpManager(1);
  optical_.Add("dropped.bin", TextBytes(4000, 36));
  optical_.Add("next.bin", TextBytes(3000, 37));
  optical_.Hold("dropped.bin");
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Load& dropped = Request(queue, u"gd:/dropped.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("dropped.bin"); }));
  Drain(queue);  // the started event lets go of the info
  dropped.handle.Release();
  optical_.LetAll();
  // The transfer ends (cancelled by the release) and its task goes back to the pool;
  // its events, not drained, still refer to the info.
  ASSERT_TRUE(rsdtest::WaitFor([&] { return !queue->GetTaskRegistry()->HasTasks(); }));
  EXPECT_EQ(0u, Manager()->CountFreeInfos());
  Drain(queue);
  EXPECT_EQ(1u, Manager()->CountFreeInfos());
  Load& next = Request(queue, u"gd:/next.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, next));
  EXPECT_EQ(1, next.codes.back());
  EXPECT_TRUE(next.Data() == TextBytes(3000, 37));
}

TEST_F(LoadFailureTest, CompletionOfAnInfoDroppedAfterItsLoadStillNamesItsInfo) {
  SetUpManager();
  // The second file is loaded while the first is held; its completion is announced
  // only after the first's. Its client lets go in between.
  fixed_.Add("first.bin", TextBytes(3000, 38));
  optical_.Add("second.bin", TextBytes(2000, 39));
  fixed_.Hold("first.bin");
  TLResourceFileLoadEventQueue* queue = NewQueue();
  Request(queue, u"hd:/first.bin");
  Load& second = Request(queue, u"gd:/second.bin");
  ASSERT_TRUE(queue->Submit());
  TransferTask* task = nullptr;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    task = queue->GetTaskRegistry()->FindTask(second.handle.GetInfo());
    return task && task->IsLoaded();
  }));
  TLResourceInfo* info = second.handle.GetInfo();
  Drain(queue);  // the started events let go of the infos
  second.handle.Release();
  fixed_.LetAll();
  // The completion event is posted while the info is still the second file's: it holds
  // the info and its bytes.
  TLResourceFileLoadEvent event;
  bool found = false;
  ASSERT_TRUE(rsdtest::WaitFor([&] {
    while (!found && queue->PeekEvent(event)) {
      found = event.identity.info == info && event.code == 1;
      if (!found) queue->PopEvent();
    }
    return found;
  }));
  ASSERT_EQ(info, event.handle.GetInfo());
  const char* data = static_cast<const char*>(event.handle.Get(TLResourceHandle::kGetIfLoaded));
  ASSERT_NE(nullptr, data);
  EXPECT_EQ(TextBytes(2000, 39), std::string(data, event.handle.GetSize()));
  event.handle.Unlock();
  event.handle.Release();
  queue->PopEvent();
  EXPECT_TRUE(rsdtest::WaitFor([&] { return Manager()->CountFreeInfos() == 256u - 1u; }));
}

// ---- batches larger than the active limit ----

// A batch of loads through one queue, more than the manager keeps active at once, so
// that it turns over several times; each load's events in the order they were drained.
class BatchTest : public LoadFailureTest {
 protected:
  static constexpr int kCount = 40;
  static std::string Name(int i) { return "b" + std::to_string(i) + ".bin"; }
  static std::string Bytes(int i) { return TextBytes(2000 + 37 * i, static_cast<tl_uint32>(60 + i)); }
  void AddFiles() {
    for (int i = 0; i < kCount; ++i) optical_.Add(Name(i), Bytes(i));
  }
  void RequestAll(TLResourceFileLoadEventQueue* queue, const std::vector<int>& missing = {}) {
    for (int i = 0; i < kCount; ++i) {
      const bool gone = std::find(missing.begin(), missing.end(), i) != missing.end();
      const std::string name = gone ? "missing" + std::to_string(i) + ".bin" : Name(i);
      batch_.push_back(&Request(queue, u"gd:/" + std::u16string(name.begin(), name.end())));
    }
  }
  // Drains until every load of the batch has its final event; the completions in the
  // order they came. The codes leave out the no-buffer notices.
  bool DrainAll(TLResourceFileLoadEventQueue* queue, std::vector<int>* completions) {
    return rsdtest::WaitFor([&] {
      TLResourceFileLoadEvent event;
      while (queue->PeekEvent(event)) {
        for (int i = 0; i < kCount; ++i) {
          // -247 only parks a task until the ones ahead of it have their buffers.
          if (batch_[i]->handle.GetInfo() != event.identity.info || event.code == -247) continue;
          batch_[i]->codes.push_back(event.code);
          if (event.code == 1) completions->push_back(i);
        }
        queue->PopEvent();
      }
      for (Load* load : batch_) {
        if (load->handle.IsValid() && !load->Final()) return false;
      }
      return true;
    });
  }
  std::vector<Load*> batch_;
};

TEST_F(BatchTest, FailuresMidwayEndTheirOwnLoadsAndTheRestCompleteInRequestOrder) {
  SetUpManager();
  AddFiles();
  optical_.FailAt(Name(20), 1000, TLIO::kTLIOFailure);
  optical_.FailAt(Name(33), 0, TLIO::kTLIOMediumChanged);
  TLResourceFileLoadEventQueue* queue = NewQueue();
  RequestAll(queue, {7, 26});
  ASSERT_TRUE(queue->Submit());
  std::vector<int> completions;
  ASSERT_TRUE(DrainAll(queue, &completions));
  std::vector<int> expected;
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    const std::vector<tl_int32>& codes = batch_[i]->codes;
    if (i == 7 || i == 26) {
      EXPECT_EQ(std::vector<tl_int32>{-254}, codes);  // never opened
    } else if (i == 20) {
      EXPECT_EQ((std::vector<tl_int32>{2, -252}), codes);
    } else if (i == 33) {
      EXPECT_EQ((std::vector<tl_int32>{2, -253}), codes);
    } else {
      EXPECT_EQ((std::vector<tl_int32>{2, 1}), codes);
      EXPECT_TRUE(batch_[i]->Data() == Bytes(i));
      expected.push_back(i);
    }
  }
  EXPECT_EQ(expected, completions);
  EXPECT_TRUE(rsdtest::WaitFor([&] { return !queue->GetTaskRegistry()->HasTasks() && Tasks()->IsIdle(); }));
  for (Load* load : batch_) load->handle.Release();
  EXPECT_EQ(256u, Manager()->CountFreeInfos());
}

TEST_F(BatchTest, HandlesReleasedWhileTheBatchLoadsEndTheirLoadsAndLeaveTheOthers) {
  SetUpManager();
  AddFiles();
  optical_.Hold(Name(6));  // the batch is mid-way when the handles go
  TLResourceFileLoadEventQueue* queue = NewQueue();
  RequestAll(queue);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate(Name(6)); }));
  for (int i = 0; i < kCount; i += 3) batch_[i]->handle.Release();  // the held one among them
  optical_.LetAll();
  std::vector<int> completions;
  ASSERT_TRUE(DrainAll(queue, &completions));
  std::vector<int> expected;
  for (int i = 1; i < kCount; ++i) {
    if (i % 3 == 0) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(1, batch_[i]->codes.back());
    EXPECT_TRUE(batch_[i]->Data() == Bytes(i));
    expected.push_back(i);
  }
  EXPECT_EQ(expected, completions);
  ASSERT_TRUE(rsdtest::WaitFor([&] { return !queue->GetTaskRegistry()->HasTasks(); }));
  Drain(queue);
  for (Load* load : batch_) load->handle.Release();
  EXPECT_TRUE(rsdtest::WaitFor([&] { return Manager()->CountFreeInfos() == 256u; }));
}

TEST_F(BatchTest, QueueDestroyedOrManagerStoppedWithLoadsQueuedEndsEveryLoad) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "destroyed");
    SetUpManager();
    AddFiles();
    TLResourceFileLoadEventQueue* queue = NewQueue();
    RequestAll(queue);
    ASSERT_TRUE(queue->Submit());
    if (stop) {
      // Loads still queued end at once; queue and manager go without waiting for them.
      TLResourceManager::Stop();
      std::vector<int> completions;
      ASSERT_TRUE(DrainAll(queue, &completions));
      for (int i = 0; i < kCount; ++i) {
        const tl_int32 last = batch_[i]->codes.back();
        EXPECT_TRUE(last == 1 || last == -256) << i << ": " << last;
      }
    }
    queues_.erase(std::find(queues_.begin(), queues_.end(), queue));
    ReturnsInTime("the queue's destruction", [&] { TLDelete(queue); });
    for (Load* load : batch_) load->handle.Release();
    batch_.clear();
    EXPECT_EQ(256u, Manager()->CountFreeInfos());
    ReturnsInTime("the shut-down", [] { EXPECT_TRUE(TLResourceManager::Shutdown()); });
    TearDown();
    SetUp();
  }
}

class IdleTask : public rsdtest::StepOnlyTask {
 public:
  bool Step() override { return true; }
};

TEST(TransferIdentityTest, ACancelMeantForATasksLastTransferLeavesItsNextAlone) {
  // A task found through an info under the registry's lock may have been recycled and
  // set up for another info by the time the cancel acts: the cancel names the transfer.
  TLResourceInfo first(TLGetDefaultHeap());
  TLResourceInfo second(TLGetDefaultHeap());
  IdleTask task;
  ASSERT_TRUE(task.Initialize(u"gd:/a.bin", nullptr, &first, TLGetDefaultHeap()));
  const tl_uint64 old = task.GetTransferId();
  ASSERT_TRUE(task.Initialize(u"gd:/b.bin", nullptr, &second, TLGetDefaultHeap()));
  EXPECT_NE(old, task.GetTransferId());
  EXPECT_FALSE(task.WithTransfer(old, [&] { task.RequestSoftCancel(); }));
  EXPECT_FALSE(task.IsCancelRequested());
  EXPECT_TRUE(task.WithTransfer(task.GetTransferId(), [&] { task.RequestSoftCancel(); }));
  EXPECT_TRUE(task.IsCancelRequested());
  // Through the registry: the task of an info, cancelled only while it serves that info.
  TLTransferTaskPool pool(TLGetDefaultHeap(), TLRSD::MakeTransferTaskKind<IdleTask>());
  TLTransferTaskRegistry registry(TLGetDefaultHeap(), 4, 16, 0, &pool);
  TLRSD::TransferTask* listed = pool.Acquire();
  ASSERT_TRUE(listed->Initialize(u"gd:/c.bin", nullptr, &first, TLGetDefaultHeap()));
  registry.lists[TLTransferTaskRegistry::kActive].push_back(listed);
  EXPECT_FALSE(registry.WithTask(&second, [](TLRSD::TransferTask* t) { t->RequestSoftCancel(); }));
  EXPECT_FALSE(listed->IsCancelRequested());
  EXPECT_TRUE(registry.WithTask(&first, [](TLRSD::TransferTask* t) { t->RequestSoftCancel(); }));
  EXPECT_TRUE(listed->IsCancelRequested());
  registry.lists[TLTransferTaskRegistry::kActive].clear();
  pool.Release(listed);
}

// ---- queues and loaders ----

TEST_F(LoadFailureTest, StreamQueueSubmittedTwiceIsListedOnceAndLeavesWhenDestroyed) {
  SetUpManager();
  optical_.Add("s.bin", TextBytes(8 * 1024, 40));
  TLResourceStreamLoadEventQueue* queue = TLResourceManager::CreateStreamLoadEventQueue();
  ASSERT_NE(nullptr, queue);
  ASSERT_TRUE(queue->SetupBufferPool(1024, 2, nullptr));
  TLResourceStreamRequest request(u"gd:/s.bin", nullptr);
  request.kind = 3;
  TLResourceStreamHandle handle;
  queue->RequestStream(handle, request);
  ASSERT_TRUE(handle.IsValid());
  ASSERT_TRUE(queue->Submit());
  // Both buffers filled and none returned: the stream waits and the queue stays listed.
  ASSERT_TRUE(rsdtest::WaitFor([&] { return queue->CountFreeBuffers() == 0; }));
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitPasses(2));
  handle.Release();
  TLDelete(queue);
  // Nothing of the queue is left for the manager's passes: a load runs a few.
  optical_.Add("after.bin", TextBytes(500, 45));
  TLResourceFileLoadEventQueue* files = NewQueue();
  Load& after = Request(files, u"gd:/after.bin");
  ASSERT_TRUE(files->Submit());
  ASSERT_TRUE(WaitFinal(files, after));
  EXPECT_EQ(1, after.codes.back());
  EXPECT_FALSE(Tasks()->HasStreamTasks());
}

TEST_F(LoadFailureTest, StreamBufferReturnedTwiceIsRefused) {
  SetUpManager();
  TLResourceStreamLoadEventQueue* queue = TLResourceManager::CreateStreamLoadEventQueue();
  ASSERT_NE(nullptr, queue);
  streams_.push_back(queue);
  ASSERT_TRUE(queue->SetupBufferPool(1024, 2, nullptr));
  void* a = queue->TakeBuffer();
  ASSERT_NE(nullptr, a);
  queue->ReturnBuffer(a);
  queue->ReturnBuffer(a);
  EXPECT_EQ(2u, queue->CountFreeBuffers());
  void* first = queue->TakeBuffer();
  void* second = queue->TakeBuffer();
  EXPECT_NE(first, second);
  EXPECT_EQ(nullptr, queue->TakeBuffer());
}

TEST_F(LoadFailureTest, SuspendedOrZeroThrottledLoadersLetQueuesAndTheManagerGo) {
  const struct {
    const char* name;
    bool suspend;
    bool terminate;  // else the manager's thread is stopped first
  } cases[] = {{"suspended", true, true}, {"suspended, no terminate", true, false}, {"throttled to 0", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpManager();
    optical_.Add("w.bin", TextBytes(200000, 41));
    TLResourceFileLoadEventQueue* queue = NewQueue();
    if (c.suspend) {
      Manager()->SuspendLoaders(true);
    } else {
      Manager()->SetLoaderThrottle(true, 0);
    }
    Load& load = Request(queue, u"gd:/w.bin");
    ASSERT_TRUE(queue->Submit());
    ASSERT_TRUE(rsdtest::WaitFor([&] {
      TransferTask* task = queue->GetTaskRegistry()->FindTask(load.handle.GetInfo());
      return task && task->GetState() >= TLRSD::kStateFileOpen;
    }));
    if (c.suspend) {
      // Work stays queued while suspended; Terminate, or the stop of the manager's
      // thread, lets every transfer end.
      ASSERT_TRUE(WaitPasses(5));
      Drain(queue);
      EXPECT_FALSE(load.Final());
      if (c.terminate) {
        TLResourceManager::Stop();
      } else {
        ReturnsInTime("StopThread while suspended", [] { Tasks()->StopThread(); });
      }
    } else {
      // A throttle of 0 slows the loaders; it does not stop them.
      ASSERT_TRUE(WaitFinal(queue, load));
      EXPECT_EQ(1, load.codes.back());
    }
    queues_.clear();
    loads_.clear();
    ReturnsInTime("queue destruction", [&] { TLDelete(queue); });
    ReturnsInTime("StopThread", [] { Tasks()->StopThread(); });
    ReturnsInTime("Shutdown", [] { EXPECT_TRUE(TLResourceManager::Shutdown()); });
  }
}

// The cacheable loader's idle test: a cache write queued while the loader decides to
// sleep is not lost.
class RacingCacheableLoader : public TLRSD::CacheableFileLoader {
 public:
  RacingCacheableLoader() : CacheableFileLoader("TL.Core.Resource.Performance.HDD") {}
  ~RacingCacheableLoader() override {
    Stop();
    if (writer_.joinable()) writer_.join();
  }
  std::atomic<bool> inject{false};
  TLRSD::CacheWriteItem item = {};

 protected:
  bool HasQueuedCacheWrites() override {
    const bool queued = CacheableFileLoader::HasQueuedCacheWrites();
    if (inject.exchange(false)) {
      // Another thread queues a write right after the test found none.
      writer_ = std::thread([this] { QueueCacheWrite(item); });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return queued;
  }

 private:
  std::thread writer_;
};

TEST_F(LoadFailureTest, CacheWriteQueuedDuringTheIdleTestIsCarriedOut) {
  TLRSD::CacheSystem cache;
  cache.Init(TLGetDefaultHeap());
  TLRSD::PostProcessor post;
  ASSERT_TRUE(post.Initialize(TLGetDefaultHeap()));
  TLRSD::TransferWorkBufferPool pool;
  ASSERT_TRUE(pool.Setup(TLGetDefaultHeap(), 0x10000, 4));
  {
    RacingCacheableLoader loader;
    ASSERT_TRUE(loader.SetupCache(TLGetDefaultHeap(), false, 16, &post, &pool, &cache));
    const std::string bytes = TextBytes(500, 42);
    volatile tl_int32 writeStatus = 0;
    volatile tl_int32 errorStatus = TLRSD::kTransferNoError;
    loader.item = {reinterpret_cast<const tl_uint8*>(bytes.data()),
                   nullptr,
                   u"gd:/raced.bin",
                   static_cast<tl_uint32>(bytes.size()),
                   &writeStatus,
                   &errorStatus,
                   nullptr,
                   0,
                   static_cast<tl_uint32>(bytes.size()),
                   1,
                   1};
    loader.inject = true;
    // A close wakes the loader; its next idle test meets the racing write.
    volatile tl_int32 openStatus = 0;
    loader.QueueClose(TLRSD::FileCloseRequest{u"gd:/raced.bin", nullptr, &openStatus});
    EXPECT_TRUE(rsdtest::WaitForWord(&writeStatus, TLRSD::kTransferDone, 5000));
    EXPECT_NE(nullptr, cache.Find(u"gd:/raced.bin"));
  }
  post.Shutdown();
  cache.Shutdown();
}

// ---- the cache copy of an enciphered file ----

TEST_F(LoadFailureTest, CacheCopyOfAnEncipheredFileHoldsTheEncipheredBytes) {
  EnableCache();
  SetUpManager();
  const std::string plain = TextBytes(150000, 43);
  const std::string enciphered = rsdtest::GateEncipher(plain);
  optical_.Add("secret.bin", enciphered);
  fixed_.Add("stall.bin", TextBytes(100, 44));
  // The cacheable loader (the cache writer) waits at a read while the file loader reads
  // the enciphered file and the post-processor deciphers it.
  TLResourceFileLoadEventQueue* queue = NewQueue();
  optical_.Hold("secret.bin");
  Load& secret = Request(queue, u"gd:/secret.bin", kTLResourceKindPlain, 0, 0, true);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("secret.bin"); }));
  fixed_.Hold("stall.bin");
  Load& stall = Request(queue, u"hd:/stall.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return fixed_.WaitsAtGate("stall.bin"); }));
  // The file is read and deciphered while its cache writes wait behind the stalled read.
  const size_t before = rsdtest::GetCipherGate().deciphered;
  optical_.LetAll();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return rsdtest::GetCipherGate().deciphered - before == plain.size(); }));
  fixed_.LetAll();
  ASSERT_TRUE(WaitFinal(queue, stall));
  ASSERT_TRUE(WaitFinal(queue, secret));
  EXPECT_EQ(1, secret.codes.back());
  EXPECT_TRUE(secret.Data() == plain);
  TLRSD::CacheSystem* cache = Manager()->GetCacheSystem();
  ASSERT_TRUE(rsdtest::WaitFor([&] { return cache->Find(u"gd:/secret.bin") != nullptr; }));
  const TLRSD::CacheIndexEntry* entry = cache->Find(u"gd:/secret.bin");
  ASSERT_EQ(enciphered.size(), entry->size);
  std::string copy(enciphered.size(), '\0');
  ASSERT_EQ(0, cache->ReadAt(entry, 0, &copy[0], entry->size));
  EXPECT_TRUE(copy == enciphered);
  // A load from the cached copy deciphers it again.
  Load& again = Request(queue, u"gd:/secret.bin", kTLResourceKindPlain, 0, 0, true);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, again));
  EXPECT_TRUE(again.Data() == plain);
}

TEST_F(LoadFailureTest, CacheFillFailingMidwayKeepsItsDestinationForTheCacheWriterAndCachesNothing) {
  EnableCache();
  SetUpManager();
  const std::string data = TextBytes(200000, 46);
  optical_.Add("fill.bin", data);
  optical_.FailAt("fill.bin", 150000, TLIO::kTLIOFailure);
  fixed_.Add("stall.bin", TextBytes(100, 47));
  TLResourceFileLoadEventQueue* queue = NewQueue();
  optical_.Hold("fill.bin");
  Load& fill = Request(queue, u"gd:/fill.bin", kTLResourceKindPlain);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return optical_.WaitsAtGate("fill.bin"); }));
  // The cache writer waits at a read of its own while the file's first chunks, still in
  // the destination, are queued for it; then the file's read fails.
  fixed_.Hold("stall.bin");
  Load& stall = Request(queue, u"hd:/stall.bin");
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(rsdtest::WaitFor([&] { return fixed_.WaitsAtGate("stall.bin"); }));
  optical_.LetAll();
  ASSERT_TRUE(WaitPasses(20));
  Drain(queue);
  EXPECT_FALSE(fill.Final());
  fixed_.LetAll();
  ASSERT_TRUE(WaitFinal(queue, fill));
  EXPECT_EQ(-252, fill.codes.back());
  ASSERT_TRUE(WaitFinal(queue, stall));
  TLRSD::CacheSystem* cache = Manager()->GetCacheSystem();
  EXPECT_EQ(nullptr, cache->Find(u"gd:/fill.bin"));
  // The next fill of the file, read whole, is cached.
  optical_.ClearFailures();
  Load& again = Request(queue, u"gd:/fill.bin", kTLResourceKindPlain);
  ASSERT_TRUE(queue->Submit());
  ASSERT_TRUE(WaitFinal(queue, again));
  EXPECT_EQ(1, again.codes.back());
  EXPECT_TRUE(again.Data() == data);
  ASSERT_TRUE(rsdtest::WaitFor([&] { return cache->Find(u"gd:/fill.bin") != nullptr; }));
  const TLRSD::CacheIndexEntry* entry = cache->Find(u"gd:/fill.bin");
  ASSERT_EQ(data.size(), entry->size);
  std::string copy(data.size(), '\0');
  ASSERT_EQ(0, cache->ReadAt(entry, 0, &copy[0], entry->size));
  EXPECT_TRUE(copy == data);
}

}  // namespace loadfailuretest
