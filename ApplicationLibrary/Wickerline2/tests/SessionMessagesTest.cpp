/*
 * Checks the byte format of session messages in both directions: headers, value lists, player
 * lists and whole messages. Writers run through the fixture's Written, which returns exactly the
 * bytes that reached the stream, so a refused write must come back empty. Readers get bytes built
 * by hand, both valid and damaged, and are judged by their result and by what they leave behind.
 * Players come in two kinds with fixed sizes, 69 bytes for a platform player and 5 for an address
 * player, on which the size limits in the tests are built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/tests/BlockBuilder.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_session_messages_test {

using blocktest::Bytes;
using TLWL::WLRefHandle;
using TLWL::WLValue;
using TLWL::WLVector;

class SessionMessagesTest : public ::testing::Test {
 protected:
  // The live player data classes are installed before the manager starts, and TearDown stops the
  // manager before it takes them out again.
  void SetUp() override {
    XLiveLocalReset();
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
  }
  void TearDown() override {
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
  }
  // Writes into a stream with room for capacity bytes; the bytes written.
  template <class F>
  std::vector<tl_uint8> Written(tl_uint32 capacity, F&& write, bool* ok) {
    std::vector<tl_uint8> buffer(capacity);
    TLIO::TLMemoryOutputStream out(buffer.data(), capacity);
    *ok = write(&out);
    // Cut to the stream position, so a write that was refused before its first byte gives an empty
    // vector.
    buffer.resize(static_cast<size_t>(out.Tell()));
    return buffer;
  }
  // Builds a block and has the real reader parse it, so the handle is made as it would be for
  // received data.
  WLRefHandle Live(tl_uint64 id, tl_uint8 card) {
    Bytes b = blocktest::LiveBlock(id, card, "p" + std::to_string(id), id);
    TLIO::TLMemoryInputStream in(b.data.data(), static_cast<tl_uint32>(b.data.size()));
    return TLWLD::ReadPlayerDataBlock(&in);
  }
  // An address player is constructed directly on the middleware heap and handed over to the
  // handle; there is no block to read.
  WLRefHandle Address(tl_uint32 address) {
    auto* data = new (alignof(TLWLD::SystemLinkPlayerData), TLWLD::GetMiddlewareHeap()) TLWLD::SystemLinkPlayerData(address);
    return WLRefHandle::ConstructFromObject(data);
  }
};

TEST_F(SessionMessagesTest, HeadersAndBodiesHaveTheirExactBytes) {
  bool ok = false;
  auto empty = Written(64, [](auto* s) { return TLWLD::SendEmptyMessage(s, 28); }, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(empty, blocktest::Header(28).data);
  // Four bytes of magic, the version as 16 bits with the high byte first (0x05 * 256 + 0x84 =
  // 1412), then the kind, 28: seven bytes in all.
  EXPECT_EQ(empty, (std::vector<tl_uint8>{0x57, 0x4B, 0x4C, 0x4E, 0x05, 0x84, 28}));

  WLVector<WLValue> one;
  one.push_back(WLValue(static_cast<tl_int32>(0x80000008u), 1, 0));
  auto list = Written(64, [&](auto* s) { return TLWLD::WriteValueList(s, one); }, &ok);
  ASSERT_TRUE(ok);
  // The count, then one entry: four bytes of key, the value's kind, the extra byte and four bytes
  // of value, so 1 + 4 + 1 + 1 + 4 = 11.
  EXPECT_EQ(list, (std::vector<tl_uint8>{0x01, 0x80, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}));

  WLVector<WLValue> text;
  text.push_back(WLValue(5, TLString(u"abc")));
  auto written = Written(64, [&](auto* s) { return TLWLD::WriteValueList(s, text); }, &ok);
  ASSERT_TRUE(ok);
  // Skips the count, key, kind and extra byte, 1 + 4 + 1 + 1 = 7. The text follows as 16-bit
  // units, high byte first, and ends with a zero unit.
  EXPECT_EQ(std::vector<tl_uint8>(written.begin() + 7, written.end()),
            (std::vector<tl_uint8>{0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00}));

  WLVector<WLRefHandle> three = {Live(1, 1), Live(2, 2), Live(3, 3)};
  auto players = Written(512, [&](auto* s) { return TLWLD::WritePlayerList(s, three, 0); }, &ok);
  ASSERT_TRUE(ok);
  // 1 + 3 * 69 = 208: the count byte and three platform blocks.
  EXPECT_EQ(players.size(), 1u + 3 * 69);
  EXPECT_EQ(players[0], 3);
  // A platform player refuses a non-zero context: the whole list fails and nothing is written.
  players = Written(512, [&](auto* s) { return TLWLD::WritePlayerList(s, three, 7); }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(players.empty());
}

TEST_F(SessionMessagesTest, MessagesGoOutWholeOrNotAtAll) {
  // 16 platform players and 21 address players: 7 + 1 + 16 * 69 + 21 * 5 = 1217 bytes.
  WLVector<WLRefHandle> many;
  for (tl_uint64 i = 0; i < 16; ++i) many.push_back(Live(100 + i, static_cast<tl_uint8>(10 + i)));
  for (tl_uint32 i = 0; i < 21; ++i) many.push_back(Address(0x0A000001u + i));
  bool ok = true;
  // The stream has room for 4096 bytes, so the refusal of 1217 comes from a limit on the message
  // itself. The same list with one address player less, 1212 bytes, goes through.
  auto sent = Written(4096, [&](auto* s) { return TLWLD::SendPlayerListMessage(s, 25, many, 0); }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(sent.empty());
  many.pop_back();  // 1212 bytes fit
  sent = Written(4096, [&](auto* s) { return TLWLD::SendPlayerListMessage(s, 25, many, 0); }, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(sent.size(), 1212u);
  // A stream with less room than the message takes nothing.
  sent = Written(1211, [&](auto* s) { return TLWLD::SendPlayerListMessage(s, 25, many, 0); }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(sent.empty());
  // Lists over 255 entries would wrap the count byte.
  WLVector<WLValue> values(256, WLValue(1, 1, 0));
  sent = Written(8192, [&](auto* s) { return TLWLD::WriteValueList(s, values); }, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(sent.empty());
  WLVector<WLRefHandle> addresses;
  for (tl_uint32 i = 0; i < 256; ++i) addresses.push_back(Address(0x0B000001u + i));
  sent = Written(8192, [&](auto* s) { return TLWLD::WritePlayerList(s, addresses, 0); }, &ok);
  EXPECT_FALSE(ok);
  // Fixed kinds only.
  EXPECT_FALSE(Written(64, [&](auto* s) { return TLWLD::SendNumberMessage(s, 10, 1); }, &ok).size());
}

TEST_F(SessionMessagesTest, HeadersAreCheckedBeforeAnythingIsRead) {
  // leftAfter shows how far the check reads. Too few bytes are left alone, a wrong magic costs 4
  // bytes (7 - 4 = 3 left), and a version, right or wrong, 2 more (1 left). After a valid header
  // the stream therefore stands at the kind byte.
  struct Case {
    const char* what;
    Bytes bytes;
    bool valid;
    tl_uint32 leftAfter;
  } cases[] = {
      {"five bytes", Bytes().Raw("WKLN", 4).U8(5), false, 5},
      {"other version", blocktest::Header(4, 1411), false, 1},
      {"other magic", Bytes().Raw("WKLM", 4).U16(1412).U8(4), false, 3},
      {"valid", blocktest::Header(4), true, 1},
  };
  for (const Case& c : cases) {
    TLIO::TLMemoryInputStream in(c.bytes.data.data(), static_cast<tl_uint32>(c.bytes.data.size()));
    EXPECT_EQ(TLWLD::CheckSessionHeader(&in), c.valid) << c.what;
    EXPECT_EQ(in.GetRemaining(), c.leftAfter) << c.what;
  }
}

TEST_F(SessionMessagesTest, ValueListsReadBackAndRefuseDamage) {
  WLVector<WLValue> values;
  values.push_back(WLValue(1, -5, 3));
  // Does not fit into 32 bits; cut to them it would come back as 0.
  values.push_back(WLValue(2, static_cast<tl_int64>(1) << 40, 6));
  values.push_back(WLValue(3, 2.5));
  values.push_back(WLValue(4, TLString(u"name")));
  bool ok = false;
  auto bytes = Written(256, [&](auto* s) { return TLWLD::WriteValueList(s, values); }, &ok);
  ASSERT_TRUE(ok);
  TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  WLVector<WLValue> back;
  ASSERT_TRUE(TLWLD::ReadValueList(&in, back));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].ToInt32(), -5);
  EXPECT_EQ(back[0].GetExtra(), 3);
  EXPECT_EQ(back[1].ToInt64(), static_cast<tl_int64>(1) << 40);
  EXPECT_EQ(back[1].GetExtra(), 6);
  EXPECT_EQ(back[2].ToDouble(), 2.5);
  EXPECT_TRUE(back[3].Equals(TLString(u"name")));

  // One entry of kind 4 with 1014 characters and its zero, one character over the longest text
  // accepted.
  Bytes longText = Bytes().U8(1).U32(9).U8(4).U8(0);
  for (int i = 0; i < 1014; ++i) longText.U16('a');
  longText.U16(0);
  // In "short head" the first of two entries is whole and the second breaks off after its key, so
  // an entry that was read correctly has to be dropped too.
  struct Case {
    const char* what;
    Bytes bytes;
  } damaged[] = {
      {"kind 2 with 7 bytes", Bytes().U8(1).U32(9).U8(2).U8(0).Fill(7)},
      {"unknown kind", Bytes().U8(1).U32(9).U8(7).U8(0).U32(0)},
      {"short head", Bytes().U8(2).U32(9).U8(1).U8(0).U32(1).U32(9)},
      {"text without zero", Bytes().U8(1).U32(9).U8(4).U8(0).U16('a').U16('b')},
      {"text over 1013 characters", longText},
      {"count without entries", Bytes().U8(255)},
  };
  for (const Case& c : damaged) {
    TLIO::TLMemoryInputStream damagedIn(c.bytes.data.data(), static_cast<tl_uint32>(c.bytes.data.size()));
    // Starts with two entries, so an empty list afterwards proves that a failed read clears what
    // the caller had in it.
    WLVector<WLValue> out(2, WLValue(1, 1, 0));
    EXPECT_FALSE(TLWLD::ReadValueList(&damagedIn, out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

constexpr tl_int32 kFilterKey = 0x1000;
// In a filter the extra field of a value holds the operator, and the value is what the candidate
// is compared with.
WLVector<WLValue> Filter(tl_int32 op, tl_int32 value, tl_int32 key = kFilterKey) {
  WLVector<WLValue> list;
  list.push_back(WLValue(key, value, op));
  return list;
}

TEST_F(SessionMessagesTest, MatchValueFilterRules) {
  WLVector<WLValue> candidates;
  candidates.push_back(WLValue(kFilterKey, 5, 0));
  // A second value under the same key, there to show that only the first counts: a filter for
  // equal to 99 fails against the 5.
  candidates.push_back(WLValue(kFilterKey, 99, 0));
  WLVector<WLValue> twoTests = Filter(1, 5);
  // The first test, equal to 5, passes and the second, not equal to 5, fails; one failure is
  // enough to reject.
  twoTests.push_back(WLValue(kFilterKey, 5, 2));
  // The candidate's value stands on the left, so operator 3 with 6 asks whether 5 < 6. An empty
  // filter or an empty candidate list matches nothing, while a key that the candidates lack does
  // not reject.
  struct Case {
    const char* what;
    WLVector<WLValue> candidates, filters;
    bool match;
  } cases[] = {
      {"empty filter", candidates, WLVector<WLValue>(), false},
      {"empty candidates", WLVector<WLValue>(), Filter(1, 5), false},
      {"key the candidates lack", candidates, Filter(1, 7, 0x2000), true},
      {"operator 0 ignored", candidates, Filter(0, 7), true},
      {"1 equal", candidates, Filter(1, 5), true},
      {"1 against the first candidate only", candidates, Filter(1, 99), false},
      {"2 not equal", candidates, Filter(2, 5), false},
      {"3 less", candidates, Filter(3, 6), true},
      {"4 less or equal", candidates, Filter(4, 5), true},
      {"5 greater with equal values", candidates, Filter(5, 5), false},
      {"6 greater or equal with equal values", candidates, Filter(6, 5), true},
      {"first failing test", candidates, twoTests, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TLWLD::MatchValueFilter(c.candidates, c.filters), c.match) << c.what;
}

TEST_F(SessionMessagesTest, ReceivedMessagesAreDecodedByKind) {
  Bytes state = blocktest::Header(32);
  // After the fixed fields comes a value list with one entry: key 0x80000001, kind 1, extra 0,
  // value 2. The last byte here is the player count, 1, for the block appended next.
  state.U32(0x11).U8(2).U8(1).U8(1).U32(0x80000001u).U8(1).U8(0).U32(2).U8(1);
  state.Append(blocktest::LiveBlock(0x999, 9, "Host", 3)).U8(0);
  // The kind is set even when the message is refused. The players read before the failure stay as
  // well: a list that claims 200 entries but holds one block fails with one player in it, so the
  // result has to be checked before the list is used.
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    tl_uint8 kind;
    size_t players;
  } cases[] = {
      {"header only", blocktest::Header(28), true, 28, 0},
      {"state", state, true, 32, 1},
      {"join with a block", blocktest::Header(33).U8(1).Append(blocktest::LiveBlock(0x998, 8, "J", 4)), true, 33, 1},
      {"join block cut", blocktest::Header(33).U8(1).U8(2).Fill(10), false, 33, 0},
      {"host info and list", blocktest::Header(44).Fill(60).U8(1).Append(blocktest::LiveBlock(0x997, 7, "H", 5)), true,
       44, 1},
      {"number cut", blocktest::Header(8).U16(1), false, 8, 0},
      {"unknown kind", blocktest::Header(200), false, 200, 0},
      {"list over its bytes", blocktest::Header(25).U8(200).Append(blocktest::LiveBlock(0x996, 6, "L", 6)), false, 25,
       1},
  };
  for (const Case& c : cases) {
    TLIO::TLMemoryInputStream in(c.bytes.data.data(), static_cast<tl_uint32>(c.bytes.data.size()));
    // A new message for each case, so no players are carried over from the one before.
    TLWLD::SessionMessage message;
    EXPECT_EQ(TLWLD::ReadSessionMessage(&in, message), c.ok) << c.what;
    EXPECT_EQ(message.kind, c.kind) << c.what;
    EXPECT_EQ(message.players.size(), c.players) << c.what;
  }
}

}  // namespace wl_session_messages_test
