// The modal message box. There is no display here: the box prints its caption and
// text to standard error (as UTF-8) and answers at once from a setting, so nothing
// ever blocks. The setting is the answer given to Win32SetMessageBoxAnswer, else the
// environment variable GW_MESSAGEBOX_ANSWER ("ok", "cancel", "abort", "retry",
// "ignore", "yes" or "no"). Without a setting, or when the setting names a button the
// box does not show, the box answers with its default button.
#pragma once

#include "Platform/Win32/Win32Base.h"

typedef void* HWND;
typedef unsigned int UINT;

// Button sets (the low four bits of the type).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
// Icons and the default button.
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// The answer every following box gives (one of the ID values); 0 returns to the
// environment setting.
void Win32SetMessageBoxAnswer(int answer);
