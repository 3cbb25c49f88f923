// Bone tables and bone-matrix sets: the table built from a written model, the space
// conversions, copies, the temporary-heap set and the name translation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Math/Matrix.h"
#include "Source/Model/FlverImage.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "tools/flverwrite/FlverWriter.h"

namespace mdl_mtx_test {

using namespace NS_ZARN;

// Three bones: a root, a child moved and turned, and a flagged grandchild.
GWTools::FlverDescription Skeleton() {
  GWTools::FlverDescription d;
  d.bones.resize(3);
  d.bones[0].name = u"Master";
  d.bones[0].translation[0] = 1.0f;
  d.bones[1].name = u"Spine";
  // A parent has to stand before its child in the file, since the image check refuses the reverse
  // order.
  d.bones[1].parent = 0;
  d.bones[1].translation[1] = 2.0f;
  d.bones[1].rotation[1] = 0.5f;
  d.bones[1].boxMin[0] = -1.0f;
  d.bones[1].boxMax[2] = 3.0f;
  d.bones[2].name = u"Head";
  d.bones[2].parent = 1;
  // This flag leaves the bone out of boneCount but not out of the records.
  d.bones[2].flags = 1;
  // With a stretch along x in the chain, transposing the rotation part would not give the inverse;
  // the scale has to be undone too.
  d.bones[2].scale[0] = 2.0f;
  return d;
}

// Products formed in a different order round differently, so entries are compared to within 1e-5
// rather than exactly.
void ExpectNear(const Mtx34& a, const Mtx34& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
}

// The matrix the method is called on is the right-hand factor and the argument the left one, so m
// is applied first and p after it.
Mtx34 Times(const Mtx34& p, const Mtx34& m) {  // p.m
  Mtx34 out;
  m.Mtx34MultiplyTo(&out, &p);
  return out;
}

class MdlMtxTest : public ::testing::Test {
 protected:
  MdlMtxTest() : bytes_(GWTools::WriteFlver(Skeleton())), image_(bytes_.data(), bytes_.size()) {}
  // Must stay declared before image_: members are initialised in declaration order, and image_
  // takes its pointer and size from these bytes.
  std::vector<std::uint8_t> bytes_;
  FlverImage image_;
};

TEST_F(MdlMtxTest, TheBoneTableKeepsFlaggedBonesButDoesNotCountThem) {
  ASSERT_TRUE(image_.Check());
  MdlObj bones;
  bones.Build(image_);
  EXPECT_EQ(2, bones.boneCount);
  EXPECT_EQ(3, bones.recordCount);
  // Index 2 is not below boneCount, yet the name is found: lookups by index go by the records.
  EXPECT_EQ(std::u16string(u"Head"), bones.GetBoneName(2));
  EXPECT_EQ(1, bones.boneRecords[2].parentIndex);
  EXPECT_EQ(-1.0f, bones.boneRecords[1].boxMin.x);
  // The skeleton sets no w; the table fills it with 1.
  EXPECT_EQ(1.0f, bones.boneRecords[1].boxMin.w);
  EXPECT_EQ(3.0f, bones.boneRecords[1].boxMax.z);
  // A second build replaces the records, giving 3 and not 6. After Clear a name lookup gives null.
  bones.Build(image_);  // again: one table
  EXPECT_EQ(3, bones.recordCount);
  bones.Clear();
  EXPECT_EQ(nullptr, bones.boneRecords);
  EXPECT_EQ(nullptr, bones.GetBoneName(0));
}

// Names of every length come back whole and terminated, and none runs into the next: the
// names inside the image (copied eight units at a time) and the last bone's name put at
// the very end of the image (where eight-unit groups would run past it).
TEST(MdlObjNames, NamesOfEveryLengthComeBackWholeAlsoAtTheImageEnd) {
  GWTools::FlverDescription d;
  d.bones.resize(22);
  std::vector<std::u16string> names;
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    std::u16string name;
    // Bones 0 to 20 get the lengths 0 to 20, and bone 21 gets 0 again, its name being replaced
    // below. The first letter shifts with the bone, bone 2 being "cd" and bone 3 "def", so a name
    // running into the next would show.
    for (std::size_t k = 0; k < i % 21; ++k) name.push_back(static_cast<char16_t>(u'a' + (i + k) % 26));
    d.bones[i].name = name;
    names.push_back(name);
  }
  std::vector<std::uint8_t> bytes = GWTools::WriteFlver(d);
  for (std::uint32_t tail = 0; tail <= 20; ++tail) {
    SCOPED_TRACE(testing::Message() << "name at the end of " << tail << " units");
    std::vector<std::uint8_t> image = bytes;
    const std::uint32_t at = static_cast<std::uint32_t>(image.size());
    std::u16string last;
    for (std::uint32_t k = 0; k < tail; ++k) {
      last.push_back(static_cast<char16_t>(u'A' + k));
      image.insert(image.end(), {static_cast<std::uint8_t>('A' + k), 0});
    }
    // The terminator is the last thing in the image. With a tail of 9 units, one group of eight
    // leaves 2 units, 4 bytes, where another group would read 16.
    image.insert(image.end(), {0, 0});
    const FlverImage probe(image.data(), image.size());
    // Bone records are 128 bytes with the name offset at 0x0C, so bone 21's field lies 2688 + 12
    // bytes into the table. The loop below stores the new offset there, low byte first.
    const std::uint32_t field = probe.GetTableOffset(2) + 128 * 21 + 0x0C;
    for (int b = 0; b < 4; ++b) image[field + b] = static_cast<std::uint8_t>(at >> (8 * b));
    const FlverImage view(image.data(), image.size());
    ASSERT_TRUE(view.Check());
    MdlObj bones;
    bones.Build(view);
    ASSERT_EQ(22, bones.recordCount);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(names[i], std::u16string(bones.GetBoneName(i))) << "bone " << i;
    EXPECT_EQ(last, std::u16string(bones.GetBoneName(21)));
  }
}

TEST_F(MdlMtxTest, BindPoseIsParentBindTimesLocalAndItsInverseUndoesIt) {
  MdlObj bones;
  bones.Build(image_);
  MdlMtx local, bind, inverse;
  // This call sizes its set itself, while the sets composed into below are given their 3 matrices
  // beforehand.
  MdlMtx::BuildLocalFromBones(&local, image_);
  EXPECT_EQ(MdlMtx::kModeLocal, local.mode);
  ASSERT_EQ(3, local.matrixCount);
  EXPECT_EQ(1.0f, local.matrices[0].m[0][3]);
  bind.Resize(3);
  MdlMtx::ComposeToModel(&bind, local, bones);
  EXPECT_EQ(MdlMtx::kModeModel, bind.mode);
  ExpectNear(local.matrices[0], bind.matrices[0]);  // a root is copied
  // The root moves by x = 1 and the child by y = 2, so the child's bind translation is (1, 2, 0).
  ExpectNear(Times(bind.matrices[0], local.matrices[1]), bind.matrices[1]);
  ExpectNear(Times(bind.matrices[1], local.matrices[2]), bind.matrices[2]);
  inverse.Resize(3);
  Vec4 det;
  for (int i = 0; i < 3; ++i) bind.matrices[i].Mtx34Inverse(&inverse.matrices[i], &det);
  // The last bone is the one tested because its bind matrix gathers the moves, the turn and the
  // stretch of the whole chain.
  ExpectNear(Mtx34Identity, Times(bind.matrices[2], inverse.matrices[2]));

  // To world: composing the local set equals transforming the model-space set.
  Mtx34 w = Mtx34Identity;
  w.m[2][3] = 4.0f;
  MdlMtx composed, transformed;
  composed.Resize(3);
  transformed.Resize(3);
  // The two ways agree because matrix products are associative: w times (parent bind times local)
  // equals (w times parent bind) times local.
  MdlMtx::ComposeToWorld(&composed, w, local, bones);
  MdlMtx::TransformAllToWorld(&transformed, w, bind);
  EXPECT_EQ(MdlMtx::kModeWorld, composed.mode);
  for (int i = 0; i < 3; ++i) ExpectNear(composed.matrices[i], transformed.matrices[i]);
  Mtx34 plain[3];
  MdlMtx::ComposeToWorldInto(plain, w, local, bones);
  ExpectNear(composed.matrices[2], plain[2]);
  // This comes last because it overwrites the local set, which the three compose calls above read.
  MdlMtx::ComposeToWorldInPlace(&local, w, bones);
  ExpectNear(composed.matrices[2], local.matrices[2]);
}

TEST_F(MdlMtxTest, EmptySetsCopiesAndTheTemporarySet) {
  MdlObj bones;
  MdlMtx empty, dst;
  MdlMtx::ComposeToModel(&dst, empty, bones);
  EXPECT_EQ(MdlMtx::kModeModel, dst.mode);  // count 0 still sets the mode
  MdlMtx::TransformAllToWorld(&dst, Mtx34Identity, empty);
  EXPECT_EQ(MdlMtx::kModeWorld, dst.mode);

  MdlMtx full;
  full.Resize(4);
  full.mode = MdlMtx::kModeWorld;
  empty.mode = MdlMtx::kModeModel;
  full.CopyFrom(empty);
  // Copying an empty set over four matrices leaves a null array and a count of 0, and takes over
  // the source's mode as well.
  EXPECT_EQ(0, full.matrixCount);
  EXPECT_EQ(nullptr, full.matrices);
  EXPECT_EQ(MdlMtx::kModeModel, full.mode);
  full.Resize(2);
  // Entry 1 is the one given a value, so it is the one compared after the copy.
  full.matrices[1] = Mtx34Identity;
  full.mode = 2;
  dst.CopyFrom(full);
  EXPECT_EQ(2, dst.matrixCount);
  ExpectNear(Mtx34Identity, dst.matrices[1]);
  // Reset sizes the set and also puts the mode back to 0, dropping the 2 that came with the copy.
  dst.Reset(2);
  EXPECT_EQ(0, dst.mode);
  EXPECT_EQ(2, dst.matrixCount);
  dst.Clear();
  EXPECT_EQ(0, dst.matrixCount);

  // The inner block makes both temporary sets end before the mark is read again: while temp lives
  // the mark has moved, and afterwards it must be back here, with nothing left from the first 5
  // matrices or from the resize to 7.
  void* before = TLKR::TLTemporaryHeap::GetMark();
  {
    TempMdlMtx none;
    EXPECT_EQ(nullptr, none.matrices);
    TempMdlMtx temp(5);
    EXPECT_EQ(5, temp.matrixCount);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(temp.matrices) % 16);
    temp.Resize(7);
    EXPECT_NE(before, TLKR::TLTemporaryHeap::GetMark());
  }
  EXPECT_EQ(before, TLKR::TLTemporaryHeap::GetMark());
  HgSysHeapMdlMtx hgsys;
  hgsys.Resize(3);
  EXPECT_EQ(3, hgsys.matrixCount);
}

TEST_F(MdlMtxTest, TheNameTranslationIsCaseSensitiveAndTheFirstMatchWins) {
  GWTools::FlverDescription body = Skeleton(), part;
  body.bones[2].flags = 0;
  // The copy sits at index 3, so translating "Spine" to 1 shows that the search keeps the first
  // match.
  body.bones.push_back(body.bones[1]);  // a second "Spine"
  part.bones.resize(3);
  part.bones[0].name = u"Spine";
  part.bones[1].name = u"spine";
  part.bones[2].name = u"Head";
  const std::vector<std::uint8_t> a = GWTools::WriteFlver(body), b = GWTools::WriteFlver(part);
  MdlObj source, target;
  source.Build(FlverImage(a.data(), a.size()));
  target.Build(FlverImage(b.data(), b.size()));
  MdlObjIdxTrans trans(source, target);
  // There is one entry for each target bone, 3, although the source has 4. Translate takes a
  // target index and gives the source index, or -1 when no name matches, as for "spine", or when
  // the index is outside 0 to 2.
  ASSERT_EQ(3, trans.entryCount);
  EXPECT_EQ(1, trans.Translate(0));
  EXPECT_EQ(-1, trans.Translate(1));
  EXPECT_EQ(2, trans.Translate(2));
  EXPECT_EQ(-1, trans.Translate(3));
  EXPECT_EQ(-1, trans.Translate(-1));
}

}  // namespace mdl_mtx_test
