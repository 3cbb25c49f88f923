// Shaders from byte code or from source text compiled through D3DX.
#include <cstring>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"

namespace TLGR {

namespace {

// Both tables share one index and GetKind picks the table, so an entry added to one needs its
// partner in the other. Index 4, for example, is ps_2_0 for a pixel shader and vs_2_0 for a vertex
// shader.
constexpr const char* kPixelProfiles[7] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_sw"};
constexpr const char* kVertexProfiles[7] = {"vs_1_1", "", "", "", "vs_2_0", "vs_2_a", "vs_2_sw"};

// The new shader of the kind from the tokens; null when Direct3D refuses them.
IUnknown9* MakeShader(IDirect3DDevice9* device, tl_uint32 kind, const DWORD* tokens) {
  if (kind == kTLKindVertexShader) {
    IDirect3DVertexShader9* shader = nullptr;
    return device->CreateVertexShader(tokens, &shader) >= 0 ? shader : nullptr;
  }
  IDirect3DPixelShader9* shader = nullptr;
  return device->CreatePixelShader(tokens, &shader) >= 0 ? shader : nullptr;
}

}  // namespace

bool TLShader::CreateFromByteCode(const void* byteCode, const void*, const void*, tl_uint32) {
  const tl_uint32 kind = GetKind();
  if (kind != kTLKindVertexShader && kind != kTLKindPixelShader) return false;
  IUnknown9* shader = MakeShader(device_->GetD3DDevice(), kind, static_cast<const DWORD*>(byteCode));
  // The old shader goes even when the new one was refused: object_ is then null and the result
  // false. Compile differs, since it keeps the old shader until a new one exists.
  ReleaseObject();
  object_ = shader;
  return shader != nullptr;
}

bool TLShader::Compile(const char* source, const char* entryPoint, tl_uint32 profileIndex, const void*, const void*,
                       tl_uint32) {
  const tl_uint32 kind = GetKind();
  if (kind != kTLKindVertexShader && kind != kTLKindPixelShader) return false;
  // An index past the table has no profile.
  const char* profile = profileIndex < 7 ? (kind == kTLKindVertexShader ? kVertexProfiles : kPixelProfiles)[profileIndex]
                                         : "";
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // The length leaves out the terminator, and a null source counts as zero characters.
  const UINT length = source ? static_cast<UINT>(std::strlen(source)) : 0;
  bool ok = false;
  if (D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, 0, &code, &errors, nullptr) >= 0 &&
      code) {
    IUnknown9* shader = MakeShader(device_->GetD3DDevice(), kind, static_cast<const DWORD*>(code->GetBufferPointer()));
    if (shader) {
      ReleaseObject();
      object_ = shader;
      ok = true;
    }
  }
  // Direct3D keeps its own copy of the tokens, so the code buffer can go once the shader is made.
  // The error buffer can be filled by warnings on success too, so both are released on either
  // outcome.
  if (code) code->Release();
  if (errors) errors->Release();
  return ok;
}

}  // namespace TLGR
