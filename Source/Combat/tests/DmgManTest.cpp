// Attack handles, the pool and the overflow instances, attack trees and the creation
// paths from parameter rows.
#include "Source/Combat/tests/DmgTestSupport.h"
#include "Source/GameRule/RuleLinks.h"

namespace dmgtest {

using paramgen::RuleRow;

// Exercises the life of an attack from creation to the freeing of its instance, with handles as
// the only lasting reference. A handle holds the slot in its upper 16 bits and a generation in the
// lower 16; slot 128 stands for the overflow instances beyond the pool. Ending an attack stops it
// at once, but the instance stays findable until the next Update frees it. The later tests load
// parameter rows and create attacks through behaviour and attack ids, including the ownerless and
// anchored forms.
TEST_F(DmgTest, HandlesCarrySlotAndGeneration) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  const tl_uint32 a = FixedAttack(owner, 0, 50, 0);
  const tl_uint32 b = FixedAttack(owner, 0, 50, 0);
  EXPECT_EQ(a, 0x00000000u);
  // Slot 1, generation 0: 1 << 16.
  EXPECT_EQ(b, 0x00010000u);
  EXPECT_TRUE(man_->IsAttackActive(a));

  man_->EndAttackByHandle(a);
  EXPECT_NE(man_->FindAttackByHandle(a), nullptr);  // kept until the next update
  EXPECT_FALSE(man_->IsAttackActive(a));
  man_->Update(kDt);
  EXPECT_EQ(man_->FindAttackByHandle(a), nullptr);
  // Slot 0 is used again, but its generation is now 1, so the old handle 0x00000000 no longer
  // matches.
  EXPECT_EQ(FixedAttack(owner, 0, 50, 0), 0x00000001u);  // the freed slot, next generation
  EXPECT_EQ(man_->FindAttackByHandle(a), nullptr);
  EXPECT_TRUE(man_->IsAttackActive(b));
}

TEST_F(DmgTest, The129thAttackOverflowsAndIsFoundThroughTheActiveList) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  for (tl_int32 i = 0; i < DmgManImpl::kPoolSize; ++i) {
    ASSERT_EQ(FixedAttack(owner, 0, 50, 0), static_cast<tl_uint32>(i) << 16);
  }
  const tl_uint32 overflow = FixedAttack(owner, 0, 50, 0);
  // 0x0080 is 128, one past the last pooled slot, 127. All overflow attacks share it, so the lower
  // half alone tells them apart: 0, 1, 2 in order of creation.
  EXPECT_EQ(overflow, 0x00800000u);
  EXPECT_EQ(FixedAttack(owner, 0, 50, 0), 0x00800001u);
  DmgIns* ins = man_->FindAttackByHandle(overflow);
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->handle_, overflow);
  EXPECT_EQ(man_->CountActiveOverflow(), 2);

  // Released, the overflow instance is freed at the next update and its handle is gone.
  man_->ReleaseAttackByHandle(overflow);
  man_->Update(kDt);
  EXPECT_EQ(man_->FindAttackByHandle(overflow), nullptr);
  EXPECT_EQ(man_->CountActiveOverflow(), 1);
  EXPECT_EQ(FixedAttack(owner, 0, 50, 0), 0x00800002u);  // never reused before the wrap
}

TEST_F(DmgTest, InvalidAndStaleHandlesChangeNothing) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  const tl_uint32 live = FixedAttack(owner, 0, 50, 0);
  const tl_float32 rates[6] = {2, 2, 2, 2, 2, 2};
  // The live attack is slot 0, generation 0. 0x00000005 names its slot with the wrong generation;
  // 0x00810000 names slot 129, past the one used for overflow.
  for (tl_uint32 bad : {0x00810000u, 0xFFFF0000u, kNoAttack, 0x00000005u /* stale generation */,
                        0x00800000u /* no overflow instance */, 0x00050000u /* idle slot */}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(man_->FindAttackByHandle(bad), nullptr);
    EXPECT_EQ(man_->GetAttackInfo(bad), nullptr);
    man_->EndAttackByHandle(bad);
    man_->ReleaseAttackByHandle(bad);
    man_->SetAttackRates(bad, rates);
    man_->SetSweetWeak(bad, 1, 1, 3.0f);
    man_->SetAttackHitFlag(bad);
    EXPECT_FALSE(man_->GetAttackHitFlag(bad));
    // The valid handle comes first, so a link made in spite of the bad one would show up as a
    // child of the live attack below.
    EXPECT_FALSE(man_->LinkAttack(live, bad));
    EXPECT_FALSE(man_->IsAttackActive(bad));
  }
  DmgIns* ins = man_->FindAttackByHandle(live);
  ASSERT_NE(ins, nullptr);
  EXPECT_TRUE(ins->IsRunning());
  // The rates of 2 and the sweet value of 1 sent to bad handles must not have landed on the live
  // attack in slot 0.
  EXPECT_EQ(ins->rates_[0], 1.0f);
  EXPECT_EQ(ins->sweet_, 0);
  EXPECT_EQ(ins->child_, nullptr);
  EXPECT_EQ(man_->CountActivePooled(), 1);
}

TEST_F(DmgTest, OneInstancePerDummyPolygonUnderOneRoot) {
  ChrIns* owner = MakeChr(1);
  // Three positions under one id: the root takes index 0, its children 1 and 2.
  chr_.dmyPolys[owner][30] = {At(0, 50, 0), At(1, 50, 0), At(2, 50, 0)};
  const tl_uint32 root = man_->CreateAttack(DmyPolyInfo(30), 0.5f, owner, kNoAttack);
  DmgIns* r = man_->FindAttackByHandle(root);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->child_, nullptr);
  ASSERT_NE(r->child_->sibling_, nullptr);
  EXPECT_EQ(r->child_->sibling_->sibling_, nullptr);
  EXPECT_EQ(r->child_->dmyPolyIndex_, 1);
  EXPECT_EQ(r->child_->sibling_->dmyPolyIndex_, 2);
  // Handles are kept rather than pointers, because the children are looked up again after the
  // update and after the root has ended.
  const tl_uint32 children[2] = {r->child_->handle_, r->child_->sibling_->handle_};

  // Each instance follows its own dummy polygon.
  man_->Update(kDt);
  EXPECT_FLOAT_EQ(r->current_.x, 0.0f);
  EXPECT_FLOAT_EQ(man_->FindAttackByHandle(children[0])->current_.x, 1.0f);
  EXPECT_FLOAT_EQ(man_->FindAttackByHandle(children[1])->current_.x, 2.0f);

  // An owner without the dummy polygon gets nothing.
  EXPECT_EQ(man_->CreateAttack(DmyPolyInfo(31), 0.5f, owner, kNoAttack), kNoAttack);

  // Ending the root ends its children too; the next update then frees all three slots.
  man_->EndAttackByHandle(root);
  EXPECT_FALSE(man_->IsAttackActive(root));
  EXPECT_FALSE(man_->IsAttackActive(children[0]));
  EXPECT_FALSE(man_->IsAttackActive(children[1]));
  man_->Update(kDt);
  EXPECT_EQ(man_->CountActivePooled(), 0);
}

TEST_F(DmgTest, EndingAChildLeavesTheParentRunning) {
  ChrIns* owner = MakeChr(1);
  chr_.dmyPolys[owner][30] = {At(0, 50, 0), At(1, 50, 0), At(2, 50, 0)};
  const tl_uint32 root = man_->CreateAttack(DmyPolyInfo(30), 0.5f, owner, kNoAttack);
  DmgIns* r = man_->FindAttackByHandle(root);
  DmgIns* first = r->child_;
  DmgIns* second = first->sibling_;
  // Ending a child unlinks it at once: it loses its parent, and the root's child pointer moves on
  // to the sibling.
  man_->EndAttackByHandle(first->handle_);
  EXPECT_EQ(first->parent_, nullptr);
  EXPECT_EQ(r->child_, second);
  EXPECT_TRUE(r->IsRunning());
  EXPECT_TRUE(second->IsRunning());
  man_->Update(kDt);
  // The root and the second child remain; the ended first child was freed.
  EXPECT_EQ(man_->CountActivePooled(), 2);
}

TEST_F(DmgTest, TheAttackEndsWhenItsTimeRunsOut) {
  FakeField* owner = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  AttackInfo info = FixedInfo();
  info.startValue = 1.0f;
  const tl_uint32 h = man_->CreateAttack(info, 0.5f, owner, kNoAttack);
  for (int sweep = 1; sweep <= 3; ++sweep) {
    man_->Update(kDt);
    EXPECT_TRUE(man_->IsAttackActive(h)) << sweep;
  }
  man_->Update(kDt);  // the fourth sweep takes it to 0
  EXPECT_FALSE(man_->IsAttackActive(h));
  // Running out of time works like an explicit end: inactive in this update, freed only in the
  // next.
  EXPECT_NE(man_->FindAttackByHandle(h), nullptr);
  man_->Update(kDt);
  EXPECT_EQ(man_->FindAttackByHandle(h), nullptr);
  EXPECT_EQ(man_->CountActivePooled(), 0);
}

// Adds parameter tables to the base fixture. A behaviour row leads to an attack row by refId, and
// the attack row describes up to four volumes. The owner has the dummy polygons 7 and 8 that the
// usable volumes name.
class DmgRowTest : public DmgTest {
 protected:
  void SetUp() override {
    DmgTest::SetUp();
    // Attack 100: volume 0 unusable (radius 0), volume 1 on dummy polygon 7, volume 2
    // unusable, volume 3 on dummy polygon 8; byte 115 from the id.
    auto attack = [](float r0, int layer) {
      // A radius0 of 0 also sets the polygon to -1, which makes volume 0 unusable; any positive
      // radius puts it on polygon 7.
      return RuleRow(paramgen::AtkParamType(false))
          .Set("radius0", r0)
          .Set("dmyPolyA0", r0 > 0 ? 7 : -1)
          .Set("radius1", 0.3)
          .Set("dmyPolyA1", 7)
          .Set("radius3", 0.4)
          .Set("dmyPolyA3", 8)
          .Set("hitType3", 2)
          .Set("collisionLayer", layer);
    };
    LoadTable(paramgen::AtkParamType(false),
              {{100, attack(0, 0)}, {101, attack(0.2f, 1)}, {102, attack(0.2f, 2)}, {103, attack(0.2f, 7)}});
    // Row 500 is the good one, 501 names the same attack but is marked noAttack, and 502 points at
    // attack 999, which has no row. 503 is left out on purpose, as the missing behaviour row.
    LoadTable(paramgen::BehaviorParamType(false),
              {{500, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)},
               {501, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100).Set("noAttack", 1)},
               {502, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 999)}});
    owner_ = MakeChr(1);
    chr_.dmyPolys[owner_][7] = {At(0, 50, 0)};
    chr_.dmyPolys[owner_][8] = {At(0, 51, 0)};
  }
  AttackSource Source(tl_int32 attackId) {
    AttackSource s;
    s.attackId = attackId;
    s.attackKind = 0;
    return s;
  }
  ChrIns* owner_ = nullptr;
};

TEST_F(DmgRowTest, AnUnusableVolumeZeroStillMakesTheRootOfTheUsableVolumes) {
  // The root is built from volume 0 even though it has no radius and no polygon, so the usable
  // volumes still have one handle over them. The last argument becomes the remaining time.
  const tl_uint32 h = man_->CreateAttackFromSource(Source(100), owner_, 500, false, kNoAttack, 0, 3.0f);
  DmgIns* root = man_->FindAttackByHandle(h);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->info_.volumeRadius, 0.0f);
  EXPECT_EQ(root->info_.dummyPolys[0], -1);
  EXPECT_EQ(root->remaining_, 3.0f);
  ASSERT_NE(root->child_, nullptr);
  EXPECT_FLOAT_EQ(root->child_->info_.volumeRadius, 0.3f);
  EXPECT_EQ(root->child_->info_.dummyPolys[0], 7);
  ASSERT_NE(root->child_->sibling_, nullptr);  // volume 3 (volume 2 is skipped)
  // hitType3 of the row arrives as the shape of this child, which shows that it came from volume
  // 3.
  EXPECT_EQ(root->child_->sibling_->info_.volumeShape, 2);
  EXPECT_EQ(root->child_->sibling_->sibling_, nullptr);
  // A missing attack row creates nothing.
  EXPECT_EQ(man_->CreateAttackFromSource(Source(999), owner_, 500, false, kNoAttack, 0, 3.0f), kNoAttack);
}

TEST_F(DmgRowTest, ByteOneFifteenChoosesTheLayerOfTheVolume) {
  // Pairs of attack id and expected layer: a collisionLayer of 1 gives 24, 2 gives 25, and both 0
  // and the unlisted 7 fall back to 23.
  const std::pair<tl_int32, tl_uint32> cases[] = {{101, 24}, {102, 25}, {103, 23}, {100, 23}};
  for (const auto& [attack, layer] : cases) {
    SCOPED_TRACE(attack);
    const tl_uint32 h = man_->CreateAttackFromSource(Source(attack), owner_, 500, false, kNoAttack, 0, 3.0f);
    // The phantom's world and filter are read only after an update has run.
    man_->Update(kDt);
    DmgIns* ins = man_->FindAttackByHandle(h);
    ASSERT_NE(ins, nullptr);
    const hkpPhantom* kit = ins->phantom_->GetKitPhantom();
    ASSERT_NE(kit->getWorld(), nullptr);
    EXPECT_EQ(kit->getCollidable()->getCollisionFilterInfo(), layer);
    EXPECT_EQ(kit->getCollidable()->getQualityType(), 6);
    man_->ReleaseAttackByHandle(h);
  }
}

TEST_F(DmgRowTest, AnOwnerlessAttackNeverSurvivesTheNextUpdate) {
  const tl_uint32 h = man_->CreateOwnerlessAttack(500);
  ASSERT_NE(h, kNoAttack);
  const DmgIns* ins = man_->FindAttackByHandle(h);
  ASSERT_NE(ins, nullptr);
  // The owner field holds the same -1 value that stands for no attack.
  EXPECT_EQ(ins->owner_, kNoAttack);
  EXPECT_NE(ins->info_.flags0 & kAtkOwnerless, 0);
  man_->Update(kDt);
  EXPECT_EQ(man_->FindAttackByHandle(h), nullptr);
  // A behaviour row that names a bullet or no attack row makes none.
  EXPECT_EQ(man_->CreateOwnerlessAttack(501), kNoAttack);
  EXPECT_EQ(man_->CreateOwnerlessAttack(502), kNoAttack);
  EXPECT_EQ(man_->CreateOwnerlessAttack(503), kNoAttack);
}

TEST_F(DmgRowTest, AFailedAnchorEndsTheAttackAndAnswersMinusOne) {
  // No character or object with number 77 was made, so none of the three calls finds its anchor.
  EXPECT_EQ(man_->CreateBodyAttack(500, owner_, ChrHandle(77), MakeVec4(0, 1, 0, 0)), kNoAttack);
  EXPECT_EQ(man_->CreateAnchoredAttack(owner_, 500, ObjHandle(77), MakeVec4(0, 1, 0, 0)), kNoAttack);
  EXPECT_EQ(man_->ApplyOwnerlessAttack(500, ChrHandle(77), MakeVec4(0, 0, 0, 0)), kNoAttack);
  // Each failed call had already taken a slot before its anchor was looked up, so three are in use
  // although no handle was returned.
  EXPECT_EQ(man_->CountActivePooled(), 3);  // ended, freed at the next update
  man_->Update(kDt);
  EXPECT_EQ(man_->CountActivePooled(), 0);

  // Anchored on a living character, the body attack hits it at the next contact pass and ends.
  ChrIns* target = MakeChr(2);
  chr_.positions[target] = MakeVec4(3, 0, 0, 1);
  // The offset is added to the target's position: (3, 0, 0) and (0, 1, 0) give the hit at (3, 1,
  // 0).
  const tl_uint32 h = man_->CreateBodyAttack(500, owner_, ChrHandle(2), MakeVec4(0, 1, 0, 0));
  ASSERT_NE(h, kNoAttack);
  man_->Update(kDt);
  const std::vector<Call> hits = chr_.Named("OnHitRecord");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].a, target);
  EXPECT_FLOAT_EQ(hits[0].hit.position.x, 3.0f);
  EXPECT_FLOAT_EQ(hits[0].hit.position.y, 1.0f);
  // The body attack ends with its hit, although it was never ended by handle.
  EXPECT_FALSE(man_->IsAttackActive(h));

  // The ownerless form hands the hit over at once.
  const tl_uint32 direct = man_->ApplyOwnerlessAttack(500, ChrHandle(2), MakeVec4(0, 0, 0, 0));
  ASSERT_NE(direct, kNoAttack);
  EXPECT_EQ(chr_.Named("OnDirectHit").size(), 1u);
  EXPECT_FALSE(man_->IsAttackActive(direct));
}

// The character side of a special-effect list, by handle only.
class EffectTarget : public SpecialEffectOwner {
 public:
  // Handles are unsigned in the damage code but signed in this interface, hence the cast.
  explicit EffectTarget(tl_uint32 handle) : handle_(static_cast<tl_int32>(handle)) {}
  tl_int32 GetHandle() const override { return handle_; }
  tl_int32 GetEffectTargetIndex() const override { return 0; }
  tl_int32 GetChrType() const override { return 0; }
  tl_int32 GetRawTeamType() const override { return 0; }
  bool IsPlayer() const override { return false; }
  bool IsPlayerIdInReservedRange() const override { return false; }
  SpecialEffect* GetSpecialEffect() const override { return nullptr; }
  bool ApplySpecialEffect(tl_int32, SpecialEffectOwner*, tl_int32, tl_float32, tl_float32, tl_float32, bool) override {
    return false;
  }

 private:
  tl_int32 handle_;
};

TEST_F(DmgRowTest, TheEffectListsAttacksHitTheirCharacterDirectly) {
  ChrIns* target = MakeChr(2);
  EffectTarget owner(ChrHandle(2));
  RuleDamageLink* link = GetRuleDamageLink();
  ASSERT_NE(link, nullptr);
  // The effect list passes its owner and three offset values; the owner's handle leads to the
  // character made above. The middle value, 1.0, comes back as the hit's y.
  link->ApplyOwnerlessAttack(500, &owner, 0.0f, 1.0f, 0.0f);
  const std::vector<Call> hits = chr_.Named("OnDirectHit");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].a, target);
  // The attack has no owner, so code that receives a direct hit must accept a null attacker.
  EXPECT_EQ(hits[0].hit.attacker, nullptr);
  EXPECT_FLOAT_EQ(hits[0].hit.position.y, 1.0f);
  // Destroying the manager also withdraws the link, so users of GetRuleDamageLink have to expect
  // null. This comes last, after everything that needs the manager.
  DmgManImpl::Destroy();
  EXPECT_EQ(GetRuleDamageLink(), nullptr);
}

}  // namespace dmgtest
