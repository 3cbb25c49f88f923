// What the sound library gives the sound kit (memory and file callbacks, the thread
// guard), the event-name hash and the listener record.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodCallback.h"
#include "ApplicationLibrary/Vellacord_fmod/VCHash.h"
#include "ApplicationLibrary/Vellacord_fmod/VCListener.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Sound/SoundKit.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace {

using namespace TLVC;

// The runtime with a kit heap (and so pools 0 and 1 and the fixed-block pools); the
// other heaps absent unless a test sets them.
class KitMemoryTest : public ::testing::Test {
 protected:
  // SetKitHeap makes the pools again for each test, since TearDown releases them; a block still
  // held when the test ends would lose its pool.
  void SetUp() override {
    rt = VCRuntime::GetInstance();
    rt->SetKitHeap(TLGetDefaultHeap());
  }
  void TearDown() override { rt->ReleasePools(); }
  // What the kit does with a block it gets: its payload size in word 0.
  static void* KitBlock(unsigned int size, FMOD_MEMORY_TYPE type) {
    // The size must be at least 16, because the 16-byte header is taken off without a check and a
    // smaller size would wrap. A request of 100 records a payload of 84.
    void* block = VCFmodAllocate(size, type);
    if (block) {
      tl_uint32 payload = size - 16;
      std::memcpy(block, &payload, 4);
    }
    return block;
  }
  // The type is in the last word of the 16-byte header, and only its low 24 bits count, so the top
  // byte is masked off. The word is copied out with memcpy because the block is raw memory.
  static tl_uint32 TypeOf(const void* block) {
    tl_uint32 word;
    std::memcpy(&word, static_cast<const char*>(block) + 12, 4);
    return word & 0xFFFFFF;
  }
  VCRuntime* rt = nullptr;
};

// The pool getter is held as a member pointer, so the same steps run over both block sizes. Type 0
// carries no route of its own here; the size alone (336 or 624) picks the fixed pool.
TEST_F(KitMemoryTest, FixedSizeBlocksComeFromAndReturnToTheirPools) {
  struct Case {
    unsigned int size;
    TLKR::TLFastFixedAllocator* (VCRuntime::*pool)() const;
  } cases[] = {{336, &VCRuntime::GetFixedPool336}, {624, &VCRuntime::GetFixedPool624}};
  for (const Case& c : cases) {
    // A block kept out keeps the pool's chunk alive (an empty chunk goes back at once).
    void* keeper = (rt->*c.pool)()->Allocate();
    void* block = KitBlock(c.size, 0);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, TypeOf(block));
    VCFmodFree(block, 0);
    // The pool hands the freed block out again first.
    void* again = (rt->*c.pool)()->Allocate();
    // An equal address shows both halves of the route: the block was taken from this pool and
    // VCFmodFree gave it back to the same one, although the free is told only type 0.
    EXPECT_EQ(block, again) << c.size;
    (rt->*c.pool)()->Free(again);
    (rt->*c.pool)()->Free(keeper);
  }
  // A size of 100 matches neither fixed pool, and the non-zero type must be readable from the
  // header afterwards, because a later free or reallocation goes by it.
  void* other = KitBlock(100, 0x200000);
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(0x200000u, TypeOf(other));
  VCFmodFree(other, 0);
}

// Two kinds of failure are kept apart: type 0x4 has no route and returns null quietly, while type
// 0x100000 has a route whose heap is absent and panics. The panic text gives the type in decimal,
// 0x100000 being 1048576.
TEST_F(KitMemoryTest, TypesWithoutARouteGiveNullAndMissingHeapsPanic) {
  EXPECT_EQ(nullptr, VCFmodAllocate(64, 0x4));
  std::string text = gwtest::PanicText([] { VCFmodAllocate(64, 0x100000); });
  EXPECT_EQ("FMODのCallback内でメモリ確保に失敗しました。type:1048576  HeapId: 0 allocSize: 64  FreeSize: 0    MaxFree: 0",
            text);
  // The stream heaps are absent: pool 0 serves.
  void* file = KitBlock(64, 0x1);
  ASSERT_NE(nullptr, file);
  EXPECT_EQ(1u, TypeOf(file));
  VCFmodFree(file, 0);
  // With the pools gone even type 0 and type 0x2 have nothing left to serve them, so both panic.
  // TearDown releases the pools once more, so ReleasePools has to bear a second call.
  rt->ReleasePools();
  EXPECT_NE(gwtest::kNoPanic, gwtest::PanicText([] { VCFmodAllocate(64, 0); }));
  EXPECT_NE(gwtest::kNoPanic, gwtest::PanicText([] { VCFmodAllocate(64, 0x2); }));
}

// The default heap serves as the physical heap, so the alignment seen has to come from the request
// and not from a special heap.
TEST_F(KitMemoryTest, PhysicalTypesUseThePhysicalHeapAlignedTo2048) {
  rt->SetPhysicalHeap(TLGetDefaultHeap());
  void* block = KitBlock(4096, 0x400000);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 2048);
  EXPECT_EQ(0x400000u, TypeOf(block));
  // The call passes type 0 for a block of type 0x400000. The result is still aligned to 2048, so
  // the route was chosen from the header and not from the argument.
  void* bigger = VCFmodReallocate(block, 8192, 0);
  ASSERT_NE(nullptr, bigger);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(bigger) % 2048);
  VCFmodFree(bigger, 0);
}

TEST_F(KitMemoryTest, PoolReallocationCopiesThePayloadAndHeaderAtMostTheNewSize) {
  void* block = KitBlock(100, 0);
  ASSERT_NE(nullptr, block);
  // Filling starts at byte 16 to leave the header intact; overwriting it would destroy the payload
  // size and type that the reallocation reads.
  for (int i = 16; i < 100; ++i) static_cast<unsigned char*>(block)[i] = static_cast<unsigned char>(i);
  // Smaller: 60 bytes are copied (a copy of all 100 would overrun the new block).
  void* smaller = VCFmodReallocate(block, 60, 0x1234);
  ASSERT_NE(nullptr, smaller);
  EXPECT_EQ(0u, TypeOf(smaller)) << "the type comes from the block";
  for (int i = 16; i < 60; ++i) ASSERT_EQ(i, static_cast<unsigned char*>(smaller)[i]);
  // The kit's part is played by hand again: a 60-byte block has a payload of 60 - 16 = 44. With
  // the old 84 in word 0 the next reallocation would take the block to be 100 bytes long and read
  // past its end.
  tl_uint32 payload = 44;
  std::memcpy(smaller, &payload, 4);
  // Growing copies only what the old block held, 44 + 16 = 60 bytes, so the bytes from 60 to 499
  // have no defined content and are not compared.
  void* larger = VCFmodReallocate(smaller, 500, 0);
  ASSERT_NE(nullptr, larger);
  for (int i = 16; i < 60; ++i) ASSERT_EQ(i, static_cast<unsigned char*>(larger)[i]);
  payload = 484;
  std::memcpy(larger, &payload, 4);
  VCFmodFree(larger, 0);
  // Unknown non-zero types reallocate to nothing.
  void* odd = KitBlock(64, 0x200000);
  // The header is altered in place to a type without a reallocation route. The null result leaves
  // the old block allocated and still owned by the caller.
  tl_uint32 word = 0x8;
  std::memcpy(static_cast<char*>(odd) + 12, &word, 4);
  EXPECT_EQ(nullptr, VCFmodReallocate(odd, 128, 0));
  // The true type goes back before the free, since VCFmodFree is passed 0 and finds the block's
  // route through the header.
  word = 0x200000;
  std::memcpy(static_cast<char*>(odd) + 12, &word, 4);
  VCFmodFree(odd, 0);
}

// The size is set before the thread starts because the guard applies it on that thread. All checks
// of the heap run inside the thread, as a temporary heap belongs to the thread that asks for it;
// the results are carried out in plain variables.
TEST_F(KitMemoryTest, ForeignThreadGetsTheConfiguredTemporaryHeapAndGivesItBack) {
  rt->GetSettings().Set(u"FMODThreadTempHeapSize", u"8164");
  tl_uint32 during = 0, after = 0;
  bool heapDuring = false, heapAfter = true;
  std::thread foreign([&] {
    void* block = nullptr;
    {
      VCFmodThreadGuard guard;
      during = TLGetTemporaryHeap()->GetSize();
      block = TLGetTemporaryHeap()->Allocate(64);
      heapDuring = TLKR::TLTemporaryHeap::IsInThreadHeap(block);
    }
    // The heap went back with the guard: the block is in no heap of the thread now,
    // and the next heap has the default size again.
    heapAfter = TLKR::TLTemporaryHeap::IsInThreadHeap(block);
    after = TLGetTemporaryHeap()->GetSize();
    // A std::thread knows nothing of the library's own clean-up, so the thread runs it itself; the
    // line above has just made it a temporary heap of the default size.
    TLThreadExitCleanup();
  });
  // The join comes before the results are read: the thread writes them through references to this
  // function's locals.
  foreign.join();
  // The settings belong to the shared runtime and this fixture's TearDown does not clear them, so
  // the changed size would otherwise reach later tests.
  rt->GetSettings().Set(u"FMODThreadTempHeapSize", u"8192");
  EXPECT_EQ(8164u - TLKR::TLTemporaryHeap::kHeaderSize, during);
  EXPECT_TRUE(heapDuring);
  EXPECT_FALSE(heapAfter);
  EXPECT_EQ(TLKR::TLTemporaryHeap::kDefaultSize - TLKR::TLTemporaryHeap::kHeaderSize, after);
}

// ---- file callbacks

class FakeHost : public VCFmodCallbackHost {
 public:
  // A return of 1 means the path was replaced and is to be opened as given; 0 leaves the kit's
  // name in force. The name is recorded in both cases.
  tl_uint8 CallFileNameCallback(const char* name, TLIO::TLWString& path) override {
    names.push_back(name);
    if (!rewrite.empty()) {
      path = TLIO::TLMakeWString(rewrite.c_str(), TLGetDefaultHeap());
      return 1;
    }
    return 0;
  }
  bool IsFmodLoaderDisabled() override { return loaderDisabled; }
  bool HasWaveBankFile(const char* name) override {
    // The question is recorded before it is answered, so refused names can be checked too.
    asked.push_back(name);
    return waveBanks.count(name) != 0;
  }
  // The list borrows the records and never deletes them; it only shows which files are open at the
  // moment.
  void AddOpenFile(VCFmodFileRecord* record) override { open.push_back(record); }
  // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B. A
  // record that is not in the list changes nothing.
  void RemoveOpenFile(VCFmodFileRecord* record) override {
    for (size_t i = 0; i < open.size(); ++i) {
      if (open[i] == record) {
        open[i] = open.back();
        open.pop_back();
        return;
      }
    }
  }

  std::vector<std::string> names, asked;
  std::set<std::string> waveBanks;
  std::vector<VCFmodFileRecord*> open;
  std::u16string rewrite;
  bool loaderDisabled = false;
};

class KitFileTest : public KitMemoryTest {
 protected:
  // The host is registered only after the base has made the pools, and TearDown undoes this in
  // reverse, so no callback can reach the host once the fixture is destroyed.
  void SetUp() override {
    KitMemoryTest::SetUp();
    VCSetFmodCallbackHost(&host);
    gwtest::WriteFile(scratch.Path("short.fsb"), "0123456789");
  }
  void TearDown() override {
    VCSetFmodCallbackHost(nullptr);
    KitMemoryTest::TearDown();
  }
  std::string Narrow(const std::u16string& z) { return gwtest::Narrow(z.c_str()); }

  FakeHost host;
  gwtest::ScratchFolder scratch{"gw-sound-callbacks"};
};

TEST_F(KitFileTest, MemoryImageOpensARecordThatReadsOnlyTheImage) {
  // The zero after "FEV1" is part of the data, so the length cannot come from strlen. The nine
  // bytes passed as the size end after "abcd"; "efgh" lies behind the image and must never be
  // read.
  const char image[] = "FEV1\0abcdefgh";
  unsigned int size = 9;  // the kit passes the image's length
  void* handle = nullptr;
  ASSERT_EQ(FMOD_OK, VCFmodOpen(image, 0, &size, &handle, nullptr));
  EXPECT_EQ(9u, size);
  ASSERT_EQ(1u, host.open.size());
  char buffer[16] = {};
  unsigned int read = 0;
  // From position 5 of 9 a request for 16 bytes gives the 4 that remain and succeeds. Only a read
  // that starts at the end fails, and a seek to 10 is refused as past the end.
  ASSERT_EQ(FMOD_OK, VCFmodSeek(handle, 5, nullptr));
  ASSERT_EQ(FMOD_OK, VCFmodRead(handle, buffer, 16, &read, nullptr));
  EXPECT_EQ(4u, read);
  EXPECT_EQ(std::string("abcd"), std::string(buffer, 4));
  EXPECT_EQ(FMOD_ERR_FILE_BAD, VCFmodRead(handle, buffer, 1, &read, nullptr));
  EXPECT_EQ(FMOD_ERR_FILE_BAD, VCFmodSeek(handle, 10, nullptr));
  ASSERT_EQ(FMOD_OK, VCFmodClose(handle, nullptr));
  EXPECT_TRUE(host.open.empty());
  EXPECT_TRUE(host.names.empty()) << "an image is no file name";
}

TEST_F(KitFileTest, WithoutTheLoaderOnlyListedWaveBanksOpen) {
  host.loaderDisabled = true;
  std::string path = Narrow(scratch.Z("short.fsb"));
  unsigned int size = 0;
  void* handle = nullptr;
  // The file exists, but its name is not listed: refused before it is touched.
  EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, VCFmodOpen(path.c_str(), 0, &size, &handle, nullptr));
  // The host is asked for the last path component alone, not for the full path that was passed to
  // the open call.
  EXPECT_EQ(std::vector<std::string>{"short.fsb"}, host.asked);
  EXPECT_TRUE(host.open.empty());
  host.waveBanks.insert("short.fsb");
  ASSERT_EQ(FMOD_OK, VCFmodOpen(path.c_str(), 0, &size, &handle, nullptr));
  EXPECT_EQ(10u, size);
  VCFmodClose(handle, nullptr);
  // Both separators count, also mixed in one path, and a bare name is its own component. None of
  // these files needs to exist, since "c.fsb" is not listed and the open stops there.
  struct {
    const char* name;
    const char* component;
  } names[] = {{"a\\b\\c.fsb", "c.fsb"}, {"a/b/c.fsb", "c.fsb"}, {"a\\b/c.fsb", "c.fsb"}, {"c.fsb", "c.fsb"}};
  for (auto& n : names) {
    host.asked.clear();
    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, VCFmodOpen(n.name, 0, &size, &handle, nullptr));
    EXPECT_EQ(std::vector<std::string>{n.component}, host.asked) << n.name;
  }
}

TEST_F(KitFileTest, ShortStreamReadGives22AndTheFileNameCallbackMayRewriteThePath) {
  host.rewrite = scratch.Z("short.fsb");
  host.loaderDisabled = true;  // the callback took the file: the list is not asked
  unsigned int size = 0;
  void* handle = nullptr;
  ASSERT_EQ(FMOD_OK, VCFmodOpen("sound:/nowhere/missing.fsb", 0, &size, &handle, nullptr));
  EXPECT_EQ(std::vector<std::string>{"sound:/nowhere/missing.fsb"}, host.names);
  EXPECT_TRUE(host.asked.empty());
  EXPECT_EQ(10u, size);
  char buffer[32];
  // A start value of 99 makes it visible whether the callback really writes the count.
  unsigned int read = 99;
  ASSERT_EQ(FMOD_OK, VCFmodRead(handle, buffer, 4, &read, nullptr));
  EXPECT_EQ(4u, read);
  EXPECT_EQ(std::string("0123"), std::string(buffer, 4));
  // Six of the ten bytes are left when 20 are asked for. Unlike a memory image, a file stream
  // treats the short read as an error and reports 0 bytes, not 6.
  EXPECT_EQ(FMOD_ERR_FILE_BAD, VCFmodRead(handle, buffer, 20, &read, nullptr));
  EXPECT_EQ(0u, read);
  // The seek sets the position anew after the failed read, so the next read does not depend on
  // where that one stopped.
  ASSERT_EQ(FMOD_OK, VCFmodSeek(handle, 8, nullptr));
  ASSERT_EQ(FMOD_OK, VCFmodRead(handle, buffer, 2, &read, nullptr));
  EXPECT_EQ(std::string("89"), std::string(buffer, 2));
  ASSERT_EQ(FMOD_OK, VCFmodClose(handle, nullptr));
  EXPECT_TRUE(host.open.empty());
  host.rewrite.clear();
  host.loaderDisabled = false;
  EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, VCFmodOpen(Narrow(scratch.Z("missing.fsb")).c_str(), 0, &size, &handle, nullptr));
}

TEST_F(KitFileTest, TheKitRunsOnTheLibrarysMemoryAndFiles) {
  // The callbacks must be in place before the event system is created, so that its allocations go
  // through them from the first block on.
  ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, VCFmodAllocate, VCFmodReallocate, VCFmodFree, FMOD_MEMORY_ALL));
  std::vector<uint8_t> bank = soundwrite::WriteSampleBank({soundwrite::MakeTone("tone", 1000, 0.1)});
  gwtest::WriteFile(scratch.Path("tones.fsb"), std::string(bank.begin(), bank.end()));
  std::vector<uint8_t> project;
  std::string error;
  ASSERT_TRUE(soundwrite::WriteEventProjectFromText("project p\nbank tones\nevent g/e bank=tones\n", &project, &error));
  FMOD::EventSystem* es = nullptr;
  ASSERT_EQ(FMOD_OK, FMOD_EventSystem_Create(&es));
  FMOD::System* sys = nullptr;
  es->getSystemObject(&sys);
  ASSERT_EQ(FMOD_OK, sys->setFileSystem(VCFmodOpen, VCFmodClose, VCFmodRead, VCFmodSeek, 2048));
  ASSERT_EQ(FMOD_OK, sys->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
  ASSERT_EQ(FMOD_OK, es->init(8, 0, nullptr));
  std::string bankPath = Narrow(scratch.Z("tones.fsb"));
  // Only the file name is cut off; the separator before it stays, since the kit puts the bank's
  // name behind the media path.
  std::string media = bankPath.substr(0, bankPath.size() - std::strlen("tones.fsb"));
  ASSERT_EQ(FMOD_OK, es->setMediaPath(media.c_str()));
  FMOD_EVENT_LOADINFO load{};
  load.size = 24;
  // A non-zero length tells the kit that the name argument of load points at a project image in
  // memory and not at a path.
  load.loadfrommemory_length = static_cast<unsigned int>(project.size());
  ASSERT_EQ(FMOD_OK, es->load(reinterpret_cast<const char*>(project.data()), &load, nullptr));
  FMOD::Event* e = nullptr;
  ASSERT_EQ(FMOD_OK, es->getEvent("p/g/e", FMOD_EVENT_DEFAULT, &e));
  ASSERT_EQ(FMOD_OK, e->start());
  ASSERT_EQ(FMOD_OK, sys->mixFrames(480));
  EXPECT_TRUE(host.open.empty()) << "every file was closed again";
  // The bank went through the file-name callback, the image did not.
  EXPECT_EQ(1u, host.names.size());
  ASSERT_EQ(FMOD_OK, es->release());
  // The count is taken after the release and before the callbacks are removed; a block still alive
  // then would later be freed by an allocator that did not make it.
  EXPECT_EQ(0u, FMOD_Memory_GetLiveBlocks());
  ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0));
}

// ---- event-name hash

class HashTest : public ::testing::Test {
 protected:
  // The heap is set before a test creates its hash. Each hash is a local of the test body, so it
  // is destroyed before TearDown takes the heap away.
  void SetUp() override { VCRuntime::GetInstance()->SetObjectHeap(TLGetDefaultHeap()); }
  void TearDown() override { VCRuntime::GetInstance()->SetObjectHeap(nullptr); }
};

TEST_F(HashTest, CreateOneGivesThreeNodesInOneBucket) {
  VCHash hash;
  EXPECT_FALSE(hash.Create(0));
  // A request for one entry is raised to three nodes, as there is one bucket for every three nodes
  // and a single node would give none.
  ASSERT_TRUE(hash.Create(1));
  EXPECT_EQ(3u, hash.GetCapacity());
  EXPECT_EQ(1u, hash.GetBucketCount());
  EXPECT_TRUE(hash.Insert("b", 1));
  EXPECT_TRUE(hash.Insert("a", 2));
  EXPECT_TRUE(hash.Insert("c", 3));
  EXPECT_FALSE(hash.Insert("d", 4));
  EXPECT_EQ(1u, hash.Find("b"));
  EXPECT_EQ(2u, hash.Find("a"));
  EXPECT_EQ(3u, hash.Find("c"));
  EXPECT_EQ(VCHash::kNotFound, hash.Find("d"));
}

TEST_F(HashTest, DuplicateIsRefusedAndTheFirstValueKept) {
  VCHash hash;
  ASSERT_TRUE(hash.Create(30));
  EXPECT_EQ(10u, hash.GetBucketCount());
  const std::string copy = "step";  // equal text at another address
  EXPECT_TRUE(hash.Insert("step", 7));
  EXPECT_FALSE(hash.Insert(copy.c_str(), 8));
  EXPECT_EQ(7u, hash.Find(copy.c_str()));
  EXPECT_EQ(1u, hash.GetCount());
}

TEST_F(HashTest, NameWhoseHeadHoldsAnotherBucketsOverflowIsFound) {
  VCHash hash;
  ASSERT_TRUE(hash.Create(6));  // buckets 0 and 1; the cursor starts at node 2
  ASSERT_EQ(2u, hash.GetBucketCount());
  // Names by bucket: the hash of one byte b is b mod 2.
  ASSERT_EQ(0u, hash.Hash("b"));
  ASSERT_EQ(1u, hash.Hash("a"));
  // Bucket 0 overflows through nodes 2, 3, 4, 5 and wraps to node 1: bucket 1's head.
  EXPECT_TRUE(hash.Insert("b", 10));
  EXPECT_TRUE(hash.Insert("d", 11));
  EXPECT_TRUE(hash.Insert("f", 12));
  EXPECT_TRUE(hash.Insert("h", 13));
  EXPECT_TRUE(hash.Insert("j", 14));
  EXPECT_TRUE(hash.Insert("l", 15));
  // Bucket 1's head now holds "l" of bucket 0; "a" of bucket 1 has no node left.
  EXPECT_FALSE(hash.Insert("a", 16));
  // The refused insert must leave the chains as they were, so all six names are looked up again,
  // including "l", which sits in another bucket's head.
  for (auto [name, value] : std::vector<std::pair<const char*, tl_uint32>>{
           {"b", 10}, {"d", 11}, {"f", 12}, {"h", 13}, {"j", 14}, {"l", 15}})
    EXPECT_EQ(value, hash.Find(name)) << name;

  VCHash mixed;
  ASSERT_TRUE(mixed.Create(9));  // buckets 0..2, free nodes 3..8
  ASSERT_EQ(0u, mixed.Hash("c"));
  ASSERT_EQ(1u, mixed.Hash("a"));
  // Seven more names of bucket 0: the overflow takes nodes 3..8, then wraps to node 1.
  for (const char* name : {"c", "f", "i", "l", "o", "r", "u", "x"}) ASSERT_TRUE(mixed.Insert(name, name[0]));
  // "a" hashes to bucket 1 whose head holds "x": it chains from there (into node 2), and
  // is found.
  ASSERT_TRUE(mixed.Insert("a", 'a'));
  // The search starts at node 1, meets "x" of bucket 0, compares the names and follows the link to
  // node 2. Stopping at a head that belongs to another bucket would lose "a".
  EXPECT_EQ(static_cast<tl_uint32>('a'), mixed.Find("a"));
  for (const char* name : {"c", "f", "i", "l", "o", "r", "u", "x"})
    EXPECT_EQ(static_cast<tl_uint32>(name[0]), mixed.Find(name)) << name;
}

TEST_F(HashTest, UncreatedHashFindsNothing) {
  VCHash hash;
  EXPECT_EQ(VCHash::kNotFound, hash.Find("anything"));
  // Without Create there are no buckets to take a remainder by, so both calls have to return
  // before hashing.
  EXPECT_FALSE(hash.Insert("anything", 1));
}

TEST_F(HashTest, HashTakesBytesAsSigned) {
  VCHash hash;
  ASSERT_TRUE(hash.Create(21));  // 7 buckets
  // h = (0 * 256 + (-1)) mod 7 in unsigned arithmetic: 0xFFFFFFFF mod 7 = 3.
  EXPECT_EQ(0xFFFFFFFFu % 7, hash.Hash("\xFF"));
  // The remainder is taken after each byte: 97 mod 7 is 6, then (6 * 256 + 98) mod 7 = 1634 mod 7
  // = 3.
  EXPECT_EQ((('a' % 7) * 256 + 'b') % 7, hash.Hash("ab"));
}

// ---- listener

TEST(ListenerTest, NewListenerIsIdentityAndRightFollowsUpAndForward) {
  VCListener listener;
  const tl_float32* m = listener.GetMatrix();
  // In a 4x4 matrix stored as 16 floats the diagonal has the indices 0, 5, 10 and 15, the
  // multiples of 5.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, m[i]) << i;
  const tl_float32 weights[6] = {1, 1, 1, 0, 1, 1};
  EXPECT_EQ(0, std::memcmp(weights, listener.GetChannelWeights(), sizeof weights));

  const tl_float32 up[3] = {0, 1, 0}, forward[3] = {0, 0, 1};
  listener.SetUp(up);
  listener.SetForward(forward);
  // Row 0 is the cross product of up and forward: (0,1,0) x (0,0,1) = (1,0,0). Exchanging the two
  // below turns the sign, which fixes the handedness.
  EXPECT_EQ(1.0f, listener.GetRow(0)[0]);
  EXPECT_EQ(0.0f, listener.GetRow(0)[1]);
  EXPECT_EQ(0.0f, listener.GetRow(0)[2]);
  listener.SetUp(forward);
  listener.SetForward(up);
  EXPECT_EQ(-1.0f, listener.GetRow(0)[0]);
  EXPECT_EQ(0.0f, listener.GetRow(0)[1]);
  EXPECT_EQ(0.0f, listener.GetRow(0)[2]);
  EXPECT_EQ(0.0f, listener.GetRow(0)[3]);
}

TEST(ListenerTest, MoveAddsAllFourComponentsOfThePositionRow) {
  VCListener listener;
  const tl_float32 offset[4] = {1, 2, 3, 0};
  listener.Move(offset);
  // The pointer refers to the listener's own row, so the checks after the second move read the new
  // values through it.
  const tl_float32* p = listener.GetRow(3);
  EXPECT_EQ(1.0f, p[0]);
  EXPECT_EQ(2.0f, p[1]);
  EXPECT_EQ(3.0f, p[2]);
  EXPECT_EQ(1.0f, p[3]);
  const tl_float32 at[3] = {5, 6, 7};
  listener.SetPosition(at);
  const tl_float32 back[4] = {0, 0, 0, -1};
  // SetPosition takes three floats and leaves the fourth at 1, so adding -1 brings it to 0. A move
  // should therefore carry 0 there, as the first offset does.
  listener.Move(back);
  EXPECT_EQ(5.0f, p[0]);
  EXPECT_EQ(0.0f, p[3]);
}

}  // namespace
