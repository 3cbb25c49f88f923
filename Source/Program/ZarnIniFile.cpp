/*
 * Holds the program's settings as integers under fixed key numbers and keeps them in Gloamward.ini
 * through the Win32 profile calls. The first CreateInstance builds the key table, checks that the
 * file is settings text, reads it and writes it back complete. Defaults and current values sit in
 * two arrays under the same key number, and SetValue changes memory only until Write runs.
 * ZarnIniPcOptionSettings forwards to the single instance and answers 0 or false while there is
 * none. The window must exist before the first creation if its size is to serve as the default.
 */
#include "Source/Program/ZarnIniFile.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include <cstdio>
#include <string>

#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Profile.h"
#include "Platform/Win32/Win32ProfileText.h"
#include "Platform/Win32/Win32Time.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Utf8.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Program/ZarnWindow.h"

namespace NS_ZARN {

namespace {

ZarnIniFileImp* g_instance = nullptr;

// The position here is the section number used in kKeyDefaults, so the order of both must stay in
// step: row {5, 21, u"Up", 73} belongs to KeyConfigCamera.
const tl_wchar* const kSections[ZarnIniFileImp::kSectionCount] = {
    u"DisplaySetting", u"DisplaySettingWindow", u"DisplaySettingFullScreen", u"DisplaySettingFilter",
    u"KeyConfigMove",  u"KeyConfigCamera",      u"KeyConfigEquip",           u"KeyConfigAction",
    u"KeyConfigMenuDisp", u"KeyConfigMenuCtrl",
};

struct KeyRecord {
  tl_int32 section;
  tl_int32 index;
  const tl_wchar* key;
  tl_int32 value;
};

// Keys 3 and 4 take the window's client size when the table is built.
constexpr tl_int32 kWindowWidthKey = 3;
constexpr tl_int32 kWindowHeightKey = 4;
constexpr tl_int32 kForceDisableAAKey = 12;

// A working copy of kKeyDefaults, needed because two of its values come from the window at run
// time.
KeyRecord g_keys[ZarnIniFileImp::kKeyCount];
bool g_keysBuilt = false;

// Each row is section, key number, name and default. The key number must equal the row's position,
// since BuildKeyTable patches by position while the constructor stores by number. Names repeat
// across sections ("Width" is key 3 and key 5), so a name identifies a key only together with its
// section.
const KeyRecord kKeyDefaults[ZarnIniFileImp::kKeyCount] = {
    {0, 0, u"WindowMode", 1},         {1, 1, u"Left", 0},
    {1, 2, u"Top", 0},                {1, 3, u"Width", 1280},
    {1, 4, u"Height", 720},           {2, 5, u"Width", 1280},
    {2, 6, u"Height", 720},           {2, 7, u"ColorDepth", 32},
    {2, 8, u"Format", 7},             {2, 9, u"RefreshRate", 60},
    {3, 10, u"Blur", 1},              {3, 11, u"Antialiasing", 1},
    {3, 12, u"ForceDisableAA", 0},    {4, 13, u"Forward", 87},
    {4, 14, u"Back", 83},             {4, 15, u"Right", 68},
    {4, 16, u"Left", 65},             {4, 17, u"WalkForward", 0x40057},
    {4, 18, u"WalkBack", 0x40053},    {4, 19, u"WalkRight", 0x40044},
    {4, 20, u"WalkLeft", 0x40041},    {5, 21, u"Up", 73},
    {5, 22, u"Down", 75},             {5, 23, u"Right", 76},
    {5, 24, u"Left", 74},             {5, 25, u"Lockon", 79},
    {6, 26, u"ChangeRightWep", 86},   {6, 27, u"ChangeLeftWep", 67},
    {6, 28, u"ChangeGoods", 70},      {6, 29, u"ChangeMagic", 82},
    {7, 30, u"RightAction", 72},      {7, 31, u"RightSubAction", 85},
    {7, 32, u"LeftAction", 0x100000}, {7, 33, u"LeftSubAction", 9},
    {7, 34, u"UseGoods", 69},         {7, 35, u"BackStep", 32},
    {7, 36, u"Action", 81},           {7, 37, u"ChangeArmStyle", 0x10000},
    {8, 38, u"MenuDisp", 35},         {8, 39, u"Gesture", 71},
    {8, 40, u"Live", 36},             {9, 41, u"Up", 38},
    {9, 42, u"Down", 40},             {9, 43, u"Left", 37},
    {9, 44, u"Right", 39},            {9, 45, u"Enter", 13},
    {9, 46, u"Cancel", 8},            {9, 47, u"Func1", 45},
    {9, 48, u"Func2", 46},            {9, 49, u"NextMenu", 33},
    {9, 50, u"PrevMenu", 34},
};

// Runs once until DestroyForTesting clears the flag, so a later change of the window's size does
// not reach the defaults. Without a window, keys 3 and 4 keep 1280 and 720.
void BuildKeyTable() {
  if (g_keysBuilt) return;
  for (tl_int32 i = 0; i < ZarnIniFileImp::kKeyCount; ++i) g_keys[i] = kKeyDefaults[i];
  if (const ZarnWindow* window = ZarnWindow::GetInstance()) {
    g_keys[kWindowWidthKey].value = window->GetCurrentMode().width;
    g_keys[kWindowHeightKey].value = window->GetCurrentMode().height;
  }
  g_keysBuilt = true;
}

// A Windows path as the player knows it: the host's own path, or the path's text when it
// has none.
std::string PlayerPath(const tl_wchar* path) {
  std::string host;
  if (Win32ToHostPath(path, &host)) return host;
  return Win32Utf16ToUtf8(path);
}

// kOther and kUnread are kept apart because the constructor renames a file of the first kind and
// leaves one of the second in place.
enum class FileText { kSettings, kOther, kUnread };

// Whether the open file's bytes are settings text (see Win32Profile.h: not too large, no
// zero byte, a sound encoding); kUnread when they cannot be read.
FileText ReadFileText(HANDLE file) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return FileText::kUnread;
    // A successful read of zero bytes is the end of the file.
    if (got == 0) break;
    bytes.append(chunk, got);
    // Checked after each chunk, so a huge file is given up after at most one chunk beyond the
    // limit instead of being loaded whole.
    if (bytes.size() > kWin32ProfileMaxBytes) return FileText::kOther;
  }
  Win32ProfileText text;
  return Win32ParseProfileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &text)
             ? FileText::kSettings
             : FileText::kOther;
}

// Renames the file to the first free name of "<path>.unreadable-YYYYMMDD-HHMMSS" (the
// UTC time), then "-2", "-3", ...; no file of that name is ever replaced. False when
// it cannot be renamed.
bool KeepAside(const TLString& path, TLString& kept) {
  // The time is taken once, so all the tries share one base name and differ only in the number.
  SYSTEMTIME now;
  GetSystemTime(&now);
  tl_wchar base[64];
  TLFormatW(base, 64, u".unreadable-%04d%02d%02d-%02d%02d%02d", static_cast<tl_int32>(now.wYear),
            static_cast<tl_int32>(now.wMonth), static_cast<tl_int32>(now.wDay), static_cast<tl_int32>(now.wHour),
            static_cast<tl_int32>(now.wMinute), static_cast<tl_int32>(now.wSecond));
  for (tl_int32 n = 1; n <= 99; ++n) {
    // Cleared in each round. It stays empty for the first try, so that name carries no number, and
    // the second try adds "-2".
    tl_wchar number[8] = {};
    if (n > 1) TLFormatW(number, 8, u"-%d", n);
    kept = path;
    kept += base;
    kept += number;
    // MoveFileW never replaces: a name in use fails with ERROR_ALREADY_EXISTS.
    if (MoveFileW(path.c_str(), kept.c_str())) return true;
    // Only a name in use is worth another try; a different error ends the search at once. `kept`
    // then holds a name that was not used, so it counts only when the result is true.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

}  // namespace

ZarnIniFileImp::ZarnIniFileImp() {
  BuildKeyTable();
  for (const KeyRecord& k : g_keys) {
    // Stored by key number, which is the index GetValue and SetValue take.
    defaults_[k.index] = {k.section, k.key, k.value};
    current_[k.index] = defaults_[k.index];
  }
  ZarnTitle::GetSettingsFolder(fileName_);
  fileName_ += u"Gloamward.ini";
  // A file that is there but cannot be read keeps the defaults and is left as it stands
  // (written back, it would be lost); a missing one is the first run's and is written.
  // A file that is no settings text (written back, it would be replaced by the defaults)
  // is kept aside under a name of its own, and the defaults make a new one.
  const HANDLE file = CreateFileW(fileName_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // The two not-found errors pass without a message and leave `readable_` alone, so the Write at
    // the end creates the file.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      std::fprintf(stderr, "gloamward: settings file %s: cannot be read (%s); the defaults are used\n",
                   PlayerPath(fileName_.c_str()).c_str(),
                   error == ERROR_ACCESS_DENIED ? "access denied" : ("error " + std::to_string(error)).c_str());
      // From here on Write does nothing and Save returns false, which keeps the file on disk
      // untouched for the life of this instance.
      readable_ = false;
    }
  } else {
    const FileText text = ReadFileText(file);
    // Closed before KeepAside, because Windows refuses to rename a file while a handle that does
    // not share deletion is open.
    CloseHandle(file);
    if (text == FileText::kUnread) {
      std::fprintf(stderr, "gloamward: settings file %s: cannot be read (a read failed); the defaults are used\n",
                   PlayerPath(fileName_.c_str()).c_str());
      readable_ = false;
    } else if (text == FileText::kOther) {
      TLString kept;
      if (KeepAside(fileName_, kept)) {
        keptAside_ = PlayerPath(kept.c_str());
        std::fprintf(stderr, "gloamward: settings file %s cannot be read as settings; it is kept as %s and the defaults are used\n",
                     PlayerPath(fileName_.c_str()).c_str(), keptAside_.c_str());
      } else {
        std::fprintf(stderr, "gloamward: settings file %s cannot be read as settings and cannot be kept aside; the defaults are used and the file is left as it is\n",
                     PlayerPath(fileName_.c_str()).c_str());
        readable_ = false;
      }
    }
  }
  // Runs in every case: a key that the profile call does not find takes its default. After the
  // file was set aside that is all of them.
  Read();
  // Writing back at once adds the keys the file lacked, so it lists every key of the table.
  if (readable_) Write();
}

// Replaces every current value, so changes made by SetValue and not yet written are lost.
void ZarnIniFileImp::Read() {
  for (tl_int32 i = 0; i < kKeyCount; ++i) {
    current_[i].value = static_cast<tl_int32>(GetPrivateProfileIntW(kSections[defaults_[i].section], defaults_[i].key,
                                                                    defaults_[i].value, fileName_.c_str()));
  }
}

void ZarnIniFileImp::Write() {
  if (!readable_) return;
  for (tl_int32 section = 0; section < kSectionCount; ++section) {
    // The profile call takes a block of zero-terminated lines closed by one more zero. In section
    // 0, "WindowMode = 1" has 14 units, so `used` becomes 15 and text[15] gets the closing zero.
    tl_wchar text[1024];
    tl_int32 used = 0;
    for (tl_int32 i = 0; i < kKeyCount; ++i) {
      if (current_[i].section != section) continue;
      // Each line "key = value" keeps its terminating zero.
      used += TLFormatW(text + used, 1023 - used, u"%s = %d", current_[i].key, current_[i].value) + 1;
    }
    text[used] = 0;
    // Replaces the whole section, so keys a player added to it by hand disappear. Sections not
    // named in kSections are not touched.
    WritePrivateProfileSectionW(kSections[section], text, fileName_.c_str());
  }
}

// A key number out of range gives 0, which looks the same as a stored 0.
tl_int32 ZarnIniFileImp::GetValue(tl_int32 index, bool wantDefault) const {
  if (index < 0 || index >= kKeyCount) return 0;
  return wantDefault ? defaults_[index].value : current_[index].value;
}

void ZarnIniFileImp::SetValue(tl_int32 index, tl_int32 value) {
  if (index >= 0 && index < kKeyCount) current_[index].value = value;
}

bool ZarnIniFileImp::IsForceDisableAA() { return g_instance && g_instance->GetValue(kForceDisableAAKey) != 0; }

// Looks in the file at each call, past the arrays: it can find keys the table does not have, and
// it does not see values set but not yet written.
tl_int32 ZarnIniFileImp::ReadInt(const tl_wchar* section, const tl_wchar* key, tl_int32 defaultValue) const {
  return static_cast<tl_int32>(GetPrivateProfileIntW(section, key, defaultValue, fileName_.c_str()));
}

const tl_wchar* ZarnIniFileImp::GetSectionName(tl_int32 section) {
  return section >= 0 && section < kSectionCount ? kSections[section] : nullptr;
}

ZarnIniFileImp* ZarnIniFileImp::GetInstance() { return g_instance; }

ZarnIniFileImp* ZarnIniFileImp::CreateInstance() {
  if (!g_instance) g_instance = new (TLGetDefaultHeap()) ZarnIniFileImp();
  return g_instance;
}

// Clearing g_keysBuilt makes the next CreateInstance build the table anew, with the window's size
// at that time.
void ZarnIniFileImp::DestroyForTesting() {
  TLDelete(g_instance);
  g_instance = nullptr;
  g_keysBuilt = false;
}

void ZarnIniPcOptionSettings::Reload() {
  if (ZarnIniFileImp* ini = ZarnIniFileImp::GetInstance()) ini->Read();
}
tl_int32 ZarnIniPcOptionSettings::GetValue(tl_int32 key, bool wantDefault) const {
  ZarnIniFileImp* ini = ZarnIniFileImp::GetInstance();
  return ini ? ini->GetValue(key, wantDefault) : 0;
}
void ZarnIniPcOptionSettings::SetValue(tl_int32 key, tl_int32 value) {
  if (ZarnIniFileImp* ini = ZarnIniFileImp::GetInstance()) ini->SetValue(key, value);
}
// Tests IsReadable itself because Write would return silently, and the caller could not tell that
// nothing was saved.
bool ZarnIniPcOptionSettings::Save() {
  ZarnIniFileImp* ini = ZarnIniFileImp::GetInstance();
  if (!ini || !ini->IsReadable()) return false;
  ini->Write();
  return true;
}

}  // namespace NS_ZARN
