// One small setter per engine render state and sampler state: each translates the
// engine value through its state's table (cull, fill, shade, compare, stencil
// operation, blend factor, blend operation, address mode, filter) and sets the
// Direct3D state. States without a Direct3D counterpart have a setter that does
// nothing. The tables are indexed by the engine's state numbers.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class IDirect3DDevice9;
typedef std::int32_t HRESULT;

namespace TLGR {

constexpr tl_uint32 kTLRenderStateCount = 87;
constexpr tl_uint32 kTLSamplerStateCount = 23;
constexpr tl_uint32 kTLSamplerCount = 20;

typedef HRESULT (*TLRenderStateSetter)(IDirect3DDevice9* device, tl_uint32 value);
typedef HRESULT (*TLSamplerStateSetter)(IDirect3DDevice9* device, tl_uint32 sampler, tl_uint32 value);

extern const TLRenderStateSetter RenderStateSetterTable[kTLRenderStateCount];
extern const TLSamplerStateSetter SamplerStateSetterTable[kTLSamplerStateCount];

// The value tables (engine value -> Direct3D value; 0x7FFFFFFF where the engine value
// has no Direct3D counterpart). A value outside the table passes as 0x7FFFFFFF.
tl_uint32 TLTranslateStencilOp(tl_uint32 value);
tl_uint32 TLTranslateBlend(tl_uint32 value);
tl_uint32 TLTranslateFilter(tl_uint32 value);

}  // namespace TLGR
