// The unit shapes of the debug drawing: their sizes, the box and needle geometry, and
// what a draw issues.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDrawPrim.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace ez_draw_prim_test {

using namespace NS_ZARN;

// The index counts are compared as totals, not as primitives: the box's 36 triangle indices make
// 12 triangles and its 24 line indices make 12 separate edges. The sphere's 169 vertices equal 13
// x 13, and its 864 indices equal 12 x 12 cells of 6.
TEST(EzDrawPrim, ShapesHaveTheirVertexAndIndexCounts) {
  EzDrawPrim prim(TLGetDefaultHeap());
  const struct {
    tl_int32 kind;
    tl_uint32 vertices, triangles, lines, lineType;
  } rows[] = {
      {0, 169, 864, 600, 1}, {1, 91, 432, 312, 1}, {2, 91, 432, 312, 1}, {3, 65, 288, 216, 1}, {4, 8, 36, 24, 1},
      {5, 0, 0, 0, 2},       {6, 3, 3, 2, 2},      {7, 3, 3, 2, 2},      {8, 3, 3, 2, 2},
  };
  for (const auto& r : rows) {
    const EzDrawPrimShape* s = prim.GetShape(r.kind);
    // Stops the test here on null, since the checks below dereference the shape. Kind 5 must also
    // pass: it is a real shape with zero counts, so both index loops skip it.
    ASSERT_NE(nullptr, s) << r.kind;
    EXPECT_EQ(r.vertices, s->vertexCount) << r.kind;
    EXPECT_EQ(r.triangles, s->triangleIndexCount) << r.kind;
    EXPECT_EQ(r.lines, s->lineIndexCount) << r.kind;
    EXPECT_EQ(r.lineType, s->linePrimitive) << r.kind;
    // An index equal to vertexCount would already reach past the vertex array, hence strictly
    // less.
    for (tl_uint32 i = 0; i < s->triangleIndexCount; ++i) ASSERT_LT(s->triangleIndices[i], s->vertexCount) << r.kind;
    for (tl_uint32 i = 0; i < s->lineIndexCount; ++i) ASSERT_LT(s->lineIndices[i], s->vertexCount) << r.kind;
  }
  // Kind 9 is the first past the table and gives null, unlike the empty kind 5.
  EXPECT_EQ(nullptr, prim.GetShape(9));
}

TEST(EzDrawPrim, TheBoxSpansHalfAUnitAndTheNeedlesPointAlongTheirAxes) {
  EzDrawPrim prim(TLGetDefaultHeap());
  const EzDrawPrimShape* box = prim.GetShape(kEzDrawPrimBox);
  // Corner 3: x +0.5 (odd), y -0.5 (below 4), z +0.5; corner 4: -0.5, +0.5, -0.5.
  EXPECT_EQ((std::vector<float>{0.5f, -0.5f, 0.5f, 0.0f}),
            (std::vector<float>{box->vertices[3].position[0], box->vertices[3].position[1],
                                box->vertices[3].position[2], box->vertices[3].uv[1]}));
  // The corner number works as bits: 1 picks x, 2 picks z, 4 picks y. Corner 4 has only the y bit,
  // and its second uv coordinate rises with y.
  EXPECT_EQ((std::vector<float>{-0.5f, 0.5f, -0.5f, 1.0f}),
            (std::vector<float>{box->vertices[4].position[0], box->vertices[4].position[1],
                                box->vertices[4].position[2], box->vertices[4].uv[1]}));
  // Corners 0 to 3 form the y = -0.5 face; its two triangles share the diagonal 1-2.
  EXPECT_EQ((std::vector<tl_uint16>{0, 2, 1, 1, 2, 3}), std::vector<tl_uint16>(box->triangleIndices, box->triangleIndices + 6));
  const EzDrawPrimShape* y = prim.GetShape(kEzDrawPrimNeedleY);
  EXPECT_EQ(1.0f, y->vertices[1].position[1]);
  EXPECT_EQ(0.0f, y->vertices[1].position[0]);
  EXPECT_EQ((std::vector<tl_uint16>{0, 1}), std::vector<tl_uint16>(y->lineIndices, y->lineIndices + 2));
  // The sphere's first ring is its top pole, its last the bottom one.
  const EzDrawPrimShape* sphere = prim.GetShape(kEzDrawPrimSphere);
  // Any vertex of the first ring would do, as the whole ring sits at the pole; 168 is the last of
  // the 169.
  EXPECT_FLOAT_EQ(1.0f, sphere->vertices[5].position[1]);
  EXPECT_FLOAT_EQ(-1.0f, sphere->vertices[168].position[1]);
}

class EzDrawPrimDrawTest : public drawtest::DrawFixture {};

TEST_F(EzDrawPrimDrawTest, TheDrawEnvironmentsBoxDrawsAndTheEmptyShapeDoesNot) {
  const tl_uint32 env = Make<DrawEnvManEntitySeed>();
  const EzDrawPrim* prim = Get<DrawEnvManEntity>(env)->primitives;
  ASSERT_NE(nullptr, prim);
  TLHG::HGDrawContext context(device_, &system_);
  // Drops the calls logged during setup, so the list compared at the end holds just this test's
  // draws.
  ClearCalls();
  // Besides returning false, the empty shape must issue nothing: a stray call would lengthen the
  // exact list below.
  EXPECT_FALSE(prim->DrawTriangles(kEzDrawPrimEmpty, &context));
  EXPECT_FALSE(prim->DrawLines(kEzDrawPrimEmpty, &context));
  prim->DrawTriangles(kEzDrawPrimBox, &context);
  // Two indices make one strip segment, yet the call still passes all three needle vertices.
  prim->DrawLines(kEzDrawPrimNeedleX, &context);
  // Twelve triangles over eight vertices; one segment of a strip (32-byte vertices).
  EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitiveUP(4,0,8,12,101,32)", "DrawIndexedPrimitiveUP(3,0,3,1,101,32)"}),
            CallsStarting("DrawIndexedPrimitiveUP("));
}

}  // namespace ez_draw_prim_test
