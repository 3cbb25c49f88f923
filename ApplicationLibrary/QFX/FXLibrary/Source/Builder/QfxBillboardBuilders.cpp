/*
 * Writes billboard vertices for particles in groups of four, with each vector register holding one
 * quantity for four particles. A builder loads a group's streams, evaluates size and colour, and
 * gets from QfxBillboardGroupPlacement one matrix that takes the shape's vertices to their final
 * place. The plain, lit and tangent entry points share BuildBillboards, which also picks a
 * sprite-sheet cell; the multi-texture builder has its own loop with texture offsets per particle.
 * Finished registers are transposed on storing, so that each particle's vertices lie together in
 * the buffer. The store order is the vertex layout and must match the vertex structs.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"

#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"

namespace QFX {

namespace {

// Selects what goes into a vertex besides position, texture and colour: kLit works the light into
// the colour, kTangent packs three directions, and kPlain leaves those directions zero.
enum class BillboardForm { kPlain, kLit, kTangent };

// Element (r, c) of a splatted matrix.
inline QfxVec4& At(QfxVec4* m, int r, int c) { return m[3 * c + r]; }

QfxVec4 Mul4(const QfxVec4& a, const QfxVec4& b) {
  QfxVec4 r;
  Float4Multiply(&r, &a, &b);
  return r;
}
// a x b + c for each lane.
QfxVec4 MulAdd4(const QfxVec4& a, const QfxVec4& b, const QfxVec4& c) {
  QfxVec4 r;
  Float4MultiplyAdd(&r, &a, &b, &c);
  return r;
}
// c - a x b for each lane; the product is what gets subtracted.
QfxVec4 NegMulAdd4(const QfxVec4& a, const QfxVec4& b, const QfxVec4& c) {
  QfxVec4 r;
  QfxVec4NegMulAdd(&r, &a, &b, &c);
  return r;
}
QfxVec4 Splat4(tl_float32 x) {
  QfxVec4 r;
  QfxVec4Splat(&r, x);
  return r;
}

}  // namespace

// Fills l, a 3x4 matrix stored by columns, and rot, the rotation before scaling. Callers that need
// directions use rot, so that the particle's size does not bend them.
void QfxBillboardGroupPlacement(QfxVec4 l[12], QfxVec4 rot[9], const QfxVec4& ax, const QfxVec4& ay,
                                const QfxVec4& az, const QfxVec4& sx, const QfxVec4& sy, bool preScale,
                                const QfxVec4 pre[12], const QfxVec4 world[12], const QfxVec4& px,
                                const QfxVec4& py, const QfxVec4& pz) {
  const QfxVec4 zero = Splat4(0.0f);
  // The flag changes just two elements, (0, 1) and (1, 0). With sx = 2 and sy = 3 they are scaled
  // by 3 and 2 when it is set, and by 2 and 3 when it is not.
  const QfxVec4 sxy = preScale ? sx : sy, syx = preScale ? sy : sx;
  // R = Ry(ay) Rx(ax) Rz(az).
  QfxVec4 sinX, cosX, sinY, cosY, sinZ, cosZ;
  QfxVec4SinCosEst(&sinX, &cosX, &ax);
  QfxVec4SinCosEst(&sinY, &cosY, &ay);
  QfxVec4SinCosEst(&sinZ, &cosZ, &az);
  // The two products that the first and third rows share.
  const QfxVec4 a = Mul4(sinZ, sinX), b = Mul4(cosZ, sinX);
  At(rot, 0, 0) = MulAdd4(a, sinY, Mul4(cosZ, cosY));
  At(rot, 0, 1) = NegMulAdd4(sinZ, cosY, Mul4(b, sinY));
  At(rot, 0, 2) = Mul4(cosX, sinY);
  At(rot, 1, 0) = Mul4(sinZ, cosX);
  At(rot, 1, 1) = Mul4(cosZ, cosX);
  // Subtracting from zero negates the sine.
  QfxVec4Subtract(&At(rot, 1, 2), &zero, &sinX);
  At(rot, 2, 0) = NegMulAdd4(cosZ, sinY, Mul4(a, cosY));
  At(rot, 2, 1) = MulAdd4(b, cosY, Mul4(sinZ, sinY));
  At(rot, 2, 2) = Mul4(cosX, cosY);
  // L: the rotation scaled (columns with the pre-scale flag, rows without it).
  At(l, 0, 0) = Mul4(At(rot, 0, 0), sx);
  At(l, 0, 1) = Mul4(At(rot, 0, 1), syx);
  At(l, 0, 2) = Mul4(At(rot, 0, 2), sx);
  At(l, 1, 0) = Mul4(At(rot, 1, 0), sxy);
  At(l, 1, 1) = Mul4(At(rot, 1, 1), sy);
  At(l, 1, 2) = Mul4(At(rot, 1, 2), sy);
  At(l, 2, 0) = Mul4(At(rot, 2, 0), sx);
  At(l, 2, 1) = Mul4(At(rot, 2, 1), sy);
  // The size has no third component, so this element stays unscaled.
  At(l, 2, 2) = At(rot, 2, 2);
  QfxVec4MatrixProduct33Into43(l, l, pre);
  // Elements 9 to 11 are the translation column. The world matrix is applied to the particle's
  // centre alone and does not turn or scale the shape.
  QfxVec4TransformPoint3(&l[9], &l[10], &l[11], &px, &py, &pz, world);
}

namespace {

void BuildBillboards(const QfxBillboardBuild& p, BillboardForm form, const QfxBillboardLight* light,
                     tl_float32 translucent) {
  // Nothing is written when there are no groups, no shape vertices or no buffers.
  if (p.groups < 1 || p.shapeCount == 0 || !p.vertices || !p.shape) return;
  QfxVec4 world[12], pre[12];
  QfxSplatMatrix34(world, p.particleToWorldMat.m);
  QfxSplatMatrix34(pre, p.preTransformMatrix.m);
  // A sheet without columns or frames reads as one of each.
  const tl_int64 cols = p.sprite.uNum > 0 ? p.sprite.uNum : 1;
  const tl_int64 frames = p.sprite.totalNum > 0 ? p.sprite.totalNum : 1;
  // Rounds up, so a partly filled last row still counts: 10 frames in 4 columns make 3 rows, and
  // each cell is a third of the sheet high.
  const tl_int64 rows = (frames + cols - 1) / cols;
  const tl_float32 vScaleValue = static_cast<tl_float32>(1.0 / static_cast<tl_float64>(rows));
  const QfxVec4 vCols = Splat4(static_cast<tl_float32>(cols)), vFrames = Splat4(static_cast<tl_float32>(frames));
  QfxVec4 uScale, vScale = Splat4(vScaleValue);
  QfxVec4Reciprocal(&uScale, &vCols);
  const QfxVec4 zero = Splat4(0.0f), half = Splat4(0.5f), one = Splat4(1.0f);
  // The tangent form hands translucent on in the vertex. The lit form uses it up in the lighting
  // below and stores 0 here.
  const QfxVec4 wrap = Splat4(form == BillboardForm::kTangent ? translucent : 0.0f);
  // The distance in bytes between the same shape vertex of two neighbouring particles, which is
  // how far apart the four lanes are stored.
  const tl_size stride = static_cast<tl_size>(p.shapeCount) * sizeof(FXBillboardVertex);
  for (tl_int32 g = p.groups - 1; g >= 0; --g) {
    // Each group takes 16 bytes of a stream, one 32-bit value for each of four particles, so the
    // streams must be readable in whole groups.
    const tl_size at = 16 * static_cast<tl_size>(g);
    QfxVec4 birth, px, py, pz, ax = zero, ay = zero, az = zero, lifeSeeds, seeds;
    QfxVec4LoadAtOffset(&birth, p.birthTick, at);
    QfxVec4LoadAtOffset(&px, p.positionX, at);
    QfxVec4LoadAtOffset(&py, p.positionY, at);
    QfxVec4LoadAtOffset(&pz, p.positionZ, at);
    // A missing rotation stream leaves that angle at zero.
    if (p.rotationX) QfxVec4LoadAtOffset(&ax, p.rotationX, at);
    if (p.rotationY) QfxVec4LoadAtOffset(&ay, p.rotationY, at);
    if (p.rotationZ) QfxVec4LoadAtOffset(&az, p.rotationZ, at);
    // Without a seed stream the bits of the X positions serve as seeds, here and for the
    // appearance seeds.
    QfxVec4LoadAtOffset(&lifeSeeds, p.lifeSeeds ? static_cast<const void*>(p.lifeSeeds) : p.positionX, at);
    QfxVec4LoadAtOffset(&seeds, p.appearSeeds ? static_cast<const void*>(p.appearSeeds) : p.positionX, at);
    QfxVec4 t;
    QfxVec4ParticleTick(&t, &birth, &lifeSeeds, p.currentTick, p.lifeSpanRateMin, p.lifeSpanRateRange);
    // The order of evaluation is fixed: every ranged slot advances the seeds.
    QfxVec4 wI, hI, wC, hC, fB, fA, ci[4], cc[4];
    // Slots 0 and 1 are sampled at the birth tick and give the starting size. Slots 2 and 3 are
    // sampled at t and scale it over the particle's life; the colours follow the same split.
    QfxEvaluateVectorParameter(p.scale[0], &wI, &birth, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[1], &hI, &birth, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[2], &wC, &t, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[3], &hC, &t, p.context, &seeds);
    QfxEvaluateVectorParameter(p.sprite.currFrame, &fB, &t, p.context, &seeds);
    QfxEvaluateVectorParameter(p.sprite.initialFrame, &fA, &t, p.context, &seeds);
    for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(p.colour[c], &ci[c], &birth, p.context, &seeds);
    for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(p.colour[4 + c], &cc[c], &t, p.context, &seeds);
    // The starting height is replaced after it has been evaluated, so the seeds advance the same
    // with or without the flag. The later factors wC and hC still act separately.
    if (p.fixedScale) hI = wI;
    const QfxVec4 sx = Mul4(wI, wC), sy = Mul4(hI, hC);
    QfxVec4 rot[9], l[12];
    QfxBillboardGroupPlacement(l, rot, ax, ay, az, sx, sy, p.preScale, pre, world, px, py, pz);
    // The sprite-sheet cell: the frame rounded, wrapped into [0, N).
    QfxVec4 f, negative, wrapped, row, col, uOffset, vOffset;
    QfxVec4Add(&f, &fB, &fA);
    QfxVec4Round(&f, &f);
    // The remainder can be negative, and the frame count is then added. With 8 frames in 4
    // columns, a remainder of -3 becomes 5, which is row 1 and column 1, so the cell starts at u =
    // 0.25 and v = 0.5.
    QfxVec4Mod(&f, &f, &vFrames);
    QfxVec4CmpGt(&negative, &zero, &f);
    QfxVec4Add(&wrapped, &f, &vFrames);
    QfxVec4Select(&f, &f, &wrapped, &negative);
    row = Mul4(f, uScale);
    QfxVec4Floor(&row, &row);
    col = NegMulAdd4(row, vCols, f);
    uOffset = Mul4(uScale, col);
    vOffset = Mul4(vScale, row);
    QfxVec4 factor[4];
    for (int c = 0; c < 4; ++c) factor[c] = Mul4(ci[c], cc[c]);
    QfxVec4 q[9];
    // Directions go through the unscaled rotation and the pre-transform. The plain form does not
    // read q, so the product is skipped there.
    if (form != BillboardForm::kPlain) QfxVec4MatrixProduct33(q, rot, pre);
    QfxVec4 rangeZ;
    // The mean of width and height: sizes of 2 and 4 store 3.
    QfxVec4Add(&rangeZ, &sx, &sy);
    rangeZ = Mul4(rangeZ, half);
    // The index of the group's first vertex. With 4 shape vertices, group 2 starts at vertex 32.
    const tl_size groupBase = 4 * static_cast<tl_size>(g) * p.shapeCount;
    for (tl_uint32 i = 0; i < p.shapeCount; ++i) {
      const BillboardShapeVertex& s = p.shape[i];
      const QfxVec4 vx = Splat4(s.position[0]), vy = Splat4(s.position[1]), vz = Splat4(s.position[2]);
      QfxVec4 ox, oy, oz;
      // One shape vertex is copied to all lanes and moved by four matrices at once, one per
      // particle.
      QfxVec4TransformPoint3(&ox, &oy, &oz, &vx, &vy, &vz, l);
      // Shrinks the shape's texture coordinate to one cell and moves it there: with 4 columns and
      // column 1, a coordinate of 1 gives 0.5.
      const QfxVec4 u = MulAdd4(Splat4(s.texture[0]), uScale, uOffset);
      const QfxVec4 v = MulAdd4(Splat4(s.texture[1]), vScale, vOffset);
      QfxVec4 colour, normal = zero, tangent = zero, binormal = zero;
      QfxVec4 ch[4];
      for (int c = 0; c < 4; ++c) ch[c] = Splat4(s.colour[c]);
      if (form == BillboardForm::kLit) {
        const QfxVec4 nx0 = Splat4(s.normal[0]), ny0 = Splat4(s.normal[1]), nz0 = Splat4(s.normal[2]);
        QfxVec4 nx, ny, nz;
        Float4TransformDirection3(&nx, &ny, &nz, &nx0, &ny0, &nz0, q);
        const QfxVec4 h = MulAdd4(ny, one, one);  // n.y + 1, one rounding
        const QfxVec4 lx = Splat4(light->direction[0]), ly = Splat4(light->direction[1]),
                      lz = Splat4(light->direction[2]);
        QfxVec4 d;
        QfxVec4Dot3(&d, &nx, &ny, &nz, &lx, &ly, &lz);
        // Moves the light's falloff past the edge: with translucent = 0.5 a dot product of -0.5
        // gives 0.25 instead of going dark. At 0 this is the plain dot product, clamped to 0 to 1
        // below.
        d = MulAdd4(d, Splat4(QfxSub(1.0f, translucent)), Splat4(translucent));
        QfxVec4Saturate(&d, &d);
        const tl_float32 av[3] = {light->a.x, light->a.y, light->a.z}, bv[3] = {light->b.x, light->b.y, light->b.z},
                         dv[3] = {light->d.x, light->d.y, light->d.z};
        QfxVec4 lit[3];
        for (int c = 0; c < 3; ++c) {
          // A normal pointing straight down receives b alone, one pointing straight up 2a + b,
          // with an even change between them.
          const QfxVec4 ambient = MulAdd4(h, Splat4(av[c]), Splat4(bv[c]));
          lit[c] = Mul4(ch[c], Mul4(factor[c], MulAdd4(d, Splat4(dv[c]), ambient)));
        }
        // Light does not touch alpha.
        const QfxVec4 alpha = Mul4(ch[3], factor[3]);
        QfxVec4PackColorArgb(&colour, &lit[0], &lit[1], &lit[2], &alpha);
      } else {
        QfxVec4 c4[4];
        for (int c = 0; c < 4; ++c) c4[c] = Mul4(ch[c], factor[c]);
        QfxVec4PackColorArgb(&colour, &c4[0], &c4[1], &c4[2], &c4[3]);
        if (form == BillboardForm::kTangent) {
          // The two arrays are paired by index: the shape's up fills the tangent and its side the
          // binormal.
          const tl_float32* dirs[3] = {s.normal, s.up, s.side};
          QfxVec4* words[3] = {&normal, &tangent, &binormal};
          for (int k = 0; k < 3; ++k) {
            const QfxVec4 dx = Splat4(dirs[k][0]), dy = Splat4(dirs[k][1]), dz = Splat4(dirs[k][2]);
            QfxVec4 tx, ty, tz;
            Float4TransformDirection3(&tx, &ty, &tz, &dx, &dy, &dz, q);
            QfxVec4PackDirection(words[k], &tx, &ty, &tz);
          }
        }
      }
      const tl_size offset = (groupBase + i) * sizeof(FXBillboardVertex);
      // Three stores of 16 bytes make up one vertex, and the texture pair is split, with u closing
      // the second store and v opening the third. Each store turns four registers of one quantity
      // into four words for each particle.
      QfxStoreTransposed4x4(p.vertices, offset, stride, &ox, &oy, &oz, &normal);
      QfxStoreTransposed4x4(p.vertices, offset + 16, stride, &tangent, &binormal, &colour, &u);
      QfxStoreTransposed4x4(p.vertices, offset + 32, stride, &v, &wrap, &rangeZ, &zero);
    }
  }
}

}  // namespace

void QfxBuildBillboardVertices4(const QfxBillboardBuild& build) {
  // The light may be null because it is read in the lit form alone.
  BuildBillboards(build, BillboardForm::kPlain, nullptr, 0.0f);
}

void QfxBuildLitBillboardVertices4(const QfxBillboardBuild& build, const QfxBillboardLight& light,
                                   tl_float32 translucent) {
  BuildBillboards(build, BillboardForm::kLit, &light, translucent);
}

void QfxBuildTangentBillboardVertices4(const QfxBillboardBuild& build, tl_float32 translucent) {
  BuildBillboards(build, BillboardForm::kTangent, nullptr, translucent);
}

// Works like BuildBillboards but without sheet cells or directions, so rot is filled by the
// placement call and not used afterwards.
void QfxBuildMultiTextureBillboardVertices4(const QfxMultiTextureBuild& p) {
  if (p.groups < 1 || p.shapeCount == 0 || !p.vertices || !p.shape) return;
  QfxVec4 world[12], pre[12];
  QfxSplatMatrix34(world, p.particleToWorldMat.m);
  QfxSplatMatrix34(pre, p.preTransformMatrix.m);
  const QfxVec4 zero = Splat4(0.0f), half = Splat4(0.5f), wrap = Splat4(p.translucent);
  const tl_size stride = static_cast<tl_size>(p.shapeCount) * sizeof(FXMultiTextureBillboardVertex);
  for (tl_int32 g = p.groups - 1; g >= 0; --g) {
    const tl_size at = 16 * static_cast<tl_size>(g);
    QfxVec4 birth, px, py, pz, angle[3] = {zero, zero, zero}, lifeSeeds, seeds;
    QfxVec4LoadAtOffset(&birth, p.birthTick, at);
    QfxVec4LoadAtOffset(&px, p.positionX, at);
    QfxVec4LoadAtOffset(&py, p.positionY, at);
    QfxVec4LoadAtOffset(&pz, p.positionZ, at);
    // As in the other builder, an axis without a stream does not turn the particle.
    for (int k = 0; k < 3; ++k) {
      if (p.rotation[k]) QfxVec4LoadAtOffset(&angle[k], p.rotation[k], at);
    }
    QfxVec4LoadAtOffset(&lifeSeeds, p.lifeSeeds ? static_cast<const void*>(p.lifeSeeds) : p.positionX, at);
    QfxVec4LoadAtOffset(&seeds, p.appearSeeds ? static_cast<const void*>(p.appearSeeds) : p.positionX, at);
    QfxVec4 t;
    QfxVec4ParticleTick(&t, &birth, &lifeSeeds, p.currentTick, p.lifeSpanRateMin, p.lifeSpanRateRange);
    // The order of evaluation is fixed: every ranged slot advances the seeds.
    QfxVec4 wI, hI, wC, hC, ci[4], cc[4];
    QfxEvaluateVectorParameter(p.scale[0], &wI, &birth, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[1], &hI, &birth, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[2], &wC, &t, p.context, &seeds);
    QfxEvaluateVectorParameter(p.scale[3], &hC, &t, p.context, &seeds);
    for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(p.colour[c], &ci[c], &birth, p.context, &seeds);
    for (int c = 0; c < 4; ++c) QfxEvaluateVectorParameter(p.colour[4 + c], &cc[c], &t, p.context, &seeds);
    // Both heights are evaluated before this replacement for the sake of the seeds.
    if (p.fixedScale) hI = wI;
    const QfxVec4 sx = Mul4(wI, wC), sy = Mul4(hI, hC);
    QfxVec4 rot[9], l[12];
    QfxBillboardGroupPlacement(l, rot, angle[0], angle[1], angle[2], sx, sy, p.preScale, pre, world, px, py, pz);
    QfxVec4 offset[6];
    for (int k = 0; k < 6; ++k) {
      // A missing offset stream leaves that coordinate where the shape has it.
      offset[k] = zero;
      if (p.offsets[k]) QfxVec4LoadAtOffset(&offset[k], p.offsets[k], at);
    }
    QfxVec4 factor[4];
    for (int c = 0; c < 4; ++c) factor[c] = Mul4(ci[c], cc[c]);
    QfxVec4 rangeZ;
    QfxVec4Add(&rangeZ, &sx, &sy);
    rangeZ = Mul4(rangeZ, half);
    const tl_size groupBase = 4 * static_cast<tl_size>(g) * p.shapeCount;
    for (tl_uint32 i = 0; i < p.shapeCount; ++i) {
      const BillboardShapeVertex& s = p.shape[i];
      const QfxVec4 vx = Splat4(s.position[0]), vy = Splat4(s.position[1]), vz = Splat4(s.position[2]);
      QfxVec4 ox, oy, oz;
      QfxVec4TransformPoint3(&ox, &oy, &oz, &vx, &vy, &vz, l);
      const QfxVec4 u = Splat4(s.texture[0]), v = Splat4(s.texture[1]);
      QfxVec4 uv[6];
      // The six streams are three pairs, so layer k uses offsets 2k and 2k + 1 on top of the
      // shape's one texture coordinate.
      for (int k = 0; k < 3; ++k) {
        QfxVec4Add(&uv[2 * k], &u, &offset[2 * k]);
        QfxVec4Add(&uv[2 * k + 1], &v, &offset[2 * k + 1]);
      }
      QfxVec4 c4[4], colour;
      for (int c = 0; c < 4; ++c) c4[c] = Mul4(Splat4(s.colour[c]), factor[c]);
      QfxVec4PackColorArgb(&colour, &c4[0], &c4[1], &c4[2], &c4[3]);
      const tl_size offsetBytes = (groupBase + i) * sizeof(FXMultiTextureBillboardVertex);
      // The layout is position and colour, then the first two texture pairs, then the third pair
      // with translucent and the mean size.
      QfxStoreTransposed4x4(p.vertices, offsetBytes, stride, &ox, &oy, &oz, &colour);
      QfxStoreTransposed4x4(p.vertices, offsetBytes + 16, stride, &uv[0], &uv[1], &uv[2], &uv[3]);
      QfxStoreTransposed4x4(p.vertices, offsetBytes + 32, stride, &uv[4], &uv[5], &wrap, &rangeZ);
    }
  }
}

}  // namespace QFX
