// The particle model's animation host: made only for a block naming an animation whose
// effect model is loaded and whose binder holds it; each frame it poses the model's bones
// through the skeleton-to-model map, moves the effect by the animation's root motion and
// sends the bone matrices (word 0x8036) to the draw entity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/tests/AnimPackageFixture.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Sfx/ZarnFxParticleAppearanceHost_Model.h"

namespace zarn_fx_model_animation_host_test {

using namespace NS_ZARN;
using namespace animtest;
using Host = ZarnFxParticleAppearanceHost_Model;

std::string Narrow(const tl_wchar* name) {
  std::string out;
  for (const tl_wchar* p = name; *p; ++p) out.push_back(static_cast<char>(*p));
  return out;
}

// What the host finds, by name, and the names it asked for.
std::map<std::string, const FlverModel*> g_models;
std::map<std::string, AnimPackageCapsule*> g_binders;
std::vector<std::string> g_asked;

const FlverModel* FindModel(const tl_wchar* name) {
  g_asked.push_back("model " + Narrow(name));
  auto it = g_models.find(Narrow(name));
  return it == g_models.end() ? nullptr : it->second;
}
AnimPackageCapsule* FindBinder(const tl_wchar* name) {
  g_asked.push_back("binder " + Narrow(name));
  auto it = g_binders.find(Narrow(name));
  return it == g_binders.end() ? nullptr : it->second;
}
const ZarnFxModelAnimationSource kSource = {&FindModel, &FindBinder};

// Two model bones in the order opposite to the skeleton's, with a bind pose of
// translations (1, 0, 0) and (2, 0, 0).
class TwoBoneModel {
 public:
  TwoBoneModel() : records_(2) {
    records_[0].boneName = u"L_Thigh";
    records_[1].boneName = u"Root";
    model_.bones.boneCount = 2;
    model_.bones.recordCount = 2;
    model_.bones.boneRecords = records_.data();
    model_.bindMatrices.Resize(2);
    for (int i = 0; i < 2; ++i) {
      model_.bindMatrices.matrices[i] = Mtx34Identity;
      model_.bindMatrices.matrices[i].m[0][3] = static_cast<tl_float32>(i + 1);
    }
  }
  ~TwoBoneModel() {
    model_.bones.boneRecords = nullptr;
    model_.bones.boneCount = 0;
    model_.bones.recordCount = 0;
  }
  const FlverModel* Get() const { return &model_; }

 private:
  std::vector<MdlObjBoneRecord> records_;
  FlverModel model_;
};

// A particle model block (type 61) of a model and animation number.
struct Block {
  alignas(16) tl_uint8 bytes[QFX::FXParticleModelBlock::kBytes] = {};
  Block(tl_int32 model, tl_int32 anim, tl_int32 flag) {
    Put(0, QFX::FXParticleAppearance_Model::kTypeCode);
    Put(QFX::FXParticleModelBlock::kModelId, model);
    Put(Host::kAnimNumber, anim);
    Put(Host::kAnimFlag, flag);
    Put(Host::kAnimStart, QFX::kFXCurveZero);  // no start-time parameter: 0
  }
  void Put(tl_uint32 at, tl_int32 v) { std::memcpy(bytes + at, &v, 4); }
};

// The draw entity's side: the blocks the host sent.
struct Sink : QFX::FXAppearanceHostSink {
  void SendBytes(tl_uint32 code, const void* data, tl_uint32 size) override {
    codes.push_back(code);
    const auto* b = static_cast<const tl_uint8*>(data);
    blocks.emplace_back(b, b + size);
  }
  std::vector<tl_uint32> codes;
  std::vector<std::vector<tl_uint8>> blocks;
};

class ModelAnimationHost : public AnimPackageTest {
 protected:
  ModelAnimationHost() {
    ZarnFxSetModelAnimationSource(&kSource);
    ZarnFxResetModelAnimationStats();
    g_models.clear();
    g_binders.clear();
    g_asked.clear();
    skeleton_.bones.resize(2);
    skeleton_.bones[0].name = "Root";
    skeleton_.bones[1].name = "L_Thigh";
    skeleton_.bones[1].parent = 0;
    NS_ZARN::AnimSet set;
    // A walk: the thigh swings and the root moves 1.5 along -z over the one-second cycle.
    set.files = {{1, Clip(skeleton_, gwtools::WalkClip(skeleton_, 1.5f, 1.0f))}};
    binder_ = Capsule(u"s00001", Binder({BinderEntry(1000000, SkeletonBytes(skeleton_))}), set);
  }
  ~ModelAnimationHost() override { ZarnFxSetModelAnimationSource(nullptr); }

  gwtools::HkxSkeleton skeleton_;
  FakeCapsule* binder_ = nullptr;
  TwoBoneModel model_;
};

TEST_F(ModelAnimationHost, IsMadeOnlyForALoadedModelAndABinderHoldingTheAnimation) {
  struct Case {
    const char* what;
    tl_int32 anim;
    bool model, binder;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"no animation number", 0, true, true, {}},
      {"the model not loaded", 1, false, true, {"model s00123"}},
      {"no binder of the animation's name", 1, true, false, {"model s00123", "binder s00001"}},
      {"the binder lacks the animation", 2, true, true, {"model s00123", "binder s00002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_models.clear();
    g_binders.clear();
    g_asked.clear();
    if (c.model) g_models["s00123"] = model_.Get();
    if (c.binder) g_binders[c.anim == 2 ? "s00002" : "s00001"] = binder_;
    const Block block(123, c.anim, 1);
    EXPECT_EQ(nullptr, CreateModelAnimationHost(block.bytes, TLGetDefaultHeap()));
    EXPECT_EQ(c.asked, g_asked);
  }
  EXPECT_EQ(0, ZarnFxGetModelAnimationStats().made);
  EXPECT_EQ(3, ZarnFxGetModelAnimationStats().asked);
  EXPECT_EQ(nullptr, CreateModelAnimationHost(nullptr, TLGetDefaultHeap()));
}

TEST_F(ModelAnimationHost, PosesTheModelMovesTheEffectByTheRootMotionAndSendsTheBones) {
  g_models["s00123"] = model_.Get();
  g_binders["s00001"] = binder_;
  const Block block(123, 1, 1);
  auto* host = static_cast<Host*>(CreateModelAnimationHost(block.bytes, TLGetDefaultHeap()));
  ASSERT_NE(nullptr, host);
  // The bind pose, an identity root and the animation playing in its slot.
  ASSERT_EQ(2, host->GetBones().matrixCount);
  EXPECT_EQ(1.0f, host->GetBones().matrices[0].m[0][3]);
  EXPECT_EQ(2.0f, host->GetBones().matrices[1].m[0][3]);
  EXPECT_EQ(0, std::memcmp(&Mtx34Identity, &host->GetRoot(), sizeof(Mtx34)));
  EXPECT_TRUE(host->GetCtrl()->IsSlotActive(host->GetSlot()));
  EXPECT_EQ(1, host->GetCtrl()->GetSlotAnimId(host->GetSlot()));

  // The effect placed at (10, 0, 0): a quarter of the cycle later it has walked 0.375
  // along -z from there, and the posed bones went to the draw entity.
  Sink sink;
  QFX::FXUpdateInfo frame = {};
  auto place = [&](tl_float32 time) {
    std::memcpy(frame.world, &Mtx34Identity, sizeof(frame.world));
    frame.world[0][3] = 10.0f;
    frame.time = time;
  };
  place(0.25f);
  host->Update(&sink, &frame);
  EXPECT_NEAR(10.0f, frame.world[0][3], 1e-4f);
  EXPECT_NEAR(-0.375f, frame.world[2][3], 1e-3f);
  ASSERT_EQ(1u, sink.codes.size());
  EXPECT_EQ(0x8036u, sink.codes[0]);
  ASSERT_EQ(2u * 48u, sink.blocks[0].size());
  EXPECT_EQ(0, std::memcmp(sink.blocks[0].data(), host->GetBones().matrices, 96));
  // The model's bone 1 is the skeleton's root (at its reference, the origin); the bind
  // pose's translation is gone.
  EXPECT_NEAR(0.0f, host->GetBones().matrices[1].m[0][3], 1e-5f);

  // The root motion accumulates: another quarter, 0.75 in all.
  place(0.5f);
  host->Update(&sink, &frame);
  EXPECT_NEAR(-0.75f, frame.world[2][3], 1e-3f);
  EXPECT_EQ(2u, sink.codes.size());
  EXPECT_EQ(2, ZarnFxGetModelAnimationStats().updates);
  EXPECT_EQ(2, ZarnFxGetModelAnimationStats().boneBlocks);
  EXPECT_EQ(1, ZarnFxGetModelAnimationStats().made);
  TLDelete(host);
}

}  // namespace zarn_fx_model_animation_host_test
