#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Live/XLive.h"

namespace {

class XLiveMiddlewareCallsTest : public ::testing::Test {
 protected:
  void SetUp() override { XLiveLocalReset(); }
  void TearDown() override { XLiveLocalReset(); }
};

TEST_F(XLiveMiddlewareCallsTest, NotificationsReachOnlyListenersOfTheirArea) {
  HANDLE live = XNotifyCreateListener(130);
  HANDLE system = XNotifyCreateListener(XNOTIFY_SYSTEM);
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  // The online listener hears that the link is up at start.
  ASSERT_TRUE(XNotifyGetNext(live, XN_LIVE_LINK_STATE_CHANGED, &id, &parameter));
  EXPECT_EQ(parameter, 1u);
  XLiveLocalNotify(XN_LIVE_CONNECTIONCHANGED, 0x80151001);
  XLiveLocalNotify(XN_SYS_SIGNINCHANGED, 1);
  EXPECT_TRUE(XNotifyGetNext(live, XN_LIVE_CONNECTIONCHANGED, &id, &parameter));
  EXPECT_EQ(parameter, 0x80151001u);
  // A filter of 0 takes whatever notification is next, so finding none proves that the sign-in
  // change was never queued for this listener, not merely skipped by an id filter.
  EXPECT_FALSE(XNotifyGetNext(live, 0, &id, &parameter));
  EXPECT_TRUE(XNotifyGetNext(system, 0, &id, &parameter));
  EXPECT_EQ(id, XN_SYS_SIGNINCHANGED);
  EXPECT_FALSE(XNotifyGetNext(system, 0, &id, &parameter));
  XCloseHandle(live);
  XCloseHandle(system);
}

TEST_F(XLiveMiddlewareCallsTest, OnlineSignInChangesStateGivesTheOnlineIdAndThePrivileges) {
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_SignedInLocally);
  XUSER_SIGNIN_INFO info;
  ASSERT_EQ(XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info), ERROR_SUCCESS);
  EXPECT_EQ(info.xuid, 0u);
  // Starts as the opposite of the expected answer, so the check fails if the call succeeds without
  // writing its output. The later checks do the same in the other direction.
  BOOL held = TRUE;
  ASSERT_EQ(XUserCheckPrivilege(0, 254, &held), ERROR_SUCCESS);
  EXPECT_FALSE(held);
  ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
  EXPECT_EQ(XUserGetSigninState(0), eXUserSigninState_SignedInToLive);
  ASSERT_EQ(XUserGetSigninInfo(0, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info), ERROR_SUCCESS);
  EXPECT_NE(info.xuid, 0u);
  // Multiplayer sessions and communications.
  for (XPRIVILEGE_TYPE privilege : {XPRIVILEGE_TYPE(254), XPRIVILEGE_TYPE(252)}) {
    held = FALSE;
    ASSERT_EQ(XUserCheckPrivilege(0, privilege, &held), ERROR_SUCCESS);
    EXPECT_TRUE(held) << privilege;
  }
  ASSERT_EQ(XLiveLocalSetOnline(0, FALSE), ERROR_SUCCESS);
  ASSERT_EQ(XUserCheckPrivilege(0, 254, &held), ERROR_SUCCESS);
  EXPECT_FALSE(held);
  // Slot 2 has no signed-in user, so it can't be taken online.
  EXPECT_EQ(XLiveLocalSetOnline(2, TRUE), ERROR_NO_SUCH_USER);
}

TEST_F(XLiveMiddlewareCallsTest, FriendsAreTheListedIds) {
  const XUID friends[2] = {11, 12};
  ASSERT_EQ(XLiveLocalSetFriends(0, friends, 2), ERROR_SUCCESS);
  BOOL result = FALSE;
  const XUID one = 12, other = 13;
  EXPECT_EQ(XUserAreUsersFriends(0, &one, 1, &result, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(result);
  EXPECT_EQ(XUserAreUsersFriends(0, &other, 1, &result, nullptr), ERROR_SUCCESS);
  EXPECT_FALSE(result);
  // The id is on the list of user 0, but user 1 isn't signed in, and that is answered before any
  // friendship.
  EXPECT_EQ(XUserAreUsersFriends(1, &one, 1, &result, nullptr), ERROR_NOT_LOGGED_ON);
}

TEST_F(XLiveMiddlewareCallsTest, MessageBoxAnswersFromItsSetting) {
  const WCHAR* buttons[2] = {u"yes", u"no"};
  MESSAGEBOX_RESULT result{};
  XOVERLAPPED overlapped{};
  struct Case {
    DWORD answer, status, button;
  } cases[] = {{XLIVE_LOCAL_MESSAGEBOX_ACCEPT, ERROR_SUCCESS, 0},
               {XLIVE_LOCAL_MESSAGEBOX_DECLINE, ERROR_SUCCESS, 1},
               {XLIVE_LOCAL_MESSAGEBOX_BUSY, 5, 99},
               {XLIVE_LOCAL_MESSAGEBOX_PENDING, ERROR_IO_PENDING, 99}};
  // The pending case must stay last: the checks after the loop read the overlapped record as the
  // final call left it.
  for (const Case& c : cases) {
    XLiveLocalSetMessageBoxAnswer(c.answer);
    // 99 is no valid button index, so it shows whether the call wrote a result. Accept gives 0 and
    // decline gives 1, while the busy and pending answers must leave 99 in place.
    result.dwButtonPressed = 99;
    EXPECT_EQ(XShowMessageBoxUI(0, u"t", u"m", 2, buttons, 0, 3, &result, &overlapped), c.status) << c.answer;
    EXPECT_EQ(result.dwButtonPressed, c.button) << c.answer;
  }
  // The pending box never completes.
  EXPECT_EQ(overlapped.InternalLow, ERROR_IO_PENDING);
  // Even with the wait flag TRUE the call returns incomplete instead of blocking, otherwise this
  // test would hang.
  EXPECT_EQ(XGetOverlappedResult(&overlapped, nullptr, TRUE), ERROR_IO_INCOMPLETE);
}

TEST_F(XLiveMiddlewareCallsTest, TitleAddressIsPendingUntilSet) {
  XNADDR address;
  // The fill pattern tells an untouched record from a written one. The pending answer must leave
  // 0xAB in place; once an address is set, the same byte becomes 0 because the zeroed record is
  // copied over it.
  std::memset(&address, 0xAB, sizeof address);
  XLiveLocalSetTitleAddress(nullptr, XNET_GET_XNADDR_PENDING);
  EXPECT_EQ(XNetGetTitleXnAddr(&address), XNET_GET_XNADDR_PENDING);
  EXPECT_EQ(address.ina[0], 0xAB);
  XNADDR set{};
  set.abEnet[0] = 0x12;
  XLiveLocalSetTitleAddress(&set, XNET_GET_XNADDR_ETHERNET);
  EXPECT_EQ(XNetGetTitleXnAddr(&address), XNET_GET_XNADDR_ETHERNET);
  EXPECT_EQ(address.abEnet[0], 0x12);
  EXPECT_EQ(address.ina[0], 0);
}

TEST_F(XLiveMiddlewareCallsTest, UserSearchFindsKnownNamesOnly) {
  const WCHAR* known[] = {u"Solaire", u"AVeryLongPlayerNameIndeed"};
  XLiveLocalSetKnownUsers(known, 2);
  FIND_USER_INFO asked[3] = {};
  std::memcpy(asked[0].szGamerTag, "Solaire", 7);
  std::memcpy(asked[1].szGamerTag, "AVeryLongPlayerN", 16);  // a full 16-byte name, not terminated
  std::memcpy(asked[2].szGamerTag, "Nobody", 6);
  std::vector<std::uint8_t> buffer(XUserFindUsersResponseSize(3));
  // One byte less than the size computed for three users is already refused.
  EXPECT_EQ(XUserFindUsers(7, 3, asked, static_cast<DWORD>(buffer.size() - 1), buffer.data(), nullptr),
            ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(XUserFindUsers(0, 3, asked, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr),
            ERROR_INVALID_PARAMETER);
  ASSERT_EQ(XUserFindUsers(7, 3, asked, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr), ERROR_SUCCESS);
  const auto* response = reinterpret_cast<const FIND_USERS_RESPONSE*>(buffer.data());
  ASSERT_EQ(response->dwResults, 3u);
  EXPECT_NE(response->pUsers[0].qwUserId, 0u);
  // The known name has 25 characters but the request carries only its first 16, so a match here
  // means that names are compared as cut to the field's size.
  EXPECT_NE(response->pUsers[1].qwUserId, 0u);
  EXPECT_NE(response->pUsers[0].qwUserId, response->pUsers[1].qwUserId);
  // An unknown name doesn't fail the search or drop its row: the row keeps its place and name,
  // with id 0.
  EXPECT_EQ(response->pUsers[2].qwUserId, 0u);
  EXPECT_EQ(std::memcmp(response->pUsers[2].szGamerTag, "Nobody", 6), 0);
  // The signed-in profile is found under its own id.
  char name[XUSER_NAME_SIZE + 1] = {};
  ASSERT_EQ(XUserGetName(0, name, sizeof name), ERROR_SUCCESS);
  FIND_USER_INFO self{};
  // The field holds 16 bytes and needs no terminator when full, so the copy is capped there; the
  // local buffer has one byte more for the terminating zero.
  std::memcpy(self.szGamerTag, name, std::strlen(name) < XUSER_NAME_SIZE ? std::strlen(name) : XUSER_NAME_SIZE);
  XUID id = 0;
  ASSERT_EQ(XUserGetXUID(0, &id), ERROR_SUCCESS);
  ASSERT_EQ(XUserFindUsers(7, 1, &self, XUserFindUsersResponseSize(1), buffer.data(), nullptr), ERROR_SUCCESS);
  // The response pointer still refers to the buffer, which the last search has overwritten with
  // its single row.
  EXPECT_EQ(response->pUsers[0].qwUserId, id);
}

}  // namespace
