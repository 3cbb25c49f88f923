// The node database: receiving records and bombs, aging, spreading with tickets and the
// lobby bomb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"

namespace NS_ZARN {
namespace {

class Quiet : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

class Connector : public ZarnNetNodeConnector {
 public:
  bool RequestNodeConnection(const ZarnNetNodeRecord&) override {
    ++requests;
    return true;
  }
  tl_int32 GetConnectionTickets() override { return tickets; }
  int requests = 0;
  tl_int32 tickets = 5;
};

ZarnNetNodeRecord Named(const char* name, tl_uint8 tickets, tl_float32 lifetime) {
  ZarnNetNodeRecord r;
  std::memcpy(r.playerId, name, std::strlen(name));
  r.mapId = 0x0A000000;
  r.level = 20;
  r.chrType = 0;
  r.lifetime = lifetime;
  r.tickets = tickets;
  return r;
}

class NodeDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = ZarnNetManImp::Create(0, &quiet);
    db = static_cast<ZarnNetNodeDb*>(manager->GetDb(1));
    db->SetConnector(&connector);
  }
  void TearDown() override { ZarnNetManImp::Destroy(); }
  ZarnNetDbPacket* Packet(tl_uint8 type, const tl_uint8* bytes, tl_uint16 size) {
    return MakeDbPacket(type, bytes, size);
  }
  Quiet quiet;
  Connector connector;
  ZarnNetManImp* manager = nullptr;
  ZarnNetNodeDb* db = nullptr;
};

TEST_F(NodeDbTest, ReceivedRecordsAreCheckedAndCapped) {
  tl_uint8 bytes[32];
  PackNodeRecord(Named("Carol", 0, 30.0f), 3, bytes);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(0, bytes, 32)));
  ASSERT_EQ(db->GetItemCount(), 1);
  EXPECT_EQ(db->GetItem(0)->record.tickets, 3);
  // A lifetime past the own setting, and a record of the wrong size, are dropped.
  PackNodeRecord(Named("Dave", 0, 31.0f), 3, bytes);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(0, bytes, 32)));
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(0, bytes, 31)));
  EXPECT_EQ(db->GetItemCount(), 1);
  // A record whose area code names no map (11-15) is dropped.
  PackNodeRecord(Named("Erin", 0, 10.0f), 3, bytes);
  bytes[16] = static_cast<tl_uint8>((bytes[16] & 0xF0) | 13);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(0, bytes, 32)));
  EXPECT_EQ(db->GetItemCount(), 1);
  // One player fills at most its share of the items.
  PackNodeRecord(Named("Carol", 0, 10.0f), 1, bytes);
  for (int i = 0; i < 10; ++i) DeleteDbPacket(db->ReceivePacket(nullptr, Packet(0, bytes, 32)));
  EXPECT_EQ(db->GetItemCount(), ZarnNetNodeDb::kItemsPerPlayer);
}

// A peer that floods node records has only its window's share taken; another peer and the
// next window are not held back.
TEST_F(NodeDbTest, APeerTakesAtMostItsShareOfRecordsPerWindow) {
  ZarnNetDbIf flooder(nullptr, nullptr, nullptr), other(nullptr, nullptr, nullptr);
  tl_uint8 bytes[32];
  for (int i = 0; i < 20; ++i) {
    char name[8] = {'F', static_cast<char>('a' + i), 0};
    PackNodeRecord(Named(name, 0, 30.0f), 3, bytes);
    DeleteDbPacket(db->ReceivePacket(&flooder, Packet(0, bytes, 32)));
  }
  EXPECT_EQ(db->GetItemCount(), ZarnNetNodeDb::kRecordsPerPeerWindow);
  PackNodeRecord(Named("Other", 0, 30.0f), 3, bytes);
  DeleteDbPacket(db->ReceivePacket(&other, Packet(0, bytes, 32)));
  EXPECT_EQ(db->GetItemCount(), ZarnNetNodeDb::kRecordsPerPeerWindow + 1);
  // A refused record costs nothing of the window: bad ones are not counted.
  db->Update(ZarnNetNodeDb::kPeerWindowSeconds);
  const tl_int32 before = db->GetItemCount();
  PackNodeRecord(Named("Late", 0, 30.0f), 3, bytes);
  DeleteDbPacket(db->ReceivePacket(&flooder, Packet(0, bytes, 32)));
  EXPECT_EQ(db->GetItemCount(), before + 1);
}

TEST_F(NodeDbTest, BombsMergeAndBadTimesAreDropped) {
  db->bomb.Reset();
  tl_uint8 bytes[8];
  const tl_float32 good[2] = {4.0f, 50.0f};
  std::memcpy(bytes, good, 8);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(1, bytes, 8)));
  EXPECT_EQ(db->bomb.elapsed, 4.0f);
  EXPECT_EQ(db->bomb.threshold, 50.0f);
  const tl_float32 bad[2] = {std::nanf(""), 50.0f};
  std::memcpy(bytes, bad, 8);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(1, bytes, 8)));
  const tl_float32 huge[2] = {1.0f, 5000.0f};
  std::memcpy(bytes, huge, 8);
  DeleteDbPacket(db->ReceivePacket(nullptr, Packet(1, bytes, 8)));
  EXPECT_EQ(db->bomb.elapsed, 4.0f);
  EXPECT_EQ(db->bomb.threshold, 50.0f);
  // Twelve nodes: the goal is 10 + 20 x 14.
  db->bomb.Reset();
  db->bomb.Update(12, 0.0f);
  EXPECT_EQ(db->bomb.threshold, 290.0f);
}

// A taken-over bomb adds the received time to the running one and keeps the larger of the
// two thresholds; going off starts the bomb afresh.
TEST_F(NodeDbTest, TheBombAddsTakenOverTimeKeepsTheLargerThresholdAndGoingOffResetsIt) {
  const struct {
    tl_float32 elapsed, threshold;  // received
    tl_float32 wantElapsed, wantThreshold;
  } cases[] = {{4.0f, 50.0f, 7.0f, 50.0f}, {4.0f, 5.0f, 7.0f, 10.0f}, {0.0f, 10.0f, 3.0f, 10.0f}};
  for (const auto& c : cases) {
    db->bomb.Reset();
    ASSERT_EQ(db->bomb.threshold, LobbyBomb::GetSettings().baseTime);
    db->bomb.elapsed = 3.0f;
    db->bomb.TakeOver(c.elapsed, c.threshold);
    EXPECT_EQ(db->bomb.elapsed, c.wantElapsed) << c.elapsed << " " << c.threshold;
    EXPECT_EQ(db->bomb.threshold, c.wantThreshold) << c.elapsed << " " << c.threshold;
  }
  db->bomb.Reset();
  db->bomb.elapsed = 9.5f;
  EXPECT_FALSE(db->bomb.WentOff());
  EXPECT_EQ(db->bomb.elapsed, 9.5f);
  db->bomb.TakeOver(2.0f, 5.0f);
  ASSERT_TRUE(db->bomb.WentOff());
  EXPECT_EQ(db->bomb.elapsed, 0.0f);
  EXPECT_EQ(db->bomb.threshold, LobbyBomb::GetSettings().baseTime);
  EXPECT_FALSE(db->bomb.WentOff());
}

TEST_F(NodeDbTest, SpreadingHandsOverHalfTheTicketsAndAgingDropsTheSpent) {
  ZarnNetConnectNodeInfo own, peer;
  Initialise(own, nullptr);
  Initialise(peer, reinterpret_cast<const tl_uint8*>("Peer\0\0\0\0\0\0\0\0\0\0\0\0"));
  ZarnNetCreditDbIf face(&own, &peer, db, 5.0f, 3, 1);
  face.Attach();
  ASSERT_TRUE(db->AddItem(Named("Carol", 7, 20.0f)));
  db->sendTimer = 100.0f;  // no connection pass in this test
  db->Update(1.0f / 30);
  ZarnNetDbPacket* sent = face.TakeSend();
  while (sent && sent->type != ZarnNetNodeDb::kNodeRecord) {
    DeleteDbPacket(sent);
    sent = face.TakeSend();
  }
  ASSERT_NE(sent, nullptr);
  ZarnNetNodeRecord out;
  UnpackNodeRecord(sent->data, out);
  DeleteDbPacket(sent);
  EXPECT_EQ(out.tickets, 4);
  EXPECT_EQ(db->GetItem(0)->record.tickets, 3);
  EXPECT_EQ(face.credits, 0);
  // A record with its last ticket handed over goes at the next aging.
  db->GetItem(0)->record.tickets = 1;
  face.credits = 1;
  db->Update(1.0f / 30);
  EXPECT_EQ(db->GetItem(0)->record.tickets, 0);
  db->Update(1.0f / 30);
  EXPECT_EQ(db->GetItemCount(), 0);
  while (ZarnNetDbPacket* p = face.TakeSend()) DeleteDbPacket(p);
  face.Detach();
}

TEST_F(NodeDbTest, TheConnectionPassAsksForACandidateAndSpendsATicket) {
  const tl_float32 pos[3] = {0, 0, 0};
  ASSERT_TRUE(db->AddItem(Named("Carol", 7, 20.0f)));
  db->sendTimer = 100.0f;
  manager->SetPlayerState(pos, 0, nullptr, 0x0A000000, -1, 0, 0, 0, 20);
  manager->Update(1.0f / 30);  // the snapshot moves into current; the pass waits
  db->sendTimer = 0.0f;
  manager->SetPlayerState(pos, 0, nullptr, 0x0A000000, -1, 0, 0, 0, 20);
  manager->Update(1.0f / 30);
  EXPECT_EQ(connector.requests, 1);
  EXPECT_EQ(db->GetItem(0)->record.tickets, 6);
  EXPECT_FLOAT_EQ(db->sendTimer, 6.0f);
  // Without connection tickets the pass skips and waits 4 s more (a node within 5 m of
  // the player would be asked for all the same).
  db->GetItem(0)->record.position[0] = 100.0f;
  connector.tickets = 0;
  db->sendTimer = 0.0f;
  manager->SetPlayerState(pos, 0, nullptr, 0x0A000000, -1, 0, 0, 0, 20);
  manager->Update(1.0f / 30);
  EXPECT_EQ(connector.requests, 1);
  EXPECT_EQ(db->skipCounter, 1);
  // A level outside every window makes no candidate.
  connector.tickets = 5;
  db->sendTimer = 0.0f;
  manager->SetPlayerState(pos, 0, nullptr, 0x0A000000, -1, 0, 0, 0, 90);
  manager->Update(1.0f / 30);
  EXPECT_EQ(connector.requests, 1);
}

TEST_F(NodeDbTest, WithoutTheNetworkStepsNothingIsKept) {
  ASSERT_TRUE(db->AddItem(Named("Carol", 7, 20.0f)));
  db->SetConnector(nullptr);
  db->Update(1.0f / 30);
  EXPECT_EQ(db->GetItemCount(), 0);
}

}  // namespace
}  // namespace NS_ZARN
