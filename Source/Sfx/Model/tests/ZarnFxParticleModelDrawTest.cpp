// The particle model's draw object: made only over a record naming a draw environment and
// a model the game thread saw loaded; its light, fog and light-scattering ids follow the
// effect's draw-parameter record where its own are -1; its bounds are a cube about the
// particle from the model's box at the particle's size; it takes the host's bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"
#include "Source/Sfx/Model/ZarnFxParticleAppearance_Model.h"

namespace zarn_fx_particle_model_draw_test {

using namespace NS_ZARN;
using PM = QFX::FXParticleModelBlock;

// Two bones with boxes of half size 0.5 about their origins, bind pose at the origin.
class BoxModel {
 public:
  // The model gets a raw pointer into records_, so the vector is sized once here and must not grow
  // afterwards. Both bind matrices are identity, which leaves the two boxes lying on top of each
  // other at the origin.
  BoxModel() : records_(2) {
    for (MdlObjBoneRecord& r : records_) {
      r.boxMin = {-0.5f, -0.5f, -0.5f, 1.0f};
      r.boxMax = {0.5f, 0.5f, 0.5f, 1.0f};
    }
    model_.bones.boneCount = 2;
    model_.bones.recordCount = 2;
    model_.bones.boneRecords = records_.data();
    model_.bindMatrices.Resize(2);
    model_.bindMatrices.mode = MdlMtx::kModeModel;
    for (int i = 0; i < 2; ++i) model_.bindMatrices.matrices[i] = Mtx34Identity;
  }
  // records_ is declared after model_ and so is destroyed before it. Detaching the pointer and
  // zeroing the counts here keeps the model's own destructor from seeing bone records that are
  // already gone or that it does not own.
  ~BoxModel() {
    model_.bones.boneRecords = nullptr;
    model_.bones.boneCount = 0;
    model_.bones.recordCount = 0;
  }
  FlverModel model_;

 private:
  std::vector<MdlObjBoneRecord> records_;
};

// The facts source is a plain function pointer and can carry no state, so the fixture's model
// reaches Facts through this global.
BoxModel* g_model = nullptr;

// The name argument is ignored: whatever model is asked for, the answer describes the current
// fixture's model, or default facts when there is none.
ZarnFxModelFacts Facts(const tl_wchar*) { return g_model ? ZarnFxModelFactsOf(g_model->model_) : ZarnFxModelFacts(); }

// A particle model block of model 321 with its own light and fog ids.
struct Block {
  alignas(16) tl_uint8 bytes[PM::kBytes] = {};
  Block(tl_int32 light, tl_int32 fog) {
    Put(0, QFX::FXParticleAppearance_Model::kTypeCode);
    Put(PM::kModelId, 321);
    Put(PM::kEntry19, light);
    Put(PM::kEntry20, fog);
    Put(PM::kInitialValue, QFX::kFXCurveZero);
    Put(PM::kInitialValue + 8, QFX::kFXCurveZero);
  }
  // Copies bytes rather than casting, so any offset works whatever its alignment. Nothing checks
  // the range: at + 4 must stay within PM::kBytes.
  void Put(tl_uint32 at, tl_int32 v) { std::memcpy(bytes + at, &v, 4); }
};

// The draw-parameter record: a 128-bit group mask, then the light, fog and
// light-scattering ids.
struct DrawParams {
  // Sixteen bytes of mask, left zero here, plus three 2-byte ids make 22. The scattering id fills
  // the last two bytes, which is why 21 bytes count as too short in the id test.
  tl_uint8 bytes[22] = {};
  DrawParams(tl_int16 light, tl_int16 fog, tl_int16 scattering) {
    std::memcpy(bytes + 16, &light, 2);
    std::memcpy(bytes + 18, &fog, 2);
    std::memcpy(bytes + 20, &scattering, 2);
  }
};

// Each test gets a working graphics system and a facts source that has already reported model 321
// once, because creation accepts a model only after such a query. Make and Destroy then wrap the
// creation and deletion of one draw object.
class ParticleModelDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    TLHG::HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = 256;
    config.commandBufferSize = 0x10000;
    // The system is placed by hand in a 128-byte aligned block of the runtime heap, so TearDown
    // has to call the destructor and free the block itself instead of using delete.
    system_ = ::new (TLAllocate(sizeof(TLHG::HGSystem), 128, config.heap)) TLHG::HGSystem;
    ASSERT_TRUE(system_->CreateCore(config));
    // Set before the source is installed, so that the query below already finds the model.
    g_model = &model_;
    ZarnFxSetModelFactsSource(&Facts);
    // The game thread's query remembers the loaded model 321.
    ModelAppearanceResources record = {};
    Block block(-1, -1);
    tl_uint32 stage = 0, group = 0;
    QueryParticleModelResources(block.bytes, nullptr, &record, &stage, &group);
    ASSERT_EQ(321, record.model);
    // Cleared after the query above, so the counters a test reads cover its own calls.
    ZarnFxResetModelDrawStats();
    particle_.seed = 1;
    particle_.particleToWorldMat = Mtx34Identity;
  }
  // The source goes first, then the remembered bind poses, then the global, all while model_ still
  // exists, since fixture members outlive TearDown. The core is shut down before the system's
  // destructor runs and its memory is returned.
  void TearDown() override {
    ZarnFxSetModelFactsSource(nullptr);
    ZarnFxForgetBindPoses();
    g_model = nullptr;
    system_->DestroyCore();
    system_->~HGSystem();
    TLDeallocateToHeap(system_, TLGetRuntimeHeap());
  }
  // The record is taken by value and its address handed on, so that pointer holds for the creation
  // call alone. The result is a void pointer to the FXParticleAppearance base; it is cast to that
  // base first and then down, because going straight to the derived type would be wrong if the
  // base did not sit at offset zero.
  ZarnFxParticleAppearance_Model* Make(const Block& block, ModelAppearanceResources record,
                                       tl_uint32 size = sizeof(ModelAppearanceResources)) {
    const ZE4VA::FXHGAppearanceResources resources = {system_, &record, size};
    void* made = CreateParticleModelAppearance(block.bytes, &resources, &particle_, TLGetRuntimeHeap());
    return made ? static_cast<ZarnFxParticleAppearance_Model*>(static_cast<QFX::FXParticleAppearance*>(made))
                : nullptr;
  }
  static void Destroy(ZarnFxParticleAppearance_Model* a) { TLDelete(static_cast<QFX::FXParticleAppearance*>(a)); }

  TLHG::HGSystem* system_ = nullptr;
  BoxModel model_;
  QFX::FXParticle particle_ = {};
};

// Record fields are the draw environment, the model and the blend kind, in that order; the 2 in
// the first row comes back from BlendKind. The last row is refused for its size alone, 8 bytes
// instead of 12.
TEST_F(ParticleModelDraw, IsMadeOnlyOverADrawEnvironmentAndARememberedModel) {
  struct Case {
    const char* what;
    ModelAppearanceResources record;
    tl_uint32 size;
    bool made;
  };
  const Case cases[] = {
      {"the loaded model", {5, 321, 2}, 12, true},
      {"no draw environment", {0, 321, 2}, 12, false},
      {"no model resource", {5, -1, 2}, 12, false},
      {"a model never seen loaded", {5, 322, 2}, 12, false},
      {"a record of another size", {5, 321, 2}, 8, false},
  };
  const Block block(-1, -1);
  tl_int32 refused = 0;
  // An orientation type from the data outside 0-5 makes no draw object (type 5 does).
  for (tl_int32 type : {5, 6, -1}) {
    Block turned(-1, -1);
    turned.Put(PM::kOrientationType, type);
    ZarnFxParticleAppearance_Model* a = Make(turned, {5, 321, 2});
    EXPECT_EQ(type == 5, a != nullptr) << "orientation type " << type;
    if (a) {
      Destroy(a);
      ZarnFxResetModelDrawStats();
    } else {
      ++refused;
    }
  }
  for (const Case& c : cases) {
    ZarnFxParticleAppearance_Model* a = Make(block, c.record, c.size);
    EXPECT_EQ(c.made, a != nullptr) << c.what;
    // Counted from the expected result, not the actual one, so the total below checks the counter
    // independently.
    refused += c.made ? 0 : 1;
    if (!a) continue;
    EXPECT_EQ(2u, a->BlendKind()) << c.what;
    EXPECT_EQ(&model_.model_, a->Entity().Core().model) << c.what;
    EXPECT_EQ(2, a->Bones().matrixCount) << c.what;
    Destroy(a);
  }
  // Two refused orientation types and four refused rows make 6 refusals, against the one object
  // made from the first row. The statistics are copied before the two null-resource calls below,
  // so those do not enter the totals.
  const ZarnFxModelDrawStats stats = ZarnFxGetModelDrawStats();
  EXPECT_EQ(1, stats.made);
  EXPECT_EQ(refused, stats.refused);
  const ZE4VA::FXHGAppearanceResources none = {system_, nullptr, 0};
  EXPECT_EQ(nullptr, CreateParticleModelAppearance(block.bytes, &none, &particle_, TLGetRuntimeHeap()));
  EXPECT_EQ(nullptr, CreateParticleModelAppearance(block.bytes, nullptr, &particle_, TLGetRuntimeHeap()));
}

// Scattering has no id of its own in the block: with an own fog id it takes that id, hence {5, 6,
// 6}, and with own fog -1 it takes the record's, hence {7, 0x0203, 0x0304}. A record value of -2
// leaves the applied id alone, which on a new object is still -1.
TEST_F(ParticleModelDraw, OwnIdsOfMinusOneFollowTheEffectsRecord) {
  struct Case {
    const char* what;
    tl_int16 ownLight, ownFog;
    tl_int16 light, fog, scattering;  // the record's
    tl_int16 applied[3];
  };
  const Case cases[] = {
      {"own -1 takes the record's", -1, -1, 0x0102, 0x0203, 0x0304, {0x0102, 0x0203, 0x0304}},
      {"own ids ignore the record", 5, 6, 0x0102, 0x0203, 0x0304, {5, 6, 6}},
      {"the record's no preference keeps the applied", -1, -1, -2, -2, -2, {-1, -1, -1}},
      {"a mixed light and fog", 7, -1, 0x0102, 0x0203, 0x0304, {7, 0x0203, 0x0304}},
      {"an own id below -1 is applied as -1", -3, -1, 9, 9, 9, {-1, 9, 9}},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that ids applied by one row cannot leak into the -2 row, which
    // depends on the starting values.
    ZarnFxParticleAppearance_Model* a = Make(Block(c.ownLight, c.ownFog), {5, 321, 0});
    ASSERT_NE(nullptr, a) << c.what;
    const DrawParams record(c.light, c.fog, c.scattering);
    a->UpdateDrawParamIds(record.bytes, sizeof record.bytes);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.applied[k], a->AppliedIds()[k]) << c.what << " id " << k;
    // The entity draws with the applied ids, each settled (both ends, weight -1).
    const ZarnDrawParam& d = a->Entity().Core().drawParam;
    // Listed in the order of AppliedIds (light, fog, scattering), so that one index serves both.
    const ParamBlend* blends[3] = {&d.light, &d.fog, &d.scattering};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(c.applied[k], blends[k]->fromId) << c.what << " id " << k;
      EXPECT_EQ(c.applied[k], blends[k]->toId) << c.what << " id " << k;
      EXPECT_EQ(-1.0f, blends[k]->factor) << c.what << " id " << k;
    }
    // Without a record, or with one too short to hold the ids, nothing changes.
    const DrawParams other(0x0505, 0x0505, 0x0505);
    a->UpdateDrawParamIds(nullptr, 0);
    // One byte short of the full 22: the whole record is ignored, including the light and fog ids
    // that would still fit.
    a->UpdateDrawParamIds(other.bytes, 21);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(c.applied[k], a->AppliedIds()[k]) << c.what << " id " << k;
    Destroy(a);
  }
}

TEST_F(ParticleModelDraw, TheBoundsAreACubeAboutTheParticleFromTheModelsScaledBox) {
  ZarnFxParticleAppearance_Model* a = Make(Block(-1, -1), {5, 321, 0});
  ASSERT_NE(nullptr, a);
  Mtx34 at = Mtx34Identity;
  at.m[0][3] = 10.0f;
  at.m[1][3] = -2.0f;
  at.m[2][3] = 3.0f;
  // The boxes at scale (2, 1, 1) reach 1, 0.5 and 0.5: the half size is |(1, 0.5, 0.5)|.
  QFX::FXBounds box;
  a->ComputeModelBounds(&box, at, 2.0f, 1.0f, 1.0f);
  // 1 + 0.25 + 0.25 = 1.5, whose root is about 1.2247, so x runs from about 8.7753 to 11.2247. The
  // same half size holds on y and z although the scale differs per axis.
  const tl_float32 l = std::sqrt(1.5f);
  EXPECT_NEAR(10.0f - l, box.min.x, 1e-5f);
  EXPECT_NEAR(-2.0f - l, box.min.y, 1e-5f);
  EXPECT_NEAR(3.0f - l, box.min.z, 1e-5f);
  EXPECT_NEAR(10.0f + l, box.max.x, 1e-5f);
  EXPECT_NEAR(-2.0f + l, box.max.y, 1e-5f);
  EXPECT_NEAR(3.0f + l, box.max.z, 1e-5f);
  EXPECT_EQ(1.0f, box.min.w);
  EXPECT_EQ(1.0f, box.max.w);
  // A model moved off its origin by the bones reaches as far as its farthest corner.
  Mtx34 moved[2] = {Mtx34Identity, Mtx34Identity};
  // A 3x4 matrix keeps its translation in the last column, so this lifts the second box to y 3.5
  // to 4.5. Its farthest corner (0.5, 4.5, 0.5) lies sqrt(20.75), about 4.555, from the origin,
  // and the cube takes that reach in both directions.
  moved[1].m[1][3] = 4.0f;
  QFX::FXParameterBytes bones = {moved, sizeof moved};
  EXPECT_TRUE(a->Query(kZarnFxBoneMatricesWord, &bones));
  a->ComputeModelBounds(&box, Mtx34Identity, 1.0f, 1.0f, 1.0f);
  const tl_float32 far = std::sqrt(0.25f + 4.5f * 4.5f + 0.25f);
  EXPECT_NEAR(far, box.max.x, 1e-5f);
  EXPECT_NEAR(-far, box.min.y, 1e-5f);
  // SetUp cleared the counters, so this is one count for each of the two ComputeModelBounds calls
  // above.
  EXPECT_EQ(2, ZarnFxGetModelDrawStats().bounded);
  Destroy(a);
}

// The rows share one object and their order matters: the two refused blocks come first, while the
// bind pose's zeros are still there to compare with. SetBoneMatrices returns true for refused
// blocks too, so the matrices, not the result, show whether the bones were taken.
TEST_F(ParticleModelDraw, TheHostsBonesReplaceTheBindPoseOnlyWhole) {
  ZarnFxParticleAppearance_Model* a = Make(Block(-1, -1), {5, 321, 0});
  ASSERT_NE(nullptr, a);
  Mtx34 sent[2] = {Mtx34Identity, Mtx34Identity};
  sent[0].m[0][3] = 7.0f;
  sent[1].m[2][3] = -1.0f;
  struct Case {
    const char* what;
    tl_int32 word;
    tl_uint32 size;
    bool taken;
  };
  const Case cases[] = {
      {"another word", 0x8035, sizeof sent, false},
      {"a block short of the bones", kZarnFxBoneMatricesWord, sizeof sent - 1, false},
      {"the bones", kZarnFxBoneMatricesWord, sizeof sent, true},
  };
  for (const Case& c : cases) {
    QFX::FXParameterBytes block = {sent, c.size};
    EXPECT_TRUE(a->SetBoneMatrices(c.word, &block)) << c.what;
    // The two marked values sit in different matrices, so a copy of just part of the block would
    // be noticed.
    EXPECT_EQ(c.taken ? 7.0f : 0.0f, a->Bones().matrices[0].m[0][3]) << c.what;
    EXPECT_EQ(c.taken ? -1.0f : 0.0f, a->Bones().matrices[1].m[2][3]) << c.what;
  }
  Destroy(a);
}

}  // namespace zarn_fx_particle_model_draw_test
