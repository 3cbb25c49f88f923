// Drawn pixels of an effect billboard on the OpenGL device (skipped where no GL context
// can be made): the billboard draw routine through the game's draw context and the
// effects' shader context, with the project's effect shaders, over a black target with
// additive blending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Math/Matrix.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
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

class DrawnCluster : public QFX::FXClusterAppearance_Billboard {
 public:
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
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
    context_ = context;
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
    const tl_float32 none[4] = {};
    ZE4VA::FXHGPublishDepthVector(none);
    dc_.reset();
    RenderFixture::TearDown();
  }
  // A shader set of the effects' context over the two programs and the declaration.
  tl_uint32 MakeSet(const unsigned int* vsCode, const unsigned int* psCode, const TLGR::TLVertexElement* elements,
                    tl_uint32 count) {
    TLGR::TLVertexShader* vs = factory_->CreateVertexShader(device_);
    EXPECT_TRUE(vs->CreateFromByteCode(vsCode));
    TLGR::TLPixelShader* ps = factory_->CreatePixelShader(device_);
    EXPECT_TRUE(ps->CreateFromByteCode(psCode));
    const tl_uint32 vsEntity = Make<HGVertexShaderEntitySeed_TLVertexShader>(vs);
    const tl_uint32 psEntity = Make<HGFragmentShaderEntitySeed_TLPixelShader>(ps);
    TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
    EXPECT_TRUE(d->Create(elements, count));
    const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(d);
    const tl_uint32 set = M()->AllocHandle();
    W()->CreateSeed<HGShaderSetEntitySeed>(set, context_)->SetPass(kPass, decl, vsEntity, psEntity, 1.0f);
    Replay();
    handles_.push_back(set);
    return set;
  }
  // Binds the set and gives the effects' context the camera's view-projection, the
  // viewport size and additive blending.
  ZE4VA::FXHGShaderContextEntity* BindAdditive(ZarnDrawContext* c, tl_uint32 set) {
    c->SetShaderSet(set);
    auto* fx = dynamic_cast<ZE4VA::FXHGShaderContextEntity*>(c->GetShaderContext());
    EXPECT_NE(nullptr, fx);
    if (!fx) return nullptr;
    auto* camera = dynamic_cast<HGCameraEntity*>(c->GetCamera());
    Mtx44 vp, t;
    camera->GetViewMatrix().Mtx44MultiplyTo(&vp, &camera->GetProjectionMatrix());
    TransposeMatrix44(&t, &vp);
    fx->SetViewProjection(&t.m[0][0]);
    HGViewportRect r = {};
    c->GetViewportRect(&r);
    fx->SetViewportSize(static_cast<tl_float32>(r.right - r.left), static_cast<tl_float32>(r.bottom - r.top));
    fx->SetBlendMode(2);
    fx->CommitBlend(2);
    c->SetRenderState(0, 0);
    return fx;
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
    Drawn<QFX::FXParticleAppearance_Billboard> appearance(block_);
    RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity* entity) {
      ZE4VA::FXHGDrawBillboard({c, entity, 3}, {texture_, 0, set_, 0, blend}, appearance, particle_, nullptr, -1, -1);
    });
  }
  // What draw draws over black (no depth test, the whole viewport); the back buffer's
  // pixels, how many are lit and their bounding rectangle.
  template <class Draw>
  void RenderWith(Draw draw) {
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
    Billboard entity(&system_);
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    draw(c, &entity);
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
  // A depth target the size of the back buffer in the depth pass's packing (the clip depth
  // d as r + g / 255 + b / 65025), four quarters of one scene depth each about a billboard
  // at depth 5: top left 20 (15 m behind it), top right 5.5 (half a metre), bottom left 4
  // (in front of it), bottom right 5.25 (a quarter of a metre). Publishes the depth vector
  // that turns the camera's clip depth back (near x far, far - near, far, near, with far -
  // near as 1); TearDown publishes zeros again. 0 when the texture cannot be made.
  tl_uint32 DepthQuarters() {
    IDirect3DSurface9* back = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &back);
    D3DSURFACE_DESC desc = {};
    back->GetDesc(&desc);
    back->Release();
    const int w = static_cast<int>(desc.Width), h = static_cast<int>(desc.Height);
    const Mtx44& projection = Get<HGCameraEntity>(camera_)->GetProjectionMatrix();
    const tl_float32 a = projection.m[2][2], b = projection.m[3][2];
    const tl_float32 vector[4] = {-b, 1.0f, a, 0.0f};
    ZE4VA::FXHGPublishDepthVector(vector);
    auto packed = [&](double z) {
      double d = a + b / z, bytes[3];
      for (double& byte : bytes) {
        d *= 255.0;
        byte = std::floor(d);
        d -= byte;
      }
      bytes[2] = std::min(255.0, bytes[2] + std::round(d));
      return 0xFF000000u | static_cast<tl_uint32>(bytes[0]) << 16 | static_cast<tl_uint32>(bytes[1]) << 8 |
             static_cast<tl_uint32>(bytes[2]);
    };
    const double quarters[2][2] = {{20.0, 5.5}, {4.0, 5.25}};
    IDirect3DTexture9* t = nullptr;
    if (D3D()->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr) != S_OK) return 0;
    D3DLOCKED_RECT locked;
    if (t->LockRect(0, &locked, nullptr, 0) != S_OK) {
      t->Release();
      return 0;
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const tl_uint32 v = packed(quarters[y < h / 2 ? 0 : 1][x < w / 2 ? 0 : 1]);
        std::memcpy(static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
      }
    }
    t->UnlockRect(0);
    TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
    if (!texture->Wrap(t)) {
      t->Release();
      return 0;
    }
    t->Release();
    return Make<HGTextureEntitySeed_TLTexture2D>(texture);
  }
  // What a depth-faded quad of colour c covering the pixel centres 29..35 x 13..19 about
  // the middle (32, 16) shows over DepthQuarters: c, half c, nothing and a quarter of c.
  void ExpectQuarters(std::uint32_t c) {
    auto part = [c](int shift) {
      std::uint32_t out = 0;
      for (int s = 0; s < 24; s += 8) out |= (((c >> s) & 0xFF) >> shift) << s;
      return out;
    };
    struct Case {
      int x, y;
      std::uint32_t expected;
    } const cases[] = {{30, 14, c}, {34, 14, part(1)}, {30, 18, 0u}, {34, 18, part(2)}};
    for (const Case& k : cases) {
      EXPECT_TRUE(Near(k.expected, Pixel(k.x, k.y))) << k.x << ", " << k.y << ": " << std::hex << Pixel(k.x, k.y);
    }
    EXPECT_EQ(0u, Pixel(1, 1));
  }
  struct Deleter {
    HGSystem* system;
    void operator()(ZarnDrawContext* c) const { TLDeleteToHeap(c, HGGetEntityHeap(system)); }
  };

  tl_uint32 context_ = 0, set_ = 0, texture_ = 0, camera_ = 0, drawContextFactory_ = 0;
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

TEST_F(FxBillboardPixelTest, AClusterOfBillboardsCoversItsParticlesRectangles) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  // A cluster billboard block: camera-facing quads of scale 2 x 2, white, every other
  // slot zero, unlit.
  typedef QFX::FXClusterBillboardBlock C;
  alignas(16) tl_uint8 block[C::kBytes + 64] = {};
  auto put = [&](tl_uint32 off, tl_int32 v) { std::memcpy(block + off, &v, 4); };
  tl_uint32 at = C::kBytes;
  auto constant = [&](tl_uint32 slot, tl_float32 v) {
    put(slot, QFX::kFXCurveConstant);
    put(slot + 4, static_cast<tl_int32>(at));
    std::memcpy(block + at, &v, 4);
    at += 4;
  };
  for (tl_uint32 off = C::kInitialScaleX; off < C::kShapeCount; off += 8) put(off, QFX::kFXCurveZero);
  constant(C::kInitialScaleX, 2.0f);
  constant(C::kInitialScaleY, 2.0f);
  constant(C::kCurrentScaleX, 1.0f);
  constant(C::kCurrentScaleY, 1.0f);
  for (tl_uint32 i = 0; i < 4; ++i) {
    constant(C::kInitialColour + 8 * i, 1.0f);
    constant(C::kCurrentColour + 8 * i, 1.0f);
  }
  put(C::kColumns, 1);
  put(C::kFrameCount, 1);
  put(C::kShapeCount, 4);
  const tl_float32 unlit = -1.0f;
  std::memcpy(block + C::kTranslucent, &unlit, 4);
  QFX::FXCluster cluster;
  cluster.block = block;
  cluster.emitterMatrix = Mtx34Identity;
  cluster.particleToWorldMat = Mtx34Identity;
  ASSERT_TRUE(cluster.AllocateArrays(TLGetRuntimeHeap(), 4, false));
  // Two particles at depth 5, 2 units either side of the axis.
  const tl_float32 xs[2] = {-2.0f, 2.0f};
  for (tl_uint32 i = 0; i < 2; ++i) {
    cluster.birthTick[i] = 0.0f;
    cluster.positionX[i] = xs[i];
    cluster.positionY[i] = 0.0f;
    cluster.positionZ[i] = 5.0f;
    cluster.velocityX[i] = cluster.velocityY[i] = cluster.velocityZ[i] = 0.0f;
  }
  cluster.liveCount = 2;
  cluster.packedColor = 0xFF306090u;
  DrawnCluster appearance(block);
  ASSERT_TRUE(appearance.Init(cluster, TLGetRuntimeHeap()));
  RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity* entity) {
    ZE4VA::FXHGDrawClusterBillboard({c, entity, 5}, {texture_, 0, set_, 0, 2}, appearance, cluster, nullptr, -1, -1);
  });
  cluster.FreeArrays();
  // Each 2 x 2 quad covers 7 x 7 pixel centres (as the single billboard); at depth 5 a
  // unit across is 3.6 pixels, so the particles 2 units off the axis sit at 32 -/+ 7.2.
  EXPECT_TRUE(Near(0x306090u, Pixel(25, 16))) << std::hex << Pixel(25, 16);
  EXPECT_TRUE(Near(0x306090u, Pixel(39, 16))) << std::hex << Pixel(39, 16);
  EXPECT_EQ(0u, Pixel(32, 16));  // between them
  EXPECT_EQ(0u, Pixel(1, 1));
  EXPECT_EQ((std::vector<int>{22, 13, 42, 19}), std::vector<int>(box_, box_ + 4));
  EXPECT_EQ(2 * 7 * 7, lit_);
}

TEST_F(FxBillboardPixelTest, TheLineAndPointSpriteProgramsDrawTheirVertexLayouts) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  // The 16-byte line vertex (position, colour at 12): a quad of two triangles 2 x 2 at
  // depth 5, as the quad lines draw them, covers the billboard's 7 x 7 pixels.
  const TLGR::TLVertexElement line[2] = {{0, 0, 2, 0, 0}, {0, 12, 16, 10, 0}};
  const tl_uint32 lines = MakeSet(NS_ZARN::kFxLineVertexShader, NS_ZARN::kFxLinePixelShader, line, 2);
  struct LineVertex {
    tl_float32 x, y, z;
    tl_uint32 colour;
  };
  const LineVertex quad[6] = {{-1, -1, 5, 0xFF204080u}, {-1, 1, 5, 0xFF204080u}, {1, 1, 5, 0xFF204080u},
                              {-1, -1, 5, 0xFF204080u}, {1, 1, 5, 0xFF204080u}, {1, -1, 5, 0xFF204080u}};
  RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity*) {
    if (BindAdditive(c, lines)) c->DrawPrimitiveUP(3, 6, quad, sizeof(LineVertex));
  });
  EXPECT_TRUE(Near(0x204080u, Pixel(32, 16))) << std::hex << Pixel(32, 16);
  EXPECT_EQ((std::vector<int>{29, 13, 35, 19}), std::vector<int>(box_, box_ + 4));
  EXPECT_EQ(7 * 7, lit_);

  // The 20-byte point-sprite vertex (position, size, colour at 16) in the point-sprite
  // set's declaration (the first 16 bytes one four-float position, the colour at 16) with
  // point sprites on: a point of size 2 at depth 5 is 2 x 1 (the projection's vertical
  // scale) x 16 / 5 = 6.4 pixels wide, the white texture times the colour over it.
  const TLGR::TLVertexElement sprite[2] = {{0, 0, 3, 0, 0}, {0, 16, 16, 10, 0}};
  const tl_uint32 sprites = MakeSet(NS_ZARN::kFxPointSpriteVertexShader, NS_ZARN::kFxPointSpritePixelShader, sprite, 2);
  struct SpriteVertex {
    tl_float32 x, y, z, size;
    tl_uint32 colour;
  };
  const SpriteVertex point = {0, 0, 5, 2, 0xFF402010u};
  RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity*) {
    c->SetTexture(texture_, 0);
    c->SetRenderState(42, 1);
    if (BindAdditive(c, sprites)) c->DrawPrimitiveUP(0, 1, &point, sizeof(SpriteVertex));
    c->SetRenderState(42, 0);
  });
  EXPECT_TRUE(Near(0x402010u, Pixel(32, 16))) << std::hex << Pixel(32, 16);
  EXPECT_EQ(0u, Pixel(1, 1));
  EXPECT_GE(box_[2] - box_[0] + 1, 6);
  EXPECT_LE(box_[2] - box_[0] + 1, 7);
  EXPECT_EQ(box_[2] - box_[0], box_[3] - box_[1]);  // square
}

// The depth-faded billboard (shader-set kind 4) over a depth target of four quarters
// (DepthQuarters): its alpha is scaled by how far, up to a metre, the scene lies behind
// it, at the pixel's own place on the screen.
TEST_F(FxBillboardPixelTest, ADepthFadedBillboardFadesByTheSceneBehindEachPixel) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  const TLGR::TLVertexElement elements[3] = {{0, 0, 2, 0, 0}, {0, 24, 16, 10, 0}, {0, 28, 1, 5, 0}};
  const tl_uint32 soft =
      MakeSet(NS_ZARN::kFxBillboardSoftVertexShader, NS_ZARN::kFxBillboardSoftPixelShader, elements, 3);
  const tl_uint32 depth = DepthQuarters();
  ASSERT_NE(0u, depth);
  particle_.packedColor = 0xFF804020u;
  Drawn<QFX::FXParticleAppearance_Billboard> appearance(block_);
  RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity* entity) {
    ZE4VA::FXHGDrawBillboard({c, entity, 3}, {texture_, 0, soft, depth, 2}, appearance, particle_, nullptr, -1, -1);
  });
  ExpectQuarters(0x804020u);
}

// The depth-faded multi-texture billboards' programs (kinds 7 and 9) fade the same way: a
// 2 x 2 quad of the 48-byte multi-texture vertex at depth 5 over the four depths.
TEST_F(FxBillboardPixelTest, TheDepthFadedMultiTextureProgramsFadeByTheSceneBehindEachPixel) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  const TLGR::TLVertexElement elements[5] = {
      {0, 0, 2, 0, 0}, {0, 12, 16, 10, 0}, {0, 16, 1, 5, 0}, {0, 24, 1, 5, 1}, {0, 32, 1, 5, 2}};
  struct Vertex {
    tl_float32 x, y, z;
    tl_uint32 colour;
    tl_float32 uv[6], pad[2];
  };
  static_assert(sizeof(Vertex) == 48, "the multi-texture vertex");
  const tl_uint32 colour = 0xFF408020u;
  const Vertex quad[6] = {{-1, -1, 5, colour, {0, 1, 0, 1, 0, 1}, {}}, {-1, 1, 5, colour, {0, 0, 0, 0, 0, 0}, {}},
                          {1, 1, 5, colour, {1, 0, 1, 0, 1, 0}, {}},   {-1, -1, 5, colour, {0, 1, 0, 1, 0, 1}, {}},
                          {1, 1, 5, colour, {1, 0, 1, 0, 1, 0}, {}},   {1, -1, 5, colour, {1, 1, 1, 1, 1, 1}, {}}};
  const tl_uint32 depth = DepthQuarters();
  ASSERT_NE(0u, depth);
  struct Program {
    const char* name;
    const unsigned int* pixel;
  } const programs[] = {{"two layers", NS_ZARN::kFxMultiTextureSoft2PixelShader},
                        {"three layers", NS_ZARN::kFxMultiTextureSoft3PixelShader}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const tl_uint32 set = MakeSet(NS_ZARN::kFxMultiTextureSoftVertexShader, program.pixel, elements, 5);
    RenderWith([&](ZarnDrawContext* c, ZE4VA::FXHGDrawEntity*) {
      ZE4VA::FXHGShaderContextEntity* fx = BindAdditive(c, set);
      if (!fx) return;
      fx->SetTextures(texture_, texture_, texture_);
      fx->SetScreenTransform(c);
      fx->SetDepthTexture(depth);
      c->DrawPrimitiveUP(3, 6, quad, sizeof(Vertex));
    });
    ExpectQuarters(0x408020u);
  }
}

TEST_F(FxBillboardPixelTest, EveryEffectProgramLoadsOnTheDevice) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  struct Program {
    const char* name;
    const unsigned int* code;
    bool vertex;
  };
  const Program programs[] = {
      {"billboard vs", NS_ZARN::kFxBillboardVertexShader, true},
      {"billboard ps", NS_ZARN::kFxBillboardPixelShader, false},
      {"billboard two-texture ps", NS_ZARN::kFxBillboard2PixelShader, false},
      {"depth-faded billboard vs", NS_ZARN::kFxBillboardSoftVertexShader, true},
      {"depth-faded billboard ps", NS_ZARN::kFxBillboardSoftPixelShader, false},
      {"depth-faded billboard two-texture ps", NS_ZARN::kFxBillboardSoft2PixelShader, false},
      {"point sprite vs", NS_ZARN::kFxPointSpriteVertexShader, true},
      {"point sprite ps", NS_ZARN::kFxPointSpritePixelShader, false},
      {"line vs", NS_ZARN::kFxLineVertexShader, true},
      {"line ps", NS_ZARN::kFxLinePixelShader, false},
      {"multi-texture vs", NS_ZARN::kFxMultiTextureVertexShader, true},
      {"multi-texture two-layer ps", NS_ZARN::kFxMultiTexture2PixelShader, false},
      {"multi-texture three-layer ps", NS_ZARN::kFxMultiTexture3PixelShader, false},
      {"depth-faded multi-texture vs", NS_ZARN::kFxMultiTextureSoftVertexShader, true},
      {"depth-faded multi-texture two-layer ps", NS_ZARN::kFxMultiTextureSoft2PixelShader, false},
      {"depth-faded multi-texture three-layer ps", NS_ZARN::kFxMultiTextureSoft3PixelShader, false},
      {"radial blur vs", NS_ZARN::kFxRadialBlurVertexShader, true},
      {"radial blur ps", NS_ZARN::kFxRadialBlurPixelShader, false},
      {"distortion vs", NS_ZARN::kFxDistortionVertexShader, true},
      {"distortion ps", NS_ZARN::kFxDistortionPixelShader, false},
  };
  for (const Program& p : programs) {
    if (p.vertex) {
      TLGR::TLVertexShader* vs = factory_->CreateVertexShader(device_);
      EXPECT_TRUE(vs->CreateFromByteCode(p.code)) << p.name;
      vs->ReleaseReference();
    } else {
      TLGR::TLPixelShader* ps = factory_->CreatePixelShader(device_);
      EXPECT_TRUE(ps->CreateFromByteCode(p.code)) << p.name;
      ps->ReleaseReference();
    }
  }
}

}  // namespace fx_billboard_pixel_test
