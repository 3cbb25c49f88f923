/*
 * Turns arrays of particle data into vertex records for point sprites, two-vertex lines and
 * four-vertex quads that turn about the line toward the camera. Each public entry packs its
 * arguments into an Inputs through Common and passes it to Build4, which handles groups of four,
 * or Build1, which handles single particles. Both transform the position, evaluate the scale and
 * colour slots at the birth tick or the particle tick, and store the results. Slot evaluation can
 * advance a particle's seed, so the two must evaluate the slots in the same order, or a particle's
 * look would depend on which of them built it.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"

namespace QFX {

namespace {

// Decides the record size, the number and meaning of the slots, and whether lv and camera are
// read.
enum class Member { kPointSprite, kLine, kQuadLine };

// Everything one call hands over.
struct Inputs {
  Member member;
  // Receives one record of Stride bytes per particle, in the order of the input arrays.
  tl_uint8* vertices;
  const tl_float32* spx;
  const tl_float32* spy;
  const tl_float32* spz;
  const tl_float32* birthTick;
  // Both seed arrays may be null; the bits of spx then serve as seeds.
  const void* lifeSeed;
  const void* appearSeed;
  // Direction arrays, needed for the two line members and left null for point sprites.
  const tl_float32* lv[3];
  const FXExternalValues* context;
  tl_float32 currentTick;
  const tl_float32 (*matrix)[4];
  tl_float32 lifeSpanRateMin;
  tl_float32 lifeSpanRateRange;
  // Point sprites and lines use two slots: [0] at birth, [1] at the particle tick. Quad lines use
  // four: [0] width and [1] length at birth, [2] width and [3] length at the particle tick.
  const FXCurveRecord* scale;
  // Quad lines only: the birth width factor also serves as the birth length factor.
  bool fixedScale;
  // Point sprites use eight slots, four channels at birth and then four at the particle tick.
  // Lines use sixteen: 0-3 shared by both ends, 4-7 front end and 8-11 back end, all at birth,
  // then 12-15 shared at the particle tick.
  const FXCurveRecord* colour;
  // The size of a point sprite, the length of a line, but the width of a quad line, whose length
  // comes from baseScaleY.
  tl_float32 baseScaleX;
  tl_float32 baseScaleY;
  tl_float32 baseColor[4];
  // Read for quad lines only, in the same space as the transformed positions.
  tl_float32 camera[3];
};

// Bytes per particle, not per vertex: a line has two vertices and a quad line four.
tl_uint32 Stride(Member m) {
  return m == Member::kPointSprite ? kQfxPointSpriteVertexBytes
                                   : (m == Member::kLine ? 2 : 4) * kQfxLineVertexBytes;
}

// With a required array missing the builders return without writing anything. Seeds and context
// are not checked because null is allowed for them.
bool Usable(const Inputs& in) {
  if (!in.vertices || !in.spx || !in.spy || !in.spz || !in.birthTick || !in.matrix || !in.scale || !in.colour) {
    return false;
  }
  return in.member == Member::kPointSprite || (in.lv[0] && in.lv[1] && in.lv[2]);
}

// The lane comparison (true also for unordered operands), for the single-lane form too.
inline bool GreaterOrUnordered(tl_float32 a, tl_float32 b) { return !(a <= b); }

QfxVec4 Splat(tl_float32 x) {
  QfxVec4 r;
  QfxVec4Splat(&r, x);
  return r;
}
QfxVec4 Mul(const QfxVec4& a, const QfxVec4& b) {
  QfxVec4 r;
  Float4Multiply(&r, &a, &b);
  return r;
}

// The count is in groups, so each input array must hold 4 x groups entries and vertices must have
// room for as many records.
void Build4(const Inputs& in, tl_uint32 groups) {
  if (groups == 0 || !Usable(in)) return;
  QfxVec4 world[12];
  // Matrix, base values and camera are the same for all particles, so they are spread over the
  // lanes once, before the loop.
  QfxSplatMatrix34(world, in.matrix);
  const QfxVec4 baseX = Splat(in.baseScaleX), baseY = Splat(in.baseScaleY),
                minWidth = Splat(kQfxQuadLineMinWidth);
  QfxVec4 base[4], cam[3], zero;
  for (int c = 0; c < 4; ++c) base[c] = Splat(in.baseColor[c]);
  for (int c = 0; c < 3; ++c) cam[c] = Splat(in.camera[c]);
  QfxVec4Zero(&zero);
  const tl_uint32 stride = Stride(in.member);
  // Walks from the last group to the first. The test comes before the decrement, so groups = 2
  // runs the body with g = 1 and g = 0.
  for (tl_uint32 g = groups; g-- > 0;) {
    // Four floats per group make 16 bytes; g is widened first so the product cannot overflow 32
    // bits.
    const tl_size at = 16 * static_cast<tl_size>(g);
    QfxVec4 birth, p[3], lifeSeeds, seeds, t;
    QfxVec4LoadAtOffset(&birth, in.birthTick, at);
    QfxVec4LoadAtOffset(&p[0], in.spx, at);
    QfxVec4LoadAtOffset(&p[1], in.spy, at);
    QfxVec4LoadAtOffset(&p[2], in.spz, at);
    QfxVec4LoadAtOffset(&lifeSeeds, in.lifeSeed ? in.lifeSeed : in.spx, at);
    // A local copy: the draws below advance it, while the caller's array stays as it was. The same
    // seeds therefore give the same draws on the next build.
    QfxVec4LoadAtOffset(&seeds, in.appearSeed ? in.appearSeed : in.spx, at);
    // t is the time for the slots that change over the particle's life; the others are evaluated
    // at birth.
    QfxVec4ParticleTick(&t, &birth, &lifeSeeds, in.currentTick, in.lifeSpanRateMin, in.lifeSpanRateRange);
    QfxVec4 df[3];
    // The stride covers one particle, hence the factor 4: group 2 starts at record 8.
    tl_uint8* out = in.vertices + static_cast<tl_size>(stride) * 4 * g;
    if (in.member == Member::kPointSprite) {
      QfxVec4 sizeI, sizeC, ci[4], cc[4], colour[4];
      // The order of these evaluations is fixed: size at birth, size at t, four colours at birth,
      // four at t. Build1 repeats it exactly.
      QfxEvaluateVectorParameter(in.scale[0], &sizeI, &birth, in.context, &seeds);
      QfxEvaluateVectorParameter(in.scale[1], &sizeC, &t, in.context, &seeds);
      for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(in.colour[c], &ci[c], &birth, in.context, &seeds);
      for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(in.colour[4 + c], &cc[c], &t, in.context, &seeds);
      // The base is multiplied in before the second factor, whereas the line members multiply the
      // two slots first. Float products depend on grouping, so Build1 keeps the same grouping in
      // each case.
      const QfxVec4 size = Mul(Mul(sizeI, baseX), sizeC);
      for (int c = 0; c < 4; ++c) colour[c] = Mul(Mul(base[c], ci[c]), cc[c]);
      QfxVec4 packed;
      QfxVec4PackColorArgb(&packed, &colour[0], &colour[1], &colour[2], &colour[3]);
      QfxVec4TransformPoint3(&df[0], &df[1], &df[2], &p[0], &p[1], &p[2], world);
      QfxStoreTransposed4x3(out, 0, stride, &df[0], &df[1], &df[2]);
      // Size and packed colour follow the 12 position bytes, so 20 bytes are written per sprite.
      QfxStoreTransposed4x2(out, 12, stride, &size, &packed);
      continue;
    }
    QfxVec4 lv[3];
    for (int k = 0; k < 3; ++k) QfxVec4LoadAtOffset(&lv[k], in.lv[k], at);
    QfxVec4 sw = zero, sl;
    if (in.member == Member::kQuadLine) {
      QfxVec4 iX, cX, iY, cY, wide;
      // Evaluated as slots 0, 2, 1, 3, not in index order. Sorting the calls would hand the draws
      // to different slots.
      QfxEvaluateVectorParameter(in.scale[0], &iX, &birth, in.context, &seeds);
      QfxEvaluateVectorParameter(in.scale[2], &cX, &t, in.context, &seeds);
      QfxEvaluateVectorParameter(in.scale[1], &iY, &birth, in.context, &seeds);
      QfxEvaluateVectorParameter(in.scale[3], &cY, &t, in.context, &seeds);
      // The slot behind iY is evaluated even though its value is dropped here, so the seeds reach
      // cY and the colours in the same state with or without a fixed scale. Only the birth factor
      // is shared; cY still applies.
      if (in.fixedScale) iY = iX;
      sw = Mul(baseX, Mul(iX, cX));
      sl = Mul(baseY, Mul(iY, cY));
      // Widths above zero, and NaN widths, keep their value; zero and negative ones are replaced
      // by the minimum. A width of 0.5 stays, one of -0.2 becomes kQfxQuadLineMinWidth.
      QfxVec4CmpGt(&wide, &sw, &zero);
      QfxVec4Select(&sw, &minWidth, &sw, &wide);
    } else {
      QfxVec4 sI, sC;
      QfxEvaluateVectorParameter(in.scale[0], &sI, &birth, in.context, &seeds);
      QfxEvaluateVectorParameter(in.scale[1], &sC, &t, in.context, &seeds);
      // A plain line has a single base scale, held in baseScaleX, and it sets the length.
      sl = Mul(baseX, Mul(sI, sC));
    }
    QfxVec4 slot[16];
    for (int k = 0; k < 12; ++k) QfxEvaluateVectorParameter(in.colour[k], &slot[k], &birth, in.context, &seeds);
    for (int k = 12; k < 16; ++k) QfxEvaluateVectorParameter(in.colour[k], &slot[k], &t, in.context, &seeds);
    QfxVec4 front[4], back[4];
    for (int c = 0; c < 4; ++c) {
      // The factor common to both ends. For red (c = 0) it is base[0] x (slot 0 x slot 12); slot 4
      // then tints the front and slot 8 the back.
      const QfxVec4 b = Mul(base[c], Mul(slot[c], slot[12 + c]));
      front[c] = Mul(slot[4 + c], b);
      back[c] = Mul(slot[8 + c], b);
    }
    QfxVec4TransformPoint3(&df[0], &df[1], &df[2], &p[0], &p[1], &p[2], world);
    QfxVec4 dfc, dbc, uw[3], db[3];
    QfxVec4PackColorArgb(&dfc, &front[0], &front[1], &front[2], &front[3]);
    QfxVec4PackColorArgb(&dbc, &back[0], &back[1], &back[2], &back[3]);
    // lv is not passed through the matrix, so it has to be given in the space of the transformed
    // points.
    QfxVec4Normalize3(&uw[0], &uw[1], &uw[2], &lv[0], &lv[1], &lv[2]);
    // The back end lies sl behind the front along the direction: front x = 10, direction (1, 0, 0)
    // and sl = 3 put it at x = 7.
    for (int k = 0; k < 3; ++k) QfxVec4NegMulAdd(&db[k], &sl, &uw[k], &df[k]);
    if (in.member == Member::kLine) {
      // Each vertex is 12 bytes of position followed by 4 of colour, so the second one starts at
      // offset 16.
      QfxStoreTransposed4x4(out, 0, stride, &df[0], &df[1], &df[2], &dfc);
      QfxStoreTransposed4x4(out, 16, stride, &db[0], &db[1], &db[2], &dbc);
      continue;
    }
    QfxVec4 d[3], uc[3], c[3], ul[3], front1[3], back1[3];
    for (int k = 0; k < 3; ++k) QfxVec4Subtract(&d[k], &cam[k], &df[k]);
    QfxVec4Normalize3(&uc[0], &uc[1], &uc[2], &d[0], &d[1], &d[2]);
    // The cross product of line direction and direction to the camera is perpendicular to both,
    // which turns the flat side of the quad toward the camera.
    QfxVec4Cross3(&c[0], &c[1], &c[2], &uw[0], &uw[1], &uw[2], &uc[0], &uc[1], &uc[2]);
    // Brought to unit length so that the offset below measures exactly the width.
    QfxVec4Normalize3(&ul[0], &ul[1], &ul[2], &c[0], &c[1], &c[2]);
    for (int k = 0; k < 3; ++k) {
      // The whole width goes to one side: one edge of the quad stays on the line itself. Both ends
      // use the offset found at the front, so the two long edges are parallel.
      const QfxVec4 offset = Mul(ul[k], sw);
      QfxVec4Add(&front1[k], &df[k], &offset);
      QfxVec4Add(&back1[k], &db[k], &offset);
    }
    // The vertices run around the outline: front, front offset, back offset, back. The first two
    // carry the front colour and the last two the back colour.
    QfxStoreTransposed4x4(out, 0, stride, &df[0], &df[1], &df[2], &dfc);
    QfxStoreTransposed4x4(out, 16, stride, &front1[0], &front1[1], &front1[2], &dfc);
    QfxStoreTransposed4x4(out, 32, stride, &back1[0], &back1[1], &back1[2], &dbc);
    QfxStoreTransposed4x4(out, 48, stride, &db[0], &db[1], &db[2], &dbc);
  }
}

// Reads word i of a seed array, or the bits of the fallback floats when the array is null,
// matching the choice Build4 makes for a group. Copying bytes avoids reading a float through an
// integer pointer.
tl_uint32 Word(const void* array, const tl_float32* fallback, tl_uint32 i) {
  tl_uint32 w;
  std::memcpy(&w, static_cast<const tl_uint8*>(array ? array : fallback) + 4 * static_cast<tl_size>(i), 4);
  return w;
}

void Store16(tl_uint8* out, const tl_float32 p[3], tl_uint32 colour) {
  std::memcpy(out, p, 12);
  std::memcpy(out + 12, &colour, 4);
}

// Single-particle counterpart of Build4; a change to the arithmetic or the evaluation order in one
// has to be made in the other. It starts at index 0 of every array, so to build the particles left
// over after the groups, the caller passes pointers already moved past them.
void Build1(const Inputs& in, tl_uint32 count) {
  if (count == 0 || !Usable(in)) return;
  tl_float32 world[12];
  // Gives the same element order as the splatted matrix in Build4, with one float per element.
  QfxMatrix34ToMatrix43(world, in.matrix);
  const tl_uint32 stride = Stride(in.member);
  for (tl_uint32 i = count; i-- > 0;) {
    const tl_float32 birth = in.birthTick[i];
    const tl_float32 p[3] = {in.spx[i], in.spy[i], in.spz[i]};
    // A copy, advanced by the evaluations below without touching the caller's array.
    tl_uint32 seed = Word(in.appearSeed, in.spx, i);
    const tl_float32 t = QfxParticleTick(birth, Word(in.lifeSeed, in.spx, i), in.currentTick, in.lifeSpanRateMin,
                                         in.lifeSpanRateRange);
    // Captures the seed by reference, so each call continues where the last one stopped. The order
    // of the eval calls is therefore part of the result.
    auto eval = [&](const FXCurveRecord& slot, tl_float32 time) {
      tl_float32 v;
      QfxEvaluateScalarParameter(slot, &v, &time, in.context, &seed);
      return v;
    };
    tl_float32 df[3];
    tl_uint8* out = in.vertices + static_cast<tl_size>(stride) * i;
    // Done before the slots here and after them in Build4; the transform takes no seed, so the
    // order does not matter.
    QfxTransformPoint3Lane(&df[0], &df[1], &df[2], &p[0], &p[1], &p[2], world);
    if (in.member == Member::kPointSprite) {
      // Declarators in one declaration are evaluated left to right, which makes sizeI draw first.
      // As arguments of a single call the two would have no fixed order.
      const tl_float32 sizeI = eval(in.scale[0], birth), sizeC = eval(in.scale[1], t);
      tl_float32 ci[4], cc[4], colour[4];
      for (int c = 0; c < 4; ++c) ci[c] = eval(in.colour[c], birth);
      for (int c = 0; c < 4; ++c) cc[c] = eval(in.colour[4 + c], t);
      const tl_float32 size = QfxMul(QfxMul(sizeI, in.baseScaleX), sizeC);
      for (int c = 0; c < 4; ++c) colour[c] = QfxMul(QfxMul(in.baseColor[c], ci[c]), cc[c]);
      const tl_uint32 packed = QfxPackColorArgb(&colour[0], &colour[1], &colour[2], &colour[3]);
      std::memcpy(out, df, 12);
      std::memcpy(out + 12, &size, 4);
      std::memcpy(out + 16, &packed, 4);
      continue;
    }
    const tl_float32 lv[3] = {in.lv[0][i], in.lv[1][i], in.lv[2][i]};
    tl_float32 sw = 0.0f, sl;
    if (in.member == Member::kQuadLine) {
      // Same sequence as in Build4: slots 0, 2, 1, 3, with slot 1 evaluated even if the fixed
      // scale replaces its value.
      const tl_float32 iX = eval(in.scale[0], birth), cX = eval(in.scale[2], t);
      tl_float32 iY = eval(in.scale[1], birth);
      const tl_float32 cY = eval(in.scale[3], t);
      if (in.fixedScale) iY = iX;
      sw = QfxMul(in.baseScaleX, QfxMul(iX, cX));
      sl = QfxMul(in.baseScaleY, QfxMul(iY, cY));
      // Single-lane form of the compare and select in Build4; a plain sw > 0 test would replace a
      // NaN width that the group form keeps.
      if (!GreaterOrUnordered(sw, 0.0f)) sw = kQfxQuadLineMinWidth;
    } else {
      const tl_float32 sI = eval(in.scale[0], birth), sC = eval(in.scale[1], t);
      sl = QfxMul(in.baseScaleX, QfxMul(sI, sC));
    }
    tl_float32 slot[16];
    // The first twelve colour slots take the birth tick and the last four the particle tick, in
    // index order.
    for (int k = 0; k < 12; ++k) slot[k] = eval(in.colour[k], birth);
    for (int k = 12; k < 16; ++k) slot[k] = eval(in.colour[k], t);
    tl_float32 front[4], back[4];
    for (int c = 0; c < 4; ++c) {
      // Grouped as in Build4, with the slot product formed first, so the rounding agrees.
      const tl_float32 b = QfxMul(in.baseColor[c], QfxMul(slot[c], slot[12 + c]));
      front[c] = QfxMul(slot[4 + c], b);
      back[c] = QfxMul(slot[8 + c], b);
    }
    const tl_uint32 dfc = QfxPackColorArgb(&front[0], &front[1], &front[2], &front[3]);
    const tl_uint32 dbc = QfxPackColorArgb(&back[0], &back[1], &back[2], &back[3]);
    tl_float32 uw[3], db[3];
    QfxNormalize3(&uw[0], &uw[1], &uw[2], &lv[0], &lv[1], &lv[2]);
    for (int k = 0; k < 3; ++k) db[k] = QfxFloatNegMulAdd(&sl, &uw[k], &df[k]);
    if (in.member == Member::kLine) {
      Store16(out, df, dfc);
      Store16(out + 16, db, dbc);
      continue;
    }
    // Direction from the front point to the camera, taken after the transform.
    const tl_float32 d[3] = {QfxSub(in.camera[0], df[0]), QfxSub(in.camera[1], df[1]), QfxSub(in.camera[2], df[2])};
    tl_float32 uc[3], c[3], ul[3], front1[3], back1[3];
    QfxNormalize3(&uc[0], &uc[1], &uc[2], &d[0], &d[1], &d[2]);
    QfxCross3(&c[0], &c[1], &c[2], uw, uc);
    QfxNormalize3(&ul[0], &ul[1], &ul[2], &c[0], &c[1], &c[2]);
    for (int k = 0; k < 3; ++k) {
      const tl_float32 offset = QfxMul(ul[k], sw);
      front1[k] = QfxAdd(df[k], offset);
      back1[k] = QfxAdd(db[k], offset);
    }
    // Same outline order as in Build4, at 16 bytes per vertex.
    Store16(out, df, dfc);
    Store16(out + 16, front1, dfc);
    Store16(out + 32, back1, dbc);
    Store16(out + 48, db, dbc);
  }
}

// Fills the fields that all three members share; the entries then set lv, scales, camera and the
// fixed-scale flag as their member needs.
Inputs Common(Member member, void* vertices, const tl_float32* spx, const tl_float32* spy, const tl_float32* spz,
              const tl_float32* birthTick, const tl_uint32* lifeSeed, const tl_uint32* appearSeed,
              const FXExternalValues* context, tl_float32 currentTick, const tl_float32 (*matrix)[4],
              tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange, const FXCurveRecord* scale,
              const FXCurveRecord* colour, tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a) {
  // Zeroes everything first, so fields an entry does not set are null, 0 or false. Usable relies
  // on this when it checks lv.
  Inputs in = {};
  in.member = member;
  in.vertices = static_cast<tl_uint8*>(vertices);
  in.spx = spx;
  in.spy = spy;
  in.spz = spz;
  in.birthTick = birthTick;
  in.lifeSeed = lifeSeed;
  in.appearSeed = appearSeed;
  in.context = context;
  in.currentTick = currentTick;
  in.matrix = matrix;
  in.lifeSpanRateMin = lifeSpanRateMin;
  in.lifeSpanRateRange = lifeSpanRateRange;
  in.scale = scale;
  in.colour = colour;
  in.baseColor[0] = r;
  in.baseColor[1] = g;
  in.baseColor[2] = b;
  in.baseColor[3] = a;
  return in;
}

}  // namespace

// Declares and fills a local named in from the parameters of the surrounding function, so both
// quad-line entries must keep these exact parameter names. The last assignment has no semicolon;
// the line that uses the macro supplies it.
#define QFX_QUAD_LINE_INPUTS                                                                                      \
  Inputs in = Common(Member::kQuadLine, vertices, spx, spy, spz, birthTick, lifeSeed, appearSeed, context,       \
                     currentTick, particleToWorldMat, lifeSpanRateMin, lifeSpanRateRange, scaleSlots, colourSlots, \
                     baseColorR, baseColorG, baseColorB, baseColorA);                                              \
  in.lv[0] = lvx;                                                                                                  \
  in.lv[1] = lvy;                                                                                                  \
  in.lv[2] = lvz;                                                                                                  \
  in.fixedScale = fixedScaleSelector != 0;                                                                         \
  in.baseScaleX = baseScaleX;                                                                                      \
  in.baseScaleY = baseScaleY;                                                                                      \
  in.camera[0] = cameraX;                                                                                          \
  in.camera[1] = cameraY;                                                                                          \
  in.camera[2] = cameraZ

// Builds 4 x groupCount particles, which is 16 vertices per group.
void QfxBuildQuadLineVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                               const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                               const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                               const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                               const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                               tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                               tl_int32 fixedScaleSelector, const FXCurveRecord* colourSlots, tl_float32 baseScaleX,
                               tl_float32 baseScaleY, tl_float32 baseColorR, tl_float32 baseColorG,
                               tl_float32 baseColorB, tl_float32 baseColorA, tl_float32 cameraX, tl_float32 cameraY,
                               tl_float32 cameraZ) {
  QFX_QUAD_LINE_INPUTS;
  Build4(in, groupCount);
}

// Takes the same arguments as the group form, but count is in particles.
void QfxBuildQuadLineVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                               const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                               const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                               const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                               const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                               tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                               tl_int32 fixedScaleSelector, const FXCurveRecord* colourSlots, tl_float32 baseScaleX,
                               tl_float32 baseScaleY, tl_float32 baseColorR, tl_float32 baseColorG,
                               tl_float32 baseColorB, tl_float32 baseColorA, tl_float32 cameraX, tl_float32 cameraY,
                               tl_float32 cameraZ) {
  QFX_QUAD_LINE_INPUTS;
  Build1(in, count);
}

#undef QFX_QUAD_LINE_INPUTS

// Leaves baseScaleY, camera and fixedScale at their zero values, since the builders do not read
// them for a plain line.
#define QFX_LINE_INPUTS                                                                                           \
  Inputs in = Common(Member::kLine, vertices, spx, spy, spz, birthTick, lifeSeed, appearSeed, context,           \
                     currentTick, particleToWorldMat, lifeSpanRateMin, lifeSpanRateRange, scaleSlots, colourSlots, \
                     baseColorR, baseColorG, baseColorB, baseColorA);                                              \
  in.lv[0] = lvx;                                                                                                  \
  in.lv[1] = lvy;                                                                                                  \
  in.lv[2] = lvz;                                                                                                  \
  in.baseScaleX = baseScale

// Writes eight vertices per group, two for each particle.
void QfxBuildLineVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                           const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                           const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                           const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                           const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                           const FXCurveRecord* colourSlots, tl_float32 baseScale, tl_float32 baseColorR,
                           tl_float32 baseColorG, tl_float32 baseColorB, tl_float32 baseColorA) {
  QFX_LINE_INPUTS;
  Build4(in, groupCount);
}

void QfxBuildLineVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                           const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                           const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                           const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                           const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                           const FXCurveRecord* colourSlots, tl_float32 baseScale, tl_float32 baseColorR,
                           tl_float32 baseColorG, tl_float32 baseColorB, tl_float32 baseColorA) {
  QFX_LINE_INPUTS;
  Build1(in, count);
}

#undef QFX_LINE_INPUTS

// Takes no direction arrays; Usable does not ask for them with this member.
void QfxBuildPointSpriteVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                                  const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                                  const tl_uint32* appearSeed, const FXExternalValues* context,
                                  tl_float32 currentTick, const tl_float32 (*particleToWorldMat)[4],
                                  tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange,
                                  const FXCurveRecord* sizeSlots, const FXCurveRecord* colourSlots,
                                  tl_float32 baseScale, tl_float32 baseColorR, tl_float32 baseColorG,
                                  tl_float32 baseColorB, tl_float32 baseColorA) {
  Inputs in = Common(Member::kPointSprite, vertices, spx, spy, spz, birthTick, lifeSeed, appearSeed, context,
                     currentTick, particleToWorldMat, lifeSpanRateMin, lifeSpanRateRange, sizeSlots, colourSlots,
                     baseColorR, baseColorG, baseColorB, baseColorA);
  // The one base scale goes into the X field, which the sprite branch multiplies into the size.
  in.baseScaleX = baseScale;
  Build4(in, groupCount);
}

// Counts particles, not groups, and writes one vertex for each.
void QfxBuildPointSpriteVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                                  const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                                  const tl_uint32* appearSeed, const FXExternalValues* context,
                                  tl_float32 currentTick, const tl_float32 (*particleToWorldMat)[4],
                                  tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange,
                                  const FXCurveRecord* sizeSlots, const FXCurveRecord* colourSlots,
                                  tl_float32 baseScale, tl_float32 baseColorR, tl_float32 baseColorG,
                                  tl_float32 baseColorB, tl_float32 baseColorA) {
  Inputs in = Common(Member::kPointSprite, vertices, spx, spy, spz, birthTick, lifeSeed, appearSeed, context,
                     currentTick, particleToWorldMat, lifeSpanRateMin, lifeSpanRateRange, sizeSlots, colourSlots,
                     baseColorR, baseColorG, baseColorB, baseColorA);
  in.baseScaleX = baseScale;
  Build1(in, count);
}

}  // namespace QFX
