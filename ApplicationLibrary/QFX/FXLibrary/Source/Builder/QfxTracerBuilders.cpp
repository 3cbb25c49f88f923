/*
 * Turns consecutive points of a ribbon into pairs of 48-byte vertices, one on each side of the
 * path, with a direction frame and a colour faded by age and by place in the ribbon. The frame
 * either faces a camera or follows a given axis, and each choice has a form for groups of four and
 * one for single entries. The group forms share BuildRibbon4; the single forms build the frame
 * themselves and pass it to WriteEntry, which uses the same formulas and layout. No state survives
 * a call, so a ribbon can be split over calls if firstLogNo carries on and logNum stays the whole
 * ribbon's count.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxTracerBuilders.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"

namespace QFX {

namespace {

// The per-ribbon values both forms derive once per call.
struct RibbonConstants {
  // Multiplied by an entry's age to get the used share of its life; -1 switches the age fade off.
  tl_float32 reqLogLifespan;
  // Number of the ribbon's last entry, kept as a float because the distance to that end is
  // computed in floats.
  tl_float32 logNumNeg1;
  tl_float32 reqBackwardFadeNum;
  tl_float32 reqForwardFadeNum;
  // The v coordinate of the second side; the first side uses currV0 unchanged.
  tl_float32 currV1;
};

// Replaces the per-entry divisions by reciprocals and settles the cases where a fade is turned
// off, so the loops need no branch for them. logNum must be at least 1, as the subtraction below
// is unsigned.
RibbonConstants Constants(tl_float32 logLifeSpan, tl_uint32 logNum, tl_float32 backwardFadeNum,
                          tl_float32 forwardFadeNum, tl_float32 currV0, tl_float32 vStep) {
  RibbonConstants c;
  // Without a positive lifespan the factor -1 makes the later 1 - age * factor equal 1 + age,
  // which saturates to 1 for any age from zero up, so the entry keeps its full alpha.
  c.reqLogLifespan = logLifeSpan > 0.0f ? QfxFloatReciprocal(&logLifeSpan) : -1.0f;
  c.logNumNeg1 = static_cast<tl_float32>(logNum - 1u);
  // The fallback 1 only avoids dividing by zero: a fade length of 0 is never greater than an entry
  // number of 0 or more, so the scaled value is not selected.
  c.reqBackwardFadeNum = backwardFadeNum > 0.0f ? QfxFloatReciprocal(&backwardFadeNum) : 1.0f;
  c.reqForwardFadeNum = forwardFadeNum > 0.0f ? QfxFloatReciprocal(&forwardFadeNum) : 1.0f;
  c.currV1 = QfxFloatAdd(&currV0, &vStep);
  return c;
}

// The lane comparison of the four-lane forms (true also for unordered operands), so
// that a tail entry fades as it would in a group.
inline bool GreaterOrUnordered(tl_float32 a, tl_float32 b) { return !(a <= b); }

QfxVec4 Splat(tl_float32 x) {
  QfxVec4 r;
  QfxVec4Splat(&r, x);
  return r;
}

// One entry of the single-lane forms, the operations in the four-lane order.
struct Entry {
  // The point after this one is carried along because the ribbon's direction at an entry is the
  // step to its successor.
  tl_float32 birth, x, y, z, u, nextX, nextY, nextZ;
};

// Writes the 96 bytes of one entry: the vertex at +radius along t, then the one at -radius. The
// caller supplies the finished frame, so this part is the same for the facing and the axis form.
void WriteEntry(tl_uint8* out, const Entry& e, const tl_float32 n[3], const tl_float32 t[3], const tl_float32 b[3],
                tl_float32 logNo, tl_float32 currentTick, const RibbonConstants& c, tl_float32 translucent,
                tl_float32 radius, tl_float32 currV0, tl_float32 currR, tl_float32 currG, tl_float32 currB,
                tl_float32 currA, tl_float32 backwardFadeNum, tl_float32 forwardFadeNum) {
  const tl_float32 particleTick = QfxSub(currentTick, e.birth);
  const tl_float32 revLogNo = QfxSub(c.logNumNeg1, logNo);
  tl_float32 fade = 1.0f;
  // Ramps down towards the high-numbered end. With logNum 10 and forwardFadeNum 4, entry 8 has
  // revLogNo 1 and gets 0.25, and entry 9 gets 0.
  if (GreaterOrUnordered(forwardFadeNum, revLogNo)) fade = QfxMul(revLogNo, c.reqForwardFadeNum);
  // Runs second and replaces the forward value instead of multiplying with it. With logNum 5 and
  // both lengths 4, entry 1 first gets 0.75 and ends with 0.25. BuildRibbon4 keeps the same
  // precedence in its two selects.
  if (GreaterOrUnordered(backwardFadeNum, logNo)) fade = QfxMul(logNo, c.reqBackwardFadeNum);
  const tl_float32 one = 1.0f;
  tl_float32 alpha = QfxFloatNegMulAdd(&particleTick, &c.reqLogLifespan, &one);
  // Must come before the squaring: at age 30 of a lifespan of 20 the value is -0.5, which would
  // square to a visible 0.25 instead of staying at 0. At age 5 it is 0.75, giving 0.5625.
  alpha = QfxFloatSaturate(&alpha);
  alpha = QfxMul(alpha, alpha);
  fade = QfxMul(fade, alpha);
  // Only alpha carries the fade; red, green and blue are packed as given.
  const tl_float32 a = QfxMul(fade, currA);
  const tl_uint32 colour = QfxPackColorArgb(&currR, &currG, &currB, &a);
  const tl_float32 curr[3] = {e.x, e.y, e.z};
  tl_float32 dp0[3], dp1[3];
  for (int k = 0; k < 3; ++k) {
    // Radius is a half width: with t of length 1 the two sides lie 2 * radius apart.
    dp0[k] = QfxFloatMultiplyAdd(&t[k], &radius, &curr[k]);
    dp1[k] = QfxFloatNegMulAdd(&t[k], &radius, &curr[k]);
  }
  const tl_uint32 normal = QfxPackDirection(&n[0], &n[1], &n[2]);
  const tl_uint32 tangent = QfxPackDirection(&t[0], &t[1], &t[2]);
  const tl_uint32 binormal = QfxPackDirection(&b[0], &b[1], &b[2]);
  const tl_float32 zero = 0.0f;
  // Both sides share everything but position and v. The byte offsets must match the transposed
  // stores in BuildRibbon4, or entries from the two forms could not sit in one vertex buffer.
  for (int side = 0; side < 2; ++side) {
    const tl_float32* p = side == 0 ? dp0 : dp1;
    const tl_float32 v = side == 0 ? currV0 : c.currV1;
    tl_uint8* at = out + 48 * side;
    std::memcpy(at + 0, p, 12);
    std::memcpy(at + 12, &normal, 4);
    std::memcpy(at + 16, &tangent, 4);
    std::memcpy(at + 20, &binormal, 4);
    std::memcpy(at + 24, &colour, 4);
    std::memcpy(at + 28, &e.u, 4);
    std::memcpy(at + 32, &v, 4);
    std::memcpy(at + 36, &translucent, 4);
    std::memcpy(at + 40, &zero, 4);
    std::memcpy(at + 44, &zero, 4);
  }
}

// Reads the positions at i + 1, so those three arrays need one element more than the entries being
// built; birthTick and currU do not.
Entry ReadEntry(const tl_float32* birthTick, const tl_float32* currX, const tl_float32* currY,
                const tl_float32* currZ, const tl_float32* currU, tl_uint32 i) {
  return Entry{birthTick[i], currX[i], currY[i], currZ[i], currU[i], currX[i + 1], currY[i + 1], currZ[i + 1]};
}

// The four-lane group loop of both forms; the axis pointers are null for the facing form.
void BuildRibbon4(void* vertices, tl_uint32 groupCount, const tl_float32* birthTick, const tl_float32* currX,
                  const tl_float32* currY, const tl_float32* currZ, const tl_float32* currU, const tl_float32* axisX,
                  const tl_float32* axisY, const tl_float32* axisZ, tl_uint32 axisStride, tl_float32 currentTick,
                  const tl_float32 camera[3], tl_float32 logLifeSpan, tl_float32 translucent, tl_float32 radius,
                  tl_float32 currV0, tl_float32 vStep, tl_float32 currR, tl_float32 currG, tl_float32 currB,
                  tl_float32 currA, tl_uint32 firstLogNo, tl_uint32 logNum, tl_float32 backwardFadeNum,
                  tl_float32 forwardFadeNum) {
  if (groupCount == 0 || !vertices) return;
  const RibbonConstants k = Constants(logLifeSpan, logNum, backwardFadeNum, forwardFadeNum, currV0, vStep);
  const QfxVec4 vTick = Splat(currentTick), vReqLife = Splat(k.reqLogLifespan), vTranslucent = Splat(translucent),
                vRadius = Splat(radius), vV0 = Splat(currV0), vV1 = Splat(k.currV1), vR = Splat(currR),
                vG = Splat(currG), vB = Splat(currB), vA = Splat(currA), vLogNumNeg1 = Splat(k.logNumNeg1),
                vBackward = Splat(backwardFadeNum), vForward = Splat(forwardFadeNum),
                vReqBackward = Splat(k.reqBackwardFadeNum), vReqForward = Splat(k.reqForwardFadeNum),
                noStep = Splat(4.0f);
  QfxVec4 zero, one;
  QfxVec4Zero(&zero);
  QfxVec4One(&one);
  QfxVec4 cam[3];
  if (camera) {
    for (int c = 0; c < 3; ++c) cam[c] = Splat(camera[c]);
  }
  const tl_uint32 top = firstLogNo + 4u * groupCount;
  // Lane numbers of the group just past the end, since the loop subtracts 4 before use. With
  // firstLogNo 0 and two groups this starts at 8 to 11, and the first pass handles entries 4 to 7.
  QfxVec4 logNo = QfxVec4::Of(static_cast<tl_float32>(top), static_cast<tl_float32>(top + 1u),
                              static_cast<tl_float32>(top + 2u), static_cast<tl_float32>(top + 3u));
  tl_uint8* cursor = static_cast<tl_uint8*>(vertices) + 384 * static_cast<tl_size>(groupCount);
  tl_size offset = 16 * static_cast<tl_size>(groupCount);
  // Walks from the last group to the first; cursor, offset and logNo all start one group past the
  // end and must step down together.
  for (tl_uint32 g = groupCount; g-- > 0;) {
    cursor -= 384;
    offset -= 16;
    QfxVec4Subtract(&logNo, &logNo, &noStep);
    QfxVec4 birth, curr[3], next[3], u;
    CopyFloat4AtOffset(&birth, birthTick, offset);
    CopyFloat4AtOffset(&curr[0], currX, offset);
    CopyFloat4AtOffset(&curr[1], currY, offset);
    CopyFloat4AtOffset(&curr[2], currZ, offset);
    CopyFloat4AtOffset(&u, currU, offset);
    // Four bytes further is one float further: lanes holding points 0 to 3 are paired with points
    // 1 to 4. The last group therefore reads one float beyond its own four.
    QfxVec4LoadAtOffset(&next[0], currX, offset + 4);
    QfxVec4LoadAtOffset(&next[1], currY, offset + 4);
    QfxVec4LoadAtOffset(&next[2], currZ, offset + 4);
    QfxVec4 particleTick;
    QfxVec4Subtract(&particleTick, &vTick, &birth);
    QfxVec4 d[3], n[3], b[3], t[3], c[3];
    for (int j = 0; j < 3; ++j) QfxVec4Subtract(&d[j], &next[j], &curr[j]);
    QfxVec4Normalize3(&b[0], &b[1], &b[2], &d[0], &d[1], &d[2]);
    // A null axisX selects the facing form; only this branch reads cam, which is left unset when
    // no camera is passed.
    if (!axisX) {
      for (int j = 0; j < 3; ++j) QfxVec4Subtract(&d[j], &cam[j], &curr[j]);
      QfxVec4Normalize3(&n[0], &n[1], &n[2], &d[0], &d[1], &d[2]);
      // n points at the camera but need not be at right angles to b; the cross product gives a
      // side direction at right angles to both, which turns the ribbon's width across the view.
      QfxVec4Cross3(&c[0], &c[1], &c[2], &n[0], &n[1], &n[2], &b[0], &b[1], &b[2]);
      QfxVec4Normalize3(&t[0], &t[1], &t[2], &c[0], &c[1], &c[2]);
    } else {
      // The stride is only tested for zero, not used as a distance. Zero loads the same four
      // floats for every group, so a shared axis must be repeated in four elements of each axis
      // array.
      const tl_size axisOffset = axisStride != 0 ? offset : 0;
      QfxVec4LoadAtOffset(&t[0], axisX, axisOffset);
      QfxVec4LoadAtOffset(&t[1], axisY, axisOffset);
      QfxVec4LoadAtOffset(&t[2], axisZ, axisOffset);
      // The order b x t matches the facing form's n x b, so the normal comes out on the same side
      // in both.
      QfxVec4Cross3(&c[0], &c[1], &c[2], &b[0], &b[1], &b[2], &t[0], &t[1], &t[2]);
      QfxVec4Normalize3(&n[0], &n[1], &n[2], &c[0], &c[1], &c[2]);
    }
    QfxVec4 revLogNo, bwsel, fwsel, bwa, fwa, fadeAlpha, alpha;
    QfxVec4Subtract(&revLogNo, &vLogNumNeg1, &logNo);
    QfxVec4CmpGt(&bwsel, &vBackward, &logNo);
    QfxVec4CmpGt(&fwsel, &vForward, &revLogNo);
    Float4Multiply(&bwa, &logNo, &vReqBackward);
    Float4Multiply(&fwa, &revLogNo, &vReqForward);
    // Forward first, backward over it; swapping the two would change short ribbons where both
    // ramps overlap.
    QfxVec4Select(&fadeAlpha, &one, &fwa, &fwsel);
    QfxVec4Select(&fadeAlpha, &fadeAlpha, &bwa, &bwsel);
    QfxVec4NegMulAdd(&alpha, &particleTick, &vReqLife, &one);
    QfxVec4Saturate(&alpha, &alpha);
    Float4Multiply(&alpha, &alpha, &alpha);
    Float4Multiply(&fadeAlpha, &fadeAlpha, &alpha);
    QfxVec4 dp0[3], dp1[3];
    for (int j = 0; j < 3; ++j) {
      Float4MultiplyAdd(&dp0[j], &t[j], &vRadius, &curr[j]);
      QfxVec4NegMulAdd(&dp1[j], &t[j], &vRadius, &curr[j]);
    }
    QfxVec4 normal, tangent, biNormal, dstColor, a;
    QfxVec4PackDirection(&normal, &n[0], &n[1], &n[2]);
    QfxVec4PackDirection(&tangent, &t[0], &t[1], &t[2]);
    QfxVec4PackDirection(&biNormal, &b[0], &b[1], &b[2]);
    Float4Multiply(&a, &fadeAlpha, &vA);
    QfxVec4PackColorArgb(&dstColor, &vR, &vG, &vB, &a);
    // Each store spreads four vectors over the four entries, 96 bytes apart. Starts 0, 16 and 32
    // fill the first vertex of every entry, 48, 64 and 80 the second.
    QfxStoreTransposed4x4(cursor, 0, 96, &dp0[0], &dp0[1], &dp0[2], &normal);
    QfxStoreTransposed4x4(cursor, 16, 96, &tangent, &biNormal, &dstColor, &u);
    QfxStoreTransposed4x4(cursor, 32, 96, &vV0, &vTranslucent, &zero, &zero);
    QfxStoreTransposed4x4(cursor, 48, 96, &dp1[0], &dp1[1], &dp1[2], &normal);
    QfxStoreTransposed4x4(cursor, 64, 96, &tangent, &biNormal, &dstColor, &u);
    QfxStoreTransposed4x4(cursor, 80, 96, &vV1, &vTranslucent, &zero, &zero);
  }
}

}  // namespace

void QfxBuildTracerVerticesFacing4(void* vertices, tl_uint32 groupCount, const tl_float32* birthTick,
                                   const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                   const tl_float32* currU, tl_float32 currentTick, tl_float32 cameraX,
                                   tl_float32 cameraY, tl_float32 cameraZ, tl_float32 logLifeSpan,
                                   tl_float32 translucent, tl_float32 radius, tl_float32 currV0, tl_float32 vStep,
                                   tl_float32 currR, tl_float32 currG, tl_float32 currB, tl_float32 currA,
                                   tl_uint32 firstLogNo, tl_uint32 logNum, tl_float32 backwardFadeNum,
                                   tl_float32 forwardFadeNum) {
  const tl_float32 camera[3] = {cameraX, cameraY, cameraZ};
  BuildRibbon4(vertices, groupCount, birthTick, currX, currY, currZ, currU, nullptr, nullptr, nullptr, 0, currentTick,
               camera, logLifeSpan, translucent, radius, currV0, vStep, currR, currG, currB, currA, firstLogNo, logNum,
               backwardFadeNum, forwardFadeNum);
}

void QfxBuildTracerVerticesAxis4(void* vertices, tl_uint32 groupCount, const tl_float32* birthTick,
                                 const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                 const tl_float32* currU, const tl_float32* axisX, const tl_float32* axisY,
                                 const tl_float32* axisZ, tl_uint32 axisStride, tl_float32 currentTick,
                                 tl_float32 logLifeSpan, tl_float32 translucent, tl_float32 radius,
                                 tl_float32 currV0, tl_float32 vStep, tl_float32 currR, tl_float32 currG,
                                 tl_float32 currB, tl_float32 currA, tl_uint32 firstLogNo, tl_uint32 logNum,
                                 tl_float32 backwardFadeNum, tl_float32 forwardFadeNum) {
  // Has to precede the call, because a null axisX would make BuildRibbon4 take the facing branch
  // without a camera.
  if (!axisX || !axisY || !axisZ) return;
  BuildRibbon4(vertices, groupCount, birthTick, currX, currY, currZ, currU, axisX, axisY, axisZ, axisStride,
               currentTick, nullptr, logLifeSpan, translucent, radius, currV0, vStep, currR, currG, currB, currA,
               firstLogNo, logNum, backwardFadeNum, forwardFadeNum);
}

void QfxBuildTracerVerticesFacing1(void* vertices, tl_uint32 count, const tl_float32* birthTick,
                                   const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                   const tl_float32* currU, tl_float32 currentTick, tl_float32 cameraX,
                                   tl_float32 cameraY, tl_float32 cameraZ, tl_float32 logLifeSpan,
                                   tl_float32 translucent, tl_float32 radius, tl_float32 currV0, tl_float32 vStep,
                                   tl_float32 currR, tl_float32 currG, tl_float32 currB, tl_float32 currA,
                                   tl_uint32 firstLogNo, tl_uint32 logNum, tl_float32 backwardFadeNum,
                                   tl_float32 forwardFadeNum) {
  if (count == 0 || !vertices) return;
  const RibbonConstants k = Constants(logLifeSpan, logNum, backwardFadeNum, forwardFadeNum, currV0, vStep);
  const tl_float32 one = 1.0f;
  // One past the last entry's number, lowered before use. For the last three entries of a ribbon
  // of seven, firstLogNo is 4, so this starts at 7 and the first pass handles entry 6, whose
  // revLogNo is 0.
  tl_float32 logNo = static_cast<tl_float32>(firstLogNo + count);
  for (tl_uint32 i = count; i-- > 0;) {
    logNo = QfxSub(logNo, one);
    const Entry e = ReadEntry(birthTick, currX, currY, currZ, currU, i);
    const tl_float32 toCamera[3] = {QfxSub(cameraX, e.x), QfxSub(cameraY, e.y), QfxSub(cameraZ, e.z)};
    const tl_float32 along[3] = {QfxSub(e.nextX, e.x), QfxSub(e.nextY, e.y), QfxSub(e.nextZ, e.z)};
    tl_float32 n[3], b[3], c[3], t[3];
    QfxNormalize3(&b[0], &b[1], &b[2], &along[0], &along[1], &along[2]);
    QfxNormalize3(&n[0], &n[1], &n[2], &toCamera[0], &toCamera[1], &toCamera[2]);
    // Operand order as in the four-lane form; reversing it would negate t and swap the two sides
    // of the ribbon.
    QfxCross3(&c[0], &c[1], &c[2], n, b);
    QfxNormalize3(&t[0], &t[1], &t[2], &c[0], &c[1], &c[2]);
    WriteEntry(static_cast<tl_uint8*>(vertices) + 96 * static_cast<tl_size>(i), e, n, t, b, logNo, currentTick, k,
               translucent, radius, currV0, currR, currG, currB, currA, backwardFadeNum, forwardFadeNum);
  }
}

void QfxBuildTracerVerticesAxis1(void* vertices, tl_uint32 count, const tl_float32* birthTick,
                                 const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                 const tl_float32* currU, const tl_float32* axisX, const tl_float32* axisY,
                                 const tl_float32* axisZ, tl_uint32 axisStride, tl_float32 currentTick,
                                 tl_float32 logLifeSpan, tl_float32 translucent, tl_float32 radius,
                                 tl_float32 currV0, tl_float32 vStep, tl_float32 currR, tl_float32 currG,
                                 tl_float32 currB, tl_float32 currA, tl_uint32 firstLogNo, tl_uint32 logNum,
                                 tl_float32 backwardFadeNum, tl_float32 forwardFadeNum) {
  if (count == 0 || !vertices || !axisX || !axisY || !axisZ) return;
  const RibbonConstants k = Constants(logLifeSpan, logNum, backwardFadeNum, forwardFadeNum, currV0, vStep);
  const tl_float32 one = 1.0f;
  tl_float32 logNo = static_cast<tl_float32>(firstLogNo + count);
  for (tl_uint32 i = count; i-- > 0;) {
    logNo = QfxSub(logNo, one);
    const Entry e = ReadEntry(birthTick, currX, currY, currZ, currU, i);
    // With a zero stride only element 0 of each axis array is read here, whereas the four-lane
    // form loads four.
    const tl_size a = axisStride != 0 ? i : 0;
    const tl_float32 along[3] = {QfxSub(e.nextX, e.x), QfxSub(e.nextY, e.y), QfxSub(e.nextZ, e.z)};
    // The axis is used as passed, without normalising, so its length scales the ribbon's width
    // along with radius.
    const tl_float32 t[3] = {axisX[a], axisY[a], axisZ[a]};
    tl_float32 n[3], b[3], c[3];
    QfxNormalize3(&b[0], &b[1], &b[2], &along[0], &along[1], &along[2]);
    QfxCross3(&c[0], &c[1], &c[2], b, t);
    // Normalised because b x t is shorter than 1 whenever a unit axis is not at right angles to
    // the path.
    QfxNormalize3(&n[0], &n[1], &n[2], &c[0], &c[1], &c[2]);
    WriteEntry(static_cast<tl_uint8*>(vertices) + 96 * static_cast<tl_size>(i), e, n, t, b, logNo, currentTick, k,
               translucent, radius, currV0, currR, currG, currB, currA, backwardFadeNum, forwardFadeNum);
  }
}

}  // namespace QFX
