#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"

namespace zarn_fx_model_appearance_test {

using namespace NS_ZARN;

// The model the queries see, and the name they asked for.
ZarnFxModelFacts g_facts;
std::string g_asked;

ZarnFxModelFacts Facts(const tl_wchar* name) {
  g_asked.clear();
  for (const tl_wchar* p = name; *p; ++p) g_asked.push_back(static_cast<char>(*p));
  return g_facts;
}

struct Block {
  alignas(16) tl_uint8 bytes[QFX::FXClusterModelBlock::kBytes] = {};
  void Put(tl_uint32 at, tl_int32 v) { std::memcpy(bytes + at, &v, 4); }
};

class ModelResources : public ::testing::Test {
 protected:
  void SetUp() override {
    ZarnFxSetModelFactsSource(&Facts);
    g_facts = ZarnFxModelFacts();
    particle_.Put(QFX::FXParticleModelBlock::kModelId, 123);
    cluster_.Put(QFX::FXClusterModelBlock::kModelId, 42);
  }
  void TearDown() override { ZarnFxSetModelFactsSource(nullptr); }
  tl_uint32 QueryParticle() {
    return QueryParticleModelResources(particle_.bytes, nullptr, &record_, &stage_, &group_);
  }
  Block particle_, cluster_;
  ModelAppearanceResources record_ = {7, 7, 7};
  tl_uint32 stage_ = 0x55, group_ = 0x66;
};

TEST_F(ModelResources, WithoutARecordOnlyTheSizeIsAnswered) {
  EXPECT_EQ(12u, QueryParticleModelResources(particle_.bytes, nullptr, nullptr, &stage_, &group_));
  EXPECT_EQ(12u, QueryClusterModelResources(cluster_.bytes, nullptr, nullptr, &stage_, &group_));
  EXPECT_TRUE(g_asked.empty());
  EXPECT_EQ(0x55u, stage_);
  EXPECT_EQ(0x66u, group_);
}

TEST_F(ModelResources, TheModelIsLookedUpByItsNumberAndItsStateSetsTheMasks) {
  // No model resource: the record names none and both masks keep their preset values.
  EXPECT_EQ(12u, QueryParticle());
  EXPECT_EQ("s00123", g_asked);
  EXPECT_EQ(-1, record_.model);
  EXPECT_EQ(0u, record_.blendKind);
  EXPECT_EQ(0x55u, stage_);
  EXPECT_EQ(0x66u, group_);
  // A resource whose model is not loaded yet: group mask 8, the stage mask kept.
  g_facts.exists = true;
  EXPECT_EQ(12u, QueryParticle());
  EXPECT_EQ(123, record_.model);
  EXPECT_EQ(0x55u, stage_);
  EXPECT_EQ(8u, group_);
  // Loaded: the stage masks of material kinds 0 and 1; group 8, or 136 with flag 0x20.
  g_facts.loaded = true;
  g_facts.stageMaskKind0 = 0x101;
  g_facts.stageMaskKind1 = 0x1000000;
  QueryParticle();
  EXPECT_EQ(0x1000101u, stage_);
  EXPECT_EQ(8u, group_);
  g_facts.anyFlag20 = true;
  QueryParticle();
  EXPECT_EQ(136u, group_);
}

// The graphics thread's appearances start from a copy of the bind pose the game thread's
// query saw, made once per model number and kept until forgotten.
TEST_F(ModelResources, TheBindPoseOfALoadedModelIsRemembered) {
  ZarnFxForgetBindPoses();
  MdlMtx pose;
  pose.Resize(2);
  pose.matrices[0] = pose.matrices[1] = Mtx34Identity;
  pose.matrices[1].m[2][3] = 4.0f;
  g_facts.exists = true;
  g_facts.bindPose = &pose;
  QueryParticle();  // not loaded yet: nothing remembered
  EXPECT_EQ(nullptr, ZarnFxRememberedBindPose(123));
  g_facts.loaded = true;
  QueryParticle();
  const MdlMtx* kept = ZarnFxRememberedBindPose(123);
  ASSERT_NE(nullptr, kept);
  EXPECT_NE(&pose, kept);
  ASSERT_EQ(2, kept->matrixCount);
  EXPECT_EQ(4.0f, kept->matrices[1].m[2][3]);
  // A later query keeps the first copy; another number has none.
  pose.matrices[1].m[2][3] = 9.0f;
  QueryParticle();
  EXPECT_EQ(kept, ZarnFxRememberedBindPose(123));
  EXPECT_EQ(4.0f, kept->matrices[1].m[2][3]);
  EXPECT_EQ(nullptr, ZarnFxRememberedBindPose(124));
  ZarnFxForgetBindPoses();
  EXPECT_EQ(nullptr, ZarnFxRememberedBindPose(123));
}

// The game thread's queries remember poses while the graphics thread's creators look them
// up and copy them: a pose is whole once it can be found, and stays as it was.
std::vector<MdlMtx>* g_threadPoses = nullptr;

ZarnFxModelFacts ThreadFacts(const tl_wchar* name) {
  tl_int32 n = 0;
  for (const tl_wchar* p = name + 1; *p; ++p) n = n * 10 + static_cast<tl_int32>(*p - u'0');
  ZarnFxModelFacts facts;
  facts.exists = facts.loaded = true;
  facts.bindPose = &(*g_threadPoses)[static_cast<size_t>(n)];
  return facts;
}

TEST(RememberedBindPoses, AreCopiedWholeWhileTheGameThreadRemembersMore) {
  constexpr int kModels = 48;
  std::vector<MdlMtx> poses(kModels);
  for (int n = 0; n < kModels; ++n) {
    poses[static_cast<size_t>(n)].Resize(3);
    for (int b = 0; b < 3; ++b) {
      poses[static_cast<size_t>(n)].matrices[b] = Mtx34Identity;
      poses[static_cast<size_t>(n)].matrices[b].m[2][3] = static_cast<tl_float32>(n * 10 + b);
    }
  }
  g_threadPoses = &poses;
  ZarnFxForgetBindPoses();
  ZarnFxSetModelFactsSource(&ThreadFacts);
  std::atomic<bool> done{false};
  std::atomic<int> copied{0}, torn{0};
  std::thread graphics([&] {
    HgSysHeapMdlMtx copy;
    while (!done.load()) {
      for (int n = 0; n < kModels; ++n) {
        const MdlMtx* pose = ZarnFxRememberedBindPose(n);
        if (!pose) continue;
        copy.CopyFrom(*pose);
        bool whole = copy.matrixCount == 3;
        for (int b = 0; whole && b < 3; ++b) whole = copy.matrices[b].m[2][3] == static_cast<tl_float32>(n * 10 + b);
        (whole ? copied : torn).fetch_add(1);
      }
    }
  });
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < kModels; ++n) {
      Block block;
      block.Put(QFX::FXParticleModelBlock::kModelId, n);
      ModelAppearanceResources record = {};
      tl_uint32 stage = 0, group = 0;
      QueryParticleModelResources(block.bytes, nullptr, &record, &stage, &group);
      std::this_thread::yield();
    }
  }
  // Let the graphics side see every pose at least once more before it stops.
  while (copied.load() < kModels) std::this_thread::yield();
  done = true;
  graphics.join();
  EXPECT_EQ(0, torn.load());
  for (int n = 0; n < kModels; ++n) {
    const MdlMtx* pose = ZarnFxRememberedBindPose(n);
    ASSERT_NE(nullptr, pose) << n;
    EXPECT_NE(&poses[static_cast<size_t>(n)], pose) << n;
    EXPECT_EQ(static_cast<tl_float32>(n * 10 + 2), pose->matrices[2].m[2][3]) << n;
  }
  ZarnFxSetModelFactsSource(nullptr);
  ZarnFxForgetBindPoses();
  g_threadPoses = nullptr;
  ZarnFxResetModelQueryStats();
}

TEST_F(ModelResources, AClusterTakesOnlyTheFirstKindsStageMask) {
  g_facts.exists = true;
  g_facts.loaded = true;
  g_facts.stageMaskKind0 = 0x101;
  g_facts.stageMaskKind1 = 0x1000000;
  g_facts.anyFlag20 = true;
  EXPECT_EQ(12u, QueryClusterModelResources(cluster_.bytes, nullptr, &record_, &stage_, &group_));
  EXPECT_EQ("s00042", g_asked);
  EXPECT_EQ(42, record_.model);
  EXPECT_EQ(0x101u, stage_);
  EXPECT_EQ(0x66u, group_);
}

TEST(ModelTextureOffset, FramesOfTheSheet) {
  struct Case {
    tl_int32 columns, frames;
    tl_float32 frame;
    tl_float32 u, v;
  };
  const Case cases[] = {
      {4, 10, 6.0f, 0.5f, 1.0f / 3.0f},   // rows = 3
      {4, 10, 2.5f, 0.75f, 0.0f},         // rounded half away from zero
      {4, 10, 11.4f, 0.25f, 0.0f},        // modulo the frame count
      {4, 10, 9.0f, 0.25f, 2.0f / 3.0f},  // the last row
      {4, 1, 6.0f, 0.125f, 0.375f},       // a single frame: the fixed offset
  };
  for (const Case& c : cases) {
    const Vec4 o = ZarnFxModelTextureOffset(c.columns, c.frames, c.frame, 0.125f, 0.375f);
    EXPECT_NEAR(c.u, o.x, 1e-6f) << c.frame << " of " << c.frames;
    EXPECT_NEAR(c.v, o.y, 1e-6f) << c.frame << " of " << c.frames;
  }
}

Mtx44 Own() {
  Mtx44 m = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {3, 4, 5, 1}}};
  return m;
}

// A camera looking along +x from a little above, turned about Y.
Mtx44 Camera() {
  const tl_float32 s = std::sqrt(0.5f);
  Mtx44 m = {{{0, 0, -1, 0}, {-0.1f, 0.99f, 0, 0}, {s, -0.1f, s, 0}, {0, 2, 0, 1}}};
  return m;
}

TEST(ModelOrientation, TypesKeepThePositionRow) {
  const Mtx44 own = Own(), camera = Camera();
  for (tl_int32 type = 0; type <= 5; ++type) {
    const Mtx44 o = ZarnFxModelOrientation(type, own, camera, false);
    EXPECT_EQ(3.0f, o.m[3][0]) << type;
    EXPECT_EQ(4.0f, o.m[3][1]) << type;
    EXPECT_EQ(5.0f, o.m[3][2]) << type;
  }
  // 0: the world axes for a particle, its own for a cluster; 2: its own; 1: the camera's.
  Mtx44 o = ZarnFxModelOrientation(0, own, camera, false);
  EXPECT_EQ(1.0f, o.m[0][0]);
  EXPECT_EQ(1.0f, o.m[2][2]);
  o = ZarnFxModelOrientation(0, own, camera, true);
  EXPECT_EQ(1.0f, o.m[2][0]);
  o = ZarnFxModelOrientation(2, own, camera, false);
  EXPECT_EQ(-1.0f, o.m[0][2]);
  o = ZarnFxModelOrientation(1, own, camera, false);
  EXPECT_EQ(0.99f, o.m[1][1]);
}

TEST(ModelOrientation, TypeFourStaysUprightFacingTheCameraAboutY) {
  const Mtx44 o = ZarnFxModelOrientation(4, Own(), Camera(), false);
  EXPECT_NEAR(0.0f, o.m[1][0], 1e-5f);
  EXPECT_NEAR(1.0f, o.m[1][1], 1e-5f);
  EXPECT_NEAR(0.0f, o.m[1][2], 1e-5f);
  // Its Z axis is the camera's view direction flattened onto the ground.
  const tl_float32 s = std::sqrt(0.5f);
  EXPECT_NEAR(s, o.m[2][0], 1e-5f);
  EXPECT_NEAR(0.0f, o.m[2][1], 1e-5f);
  EXPECT_NEAR(s, o.m[2][2], 1e-5f);
}

TEST(ModelOrientation, AnOrientationTypeOutsideTheTablePanics) {
  for (const bool cluster : {false, true}) {
    try {
      ZarnFxModelOrientation(6, Own(), Camera(), cluster);
      ADD_FAILURE() << "no panic for type 6";
    } catch (const tessaline2::TLPanicException& e) {
      EXPECT_NE(nullptr, std::strstr(e.what(), "invalid orientationType.")) << e.what();
    }
  }
}

}  // namespace zarn_fx_model_appearance_test
