// The cluster billboard's vertex builders: every particle of a cluster becomes one copy
// of a prepared shape (quad, centred quad or octagon) of FXBillboardVertex records, four
// particles at a time. The plain form packs the tinted colour; the lit form lights it
// per vertex from a hemisphere and one direction; the tangent form packs the turned
// normal, tangent and binormal for lighting on the draw side.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "Math/MathTypes.h"

namespace QFX {

// The sprite sheet: columns, frame count, and the two frame terms whose sum is the frame.
struct QfxSpriteSheet {
  tl_int32 uNum;
  tl_int32 totalNum;
  FXCurveRecord initialFrame;
  FXCurveRecord currFrame;
};

// What all three builders read. Every per-particle array holds 4 x groups entries; the
// rotation arrays and the seed arrays may be null (rotations read 0, seeds the bits of
// positionX). vertices holds 4 x groups x shapeCount records.
struct QfxBillboardBuild {
  FXBillboardVertex* vertices;
  const BillboardShapeVertex* shape;
  tl_uint32 shapeCount;
  tl_int32 groups;  // 1 or more
  const tl_float32* birthTick;
  const tl_float32* positionX;
  const tl_float32* positionY;
  const tl_float32* positionZ;
  const tl_float32* rotationX;
  const tl_float32* rotationY;
  const tl_float32* rotationZ;
  const tl_uint32* lifeSeeds;
  const tl_uint32* appearSeeds;
  const FXExternalValues* context;
  tl_float32 currentTick;
  Mtx34 particleToWorldMat;
  Mtx34 preTransformMatrix;  // its 3x3 part orients the shape
  tl_float32 lifeSpanRateMin;
  tl_float32 lifeSpanRateRange;
  FXCurveRecord scale[4];  // initial width, initial height, width and height over time
  bool fixedScale;         // the initial height takes the initial width
  QfxSpriteSheet sprite;
  FXCurveRecord colour[8];  // initial r, g, b, a; r, g, b, a over time
  bool preScale;            // the size goes on before the rotation
};

// The lit form's light: a direction (not normalised) and the vectors A, B and D
// (ambient = (n.y + 1) A + B, directional D; red, green, blue read).
struct QfxBillboardLight {
  tl_float32 direction[3];
  Vec4 a, b, d;
};

// One group's placement of the shape, shared by the billboard builders: R = Ry(ay) Rx(ax)
// Rz(az) into rot (nine lanes, element (r, c) at 3c + r), and into l the rotation scaled by
// the sizes (columns with preScale, rows without), times the orientation pre, with the
// particle's world position (through world) as its translation (l[9..11]).
void QfxBillboardGroupPlacement(QfxVec4 l[12], QfxVec4 rot[9], const QfxVec4& ax, const QfxVec4& ay,
                                const QfxVec4& az, const QfxVec4& sx, const QfxVec4& sy, bool preScale,
                                const QfxVec4 pre[12], const QfxVec4 world[12], const QfxVec4& px,
                                const QfxVec4& py, const QfxVec4& pz);

void QfxBuildBillboardVertices4(const QfxBillboardBuild& build);
void QfxBuildLitBillboardVertices4(const QfxBillboardBuild& build, const QfxBillboardLight& light,
                                   tl_float32 translucent);
void QfxBuildTangentBillboardVertices4(const QfxBillboardBuild& build, tl_float32 translucent);

// The multi-texture billboard's vertex: world position, packed colour (0xAARRGGBB), the
// three layers' texture coordinates, the lighting wrap and the mean size.
struct FXMultiTextureBillboardVertex {
  tl_float32 position[3];
  tl_uint32 colour;
  tl_float32 uv[3][2];
  tl_float32 translucent;
  tl_float32 rangeZ;
};
static_assert(sizeof(FXMultiTextureBillboardVertex) == 48, "the multi-texture vertex layout");

// What the multi-texture builder reads: as QfxBillboardBuild without the sprite sheet,
// with the six layer offsets (U and V of layers 1 to 3, each may be null and reads 0) and
// the lighting wrap copied into every vertex.
struct QfxMultiTextureBuild {
  FXMultiTextureBillboardVertex* vertices;
  const BillboardShapeVertex* shape;
  tl_uint32 shapeCount;
  tl_int32 groups;  // 1 or more
  const tl_float32* birthTick;
  const tl_float32* positionX;
  const tl_float32* positionY;
  const tl_float32* positionZ;
  const tl_float32* rotation[3];
  const tl_float32* offsets[6];
  const tl_uint32* lifeSeeds;
  const tl_uint32* appearSeeds;
  const FXExternalValues* context;
  tl_float32 currentTick;
  Mtx34 particleToWorldMat;
  Mtx34 preTransformMatrix;
  tl_float32 lifeSpanRateMin;
  tl_float32 lifeSpanRateRange;
  tl_float32 translucent;
  FXCurveRecord scale[4];
  bool fixedScale;
  FXCurveRecord colour[8];
  bool preScale;
};

void QfxBuildMultiTextureBillboardVertices4(const QfxMultiTextureBuild& build);

}  // namespace QFX
