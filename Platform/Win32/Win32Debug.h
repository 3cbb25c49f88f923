// Debugger output and the abnormal process end, as the engine expects them of the
// Windows platform. Debugger output goes to standard error: narrow text is Shift-JIS
// (code page 932) and wide text UTF-16; both become UTF-8 at the last step.
#pragma once

#include "Platform/Win32/Win32Base.h"

void OutputDebugStringA(const char* text);
void OutputDebugStringW(LPCWSTR text);

// Ends the process at once: no exit handler, destructor or signal handler runs, and
// the system records the end as a crash (SIGABRT, with a core dump where enabled).
[[noreturn]] void RaiseFailFastException(void* exceptionRecord, void* context, DWORD flags);
