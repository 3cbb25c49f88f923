#include "ClassLibrary/Core/IO/TLPathUtil.h"

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Platform/Win32/Win32File.h"
#include "Math/Random.h"

using TLIO::TLWString;

namespace {

const tl_wchar* Text(const tl_wchar* text) { return text ? text : u""; }

TLWString Make(const tl_wchar* text) { return TLIO::TLMakeWString(Text(text), TLGetDefaultHeap()); }
TLWString Make(const tl_wchar* text, tl_size length) { return TLIO::TLMakeWString(text, length, TLGetDefaultHeap()); }

// Whether the n units at a spell the zero-terminated b, ASCII letters folded.
bool EqualsNoCase(const tl_wchar* a, tl_size n, const tl_wchar* b) { return TLWideEqualsNoCase(a, n, b, TLWcslen(b)); }

// The position just past the last backslash found searching back from `from`; npos when none.
tl_size LastBackslash(const TLWString& s, tl_size from) {
  if (s.empty()) return TLWString::npos;
  for (tl_size i = from + 1; i-- > 0;) {
    if (s[i] == u'\\') return i;
  }
  return TLWString::npos;
}

}  // namespace

// ---- queries ----

const tl_wchar* TLPathFindExtension(const tl_wchar* text) {
  if (!text) return nullptr;
  const tl_wchar* dot = nullptr;
  for (const tl_wchar* p = text; *p; ++p) {
    if (*p == u'.') dot = p;
    if (*p == u'\\') dot = nullptr;
  }
  return dot;
}

const tl_wchar* TLPathFindFileName(const tl_wchar* text) {
  if (!text) return nullptr;
  const tl_wchar* name = nullptr;
  for (const tl_wchar* p = text; *p; ++p) {
    if (*p == u'\\') name = p + 1;
  }
  return name;
}

bool TLPathHasExtension(const tl_wchar* text) { return TLPathFindExtension(text) != nullptr; }
const tl_wchar* TLPathFindExtensionIn(const TLWString& path) { return TLPathFindExtension(path.c_str()); }
const tl_wchar* TLPathFindFileNameIn(const TLWString& path) { return TLPathFindFileName(path.c_str()); }

void TLPathSplitDirectory(const TLWString& path, const tl_wchar** out, tl_size* length) {
  const tl_size at = path.size() >= 2 ? LastBackslash(path, path.size() - 2) : TLWString::npos;
  *out = at == TLWString::npos ? nullptr : path.data();
  *length = at == TLWString::npos ? 0 : at + 1;
}

void TLPathSplitDirectoryInclusive(const TLWString& path, const tl_wchar** out, tl_size* length) {
  const tl_size at = path.empty() ? TLWString::npos : LastBackslash(path, path.size() - 1);
  *out = at == TLWString::npos ? nullptr : path.data();
  *length = at == TLWString::npos ? 0 : at + 1;
}

// ---- existence ----

bool TLPathIsFile(const tl_wchar* path) {
  TLIO::TLFileHandle file(Text(path), TLGetDefaultHeap(), 0, false);
  return file.IsAvailable() && !file.IsDirectory();
}

bool TLPathIsDirectory(const tl_wchar* path) {
  TLIO::TLFileHandle file(Text(path), TLGetDefaultHeap(), 0, false);
  return file.IsAvailable() && file.IsDirectory();
}

// ---- new strings ----

bool TLPathIsSameDrive(const tl_wchar* a, const tl_wchar* b) {
  TLWString ra = Make(u""), rb = Make(u"");
  TLGetDriveRoot(ra, a);
  TLGetDriveRoot(rb, b);
  return !ra.empty() && !rb.empty() && EqualsNoCase(ra.data(), ra.size(), rb.c_str());
}

TLWString TLPathAddTrailingSeparator(const tl_wchar* path) {
  TLWString s = Make(path);
  if (s.empty() || s.back() != u'\\') s.push_back(u'\\');
  return s;
}

TLWString TLPathRemoveTrailingSeparator(const tl_wchar* path) {
  TLWString s = Make(path);
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

TLWString TLPathQuote(const tl_wchar* path) {
  TLWString s = Make(path);
  const tl_size first = s.find(u'"');
  const tl_size last = s.rfind(u'"');
  const bool enclosed = first == 0 && last == s.size() - 1 && !s.empty();
  if (!enclosed && s.find(u' ') != TLWString::npos) {
    s.insert(0, u"\"");
    s.push_back(u'"');
  }
  return s;
}

TLWString TLPathUnquote(const tl_wchar* path) {
  TLWString s = Make(path);
  if (!s.empty() && s.front() == u'"' && s.back() == u'"') {
    if (s.size() == 1) {
      s.clear();
    } else {
      s = s.substr(1, s.size() - 2);
    }
  }
  return s;
}

TLWString TLPathRemoveExtension(const tl_wchar* path) {
  const tl_wchar* text = Text(path);
  const tl_wchar* dot = TLPathFindExtension(text);
  return dot ? Make(text, static_cast<tl_size>(dot - text)) : Make(text);
}

TLWString TLPathGetBaseName(const tl_wchar* path) {
  TLWString s = TLPathRemoveExtension(path);
  const tl_size at = s.rfind(u'\\');
  return at == TLWString::npos ? s : s.substr(at + 1);
}

TLWString TLPathGetDirectory(const tl_wchar* path) {
  const TLWString s = Make(path);
  const tl_wchar* dir;
  tl_size n;
  TLPathSplitDirectory(s, &dir, &n);
  return Make(dir ? dir : u"", n);
}

TLWString TLPathGetDirectoryInclusive(const tl_wchar* path) {
  const TLWString s = Make(path);
  const tl_wchar* dir;
  tl_size n;
  TLPathSplitDirectoryInclusive(s, &dir, &n);
  return Make(dir ? dir : u"", n);
}

TLWString TLPathGetParentName(const tl_wchar* path) {
  const TLWString dir = TLPathGetDirectoryInclusive(path);
  if (dir.empty()) return dir;
  const tl_size last = dir.size() - 1;
  const tl_size before = last > 0 ? LastBackslash(dir, last - 1) : TLWString::npos;
  const tl_size start = before == TLWString::npos ? 0 : before + 1;
  return dir.substr(start, last - start);
}

TLWString TLPathRemoveRoot(const tl_wchar* path) {
  const TLWString s = Make(path);
  if (TLIsAbsolutePath(s.c_str())) {
    TLWString root = Make(u"");
    TLGetDriveRoot(root, s.c_str());
    return s.substr(root.size());
  }
  const tl_size at = s.find(u'\\');
  return at == TLWString::npos ? Make(u"") : s.substr(at + 1);
}

TLWString TLPathCommonPrefix(const tl_wchar* path, const tl_wchar* other) {
  const TLWString s = Make(path);
  const TLWString o = Make(other);
  tl_size best = 0;
  for (tl_size i = 0; i < s.size() && i < o.size(); ++i) {
    if (TLTowlower(s[i]) != TLTowlower(o[i])) break;
    if (s[i] == u'\\' && i > 0) best = i + 1;
  }
  return s.substr(0, best);
}

TLWString TLPathMakeRelative(const tl_wchar* origin, const tl_wchar* target) {
  const TLWString common = TLPathCommonPrefix(origin, target);
  if (common.empty()) return common;
  const TLWString rest = Make(origin).substr(common.size());
  tl_size levels = 0;
  for (tl_size i = 0; i < rest.size(); ++i) {
    if (rest[i] == u'\\' && i > 0) ++levels;
  }
  TLWString result = Make(levels ? u"" : u".\\");
  for (tl_size i = 0; i < levels; ++i) result.append(u"..\\");
  result.append(Make(target).substr(common.size()));
  return result;
}

TLWString TLPathNormalize(const tl_wchar* path) {
  TLWString s = Make(path);
  tl_size start = 0;
  if (TLIsAbsolutePath(s.c_str())) {
    TLWString root = Make(u"");
    TLGetDriveRoot(root, s.c_str());
    start = root.size();
  }
  auto componentEnd = [&](tl_size pos) {
    const tl_size at = s.find(u'\\', pos);
    return at == TLWString::npos ? s.size() : at;
  };
  auto isDots = [&](tl_size pos, tl_size end, tl_size count) {
    if (end - pos != count) return false;
    for (tl_size i = pos; i < end; ++i) {
      if (s[i] != u'.') return false;
    }
    return true;
  };
  // First pass: "." components go.
  for (tl_size pos = start; pos < s.size();) {
    const tl_size end = componentEnd(pos);
    if (isDots(pos, end, 1)) {
      s.erase(pos, end - pos + (end < s.size() ? 1 : 0));
    } else {
      pos = end + 1;
    }
  }
  // Second pass: "x\.." pairs fold, stepping back so that chains fold completely.
  bool leading = false;
  for (tl_size pos = start; pos < s.size();) {
    const tl_size end = componentEnd(pos);
    if (isDots(pos, end, 2)) {
      if (pos == 0) leading = true;
      s.erase(pos, end - pos + (end < s.size() ? 1 : 0));
      continue;
    }
    if (end >= s.size()) break;
    const tl_size nextEnd = componentEnd(end + 1);
    if (isDots(end + 1, nextEnd, 2)) {
      s.erase(pos, nextEnd - pos + (nextEnd < s.size() ? 1 : 0));
      tl_size back = start;
      if (pos > start + 1) {
        const tl_size at = LastBackslash(s, pos - 2);
        if (at != TLWString::npos && at + 1 > start) back = at + 1;
      }
      pos = back;
      continue;
    }
    pos = end + 1;
  }
  if (leading) s.insert(0, u"\\");
  return s;
}

TLWString TLPathTrimSpaces(const tl_wchar* text) {
  const TLWString s = Make(text);
  tl_size first = 0, last = s.size();
  while (first < last && s[first] == u' ') ++first;
  while (last > first && s[last - 1] == u' ') --last;
  return s.substr(first, last - first);
}

TLWString TLPathChangeExtension(const tl_wchar* path, const tl_wchar* extension) {
  TLWString s = Make(path);
  if (!s.empty() && s.back() == u'\\') return s;
  s = TLPathRemoveExtension(path);
  if (!s.empty()) s.append(Text(extension));
  return s;
}

TLWString TLPathGetBaseNameWithExtension(const tl_wchar* path, const tl_wchar* extension) {
  const TLWString s = Make(path);
  if (!s.empty() && s.back() == u'\\') return Make(u"");
  TLWString base = TLPathGetBaseName(path);
  base.append(Text(extension));
  return base;
}

TLWString TLPathCombine(const tl_wchar* folder, const tl_wchar* path) {
  TLWString f = Make(folder);
  const TLWString p = Make(path);
  if (f.empty()) return p;
  if (p.empty() || TLIsAbsolutePath(p.c_str())) return p.empty() ? f : p;
  if (f.back() != u'\\') f.push_back(u'\\');
  f.append(p);
  return f;
}

void Rand48Init(Rand48Generator* generator, tl_uint32 seed) {
  Rand48State state;
  generator->seed = seed;
  Rand48Seed(&state, static_cast<tl_int32>(seed));
  generator->state = (static_cast<tl_uint64>(state.high) << 32) | state.low;
}

tl_uint32 Rand48Next(Rand48Generator* generator, tl_uint32 minimum, tl_uint32 maximum) {
  Rand48State state{static_cast<tl_uint32>(generator->state), static_cast<tl_uint32>(generator->state >> 32)};
  const tl_uint32 r = Rand48Next(&state);
  generator->state = (static_cast<tl_uint64>(state.high) << 32) | state.low;
  const tl_uint32 range = maximum - minimum + 1;
  return range ? minimum + r % range : r;
}

TLWString TLPathMakeRandomFileName() {
  static Rand48Generator generator = [] {
    Rand48Generator g;
    const TLDateTime now = TLDateTime::GetLocalNow();
    Rand48Init(&g, static_cast<tl_uint32>(now.GetTicks() / TLDateTime::TicksPerMillisecond));
    return g;
  }();
  TLWString name = Make(u"");
  for (int i = 0; i < 12; ++i) {
    if (i == 8) {
      name.push_back(u'.');
      continue;
    }
    const tl_uint32 r = Rand48Next(&generator, 0, 61);
    name.push_back(static_cast<tl_wchar>(r <= 25 ? u'a' + r : r <= 51 ? u'A' + (r - 26) : u'0' + (r - 52)));
  }
  return name;
}

// ---- drive-qualified paths ----

bool TLIsAbsolutePath(const tl_wchar* path) {
  const tl_wchar* p = Text(path);
  for (tl_size i = 0; p[i] && p[i + 1]; ++i) {
    if (p[i] == u':' && p[i + 1] == u'\\') {
      if (i == 0) return false;
      for (tl_size k = 0; k < i; ++k) {
        if (p[k] == u'\\') return false;
      }
      return true;
    }
  }
  return false;
}

bool TLIsDriveRoot(const tl_wchar* path) {
  if (!TLIsAbsolutePath(path)) return false;
  const tl_wchar* first = TLWcschr(path, u'\\');
  return first && first[1] == 0;
}

void TLGetFullPath(TLWString& path) {
  tl_wchar full[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
  if (n > 0 && n <= MAX_PATH) path.assign(full, n);
}

TLWString& TLGetFullPathDirectory(TLWString& out, const tl_wchar* path) {
  TLWString full = Make(path);
  TLGetFullPath(full);
  if (TLIsAbsolutePath(full.c_str())) {
    out = TLPathGetDirectory(full.c_str());
  } else {
    out.clear();
  }
  return out;
}

TLWString& TLGetDriveRoot(TLWString& out, const tl_wchar* path) {
  TLWString copy = Make(path);
  out.clear();
  if (!TLIsAbsolutePath(copy.c_str())) {
    TLGetFullPath(copy);
    if (EqualsNoCase(copy.data(), copy.size(), Text(path))) return out;
  }
  for (tl_size i = 0; i + 1 < copy.size(); ++i) {
    if (copy[i] == u':' && copy[i + 1] == u'\\') {
      out.assign(copy.data(), i + 2);
      break;
    }
  }
  return out;
}

bool TLIsValidPath(const tl_wchar* path) {
  static const tl_wchar* const kReserved[] = {
      u"AUX",  u"CLOCK$", u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6", u"COM7", u"COM8",
      u"COM9", u"CON",    u"CONFIG$", u"LPT1", u"LPT2", u"LPT3", u"LPT4", u"LPT5", u"LPT6", u"LPT7",
      u"LPT8", u"LPT9",   u"NUL",  u"PRN"};
  TLWString copy = Make(path);
  if (TLIsAbsolutePath(copy.c_str())) copy.erase(copy.find(u':'), 1);
  if (copy.size() > 260) return false;
  for (tl_size pos = 0; pos <= copy.size();) {
    tl_size end = copy.find(u'\\', pos);
    if (end == TLWString::npos) end = copy.size();
    if (end > pos) {
      for (tl_size i = pos; i < end; ++i) {
        const tl_wchar c = copy[i];
        if (c == u':' || c == u'<' || c == u'>' || c == u'/' || c == u'*' || c == u'?' || c == u'|') return false;
        if (c == u'.' && i + 1 < end && copy[i + 1] == u'.') return false;
      }
      const tl_wchar first = copy[pos], last = copy[end - 1];
      if (first == u'.' || first == u' ' || last == u'.' || last == u' ') return false;
    }
    pos = end + 1;
  }
  const TLWString base = TLPathGetBaseName(copy.c_str());
  for (const tl_wchar* name : kReserved) {
    if (EqualsNoCase(base.data(), base.size(), name)) return false;
  }
  return true;
}

void TLSplitPath(const tl_wchar* text, const tl_wchar* delimiters, TLIO::TLWStringList& out) {
  const tl_wchar* p = Text(text);
  const tl_wchar* set = Text(delimiters);
  auto isDelimiter = [set](tl_wchar c) { return TLWcschr(set, c) != nullptr && c != 0; };
  while (*p) {
    while (*p && isDelimiter(*p)) ++p;
    if (!*p) break;
    const tl_wchar* start = p;
    while (*p && !isDelimiter(*p)) ++p;
    out.push_back(Make(start, static_cast<tl_size>(p - start)));
  }
}

TLWString& TLMakeTempFileName(TLWString& out) {
  tl_wchar folder[MAX_PATH + 1] = {};
  tl_wchar name[MAX_PATH + 1] = {};
  out.clear();
  // Without the temporary folder no name is made (never a file somewhere else).
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, u"TL2", 0, name) == 0) return out;
  out = name;
  out.SetEncoding(kTLTextEncodingUtf16);
  return out;
}
