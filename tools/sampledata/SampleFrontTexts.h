// Texts the sample's screens ask for beyond the other writers': the title's six items and
// the save data's title (menu-other bank 77), the key names the message tags show (tag
// bank 90), the equipment screen's slot names (in-game menu bank 70) and the debug
// start's own weapon's names (weapons bank 11).
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

void AddFrontTexts(paramgen::MsgBankFile& tags, paramgen::MsgBankFile& menuOther);
void AddEquipmentTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& weaponNames);

}  // namespace gwtools
