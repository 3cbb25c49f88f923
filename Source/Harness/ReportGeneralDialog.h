// The report writers' look-up of the general dialog on screen, the plain text they
// write of a menu text, and the name a list row shows.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {
class EzMenuDialog;
}

namespace NS_ZARN {

class ZarnMenuDlgGeneral;

// The general dialog shown in the common menu step's systems, null when none is shown.
const ZarnMenuDlgGeneral* FindShownGeneralDialog();

// A menu text in ASCII: every character outside it becomes '?'.
std::string ReportAscii(const tl_wchar* text);

// The name a list row's data dialog shows (its object "text_param_name"), in ASCII; empty
// while the row, or its name, is not shown.
std::string ReportShownRowName(const EzMenu::EzMenuDialog* row);

}  // namespace NS_ZARN
