/*
 * Turns glyph records into textured quads and draws them through the draw device in batches that
 * share a texture page. Transform, stage, filter and clip are set first, because Begin applies
 * them; DrawGlyph calls then queue six vertices each, and End draws the last batch before it puts
 * saved states back. Waiting vertices go to DrawBatch when the page changes or vertex memory is
 * full. Batches split on page number and not on font, so one pass from Begin to End belongs to one
 * font. The base class holds states and shaders, the derived classes the vertex memory and texture
 * coordinates.
 */
#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"

#include <cstring>

#include "ClassLibrary/Core/Graphics/Font/TLFontData.h"
#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Window/Win32Window.h"

namespace TLGR {

namespace {

// Engine render states and sampler states the renderers set.
enum : tl_uint32 {
  kZEnable = 6,
  kZWriteEnable = 8,
  kAlphaBlendEnable = 25,
  kBlendOp = 27,
  kSrcBlend = 29,
  kDestBlend = 30,
  kScissorTestEnable = 54,
};
// Entry i of the values belongs to entry i here, and the saver's blend array uses the same index,
// so the order must change in all of them together.
constexpr tl_uint32 kBlendStates[6] = {kAlphaBlendEnable, kSrcBlend, kDestBlend, kBlendOp, kZWriteEnable, kZEnable};
constexpr tl_uint32 kBlendValues[6] = {1, 4, 5, 0, 0, 0};
constexpr tl_uint32 kFilterStates[3] = {4, 5, 6};  // magnification, minification, mip
constexpr tl_uint32 kTriangleList = 3;

// The bytes are copied so that the raw buffer is not accessed through a float or integer pointer.
// The argument's type picks the bit pattern stored, so a float field needs a float argument.
void Put(tl_uint8* p, tl_float32 v) { std::memcpy(p, &v, 4); }
void Put(tl_uint8* p, tl_uint32 v) { std::memcpy(p, &v, 4); }

// The six vertices of a quad: top-left, top-right, bottom-left, bottom-left, top-right,
// bottom-right; 24-byte (with z) or 20-byte layout.
void WriteQuad(tl_uint8* out, const TLGlyphRecord& r, tl_float32 ox, tl_float32 oy, const tl_float32 uv[4],
               tl_uint32 stride) {
  // Bit 0 of a corner number means right and bit 1 means bottom. The two triangles are 0, 1, 2 and
  // 2, 1, 3, which share the edge from top-right to bottom-left.
  static const int kCorner[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    const int c = kCorner[i];
    tl_uint8* v = out + i * stride;
    Put(v, r.x[c] + ox);
    Put(v + 4, r.y[c] + oy);
    tl_uint8* t = v + 8;
    // Only the 24-byte layout has z, which moves the texture coordinate from offset 8 to 12. These
    // offsets must agree with the vertex declaration built in the TLFontRenderer constructor.
    if (stride == 24) {
      Put(v + 8, 0.0f);
      t = v + 12;
    }
    // Corner 2 (bottom-left) has bit 0 clear and bit 1 set, so it takes uv[0] and uv[3], that is
    // u0 and v1.
    Put(t, (c & 1) ? uv[2] : uv[0]);
    Put(t + 4, (c & 2) ? uv[3] : uv[1]);
    Put(t + 8, r.colour);
  }
}

}  // namespace

void* TLFontRendererAllocate(tl_size bytes, TLKR::TLAllocator* heap) { return TLAllocate(bytes, 16, heap); }

TLFontGraphicsSettings& TLFontGraphicsSettings::Get() {
  // Made once, on first use (the initialisation of a local static is serialised).
  static TLFontGraphicsSettings settings = [] {
    TLFontGraphicsSettings made;
    made.heap = TLGetDefaultHeap();
    return made;
  }();
  return settings;
}

TLFontRenderer::TLFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers,
                               tl_uint32 stride)
    : device_(device), heap_(heap), buffers_(buffers), stride_(stride) {
  // Each early return or failed creation leaves null members, and the renderer still exists; Begin
  // skips a shader that is null.
  if (!device_) return;
  TLSDObjectFactory* factory = device_->GetFactory();
  if (!factory) return;
  // The settings are read only here, so shader code has to be in place before a renderer is made.
  const TLFontGraphicsSettings& settings = TLFontGraphicsSettings::Get();
  if (settings.vertexShaderCode) {
    vertexShader_ = factory->CreateVertexShader(device_);
    if (vertexShader_ && !vertexShader_->CreateFromByteCode(settings.vertexShaderCode)) {
      // The slot is cleared along with the release, so the destructor does not release the same
      // shader again.
      vertexShader_->ReleaseReference();
      vertexShader_ = nullptr;
    }
  }
  if (settings.pixelShaderCode) {
    pixelShader_ = factory->CreatePixelShader(device_);
    if (pixelShader_ && !pixelShader_->CreateFromByteCode(settings.pixelShaderCode)) {
      pixelShader_->ReleaseReference();
      pixelShader_ = nullptr;
    }
  }
  declaration_ = factory->CreateVertexDeclaration(device_);
  if (declaration_) {
    // Position (float3 or float2), texture coordinate 0 (float2), colour (D3DCOLOR).
    const TLVertexElement elements[3] = {
        {0, 0, stride == 24 ? 2u : 1u, 0, 0},
        {0, stride == 24 ? 12u : 8u, 1, 5, 0},
        {0, stride == 24 ? 20u : 16u, 16, 10, 0},
    };
    if (!declaration_->Create(elements, 3)) {
      declaration_->ReleaseReference();
      declaration_ = nullptr;
    }
  }
}

TLFontRenderer::~TLFontRenderer() {
  TLClearReferenceSlot(vertexShader_);
  TLClearReferenceSlot(pixelShader_);
  TLClearReferenceSlot(declaration_);
}

void TLFontRenderer::Destroy() {
  // The heap and the block address are fetched while the object is alive, as neither can be read
  // after the destructor. The cast to void yields the start of the most derived object, which is
  // the address that was allocated. The heap is the one TLFontRendererMake stored, not heap_.
  TLKR::TLAllocator* heap = objectHeap_;
  void* block = dynamic_cast<void*>(this);
  this->~TLFontRenderer();
  TLDeallocateToHeap(block, heap);
}

// The matrix is uploaded in Begin, so a change made during a pass does not reach the shader until
// a later Begin.
void TLFontRenderer::SetTransform(const tl_float32 matrix[16]) { std::memcpy(transform_, matrix, sizeof transform_); }

void TLFontRenderer::Begin(tl_uint32 flags) {
  // Cleared first, so that End cannot restore values left from an earlier pass.
  saver_.blendSaved = saver_.filtersSaved = saver_.scissorSaved = false;
  boundVertexShader_ = boundPixelShader_ = false;
  if (device_) {
    // A save flag counts only when its group is not left alone: 0x20 saves and sets the six
    // states, while 0x24 does neither. Without a save flag, End leaves the values set here in
    // place.
    if (!(flags & 0x04)) {
      if (flags & 0x20) {
        for (int i = 0; i < 6; ++i) saver_.blend[i] = device_->GetRenderStateCached(kBlendStates[i]);
        saver_.blendSaved = true;
      }
      for (int i = 0; i < 6; ++i) device_->SetRenderStateCached(kBlendStates[i], kBlendValues[i]);
    }
    // A negative stage becomes a huge unsigned number and fails the range test below.
    const tl_uint32 stage = static_cast<tl_uint32>(stage_);
    if (!(flags & 0x08) && stage < kTLSamplerCount) {
      if (flags & 0x40) {
        // The stage is remembered because SetTextureStage may change it before End.
        saver_.stage = stage;
        for (int i = 0; i < 3; ++i) saver_.filters[i] = device_->GetSamplerStateCached(stage, kFilterStates[i]);
        saver_.filtersSaved = true;
      }
      for (int i = 0; i < 3; ++i) {
        device_->SetSamplerStateCached(stage, kFilterStates[i], static_cast<tl_uint32>(filterMode_));
      }
    }
    if (!(flags & 0x10) && clip_) {
      IDirect3DDevice9* d3d = device_->GetD3DDevice();
      if (flags & 0x80) {
        RECT r = {};
        d3d->GetScissorRect(&r);
        saver_.scissor[0] = r.left;
        saver_.scissor[1] = r.top;
        saver_.scissor[2] = r.right;
        saver_.scissor[3] = r.bottom;
        saver_.scissorTest = device_->GetRenderStateCached(kScissorTestEnable);
        saver_.scissorSaved = true;
      }
      const RECT r = {clip_[0], clip_[1], clip_[2], clip_[3]};
      d3d->SetScissorRect(&r);
      device_->SetRenderStateCached(kScissorTestEnable, 1);
    }
    if (!(flags & 0x01) && vertexShader_) {
      device_->SetVertexShaderCached(vertexShader_);
      // Four registers of four floats take the whole 16-float matrix.
      device_->GetD3DDevice()->SetVertexShaderConstantF(static_cast<UINT>(constantRegister_), transform_, 4);
      boundVertexShader_ = true;
    }
    if (!(flags & 0x02) && pixelShader_) {
      device_->SetPixelShaderCached(pixelShader_);
      boundPixelShader_ = true;
    }
  }
  flags_ = flags;
  // A set firstGlyph_ means nothing is queued for the chunked renderers. The page -1 makes the
  // first CCM2 glyph count as a page change.
  firstGlyph_ = true;
  currentPage_ = -1;
}

void TLFontRenderer::End() {
  if (HasDrawn()) {
    // The last batch is drawn while this pass's states, shaders and font_ are still in place. The
    // -1 differs from the current page, which makes the chunked renderers draw what waits.
    Flush(-1);
    if (device_ && boundVertexShader_) device_->SetVertexShaderCached(nullptr);
    if (device_ && boundPixelShader_) device_->SetPixelShaderCached(nullptr);
    font_ = nullptr;
  }
  boundVertexShader_ = boundPixelShader_ = false;
  if (!device_) return;
  if (saver_.blendSaved) {
    for (int i = 0; i < 6; ++i) device_->SetRenderStateCached(kBlendStates[i], saver_.blend[i]);
  }
  if (saver_.filtersSaved) {
    for (int i = 0; i < 3; ++i) device_->SetSamplerStateCached(saver_.stage, kFilterStates[i], saver_.filters[i]);
  }
  if (saver_.scissorSaved && clip_) {
    const RECT r = {saver_.scissor[0], saver_.scissor[1], saver_.scissor[2], saver_.scissor[3]};
    device_->GetD3DDevice()->SetScissorRect(&r);
    device_->SetRenderStateCached(kScissorTestEnable, saver_.scissorTest);
  }
  saver_.blendSaved = saver_.filtersSaved = saver_.scissorSaved = false;
}

void TLFontRenderer::DrawBatch(tl_int32 page, const void* vertices, tl_uint32 count) {
  if (!device_ || !font_ || count == 0) return;
  // The slot starts as null because GetPageTexture releases whatever it held. The reference it
  // receives is given back after the draw.
  TLTexture2D* texture = nullptr;
  font_->GetPageTexture(page, &texture);
  if (!texture) return;
  device_->SetTextureCached(static_cast<tl_uint32>(stage_), texture);
  device_->SetVertexDeclarationCached(declaration_);
  device_->DrawPrimitiveUP(kTriangleList, count, vertices, stride_);
  texture->ReleaseReference();
}

// ---------------------------------------------------------------------------------------

bool TLChunkedFontVertices::NewChunk() {
  if (!buffers_) return false;
  // The pointer list grows 4, 8, 16 and so on. The old list is replaced only once the new one
  // exists, so a failed allocation keeps all chunks reachable.
  if (count_ == capacity_) {
    const tl_uint32 grown = capacity_ ? capacity_ * 2 : 4;
    auto** list = static_cast<tl_uint8**>(TLAllocate(sizeof(tl_uint8*) * grown, alignof(tl_uint8*), buffers_));
    if (!list) return false;
    for (tl_uint32 i = 0; i < count_; ++i) list[i] = chunks_[i];
    if (chunks_) TLDeallocateToHeap(chunks_, buffers_);
    chunks_ = list;
    capacity_ = grown;
  }
  auto* chunk = static_cast<tl_uint8*>(TLAllocate(kChunkVertices * 24u, 16, buffers_));
  if (!chunk) return false;
  chunks_[count_++] = chunk;
  // The counters describe the last chunk only, so vertices waiting in the previous one must be
  // drawn before this call; FlushChunks does that when a chunk is full.
  used_ = drawn_ = 0;
  return true;
}

void TLChunkedFontVertices::Rewind() {
  for (tl_uint32 i = 1; i < count_; ++i) TLDeallocateToHeap(chunks_[i], buffers_);
  // A count of 0 has to stay 0, or Full would report room in a chunk that does not exist.
  if (count_ > 1) count_ = 1;
  used_ = drawn_ = 0;
}

void TLChunkedFontVertices::FreeAll() {
  for (tl_uint32 i = 0; i < count_; ++i) TLDeallocateToHeap(chunks_[i], buffers_);
  if (chunks_) TLDeallocateToHeap(chunks_, buffers_);
  // This is the state of a new object: without a chunk Full is true, so the next glyph allocates
  // one.
  chunks_ = nullptr;
  count_ = capacity_ = 0;
  used_ = drawn_ = 0;
}

namespace {

// The flush of the chunked renderers: the first glyph after Begin sets the page; a new
// page or a full chunk draws what is waiting.
template <class Draw>
void FlushChunks(TLChunkedFontVertices& v, bool& first, tl_int32& current, tl_int32 newPage, Draw&& draw) {
  if (first) {
    current = newPage;
    first = false;
  }
  // The old page is drawn before current changes. With 12 vertices waiting on page 0 and a glyph
  // arriving for page 1, those 12 are drawn with page 0 and the new quad follows them in the same
  // chunk.
  if ((newPage != current || v.Full()) && v.Waiting()) {
    draw(current, v.WaitingStart(), v.WaitingCount());
    v.MarkDrawn();
  }
  current = newPage;
}

}  // namespace

TLCCMFontRenderer::TLCCMFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers)
    : TLFontRenderer(device, heap, buffers, 24), vertices_(buffers) {}

void TLCCMFontRenderer::Flush(tl_int32 newPage) {
  FlushChunks(vertices_, firstGlyph_, currentPage_, newPage,
              [this](tl_int32 page, const void* p, tl_uint32 n) { DrawBatch(page, p, n); });
}

void TLCCMFontRenderer::DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 ox, tl_float32 oy) {
  if (!record.glyph) return;
  font_ = font;
  // The page is the last field of the 24-byte CCM glyph record.
  Flush(TLFontLoadI16(record.glyph + 22));
  // After the flush a full chunk has nothing waiting, so starting another loses no vertices.
  // Without memory only this glyph is dropped.
  if (vertices_.Full() && !vertices_.NewChunk()) return;
  const tl_float32 uv[4] = {TLFontLoadF32(record.glyph), TLFontLoadF32(record.glyph + 4),
                            TLFontLoadF32(record.glyph + 8), TLFontLoadF32(record.glyph + 12)};
  WriteQuad(vertices_.WriteSlot(), record, ox, oy, uv, 24);
  // The chunk size of 6144 is a multiple of 6, so the equality test in Full is met exactly after
  // 1024 quads.
  vertices_.Advance(6);
}

// End draws what is waiting; the chunks are free again after it.
void TLCCMFontRenderer::End() {
  TLFontRenderer::End();
  vertices_.Rewind();
}

TLRasterFontRenderer::TLRasterFontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers,
                                           tl_int32 stage)
    : TLFontRenderer(device, heap, buffers, 24), vertices_(buffers) {
  stage_ = stage;
}

void TLRasterFontRenderer::Flush(tl_int32 newPage) {
  FlushChunks(vertices_, firstGlyph_, currentPage_, newPage,
              [this](tl_int32 page, const void* p, tl_uint32 n) { DrawBatch(page, p, n); });
}

void TLRasterFontRenderer::DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 ox, tl_float32 oy) {
  font_ = font;
  // The page is constantly 0, so only a full chunk or End causes a draw. A null glyph record is
  // accepted here, as the unknown-letter font gives none.
  Flush(0);
  if (vertices_.Full() && !vertices_.NewChunk()) return;
  tl_float32 uv[4];
  GlyphTexture(record, font, uv);
  WriteQuad(vertices_.WriteSlot(), record, ox, oy, uv, 24);
  vertices_.Advance(6);
}

void TLRasterFontRenderer::End() {
  // The base End has to come first, because Rewind zeroes the counters that tell what is still
  // waiting.
  TLFontRenderer::End();
  vertices_.Rewind();
}

void TLUnknownLetterFontRenderer::GlyphTexture(const TLGlyphRecord&, TLFontData* font, tl_float32 uv[4]) {
  static const tl_float32 kWhole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  // A font of another type gives null from the cast, and the whole texture is used.
  const auto* unknown = dynamic_cast<TLUnknownLetterFontData*>(font);
  std::memcpy(uv, unknown ? unknown->GetTextureRect() : kWhole, sizeof(tl_float32) * 4);
}

TLCCM2FontRenderer::TLCCM2FontRenderer(TLDrawDevice* device, TLKR::TLAllocator* heap, TLKR::TLAllocator* buffers)
    : TLFontRenderer(device, heap, buffers, 20) {
  // If this allocation fails, buffer_ stays null and DrawGlyph queues nothing.
  if (buffers) buffer_ = static_cast<tl_uint8*>(TLAllocate(kBufferVertices * 20u, 16, buffers));
}

TLCCM2FontRenderer::~TLCCM2FontRenderer() {
  if (buffer_) TLDeallocateToHeap(buffer_, buffers_);
}

void TLCCM2FontRenderer::Flush(tl_int32) {
  // The argument is ignored: the vertices belong to currentPage_, which DrawGlyph updates only
  // after this call. The count returns to 0 even when nothing could be drawn.
  if (count_ > 0 && currentPage_ >= 0) DrawBatch(currentPage_, buffer_, count_);
  count_ = 0;
}

void TLCCM2FontRenderer::DrawGlyph(const TLGlyphRecord& record, TLFontData* font, tl_float32 ox, tl_float32 oy) {
  if (!buffer_ || !record.glyph) return;
  const tl_int32 page = TLFontDataCCM2::GetGlyphPage(record.glyph);
  // 1024 is not a multiple of 6, so the buffer holds 170 quads (1020 vertices); the next would
  // need 1026 and causes a flush first.
  if (page != currentPage_ || count_ + 6 > kBufferVertices) {
    Flush(page);
    currentPage_ = page;
  }
  font_ = font;
  tl_int16 rect[4] = {};
  // The size 1 stands in for a missing texture or a zero dimension, so the division below is never
  // by zero.
  tl_float32 width = 1.0f, height = 1.0f;
  if (auto* ccm2 = dynamic_cast<TLFontDataCCM2*>(font)) {
    ccm2->GetTexelRect(record.glyph, rect);
    TLTexture2D* texture = nullptr;
    if (ccm2->GetPageTexture(page, &texture) && texture) {
      if (texture->GetWidth()) width = static_cast<tl_float32>(texture->GetWidth());
      if (texture->GetHeight()) height = static_cast<tl_float32>(texture->GetHeight());
    }
    if (texture) texture->ReleaseReference();
  }
  // Texels become fractions of the page: on a 256-wide texture, left 64 and right 96 give 0.25 and
  // 0.375.
  const tl_float32 uv[4] = {rect[0] / width, rect[1] / height, rect[2] / width, rect[3] / height};
  WriteQuad(buffer_ + count_ * 20u, record, ox, oy, uv, 20);
  count_ += 6;
}

}  // namespace TLGR
