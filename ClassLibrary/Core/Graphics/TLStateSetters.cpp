/*
 * Turns an engine state number and value into a Direct3D 9 device call through two arrays of
 * function pointers. Each active entry is a template instance with its Direct3D state and its
 * translator fixed at compile time, so a caller picks the entry by state number and passes the
 * device and the raw engine value. The value goes through a lookup table or passes unchanged, and
 * the device's HRESULT comes back. Nothing is cached or remembered between calls. The position of
 * an entry in either array is its meaning, so entries must not be moved or dropped.
 */
#include "ClassLibrary/Core/Graphics/TLStateSetters.h"

#include "Platform/D3D9/D3D9.h"

namespace TLGR {

namespace {

// No mode named in the tables below has this value, so it cannot be mistaken for a real one.
constexpr tl_uint32 kNone = 0x7FFFFFFF;

// The member is public and the type has no constructor because the tables serve as template
// arguments, which the language allows only for class types built this way.
template <tl_uint32 N>
struct ValueTable {
  tl_uint32 values[N];
  // The bound check makes the call valid for any input: kCull(1) gives D3DCULL_CW, while kCull(3)
  // is past the end and gives kNone.
  tl_uint32 operator()(tl_uint32 v) const { return v < N ? values[v] : kNone; }
};

constexpr ValueTable<3> kCull = {{D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW}};
constexpr ValueTable<3> kFill = {{D3DFILL_POINT, D3DFILL_WIREFRAME, D3DFILL_SOLID}};
constexpr ValueTable<2> kShade = {{D3DSHADE_FLAT, D3DSHADE_GOURAUD}};
// The engine's order matches Direct3D's here, shifted by one: engine 3 becomes D3DCMP_LESSEQUAL,
// which is 4.
constexpr ValueTable<8> kCompare = {{D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER,
                                     D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS}};
// The order differs from Direct3D's, so adding one would be wrong: engine 3 is D3DSTENCILOP_INVERT
// (6), and engine 4 is D3DSTENCILOP_INCRSAT (4).
constexpr ValueTable<8> kStencilOp = {{D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE,
                                       D3DSTENCILOP_INVERT, D3DSTENCILOP_INCRSAT, D3DSTENCILOP_DECRSAT,
                                       D3DSTENCILOP_INCR, D3DSTENCILOP_DECR}};
constexpr ValueTable<5> kBlendOp = {{D3DBLENDOP_ADD, D3DBLENDOP_SUBTRACT, D3DBLENDOP_REVSUBTRACT, D3DBLENDOP_MIN,
                                     D3DBLENDOP_MAX}};
// Values 0 to 10 are Direct3D's less one, but 11 jumps to D3DBLEND_BLENDFACTOR (14) and 12 to
// D3DBLEND_INVBLENDFACTOR (15). Values 13 and 14 are inside the table yet translate to kNone, just
// as 15 and above do.
constexpr ValueTable<15> kBlend = {{D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
                                    D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,
                                    D3DBLEND_INVDESTALPHA, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR,
                                    D3DBLEND_SRCALPHASAT, D3DBLEND_BLENDFACTOR, D3DBLEND_INVBLENDFACTOR, kNone,
                                    kNone}};
constexpr ValueTable<5> kAddress = {{D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP, D3DTADDRESS_BORDER,
                                     D3DTADDRESS_MIRRORONCE}};
// Values 0 to 3 equal Direct3D's own numbers; engine 4 becomes D3DTEXF_GAUSSIANQUAD, which is 7.
constexpr ValueTable<7> kFilter = {{D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC,
                                    D3DTEXF_GAUSSIANQUAD, kNone, kNone}};

// For states whose engine value already has Direct3D's form: switches, masks, references and
// colours. Float states such as point size and depth bias also pass here, so the caller supplies
// the bits of the float: 1.0f is 0x3F800000.
constexpr tl_uint32 Raw(tl_uint32 v) { return v; }

// With state and translator as template parameters, every instance has the plain signature of
// TLRenderStateSetter and fits the array. A value without a translation still reaches the device,
// as kNone.
template <D3DRENDERSTATETYPE State, auto Translate>
HRESULT SetState(IDirect3DDevice9* device, tl_uint32 value) {
  return device->SetRenderState(State, Translate(value));
}

template <D3DSAMPLERSTATETYPE State, auto Translate>
HRESULT SetSampler(IDirect3DDevice9* device, tl_uint32 sampler, tl_uint32 value) {
  return device->SetSamplerState(sampler, State, Translate(value));
}

// These report success, so a caller cannot tell from the result that nothing was set. They also
// fill the gaps in the arrays, which lets a caller call an entry without a null test.
HRESULT DxNoRenderState(IDirect3DDevice9*, tl_uint32) { return S_OK; }
HRESULT DxNoSamplerState(IDirect3DDevice9*, tl_uint32, tl_uint32) { return S_OK; }

constexpr auto kRaw = Raw;

}  // namespace

tl_uint32 TLTranslateStencilOp(tl_uint32 value) { return kStencilOp(value); }
tl_uint32 TLTranslateBlend(tl_uint32 value) { return kBlend(value); }
tl_uint32 TLTranslateFilter(tl_uint32 value) { return kFilter(value); }

#define GW_RS(state, table) SetState<state, table>
// Entry 5 called with value 3, for example, runs SetRenderState(D3DRS_ALPHAFUNC,
// D3DCMP_LESSEQUAL). A list that is too short still compiles and leaves null pointers at its end,
// so keep the number of entries equal to kTLRenderStateCount.
const TLRenderStateSetter RenderStateSetterTable[kTLRenderStateCount] = {
    /* 0 */ GW_RS(D3DRS_CULLMODE, kCull),
    GW_RS(D3DRS_FILLMODE, kFill),
    GW_RS(D3DRS_SHADEMODE, kShade),
    GW_RS(D3DRS_ALPHATESTENABLE, kRaw),
    GW_RS(D3DRS_ALPHAREF, kRaw),
    /* 5 */ GW_RS(D3DRS_ALPHAFUNC, kCompare),
    GW_RS(D3DRS_ZENABLE, kRaw),
    GW_RS(D3DRS_ZFUNC, kCompare),
    GW_RS(D3DRS_ZWRITEENABLE, kRaw),
    GW_RS(D3DRS_STENCILENABLE, kRaw),
    /* 10 */ GW_RS(D3DRS_TWOSIDEDSTENCILMODE, kRaw),
    GW_RS(D3DRS_STENCILFUNC, kCompare),
    GW_RS(D3DRS_STENCILREF, kRaw),
    GW_RS(D3DRS_STENCILMASK, kRaw),
    GW_RS(D3DRS_STENCILWRITEMASK, kRaw),
    /* 15 */ GW_RS(D3DRS_STENCILFAIL, kStencilOp),
    GW_RS(D3DRS_STENCILZFAIL, kStencilOp),
    GW_RS(D3DRS_STENCILPASS, kStencilOp),
    GW_RS(D3DRS_CCW_STENCILFUNC, kCompare),
    DxNoRenderState,
    /* 20 */ DxNoRenderState,
    DxNoRenderState,
    GW_RS(D3DRS_CCW_STENCILFAIL, kStencilOp),
    GW_RS(D3DRS_CCW_STENCILZFAIL, kStencilOp),
    GW_RS(D3DRS_CCW_STENCILPASS, kStencilOp),
    /* 25 */ GW_RS(D3DRS_ALPHABLENDENABLE, kRaw),
    GW_RS(D3DRS_SEPARATEALPHABLENDENABLE, kRaw),
    GW_RS(D3DRS_BLENDOP, kBlendOp),
    GW_RS(D3DRS_BLENDFACTOR, kRaw),
    GW_RS(D3DRS_SRCBLEND, kBlend),
    /* 30 */ GW_RS(D3DRS_DESTBLEND, kBlend),
    GW_RS(D3DRS_SRCBLENDALPHA, kBlend),
    GW_RS(D3DRS_DESTBLENDALPHA, kBlend),
    GW_RS(D3DRS_BLENDOPALPHA, kBlendOp),
    DxNoRenderState,
    /* 35 */ DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    /* 40 */ DxNoRenderState,
    GW_RS(D3DRS_CLIPPLANEENABLE, kRaw),
    GW_RS(D3DRS_POINTSPRITEENABLE, kRaw),
    GW_RS(D3DRS_POINTSIZE, kRaw),
    GW_RS(D3DRS_POINTSIZE_MIN, kRaw),
    /* 45 */ GW_RS(D3DRS_POINTSIZE_MAX, kRaw),
    DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    /* 50 */ GW_RS(D3DRS_MULTISAMPLEANTIALIAS, kRaw),
    GW_RS(D3DRS_MULTISAMPLEMASK, kRaw),
    DxNoRenderState,
    DxNoRenderState,
    GW_RS(D3DRS_SCISSORTESTENABLE, kRaw),
    /* 55 */ GW_RS(D3DRS_SLOPESCALEDEPTHBIAS, kRaw),
    GW_RS(D3DRS_DEPTHBIAS, kRaw),
    GW_RS(D3DRS_COLORWRITEENABLE, kRaw),
    GW_RS(D3DRS_COLORWRITEENABLE1, kRaw),
    GW_RS(D3DRS_COLORWRITEENABLE2, kRaw),
    /* 60 */ GW_RS(D3DRS_COLORWRITEENABLE3, kRaw),
    /* 61..86 */
    DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState, DxNoRenderState,
    DxNoRenderState, DxNoRenderState};
#undef GW_RS

#define GW_SS(state, table) SetSampler<state, table>
// Same rule as the render states: the index is the engine's number, so the entries that do nothing
// at 9 and from 11 on hold their places. The sampler number goes to the device unchanged; only the
// value is translated.
const TLSamplerStateSetter SamplerStateSetterTable[kTLSamplerStateCount] = {
    GW_SS(D3DSAMP_ADDRESSU, kAddress),      GW_SS(D3DSAMP_ADDRESSV, kAddress),
    GW_SS(D3DSAMP_ADDRESSW, kAddress),      GW_SS(D3DSAMP_BORDERCOLOR, kRaw),
    GW_SS(D3DSAMP_MAGFILTER, kFilter),      GW_SS(D3DSAMP_MINFILTER, kFilter),
    GW_SS(D3DSAMP_MIPFILTER, kFilter),      GW_SS(D3DSAMP_MIPMAPLODBIAS, kRaw),
    GW_SS(D3DSAMP_MAXMIPLEVEL, kRaw),       DxNoSamplerState,
    GW_SS(D3DSAMP_MAXANISOTROPY, kRaw),     DxNoSamplerState,
    DxNoSamplerState, DxNoSamplerState, DxNoSamplerState, DxNoSamplerState, DxNoSamplerState,
    DxNoSamplerState, DxNoSamplerState, DxNoSamplerState, DxNoSamplerState, DxNoSamplerState,
    DxNoSamplerState};
#undef GW_SS

}  // namespace TLGR
