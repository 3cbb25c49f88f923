// The field's sphere sweep through the physics world: the map collision parts it touches,
// nearest first, and nothing else.
#include <gtest/gtest.h>

#include <vector>

#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace fieldtest {
namespace {

using namespace NS_ZARN;

// A physics instance of a given owner kind.
class KindIns : public havoktest::TestIns {
 public:
  KindIns(ZarnPhysWorld* world, void* owner, tl_int16 kind) : TestIns(world, owner) { ownerKind_ = kind; }
};

class FieldSweepTest : public havoktest::HavokFixture {
 protected:
  // A thin fixed slab at the height, owned through an instance of the kind.
  void Slab(KindIns& ins, float y) {
    const int index = ins.AddBody(MakeBox(hkVector4(0, y, 0), 2.0f, hkpMotion::MOTION_FIXED, 1, 0.1f));
    ins.Want(index, true);
  }
  static HitIns* Part(int& owner) { return reinterpret_cast<HitIns*>(&owner); }
  int near_ = 0, far_ = 0, object_ = 0;
  FieldAreaLinks links;
};

TEST_F(FieldSweepTest, TheMapCollisionPartsTouchedComeNearestFirst) {
  KindIns far(World(), &far_, ZarnPhysIns::kOwnerMapHit);
  KindIns object(World(), &object_, ZarnPhysIns::kOwnerMapObject);
  KindIns near(World(), &near_, ZarnPhysIns::kOwnerMapHit);
  Slab(far, -3.0f);
  Slab(object, -2.0f);
  Slab(near, -1.0f);
  Frame();
  std::vector<HitIns*> hits;
  links.SweepSphere(Vec4{0, 1, 0, 1}, Vec4{0, -6, 0, 0}, 0.5f, 1, hits);
  EXPECT_EQ(hits, (std::vector<HitIns*>{Part(near_), Part(far_)}));
  // A sweep that reaches neither slab finds nothing.
  hits.clear();
  links.SweepSphere(Vec4{0, 1, 0, 1}, Vec4{0, 0.5f, 0, 0}, 0.5f, 1, hits);
  EXPECT_TRUE(hits.empty());
}

TEST(FieldSweepWithoutPhysicsTest, NoPhysicsWorldFindsNothing) {
  FieldAreaLinks links;
  std::vector<HitIns*> hits;
  links.SweepSphere(Vec4{0, 1, 0, 1}, Vec4{0, -6, 0, 0}, 0.5f, 1, hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace fieldtest
