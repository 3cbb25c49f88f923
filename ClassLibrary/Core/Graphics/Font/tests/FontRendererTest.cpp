/*
 * Draws glyph records through the renderers that fonts create, and reads the resulting draws back
 * from the calls the headless device recorded. Between Begin and End a renderer gathers six
 * vertices per glyph and issues a draw when the page changes, when its storage is full, or at End.
 * The tests check those batches by vertex count, and also the render states, which Begin sets and
 * End may put back.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"

namespace fontrenderer_test {

using namespace TLGR;
using namespace fonttest;

class FontRenderer : public DeviceFixture {
 protected:
  // A record of the font's glyph for the code at x.
  TLGlyphRecord Record(TLFontData* font, tl_uint32 code, tl_float32 x) {
    TLGlyphInfo info;
    EXPECT_TRUE(font->GetGlyph(code, 0, &info));
    // The corners run top left, top right, bottom left, bottom right, so x alternates while y is
    // given in pairs.
    TLGlyphRecord r = {{x, x + 12, x, x + 12}, {0, 0, 24, 24}, code, 0, 0xFFFFFFFFu, info.glyph};
    return r;
  }
  // Just the latest renderer is remembered for TearDown. A test that makes several must destroy
  // the earlier ones itself and clear renderer_, as the batch test does at the end of its loop.
  TLFontRenderer* Renderer(TLFontData* font) {
    renderer_ = font->CreateRenderer(device_, TLGetRuntimeHeap(), TLGetRuntimeHeap());
    return renderer_;
  }
  // The renderer goes first, while the device it was created with still exists.
  void TearDown() override {
    if (renderer_) renderer_->Destroy();
    DeviceFixture::TearDown();
  }
  TLFontRenderer* renderer_ = nullptr;
};

// Ten glyphs of page 0 make one draw of 10 * 6 = 60 vertices; the single glyph on page 1 forces a
// new draw of 6.
TEST_F(FontRenderer, OneDrawPerRunOfGlyphsOnOnePage) {
  FontHolder h;
  GWTools::CcmFont f = GWTools::MakeGridCcm({{0x41, 0x42, 0}}, 24, 12, 256);
  f.glyphs[1].page = 1;
  f.pages = 2;
  MakeFont(h, GWTools::WriteCcm(f));
  h.font->SetPageTexture(0, Page());
  h.font->SetPageTexture(1, Page());
  TLFontRenderer* r = Renderer(h.font);
  ClearCalls();
  r->Begin(0);
  for (int i = 0; i < 10; ++i) r->DrawGlyph(Record(h.font, 0x41, 12.0f * i), h.font, 0, 0);
  r->DrawGlyph(Record(h.font, 0x42, 120), h.font, 0, 0);
  r->End();
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{60, 6}));
}

TEST_F(FontRenderer, FullBatchesAreDrawnWhenTheStorageFills) {
  struct Case {
    bool ccm2;
    // Each case is one glyph more than a full batch: 1024 * 6 = 6144 vertices for CCM and 170 * 6
    // = 1020 for CCM2, with the last glyph's 6 drawn at End.
    int glyphs;
    std::vector<unsigned> draws;
  } cases[] = {{false, 1025, {6144, 6}}, {true, 171, {1020, 6}}};
  for (const Case& c : cases) {
    FontHolder h;
    if (c.ccm2) {
      MakeFont(h, GWTools::WriteCcm2(GWTools::MakeGridCcm2({0x41}, 24, 12, 256)));
    } else {
      MakeFont(h, GridCcm({{0x41, 0x41, 0}}));
    }
    // A page as large as the grid the fonts' rectangles lie on.
    ASSERT_TRUE(h.font->SetPageTexture(0, Page(256)));
    TLFontRenderer* r = Renderer(h.font);
    ClearCalls();
    r->Begin(0);
    for (int i = 0; i < c.glyphs; ++i) r->DrawGlyph(Record(h.font, 0x41, 0), h.font, 0, 0);
    r->End();
    EXPECT_EQ(DrawnVertices(), c.draws) << (c.ccm2 ? "CCM2" : "CCM");
    r->Destroy();
    renderer_ = nullptr;
  }
}

TEST_F(FontRenderer, Ccm2DrawsTwentyByteVerticesAsATriangleList) {
  FontHolder h;
  GWTools::Ccm2Font f = GWTools::MakeGridCcm2({0x41, 0x42}, 24, 12, 256);
  MakeFont(h, GWTools::WriteCcm2(f));
  ASSERT_TRUE(h.font->SetPageTexture(0, Page(256)));
  TLFontRenderer* r = Renderer(h.font);
  ClearCalls();
  r->Begin(0);
  TLGlyphRecord g = Record(h.font, 0x42, 5);
  g.colour = 0x80112233u;
  r->DrawGlyph(g, h.font, 100, 200);
  r->End();
  std::vector<std::string> draws;
  for (const std::string& c : D3D9LocalCalls(device_->GetD3DDevice())) {
    if (c.rfind("DrawPrimitiveUP", 0) == 0) draws.push_back(c);
  }
  // Primitive type 4 is the Direct3D 9 triangle list; one glyph is two triangles with a vertex
  // stride of 20 bytes.
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitiveUP(4,2,20)"}));
}

TEST_F(FontRenderer, SavedBlendAndDepthStatesComeBackAtEnd) {
  FontHolder h;
  MakeFont(h, GridCcm({{0x41, 0x41, 0}}));
  h.font->SetPageTexture(0, Page());
  TLFontRenderer* r = Renderer(h.font);
  const tl_uint32 states[] = {25, 29, 30, 27, 8, 6};
  // Each value differs from the one the renderer leaves in the same position below, so a state
  // that was not restored cannot pass unnoticed.
  const tl_uint32 before[] = {0, 2, 1, 1, 1, 1};
  for (int i = 0; i < 6; ++i) device_->SetRenderStateCached(states[i], before[i]);
  // Flag 0x20 asks for the states to be restored at End; without it the renderer's own values
  // stay. The order matters: the first pass puts the old values back, whereas running 0x00 first
  // would leave the renderer's values to be saved by the second pass.
  for (tl_uint32 flags : {0x20u, 0x00u}) {
    r->Begin(flags);
    EXPECT_EQ(device_->GetRenderStateCached(25), 1u);
    EXPECT_EQ(device_->GetRenderStateCached(29), 4u);
    EXPECT_EQ(device_->GetRenderStateCached(8), 0u);
    r->DrawGlyph(Record(h.font, 0x41, 0), h.font, 0, 0);
    r->End();
    for (int i = 0; i < 6; ++i) {
      const tl_uint32 renderer[] = {1, 4, 5, 0, 0, 0};
      EXPECT_EQ(device_->GetRenderStateCached(states[i]), flags ? before[i] : renderer[i]) << flags << " " << i;
    }
  }
}

// Flag 0x80 has no effect until a clip rectangle was given. After that, state 54 is 1 between
// Begin and End and 0 again afterwards.
TEST_F(FontRenderer, ClippingSetsTheScissorOnlyWithAClipRectangle) {
  FontHolder h;
  MakeFont(h, GridCcm({{0x41, 0x41, 0}}));
  TLFontRenderer* r = Renderer(h.font);
  device_->SetRenderStateCached(54, 0);
  r->Begin(0x80);
  r->End();
  EXPECT_EQ(device_->GetRenderStateCached(54), 0u);
  const tl_int32 clip[4] = {1, 2, 30, 40};
  r->SetClipRect(clip);
  ClearCalls();
  r->Begin(0x80);
  EXPECT_EQ(device_->GetRenderStateCached(54), 1u);
  r->End();
  EXPECT_EQ(device_->GetRenderStateCached(54), 0u);
  bool scissor = false;
  for (const std::string& c : D3D9LocalCalls(device_->GetD3DDevice())) scissor |= c == "SetScissorRect(1,2,30,40)";
  EXPECT_TRUE(scissor);
}

// The glyph itself is found and handed over, but with no texture set for its page the batch yields
// no draw call.
TEST_F(FontRenderer, APageWithoutTextureIsNotDrawn) {
  FontHolder h;
  MakeFont(h, GridCcm({{0x41, 0x41, 0}}));
  TLFontRenderer* r = Renderer(h.font);
  ClearCalls();
  r->Begin(0);
  r->DrawGlyph(Record(h.font, 0x41, 0), h.font, 0, 0);
  r->End();
  EXPECT_TRUE(DrawnVertices().empty());
}

}  // namespace fontrenderer_test
