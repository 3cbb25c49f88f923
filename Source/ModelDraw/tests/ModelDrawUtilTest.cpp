// The model unit's drawing helpers: the debug box of a two-vector box and the filling of a
// vertex buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/EzDraw.h"
#include "Source/ModelDraw/ModelDrawUtil.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace model_draw_util_test {

using namespace NS_ZARN;

// Stands in for the real drawer at replay: shapes are noted in two parallel lists, where index i
// of both belongs to the same shape, and lines are dropped.
class Boxes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState&) override {
    kinds.push_back(kind);
    worlds.push_back(world);
  }
  std::vector<EzDrawShapeKind> kinds;
  std::vector<Mtx34> worlds;
};

// The corners (1, 2, 3) and (3, 6, 7) give the size (2, 4, 4) and the centre (2, 4, 5). The size
// stands on the matrix diagonal and the centre in the fourth column.
TEST(ModelDrawUtil, TheDebugBoxIsTheUnitBoxScaledBySizeAndMovedToTheCentre) {
  EzDraw ez(nullptr, 0, 4096);
  DebugDrawAabb(Vec4{1, 2, 3, 1}, Vec4{3, 6, 7, 1}, &ez);
  DebugDrawAabb(Vec4{1, 2, 3, 1}, Vec4{3, 6, 7, 1}, nullptr);  // no drawer: nothing
  Boxes sink;
  // Drawing just records commands; the sink sees them at replay. One shape from two calls shows
  // that the null drawer added nothing.
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(1u, sink.kinds.size());
  EXPECT_EQ(kEzDrawBox, sink.kinds[0]);
  const Mtx34& m = sink.worlds[0];
  EXPECT_EQ((std::vector<float>{2, 0, 0, 2, 0, 4, 0, 4, 0, 0, 4, 5}),
            (std::vector<float>{m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3], m.m[1][0], m.m[1][1], m.m[1][2],
                                m.m[1][3], m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]}));
}

class ModelDrawUtilBufferTest : public modeldrawtest::ModelDrawFixture {};

struct Fill {
  // The two user pointers come through unchanged: the first is the source of the 8 bytes, the
  // second a call counter.
  static void Write(void* locked, void* first, void* second) {
    ++*static_cast<int*>(second);
    std::memcpy(locked, first, 8);
  }
};

// The filler writes into the locked buffer; without a buffer (or a filler) it is never
// called and the answer is false.
TEST_F(ModelDrawUtilBufferTest, TheFillerWritesTheLockedBufferAndIsNotCalledWithoutOne) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  // The buffer holds 16 bytes, so the 8 that the filler copies fit.
  ASSERT_EQ(S_OK, D3D()->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr));
  const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int calls = 0;
  VertexBufferFiller filler;
  filler.fill = &Fill::Write;
  filler.first = const_cast<unsigned char*>(bytes);
  filler.second = &calls;
  EXPECT_TRUE(FillVertexBuffer(buffer, filler));
  EXPECT_EQ(1, calls);
  void* locked = nullptr;
  // Locking again reads back what the filler wrote. Offset 0 with size 0 locks the whole buffer.
  ASSERT_EQ(S_OK, buffer->Lock(0, 0, &locked, 0));
  EXPECT_EQ(0, std::memcmp(locked, bytes, 8));
  buffer->Unlock();
  EXPECT_FALSE(FillVertexBuffer(nullptr, filler));
  EXPECT_FALSE(FillVertexBuffer(buffer, VertexBufferFiller{}));
  // Still 1: neither of the two refused calls reached the filler.
  EXPECT_EQ(1, calls);
  buffer->Release();
}

}  // namespace model_draw_util_test
