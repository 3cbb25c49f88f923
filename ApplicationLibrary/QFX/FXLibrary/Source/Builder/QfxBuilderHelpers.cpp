/*
 * Works out per-particle geometry, packing, ageing, integration, depth order and bounds for groups
 * of four particles. The lane-vector functions loop over four lanes and largely lean on the same
 * scalar steps as the single-lane ones, so both forms give the same numbers. Results gather in
 * locals before the outputs are written, so an output may be one of the inputs. The cluster passes
 * run over whole groups from the last to the first and usually write padding lanes too, which is
 * why the arrays must be padded. Angle channels have to go through the integrator before they are
 * folded, and depth keys are built before they are sorted.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"

#include <algorithm>
#include <cmath>

#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"

namespace QFX {

namespace {

// The largest finite float, so a finite position can only tighten the starting box.
constexpr tl_float32 kLargestFloat = 3.4028235e38f;

// Maps -1, 0 and 1 to 0, 127 and 254, so the direction (0, 0, 1) packs to 0x00FE7F7F. The byte
// mask wraps instead of clamping: a component of 1.02 reaches 256 and comes out as 0, so callers
// must pass components within -1 to 1.
tl_uint32 PackDirectionLane(tl_float32 x, tl_float32 y, tl_float32 z) {
  const tl_uint32 bx = static_cast<tl_uint32>(QfxFloatToFixedBits(QfxMulAdd(x, 127.0f, 127.0f), 0)) & 0xFFu;
  const tl_uint32 by = static_cast<tl_uint32>(QfxFloatToFixedBits(QfxMulAdd(y, 127.0f, 127.0f), 0)) & 0xFFu;
  const tl_uint32 bz = static_cast<tl_uint32>(QfxFloatToFixedBits(QfxMulAdd(z, 127.0f, 127.0f), 0)) & 0xFFu;
  return bx | (by << 8) | (bz << 16);
}

// Saturating before the scaling keeps the product within 0 to 255, so the mask never cuts off a
// set bit. The fraction is dropped: 0.5 gives 127.5 and packs as 127.
tl_uint32 PackChannel(tl_float32 c) {
  const tl_float32 s = QfxFloatSaturate(&c);
  return static_cast<tl_uint32>(QfxFloatToFixedBits(QfxMul(s, 255.0f), 0)) & 0xFFu;
}

// Red 1, green 0.5, blue 0 and alpha 1 give 0xFFFF7F00.
tl_uint32 PackColorLane(tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a) {
  return (PackChannel(a) << 24) | (PackChannel(r) << 16) | (PackChannel(g) << 8) | PackChannel(b);
}

QfxVec4* FixedLanes(QfxVec4* out, const QfxVec4* x, int shift) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.bits[i] = static_cast<tl_uint32>(QfxFloatToFixedBits(x->F(i), shift));
  *out = r;
  return out;
}

// The per-group hash of the integrator's seeds (never stored).
QfxVec4 ChannelSeedHash(const QfxVec4& s) {
  // A xorshift on each lane by itself. A seed of 0 stays 0, and equal seeds give equal hashes.
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) {
    tl_uint32 v = s.bits[i];
    v ^= v << 7;
    v ^= v >> 21;
    v ^= v << 6;
    r.bits[i] = v;
  }
  return r;
}

// Advances the seed by one xorshift step and turns its low 23 bits into a rate from 0 up to but
// not including 1. The bits become the mantissa of a float in [1, 2), from which 1 is taken: low
// bits of 0x400000 make 1.5 and so a rate of 0.5. A seed of 0 gives rate 0. The advanced seed is
// returned for a caller that wants to go on drawing.
tl_uint32 LifeSeedRate(tl_uint32 x, tl_float32* rate) {
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *rate = QfxSub(std::bit_cast<tl_float32>(0x3F800000u | (x & 0x7FFFFFu)), 1.0f);
  return x;
}

}  // namespace

QfxVec4* QfxVec4Dot3(QfxVec4* out, const QfxVec4* ax, const QfxVec4* ay, const QfxVec4* az, const QfxVec4* bx,
                     const QfxVec4* by, const QfxVec4* bz) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 xx = QfxMul(ax->F(i), bx->F(i));
    // The nesting fixes the order of rounding: x first, then y, then z. Regrouping the terms can
    // change the last bits of the result.
    r.SetF(i, QfxMulAdd(az->F(i), bz->F(i), QfxMulAdd(ay->F(i), by->F(i), xx)));
  }
  *out = r;
  return out;
}

QfxVec4* QfxVec4SumOfSquares3(QfxVec4* out, const QfxVec4* x, const QfxVec4* y, const QfxVec4* z) {
  return QfxVec4Dot3(out, x, y, z, x, y, z);
}

void QfxVec4Cross3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* ax, const QfxVec4* ay,
                   const QfxVec4* az, const QfxVec4* bx, const QfxVec4* by, const QfxVec4* bz) {
  QfxVec4 r[3];
  for (int i = 0; i < 4; ++i) {
    const tl_float32 a[3] = {ax->F(i), ay->F(i), az->F(i)};
    const tl_float32 b[3] = {bx->F(i), by->F(i), bz->F(i)};
    tl_float32 x, y, z;
    QfxCross3(&x, &y, &z, a, b);
    r[0].SetF(i, x);
    r[1].SetF(i, y);
    r[2].SetF(i, z);
  }
  *outX = r[0];
  *outY = r[1];
  *outZ = r[2];
}

void QfxVec4Normalize3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                       const QfxVec4* z) {
  QfxVec4 r[3];
  for (int i = 0; i < 4; ++i) {
    const tl_float32 px = x->F(i), py = y->F(i), pz = z->F(i);
    tl_float32 nx, ny, nz;
    QfxNormalize3(&nx, &ny, &nz, &px, &py, &pz);
    r[0].SetF(i, nx);
    r[1].SetF(i, ny);
    r[2].SetF(i, nz);
  }
  *outX = r[0];
  *outY = r[1];
  *outZ = r[2];
}

void QfxVec4TransformPoint3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                            const QfxVec4* z, const QfxVec4* m) {
  QfxVec4 r[3];
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 4; ++i) {
      // The translation enters with the first product, not at the end. QfxTransformPoint3Lane adds
      // in the same order, so a point gets the same bits from either form.
      const tl_float32 t0 = QfxMulAdd(x->F(i), m[row].F(i), m[9 + row].F(i));
      const tl_float32 t1 = QfxMulAdd(y->F(i), m[3 + row].F(i), t0);
      r[row].SetF(i, QfxMulAdd(z->F(i), m[6 + row].F(i), t1));
    }
  }
  *outX = r[0];
  *outY = r[1];
  *outZ = r[2];
}

// Each element is a row of b times a column of a, so the combined matrix applies a first and b
// second. The product is complete in r before dest is touched, which lets dest be a or b.
void QfxVec4MatrixProduct33(QfxVec4* dest, const QfxVec4* a, const QfxVec4* b) {
  // Element (r, c) sits at index 3c + r.
  QfxVec4 r[9];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      QfxVec4& e = r[3 * col + row];
      for (int i = 0; i < 4; ++i) {
        const tl_float32 t0 = QfxMul(b[row].F(i), a[3 * col].F(i));
        const tl_float32 t1 = QfxMulAdd(b[3 + row].F(i), a[3 * col + 1].F(i), t0);
        e.SetF(i, QfxMulAdd(b[6 + row].F(i), a[3 * col + 2].F(i), t1));
      }
    }
  }
  for (int k = 0; k < 9; ++k) dest[k] = r[k];
}

void QfxVec4MatrixProduct33Into43(QfxVec4* dest, const QfxVec4* a, const QfxVec4* b) {
  // Only nine vectors are written, which is what leaves the translation at dest[9] to dest[11]
  // alone.
  QfxVec4MatrixProduct33(dest, a, b);
}

QfxVec4* QfxVec4PackDirection(QfxVec4* out, const QfxVec4* x, const QfxVec4* y, const QfxVec4* z) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.bits[i] = PackDirectionLane(x->F(i), y->F(i), z->F(i));
  *out = r;
  return out;
}

QfxVec4* QfxVec4PackColorArgb(QfxVec4* out, const QfxVec4* r, const QfxVec4* g, const QfxVec4* b,
                              const QfxVec4* a) {
  QfxVec4 v;
  for (int i = 0; i < 4; ++i) v.bits[i] = PackColorLane(r->F(i), g->F(i), b->F(i), a->F(i));
  *out = v;
  return out;
}

QfxVec4* QfxVec4FloatToFixed0(QfxVec4* out, const QfxVec4* x) { return FixedLanes(out, x, 0); }
QfxVec4* QfxVec4FloatToFixed8(QfxVec4* out, const QfxVec4* x) { return FixedLanes(out, x, 8); }
QfxVec4* QfxVec4FloatToFixed16(QfxVec4* out, const QfxVec4* x) { return FixedLanes(out, x, 16); }
QfxVec4* QfxVec4FloatToFixed24(QfxVec4* out, const QfxVec4* x) { return FixedLanes(out, x, 24); }

// The first product of each component is exact in double, since two 24-bit mantissas fit in 53
// bits, while the second is rounded to float beforehand. This follows a fused multiply-subtract;
// plain float arithmetic would round both products and give other low bits. For a = (1, 0, 0) and
// b = (0, 1, 0) the result is (0, 0, 1).
void QfxCross3(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* a, const tl_float32* b) {
  // ay bz - az by: the product az by first, then the multiply-subtract.
  const tl_float32 x = static_cast<tl_float32>(static_cast<tl_float64>(a[1]) * b[2] -
                                               static_cast<tl_float64>(QfxMul(a[2], b[1])));
  const tl_float32 y = static_cast<tl_float32>(static_cast<tl_float64>(a[2]) * b[0] -
                                               static_cast<tl_float64>(QfxMul(a[0], b[2])));
  const tl_float32 z = static_cast<tl_float32>(static_cast<tl_float64>(a[0]) * b[1] -
                                               static_cast<tl_float64>(QfxMul(a[1], b[0])));
  *outX = x;
  *outY = y;
  *outZ = z;
}

void QfxNormalize3(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* x, const tl_float32* y,
                   const tl_float32* z) {
  const tl_float32 lengthSquared = QfxSumOfSquares3(x, y, z);
  // For (3, 0, 4) the squared length is 25 and the factor about 0.2, giving about (0.6, 0, 0.8).
  // Without the test that follows, a zero vector would multiply 0 by infinity and yield NaN.
  const tl_float32 inv = QfxFloatReciprocalSqrt(&lengthSquared);
  // A zero length gives an infinite reciprocal: that lane becomes the zero vector.
  if (std::isinf(inv)) {
    *outX = *outY = *outZ = 0.0f;
    return;
  }
  // Copied first because an output may point at an input that is still to be read.
  const tl_float32 px = *x, py = *y, pz = *z;
  *outX = QfxMul(px, inv);
  *outY = QfxMul(py, inv);
  *outZ = QfxMul(pz, inv);
}

void QfxTransformPoint3Lane(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* x,
                            const tl_float32* y, const tl_float32* z, const tl_float32* m) {
  tl_float32 r[3];
  for (int row = 0; row < 3; ++row) {
    const tl_float32 t0 = QfxMulAdd(*x, m[row], m[9 + row]);
    const tl_float32 t1 = QfxMulAdd(*y, m[3 + row], t0);
    r[row] = QfxMulAdd(*z, m[6 + row], t1);
  }
  *outX = r[0];
  *outY = r[1];
  *outZ = r[2];
}

tl_uint32 QfxPackDirection(const tl_float32* x, const tl_float32* y, const tl_float32* z) {
  return PackDirectionLane(*x, *y, *z);
}

tl_uint32 QfxPackColorArgb(const tl_float32* r, const tl_float32* g, const tl_float32* b, const tl_float32* a) {
  return PackColorLane(*r, *g, *b, *a);
}

QfxVec4* QfxVec4ParticleTick(QfxVec4* out, const QfxVec4* birth, const QfxVec4* lifeSeeds, tl_float32 currentTick,
                             tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange) {
  QfxVec4 r;
  // Going through the scalar function for each lane keeps a particle's age the same whichever form
  // a builder uses.
  for (int i = 0; i < 4; ++i) r.SetF(i, QfxParticleTick(birth->F(i), lifeSeeds->bits[i], currentTick,
                                                        lifeSpanRateMin, lifeSpanRateRange));
  *out = r;
  return out;
}

// The age is stretched by the particle's own life scale, which runs from lifeSpanRateMin towards
// min + range. With min 1, range 1 and a rate of 0.5 the scale is 1.5, so a particle born at tick
// 7 has a particle tick of about 2 at tick 10. The scale must not be 0, as the age is divided by
// it. The same seed gives the same rate on each call, so the scale holds steady through the
// particle's life.
tl_float32 QfxParticleTick(tl_float32 birth, tl_uint32 lifeSeed, tl_float32 currentTick, tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange) {
  tl_float32 rate;
  LifeSeedRate(lifeSeed, &rate);
  const tl_float32 scale = QfxMulAdd(rate, lifeSpanRateRange, lifeSpanRateMin);
  const tl_float32 inv = QfxFloatReciprocal(&scale);
  return QfxMul(QfxSub(currentTick, birth), inv);
}

// std::sort is not stable, so keys of equal depth may land in any order whatever their index bits.
void QfxSortDepthKeys(tl_uint32* first, tl_uint32* last) { std::sort(first, last, QfxLowWordGreater); }

// Runs in two passes: the existing particles are stepped first, then the new ones are initialised
// from the group in which the existing ones end. With 6 existing and 3 new, the first pass covers
// entries 0 to 7 and the second 4 to 11, so entries 4 and 5 are saved between the passes and put
// back at the end.
void QfxIntegrateParticleChannels(tl_uint32 existingCount, tl_uint32 newCount, tl_uint32 channelCount,
                                  tl_float32** channels, const tl_float32* birthTick, const FXExternalValues* context,
                                  const tl_uint32* seeds, tl_float32 currentTick, tl_float32 previousTick,
                                  const FXCurveRecord* initialSlots, const FXCurveRecord* speedSlots) {
  if (channelCount == 0) return;
  const void* seedBase = seeds ? static_cast<const void*>(seeds) : static_cast<const void*>(birthTick);
  QfxVec4 dt, current;
  QfxVec4Splat(&dt, QfxSub(currentTick, previousTick));
  QfxVec4Splat(&current, currentTick);
  if (existingCount != 0) {
    // The count is rounded up, so the last group may also step lanes that belong to new particles
    // or padding. The second pass overwrites those of the new particles.
    for (tl_uint32 g = (existingCount + 3) / 4; g-- > 0;) {
      QfxVec4 birth, seed, age;
      QfxVec4LoadAtOffset(&birth, birthTick, 16 * g);
      QfxVec4LoadAtOffset(&seed, seedBase, 16 * g);
      QfxVec4Subtract(&age, &current, &birth);
      for (tl_uint32 k = 0; k < channelCount; ++k) {
        // Hashing the loaded seeds again for each channel gives all channels the same starting
        // hash, whatever the evaluation does to its copy.
        QfxVec4 hashed = ChannelSeedHash(seed), velocity, value;
        QfxEvaluateVectorParameter(speedSlots[k], &velocity, &age, context, &hashed);
        QfxVec4LoadAtOffset(&value, channels[k], 16 * g);
        // One Euler step with the speed taken at the current age: a value of 1 with speed 2 and dt
        // 0.5 becomes 2.
        Float4MultiplyAdd(&value, &velocity, &dt, &value);
        std::memcpy(channels[k] + 4 * g, &value, 16);
      }
    }
  }
  if (newCount == 0) return;
  TLKR::TLTemporaryHeap scope;
  auto* saved = static_cast<QfxVec4*>(TLKR::TLTemporaryHeap::AllocateAligned(16 * channelCount, 16));
  // The existing particles have already been advanced by this point, so a failed allocation skips
  // only the initialisation.
  if (!saved) return;
  // The first entry of the group that holds the first new particle; older counts the existing
  // particles sharing that group. When existingCount is a multiple of 4, older is 0 and nothing is
  // restored later.
  const tl_uint32 start = existingCount - existingCount % 4;
  const tl_uint32 older = existingCount % 4;
  for (tl_uint32 k = 0; k < channelCount; ++k) {
    // Must come after the first pass, so that the saved lanes hold the advanced values, and before
    // the second, which overwrites them.
    std::memcpy(&saved[k], channels[k] + start, 16);
    // This moves the caller's own pointers, so the caller must set them again before using the
    // array for another call.
    channels[k] += start;
  }
  const tl_float32* birthFrom = birthTick + start;
  // The offset is in bytes, four per entry, which fits the seeds as well as the birth ticks that
  // stand in for them.
  const tl_uint8* seedFrom = static_cast<const tl_uint8*>(seedBase) + 4 * static_cast<tl_size>(start);
  for (tl_uint32 g = (older + newCount + 3) / 4; g-- > 0;) {
    QfxVec4 birth, seed;
    QfxVec4LoadAtOffset(&birth, birthFrom, 16 * g);
    QfxVec4LoadAtOffset(&seed, seedFrom, 16 * g);
    for (tl_uint32 k = 0; k < channelCount; ++k) {
      QfxVec4 hashed = ChannelSeedHash(seed), value;
      // The initial curve is read at the birth tick itself, whereas the speed curve above is read
      // at the age.
      QfxEvaluateVectorParameter(initialSlots[k], &value, &birth, context, &hashed);
      std::memcpy(channels[k] + 4 * g, &value, 16);
    }
  }
  for (tl_uint32 k = 0; k < channelCount; ++k) {
    // Puts back the existing particles that share the first group with new ones; without this they
    // would jump to their initial values.
    for (tl_uint32 lane = 0; lane < older; ++lane) channels[k][lane] = saved[k].F(static_cast<int>(lane));
  }
}

void QfxFoldParticleAngles(tl_uint32 count, tl_float32* x, tl_float32* y, tl_float32* z) {
  if (count == 0) return;
  tl_float32* arrays[3] = {x, y, z};
  for (tl_uint32 g = (count + 3) / 4; g-- > 0;) {
    for (tl_float32* a : arrays) {
      // A null array means that angle is not in use and is passed over.
      if (!a) continue;
      QfxVec4 v;
      QfxVec4LoadAtOffset(&v, a, 16 * g);
      QfxVec4ModAngles(&v, &v);
      std::memcpy(a + 4 * g, &v, 16);
    }
  }
}

// Projects each position onto the matrix's third column and maps near to 0 and far to 65535. With
// bounds at 10 and 110 the scale is about 655.35, so a depth of 35 gives a key depth of about
// 16383. Keys for the padding lanes are written too but stay behind the sorted part.
void QfxBuildDepthSortKeys(tl_uint32* keys, tl_uint32 count, const tl_float32* x, const tl_float32* y,
                           const tl_float32* z, const tl_float32 (*matrix)[4], const Vec4& nearBound,
                           const Vec4& farBound) {
  if (count == 0) return;
  const tl_float32 range = QfxSub(farBound.z, nearBound.z);
  const tl_float32 scale = QfxMul(65535.0f, QfxFloatReciprocal(&range));
  // Equal bounds give an infinite scale; every depth then quantises to 0 (no order).
  const bool flat = std::isinf(scale) || std::isnan(scale);
  const tl_float32 offset = QfxSub(0.0f, QfxMul(nearBound.z, scale));
  const tl_uint32 groups = (count + 3) / 4;
  // Starts one group past the end because the loop subtracts before use: 5 particles make 2
  // groups, so index starts at 8 to 11 and the first round uses 4 to 7. The index has 16 bits, so
  // it is unique for up to 65536 particles.
  QfxVec4 index{{(4 * groups) << 16, (4 * groups + 1) << 16, (4 * groups + 2) << 16, (4 * groups + 3) << 16}};
  QfxVec4 step, m02, m12, m22, m32, vScale, vOffset;
  QfxVec4SplatInt(&step, 4u << 16);
  QfxVec4Splat(&m02, matrix[0][2]);
  QfxVec4Splat(&m12, matrix[1][2]);
  QfxVec4Splat(&m22, matrix[2][2]);
  QfxVec4Splat(&m32, matrix[3][2]);
  // With scale and offset both 0, a finite depth becomes 0 instead of an infinity or NaN that has
  // no meaningful fixed value.
  QfxVec4Splat(&vScale, flat ? 0.0f : scale);
  QfxVec4Splat(&vOffset, flat ? 0.0f : offset);
  for (tl_uint32 g = groups; g-- > 0;) {
    QfxVec4SubtractInt(&index, &index, &step);
    QfxVec4 px, py, pz, depth, q;
    QfxVec4LoadAtOffset(&px, x, 16 * g);
    QfxVec4LoadAtOffset(&py, y, 16 * g);
    QfxVec4LoadAtOffset(&pz, z, 16 * g);
    Float4MultiplyAdd(&depth, &px, &m02, &m32);
    Float4MultiplyAdd(&depth, &py, &m12, &depth);
    Float4MultiplyAdd(&depth, &pz, &m22, &depth);
    Float4MultiplyAdd(&depth, &depth, &vScale, &vOffset);
    QfxVec4FloatToFixed0(&q, &depth);
    // The depth is masked, not clamped, so depths must lie within the bounds to keep their order.
    // The index in the upper half lets the particle be found again after the sort.
    for (int i = 0; i < 4; ++i) keys[4 * g + static_cast<tl_uint32>(i)] = (q.bits[i] & 0xFFFFu) | (index.bits[i] & ~0xFFFFu);
  }
  QfxSortDepthKeys(keys, keys + count);
}

void QfxComputePositionBounds(Vec4* outMin, Vec4* outMax, tl_uint32 count, const tl_float32* x, const tl_float32* y,
                              const tl_float32* z) {
  tl_float32 mn[3] = {kLargestFloat, kLargestFloat, kLargestFloat};
  tl_float32 mx[3] = {-kLargestFloat, -kLargestFloat, -kLargestFloat};
  // Rounded down, unlike the other passes: padding entries must not widen the box, so the last
  // count % 4 particles are taken one by one.
  const tl_uint32 groups = count / 4;
  const tl_float32* arrays[3] = {x, y, z};
  for (tl_uint32 i = 4 * groups; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const tl_float32 v = arrays[k][i];
      // A NaN fails both comparisons and leaves the bounds as they are.
      mn[k] = v < mn[k] ? v : mn[k];
      mx[k] = v > mx[k] ? v : mx[k];
    }
  }
  if (groups != 0) {
    QfxVec4 lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      // Starting the lanes from the leftovers' result carries those particles into the final
      // reduction without a separate merge.
      QfxVec4Splat(&lo[k], mn[k]);
      QfxVec4Splat(&hi[k], mx[k]);
    }
    for (tl_uint32 g = groups; g-- > 0;) {
      for (int k = 0; k < 3; ++k) {
        QfxVec4 v;
        QfxVec4LoadAtOffset(&v, arrays[k], 16 * g);
        QfxVec4Min(&lo[k], &v, &lo[k]);
        QfxVec4Max(&hi[k], &v, &hi[k]);
      }
    }
    // The four lanes reduced pairwise: (0, 1), (2, 3), then the two results.
    for (int k = 0; k < 3; ++k) {
      const tl_float32 l01 = lo[k].F(1) > lo[k].F(0) ? lo[k].F(0) : lo[k].F(1);
      const tl_float32 l23 = lo[k].F(3) > lo[k].F(2) ? lo[k].F(2) : lo[k].F(3);
      mn[k] = l23 > l01 ? l01 : l23;
      const tl_float32 h01 = hi[k].F(0) > hi[k].F(1) ? hi[k].F(0) : hi[k].F(1);
      const tl_float32 h23 = hi[k].F(2) > hi[k].F(3) ? hi[k].F(2) : hi[k].F(3);
      mx[k] = h01 > h23 ? h01 : h23;
    }
  }
  *outMin = Vec4{mn[0], mn[1], mn[2], 1.0f};
  *outMax = Vec4{mx[0], mx[1], mx[2], 1.0f};
}

}  // namespace QFX
