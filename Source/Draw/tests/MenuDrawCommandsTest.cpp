/*
 * Records menu draw commands into a command buffer, replays them against a fake device and
 * compares the calls that arrive. The writers track what is current while recording, such as blend
 * mode and texture, so some commands turn into fewer device calls than were asked for. A replay
 * then walks the recorded block and drives the target, which only stores what it receives. Tests
 * therefore record first, replay second and read the target last. Vertex positions arrive in
 * eighths of a unit and texture coordinates as 4096ths of the bound texture's size.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Source/Draw/MenuDrawCommands.h"

namespace NS_ZARN {
namespace {

// Records what a replay asks of the device.
struct RecordingTarget : MenuDrawTarget {
  // Kept in call order with repeats, so a comparison checks order and redundant writes as well as
  // values.
  std::vector<std::pair<MenuRenderState, tl_uint32>> states;
  std::vector<tl_uint32> binds;
  std::vector<std::vector<MenuDrawVertex>> quads;
  // Runs parallel to quads: textured[i] belongs to quads[i].
  std::vector<bool> textured;
  std::vector<std::vector<MenuDrawVertex>> frames;
  std::vector<std::u16string> texts;
  // Runs parallel to texts and holds a copy of the settings as they stood at that draw.
  std::vector<MenuTextSettings> textSettings;
  std::vector<MenuTextSettings> fonts;
  int restores = 0;
  // The size reported for every nonzero handle. With 640 by 360, texel 640 across maps to u 4096.
  tl_uint32 width = 640, height = 360;

  void SetRenderState(MenuRenderState s, tl_uint32 v) override { states.emplace_back(s, v); }
  void RestoreDefaultState() override { ++restores; }
  // Handle 0 counts as a bind too, but reports a size of 0 by 0, so a test can tell an explicit
  // unbind from no bind at all.
  void BindTexture(tl_uint32 handle, tl_uint32* w, tl_uint32* h) override {
    binds.push_back(handle);
    *w = handle ? width : 0;
    *h = handle ? height : 0;
  }
  void DrawQuad(const MenuDrawVertex (&v)[4], bool t) override {
    // The corners are copied out because the array reference is only good for the duration of the
    // call.
    quads.emplace_back(v, v + 4);
    textured.push_back(t);
  }
  void DrawFrame(const MenuDrawVertex (&v)[8]) override { frames.emplace_back(v, v + 8); }
  void DrawText(const MenuTextSettings& s, const tl_wchar* text) override {
    texts.emplace_back(text);
    textSettings.push_back(s);
  }
  void BeginFont(const MenuTextSettings& s) override { fonts.push_back(s); }
};

// Gives each test a fresh target and a 4096 byte recording block. No memory is passed in, so the
// buffer has to supply its own.
class MenuDrawCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { buffer.SetBuffer(4096, nullptr, nullptr); }
  // The target is not cleared here. A test that replays twice must clear the lists it counts, or
  // the first replay's calls are included.
  void Replay() { ReplayMenuDrawCommands(&buffer, &target); }
  MenuDrawCommandBuffer buffer;
  RecordingTarget target;
};

using State = std::pair<MenuRenderState, tl_uint32>;

TEST_F(MenuDrawCommandsTest, BlendModesSetTheirRenderStatesAndOtherValuesNothing) {
  struct Case {
    tl_uint32 mode;
    std::vector<State> states;
  };
  // Modes 2, 3 and 4 write the same five states and differ only in operation and destination
  // factor. Mode 1 keeps blending off and relies on the alpha test, so alpha 128 fails and 129
  // passes. Values without a mode must leave the device untouched.
  const Case cases[] = {
      {0, {{MenuRenderState::kAlphaTest, 0}, {MenuRenderState::kBlend, 0}}},
      {1,
       {{MenuRenderState::kAlphaTest, 1},
        {MenuRenderState::kAlphaRef, 128},
        {MenuRenderState::kAlphaFunc, kMenuAlphaFuncGreater},
        {MenuRenderState::kBlend, 0}}},
      {2,
       {{MenuRenderState::kAlphaTest, 0},
        {MenuRenderState::kBlend, 1},
        {MenuRenderState::kBlendOp, kMenuBlendOpAdd},
        {MenuRenderState::kSrcBlend, kMenuBlendSrcAlpha},
        {MenuRenderState::kDestBlend, kMenuBlendInvSrcAlpha}}},
      {3,
       {{MenuRenderState::kAlphaTest, 0},
        {MenuRenderState::kBlend, 1},
        {MenuRenderState::kBlendOp, kMenuBlendOpAdd},
        {MenuRenderState::kSrcBlend, kMenuBlendSrcAlpha},
        {MenuRenderState::kDestBlend, kMenuBlendOne}}},
      {4,
       {{MenuRenderState::kAlphaTest, 0},
        {MenuRenderState::kBlend, 1},
        {MenuRenderState::kBlendOp, kMenuBlendOpRevSubtract},
        {MenuRenderState::kSrcBlend, kMenuBlendSrcAlpha},
        {MenuRenderState::kDestBlend, kMenuBlendOne}}},
      {5, {}},
      {0xFFFFFFFFu, {}},
  };
  for (const Case& c : cases) {
    // A new target per mode keeps one mode's writes out of the next comparison.
    RecordingTarget t;
    ApplyMenuBlendMode(&t, c.mode);
    EXPECT_EQ(t.states, c.states) << "mode " << c.mode;
  }
}

TEST_F(MenuDrawCommandsTest, BlendIfChangedWithTheCurrentModeChangesNoRenderState) {
  // The answer is true although nothing changes: a request that is already met counts as success,
  // not as a failed recording.
  ASSERT_TRUE(MenuDrawCommands::BlendModeIfChanged(&buffer, 2));  // the replay starts in 2
  Replay();
  const size_t start = target.states.size();  // the replay's own start state
  EXPECT_EQ(start, 5u);
  buffer.SetBuffer(4096, nullptr, nullptr);
  // Cleared so that the count below covers the second replay alone.
  target.states.clear();
  MenuDrawCommands::BlendModeIfChanged(&buffer, 3);
  MenuDrawCommands::BlendModeIfChanged(&buffer, 3);
  Replay();
  // Mode 3 writes five states once. Without the check against the current mode, the second request
  // would bring the total to 15.
  EXPECT_EQ(target.states.size(), 5u + 5u);  // start, then one change
}

TEST_F(MenuDrawCommandsTest, TexturesBindOnceAndZeroLeavesNothingForTheNextBegin) {
  MenuDrawCommands::Texture(&buffer, 0x80000011u);
  MenuDrawCommands::Texture(&buffer, 0x80000011u);  // current: no rebind
  const tl_float32 rect[4] = {0, 0, 100, 50};
  const tl_float32 tex[4] = {0, 0, 640, 360};
  MenuDrawCommands::QuadTexRect(&buffer, rect, tex, 0xFF102030u);
  MenuDrawCommands::Begin(&buffer);  // binds the current texture again
  MenuDrawCommands::Texture(&buffer, 0);
  MenuDrawCommands::Begin(&buffer);  // nothing current: binds none
  Replay();
  // In order: the first texture command, the first begin binding that handle again, and the second
  // begin binding 0. The repeated texture command and the texture command with 0 add no bind
  // themselves.
  EXPECT_EQ(target.binds, (std::vector<tl_uint32>{0x80000011u, 0x80000011u, 0u}));
  ASSERT_EQ(target.quads.size(), 1u);
  EXPECT_TRUE(target.textured[0]);
  // The corners run left top, right top, right bottom, left bottom.
  const std::vector<MenuDrawVertex>& q = target.quads[0];
  // 640 x 360: (0, 0, 640, 360) maps to 0..4096 both ways.
  EXPECT_EQ(q[0].u, 0);
  EXPECT_EQ(q[0].v, 0);
  EXPECT_EQ(q[1].u, 4096);
  EXPECT_EQ(q[1].v, 0);
  EXPECT_EQ(q[2].u, 4096);
  EXPECT_EQ(q[2].v, 4096);
  EXPECT_EQ(q[3].u, 0);
  EXPECT_EQ(q[3].v, 4096);
  for (const MenuDrawVertex& v : q) EXPECT_EQ(v.colour, 0xFF102030u);
  // Positions are scaled by 8: 100 * 8 = 800 across and 50 * 8 = 400 down.
  EXPECT_EQ(q[2].x, 800);
  EXPECT_EQ(q[2].y, 400);
  EXPECT_EQ(target.restores, 2);
}

TEST_F(MenuDrawCommandsTest, TheCurrentTextureIsBoundAgainAfterATextForTheSpritesAfterIt) {
  // Two icons from one atlas with a caption between them: the text drawer binds its own
  // font pages, so the atlas is bound again after the text, and the second icon's
  // texture command (the same handle) then needs no bind of its own. The text before
  // any texture binds nothing.
  const tl_float32 rect[4] = {0, 0, 32, 32};
  const tl_float32 tex[4] = {0, 0, 32, 32};
  MenuDrawCommands::Text(&buffer, rect, u"before");
  MenuDrawCommands::Texture(&buffer, 0x80000021u);
  MenuDrawCommands::QuadTexRect(&buffer, rect, tex, 0xFFFFFFFFu);
  MenuDrawCommands::Text(&buffer, rect, u"Straight Sword");
  MenuDrawCommands::Texture(&buffer, 0x80000021u);
  MenuDrawCommands::QuadTexRect(&buffer, rect, tex, 0xFFFFFFFFu);
  Replay();
  EXPECT_EQ(target.texts, (std::vector<std::u16string>{u"before", u"Straight Sword"}));
  // One bind comes from the first texture command and one follows the second text. A third entry
  // would mean the repeated texture command bound the atlas again.
  EXPECT_EQ(target.binds, (std::vector<tl_uint32>{0x80000021u, 0x80000021u}));
  ASSERT_EQ(target.quads.size(), 2u);
  // The scale depends on the size reported at the bind, here 32 * 4096 / 640, about 204.8. If the
  // text made the replay lose that size, the second icon would get other coordinates.
  EXPECT_EQ(target.quads[1][2].u, target.quads[0][2].u);  // the atlas's texel scale kept
}

TEST_F(MenuDrawCommandsTest, QuadsAndFramesTakeTheTransformAndTheirCornerColours) {
  // The translation sits in the last row, so every point moves by (10, 20) before it is scaled.
  Mtx44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 0, 1}}};
  MenuDrawCommands::Transform(&buffer, m);
  const tl_float32 rect[4] = {0, 0, 4, 2};
  // Each corner has its own colour, so a swapped corner shows up. All alphas are above 0, which
  // keeps the quad from being left out under the starting blend mode.
  const tl_uint32 colours[4] = {0x01000001u, 0x02000002u, 0x03000003u, 0x04000004u};
  MenuDrawCommands::GradientQuad(&buffer, rect, colours);
  MenuDrawCommands::Frame(&buffer, rect, 0xFFFFFFFFu, 0.0f);
  MenuDrawCommands::ThinGradientFrame(&buffer, rect, colours);
  Replay();
  ASSERT_EQ(target.quads.size(), 1u);
  EXPECT_FALSE(target.textured[0]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(target.quads[0][i].colour, colours[i]);
  // Corner (0, 0) moves to (10, 20) and is scaled by 8, giving (80, 160).
  EXPECT_EQ(target.quads[0][0].x, 80);
  EXPECT_EQ(target.quads[0][0].y, 160);
  // Frames arrive in recording order: the plain one first, then the thin gradient one. Entries 0
  // to 3 are the outer corners, and entry i + 4 is the inner corner next to entry i.
  ASSERT_EQ(target.frames.size(), 2u);
  for (int i = 0; i < 4; ++i) {  // width 0: the inner corners coincide with the outer
    EXPECT_EQ(target.frames[0][i].x, target.frames[0][i + 4].x);
    EXPECT_EQ(target.frames[0][i].y, target.frames[0][i + 4].y);
    EXPECT_EQ(target.frames[1][i + 4].colour, colours[i]);
  }
  // The inner corner's x is (1 + 10) * 8 = 88.
  EXPECT_EQ(target.frames[1][4].x, 88);  // width 1: (1, 1) + (10, 20)
}

// A quad or frame whose corners are all of alpha 0 is drawn only where its blend mode
// could show it: the opaque mode 0, or after a text (whose drawer sets blend states of
// its own) until a mode is set again.
TEST_F(MenuDrawCommandsTest, ClearQuadsAndFramesAreLeftOutOnlyWhereTheBlendHidesThem) {
  const tl_float32 rect[4] = {0, 0, 1280, 720};
  const tl_float32 tex[4] = {0, 0, 640, 360};
  // The colour channels are full and only alpha is 0, so the decision has to rest on alpha alone.
  const tl_uint32 clear = 0x00FFFFFFu;
  // A single corner of alpha 1 is enough to keep the quad, since the blend between corners could
  // show.
  const tl_uint32 oneCornerSeen[4] = {0x00000000u, 0x00000000u, 0x01000000u, 0x00000000u};
  const tl_uint32 allClear[4] = {0x00102030u, 0, 0, 0};
  struct Case {
    const char* name;
    int modeOrText;  // a blend mode to set, or -1: a text, -2: a begin (the start mode 2 again)
    size_t quads;    // drawn of the four below
    size_t frames;
  };
  // The quad with one visible corner is counted in every row, so 1 means the three clear quads
  // were left out and 4 means all were drawn.
  const Case cases[] = {
      {"the start mode 2", 2, 1, 0},      {"mode 0 writes them", 0, 4, 1}, {"mode 1 tests alpha", 1, 1, 0},
      {"mode 3 adds", 3, 1, 0},           {"mode 4 subtracts", 4, 1, 0},   {"after a text", -1, 4, 1},
      {"a begin after a text", -2, 1, 0},
  };
  for (const Case& c : cases) {
    MenuDrawCommandBuffer b;
    b.SetBuffer(4096, nullptr, nullptr);
    RecordingTarget t;
    if (c.modeOrText >= 0) {
      MenuDrawCommands::BlendMode(&b, static_cast<tl_uint32>(c.modeOrText));
    } else {
      MenuDrawCommands::Text(&b, rect, u"A");
      // The begin makes the blend mode known again after the text, so clear shapes can be left out
      // once more.
      if (c.modeOrText == -2) MenuDrawCommands::Begin(&b);
    }
    MenuDrawCommands::Texture(&b, 0x80000011u);
    MenuDrawCommands::Quad(&b, rect, clear);
    MenuDrawCommands::QuadTexRect(&b, rect, tex, clear);
    MenuDrawCommands::GradientQuad(&b, rect, allClear);
    MenuDrawCommands::GradientQuad(&b, rect, oneCornerSeen);  // drawn in every mode
    MenuDrawCommands::Frame(&b, rect, clear, 2.0f);
    ReplayMenuDrawCommands(&b, &t);
    EXPECT_EQ(t.quads.size(), c.quads) << c.name;
    EXPECT_EQ(t.frames.size(), c.frames) << c.name;
    // Guards the back() call below, which needs at least one quad.
    ASSERT_FALSE(t.quads.empty()) << c.name;
    EXPECT_EQ(t.quads.back()[2].colour, 0x01000000u) << c.name;
  }
  // An unknown mode counts as one that may show the colour, so in doubt the shape is drawn.
  for (tl_uint32 mode : {0u, 5u, kMenuBlendModeUnknown}) EXPECT_FALSE(MenuBlendModeHidesClearColour(mode)) << mode;
  for (tl_uint32 mode : {1u, 2u, 3u, 4u}) EXPECT_TRUE(MenuBlendModeHidesClearColour(mode)) << mode;
}

TEST_F(MenuDrawCommandsTest, FontSizesTakeTheirRowAndTextCarriesTheSettings) {
  // Index 13 has no row of its own and falls back to row 0, as -1 does below. Index 12 is a valid
  // row.
  MenuDrawCommands::FontSize(&buffer, 13);
  MenuDrawCommands::FontSize(&buffer, 12);
  MenuDrawCommands::TextHeight(&buffer, 30);
  MenuDrawCommands::TextAlignment(&buffer, 1, 2);
  MenuDrawCommands::TextColour(&buffer, 0x80FFFFFFu);
  const tl_float32 rect[4] = {5, 6, 100, 50};
  MenuDrawCommands::Text(&buffer, rect, u"Tarnished");
  Replay();
  // Each size command starts a font on the device, the fallback one included.
  ASSERT_EQ(target.fonts.size(), 2u);
  EXPECT_EQ(target.fonts[0].fontRow, 0);
  EXPECT_FLOAT_EQ(target.fonts[0].scaleX, 10.0f / 24.0f);
  EXPECT_EQ(target.fonts[1].fontKind, 2);
  EXPECT_FLOAT_EQ(target.fonts[1].scaleX, 1.5f);
  EXPECT_FLOAT_EQ(target.fonts[1].scaleY, 1.5833334f);
  EXPECT_EQ(std::u16string(GetMenuFontRow(12).name), u"日本語字幕");
  EXPECT_EQ(std::u16string(GetMenuFontRow(-1).name), u"日本語_10pt");
  ASSERT_EQ(target.texts.size(), 1u);
  EXPECT_EQ(target.texts[0], u"Tarnished");
  // Height, alignment and colour were set by separate commands before the text, yet arrive
  // together with it. The origin comes from the first two values of the text's own rectangle.
  const MenuTextSettings& s = target.textSettings[0];
  EXPECT_FLOAT_EQ(s.height, 30.0f);
  EXPECT_EQ(s.alignment[0], 1);
  EXPECT_EQ(s.alignment[1], 2);
  EXPECT_EQ(s.colour, 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(s.origin[0], 5.0f);
  EXPECT_FLOAT_EQ(s.layout[3], 50.0f);
}

TEST_F(MenuDrawCommandsTest, AFullBlockStopsTheRecordingAndTheReplayEndsAtWhatWasRecorded) {
  MenuDrawCommandBuffer small;
  // Small enough that a few quads fill it.
  small.SetBuffer(96, nullptr, nullptr);
  const tl_float32 rect[4] = {0, 0, 1, 1};
  int recorded = 0;
  while (MenuDrawCommands::Quad(&small, rect, 0xFFFFFFFFu)) ++recorded;
  EXPECT_TRUE(small.IsRecordingStopped());
  // The recorded end stays strictly below the end of the block.
  EXPECT_LT(small.GetRecordedEnd(), small.GetMemory() + small.GetCapacity());
  // Once stopped, the buffer refuses other kinds of command as well, not just the one that did not
  // fit.
  EXPECT_FALSE(MenuDrawCommands::Text(&small, rect, u"x"));
  ReplayMenuDrawCommands(&small, &target);
  // The refused quad left nothing half written, so the replay draws exactly the accepted ones.
  EXPECT_EQ(static_cast<int>(target.quads.size()), recorded);
  EXPECT_EQ(small.GetCursor(), small.GetRecordedEnd());
}

}  // namespace
}  // namespace NS_ZARN
