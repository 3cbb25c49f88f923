// Summon signs and the two broadcast databases: online entry ids, the sign rules (levels,
// places, mask, rate limits), the summon-sign database (records, copies, republishing,
// candidates, forwarding, summon requests and refusals, going offline), invitations and
// event-interference ids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/SosSignRules.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetEntryId.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetSosDb.h"

namespace NS_ZARN {
namespace {

// ---- entry ids

TLDateTime g_entryTime;
// The fixed clock hands this out as its second result. It ends up as bit 31 of an id's d word and
// as the leading 0 or 1 of the text form.
bool g_entryNet = false;
// Stands in for the real clock wherever an id generator asks for the time. It copies the two
// globals, so a test must set them before calling Next; changing them afterwards matters only to a
// generator that has not yet read its clock.
void EntryFixedClock(TLDateTime* time, bool* net) {
  *time = g_entryTime;
  *net = g_entryNet;
}

TLDateTime EntryAt(tl_int32 y, tl_int32 mo, tl_int32 d, tl_int32 h, tl_int32 mi, tl_int32 s) {
  TLDateTime t;
  t.Set(y, mo, d, 0, h, mi, s, 0, false, false);
  return t;
}

// Gives the id as flag, date, time and counter joined by underscores. The result is a std::string
// so that EXPECT_EQ compares characters and not the address of the local buffer.
std::string EntryText(const ZarnNetEntryId& id) {
  char out[kEntryIdTextSize];
  FormatEntryId(id, out);
  return out;
}

// A generator takes its time from the clock once, on the first Next, and later ids differ only in
// the counter. 28 November 2014, 09:05:07 becomes 141128_090507 with counter 0, and the next id
// keeps that stamp with counter 1, although the clock has moved to 2020 by then.
TEST(EntryIds, FirstIdPacksTheTimeAndLaterOnesCount) {
  g_entryTime = EntryAt(2014, 11, 28, 9, 5, 7);
  g_entryNet = false;
  ZarnNetEntryIdGenerator gen;
  const ZarnNetEntryId first = gen.Next(&EntryFixedClock);
  EXPECT_EQ(EntryText(first), "0_141128_090507_00000000");
  g_entryTime = EntryAt(2020, 1, 1, 0, 0, 0);  // read once per run only
  const ZarnNetEntryId second = gen.Next(&EntryFixedClock);
  EXPECT_EQ(EntryText(second), "0_141128_090507_00000001");
  // The counter sits in the low bits of c, so a step of one id is a step of one in c, while d,
  // which holds the coarser time fields, stays as it was.
  EXPECT_EQ(second.c - first.c, 1u);
  EXPECT_EQ(second.d, first.d);
  g_entryTime = EntryAt(2014, 11, 28, 23, 59, 58);
  g_entryNet = true;
  // A fresh generator is needed here, because the first one keeps the start time it has already
  // read and would ignore the new clock values.
  ZarnNetEntryIdGenerator utc;
  EXPECT_EQ(EntryText(utc.Next(&EntryFixedClock)), "1_141128_235958_00000000");
}

// The year is stored as an offset from 2000 held between 0 and 99: 2042 gives 42, 2150 is cut to
// 99 and 1999 is raised to 0. The second half follows the seconds field across the boundary
// between d and c.
TEST(EntryIds, YearsClampAndTheCounterCarriesIntoD) {
  struct Case {
    tl_int32 year;
    tl_uint32 packed;
  } cases[] = {{2100, 99}, {2150, 99}, {1999, 0}, {2000, 0}, {2042, 42}};
  for (const Case& c : cases) {
    // Seven bits from bit 24 upward hold the year offset, enough for 99. The mask drops bit 31,
    // which belongs to the flag and not to the year.
    const ZarnNetEntryId id = PackEntryId(EntryAt(c.year, 3, 4, 5, 6, 7), false);
    EXPECT_EQ((id.d >> 24) & 0x7F, c.packed) << c.year;
  }
  // Seconds split across both words: 59 = 14 << 2 | 3.
  const ZarnNetEntryId id = PackEntryId(EntryAt(2014, 1, 1, 0, 0, 59), true);
  // In binary 59 is 111011. The upper four bits, 1110, form the low end of d, and the remaining 11
  // becomes the top two bits of c, above the counter.
  EXPECT_EQ(id.d & 0xF, 14u);
  EXPECT_EQ(id.c >> 30, 3u);
  EXPECT_EQ(id.d >> 31, 1u);
  // AsValue puts c in the upper half, so comparing two such values does not order them by time:
  // the low seconds bits and the counter weigh more than the date.
  EXPECT_EQ(id.AsValue(), (static_cast<tl_uint64>(id.c) << 32) | id.d);
}

// ---- rules

TEST(SosRules, LevelRules) {
  // Each row gives a sign type, the player's own level, the level on the sign and the expected
  // answer. The rows stand in pairs around a limit: for type 0 and a sign of level 40, levels 26
  // and 54 pass while 25 and 55 fail.
  struct Case {
    tl_int32 type, my, sign;
    bool ok;
  } cases[] = {
      {0, 26, 40, true},   {0, 54, 40, true},   {0, 25, 40, false},  {0, 55, 40, false},  // rule 0
      {1, 36, 40, true},   {1, 35, 40, false},                                            // rule 1
      {2, 26, 40, true},   {2, 25, 40, false},                                            // rule 2
      {7, 40, 26, true},   {7, 40, 54, true},   {7, 40, 55, false},                       // rule 3
      {9, 54, 40, true},   {9, 55, 40, false},  {9, -18, 40, true}, {9, -19, 40, false},  // rule 4
      {12, 50, 51, false}, {12, 101, 200, true}, {12, 120, 101, true}, {12, 201, 200, false},  // rule 5
      {3, 40, 40, false},                                                                   // rule 6
  };
  for (const Case& c : cases) {
    // The fourth argument is the answer for types whose rule does not look at levels. With false
    // here, type 3 is refused even though both levels are 40.
    EXPECT_EQ(SosCheckLevel(c.type, c.my, c.sign, false), c.ok) << c.type << " " << c.my << " " << c.sign;
  }
  // Levels 1 and 500 are far apart on purpose: a true result can come only from the default, not
  // from any level range.
  EXPECT_TRUE(SosCheckLevel(3, 1, 500, true));    // rule 6 answers the default
  // Sign types run from 0 to 18. Type 19 is refused, and looking up its description gives null, so
  // callers of GetSosSignType have to check for that.
  EXPECT_FALSE(SosCheckLevel(19, 40, 40, false));  // no such type
  EXPECT_EQ(GetSosSignType(19), nullptr);
  // For type 0 the second argument selects the effect, 118 for 3 and 100 for 1. Type 1 with 0
  // answers -1 in place of an effect id.
  EXPECT_EQ(SosSignEffect(0, 3), 118);
  EXPECT_EQ(SosSignEffect(0, 1), 100);
  EXPECT_EQ(SosSignEffect(7, 0), 104);
  EXPECT_EQ(SosSignEffect(1, 0), -1);
}

// A slot table is a snapshot of the situation it was built from. After every change to the
// situation the test builds it again, since an older table would go on showing the former states.
TEST(SosRules, SlotsOpenByTheSituationAndSummonsTakeThem) {
  SosSituation s;
  // The mask has one bit per sign type, and 0x7FFFF keeps the 19 bits of types 0 to 18. What
  // remains is 0x80, bit 7, the invitation type.
  EXPECT_EQ(SosKindMask(BuildSosSlotTable(s)) & 0x7FFFF, 0x80u);  // nothing open: invitations only
  s.available = true;
  SosSlotTable t = BuildSosSlotTable(s);
  EXPECT_TRUE(t.IsOpen(0) && t.IsOpen(1) && t.IsOpen(2));
  EXPECT_TRUE(IsSosKindVisible(t, 0));
  EXPECT_TRUE(IsSosKindVisible(t, 10));
  const tl_uint32 mask = SosKindMask(t);
  EXPECT_TRUE(mask & 1u);
  EXPECT_FALSE(mask & (1u << 3));  // mode-1 signs never come from the database
  EXPECT_FALSE(mask & (1u << 4));
  // One white summoned and one pending take both summon places.
  s.typeCount[0] = 2;
  // A count of two for type 0 takes slots 0 and 1 but leaves slot 2 alone. White signs therefore
  // disappear from both the visibility check and the mask, while type 1 can still be seen.
  t = BuildSosSlotTable(s);
  EXPECT_EQ(t.state[0], kSosSlotTaken);
  EXPECT_EQ(t.state[1], kSosSlotTaken);
  EXPECT_FALSE(IsSosKindVisible(t, 0));
  EXPECT_FALSE(SosKindMask(t) & 1u);
  EXPECT_TRUE(IsSosKindVisible(t, 1));
  // A guest sees nothing, not even invitations.
  s.guest = true;
  // The situation is still marked available and still holds its counts, so this shows that being a
  // guest outranks them: even bit 7, set when nothing else was open, is cleared.
  t = BuildSosSlotTable(s);
  EXPECT_FALSE(IsSosKindVisible(t, 7));
  EXPECT_EQ(SosKindMask(t) & 0x7FFFF, 0u);
  // State 185 alone opens the invasion places.
  SosSituation invader;
  invader.available = true;
  invader.states[kSosState185] = true;
  t = BuildSosSlotTable(invader);
  // The state opens slots 2, 3 and 4 but not slot 0, so a world opened for invasion in this way
  // does not offer the white places as well.
  EXPECT_TRUE(t.IsOpen(2) && t.IsOpen(3) && t.IsOpen(4));
  EXPECT_FALSE(t.IsOpen(0));
  invader.typeCount[6] = 2;
  // Two members of type 6 fill slots 4 and 3 and leave slot 2 free. As long as one of the slots a
  // type can use is open, its signs stay visible.
  t = BuildSosSlotTable(invader);
  EXPECT_EQ(t.state[4], kSosSlotTaken);
  EXPECT_EQ(t.state[3], kSosSlotTaken);
  EXPECT_TRUE(IsSosKindVisible(t, 6));  // slot 2 still open
  // Arena places: 211 opens 7-9; type 13 sees them, 16 does not.
  SosSituation arena;
  arena.available = true;
  arena.states[kSosState211] = true;
  t = BuildSosSlotTable(arena);
  EXPECT_TRUE(IsSosKindVisible(t, 13));
  EXPECT_TRUE(IsSosKindVisible(t, 15));
  EXPECT_FALSE(IsSosKindVisible(t, 16));
  EXPECT_FALSE(IsSosKindVisible(t, 18));
}

// Two timers follow each other. While the limit timer runs, the type is refused; once it ends, the
// type is allowed again but keeps its level until the cool-down timer has also run out, and that
// one stands still while a member of the type is present.
TEST(SosRules, RateLimitThenCoolDownOnlyWhileNoMemberIsPresent) {
  SosRateLimits limits;
  bool present[kSosSignTypeCount] = {};
  for (int i = 0; i < 3; ++i) limits.Raise(11);  // three completed bounty summons
  EXPECT_EQ(limits.Level(11), 3);
  EXPECT_EQ(limits.Level(1), 0);
  // Three raises bring type 11 to level 3, with a limit of 1200 seconds and a cool-down of 480.
  // Other types keep their own level, so type 1 stays at 0 and is not refused.
  EXPECT_FLOAT_EQ(limits.LimitTimer(11), 20 * 60.0f);
  EXPECT_FLOAT_EQ(limits.CoolDownTimer(11), 8 * 60.0f);
  EXPECT_TRUE(limits.Refuses(11));
  EXPECT_FALSE(limits.Refuses(1));
  limits.Update(20 * 60.0f - 1.0f, present);
  EXPECT_TRUE(limits.Refuses(11));
  // The last second completes the 1200. The level is still 3 although far more than 480 seconds
  // have passed, which shows that the cool-down did not run alongside the limit.
  limits.Update(1.0f, present);
  EXPECT_FALSE(limits.Refuses(11));
  EXPECT_EQ(limits.Level(11), 3);
  // A bounty member holds the cool-down.
  present[11] = true;
  // Ten minutes would outlast the eight-minute cool-down, so a level still at 3 means the timer
  // was held and not merely slow.
  limits.Update(10 * 60.0f, present);
  EXPECT_EQ(limits.Level(11), 3);
  present[11] = false;
  limits.Update(8 * 60.0f - 1.0f, present);
  EXPECT_EQ(limits.Level(11), 3);
  // After 479 seconds this one ends the cool-down. The level drops from 3 straight to 0 and does
  // not step down through 2 and 1.
  limits.Update(1.0f, present);
  EXPECT_EQ(limits.Level(11), 0);
  // The level stops at 10 with the longest limit.
  for (int i = 0; i < 12; ++i) limits.RaiseType(7);
  // Twelve raises stop at level 10, and the limit timer then stands at 1800 seconds.
  EXPECT_EQ(limits.Level(7), 10);
  EXPECT_FLOAT_EQ(limits.LimitTimer(7), 30 * 60.0f);
  limits.Clear();
  EXPECT_EQ(limits.Level(7), 0);
}

// ---- the summon-sign database

class SosQuietSurveillance : public ZarnNetSurveillance {
 public:
  // Together with the answers below this describes a player who is signed in and online, so
  // nothing from this side takes a database offline. A test that wants to go offline removes the
  // connector instead.
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// Notes which players a connection was asked for and answers yes, but connects nobody. Peers in
// these tests exist only where a SosPeer is built by hand.
class SosFakeConnector : public ZarnNetSosConnector {
 public:
  bool RequestSosConnection(const tl_uint8 id[16]) override {
    // An online id is 16 raw bytes that may hold zeros and need not end in one, so the length is
    // given explicitly; a plain C string would stop at the first zero.
    requested.push_back(std::string(reinterpret_cast<const char*>(id), 16));
    return true;
  }
  std::vector<std::string> requested;
};

// Copies at most 16 units and fills the rest of the 17 with zeros, so the result is terminated
// even for a longer name and keeps nothing of an earlier one. "Zed" gives three letters and
// fourteen zeros.
void CopyName16(tl_wchar out[17], const char16_t* in) {
  tl_int32 i = 0;
  for (; in[i] && i < 16; ++i) out[i] = in[i];
  for (; i < 17; ++i) out[i] = 0;
}

// Builds an id from one letter, an 'x' and fourteen zeros. Read as text, the id for 'A' is "Ax",
// which is the name that the summon, party and notice checks further down rely on.
void SosName(tl_uint8 out[16], char c) {
  std::memset(out, 0, 16);
  out[0] = static_cast<tl_uint8>(c);
  out[1] = 'x';
}

// A connected player as the database sees one: an interface with a send queue the test can empty
// and a receive side it can fill. With zero credits, summon requests, refusals and invitations
// still go out; the forwarding test gives its peers one credit each.
struct SosPeer {
  SosPeer(ZarnNetDb* db, char id, tl_int32 credits) : face(&own, &remote, db, 5.0f, 3, credits) {
    // The remote id is written before Attach, so the database meets a peer that already has its
    // name. Databases compare that name with sign owners, blocked players and the targets of
    // summon requests.
    SosName(remote.onlineId, id);
    face.Attach();
  }
  // Frees whatever the test left in the send queue. Peers are locals of the test body, so they end
  // before TearDown destroys the manager and the database they are attached to.
  ~SosPeer() {
    for (ZarnNetDbPacket* p : Sent()) DeleteDbPacket(p);
  }
  // Empties the send queue until TakeSend returns null. The packets then belong to the caller, who
  // must pass each one to DeleteDbPacket; the next call returns only what was queued since.
  std::vector<ZarnNetDbPacket*> Sent() {
    std::vector<ZarnNetDbPacket*> out;
    while (ZarnNetDbPacket* p = face.TakeSend()) out.push_back(p);
    return out;
  }
  // For tests that need only the number of packets: it frees them at once, which also clears the
  // queue for the next check.
  size_t Drain() {
    std::vector<ZarnNetDbPacket*> sent = Sent();
    for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
    return sent.size();
  }
  // Queues a packet made from a copy of the payload, so a temporary vector may be passed. The
  // database does not look at it until ProcessAllReceived or its next Update, and several packets
  // can therefore wait and be handled together.
  void Receive(tl_uint8 type, const std::vector<tl_uint8>& payload) {
    face.Deliver(MakeDbPacket(type, payload.data(), static_cast<tl_uint16>(payload.size())));
  }
  ZarnNetConnectNodeInfo own;
  ZarnNetConnectNodeInfo remote;
  ZarnNetCreditDbIf face;
};

// Describes a sign by its fields and writes its 124-byte wire form. The defaults make a sign of
// owner 'A' with serial 7/1 that the fixture's level-40 player can see, so a test names only the
// fields it wants to differ.
struct SosSignBytes {
  char owner = 'A';
  tl_uint32 high = 7, low = 1;
  tl_float32 x = 1.0f, angle = 0.5f;
  tl_int32 region = 1000, level = 40;
  tl_uint8 type = 0, generation = 0, lifetime = 30, tickets = 6;
  std::vector<tl_uint8> Build() const {
    // Bytes that no field below writes stay zero. Among them are the first 64 and the two
    // remaining position coordinates after x, so a sign's distance from the origin is simply x.
    std::vector<tl_uint8> b(124, 0);
    SosName(b.data() + 64, owner);
    NetPutU32(b.data() + 80, high);
    NetPutU32(b.data() + 84, low);
    // The same map id the fixture gives the player; a different one would change which signs
    // become candidates.
    NetPutU32(b.data() + 88, 0x0A000000);
    NetPutF32(b.data() + 92, x);
    NetPutF32(b.data() + 104, angle);
    NetPutU32(b.data() + 108, static_cast<tl_uint32>(region));
    // The level travels as 16 bits although the struct holds 32, so a test value has to fit into a
    // signed 16-bit number.
    NetPutI16(b.data() + 112, static_cast<tl_int16>(level));
    b[118] = type;
    b[119] = generation;
    b[120] = lifetime;
    b[121] = tickets;
    return b;
  }
};

class SosDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is a single instance made by Create and ended by Destroy, so each test starts
    // with empty databases. It is given the address of a fixture member, which outlives it because
    // TearDown destroys the manager first.
    manager = ZarnNetManImp::Create(7, &surveillance);
    // The player's own id. Signs received under it are refused, and outgoing invitations carry it,
    // so no test peer uses the letter 'L'.
    SosName(manager->ownNetId, 'L');
    db = dynamic_cast<ZarnNetSosDb*>(manager->GetDb(2));
    ASSERT_NE(db, nullptr);
    // Having a connector is what makes the database count as online. Setting it to null later is
    // how a test goes offline.
    db->SetConnector(&connector);
    db->SetBlockList(&blocks);
    PlaceMe(40);
  }
  void TearDown() override { ZarnNetManImp::Destroy(); }
  // Puts the player on the map of the default sign, in region 1001 next to the sign's 1000, with
  // character type 0. Type 1 would hide all signs but invitations.
  void PlaceMe(tl_int32 level) {
    manager->current.mapUid = 0x0A000000;
    manager->current.regionId = 1001;
    manager->current.chrType = 0;
    manager->current.level = level;
  }
  // Makes a record directly, without the checks a received packet goes through. It lives in the
  // net heap because AddSign takes it over: the tests do not free it, even when it is merged into
  // a record already stored. Owner and high serial are fixed, so equal low serials mean copies of
  // one sign.
  ZarnNetSosDbItem* Item(tl_float32 lifetime, tl_uint8 tickets, tl_uint8 generation, tl_uint32 low = 1) {
    ZarnNetSosDbItem* item = new (alignof(ZarnNetSosDbItem), GetNetHeap()) ZarnNetSosDbItem();
    SosName(item->ownerName, 'A');
    item->serialHigh = 7;
    item->serialLow = low;
    item->lifetime = lifetime;
    item->tickets = tickets;
    item->generation = generation;
    return item;
  }
  SosQuietSurveillance surveillance;
  SosFakeConnector connector;
  ZarnBlockPlayerList blocks;
  ZarnNetManImp* manager = nullptr;
  ZarnNetSosDb* db = nullptr;
};

TEST_F(SosDbTest, ReceivedCopiesAreCheckedBeforeTheyAreStored) {
  SosPeer peer(db, 'B', 0);
  struct Case {
    const char* what;
    SosSignBytes sign;
    tl_uint16 size;
    bool stored;
  } cases[] = {
      {"valid", {}, 124, true},
      {"lifetime 31", {.lifetime = 31}, 124, false},
      {"short", {}, 123, false},
      {"type 19", {.type = 19}, 124, false},
      {"13 tickets", {.tickets = 13}, 124, false},
      {"own name", {.owner = 'L'}, 124, false},
  };
  // Build produces 124 bytes, and the resize is what makes the "short" case. Only
  // ProcessAllReceived is called, without Update, so ageing cannot change the count between the
  // two readings.
  for (const Case& c : cases) {
    std::vector<tl_uint8> b = c.sign.Build();
    b.resize(c.size);
    const tl_int32 before = db->GetSignCount();
    peer.Receive(0, b);
    db->ProcessAllReceived();
    EXPECT_EQ(db->GetSignCount() - before, c.stored ? 1 : 0) << c.what;
  }
  // Each bad number is tried once as a coordinate and once as the angle. The serials 98 and 99
  // differ from the stored sign's 1, so a wrongly accepted packet would add a record and show in
  // the count instead of merging unnoticed.
  for (tl_float32 bad : {5000.5f, std::numeric_limits<tl_float32>::quiet_NaN(), INFINITY}) {
    SosSignBytes s;
    s.x = bad;
    s.low = 99;
    peer.Receive(0, s.Build());
    SosSignBytes a;
    a.angle = bad;
    a.low = 98;
    peer.Receive(0, a.Build());
  }
  // Taken after the six packets were delivered but before they are processed. Delivery only queues
  // them, so this is still the count without them.
  const tl_int32 before = db->GetSignCount();
  db->ProcessAllReceived();
  EXPECT_EQ(db->GetSignCount(), before);
}

TEST_F(SosDbTest, CopiesMergeAndNewerSerialsWin) {
  ZarnNetSosDbItem* stored = db->AddSign(Item(20.0f, 200, 3));
  ASSERT_NE(stored, nullptr);
  // Same generation: tickets add (up to 255) and the shorter lifetime stays.
  EXPECT_EQ(db->AddSign(Item(10.0f, 100, 3)), stored);
  // 200 and 100 tickets would make 300, which is held at 255 because the count is a byte. AddSign
  // returned the stored record, so the pointers in this test stay usable after a merge.
  EXPECT_EQ(stored->tickets, 255);
  EXPECT_FLOAT_EQ(stored->lifetime, 10.0f);
  EXPECT_EQ(db->GetSignCount(), 1);
  // Another generation replaces only with a longer lifetime.
  db->AddSign(Item(5.0f, 1, 4));
  EXPECT_EQ(stored->generation, 3);
  db->AddSign(Item(25.0f, 4, 4));
  EXPECT_EQ(stored->generation, 4);
  EXPECT_EQ(stored->tickets, 4);
  EXPECT_FLOAT_EQ(stored->lifetime, 25.0f);
  // A newer serial of the same owner and type zeroes the older record, gone at the next ageing.
  ZarnNetSosDbItem* newer = db->AddSign(Item(25.0f, 4, 0, 2));
  ASSERT_NE(newer, nullptr);
  // The older record is not removed inside AddSign, only emptied, so a pointer to it is valid
  // until the next Update. After that Update it must not be used.
  EXPECT_EQ(stored->tickets, 0);
  EXPECT_FLOAT_EQ(stored->lifetime, 0.0f);
  // An older one arriving late is stored dead.
  ZarnNetSosDbItem* older = db->AddSign(Item(25.0f, 4, 0, 0));
  ASSERT_NE(older, nullptr);
  // Low serial 0 is behind the 2 already known, so the late record starts without tickets. AddSign
  // still returns it and not null, so a non-null result does not mean the sign is live.
  EXPECT_EQ(older->tickets, 0);
  db->SetConnector(&connector);
  db->Update(0.1f);
  EXPECT_EQ(db->GetSignCount(), 1);
  EXPECT_EQ(db->GetSignAt(0), newer);
}

// The own sign is announced again every ten seconds, each time as the next generation with a full
// lifetime, so that other players' copies are renewed before their 30 seconds end.
TEST_F(SosDbTest, OwnSignIsRepublishedEveryTenSeconds) {
  ZarnNetSosRequestValues v;
  v.signType = 0;
  v.level = 40;
  ASSERT_TRUE(db->AddOwnRequest(v));
  ASSERT_EQ(db->GetOwnRequestCount(), 1);
  MySosRequest* request = db->GetOwnRequestAt(0);
  ASSERT_NE(request->item, nullptr);
  EXPECT_EQ(request->item->generation, 0);
  // The request keeps one ticket for itself, counted in held, so the sign starts with twelve in
  // all. That is also the most a received copy may carry: thirteen is refused.
  EXPECT_EQ(request->item->tickets, 11);  // one held by the request
  EXPECT_EQ(request->item->held, 1);
  EXPECT_TRUE(db->IsBusy());
  // 99 steps of 0.1 make 9.9 seconds, just short of the interval. The step after the loop is 0.11
  // so that rounding in the sum cannot leave the timer a hair below ten seconds.
  for (int i = 0; i < 99; ++i) db->Update(0.1f);
  EXPECT_EQ(request->item->generation, 0);
  db->Update(0.11f);
  EXPECT_EQ(request->item->generation, 1);
  EXPECT_NEAR(request->item->lifetime, 30.0f - 0.11f, 1e-4);  // republished at 30, then aged once
  // A new generation starts again from the same counts. If it were merged like a copy of the same
  // generation, the tickets would add up and grow with each republishing.
  EXPECT_EQ(request->item->tickets, 11);
  EXPECT_EQ(request->item->held, 1);
  EXPECT_EQ(db->GetSignCount(), 1);
  // Own signs never become candidates.
  EXPECT_EQ(db->GetCandidateCount(), 0);
  // A newer own sign of the same type withdraws the first.
  ASSERT_TRUE(db->AddOwnRequest(v));
  EXPECT_EQ(db->GetOwnRequestCount(), 1);
  // Only the address is compared. The first request has been withdrawn by now, so nothing may be
  // read through the old pointer.
  EXPECT_NE(db->GetOwnRequestAt(0), request);
}

TEST_F(SosDbTest, OwnSignSurvivesAPeerCopyWithANewerSerial) {
  ZarnNetSosRequestValues v;
  ASSERT_TRUE(db->AddOwnRequest(v));
  MySosRequest* request = db->GetOwnRequestAt(0);
  // A record in the own name with a larger serial (no peer packet can carry one; the
  // database itself must still keep its request's record alive).
  ZarnNetSosDbItem* rogue = Item(30.0f, 5, 0);
  std::memcpy(rogue->ownerName, manager->ownNetId, 16);
  rogue->serialHigh = 0xFFFFFFFFu;
  ASSERT_NE(db->AddSign(rogue), nullptr);
  // Forty seconds is longer than the 30-second lifetime, so the record can still be alive only if
  // it was also republished along the way, not merely spared at the start.
  for (int i = 0; i < 40; ++i) db->Update(1.0f);
  ASSERT_EQ(db->GetOwnRequestCount(), 1);
  ASSERT_NE(request->item, nullptr);
  EXPECT_GT(request->item->lifetime, 0.0f);
  EXPECT_EQ(request->item->held, 1);
}

TEST_F(SosDbTest, VisibleSignsBecomeCandidatesAndGoOfflineWithinTwoUpdates) {
  SosPeer peer(db, 'B', 0);
  peer.Receive(0, SosSignBytes{}.Build());
  // Changes both region and position, so that this sign lies neither in a region near the player's
  // nor close by.
  SosSignBytes far;
  far.owner = 'C';
  far.region = 2000;
  far.x = 100.0f;
  peer.Receive(0, far.Build());
  SosSignBytes lowLevel;
  lowLevel.owner = 'D';
  lowLevel.level = 80;
  peer.Receive(0, lowLevel.Build());
  // One Update handles the waiting packets, stores the signs and picks the candidates. All three
  // signs are kept as records, because a hidden one may still be passed on to other peers.
  db->Update(0.1f);
  ASSERT_EQ(db->GetSignCount(), 3);
  ASSERT_EQ(db->GetCandidateCount(), 1);  // the far and the level-80 signs stay hidden
  // The argument is a mask of sign types, here all of them. Each candidate is handed out once, so
  // a second call gives null until a new one appears.
  ZarnNetSosSignInfo* info = db->TakeNewSign(0xFFFFFFFFu);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ownerName[0], u'A');
  // -1 marks a sign put down by another player. A sign of a character of this world carries that
  // character's entity id in the same field.
  EXPECT_EQ(info->ownerEntityId, -1);
  EXPECT_EQ(db->TakeNewSign(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(db->TakeNewSign(0x2u), nullptr);
  const tl_int32 handle = info->handle;
  // A player of another character type sees only invitations.
  manager->current.chrType = 1;
  EXPECT_FALSE(db->IsSummonable(*db->GetSignAt(0)));
  manager->current.chrType = 0;
  ZarnNetSosRequestValues v;
  ASSERT_TRUE(db->AddOwnRequest(v));
  // The first Update without a connector ends the own request and reports the candidate's handle
  // as removed, which lets the holder of that handle take its sign away. The second clears the
  // candidates and the records that are left.
  db->SetConnector(nullptr);
  db->Update(0.1f);
  EXPECT_EQ(db->GetOwnRequestCount(), 0);
  EXPECT_EQ(db->TakeRemovedSign(), handle);
  db->Update(0.1f);
  EXPECT_EQ(db->GetCandidateCount(), 0);
  EXPECT_FALSE(db->IsBusy());
  EXPECT_EQ(db->GetSignCount(), 0);
}

TEST_F(SosDbTest, ForwardingSkipsThePeersOwnSignsAndWeighsNearOnes) {
  ZarnNetSosDbItem record;
  record.mapUid = 1;
  record.level = 40;
  ZarnNetConnectNodeInfo peer;
  peer.mapId = 1;
  peer.level = 40;
  EXPECT_EQ(ZarnNetSosDb::ForwardWeight(record, peer), 15);
  // Both positions were equal before and gave 15. Twenty units away the squared distance is 400,
  // under 30 squared (900), which still earns 9.
  record.position[0] = 20.0f;  // 400: within 30 only
  EXPECT_EQ(ZarnNetSosDb::ForwardWeight(record, peer), 9);
  record.mapUid = -1;
  // Without a common map closeness counts for nothing, but the weight is 1 and not 0, and matching
  // levels do not raise it.
  EXPECT_EQ(ZarnNetSosDb::ForwardWeight(record, peer), 1);

  // Both peers have one credit, so the missing packet for the first is due to its being the sign's
  // owner, not to a lack of credit.
  SosPeer owner(db, 'A', 1), other(db, 'B', 1);
  owner.Receive(0, SosSignBytes{}.Build());
  db->Update(0.1f);
  EXPECT_TRUE(owner.Drain() == 0u);
  std::vector<ZarnNetDbPacket*> sent = other.Sent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0]->size, 124);
  // Of the six tickets the candidate holds one; half the rest plus one go.
  EXPECT_EQ(sent[0]->data[121], 5 / 2 + 1);
  // Traced through: six tickets arrive, the candidate takes one, and of the other five 5 / 2 + 1 =
  // 3 go with the copy. Two stay, so 1 + 3 + 2 still makes six.
  EXPECT_EQ(db->GetSignAt(0)->tickets, 2);
  for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
}

TEST_F(SosDbTest, SummonRequestsAreKeptOrRefused) {
  ZarnNetSosRequestValues v;
  ASSERT_TRUE(db->AddOwnRequest(v));
  MySosRequest* request = db->GetOwnRequestAt(0);
  SosPeer host(db, 'H', 0);
  // Sends a summon request naming an own sign: high serial at 0, low serial at 4, the length of
  // the data at 12 and the data from 16 on. Length and packet size are given separately so that a
  // test can make them disagree. The high half is the id's d word, the low half its c word.
  auto summon = [&](tl_uint32 high, tl_uint32 low, tl_uint32 n, tl_uint32 size) {
    std::vector<tl_uint8> b(size, 0x5A);
    NetPutU32(b.data(), high);
    NetPutU32(b.data() + 4, low);
    NetPutU32(b.data() + 12, n);
    host.Receive(1, b);
    db->ProcessAllReceived();
  };
  // Returns the reason from a single 12-byte refusal, or -1 when nothing of that form was sent. A
  // dropped request and an accepted one both give -1, so the test also looks at summonData to tell
  // them apart.
  auto reason = [&]() -> tl_int32 {
    std::vector<ZarnNetDbPacket*> sent = host.Sent();
    tl_int32 r = sent.size() == 1 && sent[0]->type == 2 && sent[0]->size == 12 ? NetGetU32(sent[0]->data + 8) : -1;
    for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
    return r;
  };
  // A low serial one too high matches no own request, which is answered with reason 3 and not
  // passed over in silence.
  summon(request->serial.d, request->serial.c + 1, 4, 20);
  EXPECT_EQ(reason(), 3);
  summon(request->serial.d, request->serial.c, 600, 616);  // oversize: dropped
  EXPECT_EQ(reason(), -1);
  // The data would run to byte 24 of a 20-byte packet, so believing the length would read past its
  // end.
  summon(request->serial.d, request->serial.c, 8, 20);  // 16 + n beyond the packet: dropped
  EXPECT_EQ(reason(), -1);
  EXPECT_EQ(request->summonData, nullptr);
  tl_wchar hostName[17] = {};
  ZarnNetManImp::NetIdToWide(host.remote.onlineId, hostName);
  // The block list holds wide names, while a peer has a 16-byte id, hence the conversion first. A
  // blocked host gets reason 2 even though the serial is right.
  blocks.Add(hostName);
  summon(request->serial.d, request->serial.c, 4, 20);
  EXPECT_EQ(reason(), 2);
  blocks.Clear();
  summon(request->serial.d, request->serial.c, 4, 20);
  EXPECT_EQ(reason(), -1);  // kept: no answer
  ASSERT_NE(request->summonData, nullptr);
  EXPECT_EQ(request->summonLength, 4);
  EXPECT_EQ(db->FindAnsweredRequest(), request);
  // Keeping the request also asks for a connection to the host, once, and already while the packet
  // is processed.
  ASSERT_EQ(connector.requested.size(), 1u);
  EXPECT_EQ(connector.requested[0][0], 'H');
  // The same valid request again: the sign already holds one summon, so this one is refused with
  // reason 1 and the first stays in place.
  summon(request->serial.d, request->serial.c, 4, 20);
  EXPECT_EQ(reason(), 1);
}

TEST_F(SosDbTest, ARefusalFlagsTheSignAndTheRequesterRetries) {
  SosPeer owner(db, 'A', 0);
  owner.Receive(0, SosSignBytes{}.Build());
  db->Update(0.1f);
  ZarnNetSosSignInfo* info = db->TakeNewSign(0xFFFFFFFFu);
  ASSERT_NE(info, nullptr);
  const tl_uint8 data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Only queues the request. The next Update puts it on the interface of the peer who owns the
  // sign.
  db->RequestSummon(info->handle, data, 8);
  db->Update(0.1f);
  std::vector<ZarnNetDbPacket*> sent = owner.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->type, 1);
  ASSERT_EQ(sent[0]->size, 24);
  EXPECT_EQ(NetGetU32(sent[0]->data + 12), 8u);
  // The data starts at byte 16, so its eighth and last byte lies at 23. Together with the total of
  // 24 this shows that nothing was cut off or added.
  EXPECT_EQ(sent[0]->data[23], 8);
  for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
  // Once the request is on the owner's interface the database stops tracking it as outgoing. The
  // sign is not yet marked as answered; only the owner's reply does that.
  EXPECT_EQ(db->GetOutgoingCount(), 0);
  EXPECT_EQ(connector.requested.size(), 1u);
  EXPECT_FALSE(db->IsSignAnswered(info->handle));
  std::vector<tl_uint8> refusal(12, 0);
  // A refusal names the sign by its serial, here the default 7/1, and ends with the reason.
  NetPutU32(refusal.data(), 7);
  NetPutU32(refusal.data() + 4, 1);
  NetPutU32(refusal.data() + 8, 2);
  owner.Receive(2, refusal);
  refusal.resize(11);
  db->ProcessAllReceived();
  EXPECT_TRUE(db->IsSignAnswered(info->handle));
  // A request for a sign whose owner is not connected runs out of tries.
  db->RequestSummon(12345, data, 8);
  for (int i = 0; i < 5; ++i) db->Update(3.0f);
  EXPECT_EQ(db->GetOutgoingCount(), 0);
}

// ---- invitations

class FakeInvitationWorld : public ZarnNetInvitationLinks {
 public:
  // Hands out handles from 1 upward and counts the calls, so a test can tell a sign placed twice
  // from one placed once and kept.
  tl_int32 PlaceInvitationSign(const ZarnNetDazuInvitationDbItem&) override {
    ++placed;
    return nextHandle++;
  }
  void RemoveInvitationSign(tl_int32) override { ++removed; }
  void RaiseInvitationLimit() override { ++raised; }
  void ClearSignLimits() override { ++cleared; }
  bool IsInOwnWorld() override { return ownWorld; }
  tl_int32 GetPlayerMapUid() override { return 0x0A000000; }
  // Sender facts are filled in only when the test has switched qualifies on; otherwise the
  // database has nobody to send an invitation for.
  bool GetQualifyingSender(Sender& out) override {
    if (!qualifies) return false;
    out = sender;
    return true;
  }
  bool IsHosting() override { return hosting; }
  tl_int32 GetGameClearCount() override { return clears; }
  void SendTendency(tl_int32 v) override { sentTendency.push_back(v); }
  // The clear count starts at 1 because a first playthrough, with 0, suppresses the tendency and
  // would hide what the tests measure.
  tl_int32 placed = 0, removed = 0, raised = 0, cleared = 0, nextHandle = 1, clears = 1;
  bool ownWorld = true, qualifies = false, hosting = false;
  Sender sender;
  std::vector<tl_int32> sentTendency;
};

class InvitationTest : public SosDbTest {
 protected:
  void SetUp() override {
    // The base has to run first: it creates the manager from which the invitation database is then
    // fetched.
    SosDbTest::SetUp();
    SetInvitationLinks(&world);
    inv = dynamic_cast<ZarnNetDazuInvitationDb*>(manager->GetDb(14));
    ASSERT_NE(inv, nullptr);
    inv->SetBlockList(&blocks);
  }
  void TearDown() override {
    // The reverse of SetUp: the manager and its databases are destroyed while the links still
    // point to a living world, and only then are the links cleared.
    SosDbTest::TearDown();
    SetInvitationLinks(nullptr);
  }
  // The 44-byte wire form of an invitation: sender id at 0, map at 16, x at 20 and level at 40.
  // The level equals the player's, so the level rule passes unless a test overwrites those bytes.
  static std::vector<tl_uint8> Wire(char sender, tl_int32 map = 0x0A000000, tl_float32 x = 0.0f) {
    std::vector<tl_uint8> b(44, 0);
    SosName(b.data(), sender);
    NetPutU32(b.data() + 16, static_cast<tl_uint32>(map));
    NetPutF32(b.data() + 20, x);
    NetPutU32(b.data() + 40, 40);
    return b;
  }
  FakeInvitationWorld world;
  ZarnNetDazuInvitationDb* inv = nullptr;
};

TEST_F(InvitationTest, FiveOfSixAreShownOnePerUpdate) {
  for (char c = 'a'; c < 'a' + 6; ++c) inv->AddInvitation(Wire(c).data());
  ASSERT_EQ(inv->GetInvitationCount(), 6);
  // Update places at most one waiting invitation per call and stops at five. The sixth stays in
  // the list without a sign.
  for (tl_int32 n = 1; n <= 5; ++n) {
    inv->Update(0.1f);
    EXPECT_EQ(inv->GetPlacedCount(), n);
  }
  inv->Update(0.1f);
  EXPECT_EQ(inv->GetPlacedCount(), 5);
  EXPECT_EQ(world.placed, 5);
  EXPECT_EQ(inv->GetTendency(), 50);
  // First playthrough: no tendency whatever is shown.
  world.clears = 0;
  inv->Update(0.1f);
  EXPECT_EQ(inv->GetTendency(), 0);
  // The invitations all run out after 60 s.
  inv->Update(61.0f);
  EXPECT_EQ(inv->GetInvitationCount(), 0);
  // All six records go but only five removals are counted, since the sixth never had a sign to
  // take away.
  EXPECT_EQ(world.removed, 5);
}

TEST_F(InvitationTest, TheSeventeenthPushesOutTheOldestAndBadOnesChangeNothing) {
  for (char c = 'a'; c < 'a' + 16; ++c) inv->AddInvitation(Wire(c).data());
  inv->AddInvitation(Wire('z').data());
  // Senders 'a' to 'p' fill the 16 places. 'z' is added at the end and 'a' drops off the front,
  // which moves 'b' to index 0.
  ASSERT_EQ(inv->GetInvitationCount(), 16);
  EXPECT_EQ(inv->GetInvitationAt(0)->senderName[0], 'b');
  EXPECT_EQ(inv->GetInvitationAt(15)->senderName[0], 'z');
  inv->AddInvitation(Wire('y', 0, std::numeric_limits<tl_float32>::quiet_NaN()).data());
  // Sender 'c' already has an entry, at index 1. Its x still being 0 shows that the bad coordinate
  // is rejected before the existing record is touched.
  inv->AddInvitation(Wire('c', 0, 6000.0f).data());
  EXPECT_EQ(inv->GetInvitationCount(), 16);
  EXPECT_EQ(inv->GetInvitationAt(0)->senderName[0], 'b');
  EXPECT_FLOAT_EQ(inv->GetInvitationAt(1)->position[0], 0.0f);
}

TEST_F(InvitationTest, ItemsValidityAndMaterialising) {
  ZarnNetDazuInvitationDbItem item;
  item.ReadWire(Wire('a').data());
  EXPECT_FALSE(item.IsInvalid());
  // Sixty seconds is the full lifetime, so 61 could not come from ordinary ageing and makes the
  // item invalid.
  item.lifetime = 61.0f;
  EXPECT_TRUE(item.IsInvalid());
  item.lifetime = 60.0f;
  item.SetMaterialized(true);
  // Asking for a state the item is already in does nothing. Without that rule a second sign would
  // be placed and the handle of the first lost.
  item.SetMaterialized(true);
  EXPECT_EQ(world.placed, 1);
  item.SetMaterialized(false);
  item.SetMaterialized(true);
  EXPECT_EQ(world.placed, 2);
  EXPECT_EQ(world.removed, 1);
  // A wire form goes back unchanged.
  tl_uint8 out[44];
  item.WriteWire(out);
  // The item has a sign in the world at this moment, yet the bytes equal the original, so that
  // state is not part of what is sent.
  EXPECT_EQ(std::memcmp(out, Wire('a').data(), 44), 0);
}

TEST_F(InvitationTest, StopsAndInvitationsFromPeers) {
  SosPeer a(inv, 'A', 0), b(inv, 'B', 0);
  const std::vector<tl_uint8> stop(4, 0);
  a.Receive(2, stop);
  a.Receive(2, stop);
  b.Receive(2, stop);
  a.Receive(2, std::vector<tl_uint8>(5, 0));  // wrong size
  inv->Update(0.1f);
  // Three stops of the right size arrived, two from A and one from B. A's second is ignored, so
  // one peer cannot push the limit up by repeating itself.
  EXPECT_EQ(world.raised, 2);  // one per peer per delivery interval
  // Lets the interval run out, after which a stop from A counts again.
  inv->Update(50.0f);
  a.Receive(2, stop);
  inv->Update(0.1f);
  EXPECT_EQ(world.raised, 3);
  a.Receive(1, Wire('A'));
  std::vector<tl_uint8> shortOne = Wire('B');
  shortOne.pop_back();
  b.Receive(1, shortOne);
  std::vector<tl_uint8> high = Wire('C');
  NetPutU32(high.data() + 40, 99);  // level rule rejects it
  b.Receive(1, high);
  inv->Update(0.1f);
  // Of the three, only A's invitation is stored. The others fail on size, 43 bytes instead of 44,
  // and on level, 99 against the player's 40.
  EXPECT_EQ(inv->GetInvitationCount(), 1);
}

TEST_F(InvitationTest, ADyingHostSendsOneStopPerPeer) {
  SosPeer a(inv, 'A', 0), b(inv, 'B', 0);
  world.qualifies = true;
  // Facts that let the player send invitations: alive, with the state flag set, in an accepted
  // region and at a level. The hp value is what the test changes later to act out death and
  // revival.
  world.sender.hp = 100;
  world.sender.stateFlag20 = true;
  world.sender.regionAccepted = true;
  world.sender.level = 40;
  // Just past the 50-second delivery interval, so exactly one invitation goes to each peer.
  inv->Update(50.1f);
  for (SosPeer* p : {&a, &b}) {
    std::vector<ZarnNetDbPacket*> sent = p->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->type, 1);
    EXPECT_EQ(sent[0]->size, 44);
    EXPECT_EQ(sent[0]->data[0], 'L');
    for (ZarnNetDbPacket* q : sent) DeleteDbPacket(q);
  }
  EXPECT_EQ(world.cleared, 1);
  world.hosting = true;
  world.sender.hp = 0;
  // Two updates with the host dead still give each peer a single packet of type 2, so the stop is
  // sent on dying and not for as long as the host is dead.
  inv->Update(0.1f);
  inv->Update(0.1f);
  for (SosPeer* p : {&a, &b}) {
    std::vector<ZarnNetDbPacket*> sent = p->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->type, 2);
    for (ZarnNetDbPacket* q : sent) DeleteDbPacket(q);
  }
  // Alive again: the stopped delivery waited at one second, so invitations resume a second
  // later and then every delivery interval.
  world.sender.hp = 50;
  inv->Update(0.5f);
  EXPECT_TRUE(a.Drain() == 0u);
  // 0.5 and 0.6 together pass the one-second wait. Counting from there, 49 seconds bring nothing,
  // and 1.5 more complete the next full interval.
  inv->Update(0.6f);
  EXPECT_EQ(a.Drain(), 1u);
  inv->Update(49.0f);
  EXPECT_TRUE(a.Drain() == 0u);
  inv->Update(1.5f);
  EXPECT_EQ(a.Drain(), 1u);
}

// ---- event interference

TEST_F(SosDbTest, EventIdsAreVisibleAfterOneAgeingAndGoneAfterTheSecond) {
  ZarnNetEventMeddleDb* events = dynamic_cast<ZarnNetEventMeddleDb*>(manager->GetDb(10));
  ASSERT_NE(events, nullptr);
  events->Broadcast(5);  // no peer: nothing queued anywhere
  SosPeer peer(events, 'B', 0);
  // The id travels with its lowest byte first: 0x3039 is 12345.
  const std::vector<tl_uint8> id = {0x39, 0x30, 0, 0};  // 12345
  peer.Receive(0, id);
  peer.Receive(0, id);
  peer.Receive(0, {1, 2, 3});
  EXPECT_FALSE(events->HasEvent(12345));
  // Ageing goes by calls and not by seconds, so a step of 0 is enough. The two equal ids are kept
  // as two items, and the three-byte packet is dropped.
  events->Update(0.0f);
  EXPECT_EQ(events->GetItemCount(), 2);
  EXPECT_TRUE(events->HasEvent(12345));
  EXPECT_FALSE(events->HasEvent(5));
  // The free function reaches the same database through the manager, which is how code without a
  // pointer to it can ask.
  EXPECT_TRUE(HasEventMeddle(12345));
  // The allow-list of the loaded scripts.
  const tl_int32 allowed[] = {7};
  events->SetAllowedEvents(allowed, 1);
  EXPECT_FALSE(events->HasEvent(12345));
  // Null with a count of 0 lifts the list again. Without this the check after the next Update
  // would fail for the wrong reason, hidden by the list and not aged away.
  events->SetAllowedEvents(nullptr, 0);
  events->Update(0.0f);
  EXPECT_FALSE(events->HasEvent(12345));
  EXPECT_EQ(events->GetItemCount(), 0);
  events->Broadcast(77);
  std::vector<ZarnNetDbPacket*> sent = peer.Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(NetGetU32(sent[0]->data), 77u);
  for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
}


}  // namespace
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace {

// ---- the summon-sign manager

class FakeSignWorld : public SosSignLinks {
 public:
  bool GetPlayer(SosPlayerFacts& out) override {
    out = player;
    return true;
  }
  bool HasEventManager() override { return true; }
  bool GetMultiplayerFlag() override { return multiplayer; }
  void GetParty(SosPartyView& out) override { out = party; }
  bool HasSession() override { return true; }
  tl_int32 GetSessionState() override { return state; }
  bool GetOnlineFlag() override { return true; }
  // Records the request even when it is refused, but moves to the host state only when allowed.
  // The manager sees that state at its next question and can go on with the summon.
  bool RequestHostSession(tl_int32 map, tl_float32 timeout) override {
    hosted.push_back(map);
    roomTimeout = timeout;
    if (allowHost) state = kSessionHost;
    return allowHost;
  }
  void RaiseRoomTimeout(tl_float32 atLeast) override { roomTimeout = roomTimeout < atLeast ? atLeast : roomTimeout; }
  // Writes three bytes without a terminator, or answers -1 when they do not fit. With the join
  // value and the summon key, four bytes each, they make the 11 bytes of data checked below.
  tl_int32 WriteSessionDescription(tl_uint8* out, tl_int32 capacity) override {
    if (capacity < 3) return -1;
    std::memcpy(out, "SES", 3);
    return 3;
  }
  bool JoinSession(const tl_uint8* d, tl_int32 size, tl_int32 code, tl_uint8 key) override {
    joined.push_back({std::string(reinterpret_cast<const char*>(d), static_cast<size_t>(size)), code, key});
    return true;
  }
  // The handle is the number of effects played so far, so the first is 1 and 0 is never returned
  // as a handle.
  tl_uint32 PlayEffect(tl_int32 id, const tl_float32*, tl_float32) override {
    effects.push_back(id);
    return static_cast<tl_uint32>(effects.size());
  }
  void StopEffect(tl_uint32) override { ++stopped; }
  void ShowNotice(const tl_wchar* name, tl_int32 id) override {
    notices.push_back(id);
    noticeName.assign(name, name + std::char_traits<tl_wchar>::length(name));
  }
  bool GetSignCharacter(tl_int32 entityId, SosNpcFacts& out) override {
    if (entityId != npcId) return false;
    out = npc;
    return true;
  }
  bool GetMapPoint(tl_int32 pointId, tl_float32 position[3], tl_float32& yaw) override {
    if (pointId != 2100) return false;
    position[0] = 7.0f, position[1] = 1.0f, position[2] = -3.0f;
    yaw = 1.5f;
    return true;
  }
  void SetSummonKey(tl_int32 entityId, tl_int32 key) override { keys.push_back({entityId, key}); }
  void AddPartyCharacter(tl_int32 entityId) override { partyAdded.push_back(entityId); }
  // Gives a fixed handle for the one known character and 0 for any other. The handle is easy to
  // recognise when it reappears in the data sent to all players.
  tl_uint32 ArriveCharacter(tl_int32 entityId, tl_int32 chrType, tl_int32 key, tl_int32 initFlag, tl_int32 endFlag,
                            tl_int32 joinValue, const tl_float32 at[3], tl_float32 yaw) override {
    arrived.push_back({entityId, chrType, key, initFlag, endFlag, joinValue});
    arrivedAt = {at[0], at[1], at[2], yaw};
    return entityId == npcId ? 0x10004321u : 0u;
  }
  void SendToAll(tl_int32 kind, const tl_uint8* data, tl_int32 size) override {
    sentKinds.push_back(kind);
    sentData.assign(data, data + size);
  }
  // False by default, so a preview may be requested but does not fade in until a test says the
  // figure is ready.
  bool PreparePreviewGhost() override { return ghostReady; }
  void ShowPreviewGhost(const SosPreviewLook& look, tl_float32 fade) override {
    ghostLook = look;
    ghostFade = fade;
    ghostShown = true;
  }
  void HidePreviewGhost() override { ghostShown = false; }
  void DeletePreviewGhost() override { ++ghostDeleted; }
  struct Join {
    std::string description;
    tl_int32 code;
    tl_uint8 key;
  };
  tl_int32 npcId = 6100;
  SosNpcFacts npc;
  std::vector<std::pair<tl_int32, tl_int32>> keys;
  std::vector<tl_int32> partyAdded, sentKinds;
  std::vector<std::vector<tl_int32>> arrived;
  std::vector<tl_float32> arrivedAt;
  std::vector<tl_uint8> sentData;
  bool ghostReady = false;
  bool ghostShown = false;
  tl_float32 ghostFade = -1.0f;
  SosPreviewLook ghostLook;
  tl_int32 ghostDeleted = 0;
  SosPlayerFacts player;
  SosPartyView party;
  tl_int32 state = kSessionNone;
  bool allowHost = true;
  bool multiplayer = true;
  tl_float32 roomTimeout = 0.0f;
  std::vector<tl_int32> hosted, effects, notices;
  std::vector<Join> joined;
  std::u16string noticeName;
  tl_int32 stopped = 0;
};

class SosManTest : public SosDbTest {
 protected:
  void SetUp() override {
    // The base creates the database first. The player is then given the same level, region and map
    // as in the database's own facts, so that both sides judge a sign alike.
    SosDbTest::SetUp();
    world.player.level = 40;
    world.player.regionId = 1001;
    world.player.mapUid = 0x0A000000;
    world.player.hasGameData = true;
    SetSosSignLinks(&world);
  }
  void TearDown() override {
    // The links go before the database. The managers under test are locals of the test body and
    // have already ended by now.
    SetSosSignLinks(nullptr);
    SosDbTest::TearDown();
  }
  // A peer's sign arrives and the manager takes it.
  void Arrive(SosPeer& peer, SosSignBytes sign, SosSignMan& man) {
    // A sign passes through three hands: the packet waits on the interface, the database's Update
    // stores it and makes it a candidate, and the manager's Update takes it over. Swapping the two
    // updates would leave the manager without the sign until its next turn.
    peer.Receive(0, sign.Build());
    db->Update(0.1f);
    man.Update(0.1f);
  }
  FakeSignWorld world;
};

TEST_F(SosManTest, AWhiteSignIsPlacedUsedAndItsSummonDataSent) {
  SosSignMan man(db);
  SosPeer owner(db, 'A', 0);
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_EQ(man.GetSignCount(), 1);
  const SosSignMan::LocalSign* sign = man.GetSignAt(0);
  EXPECT_TRUE(sign->visible);
  ASSERT_EQ(world.effects.size(), 1u);
  EXPECT_EQ(world.effects[0], 100);
  // The sign lies at x = 1, so a reach of 5 finds it and a reach of 0.5 does not.
  ASSERT_NE(man.FindNearestSign(5.0f), nullptr);
  EXPECT_EQ(man.FindNearestSign(0.5f), nullptr);
  ASSERT_TRUE(man.BeginSummon(sign->info.handle));
  // A summon needs a hosted session, so beginning one asks for a session on the player's map
  // first. The data for the owner is sent only after that.
  EXPECT_EQ(world.hosted, std::vector<tl_int32>{0x0A000000});
  EXPECT_FALSE(man.BeginSummon(sign->info.handle));  // already pending
  EXPECT_EQ(man.GetPendingCount(), 1);
  // With the session hosted, the manager writes the summon data and gives it to the database,
  // whose own Update then sends it. The result stays at processing until a later update of the
  // manager.
  man.Update(0.1f);
  EXPECT_EQ(man.GetNormalResult(), SosSignMan::kProcessing);
  db->Update(0.1f);  // the request goes out on the owner's interface
  std::vector<ZarnNetDbPacket*> sent = owner.Sent();
  ASSERT_EQ(sent.size(), 1u);
  // 16 bytes of header, then the join value and summon key at four bytes each and the three bytes
  // of session description.
  ASSERT_EQ(sent[0]->size, 16 + 11);
  EXPECT_EQ(static_cast<tl_int32>(NetGetU32(sent[0]->data + 16)), -1);  // the white join value
  EXPECT_EQ(NetGetU32(sent[0]->data + 20), 1u);                        // its summon key
  EXPECT_EQ(std::memcmp(sent[0]->data + 24, "SES", 3), 0);
  for (ZarnNetDbPacket* p : sent) DeleteDbPacket(p);
  man.Update(0.1f);
  EXPECT_EQ(man.GetNormalResult(), SosSignMan::kSuccess);
  // The member arrives: the pending summon is marked and survives the unanswered limit.
  man.MarkPendingByName(u"Ax");
  // An unanswered summon ends after 55 seconds, so still being pending at 60 shows the mark at
  // work. It does not last for ever: after 120 seconds more the entry ends with a notice naming
  // the player.
  man.Update(60.0f);
  EXPECT_EQ(man.GetPendingCount(), 1);
  man.Update(120.0f);
  EXPECT_EQ(man.GetPendingCount(), 0);
  ASSERT_EQ(world.notices.size(), 1u);
  EXPECT_EQ(world.notices[0], 140050);
  EXPECT_EQ(world.noticeName, u"Ax");
}

TEST_F(SosManTest, ASignOffersNothingOnceItsOwnerIsSummonedOrPlaysHere) {
  SosSignMan man(db);
  SosPeer owner(db, 'A', 0);
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_EQ(man.GetSignCount(), 1);
  const tl_int32 handle = man.GetSignAt(0)->info.handle;
  ASSERT_NE(man.FindNearestSign(5.0f), nullptr);
  // The summon under way: the sign stays, but the player standing at it is offered none.
  ASSERT_TRUE(man.BeginSummon(handle));
  EXPECT_EQ(man.GetSignCount(), 1);
  EXPECT_EQ(man.FindNearestSign(5.0f), nullptr);
  // This check concerns only distance, so it stays true for a sign that FindNearestSign no longer
  // offers because its summon is under way.
  EXPECT_TRUE(man.IsNearSign(handle, world.player.position, 5.0f));
  // Its owner in the party (the summon over, the record not yet withdrawn): none either,
  // whatever the case of the name; another member's name leaves the sign offered.
  man.RemovePending(handle);
  ASSERT_EQ(man.GetPendingCount(), 0);
  world.party.count = 1;
  CopyName16(world.party.members[0].name, u"Zed");
  EXPECT_NE(man.FindNearestSign(5.0f), nullptr);
  // The owner's name is "Ax". A match with "AX" shows that letter case is ignored, so the sign is
  // withheld for a member who is the same player.
  CopyName16(world.party.members[0].name, u"AX");
  EXPECT_EQ(man.FindNearestSign(5.0f), nullptr);
  world.party.count = 0;
  EXPECT_NE(man.FindNearestSign(5.0f), nullptr);
}

TEST_F(SosManTest, TheShownSignAndTheSignsOfAnOwnerByName) {
  SosSignMan man(db);
  SosPeer first(db, 'A', 0);
  Arrive(first, SosSignBytes{}, man);
  ASSERT_EQ(man.GetSignCount(), 1);
  const tl_int32 handle = man.GetSignAt(0)->info.handle;
  // Copied into a string because the sign it comes from is removed further down.
  const std::u16string owner = man.GetSignAt(0)->info.ownerName;
  // An unknown handle is refused and leaves nothing shown, neither sign nor figure.
  EXPECT_FALSE(man.ShowSign(-5));
  EXPECT_FALSE(man.IsSignShown());
  EXPECT_FALSE(man.IsPreviewShown());
  ASSERT_TRUE(man.ShowSign(handle));
  EXPECT_TRUE(man.IsSignShown());
  EXPECT_EQ(man.GetShownSign().handle, handle);
  // Standing at the sign shows its owner's figure where the sign lies; leaving it hides it.
  EXPECT_TRUE(man.IsPreviewShown());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(man.GetPreviewLook().position[i], man.GetSignAt(0)->info.position[i]);
  man.ClearShownSign();
  EXPECT_FALSE(man.IsSignShown());
  EXPECT_FALSE(man.IsPreviewShown());
  ASSERT_TRUE(man.ShowSign(handle));
  // A name that is only the start of the owner's removes nothing.
  EXPECT_EQ(man.RemoveSignsOfOwner(owner.substr(0, 1).c_str()), 0);
  EXPECT_EQ(man.RemoveSignsOfOwner(nullptr), 0);
  const size_t stoppedBefore = static_cast<size_t>(world.stopped);
  EXPECT_EQ(man.RemoveSignsOfOwner(owner.c_str()), 1);
  EXPECT_EQ(man.GetSignCount(), 0);
  EXPECT_EQ(man.FindSign(handle), nullptr);
  EXPECT_FALSE(man.IsSignShown());  // the shown sign went with it, and its figure
  EXPECT_FALSE(man.IsPreviewShown());
  // Removing the sign also stops its effect, exactly once; otherwise the effect would go on
  // playing with no sign behind it.
  EXPECT_EQ(static_cast<size_t>(world.stopped), stoppedBefore + 1);
}

TEST_F(SosManTest, UnansweredAndRefusedSummonsEnd) {
  SosSignMan man(db);
  SosPeer owner(db, 'A', 0);
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_TRUE(man.BeginSummon(man.GetSignAt(0)->info.handle));
  man.Update(54.0f);
  EXPECT_EQ(man.GetPendingCount(), 1);
  // Completes 55 seconds, the point at which a summon nobody has answered is given up.
  man.Update(1.0f);
  EXPECT_EQ(man.GetPendingCount(), 0);
  // A refusal of the owner ends it at once; a refused host request leaves nothing.
  world.state = kSessionNone;
  SosSignBytes other;
  other.owner = 'B';
  SosPeer second(db, 'B', 0);
  Arrive(second, other, man);
  // The sign of 'A' is still in the list, so the newly arrived one is the last entry and not the
  // first.
  const tl_int32 handle = man.GetSignAt(man.GetSignCount() - 1)->info.handle;
  world.allowHost = false;
  // When the session cannot be hosted the summon is undone at once. An entry left behind would
  // keep a summon place taken.
  EXPECT_FALSE(man.BeginSummon(handle));
  EXPECT_EQ(man.GetPendingCount(), 0);
  world.allowHost = true;
  ASSERT_TRUE(man.BeginSummon(handle));
  std::vector<tl_uint8> refusal(12, 0);
  // Both owners' signs carry serial 7/1; this refusal comes from B's interface and ends the summon
  // of B's sign.
  NetPutU32(refusal.data(), 7);
  NetPutU32(refusal.data() + 4, 1);
  second.Receive(2, refusal);
  db->Update(0.1f);
  man.Update(0.1f);
  EXPECT_EQ(man.GetPendingCount(), 0);
  for (ZarnNetDbPacket* p : second.Sent()) DeleteDbPacket(p);
}

TEST_F(SosManTest, AcceptFilterCapsAndOwnRequests) {
  SosSignMan man(db);
  SosPeer owner(db, 'A', 0);
  // One white summoned and one pending: no further white sign.
  world.party.count = 1;
  world.party.members[0].chrType = 1;
  world.party.members[0].summonKey = 1;
  CopyName16(world.party.members[0].name, u"Zed");
  ZarnNetSosSignInfo sign;
  sign.signType = 0;
  sign.level = 40;
  sign.regionId = 1000;
  EXPECT_TRUE(man.AcceptSign(sign, false));
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_TRUE(man.BeginSummon(man.GetSignAt(0)->info.handle));
  // The pending summon counts against the limit just like the member already present: one and one
  // make two.
  EXPECT_FALSE(man.AcceptSign(sign, false));
  sign.signType = 2;  // red: under the black cap
  world.player.level = 40;
  EXPECT_TRUE(man.AcceptSign(sign, true));
  // Rate limit of the bounty type; mode-1 detection signs; arena while an arena member is present.
  sign.signType = 11;
  world.player.bountyPoints = 5;
  man.RaiseLimit(11);
  EXPECT_FALSE(man.AcceptSign(sign, false));
  // The second argument stands for a forced summon. It passes over the rate limit that has just
  // refused this type, but not over the multiplayer flag checked next.
  EXPECT_TRUE(man.AcceptSign(sign, true));
  world.multiplayer = false;  // invasions need the event side's multiplayer flag
  EXPECT_FALSE(man.AcceptSign(sign, true));
  sign.signType = 3;
  EXPECT_FALSE(man.AcceptSign(sign, true));
  // While the player has an own sign request, no sign is shown.
  ZarnNetSosRequestValues own;
  ASSERT_TRUE(db->AddOwnRequest(own));
  man.Update(0.1f);
  // The own sign hides the others but does not delete them: the visible count falls to 0 and the
  // effect is stopped.
  EXPECT_EQ(man.GetVisibleCount(), 0);
  EXPECT_GE(world.stopped, 1);
}

TEST_F(SosManTest, AnOwnSignAnswersOnlyWithItsOwnTypesJoinValues) {
  SosSignMan man(db);
  ZarnNetSosRequestValues own;
  own.signType = 0;
  own.mapUid = 0x0A000000;
  ASSERT_TRUE(db->AddOwnRequest(own));
  MySosRequest* request = db->GetOwnRequestAt(0);
  SosPeer host(db, 'H', 0);
  // Builds a request from a host with the given join value and key. It captures by reference, so
  // after request is pointed at a new one, the next call uses the new serial.
  auto summon = [&](tl_int32 code, tl_int32 key) {
    std::vector<tl_uint8> b(16 + 11, 0);
    NetPutU32(b.data(), request->serial.d);
    NetPutU32(b.data() + 4, request->serial.c);
    NetPutU32(b.data() + 12, 11);
    NetPutU32(b.data() + 16, static_cast<tl_uint32>(code));
    NetPutU32(b.data() + 20, static_cast<tl_uint32>(key));
    std::memcpy(b.data() + 24, "SES", 3);
    host.Receive(1, b);
    db->ProcessAllReceived();
  };
  summon(-12, 18);  // an arena fighter's values for a white sign: not followed
  man.Update(0.1f);
  EXPECT_TRUE(world.joined.empty());
  EXPECT_EQ(db->GetOwnRequestCount(), 0);  // withdrawn all the same
  ASSERT_TRUE(db->AddOwnRequest(own));
  // The earlier request was withdrawn, so the old pointer is stale and has to be fetched again
  // before the lambda reads the serial through it.
  request = db->GetOwnRequestAt(0);
  summon(-1, 1);
  man.Update(0.1f);
  ASSERT_EQ(world.joined.size(), 1u);
  EXPECT_EQ(world.joined[0].description, "SES");
  // -1 and 1 are the pair that belongs to a white sign, the same values the manager sends when it
  // is the one summoning.
  EXPECT_EQ(world.joined[0].code, -1);
  EXPECT_EQ(world.joined[0].key, 1);
  EXPECT_EQ(man.GetAnsweredCount(), 1);
  for (ZarnNetDbPacket* p : host.Sent()) DeleteDbPacket(p);
}


TEST_F(SosManTest, ACharacterOfThisWorldPutsDownASignThatSummonsItAfterTenSeconds) {
  SosSignMan man(db);
  world.npc.regionId = 1002;
  world.npc.level = 30;
  CopyName16(world.npc.name, u"Solaire");
  const tl_float32 at[3] = {2.0f, 0.0f, 4.0f};
  // An unknown character, a type the mask never opens (detection), then a white sign.
  EXPECT_FALSE(man.PlaceNpcSign(0, 6200, at, 0.25f, 11, 12, 0x0A000000));
  EXPECT_FALSE(man.PlaceNpcSign(3, 6100, at, 0.25f, 11, 12, 0x0A000000));
  ASSERT_TRUE(man.PlaceNpcSign(0, 6100, at, 0.25f, 11, 12, 0x0A000000));
  ASSERT_EQ(man.GetSignCount(), 1);
  // Copied by value, because signs are added to and removed from the list below and a pointer into
  // it might not survive.
  const SosSignMan::LocalSign sign = *man.GetSignAt(0);
  EXPECT_EQ(sign.info.ownerEntityId, 6100);
  EXPECT_EQ(sign.info.regionId, 1002);
  EXPECT_EQ(sign.info.level, 30);
  EXPECT_EQ(std::u16string(sign.info.ownerName), u"Solaire");
  ASSERT_FALSE(world.keys.empty());
  EXPECT_EQ(world.keys.back(), (std::pair<tl_int32, tl_int32>{6100, 1}));  // the white summon key
  // At a map point, and the map's NPC signs removed with it (a peer's sign stays).
  ASSERT_TRUE(man.PlaceNpcSignAtPoint(0, 6100, 2100, -1, -1, 0x0A010000));
  // Only point 2100 exists in the fake world. An unknown point fails and adds no sign, so the
  // count below is two character signs and one from a peer.
  EXPECT_FALSE(man.PlaceNpcSignAtPoint(0, 6100, 2101, -1, -1, 0x0A010000));
  SosPeer owner(db, 'A', 0);
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_EQ(man.GetSignCount(), 3);
  EXPECT_FLOAT_EQ(man.GetSignAt(1)->info.position[0], 7.0f);
  man.RemoveNpcSignsOfMap(0x0A010000);
  ASSERT_EQ(man.GetSignCount(), 2);
  EXPECT_EQ(man.GetSignAt(0)->info.handle, sign.info.handle);
  // Using it hosts nothing: the character joins the party and arrives by itself.
  ASSERT_TRUE(man.BeginSummon(sign.info.handle));
  EXPECT_TRUE(world.hosted.empty());
  EXPECT_EQ(world.partyAdded, std::vector<tl_int32>{6100});
  // 9.9 seconds is just short of the ten the character takes to arrive; the next 0.2 carries it
  // past.
  man.Update(9.9f);
  EXPECT_TRUE(world.arrived.empty());
  EXPECT_EQ(man.GetPendingCount(), 1);
  man.Update(0.2f);
  ASSERT_EQ(world.arrived.size(), 1u);
  // In order: entity id, character type, summon key, the two flags given when the sign was placed,
  // and the white join value.
  EXPECT_EQ(world.arrived[0], (std::vector<tl_int32>{6100, 1, 1, 11, 12, -1}));
  EXPECT_EQ(world.arrivedAt, (std::vector<tl_float32>{2.0f, 0.0f, 4.0f, 0.25f}));
  EXPECT_EQ(man.GetPendingCount(), 0);
  EXPECT_EQ(man.FindSign(sign.info.handle), nullptr);
  EXPECT_TRUE(world.notices.empty());
  // The party-member record: handle, the two flags, chr type, join value.
  ASSERT_EQ(world.sentKinds, std::vector<tl_int32>{48});
  ASSERT_EQ(world.sentData.size(), 20u);
  EXPECT_EQ(NetGetU32(world.sentData.data()), 0x10004321u);
  EXPECT_EQ(NetGetU32(world.sentData.data() + 4), 11u);
  EXPECT_EQ(NetGetU32(world.sentData.data() + 8), 12u);
  EXPECT_EQ(NetGetU32(world.sentData.data() + 12), 1u);
  EXPECT_EQ(static_cast<tl_int32>(NetGetU32(world.sentData.data() + 16)), -1);
  for (ZarnNetDbPacket* p : owner.Sent()) DeleteDbPacket(p);
}

TEST_F(SosManTest, ThePreviewFigureFadesInAtTheSignAndOut) {
  ZarnNetSosSignInfo sign;
  sign.position[0] = 3.0f;
  sign.angle = -1.0f;
  // Thirteen ids of four bytes each, lowest byte first, fill bytes 0 to 51 of the appearance. Id i
  // becomes 10 + i, so an index that is off by one shows at once.
  for (int i = 0; i < 13; ++i) sign.appearance[4 * i] = static_cast<tl_uint8>(10 + i);
  sign.appearance[52] = 0x44, sign.appearance[53] = 0x33;
  sign.appearance[56] = 0;
  // Body scales are single bytes in percent, five of them from byte 57: 150 reads as 1.5 and 50 as
  // 0.5.
  sign.appearance[57] = 150, sign.appearance[61] = 50;
  {
    SosSignMan man(db);
    man.Update(0.5f);
    EXPECT_FALSE(world.ghostShown);
    man.SetPreview(sign);
    EXPECT_TRUE(man.IsPreviewShown());
    const SosPreviewLook& look = man.GetPreviewLook();
    EXPECT_FLOAT_EQ(look.position[0], 3.0f);
    EXPECT_FLOAT_EQ(look.yaw, -1.0f);
    EXPECT_EQ(look.equipIds[0], 10);
    EXPECT_EQ(look.equipIds[12], 22);
    EXPECT_EQ(look.colour, 0x3344);
    EXPECT_EQ(look.gender, 0);
    EXPECT_FLOAT_EQ(look.bodyScale[0], 1.5f);
    EXPECT_FLOAT_EQ(look.bodyScale[4], 0.5f);
    // Nothing moves until the ghost's character is ready.
    man.Update(0.5f);
    // The fade waits while the figure is not ready. If it ran on, the figure would appear suddenly
    // at full strength as soon as it had loaded.
    EXPECT_FLOAT_EQ(man.GetPreviewFade(), 0.0f);
    world.ghostReady = true;
    struct Step {
      bool show;
      tl_float32 dt, fade;
      bool fading, shown;
    };
    // The fade moves by 1 per second and is held between 0 and 1. Half a second gives 0.5, another
    // full second stops at 1, a quarter second of hiding gives 0.75, and the following second
    // reaches 0, where the figure is hidden and stays so.
    const Step steps[] = {
        {true, 0.5f, 0.5f, false, true}, {true, 1.0f, 1.0f, false, true}, {false, 0.25f, 0.75f, true, true},
        {false, 1.0f, 0.0f, false, false}, {false, 1.0f, 0.0f, false, false},
    };
    for (const Step& st : steps) {
      if (!st.show) man.ClearPreview();
      man.Update(st.dt);
      EXPECT_FLOAT_EQ(man.GetPreviewFade(), st.fade) << st.dt;
      EXPECT_EQ(man.IsPreviewFading(), st.fading) << st.fade;
      EXPECT_EQ(world.ghostShown, st.shown) << st.fade;
    }
    // The last value the figure was drawn with. At 0 the manager hides it and does not draw it
    // with a fade of 0, so 0.75 is never overwritten.
    EXPECT_FLOAT_EQ(world.ghostFade, 0.75f);
    EXPECT_EQ(world.ghostLook.equipIds[5], 15);
  }
  // Checked after the inner block, since it is the end of the manager that deletes the figure.
  EXPECT_EQ(world.ghostDeleted, 1);
}

TEST_F(SosManTest, TheDebugPageTellsResultsLimitsSlotsAndSummons) {
  // The menu root outlives the manager, whose end takes its page away.
  struct Root {
    DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"root");
    ~Root() { delete node; }
  } menu;
  SosSignMan man(db);
  SosPeer owner(db, 'A', 0);
  Arrive(owner, SosSignBytes{}, man);
  ASSERT_TRUE(man.BeginSummon(man.GetSignAt(0)->info.handle));
  man.RaiseLimit(11);
  man.Update(0.1f);
  std::vector<std::u16string> lines;
  man.DescribeDebugPage(lines);
  auto has = [&](const std::u16string& text) {
    for (const std::u16string& l : lines) {
      if (l.find(text) != std::u16string::npos) return true;
    }
    return false;
  };
  EXPECT_EQ(lines[0], u"最後の通常召喚の結果：処理中");
  EXPECT_EQ(lines[1], u"最後の強制召喚の結果：召喚がまだ実行されていない");
  // A single raise gives type 11 a limit of 900 seconds. The one update of 0.1 leaves 899.90,
  // while the cool-down still shows its full 600 because it waits for the limit to end.
  EXPECT_TRUE(has(u"《賞金首》limitLv:《1》 limitTimer:《899.90[s]》  obTimer:《600.00[s]》"));
  EXPECT_TRUE(has(u"《吸魂鬼》limitLv:《0》"));
  // The white summon took the second summon place; the invader place stays open.
  EXPECT_TRUE(has(u"|召喚状態>【召２:白召】≪召喚中1人≫"));
  // One digit per place: the 2 in second position is the place taken by the white summon, and the
  // 0 in third position the invader place still open.
  EXPECT_TRUE(has(u"|召喚枠>0203333333333 000000000"));
  EXPECT_TRUE(has(u"] ChrName[Ax] State[0] Type[0] TimeOut["));
  EXPECT_TRUE(has(u"SosSign「PNID:"));
  EXPECT_EQ(std::u16string(SosSignMan::ResultText(5)), u"タイムアウト");
  // The page: the forced-intrusion switch, one limit reset per keyed type, the lines.
  DbgMenuStaticLabelNode* root = menu.node;
  man.BuildDebugPage(root);
  man.BuildDebugPage(root);  // once only
  ASSERT_EQ(root->GetChildCount(), 1u);
  auto* page = static_cast<DbgMenuItemNode*>(man.GetDebugPage());
  // One switch, three limit resets and one entry that draws the lines.
  ASSERT_EQ(page->GetChildCount(), 5u);
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  // The switch is static and outlives this manager, so the test flips it twice and leaves it as it
  // was for the tests that follow.
  const bool forced = SosSignMan::AcceptForcedIntrusion();
  page->GetChild(0)->Update(decide, 0);
  EXPECT_NE(SosSignMan::AcceptForcedIntrusion(), forced);
  page->GetChild(0)->Update(decide, 0);
  EXPECT_EQ(SosSignMan::AcceptForcedIntrusion(), forced);
  EXPECT_EQ(man.GetLimits().Level(11), 1);
  page->GetChild(3)->Update(decide, 0);  // types 1, 7, 11
  EXPECT_EQ(man.GetLimits().Level(11), 0);
  dbgmenutest::RecordingDraw draw;
  page->GetChild(4)->Draw(draw, 0);
  // The page draws one line for each line that DescribeDebugPage returned, so the text checked
  // above is also what appears on the page.
  EXPECT_EQ(draw.lines.size(), lines.size());
}


}  // namespace
}  // namespace NS_ZARN
