// The per-particle builders' lane operations and shared passes: rounding and folding,
// comparisons with NaNs, the fixed-point conversions, transposing stores, packing,
// the channel integrator, depth-sort keys and position bounds; and that the four-lane
// and single-lane forms agree bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"

namespace builderlanestest {

using namespace QFX;

// Comparing bit patterns tells -0 from +0, which float equality treats as the same, and lets a NaN
// match an identical NaN.
tl_uint32 LaneBits(tl_float32 f) { return std::bit_cast<tl_uint32>(f); }

QfxVec4 Lanes(tl_float32 a, tl_float32 b, tl_float32 c, tl_float32 d) { return QfxVec4::Of(a, b, c, d); }

// A constant slot (kind 24) over its one data word.
struct ConstantSlot {
  // The float is kept as its raw bits because a slot's data is a run of 32-bit words.
  explicit ConstantSlot(tl_float32 v) : word(LaneBits(v)) {}
  // The record points into this object, so the ConstantSlot must outlive every use of the slot it
  // hands out.
  FXCurveRecord Slot() const { return FXCurveRecord{kFXCurveConstant, &word}; }
  tl_uint32 word;
};

TEST(BuilderLanes, FoldRoundAndCompare) {
  const tl_float32 pi = 3.14159265358979f;
  QfxVec4 a = Lanes(pi, -pi, 3.0f, 4.0f), r;
  // Both end points move to the other side: pi - 2 pi gives -pi, and -pi + 2 pi gives pi. 3 is
  // already in range and stays, while 4 - 6.2831855 gives -2.2831855.
  QfxVec4ModAngles(&r, &a);
  EXPECT_EQ(r.F(0), -pi);
  EXPECT_EQ(r.F(1), pi);
  EXPECT_EQ(r.F(2), 3.0f);
  EXPECT_EQ(r.F(3), -2.2831855f);

  a = Lanes(0.5f, -0.5f, 2.5f, -2.4f);
  // Halves round away from zero. Rounding halves to even would give 0, 0 and 2 for the first three
  // lanes.
  QfxVec4Round(&r, &a);
  EXPECT_EQ(r.F(0), 1.0f);
  EXPECT_EQ(r.F(1), -1.0f);
  EXPECT_EQ(r.F(2), 3.0f);
  EXPECT_EQ(r.F(3), -2.0f);

  const tl_float32 nan = std::numeric_limits<tl_float32>::quiet_NaN();
  QfxVec4 x = Lanes(nan, 1.0f, 2.0f, 1.0f), y = Lanes(1.0f, nan, 1.0f, 1.0f);
  // A NaN on either side sets the lane's mask, as "not less than or equal" would. The single-value
  // QfxFloatGreaterMask gives 0 for the same NaN pairs, so the two forms are not interchangeable
  // where NaNs can occur.
  QfxVec4CmpGt(&r, &x, &y);
  EXPECT_EQ(r.bits[0], 0xFFFFFFFFu);
  EXPECT_EQ(r.bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(r.bits[2], 0xFFFFFFFFu);
  EXPECT_EQ(r.bits[3], 0u);
  const tl_float32 one = 1.0f, two = 2.0f;
  EXPECT_EQ(QfxFloatGreaterMask(&nan, &one), 0u);
  EXPECT_EQ(QfxFloatGreaterMask(&one, &nan), 0u);
  EXPECT_EQ(QfxFloatGreaterMask(&two, &one), 0xFFFFFFFFu);
  // Max and Min give the second operand for NaNs and ties.
  QfxVec4 b = Lanes(5.0f, 6.0f, 7.0f, -0.0f);
  x = Lanes(nan, 1.0f, 7.0f, 0.0f);
  QfxVec4Max(&r, &x, &b);
  EXPECT_EQ(r.F(0), 5.0f);
  EXPECT_EQ(r.F(1), 6.0f);
  // +0 and -0 compare equal, so this is a tie. Only the bits show that the second operand, -0, was
  // returned.
  EXPECT_EQ(r.bits[3], LaneBits(-0.0f));
  QfxVec4Min(&r, &x, &b);
  EXPECT_EQ(r.F(0), 5.0f);
  EXPECT_EQ(r.F(1), 1.0f);
  EXPECT_EQ(r.bits[3], LaneBits(-0.0f));
}

TEST(BuilderLanes, ReciprocalsAndFixedPoint) {
  const tl_float32 inf = std::numeric_limits<tl_float32>::infinity();
  QfxVec4 a = Lanes(-4.0f, 0.0f, -0.0f, inf), r;
  QfxVec4ReciprocalSqrt(&r, &a);
  // The reciprocal root of a negative number is a NaN with this exact pattern. It is checked as
  // bits because a NaN never equals itself as a float.
  EXPECT_EQ(r.bits[0], 0x7FFFFFFFu);
  EXPECT_EQ(r.F(1), inf);
  EXPECT_EQ(r.F(2), -inf);
  EXPECT_EQ(r.bits[3], 0u);
  a = Lanes(inf, -inf, 0.0f, -0.0f);
  QfxVec4Reciprocal(&r, &a);
  EXPECT_EQ(r.bits[0], 0u);
  EXPECT_EQ(r.bits[1], 0x80000000u);
  EXPECT_EQ(r.F(2), inf);
  EXPECT_EQ(r.F(3), -inf);

  // Each row scales x by 2^shift, truncates toward zero and keeps the low 32 bits of a 64-bit
  // integer. So -1.5 gives -1, and 255 x 2^24 = 0xFF000000 survives although it is too large for a
  // signed 32-bit value.
  struct Case {
    tl_float32 x;
    int shift;
    tl_int32 expected;
  } cases[] = {
      {1.0f, 24, 0x01000000},
      {-1.5f, 0, -1},
      {255.0f, 24, static_cast<tl_int32>(0xFF000000u)},
      {std::numeric_limits<tl_float32>::quiet_NaN(), 0, 0},  // 0x8000000000000000's low word
      {1e30f, 16, 0},
  };
  for (const Case& c : cases) {
    // No row expects 7, so a conversion that leaves its output unwritten fails the check.
    tl_int32 out = 7;
    switch (c.shift) {
      case 0: QfxFloatToFixed0(&out, &c.x); break;
      case 8: QfxFloatToFixed8(&out, &c.x); break;
      case 16: QfxFloatToFixed16(&out, &c.x); break;
      default: QfxFloatToFixed24(&out, &c.x); break;
    }
    EXPECT_EQ(out, c.expected) << c.x << " << " << c.shift;
    QfxVec4 v, q;
    QfxVec4Splat(&v, c.x);
    if (c.shift == 24) {
      QfxVec4FloatToFixed24(&q, &v);
      EXPECT_EQ(static_cast<tl_int32>(q.bits[2]), c.expected);
    }
  }
  // Only the low 16 bits count: 0xFFFF is above 0x0001, although the whole first word is the
  // smaller one. In a depth key the high half is the particle index, which must not affect the
  // order.
  EXPECT_TRUE(QfxLowWordGreater(0x0001FFFFu, 0xFFFF0001u));
  EXPECT_FALSE(QfxLowWordGreater(0xFFFF0001u, 0x0001FFFFu));
}

TEST(BuilderLanes, TransposedStoresTouchOnlyTheirBytes) {
  // Four records of 48 bytes, prefilled so that any byte a store should have left alone still
  // reads 0xAB.
  std::vector<tl_uint8> buffer(4 * 48, 0xAB);
  const QfxVec4 u = Lanes(1, 2, 3, 4), v = Lanes(5, 6, 7, 8), w = Lanes(9, 10, 11, 12);
  // The arguments after the buffer are the byte offset in the record and the stride. Record i
  // receives lane i of each source, so record 2 starts with 3 and 7.
  QfxStoreTransposed4x2(buffer.data(), 0, 48, &u, &v);
  for (int i = 0; i < 4; ++i) {
    tl_float32 got[2];
    std::memcpy(got, buffer.data() + 48 * i, 8);
    EXPECT_EQ(got[0], u.F(i));
    EXPECT_EQ(got[1], v.F(i));
    for (int b = 8; b < 48; ++b) ASSERT_EQ(buffer[48 * i + b], 0xAB) << "record " << i << " byte " << b;
  }
  QfxStoreTransposed4x3(buffer.data(), 16, 48, &u, &v, &w);
  for (int i = 0; i < 4; ++i) {
    tl_float32 got[3];
    std::memcpy(got, buffer.data() + 48 * i + 16, 12);
    EXPECT_EQ(got[2], w.F(i));
    // The three floats fill bytes 16 to 27. A store that wrote a full 16-byte vector would spill
    // into byte 28 and fail here.
    for (int b = 28; b < 48; ++b) ASSERT_EQ(buffer[48 * i + b], 0xAB);
  }
  // The binding's copies: any offset, 16 bytes each way.
  QfxVec4 loaded;
  CopyFloat4AtOffset(&loaded, buffer.data(), 4);
  EXPECT_EQ(0, std::memcmp(&loaded, buffer.data() + 4, 16));
  // The copy returns the base pointer it was given, not the advanced one. Offset 172 is not a
  // multiple of 16, and the write ends at 188, four bytes before the end of the buffer.
  EXPECT_EQ(buffer.data(), CopyFloat4ToOffset(buffer.data(), &w, 172));
  EXPECT_EQ(0, std::memcmp(buffer.data() + 172, &w, 16));
  EXPECT_EQ(buffer[188], 0xAB);
  // This store covers bytes 176 to 191 in the last record, so it has to follow the check that byte
  // 188 is untouched.
  QfxStoreTransposed4x4(buffer.data(), 32, 48, &u, &v, &w, &u);
  tl_float32 last[4];
  std::memcpy(last, buffer.data() + 3 * 48 + 32, 16);
  EXPECT_EQ(last[0], 4.0f);
  EXPECT_EQ(last[3], 4.0f);
}

TEST(BuilderLanes, PackingDirectionsAndColours) {
  const QfxVec4 dx = Lanes(-1.0f, 0.0f, 1.0f, 0.0f), zero = Lanes(0, 0, 0, 0);
  QfxVec4 packed;
  QfxVec4PackDirection(&packed, &dx, &zero, &zero);
  // Each component maps as (d + 1) x 127, so -1, 0 and 1 become 0, 127 and 254; 255 is not
  // reached.
  EXPECT_EQ(packed.bits[0] & 0xFFu, 0u);
  EXPECT_EQ(packed.bits[1] & 0xFFu, 127u);
  EXPECT_EQ(packed.bits[2] & 0xFFu, 254u);
  EXPECT_EQ(packed.bits[0] >> 24, 0u);
  const tl_float32 m1 = -1.0f, z = 0.0f, p1 = 1.0f;
  // x is in the lowest byte, then y, then z, with the top byte zero: -1, 0, 1 pack to 00, 7F, FE
  // from the bottom up.
  EXPECT_EQ(QfxPackDirection(&m1, &z, &p1), 0x00FE7F00u);

  const QfxVec4 r = Lanes(2.0f, -1.0f, 0.25f, 1.0f), g = Lanes(1.5f, 0.0f, 0.5f, 1.0f), b = Lanes(1.0f, 0.0f, 1.0f, 0.0f),
                a = Lanes(0.5f, 1.0f, 0.0f, 1.0f);
  QfxVec4 colour;
  QfxVec4PackColorArgb(&colour, &r, &g, &b, &a);
  // Channels are clamped to 0..1, scaled by 255 and truncated. Red 2.0 and green 1.5 become FF,
  // and alpha 0.5 gives 127.5, cut to 7F.
  EXPECT_EQ(colour.bits[0], 0x7FFFFFFFu);
  EXPECT_EQ(colour.bits[1], 0xFF000000u);
  EXPECT_EQ(colour.bits[2], 0x003F7FFFu);
  for (int i = 0; i < 4; ++i) {
    const tl_float32 ri = r.F(i), gi = g.F(i), bi = b.F(i), ai = a.F(i);
    EXPECT_EQ(QfxPackColorArgb(&ri, &gi, &bi, &ai), colour.bits[i]);
  }

  // A zero direction normalises to zero, not NaN; others to unit length.
  QfxVec4 nx, ny, nz;
  const QfxVec4 x = Lanes(0.0f, 3.0f, 0.0f, 1.0f), y = Lanes(0.0f, 4.0f, 0.0f, 1.0f), zz = Lanes(0.0f, 0.0f, 0.0f, 1.0f);
  QfxVec4Normalize3(&nx, &ny, &nz, &x, &y, &zz);
  // The OR is zero only if all three results are +0; a NaN or a -0 would leave bits set.
  EXPECT_EQ(nx.bits[0] | ny.bits[0] | nz.bits[0], 0u);
  EXPECT_FLOAT_EQ(nx.F(1), 0.6f);
  EXPECT_FLOAT_EQ(ny.F(1), 0.8f);
  for (int i = 0; i < 4; ++i) {
    const tl_float32 px = x.F(i), py = y.F(i), pz = zz.F(i);
    tl_float32 ox, oy, oz;
    QfxNormalize3(&ox, &oy, &oz, &px, &py, &pz);
    EXPECT_EQ(LaneBits(ox), nx.bits[i]);
    EXPECT_EQ(LaneBits(oy), ny.bits[i]);
    EXPECT_EQ(LaneBits(oz), nz.bits[i]);
  }
}

TEST(BuilderLanes, FourLaneAndSingleLaneFormsAgree) {
  const tl_float32 m[3][4] = {{0.3f, -1.7f, 2.1f, 10.0f}, {1.1f, 0.9f, -0.4f, -3.0f}, {-0.2f, 0.6f, 1.3f, 0.125f}};
  QfxVec4 splat[12];
  tl_float32 flat[12];
  QfxSplatMatrix34(splat, m);
  QfxMatrix34ToMatrix43(flat, m);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(splat[k].F(2), flat[k]) << k;
  // The flat form is transposed: element 3 x column + row holds m[row][column], so the translation
  // column ends up in elements 9 to 11.
  EXPECT_EQ(flat[1], m[1][0]);
  EXPECT_EQ(flat[9], m[0][3]);
  const QfxVec4 x = Lanes(0.1f, -7.5f, 1e6f, 3.3f), y = Lanes(2.2f, 0.01f, -1e-3f, 9.9f),
                z = Lanes(-4.4f, 5.5f, 6.6f, 0.0f);
  QfxVec4 tx, ty, tz, cx, cy, cz;
  // The inputs mix magnitudes from 1e-3 to 1e6, so summing the terms in a different order in one
  // form could change the last bits and fail the comparison below.
  QfxVec4TransformPoint3(&tx, &ty, &tz, &x, &y, &z, splat);
  QfxVec4Cross3(&cx, &cy, &cz, &x, &y, &z, &y, &z, &x);
  for (int i = 0; i < 4; ++i) {
    const tl_float32 px = x.F(i), py = y.F(i), pz = z.F(i);
    tl_float32 ox, oy, oz;
    QfxTransformPoint3Lane(&ox, &oy, &oz, &px, &py, &pz, flat);
    EXPECT_EQ(LaneBits(ox), tx.bits[i]);
    EXPECT_EQ(LaneBits(oy), ty.bits[i]);
    EXPECT_EQ(LaneBits(oz), tz.bits[i]);
    const tl_float32 a[3] = {px, py, pz}, b[3] = {py, pz, px};
    QfxCross3(&ox, &oy, &oz, a, b);
    EXPECT_EQ(LaneBits(ox), cx.bits[i]);
    EXPECT_EQ(LaneBits(oz), cz.bits[i]);
  }
  // The translation of the product's destination stays.
  QfxVec4 dest[12];
  for (int k = 0; k < 12; ++k) QfxVec4Splat(&dest[k], -99.0f);
  QfxVec4MatrixProduct33Into43(dest, splat, splat);
  EXPECT_EQ(dest[9].F(0), -99.0f);
  EXPECT_EQ(dest[11].F(3), -99.0f);
  // Element (0, 0) of m x m on the 3x3 part.
  const tl_float32 e00 = QfxMulAdd(m[0][2], m[2][0], QfxMulAdd(m[0][1], m[1][0], QfxMul(m[0][0], m[0][0])));
  // The match is exact, so the expected value adds its terms in the product's own order: 0.09,
  // then -1.87, then -0.42, about -2.2.
  EXPECT_EQ(dest[0].F(1), e00);
  // Sine and cosine of 0 are exact.
  QfxVec4 s, c, zeroAngle = Lanes(0, 0, 0, 0);
  QfxVec4SinCosEst(&s, &c, &zeroAngle);
  EXPECT_EQ(s.F(0), 0.0f);
  EXPECT_EQ(c.F(0), 1.0f);
}

TEST(BuilderLanes, ChannelIntegratorAdvancesOlderAndStartsNewParticles) {
  alignas(16) tl_float32 birth[12] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0};
  alignas(16) tl_float32 angle[12];
  for (int i = 0; i < 12; ++i) angle[i] = 0.5f;
  const ConstantSlot initial(3.5f), speed(2.0f);
  const FXCurveRecord initialSlots[1] = {initial.Slot()}, speedSlots[1] = {speed.Slot()};
  tl_float32* channels[1] = {angle};
  // Six older particles and three new ones split inside the second group of four: lanes 4 and 5
  // advance while 6 and 7 start at the initial value. The step is 1.25 - 1.0 = 0.25.
  QfxIntegrateParticleChannels(6, 3, 1, channels, birth, nullptr, nullptr, 1.25f, 1.0f, initialSlots, speedSlots);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(angle[i], 1.0f) << i;  // 0.5 + 2 x 0.25
  for (int i = 6; i < 9; ++i) EXPECT_EQ(angle[i], 3.5f) << i;
  // Only the values beyond pi change: 3.5 - 2 pi is about -2.7832. The null pointers stand for
  // angle channels that are absent.
  QfxFoldParticleAngles(9, angle, nullptr, nullptr);
  EXPECT_NEAR(angle[6], -2.7832f, 1e-4f);
  EXPECT_EQ(angle[4], 1.0f);

  // Nothing existing: only the new particles, from group 0.
  alignas(16) tl_float32 fresh[4] = {9, 9, 9, 9};
  channels[0] = fresh;
  QfxIntegrateParticleChannels(0, 2, 1, channels, birth, nullptr, nullptr, 1.0f, 0.5f, initialSlots, speedSlots);
  EXPECT_EQ(fresh[0], 3.5f);
  EXPECT_EQ(fresh[1], 3.5f);
  // No channels: nothing touched (the channel table may even be null).
  QfxIntegrateParticleChannels(4, 4, 0, nullptr, birth, nullptr, nullptr, 1.0f, 0.0f, nullptr, nullptr);
}

TEST(BuilderLanes, DepthKeysSortFarthestFirst) {
  alignas(16) tl_float32 x[8] = {}, y[8] = {}, z[8] = {2.0f, 9.0f, 5.0f, 1.0f, 7.0f, 100.0f, 100.0f, 100.0f};
  alignas(16) tl_uint32 keys[8];
  // The prefill's high half is 0xDEAD, so a key that was never written cannot pass the index
  // checks.
  for (tl_uint32& k : keys) k = 0xDEADBEEFu;
  const tl_float32 identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // With the identity matrix, depth is simply z, measured between the two bounds at 0 and 10. A
  // key holds the index in its high half and the depth in its low half.
  QfxBuildDepthSortKeys(keys, 5, x, y, z, identity, Vec4{0, 0, 0, 1}, Vec4{0, 0, 10, 1});
  const tl_uint32 order[5] = {1, 4, 2, 0, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(keys[i] >> 16, order[i]) << i;
  // The spare lanes got keys too (indices 5-7) but stay unsorted behind.
  for (int i = 5; i < 8; ++i) EXPECT_EQ(keys[i] >> 16, static_cast<tl_uint32>(i));
  // Depth 5 between 0 and 10: trunc(32767.5).
  EXPECT_EQ(keys[2] & 0xFFFFu, 32767u);
  // Equal bounds: every depth is 0.
  QfxBuildDepthSortKeys(keys, 5, x, y, z, identity, Vec4{0, 0, 3, 1}, Vec4{0, 0, 3, 1});
  // Equal bounds leave a zero depth range, which must yield 0 and not the result of a division by
  // zero.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(keys[i] & 0xFFFFu, 0u);
}

TEST(BuilderLanes, PositionBounds) {
  Vec4 lo, hi;
  // With no particles the box is inverted, the low corner at the largest float and the high corner
  // at its negative, so taking the min and max with any finite point gives that point. The arrays
  // may be null here.
  QfxComputePositionBounds(&lo, &hi, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(lo.x, 3.4028235e38f);
  EXPECT_EQ(lo.z, 3.4028235e38f);
  EXPECT_EQ(hi.y, -3.4028235e38f);
  EXPECT_EQ(lo.w, 1.0f);
  EXPECT_EQ(hi.w, 1.0f);
  alignas(16) tl_float32 x[8] = {3, -1, 4, 1, -5, 9, 2, 777};
  alignas(16) tl_float32 y[8] = {0, 8, -2, 6, 5, 3, -9, 777};
  alignas(16) tl_float32 z[8] = {1, 1, 1, 1, 2, 0, 3, 777};
  // The counts cover a partial group alone, one full group, and a full group plus a partial one.
  // With 7, the unused eighth lane holds 777, which would show up in the maximum if it were
  // included.
  for (tl_uint32 count : {3u, 4u, 7u}) {
    QfxComputePositionBounds(&lo, &hi, count, x, y, z);
    Vec4 nlo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1}, nhi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1};
    for (tl_uint32 i = 0; i < count; ++i) {
      nlo = Vec4{std::min(nlo.x, x[i]), std::min(nlo.y, y[i]), std::min(nlo.z, z[i]), 1};
      nhi = Vec4{std::max(nhi.x, x[i]), std::max(nhi.y, y[i]), std::max(nhi.z, z[i]), 1};
    }
    EXPECT_EQ(lo.x, nlo.x) << count;
    EXPECT_EQ(lo.y, nlo.y) << count;
    EXPECT_EQ(lo.z, nlo.z) << count;
    EXPECT_EQ(hi.x, nhi.x) << count;
    EXPECT_EQ(hi.y, nhi.y) << count;
    EXPECT_EQ(hi.z, nhi.z) << count;
    EXPECT_EQ(hi.w, 1.0f);
  }
}

}  // namespace builderlanestest
