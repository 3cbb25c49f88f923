/*
 * Tests glyph vectors, the lists of positioned glyph records, and the renderer that walks them and
 * passes each record to the renderer of its font. Logging renderers show the order of Begin,
 * DrawGlyph, End and Reset calls without a device. The fixture tests then use a real grid font to
 * see that renderers and their vertex storage are made once and reused between draws.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

#include "ClassLibrary/Core/Graphics/Font/TLFontRenderer.h"
#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"

namespace glyphvector_test {

using namespace TLGR;
using namespace fonttest;

// A box 10 wide and 20 high with no glyph behind it, which is enough where no texture coordinates
// are needed.
TLGlyphRecord At(tl_float32 x, tl_float32 y, tl_int32 font = 0) {
  return {{x, x + 10, x, x + 10}, {y, y, y + 20, y + 20}, 0x41, font, 0xFFFFFFFFu, nullptr};
}

TEST(GlyphVector, BoundsAppendAndShadow) {
  TLGlyphVector* v = TLGlyphVector::Create(TLGetRuntimeHeap());
  // An empty vector gives an inside-out rectangle, with left and top above right and bottom, so a
  // width taken from it is meaningless.
  const TLGlyphRect empty = v->Bounds();
  EXPECT_EQ(empty.left, FLT_MAX);
  EXPECT_EQ(empty.top, FLT_MAX);
  EXPECT_EQ(empty.right, -FLT_MAX);
  EXPECT_EQ(empty.bottom, -FLT_MAX);
  TLGlyphVector* other = TLGlyphVector::Create(TLGetRuntimeHeap());
  other->PushBack(At(0, 0));
  other->originX = 2;
  other->originY = 3;
  // Appending adds the other vector's origin to its records: x 0 + 2 = 2 and lower y 20 + 3 = 23.
  // The shadow adds its offset of 1 as well, giving a right edge of 10 + 2 + 1 = 13 and a bottom
  // of 24, and replaces the colour.
  v->Append(*other);
  v->AppendShadow(*other, 1, 1, 0x80000000u);
  ASSERT_EQ(v->Size(), 2u);
  EXPECT_EQ((*v)[0].x[0], 2.0f);
  EXPECT_EQ((*v)[0].y[3], 23.0f);
  EXPECT_EQ((*v)[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ((*v)[1].x[1], 13.0f);
  EXPECT_EQ((*v)[1].colour, 0x80000000u);
  const TLGlyphRect r = v->Bounds();
  EXPECT_EQ(r.left, 2.0f);
  EXPECT_EQ(r.bottom, 24.0f);
  other->ReleaseReference();
  v->ReleaseReference();
}

// A renderer that writes what it is asked into a log.
class LogRenderer : public TLFontRenderer {
 public:
  // The base class gets null pointers, as this renderer writes text and touches no device.
  LogRenderer(std::string* log, char name) : TLFontRenderer(nullptr, nullptr, nullptr, 24), log_(log), name_(name) {}
  void Begin(tl_uint32) override { *log_ += std::string("B") + name_; }
  void End() override { *log_ += std::string("E") + name_; }
  void DrawGlyph(const TLGlyphRecord&, TLFontData*, tl_float32, tl_float32) override { *log_ += name_; }
  void Reset() override { *log_ += std::string("R") + name_; }

 protected:
  void Flush(tl_int32) override {}
  bool HasDrawn() const override { return false; }

 private:
  std::string* log_;
  char name_;
};

TEST(GlyphVectorRenderer, RenderersRestartAtEveryFontChangeAndStopAtAnUnknownFont) {
  TLFontSystem system(TLGetRuntimeHeap());
  TLFontDataFactory factory(TLGetRuntimeHeap());
  TLFontData* one = factory.CreateUnknownLetterFont();
  TLFontData* two = factory.CreateUnknownLetterFont();
  std::string log;
  LogRenderer r1(&log, '1'), r2(&log, '2');
  one->SetRenderer(&r1);
  two->SetRenderer(&r2);
  system.RegisterFont(1, one);
  system.RegisterFont(2, two);
  TLGlyphVectorRenderer renderer(&system.GetRegistry(), nullptr, nullptr);
  TLGlyphVector* v = TLGlyphVector::Create(TLGetRuntimeHeap());
  for (tl_int32 id : {1, 1, 2, 1}) v->PushBack(At(0, 0, id));
  // Ids 1, 1, 2, 1 form three runs. The log reads B1 1 1 E1, then B2 2 E2, then B1 1 E1: a
  // renderer is ended before another font's begins, and begun again when its font returns.
  renderer.DrawImmediate(*v, 0, 2, nullptr);
  EXPECT_EQ(log, "B111E1B22E2B11E1");
  log.clear();
  // Begin resets the renderers of both registered fonts before anything is drawn.
  renderer.Begin(0, 2, nullptr);
  EXPECT_EQ(log, "R1R2");
  log.clear();
  // No font has id 7, so drawing stops there and the record of font 2 after it is never reached.
  // The last run of font 1 stays open until End closes it.
  v->PushBack(At(0, 0, 7));
  v->PushBack(At(0, 0, 2));
  renderer.Draw(*v);
  EXPECT_EQ(log, "B111E1B22E2B11");
  renderer.End();
  EXPECT_EQ(log, "B111E1B22E2B11E1");
  // Two ids of one font keep its renderer's batch open.
  system.RegisterFont(3, one);
  log.clear();
  TLGlyphVector* shared = TLGlyphVector::Create(TLGetRuntimeHeap());
  for (tl_int32 id : {1, 3, 1}) shared->PushBack(At(0, 0, id));
  renderer.DrawImmediate(*shared, 0, 2, nullptr);
  EXPECT_EQ(log, "B1111E1");
  shared->ReleaseReference();
  v->ReleaseReference();
  // The registry keeps the fonts alive until system is destroyed, which happens after r1 and r2
  // are gone. The fonts must therefore drop their pointers to them here.
  one->SetRenderer(nullptr);
  two->SetRenderer(nullptr);
  one->ReleaseReference();
  two->ReleaseReference();
}

// A grid font of the letter A on page 0, registered as font 0, and a vector of `count`
// records of its A.
class GlyphVectorDraw : public DeviceFixture {
 protected:
  void SetUp() override {
    // The device has to exist first, because Page() creates its texture from it.
    DeviceFixture::SetUp();
    MakeFont(h_, GridCcm({{0x41, 0x41, 0}}));
    h_.font->SetPageTexture(0, Page());
    system_ = std::make_unique<TLFontSystem>(TLGetRuntimeHeap());
    system_->RegisterFont(0, h_.font);
  }
  // The font and its registry go before the device.
  void TearDown() override {
    system_.reset();
    if (h_.font) h_.font->ReleaseReference();
    // The holder's destructor runs after TearDown and would release the font again if the pointer
    // were left set.
    h_.font = nullptr;
    DeviceFixture::TearDown();
  }
  // The caller owns the returned vector and must release it. The records lie on top of each other,
  // since just their number matters here.
  TLGlyphVector* As(int count) {
    TLGlyphInfo info;
    EXPECT_TRUE(h_.font->GetGlyph(0x41, 0, &info));
    TLGlyphVector* v = TLGlyphVector::Create(TLGetRuntimeHeap());
    TLGlyphRecord g = At(0, 0);
    g.glyph = info.glyph;
    for (int i = 0; i < count; ++i) v->PushBack(g);
    return v;
  }
  FontHolder h_;
  std::unique_ptr<TLFontSystem> system_;
};

TEST_F(GlyphVectorDraw, AFontWithoutRendererGetsOneMadeOnce) {
  {
    // The inner block ends this renderer's life before the last check: the font renderer it made
    // is shared by both draws, and the font no longer has it once its maker is destroyed.
    TLGlyphVectorRenderer renderer(&system_->GetRegistry(), device_, TLGetRuntimeHeap());
    TLGlyphVector* v = As(2);
    ClearCalls();
    renderer.DrawImmediate(*v, 0, 2, nullptr);
    renderer.DrawImmediate(*v, 0, 2, nullptr);
    EXPECT_EQ(renderer.GetMadeCount(), 1u);
    EXPECT_NE(h_.font->GetRenderer(), nullptr);
    EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{12, 12}));
    v->ReleaseReference();
  }
  EXPECT_EQ(h_.font->GetRenderer(), nullptr);
}

TEST_F(GlyphVectorDraw, TextDrawnEveryFrameReusesItsVertexChunks) {
  TLGlyphVectorRenderer renderer(&system_->GetRegistry(), device_, TLGetRuntimeHeap());
  // More glyphs than one chunk holds (1024), so each draw needs a second chunk.
  TLGlyphVector* v = As(1100);
  ClearCalls();
  for (int frame = 0; frame < 30; ++frame) renderer.DrawImmediate(*v, 0, 2, nullptr);
  auto* ccm = dynamic_cast<TLCCMFontRenderer*>(h_.font->GetRenderer());
  ASSERT_NE(ccm, nullptr);
  // Thirty frames leave the count at 1, so storage does not grow with the number of draws.
  EXPECT_EQ(ccm->GetChunkCount(), 1u) << "the chunks of earlier draws are kept";
  const std::vector<unsigned> drawn = DrawnVertices();
  ASSERT_EQ(drawn.size(), 60u);
  // The step of two follows the frames: each gives a full draw of 1024 * 6 = 6144 vertices and a
  // second one for the remaining 76 glyphs, 456 vertices.
  for (size_t i = 0; i < drawn.size(); i += 2) {
    EXPECT_EQ(drawn[i], 6144u);
    EXPECT_EQ(drawn[i + 1], 6u * 1100u - 6144u);
  }
  v->ReleaseReference();
}

}  // namespace glyphvector_test
