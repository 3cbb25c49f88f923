// EzDraw's hulls, quads, triangles and test patterns: what the replay gives back of each
// record, and the layouts their executors draw (quad corners, colour bars, cube faces).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Draw/EzDraw.h"

namespace ezdraw_patterns_test {

using namespace NS_ZARN;

class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override { kinds += 'L'; }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { kinds += 'S'; }
  void BillboardNrmDcd(const Vec4& c, tl_float32 w, tl_float32 h, const EzDrawState&) override {
    kinds += 'N';
    values.insert(values.end(), {c.x, w, h});
  }
  void Hull(const Vec4 (&planes)[6], const Mtx34& world, const EzDrawState&) override {
    kinds += 'H';
    values.insert(values.end(), {planes[5].w, world.m[0][3], world.m[1][3], world.m[2][3]});
  }
  void Quad(const Vec4 (&a)[2], const Vec4 (&b)[2], bool colourOnly, const EzDrawState&) override {
    kinds += colourOnly ? 'q' : 'Q';
    values.insert(values.end(), {a[0].x, a[1].x, b[0].x, b[1].x});
  }
  void Triangle(const Vec4 (&t)[3], bool plain, const EzDrawState&) override {
    kinds += plain ? 't' : 'T';
    values.insert(values.end(), {t[0].w, t[1].w, t[2].w, t[2].y});
  }
  void CubeTexture(const Vec4& p, tl_float32 size, const EzDrawState&) override {
    kinds += 'C';
    values.insert(values.end(), {p.y, size});
  }
  void ColorBar(const EzDrawState&) override { kinds += 'B'; }
  void GammaTest(const Vec4& c, tl_int32 size, const EzDrawState&) override {
    kinds += 'G';
    values.insert(values.end(), {c.x, static_cast<tl_float32>(size)});
  }
  std::string kinds;
  std::vector<tl_float32> values;
};

TEST(EzDrawPatterns, EveryCommandReplaysWhatWasRecorded) {
  EzDraw ez(nullptr, 0, 4096);
  Vec4 planes[6] = {};
  planes[5] = Vec4{0, 0, 1, -7};
  Mtx44 world = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}};
  ez.DrawFrustumMatrix(planes, world);
  ez.GetCommandBuffer()->AddFrustumCommand(planes);
  const Vec4 a[2] = {{1, 0, 0, 1}, {2, 0, 0, 0}}, b[2] = {{3, 0, 0, 1}, {4, 0, 0, 0}};
  ez.DrawQuad(a, b);
  ez.GetCommandBuffer()->AddColorQuadCommand(a, b);
  // The triangle's w components are rebuilt as (1, 0, 0), whatever was recorded.
  const Vec4 t[3] = {{0, 0, 0, 7}, {1, 0, 0, 7}, {0, 1, 0, 7}};
  ez.DrawTriangle(t);
  ez.GetCommandBuffer()->AddPlainTriangleCommand(t);
  ez.DrawBillboardNrmDcd(Vec4{9, 0, 0, 1}, 20, 10);
  ez.DrawCubeTexture(Vec4{0, 8, 0, 1}, 64);
  ez.DrawColorBar();
  ez.DrawGammaTest(Vec4{640, 360, 0, 1});  // always of size 256
  Collect sink;
  ez.GetCommandBuffer()->Replay(&sink);
  EXPECT_EQ("HHQqTtNCBG", sink.kinds);
  const std::vector<tl_float32> expected = {-7, 4, 5, 6,  -7, 0, 0, 0,  1, 2, 3, 4,  1, 2, 3, 4, 1, 0, 0, 1,
                                            1,  0, 0, 1,  9,  20, 10, 8, 64, 640, 256};
  EXPECT_EQ(expected, sink.values);
}

TEST(EzDrawPatterns, AQuadTakesItsCornersFromTheTwoSegments) {
  struct {
    Vec4 a[2], b[2];
    Vec4 normal;
  } cases[] = {
      // A unit square in the x-y plane: its normal along +z.
      {{{0, 0, 0, 1}, {1, 0, 0, 0}}, {{0, 1, 0, 1}, {1, 0, 0, 0}}, {0, 0, 1, 0}},
      // Two coinciding segments: a degenerate quad with a zero normal.
      {{{2, 2, 2, 1}, {1, 0, 0, 0}}, {{2, 2, 2, 1}, {1, 0, 0, 0}}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec4 corners[4], n;
    EzDrawQuadCorners(c.a, c.b, corners, &n);
    EXPECT_EQ(c.a[0].x + c.a[1].x, corners[1].x);
    EXPECT_EQ(c.b[0].y + c.b[1].y, corners[2].y);
    EXPECT_EQ(c.b[0].x, corners[3].x);
    EXPECT_EQ(c.normal.x, n.x);
    EXPECT_EQ(c.normal.y, n.y);
    EXPECT_EQ(c.normal.z, n.z);
  }
}

TEST(EzDrawPatterns, TheColourBarsCoverTheScreenInThreeRows) {
  EzDrawColorRect r[kEzDrawColorBarRects];
  EzDrawColorBarRects(r);
  EXPECT_EQ(640.0f, r[0].hw);  // the black background first
  EXPECT_EQ(0.0f, r[0].colour[0]);
  // Upper bars, then the strip below each: blue under grey, black under yellow.
  EXPECT_NEAR(475.2f, r[1].cy + r[1].hh, 1e-3f);
  EXPECT_NEAR(180.0f / 255.0f, r[1].colour[0], 1e-6f);
  EXPECT_NEAR(180.0f / 255.0f, r[2].colour[2], 1e-6f);
  EXPECT_NEAR(16.0f / 255.0f, r[2].colour[0], 1e-6f);
  EXPECT_NEAR(16.0f / 255.0f, r[4].colour[1], 1e-6f);
  EXPECT_NEAR(535.2f, r[2].cy + r[2].hh, 1e-3f);
  // The bottom row's bands end at 914.29, 1097.14 and 1280.
  EXPECT_NEAR(914.285714f, r[18].cx + r[18].hw, 1e-3f);
  EXPECT_NEAR(1097.142857f, r[21].cx + r[21].hw, 1e-3f);
  EXPECT_NEAR(1280.0f, r[22].cx + r[22].hw, 1e-3f);
  EXPECT_NEAR(720.0f, r[22].cy + r[22].hh, 1e-3f);
}

TEST(EzDrawPatterns, TheCubePreviewUnfoldsAsACross) {
  // +y above +z above -y in the second column; -x, +z, +x, -z along the middle row.
  const EzDrawCubeFace(&f)[6] = EzDrawCubeFaces();
  const tl_float32 offsets[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(offsets[i][0], f[i].ox) << i;
    EXPECT_EQ(offsets[i][1], f[i].oy) << i;
  }
  EXPECT_EQ(1.0f, f[0].directions[0][0]);   // +x looks along +x
  EXPECT_EQ(-1.0f, f[3].directions[2][1]);  // -y along -y
}

}  // namespace ezdraw_patterns_test
