/*
 * Keeps one last-error value per thread, starting at ERROR_SUCCESS.
 */
#include "Platform/Win32/Win32Base.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD error) { t_lastError = error; }
