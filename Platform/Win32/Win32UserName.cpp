/*
 * Answers who runs the process and which language the user prefers, from the password database and
 * the environment. The name is converted from the host's bytes to UTF-16 before it is measured, so
 * its sizes count 16-bit units. The language is looked up from a locale name, taken from an
 * override or else from environment variables. The override is shared between threads under a
 * mutex.
 */
#include "Platform/Win32/Win32UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// UTF-8 to UTF-16; bytes that form no sequence are dropped.
std::u16string FromUtf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t code;
    size_t n;
    if (c < 0x80) {
      code = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1F;
      n = 2;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0F;
      n = 3;
    } else if ((c & 0xF8) == 0xF0) {
      code = c & 0x07;
      n = 4;
    } else {
      ++i;
      continue;
    }
    if (i + n > text.size()) break;
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (t & 0x3F);
    }
    // After a bad continuation byte only the lead byte is skipped, so the bytes behind it are read
    // afresh: 0xC3 0x41 still yields 'A'.
    i += ok ? n : 1;
    if (!ok) continue;
    if (code >= 0x10000) {
      code -= 0x10000;
      // U+1F600 leaves 0xF600 here and becomes the pair 0xD83D 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

std::string OsUserName() {
  std::vector<char> scratch(16384);
  passwd entry;
  passwd* found = nullptr;
  // The lookup returns 0 with a null result when the user has no entry, so both are tested.
  // pw_name points into scratch and is copied into the returned string before scratch goes.
  if (getpwuid_r(geteuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_name &&
      found->pw_name[0]) {
    return found->pw_name;
  }
  for (const char* name : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(name);
    if (value && value[0]) return value;
  }
  return std::string();
}

std::mutex localeLock;
bool localeOverridden = false;
std::string localeOverride;

struct LanguageEntry {
  const char* code;
  LANGID primary;
};
const LanguageEntry kLanguages[] = {
    {"en", 0x09}, {"ja", 0x11}, {"de", 0x07}, {"fr", 0x0C}, {"es", 0x0A}, {"it", 0x10}, {"ko", 0x12},
    {"zh", 0x04}, {"pt", 0x16}, {"pl", 0x15}, {"ru", 0x19}, {"nl", 0x13}, {"fi", 0x0B}, {"sv", 0x1D},
    {"da", 0x06}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14},
};

// Sub-languages that differ from 1 (the language's main country).
struct SubEntry {
  const char* locale;
  LANGID sub;
};
const SubEntry kSubLanguages[] = {
    {"en_GB", 2}, {"en_AU", 3}, {"en_CA", 4}, {"zh_CN", 2}, {"zh_HK", 3}, {"zh_SG", 4}, {"zh_MO", 5},
    {"pt_PT", 2}, {"fr_BE", 2}, {"fr_CA", 3}, {"fr_CH", 4}, {"de_CH", 2}, {"de_AT", 3}, {"nl_BE", 2},
    {"es_MX", 2}, {"it_CH", 2}, {"nn_NO", 2},
};

LANGID LanguageOf(const std::string& locale) {
  const LANGID kEnglishUs = 0x0409;
  // Names such as "C" are too short to hold a language code.
  if (locale.size() < 2) return kEnglishUs;
  std::string language = locale.substr(0, 2);
  for (const auto& l : kLanguages) {
    if (language != l.code) continue;
    LANGID sub = 1;
    for (const auto& s : kSubLanguages) {
      // Only the first five characters count, so "en_GB.UTF-8" matches too and gives sub 2, hence
      // 0x0809 below.
      if (locale.compare(0, 5, s.locale) == 0) sub = s.sub;
    }
    return static_cast<LANGID>((sub << 10) | l.primary);
  }
  return kEnglishUs;
}

}  // namespace

BOOL GetUserNameW(WCHAR* buffer, DWORD* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name = FromUtf8(OsUserName());
  if (name.empty()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (name.size() > UNLEN) name.resize(UNLEN);
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  // A null buffer takes this path whatever size says, so a caller can ask for the length first.
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
  *size = needed;
  return TRUE;
}

LANGID GetUserDefaultLangID() {
  std::string locale;
  {
    std::lock_guard<std::mutex> guard(localeLock);
    if (localeOverridden) locale = localeOverride;
  }
  if (locale.empty()) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      // The first variable that is not empty decides, even when it names no known language:
      // LC_ALL=C with LANG=ja_JP gives 0x0409.
      if (value && value[0]) {
        locale = value;
        break;
      }
    }
  }
  return LanguageOf(locale);
}

void Win32SetUserLocaleOverride(const char* locale) {
  std::lock_guard<std::mutex> guard(localeLock);
  localeOverridden = locale != nullptr;
  // A std::string cannot be built from a null pointer.
  localeOverride = locale ? locale : "";
}
