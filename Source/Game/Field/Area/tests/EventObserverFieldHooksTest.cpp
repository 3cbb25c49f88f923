// The event observer in a program that links the field area: its regions are the field's
// shapes filed by the map point's entity id, and while it exists it is the physics
// contact callback's pair observer.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Fx/ZarnContactPairCallback.h"
#include "Source/Game/Field/MapLayoutRecords.h"
#include "Source/Game/Field/ZarnRegion.h"

namespace NS_ZARN {
namespace {

// An entity id of -1 makes a point without an entity. One radius fills all three shape values, and
// only x of the position is set.
MapPointParam Point(tl_int32 entityId, tl_int32 shape, tl_float32 x, tl_float32 radius) {
  MapPointParam p;
  p.name = "point";
  p.shapeKind = shape;
  p.position[0] = x;
  p.hasShape = true;
  p.shape[0] = radius;
  p.shape[1] = radius;
  p.shape[2] = radius;
  p.hasEntity = entityId != -1;
  p.entityId = entityId;
  return p;
}

// Five cases are told apart: a new shape 2 point is filed, the same id again is refused, shape 0
// is accepted, shape 9 is refused, and a point without an entity is refused.
TEST(EventObserverFieldHooksTest, RegionsAreTheFieldsShapesFiledByEntityId) {
  ZarnEventObserver* observer = CreateZarnEventObserver();
  ASSERT_NE(nullptr, observer);
  MapPointParam sphere = Point(2000100, 2, 10.0f, 1.0f);
  MapPointParam plain = Point(2000101, 0, 0.0f, 1.0f);
  MapPointParam unknown = Point(2000102, 9, 0.0f, 1.0f);
  MapPointParam anonymous = Point(-1, 2, 0.0f, 1.0f);
  EXPECT_TRUE(observer->AddRegion(&sphere, 0));
  EXPECT_FALSE(observer->AddRegion(&sphere, 0)) << "filed already";
  EXPECT_TRUE(observer->AddRegion(&plain, 1));
  EXPECT_FALSE(observer->AddRegion(&unknown, 2));
  EXPECT_FALSE(observer->AddRegion(&anonymous, 3));
  // Shape 0 was accepted above, yet no region is found for it, so a true answer from AddRegion
  // does not promise a region.
  EXPECT_EQ(nullptr, observer->FindRegion(2000101));
  ZarnRegion* region = observer->FindRegion(2000100);
  ASSERT_NE(nullptr, region);
  // The centre is at x = 10 with radius 1: x = 10.5 is half a unit away and inside, while the
  // origin is 10 units away and outside.
  EXPECT_TRUE(region->IsInside(Vec4{10.5f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FALSE(region->IsInside(Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
  observer->RemoveRegion(2000100);
  EXPECT_EQ(nullptr, observer->FindRegion(2000100));
  EXPECT_TRUE(observer->AddRegion(&sphere, 0)) << "a removed id may be filed again";
  DestroyZarnEventObserver(observer);  // frees the region with the observer
}

TEST(EventObserverFieldHooksTest, TheObserverIsTheContactPairObserverWhileItExists) {
  // This holds only if no earlier test left an observer alive, so every test here must destroy its
  // own.
  EXPECT_EQ(nullptr, ZarnGetContactPairObserver());
  ZarnEventObserver* observer = CreateZarnEventObserver();
  ASSERT_NE(nullptr, observer);
  ZarnContactPairObserver* pairs = ZarnGetContactPairObserver();
  ASSERT_NE(nullptr, pairs);
  // The two integers only lend their addresses, which are compared and never read as a character
  // or a hit part.
  int chr = 0, hit = 0;
  pairs->RegisterContactPair(&chr, &hit);
  ASSERT_EQ(1u, observer->GetContactPairs().size());
  EXPECT_EQ(&chr, observer->GetContactPairs()[0].first);
  EXPECT_EQ(&hit, observer->GetContactPairs()[0].second);
  observer->Update(nullptr, 1.0f / 30);
  EXPECT_TRUE(observer->GetContactPairs().empty()) << "the pairs are the frame's";
  DestroyZarnEventObserver(observer);
  EXPECT_EQ(nullptr, ZarnGetContactPairObserver());
}

}  // namespace
}  // namespace NS_ZARN
