// The fixture of the hit reception, saved state and synchronisation tests: a world of
// three blocks whose first block holds four characters with action-flag blocks, and
// fakes of the damage, session, world and frame gates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

// A character whose identity, link and guard answers the test sets.
class HitChr : public EnemyIns {
 public:
  // Current and maximum values are set together, so each character starts full and a test can read
  // a loss as 1000 minus hp or 100 minus stamina.
  HitChr(WorldChrEntry* entry, tl_int32 handle) : EnemyIns(entry, nullptr, handle, u"c2300", 0, nullptr, -1, -1) {
    maxHp = hp = 1000;
    maxStamina = stamina = 100;
  }
  bool IsLocalPlayer() const override { return local; }
  bool IsRemotePlayer() const override { return remote; }
  // Setting player alone gives a player that is neither local nor remote, a case the other two
  // flags cannot express.
  bool IsPlayerIns() const override { return local || remote || player; }
  tl_int32 Query197() const override { return link; }
  bool Query160() const override { return async; }
  tl_int32 Query67() const override { return guardAngle; }
  // Query71 and Query72 answer from the same field and the argument is ignored, so a test cannot
  // make the two differ.
  tl_int32 Query71(tl_int32) const override { return guardStrength; }
  tl_int32 Query72() const override { return guardStrength; }
  tl_int32 guardStrength = 0;
  const NpcParamRef* GetNpcParamRef() const override { return withNpc ? &npcParam : nullptr; }
  // The id is recorded before the base call, so applied lists each attempt even when the base
  // refuses the effect. The default arguments are repeated because C++ takes them from the static
  // type of the call, here HitChr.
  bool ApplySpecialEffect(tl_int32 effectId, ChrIns* source, tl_int32 buildup = 0, tl_float32 a = 1.0f,
                          tl_float32 b = 1.0f, tl_float32 scale = 1.0f, bool localOnly = false) override {
    applied.push_back(effectId);
    return EnemyIns::ApplySpecialEffect(effectId, source, buildup, a, b, scale, localOnly);
  }
  std::vector<tl_int32> applied;
  bool local = false, remote = false, player = false, async = false, withNpc = false;
  tl_int32 link = -1;
  tl_int32 guardAngle = 0;
};

class DamageLinks : public ChrDamageLinks {
 public:
  void ResetPatrol(ChrIns&) override { ++patrolResets; }
  bool IsGuarding(const ChrIns&) override { return guarding; }
  // The result is raw whatever the hit holds, so tests choose the damage directly. The output
  // pointer is optional and receives zero when given.
  tl_float32 ComputeRawDamage(ChrIns&, ChrIns*, const ChrHitRecord&, tl_float32* sa) override {
    if (sa) *sa = 0.0f;
    return raw;
  }
  tl_float32 GetFallHeight(const ChrIns&) override { return 3.0f; }
  tl_float32 GetFallDamageFactor(const ChrIns&, tl_float32 h) override {
    // Keeps the height the caller passes in, which lets a test see whether the fixed 3.0 from
    // GetFallHeight was altered on the way.
    heights.push_back(h);
    return fallFactor;
  }
  void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
  void PadRumble(tl_int32 pattern) override { rumbles.push_back(pattern); }
  tl_int32 GetNpcHitStopByte(const ChrIns&) override { return hitStopByte; }
  tl_float32 GetAttackHitStopTime(tl_int32, tl_int32) override { return hitStopTime; }
  tl_int32 GetEffectiveDamageLevel(ChrIns&, const ChrHitRecord&) override { return level; }
  tl_float32 GetKnockbackResistance(ChrIns&, const ChrHitRecord&) override { return resistance; }
  void StartKnockback(ChrIns&, const tl_float32*, tl_float32 push) override { pushes.push_back(push); }
  tl_float32 GetRecoilTime(const ChrIns&) override { return recoil; }
  void PushAttackerBack(ChrIns&, const tl_float32*, tl_float32 rest, tl_float32, tl_float32) override {
    recoils.push_back(rest);
  }
  bool IsThrowable(const ChrIns&) override { return true; }
  void DropItemLot(ChrIns&) override { ++lotsDropped; }
  // Shares its counter with WearEquipment, so wears gives the total of both calls and not which
  // one was made.
  void WearArmour(ChrIns&) override { ++wears; }
  tl_int32 GetBehaviorKind(ChrIns&, tl_int32) override { return behaviorKind; }
  void PlayGuardReaction(ChrIns&, tl_int32 animId, ChrHitRecord&) override { guardAnims.push_back(animId); }
  tl_int32 behaviorKind = 0;
  std::vector<tl_int32> guardAnims;
  void WearEquipment(ChrIns&, tl_uint8) override { ++wears; }
  // The damage-direction cues: (from, to) as given.
  void ShowDamageDirection(const tl_float32 from[4], const tl_float32 to[4]) override {
    // Stored as six numbers, the xyz of from followed by the xyz of to; the fourth component of
    // each is dropped.
    directions.push_back({from[0], from[1], from[2], to[0], to[1], to[2]});
  }
  std::vector<std::vector<tl_float32>> directions;
  tl_int32 patrolResets = 0, lotsDropped = 0, wears = 0, hitStopByte = 0, level = 1;
  bool guarding = false;
  tl_float32 raw = 0.0f, fallFactor = 0.0f, hitStopTime = 0.0f, resistance = 0.0f, recoil = 0.0f;
  std::vector<tl_float32> heights, pushes, recoils;
  std::vector<std::string> sounds;
  std::vector<tl_int32> rumbles;
};

class SessionActions : public ChrActionLinks {
 public:
  tl_int32 GetSessionState() override { return state; }
  void SendPacketToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) override {
    // The bytes are copied, so a recorded packet stays readable after the sender's buffer is gone.
    sent.push_back({kind, std::vector<tl_uint8>(data, data + size)});
  }
  tl_int32 state = 0;
  std::vector<std::pair<tl_int32, std::vector<tl_uint8>>> sent;
};

class HeldWorld : public ChrWorldLinks {
 public:
  bool HasNetSyncEntry(tl_int32) override { return held; }
  // The turned character faces +z (turned half way round about y).
  bool GetCtrlTransform(const ChrIns& chr, tl_float32 m[12]) override {
    // The character is matched by address. For others the matrix is left untouched and false tells
    // the caller that there is no transform.
    if (&chr != turned) return false;
    // Only the x and z diagonal elements are written; the other ten keep what the caller put
    // there, so the half turn relies on the matrix having been initialised.
    m[0] = -1.0f, m[10] = -1.0f;
    return true;
  }
  bool held = false;
  const ChrIns* turned = nullptr;
};

class Frames : public ChrUpdateLinks {
 public:
  // All characters share this one frame, so a change made through one is seen through the others.
  ChrActionFrame* GetActionFrame(ChrIns&) override { return &af; }
  ChrActionFrame af;
};

class ChrDamage : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    SetChrCtrlLinks(&ctrl);
    SetChrInsFactoryLinks(&factory);
    SetChrOnlineLinks(&online);
    deferred = DelayDeleteManImp::Create();
    const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u, 0x0B000000u};
    // A fatal failure here ends SetUp while man is still null, which the delete in TearDown
    // accepts.
    ASSERT_TRUE(world.BuildFromMapIdSet(ids, 3));
    man = new WorldChrManImp(&world);
    SetChrDamageLinks(&links);
    SetChrActionLinks(&actions);
    SetChrWorldLinks(&world_);
    SetChrUpdateLinks(&frames);
    man->CreatePlayerTables();
    WorldBlockChr& block = man->blocks[0];
    ASSERT_TRUE(block.chrs.Allocate(4));
    for (tl_int32 i = 0; i < 4; ++i) {
      blocks_[i].flags = 0;
      // The array only refers to the characters: TearDown deletes man and never these pointers
      // themselves.
      chrs[i] = new (16, TLGetDefaultHeap()) HitChr(&block.chrs.entries[i], MakeChrHandle(0, i));
      block.chrs.entries[i].state = WorldChrEntry::kStateActive;
      // The flag blocks are fixture members, so they outlive the manager, which TearDown deletes
      // before members are destroyed.
      block.chrs.entries[i].actionFlags = &blocks_[i];
      // Built from the same block and index as the handle, so the id leads back to the same entry.
      chrs[i]->netSyncId = static_cast<tl_int32>(MakeChrShortHandle(0, i));
    }
    man->RegisterChrTable(0, &block.chrs);
  }
  void TearDown() override {
    // The manager goes first, while the deferred-delete manager, the links and the world still
    // exist for anything its destruction reaches.
    delete man;
    DelayDeleteManImp::DestroyForTesting();
    SetChrCtrlLinks(nullptr);
    SetChrInsFactoryLinks(nullptr);
    SetChrOnlineLinks(nullptr);
    SetChrDamageLinks(nullptr);
    SetChrActionLinks(nullptr);
    SetChrWorldLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    // The switches are global and outlive the fixture, so a value left by one test would otherwise
    // carry into the next.
    GetChrDebugSwitches() = ChrDebugSwitches();
    GetWorldChrManDbg().hitStopTest = 0;
    ruletest::RuleTest::TearDown();
  }
  // Kind 2 counts single effect slots whose requested id equals effect. With any other kind,
  // effect is ignored and burn slots are counted.
  static tl_int32 CountSlots(const ChrIns& chr, tl_int32 kind, tl_int32 effect) {
    tl_int32 n = 0;
    for (AttachSysSlotBaseImpl* s = chr.attachSys.head; s; s = s->next) {
      if (kind == 2) {
        auto* sfx = dynamic_cast<ChrSingleSfxSlot*>(s);
        n += sfx && sfx->requestedEffectId == effect ? 1 : 0;
      } else {
        n += dynamic_cast<ChrBurnSlot*>(s) ? 1 : 0;
      }
    }
    return n;
  }

  // The links are held by value while the setters receive their addresses, which is why TearDown
  // passes null before these members are destroyed.
  FakeCtrlLinks ctrl;
  FakeFactory factory;
  FakeOnline online;
  WorldInfoOwner world;
  WorldChrManImp* man = nullptr;
  DelayDeleteManImp* deferred = nullptr;
  // Only the first attack value is set; the rest of the record keeps its defaults, and the caller
  // gets its own copy to adjust.
  static ChrHitRecord Hit(tl_float32 physical) {
    ChrHitRecord hit;
    hit.attackValues[0] = physical;
    return hit;
  }

  DamageLinks links;
  SessionActions actions;
  HeldWorld world_;
  Frames frames;
  ChrActionFlagBlock blocks_[4];
  HitChr* chrs[4] = {};
};

}  // namespace chrtest
