// Font renderers: they turn the glyph records of one font into textured triangles on the
// graphics thread. Quads of consecutive glyphs on the same texture page are batched and
// each batch is drawn with one draw from the renderer's own memory (no vertex buffer);
// states go through the draw device so that its caches stay current.
//
// CCM and the unknown-letter (raster) renderer write 24-byte vertices (x, y, z, u, v,
// colour) into chunks of 1024 glyphs taken from the buffer allocator; chunks stay until
// Reset, so a drawing pass keeps all its vertices. The CCM2 renderer writes 20-byte
// vertices (x, y, u, v, colour) into one buffer of 1024 vertices.
//
// Begin flags: 0x01 keep the bound vertex shader, 0x02 keep the bound pixel shader,
// 0x04 leave blend and depth states alone, 0x08 leave sampler states alone, 0x10 leave
// clipping alone, 0x20 save and restore blend and depth states, 0x40 save and restore
// the sampler filters, 0x80 save and restore the scissor rectangle and test.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLGR {

class TLDrawDevice;
class TLFontData;
class TLPixelShader;
class TLVertexDeclaration;
class TLVertexShader;
struct TLGlyphRecord;

// 16-aligned memory for a renderer object.
void* TLFontRendererAllocate(tl_size bytes, TLKR::TLAllocator* heap);

// Process-wide font graphics settings, made on first use: the default container heap of
// the text code and optional shader code for the renderers (none in the program, so
// renderers draw with whatever shaders are bound).
struct TLFontGraphicsSettings {
  TLKR::TLAllocator* heap = nullptr;
  const void* vertexShaderCode = nullptr;
  const void* pixelShaderCode = nullptr;
  static TLFontGraphicsSettings& Get();
};

class TLFontRenderer {
 public:
  virtual ~TLFontRenderer();
  TLFontRenderer(const TLFontRenderer&) = delete;
  TLFontRenderer& operator=(const TLFontRenderer&) = delete;

  virtual void Begin(tl_uint32 flags);
  virtual void End();
  virtual void DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 originX, tl_float32 originY) = 0;
  virtual void SetTransform(const tl_float32 matrix[16]);
  virtual void SetConstantRegister(tl_int32 reg) { constantRegister_ = reg; }
  virtual tl_int32 GetConstantRegister() const { return constantRegister_; }
  virtual void SetTextureStage(tl_int32 stage) { stage_ = stage; }
  virtual tl_int32 GetTextureStage() const { return stage_; }
  virtual void SetFilterMode(tl_int32 mode) { filterMode_ = mode; }
  virtual tl_int32 GetFilterMode() const { return filterMode_; }
  // Four ints (left, top, right, bottom), kept by pointer; null for none.
  virtual void SetClipRect(const tl_int32* rect) { clip_ = rect; }
  virtual const tl_int32* GetClipRect() const { return clip_; }
  virtual void Reset() = 0;

  // Destroys the renderer and frees it to the heap it was made on.
  void Destroy();
  TLVertexShader* GetVertexShader() const { return vertexShader_; }
  TLVertexDeclaration* GetDeclaration() const { return declaration_; }

 protected:
  // stride 24 or 20: the vertex layout of the kind.
  TLFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers, tl_uint32 stride);
  // Draws what is waiting; the page -1 at End.
  virtual void Flush(tl_int32 newPage) = 0;
  // True when glyphs were queued since Begin.
  virtual bool HasDrawn() const = 0;
  // Binds the page's texture and the declaration and draws vertices from memory; a page
  // the font has no texture for is not drawn.
  void DrawBatch(tl_int32 page, const void* vertices, tl_uint32 count);

  template <class T, class... Args>
  friend T* TLFontRendererMake(TLKR::TLAllocator* objectHeap, Args&&... args);

  TLDrawDevice* device_;
  TLVertexShader* vertexShader_ = nullptr;
  TLPixelShader* pixelShader_ = nullptr;
  TLVertexDeclaration* declaration_ = nullptr;
  tl_int32 stage_ = 0;
  tl_int32 currentPage_ = -1;
  TLFontData* font_ = nullptr;
  tl_float32 transform_[16] = {};
  tl_int32 constantRegister_ = 0;
  bool firstGlyph_ = false;
  TLKR::TLAllocator* heap_;
  TLKR::TLAllocator* buffers_;
  tl_uint32 flags_ = 0;
  tl_int32 filterMode_ = 2;
  const tl_int32* clip_ = nullptr;
  tl_uint32 stride_;

 private:
  struct StateSaver {
    tl_uint32 blend[6] = {};
    bool blendSaved = false;
    tl_uint32 stage = 0;
    tl_uint32 filters[3] = {};
    bool filtersSaved = false;
    tl_int32 scissor[4] = {};
    tl_uint32 scissorTest = 0;
    bool scissorSaved = false;
  } saver_;
  bool boundVertexShader_ = false;
  bool boundPixelShader_ = false;
  TLKR::TLAllocator* objectHeap_ = nullptr;
};

// T made on the object heap; null without memory.
template <class T, class... Args>
T* TLFontRendererMake(TLKR::TLAllocator* objectHeap, Args&&... args);

// Chunks of 1024 glyphs (6144 vertices of 24 bytes) from the buffer allocator.
class TLChunkedFontVertices {
 public:
  static constexpr tl_uint32 kChunkVertices = 6144;
  explicit TLChunkedFontVertices(TLKR::TLAllocator* buffers) : buffers_(buffers) {}
  ~TLChunkedFontVertices() { FreeAll(); }
  bool HasChunk() const { return count_ > 0; }
  bool Full() const { return !HasChunk() || used_ == kChunkVertices; }
  bool Waiting() const { return HasChunk() && used_ != drawn_; }
  // A new chunk (counters to 0); false without memory.
  bool NewChunk();
  tl_uint8* WriteSlot() { return chunks_[count_ - 1] + used_ * 24u; }
  const tl_uint8* WaitingStart() const { return chunks_[count_ - 1] + drawn_ * 24u; }
  tl_uint32 WaitingCount() const { return used_ - drawn_; }
  void Advance(tl_uint32 vertices) { used_ += vertices; }
  void MarkDrawn() { drawn_ = used_; }
  // Everything written has been drawn: the first chunk is written again from its start
  // and the others go back, so text drawn every frame does not add a chunk a frame.
  void Rewind();
  void FreeAll();
  tl_uint32 ChunkCount() const { return count_; }

 private:
  TLKR::TLAllocator* buffers_;
  tl_uint8** chunks_ = nullptr;
  tl_uint32 count_ = 0;
  tl_uint32 capacity_ = 0;
  tl_uint32 used_ = 0;
  tl_uint32 drawn_ = 0;
};

class TLCCMFontRenderer : public TLFontRenderer {
 public:
  TLCCMFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers);
  void DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 originX, tl_float32 originY) override;
  void End() override;
  void Reset() override { vertices_.FreeAll(); }
  tl_uint32 GetChunkCount() const { return vertices_.ChunkCount(); }

 protected:
  void Flush(tl_int32 newPage) override;
  bool HasDrawn() const override { return !firstGlyph_; }

 private:
  TLChunkedFontVertices vertices_;
};

class TLCCM2FontRenderer : public TLFontRenderer {
 public:
  static constexpr tl_uint32 kBufferVertices = 1024;
  TLCCM2FontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers);
  ~TLCCM2FontRenderer() override;
  void DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 originX, tl_float32 originY) override;
  void Reset() override {
    count_ = 0;
    currentPage_ = -1;
  }

 protected:
  void Flush(tl_int32 newPage) override;
  bool HasDrawn() const override { return count_ > 0; }

 private:
  tl_uint8* buffer_ = nullptr;
  tl_uint32 count_ = 0;
};

class TLRasterFontRenderer : public TLFontRenderer {
 public:
  void DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 originX, tl_float32 originY) override;
  void End() override;
  void Reset() override { vertices_.FreeAll(); }
  tl_uint32 GetChunkCount() const { return vertices_.ChunkCount(); }

 protected:
  TLRasterFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers, tl_int32 stage);
  void Flush(tl_int32 newPage) override;
  bool HasDrawn() const override { return !firstGlyph_; }
  // The texture rectangle (u0, v0, u1, v1) of a glyph of the font.
  virtual void GlyphTexture(const TLGlyphRecord& record, TLFontData* font, tl_float32 uv[4]) = 0;

 private:
  TLChunkedFontVertices vertices_;
};

class TLUnknownLetterFontRenderer : public TLRasterFontRenderer {
 public:
  TLUnknownLetterFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers)
      : TLRasterFontRenderer(device, heap, buffers, 0) {}

 protected:
  void GlyphTexture(const TLGlyphRecord& record, TLFontData* font, tl_float32 uv[4]) override;
};

template <class T, class... Args>
T* TLFontRendererMake(TLKR::TLAllocator* objectHeap, Args&&... args) {
  void* block = TLFontRendererAllocate(sizeof(T), objectHeap);
  if (!block) return nullptr;
  T* renderer = new (block) T(static_cast<Args&&>(args)...);
  static_cast<TLFontRenderer*>(renderer)->objectHeap_ = objectHeap;
  return renderer;
}

}  // namespace TLGR
