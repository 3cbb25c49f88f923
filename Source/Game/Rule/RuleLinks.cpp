/*
 * Holds the process-wide rule links as plain pointers that it never frees. The game data and world
 * getters return a reference and fall back to a static default object while no link is set, so
 * callers need no test; the other getters return the pointer itself, which may be null.
 */
#include "Source/Game/Rule/RuleLinks.h"

#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
RuleGameDataLink g_absentGameData;
RuleGameDataLink* g_gameData = nullptr;
ItemLotSimLink* g_itemLotSim = nullptr;
RuleDamageLink* g_damage = nullptr;
RuleCharacterLink* g_characters = nullptr;
RuleWorldLink g_absentWorld;
RuleWorldLink* g_world = nullptr;
}  // namespace

// An owner without player game data counts as having 0.
tl_int32 SpecialEffectOwner::GetHumanity() const {
  const PlayerGameData* data = GetPlayerGameData();
  return data ? data->param.humanity : 0;
}

RuleWorldLink& GetRuleWorldLink() { return g_world ? *g_world : g_absentWorld; }
// A link must outlive its registration; passing null brings the default object back.
void SetRuleWorldLink(RuleWorldLink* link) { g_world = link; }

RuleGameDataLink& GetRuleGameDataLink() { return g_gameData ? *g_gameData : g_absentGameData; }
void SetRuleGameDataLink(RuleGameDataLink* link) { g_gameData = link; }
ItemLotSimLink* GetItemLotSimLink() { return g_itemLotSim; }
void SetItemLotSimLink(ItemLotSimLink* link) { g_itemLotSim = link; }
RuleDamageLink* GetRuleDamageLink() { return g_damage; }
void SetRuleDamageLink(RuleDamageLink* link) { g_damage = link; }
RuleCharacterLink* GetRuleCharacterLink() { return g_characters; }
void SetRuleCharacterLink(RuleCharacterLink* link) { g_characters = link; }

}  // namespace NS_ZARN
