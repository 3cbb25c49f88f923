// What the effect draw layer asks of the graphics resources: texture entities by effect
// texture number, shader sets by draw kind, the masks and blend kind of an appearance,
// the depth and screen textures and the shared meshes. The binding implements it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

class FXGraphicsResourceManager {
 public:
  virtual ~FXGraphicsResourceManager();
  virtual tl_uint32 GetTexture(tl_uint32 number) = 0;
  virtual tl_uint32 GetShaderSet(tl_int32 kind) = 0;
  virtual tl_uint32 GetGroupMask(tl_int32 index) = 0;
  virtual tl_uint32 GetStageMask(tl_int32 blendMode, tl_int32 stage) = 0;
  virtual tl_uint32 GetDefaultStageMask(tl_int32 index) = 0;
  virtual tl_int32 GetBlendKind(tl_int32 blendMode, tl_int32 stage) = 0;
};

}  // namespace QFX
