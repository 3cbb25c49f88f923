// Thread-local slots by index. Indices start at 1 (0 is never handed out); each
// thread sees null in a slot until it stores a value there, and its values are
// dropped when it ends. TlsFree makes the index's values of every thread null.
#pragma once

#include "Platform/Win32/Win32Base.h"

constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;

DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
// Null both for a stored null and for an invalid index; GetLastError tells them apart.
void* TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, void* value);
