// The hit reception over the combat rules and parameter rows, the save slot's "CHR "
// block through the game manager, and the synchronisation's debug node.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Source/Chr/ActionCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/Chr/ChrProgramLinks.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/WorldChrSync.h"
#include "Source/Chr/tests/ChrDamageTestSupport.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Sys/GameMan/ChrStateLinks.h"
#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

class ChrDamageRules : public ChrDamage {
 protected:
  // NPC row 1: physical defence 100, a guard that cuts half the physical damage, a fall
  // cut of 50 %.
  void LoadNpcRow() {
    LoadTable(paramgen::NpcParamType(), {{1, paramgen::RuleRow(paramgen::NpcParamType())
                                                 .Set("defensePhysical", 100)
                                                 .Set("guardPhysical", 50)
                                                 .Set("fallCut", 50)}});
    chrs[1]->withNpc = true;
    chrs[1]->npcParam.Set(1);
  }
  ChrRuleDamageLinks rules;
};

TEST_F(ChrDamageRules, RawDamageThroughDefenceGuardAndAttackRates) {
  LoadNpcRow();
  struct Case {
    bool npc;
    tl_int16 rate;
    bool guarded;
    bool defenceIgnored;
    tl_float32 raw;
  };
  // Without a row the defence is 1.0 (the cut floor of 10 %); defence 100 against 100
  // cuts 60 %; the attack rate and the guard's pass-through halve it; an ignored defence
  // takes no guard cut.
  const Case cases[] = {{false, 100, false, false, 90.0f}, {true, 100, false, false, 40.0f},
                        {true, 50, false, false, 20.0f},   {true, 100, true, false, 20.0f},
                        {true, 100, true, true, 40.0f}};
  for (const Case& c : cases) {
    ChrHitRecord hit = Hit(100.0f);
    hit.attackRates[0] = c.rate;
    hit.guarded = c.guarded ? 1 : 0;
    hit.defenceIgnored = c.defenceIgnored ? 1 : 0;
    HitChr& victim = c.npc ? *chrs[1] : *chrs[2];
    EXPECT_NEAR(rules.ComputeRawDamage(victim, chrs[0], hit, nullptr), c.raw, 1e-3f)
        << c.npc << " " << c.rate << " " << c.guarded << " " << c.defenceIgnored;
  }

  // The victim's effects halve the physical damage; the attacker's kind-152 effect for
  // the selector is found.
  LoadRows({{4900, ruletest::SpEffectRow().F32(28, 0.5f)},
            {4901, ruletest::SpEffectRow().Kind(152).S32(300, 5000)}});
  chrs[1]->ApplySpecialEffect(4900, chrs[1]);
  chrs[1]->specialEffect->Update(1.0f / 30.0f, false);
  EXPECT_NEAR(rules.ComputeRawDamage(*chrs[1], chrs[0], Hit(100.0f), nullptr), 20.0f, 1e-3f);
  EXPECT_EQ(rules.FindSelectedEffect(*chrs[0], 1), -1);
  chrs[0]->ApplySpecialEffect(4901, chrs[0]);
  chrs[0]->specialEffect->Update(1.0f / 30.0f, false);
  EXPECT_EQ(rules.FindSelectedEffect(*chrs[0], 1), 5000);

  // Installed, the rules decide what a hit takes.
  SetChrDamageLinks(&rules);
  ChrHitRecord hit = Hit(100.0f);
  chrs[2]->OnHitRecord(chrs[0], &hit);
  EXPECT_EQ(hit.hpDamage, 90);
  EXPECT_EQ(chrs[2]->hp, 910);
}

// A kill's souls are the NPC row's soul value; nothing without a reference or a row.
TEST_F(ChrDamageRules, TheKillSoulIsTheNpcRowsSoulValue) {
  LoadTable(paramgen::NpcParamType(), {{1, paramgen::RuleRow(paramgen::NpcParamType()).Set("soul", 176).Set("maxHp", 9)},
                                       {2, paramgen::RuleRow(paramgen::NpcParamType()).Set("maxHp", 9)}});
  chrs[1]->withNpc = true;
  chrs[1]->npcParam.Set(1);
  EXPECT_EQ(176, rules.GetNpcSoul(*chrs[1]));
  chrs[1]->npcParam.Set(2);
  EXPECT_EQ(0, rules.GetNpcSoul(*chrs[1]));
  chrs[1]->npcParam.Set(3);  // no such row
  EXPECT_EQ(0, rules.GetNpcSoul(*chrs[1]));
  EXPECT_EQ(0, rules.GetNpcSoul(*chrs[2]));  // no reference
}

TEST_F(ChrDamageRules, FallTeamsWeakPointAndBehaviourKind) {
  LoadNpcRow();
  // Falls: nothing below 5, all from 20, the NPC's cut between; no factor for a
  // character with neither a row nor game data.
  EXPECT_EQ(rules.GetFallDamageFactor(*chrs[1], 4.9f), 0.0f);
  EXPECT_EQ(rules.GetFallDamageFactor(*chrs[1], 20.0f), 1.0f);
  EXPECT_NEAR(rules.GetFallDamageFactor(*chrs[1], 15.0f), 0.5f, 1e-6f);
  EXPECT_EQ(rules.GetFallDamageFactor(*chrs[2], 15.0f), 0.0f);

  // The attacker's team picks the row: team 1 may hit team 3, not team 5; team 5 hits
  // nobody.
  chrs[0]->teamType = 1;
  chrs[1]->teamType = 3;
  chrs[2]->teamType = 5;
  EXPECT_TRUE(rules.IsTeamHostile(*chrs[1], *chrs[0]));
  EXPECT_FALSE(rules.IsTeamHostile(*chrs[2], *chrs[0]));
  EXPECT_FALSE(rules.IsTeamHostile(*chrs[0], *chrs[2]));
  // Between players: a host (team 1) and its white phantom (team 2) never hit each other,
  // whichever strikes; a red phantom (team 3) and the host do, both ways.
  const struct {
    tl_int32 attacker, victim;
    bool hits;
  } players[] = {{1, 2, false}, {2, 1, false}, {1, 3, true}, {3, 1, true}, {2, 3, true}};
  for (const auto& p : players) {
    chrs[0]->teamType = p.attacker;
    chrs[1]->teamType = p.victim;
    EXPECT_EQ(rules.IsTeamHostile(*chrs[1], *chrs[0]), p.hits) << p.attacker << " on " << p.victim;
  }

  LoadTable(paramgen::AtkParamType(false), {{7, paramgen::RuleRow(paramgen::AtkParamType(false)).Set("flags126", 0x20)},
                                            {8, paramgen::RuleRow(paramgen::AtkParamType(false)).Set("flags126", 0x1F)}});
  EXPECT_TRUE(rules.AttackWeakPointBit(7, 0));
  EXPECT_FALSE(rules.AttackWeakPointBit(8, 0));
  EXPECT_FALSE(rules.AttackWeakPointBit(9, 0));
  EXPECT_FALSE(rules.AttackWeakPointBit(7, 1));

  LoadTable(paramgen::BehaviorParamType(false), {{30, paramgen::RuleRow(paramgen::BehaviorParamType(false)).Set("category", 7)}});
  EXPECT_EQ(rules.GetBehaviorKind(*chrs[1], 30), 7);
  EXPECT_EQ(rules.GetBehaviorKind(*chrs[1], 31), 0);
  chrs[1]->player = true;
  EXPECT_EQ(rules.GetBehaviorKind(*chrs[1], 30), 0);
}

TEST_F(ChrDamageRules, KnockbackAndThrowHoldReachTheController) {
  const tl_float32 direction[4] = {3.0f, 5.0f, 4.0f, 0.0f};
  rules.StartKnockback(*chrs[1], direction, 2.0f);  // no controller: nothing
  EXPECT_EQ(rules.GetFallHeight(*chrs[1]), 0.0f);
  PlainCtrl ctrl;
  chrs[1]->ctrl = &ctrl;
  rules.StartKnockback(*chrs[1], direction, 2.0f);
  EXPECT_EQ(ctrl.knockbackDistance, 2.0f);
  EXPECT_FLOAT_EQ(ctrl.knockbackDir.x, 0.6f);
  EXPECT_EQ(ctrl.knockbackDir.y, 0.0f);
  EXPECT_FLOAT_EQ(ctrl.knockbackDir.z, 0.8f);
  rules.StoreThrowHold(*chrs[1], 77, 1.5f, 0.25f);
  EXPECT_EQ(ctrl.knockbackTarget, 77);
  EXPECT_EQ(ctrl.handOverDistance, 1.5f);
  chrs[1]->ctrl = nullptr;
}

TEST_F(ChrDamageRules, GuardStateAndDeathWordsAreTheActionControllers) {
  ChrIns& chr = *chrs[1];
  ChrActionFlagBlock& block = *chr.GetEntry()->actionFlags;
  // Without a controller the guard is never blocked; the guard and the state word are the
  // block's first word.
  struct Case {
    tl_uint32 word;
    tl_uint32 cancel;
    bool guarding, blocked;
  };
  const Case cases[] = {{0x0u, 0x0u, false, false},       {0x2u, 0x0u, true, false},
                        {0x2u, 0x8u, true, true},         {0x80004000u, 0x8u, false, true},
                        {0xFFFFFFFDu, 0xFFFFFFF7u, false, false}};
  PlainCtrl ctrl;
  for (const Case& c : cases) {
    block.actionFlags[0] = c.word;
    ctrl.actionCtrl->flags.cancelFlags = c.cancel;
    chr.ctrl = nullptr;
    EXPECT_FALSE(rules.IsGuardBlocked(chr)) << c.cancel;
    chr.ctrl = &ctrl;
    EXPECT_EQ(rules.GetActionStateWord(chr), c.word);
    EXPECT_EQ(rules.IsGuarding(chr), c.guarding) << c.word;
    EXPECT_EQ(rules.IsGuardBlocked(chr), c.blocked) << c.cancel;
  }
  // A damaging hit that is no throw raises bit 3 of the second word, in the block and in
  // the flags behind it.
  block.actionFlags[1] = 0x1u;
  block.source = &ctrl.actionCtrl->flags;
  ctrl.actionCtrl->flags.actionFlags2 = 0x0u;
  rules.SetHitFlagBit3(chr);
  EXPECT_EQ(block.actionFlags[1], 0x9u);
  EXPECT_EQ(ctrl.actionCtrl->flags.actionFlags2, 0x8u);
  block.source = nullptr;
  // The death word: bit 2 for a death through throw immunity; the clear takes the dead and
  // lethal-fall bits only.
  block.flags = 0x01;
  rules.SetDeathWordBit2(chr);
  EXPECT_EQ(block.flags, 0x05);
  block.flags = 0xFF;
  rules.ClearDeathWordBits(chr);
  EXPECT_EQ(block.flags, 0xFC);
  // The slide comes to rest.
  ctrl.SetKnockbackDistance(Vec4{1.0f, 0.0f, 0.0f, 0.0f}, 3.0f);
  ctrl.knockbackTime = 0.5f;
  ctrl.knockbackSpeed = ctrl.pendingKnockbackSpeed = 4.0f;
  rules.ResetSlide(chr);
  EXPECT_EQ(ctrl.knockbackDistance, 0.0f);
  EXPECT_EQ(ctrl.knockbackTime, 0.0f);
  EXPECT_EQ(ctrl.knockbackSpeed, 0.0f);
  EXPECT_EQ(ctrl.pendingKnockbackSpeed, 0.0f);
  EXPECT_EQ(ctrl.knockbackDir.x, 0.0f);
  block = ChrActionFlagBlock{};
  chr.ctrl = nullptr;
}

TEST_F(ChrDamageRules, AHitEffectKeepsOnlyABodyPartThePhysicsKnows) {
  // The physics answers a rigid body for the indices 0..3.
  struct Bodies : ChrAttachLinks {
    bool GetRigidBodyPosRot(const ChrIns&, tl_int32 index, tl_float32, AttachMatrix& out) override {
      out = AttachMatrix::Translation(0.0f, 1.0f, 0.0f);
      return index < 4;
    }
  } bodies;
  ChrAttachLinks* installed = &GetChrAttachLinks();
  const struct Case {
    tl_int32 part;
    bool withBodies, known;
  } cases[] = {{0, true, true}, {3, true, true}, {4, true, false}, {-1, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    SetChrAttachLinks(c.withBodies ? &bodies : nullptr);
    EXPECT_EQ(rules.BodyPartKnown(*chrs[1], c.part), c.known) << c.part << " " << c.withBodies;
  }
  SetChrAttachLinks(installed);
}

// What the throws read of a character: the arm style of its equipment assembly (-1
// without one) and its armour's effect material as its base effect variation; and the
// touched hit parts count by their event value once the event manager is made.
TEST_F(ChrDamageRules, ThrowsAndTouchesReadTheCharacterAndTheEventManager) {
  struct Armed : HitChr {
    using HitChr::HitChr;
    const void* GetChrAsmConst() const override { return withAsm ? &assembly : nullptr; }
    ChrAsm assembly;
    bool withAsm = false;
  };
  Armed* chr = new (16, TLGetDefaultHeap()) Armed(nullptr, MakeChrHandle(0, 3));
  ThrowNodeLinks node;
  EXPECT_EQ(node.GetArmStyle(*chr), -1);
  chr->withAsm = true;
  for (tl_int32 style : {0, 2, 3}) {
    chr->assembly.armStyle = style;
    EXPECT_EQ(node.GetArmStyle(*chr), style);
  }
  ThrowManLinks throws;
  chr->armorSfx = 17;
  EXPECT_EQ(throws.GetBaseEffectVariation(*chr), 17);
  TLDelete(chr);

  ChrTouchLinks touch;
  EXPECT_FALSE(touch.EventSystemExists());
  CreateEventMan();
  EXPECT_TRUE(touch.EventSystemExists());
  DestroyEventMan();
  EXPECT_FALSE(touch.EventSystemExists());
}

TEST_F(ChrDamageRules, ARevivalThatAsksResetsTheControllersActions) {
  struct Counting : PlainCtrl {
    void ResetActions() override { ++resets; }
    int resets = 0;
  } ctrl;
  rules.ResetController(*chrs[1]);  // no controller: nothing
  chrs[1]->ctrl = &ctrl;
  rules.ResetController(*chrs[1]);
  EXPECT_EQ(ctrl.resets, 1);
  chrs[1]->ctrl = nullptr;
}

TEST_F(ChrDamageRules, ARevivalSettlesTheRagdollAndClearsTheCollisionBit) {
  struct Ragdoll : ChrRagdoll {
    void SetResetFlag() override {}
    void UnlinkParams() override {}
    void SetKeep(bool) override {}
    void SetSecondState(tl_int32 value) override { second = value; }
    bool IsOff() const override { return mode == 0; }
    tl_uint8* GetBoneFlags(tl_int32* count) override { return *count = 0, nullptr; }
    void SetMode(tl_int32 m) override { mode = m; }
    tl_int32 mode = 3, second = 7;
  };
  PlainCtrl ctrl;
  chrs[1]->ctrl = &ctrl;
  for (bool withRagdoll : {false, true}) {
    Ragdoll* ragdoll = withRagdoll ? new (16, TLGetDefaultHeap()) Ragdoll() : nullptr;
    ctrl.ragdoll = ragdoll;
    ctrl.ragdollRequest = 2;
    ctrl.ragdollWeight = 0.5f;
    ctrl.SetCollisionFlags(0x41);
    rules.ResetRagdoll(*chrs[1]);
    EXPECT_EQ(ctrl.GetCollisionFlags(), 0x40) << withRagdoll;
    EXPECT_EQ(ctrl.ragdollRequest, withRagdoll ? -1 : 2);
    EXPECT_EQ(ctrl.ragdollWeight, withRagdoll ? 0.0f : 0.5f);
    if (ragdoll) {
      EXPECT_EQ(ragdoll->mode, 0);
      EXPECT_EQ(ragdoll->second, 0);
    }
    ctrl.ClearCollisionFlags(0xFFFF);
  }
  chrs[1]->ctrl = nullptr;
}

TEST_F(ChrDamageRules, AWeakPointHitRaisesTheReactionBitUnlessLocked) {
  ChrIns& chr = *chrs[1];
  PlainCtrl ctrl;
  chr.ctrl = &ctrl;
  // Bit 3 the lock, bit 4 what the lock takes, bit 5 the weak-point hit.
  const struct Case {
    tl_uint32 before, after;
  } cases[] = {{0x00u, 0x20u}, {0x10u, 0x38u}, {0x08u, 0x08u}, {0x18u, 0x18u}, {0x21u, 0x21u}};
  for (const Case& c : cases) {
    ctrl.actionCtrl->flags.actionBits = c.before;
    ChrHitRecord hit = Hit(10.0f);
    hit.armorSoundIds[0] = 5, hit.armorSoundIds[1] = 6;
    rules.OnWeakPointHit(chr, hit);
    EXPECT_EQ(ctrl.actionCtrl->flags.actionBits, c.after) << c.before;
    // Position 85 of a character without an NPC row: no weak-point sounds.
    EXPECT_EQ(hit.armorSoundIds[0], 0);
    EXPECT_EQ(hit.armorSoundIds[1], 0);
  }
  chr.ctrl = nullptr;
  ChrHitRecord hit = Hit(10.0f);
  rules.OnWeakPointHit(chr, hit);  // without a controller only the sounds
}

// A game manager over the fake companions, with the world character manager's block.
class ChrSlotLinks : public ChrStateGameManLinks<gamemantest::FakeLinks> {};

TEST_F(ChrDamageRules, SaveSlotCarriesTheCharacterBlock) {
  ChrSlotLinks slotLinks;
  GameMan::SetLinks(&slotLinks);
  GameMan::Create();
  GameMan& game = *GameMan::GetInstance();
  std::vector<tl_uint8> image(GameMan::kSlotImageSize, 0);

  // Without the hooks the slot carries no live block.
  SetChrStateSaveHooks(nullptr);
  EXPECT_FALSE(slotLinks.HasWorldChrMan());
  EXPECT_EQ(slotLinks.SerializeChrState(image.data()), 0);
  EXPECT_FALSE(slotLinks.HasLocalPlayer());

  SetChrStateSaveHooks(&GetWorldChrStateSaveHooks());
  // The slot's resume map follows the local player's character.
  EXPECT_EQ(man->localPlayer != nullptr, slotLinks.HasLocalPlayer());
  chrs[2]->hp = 0;
  ASSERT_TRUE(game.SerializeSaveSlot(image.data()));
  chrs[2]->hp = 1000;
  ASSERT_TRUE(game.DeserializeSaveSlot(image.data()));
  tl_int32 size = 0;
  ASSERT_NE(game.GetChrState(true, &size), nullptr);
  EXPECT_EQ(size, man->SerializeChrState(nullptr));
  man->ApplySavedChrState();
  EXPECT_EQ(chrs[2]->hp, 0);
  EXPECT_EQ(chrs[1]->hp, 1000);
  EXPECT_FALSE(game.HasChrState(true));

  // Gone with the manager: no live block.
  WorldChrManImp* kept = man;
  man = nullptr;
  delete kept;
  EXPECT_FALSE(slotLinks.HasWorldChrMan());
  EXPECT_FALSE(slotLinks.HasLocalPlayer());
  SetChrStateSaveHooks(nullptr);
  GameMan::Destroy();
  GameMan::SetLinks(nullptr);
}

// The damage a character takes reaches the HUD through the rules' links: an enemy's
// damage claims its floating enemy gauge, a boss's the boss bar naming it.
TEST_F(ChrDamageRules, DamageReachesTheEnemyGaugesAndTheBossBars) {
  SetChrDamageLinks(&rules);
  chrs[0]->local = true;
  // Without the menu manager nothing is claimed and nothing has a boss bar.
  ASSERT_EQ(MenuMan::GetInstance(), nullptr);
  chrs[1]->ReportDamageToHud(chrs[0], 30, false, false);
  EXPECT_FALSE(rules.AddBossBarDamage(*chrs[1], 0, false));

  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  const tl_int32 enemy = static_cast<tl_int32>(chrs[1]->GetHandle());
  const tl_int32 boss = static_cast<tl_int32>(chrs[2]->GetHandle());
  MenuMan::BossGauge* bar = menu->GetBossGauge(1);
  ASSERT_NE(bar, nullptr);
  bar->nameId = 5;
  bar->chrHandle = boss;

  // Two hits on the enemy add up in one gauge; no damage and the player's own damage
  // claim none.
  chrs[1]->ReportDamageToHud(chrs[0], 30, false, false);
  chrs[1]->ReportDamageToHud(chrs[0], 20, false, false);
  chrs[1]->ReportDamageToHud(chrs[0], 0, false, false);
  chrs[0]->ReportDamageToHud(chrs[1], 40, false, false);
  const tl_int32 slot = menu->GetEnemyGaugeSlots().FindSlot(enemy);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(menu->GetEnemyGaugeRecord(slot)->damage, 50);
  EXPECT_EQ(menu->GetEnemyGaugeSlots().FindSlot(static_cast<tl_int32>(chrs[0]->GetHandle())), -1);

  // The boss's damage from the local player grows its bar's total and restarts the
  // display; from anyone else it only counts as a bar; never a floating gauge.
  chrs[2]->ReportDamageToHud(chrs[0], 70, false, false);
  EXPECT_EQ(bar->ownDamage, 70);
  EXPECT_EQ(bar->fifth, 1);
  bar->fifth = 0;
  chrs[2]->ReportDamageToHud(chrs[3], 25, false, false);
  EXPECT_EQ(bar->ownDamage, 70);
  EXPECT_EQ(bar->fifth, 0);
  EXPECT_TRUE(rules.AddBossBarDamage(*chrs[2], 0, false));
  EXPECT_EQ(menu->GetEnemyGaugeSlots().FindSlot(boss), -1);
  // The boss-only report of an enemy without a bar claims nothing more.
  chrs[3]->ReportDamageToHud(chrs[0], 10, true, false);
  EXPECT_EQ(menu->GetEnemyGaugeSlots().FindSlot(static_cast<tl_int32>(chrs[3]->GetHandle())), -1);

  DestroyMenuManagers();
}

// The damage-direction cue hands the sink the vector from the hit character to the
// blow's origin at strength 1; without a sink it shows nothing.
TEST_F(ChrDamageRules, TheDamageDirectionCuePointsTowardTheBlow) {
  static std::vector<std::array<tl_float32, 4>> seen;
  seen.clear();
  const tl_float32 from[4] = {4.0f, 2.0f, -1.0f, 1.0f};
  const tl_float32 to[4] = {1.0f, 0.5f, 3.0f, 1.0f};
  rules.ShowDamageDirection(from, to);
  SetDamageDirectionSink([](const tl_float32 (&toward)[3], tl_float32 strength) {
    seen.push_back({toward[0], toward[1], toward[2], strength});
  });
  rules.ShowDamageDirection(from, to);
  SetDamageDirectionSink(nullptr);
  rules.ShowDamageDirection(from, to);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::array<tl_float32, 4>{3.0f, 1.5f, -4.0f, 1.0f}));
}

TEST_F(ChrDamageRules, SynchronisationHangsItsNodeUnderTheDebugRoot) {
  GameMan::Create();
  DbgMenuStaticLabelNode root(u"root");
  GameMan::GetInstance()->debugParents[0] = &root;
  {
    NetWorldChrSync sync(man, 3);
    ASSERT_NE(sync.debugNode, nullptr);
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChild(0), sync.debugNode);
    DbgMenuString text;
    sync.debugNode->GetText(text);
    EXPECT_EQ(std::u16string(text.c_str()), u"NetWorldChrSync");
  }
  EXPECT_EQ(root.GetChildCount(), 0u);
  GameMan::GetInstance()->debugParents[0] = nullptr;
  GameMan::Destroy();
  // Without a debug root there is no node.
  NetWorldChrSync alone(man, 3);
  EXPECT_EQ(alone.debugNode, nullptr);
}

}  // namespace

}  // namespace chrtest
