// The engine render-state and sampler-state numbers the game's draw code sets.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {
namespace rs {

enum : tl_uint32 {
  kCull = 0,
  kFillMode = 1,  // 1 wireframe, 2 solid
  kAlphaTest = 3,
  kAlphaRef = 4,
  kAlphaFunc = 5,
  kZEnable = 6,
  kZFunc = 7,
  kZWrite = 8,
  kBlend = 25,
  kSeparateAlpha = 26,
  kBlendOp = 27,
  kBlendFactor = 28,
  kSrcBlend = 29,
  kDestBlend = 30,
  kClipPlaneEnable = 41,
  kScissorTest = 54,
  kDepthBias = 56,
  kColorWrite = 57,
};

// Sampler states.
enum : tl_uint32 {
  kAddressU = 0,
  kAddressV = 1,
  kAddressW = 2,
  kBorderColor = 3,
  kMagFilter = 4,
  kMinFilter = 5,
  kMipFilter = 6,
  kMaxMipLevel = 8,
  kMaxAnisotropy = 10,
};

}  // namespace rs
}  // namespace NS_ZARN
