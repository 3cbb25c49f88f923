#include "Platform/Live/XLive.h"
#include "Platform/Live/XLiveStats.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Win32/Win32Debug.h"
#include "Platform/Win32/Win32UserName.h"

namespace {

struct Profile {
  std::u16string name;
  XUID xuid = 0;
};

struct StoredSetting {
  std::uint8_t type = XUSER_DATA_TYPE_NULL;
  std::vector<std::uint8_t> bytes;  // the value, little-endian; texts as UTF-16 with their zero
};

struct Listener {
  ULONGLONG areas = 0;
  std::deque<std::pair<DWORD, ULONG_PTR>> queue;
};

struct Slot {
  bool signedIn = false;
  bool online = false;
  std::vector<XUID> friends;
  Profile profile;
  std::map<DWORD, DWORD> contexts;
  // The achievement ids written for the signed-in profile.
  std::vector<DWORD> achievements;
};

XNADDR DefaultTitleAddress() {
  XNADDR address;
  std::memset(&address, 0, sizeof address);
  const std::uint8_t loopback[4] = {127, 0, 0, 1};
  std::memcpy(&address.ina, loopback, 4);
  std::memcpy(&address.inaOnline, loopback, 4);
  return address;
}

struct Service {
  std::mutex lock;
  Slot slots[XUSER_MAX_COUNT];
  std::vector<std::unique_ptr<Listener>> listeners;
  bool started = false;
  DWORD signInPanelRequests = 0;
  DWORD ordinalCalls = 0;
  DWORD gamerCardRequests = 0;
  DWORD messageBoxAnswer = XLIVE_LOCAL_MESSAGEBOX_DECLINE;
  XNADDR titleAddress = DefaultTitleAddress();
  DWORD titleAddressStatus = XNET_GET_XNADDR_STATIC | XNET_GET_XNADDR_ETHERNET;
  std::vector<std::u16string> knownUsers;
};

// Never destroyed: notify threads may still poll while the process ends.
Service& TheService() {
  static Service* service = new Service;
  return *service;
}

XUID LocalXuid(const std::u16string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char16_t c : name) {
    h ^= static_cast<std::uint64_t>(c);
    h *= 1099511628211ull;
  }
  return 0xE000000000000000ull | (h & 0x0000FFFFFFFFFFFFull);
}

Profile MakeProfile(const std::u16string& name) {
  Profile p;
  p.name = name;
  p.xuid = LocalXuid(name);
  return p;
}

std::u16string ProcessUserName() {
  WCHAR buffer[UNLEN + 1];
  DWORD size = UNLEN + 1;
  if (GetUserNameW(buffer, &size) && size > 1) return std::u16string(buffer, size - 1);
  return u"Player";
}

// Under the service lock.
// GLOAMWARD_LIVE_USER = "XUID,NAME": the id (hexadecimal, non-zero) and the name
// (printable ASCII, 1 to 16 characters) of this instance's user; false when unset or
// malformed (the user of the process is signed in locally then).
bool ConfiguredIdentity(XUID* xuid, std::u16string* name) {
  const char* text = std::getenv("GLOAMWARD_LIVE_USER");
  if (!text) return false;
  const char* comma = std::strchr(text, ',');
  if (!comma || comma == text || comma - text > 16) return false;
  XUID id = 0;
  for (const char* p = text; p < comma; ++p) {
    int digit = (*p >= '0' && *p <= '9') ? *p - '0' : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10 : -1;
    if (digit < 0) return false;
    id = (id << 4) | static_cast<XUID>(digit);
  }
  const std::size_t length = std::strlen(comma + 1);
  if (id == 0 || length == 0 || length > XUSER_NAME_SIZE) return false;
  name->clear();
  for (const char* p = comma + 1; *p; ++p) {
    if (*p < 0x20 || *p > 0x7E) return false;
    name->push_back(static_cast<char16_t>(*p));
  }
  *xuid = id;
  return true;
}

void StartIfNeeded(Service& s) {
  if (s.started) return;
  s.started = true;
  s.slots[0].signedIn = true;
  XUID configured = 0;
  std::u16string configuredName;
  if (ConfiguredIdentity(&configured, &configuredName)) {
    s.slots[0].profile.name = configuredName;
    s.slots[0].profile.xuid = configured;
    s.slots[0].online = true;
  } else {
    s.slots[0].profile = MakeProfile(ProcessUserName());
  }
  if (const char* index = std::getenv("GLOAMWARD_LIVE_ADDRESS")) {
    char* end = nullptr;
    long n = std::strtol(index, &end, 10);
    if (end && *end == 0 && n >= 2 && n <= 254) s.titleAddress = XLiveLocalTitleAddressAt(static_cast<std::uint8_t>(n));
  }
}

void Notify(Service& s, DWORD id, ULONG_PTR parameter) {
  const ULONGLONG area = XNotifyAreaOf(id);
  for (auto& l : s.listeners) {
    if (l->areas & area) l->queue.emplace_back(id, parameter);
  }
}

// ---- the per-user settings file ----

std::string DataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/Gloamward/Live";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/Gloamward/Live";
  return std::string();
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

std::string SettingsPath(XUID xuid) {
  std::string folder = DataFolder();
  if (folder.empty()) return std::string();
  char name[40];
  std::snprintf(name, sizeof name, "/%016llx.settings", static_cast<unsigned long long>(xuid));
  return folder + name;
}

const char kMagic[4] = {'G', 'W', 'L', 'S'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxSettingBytes = 0xFFF;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct ByteReader {
  const std::vector<std::uint8_t>& data;
  size_t at = 0;
  bool Get32(std::uint32_t* v) {
    if (data.size() - at < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    at += 4;
    return true;
  }
  bool Get8(std::uint8_t* v) {
    if (at >= data.size()) return false;
    *v = data[at++];
    return true;
  }
};

// A file that is missing or malformed reads as no settings.
std::map<DWORD, StoredSetting> LoadSettings(XUID xuid) {
  std::map<DWORD, StoredSetting> settings;
  std::string path = SettingsPath(xuid);
  if (path.empty()) return settings;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return settings;
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    data.insert(data.end(), chunk, chunk + n);
    if (data.size() > (1u << 22)) break;
  }
  close(fd);
  if (data.size() < 12 || std::memcmp(data.data(), kMagic, 4) != 0) return settings;
  ByteReader r{data, 4};
  std::uint32_t version = 0, count = 0;
  if (!r.Get32(&version) || version != kVersion || !r.Get32(&count)) return settings;
  std::map<DWORD, StoredSetting> read;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t id = 0, size = 0;
    StoredSetting s;
    if (!r.Get32(&id) || !r.Get8(&s.type) || !r.Get32(&size)) return settings;
    if (size > kMaxSettingBytes || data.size() - r.at < size) return settings;
    s.bytes.assign(data.begin() + r.at, data.begin() + r.at + size);
    r.at += size;
    read[id] = std::move(s);
  }
  return read;
}

// Written to a new file that then replaces the old one, so a failed write loses nothing.
bool SaveSettings(XUID xuid, const std::map<DWORD, StoredSetting>& settings) {
  std::string path = SettingsPath(xuid);
  if (path.empty() || !MakeFolders(path.substr(0, path.rfind('/')))) return false;
  std::vector<std::uint8_t> out(kMagic, kMagic + 4);
  Put32(out, kVersion);
  Put32(out, static_cast<std::uint32_t>(settings.size()));
  for (const auto& [id, s] : settings) {
    Put32(out, id);
    out.push_back(s.type);
    Put32(out, static_cast<std::uint32_t>(s.bytes.size()));
    out.insert(out.end(), s.bytes.begin(), s.bytes.end());
  }
  std::string temporary = path + ".new";
  unlink(temporary.c_str());
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == out.size() && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

std::string ToShiftJis(const std::u16string& name) {
  std::string out;
  iconv_t converter = iconv_open("CP932", "UTF-16LE");
  if (converter != reinterpret_cast<iconv_t>(-1)) {
    std::vector<char> in;
    for (char16_t c : name) {
      in.push_back(static_cast<char>(c & 0xFF));
      in.push_back(static_cast<char>(c >> 8));
    }
    std::vector<char> buffer(name.size() * 2 + 4);
    char* src = in.data();
    size_t left = in.size();
    char* dst = buffer.data();
    size_t room = buffer.size();
    size_t result = iconv(converter, &src, &left, &dst, &room);
    iconv_close(converter);
    if (result != static_cast<size_t>(-1)) return std::string(buffer.data(), dst);
  }
  for (char16_t c : name) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

bool ValidSlot(DWORD userIndex) { return userIndex < XUSER_MAX_COUNT; }

// The narrow name of a user search entry (at most 16 bytes, not necessarily terminated).
std::string EntryName(const FIND_USER_INFO& entry) {
  size_t length = 0;
  while (length < XUSER_NAME_SIZE && entry.szGamerTag[length] != 0) ++length;
  return std::string(entry.szGamerTag, length);
}

// A known name (a signed-in profile's or one of the directory) whose narrow form, cut
// like a search entry's, equals the entry's; 0 when none.
XUID FindKnownUser(const Service& s, const std::string& name) {
  if (name.empty()) return 0;
  auto matches = [&](const std::u16string& known) {
    std::string narrow = ToShiftJis(known);
    if (narrow.size() > XUSER_NAME_SIZE) narrow.resize(XUSER_NAME_SIZE);
    return narrow == name;
  };
  for (const Slot& slot : s.slots) {
    if (slot.signedIn && matches(slot.profile.name)) return slot.profile.xuid;
  }
  for (const std::u16string& known : s.knownUsers) {
    if (matches(known)) return LocalXuid(known);
  }
  return 0;
}

}  // namespace

std::string xlive_stats::DataFolder() { return ::DataFolder(); }
bool xlive_stats::MakeFolders(const std::string& path) { return ::MakeFolders(path); }

XUSER_SIGNIN_STATE XUserGetSigninState(DWORD userIndex) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!ValidSlot(userIndex) || !s.slots[userIndex].signedIn) return eXUserSigninState_NotSignedIn;
  return s.slots[userIndex].online ? eXUserSigninState_SignedInToLive : eXUserSigninState_SignedInLocally;
}

DWORD XUserGetSigninInfo(DWORD userIndex, DWORD flags, XUSER_SIGNIN_INFO* info) {
  if (!info || !ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  const Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NO_SUCH_USER;
  std::memset(info, 0, sizeof *info);
  info->UserSigninState = slot.online ? eXUserSigninState_SignedInToLive : eXUserSigninState_SignedInLocally;
  // A profile that is only signed in locally has no online id.
  info->xuid = (flags & XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY) && !slot.online ? 0 : slot.profile.xuid;
  std::string name = ToShiftJis(slot.profile.name);
  std::strncpy(info->szUserName, name.c_str(), XUSER_NAME_SIZE - 1);
  return ERROR_SUCCESS;
}

DWORD XUserGetXUID(DWORD userIndex, XUID* xuid) {
  if (!xuid || !ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NO_SUCH_USER;
  *xuid = s.slots[userIndex].profile.xuid;
  return ERROR_SUCCESS;
}

DWORD XUserGetName(DWORD userIndex, char* name, DWORD size) {
  if (!name || size == 0 || !ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NO_SUCH_USER;
  std::string text = ToShiftJis(s.slots[userIndex].profile.name);
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  // Never cut a double-byte character in two.
  size_t keep = 0;
  for (size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t width = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
    if (i + width > n) break;
    i += width;
    keep = i;
  }
  std::memcpy(name, text.data(), keep);
  name[keep] = 0;
  return ERROR_SUCCESS;
}

DWORD XUserCheckPrivilege(DWORD userIndex, XPRIVILEGE_TYPE, BOOL* result) {
  if (!result || !ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  // A profile signed in to the online service holds every privilege; a local one none.
  *result = s.slots[userIndex].online ? TRUE : FALSE;
  return ERROR_SUCCESS;
}

DWORD XUserSetContext(DWORD userIndex, DWORD contextId, DWORD value) {
  if (!ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  s.slots[userIndex].contexts[contextId] = value;
  return ERROR_SUCCESS;
}

DWORD XUserWriteAchievements(DWORD count, const XUSER_ACHIEVEMENT* achievements, void*) {
  if (count == 0 || !achievements) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  for (DWORD i = 0; i < count; ++i) {
    if (!ValidSlot(achievements[i].dwUserIndex)) return ERROR_INVALID_PARAMETER;
    if (!s.slots[achievements[i].dwUserIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  }
  for (DWORD i = 0; i < count; ++i) {
    std::vector<DWORD>& held = s.slots[achievements[i].dwUserIndex].achievements;
    const DWORD id = achievements[i].dwAchievementId;
    if (id >= 1 && id <= XLIVE_LOCAL_ACHIEVEMENT_COUNT && std::find(held.begin(), held.end(), id) == held.end()) {
      held.push_back(id);
    }
  }
  return ERROR_SUCCESS;
}

DWORD XUserEnumerateAchievements(DWORD userIndex, DWORD start, DWORD count, XACHIEVEMENT_DETAILS* details,
                                 DWORD* returned) {
  if (!ValidSlot(userIndex) || !details || !returned) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  *returned = 0;
  if (!s.slots[userIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  const std::vector<DWORD>& held = s.slots[userIndex].achievements;
  for (DWORD k = 0; k < count && start + k < XLIVE_LOCAL_ACHIEVEMENT_COUNT; ++k) {
    XACHIEVEMENT_DETAILS& d = details[k];
    d.dwId = start + k + 1;
    d.dwFlags = std::find(held.begin(), held.end(), d.dwId) != held.end() ? XACHIEVEMENT_DETAILS_ACHIEVED : 0;
    *returned = k + 1;
  }
  return ERROR_SUCCESS;
}

namespace {

// Bytes a setting of this id takes behind the settings array.
DWORD ExtraBytes(DWORD id) {
  std::uint8_t type = XPROFILE_SETTING_TYPE(id);
  if (type != XUSER_DATA_TYPE_UNICODE && type != XUSER_DATA_TYPE_BINARY) return 0;
  return (XPROFILE_SETTING_MAX_SIZE(id) + 7) & ~7u;
}

}  // namespace

DWORD XUserReadProfileSettings(DWORD, DWORD userIndex, DWORD settingCount, const DWORD* settingIds,
                               DWORD* resultsSize, XUSER_READ_PROFILE_SETTING_RESULT* results, void*) {
  if (!ValidSlot(userIndex) || settingCount == 0 || !settingIds || !resultsSize) return ERROR_INVALID_PARAMETER;
  DWORD needed = sizeof(XUSER_READ_PROFILE_SETTING_RESULT) + settingCount * sizeof(XUSER_PROFILE_SETTING);
  for (DWORD i = 0; i < settingCount; ++i) needed += ExtraBytes(settingIds[i]);
  if (!results || *resultsSize < needed) {
    *resultsSize = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  const Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NOT_LOGGED_ON;
  std::map<DWORD, StoredSetting> stored = LoadSettings(slot.profile.xuid);

  auto* base = reinterpret_cast<std::uint8_t*>(results);
  auto* settings = reinterpret_cast<XUSER_PROFILE_SETTING*>(base + sizeof(XUSER_READ_PROFILE_SETTING_RESULT));
  std::uint8_t* extra = reinterpret_cast<std::uint8_t*>(settings + settingCount);
  results->dwSettingsLen = settingCount;
  results->pSettings = settings;
  for (DWORD i = 0; i < settingCount; ++i) {
    XUSER_PROFILE_SETTING& out = settings[i];
    std::memset(&out, 0, sizeof out);
    out.dwUserIndex = userIndex;
    out.dwSettingId = settingIds[i];
    out.source = XSOURCE_NO_VALUE;
    out.data.type = XUSER_DATA_TYPE_NULL;
    const DWORD room = ExtraBytes(settingIds[i]);
    auto it = stored.find(settingIds[i]);
    if (it != stored.end() && it->second.type == XPROFILE_SETTING_TYPE(settingIds[i])) {
      const StoredSetting& v = it->second;
      out.source = XSOURCE_TITLE;
      out.data.type = v.type;
      switch (v.type) {
        case XUSER_DATA_TYPE_INT32:
        case XUSER_DATA_TYPE_FLOAT:
          if (v.bytes.size() == 4) std::memcpy(&out.data.nData, v.bytes.data(), 4);
          break;
        case XUSER_DATA_TYPE_INT64:
        case XUSER_DATA_TYPE_DOUBLE:
        case XUSER_DATA_TYPE_DATETIME:
          if (v.bytes.size() == 8) std::memcpy(&out.data.i64Data, v.bytes.data(), 8);
          break;
        case XUSER_DATA_TYPE_UNICODE:
        case XUSER_DATA_TYPE_BINARY: {
          DWORD n = static_cast<DWORD>(v.bytes.size() < room ? v.bytes.size() : room);
          if (n) std::memcpy(extra, v.bytes.data(), n);  // an empty value has no bytes to copy from
          out.data.binary.cbData = n;
          out.data.binary.pbData = extra;
          break;
        }
        default:
          out.source = XSOURCE_NO_VALUE;
          break;
      }
    }
    extra += room;
  }
  return ERROR_SUCCESS;
}

DWORD XUserWriteProfileSettings(DWORD userIndex, DWORD settingCount, const XUSER_PROFILE_SETTING* settings, void*) {
  if (!ValidSlot(userIndex) || settingCount == 0 || !settings) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  const Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NOT_LOGGED_ON;
  std::map<DWORD, StoredSetting> stored = LoadSettings(slot.profile.xuid);
  for (DWORD i = 0; i < settingCount; ++i) {
    const XUSER_PROFILE_SETTING& in = settings[i];
    const std::uint8_t type = XPROFILE_SETTING_TYPE(in.dwSettingId);
    if (in.data.type != type) return ERROR_INVALID_PARAMETER;
    StoredSetting v;
    v.type = type;
    switch (type) {
      case XUSER_DATA_TYPE_INT32:
      case XUSER_DATA_TYPE_FLOAT:
        v.bytes.resize(4);
        std::memcpy(v.bytes.data(), &in.data.nData, 4);
        break;
      case XUSER_DATA_TYPE_INT64:
      case XUSER_DATA_TYPE_DOUBLE:
      case XUSER_DATA_TYPE_DATETIME:
        v.bytes.resize(8);
        std::memcpy(v.bytes.data(), &in.data.i64Data, 8);
        break;
      case XUSER_DATA_TYPE_UNICODE:
      case XUSER_DATA_TYPE_BINARY:
        if (in.data.binary.cbData > XPROFILE_SETTING_MAX_SIZE(in.dwSettingId)) return ERROR_INVALID_PARAMETER;
        if (in.data.binary.cbData && !in.data.binary.pbData) return ERROR_INVALID_PARAMETER;
        v.bytes.assign(in.data.binary.pbData, in.data.binary.pbData + in.data.binary.cbData);
        break;
      default:
        return ERROR_INVALID_PARAMETER;
    }
    stored[in.dwSettingId] = std::move(v);
  }
  if (!SaveSettings(slot.profile.xuid, stored)) return ERROR_FUNCTION_FAILED;
  Notify(s, XN_SYS_PROFILESETTINGCHANGED, ULONG_PTR(1) << userIndex);
  return ERROR_SUCCESS;
}

HANDLE XNotifyCreateListener(ULONGLONG areas) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  s.listeners.push_back(std::make_unique<Listener>());
  s.listeners.back()->areas = areas;
  // The local link is up from the start: a listener of the online area hears so first.
  if (areas & XNOTIFY_LIVE) s.listeners.back()->queue.emplace_back(XN_LIVE_LINK_STATE_CHANGED, 1);
  return s.listeners.back().get();
}

BOOL XNotifyGetNext(HANDLE listener, DWORD messageFilter, DWORD* id, ULONG_PTR* parameter) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& l : s.listeners) {
    if (l.get() != listener) continue;
    for (auto it = l->queue.begin(); it != l->queue.end(); ++it) {
      if (messageFilter != 0 && it->first != messageFilter) continue;
      if (id) *id = it->first;
      if (parameter) *parameter = it->second;
      l->queue.erase(it);
      return TRUE;
    }
    return FALSE;
  }
  return FALSE;
}

BOOL XCloseHandle(HANDLE listener) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto it = s.listeners.begin(); it != s.listeners.end(); ++it) {
    if (it->get() == listener) {
      s.listeners.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

DWORD XLiveLocalSignIn(DWORD userIndex, const WCHAR* name) {
  if (!ValidSlot(userIndex) || !name || !name[0]) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  Slot& slot = s.slots[userIndex];
  slot.signedIn = true;
  slot.profile = MakeProfile(name);
  slot.contexts.clear();
  Notify(s, XN_SYS_SIGNINCHANGED, ULONG_PTR(1) << userIndex);
  return ERROR_SUCCESS;
}

DWORD XLiveLocalSignOut(DWORD userIndex) {
  if (!ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NO_SUCH_USER;
  slot = Slot();
  Notify(s, XN_SYS_SIGNINCHANGED, ULONG_PTR(1) << userIndex);
  return ERROR_SUCCESS;
}

BOOL XLiveLocalGetContext(DWORD userIndex, DWORD contextId, DWORD* value) {
  if (!ValidSlot(userIndex) || !value) return FALSE;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.slots[userIndex].contexts.find(contextId);
  if (it == s.slots[userIndex].contexts.end()) return FALSE;
  *value = it->second;
  return TRUE;
}

void XLiveLocalNotify(DWORD id, ULONG_PTR parameter) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  Notify(s, id, parameter);
}

DWORD XShowSigninUI(DWORD panes, DWORD) {
  if (panes < 1 || panes > XUSER_MAX_COUNT) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.signInPanelRequests;
  return ERROR_SUCCESS;
}

DWORD XLiveCallOrdinal(DWORD ordinal, DWORD argument) {
  char line[96];
  std::snprintf(line, sizeof line, "xlive: ordinal %u (%u) is not offered here\n", static_cast<unsigned>(ordinal),
                static_cast<unsigned>(argument));
  OutputDebugStringA(line);
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.ordinalCalls;
  return ERROR_SUCCESS;
}

DWORD XLiveLocalCountOrdinalCalls() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.ordinalCalls;
}

DWORD XLiveLocalCountSignInPanelRequests() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.signInPanelRequests;
}

void XLiveLocalReset() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.signInPanelRequests = 0;
  s.ordinalCalls = 0;
  s.gamerCardRequests = 0;
  s.messageBoxAnswer = XLIVE_LOCAL_MESSAGEBOX_DECLINE;
  s.titleAddress = DefaultTitleAddress();
  s.titleAddressStatus = XNET_GET_XNADDR_STATIC | XNET_GET_XNADDR_ETHERNET;
  s.knownUsers.clear();
  for (Slot& slot : s.slots) slot = Slot();
  for (auto& l : s.listeners) l->queue.clear();
  s.started = false;
  StartIfNeeded(s);
}

DWORD XLiveLocalSetOnline(DWORD userIndex, BOOL online) {
  if (!ValidSlot(userIndex)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NO_SUCH_USER;
  if (slot.online == (online != FALSE)) return ERROR_SUCCESS;
  slot.online = online != FALSE;
  Notify(s, XN_SYS_SIGNINCHANGED, ULONG_PTR(1) << userIndex);
  return ERROR_SUCCESS;
}

DWORD XLiveLocalSetFriends(DWORD userIndex, const XUID* ids, DWORD count) {
  if (!ValidSlot(userIndex) || (count != 0 && !ids)) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  s.slots[userIndex].friends.assign(ids, ids + count);
  return ERROR_SUCCESS;
}

DWORD XUserAreUsersFriends(DWORD userIndex, const XUID* ids, DWORD count, BOOL* result, void* overlapped) {
  if (!ValidSlot(userIndex) || !ids || count == 0 || !result || overlapped) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  const Slot& slot = s.slots[userIndex];
  if (!slot.signedIn) return ERROR_NOT_LOGGED_ON;
  bool all = true;
  for (DWORD i = 0; i < count; ++i) {
    if (std::find(slot.friends.begin(), slot.friends.end(), ids[i]) == slot.friends.end()) all = false;
  }
  *result = all ? TRUE : FALSE;
  return ERROR_SUCCESS;
}

DWORD XUserMuteListQuery(DWORD userIndex, XUID id, BOOL* muted) {
  if (!ValidSlot(userIndex) || !muted || id == 0) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  // The local service keeps no mute list.
  *muted = FALSE;
  return ERROR_SUCCESS;
}

DWORD XShowGamerCardUI(DWORD userIndex, XUID id) {
  if (!ValidSlot(userIndex) || id == 0) return ERROR_INVALID_PARAMETER;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (!s.slots[userIndex].signedIn) return ERROR_NOT_LOGGED_ON;
  ++s.gamerCardRequests;
  return ERROR_SUCCESS;
}

DWORD XLiveLocalCountGamerCardRequests() {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.gamerCardRequests;
}

void XLiveLocalSetMessageBoxAnswer(DWORD answer) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.messageBoxAnswer = answer;
}

DWORD XShowMessageBoxUI(DWORD userIndex, const WCHAR* title, const WCHAR* text, DWORD buttonCount,
                        const WCHAR** buttons, DWORD focusButton, DWORD style, MESSAGEBOX_RESULT* result,
                        XOVERLAPPED* overlapped) {
  (void)style;
  if (!ValidSlot(userIndex) || !title || !text || buttonCount < 1 || buttonCount > 3 || !buttons ||
      focusButton >= buttonCount || !result || !overlapped) {
    return ERROR_INVALID_PARAMETER;
  }
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  std::memset(overlapped, 0, sizeof *overlapped);
  switch (s.messageBoxAnswer) {
    case XLIVE_LOCAL_MESSAGEBOX_BUSY:
      return XLIVE_LOCAL_MESSAGEBOX_BUSY;
    case XLIVE_LOCAL_MESSAGEBOX_PENDING:
      // A box that the user never answers.
      overlapped->InternalLow = ERROR_IO_PENDING;
      return ERROR_IO_PENDING;
    case XLIVE_LOCAL_MESSAGEBOX_ACCEPT:
    case XLIVE_LOCAL_MESSAGEBOX_DECLINE:
    default:
      result->dwButtonPressed = s.messageBoxAnswer == XLIVE_LOCAL_MESSAGEBOX_ACCEPT ? 0 : 1;
      overlapped->InternalLow = ERROR_SUCCESS;
      return ERROR_SUCCESS;
  }
}

DWORD XGetOverlappedResult(XOVERLAPPED* overlapped, DWORD* result, BOOL wait) {
  (void)wait;
  if (!overlapped) return ERROR_INVALID_PARAMETER;
  // The status is written last by the thread completing the call.
  const ULONG_PTR status = __atomic_load_n(&overlapped->InternalLow, __ATOMIC_ACQUIRE);
  // A call still pending reports incomplete (its other fields are not yet written); a
  // wait does not wait.
  if (status == ERROR_IO_PENDING) return ERROR_IO_INCOMPLETE;
  if (result) *result = static_cast<DWORD>(overlapped->InternalHigh);
  return static_cast<DWORD>(status);
}

DWORD XInviteGetAcceptedInfo(DWORD userIndex, XINVITE_INFO* info) {
  if (!ValidSlot(userIndex) || !info) return ERROR_INVALID_PARAMETER;
  // The local service carries no invitations.
  return ERROR_NO_SUCH_USER;
}

DWORD XNetGetTitleXnAddr(XNADDR* address) {
  if (!address) return XNET_GET_XNADDR_PENDING;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.titleAddressStatus != XNET_GET_XNADDR_PENDING) *address = s.titleAddress;
  return s.titleAddressStatus;
}

XNADDR XLiveLocalTitleAddressAt(std::uint8_t n) {
  XNADDR address;
  std::memset(&address, 0, sizeof address);
  const std::uint8_t own[4] = {127, 0, 0, n};
  std::memcpy(&address.ina, own, 4);
  std::memcpy(&address.inaOnline, own, 4);
  if (n >= 2) {
    const std::uint8_t card[6] = {2, 0, 0, 0, 0, n};
    std::memcpy(address.abEnet, card, 6);
  }
  return address;
}

void XLiveLocalSetTitleAddress(const XNADDR* address, DWORD status) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  if (address) s.titleAddress = *address;
  s.titleAddressStatus = status;
}

BOOL XLiveLocalFindUser(FIND_USER_INFO* entry) {
  if (!entry) return FALSE;
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  StartIfNeeded(s);
  if (entry->qwUserId != 0) {
    for (const Slot& slot : s.slots) {
      if (slot.signedIn && slot.profile.xuid == entry->qwUserId) {
        std::string name = ToShiftJis(slot.profile.name);
        std::memset(entry->szGamerTag, 0, XUSER_NAME_SIZE);
        std::memcpy(entry->szGamerTag, name.data(), std::min<size_t>(name.size(), XUSER_NAME_SIZE));
        return TRUE;
      }
    }
    return FALSE;
  }
  entry->qwUserId = FindKnownUser(s, EntryName(*entry));
  return entry->qwUserId != 0;
}

void XLiveLocalSetKnownUsers(const WCHAR* const* names, DWORD count) {
  Service& s = TheService();
  std::lock_guard<std::mutex> guard(s.lock);
  s.knownUsers.clear();
  for (DWORD i = 0; names && i < count; ++i) {
    if (names[i]) s.knownUsers.emplace_back(names[i]);
  }
}
