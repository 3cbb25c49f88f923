// The bullet manager's pools, handles and lookups, the bullets' status flags over launch
// and release, and the push fields.
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Task/DamageManHooks.h"
#include "Source/Combat/tests/BulletTestSupport.h"

namespace bullettest {
namespace {

class BulletManTest : public BulletTest {};

TEST_F(BulletManTest, FirstEmitterAndBulletHandlesAndTheSharedLookup) {
  BulletLaunchRecord record;
  BulletEmitter* emitter = bullets_->AllocateEmitter(record);
  ASSERT_NE(emitter, nullptr);
  // An emitter handle holds its generation in bits 16 to 23 and its slot in the low byte. Both are
  // 0 for the first one.
  EXPECT_EQ(0xFF00FF00u, emitter->handle);
  EXPECT_EQ(emitter, bullets_->FindEmitter(0xFF00FF00u));
  BulletIns* b = bullets_->CreateBullet(emitter);
  ASSERT_NE(b, nullptr);
  // A bullet handle has kind 3 in the top four bits, then the serial from bit 16, the emitter
  // reference in bits 8 to 15 and the slot in the low byte.
  EXPECT_EQ(0x30000000u, b->GetUHandle());
  // CreateBullet itself enters the new handle in the emitter's list; no launch is needed for that.
  EXPECT_TRUE(emitter->HoldsBullet(0x30000000u));
  // Kind 3 of the shared field-instance lookup goes to the manager.
  EXPECT_EQ(static_cast<FieldInsBase*>(b), GetFieldInsByHandle(0x30000000));
  // The same slot with serial 1 finds nothing: the whole handle must match, not just the slot.
  EXPECT_EQ(nullptr, GetFieldInsByHandle(0x30010000));
  ASSERT_NE(nullptr, TLRF::TLRuntimeClass::FindByName(u"BulletIns"));
  EXPECT_EQ(b->GetRuntimeClass(), TLRF::TLRuntimeClass::FindByName(u"BulletIns"));
}

TEST_F(BulletManTest, AReleasedHandleFindsNothingThoughTheSlotIsReusedAtOnce) {
  BulletIns* b = bullets_->CreateBullet(nullptr);
  const tl_uint32 old = b->GetUHandle();
  EXPECT_EQ(0x3000FF00u, old);  // no emitter: reference 0xFF
  bullets_->ReleaseBullet(b);
  // The record is free for reuse after this update. It comes back with serial 1, so the old handle
  // 0x3000FF00 no longer matches it.
  bullets_->Update(kStep);
  BulletIns* again = bullets_->CreateBullet(nullptr);
  EXPECT_EQ(b, again);
  EXPECT_EQ(nullptr, bullets_->FindBullet(old));
  EXPECT_EQ(0x3001FF00u, again->GetUHandle());
  EXPECT_EQ(again, bullets_->FindBullet(again->GetUHandle()));
}

TEST_F(BulletManTest, BulletsBeyondThePoolThenRefusal) {
  std::vector<BulletIns*> made;
  for (int i = 0; i < 256; ++i) {
    BulletIns* b = bullets_->CreateBullet(nullptr);
    ASSERT_NE(b, nullptr) << i;
    made.push_back(b);
  }
  // The pool holds 128 bullets, so made[128] is the first from the heap. Heap bullets share the
  // slot byte 0xFE and differ by serial: made[128] has 0 and made[129] has 1.
  EXPECT_EQ(0xFEu, made[128]->GetUHandle() & 0xFF);
  EXPECT_EQ(0x3000FFFEu, made[128]->GetUHandle());  // serial 0
  EXPECT_EQ(0x3001FFFEu, made[129]->GetUHandle());
  EXPECT_EQ(made[129], bullets_->FindBullet(made[129]->GetUHandle()));
  EXPECT_EQ(nullptr, bullets_->FindBullet(0x3000FFFDu));
  // The limit is 256 bullets in all, 128 from the pool and 128 beyond it.
  EXPECT_EQ(nullptr, bullets_->CreateBullet(nullptr));
  // None was launched, so none is in use: the next update recycles them all, those
  // beyond the pool back to the heap.
  bullets_->Update(kStep);
  EXPECT_EQ(0, bullets_->GetBulletsBeyond());
  EXPECT_EQ(nullptr, bullets_->GetActiveBullets());
  EXPECT_NE(nullptr, bullets_->CreateBullet(nullptr));
}

TEST_F(BulletManTest, EmittersBeyondThePoolThenRefusal) {
  BulletLaunchRecord record;
  std::vector<BulletEmitter*> made;
  for (int i = 0; i < 256; ++i) {
    BulletEmitter* e = bullets_->AllocateEmitter(record);
    ASSERT_NE(e, nullptr) << i;
    made.push_back(e);
  }
  // The pool holds 64 emitters, so its last slot byte is 0x3F. Those beyond share the byte 0xFE
  // and are told apart by generation: made[69] is the sixth of them and gets 69 - 64 = 5.
  EXPECT_EQ(0xFF00FF3Fu, made[63]->handle);
  EXPECT_EQ(0xFF00FFFEu, made[64]->handle);
  EXPECT_EQ(0xFF05FFFEu, made[69]->handle);
  EXPECT_EQ(made[69], bullets_->FindEmitter(0xFF05FFFEu));
  // Generation 5 exists, but 0x7E is neither a pool slot nor the byte of the emitters beyond the
  // pool.
  EXPECT_EQ(nullptr, bullets_->FindEmitter(0xFF05FF7Eu));
  EXPECT_EQ(nullptr, bullets_->AllocateEmitter(record));
  // A released emitter's handle finds nothing.
  bullets_->ReleaseEmitter(made[3]->handle);
  EXPECT_EQ(nullptr, bullets_->FindEmitter(0xFF00FF03u));
  // The release moved the generation from 0 to 1. The lookup finds the record under its new handle
  // even though it is released, so a hit does not prove that the emitter is in use.
  EXPECT_EQ(made[3], bullets_->FindEmitter(0xFF01FF03u));
}

TEST_F(BulletManTest, ABulletLeavesItsEmittersListOnRelease) {
  BulletLaunchRecord record;
  std::vector<BulletEmitter*> emitters;
  for (int i = 0; i < 70; ++i) emitters.push_back(bullets_->AllocateEmitter(record));
  BulletEmitter* fifth = emitters[69];  // beyond the pool, generation 5
  ASSERT_EQ(5u, fifth->GetGeneration());
  BulletIns* a = bullets_->CreateBullet(fifth);
  BulletIns* b = bullets_->CreateBullet(emitters[64]);
  BulletIns* c = bullets_->CreateBullet(emitters[2]);
  // A pool emitter is referenced by its slot, 0x00 to 0x3F, and one beyond the pool by 0x40 plus
  // its generation. Generation 5 therefore gives 0x45, and emitters[64] with generation 0 gives
  // 0x40.
  EXPECT_EQ(0x45u, (a->GetUHandle() >> 8) & 0xFF);
  EXPECT_EQ(0x40u, (b->GetUHandle() >> 8) & 0xFF);
  EXPECT_EQ(0x02u, (c->GetUHandle() >> 8) & 0xFF);
  // Kept before the release, which resets the emitter reference to 0xFF and so changes the
  // bullet's own handle.
  const tl_uint32 ha = a->GetUHandle();
  bullets_->ReleaseBullet(a);
  EXPECT_EQ(0, fifth->count);
  EXPECT_FALSE(fifth->HoldsBullet(ha));
  EXPECT_EQ(1, emitters[64]->count);
  bullets_->ReleaseBullet(c);
  EXPECT_EQ(0, emitters[2]->count);
  EXPECT_EQ(0xFFu, (a->GetUHandle() >> 8) & 0xFF);
}

TEST_F(BulletManTest, AnUnkeptEmitterLivesWhileItHasBullets) {
  BulletLaunchRecord record;
  BulletEmitter* e = bullets_->AllocateEmitter(record);
  BulletIns* b = bullets_->CreateBullet(e);
  bullets_->Update(kStep);  // kept at creation
  bullets_->Update(kStep);  // not kept, one bullet
  EXPECT_EQ(e, bullets_->FindEmitter(0xFF00FF00u));
  bullets_->ReleaseBullet(b);
  bullets_->Update(kStep);
  EXPECT_EQ(nullptr, bullets_->FindEmitter(0xFF00FF00u));
  EXPECT_EQ(nullptr, bullets_->GetActiveEmitters());
}

TEST_F(BulletManTest, StatusFlagsOverConstructionLaunchAndRelease) {
  // A bullet that was never launched carries only bit 3.
  EXPECT_EQ(0x08, bullets_->GetPoolBullet(5)->flags);
  struct Case {
    tl_uint8 before;
    tl_uint8 afterLaunch;
    tl_uint8 afterRelease;
  };
  // Launch clears the top three bits, sets bit 0 and leaves bits 1 to 4 as they were: 0xFE becomes
  // 0x1E and then 0x1F, while 0xE0 becomes 0x00 and then 0x01.
  const Case cases[] = {{0x00, 0x01, 0x08}, {0xFE, 0x1F, 0x08}, {0xE0, 0x01, 0x08}, {0x16, 0x17, 0x08}};
  for (const Case& c : cases) {
    BulletIns* b = bullets_->CreateBullet(nullptr);
    b->flags = c.before;
    BulletLaunchRecord record;
    b->Launch(record, BulletTargetPoint(), AlongX(0, 0, 0));
    EXPECT_EQ(c.afterLaunch, b->flags) << int(c.before);
    b->flags = 0xF7;
    bullets_->ReleaseBullet(b);
    // Release works the other way round: it keeps the top three bits, clears the rest and sets bit
    // 3, so 0xF7 becomes 0xE0 and then 0xE8.
    EXPECT_EQ(0xE8, b->flags);
    b->flags = 0x17;
    b->ResetForRelease();
    EXPECT_EQ(c.afterRelease, b->flags);
  }
}

TEST_F(BulletManTest, OwnerReleaseTakesOnlyHoveringSelfAimingBullets) {
  // Row 10 both hovers (typeBits 1) and aims itself (thinkId 5), row 11 only hovers and row 12
  // does neither. A life of -1 keeps time from ending any of them.
  LoadBullets({{10, Row().Set("typeBits", 1).Set("life", -1).Set("thinkId", 5)},
               {11, Row().Set("typeBits", 1).Set("life", -1)},
               {12, Row().Set("life", -1)}});
  BulletIns* aiming = Shoot(10, AlongX(0, 0, 0), 0x10000001u);
  BulletIns* hovering = Shoot(11, AlongX(0, 0, 0), 0x10000001u);
  BulletIns* flying = Shoot(12, AlongX(0, 0, 0), 0x10000001u);
  // The same row as the released bullet but another owner, which shows that the owner has to match
  // as well.
  BulletIns* other = Shoot(10, AlongX(0, 0, 0), 0x10000002u);
  bullets_->ReleaseBulletsOfOwner(0x10000001u);
  EXPECT_FALSE(aiming->IsInUse());
  EXPECT_TRUE(hovering->IsInUse());
  EXPECT_TRUE(flying->IsInUse());
  EXPECT_TRUE(other->IsInUse());
}

TEST_F(BulletManTest, OwnerEffectRingsArePooledAndDroppedWithTheirTargets) {
  FakeField* object = MakeField(FieldInsBase::kKindObject, dmgtest::ObjHandle(1));
  const tl_uint32 kept = static_cast<tl_uint32>(object->GetHandle());
  BulletAttachRecord* first = bullets_->GetAttachRecord(kept);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, bullets_->GetAttachRecord(kept));
  // These 31 rings and the first one fill the pool of 32, so the next new target gets null. Asking
  // again for a known target returns its ring and takes no further one.
  for (tl_uint32 i = 1; i < 32; ++i) ASSERT_NE(nullptr, bullets_->GetAttachRecord(0x20000100u + i)) << i;
  EXPECT_EQ(nullptr, bullets_->GetAttachRecord(0x20000200u));
  // The vanished targets' rings (and one of a handle that names no field instance) go
  // back; the living target keeps its ring.
  bullets_->Update(kStep);
  EXPECT_EQ(first, bullets_->GetAttachRecord(kept));
  // Exactly 31 rings are free again after the update, because the living object still holds the
  // first.
  for (tl_uint32 i = 0; i < 31; ++i) ASSERT_NE(nullptr, bullets_->GetAttachRecord(0x40000000u + i)) << i;
  EXPECT_EQ(nullptr, bullets_->GetAttachRecord(0x40000100u));
  bullets_->Update(kStep);
  EXPECT_NE(nullptr, bullets_->GetAttachRecord(0x20000300u));
}

TEST_F(BulletManTest, LaunchRecordCopiesShareTheHitRecordByReference) {
  DmgHitRecordManImp* records = man_->GetHitRecordMan();
  const tl_int32 before = records->GetPooledRecordsInUse();
  {
    BulletLaunchRecord a;
    a.TakeHitRecord(records->GetRecord(0.0f));
    DmgHitRecord* shared = a.hitRecord;
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(1u, shared->GetRefCount());
    BulletLaunchRecord b(a);
    EXPECT_EQ(shared, b.hitRecord);
    EXPECT_EQ(2u, shared->GetRefCount());
    BulletLaunchRecord c;
    c.Assign(a);
    // Assigning a record to itself must leave the count as it is; the 3 below is a, b and c once
    // each.
    c.Assign(c);
    EXPECT_EQ(3u, shared->GetRefCount());
    // Taking over an empty record gives up the shared one: c holds null and the count falls to 2.
    c.Assign(BulletLaunchRecord());
    EXPECT_EQ(nullptr, c.hitRecord);
    EXPECT_EQ(2u, shared->GetRefCount());
    EXPECT_EQ(before + 1, records->GetPooledRecordsInUse());
  }
  // The end of the scope dropped the last references, a's and b's, and the hit record went back to
  // its pool.
  EXPECT_EQ(before, records->GetPooledRecordsInUse());
}

TEST_F(BulletManTest, TheGameFlowHooksReachTheManagers) {
  const BulletManHooks* hooks = GetBulletManHooks();
  ASSERT_NE(nullptr, hooks);
  LoadBullets({{7, Row().Set("life", -1).Set("initialSpeed", 3).Set("maxSpeed", 3)}});
  BulletIns* b = Shoot(7);
  hooks->update(kStep);
  hooks->update(kStep);
  // At speed 3 the two updates carry the bullet 0.1 along x, so the hook drives the same manager
  // the fixture holds.
  EXPECT_NEAR(0.1f, b->position.x, 1e-5f);
  // The world managers go together: the bullets first, then the damage manager.
  const DamageManHooks* world = GetDamageManHooks();
  ASSERT_NE(nullptr, world);
  world->destroy();
  EXPECT_EQ(nullptr, BulletManImpl::GetInstance());
  EXPECT_EQ(nullptr, DmgManImpl::GetInstance());
  // The shared lookup has to answer null for a bullet handle while no bullet manager exists.
  EXPECT_EQ(nullptr, GetFieldInsByHandle(0x30000000));
  world->create();
  ASSERT_NE(nullptr, BulletManImpl::GetInstance());
  ASSERT_NE(nullptr, DmgManImpl::GetInstance());
  // The fixture's pointers still name the destroyed managers, so they are fetched again before
  // anything else uses them.
  man_ = DmgManImpl::GetInstance();
  bullets_ = BulletManImpl::GetInstance();
}

using Lines = dbgmenutest::RecordingDraw;

TEST_F(BulletManTest, TheDebugPageListsLiveEmittersAndBullets) {
  EXPECT_EQ(nullptr, bullets_->GetDebugPage());  // made without a game manager
  LoadBullets({{7, Row().Set("life", 2.5f).Set("initialSpeed", 3)}});
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    // The second manager hangs its page under root. The inner scope destroys it before root is
    // deleted, and its destructor takes the page off again, which the child count of 0 confirms.
    BulletManImpl paged(root);
    ASSERT_NE(nullptr, paged.GetDebugPage());
    ASSERT_EQ(1u, root->GetChildCount());
    BulletLaunchRecord record;
    record.bulletId = 7;
    record.owner = 0x10000005u;
    BulletEmitter* e = paged.AllocateEmitter(record);
    BulletIns* b = paged.CreateBullet(e);
    b->Launch(record, BulletTargetPoint(), AlongX(0, 0, 0));
    ASSERT_NE(nullptr, e->debugItem);
    ASSERT_NE(nullptr, b->debugItem);
    Lines draw;
    e->debugItem->Draw(draw, 0);
    b->debugItem->Draw(draw, 0);
    ASSERT_EQ(2u, draw.lines.size());
    // The emitter's line shows the bullet id, the listed bullets, the owner and its own handle.
    EXPECT_EQ(u"HID:7, 弾数:[1/99] 親:[0x10000005] Handle:[ff00ff00]", draw.lines[0]);
    EXPECT_EQ(u"ID:7, 寿命:2.5, 速度:3.00, 状態:Fly, 総移動量:0.0", draw.lines[1]);
    tl_wchar usage[64];
    paged.FormatUsage(0, usage, 64);
    // Kind 0 counts bullets and kind 1 emitters, each first against the pool size and then against
    // the limit of 256.
    EXPECT_EQ(std::u16string(u"使用状況: [1/128][1/256]"), usage);
    paged.FormatUsage(1, usage, 64);
    EXPECT_EQ(std::u16string(u"使用状況: [1/64][1/256]"), usage);
    paged.ReleaseBullet(b);
    // A release also removes the debug entry, so the page holds no item for a record that is free.
    EXPECT_EQ(nullptr, b->debugItem);
    paged.ReleaseEmitter(e->handle);
    EXPECT_EQ(nullptr, e->debugItem);
  }
  EXPECT_EQ(0u, root->GetChildCount());
  delete root;
}

// ---- push fields

class BulletPushTest : public BulletTest {
 protected:
  void SetUp() override {
    BulletTest::SetUp();
    // 200: a still push field of kind 1, radius 2, with a shared record; 201: a bullet
    // whose speed limit (0) stops it every frame after its first.
    LoadBullets({{200, Row().Set("life", -1).Set("startRadius", 2).Set("flags155", 0x10).Set("typeBits", 5)},
                 {201, Row().Set("life", -1)}});
  }
  BulletIns* Field(tl_uint32 owner = 0x10000001u) {
    BulletIns* f = Shoot(200, AlongX(0, 0, 0), owner);
    // The field needs a hit record of its own, because that is where the bullets it has already
    // pushed are remembered.
    f->launch.TakeHitRecord(man_->GetHitRecordMan()->GetRecord(0.0f));
    return f;
  }
};

TEST_F(BulletPushTest, KindOnePushesOnceStopsAndKeepsTheOtherOnTheSurface) {
  BulletIns* field = Field();
  BulletIns* other = Shoot(201, AlongX(1, 0, 0), 0x10000002u);
  // A sideways speed that must vanish: the field's stop flag clears it before the push, so z ends
  // at 0.
  other->velocity = MakeVec4(0, 0, 7, 0);
  Frame();
  const BulletAttachEffect* node = bullets_->GetAttachEffects();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(field->GetUHandle(), node->bullet);
  EXPECT_FLOAT_EQ(50.0f, node->strength);
  // The offset lowers the push direction: (1, 0, 0) becomes (1, -0.5, 0) with length 1.118, and
  // strength 50 gives a velocity of about (44.7, -22.4, 0).
  EXPECT_FLOAT_EQ(-0.5f, node->offset);
  EXPECT_FLOAT_EQ(2.0f, node->range);
  EXPECT_EQ(1, node->stop);
  EXPECT_EQ(0, node->inUse);  // cleared after the pass
  // Stopped, then pushed along normalize((1, 0, 0) + (0, -0.5, 0)); put on the surface.
  const tl_float32 n = std::sqrt(1.25f);
  EXPECT_NEAR(50.0f / n, other->velocity.x, 1e-4f);
  EXPECT_NEAR(-25.0f / n, other->velocity.y, 1e-4f);
  EXPECT_NEAR(0.0f, other->velocity.z, 1e-6f);
  // The bullet stood 1 from the centre of a field of radius 2 and is moved out to the surface.
  EXPECT_NEAR(2.0f, other->position.x, 1e-5f);
  // This entry is what keeps the field from pushing the same bullet again in the next frame.
  EXPECT_TRUE(field->launch.hitRecord->Contains(other->GetUHandle()));

  // Inside again: kept on the surface, not pushed a second time (its own flight has
  // stopped it).
  other->position = MakeVec4(0.5f, 0, 0, 1);
  Frame();
  EXPECT_NEAR(2.0f, other->position.x, 1e-5f);
  EXPECT_FLOAT_EQ(0.0f, other->velocity.x);
  EXPECT_FLOAT_EQ(0.0f, other->velocity.y);
}

TEST_F(BulletPushTest, BulletsOfOneOwnerNeverPushEachOther) {
  Field(0x10000001u);
  BulletIns* same = Shoot(201, AlongX(1, 0, 0), 0x10000001u);
  Frame();
  // At distance 1 the bullet is well inside the radius of 2, so only the shared owner explains why
  // it stays.
  EXPECT_FLOAT_EQ(1.0f, same->position.x);
  EXPECT_FLOAT_EQ(0.0f, same->velocity.x);
}

TEST_F(BulletPushTest, TheAttachSystemSwitchRecordsButMovesNothing) {
  bullets_->attachSystemOff = 1;
  Field();
  BulletIns* other = Shoot(201, AlongX(1, 0, 0), 0x10000002u);
  Frame();
  // With the switch on the field still files its node; only the pass that moves the bullets is
  // left out.
  ASSERT_NE(bullets_->GetAttachEffects(), nullptr);
  EXPECT_FLOAT_EQ(1.0f, other->position.x);
  EXPECT_FLOAT_EQ(0.0f, other->velocity.x);
}

TEST_F(BulletManTest, KindThreeFieldsMoveOnlyBulletsThatAskForThem) {
  // The field kind sits in the upper half of flags155: 0x10 is kind 1 and 0x30 kind 3. Row 301
  // asks for such fields with the value 2 in flags156; row 302 does not.
  LoadBullets({{300, Row().Set("life", -1).Set("startRadius", 2).Set("flags155", 0x30).Set("typeBits", 5)},
               {301, Row().Set("life", -1).Set("flags156", 2)},
               {302, Row().Set("life", -1)}});
  BulletIns* field = Shoot(300, AlongX(0, 0, 0), 0x10000001u);
  field->launch.TakeHitRecord(man_->GetHitRecordMan()->GetRecord(0.0f));
  BulletIns* asks = Shoot(301, AlongX(1, 0, 0), 0x10000002u);
  // It has an owner of its own and stands 1 from the centre, just like the asking bullet, so the
  // missing flag is the only reason it is not moved.
  BulletIns* plain = Shoot(302, AlongX(0, 0, 1), 0x10000003u);
  Frame();
  EXPECT_NEAR(2.0f, asks->position.x, 1e-5f);
  EXPECT_FLOAT_EQ(1.0f, plain->position.z);
}

}  // namespace
}  // namespace bullettest
