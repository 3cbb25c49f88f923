// The bloodstain and wandering-ghost databases: what they keep of what peers send, what
// they hand to the world, what they offer to whom and with how many tickets, and the
// deflated replays they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/WanderGhostMan.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetReplayBlob.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"

namespace NS_ZARN {
namespace replay_db_test {

// Drives the two replay databases without a network. Tests build raw packets with Stain or Ghost,
// a Peer queues them, and the database's next Update takes them in, so the counts are checked
// after one. ReplayDbTest creates the manager on a stub that reports online and signed in;
// StainTest and GhostTest fetch its databases in slots 5 and 3. StainManTest and WanderTest add a
// fake world that records the calls BloodStainMan and WanderGhostMan make through the world links.
// The manager and the links outlive a single test unless TearDown undoes them.
class OnlineSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// Clears all 16 bytes before setting the first, so two ids made from different letters differ in
// byte 0 alone and compare reliably over the full length.
void Id(tl_uint8 out[16], char c) {
  std::memset(out, 0, 16);
  out[0] = static_cast<tl_uint8>(c);
}

// One connected player as the database sees it. Receive queues a packet from that player, and Sent
// drains what the database has queued for them. A test with initial 0 sets face.credits itself
// before the Update that should send.
struct Peer {
  // The remote id is filled in before Attach, so the database never meets this peer without the id
  // it compares with a stain's author.
  Peer(ZarnNetDb* db, char id, tl_int32 initial) : face(&own, &remote, db, 40.0f, 1, initial) {
    Id(remote.onlineId, id);
    face.Attach();
  }
  // Each packet is copied out and then deleted here, since TakeSend gives up ownership. When
  // nothing was queued, type keeps the caller's value; with several packets it ends as the last
  // one's.
  std::vector<std::vector<tl_uint8>> Sent(tl_uint8* type = nullptr) {
    std::vector<std::vector<tl_uint8>> out;
    while (ZarnNetDbPacket* p = face.TakeSend()) {
      if (type) *type = p->type;
      out.emplace_back(p->data, p->data + p->size);
      DeleteDbPacket(p);
    }
    return out;
  }
  void Receive(tl_uint8 type, const std::vector<tl_uint8>& b) {
    // The size travels as 16 bits, so a test packet must stay below 65536 bytes. Delivery alone
    // changes no item count; the database's next Update does that.
    face.Deliver(MakeDbPacket(type, b.data(), static_cast<tl_uint16>(b.size())));
  }
  // Members are built in this order and destroyed in reverse. The face holds pointers to both
  // nodes, so it has to come after them.
  ZarnNetConnectNodeInfo own;
  ZarnNetConnectNodeInfo remote;
  ZarnNetCreditDbIf face;
};

// A replay record as the recorder writes one: N samples, the look record and the name.
std::vector<tl_uint8> Replay(tl_int32 samples) {
  // The size is 158 bytes plus 16 per sample: 174 for one, 206 for three, 222 for four. The tests
  // compare against these sums, so a change to the layout has to be carried through to them.
  std::vector<tl_uint8> r(158 + 16 * static_cast<size_t>(samples), 0);
  NetPutU32(r.data(), static_cast<tl_uint32>(samples));
  NetPutU32(r.data() + 4, 1);
  // The sample bytes from offset 12 get a running pattern, so a shifted or partly inflated replay
  // would not compare equal. Everything behind the samples stays zero.
  for (size_t i = 12; i < 12 + 16 * static_cast<size_t>(samples); ++i) r[i] = static_cast<tl_uint8>(i * 7);
  return r;
}

class ReplayDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager gets a pointer to the fixture's surveillance member. TearDown destroys the
    // manager before the fixture's members go, so that pointer stays valid for the manager's whole
    // life.
    manager = ZarnNetManImp::Create(7, &surveillance);
    Id(manager->ownNetId, 'L');
    // Writing an own stain is refused while the manager is inactive, so the fixture switches it
    // on. The map id below makes kMap the current block, which the hand-over and the ghost picking
    // compare with.
    manager->isActive = true;
    manager->current.mapUid = kMap;
  }
  void TearDown() override { ZarnNetManImp::Destroy(); }
  static constexpr tl_int32 kMap = 0x0A010000;
  OnlineSurveillance surveillance;
  ZarnNetManImp* manager = nullptr;
};

// ---- the replay bytes

TEST(ReplayBlob, AReplayRoundTripsThroughDeflateAndBadStreamsGiveNothing) {
  const std::vector<tl_uint8> replay = Replay(0);
  ASSERT_EQ(replay.size(), 158u);
  std::vector<tl_uint8> packed;
  ASSERT_TRUE(NetDeflateReplay(replay.data(), 158, packed));
  EXPECT_LT(packed.size(), replay.size());
  tl_uint8 buffer[kNetReplayMaxSize];
  // The stated size must equal what the stream really inflates to. The return value is that size,
  // and 0 stands for every refusal.
  ASSERT_EQ(NetInflateReplay(packed.data(), static_cast<tl_int32>(packed.size()), 158, buffer, sizeof buffer), 158);
  EXPECT_EQ(std::memcmp(buffer, replay.data(), 158), 0);
  struct Case {
    const char* what;
    tl_int32 packedSize;
    tl_int32 stated;
    tl_int32 capacity;
  } cases[] = {
      {"stated size differs", static_cast<tl_int32>(packed.size()), 157, 1024},
      {"stated size 0", static_cast<tl_int32>(packed.size()), 0, 1024},
      {"stated size 1025", static_cast<tl_int32>(packed.size()), 1025, 2048},
      {"stream cut short", static_cast<tl_int32>(packed.size()) - 3, 158, 1024},
      {"buffer smaller", static_cast<tl_int32>(packed.size()), 158, 100},
  };
  // Each case alters one thing about a stream that inflated correctly above, so the 0 can be put
  // down to that one change. The 1025 case states a capacity of 2048, which leaves the size limit
  // as the reason for refusal rather than lack of room.
  for (const Case& c : cases)
    EXPECT_EQ(NetInflateReplay(packed.data(), c.packedSize, c.stated, buffer, c.capacity), 0) << c.what;
  std::vector<tl_uint8> garbage(40, 0xA5);
  EXPECT_EQ(NetInflateReplay(garbage.data(), 40, 100, buffer, sizeof buffer), 0);
  // More than 1024 bytes are never carried.
  std::vector<tl_uint8> big(1025, 0);
  // A refused deflate also empties the output vector, which still held the good stream. This step
  // therefore has to follow the cases that read that stream.
  EXPECT_FALSE(NetDeflateReplay(big.data(), 1025, packed));
  EXPECT_TRUE(packed.empty());
}

// ---- bloodstains

class StainTest : public ReplayDbTest {
 protected:
  // The cast is unchecked and relies on slot 5 holding the stain database. The first stain test
  // confirms this through the slot's kind, 7.
  ZarnNetBloodStainDb* Db() { return static_cast<ZarnNetBloodStainDb*>(manager->GetDbAt(5)); }
  // Another player's stain with a replay of N samples.
  static std::vector<tl_uint8> Stain(char author, tl_uint32 serial, tl_int32 map, tl_float32 x, tl_int32 samples = 2) {
    BloodStainNetRecord r;
    Id(r.author, author);
    r.serialLow = serial;
    r.mapBlockId = static_cast<tl_uint32>(map);
    r.position[0] = x;
    r.angle = 0.5f;
    const std::vector<tl_uint8> replay = Replay(samples);
    std::vector<tl_uint8> packed;
    NetDeflateReplay(replay.data(), static_cast<tl_int32>(replay.size()), packed);
    // Both sizes must match the payload appended below. The database drops a stain whose
    // compressed size runs past the packet, and reading the replay later depends on the
    // uncompressed size.
    r.uncompressedSize = static_cast<tl_int32>(replay.size());
    r.compressedSize = static_cast<tl_int32>(packed.size());
    std::vector<tl_uint8> b(kNetReplayHeaderSize);
    r.Write(b.data());
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
  }
};

// Feeds one broken packet at a time and expects nothing to be held after each, then shows that the
// unaltered packet is accepted.
TEST_F(StainTest, TheManagerHoldsTheStainDatabaseAndBadStainsAreDropped) {
  ASSERT_NE(Db(), nullptr);
  EXPECT_EQ(ZarnNetManImp::GetDbKind(5), 7);
  Peer peer(Db(), 'P', 0);
  const std::vector<tl_uint8> good = Stain('A', 1, kMap, 1.0f);
  // Copies the good packet and overwrites one field by its byte offset: 28, 32 and 36 are the
  // position, 40 the angle, 44 the uncompressed and 48 the compressed size. The header ends at 52,
  // so a compressed size of the packet length minus 51 claims one byte more than follows.
  auto with = [&](size_t at, tl_uint32 v) {
    std::vector<tl_uint8> b = good;
    NetPutU32(b.data() + at, v);
    return b;
  };
  auto withF = [&](size_t at, tl_float32 v) {
    std::vector<tl_uint8> b = good;
    NetPutF32(b.data() + at, v);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<tl_uint8> bytes;
    tl_uint8 type;
  } bad[] = {
      {"header cut", std::vector<tl_uint8>(good.begin(), good.begin() + 51), 0},
      {"compressed size past the packet", with(48, static_cast<tl_uint32>(good.size() - 51)), 0},
      {"negative compressed size", with(48, 0xFFFFFFFFu), 0},
      {"uncompressed size 0", with(44, 0), 0},
      {"uncompressed size 1025", with(44, 1025), 0},
      {"position NaN", withF(32, std::numeric_limits<tl_float32>::quiet_NaN()), 0},
      {"position infinite", withF(28, std::numeric_limits<tl_float32>::infinity()), 0},
      {"position out of the world", withF(36, 5000.5f), 0},
      {"angle NaN", withF(40, std::numeric_limits<tl_float32>::quiet_NaN()), 0},
      {"angle past a turn", withF(40, 6.3f), 0},
      {"another kind", good, 1},
  };
  // Update runs inside the loop, so a case that wrongly got through is reported under its own
  // name. The angle 6.3 lies just above a full turn of about 6.283, and kind 1 fails because
  // stains travel as kind 0.
  for (const Case& c : bad) {
    peer.Receive(c.type, c.bytes);
    Db()->Update(0.0f);
    EXPECT_EQ(Db()->GetItemCount(), 0) << c.what;
  }
  peer.Receive(0, good);
  peer.Receive(0, good);  // the same author and serial
  // Serials are only unique per author: B's serial 1 is a new stain, while A's repeated serial 1
  // is not. That gives two items, and receivedCount leaves out the duplicate and the dropped
  // packets too.
  peer.Receive(0, Stain('B', 1, kMap, 2.0f));
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 2);
  EXPECT_EQ(Db()->receivedCount, 2);
}

// The two own stains differ only in their angle, 0 and 1, which is how the last check tells that
// the newer one survived.
TEST_F(StainTest, ASecondOwnStainRetiresTheFirstAtTheNextUpdateAndOwnStainsAreSaved) {
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  const std::vector<tl_uint8> replay = Replay(3);
  manager->isActive = false;
  EXPECT_FALSE(Db()->WriteBloodStain(at, kMap, 0.0f, replay.data(), static_cast<tl_int32>(replay.size())));
  manager->isActive = true;
  ASSERT_TRUE(Db()->WriteBloodStain(at, kMap, 0.0f, replay.data(), static_cast<tl_int32>(replay.size())));
  ZarnNetBloodStainDbItem* first = Db()->GetItem(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->flags & ZarnNetBloodStainDbItem::kOwn);
  ASSERT_TRUE(Db()->WriteBloodStain(at, kMap, 1.0f, replay.data(), static_cast<tl_int32>(replay.size())));
  EXPECT_EQ(Db()->GetItemCount(), 2);
  // Both stains are still held, but only one counts as own. Code that needs the number of live own
  // stains must use GetOwnCount, not the item count, until the retired one is gone.
  EXPECT_EQ(Db()->GetOwnCount(), 1);
  Db()->Update(0.1f);  // the first is marked
  Db()->Update(0.1f);  // and goes
  ASSERT_EQ(Db()->GetItemCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->record.angle, 1.0f);
  // The own stain is never placed for this player; it is saved and read back as own.
  EXPECT_EQ(Db()->GetHandOverCount(), 0);
  // The first chunk is written to; the reader then runs over the same bytes up to the write
  // cursor. The reader borrows that buffer, so the first chunk has to outlive it. Clear comes in
  // between, so the loaded stain can only come from the saved bytes.
  ZarnNetDataChunk chunk(nullptr, 4096, false);
  ASSERT_TRUE(Db()->SaveRecords(chunk));
  Db()->Clear();
  ZarnNetDataChunk reader(const_cast<tl_uint8*>(chunk.Buffer()), chunk.Cursor(), true);
  ASSERT_TRUE(Db()->LoadRecords(reader, 0, 0));
  ASSERT_EQ(Db()->GetItemCount(), 1);
  EXPECT_EQ(Db()->GetOwnCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->record.uncompressedSize, static_cast<tl_int32>(replay.size()));
}

TEST_F(StainTest, ThirtyThreeHeldStainsMarkTheOldestOtherOneWhichGoesAtTheNextUpdate) {
  Peer peer(Db(), 'P', 0);
  // A placed stain is kept back from removal, so without this the capacity rule could not be seen
  // on its own. No block matches -1.
  manager->current.mapUid = -1;  // nothing is placed, so nothing is kept back
  // The serials run from 1 to 33 in order of arrival. After the limit of 32 is enforced the list
  // begins with serial 2, which shows that the oldest went.
  for (tl_uint32 i = 0; i < 33; ++i) peer.Receive(0, Stain('A', i + 1, kMap, 1.0f));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 33);
  Db()->Update(0.0f);  // the capacity rule marks; this update's ageing removes
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 32);
  EXPECT_EQ(Db()->GetItem(0)->record.serialLow, 2u);
}

// Follows one stain through its whole life: handed over once, its replay requested and read, then
// marked, released and reported as removed.
TEST_F(StainTest, StainsWithinAHundredMetresAreHandedOverAndTheirReplayRead) {
  Peer peer(Db(), 'P', 0);
  // The limit is strict: 100.0 stays out while 99.9 is placed. The third stain is only 1 m away
  // but lies in another block, so the block is compared as well as the distance.
  peer.Receive(0, Stain('A', 1, kMap, 100.0f));        // exactly 100 m: not placed
  peer.Receive(0, Stain('A', 2, kMap, 99.9f, 4));      // placed
  peer.Receive(0, Stain('A', 3, kMap + 1, 1.0f));      // another block
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetHandOverCount(), 1);
  const BloodStainRequestRecord* taken = Db()->TakeNewStain();
  ASSERT_NE(taken, nullptr);
  EXPECT_FLOAT_EQ(taken->position[0], 99.9f);
  EXPECT_FLOAT_EQ(taken->rotation[1], 0.5f);
  EXPECT_EQ(Db()->TakeNewStain(), nullptr);
  tl_uint8 buffer[kNetReplayMaxSize];
  EXPECT_EQ(Db()->ReadReplay(buffer, sizeof buffer), 0);  // nothing wanted yet
  // A request is good for one read. ReadReplay gives 0 before it, the 222 bytes of a four-sample
  // replay after it, and 0 again on the next call.
  Db()->RequestReplay(taken->stainId);
  ASSERT_EQ(Db()->ReadReplay(buffer, sizeof buffer), 158 + 16 * 4);
  EXPECT_EQ(NetGetU32(buffer), 4u);
  EXPECT_EQ(Db()->ReadReplay(buffer, sizeof buffer), 0);  // the request is spent
  // A stated size of 1025 clears the request and gives nothing.
  const tl_int32 id = taken->stainId;
  // The item is searched by id, not by index, because the list also holds the two stains that were
  // not placed. The size is changed directly in the held record, since a packet stating 1025 would
  // be dropped on arrival.
  for (tl_int32 i = 0; i < Db()->GetItemCount(); ++i)
    if (Db()->GetItem(i)->stainId == id) Db()->GetItem(i)->record.uncompressedSize = 1025;
  Db()->RequestReplay(id);
  EXPECT_EQ(Db()->ReadReplay(buffer, sizeof buffer), 0);
  // The failed read must clear the flag as well. Otherwise the same unusable stain would be tried
  // again on every later read.
  for (tl_int32 i = 0; i < Db()->GetItemCount(); ++i)
    EXPECT_FALSE(Db()->GetItem(i)->flags & ZarnNetBloodStainDbItem::kRequested);
  // A placed stain does not age; once marked it is released and its removal reported.
  Db()->Update(1000.0f);
  EXPECT_EQ(Db()->TakeRemovedStain(), -1);
  // Marking alone removes nothing. The next Update releases the stain and queues its id, which
  // TakeRemovedStain returns once before going back to -1.
  for (tl_int32 i = 0; i < Db()->GetItemCount(); ++i)
    if (Db()->GetItem(i)->stainId == id) Db()->GetItem(i)->flags |= ZarnNetBloodStainDbItem::kMarked;
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->TakeRemovedStain(), id);
  EXPECT_EQ(Db()->TakeRemovedStain(), -1);
}

// Sending is decided by the stain's author, not by who delivered it. B's stain goes back to the
// very peer that brought it, while A's own stain is held back from A in both updates.
TEST_F(StainTest, APeerIsNeverSentItsOwnPlayersStain) {
  Peer peer(Db(), 'A', 1);
  peer.Receive(0, Stain('A', 1, kMap, 1.0f));
  Db()->Update(0.0f);
  EXPECT_TRUE(peer.Sent().empty());
  peer.Receive(0, Stain('B', 1, kMap, 1.0f));
  Db()->Update(0.0f);
  // 9 is a value no stain packet here uses, so reading 0 afterwards proves that Sent really took a
  // packet.
  tl_uint8 type = 9;
  const std::vector<std::vector<tl_uint8>> sent = peer.Sent(&type);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(sent[0][0], 'B');
  EXPECT_EQ(sent[0].size(), kNetReplayHeaderSize + NetGetU32(sent[0].data() + 48));
}


// ---- the bloodstains in the world

class StainWorld : public NetWorldLinks {
 public:
  bool GetLocalPlayerPosition(tl_float32 out[3]) override {
    std::memcpy(out, player, sizeof player);
    return true;
  }
  // Handles count up from 1 in the order of play, so a test can tell from a stopped handle which
  // effect it was. The first effect played is handle 1.
  tl_uint32 PlayEffect(tl_int32 id, const tl_float32* at, tl_float32) override {
    played.push_back(id);
    lastY = at[1];
    return ++lastHandle;
  }
  void StopEffect(tl_uint32 handle) override { stopped.push_back(handle); }
  void DrawMarker(const tl_float32 position[3], tl_float32 size) override {
    markedX.push_back(position[0]);
    markerSize = size;
  }
  // Keeps the sample count from the record's first four bytes, or -1 for a record too short to
  // hold one, so tests can check which replay arrived without storing it.
  bool CreateReplayGhost(tl_int32 type, const tl_uint8* record, tl_int32 size) override {
    ghostTypes.push_back(type);
    ghostCounts.push_back(size >= 4 ? static_cast<tl_int32>(NetGetU32(record)) : -1);
    return true;
  }
  tl_float32 player[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 lastY = 0.0f;
  tl_uint32 lastHandle = 0;
  std::vector<tl_int32> played;
  std::vector<tl_uint32> stopped;
  std::vector<tl_int32> ghostTypes;
  std::vector<tl_int32> ghostCounts;
  std::vector<tl_float32> markedX;
  tl_float32 markerSize = 0.0f;
};

class StainManTest : public StainTest {
 protected:
  void SetUp() override {
    StainTest::SetUp();
    // The links are global and point at a fixture member. TearDown clears them before the manager
    // is destroyed and before the world goes, so nothing later calls into a dead object.
    SetNetWorldLinks(&world);
  }
  void TearDown() override {
    SetNetWorldLinks(nullptr);
    StainTest::TearDown();
  }
  StainWorld world;
};

// Ids start at 1 and are not reused: four placements leave 2, 3 and 4, and the stopped handle 1
// belongs to the first.
TEST_F(StainManTest, AFourthHeroStainReplacesTheOldestAndItsEffectStops) {
  BloodStainMan man;
  const tl_float32 angles[3] = {0.0f, 1.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    const tl_float32 at[3] = {static_cast<tl_float32>(i), 0.0f, 0.0f};
    man.PlaceHeroStain(at, angles);
  }
  ASSERT_EQ(man.GetHeroCount(), 3);
  EXPECT_EQ(man.GetHero(0)->heroId, 2);
  EXPECT_EQ(man.GetHero(2)->heroId, 4);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{99, 99, 99, 99}));
  EXPECT_FLOAT_EQ(world.lastY, 0.1f);  // the effect stands 0.1 above
  EXPECT_EQ(world.stopped, (std::vector<tl_uint32>{1}));
  man.RemoveHeroStain(3);
  EXPECT_EQ(man.GetHeroCount(), 2);
  // After stain 3 is removed, the nearest is stain 4 at x 3, half a metre away. It is found within
  // 1.0 but not within 0.5, so the distance itself is excluded.
  world.player[0] = 3.5f;
  ASSERT_NE(man.FindHeroStainNear(1.0f), nullptr);
  EXPECT_EQ(man.FindHeroStainNear(1.0f)->heroId, 4);
  EXPECT_EQ(man.FindHeroStainNear(0.5f), nullptr);
}

TEST_F(StainManTest, HandedStainsShowOnceAreFoundByHeightAndReplayAsAGhost) {
  Peer peer(Db(), 'P', 0);
  // This stain is straight overhead at height 2.0 and must not be found. The other is 1 m aside
  // and 1.9 up, about 2.15 m in a straight line, yet it is found within 2.0: height is judged
  // apart from the horizontal distance.
  std::vector<tl_uint8> above = Stain('A', 1, kMap, 0.0f, 3);
  NetPutF32(above.data() + 32, 2.0f);  // y
  std::vector<tl_uint8> near = Stain('A', 2, kMap, 1.0f, 3);
  NetPutF32(near.data() + 32, 1.9f);
  peer.Receive(0, above);
  peer.Receive(0, above);  // the same stain twice
  peer.Receive(0, near);
  Db()->Update(0.0f);
  BloodStainMan man;
  man.Update(Db(), false);  // offline: nothing new is shown
  EXPECT_EQ(man.GetStainCount(), 0);
  // Repeated updates must not place a stain again. Two stains and exactly two effects remain after
  // three passes, and the repeated packet has added none.
  for (int i = 0; i < 3; ++i) man.Update(Db(), true);
  EXPECT_EQ(man.GetStainCount(), 2);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{102, 102}));
  const BloodStainMan::Stain* found = man.FindStainNear(2.0f);
  ASSERT_NE(found, nullptr);
  EXPECT_FLOAT_EQ(found->position[0], 1.0f);
  world.player[0] = -0.5f;  // nearer the stain above, which stays out of reach
  ASSERT_NE(man.FindStainNear(2.0f), nullptr);
  EXPECT_FLOAT_EQ(man.FindStainNear(2.0f)->position[0], 1.0f);
  // The touched stain's replay becomes a bloodstain ghost of its three samples.
  man.RequestStainReplay(Db(), found->stainId);
  // The request only notes the stain. This Update reads the replay from the database and hands it
  // to the world as one ghost.
  man.Update(Db(), true);
  EXPECT_EQ(world.ghostTypes, (std::vector<tl_int32>{10}));
  EXPECT_EQ(world.ghostCounts, (std::vector<tl_int32>{3}));
  EXPECT_EQ(man.replayCount, 1);
  man.ClearAll();
  EXPECT_EQ(man.GetStainCount(), 0);
  EXPECT_EQ(world.stopped.size(), 2u);
}

TEST_F(StainManTest, TheOwnStainFollowsTheSaveDataAndIsFoundWithinTheDistance) {
  GameDataMan* data = GameDataMan::CreateGameDataMan();
  ASSERT_NE(data, nullptr);
  BloodStainMan man;
  // With no stain in the save data, refreshing with true shows nothing and plays no effect.
  man.RefreshOwnStain(true);  // the save data hold none
  EXPECT_EQ(man.GetOwnStain(), nullptr);
  EXPECT_TRUE(world.played.empty());
  BloodStainRecord* record = data->GetOwnBloodStain();
  ASSERT_NE(record, nullptr);
  // The first vector becomes the stain's place and the second its rotation, where 1.5 turns up
  // again. Both flags are set before the refresh, so the stain counts as present when it is read.
  record->position[0] = 3.0f;
  record->position2[1] = 1.5f;
  record->flag = 1;
  data->m_ownBloodStainPresent = 1;
  man.RefreshOwnStain(true);
  ASSERT_NE(man.GetOwnStain(), nullptr);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{96}));
  EXPECT_FLOAT_EQ(world.lastY, 0.1f);
  EXPECT_FLOAT_EQ(man.GetOwnStain()->rotation[1], 1.5f);
  EXPECT_EQ(man.FindOwnStainNear(3.0f), nullptr);  // exactly 3 away
  EXPECT_NE(man.FindOwnStainNear(3.01f), nullptr);
  // Placed again: the old effect stops, one new one plays.
  man.RefreshOwnStain(true);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{96, 96}));
  EXPECT_EQ(world.stopped.size(), 1u);
  man.RefreshOwnStain(false);
  EXPECT_EQ(man.GetOwnStain(), nullptr);
  EXPECT_EQ(world.stopped.size(), 2u);
  // The death writing the record shows it at the next update, once.
  BloodStainMan::NoteOwnStainWritten();
  man.Update(nullptr, true);
  ASSERT_NE(man.GetOwnStain(), nullptr);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{96, 96, 96}));
  man.Update(nullptr, true);
  EXPECT_EQ(world.played.size(), 3u);
  man.ClearAll();
  EXPECT_EQ(man.GetOwnStain(), nullptr);
  EXPECT_EQ(world.stopped.size(), 3u);
  GameDataMan::DeleteGameDataMan();
}

TEST_F(StainManTest, TheDebugModesMarkTheirStainsAndThePageListsEveryStain) {
  Peer peer(Db(), 'P', 0);
  peer.Receive(0, Stain('A', 1, kMap, 1.0f, 3));
  peer.Receive(0, Stain('A', 2, kMap, 2.0f, 3));
  Db()->Update(0.0f);
  DbgMenuStaticLabelNode root(u"Root");  // outlives the manager, which takes its page out
  BloodStainMan man;
  man.BuildDebugPage(&root);
  man.BuildDebugPage(&root);  // once
  ASSERT_EQ(root.GetChildCount(), 1u);
  for (int i = 0; i < 2; ++i) man.Update(Db(), true);
  ASSERT_EQ(man.GetStainCount(), 2);
  auto* page = static_cast<DbgMenuItemNode*>(root.GetChild(0));
  // The mode item, three commands, the id tweaker and the list "血痕" with both stains.
  ASSERT_EQ(page->GetChildCount(), 6u);
  auto* list = static_cast<DbgMenuItemNode*>(page->GetChild(5));
  EXPECT_EQ(list->GetChildCount(), 2u);
  EXPECT_EQ(static_cast<DbgMenuItemNode*>(list->GetChild(0))->GetChildCount(), 5u);
  // The mode steps through 0-4 and wraps either way.
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  DbgMenuInput down;
  down.flags = DbgMenuInput::kDecrease;
  // The mode starts at 0, so one step down lands on 4, the last mode, and one step up returns to
  // 0.
  page->GetChild(0)->Update(down, 0);
  EXPECT_EQ(man.GetDrawMode(), BloodStainMan::kDrawById);
  page->GetChild(0)->Update(up, 0);
  EXPECT_EQ(man.GetDrawMode(), BloodStainMan::kDrawNone);
  struct Case {
    tl_int32 mode;
    tl_int32 marked;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, 1}};
  for (const Case& c : cases) {
    world.markedX.clear();
    man.SetDrawMode(c.mode);
    // Only mode 4 is expected to mark a single stain, and this id picks which. Setting it in every
    // pass also shows that modes 1 and 2 mark both stains regardless of it.
    man.drawId = Db()->GetItem(1)->stainId;
    man.Update(Db(), true);
    EXPECT_EQ(man.markedCount, c.marked) << c.mode;
    EXPECT_EQ(static_cast<tl_int32>(world.markedX.size()), c.marked) << c.mode;
  }
  EXPECT_FLOAT_EQ(world.markerSize, 0.4f);
  // "All Clear Blood Stain" empties the list.
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  page->GetChild(1)->Update(decide, 0);
  EXPECT_EQ(man.GetStainCount(), 0);
  // The list is fetched from the page again after the clear instead of going through the earlier
  // pointer.
  list = static_cast<DbgMenuItemNode*>(page->GetChild(5));
  EXPECT_EQ(list->GetChildCount(), 0u);
  // "Create HeroBloodStain" places one at the player; "Delete HeroBloodStain" removes id 2.
  page->GetChild(2)->Update(decide, 0);
  page->GetChild(2)->Update(decide, 0);
  EXPECT_EQ(man.GetHeroCount(), 2);
  page->GetChild(3)->Update(decide, 0);
  ASSERT_EQ(man.GetHeroCount(), 1);
  EXPECT_EQ(man.GetHero(0)->heroId, 1);
}

// ---- wandering ghosts

class GhostTest : public ReplayDbTest {
 protected:
  // As with the stains, the unchecked cast relies on the slot, here 3, whose kind is checked as 5
  // in the spawn interval test.
  ZarnNetWanderingGhostDb* Db() { return static_cast<ZarnNetWanderingGhostDb*>(manager->GetDbAt(3)); }
  static std::vector<tl_uint8> Ghost(char author, tl_uint32 serial, tl_int32 map, tl_float32 x, tl_uint8 life,
                                     tl_uint8 tickets) {
    // Lifetime and tickets travel as single bytes, at offsets 40 and 41 of the packet, so
    // lifetimes are whole seconds on the wire.
    WanderingGhostRecord r;
    Id(r.author, author);
    r.serialLow = serial;
    r.mapBlockId = static_cast<tl_uint32>(map);
    r.position[0] = x;
    r.lifetime = life;
    r.tickets = tickets;
    const std::vector<tl_uint8> replay = Replay(1);
    std::vector<tl_uint8> packed;
    NetDeflateReplay(replay.data(), static_cast<tl_int32>(replay.size()), packed);
    r.uncompressedSize = static_cast<tl_int32>(replay.size());
    r.compressedSize = static_cast<tl_int32>(packed.size());
    std::vector<tl_uint8> b(kNetReplayHeaderSize);
    r.Write(b.data());
    b.insert(b.end(), packed.begin(), packed.end());
    return b;
  }
};

// The page "徘徊幻影 DB": the three switches and the own recording's two settings, then
// one summary per held item with its two sizes.
TEST_F(GhostTest, ThePageSwitchesAndListsTheItems) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"Root");
  Db()->BuildDebugPage(root);
  Db()->BuildDebugPage(root);  // once
  ASSERT_EQ(root->GetChildCount(), 1u);
  auto* page = static_cast<DbgMenuItemNode*>(root->GetChild(0));
  // The 16 item rows exist from the start, even with nothing held, and follow the five settings.
  // Row 5 is therefore the first held item.
  ASSERT_EQ(page->GetChildCount(), 5u + 16u);
  dbgmenutest::RecordingDraw draw;
  for (tl_uint32 i = 0; i < 5; ++i) page->GetChild(i)->Draw(draw, 0);
  const std::vector<std::u16string> labels = {u"【いいえ】<徘徊ゴースト送信禁止", u"【いいえ】<徘徊ゴースト受信禁止",
                                              u"【いいえ】<自分の徘徊ゴースト常時表示するか",
                                              u"【40.000[sec]】<自分の徘徊幻影初期寿命",
                                              u"【8】<自分の徘徊幻影初期チケット枚数"};
  EXPECT_EQ(draw.lines, labels);
  // Each switch turns its own setting on.
  DbgMenuInput right;
  right.flags = DbgMenuInput::kIncrease;
  bool* switches[3] = {&Db()->sendForbidden, &Db()->receiveForbidden, &Db()->alwaysShowOwn};
  for (tl_uint32 i = 0; i < 3; ++i) {
    page->GetChild(i)->Update(right, 0);
    // Switches turned on earlier in the loop stay on: after step i, those from 0 to i are on and
    // the rest still off. This catches a menu row wired to the wrong setting.
    for (tl_uint32 k = 0; k < 3; ++k) EXPECT_EQ(*switches[k], k <= i) << i << " " << k;
  }
  EXPECT_TRUE(Db()->AlwaysShowOwn());
  for (bool* on : switches) *on = false;
  // The held item's line and sizes; an empty line draws nothing.
  Peer peer(Db(), 'P', 0);
  peer.Receive(1, Ghost('A', 5, kMap, 1.0f, 20, 4));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 1);
  draw.lines.clear();
  page->GetChild(5)->Draw(draw, 0);
  page->GetChild(6)->Draw(draw, 0);
  // The held item draws three lines, its summary and its two sizes, and the empty row adds none.
  // The serial appears as two hexadecimal halves.
  ASSERT_EQ(draw.lines.size(), 3u);
  EXPECT_NE(draw.lines[0].find(u"00000000:00000005"), std::u16string::npos);
  EXPECT_NE(draw.lines[0].find(u"チケット:4"), std::u16string::npos);
  EXPECT_NE(draw.lines[0].find(u"<20.0[sec]>"), std::u16string::npos);
  EXPECT_EQ(draw.lines[1], u"《174[byte]》<未圧縮リプレイデータサイズ");
  // The database's end takes its page out of the menu.
  ZarnNetManImp::Destroy();
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete root;
  // A fresh manager is created so that TearDown has one to destroy.
  SetUp();
}

TEST_F(GhostTest, SpawnIntervalFollowsTheSetting) {
  ASSERT_NE(Db(), nullptr);
  EXPECT_EQ(ZarnNetManImp::GetDbKind(3), 5);
  struct Case {
    tl_int32 setting;
    tl_float32 want;
  } cases[] = {{10, 6.0f}, {20, 6.0f}, {30, 7.0f}, {40, 8.0f}, {100, 8.0f}};
  // The setting is clamped: 20 or less gives 6 s and 40 or more gives 8 s, with 30 giving 7 s in
  // between.
  for (const Case& c : cases) {
    Db()->spawnSetting = c.setting;
    EXPECT_FLOAT_EQ(Db()->SpawnInterval(), c.want) << c.setting;
  }
  EXPECT_EQ(Db()->OwnRecordingInterval(), 25);
}

TEST_F(GhostTest, ACopyReceivedTwiceAddsTheTicketsAndKeepsTheShorterLifetime) {
  Peer peer(Db(), 'P', 0);
  // The first two packets are copies of one recording: tickets 2 and 3 add up to 5, and of the
  // lifetimes 30 and 20 the shorter stays. All packets are handled in one Update of 0 s, so no
  // ageing blurs the values.
  peer.Receive(1, Ghost('A', 1, kMap, 1.0f, 30, 2));
  peer.Receive(1, Ghost('A', 1, kMap, 1.0f, 20, 3));
  peer.Receive(1, Ghost('A', 2, kMap, 1.0f, 41, 3));  // longer than an own recording lives
  std::vector<tl_uint8> cut = Ghost('A', 3, kMap, 1.0f, 20, 3);
  // The field should count only the bytes after the header. Writing the whole packet length there
  // claims more than the packet holds, so the recording is dropped.
  NetPutU32(cut.data() + 48, static_cast<tl_uint32>(cut.size()));  // n past the packet
  peer.Receive(1, cut);
  std::vector<tl_uint8> huge = Ghost('A', 4, kMap, 1.0f, 20, 3);
  NetPutU32(huge.data() + 44, 1025);
  peer.Receive(1, huge);
  std::vector<tl_uint8> nan = Ghost('A', 5, kMap, 1.0f, 20, 3);
  NetPutF32(nan.data() + 28, std::numeric_limits<tl_float32>::quiet_NaN());
  peer.Receive(1, nan);
  peer.Receive(0, Ghost('A', 6, kMap, 1.0f, 20, 3));  // another kind
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->tickets, 5);
  EXPECT_FLOAT_EQ(Db()->GetItem(0)->lifetime, 20.0f);
}

TEST_F(GhostTest, TicketsHalveWithEachSendAndShortLivedRecordingsStay) {
  Peer peer(Db(), 'P', 0);
  const std::vector<tl_uint8> replay = Replay(2);
  ZarnNetWanderingGhostDbItem* own = Db()->WriteWanderingGhost(replay.data(), static_cast<tl_int32>(replay.size()));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->tickets, 8);
  EXPECT_TRUE(own->shown);
  // The fraction shows how the lifetime is packed: 39.7 goes out as 39, cut off and not rounded.
  own->lifetime = 39.7f;
  // A send passes on half the tickets, rounded down, plus one: 8 sends 5 and keeps 3, 3 sends 2
  // and keeps 1, and 1 sends 1 and keeps none. Tickets are only moved, so the three sends add up
  // to the original 8.
  const tl_uint8 sentTickets[] = {5, 2, 1};
  for (tl_uint8 want : sentTickets) {
    // One credit allows one send, so it is renewed for each round.
    peer.face.credits = 1;
    Db()->Update(0.0f);
    const std::vector<std::vector<tl_uint8>> sent = peer.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][41], want);
    EXPECT_EQ(sent[0][40], 39);
  }
  peer.face.credits = 1;
  Db()->Update(0.0f);  // no tickets left: gone, nothing sent
  EXPECT_TRUE(peer.Sent().empty());
  EXPECT_EQ(Db()->GetItemCount(), 0);
  // 3.9 s left is below a tenth of the own lifetime: not sent.
  own = Db()->WriteWanderingGhost(replay.data(), static_cast<tl_int32>(replay.size()));
  own->lifetime = 3.9f;
  peer.face.credits = 1;
  Db()->Update(0.0f);
  EXPECT_TRUE(peer.Sent().empty());
  // Sending forbidden: the credit is spent, nothing goes.
  own->lifetime = 30.0f;
  Db()->sendForbidden = true;
  peer.face.credits = 1;
  Db()->Update(0.0f);
  EXPECT_TRUE(peer.Sent().empty());
  // A forbidden send must not cost tickets, or the recording would run out without ever reaching a
  // peer.
  EXPECT_EQ(own->tickets, 8);
}

TEST_F(GhostTest, PickGhostTakesTheNearRecordingThatExpiresFirst) {
  Peer peer(Db(), 'P', 0);
  const std::vector<tl_uint8> replay = Replay(1);
  // An own recording is created already shown, so PickGhost passes over it, although it is held
  // like the others.
  Db()->WriteWanderingGhost(replay.data(), static_cast<tl_int32>(replay.size()));  // own: shown
  peer.Receive(1, Ghost('A', 1, kMap, 30.0f, 20, 1));      // 30 m: too far
  peer.Receive(1, Ghost('A', 2, kMap + 1, 1.0f, 5, 1));    // another block
  peer.Receive(1, Ghost('A', 3, kMap, 10.0f, 30, 1));
  peer.Receive(1, Ghost('A', 4, kMap, 20.0f, 25, 1));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 5);
  tl_uint8 buffer[kNetReplayMaxSize];
  // Recordings 3 and 4 are the only candidates, and 4 wins with 25 s left against 30, although 3
  // is nearer. Recording 2 has just 5 s left but lies in another block.
  ASSERT_EQ(Db()->PickGhost(buffer, sizeof buffer), 174);
  auto shown = [&](tl_uint32 serial) {
    // The search starts at 1 to skip the own recording at index 0, whose serial could match one of
    // those asked for.
    for (tl_int32 i = 1; i < Db()->GetItemCount(); ++i)
      if (Db()->GetItem(i)->serialLow == serial) return Db()->GetItem(i)->shown != 0;
    return false;
  };
  EXPECT_TRUE(shown(4));
  EXPECT_FALSE(shown(3));
  // Each pick marks its recording as shown, so the second call gives recording 3 and the third
  // finds nothing and returns 0.
  EXPECT_EQ(Db()->PickGhost(buffer, sizeof buffer), 174);
  EXPECT_EQ(Db()->PickGhost(buffer, sizeof buffer), 0);
  EXPECT_EQ(Db()->pickedCount, 2);
}

// ---- the wandering ghosts in the world

class GhostWorld : public StainWorld {
 public:
  tl_int32 GetReplayGhostCount() override { return ghosts; }
  // The call is counted before anything can fail, so tests can tell a recording that was never
  // asked for from one that came back empty.
  tl_int32 WriteOwnReplay(tl_uint8* buffer, tl_int32 capacity) override {
    ++ownWrites;
    const std::vector<tl_uint8> r = Replay(ownSamples);
    if (ownSamples <= 0 || static_cast<tl_int32>(r.size()) > capacity) return 0;
    std::memcpy(buffer, r.data(), r.size());
    return static_cast<tl_int32>(r.size());
  }
  tl_int32 ghosts = 0;
  tl_int32 ownSamples = 3;
  tl_int32 ownWrites = 0;
};

class WanderTest : public GhostTest {
 protected:
  void SetUp() override {
    GhostTest::SetUp();
    SetNetWorldLinks(&world);
    // This flag is global and would otherwise carry over from whatever ran before.
    g_wanderGhostSpawnSuppressed = 0;
  }
  void TearDown() override {
    SetNetWorldLinks(nullptr);
    GhostTest::TearDown();
  }
  GhostWorld world;
};

TEST_F(WanderTest, ARecordingNearbySpawnsAGhostEachSpawnIntervalWhileFewerThanTenAreAbout) {
  Peer peer(Db(), 'P', 0);
  peer.Receive(1, Ghost('A', 1, kMap, 1.0f, 30, 1));
  peer.Receive(1, Ghost('A', 2, kMap, 2.0f, 30, 1));
  Db()->Update(0.0f);
  WanderGhostMan man;
  // With uploading off, no own recording enters the database, and every ghost created comes from
  // the two received ones.
  man.uploadEnabled = 0;
  EXPECT_FLOAT_EQ(man.GetSpawnInterval(*Db()), 6.0f);
  // Ten ghosts about: the timer stands still.
  world.ghosts = 10;
  for (int i = 0; i < 100; ++i) man.Update(Db(), 0.1f);
  EXPECT_FLOAT_EQ(man.spawnTimer, 0.0f);
  EXPECT_TRUE(world.ghostTypes.empty());
  // Nine: the first spawn comes once the timer passes 6 s.
  world.ghosts = 9;
  // 0.25 is exact in binary, so 24 steps give exactly 6.0. The timer has to go past the interval,
  // so the 25th step, at 6.25, is the one that spawns and resets it.
  for (int i = 0; i < 24; ++i) man.Update(Db(), 0.25f);
  EXPECT_FLOAT_EQ(man.spawnTimer, 6.0f);
  EXPECT_TRUE(world.ghostTypes.empty());
  man.Update(Db(), 0.25f);
  ASSERT_EQ(world.ghostTypes, (std::vector<tl_int32>{3}));
  EXPECT_EQ(world.ghostCounts, (std::vector<tl_int32>{1}));
  EXPECT_FLOAT_EQ(man.spawnTimer, 0.0f);
  // A suppressed spawn is skipped once, and the flag is cleared.
  g_wanderGhostSpawnSuppressed = 1;
  man.spawnTimer = 6.05f;
  man.Update(Db(), 0.1f);
  EXPECT_EQ(g_wanderGhostSpawnSuppressed, 0);
  EXPECT_EQ(world.ghostTypes.size(), 1u);
  man.spawnTimer = 6.05f;
  man.Update(Db(), 0.1f);
  EXPECT_EQ(world.ghostTypes.size(), 2u);
  EXPECT_EQ(man.spawnedCount, 2);
  // Nothing left to pick: no ghost.
  man.spawnTimer = 6.05f;
  man.Update(Db(), 0.1f);
  EXPECT_EQ(world.ghostTypes.size(), 2u);
  // Without the world character manager nothing spawns and the timer stands.
  world.ghosts = -1;
  man.spawnTimer = 1.0f;
  man.Update(Db(), 0.1f);
  EXPECT_FLOAT_EQ(man.spawnTimer, 1.0f);
}

TEST_F(WanderTest, TheOwnRecordingIsUploadedEachIntervalAndTheTestSwitchShowsIt) {
  struct Case {
    bool testSwitch;
    tl_float32 interval;
  } cases[] = {{false, 25.0f}, {true, 8.0f}};
  for (const Case& c : cases) {
    // The database is shared by both cases, so it is emptied first. Its Update is never called
    // here, so uploads neither age nor disappear and the item count equals the number of uploads.
    Db()->Clear();
    Db()->alwaysShowOwn = c.testSwitch;
    world.ghostTypes.clear();
    world.ghosts = 0;
    WanderGhostMan man;
    // Uploads at the first update, then once per interval (steps of 0.5 s).
    const int steps = static_cast<int>(c.interval * 2.0f) * 2 + 3;
    for (int i = 0; i < steps; ++i) man.Update(Db(), 0.5f);
    EXPECT_EQ(man.uploadedCount, 3) << int(c.testSwitch);
    EXPECT_EQ(Db()->GetItemCount(), 3) << int(c.testSwitch);
    EXPECT_EQ(Db()->GetItem(0)->uncompressedSize, 158 + 16 * 3);
    // The test switch spawns the own ghost with each upload and no foreign one.
    EXPECT_EQ(world.ghostTypes.size(), c.testSwitch ? 3u : 0u) << int(c.testSwitch);
  }
  // No samples (or no player): nothing uploaded, the countdown runs on.
  Db()->Clear();
  Db()->alwaysShowOwn = false;
  world.ownSamples = 0;
  WanderGhostMan man;
  man.Update(Db(), 0.5f);
  EXPECT_EQ(man.uploadedCount, 0);
  EXPECT_EQ(Db()->GetItemCount(), 0);
  // The countdown restarts at 25 even though nothing was uploaded, so an empty recording is not
  // asked for again on every update.
  EXPECT_FLOAT_EQ(man.uploadCountdown, 25.0f);
  // Upload disabled: nothing written.
  world.ownSamples = 2;
  man.uploadEnabled = 0;
  // With the countdown at 0 and samples available an upload would be due, so only the disabled
  // switch can hold it back. The unchanged call count shows that the recording is not even
  // requested.
  man.uploadCountdown = 0.0f;
  const tl_int32 writes = world.ownWrites;
  man.Update(Db(), 0.5f);
  EXPECT_EQ(world.ownWrites, writes);
}

}  // namespace replay_db_test
}  // namespace NS_ZARN
