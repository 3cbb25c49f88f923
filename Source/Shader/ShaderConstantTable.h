// For the members' sources: building their value tables and passing values to the base.
#pragma once

#include <cstddef>

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderConstantEntity.h"

// One table row: the field of the member's Values, its kind, its register count and its
// first vertex and pixel register (-1: none).
#define GW_VALUE(S, field, kind, registers, vertex, pixel)                                                 \
  {static_cast<tl_uint16>(offsetof(S::Values, field) / 4), ::NS_ZARN::ConstantKind::kind, registers, vertex, \
   pixel}

namespace NS_ZARN::constant_table {

inline const tl_float32* F(const Mtx44& m) { return &m.m[0][0]; }
inline const tl_float32* F(const Mtx34& m) { return &m.m[0][0]; }
inline const tl_float32* F(const Vec4& v) { return &v.x; }

template <tl_uint32 N>
constexpr tl_uint32 Count(const ConstantValue (&)[N]) {
  return N;
}

inline tl_float32* Base(void* values) { return static_cast<tl_float32*>(values); }

}  // namespace NS_ZARN::constant_table
