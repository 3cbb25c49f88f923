/*
 * The program entry, whose exit status is the result of ReportCall.
 */
#include "Source/Harness/Report.h"
int main() { return ReportCall(); }
