// EzDraw's text renderer: texts laid out once per place and look, queued, and drawn as
// one batch (with their shadow copies) when flushed.
#include <thread>

#include "ClassLibrary/Core/Graphics/Font/TLGlyphVector.h"
#include "ClassLibrary/Core/Graphics/Font/tests/FontTestSupport.h"
#include "Source/DrawRender/EzDrawText.h"

namespace ezdraw_text_test {

using namespace fonttest;
using NS_ZARN::EzDrawTextRenderer;

class EzDrawTextTest : public DeviceFixture {
 protected:
  // A font of the printable ASCII grid with its page, registered as font 0 of the drawer,
  // which draws on the fixture's device.
  bool DrawerOnTheDevice(FontHolder& h, TLGR::TLTextDrawer& drawer) {
    MakeFont(h, GridCcm({{0x20, 0x7E, 0}}));
    h.font->SetPageTexture(0, Page());
    drawer.RegisterFont(0, h.font);
    return drawer.SetDrawDevice(device_, static_cast<TLGR::TLTexture2D*>(nullptr));
  }
};

TEST_F(EzDrawTextTest, TextsQueueAndFlushAsOneBatch) {
  FontHolder h;
  TLGR::TLTextDrawer drawer(TLGetRuntimeHeap());
  ASSERT_TRUE(DrawerOnTheDevice(h, drawer));
  EzDrawTextRenderer text;
  EXPECT_EQ(text.GetGlyphs(u"ab"), nullptr);  // no drawer yet
  text.SetDrawer(&drawer);

  // One text at one place is laid out once, and its pen ends where the layout left it;
  // another place is another layout.
  TLGR::TLTextDrawContext& context = drawer.GetContext();
  const TLGR::TLTextDrawContext before = context;
  TLGR::TLGlyphVector* first = text.GetGlyphs(u"ab");
  ASSERT_NE(first, nullptr);
  const tl_float32 after = context.penX;
  EXPECT_GT(after, 0.0f);
  context = before;
  EXPECT_EQ(text.GetGlyphs(u"ab"), first);
  EXPECT_EQ(context.penX, after);
  context.penX = 40.0f;
  EXPECT_NE(text.GetGlyphs(u"ab"), first);
  EXPECT_EQ(text.GetCachedCount(), 2u);

  ClearCalls();
  context = before;
  context.penX = 40.0f;
  text.DrawText(u"ab");
  context = before;
  text.DrawText(u"ab");
  EXPECT_EQ(text.GetPendingCount(), 2u);
  EXPECT_TRUE(DrawnVertices().empty()) << "nothing is drawn before the flush";
  text.Flush();
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{24})) << "both texts in one draw";
  EXPECT_EQ(text.GetPendingCount(), 0u);
  EXPECT_EQ(text.GetCachedCount(), 0u);

  // With the shadow flag each text is queued with its shadow copy.
  ClearCalls();
  text.SetFlags(EzDrawTextRenderer::kFlagShadow);
  text.DrawText(u"ab");
  text.Flush();
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{24}));
  ClearCalls();
  text.Flush();  // an empty queue draws nothing
  EXPECT_TRUE(DrawnVertices().empty());
}

// The menu renderer reads the menus' inline tags as tags ("##" is one '#'); EzDraw's own
// renderer draws every character as it stands.
TEST_F(EzDrawTextTest, TheMenuRendererReadsTheTextsTags) {
  FontHolder h;
  TLGR::TLTextDrawer drawer(TLGetRuntimeHeap());
  ASSERT_TRUE(DrawerOnTheDevice(h, drawer));
  NS_ZARN::MenuDrawTextRenderer menu;
  EzDrawTextRenderer plain;
  menu.SetDrawer(&drawer);
  plain.SetDrawer(&drawer);
  const TLGR::TLTextDrawContext before = drawer.GetContext();
  ClearCalls();
  menu.DrawText(u"a##b");
  menu.Flush();
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{18})) << "three glyphs: a, #, b";
  drawer.GetContext() = before;
  ClearCalls();
  plain.DrawText(u"a##b");
  plain.Flush();
  EXPECT_EQ(DrawnVertices(), (std::vector<unsigned>{24})) << "four glyphs as they stand";
}

// Texts queued from two threads while the main thread changes the settings and
// flushes (the renderer's locks under ThreadSanitizer); the last flush leaves nothing
// queued or cached. No device: nothing reaches a screen.
TEST_F(EzDrawTextTest, QueueSettingsAndFlushFromSeveralThreads) {
  FontHolder h;
  MakeFont(h, GridCcm({{0x20, 0x7E, 0}}));
  TLGR::TLTextDrawer drawer(TLGetRuntimeHeap());
  drawer.RegisterFont(0, h.font);
  EzDrawTextRenderer text;
  text.SetDrawer(&drawer);
  ASSERT_NE(text.GetGlyphs(u"ab"), nullptr);
  auto queue = [&text] {
    for (int i = 0; i < 200; ++i) text.DrawText(u"ab");
  };
  std::thread a(queue), b(queue);
  for (int i = 0; i < 50; ++i) {
    text.SetFlags(i % 2 ? EzDrawTextRenderer::kFlagShadow : 0u);
    text.SetShadow(1.0f, 1.0f, 0xFF000000u);
    text.Flush();
  }
  a.join();
  b.join();
  text.Flush();
  EXPECT_EQ(text.GetPendingCount(), 0u);
  EXPECT_EQ(text.GetCachedCount(), 0u);
}

}  // namespace ezdraw_text_test
