// Fresh parameter managers with a SpEffectParam table built from paramgen rows, and a
// character stand-in that owns a special-effect list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace ruletest {

using paramgen::SpEffectRow;

// The getters hand back plain public fields, so a test changes what the rules see by assigning to
// a field between two calls. The defaults are handle 100, team 1, not a player, target index 0.
class FakeOwner : public NS_ZARN::SpecialEffectOwner {
 public:
  // Members are initialised in declaration order, so the list, declared last, gets this pointer
  // once the other fields hold their values. Keep it last if fields are added.
  explicit FakeOwner(tl_int32 handle = 100, tl_int32 team = 1) : handle(handle), team(team), list(this) {}
  tl_int32 GetHandle() const override { return handle; }
  tl_int32 GetEffectTargetIndex() const override { return targetIndex; }
  tl_int32 GetChrType() const override { return chrType; }
  tl_int32 GetRawTeamType() const override { return team; }
  bool IsPlayer() const override { return player; }
  bool IsPlayerIdInReservedRange() const override { return reserved; }
  tl_uint8 GetOverrideLock() const override { return overrideLock; }
  // The interface asks for a mutable list from a const getter, hence the cast; a caller holding a
  // const owner can still change the list.
  NS_ZARN::SpecialEffect* GetSpecialEffect() const override { return const_cast<NS_ZARN::SpecialEffect*>(&list); }
  bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner* source, tl_int32, tl_float32 a, tl_float32 b,
                          tl_float32, bool) override {
    // The request is recorded before it is tried, so applied also holds effects that the list then
    // refuses.
    applied.push_back({effectId, source});
    // An index of 0 or more means the effect was taken; the negative results -1 and -2 both become
    // false. The interval factor, the last float and the flag of the call are ignored.
    return list.AddEffectIfAllowed(this, effectId, source, a, b, false) >= 0;
  }

  // The source is a borrowed pointer and is null when the effect was started without one.
  struct Applied {
    tl_int32 id;
    SpecialEffectOwner* source;
  };
  tl_int32 handle;
  tl_int32 team;
  tl_int32 targetIndex = 0;
  tl_int32 chrType = 0;
  bool player = false;
  bool reserved = false;
  tl_uint8 overrideLock = 0;
  std::vector<Applied> applied;
  NS_ZARN::SpecialEffect list;
};

// Gives each test its own managers and tables. GoogleTest destroys the fixture object after
// TearDown, so lists held as fixture members are destroyed when the managers are already gone.
class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
    // The rules reach the parameters through this link, so it has to name the same object as the
    // singleton.
    ASSERT_EQ(NS_ZARN::ParamGetSoloLink(), NS_ZARN::SoloParamMan::GetInstance());
  }
  void TearDown() override {
    // The table is reached through the manager, so this clean-up has to come before
    // DestroyParamManagers.
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      // Each resource is unlinked before it is deleted, so the table keeps no pointer to freed
      // memory. This needs a ForEach that allows the visited element to be removed.
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::DestroyParamManagers();
    // Tests install links to their own local objects, which are gone once the test body returns.
    // Clearing the links keeps the next test from calling through a dangling pointer.
    NS_ZARN::SetRuleGameDataLink(nullptr);
    NS_ZARN::SetRuleDamageLink(nullptr);
    NS_ZARN::SetRuleWorldLink(nullptr);
  }
  // Loads the rows as the SpEffectParam table (ids 3220 and 3226 are avoided: the table
  // loader mends two of their bits).
  void LoadRows(const std::map<std::uint32_t, SpEffectRow>& rows) {
    paramgen::ParamTable t;
    t.typeName = "SP_EFFECT_PARAM_ST";
    t.version = 3;
    // The map yields the ids in ascending order and without duplicates; an id given twice in a
    // test's braces keeps its first row.
    for (const auto& [id, row] : rows) t.rows.push_back({id, "e" + std::to_string(id), row.Get().Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    // A failed assertion in a helper leaves the helper but not the calling test, which would go on
    // without the table.
    ASSERT_NE(nullptr, NS_ZARN::ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(),
                                                                   static_cast<tl_uint32>(bytes.size())));
  }
  // Loads rows of one of the rule tables under its table name.
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    // Widens the name one char at a time, which is right for ASCII names.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, NS_ZARN::ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(),
                                                                   static_cast<tl_uint32>(bytes.size())));
  }
};

// Equipment held in plain arrays: pseudo slot -2 resolves to slot 0 and -1 to slot 1.
class FakeEquipment : public NS_ZARN::RuleEquipAssembly {
 public:
  // Every pseudo slot other than -2 gives slot 1, not just -1.
  tl_int32 ResolveEquipSlot(tl_int32 pseudoSlot) const override { return pseudoSlot == -2 ? 0 : 1; }
  // A slot outside the array reads as -1, the same as an empty slot. The getters below follow this
  // rule with their own bounds.
  tl_int32 GetEquipId(tl_int32 slot) const override { return slot >= 0 && slot < 2 ? weapons[slot] : -1; }
  tl_int32 GetProtectorId(tl_int32 slot) const override { return slot >= 0 && slot < 5 ? protectors[slot] : -1; }
  tl_int32 GetArmourId(tl_int32 index) const override { return index >= 0 && index < 4 ? armour[index] : -1; }
  tl_int32 GetAmmunitionId(tl_int32 slot) const override { return slot >= 0 && slot < 4 ? ammunition[slot] : -1; }
  tl_int32 GetAccessoryId(tl_int32 slot) const override { return slot >= 0 && slot < 2 ? accessories[slot] : -1; }
  tl_int32 GetArmStyle() const override { return armStyle; }

  tl_int32 weapons[2] = {-1, -1};
  tl_int32 protectors[5] = {-1, -1, -1, -1, -1};
  // Unlike the other arrays, this one starts filled, so a test that wants empty armour has to
  // write -1 itself.
  tl_int32 armour[4] = {900000, 901000, 902000, 903000};
  tl_int32 ammunition[4] = {-1, -1, -1, -1};
  tl_int32 accessories[2] = {-1, -1};
  tl_int32 armStyle = 1;
};

// The world's switches as plain fields, all off.
class FakeWorld : public NS_ZARN::RuleWorldLink {
 public:
  bool IsMultiplayState() override { return multiplay; }
  bool IsOnlineItemSwitchOn() override { return onlineItemSwitch; }
  bool IsHostSwitchOn() override { return hostSwitch; }
  bool IsMultiplayHost() override { return host; }
  bool IsMultiplayClient() override { return client; }
  bool IsWorldOnlineSwitchOn() override { return worldOnline; }
  bool IsWorldSecondSwitchOn() override { return worldSecond; }
  bool IsOnlineItemPermitted() override { return onlineItemPermitted; }
  bool IsTalkRunning() override { return talkRunning; }
  bool IsTalkMenuTimerRunning() override { return talkMenuTimer; }
  bool IsInGoodsUseArea(tl_int32) override { return inGoodsUseArea; }
  NS_ZARN::SpecialEffectOwner* GetFocusChr() override { return focus; }

  bool multiplay = false, onlineItemSwitch = false, hostSwitch = false, host = false, client = false;
  bool worldOnline = false, worldSecond = false, onlineItemPermitted = false;
  bool talkRunning = false, talkMenuTimer = false, inGoodsUseArea = false;
  NS_ZARN::SpecialEffectOwner* focus = nullptr;
};

// The count is read from the field at each call, so a test can change it after the link is
// installed.
class ClearCountLink : public NS_ZARN::RuleGameDataLink {
 public:
  tl_int32 clearCount = 1;
  tl_int32 GetClearCount() override { return clearCount; }
};

}  // namespace ruletest
