/*
 * Checks the controllers that keep a character's special effects in step with its rings, weapons,
 * armour, NPC row or behaviour ids. A controller records for each slot the source it last applied;
 * Init attaches what the sources name at the start, and Sync compares them again and removes or
 * adds the difference. An effect may be named by more than one slot, so the character is asked
 * whether any controller still claims it. For that a controller has to be entered in
 * Wearer::ctrls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;
using paramgen::RuleRow;

namespace equipctrltest {

constexpr float kDt = 1.0f / 30.0f;

// A character whose controllers answer whether an effect is still claimed.
class Wearer : public FakeOwner {
 public:
  // One controller that still claims the effect is enough to keep it; with none registered, every
  // effect counts as unclaimed.
  bool IsEffectUnclaimed(tl_int32 effectId) const override {
    for (const SpecialEffectEquipCtrl* c : ctrls) {
      if (!c->IsEffectUnclaimed(effectId)) return false;
    }
    return true;
  }
  const RuleEquipAssembly* GetEquipAssembly() const override { return &equipment; }
  // Counts list entries, so an effect that stacks as two entries gives 2.
  tl_int32 CountOf(tl_int32 id) const {
    tl_int32 n = 0;
    for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) n += e->effectId == id ? 1 : 0;
    return n;
  }

  // These pointers are not owned: the tests create the controllers after the Wearer, whose list
  // and equipment they use, so they are destroyed before it.
  std::vector<const SpecialEffectEquipCtrl*> ctrls;
  FakeEquipment equipment;
};

class EquipCtrlTest : public RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    // Category 10 is what lets 810 hold two entries at once, while 800 differs only in lacking it
    // and stays single. 830 and 831 share kind 43, which admits one active effect at a time.
    LoadRows({{800, SpEffectRow().Duration(-1.0f)},
              {810, SpEffectRow().Duration(-1.0f).Category(10)},
              {830, SpEffectRow().Duration(-1.0f).Kind(43)},
              {831, SpEffectRow().Duration(-1.0f).Kind(43)},
              {840, SpEffectRow().Duration(-1.0f)},
              {841, SpEffectRow().Duration(-1.0f)},
              {850, SpEffectRow().Duration(-1.0f)}});
    const auto& a = paramgen::EquipParamAccessoryType();
    // 1000 and 1001 name the same effect, as do 1002 and 1003. 1004 has another refType, so its
    // effectId is not read as an effect.
    LoadTable(a, {{1000, RuleRow(a).Set("refType", 2).Set("effectId", 800)},
                  {1001, RuleRow(a).Set("refType", 2).Set("effectId", 800)},
                  {1002, RuleRow(a).Set("refType", 2).Set("effectId", 810)},
                  {1003, RuleRow(a).Set("refType", 2).Set("effectId", 810)},
                  {1004, RuleRow(a).Set("refType", 1).Set("effectId", 810)}});
    const auto& w = paramgen::EquipParamWeaponType();
    LoadTable(w, {{100000, RuleRow(w).Set("effect0", 830)}, {200000, RuleRow(w).Set("effect1", 831)}});
    const auto& p = paramgen::EquipParamProtectorType();
    LoadTable(p, {{300000, RuleRow(p)}});
  }
};

TEST_F(EquipCtrlTest, RingsNamingOneEffect) {
  Wearer chr;
  RingEquipCtrl rings(&chr, &chr.list, &chr.equipment);
  chr.ctrls.push_back(&rings);
  chr.equipment.accessories[0] = 1000;
  chr.equipment.accessories[1] = 1001;
  ASSERT_TRUE(rings.InitTwo());
  EXPECT_EQ(1, chr.CountOf(800));
  EXPECT_TRUE(chr.applied.empty());  // attached quietly
  EXPECT_TRUE(chr.list.GetHead()->flags & SpecialEffectEntry::kHidden);
  chr.equipment.accessories[1] = -1;
  // Slot 0 still names 800, so taking off the second ring must not remove the entry; only the
  // slot's record goes back to -1.
  rings.Sync();
  EXPECT_EQ(1, chr.CountOf(800));
  EXPECT_EQ(-1, rings.GetAppliedSourceId(1));
  chr.equipment.accessories[0] = -1;
  // Now no slot claims the effect any more and the entry goes.
  rings.Sync();
  EXPECT_EQ(0, chr.CountOf(800));
  // A ring whose row names no effect changes nothing but is recorded.
  chr.equipment.accessories[0] = 1004;
  rings.Sync();
  EXPECT_EQ(1004, rings.GetAppliedSourceId(0));
  EXPECT_EQ(0, chr.list.GetCount());
}

TEST_F(EquipCtrlTest, StackingRingsKeepAnEntryEach) {
  Wearer chr;
  RingEquipCtrl rings(&chr, &chr.list, &chr.equipment);
  chr.ctrls.push_back(&rings);
  chr.equipment.accessories[0] = 1002;
  chr.equipment.accessories[1] = 1003;
  ASSERT_TRUE(rings.InitTwo());
  EXPECT_EQ(2, chr.CountOf(810));
  chr.equipment.accessories[0] = -1;
  rings.Sync();
  // Each ring owns its entry here, so removing one ring takes exactly one of the two.
  EXPECT_EQ(1, chr.CountOf(810));
  rings.Reapply();
  // Reapply replaces the entry instead of adding a second, which this stacking effect would have
  // allowed.
  EXPECT_EQ(1, chr.CountOf(810));
  EXPECT_EQ(1u, chr.applied.size());  // re-attached through the character
}

TEST_F(EquipCtrlTest, AWeaponSwapRemovesBeforeItAdds) {
  Wearer chr;
  WepEquipCtrl weapons(&chr, &chr.list, &chr.equipment);
  chr.ctrls.push_back(&weapons);
  chr.equipment.weapons[0] = 100000;
  ASSERT_TRUE(weapons.InitTwo());
  // The step makes the old effect active. Without an active kind 43 the new one would not be
  // refused, and a wrong order of removal would go unnoticed.
  chr.list.Update(kDt, false);
  ASSERT_TRUE(chr.list.HasActiveState(43));
  // Kind 43 refuses a second kind-43 effect while one is active: the new weapon's
  // effect lands only when the old one is gone first.
  chr.equipment.weapons[0] = 200000;
  weapons.Sync();
  EXPECT_EQ(0, chr.CountOf(830));
  EXPECT_EQ(1, chr.CountOf(831));
  ASSERT_EQ(3u, chr.applied.size());  // positions 0, 1, 2 of the new weapon
  // The new weapon has its effect at position 1; the empty position 0 is still passed on, as -1,
  // and not skipped.
  EXPECT_EQ(-1, chr.applied[0].id);
  EXPECT_EQ(831, chr.applied[1].id);
  EXPECT_EQ(200000, weapons.GetAppliedSourceId(0));
}

TEST_F(EquipCtrlTest, AProtectorWithoutEffectsIsStillRecorded) {
  Wearer chr;
  ProEquipCtrl protectors(&chr, &chr.list, &chr.equipment);
  chr.equipment.protectors[2] = 300000;
  ASSERT_TRUE(protectors.Init(5));
  EXPECT_EQ(300000, protectors.GetAppliedSourceId(2));
  EXPECT_EQ(0, chr.list.GetCount());
  // The recorded id equals the worn one, so nothing is applied again. Slot 5 lies outside the five
  // slots 0 to 4 and answers -1.
  protectors.Sync();
  EXPECT_TRUE(chr.applied.empty());
  EXPECT_EQ(-1, protectors.GetAppliedSourceId(5));
}

TEST_F(EquipCtrlTest, NpcControllerModes) {
  const auto& n = paramgen::NpcParamType();
  LoadTable(n, {{5, RuleRow(n).Set("singleEffect", 840).Set("effect0", 841).Set("effect7", 850)}});
  NpcParamRef npc;
  npc.Set(5);
  ASSERT_TRUE(npc.row);
  {
    Wearer chr;
    NPCSpEffectEquipCtrl single(&chr, &chr.list, &npc);
    ASSERT_TRUE(single.InitSingle());
    EXPECT_TRUE(single.IsSingleMode());
    EXPECT_EQ(1, single.GetSlotCount());
    // One slot exists, yet each index from 0 to 7 answers the single effect; 8 is the first one
    // out of range.
    for (tl_int32 slot = 0; slot < 8; ++slot) EXPECT_EQ(840, single.GetSlotSourceId(slot)) << slot;
    EXPECT_EQ(-1, single.GetSlotSourceId(8));
    EXPECT_EQ(1, chr.CountOf(840));
  }
  {
    Wearer chr;
    NPCSpEffectEquipCtrl eight(&chr, &chr.list, &npc);
    // This mode reads effect0 to effect7 and ignores singleEffect, so 840 is neither attached nor
    // claimed. The fresh Wearer keeps the entries of the first mode out of the counts.
    ASSERT_TRUE(eight.InitEight());
    EXPECT_EQ(1, chr.CountOf(841));
    EXPECT_EQ(1, chr.CountOf(850));
    EXPECT_EQ(0, chr.CountOf(840));
    EXPECT_FALSE(eight.IsEffectUnclaimed(850));
    EXPECT_TRUE(eight.IsEffectUnclaimed(840));
  }
  Wearer chr;
  // Without an NPC row both ways of starting fail and no slot is made.
  NPCSpEffectEquipCtrl none(&chr, &chr.list, nullptr);
  EXPECT_FALSE(none.InitSingle());
  EXPECT_FALSE(none.InitEight());
  EXPECT_EQ(0, none.GetSlotCount());
}

TEST_F(EquipCtrlTest, BehaviourIdsNameEffects) {
  const auto& b = paramgen::BehaviorParamType(false);
  // The byte value 2 is what turns refId into an effect id: 51 holds the same refId without it and
  // names none.
  LoadTable(b, {{50, RuleRow(b).Set("noAttack", 2).Set("refId", 850)}, {51, RuleRow(b).Set("refId", 850)}});
  Wearer chr;
  QwcSpEffectEquipCtrl qwc(&chr, &chr.list);
  EXPECT_EQ(850, qwc.GetEffectId(50));
  EXPECT_EQ(-1, qwc.GetEffectId(51));
  EXPECT_EQ(-1, qwc.GetEffectId(0));
  qwc.behaviorIds[1] = 50;
  ASSERT_TRUE(qwc.InitTwo());
  EXPECT_EQ(1, chr.CountOf(850));
  qwc.behaviorIds[1] = -1;
  // Clearing the id changes nothing until Sync compares it with the recorded one and removes the
  // effect.
  qwc.Sync();
  EXPECT_EQ(0, chr.CountOf(850));
}

// A heap that refuses every allocation.
class RefusingHeap : public TLKR::TLAllocator {
 public:
  tl_int32 GetHeapId() override { return 7; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0; }
  tl_uint32 GetSize() override { return 0; }
  tl_uint32 GetFreeBytes() override { return 0; }
  tl_uint32 GetLargestFreeBlock() override { return 0; }
  tl_uint32 CountBlocksInUse() override { return 0; }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  // The null returned here and by the other allocating calls is what makes the slot allocation
  // fail.
  void* Allocate(tl_size) override { return nullptr; }
  void* AllocateAligned(tl_size, tl_size) override { return nullptr; }
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void Free(void*) override {}
  void FreeAll() override {}
  void* BackAllocate(tl_size) override { return nullptr; }
  void* BackAllocateAligned(tl_size, tl_size) override { return nullptr; }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void*) override {}
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return false; }
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) override { return false; }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void*) override { return nullptr; }
  void FillBlock(void*, const void*, tl_uint32) override {}
};

TEST_F(EquipCtrlTest, AFailedAllocationLeavesNoSlots) {
  RefusingHeap heap;
  Wearer chr;
  chr.equipment.accessories[0] = 1000;
  RingEquipCtrl rings(&chr, &chr.list, &chr.equipment);
  // Has to come before InitTwo, which allocates the slots from this heap.
  rings.SetHeap(&heap);
  EXPECT_FALSE(rings.InitTwo());
  EXPECT_EQ(0, rings.GetSlotCount());
  EXPECT_EQ(0, chr.list.GetCount());
  // After the failed start there are no slots to compare, so the worn ring stays without effect.
  rings.Sync();
  EXPECT_EQ(0, chr.list.GetCount());
}

TEST_F(EquipCtrlTest, NothingWithoutAnOwnerOrList) {
  FakeEquipment equipment;
  equipment.accessories[0] = 1000;
  RingEquipCtrl rings(nullptr, nullptr, &equipment);
  // The slots themselves can be made, so this succeeds, but with no list to attach to nothing is
  // recorded as applied and no effect is claimed.
  ASSERT_TRUE(rings.InitTwo());
  EXPECT_EQ(-1, rings.GetAppliedSourceId(0));
  EXPECT_TRUE(rings.IsEffectUnclaimed(800));
  // These two calls have no result to compare; the test is that they return with neither an owner
  // nor a list.
  rings.Sync();
  rings.DetachAll(true);
}

}  // namespace equipctrltest
