// The environment-map maker's filter, texel encoding, file numbers and names, and the
// TGA cross of a result cube.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Source/DrawRender/GIMapMakerMath.h"

namespace gimap_test {

using namespace NS_ZARN;

TEST(GIMapMakerMath, CubeTexelDirections) {
  struct Case {
    int face;
    float u, v, x, y, z;
  } cases[] = {
      {4, 0.5f, 0.5f, 0, 0, 1},  {5, 0.5f, 0.5f, 0, 0, -1}, {0, 0.5f, 0.5f, 1, 0, 0},
      {1, 0.5f, 0.5f, -1, 0, 0}, {2, 0.5f, 0.5f, 0, 1, 0},  {3, 0.5f, 0.5f, 0, -1, 0},
      // +Y: v = 0 (t = 1) looks towards -Z.
      {2, 0.5f, 0.0f, 0, 0.70710678f, -0.70710678f},
      {7, 0.5f, 0.5f, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto d = CubeTexelDirection(c.face, c.u, c.v);
    EXPECT_NEAR(d[0], c.x, 1e-5f) << c.face;
    EXPECT_NEAR(d[1], c.y, 1e-5f) << c.face;
    EXPECT_NEAR(d[2], c.z, 1e-5f) << c.face;
  }
}

TEST(GIMapMakerMath, FormatsAndTexelEncoding) {
  EXPECT_EQ(GIMapLinearTwinFormat(0), 1u);
  EXPECT_EQ(GIMapLinearTwinFormat(42), 43u);
  EXPECT_EQ(GIMapLinearTwinFormat(44), 44u);
  EXPECT_EQ(GIMapLinearTwinFormat(47), 48u);
  EXPECT_EQ(GIMapLinearTwinFormat(46), 46u);
  EXPECT_EQ(GIMapLinearTwinFormat(132), 133u);
  for (tl_uint32 code : {45u, 46u, 47u, 48u}) EXPECT_TRUE(GIMapFilterAcceptsFormat(code)) << code;
  for (tl_uint32 code : {44u, 49u, 0u}) EXPECT_FALSE(GIMapFilterAcceptsFormat(code)) << code;

  EXPECT_EQ(EncodeGIMapTexel(0.5f, 0.5f, 0.5f), 0xFF7F7F7Fu);
  // A channel of 2: L = 2, alpha 127, that channel 255.
  const tl_uint32 bright = EncodeGIMapTexel(2.0f, 0.0f, 0.0f);
  EXPECT_EQ(bright >> 24, 127u);
  EXPECT_EQ((bright >> 16) & 0xFF, 255u);
  EXPECT_EQ(bright & 0xFFFF, 0u);
}

TEST(GIMapMakerMath, CaptureIdsAndNames) {
  EXPECT_EQ(GIMapCaptureId(0x0A010000u, 42), 10042);
  EXPECT_EQ(GIMapCaptureId(0x0A050000u, 42), 42);  // block byte 5 counts as 0
  EXPECT_EQ(GIMapCaptureId(0x0A010000u, 12345), 999999);
  EXPECT_EQ(GIMapCaptureId(0x0A010000u, -1), 999999);

  // 2014-11-28 05:09:05 in the run stamp's words.
  const tl_int32 date = 2014 | (11 << 22) | (4 << 29);  // day 28 = 4 + 8 x 3
  const tl_int32 time = 3 | (5 << 2) | (9 << 7) | (5 << 13);
  const GIMapStamp s = GIMapDecodeStamp(date, time);
  EXPECT_EQ(s.year, 2014);
  EXPECT_EQ(s.month, 11);
  EXPECT_EQ(s.day, 28);
  EXPECT_EQ(s.hour, 5);
  EXPECT_EQ(s.minute, 9);
  EXPECT_EQ(s.second, 5);

  GIMapStamp now;
  now.hour = 13, now.minute = 4, now.second = 59;
  const std::string dir = "cap_EnvLightMap:/ABC_141128_50905\\";
  EXPECT_EQ(GIMapTgaPath(u"ABC", 999999, 0, date, time, now), dir + "GI_EnvDif_ABC_99_9999.tga");
  EXPECT_EQ(GIMapTgaPath(u"ABC", 10042, 3, date, time, now), dir + "GI_EnvSpc_ABC_01_0042_2.tga");
  EXPECT_EQ(GIMapTgaPath(u"ABC", -1, 0x10000007, date, time, now), dir + "GIdbg_EnvSpc_ABC_007_FrCam130459.tga");
  EXPECT_EQ(GIMapTgaPath(u"ABC", -1, 12, date, time, now), dir + "GIdbg_EnvDif_ABC_012_FrCam130459.tga");
  // Names from world data choose no folder.
  for (const std::u16string bad : {u"", u"AB", u"ABCD", u"../", u"A\\B", u"A:B", u"A B"})
    EXPECT_EQ(GIMapTgaPath(bad, 10042, 0, date, time, now), "");
}

TEST(GIMapMakerMath, CubeTgaCross) {
  const int edge = 32;
  std::vector<std::vector<tl_uint32>> faces(6);
  const tl_uint32* ptr[6];
  for (int f = 0; f < 6; ++f) {
    faces[f].resize(edge * edge);
    for (int i = 0; i < edge * edge; ++i) faces[f][i] = 0x11000000u * (f + 1) | static_cast<tl_uint32>(i);
    ptr[f] = faces[f].data();
  }
  const auto tga = GIMapCubeTga(ptr, edge);
  ASSERT_EQ(tga.size(), 18u + 128u * 96u * 4u);
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(tga[12] | tga[13] << 8, 128);
  EXPECT_EQ(tga[14] | tga[15] << 8, 96);
  EXPECT_EQ(tga[16], 32);
  EXPECT_EQ(tga[17], 0);
  auto texel = [&](int x, int y) {  // y counts image rows from the bottom
    const size_t at = 18 + (static_cast<size_t>(y) * 128 + x) * 4;
    return static_cast<tl_uint32>(tga[at] | tga[at + 1] << 8 | tga[at + 2] << 16 | tga[at + 3] << 24);
  };
  // Bottom row of the image is face 3's last row, in the second cell; the first cell is empty.
  EXPECT_EQ(texel(0, 0), 0u);
  EXPECT_EQ(texel(32, 0), faces[3][31 * edge]);
  EXPECT_EQ(texel(32 + 5, 0), faces[3][31 * edge + 5]);
  // Little-endian bytes: blue first.
  EXPECT_EQ(tga[18 + 32 * 4], static_cast<tl_uint8>(faces[3][31 * edge]));
  // Middle band: faces 1, 4, 0, 5; its top image row holds each face's first row.
  const int middleTop = 2 * edge - 1;
  EXPECT_EQ(texel(0, middleTop), faces[1][0]);
  EXPECT_EQ(texel(32, middleTop), faces[4][0]);
  EXPECT_EQ(texel(64 + 3, middleTop), faces[0][3]);
  EXPECT_EQ(texel(96, edge), faces[5][31 * edge]);
  // Top band: face 2 only.
  EXPECT_EQ(texel(32, 95), faces[2][0]);
  EXPECT_EQ(texel(100, 95), 0u);

  char dir[] = "/tmp/gimapXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/cube.tga";
  ASSERT_TRUE(GIMapSaveCubeTga(path, ptr, edge));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<tl_uint8> back(tga.size() + 1);
  EXPECT_EQ(std::fread(back.data(), 1, back.size(), f), tga.size());
  std::fclose(f);
  back.resize(tga.size());
  EXPECT_EQ(back, tga);
  std::remove(path.c_str());
  EXPECT_FALSE(GIMapSaveCubeTga(std::string(dir) + "/missing/cube.tga", ptr, edge));
  EXPECT_FALSE(GIMapSaveCubeTga("", ptr, edge));
  rmdir(dir);
}

TEST(GIMapMakerMath, ConvolveAtEdgeFour) {
  const int edge = 4;
  std::vector<std::vector<tl_uint32>> src(6), dst(6);
  const tl_uint32* in[6];
  tl_uint32* out[6];
  for (int f = 0; f < 6; ++f) {
    src[f].assign(edge * edge, 0xFF808080u);
    dst[f].assign(edge * edge, 0xDEADBEEFu);
    in[f] = src[f].data();
    out[f] = dst[f].data();
  }
  GIMapFilterParams p;
  p.edge = edge;
  p.exponent = 50.0f;
  ASSERT_TRUE(GIMapConvolve(in, nullptr, p, out));
  // A grey capture stays grey in every texel, and the result is linear in the scale.
  auto value = [](tl_uint32 t) { return (t & 0xFF) / static_cast<double>((t >> 24) ? (t >> 24) : 1); };
  std::vector<std::vector<tl_uint32>> full = dst;
  for (int f = 0; f < 6; ++f) {
    for (tl_uint32 t : dst[f]) {
      EXPECT_EQ((t >> 16) & 0xFF, t & 0xFF) << f;
      EXPECT_EQ((t >> 8) & 0xFF, t & 0xFF) << f;
      EXPECT_GT(t & 0xFF, 0u) << f;
    }
  }
  p.scale = 1.0f;
  ASSERT_TRUE(GIMapConvolve(in, nullptr, p, out));
  for (int f = 0; f < 6; ++f)
    for (int i = 0; i < edge * edge; ++i)
      EXPECT_NEAR(value(full[f][i]) / value(dst[f][i]), 2.0, 0.05) << f << " " << i;
  p.scale = 2.0f;

  // A bright +X face lights the +X result more than the -X result.
  src[0].assign(edge * edge, 0xFFFFFFFFu);
  ASSERT_TRUE(GIMapConvolve(in, nullptr, p, out));
  auto lum = [](tl_uint32 t) { return ((t >> 16) & 0xFF) * 255.0 / ((t >> 24) ? (t >> 24) : 1); };
  EXPECT_GT(lum(dst[0][5]), lum(dst[1][5]) + 1.0);

  // An additive face adds its texels; colour scale 0 leaves only the addition.
  std::vector<tl_uint32> add(8 * 8, 0xFF000040u);
  GIMapAdditiveFace adds[6];
  for (auto& a : adds) a = {add.data(), 8, 8, false};
  p.colourScale = {0.0f, 0.0f, 0.0f, 1.0f};
  ASSERT_TRUE(GIMapConvolve(in, adds, p, out));
  EXPECT_EQ(dst[2][7] & 0xFFFFFF00u, 0xFF000000u);
  EXPECT_NEAR(static_cast<int>(dst[2][7] & 0xFF), 0x40, 1);
  // A swizzled additive face that is not square adds nothing.
  for (auto& a : adds) a = {add.data(), 8, 4, true};
  ASSERT_TRUE(GIMapConvolve(in, adds, p, out));
  EXPECT_EQ(dst[2][7], 0xFF000000u);

  p.edge = 0;
  EXPECT_FALSE(GIMapConvolve(in, nullptr, p, out));
}

}  // namespace gimap_test
