/*
 * Defines SpineCall through ReportCall, whose header includes Spine.h as well.
 */
#include "Source/Spine/Spine.h"
#include "Source/Harness/Report.h"
int SpineCall() { return ReportCall(); }
