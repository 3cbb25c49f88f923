// Number parsing of zero-terminated wide (UTF-16) text with the C run-time library's
// rules, in place of wcstol and _wtof (whose wchar_t is not 16 bits here).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// wcstol in base 10: leading white space skipped, an optional "+" or "-", then the
// decimal digits up to the first other character. No digits gives 0; a number
// outside the 32-bit range gives the nearest limit. *end (when given) receives the
// first character not used (the text itself when there were no digits).
tl_int32 TLWcstol10(const tl_wchar* text, const tl_wchar** end = nullptr);

// _wtof: leading white space, a sign, digits, a decimal point, digits and an exponent
// ("e" or "E", a sign, digits); parsing stops at the first character that does not
// fit. No number gives 0.0.
tl_float64 TLWtof(const tl_wchar* text);
