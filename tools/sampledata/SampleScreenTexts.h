// Texts of the sample's questions, notices and menu labels beyond the other writers': the
// general dialog's questions and notices of the title road, the option screens and the
// menus (dialog bank 78), the names of the start menu's tabs, the system menu's rows and
// the inventory's commands that the menu layouts show (in-game menu bank 70), the title's
// logo and press-start line and the character sheet's unused list rows (menu-other bank
// 77), the herb's caption (goods captions, bank 24), the empty place name of a
// character not yet saved anywhere (place names, bank 19), the two lines of the simple
// talk the sample region starts (talk bank 1) and the prompt of the door's and the
// talker's action (action-event bank 30).
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

struct ScreenTextBanks {
  paramgen::MsgBankFile& dialogs;
  paramgen::MsgBankFile& inGameMenu;
  paramgen::MsgBankFile& menuOther;
  paramgen::MsgBankFile& goodsCaptions;
  paramgen::MsgBankFile& placeNames;
  paramgen::MsgBankFile& talkTexts;
  paramgen::MsgBankFile& actionTexts;
};

void AddScreenTexts(const ScreenTextBanks& banks);

}  // namespace gwtools
