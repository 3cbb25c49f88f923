#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Draw/EzDraw.h"
#include "Source/Draw/LispShadowRenderer.h"

namespace {

using NS_ZARN::LispShadowParam;

TEST(LispShadowParam, SetDefaultWritesSeventeenWordsAndLeavesTheLastThree) {
  LispShadowParam p;
  std::memset(&p, 0xAB, sizeof p);
  p.SetDefault();
  const float expected[17] = {0.0f, 1.0f, 0.0f, 0.0f,  0.0f,    0.0f,  0.0f, 0.0f, 9999.0f,
                              9999.0f, -0.1f, 0.0f, -2.5f, 20.0f, 0.0f,  0.0f, 400.0f};
  float words[17];
  std::memcpy(words, &p, sizeof words);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(expected[i], words[i]) << "word " << i;
  for (tl_uint32 w : p.extra) EXPECT_EQ(0xABABABABu, w);
}

TEST(LispShadowRenderer, StartsWithIdentityNoSlicesAndTheDefaults) {
  NS_ZARN::LispShadowRenderer r;
  EXPECT_EQ(0.0f, r.rangeStart);
  EXPECT_EQ(0, r.sliceCount);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(i == j ? 1.0f : 0.0f, r.matrix.m[i][j]);
  }
  EXPECT_EQ(1.0f, r.params.lightDir[1]);
  EXPECT_EQ(400.0f, r.params.farDistance);
  EXPECT_EQ(-2.5f, r.params.fit[4]);
}

}  // namespace

namespace lisp_shadow_matrices {

using NS_ZARN::LispShadowParam;
using NS_ZARN::LispShadowRenderer;
using NS_ZARN::ShadowCameraView;

ShadowCameraView Camera(float fov = 0.75049156f) {
  ShadowCameraView c;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) c.world.m[r][k] = r == k ? 1.0f : 0.0f;  // at the origin, looking along +z
  c.fov = fov;
  c.aspect = 16.0f / 9.0f;
  c.zNear = 0.1f;
  return c;
}

LispShadowParam Params(float lx, float ly, float lz) {
  LispShadowParam p;
  p.SetDefault();
  p.lightDir[0] = lx;
  p.lightDir[1] = ly;
  p.lightDir[2] = lz;
  p.startDistance = 1.0f;
  p.farDistance = 401.0f;
  p.alignFalloff = 100.0f;
  p.fit[3] = 0.0f;   // no bias
  p.fit[5] = 20.0f;  // extrusion
  return p;
}

const float kFractions[4] = {0.1f, 0.25f, 0.5f, 1.0f};

TEST(LispShadowSplits, FourSlicesAcrossTheLightAndFiveChangeNothing) {
  LispShadowRenderer r;
  r.SetSplitCount(4);
  r.UpdateSplits(Params(0, -1, 0), Camera(), kFractions);
  float b[4];
  r.GetSplitBoundaries(b);
  EXPECT_FLOAT_EQ(1.0f, b[0]);
  EXPECT_FLOAT_EQ(41.0f, b[1]);
  EXPECT_FLOAT_EQ(101.0f, b[2]);
  EXPECT_FLOAT_EQ(201.0f, b[3]);

  // Looking along the light shrinks the range by d^4 times the shrink factor.
  r.UpdateSplits(Params(0, 0, 1), Camera(), kFractions);
  r.GetSplitBoundaries(b);
  EXPECT_FLOAT_EQ(1.0f + 0.1f * 300.0f, b[1]);

  LispShadowRenderer five;
  five.SetSplitCount(5);
  five.UpdateSplits(Params(0, -1, 0), Camera(), kFractions);
  five.GetSplitBoundaries(b);
  for (float v : b) EXPECT_EQ(0.0f, v);
  EXPECT_EQ(400.0f, five.params.farDistance);  // the block is not copied either

  LispShadowRenderer one;
  one.SetSplitCount(1);
  one.UpdateSplits(Params(0, -1, 0), Camera(), kFractions);
  one.GetSplitBoundaries(b);
  EXPECT_EQ((std::vector<float>{1, 401, 401, 401}), std::vector<float>(b, b + 4));
}

TEST(LispShadowSplits, RangesAndShaderParameters) {
  LispShadowRenderer r;
  r.SetSplitCount(4);
  r.UpdateSplits(Params(0, -1, 0), Camera(), kFractions);
  float n, f;
  r.GetSplitRange(5, 0.1f, &n, &f);
  EXPECT_EQ(0.1f, n);
  EXPECT_EQ(0.1f, f);
  r.GetSplitRange(1, 0.1f, &n, &f);
  EXPECT_EQ(41.0f, n);
  EXPECT_EQ(101.0f, f);
  r.GetSplitRange(3, 0.1f, &n, &f);
  EXPECT_EQ(201.0f, n);
  EXPECT_EQ(401.0f, f);

  r.params.color[0] = 0.2f;
  r.params.color[1] = 0.4f;
  r.params.color[2] = 0.6f;
  r.params.color[3] = 0.5f;
  float out[4];
  r.GetColourParameters(out);
  EXPECT_FLOAT_EQ(0.4f, out[0]);
  EXPECT_FLOAT_EQ(0.3f, out[1]);
  EXPECT_FLOAT_EQ(0.2f, out[2]);
  EXPECT_FLOAT_EQ(0.25f, out[3]);

  r.params.fit[0] = 10.0f;
  r.params.fit[1] = 4.0f;
  r.GetRangeParameters(out);
  EXPECT_EQ((std::vector<float>{0.2f, 14.0f, 0.25f, 5.0f}), std::vector<float>(out, out + 4));
  r.params.fit[1] = 0.0f;
  r.GetRangeParameters(out);
  EXPECT_EQ(1000000.0f, out[2]);
}

TEST(LispShadowTiles, OneSplitCoversTheMapAndFourSplitsTakeAQuarterEach) {
  Mtx44 t;
  LispShadowRenderer::MakeTileMatrix(1, 0, &t);
  EXPECT_EQ(0.5f, t.m[0][0]);
  EXPECT_EQ(-0.5f, t.m[1][1]);
  EXPECT_EQ(0.500244140625f, t.m[3][0]);
  EXPECT_EQ(0.500244140625f, t.m[3][1]);
  LispShadowRenderer::MakeTileMatrix(4, 3, &t);
  EXPECT_EQ(0.25f, t.m[0][0]);
  EXPECT_EQ(0.750244140625f, t.m[3][0]);
  EXPECT_EQ(0.750244140625f, t.m[3][1]);
  LispShadowRenderer::MakeTileMatrix(4, 0, &t);
  EXPECT_EQ(0.250244140625f, t.m[3][0]);
}

// Every point of the slice and its extrusion lands inside the fitted clip box, and the
// box is reached on both sides in x and y.
void ExpectFitted(const LispShadowRenderer& r, const ShadowCameraView& camera, int slice, float extrusion) {
  Vec4 corners[8];
  r.GetSliceCorners(slice, corners, camera);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < 16; ++i) {
    Vec4 p = corners[i % 8];  // the camera is at the origin with the identity frame
    if (i >= 8) {
      p.x -= extrusion * r.params.lightDir[0];
      p.y -= extrusion * r.params.lightDir[1];
      p.z -= extrusion * r.params.lightDir[2];
    }
    float q[4];
    for (int c = 0; c < 4; ++c) {
      q[c] = p.x * r.lightViewProjection.m[0][c] + p.y * r.lightViewProjection.m[1][c] +
             p.z * r.lightViewProjection.m[2][c] + r.lightViewProjection.m[3][c];
    }
    for (int c = 0; c < 3; ++c) {
      const float v = q[c] / q[3];
      lo[c] = std::min(lo[c], v);
      hi[c] = std::max(hi[c], v);
    }
  }
  EXPECT_NEAR(-1.0f, lo[0], 1e-5);
  EXPECT_NEAR(1.0f, hi[0], 1e-5);
  EXPECT_NEAR(-1.0f, lo[1], 1e-5);
  EXPECT_NEAR(1.0f, hi[1], 1e-5);
  EXPECT_NEAR(0.0f, lo[2], 1e-5);
  EXPECT_NEAR(1.0f, hi[2], 1e-5);
}

// Lines recorded by a drawer, with their primary colour.
class LineSink : public NS_ZARN::EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4& b, const NS_ZARN::EzDrawState& s) override {
    lines.push_back({a, b, s.primaryColor[0], s.primaryColor[1], s.primaryColor[2]});
  }
  void Shape(NS_ZARN::EzDrawShapeKind, const Mtx34&, const NS_ZARN::EzDrawState&) override { ++shapes; }
  struct Line3 {
    Vec4 a, b;
    float r, g, b2;
  };
  std::vector<Line3> lines;
  int shapes = 0;
};

// With the switch on and a drawer, a slice draws 3 groups of 12 lines in three colours:
// its frustum (the slice's corners), the extrusion towards the light and the fitted box.
TEST(LispShadowMatrices, TheDebugSwitchDrawsTheSliceItsVolumeAndItsBox) {
  LispShadowRenderer r;
  r.SetSplitCount(4);
  const ShadowCameraView camera = Camera();
  r.UpdateSplits(Params(0, -1, 0), camera, kFractions);
  NS_ZARN::EzDraw ez(nullptr, 0, 16384);
  r.SetDebugEzDraw(&ez);
  r.ComputeShadowMatrix(camera, 1);  // switch off: nothing
  LineSink none;
  ez.GetCommandBuffer()->Replay(&none);
  EXPECT_TRUE(none.lines.empty());

  r.SetDebugDraw(1);
  r.ComputeShadowMatrix(camera, 1);
  LineSink sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(sink.lines.size(), 36u);
  EXPECT_EQ(sink.shapes, 0);
  Vec4 corners[8];
  r.GetSliceCorners(1, corners, camera);  // the camera sits at the origin: world = camera space
  const float extrusion = r.params.fit[5];
  for (int group = 0; group < 3; ++group) {
    for (int k = 1; k < 12; ++k) {
      EXPECT_EQ(sink.lines[group * 12 + k].r, sink.lines[group * 12].r);
      EXPECT_EQ(sink.lines[group * 12 + k].g, sink.lines[group * 12].g);
    }
  }
  EXPECT_FALSE(sink.lines[0].g == sink.lines[12].g && sink.lines[0].b2 == sink.lines[12].b2 &&
               sink.lines[12].g == sink.lines[24].g && sink.lines[12].b2 == sink.lines[24].b2);
  // Every frustum corner is an end of three frustum lines; the volume is the frustum
  // moved against the light.
  for (int c = 0; c < 8; ++c) {
    int ends = 0, moved = 0;
    for (int k = 0; k < 12; ++k) {
      auto same = [](const Vec4& p, const Vec4& q, float dy) {
        return std::fabs(p.x - q.x) < 1e-4f && std::fabs(p.y - q.y - dy) < 1e-4f && std::fabs(p.z - q.z) < 1e-4f;
      };
      const auto& f = sink.lines[k];
      const auto& v = sink.lines[12 + k];
      if (same(f.a, corners[c], 0) || same(f.b, corners[c], 0)) ++ends;
      if (same(v.a, corners[c], extrusion) || same(v.b, corners[c], extrusion)) ++moved;
    }
    EXPECT_EQ(ends, 3) << c;
    EXPECT_EQ(moved, 3) << c;
  }
  r.SetDebugEzDraw(nullptr);
  r.ComputeShadowMatrix(camera, 1);  // no drawer: no lines, no crash
}

TEST(LispShadowMatrices, ALightAcrossTheViewFitsTheSliceWithUpAlongTheView) {
  LispShadowRenderer r;
  r.SetSplitCount(4);
  const ShadowCameraView camera = Camera();
  r.UpdateSplits(Params(0, -1, 0), camera, kFractions);
  r.ComputeShadowMatrix(camera, 1);
  EXPECT_NEAR(1.0f, r.lastSinGamma, 1e-6);
  EXPECT_NEAR(0.0f, r.lastUp.x, 1e-6);
  EXPECT_NEAR(0.0f, r.lastUp.y, 1e-6);
  EXPECT_NEAR(1.0f, r.lastUp.z, 1e-6);
  EXPECT_FALSE(r.lastFitIdentity);
  ExpectFitted(r, camera, 1, 20.0f);
  // The light's world frame: rows left, up, light, the moved eye (behind the camera
  // along the view by n - minimum y, so in front of nothing but the near plane).
  EXPECT_NEAR(-1.0f, r.lightWorld.m[2][1], 1e-6);
  EXPECT_LT(r.lightWorld.m[3][2], 41.0f);
}

TEST(LispShadowMatrices, AViewAlongTheLightUsesTheCameraUpAndTheSmallestSine) {
  LispShadowRenderer r;
  r.SetSplitCount(1);
  const ShadowCameraView camera = Camera();
  r.UpdateSplits(Params(0, 0, 1), camera, kFractions);
  r.ComputeShadowMatrix(camera, 0);
  EXPECT_EQ(0.05f, r.lastSinGamma);
  EXPECT_EQ(0.0f, r.lastUp.x);
  EXPECT_EQ(1.0f, r.lastUp.y);
  EXPECT_EQ(0.0f, r.lastUp.z);
  ExpectFitted(r, camera, 0, 20.0f);
  // Against the light is no parallel case, but the sine is clamped all the same.
  r.UpdateSplits(Params(0, 0, -1), camera, kFractions);
  r.ComputeShadowMatrix(camera, 0);
  EXPECT_EQ(0.05f, r.lastSinGamma);
}

TEST(LispShadowMatrices, ADegenerateSliceGetsTheIdentityFit) {
  LispShadowRenderer r;
  r.SetSplitCount(1);
  const ShadowCameraView camera = Camera(0.0f);  // every corner on the view axis
  r.UpdateSplits(Params(0, -1, 0), camera, kFractions);
  r.params.fit[5] = 0.0f;
  r.ComputeShadowMatrix(camera, 0);
  EXPECT_TRUE(r.lastFitIdentity);
}

TEST(LispShadowMatrices, TheTextureMatrixIsThePullBackTheProjectionAndTheTile) {
  LispShadowRenderer r;
  r.SetSplitCount(1);
  const ShadowCameraView camera = Camera();
  LispShadowParam p = Params(0, -1, 0);
  p.fit[2] = 0.0f;  // no pull-back
  r.UpdateSplits(p, camera, kFractions);
  const float* row = r.ComputeShadowMatrix(camera, 0);
  EXPECT_EQ(r.shadowTextureMatrix.m[3], row);
  // With one split the tile halves x and y and moves them to the map's centre.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.lightViewProjection.m[i][0] * 0.5f + r.lightViewProjection.m[i][3] * 0.500244140625f,
                r.shadowTextureMatrix.m[i][0], 1e-5);
    EXPECT_NEAR(-r.lightViewProjection.m[i][1] * 0.5f + r.lightViewProjection.m[i][3] * 0.500244140625f,
                r.shadowTextureMatrix.m[i][1], 1e-5);
    EXPECT_NEAR(r.lightViewProjection.m[i][2], r.shadowTextureMatrix.m[i][2], 1e-5);
  }
}

}  // namespace lisp_shadow_matrices

namespace lisp_shadow_memo {

using NS_ZARN::LispShadowRenderer;
using NS_ZARN::ShadowCameraView;
using lisp_shadow_matrices::Camera;
using lisp_shadow_matrices::Params;

// The results of one slice, as bits.
std::vector<unsigned char> Results(const LispShadowRenderer& r) {
  std::vector<unsigned char> out;
  auto add = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
  };
  add(&r.lightViewProjection, sizeof r.lightViewProjection);
  add(&r.shadowTextureMatrix, sizeof r.shadowTextureMatrix);
  add(&r.lightView, sizeof r.lightView);
  add(&r.lightWorld, sizeof r.lightWorld);
  add(r.bounds, sizeof r.bounds);
  add(&r.lastSinGamma, sizeof r.lastSinGamma);
  add(&r.lastUp, sizeof r.lastUp);
  return out;
}

// A slice asked again with unchanged inputs gives its last results; a change of any input
// (camera, parameters written directly, boundaries, the shared settings) computes anew,
// with the results a fresh renderer gives for the same inputs.
TEST(LispShadowMemo, ASliceAskedAgainGivesTheSameBitsAndAnyChangedInputComputesAnew) {
  const float fractions[4] = {0.1f, 0.25f, 0.5f, 1.0f};
  struct Change {
    const char* name;
    void (*apply)(LispShadowRenderer& r, ShadowCameraView& camera);
  };
  const Change changes[] = {
      {"none", [](LispShadowRenderer&, ShadowCameraView&) {}},
      {"camera", [](LispShadowRenderer&, ShadowCameraView& c) { c.world.m[3][0] += 1.0f; }},
      {"fov", [](LispShadowRenderer&, ShadowCameraView& c) { c.fov = 1.0f; }},
      {"params", [](LispShadowRenderer& r, ShadowCameraView&) { r.params.fit[4] = -2.0f; }},
      {"boundaries", [](LispShadowRenderer& r, ShadowCameraView&) { r.splitBoundaries[2] += 3.0f; }},
      {"settings", [](LispShadowRenderer&, ShadowCameraView&) { LispShadowRenderer::Settings().tileHalfSize = 0.2f; }},
  };
  for (const Change& change : changes) {
    LispShadowRenderer r;
    r.SetSplitCount(4);
    ShadowCameraView camera = Camera();
    r.UpdateSplits(Params(0.3f, -0.9f, 0.1f), camera, fractions);
    r.ComputeShadowMatrix(camera, 2);
    r.ComputeShadowMatrix(camera, 1);  // another slice in between
    change.apply(r, camera);
    r.ComputeShadowMatrix(camera, 2);
    const std::vector<unsigned char> again = Results(r);

    LispShadowRenderer fresh;
    fresh.SetSplitCount(4);
    fresh.params = r.params;
    std::memcpy(fresh.splitBoundaries, r.splitBoundaries, sizeof fresh.splitBoundaries);
    fresh.ComputeShadowMatrix(camera, 2);
    EXPECT_EQ(Results(fresh), again) << change.name;
    LispShadowRenderer::Settings() = NS_ZARN::ShadowGlobalSettings();
  }
}

}  // namespace lisp_shadow_memo
