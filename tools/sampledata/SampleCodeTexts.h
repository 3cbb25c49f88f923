// Texts the program's own code asks for by number that no other writer gives: the title
// road's and the network check's notices, the online menus' questions and labels, the
// key guides and line helps of the menus, the status screen's rows, the loading screen's
// tip items (their names and captions), the signs' and bloodstains' prompts, the storage
// box's guides, the gesture palette's guide, the hair styles of either gender, the sample's
// second weapon and the places the sample's blocks announce.
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

// The storage box's title: the in-game menu text (bank 70) its layout names.
inline constexpr int kSampleStorageTitleText = 101030;

struct CodeTextBanks {
  paramgen::MsgBankFile& dialogs;       // 78
  paramgen::MsgBankFile& inGameMenu;    // 70
  paramgen::MsgBankFile& menuCommon;    // 76
  paramgen::MsgBankFile& menuOther;     // 77
  paramgen::MsgBankFile& keyGuides;     // 79
  paramgen::MsgBankFile& lineHelps;     // 80
  paramgen::MsgBankFile& actionTexts;   // 30
  paramgen::MsgBankFile& tags;          // 90
  paramgen::MsgBankFile& npcNames;      // 18
  paramgen::MsgBankFile& placeNames;    // 19
  paramgen::MsgBankFile& goodsNames;    // 10
  paramgen::MsgBankFile& goodsCaptions;  // 24
  paramgen::MsgBankFile& weaponNames;   // 11
  paramgen::MsgBankFile& weaponInfo;    // 21
  paramgen::MsgBankFile& weaponCaptions;  // 25
  paramgen::MsgBankFile& protectorNames;  // 12
  paramgen::MsgBankFile& protectorCaptions;  // 26
  paramgen::MsgBankFile& accessoryNames;     // 13
  paramgen::MsgBankFile& accessoryCaptions;  // 27
  paramgen::MsgBankFile& bloodMessages;      // 2
};

void AddCodeTexts(const CodeTextBanks& banks);

}  // namespace gwtools
