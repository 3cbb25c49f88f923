// The sample's texts of the front end: the title's six items and the save data's title
// (menu-other bank 77) and the key names the message tags show (tag bank 90).
#pragma once

#include "tools/paramgen/ParamWriter.h"

namespace gwtools {

void AddFrontTexts(paramgen::MsgBankFile& tags, paramgen::MsgBankFile& menuOther);

}  // namespace gwtools
