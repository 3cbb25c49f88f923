// The block builder the three cluster movements share.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"

namespace QFX {

// The kind's fixed part with its slots (gravity, speed change and its scale; the sway
// angle; the follow ratio) and values; null for a null list, a slot without a block
// form or a failed allocation. A written size that differs from the computed one panics
// with the kind's source path and line.
FXClusterPart* QfxBuildMovementBlock(tl_int32 typeCode, tl_uint32 fixedBytes, const char* source, tl_int32 line,
                                     FXParamSet* list, TLKR::TLAllocator* heap);

}  // namespace QFX
