/*
 * Checks how online ids and player data are shared, named, compared and turned into byte blocks.
 * An id from GetOrCreateOnlineId goes into a player data object, WriteTo turns that object into a
 * block, and ReadPlayerDataBlock turns a block into a handle on a registered object. The manager,
 * the live class and the local platform state belong to the whole process, so the fixture sets
 * them up before a test and takes them down after it. Registry entries live by reference:
 * PrunePlayerData drops what nobody outside the registry holds, and it also drives the name
 * lookups.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/tests/BlockBuilder.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_player_blocks_test {

using blocktest::Bytes;
using TLWL::WLOnlineIdDataRef;
using TLWL::WLRefHandle;
using TLWLD::Xbox360LivePlayerData;
using TLWLD::Xbox360OnlineIDData;
using TLWLD::Xbox360OnlineIDDataManager;
using TLWLD::Xbox360SystemLinkPlayerData;

// Keeps the low byte of a character and drops the rest, so comparisons are exact only for text
// whose characters fit in one byte.
std::string Narrow(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out.push_back(static_cast<char>(c));
  return out;
}

class PlayerBlocksTest : public ::testing::Test {
 protected:
  // The platform state is reset first and local user 0 is put online before the manager starts,
  // because the name lookup needs an online user. InstallLivePlayerData runs ahead of the manager,
  // which ids() later expects to own an Xbox 360 id manager.
  void SetUp() override {
    XLiveLocalReset();
    XLiveLocalResetSessions();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
  }
  // The manager stops while its factory and live class are still registered; both are then set to
  // null so that they do not stay behind for other tests in the process.
  void TearDown() override {
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalReset();
    XLiveLocalResetSessions();
  }
  TLWLD::PlayerDataManager* pdm() { return TLWLD::GetPlayerDataManager(); }
  // The cast gives null when another kind of id manager is installed. Tests use the result
  // unchecked, so they depend on the installation done in SetUp.
  Xbox360OnlineIDDataManager* ids() {
    return dynamic_cast<Xbox360OnlineIDDataManager*>(pdm()->GetOnlineIdDataManager());
  }
  // Hands over the id as its 8 raw bytes. The reference comes back null when the manager refuses
  // the bytes, as it does for id 0, and for a known id the name argument changes nothing.
  WLOnlineIdDataRef Id(tl_uint64 userId, const char* name = nullptr) {
    WLOnlineIdDataRef ref;
    pdm()->GetOrCreateOnlineId(ref, &userId, 8, name);
    return ref;
  }
  static Xbox360OnlineIDData* As(const WLOnlineIdDataRef& ref) { return dynamic_cast<Xbox360OnlineIDData*>(ref.Get()); }
  // Returns the bytes that reached the stream even when WriteTo fails, so a test can see how far a
  // refused write got. The 256 bytes leave room for the largest block checked here, 69 bytes.
  std::vector<tl_uint8> Write(TLWLD::PlayerData& data, tl_int32 context, bool* ok) {
    std::vector<tl_uint8> buffer(256);
    TLIO::TLMemoryOutputStream out(buffer.data(), static_cast<tl_uint32>(buffer.size()));
    *ok = data.WriteTo(&out, context);
    buffer.resize(static_cast<size_t>(out.Tell()));
    return buffer;
  }
  // The count in left is taken after the read and tells how much of the input was not consumed.
  // The stream ends with this method, while the handle goes on holding the registered player.
  WLRefHandle ReadBlock(const Bytes& bytes, tl_uint32* left = nullptr) {
    TLIO::TLMemoryInputStream in(bytes.data.data(), static_cast<tl_uint32>(bytes.data.size()));
    WLRefHandle handle = TLWLD::ReadPlayerDataBlock(&in);
    if (left) *left = in.GetRemaining();
    return handle;
  }
};

// ---- online ids ----

TEST_F(PlayerBlocksTest, OnlineIdsAreSharedPerUserIdAndRefuseBadBytes) {
  // A null pointer and an id of value 0 are separate cases: the second is eight readable bytes
  // that are still refused. Counts 7 and 9 lie one to either side of the required 8.
  const tl_uint64 zero = 0, userId = 0x0009000000001234ull;
  struct Case {
    const void* bytes;
    tl_uint32 count;
  } refused[] = {{&userId, 7}, {nullptr, 8}, {&zero, 8}, {&userId, 9}};
  for (const Case& c : refused) {
    WLOnlineIdDataRef ref;
    pdm()->GetOrCreateOnlineId(ref, c.bytes, c.count, "x");
    EXPECT_TRUE(ref.IsNull()) << c.count;
  }
  WLOnlineIdDataRef first = Id(userId, "Oscar");
  WLOnlineIdDataRef again = Id(userId, "Another");
  ASSERT_FALSE(first.IsNull());
  EXPECT_EQ(first.Get(), again.Get());
  EXPECT_EQ(Narrow(again.GetText()), "Oscar");  // the registered object keeps its name

  tl_uint8 bytes[8] = {};
  // Serialize takes the room in the buffer through size and refuses when it is below 8, so the
  // value has to be set again before the second call.
  tl_uint32 size = 7;
  EXPECT_FALSE(As(first)->Serialize(bytes, &size));
  size = 8;
  ASSERT_TRUE(As(first)->Serialize(bytes, &size));
  EXPECT_EQ(size, 8u);
  // The id 0x0009000000001234 lies in memory as 34 12 00 00 00 00 09 00, which puts 0x34 at index
  // 0 and 0x09 at index 6.
  EXPECT_EQ(bytes[0], 0x34);  // memory order
  EXPECT_EQ(bytes[6], 0x09);
}

TEST_F(PlayerBlocksTest, ASixteenCharacterNameIsKeptWholeAndPeerNamesStayPrintable) {
  // The name has 25 characters and is cut after the sixteenth, P.
  WLOnlineIdDataRef ref = Id(77, "ABCDEFGHIJKLMNOP-and-more");
  // A name of 16 characters fills the field and leaves no room for a terminator, so the string
  // below must be built with an explicit length.
  char field[16];
  As(ref)->GetName(field);
  EXPECT_EQ(std::string(field, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Narrow(ref.GetText()), "ABCDEFGHIJKLMNOP");
  WLOnlineIdDataRef other = Id(78);
  // The newline and the escape character are left out, not replaced: A, B and C move together, and
  // the zero bytes behind them add nothing.
  const char hostile[16] = {'A', '\n', 'B', '\x1b', 'C', 0};
  As(other)->SetName(hostile, 16);
  EXPECT_EQ(Narrow(other.GetText()), "ABC");
}

TEST_F(PlayerBlocksTest, NameLookupFillsNamesInRequestOrderAndFailuresClearTheMark) {
  XUID own = 0;
  ASSERT_EQ(XUserGetXUID(0, &own), ERROR_SUCCESS);
  char ownName[XUSER_NAME_SIZE + 1] = {};
  ASSERT_EQ(XUserGetName(0, ownName, sizeof ownName), ERROR_SUCCESS);
  WLOnlineIdDataRef me = Id(own), stranger = Id(0x55);
  // Named, force clear: no request; force: one request until the lookup ends.
  WLOnlineIdDataRef named = Id(0x66, "Named");
  named.Get()->GetTextRequestingName(false);
  EXPECT_EQ(ids()->GetPendingCount(), 0u);
  named.Get()->GetTextRequestingName(true);
  named.Get()->GetTextRequestingName(true);
  EXPECT_EQ(ids()->GetPendingCount(), 1u);
  EXPECT_TRUE(As(named)->IsNameRequested());
  // Objects without a name queue themselves even when not forced, so these two calls raise the
  // pending count from 1 to 3.
  me.Get()->GetTextRequestingName(false);
  stranger.Get()->GetTextRequestingName(false);
  EXPECT_EQ(ids()->GetPendingCount(), 3u);

  // Held completions keep the lookup in flight, which makes the running state visible. Starting it
  // moves the three waiting ids out of the pending list, hence a count of 0 while it runs.
  XLiveLocalHoldCompletions(TRUE);
  TLWLD::PrunePlayerData();  // starts the lookup
  EXPECT_TRUE(ids()->IsLookupRunning());
  EXPECT_EQ(ids()->GetPendingCount(), 0u);
  TLWLD::PrunePlayerData();  // still pending
  EXPECT_TRUE(ids()->IsLookupRunning());
  // Once completions are released, one more prune collects the answer and ends the lookup.
  XLiveLocalHoldCompletions(FALSE);
  TLWLD::PrunePlayerData();
  EXPECT_FALSE(ids()->IsLookupRunning());
  // The platform's name is cut to 16 characters before comparing, because an online id keeps no
  // more than that.
  EXPECT_EQ(Narrow(me.GetText()), std::string(ownName).substr(0, 16));
  EXPECT_EQ(Narrow(stranger.GetText()), "");  // the service does not know it
  EXPECT_EQ(Narrow(named.GetText()), "");     // a looked-up name replaces the old one
  EXPECT_FALSE(As(me)->IsNameRequested());

  // A lookup whose answer count differs: every requested object gets an empty name.
  As(me)->SetName("Kept", 4);
  me.Get()->GetTextRequestingName(true);
  stranger.Get()->GetTextRequestingName(true);
  // Two ids are asked for but one answer comes back. The mismatch discards the whole answer, so
  // even the name that was set on me just before is emptied.
  XLiveLocalSetFindUsersAnswerCount(1);
  // The first call starts the lookup and the second collects its answer.
  TLWLD::PrunePlayerData();
  TLWLD::PrunePlayerData();
  XLiveLocalSetFindUsersAnswerCount(0xFFFFFFFFu);
  EXPECT_FALSE(ids()->IsLookupRunning());
  EXPECT_EQ(Narrow(me.GetText()), "");
  EXPECT_FALSE(As(me)->IsNameRequested());
  EXPECT_FALSE(As(stranger)->IsNameRequested());

  // Without an online user the lookup is abandoned the same way.
  ASSERT_EQ(XLiveLocalSetOnline(0, FALSE), ERROR_SUCCESS);
  As(stranger)->SetName("Old", 3);
  stranger.Get()->GetTextRequestingName(true);
  // One prune is enough here: without an online user the lookup ends in the same call that would
  // have started it.
  TLWLD::PrunePlayerData();
  EXPECT_EQ(Narrow(stranger.GetText()), "");
  EXPECT_FALSE(As(stranger)->IsNameRequested());
}

TEST_F(PlayerBlocksTest, PurgeDropsObjectsOnlyTheRegistryHolds) {
  // The counts below are compared with this starting size, so ids that are already registered do
  // not matter.
  const size_t before = ids()->GetRegistrySize();
  WLOnlineIdDataRef kept = Id(0x101, "Kept");
  { WLOnlineIdDataRef dropped = Id(0x102, "Dropped"); }
  // The reference to 0x102 is gone by now, yet its object still counts, since unheld objects leave
  // the registry at a prune and not at release.
  EXPECT_EQ(ids()->GetRegistrySize(), before + 2);
  TLWLD::PrunePlayerData();
  EXPECT_EQ(ids()->GetRegistrySize(), before + 1);
  EXPECT_EQ(Narrow(kept.GetText()), "Kept");
  // The id is asked for without a name. Had the old object survived the prune, its text would
  // still be "Dropped".
  EXPECT_EQ(Narrow(Id(0x102).GetText()), "");  // made anew, without the old name
}

// ---- blocks ----

TEST_F(PlayerBlocksTest, BlockSizesAndLayouts) {
  Xbox360LivePlayerData live(Id(0x0102030405060708ull, "SixteenCharsName"));
  const Bytes record = blocktest::AddressRecord(9);
  live.SetXnAddr(record.data.data());
  // Read as one 64-bit number in memory order, the bytes 1 to 8 give 0x0807060504030201, the
  // session value passed to LiveBlock below.
  const tl_uint8 session[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  live.SetSessionId(session);
  bool ok = false;
  std::vector<tl_uint8> bytes = Write(live, 0, &ok);
  ASSERT_TRUE(ok);
  Bytes expected = blocktest::LiveBlock(0x0102030405060708ull, 9, "SixteenCharsName", 0x0807060504030201ull);
  // A live block is 8 bytes longer than a system link block, 69 against 61, because it also
  // carries the session id.
  EXPECT_EQ(bytes.size(), 69u);
  EXPECT_EQ(bytes, expected.data);

  // The player starts with an address record alone; the id set afterwards must still appear in the
  // block.
  Xbox360SystemLinkPlayerData link(0, nullptr, record.data.data());
  link.SetOnlineId(Id(0x0A, "ab"));
  bytes = Write(link, 5, &ok);  // the context is ignored
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes, blocktest::LinkBlock(0x0A, 9, "ab").data);
  EXPECT_EQ(bytes.size(), 61u);

  // The address goes out with its high byte first, C0 A8 0A 02, after a type byte of 0. User ids
  // in these blocks are in memory order, so the two must not share a writing routine by mistake.
  TLWLD::SystemLinkPlayerData address(0xC0A80A02u);
  bytes = Write(address, 0, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes, (std::vector<tl_uint8>{0x00, 0xC0, 0xA8, 0x0A, 0x02}));
}

TEST_F(PlayerBlocksTest, LivePlayersRefuseWritesWithoutIdOrWithAContext) {
  Xbox360LivePlayerData nobody;
  bool ok = true;
  std::vector<tl_uint8> bytes = Write(nobody, 0, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(bytes, std::vector<tl_uint8>{2});  // fails after the type byte
  // Context 1 is refused before the type byte is written, which leaves the output empty. A missing
  // id is noticed one byte later, as the case above shows.
  Xbox360LivePlayerData someone(Id(5, "x"));
  bytes = Write(someone, 1, &ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(PlayerBlocksTest, LivePlayerEquality) {
  struct Side {
    tl_uint8 card;  // 0: no address record
    tl_uint32 address;
    tl_uint64 session;
    bool local;
  };
  // With records on both sides, different cards make players unequal. For equal cards, two
  // non-zero addresses decide alone, whatever the sessions are; when one address is 0, an equal
  // session id or a local left side makes the players equal.
  struct Case {
    Side left, right;
    bool equal;
  } cases[] = {
      {{1, 0x7F000001, 1, false}, {1, 0x7F000001, 2, false}, true},   // same card and address
      {{1, 0x7F000001, 1, false}, {1, 0x7F000002, 1, false}, false},  // different non-zero addresses
      {{1, 0x7F000001, 1, false}, {2, 0x7F000001, 1, false}, false},  // different cards
      {{1, 0, 1, false}, {1, 0x7F000002, 2, false}, false},           // one address 0, other sessions
      {{1, 0, 1, true}, {1, 0x7F000002, 2, false}, true},             // ... equal when the left is local
      {{1, 0, 1, false}, {1, 0x7F000002, 1, false}, true},            // same session
  };
  WLOnlineIdDataRef id = Id(0x42, "p");
  for (const Case& c : cases) {
    // The two sides have different online ids in each case, so a result of true cannot come from a
    // shared id object.
    Xbox360LivePlayerData left(id), right(Id(0x43));
    auto setup = [](Xbox360LivePlayerData& d, const Side& s) {
      if (s.card) d.SetXnAddr(blocktest::AddressRecord(s.card).data.data());
      d.SetAddress(s.address);
      d.SetSessionId(&s.session);
      // The local mark has to come last. Local data no longer takes a session id, so marking first
      // would leave the session at 0 instead of the value in the table.
      if (s.local) d.MarkLocal();
    };
    setup(left, c.left);
    setup(right, c.right);
    EXPECT_EQ(left.IsEqual(&right), c.equal) << int(c.left.card) << " " << c.left.address << " " << c.right.address;
  }
  // Without address records: the same online id object, unless only the left has an address.
  Xbox360LivePlayerData a(id), b(id), c(Id(0x44));
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_FALSE(a.IsEqual(&c));
  // From here on the comparison depends on its direction: a has an address and b has none, so a
  // refuses b while b accepts a through the shared id object.
  a.SetAddress(0x7F000001);
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_TRUE(b.IsEqual(&a));
  // Player data of another class is unequal.
  Xbox360SystemLinkPlayerData other;
  EXPECT_FALSE(b.IsEqual(&other));
}

TEST_F(PlayerBlocksTest, TheLocalPlayersDataKeepsItsSessionAndAddress) {
  Xbox360LivePlayerData local(Id(0x50, "me"));
  // Once marked, the object ignores SetSessionId, so the session read back below is eight zero
  // bytes and not 0x1234. SetAddress still works, and neither resolving nor unregistering changes
  // the address.
  local.MarkLocal();
  const tl_uint64 session = 0x1234;
  local.SetSessionId(&session);
  local.SetAddress(0x7F000005);
  local.ResolveXnAddr();
  EXPECT_FALSE(local.ResolveAddress());
  EXPECT_FALSE(local.UnregisterAddress());
  tl_uint8 got[8];
  local.GetSessionId(got);
  EXPECT_EQ(std::memcmp(got, "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(local.GetAddress(), 0x7F000005u);
  // A peer's address resolves through the platform and is released again.
  Xbox360LivePlayerData peer(Id(0x51));
  // The local platform resolves the record for card 7 to an address ending in 07. Unregistering
  // sets the address back to 0.
  peer.SetXnAddr(blocktest::AddressRecord(7).data.data());
  ASSERT_TRUE(peer.ResolveAddress());
  EXPECT_EQ(peer.GetAddress(), 0x7F000007u);
  EXPECT_TRUE(peer.UnregisterAddress());
  EXPECT_EQ(peer.GetAddress(), 0u);
}

TEST_F(PlayerBlocksTest, DebugTextShowsIdAndNameButNeverTheKey) {
  tl_uint8 info[60];
  // The first eight bytes become a0 to a7, the session id expected in the text. The address record
  // follows at byte 8 and the key at byte 44.
  for (int i = 0; i < 60; ++i) info[i] = static_cast<tl_uint8>(0xA0 + (i % 16));
  // The pattern above stays between A0 and AF, so "ee:ee" in the debug text could only come from
  // these 16 bytes.
  std::memset(info + 44, 0xEE, 16);  // the key
  Xbox360LivePlayerData live(Id(0xABCDEF, "Tag"), info);
  const std::string text = Narrow(live.GetDebugText());
  EXPECT_NE(text.find("XUID=0xabcdef GamerTag=<Tag>, XNADDR( ina="), std::string::npos) << text;
  EXPECT_NE(text.find(", XNKID=a0:a1:a2:a3:a4:a5:a6:a7"), std::string::npos) << text;
  EXPECT_EQ(text.find("ee:ee"), std::string::npos) << text;
  Xbox360LivePlayerData unknown;
  // Searching backwards from position 0 can only match at the very start, so this compares the
  // beginning of the text.
  EXPECT_EQ(Narrow(unknown.GetDebugText()).rfind("XUID=Unknown GamerTag=<>", 0), 0u);
}

TEST_F(PlayerBlocksTest, ReadingBlocksRegistersOncePerPlayerAndNeverRenames) {
  const size_t players = pdm()->GetEntryCount();
  WLRefHandle first = ReadBlock(blocktest::LiveBlock(0x900, 3, "Solaire", 11));
  ASSERT_TRUE(first.IsValid());
  EXPECT_EQ(Narrow(first.GetDisplayName()), "Solaire");
  EXPECT_EQ(first.GetReferent()->GetPlatformUserId(), 0x900u);
  // The same player again with another name and the same card: the same object, old name.
  WLRefHandle again = ReadBlock(blocktest::LiveBlock(0x900, 3, "Impostor", 11));
  EXPECT_EQ(again.GetReferent(), first.GetReferent());
  EXPECT_EQ(Narrow(again.GetDisplayName()), "Solaire");
  // Another user id under a card already registered does not take the registered player over.
  WLRefHandle taken = ReadBlock(blocktest::LiveBlock(0x901, 3, "Other", 11));
  EXPECT_EQ(taken.GetReferent(), first.GetReferent());
  EXPECT_EQ(taken.GetReferent()->GetPlatformUserId(), 0x900u);
  EXPECT_EQ(pdm()->GetEntryCount(), players + 1);
  // A type-3 block registers its own player.
  WLRefHandle link = ReadBlock(blocktest::LinkBlock(0x902, 4, "Link"));
  ASSERT_TRUE(link.IsValid());
  EXPECT_NE(link.GetReferent(), first.GetReferent());
  EXPECT_EQ(pdm()->GetEntryCount(), players + 2);
}

TEST_F(PlayerBlocksTest, MalformedBlocksRegisterNothing) {
  const size_t players = pdm()->GetEntryCount();
  const size_t onlineIds = ids()->GetRegistrySize();
  // The cut cases below take 68 of the live block's 69 bytes and 60 of the link block's 61, so
  // just the last byte is missing in both.
  Bytes live = blocktest::LiveBlock(0x700, 5, "Half", 1);
  Bytes link = blocktest::LinkBlock(0x701, 5, "Half");
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", Bytes()},
      {"type 0", Bytes().U8(0).U32(0x7F000001)},
      {"type 1", Bytes().U8(1).Fill(68)},
      {"type 4", Bytes().U8(4).Fill(68)},
      {"type 2 cut", Bytes().Raw(live.data.data(), 68)},
      {"type 3 with 59 bytes", Bytes().Raw(link.data.data(), 60)},
      {"type 2 user id 0", blocktest::LiveBlock(0, 5, "Zero", 1)},
      {"type 3 user id 0", blocktest::LinkBlock(0, 5, "Zero")},
  };
  // Type 0 can be written, as the layout test shows, but reading such a block gives no handle.
  for (const Case& c : cases) {
    tl_uint32 left = 0;
    WLRefHandle handle = ReadBlock(c.bytes, &left);
    EXPECT_FALSE(handle.IsValid()) << c.what;
    // Only the cut type-3 case is 60 bytes long. Its type byte is consumed and the remaining 59
    // stay in the stream.
    if (c.bytes.data.size() == 60) {
      EXPECT_EQ(left, 59u) << c.what;  // nothing of the short body read
    }
  }
  EXPECT_EQ(pdm()->GetEntryCount(), players);
  // The id registry is checked too: a refused block must not leave an online id behind without a
  // player.
  EXPECT_EQ(ids()->GetRegistrySize(), onlineIds);
}

TEST_F(PlayerBlocksTest, TheRegistryIsCapped) {
  // Holding the handles keeps earlier entries from being reused. The loop would stop 4 past the
  // limit, so a missing cap shows up as a wrong count and not as an endless loop.
  std::vector<WLRefHandle> held;
  for (tl_uint32 i = 0; held.size() < TLWLD::PlayerDataManager::kRegistryLimit + 4; ++i) {
    // The card is cut to one byte and repeats from i = 256 on, but user id and session id differ
    // for each i, so no block matches an earlier player.
    WLRefHandle h = ReadBlock(blocktest::LiveBlock(0x10000 + i, static_cast<tl_uint8>(i), "p", i + 1));
    if (!h.IsValid()) break;
    held.push_back(h);
  }
  EXPECT_EQ(held.size(), TLWLD::PlayerDataManager::kRegistryLimit);
  // Releasing one handle is enough, with no prune in between. The next block shares card 1 with
  // the entry made at i = 1, but that one has session 2 and not 99, so a new place is needed.
  held.pop_back();  // one no longer held: its place is reused
  EXPECT_TRUE(ReadBlock(blocktest::LiveBlock(0x20000, 1, "q", 99)).IsValid());
}

TEST_F(PlayerBlocksTest, TheLiveClassIsRegisteredForTheCore) {
  EXPECT_EQ(TLWLD::GetLivePlayerDataClass(), TLRF::TLGetRuntimeClassOf<Xbox360LivePlayerData>());
  tl_uint8 info[60] = {};
  info[0] = 0x77;
  // The address record begins at byte 8, behind the session id, so its byte 15 is index 23 of the
  // session information.
  info[8 + 15] = 3;  // card address byte
  WLOnlineIdDataRef id = Id(0x3030, "Core");
  TLWLD::LivePlayerDataDescription description(id.Get(), info);
  WLRefHandle handle;
  pdm()->FindOrCreate(handle, description);
  ASSERT_TRUE(handle.IsValid());
  EXPECT_EQ(handle.GetReferent()->GetPlatformUserId(), 0x3030u);
  tl_uint8 back[60];
  ASSERT_TRUE(handle.GetReferent()->GetSessionInformation(back, 60));
  // All 60 bytes must come back unchanged, the key included, even though the debug text leaves the
  // key out.
  EXPECT_EQ(std::memcmp(back, info, 60), 0);
}

}  // namespace wl_player_blocks_test

namespace {

// Players known only by their IPv4 addresses (peers that connected before they said who
// they are) are distinct unless the addresses agree.
TEST(PlayerAddressOnlyTest, PlayersKnownByTheirAddressesAreEqualOnlyAtTheSameAddress) {
  // No manager is started, since comparing needs nothing but the objects. None of the three has an
  // online id, and that shared lack must not make them equal.
  TLWLD::Xbox360LivePlayerData a, b, c;
  a.SetAddress(0x7F000005u);
  b.SetAddress(0x7F000006u);
  c.SetAddress(0x7F000005u);
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_FALSE(b.IsEqual(&a));
  EXPECT_TRUE(a.IsEqual(&c));
}

}  // namespace
