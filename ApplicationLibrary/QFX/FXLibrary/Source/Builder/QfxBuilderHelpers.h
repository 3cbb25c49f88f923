// What every per-particle builder shares: the geometric helpers on lane vectors and their
// single-lane twins, the packing of directions and colours, the float-to-fixed
// conversions, the per-particle life quantities, and the cluster-wide passes built from
// them: the channel integrator with its angle folding, the depth-sort keys and the bounds
// of a position set.
//
// Per-particle arrays are structure of arrays, 16-aligned and padded to whole groups of
// four; lane i of the vector at byte offset 16k belongs to particle 4k + i. Splatted
// matrices are twelve lane vectors in the order m00, m10, m20, m01, m11, m21, m02, m12,
// m22, m03, m13, m23 (the 3x3 form: the first nine).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"

namespace QFX {

// ((ax bx) + ay by) + az bz.
QfxVec4* QfxVec4Dot3(QfxVec4* out, const QfxVec4* ax, const QfxVec4* ay, const QfxVec4* az, const QfxVec4* bx,
                     const QfxVec4* by, const QfxVec4* bz);
QfxVec4* QfxVec4SumOfSquares3(QfxVec4* out, const QfxVec4* x, const QfxVec4* y, const QfxVec4* z);
void QfxVec4Cross3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* ax, const QfxVec4* ay,
                   const QfxVec4* az, const QfxVec4* bx, const QfxVec4* by, const QfxVec4* bz);
// The unit vector; a lane of length zero gives (0, 0, 0).
void QfxVec4Normalize3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                       const QfxVec4* z);
// Row r: ((px mr0 + mr3) + py mr1) + pz mr2.
void QfxVec4TransformPoint3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                            const QfxVec4* z, const QfxVec4* m);
// B A into the first nine vectors of dest; its translation vectors stay as they were.
void QfxVec4MatrixProduct33Into43(QfxVec4* dest, const QfxVec4* a, const QfxVec4* b);
void QfxVec4MatrixProduct33(QfxVec4* dest, const QfxVec4* a, const QfxVec4* b);
// Bytes trunc(c 127 + 127) of x, y, z; byte 3 zero. No clamping.
QfxVec4* QfxVec4PackDirection(QfxVec4* out, const QfxVec4* x, const QfxVec4* y, const QfxVec4* z);
// 0xAARRGGBB, each channel trunc(saturate(c) 255).
QfxVec4* QfxVec4PackColorArgb(QfxVec4* out, const QfxVec4* r, const QfxVec4* g, const QfxVec4* b,
                              const QfxVec4* a);
QfxVec4* QfxVec4FloatToFixed0(QfxVec4* out, const QfxVec4* x);
QfxVec4* QfxVec4FloatToFixed8(QfxVec4* out, const QfxVec4* x);
QfxVec4* QfxVec4FloatToFixed16(QfxVec4* out, const QfxVec4* x);
QfxVec4* QfxVec4FloatToFixed24(QfxVec4* out, const QfxVec4* x);

void QfxCross3(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* a, const tl_float32* b);
void QfxNormalize3(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* x, const tl_float32* y,
                   const tl_float32* z);
// m: the twelve floats of QfxMatrix34ToMatrix43 (the splatted order).
void QfxTransformPoint3Lane(tl_float32* outX, tl_float32* outY, tl_float32* outZ, const tl_float32* x,
                            const tl_float32* y, const tl_float32* z, const tl_float32* m);
tl_uint32 QfxPackDirection(const tl_float32* x, const tl_float32* y, const tl_float32* z);
tl_uint32 QfxPackColorArgb(const tl_float32* r, const tl_float32* g, const tl_float32* b, const tl_float32* a);

// The life quantities of four particles: rate from a copy of the life seeds (never
// stored back), lifeSpanScale = rate x range + min, particleTick = (currentTick -
// birth) x (1 / lifeSpanScale).
QfxVec4* QfxVec4ParticleTick(QfxVec4* out, const QfxVec4* birth, const QfxVec4* lifeSeeds, tl_float32 currentTick,
                             tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange);
tl_float32 QfxParticleTick(tl_float32 birth, tl_uint32 lifeSeed, tl_float32 currentTick, tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange);

// Sorts [first, last) into descending order of the keys' low 16 bits.
void QfxSortDepthKeys(tl_uint32* first, tl_uint32* last);

// Advances the channels of a cluster: particles 0 .. existing-1 add speed(age) x dt,
// the newCount behind them start from initial(birthTick); up to three of the channels
// are angles that QfxFoldParticleAngles then folds. channels is working storage (its
// entries change). A null seed array reads the birthTick bits. Scratch comes from the
// thread's temporary heap; without it the new particles are left as they are.
void QfxIntegrateParticleChannels(tl_uint32 existingCount, tl_uint32 newCount, tl_uint32 channelCount,
                                  tl_float32** channels, const tl_float32* birthTick, const FXExternalValues* context,
                                  const tl_uint32* seeds, tl_float32 currentTick, tl_float32 previousTick,
                                  const FXCurveRecord* initialSlots, const FXCurveRecord* speedSlots);
void QfxFoldParticleAngles(tl_uint32 count, tl_float32* x, tl_float32* y, tl_float32* z);

// One key per particle (bits 16-31 the index, 0-15 the depth quantised between the two
// bounds' z), then the first count sorted far to near. keys holds count rounded up to
// four; matrix rows of four floats (only the third column m02, m12, m22, m32 is read).
// Equal bounds give keys of depth 0 (no order). A count of 0 writes nothing.
void QfxBuildDepthSortKeys(tl_uint32* keys, tl_uint32 count, const tl_float32* x, const tl_float32* y,
                           const tl_float32* z, const tl_float32 (*matrix)[4], const Vec4& nearBound,
                           const Vec4& farBound);

// The box of count positions, w 1; count 0 gives the inverted box (+-3.4028235e38).
void QfxComputePositionBounds(Vec4* outMin, Vec4* outMax, tl_uint32 count, const tl_float32* x, const tl_float32* y,
                              const tl_float32* z);

}  // namespace QFX
