// The animation layer's assertions: a failed condition is reported and the caller goes
// on. The report goes to the trace output and, when a runtime exists, to its assert
// event manager; a test may put a hook in front that receives the source and line.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

using AnimAssertHook = void (*)(const char* source, tl_int32 line, const char* condition);

void AnimAssert(const char* source, tl_int32 line, const char* condition);
// Installs a hook (null: none) and answers the previous one.
AnimAssertHook SetAnimAssertHook(AnimAssertHook hook);

}  // namespace NS_ZARN
