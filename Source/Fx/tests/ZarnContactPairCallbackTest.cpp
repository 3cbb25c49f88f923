// The contact-pair callback over real kit bodies and the bit-pattern text.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Fx/ZarnBitPatternText.h"
#include "Source/Fx/ZarnContactPairCallback.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarn_contact_pair_test {

using NS_ZARN::ZarnContactEvent;

// Keeps the owner pointers in call order as (own, other), so a test can check how many pairs came
// through and also which owner was passed first.
class RecordingObserver : public NS_ZARN::ZarnContactPairObserver {
 public:
  void RegisterContactPair(void* own, void* other) override { pairs.emplace_back(own, other); }
  std::vector<std::pair<void*, void*>> pairs;
};

// A physics instance of a given owner kind.
class KindIns : public havoktest::TestIns {
 public:
  // The kind is assigned in the constructor body because ownerKind_ is inherited and cannot stand
  // in this class's initializer list. It is set before a test adds any body.
  KindIns(NS_ZARN::ZarnPhysWorld* world, void* owner, tl_int16 kind) : TestIns(world, owner) { ownerKind_ = kind; }
};

class ContactPairTest : public havoktest::HavokFixture {
 protected:
  // Read as rows of four floats, v gives the corners (-1, 0, -1), (1, 0, -1) and (1, 0, 1), one
  // flat triangle at height 0. part_ holds pointers into the fixture's own arrays, so it is usable
  // only while the fixture lives.
  ContactPairTest() {
    NS_ZARN::ZarnSetContactPairObserver(&observer_);
    const float v[12] = {-1, 0, -1, 0, 1, 0, -1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 12; ++i) vertices_[i] = v[i];
    part_.m_vertexBase = vertices_;
    part_.m_numVertices = 3;
    part_.m_indexBase = indices_;
    part_.m_numTriangles = 1;
  }
  // The installed observer is a member of this fixture. Clearing the pointer here, before members
  // are destroyed, keeps a later callback from reaching a dead object.
  ~ContactPairTest() override { NS_ZARN::ZarnSetContactPairObserver(nullptr); }

  // Builds a fixed body whose shape is a tree over the one-triangle mesh. Each removeReference
  // drops the creator's reference once the next object holds its own. The returned body still
  // carries one reference, which the caller must pass on or release.
  hkpRigidBody* MeshBody() {
    hkpStorageMeshShape* mesh = new hkpStorageMeshShape();
    EXPECT_TRUE(mesh->addSubpart(part_));
    hkpBvTreeShape* tree = new hkpBvTreeShape(mesh);
    mesh->removeReference();
    hkpRigidBodyCinfo cinfo;
    cinfo.m_shape = tree;
    cinfo.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(cinfo);
    tree->removeReference();
    return body;
  }
  static const hkpCollidable* Of(const hkpRigidBody* body) { return body->getCollidable(); }

  RecordingObserver observer_;
  // Only the addresses of these ints matter: they serve as distinct owner pointers, and their
  // values are not read.
  int character_ = 0, mapHit_ = 0, object_ = 0;
  float vertices_[12];
  hkUint16 indices_[3] = {0, 1, 2};
  hkpTrianglesSubpart part_;
};

TEST_F(ContactPairTest, ACharacterTouchingAMapHitRegistersOnePairFromEitherSide) {
  KindIns chr(World(), &character_, NS_ZARN::ZarnPhysIns::kOwnerCharacter);
  KindIns map(World(), &mapHit_, NS_ZARN::ZarnPhysIns::kOwnerMapHit);
  hkpRigidBody* body = chr.Body(chr.AddBody(MakeBox(hkVector4(0, 1, 0), 0.5f, hkpMotion::MOTION_KEYFRAMED, 0)));
  hkpRigidBody* ground = map.Body(map.AddBody(MeshBody()));

  // The third field is the body whose callback runs; the other side is whichever collidable is not
  // its own.
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(ground), body});
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(ground), Of(body), body});  // own second
  // Two events for the same touching bodies give two pairs, so repeats are not merged.
  ASSERT_EQ(2u, observer_.pairs.size());
  for (const auto& p : observer_.pairs) {
    EXPECT_EQ(&character_, p.first);
    EXPECT_EQ(&mapHit_, p.second);
  }

  // The ground's own callback: its kind is not 2 and the body's shape is not a tree.
  observer_.pairs.clear();
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(ground), ground});
  // No body, no observer.
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(ground), nullptr});
  NS_ZARN::ZarnSetContactPairObserver(nullptr);
  // This event registered a pair above; with the observer removed it must be dropped without a
  // call through null.
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(ground), body});
  EXPECT_TRUE(observer_.pairs.empty());
}

// The character's body is the own side of every event here, and only the other collidable changes,
// so each call fails on the partner's shape, kind, record or absence.
TEST_F(ContactPairTest, WrongShapesKindsOrMissingRecordsRegisterNothing) {
  KindIns chr(World(), &character_, NS_ZARN::ZarnPhysIns::kOwnerCharacter);
  KindIns map(World(), &mapHit_, NS_ZARN::ZarnPhysIns::kOwnerMapHit);
  KindIns obj(World(), &object_, NS_ZARN::ZarnPhysIns::kOwnerMapObject);
  KindIns chr2(World(), &object_, NS_ZARN::ZarnPhysIns::kOwnerCharacter);
  hkpRigidBody* body = chr.Body(chr.AddBody(MakeBox(hkVector4(0, 1, 0), 0.5f, hkpMotion::MOTION_KEYFRAMED, 0)));
  // Right owner kind but a plain box; the next two bodies have the tree shape but the wrong owner
  // kind.
  hkpRigidBody* boxHit = map.Body(map.AddBody(MakeBox(hkVector4(0, 0, 0), 0.5f, hkpMotion::MOTION_FIXED, 0)));
  hkpRigidBody* objectTree = obj.Body(obj.AddBody(MeshBody()));
  hkpRigidBody* otherChrTree = chr2.Body(chr2.AddBody(MeshBody()));
  hkpRigidBody* bare = MeshBody();  // no user data

  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(boxHit), body});        // shape type 4
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(objectTree), body});    // other kind 1
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(otherChrTree), body});  // other kind 2
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), Of(bare), body});          // no record
  NS_ZARN::ZarnContactPairCallback(ZarnContactEvent{Of(body), nullptr, body});           // no other
  EXPECT_TRUE(observer_.pairs.empty());
  // No instance took this body, so the test releases the reference that MeshBody returned.
  bare->removeReference();
}

TEST(BitPatternText, SquaresMostSignificantFirstInGroupsOfEight) {
  const tl_uint32 value[4] = {0x80000001u, 0xFFFFFFFFu, 0x00F0000Fu, 0x12345678u};
  // The old text shows that formatting replaces the string instead of appending to it.
  TLString out(u"old");
  EXPECT_EQ(&out, &NS_ZARN::FormatWordAsBits(0, value, out));
  const std::u16string expected =
      u"\u25A0\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1 \u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1 "
      u"\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1 \u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A1\u25A0";
  EXPECT_EQ(expected, std::u16string(out.c_str()));
  // 32 squares and 3 separating spaces make 35 characters, with no space at the end.
  EXPECT_EQ(35u, out.size());

  // The index comes second here and the output last, while FormatWordAsBits takes the index first.
  NS_ZARN::FormatWordAsBitsBody(value, 3, out);  // 0x12345678
  EXPECT_EQ(std::u16string(u"\u25A1\u25A1\u25A1\u25A0\u25A1\u25A1\u25A0\u25A1 \u25A1\u25A1\u25A0\u25A0\u25A1\u25A0\u25A1\u25A1 "
                           u"\u25A1\u25A0\u25A1\u25A0\u25A1\u25A0\u25A0\u25A1 \u25A1\u25A0\u25A0\u25A0\u25A0\u25A1\u25A1\u25A1"),
            std::u16string(out.c_str()));

  // Outside 0..3 the value 0 is formatted.
  std::u16string empty;
  for (int group = 0; group < 4; ++group) {
    if (group) empty += u' ';
    empty += std::u16string(8, u'\u25A1');
  }
  // The values just past each end and the smallest 32-bit integer, written as a subtraction
  // because 2147483648 does not fit an int literal.
  for (tl_int32 index : {4, 5, -1, -2147483647 - 1}) {
    NS_ZARN::FormatWordAsBits(index, value, out);
    EXPECT_EQ(empty, std::u16string(out.c_str())) << index;
  }
}

}  // namespace zarn_contact_pair_test
