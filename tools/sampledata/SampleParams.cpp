// The sample's game parameters (the game parameter binder).
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/sampledata/SampleWorldTexts.h"
#include "tools/sampledata/SampleIcons.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/paramgen/AiParamRows.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"
#include "tools/sampledata/SampleCrowd.h"
#include "tools/sampledata/SampleNpcModels.h"
#include "tools/sampledata/SampleLadder.h"
#include "tools/sampledata/SampleBonfire.h"
#include "tools/sampledata/SampleLua.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/FirstBlockEffects.h"
#include "tools/sampledata/SampleSignItem.h"

namespace gwtools::sampledata {

bool BuildSampleGameParams(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  // Parameters: the weapon, goods and item lot rows of the treasure, the door's object
  // action row, the debug start's character and its curves.
  using paramgen::RuleRow;
  // The sample weapon and the goods (used up by a use; getting them unlocks an
  // achievement) of the treasure's item lot (two rows: the draw takes one entry a row),
  // whose entries have no taken flag.
  const paramgen::ParamTable weapons = paramgen::RuleParamTable(
      paramgen::EquipParamWeaponType(),
      {{0, RuleRow(paramgen::EquipParamWeaponType()).Set("materialSetId", -1)},
       // The bare hand, held where no weapon is: no icon, the fist's category text.
       {900000, RuleRow(paramgen::EquipParamWeaponType())
                     .Set("materialSetId", -1)
                     .Set("categoryFlags", kSampleFistTextIndex)
                     .Set("guardCutPhysical", kSampleBareHandGuardCut)},
       {kSampleWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                             .Set("materialSetId", -1)
                             .Set("weight", kSampleWeaponWeight)
                             .Set("iconId", 2101)
                             .Set("inventorySortId", kSampleWeaponSortId)},
       // The debug start's own weapon, in its first right-hand slot.
       // It is the upgrade shop's sample: each level costs its price and the shards of
       // its material set.
       {kSampleStartWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                  .Set("partModelId", kSamplePartWeaponModel)
                                  .Set("partModelCategory", kSamplePartWeaponCategory)
                                  .Set("price", kSampleUpgradePrice)
                                  .Set("materialSetId", kSampleUpgradeMaterialSet)
                                  .Set("weight", kSampleStartWeaponWeight)
                                  .Set("attackPhysical", kSampleStartWeaponAttack)
                                  .Set("physicalFactor", 1.0)
                                  .Set("iconId", kSampleStartWeaponIcon)
                                  .Set("inventorySortId", kSampleStartWeaponSortId)
                                  .Set("baseDurability", kSampleStartWeaponDurability)
                                  .Set("maxDurability", kSampleStartWeaponDurability)},
       // Its second weapon, in its second right-hand slot.
       {kSampleSecondWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("partModelId", kSampleSecondPartWeaponModel)
                                   .Set("partModelCategory", kSamplePartWeaponCategory)
                                   .Set("materialSetId", -1)
                                   .Set("weight", kSampleSecondWeaponWeight)
                                   .Set("iconId", 2101)
                                   .Set("attackPhysical", kSampleSecondWeaponAttack)
                                   .Set("physicalFactor", 1.0)
                                   .Set("inventorySortId", kSampleSecondWeaponSortId)
                                   // Worn to half: the repair shop's sample.
                                   .Set("baseDurability", kSampleSecondWeaponDurability)
                                   .Set("maxDurability", kSampleSecondWeaponMaxDurability)
                                   .Set("repairPrice", kSampleSecondWeaponRepairPrice)},
       // The old blade the talk gives before the weapon upgrade shop over the alternative
       // set: of that set (byte 257 bit 0, which also makes it a catalyst), each level for
       // its price and the shards of the start weapon's material set, no conversion.
       // The caster's catalyst: category 8, a right-hand weapon function (bit 7 of byte
       // 256), weightless.
       {kSampleCatalystId, RuleRow(paramgen::EquipParamWeaponType())
                               .Set("materialSetId", -1)
                               .Set("category", 8)
                               .Set("catalystFlags", 0x80)
                               .Set("iconId", 2101)
                               .Set("inventorySortId", kSampleOldSetWeaponSortId + 1)},
       {kSampleOldSetWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("price", kSampleOldSetUpgradePrice)
                                   .Set("materialSetId", kSampleUpgradeMaterialSet)
                                   .Set("upgrade0", -1)
                                   .Set("flags257", 1)
                                   .Set("weight", kSampleSecondWeaponWeight)
                                   .Set("iconId", 2101)
                                   .Set("inventorySortId", kSampleOldSetWeaponSortId)},
       // The customise shop's edged blade: a step of upgrade group 1 (its byte 259) from the
       // start weapon's line (its first link), with the start weapon's model; no further
       // step of its own.
       {kSampleCustomWeaponId, RuleRow(paramgen::EquipParamWeaponType())
                                   .Set("partModelId", kSamplePartWeaponModel)
                                   .Set("partModelCategory", kSamplePartWeaponCategory)
                                   .Set("price", kSampleCustomWeaponPrice)
                                   .Set("materialSetId", -1)
                                   .Set("upgrade0", kSampleStartWeaponId)
                                   .Set("categoryFlags", kSampleCustomGroupCode)
                                   .Set("weight", kSampleStartWeaponWeight)
                                   .Set("iconId", kSampleStartWeaponIcon)
                                   .Set("inventorySortId", kSampleStartWeaponSortId)}});
  // The debug start's helm (on its head): the armour upgrade shop's sample, each level for
  // its price and the shards of the weapon's material set; its first link -1 (no
  // conversion). Not sold (byte 216 bit 0 clear), never worn (no durability).
  // Each protector row names the body part it is worn on (its slot kind: 0 head, 1 body,
  // 2 arms, 3 legs), by which the equipment screen lists it for that slot only.
  const auto BareBodyRow = [](int id, int category, int slotKind) {
    paramgen::RuleRow row(paramgen::EquipParamProtectorType());
    row.Set("partModelId", kSampleBarePartModel).Set("partModelCategory", category).Set("materialSetId", -1);
    row.Set("slotKind", slotKind);
    for (int k = 0; k <= 15; ++k) row.Set("upgrade" + std::to_string(k), -1);
    return std::pair<const std::uint32_t, paramgen::RuleRow>(static_cast<std::uint32_t>(id), row);
  };
  const paramgen::ParamTable protectors = paramgen::RuleParamTable(
      paramgen::EquipParamProtectorType(),
      {{kSampleHelmId, RuleRow(paramgen::EquipParamProtectorType())
                           .Set("partModelId", kSampleHelmPartModel)
                           .Set("partModelCategory", kSampleHeadPartCategory)
                           .Set("inventorySortId", kSampleHelmSortId)
                           .Set("price", kSampleHelmUpgradePrice)
                           .Set("materialSetId", kSampleUpgradeMaterialSet)
                           .Set("upgrade0", -1)
                           .Set("iconIdM", 2301)
                           .Set("iconIdF", 2301)},
       // The debug start's armour: its part model over the torso; no smith reinforces it (no
       // material set, no level links).
       {kSampleArmourId, [] {
          paramgen::RuleRow row(paramgen::EquipParamProtectorType());
          row.Set("partModelId", kSampleArmourPartModel)
              .Set("partModelCategory", kSampleBodyPartCategory)
              .Set("slotKind", 1)
              .Set("inventorySortId", kSampleArmourSortId)
              .Set("materialSetId", -1)
              .Set("iconIdM", 2301)
              .Set("iconIdF", 2301);
          for (int k = 0; k <= 15; ++k) row.Set("upgrade" + std::to_string(k), -1);
          return row;
        }()},
       // The bare body's rows (head, body, arms, legs): the player's own parts, which no
       // smith reinforces (no material set, no level links).
       BareBodyRow(900000, kSampleHeadPartCategory, 0), BareBodyRow(901000, kSampleBodyPartCategory, 1),
       BareBodyRow(902000, kSampleArmsPartCategory, 2), BareBodyRow(903000, kSampleLegsPartCategory, 3)});
  paramgen::ParamTable goods = paramgen::RuleParamTable(
      paramgen::EquipParamGoodsType(),
      {{kSampleGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("inventorySortId", kSampleGoodsSortId)
                            .Set("maxCount", 99)
                            .Set("iconId", 2201)
                            .Set("weight", kSampleGoodsWeight)
                            .Set("useFlags", 0x80)  // used up by a use
                            .Set("achievementId", kSampleGoodsAchievement)},
       // The sample key: one to a stack, of no use but to open the locked door.
       {kSampleKeyGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                               .Set("inventorySortId", kSampleKeySortId)
                               .Set("maxCount", 1)
                               .Set("iconId", 2201)},
       // The inventory screen's goods: discard bit (bit 3) and storable bit (bit 4); the
       // player (character kind 0) uses it up (use flags bits 0 and 7) for its special
       // effect (kind 2).
       {kSampleInventoryGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                     .Set("inventorySortId", kSampleInventoryGoodsSortId)
                                     .Set("maxCount", kSampleInventoryGoodsMax)
                                     .Set("weight", kSampleInventoryGoodsWeight)
                                     .Set("iconId", 2201)
                                     // Its sell value; used, it is used up (bit 0) and gives the
                                     // player its special effect; it leaves the inventory when
                                     // sold (bit 7).
                                     .Set("sortId", kSampleInventoryGoodsSellValue)
                                     .Set("useFlags", 0x81)
                                     .Set("chrKindMask", 0x01)
                                     .Set("refType", 2)
                                     .Set("refId", kSampleInventoryGoodsSpEffectId)
                                     .Set("flags", 0x18)
                                     // Left behind, it wanders to other worlds as itself.
                                     .Set("wanderLotId", 0)},
       // The merchant's salve: sellable (bit 4 of byte 69), it leaves the inventory when
       // sold (bit 7 of byte 68); byte 16 is its sell value.
       {kSampleShopGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                .Set("inventorySortId", kSampleInventoryGoodsSortId + 1)
                                .Set("maxCount", 99)
                                .Set("weight", 0.5f)
                                .Set("iconId", 2201)
                                .Set("sortId", kSampleShopGoodsSellValue)
                                .Set("useFlags", 0x80)
                                .Set("flags", 0x10)},
       // The spell items (goods kind 5) of the spell lineup; a give adds the first.
       {kSampleSpellId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("goodsType", 5)
                            .Set("inventorySortId", kSampleSpellSortId)
                            .Set("maxCount", 99)
                            .Set("useFlags", 0x80)
                            .Set("iconId", 2201)},
       {kSampleSpellId + 1, RuleRow(paramgen::EquipParamGoodsType())
                                .Set("goodsType", 5)
                                .Set("inventorySortId", kSampleSpellSortId + 1)
                                .Set("maxCount", 99)
                                .Set("iconId", 2201)},
       // The goods whose use opens a menu (menu-use kinds 5 and 6 in byte 63): usable by
       // the player in normal use (use flags bit 0, character kind 0), kept after a use
       // (bit 7 clear), with no special effect (reference kind 0).
       {kSampleComposeGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                   .Set("inventorySortId", kSampleComposeGoodsSortId)
                                   .Set("maxCount", 99)
                                   .Set("iconId", 2201)
                                   .Set("useFlags", 0x01)
                                   .Set("chrKindMask", 0x01)
                                   .Set("talkBlocked", 5)
                                   .Set("armourRestriction", kSampleMenuUseGoodsClass)},
       {kSampleSubMenuGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                   .Set("inventorySortId", kSampleSubMenuGoodsSortId)
                                   .Set("maxCount", 99)
                                   .Set("iconId", 2201)
                                   .Set("useFlags", 0x01)
                                   .Set("chrKindMask", 0x01)
                                   .Set("talkBlocked", 6)
                                   .Set("armourRestriction", kSampleMenuUseGoodsClass)},
       // The rester's healing flask and its empty form (linked to each other): see
       // kSampleResterStartRow.
       {kSampleFlaskId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("inventorySortId", kSampleFlaskSortId)
                            .Set("maxCount", kSampleFlaskMax)
                            .Set("iconId", 2201)
                            .Set("useFlags", 0x81)
                            .Set("chrKindMask", 0x01)
                            .Set("refType", 2)
                            .Set("refId", kSampleFlaskSpEffectId)
                            .Set("linkedItem", kSampleFlaskEmptyId)
                            .Set("flags70", 0x01)},
       {kSampleFlaskEmptyId, RuleRow(paramgen::EquipParamGoodsType())
                                 .Set("inventorySortId", kSampleFlaskSortId)
                                 .Set("maxCount", 1)
                                 .Set("iconId", 2201)
                                 .Set("linkedItem", kSampleFlaskId)
                                 .Set("flags", 0x80)},
       // The humanity ember: usable by the player (use flags bit 0, character kind 0),
       // used up (bit 7), for its special effect (reference kind 2).
       {kSampleHumanityEmberId, RuleRow(paramgen::EquipParamGoodsType())
                                    .Set("inventorySortId", kSampleHumanityEmberSortId)
                                    .Set("maxCount", 99)
                                    .Set("iconId", 2201)
                                    .Set("useFlags", 0x81)
                                    .Set("chrKindMask", 0x01)
                                    .Set("refType", 2)
                                    .Set("refId", kSampleHumanityEmberSpEffectId)},
       // The humanity goods (goods type 4): a previous own stain's hero points left at its
       // place wander as this item.
       {kSampleHumanityGoodsId, RuleRow(paramgen::EquipParamGoodsType())
                                    .Set("goodsType", 4)
                                    .Set("inventorySortId", kSampleHumanityGoodsSortId)
                                    .Set("maxCount", 99)
                                    .Set("iconId", 2201)
                                    .Set("wanderLotId", 0)},
       // The upgrade shop's material (goods type 2, the materials' tab): neither sold nor
       // used up by a use.
       {kSampleShardId, RuleRow(paramgen::EquipParamGoodsType())
                            .Set("goodsType", 2)
                            .Set("inventorySortId", kSampleShardSortId)
                            .Set("maxCount", 99)
                            .Set("weight", 0.1f)
                            .Set("iconId", 2201)}});
  const paramgen::ParamTable materialSets = paramgen::RuleParamTable(
      paramgen::EquipMtrlSetParamType(),
      {{kSampleUpgradeMaterialSet, RuleRow(paramgen::EquipMtrlSetParamType())
                                       .Set("materialId0", kSampleShardId)
                                       .Set("itemNum0", kSampleShardsPerUpgrade)},
       // One spell item each for the lineup's two spells.
       {kSampleSpellMaterialSet, RuleRow(paramgen::EquipMtrlSetParamType())
                                     .Set("materialId0", kSampleSpellId)
                                     .Set("itemNum0", 1)},
       {kSampleSpellMaterialSet + 1, RuleRow(paramgen::EquipMtrlSetParamType())
                                         .Set("materialId0", kSampleSpellId + 1)
                                         .Set("itemNum0", 1)}});
  // The merchant's lineup: the salve without a stock limit, the ring once, the quill and
  // the slate.
  const paramgen::RuleParamType& lineupType = paramgen::ShopLineupParamType();
  const paramgen::ParamTable lineup = paramgen::RuleParamTable(
      lineupType, {{kSampleShopFirstRow, RuleRow(lineupType)
                                             .Set("itemId", kSampleShopGoodsId)
                                             .Set("price", kSampleShopGoodsPrice)
                                             .Set("itemType", 3)},
                   {kSampleShopFirstRow + 1, RuleRow(lineupType)
                                                 .Set("itemId", kSampleRingId)
                                                 .Set("price", kSampleShopRingPrice)
                                                 .Set("flagId", kSampleShopRingFlag)
                                                 .Set("stock", 1)
                                                 .Set("itemType", 2)},
                   // Two more goods on the salve's tab, after it in the goods' order, so that
                   // the buy shop's list shows a row of each.
                   {kSampleShopFirstRow + 2, RuleRow(lineupType)
                                                 .Set("itemId", kSampleComposeGoodsId)
                                                 .Set("price", kSampleShopQuillPrice)
                                                 .Set("itemType", 3)},
                   {kSampleShopFirstRow + 3, RuleRow(lineupType)
                                                 .Set("itemId", kSampleSubMenuGoodsId)
                                                 .Set("price", kSampleShopSlatePrice)
                                                 .Set("itemType", 3)},
                   // The spell lineup: shop type 2 and item type 4 mark an attunable spell.
                   {kSampleSpellLineupFirst, RuleRow(lineupType)
                                                 .Set("itemId", kSampleSpellId)
                                                 .Set("materialSetId", kSampleSpellMaterialSet)
                                                 .Set("shopType", 2)
                                                 .Set("itemType", 4)},
                   {kSampleSpellLineupEnd - 1, RuleRow(lineupType)
                                                   .Set("itemId", kSampleSpellId + 1)
                                                   .Set("materialSetId", kSampleSpellMaterialSet + 1)
                                                   .Set("shopType", 2)
                                                   .Set("itemType", 4)}});
  // The spells: 10 uses a slot and one slot each, no requirement the debug start misses
  // (intelligence and faith 10); the third is resonance magic.
  const paramgen::ParamTable magic = paramgen::RuleParamTable(
      paramgen::MagicType(), {{kSampleSpellId, RuleRow(paramgen::MagicType())
                                                   .Set("useCount", kSampleSpellUses)
                                                   .Set("slotCost", 1)
                                                   .Set("requiredMagic", 10)
                                                   .Set("iconId", kSampleSpellIcon)
                                                   .Set("menuIconId", kSampleSpellIcon)},
                              {kSampleSpellId + 1, RuleRow(paramgen::MagicType())
                                                       .Set("useCount", 5)
                                                       .Set("slotCost", 1)
                                                       .Set("iconId", kSampleSpellIcon)
                                                       .Set("menuIconId", kSampleSpellIcon)},
                              // The caster's spell: castable by a player (use flags bit 0:
                              // also in a session; bit 4: character kind 0) of any
                              // variant, with use class 1; it puts its special effect on
                              // the caster (reference kind 2).
                              {kSampleCasterSpellId, RuleRow(paramgen::MagicType())
                                                         .Set("useCount", kSampleCasterSpellUses)
                                                         .Set("slotCost", 1)
                                                         .Set("refType", 2)
                                                         .Set("refId", kSampleCasterSpellId)
                                                         .Set("weaponUseFlags", 1)
                                                         .Set("useFlags", 0x11)
                                                         .Set("variantBits", 0xFF)
                                                         .Set("iconId", kSampleSpellIcon)
                                                         .Set("menuIconId", kSampleSpellIcon)},
                              {kSampleResonanceSpellId, RuleRow(paramgen::MagicType())
                                                            .Set("useCount", 5)
                                                            .Set("slotCost", 1)
                                                            .Set("iconId", kSampleSpellIcon)
                                                            .Set("menuIconId", kSampleSpellIcon)
                                                            .Set("flags44", 0x02)}});
  // The debug start's ring, worn in its first ring slot: no effect, nothing to break.
  const paramgen::ParamTable rings = paramgen::RuleParamTable(
      paramgen::EquipParamAccessoryType(),
      {{kSampleRingId, RuleRow(paramgen::EquipParamAccessoryType())
                           .Set("inventorySortId", kSampleRingSortId)
                           .Set("iconId", kSampleRingIcon)}});
  auto lotRow = [](int itemId, int category, int count) {
    return RuleRow(paramgen::ItemLotParamType())
        .Set("itemId0", itemId)
        .Set("category0", category)
        .Set("baseChance0", 1000)
        .Set("fullChance0", 1000)
        .Set("count0", count);
  };
  const paramgen::ParamTable lots = paramgen::RuleParamTable(
      paramgen::ItemLotParamType(), {{kSampleItemLotId, lotRow(kSampleGoodsId, 0x40000000, kSampleGoodsCount)},
                                     {kSampleItemLotId + 1, lotRow(kSampleWeaponId, 0, 1)},
                                     {kSampleEnemyLotId, lotRow(kSampleKeyGoodsId, 0x40000000, 1)},
                                     // The boss's lot: what its corpse drops, and the points its
                                     // kill adds to its area's humanity counter.
                                     {kSampleBossLotId, lotRow(kSampleGoodsId, 0x40000000, kSampleBossLotCount)}});
  // The object action of the sample door (parameter 0): prompt text 10010, reach 2 m,
  // any facing and any side.
  paramgen::ParamTable objActs;
  objActs.typeName = "OBJ_ACT_PARAM_ST";
  const paramgen::Bytes objAct = paramgen::RowBuilder()
                                     .S32(kSampleDoorPromptId)  // prompt message id
                                     .At(12)
                                     .U16(100)  // radius in centimetres (the reach is twice that)
                                     .At(24)
                                     .U8(180)  // facing angle
                                     .At(27)
                                     .U8(180)  // position angle
                                     .Size(32)
                                     .Get();
  objActs.rows.push_back({0, "", objAct});
  // The second block's locked door (parameter 1): the door's row, with its failure text
  // and condition 1 of type 1 (the local player holds the goods: the sample key).
  const paramgen::Bytes lockedDoor = paramgen::RowBuilder()
                                         .S32(kSampleDoorPromptId)
                                         .S32(kSampleLockedDoorText)  // failure text
                                         .S32(-1)                     // no pass flag
                                         .U16(100)
                                         .At(18)
                                         .U16(kSampleKeyGoodsId)  // condition 1's goods
                                         .At(24)
                                         .U8(180)
                                         .U8(1)  // condition 1: goods held
                                         .At(27)
                                         .U8(180)
                                         .Size(32)
                                         .Get();
  objActs.rows.push_back({kSampleLockedDoorParamId, "", lockedDoor});
  // The breakable box's row (ObjectParam 1000): 10 hit points, no damage threshold and no
  // break animation, so a hit of more than 10 breaks it into its loose pieces, with the
  // common effects' break burst 211001.
  const paramgen::RuleParamType& objectType = paramgen::ObjectParamType();
  std::map<std::uint32_t, paramgen::RuleRow> objectRowsById = {
      {1000, paramgen::RuleRow(objectType).Set("hp", 10).Set("breakSfxId", kSampleBreakEffectId)}};
  // The ladder variant's ladder: not breakable, in its block's height table (flag bit 7).
  if (g_variant == SampleVariant::kLadder) {
    objectRowsById.emplace(kSampleLadderModel, paramgen::RuleRow(objectType).Set("hp", -1).Set("flags", 0x80));
  }
  const paramgen::ParamTable objectRows = paramgen::RuleParamTable(objectType, objectRowsById);
  // The talking character's two pages: the first (voiced) names the flag that is set once
  // the second (its return row) is read, so a later talk starts at the second.
  const paramgen::RuleParamType& talkType = paramgen::TalkParamType();
  const paramgen::ParamTable talkRows = paramgen::RuleParamTable(
      talkType, {{kSampleTalkRow, paramgen::RuleRow(talkType)
                                      .Set("msgId", kSampleTalkMessage)
                                      .Set("voiceId", kSampleTalkVoice)
                                      .Set("passFlag", kSampleTalkFlag)
                                      .Set("returnPos", kSampleTalkRow + 1)},
                 {kSampleTalkRow + 1, paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessage + 1)},
                 // The answer to the second choice (a page of its own, apart from the others).
                 {kSampleTalkReplyRow, paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessage + 2)},
                 // The sample simple talk's two lines (the region event starts it).
                 {kSampleTalkParamId,
                  paramgen::RuleRow(talkType).Set("msgId", kSampleTalkMessageId).Set("voiceId", kSampleTalkVoiceId)},
                 {kSampleTalkParamId + 1, paramgen::RuleRow(talkType)
                                              .Set("msgId", kSampleTalkMessageId + 1)
                                              .Set("voiceId", kSampleTalkVoiceId + 1)}});
  // The sample enemy's rows: its NpcParam row names its think (movement kind 1: it walks on
  // the humanoid walk animator and faces its target while it moves) and gives
  // its physics body the sample characters' (kSampleCharacterHeight: 1.6 m of height, its
  // eyes, and the model's radius; a body without a radius never lands, and a character off
  // the ground is not tracked on the navigation meshes) and 500 hit points, so that a blow
  // leaves it standing; its think row runs the common sample logic: it sees 10 m ahead (60 degrees
  // either side, 30 up and down), senses 2 m around and turns to battle with a target
  // closer than 8 m; its route arrivals go without the target check (a move point has no
  // accessor). Row 0 of each table is the default row.
  using paramgen::RuleRow;
  // The talking characters and the vagrants stand in the sample characters' body too.
  const auto Body = [] {
    return RuleRow(paramgen::NpcParamType())
        .Set("physicsHeight", kSampleCharacterHeight)
        .Set("physicsRadius", kSampleCharacterRadius)
        .Set("physicsMass", kSampleCharacterMass);
  };
  const paramgen::ParamTable npcs = paramgen::RuleParamTable(
      paramgen::NpcParamType(),
      {{0, RuleRow(paramgen::NpcParamType())},
       {kSampleEnemyThinkId, RuleRow(paramgen::NpcParamType())
                                 .Set("thinkId", kSampleEnemyThinkId)
                                 .Set("moveKind", 1)
                                 .Set("moveParamId", kSampleEnemyThinkId)
                                 .Set("physicsHeight", kSampleCharacterHeight)
                                 .Set("physicsRadius", g_variant == SampleVariant::kCrowd ? kSampleCrowdRadius
                                                                                          : kSampleCharacterRadius)
                                 .Set("physicsMass", kSampleCharacterMass)
                                 .Set("maxHp", 500)
                                 .Set("soul", kSampleEnemySoul)
                                 // Its corpse drops the sample key.
                                 .Set("itemLotId", kSampleEnemyLotId)
                                 .Set("territoryRadius", HasEnemyTerritory() ? kSampleTerritoryRadius : 0)},
       // The talking characters' body is model 2241's (SampleNpcModels.h); the keeper's
       // row is theirs without it.
       {kSampleTalkerNpcParamId, Body().Set("team", 2).Set("wholeModelOverride", kSampleNpcBodyModel)},
       {kSampleKeeperNpcParamId, Body().Set("team", 2)},
       // The vagrant enemy's two variants (no think: it stands where it is shown), told
       // apart by their hit points; a single blow (90 after the damage rules) fells either.
       {kSampleVagrantNpcRowA, Body().Set("maxHp", kSampleVagrantHpA)},
       {kSampleVagrantNpcRowA + 50,
        Body().Set("maxHp", kSampleVagrantHpB)},
       // The boss variant's boss: it stands where it is (no think) and one blow fells it.
       {kSampleBossNpcId, Body().Set("maxHp", kSampleBossHp).Set("soul", kSampleEnemySoul).Set("itemLotId", kSampleBossLotId)}});
  RuleRow enemyThink = RuleRow(paramgen::NpcThinkParamType());
  enemyThink.Set("logicId", kSampleEnemyLogicId)
      .Set("eyeDistance", 10)
      .Set("nearSenseDistance", 2)
      .Set("sightVerticalHalfAngle", 30)
      .Set("sightHorizontalHalfAngle", 60)
      .Set("sightForgetFrames", 150)
      .Set("battleStartDistance", 8)
      .Set("skipTargetCheck", 1);
  // The ladder variant's enemy may use ladder nodes.
  if (g_variant == SampleVariant::kLadder) enemyThink.Set("specialNodes", kSampleLadderSpecialNodes);
  if (g_variant == SampleVariant::kTeam) {
    // The team variant's enemies hear: the ear extension 1 m (100 hundredths) all round,
    // sounds remembered 5 s; they attack with 40 of the team's 100 influence and call
    // and answer within group 1 inside 15 m, when their target is beyond 3 m.
    enemyThink.Set("earHundredths", 100)
        .Set("soundForgetFrames", 150)
        .Set("hearingVerticalHalfAngle", 90)
        .Set("hearingHorizontalHalfAngle", 180)
        .Set("teamAttackInfluence", 40)
        .Set("helpReplyGroup", 1)
        .Set("helpCallGroup", 1)
        .Set("helpBusyDistance", 3)
        .Set("helpDistance", 15)
        .Set("helpWaitMin", 5)
        .Set("helpWaitMax", 20);
  }
  // The event special effect of the sample event script: a behaviour that refers (kind 2)
  // to a special effect of 30 s.
  // Row 50 names the bullet (reference kind 1) whose start radius is the reach of the
  // bonfires.
  const paramgen::ParamTable behaviors = paramgen::RuleParamTable(
      paramgen::BehaviorParamType(false),
      {{kSampleBonfireBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 1).Set("refId", kSampleBonfireBulletId)},
       {kSampleEventBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 2).Set("refId", kSampleEventSpEffectId)},
       {kSampleEnemyBulletBehaviorId,
        RuleRow(paramgen::BehaviorParamType(false)).Set("noAttack", 1).Set("refId", kSampleEnemyBulletId)},
       // The enemy's blow names its attack row (reference kind 0).
       {kSampleEnemyBlowBehaviorId, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", kSampleEnemyBlowAtkId)}});
  // The player's light attack: its behaviour (the player table) names the attack row
  // (reference kind 0), one sphere around the body's dummy polygon 990, and its damage level.
  const paramgen::ParamTable playerBehaviors = paramgen::RuleParamTable(
      paramgen::BehaviorParamType(true),
      {{kSamplePlayerAttackBehaviorId, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", kSamplePlayerAttackAtkId)}});
  const paramgen::ParamTable playerAttacks = paramgen::RuleParamTable(
      paramgen::AtkParamType(true), {{kSamplePlayerAttackAtkId, RuleRow(paramgen::AtkParamType(true))
                                                                    .Set("radius0", kSamplePlayerAttackReach)
                                                                    .Set("dmyPolyA0", 990)
                                                                    .Set("damageLevel", kSamplePlayerAttackDamageLevel)}});
  // The enemy shot's attack row (AtkParam_Npc): its physical attack number.
  const paramgen::ParamTable enemyAttacks = paramgen::RuleParamTable(
      paramgen::AtkParamType(false),
      {{kSampleEnemyShotAtkId, RuleRow(paramgen::AtkParamType(false)).Set("magicPhysical", kSampleEnemyShotAttack)},
       {kSampleEnemyBlowAtkId, RuleRow(paramgen::AtkParamType(false))
                                   .Set("radius0", kSampleEnemyBlowReach)
                                   .Set("dmyPolyA0", 990)
                                   .Set("magicPhysical", kSampleEnemyBlowAttack)}});
  // The enemy's shot: one bullet a volley, 2 s of flight at 6 m/s over 12 m, no repeat; it
  // sticks (the stick bit, 0x40 of the type bits) and leaves its stuck shot where it hits.
  const paramgen::ParamTable bullets = paramgen::RuleParamTable(
      paramgen::BulletType(),
      {{kSampleBonfireBulletId, RuleRow(paramgen::BulletType()).Set("startRadius", kSampleBonfireReach)},
       {kSampleEnemyBulletId, RuleRow(paramgen::BulletType())
                                  .Set("atkId", kSampleEnemyShotAtkId)
                                  .Set("sfxId", kSampleEnemyBulletEffectId)
                                  .Set("hitSfxId", kSampleStuckShotEffectId)
                                  .Set("typeBits", 0x40)
                                  .Set("life", 2.0)
                                  .Set("range", 12.0)
                                  .Set("initialSpeed", 6.0)
                                  .Set("maxSpeed", 6.0)
                                  .Set("startRadius", 0.2)
                                  .Set("volleySize", 1)}});
  paramgen::ParamTable spEffects;
  spEffects.typeName = "SP_EFFECT_PARAM_ST";
  spEffects.version = 3;
  spEffects.rows.push_back(
      {static_cast<std::uint32_t>(kSampleEventSpEffectId), "event", paramgen::SpEffectRow().Duration(30.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleInventoryGoodsSpEffectId), "inventory goods",
                            paramgen::SpEffectRow().Duration(10.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleHitPoisonSpEffectId), "poison blow",
                            paramgen::SpEffectRow()
                                .Kind(2)
                                .Duration(10.0f)
                                .S32(204, kSampleHitPoisonBuildup)
                                .S32(0, kSamplePoisonIcon)
                                .U8(321, kSamplePoisonIconSlot)
                                .Get()
                                .Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleHitStrongPoisonSpEffectId), "strong poison blow",
                            paramgen::SpEffectRow()
                                .Kind(2)
                                .Duration(10.0f)
                                .S32(204, kSampleHitStrongPoisonBuildup)
                                .S32(0, kSamplePoisonIcon)
                                .U8(321, kSamplePoisonIconSlot)
                                .Get()
                                .Get()});
  // The arena entrant lasts as long as the player stays (no end time).
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleArenaEntrantSpEffectId), "arena entrant",
                            paramgen::SpEffectRow().Kind(kSampleArenaEntrantState).Duration(-1.0f).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleCasterSpellId), "caster's spell",
                            paramgen::SpEffectRow().Duration(1.0f).S32(0, kSampleBuffIcon).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleHumanityEmberSpEffectId), "humanity ember",
                            paramgen::SpEffectRow().Duration(0.0f).S8(324, -1).S32(0, kSampleBuffIcon).Get().Get()});
  // The flask's draught: its HP loss is negative, a heal.
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleFlaskSpEffectId), "flask",
                            paramgen::SpEffectRow().Duration(0.0f).S32(160, -kSampleFlaskHeal).Get().Get()});
  spEffects.rows.push_back({static_cast<std::uint32_t>(kSampleStatueSpEffectId), "statue",
                            paramgen::SpEffectRow().Kind(kSampleStatueState).Duration(30.0f).Get().Get()});
  const paramgen::ParamTable thinks = paramgen::RuleParamTable(
      paramgen::NpcThinkParamType(),
      {{0, RuleRow(paramgen::NpcThinkParamType())}, {kSampleEnemyThinkId, enemyThink}});
  // The debug start's character (row 9000 of "Game.InitEquipParamId"): level 1 with ten
  // in every attribute and its souls (enough for a salve or a level), its own weapon in the right hand; and the HP and MP curves (graphs 100 and 101) its
  // maxima come from.
  const paramgen::RuleParamType& initType = paramgen::CharaInitParamType();
  paramgen::RuleRow debugStart(initType);
  debugStart.Set("baseLevel", 1);
  for (const char* stat : {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                           "baseMagic", "baseFaith", "baseLuck"}) {
    debugStart.Set(stat, 10);
  }
  debugStart.Set("isMale", 1);
  debugStart.Set("weaponSlot1", kSampleStartWeaponId);
  debugStart.Set("weaponSlot3", kSampleSecondWeaponId);
  debugStart.Set("item0", kSampleInventoryGoodsId).Set("itemCount0", kSampleInventoryGoodsCount);
  debugStart.Set("item1", kSampleShardId).Set("itemCount1", kSampleShardCount);
  debugStart.Set("item2", kSampleComposeGoodsId).Set("itemCount2", 1);
  debugStart.Set("item3", kSampleSubMenuGoodsId).Set("itemCount3", 1);
  debugStart.Set("ring0", kSampleRingId);
  debugStart.Set("protectorHead", kSampleHelmId);
  debugStart.Set("protectorBody", kSampleArmourId);
  debugStart.Set("soul", kSampleStartSoul);
  debugStart.Set("baseHumanity", kSampleStartHumanity);
  AddSampleSignItem(goods, spEffects, debugStart);
  // Its gesture palette: five gestures (table rows 1, 9, 4, 6 and 8) on the first five
  // slots, the two last empty.
  const int startGestures[5] = {0, 8, 3, 5, 7};
  for (int k = 0; k < 5; ++k) debugStart.Set(("gesture" + std::to_string(k)).c_str(), startGestures[k]);
  // Character creation: the four archetypes (3000..3003, level 1 with their attributes),
  // the nine body shapes (2100..2108, their body-scale percents), the base faces of both
  // genders (2300..2319, each naming its face row 100 + k) and the gifts (2400 none, 2401
  // a ring, 2402..2405 goods). The set-up rows are a male's (the new game applies them
  // after the sheet). The gift row is the last the new game applies, and a row's weapons
  // replace those before it: each gift row puts the debug start's weapon in the first
  // right-hand slot, so that a new character strikes with it.
  std::map<std::uint32_t, RuleRow> initRows = {{9000, debugStart}};
  // The caster's start: the debug start with the catalyst in the right hand, the caster's
  // spell attuned and the humanity ember as its only goods.
  RuleRow casterStart = debugStart;
  casterStart.Set("weaponSlot1", kSampleCatalystId).Set("spell0", kSampleCasterSpellId);
  casterStart.Set("item0", kSampleHumanityEmberId).Set("itemCount0", 1);
  for (const char* item : {"item1", "item2", "item3", "item4"}) casterStart.Set(item, -1);
  initRows.emplace(kSampleCasterStartRow, casterStart);
  RuleRow resterStart = debugStart;
  resterStart.Set("item0", kSampleFlaskId).Set("itemCount0", kSampleFlaskStartCount);
  for (const char* item : {"item1", "item2", "item3", "item4"}) resterStart.Set(item, -1);
  initRows.emplace(kSampleResterStartRow, resterStart);
  // The class of the debug start (character class 0, row 2000) the level-up screen counts
  // levels from: level 1 at its base attributes (durability 0, as the start's).
  RuleRow classZero(initType);
  classZero.Set("baseLevel", 1);
  for (const char* stat : {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                           "baseMagic", "baseFaith"}) {
    classZero.Set(stat, 10);
  }
  initRows.emplace(2000, classZero);
  for (int a = 0; a < 4; ++a) {
    RuleRow row(initType);
    row.Set("baseLevel", 1).Set("isMale", 1);
    const char* stats[8] = {"baseVitality", "baseWillpower", "baseEndurance", "baseStrength", "baseDexterity",
                            "baseMagic", "baseFaith", "baseLuck"};
    for (int i = 0; i < 8; ++i) row.Set(stats[i], 8 + ((a + i) % 4) * 2);
    initRows.emplace(3000 + a, row);
  }
  for (int b = 0; b < 9; ++b) initRows.emplace(2100 + b, RuleRow(initType).Set("isMale", 1));
  for (int k = 0; k < 20; ++k) initRows.emplace(2300 + k, RuleRow(initType).Set("faceRow", 100 + k).Set("isMale", 1));
  auto giftRow = [&initType] { return RuleRow(initType).Set("isMale", 1).Set("weaponSlot1", kSampleStartWeaponId); };
  initRows.emplace(2400, giftRow());
  initRows.emplace(2401, giftRow().Set("ring0", 100));
  for (int g = 2; g <= 5; ++g) initRows.emplace(2400 + g, giftRow());
  const paramgen::ParamTable charaInit = paramgen::RuleParamTable(initType, initRows);
  // The face rows of the base faces: row 100 + k shapes its face with bytes 90 + 7k and
  // textures with 200 - 5k, the hairstyle k mod 10.
  const paramgen::RuleParamType& faceType = paramgen::FaceGenParamType();
  std::map<std::uint32_t, RuleRow> faceRows;
  for (int k = 0; k < 20; ++k) {
    RuleRow row(faceType);
    for (int i = 0; i < 50; ++i) {
      row.Set("shape" + std::to_string(i), (90 + 7 * k + i) % 256);
      row.Set("texture" + std::to_string(i), (200 - 5 * k + i) % 256);
    }
    row.Set("hairType", k % 10);
    faceRows.emplace(100 + k, row);
  }
  const paramgen::ParamTable faceGen = paramgen::RuleParamTable(faceType, faceRows);
  const paramgen::RuleParamType& graphType = paramgen::CalcCorrectGraphType();
  auto curve = [&graphType](double low, double high) {
    paramgen::RuleRow row(graphType);
    const double stats[5] = {0, 25, 50, 75, 99};
    for (int i = 0; i < 5; ++i) {
      row.Set("stageStat" + std::to_string(i), stats[i]);
      row.Set("stageOut" + std::to_string(i), low + (high - low) * stats[i] / 99.0);
    }
    return row;
  };
  // Rows 100 and 101 the maximum HP and MP; 110 to 113 the base of the four status
  // resistance limits (poison and toxic from durability, bleed from endurance, curse from
  // humanity), which the HUD's resistance gauges measure.
  const paramgen::ParamTable graphs = paramgen::RuleParamTable(
      graphType, {{100, curve(300, 1500)}, {101, curve(50, 300)}, {110, curve(40, 400)}, {111, curve(40, 400)},
                  {112, curve(60, 500)}, {113, curve(30, 300)},
                  // Row 150: the bonfire's replenish counts by its points (a level is 10
                  // points; a registered bonfire starts at 20).
                  {kSampleBonfireLevelRow, paramgen::RuleRow(graphType)
                                               .Set("stageStat0", 0)
                                               .Set("stageStat1", 10)
                                               .Set("stageStat2", 20)
                                               .Set("stageStat3", 30)
                                               .Set("stageStat4", 40)
                                               .Set("stageOut0", kSampleBonfireReplenishCount)
                                               .Set("stageOut1", kSampleBonfireReplenishCount + 2)
                                               .Set("stageOut2", kSampleBonfireReplenishCount + 5)
                                               .Set("stageOut3", kSampleBonfireReplenishCount + 10)
                                               .Set("stageOut4", kSampleBonfireReplenishCount + 15)},
                  // Row 200: the level-up cost, 0.02 x^2 + 10 up to x = 90 (x the level + 80),
                  // steeper beyond.
                  {200, paramgen::RuleRow(graphType)
                            .Set("costSquare", 0.02)
                            .Set("costBase", 10)
                            .Set("costSlope", 0.001)
                            .Set("costKnee", 90)}});
  // The menu colours the widgets name by row: 60 the colour plate of the HUD notices, 65
  // and 66 the two comparison colours.
  const paramgen::RuleParamType& colourType = paramgen::MenuColorTableParamType();
  auto colour = [&colourType](int r, int g, int b) {
    return paramgen::RuleRow(colourType).Set("red", r).Set("green", g).Set("blue", b).Set("alpha", 255);
  };
  std::map<std::uint32_t, RuleRow> colourRows = {
      {60, colour(255, 200, 64)}, {65, colour(96, 160, 255)}, {66, colour(255, 80, 80)}};
  // The ten hair colours (36901..36910) and eye colours (37901..37910) of character creation.
  for (int n = 0; n < 10; ++n) {
    colourRows.emplace(36901 + n, colour(40 + 20 * n, 30 + 10 * n, 20 + 5 * n));
    colourRows.emplace(37901 + n, colour(60 + 10 * n, 90 + 12 * n, 120 + 8 * n));
  }
  const paramgen::ParamTable colours = paramgen::RuleParamTable(colourType, colourRows);
  // The enemy's walk set: the walk cycles 200 to 203 of its animation binder.
  const paramgen::ParamTable moves = paramgen::RuleParamTable(
      paramgen::MoveParamType(), {{kSampleEnemyThinkId, RuleRow(paramgen::MoveParamType())
                                                            .Set("walkFront", 200)
                                                            .Set("walkBack", 201)
                                                            .Set("walkRight", 202)
                                                            .Set("walkLeft", 203)}});
  // The area table: the humanity counters of the area the boss variant's boss stands in,
  // in the event flags from kSampleBossAreaFlag (16 bits of points, then 4 of level), with
  // the level thresholds: kSampleBossThreshold for level 0, then never (0xFFFF).
  paramgen::ParamTable areas;
  areas.typeName = "GAME_AREA_PARAM_ST";
  areas.version = 1;
  {
    paramgen::RowBuilder row;
    row.Size(0x20).At(0x08).S32(kSampleBossAreaFlag);
    for (int k = 0; k < 10; ++k) row.At(0x0C + 2 * k).U16(k == 0 ? kSampleBossThreshold : 0xFFFF);
    areas.rows.push_back({static_cast<std::uint32_t>(kSampleBossAreaRow), "boss area", row.Get()});
  }
  if (!BinderInContainer({{u"GameParam\\EquipParamWeapon.param", Bytes(paramgen::WriteParamTable(weapons)), 0},
                          {u"GameParam\\ObjActParam.param", Bytes(paramgen::WriteParamTable(objActs)), 1},
                          {u"GameParam\\NpcParam.param", Bytes(paramgen::WriteParamTable(npcs)), 2},
                          {u"GameParam\\NpcThinkParam.param", Bytes(paramgen::WriteParamTable(thinks)), 3},
                          {u"GameParam\\CharaInitParam.param", Bytes(paramgen::WriteParamTable(charaInit)), 4},
                          {u"GameParam\\CalcCorrectGraph.param", Bytes(paramgen::WriteParamTable(graphs)), 5},
                          {u"GameParam\\MenuColorTableParam.param", Bytes(paramgen::WriteParamTable(colours)), 6},
                          {u"GameParam\\EquipParamGoods.param", Bytes(paramgen::WriteParamTable(goods)), 7},
                          {u"GameParam\\ItemLotParam.param", Bytes(paramgen::WriteParamTable(lots)), 8},
                          {u"GameParam\\ObjectParam.param", Bytes(paramgen::WriteParamTable(objectRows)), 9},
                          {u"GameParam\\TalkParam.param", Bytes(paramgen::WriteParamTable(talkRows)), 10},
                          {u"GameParam\\MoveParam.param", Bytes(paramgen::WriteParamTable(moves)), 11},
                          {u"GameParam\\BehaviorParam.param", Bytes(paramgen::WriteParamTable(behaviors)), 12},
                          {u"GameParam\\SpEffectParam.param", Bytes(paramgen::WriteParamTable(spEffects)), 13},
                          {u"GameParam\\FaceGenParam.param", Bytes(paramgen::WriteParamTable(faceGen)), 14},
                          {u"GameParam\\Bullet.param", Bytes(paramgen::WriteParamTable(bullets)), 15},
                          {u"GameParam\\EquipParamAccessory.param", Bytes(paramgen::WriteParamTable(rings)), 16},
                          {u"GameParam\\ShopLineupParam.param", Bytes(paramgen::WriteParamTable(lineup)), 17},
                          {u"GameParam\\EquipMtrlSetParam.param", Bytes(paramgen::WriteParamTable(materialSets)), 18},
                          {u"GameParam\\BehaviorParam_PC.param", Bytes(paramgen::WriteParamTable(playerBehaviors)), 19},
                          {u"GameParam\\AtkParam_Pc.param", Bytes(paramgen::WriteParamTable(playerAttacks)), 20},
                          {u"GameParam\\Magic.param", Bytes(paramgen::WriteParamTable(magic)), 21},
                          {u"GameParam\\EquipParamProtector.param", Bytes(paramgen::WriteParamTable(protectors)), 22},
                          {u"GameParam\\AtkParam_Npc.param", Bytes(paramgen::WriteParamTable(enemyAttacks)), 28},
                          {u"GameParam\\GameAreaParam.param", Bytes(paramgen::WriteParamTable(areas)), 29}},
                         dcx, error)) {
    return false;
  }
  files.push_back({3, u"/param/gameparam/gameparam.parambnd.dcx", dcx});
  return true;
}

}  // namespace gwtools::sampledata
