// Hit reception: the roles of a hit in a session, the damage link, guards, deaths and
// revival, the hit application steps, hit stop and the hit cues.
#include <gtest/gtest.h>

#include "Source/Chr/tests/ChrDamageTestSupport.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace chrtest {

using namespace NS_ZARN;

TEST_F(ChrDamage, SessionRolesDecideMirroringAndTheReport) {
  struct Case {
    const char* name;
    bool local, remote, held, network;
    tl_int32 session;
    bool mirrored, report;
  };
  const Case cases[] = {
      {"local attacker, client", true, false, false, false, 6, false, true},
      {"local attacker, host", true, false, false, false, 3, false, false},
      {"remote attacker", false, true, true, false, 6, true, false},
      {"enemy attacker, victim held, client", false, false, true, false, 6, false, true},
      {"enemy attacker, victim held, host", false, false, true, false, 3, false, false},
      {"enemy attacker, victim not held", false, false, false, false, 6, true, false},
      {"network record", true, false, true, true, 6, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitChr& attacker = *chrs[1];
    HitChr& victim = *chrs[0];
    attacker.local = c.local;
    attacker.remote = c.remote;
    world_.held = c.held;
    actions.state = c.session;
    actions.sent.clear();
    links.patrolResets = 0;
    links.raw = 10.0f;
    ChrHitRecord hit = Hit(10.0f);
    hit.network = c.network ? 1 : 0;
    victim.hp = 1000;
    victim.OnHitRecord(&attacker, &hit);
    // A direct unguarded hit resets the patrol unless it is mirrored.
    EXPECT_EQ(links.patrolResets, c.mirrored ? 0 : 1);
    ASSERT_EQ(actions.sent.size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(actions.sent[0].first, 19);
      ASSERT_EQ(actions.sent[0].second.size(), 12u);
      EXPECT_EQ(actions.sent[0].second[4], 10);  // the HP damage
    }
  }
}

TEST_F(ChrDamage, LiveDamageLinkAppliesToBothWithTheForwardedBit) {
  HitChr& victim = *chrs[0];
  HitChr& linked = *chrs[2];
  victim.link = linked.GetHandle();
  links.raw = 100.0f;
  ChrHitRecord hit = Hit(100.0f);
  hit.hitEffectKind = 12;
  victim.OnHitRecord(chrs[1], &hit);
  EXPECT_EQ(victim.hp, 900);
  EXPECT_EQ(linked.hp, 900);
  // The forwarded copy plays no cues: only the victim's sound.
  EXPECT_EQ(links.sounds.size(), 1u);
  // A dead link takes nothing; a link back to the victim stops after a few rounds.
  linked.hp = 0;
  victim.OnHitRecord(chrs[1], &hit);
  EXPECT_EQ(victim.hp, 800);
  EXPECT_EQ(linked.hp, 0);
  linked.hp = 1000;
  linked.link = victim.GetHandle();
  victim.OnHitRecord(chrs[1], &hit);
  EXPECT_GT(victim.hp, 0);
  EXPECT_LT(linked.hp, 1000);
}

TEST_F(ChrDamage, GuardLimitStaminaBreakAndExterminate) {
  EXPECT_EQ(GuardLimitForAngle(0), 0.0f);
  EXPECT_NEAR(GuardLimitForAngle(60), -0.5f, 1e-6f);
  HitChr& victim = *chrs[0];
  links.guarding = true;
  links.raw = 5.0f;
  // Front (0, 0, -1) with the identity transform; a hit travelling along +z comes from
  // the front: dot -1 < 0 = the limit for angle 0.
  ChrHitRecord hit = Hit(5.0f);
  hit.direction[2] = 1.0f;
  hit.staminaDamageBase = 30.0f;
  victim.stamina = 31;
  victim.ComputeHitDamage(chrs[1], hit);
  EXPECT_EQ(hit.guarded, 1);
  EXPECT_EQ(hit.guardStaminaCost, 30);
  EXPECT_EQ(hit.guardBroken, 0);
  ChrHitRecord equal = Hit(5.0f);
  equal.direction[2] = 1.0f;
  equal.staminaDamageBase = 30.0f;
  victim.stamina = 30;
  victim.ComputeHitDamage(chrs[1], equal);
  EXPECT_EQ(equal.guardBroken, 1);
  // From behind nothing is guarded.
  ChrHitRecord behind = Hit(5.0f);
  behind.direction[2] = -1.0f;
  victim.ComputeHitDamage(chrs[1], behind);
  EXPECT_EQ(behind.guarded, 0);

  links.guarding = false;
  GetChrDebugSwitches().playerExterminate = 1;
  chrs[1]->local = true;
  ChrHitRecord ext = Hit(1.0f);
  victim.ComputeHitDamage(chrs[1], ext);
  EXPECT_EQ(ext.hpDamage, 999999);
  EXPECT_EQ(ext.ignoreGuard, 1);
  EXPECT_EQ(ext.bigHit, 1);

  // Damage beyond the 32-bit range stays in it, both ways.
  GetChrDebugSwitches().playerExterminate = 0;
  links.raw = 1e12f;
  ChrHitRecord huge = Hit(1.0f);
  victim.ComputeHitDamage(chrs[1], huge);
  EXPECT_EQ(huge.hpDamage, 2147483647);
  victim.ApplyHitDamage(nullptr, huge, false);
  EXPECT_EQ(victim.hp, 0);
  links.raw = -1e12f;
  ChrHitRecord heal = Hit(1.0f);
  victim.ComputeHitDamage(chrs[1], heal);
  EXPECT_EQ(heal.hpDamage, -2147483647);
  victim.hp = 10;
  victim.ApplyHitDamage(nullptr, heal, false);
  EXPECT_EQ(victim.hp, victim.maxHp);
}

TEST_F(ChrDamage, GuardHitHoldsOnlyWithEnoughStrength) {
  HitChr& victim = *chrs[0];
  ChrHitRecord hit = Hit(5.0f);
  hit.staminaDamageBase = 30.0f;
  chrs[1]->guardStrength = 20;
  victim.OnGuardHit(chrs[1], &hit);
  EXPECT_EQ(hit.guardHeld, 0);
  EXPECT_TRUE(links.guardAnims.empty());
  chrs[1]->guardStrength = 30;
  links.behaviorKind = 6;
  victim.OnGuardHit(chrs[1], &hit);
  EXPECT_EQ(hit.guardHeld, 1);
  ASSERT_EQ(links.guardAnims.size(), 1u);
  EXPECT_EQ(links.guardAnims[0], 1008);
  EXPECT_EQ(GuardAnimForBehaviorKind(2), 1003);
  EXPECT_EQ(GuardAnimForBehaviorKind(8), 1010);
  EXPECT_EQ(GuardAnimForBehaviorKind(3), 1000);
}

TEST_F(ChrDamage, LandingDamageFallEffectAndLethalHeight) {
  HitChr& chr = *chrs[0];
  chr.local = true;
  links.fallFactor = 0.25f;
  chr.ApplyLandingDamage();
  EXPECT_EQ(chr.hp, 750);
  blocks_[0].flags = 2;  // the lethal-fall mark
  chr.ApplyLandingDamage();
  ASSERT_EQ(links.heights.size(), 2u);
  EXPECT_EQ(links.heights[0], 3.0f);
  EXPECT_EQ(links.heights[1], 10000.0f);
  EXPECT_EQ(chr.hp, 500);
  // State 47: the effect 20344 instead of the HP.
  ruletest::SpEffectRow row;
  row.U8(342, 47);
  LoadRows({{4700, row}});
  ASSERT_NE(chr.specialEffect, nullptr);
  chr.ApplySpecialEffect(4700, &chr);
  chr.specialEffect->Update(1.0f / 30.0f, false);
  ASSERT_TRUE(chr.specialEffect->HasActiveState(47));
  chr.ApplyLandingDamage();
  EXPECT_EQ(chr.hp, 500);
  EXPECT_EQ(CountSlots(chr, 2, 20344), 1);
}

TEST_F(ChrDamage, FallKillsAndReviveDropTheLotAgain) {
  HitChr& player = *chrs[0];
  player.player = true;
  player.KillByFall();
  EXPECT_EQ(frames.af.deathKind, 6);
  EXPECT_EQ(player.hp, 0);
  EXPECT_EQ(player.eventFlags & 0x20, 0);  // left to the player's own handling
  EXPECT_EQ(blocks_[0].flags & 1, 0);

  // An enemy with a lot, while the local player lives.
  man->localPlayer = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(man->localPlayer, nullptr);
  man->localPlayer->hp = 10;
  HitChr& enemy = *chrs[1];
  enemy.withNpc = true;
  man->blocks[0].chrs.entries[1].state = WorldChrEntry::kStateNone;  // inactive: the death runs at once
  enemy.KillNow();
  EXPECT_EQ(enemy.hp, 0);
  EXPECT_EQ(blocks_[1].flags & 1, 1);
  EXPECT_EQ(links.lotsDropped, 1);
  enemy.KillNow();
  EXPECT_EQ(links.lotsDropped, 1);

  const tl_float32 at[4] = {0, 0, 0, 1};
  enemy.ReviveAt(at, at, false);
  EXPECT_EQ(enemy.hp, enemy.maxHp);
  EXPECT_EQ(frames.af.deathKind, 99999);
  EXPECT_EQ(blocks_[1].flags & 1, 0);
  enemy.KillNow();
  EXPECT_EQ(links.lotsDropped, 2);
}

TEST_F(ChrDamage, DamageReportPacketClampsItsWords) {
  tl_uint8 p[12];
  WriteDamageReport(p, 0x0801, 40000, -40000, 7);
  EXPECT_EQ(p[0], 0x01);
  EXPECT_EQ(p[1], 0x08);
  EXPECT_EQ(static_cast<tl_int16>(p[4] | (p[5] << 8)), 32767);
  EXPECT_EQ(static_cast<tl_int16>(p[6] | (p[7] << 8)), -32767);
  EXPECT_EQ(p[8], 7);
  EXPECT_EQ(p[10] | p[11], 0);
}

TEST_F(ChrDamage, HitDamageStaminaOverkillNoDeadAndKnockback) {
  HitChr& victim = *chrs[0];
  // No HP damage but stamina damage: stamina falls, the effects run, nothing wears.
  victim.local = true;
  ChrHitRecord stamina;
  stamina.staminaDamage = 40;
  stamina.effectIds[0] = 4710;
  victim.ApplyHitDamage(nullptr, stamina, false);
  EXPECT_EQ(victim.stamina, 60);
  EXPECT_EQ(victim.hp, 1000);
  EXPECT_EQ(victim.applied, std::vector<tl_int32>{4710});
  EXPECT_EQ(links.wears, 0);
  victim.local = false;

  ChrHitRecord kill = Hit(1.0f);
  kill.hpDamage = 1500;
  victim.ApplyHitDamage(chrs[1], kill, false);
  EXPECT_EQ(victim.hp, 0);
  EXPECT_NE(victim.stateFlags3 & 0x40, 0);
  EXPECT_EQ(victim.killerHandle, chrs[1]->GetHandle());

  HitChr& noDead = *chrs[2];
  noDead.eventFlags |= 0x02;
  ChrHitRecord big = Hit(1.0f);
  big.hpDamage = 5000;
  noDead.ApplyHitDamage(nullptr, big, false);
  EXPECT_EQ(noDead.hp, 1);

  // Knockback: an attacker behind (d < 0) gives the facing factor 0.4.
  HitChr& target = *chrs[3];
  ChrHitRecord push = Hit(1.0f);
  push.direction[2] = 1.0f;  // the attacker faces (0, 0, -1): d = -1
  push.knockbackDistance = 2.0f;
  target.ApplyKnockback(chrs[1], push, false, true);
  ASSERT_EQ(links.pushes.size(), 1u);
  EXPECT_FLOAT_EQ(links.pushes[0], 0.8f);
  // Resistance 1.0: no push; a melee attacker with a recoil time takes the whole distance.
  links.resistance = 1.0f;
  links.recoil = 0.2f;
  push.attackObjectKind = 1;
  target.ApplyKnockback(chrs[1], push, false, true);
  EXPECT_FLOAT_EQ(links.pushes.back(), 0.0f);
  ASSERT_EQ(links.recoils.size(), 1u);
  EXPECT_FLOAT_EQ(links.recoils[0], 0.8f);
}

TEST_F(ChrDamage, ThrowReactionAndHitAcceptanceDraw) {
  HitChr& victim = *chrs[0];
  ChrHitRecord hit = Hit(1.0f);
  hit.attackKind = 64;
  // Both face (0, 0, -1): dot 1, not facing each other; turned round, dot -1.
  EXPECT_FALSE(victim.TestThrowReaction(chrs[1], &hit));
  world_.turned = chrs[1];
  EXPECT_TRUE(victim.TestThrowReaction(chrs[1], &hit));
  hit.attackKind = 1;
  EXPECT_FALSE(victim.TestThrowReaction(chrs[1], &hit));
  hit.attackKind = 64;
  world_.turned = nullptr;

  GameMan::Create();
  GameMan* game = GameMan::GetInstance();
  ASSERT_NE(game, nullptr);
  game->simpleRandom.a = 1, game->simpleRandom.b = 0;
  EXPECT_TRUE(ChrIns::AcceptsHitFrom(&victim, chrs[1], hit, true));
  EXPECT_EQ(game->simpleRandom.a, 133u);
  EXPECT_EQ(game->simpleRandom.b, 665u);
  man->blocks[0].chrs.entries[0].state = WorldChrEntry::kStateNone;
  EXPECT_FALSE(ChrIns::AcceptsHitFrom(&victim, chrs[1], hit, true));
  EXPECT_EQ(game->simpleRandom.a, 133u);  // a refused hit draws nothing
  GameMan::Destroy();
}

TEST_F(ChrDamage, HitStopFreezesTheAttackerThenEasesIn) {
  HitChr& victim = *chrs[0];
  HitChr& attacker = *chrs[1];
  links.hitStopByte = 2;
  links.hitStopTime = 0.08f;
  ChrHitRecord hit = Hit(1.0f);
  victim.StartHitStop(&attacker, hit);
  ASSERT_EQ(links.rumbles.size(), 1u);
  EXPECT_EQ(links.rumbles[0], 11);
  const tl_float32 dt = 0.01f;
  tl_float32 frozen = 0.0f;
  while (attacker.hitStopPhase == 2) {
    attacker.UpdateHitStop(dt);
    if (attacker.hitStopPhase == 2 || attacker.effectiveDt == 0.0f) frozen += dt;
    EXPECT_EQ(attacker.effectiveDt, 0.0f);
  }
  EXPECT_NEAR(frozen, 0.06f, 0.011f);
  ASSERT_EQ(attacker.hitStopPhase, 3);
  EXPECT_FLOAT_EQ(attacker.hitStopTimer, 0.08f);
  attacker.UpdateHitStop(dt);
  const tl_float32 r = 1.0f - attacker.hitStopTimer / 0.08f;
  EXPECT_FLOAT_EQ(attacker.effectiveDt, r * r * dt);
  for (int i = 0; i < 10; ++i) attacker.UpdateHitStop(dt);
  EXPECT_EQ(attacker.hitStopPhase, 0);
  attacker.UpdateHitStop(dt);
  EXPECT_EQ(attacker.effectiveDt, dt);
}

TEST_F(ChrDamage, CueIdsAndBurns) {
  EXPECT_EQ(MakeHitEffectId(12, 3, HitStrengthLevel(1), 1, 7), 112321007);
  EXPECT_EQ(HitStrengthLevel(3), HitStrengthLevel(1));
  char name[16];
  FormatHitSoundName(name, sizeof name - 1, MakeHitSoundId(12, 0, HitStrengthLevel(0), 1, 5));
  EXPECT_STREQ(name, "z012001005");

  HitChr& victim = *chrs[0];
  ChrHitRecord none;
  none.attackType = 2;
  none.hpDamage = 10;
  ChrIns::PlayHitCues(chrs[1], &victim, none, false);
  EXPECT_TRUE(links.sounds.empty());
  EXPECT_EQ(CountSlots(victim, 4, 0), 0);
  // A live hit: the effect, the sound and a burn.
  ChrHitRecord live = Hit(5.0f);
  live.attackType = 2;
  live.hpDamage = 10;
  live.hitEffectKind = 12;
  ChrIns::PlayHitCues(chrs[1], &victim, live, false);
  EXPECT_EQ(links.sounds.size(), 1u);
  EXPECT_EQ(CountSlots(victim, 4, 0), 1);
  // A dead character: no cues, but a throw record still burns.
  ChrHitRecord dead = Hit(5.0f);
  dead.attackType = 2;
  dead.hpDamage = 10;
  dead.throwId = 0;
  HitChr& other = *chrs[2];
  ChrIns::PlayHitCues(chrs[1], &other, dead, true);
  EXPECT_EQ(links.sounds.size(), 1u);
  EXPECT_EQ(CountSlots(other, 4, 0), 1);
  dead.throwId = -1;
  HitChr& third = *chrs[3];
  ChrIns::PlayHitCues(chrs[1], &third, dead, true);
  EXPECT_EQ(CountSlots(third, 4, 0), 0);
}

// Every live hit on the local player shows where it came from, with the world character
// manager's damage-direction switch left off: from the attacker's position, or from the
// hit position without an attacker, towards the player's. Hits on anybody else show
// nothing.
TEST_F(ChrDamage, HitsOnTheLocalPlayerShowTheirDirection) {
  ASSERT_EQ(GetWorldChrManDbg().damageDirTest, 0);
  HitChr& victim = *chrs[0];
  HitChr& attacker = *chrs[1];
  victim.initialPosition[0] = 1.0f, victim.initialPosition[2] = 2.0f;
  attacker.initialPosition[0] = -4.0f, attacker.initialPosition[2] = 6.0f;
  ChrHitRecord hit = Hit(5.0f);
  hit.hitPosition[0] = 3.0f, hit.hitPosition[1] = 1.0f, hit.hitPosition[2] = 4.0f;
  ChrIns::PlayHitCues(&attacker, &victim, hit, false);
  EXPECT_TRUE(links.directions.empty());
  victim.local = true;
  ChrIns::PlayHitCues(&attacker, &victim, hit, false);
  ChrIns::PlayHitCues(nullptr, &victim, hit, false);
  const std::vector<std::vector<tl_float32>> expected = {{-4.0f, 0.0f, 6.0f, 1.0f, 0.0f, 2.0f},
                                                         {3.0f, 1.0f, 4.0f, 1.0f, 0.0f, 2.0f}};
  EXPECT_EQ(links.directions, expected);
  // A dead player and a hit without attack values show nothing more.
  ChrIns::PlayHitCues(&attacker, &victim, hit, true);
  ChrHitRecord empty;
  ChrIns::PlayHitCues(&attacker, &victim, empty, false);
  EXPECT_EQ(links.directions.size(), 2u);
}

}  // namespace chrtest
