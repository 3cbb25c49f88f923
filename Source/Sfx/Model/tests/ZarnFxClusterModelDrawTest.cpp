// The cluster model's draw object: made only over a record naming a draw environment and a
// model the game thread saw loaded; its entity starts from the block's ids (light -1 as
// 0); each point is drawn at its place through the cluster's matrix, scaled and tinted by
// the block's two parameters times the cluster's own; its bounds are the points' box
// widened by the model's reach. An effect model whose binder lets it go while a model
// appearance draws it stays loaded until the appearance ends, and is freed then.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Sfx/Model/ZarnFxClusterAppearance_Model.h"
#include "Source/Sfx/Model/ZarnFxParticleAppearance_Model.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"

namespace zarn_fx_cluster_model_draw_test {

using namespace NS_ZARN;
using CM = QFX::FXClusterModelBlock;

// A model of two bones with boxes of half size 0.5 about their origins, bind pose at the
// origin; counts its deletions.
int g_deleted = 0;
std::vector<MdlObjBoneRecord>* g_records = nullptr;

FlverModel* MakeBoxModel() {
  auto* model = new FlverModel();
  model->bones.boneCount = 2;
  model->bones.recordCount = 2;
  model->bones.boneRecords = g_records->data();
  model->bindMatrices.Resize(2);
  model->bindMatrices.mode = MdlMtx::kModeModel;
  for (int i = 0; i < 2; ++i) model->bindMatrices.matrices[i] = Mtx34Identity;
  return model;
}
void DeleteBoxModel(FlverModel* model) {
  model->bones.boneRecords = nullptr;
  model->bones.boneCount = 0;
  model->bones.recordCount = 0;
  delete model;
  ++g_deleted;
}

FlverModel* g_model = nullptr;
ZarnFxModelFacts Facts(const tl_wchar*) { return g_model ? ZarnFxModelFactsOf(*g_model) : ZarnFxModelFacts(); }

// A cluster model block of model 321 with its own light and fog ids, every parameter slot
// absent but those set to a constant.
struct Block {
  static constexpr tl_uint32 kConstants = 304;
  alignas(16) tl_uint8 bytes[kConstants + 4 * 16] = {};
  tl_uint32 constants = 0;
  Block(tl_int32 light, tl_int32 fog, tl_int32 orientation = 0) {
    Put(0, 108);
    Put(CM::kModelId, 321);
    Put(CM::kOrientationType, orientation);
    Put(CM::kEntry29, light);
    Put(CM::kEntry30, fog);
    for (tl_uint32 at = CM::kInitialScale; at <= CM::kCurrentColour + 24; at += 8) {
      if (at == CM::kColumns) continue;
      Put(at, QFX::kFXCurveZero);
    }
    Put(CM::kLifeSpanRateMin, 1.0f);
  }
  void Put(tl_uint32 at, tl_int32 v) { std::memcpy(bytes + at, &v, 4); }
  void Put(tl_uint32 at, tl_float32 v) { std::memcpy(bytes + at, &v, 4); }
  // The slot at `at` a constant.
  void Constant(tl_uint32 at, tl_float32 value) {
    const tl_uint32 data = kConstants + 4 * constants++;
    Put(data, value);
    Put(at, QFX::kFXCurveConstant);
    Put(at + 4, static_cast<tl_int32>(data));
  }
};

class ClusterModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 256;
    config.commandBufferSize = 0x10000;
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
    records_.assign(2, MdlObjBoneRecord());
    for (MdlObjBoneRecord& r : records_) {
      r.boxMin = {-0.5f, -0.5f, -0.5f, 1.0f};
      r.boxMax = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    g_records = &records_;
    g_deleted = 0;
    ZarnFxResetClusterModelDrawStats();
    ASSERT_TRUE(cluster_.AllocateArrays(TLGetRuntimeHeap(), 8, false));
    cluster_.particleToWorldMat = Mtx34Identity;
    cluster_.emitterMatrix = Mtx34Identity;
  }
  void TearDown() override {
    ZarnFxSetModelFactsSource(nullptr);
    ZarnFxForgetBindPoses();
    if (g_model) DeleteBoxModel(g_model);
    g_model = nullptr;
    g_records = nullptr;
    cluster_.FreeArrays();
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
  }
  // The game thread's query of the block, which remembers its model when loaded.
  ModelAppearanceResources Query(const Block& block) {
    ModelAppearanceResources record = {};
    tl_uint32 stage = 0, group = 0;
    QueryClusterModelResources(block.bytes, nullptr, &record, &stage, &group);
    record.drawEnv = 5;
    return record;
  }
  ZarnFxClusterAppearance_Model* Make(const Block& block, ModelAppearanceResources record,
                                      tl_uint32 size = sizeof(ModelAppearanceResources)) {
    const ZE4VA::FXHGAppearanceResources resources = {system_, &record, size};
    QFX::FXClusterPart* made = CreateClusterModelAppearance(block.bytes, &cluster_, &resources, TLGetRuntimeHeap());
    return made ? static_cast<ZarnFxClusterAppearance_Model*>(made) : nullptr;
  }
  static void Destroy(QFX::FXClusterPart* a) { TLDelete(a); }
  void UseTestModel() {
    g_model = MakeBoxModel();
    ZarnFxSetModelFactsSource(&Facts);
  }

  TLHG::HGSystem* system_ = nullptr;
  std::vector<MdlObjBoneRecord> records_;
  QFX::FXCluster cluster_;
};

TEST_F(ClusterModelDraw, IsMadeOnlyOverADrawEnvironmentAndARememberedModel) {
  UseTestModel();
  const Block block(-1, 4);
  ASSERT_EQ(321, Query(block).model);
  struct Case {
    const char* what;
    ModelAppearanceResources record;
    tl_uint32 size;
    tl_int32 orientation;
    bool made;
  };
  const Case cases[] = {
      {"the loaded model", {5, 321, 2}, 12, 0, true},
      {"orientation type 5", {5, 321, 2}, 12, 5, true},
      {"no draw environment", {0, 321, 2}, 12, 0, false},
      {"no model resource", {5, -1, 2}, 12, 0, false},
      {"a model never seen loaded", {5, 322, 2}, 12, 0, false},
      {"a record of another size", {5, 321, 2}, 8, 0, false},
      {"orientation type 6 from the data", {5, 321, 2}, 12, 6, false},
      {"orientation type -1 from the data", {5, 321, 2}, 12, -1, false},
  };
  tl_int32 made = 0, refused = 0;
  for (const Case& c : cases) {
    const Block turned(-1, 4, c.orientation);
    ZarnFxClusterAppearance_Model* a = Make(turned, c.record, c.size);
    EXPECT_EQ(c.made, a != nullptr) << c.what;
    (c.made ? made : refused) += 1;
    if (!a) continue;
    EXPECT_EQ(2u, a->BlendKind()) << c.what;
    EXPECT_EQ(g_model, a->Entity().Core().model) << c.what;
    EXPECT_FALSE(a->HandleCommand(0x8036, nullptr)) << c.what;
    Destroy(a);
  }
  const ZarnFxClusterModelDrawStats stats = ZarnFxGetClusterModelDrawStats();
  EXPECT_EQ(made, stats.made);
  EXPECT_EQ(refused, stats.refused);
  EXPECT_EQ(0, ZarnFxGetRememberedModelStats().uses);
}

TEST_F(ClusterModelDraw, TheEntityStartsFromTheBlocksIdsAndFollowsTheRecordWhereTheyAreNone) {
  UseTestModel();
  struct Case {
    const char* what;
    tl_int16 light, fog;
    tl_int16 start[3];    // the entity's ids at creation
    tl_int16 applied[3];  // after a record of (0x0102, 0x0203, 0x0304)
    tl_int16 entity[3];   // the entity's then: given anew only when an applied id changed
  };
  const Case cases[] = {
      {"light -1 starts as 0", -1, -1, {0, -1, -1}, {0x0102, 0x0203, 0x0304}, {0x0102, 0x0203, 0x0304}},
      {"own ids stay, and so do the entity's", 5, 6, {5, 6, -1}, {5, 6, 6}, {5, 6, -1}},
      {"a mixed light and fog", 7, -1, {7, -1, -1}, {7, 0x0203, 0x0304}, {7, 0x0203, 0x0304}},
  };
  for (const Case& c : cases) {
    const Block block(c.light, c.fog);
    ZarnFxClusterAppearance_Model* a = Make(block, Query(block));
    ASSERT_NE(nullptr, a) << c.what;
    const ZarnDrawParam& d = a->Entity().Core().drawParam;
    const ParamBlend* blends[3] = {&d.light, &d.fog, &d.scattering};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.start[k], blends[k]->fromId) << c.what << " id " << k;
      EXPECT_EQ(c.start[k], blends[k]->toId) << c.what << " id " << k;
    }
    tl_uint8 record[22] = {};
    const tl_int16 ids[3] = {0x0102, 0x0203, 0x0304};
    std::memcpy(record + 16, ids, sizeof ids);
    a->UpdateDrawParamIds(record, sizeof record);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.applied[k], a->AppliedIds()[k]) << c.what << " id " << k;
      EXPECT_EQ(c.entity[k], blends[k]->fromId) << c.what << " id " << k;
      EXPECT_EQ(c.entity[k], blends[k]->toId) << c.what << " id " << k;
      EXPECT_EQ(-1.0f, blends[k]->factor) << c.what << " id " << k;
    }
    Destroy(a);
  }
}

TEST_F(ClusterModelDraw, EachPointIsPlacedThroughTheClustersMatrixScaledAndTinted) {
  UseTestModel();
  struct Case {
    const char* what;
    bool uniform;
    bool turned;  // the cluster turned a quarter about Y
    tl_float32 scale[3];
    tl_float32 at[3];
  };
  const Case cases[] = {
      {"own axes", false, false, {1.5f, 3.0f, 0.5f}, {11.0f, 22.0f, 33.0f}},
      {"uniform scale", true, false, {1.5f, 1.5f, 1.5f}, {11.0f, 22.0f, 33.0f}},
      // x goes to -z, z to +x under the turn.
      {"a turned cluster", false, true, {1.5f, 3.0f, 0.5f}, {10.0f + 3.0f, 22.0f, 30.0f - 1.0f}},
  };
  for (const Case& c : cases) {
    Block block(-1, -1);
    block.Constant(CM::kInitialScale, 2.0f);
    block.Constant(CM::kCurrentScale, 0.5f);
    block.Constant(CM::kInitialScale + 8, 3.0f);
    block.Constant(CM::kCurrentScale + 8, 0.5f);
    block.Constant(CM::kInitialScale + 16, 1.0f);
    block.Constant(CM::kCurrentScale + 16, 0.5f);
    // Red, green, blue and alpha: 1 at birth, 0.5 through the life.
    for (tl_uint32 k = 0; k < 4; ++k) block.Put(CM::kInitialColour + 8 * k, QFX::kFXCurveZero);
    block.Constant(CM::kInitialColour, 1.0f);
    block.Constant(CM::kCurrentColour, 0.5f);
    block.Constant(CM::kInitialColour + 8, 1.0f);
    block.Constant(CM::kCurrentColour + 8, 0.5f);
    block.Constant(CM::kInitialColour + 24, 1.0f);
    block.Constant(CM::kCurrentColour + 24, 0.5f);
    block.Put(CM::kFixedScale, c.uniform ? 1 : 0);
    cluster_.scaleX = 1.5f;
    cluster_.scaleY = 2.0f;
    cluster_.scaleZ = 1.0f;
    cluster_.packedColor = 0x80FF4000u;  // alpha 128, red 255, green 64, blue 0
    Mtx34 m = Mtx34Identity;
    if (c.turned) Mtx34RotationY(&m, 1.5707964f);
    m.m[0][3] = 10.0f;
    m.m[1][3] = 20.0f;
    m.m[2][3] = 30.0f;
    cluster_.particleToWorldMat = m;
    cluster_.liveCount = 2;
    cluster_.birthTick[1] = 0.0f;
    cluster_.positionX[1] = 1.0f;
    cluster_.positionY[1] = 2.0f;
    cluster_.positionZ[1] = 3.0f;
    cluster_.currentTick = 0.5f;
    ZarnFxClusterAppearance_Model* a = Make(block, Query(block));
    ASSERT_NE(nullptr, a) << c.what;
    Mtx44 own;
    Matrix44FromMatrix34(&own, &m);
    const ZarnFxClusterAppearance_Model::Point p = a->PlacePoint(cluster_, 1, own, nullptr);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(c.at[r], p.world.m[r][3], 1e-4f) << c.what << " row " << r;
    // Each axis of the model is its scale long.
    for (int axis = 0; axis < 3; ++axis) {
      const tl_float32 length = std::sqrt(p.world.m[0][axis] * p.world.m[0][axis] +
                                          p.world.m[1][axis] * p.world.m[1][axis] +
                                          p.world.m[2][axis] * p.world.m[2][axis]);
      EXPECT_NEAR(c.scale[axis], length, 1e-4f) << c.what << " axis " << axis;
    }
    EXPECT_NEAR(0.5f, p.colour[0], 1e-5f) << c.what;
    EXPECT_NEAR(0.5f * 64.0f / 255.0f, p.colour[1], 1e-5f) << c.what;
    EXPECT_EQ(0.0f, p.colour[2]) << c.what;  // the blue parameters are absent
    EXPECT_NEAR(0.5f * 128.0f / 255.0f, p.colour[3], 1e-5f) << c.what;
    Destroy(a);
  }
}

TEST_F(ClusterModelDraw, TheBoundsArePointsBoxWidenedByTheModelsReach) {
  UseTestModel();
  const Block block(-1, -1);
  ZarnFxClusterAppearance_Model* a = Make(block, Query(block));
  ASSERT_NE(nullptr, a);
  QFX::FXBounds box;
  a->ComputeModelBounds(&box, Vec4{1.0f, 2.0f, 3.0f, 1.0f}, Vec4{4.0f, 5.0f, 6.0f, 1.0f}, Mtx34Identity, 2.0f, 1.0f,
                        1.0f);
  // The boxes at scale (2, 1, 1) reach 1, 0.5 and 0.5.
  const tl_float32 l = std::sqrt(1.5f);
  EXPECT_NEAR(1.0f - l, box.min.x, 1e-5f);
  EXPECT_NEAR(2.0f - l, box.min.y, 1e-5f);
  EXPECT_NEAR(3.0f - l, box.min.z, 1e-5f);
  EXPECT_NEAR(4.0f + l, box.max.x, 1e-5f);
  EXPECT_NEAR(5.0f + l, box.max.y, 1e-5f);
  EXPECT_NEAR(6.0f + l, box.max.z, 1e-5f);
  EXPECT_EQ(1.0f, box.min.w);
  EXPECT_EQ(1.0f, box.max.w);
  EXPECT_EQ(1, ZarnFxGetClusterModelDrawStats().bounded);
  Destroy(a);
}

// The effect model as the binders load it: a model resource in FlverMan.
class ReleasedModel : public ClusterModelDraw {
 protected:
  void SetUp() override {
    ClusterModelDraw::SetUp();
    static const FlverModelMaker kMaker = {
        [](const tl_wchar*, const void*, tl_uint32) { return MakeBoxModel(); }, &DeleteBoxModel, nullptr};
    ASSERT_TRUE(FlverMan::Create());
    FlverMan::SetModelMaker(&kMaker);
    static const tl_uint8 kBytes[4] = {1, 2, 3, 4};
    capsule_ = FlverMan::GetInstance()->LoadFlver(u"s00321", kBytes, sizeof kBytes);
    ASSERT_NE(nullptr, capsule_);
    ASSERT_NE(nullptr, capsule_->GetModel());
  }
  void TearDown() override {
    ZarnFxForgetBindPoses();
    if (capsule_ && Found()) FlverMan::GetInstance()->ReleaseFlver(capsule_);
    FlverMan::SetModelMaker(nullptr);
    FlverMan::Destroy();
    ClusterModelDraw::TearDown();
  }
  bool Found() const { return FlverMan::GetInstance()->FindFlver(u"s00321") != nullptr; }
  FlverResCap* capsule_ = nullptr;
};

TEST_F(ReleasedModel, AModelLetGoWhileDrawnStaysUntilItsAppearancesEnd) {
  struct Case {
    const char* what;
    bool cluster;
  };
  for (const Case& c : {Case{"a cluster model", true}, Case{"a particle model", false}}) {
    if (!Found()) capsule_ = FlverMan::GetInstance()->LoadFlver(u"s00321", "abcd", 4);
    ASSERT_TRUE(Found()) << c.what;
    g_deleted = 0;
    const Block block(-1, -1);
    alignas(16) tl_uint8 particleBlock[QFX::FXParticleModelBlock::kBytes] = {};
    const tl_int32 number = 321, type = QFX::FXParticleAppearance_Model::kTypeCode;
    std::memcpy(particleBlock, &type, 4);
    std::memcpy(particleBlock + QFX::FXParticleModelBlock::kModelId, &number, 4);
    const tl_int32 zero = QFX::kFXCurveZero;
    std::memcpy(particleBlock + QFX::FXParticleModelBlock::kInitialValue, &zero, 4);
    std::memcpy(particleBlock + QFX::FXParticleModelBlock::kInitialValue + 8, &zero, 4);
    QFX::FXParticle particle = {};
    particle.particleToWorldMat = Mtx34Identity;
    auto make = [&]() -> void* {
      ModelAppearanceResources record = {};
      tl_uint32 stage = 0, group = 0;
      if (c.cluster) {
        QueryClusterModelResources(block.bytes, nullptr, &record, &stage, &group);
      } else {
        QueryParticleModelResources(particleBlock, nullptr, &record, &stage, &group);
      }
      record.drawEnv = 5;
      const ZE4VA::FXHGAppearanceResources resources = {system_, &record, sizeof record};
      if (c.cluster) return CreateClusterModelAppearance(block.bytes, &cluster_, &resources, TLGetRuntimeHeap());
      return CreateParticleModelAppearance(particleBlock, &resources, &particle, TLGetRuntimeHeap());
    };
    auto destroy = [&](void* a) {
      if (c.cluster) {
        TLDelete(static_cast<QFX::FXClusterPart*>(a));
      } else {
        TLDelete(static_cast<QFX::FXParticleAppearance*>(a));
      }
    };
    auto bound = [&](void* a) {
      QFX::FXBounds box;
      if (c.cluster) {
        static_cast<ZarnFxClusterAppearance_Model*>(static_cast<QFX::FXClusterPart*>(a))
            ->ComputeModelBounds(&box, Vec4{0, 0, 0, 1}, Vec4{0, 0, 0, 1}, Mtx34Identity, 1.0f, 1.0f, 1.0f);
      } else {
        static_cast<ZarnFxParticleAppearance_Model*>(static_cast<QFX::FXParticleAppearance*>(a))
            ->ComputeModelBounds(&box, Mtx34Identity, 1.0f, 1.0f, 1.0f);
      }
      return box.max.x;
    };
    void* running = make();
    ASSERT_NE(nullptr, running) << c.what;
    const tl_float32 reach = bound(running);
    EXPECT_GT(reach, 0.5f) << c.what;
    // While the binder holds the model nothing is given back.
    EXPECT_EQ(0, ZarnFxCollectReleasedModels()) << c.what;
    // The binder lets the model go while the effect still draws it: the model stays (its
    // reach is read again through the model), no new appearance takes it.
    FlverMan::GetInstance()->ReleaseFlver(capsule_);
    EXPECT_EQ(0, ZarnFxCollectReleasedModels()) << c.what;
    EXPECT_EQ(0, g_deleted) << c.what;
    EXPECT_TRUE(Found()) << c.what;
    EXPECT_EQ(reach, bound(running)) << c.what;
    const ZarnFxRememberedModelStats held = ZarnFxGetRememberedModelStats();
    EXPECT_EQ(1, held.retired) << c.what;
    EXPECT_EQ(1, held.uses) << c.what;
    MdlMtx pose;
    ZarnFxModelUse use;
    EXPECT_FALSE(ZarnFxAcquireRememberedModel(321, &pose, &use)) << c.what;
    EXPECT_EQ(nullptr, use.model) << c.what;
    // The appearance ends: the next collection frees the model.
    destroy(running);
    EXPECT_EQ(0, g_deleted) << c.what;
    EXPECT_EQ(1, ZarnFxCollectReleasedModels()) << c.what;
    EXPECT_EQ(1, g_deleted) << c.what;
    EXPECT_FALSE(Found()) << c.what;
    EXPECT_EQ(0, ZarnFxGetRememberedModelStats().live + ZarnFxGetRememberedModelStats().retired) << c.what;
    // A command still on its way names the freed model: no draw object is made.
    ModelAppearanceResources stale = {5, 321, 0};
    const ZE4VA::FXHGAppearanceResources resources = {system_, &stale, sizeof stale};
    if (c.cluster) {
      EXPECT_EQ(nullptr, CreateClusterModelAppearance(block.bytes, &cluster_, &resources, TLGetRuntimeHeap()));
    } else {
      EXPECT_EQ(nullptr, CreateParticleModelAppearance(particleBlock, &resources, &particle, TLGetRuntimeHeap()));
    }
    ZarnFxForgetBindPoses();
  }
}

TEST_F(ReleasedModel, ABinderTakingTheModelAgainKeepsItAndAnUnusedOneIsFreedAtOnce) {
  const Block block(-1, -1);
  ModelAppearanceResources record = Query(block);
  ASSERT_EQ(321, record.model);
  // Let go and taken again before the collection: the model stays drawable.
  FlverMan::GetInstance()->ReleaseFlver(capsule_);
  capsule_ = FlverMan::GetInstance()->LoadFlver(u"s00321", "abcd", 4);
  EXPECT_EQ(0, ZarnFxCollectReleasedModels());
  ZarnFxClusterAppearance_Model* a = Make(block, record);
  ASSERT_NE(nullptr, a);
  Destroy(a);
  // Let go with no appearance: freed at the next collection.
  FlverMan::GetInstance()->ReleaseFlver(capsule_);
  EXPECT_EQ(0, g_deleted);
  EXPECT_EQ(1, ZarnFxCollectReleasedModels());
  EXPECT_EQ(1, g_deleted);
  EXPECT_FALSE(Found());
  EXPECT_EQ(1, ZarnFxGetRememberedModelStats().givenBack);
  // Let go and loaded again many times over (an area visited again and again), the model
  // keeps taking its one place among the remembered ones: it stays drawable.
  for (int i = 0; i < 70; ++i) {
    capsule_ = FlverMan::GetInstance()->LoadFlver(u"s00321", "abcd", 4);
    ASSERT_EQ(321, Query(block).model);
    FlverMan::GetInstance()->ReleaseFlver(capsule_);
    ASSERT_EQ(1, ZarnFxCollectReleasedModels()) << "visit " << i;
  }
  capsule_ = FlverMan::GetInstance()->LoadFlver(u"s00321", "abcd", 4);
  a = Make(block, Query(block));
  ASSERT_NE(nullptr, a);
  Destroy(a);
  // At the effects' end the remembered models give their references back.
  FlverMan::GetInstance()->ReleaseFlver(capsule_);
  EXPECT_TRUE(Found());
  g_deleted = 0;
  ZarnFxForgetBindPoses();
  EXPECT_FALSE(Found());
  EXPECT_EQ(1, g_deleted);
}

TEST_F(ReleasedModel, TheGraphicsThreadsUsesAndTheGameThreadsCollectionsMeetUnderTheLock) {
  const Block block(-1, -1);
  ASSERT_EQ(321, Query(block).model);
  // The graphics thread's side: uses taken and given back, the model read while held.
  std::atomic<bool> stop{false};
  std::atomic<int> taken{0}, readWrong{0};
  std::thread drawing([&] {
    HgSysHeapMdlMtx pose;
    while (!stop.load()) {
      ZarnFxModelUse use;
      if (!ZarnFxAcquireRememberedModel(321, &pose, &use)) continue;
      ++taken;
      if (use.model->bones.boneCount != 2 || pose.matrixCount != 2) ++readWrong;
      ZarnFxReleaseRememberedModel(&use);
    }
  });
  while (taken.load() < 50) std::this_thread::yield();
  // The game thread lets the model go and collects (once a frame in the game: here
  // between yields, so that the drawing side gets the lock to give its use back) until it
  // is given back.
  FlverMan::GetInstance()->ReleaseFlver(capsule_);
  tl_int32 given = 0;
  for (int i = 0; i < 1000000 && given == 0; ++i) {
    given = ZarnFxCollectReleasedModels();
    std::this_thread::yield();
  }
  stop = true;
  drawing.join();
  EXPECT_EQ(1, given);
  EXPECT_EQ(1, g_deleted);
  EXPECT_FALSE(Found());
  EXPECT_EQ(0, readWrong.load());
  MdlMtx none;
  ZarnFxModelUse use;
  EXPECT_FALSE(ZarnFxAcquireRememberedModel(321, &none, &use));
}

}  // namespace zarn_fx_cluster_model_draw_test
