// The character's small interface: the untargetable tests, the teams from NPC rows, the
// effect and parameter shortcuts, the field accessors, super-armour damage and spell uses.
#include <gtest/gtest.h>

#include <map>

#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Field/AttachSys.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace {

// An enemy whose maxima, AI manipulator and player data are plain fields, so a test can set each
// one without parameter rows or loaded resources. The ai and data pointers are handed out as they
// are and are not owned here.
class AccessChr : public EnemyIns {
 public:
  explicit AccessChr(WorldChrEntry* entry = nullptr)
      : EnemyIns(entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1) {}
  ChrManipulator* GetAiManipulator() const override { return ai; }
  PlayerGameData* GetPlayerGameData() const override { return data; }
  tl_float32 GetSuperArmorMax() const override { return armorMax; }
  // A fixed value that the super-armour cases look for in recoverTime after a hit.
  tl_float32 GetSuperArmorRecoverTime() const override { return 2.0f; }
  // The enemy's bases come from its NPC row, which these characters do not have.
  tl_int32 GetBaseMaxHp() const override { return baseHp; }
  tl_int32 GetBaseMaxMp() const override { return baseMp; }
  tl_int32 baseHp = 100;
  tl_int32 baseMp = 30;
  bool ApplySpecialEffect(tl_int32 effectId, ChrIns*, tl_int32, tl_float32, tl_float32, tl_float32, bool) override {
    // The id is recorded before the answer is decided, so refused requests show up too: asking for
    // 500 and then -1 leaves {500, -1} but answers true only for the first.
    applied.push_back(effectId);
    return effectId > 0;
  }
  std::vector<tl_int32> applied;
  ChrManipulator* ai = nullptr;
  PlayerGameData* data = nullptr;
  tl_float32 armorMax = 100.0f;
};

// Holds the AI mode and spell counts that the character's shortcuts reach through the frame gate,
// so a test can set them first and read them back after.
class AccessFrameLinks : public ChrFrameLinks {
 public:
  // The think object is just the address of mode, which is why SetAiThinkMode can write through it
  // as a tl_uint32. Without a manipulator there is no think object.
  void* GetAiThink(ChrManipulator* m) override { return m ? &mode : nullptr; }
  void SetAiThinkMode(void* think, tl_uint32 value) override { *static_cast<tl_uint32*>(think) = value; }
  // The lookup inserts a missing spell with 0 uses, so an unknown spell has none left.
  bool HasMagicUses(const PlayerGameData*, tl_int32 magicId, tl_int32 n) override { return uses[magicId] >= n; }
  // Returns the new total, not the change, and sets no lower limit.
  tl_int32 AddMagicUses(PlayerGameData*, tl_int32 magicId, tl_int32 delta) override { return uses[magicId] += delta; }
  tl_float32 GetBreakKnockback(const NpcParamRef&) override { return breakKnockback; }
  tl_uint32 mode = 2;
  std::map<tl_int32, tl_int32> uses;
  tl_float32 breakKnockback = 0.0f;
};

// Keeps the handles of ended attacks in call order, so a test can see which slots really ended
// one.
class AccessAttacks : public ChrAttackLinks {
 public:
  void EndAttack(tl_int32 handle) override { ended.push_back(handle); }
  std::vector<tl_int32> ended;
};

// One action frame and one physics frame serve whatever character asks, so tests here work with a
// single character at a time. The remaining calls are counted or recorded for the checks.
class AccessFrames : public ChrUpdateLinks {
 public:
  ChrActionFrame* GetActionFrame(ChrIns&) override { return &af; }
  // The air switch decides whether a physics character exists at all, which is a different case
  // from one that exists but is not grounded.
  ChrPhysicsFrame* GetPhysicsFrame(ChrIns&) override { return air ? &pf : nullptr; }
  void ClearContacts(ChrIns&) override { ++contactsCleared; }
  void SetDeadCollision(ChrIns&, bool dead) override { deadCollision = dead; }
  void ReportDamageToHud(ChrIns&, tl_int32 damage) override { hud.push_back(damage); }
  void ReleaseBulletsOfOwner(ChrIns&) override { ++bulletsReleased; }
  void NotifyAllegiance(ChrIns&, bool on) override { allegiance.push_back(on); }
  std::vector<bool> allegiance;
  std::vector<tl_int32> hud;
  tl_int32 bulletsReleased = 0;
  ChrActionFrame af;
  ChrPhysicsFrame pf;
  bool air = false;
  tl_int32 contactsCleared = 0;
  bool deadCollision = false;
};

// A slot that counts how often the sweep destroys it.
tl_int32 g_accessDestroyed = 0;
class AccessCountedSlot : public ChrAttachSysSlot {
 public:
  AccessCountedSlot() : ChrAttachSysSlot(1, 0) {}
  // Counting in the destructor catches the destruction itself, whoever triggers it. The counter is
  // global, so a test resets it before adding slots.
  ~AccessCountedSlot() override { ++g_accessDestroyed; }
  AttachSysSlotBaseImpl* Update(tl_float32, const CHR_ATTACHSYS_SLOT_UPDATE_ARG&) override { return nullptr; }
};

// Installs the three gates over the rule fixture, which supplies the parameter tables. They point
// at members of the fixture, so TearDown clears them while the members still exist.
class ChrAccessors : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    SetChrFrameLinks(&links);
    SetChrUpdateLinks(&frames);
    SetChrAttackLinks(&attacks);
  }
  void TearDown() override {
    SetChrFrameLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    SetChrAttackLinks(nullptr);
    // The switches are global, so they go back to their defaults; otherwise the magic switch set
    // in one test would carry over to the next.
    GetChrDebugSwitches() = ChrDebugSwitches();
    ruletest::RuleTest::TearDown();
  }
  AccessFrameLinks links;
  AccessFrames frames;
  AccessAttacks attacks;
};

// Each row changes one input at a time and runs both tests on it. They part only on the
// deactivating entry, state 3, which the event version does not count.
TEST_F(ChrAccessors, UntargetableTests) {
  struct Case {
    const char* what;
    tl_uint8 entryFlags;
    tl_int32 state;
    bool block;
    tl_uint8 blockFlags;
    tl_uint32 word0, word1;
    tl_uint8 eventFlags, stateFlags4;
    // The argument given to both tests. When it is true, bit 31 of the second word is the only one
    // of the flag inputs here that still counts.
    bool flag;
    bool untargetable, byEvent;
  };
  const Case cases[] = {
      {"active and plain", 0, 2, true, 0, 0, 0, 0, 0, false, false, false},
      {"dead", WorldChrEntry::kDead, 2, true, 0, 0, 0, 0, 0, false, true, true},
      {"generated without live block", WorldChrEntry::kGenerate, 2, true, 0, 0, 0, 0, 0, false, true, true},
      {"generated and live", WorldChrEntry::kGenerate, 2, true, 1, 0, 0, 0, 0, false, false, false},
      {"deactivating: only the first", 0, 3, true, 0, 0, 0, 0, 0, false, true, false},
      {"event bit 3", 0, 2, true, 0, 0, 0, 0x08, 0, false, true, true},
      {"stateFlags4 bit 0", 0, 2, true, 0, 0, 0, 0, 0x01, false, true, true},
      {"first word bit 4", 0, 2, true, 0, 0x10, 0, 0, 0, false, true, true},
      {"second word bit 31", 0, 2, true, 0, 0, 0x80000000u, 0, 0, false, true, true},
      {"with the flag only bit 31 counts", 0, 2, true, 0, 0x10, 0, 0x08, 0x01, true, false, false},
      {"with the flag and bit 31", 0, 2, true, 0, 0, 0x80000000u, 0, 0, true, true, true},
      {"no block", 0, 2, false, 0, 0, 0, 0, 0, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh entry and block for each row, so no flag from one case reaches the next.
    WorldChrEntry entry;
    ChrActionFlagBlock block;
    AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr(&entry);
    entry.flags = k.entryFlags;
    entry.state = k.state;
    block.flags = k.blockFlags;
    block.actionFlags[0] = k.word0;
    block.actionFlags[1] = k.word1;
    // Without a block there are no action words to read, and the last row expects that to mean
    // targetable.
    entry.actionFlags = k.block ? &block : nullptr;
    chr->eventFlags = k.eventFlags;
    chr->stateFlags4 = k.stateFlags4;
    EXPECT_EQ(chr->IsUntargetable(k.flag), k.untargetable);
    EXPECT_EQ(chr->IsUntargetableByEvent(k.flag), k.byEvent);
    // The block lives on the stack, so the entry lets go of it before the character is destroyed.
    entry.actionFlags = nullptr;
    TLDelete(chr);
  }
  // Nothing in this test sets up a local player, and the answer is then false.
  EXPECT_FALSE(IsLocalPlayerDead());
}

// The row's team number is mapped to a team type, type 5 is kept once taken, and state 132
// overrides the answer without being stored.
TEST_F(ChrAccessors, TeamsFromNpcRowsAndState132) {
  std::map<std::uint32_t, RuleRow> rows;
  // Makes rows 100, 103, 109 and 112, each id being 100 plus its team number.
  for (int team : {0, 3, 9, 12}) rows.emplace(100 + team, RuleRow(paramgen::NpcParamType()).Set("team", team));
  LoadTable(paramgen::NpcParamType(), rows);
  ruletest::SpEffectRow state132;
  state132.U8(342, 132);
  LoadRows({{500, state132}});

  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  const struct {
    // Team 3 becomes type 9, team 9 becomes 14 and team 12 becomes 0. The id 999 has no row and
    // ends at 6, the same as team 0.
    tl_int32 chrType, npcId, team;
  } cases[] = {{0, 100, 6}, {0, 103, 9}, {0, 109, 14}, {0, 112, 0}, {0, 999, 6}};
  for (const auto& k : cases) {
    chr->chrType = k.chrType;
    // Cleared for each case, so the result owes nothing to the one before.
    chr->teamType = 0;
    chr->npcParam.Set(k.npcId);
    chr->ComputeTeamType();
    EXPECT_EQ(chr->teamType, k.team) << k.npcId;
  }
  // CHR_TYPE 4 with NPC parameters takes 5 and keeps it whatever the row says later.
  chr->chrType = 4;
  // The reference still holds 999, an id without a row, so the 5 expected here cannot come from a
  // row's team.
  chr->ComputeTeamType();
  EXPECT_EQ(chr->teamType, 5);
  chr->chrType = 0;
  // Row 103 gave type 9 in the table above, so a 5 afterwards shows that the row was not applied.
  chr->npcParam.Set(103);
  chr->ComputeTeamType();
  EXPECT_EQ(chr->teamType, 5);
  // State 132 answers 15 while the stored team stays.
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(500, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  chr->GetSpecialEffect()->Update(0.033333335f, false);  // the entry starts running
  EXPECT_EQ(chr->GetTeamType(), 15);
  EXPECT_EQ(chr->teamType, 5);
  // The first call removes the entry and the second finds nothing, so success means something was
  // really removed.
  EXPECT_TRUE(chr->RemoveSpecialEffectById(500));
  EXPECT_FALSE(chr->RemoveSpecialEffectById(500));
  EXPECT_EQ(chr->GetTeamType(), 5);
  TLDelete(chr);
}

// Covers how a use's effect id is built from a row's base and a variation number, then the readers
// of single NPC row fields.
TEST_F(ChrAccessors, UseEffectIdsAndNpcFlags) {
  LoadTable(paramgen::EquipParamGoodsType(), {{40, RuleRow(paramgen::EquipParamGoodsType()).Set("useEffectBase", 20)}});
  LoadTable(paramgen::MagicType(), {{3000, RuleRow(paramgen::MagicType()).Set("useEffectBase", 7)}});
  LoadTable(paramgen::NpcParamType(),
            {{1, RuleRow(paramgen::NpcParamType()).Set("byte320", 9).Set("flags325", 0x10).Set("effectTarget", 0x08)}});
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  chr->currentItemId = 40;
  chr->currentMagicId = 3000;
  EXPECT_EQ(chr->GetUseEffectId(3), -1);  // neither use bit
  frames.af.actionKind = 0x80;            // goods use
  // The variation counts in hundreds on top of the row's base: 3 * 100 + 20 = 320 for the goods,
  // and 3 * 100 + 7 = 307 for the spell below.
  EXPECT_EQ(chr->GetUseEffectId(3), 320);
  // A negative variation gives no effect, even with a valid goods row.
  EXPECT_EQ(chr->GetUseEffectId(-1), -1);
  frames.af.actionKind = 0x180;           // the spell replaces the goods value
  EXPECT_EQ(chr->GetUseEffectId(3), 307);
  chr->currentMagicId = 4000;             // no row
  // With the spell bit set, a missing magic row gives -1; it does not fall back to the goods value
  // 320.
  EXPECT_EQ(chr->GetUseEffectId(3), -1);

  // No NPC row has been set yet, and the field then reads 0.
  EXPECT_EQ(chr->NpcParamByte320(), 0);
  chr->npcParam.Set(1);
  EXPECT_EQ(chr->NpcParamByte320(), 9);
  EXPECT_TRUE(chr->NpcParamFlag325Bit4());
  EXPECT_TRUE(chr->IsDeathNotSaved());
  // The replacement depends on the character type: 8 becomes 1 for the default type, and 9 becomes
  // 10 for type 12, where 7 passes unchanged.
  EXPECT_EQ(chr->AdjustKindForChrType(8), 1);
  chr->chrType = 12;
  EXPECT_EQ(chr->AdjustKindForChrType(9), 10);
  EXPECT_EQ(chr->AdjustKindForChrType(7), 7);
  EXPECT_FALSE(chr->HasSpecialEffectFlag(40));
  TLDelete(chr);
}

TEST_F(ChrAccessors, ThinkModeRequestsThrowCountAndNavigation) {
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  EXPECT_FALSE(chr->SetAiThinkMode(3));  // no AI manipulator
  int token = 0;
  // The fake gate only compares this pointer with null, so any valid address will do. It is
  // cleared again below, before the local goes away.
  chr->ai = reinterpret_cast<ChrManipulator*>(&token);
  // True means there is an AI to ask, not that the mode was taken: 7 is answered with true and the
  // mode stays 2, while 5 is written.
  EXPECT_TRUE(chr->SetAiThinkMode(7));
  EXPECT_EQ(links.mode, 2u);
  EXPECT_TRUE(chr->SetAiThinkMode(5));
  EXPECT_EQ(links.mode, 5u);
  chr->ai = nullptr;

  // Request 4 has no slot to go to. Slot 0 must stay at -1, which would fail if the index wrapped
  // round to the start.
  chr->SetActionRequest(4, 9);
  chr->SetActionRequest(3, 8);
  EXPECT_EQ(frames.af.requests[0], -1);
  EXPECT_EQ(frames.af.requests[3], 8);

  // Without a throw node nothing can be set, and the count reads as 0.
  EXPECT_FALSE(chr->SetThrowNodeCount(3));
  EXPECT_EQ(chr->GetThrowNodeCount(), 0);
  ThrowNode node;
  EXPECT_EQ(1, node.escHp);  // a node's count starts at 1
  chr->throwNode = &node;
  // Negative counts are held at 0, so -5 is accepted but stored as 0.
  EXPECT_TRUE(chr->SetThrowNodeCount(-5));
  EXPECT_EQ(node.escHp, 0);
  EXPECT_TRUE(chr->SetThrowNodeCount(4));
  EXPECT_EQ(chr->GetThrowNodeCount(), 4);
  chr->throwNode = nullptr;

  ASSERT_NE(chr->navPosition, nullptr);
  chr->navPosition->meshId = 77;
  EXPECT_EQ(chr->GetNavMapId(), 77);  // no physics character
  // From here a physics character exists. While it is off the ground the stored mesh id is
  // withheld and -1 returned; once grounded, 77 comes back.
  frames.air = true;
  frames.pf.grounded = 0;
  EXPECT_EQ(chr->GetNavMapId(), -1);
  frames.pf.grounded = 1;
  EXPECT_EQ(chr->GetNavMapId(), 77);

  // Readiness words: 255 is "not ready".
  EXPECT_FALSE(chr->IsActionWord121(0));
  frames.af.word121 = 4;
  // An argument of 0 asks whether the word is set at all, and another value asks for an exact
  // match: with 4 stored, 0 and 4 succeed and 5 fails.
  EXPECT_TRUE(chr->IsActionWord121(0));
  EXPECT_TRUE(chr->IsActionWord121(4));
  EXPECT_FALSE(chr->IsActionWord121(5));
  EXPECT_FALSE(chr->IsActionReadyA());  // its own entry is not active: untargetable
  // Readiness needs both a targetable character and word 122 set, so the two conditions are met
  // one after the other.
  chr->GetEntry()->state = WorldChrEntry::kStateActive;
  EXPECT_FALSE(chr->IsActionReadyA());  // word 122 still 255
  frames.af.word122 = 0;
  EXPECT_TRUE(chr->IsActionReadyA());

  chr->attackSlots[2].handle = 33;
  // Indices 8 and -1 are outside the slots and end nothing. Slot 2 passes its handle 33 to the
  // gate once and is reset to -1.
  chr->EndAttackSlot(8);
  chr->EndAttackSlot(-1);
  chr->EndAttackSlot(2);
  EXPECT_EQ(attacks.ended, std::vector<tl_int32>{33});
  EXPECT_EQ(chr->attackSlots[2].handle, -1);
  // Set beforehand to show that activating a slot clears the end mark left by an earlier attack.
  frames.af.attackEnded = 1;
  chr->ActivateAttackSlot(1);
  EXPECT_EQ(chr->attackSlots[1].active, 1);
  EXPECT_EQ(frames.af.attackEnded, 0u);
  TLDelete(chr);
}

// Follows the entry's flags through the character's setters, with the dead sweep tied to the
// change from alive to dead.
TEST_F(ChrAccessors, FlagsPresenceAndTheDeadSweep) {
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  entry.actionFlags = &block;
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr(&entry);
  // The dead flag has to work without a controller too.
  chr->ctrl = nullptr;
  g_accessDestroyed = 0;
  chr->attachSys.AddSlotAligned<AccessCountedSlot>(4);
  chr->attachSys.AddSlotAligned<AccessCountedSlot>(4);
  chr->SetDeadFlag(true);
  EXPECT_EQ(g_accessDestroyed, 2);
  EXPECT_EQ(frames.contactsCleared, 1);
  // Added after death, so it would raise the count to 3 if setting the flag again repeated the
  // sweep.
  chr->attachSys.AddSlotAligned<AccessCountedSlot>(4);
  chr->SetDeadFlag(true);  // already dead: no second sweep
  EXPECT_EQ(g_accessDestroyed, 2);
  EXPECT_TRUE(entry.IsDead());
  chr->SetDeadFlag(false);
  EXPECT_FALSE(entry.IsDead());

  // A request of 1 is stored as target 2, and 3 changes nothing. With disableEventBackread set,
  // the same request of 1 stores 0 instead.
  chr->SetPresenceTarget(1);
  EXPECT_EQ(entry.target, 2);
  chr->SetPresenceTarget(3);
  EXPECT_EQ(entry.target, 2);
  chr->disableEventBackread = 1;
  chr->SetPresenceTarget(1);
  EXPECT_EQ(entry.target, 0);

  // Bit 27 of the second action word keeps aim mode from being switched on; with the word cleared,
  // the same call sets the bit.
  block.actionFlags[1] = 1u << 27;
  chr->SetAimMode(true);
  EXPECT_FALSE(chr->stateFlags2 & 0x10);
  block.actionFlags[1] = 0;
  chr->SetAimMode(true);
  EXPECT_TRUE(chr->stateFlags2 & 0x10);

  // Having no HP does not matter to this check when the argument is false: stamina 5 is enough.
  // With stamina at 0 it fails.
  chr->hp = 0;
  chr->stamina = 5;
  EXPECT_TRUE(chr->CanActWithStamina(false));
  chr->stamina = 0;
  EXPECT_FALSE(chr->CanActWithStamina(true));
  entry.actionFlags = nullptr;
  TLDelete(chr);
}

// Damage goes to the normal durability first and then to the extra one; the armour breaks when
// both are used up. The second half covers knockback and spell uses.
TEST_F(ChrAccessors, SuperArmorDamageAndSpellUses) {
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  struct Case {
    const char* what;
    tl_float32 durability, extra;
    ChrIns::SuperArmorHit hit;
    // The recover time tells the outcomes apart: 2.0 after ordinary damage, -0.01 after a break,
    // and the starting 0.5 when a throw changes nothing.
    tl_float32 afterDurability, afterExtra, afterRecover;
    tl_uint8 broke;
  };
  const Case cases[] = {
      {"a dent", 100.0f, 0.0f, {30, 1.0f, false, false, nullptr}, 70.0f, 0.0f, 2.0f, 0},
      {"the multiplier scales it", 100.0f, 0.0f, {30, 2.0f, false, false, nullptr}, 40.0f, 0.0f, 2.0f, 0},
      {"the extra durability takes the rest", 20.0f, 50.0f, {30, 1.0f, false, false, nullptr}, 0.0f, 40.0f, 2.0f, 0},
      {"both spent: a break", 20.0f, 5.0f, {30, 1.0f, false, false, nullptr}, 0.0f, 0.0f, -0.01f, 1},
      {"a throw leaves it", 100.0f, 0.0f, {90, 1.0f, true, false, nullptr}, 100.0f, 0.0f, 0.5f, 0},
      {"a forced break", 100.0f, 0.0f, {0, 1.0f, true, true, nullptr}, 100.0f, 0.0f, -0.01f, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    chr->SADurability = k.durability;
    chr->ExtraSADurability = k.extra;
    // Chosen to differ from both 2.0 and -0.01, so an untouched timer can be recognised.
    chr->recoverTime = 0.5f;
    chr->saBreak = 0;
    // With durability 20 and extra 50, a hit of 30 empties the first and takes the remaining 10
    // from the second, leaving 40. With extra 5 the total of 25 is too little, so it breaks. A
    // forced break leaves the durability at 100.
    chr->ApplySuperArmorDamage(k.hit);
    EXPECT_FLOAT_EQ(chr->SADurability, k.afterDurability);
    EXPECT_FLOAT_EQ(chr->ExtraSADurability, k.afterExtra);
    EXPECT_FLOAT_EQ(chr->recoverTime, k.afterRecover);
    EXPECT_EQ(chr->saBreak, k.broke);
  }
  // A break takes the NPC row's knockback distance when it has one.
  LoadTable(paramgen::NpcParamType(), {{1, RuleRow(paramgen::NpcParamType())}});
  chr->npcParam.Set(1);
  links.breakKnockback = 2.5f;
  tl_float32 knockback = 1.0f;
  chr->SADurability = 10.0f;
  chr->ExtraSADurability = 0.0f;
  // 50 against a durability of 10 is a break, so the caller's 1.0 is replaced by the row's 2.5.
  // The cases above pass null, so the knockback pointer is optional.
  chr->ApplySuperArmorDamage({50, 1.0f, false, false, &knockback});
  EXPECT_FLOAT_EQ(knockback, 2.5f);

  // Spell uses need player data; the "All No MagicQty Consume" switch blocks spending.
  links.uses[3000] = 2;
  // Two uses are there, yet without player data the character has none and changing them returns
  // 0.
  EXPECT_FALSE(chr->HasMagicUses(3000, 1));
  EXPECT_EQ(chr->ChangeMagicUses(-1, 3000), 0);
  int data = 0;
  chr->data = reinterpret_cast<PlayerGameData*>(&data);
  EXPECT_TRUE(chr->HasMagicUses(3000, 2));
  EXPECT_FALSE(chr->HasMagicUses(3000, 3));
  // Returns what is left after the change: 2 - 1 = 1.
  EXPECT_EQ(chr->ChangeMagicUses(-1, 3000), 1);
  GetChrDebugSwitches().allNoMagicQtyConsume = 1;
  EXPECT_EQ(chr->ChangeMagicUses(-1, 3000), 0);
  EXPECT_EQ(links.uses[3000], 1);
  // The switch stops spending only. Adding 2 to the remaining use still works and gives 3.
  EXPECT_EQ(chr->ChangeMagicUses(2, 3000), 3);
  TLDelete(chr);
}

// A behaviour row leads to a special effect through its refId, but only if the row is marked as
// referring to one. Animation offsets and resource shortcuts follow.
TEST_F(ChrAccessors, BehaviourEffectsAndAnimationOffsets) {
  LoadTable(paramgen::BehaviorParamType(false), {{10, RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 2).Set("refId", 500)},
                                                 {11, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 501)}});
  ruletest::SpEffectRow plain;
  LoadRows({{500, plain}});
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  EXPECT_TRUE(chr->ApplyBehaviorSpecialEffect(10));
  EXPECT_FALSE(chr->ApplyBehaviorSpecialEffect(11));  // not a special effect: asks for -1
  EXPECT_FALSE(chr->ApplyBehaviorSpecialEffect2(12, 0));  // no row: nothing asked
  // Row 10 asks for 500 and row 11 for -1. The missing row 12 adds nothing, so the list has two
  // ids rather than three.
  EXPECT_EQ(chr->applied, (std::vector<tl_int32>{500, -1}));
  // The override of ApplySpecialEffect only records ids, so the effect is put in the list directly
  // to give the removal something to find.
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(500, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  EXPECT_TRUE(chr->RemoveBehaviorSpecialEffect(10));
  EXPECT_FALSE(chr->HasSpecialEffectEntry(500));

  chr->SetAnimIdOffset(3000);
  // The offset goes to index 2 of the backup, and bit 0x08 of stateFlags4 marks that one is set.
  // Clearing has to undo both.
  EXPECT_EQ(chr->backup->animIdOffsets[2], 3000);
  EXPECT_TRUE(chr->stateFlags4 & 0x08);
  chr->ClearAnimIdOffset();
  EXPECT_EQ(chr->backup->animIdOffsets[2], 0);
  EXPECT_FALSE(chr->stateFlags4 & 0x08);
  EXPECT_EQ(chr->GetEnemyData(), nullptr);  // resources not ready
  // Without a model to read, the value is -1.
  EXPECT_EQ(chr->GetModelValueA(), -1);
  chr->SetTextureOverrideId(7);
  EXPECT_EQ(chr->res->textureOverrideId, 7);
  TLDelete(chr);
}

// Runs the effect step over a steady MP drain and two state effects, then removes the states to
// see their flags and notices end.
TEST_F(ChrAccessors, TheEffectStepDrainsMpAndFollowsStates) {
  ruletest::SpEffectRow drain, state47, state132;
  // The 5 at offset 168 is the MP lost in each step.
  drain.Duration(-1.0f).S32(168, 5);
  state47.Duration(-1.0f).U8(342, 47);
  state132.Duration(-1.0f).U8(342, 132);
  LoadRows({{2020, drain}, {2047, state47}, {2132, state132}});
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  entry.actionFlags = &block;
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr(&entry);
  chr->maxHp = chr->hp = 100;
  chr->maxMp = chr->mp = 30;
  SpecialEffect* list = chr->GetSpecialEffect();
  for (tl_int32 id : {2020, 2047, 2132}) ASSERT_GE(list->AddEffect(id, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  list->Update(0.033333335f, false);
  chr->UpdateSpecialEffects(0.033333335f);  // the maxima settle first (the base MP is the HP's)
  // Read after the first step rather than written as a number, because that step also recomputes
  // the maxima; only the second step is a clean measure of the drain.
  const tl_int32 settled = chr->mp;
  EXPECT_EQ(block.actionFlags[1] & 0x02u, 0x02u);
  EXPECT_TRUE(chr->stateFlags4 & 0x10);
  chr->UpdateSpecialEffects(0.033333335f);
  EXPECT_EQ(chr->mp, settled - 5);
  EXPECT_EQ(frames.allegiance, std::vector<bool>{true});  // once, when it starts
  // Both states are removed before the next step, so that single step must send one false notice
  // and clear bit 0x02.
  EXPECT_TRUE(list->RemoveEntryWithId(2132));
  EXPECT_TRUE(list->RemoveEntryWithId(2047));
  chr->UpdateSpecialEffects(0.033333335f);
  EXPECT_EQ(frames.allegiance, (std::vector<bool>{true, false}));
  EXPECT_EQ(block.actionFlags[1] & 0x02u, 0u);
  entry.actionFlags = nullptr;
  TLDelete(chr);
}

// Uses a plain TEST, so the three gates of the fixture are not installed; only the controller's
// bits and the entry are looked at.
TEST(ChrAccessorsCtrl, CollisionBitsGoToTheController) {
  PlainCtrl ctrl;
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  chr->ctrl = &ctrl;
  ctrl.collisionFlags = 0;
  chr->SetDeadFlag(true);
  EXPECT_EQ(ctrl.collisionFlags & 0x40, 0x40);
  chr->SetDeadFlag(false);
  EXPECT_EQ(ctrl.collisionFlags & 0x40, 0);
  // Marks both sides, bit 0x100 on the controller and the generate flag on the character's entry.
  chr->FlagAsGenerated();
  EXPECT_EQ(ctrl.collisionFlags & 0x100, 0x100);
  EXPECT_TRUE(chr->GetEntry()->IsGenerated());
  // These two setters are inverted: false sets the bit and true clears it. Two false calls give
  // 0x3, and true for bit 0 then leaves 0x2.
  chr->SetCollisionFlagBit0(false);
  chr->SetCollisionFlagBit1(false);
  EXPECT_EQ(ctrl.collisionFlags & 0x3, 0x3);
  chr->SetCollisionFlagBit0(true);
  EXPECT_EQ(ctrl.collisionFlags & 0x3, 0x2);
  // The controller is a local object, so the character lets go of it before being destroyed.
  chr->ctrl = nullptr;
  TLDelete(chr);
}

// A throw's conditions are the throw kinds (row byte 346) of the character's active
// special effects.
TEST_F(ChrAccessors, ThrowConditionsAreTheActiveEffectsThrowKinds) {
  LoadRows({{2020, ruletest::SpEffectRow().Duration(-1.0f).U8(346, 4)}, {2021, ruletest::SpEffectRow().Duration(-1.0f)}});
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  // Hides the fixture's member of the same name within this test.
  ThrowNodeLinks links;
  for (tl_int32 kind = 1; kind <= 6; ++kind) EXPECT_FALSE(links.HasThrowCondition(*chr, kind)) << kind;
  // The effect without a throw kind goes in first, so a search that looked only at the first entry
  // would miss kind 4.
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(2021, 1.0f, 1.0f, 8, false, 1.0f, false), 0);
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(2020, 1.0f, 1.0f, 8, false, 1.0f, false), 0);
  chr->GetSpecialEffect()->Update(0.033333335f, false);
  for (tl_int32 kind = 1; kind <= 6; ++kind) EXPECT_EQ(links.HasThrowCondition(*chr, kind), kind == 4) << kind;
  TLDelete(chr);
}

// One effect takes 20 HP per step; three steps show a plain loss, a blocked one and a fatal one.
TEST_F(ChrAccessors, HpChangeBySpecialEffects) {
  LoadRows({{2010, ruletest::SpEffectRow().Duration(-1.0f).S32(160, 20)}});
  AccessChr* chr = new (16, TLGetDefaultHeap()) AccessChr();
  chr->maxHp = 100;
  chr->hp = 30;
  ASSERT_GE(chr->GetSpecialEffect()->AddEffect(2010, 1.0f, 1.0f, 8, false, 1.0f, false), 0);
  chr->GetSpecialEffect()->Update(0.033333335f, false);
  chr->ApplyEffectHpChange();
  // 30 - 20 = 10. The source handle 8 is known already, but no killer is named while the character
  // lives.
  EXPECT_EQ(chr->hp, 10);
  EXPECT_EQ(chr->killerHandle, -1);
  // The event NoDamage bit keeps a loss away (the HUD hears of no damage).
  chr->eventFlags = 0x04;
  chr->ApplyEffectHpChange();
  EXPECT_EQ(chr->hp, 10);
  chr->eventFlags = 0;
  // The deciding tick names the effect's source as the killer and frees the bullets.
  chr->ApplyEffectHpChange();
  // Only 10 HP are left for a loss of 20, so HP stops at 0.
  EXPECT_EQ(chr->hp, 0);
  EXPECT_EQ(chr->killerHandle, 8);
  EXPECT_EQ(frames.bulletsReleased, 1);
  // The HUD is told the HP really lost: 20, then 0 for the blocked step, then 10 rather than 20
  // for the last.
  EXPECT_EQ(frames.hud, (std::vector<tl_int32>{20, 0, 10}));
  TLDelete(chr);
}

}  // namespace
}  // namespace chrtest
