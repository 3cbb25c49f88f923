#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Math/Matrix.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "tools/sibcamwrite/SibcamWriter.h"

using namespace NS_ZARN;

namespace sibcamtest {

constexpr float kPi = 3.14159265358979f;

gwtools::SibcamKey Key(int frame, float tx, float rz = 0.0f) {
  gwtools::SibcamKey k;
  k.frame = frame;
  k.translation = gwtools::SibcamVec{tx, 0, 0};
  k.rotation = gwtools::SibcamVec{0, 0, rz};
  k.scale = gwtools::SibcamVec{1, 1, 1};
  return k;
}

// One node with one camera element over the keys.
gwtools::SibcamFile Track(const std::vector<gwtools::SibcamKey>& keys, int first = 0, int last = 60) {
  gwtools::SibcamFile f;
  gwtools::SibcamNode n;
  n.firstFrame = first;
  n.lastFrame = last;
  gwtools::SibcamElement e;
  e.keys = keys;
  n.elements.push_back(e);
  f.nodes.push_back(n);
  return f;
}

std::string Write(const gwtools::SibcamFile& f, gwtools::SibcamLayout* layout = nullptr) {
  return gwtools::WriteSibcam(f, layout);
}

void Load(SibcamDat& d, const std::string& bytes) {
  ASSERT_TRUE(d.Load(bytes.data(), static_cast<tl_uint32>(bytes.size())));
}

void Put32(std::string& s, std::uint32_t at, std::int32_t v) { std::memcpy(&s[at], &v, 4); }

// The sampled translation x of a track whose key k carries x = 10 * (k + 1).
float SampledX(const SibcamDat& d, float time, SibcamInterpolation how = kSibcamNearest) {
  Mtx44 m;
  EXPECT_TRUE(d.SampleTransform(time, how, &m));
  return m.m[3][0];
}

void ExpectRow(const Mtx44& m, int row, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(m.m[row][0], x, tolerance) << "row " << row;
  EXPECT_NEAR(m.m[row][1], y, tolerance) << "row " << row;
  EXPECT_NEAR(m.m[row][2], z, tolerance) << "row " << row;
}

TEST(SibcamSampling, NearestKeyAndKeySearch) {
  SibcamDat d;
  Load(d, Write(Track({Key(0, 10), Key(1, 20), Key(2, 30)})));
  ASSERT_TRUE(d.HasCamera());
  const struct {
    float time;
    float x;
  } kCases[] = {
      {0.016f, 10},    // less than half a frame: frame 0
      {0.017f, 20},    // past half a frame: frame 1
      {1.0f / 30, 20}, // on key 1: t0 = t1, the previous key
      {0.055f, 30},    // past half way from 1 to 2
      {5.0f, 30},      // after the last key: the last
      {-1.0f, 10},     // before the first key: the first
  };
  for (const auto& c : kCases) EXPECT_EQ(SampledX(d, c.time), c.x) << c.time;
}

TEST(SibcamSampling, HermiteWithZeroTangentsIsTheMidpoint) {
  SibcamDat d;
  gwtools::SibcamKey a = Key(0, 0), b = Key(4, 8);
  a.translationOut = b.translationIn = gwtools::SibcamVec{0, 0, 0};
  Load(d, Write(Track({a, b})));
  EXPECT_NEAR(SampledX(d, 2.0f / 30, kSibcamHermite), 4.0f, 1e-5f);
  // Tangents are per frame: an out-tangent of 1 over four frames bends the curve by
  // h10(0.5) * 4 = 0.5 at the midpoint.
  a.translationOut = gwtools::SibcamVec{1, 0, 0};
  SibcamDat bent;
  Load(bent, Write(Track({a, b})));
  EXPECT_NEAR(SampledX(bent, 2.0f / 30, kSibcamHermite), 4.5f, 1e-5f);
  EXPECT_NEAR(SampledX(bent, 1.0f, kSibcamHermite), 8.0f, 1e-5f);
}

TEST(SibcamSampling, AnglesAreReducedIntoPlusMinusPi) {
  const struct {
    float in, out;
  } kCases[] = {
      {0.0f, 0.0f},         {1.0f, 1.0f},        {1.5f * kPi, -0.5f * kPi}, {-1.5f * kPi, 0.5f * kPi},
      {kPi, -kPi},          {-kPi, kPi},  // halves away from zero
      {7.0f * kPi / 2, -kPi / 2},
  };
  for (const auto& c : kCases) EXPECT_NEAR(SibcamReduceAngle(c.in), c.out, 2e-6f) << c.in;
  // Through a sample: rotation z of 1.5 pi gives the same matrix as -0.5 pi.
  SibcamDat d;
  Load(d, Write(Track({Key(0, 0, 1.5f * kPi)})));
  Mtx44 m, expected;
  d.SampleTransform(0, kSibcamNearest, &m);
  Mtx44RotationZ(&expected, -0.5f * kPi);
  for (int r = 0; r < 3; ++r) ExpectRow(m, r, expected.m[r][0], expected.m[r][1], expected.m[r][2]);
}

TEST(SibcamMatrix, CameraBasisAndBaseMatrix) {
  gwtools::SibcamKey k;
  k.frame = 0;
  k.translation = gwtools::SibcamVec{0, 0, 0};
  k.rotation = gwtools::SibcamVec{0, 0, 0};
  k.scale = gwtools::SibcamVec{1, 1, 1};
  SibcamDat d;
  Load(d, Write(Track({k})));
  SibcamIns ins(&d);
  ASSERT_TRUE(ins.Update(0));
  const Mtx44& m = ins.GetCameraMatrix();
  ExpectRow(m, 0, 1, 0, 0);   // right
  ExpectRow(m, 1, 0, 0, 1);   // up
  ExpectRow(m, 2, 0, -1, 0);  // forward
  ExpectRow(m, 3, 0, 0, 0);
  // A new base acts from the next update on.
  Mtx44 base;
  Mtx44Translation(&base, 5, 6, 7);
  ins.SetBaseMatrix(&base);
  ExpectRow(ins.GetCameraMatrix(), 3, 0, 0, 0);
  ins.Update(0);
  ExpectRow(ins.GetCameraMatrix(), 3, 5, 6, 7);
}

TEST(SibcamMatrix, TwoAxisTurnMatchesRotXRotZRotY) {
  const float x = 0.4f, y = -1.1f, z = 0.7f;
  gwtools::SibcamKey k = Key(0, 0);
  k.translation = gwtools::SibcamVec{1, 2, 3};
  k.rotation = gwtools::SibcamVec{x, y, z};
  SibcamDat d;
  Load(d, Write(Track({k})));
  Mtx44 m;
  ASSERT_TRUE(d.SampleTransform(0, kSibcamNearest, &m));
  // Row-vector rotations written out here: RotX x RotZ x RotY.
  auto mul = [](const double a[3][3], const double b[3][3], double out[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
  };
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(x), std::sin(x)}, {0, -std::sin(x), std::cos(x)}};
  const double rz[3][3] = {{std::cos(z), std::sin(z), 0}, {-std::sin(z), std::cos(z), 0}, {0, 0, 1}};
  const double ry[3][3] = {{std::cos(y), 0, -std::sin(y)}, {0, 1, 0}, {std::sin(y), 0, std::cos(y)}};
  double xz[3][3], xzy[3][3];
  mul(rx, rz, xz);
  mul(xz, ry, xzy);
  for (int r = 0; r < 3; ++r)
    ExpectRow(m, r, static_cast<float>(xzy[r][0]), static_cast<float>(xzy[r][1]), static_cast<float>(xzy[r][2]));
  ExpectRow(m, 3, 1, 2, 3);
  // The camera basis of that sample.
  Mtx44 camera;
  ASSERT_TRUE(d.SampleCameraTransform(0, kSibcamNearest, &camera));
  ExpectRow(camera, 1, m.m[2][0], m.m[2][1], m.m[2][2]);
  ExpectRow(camera, 2, -m.m[1][0], -m.m[1][1], -m.m[1][2]);
  ExpectRow(camera, 0, m.m[0][0], m.m[0][1], m.m[0][2]);  // a proper rotation: row1 x row2 = row 0
}

TEST(SibcamMatrix, AbsentTranslationAndMissingScale) {
  // The translation-absent byte: the camera sits at the base's origin.
  gwtools::SibcamFile f = Track({Key(0, 50)});
  f.nodes[0].absent[0] = 1;
  SibcamDat d;
  Load(d, Write(f));
  SibcamIns ins(&d);
  Mtx44 base;
  Mtx44Translation(&base, -3, 4, 9);
  ins.SetBaseMatrix(&base);
  ASSERT_TRUE(ins.Update(0));
  ExpectRow(ins.GetCameraMatrix(), 3, -3, 4, 9);

  // No scale keys (and an absent scale byte): finite orthonormal rows.
  for (int absent = 0; absent < 2; ++absent) {
    gwtools::SibcamKey k = Key(0, 1, 0.3f);
    if (!absent) k.scale.reset();
    gwtools::SibcamFile g = Track({k});
    g.nodes[0].absent[6] = static_cast<std::uint8_t>(absent);
    SibcamDat s;
    Load(s, Write(g));
    for (SibcamInterpolation how : {kSibcamNearest, kSibcamHermite}) {
      Mtx44 m;
      ASSERT_TRUE(s.SampleCameraTransform(0, how, &m));
      for (int r = 0; r < 3; ++r) {
        const float len = std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
        EXPECT_NEAR(len, 1.0f, 1e-5f) << "row " << r;
        for (int q = r + 1; q < 3; ++q)
          EXPECT_NEAR(m.m[r][0] * m.m[q][0] + m.m[r][1] * m.m[q][1] + m.m[r][2] * m.m[q][2], 0.0f, 1e-5f);
      }
    }
  }
}

TEST(SibcamFov, CurvesAndDefaults) {
  SibcamDat noCurve;
  Load(noCurve, Write(Track({Key(0, 0)})));
  SibcamIns ins(&noCurve);
  ins.Update(0.5f);
  EXPECT_EQ(ins.GetFov(), 0.75049156f);
  EXPECT_EQ(noCurve.GetFovAt(0.0f), 0.75049156f);

  const struct {
    float horizontal;
    float vertical;
  } kCases[] = {{kPi / 2, 1.0247789f}, {kPi / 3, 0.6280288f}, {0.0f, 0.75049156f}, {-0.5f, 0.75049156f}};
  for (const auto& c : kCases) {
    gwtools::SibcamFile f = Track({Key(0, 0)});
    f.nodes[0].elements[0].fov = true;
    f.nodes[0].elements[0].fovDefault = c.horizontal;
    SibcamDat d;
    Load(d, Write(f));
    SibcamIns i(&d);
    i.Update(0.2f);
    EXPECT_NEAR(i.GetFov(), c.vertical, 1e-6f) << c.horizontal;
    EXPECT_NEAR(d.GetFovAt(0.2f), c.vertical, 1e-6f);
  }

  // Keys: before the first key the curve starts from its default; after the last it holds.
  gwtools::SibcamFile f = Track({Key(0, 0)});
  gwtools::SibcamElement& e = f.nodes[0].elements[0];
  e.fov = true;
  e.fovDefault = kPi / 2;
  e.fovKeys = {{30, kPi / 3, 0, 0}, {60, kPi / 2, 0, 0}};
  SibcamDat d;
  Load(d, Write(f));
  float v = 0;
  ASSERT_TRUE(d.SampleFov(5.0f, &v));
  EXPECT_NEAR(v, 1.0247789f, 1e-6f);
  ASSERT_TRUE(d.SampleFov(1.0f, &v));
  EXPECT_NEAR(v, 0.6280288f, 1e-6f);
  ASSERT_TRUE(d.SampleFov(0.5f, &v));  // halfway from the default (90) to key 0 (60): 75 degrees
  EXPECT_NEAR(v, 2 * std::atan(std::tan(75.0 * kPi / 360) * 0.5625), 1e-5f);
}

TEST(SibcamIns, CameraOfTheFirstNodeWithOneAndNoCamera) {
  // Node 0 has no kind-3 element; node 1 has two: the first one is the camera.
  gwtools::SibcamFile f;
  gwtools::SibcamNode n0;
  gwtools::SibcamElement other;
  other.kind = 2;
  other.keys = {Key(0, 99)};
  n0.elements.push_back(other);
  gwtools::SibcamNode n1;
  n1.firstFrame = 30;
  n1.elements.push_back(other);
  gwtools::SibcamElement first, second;
  first.keys = {Key(30, 1), Key(60, 2)};
  second.keys = {Key(30, 7)};
  n1.elements.push_back(first);
  n1.elements.push_back(second);
  f.nodes = {n0, n1};
  gwtools::SibcamLayout layout;
  SibcamDat d;
  Load(d, Write(f, &layout));
  EXPECT_EQ(d.GetCameraNode(), layout.nodes[1]);
  EXPECT_EQ(d.GetCameraElement(), layout.elements[2]);
  SibcamIns ins(&d);
  // Times count from the first frame (30): 1 s is frame 60.
  ASSERT_TRUE(ins.Update(1.0f));
  EXPECT_EQ(ins.GetCameraMatrix().m[3][0], 2.0f);
  EXPECT_EQ(ins.GetTime(), 1.0f);

  // Without a camera the update answers false and keeps only the time.
  gwtools::SibcamFile none;
  none.nodes = {n0};
  SibcamDat empty;
  Load(empty, Write(none));
  EXPECT_FALSE(empty.HasCamera());
  SibcamIns idle(&empty);
  Mtx44 identity;
  Mtx44SetIdentity(&identity);
  EXPECT_FALSE(idle.Update(2.5f));
  EXPECT_EQ(idle.GetTime(), 2.5f);
  EXPECT_EQ(std::memcmp(&idle.GetCameraMatrix(), &identity, sizeof(Mtx44)), 0);
  EXPECT_EQ(idle.GetFov(), 0.75049156f);
}

TEST(SibcamValidation, DamagedTracksHaveNoCamera) {
  gwtools::SibcamKey k = Key(0, 1);
  const gwtools::SibcamFile good = Track({k, Key(3, 2)});
  gwtools::SibcamLayout l;
  const std::string base = Write(good, &l);
  const std::uint32_t size = static_cast<std::uint32_t>(base.size());
  const struct {
    const char* what;
    std::uint32_t at;
    std::int32_t value;
    bool camera;
  } kCases[] = {
      {"intact", 0, 1, true},
      {"node count past the table", 0, 1000, false},
      {"negative node count", 0, -1, false},
      {"node offset past the end", l.nodeTable, static_cast<std::int32_t>(size - 8), false},
      {"element count overrunning", l.nodes[0] + 16, 2, false},
      {"negative element count", l.nodes[0] + 16, -1, false},
      {"element array past the end", l.nodes[0] + 12, static_cast<std::int32_t>(size - 100), false},
      {"key track past the end", l.elements[0] + 56, static_cast<std::int32_t>(size - 4), false},
      {"key count overrunning", l.tracks[0] + 4, 1000, false},
      {"kind-3 track with 0 keys", l.tracks[0] + 4, 0, false},
      {"a track of another kind", l.tracks[0] + 8, 1, true},
      {"pool index at the pool size", l.keys[0] + 4, static_cast<std::int32_t>(l.poolCounts[0]), false},
      {"pool index below the pool size", l.keys[0] + 4, static_cast<std::int32_t>(l.poolCounts[0] - 1), true},
      {"pool past the end", l.nodes[0] + 20, static_cast<std::int32_t>(size), false},
      {"unread node offset past the end", l.nodes[0] + 24, static_cast<std::int32_t>(size + 4), false},
      {"field-of-view curve past the end", l.elements[0] + 68, static_cast<std::int32_t>(size - 8), false},
      {"nested record leaving the file", l.elements[0] + 64, static_cast<std::int32_t>(size - 8), false},
      {"camera without key track", l.elements[0] + 56, 0, false},
  };
  for (const auto& c : kCases) {
    std::string bytes = base;
    Put32(bytes, c.at, c.value);
    SibcamDat d;
    Load(d, bytes);
    EXPECT_EQ(d.HasCamera(), c.camera) << c.what;
    Mtx44 m;
    EXPECT_EQ(d.SampleTransform(1.0f, kSibcamHermite, &m), c.camera) << c.what;
    SibcamIns ins(&d);
    EXPECT_EQ(ins.Update(0.1f), c.camera) << c.what;
  }
  // A zero node-table entry is skipped: the camera of the next node is found.
  gwtools::SibcamFile zero = good;
  zero.zeroEntries = 2;
  SibcamDat z;
  Load(z, Write(zero));
  EXPECT_TRUE(z.HasCamera());
  // Node-table entries may share a node; a table that makes the check walk the same
  // keys far more often than the file's size allows is refused.
  std::vector<gwtools::SibcamKey> many;
  for (int i = 0; i < 200; ++i) many.push_back(Key(i, 1));
  for (std::uint32_t shared : {2u, 1000u}) {
    gwtools::SibcamFile f = Track(many);
    f.zeroEntries = shared - 1;
    gwtools::SibcamLayout sl;
    std::string bytes = Write(f, &sl);
    for (std::uint32_t e = 0; e + 1 < shared; ++e) Put32(bytes, sl.nodeTable + 4 * e, static_cast<std::int32_t>(sl.nodes[0]));
    SibcamDat d;
    Load(d, bytes);
    EXPECT_EQ(d.HasCamera(), shared == 2) << shared;
  }
  // Every cut of the file: no camera unless everything it uses is inside.
  for (std::uint32_t n = 0; n < size; n += 3) {
    SibcamDat cut;
    cut.Load(base.data(), n);
    EXPECT_FALSE(cut.HasCamera()) << n;
  }
  SibcamDat nothing;
  EXPECT_FALSE(nothing.Load(nullptr, 10));
  EXPECT_FALSE(nothing.HasCamera());
}

TEST(SibcamText, DescriptionsParse) {
  const std::string text =
      "node 5 50  # a node\n"
      "absent tin tout\n"
      "element 3\n"
      "key 5 t 1 2 3 r 0 90deg 0 s 1 1 1\n"
      "key 50 t 4 5 6\n"
      "fov 60deg\n"
      "fovkey 5 45deg 0 0\n";
  gwtools::SibcamFile f;
  std::string error;
  ASSERT_TRUE(gwtools::ParseSibcamText(text, f, &error)) << error;
  SibcamDat d;
  Load(d, gwtools::WriteSibcam(f));
  ASSERT_TRUE(d.HasCamera());
  EXPECT_EQ(d.GetFrameCount(), 45);
  EXPECT_NEAR(d.GetFovAt(10.0f), 2 * std::atan(std::tan(kPi / 8) * 0.5625), 1e-6f);
  EXPECT_FALSE(gwtools::ParseSibcamText("key 1\n", f, &error));
  EXPECT_FALSE(gwtools::ParseSibcamText("node 1 2\nelement 3\nkey 0 q 1 2 3\n", f, &error));
}

}  // namespace sibcamtest
