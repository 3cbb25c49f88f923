/*
 * Checks the game's heaps, the creator that builds them in static storage, the allocator that
 * mixes two heaps, the debug output stream, and the memory manager with its debug page. Ownership
 * is mostly proved by address: TLFindHeapOfBuffer must name the expected heap for a block or for
 * the edge of a buffer. Where a parent heap is needed, RecordingSource takes its place, notes each
 * size and alignment asked for, and can refuse to give memory. Page entries are driven through
 * Update and read back through a draw object that stores lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Sys/MemMan.h"

namespace NS_ZARN {
namespace memmantest {

// Addresses are compared as integers, which allows remainders and an order between blocks that do
// not belong to one array.
std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// One row of the heap table: the game heap, the static heap behind it.
struct HeapRow {
  const char* name;
  TLKR::TLAllocator* heap;
  // Must be the very object that the game's global pointer holds, not just an equal heap.
  TLKR::TLAllocator* staticAllocator;
  // A function and not a pointer, because the heap has no buffer yet when the table is filled.
  void* (*buffer)();
  tl_uint32 size;
  tl_uint32 alignment;
  // Whether back allocations are expected from the far end of the buffer; for the other heaps the
  // test asks only that they succeed.
  bool twoEnded;
};

template <class H>
void* BufferOf() {
  // Null as long as the heap has not been created.
  return H::Exists() ? H::GetInstance()->GetBuffer() : nullptr;
}

template <class H>
HeapRow Row(const char* name, TLKR::TLAllocator* heap, tl_uint32 size, tl_uint32 alignment, bool twoEnded) {
  return {name, heap, H::GetAllocator(), &BufferOf<H>, size, alignment, twoEnded};
}

TEST(MemManHeapsTest, EveryGameHeapIsItsStaticHeapWithTheTableSize) {
  // ZARNNET, SERVER, NETWORK and WLSYS name the same heap type, so these four rows check one heap
  // of 0x400000 bytes under four names.
  const HeapRow rows[] = {
      Row<TLKR::TLGameHeap0>("MAIN", g_heapMain, 0x8000000, 8, true),
      Row<TLKR::TLGameHeap1>("INGAME", g_heapInGame, 0x120000, 2, false),
      Row<TLKR::TLGameHeap2>("HGSYS", g_heapHgSys, 0xF00000, 8, false),
      Row<TLKR::TLGameHeap3>("HAVOK", g_heapHavok, 0x2000000, 8, true),
      Row<TLKR::TLGameHeap4>("VC", g_heapVc, 0x290000, 2, true),
      Row<TLKR::TLGameHeap5>("QFX", g_heapQfx, 0xA20000, 2, true),
      Row<TLKR::TLGameHeap6>("MENU", g_heapMenu, 0x200000, 8, false),
      Row<TLKR::TLGameHeap7>("ZARNNET", g_heapZarnNet, 0x400000, 8, false),
      Row<TLKR::TLGameHeap7>("SERVER", g_heapServer, 0x400000, 8, false),
      Row<TLKR::TLGameHeap7>("NETWORK", g_heapNetwork, 0x400000, 8, false),
      Row<TLKR::TLGameHeap7>("WLSYS", g_heapWlSys, 0x400000, 8, false),
      Row<TLKR::TLGameHeap11>("LUA", g_heapLua, 0x280000, 2, false),
      Row<TLKR::TLGameHeap12>("CORERES", g_heapCoreRes, 0x980000, 2, false),
      Row<TLKR::TLGameHeap13>("TEMP", g_heapTemp, 0xE0000, 2, true),
      Row<TLKR::TLGameHeap14>("DEBUG", g_heapDebug, 0x200000, 2, false),
  };
  for (const HeapRow& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(row.staticAllocator, row.heap);
    // Has to come before row.buffer(), which answers null until the heap exists.
    void* front = row.heap->Allocate(64);
    ASSERT_NE(nullptr, front) << "the first allocation creates the heap";
    char* buffer = static_cast<char*>(row.buffer());
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(0u, Addr(buffer) % row.alignment);
    // The whole block of the table's size, and no more, belongs to the heap.
    EXPECT_EQ(row.heap, TLFindHeapOfBuffer(buffer));
    // The last byte, at size - 1, still belongs to the heap and the byte at size does not, so a
    // block of another size would fail one of the two checks.
    EXPECT_EQ(row.heap, TLFindHeapOfBuffer(buffer + row.size - 1));
    EXPECT_NE(row.heap, TLFindHeapOfBuffer(buffer + row.size));
    EXPECT_EQ(row.heap, TLFindHeapOfBuffer(front));
    void* back = row.heap->BackAllocate(64);
    ASSERT_NE(nullptr, back);
    if (row.twoEnded) {
      // For MAIN, with 0x8000000 bytes, the back block must lie above buffer + 0x4000000.
      EXPECT_GT(Addr(back), Addr(buffer) + row.size / 2) << "back blocks come from the far end";
    }
    row.heap->BackFree(back);
    row.heap->Free(front);
  }
}

TEST(MemManHeapsTest, NetworkHeapsShareTheZarnNetHeap) {
  void* a = g_heapServer->Allocate(32);
  void* b = g_heapNetwork->Allocate(32);
  void* c = g_heapWlSys->Allocate(32);
  // The lookup by address returns the ZARNNET pointer for blocks taken through the other three
  // names.
  for (void* p : {a, b, c}) EXPECT_EQ(g_heapZarnNet, TLFindHeapOfBuffer(p));
  EXPECT_EQ(7, g_heapWlSys->GetHeapId());
  // Takes just the block, with no heap named: the owner is found from the address.
  for (void* p : {a, b, c}) TLDeallocate(p);
}

// A heap type with the shape the creator needs, whose set-up answers as told.
struct CreatorProbeHeap {
  static constexpr tl_uint32 kSize = 4096;
  // Static, because the creator makes the heap object itself and a test cannot reach that object
  // before Initialize runs.
  static inline bool setupAnswer = true;
  bool Initialize(void* buffer) {
    // Noted before answering, so the block can still be found and freed after a set-up that fails.
    seen = buffer;
    return setupAnswer;
  }
  void* seen = nullptr;
};

// Hands out blocks of the run-time heap, or none, and records the requests.
class RecordingSource : public TLKR::TLAllocator {
 public:
  // With give false each request is still recorded but gets null, which plays a parent heap that
  // is out of memory. Apart from the two front allocations and Free, the methods are stubs.
  explicit RecordingSource(bool give) : give_(give) {}
  tl_int32 GetHeapId() override { return -5; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0; }
  tl_uint32 GetSize() override { return 0; }
  tl_uint32 GetFreeBytes() override { return 0; }
  tl_uint32 GetLargestFreeBlock() override { return 0; }
  tl_uint32 CountBlocksInUse() override { return 0; }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  void* Allocate(tl_size size) override { return AllocateAligned(size, 0); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    sizes.push_back(size);
    alignments.push_back(alignment);
    // A plain Allocate is recorded with alignment 0, and the block is then taken with alignment 8.
    return give_ ? TLGetRuntimeHeap()->AllocateAligned(size, alignment ? alignment : 8) : nullptr;
  }
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void Free(void* block) override { TLGetRuntimeHeap()->Free(block); }
  void FreeAll() override {}
  void* BackAllocate(tl_size) override { return nullptr; }
  void* BackAllocateAligned(tl_size, tl_size) override { return nullptr; }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void*) override {}
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return false; }
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) override { return false; }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void*) override { return nullptr; }
  void FillBlock(void*, const void*, tl_uint32) override {}
  std::vector<tl_size> sizes;
  std::vector<tl_size> alignments;

 private:
  bool give_;
};

TEST(MemManHeapsTest, CreatorTakesTheBlockAndPanicsWhenTheStrategyFails) {
  RecordingSource none(false);
  // The request must have been made, once and with the type's kSize of 4096, before the creator
  // gives up and returns null.
  EXPECT_EQ(nullptr, MemManCreateStaticHeap<CreatorProbeHeap>(&none, 8, 429)) << "no block, no heap";
  ASSERT_EQ(1u, none.sizes.size());
  EXPECT_EQ(4096u, none.sizes[0]);
  EXPECT_EQ(8u, none.alignments[0]);

  RecordingSource some(true);
  CreatorProbeHeap::setupAnswer = true;
  CreatorProbeHeap* heap = MemManCreateStaticHeap<CreatorProbeHeap>(&some, 2, 616);
  ASSERT_NE(nullptr, heap);
  EXPECT_EQ(2u, some.alignments[0]);
  ASSERT_NE(nullptr, heap->seen);
  // The heap type does not free its block, so the test hands it back.
  some.Free(heap->seen);

  CreatorProbeHeap::setupAnswer = false;
  // The failing call throws and returns no heap. Its block is read through the pointer from the
  // earlier successful call, and has to be freed here too.
  void* block = nullptr;
  try {
    MemManCreateStaticHeap<CreatorProbeHeap>(&some, 2, 707);
    ADD_FAILURE() << "no panic";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("TLStaticHeap can not recover from failure of strategy initialization.", e.what());
    block = heap->seen;  // the same static storage
  }
  some.Free(block);
  // The answer is shared by the whole program, so it is put back for later users of the type.
  CreatorProbeHeap::setupAnswer = true;
}

TEST(MemManHeapsTest, SystemHeapHasTheStaticBlock) {
  void* buffer = nullptr;
  tl_uint32 size = 0;
  tl_uint32 alignment = 0;
  TLSystemHeapBufferHook(&buffer, &size, &alignment);
  EXPECT_EQ(0x100000u, size);  // twice the 32-bit block: the registries' records hold pointers
  EXPECT_EQ(128u, alignment);
  EXPECT_EQ(0u, Addr(buffer) % 128);
  TLKR::TLAllocator* system = TLKR::TLHeapManager::GetInstance()->GetSystemHeapAllocator();
  // An address inside the block, 0x40000 of its 0x100000 bytes in, must be traced to the system
  // heap.
  EXPECT_EQ(system, TLFindHeapOfBuffer(static_cast<char*>(buffer) + 0x40000));
  EXPECT_EQ(2048, system->GetHeapId());
}

TEST(MemManHeapsTest, TemporaryHeapsLiveAtTheBackOfHeap13) {
  EXPECT_EQ(GetTempBackAllocator(), TLTemporaryHeapParentHook());
  void* blocks[3] = {};
  std::vector<std::thread> threads;
  for (void*& block : blocks) {
    // Each thread writes its own array element, and the elements are read after the joins, so no
    // lock is needed.
    threads.emplace_back([&block] {
      block = TLGetTemporaryHeap()->Allocate(40);
      // Called on the thread that used the temporary heap, before that thread ends.
      TLKR::TLTemporaryHeap::Destroy();
    });
  }
  for (std::thread& t : threads) t.join();
  char* buffer = static_cast<char*>(TLGetGameHeapC()->GetBuffer());
  // The temporary heaps are gone by now, so the pointers serve as addresses only and must not be
  // read through.
  for (void* block : blocks) {
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(g_heapTemp, TLFindHeapOfBuffer(block));
    // Beyond the middle of the buffer, which shows that the temporary heaps were taken from its
    // back end.
    EXPECT_GT(Addr(block), Addr(buffer) + TLKR::TLGameHeap13::kSize / 2);
  }
}

TEST(MemManHeapsTest, VcOrMainAllocatorAsksTheSoundHeapAndAllocatesFromMain) {
  VcOrMainAllocator& vc = g_vcOrMainAllocator;
  // Held during the queries, so that the block count and block size have a real block to report.
  void* sound = g_heapVc->Allocate(100);
  EXPECT_EQ(4, vc.GetHeapId());
  EXPECT_EQ(-1, vc.GetReservedId());
  EXPECT_EQ(g_heapVc->GetSize(), vc.GetSize());
  EXPECT_EQ(g_heapVc->GetFreeBytes(), vc.GetFreeBytes());
  EXPECT_EQ(g_heapVc->GetLargestFreeBlock(), vc.GetLargestFreeBlock());
  EXPECT_EQ(g_heapVc->CountBlocksInUse(), vc.CountBlocksInUse());
  EXPECT_EQ(g_heapVc->GetBlockSize(sound), vc.GetBlockSize(sound));
  EXPECT_EQ(g_heapVc->GetCapabilities(1), vc.GetCapabilities(1));
  TLDeallocate(sound);

  // Each of the four ways to allocate must end in the MAIN heap; entries 1 and 3 are the ones that
  // ask for alignment 64.
  void* blocks[] = {vc.Allocate(48), vc.AllocateAligned(48, 64), vc.BackAllocate(48), vc.BackAllocateAligned(48, 64)};
  for (void* block : blocks) {
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(g_heapMain, TLFindHeapOfBuffer(block));
  }
  EXPECT_EQ(0u, Addr(blocks[1]) % 64);
  EXPECT_EQ(0u, Addr(blocks[3]) % 64);
  // Given back to MAIN directly, because Free on the mixed allocator panics.
  for (void* block : blocks) g_heapMain->Free(block);

  char scratch[16] = {};
  TLKR::TLHeapBlockInfo info;
  // Each call is wrapped so that its panic can be caught and its text compared; the name tells
  // which one failed.
  const std::vector<std::pair<const char*, std::function<void()>>> unsupported = {
      {"Reallocate", [&] { vc.Reallocate(scratch, 8); }},
      {"ReallocateAligned", [&] { vc.ReallocateAligned(scratch, 8, 8); }},
      {"Free", [&] { vc.Free(scratch); }},
      {"FreeAll", [&] { vc.FreeAll(); }},
      {"BackReallocate", [&] { vc.BackReallocate(scratch, 8); }},
      {"BackReallocateAligned", [&] { vc.BackReallocateAligned(scratch, 8, 8); }},
      {"BackFree", [&] { vc.BackFree(scratch); }},
      {"CheckHeap", [&] { vc.CheckHeap(); }},
      {"IsValidBlock", [&] { vc.IsValidBlock(scratch); }},
      {"WalkBlocks", [&] { vc.WalkBlocks(&info); }},
      {"Lock", [&] { vc.Lock(); }},
      {"Unlock", [&] { vc.Unlock(); }},
      {"VerifyBlock", [&] { vc.VerifyBlock(scratch); }},
      {"FillBlock", [&] { vc.FillBlock(scratch, "ab", 2); }},
  };
  for (const auto& [name, call] : unsupported) EXPECT_EQ("非対応", gwtest::PanicText(call)) << name;
}

TEST(MemManHeapsTest, ZarnCoutHandsEveryBlockToTheDebuggerOutput) {
  // A long text must arrive complete and in order, however many pieces the stream splits it into.
  const std::string longText(1500, 'x');
  testing::internal::CaptureStderr();
  ZarnCout << "heap " << 42 << '\n';
  ZarnCout << longText;
  // Characters may still wait in the stream's buffer, so they are pushed out before the captured
  // text is read.
  ZarnCout.flush();
  EXPECT_EQ("heap 42\n" + longText, testing::internal::GetCapturedStderr());
}

// ---- the memory manager

class MemManLineDraw : public DbgMenuDraw {
 public:
  // Keeps the text of printed lines and ignores the rest of the drawing. PrintLine goes through
  // PrintLineAt, so both ways of printing end up in the same list.
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  void PrintLine(const tl_wchar* text) override { PrintLineAt(0, 0, text); }
  tl_int32 GetVisibleRows() override { return 4; }
  std::vector<std::u16string> lines;
};

// Draws with a fresh object and returns the last line, or an empty text when the item printed
// nothing.
std::u16string MemManItemLine(DbgMenuItem* item) {
  MemManLineDraw draw;
  item->Draw(draw, 0);
  return draw.lines.empty() ? u"" : draw.lines.back();
}

std::u16string MemManTitle(DbgMenuItem* item) {
  DbgMenuString text;
  static_cast<DbgMenuNode*>(item)->GetText(text);
  return std::u16string(text.c_str(), text.size());
}

TEST(MemManTest, LocalHeapTakesBackItsBlocksByAddress) {
  // Declared before the manager and so destroyed after it: the source has to outlive the heap that
  // was made from its block.
  RecordingSource source(true);
  MemMan memMan(&source);
  ASSERT_EQ(1u, source.sizes.size());
  EXPECT_EQ(0x1800000u, source.sizes[0]);
  EXPECT_EQ(128u, source.alignments[0]);
  TLKR::TLAllocator* local = memMan.GetLocalHeap();
  ASSERT_NE(nullptr, local);
  // The heap's own records come out of the block, so the usable size may fall short of 0x1800000,
  // but by less than 4096 bytes.
  EXPECT_GT(local->GetSize(), 0x1800000u - 4096);
  EXPECT_LE(local->GetSize(), 0x1800000u);
  const tl_uint32 freeBefore = local->GetFreeBytes();
  void* block = local->Allocate(1000);
  // Taken from the other end of the same heap, hence the higher address. The lookup names the
  // local heap for both blocks, so TLDeallocate can return either one, and the free bytes must
  // come back to the starting value.
  void* back = memMan.GetLocalBackAllocator()->Allocate(1000);
  ASSERT_NE(nullptr, block);
  ASSERT_NE(nullptr, back);
  EXPECT_GT(Addr(back), Addr(block));
  EXPECT_EQ(local, TLFindHeapOfBuffer(block));
  EXPECT_EQ(local, TLFindHeapOfBuffer(back));
  TLDeallocate(block);
  TLDeallocate(back);
  EXPECT_EQ(freeBefore, local->GetFreeBytes());
}

TEST(MemManTest, NoBlockNoLocalHeap) {
  RecordingSource none(false);
  MemMan memMan(&none);
  EXPECT_EQ(nullptr, memMan.GetLocalHeap());
  EXPECT_EQ(nullptr, memMan.GetLocalBackAllocator());
  EXPECT_EQ(nullptr, memMan.GetKindAllocator(MemMan::kLocalKind));
  // The report settings have their starting values even when no local heap could be made.
  EXPECT_EQ(1, memMan.GetReportConfig(3));
  EXPECT_EQ(0, memMan.GetReportConfig(0));
}

TEST(MemManTest, PageListsTheKindsWithTheirReportLines) {
  DbgMenuStaticLabelNode root(u"root");  // outlives the memory manager, which takes its page out
  RecordingSource source(true);
  MemMan memMan(&source);
  memMan.BuildDebugPage(nullptr);
  EXPECT_EQ(nullptr, memMan.GetDebugNode()) << "no root, no page";

  memMan.BuildDebugPage(&root);
  DbgMenuItemNode* page = memMan.GetDebugNode();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(u"MEM MAN", MemManTitle(page));
  const std::u16string mainNames[] = {u"LOCAL", u"HAVOK", u"INGAME", u"CORERES", u"HGSYS", u"VC",
                                      u"QFX",   u"MENU",  u"LUA",    u"DEBUG",   u"TL_RUNTIME"};
  // Eleven heap lines, then "Other" at index 11 and "ReportConfig" at index 12.
  ASSERT_EQ(13u, page->GetChildCount());
  for (size_t i = 0; i < 11; ++i) {
    const std::u16string line = MemManItemLine(page->GetChild(i));
    // Position 0 means that the line begins with the heap's name; the numbers after it vary and
    // are not compared here.
    EXPECT_EQ(0u, line.find(mainNames[i] + u"> FREE:")) << i;
  }
  auto* other = static_cast<DbgMenuItemNode*>(page->GetChild(11));
  auto* config = static_cast<DbgMenuItemNode*>(page->GetChild(12));
  EXPECT_EQ(u"Other", MemManTitle(other));
  EXPECT_EQ(u"ReportConfig", MemManTitle(config));
  const std::u16string otherNames[] = {u"TEMP", u"TL_SYSTEM", u"ZARNNET", u"VC_SYSTEM", u"VC_WAVE", u"VC_SOUND"};
  ASSERT_EQ(6u, other->GetChildCount());
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(0u, MemManItemLine(other->GetChild(i)).find(otherNames[i] + u"> ")) << i;
  EXPECT_EQ(4u, config->GetChildCount());

  // The whole line of the local heap, from its own numbers.
  TLKR::TLAllocator* local = memMan.GetLocalHeap();
  // The one block in this heap, which is why the expected line has 1 for NUM.
  void* block = local->Allocate(5000);
  tl_wchar expected[200];
  const tl_uint32 total = local->GetSize();
  const tl_uint32 free = local->GetFreeBytes();
  // The limit of 199 leaves room for the terminator in the 200 characters.
  TLFormatWUnchecked(expected, 199, u"LOCAL> FREE:%d/%d[%0.1f%%]  MAX:%d  NUM:%d  ID:%d", static_cast<tl_int32>(free),
                     static_cast<tl_int32>(total), 100.0 * free / total,
                     static_cast<tl_int32>(local->GetLargestFreeBlock()), 1, local->GetHeapId());
  EXPECT_EQ(std::u16string(expected), MemManItemLine(page->GetChild(0)));
  TLDeallocate(block);
}

TEST(MemManTest, ConfigValuesStayInRangeAndConfirmDumps) {
  DbgMenuStaticLabelNode root(u"root");
  RecordingSource source(true);
  MemMan memMan(&source);
  memMan.BuildDebugPage(&root);
  auto* config = static_cast<DbgMenuItemNode*>(memMan.GetDebugNode()->GetChild(12));
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  DbgMenuInput down;
  down.flags = DbgMenuInput::kDecrease;
  const tl_int32 maxima[] = {3, 4, 1, 6};
  for (tl_int32 n = 0; n < 4; ++n) {
    // Ten steps are more than the largest maximum, 6, so the value must stop at its end; the ten
    // steps down must likewise stop at 0.
    for (int i = 0; i < 10; ++i) config->GetChild(n)->Update(up, 0);
    EXPECT_EQ(maxima[n], memMan.GetReportConfig(n));
    for (int i = 0; i < 10; ++i) config->GetChild(n)->Update(down, 0);
    EXPECT_EQ(0, memMan.GetReportConfig(n));
  }

  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  // Gives the dump a used block to list. The loop above has left the four settings at 0, so the
  // dumps are made with those values.
  void* block = memMan.GetLocalHeap()->Allocate(300);
  testing::internal::CaptureStderr();
  memMan.GetDebugNode()->GetChild(0)->Update(decide, 0);  // LOCAL dumps
  memMan.GetDebugNode()->GetChild(2)->Update(decide, 0);  // INGAME does not
  const std::string dump = testing::internal::GetCapturedStderr();
  // The text must begin with the header for LOCAL, whose id is -100; the header for INGAME, id 1,
  // must not appear.
  EXPECT_EQ(0u, dump.find("[MemMan] -100 heap report\n"));
  EXPECT_NE(std::string::npos, dump.find(" used\n"));
  EXPECT_EQ(std::string::npos, dump.find("[MemMan] 1 heap report"));
  TLDeallocate(block);
}

}  // namespace memmantest
}  // namespace NS_ZARN
