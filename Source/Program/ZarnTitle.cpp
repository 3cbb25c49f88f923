#include "Source/Program/ZarnTitle.h"

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32UserName.h"
#include "Source/Map/MapDlcPath.h"
#include "Source/Map/MapName.h"
#include "Source/Res/ZarnFilePath.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/SaveLoad/SLStorage.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/User/ZarnTrophyMan.h"

namespace NS_ZARN {
namespace ZarnTitle {

namespace {

constexpr tl_int32 kLanguageCount = 15;
constexpr tl_int32 kFolderCapacity = 260;

tl_int32 g_systemLanguage = -1;
tl_int32 g_language = -1;
tl_wchar g_documents[kFolderCapacity];
tl_wchar g_localAppData[kFolderCapacity];
tl_wchar g_onlineName[kFolderCapacity];
constexpr tl_size kOnlineNameLength = 15;
bool g_imported = false;

// The user's language id: primary language in the low 10 bits, sub-language above.
struct SystemLanguageRule {
  tl_int32 primary;
  tl_int32 sub;  // -1: any
  tl_int32 systemLanguage;
};

const SystemLanguageRule kSystemLanguages[] = {
    {4, 2, 8},   {4, 4, 8},   {4, -1, 7},  {6, -1, 15},  {7, -1, 2},   {9, 2, 18},   {9, -1, 0},
    {10, -1, 4}, {11, -1, 13}, {12, -1, 3}, {16, -1, 5}, {17, -1, 1},  {18, -1, 6},  {19, -1, 12},
    {20, -1, 16}, {21, -1, 10}, {22, 1, 17}, {22, -1, 9}, {25, -1, 11}, {29, -1, 14},
};

struct LanguageInfo {
  const char* name;
  tl_int32 localeId;
  const tl_wchar* folder;         // messages
  const tl_wchar* textureFolder;  // localized menu textures (none for Japanese)
  const tl_wchar* fontFolder;
};

const LanguageInfo kLanguages[kLanguageCount] = {
    {"JAPANESE", 1041, u"JAPANESE", nullptr, u"JAPANESE"},
    {"NA_ENGLISH", 1033, u"ENGLISH", u"english", u"ENGLISH"},
    {"NA_FRENCH", 1036, u"FRENCH", u"french", u"ENGLISH"},
    {"NA_SPANISH", 1034, u"SPANISH", u"spanish", u"ENGLISH"},
    {"EU_ENGLISH", 1033, u"ENGLISH", u"english", u"ENGLISH"},
    {"EU_FRENCH", 1036, u"FRENCH", u"french", u"ENGLISH"},
    {"EU_SPANISH", 1034, u"SPANISH", u"spanish", u"ENGLISH"},
    {"GERMAN", 1031, u"GERMAN", u"german", u"ENGLISH"},
    {"ITALIAN", 1040, u"ITALIAN", u"italian", u"ENGLISH"},
    {"POLISH", 1045, u"POLISH", u"polish", u"POLISH"},
    {"RUSSIAN", 1049, u"RUSSIAN", u"russian", u"ENGLISH"},
    {"UK_ENGLISH", 1033, u"ENGLISH", u"english", u"ENGLISH"},
    {"AS_ENGLISH", 1033, u"ENGLISH", u"english", u"ENGLISH"},
    {"KOREAN", 1042, u"KOREAN", u"korean", u"KOREAN"},
    {"TCHINESE", 1033, u"TCHINESE", u"tchinese", u"TCHINESE"},
};

const char kRegion[] = "EU";
const char kVersion[] = "01.09";
const char kPlatform[] = "W32";
const char kBuildLabel[] = "FORPATCH109_2013_05_05";
constexpr tl_int32 kPlayerAge = 18;

const tl_int32 kDlcAreaSoundBanks[] = {120002, 120003, 120100, 120110, 120120, 120130, 120140};
const tl_int32 kDlcCharacterSoundBanks[] = {3471, 3472, 4090, 4091, 4095, 4099, 4100, 4110, 4115, 4119,
                                            4120, 4130, 4140, 4145, 4149, 4150, 4160, 4170, 4171, 4172,
                                            4180, 4190, 4500, 4510, 4511, 4520, 4530, 4531};

// The language's files: a mount, a folder of the language and a file name.
enum FileKind { kMenuTexture, kTalkCcm, kTalkTpf, kGameCcm, kGameTpf, kMenuMsg, kItemMsg, kFileKinds };

struct FileRule {
  const tl_wchar* mount;
  const tl_wchar* file;
};

const FileRule kFileRules[kFileKinds] = {
    {u"menutexture", u"menu_local.tpf"}, {u"font", u"TalkFont24.ccm"}, {u"font", u"TalkFont24.tpf"},
    {u"font", u"GWFont24.ccm"},          {u"font", u"GWFont24.tpf"},   {u"msg", u"menu.msgbnd"},
    {u"msg", u"item.msgbnd"},
};

const tl_wchar* LanguageFile(FileKind kind, tl_int32 language) {
  static tl_wchar paths[kFileKinds][kLanguageCount][64];
  if (language < 0 || language >= kLanguageCount) return nullptr;
  const LanguageInfo& info = kLanguages[language];
  const tl_wchar* folder = kind == kMenuTexture ? info.textureFolder
                           : (kind == kMenuMsg || kind == kItemMsg) ? info.folder
                                                                     : info.fontFolder;
  if (!folder) return nullptr;
  tl_wchar* path = paths[kind][language];
  if (!path[0]) TLFormatW(path, 63, u"%s:/%s/%s", kFileRules[kind].mount, folder, kFileRules[kind].file);
  return path;
}

template <class T, tl_size N>
bool Contains(const T (&list)[N], T value) {
  for (const T& v : list) {
    if (v == value) return true;
  }
  return false;
}

void Copy(tl_wchar* to, const tl_wchar* from) {
  tl_int32 n = 0;
  for (; from && from[n] && n + 1 < kFolderCapacity; ++n) to[n] = from[n];
  to[n] = 0;
}

// Creates each missing folder level of the path from the given start on.
// How the last making of a known folder's levels went (0 settings, 1 saves): the folder,
// the first level that could not be made and the system's code (0: every level is there).
struct FolderMaking {
  TLString folder;
  TLString level;
  tl_uint32 error = 0;
};
FolderMaking g_making[2];
constexpr tl_uint32 kFolderUnknownFailure = 31;  // the system's "general failure"

void CreateLevels(const TLString& path, tl_size from, FolderMaking& making) {
  making.folder = path;
  making.level.assign(u"");
  making.error = 0;
  for (tl_size i = from; i < path.size(); ++i) {
    if (path[i] != u'/' && path[i] != u'\\') continue;
    TLString level = path.substr(0, i);
    if (CreateDirectoryW(level.c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (SaveLoad2::SLIsFolder(level.c_str())) continue;
    // The first level missing says why the folder is not there.
    making.level = level;
    making.error = error ? error : kFolderUnknownFailure;
    return;
  }
}

// The longest path the saves use in the folder: the temporary copy every write makes of
// the save file beside it (the unbound files' numbers are as long as the bound one's).
void LongestSavePath(const TLString& folder, TLString& out) {
  TLString base;
  SaveLoad2::SLMakeBaseName(ZarnSaveLoadMan::kContentName, ZarnSaveLoadMan::kBoundDataNumber, base);
  TLString file;
  SaveLoad2::SLMakeFilePath(folder.c_str(), base.c_str(), SaveLoad2::SLContentFormat::kExtension, file);
  SaveLoad2::SLMakeTemporaryPath(file.c_str(), out);
}

void CaptureFolder(TLString& out) {
  TLIO::TLWString path = TLIO::TLMakeWString(TLGetDefaultHeap());
  path = u"capture:/win32savedata/";
  TLIO::TLFileDeviceManager::GetInstance()->ExpandAliases(path, false);
  out = path.c_str();
}

// The online name as one folder level: separators, drive marks and control characters
// become "_"; a name of dots alone gives no level (empty).
void NameLevelOf(const tl_wchar* name, tl_wchar* level) {
  bool dotsOnly = true;
  tl_int32 n = 0;
  for (; name[n] && n < static_cast<tl_int32>(kOnlineNameLength); ++n) {
    tl_wchar c = name[n];
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') c = u'_';
    dotsOnly = dotsOnly && c == u'.';
    level[n] = c;
  }
  level[dotsOnly ? 0 : n] = 0;
}

}  // namespace

tl_int32 GetSystemLanguage() {
  if (g_systemLanguage < 0) {
    const tl_int32 id = GetUserDefaultLangID();
    const tl_int32 primary = id & 0x3FF;
    const tl_int32 sub = id >> 10;
    g_systemLanguage = 0;
    for (const SystemLanguageRule& rule : kSystemLanguages) {
      if (rule.primary == primary && (rule.sub < 0 || rule.sub == sub)) {
        g_systemLanguage = rule.systemLanguage;
        break;
      }
    }
  }
  return g_systemLanguage;
}

tl_int32 GetLanguage() {
  if (g_language < 0) {
    switch (GetSystemLanguage()) {
      case 2: g_language = kGerman; break;
      case 3: g_language = kEuFrench; break;
      case 4: g_language = kEuSpanish; break;
      case 5: g_language = kItalian; break;
      case 6: g_language = kKorean; break;
      case 7:
      case 8: g_language = kTChinese; break;
      case 10: g_language = kPolish; break;
      case 11: g_language = kRussian; break;
      default: g_language = kEuEnglish; break;
    }
  }
  return g_language;
}

const char* GetLanguageName(tl_int32 language) {
  return language >= 0 && language < kLanguageCount ? kLanguages[language].name : "unknown";
}

tl_int32 GetLocaleIdOf(tl_int32 language) {
  return language >= 0 && language < kLanguageCount ? kLanguages[language].localeId : 1033;
}

tl_int32 GetLocaleId() { return GetLocaleIdOf(GetLanguage()); }

const tl_wchar* GetMenuLocalTexturePath(tl_int32 language) { return LanguageFile(kMenuTexture, language); }
const tl_wchar* GetTalkFontCcmPath(tl_int32 language) { return LanguageFile(kTalkCcm, language); }
const tl_wchar* GetTalkFontTpfPath(tl_int32 language) { return LanguageFile(kTalkTpf, language); }
const tl_wchar* GetGameFontCcmPath(tl_int32 language) { return LanguageFile(kGameCcm, language); }
const tl_wchar* GetGameFontTpfPath(tl_int32 language) { return LanguageFile(kGameTpf, language); }
const tl_wchar* GetMenuMsgPath(tl_int32 language) { return LanguageFile(kMenuMsg, language); }
const tl_wchar* GetItemMsgPath(tl_int32 language) { return LanguageFile(kItemMsg, language); }

const char* GetBootText() {
  static char text[128];
  TLFormatA(text, sizeof text - 1, "BOOT:REGION_%s LANG_%s PLAge.%d ver.%s", kRegion, GetLanguageName(GetLanguage()),
            kPlayerAge, kVersion);
  return text;
}

const char* GetBuildText() {
  static char text[128];
  TLFormatA(text, sizeof text - 1, "BUILD:PLAT_%s REGION_%s %s(%03d)", kPlatform, kRegion, kBuildLabel, 0);
  return text;
}

const tl_wchar* GetMenuOtherText() {
  // The text 100000 of message bank 123, else of bank 77, once the message manager
  // exists; until then neither bank answers.
  return u"?MenuOther?";
}

bool IsDlcAreaSoundBank(tl_int32 id) { return Contains(kDlcAreaSoundBanks, id); }

bool IsDlcCharacterSoundBank(tl_int32 id) { return Contains(kDlcCharacterSoundBanks, id); }

bool IsDlcMapA(tl_uint32 mapId) {
  const tl_uint32 area = mapId >> 24, block = (mapId >> 16) & 0xFF;
  return (area == 12 && block == 1) || (area == 15 && block <= 1) ||
         ((area == 16 || area == 17 || area == 18) && block == 0);
}

bool IsDlcMapB(tl_uint32 mapId) {
  const tl_uint32 area = mapId >> 24, block = (mapId >> 16) & 0xFF;
  return ((area == 10 || area == 13) && block <= 2) || (area == 12 && block <= 1) ||
         ((area == 14 || area == 16 || area == 18) && block == 0) || (area == 15 && block == 1);
}

void GetDlcBreakObjPath(TLString& path) { RewriteDlcBreakobjPath(path); }
void GetDlcNvmPath(TLString& path) { RewriteDlcNvmbndPath(path); }
void GetDlcMcpPath(TLString& path) { RewriteDlcMcpPath(path); }
void GetDlcMcgPath(TLString& path) { RewriteDlcMcgPath(path); }
void GetDlcMsbPath(TLString& path) { RewriteDlcMsbPath(path); }

// A folder found clears what was told of one that could not be named.
void SetDocumentsFolder(const tl_wchar* folder) {
  Copy(g_documents, folder);
  if (g_documents[0]) g_making[1] = FolderMaking{};
}
void SetLocalAppDataFolder(const tl_wchar* folder) {
  Copy(g_localAppData, folder);
  if (g_localAppData[0]) g_making[0] = FolderMaking{};
}
const tl_wchar* GetDocumentsFolder() { return g_documents; }
const tl_wchar* GetLocalAppDataFolder() { return g_localAppData; }

void GetSettingsFolder(TLString& out) {
  if (!g_localAppData[0]) {
    CaptureFolder(out);
    return;
  }
  out.format(u"%s/OSTR/Gloamward/", g_localAppData);
  CreateLevels(out, TLWcslen(g_localAppData), g_making[0]);
}

void GetSaveFolder(TLString& out) { GetSaveFolderFor(g_onlineName, out); }

void GetSaveFolderFor(const tl_wchar* onlineName, TLString& out) {
  if (!g_documents[0]) {
    CaptureFolder(out);
    return;
  }
  tl_wchar level[kFolderCapacity];
  NameLevelOf(onlineName ? onlineName : u"", level);
  if (level[0]) {
    out.format(u"%s/OSTR/Gloamward/%s/", g_documents, level);
  } else {
    out.format(u"%s/OSTR/Gloamward/", g_documents);
  }
  // A folder whose save files' paths the system's calls refuse is told as one that cannot
  // be made (the title then offers the game without saving); its levels are not made here.
  TLString longest;
  LongestSavePath(out, longest);
  tl_wchar full[2 * kFolderCapacity];
  const DWORD length = GetFullPathNameW(longest.c_str(), 2 * kFolderCapacity, full, nullptr);
  if (length >= MAX_PATH) {
    FolderMaking& making = g_making[1];
    making.folder = out;
    making.level = length < 2 * kFolderCapacity ? TLString(full) : longest;
    making.error = ERROR_FILENAME_EXCED_RANGE;
    return;
  }
  CreateLevels(out, TLWcslen(g_documents), g_making[1]);
}

bool GetFolderFailure(KnownFolder which, TLString* folder, TLString* level, tl_uint32* error) {
  const FolderMaking& making = g_making[which == KnownFolder::kSaves ? 1 : 0];
  if (!making.error) return false;
  if (folder) *folder = making.folder;
  if (level) *level = making.level;
  if (error) *error = making.error;
  return true;
}

void SetFolderNotNamed(KnownFolder which, const tl_wchar* base, tl_uint32 error) {
  FolderMaking& making = g_making[which == KnownFolder::kSaves ? 1 : 0];
  making = FolderMaking{};
  if (base && base[0]) {
    making.folder.format(u"%s/OSTR/Gloamward", base);
    making.level.assign(base);
    making.error = error ? error : kFolderUnknownFailure;
  } else {
    making.error = kFolderNotNamed;
  }
}

const char* DescribeFolderError(tl_uint32 error) {
  switch (error) {
    case kFolderNotNamed: return "no folder is named for it: HOME is not set and its XDG variable is no absolute path";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_WRITE_PROTECT: return "the file system is read-only";
    case ERROR_ALREADY_EXISTS: return "a file of that name is in the way";
    case ERROR_PATH_NOT_FOUND: return "a folder above it is missing or is a file";
    case ERROR_DISK_FULL: return "no space left on the device";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_INVALID_NAME: return "the path goes round in links";
    default: return "the system refused it";
  }
}

void SetOnlineName(const tl_wchar* name) {
  // An online name is at most 15 characters: a longer text from the platform keeps its
  // first 15 (it names a save folder level and is hashed as stored).
  Copy(g_onlineName, name);
  if (TLWcslen(g_onlineName) > kOnlineNameLength) g_onlineName[kOnlineNameLength] = 0;
  // The achievement manager clears the imported state, and with the stats platform up a
  // name whose hash is not 0 sets "importedGfWL" and imports the achievements.
  g_imported = ZarnTrophyManImp::ImportOnlineName(reinterpret_cast<const tl_uint16*>(g_onlineName));
}

const tl_wchar* GetOnlineName() { return g_onlineName; }

bool IsImportedFromOnlineName() { return g_imported; }

void ResetForTesting() {
  g_systemLanguage = -1;
  g_language = -1;
  g_documents[0] = 0;
  g_localAppData[0] = 0;
  for (FolderMaking& making : g_making) making = FolderMaking{};
  g_onlineName[0] = 0;
  g_imported = false;
}

}  // namespace ZarnTitle
}  // namespace NS_ZARN
