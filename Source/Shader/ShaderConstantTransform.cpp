/*
 * Each block pairs a private Values struct of plain floats with a table that says which registers
 * every field goes to, and hands both to the base class. A constructor fills the Values with
 * usable defaults, since the base receives only their address. Setters then address a field by its
 * row number in the table plus a float offset, and Change, Differs and Store of the base do the
 * comparing and writing. Row order is therefore a contract between each table and the setters of
 * its class.
 */
#include "Source/Shader/ShaderConstantTransform.h"

#include "Math/MathTypes.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantTable.h"

namespace NS_ZARN {

using namespace constant_table;

// A block needs a line in both lists, matching the header's two declaration lists: the first takes
// the full class name, the second the short name without prefix and suffix.
GW_IMPLEMENT_CONSTANT(ShaderConstant_CameraMtxEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_WorldViewClipMtxEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_LocalWorldMtxEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_LocalWorldMtx_WithPrevEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_ClipPlaneEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_DbgPrimEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_DbgFontEntity)
GW_IMPLEMENT_CONSTANT(ShaderConstant_MenuEntity)
GW_IMPLEMENT_CONSTANT_OPERATION(CameraMtx)
GW_IMPLEMENT_CONSTANT_OPERATION(WorldViewClipMtx)
GW_IMPLEMENT_CONSTANT_OPERATION(LocalWorldMtx)
GW_IMPLEMENT_CONSTANT_OPERATION(LocalWorldMtx_WithPrev)
GW_IMPLEMENT_CONSTANT_OPERATION(ClipPlane)
GW_IMPLEMENT_CONSTANT_OPERATION(DbgPrim)
GW_IMPLEMENT_CONSTANT_OPERATION(DbgFont)
GW_IMPLEMENT_CONSTANT_OPERATION(Menu)

namespace {


using Camera = ShaderConstant_CameraMtxEntity;
const ConstantValue kCamera[] = {GW_VALUE(Camera, cameraWorld, kMatrix44, 4, 4, -1)};

using Clip = ShaderConstant_WorldViewClipMtxEntity;
// One row feeds two register files: the same sixteen floats go to the vertex and the pixel
// registers, so a single Change covers both.
const ConstantValue kClip[] = {GW_VALUE(Clip, viewProjection, kMatrix44, 4, 0, 165)};

using Local = ShaderConstant_LocalWorldMtxEntity;
// 114 registers are 38 matrices of three registers, so the palette ends at VS c121. A change of
// kWorldMatrixCount has to be carried into this number by hand.
const ConstantValue kLocal[] = {GW_VALUE(Local, world, kVectors, 114, 8, -1)};

using WithPrev = ShaderConstant_LocalWorldMtx_WithPrevEntity;
// The setters use rows 0, 1 and 3 of this table; row 2, the pixel vector, is written by the
// constructor alone. Inserting a row before texScroll would redirect SetTexScroll.
const ConstantValue kWithPrev[] = {
    GW_VALUE(WithPrev, world, kVectors, 114, 8, -1),
    GW_VALUE(WithPrev, previous, kVectors, 114, 128, -1),
    GW_VALUE(WithPrev, pixel, kVectors, 1, -1, 100),
    GW_VALUE(WithPrev, texScroll, kVectors, 3, 246, -1),
};

using Planes = ShaderConstant_ClipPlaneEntity;
const ConstantValue kPlanes[] = {GW_VALUE(Planes, planes, kVectors, 6, 249, -1)};

using DbgPrim = ShaderConstant_DbgPrimEntity;
// Rows follow the field order, not the register order: the setters rely on 0 view-projection, 1
// world, 2 camera, 3 and 4 colours.
const ConstantValue kDbgPrim[] = {
    GW_VALUE(DbgPrim, viewProjection, kMatrix44, 4, 0, -1), GW_VALUE(DbgPrim, world, kVectors, 3, 8, -1),
    GW_VALUE(DbgPrim, cameraWorld, kMatrix44, 4, 4, -1),    GW_VALUE(DbgPrim, colorA, kVectors, 1, 12, -1),
    GW_VALUE(DbgPrim, colorB, kVectors, 1, 13, -1),
};

using DbgFont = ShaderConstant_DbgFontEntity;
const ConstantValue kDbgFont[] = {
    GW_VALUE(DbgFont, viewProjection, kMatrix44, 4, 0, -1),
    GW_VALUE(DbgFont, world, kVectors, 3, 8, -1),
};

using Menu = ShaderConstant_MenuEntity;
// VS c4 carries the blend here, while the camera block and the debug-primitive block put the
// camera matrix in c4 to c7.
const ConstantValue kMenu[] = {
    GW_VALUE(Menu, viewProjection, kMatrix44, 4, 0, -1),
    GW_VALUE(Menu, world, kVectors, 3, 8, -1),
    GW_VALUE(Menu, blend, kVectors, 1, 4, 183),
};


}  // namespace

ShaderConstant_CameraMtxEntity::ShaderConstant_CameraMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kCamera, Count(kCamera), Base(&v_)) {
  // v_ is constructed after the base and has no initialiser of its own, so its floats hold nothing
  // meaningful until this body runs.
  ConstantSetIdentity44(v_.cameraWorld);
}

void ShaderConstant_CameraMtxEntity::SetCameraWorld(const Mtx44& m) { Change(0, 0, F(m), 16); }

ShaderConstant_WorldViewClipMtxEntity::ShaderConstant_WorldViewClipMtxEntity(TLHG::HGSystem* owner,
                                                                             tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kClip, Count(kClip), Base(&v_)) {
  ConstantSetIdentity44(v_.viewProjection);
  ConstantSetIdentity44(second_);
}

void ShaderConstant_WorldViewClipMtxEntity::SetViewProjection(const Mtx44& m) { Change(0, 0, F(m), 16); }

void ShaderConstant_WorldViewClipMtxEntity::SetSecondViewProjection(const Mtx44& m) {
  // second_ lies outside Values and has no table row, so a plain copy is enough and no register is
  // affected.
  for (tl_uint32 i = 0; i < 16; ++i) second_[i] = F(m)[i];
}

ShaderConstant_LocalWorldMtxEntity::ShaderConstant_LocalWorldMtxEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kLocal, Count(kLocal), Base(&v_)) {
  // A 3x4 matrix takes 12 floats, so matrix i starts at float 12 * i.
  for (tl_uint32 i = 0; i < kWorldMatrixCount; ++i) ConstantSetIdentity34(v_.world + i * 12);
}

void ShaderConstant_LocalWorldMtxEntity::SetWorldMatrix(tl_uint32 index, const Mtx34& m) {
  if (!IndexInRange("ShaderConstant_LocalWorldMtxEntity::SetWorldMatrix", index, kWorldMatrixCount)) return;
  // The offset is in floats: index 2 writes floats 24 to 35, which are VS c14 to c16.
  Change(0, index * 12, F(m), 12);
}

ShaderConstant_LocalWorldMtx_WithPrevEntity::ShaderConstant_LocalWorldMtx_WithPrevEntity(TLHG::HGSystem* owner,
                                                                                         tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kWithPrev, Count(kWithPrev), Base(&v_)) {
  for (tl_uint32 i = 0; i < kWorldMatrixCount; ++i) {
    ConstantSetIdentity34(v_.world + i * 12);
    ConstantSetIdentity34(v_.previous + i * 12);
  }
  ConstantSet4(v_.pixel, 1.0f, 1.0f, 1.0f, 1.0f);
  for (tl_float32& f : v_.texScroll) f = 0.0f;
}

void ShaderConstant_LocalWorldMtx_WithPrevEntity::SetWorldMatrix(tl_uint32 index, const Mtx34& m) {
  if (!IndexInRange("ShaderConstant_LocalWorldMtx_WithPrevEntity::SetWorldMatrix", index, kWorldMatrixCount)) return;
  Change(0, index * 12, F(m), 12);
}

void ShaderConstant_LocalWorldMtx_WithPrevEntity::SetPrevWorldMatrix(tl_uint32 index, const Mtx34& m) {
  if (!IndexInRange("ShaderConstant_LocalWorldMtx_WithPrevEntity::SetPrevWorldMatrix", index, kWorldMatrixCount)) {
    return;
  }
  // Row 1 is the previous palette: index 37 writes floats 444 to 455, which end at VS c241.
  Change(1, index * 12, F(m), 12);
}

void ShaderConstant_LocalWorldMtx_WithPrevEntity::SetTexScroll(tl_uint32 index, const Vec4& v) {
  // The check keeps the write inside the 12 floats of texScroll; index 2 is the last, floats 8 to
  // 11 in VS c248.
  if (index >= 3) return;
  Change(3, index * 4, F(v), 4);
}

ShaderConstant_ClipPlaneEntity::ShaderConstant_ClipPlaneEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kPlanes, Count(kPlanes), Base(&v_)) {
  for (tl_float32& f : v_.planes) f = 0.0f;
}

void ShaderConstant_ClipPlaneEntity::SetPlane0(const Vec4& plane) { Change(0, 0, F(plane), 4); }

ShaderConstant_DbgPrimEntity::ShaderConstant_DbgPrimEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kDbgPrim, Count(kDbgPrim), Base(&v_)) {
  ConstantSetIdentity44(v_.viewProjection);
  ConstantSetIdentity34(v_.world);
  ConstantSetIdentity44(v_.cameraWorld);
  ConstantSet4(v_.colorA, 1.0f, 1.0f, 1.0f, 1.0f);
  ConstantSet4(v_.colorB, 1.0f, 1.0f, 1.0f, 1.0f);
}

void ShaderConstant_DbgPrimEntity::SetMatrix44(const Mtx44& m) { Change(0, 0, F(m), 16); }
void ShaderConstant_DbgPrimEntity::SetWorldMatrix(const Mtx34& m) { Change(1, 0, F(m), 12); }
void ShaderConstant_DbgPrimEntity::SetCameraMatrix(const Mtx44& m) { Change(2, 0, F(m), 16); }

void ShaderConstant_DbgPrimEntity::SetColors(const Vec4& a, const Vec4& b) {
  // Both rows are compared before either is stored, so the two colours are written as a pair or
  // not at all.
  if (!Differs(3, 0, F(a), 4) && !Differs(4, 0, F(b), 4)) return;
  Store(3, 0, F(a), 4);
  Store(4, 0, F(b), 4);
}

ShaderConstant_DbgFontEntity::ShaderConstant_DbgFontEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kDbgFont, Count(kDbgFont), Base(&v_)) {
  ConstantSetIdentity44(v_.viewProjection);
  ConstantSetIdentity34(v_.world);
}

void ShaderConstant_DbgFontEntity::SetMatrix44(const Mtx44& m) { Change(0, 0, F(m), 16); }
void ShaderConstant_DbgFontEntity::SetWorldMatrix(const Mtx34& m) { Change(1, 0, F(m), 12); }

ShaderConstant_MenuEntity::ShaderConstant_MenuEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : ZarnShaderConstantEntity(owner, handle, kMenu, Count(kMenu), Base(&v_)) {
  ConstantSetIdentity44(v_.viewProjection);
  ConstantSetIdentity34(v_.world);
  // These are the values SetBlend builds from a = 0 and b = 1, so that call on a new block returns
  // without storing.
  ConstantSet4(v_.blend, 0.0f, 1.0f, 1.0f, 0.0f);
}

void ShaderConstant_MenuEntity::SetMatrix44(const Mtx44& m) { Change(0, 0, F(m), 16); }
void ShaderConstant_MenuEntity::SetWorldMatrix(const Mtx34& m) { Change(1, 0, F(m), 12); }

void ShaderConstant_MenuEntity::SetBlend(tl_float32 a, tl_float32 b) {
  // Only components 0 and 2 are compared because the second is derived from a and the fourth is
  // constant.
  if (v_.blend[0] == a && v_.blend[2] == b) return;
  // The subtraction is done in double and then narrowed. For a = 0.8 and b = 0.5 the vector is
  // (0.8, 0.2, 0.5, 0).
  const tl_float32 vector[4] = {a, static_cast<tl_float32>(1.0 - static_cast<double>(a)), b, 0.0f};
  Store(2, 0, vector, 4);
}

}  // namespace NS_ZARN
