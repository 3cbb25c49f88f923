// The report writers' look-up of the general dialog on screen, the plain text they
// write of a menu text, the name a list row shows, and the cursor a list shows.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {
class EzMenuDialog;
}

namespace NS_ZARN {

class ReportWriter;
class ZarnMenuDlgGeneral;
class ZarnMenuDlgListbox;

// The general dialog shown in the common menu step's systems, null when none is shown.
const ZarnMenuDlgGeneral* FindShownGeneralDialog();

// A menu text in ASCII: every character outside it becomes '?'.
std::string ReportAscii(const tl_wchar* text);

// The name a list row's data dialog shows (its object "text_param_name"), in ASCII; empty
// while the row, or its name, is not shown.
std::string ReportShownRowName(const EzMenu::EzMenuDialog* row);

// A dialog's cursor as its object "cursor" stands, written as the object `name`: "row"
// (the caller's row, -1 while the dialog is not shown), "shown" (the object is visible)
// and "rect", the object's rectangle (left, top, right, bottom).
void WriteDialogCursor(ReportWriter& out, const char* name, const EzMenu::EzMenuDialog* dialog, tl_int32 row);

// A list's cursor, written as WriteDialogCursor does with the list row it is on.
void WriteListCursor(ReportWriter& out, const char* name, const ZarnMenuDlgListbox* list);

// The list row under a shown list's cursor, -1 without a shown list.
tl_int32 ListCursorRow(const ZarnMenuDlgListbox* list);

}  // namespace NS_ZARN
