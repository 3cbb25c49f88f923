// The bone matrices of one model: one 4x4 matrix (row vectors) per model bone and the
// space they are in.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

struct MdlMtx {
  enum : tl_int32 { kModeNone = 0, kModeModel = 1, kModeWorld = 2 };

  tl_int32 boneCount = 0;
  Mtx44* bones = nullptr;  // boneCount matrices, owned by the model
  tl_int32 mode = kModeNone;
};

}  // namespace NS_ZARN
