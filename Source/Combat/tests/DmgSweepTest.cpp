// The sweep through the physics world: what a moving volume hits, in which order the
// contacts are processed, which bodies count, and the hit records that keep a tree from
// hitting a target twice.
#include "Source/Combat/tests/DmgTestSupport.h"
#include "Source/Havok/ZarnPhysQuery.h"

namespace dmgtest {

class DmgSweepTest : public DmgTest {
 protected:
  void SetUp() override {
    DmgTest::SetUp();
    attacker_ = MakeChr(1);
    wallPart_ = MakeField(FieldInsBase::kKindHit, HitHandle(1));
  }
  // A wall 0.2 m thick across x = 0.
  void AddWall() { AddBox(ZarnPhysIns::kOwnerMapHit, wallPart_, 0, 0, 0, 0.1f, 2.0f, 2.0f); }
  ChrIns* attacker_ = nullptr;
  FakeField* wallPart_ = nullptr;
};

TEST_F(DmgSweepTest, AFastSphereHitsAThinWallItPassesThrough) {
  AddWall();
  const tl_uint32 h = FixedAttack(attacker_, -2, 0, 0);
  man_->Update(kDt);  // the first placed frame sweeps nothing
  EXPECT_TRUE(chr_.Named("OnMapHit").empty());
  man_->SetAttackMatrix(h, At34(2, 0, 0));
  man_->Update(kDt);
  const std::vector<Call> hits = chr_.Named("OnMapHit");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].b, wallPart_);
  EXPECT_EQ(hits[0].hit.attackHandle, h);
  EXPECT_FLOAT_EQ(hits[0].hit.velocity.x, 120.0f);  // 4 m in a frame at 30 frames a second
  EXPECT_FLOAT_EQ(hits[0].hit.velocity.y, 0.0f);
  EXPECT_EQ(field_.Named("MapPartSpark").size(), 1u);
  EXPECT_TRUE(man_->GetAttackHitFlag(h));
  EXPECT_GE(man_->FindAttackByHandle(h)->contactCount_, 1);
  // The wall is in the tree's record now: staying in it hits it no more.
  man_->Update(kDt);
  EXPECT_EQ(chr_.Named("OnMapHit").size(), 1u);
}

TEST_F(DmgSweepTest, OnlyALinkedAttackSweepsFromItsFirstPlacedFrame) {
  AddWall();
  const tl_uint32 before = FixedAttack(attacker_, -2, 0, 0);
  man_->Update(kDt);
  // A new attack beyond the wall without a link: its first frame casts nothing.
  FixedAttack(attacker_, 2, 0, 0);
  man_->Update(kDt);
  EXPECT_TRUE(chr_.Named("OnMapHit").empty());
  // Linked to the live one, it sweeps from where that one is.
  const tl_uint32 linked = FixedAttack(attacker_, 2, 0, 0, 0.5f, before);
  man_->Update(kDt);
  ASSERT_EQ(chr_.Named("OnMapHit").size(), 1u);
  EXPECT_EQ(chr_.Named("OnMapHit")[0].hit.attackHandle, linked);
  EXPECT_EQ(man_->FindAttackByHandle(linked)->link_, kNoAttack);
}

TEST_F(DmgSweepTest, BodiesOfKindsZeroToTwoAndFourCountAndKindThreeNever) {
  // Every body overlaps the volume at its position; each owner is an object.
  const tl_int16 kinds[] = {0, 1, 2, 3, 4};
  std::vector<FakeField*> owners;
  for (tl_int32 i = 0; i < 5; ++i) {
    owners.push_back(MakeField(FieldInsBase::kKindObject, ObjHandle(10 + i)));
    AddBox(kinds[i], owners.back(), 10.0f * i, 0, 0, 0.3f, 0.3f, 0.3f);
    FixedAttack(attacker_, 10.0f * i, 0, 0);
  }
  man_->Update(kDt);
  std::set<FieldInsBase*> hit;
  for (const Call& c : field_.Named("ObjOnHit")) hit.insert(c.a);
  EXPECT_EQ(hit, (std::set<FieldInsBase*>{owners[0], owners[1], owners[2], owners[4]}));
}

TEST_F(DmgSweepTest, HitKindTwoTakesTheTrianglesFaceNormal) {
  AddFloorMesh(ZarnPhysIns::kOwnerMapHit, wallPart_, 0.0f, 5.0f);
  for (tl_int32 kind : {0, 2}) {
    SCOPED_TRACE(kind);
    chr_.calls.clear();
    AttackInfo info = FixedInfo();
    info.volumeShape = kind;
    const tl_uint32 h = man_->CreateAttack(info, 0.5f, attacker_, kNoAttack);
    man_->SetAttackMatrix(h, At34(0.3f, 2, 0.1f));
    man_->Update(kDt);
    man_->SetAttackMatrix(h, At34(0.3f, -1, 0.1f));
    man_->Update(kDt);
    const std::vector<Call> hits = chr_.Named("OnMapHit");
    ASSERT_EQ(hits.size(), 1u);
    if (kind == 2) {
      EXPECT_FLOAT_EQ(hits[0].hit.normal.x, 0.0f);
      EXPECT_NEAR(hits[0].hit.normal.y, -0.70710677f, 1e-6);
      EXPECT_FLOAT_EQ(hits[0].hit.normal.z, 0.0f);
    } else {
      EXPECT_NEAR(std::fabs(hits[0].hit.normal.y), 1.0f, 1e-4);
    }
    EXPECT_EQ(hits[0].hit.normal.w, 0.0f);
    man_->ReleaseAttackByHandle(h);
  }
}

TEST_F(DmgSweepTest, SweepContactsNearestFirstThenStartContacts) {
  FakeField* thrower = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  ChrIns* atStart = MakeChr(10);
  ChrIns* near = MakeChr(11);
  ChrIns* far = MakeChr(12);
  // Made far first, so the physics layer does not list them nearest first by chance.
  AddBox(ZarnPhysIns::kOwnerCharacter, far, 6, 0, 0, 0.3f, 0.3f, 0.3f);
  AddBox(ZarnPhysIns::kOwnerCharacter, near, 3, 0, 0, 0.3f, 0.3f, 0.3f);
  AddBox(ZarnPhysIns::kOwnerCharacter, atStart, 0, 0, 0, 0.3f, 0.3f, 0.3f);
  // The first frame touches the body at the start, which refuses hits for now.
  const tl_uint32 h = FixedAttack(thrower, 0, 0, 0);
  chr_.noHit.insert(atStart);
  man_->Update(kDt);
  EXPECT_TRUE(chr_.Named("OnHitRecord").empty());
  chr_.noHit.clear();
  man_->SetAttackMatrix(h, At34(8, 0, 0));
  man_->Update(kDt);
  std::vector<ChrIns*> order;
  for (const Call& c : chr_.Named("OnHitRecord")) order.push_back(static_cast<ChrIns*>(c.a));
  // From x = 0 to 8: near and far along the way, then the body touching the start.
  EXPECT_EQ(order, (std::vector<ChrIns*>{near, far, atStart}));
}

TEST_F(DmgSweepTest, TwoVolumesOfOneTreeHitAnEnemyOnce) {
  ChrIns* enemy = MakeChr(5);
  AddBox(ZarnPhysIns::kOwnerCharacter, enemy, 0, 0, 0, 0.5f, 0.5f, 0.5f);
  chr_.dmyPolys[attacker_][30] = {At(-0.3f, 0, 0), At(0.3f, 0, 0)};
  const tl_uint32 root = man_->CreateAttack(DmyPolyInfo(30), 0.4f, attacker_, kNoAttack);
  man_->Update(kDt);
  EXPECT_EQ(chr_.Named("OnHitRecord").size(), 1u);
  EXPECT_EQ(chr_.Named("AcceptsHit").size(), 1u);  // the second contact is dropped before
  DmgIns* r = man_->FindAttackByHandle(root);
  ASSERT_NE(r->child_, nullptr);
  ASSERT_NE(r->shared_, nullptr);
  ASSERT_NE(r->child_->shared_, nullptr);
  EXPECT_TRUE(r->shared_->Contains(ChrHandle(5)));
  EXPECT_TRUE(r->child_->shared_->Contains(ChrHandle(5)));
  EXPECT_TRUE(man_->HasAttackHitCharacter(root));
}

TEST_F(DmgSweepTest, ARefusedContactLeavesTheTargetHittableInTheSameFrame) {
  ChrIns* enemy = MakeChr(5);
  AddBox(ZarnPhysIns::kOwnerCharacter, enemy, 0, 0, 0, 0.5f, 0.5f, 0.5f);
  chr_.dmyPolys[attacker_][30] = {At(-0.3f, 0, 0), At(0.3f, 0, 0)};
  chr_.refusals = 1;
  man_->CreateAttack(DmyPolyInfo(30), 0.4f, attacker_, kNoAttack);
  man_->Update(kDt);
  EXPECT_EQ(chr_.Named("AcceptsHit").size(), 2u);
  EXPECT_EQ(chr_.Named("OnHitRecord").size(), 1u);
}

TEST_F(DmgSweepTest, AnAttackTouchingItsOwnerDoesNothing) {
  AddBox(ZarnPhysIns::kOwnerCharacter, attacker_, 0, 0, 0, 0.5f, 0.5f, 0.5f);
  const tl_uint32 h = FixedAttack(attacker_, 0, 0, 0);
  man_->Update(kDt);
  man_->Update(kDt);
  EXPECT_TRUE(chr_.calls.empty());
  EXPECT_GE(man_->FindAttackByHandle(h)->contactCount_, 1);
  EXPECT_FALSE(man_->HasAttackHitCharacter(h));
}

TEST_F(DmgSweepTest, ARecordWithAHoldTimeLetsTheTargetBeHitAgain) {
  FakeField* thrower = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  ChrIns* enemy = MakeChr(5);
  AddBox(ZarnPhysIns::kOwnerCharacter, enemy, 0, 0, 0, 0.5f, 0.5f, 0.5f);
  const tl_uint32 h = FixedAttack(thrower, 0, 0, 0);
  DmgHitRecordManImp* records = man_->GetHitRecordMan();
  DmgHitRecord* held = records->GetRecord(0.5f);
  man_->AttachHitRecords(h, held, nullptr);
  records->Release(held);  // the attack and the timed list hold it now
  std::vector<int> hitAt;
  for (int update = 1; update <= 6; ++update) {
    const size_t before = chr_.Named("OnHitRecord").size();
    man_->Update(kDt);
    if (chr_.Named("OnHitRecord").size() > before) hitAt.push_back(update);
  }
  EXPECT_EQ(hitAt, (std::vector<int>{1, 3, 5}));
  // Once the attack lets go, the timed list drops the record at its next pass.
  man_->ReleaseAttackByHandle(h);
  man_->Update(kDt);
  EXPECT_FALSE(records->IsTimed(held));
  EXPECT_EQ(records->GetPooledRecordsInUse(), 0);
}

}  // namespace dmgtest
