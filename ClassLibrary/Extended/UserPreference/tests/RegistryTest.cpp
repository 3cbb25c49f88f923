/*
 * Exercises one user's registry against the local sign-in platform, covering both the declared
 * "User." keys and the free keys that a game stores. Each test gets a new registry on slot 0;
 * platform settings go in through WriteInt, and answers come back through helpers that preset the
 * buffer, so an untouched buffer can be told from a written one. Sign-out has two sides that the
 * tests drive by hand: the platform's own state and the listener call on the registry. The save
 * and load tests build byte images themselves, and use a small heap and a recording heap to see
 * how loading treats hostile sizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"
#include "PreferenceFixture.h"

namespace {

using TLUP::TLRegistryImpl;
using TLUP::TLUserKey;

// A container-capable heap over a small buffer of its own, to make allocations fail.
struct SmallHeap {
  typedef TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy> Strategy;
  static SmallHeap* Resolve(SmallHeap* self) { return self; }
  static tl_int32 IdOf(SmallHeap*) { return 4100; }
  static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return 0x73; }
  Strategy& GetStrategy() { return strategy; }

  // The 64 spare bytes pay for rounding the start up to a 64-byte boundary, which moves it by at
  // most 63, so size bytes still fit. The heap then works inside storage, so the vector must not
  // be resized and the object must not be moved.
  explicit SmallHeap(tl_uint32 size) : storage(size + 64), allocator(this) {
    strategy.CreateLock();
    void* aligned =
        reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~std::uintptr_t(63));
    strategy.GetHeap().Setup(aligned, size);
  }
  ~SmallHeap() { strategy.DestroyLock(); }

  std::vector<unsigned char> storage;
  Strategy strategy;
  TLKRD::HeapAllocator<SmallHeap> allocator;
};

// Saves into a growing memory stream; the bytes written.
std::vector<unsigned char> SaveBytes(TLRegistryImpl* registry, bool* ok) {
  TLIO::TLMemoryOutputStream stream(nullptr, 64, true, 64);
  TLIO::TLOutputStreamWriter writer(&stream);
  *ok = registry->Save(writer);
  // A stream that has no buffer gives an empty vector, which keeps pointer arithmetic away from
  // null.
  if (!stream.GetData()) return {};
  return std::vector<unsigned char>(stream.GetData(), stream.GetData() + stream.Tell());
}

bool LoadBytes(TLRegistryImpl* registry, const std::vector<unsigned char>& bytes) {
  // data() of an empty vector may be null, so an empty image is passed as a real address with size
  // 0.
  static const unsigned char kNothing[1] = {0};
  TLIO::TLMemoryInputStream stream(bytes.empty() ? kNothing : bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLIO::TLInputStreamReader reader(&stream);
  return registry->Load(reader);
}

// Appends the lowest byte first, the order of the saved form: 7 becomes 07 00 00 00.
void Put32(std::vector<unsigned char>& out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

class RegistryTest : public PreferenceFixture {
 protected:
  // The platform is reset before the registry is created, so the registry starts from a fresh
  // sign-in state. TearDown goes the other way round and destroys the registry first.
  void SetUp() override {
    PreferenceFixture::SetUp();
    registry_ = TLUP::TLCreateRegistry(TLGetDefaultHeap(), TLUserKey{100});
    ASSERT_NE(registry_, nullptr);
  }
  void TearDown() override {
    TLUP::TLDestroyRegistry(registry_);
    PreferenceFixture::TearDown();
  }

  tl_int32 GetInt(const char* key, bool* result) {
    // The preset is a value that no test expects from a setting, so getting -12345 back means that
    // Get left the buffer alone.
    tl_int32 value = -12345;
    tl_uint32 size = 4;
    *result = registry_->Get(key, TLUP::kRegistryInt32, &value, &size);
    return value;
  }
  int GetBool(const char* key, bool* result) {
    // Neither 0 nor 1, so an unwritten byte shows up as 238 instead of passing for a bool.
    tl_uint8 value = 0xEE;
    tl_uint32 size = 1;
    *result = registry_->Get(key, TLUP::kRegistryBool, &value, &size);
    return value;
  }
  bool SetInt(const char* key, tl_int32 value) { return registry_->Set(key, TLUP::kRegistryInt32, &value, 4); }

  TLRegistryImpl* registry_ = nullptr;
};

TEST_F(RegistryTest, DeclaresEveryUserKeyInItsForms) {
  EXPECT_EQ(registry_->CountDeclaredKeys(), 118u);
  // The other tests write their platform settings to slot 0 and count on this registry holding it.
  EXPECT_EQ(registry_->GetUserSlot(), 0);
  EXPECT_EQ(registry_->GetSigninState(), 1u);
  for (const char* key : {"User.Windows.OnlineName", "User.G4W.OnlineName", "User.OnlineName", "User.Voice.Volume",
                          "User.Privilege.UserCreatedContentFriendsOny", "User.G4W.Action.AccelControl",
                          "User.Xbox360.XUID", "User.Xbox360.TitleSpecific3"}) {
    EXPECT_TRUE(registry_->Exists(key)) << key;
  }
  // Lookup goes by the exact text, so this key exists just in the spelling used in the list above.
  EXPECT_FALSE(registry_->Exists("User.Privilege.UserCreatedContentFriendsOnly"));
  EXPECT_FALSE(registry_->Exists("User.Windows.XUID"));
  EXPECT_FALSE(registry_->Exists("Game.Something"));
}

TEST_F(RegistryTest, VoiceVolumeAnswersItsSizeAndItsDefault) {
  tl_uint32 size = 0;
  // A null buffer makes this a size query: it succeeds and reports 4, although reading the value
  // itself returns false below.
  EXPECT_TRUE(registry_->Get("User.Windows.Voice.Volume", TLUP::kRegistryInt32, nullptr, &size));
  EXPECT_EQ(size, 4u);
  tl_int32 value = 0;
  size = 4;
  // False does not mean that nothing was written: the default 100 and its size are delivered, and
  // the result only says that the value is a fallback.
  EXPECT_FALSE(registry_->Get("User.Windows.Voice.Volume", TLUP::kRegistryInt32, &value, &size));
  EXPECT_EQ(value, 100);
  EXPECT_EQ(size, 4u);

  // The wrong type, or too small a buffer, writes nothing.
  value = 7;
  size = 4;
  EXPECT_FALSE(registry_->Get("User.Windows.Voice.Volume", TLUP::kRegistryFloat, &value, &size));
  EXPECT_EQ(value, 7);
  size = 3;
  EXPECT_FALSE(registry_->Get("User.Windows.Voice.Volume", TLUP::kRegistryInt32, &value, &size));
  EXPECT_EQ(value, 7);
  // A declared key leaves the caller's size as it was on a refusal, whereas a stored value sets it
  // to 0.
  EXPECT_EQ(size, 3u);

  // The platform form has no stored setting yet: the fallback, false.
  bool result = true;
  EXPECT_EQ(GetInt("User.Voice.Volume", &result), 100);
  EXPECT_FALSE(result);
}

TEST_F(RegistryTest, WindowsFormsGiveTheirFixedValues) {
  // The type is the raw registry code: 0 is read back below as one byte, 3 as a float and 1 as a
  // 32-bit integer.
  const struct {
    const char* key;
    tl_uint32 type;
    int value;
  } cases[] = {
      {"User.Windows.Controller.Vibration", 0, 1}, {"User.Windows.Voice.Muted", 0, 0},
      {"User.Windows.TitlesPlayed", 1, 0},         {"User.Windows.Controller.Sensitivity", 1, 1},
      {"User.Windows.GameDifficulty", 1, 1},       {"User.Windows.Action.AutoAim", 0, 1},
      {"User.Windows.Action.AutoCenter", 0, 0},    {"User.Windows.Privilege.TradeContents", 0, 1},
      {"User.Windows.PreferredColor2", 1, 0},      {"User.Windows.Reputation", 3, 0},
  };
  for (const auto& c : cases) {
    unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    tl_uint32 size = 4;
    // Fixed values count as fallbacks, so each read returns false and still fills the buffer.
    EXPECT_FALSE(registry_->Get(c.key, c.type, buffer, &size)) << c.key;
    if (c.type == 0) {
      // The buffer offers 4 bytes and a bool uses one, so size has to come back as the bytes
      // written, not the bytes offered.
      EXPECT_EQ(size, 1u) << c.key;
      EXPECT_EQ(buffer[0], c.value) << c.key;
    } else if (c.type == 3) {
      float f;
      std::memcpy(&f, buffer, 4);
      EXPECT_EQ(f, static_cast<float>(c.value)) << c.key;
    } else {
      tl_int32 v;
      std::memcpy(&v, buffer, 4);
      EXPECT_EQ(v, c.value) << c.key;
    }
  }
  // Nothing in the Windows forms can be written.
  EXPECT_FALSE(SetInt("User.Windows.Presence", 3));
}

TEST_F(RegistryTest, PlatformSettingsAreMappedAndUnmappedValuesLeaveTheBuffer) {
  WriteInt(0, 0x10040004, 3);   // GamerZone 3 -> 4
  WriteInt(0, 0x10040018, 0);   // Sensitivity 0 -> 1
  WriteInt(0, 0x1004000E, 55);  // Voice volume as it is
  WriteInt(0, 0x1004000C, 2);   // Muted when not 0
  WriteInt(0, 0x10040003, 2);   // Vibration only when 3
  bool result = false;
  EXPECT_EQ(GetInt("User.GamerZone", &result), 4);
  EXPECT_TRUE(result);
  EXPECT_EQ(GetInt("User.G4W.Controller.Sensitivity", &result), 1);
  EXPECT_TRUE(result);
  EXPECT_EQ(GetInt("User.Voice.Volume", &result), 55);
  EXPECT_TRUE(result);
  // The stored 2 reads as 1 here, because any value but 0 means muted, while the same 2 reads as 0
  // for vibration, which is on for 3 alone.
  EXPECT_EQ(GetBool("User.Voice.Muted", &result), 1);
  EXPECT_TRUE(result);
  EXPECT_EQ(GetBool("User.Controller.Vibration", &result), 0);
  EXPECT_TRUE(result);

  WriteInt(0, 0x10040004, 9);  // not in the GamerZone list
  // The setting was read, so the result is true, but 9 maps to nothing and the preset stays. A
  // caller that trusts the result alone would use whatever its variable held before.
  EXPECT_EQ(GetInt("User.GamerZone", &result), -12345);
  EXPECT_TRUE(result);

  // Without a stored setting: the fallback and false.
  EXPECT_EQ(GetInt("User.GameDifficulty", &result), 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(GetBool("User.Action.AutoAim", &result), 1);
  EXPECT_FALSE(result);
}

TEST_F(RegistryTest, PlatformSettersWriteThroughThePlatform) {
  tl_uint8 on = 1;
  // Writing through one form and reading through the other shows that both reach the same platform
  // setting. The getter takes 3 alone as on, so the setter cannot simply store the 1 it is given.
  EXPECT_TRUE(registry_->Set("User.Controller.Vibration", TLUP::kRegistryBool, &on, 1));
  bool result = false;
  EXPECT_EQ(GetBool("User.G4W.Controller.Vibration", &result), 1);
  EXPECT_TRUE(result);
  // The type is checked against the declaration even though the size of 1 would suit a bool, and a
  // null value is refused as well.
  EXPECT_FALSE(registry_->Set("User.Controller.Vibration", TLUP::kRegistryInt32, &on, 1));
  EXPECT_FALSE(registry_->Set("User.Controller.Vibration", TLUP::kRegistryBool, nullptr, 1));

  EXPECT_TRUE(SetInt("User.Presence", 6));
  DWORD context = 0;
  // Presence is written to a platform context, not to a profile setting, so the test looks for the
  // 6 there.
  ASSERT_TRUE(XLiveLocalGetContext(0, 0x8001, &context));
  EXPECT_EQ(context, 6u);
  // A key without a readable form overwrites the preset with 0 and returns false, unlike the
  // unmapped value above, which returned true and wrote nothing.
  EXPECT_EQ(GetInt("User.Presence", &result), 0);  // unreadable: cleared
  EXPECT_FALSE(result);
  EXPECT_TRUE(SetInt("User.Achievement", 12));
  EXPECT_FALSE(SetInt("User.Voice.Volume", 50));  // no setter

  std::vector<unsigned char> block(40);
  // Multiples of 3 up to 117 make all 40 bytes differ, so a shifted or partly copied block would
  // not compare equal.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 3);
  EXPECT_TRUE(registry_->Set("User.Xbox360.TitleSpecific2", TLUP::kRegistryBinary, block.data(), 40));
  tl_uint32 size = 0;
  EXPECT_TRUE(registry_->Get("User.Xbox360.TitleSpecific2", TLUP::kRegistryBinary, nullptr, &size));
  EXPECT_EQ(size, 40u);
  std::vector<unsigned char> back(64, 0xEE);
  // The buffer is larger than the block on purpose: size has to come back as 40, the length that
  // was stored, and not as the 64 offered.
  size = 64;
  EXPECT_TRUE(registry_->Get("User.Xbox360.TitleSpecific2", TLUP::kRegistryBinary, back.data(), &size));
  ASSERT_EQ(size, 40u);
  EXPECT_EQ(std::vector<unsigned char>(back.begin(), back.begin() + 40), block);
  std::vector<unsigned char> big(1001);
  EXPECT_FALSE(registry_->Set("User.Xbox360.TitleSpecific1", TLUP::kRegistryBinary, big.data(), 1001));
  size = 8;
  // The write of 1001 bytes above was refused, so this block was never stored and there is nothing
  // to read.
  EXPECT_FALSE(registry_->Get("User.Xbox360.TitleSpecific1", TLUP::kRegistryBinary, back.data(), &size));
}

TEST_F(RegistryTest, PrivilegesUserSlotSigninAndId) {
  bool result = false;
  EXPECT_EQ(GetBool("User.Privilege.Communications", &result), 0);  // local: no online privilege
  EXPECT_TRUE(result);
  // The Windows form answers with its fixed 1 and false, while the platform form answers 0 and
  // true; the two forms of a key can disagree.
  EXPECT_EQ(GetBool("User.Windows.Privilege.Communications", &result), 1);
  EXPECT_FALSE(result);
  EXPECT_EQ(GetInt("User.UserIndex", &result), 0);
  EXPECT_TRUE(result);
  // Unlike most Windows forms in these tests this one reports a live state, so the result is true.
  EXPECT_EQ(GetInt("User.Windows.SigninStatus", &result), 1);
  EXPECT_TRUE(result);

  XUID expected = 0;
  ASSERT_EQ(XUserGetXUID(0, &expected), ERROR_SUCCESS);
  XUID xuid = 0;
  tl_uint32 size = 8;
  EXPECT_TRUE(registry_->Get("User.Xbox360.XUID", TLUP::kRegistryBinary, &xuid, &size));
  EXPECT_EQ(xuid, expected);
  // Just the platform signs out here and the registry gets no listener call, so the failure below
  // shows that the id is asked from the platform at each read.
  XLiveLocalSignOut(0);
  size = 8;
  EXPECT_FALSE(registry_->Get("User.Xbox360.XUID", TLUP::kRegistryBinary, &xuid, &size));
  EXPECT_EQ(size, 0u);
}

TEST_F(RegistryTest, IntAndBoolGettersReadTheirSizedValues) {
  tl_int32 index = -7;
  EXPECT_TRUE(registry_->GetInt("User.UserIndex", &index));
  EXPECT_EQ(0, index);
  // Preset to true, so that the false expected below proves a write.
  bool flag = true;
  EXPECT_TRUE(registry_->GetBool("User.Privilege.Communications", &flag));
  EXPECT_FALSE(flag);  // local: no online privilege
  flag = false;  // the registry's answer passes through, whatever it wrote
  EXPECT_FALSE(registry_->GetBool("User.Windows.Privilege.Communications", &flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(SetInt("Game.Score", 4242));
  EXPECT_TRUE(registry_->GetInt("Game.Score", &index));
  EXPECT_EQ(4242, index);
}

TEST_F(RegistryTest, OnlineNameInBothForms) {
  WCHAR name[UNLEN + 1];
  DWORD length = UNLEN + 1;
  ASSERT_TRUE(GetUserNameW(name, &length));
  // GetUserNameW counts the terminating zero in the length it returns, hence the minus one.
  const std::u16string user(name, length - 1);

  tl_uint32 size = 0;
  EXPECT_TRUE(registry_->Get("User.Windows.OnlineName", TLUP::kRegistryText, nullptr, &size));
  // The Windows form asks for one character more than the name and its zero need: a name of 5
  // characters gives (5 + 1) * 2 + 2 = 14 bytes, where the platform form below gives 5 * 2 + 2 =
  // 12.
  EXPECT_EQ(size, (user.size() + 1) * 2 + 2);
  std::vector<char16_t> buffer(300, u'#');
  size = 600;
  EXPECT_TRUE(registry_->Get("User.Windows.OnlineName", TLUP::kRegistryText, buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.data()), user);

  // A short buffer gets a cut, terminated name.
  size = 4;
  std::fill(buffer.begin(), buffer.end(), u'#');
  EXPECT_TRUE(registry_->Get("User.Windows.OnlineName", TLUP::kRegistryText, buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.data()), user.substr(0, 1));
  EXPECT_LE(size, 4u);

  // The platform form: the name as the platform holds it (at most 15 bytes).
  std::u16string expected = user.substr(0, 15);
  size = 0;
  EXPECT_TRUE(registry_->Get("User.OnlineName", TLUP::kRegistryText, nullptr, &size));
  EXPECT_EQ(size, expected.size() * 2 + 2);
  size = 64;
  std::fill(buffer.begin(), buffer.end(), u'#');
  EXPECT_TRUE(registry_->Get("User.OnlineName", TLUP::kRegistryText, buffer.data(), &size));
  EXPECT_EQ(std::u16string(buffer.data()), expected);

  // Signed out: the Windows name is refused, the platform name cannot be read.
  registry_->OnSigninStateChanged(registry_->GetUserKey(), 0);
  XLiveLocalSignOut(0);
  size = 64;
  EXPECT_FALSE(registry_->Get("User.Windows.OnlineName", TLUP::kRegistryText, buffer.data(), &size));
  EXPECT_EQ(size, 0u);
  size = 0;
  // The size query still succeeds when the name cannot be read: it answers the longest case, 15
  // characters and a zero, which is 32 bytes.
  EXPECT_TRUE(registry_->Get("User.OnlineName", TLUP::kRegistryText, nullptr, &size));
  EXPECT_EQ(size, 32u);
  size = 64;
  EXPECT_FALSE(registry_->Get("User.OnlineName", TLUP::kRegistryText, buffer.data(), &size));
}

TEST_F(RegistryTest, LanguageAndRegion) {
  const struct {
    const char* locale;
    tl_int32 language;
    tl_int32 region;
  } cases[] = {
      {"ja_JP.UTF-8", 1, 51}, {"en_US", 0, 100}, {"en_GB", 18, 33}, {"zh_CN", 8, 18},
      {"zh_TW", 7, 98},       {"pt_BR", 17, 12}, {"pt_PT", 9, 82},  {"nb_NO", 16, 73},
  };
  // The override stays in force after the loop; the fixture's TearDown removes it.
  for (const auto& c : cases) {
    Win32SetUserLocaleOverride(c.locale);
    bool result = false;
    EXPECT_EQ(GetInt("User.Windows.Language", &result), c.language) << c.locale;
    EXPECT_TRUE(result);
    EXPECT_EQ(GetInt("User.Language", &result), c.language) << c.locale;
    EXPECT_EQ(GetInt("User.Windows.Region", &result), c.region) << c.locale;
    EXPECT_TRUE(result);
    // No platform region stored: languages 0-11 fall back to their region, others to 108.
    EXPECT_EQ(GetInt("User.Region", &result), c.language <= 11 ? c.region : 108) << c.locale;
    EXPECT_FALSE(result);
  }
  // The codes have two gaps, so the shift grows: 1 to 16 lose 1, 18 to 93 lose 2 and 95 to 110
  // lose 3. The gaps 17 and 94, and the codes 0 and 111 outside the range, give 108.
  const struct {
    tl_int32 code;
    tl_int32 region;
  } codes[] = {{1, 0}, {16, 15}, {17, 108}, {18, 16}, {93, 91}, {94, 108}, {95, 92}, {110, 107}, {111, 108}, {0, 108}};
  for (const auto& c : codes) {
    WriteInt(0, 0x10040005, c.code);
    bool result = false;
    EXPECT_EQ(GetInt("User.G4W.Region", &result), c.region) << c.code;
    // A stored code that maps to nothing still counts as read, so 108 comes with true here and
    // with false in the loop above.
    EXPECT_TRUE(result);
  }
}

TEST_F(RegistryTest, StoredValuesFollowTheSigninRule) {
  EXPECT_TRUE(SetInt("Game.Score", 42));
  bool result = false;
  EXPECT_EQ(GetInt("Game.Score", &result), 42);
  EXPECT_TRUE(result);
  EXPECT_TRUE(registry_->Exists("Game.Score"));
  tl_uint32 size = 0;
  EXPECT_TRUE(registry_->Get("Game.Score", TLUP::kRegistryFloat, nullptr, &size));  // a size query ignores the type
  EXPECT_EQ(size, 4u);
  float f = 0;
  size = 4;
  // A real read does check the type, so four bytes of an integer are not handed out as a float.
  EXPECT_FALSE(registry_->Get("Game.Score", TLUP::kRegistryFloat, &f, &size));

  // An existing key keeps its type and size rule; a new key takes any size.
  tl_int64 wide = 5;
  EXPECT_FALSE(registry_->Set("Game.Score", TLUP::kRegistryInt32, &wide, 8));
  // The size is not matched to the type for a new key, so eight bytes are accepted under the
  // 32-bit integer code.
  EXPECT_TRUE(registry_->Set("Game.Wide", TLUP::kRegistryInt32, &wide, 8));
  EXPECT_TRUE(registry_->Set("Game.Text", TLUP::kRegistryText, u"abc", 8));
  // Text may change its length on a later write, from 8 bytes to 14 here, while the integer above
  // had to keep its 4. Both sizes include the terminating zero.
  EXPECT_TRUE(registry_->Set("Game.Text", TLUP::kRegistryText, u"abcdef", 14));
  char16_t text[8] = {};
  size = sizeof text;
  EXPECT_TRUE(registry_->Get("Game.Text", TLUP::kRegistryText, text, &size));
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(std::u16string(text), u"abcdef");

  // Too small a buffer is cleared; an absent key clears too.
  char16_t small[2] = {u'x', u'y'};
  size = 4;
  // Four bytes are too few for the 14 stored. Stored text is not cut to fit as the online name is:
  // the call fails, the buffer is cleared and size becomes 0.
  EXPECT_FALSE(registry_->Get("Game.Text", TLUP::kRegistryText, small, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(small[0], 0);
  tl_int32 absent = 9;
  size = 4;
  EXPECT_FALSE(registry_->Get("Game.Absent", TLUP::kRegistryInt32, &absent, &size));
  EXPECT_EQ(absent, 0);
  EXPECT_EQ(size, 0u);

  // Signing out removes every stored value and refuses new ones.
  registry_->OnSigninStateChanged(TLUserKey{999}, 0);  // another user: ignored
  // Score, Wide and Text; the refused writes and the failed reads have added no entry.
  EXPECT_EQ(registry_->CountStoredValues(), 3u);
  registry_->OnSigninStateChanged(registry_->GetUserKey(), 0);
  EXPECT_EQ(registry_->CountStoredValues(), 0u);
  EXPECT_FALSE(registry_->Exists("Game.Score"));
  EXPECT_FALSE(SetInt("Game.Score", 1));
  // Signing in again lifts the refusal but brings nothing back, as the values were removed at
  // sign-out.
  registry_->OnSigninStateChanged(registry_->GetUserKey(), 1);
  EXPECT_TRUE(SetInt("Game.Score", 1));
}

TEST_F(RegistryTest, KeysWithTheSameIdentityAreOneEntry) {
  // Find two short texts whose identities are equal.
  std::string first, second;
  // One place for each possible identity, as the hash is taken modulo 999983. A place already
  // filled marks the first collision.
  std::vector<std::string> seen(999983);
  for (int a = 0; a < 26 * 26 * 26 * 26 && second.empty(); ++a) {
    std::string text = "k";
    // Writes the counter as four letters in base 26, lowest digit first: 27 gives the text
    // "kbbaa". That makes 456976 different texts to try.
    for (int v = a, i = 0; i < 4; ++i, v /= 26) text.push_back(static_cast<char>('a' + v % 26));
    const tl_uint32 id = TLUP::TLRegistryKeyHash(text.c_str());
    if (!seen[id].empty()) {
      first = seen[id];
      second = text;
    } else {
      seen[id] = text;
    }
  }
  ASSERT_FALSE(second.empty());
  ASSERT_NE(first, second);
  // Stored under one text and read under the other: entries are told apart by identity alone, so
  // two colliding keys overwrite each other.
  EXPECT_TRUE(SetInt(first.c_str(), 5));
  bool result = false;
  EXPECT_EQ(GetInt(second.c_str(), &result), 5);
  EXPECT_TRUE(result);
  // The identity: h * 137 + signed byte, modulo 999983.
  EXPECT_EQ(TLUP::TLRegistryKeyHash("A"), 65u);
  // Worked out, 65 * 137 + 66 = 8971, which is below the modulus and stays as it is.
  EXPECT_EQ(TLUP::TLRegistryKeyHash("AB"), (65u * 137u + 66u) % 999983u);
  // The byte is taken as signed, so it adds -1, which wraps to 4294967295 and leaves 40310. Read
  // as unsigned it would give 255 and a different identity.
  EXPECT_EQ(TLUP::TLRegistryKeyHash("\xff"), 0xFFFFFFFFu % 999983u);
}

TEST_F(RegistryTest, ATextOfADeclaredKeysIdentityAnswersAsThatKey) {
  // The text looks like a free game key, but its hash equals that of a declared key, and declared
  // keys are matched first.
  const char kSameAsVolume[] = "Game.fjtaca";
  ASSERT_EQ(TLUP::TLRegistryKeyHash(kSameAsVolume), TLUP::TLRegistryKeyHash("User.Windows.Voice.Volume"));
  EXPECT_TRUE(registry_->Exists(kSameAsVolume));
  tl_uint32 size = 0;
  EXPECT_TRUE(registry_->Get(kSameAsVolume, TLUP::kRegistryInt32, nullptr, &size));
  EXPECT_EQ(size, 4u);
  bool result = true;
  EXPECT_EQ(GetInt(kSameAsVolume, &result), 100);
  EXPECT_FALSE(result);
  // The declared key is not writable, and no stored value is made for the text.
  EXPECT_FALSE(SetInt(kSameAsVolume, 5));
  EXPECT_EQ(registry_->CountStoredValues(), 0u);
}

TEST_F(RegistryTest, ValuesOfAnyTypeCodeSurviveSaveAndLoad) {
  const unsigned char bytes[3] = {1, 2, 3};
  // The registry keeps a type code that it has no special handling for in this test, together with
  // an odd size, and both have to come back from the saved form unchanged.
  ASSERT_TRUE(registry_->Set("Game.Custom", 7, bytes, 3));
  ASSERT_TRUE(SetInt("Game.Plain", 9));
  bool saved = false;
  const std::vector<unsigned char> image = SaveBytes(registry_, &saved);
  ASSERT_TRUE(saved);

  TLRegistryImpl* other = TLUP::TLCreateRegistry(TLGetDefaultHeap(), TLUserKey{104});
  EXPECT_TRUE(LoadBytes(other, image));
  // Counting both entries shows that the unusual type neither stops the load nor hides the entry
  // beside it.
  EXPECT_EQ(other->CountStoredValues(), 2u);
  unsigned char read[3] = {};
  tl_uint32 size = 3;
  EXPECT_TRUE(other->Get("Game.Custom", 7, read, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::memcmp(read, bytes, 3), 0);
  TLUP::TLDestroyRegistry(other);
}

TEST_F(RegistryTest, SaveThenLoadRestoresIntoASignedOutUser) {
  EXPECT_TRUE(SetInt("Game.A", -3));
  const float f = 2.5f;
  EXPECT_TRUE(registry_->Set("Game.B", TLUP::kRegistryFloat, &f, 4));
  const unsigned char blob[5] = {9, 8, 7, 6, 5};
  EXPECT_TRUE(registry_->Set("Game.C", TLUP::kRegistryBinary, blob, 5));
  bool saved = false;
  const std::vector<unsigned char> bytes = SaveBytes(registry_, &saved);
  EXPECT_TRUE(saved);
  // The saved form is a count of 4 bytes, then for each entry the name size, type and value size
  // at 4 bytes each, the name with its zero (7 bytes here) and the value: 4 + 36 + 21 + 13 = 74
  // bytes.
  ASSERT_EQ(bytes.size(), 4u + 3 * 12 + 3 * 7 + 4 + 4 + 5);
  // The count is stored lowest byte first, so its first byte is the 3 entries.
  EXPECT_EQ(bytes[0], 3);

  // Slot 1 is not signed in: loading ignores the sign-in rule.
  TLRegistryImpl* other = TLUP::TLCreateRegistry(TLGetDefaultHeap(), TLUserKey{101});
  ASSERT_EQ(other->GetSigninState(), 0u);
  EXPECT_TRUE(LoadBytes(other, bytes));
  tl_int32 a = 0;
  tl_uint32 size = 4;
  EXPECT_TRUE(other->Get("Game.A", TLUP::kRegistryInt32, &a, &size));
  EXPECT_EQ(a, -3);
  float b = 0;
  size = 4;
  EXPECT_TRUE(other->Get("Game.B", TLUP::kRegistryFloat, &b, &size));
  EXPECT_EQ(b, 2.5f);
  unsigned char c[5] = {};
  size = 5;
  EXPECT_TRUE(other->Get("Game.C", TLUP::kRegistryBinary, c, &size));
  EXPECT_EQ(std::memcmp(c, blob, 5), 0);

  // A writer that fails is reported.
  unsigned char room[10];
  TLIO::TLMemoryOutputStream small(room, sizeof room);
  TLIO::TLOutputStreamWriter full(&small);
  // Ten bytes take the count and one name size, which makes 8, but not the 7 bytes of the first
  // name, so the writer runs out in the middle of an entry.
  EXPECT_FALSE(registry_->Save(full));
  TLUP::TLDestroyRegistry(other);
}

TEST_F(RegistryTest, TruncatedOrCorruptedDataIsRefusedAndChangesNothing) {
  EXPECT_TRUE(SetInt("Game.A", 1));
  EXPECT_TRUE(SetInt("Game.B", 2));
  bool saved = false;
  const std::vector<unsigned char> bytes = SaveBytes(registry_, &saved);
  ASSERT_TRUE(saved);

  TLRegistryImpl* target = TLUP::TLCreateRegistry(TLGetDefaultHeap(), TLUserKey{102});
  // Built by hand: one entry, a name of 7 bytes with its zero, type 1, 4 bytes of value, 77. The
  // target starts with this value so that a failed load can be seen to leave it alone.
  std::vector<unsigned char> keep;
  Put32(keep, 1);
  Put32(keep, 7);
  keep.insert(keep.end(), {'G', 'a', 'm', 'e', '.', 'K', 0});
  Put32(keep, 1);
  Put32(keep, 4);
  Put32(keep, 77);
  ASSERT_TRUE(LoadBytes(target, keep));

  // Run after each refused load. Loading has to be all or nothing: the old entry stays, and no
  // entry from the bad image may have joined it.
  auto expectKept = [&](const char* what) {
    EXPECT_EQ(target->CountStoredValues(), 1u) << what;
    tl_int32 v = 0;
    tl_uint32 size = 4;
    EXPECT_TRUE(target->Get("Game.K", TLUP::kRegistryInt32, &v, &size)) << what;
    EXPECT_EQ(v, 77) << what;
  };
  // Tries each proper prefix of the 50-byte image, starting with no bytes at all. From 27 bytes
  // on, the first entry is complete, so these cuts catch a loader that stores entries before it
  // has read them all.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(LoadBytes(target, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut))) << "cut at " << cut;
    expectKept("truncated");
  }

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // Builds an image of one entry whose size fields may lie: the name size is written as given, and
  // at most 16 value bytes follow whatever size is claimed.
  auto entry = [](tl_uint32 nameSize, std::vector<unsigned char> name, tl_uint32 type, tl_uint32 size) {
    std::vector<unsigned char> out;
    Put32(out, 1);
    Put32(out, nameSize);
    out.insert(out.end(), name.begin(), name.end());
    Put32(out, type);
    Put32(out, size);
    for (tl_uint32 i = 0; i < size && i < 16; ++i) out.push_back(1);
    return out;
  };
  const Case cases[] = {
      {"empty name", entry(0, {}, 1, 4)},
      {"name without its zero", entry(2, {'a', 'b'}, 1, 4)},
      {"value longer than the data", entry(2, {'a', 0}, 6, 0x10000000)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadBytes(target, c.bytes)) << c.what;
    expectKept(c.what);
  }

  // A value too large for the registry heap is refused as well.
  SmallHeap small(32 * 1024);
  TLRegistryImpl* onSmall = TLUP::TLCreateRegistry(&small.allocator, TLUserKey{103});
  ASSERT_NE(onSmall, nullptr);
  ASSERT_TRUE(LoadBytes(onSmall, keep));
  std::vector<unsigned char> huge = entry(2, {'a', 0}, 6, 1 << 20);
  // entry() stops after 16 value bytes, so the rest is added here. With the whole megabyte
  // present, the load fails for want of room in the 32 KiB heap and not because the data ends
  // early.
  huge.resize(huge.size() + (1 << 20));
  EXPECT_FALSE(LoadBytes(onSmall, huge));
  EXPECT_EQ(onSmall->CountStoredValues(), 1u);

  // An empty registry saves as a zero count, which loads as no values.
  std::vector<unsigned char> none;
  // A count of zero is a valid image and empties the target, whereas the stream of no bytes in the
  // first loop was refused.
  Put32(none, 0);
  EXPECT_TRUE(LoadBytes(target, none));
  EXPECT_EQ(target->CountStoredValues(), 0u);
  // The registry's memory comes from small, so it has to be destroyed before small goes out of
  // scope.
  TLUP::TLDestroyRegistry(onSmall);
  TLUP::TLDestroyRegistry(target);
}


// Forwards to another heap and remembers the largest block asked for.
class RecordingHeap final : public TLKR::TLAllocator {
 public:
  explicit RecordingHeap(TLKR::TLAllocator* inner) : inner_(inner) {}
  tl_size largest = 0;
  tl_int32 GetHeapId() override { return inner_->GetHeapId(); }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override { return inner_->GetCapabilities(backEnd); }
  tl_uint32 GetSize() override { return inner_->GetSize(); }
  tl_uint32 GetFreeBytes() override { return inner_->GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return inner_->GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return inner_->CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return inner_->GetBlockSize(block); }
  // The size is noted before the call is passed on, so a request that the inner heap refuses is
  // recorded too.
  void* Allocate(tl_size size) override { return inner_->Allocate(Note(size)); }
  void* AllocateAligned(tl_size size, tl_size alignment) override { return inner_->AllocateAligned(Note(size), alignment); }
  void* Reallocate(void* block, tl_size size) override { return inner_->Reallocate(block, Note(size)); }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return inner_->ReallocateAligned(block, Note(size), alignment);
  }
  void Free(void* block) override { inner_->Free(block); }
  void FreeAll() override { inner_->FreeAll(); }
  void* BackAllocate(tl_size size) override { return inner_->BackAllocate(Note(size)); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override {
    return inner_->BackAllocateAligned(Note(size), alignment);
  }
  void* BackReallocate(void* block, tl_size size) override { return inner_->BackReallocate(block, Note(size)); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return inner_->BackReallocateAligned(block, Note(size), alignment);
  }
  void BackFree(void* block) override { inner_->BackFree(block); }
  bool CheckHeap() override { return inner_->CheckHeap(); }
  bool IsValidBlock(void* address) override { return inner_->IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return inner_->WalkBlocks(info); }
  void Lock() override { inner_->Lock(); }
  void Unlock() override { inner_->Unlock(); }
  void* VerifyBlock(void* block) override { return inner_->VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override {
    inner_->FillBlock(block, pattern, patternSize);
  }

 private:
  // Passes the size through unchanged, so that a forwarding call can wrap its argument in it.
  tl_size Note(tl_size size) {
    if (size > largest) largest = size;
    return size;
  }
  TLKR::TLAllocator* inner_;
};

TEST_F(RegistryTest, LoadAllocatesNoMoreThanTheStreamStillHolds) {
  // A heap this small would refuse the huge requests by itself, so a failed load alone proves
  // little. The recording heap in front of it shows whether such a request was made at all.
  SmallHeap small(64 * 1024);
  RecordingHeap heap(&small.allocator);
  TLRegistryImpl* registry = TLUP::TLCreateRegistry(&heap, TLUserKey{104});
  ASSERT_NE(registry, nullptr);
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  {
    std::vector<unsigned char> b;  // 8 bytes: one entry whose name takes 4 GiB
    Put32(b, 1);
    Put32(b, 0xFFFFFFFFu);
    cases.push_back({"name of 4 GiB", b});
  }
  {
    std::vector<unsigned char> b;  // a name, then a value of 2 GiB with nothing behind it
    Put32(b, 1);
    Put32(b, 2);
    b.push_back('a');
    b.push_back(0);
    Put32(b, 6);
    // The image ends here after 18 bytes, so the claimed value size has nothing to back it.
    Put32(b, 0x7FFFFFF0u);
    cases.push_back({"value of 2 GiB", b});
  }
  for (const Case& c : cases) {
    // Creating the registry also allocates through this heap, so the record is cleared to leave
    // just the requests of this load.
    heap.largest = 0;
    EXPECT_FALSE(LoadBytes(registry, c.bytes)) << c.what;
    // The bound leaves room for small working blocks but is far below either claimed size, so the
    // loader has to compare a size with what the stream holds before it allocates.
    EXPECT_LE(heap.largest, 4096u) << c.what;
  }
  TLUP::TLDestroyRegistry(registry);
}
}  // namespace
