// Texts the sample world's screens ask for beyond the other writers': the area name's
// empty line, the talker's prompt, the equipment screen's guides, its weapon panel's
// labels and grades and the bare hand's name, the buy shop's line help, and the weapon
// info bank the weapon panel's caption reads, the system menu's quit question, the
// character sheet's guides, the warp and load dialogs and the protector names.
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

// The bare hand's weapon category: its text index, whose text is the menu text 800100 + it.
inline constexpr int kSampleFistTextIndex = 45;

struct WorldTextBanks {
  paramgen::MsgBankFile& placeNames;
  paramgen::MsgBankFile& actionTexts;
  paramgen::MsgBankFile& keyGuides;
  paramgen::MsgBankFile& lineHelps;
  paramgen::MsgBankFile& inGameMenu;
  paramgen::MsgBankFile& menuCommon;
  paramgen::MsgBankFile& weaponNames;
  paramgen::MsgBankFile& weaponInfo;
  paramgen::MsgBankFile& dialogs;
  paramgen::MsgBankFile& goodsCaptions;
  paramgen::MsgBankFile& magicNames;
  paramgen::MsgBankFile& magicCaptions;
};

void AddWorldTexts(const WorldTextBanks& banks);
// The protector names: the sample's armour and the character sheet's hair styles.
void AddProtectorNames(paramgen::MsgBankFile& protectorNames);
// The protectors' short descriptions (bank 22), which the equipment lists show beside them.
void AddProtectorInfo(paramgen::MsgBankFile& protectorInfo);

}  // namespace gwtools
