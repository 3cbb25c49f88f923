// The shared loader of layout and texture files over fake hooks: files from memory that
// may not be ready yet, a log of every hook call, and a texture loader driven by the
// test. Every test ends with the manager's heap as it began.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuResourceManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "tools/menulayout/MenuLayoutWriter.h"

using EzMenu::EzMenuResourceManager;
using EzMenu::detail::EzMenuDataTextures;

namespace resmantest {

// Keeps the low byte of each character, which is enough for the plain ASCII paths used here and
// lets a log line be compared with an ordinary string literal. The text must end in a zero
// character.
std::string Narrow(const tl_wchar* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

class FakeManager : public EzMenuResourceManager {
 public:
  explicit FakeManager(TLKR::TLAllocator* heap) : EzMenuResourceManager(heap) {}
  // Clear has to run here and not be left to the base destructor: by then the overrides below
  // would no longer be called, and the log and the open files they use would be gone.
  ~FakeManager() override { Clear(); }

  // What an open file handle points to. It carries its own path because CloseFile gets only the
  // handle and has to log which file it was.
  struct File {
    std::u16string path;
    std::vector<std::uint8_t> bytes;
  };

  // The attempt is logged before the lookup, so a missing file leaves an "open" line too. The
  // bytes are copied out of the disk map, and each File is allocated on its own so that its
  // address stays good while the vector grows.
  void* OpenFile(const tl_wchar* path, tl_int32 kind) override {
    log.push_back("open " + Narrow(path) + " " + std::to_string(kind));
    auto found = disk.find(path);
    if (found == disk.end()) return nullptr;
    files.push_back(std::make_unique<File>(File{path, found->second}));
    return files.back().get();
  }
  // The File stays in the list even after a close that succeeds, so a handle is valid for as long
  // as the fake lives. That matters when refuseClose is set and the manager goes on using the
  // file.
  bool CloseFile(void* file, tl_int32 kind) override {
    log.push_back("close " + Narrow(static_cast<File*>(file)->path.c_str()) + " " + std::to_string(kind));
    return !refuseClose;
  }
  bool GetFileData(void* file, tl_int32, tl_uint8*& data, tl_uint32& size) override {
    File* f = static_cast<File*>(file);
    // Only the presence of the path counts, not the bool stored with it: a file becomes ready when
    // its entry is removed, not when it is set to false.
    if (notReady.count(f->path)) return false;
    data = f->bytes.data();
    size = static_cast<tl_uint32>(f->bytes.size());
    return true;
  }
  void LoadTextureFile(EzMenuDataTextures* record, const tl_uint8*, tl_uint32 size) override {
    log.push_back("load textures " + std::to_string(size));
    lastRecord = record;
    // With texturesAtOnce the record is filled before this call returns to the manager. Otherwise
    // the test delivers later through lastRecord.
    if (texturesAtOnce) Deliver(record);
  }
  // Reads the first handle without looking at the count, so it needs at least one. The owner is
  // logged as a decimal number: 0x77 from Deliver appears as 119.
  void ReleaseTextureHandles(const tl_uint32* handles, tl_uint32 count, void* owner) override {
    log.push_back("give back " + std::to_string(count) + " " + std::to_string(handles[0]) + " " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(owner)));
  }

  // What a texture loader does once its textures are made.
  void Deliver(EzMenuDataTextures* record) {
    // The count comes first because it sets the range for the handles: with 2, indexes 0 and 1 are
    // stored and 2 is dropped. Ready comes last, when all the handles are in place.
    SetTextureCount(record, 2);
    SetTextureOwner(record, reinterpret_cast<void*>(0x77));
    SetTextureHandle(record, 0, 11);
    SetTextureHandle(record, 1, 12);
    SetTextureHandle(record, 2, 13);  // out of range: not stored
    SetTexturesReady(record);
  }

  std::map<std::u16string, std::vector<std::uint8_t>> disk;
  std::map<std::u16string, bool> notReady;
  std::vector<std::unique_ptr<File>> files;
  std::vector<std::string> log;
  bool refuseClose = false;
  bool texturesAtOnce = false;
  EzMenuDataTextures* lastRecord = nullptr;
};

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> EngineHeap;

class ResourceManagerTest : public ::testing::Test {
 protected:
  static constexpr tl_uint32 kHeapBytes = 1u << 20;
  // The heap area is registered before the manager is built, as the manager allocates from that
  // heap.
  ResourceManagerTest() : heapHolder(kHeapBytes, TLKR::TLHeapManager::AllocateHeapId()) {
    TLKR::TLHeapManager::RegisterHeapArea(&heapHolder.allocator, heapHolder.Buffer(), kHeapBytes);
    manager = std::make_unique<FakeManager>(&heapHolder.allocator);
    manager->disk[u"menu:/a.drb"] = Layout("a");
    manager->disk[u"menu:/b.drb"] = Layout("b");
    manager->disk[u"menu:/c.drb"] = Layout("c");
    // The fake loader doesn't read these bytes. Only their number shows, in the log line "load
    // textures 40".
    manager->disk[u"menutexture:/p.tpf"] = std::vector<std::uint8_t>(40, 1);
    // One round first, so that the manager's lists have their storage: after it, a
    // manager holding nothing holds no more blocks than now.
    manager->LoadLayout(u"w", u"menu:/a.drb", u"menutexture:/p.tpf", nullptr);
    // The loader does not deliver by itself here, so without this step the textures would still be
    // awaited when the layout is unloaded.
    manager->Deliver(manager->lastRecord);
    manager->UnloadLayout(u"w");
    // The tests count log lines from zero, so the lines of this first round must go.
    manager->log.clear();
    manager->lastRecord = nullptr;
    baseline = heapHolder.allocator.CountBlocksInUse();
  }
  ~ResourceManagerTest() override {
    // The manager is destroyed by hand so that the count below is taken while the heap still
    // exists. It must be zero, not the baseline, since the manager's own lists are gone too.
    manager.reset();
    EXPECT_EQ(0u, heapHolder.allocator.CountBlocksInUse());
    TLKR::TLHeapManager::UnregisterHeapArea(&heapHolder.allocator);
  }
  // Builds a small valid layout whose single dialog bears the given name, so a test can tell which
  // file a factory was made from. It names two textures, as many as Deliver hands out.
  static std::vector<std::uint8_t> Layout(const std::string& dialog) {
    const gwtools::MenuLayoutResult result = gwtools::WriteMenuLayout(
        "texture t0 x\ntexture t1 y\nshape n Null i16:0 i16:0 i16:10 i16:10\ncontrol st Static\n"
        "dialog " + dialog + " n st 0 0 10 10 0 0 0 0 0\n");
    EXPECT_TRUE(result.ok) << result.error;
    return result.bytes;
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : manager->log) {
      if (l == line) return true;
    }
    return false;
  }
  // Matches the start of a line, so "open " counts files of both kinds while "open menutexture"
  // counts texture files only. A line shorter than the prefix simply does not match.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const std::string& l : manager->log) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }

  EngineHeap heapHolder;
  std::unique_ptr<FakeManager> manager;
  tl_uint32 baseline = 0;
};

TEST_F(ResourceManagerTest, LayoutsAreCountedByUserAndTheLastUserClosesTheFile) {
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"", nullptr));
  // The same name again adds a second user instead of opening the file twice, so two unloads are
  // needed below before the file is closed.
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"", nullptr));
  EXPECT_EQ(1, Count("open "));
  EzMenu::DynamicUI::CMenuResourceFactory* factory = manager->FindLayout(u"a");
  ASSERT_NE(nullptr, factory);
  EXPECT_TRUE(factory->FindDialogRecord(u"a"));
  EXPECT_EQ(0u, manager->GetPendingCount());

  EXPECT_TRUE(manager->UnloadLayout(u"a"));
  EXPECT_EQ(factory, manager->FindLayout(u"a"));
  EXPECT_EQ(0, Count("close "));
  EXPECT_TRUE(manager->UnloadLayout(u"a"));
  EXPECT_EQ(nullptr, manager->FindLayout(u"a"));
  EXPECT_TRUE(Logged("close menu:/a.drb 0"));
  // The name is no longer known after its last user left, so one unload too many returns false and
  // changes nothing.
  EXPECT_FALSE(manager->UnloadLayout(u"a"));
  EXPECT_EQ(baseline, heapHolder.allocator.CountBlocksInUse());

  // A file that cannot be opened makes the load fail at once and leaves nothing pending.
  EXPECT_FALSE(manager->LoadLayout(u"x", u"menu:/missing.drb", u"", nullptr));
  EXPECT_EQ(0u, manager->GetPendingCount());
}

TEST_F(ResourceManagerTest, APendingLayoutGainsUsersAndLoadsWhenItsBytesArrive) {
  manager->notReady[u"menu:/a.drb"] = true;
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"", nullptr));
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"", nullptr));
  EXPECT_EQ(1u, manager->GetPendingCount());
  // A layout still waiting for its bytes cannot be found, though both loads returned true.
  EXPECT_EQ(nullptr, manager->FindLayout(u"a"));
  manager->PollPending();
  EXPECT_EQ(1u, manager->GetPendingCount());

  manager->notReady.clear();
  manager->PollPending();
  EXPECT_EQ(0u, manager->GetPendingCount());
  ASSERT_NE(nullptr, manager->FindLayout(u"a"));
  // The two users gathered while the layout was pending carry over to the loaded one.
  EXPECT_EQ(2, manager->FindLoadedLayout(u"a")->GetUserCount());

  // A pending layout dropped by all its users closes its file unread.
  manager->notReady[u"menu:/b.drb"] = true;
  ASSERT_TRUE(manager->LoadLayout(u"b", u"menu:/b.drb", u"", nullptr));
  EXPECT_TRUE(manager->UnloadLayout(u"b"));
  EXPECT_EQ(0u, manager->GetPendingCount());
  EXPECT_TRUE(Logged("close menu:/b.drb 0"));
}

TEST_F(ResourceManagerTest, ADamagedLayoutIsRefusedAndItsFileClosed) {
  manager->disk[u"menu:/bad.drb"] = std::vector<std::uint8_t>(64, 0x5A);
  // True only says that the file was opened. The damage is found afterwards, so a caller learns of
  // it from FindLayout returning null.
  EXPECT_TRUE(manager->LoadLayout(u"bad", u"menu:/bad.drb", u"menutexture:/p.tpf", nullptr));
  EXPECT_EQ(nullptr, manager->FindLayout(u"bad"));
  EXPECT_EQ(0u, manager->GetPendingCount());
  EXPECT_TRUE(Logged("close menu:/bad.drb 0"));
  EXPECT_EQ(0, Count("open menutexture"));  // no textures asked for a layout that is not there
  EXPECT_FALSE(manager->UnloadLayout(u"bad"));
  EXPECT_EQ(baseline, heapHolder.allocator.CountBlocksInUse());
}

TEST_F(ResourceManagerTest, ATextureFileIsLoadedOnceSharedByItsLayoutsAndGivenBackByTheLast) {
  int callbacks = 0;
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"menutexture:/p.tpf", nullptr));
  EzMenu::DynamicUI::CMenuResourceFactory* a = manager->FindLayout(u"a");
  ASSERT_NE(nullptr, a);
  // The counter travels through the context pointer, because the lambda captures nothing. It must
  // still be zero at the end.
  a->SetTextureReleaseCallback([](void* c, const tl_uint32*, tl_uint32, void*) { ++*static_cast<int*>(c); },
                               &callbacks);
  EXPECT_EQ("menutexture:/p.tpf", Narrow(a->GetTexturePackName()));
  EXPECT_TRUE(Logged("open menutexture:/p.tpf 2"));
  EXPECT_TRUE(Logged("load textures 40"));
  EXPECT_EQ(1u, manager->GetPendingCount());  // waiting for its textures
  EXPECT_FALSE(a->AreTexturesReady());

  ASSERT_TRUE(manager->LoadLayout(u"b", u"menu:/b.drb", u"menutexture:/p.tpf", nullptr));
  // The second layout joins the texture load already under way, so the single delivery below
  // serves both.
  EXPECT_EQ(1, Count("open menutexture"));

  manager->Deliver(manager->lastRecord);
  EXPECT_EQ(0u, manager->GetPendingCount());
  // The texture file is closed as soon as its textures are ready, not when its last layout goes.
  EXPECT_TRUE(Logged("close menutexture:/p.tpf 2"));
  for (const tl_wchar* name : {u"a", u"b"}) {
    EzMenu::DynamicUI::CMenuResourceFactory* f = manager->FindLayout(name);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(f->AreTexturesReady());
    EXPECT_EQ(2u, f->GetTextureCount());
    EXPECT_EQ(11u, f->GetTextureHandle(0));
    EXPECT_EQ(12u, f->GetTextureHandle(1));
    EXPECT_EQ(0u, f->GetTextureHandle(2));
  }
  // A layout loaded afterwards gets the loaded textures at once.
  ASSERT_TRUE(manager->LoadLayout(u"c", u"menu:/c.drb", u"menutexture:/p.tpf", nullptr));
  EXPECT_EQ(12u, manager->FindLayout(u"c")->GetTextureHandle(1));
  // One user for each of the layouts a, b and c. The handles go back only when the third is
  // unloaded, whatever the order.
  EXPECT_EQ(3, manager->FindLoadedTextures(u"menutexture:/p.tpf")->GetUserCount());

  EXPECT_TRUE(manager->UnloadLayout(u"a"));
  EXPECT_TRUE(manager->UnloadLayout(u"c"));
  EXPECT_EQ(0, Count("give back"));
  EXPECT_TRUE(manager->UnloadLayout(u"b"));
  EXPECT_EQ(1, Count("give back"));
  // Two handles, the first of them 11, with the owner 0x77 written as 119.
  EXPECT_TRUE(Logged("give back 2 11 119"));
  EXPECT_EQ(0, callbacks);  // shared handles go back through the manager only
  EXPECT_EQ(nullptr, manager->FindLoadedTextures(u"menutexture:/p.tpf"));
  EXPECT_EQ(baseline, heapHolder.allocator.CountBlocksInUse());
}

TEST_F(ResourceManagerTest, TexturesArrivingInsideTheLoaderAndForALayoutAlreadyGone) {
  // Textures that arrive while the loader runs reach the layout at once.
  manager->texturesAtOnce = true;
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"menutexture:/p.tpf", nullptr));
  EXPECT_TRUE(manager->FindLayout(u"a")->AreTexturesReady());
  EXPECT_EQ(0u, manager->GetPendingCount());
  EXPECT_TRUE(manager->UnloadLayout(u"a"));
  EXPECT_EQ(1, Count("give back"));

  // A layout unloaded while its textures load gives its user back when they arrive, so
  // the textures go at once.
  manager->texturesAtOnce = false;
  ASSERT_TRUE(manager->LoadLayout(u"b", u"menu:/b.drb", u"menutexture:/p.tpf", nullptr));
  // The record must outlive the unload of its layout, since the loader still writes into it when
  // the textures arrive.
  EzMenuDataTextures* record = manager->lastRecord;
  EXPECT_TRUE(manager->UnloadLayout(u"b"));
  manager->Deliver(record);
  // The log was not cleared in between: one line is from layout a above, the second from this late
  // delivery.
  EXPECT_EQ(2, Count("give back"));
  EXPECT_EQ(nullptr, manager->FindLoadedTextures(u"menutexture:/p.tpf"));
  EXPECT_EQ(baseline, heapHolder.allocator.CountBlocksInUse());
}

TEST_F(ResourceManagerTest, FilesThatCannotBeClosedAreKeptAndTakenAgainByTheirPath) {
  manager->refuseClose = true;
  manager->SetKeepReleasedFiles(true);
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"", nullptr));
  EXPECT_TRUE(manager->UnloadLayout(u"a"));
  EXPECT_EQ(1u, manager->GetReleasedFileCount());
  // Another name with the same path: the kept file is matched by path, so it leaves the released
  // list and no second "open" is logged.
  ASSERT_TRUE(manager->LoadLayout(u"a2", u"menu:/a.drb", u"", nullptr));  // the walked block again
  EXPECT_EQ(1, Count("open "));
  EXPECT_EQ(0u, manager->GetReleasedFileCount());
  ASSERT_NE(nullptr, manager->FindLayout(u"a2"));
  EXPECT_TRUE(manager->FindLayout(u"a2")->FindDialogRecord(u"a"));

  // Without the keep flag a file that cannot be closed is only let go.
  manager->SetKeepReleasedFiles(false);
  EXPECT_TRUE(manager->UnloadLayout(u"a2"));
  EXPECT_EQ(0u, manager->GetReleasedFileCount());
  // Closing is tried at each of the two unloads, with and without the keep flag, and refused both
  // times.
  EXPECT_EQ(2, Count("close menu:/a.drb"));
}

TEST_F(ResourceManagerTest, ClearReleasesEverythingHeld) {
  // Leaves b pending while a is loaded with its textures, so that Clear meets both states. It
  // drops them although neither was unloaded by its user.
  manager->notReady[u"menu:/b.drb"] = true;
  ASSERT_TRUE(manager->LoadLayout(u"a", u"menu:/a.drb", u"menutexture:/p.tpf", nullptr));
  ASSERT_TRUE(manager->LoadLayout(u"b", u"menu:/b.drb", u"", nullptr));
  manager->Deliver(manager->lastRecord);
  manager->Clear();
  EXPECT_TRUE(Logged("close menu:/a.drb 0"));
  EXPECT_TRUE(Logged("close menu:/b.drb 0"));
  EXPECT_EQ(1, Count("give back"));
  EXPECT_EQ(nullptr, manager->FindLayout(u"a"));
  EXPECT_EQ(0u, manager->GetPendingCount());
}

}  // namespace resmantest
