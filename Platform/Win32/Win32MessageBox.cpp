/*
 * Settles on the default button first, then lets the configured answer replace it if the box has
 * that button, and prints the outcome. The stored answer goes before the environment variable,
 * which is read at each box while the stored answer is 0.
 */
#include "Platform/Win32/Win32MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Win32/Win32Utf8.h"

namespace {

std::atomic<int> g_answer{0};

// Names match in lower case only; any other word gives 0, the same as no setting.
int FromName(const char* name) {
  static const struct {
    const char* name;
    int id;
  } kNames[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  for (const auto& n : kNames) {
    if (std::strcmp(n.name, name) == 0) return n.id;
  }
  return 0;
}

}  // namespace

void Win32SetMessageBoxAnswer(int answer) { g_answer.store(answer); }

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  // The row is the button set's number; zeros fill the rows with fewer than three buttons.
  static const int kButtons[][3] = {
      {IDOK, 0, 0},           {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0},
  };
  const UINT set = type & 0xF;
  const int* buttons = kButtons[set < 6 ? set : 0];
  const UINT defaultIndex = (type >> 8) & 0xF;
  // MB_YESNO with MB_DEFBUTTON2 is 0x104: row 4, index 1, so IDNO. With MB_DEFBUTTON3 the entry is
  // 0 and the first button, IDYES, is taken.
  int answer = buttons[defaultIndex < 3 && buttons[defaultIndex] ? defaultIndex : 0];

  int wanted = g_answer.load();
  if (wanted == 0) {
    const char* env = std::getenv("GW_MESSAGEBOX_ANSWER");
    if (env) wanted = FromName(env);
  }
  for (int i = 0; i < 3; ++i) {
    // Without the test for 0, an absent setting would match the filler zeros.
    if (wanted != 0 && buttons[i] == wanted) answer = wanted;
  }
  const std::string line = "[MessageBox] " + Win32Utf16ToUtf8(caption) + "\n" + Win32Utf16ToUtf8(text) + "\n[MessageBox] answer " +
                           std::to_string(answer) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return answer;
}
