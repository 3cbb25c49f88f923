// EzDraw's text and rectangles: what is recorded (text state only before text, shape
// state only before rectangles, nothing for a null text), what the replay gives back,
// a text too long for the block, and the placement rules of the executors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Draw/EzDraw.h"

namespace ezdraw_screen_test {

using namespace NS_ZARN;

struct Item {
  char kind;  // 'L' line, 'T' text, 'B' billboard
  Vec4 at;
  tl_float32 offset[2];
  tl_float32 size[2];
  tl_float32 uv[4];
  std::u16string text;
  EzDrawState state;
};

class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4&, const EzDrawState& s) override { items.push_back({'L', a, {}, {}, {}, u"", s}); }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override {}
  void Text(const Vec4& p, const tl_float32 (&o)[2], const tl_wchar* t, const EzDrawState& s) override {
    items.push_back({'T', p, {o[0], o[1]}, {}, {}, t, s});
  }
  void Billboard(const Vec4& c, tl_float32 w, tl_float32 h, const tl_float32 (&uv)[4], const EzDrawState& s) override {
    items.push_back({'B', c, {}, {w, h}, {uv[0], uv[1], uv[2], uv[3]}, u"", s});
  }
  std::vector<Item> items;
};

TEST(EzDrawScreen, TextAndRectanglesReplayWithTheirOwnStateFields) {
  EzDraw ez(nullptr, 0, 4096);
  EzDrawCommandBuffer* b = ez.GetCommandBuffer();
  EzDrawState* s = ez.GetState();
  const tl_float32 red[4] = {1, 0, 0, 0.5f};
  s->SetColors(red, red);
  s->textSize = 20.0f;
  s->dirty |= EzDrawState::kDirtyTextSize;

  EzDraw::DrawText(100.0f, 50.0f, u"ab", &ez);
  // Executor, the record (mask 0x101, size at 4) at 16, the three floats, the byte count
  // (6: two characters and the terminator) and the text.
  tl_uint32 mask;
  std::memcpy(&mask, b->GetMemory() + 16, 4);
  EXPECT_EQ(mask, EzDrawState::kDirtyReset | EzDrawState::kDirtyTextSize);
  EXPECT_NE(s->dirty & EzDrawState::kDirtyPrimaryColor, 0u);  // text does not carry the colour

  const tl_uint8* before = b->GetCursor();
  ez.DrawText3D(Vec4{1, 2, 3, 1}, nullptr);  // nothing, not even a state record
  EzDraw::DrawText(0, 0, u"x", nullptr);
  EXPECT_EQ(b->GetCursor(), before);

  const tl_float32 offset[2] = {3, 4};
  ez.DrawText3DOffset(Vec4{7, 8, 9, 1}, offset, u"off");
  EzDrawRect(Vec4{100, 40, 0, 1}, &ez, 200, 20);
  s->SetTexture(77);
  ez.DrawBillboardUv(Vec4{5, 6, 0, 1}, 8, 4, 0.25f, 0.5f, 0.5f, 0.25f);
  ez.DrawLine(Vec4{1, 1, 1, 1}, Vec4{2, 2, 2, 1});

  Collect sink;
  b->Replay(&sink);
  ASSERT_EQ(sink.items.size(), 5u);
  const Item& t = sink.items[0];
  EXPECT_EQ(t.kind, 'T');
  EXPECT_EQ(t.text, u"ab");
  EXPECT_EQ(t.at.x, 100.0f);
  EXPECT_EQ(t.at.y, 50.0f);
  EXPECT_EQ(t.at.w, 1.0f);
  EXPECT_EQ(t.state.textSize, 20.0f);
  EXPECT_EQ(t.state.primaryColor[1], 1.0f);  // the colour is not applied before text

  const Item& o = sink.items[1];
  EXPECT_EQ(o.text, u"off");
  EXPECT_EQ(o.at.z, 9.0f);
  EXPECT_EQ(o.offset[0], 3.0f);
  EXPECT_EQ(o.offset[1], 4.0f);

  const Item& r = sink.items[2];  // centred on the corner plus half the size
  EXPECT_EQ(r.kind, 'B');
  EXPECT_EQ(r.at.x, 200.0f);
  EXPECT_EQ(r.at.y, 50.0f);
  EXPECT_EQ(r.size[0], 200.0f);
  EXPECT_EQ(r.size[1], 20.0f);
  EXPECT_EQ(r.uv[2], 1.0f);
  EXPECT_EQ(r.state.primaryColor[3], 0.5f);
  EXPECT_EQ(r.state.texture, 0u);

  const Item& p = sink.items[3];
  EXPECT_EQ(p.state.texture, 77u);
  const tl_float32 uv[4] = {0.25f, 0.5f, 0.5f, 0.25f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.uv[i], uv[i]);
  EXPECT_EQ(sink.items[4].kind, 'L');
}

TEST(EzDrawScreen, ATextLongerThanTheBlockStopsTheFrameAndKeepsWhatCameBefore) {
  EzDraw ez(nullptr, 0, 256);
  EzDraw::DrawText(1, 2, u"kept", &ez);
  std::u16string longText(200, u'x');
  EzDraw::DrawText(1, 2, longText.c_str(), &ez);
  EXPECT_TRUE(ez.GetCommandBuffer()->IsRecordingStopped());
  EzDraw::DrawText(1, 2, u"after", &ez);
  Collect sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(sink.items.size(), 1u);
  EXPECT_EQ(sink.items[0].text, u"kept");
  ez.FlipBuffers();  // the next frame records again
  EzDraw::DrawText(1, 2, u"next", &ez);
  EXPECT_FALSE(ez.GetCommandBuffer()->IsRecordingStopped());
}

TEST(EzDrawScreen, TextPlacementByMode) {
  const Mtx44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // A projection that keeps x and y and puts the view depth in w.
  const Mtx44 perspective = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
  const tl_float32 viewport[4] = {10, 20, 650, 380};  // 640 x 360; left and top are not added
  struct Case {
    tl_uint32 mode;
    Vec4 p;
    tl_float32 offset[2];
    bool drawn;
    tl_float32 x, y;
  } cases[] = {
      {0, {100, 50, 7, 1}, {3, 4}, true, 103, 54},  // z has no effect
      {1, {100, 50, -7, 1}, {0, 0}, true, 100, 50},
      {2, {0, 0, 5, 1}, {0, 0}, true, 320, 180},  // straight ahead: the middle of the viewport
      {3, {5, 0, 5, 1}, {3, 4}, true, 643, 184},
      {2, {1, 1, 0, 1}, {0, 0}, false, 0, 0},  // in the camera's plane
      {2, {1, 1, -3, 1}, {0, 0}, false, 0, 0},
      {4, {1, 1, 1, 1}, {0, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    tl_float32 screen[2] = {-1, -1};
    EXPECT_EQ(EzDrawTextScreenPosition(c.mode, c.p, c.offset, identity, perspective, viewport, screen), c.drawn) << c.mode;
    if (!c.drawn) continue;
    EXPECT_FLOAT_EQ(screen[0], c.x) << c.mode;
    EXPECT_FLOAT_EQ(screen[1], c.y) << c.mode;
  }
}

TEST(EzDrawScreen, BillboardCornersOnTheScreenLayer) {
  // Under the layer's camera view x and y are pixels: a 20 x 10 billboard at (100, 50)
  // covers x 90 to 110 and y 45 to 55, corners in the order (-,-), (+,-), (+,+), (-,+).
  const Mtx44 identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  Vec4 corners[4];
  EzDrawBillboardCorners(Vec4{100, 50, 0, 1}, 10, 5, identity, identity, corners);
  const tl_float32 expect[4][2] = {{90, 45}, {110, 45}, {110, 55}, {90, 55}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, expect[i][0]);
    EXPECT_EQ(corners[i].y, expect[i][1]);
  }
}

}  // namespace ezdraw_screen_test
