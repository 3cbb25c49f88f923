// The tracer's ribbon builders and the point-sprite, line and quad-line builders: the
// fades along the ribbon and by age, the geometry of lines and quad lines, and that
// every four-lane form writes the bytes of its single-lane twin.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxTracerBuilders.h"

namespace ribbonlinetest {

using namespace QFX;

// A constant slot (kind 24) or a constant with a random factor (kind 25: value, base,
// range) over its own data words.
struct Slot {
  explicit Slot(tl_float32 v) : words{std::bit_cast<tl_uint32>(v), 0, 0}, type(kFXCurveConstant) {}
  Slot(tl_float32 v, tl_float32 base, tl_float32 range)
      : words{std::bit_cast<tl_uint32>(v), std::bit_cast<tl_uint32>(base), std::bit_cast<tl_uint32>(range)},
        type(kFXCurveConstant + kFXCurveRandomFactor) {}
  FXCurveRecord Record() const { return FXCurveRecord{type, words}; }
  tl_uint32 words[3];
  tl_int32 type;
};

// A log of entries (plus the one behind the last) in 16-aligned, padded arrays.
struct Log {
  explicit Log(tl_uint32 n) : size(((n + 1 + 3) / 4) * 4) {
    for (auto* a : {&birth, &x, &y, &z, &u, &ax, &ay, &az}) a->assign(size, 0.0f);
  }
  tl_uint32 size;
  std::vector<tl_float32> birth, x, y, z, u, ax, ay, az;
};

Log Wiggle(tl_uint32 n) {
  Log log(n);
  for (tl_uint32 i = 0; i < log.size; ++i) {
    const tl_float32 f = static_cast<tl_float32>(i);
    log.birth[i] = 0.1f * f;
    log.x[i] = std::sin(0.7f * f) * 3.0f;
    log.y[i] = 0.25f * f;
    log.z[i] = std::cos(1.3f * f) - 2.0f;
    log.u[i] = 0.5f * f;
    log.ax[i] = 0.3f;
    log.ay[i] = std::cos(f);
    log.az[i] = -0.6f;
  }
  log.x[2] = log.x[3];  // a segment of length zero in x
  log.y[2] = log.y[3];
  log.z[2] = log.z[3];
  return log;
}

tl_uint8 AlphaOf(const std::vector<tl_uint8>& v, tl_uint32 entry, int side) {
  tl_uint32 colour;
  std::memcpy(&colour, v.data() + 96 * entry + 48 * side + 24, 4);
  return static_cast<tl_uint8>(colour >> 24);
}

// Fades of the single-lane facing form, one entry at a time (as a tail of one).
std::vector<tl_uint8> Fades(tl_uint32 logNum, tl_float32 backward, tl_float32 forward, tl_float32 lifeSpan = 0.0f,
                            tl_float32 tick = 10.0f) {
  Log log = Wiggle(logNum);
  std::vector<tl_uint8> vertices(96 * logNum, 0xCD);
  for (tl_uint32 i = 0; i < logNum; ++i) {
    QfxBuildTracerVerticesFacing1(vertices.data() + 96 * i, 1, &log.birth[i], &log.x[i], &log.y[i], &log.z[i],
                                  &log.u[i], tick, 0.0f, 10.0f, 0.0f, lifeSpan, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f, 1.0f,
                                  1.0f, 1.0f, i, logNum, backward, forward);
  }
  std::vector<tl_uint8> alphas;
  for (tl_uint32 i = 0; i < logNum; ++i) {
    EXPECT_EQ(AlphaOf(vertices, i, 0), AlphaOf(vertices, i, 1));
    alphas.push_back(AlphaOf(vertices, i, 0));
  }
  return alphas;
}

TEST(RibbonBuilders, FadesAlongTheRibbonAndByAge) {
  // trunc(fade x 255): 0, 1/3, 2/3 -> 0, 85, 170; 1/2 -> 127; 0.8, 0.4 -> 204, 102.
  std::vector<tl_uint8> a = Fades(10, 3.0f, 0.0f);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(a[1], 85);
  EXPECT_EQ(a[2], 170);
  EXPECT_EQ(a[3], 255);
  EXPECT_EQ(a[9], 255);  // the forward fade is off at 0
  a = Fades(10, 0.0f, 2.0f);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(a[7], 255);
  EXPECT_EQ(a[8], 127);
  EXPECT_EQ(a[9], 0);
  a = Fades(10, -1.0f, 2.5f);
  EXPECT_EQ(a[6], 255);
  EXPECT_EQ(a[7], 204);
  EXPECT_EQ(a[8], 102);
  EXPECT_EQ(a[9], 0);
  // Both fades over the same entries: the backward one wins.
  a = Fades(4, 4.0f, 4.0f);
  EXPECT_EQ(a[3], 191);  // 3/4
  // By age: entry i logged at 0.1 i, drawn at 1.0 with a life span of 0.5; the entries
  // older than the span are transparent but written.
  a = Fades(10, 0.0f, 0.0f, 0.5f, 1.0f);
  for (tl_uint32 i = 0; i < 5; ++i) EXPECT_EQ(a[i], 0) << i;
  // Entry 7 is 0.3 old: (1 - 0.6)^2 = 0.16, x 255 -> 40; entry 9: 0.8^2 -> 163.
  EXPECT_EQ(a[7], 40);
  EXPECT_EQ(a[9], 163);
  // A life span of 0: no fade by age, however old.
  a = Fades(10, 0.0f, 0.0f, 0.0f, 100.0f);
  for (tl_uint8 alpha : a) EXPECT_EQ(alpha, 255);
}

TEST(RibbonBuilders, VertexLayoutAndGeometry) {
  Log log(1);
  log.x = {0.0f, 2.0f, 0, 0};  // along +x, camera above
  std::vector<tl_uint8> v(96, 0xCD);
  QfxBuildTracerVerticesFacing1(v.data(), 1, log.birth.data(), log.x.data(), log.y.data(), log.z.data(),
                                log.u.data(), 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.75f, 0.5f, 0.25f, 0.125f, 1.0f, 1.0f,
                                1.0f, 1.0f, 0, 2, 0.0f, 0.0f);
  tl_float32 f[24];
  std::memcpy(f, v.data(), 96);
  // n = +y, b = +x, t = n x b = -z: the two sides at z = -0.5 and +0.5.
  EXPECT_EQ(f[2], -0.5f);
  EXPECT_EQ(f[14], 0.5f);
  EXPECT_EQ(f[8], 0.25f);          // V0
  EXPECT_EQ(f[20], 0.375f);        // V0 + V step
  EXPECT_EQ(f[9], 0.75f);          // translucent
  EXPECT_EQ(f[10] + f[11], 0.0f);  // two zeros
  EXPECT_EQ(std::bit_cast<tl_uint32>(f[3]), 0x007FFE7Fu);  // packed n = (0, 1, 0)
  EXPECT_EQ(std::bit_cast<tl_uint32>(f[5]), 0x007F7FFEu);  // packed b = (1, 0, 0)
  // The axis form: the axis is not normalised, so the width is radius x its length.
  log.ax = {0.0f, 0, 0, 0};
  log.ay = {2.0f, 0, 0, 0};
  log.az = {0.0f, 0, 0, 0};
  QfxBuildTracerVerticesAxis1(v.data(), 1, log.birth.data(), log.x.data(), log.y.data(), log.z.data(),
                              log.u.data(), log.ax.data(), log.ay.data(), log.az.data(), 0, 0.0f, 0.0f, 0.75f, 0.5f,
                              0.25f, 0.125f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 2, 0.0f, 0.0f);
  std::memcpy(f, v.data(), 96);
  EXPECT_EQ(f[1], 1.0f);
  EXPECT_EQ(f[13], -1.0f);
}

// Each four-lane form against the single-lane form run entry by entry.
TEST(RibbonBuilders, FourLaneFormsWriteTheSingleLaneBytes) {
  for (tl_uint32 P : {4u, 7u, 12u}) {
    const Log log = Wiggle(P);
    const tl_uint32 groups = P / 4, tail = P % 4, first = 4 * groups;
    for (int form = 0; form < 3; ++form) {  // facing, per-entry axis, one shared axis
      std::vector<tl_uint8> mixed(96 * P + 96, 0xCD), single(96 * P + 96, 0xCD);
      const tl_uint32 stride = form == 1 ? 1 : 0;
      const tl_float32 shared[3][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
      const tl_float32* axis[3] = {form == 1 ? log.ax.data() : shared[0], form == 1 ? log.ay.data() : shared[1],
                                   form == 1 ? log.az.data() : shared[2]};
      auto run = [&](tl_uint8* out, tl_uint32 at, tl_uint32 count, bool four) {
        const tl_size a = form == 1 ? at : 0;
        if (form == 0) {
          (four ? QfxBuildTracerVerticesFacing4 : QfxBuildTracerVerticesFacing1)(
              out + 96 * at, count, &log.birth[at], &log.x[at], &log.y[at], &log.z[at], &log.u[at], 1.2f, 3.0f,
              4.0f, -5.0f, 0.9f, 0.5f, 0.3f, 0.25f, 0.25f, 0.9f, 0.8f, 0.7f, 0.6f, at, P, 2.0f, 1.5f);
        } else {
          (four ? QfxBuildTracerVerticesAxis4 : QfxBuildTracerVerticesAxis1)(
              out + 96 * at, count, &log.birth[at], &log.x[at], &log.y[at], &log.z[at], &log.u[at], axis[0] + a,
              axis[1] + a, axis[2] + a, stride, 1.2f, 0.9f, 0.5f, 0.3f, 0.25f, 0.25f, 0.9f, 0.8f, 0.7f, 0.6f, at, P,
              2.0f, 1.5f);
        }
      };
      run(mixed.data(), 0, groups, true);
      if (tail) run(mixed.data(), first, tail, false);
      for (tl_uint32 i = 0; i < P; ++i) run(single.data(), i, 1, false);
      EXPECT_EQ(0, std::memcmp(mixed.data(), single.data(), mixed.size())) << "P " << P << " form " << form;
      for (tl_uint32 b = 96 * P; b < mixed.size(); ++b) ASSERT_EQ(mixed[b], 0xCD) << "P " << P << " byte " << b;
    }
  }
}

// ---- point sprites, lines and quad lines ----

struct Cloud {
  explicit Cloud(tl_uint32 n) : size(((n + 3) / 4) * 4) {
    for (auto* a : {&x, &y, &z, &birth, &lx, &ly, &lz}) a->assign(size, 0.0f);
    life.assign(size, 0);
    seeds.assign(size, 0);
    for (tl_uint32 i = 0; i < size; ++i) {
      const tl_float32 f = static_cast<tl_float32>(i);
      x[i] = f - 2.0f;
      y[i] = 0.5f * f;
      z[i] = std::sin(f);
      birth[i] = 0.05f * f;
      lx[i] = i == 1 ? 0.0f : 1.0f + f;
      ly[i] = i == 1 ? 0.0f : -0.5f * f;
      lz[i] = i == 1 ? 0.0f : 0.25f;
      life[i] = 0x9E3779B9u * (i + 1);
      seeds[i] = 0x85EBCA6Bu * (i + 7);
    }
  }
  tl_uint32 size;
  std::vector<tl_float32> x, y, z, birth, lx, ly, lz;
  std::vector<tl_uint32> life, seeds;
};

const tl_float32 kWorld[3][4] = {{1.0f, 0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f, 1.0f}, {0.0f, 1.0f, 0.0f, -2.0f}};

struct Slots {
  Slots() {
    const Slot s[4] = {Slot(2.0f), Slot(0.5f, 0.75f, 0.5f), Slot(1.5f, 0.5f, 1.0f), Slot(3.0f)};
    for (int k = 0; k < 4; ++k) scale[k] = s[k];
    for (int k = 0; k < 16; ++k) colour[k] = k % 3 == 0 ? Slot(0.9f, 0.5f, 0.5f) : Slot(0.2f * static_cast<tl_float32>(k % 5) + 0.3f);
    for (int k = 0; k < 4; ++k) scaleRecords[k] = scale[k].Record();
    for (int k = 0; k < 16; ++k) colourRecords[k] = colour[k].Record();
  }
  Slot scale[4] = {Slot(0), Slot(0), Slot(0), Slot(0)};
  Slot colour[16] = {Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0),
                     Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0), Slot(0)};
  FXCurveRecord scaleRecords[4];
  FXCurveRecord colourRecords[16];
};

enum class Kind { kPointSprite, kLine, kQuadLine };

tl_uint32 BytesPer(Kind k) { return k == Kind::kPointSprite ? 20 : k == Kind::kLine ? 32 : 64; }

void RunBuilder(Kind kind, bool four, tl_uint8* out, const Cloud& c, tl_uint32 at, tl_uint32 count, const Slots& s,
         bool seeds, tl_int32 fixedScale = 0) {
  const tl_uint32* life = seeds ? &c.life[at] : nullptr;
  const tl_uint32* appear = seeds ? &c.seeds[at] : nullptr;
  out += static_cast<tl_size>(BytesPer(kind)) * at;
  switch (kind) {
    case Kind::kPointSprite:
      (four ? QfxBuildPointSpriteVertices4 : QfxBuildPointSpriteVertices1)(
          out, count, &c.x[at], &c.y[at], &c.z[at], &c.birth[at], life, appear, nullptr, 0.8f, kWorld, 0.5f, 1.0f,
          s.scaleRecords, s.colourRecords, 1.25f, 0.9f, 1.5f, 0.25f, 0.75f);
      break;
    case Kind::kLine:
      (four ? QfxBuildLineVertices4 : QfxBuildLineVertices1)(
          out, count, &c.x[at], &c.y[at], &c.z[at], &c.birth[at], life, appear, &c.lx[at], &c.ly[at], &c.lz[at],
          nullptr, 0.8f, kWorld, 0.5f, 1.0f, s.scaleRecords, s.colourRecords, 1.25f, 0.9f, 1.5f, 0.25f, 0.75f);
      break;
    case Kind::kQuadLine:
      (four ? QfxBuildQuadLineVertices4 : QfxBuildQuadLineVertices1)(
          out, count, &c.x[at], &c.y[at], &c.z[at], &c.birth[at], life, appear, &c.lx[at], &c.ly[at], &c.lz[at],
          nullptr, 0.8f, kWorld, 0.5f, 1.0f, s.scaleRecords, fixedScale, s.colourRecords, 1.25f, 0.5f, 0.9f, 1.5f,
          0.25f, 0.75f, 3.0f, 30.0f, -7.0f);
      break;
  }
}

TEST(LineBuilders, FourLaneFormsWriteTheSingleLaneBytes) {
  const Slots slots;
  for (Kind kind : {Kind::kPointSprite, Kind::kLine, Kind::kQuadLine}) {
    for (bool seeds : {true, false}) {
      for (tl_uint32 n : {4u, 6u, 7u, 9u}) {
        const Cloud c(n);
        const tl_uint32 per = BytesPer(kind), groups = n / 4, tail = n % 4;
        std::vector<tl_uint8> mixed(per * (n + 4), 0xCD), single(per * (n + 4), 0xCD);
        RunBuilder(kind, true, mixed.data(), c, 0, groups, slots, seeds);
        if (tail) RunBuilder(kind, false, mixed.data(), c, 4 * groups, tail, slots, seeds);
        for (tl_uint32 i = 0; i < n; ++i) RunBuilder(kind, false, single.data(), c, i, 1, slots, seeds);
        EXPECT_EQ(0, std::memcmp(mixed.data(), single.data(), mixed.size()))
            << static_cast<int>(kind) << " n " << n << " seeds " << seeds;
        for (tl_size b = static_cast<tl_size>(per) * n; b < mixed.size(); ++b) ASSERT_EQ(mixed[b], 0xCD);
      }
    }
  }
}

struct V16 {
  tl_float32 x, y, z;
  tl_uint32 colour;
};

std::vector<V16> Read16(const std::vector<tl_uint8>& bytes) {
  std::vector<V16> v(bytes.size() / 16);
  std::memcpy(v.data(), bytes.data(), v.size() * 16);
  return v;
}

TEST(LineBuilders, LineAndQuadLineGeometry) {
  const Slots slots;
  const Cloud c(3);
  // Particle 1 has a zero line vector: its back end is its front end, and the quad line
  // puts all four corners there.
  std::vector<tl_uint8> line(32 * 4, 0xCD), quad(64 * 4, 0xCD);
  RunBuilder(Kind::kLine, false, line.data(), c, 0, 3, slots, true);
  RunBuilder(Kind::kQuadLine, false, quad.data(), c, 0, 3, slots, true);
  const std::vector<V16> l = Read16(line), q = Read16(quad);
  EXPECT_EQ(l[2].x, l[3].x);
  EXPECT_EQ(l[2].y, l[3].y);
  EXPECT_EQ(l[2].z, l[3].z);
  for (int k = 5; k < 8; ++k) {
    EXPECT_EQ(q[4].x, q[k].x);
    EXPECT_EQ(q[4].z, q[k].z);
  }
  // The front is the particle in world space: (x + 5, -z + 1, y - 2).
  EXPECT_EQ(l[0].x, c.x[0] + 5.0f);
  EXPECT_EQ(l[0].y, 1.0f - c.z[0]);
  EXPECT_EQ(q[0].z, c.y[0] - 2.0f);
  // The line's length: base 1.25 x initial 2 x current (seeded, 0.5 x [0.75, 1.25]).
  const tl_float32 dx = l[1].x - l[0].x, dy = l[1].y - l[0].y, dz = l[1].z - l[0].z;
  const tl_float32 len = std::sqrt(dx * dx + dy * dy + dz * dz);
  EXPECT_GE(len, 1.25f * 2.0f * 0.5f * 0.75f - 1e-5f);
  EXPECT_LE(len, 1.25f * 2.0f * 0.5f * 1.25f + 1e-5f);
  // Quad-line width: the corners' offset is perpendicular to the line and w long.
  const tl_float32 ox = q[1].x - q[0].x, oy = q[1].y - q[0].y, oz = q[1].z - q[0].z;
  EXPECT_NEAR(ox * (l[1].x - l[0].x) + oy * (l[1].y - l[0].y) + oz * (l[1].z - l[0].z), 0.0f, 1e-4f);
  EXPECT_EQ(q[1].colour, q[0].colour);
  EXPECT_EQ(q[2].colour, q[3].colour);
  // A width of 0 or less is drawn 0.05 wide; NaN stays NaN (an unordered comparison keeps it).
  for (tl_float32 w : {0.0f, -3.0f}) {
    Slots thin;
    thin.scale[0] = Slot(w);
    thin.scaleRecords[0] = thin.scale[0].Record();
    RunBuilder(Kind::kQuadLine, false, quad.data(), c, 0, 3, thin, true);
    const std::vector<V16> t = Read16(quad);
    const tl_float32 wx = t[1].x - t[0].x, wy = t[1].y - t[0].y, wz = t[1].z - t[0].z;
    EXPECT_NEAR(std::sqrt(wx * wx + wy * wy + wz * wz), 0.05f, 1e-6f) << w;
  }
}

TEST(LineBuilders, NonFiniteInputsStayInsideTheBuffers) {
  const Slots slots;
  Cloud c(7);
  const tl_float32 odd[] = {std::numeric_limits<tl_float32>::quiet_NaN(), std::numeric_limits<tl_float32>::infinity(),
                            -std::numeric_limits<tl_float32>::infinity(), 3e38f};
  for (int i = 0; i < 4; ++i) {
    c.x[i] = odd[i];
    c.lz[i + 1] = odd[i];
    c.birth[i + 2] = odd[i];
  }
  for (Kind kind : {Kind::kPointSprite, Kind::kLine, Kind::kQuadLine}) {
    const tl_uint32 per = BytesPer(kind);
    std::vector<tl_uint8> out(per * 12, 0xCD);
    RunBuilder(kind, true, out.data(), c, 0, 1, slots, true);
    RunBuilder(kind, false, out.data(), c, 4, 3, slots, true);
    for (tl_size b = static_cast<tl_size>(per) * 7; b < out.size(); ++b) ASSERT_EQ(out[b], 0xCD);
  }
  Log log = Wiggle(7);
  for (int i = 0; i < 4; ++i) log.x[i + 1] = odd[i];
  std::vector<tl_uint8> ribbon(96 * 9, 0xCD);
  QfxBuildTracerVerticesFacing4(ribbon.data(), 1, log.birth.data(), log.x.data(), log.y.data(), log.z.data(),
                                log.u.data(), 1.0f, odd[0], 0.0f, 0.0f, odd[1], 0.5f, odd[0], 0.0f, 1.0f, 1.0f, 1.0f,
                                1.0f, 1.0f, 0, 7, odd[0], odd[2]);
  QfxBuildTracerVerticesFacing1(ribbon.data() + 384, 3, &log.birth[4], &log.x[4], &log.y[4], &log.z[4], &log.u[4],
                                1.0f, 0.0f, 0.0f, 0.0f, odd[1], 0.5f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 4, 7,
                                odd[0], odd[2]);
  for (tl_size b = 96 * 7; b < ribbon.size(); ++b) ASSERT_EQ(ribbon[b], 0xCD);
}

}  // namespace ribbonlinetest
