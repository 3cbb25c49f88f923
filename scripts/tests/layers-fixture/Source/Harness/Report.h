/*
 * Declares ReportCall and also brings Spine.h in for its includers.
 */
#include "Source/Spine/Spine.h"
int ReportCall();
