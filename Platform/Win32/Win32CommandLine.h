// The process command line as the Windows platform gives it. GetCommandLineW is one
// text made from the process's arguments: the program's path in the platform's form
// ("Z:\..."), then each argument (UTF-8 on this system, turned into UTF-16), quoted
// where the splitting rules need it. CommandLineToArgvW splits such a text by those
// rules: arguments are separated by blanks and tabs; double quotes group blanks into
// an argument (two quotes inside a quoted part give one quote); 2n backslashes before
// a quote give n backslashes, 2n + 1 give n backslashes and a literal quote; other
// backslashes are kept. The first argument (the program) ends at the first blank
// outside quotes and keeps its backslashes as written.
#pragma once

#include "Platform/Win32/Win32Base.h"

typedef WCHAR* LPWSTR;
typedef void* HLOCAL;

LPCWSTR GetCommandLineW();
// One block holding the pointers and the texts (free it with LocalFree); null for a
// null count. An empty command line gives the program's path alone.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count);
// Frees a block of CommandLineToArgvW; null for success.
HLOCAL LocalFree(HLOCAL block);
