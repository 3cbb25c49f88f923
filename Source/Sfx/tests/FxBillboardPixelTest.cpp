// Drawn pixels of an effect billboard on the OpenGL device (skipped where no GL context
// can be made): the billboard draw routine through the game's draw context and the
// effects' shader context, with the project's effect shaders, over a black target with
// additive blending.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Draw/Render/ZarnDrawContext.h"
#include "Source/Draw/Render/tests/RenderTestSupport.h"
#include "Source/Sfx/ShaderContext_ZarnFxNormal.h"
#include "Source/Shader/FxShaders.h"

namespace fx_billboard_pixel_test {

using namespace rendertest;

template <class A>
class Drawn : public A {
 public:
  using A::A;
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};

class Billboard : public ZE4VA::FXHGDrawEntity {
 public:
  explicit Billboard(HGSystem* s) : FXHGDrawEntity(s, 0, 1u << 24, 8) {}
  tl_uint32 GetDrawKind() const override { return ZE4VA::kFXHGDrawKindParticle; }
  void GetSortCenter(tl_float32* p, tl_float32* b) override {
    p[0] = p[1] = 0.0f;
    p[2] = 5.0f;
    p[3] = 1.0f;
    *b = 0.0f;
  }
};

constexpr tl_int32 kPass = 16;

class FxBillboardPixelTest : public RenderFixture {
 protected:
  void SetUp() override {
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    RenderFixture::SetUp();
    D3D9LocalClearRendererSetting();
    if (HasFatalFailure()) return;
    tl_uint32 fx[4];
    NS_ZARN::CreateFxShaderConstants(&system_, fx);
    for (tl_uint32 i = 0; i < 4; ++i) man_->SetConstant(19 + i, fx[i], true);
    Constant<ShaderConstant_SfxEntitySeed>(23);
    Replay();
    const tl_uint32 context = NS_ZARN::CreateShaderContext_ZarnFxNormal(&system_, env_->GetEntityHandle());
    handles_.push_back(context);
    Replay();

    TLGR::TLVertexShader* vs = factory_->CreateVertexShader(device_);
    ASSERT_TRUE(vs->CreateFromByteCode(NS_ZARN::kFxBillboardVertexShader));
    TLGR::TLPixelShader* ps = factory_->CreatePixelShader(device_);
    ASSERT_TRUE(ps->CreateFromByteCode(NS_ZARN::kFxBillboardPixelShader));
    const tl_uint32 vsEntity = Make<HGVertexShaderEntitySeed_TLVertexShader>(vs);
    const tl_uint32 psEntity = Make<HGFragmentShaderEntitySeed_TLPixelShader>(ps);
    // The billboard vertex: position at 0, colour at 24 (engine type 16, a D3DCOLOR), texture
    // coordinates at 28.
    TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
    const TLGR::TLVertexElement elements[3] = {{0, 0, 2, 0, 0}, {0, 24, 16, 10, 0}, {0, 28, 1, 5, 0}};
    ASSERT_TRUE(d->Create(elements, 3));
    const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(d);
    set_ = M()->AllocHandle();
    W()->CreateSeed<HGShaderSetEntitySeed>(set_, context)->SetPass(kPass, decl, vsEntity, psEntity, 1.0f);
    Replay();
    handles_.push_back(set_);

    // A white 4 x 4 texture.
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(S_OK, D3D()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, t->LockRect(0, &locked, nullptr, 0));
    for (int y = 0; y < 4; ++y) std::memset(static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch, 0xFF, 16);
    t->UnlockRect(0);
    TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
    ASSERT_TRUE(texture->Wrap(t));
    t->Release();
    texture_ = Make<HGTextureEntitySeed_TLTexture2D>(texture);

    camera_ = Make<HGCameraEntitySeed>();  // at the origin looking down +z
    drawContextFactory_ = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    dc_.reset(static_cast<ZarnDrawContext*>(
        Get<ZarnDrawContextFactoryEntity>(drawContextFactory_)->CreateDrawContext(device_)));

    // The block: camera-facing, 2 x 2, white, every other slot zero.
    std::memset(block_, 0, sizeof block_);
    typedef QFX::FXBillboardBlock B;
    const tl_uint32 zeros[] = {offsetof(B, initialRotation), offsetof(B, rotationSpeed), offsetof(B, depthOffset),
                               offsetof(B, startFrame),      offsetof(B, frame),         offsetof(B, uOffset),
                               offsetof(B, vOffset)};
    for (tl_uint32 off : zeros) Put(off, QFX::kFXCurveZero);
    ConstantSlot(offsetof(B, width), 2.0f, 200);
    ConstantSlot(offsetof(B, height), 2.0f, 204);
    for (tl_uint32 i = 0; i < 4; ++i) ConstantSlot(offsetof(B, colour) + i * 8, 1.0f, 208);
    Put(offsetof(B, orientationType), QFX::kFXOrientCamera);
    Put(offsetof(B, columns), 1);
    Put(offsetof(B, frameCount), 1);
    PutFloat(offsetof(B, translucent), -1.0f);  // unlit
    particle_.Init(nullptr, block_, 0.0f, 1);
    particle_.particleToWorldMat = Mtx34Identity;
    particle_.particleToWorldMat.m[2][3] = 5.0f;
  }
  void TearDown() override {
    dc_.reset();
    RenderFixture::TearDown();
  }
  void Put(tl_uint32 offset, tl_int32 v) { std::memcpy(block_ + offset, &v, 4); }
  void PutFloat(tl_uint32 offset, tl_float32 v) { std::memcpy(block_ + offset, &v, 4); }
  void ConstantSlot(tl_uint32 slot, tl_float32 value, tl_uint32 at) {
    Put(slot, QFX::kFXCurveConstant);
    Put(slot + 4, static_cast<tl_int32>(at));
    PutFloat(at, value);
  }
  // The billboard drawn over black; the back buffer's pixels.
  void Render(tl_uint32 colour, tl_uint32 blend) {
    particle_.packedColor = colour;
    D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    ZarnDrawContext* c = dc_.get();
    c->stageIndex = kPass;
    c->stageMask = 1u << 24;
    c->SetCamera(camera_);
    c->SetRenderState(6, 0);  // no depth test
    HGViewportRect viewport;
    c->GetViewportRect(&viewport);
    const RECT scissor = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    D3D()->SetScissorRect(&scissor);
    Drawn<QFX::FXParticleAppearance_Billboard> appearance(block_);
    Billboard entity(&system_);
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    ZE4VA::FXHGDrawBillboard({c, &entity, 3}, {texture_, 0, set_, 0, blend}, appearance, particle_, nullptr, -1, -1);
    ASSERT_EQ(S_OK, D3D()->EndScene());
    IDirect3DSurface9* back = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &back);
    pixels_.clear();
    ASSERT_TRUE(D3D9LocalPixels(back, &pixels_, &pitch_));
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    width_ = static_cast<int>(desc.Width);
    height_ = static_cast<int>(desc.Height);
    back->Release();
    lit_ = 0;
    box_[0] = box_[1] = 1 << 20;
    box_[2] = box_[3] = -1;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (!Pixel(x, y)) continue;
        ++lit_;
        box_[0] = std::min(box_[0], x);
        box_[1] = std::min(box_[1], y);
        box_[2] = std::max(box_[2], x);
        box_[3] = std::max(box_[3], y);
      }
    }
  }
  std::uint32_t Pixel(int x, int y) const {
    std::uint32_t p = 0;
    std::memcpy(&p, &pixels_[static_cast<size_t>(y * pitch_ + x * 4)], 4);
    return p & 0x00FFFFFFu;
  }
  static bool Near(std::uint32_t a, std::uint32_t b) {
    for (int s = 0; s < 24; s += 8) {
      if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 2) return false;
    }
    return true;
  }
  struct Deleter {
    HGSystem* system;
    void operator()(ZarnDrawContext* c) const { TLDeleteToHeap(c, HGGetEntityHeap(system)); }
  };

  tl_uint32 set_ = 0, texture_ = 0, camera_ = 0, drawContextFactory_ = 0;
  std::unique_ptr<ZarnDrawContext, Deleter> dc_{nullptr, Deleter{&system_}};
  alignas(16) tl_uint8 block_[256];
  QFX::FXParticle particle_;
  std::vector<unsigned char> pixels_;
  int pitch_ = 0, width_ = 0, height_ = 0;
  // The pixels drawn and their bounding rectangle (left, top, right, bottom).
  int lit_ = 0;
  int box_[4] = {};
};

TEST_F(FxBillboardPixelTest, AnAdditiveBillboardAddsItsColourAtItsCentreAndNothingOutside) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  // Additive (kind 2): source x source alpha + destination. Alpha 255: the colour itself.
  Render(0xFF804020u, 2);
  EXPECT_TRUE(Near(0x804020u, Pixel(width_ / 2, height_ / 2))) << std::hex << Pixel(width_ / 2, height_ / 2);
  EXPECT_EQ(0u, Pixel(1, 1));
  EXPECT_EQ(0u, Pixel(width_ - 2, height_ - 2));
  // The 2 x 2 quad at depth 5 under the camera's 90-degree, 16:9 projection on 64 x 32:
  // half extents 3.6 and 3.2 pixels about (32, 16), so the pixel centres 29..35 x 13..19.
  EXPECT_EQ((std::vector<int>{29, 13, 35, 19}), std::vector<int>(box_, box_ + 4));
  EXPECT_EQ(7 * 7, lit_);
  // Half alpha halves what is added.
  Render(0x80804020u, 2);
  EXPECT_TRUE(Near(0x402010u, Pixel(width_ / 2, height_ / 2))) << std::hex << Pixel(width_ / 2, height_ / 2);
  // Alpha 0 with blending: not drawn at all.
  Render(0x00FFFFFFu, 2);
  EXPECT_EQ(0u, Pixel(width_ / 2, height_ / 2));
}

}  // namespace fx_billboard_pixel_test
