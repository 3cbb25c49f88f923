/*
 * Holds one table of settings and answers reads and writes of the keys built from it, plus one id
 * key and three title data keys. DeclareRegistryKeys hands each key text to the registry with a
 * getter and a setter. When called, these functions look the row up again from the key text, and
 * GetForm picks the source: a Windows call, a platform call, the registry's slot or state, or a
 * constant. A getter called with a null buffer answers a size query. A false answer can still come
 * with a default value in the buffer.
 */
#include "ClassLibrary/Extended/UserPreference/TLRegistrySettings.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32UserName.h"

namespace TLUP {
namespace detail {

// How a form of a setting is answered.
enum class Answer : tl_uint8 {
  Name,        // the user name (Windows user or platform user)
  UserIndex,   // the registry's user slot
  Signin,      // the registry's sign-in state
  Language,    // language number
  Region,      // region number
  Unreadable,  // never readable
  Fixed,       // a fixed default value
  EmptyText,   // an empty text
  Setting,     // a platform profile setting of a fixed-size type
  TextSetting, // a platform profile setting holding text
  Privilege,   // a platform privilege
};

// What PlatformSetter does with a write; None makes the key read-only.
enum class Writer : tl_uint8 { None, Context, Achievement, Vibration };

// How a platform setting's value becomes the key's value.
enum class Map : tl_uint8 { Raw, Table, Equals3, NonZero };

// One row serves all three key forms of a setting. Rows are initialised in member order, so a
// field added or moved here must also be added or moved in kSettings and in the macros below.
struct TLRegistrySetting {
  const char* name;
  tl_uint32 type;
  // Used by the "User.Windows." form; the other two forms use the platform field.
  Answer windows;
  Answer platform;
  Writer writer;
  tl_int32 fixed;  // the Windows form's fixed value
  tl_uint32 id;    // setting id or privilege number
  Map map;
  // Used only with Map::Table: the raw value is the index, and tableCount is the first index
  // refused.
  const tl_int32* table;
  tl_int32 tableCount;
  // Written, together with a false answer, when an Answer::Setting row can't be read from the
  // platform.
  tl_int32 fallback;
};

namespace {

// Maps each number to itself, so its use is the range check: IDENTITY(3) accepts 0 to 2 and
// refuses 3. The count must not exceed the twelve entries.
const tl_int32 kIdentity[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// Raw 3 becomes 4 and raw 4 becomes 3; the other entries stay as they are.
const tl_int32 kGamerZone[] = {0, 1, 2, 4, 3};
const tl_int32 kSwapFirstTwo[] = {1, 0, 2};

constexpr tl_uint32 B = kRegistryBool, I = kRegistryInt32, F = kRegistryFloat, T = kRegistryText;

#define TABLE(t) Map::Table, t, static_cast<tl_int32>(sizeof(t) / sizeof(t[0]))
#define IDENTITY(n) Map::Table, kIdentity, n
#define RAW Map::Raw, nullptr, 0
// The first 1 is the value the Windows form writes; the number goes into id, which GetForm passes
// to XUserCheckPrivilege.
#define PRIVILEGE(name, number) \
  { name, B, Answer::Fixed, Answer::Privilege, Writer::None, 1, number, RAW, 1 }

// Row order sets the declaration order. The id matters only to the platform forms: Region answers
// from the Windows language under "User.Windows." and from setting 0x10040005 under the other two
// prefixes.
const TLRegistrySetting kSettings[] = {
    {"OnlineName", T, Answer::Name, Answer::Name, Writer::None, 0, 0, RAW, 0},
    {"UserIndex", I, Answer::UserIndex, Answer::UserIndex, Writer::None, 0, 0, RAW, 0},
    {"SigninStatus", I, Answer::Signin, Answer::Signin, Writer::None, 0, 0, RAW, 0},
    {"Language", I, Answer::Language, Answer::Language, Writer::None, 0, 0, RAW, 0},
    {"Region", I, Answer::Region, Answer::Region, Writer::None, 0, 0x10040005, RAW, 0},
    {"Presence", I, Answer::Unreadable, Answer::Unreadable, Writer::Context, 0, 0, RAW, 0},
    {"Achievement", I, Answer::Unreadable, Answer::Unreadable, Writer::Achievement, 0, 0, RAW, 0},
    {"Controller.Vibration", B, Answer::Fixed, Answer::Setting, Writer::Vibration, 1, 0x10040003, Map::Equals3,
     nullptr, 0, 1},
    {"Motto", T, Answer::EmptyText, Answer::TextSetting, Writer::None, 0, 0x402C0011, RAW, 0},
    {"Reputation", F, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x5004000B, RAW, 0},
    {"TitlesPlayed", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040012, RAW, 0},
    {"GamerZone", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040004, TABLE(kGamerZone), 0},
    {"Voice.Muted", B, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x1004000C, Map::NonZero, nullptr, 0, 0},
    {"Voice.ThruSpeakers", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x1004000D, IDENTITY(3), 0},
    {"Voice.Volume", I, Answer::Fixed, Answer::Setting, Writer::None, 100, 0x1004000E, RAW, 100},
    {"Controller.Sensitivity", I, Answer::Fixed, Answer::Setting, Writer::None, 1, 0x10040018, TABLE(kSwapFirstTwo),
     0},
    {"GameDifficulty", I, Answer::Fixed, Answer::Setting, Writer::None, 1, 0x10040015, TABLE(kSwapFirstTwo), 1},
    {"PreferredColor1", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x1004001D, IDENTITY(12), 0},
    {"PreferredColor2", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x1004001E, IDENTITY(12), 0},
    {"Action.AutoAim", B, Answer::Fixed, Answer::Setting, Writer::None, 1, 0x10040022, IDENTITY(2), 1},
    {"Action.AutoCenter", B, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040023, IDENTITY(2), 0},
    {"Action.MovementStick", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040024, IDENTITY(2), 0},
    {"Action.YAxisInversion", B, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040002, IDENTITY(2), 0},
    {"Action.Transmission", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040026, IDENTITY(2), 0},
    {"Action.CameraLocation", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040027, IDENTITY(3), 0},
    {"Action.BrakeControl", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040028, IDENTITY(2), 0},
    {"Action.AccelControl", I, Answer::Fixed, Answer::Setting, Writer::None, 0, 0x10040029, IDENTITY(2), 0},
    PRIVILEGE("Privilege.MultiplayerSessions", 254),
    PRIVILEGE("Privilege.Communications", 252),
    PRIVILEGE("Privilege.CommunicationsFriendsOnly", 251),
    PRIVILEGE("Privilege.ProfileViewing", 249),
    PRIVILEGE("Privilege.ProfileViewingFriendsOnly", 248),
    PRIVILEGE("Privilege.UserCreatedContent", 247),
    PRIVILEGE("Privilege.UserCreatedContentFriendsOny", 246),
    PRIVILEGE("Privilege.PurchaseContents", 245),
    PRIVILEGE("Privilege.Presence", 244),
    PRIVILEGE("Privilege.PresenceFriendsOnly", 243),
    PRIVILEGE("Privilege.TradeContents", 238),
};

#undef TABLE
#undef IDENTITY
#undef RAW
#undef PRIVILEGE

constexpr tl_int32 kSettingCount = static_cast<tl_int32>(sizeof(kSettings) / sizeof(kSettings[0]));
// Includes the terminating zero. The longest prefix has 13 characters, so a setting name can have
// at most 50: 13 + 50 + 1 = 64. A longer name needs a larger value here.
constexpr tl_int32 kNameLength = 64;
constexpr DWORD kPresenceContext = 0x8001;
constexpr tl_uint32 kLargestTitleBlock = 1000;
// Bytes ReadSetting keeps on the stack; a larger result goes to the registry's heap.
constexpr tl_uint32 kInlineSettingBuffer = 1048;

// The declared key texts: three forms per setting, then the four single-form keys.
struct KeyTexts {
  char text[kSettingCount][3][kNameLength];
  KeyTexts() {
    // The order matters: DeclareRegistryKeys gives form 0 the Windows getter and forms 1 and 2 the
    // platform functions.
    static const char* const kPrefixes[3] = {"User.Windows.", "User.G4W.", "User."};
    for (tl_int32 i = 0; i < kSettingCount; ++i) {
      for (int form = 0; form < 3; ++form) {
        std::strcpy(text[i][form], kPrefixes[form]);
        std::strcat(text[i][form], kSettings[i].name);
      }
    }
  }
};
const KeyTexts& Texts() {
  // Built on the first call and kept until the program ends, so the text pointers passed to
  // declare stay valid.
  static const KeyTexts texts;
  return texts;
}

const char kXuidKey[] = "User.Xbox360.XUID";
const char* const kTitleKeys[3] = {"User.Xbox360.TitleSpecific1", "User.Xbox360.TitleSpecific2",
                                   "User.Xbox360.TitleSpecific3"};
// Parallel to kTitleKeys; TitleIndex gives the position in both arrays.
const tl_uint32 kTitleIds[3] = {0x63E83FFF, 0x63E83FFE, 0x63E83FFD};

// Types without a fixed size, such as text, give 0, and a check for too few bytes then passes with
// any size.
tl_uint32 TypeSize(tl_uint32 type) {
  switch (type) {
    case kRegistryBool:
      return 1;
    case kRegistryInt32:
    case kRegistryFloat:
      return 4;
    case kRegistryEight:
    case kRegistryEightB:
      return 8;
    default:
      return 0;
  }
}

// A getter of a fixed-size type: the type code must match and a given buffer must be
// large enough; then the size is the type's size. False means: answer false, nothing written.
bool CheckFixed(tl_uint32 wanted, tl_uint32 type, const void* buffer, tl_uint32* size) {
  if (type != wanted) return false;
  // Without a buffer the incoming size is not looked at; a bool query gives 1 and an int32 query
  // 4.
  if (buffer && *size < TypeSize(wanted)) return false;
  *size = TypeSize(wanted);
  return true;
}

// Converts an integer to the key's type: 100 becomes a four-byte 100 for int32, a single byte 1
// for bool and 100.0 for float. The caller must have checked the room with CheckFixed.
void WriteValue(void* buffer, tl_uint32 type, tl_int32 value) {
  if (type == kRegistryBool) {
    *static_cast<tl_uint8*>(buffer) = value != 0 ? 1 : 0;
  } else if (type == kRegistryFloat) {
    float f = static_cast<float>(value);
    // Copied bytewise because the caller's buffer need not be aligned for a float.
    std::memcpy(buffer, &f, 4);
  } else {
    std::memcpy(buffer, &value, 4);
  }
}

bool Unreadable(void* buffer, tl_uint32* size) {
  // Clears the whole given buffer, so this has to come before the size is set to 0.
  if (buffer) std::memset(buffer, 0, *size);
  *size = 0;
  return false;
}

// Reads one profile setting of the registry's slot and hands it to use while the
// result buffer lives. False when the platform call fails or answers another setting.
template <class Use>
bool ReadSetting(TLRegistryImpl* registry, tl_uint32 id, Use&& use) {
  const tl_int32 slot = registry->GetUserSlot();
  // The registry's slot starts at -1, which the cast to DWORD would turn into a huge user index.
  if (slot < 0) return false;
  DWORD ids[1] = {id};
  DWORD needed = 0;
  // The first call passes no result buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER,
  // leaving the byte count in needed. Any other result, success included, ends the read. The null
  // overlapped pointer makes both calls finish before they return.
  if (XUserReadProfileSettings(0, static_cast<DWORD>(slot), 1, ids, &needed, nullptr, nullptr) !=
          ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(XUSER_READ_PROFILE_SETTING_RESULT)) {
    return false;
  }
  alignas(8) unsigned char local[kInlineSettingBuffer];
  void* buffer = needed <= sizeof local ? local : registry->GetHeap()->AllocateAligned(needed, 8);
  if (!buffer) return false;
  auto* results = static_cast<XUSER_READ_PROFILE_SETTING_RESULT*>(buffer);
  // The setting counts only when its source is the default or the title; with another source the
  // getter takes its fallback path.
  bool ok = XUserReadProfileSettings(0, static_cast<DWORD>(slot), 1, ids, &needed, results, nullptr) ==
                ERROR_SUCCESS &&
            results->dwSettingsLen >= 1 && results->pSettings[0].dwSettingId == id &&
            (results->pSettings[0].source == XSOURCE_DEFAULT || results->pSettings[0].source == XSOURCE_TITLE);
  // The callback must copy what it needs, since the setting and the data it points to lie in the
  // buffer given up below. Its result becomes the answer.
  if (ok) ok = use(results->pSettings[0]);
  if (buffer != local) registry->GetHeap()->Free(buffer);
  return ok;
}

bool WriteSetting(TLRegistryImpl* registry, const XUSER_PROFILE_SETTING& setting) {
  const tl_int32 slot = registry->GetUserSlot();
  if (slot < 0) return false;
  return XUserWriteProfileSettings(static_cast<DWORD>(slot), 1, &setting, nullptr) == ERROR_SUCCESS;
}

// Translates a raw integer by the row's map. False means the table has no entry and the output is
// unchanged: GamerZone has five entries, so raw 3 gives 4, while raw 5 or -1 gives false.
bool MapValue(const TLRegistrySetting& s, const XUSER_DATA& data, tl_int32* out) {
  const tl_int32 v = data.nData;
  switch (s.map) {
    case Map::Raw:
      *out = v;
      return true;
    case Map::Equals3:
      *out = v == 3 ? 1 : 0;
      return true;
    case Map::NonZero:
      *out = v != 0 ? 1 : 0;
      return true;
    case Map::Table:
      if (v < 0 || v >= s.tableCount) return false;
      *out = s.table[v];
      return true;
  }
  return false;
}

bool CurrentLanguage(tl_int32* number) { return RegistryLanguageNumber(GetUserDefaultLangID(), number); }

// ---- the user name ----

bool WindowsName(TLRegistryImpl* registry, tl_uint32 type, void* buffer, tl_uint32* size) {
  if (type != kRegistryText) return false;
  WCHAR name[UNLEN + 1];
  DWORD length = UNLEN + 1;
  const bool readable = GetUserNameW(name, &length) != FALSE;
  const tl_uint32 characters = readable ? length - 1 : 0;  // without the zero
  // A size query for a signed-in user with a 4-character name gives (4 + 1) * 2 + 2 = 12 bytes.
  // When signed out, or without a readable name, it gives 514 and still answers true.
  if (!buffer) {
    *size = (registry->GetSigninState() != kSignedOut && readable) ? (characters + 1) * 2 + 2 : 514;
    return true;
  }
  const tl_uint32 given = *size;
  if (given == 0) return true;
  if (registry->GetSigninState() == kSignedOut) return Unreadable(buffer, size);
  if (!readable) {
    std::memset(buffer, 0, given);
    *size = 0;
    return true;
  }
  if (given < 2) {
    // No room even for the terminating zero.
    std::memset(buffer, 0, given);
    *size = 0;
    return true;
  }
  // One 16-bit unit is kept for the zero: 7 bytes hold 3 units, which leaves room for 2
  // characters.
  const tl_uint32 room = given / 2 - 1;
  const tl_uint32 copied = characters < room ? characters : room;
  tl_wchar* out = static_cast<tl_wchar*>(buffer);
  std::memcpy(out, name, copied * 2);
  out[copied] = 0;
  // A complete name counts its zero, a cut one does not: 4 characters in 20 bytes report (4 + 1) *
  // 2 + 2 = 12, while the same name in 6 bytes is cut to 2 and reports 2 * 2 + 2 = 6. The result
  // is capped at the given size.
  const tl_uint32 counted = copied == characters ? copied + 1 : copied;
  const tl_uint32 reported = counted * 2 + 2;
  *size = reported < given ? reported : given;
  return true;
}

// The platform user name as UTF-16 (characters without the zero), false when unreadable.
bool PlatformName(TLRegistryImpl* registry, tl_wchar* out, tl_uint32 capacity, tl_uint32* characters) {
  const tl_int32 slot = registry->GetUserSlot();
  if (slot < 0) return false;
  // One byte longer than the size given to the platform and zeroed, so strlen stops even when the
  // name fills that size.
  char name[XUSER_NAME_SIZE + 1] = {};
  if (XUserGetName(static_cast<DWORD>(slot), name, XUSER_NAME_SIZE) != ERROR_SUCCESS) return false;
  tl_size length = std::strlen(name);
  *characters = static_cast<tl_uint32>(TLTextDecode(kTLTextEncodingShiftJis, out, capacity, name, &length));
  return true;
}

// Unlike WindowsName, it reports just the characters and one zero, so 4 characters give 10 bytes.
// An unreadable name answers a size query with 32 and true, but a read with false and a cleared
// buffer.
bool PlatformNameGet(TLRegistryImpl* registry, tl_uint32 type, void* buffer, tl_uint32* size) {
  if (type != kRegistryText) return false;
  tl_wchar full[XUSER_NAME_SIZE + 1];
  tl_uint32 characters = 0;
  if (!buffer) {
    *size = PlatformName(registry, full, XUSER_NAME_SIZE, &characters) ? characters * 2 + 2 : 32;
    return true;
  }
  const tl_uint32 given = *size;
  if (given == 0) return true;
  // Sizes below 2 must be turned away before room is computed: 1 / 2 - 1 would wrap to a huge
  // unsigned number.
  if (given < 2 || !PlatformName(registry, full, XUSER_NAME_SIZE, &characters)) return Unreadable(buffer, size);
  const tl_uint32 room = given / 2 - 1;
  const tl_uint32 copied = characters < room ? characters : room;
  tl_wchar* out = static_cast<tl_wchar*>(buffer);
  std::memcpy(out, full, copied * 2);
  out[copied] = 0;
  *size = copied * 2 + 2;
  return true;
}

// ---- text and binary settings ----

// found: setting read; then a size query gives its byte count and a read copies what fits.
bool BlockSettingGet(TLRegistryImpl* registry, tl_uint32 id, void* buffer, tl_uint32* size, bool* found) {
  *found = ReadSetting(registry, id, [&](const XUSER_PROFILE_SETTING& setting) {
    // Text settings come through here too, as the platform's text and binary values share one
    // layout: a byte count followed by a pointer.
    const tl_uint32 bytes = setting.data.binary.cbData;
    if (!buffer) {
      *size = bytes;
      return true;
    }
    // A short buffer gets the front part and the answer is still true: 40 stored bytes read into
    // 16 give 16. No terminating zero is added to a cut text.
    const tl_uint32 n = bytes < *size ? bytes : *size;
    if (n) std::memcpy(buffer, setting.data.binary.pbData, n);
    *size = n;
    return true;
  });
  return *found;
}

// ---- getters and setters by form ----

bool GetForm(TLRegistryImpl* registry, const TLRegistrySetting& s, bool windowsForm, tl_uint32 type, void* buffer,
             tl_uint32* size) {
  // Names, texts and unreadable keys are handled first because their sizes are not fixed; the
  // remaining answers share CheckFixed.
  const Answer answer = windowsForm ? s.windows : s.platform;
  switch (answer) {
    case Answer::Name:
      return windowsForm ? WindowsName(registry, type, buffer, size)
                                   : PlatformNameGet(registry, type, buffer, size);
    case Answer::Unreadable:
      // The type is not checked here, so a read of Presence with any type code clears the buffer
      // and gives size 0.
      return Unreadable(buffer, size);
    case Answer::EmptyText:
      if (type != s.type) return false;
      *size = 0;
      return false;
    case Answer::TextSetting: {
      if (type != s.type) return false;
      bool found = false;
      if (BlockSettingGet(registry, s.id, buffer, size, &found)) return true;
      return Unreadable(buffer, size);
    }
    default:
      break;
  }
  // Fixed-size answers.
  if (!CheckFixed(s.type, type, buffer, size)) return false;
  // A size query ends here with true, even for keys whose read answers false, such as a fixed
  // default.
  if (!buffer) return true;
  switch (answer) {
    case Answer::UserIndex:
      WriteValue(buffer, type, registry->GetUserSlot());
      return true;
    case Answer::Signin:
      WriteValue(buffer, type, static_cast<tl_int32>(registry->GetSigninState()));
      return true;
    case Answer::Language: {
      tl_int32 number = 0;
      const bool known = CurrentLanguage(&number);
      // An unknown language writes 0, a number English also has; only the false answer tells them
      // apart.
      WriteValue(buffer, type, number);
      return known;
    }
    case Answer::Region: {
      tl_int32 language = 0;
      const bool known = CurrentLanguage(&language);
      if (windowsForm) {
        // Language id 0x0411 gives language 1 and so region 51.
        WriteValue(buffer, type, known ? RegistryRegionOfLanguage(language) : 108);
        return known;
      }
      bool read = ReadSetting(registry, s.id, [&](const XUSER_PROFILE_SETTING& setting) {
        WriteValue(buffer, type, RegistryRegionOfPlatformCode(setting.data.nData));
        return true;
      });
      if (read) return true;
      // This fallback turns only languages 0 to 11 into a region: Dutch, number 12, gives 108 here
      // but 72 in the Windows form.
      WriteValue(buffer, type, known && language <= 11 ? RegistryRegionOfLanguage(language) : 108);
      return false;
    }
    case Answer::Fixed:
      // The default is written, but false tells the caller that no real setting was read.
      WriteValue(buffer, type, s.fixed);
      return false;
    case Answer::Setting: {
      bool read = ReadSetting(registry, s.id, [&](const XUSER_PROFILE_SETTING& setting) {
        // A float is taken straight from fData, because MapValue works on integers.
        if (type == kRegistryFloat) {
          std::memcpy(buffer, &setting.data.fData, 4);
          return true;
        }
        tl_int32 value = 0;
        // A value the list does not map leaves the caller's buffer as it was.
        if (MapValue(s, setting.data, &value)) WriteValue(buffer, type, value);
        return true;
      });
      if (read) return true;
      WriteValue(buffer, type, s.fallback);
      return false;
    }
    case Answer::Privilege: {
      const tl_int32 slot = registry->GetUserSlot();
      BOOL held = FALSE;
      if (slot >= 0 && XUserCheckPrivilege(static_cast<DWORD>(slot), s.id, &held) == ERROR_SUCCESS) {
        WriteValue(buffer, type, held == 1 ? 1 : 0);
        return true;
      }
      // With no slot or a failed check the buffer gets 1, and false marks it as a default.
      WriteValue(buffer, type, 1);
      return false;
    }
    default:
      return false;
  }
}

bool WindowsGetter(TLRegistryImpl* registry, const char* key, tl_uint32 type, void* buffer, tl_uint32* size) {
  const TLRegistrySetting* s = FindRegistrySetting(key);
  return s && GetForm(registry, *s, true, type, buffer, size);
}

bool PlatformGetter(TLRegistryImpl* registry, const char* key, tl_uint32 type, void* buffer, tl_uint32* size) {
  const TLRegistrySetting* s = FindRegistrySetting(key);
  return s && GetForm(registry, *s, false, type, buffer, size);
}

bool NoSetter(TLRegistryImpl*, const char*, tl_uint32, const void*, tl_uint32) { return false; }

bool PlatformSetter(TLRegistryImpl* registry, const char* key, tl_uint32 type, const void* data, tl_uint32 size) {
  const TLRegistrySetting* s = FindRegistrySetting(key);
  if (!s || s->writer == Writer::None) return false;
  // A larger size is accepted and only the leading bytes are used. Null data is refused here, so
  // the cases below can read from it.
  if (type != s->type || size < TypeSize(s->type) || !data) return false;
  const tl_int32 slot = registry->GetUserSlot();
  if (slot < 0) return false;
  switch (s->writer) {
    case Writer::Context: {
      tl_int32 value;
      std::memcpy(&value, data, 4);
      XUserSetContext(static_cast<DWORD>(slot), kPresenceContext, static_cast<DWORD>(value));
      return true;
    }
    case Writer::Achievement: {
      tl_int32 value;
      std::memcpy(&value, data, 4);
      XUSER_ACHIEVEMENT achievement = {static_cast<DWORD>(slot), static_cast<DWORD>(value)};
      return XUserWriteAchievements(1, &achievement, nullptr) == ERROR_SUCCESS;
    }
    case Writer::Vibration: {
      XUSER_PROFILE_SETTING setting = {};
      setting.dwSettingId = s->id;
      setting.data.type = XUSER_DATA_TYPE_INT32;
      // Mirrors Map::Equals3 in the same row: true is stored as 3 and reads back as 1, false is
      // stored as 0 and reads back as 0.
      setting.data.nData = *static_cast<const tl_uint8*>(data) ? 3 : 0;
      return WriteSetting(registry, setting);
    }
    default:
      return false;
  }
}

bool XuidGetter(TLRegistryImpl* registry, const char*, tl_uint32 type, void* buffer, tl_uint32* size) {
  // A wrong type or a short buffer leaves the size alone, whereas a failed lookup sets it to 0.
  if (type != kRegistryBinary || (buffer && *size < 8)) return false;
  XUID xuid = 0;
  const tl_int32 slot = registry->GetUserSlot();
  if (slot < 0 || XUserGetXUID(static_cast<DWORD>(slot), &xuid) != ERROR_SUCCESS) {
    *size = 0;
    return false;
  }
  if (buffer) std::memcpy(buffer, &xuid, 8);
  *size = 8;
  return true;
}

tl_int32 TitleIndex(const char* key) {
  for (tl_int32 i = 0; i < 3; ++i) {
    if (std::strcmp(key, kTitleKeys[i]) == 0) return i;
  }
  return -1;
}

bool TitleGetter(TLRegistryImpl* registry, const char* key, tl_uint32 type, void* buffer, tl_uint32* size) {
  const tl_int32 index = TitleIndex(key);
  if (index < 0 || type != kRegistryBinary) return false;
  bool found = false;
  // A failed read leaves the buffer and the size unchanged, unlike a text setting, which clears
  // them.
  return BlockSettingGet(registry, kTitleIds[index], buffer, size, &found);
}

bool TitleSetter(TLRegistryImpl* registry, const char* key, tl_uint32 type, const void* data, tl_uint32 size) {
  const tl_int32 index = TitleIndex(key);
  // A size of 0 passes as long as data is not null; 1000 is the largest size accepted.
  if (index < 0 || type != kRegistryBinary || !data || size > kLargestTitleBlock) return false;
  XUSER_PROFILE_SETTING setting = {};
  setting.dwSettingId = kTitleIds[index];
  setting.data.type = XUSER_DATA_TYPE_BINARY;
  setting.data.binary.cbData = size;
  // The const is cast away only because the platform structure holds a non-const pointer; the
  // write call reads from it.
  setting.data.binary.pbData = const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(data));
  return WriteSetting(registry, setting);
}

}  // namespace

// Returns a row of the static table, valid for the whole run, or null for an unknown key. The
// comparison is case-sensitive, and key must not be null.
const TLRegistrySetting* FindRegistrySetting(const char* key) {
  static const char* const kPrefixes[3] = {"User.Windows.", "User.G4W.", "User."};
  // A key that fails under a longer prefix is tried again under "User.", where "User.Windows.Foo"
  // is looked up as "Windows.Foo". A setting name must therefore not begin with "Windows." or
  // "G4W.".
  for (const char* prefix : kPrefixes) {
    const size_t n = std::strlen(prefix);
    if (std::strncmp(key, prefix, n) != 0) continue;
    for (const TLRegistrySetting& s : kSettings) {
      if (std::strcmp(key + n, s.name) == 0) return &s;
    }
  }
  return nullptr;
}

void DeclareRegistryKeys(TLRegistryImpl* registry, TLRegistryDeclareFunction declare) {
  const KeyTexts& texts = Texts();
  for (tl_int32 i = 0; i < kSettingCount; ++i) {
    declare(registry, texts.text[i][0], WindowsGetter, NoSetter);
    declare(registry, texts.text[i][1], PlatformGetter, PlatformSetter);
    declare(registry, texts.text[i][2], PlatformGetter, PlatformSetter);
  }
  declare(registry, kXuidKey, XuidGetter, NoSetter);
  for (const char* key : kTitleKeys) declare(registry, key, TitleGetter, TitleSetter);
}

bool RegistryLanguageNumber(tl_uint16 langId, tl_int32* number) {
  // The low ten bits are the primary language and the upper six the sublanguage: 0x0809 splits
  // into 0x09 and 2, which gives 18, while 0x0409 gives 0.
  const tl_uint32 primary = langId & 0x3FF;
  const tl_uint32 sub = langId >> 10;
  switch (primary) {
    case 0x09: *number = sub == 2 ? 18 : 0; return true;   // English
    case 0x11: *number = 1; return true;                   // Japanese
    case 0x07: *number = 2; return true;                   // German
    case 0x0C: *number = 3; return true;                   // French
    case 0x0A: *number = 4; return true;                   // Spanish
    case 0x10: *number = 5; return true;                   // Italian
    case 0x12: *number = 6; return true;                   // Korean
    case 0x04: *number = (sub == 2 || sub == 4) ? 8 : 7; return true;  // Chinese
    case 0x16: *number = sub == 1 ? 17 : 9; return true;   // Portuguese
    case 0x15: *number = 10; return true;                  // Polish
    case 0x19: *number = 11; return true;                  // Russian
    case 0x13: *number = 12; return true;                  // Dutch
    case 0x0B: *number = 13; return true;                  // Finnish
    case 0x1D: *number = 14; return true;                  // Swedish
    case 0x06: *number = 15; return true;                  // Danish
    case 0x14: *number = 16; return true;                  // Norwegian
    default: *number = 0; return false;
  }
}

tl_int32 RegistryRegionOfLanguage(tl_int32 language) {
  // Indexed by the numbers RegistryLanguageNumber gives out, so a new language number there needs
  // an entry here and a wider range check below.
  static const tl_int32 kRegions[19] = {100, 51, 22, 32, 29, 48, 54, 98, 18, 82, 80, 86, 72, 30, 88, 23, 73, 12, 33};
  if (language < 0 || language > 18) return 108;
  return kRegions[language];
}

tl_int32 RegistryRegionOfPlatformCode(tl_int32 code) {
  // Codes 17 and 94 are skipped and the results close the gaps: 16 gives 15, 18 gives 16, 93 gives
  // 91, 95 gives 92 and 110 gives 107. The skipped codes and those outside 1 to 110 give 108.
  if (code >= 1 && code <= 16) return code - 1;
  if (code >= 18 && code <= 93) return code - 2;
  if (code >= 95 && code <= 110) return code - 3;
  return 108;
}

}  // namespace detail
}  // namespace TLUP
