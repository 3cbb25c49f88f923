// The draw-group maker across threads: the game thread installs the maker and limits it
// to one HG system; the system's graphics thread makes the effect draw entities and asks
// the maker for their groups. Entities of the limited system get a group; entities of
// another system, or made while no maker is installed, or for which the maker answers
// null, get none. One case changes the maker and the limit from a third thread while the
// graphics thread makes entities (run under ThreadSanitizer by scripts/tsan.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Platform/Window/Win32Window.h"

namespace ze4va_draw_group_threads_test {

using namespace TLHG;
using namespace ZE4VA;

std::atomic<int> g_made{0};
std::atomic<int> g_destroyed{0};
std::atomic<bool> g_answerNull{false};
// The system each made group was asked for (written on the graphics thread).
std::atomic<const HGSystem*> g_lastAskedFor{nullptr};

class CountedGroup : public FXHGDrawGroup {
 public:
  explicit CountedGroup(TLKR::TLAllocator* heap) : heap_(heap) {}
  void Destroy() override {
    g_destroyed.fetch_add(1);
    TLKR::TLAllocator* heap = heap_;
    this->~CountedGroup();
    TLDeallocateToHeap(this, heap);
  }
  bool ReplaceDrawObject(const void*, const void*, tl_uint32) override { return true; }
  void ApplyTransform(const tl_uint8*) override {}
  void GetBounds(Vec4* minimum, Vec4* maximum) const override {
    *minimum = {0, 0, 0, 0};
    *maximum = {0, 0, 0, 0};
  }
  void GetTranslation(tl_float32 out[3]) const override { out[0] = out[1] = out[2] = 0; }
  tl_float32 GetSortBias() const override { return 0; }
  void Draw(const FXHGDrawArguments&) override {}

 private:
  TLKR::TLAllocator* heap_;
};

FXHGDrawGroup* MakeCounted(const FXHGDrawGroupRequest& request) {
  g_lastAskedFor.store(request.system);
  if (g_answerNull.load()) return nullptr;
  void* memory = TLAllocate(sizeof(CountedGroup), 16, request.heap);
  if (!memory) return nullptr;
  g_made.fetch_add(1);
  return ::new (memory) CountedGroup(request.heap);
}

class DrawGroupThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    g_made = 0;
    g_destroyed = 0;
    g_answerNull = false;
    g_lastAskedFor = nullptr;
    config_.heap = &heap_;
    config_.entityCapacity = 256;
    config_.commandBufferSize = 0x10000;
    handle_ = HGSystem::New(&config_);
    ASSERT_NE(nullptr, handle_);
    system_ = handle_->GetSystem();
    ASSERT_NE(nullptr, system_->GetThread());
    system_->GetDispatcher()->Sync();
  }
  void TearDown() override {
    if (handle_) {
      for (tl_uint32 h : handles_) {
        if (system_->GetEntityManager()->FindLiveEntity(h)) HGCommandWriter::ReleaseEntity(system_->GetWriter(), h);
      }
      Frame();
      HGSystemHandle::Delete(handle_);
    }
    FXHGSetDrawGroupMaker(nullptr);
    FXHGSetDrawGroupSystem(nullptr);
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
    EXPECT_EQ(0u, heap_.CountBlocksInUse());
  }

  // Records the creation of n particle and n cluster draw entities into this frame.
  std::vector<tl_uint32> Record(int n) {
    std::vector<tl_uint32> made;
    HGCommandWriter* w = system_->GetWriter();
    for (int i = 0; i < n; ++i) {
      const tl_uint32 p = system_->GetEntityManager()->AllocHandle();
      w->CreateSeed<FXHGParticleDrawEntitySeed>(p, nullptr, nullptr, nullptr, 0.0f);
      const tl_uint32 c = system_->GetEntityManager()->AllocHandle();
      w->CreateSeed<FXHGClusterDrawEntitySeed>(c, nullptr, nullptr, nullptr, nullptr, 0.0f);
      made.push_back(p);
      made.push_back(c);
    }
    handles_.insert(handles_.end(), made.begin(), made.end());
    return made;
  }
  // Submits the frame and waits until the graphics thread has run it.
  void Frame() {
    system_->Submit(0);
    system_->GetDispatcher()->Sync();
  }
  FXHGGroupDrawEntity* Entity(tl_uint32 h) {
    return dynamic_cast<FXHGGroupDrawEntity*>(system_->GetEntityManager()->FindLiveEntity(h));
  }
  int CountWithGroup(const std::vector<tl_uint32>& hs) {
    int n = 0;
    for (tl_uint32 h : hs) {
      FXHGGroupDrawEntity* e = Entity(h);
      EXPECT_NE(nullptr, e) << h;
      n += e && e->GetDrawGroup() ? 1 : 0;
    }
    return n;
  }

  // Another system's address: the limit only compares it.
  static const HGSystem* Other() {
    alignas(128) static tl_uint8 record[128];
    return reinterpret_cast<const HGSystem*>(record);
  }

  CountingHeap heap_;
  HGSystemConfig config_;
  HGSystemHandle* handle_ = nullptr;
  HGSystem* system_ = nullptr;
  std::vector<tl_uint32> handles_;
};

TEST_F(DrawGroupThreadsTest, TheGraphicsThreadGivesGroupsOnlyUnderAnInstalledMakerForItsSystem) {
  const HGSystem* other = Other();
  struct Case {
    const char* name;
    bool maker;
    const HGSystem* limit;
    bool answerNull;
    bool groups;
  };
  const Case cases[] = {
      {"no maker", false, nullptr, false, false},
      {"maker, no limit", true, nullptr, false, true},
      {"maker limited to this system", true, system_, false, true},
      {"maker limited to another system", true, other, false, false},
      {"maker answering null", true, system_, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As the program does: the limit first, then the maker.
    FXHGSetDrawGroupSystem(c.limit);
    FXHGSetDrawGroupMaker(c.maker ? &MakeCounted : nullptr);
    g_answerNull = c.answerNull;
    g_lastAskedFor = nullptr;
    const int before = g_made.load();
    const std::vector<tl_uint32> made = Record(4);
    Frame();
    EXPECT_EQ(c.groups ? 8 : 0, CountWithGroup(made));
    EXPECT_EQ(c.groups ? 8 : 0, g_made.load() - before);
    // The maker is asked only for its own system's entities.
    const bool asked = c.maker && (!c.limit || c.limit == system_);
    EXPECT_EQ(asked ? system_ : nullptr, g_lastAskedFor.load());
  }
  // Releasing the entities gives every group back on the graphics thread.
  for (tl_uint32 h : handles_) HGCommandWriter::ReleaseEntity(system_->GetWriter(), h);
  handles_.clear();
  Frame();
  EXPECT_EQ(g_made.load(), g_destroyed.load());
}

TEST_F(DrawGroupThreadsTest, TheMakerServesTheSystemsAddedToItsListAndNoneOnceTheListIsEmpty) {
  const HGSystem* other = Other();
  FXHGSetDrawGroupMaker(&MakeCounted);
  auto groupsMade = [&] {
    const std::vector<tl_uint32> made = Record(2);
    Frame();
    return CountWithGroup(made);
  };
  // Serving every system, then a list of this one and another.
  EXPECT_EQ(4, groupsMade());
  EXPECT_TRUE(FXHGServeDrawGroupSystem(other, true));
  EXPECT_FALSE(FXHGServesDrawGroupSystem(system_));
  EXPECT_EQ(0, groupsMade());
  EXPECT_TRUE(FXHGServeDrawGroupSystem(system_, true));
  EXPECT_TRUE(FXHGServeDrawGroupSystem(system_, true));  // already in the list: kept once
  EXPECT_EQ(4, groupsMade());
  // Taken out again: the other one is still served, this one not.
  EXPECT_TRUE(FXHGServeDrawGroupSystem(system_, false));
  EXPECT_TRUE(FXHGServesDrawGroupSystem(other));
  EXPECT_EQ(0, groupsMade());
  // An empty list serves no system (not every system).
  EXPECT_TRUE(FXHGServeDrawGroupSystem(other, false));
  EXPECT_FALSE(FXHGServesDrawGroupSystem(system_));
  EXPECT_FALSE(FXHGServesDrawGroupSystem(other));
  EXPECT_EQ(0, groupsMade());
  // The list holds kFXHGDrawGroupSystems; a null system is never served.
  alignas(128) static tl_uint8 records[kFXHGDrawGroupSystems + 1][128];
  for (int i = 0; i < kFXHGDrawGroupSystems; ++i) {
    EXPECT_TRUE(FXHGServeDrawGroupSystem(reinterpret_cast<const HGSystem*>(records[i]), true)) << i;
  }
  EXPECT_FALSE(FXHGServeDrawGroupSystem(reinterpret_cast<const HGSystem*>(records[kFXHGDrawGroupSystems]), true));
  EXPECT_FALSE(FXHGServeDrawGroupSystem(nullptr, true));
  EXPECT_FALSE(FXHGServesDrawGroupSystem(nullptr));
  // Setting one system replaces the whole list.
  FXHGSetDrawGroupSystem(system_);
  EXPECT_FALSE(FXHGServesDrawGroupSystem(reinterpret_cast<const HGSystem*>(records[0])));
  EXPECT_EQ(4, groupsMade());
}

TEST_F(DrawGroupThreadsTest, ChangingTheMakerWhileTheGraphicsThreadMakesEntitiesIsSafe) {
  FXHGSetDrawGroupSystem(system_);
  FXHGSetDrawGroupMaker(&MakeCounted);
  std::atomic<bool> stop{false};
  const HGSystem* other = Other();
  // A third thread switches the limit and the maker on and off as fast as it can.
  std::thread switcher([&] {
    for (int i = 0; !stop.load(); ++i) {
      FXHGSetDrawGroupSystem(i % 3 == 2 ? other : system_);
      FXHGServeDrawGroupSystem(system_, i % 5 != 1);
      FXHGSetDrawGroupMaker(i % 2 ? &MakeCounted : nullptr);
    }
  });
  std::vector<tl_uint32> made;
  for (int frame = 0; frame < 12; ++frame) {
    const std::vector<tl_uint32> more = Record(8);
    made.insert(made.end(), more.begin(), more.end());
    Frame();
  }
  stop = true;
  switcher.join();
  // Every entity exists; those with a group are exactly those the maker made.
  EXPECT_EQ(g_made.load(), CountWithGroup(made));
  for (tl_uint32 h : handles_) HGCommandWriter::ReleaseEntity(system_->GetWriter(), h);
  handles_.clear();
  Frame();
  EXPECT_EQ(g_made.load(), g_destroyed.load());
}

}  // namespace ze4va_draw_group_threads_test
