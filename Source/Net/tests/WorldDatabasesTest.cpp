// The statue, resonance and arena-entrant databases: what they keep of what peers send,
// what they place in the world, what they offer to whom, and what they save.
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"

namespace NS_ZARN {
namespace {

// Stands in for the platform in every test here: the link state is a constant 0 and each yes-or-no
// question is answered true, so no result depends on the machine's network or sign-in state.
class QuietSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// A world with a local player where the test puts it, recording the effects.
class FakeWorld : public NetWorldLinks {
 public:
  // With hasPlayer off it returns false and leaves out as it was, which is how a test plays a
  // world without a local player. sizeof player is the full 12 bytes because player is an array
  // member, not a pointer.
  bool GetLocalPlayerPosition(tl_float32 out[3]) override {
    if (!hasPlayer) return false;
    std::memcpy(out, player, sizeof player);
    return true;
  }
  // Only the effect id is recorded; position and angle are ignored. Handles count up from 1, so 0
  // is not handed out and each entry in stopped can be told from the others.
  tl_uint32 PlayEffect(tl_int32 id, const tl_float32*, tl_float32) override {
    played.push_back(id);
    return ++lastHandle;
  }
  void StopEffect(tl_uint32 handle) override { stopped.push_back(handle); }
  bool HasHintState() override { return hintState; }
  bool IsBlockLoaded(tl_int32 block) override { return block == loadedBlock; }
  tl_int32 GetMapMessages(tl_int32 block, NetMapMessage* out, tl_int32 capacity) override {
    tl_int32 n = 0;
    for (const NetMapMessage& m : layout)
      if (block == loadedBlock && n < capacity) out[n++] = m;
    return n;
  }
  // Notes each offer, then answers with accept and clears it, so one accept = true takes a single
  // prompt. Without the reset the prompt offered at the next update would be accepted too and the
  // window would open twice.
  bool OfferPrompt(tl_int32 kind, tl_int32 text) override {
    prompts.push_back({kind, text});
    const bool accepted = accept;
    accept = false;
    return accepted;
  }
  bool IsMessageWindowOpen() override { return windowOpen; }
  void CloseMessageWindow() override {
    windowOpen = false;
    ++closes;
  }
  // The request is copied, so a test can look at its fields after the call that passed the
  // reference has returned. The window then counts as open until CloseMessageWindow.
  void OpenMessageWindow(const NetMessageWindowRequest& request, tl_int32 mode) override {
    windowOpen = true;
    windowModes.push_back(mode);
    lastWindow = request;
  }
  // Asking puts the answer back to -1, meaning not answered yet. A test must therefore set answer
  // after the update that asks the question; a value set before it is lost.
  void RequestQuestion(tl_int32 type) override {
    questions.push_back(type);
    answer = -1;
  }
  tl_int32 GetQuestionAnswer() override { return answer; }
  bool hintState = false;
  // The same block as BloodMessageTest::kBlock and the one ResonanceTest::InWorld puts the player
  // in.
  tl_int32 loadedBlock = 0x0A010000;
  std::vector<NetMapMessage> layout;
  std::vector<std::pair<tl_int32, tl_int32>> prompts;
  bool accept = false;
  bool windowOpen = false;
  tl_int32 closes = 0;
  std::vector<tl_int32> windowModes;
  NetMessageWindowRequest lastWindow;
  std::vector<tl_int32> questions;
  tl_int32 answer = -1;
  bool hasPlayer = true;
  tl_float32 player[3] = {0.0f, 0.0f, 0.0f};
  tl_uint32 lastHandle = 0;
  std::vector<tl_int32> played;
  std::vector<tl_uint32> stopped;
};

// Clears all 16 bytes before setting the first, so whatever the id held is gone and two ids made
// from the same letter compare equal byte for byte.
void Id(tl_uint8 out[16], char c) {
  std::memset(out, 0, 16);
  out[0] = static_cast<tl_uint8>(c);
}

// One peer: its node information and its interface on a database.
struct Peer {
  // face is given pointers to own and remote, so these two must stay declared before it: members
  // are built in that order and destroyed in the reverse one. The peer's id is written before
  // Attach, so the database never sees this peer without it. The last three arguments are the
  // credit period, the maximum and the starting credits; a start of 0 makes a peer that only
  // delivers.
  Peer(ZarnNetDb* db, char id, tl_float32 period, tl_int32 maximum, tl_int32 initial)
      : face(&own, &remote, db, period, maximum, initial) {
    Id(remote.onlineId, id);
    face.Attach();
  }
  // Empties the send queue, so a second call returns only what was queued since the first. The
  // packets now belong to the caller, and the tests pass them to Keep.
  std::vector<ZarnNetDbPacket*> Sent() {
    std::vector<ZarnNetDbPacket*> out;
    while (ZarnNetDbPacket* p = face.TakeSend()) out.push_back(p);
    return out;
  }
  // Wraps the payload in a packet of the given kind and hands it to the interface. The tests look
  // at the database only after its next Update.
  void Receive(tl_uint8 type, const void* payload, tl_uint16 size) { face.Deliver(MakeDbPacket(type, payload, size)); }
  ZarnNetConnectNodeInfo own;
  ZarnNetConnectNodeInfo remote;
  ZarnNetCreditDbIf face;
};

// Shared ground of all the tests: a fresh manager for each, with the local player known as 'L' and
// the fake world linked in. Each derived fixture reaches its database by its index in the manager.
class WorldDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = ZarnNetManImp::Create(7, &surveillance);
    // Several tests rely on this letter: a record whose first id byte is 'L' is the local player's
    // own.
    Id(manager->ownNetId, 'L');
    SetNetWorldLinks(&world);
  }
  // Runs after the test body, so the Peer objects local to a test are gone while their database
  // still exists. Kept packets are deleted before the manager, and the world links stay set
  // through Destroy, so an instance torn down there can still reach the fake world.
  void TearDown() override {
    for (ZarnNetDbPacket* p : garbage) DeleteDbPacket(p);
    ZarnNetManImp::Destroy();
    SetNetWorldLinks(nullptr);
  }
  // Call this before any ASSERT on the packets: a failing ASSERT leaves the test at once, and
  // packets not yet kept would leak.
  void Keep(const std::vector<ZarnNetDbPacket*>& packets) { garbage.insert(garbage.end(), packets.begin(), packets.end()); }
  QuietSurveillance surveillance;
  FakeWorld world;
  ZarnNetManImp* manager = nullptr;
  std::vector<ZarnNetDbPacket*> garbage;
};

// ---- statues

class StatueTest : public WorldDbTest {
 protected:
  // An unchecked cast by index; the first statue test proves with dynamic_cast that index 7 really
  // holds this type.
  ZarnNetSpiritualStatueDb* Db() { return static_cast<ZarnNetSpiritualStatueDb*>(manager->GetDbAt(7)); }
  // Sets what the tests tell statues apart by and leaves the rest (high serial, y, z, angle) at
  // the record's defaults. The position lies on the x axis, so the distance between two statues is
  // the difference of their x.
  static SpiritualStatueRecord Statue(char owner, tl_int32 serial, tl_int32 map, tl_float32 x, tl_int16 type) {
    SpiritualStatueRecord r;
    Id(r.owner, owner);
    r.serialLow = serial;
    r.mapId = map;
    r.position[0] = x;
    r.type = type;
    r.poseId = 2;
    return r;
  }
  static std::vector<tl_uint8> Bytes(const SpiritualStatueRecord& r) {
    std::vector<tl_uint8> b(SpiritualStatueRecord::kSize);
    r.Write(b.data());
    return b;
  }
  // Kind 0 with the full 48 bytes is the form the database accepts; the tests of refused packets
  // call peer.Receive directly instead.
  void Receive(Peer& peer, const SpiritualStatueRecord& r) {
    const std::vector<tl_uint8> b = Bytes(r);
    peer.Receive(0, b.data(), static_cast<tl_uint16>(b.size()));
  }
};

// The byte checks pin the layout: owner in 0 to 15, high serial at 16, low serial at 20, map at
// 24, type at 44, pose at 46. All are little-endian, so 0x01020304 starts with 0x04 at byte 20 and
// map 0x0A010000 ends with 0x0A at byte 27. Bytes 28 to 43 remain for the four floats. Moving a
// field would break both peers' packets and saved data.
TEST_F(StatueTest, TheManagerHoldsTheStatueDatabaseAndTheRecordTravelsFieldByField) {
  ASSERT_NE(dynamic_cast<ZarnNetSpiritualStatueDb*>(manager->GetDbAt(7)), nullptr);
  SpiritualStatueRecord r = Statue('A', 0x01020304, 0x0A010000, -12.5f, -3);
  r.serialHigh = 77;
  r.position[1] = 4.0f;
  r.angle = 1.5f;
  const std::vector<tl_uint8> b = Bytes(r);
  EXPECT_EQ(b[0], 'A');
  EXPECT_EQ(b[16], 77);
  EXPECT_EQ(b[20], 0x04);
  EXPECT_EQ(b[27], 0x0A);
  EXPECT_EQ(b[44], 0xFD);  // type -3, little-endian
  EXPECT_EQ(b[46], 2);
  SpiritualStatueRecord back;
  back.Read(b.data());
  // Both sides are compared in written form, not as structs, so padding inside the struct cannot
  // matter.
  EXPECT_EQ(std::memcmp(Bytes(back).data(), b.data(), b.size()), 0);
}

// Seven packets go in and two statues stay. Identity is owner plus serial, so 'A' 1 and 'B' 1 are
// different statues while the repeated 'A' 1 is not added. The peer starts without credits, so
// nothing is sent back to it.
TEST_F(StatueTest, ReceivedStatuesAreHeldOnceAndBadOnesAreDropped) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Receive(peer, Statue('A', 1, 100, 1.0f, 0));
  Receive(peer, Statue('A', 1, 100, 1.0f, 0));  // the same owner and serial
  Receive(peer, Statue('B', 1, 100, 9.0f, 0));  // another owner, same serial
  // A finite coordinate that is still refused: the range check is separate from the check for NaN,
  // which the next record fails through its angle.
  SpiritualStatueRecord far = Statue('C', 2, 100, 5000.5f, 0);
  Receive(peer, far);
  SpiritualStatueRecord nan = Statue('C', 3, 100, 0.0f, 0);
  nan.angle = std::numeric_limits<tl_float32>::quiet_NaN();
  Receive(peer, nan);
  // One byte short of the 48-byte record.
  const std::vector<tl_uint8> shortRecord(47, 0);
  peer.Receive(0, shortRecord.data(), 47);
  // The record itself is valid and of full size, so only the packet's kind can be the cause of its
  // refusal.
  const std::vector<tl_uint8> other = Bytes(Statue('D', 4, 100, 0.0f, 0));
  peer.Receive(1, other.data(), 48);  // another kind
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 2);
}

TEST_F(StatueTest, ObjectsShowAStatueOfTheirMapOrType) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Receive(peer, Statue('A', 1, 0x0A000000, 10.0f, 3));
  Receive(peer, Statue('B', 1, 0x0A000000, 20.0f, 5));
  Receive(peer, Statue('C', 1, 0x0A000000, 30.0f, 5));
  Db()->Update(0.0f);
  // Any map, type 5: the first unshown statue of that type.
  ASSERT_NE(Db()->RegisterObject(1001, ZarnNetSpiritualStatueDb::kAnyMap, 5), nullptr);
  EXPECT_EQ(Db()->RegisterObject(1001, 0x0A000000, 3), nullptr);  // the entity again
  // 0x10005 cut to 16 bits is 5, so it matches type 5. The map 0x0B000000 matches no statue, which
  // shows that the type alone is enough. 'B' is already shown, so this object gets the one of 'C'
  // at x 30.
  ASSERT_NE(Db()->RegisterObject(1002, 0x0B000000, 0x10005), nullptr);  // compared as 16 bits
  ZarnNetSpiritualStatueDb::ObjectView views[4];
  ASSERT_EQ(Db()->ListObjects(views, 4), 2);
  EXPECT_EQ(views[0].entityId, 1001);
  EXPECT_EQ(views[0].position[0], 20.0f);
  // In the flags, 1 means the object shows a statue, 3 that the statue it shows is the player's
  // own, and 0 that it shows none.
  EXPECT_EQ(views[0].flags, 1u);
  EXPECT_EQ(views[0].poseId, 2);
  EXPECT_EQ(views[1].position[0], 30.0f);
  // Shown statues do not age; the unshown one goes after 300 s.
  Db()->Update(300.0f);
  EXPECT_EQ(Db()->GetItemCount(), 2);
  // Taking the object away frees the statue of 'B', which begins to age from here. The next 300 s
  // remove it, while that of 'C', still shown by 1002, stays.
  Db()->UnregisterObject(1001);
  ASSERT_EQ(Db()->ListObjects(views, 4), 1);
  EXPECT_EQ(views[0].entityId, 1002);
  Db()->Update(300.0f);
  EXPECT_EQ(Db()->GetItemCount(), 1);
}

// Both objects fit both statues, so only the distance keeps the second object empty: 1.5 - 1.0 =
// 0.5, below 0.7.
TEST_F(StatueTest, APlaceTakenByAShownStatueKeepsReceivedOnesAwayButNotOwnOnes) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  ASSERT_NE(Db()->RegisterObject(1, 100, 0), nullptr);
  ASSERT_NE(Db()->RegisterObject(2, 100, 0), nullptr);
  Receive(peer, Statue('A', 1, 100, 1.0f, 0));
  Receive(peer, Statue('B', 1, 100, 1.5f, 0));  // within 0.7 of the first
  Db()->Update(0.0f);
  ZarnNetSpiritualStatueDb::ObjectView views[2];
  ASSERT_EQ(Db()->ListObjects(views, 2), 2);
  EXPECT_EQ(views[0].flags, 1u);
  EXPECT_EQ(views[1].flags, 0u);
  // The player's own statue there takes the place over.
  const tl_float32 at[3] = {1.2f, 0.0f, 0.0f};
  // The own statue at 1.2 is just 0.2 from the shown one at 1.0, yet it is not refused: it
  // replaces the received statue on the first object. The views are read without an Update in
  // between, so registering an own statue takes effect at once.
  Db()->RegisterOwnStatue(0, 100, at, 0.0f, 0, 0);
  ASSERT_EQ(Db()->ListObjects(views, 2), 2);
  EXPECT_EQ(views[0].flags, 3u);
  EXPECT_EQ(views[0].position[0], 1.2f);
}

// The place is taken wherever the showing object stands in the list: a free object that
// comes before it does not show the statue either.
TEST_F(StatueTest, AReceivedStatueByATakenPlaceIsShownByNoObjectBeforeOrAfter) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  ASSERT_NE(Db()->RegisterObject(1, 200, 9), nullptr);  // free, fits only map 200
  ASSERT_NE(Db()->RegisterObject(2, 100, 0), nullptr);
  ASSERT_NE(Db()->RegisterObject(3, 200, 9), nullptr);  // free, after the taken place
  Receive(peer, Statue('A', 1, 100, 1.0f, 0));          // shown by object 2
  // The map ids differ (200 here, 100 for the shown statue), so the 0.7 rule goes by position
  // alone.
  Receive(peer, Statue('B', 1, 200, 1.5f, 0));          // within 0.7 of it
  Receive(peer, Statue('C', 1, 200, 9.0f, 0));          // elsewhere: object 1 shows it
  Db()->Update(0.0f);
  ZarnNetSpiritualStatueDb::ObjectView views[3];
  ASSERT_EQ(Db()->ListObjects(views, 3), 3);
  EXPECT_EQ(views[0].flags, 1u);
  EXPECT_EQ(views[0].position[0], 9.0f);
  EXPECT_EQ(views[1].position[0], 1.0f);
  EXPECT_EQ(views[2].flags, 0u);
  // Item 1 is the statue of 'B', the second received. It is still held by the database; it is just
  // not shown.
  EXPECT_FALSE(Db()->GetItem(1)->inUse);
}

// 1 own and 69 received statues make 70, six above the limit of 64. The trim takes three updates:
// the first takes the packets in, the second flags, the third removes.
TEST_F(StatueTest, PastSixtyFourTheOldestReceivedGoAndOwnNever) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  Db()->RegisterOwnStatue(0, 100, at, 0.0f, 0, 0);
  for (tl_int32 i = 0; i < 69; ++i) Receive(peer, Statue('A', i, 100, static_cast<tl_float32>(i), 0));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 70);
  Db()->Update(0.0f);  // the six oldest received are flagged ...
  ASSERT_EQ(Db()->GetItemCount(), 70);
  // Index 0 is the own statue and is passed over, so the flags fall on indexes 1 to 6, which hold
  // serials 0 to 5.
  for (tl_int32 i = 0; i < 70; ++i) EXPECT_EQ(Db()->GetItem(i)->dropped, i >= 1 && i <= 6) << i;
  Db()->Update(0.0f);  // ... and go at the next update
  ASSERT_EQ(Db()->GetItemCount(), 64);
  EXPECT_TRUE(Db()->GetItem(0)->own);
  // With serials 0 to 5 gone, the oldest received statue left is serial 6.
  EXPECT_EQ(Db()->GetItem(1)->record.serialLow, 6);
}

// The own list is corrected at once, the item list only at the next update. After three calls
// there are 2 own statues (slots 0 and 1) but still 3 items, as the replaced one waits to be
// dropped.
TEST_F(StatueTest, AnOwnStatueOfTheSameSlotReplacesTheEarlierOne) {
  const tl_float32 a[3] = {1.0f, 0.0f, 0.0f}, b[3] = {2.0f, 0.0f, 0.0f};
  Db()->RegisterOwnStatue(0, 100, a, 0.0f, 0, 0);
  Db()->RegisterOwnStatue(0, 100, b, 0.0f, 0, 0);
  Db()->RegisterOwnStatue(1, 100, a, 0.0f, 0, 0);
  EXPECT_EQ(Db()->GetOwnCount(), 2);
  EXPECT_EQ(Db()->GetItemCount(), 3);
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 2);
  EXPECT_EQ(Db()->GetItem(0)->record.position[0], 2.0f);
  // Serials are fresh for each statue of this owner.
  EXPECT_NE(Db()->GetOwn(0)->record.serialLow, Db()->GetOwn(1)->record.serialLow);
  EXPECT_EQ(Db()->GetOwn(0)->record.owner[0], 'L');
}

// Both peers start with one credit and differ only in their id, so the owner check alone decides.
// The peer that is the statue's owner gets nothing and keeps its credit; the other pays its one
// credit for one packet.
TEST_F(StatueTest, EveryPeerWithCreditIsOfferedAStatueThatIsNotItsOwn) {
  Peer owner(Db(), 'A', 20.0f, 3, 1);
  Peer other(Db(), 'Q', 20.0f, 3, 1);
  Receive(owner, Statue('A', 1, 100, 1.0f, 0));
  Db()->Update(0.0f);
  const std::vector<ZarnNetDbPacket*> toOwner = owner.Sent(), toOther = other.Sent();
  Keep(toOwner);
  Keep(toOther);
  EXPECT_TRUE(toOwner.empty());
  EXPECT_EQ(owner.face.credits, 1);
  ASSERT_EQ(toOther.size(), 1u);
  EXPECT_EQ(toOther[0]->type, 0);
  ASSERT_EQ(toOther[0]->size, 48);
  EXPECT_EQ(toOther[0]->data[0], 'A');
  EXPECT_EQ(other.face.credits, 0);
}

// A saved record is an 8-byte header, with the kind at byte 0 and the size at byte 4, then the
// fields, padded to a multiple of 4. The own record ends at 8 + 49 = 57, so the next starts at 60;
// that one ends at 60 + 8 + 48 = 116, where the end record stands.
TEST_F(StatueTest, OwnAndReceivedStatuesComeBackFromTheSaveSection) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  const tl_float32 at[3] = {3.0f, 4.0f, 5.0f};
  Db()->RegisterOwnStatue(2, 0x0A010000, at, 1.0f, 7, 8);
  Receive(peer, Statue('A', 1, 100, 1.0f, 0));
  Db()->Update(0.0f);
  std::vector<tl_uint8> buffer(1024, 0);
  ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
  ASSERT_TRUE(Db()->SaveRecords(out));
  // Kind 0 (the own statue, 49 bytes of fields), then kind 1 (48), then the end.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[4], 49);
  EXPECT_EQ(buffer[60], 1);
  EXPECT_EQ(buffer[64], 48);
  EXPECT_EQ(buffer[116], 0xFF);
  EXPECT_EQ(buffer[117], 0xFF);

  // Emptied first, so whatever is counted after the load can only have come from the buffer.
  Db()->ResetOnGameDataClear();
  EXPECT_EQ(Db()->GetItemCount(), 0);
  ZarnNetDataChunk in(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(Db()->LoadRecords(in, 0, 0));
  ASSERT_EQ(Db()->GetOwnCount(), 1);
  EXPECT_EQ(Db()->GetOwn(0)->slot, 2);
  EXPECT_EQ(Db()->GetOwn(0)->record.poseId, 8);
  EXPECT_EQ(Db()->GetOwn(0)->record.position[2], 5.0f);
  EXPECT_EQ(Db()->GetItemCount(), 2);

  // A cut own record (40 of its 49 bytes) is dropped; the records after it still load.
  Db()->ResetOnGameDataClear();
  // Builds a section whose first record is cut but well formed: 8 bytes of header and 40 of
  // fields, with its size byte set to 40 to match. 48 is a multiple of 4, so no padding is due.
  // Bytes 60 to 123 of the good buffer follow: the received record (56 bytes) and the end record
  // (8).
  std::vector<tl_uint8> damaged(buffer.begin(), buffer.begin() + 48);
  damaged[4] = 40;
  damaged.insert(damaged.end(), buffer.begin() + 60, buffer.begin() + 124);
  damaged.resize(1024, 0);
  ZarnNetDataChunk cut(damaged.data(), static_cast<tl_uint32>(damaged.size()), true);
  ASSERT_TRUE(Db()->LoadRecords(cut, 0, 0));
  EXPECT_EQ(Db()->GetOwnCount(), 0);
  // The one item is the received statue, so the reader went on to the next record after refusing
  // the cut one.
  EXPECT_EQ(Db()->GetItemCount(), 1);
}

// ---- resonance

class ResonanceTest : public WorldDbTest {
 protected:
  ZarnNetResonanceMagicDb* Db() { return static_cast<ZarnNetResonanceMagicDb*>(manager->GetDbAt(10)); }
  // The default lifetime of 120 s is still accepted from a peer; one test passes 121 to have the
  // cast refused. The block is the one InWorld puts the player in.
  static std::vector<tl_uint8> Cast(char caster, tl_float32 x, tl_float32 lifetime = 120.0f) {
    ZarnNetResonanceMagicDbItem item;
    Id(item.casterId, caster);
    item.position[0] = x;
    item.blockId = 0x0A010000;
    item.lifetime = lifetime;
    std::vector<tl_uint8> b(ZarnNetResonanceMagicDbItem::kWireSize);
    item.Write(b.data());
    return b;
  }
  // Needed before a test expects a received cast to be placed in the world. SetPlayerState only
  // publishes the state, and the manager's own Update must run before the databases can see it.
  void InWorld() {
    const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
    const tl_int32 near[1] = {0x0A010000};
    manager->SetPlayerState(at, 1, near, 0x0A010000, 0, 0.0f, 0, 0, 1);
    manager->Update(0.0f);  // the published state becomes the current one
  }
};

// Each case places its magics in a fresh manager and reads the level after one update. The cases
// run down to 0 placed, so the list ends with a level of 0 for the debug check that follows.
TEST_F(ResonanceTest, TheLevelFollowsThePlacedMagicsNearThePlayer) {
  Db()->CreateInsMan();
  ResonanceMagicInsMan* ins = Db()->GetInsMan();
  ASSERT_NE(ins, nullptr);
  const struct {
    tl_int32 placed;
    tl_int32 level;
  } cases[] = {{10, 4}, {6, 3}, {3, 2}, {1, 1}, {0, 0}};
  for (const auto& c : cases) {
    // Throws away the instances of the previous case, as the count must come from this case alone.
    // The pointer to the old manager is dead after this and is fetched again below.
    Db()->DestroyInsMan();
    Db()->CreateInsMan();
    ins = Db()->GetInsMan();
    for (tl_int32 i = 0; i < c.placed; ++i) {
      // The x values run from -4.5 in steps of exactly 1, just enough for the spacing rule, which
      // refuses 0.9. With z at 1, the farthest of ten is about 4.6 from the player at the origin,
      // so all of them count.
      const tl_float32 at[3] = {-4.5f + static_cast<tl_float32>(i), 0.0f, 1.0f};
      ASSERT_TRUE(ins->PlaceIns(1, at, 0.0f));
    }
    Db()->Update(0.1f);
    EXPECT_EQ(Db()->count, c.placed) << c.placed;
    EXPECT_EQ(Db()->GetResonanceLevel(), c.level) << c.placed;
  }
  // Nothing is placed at this point, so the computed level would be 0; a set debugLevel is
  // returned in its place.
  Db()->debugLevel = 2;
  EXPECT_EQ(Db()->GetResonanceLevel(), 2);
}

TEST_F(ResonanceTest, PlacementRespectsTheLimitAndSpacingAndEffectsFollowTheLife) {
  Db()->CreateInsMan();
  ResonanceMagicInsMan* ins = Db()->GetInsMan();
  // 0.9 is too near to a, and 20 is a free place but out of the range in which magics count for
  // the level.
  const tl_float32 a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {0.9f, 0.0f, 0.0f}, far[3] = {20.0f, 0.0f, 0.0f};
  ASSERT_TRUE(ins->PlaceIns(1, a, 0.0f));
  EXPECT_FALSE(ins->PlaceIns(1, b, 0.0f));  // within 1 unit
  ASSERT_TRUE(ins->PlaceIns(2, far, 0.0f));
  Db()->Update(1.0f);
  // Two effects for two instances, though only one is in range: the range limits the count, not
  // the effect.
  EXPECT_EQ(world.played, (std::vector<tl_int32>{220, 220}));
  EXPECT_EQ(Db()->count, 1);  // the far one is out of range
  // The far instance was placed in block 2, so it alone goes and its effect is stopped with it.
  Db()->RemoveInsOfBlock(2);
  EXPECT_EQ(ins->GetCount(), 1);
  EXPECT_EQ(world.stopped.size(), 1u);
  // 1.0 + 29.5 = 30.5 s, just past the 30 s an instance lives.
  Db()->Update(29.5f);  // 30 s of life are over
  EXPECT_EQ(ins->GetCount(), 0);
  EXPECT_EQ(world.stopped.size(), 2u);
  // The positions are 2 apart, so spacing refuses none of them; the last two fail because ten
  // instances are the most the manager holds.
  for (tl_int32 i = 0; i < 12; ++i) {
    const tl_float32 at[3] = {static_cast<tl_float32>(2 * i), 0.0f, 0.0f};
    EXPECT_EQ(ins->PlaceIns(1, at, 0.0f), i < 10) << i;
  }
  // Without a local player nothing counts and nothing ages.
  world.hasPlayer = false;
  // 100 s is over three lifetimes, yet all ten instances are still there afterwards: without a
  // player position the update leaves them alone.
  Db()->Update(100.0f);
  EXPECT_EQ(Db()->count, 0);
  EXPECT_EQ(ins->GetCount(), 10);
}

// Of the four packets only the first is kept: the second repeats it, the third claims 121 s of
// life and the fourth is one byte short.
TEST_F(ResonanceTest, ReceivedCastsAreKeptOncePlacedOnceAndCappedAtSixteen) {
  InWorld();
  Db()->CreateInsMan();
  Peer peer(Db(), 'P', 30.0f, 1, 0);
  std::vector<tl_uint8> cast = Cast('A', 1.0f);
  peer.Receive(0, cast.data(), 44);
  peer.Receive(0, cast.data(), 44);
  const std::vector<tl_uint8> stale = Cast('A', 2.0f, 121.0f);
  peer.Receive(0, stale.data(), 44);
  peer.Receive(0, cast.data(), 43);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 1);
  EXPECT_EQ(Db()->GetInsMan()->GetCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->cooldown, 30.0f);
  // The 20 own casts would bring the list to 21, but it stays at 16.
  for (tl_int32 i = 0; i < 20; ++i) {
    const tl_float32 at[3] = {static_cast<tl_float32>(10 + i), 0.0f, 0.0f};
    Db()->RegisterCast(at, 1, 5, 0.0f);
  }
  EXPECT_EQ(Db()->GetItemCount(), 16);
  // With no instance manager received casts are still kept.
  Db()->DestroyInsMan();
  // Shortens one item's life so that a single place comes free below the cap. The following cast
  // of 'B' can then be seen to raise the count from 15 to 16.
  Db()->GetItem(1)->lifetime = 0.5f;
  Db()->Update(1.0f);
  EXPECT_EQ(Db()->GetItemCount(), 15);
  cast = Cast('B', 3.0f);
  peer.Receive(0, cast.data(), 44);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 16);
  EXPECT_EQ(Db()->GetResonanceLevel(), 0);
}

// The cast starts with a cooldown of 30 s: after 29 s the other peer still has its credit, one
// second later it has the packet. The caster had a credit as well and gets nothing.
TEST_F(ResonanceTest, ACastIsOfferedAfterItsCooldownButNeverToItsCaster) {
  Peer caster(Db(), 'A', 30.0f, 1, 1);
  Peer other(Db(), 'Q', 30.0f, 1, 1);
  const std::vector<tl_uint8> cast = Cast('A', 1.0f);
  caster.Receive(0, cast.data(), 44);
  Db()->Update(0.0f);
  Db()->Update(29.0f);
  Keep(other.Sent());
  EXPECT_EQ(other.face.credits, 1);  // still cooling down
  Db()->Update(1.0f);
  std::vector<ZarnNetDbPacket*> sent = other.Sent();
  Keep(sent);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->size, 44);
  EXPECT_EQ(sent[0]->data[0], 'A');
  sent = caster.Sent();
  Keep(sent);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(Db()->GetItemCount(), 1);  // the item stays
}

// ---- arena entrants

class ColiseumTest : public WorldDbTest {
 protected:
  ZarnNetColiseumEntrantDb* Db() { return static_cast<ZarnNetColiseumEntrantDb*>(manager->GetDbAt(13)); }
  // Uses the arena map unless told otherwise, since an entry from another map is refused.
  static std::vector<tl_uint8> Entrant(char owner, tl_float32 x, tl_int32 map = ZarnNetColiseumEntrantDb::kArenaMap) {
    ZarnNetColiseumEntrantDbItem item;
    Id(item.owner, owner);
    item.position[0] = x;
    item.mapId = map;
    std::vector<tl_uint8> b(ZarnNetColiseumEntrantDbItem::kWireSize);
    item.Write(b.data());
    return b;
  }
};

// Both peers hold one credit and neither is the entrant 'L', so only the map each peer reports in
// its node information can make the difference.
TEST_F(ColiseumTest, OnlyArenaEntriesAreKeptAndOnlyArenaPeersAreOffered) {
  const tl_float32 at[3] = {1.0f, 0.0f, 0.0f};
  Db()->RegisterEntrant(at, 0x0A010000, 0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 0);
  Db()->RegisterEntrant(at, ZarnNetColiseumEntrantDb::kArenaMap, 0.0f);
  // Registering the same place again adds nothing, so repeating the call while the player stands
  // still does not fill the list.
  Db()->RegisterEntrant(at, ZarnNetColiseumEntrantDb::kArenaMap, 0.0f);  // the same entry
  EXPECT_EQ(Db()->GetItemCount(), 1);
  Peer outside(Db(), 'O', 5.0f, 3, 1);
  outside.remote.mapId = 0x0A010000;
  Peer inside(Db(), 'I', 5.0f, 3, 1);
  inside.remote.mapId = ZarnNetColiseumEntrantDb::kArenaMap;
  Db()->Update(5.0f);
  std::vector<ZarnNetDbPacket*> in = inside.Sent(), out = outside.Sent();
  Keep(in);
  Keep(out);
  EXPECT_TRUE(out.empty());
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0]->size, 40);
  EXPECT_EQ(in[0]->data[0], 'L');
}

// Being held and being placed are separate steps. 'D' is refused for its map, so three entrants
// are held. They stand at 1.0, 1.1 and 1.14, and one of them is too close to another to be placed,
// so two instances stand for three items.
TEST_F(ColiseumTest, ReceivedEntrantsArePlacedApartAndPlayTheirEffect) {
  const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  const tl_int32 near[1] = {ZarnNetColiseumEntrantDb::kArenaMap};
  manager->SetPlayerState(at, 1, near, ZarnNetColiseumEntrantDb::kArenaMap, 0, 0.0f, 0, 0, 1);
  manager->Update(0.0f);
  Db()->CreateInsMan();
  Peer peer(Db(), 'P', 5.0f, 3, 0);
  for (const auto& e : {Entrant('A', 1.0f), Entrant('B', 1.1f), Entrant('C', 1.14f), Entrant('D', 2.0f, 0x0A010000)})
    peer.Receive(0, e.data(), 40);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 3);
  EXPECT_EQ(Db()->GetInsMan()->GetCount(), 2);
  Db()->Update(1.0f);
  EXPECT_EQ(world.played, (std::vector<tl_int32>{111, 111}));
  // Removing the block's instances stops their effects too: both handles handed out appear in
  // stopped.
  Db()->RemoveInsOfBlock(ZarnNetColiseumEntrantDb::kArenaMap);
  EXPECT_EQ(Db()->GetInsMan()->GetCount(), 0);
  EXPECT_EQ(world.stopped.size(), 2u);
}

// ---- written messages

class BloodMessageTest : public WorldDbTest {
 protected:
  static constexpr tl_uint32 kBlock = 0x0A010000;
  // The base set-up must come first, as Online works on the manager it creates.
  void SetUp() override {
    WorldDbTest::SetUp();
    Online();
  }
  // Puts the player in kBlock and switches the manager to active. Without isActive
  // WriteBloodMessage refuses, as the retirement test shows at its end.
  void Online() {
    const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
    const tl_int32 near[1] = {static_cast<tl_int32>(kBlock)};
    manager->SetPlayerState(at, 1, near, static_cast<tl_int32>(kBlock), 0, 0.0f, 0, 0, 1);
    manager->Update(0.0f);
    manager->isActive = true;
  }
  ZarnNetBloodMessageDb* Db() { return static_cast<ZarnNetBloodMessageDb*>(manager->GetDbAt(4)); }
  // Built with body 3 and insert 4, which the reading test looks for in the window request; only
  // author, serial, x and the two ratings vary between tests.
  static BloodMessageRecord Message(char author, tl_uint32 serial, tl_float32 x, tl_int16 good = 0,
                                    tl_int16 bad = 0) {
    BloodMessageRecord r;
    Id(r.author, author);
    r.serialLow = serial;
    r.mapBlockId = kBlock;
    r.position[0] = x;
    r.bodyId = 3;
    r.insertId = 4;
    r.good = good;
    r.bad = bad;
    return r;
  }
  void Receive(Peer& peer, const BloodMessageRecord& r) {
    tl_uint8 b[BloodMessageRecord::kSize];
    r.Write(b);
    peer.Receive(0, b, sizeof b);
  }
  // Writes as the local player, with name 1510, body 7 and insert 8. The ASSERT leaves only this
  // helper, so after a failed write the calling test runs on.
  void Write(tl_float32 x) {
    const tl_float32 at[3] = {x, 0.0f, 0.0f};
    ASSERT_TRUE(Db()->WriteBloodMessage(at, 1510, kBlock, 0.0f, 7, 8));
  }
};

// Each rating keeps the highest count heard, on its own: good is the largest of 5, 3 and 4, so 5,
// and bad the largest of 2, 1 and 9, so 9. Repeated reports can therefore not add up or lower a
// count.
TEST_F(BloodMessageTest, ReceivedMessagesMergeTheirRatingsAndOwnOnesDoNotComeBack) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Receive(peer, Message('L', 1, 1.0f));  // the player's own, not held: discarded
  Receive(peer, Message('A', 1, 1.0f, 5, 2));
  Receive(peer, Message('A', 1, 1.0f, 3, 1));  // lower counts change nothing
  Receive(peer, Message('A', 1, 1.0f, 4, 9));  // higher ones raise them
  BloodMessageRecord nan = Message('B', 1, 0.0f);
  nan.position[1] = std::numeric_limits<tl_float32>::quiet_NaN();
  Receive(peer, nan);
  tl_uint8 shortRecord[51] = {};
  peer.Receive(0, shortRecord, sizeof shortRecord);
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->record.good, 5);
  EXPECT_EQ(Db()->GetItem(0)->record.bad, 9);
  // An own message held as own merges what a peer says of it.
  Write(10.0f);
  BloodMessageRecord mine = Db()->GetItem(1)->record;
  mine.good = 6;
  Receive(peer, mine);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 2);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetOwn(0)->record.good, 6);
}

// 1 own and 128 others make 129 items, one over the capacity. The trim then goes well below it:
// 129 - 33 = 96, so the next few arrivals do not start it again.
TEST_F(BloodMessageTest, PastTheCapacityTheOldestOthersAreMarkedUntil96Remain) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Write(-1.0f);
  for (tl_uint32 i = 0; i < 128; ++i) Receive(peer, Message('A', i + 1, static_cast<tl_float32>(i)));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 129);
  Db()->Update(0.0f);
  tl_int32 marked = 0;
  for (tl_int32 i = 0; i < 129; ++i) {
    const ZarnNetBloodMessageDbItem* item = Db()->GetItem(i);
    if (item->flags & ZarnNetBloodMessageDbItem::kMarked) {
      ++marked;
      EXPECT_FALSE(item->flags & ZarnNetBloodMessageDbItem::kOwn);
      // The others arrived with serials 1 to 128 in order, so the 33 oldest are exactly serials 1
      // to 33.
      EXPECT_LE(item->record.serialLow, 33u) << i;  // the oldest
    }
  }
  EXPECT_EQ(marked, 33);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 96);
}

// Six own messages are the most the player may have. The own list changes at once, while items and
// instances follow at the next update, so the counts differ in between.
TEST_F(BloodMessageTest, ASeventhMessageRetiresTheOldestAndErasingZeroRetiresAll) {
  Db()->CreateInstanceManagers();
  for (tl_int32 i = 0; i < 6; ++i) Write(static_cast<tl_float32>(3 * i));
  EXPECT_EQ(Db()->GetOwnInsMan()->GetCount(), 6);
  const tl_uint32 oldest = Db()->GetOwn(0)->record.serialLow;
  Write(30.0f);
  EXPECT_EQ(Db()->GetOwnCount(), 6);
  EXPECT_NE(Db()->GetOwn(0)->record.serialLow, oldest);
  // The retired request is dismantled at the next update: until then its instance and
  // its item stay.
  EXPECT_EQ(Db()->GetItemCount(), 7);
  EXPECT_EQ(Db()->GetOwnInsMan()->GetCount(), 7);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 6);
  EXPECT_EQ(Db()->GetOwnInsMan()->GetCount(), 6);
  std::vector<MyBloodMessageEntry> entries;
  Db()->CollectMyMessageEntries(entries);
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].nameId, 1510);
  EXPECT_EQ(entries[0].bodyId, 7);
  // Zero for both halves of the serial does not name a message but means all of the player's own.
  Db()->EraseMyMessage(0, 0);
  EXPECT_EQ(Db()->GetOwnCount(), 0);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 0);
  EXPECT_EQ(Db()->GetOwnInsMan()->GetCount(), 0);
  // Offline nothing is written.
  manager->isActive = false;
  const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  EXPECT_FALSE(Db()->WriteBloodMessage(at, 1, kBlock, 0.0f, 1, 1));
}

TEST_F(BloodMessageTest, CrowdingDecidesBetweenNormalHintAndNothing) {
  const struct {
    std::vector<tl_float32> placed;  // x of the messages already there
    tl_float32 x;
    tl_int32 type;                   // -1: not placed
  } cases[] = {
      {{0.0f}, std::sqrt(113.0f), 1},
      {{0.0f, 0.0f, 0.0f, 0.0f}, std::sqrt(1.5f), 2},
      {{0.0f}, 1.0f, -1},
      {{}, 0.0f, 1},
  };
  for (const auto& c : cases) {
    Db()->DestroyInstanceManagers();
    Db()->CreateInstanceManagers();
    BloodMessageInsMan* delivered = Db()->GetDeliveredInsMan();
    for (tl_float32 x : c.placed) delivered->AddInstance(nullptr, Message('Z', 0, x), -1, 1);
    ZarnNetBloodMessageDbItem item;
    item.record = Message('A', 1, c.x);
    delivered->PlaceItem(&item, Db()->GetOwnInsMan());
    const tl_int32 count = delivered->GetCount();
    if (c.type < 0) {
      EXPECT_EQ(count, static_cast<tl_int32>(c.placed.size())) << c.x;
      continue;
    }
    ASSERT_EQ(count, static_cast<tl_int32>(c.placed.size()) + 1) << c.x;
    // A new instance is added at the end of the list, so the one just placed is the last.
    BloodMessageIns* last = delivered->First();
    while (last->next) last = last->next;
    EXPECT_EQ(static_cast<tl_int32>(last->Type()), c.type) << c.x;
    EXPECT_TRUE(item.flags & ZarnNetBloodMessageDbItem::kPlaced);
    // The placed instance points to item, which is local to this pass, so the managers must go
    // before it does. Their end also clears kPlaced, which leaves the item free to be placed again
    // by the next managers.
    Db()->DestroyInstanceManagers();
    EXPECT_FALSE(item.flags & ZarnNetBloodMessageDbItem::kPlaced);
  }
}

// The start range and the end range differ, so a player at the edge does not make the hint
// flicker. At 5.5 it is hidden, at 5.0 it shows, at 5.9 it still shows, at 6.0 it ends, and back
// at 5.5 it stays hidden. One effect played and one stopped match this single showing.
TEST_F(BloodMessageTest, HintMessagesShowWithinTheStartRangeAndStayToTheEnd) {
  Db()->CreateInstanceManagers();
  Db()->GetDeliveredInsMan()->AddInstance(nullptr, Message('Z', 0, 0.0f), 77, 2);
  BloodMessageIns* hint = Db()->GetDeliveredInsMan()->First();
  world.hintState = true;
  const tl_float32 steps[] = {5.5f, 5.0f, 5.9f, 6.0f, 5.5f};
  const bool visible[] = {false, true, true, false, false};
  for (int i = 0; i < 5; ++i) {
    world.player[0] = steps[i];
    Db()->Update(0.0f);
    EXPECT_EQ((hint->flags & BloodMessageIns::kVisible) != 0, visible[i]) << steps[i];
  }
  EXPECT_EQ(world.played, (std::vector<tl_int32>{113}));
  EXPECT_EQ(world.stopped.size(), 1u);
  // Without the hint state it never shows, not even next to the player.
  world.hintState = false;
  world.player[0] = 0.5f;
  Db()->Update(0.0f);
  EXPECT_FALSE(hint->flags & BloodMessageIns::kVisible);
  // Disabled by its entity id, a normal message hides.
  Db()->GetDeliveredInsMan()->AddInstance(nullptr, Message('Z', 0, 0.0f), 78, 1);
  Db()->Update(0.0f);
  EXPECT_TRUE(hint->next->flags & BloodMessageIns::kVisible);
  // Only sets the state; the instance hides at the update after it.
  Db()->SetEnabledByEntityId(false, 78);
  Db()->Update(0.0f);
  EXPECT_FALSE(hint->next->flags & BloodMessageIns::kVisible);
}

// The steps need one update each: the first places the message, the second offers the prompt, the
// third takes the acceptance and opens the window. Reading is what allows the rating, since
// opening the window puts the message in the read list.
TEST_F(BloodMessageTest, ReadingADeliveredMessageRemembersItForOneRating) {
  Db()->CreateInstanceManagers();
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Receive(peer, Message('A', 1, 0.5f, 2, 1));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetDeliveredInsMan()->GetCount(), 1);
  EXPECT_EQ(Db()->receivedCount, 1);
  Db()->Update(0.0f);
  ASSERT_FALSE(world.prompts.empty());
  EXPECT_EQ(world.prompts.back(), std::make_pair(6, 50000210));
  world.accept = true;
  Db()->Update(0.0f);
  EXPECT_EQ(world.windowModes, (std::vector<tl_int32>{0}));
  EXPECT_EQ(world.lastWindow.bodyId, 3);
  // The top bit of this value marks an own message and the rest is the good count, so a delivered
  // message with 2 good reads as plain 2.
  EXPECT_EQ(ZarnNetBloodMessageDb::Shown().goodAndOwn, 2);
  EXPECT_EQ(Db()->GetReadCount(), 1);
  const tl_uint8* author = Db()->GetItem(0)->record.author;
  Db()->RateBloodMessage(author, 0, 1, true, false);
  // The second call changes nothing. Good went from 2 to 3 once, and 0x8001 is the unchanged bad
  // count of 1 with the top bit saying that the player has rated it.
  Db()->RateBloodMessage(author, 0, 1, true, false);
  std::vector<BloodMessageRatingEntry> entries;
  Db()->CollectRatingEntries(entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].good, 3);
  EXPECT_EQ(entries[0].badAndRated, 0x8001);
  // Walking away closes the window.
  world.player[0] = 5.0f;
  Db()->Update(0.0f);
  EXPECT_EQ(world.closes, 1);
  EXPECT_EQ(Db()->GetDeliveredInsMan()->GetTarget(), nullptr);
}

// A message read a second time keeps one entry, moved to the newest place: the oldest
// entry to leave is then never a second reference to an item that may age away.
TEST_F(BloodMessageTest, AMessageReadAgainKeepsOneEntryInTheReadList) {
  // No instance managers are made here: the test enters the reads itself through RememberRead, so
  // neither prompts nor distance play a part.
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  for (tl_uint32 i = 1; i <= 9; ++i) Receive(peer, Message('A', i, static_cast<tl_float32>(i)));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 9);
  ZarnNetBloodMessageDbItem* again = Db()->GetItem(0);
  Db()->RememberRead(again);
  Db()->RememberRead(Db()->GetItem(1));
  Db()->RememberRead(again);
  std::vector<BloodMessageRatingEntry> entries;
  Db()->CollectRatingEntries(entries);
  ASSERT_EQ(entries.size(), 2u);
  // Reading serials 1, 2, 1 leaves the order 2, 1, oldest first.
  EXPECT_EQ(entries[0].serialLow, 2u);
  EXPECT_EQ(entries[1].serialLow, 1u);
  // Seven more reads push out the oldest (serial 2); the one read again stays read.
  for (tl_int32 i = 2; i < 9; ++i) Db()->RememberRead(Db()->GetItem(i));
  EXPECT_EQ(Db()->GetReadCount(), 8);
  EXPECT_TRUE(again->flags & ZarnNetBloodMessageDbItem::kRead);
  EXPECT_FALSE(Db()->GetItem(1)->flags & ZarnNetBloodMessageDbItem::kRead);
  // Past their lifetime the unread one goes, the read ones stay, and every entry is held.
  Db()->Update(301.0f);
  EXPECT_EQ(Db()->GetItemCount(), 8);
  Db()->CollectRatingEntries(entries);
  // The vector still held the two entries of the earlier call, so a size of 8 also shows that
  // collecting replaces its content.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0].serialLow, 1u);
  for (const BloodMessageRatingEntry& e : entries) EXPECT_NE(e.serialLow, 2u);
}

// One accepted prompt opens the window in mode 1, for an own message, and asks question 8 in the
// same update. The database then looks at the answer each update and erases only when it is 1.
TEST_F(BloodMessageTest, AnOwnMessageIsErasedWhenTheQuestionIsAnsweredYes) {
  Db()->CreateInstanceManagers();
  Write(0.5f);
  Db()->Update(0.0f);
  world.accept = true;
  Db()->Update(0.0f);
  EXPECT_EQ(world.windowModes, (std::vector<tl_int32>{1}));
  EXPECT_EQ(world.questions, (std::vector<tl_int32>{8}));
  EXPECT_EQ(world.prompts.back(), std::make_pair(3, 50000500));
  // The own bit alone: the message has no good ratings yet.
  EXPECT_EQ(ZarnNetBloodMessageDb::Shown().goodAndOwn, 0x8000);
  // The answer is still the -1 that RequestQuestion set, so the message must survive this update.
  Db()->Update(0.0f);  // no answer yet
  EXPECT_EQ(Db()->GetOwnCount(), 1);
  world.answer = 1;
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetOwnCount(), 0);
  // The instance is gone in the same update as the own entry; the item goes one update later.
  EXPECT_EQ(Db()->GetOwnInsMan()->GetCount(), 0);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->GetItemCount(), 0);
}

// The one message without an item stands for the map's own layout and is not counted. The other
// 128 reach the limit and are cut to 112. Item 0 is protected as read, so items 1 to 16 go and
// item 17 follows item 0. 112 and the layout message make 113 instances.
TEST_F(BloodMessageTest, ThePlacedLimitTrimsTo112KeepingReadAndLayoutMessages) {
  Db()->CreateInstanceManagers();
  BloodMessageInsMan* delivered = Db()->GetDeliveredInsMan();
  delivered->AddInstance(nullptr, Message('Z', 0, 100.0f), -1, 1);
  // Sized once and not grown afterwards, because the instances keep pointers to its elements.
  std::vector<ZarnNetBloodMessageDbItem> items(128);
  for (tl_int32 i = 0; i < 128; ++i) {
    items[static_cast<size_t>(i)].record = Message('A', static_cast<tl_uint32>(i + 1), 200.0f + i);
    delivered->AddInstance(&items[static_cast<size_t>(i)], items[static_cast<size_t>(i)].record, -1, 1);
  }
  items[0].flags |= ZarnNetBloodMessageDbItem::kRead;
  Db()->Update(0.0f);
  // 128 counted: the limit drops to 112, the oldest 16 go (the read one stays), and at
  // 112 the limit is back at 128.
  ASSERT_EQ(delivered->GetCount(), 113);
  EXPECT_EQ(delivered->currentMax, 128);
  EXPECT_EQ(delivered->First()->item, nullptr);
  EXPECT_EQ(delivered->First()->next->item, &items[0]);
  EXPECT_EQ(delivered->First()->next->next->item, &items[17]);
  // Must come before items goes out of scope; otherwise the instances would outlive the items they
  // point to until TearDown.
  Db()->DestroyInstanceManagers();
}

// The own record takes 56 bytes of fields after its 8-byte header, so the held one starts at 64,
// with its size of 52 at byte 68.
TEST_F(BloodMessageTest, SavedOwnAndHeldMessagesComeBackAndLoadsKeep128) {
  Peer peer(Db(), 'P', 20.0f, 3, 0);
  Write(1.0f);
  Receive(peer, Message('A', 1, 2.0f, 1, 2));
  Db()->Update(0.0f);
  std::vector<tl_uint8> buffer(32768, 0);
  ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
  ASSERT_TRUE(Db()->SaveRecords(out));
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[4], 56);
  EXPECT_EQ(buffer[64], 1);
  EXPECT_EQ(buffer[68], 52);
  Db()->Clear();
  ZarnNetDataChunk in(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(Db()->LoadRecords(in, 0, 0));
  ASSERT_EQ(Db()->GetOwnCount(), 1);
  EXPECT_EQ(Db()->GetOwn(0)->nameId, 1510);
  EXPECT_EQ(Db()->GetItemCount(), 2);

  // 130 held messages written by hand: the first 128 load.
  std::vector<tl_uint8> many(32768, 0);
  ZarnNetDataChunk writer(many.data(), static_cast<tl_uint32>(many.size()), false);
  // Each record takes 8 + 52 = 60 bytes, so all 130 and the end record fit well within the buffer.
  for (tl_uint32 i = 0; i < 130; ++i) {
    tl_uint8 b[BloodMessageRecord::kSize];
    Message('A', i + 1, static_cast<tl_float32>(i)).Write(b);
    ASSERT_TRUE(writer.OpenRecord(1, 0));
    writer.WriteBytes(b, sizeof b);
    writer.CloseRecord();
  }
  writer.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  writer.CloseRecord();
  Db()->Clear();
  ZarnNetDataChunk reader(many.data(), static_cast<tl_uint32>(many.size()), true);
  // Too many records are not an error: the load succeeds and the ones past 128 are left out, so
  // the last item is serial 128.
  ASSERT_TRUE(Db()->LoadRecords(reader, 0, 0));
  ASSERT_EQ(Db()->GetItemCount(), 128);
  EXPECT_EQ(Db()->GetItem(127)->record.serialLow, 128u);
}

// Credits are spent only on packets really queued. One message and two updates give two packets,
// so a message stays available after it was sent and the credits fall from 3 to 1.
TEST_F(BloodMessageTest, EveryPeerWithCreditGetsOneMessageAFrame) {
  Peer empty(Db(), 'E', 20.0f, 3, 3);
  Db()->Update(0.0f);
  EXPECT_EQ(empty.face.credits, 3);  // nothing to send: the credit stays
  Write(1.0f);
  Db()->Update(0.0f);
  Db()->Update(0.0f);
  std::vector<ZarnNetDbPacket*> sent = empty.Sent();
  Keep(sent);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]->size, 52);
  EXPECT_EQ(sent[0]->data[0], 'L');
  EXPECT_EQ(empty.face.credits, 1);
}

// ---- vagrant items

// Item rows for weapons 1000 and goods (humanity 0x4000015E, kind 4); each hit id names
// its enemies: item enemy 500 + hit, humanity A 600 + hit, humanity B 700 + hit.
class FakeVagrantWorld : public VagrantWorldLinks {
 public:
  // Three items have rows. Weapon 1001 has wander lot 77, so as a local drop it is exchanged for
  // what that lot gives; the other two have lot 0 and wander as themselves. False for any other id
  // means there is no such item.
  bool GetItemRow(tl_int32 itemId, ItemRow* row) override {
    if (itemId == 1000 || itemId == 1001) {
      row->wanderLot = itemId == 1000 ? 0 : 77;
      row->enemyLotA = 11;
      row->enemyLotB = 12;
      row->durability = 30;
      row->maxQuantity = 5;
      return true;
    }
    if (itemId == ZarnNetItemVagrantDb::kHumanityGoods) {
      row->wanderLot = 0;
      row->goodsKind = 4;
      row->maxQuantity = 99;
      return true;
    }
    return false;
  }
  bool DrawItemLot(tl_int32 lot, tl_int32* itemId, tl_int32* count) override {
    if (lot != 77) return false;
    *itemId = 1000;
    *count = 2;
    return true;
  }
  bool IsOwnWorld() override { return own; }
  // Lists enemies for block 1 only, the block that Vagrant() packs into its hit ids.
  tl_int32 ListVagrantEnemies(tl_int32 block, tl_int32* ids, tl_int32 capacity) override {
    tl_int32 n = 0;
    for (tl_int32 e : enemies)
      if (block == 1 && n < capacity) ids[n++] = e;
    return n;
  }
  // Only the low byte of the hit id counts, so hit 0x100002 gives enemy 502 for items, 602 for
  // humanity A and 702 for humanity B. A vagrant finds its enemy only if that id is also in
  // enemies.
  tl_int32 GetHitVagrantEnemy(tl_int32 hitId, tl_int32 kind) override { return (kind == 0 ? 500 : 500 + 100 * kind) + (hitId & 0xFF); }
  bool EnemyExists(tl_int32) override { return true; }
  bool IsEnemyDead(tl_int32 id) override { return dead == id; }
  // The sign tells the direction: 501 means shown, -501 hidden. SetEnemyVariant likewise records
  // variant A as positive and B as negative.
  void ShowEnemy(tl_int32 id, bool shown) override { shows.push_back(shown ? id : -id); }
  void SetEnemyVariant(tl_int32 id, bool a) override { variants.push_back(a ? id : -id); }
  void SpawnItemLotAt(tl_int32 id, tl_int32 lot) override { lots.push_back({id, lot}); }
  // The session takes a packet for the host only once the host is reachable.
  bool SendToHost(const tl_uint8 (&packet)[8]) override {
    ++hostTries;
    if (hostReachable) toHost.push_back(packet[0]);
    return hostReachable;
  }
  void SendToMember(tl_int32 member, const tl_uint8 (&packet)[8]) override {
    std::array<tl_uint8, 8> p;
    std::memcpy(p.data(), packet, 8);
    toMembers.push_back({member, p});
  }
  tl_int32 GetLocalPlayerBlock() override { return playerBlock; }
  // Gives out one packet per call in order of arrival and false when none is left, which ends the
  // reader's loop. The sender is member 3 for all of them, so answers must go to 3.
  bool Receive(tl_uint8 (&packet)[8], tl_int32* member, bool* fromHost) override {
    if (inbox.empty()) return false;
    std::memcpy(packet, inbox.front().bytes, 8);
    *member = 3;
    *fromHost = inbox.front().fromHost;
    inbox.erase(inbox.begin());
    return true;
  }
  struct In {
    tl_uint8 bytes[8];
    bool fromHost;
  };
  bool own = true;
  tl_int32 dead = -1;
  std::vector<tl_int32> enemies{501, 502, 601, 701};
  std::vector<tl_int32> shows, variants;
  std::vector<std::pair<tl_int32, tl_int32>> lots;
  std::vector<In> inbox;
  bool hostReachable = false;
  tl_int32 hostTries = 0;
  std::vector<tl_uint8> toHost;
  std::vector<std::pair<tl_int32, std::array<tl_uint8, 8>>> toMembers;
  tl_int32 playerBlock = 1;
};

class VagrantTest : public WorldDbTest {
 protected:
  // The vagrant links are set after the base set-up and cleared before the base tear-down, so the
  // manager is created and destroyed without them.
  void SetUp() override {
    WorldDbTest::SetUp();
    SetVagrantWorldLinks(&vworld);
  }
  void TearDown() override {
    SetVagrantWorldLinks(nullptr);
    WorldDbTest::TearDown();
  }
  ZarnNetItemVagrantDb* Db() { return static_cast<ZarnNetItemVagrantDb*>(manager->GetDbAt(9)); }
  // The block goes into the hit id from bit 20 up, so hit 2 of block 1 is 0x100002. The item is
  // its own source here; only a draw from a lot makes the two differ.
  static VagrantRecord Vagrant(tl_int32 item, tl_int32 wander, tl_int32 hitIndex = 1, tl_int32 quantity = 1) {
    VagrantRecord r;
    r.position[0] = 1.0f;
    r.hitId = (1 << 20) | hitIndex;  // block 1
    r.itemId = r.sourceItemId = item;
    r.SetQuantity(quantity);
    r.SetWanderCount(wander);
    return r;
  }
  // Vagrants travel as packet kind 2, where the other databases in these tests use kind 0.
  void Receive(Peer& peer, const VagrantRecord& r) {
    tl_uint8 b[VagrantRecord::kSize];
    r.Write(b);
    peer.Receive(2, b, sizeof b);
  }
  FakeVagrantWorld vworld;
};

// Weapon 1001 shows the exchange: the lot decides item and quantity (two of 1000), the row of the
// drawn item gives the durability of 30, and the source stays 1001. Such a drop counts its first
// wandering at once and has no cooldown, so it can be passed on straight away.
TEST_F(VagrantTest, LocalDropsWanderByTheirLotAndTheSeventeenthPushesOutTheOldest) {
  Db()->AddLocalDrop(Vagrant(1001, 0, 1, 1));  // drawn from lot 77: two of weapon 1000
  ASSERT_EQ(Db()->GetItemCount(), 1);
  const VagrantRecord& drawn = Db()->GetItem(0)->record;
  EXPECT_EQ(drawn.itemId, 1000);
  EXPECT_EQ(drawn.sourceItemId, 1001);
  EXPECT_EQ(drawn.Quantity(), 2);
  EXPECT_EQ(drawn.Durability(), 30);
  EXPECT_EQ(drawn.WanderCount(), 1);
  EXPECT_EQ(Db()->GetItem(0)->cooldown, 0.0f);
  Db()->AddLocalDrop(Vagrant(4242, 0));  // no row: lost
  EXPECT_EQ(Db()->GetItemCount(), 1);
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  Db()->AddHumanityDrop(at, 0x100005, 0.5f);
  ASSERT_EQ(Db()->GetItemCount(), 2);
  const ZarnNetItemVagrantDbItem* humanity = Db()->GetItem(1);
  EXPECT_EQ(humanity->record.itemId, 0x4000015E);
  EXPECT_EQ(humanity->record.sourceItemId, 0x4000015E);
  EXPECT_EQ(humanity->record.Quantity(), 1);
  EXPECT_EQ(humanity->record.hitId, 0x100005);
  // Made at wander count 0, it is a fresh drop: its first wandering counts 1.
  EXPECT_EQ(humanity->record.WanderCount(), 1);
  EXPECT_FALSE(humanity->Received());
  EXPECT_TRUE(humanity->Humanity());
  // 2 items and 15 more make 17, one over the 16 held, so the oldest is pushed out and the
  // humanity moves to index 0.
  for (tl_int32 i = 0; i < 15; ++i) Db()->AddLocalDrop(Vagrant(1000, 3, i));
  EXPECT_EQ(Db()->GetItemCount(), 16);
  EXPECT_EQ(Db()->GetItem(0)->record.itemId, 0x4000015E);  // the drawn weapon went first
  // Away from one's own world nothing is taken.
  vworld.own = false;
  Db()->AddLocalDrop(Vagrant(1000, 3));
  EXPECT_EQ(Db()->GetItemCount(), 16);
}

TEST_F(VagrantTest, TheChangedFlagHoldsUntilTheRecordsAreSavedOrTheGameDataCleared) {
  EXPECT_FALSE(Db()->IsChanged());
  Db()->MarkChanged();
  EXPECT_TRUE(Db()->IsChanged());
  std::vector<tl_uint8> buffer(4096);
  ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
  // Saving clears the flag even with no items in the list.
  ASSERT_TRUE(Db()->SaveRecords(out));
  EXPECT_FALSE(Db()->IsChanged());
  Db()->MarkChanged();
  Db()->ResetOnGameDataClear();
  EXPECT_FALSE(Db()->IsChanged());
}

// The wander count decides where an item goes: 9 lies on the ground, 10 makes variant A with lot
// 11, 20 makes variant B with lot 12. From 10 on the item needs the enemy its hit id names, and
// while that enemy is missing from the block it stays in the list.
TEST_F(VagrantTest, ReceivedItemsSettleOnTheGroundOrWithAnEnemyByTheirWanderCount) {
  Peer peer(Db(), 'P', 120.0f, 1, 0);
  Receive(peer, Vagrant(1000, 9, 1));
  Receive(peer, Vagrant(1000, 10, 2));
  Receive(peer, Vagrant(1000, 20, 3));  // hit 3's item enemy is not in the block: it waits
  Receive(peer, Vagrant(ZarnNetItemVagrantDb::kHumanityGoods, 0, 1));
  Db()->Update(0.0f);
  ASSERT_EQ(Db()->GetItemCount(), 4);
  vworld.enemies = {501, 502, 601, 701};
  Db()->PlaceBlockEnemies(1);
  // One slot for each listed enemy, whether or not a vagrant was given to it.
  ASSERT_EQ(Db()->GetSlotCount(), 4);
  // Wander 10: variant A on hit 2's enemy, dropping lot A; humanity with A count 0 goes to
  // hit 1's humanity A enemy.
  const ZarnNetItemVagrantDb::EnemySlot* a = Db()->FindSlot(502);
  ASSERT_TRUE(a->flags & ZarnNetItemVagrantDb::EnemySlot::kAssigned);
  EXPECT_TRUE(a->flags & ZarnNetItemVagrantDb::EnemySlot::kVariantA);
  EXPECT_EQ(a->dropLot, 11);
  EXPECT_TRUE(Db()->FindSlot(601)->flags & ZarnNetItemVagrantDb::EnemySlot::kHumanity);
  EXPECT_FALSE(Db()->FindSlot(501)->flags & ZarnNetItemVagrantDb::EnemySlot::kAssigned);
  // The two left are the ones with wander counts 9 and 20; an item given to an enemy leaves the
  // list.
  ASSERT_EQ(Db()->GetItemCount(), 2);
  VagrantRecord ground;
  ASSERT_TRUE(Db()->TakeGroundVagrant(1, &ground));
  EXPECT_EQ(ground.WanderCount(), 9);
  EXPECT_FALSE(Db()->TakeGroundVagrant(1, &ground));  // wander 20 never lies on the ground
  // Wander 20 with its enemy present: variant B, lot B.
  vworld.enemies = {503};
  Db()->PlaceBlockEnemies(1);
  EXPECT_FALSE(Db()->FindSlot(503)->flags & ZarnNetItemVagrantDb::EnemySlot::kVariantA);
  EXPECT_EQ(Db()->FindSlot(503)->dropLot, 12);
  // The next update shows it.
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.shows.back(), 503);
}

// The kill is handled over two updates: the first drops the lot and notes the request, the second
// raises the level. These updates pass 0 s, so the timers can be read at their full length.
TEST_F(VagrantTest, AKillDropsTheLotAndRaisesTheRestriction) {
  Peer peer(Db(), 'P', 120.0f, 1, 0);
  Receive(peer, Vagrant(1000, 10, 1));
  Receive(peer, Vagrant(1000, 10, 2));
  Db()->Update(0.0f);
  vworld.enemies = {501, 502};
  Db()->PlaceBlockEnemies(1);
  // The enemies must have appeared before one of them can be found dead.
  Db()->Update(0.0f);  // both appear
  vworld.dead = 501;
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.lots, (std::vector<std::pair<tl_int32, tl_int32>>{{501, 11}}));
  EXPECT_TRUE(Db()->raiseRequest);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->level, 1);
  EXPECT_FLOAT_EQ(Db()->forbidTime, 1800.0f);
  EXPECT_FLOAT_EQ(Db()->graceTime, 3000.0f);
  // Level 0 to 1 gives back every carried vagrant (the living 502's).
  EXPECT_EQ(Db()->GetSlotCount(), 0);
  ASSERT_EQ(Db()->GetItemCount(), 1);
  // The vagrant of 502 comes back with the count it had, since it was not passed on to anyone.
  EXPECT_EQ(Db()->GetItem(0)->record.WanderCount(), 10);
  // Forbid, then grace, then the level falls by one.
  Db()->Update(1800.0f);
  Db()->Update(3000.0f);
  Db()->Update(0.0f);
  EXPECT_EQ(Db()->level, 0);
}

// A vagrant picked up raises the restriction at the next update, as a kill does, but only
// in one's own world.
TEST_F(VagrantTest, APickUpInOnesOwnWorldRaisesTheRestriction) {
  // In another's world the request is discarded, not kept: raiseRequest is false afterwards in
  // both cases, so it cannot take effect later at home.
  const struct {
    bool own;
    tl_int32 level;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    Db()->ResetOnGameDataClear();
    vworld.own = c.own;
    Db()->RequestRestrictionRaise();
    Db()->Update(0.0f);
    EXPECT_EQ(Db()->level, c.level) << c.own;
    EXPECT_FLOAT_EQ(Db()->forbidTime, c.own ? 1800.0f : 0.0f) << c.own;
    EXPECT_FALSE(Db()->raiseRequest);
  }
}

// Every world database takes a peer's packet only at the exact size of its kind's record:
// a valid record one byte short or one byte long is dropped, whole it is kept.
TEST_F(VagrantTest, EachDatabaseTakesOnlyItsRecordsExactSize) {
  manager->isActive = true;
  auto* bonfires = static_cast<ZarnNetBonfireDb*>(manager->GetDbAt(6));
  // A report is only counted for a bonfire that is already known, so 1950 is made first, with no
  // points.
  bonfires->AddPoints(1950, 0, 0, 0);
  auto bytes = [](auto&& write, tl_size size) {
    std::vector<tl_uint8> b(size, 0);
    write(b.data());
    return b;
  };
  std::vector<tl_uint8> message = bytes([](tl_uint8* out) {
    BloodMessageRecord r;
    Id(r.author, 'A');
    r.Write(out);
  }, BloodMessageRecord::kSize);
  // Two 32-bit values: the bonfire's id and the points reported, here 5.
  std::vector<tl_uint8> report(8, 0);
  NetPutU32(report.data(), 1950);
  NetPutU32(report.data() + 4, 5);
  std::vector<tl_uint8> statue = bytes([](tl_uint8* out) {
    SpiritualStatueRecord r;
    Id(r.owner, 'A');
    r.Write(out);
  }, SpiritualStatueRecord::kSize);
  std::vector<tl_uint8> vagrant = bytes([](tl_uint8* out) { Vagrant(1000, 5).Write(out); }, VagrantRecord::kSize);
  std::vector<tl_uint8> cast = bytes([](tl_uint8* out) {
    ZarnNetResonanceMagicDbItem item;
    Id(item.casterId, 'A');
    item.Write(out);
  }, ZarnNetResonanceMagicDbItem::kWireSize);
  std::vector<tl_uint8> entrant = bytes([](tl_uint8* out) {
    ZarnNetColiseumEntrantDbItem item;
    Id(item.owner, 'A');
    item.mapId = ZarnNetColiseumEntrantDb::kArenaMap;
    item.Write(out);
  }, ZarnNetColiseumEntrantDbItem::kWireSize);
  ZarnNetManImp* man = manager;
  // Reads the amount a good packet changes in each database: the number of items, or for the
  // bonfires the additional points of 1950.
  auto held = [man](tl_int32 index) -> tl_int32 {
    switch (index) {
      case 4: return static_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4))->GetItemCount();
      case 6: {
        tl_int32 base, additional;
        static_cast<ZarnNetBonfireDb*>(man->GetDbAt(6))->GetSpotPoints(1950, &base, &additional);
        return additional;
      }
      case 7: return static_cast<ZarnNetSpiritualStatueDb*>(man->GetDbAt(7))->GetItemCount();
      case 9: return static_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9))->GetItemCount();
      case 10: return static_cast<ZarnNetResonanceMagicDb*>(man->GetDbAt(10))->GetItemCount();
      default: return static_cast<ZarnNetColiseumEntrantDb*>(man->GetDbAt(13))->GetItemCount();
    }
  };
  const struct {
    tl_int32 index;
    tl_uint8 kind;
    const std::vector<tl_uint8>* record;
    tl_int32 gain;  // what the whole record adds
  } cases[] = {{4, 0, &message, 1}, {6, 0, &report, 5}, {7, 0, &statue, 1},
               {9, 2, &vagrant, 1}, {10, 0, &cast, 1},  {13, 0, &entrant, 1}};
  for (const auto& c : cases) {
    const tl_size size = c.record->size();
    // The wrong sizes come first and the whole record last, each measured against the amount just
    // before it. The long one is the valid record with a zero byte added.
    for (tl_size sent : {size - 1, size + 1, size}) {
      std::vector<tl_uint8> payload = *c.record;
      payload.resize(sent, 0);
      const tl_int32 before = held(c.index);
      ZarnNetDbPacket* packet = MakeDbPacket(c.kind, payload.data(), static_cast<tl_uint16>(sent));
      // Calls the database directly, without a peer interface. Whatever packet it hands back still
      // belongs to the caller and is deleted here.
      DeleteDbPacket(manager->GetDbAt(c.index)->ReceivePacket(nullptr, packet));
      EXPECT_EQ(held(c.index) - before, sent == size ? c.gain : 0) << c.index << " size " << sent;
    }
  }
}

// Only the front of the list is looked at. The second item could go at once, but the first still
// waits, so the update after 1 s sends nothing. Once the first is due it is sent and leaves the
// list, unlike statues and messages, so a vagrant is in one place at a time.
TEST_F(VagrantTest, OnlyTheOldestIsSentOncePerPeerAndPeersCannotForgeItems) {
  Peer peer(Db(), 'P', 120.0f, 1, 1);
  Db()->AddItem(Vagrant(1000, 3), false);           // waits its re-delivery time
  Db()->AddLocalDrop(Vagrant(1000, 3, 2));          // cooldown 0, behind it
  Db()->Update(1.0f);
  std::vector<ZarnNetDbPacket*> sent = peer.Sent();
  Keep(sent);
  EXPECT_TRUE(sent.empty());
  Db()->Update(300.0f);
  sent = peer.Sent();
  Keep(sent);
  ASSERT_EQ(sent.size(), 1u);
  VagrantRecord out;
  out.Read(sent[0]->data);
  // Passing it on counts as one more wandering: 3 becomes 4 in the packet.
  EXPECT_EQ(out.WanderCount(), 4);
  // The top two bits of the field are zero in what is sent.
  EXPECT_EQ(out.bits >> 30, 0u);
  EXPECT_EQ(Db()->GetItemCount(), 1);
  // One good record, then one broken rule each. Quantity 5 is just what the row of 1000 allows; 6
  // and 0 lie on either side of the range.
  const struct {
    VagrantRecord record;
    bool kept;
  } cases[] = {
      {Vagrant(1000, 5, 1, 5), true},
      {Vagrant(1000, 5, 1, 6), false},  // more than the item holds
      {Vagrant(1000, 5, 1, 0), false},
      {Vagrant(4242, 5), false},        // no such item
      {Vagrant(1000, 1000), false},     // past the wander count's range
  };
  for (const auto& c : cases) {
    const tl_int32 before = Db()->GetItemCount();
    Receive(peer, c.record);
    Db()->Update(0.0f);
    EXPECT_EQ(Db()->GetItemCount() - before, c.kept ? 1 : 0) << c.record.itemId << " " << c.record.Quantity();
  }
}

// Byte 0 is the message kind, 1 for appear; byte 1 is 1 for variant A; bytes 4 to 7 are the
// entity, little-endian, so F5 01 is 501. Of the three packets only the last both comes from the
// host and names an enemy with a slot.
TEST_F(VagrantTest, AppearAndHideComeOnlyFromTheHostAwayFromOnesOwnWorld) {
  vworld.own = false;
  vworld.hostReachable = true;
  vworld.enemies = {501};
  Db()->PlaceBlockEnemies(1);
  // Drops what placing recorded, so the shows counted below come from the messages alone.
  vworld.shows.clear();
  tl_uint8 appear[8] = {1, 1, 0, 0, 0xF5, 0x01, 0, 0};  // entity 501
  FakeVagrantWorld::In fromGuest{}, fromHost{}, unknown{};
  std::memcpy(fromGuest.bytes, appear, 8);
  std::memcpy(fromHost.bytes, appear, 8);
  fromHost.fromHost = true;
  std::memcpy(unknown.bytes, appear, 8);
  // Makes the entity 0x0110, which is 272.
  unknown.bytes[4] = 0x10;  // an entity no slot holds
  unknown.fromHost = true;
  vworld.inbox = {fromGuest, unknown, fromHost};
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.shows, (std::vector<tl_int32>{501}));
  EXPECT_EQ(vworld.variants, (std::vector<tl_int32>{501}));
  EXPECT_TRUE(Db()->requestSent);
}

// A visitor asks its host for the enemy list once the session can carry the request: until
// the host is reachable the request is tried again each update, then never again while
// the visit lasts; back in its own world the flag is cleared for the next visit.
TEST_F(VagrantTest, TheVisitorAsksTheHostOnceTheHostIsReachable) {
  vworld.own = false;
  vworld.enemies = {501};
  Db()->PlaceBlockEnemies(1);
  Db()->Update(0.0f);
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.hostTries, 2);
  EXPECT_TRUE(vworld.toHost.empty());
  EXPECT_FALSE(Db()->requestSent);
  vworld.hostReachable = true;
  for (int i = 0; i < 3; ++i) Db()->Update(0.0f);
  EXPECT_EQ(vworld.toHost, (std::vector<tl_uint8>{0}));
  EXPECT_TRUE(Db()->requestSent);
  vworld.own = true;
  Db()->Update(0.0f);
  EXPECT_FALSE(Db()->requestSent);
  vworld.own = false;
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.toHost, (std::vector<tl_uint8>{0, 0}));
  // Without enemy slots nothing is asked.
  Db()->ClearBlockEnemies(false, -1);
  // The flag must be cleared by an update at home first. Otherwise the silence that follows could
  // come from the earlier request and not from the missing slots.
  vworld.own = true;
  Db()->Update(0.0f);
  vworld.own = false;
  Db()->Update(0.0f);
  EXPECT_EQ(vworld.toHost.size(), 2u);
}

// The host answers a request with one appear message per shown, living enemy of the
// block its player stands in, to the member that asked; a visitor's request is ignored.
TEST_F(VagrantTest, TheHostAnswersARequestWithItsShownEnemiesOfThePlayersBlock) {
  Peer peer(Db(), 'P', 120.0f, 1, 0);
  Receive(peer, Vagrant(1000, 10, 1));
  Receive(peer, Vagrant(1000, 20, 2));
  Db()->Update(0.0f);
  vworld.enemies = {501, 502, 503};
  Db()->PlaceBlockEnemies(1);
  Db()->Update(0.0f);  // 501 (A) and 502 (B) appear; 503 carries nothing
  // Kind 0 is the request, and it comes from a member that is not the host.
  FakeVagrantWorld::In request{{0, 0, 0, 0, 0, 0, 0, 0}, false};
  const struct {
    bool own;
    tl_int32 playerBlock;
    std::vector<std::array<tl_uint8, 8>> answers;
  } cases[] = {
      {true, 1, {{1, 1, 0, 0, 0xF5, 0x01, 0, 0}, {1, 0, 0, 0, 0xF6, 0x01, 0, 0}}},
      {true, 2, {}},   // the host's player is elsewhere
      {false, 1, {}},  // only the host answers
  };
  for (const auto& c : cases) {
    vworld.own = c.own;
    vworld.playerBlock = c.playerBlock;
    vworld.toMembers.clear();
    vworld.inbox = {request};
    Db()->Update(0.0f);
    std::vector<std::array<tl_uint8, 8>> got;
    for (const auto& m : vworld.toMembers) {
      EXPECT_EQ(m.first, 3);
      got.push_back(m.second);
    }
    // F5 01 is 501 with variant byte 1 (A), and F6 01 is 502 with 0 (B). The answers come in slot
    // order, and 503 is left out as it was given no vagrant.
    EXPECT_EQ(got, c.answers) << c.own << " " << c.playerBlock;
  }
}

// The restriction is saved together with the items: with an empty list the section begins with the
// end record, and the level of 2 is not there to be loaded. With one item in the list, level and
// remaining time come back.
TEST_F(VagrantTest, ItemsAndTheRestrictionComeBackFromTheSaveSection) {
  std::vector<tl_uint8> buffer(1024, 0);
  {
    ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
    Db()->level = 2;
    ASSERT_TRUE(Db()->SaveRecords(out));  // no items: only the end record
  }
  EXPECT_EQ(buffer[0], 0xFF);
  Db()->ResetOnGameDataClear();
  ZarnNetDataChunk empty(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(Db()->LoadRecords(empty, 0, 0));
  EXPECT_EQ(Db()->level, 0);
  Peer peer(Db(), 'P', 120.0f, 1, 0);
  Receive(peer, Vagrant(1000, 9));
  Db()->Update(0.0f);
  Db()->level = 3;
  Db()->forbidTime = 100.0f;
  ZarnNetDataChunk out(buffer.data(), static_cast<tl_uint32>(buffer.size()), false);
  ASSERT_TRUE(Db()->SaveRecords(out));
  Db()->ResetOnGameDataClear();
  ZarnNetDataChunk in(buffer.data(), static_cast<tl_uint32>(buffer.size()), true);
  ASSERT_TRUE(Db()->LoadRecords(in, 0, 0));
  ASSERT_EQ(Db()->GetItemCount(), 1);
  // The origin is saved too: after loading, the item still counts as received from a peer.
  EXPECT_TRUE(Db()->GetItem(0)->Received());
  EXPECT_EQ(Db()->level, 3);
  EXPECT_FLOAT_EQ(Db()->forbidTime, 100.0f);
}

// ---- the pages

TEST_F(WorldDbTest, EachWorldDatabaseHangsItsPageUnderTheManagersAndTakesItAlong) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  auto* page = static_cast<DbgMenuItemNode*>(manager->GetDebugPage());
  ASSERT_NE(page, nullptr);
  for (tl_int32 index : {4, 6, 7, 9, 10, 13}) EXPECT_NE(manager->GetDbAt(index)->GetDebugPage(), nullptr) << index;
  // The bonfire page: the three limits, then one line per bonfire; a limit lowered there
  // applies to every bonfire at once.
  auto* bonfires = static_cast<ZarnNetBonfireDb*>(manager->GetDbAt(6));
  bonfires->AddPoints(1950, 30, 10, 0);
  auto* bonfirePage = static_cast<DbgMenuItemNode*>(bonfires->GetDebugPage());
  dbgmenutest::RecordingDraw draw;
  // Children 0 to 2 are the limits, so the first bonfire is child 3.
  bonfirePage->GetChild(3)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_NE(draw.lines[0].find(u"エンティティID:1950 基本:30 追加:10"), std::u16string::npos);
  DbgMenuInput down;
  down.flags = DbgMenuInput::kDecrease;
  for (int i = 0; i < 5; ++i) bonfirePage->GetChild(2)->Update(down, 0);  // total 40 -> 35
  tl_int32 base, additional;
  bonfires->GetSpotPoints(1950, &base, &additional);
  EXPECT_EQ(base + additional, 35);
  // The limits are shared by the whole class and outlive the manager, so they are put back to
  // their defaults; the lowered total would otherwise reach the tests that run later.
  ZarnNetBonfireDb::GetLimits() = ZarnNetBonfireDb::Limits();
  // A written message's line names its author and block.
  const tl_float32 at[3] = {0.0f, 0.0f, 0.0f};
  manager->isActive = true;
  auto* messages = static_cast<ZarnNetBloodMessageDb*>(manager->GetDbAt(4));
  ASSERT_TRUE(messages->WriteBloodMessage(at, 1, 0x0A000000, 0.0f, 3, 4));
  draw.lines.clear();
  static_cast<DbgMenuItemNode*>(messages->GetDebugPage())->GetChild(1)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_NE(draw.lines[0].find(u"L"), std::u16string::npos);
  EXPECT_NE(draw.lines[0].find(u"m10_00_00_00"), std::u16string::npos);
  // A database put in another's place takes its page away with it; the manager's end
  // takes the rest.
  const size_t before = page->GetChildCount();
  // The new database comes from the manager's heap, like the one it replaces. The manager gives
  // the old one back, and the caller has to delete it.
  ZarnNetDb* replaced = manager->ReplaceDbAt(7, new (alignof(ZarnNetDb), ZarnNetManImp::GetHeap()) ZarnNetDb());
  TLDelete(replaced);
  EXPECT_EQ(page->GetChildCount(), before - 1);
  ZarnNetManImp::Destroy();
  EXPECT_EQ(root->GetChildCount(), 0u);
  // TearDown destroys a manager, so a new one takes the place of the one just ended. root can be
  // deleted now, as no page hangs under it any more.
  manager = ZarnNetManImp::Create(7, &surveillance);
  delete root;
}

// Used for failure messages only. It turns each 16-bit unit into one to three bytes by itself, so
// it suits characters that take a single unit, as the page texts here do. For 共 (0x5171) it gives
// E5 85 B1.
std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Every line a page and its sub-pages draw, in order.
void PageLines(const DbgMenuItemNode* node, std::vector<std::u16string>& out) {
  for (tl_size i = 0; i < node->GetChildCount(); ++i) {
    DbgMenuItem* child = node->GetChild(i);
    dbgmenutest::RecordingDraw draw;
    child->Draw(draw, 0);
    out.insert(out.end(), draw.lines.begin(), draw.lines.end());
    if (auto* sub = dynamic_cast<const DbgMenuItemNode*>(child)) PageLines(sub, out);
  }
}

// The resonance page tells its count, rate and level as three labels and lists the placed
// instances of the field's manager; the arena page lists its placed entrants; the vagrant
// page carries the peers' delivery interval and maximum, which the interfaces read.
TEST_F(WorldDbTest, ThePagesListThePlacedInstancesAndTheVagrantDelivery) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  auto* resonance = static_cast<ZarnNetResonanceMagicDb*>(manager->GetDbAt(10));
  auto* entrants = static_cast<ZarnNetColiseumEntrantDb*>(manager->GetDbAt(13));
  resonance->CreateInsMan();
  entrants->CreateInsMan();
  const tl_float32 at[3] = {1.0f, 0.0f, 2.0f};
  // Nothing is updated after this, so the page still reports a resonance count of 0, and the
  // instance has its full 30 s remaining.
  ASSERT_TRUE(resonance->GetInsMan()->PlaceIns(0x0A000000, at, 0.5f));
  // A vagrant's line names its item and source item by the game's texts.
  struct Named : VagrantWorldLinks {
    std::u16string ItemName(tl_int32 id) override { return id == 0x4000010E ? u"Sample herb" : u""; }
  } named;
  // named is local to this test, so the links must be taken back before it ends, which happens
  // right after the cases.
  SetVagrantWorldLinks(&named);
  VagrantRecord herb;
  herb.itemId = herb.sourceItemId = 0x4000010E;
  herb.hitId = 0x100003;
  herb.SetQuantity(1);
  herb.SetWanderCount(9);
  ASSERT_NE(static_cast<ZarnNetItemVagrantDb*>(manager->GetDbAt(9))->AddItem(herb, true), nullptr);
  // The angle of 0.25 appears as 0.2 on the page: with one decimal it lies exactly halfway and is
  // rounded to the even digit.
  ASSERT_TRUE(entrants->GetInsMan()->PlaceIns(ZarnNetColiseumEntrantDb::kArenaMap, at, 0.25f));
  const struct {
    ZarnNetDb* db;
    std::vector<std::u16string> wanted;
  } cases[] = {
      {resonance,
       {u"《0》<共鳴数", u"《0.000》<共鳴率", u"《0》<共鳴レベル",
        u"m10_00_00_00 (1.0, 0.0, 2.0):0.5 remain:30.0"}},
      {entrants, {u"m12_01_00_00 (1.0, 0.0, 2.0):0.2 remain:30.0"}},
      {manager->GetDbAt(9),
       {u"【120.0】<配信間隔[sec]", u"【1】<配信可能最大数", u"○4000010E(Sample herb)<4000010E> x1(0) 00100003("}},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> lines;
    PageLines(static_cast<DbgMenuItemNode*>(c.db->GetDebugPage()), lines);
    for (const std::u16string& want : c.wanted) {
      bool found = false;
      // Looks for the wanted text anywhere in a line, so a want may leave out the parts of a line
      // that do not matter.
      for (const std::u16string& line : lines) found = found || line.find(want) != std::u16string::npos;
      std::string seen;
      for (const std::u16string& line : lines) seen += Utf8(line) + " | ";
      EXPECT_TRUE(found) << Utf8(want) << " among " << seen;
    }
  }
  SetVagrantWorldLinks(nullptr);
  // A statue object tells the statue it shows, or that it shows none.
  auto* statues = static_cast<ZarnNetSpiritualStatueDb*>(manager->GetDbAt(7));
  // This object takes any map, printed as m99_99_99_99, and type 0, so it shows the own statue
  // registered below. The second asks for type 5 on map 0x0A000000, which fits nothing, and its
  // line ends in なし.
  ASSERT_NE(statues->RegisterObject(1007400, ZarnNetSpiritualStatueDb::kAnyMap, 0), nullptr);
  ASSERT_NE(statues->RegisterObject(1007401, 0x0A000000, 5), nullptr);
  statues->RegisterOwnStatue(0, 0x0A010000, at, 0.0f, 0, 2);
  std::vector<std::u16string> statueLines;
  PageLines(static_cast<DbgMenuItemNode*>(statues->GetDebugPage()), statueLines);
  // Builds the serial as the page prints it: the high half, then the low half, 8 hex digits each.
  // It is read back from the statue because the test cannot know which serial it was given.
  const std::u16string serial = [&] {
    char narrow[20];
    const SpiritualStatueRecord& r = statues->GetOwn(0)->record;
    std::snprintf(narrow, sizeof narrow, "%08X%08X", static_cast<tl_uint32>(r.serialHigh), static_cast<tl_uint32>(r.serialLow));
    return std::u16string(narrow, narrow + 16);
  }();
  const std::u16string statueWants[] = {
        u"登録石像オブジェ エンティティID:1007400 マップUID:m99_99_99_99 石像タイプ:0 対応石像>マップUID:m10_01_00_00 ネットSN:" + serial + u" 1",
        u"登録石像オブジェ エンティティID:1007401 マップUID:m10_00_00_00 石像タイプ:5 対応石像>なし",
        u"自分の石像 マップUID:m10_01_00_00 ネットSN:" + serial + u" 位置:(1.000, 0.000, 2.000)",
        u"マップUID:m10_01_00_00 ネットSN:" + serial + u" 1:1:0 位置:(1.000, 0.000, 2.000) Y軸角度:0.000[deg] 石像タイプ:0 石像ポーズID:2"};
  for (const std::u16string& want : statueWants) {
    bool found = false;
    for (const std::u16string& line : statueLines) found = found || line.find(want) != std::u16string::npos;
    EXPECT_TRUE(found) << Utf8(want);
  }
  // Without a field the instance lines are gone.
  resonance->DestroyInsMan();
  std::vector<std::u16string> lines;
  PageLines(static_cast<DbgMenuItemNode*>(resonance->GetDebugPage()), lines);
  for (const std::u16string& line : lines) EXPECT_EQ(line.find(u"remain:"), std::u16string::npos);
  ZarnNetManImp::Destroy();
  manager = ZarnNetManImp::Create(7, &surveillance);
  delete root;
}

// The test entries change the player's real databases, so a single button must not set them off.
// The cases try each button by itself and a step with the modifier key, and only kHeldDecide acts.
TEST_F(StatueTest, ThePageTestEntriesActOnlyOnTheTwoButtonDecide) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  auto* page = static_cast<DbgMenuItemNode*>(Db()->GetDebugPage());
  ASSERT_NE(page, nullptr);
  // The own-statue list and the object list follow the 16 item lines.
  auto* own = dynamic_cast<DbgMenuItemNode*>(page->GetChild(16));
  auto* objects = dynamic_cast<DbgMenuItemNode*>(page->GetChild(17));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(objects, nullptr);
  dbgmenutest::RecordingDraw draw;
  own->GetChild(0)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_EQ(draw.lines[0], u"テスト０ ※Push【□+○】");
  // Written straight into the manager's current state. The loop below updates only the statue
  // database, not the manager, so these values stay.
  manager->current.mapUid = 0x0A000000;
  manager->current.position[0] = 3.0f;
  manager->current.position[2] = -2.0f;
  manager->current.angle = 0.5f;
  DbgMenuInput step, decide, modifiedStep, both;
  step.flags = DbgMenuInput::kIncrease;
  decide.flags = DbgMenuInput::kDecide;
  modifiedStep.flags = DbgMenuInput::kIncrease | DbgMenuInput::kTimes100;
  both.flags = DbgMenuInput::kHeldDecide;
  struct Case {
    DbgMenuItemNode* node;
    tl_int32 child;
    const DbgMenuInput* input;
    tl_int32 own, items, objects;
  };
  // The cases build on each other and must run in this order; the counts are the totals after the
  // case. For example, 102 adds five statues to the one own item, which makes 6, and releasing
  // slot 1 at the end leaves the 5.
  const Case cases[] = {
      {own, 0, &step, 0, 0, 0},            // not a decide: nothing
      {own, 0, &decide, 0, 0, 0},          // a decide without the modifier key: nothing
      {own, 2, &decide, 0, 0, 0},
      {objects, 0, &decide, 0, 0, 0},
      {own, 0, &modifiedStep, 0, 0, 0},    // the modifier key with a step: nothing
      {own, 0, &both, 1, 1, 0},            // 100: an own statue of slot 1 where the player stands
      {own, 0, &both, 1, 1, 0},            // again: it replaces the first (dropped at the update)
      {own, 2, &both, 1, 6, 0},            // 102: five received test statues
      {objects, 0, &both, 1, 6, 4},        // 200: the four test objects
      {objects, 1, &decide, 1, 6, 4},      // 201 without the modifier key: they stay
      {objects, 1, &both, 1, 6, 0},        // 201: gone again
      {own, 1, &decide, 1, 6, 0},          // 101 without the modifier key: slot 1 stays
      {own, 1, &both, 0, 5, 0},            // 101: slot 1 released (its item goes at the update)
  };
  for (const Case& c : cases) {
    c.node->GetChild(static_cast<tl_size>(c.child))->Update(*c.input, 0);
    // Lets replaced and released statues leave the list before the counts are compared.
    Db()->Update(0.0f);
    EXPECT_EQ(Db()->GetOwnCount(), c.own) << c.child;
    EXPECT_EQ(Db()->GetItemCount(), c.items) << c.child;
    EXPECT_EQ(Db()->GetObjectCount(), c.objects) << c.child;
    if (c.node == own && c.child == 0 && c.input == &both) {
      const ZarnNetSpiritualStatueDb::OwnStatue* statue = Db()->GetOwn(0);
      ASSERT_NE(statue, nullptr);
      EXPECT_EQ(statue->slot, 1);
      EXPECT_EQ(statue->record.mapId, 0x0A000000);
      EXPECT_EQ(statue->record.position[0], 3.0f);
      EXPECT_EQ(statue->record.position[2], -2.0f);
      EXPECT_EQ(statue->record.angle, 0.5f);
    }
  }
  // The test statues stand 1 m apart along x from the player, types 0 to 4.
  const ZarnNetSpiritualStatueDbItem* last = Db()->GetItem(Db()->GetItemCount() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(std::memcmp(last->record.owner, "TestData5", 9), 0);
  EXPECT_EQ(last->record.position[0], 8.0f);
  EXPECT_EQ(last->record.type, 4);
  ZarnNetManImp::Destroy();
  manager = ZarnNetManImp::Create(7, &surveillance);
  delete root;
}

}  // namespace
}  // namespace NS_ZARN
