// The draw context: what every draw entity of a plan run draws through. It binds render
// targets, vertex data, shader sets and textures by entity handle and touches the
// device only when a handle changes; it resolves a shader set per draw stage into a
// shader context, a vertex shader, a pixel shader and a declaration; and it keeps the
// shader-constant set: shadow copies of the vertex and pixel constant registers into
// which constant entities write, uploaded register run by register run before a draw.
// One context lives for one plan run, on the graphics thread; its destruction puts the
// device's default bindings back.
//
// Register masks are eight 32-bit words; register r is bit 31 - (r mod 32) of word
// r / 32, so the first register of a word is its top bit.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLGR {
class TLDrawDevice;
class TLSurface;
class TLVertexDeclaration;
}  // namespace TLGR

namespace TLHG {

class HGEntity;
class HGSystem;
class HGShaderConstantEntity;
class HGShaderContextEntity;
class HGVertexShaderEntity;
class HGFragmentShaderEntity;

constexpr tl_uint32 kHGConstantRegisters = 256;
constexpr tl_uint32 kHGMaskWords = 8;
constexpr tl_uint32 kHGTextureSlots = 20;

// Sets the bits of registers first .. first + count - 1 (registers past 255 are ignored).
void HGSetBitRange(tl_uint32 mask[kHGMaskWords], tl_uint32 first, tl_uint32 count);
inline bool HGTestBit(const tl_uint32 mask[kHGMaskWords], tl_uint32 r) {
  return (mask[r >> 5] >> (31 - (r & 31)) & 1u) != 0;
}

// One register bank: registers written since their upload (dirty), registers that the
// constant entities attached since the last change of shader context supply (covered),
// and the values.
struct HGShaderConstantBank {
  tl_uint32 dirty[kHGMaskWords];
  tl_uint32 covered[kHGMaskWords];
  tl_float32 registers[kHGConstantRegisters][4];
};

// The context's constant set: the attached constant entities (a list through the
// entities), the shader entities bound with the shader context, and the two banks.
struct HGShaderConstantSet {
  HGSystem* system;
  HGShaderConstantEntity* head;
  HGVertexShaderEntity* vertexShader;
  HGFragmentShaderEntity* pixelShader;
  HGShaderConstantBank vertex;
  HGShaderConstantBank pixel;

  // Everything to zero, the system kept.
  void Zero(HGSystem* owner);
  // Copies count registers from first into a bank and marks them dirty.
  void WriteVertex(tl_uint32 first, const tl_float32 (*values)[4], tl_uint32 count);
  void WritePixel(tl_uint32 first, const tl_float32 (*values)[4], tl_uint32 count);
};

// True when two constant entities share a bit in their vertex masks, either further
// mask or their pixel masks.
bool HGConstantMasksIntersect(const HGShaderConstantEntity* a, const HGShaderConstantEntity* b);

// Binds a shader context to a draw context: the context learns its draw context, both
// covered masks of the set are cleared, then the context's Apply runs with the set.
void BindShaderContext(HGShaderConstantSet* set, HGShaderContextEntity* context, class HGDrawContext* drawContext);

// Upload of one bank: every run of registers that are both dirty and covered goes out
// in one call (runs continue across words), those bits leave the dirty mask; a dirty
// register that nothing covers stays dirty. upload(start, values, count) per run.
template <class Upload>
void HGUploadDirtyRuns(HGShaderConstantBank* bank, Upload&& upload) {
  tl_int32 runStart = -1;
  tl_uint32 runLength = 0;
  for (tl_uint32 i = 0; i < kHGMaskWords; ++i) {
    const tl_uint32 pending = bank->dirty[i] & bank->covered[i];
    if (pending == 0) {
      if (runStart >= 0) upload(static_cast<tl_uint32>(runStart), bank->registers[runStart], runLength);
      runStart = -1;
      continue;
    }
    bank->dirty[i] &= ~bank->covered[i];
    for (tl_int32 j = 31; j >= 0; --j) {
      if (pending >> j & 1u) {
        if (runStart < 0) {
          runStart = static_cast<tl_int32>(i * 32 + (31 - j));
          runLength = 0;
        }
        ++runLength;
      } else if (runStart >= 0) {
        upload(static_cast<tl_uint32>(runStart), bank->registers[runStart], runLength);
        runStart = -1;
      }
    }
  }
  if (runStart >= 0) upload(static_cast<tl_uint32>(runStart), bank->registers[runStart], runLength);
}

// A rectangle with a depth range (left, top, right, bottom, minimum and maximum Z).
struct HGViewportRect {
  tl_int32 left;
  tl_int32 top;
  tl_int32 right;
  tl_int32 bottom;
  tl_float32 minZ;
  tl_float32 maxZ;
};

class HGDrawContext {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawContext(TLGR::TLDrawDevice* device, HGSystem* system);
  virtual ~HGDrawContext();
  HGDrawContext(const HGDrawContext&) = delete;
  HGDrawContext& operator=(const HGDrawContext&) = delete;

  // Render states by the current stage index (0, 4, 8, 16 and 24 set some; others none).
  virtual void BeginDrawStage();

  // Binds the surfaces of four colour-target handles and a depth handle (0: none).
  void SetSurfaces(const tl_uint32 colour[4], tl_uint32 depth);
  // Ends the use of the stored targets and binds the device's defaults again.
  void RestoreSurfaces();
  void SetVertexEntity(tl_uint32 handle);
  void SetShaderSet(tl_uint32 handle);
  void SetCamera(tl_uint32 handle);
  void AttachConstants(HGShaderConstantEntity* object);
  // Before a draw: the shader context's per-draw hook, then the dirty covered registers
  // of the bank of each bound shader.
  void CommitShaderConstants();
  // With bit 0 of flags: clears target, depth and stencil.
  void ClearWithColor(tl_uint32 flags, const tl_float32 colour[4], tl_float32 depth, tl_uint32 stencil);

  // Binds the texture of a texture entity to an engine sampler slot (0..19); the same
  // handle again costs nothing; 0 unbinds.
  void SetTexture(tl_uint32 handle, tl_uint32 slot);
  // The handle last bound to the slot (0 for none or a slot past the last).
  tl_uint32 GetTextureHandle(tl_uint32 slot) const { return slot < kHGTextureSlots ? textureHandles_[slot] : 0; }
  void SetSamplerState(tl_uint32 slot, tl_uint32 state, tl_uint32 value);
  void SetRenderState(tl_uint32 state, tl_uint32 value);
  void GetViewportRect(HGViewportRect* out);
  void SetViewportRect(const HGViewportRect& rect);
  // Draws from the caller's memory after committing the constants; true when the device
  // took the draw.
  bool DrawPrimitiveUP(tl_uint32 type, tl_uint32 vertexCount, const void* vertices, tl_uint32 stride);
  bool DrawIndexedPrimitiveUP(tl_uint32 type, tl_uint32 highestIndex, tl_uint32 indexCount, const tl_uint16* indices,
                              const void* vertices, tl_uint32 stride);

  HGSystem* GetSystem() const { return system_; }
  TLGR::TLDrawDevice* GetDrawDevice() const { return device_; }
  HGShaderConstantSet* GetConstantSet() { return &constants_; }

  // The camera node sets these before BeginDrawStage.
  tl_int32 stageIndex = -1;
  tl_uint32 stageMask = 0;
  tl_uint32 groupMask = 0xFFFFFFFFu;

  tl_uint32 GetColourTargetHandle(tl_uint32 i) const { return colourHandles_[i]; }
  tl_uint32 GetDepthTargetHandle() const { return depthHandle_; }
  tl_uint32 GetCameraHandle() const { return cameraHandle_; }
  HGEntity* GetCamera() const { return camera_; }
  // Set by the game's scene collector while the frame's depth comes from a resolve (the
  // multisampled frame): the depth-of-field passes then sample its copy, not the plain
  // depth colour.
  bool IsDepthResolve() const { return depthResolve_; }
  void SetDepthResolve(bool on) { depthResolve_ = on; }
  tl_uint32 GetShaderSetHandle() const { return shaderSetHandle_; }
  tl_uint32 GetVertexEntityHandle() const { return vertexHandle_; }
  HGShaderContextEntity* GetShaderContext() const { return shaderContext_; }
  HGVertexShaderEntity* GetVertexShaderEntity() const { return vertexShader_; }
  HGFragmentShaderEntity* GetPixelShaderEntity() const { return pixelShader_; }

 private:
  HGEntity* Find(tl_uint32 handle) const;
  void DetachShaderContext();
  void BindDefaultTargets();
  void DetachAllConstants();

  HGSystem* system_;
  TLGR::TLDrawDevice* device_;
  tl_uint32 colourHandles_[4] = {};
  tl_uint32 depthHandle_ = 0;
  tl_uint32 cameraHandle_ = 0;
  tl_uint32 shaderSetHandle_ = 0;
  tl_uint32 declarationHandle_ = 0;
  tl_uint32 vertexShaderHandle_ = 0;
  tl_uint32 pixelShaderHandle_ = 0;
  tl_uint32 contextHandle_ = 0;
  tl_uint32 vertexHandle_ = 0;
  tl_uint32 textureHandles_[kHGTextureSlots] = {};
  HGEntity* camera_ = nullptr;
  bool depthResolve_ = false;
  HGShaderContextEntity* shaderContext_ = nullptr;
  HGVertexShaderEntity* vertexShader_ = nullptr;
  HGFragmentShaderEntity* pixelShader_ = nullptr;
  TLGR::TLSurface* defaultColour_[4] = {};
  TLGR::TLSurface* defaultDepth_ = nullptr;
  TLGR::TLVertexDeclaration* emptyDeclaration_ = nullptr;
  TLGR::TLVertexDeclaration* defaultDeclaration_ = nullptr;
  HGShaderConstantSet constants_;
};

}  // namespace TLHG
