#include <gtest/gtest.h>

#include <vector>

#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FgFlverModel.h"
#include "Source/FaceGen/ZarnFgGeoIns.h"
#include "Source/FaceGen/ZarnFgTextureIns.h"
#include "Source/FaceGen/tests/FaceGenTestSupport.h"
#include "Source/Shader/ShaderMan.h"

namespace {

using namespace NS_ZARN;
using facegentest::ManagerScope;

// A 2 × 2 texture model of 50 symmetric modes; mode 0's red deltas given, the rest zero.
std::string TextureModel(float scale, std::vector<std::int8_t> red, std::uint32_t side = 2) {
  GWTools::FgTextureModelDesc d;
  for (int j = 0; j < 50; ++j) {
    GWTools::FgTextureModeDesc m;
    m.scale = scale;
    m.width = m.height = side;
    m.padding = 1;
    for (auto& c : m.deltas) c.assign(side * (side + 1), 0);
    if (j == 0) {
      for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) m.deltas[0][y * (side + 1) + x] = red[y * side + x];
      }
    }
    d.symmetric.push_back(m);
  }
  return GWTools::WriteFgTextureModel(d);
}

std::string Mean(std::uint32_t side, std::vector<std::uint8_t> red) {
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t r : red) rgb.insert(rgb.end(), {r, 40, 50});
  return GWTools::WriteBmp24(side, side, rgb);
}

struct TextureCase {
  float coordinate;
  std::vector<std::uint8_t> expected;  // red bytes of the result
};

TEST(FaceTexture, FixedPointSumsClampAndTruncate) {
  ManagerScope scope;
  // Scale 0.25 and coordinate 1.0: each plane value is delta / 4.
  scope.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())},
              {3, Mean(2, {250, 3, 100, 0})},
              {4, TextureModel(0.25f, {42, -29, 3, 0})}});
  const TextureCase cases[] = {
      {1.0f, {255, 0, 100, 0}},   // 250 + 10.5, 3 - 7.25, 100 + 0.75
      {0.003f, {250, 3, 100, 0}}, // 256 × 0.003 truncates to 0: nothing added
  };
  for (const TextureCase& c : cases) {
    ZarnFgFgIns face(scope.man->ctl, nullptr);
    face.coords->arrays[FG::FgFaceCoordC::kSymTexture].data[0] = c.coordinate;
    ZarnFgTextureIns job(&face);
    job.requested.store(1);
    job.Generate();
    ASSERT_EQ(job.GetState(), 2) << c.coordinate;
    EXPECT_EQ(job.requested.load(), 0);
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(job.image.pixels[p * 4 + 2], c.expected[p]) << c.coordinate << " pixel " << p;
      EXPECT_EQ(job.image.pixels[p * 4 + 1], 40);
      EXPECT_EQ(job.image.pixels[p * 4 + 0], 50);
      EXPECT_EQ(job.image.pixels[p * 4 + 3], 255);
    }
    tl_float32 offset[4];
    job.GetColourOffset(offset);
    // The top row's last pixel: 3 - 7.25 clamps to 0 (offset -3/255), or stays.
    EXPECT_FLOAT_EQ(offset[0], c.coordinate == 1.0f ? static_cast<tl_float32>(-3.0 / 255.0) : 0.0f);
    EXPECT_EQ(offset[1], 0.0f);
    EXPECT_EQ(offset[3], 0.0f);
  }
}

TEST(FaceTexture, PlaneValueIsTheQuantisedSum) {
  ManagerScope scope;
  scope.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())},
              {3, Mean(2, {100, 100, 100, 100})},
              {4, TextureModel(1.0f, {1, 1, 1, 1})}});
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  face.coords->arrays[FG::FgFaceCoordC::kSymTexture].data[0] = 0.99f;  // k = 253
  ZarnFgImageFloatCh3 planes;
  ASSERT_TRUE(planes.Resize(2, 2));
  ZarnFgTextureIns job(&face);
  ASSERT_TRUE(job.Synthesize(scope.man->egt->model, &planes));
  EXPECT_FLOAT_EQ(planes.planes[0][3], 253.0f * 256.0f / 65536.0f);
  EXPECT_EQ(planes.planes[1][0], 0.0f);
  // 100 + 0.988 truncates to 100.
  job.requested.store(1);
  job.Generate();
  ASSERT_EQ(job.GetState(), 2);
  EXPECT_EQ(job.image.pixels[3 * 4 + 2], 100);
}

// A mean image whose size is not the modes' size is refused (factor 2 included): the
// job goes back to idle with no result.
TEST(FaceTexture, ScaleFactorsOtherThanOneAreRefused) {
  ManagerScope scope;
  scope.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())},
              {3, Mean(4, std::vector<std::uint8_t>(16, 7))},
              {4, TextureModel(1.0f, {1, 1, 1, 1})}});
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgTextureIns job(&face);
  ASSERT_EQ(job.image.width, 4u);
  job.requested.store(1);
  job.Generate();
  EXPECT_EQ(job.GetState(), 0);
  EXPECT_EQ(job.requested.load(), 0);
  EXPECT_EQ(job.image.pixels[3], 0);  // untouched
}

TEST(FaceTexture, WithoutTextureModelOrMeanImageTheJobStaysIdle) {
  ManagerScope scope;
  scope.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())}, {4, TextureModel(1.0f, {1, 1, 1, 1})}});
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgTextureIns job(&face);
  EXPECT_EQ(job.image.width, 0u);
  job.requested.store(1);
  job.Generate();
  EXPECT_EQ(job.GetState(), 0);
  EXPECT_FALSE(job.Upload());
}

// ---- geometry

GWTools::FgShapeModelDesc ZeroShape(std::size_t vertices) {
  GWTools::FgShapeModelDesc d;
  for (int j = 0; j < 50; ++j) d.symmetric.push_back(std::vector<float>(vertices * 3, 0.0f));
  for (int j = 0; j < 30; ++j) d.asymmetric.push_back(std::vector<float>(vertices * 3, 0.0f));
  return d;
}

class FaceGeometry : public ::testing::Test {
 protected:
  void Load(const GWTools::FgTriangleModelDesc& tri) {
    scope.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())},
                {1, GWTools::WriteFgTriangleModel(tri)},
                {2, GWTools::WriteFgShapeModel(ZeroShape(tri.vertices.size() / 3))}});
  }
  void Build(ZarnFgGeoIns& job) {
    job.BuildBase();
    job.ApplyMorphs();
    job.BuildNormals();
  }
  ManagerScope scope;
};

// The generated normals reach a head vertex as the vertex programs read them: the normal
// element's bytes x, y, z, w, each 0..255 as -1..1. A triangle facing +x once mirrored
// (each vertex's sum starting at (0, 0, 1)) gives its vertices the normal (1, 0, 1) / sqrt 2;
// a vertex in no triangle keeps (0, 0, 1).
TEST_F(FaceGeometry, GeneratedNormalsReachTheVertexInItsNormalElement) {
  GWTools::FgTriangleModelDesc tri;
  tri.vertices = {0, 0, 0, 0, 1, 0, 0, 0, 1, 2, 2, 2};
  tri.triangles = {0, 1, 2};
  Load(tri);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgGeoIns job(&face, 0);
  ASSERT_EQ(job.vertexCount, 4);
  Build(job);
  // The head's static vertex: position, bone indices, normal, colour, texture coordinates.
  StreamLayout layout = {};
  layout.positionOffset = 0;
  layout.normalOffset = 16;
  layout.colourOffset = 20;
  const tl_uint32 stride = 28;
  std::vector<tl_uint8> vertices(stride * 4, 0);
  const tl_int32 mapping[4] = {0, 1, 2, 3};
  FgGeneratedOutput out{job.positions, job.normals, job.vertexCount};
  FgFlverModel::WriteVertexData(vertices.data(), stride, 4, layout, mapping, 4, out);
  const tl_float32 h = 0.70710678f;
  const tl_float32 expected[4][3] = {{h, 0, h}, {h, 0, h}, {h, 0, h}, {0, 0, 1}};
  for (int k = 0; k < 4; ++k) {
    const tl_uint8* n = vertices.data() + stride * k + 16;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(n[c] / 255.0f * 2.0f - 1.0f, expected[k][c], 0.02f) << "vertex " << k << " component " << c;
    }
  }
}

TEST_F(FaceGeometry, ZeroCoordinatesGiveTheVerticesMirrored) {
  GWTools::FgTriangleModelDesc tri;
  tri.vertices = {0, 0, 1, 1, 0, 2, 0, 1, 3, 5, 5, 5};  // vertex 3 in no triangle
  tri.triangles = {0, 1, 2};
  Load(tri);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ZarnFgGeoIns job(&face, 0);
  ASSERT_EQ(job.vertexCount, 4);
  Build(job);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(job.positions[3 * k + 0], tri.vertices[3 * k + 0]);
    EXPECT_EQ(job.positions[3 * k + 1], tri.vertices[3 * k + 1]);
    EXPECT_EQ(job.positions[3 * k + 2], -tri.vertices[3 * k + 2]);
  }
  const tl_uint8 unused[4] = {127, 254, 127, 127};
  EXPECT_EQ(std::vector<tl_uint8>(job.normals + 12, job.normals + 16), std::vector<tl_uint8>(unused, unused + 4));
  EXPECT_EQ(job.normals[0], 127);
  // The bounds are taken before the mirror: every z is positive there.
  const FaceBounds b = job.GetBounds();
  EXPECT_EQ(b.minimum[2], 1.0f);
  EXPECT_EQ(b.maximum[2], 5.0f);
  EXPECT_EQ(b.minimum[3], 1.0f);
}

TEST_F(FaceGeometry, TargetMorphsMoveOntoTheirTargets) {
  GWTools::FgTriangleModelDesc tri;
  tri.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1, 9, 8, 7, 4, 4, 4};
  tri.triangles = {0, 1, 2};
  tri.targetMorphs.push_back({3, {0}});       // vertex 0 toward vertex 3
  tri.targetMorphs.push_back({4, {1}});       // vertex 1 toward vertex 4
  Load(tri);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  ASSERT_EQ(face.morph[0].statCount, 2);
  face.morph[0].statWeights[0] = 1.0f;
  ZarnFgGeoIns job(&face, 0);
  Build(job);
  EXPECT_EQ(job.positions[0], 9.0f);
  EXPECT_EQ(job.positions[1], 8.0f);
  EXPECT_EQ(job.positions[2], -7.0f);
  EXPECT_EQ(job.positions[3], 1.0f);  // weight 0: untouched
}

// A target morph naming a vertex at or above the vertex count ends the target morphs.
TEST_F(FaceGeometry, ATargetIndexPastTheVerticesEndsTargetMorphs) {
  GWTools::FgTriangleModelDesc tri;
  tri.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1, 9, 8, 7, 4, 4, 4};
  tri.triangles = {0, 1, 2};
  tri.targetMorphs.push_back({3, {0}});
  tri.targetMorphs.push_back({4, {1000}});
  tri.targetMorphs.push_back({4, {1}});
  Load(tri);
  ZarnFgFgIns face(scope.man->ctl, nullptr);
  for (int j = 0; j < 3; ++j) face.morph[0].statWeights[j] = 1.0f;
  ZarnFgGeoIns job(&face, 0);
  Build(job);
  EXPECT_EQ(job.positions[0], 9.0f);  // the morph before stays applied
  EXPECT_EQ(job.positions[3], 1.0f);  // the one after is not
}

TEST_F(FaceGeometry, MissingPartsLeaveTheJobUnbuilt) {
  ManagerScope& s = scope;
  s.Load({{0, GWTools::WriteFgControlSet(GWTools::SampleControlSet())}});
  ZarnFgFgIns face(s.man->ctl, nullptr);
  ZarnFgGeoIns job(&face, 1);
  EXPECT_EQ(job.vertexCount, 0);
  EXPECT_FALSE(job.CanBuild());
  Build(job);  // nothing happens
  EXPECT_EQ(job.positions, nullptr);
}

}  // namespace
