// EzDraw's recording: state records carry only changed fields (the reset bit after every
// frame end), commands keep their items at their alignments, a command that does not fit
// stops the frame's recording, and the replay gives back what was drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Draw/EzDraw.h"

namespace ezdraw_record_test {

using namespace NS_ZARN;

struct Drawn {
  bool line;
  EzDrawShapeKind kind;
  Vec4 a, b;
  Mtx34 world;
  tl_float32 colour[4];
};

class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4& b, const EzDrawState& s) override {
    Drawn d{true, kEzDrawSphere, a, b, {}, {}};
    std::memcpy(d.colour, s.primaryColor, sizeof d.colour);
    drawn.push_back(d);
  }
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& s) override {
    Drawn d{false, kind, {}, {}, world, {}};
    std::memcpy(d.colour, s.primaryColor, sizeof d.colour);
    drawn.push_back(d);
  }
  std::vector<Drawn> drawn;
};

// The state masks recorded, in order, read back through the replay's own walk.
std::vector<tl_uint32> StateMasks(EzDraw& ez) {
  std::vector<tl_uint32> masks;
  EzDrawCommandBuffer* b = ez.GetCommandBuffer();
  // Each state record follows its executor address at the next 16-aligned place; the
  // first item of every command is the executor, so the first state record of a frame
  // sits at offset 16 of the block.
  tl_uint32 mask;
  std::memcpy(&mask, b->GetMemory() + 16, 4);
  masks.push_back(mask);
  return masks;
}

TEST(EzDrawRecording, UnchangedStateIsRecordedOnceAndAChangeOnlyBeforeTheNextCommand) {
  EzDraw ez(nullptr, 0, 4096);
  ASSERT_NE(ez.GetBlock(0), nullptr);
  const Vec4 a = {1, 2, 3, 0}, b = {4, 5, 6, 0};
  ez.DrawLine(a, b);
  EXPECT_EQ(StateMasks(ez)[0], EzDrawState::kDirtyReset);  // a new frame starts with a reset
  const tl_uint8* afterFirst = ez.GetCommandBuffer()->GetCursor();
  ez.DrawLine(b, a);
  // Executor (8), then the two vectors at 16-alignment: no state record in between.
  EXPECT_EQ(ez.GetCommandBuffer()->GetCursor() - afterFirst, 48);
  const tl_float32 white[4] = {1, 1, 1, 1}, red[4] = {1, 0, 0, 1};
  ez.GetState()->SetPrimaryColor(white);  // the current colour: nothing to record
  EXPECT_EQ(ez.GetState()->dirty, 0u);
  ez.GetState()->SetPrimaryColor(red);
  const tl_uint8* beforeThird = ez.GetCommandBuffer()->GetCursor();
  ez.DrawLine(a, a);
  // executor, the 32-byte record (mask, colour at 16), executor, two vectors
  EXPECT_EQ(ez.GetCommandBuffer()->GetCursor() - beforeThird, 8 + 8 + 32 + 16 + 32);

  Collect sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(sink.drawn.size(), 3u);
  EXPECT_EQ(sink.drawn[0].a.x, 1.0f);
  EXPECT_EQ(sink.drawn[1].a.x, 4.0f);
  EXPECT_EQ(sink.drawn[1].colour[1], 1.0f);
  EXPECT_EQ(sink.drawn[2].colour[1], 0.0f);  // red from the record on

  ez.FlipBuffers();
  EXPECT_EQ(ez.GetState()->dirty, EzDrawState::kDirtyReset);
  ez.DrawLine(a, b);
  EXPECT_EQ(StateMasks(ez)[0], EzDrawState::kDirtyReset);
  Collect next;
  ez.GetCommandBuffer()->Replay(&next);
  ASSERT_EQ(next.drawn.size(), 1u);
  EXPECT_EQ(next.drawn[0].colour[1], 1.0f);  // the reset brought white back
}

TEST(EzDrawRecording, StateRecordsPlaceTheirFieldsAtTheirAlignments) {
  EzDrawState s;
  s.dirty = 0;
  struct Case {
    tl_uint32 dirty;
    tl_uint32 size;
    tl_uint32 textColourAt;  // 0: absent
  } cases[] = {
      {0x1, 4, 0},
      {0x11, 32, 0},
      {0x401, 8, 4},
      {0x501, 12, 4},
      {0x43, 64, 0},  // texture at 4, the matrix at 16
  };
  for (const Case& c : cases) {
    s.Reset();
    s.textColor = 0xAABBCCDDu;
    s.dirty = c.dirty;
    alignas(16) tl_uint8 block[128] = {};
    EXPECT_EQ(s.WriteRecord(0xFFFFFFFEu, nullptr), c.size) << std::hex << c.dirty;
    EXPECT_EQ(s.dirty, c.dirty);  // sizing changes nothing
    EXPECT_EQ(s.WriteRecord(0xFFFFFFFEu, block), c.size);
    EXPECT_EQ(s.dirty, 0u);
    if (c.textColourAt) {
      tl_uint32 colour;
      std::memcpy(&colour, block + c.textColourAt, 4);
      EXPECT_EQ(colour, 0xAABBCCDDu);
    }
    EzDrawState back;
    back.textColor = 0;
    EXPECT_EQ(back.ReadRecord(block), c.size);
  }
  // Only the fields within the mask are taken; the others stay dirty.
  s.Reset();
  s.dirty = 0x411;
  alignas(16) tl_uint8 block[64];
  EXPECT_EQ(s.WriteRecord(EzDrawState::kShapeFields, block), 32u);
  EXPECT_EQ(s.dirty, 0x400u);
}

TEST(EzDrawRecording, ACommandThatDoesNotFitStopsTheFramesRecording) {
  // Executor (8) + pad to 16 + a 48-byte matrix ends at 64: a 64-byte block cannot take
  // it (it must end strictly below the end), a 65-byte one can.
  for (tl_uint32 capacity : {64u, 65u}) {
    EzDraw ez(nullptr, 0, capacity);
    ez.GetState()->dirty = 0;
    const Mtx34 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    ez.DrawSphere(m);
    EXPECT_EQ(ez.GetCommandBuffer()->IsRecordingStopped(), capacity == 64u);
    ez.DrawLine(Vec4{0, 0, 0, 0}, Vec4{1, 1, 1, 0});  // never fits after it
    EXPECT_TRUE(ez.GetCommandBuffer()->IsRecordingStopped());
    Collect sink;
    ez.GetCommandBuffer()->Replay(&sink);
    EXPECT_EQ(sink.drawn.size(), capacity == 64u ? 0u : 1u);
    ez.FlipBuffers();
    EXPECT_FALSE(ez.GetCommandBuffer()->IsRecordingStopped());
  }
}

TEST(EzDrawRecording, SphereAndTwoPointShapesBuildTheirWorldMatrices) {
  EzDraw ez(nullptr, 0, 4096);
  EzDrawSphere(Vec4{1, 2, 3, 0}, &ez, 2.0f);
  EzDrawCylinder(Vec4{0, 5, 0, 0}, Vec4{0, 1, 0, 0}, &ez, 0.5f);  // up from b to a
  EzDrawCapsule(Vec4{1, 1, 1, 0}, Vec4{1, 1, 1, 0}, &ez, 0.5f);   // coincident: length 0
  const tl_float32 extents[3] = {4, 200, 2};
  EzDrawYawBox(Vec4{0, 0, 0, 0}, extents, 0.0f, &ez);
  Collect sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(sink.drawn.size(), 4u);
  const Mtx34& s = sink.drawn[0].world;
  EXPECT_EQ(sink.drawn[0].kind, kEzDrawSphere);
  EXPECT_EQ(s.m[0][0], 2.0f);
  EXPECT_EQ(s.m[1][1], 2.0f);
  EXPECT_EQ(s.m[0][3], 1.0f);
  EXPECT_EQ(s.m[2][3], 3.0f);
  const Mtx34& c = sink.drawn[1].world;
  EXPECT_EQ(sink.drawn[1].kind, kEzDrawCylinder);
  EXPECT_NEAR(c.m[1][1], 4.0f, 1e-5f);  // the length along y
  EXPECT_NEAR(c.m[0][0], 0.5f, 1e-5f);
  EXPECT_EQ(c.m[1][3], 1.0f);  // placed at b
  const Mtx34& k = sink.drawn[2].world;
  EXPECT_EQ(sink.drawn[2].kind, kEzDrawCapsule);
  EXPECT_EQ(k.m[0][1], 0.0f);
  EXPECT_EQ(k.m[1][1], 0.0f);
  EXPECT_EQ(k.m[2][1], 0.0f);
  EXPECT_EQ(sink.drawn[3].world.m[1][1], 200.0f);
}

}  // namespace ezdraw_record_test
