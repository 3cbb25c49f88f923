// The post-processor: containers inflated and null-cipher chunks decrypted chunk by
// chunk on its thread, with the transfer's state and error words and the call-backs.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Resource/PostProcessor.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"
#include "tools/dcxwrite/DcxWriter.h"

namespace postprocessortest {

using namespace TLRSD;
typedef std::vector<tl_uint8> Bytes;

class CountingTask : public rsdtest::StepOnlyTask {
 public:
  explicit CountingTask(volatile tl_int32* state = nullptr) : watched_(state) {}
  // Each chunk pushed for the task is held, as a loader holds it; the post-processor's
  // thread drops it as its last touch of the task, so the task (on the test's stack) stays
  // until every chunk is dropped.
  ~CountingTask() override { rsdtest::WaitFor([this] { return GetHeldChunks() == 0; }); }
  bool Step() override {
    states_.push_back(watched_ ? TLInterlockedRead(watched_) : 0);
    TLInterlockedIncrement(&steps_);
    return true;
  }
  tl_int32 Steps() { return TLInterlockedRead(&steps_); }
  std::vector<tl_int32> states_;

 private:
  volatile tl_int32* watched_;
  volatile tl_int32 steps_ = 0;
};

Bytes Sample(size_t size) {
  Bytes out(size);
  tl_uint32 s = 99;
  for (size_t i = 0; i < size; ++i) {
    s = s * 1103515245u + 12345u;
    out[i] = static_cast<tl_uint8>((s >> 24) % 7 + 'a');
  }
  return out;
}

Bytes Container(const Bytes& data) {
  GWTools::ContainerOptions options;
  Bytes out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteContainer(options, data.data(), data.size(), &out, &error)) << error;
  return out;
}

class PostProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pool_.Setup(TLGetDefaultHeap(), 4096, 4));
    ASSERT_TRUE(post_.Initialize(TLGetDefaultHeap()));
  }
  void TearDown() override { EXPECT_TRUE(post_.Shutdown()); }

  // Copies a piece into a work buffer and pushes it, as a loader does.
  TransferWorkBufferSlot* PushChunk(const tl_uint8* bytes, tl_uint32 size, const void* key, tl_uint8* destination,
                                    tl_uint32 destinationSize, TransferTask* task) {
    TransferWorkBufferSlot* slot = nullptr;
    tl_uint8* buffer = pool_.Acquire(1, &slot);
    std::memcpy(buffer, bytes, size);
    TransferWorkBufferPool::AddRef(slot);
    PostProcessor::DecompressTask t = {buffer, slot, key, size, destination, destinationSize, &state_, &error_, task};
    if (task) task->AddHeldChunk();
    post_.PushDecompressTask(t);
    TransferWorkBufferPool::Unref(slot);
    return slot;
  }

  TransferWorkBufferPool pool_;
  PostProcessor post_;
  volatile tl_int32 state_ = 3;
  volatile tl_int32 error_ = kTransferNoError;
};

TEST_F(PostProcessorTest, ContainerInFourChunks) {
  const Bytes data = Sample(20000);
  const Bytes dcx = Container(data);
  ASSERT_GT(dcx.size(), 200u);
  Bytes destination(data.size() + 16, 0xEE);
  CountingTask task(&state_);
  const tl_uint32 quarter = static_cast<tl_uint32>(dcx.size() / 4);
  const char key = 0;
  tl_uint32 at = 0;
  for (int i = 0; i < 4; ++i) {
    const tl_uint32 size = i < 3 ? quarter : static_cast<tl_uint32>(dcx.size()) - at;
    TransferWorkBufferSlot* slot = PushChunk(dcx.data() + at, size, &key, i == 0 ? destination.data() : nullptr,
                                             i == 0 ? static_cast<tl_uint32>(data.size()) : 0, &task);
    at += size;
    if (i == 0) {
      ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDecompressing));
    } else if (i < 3) {
      // Queued by the push, unless the post-processor's thread has taken it already.
      const tl_int32 pushed = TLInterlockedRead(&state_);
      EXPECT_TRUE(pushed == kTransferDecompressQueued || pushed == kTransferDecompressing) << pushed;
    }
    ASSERT_TRUE(rsdtest::WaitForWord(&slot->useCount, 0)) << "chunk " << i;
  }
  ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDone));
  ASSERT_TRUE(rsdtest::WaitFor([&] { return task.Steps() == 1; }));
  EXPECT_EQ(std::vector<tl_int32>{kTransferDone}, task.states_);
  EXPECT_EQ(kTransferNoError, TLInterlockedRead(&error_));
  EXPECT_EQ(0, post_.CountBusyDecompressWorks());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), destination.begin()));
  EXPECT_EQ(0xEE, destination[data.size()]);
}

TEST_F(PostProcessorTest, FirstChunkWithoutContainerEndsWithError16) {
  const Bytes junk = Sample(3000);
  Bytes destination(1000, 0xEE);
  CountingTask task(&state_);
  const char key = 0;
  TransferWorkBufferSlot* first = PushChunk(junk.data(), 1000, &key, destination.data(), 1000, &task);
  ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDone));
  EXPECT_EQ(kTransferMediumChanged, TLInterlockedRead(&error_));
  ASSERT_TRUE(rsdtest::WaitForWord(&first->useCount, 0));
  EXPECT_EQ(0, post_.CountBusyDecompressWorks());
  for (int i = 1; i < 3; ++i) {
    TransferWorkBufferSlot* slot = PushChunk(junk.data() + i * 1000, 1000, &key, nullptr, 0, &task);
    ASSERT_TRUE(rsdtest::WaitForWord(&slot->useCount, 0));
  }
  EXPECT_EQ(0, task.Steps());
  EXPECT_EQ(Bytes(1000, 0xEE), destination);
}

TEST_F(PostProcessorTest, DamagedDataEndsOnlyItsOwnFile) {
  const Bytes data = Sample(30000);
  Bytes damaged = Container(data);
  // Past the header, the deflate data turns to noise.
  for (size_t i = 90; i < damaged.size(); ++i) damaged[i] = static_cast<tl_uint8>(i * 131 + 7);
  Bytes destination(data.size(), 0);
  CountingTask task;
  const char key = 0;
  PushChunk(damaged.data(), static_cast<tl_uint32>(std::min<size_t>(4000, damaged.size())), &key, destination.data(),
            static_cast<tl_uint32>(data.size()), &task);
  ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDone));
  EXPECT_EQ(kTransferMediumChanged, TLInterlockedRead(&error_));
  ASSERT_TRUE(rsdtest::WaitFor([&] { return post_.CountBusyDecompressWorks() == 0; }));
  // The thread goes on: a sound file after it decompresses.
  const Bytes good = Container(Sample(500));
  Bytes out(500, 0);
  TLInterlockedExchange(&state_, 3);
  TLInterlockedExchange(&error_, kTransferNoError);
  const char other = 0;
  PushChunk(good.data(), static_cast<tl_uint32>(good.size()), &other, out.data(), 500, &task);
  ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDone));
  EXPECT_EQ(kTransferNoError, TLInterlockedRead(&error_));
  EXPECT_EQ(Sample(500), out);
  // Only the sound file called back, after its state was set.
  EXPECT_TRUE(rsdtest::WaitFor([&] { return task.Steps() == 1; }));
}

TEST_F(PostProcessorTest, HeaderAskingForASkipEndsWithError16) {
  // A bare DCP container padded to 16 bytes: its header reader skips the padding,
  // which the chunk window refuses; the transfer fails, the program goes on.
  GWTools::ContainerOptions options;
  options.kind = GWTools::ContainerKind::kBareDcp;
  options.alignment = 16;
  Bytes dcp;
  std::string why;
  ASSERT_TRUE(GWTools::WriteContainer(options, Sample(700).data(), 700, &dcp, &why)) << why;
  Bytes destination(700, 0);
  CountingTask task;
  const char key = 0;
  PushChunk(dcp.data(), static_cast<tl_uint32>(dcp.size()), &key, destination.data(), 700, &task);
  ASSERT_TRUE(rsdtest::WaitForWord(&state_, kTransferDone));
  EXPECT_EQ(kTransferMediumChanged, TLInterlockedRead(&error_));
  EXPECT_EQ(0, post_.CountBusyDecompressWorks());
}

TEST_F(PostProcessorTest, NullCipherChunksLandContiguously) {
  const Bytes data = Sample(10000);
  Bytes destination(data.size() + 8, 0xEE);
  // The chunks lie in the destination itself, as a loader reads them.
  std::memcpy(destination.data(), data.data(), data.size());
  CountingTask task(&state_);
  const char key = 0;
  const tl_uint32 sizes[] = {3000, 3000, 4000};
  tl_uint32 at = 0;
  for (int i = 0; i < 3; ++i) {
    PostProcessor::DecryptTask t = {destination.data() + at, nullptr, &key, sizes[i],
                                    i == 0 ? destination.data() : nullptr, i == 0 ? static_cast<tl_uint32>(data.size()) : 0,
                                    0, &state_, u"Null", u"Serial", "k", 1, &error_, &task,
                                    static_cast<tl_uint8>(i == 2)};
    task.AddHeldChunk();
    post_.PushDecryptTask(t);
    // The push queues the chunk; the post-processor's thread may already have taken it
    // (or, for the last one, finished the file) by the time this thread looks.
    const tl_int32 pushed = TLInterlockedRead(&state_);
    EXPECT_TRUE(pushed == kTransferDecryptQueued || pushed == kTransferDecrypting || pushed == kTransferDone) << pushed;
    at += sizes[i];
    ASSERT_TRUE(rsdtest::WaitFor([&] { return task.Steps() == i + 1; })) << i;
  }
  EXPECT_EQ((std::vector<tl_int32>{kTransferDecrypting, kTransferDecryptQueued, kTransferDone}), task.states_);
  EXPECT_EQ(0, post_.CountBusyDecryptWorks());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), destination.begin()));
  EXPECT_EQ(0xEE, destination[data.size()]);
}

TEST_F(PostProcessorTest, NullKeyAtPushPanics) {
  PostProcessor::DecompressTask t = {nullptr, nullptr, nullptr, 0, nullptr, 0, &state_, &error_, nullptr};
  EXPECT_EQ("Decompressor task path is NULL", gwtest::PanicText([&] { post_.PushDecompressTask(t); }));
  PostProcessor::DecryptTask d = {};
  EXPECT_EQ("Decrypt task path is NULL", gwtest::PanicText([&] { post_.PushDecryptTask(d); }));
}

TEST_F(PostProcessorTest, FourthFileOfOneKindPanics) {
  const Bytes dcx = Container(Sample(50000));
  Bytes destination(50000);
  const char keys[4] = {};
  volatile tl_int32 states[4] = {};
  // Worked on this thread while the post-processor's own is idle: the first chunks of
  // three files keep every decompression work busy.
  for (int i = 0; i < 3; ++i) {
    PostProcessor::DecompressTask t = {dcx.data(), nullptr, &keys[i], 200, destination.data(), 50000, &states[i],
                                       &error_, nullptr};
    post_.ProcessDecompressTask(t);
    EXPECT_EQ(kTransferDecompressing, TLInterlockedRead(&states[i]));
  }
  EXPECT_EQ(3, post_.CountBusyDecompressWorks());
  PostProcessor::DecompressTask fourth = {dcx.data(), nullptr, &keys[3], 200, destination.data(), 50000, &states[3],
                                          &error_, nullptr};
  EXPECT_EQ("Logical error. pWork could not be allocated.",
            gwtest::PanicText([&] { post_.ProcessDecompressTask(fourth); }));
  const Bytes data = Sample(100);
  PostProcessor::DecryptTask d = {data.data(), nullptr, &keys[0], 100, destination.data(), 100, 0, &states[0],
                                  u"Null", u"Serial", "k", 1, &error_, nullptr, 0};
  for (int i = 0; i < 3; ++i) {
    d.key = &keys[i];
    post_.ProcessDecryptTask(d);
  }
  d.key = &keys[3];
  EXPECT_EQ("Logical error. pWork could not be allocated.", gwtest::PanicText([&] { post_.ProcessDecryptTask(d); }));
  d.destination = nullptr;
  d.key = &dcx;
  EXPECT_EQ("Logical error. pWork could not be found.", gwtest::PanicText([&] { post_.ProcessDecryptTask(d); }));
}

TEST(TransferWorkBufferPoolTest, BuffersOfAnOddSizeKeepTheirSlotsAligned) {
  // A chunk size from the settings need not be a multiple of anything.
  for (tl_uint32 size : {97u, 4096u, 65537u}) {
    TransferWorkBufferPool pool;
    ASSERT_TRUE(pool.Setup(TLGetDefaultHeap(), size, 4));
    TransferWorkBufferSlot* slots[4] = {};
    tl_uint8* buffers[4] = {};
    for (int i = 0; i < 4; ++i) {
      buffers[i] = pool.Acquire(1, &slots[i]);
      ASSERT_NE(nullptr, buffers[i]);
      EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(slots[i]) % alignof(TransferWorkBufferSlot)) << size;
      std::memset(buffers[i], 0xA5, size);  // a whole buffer is writable and clear of the slots
    }
    for (int i = 1; i < 4; ++i) EXPECT_EQ(static_cast<std::ptrdiff_t>(size), buffers[i] - buffers[i - 1]);
    for (TransferWorkBufferSlot* slot : slots) TransferWorkBufferPool::Unref(slot);
    for (TransferWorkBufferSlot* slot : slots) EXPECT_EQ(0, slot->useCount);
  }
}

TEST(PostProcessorLifeTest, ShutdownOfAnIdleThreadAndAgain) {
  PostProcessor post;
  EXPECT_FALSE(post.Initialize(nullptr));
  ASSERT_TRUE(post.Initialize(TLGetDefaultHeap()));
  EXPECT_TRUE(post.Shutdown());
  EXPECT_TRUE(post.Shutdown());
  ASSERT_TRUE(post.Initialize(TLGetDefaultHeap()));
}

}  // namespace postprocessortest
