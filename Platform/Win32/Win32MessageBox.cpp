#include "Platform/Win32/Win32MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> g_answer{0};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(LPCWSTR text) {
  std::string out;
  if (!text) return out;
  for (const char16_t* p = text; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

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
  static const int kButtons[][3] = {
      {IDOK, 0, 0},           {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0},
  };
  const UINT set = type & 0xF;
  const int* buttons = kButtons[set < 6 ? set : 0];
  const UINT defaultIndex = (type >> 8) & 0xF;
  int answer = buttons[defaultIndex < 3 && buttons[defaultIndex] ? defaultIndex : 0];

  int wanted = g_answer.load();
  if (wanted == 0) {
    const char* env = std::getenv("GW_MESSAGEBOX_ANSWER");
    if (env) wanted = FromName(env);
  }
  for (int i = 0; i < 3; ++i) {
    if (wanted != 0 && buttons[i] == wanted) answer = wanted;
  }
  const std::string line = "[MessageBox] " + ToUtf8(caption) + "\n" + ToUtf8(text) + "\n[MessageBox] answer " +
                           std::to_string(answer) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return answer;
}
