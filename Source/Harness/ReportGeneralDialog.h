// The report writers' look-up of the general dialog on screen and the plain text they
// write of a menu text.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnMenuDlgGeneral;

// The general dialog shown in the common menu step's systems, null when none is shown.
const ZarnMenuDlgGeneral* FindShownGeneralDialog();

// A menu text in ASCII: every character outside it becomes '?'.
std::string ReportAscii(const tl_wchar* text);

}  // namespace NS_ZARN
