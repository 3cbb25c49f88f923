// The title, language and downloadable-content configuration: the language the game
// runs in (from the user's system language, computed once), its locale, font, message
// and menu-texture files, the boot and build texts, the downloadable content's maps,
// map paths and sound banks, and the per-user settings and save folders.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {
namespace ZarnTitle {

enum Language : tl_int32 {
  kJapanese = 0,
  kNaEnglish = 1,
  kNaFrench = 2,
  kNaSpanish = 3,
  kEuEnglish = 4,
  kEuFrench = 5,
  kEuSpanish = 6,
  kGerman = 7,
  kItalian = 8,
  kPolish = 9,
  kRussian = 10,
  kUkEnglish = 11,
  kAsEnglish = 12,
  kKorean = 13,
  kTChinese = 14,
};

// 0..18, from the user's default language id (cached after the first call).
tl_int32 GetSystemLanguage();
// The language of the system language (cached after the first call).
tl_int32 GetLanguage();
// "JAPANESE" ... "TCHINESE"; "unknown" outside the table.
const char* GetLanguageName(tl_int32 language);
// The Windows locale id handed to the online platform at start-up.
tl_int32 GetLocaleId();
tl_int32 GetLocaleIdOf(tl_int32 language);

// The language's files; null where the language has none (outside 0..14; Japanese has
// no localized menu textures).
const tl_wchar* GetMenuLocalTexturePath(tl_int32 language = GetLanguage());
const tl_wchar* GetTalkFontCcmPath(tl_int32 language = GetLanguage());
const tl_wchar* GetTalkFontTpfPath(tl_int32 language = GetLanguage());
const tl_wchar* GetGameFontCcmPath(tl_int32 language = GetLanguage());
const tl_wchar* GetGameFontTpfPath(tl_int32 language = GetLanguage());
const tl_wchar* GetMenuMsgPath(tl_int32 language = GetLanguage());
const tl_wchar* GetItemMsgPath(tl_int32 language = GetLanguage());

// "BOOT:REGION_EU LANG_<language> PLAge.18 ver.01.09" and
// "BUILD:PLAT_W32 REGION_EU FORPATCH109_2013_05_05(000)".
const char* GetBootText();
const char* GetBuildText();
// The "other menu" text 100000; "?MenuOther?" while no message bank answers.
const tl_wchar* GetMenuOtherText();

bool IsDlcAreaSoundBank(tl_int32 id);
bool IsDlcCharacterSoundBank(tl_int32 id);
bool IsDlcMapA(tl_uint32 mapId);
bool IsDlcMapB(tl_uint32 mapId);

// Rewrite the path of a downloadable-content map (area 12, block 0 or 1) to its own
// folder; any other path, and a file name too short for a map name, stays as it is.
void GetDlcBreakObjPath(TLString& path);
void GetDlcNvmPath(TLString& path);
void GetDlcMcpPath(TLString& path);
void GetDlcMcgPath(TLString& path);
void GetDlcMsbPath(TLString& path);

// The known folders (written when the window is created); empty when unknown.
void SetDocumentsFolder(const tl_wchar* folder);
void SetLocalAppDataFolder(const tl_wchar* folder);
const tl_wchar* GetDocumentsFolder();
const tl_wchar* GetLocalAppDataFolder();

// "<local data>/OSTR/Gloamward/", its levels created; else the expansion of
// "capture:/win32savedata/".
void GetSettingsFolder(TLString& out);
// "<documents>/OSTR/Gloamward/<online name>/" (no name level while the name is empty),
// its levels created; else the expansion of "capture:/win32savedata/". The name is one
// folder level: separators and control characters become "_", and a name of dots alone
// adds no level.
void GetSaveFolder(TLString& out);
// The same for the online name given (the one the title will read), its levels created.
void GetSaveFolderFor(const tl_wchar* onlineName, TLString& out);
// Whether the levels of the folder could not all be made when it was last asked for: the
// folder, the first level that could not be made and the system's error code (a file of
// the level's name in the way is ERROR_ALREADY_EXISTS); false when they all are there.
enum class KnownFolder { kSettings, kSaves };
bool GetFolderFailure(KnownFolder which, TLString* folder, TLString* level, tl_uint32* error);
// The known folder could not be named when the window asked for it: from the base folder
// the shell found (empty when none: kFolderNotNamed) and the shell's error, it is told as
// a folder that cannot be made ("<base>/OSTR/Gloamward", first level the base), until a
// base is set.
void SetFolderNotNamed(KnownFolder which, const tl_wchar* base, tl_uint32 error);
// The reason code of a known folder with no base at all (no absolute variable, no HOME).
constexpr tl_uint32 kFolderNotNamed = 0xE0000001u;
// A short reason for a player: "permission denied", "a file of that name is in the way" ...
const char* DescribeFolderError(tl_uint32 error);

// Stores the online name (null empties it). With the stats platform up, a name whose
// hash is not 0 sets the statistic "importedGfWL" to it and marks the state imported.
void SetOnlineName(const tl_wchar* name);
const tl_wchar* GetOnlineName();
bool IsImportedFromOnlineName();

// For tests: forgets the cached languages, the folders, the name and the imported mark.
void ResetForTesting();

}  // namespace ZarnTitle
}  // namespace NS_ZARN
