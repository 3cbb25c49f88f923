/*
 * Checks the debug heap in its two modes, on the run-time heap and on a block given by the caller,
 * and then the memory debugger that puts such a heap on a configured block. Dumps are compared as
 * whole strings, built here from the heap's own block walk. The memory debugger keeps static
 * state, so each test that acquires it also brings its user count back to 0 before the next one
 * starts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Kernel/Heap/TLDebugHeap.h"
#include "ClassLibrary/Core/Kernel/Debug/TLMemoryDebugger.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

typedef TLKRD::HeapAllocator<TLKR::TLDebugHeap> DebugHeap;

const char kRuntimeNotice[] = "Debug heap is using run-time heap. Printing information ommited.\n";

// A block for block mode, aligned to 64.
struct Block {
  explicit Block(tl_uint32 n) : storage(n + 64), size(n) {}
  void* data() {
    // Rounds the storage address up to a multiple of 64; the shift of at most 63 bytes is covered
    // by the 64 extra ones. Worked out on each call, so it follows the vector's storage.
    return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~std::uintptr_t(63));
  }
  std::vector<unsigned char> storage;
  tl_uint32 size;
};

using gwtest::PanicText;

std::vector<TLKR::TLHeapBlockInfo> Walk(DebugHeap& heap) {
  std::vector<TLKR::TLHeapBlockInfo> blocks;
  TLKR::TLHeapBlockInfo info;
  while (heap.WalkBlocks(&info)) blocks.push_back(info);
  return blocks;
}

// An engine output stream that keeps what is written.
class TextStream : public TLIO::TLOutputStream {
 public:
  std::string text;
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  // Reports the whole count as written, so a caller has no remainder to send again.
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    text.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  tl_uint32 GetWritableSize() override { return 0x7FFFFFFF; }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }
  tl_uint32 GetBufferAlignment() override { return 1; }
  tl_uint32 GetSizeAlignment() override { return 1; }
  bool GetAsyncResult(tl_uint32*, tl_uint32*) override { return false; }
  bool WriteAsync(const void*, tl_int32) override { return false; }
};

// Lines ended by a line feed, as the engine stream gets them ("\r\n").
std::string WithCrLf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    // "a\nb\n" becomes "a\r\nb\r\n"; the other characters pass unchanged.
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// The cast gives the exact type that %llx expects, whatever the width of a pointer.
unsigned long long Addr(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)); }

TEST(DebugHeap, RunTimeModeServesFromTheRunTimeHeapAndDumpsOnlyTheNotice) {
  DebugHeap heap(TLKR::kThreadDebuggerHeapId);
  EXPECT_EQ(heap.GetHeapId(), 1028);
  EXPECT_EQ(heap.GetCapabilities(0), 0x63u);
  EXPECT_EQ(heap.GetCapabilities(1), 0x63u);
  // A null block together with size 0 selects run-time mode; a mix of the two is refused, as the
  // misuse test shows.
  heap.GetDebugHeap().Initialize(nullptr, 0);
  EXPECT_TRUE(heap.GetDebugHeap().UsesRuntimeHeap());

  void* block = heap.Allocate(32);
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 32);
  EXPECT_TRUE(heap.CheckHeap());

  std::ostringstream used, five, six;
  heap.GetDebugHeap().DumpUsedBlocks(used);
  heap.GetDebugHeap().DumpBlocks(five, 5);
  heap.GetDebugHeap().DumpBlocks(six, 6);
  // One block is in use at this point, yet no line about it may appear in any of the three dumps.
  EXPECT_EQ(used.str(), kRuntimeNotice);
  EXPECT_EQ(five.str(), kRuntimeNotice);
  EXPECT_EQ(six.str(), kRuntimeNotice);
  TextStream engine;
  heap.GetDebugHeap().DumpUsedBlocks(engine);
  // The engine stream gets the same text with its line ends widened, so one expected string serves
  // both kinds of stream.
  EXPECT_EQ(engine.text, WithCrLf(kRuntimeNotice));

  heap.Free(block);
  heap.GetDebugHeap().Finalize();
  EXPECT_FALSE(heap.GetDebugHeap().IsInitialized());
}

TEST(DebugHeap, BlockModeAllocatesInsideTheBlockFillsAndChecks) {
  Block memory(64 * 1024);
  DebugHeap heap(TLKR::kMemoryDebuggerHeapId);
  heap.GetDebugHeap().Initialize(memory.data(), memory.size);
  EXPECT_FALSE(heap.GetDebugHeap().UsesRuntimeHeap());

  auto* a = static_cast<unsigned char*>(heap.Allocate(100));
  ASSERT_NE(a, nullptr);
  EXPECT_GE(a, static_cast<unsigned char*>(memory.data()));
  EXPECT_LT(a, static_cast<unsigned char*>(memory.data()) + memory.size);
  // At least 100, since the heap may round a request up.
  EXPECT_GE(heap.GetBlockSize(a), 100u);
  EXPECT_EQ(heap.CountBlocksInUse(), 1u);

  const unsigned char pattern[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  heap.FillBlock(a, pattern, 4);
  // The four bytes repeat over the block: a[5] must be pattern[1], 0xAD. The check covers the
  // requested 100 bytes and not any rounding behind them.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a[i], pattern[i % 4]) << "byte " << i;
  EXPECT_TRUE(heap.CheckHeap());
  EXPECT_TRUE(heap.IsValidBlock(a));

  heap.Free(a);
  // The block has to be back before Finalize, so the count is checked first.
  EXPECT_EQ(heap.CountBlocksInUse(), 0u);
  heap.GetDebugHeap().Finalize();
}

TEST(DebugHeap, ThreeDumpFormatsWalkTheBlocks) {
  Block memory(4096);
  DebugHeap heap(TLKR::kMemoryDebuggerHeapId);
  heap.GetDebugHeap().Initialize(memory.data(), memory.size);
  void* used = heap.Allocate(64);
  ASSERT_NE(used, nullptr);

  std::vector<TLKR::TLHeapBlockInfo> blocks = Walk(heap);
  // The used block and the free rest behind it, so both status words occur in the dumps.
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_FALSE(blocks[0].isFree);
  ASSERT_TRUE(blocks[1].isFree);

  char line[256];
  std::string expectUsed, expectFive, expectSix = "block number,address,size,status\n";
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto& b = blocks[i];
    const char* status = b.isFree ? "free" : "used";
    // The used-block dump skips free blocks, while the two other formats list both.
    if (!b.isFree) {
      std::snprintf(line, sizeof line, "Block %#llx : Heap=[Debug] Size=%d\n", Addr(b.blockAddress), int(b.size));
      expectUsed += line;
    }
    // Numbers start at 1, so index 0 prints as [00000001]. The width 8 of an address includes its
    // 0x: 0x1000 prints as 0x001000. The last figure is the distance from the start of the block
    // to its data.
    std::snprintf(line, sizeof line, "[%08d] %4s %#08llx - %#08llx size=% 8d bytes, align/mng % 4d bytes\n", int(i + 1),
                  status, Addr(b.blockAddress), Addr(b.blockAddress) + b.size, int(b.size),
                  int(Addr(b.dataAddress) - Addr(b.blockAddress)));
    expectFive += line;
    std::snprintf(line, sizeof line, "%d,%llx,%llx,%d,%s\n", int(i + 1), Addr(b.blockAddress), Addr(b.dataAddress),
                  int(b.size), status);
    expectSix += line;
  }

  // The block walk above and these dumps must see the same heap, so nothing may be allocated or
  // freed between them.
  std::ostringstream usedOut, five, six;
  heap.GetDebugHeap().DumpUsedBlocks(usedOut);
  heap.GetDebugHeap().DumpBlocks(five, 5);
  heap.GetDebugHeap().DumpBlocks(six, 6);
  EXPECT_EQ(usedOut.str(), expectUsed);
  EXPECT_EQ(five.str(), expectFive);
  EXPECT_EQ(six.str(), expectSix);

  TextStream engineUsed, engineFive, engineSix;
  heap.GetDebugHeap().DumpUsedBlocks(engineUsed);
  heap.GetDebugHeap().DumpBlocks(engineFive, 5);
  heap.GetDebugHeap().DumpBlocks(engineSix, 6);
  EXPECT_EQ(engineUsed.text, WithCrLf(expectUsed));
  EXPECT_EQ(engineFive.text, WithCrLf(expectFive));
  EXPECT_EQ(engineSix.text, WithCrLf(expectSix));
  // The heading takes 33 characters with its line feed, and the two more reach the "1," of the
  // first row.
  EXPECT_EQ(six.str().substr(0, 35), "block number,address,size,status\n1,");
  EXPECT_NE(six.str().find("\n2,"), std::string::npos);

  heap.Free(used);
  heap.GetDebugHeap().Finalize();
}

TEST(DebugHeap, MisuseMakesTheGivenPanics) {
  Block memory(4096);
  const std::string bad = "Debug heap is tried to be initialized with bad parameters.";
  const std::string contradicted = "Debug heap initialization condition is contradicted.";
  {
    DebugHeap heap(1027);
    // Block and size have to be given together; either one alone is a bad parameter.
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Initialize(memory.data(), 0); }), bad);
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Initialize(nullptr, 128); }), bad);
    EXPECT_FALSE(heap.GetDebugHeap().IsInitialized());
    // The refused calls left the heap uninitialized, so there is nothing to finalize and that
    // panics too.
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Finalize(); }), contradicted);
  }
  {
    DebugHeap heap(1027);
    heap.GetDebugHeap().Initialize(memory.data(), memory.size);
    // A second Initialize without a Finalize in between panics even with the same block and size.
    // The first set-up stays valid, as the successful Finalize below shows.
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Initialize(memory.data(), memory.size); }), contradicted);
    EXPECT_EQ(PanicText([&] { heap.FreeAll(); }), "Operation unsupported");
    heap.GetDebugHeap().Finalize();
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Finalize(); }), contradicted);
  }
  {
    DebugHeap heap(1028);
    heap.GetDebugHeap().Initialize(nullptr, 0);
    // The rule holds in run-time mode as well, where no block could tell the two calls apart.
    EXPECT_EQ(PanicText([&] { heap.GetDebugHeap().Initialize(nullptr, 0); }), contradicted);
    heap.GetDebugHeap().Finalize();
  }
}

// The memory debugger's report callback and release callback record what they get.
struct Recorder {
  std::vector<std::string> reports;
  // Static because the release callback receives only the block; the report callback gets the user
  // value and can reach its own recorder.
  static void* released;
  static void Report(void* user, const char* text) { static_cast<Recorder*>(user)->reports.push_back(text); }
  static void Release(void* block) { released = block; }
};
void* Recorder::released = nullptr;

TEST(MemoryDebugger, SetsItsHeapUpReportsExhaustionOnceAndReleasesTheBlock) {
  Block memory(8192);
  // Fills the block with a non-zero byte first, or the check for zero at its end would prove
  // nothing.
  std::memset(memory.data(), 0x5A, memory.size);
  Recorder recorder;
  TLMemoryDebuggerConfiguration configuration;
  configuration.userValue = &recorder;
  configuration.block = memory.data();
  configuration.blockSize = memory.size;
  configuration.releaseCallback = Recorder::Release;
  configuration.reportCallback = Recorder::Report;

  // Sets the heap up on the block and counts as one user, which FreeAndRelease gives up at the
  // end.
  GetMemoryDebuggerMemorySource(&configuration);
  EXPECT_EQ(TLMemoryDebugger::GetUserCount(), 1u);
  TLKR::TLAllocator* heap = TLMemoryDebugger::GetHeap();
  EXPECT_EQ(heap->GetHeapId(), 1027);
  // The block was zero-filled before the heap went on it: the end of it is still zero.
  EXPECT_EQ(static_cast<unsigned char*>(memory.data())[memory.size - 1], 0);

  void* fits = heap->Allocate(256);
  ASSERT_NE(fits, nullptr);
  EXPECT_TRUE(recorder.reports.empty());
  // The text reaches the callback formatted, with nothing added before or after it.
  TLMemoryDebuggerReport("count=%d", 7);
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0], "count=7");
  // A report longer than its 1024-byte block is cut inside it, the heap left whole.
  const std::string longText(2000, 'x');
  TLMemoryDebuggerReport("%s", longText.c_str());
  ASSERT_EQ(recorder.reports.size(), 2u);
  // The limit leaves one byte of the 1024 for the terminator.
  EXPECT_LE(recorder.reports[1].size(), 1023u);  // inside the block, terminator included
  EXPECT_GT(recorder.reports[1].size(), 1000u);
  EXPECT_TRUE(heap->CheckHeap());
  // Drops the long report, so that the exhaustion message lands at index 1.
  recorder.reports.pop_back();

  // 65536 bytes can't come from an 8192-byte block. Both requests fail, but only the first may
  // report.
  EXPECT_EQ(heap->Allocate(64 * 1024), nullptr);
  EXPECT_EQ(heap->Allocate(64 * 1024), nullptr);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[1],
            "メモリデバッガ用のヒープが枯渇しました。\n以降のメモリ監視動作は保障されないため、メモリデバッガ"
            "によるメッセージの出力を停止します。\n");
  // Later reports are dropped.
  TLMemoryDebuggerReport("dropped");
  EXPECT_EQ(recorder.reports.size(), 2u);

  // Frees the allocation and gives up the last user, which finalizes the heap and hands the whole
  // block to the release callback.
  TLMemoryDebugger::FreeAndRelease(fits);
  EXPECT_EQ(TLMemoryDebugger::GetUserCount(), 0u);
  EXPECT_EQ(Recorder::released, memory.data());
  // The heap object itself outlives its memory, so it may still be asked for its state.
  EXPECT_FALSE(static_cast<DebugHeap*>(heap)->GetDebugHeap().IsInitialized());
}

// Counts the releases of the owner's heap block.
struct ReleaseCount {
  static int count;
  static void* block;
  static void Release(void* released) {
    ++count;
    block = released;
  }
};
int ReleaseCount::count = 0;
void* ReleaseCount::block = nullptr;

// Takes the block by reference because the configuration stores a pointer into its storage; the
// caller's block must outlive the memory debugger's use of it.
TLMemoryDebuggerConfiguration OwnedConfiguration(Block& memory) {
  TLMemoryDebuggerConfiguration configuration;
  configuration.block = memory.data();
  configuration.blockSize = memory.size;
  configuration.releaseCallback = ReleaseCount::Release;
  return configuration;
}

TEST(MemoryDebugger, ShutdownFreesAndReleasesTheOwnersBlockOnce) {
  Block memory(8192);
  TLMemoryDebuggerConfiguration configuration = OwnedConfiguration(memory);
  // The counter is static and would otherwise carry over when the test is repeated in one process.
  ReleaseCount::count = 0;
  GetMemoryDebuggerMemorySource(&configuration);
  TLKR::TLAllocator* heap = TLMemoryDebugger::GetHeap();
  void* owned = heap->Allocate(128);
  ASSERT_NE(owned, nullptr);
  // Shutdown frees the block recorded here, so the test must not free it itself.
  TLMemoryDebugger::SetOwnerBlock(owned);
  EXPECT_EQ(TLMemoryDebugger::GetOwnerBlock(), owned);
  EXPECT_EQ(heap->CountBlocksInUse(), 1u);

  TLMemoryDebugger::Shutdown();
  // The callback gets the whole configured memory, not the 128-byte allocation made inside it.
  EXPECT_EQ(ReleaseCount::count, 1);
  EXPECT_EQ(ReleaseCount::block, memory.data());
  EXPECT_EQ(TLMemoryDebugger::GetOwnerBlock(), nullptr);
  EXPECT_EQ(TLMemoryDebugger::GetUserCount(), 0u);
  EXPECT_FALSE(static_cast<DebugHeap*>(heap)->GetDebugHeap().IsInitialized());

  // Once: a second shutdown finds nothing held and releases nothing.
  TLMemoryDebugger::Shutdown();
  // The count would be 2 if Shutdown did not forget the owner's block.
  EXPECT_EQ(ReleaseCount::count, 1);
  EXPECT_EQ(TLMemoryDebugger::GetUserCount(), 0u);
}

// Writes to stderr because that is the stream a death test compares with its pattern.
void ReleaseAndSay(void*) { std::fprintf(stderr, "released\n"); }

TEST(MemoryDebuggerDeathTest, ABlockStillHeldAtProcessExitIsReleasedOnce) {
  // The child never calls Shutdown, and std::exit does not unwind the stack, so the release has to
  // come from work done at process exit. The anchored pattern accepts exactly one line, so a
  // second release would fail the test.
  EXPECT_EXIT(
      {
        static Block memory(8192);
        TLMemoryDebuggerConfiguration configuration;
        configuration.block = memory.data();
        configuration.blockSize = memory.size;
        configuration.releaseCallback = ReleaseAndSay;
        GetMemoryDebuggerMemorySource(&configuration);
        TLMemoryDebugger::SetOwnerBlock(TLMemoryDebugger::GetHeap()->Allocate(64));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^released\n$");
}

TEST(MemoryDebugger, DisabledConfigurationAndExcludedHeaps) {
  TLMemoryDebuggerConfiguration configuration;
  // Both ways to the default configuration, asking for it and acquiring without one, must stop
  // with the same message.
  EXPECT_EQ(PanicText([&] { TLMemoryDebugger::GetDefaultConfiguration(&configuration); }),
            "Logical error. Default memory debugger configuration called while it is disabled.");
  EXPECT_EQ(PanicText([&] { TLMemoryDebugger::Acquire(); }),
            "Logical error. Default memory debugger configuration called while it is disabled.");
  TLMemoryDebuggerConfiguration noBlock;
  // A size without a block is an error, not a request for run-time mode.
  noBlock.blockSize = 64;
  EXPECT_EQ(PanicText([&] { GetMemoryDebuggerMemorySource(&noBlock); }),
            "GetMemoryDebuggerMemorySource() returned NULL buffer.");
  // The ids 1026 to 1028 are excluded; 1025 lies just below that range and checks its lower edge.
  const struct {
    tl_int32 id;
    bool excluded;
  } cases[] = {{1025, false}, {1026, true}, {1027, true}, {1028, true}, {2048, false}, {4096, false}, {0, false}};
  for (const auto& c : cases) EXPECT_EQ(TLMemoryDebugger::IsExcludedHeap(c.id), c.excluded) << c.id;
}

}  // namespace
