/*
 * Checks the conversions between platform records and players. WLMakePlayerHandle builds a player
 * from a user id and a session record, GetUserIdOfPlayer and MakePlayerSessionDescription read one
 * back, and FindHostUsers asks the platform for the user ids of session hosts by name. Players are
 * of a fake live class that the fixture registers, so the class must be set before a handle is
 * made. FindHostUsers reports through its return value and an output slot, and a block it leaves
 * there belongs to the caller.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"

namespace wl_player_records_test {

using TLWL::WLRefHandle;
using TLWL::WLValue;
using TLWL::WLVector;
using wltest::FakeLivePlayerData;

// All eight bytes differ, so a swapped or shortened copy would not compare equal.
constexpr tl_uint64 kId = 0x0102030405060708ull;

// Sets each byte of the record to the same value, so records can be compared as raw memory.
XSESSION_INFO SessionRecord(tl_uint8 fill) {
  XSESSION_INFO record;
  std::memset(&record, fill, sizeof record);
  return record;
}

class PlayerRecordsTest : public ::testing::Test {
 protected:
  // After the reset the local user is not online; tests that need an online id switch that on
  // themselves.
  void SetUp() override {
    XLiveLocalReset();
    TLWLD::StartPlayerDataManager();
    TLWLD::SetLivePlayerDataClass(TLRF::TLGetRuntimeClassOf<FakeLivePlayerData>());
  }
  void TearDown() override {
    TLWLD::SetLivePlayerDataClass(nullptr);
    TLWLD::StopPlayerDataManager();
    XLiveLocalReset();
  }
  // The cast is unchecked. It holds because the fixture registers FakeLivePlayerData as the live
  // class, and the handle must be valid.
  static FakeLivePlayerData* Live(const WLRefHandle& handle) {
    return static_cast<FakeLivePlayerData*>(handle.GetReferent());
  }
};

TEST_F(PlayerRecordsTest, MakePlayerHandleSharesEqualPlayersAndKeepsTheRecord) {
  const XSESSION_INFO record = SessionRecord(0x5A);
  // Only the user id differs from the first player. The same session record alone does not make
  // two players equal.
  const tl_uint64 other = kId + 1;
  WLRefHandle first = TLWL::WLMakePlayerHandle(&kId, &record, sizeof record);
  WLRefHandle second = TLWL::WLMakePlayerHandle(&kId, &record, sizeof record);
  WLRefHandle third = TLWL::WLMakePlayerHandle(&other, &record, sizeof record);
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(first.GetReferent(), second.GetReferent());
  EXPECT_NE(first.GetReferent(), third.GetReferent());
  EXPECT_EQ(TLWLD::GetPlayerDataManager()->GetEntryCount(), 2u);
  EXPECT_EQ(Live(first)->RawId(), kId);
  EXPECT_EQ(std::memcmp(Live(first)->session, &record, sizeof record), 0);
}

TEST_F(PlayerRecordsTest, MakePlayerHandleRefusesMissingOrWronglySizedRecords) {
  const XSESSION_INFO record = SessionRecord(1);
  // The size must be exactly the 60 bytes of the record; one byte less or more gives an invalid
  // handle and no entry.
  EXPECT_FALSE(TLWL::WLMakePlayerHandle(&kId, &record, 59).IsValid());
  EXPECT_FALSE(TLWL::WLMakePlayerHandle(&kId, &record, 61).IsValid());
  EXPECT_FALSE(TLWL::WLMakePlayerHandle(&kId, nullptr, 60).IsValid());
  EXPECT_FALSE(TLWL::WLMakePlayerHandle(nullptr, &record, 60).IsValid());
  TLWLD::SetLivePlayerDataClass(nullptr);  // no session layer: nothing to make
  EXPECT_FALSE(TLWL::WLMakePlayerHandle(&kId, &record, 60).IsValid());
  EXPECT_EQ(TLWLD::GetPlayerDataManager()->GetEntryCount(), 0u);
}

TEST_F(PlayerRecordsTest, UserIdOfPlayerPrefersTheKeptPlatformId) {
  const XSESSION_INFO record = SessionRecord(2);
  WLRefHandle player = TLWL::WLMakePlayerHandle(&kId, &record, sizeof record);
  ASSERT_TRUE(player.IsValid());
  EXPECT_EQ(TLWLD::GetUserIdOfPlayer(player), kId);  // none kept: the online id's
  // A kept id other than 0 wins over the online id, so the result changes from kId to 0xABCD. An
  // invalid handle gives 0.
  Live(player)->platformUserId = 0xABCDull;
  EXPECT_EQ(TLWLD::GetUserIdOfPlayer(player), 0xABCDull);
  EXPECT_EQ(TLWLD::GetUserIdOfPlayer(WLRefHandle()), 0u);
}

TEST_F(PlayerRecordsTest, PlayerSessionDescriptionCarriesValuesIdAndRecord) {
  const XSESSION_INFO record = SessionRecord(0x33);
  WLRefHandle player = TLWL::WLMakePlayerHandle(&kId, &record, sizeof record);
  WLVector<WLValue> values;
  values.emplace_back(7, tl_int32(70), 0);
  TLWL::WLSessionInfo info;
  TLWLD::MakePlayerSessionDescription(info, player, values);
  ASSERT_EQ(info.GetValues().size(), 1u);
  EXPECT_EQ(info.GetValues()[0].ToInt32(), 70);
  EXPECT_TRUE(info.GetName().empty());
  tl_uint64 id = 0;
  ASSERT_TRUE(info.GetOnlineId().WriteRaw(&id, sizeof id));
  EXPECT_EQ(id, kId);
  XSESSION_INFO copy;
  ASSERT_TRUE(info.CopyPlatformData(&copy, sizeof copy));
  EXPECT_EQ(std::memcmp(&copy, &record, sizeof record), 0);

  // A player without a record gives a description without platform data.
  TLWLD::MakePlayerSessionDescription(info, WLRefHandle(), values);
  // The same info object still held the record and id of the first call, so these checks also show
  // that a new description replaces the old content.
  EXPECT_FALSE(info.HasPlatformData());
  EXPECT_TRUE(info.GetOnlineId().IsNull());
}

// Session search results as the platform hands them over, with host names.
struct SearchFixture {
  // The header and results point into this object's own arrays, so it must stay where it was built
  // and outlive the search. There is room for two names, which makes 2 the largest count.
  explicit SearchFixture(const char16_t* const* names, DWORD count) : count(count) {
    std::memset(static_cast<void*>(properties), 0, sizeof properties);
    std::memset(static_cast<void*>(results), 0, sizeof results);
    for (DWORD i = 0; i < count; ++i) {
      std::u16string& text = texts[i];
      text = names[i];
      properties[i].dwPropertyId = TLWLD::kPropertyHostName;
      properties[i].value.type = XUSER_DATA_TYPE_UNICODE;
      // The size is in bytes and includes the terminator: "Host" gives (4 + 1) * 2 = 10.
      properties[i].value.string.cbData = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
      properties[i].value.string.pwszData = text.data();
      results[i].cProperties = 1;
      results[i].pProperties = &properties[i];
    }
    header.dwSearchResults = count;
    header.pResults = results;
  }
  DWORD count;
  std::u16string texts[2];
  XUSER_PROPERTY properties[2];
  XSESSION_SEARCHRESULT results[2];
  XSESSION_SEARCHRESULT_HEADER header{};
};

TEST_F(PlayerRecordsTest, FindHostUsersAsksThePlatformByHostNameCutTo16) {
  const char16_t* hosts[] = {u"Siegmeyer_of_Catarina", u"Nobody"};  // the first has 21 characters
  // The platform knows the full name while the request carries the first 16 characters,
  // "Siegmeyer_of_Cat", and the user is still found.
  const WCHAR* known[] = {u"Siegmeyer_of_Catarina"};
  XLiveLocalSetKnownUsers(known, 1);
  ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
  SearchFixture search(hosts, 2);
  TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
  void* slot = nullptr;
  ASSERT_TRUE(TLWLD::FindHostUsers(&search.header, heap, &slot));
  ASSERT_NE(slot, nullptr);
  // The answers stand in the order of the search results. An unknown host keeps its place with
  // user id 0, so the indexes stay aligned.
  const auto* response = static_cast<const FIND_USERS_RESPONSE*>(slot);
  ASSERT_EQ(response->dwResults, 2u);
  EXPECT_EQ(std::memcmp(response->pUsers[0].szGamerTag, "Siegmeyer_of_Cat", 16), 0);
  EXPECT_NE(response->pUsers[0].qwUserId, 0u);
  EXPECT_EQ(response->pUsers[1].qwUserId, 0u);
  // The block came from the heap passed to FindHostUsers and has to go back to that same heap.
  TLDeallocateToHeap(slot, heap);
}

TEST_F(PlayerRecordsTest, FindHostUsersWithNothingToDoOrNoOnlineUser) {
  const char16_t* hosts[] = {u"Host"};
  TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
  void* slot = nullptr;
  XSESSION_SEARCHRESULT_HEADER empty{0, nullptr};
  // Having nothing to look up counts as success. The slot stays null here and on failure alike, so
  // only the return value tells the two apart.
  EXPECT_TRUE(TLWLD::FindHostUsers(nullptr, heap, &slot));
  EXPECT_TRUE(TLWLD::FindHostUsers(&empty, heap, &slot));
  EXPECT_EQ(slot, nullptr);

  SearchFixture search(hosts, 1);
  // Signed in locally only: no online id to search with.
  EXPECT_FALSE(TLWLD::FindHostUsers(&search.header, heap, &slot));
  EXPECT_EQ(slot, nullptr);

  // The results carry the host ids already.
  search.properties[0].dwPropertyId = TLWLD::kPropertyHostUserId;
  // There is still no online user, so success shows that results which carry host ids need no
  // lookup at all.
  EXPECT_TRUE(TLWLD::FindHostUsers(&search.header, heap, &slot));
  EXPECT_EQ(slot, nullptr);
}

TEST_F(PlayerRecordsTest, FindHostUsersRefusesMalformedResults) {
  const char16_t* hosts[] = {u"Host", u"Other"};
  // With the user online, the refusals below must come from the malformed results and not from a
  // missing online id.
  ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
  TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
  void* slot = nullptr;
  SearchFixture search(hosts, 2);
  search.results[1].pProperties = nullptr;  // a count without its list
  EXPECT_FALSE(TLWLD::FindHostUsers(&search.header, heap, &slot));
  // Three results are announced without a list behind them; the count must not be followed into a
  // null pointer.
  XSESSION_SEARCHRESULT_HEADER missing{3, nullptr};
  EXPECT_FALSE(TLWLD::FindHostUsers(&missing, heap, &slot));
  EXPECT_EQ(slot, nullptr);
}

TEST(AlignedBufferHolderTest, HoldsAnAlignedBlock) {
  // 100 is not a multiple of 16, yet the size reported stays 100 while the block's address is a
  // multiple of 16.
  TLWLD::AlignedBufferHolder holder(100);
  ASSERT_NE(holder.GetBlock(), nullptr);
  EXPECT_EQ(holder.GetSize(), 100u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(holder.GetBlock()) % 16, 0u);
  std::memset(holder.GetBlock(), 0xEE, holder.GetSize());  // the whole block is usable
}

}  // namespace wl_player_records_test
