/*
 * Adds one usable item by editing the caller's tables and text banks in place. The goods row
 * points to the special effect by id, and the effect row carries the trigger bit. Rows and texts
 * are added by separate calls that each ask HasRedSignItem, so its answer must not change between
 * them, or the caption would describe the other sign.
 */
#include "tools/sampledata/SampleSignItem.h"

#include <algorithm>
#include <cstdint>

#include "tools/paramgen/SpEffectParamRow.h"
#include "tools/sampledata/SampleWriterParts.h"

namespace gwtools::sampledata {

namespace {

// Inserts before the first larger id, so a sorted table stays sorted: 2073 lands between 2070 and
// 2080. An equal id is kept, with the new row after it; with no larger id the row goes last.
void InsertInIdOrder(paramgen::ParamTable& table, paramgen::ParamRow row) {
  const auto at = std::find_if(table.rows.begin(), table.rows.end(),
                               [&](const paramgen::ParamRow& r) { return r.id > row.id; });
  table.rows.insert(at, std::move(row));
}

}  // namespace

void AddSampleSignItem(paramgen::ParamTable& goods, paramgen::ParamTable& spEffects, paramgen::RuleRow& debugStart) {
  const paramgen::RuleParamType& type = paramgen::EquipParamGoodsType();
  // The one-row table serves only to turn the rule row into a ParamRow, which is then copied into
  // goods.
  const paramgen::ParamTable made = paramgen::RuleParamTable(
      type, {{kSampleSignGoodsId, paramgen::RuleRow(type)
                                      .Set("inventorySortId", kSampleSignGoodsSortId)
                                      .Set("maxCount", 99)
                                      .Set("iconId", 2201)
                                      .Set("useFlags", 0x81)
                                      .Set("chrKindMask", 0x01)
                                      .Set("refType", 2)
                                      .Set("refId", kSampleSignSpEffectId)}});
  InsertInIdOrder(goods, made.rows.front());
  // One second on the player, with the sign trigger (byte 351, bit 2; the red-sign
  // variant's the second one, bit 3).
  const bool red = HasRedSignItem();
  InsertInIdOrder(spEffects, {static_cast<std::uint32_t>(kSampleSignSpEffectId), red ? "red sign" : "white sign",
                              paramgen::SpEffectRow().Duration(1.0f).U8(351, red ? 0x08 : 0x04).Get().Get()});
  debugStart.Set("item4", kSampleSignGoodsId).Set("itemCount4", 1);
}

void AddSampleSignItemTexts(paramgen::MsgBankFile& goodsNames, paramgen::MsgBankFile& goodsCaptions) {
  // Appended at the end, not placed by id as the rows are.
  goodsNames.entries.push_back({kSampleSignGoodsId, true, "Sample chalk"});
  goodsCaptions.entries.push_back(
      {kSampleSignGoodsId, true,
       HasRedSignItem() ? "Draws a red sign where you stand, by which another world may summon you as its foe."
                        : "Draws a white sign where you stand, by which another world may summon you."});
}

}  // namespace gwtools::sampledata
