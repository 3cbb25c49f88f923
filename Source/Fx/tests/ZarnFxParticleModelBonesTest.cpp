// The particle model appearance's bone set: a copy of the bind pose of the effect model
// its resource record names, replaced by the animated bones of a parameter block with the
// bone word that holds the whole set, and left alone by any other block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"

namespace zarn_fx_particle_model_bones_test {

using namespace NS_ZARN;

// Two bones, translations (1, 0, 0) and (2, 0, 0), of effect model 7.
MdlMtx* g_pose = nullptr;
tl_int32 g_askedModel = -2;
const MdlMtx* BindPose(tl_int32 model) {
  g_askedModel = model;
  return model == 7 ? g_pose : nullptr;
}

class ParticleModelBones : public ::testing::Test {
 protected:
  void SetUp() override {
    pose_.Resize(2);
    for (int i = 0; i < 2; ++i) {
      pose_.matrices[i] = Mtx34Identity;
      pose_.matrices[i].m[0][3] = static_cast<tl_float32>(i + 1);
    }
    g_pose = &pose_;
    g_askedModel = -2;
    ZarnFxSetModelBindPoseSource(&BindPose);
    const tl_int32 type = QFX::FXParticleAppearance_Model::kTypeCode, zero = QFX::kFXCurveZero;
    std::memcpy(block_, &type, 4);
    for (tl_uint32 at : {QFX::FXParticleModelBlock::kInitialValue, QFX::FXParticleModelBlock::kInitialValue + 8}) {
      std::memcpy(block_ + at, &zero, 4);
    }
  }
  void TearDown() override {
    ZarnFxSetModelBindPoseSource(nullptr);
    g_pose = nullptr;
  }
  // An appearance made with a record naming the model (none: without a record).
  QFX::FXParticleAppearance* Make(const tl_int32* model) {
    const tl_uint32 record[3] = {0, static_cast<tl_uint32>(model ? *model : -1), 0};
    const ZE4VA::FXHGAppearanceResources resources = {nullptr, record, sizeof record};
    return static_cast<QFX::FXParticleAppearance*>(
        ZarnFxCreateParticleModel(block_, model ? &resources : nullptr, &particle_, TLGetDefaultHeap()));
  }

  MdlMtx pose_;
  QFX::FXParticle particle_ = {};
  alignas(16) tl_uint8 block_[QFX::FXParticleModelBlock::kBytes] = {};
};

TEST_F(ParticleModelBones, TheSetStartsAsTheNamedModelsBindPose) {
  const tl_int32 seven = 7, eight = 8;
  QFX::FXParticleAppearance* named = Make(&seven);
  ASSERT_NE(nullptr, named);
  EXPECT_EQ(7, g_askedModel);
  ASSERT_EQ(2, ZarnFxParticleModelBones(*named).matrixCount);
  EXPECT_EQ(2.0f, ZarnFxParticleModelBones(*named).matrices[1].m[0][3]);
  TLDelete(named);
  // Another model without a pose, and no record at all: an empty set.
  QFX::FXParticleAppearance* other = Make(&eight);
  ASSERT_NE(nullptr, other);
  EXPECT_EQ(0, ZarnFxParticleModelBones(*other).matrixCount);
  TLDelete(other);
  g_askedModel = -2;
  QFX::FXParticleAppearance* bare = Make(nullptr);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(-2, g_askedModel);
  EXPECT_EQ(0, ZarnFxParticleModelBones(*bare).matrixCount);
  TLDelete(bare);
}

TEST_F(ParticleModelBones, AreReplacedOnlyByABoneBlockThatHoldsTheWholeSet) {
  struct Case {
    const char* what;
    tl_int32 word;
    tl_uint32 size;
    bool copied;
  };
  const Case cases[] = {
      {"the bone word and the whole set", 0x8036, 96, true},
      {"more than the set", 0x8036, 144, true},
      {"another word", 0x8035, 96, false},
      {"a block one matrix short", 0x8036, 48, false},
      {"an empty block", 0x8036, 0, false},
  };
  std::vector<Mtx34> sent(3, Mtx34Identity);
  for (int i = 0; i < 3; ++i) sent[i].m[1][3] = 5.0f + static_cast<tl_float32>(i);
  const tl_int32 seven = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFX::FXParticleAppearance* appearance = Make(&seven);
    ASSERT_NE(nullptr, appearance);
    QFX::FXParameterBytes bytes = {sent.data(), c.size};
    EXPECT_TRUE(appearance->Query(c.word, &bytes));
    const MdlMtx& bones = ZarnFxParticleModelBones(*appearance);
    EXPECT_EQ(c.copied ? 5.0f : 0.0f, bones.matrices[0].m[1][3]);
    EXPECT_EQ(c.copied ? 6.0f : 0.0f, bones.matrices[1].m[1][3]);
    EXPECT_EQ(c.copied ? 0.0f : 2.0f, bones.matrices[1].m[0][3]);
    TLDelete(appearance);
  }
}

}  // namespace zarn_fx_particle_model_bones_test
