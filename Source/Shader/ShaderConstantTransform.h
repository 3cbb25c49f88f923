// The transform and 2D-drawing constant blocks: camera world, view-projection, the bone
// palette (with the previous frame's palette for the velocity pass), the clip planes and
// the small blocks of the debug-primitive, debug-font and menu shaders. 4x4 matrices go
// out transposed (four registers), 3x4 matrices as stored (three registers). None of
// them resets anything per frame.
#pragma once

#include "Source/Shader/ShaderConstantEntity.h"

namespace NS_ZARN {

constexpr tl_uint32 kWorldMatrixCount = 38;

// VS c4-c7.
class ShaderConstant_CameraMtxEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_CameraMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetCameraWorld(const Mtx44& m);

  struct Values {
    tl_float32 cameraWorld[16];
  };

 private:
  Values v_;
};

// VS c0-c3 and the same matrix in PS c165-c168; a second view-projection that is only
// kept.
class ShaderConstant_WorldViewClipMtxEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_WorldViewClipMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetViewProjection(const Mtx44& m);
  void SetSecondViewProjection(const Mtx44& m);
  const tl_float32* GetSecondViewProjection() const { return second_; }

  struct Values {
    tl_float32 viewProjection[16];
  };

 private:
  Values v_;
  tl_float32 second_[16];
};

// 38 3x4 world matrices, matrix i in VS c(8+3i)..c(10+3i).
class ShaderConstant_LocalWorldMtxEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_LocalWorldMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetWorldMatrix(tl_uint32 index, const Mtx34& m);

  struct Values {
    tl_float32 world[kWorldMatrixCount * 12];
  };

 private:
  Values v_;
};

// The palette and the previous frame's palette (VS c128-c241), PS c100 fixed at
// (1, 1, 1, 1), and three texture-scroll vectors in VS c246-c248.
class ShaderConstant_LocalWorldMtx_WithPrevEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_LocalWorldMtx_WithPrevEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetWorldMatrix(tl_uint32 index, const Mtx34& m);
  void SetPrevWorldMatrix(tl_uint32 index, const Mtx34& m);
  // Index 3 or more is ignored.
  void SetTexScroll(tl_uint32 index, const Vec4& v);

  struct Values {
    tl_float32 world[kWorldMatrixCount * 12];
    tl_float32 previous[kWorldMatrixCount * 12];
    tl_float32 pixel[4];
    tl_float32 texScroll[3 * 4];
  };

 private:
  Values v_;
};

// Six user clip planes in VS c249-c254; only plane 0 has a setter.
class ShaderConstant_ClipPlaneEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_ClipPlaneEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetPlane0(const Vec4& plane);

  struct Values {
    tl_float32 planes[6 * 4];
  };

 private:
  Values v_;
};

class ShaderConstant_DbgPrimEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_DbgPrimEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  void SetCameraMatrix(const Mtx44& m);
  void SetWorldMatrix(const Mtx34& m);
  // Both colours when either differs.
  void SetColors(const Vec4& a, const Vec4& b);

  struct Values {
    tl_float32 viewProjection[16];
    tl_float32 world[12];
    tl_float32 cameraWorld[16];
    tl_float32 colorA[4];
    tl_float32 colorB[4];
  };

 private:
  Values v_;
};

class ShaderConstant_DbgFontEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_DbgFontEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  void SetWorldMatrix(const Mtx34& m);

  struct Values {
    tl_float32 viewProjection[16];
    tl_float32 world[12];
  };

 private:
  Values v_;
};

// The blend (a, b) goes out as (a, 1 - a, b, 0) to VS c4 and PS c183.
class ShaderConstant_MenuEntity : public ZarnShaderConstantEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ShaderConstant_MenuEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  void SetMatrix44(const Mtx44& m);
  // The view-projection of the menu and sprite programs (c0 to c3).
  void SetViewProjection(const Mtx44& m) { SetMatrix44(m); }
  void SetWorldMatrix(const Mtx34& m);
  void SetBlend(tl_float32 a, tl_float32 b);

  struct Values {
    tl_float32 viewProjection[16];
    tl_float32 world[12];
    tl_float32 blend[4];
  };

 private:
  Values v_;
};

GW_DECLARE_CONSTANT_SEED(ShaderConstant_CameraMtxEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_WorldViewClipMtxEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_LocalWorldMtxEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_LocalWorldMtx_WithPrevEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_ClipPlaneEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_DbgPrimEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_DbgFontEntity);
GW_DECLARE_CONSTANT_SEED(ShaderConstant_MenuEntity);
GW_DECLARE_CONSTANT_OPERATION(CameraMtx);
GW_DECLARE_CONSTANT_OPERATION(WorldViewClipMtx);
GW_DECLARE_CONSTANT_OPERATION(LocalWorldMtx);
GW_DECLARE_CONSTANT_OPERATION(LocalWorldMtx_WithPrev);
GW_DECLARE_CONSTANT_OPERATION(ClipPlane);
GW_DECLARE_CONSTANT_OPERATION(DbgPrim);
GW_DECLARE_CONSTANT_OPERATION(DbgFont);
GW_DECLARE_CONSTANT_OPERATION(Menu);

}  // namespace NS_ZARN
