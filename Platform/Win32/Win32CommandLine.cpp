/*
 * Builds the process's command line once as one UTF-16 text and splits such texts back into
 * arguments. GetCommandLineW reads the zero-separated arguments from /proc/self/cmdline and quotes
 * them with AppendQuoted, whose escaping CommandLineToArgvW undoes, so the two must change
 * together. ModulePath supplies the program's name to both. The split result is one malloc block
 * that the caller frees with LocalFree.
 */
#include "Platform/Win32/Win32CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Utf8.h"

namespace {

// Appends an argument so that CommandLineToArgvW gives it back unchanged.
void AppendQuoted(std::u16string& line, const std::u16string& arg) {
  // An empty argument must be quoted too, or it would vanish between two blanks.
  if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) {
    line += arg;
    return;
  }
  line += u'"';
  std::size_t backslashes = 0;
  for (char16_t c : arg) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    if (c == u'"') {
      // The pending backslashes are doubled and one more escapes the quote: a single backslash
      // before a quote becomes three, which the splitter reads as 3 / 2 = 1 backslash and a
      // literal quote.
      line.append(backslashes * 2 + 1, u'\\');
    } else {
      line.append(backslashes, u'\\');
    }
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes are doubled because the closing quote follows; a lone one would escape
  // it.
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

std::u16string ModulePath() {
  WCHAR buffer[4096] = {};
  if (GetModuleFileNameW(nullptr, buffer, 4096) == 0) return std::u16string();
  return std::u16string(buffer);
}

}  // namespace

LPCWSTR GetCommandLineW() {
  static std::once_flag once;
  static std::u16string line;
  std::call_once(once, [] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == 0) {
        args.push_back(all.substr(start, i - start));
        start = i + 1;
      }
    }
    const std::u16string program = ModulePath();
    line = u'"' + program + u'"';
    // Starts at 1 because ModulePath has already stood in for argument 0.
    for (std::size_t i = 1; i < args.size(); ++i) {
      line += u' ';
      AppendQuoted(line, Win32Utf8ToUtf16(args[i]));
    }
  });
  return line.c_str();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::u16string> args;
  const char16_t* p = commandLine ? commandLine : u"";
  if (*p == 0) {
    args.push_back(ModulePath());
  } else {
    // The program: up to the closing quote, or the first blank.
    std::u16string program;
    if (*p == u'"') {
      for (++p; *p && *p != u'"'; ++p) program += *p;
      if (*p == u'"') ++p;
    } else {
      for (; *p && *p != u' ' && *p != u'\t'; ++p) program += *p;
    }
    args.push_back(program);
    for (;;) {
      while (*p == u' ' || *p == u'\t') ++p;
      if (*p == 0) break;
      std::u16string arg;
      bool quoted = false;
      while (*p && (quoted || (*p != u' ' && *p != u'\t'))) {
        if (*p == u'\\') {
          std::size_t n = 0;
          while (*p == u'\\') ++n, ++p;
          if (*p == u'"') {
            arg.append(n / 2, u'\\');
            if (n % 2 == 1) {
              arg += u'"';
              ++p;
            }
          } else {
            arg.append(n, u'\\');
          }
        } else if (*p == u'"') {
          // Inside quotes a doubled quote gives one quote and the quoted part goes on. Reading
          // p[1] stays within the text, as the terminator comes at the latest there.
          if (quoted && p[1] == u'"') {
            arg += u'"';
            p += 2;
          } else {
            quoted = !quoted;
            ++p;
          }
        } else {
          arg += *p++;
        }
      }
      args.push_back(arg);
    }
  }
  // One block: the pointer table, then the texts.
  std::size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
  for (const std::u16string& a : args) bytes += (a.size() + 1) * sizeof(WCHAR);
  void* block = std::malloc(bytes);
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  LPWSTR* table = static_cast<LPWSTR*>(block);
  // The texts follow the pointers and need no padding, pointer alignment being the stricter one.
  // The extra slot holds the closing null pointer.
  WCHAR* text = reinterpret_cast<WCHAR*>(table + args.size() + 1);
  for (std::size_t i = 0; i < args.size(); ++i) {
    table[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(WCHAR));
    text += args[i].size() + 1;
  }
  table[args.size()] = nullptr;
  *count = static_cast<int>(args.size());
  return table;
}

HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}
