/*
 * Checks that indexing a TLVector at or past its size panics, and that emptying a vector of owned
 * pointers destroys the objects and frees their blocks but keeps the vector's storage.
 */
#include <gtest/gtest.h>

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Util/TLVector.h"

TEST(TLVector, IndexingAtTheSizePanics) {
  TLUT::TLVector<int> v;
  v.push_back(1);
  v.push_back(2);
  EXPECT_EQ(2, v[1]);
  EXPECT_EQ("Access to out of range.", gwtest::PanicText([&] { v[2] = 0; }));
  const TLUT::TLVector<int>& c = v;
  EXPECT_EQ("Access to out of range.", gwtest::PanicText([&] { (void)c[5]; }));
}

namespace {
// Counts destructor bodies run, not objects.
int g_destroyed = 0;
struct Owned {
  virtual ~Owned() { ++g_destroyed; }
};
struct Derived : Owned {
  ~Derived() override { ++g_destroyed; }
};
}  // namespace

TEST(TLVector, OwnedObjectsAreDestroyedAndFreedToTheirHeap) {
  TLKR::TLAllocator* heap = TLGetSystemHeap();
  TLUT::TLVector<Owned*> objects(heap);
  // Reserved before the count is taken, so the vector's own block does not disturb the difference
  // of 3.
  objects.reserve(3);
  const tl_uint32 inUse = heap->CountBlocksInUse();
  for (int i = 0; i < 3; ++i) objects.push_back(::new (heap->Allocate(sizeof(Derived))) Derived);
  ASSERT_EQ(inUse + 3, heap->CountBlocksInUse());
  const tl_size capacity = objects.capacity();
  TLUT::TLDestroyOwnedObjects(objects, heap);
  // Three objects, each running ~Derived and then ~Owned, give 6.
  EXPECT_EQ(6, g_destroyed);  // through the virtual destructor
  EXPECT_TRUE(objects.empty());
  EXPECT_EQ(capacity, objects.capacity());
  EXPECT_EQ(inUse, heap->CountBlocksInUse());
}
