// The vertex builders of the cluster point sprites, lines and quad lines. Each particle's
// life quantities come from its birth tick and life seed, its initial slots are evaluated
// at the birth tick and its current slots at the particle tick, both drawing from a copy
// of its appearance seed; the caller's per-draw multipliers scale the result, and the
// position goes to world space through the cluster's matrix.
//
// Vertices: a point sprite is one 20-byte record (x, y, z, point size, colour); a line
// two 16-byte records (x, y, z, colour: front, back); a quad line four (front, front +
// offset, back + offset, back). The four-lane forms take a group count, the single-lane
// forms a particle count (1 to 3); both write the same bytes for a particle. Arrays of
// the four-lane forms are 16-aligned and padded to whole groups; a null seed array reads
// the position x array.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"

namespace QFX {

constexpr tl_uint32 kQfxPointSpriteVertexBytes = 20;
constexpr tl_uint32 kQfxLineVertexBytes = 16;
// A quad line narrower than this (or of no width) is drawn this wide.
constexpr tl_float32 kQfxQuadLineMinWidth = 0.05f;

// scaleSlots: initial width, initial length, current width, current length; colourSlots:
// initial, initial front, initial back (at the birth tick) and current (at the particle
// tick), red, green, blue, alpha each.
void QfxBuildQuadLineVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                               const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                               const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                               const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                               const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                               tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                               tl_int32 fixedScaleSelector, const FXCurveRecord* colourSlots, tl_float32 baseScaleX,
                               tl_float32 baseScaleY, tl_float32 baseColorR, tl_float32 baseColorG,
                               tl_float32 baseColorB, tl_float32 baseColorA, tl_float32 cameraX, tl_float32 cameraY,
                               tl_float32 cameraZ);
void QfxBuildQuadLineVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                               const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                               const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                               const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                               const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                               tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                               tl_int32 fixedScaleSelector, const FXCurveRecord* colourSlots, tl_float32 baseScaleX,
                               tl_float32 baseScaleY, tl_float32 baseColorR, tl_float32 baseColorG,
                               tl_float32 baseColorB, tl_float32 baseColorA, tl_float32 cameraX, tl_float32 cameraY,
                               tl_float32 cameraZ);

// scaleSlots: initial and current length; colourSlots as for the quad line.
void QfxBuildLineVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                           const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                           const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                           const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                           const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                           const FXCurveRecord* colourSlots, tl_float32 baseScale, tl_float32 baseColorR,
                           tl_float32 baseColorG, tl_float32 baseColorB, tl_float32 baseColorA);
void QfxBuildLineVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                           const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                           const tl_uint32* appearSeed, const tl_float32* lvx, const tl_float32* lvy,
                           const tl_float32* lvz, const FXExternalValues* context, tl_float32 currentTick,
                           const tl_float32 (*particleToWorldMat)[4], tl_float32 lifeSpanRateMin,
                           tl_float32 lifeSpanRateRange, const FXCurveRecord* scaleSlots,
                           const FXCurveRecord* colourSlots, tl_float32 baseScale, tl_float32 baseColorR,
                           tl_float32 baseColorG, tl_float32 baseColorB, tl_float32 baseColorA);

// sizeSlots: initial and current size; colourSlots: initial then current red, green,
// blue, alpha.
void QfxBuildPointSpriteVertices4(void* vertices, tl_uint32 groupCount, const tl_float32* spx, const tl_float32* spy,
                                  const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                                  const tl_uint32* appearSeed, const FXExternalValues* context,
                                  tl_float32 currentTick, const tl_float32 (*particleToWorldMat)[4],
                                  tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange,
                                  const FXCurveRecord* sizeSlots, const FXCurveRecord* colourSlots,
                                  tl_float32 baseScale, tl_float32 baseColorR, tl_float32 baseColorG,
                                  tl_float32 baseColorB, tl_float32 baseColorA);
void QfxBuildPointSpriteVertices1(void* vertices, tl_uint32 count, const tl_float32* spx, const tl_float32* spy,
                                  const tl_float32* spz, const tl_float32* birthTick, const tl_uint32* lifeSeed,
                                  const tl_uint32* appearSeed, const FXExternalValues* context,
                                  tl_float32 currentTick, const tl_float32 (*particleToWorldMat)[4],
                                  tl_float32 lifeSpanRateMin, tl_float32 lifeSpanRateRange,
                                  const FXCurveRecord* sizeSlots, const FXCurveRecord* colourSlots,
                                  tl_float32 baseScale, tl_float32 baseColorR, tl_float32 baseColorG,
                                  tl_float32 baseColorB, tl_float32 baseColorA);

}  // namespace QFX
