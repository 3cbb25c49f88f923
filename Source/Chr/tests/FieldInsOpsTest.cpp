// Hit delivery to characters, objects and collision parts and the refusal of unsafe texture names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Chr/FieldInsOps.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Stands in for the links that hit delivery asks and reports through: the flags are the answers a
// test chooses, the counters show which calls came back. The fixture installs it before each test
// and clears it afterwards, so the delivery functions run without real characters or objects. The
// texture path test needs none of this, since it works on names alone.
struct FakeOps : FieldOpsLinks {
  bool noHit = false, filtered = false, hasRagdoll = false;
  tl_uint8 boneFlag = 0;
  int chrSlot = 0, objHits = 0, marks = 0, reactions = 0;

  bool ChrNoHit(ChrIns*) override { return noHit; }
  bool ChrHitFiltered(ChrIns*, bool) override { return filtered; }
  bool RagdollBoneFlag(ChrIns*, tl_int32, tl_uint8* out) override {
    *out = boneFlag;
    return hasRagdoll;
  }
  void GiveHitToChrSlot(ChrIns*, const FieldHitView&) override { ++chrSlot; }
  void ObjHandleHit(FieldInsBase*, const FieldHitView&) override { ++objHits; }
  void MarkAttackHit(const FieldHitView&) override { ++marks; }
  void PlayMapHitReaction(FieldInsBase*, const FieldHitView&) override { ++reactions; }
};

class FieldInsOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetFieldOpsLinks(&ops); }
  void TearDown() override { SetFieldOpsLinks(nullptr); }
  FakeOps ops;
  // Both pointers are only the address of an int. The fake ignores them, and delivery code that
  // read through one would break these tests.
  ChrIns* chr = reinterpret_cast<ChrIns*>(&dummy);
  FieldInsBase* obj = reinterpret_cast<FieldInsBase*>(&dummy);
  int dummy = 0;
};

}  // namespace

TEST_F(FieldInsOpsTest, HitDeliveryRules) {
  struct Case {
    const char* what;
    tl_int32 code;
    bool noHit, filtered, ragdoll;
    tl_uint8 boneFlag;
    tl_int32 part;
    bool chrGets, objGets;
  };
  // Code 63 still lands and 64 is refused for both targets. The other refusals concern characters
  // only, so the object still gets the hit. The bone flag blocks at 1 but not at 2, and only with
  // a part index.
  const Case cases[] = {
      {"plain", 0, false, false, false, 0, -1, true, true},
      {"special 63", 63, false, false, false, 0, -1, true, true},
      {"special 64", 64, false, false, false, 0, -1, false, false},
      {"no hit", 0, true, false, false, 0, -1, false, true},
      {"filtered", 0, false, true, false, 0, -1, false, true},
      {"ragdoll bone", 0, false, false, true, 1, 2, false, true},
      {"ragdoll, no part", 0, false, false, true, 1, -1, true, true},
      {"ragdoll bone clear", 0, false, false, true, 2, 2, true, true},
  };
  for (const Case& c : cases) {
    ops.noHit = c.noHit, ops.filtered = c.filtered, ops.hasRagdoll = c.ragdoll, ops.boneFlag = c.boneFlag;
    // marks and reactions are not reset, so the final counts of 1 also show that no row above
    // touched them.
    ops.chrSlot = ops.objHits = 0;
    FieldHitView hit;
    hit.specialCode = c.code;
    hit.partIndex = c.part;
    EXPECT_EQ(DeliverHitToChr(chr, hit), c.chrGets) << c.what;
    EXPECT_EQ(ops.chrSlot, c.chrGets ? 1 : 0) << c.what;
    EXPECT_EQ(DeliverHitToObj(obj, hit), c.objGets) << c.what;
    EXPECT_EQ(ops.objHits, c.objGets ? 1 : 0) << c.what;
  }
  FieldHitView special;
  special.specialCode = 64;
  EXPECT_TRUE(DeliverHitToMapHit(obj, special));
  EXPECT_EQ(ops.marks, 1);
  EXPECT_EQ(ops.reactions, 1);
}

TEST(PartTexturePath, BuildsPathsAndRefusesUnsafeNames) {
  std::string path;
  ASSERT_TRUE(BuildPartTexturePath("m10_wall", true, 10, &path));
  EXPECT_EQ(path, "maptpf:/work/m10/m10_wall.tpf");
  ASSERT_TRUE(BuildPartTexturePath("o1234", false, 10, &path));
  EXPECT_EQ(path, "tpfbnd:/o1234.tpf");
  // 31 characters is the longest name accepted; 32 fails below.
  EXPECT_TRUE(BuildPartTexturePath(std::string(31, 'a').c_str(), false, 0, &path));
  EXPECT_FALSE(BuildPartTexturePath("", false, 0, &path));
  for (const char* bad : {"../x", "a/b", "a\\b", "c:x", "a..b"}) {
    // Capture must start before the call, and reading it ends it, so each name gets its own pair.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BuildPartTexturePath(bad, false, 0, &path)) << bad;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is refused"), std::string::npos) << bad;
  }
  EXPECT_FALSE(BuildPartTexturePath(std::string(32, 'a').c_str(), false, 0, &path));
}

}  // namespace chrtest
