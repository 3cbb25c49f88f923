// The entities through which the draw context binds GPU objects by handle: vertex and
// fragment shaders, vertex declarations, vertex data with one or four streams, shader
// sets (32 passes of declaration, vertex shader, fragment shader and a parameter),
// shader contexts, shader-constant blocks and textures, with their seeds. Each holds a
// reference to its engine object and releases it when it dies. A seed that hands over
// an object made on the game thread hands over its reference with it; when no entity
// can be made the reference is dropped.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

struct RECT;

namespace TLHG {

class HGVertexShaderEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGVertexShaderEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLVertexShader* shader)
      : HGEntity(owner, handle), shader_(shader) {}
  ~HGVertexShaderEntity() override;
  TLGR::TLVertexShader* GetShader() const { return shader_; }

 private:
  TLGR::TLVertexShader* shader_;
};

class HGFragmentShaderEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGFragmentShaderEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLPixelShader* shader)
      : HGEntity(owner, handle), shader_(shader) {}
  ~HGFragmentShaderEntity() override;
  // Codes 65 and 66 carry two and three words that are read and ignored.
  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
  TLGR::TLPixelShader* GetShader() const { return shader_; }
  tl_uint32 GetWord() const { return word_; }

 private:
  TLGR::TLPixelShader* shader_;
  tl_uint32 word_ = 0;
};

class HGVertexDeclarationEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGVertexDeclarationEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLVertexDeclaration* declaration)
      : HGEntity(owner, handle), declaration_(declaration) {}
  ~HGVertexDeclarationEntity() override;
  TLGR::TLVertexDeclaration* GetDeclaration() const { return declaration_; }

 private:
  TLGR::TLVertexDeclaration* declaration_;
};

// Vertex data: a buffer and stride per stream, one index buffer.
class HGVertexBaseEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
  virtual TLGR::TLVertexBuffer* GetStream(tl_uint32 stream, tl_uint32* stride) = 0;
  virtual TLGR::TLVertexBuffer* GetVertexBuffer(tl_uint32 stream) {
    tl_uint32 stride;
    return GetStream(stream, &stride);
  }
  virtual tl_uint32 GetStride(tl_uint32 stream) {
    tl_uint32 stride = 0;
    GetStream(stream, &stride);
    return stride;
  }
  virtual TLGR::TLIndexBuffer* GetIndexBuffer() = 0;
};

class HGVertexEntity : public HGVertexBaseEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGVertexEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLVertexBuffer* buffer, tl_uint32 stride,
                 TLGR::TLIndexBuffer* indices)
      : HGVertexBaseEntity(owner, handle), buffer_(buffer), stride_(stride), indices_(indices) {}
  ~HGVertexEntity() override;
  // Stream 0 only; any other gives null and stride 0.
  TLGR::TLVertexBuffer* GetStream(tl_uint32 stream, tl_uint32* stride) override;
  TLGR::TLIndexBuffer* GetIndexBuffer() override { return indices_; }

 private:
  TLGR::TLVertexBuffer* buffer_;
  tl_uint32 stride_;
  TLGR::TLIndexBuffer* indices_;
};

class HGMultiStreamVertexEntity : public HGVertexBaseEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGMultiStreamVertexEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLVertexBuffer* const buffers[4],
                            const tl_uint32 strides[4], TLGR::TLIndexBuffer* indices);
  ~HGMultiStreamVertexEntity() override;
  // Streams 0..3; 4 and above give null and stride 0.
  TLGR::TLVertexBuffer* GetStream(tl_uint32 stream, tl_uint32* stride) override;
  TLGR::TLIndexBuffer* GetIndexBuffer() override { return indices_; }

 private:
  TLGR::TLVertexBuffer* buffers_[4];
  tl_uint32 strides_[4];
  TLGR::TLIndexBuffer* indices_;
};

constexpr tl_uint32 kHGShaderPasses = 32;

struct HGShaderPass {
  tl_uint32 declaration;
  tl_uint32 vertexShader;
  tl_uint32 fragmentShader;
  tl_float32 parameter;
};

class HGShaderSetEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes one reference on the context entity and on the entity of every non-zero pass
  // handle that is alive.
  HGShaderSetEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 context, const HGShaderPass passes[kHGShaderPasses]);
  ~HGShaderSetEntity() override;

  virtual tl_uint32 GetShaderContext() { return context_; }
  // A pass past the last names nothing.
  virtual tl_uint32 GetVertexDeclaration(tl_uint32 pass) { return Pass(pass).declaration; }
  virtual tl_uint32 GetVertexShader(tl_uint32 pass) { return Pass(pass).vertexShader; }
  virtual tl_uint32 GetFragmentShader(tl_uint32 pass) { return Pass(pass).fragmentShader; }
  // The four handles of a pass (a pass past the last gives zeros).
  virtual void GetPass(tl_uint32 pass, tl_uint32* context, tl_uint32* vertexShader, tl_uint32* fragmentShader,
                       tl_uint32* declaration);
  virtual tl_float32 GetPassParameter(tl_uint32 pass) { return Pass(pass).parameter; }

 private:
  void Hold(tl_uint32 handle);
  const HGShaderPass& Pass(tl_uint32 pass) const {
    static const HGShaderPass kNone = {0, 0, 0, 0.0f};
    return pass < kHGShaderPasses ? passes_[pass] : kNone;
  }

  tl_uint32 context_;
  HGShaderPass passes_[kHGShaderPasses];
  HGEntity* held_[1 + 3 * kHGShaderPasses] = {};
  tl_uint32 heldCount_ = 0;
};

// Decides which constant entities feed a draw: its Apply attaches them to the draw
// context's constant set. The draw context fills the three members while it is bound.
class HGShaderContextEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
  // Bound by a draw context, after the covered masks were cleared.
  virtual void Apply(HGShaderConstantSet* set) { (void)set; }
  // Unbound, before the members are cleared.
  virtual void OnUnbind() {}
  // Before every draw that commits constants.
  virtual void OnCommit() {}

  HGDrawContext* drawContext = nullptr;
  HGVertexShaderEntity* vertexShader = nullptr;
  HGFragmentShaderEntity* fragmentShader = nullptr;
};

// One group of constant registers. While attached to a set it writes its registers into
// the set's banks (OnAttach), and setters of subclasses write through at once.
class HGShaderConstantEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGEntity::HGEntity;
  virtual void OnAttach(HGShaderConstantSet* set) { (void)set; }
  virtual void OnDetach() {}

  HGShaderConstantSet* owner = nullptr;
  HGShaderConstantEntity* next = nullptr;
  tl_uint32 vertexMask[kHGMaskWords] = {};
  tl_uint32 furtherMasks[2] = {};
  tl_uint32 pixelMask[kHGMaskWords] = {};
};

// A 2D or cube texture (null when none). Slots 8..13 all give the texture here (the
// draw context binds GetBindTexture, a surface resolves into it, a screenshot captures
// GetCaptureTexture); subclasses such as a movie texture answer otherwise.
class HGTextureEntity : public HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntity(HGSystem* owner, tl_uint32 handle, TLGR::TLTextureBase* texture)
      : HGEntity(owner, handle), texture_(texture) {}
  ~HGTextureEntity() override;
  virtual TLGR::TLTextureBase* GetTexture() { return texture_; }
  virtual TLGR::TLTextureBase* GetBindTexture() { return texture_; }
  virtual TLGR::TLTextureBase* GetDrawTexture() { return texture_; }
  virtual TLGR::TLTextureBase* GetCaptureTexture() { return texture_; }
  virtual TLGR::TLTextureBase* GetResolveTexture() { return texture_; }
  virtual TLGR::TLTextureBase* GetSourceTexture() { return texture_; }
  // (0, 0, width, height) of GetTexture, a side of 0 (or no texture) counting as 1.
  virtual void GetViewportRect(RECT* out);
  virtual void GetScissorBox(RECT* out);

 protected:
  // Takes over one reference of the texture (null allowed) and releases the one held.
  void ReplaceTexture(TLGR::TLTextureBase* texture);

 private:
  TLGR::TLTextureBase* texture_;
};

// Seeds.

class HGVertexShaderEntitySeed_TLVertexShader : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGVertexShaderEntitySeed_TLVertexShader(TLGR::TLVertexShader* shader) : shader_(shader) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLVertexShader* shader_;
};

// Shader byte code that stays valid until the create command has run.
class HGVertexShaderEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGVertexShaderEntitySeed(const void* byteCode) : byteCode_(byteCode) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  const void* byteCode_;
};

class HGFragmentShaderEntitySeed_TLPixelShader : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGFragmentShaderEntitySeed_TLPixelShader(TLGR::TLPixelShader* shader) : shader_(shader) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLPixelShader* shader_;
};

class HGFragmentShaderEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGFragmentShaderEntitySeed(const void* byteCode) : byteCode_(byteCode) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  const void* byteCode_;
};

class HGVertexDeclarationEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGVertexDeclarationEntitySeed(TLGR::TLVertexDeclaration* declaration) : declaration_(declaration) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLVertexDeclaration* declaration_;
};

class HGVertexBaseEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();
};

class HGVertexEntitySeed : public HGVertexBaseEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGVertexEntitySeed(TLGR::TLVertexBuffer* buffer, tl_uint32 stride, TLGR::TLIndexBuffer* indices)
      : buffer_(buffer), stride_(stride), indices_(indices) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLVertexBuffer* buffer_;
  tl_uint32 stride_;
  TLGR::TLIndexBuffer* indices_;
};

class HGMultiStreamVertexEntitySeed : public HGVertexBaseEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGMultiStreamVertexEntitySeed(TLGR::TLVertexBuffer* const buffers[4], const tl_uint32 strides[4],
                                TLGR::TLIndexBuffer* indices);
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLVertexBuffer* buffers_[4];
  tl_uint32 strides_[4];
  TLGR::TLIndexBuffer* indices_;
};

class HGShaderSetEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Every pass without handles and with parameter 0.5.
  explicit HGShaderSetEntitySeed(tl_uint32 context);
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

  virtual tl_uint32 GetShaderContext() const { return context_; }
  virtual void SetVertexDeclaration(tl_uint32 pass, tl_uint32 h) { passes_[pass].declaration = h; }
  virtual tl_uint32 GetVertexDeclaration(tl_uint32 pass) const { return passes_[pass].declaration; }
  virtual void SetVertexShader(tl_uint32 pass, tl_uint32 h) { passes_[pass].vertexShader = h; }
  virtual tl_uint32 GetVertexShader(tl_uint32 pass) const { return passes_[pass].vertexShader; }
  virtual void SetFragmentShader(tl_uint32 pass, tl_uint32 h) { passes_[pass].fragmentShader = h; }
  virtual tl_uint32 GetFragmentShader(tl_uint32 pass) const { return passes_[pass].fragmentShader; }
  virtual void SetParameter(tl_uint32 pass, tl_float32 v) { passes_[pass].parameter = v; }
  virtual tl_float32 GetParameter(tl_uint32 pass) const { return passes_[pass].parameter; }
  // Stores the three handles; the parameter only with a fragment shader, else 1.0.
  virtual void SetPass(tl_uint32 pass, tl_uint32 declaration, tl_uint32 vertexShader, tl_uint32 fragmentShader,
                       tl_float32 parameter);

 private:
  tl_uint32 context_;
  HGShaderPass passes_[kHGShaderPasses];
};

class HGShaderContextEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

class HGShaderConstantEntitySeed : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

// An existing texture object of any kind, 2D or cube.
class HGTextureEntitySeed_TLTexture : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGTextureEntitySeed_TLTexture(TLGR::TLTextureBase* texture) : texture_(texture) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLTextureBase* texture_;
};

class HGTextureEntitySeed_TLTexture2D : public HGTextureEntitySeed_TLTexture {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGTextureEntitySeed_TLTexture2D(TLGR::TLTexture2D* texture) : HGTextureEntitySeed_TLTexture(texture) {}
};

class HGTextureEntitySeed_TLTextureCube : public HGTextureEntitySeed_TLTexture {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit HGTextureEntitySeed_TLTextureCube(TLGR::TLTextureCube* texture) : HGTextureEntitySeed_TLTexture(texture) {}
};

// A new texture made on the graphics thread from a size, format code and level count
// (and, in the Param forms, a creation-parameter record). The entity keeps the object
// even when the texture could not be made. A subclass may make an entity of its own
// texture-entity class (NewTextureEntity, which takes over the texture's reference).
class HGTextureEntitySeed_2D : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_2D(tl_uint32 width, tl_uint32 height, tl_uint32 format, tl_uint32 levels)
      : width_(width), height_(height), format_(format), levels_(levels) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 protected:
  HGEntity* Make(HGSystem* system, tl_uint32 handle, const TLGR::TLTextureCreateParam* param, bool create);
  virtual HGTextureEntity* NewTextureEntity(HGSystem* system, tl_uint32 handle, TLGR::TLTextureBase* texture);
  tl_uint32 width_, height_, format_, levels_;
};

class HGTextureEntitySeed_2DParam : public HGTextureEntitySeed_2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_2DParam(tl_uint32 width, tl_uint32 height, tl_uint32 format, tl_uint32 levels,
                              const TLGR::TLTextureCreateParam& param)
      : HGTextureEntitySeed_2D(width, height, format, levels), param_(param) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLTextureCreateParam param_;
};

class HGTextureEntitySeed_Cube : public HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_Cube(tl_uint32 edge, tl_uint32 format, tl_uint32 levels)
      : edge_(edge), format_(format), levels_(levels) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 protected:
  HGEntity* Make(HGSystem* system, tl_uint32 handle, const TLGR::TLTextureCreateParam* param, bool create);
  virtual HGTextureEntity* NewTextureEntity(HGSystem* system, tl_uint32 handle, TLGR::TLTextureBase* texture);
  tl_uint32 edge_, format_, levels_;
};

class HGTextureEntitySeed_CubeParam : public HGTextureEntitySeed_Cube {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_CubeParam(tl_uint32 edge, tl_uint32 format, tl_uint32 levels,
                                const TLGR::TLTextureCreateParam& param)
      : HGTextureEntitySeed_Cube(edge, format, levels), param_(param) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  TLGR::TLTextureCreateParam param_;
};

// The shared forms name a source texture entity, which is looked up and checked; the
// entity gets a new texture object that is not created.
class HGTextureEntitySeed_2D_Share : public HGTextureEntitySeed_2D {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_2D_Share(tl_uint32 width, tl_uint32 height, tl_uint32 format, tl_uint32 levels,
                               tl_uint32 source)
      : HGTextureEntitySeed_2D(width, height, format, levels), source_(source) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 source_;
};

class HGTextureEntitySeed_2D_ShareForward : public HGTextureEntitySeed_2D_Share {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGTextureEntitySeed_2D_Share::HGTextureEntitySeed_2D_Share;
};

class HGTextureEntitySeed_Cube_Share : public HGTextureEntitySeed_Cube {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGTextureEntitySeed_Cube_Share(tl_uint32 edge, tl_uint32 format, tl_uint32 levels, tl_uint32 source)
      : HGTextureEntitySeed_Cube(edge, format, levels), source_(source) {}
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;

 private:
  tl_uint32 source_;
};

class HGTextureEntitySeed_Cube_ShareForward : public HGTextureEntitySeed_Cube_Share {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using HGTextureEntitySeed_Cube_Share::HGTextureEntitySeed_Cube_Share;
};

// True when the handle names a live texture entity.
bool HGIsTextureEntity(HGSystem* system, tl_uint32 handle);

}  // namespace TLHG
