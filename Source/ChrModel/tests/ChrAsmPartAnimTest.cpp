// A part's own animation over the animation controller: the part binder's package plays
// its animations and poses the part's bones through the map by bone name.
#include <cmath>
#include <vector>

#include "Source/Anim/tests/AnimPackageFixture.h"
#include "Source/ChrModel/ChrAsmPartAnimCtrl.h"
#include "Source/ModelFlver/FlverModel.h"

namespace chr_part_anim_test {

using namespace NS_ZARN;
using namespace animtest;

// A model of two bones in the order opposite to the skeleton's.
class TwoBoneModel {
 public:
  TwoBoneModel() : records_(2) {
    records_[0].boneName = u"Child";
    records_[1].boneName = u"Root";
    model_.bones.boneCount = 2;
    model_.bones.recordCount = 2;
    model_.bones.boneRecords = records_.data();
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

class ChrAsmPartAnimTest : public AnimPackageTest {};

TEST_F(ChrAsmPartAnimTest, PlaysThePackagesAnimationsIntoThePartsBones) {
  gwtools::HkxSkeleton two;
  two.bones.resize(2);
  two.bones[0].name = "Root";
  two.bones[1].name = "Child";
  two.bones[1].parent = 0;
  two.bones[1].reference.t[1] = 1.0f;
  AnimSet set;
  set.files = {{1, Clip(two, gwtools::TurnBoneClip(two, 1, 0, 1, 0, 90.0f, 1.0f, 31))}};
  FakeCapsule* capsule = Capsule(u"p0100", Binder({BinderEntry(1000000, SkeletonBytes(two))}), set);
  TwoBoneModel model;
  EXPECT_EQ(nullptr, ChrAsmPartAnimCtrl::Create(nullptr, model.Get()));
  EXPECT_EQ(nullptr, ChrAsmPartAnimCtrl::Create(capsule, nullptr));
  ChrAsmPartAnimCtrl* anim = ChrAsmPartAnimCtrl::Create(capsule, model.Get());
  ASSERT_NE(nullptr, anim);

  EXPECT_TRUE(anim->HasAnim(1));
  EXPECT_FALSE(anim->HasAnim(10000));
  EXPECT_FALSE(anim->Play(10000));
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_FALSE(anim->Stop());
  ASSERT_TRUE(anim->Play(1));
  EXPECT_TRUE(anim->IsPlaying());
  anim->SetLocalTime(0.5f);
  MdlMtx pose;
  pose.Resize(2);
  anim->ApplyPose(&pose);
  EXPECT_EQ(MdlMtx::kModeModel, pose.mode);
  // The skeleton's "Child" is the model's bone 0: a quarter of the half turn's way.
  const float c = std::cos(3.14159265f / 4), s = std::sin(3.14159265f / 4);
  EXPECT_NEAR(c, pose.matrices[0].m[0][0], 1e-4f);
  EXPECT_NEAR(s, pose.matrices[0].m[0][2], 1e-4f);
  EXPECT_NEAR(1.0f, pose.matrices[0].m[1][3], 1e-5f);
  EXPECT_NEAR(1.0f, pose.matrices[1].m[0][0], 1e-5f);
  EXPECT_TRUE(anim->Stop());
  EXPECT_FALSE(anim->IsPlaying());
  delete anim;
}

}  // namespace chr_part_anim_test
