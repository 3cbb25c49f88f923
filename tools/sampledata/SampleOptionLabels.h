// The words of the option screens and the character sheet: each row's name inside its
// plate and the value texts the dialogs' message tags hold, as layout texts, and the
// names' entries in the in-game menu bank (70) and the menu-other bank (77).
#pragma once

#include <string>

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

// The row names' messages.
void AddOptionLabelTexts(paramgen::MsgBankFile& inGameMenu, paramgen::MsgBankFile& menuOther);

// The value column's text shape of the option screens (the 20-point row, left and in the
// middle of its row), the tail of a Text shape after its rectangle.
std::string OptionValueText();

// Layout lines appended after an option screen's dialog and its rows (rows 36 apart from
// 100, plates 60 to 460 wide): the environment options "r01", the PC display settings
// "r14" (their value column as tag texts, the refresh row's cover) and the key
// configuration "r13" (its actions, keys and page title as tag texts).
std::string EnvOptionLabels();
std::string BrightnessLabels();
std::string SoundOptionLabels();
std::string PcOptionLabels();
std::string KeyOptionLabels();
// The character sheet "t02_sheet" (rows 50 apart from 100, plates 100 to 500 wide): each
// row's name and the tag text of its choice.
std::string CharacterSheetLabels();
// The character sheet's choice list "t02_select": each row's choice on its plate, as the
// objects "text_param-name<i>", the list's title over it and the chosen row's line under
// the rows.
std::string CharacterChoiceLabels();

}  // namespace gwtools
