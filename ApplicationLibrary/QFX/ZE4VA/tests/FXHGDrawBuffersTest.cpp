/*
 * Tests the vertex and index blocks made for one draw, the call that draws with them and frees
 * them, and the shared index tables together with the entity references those tables hold. The
 * blocks come from a test heap whose live set shows after each step what has not been given back.
 * After the draw call the caller owns neither block. In the reference test, changes go through the
 * writer from W(), and the counts are read only after Replay().
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawBuffers.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"

namespace ze4va_buffers_test {

using namespace ZE4VA;

TEST(FXHGDrawBuffersTest, AllocationSizesFailuresAndOverflow) {
  TestParentAllocator heap;
  void* v = nullptr;
  tl_uint16* i = nullptr;
  ASSERT_TRUE(FXHGAllocateDrawBuffers(5, 48, &heap, &v, 6, &i));
  EXPECT_EQ(0u, reinterpret_cast<tl_size>(v) % 16);
  EXPECT_EQ(0u, reinterpret_cast<tl_size>(i) % 16);
  // 5 vertices of 48 bytes need 240 bytes, and 6 indices of 2 bytes need 12. The check is for at
  // least that much, so a heap may round up.
  EXPECT_GE(heap.GetBlockSize(v), 240u);
  EXPECT_GE(heap.GetBlockSize(i), 12u);
  EXPECT_EQ(2u, heap.live.size());
  heap.Free(v);
  heap.Free(i);

  // No index count: no index block.
  ASSERT_TRUE(FXHGAllocateDrawBuffers(4, 48, &heap, &v, 0, &i));
  // Before the call i still held the address freed above, so null here shows that the function
  // clears the output itself.
  EXPECT_EQ(nullptr, i);
  EXPECT_EQ(1u, heap.live.size());
  heap.Free(v);

  // The index block fails: the vertex block is given back.
  heap.failAfter = 1;
  // With failAfter at 1 the vertex block is granted and the index block refused. The vertex
  // pointer must also come back null, so that a caller can't use or free it again.
  EXPECT_FALSE(FXHGAllocateDrawBuffers(4, 48, &heap, &v, 6, &i));
  EXPECT_EQ(nullptr, v);
  EXPECT_TRUE(heap.live.empty());
  heap.failAfter = -1;

  // count x stride past 32 bits is refused, not wrapped into a small block.
  EXPECT_FALSE(FXHGAllocateDrawBuffers(0x10000001u, 48, &heap, &v, 0, &i));
  // Cut to 32 bits, the product above would be 48 bytes and this one a single byte.
  EXPECT_FALSE(FXHGAllocateDrawBuffers(0xFFFFFFFFu, 0xFFFFFFFFu, &heap, &v, 0, &i));
  EXPECT_TRUE(heap.live.empty());
}

class FXHGDrawCallTest : public hgdrawtest::HGDrawFixture {};

TEST_F(FXHGDrawCallTest, DrawAndFreeChoosesTheCallAndFreesBothBlocks) {
  TestParentAllocator heap;
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  struct Case {
    tl_uint32 vertices;
    tl_uint32 primitive;
    tl_uint32 indices;
    std::string call;
  };
  // An index count of zero selects the plain call; otherwise the indexed one is used, whatever the
  // primitive.
  const Case cases[] = {
      {4, 4, 0, "DrawPrimitiveUP"},
      {5, 5, 6, "DrawIndexedPrimitiveUP"},
      {32, 3, 30, "DrawIndexedPrimitiveUP"},
  };
  for (const Case& c : cases) {
    void* v = nullptr;
    tl_uint16* idx = nullptr;
    ASSERT_TRUE(FXHGAllocateDrawBuffers(c.vertices, 48, &heap, &v, c.indices, &idx));
    std::memset(v, 0, static_cast<tl_size>(c.vertices) * 48);
    // The modulo keeps each index inside the vertex block: 6 indices over 5 vertices give 0, 1, 2,
    // 3, 4, 0.
    for (tl_uint32 k = 0; k < c.indices; ++k) idx[k] = static_cast<tl_uint16>(k % c.vertices);
    ClearCalls();
    FXHGDrawAndFreeBuffers(c.vertices, 48, v, dc.get(), c.primitive, c.indices, idx, &heap);
    const std::vector<std::string> draws = CallsStarting("Draw");
    ASSERT_EQ(1u, draws.size()) << c.call;
    // Searching backwards from position 0 matches only at the start, and the added parenthesis
    // rules out a longer call name with the same beginning.
    EXPECT_EQ(0u, draws[0].rfind(c.call + "(", 0)) << draws[0];
    EXPECT_TRUE(heap.live.empty());
  }
}

// Group n of each table addresses its own run of vertices. Quads take 4 from 4n, as two triangles
// sharing an edge. Strips take 8 from 8n, with the first and last index doubled so that
// consecutive strips can be joined by empty triangles. Fans take 5 from 5n, as four triangles
// round the first vertex, the last one closing back to the second.
TEST(FXHGSharedDrawTablesTest, IndexGroups) {
  TestParentAllocator heap(1 << 16);
  auto tables = std::make_unique<FXHGSharedDrawTables>(&heap);
  EXPECT_EQ((std::vector<tl_uint16>{0, 1, 2, 3, 2, 1}), std::vector<tl_uint16>(tables->quads[0], tables->quads[0] + 6));
  EXPECT_EQ((std::vector<tl_uint16>{4, 5, 6, 7, 6, 5}), std::vector<tl_uint16>(tables->quads[1], tables->quads[1] + 6));
  EXPECT_EQ((std::vector<tl_uint16>{39996, 39997, 39998, 39999, 39998, 39997}),
            std::vector<tl_uint16>(tables->quads[9999], tables->quads[9999] + 6));
  EXPECT_EQ((std::vector<tl_uint16>{8, 8, 9, 10, 11, 12, 13, 14, 15, 15}),
            std::vector<tl_uint16>(tables->strips[1], tables->strips[1] + 10));
  EXPECT_EQ((std::vector<tl_uint16>{5, 6, 7, 5, 7, 8, 5, 8, 9, 5, 9, 6}),
            std::vector<tl_uint16>(tables->fans[1], tables->fans[1] + 12));
  EXPECT_EQ((std::vector<tl_uint16>{24995, 24996, 24997, 24995, 24997, 24998, 24995, 24998, 24999, 24995, 24999, 24996}),
            std::vector<tl_uint16>(tables->fans[4999], tables->fans[4999] + 12));
  EXPECT_EQ(0u, tables->words[0] | tables->words[1]);
  EXPECT_TRUE(tables->container.empty());
}

class FXHGSharedDrawTablesRefTest : public hgdrawtest::HGDrawFixture {};

TEST_F(FXHGSharedDrawTablesRefTest, SetHoldsAndReleaseGivesBackEveryReference) {
  TestParentAllocator heap(1 << 16);
  auto tables = std::make_unique<FXHGSharedDrawTables>(&heap);
  std::vector<tl_uint32> e;
  for (int k = 0; k < 6; ++k) e.push_back(Make<TLHG::HGEntitySeed>());
  const tl_uint32 texture = Make<TLHG::HGEntitySeed>();
  auto counts = [&] {
    std::vector<tl_int32> out;
    for (tl_uint32 h : e) out.push_back(Get(h)->GetReferenceCount());
    out.push_back(Get(texture)->GetReferenceCount());
    return out;
  };
  // Handles 3 and 4 zero: no reference for them; the texture once per slot.
  const tl_uint32 handles[6] = {e[0], e[1], 0, 0, e[4], e[5]};
  tables->Set(W(), handles, texture, 7, 9);
  Replay();
  // Each entity starts with one reference. A held handle adds one, and the texture sits in 32
  // slots, which makes 33.
  EXPECT_EQ((std::vector<tl_int32>{2, 2, 1, 1, 2, 2, 33}), counts());
  EXPECT_EQ(7u, tables->words[0]);
  EXPECT_EQ(9u, tables->words[1]);
  EXPECT_EQ(texture, tables->textures[31]);

  // A second Set gives back what the first held.
  const tl_uint32 all[6] = {e[0], e[1], e[2], e[3], e[4], e[5]};
  // Filled so that the empty check after Release has something to prove.
  tables->container.resize(40);
  tables->Set(W(), all, 0, 1, 2);
  Replay();
  // The entities held by both calls stand at 2 and not 3, because the first set was given back.
  // The zero texture drops all 32 slot references.
  EXPECT_EQ((std::vector<tl_int32>{2, 2, 2, 2, 2, 2, 1}), counts());
  tables->Release(W());
  Replay();
  EXPECT_EQ((std::vector<tl_int32>{1, 1, 1, 1, 1, 1, 1}), counts());
  EXPECT_TRUE(tables->container.empty());
  EXPECT_EQ(0u, tables->handles[0]);
}

}  // namespace ze4va_buffers_test
