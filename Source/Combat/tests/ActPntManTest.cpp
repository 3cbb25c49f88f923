// The action-point list: pool and heap records, references held by the lock-on, the
// sweep that frees released points, and the owner lookup.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Combat/ActPntManImp.h"

namespace {

using namespace NS_ZARN;

bool Listed(const ActPntManImp& man, const ActPnt* p) {
  for (ActPnt* q = man.GetHead(); q; q = q->next)
    if (q == p) return true;
  return false;
}

TEST(ActPntMan, PoolFirstThenHeapAndBackToHeap) {
  ActPntManImp man;
  std::vector<ActPnt*> points;
  for (tl_int32 i = 0; i < 65; ++i) {
    ActPnt* p = man.AddPoint(0x10000000 | i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->refCount, 1);
    EXPECT_EQ(p->flags, 0);
    EXPECT_EQ(p->position.w, 1.0f);
    points.push_back(p);
  }
  for (tl_int32 i = 0; i < 64; ++i) EXPECT_TRUE(man.IsPoolRecord(points[i]));
  ActPnt* heap = points[64];
  EXPECT_FALSE(man.IsPoolRecord(heap));
  EXPECT_EQ(man.CountPoints(), 65);
  // List order is creation order, and the serials follow it.
  tl_int32 i = 0;
  for (ActPnt* q = man.GetHead(); q; q = q->next, ++i) {
    EXPECT_EQ(q, points[i]);
    if (i) {
      EXPECT_GT(q->serial, points[i - 1]->serial);
    }
  }

  // Releasing the heap point and one pool point: both go; the pool record is reused first.
  man.ReleasePoint(heap);
  man.ReleasePoint(points[10]);
  EXPECT_EQ(heap->owner, -1);
  man.Update();
  EXPECT_EQ(man.CountPoints(), 63);
  EXPECT_FALSE(Listed(man, points[10]));
  ActPnt* again = man.AddPoint(0x10000001);
  EXPECT_EQ(again, points[10]);
  ActPnt* fromHeap = man.AddPoint(0x10000002);
  EXPECT_FALSE(man.IsPoolRecord(fromHeap));
  // Order of the survivors is kept, new points at the tail.
  EXPECT_EQ(man.GetHead(), points[0]);
  for (ActPnt* q = man.GetHead(); q; q = q->next)
    if (!q->next) {
      EXPECT_EQ(q, fromHeap);
    }
}

TEST(ActPntMan, LockReferenceKeepsReleasedPointUntilDropped) {
  ActPntManImp man;
  ActPnt* held = man.AddPoint(0x10000005);
  ActPnt* alone = man.AddPoint(0x10000006);
  ActPntManImp::AddRef(held);  // a lock-on node
  man.ReleasePoint(held);
  man.ReleasePoint(alone);
  man.Update();  // the same frame: the unheld one goes, the held one stays
  EXPECT_TRUE(Listed(man, held));
  EXPECT_FALSE(Listed(man, alone));
  EXPECT_EQ(held->owner, -1);
  EXPECT_EQ(held->GetOwnerChr(), nullptr);
  man.Update();
  EXPECT_TRUE(Listed(man, held));
  ActPntManImp::Unref(held);  // the node goes
  man.Update();
  EXPECT_EQ(man.CountPoints(), 0);
}

TEST(ActPntMan, OwnerLookupNeedsCharacterHandle) {
  ActPntManImp man;
  // No world character manager, a non-character kind and a negative handle: no character.
  for (tl_int32 handle : {0x10000001, 0x20000001, -1, static_cast<tl_int32>(0x90000001u)}) {
    ActPnt* p = man.AddPoint(handle);
    EXPECT_EQ(p->GetOwnerChr(), nullptr) << handle;
  }
}

TEST(ActPntMan, SingletonCreateDestroy) {
  EXPECT_EQ(ActPntManImp::GetInstance(), nullptr);
  ActPntManImp* man = ActPntManImp::Create();
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(ActPntManImp::Create(), man);
  // Heap points listed at teardown are freed with the manager.
  for (tl_int32 i = 0; i < 70; ++i) man->AddPoint(0x10000000);
  ActPntManImp::Destroy();
  EXPECT_EQ(ActPntManImp::GetInstance(), nullptr);
}

// The characters' slots make and release their points through the manager once the
// combat family is linked.
TEST(ActPntMan, TheSlotsPointsComeFromTheManager) {
  ChrAttachLinks& slots = GetChrAttachLinks();
  EXPECT_EQ(slots.AllocActPnt(0x10000001), nullptr) << "no manager";
  ActPntManImp* man = ActPntManImp::Create();
  ActPnt* p = slots.AllocActPnt(0x10000001);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(Listed(*man, p));
  EXPECT_EQ(p->refCount, 1);
  const tl_float32 life = ActPntLifeTime;
  ActPntLifeTime = 1.5f;
  EXPECT_FLOAT_EQ(slots.GetActPntLifeTime(), 1.5f);
  ActPntLifeTime = life;
  slots.ReleaseActPnt(p);
  man->Update();
  EXPECT_EQ(man->GetHead(), nullptr) << "released by its slot alone: freed in the same update";
  ActPntManImp::Destroy();
}

}  // namespace
