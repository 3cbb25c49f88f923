// The loading screen's tips: the sixty-two items the loading screen between maps names in
// turn (its dialog's tip table: ten rings, thirty-seven goods, ten weapons and five
// protectors), each with a name and a one-line caption that reads as a tip. An item that
// the sample names already keeps its own texts.
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools::sampledata {

struct LoadingTipBanks {
  paramgen::MsgBankFile& goodsNames;      // bank 10
  paramgen::MsgBankFile& weaponNames;     // bank 11
  paramgen::MsgBankFile& protectorNames;  // bank 12
  paramgen::MsgBankFile& ringNames;       // bank 13
  paramgen::MsgBankFile& goodsCaptions;   // bank 24
  paramgen::MsgBankFile& weaponCaptions;  // bank 25
  paramgen::MsgBankFile& protectorCaptions;  // bank 26
  paramgen::MsgBankFile& ringCaptions;    // bank 27
};
void AddLoadingTipTexts(const LoadingTipBanks& banks);

}  // namespace gwtools::sampledata
