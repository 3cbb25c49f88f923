/*
 * Checks the face kit readers and the face coordinates against small files built in memory by the
 * tool-side writer, so no test needs a file on disk. The reader tests compare what comes back with
 * what was described, then damage the bytes and expect a refusal with a reason. The coordinate
 * tests hand the address of a control set to an FgFaceCoordC and move controls whose directions
 * are simple enough to work out the expected numbers by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Platform/FaceKit/FaceKit.h"
#include "tools/facegen/FaceKitWriter.h"

namespace {

using namespace FG;
using namespace GWTools;

FgControlSetDesc SmallControlSet() {
  FgControlSetDesc d;
  d.geoSym = 3;
  d.geoAsym = 2;
  d.texSym = 3;
  d.texAsym = 0;
  d.linear.push_back({30.0f, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 4.0f}});
  d.shapeControls[0].push_back({0.0f, 1.0f, 0.0f});
  d.textureControls[0].push_back({0.0f, 0.0f, 1.0f});
  // A variant holds one value per row of the four parts in order: 3 + 2 + 3 + 0 = 8. This one is
  // shape (1, 0, 0) and (0, 0) with texture (0, 0, 1); the next is shape (0, 1, 0) and (0, 0) with
  // texture (0, 1, 0).
  d.variants.push_back({1, 0, 0, 0, 0, 0, 0, 1});
  d.variants.push_back({0, 1, 0, 0, 0, 0, 1, 0});
  return d;
}

TEST(FaceKitReaders, RoundTripEveryKind) {
  FgControlSet ctl;
  const std::string ctlBytes = WriteFgControlSet(SmallControlSet());
  ASSERT_TRUE(ctl.Read(ctlBytes.data(), ctlBytes.size())) << ctl.GetError();
  EXPECT_EQ(ctl.geoSym, 3u);
  ASSERT_EQ(ctl.linear.size(), 1u);
  EXPECT_EQ(ctl.linear[0].offset, 30.0f);
  EXPECT_EQ(ctl.variants.size(), 2u);

  FgControlSetDesc old = SmallControlSet();
  old.withVariants = false;
  const std::string oldBytes = WriteFgControlSet(old);
  // This reads into the already filled object, so the two variants of the first read have to be
  // dropped when the new file has none.
  ASSERT_TRUE(ctl.Read(oldBytes.data(), oldBytes.size()));
  EXPECT_TRUE(ctl.variants.empty());

  FgTriangleModelDesc t;
  // Twelve floats make four vertices. Vertex 3, at (5, 5, 5), is the one the target morph below
  // starts at, which is why the difference morph has only nine floats: offsets for vertices 0 to
  // 2.
  t.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1, 5, 5, 5};
  t.triangles = {0, 1, 2};
  t.diffMorphs.push_back({0.5f, 0, 0, 0, 0, 0, 0, 0, 0});
  t.targetMorphs.push_back({3, {0}});
  FgTriangleModel tri;
  const std::string triBytes = WriteFgTriangleModel(t);
  ASSERT_TRUE(tri.Read(triBytes.data(), triBytes.size())) << tri.GetError();
  EXPECT_EQ(tri.vertices.size(), 4u);
  EXPECT_EQ(tri.vertices[3].z, 5.0f);
  ASSERT_EQ(tri.targetMorphs.size(), 1u);
  EXPECT_EQ(tri.targetMorphs[0].firstTarget, 3u);
  EXPECT_EQ(tri.diffMorphs[0].offsets[0].x, 0.5f);

  FgShapeModel egm;
  const std::string egmBytes = WriteFgShapeModel({{{1, 2, 3}}, {{4, 5, 6}, {7, 8, 9}}});
  ASSERT_TRUE(egm.Read(egmBytes.data(), egmBytes.size()));
  EXPECT_EQ(egm.symmetric.size(), 1u);
  EXPECT_EQ(egm.asymmetric[1].offsets[0].z, 9.0f);

  FgTextureModelDesc e;
  FgTextureModeDesc m;
  m.scale = 0.5f;
  m.width = 2;
  m.height = 1;
  m.padding = 1;
  // A row is width plus padding, 2 + 1 = 3 values, and there is one row. The negative value shows
  // that deltas keep their sign.
  for (auto& d : m.deltas) d = {-1, 2, 3};
  e.symmetric.push_back(m);
  FgTextureModel egt;
  const std::string egtBytes = WriteFgTextureModel(e);
  ASSERT_TRUE(egt.Read(egtBytes.data(), egtBytes.size())) << egt.GetError();
  EXPECT_EQ(egt.symmetric[0].deltas[2][0], -1);
  EXPECT_EQ(egt.symmetric[0].padding, 1u);
}

// Damaged files: refused whole, with the model left empty and a reason.
TEST(FaceKitReaders, RefuseDamagedFiles) {
  const std::string ctlBytes = WriteFgControlSet(SmallControlSet());
  FgControlSet ctl;
  // The step of 7 starts with an empty input and then cuts at places all through the file; cut
  // stays below the full size, so no input here is complete.
  for (std::size_t cut = 0; cut < ctlBytes.size(); cut += 7) {
    EXPECT_FALSE(ctl.Read(ctlBytes.data(), cut)) << cut;
    EXPECT_FALSE(ctl.IsLoaded());
    EXPECT_STRNE(ctl.GetError(), "");
  }
  std::string bad = ctlBytes;
  // The eighth character is the last of the magic, so FRCTL002 becomes FRCTL003.
  bad[7] = '3';
  EXPECT_FALSE(ctl.Read(bad.data(), bad.size()));

  FgTriangleModelDesc t;
  t.vertices = {0, 0, 0, 1, 0, 0};
  t.triangles = {0, 1, 2};  // vertex 2 does not exist
  const std::string triBytes = WriteFgTriangleModel(t);
  FgTriangleModel tri;
  EXPECT_FALSE(tri.Read(triBytes.data(), triBytes.size()));
  EXPECT_TRUE(tri.vertices.empty());

  // A huge count in a short file is refused before anything is allocated.
  std::string huge = WriteFgShapeModel({{{1, 2, 3}}, {}});
  // Bytes 8 to 11 follow the eight-character magic and hold the first count, which becomes
  // 0xFFFFFFFF.
  huge[8] = huge[9] = huge[10] = huge[11] = '\xFF';
  FgShapeModel egm;
  EXPECT_FALSE(egm.Read(huge.data(), huge.size()));

  FgTextureModelDesc e;
  FgTextureModeDesc a;
  a.width = 2;
  a.height = 2;
  FgTextureModeDesc b = a;
  b.width = 1;
  e.symmetric = {a, b};
  const std::string egtBytes = WriteFgTextureModel(e);
  FgTextureModel egt;
  EXPECT_FALSE(egt.Read(egtBytes.data(), egtBytes.size()));
  EXPECT_STREQ(egt.GetError(), "a texture mode's size differs from the first mode's");
}

// A count is bounded by the bytes that follow it before anything is allocated, also for
// records that hold no bytes (a list over zero coordinates): a 32-byte control set asking
// for four thousand million shape controls is refused with its reason.
TEST(FaceKitReaders, ACountLargerThanTheFileIsRefusedBeforeAllocating) {
  // Appends the low byte first: 0x12345678 goes out as 78 56 34 12.
  auto u32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  // The magic, the four row counts, no linear controls, then the list counts in order
  // (shape 0, shape 1, texture 0, texture 1, variants): the case's list gets the huge
  // count, the lists before it none.
  const struct {
    const char* name;
    std::uint32_t rows[4];
    int list;
  } cases[] = {
      {"shape controls over no rows", {0, 0, 0, 0}, 0},
      {"asymmetric shape controls over no rows", {3, 0, 3, 0}, 1},
      {"texture controls over no rows", {0, 0, 0, 0}, 2},
      {"asymmetric texture controls over no rows", {3, 2, 3, 0}, 3},
      {"variants over no rows", {0, 0, 0, 0}, 4},
      {"variants of the largest rows", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the first list at fault the input is 8 + 16 + 4 + 4 = 32 bytes. With the largest rows
    // one variant would hold four times 0xFFFFFFFF values, a sum that no longer fits 32 bits, so
    // the size check must not wrap.
    std::string bytes = "FRCTL002";
    for (std::uint32_t r : c.rows) u32(bytes, r);
    u32(bytes, 0);
    for (int list = 0; list < c.list; ++list) u32(bytes, 0);
    u32(bytes, 0xFFFFFFFFu);
    FgControlSet ctl;
    EXPECT_FALSE(ctl.Read(bytes.data(), bytes.size()));
    EXPECT_FALSE(ctl.IsLoaded());
    EXPECT_STREQ(ctl.GetError(), "a count is larger than the rest of the file can hold");
    EXPECT_TRUE(ctl.shapeControls[0].empty() && ctl.textureControls[0].empty() && ctl.variants.empty());
  }
  // The other readers name the same reason.
  std::string tri = "FRTRI003";
  u32(tri, 0xFFFFFFFFu);
  u32(tri, 0);
  u32(tri, 0);
  u32(tri, 0);
  FgTriangleModel model;
  EXPECT_FALSE(model.Read(tri.data(), tri.size()));
  EXPECT_STREQ(model.GetError(), "a count is larger than the rest of the file can hold");
}

TEST(FaceKitCoordinates, WithoutControlSetEveryCallRefuses) {
  // The coordinates get a valid pointer to a set that was never read: the setter returns false,
  // the getter zero, and GetError gives the reason.
  FgControlSet empty;
  FgFaceCoordC c(&empty, 5, 3, 2, 3, 0);
  EXPECT_FALSE(c.IsValid());
  EXPECT_STREQ(c.GetError(), "CTL file haven't been loaded yet.");
  EXPECT_FALSE(c.SetLinearShape(0, 40.0f));
  EXPECT_EQ(c.GetLinear(0), 0.0f);
  for (float v : c.arrays[0].data) EXPECT_EQ(v, 0.0f);
}

TEST(FaceKitCoordinates, ControlsMoveAlongTheirDirections) {
  FgControlSet ctl;
  const std::string bytes = WriteFgControlSet(SmallControlSet());
  ASSERT_TRUE(ctl.Read(bytes.data(), bytes.size()));
  FgFaceCoordC c(&ctl, 5, 3, 2, 3, 0);
  ASSERT_TRUE(c.IsValid());
  EXPECT_EQ(c.arrays[3].rows, 0);
  EXPECT_EQ(c.GetLinear(0), 30.0f);
  ASSERT_TRUE(c.SetLinearShape(0, 40.0f));
  EXPECT_FLOAT_EQ(c.GetLinear(0), 40.0f);
  EXPECT_FLOAT_EQ(c.arrays[0].data[0], 5.0f);  // 30 + 2 × 5
  EXPECT_FLOAT_EQ(c.GetLinearTexture(0), 30.0f);
  // 30 + 4 × -2 = 22: the texture direction is (0, 0, 4), so only the third coordinate moves.
  ASSERT_TRUE(c.SetLinearTexture(0, 22.0f));
  EXPECT_FLOAT_EQ(c.arrays[2].data[2], -2.0f);
  EXPECT_FALSE(c.SetLinearShape(1, 0.0f));  // no such control

  ASSERT_TRUE(c.SetShapeControl(0, 0, -3.5f));
  EXPECT_FLOAT_EQ(c.GetShapeControl(0, 0), -3.5f);
  // List 1 has no shape controls in this set.
  EXPECT_FALSE(c.SetShapeControl(1, 0, 1.0f));
  // The direction (0, 0, 1) meets the -2 left by the linear control. Setting 7 gives 7 and not 5,
  // so a control replaces the component along its direction instead of adding to it.
  ASSERT_TRUE(c.SetTextureControl(0, 0, 7.0f));
  EXPECT_FLOAT_EQ(c.arrays[2].data[2], 7.0f);
}

TEST(FaceKitCoordinates, VariantWeights) {
  FgControlSet ctl;
  const std::string bytes = WriteFgControlSet(SmallControlSet());
  ASSERT_TRUE(ctl.Read(bytes.data(), bytes.size()));
  FgFaceCoordC c(&ctl, 5, 3, 2, 3, 0);
  const float oneHot[2] = {0.0f, 1.0f};
  ASSERT_TRUE(c.SetVariantWeights(0, 0, oneHot, 2));
  EXPECT_FLOAT_EQ(c.GetVariantWeight(0, 1), 1.0f);
  EXPECT_FLOAT_EQ(c.GetVariantWeight(0, 0), 0.0f);
  // The shape part of variant 1 is (0, 1, 0), so its weight shows directly in the second
  // coordinate.
  EXPECT_EQ(c.arrays[0].data[1], 1.0f);
  EXPECT_EQ(c.arrays[2].data[1], 0.0f);  // list 0 is the shape part only
  const float set[2] = {0.0f, 2.5f};
  ASSERT_TRUE(c.SetVariantWeights(0, 1, set, 2));
  EXPECT_FLOAT_EQ(c.GetVariantWeight(0, 0), 2.5f);
  const FgCoordSet before = c.Copy();
  ASSERT_TRUE(c.SetVariantWeights(0, 2, nullptr, 0));  // nothing listed: nothing changes
  for (int a = 0; a < 4; ++a) EXPECT_EQ(c.arrays[a].data, before.arrays[a].data);
  const float remove[1] = {0.0f};
  ASSERT_TRUE(c.SetVariantWeights(0, 2, remove, 1));
  EXPECT_NEAR(c.GetVariantWeight(0, 0), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c.GetVariantWeight(0, 1), 1.0f);
  const float tooMany[3] = {1, 1, 1};
  EXPECT_FALSE(c.SetVariantWeights(0, 0, tooMany, 3));
}

// A fixed linear sequence from state 1, wrapping at 32 bits, so each run draws the same words: the
// first is 1664525 + 1013904223 = 1015568748.
class CountingSource : public FgRandomSource {
 public:
  std::uint32_t NextWord() override { return state_ = state_ * 1664525u + 1013904223u; }

 private:
  std::uint32_t state_ = 1;
};

TEST(FaceKitCoordinates, GeneticRandomSpreadsAroundTheParent) {
  FgControlSet ctl;
  const std::string bytes = WriteFgControlSet(SmallControlSet());
  ASSERT_TRUE(ctl.Read(bytes.data(), bytes.size()));
  FgFaceCoordC c(&ctl, 5, 3, 2, 3, 0);
  FgCoordSet parent = c.Copy();
  parent.arrays[0].data = {1.0f, 2.0f, 3.0f};
  CountingSource random;
  // With a spread of zero the child must equal the parent exactly, whatever the source returns.
  ASSERT_TRUE(FgGeneticRandom(c, parent, 0.0f, random));
  EXPECT_EQ(c.arrays[0].data, parent.arrays[0].data);
  ASSERT_TRUE(FgGeneticRandom(c, parent, 0.5f, random));
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    moved = moved || c.arrays[0].data[i] != parent.arrays[0].data[i];
    // The limit of 4 is eight times the spread of 0.5. The fixed word sequence keeps this check
    // repeatable.
    EXPECT_LT(std::abs(c.arrays[0].data[i] - parent.arrays[0].data[i]), 4.0f);
  }
  EXPECT_TRUE(moved);
  FgControlSet empty;
  FgFaceCoordC none(&empty, 5, 3, 2, 3, 0);
  EXPECT_FALSE(FgGeneticRandom(none, parent, 0.5f, random));
}

}  // namespace
