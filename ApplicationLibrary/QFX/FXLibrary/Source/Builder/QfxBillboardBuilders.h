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

void QfxBuildBillboardVertices4(const QfxBillboardBuild& build);
void QfxBuildLitBillboardVertices4(const QfxBillboardBuild& build, const QfxBillboardLight& light,
                                   tl_float32 translucent);
void QfxBuildTangentBillboardVertices4(const QfxBillboardBuild& build, tl_float32 translucent);

}  // namespace QFX
