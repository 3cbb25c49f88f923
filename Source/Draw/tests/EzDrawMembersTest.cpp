// The shape recorders (scaled bases, flat discs, boxes from half extents),
// the typed command-buffer writers and their overflow, and the menu-draw vertex builders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/MenuDrawVertices.h"

namespace ezdraw_members_test {

using namespace NS_ZARN;

struct Shape {
  EzDrawShapeKind kind;
  Mtx34 world;
};
class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState&) override { shapes.push_back({kind, world}); }
  std::vector<struct Shape> shapes;
};

std::vector<Shape> Drawn(EzDraw& ez) {
  Collect c;
  ez.GetCommandBuffer()->Replay(&c);
  return c.shapes;
}

// Rows of a frame turned a quarter about Y (x -> -z), scaled 2 along x, at (5, 6, 7).
Mtx44 Frame() {
  Mtx44 m = {};
  m.m[0][2] = -2.0f;
  m.m[1][1] = 1.0f;
  m.m[2][0] = 1.0f;
  m.m[3][0] = 5.0f;
  m.m[3][1] = 6.0f;
  m.m[3][2] = 7.0f;
  m.m[3][3] = 1.0f;
  return m;
}

// The 3x4 world's basis column c (x, y, z) and translation.
void ExpectColumn(const Mtx34& w, int c, tl_float32 x, tl_float32 y, tl_float32 z) {
  EXPECT_FLOAT_EQ(x, w.m[0][c]) << c;
  EXPECT_FLOAT_EQ(y, w.m[1][c]) << c;
  EXPECT_FLOAT_EQ(z, w.m[2][c]) << c;
}

TEST(EzDrawRecorders, ScaledFormsNormaliseTheBasisAndKeepTheTranslation) {
  EzDraw ez(nullptr, 0, 4096);
  const Mtx44 frame = Frame();
  EzDrawScaledSphere(frame, 3.0f, &ez);
  EzDrawScaledCylinder(frame, 0.0f, 2.5f, &ez);  // a circle region: a flat disc
  EzDrawBoxAt({2.0f, 0.0f, 3.0f}, frame, &ez);   // a 4 x 6 rectangle region
  EzDrawScaledAxes(frame, 0.5f, &ez);
  Mtx34 frame34;
  Matrix34FromMatrix44(&frame34, &frame);
  EzDrawCylinderAt(frame34, 0.0f, 1.5f, &ez);
  const auto shapes = Drawn(ez);
  ASSERT_EQ(5u, shapes.size());

  EXPECT_EQ(kEzDrawSphere, shapes[0].kind);
  ExpectColumn(shapes[0].world, 0, 0, 0, -3);
  ExpectColumn(shapes[0].world, 1, 0, 3, 0);
  ExpectColumn(shapes[0].world, 2, 3, 0, 0);
  ExpectColumn(shapes[0].world, 3, 5, 6, 7);

  EXPECT_EQ(kEzDrawCylinder, shapes[1].kind);
  ExpectColumn(shapes[1].world, 0, 0, 0, -2.5f);
  ExpectColumn(shapes[1].world, 1, 0, 0, 0);
  ExpectColumn(shapes[1].world, 2, 2.5f, 0, 0);
  ExpectColumn(shapes[1].world, 3, 5, 6, 7);

  // The box is scaled (x, 0, y) under the frame as it is (no normalisation).
  EXPECT_EQ(kEzDrawBox, shapes[2].kind);
  ExpectColumn(shapes[2].world, 0, 0, 0, -8);
  ExpectColumn(shapes[2].world, 1, 0, 0, 0);
  ExpectColumn(shapes[2].world, 2, 6, 0, 0);
  ExpectColumn(shapes[2].world, 3, 5, 6, 7);

  EXPECT_EQ(kEzDrawAxes, shapes[3].kind);
  ExpectColumn(shapes[3].world, 0, 0, 0, -0.5f);
  ExpectColumn(shapes[3].world, 2, 0.5f, 0, 0);

  EXPECT_EQ(kEzDrawCylinder, shapes[4].kind);
  ExpectColumn(shapes[4].world, 0, 0, 0, -1.5f);
  ExpectColumn(shapes[4].world, 1, 0, 0, 0);
  ExpectColumn(shapes[4].world, 3, 5, 6, 7);
}

TEST(EzDrawWriters, WritesAlignAndAWriteThatDoesNotFitChangesOnlyTheCursor) {
  alignas(16) tl_uint8 memory[256];
  std::memset(memory, 0xAB, sizeof memory);
  EzDrawCommandBuffer buffer;
  buffer.Restart(sizeof memory, memory);
  buffer.SetCursor(memory + 4);
  Mtx34 m34 = {};
  m34.m[0][0] = 1.0f;
  Mtx34* copy = buffer.WriteMatrix34Copy(m34);
  ASSERT_EQ(reinterpret_cast<Mtx34*>(memory + 16), copy);
  EXPECT_EQ(0, std::memcmp(copy, &m34, sizeof m34));
  Vec4 six[6] = {};
  six[5].w = 9.0f;
  EXPECT_TRUE(buffer.WriteVectors6(six));  // 64 .. 160
  EXPECT_EQ(memory + 160, buffer.GetCursor());

  // 63 bytes left after alignment: nothing stored, only the cursor moves to 192.
  buffer.SetCursor(memory + 189);
  std::vector<tl_uint8> before(memory, memory + sizeof memory);
  Mtx44 m44 = {};
  m44.m[3][3] = 1.0f;
  EXPECT_FALSE(buffer.WriteMatrix44(m44));
  EXPECT_EQ(before, std::vector<tl_uint8>(memory, memory + sizeof memory));
  EXPECT_EQ(memory + 192, buffer.GetCursor());
  EXPECT_TRUE(buffer.IsRecordingStopped());
  // Later writes of the frame are dropped too, even ones that would fit.
  buffer.SetCursor(memory);
  EXPECT_FALSE(buffer.WriteMatrix34(m34));
  EXPECT_EQ(before, std::vector<tl_uint8>(memory, memory + sizeof memory));

  // The menu buffer's matrix writer: the same rule.
  MenuDrawCommandBuffer menu;
  menu.SetBuffer(96, memory, nullptr);
  EXPECT_TRUE(menu.WriteMatrix44(m44));
  EXPECT_EQ(0, std::memcmp(memory, &m44, sizeof m44));
  EXPECT_FALSE(menu.WriteMatrix44(m44));  // 32 bytes left
  EXPECT_TRUE(menu.IsRecordingStopped());
}

TEST(MenuDrawVertices, FramesAndSpriteCoordinatesAreTruncatedFixedPoint) {
  Mtx44 identity = {};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  MenuDrawVertex v[8] = {};
  MenuDrawBuildFrameVertices({100.3f, 20.0f, 200.0f, 60.9f}, 0.0f, identity, v);
  EXPECT_EQ(802, v[0].x);  // 802.4
  EXPECT_EQ(160, v[0].y);
  EXPECT_EQ(1600, v[1].x);
  EXPECT_EQ(487, v[2].y);  // 487.2
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(v[i].x, v[i + 4].x) << i;  // width 0: inner corners on the outer ones
    EXPECT_EQ(v[i].y, v[i + 4].y) << i;
  }

  Mtx44 moved = identity;
  moved.m[0][0] = 2.0f;
  moved.m[3][0] = -300.0f;
  moved.m[3][1] = 1.0f;
  MenuDrawBuildFrameVertices({10.0f, 10.0f, 50.0f, 30.0f}, 4.0f, moved, v);
  EXPECT_EQ(-2240, v[0].x);  // (2 x 10 - 300) x 8
  EXPECT_EQ(88, v[0].y);
  EXPECT_EQ(-2176, v[4].x);  // inner (14, 14)
  EXPECT_EQ(120, v[4].y);
  EXPECT_EQ(-1664, v[6].x);  // inner (46, 26)
  EXPECT_EQ(216, v[6].y);

  MenuDrawVertex s[4] = {};
  MenuDrawBuildSpriteUVs({0.0f, 0.25f, 1.0f, -0.5f}, {0.1f, 0.2f, 0.3f, 0.4f}, {1.0f, 0.5f, 2.0f, 1.0f}, s);
  EXPECT_EQ(0, s[0].u);
  EXPECT_EQ(512, s[0].v);    // 0.25 x 0.5
  EXPECT_EQ(8192, s[1].u);   // 1 x 2
  EXPECT_EQ(-2048, s[1].v);  // toward zero
  EXPECT_EQ(409, s[2].u);    // 409.6
  EXPECT_EQ(409, s[2].v);    // 0.2 x 0.5
  EXPECT_EQ(2457, s[3].u);   // 2457.6
  EXPECT_EQ(1638, s[3].v);   // 1638.4
}

}  // namespace ezdraw_members_test
