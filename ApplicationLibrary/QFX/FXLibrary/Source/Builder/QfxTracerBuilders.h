// The tracer's ribbon builders: two FXBillboardVertex records per logged point (96 bytes
// per entry, entry i at byte 96 i), one on each side of the path, faded towards both
// ends of the log and by the point's age. The facing forms spread the ribbon across the
// direction to the camera, the axis forms along an axis given per entry (stride 1) or
// once for all (stride 0). The four-lane forms take whole groups of four entries, the
// single-lane forms one to three; both write the same bytes for an entry.
//
// The direction of entry i is taken towards entry i + 1, also for the last one: the
// caller keeps one further entry behind the last it hands over. Arrays of the four-lane
// forms are 16-aligned and padded to whole groups.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

void QfxBuildTracerVerticesFacing4(void* vertices, tl_uint32 groupCount, const tl_float32* birthTick,
                                   const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                   const tl_float32* currU, tl_float32 currentTick, tl_float32 cameraX,
                                   tl_float32 cameraY, tl_float32 cameraZ, tl_float32 logLifeSpan,
                                   tl_float32 translucent, tl_float32 radius, tl_float32 currV0, tl_float32 vStep,
                                   tl_float32 currR, tl_float32 currG, tl_float32 currB, tl_float32 currA,
                                   tl_uint32 firstLogNo, tl_uint32 logNum, tl_float32 backwardFadeNum,
                                   tl_float32 forwardFadeNum);

void QfxBuildTracerVerticesAxis4(void* vertices, tl_uint32 groupCount, const tl_float32* birthTick,
                                 const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                 const tl_float32* currU, const tl_float32* axisX, const tl_float32* axisY,
                                 const tl_float32* axisZ, tl_uint32 axisStride, tl_float32 currentTick,
                                 tl_float32 logLifeSpan, tl_float32 translucent, tl_float32 radius,
                                 tl_float32 currV0, tl_float32 vStep, tl_float32 currR, tl_float32 currG,
                                 tl_float32 currB, tl_float32 currA, tl_uint32 firstLogNo, tl_uint32 logNum,
                                 tl_float32 backwardFadeNum, tl_float32 forwardFadeNum);

void QfxBuildTracerVerticesFacing1(void* vertices, tl_uint32 count, const tl_float32* birthTick,
                                   const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                   const tl_float32* currU, tl_float32 currentTick, tl_float32 cameraX,
                                   tl_float32 cameraY, tl_float32 cameraZ, tl_float32 logLifeSpan,
                                   tl_float32 translucent, tl_float32 radius, tl_float32 currV0, tl_float32 vStep,
                                   tl_float32 currR, tl_float32 currG, tl_float32 currB, tl_float32 currA,
                                   tl_uint32 firstLogNo, tl_uint32 logNum, tl_float32 backwardFadeNum,
                                   tl_float32 forwardFadeNum);

// axisStride 1: entry i reads axis i; 0: every entry reads axis 0.
void QfxBuildTracerVerticesAxis1(void* vertices, tl_uint32 count, const tl_float32* birthTick,
                                 const tl_float32* currX, const tl_float32* currY, const tl_float32* currZ,
                                 const tl_float32* currU, const tl_float32* axisX, const tl_float32* axisY,
                                 const tl_float32* axisZ, tl_uint32 axisStride, tl_float32 currentTick,
                                 tl_float32 logLifeSpan, tl_float32 translucent, tl_float32 radius,
                                 tl_float32 currV0, tl_float32 vStep, tl_float32 currR, tl_float32 currG,
                                 tl_float32 currB, tl_float32 currA, tl_uint32 firstLogNo, tl_uint32 logNum,
                                 tl_float32 backwardFadeNum, tl_float32 forwardFadeNum);

}  // namespace QFX
