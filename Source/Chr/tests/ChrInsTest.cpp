// The character core: its entry, identity and initial values, the manipulator factory,
// Init, the floor block, the table of operations and destruction through the runtime
// classes.
#include <gtest/gtest.h>

#include <cstring>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Havok/ChrInsProxyListener.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"

namespace chrtest {

TEST(ChrIns, WithoutAnEntryItMakesItsOwnAndAGivenEntryStaysTheCallers) {
  EnemyIns* own = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  ASSERT_NE(own->ownedEntry, nullptr);
  EXPECT_EQ(own->entry, own->ownedEntry);
  EXPECT_EQ(own->entry->chr, own);
  EXPECT_EQ(own->entry->specialEffect, own->GetSpecialEffect());
  TLDelete(own);  // the sanitizers report the entry if it stayed

  WorldChrEntry given;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(&given, nullptr, 0x10000000, u"c0000", 0, nullptr, -1, -1);
  EXPECT_EQ(chr->ownedEntry, nullptr);
  EXPECT_EQ(chr->entry, &given);
  EXPECT_EQ(given.chr, chr);
  TLDelete(chr);
  EXPECT_EQ(given.specialEffect, nullptr);
}

TEST(ChrIns, ModelIdAndInitialValues) {
  struct Case {
    const tl_wchar* name;
    tl_int32 id;
  };
  const Case cases[] = {{u"c2300", 2300}, {u"c0000", 0}, {u"c5370", 5370}, {u"c12", -1}};
  for (const Case& c : cases) EXPECT_EQ(ModelIdFromName(c.name), c.id);

  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 42, nullptr, -1, 9);
  EXPECT_EQ(chr.modelId, 2300);
  EXPECT_EQ(chr.createValue, 42);
  EXPECT_EQ(chr.chrType, 5);
  EXPECT_EQ(chr.teamType, 6);  // CHR_TYPE 5 without NPC parameters
  EXPECT_EQ(chr.netSyncId, 9);
  EXPECT_EQ(chr.blockIndex, -1);  // not placed
  EXPECT_EQ(chr.charaInitId, -1);
  EXPECT_EQ(chr.stateFlags2, 0x80);
  EXPECT_EQ(chr.stateFlags5, 0x02);
  EXPECT_EQ(chr.hp, 1);
  EXPECT_EQ(chr.maxStamina, 0);  // the NPC row's, 0 without one
  EXPECT_FLOAT_EQ(chr.frameDt, -1.0f);
  for (const ChrAttackSlot& s : chr.attackSlots) EXPECT_EQ(s.handle, -1);
  ASSERT_NE(chr.animTable, nullptr);
  EXPECT_EQ(chr.animTable->holdMode, 1);
  EXPECT_EQ(chr.animTable->baseAnimIds[0], 48);
  EXPECT_EQ(chr.animTable->baseAnimIds[1], 23);
  ASSERT_NE(chr.eventCommand, nullptr);
  EXPECT_FLOAT_EQ(chr.eventCommand->remainingTime, -0.1f);
  EXPECT_EQ(chr.eventCommand->eventIndex, -1);
  ASSERT_NE(chr.navPosition, nullptr);
  EXPECT_EQ(chr.navPosition->owner, nullptr);
  EXPECT_EQ(chr.navPosition->ownerIndex, -1);
  EXPECT_EQ(chr.navPosition->chr, &chr);
  EXPECT_EQ(chr.navPosition->node, -1);
  ASSERT_NE(chr.backup, nullptr);
  EXPECT_EQ(chr.backup->eventTarget, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(chr.backup->eventRequests[3], -1.0f);
  EXPECT_EQ(chr.GetKind(), FieldInsBase::kKindChr);
  EXPECT_EQ(chr.GetHandleKind(), 1);
  EXPECT_FALSE(chr.IsResourceReady());  // no resource record yet

  PlayerIns player(&entry, nullptr, 0x10000000, 0, nullptr, -1, -1);
  EXPECT_TRUE(player.modelName == TLTX::TLString(u"c0000"));
  EXPECT_EQ(player.createValue, 0);
  EXPECT_EQ(player.teamType, 1);
  EXPECT_TRUE(player.IsPlayerIns());
  EXPECT_EQ(player.Query3(), 1);
  EXPECT_EQ(player.GetBehaviorParamKind(), 1);
  EXPECT_FALSE(player.IsLocalPlayer());  // no manager
  EXPECT_TRUE(player.IsRemotePlayer());
}

TEST(ChrIns, TheProxyListenerNamesTheCharacterAndLeavesWithIt) {
  ZarnHavokManImp physics(nullptr);  // the kit's memory
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  chr.proxyListener = chr.CreateProxyListener();
  ASSERT_NE(chr.proxyListener, nullptr);
  EXPECT_EQ(chr.proxyListener->GetCharacter(), &chr);
  chr.LeaveWorld();
  EXPECT_EQ(chr.proxyListener, nullptr);
  chr.proxyListener = chr.CreateProxyListener();  // released by the destructor too
}

TEST(ChrIns, TheManipulatorFactory) {
  FakeCtrlLinks ctrl;
  SetChrCtrlLinks(&ctrl);
  WorldChrEntry entry;
  // A character without NPC parameters (an enemy always has its reference).
  ChrIns chr(&entry, nullptr, 0x10000000, u"c2300", 5, 0, nullptr, -1, -1, 0);
  // What the gate hands out belongs to the caller.
  auto made = [](ChrManipulator* m) {
    const bool ok = m != nullptr;
    if (m) TLDelete(m);
    return ok;
  };
  EXPECT_EQ(chr.CreateManipulator(nullptr, 4), nullptr);
  EXPECT_EQ(ctrl.manipulators, 0);
  // Without an enemy part and without NPC parameters the AI kind has nothing to drive.
  EXPECT_EQ(chr.CreateManipulator(nullptr, 6), nullptr);
  EXPECT_EQ(ctrl.manipulators, 0);
  EXPECT_TRUE(made(chr.CreateManipulator(nullptr, 1)));
  EXPECT_EQ(ctrl.lastKind, 1);
  // Kind 7, like every number not listed, is a pad manipulator.
  for (tl_int32 kind : {7, -1, 100}) {
    ctrl.lastKind = -1;
    EXPECT_TRUE(made(chr.CreateManipulator(nullptr, kind)));
    EXPECT_EQ(ctrl.lastKind, 1) << kind;
  }
  for (tl_int32 kind : {2, 3, 5}) {
    EXPECT_TRUE(made(chr.CreateManipulator(nullptr, kind)));
    EXPECT_EQ(ctrl.lastKind, kind);
  }
  // Kind 0 is the base class itself, made here: no input, kind 0, not network-driven.
  const tl_int32 asked = ctrl.manipulators;
  ChrManipulator* base = chr.CreateManipulator(nullptr, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(ctrl.manipulators, asked);
  EXPECT_EQ(base->GetKind(), 0);
  EXPECT_FALSE(base->IsNetworkDriven());
  TLDelete(base);
  SetChrCtrlLinks(nullptr);
  // Without a gate the pad form is the game's own pad manipulator.
  ChrManipulator* pad = chr.CreateManipulator(nullptr, 1);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetKind(), ChrManipulator::kKindPad);
  TLDelete(pad);
}

TEST(ChrIns, InitOfANonPlayerLeavesHpOneAndTheResistancesAtTheirLimits) {
  WorldChrEntry entry;
  ChrIns chr(&entry, nullptr, 0x10000000, u"c2300", 5, 0, nullptr, -1, -1, 0);
  chr.resistMax[0] = 30;
  chr.resistMax[2] = -4;
  chr.Init();
  ASSERT_NE(chr.equipEffectCtrl, nullptr);
  EXPECT_EQ(chr.equipEffectCtrl->GetSlotCount(), 2);
  EXPECT_EQ(chr.npcEquipEffectCtrl, nullptr);  // no NPC parameters
  EXPECT_EQ(chr.hp, 1);
  EXPECT_EQ(chr.maxHp, 1);
  EXPECT_EQ(chr.resist[0], 30);
  EXPECT_EQ(chr.resist[2], 0);
  chr.SetResist(0, 50);
  EXPECT_EQ(chr.resist[0], 30);
  chr.SetResist(0, -1);
  EXPECT_EQ(chr.resist[0], 0);
}

// Init points the entry at the action controller's state block; its dead flag makes a
// death happen once (a later kill, death or pending death changes nothing) until the
// revival clears it, and the character's destruction takes the block from the entry.
TEST(ChrIns, TheEntryCarriesTheActionControllersDeadFlag) {
  WorldChrEntry entry;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  chr->ctrl = new (16, TLGetDefaultHeap()) EnemyCtrl();
  ASSERT_NE(chr->ctrl->actionCtrl, nullptr);
  chr->Init();
  ASSERT_EQ(entry.actionFlags, &chr->ctrl->actionCtrl->stateBlock);
  EXPECT_FALSE(entry.IsSuspended());
  chr->hp = 10;
  const tl_int32 deaths = GetWorldChrManDbg().deadCount;
  chr->PerformDeath();
  EXPECT_TRUE(entry.IsSuspended());
  EXPECT_EQ(chr->hp, 0);
  EXPECT_EQ(GetWorldChrManDbg().deadCount, deaths + 1);
  // Dead already: no second death by any road.
  chr->PerformDeath();
  chr->KillNow();
  chr->KillFromAction();
  chr->KillFromTimeAct();
  chr->ResolveDeferredDeath();
  EXPECT_EQ(GetWorldChrManDbg().deadCount, deaths + 1);
  // The revival clears the dead flag and the lethal-fall bit; the next death counts.
  entry.actionFlags->flags |= 0x02;
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  chr->ReviveAt(at, nullptr, false);
  EXPECT_EQ(entry.actionFlags->flags & 0x03, 0);
  chr->PerformDeath();
  EXPECT_EQ(GetWorldChrManDbg().deadCount, deaths + 2);
  TLDelete(chr);
  EXPECT_EQ(entry.actionFlags, nullptr);
}

TEST(ChrIns, TheFloorBlockFallsBackOnlyWhileThePrimaryIsUnset) {
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  EXPECT_EQ(chr.GetFloorBlockIndex(), -1);
  chr.fallbackId = 4;
  EXPECT_EQ(chr.GetFloorBlockIndex(), 4);
  chr.primaryId = 0;
  EXPECT_EQ(chr.GetFloorBlockIndex(), 0);
  chr.primaryId = -1;
  EXPECT_EQ(chr.GetFloorBlockIndex(), 4);
}

TEST(ChrIns, HpSettersAndTheDamageRatio) {
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  chr.SetMaxHp(0);
  EXPECT_EQ(chr.maxHp, 1);
  chr.SetMaxHp(100);
  chr.SetHp(250);
  EXPECT_EQ(chr.hp, 100);
  chr.SetMaxHp(40);
  EXPECT_EQ(chr.hp, 40);
  chr.SetDamageRatio(10);
  EXPECT_FLOAT_EQ(chr.damageRatio, 0.25f);
  chr.SetDamageRatio(400);
  EXPECT_FLOAT_EQ(chr.damageRatio, 1.0f);
  chr.SetDamageRatio(-3);
  EXPECT_FLOAT_EQ(chr.damageRatio, 0.0f);
}

// The table of operations: the base answers of a few positions through the names the
// later character classes replace.
TEST(ChrIns, BaseAnswersOfTheTable) {
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  ChrIns& base = chr;
  chr.maxHp = 70;
  chr.maxStamina = 90;
  chr.resistMax[1] = 12;
  // The core's own bodies (the enemy answers these from its NPC row).
  EXPECT_EQ(base.ChrIns::GetBaseMaxHp(), 70);
  EXPECT_EQ(base.ChrIns::GetBaseMaxMp(), 70);  // the same body as the HP one
  EXPECT_EQ(base.ChrIns::GetBaseMaxStamina(), 90);
  EXPECT_EQ(base.GetResistLimit(1), 12);
  EXPECT_EQ(base.Query45(33), 33);
  EXPECT_EQ(base.ChrIns::ResolveBehaviorId(5), -1);
  EXPECT_EQ(base.GetCurrentMagicId(), -1);
  EXPECT_EQ(base.GetEquipId(0), -1);
  EXPECT_FLOAT_EQ(base.Query61(), 1.0f);
  EXPECT_TRUE(base.ChrIns::Query112(0, 0));
  EXPECT_EQ(base.GetRideBodyIndex(), -1);
  tl_float32 p[4] = {1, 2, 3, 4};
  base.GetRideLocalPoint(p);
  EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0.0f);
  chr.eventEntityId = 1200;
  EXPECT_EQ(base.GetEventEntityId(), 1200);
  chr.resistMax[1] = 0;
  base.RefreshResistLimits();
  EXPECT_EQ(chr.resistMax[1], 0);
}

// DestroyInstance through a record of a class the instance is not clears the reference
// and leaves it alive; through its base it destroys it.
TEST(ChrIns, DestroyInstanceFollowsTheBaseChain) {
  WorldChrEntry entry;
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(&entry, nullptr, 0x10000000, 0, nullptr, -1, -1);
  TLRF::TLObjectRef ref{player->GetRuntimeClass(), player};
  EnemyIns::GetRuntimeClassStatic()->DestroyInstance(ref, nullptr);
  EXPECT_EQ(ref.object, nullptr);
  EXPECT_EQ(entry.chr, player);  // still alive
  ref.object = player;
  ChrIns::GetRuntimeClassStatic()->DestroyInstance(ref, nullptr);
  EXPECT_EQ(ref.object, nullptr);
  TLRF::TLObjectRef empty{PlayerIns::GetRuntimeClassStatic(), nullptr};
  ChrIns::GetRuntimeClassStatic()->DestroyInstance(empty, nullptr);
  EXPECT_EQ(empty.runtimeClass, PlayerIns::GetRuntimeClassStatic());
  EXPECT_EQ(ReplayGhostIns::GetRuntimeClassStatic()->GetBaseClass(), PlayerIns::GetRuntimeClassStatic());
  EXPECT_EQ(ChrIns::GetRuntimeClassStatic()->GetInstanceSize(), sizeof(ChrIns));
}

}  // namespace chrtest
