#include <gtest/gtest.h>

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Util/TLVector.h"

TEST(TLVector, IndexingAtTheSizePanics) {
  TLUT::TLVector<int> v;
  v.push_back(1);
  v.push_back(2);
  EXPECT_EQ(2, v[1]);
  try {
    v[2] = 0;
    ADD_FAILURE() << "no panic";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("Access to out of range.", e.what());
  }
  const TLUT::TLVector<int>& c = v;
  EXPECT_THROW((void)c[5], tessaline2::TLPanicException);
}

namespace {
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
  objects.reserve(3);
  const tl_uint32 inUse = heap->CountBlocksInUse();
  for (int i = 0; i < 3; ++i) objects.push_back(::new (heap->Allocate(sizeof(Derived))) Derived);
  ASSERT_EQ(inUse + 3, heap->CountBlocksInUse());
  const tl_size capacity = objects.capacity();
  TLUT::TLDestroyOwnedObjects(objects, heap);
  EXPECT_EQ(6, g_destroyed);  // through the virtual destructor
  EXPECT_TRUE(objects.empty());
  EXPECT_EQ(capacity, objects.capacity());
  EXPECT_EQ(inUse, heap->CountBlocksInUse());
}
