#include "ClassLibrary/Core/Resource/CacheManager.h"

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Resource/Md5.h"
#include "ClassLibrary/Core/Resource/PathKinds.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRSD {

namespace {

void AppendHex(TLIO::TLWString& out, tl_uint32 value) {
  static const char kDigits[] = "0123456789abcdef";
  tl_wchar text[8];
  tl_int32 n = 0;
  do {
    text[n++] = static_cast<tl_wchar>(kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  if (n < 2) text[n++] = u'0';
  while (n > 0) out.push_back(text[--n]);
}

void AppendDirectory(TLIO::TLWString& out, tl_uint32 number) {
  out.append(u"temp:/");
  AppendHex(out, number);
}

}  // namespace

CacheManager::CacheManager(bool enabled, tl_uint32 count) : enabled_(enabled), count_(count >= 2 ? count : 1) {
  if (!enabled) return;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
    AppendDirectory(name, i);
    TLIO::TLFileHandle directory(TLGetDefaultHeap());
    directory.Open(name.c_str(), 0, 1, false);
    if (!directory.IsAvailable() && !directory.CreateDirectory()) {
      TLPanic("ClassLibrary/Core/Resource/Source/CacheManager", __LINE__, "Create System Cache Directory Faild...");
    }
  }
}

bool CacheManager::IsCacheable(const tl_wchar* path) const {
  if (!enabled_ || !path) return false;
  const tl_wchar* dot = nullptr;
  const tl_wchar* slash = nullptr;
  for (const tl_wchar* p = path; *p; ++p) {
    if (*p == u'.') dot = p;
    if (*p == u'\\') slash = p;
  }
  if (!dot || (slash && dot < slash)) return true;
  const tl_wchar kWaveBank[] = u".vcwb";
  for (tl_int32 i = 0; i < 6; ++i) {
    if (dot[i] != kWaveBank[i]) return true;
  }
  return false;
}

void CacheManager::MakeCachePath(const tl_wchar* path, bool kind, TLIO::TLWString& out) const {
  CacheKey key;
  CacheKeyFromPath(path, &key);
  out.clear();
  AppendDirectory(out, key.bytes[0] % count_);
  out.push_back(u'/');
  out.push_back(kind ? u'p' : u'a');
  for (tl_int32 i = 0; i < 16; ++i) AppendHex(out, key.bytes[i]);
  if (IsSdatPath(path)) {
    out.append(GetSdatExtension());
  } else if (IsEdatPath(path)) {
    out.append(u".edat");
  }
  if (out.size() > kNameCapacity) out.resize(kNameCapacity);
}

bool CacheManager::OpenCacheFile(const tl_wchar* path, bool kind, tl_uint32 mode, TLIO::TLFileHandle& file) const {
  if (!path) return false;
  TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
  MakeCachePath(path, kind, name);
  return file.Open(name.c_str(), 0, mode, false);
}

}  // namespace TLRSD
