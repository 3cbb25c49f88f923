// The online database frame, the save section, the online manager, the peer link with its
// interfaces, the connect database and the node information.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/ZarnNetConnectDb.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/tests/OnlineBytes.h"

namespace NS_ZARN {
namespace {

using namespace testing_bytes;

// The option defaults the player data reads start the user-preference service, whose
// notification thread would otherwise still run while the process's exit handlers take
// down the locks it uses: the service ends with the test program.
class UserPreferenceServiceEnd : public ::testing::Environment {
 public:
  void TearDown() override { TLUP::TLUserPreferenceService::DestroyInstance(); }
};
[[maybe_unused]] ::testing::Environment* const g_preferenceEnd =
    ::testing::AddGlobalTestEnvironment(new UserPreferenceServiceEnd);

class FakeSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return link; }
  bool IsCableConnected() override { return cable; }
  bool IsSignedIn() override { return signedIn; }
  bool GetOnlineFlag() override { return online; }
  bool IsUserSignedIn() override { return signedIn; }
  tl_int32 link = 0;
  bool cable = true;
  bool signedIn = true;
  bool online = true;
};

// A database that records what it is given to read.
class RecordingDb : public ZarnNetDb {
 public:
  bool ReadSaveData(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32) override {
    reads.push_back({chunk.Capacity(), version, chunk.Capacity() ? chunk.Buffer()[0] : tl_uint8(0)});
    return true;
  }
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf*, ZarnNetDbPacket* packet) override {
    received.push_back(packet->size);
    return packet;
  }
  struct Read {
    tl_uint32 size;
    tl_uint16 version;
    tl_uint8 first;
  };
  std::vector<Read> reads;
  std::vector<tl_uint16> received;
};

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override { manager = ZarnNetManImp::Create(0, &surveillance); }
  void TearDown() override { ZarnNetManImp::Destroy(); }
  // Installs a recording database at the table index.
  RecordingDb* Record(tl_int32 index) {
    RecordingDb* db = new (alignof(RecordingDb), ZarnNetManImp::GetHeap()) RecordingDb();
    if (ZarnNetDb* old = manager->ReplaceDbAt(index, db)) TLDelete(old);
    return db;
  }
  std::vector<tl_uint8> Written() {
    std::vector<tl_uint8> out(4 + 131072 + 16, 0xEE);
    TLIO::TLMemoryOutputStream stream(out.data(), static_cast<tl_uint32>(out.size()));
    EXPECT_TRUE(manager->WriteSaveSection(stream));
    out.resize(static_cast<size_t>(stream.Tell()));
    return out;
  }
  bool Read(const std::vector<tl_uint8>& bytes) {
    TLIO::TLMemoryInputStream stream(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    return manager->ReadSaveSection(stream, 1);
  }

  FakeSurveillance surveillance;
  ZarnNetManImp* manager = nullptr;
};

// ---- the save section

TEST_F(OnlineTest, SectionOfEmptyDatabasesHoldsOneRecordEachAndTheEnd) {
  const std::vector<tl_uint8> s = Written();
  ASSERT_EQ(s.size(), 4u + 131072u);
  EXPECT_EQ(Get32(s, 0), 1u);
  const tl_uint16 kinds[14] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 14; ++i) {
    const size_t at = 4 + 16 * static_cast<size_t>(i);
    EXPECT_EQ(Get16(s, at), kinds[i]) << i;
    EXPECT_EQ(Get16(s, at + 2), 0u);
    EXPECT_EQ(Get32(s, at + 4), 8u);
    // The database's own stream: one end record.
    EXPECT_EQ(Get16(s, at + 8), 0xFFFFu);
    EXPECT_EQ(Get32(s, at + 12), 0u);
  }
  EXPECT_EQ(Get16(s, 4 + 224), 0xFFFFu);
  EXPECT_EQ(Get16(s, 4 + 226), 0u);
  EXPECT_EQ(Get32(s, 4 + 228), 0u);
  for (size_t i = 4 + 232; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  // It reads back unchanged.
  ASSERT_TRUE(Read(s));
  EXPECT_EQ(Written(), s);
}

TEST_F(OnlineTest, SectionWalkSkipsUnknownTagsAndPadsTo4) {
  RecordingDb* messages = Record(4);   // kind 6
  RecordingDb* stains = Record(5);     // kind 7
  RecordingDb* coliseum = Record(13);  // kind 15
  SectionBuilder b;
  b.Record(6, 3, 5, 0xAB).Record(3, 0, 4).Record(4, 0, 0).Record(16, 0, 12).Record(7, 0, 1, 0x11);
  b.Record(15, 2, 0).End();
  // The 5-byte payload is followed by 3 pad bytes: the next header at 16.
  EXPECT_EQ(Get16(b.bytes, 4 + 16), 3u);
  ASSERT_TRUE(Read(b.bytes));
  ASSERT_EQ(messages->reads.size(), 1u);
  EXPECT_EQ(messages->reads[0].size, 5u);
  EXPECT_EQ(messages->reads[0].version, 3);
  EXPECT_EQ(messages->reads[0].first, 0xAB);
  ASSERT_EQ(stains->reads.size(), 1u);
  EXPECT_EQ(stains->reads[0].first, 0x11);
  ASSERT_EQ(coliseum->reads.size(), 1u);
  EXPECT_EQ(coliseum->reads[0].version, 2);
}

TEST_F(OnlineTest, SectionPresenceZeroShortBlocksAndDamagedSizes) {
  RecordingDb* messages = Record(4);
  // Presence 0: a valid section of 4 bytes; nothing after it is read.
  std::vector<tl_uint8> empty = {0, 0, 0, 0, 9, 9};
  TLIO::TLMemoryInputStream in(empty.data(), static_cast<tl_uint32>(empty.size()));
  EXPECT_TRUE(manager->ReadSaveSection(in, 1));
  EXPECT_EQ(in.Tell(), 4);
  EXPECT_TRUE(messages->reads.empty());
  // A block cut short reports false, but its records are delivered.
  SectionBuilder b;
  b.Record(6, 0, 4, 0x22).End();
  std::vector<tl_uint8> cut(b.bytes.begin(), b.bytes.begin() + 4 + 100);
  EXPECT_FALSE(Read(cut));
  ASSERT_EQ(messages->reads.size(), 1u);
  // A record whose size runs past the block ends the walk: nothing behind it is read.
  SectionBuilder damaged;
  damaged.Record(6, 0, 4, 0x33);
  Put32(damaged.bytes, 4 + 4, 200000);
  messages->reads.clear();
  EXPECT_TRUE(Read(damaged.bytes));
  EXPECT_TRUE(messages->reads.empty());
  // A missing presence word is a failure.
  std::vector<tl_uint8> two = {1, 0};
  EXPECT_FALSE(Read(two));
}

TEST(OnlineDataChunk, RecordsAlignAndHeadersMustFit) {
  std::vector<tl_uint8> buffer(64, 0);
  ZarnNetDataChunk out(buffer.data(), 64, false);
  ASSERT_TRUE(out.OpenRecord(1, 0));
  const tl_uint8 six[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(out.WriteBytes(six, 6));
  ASSERT_TRUE(out.OpenRecord(2, 0));
  EXPECT_EQ(out.OpenHeader()->offset, 16u);
  EXPECT_EQ(Get32(buffer, 4), 6u);
  out.CloseRecord();

  ZarnNetDataChunk in(buffer.data(), 64, true);
  const ZarnNetRecordHeader* h = in.NextRecord();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->size, 6u);
  h = in.NextRecord();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->offset, 16u);
  // The next header (at 24) would pass the end of a 31-byte view: none.
  ZarnNetDataChunk shortView(buffer.data(), 31, true);
  shortView.NextRecord();
  shortView.NextRecord();
  EXPECT_EQ(shortView.NextRecord(), nullptr);
  // A writer out of room drops the record and says so.
  ZarnNetDataChunk tiny(buffer.data(), 6, false);
  EXPECT_FALSE(tiny.OpenRecord(1, 0));
  EXPECT_EQ(tiny.DroppedRecords(), 1);
  // Fields that do not end within the chunk are not read.
  tl_uint32 v = 0;
  ZarnNetDataChunk three(buffer.data(), 3, true);
  EXPECT_FALSE(three.ReadU32(&v));
}

// ---- the manager

TEST_F(OnlineTest, SnapshotsEventsAndLevelWindows) {
  manager->Update(1.0f / 30);
  EXPECT_EQ(manager->current.mapUid, -1);
  EXPECT_EQ(manager->current.level, -1);
  EXPECT_EQ(manager->current.nearMapUidCount, 0);
  const tl_float32 pos[3] = {1, 2, 3};
  const tl_int32 near[2] = {0x0A010000, 0x0A020000};
  manager->SetPlayerState(pos, 2, near, 0x0A000000, 100000, 0.5f, 0, 0, 50);
  manager->Update(1.0f / 30);
  EXPECT_EQ(manager->current.mapUid, 0x0A000000);
  EXPECT_TRUE(manager->IsNearMap(0x0A020000));
  EXPECT_FALSE(manager->IsNearMap(0x0A030000));
  struct Case {
    tl_int32 other;
    tl_int32 otherType;
    tl_int32 want;
  } cases[] = {{40, 0, 1}, {45, 0, 2}, {70, 0, -1}, {-1, 0, -1}, {54, 0, 2}, {38, 1, 1}, {30, 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(manager->CompareLevel(c.other, c.otherType), c.want) << c.other;
  // Both types set: only 0 or -1.
  manager->SetPlayerState(pos, 0, nullptr, 0x0A000000, -1, 0, 2, 0, 50);
  manager->Update(1.0f / 30);
  EXPECT_EQ(manager->CompareLevel(40, 1), 0);
  EXPECT_EQ(manager->CompareLevel(90, 1), -1);

  EXPECT_EQ(manager->GetDb(3), nullptr);
  EXPECT_EQ(manager->GetDb(4), nullptr);
  EXPECT_NE(manager->GetDb(15), nullptr);
  EXPECT_EQ(manager->GetDb(0x10000), manager->GetDb(0));
  EXPECT_EQ(ZarnNetManImp::GetDbKind(13), 15);
  EXPECT_EQ(ZarnNetManImp::GetDbKind(14), 0xFFFF);
}

TEST_F(OnlineTest, SignOutAndLanLossLatchForTheRun) {
  ZarnNetSysStepControl step;
  step.isConnected = true;
  manager->SetSysStep(&step);
  manager->Update(1.0f / 30);
  EXPECT_TRUE(step.enableRequest);
  EXPECT_EQ(step.enableChannel, 7);
  EXPECT_TRUE(manager->IsOnline());
  surveillance.signedIn = false;
  manager->Update(1.0f / 30);
  EXPECT_TRUE(manager->sawSignOut);
  EXPECT_TRUE(manager->IsSignInChangedStatus());
  EXPECT_FALSE(manager->IsLinkLostStatus());
  surveillance.signedIn = true;
  manager->Update(1.0f / 30);
  EXPECT_FALSE(manager->IsOnline());
  // The game flow's status clears; the latch stays.
  manager->ResetStatus();
  manager->Update(1.0f / 30);
  EXPECT_FALSE(manager->IsSignInChangedStatus());
  EXPECT_TRUE(manager->sawSignOut);
  surveillance.cable = false;
  manager->Update(1.0f / 30);
  EXPECT_TRUE(manager->IsLinkLostStatus());
  EXPECT_TRUE(manager->sawLanDisconnected);
  EXPECT_TRUE(manager->IsOffline());
  // Not allowed: the step is asked to stop.
  manager->isAllowed = false;
  manager->Update(1.0f / 30);
  EXPECT_FALSE(step.enableRequest);
  EXPECT_TRUE(step.disableRequest);
  manager->SetSysStep(nullptr);
}

// A network start without settings takes the game's while the manager exists: the online
// heap (read at the start), a 40 KiB receive buffer and 18 datagram sockets.
TEST_F(OnlineTest, NetworkStartsWithoutSettingsTakeTheGamesWhileTheManagerLives) {
  ASSERT_EQ(TLNW::GetDefaultNetworkInitParamsMaker(), &ZarnNetManImp::DefaultServiceSettings);
  TLNW::NetworkInitParams engine = TLNW::GetDefaultNetworkInitParams();
  ASSERT_EQ(engine.defaultReceiveBufferKiB, 16);
  ASSERT_EQ(engine.maxDatagramSockets, 8);
  TLNW::NetworkInitParams game = TLNW::MakeNoSettingsNetworkInitParams();
  EXPECT_EQ(game.allocator, ZarnNetManImp::GetHeap());
  EXPECT_EQ(game.defaultReceiveBufferKiB, 40);
  EXPECT_EQ(game.maxDatagramSockets, 18);
  // Everything else stays the engine's.
  EXPECT_EQ(game.defaultSendBufferKiB, engine.defaultSendBufferKiB);
  EXPECT_EQ(game.keyRegistrationMax, engine.keyRegistrationMax);
  EXPECT_EQ(game.qosServerMaxSimultaneousResponses, engine.qosServerMaxSimultaneousResponses);
  EXPECT_EQ(game.heapSize, 0u);
  tl_uint8 record[13];
  TLNW::BuildNetworkStartupRecord(game, record);
  EXPECT_EQ(record[2], 18);
  EXPECT_EQ(record[4], 40);
  ZarnNetManImp::DefaultServiceSettings(nullptr);  // nothing to fill

  // The heap handed down at the time of the start is the one the service runs on.
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  EXPECT_EQ(TLNWD::GetNetworkService()->GetAllocator(), TLGetDefaultHeap());
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  TLNWD::TLNetworkServiceImpl::PrivateHeap own;
  ASSERT_TRUE(own.Setup(TLGetDefaultHeap(), 256 * 1024));
  SetNetHeap(own.GetAllocator());
  EXPECT_EQ(TLNW::MakeNoSettingsNetworkInitParams().allocator, own.GetAllocator());
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  EXPECT_EQ(TLNWD::GetNetworkService()->GetAllocator(), own.GetAllocator());
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  EXPECT_EQ(TLNWD::GetNetworkService()->GetStartCount(), 0u);
  SetNetHeap(nullptr);

  // Without the manager the engine's settings come back.
  ZarnNetManImp::Destroy();
  manager = nullptr;
  EXPECT_EQ(TLNW::GetDefaultNetworkInitParamsMaker(), nullptr);
  EXPECT_EQ(TLNW::MakeNoSettingsNetworkInitParams().defaultReceiveBufferKiB, 16);
  EXPECT_EQ(TLNW::MakeNoSettingsNetworkInitParams().maxDatagramSockets, 8);
}

TEST(OnlineNetId, WideNamesTakeAtMost16LowBytes) {
  tl_uint8 id[16];
  ZarnNetManImp::NetIdFromWide(id, u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(std::memcmp(id, "ABCDEFGHIJKLMNOP", 16), 0);
  EXPECT_EQ(ZarnNetManImp::NetIdToString(id).size(), 16u);
  ZarnNetManImp::NetIdFromWide(id, u"Alpha");
  const tl_uint8 want[16] = {'A', 'l', 'p', 'h', 'a'};
  EXPECT_EQ(std::memcmp(id, want, 16), 0);
  tl_wchar wide[17];
  ZarnNetManImp::NetIdToWide(id, wide);
  EXPECT_EQ(TLString(wide), TLString(u"Alpha"));
  EXPECT_EQ(ZarnNetManImp::NetIdToString(id), TLString(u"Alpha"));
  ZarnNetManImp::NetIdFromWide(id, nullptr);
  EXPECT_EQ(std::memcmp(id, std::vector<tl_uint8>(16, 0).data(), 16), 0);
}

TEST_F(OnlineTest, DebugPageShowsTheSignOutAndClearsTheEvents) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  manager->BuildDebugPage(root);
  auto* page = static_cast<DbgMenuItemNode*>(manager->GetDebugPage());
  ASSERT_NE(page, nullptr);
  ASSERT_GE(page->GetChildCount(), 6u);
  surveillance.signedIn = true;
  manager->Update(1.0f / 30);
  surveillance.signedIn = false;
  manager->Update(1.0f / 30);
  dbgmenutest::RecordingDraw draw;
  page->GetChild(0)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_NE(draw.lines[0].find(u"CH:07"), std::u16string::npos);
  EXPECT_NE(draw.lines[0].find(u"Ver.44"), std::u16string::npos);
  EXPECT_NE(draw.lines[0].find(u"サインアウト済み"), std::u16string::npos);
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  page->GetChild(1)->Update(decide, 0);
  EXPECT_FALSE(manager->sawSignOut);
  EXPECT_FALSE(manager->sawSignIn);
  page->GetChild(3)->Update(decide, 0);
  EXPECT_TRUE(manager->forceSignOut);
  DbgMenuInput up;
  up.flags = DbgMenuInput::kIncrease;
  page->GetChild(0)->Update(up, 0);
  EXPECT_EQ(manager->selectedChannel, 8);
  // Destroying the manager takes its page away.
  ZarnNetManImp::Destroy();
  EXPECT_EQ(root->GetChildCount(), 0u);
  manager = ZarnNetManImp::Create(0, &surveillance);
  delete root;
}

TEST_F(OnlineTest, RandomIsTheStandardMersenneTwister) {
  ZarnNetRandom r(0);
  // The standard generator's 10000th value for the default seed.
  tl_uint32 v = 0;
  for (int i = 0; i < 10000; ++i) v = r.Next();
  EXPECT_EQ(v, 4123659995u);
}

// ---- interfaces and the peer link

TEST(OnlineInterfaces, CreditsGrowOnePerPeriodUpToTheMaximum) {
  ZarnNetCreditDbIf face(nullptr, nullptr, nullptr, 5.0f, 3, 0);
  face.Update(4.9f);
  EXPECT_EQ(face.credits, 0);
  face.Update(0.1f);
  EXPECT_EQ(face.credits, 1);
  for (int i = 0; i < 1000; ++i) face.Update(0.1f);
  EXPECT_EQ(face.credits, 3);
  EXPECT_TRUE(face.SpendCredit());
  EXPECT_EQ(face.credits, 2);
}

class LinkTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    link = new ZarnNetDbIfMan(*manager, nullptr);
  }
  void TearDown() override {
    delete link;
    OnlineTest::TearDown();
  }
  void Frame() { link->Update(1.0f / 30, channel); }
  ZarnNetDbIfMan* link = nullptr;
  Pipe in, out;
  PipeChannel channel{in, out};
};

TEST_F(LinkTest, FramesArriveAtTheirInterfaceOnePerFrame) {
  // Before the interfaces are started what comes for them is thrown away.
  AppendFrame(in.bytes, 2, 0, std::vector<tl_uint8>(4, 7));
  Frame();
  EXPECT_EQ(link->GetDeliveredCount(2), 0);
  EXPECT_EQ(link->GetDiscardedCount(), 1);
  EXPECT_EQ(link->GetInterface(2)->receiveQueue.Count(), 0);
  link->StartAll();
  AppendFrame(in.bytes, 2, 0, std::vector<tl_uint8>(124, 7));
  AppendFrame(in.bytes, 14, 0, std::vector<tl_uint8>(3, 1));
  AppendFrame(in.bytes, 1, 1, std::vector<tl_uint8>(8, 1));
  Frame();
  EXPECT_EQ(link->GetDeliveredCount(2), 1);
  EXPECT_EQ(link->GetInterface(2)->receiveQueue.Count(), 1);
  Frame();
  EXPECT_EQ(link->GetDiscardedCount(), 2);
  Frame();
  EXPECT_EQ(link->GetDeliveredCount(1), 1);
  EXPECT_FALSE(link->IsDropped());
  // A header whose payload comes two frames later is delivered then.
  std::vector<tl_uint8> frame;
  AppendFrame(frame, 4, 0, std::vector<tl_uint8>(10, 3));
  in.bytes.insert(in.bytes.end(), frame.begin(), frame.begin() + 6);
  Frame();
  Frame();
  EXPECT_EQ(link->GetDeliveredCount(4), 0);
  in.bytes.insert(in.bytes.end(), frame.begin() + 6, frame.end());
  Frame();
  EXPECT_EQ(link->GetDeliveredCount(4), 1);
}

TEST_F(LinkTest, SendsInInterfaceOrderAndResumesAHalfWrittenPacket) {
  for (int i = 0; i < 3; ++i) link->GetInterface(2)->Send(MakeDbPacket(5, "abc", 3));
  link->GetInterface(1)->Send(MakeDbPacket(0, "z", 1));
  Frame();
  ASSERT_EQ(out.bytes.size(), 5u + 3 * 7u);
  EXPECT_EQ(out.bytes[0], 1);
  EXPECT_EQ(out.bytes[5], 2);
  EXPECT_EQ(out.bytes[12], 2);
  EXPECT_EQ(out.bytes[19], 2);
  // Room for the header only: the next frame writes only the payload.
  out.bytes.clear();
  out.room = 4;
  link->GetInterface(3)->Send(MakeDbPacket(9, "12345", 5));
  Frame();
  EXPECT_EQ(out.bytes.size(), 4u);
  out.room = 100;
  Frame();
  ASSERT_EQ(out.bytes.size(), 9u);
  EXPECT_EQ(out.bytes[4], '1');
}

TEST_F(LinkTest, TwoLinksDeliverToTheDatabaseOnePacketAFrame) {
  RecordingDb* sos = Record(2);
  // The links made from here on bind the recording database.
  delete link;
  link = new ZarnNetDbIfMan(*manager, nullptr);
  ZarnNetDbIfMan peer(*manager, nullptr);
  Pipe back;
  PipeChannel towardLink(back, in);  // the peer writes what this link reads
  link->StartAll();
  peer.StartAll();
  peer.GetInterface(2)->Send(MakeDbPacket(0, "ab", 2));
  peer.GetInterface(2)->Send(MakeDbPacket(0, "cde", 3));
  peer.Update(1.0f / 30, towardLink);
  Frame();
  manager->Update(1.0f / 30);
  ASSERT_EQ(sos->received.size(), 1u);
  EXPECT_EQ(sos->received[0], 2);
  Frame();
  manager->Update(1.0f / 30);
  ASSERT_EQ(sos->received.size(), 2u);
  EXPECT_EQ(sos->received[1], 3);
  // A database without attached interfaces receives nothing.
  link->GetInterface(2)->Detach();
  link->GetInterface(2)->Deliver(MakeDbPacket(0, "x", 1));
  manager->Update(1.0f / 30);
  EXPECT_EQ(sos->received.size(), 2u);
}

TEST_F(LinkTest, OversizeHeadersAndStallsDropTheLink) {
  struct Case {
    tl_uint8 index, type;
    tl_uint16 size;
    bool drops;
  } cases[] = {{0, 1, 20, false}, {0, 0, 3, true}, {1, 1, 9, true}, {2, 0, 528, false},
               {2, 0, 529, true}, {12, 1, 45, true}, {8, 0, 4, false}};
  for (const Case& c : cases) {
    delete link;
    link = new ZarnNetDbIfMan(*manager, nullptr);
    in.bytes.clear();
    in.readAt = 0;
    AppendFrame(in.bytes, c.index, c.type, std::vector<tl_uint8>(c.size, 0));
    Frame();
    EXPECT_EQ(link->IsDropped(), c.drops) << int(c.index) << " " << c.size;
  }
  // A payload that never comes: dropped after the stall time-out, and nothing more is read.
  delete link;
  link = new ZarnNetDbIfMan(*manager, nullptr);
  in.bytes = {2, 0, 10, 0, 1};
  in.readAt = 0;
  for (int i = 0; i < 30 * 9; ++i) Frame();
  EXPECT_FALSE(link->IsDropped());
  for (int i = 0; i < 30 * 2; ++i) Frame();
  EXPECT_TRUE(link->IsDropped());
  // A started link on which nothing arrives is dropped the same way.
  delete link;
  link = new ZarnNetDbIfMan(*manager, nullptr);
  link->StartFirst();
  in.bytes.clear();
  in.readAt = 0;
  for (int i = 0; i < 30 * 11 && !link->IsDropped(); ++i) Frame();
  EXPECT_TRUE(link->IsDropped());
}

tl_uint64 g_fakeMillis = 0;
tl_uint64 FakeMillis() { return g_fakeMillis; }

TEST_F(LinkTest, TheStallNeedsTheTimeOutOnTheInstalledClockAndInFrames) {
  ZarnNetDbIfMan::SetClock(&FakeMillis);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) Frame();
  };
  g_fakeMillis = 1000;
  link->StartFirst();
  Frame();
  // 11 s of frames, but the clock says 9.9 s: still waiting.
  g_fakeMillis = 10900;
  frames(330);
  EXPECT_FALSE(link->IsDropped());
  // An arrival restarts the wait.
  AppendFrame(in.bytes, 3, 0, {1});
  Frame();
  g_fakeMillis = 20000;
  frames(330);
  EXPECT_FALSE(link->IsDropped());
  g_fakeMillis = 21000;
  Frame();
  EXPECT_TRUE(link->IsDropped());
  ZarnNetDbIfMan::SetClock(nullptr);
}

// Frames at 12 a second with the frame time of 30 a second: the peer's packet every
// 150 frames (5 s of its frames, 12.5 s on the clock) keeps the link; once it stops, the
// link goes after 10 s of frames.
TEST_F(LinkTest, ASlowGameKeepsAPeerThatStillSends) {
  ZarnNetDbIfMan::SetClock(&FakeMillis);
  g_fakeMillis = 1000;
  link->StartFirst();
  for (int i = 1; i <= 1200; ++i) {
    g_fakeMillis += 83;
    if (i % 150 == 0) AppendFrame(in.bytes, 3, 0, {1});
    Frame();
  }
  EXPECT_FALSE(link->IsDropped());
  int silent = 0;
  while (!link->IsDropped() && silent < 1000) {
    g_fakeMillis += 83;
    Frame();
    ++silent;
  }
  EXPECT_TRUE(link->IsDropped());
  EXPECT_GE(silent, 299);
  EXPECT_LE(silent, 302);
  ZarnNetDbIfMan::SetClock(nullptr);
}

TEST_F(LinkTest, InitialCreditsFollowTheTable) {
  auto credits = [&](tl_int32 i) { return static_cast<ZarnNetCreditDbIf*>(link->GetInterface(i))->credits; };
  for (tl_int32 i : {9, 10, 12, 13}) EXPECT_EQ(credits(i), 1) << i;
  for (tl_int32 i : {1, 2, 3, 4, 5, 7}) EXPECT_EQ(credits(i), 0) << i;
  const tl_float32 periods[] = {0, 5, 5, 40, 20, 40, 0, 20};
  for (tl_int32 i : {1, 2, 3, 4, 5, 7}) {
    ZarnNetCreditDbIf* face = static_cast<ZarnNetCreditDbIf*>(link->GetInterface(i));
    face->Update(periods[i] - 0.5f);
    EXPECT_EQ(face->credits, 0) << i;
    face->Update(0.6f);
    EXPECT_EQ(face->credits, 1) << i;
  }
}

// A link that outlives the databases (a step still queued when the manager went) lets
// go of them without touching them: they detached it when they went.
TEST_F(LinkTest, ALinkThatOutlivesItsDatabasesIsDeletedSafely) {
  link->StartAll();
  ASSERT_TRUE(link->GetInterface(1)->IsAttached());
  manager->DeleteDatabases();
  for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
    EXPECT_FALSE(link->GetInterface(i)->IsAttached()) << i;
    EXPECT_EQ(link->GetInterface(i)->db, nullptr) << i;
  }
  delete link;
  link = nullptr;
}

// ---- the connect database

TEST_F(LinkTest, ChannelsAgreeAndNodeRecordsRepeat) {
  manager->activeChannel = 7;
  Pipe back;
  ZarnNetDbIfMan peer(*manager, nullptr);
  PipeChannel peerChannel(out, in);
  link->StartFirst();
  peer.StartFirst();
  for (int i = 0; i < 6; ++i) {
    manager->Update(1.0f / 30);
    Frame();
    peer.Update(1.0f / 30, peerChannel);
  }
  EXPECT_TRUE(link->IsChannelAnswered());
  EXPECT_TRUE(link->IsChannelAccepted());
  EXPECT_TRUE(peer.IsChannelAccepted());
  // A peer on channel 3 is answered but not accepted; a 1-byte answer is not accepted.
  ZarnNetDbIfMan other(*manager, nullptr);
  other.StartFirst();
  other.GetInterface(0)->Deliver(MakeDbPacket(0, "\x2C\x03", 2));
  manager->Update(1.0f / 30);
  EXPECT_TRUE(other.IsChannelAnswered());
  EXPECT_FALSE(other.IsChannelAccepted());
  while (ZarnNetDbPacket* queued = other.GetInterface(0)->TakeSend()) DeleteDbPacket(queued);
  ZarnNetDbIfMan one(*manager, nullptr);
  one.StartFirst();
  one.GetInterface(0)->Deliver(MakeDbPacket(0, "\x2C", 1));
  manager->Update(1.0f / 30);
  EXPECT_TRUE(one.IsChannelAnswered());
  EXPECT_FALSE(one.IsChannelAccepted());
  // Node records: one at once (above), then one every 5 s.
  auto* face = static_cast<ZarnNetConnectDbIf*>(other.GetInterface(0));
  while (ZarnNetDbPacket* queued = other.GetInterface(0)->TakeSend()) DeleteDbPacket(queued);
  face->sendNodeInfo = false;
  face->Update(4.9f);
  EXPECT_FALSE(face->sendNodeInfo);
  face->Update(0.2f);
  EXPECT_TRUE(face->sendNodeInfo);
  manager->Update(1.0f / 30);
  ZarnNetDbPacket* node = other.GetInterface(0)->TakeSend();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->type, 1);
  EXPECT_EQ(node->size, 20);
  DeleteDbPacket(node);
}

// ---- node information

TEST(OnlineNodeInfo, PacksAndUnpacksItsFields) {
  ZarnNetConnectNodeInfo n;
  Initialise(n, nullptr);
  tl_uint8 p[20];
  ASSERT_TRUE(Pack(n, p));
  const tl_uint32 w0 = p[0] | p[1] << 8 | p[2] << 16 | static_cast<tl_uint32>(p[3]) << 24;
  const tl_uint32 w1 = p[4] | p[5] << 8 | p[6] << 16 | static_cast<tl_uint32>(p[7]) << 24;
  EXPECT_EQ(w0, 0u);
  EXPECT_EQ(w1, 0u);
  ZarnNetConnectNodeInfo back;
  EXPECT_FALSE(Unpack(p, back));
  EXPECT_EQ(back.mapId, -1);
  EXPECT_EQ(back.position[0], 0.0f);

  n.mapId = 0x0A010000;
  n.position[0] = 0.0f;
  n.region = 102113;
  n.rttRecent = 0;
  n.rttVarRecent = 1500;
  n.level = 50;
  n.vow = 2;
  n.chrType = 0;
  ASSERT_TRUE(Pack(n, p));
  const tl_uint32 x = ((p[4] | p[5] << 8 | p[6] << 16 | static_cast<tl_uint32>(p[7]) << 24) >> 8) & 0x3FFF;
  EXPECT_EQ(x, 8192u);
  const tl_uint32 w3 = p[12] | p[13] << 8 | p[14] << 16 | static_cast<tl_uint32>(p[15]) << 24;
  EXPECT_EQ((w3 >> 14) & 63, 63u);
  EXPECT_EQ((w3 >> 20) & 63, 0u);
  ASSERT_FALSE(Unpack(p, back));
  EXPECT_EQ(back.mapId, 0x0A010000);
  EXPECT_EQ(back.position[0], 0.0f);
  EXPECT_EQ(back.region, 102113);
  EXPECT_EQ(back.rttRecent, 0);
  EXPECT_EQ(back.rttVarRecent, 1500);
  EXPECT_EQ(back.level, 50);
  EXPECT_EQ(back.vow, 2);
  EXPECT_EQ(back.chrType, 0);
  // Region 92113 has no packed form.
  n.region = 92113;
  Pack(n, p);
  Unpack(p, back);
  EXPECT_EQ(back.region, -1);
  // AA of 20 is not packed.
  n.mapId = 20 << 24;
  Pack(n, p);
  Unpack(p, back);
  EXPECT_EQ(back.mapId, -1);
  // Nor read: area codes 11-15 (areas 20-24) are refused and the place emptied.
  n.mapId = 0x0A010000;
  for (tl_uint8 code = 10; code <= 15; ++code) {
    Pack(n, p);
    p[0] = static_cast<tl_uint8>((p[0] & 0xF0) | code);
    EXPECT_EQ(Unpack(p, back), code > 10) << int(code);
    EXPECT_EQ(back.mapId, code > 10 ? -1 : static_cast<tl_int32>(0x13010000)) << int(code);
    if (code > 10) {
      EXPECT_EQ(back.region, -1);
      EXPECT_EQ(back.level, -1);
    }
  }
  // Packed codes reach about 983 units; a node further away is out of range.
  n.position[1] = 6000.0f;
  EXPECT_TRUE(IsOutOfRange(n));
  n.position[1] = 0.0f;
  n.angle = 7.0f;
  EXPECT_TRUE(IsOutOfRange(n));
}

TEST(OnlineNodeInfo, TrafficMeterClosesASecondEvery31Ticks) {
  ZarnNetTrafficMeter m;
  m.AddPacket(10);
  m.AddPacket(30);
  EXPECT_EQ(m.Frame().largest, 30u);
  m.Tick();
  EXPECT_EQ(m.Second(0).bytes, 40u);
  for (int i = 0; i < 29; ++i) m.Tick();
  EXPECT_EQ(m.Second(0).bytes, 40u);
  m.Tick();
  EXPECT_EQ(m.Second(0).bytes, 0u);
  EXPECT_EQ(m.Second(1).bytes, 40u);
}

}  // namespace
}  // namespace NS_ZARN
