// The sample's white sign item: goods kSampleSignGoodsId, one of which the debug start
// carries (start-inventory slot 4). The player uses it from the inventory like the herb
// (use flags bit 0 for the player, character kind 0); a use takes it up (bit 7) and puts
// its special effect kSampleSignSpEffectId on the player, whose sign trigger (bit 2 of
// byte 351) the player's special-effect sweep turns into the sign menu's request (type 0,
// a white sign), which puts the sign down where the player stands. Its sort id puts it
// last in the goods tab, after the message goods.
#pragma once

#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace gwtools::sampledata {

constexpr int kSampleSignGoodsId = 2073;
constexpr int kSampleSignGoodsSortId = 74;
constexpr int kSampleSignSpEffectId = 223373;

// The goods row and the special effect row (each table kept in id order) and the debug
// start's slot.
void AddSampleSignItem(paramgen::ParamTable& goods, paramgen::ParamTable& spEffects, paramgen::RuleRow& debugStart);
// Its name (goods names, bank 10) and caption (goods captions, bank 24).
void AddSampleSignItemTexts(paramgen::MsgBankFile& goodsNames, paramgen::MsgBankFile& goodsCaptions);

}  // namespace gwtools::sampledata
