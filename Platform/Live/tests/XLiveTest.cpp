/*
 * Checks the local profile service: who is signed in to which slot, the notifications about it,
 * and the settings, contexts and achievements that belong to a profile. The fixture gives each
 * test a data folder of its own and resets the service, which leaves the process user signed in to
 * slot 0. Settings are written through the public call and read back through ReadSetting. A second
 * XLiveLocalReset in a test drops the state in memory, so values seen after it come from the
 * profile's file.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Live/XLive.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Platform/Win32/Win32UserName.h"

namespace {

class XLiveTest : public ::testing::Test {
 protected:
  void SetUp() override { XLiveLocalReset(); }

  // Asks twice, first for the size and then for the data. For binary and text values the pointer
  // left in data refers to the local buffer and dangles after the return; callers must use the
  // returned bytes, and take only the type, the numbers and the length from data.
  std::vector<std::uint8_t> ReadSetting(DWORD slot, DWORD id, XUSER_PROFILE_SOURCE* source, XUSER_DATA* data) {
    DWORD size = 0;
    EXPECT_EQ(XUserReadProfileSettings(0, slot, 1, &id, &size, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint8_t> buffer(size);
    auto* results = reinterpret_cast<XUSER_READ_PROFILE_SETTING_RESULT*>(buffer.data());
    EXPECT_EQ(XUserReadProfileSettings(0, slot, 1, &id, &size, results, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(results->dwSettingsLen, 1u);
    EXPECT_EQ(results->pSettings[0].dwSettingId, id);
    *source = results->pSettings[0].source;
    *data = results->pSettings[0].data;
    std::vector<std::uint8_t> bytes;
    if (data->type == XUSER_DATA_TYPE_BINARY || data->type == XUSER_DATA_TYPE_UNICODE) {
      // Text is copied through the binary member as well, so its length is counted in bytes, not
      // in characters.
      bytes.assign(data->binary.pbData, data->binary.pbData + data->binary.cbData);
    }
    return bytes;
  }

  // Declared first because the two members below take their values from its path.
  gwtest::ScratchFolder scratch_{"gw_live"};
  gwtest::ScopedEnvironment dataHome_{"XDG_DATA_HOME", scratch_.Path()};
  const std::string folder_ = scratch_.Path();
};

TEST_F(XLiveTest, TheProcessUserIsSignedInLocallyInSlotZeroOnly) {
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_SignedInLocally);
  for (DWORD slot = 1; slot < 4; ++slot) EXPECT_EQ(XUserGetSigninState(slot), eXUserSigninState_NotSignedIn);
  // A slot number outside the four slots reads as not signed in, without an error of its own.
  EXPECT_EQ(XUserGetSigninState(7), eXUserSigninState_NotSignedIn);

  WCHAR user[UNLEN + 1];
  DWORD size = UNLEN + 1;
  ASSERT_TRUE(GetUserNameW(user, &size));
  std::string ascii;
  // The profile name is the account name cut to XUSER_NAME_SIZE - 1 characters, which leaves room
  // for the terminator. The narrowing cast makes this comparison fit ASCII account names.
  for (const WCHAR* p = user; *p && ascii.size() < XUSER_NAME_SIZE - 1; ++p) ascii.push_back(static_cast<char>(*p));
  char name[XUSER_NAME_SIZE];
  ASSERT_EQ(XUserGetName(0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_EQ(std::string(name), ascii);
  EXPECT_EQ(XUserGetName(1, name, sizeof name), ERROR_NO_SUCH_USER);

  // No online id; the offline id is stable and not zero.
  XUSER_SIGNIN_INFO info;
  ASSERT_EQ(XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info), ERROR_SUCCESS);
  EXPECT_EQ(info.xuid, 0u);
  XUID first = 0, again = 0;
  ASSERT_EQ(XUserGetXUID(0, &first), ERROR_SUCCESS);
  ASSERT_EQ(XUserGetXUID(0, &again), ERROR_SUCCESS);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, again);
  EXPECT_EQ(XUserGetXUID(2, &first), ERROR_NO_SUCH_USER);

  // Starts as TRUE, so the FALSE checked below must have been written by the call.
  BOOL held = TRUE;
  ASSERT_EQ(XUserCheckPrivilege(0, 254, &held), ERROR_SUCCESS);
  EXPECT_FALSE(held);
  EXPECT_EQ(XUserCheckPrivilege(3, 254, &held), ERROR_NOT_LOGGED_ON);
}

TEST_F(XLiveTest, SignInChangesAreQueuedForSystemListeners) {
  HANDLE system = XNotifyCreateListener(XNOTIFY_SYSTEM);
  // This listener subscribes to another area and must stay empty through all the changes below.
  HANDLE other = XNotifyCreateListener(8);
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  EXPECT_FALSE(XNotifyGetNext(system, 0, &id, &parameter));

  ASSERT_EQ(XLiveLocalSignIn(2, u"Second"), ERROR_SUCCESS);
  XUID second = 0;
  ASSERT_EQ(XUserGetXUID(2, &second), ERROR_SUCCESS);
  // Signing in to a taken slot replaces its profile without a sign-out first, and is announced as
  // one more change.
  ASSERT_EQ(XLiveLocalSignIn(2, u"Third"), ERROR_SUCCESS);
  XUID third = 0;
  ASSERT_EQ(XUserGetXUID(2, &third), ERROR_SUCCESS);
  EXPECT_NE(second, third);
  ASSERT_EQ(XLiveLocalSignOut(0), ERROR_SUCCESS);
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_NotSignedIn);
  // The slot is already empty, so the call fails; it must not queue a notification either, as the
  // list below has no entry for it.
  EXPECT_EQ(XLiveLocalSignOut(0), ERROR_NO_SUCH_USER);

  // The parameter has one bit for the slot that changed: 1 << 2 = 4 for each of the two sign-ins
  // to slot 2, then 1 << 0 = 1 for the sign-out of slot 0.
  const ULONG_PTR masks[] = {4, 4, 1};
  for (ULONG_PTR mask : masks) {
    ASSERT_TRUE(XNotifyGetNext(system, 0, &id, &parameter));
    EXPECT_EQ(id, XN_SYS_SIGNINCHANGED);
    EXPECT_EQ(parameter, mask);
  }
  EXPECT_FALSE(XNotifyGetNext(system, 0, &id, &parameter));
  EXPECT_FALSE(XNotifyGetNext(other, 0, &id, &parameter));
  EXPECT_TRUE(XCloseHandle(system));
  EXPECT_TRUE(XCloseHandle(other));
  // The handle was closed just before, and a second close has to report failure.
  EXPECT_FALSE(XCloseHandle(other));
}

TEST_F(XLiveTest, ProfileSettingsPersistInAFilePerUser) {
  const DWORD volume = 0x1004000E;
  const DWORD blob = 0x63E83FFF;
  XUSER_PROFILE_SOURCE source;
  XUSER_DATA data;
  // Reading a setting that was not stored succeeds; its absence shows in the source alone.
  ReadSetting(0, volume, &source, &data);
  EXPECT_EQ(source, XSOURCE_NO_VALUE);

  HANDLE listener = XNotifyCreateListener(XNOTIFY_SYSTEM);
  XUSER_PROFILE_SETTING settings[2] = {};
  settings[0].dwSettingId = volume;
  settings[0].data.type = XUSER_DATA_TYPE_INT32;
  settings[0].data.nData = 7;
  std::uint8_t bytes[5] = {1, 2, 3, 4, 5};
  settings[1].dwSettingId = blob;
  settings[1].data.type = XUSER_DATA_TYPE_BINARY;
  settings[1].data.binary.cbData = 5;
  settings[1].data.binary.pbData = bytes;
  ASSERT_EQ(XUserWriteProfileSettings(0, 2, settings, nullptr), ERROR_SUCCESS);
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  ASSERT_TRUE(XNotifyGetNext(listener, 0, &id, &parameter));
  EXPECT_EQ(id, XN_SYS_PROFILESETTINGCHANGED);
  // The bit of slot 0, counted as for sign-in changes.
  EXPECT_EQ(parameter, 1u);
  XCloseHandle(listener);

  // Another profile has its own file; the first one's values come back after a reset.
  ASSERT_EQ(XLiveLocalSignIn(1, u"Other"), ERROR_SUCCESS);
  ReadSetting(1, volume, &source, &data);
  EXPECT_EQ(source, XSOURCE_NO_VALUE);

  // Clears the memory and brings the process user back to slot 0, so the values below can only
  // come from the file.
  XLiveLocalReset();
  ReadSetting(0, volume, &source, &data);
  EXPECT_EQ(source, XSOURCE_TITLE);
  EXPECT_EQ(data.type, XUSER_DATA_TYPE_INT32);
  EXPECT_EQ(data.nData, 7);
  std::vector<std::uint8_t> read = ReadSetting(0, blob, &source, &data);
  EXPECT_EQ(source, XSOURCE_TITLE);
  EXPECT_EQ(read, std::vector<std::uint8_t>(bytes, bytes + 5));

  XUID xuid = 0;
  ASSERT_EQ(XUserGetXUID(0, &xuid), ERROR_SUCCESS);
  char name[64];
  // The file is named by the profile's id as 16 hex digits padded with zeros: 0xab would give
  // 00000000000000ab.settings. The text takes 16 + 16 + 9 characters and a terminator, 42 bytes of
  // the 64.
  std::snprintf(name, sizeof name, "/Gloamward/Live/%016llx.settings", static_cast<unsigned long long>(xuid));
  EXPECT_TRUE(std::filesystem::exists(folder_ + name));
}

TEST_F(XLiveTest, BadWritesAndABrokenFileLoseNothing) {
  const DWORD volume = 0x1004000E;
  XUSER_PROFILE_SETTING setting = {};
  setting.dwSettingId = volume;
  setting.data.type = XUSER_DATA_TYPE_INT32;
  setting.data.nData = 42;
  ASSERT_EQ(XUserWriteProfileSettings(0, 1, &setting, nullptr), ERROR_SUCCESS);

  XUSER_PROFILE_SETTING wrongType = setting;
  // The id and the value stay as in the accepted write, so the type alone causes the refusal.
  wrongType.data.type = XUSER_DATA_TYPE_FLOAT;
  EXPECT_EQ(XUserWriteProfileSettings(0, 1, &wrongType, nullptr), ERROR_INVALID_PARAMETER);
  // The buffer really holds 1001 bytes, so the write is refused for its length and not for a bad
  // pointer.
  std::vector<std::uint8_t> tooLong(1001, 9);
  XUSER_PROFILE_SETTING big = {};
  big.dwSettingId = 0x63E83FFF;
  big.data.type = XUSER_DATA_TYPE_BINARY;
  big.data.binary.cbData = 1001;
  big.data.binary.pbData = tooLong.data();
  EXPECT_EQ(XUserWriteProfileSettings(0, 1, &big, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XUserWriteProfileSettings(3, 1, &setting, nullptr), ERROR_NOT_LOGGED_ON);

  XUSER_PROFILE_SOURCE source;
  XUSER_DATA data;
  ReadSetting(0, volume, &source, &data);
  // None of the refused writes may have touched the value stored first.
  EXPECT_EQ(data.nData, 42);

  // A truncated file reads as no settings rather than as a half.
  XUID xuid = 0;
  ASSERT_EQ(XUserGetXUID(0, &xuid), ERROR_SUCCESS);
  char name[64];
  std::snprintf(name, sizeof name, "/Gloamward/Live/%016llx.settings", static_cast<unsigned long long>(xuid));
  // There is no reset between the cut and the read, so the read must notice the change in the file
  // by itself.
  std::filesystem::resize_file(folder_ + name, 20);
  ReadSetting(0, volume, &source, &data);
  EXPECT_EQ(source, XSOURCE_NO_VALUE);
}

TEST_F(XLiveTest, ContextsBelongToTheSignedInProfile) {
  EXPECT_EQ(XUserSetContext(0, 0x8001, 5), ERROR_SUCCESS);
  DWORD value = 0;
  ASSERT_TRUE(XLiveLocalGetContext(0, 0x8001, &value));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(XUserSetContext(1, 0x8001, 5), ERROR_NOT_LOGGED_ON);
  XUSER_ACHIEVEMENT achievement = {0, 3};
  EXPECT_EQ(XUserWriteAchievements(1, &achievement, nullptr), ERROR_SUCCESS);
  // The slot is part of each achievement record, not an argument of the call, so changing the
  // record is enough to address an empty slot.
  achievement.dwUserIndex = 2;
  EXPECT_EQ(XUserWriteAchievements(1, &achievement, nullptr), ERROR_NOT_LOGGED_ON);
  XLiveLocalSignOut(0);
  // Signing out takes the contexts with it; the next profile in the slot must not inherit them.
  EXPECT_FALSE(XLiveLocalGetContext(0, 0x8001, &value));
}

}  // namespace

TEST_F(XLiveTest, AnEmptyTextOrBinarySettingReadsBackEmpty) {
  // Stored with no bytes: reading it copies nothing (and from no null pointer).
  const DWORD ids[2] = {0x63E83FFF, 0x402C0011};
  for (DWORD id : ids) {
    XUSER_PROFILE_SETTING setting{};
    setting.dwSettingId = id;
    // The type is taken from the id itself, so the loop covers both kinds of value without a
    // mismatch that would be refused.
    setting.data.type = XPROFILE_SETTING_TYPE(id);
    setting.data.binary.cbData = 0;
    setting.data.binary.pbData = nullptr;
    ASSERT_EQ(XUserWriteProfileSettings(0, 1, &setting, nullptr), ERROR_SUCCESS);
    XUSER_PROFILE_SOURCE source;
    XUSER_DATA data;
    EXPECT_TRUE(ReadSetting(0, id, &source, &data).empty());
    // The source tells a setting stored empty from one that was not stored, which would read as
    // XSOURCE_NO_VALUE.
    EXPECT_EQ(source, XSOURCE_TITLE);
    EXPECT_EQ(data.binary.cbData, 0u);
  }
}

TEST_F(XLiveTest, TheSignInPanelIsAcceptedButOpensNothing) {
  HANDLE listener = XNotifyCreateListener(XNOTIFY_SYSTEM);
  ASSERT_NE(listener, nullptr);
  // The listener is made before this reset and still used after it, so it has to stay valid across
  // a reset.
  XLiveLocalReset();
  EXPECT_EQ(XShowSigninUI(1, 1), ERROR_SUCCESS);
  EXPECT_EQ(XShowSigninUI(0, 0), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(XShowSigninUI(5, 0), ERROR_INVALID_PARAMETER);
  // Three calls were made, but the two with 0 and 5 as their first argument were refused and do
  // not count.
  EXPECT_EQ(XLiveLocalCountSignInPanelRequests(), 1u);
  // No sign-in changed and nothing was announced.
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_SignedInLocally);
  EXPECT_EQ(XUserGetSigninState(1), eXUserSigninState_NotSignedIn);
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  EXPECT_FALSE(XNotifyGetNext(listener, 0, &id, &parameter));
  XLiveLocalReset();
  EXPECT_EQ(XLiveLocalCountSignInPanelRequests(), 0u);
  XCloseHandle(listener);
}
