// The emitter octrees: Morton keys of points and boxes, the static octree's cells and
// outside list, the dynamic index.
#include <gtest/gtest.h>

#include "ApplicationLibrary/Vellacord_fmod/VCOctree.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace TLVC;

// A cube with the same limits on each axis.
VCBox Box(tl_float32 lo, tl_float32 hi) {
  VCBox b;
  b.min = Vec4{lo, lo, lo, 1.0f};
  b.max = Vec4{hi, hi, hi, 1.0f};
  return b;
}

// A key is a leading 1 followed by three bits per level, x lowest, then y, then z. At depth 10 the
// leading bit is bit 30, and a bounds side of 1024 makes the finest cells 1 unit wide, so 1.5 on x
// falls in cell 1 and gives low bits 1.
TEST(Octree, MortonKeysOfPointsAndBoxes) {
  const VCMortonkeyGen keys(Box(0, 1024), 10);
  struct Case {
    Vec4 point;
    tl_uint32 key;
  };
  const Case cases[] = {
      {Vec4{1.5f, 0, 0, 1}, (1u << 30) | 1u},
      {Vec4{0, 1.5f, 0, 1}, (1u << 30) | 2u},
      {Vec4{0, 0, 1.5f, 1}, (1u << 30) | 4u},
      {Vec4{-7, 0, 0, 1}, 1u << 30},                // left of the bounds: cell 0
      {Vec4{5000, 0, 0, 1}, (1u << 30) | 0x9249249u},  // beyond: cell 1023 on x
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, keys.PointKey(c.point)) << c.point.x << " " << c.point.y;
  EXPECT_EQ(1u, keys.BoxKey(Box(0, 1024))) << "the whole bounds are the root";
  EXPECT_EQ((1u << 30) | 0u, keys.BoxKey(Box(0.1f, 0.9f))) << "a box inside one finest cell";
  // The corners lie in cells 0 and 1 on each axis, so they differ in the last three bits. Dropping
  // these shifts the leading bit from 30 to 27.
  EXPECT_EQ(1u << 27, keys.BoxKey(Box(0, 1.5f))) << "two finest cells: their parent";
}

// Answering true with margin 0 lets an emitter into the cells with its bare radius.
bool NoMargin(void*, IVCEmitter*, tl_float32* margin) {
  *margin = 0.0f;
  return true;
}

TEST(Octree, TheStaticTreeFindsCellsUpToTheRootAndKeepsTheOutsideInEveryQuery) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  VCStaticObjOctree tree(heap, &NoMargin);
  VCFmodSphereEmitter near(Point3{1, 1, 1}, 0.25f);
  VCFmodSphereEmitter far(Point3{900, 900, 900}, 1.0f);
  // Reaches from 1010 to 1030 on x, past the bounds at 1024, so it goes to the outside list and
  // not into a cell.
  VCFmodSphereEmitter crossing(Point3{1020, 10, 10}, 10.0f);
  tree.SetBounds(Box(0, 1024));
  ASSERT_TRUE(tree.Add(&near));
  ASSERT_TRUE(tree.Add(&far));
  ASSERT_TRUE(tree.Add(&crossing));
  EXPECT_TRUE(tree.Add(&near)) << "the static tree keeps duplicates";
  EXPECT_EQ(4u, tree.Count());
  EXPECT_FALSE(tree.Add(nullptr));
  ASSERT_TRUE(tree.SetEnabled(true));
  EXPECT_FALSE(tree.SetEnabled(true));
  // The query builds the cells when the tree is dirty. The emitter near spans 0.75 to 1.25, two
  // finest cells, so it sits in their parent and is found on the way up to the root.
  const VCOctreeBase::List* found = tree.Query(Vec4{1.1f, 1.1f, 1.1f, 1});
  ASSERT_NE(nullptr, found);
  EXPECT_FALSE(tree.IsDirty());
  ASSERT_EQ(1u, tree.GetOutside().size());
  EXPECT_EQ(&crossing, tree.GetOutside()[0]);
  auto count = [](const VCOctreeBase::List* list, IVCEmitter* e) { return std::count(list->begin(), list->end(), e); };
  EXPECT_EQ(1, count(found, &crossing));
  EXPECT_EQ(2, count(found, &near));
  EXPECT_EQ(0, count(found, &far));
  found = tree.Query(Vec4{900, 900, 900, 1});
  EXPECT_EQ(1, count(found, &crossing));
  EXPECT_EQ(1, count(found, &far));
  EXPECT_EQ(0, count(found, &near));
  ASSERT_TRUE(tree.Remove(&far));
  EXPECT_TRUE(tree.IsDirty());
  found = tree.Query(Vec4{900, 900, 900, 1});
  EXPECT_EQ(0, count(found, &far));
  // Three objects are left, near twice and crossing, so 3 is the first invalid index.
  EXPECT_FALSE(tree.RemoveAt(3));
  // Disabled, a query answers every object.
  ASSERT_TRUE(tree.SetEnabled(false));
  EXPECT_EQ(3u, tree.Query(Vec4{0, 0, 0, 1})->size());
}

// The emitter lies inside the bounds, yet it is missing from the outside list as well: the answer
// is an empty list, not null.
TEST(Octree, WithoutAMarginRecordAnEmitterStaysOutOfTheCells) {
  VCStaticObjOctree tree(TLGetDefaultHeap());  // asks the cue table, which names no record
  VCFmodSphereEmitter e(Point3{1, 1, 1}, 1.0f);
  tree.SetBounds(Box(0, 1024));
  tree.Add(&e);
  tree.SetEnabled(true);
  const VCOctreeBase::List* found = tree.Query(Vec4{1, 1, 1, 1});
  ASSERT_NE(nullptr, found);
  EXPECT_TRUE(found->empty());
}

TEST(Octree, TheDynamicIndexRefusesDuplicatesAndAnswersEverything) {
  VCDynamicObjOctree tree(TLGetDefaultHeap());
  VCFmodPointEmitter a, b;
  // An empty dynamic index answers null, so callers must test before using the list.
  EXPECT_EQ(nullptr, tree.Query(Vec4{0, 0, 0, 1}));
  EXPECT_TRUE(tree.Add(&a));
  EXPECT_FALSE(tree.Add(&a));
  EXPECT_TRUE(tree.Add(&b));
  ASSERT_NE(nullptr, tree.Query(Vec4{0, 0, 0, 1}));
  EXPECT_EQ(2u, tree.Query(Vec4{0, 0, 0, 1})->size());
  EXPECT_TRUE(tree.RemoveAt(0));
  EXPECT_EQ(&b, (*tree.Query(Vec4{0, 0, 0, 1}))[0]);
  EXPECT_FALSE(tree.Remove(&a));
}

}  // namespace
