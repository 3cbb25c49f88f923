// Compiled by the build's tests, not linked: with GW_PROBE_BAD the call passes a
// long to a plain %d and must not compile; without it the same file compiles.
#include "ClassLibrary/Core/Text/TLFormat.h"

void Probe(char* buffer, long value, tl_int64 wide) {
#ifdef GW_PROBE_BAD
  TLFormatA(buffer, 16, "%d", value);
#else
  TLFormatA(buffer, 16, "%I64d %lld %d", value, wide, static_cast<tl_int32>(value));
#endif
}
