// The sample's fonts, drawn from outline typefaces: the debug font "DbgFont14h" (CCM, 14
// texels high, the Japanese typeface) beside the program's fonts, and in every font
// folder "GWFont24" (CCM) and "TalkFont24" (CCM2 with kerning), 24 texels high, Latin
// typeface first, Japanese after it. Each glyph set holds the printable ASCII codes, the
// characters of the sample texts given and those of the string literals of the program's
// sources; a character no typeface has fails the writing with its code.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "tools/sampledata/SampleData.h"

namespace gwtools {

bool BuildSampleFonts(const std::set<tl_uint32>& textCodes, const std::vector<std::string>& fontFolders,
                      std::vector<SampleFile>& files, std::string* error);

}  // namespace gwtools
