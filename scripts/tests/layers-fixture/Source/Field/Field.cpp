/*
 * Defines FieldCall as a plain pass-through of ReportCall's result.
 */
#include "Source/Harness/Report.h"
int FieldCall() { return ReportCall(); }
