// Target points: the lock-on site they hold by reference (copies, launch records,
// release and teardown), the site rule of the world position with its fall-back to the
// character's transform and aim offset, the locked target, spreading, and the targeting
// owner's answers.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/WorldChrSubMans.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/BossIns.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Combat/tests/BulletTestSupport.h"

namespace {

using namespace bullettest;
using dmgtest::ChrHandle;

// Heights, aim dummy polygons and sites by character.
class SiteLinks : public RecBulletLinks {
 public:
  // A character without an entry gives false and leaves *h untouched; the caller then falls back
  // on the share of the full height.
  bool GetAimDmyPolyHeight(ChrIns* chr, tl_float32* h) override {
    auto it = aim.find(chr);
    if (it == aim.end()) return false;
    *h = it->second;
    return true;
  }
  // Fixed at 2, so the fall-back aim height is 0.75 * 2 = 1.5 for any character.
  tl_float32 GetChrHeight(ChrIns*) override { return 2.0f; }
  // count comes first because indexing the map with an unknown character would add an entry for
  // it.
  ActPnt* GetChrLockSite(ChrIns* chr) override { return sites.count(chr) ? sites[chr] : nullptr; }
  tl_float32 Random() override { return next; }
  tl_uint32 AcquireTargetChr(BulletIns&, tl_float32) override { return found; }
  // The default handle stands for nobody found, so a waiting bullet keeps hovering until a test
  // sets another one.
  tl_uint32 found = 0xFFFFFFFFu;
  std::map<ChrIns*, tl_float32> aim;
  std::map<ChrIns*, ActPnt*> sites;
  tl_float32 next = 0.0f;
};

class TargetTest : public BulletTest {
 protected:
  void SetUp() override {
    // The base comes first, so that the links set on the next line replace its own and the bullet
    // manager exists for the tests.
    BulletTest::SetUp();
    SetBulletLinks(&sites_);
    points_ = ActPntManImp::Create();
    target_ = MakeChr(2);
    chr_.positions[target_] = MakeVec4(10, 0, 5, 1);
    site_ = points_->AddPoint(static_cast<tl_int32>(ChrHandle(2)));
    // The height of 1.7 differs from the fall-back of 1.5, so a result shows by its y which of the
    // two was used.
    site_->position = MakeVec4(10, 1.7f, 5, 1);
    site_->flags = ActPnt::kLockable;
    sites_.sites[target_] = site_;
  }
  void TearDown() override {
    // Bullets may still hold sites at this point. They let go before the points are destroyed and
    // the base ends the bullets.
    bullets_->DropTargetSites();
    ActPntManImp::Destroy();
    BulletTest::TearDown();
  }
  SiteLinks sites_;
  ActPntManImp* points_ = nullptr;
  ChrIns* target_ = nullptr;
  ActPnt* site_ = nullptr;
};

TEST_F(TargetTest, AnInvalidSiteFallsBackToTheCharacterAndItsAimOffset) {
  BulletTargetPoint p;
  // With true the point takes the site as well as the character; false, used for q below, fills in
  // only the handle and the offset.
  p.SetOnCharacter(ChrHandle(2), true);
  EXPECT_EQ(p.site, site_);
  EXPECT_EQ(p.noTarget, 0);
  EXPECT_FLOAT_EQ(p.offset.y, 1.5f) << "0.75 x the height without an aim dummy polygon";
  EXPECT_FLOAT_EQ(p.offset.w, 1.0f);
  Vec4 at = p.GetWorldPosition();
  EXPECT_FLOAT_EQ(at.y, 1.7f) << "the site while it is valid";
  // The point still refers to the site, but without kLockable it no longer counts. The result is
  // then (10, 0, 5) plus the offset of 1.5 in y.
  site_->flags = ActPnt::kFading;
  at = p.GetWorldPosition();
  EXPECT_FLOAT_EQ(at.x, 10.0f);
  EXPECT_FLOAT_EQ(at.y, 1.5f) << "the character's position and aim offset";
  EXPECT_FLOAT_EQ(at.z, 5.0f);
  site_->flags = ActPnt::kLockable;
  // p's own reference keeps the object alive, so its owner of -1 can still be read.
  points_->ReleasePoint(site_);  // the slot lets go: the owner is -1
  EXPECT_FLOAT_EQ(p.GetWorldPosition().y, 1.5f);
  sites_.aim[target_] = 1.2f;
  BulletTargetPoint q;
  q.SetOnCharacter(ChrHandle(2), false);
  EXPECT_EQ(q.site, nullptr);
  EXPECT_FLOAT_EQ(q.offset.y, 1.2f) << "the first aim dummy polygon's height";
}

TEST_F(TargetTest, EveryCopyHoldsTheSiteAndTheLastOneLetsItBeFreed) {
  EXPECT_EQ(site_->refCount, 1) << "the slot's own";
  {
    BulletTargetPoint p;
    p.SetOnTarget(MakeVec4(0, 0, 0, 0), ChrHandle(2), site_);
    BulletTargetPoint copy(p);
    BulletLaunchRecord record;
    record.target = p;
    BulletLaunchRecord record2(record);
    // The slot, p, copy, record.target and record2.target make five: copying a launch record
    // counts like copying the point itself.
    EXPECT_EQ(site_->refCount, 5);
    copy.Spread(1.0f);
    EXPECT_EQ(copy.site, nullptr) << "spreading drops the site";
    EXPECT_EQ(site_->refCount, 4);
    record2.target.SetNone();
    EXPECT_EQ(site_->refCount, 3);
  }
  // Leaving the block gives up the last two, p's and record.target's.
  EXPECT_EQ(site_->refCount, 1);
  // Released by its slot while a flying bullet aims at it: it outlives the slot until
  // the bullet goes.
  BulletLaunchRecord record;
  record.bulletId = -1;
  BulletIns* b = bullets_->CreateBullet(nullptr);
  ASSERT_NE(b, nullptr);
  BulletTargetPoint p;
  p.SetOnTarget(MakeVec4(0, 0, 0, 0), ChrHandle(2), site_);
  b->Launch(record, p, AlongX(0, 0, 0));
  // Without this the local point would hold the site as well, and the test could not tell that the
  // bullet alone keeps it.
  p.SetNone();
  points_->ReleasePoint(site_);
  // The slot's reference is gone, but this pass must leave the point in the list while the bullet
  // still counts.
  points_->Update();
  ASSERT_EQ(points_->GetHead(), site_) << "held by the bullet";
  bullets_->ReleaseBullet(b);
  points_->Update();
  EXPECT_EQ(points_->GetHead(), nullptr) << "freed once the bullet let go";
}

TEST_F(TargetTest, TheActionPointsGoAfterTheBulletsLetGoOfThem) {
  BulletIns* b = bullets_->CreateBullet(nullptr);
  ASSERT_NE(b, nullptr);
  BulletLaunchRecord record;
  record.target.SetOnTarget(MakeVec4(0, 0, 0, 0), ChrHandle(2), site_);
  b->Launch(record, record.target, AlongX(0, 0, 0));
  // Launch stored the target twice, in the bullet and in its launch record. Dropping the local one
  // leaves three references with the slot's.
  record.target.DropSite();
  EXPECT_EQ(site_->refCount, 3) << "the slot's, the bullet's target and its launch record's";
  // The world character manager's end: its sub-managers go while bullets still fly.
  const WorldChrSubManHooks* hooks = GetWorldChrSubManHooks();
  ASSERT_NE(hooks, nullptr);
  // The bullets have to give up their sites within this call, before the points are gone;
  // otherwise both stored targets would refer to freed points.
  hooks->destroy();
  EXPECT_EQ(ActPntManImp::GetInstance(), nullptr);
  EXPECT_EQ(b->target.site, nullptr);
  EXPECT_EQ(b->launch.target.site, nullptr);
  // The handle is kept, so the bullet can go on aiming at the character without its site.
  EXPECT_EQ(b->target.handle, ChrHandle(2)) << "the target itself stays";
}

TEST_F(TargetTest, SpreadScattersTheOffsetOverTheSquare) {
  BulletTargetPoint p;
  p.SetOnTarget(MakeVec4(1, 2, 3, 0), ChrHandle(2), nullptr);
  sites_.next = 0.75f;
  p.Spread(4.0f);
  // A random value of 0.75 lies 0.25 above the middle, and 0.25 * 4 = 1 is added to x and z.
  // Height is not scattered, so y stays 2. Over the full random range the shift runs from -2 to
  // +2.
  EXPECT_FLOAT_EQ(p.offset.x, 2.0f);
  EXPECT_FLOAT_EQ(p.offset.y, 2.0f);
  EXPECT_FLOAT_EQ(p.offset.z, 4.0f);
}

TEST_F(TargetTest, TheLockedTargetNeedsTheLockOnAndACharacterPoint) {
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  BulletTargetPoint p;
  p.SetOnTarget(MakeVec4(0, 0, 0, 0), ChrHandle(2), site_);
  p.SetOnLockedTarget();
  EXPECT_EQ(p.handle, 0xFFFFFFFFu) << "no locked node";
  EXPECT_EQ(p.site, nullptr);
  LockTgtNode* node = lock->AppendNode(site_);
  ASSERT_NE(node, nullptr);
  node->flags |= LockTgtNode::kCurrent;
  // The point is filled again because the call before emptied it; otherwise the next check would
  // pass even if nothing happened.
  p.SetOnTarget(MakeVec4(0, 0, 0, 0), ChrHandle(2), site_);
  p.SetOnLockedTarget();
  EXPECT_EQ(p.noTarget, 1) << "the lock is off";
  // On, but the site's owner is found through the world character manager, which this
  // fixture does not have: the point stays empty.
  lock->IsLockMode = true;
  p.SetOnLockedTarget();
  EXPECT_EQ(p.handle, 0xFFFFFFFFu);
  LockTgtManImp::Destroy();
}

TEST_F(TargetTest, TheTargetingOwnerAnswersForTheShooter) {
  LoadBullets({{10, Row().Set("life", 5).Set("startRadius", 0.4).Set("typeBits", 1).Set("thinkId", 7)}});
  ChrIns* shooter = MakeChr(1);
  BulletIns* b = Shoot(10, AlongX(1, 2, 3), ChrHandle(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->targetOwner.bullet, b);
  EXPECT_EQ(b->targetOwner.owner, ChrHandle(1));
  // The think id comes from the bullet's row, while the owner comes from the handle given at
  // launch.
  EXPECT_EQ(b->targetOwner.think.id, 7);
  EXPECT_EQ(b->targetOwner.words[0], -1);
  EXPECT_EQ(b->targetOwner.GetShooter(), shooter);
  EXPECT_FLOAT_EQ(b->targetOwner.GetSize(), 0.4f);
  EXPECT_FLOAT_EQ(b->targetOwner.GetPosition().x, 1.0f);
  // Only the launch record's owner is cleared. The answers for a missing shooter are team 0 and a
  // facing of +z, although the bullet itself was launched along x.
  b->launch.owner = 0xFFFFFFFFu;
  EXPECT_EQ(b->targetOwner.GetTeamType(), 0);
  const Vec4 f = b->targetOwner.GetFacing();
  EXPECT_FLOAT_EQ(f.z, 1.0f) << "+z without a shooter";
}

TEST_F(TargetTest, TheWaitStageAimsAtTheFoundCharacterAndItsSite) {
  LoadBullets({{10, Row().Set("life", 10).Set("typeBits", 1).Set("thinkId", 7).Set("nextId", 11)},
               {11, Row().Set("life", 10).Set("initialSpeed", 1).Set("maxSpeed", 5)}});
  MakeChr(1);
  BulletIns* b = Shoot(10, AlongX(0, 0, 0), ChrHandle(1));
  ASSERT_NE(b, nullptr);
  // 70 frames are about 2.3 s, past the 2 s wait, so the targeting has been asked and has found
  // nobody.
  for (int i = 0; i < 70; ++i) Frame();
  EXPECT_EQ(b->current, BulletIns::kWait) << "nothing found: it hovers";
  sites_.found = ChrHandle(2);
  Frame();
  // Two frames are needed: one finds the character, the next changes the stage.
  Frame();
  EXPECT_EQ(b->current, BulletIns::kFly);
  EXPECT_EQ(b->target.handle, ChrHandle(2));
  EXPECT_EQ(b->target.site, site_);
  // The shooter's end releases its hovering self-aiming bullets through the character
  // links.
  BulletIns* hover = Shoot(10, AlongX(0, 0, 0), ChrHandle(1));
  ASSERT_NE(hover, nullptr);
  // The row's life of 10 s is far from over, so it is this call and not the timer that ends the
  // bullet.
  GetChrUpdateLinks().ReleaseBulletsOfOwner(*static_cast<ChrIns*>(GetDmgFieldLinks().FindByHandle(ChrHandle(1))));
  EXPECT_FALSE(hover->IsInUse());
}

// ---- the boss interface

class TestBoss : public BossIns {
 public:
  // The overrides do nothing; they are there so that the class can be instantiated.
  void Update(tl_float32) override {}
  void DrawDebug() override {}
  tl_int32 GetHandle() const override { return 1; }
};

TEST(BossInsTest, TheDestructorRemovesItsDebugItem) {
  DbgMenuItemNode* root = NewDbgMenuStaticLabelNode(u"root");
  DbgMenuItem* item = AddDbgMenuStaticLabel(root, u"boss");
  ASSERT_EQ(root->GetChildCount(), 1u);
  {
    TestBoss boss;
    // The boss now refers to an item that hangs under root. Its destructor at the end of the block
    // must take the item out of the tree, or root would keep an entry for a boss that is gone.
    boss.SetDebugItem(item);
  }
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete root;
}

}  // namespace
