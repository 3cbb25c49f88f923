/*
 * Drives an effect manager through a recording adapter and compares the calls the adapter logs
 * with the state of the manager and its instances. A typical test gives the adapter a definition
 * for a resource key, makes instances from it and advances time in pairs of update and end of
 * update. Deletion has two stages: the instance is retired with a notice at once, and its memory
 * goes back 20 updates later or in a forced release. That gap is why tests can still read the
 * state and host of an instance they have just deleted. Teardown expects the adapter's live blocks
 * and records to be back at zero, so a leak in any test shows up there.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstanceBudget.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/RecordingAdapter.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using QFX::FXInstance;
using qfxtest::ManagerRecorder;

// Resources are identified by address, not by text: the adapter's load table and the manager both
// take a const void pointer.
const char kResourceA[16] = "effect a";
const char kResourceB[16] = "effect b";

// Fixture that owns the manager and the definitions; instances belong to the manager and go back
// through the adapter.
class Manager : public qfxtest::StartedLibrary {
 protected:
  void SetUp() override {
    qfxtest::StartedLibrary::SetUp();
    manager = new QFX::FXManager();
    // The tests lean on two of these numbers: a release delay of 20 updates and 10 groups, so
    // group index 10 is the first one out of range.
    ASSERT_TRUE(manager->Initialize(&adapter, heap.Get(), 20, 1000, 10, 20));
  }
  void TearDown() override {
    // A test may finalize and delete the manager itself, and then sets the pointer to null so that
    // this block is skipped.
    if (manager) {
      manager->Finalize();
      delete manager;
    }
    // Definitions go after the manager, because the manager works with these objects until it is
    // finalized.
    for (QFX::FXObjectType* d : definitions) delete d;
    // The counts can be checked here because Finalize has released whatever the test left alive or
    // retired.
    EXPECT_EQ(0, adapter.liveBlocks);
    EXPECT_EQ(0, adapter.liveRecords);
    qfxtest::StartedLibrary::TearDown();
  }

  // Creates a definition the fixture owns and makes it the adapter's load result for this address.
  // Local value i starts at 100 + i, so a test can tell from a value which slot it was read from:
  // slot 2 holds 102.
  QFX::FXObjectType* Define(const void* resource, tl_int32 localValues = 0) {
    QFX::FXObjectType* d = new QFX::FXObjectType();
    d->resourceKey = resource;
    if (localValues > 0) {
      d->localValues.Allocate(nullptr, localValues, 0);
      for (tl_int32 i = 0; i < localValues; ++i) {
        QFX::FXIntParamReal* v = new QFX::FXIntParamReal();
        v->value = 100 + i;
        d->localValues.params[i] = v;
      }
    }
    definitions.push_back(d);
    adapter.loads[resource].entry = d;
    return d;
  }

  // Shortens the manager's long argument list to what the tests vary. The defaults make an
  // unbudgeted, unattached root without a placement, and the last arguments pass no overrides.
  FXInstance* Make(const void* resource, FXInstance* parent = nullptr, bool budgeted = false,
                   const QFX::FXPosDir* placement = nullptr, tl_uint32 attach = 0, bool relPos = false,
                   bool relRot = false) {
    return manager->SetUpEffectInstance(resource, nullptr, placement, nullptr, parent, budgeted, 0, 0, relPos, relRot,
                                        attach, nullptr, nullptr, 0);
  }

  // Runs n complete updates. Tests that need to act inside an update call Update and EndUpdate
  // themselves.
  void Step(tl_int32 n = 1) {
    for (tl_int32 i = 0; i < n; ++i) {
      manager->Update(1.0f / 30.0f);
      manager->EndUpdate();
    }
  }

  // Hide, show and deletion notices are logged against the host, while a release is logged against
  // the instance pointer, so the subject passed to Count must match the slot.
  static const void* HostOf(FXInstance* i) { return i->GetHost(); }

  // Calls are looked up by slot number: 8 loads a resource and 9 gives it back, 11 releases an
  // instance, 14 reports its deletion, 16 hides, 17 shows, and 28 returns a draw record.
  ManagerRecorder adapter;
  QFX::FXManager* manager = nullptr;
  std::vector<QFX::FXObjectType*> definitions;
};

TEST_F(Manager, StateWordInsideAndOutsideAnUpdateAndVisibilityReasons) {
  Define(kResourceA);
  FXInstance* outside = Make(kResourceA);
  ASSERT_NE(nullptr, outside);
  // Every bit is set except bit 29: an instance made outside an update is not settled yet, but the
  // missing bit does not hide it.
  EXPECT_EQ(0xDFFFFFFFu, outside->GetState());
  EXPECT_TRUE(outside->IsShown());
  // An instance made outside an update waits in a list of new instances. The next update settles
  // it and empties the list, so the count is 0 below.
  EXPECT_EQ(1u, manager->GetNewInstanceCount());

  manager->Update(1.0f / 30.0f);
  EXPECT_EQ(0xFFFFFFFFu, outside->GetState());  // settled by the update
  // Between Update and EndUpdate a new instance starts settled, with all 32 bits set, and skips
  // the list.
  FXInstance* inside = Make(kResourceA);
  ASSERT_NE(nullptr, inside);
  EXPECT_EQ(0xFFFFFFFFu, inside->GetState());
  EXPECT_TRUE(inside->IsShown());
  EXPECT_EQ(0u, manager->GetNewInstanceCount());
  manager->EndUpdate();

  manager->HideInstance(inside, 5);
  EXPECT_FALSE(inside->IsShown());
  manager->HideInstance(inside, 5);  // already hidden for that reason: no second notice
  EXPECT_EQ(1, adapter.Count(16, HostOf(inside)));
  manager->ShowInstance(inside, 5);
  EXPECT_TRUE(inside->IsShown());
  EXPECT_EQ(1, adapter.Count(17, HostOf(inside)));

  const tl_uint32 before = inside->GetState();
  // The state has 32 bits, so 31 is the last valid index; an index of 32 must leave the word as it
  // was.
  inside->SetVisibilityBit(false, 32);
  EXPECT_EQ(before, inside->GetState());
  inside->SetVisibilityBit(false, FXInstance::kSettledBit);  // never hides
  EXPECT_TRUE(inside->IsShown());

  manager->DeleteInstance(inside);
  EXPECT_FALSE(inside->IsShown());  // retirement clears the alive bit...
  EXPECT_EQ(1, adapter.Count(16, HostOf(inside)));  // ...without a hide notice
  manager->HideInstance(inside, 3);  // dead: nothing
  EXPECT_EQ(1, adapter.Count(16, HostOf(inside)));
}

// A hide or show request covers the whole tree, but the budget counts the budgeted root alone: 1
// shown with two instances alive.
TEST_F(Manager, HidingATreeVisitsChildrenFirstAndCountsBudgetedVisibility) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA, nullptr, true);
  FXInstance* child = Make(kResourceA, root);
  ASSERT_NE(nullptr, child);
  QFX::FXInstanceBudget* group = manager->GetGroup(0);
  ASSERT_NE(nullptr, group);
  EXPECT_EQ(1u, group->GetShownCount());
  adapter.calls.clear();
  manager->HideInstance(root, 7);
  // The log was cleared just before, so a size of 2 also proves that hiding makes no adapter calls
  // beyond one notice per instance.
  ASSERT_EQ(2u, adapter.calls.size());
  EXPECT_EQ(HostOf(child), adapter.calls[0].subject);
  EXPECT_EQ(HostOf(root), adapter.calls[1].subject);
  EXPECT_EQ(0u, group->GetShownCount());
  manager->ShowInstance(root, 7);
  EXPECT_EQ(1u, group->GetShownCount());
  QFX::FXInstanceBudgetStats stats;
  manager->GetGroupStatistics(0, &stats);
  EXPECT_EQ(0, stats.group);
  EXPECT_EQ(1u, stats.shown);
  EXPECT_EQ(0u, stats.hidden);
  EXPECT_EQ(1.0f, stats.fraction);
  manager->GetGroupStatistics(10, &stats);  // the group count is 10
  // An index out of range still fills the structure, with -1 for the group and all ones for the
  // count, so a caller can tell it from an empty group.
  EXPECT_EQ(-1, stats.group);
  EXPECT_EQ(0xFFFFFFFFu, stats.shown);
}

// The delay runs separately for each instance from its own deletion. With the first deleted at
// update d and the second at d + 3, they are released at d + 20 and d + 23.
TEST_F(Manager, RetiredInstancesAreReleasedAfterTheDelay) {
  Define(kResourceA);
  Step(25);  // a quiet period
  FXInstance* first = Make(kResourceA);
  FXInstance* second = Make(kResourceA);
  Step(2);
  const tl_int32 deletedAt = adapter.update;
  manager->DeleteInstance(first);
  // The deletion notice comes at once, inside DeleteInstance, and not with the later release.
  EXPECT_EQ(1, adapter.Count(14, first->GetHost()));
  Step(3);
  manager->DeleteInstance(second);
  EXPECT_EQ(2, manager->CountRetired());
  // 3 + 16 steps reach d + 19, one update short of the release; the single step after it lands
  // exactly on d + 20.
  Step(16);
  EXPECT_EQ(0, adapter.Count(11, first));
  Step(1);
  EXPECT_EQ(deletedAt + 20, adapter.UpdateOf(11, first));
  EXPECT_EQ(0, adapter.Count(11, second));
  Step(3);
  EXPECT_EQ(deletedAt + 23, adapter.UpdateOf(11, second));
  EXPECT_EQ(0, manager->CountRetired());
}

// QueueDelete claims the instance and returns true for the call that wins the claim. The instance
// stays alive until an update drains the queue.
TEST_F(Manager, QueuedDeletionHappensOnceInTheNextUpdate) {
  Define(kResourceA);
  FXInstance* a = Make(kResourceA);
  ASSERT_NE(nullptr, a);
  EXPECT_TRUE(manager->QueueDelete(a));
  EXPECT_FALSE(manager->QueueDelete(a));
  // The claim was already taken by the first QueueDelete, so claiming directly fails as well.
  EXPECT_FALSE(a->TryClaimPendingDelete());
  EXPECT_TRUE(a->IsAlive());
  Step();
  EXPECT_TRUE(a->IsDead());
  EXPECT_EQ(1, adapter.Count(14, a->GetHost()));
  // More than the 20 updates of delay, so a second release would show up in the count too.
  Step(25);
  EXPECT_EQ(1, adapter.Count(11, a));
}

// The walk reaches all descendants, not just direct children. The grandchild must die too,
// although deleting a child by itself would hand it on to the root.
TEST_F(Manager, QueueDeleteChildrenQueuesDescendantsButNotTheInstance) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA);
  FXInstance* child = Make(kResourceA, root);
  FXInstance* grandchild = Make(kResourceA, child);
  manager->QueueDeleteChildren(root);
  Step();
  EXPECT_TRUE(root->IsAlive());
  EXPECT_TRUE(child->IsDead());
  EXPECT_TRUE(grandchild->IsDead());
  EXPECT_EQ(0, root->GetChildCount());
}

// Four threads each try all 64 instances, 256 calls in total, and exactly 64 may be accepted: one
// claim per instance, whichever thread gets there first.
TEST_F(Manager, QueueDeleteFromManyThreadsDeletesEachInstanceOnce) {
  Define(kResourceA);
  std::vector<FXInstance*> instances;
  for (int i = 0; i < 64; ++i) instances.push_back(Make(kResourceA));
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (FXInstance* instance : instances) {
        if (manager->QueueDelete(instance)) ++accepted;
      }
    });
  }
  // The update may drain while the others still queue.
  Step();
  // The threads must finish before the second step, which deletes whatever was queued after the
  // first one drained. Two steps are far below the delay of 20, so the instances are still
  // allocated when their state is read.
  for (std::thread& t : threads) t.join();
  Step();
  EXPECT_EQ(64, accepted.load());
  for (FXInstance* instance : instances) {
    EXPECT_TRUE(instance->IsDead());
    EXPECT_EQ(1, adapter.Count(14, instance->GetHost()));
  }
}

#ifndef NDEBUG
// The check exists in debug builds, hence the NDEBUG guard around it. The text is read after the
// join, so the two threads never touch the string at once.
TEST_F(Manager, OnlyTheOwningThreadUpdatesInDebugBuilds) {
  std::string text;
  std::thread other([&] { text = gwtest::PanicText([&] { manager->Update(0.0f); }); });
  other.join();
  EXPECT_EQ("FXManager used outside the thread that runs its update", text);
  // The check fires before the update reaches the adapter, so no call is logged in slot 1.
  EXPECT_EQ(0, adapter.Count(1));
}

// Queuing the children walks the child lists, which the owner changes as it adds and
// releases children: only the owner may do it, and another thread's call queues nothing.
TEST_F(Manager, OnlyTheOwningThreadQueuesChildrenInDebugBuilds) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA);
  FXInstance* child = Make(kResourceA, root);
  std::string text;
  std::thread other([&] { text = gwtest::PanicText([&] { manager->QueueDeleteChildren(root); }); });
  other.join();
  EXPECT_EQ("FXManager used outside the thread that runs its update", text);
  // This step would delete anything the refused call had queued, so a living child proves that the
  // queue stayed empty.
  Step();
  EXPECT_TRUE(child->IsAlive());
  EXPECT_EQ(1, root->GetChildCount());
  // A single instance may still be queued from anywhere.
  std::thread queuer([&] { EXPECT_TRUE(manager->QueueDelete(child)); });
  queuer.join();
  Step();
  EXPECT_TRUE(child->IsDead());
}
#endif

// A failed load is handled by the adapter's retry flag. Without retry the manager registers a
// placeholder and later requests fail without asking the adapter again; with retry nothing is
// registered and the next request loads anew.
TEST_F(Manager, ResourceLoadFailuresWithAndWithoutRetry) {
  adapter.loads[kResourceA].retry = false;  // fails, do not try again
  EXPECT_EQ(nullptr, Make(kResourceA));
  EXPECT_EQ(nullptr, Make(kResourceA));
  EXPECT_EQ(1, adapter.Count(8, kResourceA));
  EXPECT_TRUE(manager->IsResourceRegistered(kResourceA));  // the placeholder

  adapter.loads[kResourceB].retry = true;
  EXPECT_EQ(nullptr, Make(kResourceB));
  EXPECT_FALSE(manager->IsResourceRegistered(kResourceB));
  // Now the load succeeds, and the adapter sees its second call for this resource.
  Define(kResourceB);
  EXPECT_NE(nullptr, Make(kResourceB));
  EXPECT_EQ(2, adapter.Count(8, kResourceB));

  // Unregistering the placeholder forgets the failure.
  manager->UnregisterResource(kResourceA);
  EXPECT_FALSE(manager->IsResourceRegistered(kResourceA));
  EXPECT_EQ(0, adapter.Count(9, kResourceA));  // a placeholder is not the adapter's
}

// The keys are the addresses of the rows in one array, which rise with the index. A table sorted
// by address must therefore hold block[i] at position i, whatever the order of registration.
TEST_F(Manager, ResourceTableStaysSortedAndCountsUses) {
  static const char block[8][8] = {};
  // Register out of order; every lookup still finds its entry.
  const int order[8] = {5, 1, 7, 3, 0, 6, 2, 4};
  for (int i : order) {
    Define(block[i]);
    ASSERT_TRUE(manager->RegisterResource(block[i]));
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(i, manager->FindResourceIterator(block[i])) << i;
  FXInstance* a = Make(block[3]);
  FXInstance* b = Make(block[3]);
  // The use count is asked for by table position, and block[3] sits at position 3. Deleting an
  // instance lowers the count at once, without waiting for its release.
  EXPECT_EQ(2u, manager->GetResourceUseCount(3));
  EXPECT_TRUE(manager->IsResourceReferenced(block[3]));
  manager->DeleteInstance(a);
  EXPECT_EQ(1u, manager->GetResourceUseCount(3));
  // Seven of the eight resources have no live instance and go; block[3] stays because b still uses
  // it.
  manager->ReleaseUnreferencedResources();
  EXPECT_EQ(1, manager->GetResourceCount());
  // Registering the used resource again deletes its instances first.
  ASSERT_TRUE(manager->RegisterResource(block[3]));
  EXPECT_TRUE(b->IsDead());
  EXPECT_FALSE(manager->IsResourceReferenced(block[3]));
}

// Reads and writes outside the range must be harmless: a read gives 0, null or false, and a write
// is dropped.
TEST_F(Manager, UserSlotsFloatSlotsAndRangeChecks) {
  EXPECT_EQ(7, manager->SetUserSlot(7, 1234));
  EXPECT_EQ(1234u, manager->GetUserSlot(7));
  // The index comes back even when nothing is stored, so the return value does not tell a caller
  // whether the write happened.
  EXPECT_EQ(50, manager->SetUserSlot(50, 99));  // outside: stored nowhere
  EXPECT_EQ(0u, manager->GetUserSlot(50));
  EXPECT_EQ(0u, manager->GetUserSlot(-1));

  tl_float32 v = 5.0f;
  // Reading an unset slot returns false and also overwrites the output with 0, so the old 5 does
  // not survive.
  EXPECT_FALSE(manager->GetFloatSlot(0, &v));
  EXPECT_EQ(0.0f, v);
  manager->SetFloatSlot(3, 1.5f);
  EXPECT_TRUE(manager->GetFloatSlot(3, &v));
  EXPECT_EQ(1.5f, v);
  EXPECT_FALSE(manager->GetFloatSlot(2, &v));  // below a set slot: unset
  manager->SetFloatSlot(2, std::numeric_limits<tl_float32>::quiet_NaN());
  EXPECT_TRUE(manager->GetFloatSlot(2, &v));  // a NaN is a value
  EXPECT_TRUE(std::isnan(v));
  // This one number marks a slot as unset. Storing it clears the slot again, so it cannot be kept
  // as an ordinary value, whereas a NaN can.
  manager->SetFloatSlot(2, 2143289344.0f);
  EXPECT_FALSE(manager->GetFloatSlot(2, &v));

  Define(kResourceA);
  FXInstance* root = Make(kResourceA);
  FXInstance* child = Make(kResourceA, root);
  EXPECT_EQ(child, root->GetChildAt(0));
  EXPECT_EQ(nullptr, root->GetChildAt(1));
  EXPECT_EQ(nullptr, root->GetChildAt(-1));
  EXPECT_EQ(nullptr, manager->GetGroup(11));
}

// ReleaseMemory skips the delay, but does nothing while any root is alive. Here a stays retired
// until b is deleted too.
TEST_F(Manager, ReleaseMemoryWaitsForTheLastRoot) {
  Define(kResourceA);
  FXInstance* a = Make(kResourceA);
  FXInstance* b = Make(kResourceA);
  manager->DeleteInstance(a);
  manager->ReleaseMemory();  // b is alive
  EXPECT_EQ(1, manager->CountRetired());
  EXPECT_EQ(0, adapter.Count(11, a));
  manager->DeleteInstance(b);
  manager->QueueDelete(b);  // queued after its deletion: must not outlive the release
  manager->ReleaseMemory();
  EXPECT_EQ(0, manager->CountRetired());
  EXPECT_EQ(1, adapter.Count(11, a));
  EXPECT_EQ(1, adapter.Count(11, b));
  // Both instances were made outside an update and so were on the new-instance list. If the
  // release left a pointer in that list or in the queue, this update would touch freed memory.
  Step();  // neither the new-instance list nor the queue still names them
  EXPECT_EQ(0, adapter.liveBlocks);
}

// Deleting an unbudgeted root does not delete its children: they take its place in the root list
// of the shared record, in their old order c1, c2, c3.
TEST_F(Manager, DeletingARootKeepsItsChildrenAsRootsOfTheSameRecord) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA);
  FXInstance* c1 = Make(kResourceA, root);
  FXInstance* c2 = Make(kResourceA, root);
  FXInstance* c3 = Make(kResourceA, root);
  QFX::FXInstanceGroup* record = root->GetDrawRecord();
  EXPECT_EQ(record, c2->GetDrawRecord());
  // One reference each for the root and its three children.
  EXPECT_EQ(4, record->referenceCount);
  manager->DeleteInstance(root);
  EXPECT_TRUE(c1->IsAlive());
  EXPECT_EQ(c1, record->firstRoot);
  EXPECT_EQ(c3, record->lastRoot);
  EXPECT_EQ(nullptr, c2->GetParent());
  // The flag lets later code notice that c2 lost its parent although it was never moved itself.
  EXPECT_TRUE(c2->GetParentChanged());
  // Middle and last of the root list.
  manager->DeleteInstance(c2);
  EXPECT_EQ(c3, c1->GetNextSibling());
  EXPECT_EQ(c3, record->lastRoot);
  // Removing the last root must move lastRoot back to c1, or the record would still point at a
  // retired instance.
  manager->DeleteInstance(c3);
  EXPECT_EQ(c1, record->lastRoot);
  EXPECT_EQ(manager->GetFirstRootRecord(), record);
  manager->DeleteInstance(c1);
  // Without roots the record leaves the manager's list, but its retired instances still refer to
  // it, so it is returned only once the last of them is released.
  EXPECT_EQ(nullptr, manager->GetFirstRootRecord());
  // The record goes back to the adapter with the last release.
  EXPECT_EQ(0, adapter.Count(28, record));
  Step(25);
  EXPECT_EQ(1, adapter.Count(28, record));
}

// The child's children move up one level, so the root still has one child afterwards, now leaf
// instead of mid.
TEST_F(Manager, DeletingAChildHandsItsChildrenToItsParent) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA);
  FXInstance* mid = Make(kResourceA, root);
  FXInstance* leaf = Make(kResourceA, mid);
  manager->DeleteInstance(mid);
  EXPECT_EQ(root, leaf->GetParent());
  EXPECT_EQ(leaf, root->GetChildAt(0));
  EXPECT_EQ(1, root->GetChildCount());
}

// A budgeted root takes its tree along when it is deleted, unlike an unbudgeted one, whose
// children live on as roots.
TEST_F(Manager, DeletingABudgetedRootDeletesItsChildrenFirst) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA, nullptr, true);
  FXInstance* child = Make(kResourceA, root);
  EXPECT_TRUE(root->IsBudgeted());
  EXPECT_EQ(1u, manager->GetGroup(0)->GetRegisteredCount());
  adapter.calls.clear();
  manager->DeleteInstance(root);
  ASSERT_EQ(2, adapter.Count(14));
  // The first logged call concerns the child, which shows that the tree is deleted from the bottom
  // up.
  EXPECT_EQ(child->GetHost(), adapter.calls[0].subject);
  EXPECT_TRUE(child->IsDead());
  EXPECT_EQ(0u, manager->GetGroup(0)->GetRegisteredCount());
}

// A child made with the budget flag does not register separately under a budgeted root: the count
// stays 1 with two such instances. Deleting the child must not give up the place that belongs to
// the root.
TEST_F(Manager, ABudgetedChildLeavesItsRootsBudgetPlace) {
  Define(kResourceA);
  FXInstance* root = Make(kResourceA, nullptr, true);
  FXInstance* child = Make(kResourceA, root, true);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(1u, manager->GetGroup(0)->GetRegisteredCount());
  manager->DeleteInstance(child);
  EXPECT_EQ(1u, manager->GetGroup(0)->GetRegisteredCount());
  EXPECT_EQ(1u, manager->GetGroup(0)->GetShownCount());
  manager->DeleteInstance(root);
  EXPECT_EQ(0u, manager->GetGroup(0)->GetRegisteredCount());
}

// A request that fails halfway must undo what it has done, so that no instance, record or use
// count is left behind.
TEST_F(Manager, FailuresOfAllocationDrawRecordAndAttachments) {
  QFX::FXObjectType* d = Define(kResourceA);
  adapter.failAllocation = true;
  EXPECT_EQ(nullptr, Make(kResourceA));
  adapter.failAllocation = false;
  adapter.failDrawRecord = true;
  EXPECT_EQ(nullptr, Make(kResourceA));
  // The instance was allocated before the draw record failed, so it is released straight away and
  // not retired.
  EXPECT_EQ(1, adapter.Count(11));  // the allocated instance went back
  adapter.failDrawRecord = false;
  EXPECT_EQ(0u, manager->GetResourceUseCount(0));
  // A definition with a group index past the groups admits nothing.
  d->groupIndex = 50;
  EXPECT_EQ(nullptr, Make(kResourceA));
  d->groupIndex = 0;
  // Live instances of a dead parent are not made.
  FXInstance* root = Make(kResourceA);
  manager->DeleteInstance(root);
  EXPECT_EQ(nullptr, Make(kResourceA, root));
}

// Up to two local values are stored within the instance and more go in an array of their own. Both
// layouts must give the same results when read by index.
TEST_F(Manager, LocalValuesLiveInPlaceOrOnTheInstanceHeap) {
  static const char two[4] = "two";
  static const char three[6] = "three";
  Define(two, 2);
  Define(three, 3);
  FXInstance* a = Make(two);
  FXInstance* b = Make(three);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  ASSERT_EQ(2, a->GetAttachmentCount());
  ASSERT_EQ(3, b->GetAttachmentCount());
  // Index 1 holds 100 + 1 and, in the next line, index 2 holds 100 + 2, which shows that each
  // instance received its definition's values in order.
  EXPECT_EQ(101, static_cast<QFX::FXIntParam*>(a->FindParam(3, 1))->GetValue(a));
  EXPECT_EQ(102, static_cast<QFX::FXIntParam*>(b->FindParam(3, 2))->GetValue(b));
  // Three values have indices 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(nullptr, b->FindParam(3, 3));
  EXPECT_EQ(nullptr, b->FindParam(1, 0));  // no options
  EXPECT_EQ(nullptr, b->FindParam(4, 0));
  // One or two values lie inside the instance, three in an array of their own.
  auto inside = [](FXInstance* i, QFX::FXParam* p) {
    const auto* at = reinterpret_cast<const tl_uint8*>(p);
    const auto* start = reinterpret_cast<const tl_uint8*>(i);
    return at >= start && at < start + sizeof(FXInstance);
  };
  EXPECT_TRUE(inside(a, a->GetAttachment(1)));
  EXPECT_FALSE(inside(b, b->GetAttachment(0)));
  manager->DeleteInstance(b);
  manager->DeleteInstance(a);
  manager->ReleaseMemory();
  // Zero blocks means that the separate array of b was freed as well as the two instances.
  EXPECT_EQ(0, adapter.liveBlocks);
}

// Shows how the attach and relative flags decide whether a placement is read as local or as world.
// The parent stands at x = 10 with no rotation, so each expected value is a plain sum or
// difference.
TEST_F(Manager, PlacementBecomesLocalAndWorldTransforms) {
  Define(kResourceA);
  QFX::FXPosDir at = {};
  at.position = {10.0f, 0.0f, 0.0f, 0.0f};
  at.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
  FXInstance* root = Make(kResourceA, nullptr, false, &at);
  ASSERT_NE(nullptr, root);
  // The translation is in the last column of the matrix, so m[0][3] is x and m[2][3] is z.
  EXPECT_EQ(10.0f, root->GetWorldMatrix().m[0][3]);

  QFX::FXPosDir offset = {};
  offset.position = {1.0f, 2.0f, 3.0f, 0.0f};
  offset.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
  // Attached, both relative: the placement is the local transform, the world adds the parent.
  FXInstance* relative = Make(kResourceA, root, false, &offset, 1, true, true);
  EXPECT_EQ(1.0f, relative->GetLocalTransform().position.x);
  // 10 from the parent plus 1 from the offset; z is 0 + 3.
  EXPECT_EQ(11.0f, relative->GetWorldMatrix().m[0][3]);
  EXPECT_EQ(3.0f, relative->GetWorldMatrix().m[2][3]);
  // Attached, world placement: the local transform is relative to the parent.
  QFX::FXPosDir world = offset;
  world.position.x = 11.0f;
  FXInstance* worldPlaced = Make(kResourceA, root, false, &world, 1, false, false);
  // The placement gives x = 11 in the world, so relative to the parent at 10 the local x is 1.
  EXPECT_EQ(1.0f, worldPlaced->GetLocalTransform().position.x);
  EXPECT_EQ(11.0f, worldPlaced->GetWorldMatrix().m[0][3]);
  // Attached without a placement: the parent's matrix.
  FXInstance* none = Make(kResourceA, root, false, nullptr, 1, false, false);
  EXPECT_EQ(10.0f, none->GetWorldMatrix().m[0][3]);
  // Not attached, relative position: placed from the parent, then independent.
  FXInstance* loose = Make(kResourceA, root, false, &offset, 0, true, false);
  // The parent's position is added once, 10 + 1, and the result is kept as the local transform.
  // Local and world then agree because there is no attachment.
  EXPECT_EQ(11.0f, loose->GetLocalTransform().position.x);
  EXPECT_EQ(11.0f, loose->GetWorldMatrix().m[0][3]);
}

TEST_F(Manager, OverridesAndHandlers) {
  Define(kResourceA);
  // Keys and values are parallel arrays, and the final argument of the call gives their shared
  // length.
  const tl_int32 keys[2] = {4, 9};
  const tl_float32 values[2] = {0.5f, 2.5f};
  FXInstance* a = manager->SetUpEffectInstance(kResourceA, nullptr, nullptr, nullptr, nullptr, false, 0, 0, false,
                                               false, 0, keys, values, 2);
  ASSERT_NE(nullptr, a);
  QFX::FXInstanceGroup* record = a->GetDrawRecord();
  ASSERT_EQ(2, record->overrideCount);
  EXPECT_EQ(2.5f, record->overrides[1].value);
  // Setting an override replaces the value of a key given at creation. Key 5 was not among them,
  // so that call returns false and adds nothing.
  EXPECT_TRUE(manager->SetInstanceOverride(a, 4, 7.0f));
  EXPECT_EQ(7.0f, record->overrides[0].value);
  EXPECT_FALSE(manager->SetInstanceOverride(a, 5, 1.0f));

  struct Handler : QFX::FXHandlerBase {
    Handler(int id, bool take, std::vector<int>* log) : FXHandlerBase(nullptr, nullptr), id(id), take(take), log(log) {}
    bool Handle(const void*, FXInstance*, QFX::FXParamSet*) override {
      log->push_back(id);
      return take;
    }
    int id;
    bool take;
    std::vector<int>* log;
  };
  std::vector<int> log;
  Handler h1(1, false, &log), h2(2, true, &log), h3(3, true, &log);
  // Position -1 appends and any other value here is an insertion index, so inserting h2 at 1 gives
  // the order h1, h2, h3.
  manager->AddHandler(&h1, -1);
  manager->AddHandler(&h3, -1);
  manager->AddHandler(&h2, 1);  // before h3
  // Handlers are asked in order until one returns true. h1 declines and h2 takes the call, so h3
  // never runs and the log ends at 2.
  EXPECT_TRUE(manager->DispatchToHandlers(a, nullptr, nullptr));
  EXPECT_EQ((std::vector<int>{1, 2}), log);
}

// Deleting by resource must search whole trees and not just roots: b2 uses B but hangs under a
// root made from A, which has to survive.
TEST_F(Manager, FinalizeReleasesEverythingAndDeleteInstancesOfResource) {
  Define(kResourceA);
  Define(kResourceB);
  FXInstance* a = Make(kResourceA);
  FXInstance* b = Make(kResourceB);
  FXInstance* b2 = Make(kResourceB, a);  // a B child under an A root
  FXInstance* a2 = Make(kResourceA);
  manager->DeleteInstancesOfResource(kResourceB);
  EXPECT_TRUE(a->IsAlive());
  EXPECT_TRUE(a2->IsAlive());
  EXPECT_TRUE(b->IsDead());
  EXPECT_TRUE(b2->IsDead());
  // a and a2 are still alive here, so Finalize has to release live instances as well as retired
  // ones, and then hand both resources back to the adapter.
  manager->Finalize();
  EXPECT_EQ(0, adapter.liveBlocks);
  EXPECT_EQ(0, manager->GetResourceCount());
  EXPECT_EQ(2, adapter.Count(9));
  delete manager;
  // Teardown checks this pointer, and would otherwise finalize and delete the manager a second
  // time.
  manager = nullptr;
}

}  // namespace
