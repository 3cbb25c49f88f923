// Fresh parameter managers with a SpEffectParam table built from paramgen rows, and a
// character stand-in that owns a special-effect list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Source/Game/Rule/RuleLinks.h"
#include "Source/Game/Rule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace ruletest {

using paramgen::SpEffectRow;

// Owner and list point at each other: the list is built with this owner, and GetSpecialEffect
// hands the list back. The list is declared last, so the other fields already have their values
// when its constructor receives the pointer. The public fields are the getters' answers, so a test
// changes the owner's state by writing them.
class FakeOwner : public NS_ZARN::SpecialEffectOwner {
 public:
  explicit FakeOwner(tl_int32 handle = 100, tl_int32 team = 1) : handle(handle), team(team), list(this) {}
  tl_int32 GetHandle() const override { return handle; }
  tl_int32 GetEffectTargetIndex() const override { return targetIndex; }
  tl_int32 GetChrType() const override { return chrType; }
  tl_int32 GetRawTeamType() const override { return team; }
  bool IsPlayer() const override { return player; }
  bool IsPlayerIdInReservedRange() const override { return reserved; }
  tl_uint8 GetOverrideLock() const override { return overrideLock; }
  // The interface wants a mutable list out of a const method, so the const that the method puts on
  // the member is cast away.
  NS_ZARN::SpecialEffect* GetSpecialEffect() const override { return const_cast<NS_ZARN::SpecialEffect*>(&list); }
  bool ApplySpecialEffect(tl_int32 effectId, SpecialEffectOwner* source, tl_int32, tl_float32 a, tl_float32 b,
                          tl_float32, bool) override {
    // Recorded before the attempt, so the log holds refused effects too, in call order. The call
    // counts as applied when the list answers 0 or higher.
    applied.push_back({effectId, source});
    return list.AddEffectIfAllowed(this, effectId, source, a, b, false) >= 0;
  }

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

class RuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here is fatal, and gtest then skips the test body, so no test runs without
    // managers. The second check makes sure that the rule code's link leads to the manager just
    // made.
    ASSERT_TRUE(NS_ZARN::CreateParamManagers());
    ASSERT_EQ(NS_ZARN::ParamGetSoloLink(), NS_ZARN::SoloParamMan::GetInstance());
  }
  void TearDown() override {
    NS_ZARN::ResNameHashTable& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    // Loaded tables are deleted while the manager that lists them still exists, and each leaves
    // the table before its memory goes, so that the table does not point at a deleted entry.
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::DestroyParamManagers();
    // The links outlive the fixture, so one left set would reach into the next test, possibly to
    // an object that no longer exists.
    NS_ZARN::SetRuleGameDataLink(nullptr);
    NS_ZARN::SetRuleDamageLink(nullptr);
  }
  // Loads the rows as the SpEffectParam table (ids 3220 and 3226 are avoided: the table
  // loader mends two of their bits).
  void LoadRows(const std::map<std::uint32_t, SpEffectRow>& rows) {
    paramgen::ParamTable t;
    t.typeName = "SP_EFFECT_PARAM_ST";
    t.version = 3;
    for (const auto& [id, row] : rows) t.rows.push_back({id, "e" + std::to_string(id), row.Get().Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    // A failed load ends only this helper; the calling test runs on unless it checks for the fatal
    // failure itself.
    ASSERT_NE(nullptr, NS_ZARN::ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(),
                                                                   static_cast<tl_uint32>(bytes.size())));
  }
  // Loads rows of one of the rule tables under its table name.
  void LoadTable(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, NS_ZARN::ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(),
                                                                   static_cast<tl_uint32>(bytes.size())));
  }
};

class ClearCountLink : public NS_ZARN::RuleGameDataLink {
 public:
  tl_int32 clearCount = 1;
  tl_int32 GetClearCount() override { return clearCount; }
};

}  // namespace ruletest
