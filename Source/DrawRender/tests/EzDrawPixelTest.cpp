// The debug drawer's pixels on the OpenGL device (skipped where no GL context can be
// made): with the debug-primitive programs of the sample shader binder, a blended
// rectangle and an opaque line replayed by the EzDraw entity colour the back buffer where
// they lie and nowhere else; with the debug-font programs, text shows whether or not a
// primitive came before it in the replay; the menu draw entity's texts lie where the
// menu commands put them in their order, under a quad recorded after them and over one
// recorded before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/MenuDrawCommands.h"
#include "Source/DrawRender/EzDrawEntity.h"
#include "Source/DrawRender/MenuDrawEntity.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "tools/fontwrite/FontWriter.h"
#include "tools/sampledata/DbgShaders.h"

namespace ezdraw_pixel_test {

using namespace rendertest;

// A program capsule as the program managers hand it over.
class Program : public ShaderProgramCap {
 public:
  explicit Program(tl_uint32 handle) : handle_(handle) {}
  tl_uint32 GetShaderEntityHandle() const override { return handle_; }
  void ReleaseProgramReference() override { delete this; }

 private:
  tl_uint32 handle_;
};

class EzDrawPixelTest : public RenderFixture {
 protected:
  void SetUp() override {
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    RenderFixture::SetUp();
    D3D9LocalClearRendererSetting();
    if (HasFatalFailure()) return;
    const tl_uint32 factory = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory)->CreateDrawContext(device_));
    // A camera whose view and projection leave positions as they are: x and y are clip
    // coordinates.
    camera_ = Make<HGCameraEntitySeed>();
    HGCameraEntity* camera = Get<HGCameraEntity>(camera_);
    camera->SetWorldMatrix(Mtx44Identity);
    camera->SetViewMatrix(Mtx44Identity);
    camera->SetOrthographic(1.0f, -1.0f, -1.0f, 1.0f, 0.0f, 1.0f);
    context_->SetCamera(camera_);
    entity_ = Make<EzDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle());
    ezDraw_.reset(new EzDraw(nullptr, 0, 4096));
  }
  void TearDown() override {
    ezDraw_.reset();
    if (TLGR::TLTextDrawer* drawer = system_.FindTextDrawer(); drawer && font_) drawer->UnregisterFont(0);
    if (font_) font_->ReleaseReference();
    if (page_) page_->ReleaseReference();
    if (context_) TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    context_ = nullptr;
    RenderFixture::TearDown();
  }
  template <class Shader>
  Shader* Assembled(Shader* shader, const char* name, bool vertex) {
    std::string bytes, error;
    EXPECT_TRUE(gwtools::AssembleDbgProgram(name, vertex, &bytes, &error)) << error;
    std::vector<std::uint32_t> tokens(bytes.size() / 4);
    std::memcpy(tokens.data(), bytes.data(), tokens.size() * 4);
    EXPECT_TRUE(shader->CreateFromByteCode(tokens.data()));
    return shader;
  }
  // The plain debug-primitive set (set 2) as the shader step builds it: declaration 2
  // (position, normal, texture coordinates: 32 bytes), "DbgPrim_Common" and
  // "DbgPrim_Col" in the six stages of the debug drawer.
  void MakePlainSet() {
    const VertexElementDesc declaration[3] = {{0, 0, 2, 0, 0}, {0, 12, 2, 3, 0}, {0, 24, 1, 5, 0}};
    man_->CreateVertexDeclaration(2, declaration, 3);
    man_->SetVertexProgram(2, new Program(Make<HGVertexShaderEntitySeed_TLVertexShader>(
                                   Assembled(factory_->CreateVertexShader(device_), "DbgPrim_Common", true))));
    man_->SetFragmentProgram(2, new Program(Make<HGFragmentShaderEntitySeed_TLPixelShader>(
                                     Assembled(factory_->CreatePixelShader(device_), "DbgPrim_Col", false))));
    man_->SetContext(kShaderContextDbgPrim, CreateShaderContext_DbgPrim(&system_), true);
    Replay();
    std::vector<ShaderPassDesc> passes;
    for (tl_uint32 stage : {0u, 4u, 8u, 12u, 16u, 24u}) passes.push_back({stage, 2, 2, 2, 2, 1.0f});
    man_->CreateShaderSet(2, kShaderContextDbgPrim, passes.data(), static_cast<tl_uint32>(passes.size()));
    Replay();
  }
  // The debug-font set (set 1) as the shader step builds it: declaration 1 (position,
  // texture coordinates, colour: 24 bytes), "DbgFont" for both programs, in the six
  // stages of the text drawer (28 is the text stage).
  void MakeFontSet() {
    const VertexElementDesc declaration[3] = {{0, 0, 2, 0, 0}, {0, 12, 1, 5, 0}, {0, 20, 16, 10, 0}};
    man_->CreateVertexDeclaration(1, declaration, 3);
    man_->SetVertexProgram(1, new Program(Make<HGVertexShaderEntitySeed_TLVertexShader>(
                                   Assembled(factory_->CreateVertexShader(device_), "DbgFont", true))));
    man_->SetFragmentProgram(1, new Program(Make<HGFragmentShaderEntitySeed_TLPixelShader>(
                                     Assembled(factory_->CreatePixelShader(device_), "DbgFont", false))));
    man_->SetContext(kShaderContextDbgFont, CreateShaderContext_DbgFont(&system_), true);
    Replay();
    std::vector<ShaderPassDesc> passes;
    for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 28u}) passes.push_back({stage, 1, 1, 1, 1, 1.0f});
    man_->CreateShaderSet(1, kShaderContextDbgFont, passes.data(), static_cast<tl_uint32>(passes.size()));
    Replay();
  }
  // Font 0 of the text drawer: a grid font of the printable codes, 24 high and 12 wide,
  // over one opaque white page.
  void MakeFont() {
    fontBytes_ = GWTools::WriteCcm(GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256));
    TLGR::TLFontDataFactory fonts(TLGetRuntimeHeap());
    font_ = fonts.CreateFont(fontBytes_.data(), static_cast<tl_uint32>(fontBytes_.size()), false);
    ASSERT_NE(nullptr, font_);
    page_ = factory_->CreateTexture2D(device_);
    ASSERT_TRUE(page_->CreateTexture(256, 256, 45, 1, nullptr, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, page_->GetD3DTexture()->LockRect(0, &locked, nullptr, 0));
    for (int y = 0; y < 256; ++y) std::memset(static_cast<char*>(locked.pBits) + y * locked.Pitch, 0xFF, 256 * 4);
    page_->GetD3DTexture()->UnlockRect(0);
    font_->SetPageTexture(0, page_);
    TLGR::TLTextDrawer* drawer = system_.GetTextDrawer();
    ASSERT_NE(nullptr, drawer);
    drawer->RegisterFont(0, font_);
  }
  // Replays the recorded frame in a stage of the entity's mask into the back buffer.
  void DrawStage(tl_uint32 stage) {
    NS_ZARN::HGCommandWriter::EzDrawHandOver(W(), entity_, ezDraw_->GetBlockSize(), ezDraw_->GetBlock(0),
                                             ezDraw_->GetCommandBuffer()->GetCursor());
    Replay();
    context_->stageMask = stage;
    context_->stageIndex = static_cast<tl_uint32>(__builtin_ctz(stage));
    HGViewportRect viewport;
    context_->GetViewportRect(&viewport);
    const RECT scissor = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    D3D()->SetScissorRect(&scissor);
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    Get<EzDrawEntity>(entity_)->Draw(context_, 0);
    ASSERT_EQ(S_OK, D3D()->EndScene());
  }
  // The back buffer's pixels (0x00RRGGBB), row by row.
  std::vector<std::vector<std::uint32_t>> Pixels() {
    IDirect3DSurface9* back = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &back);
    std::vector<unsigned char> bytes;
    int pitch = 0;
    EXPECT_TRUE(D3D9LocalPixels(back, &bytes, &pitch));
    back->Release();
    std::vector<std::vector<std::uint32_t>> rows;
    if (pitch <= 0) return rows;
    for (size_t at = 0; at + static_cast<size_t>(pitch) <= bytes.size(); at += static_cast<size_t>(pitch)) {
      std::vector<std::uint32_t> row(static_cast<size_t>(pitch) / 4);
      std::memcpy(row.data(), &bytes[at], row.size() * 4);
      for (std::uint32_t& p : row) p &= 0x00FFFFFFu;
      rows.push_back(row);
    }
    return rows;
  }
  // The pixel at fractions of the width and height.
  std::uint32_t Pixel(float fx, float fy) {
    const std::vector<std::vector<std::uint32_t>> rows = Pixels();
    if (rows.empty() || rows[0].empty()) return 0xDEADBEEFu;
    const size_t y = static_cast<size_t>(fy * static_cast<float>(rows.size() - 1));
    const size_t x = static_cast<size_t>(fx * static_cast<float>(rows[0].size() - 1));
    return rows[y][x];
  }

  ZarnDrawContext* context_ = nullptr;
  tl_uint32 camera_ = 0, entity_ = 0;
  std::unique_ptr<EzDraw> ezDraw_;
  std::vector<tl_uint8> fontBytes_;
  TLGR::TLFontData* font_ = nullptr;
  TLGR::TLTexture2D* page_ = nullptr;
};

TEST_F(EzDrawPixelTest, ABlendedRectangleColoursOnlyTheMiddleOfTheScreen) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  const tl_float32 red[4] = {1, 0, 0, 1};
  EzDrawState* s = ezDraw_->GetState();
  s->SetColors(red, red);
  s->SetBlendMode(7);  // blended, no depth test: stage 0x1000000
  s->SetFrameSetting(0);
  EzDrawRect(Vec4{-0.5f, -0.5f, 0.5f, 1.0f}, ezDraw_.get(), 1.0f, 1.0f);
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
  DrawStage(0x1000000);
  EXPECT_EQ(0x00FF0000u, Pixel(0.5f, 0.5f));
  EXPECT_EQ(0x00FF0000u, Pixel(0.3f, 0.7f));
  EXPECT_EQ(0x00000080u, Pixel(0.05f, 0.05f));  // the clear colour outside it
  EXPECT_EQ(0x00000080u, Pixel(0.95f, 0.5f));
}

TEST_F(EzDrawPixelTest, AnOpaqueLineIsDrawnInItsOwnStageOnly) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  const tl_float32 green[4] = {0, 1, 0, 1};
  ezDraw_->GetState()->SetColors(green, green);
  ezDraw_->DrawLine(Vec4{-1.0f, 0.0f, 0.5f, 1.0f}, Vec4{1.0f, 0.0f, 0.5f, 1.0f});  // across the middle
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  DrawStage(0x1000000);  // a blended stage: the opaque line is not in it
  EXPECT_EQ(0u, Pixel(0.5f, 0.5f));
  DrawStage(0x100);
  // The middle column is green on the line's row (beside the middle, by rasterisation
  // rules) and black elsewhere.
  const std::vector<std::vector<std::uint32_t>> rows = Pixels();
  ASSERT_GE(rows.size(), 8u);
  const size_t x = rows[0].size() / 2, middle = rows.size() / 2;
  EXPECT_TRUE(rows[middle][x] == 0x0000FF00u || rows[middle - 1][x] == 0x0000FF00u);
  EXPECT_EQ(0u, rows[middle / 4][x]);
  EXPECT_EQ(0u, rows[middle + middle / 2][x]);
}


// The graphics manager's layers look at the 1280 x 720 screen with y growing downwards,
// which turns every triangle's winding round: the entity draws with culling off, so a
// rectangle shows under either camera.
TEST_F(EzDrawPixelTest, ARectangleShowsWhicheverWayTheCameraTurnsTheScreen) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  const tl_float32 red[4] = {1, 0, 0, 1};
  for (const bool downwards : {false, true}) {
    SCOPED_TRACE(downwards ? "y downwards" : "y upwards");
    Get<HGCameraEntity>(camera_)->SetOrthographic(downwards ? -1.0f : 1.0f, downwards ? 1.0f : -1.0f, -1.0f, 1.0f,
                                                  0.0f, 1.0f);
    EzDrawState* s = ezDraw_->GetState();
    s->SetColors(red, red);
    s->SetBlendMode(7);
    s->SetFrameSetting(0);
    EzDrawRect(Vec4{-0.5f, -0.5f, 0.5f, 1.0f}, ezDraw_.get(), 1.0f, 1.0f);
    D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
    DrawStage(0x1000000);
    EXPECT_EQ(0x00FF0000u, Pixel(0.5f, 0.5f));
    EXPECT_EQ(0x00000080u, Pixel(0.05f, 0.05f));
  }
}

// The text set-up (the font set, its matrices and the blend states) is made by the first
// text command of a replay and again after a primitive: text alone, text after a
// rectangle and text before one all show in the text stage, white on the clear colour
// where the glyphs lie, and nowhere else.
TEST_F(EzDrawPixelTest, TextShowsWithOrWithoutAPrimitiveBeforeIt) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  MakeFontSet();
  MakeFont();
  if (HasFatalFailure()) return;
  const tl_float32 red[4] = {1, 0, 0, 1};
  enum Order { kTextOnly, kRectangleFirst, kTextFirst };
  for (const Order order : {kTextOnly, kRectangleFirst, kTextFirst}) {
    SCOPED_TRACE(order == kTextOnly ? "text only" : order == kRectangleFirst ? "a rectangle first" : "text first");
    ezDraw_.reset(new EzDraw(nullptr, 0, 4096));
    context_->SetShaderSet(0);  // each case from a device without programs
    EzDrawState* s = ezDraw_->GetState();
    auto rectangle = [&] {
      s->SetColors(red, red);
      s->SetBlendMode(7);
      s->SetFrameSetting(0);
      EzDrawRect(Vec4{0.5f, 0.5f, 0.5f, 1.0f}, ezDraw_.get(), 0.2f, 0.2f);  // the lower right
    };
    if (order == kRectangleFirst) rectangle();
    s->textMode = 0;
    EzDraw::DrawText(4, 30, u"HH", ezDraw_.get());  // two glyphs of 14 x 28 over (4, 2) to (32, 30)
    if (order == kTextFirst) rectangle();
    D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
    DrawStage(0x10000000);
    const std::vector<std::vector<std::uint32_t>> rows = Pixels();
    ASSERT_EQ(32u, rows.size());
    ASSERT_GE(rows[0].size(), 64u);
    EXPECT_EQ(0x00FFFFFFu, rows[16][10]) << "inside the first glyph";
    EXPECT_EQ(0x00FFFFFFu, rows[16][25]) << "inside the second glyph";
    EXPECT_EQ(0x00000080u, rows[0][10]) << "above the line";
    EXPECT_EQ(0x00000080u, rows[31][10]) << "below the line";
    EXPECT_EQ(0x00000080u, rows[16][40]) << "after the last glyph";
    EXPECT_EQ(0x00000080u, Pixel(0.75f, 0.25f)) << "no primitive draws in the text stage";
    EXPECT_EQ(0x00000080u, Pixel(0.75f, 0.75f));
  }
}

// The text drawer binds its font page at the device, behind the draw context: a sprite
// drawn after the text from the texture that was bound before it (a menu icon after a
// debug text in the same stage) must find that texture at the device again, not the page.
TEST_F(EzDrawPixelTest, ATextureBoundBeforeATextIsBoundAgainForASpriteAfterIt) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  MakeFontSet();
  MakeFont();
  if (HasFatalFailure()) return;
  const tl_uint32 icon = Make<HGTextureEntitySeed_2D>(2u, 1u, 45u, 1u);
  IDirect3DBaseTexture9* const iconTexture = Get<HGTextureEntity>(icon)->GetBindTexture()->GetBaseTexture();
  auto bound = [&] {
    IDirect3DBaseTexture9* t = nullptr;
    D3D()->GetTexture(0, &t);
    if (t) t->Release();
    return t;
  };
  context_->SetTexture(icon, 0);  // the sprite before the text
  ASSERT_EQ(iconTexture, bound());
  ezDraw_->GetState()->textMode = 0;
  EzDraw::DrawText(4, 30, u"HH", ezDraw_.get());
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
  DrawStage(0x10000000);
  const std::vector<std::vector<std::uint32_t>> rows = Pixels();
  ASSERT_EQ(32u, rows.size());
  EXPECT_EQ(0x00FFFFFFu, rows[16][10]) << "the text drew from its page";
  context_->SetTexture(icon, 0);  // the sprite after the text, from the same texture
  EXPECT_EQ(iconTexture, bound());
}

// The menu draw entity's texts go through its menu text renderer, which lays each out,
// queues it and draws it before the next command: a quad recorded after a text covers
// it, a quad recorded before it lies under it, and nothing is left queued for the frame.
TEST_F(EzDrawPixelTest, MenuTextsDrawInTheOrderOfTheMenuCommands) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  MakePlainSet();
  MakeFontSet();
  MakeFont();
  if (HasFatalFailure()) return;
  TLGR::TLTextDrawer* drawer = system_.GetTextDrawer();
  drawer->RegisterFont(1, font_);  // the menus' font kind 1
  // The menu camera over this 64 x 32 screen: pixel coordinates with y down.
  HGCameraEntity* camera = Get<HGCameraEntity>(camera_);
  camera->SetOrthographic(0.0f, 32.0f, 0.0f, 64.0f, -128.0f, 128.0f);
  const tl_uint32 menu = Make<MenuDrawEntitySeed>(MenuDrawEntity::kStageMask, 0xFFFFFFFFu, env_->GetEntityHandle());
  MenuDrawEntity* entity = Get<MenuDrawEntity>(menu);
  const tl_float32 whole[4] = {0, 0, 64, 32};
  const tl_float32 textAt[4] = {2, 2, 62, 30};
  enum Order { kTextOnly, kQuadAfter, kQuadBefore, kShadowed };
  for (const Order order : {kTextOnly, kQuadAfter, kQuadBefore, kShadowed}) {
    SCOPED_TRACE(order == kTextOnly    ? "text only"
                 : order == kQuadAfter ? "a quad after"
                 : order == kQuadBefore ? "a quad before"
                                        : "with the renderer's shadow");
    // The renderer's own flags word: its shadow copy of each glyph, in green.
    entity->GetTextRenderer()->SetFlags(order == kShadowed ? EzDrawTextRenderer::kFlagShadow : 0u);
    entity->GetTextRenderer()->SetShadow(1.0f, 1.0f, 0xFF00FF00u);
    MenuDrawCommandBuffer buffer;
    buffer.SetBuffer(4096, nullptr, nullptr);
    ASSERT_TRUE(MenuDrawCommands::Begin(&buffer));
    ASSERT_TRUE(MenuDrawCommands::BlendMode(&buffer, 0));
    if (order == kQuadBefore) {
      ASSERT_TRUE(MenuDrawCommands::Quad(&buffer, whole, 0xFFFF0000u));
    }
    ASSERT_TRUE(MenuDrawCommands::TextColour(&buffer, 0xFFFFFFFFu));
    ASSERT_TRUE(MenuDrawCommands::Text(&buffer, textAt, u"HHHH"));
    if (order == kQuadAfter) {
      ASSERT_TRUE(MenuDrawCommands::Quad(&buffer, whole, 0xFFFF0000u));
    }
    MenuDrawEntity::WriteAttachCommand(W(), menu, buffer.GetCapacity(), buffer.GetMemory(), buffer.GetCursor());
    Replay();
    HGViewportRect viewport;
    context_->GetViewportRect(&viewport);
    const RECT scissor = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    D3D()->SetScissorRect(&scissor);
    context_->SetShaderSet(0);
    context_->stageMask = MenuDrawEntity::kStageMask;
    context_->stageIndex = static_cast<tl_uint32>(__builtin_ctz(MenuDrawEntity::kStageMask));
    D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080u, 1.0f, 0);
    const tl_uint32 batches = MenuDrawEntity::GetTextBatchCount();
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    entity->Draw(context_, 0);
    ASSERT_EQ(S_OK, D3D()->EndScene());
    EXPECT_EQ(batches + 1, MenuDrawEntity::GetTextBatchCount()) << "one text, one batch";
    // The entity borrows the block: it goes before the buffer does.
    MenuDrawEntity::WriteAttachCommand(W(), menu, 0, nullptr, nullptr);
    Replay();
    EXPECT_EQ(0u, entity->GetTextRenderer()->GetPendingCount());
    EXPECT_EQ(0u, entity->GetTextRenderer()->GetCachedCount());
    int white = 0, red = 0, green = 0;
    for (const std::vector<std::uint32_t>& row : Pixels()) {
      for (std::uint32_t p : row) {
        white += p == 0x00FFFFFFu;
        red += p == 0x00FF0000u;
        green += p == 0x0000FF00u;
      }
    }
    switch (order) {
      case kTextOnly:
        EXPECT_GT(white, 0) << "the text shows";
        EXPECT_EQ(0, red);
        EXPECT_EQ(0, green) << "no shadow while the flag is clear";
        break;
      case kShadowed:
        EXPECT_GT(white, 0);
        EXPECT_GT(green, 0) << "the shadow copy lies beside the text";
        break;
      case kQuadAfter:
        EXPECT_EQ(0, white) << "the quad drawn after the text covers it";
        EXPECT_GT(red, 0);
        break;
      case kQuadBefore:
        EXPECT_GT(white, 0) << "the text lies over the quad drawn before it";
        EXPECT_GT(red, 0);
        break;
    }
  }
  entity->GetTextRenderer()->SetFlags(0);
  drawer->UnregisterFont(1);
}

}  // namespace ezdraw_pixel_test
