/*
 * Holds the process-wide links through which the rules reach other subsystems, and supplies the
 * default answers that work from player data alone. The world and game-data getters fall back to
 * plain base-class objects, whereas the simulator, damage and character getters may return null
 * and need a check. The file also registers its own rules for spell slots, spell requirements and
 * derived stats with the game data at start-up.
 */
#include "Source/GameRule/RuleLinks.h"

#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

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

tl_int32 SpecialEffectOwner::GetHumanity() const {
  const PlayerGameData* data = GetPlayerGameData();
  return data ? data->param.humanity : 0;
}

tl_float32 RuleGameDataLink::GetEquipWeight(const PlayerGameData* data) {
  return data ? data->equipGameData.GetEquipWeight() : 0.0f;
}

bool RuleGameDataLink::EquippedMagicHasUses(const PlayerGameData* data, tl_int32 magicId, tl_int32 count) {
  // The cast is needed to call GetMagicData from const data; the record itself is only read.
  const EquipMagicData* magic = data ? const_cast<PlayerGameData*>(data)->equipGameData.GetMagicData() : nullptr;
  return !magic || magic->HasMagicUses(MagicParamRef(magicId), count);
}

namespace {

// The game data's attunement slots and spell requirements by the rules of this module.
class RuleGameDataBlocksLinks : public GameDataLinks {
 public:
  tl_int32 GetMagicSlotCount(const PlayerGameData& data, const SpecialEffect* effects) override {
    // The namespace qualifier is required, because the bare name would find this member instead of
    // the free function.
    return NS_ZARN::GetMagicSlotCount(&data.param, effects);
  }
  bool MeetsMagicRequirements(const PlayerGameData& data, tl_int32 magicId) override {
    // A type-3 spell asks the player's own oath.
    return CheckMagicRequirements(MagicParamRef(magicId), data.param.magic, data.param.faith, data.param.VowType);
  }
  void ApplyDerivedStats(PlayerGameData& data) override {
    PlayerParam& p = data.param;
    // Assignment runs from right to left, so base, maximum and current value all become equal:
    // applying the stats also refills HP, and likewise MP and SP below.
    p.Hp = p.MaxHp = p.BaseMaxHp = EvaluateGraph100(p.vitality);
    p.Mp = p.MaxMp = p.BaseMaxMp = EvaluateGraph101(p.willpower);
    p.Sp = p.MaxSp = p.BaseMaxSp = CalcStatCurveInt(p.endurance);
  }
};

RuleGameDataBlocksLinks g_blocksLinks;
// The comma expression makes the registration a side effect of initialising this constant. It must
// stay below g_blocksLinks, whose address it hands over.
[[maybe_unused]] const bool g_blocksLinksHooked = (SetGameDataLinks(&g_blocksLinks), true);

}  // namespace

RuleWorldLink& GetRuleWorldLink() { return g_world ? *g_world : g_absentWorld; }
// Only the pointer is kept, here and in the other setters, so the caller must keep the object
// alive until the link is replaced or reset.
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
