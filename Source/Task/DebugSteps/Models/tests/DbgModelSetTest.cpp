// The model viewer's slots over an animation binder of the project's writers: the
// animation list, what an animation reuses, play time, the root motion of the movement
// flag and the placement's return to the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkBase.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Task/DebugSteps/Models/DbgModelSet.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/taewrite/TaeWriter.h"

namespace NS_ZARN {
namespace {

class KitMemory : public hkMemoryAllocator {
 public:
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
  // 16: 20 bytes become (20 + 15) / 16 * 16 = 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// Every model file becomes an empty model.
FlverModel* MakeModel(const tl_wchar*, const void*, tl_uint32) { return new FlverModel(); }
void DestroyModel(FlverModel* model) { delete model; }
const FlverModelMaker kMaker = {&MakeModel, &DestroyModel, nullptr};

class DbgModelSetTest : public ::testing::Test {
 protected:
  DbgModelSetTest() {
    // The memory system comes up before the base system that is given its router, and the
    // destructor takes them down in the opposite order. memory_ is a member, so it outlives both.
    router_ = hkMemoryInitUtil::initFreeList(&memory_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~DbgModelSetTest() override {
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  void SetUp() override {
    ASSERT_TRUE(FlverMan::Create());
    ASSERT_TRUE(AnibndMan::Create());
    // Set before the load, so that the five bytes "model" go to MakeModel, which ignores them, and
    // need not be a real model file.
    FlverMan::SetModelMaker(&kMaker);
    model_ = FlverMan::GetInstance()->LoadFlver(u"o1000", "model", 5);
    ASSERT_NE(nullptr, model_);
    ASSERT_NE(nullptr, model_->GetModel());
  }
  void TearDown() override {
    // The model goes while the maker whose second function deletes it is still installed, and
    // before its manager is destroyed.
    FlverMan::GetInstance()->ReleaseFlver(model_);
    FlverMan::SetModelMaker(nullptr);
    AnibndMan::Destroy();
    FlverMan::Destroy();
  }
  // Animations 100 (a walk of 1.5 units a second), 200 (plays 100's motion), 300 (a copy
  // of 100) and 400 (events only).
  AnibndResCap* LoadAnimations() {
    const gwtools::HkxSkeleton skeleton = gwtools::ChainSkeleton(2);
    gwtools::AnibndDesc d;
    // Only 100 has motion data of its own. The other three ids exist just in the time act file
    // below.
    d.animations = {{100, gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 1.0f)))}};
    d.skeleton = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
    gwtools::TaeFileDesc tae;
    for (int id : {100, 200, 300, 400}) {
      gwtools::TaeAnimDesc a;
      a.id = id;
      // The source makes 200 borrow motion, while kind 1 with copyOf makes 300 a full copy. 400
      // gets neither and has no motion file, which leaves it with events alone.
      if (id == 200) a.source = 100;
      if (id == 300) a.kind = 1, a.copyOf = 100;
      tae.anims.push_back(a);
    }
    d.timeActs = {{0, gwtools::WriteTae(tae)}};
    std::string bytes;
    // An ASSERT would not compile here, since it returns without a value and this function must
    // return a pointer.
    EXPECT_TRUE(gwtools::WriteAnibnd(d, bytes, nullptr));
    return AnibndMan::GetInstance()->LoadAnibnd(u"o1000", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }

  KitMemory memory_;
  hkMemoryRouter* router_ = nullptr;
  FlverResCap* model_ = nullptr;
};

TEST_F(DbgModelSetTest, ASlotListsItsAnimationsAndTellsWhatEachReuses) {
  EXPECT_NE(nullptr, GetDbgModelHooks());  // the library installs itself
  EXPECT_EQ(nullptr, DbgModelSet::Build(nullptr, DbgModelFileKind::kObjbnd));
  AnibndResCap* animations = LoadAnimations();
  ASSERT_NE(nullptr, animations);
  DbgModelSet* set = DbgModelSet::New();
  ASSERT_NE(nullptr, set);
  // A slot without a model gets nothing.
  Vec4 at;
  EXPECT_FALSE(set->SetSlot(1, nullptr, animations));
  EXPECT_EQ(0, set->GetAnimationCount(1));
  EXPECT_FALSE(set->GetPosition(1, &at));
  ASSERT_TRUE(set->SetSlot(0, model_, animations));
  ASSERT_NE(nullptr, set->GetModel(0));
  ASSERT_EQ(4, set->GetAnimationCount(0));
  struct {
    tl_int32 id, reuse, source;
  } rows[] = {{100, DbgAnimationInfo::kOwn, -1},
              {200, DbgAnimationInfo::kMotionOnly, 100},
              {300, DbgAnimationInfo::kFullCopy, 100},
              {400, DbgAnimationInfo::kEventsOnly, -1}};
  // The rows stand in list order, so index 1 is animation 200 and must report source 100.
  for (tl_int32 i = 0; i < 4; ++i) {
    set->Start(0, i);
    DbgAnimationInfo info;
    ASSERT_TRUE(set->GetInfo(0, &info)) << i;
    EXPECT_EQ(rows[i].id, info.id);
    EXPECT_EQ(rows[i].reuse, info.reuse) << info.id;
    EXPECT_EQ(rows[i].source, info.sourceId) << info.id;
  }
  set->Start(0, 0);
  DbgAnimationInfo info;
  ASSERT_TRUE(set->GetInfo(0, &info));
  EXPECT_FLOAT_EQ(1.0f, info.length);
  TLDelete(set);
  // The set is deleted first, which returns the use its slot held. The lookup after this release
  // then finds nothing, showing that no use was left over.
  AnibndMan::GetInstance()->ReleaseAnibnd(animations);
  EXPECT_EQ(nullptr, AnibndMan::GetInstance()->FindAnibnd(u"o1000"));
}

TEST_F(DbgModelSetTest, TheSelectedSlotPlaysMovesWithTheRootMotionAndReturnsOnARestart) {
  AnibndResCap* animations = LoadAnimations();
  ASSERT_NE(nullptr, animations);
  DbgModelSet* set = DbgModelSet::New();
  ASSERT_TRUE(set->SetSlot(0, model_, animations));
  set->Start(0, 0);
  auto time = [&] {
    DbgAnimationInfo info;
    EXPECT_TRUE(set->GetInfo(0, &info));
    return info.time;
  };
  auto distance = [&] {
    Vec4 at;
    EXPECT_TRUE(set->GetPosition(0, &at));
    return std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
  };
  set->Advance(0, 0.25f, false);
  EXPECT_NEAR(0.25f, time(), 1e-4f);
  EXPECT_EQ(0.0f, distance());  // without movement the model stays at the origin
  set->Advance(0, 0.25f, true);
  EXPECT_NEAR(0.5f, time(), 1e-4f);
  // At 1.5 units a second, 0.25 s of walking is about 0.375 units. The bound of 0.2 leaves room
  // for sampling differences.
  EXPECT_GT(distance(), 0.2f);
  set->Advance(1, 0.25f, true);  // another slot selected: this one keeps its time
  EXPECT_NEAR(0.5f, time(), 1e-4f);
  set->Start(0, 0);
  // Start puts the placement back at once, without waiting for the next Advance.
  EXPECT_EQ(0.0f, distance());
  TLDelete(set);
  AnibndMan::GetInstance()->ReleaseAnibnd(animations);
}

}  // namespace
}  // namespace NS_ZARN
