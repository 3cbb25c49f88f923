// The humanoid of simple solids: every vertex on bones of the skeleton with weights that
// sum to one (the joints shared half and half), the pieces a part model asks for, and
// bones whose reference pose sums up to the placed joints.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "tools/flverwrite/FlverHumanoid.h"

namespace flver_humanoid_test {

using namespace GWTools;

float F32(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t bits = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
int S16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

HumanoidLook Look(std::uint32_t pieces = HumanoidLook::kWhole) {
  HumanoidLook look;
  look.skinTexture = u"s";
  look.clothTexture = u"c";
  look.legTexture = u"l";
  look.pieces = pieces;
  return look;
}

TEST(FlverHumanoid, EveryVertexIsWeighedOnTheSkeletonAndJointsAreShared) {
  const FlverDescription d = HumanoidFlver(Look());
  const std::size_t bones = HumanoidSkeleton().size();
  ASSERT_EQ(bones, d.bones.size());
  ASSERT_EQ(3u, d.meshes.size());
  int shared = 0;
  for (std::size_t m = 0; m < d.meshes.size(); ++m) {
    const FlverMesh& mesh = d.meshes[m];
    EXPECT_EQ(1, mesh.dynamic);
    EXPECT_EQ(bones, mesh.boneIndices.size());
    const FlverVertexBuffer& v = d.vertexBuffers[mesh.vertexBuffers[0]];
    ASSERT_EQ(36u, v.stride);
    ASSERT_EQ(v.stride * v.count, v.data.size());
    for (std::uint32_t i = 0; i < v.count; ++i) {
      const std::size_t at = 36u * i;
      EXPECT_LT(v.data[at + 12], bones) << m << " " << i;
      EXPECT_LT(v.data[at + 13], bones) << m << " " << i;
      const int w0 = S16(v.data, at + 16), w1 = S16(v.data, at + 18);
      EXPECT_GE(w0, 0);
      EXPECT_GE(w1, 0);
      EXPECT_NEAR(32767, w0 + w1, 1) << m << " " << i;
      if (v.data[at + 12] != v.data[at + 13]) ++shared;
      EXPECT_FALSE(std::isnan(F32(v.data, at)));
    }
    // Every index names a vertex of the buffer; triangles whole.
    const FlverFaceSet& f = d.faceSets[mesh.faceSets[0]];
    EXPECT_EQ(0u, f.indexCount % 3);
    for (std::uint32_t k = 0; k < f.indexCount; ++k) EXPECT_LT(S16(f.indexData, 2u * k), static_cast<int>(v.count));
  }
  // Elbows, knees and the waist: corners that follow two bones.
  EXPECT_GT(shared, 0);
}

TEST(FlverHumanoid, APartHoldsOnlyItsPiecesOverTheWholeSkeleton) {
  const auto vertices = [](const FlverDescription& d) {
    std::size_t n = 0;
    for (const FlverVertexBuffer& v : d.vertexBuffers) n += v.count;
    return n;
  };
  const std::size_t whole = vertices(HumanoidFlver(Look()));
  std::size_t sum = 0;
  for (std::uint32_t piece : {HumanoidLook::kHead, HumanoidLook::kTorso, HumanoidLook::kArms, HumanoidLook::kLegs}) {
    const FlverDescription part = HumanoidFlver(Look(piece));
    EXPECT_EQ(HumanoidSkeleton().size(), part.bones.size());
    EXPECT_GT(vertices(part), 0u) << piece;
    sum += vertices(part);
  }
  EXPECT_EQ(whole, sum);
  // The helm holds the head under its cap: more than the bare head.
  EXPECT_GT(vertices(HumanoidFlver(Look(HumanoidLook::kHelm))), vertices(HumanoidFlver(Look(HumanoidLook::kHead))));
}

TEST(FlverHumanoid, BonesAreNamedOnceAndParentsComeFirst) {
  std::set<std::string> names;
  const std::vector<HumanoidBone>& s = HumanoidSkeleton();
  for (std::size_t i = 0; i < s.size(); ++i) {
    EXPECT_TRUE(names.insert(s[i].name).second) << s[i].name;
    EXPECT_LT(s[i].parent, static_cast<int>(i));
    EXPECT_EQ(static_cast<int>(i), HumanoidBoneIndex(s[i].name));
  }
  EXPECT_EQ(-1, HumanoidBoneIndex("NoSuchBone"));
  // The shoulders lie above the hips, the right side at -x.
  float shoulder[3], hip[3];
  HumanoidBonePosition(HumanoidBoneIndex("R_UpperArm"), shoulder);
  HumanoidBonePosition(HumanoidBoneIndex("R_Thigh"), hip);
  EXPECT_GT(shoulder[1], hip[1] + 0.3f);
  EXPECT_LT(shoulder[0], 0.0f);
  EXPECT_LT(hip[0], 0.0f);
}

}  // namespace flver_humanoid_test
