/*
 * Tests the menu's drawing context by recording commands into it and playing them back into a
 * target that only writes down what it receives. A drawing call goes into the current block of the
 * context's writer, Replay reads that block, and the test compares the quads, states and texts
 * that arrive. A flush ends a recording, moves on to the next of three blocks and, given a command
 * writer, passes the finished block to the draw entity. The later tests measure text without
 * drawing it, using a small font built in memory, and expect widths that follow from the font
 * row's point size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "Source/Draw/MenuDrawCommands.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Res/Font/FontMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/fontwrite/FontWriter.h"

namespace NS_ZARN {
namespace {

// Stands in for the real drawing side and keeps each call's arguments in order. Repeated replays
// append, so a test that replays twice replaces the target in between.
struct Target : MenuDrawTarget {
  std::vector<std::pair<MenuRenderState, tl_uint32>> states;
  std::vector<std::vector<MenuDrawVertex>> quads;
  std::vector<MenuTextSettings> fonts, textSettings;
  std::vector<std::u16string> texts;
  void SetRenderState(MenuRenderState s, tl_uint32 v) override { states.emplace_back(s, v); }
  void RestoreDefaultState() override {}
  // Reports a texture of no size, as there are no textures here; both outputs are still written.
  void BindTexture(tl_uint32, tl_uint32* w, tl_uint32* h) override { *w = *h = 0; }
  void DrawQuad(const MenuDrawVertex (&v)[4], bool) override { quads.emplace_back(v, v + 4); }
  void DrawFrame(const MenuDrawVertex (&)[8]) override {}
  void DrawText(const MenuTextSettings& s, const tl_wchar* t) override {
    textSettings.push_back(s);
    texts.emplace_back(t);
  }
  void BeginFont(const MenuTextSettings& s) override { fonts.push_back(s); }
  // Gives the value set last, searching from the end, because a state may be recorded several
  // times. The index is unsigned, so it is compared before it is decremented and the loop ends
  // cleanly at 0. A state that was never set gives all bits set.
  tl_uint32 Last(MenuRenderState s) const {
    for (size_t i = states.size(); i-- > 0;) {
      if (states[i].first == s) return states[i].second;
    }
    return ~0u;
  }
};

class ZarnMenuDcTest : public ::testing::Test {
 protected:
  void Replay() { ReplayMenuDrawCommands(dc.GetWriter(), &target); }
  ZarnMenuDc dc{0, 0, 0};
  Target target;
};

TEST_F(ZarnMenuDcTest, AMatrixIsRecordedOnlyWhenItChanges) {
  const tl_uint8* start = dc.GetWriter()->GetCursor();
  // An unchanged matrix leaves the cursor where it was, which is how the test sees that no command
  // was written.
  dc.SetTransform(EzMenu::EzMenuMatrix(), false);  // the identity it starts with
  EXPECT_EQ(dc.GetWriter()->GetCursor(), start);
  const EzMenu::EzMenuMatrix moved = EzMenu::EzMenuMatrix::Translation(10.0f, 20.0f);
  dc.SetTransform(moved, false);
  const tl_uint8* once = dc.GetWriter()->GetCursor();
  EXPECT_GT(once, start);
  dc.SetTransform(moved, false);
  EXPECT_EQ(dc.GetWriter()->GetCursor(), once);
  dc.FillRect({0, 0, 10, 10}, 0xFFFFFFFFu);
  Replay();
  ASSERT_EQ(target.quads.size(), 1u);
  EXPECT_EQ(target.quads[0][0].x, 80);  // through the transform: (10, 20) x 8
  EXPECT_EQ(target.quads[0][0].y, 160);
}

TEST_F(ZarnMenuDcTest, DrawModesRecordTheirBlendValuesAndColoursAreModulated) {
  dc.SetDrawMode(2);  // blend 3: add, source alpha, one
  Replay();
  EXPECT_EQ(target.Last(MenuRenderState::kDestBlend), kMenuBlendOne);
  EXPECT_EQ(target.Last(MenuRenderState::kBlendOp), kMenuBlendOpAdd);

  // Each channel is multiplied by the current colour's channel and divided by 255: 0x80 x 0x80 /
  // 255 gives 0x40, 0xFF gives 0x80, 0x40 gives 0x20 and 0x20 gives 0x10. White therefore changes
  // nothing.
  dc.SetColour(0x80808080u);
  EXPECT_EQ(dc.ModulateColour(0x80FF4020u), 0x40802010u);
  dc.SetColour(0xFFFFFFFFu);
  EXPECT_EQ(dc.ModulateColour(0x80FF4020u), 0x80FF4020u);
  dc.SetColour(0x80808080u);
  // Starts a fresh recording so that the next replay sees only the four-colour rectangle. The
  // colour set just before survives the flush, as the modulated corners show.
  dc.Flush(nullptr);
  target = Target();
  // Corner i colours vertex i. The last one checks small values: 2 x 0x80 / 255 is still 1, not 0.
  const tl_uint32 corners[4] = {0xFFFFFFFFu, 0x80FF4020u, 0, 0x02020202u};
  dc.FillRect4({0, 0, 4, 4}, corners);
  Replay();
  ASSERT_EQ(target.quads.size(), 1u);
  EXPECT_EQ(target.quads[0][0].colour, 0x80808080u);
  EXPECT_EQ(target.quads[0][1].colour, 0x40802010u);
  EXPECT_EQ(target.quads[0][2].colour, 0u);
  EXPECT_EQ(target.quads[0][3].colour, 0x01010101u);
}

TEST_F(ZarnMenuDcTest, TextBeginsWithTheFontRowAndThePrinterRecordsItsSettings) {
  // Row 13 lies beyond the font table and falls back to row 0, the 10-point row, hence the scale
  // of 10 / 24 expected below.
  EzMenu::EzMenuFontPrinter* printer = dc.GetFontPrinter(13);
  ASSERT_EQ(printer, dc.GetPrinter());
  EXPECT_TRUE(dc.IsTextMode());
  struct Case {
    tl_uint8 alignment;
    tl_int32 horizontal, vertical;
  };
  // The low two bits choose the horizontal setting and the next two the vertical one, but the
  // numbers are not passed through: 1 becomes 2 and 2 becomes 1. So 0x06, with 2 in the low pair
  // and 1 in the high pair, gives 1 and 2, while 0x0B has 3 in the low pair, which gives 0.
  const Case cases[] = {{0x06, 1, 2}, {0x00, 0, 0}, {0x01, 2, 0}, {0x0B, 0, 1}};
  for (const Case& c : cases) {
    printer->SetAlignment(c.alignment);
    printer->Print({0, 0, 100, 20}, u"x", 1.0f);
  }
  dc.ReleaseFontPrinter(printer);
  EXPECT_FALSE(dc.IsTextMode());
  Replay();
  // Four prints between getting and releasing the printer share a single font start.
  ASSERT_EQ(target.fonts.size(), 1u);
  EXPECT_EQ(target.fonts[0].fontRow, 0);
  EXPECT_FLOAT_EQ(target.fonts[0].scaleY, 10.0f / 24.0f);
  EXPECT_EQ(target.Last(MenuRenderState::kDestBlend), kMenuBlendInvSrcAlpha);  // draw mode 1
  ASSERT_EQ(target.textSettings.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(target.textSettings[i].alignment[0], cases[i].horizontal) << i;
    EXPECT_EQ(target.textSettings[i].alignment[1], cases[i].vertical) << i;
  }
  // Starts at 1 so that the zeros below must have been written by the call.
  float offset[2] = {1, 1};
  dc.GetPrinter()->GetTextOffset(offset);
  EXPECT_EQ(offset[0], 0.0f);
  EXPECT_EQ(offset[1], 0.0f);
}

TEST_F(ZarnMenuDcTest, MessageTagsAreExpandedButTextsFromOutsideAreDrawnLiterally) {
  ASSERT_TRUE(MsgTagManImp::Create());
  MsgTagManImp::GetInstance()->SetTagText(5, u"Lyra");
  EzMenu::EzMenuFontPrinter* printer = dc.GetFontPrinter(0);
  printer->Print({0, 0, 100, 20}, u"Hail <?pcName?>.", 1.0f);
  dc.GetPrinter()->SetLiteralText(true);
  printer->Print({0, 0, 100, 20}, u"<?pcName?>", 1.0f);
  dc.ReleaseFontPrinter(printer);
  // The tag manager is gone before the replay, so the name can only appear if the tag was expanded
  // while the text was being recorded.
  MsgTagManImp::Destroy();
  Replay();
  ASSERT_EQ(target.texts.size(), 2u);
  EXPECT_EQ(target.texts[0], u"Hail Lyra.");
  EXPECT_EQ(target.texts[1], u"<?pcName?>");
  EXPECT_FALSE(dc.GetPrinter()->IsLiteralText());  // cleared with the end of the text
}

// Four flushes use the blocks 0, 1, 2 and 0 again and leave block 1 current. Only the second round
// draws anything, so an empty recording must rotate too.
TEST_F(ZarnMenuDcTest, FlushesRotateTheThreeBlocksEvenWhenNothingWasDrawn) {
  EXPECT_EQ(dc.GetBlockIndex(), 0);
  EXPECT_EQ(dc.GetWriter()->GetMemory(), dc.GetBlock(0));
  tl_uint8* handed[4] = {};
  for (int i = 0; i < 4; ++i) {
    handed[i] = dc.GetWriter()->GetMemory();
    if (i == 1) dc.FillRect({0, 0, 1, 1}, 0xFFFFFFFFu);
    dc.Flush(nullptr);
    EXPECT_EQ(dc.GetWriter()->GetCursor(), dc.GetWriter()->GetMemory()) << "recording starts afresh";
  }
  EXPECT_EQ(dc.GetBlockIndex(), 1);
  EXPECT_EQ(handed[0], dc.GetBlock(0));
  EXPECT_EQ(handed[1], dc.GetBlock(1));
  EXPECT_EQ(handed[2], dc.GetBlock(2));
  EXPECT_EQ(handed[3], dc.GetBlock(0));  // written again two flushes after its hand-over
  EXPECT_NE(handed[1], handed[2]);
  EXPECT_FALSE(dc.GetWriter()->OwnsMemory());
}

TEST(ZarnMenuDcHandOver, AFlushHandsTheBlockAndItsRecordedEndToTheDrawEntity) {
  ZarnMenuDc dc(0x80000042u, 0x80000043u, 0x80000044u);
  alignas(16) static tl_uint8 stream[4096];
  TLHG::HGCommandWriter writer;
  writer.Reset(stream, sizeof stream);
  tl_uint8* block = dc.GetWriter()->GetMemory();
  dc.FillRect({0, 0, 8, 8}, 0xFF00FF00u);
  // Taken before the flush, which points the writer at another block and loses this end.
  const tl_uint8* end = dc.GetWriter()->GetRecordedEnd();
  dc.Flush(&writer);
  dc.ReleaseEntities(&writer);
  // The first call sets the ids to 0, so the second has nothing left to release and the packet
  // count below stays at three.
  dc.ReleaseEntities(&writer);  // once only
  // The end packet is what stops the reader's loop below; the rest of the stream holds no packets.
  writer.WriteEndPacket();
  TLHG::HGCommandReader reader;
  reader.Reset(stream, sizeof stream);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(reader.code & 0xFFFFu, static_cast<tl_uint32>(kCmdMenuDrawHandOver));
  EXPECT_EQ(reader.target, 0x80000042u);
  EXPECT_EQ(reader.ReadU32(), ZarnMenuDc::kBlockCapacity);
  EXPECT_EQ(reader.ReadAddress(), block);
  EXPECT_EQ(reader.ReadAddress(), end);
  int releases = 0;
  while (reader.NextPacket()) ++releases;
  EXPECT_EQ(releases, 3);
  EXPECT_EQ(dc.GetDrawEntity(), 0u);
  EXPECT_EQ(dc.GetPlan(), 0u);
}

TEST(MenuRendTest, TheRendererOwnsItsContextAndItsDrawnFlag) {
  MenuRend rend(0, 0, 0);
  ASSERT_NE(rend.GetDc(), nullptr);
  EXPECT_FALSE(rend.IsDrawn());
  rend.SetDrawn();
  EXPECT_TRUE(rend.IsDrawn());
  rend.ClearDrawn();
  EXPECT_FALSE(rend.IsDrawn());
  EXPECT_EQ(rend.GetPlayerModel(), nullptr);  // the menu models keep their places
}

}  // namespace
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace {

// A monospace font of the printable ASCII codes, every glyph 12 units wide in a
// 24-unit cell, registered for measuring only (no graphics system).
class MeasureMenuTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FontMan::Create(nullptr));
    const std::vector<tl_uint8> ccm = GWTools::WriteCcm(GWTools::MakeGridCcm({{0x20, 0x7E, 0}}, 24, 12, 256));
    font = FontMan::GetInstance()->LoadFont(u"GWFont24", 1, ccm.data(), static_cast<tl_uint32>(ccm.size()));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetFontId(), 1);
  }
  void TearDown() override {
    // The font goes back while its manager still exists.
    FontMan::GetInstance()->ReleaseFont(font);
    FontMan::Destroy();
  }
  static float Width(tl_int32 row, const tl_wchar* text, tl_int16 size = 0) {
    // Negative start values tell a measured width of 0 apart from a call that wrote nothing.
    float w = -1.0f, h = -1.0f;
    MeasureMenuText(row, text, size, &w, &h);
    return w;
  }
  FontResCap* font = nullptr;
};

TEST_F(MeasureMenuTextTest, AnyRowScalesTheFontsAdvanceByItsPointSize) {
  // A width is letters x 12 x point size / 24: six letters in the 10-point row give 6 x 12 x 10 /
  // 24 = 30, and two in the 32-point row give 32. Rows on either side of the table use the
  // 10-point row.
  const struct {
    tl_int32 row;
    const tl_wchar* text;
    float width;
  } cases[] = {
      {7, u"abc", 36.0f},           // 24 point: the font's own 12 units a letter
      {0, u"abcdef", 30.0f},        // 10 point: 12 x 10 / 24
      {11, u"ab", 32.0f},           // 32 point
      {13, u"abcdef", 30.0f},       // beyond the table: the 10-point row
      {-1, u"abcdef", 30.0f},
      {7, u"", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Width(c.row, c.text), c.width) << c.row << " " << std::u16string(c.text).size();
  }
  // The text size is the line's height; the width stays the row's.
  float w = 0.0f, h = 0.0f;
  // Scaling the width by the given size of 30 would make it 60; it stays 4 x 12 = 48.
  MeasureMenuText(7, u"abcd", 30, &w, &h);
  EXPECT_FLOAT_EQ(w, 48.0f);
  EXPECT_GT(h, 0.0f);
}

TEST_F(MeasureMenuTextTest, MessageTagsAreExpandedAndInlineTagsTakeNoRoom) {
  ASSERT_TRUE(MsgTagManImp::Create());
  MsgTagManImp::GetInstance()->SetTagText(5, u"Lyra");
  // The tag becomes "Lyra", so five letters are measured: 5 x 12 = 60. In the next line only "ab"
  // counts, as the colour tags have no width.
  EXPECT_FLOAT_EQ(Width(7, u"<?pcName?>!"), 60.0f);
  EXPECT_FLOAT_EQ(Width(7, u"#c[ff0000]ab#c"), 24.0f);
  MsgTagManImp::Destroy();
  // A change the drawing made to the shared settings (a word-wrapping box) does not
  // reach the measurement.
  TLGR::TLTextDrawContext& c = FontMan::GetInstance()->GetFontSystem()->GetContext();
  // If these settings were used, the text would wrap at 20 or start at 500. The measurement still
  // gives 6 x 12 = 72, and it clears the two flags in the shared context.
  c.flags |= 0x18u;
  c.boxRight = 20.0f;
  c.penX = 500.0f;
  EXPECT_FLOAT_EQ(Width(7, u"abcdef"), 72.0f);
  EXPECT_EQ(c.flags & 0x18u, 0u);
}

TEST(MeasureMenuTextWithoutFonts, MeasuresNothing) {
  float w = -1.0f, h = -1.0f;
  // With no font manager both outputs are still set to 0, so a caller never reads what was in them
  // before.
  MeasureMenuText(7, u"abc", 0, &w, &h);
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(h, 0.0f);
  MeasureMenuText(7, nullptr, 0, &w, &h);
  EXPECT_EQ(w, 0.0f);
}

}  // namespace
}  // namespace NS_ZARN
