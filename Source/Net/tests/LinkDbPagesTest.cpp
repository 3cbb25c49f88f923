// The debug pages of the link, node, sign, stain, event-interference and invitation
// databases, of the party record and of a connection node: their trees, tweakers and the
// two-button test entries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetConnectDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetSosDb.h"

namespace NS_ZARN {
namespace {

class PagesSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// Clears all 16 bytes first, so the id reads as a single character followed by its terminator.
void PagesId(tl_uint8 out[16], char c) {
  std::memset(out, 0, 16);
  out[0] = static_cast<tl_uint8>(c);
}

// Serves the failure messages, which are narrow text. Each char16_t is encoded by itself, which is
// enough for the page texts here because none of them needs a surrogate pair.
std::string PagesUtf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: 0x63A5 becomes E6 8E A5.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What each child of a page shows in the menu: a node's title, an entry's first line.
std::vector<std::u16string> Entries(DbgMenuItemNode* page) {
  std::vector<std::u16string> out;
  for (tl_size i = 0; i < page->GetChildCount(); ++i) {
    DbgMenuItem* child = page->GetChild(i);
    // The cast tells a node, which has a title, from a plain entry, which has to be drawn before
    // its text can be seen.
    if (auto* node = dynamic_cast<DbgMenuNode*>(child)) {
      out.push_back(dbgmenutest::Title(*node));
    } else {
      // A fresh recorder for each child keeps the lines of earlier entries out of front(). A child
      // that draws nothing yields an empty string, so positions in the result still match child
      // indexes.
      dbgmenutest::RecordingDraw draw;
      child->Draw(draw, 0);
      out.push_back(draw.lines.empty() ? std::u16string() : draw.lines.front());
    }
  }
  return out;
}

// Gives null for a null page, an index past the end or a child that is not a node. A path can
// therefore be walked step by step without checks and tested once at its end.
DbgMenuItemNode* SubPage(DbgMenuItemNode* page, tl_size index) {
  return page && index < page->GetChildCount() ? dynamic_cast<DbgMenuItemNode*>(page->GetChild(index)) : nullptr;
}

std::string Joined(const std::vector<std::u16string>& lines) {
  std::string out;
  for (const std::u16string& line : lines) out += PagesUtf8(line) + " | ";
  return out;
}

// The first entries of a page as wanted, in order.
void ExpectLeading(DbgMenuItemNode* page, const std::vector<std::u16string>& wanted, const char* what) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next case.
  ASSERT_NE(page, nullptr) << what;
  const std::vector<std::u16string> seen = Entries(page);
  // Checked before the loop indexes into seen. Entries beyond the wanted ones are allowed, which
  // lets a case name just the start of a page.
  ASSERT_GE(seen.size(), wanted.size()) << what << ": " << Joined(seen);
  for (size_t i = 0; i < wanted.size(); ++i)
    EXPECT_EQ(seen[i], wanted[i]) << what << " entry " << i << ": " << Joined(seen);
}

// Builds a manager with its debug pages under a root of the test's own. The four saved settings
// are reached through static accessors and outlive the manager, so a test that drives them to the
// ends of their ranges would change what later tests see unless they were put back.
class LinkPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedInterval = ZarnNetConnectDb::NodeInterval();
    savedBomb = LobbyBomb::GetSettings();
    savedInvitation = ZarnNetDazuInvitationDb::GetSettings();
    savedDelivery = ZarnNetDbIfMan::DazuInvitationDelivery();
    manager = ZarnNetManImp::Create(7, &surveillance);
    PagesId(manager->ownNetId, 'L');
    root = NewDbgMenuStaticLabelNode(u"root");
    // The pages exist only from here on: the root has to be made first, and Page depends on this
    // call having run.
    manager->BuildDebugPage(root);
  }
  void TearDown() override {
    // The manager goes before the root, because destroying it takes its pages off the root, which
    // must still be there.
    ZarnNetManImp::Destroy();
    delete root;
    ZarnNetConnectDb::NodeInterval() = savedInterval;
    LobbyBomb::GetSettings() = savedBomb;
    ZarnNetDazuInvitationDb::GetSettings() = savedInvitation;
    ZarnNetDbIfMan::DazuInvitationDelivery() = savedDelivery;
  }
  // Takes the index in the database table, not the position in the menu. The page belongs to its
  // database and is gone once the manager is destroyed.
  DbgMenuItemNode* Page(tl_int32 index) { return static_cast<DbgMenuItemNode*>(manager->GetDbAt(index)->GetDebugPage()); }

  PagesSurveillance surveillance;
  ZarnNetManImp* manager = nullptr;
  DbgMenuStaticLabelNode* root = nullptr;
  tl_float32 savedInterval = 0.0f;
  LobbyBomb::Settings savedBomb;
  ZarnNetDazuInvitationDb::Settings savedInvitation;
  ZarnNetCreditDbIf::Setting savedDelivery{};
};

// Every database of the table has its page under the online manager's, in table order.
TEST_F(LinkPagesTest, TheDatabasesPagesHangUnderTheOnlineManagersInTableOrder) {
  const struct {
    tl_int32 index;
    const char16_t* title;
  } pages[] = {{0, u"接続 DB"}, {1, u"ノード DB"}, {2, u"SOS DB"}, {5, u"血痕 DB"}, {8, u"イベント干渉 DB"}, {12, u"ニトの招待状 DB"}};
  // The titles are read from the online manager's own page, so a database page hung anywhere else
  // would not be found.
  const std::vector<std::u16string> seen = Entries(static_cast<DbgMenuItemNode*>(manager->GetDebugPage()));
  size_t last = 0;
  for (const auto& p : pages) {
    DbgMenuItemNode* page = Page(p.index);
    ASSERT_NE(page, nullptr) << p.index;
    EXPECT_EQ(dbgmenutest::Title(*page), p.title);
    size_t at = 0;
    while (at < seen.size() && seen[at] != p.title) ++at;
    ASSERT_LT(at, seen.size()) << PagesUtf8(p.title) << " among " << Joined(seen);
    // Positions may not step backwards. Other pages may stand between the listed ones, since only
    // the relative order is compared.
    EXPECT_GE(at, last) << PagesUtf8(p.title) << " out of order: " << Joined(seen);
    last = at;
  }
  // The pages go with their databases.
  ZarnNetManImp::Destroy();
  EXPECT_EQ(root->GetChildCount(), 0u);
  // TearDown destroys a manager, so one is made again. It gets no pages, and this test asks for
  // none after this point.
  manager = ZarnNetManImp::Create(7, &surveillance);
}

TEST_F(LinkPagesTest, EachPageShowsItsSettingsAndCountersInOrder) {
  // The path holds child indexes walked from the database's page: an empty path is the page
  // itself, and {0} its first child. An empty wanted text stands for a row that holds nothing yet.
  const struct {
    const char* what;
    tl_int32 db;
    std::vector<tl_size> path;
    std::vector<std::u16string> wanted;
  } cases[] = {
      {"connect", 0, {}, {u":S0000(000)/R0000(000)", u"【5.000[sec]】位置情報送信要求間隔"}},
      {"node own record", 1, {0},
       {u"【30.000[sec]】<自分の配信寿命", u"【12】<自分の配信チケット数", u"【45.000[sec]】<自分の配信更新間隔時間",
        u"《0.000[sec]》<自分の配信更新残り時間", u"接続マップ:"}},
      {"lobby bomb", 1, {1},
       {u"【10.000[sec]】<爆発基本時間", u"【20.000[sec]】<爆発ノード時間", u"【0.010】<爆発ノード時間減少率",
        u"【2.000[sec]】<投げるの禁止基本時間", u"《0.000[sec]》<ロビーボムカウントアップ時間", u"《10.000[sec]》<爆発時間"}},
      {"node", 1, {}, {u"自分の配信用データ", u"ロビーボム", u""}},
      {"summon signs", 2, {},
       {u"【10.000[sec]】<自分のサイン配信更新間隔時間", u"【30.000[sec]】<自分のサイン配信寿命",
        u"【12】<自分のサイン配信チケット数", u"サイン:0 候補:0 自分:0 召喚要求:0"}},
      {"bloodstain", 5, {}, {u"MyBloodStainRequest", u""}},
      {"own bloodstain", 5, {0}, {u"不明", u"不明", u"不明", u"不明"}},
      {"event interference", 8, {}, {u"【0】<デバッグ送信(□+○)", u"【0】<デバッグ受信(□+○)", u""}},
      {"invitations", 12, {},
       {u"【60.0】<初期寿命[sec]", u"【120.0】<配信間隔[sec]", u"【1】<配信可能最大数", u"【50.0】<再配信残り時間[sec]",
        u"【5】<招待状具現化最大数", u"≪0≫<ニト傾向値(今の世界用)", u"≪0≫<ニト傾向値(自分世界用)",
        u"≪0≫<ニト傾向値(ホスト世界用)", u"【いいえ】<ニトサイン配信停止", u"【いいえ】<ニトサイン表示停止"}},
  };
  // The expected numbers are the default settings, which hold here because the fixture restores
  // whatever another test has changed.
  for (const auto& c : cases) {
    DbgMenuItemNode* page = Page(c.db);
    for (tl_size step : c.path) page = SubPage(page, step);
    ExpectLeading(page, c.wanted, c.what);
  }
}

// Each tweaker steps by its step and stays within its range.
TEST_F(LinkPagesTest, TheTweakersStepWithinTheirRanges) {
  // The table below takes the addresses of live settings, so a step made through the menu can be
  // read straight from the field it is meant to change.
  auto* node = static_cast<ZarnNetNodeDb*>(manager->GetDbAt(1));
  auto* signs = static_cast<ZarnNetSosDb*>(manager->GetDbAt(2));
  auto* invitations = static_cast<ZarnNetDazuInvitationDb*>(manager->GetDbAt(12));
  LobbyBomb::Settings& bomb = LobbyBomb::GetSettings();
  ZarnNetDazuInvitationDb::Settings& invitation = ZarnNetDazuInvitationDb::GetSettings();
  // Exactly one of value and count is set in each row, and the other is null. The range and step
  // are doubles so that one set of checks serves both kinds.
  const struct {
    const char* what;
    tl_int32 db;
    std::vector<tl_size> path;
    tl_size entry;
    tl_float32* value;  // a float setting, or null for the int one
    tl_int32* count;
    double minimum, maximum, step;
  } cases[] = {
      {"node interval", 0, {}, 1, &ZarnNetConnectDb::NodeInterval(), nullptr, 1.0, 99.0, 0.1},
      {"own lifetime", 1, {0}, 0, &node->ownLifetime, nullptr, 1.0, 255.0, 1.0},
      {"own tickets", 1, {0}, 1, nullptr, &node->ownTickets, 1, 63, 1},
      {"publish interval", 1, {0}, 2, &node->publishInterval, nullptr, 1.0, 999.0, 1.0},
      {"bomb base time", 1, {1}, 0, &bomb.baseTime, nullptr, 1.0, 999.0, 1.0},
      {"bomb node time", 1, {1}, 1, &bomb.nodeTime, nullptr, 1.0, 999.0, 1.0},
      {"bomb decrease rate", 1, {1}, 2, &bomb.decreaseRate, nullptr, 0.0, 1.0, 0.001},
      {"no-throw base time", 1, {1}, 3, &bomb.noThrowBaseTime, nullptr, 1.0, 999.0, 1.0},
      {"sign refresh", 2, {}, 0, &signs->refreshInterval, nullptr, 5.0, 99.0, 1.0},
      {"sign lifetime", 2, {}, 1, &signs->initialLifetime, nullptr, 5.0, 99.0, 1.0},
      {"sign tickets", 2, {}, 2, nullptr, &signs->initialTickets, 1, 99, 1},
      {"invitation lifetime", 12, {}, 0, &invitation.lifetime, nullptr, 0.0, 999.0, 1.0},
      {"invitation interval", 12, {}, 1, &ZarnNetDbIfMan::DazuInvitationDelivery().period, nullptr, 0.0, 999.0, 1.0},
      {"invitation credit", 12, {}, 2, nullptr, &ZarnNetDbIfMan::DazuInvitationDelivery().maximum, 0, 9, 1},
      {"re-delivery", 12, {}, 3, &invitations->deliveryTimer, nullptr, 0.0, 999.0, 1.0},
      {"shown invitations", 12, {}, 4, nullptr, &invitation.maxPlaced, 0, 10, 1},
  };
  const DbgMenuInput up = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput down = dbgmenutest::Input(DbgMenuInput::kDecrease);
  for (const auto& c : cases) {
    DbgMenuItemNode* page = Page(c.db);
    for (tl_size step : c.path) page = SubPage(page, step);
    ASSERT_NE(page, nullptr) << c.what;
    ASSERT_LT(c.entry, page->GetChildCount()) << c.what;
    DbgMenuItem* tweaker = page->GetChild(c.entry);
    // Reads through the pointer at each call, so it gives the setting as it stands after the
    // latest update.
    auto now = [&]() -> double { return c.value ? static_cast<double>(*c.value) : static_cast<double>(*c.count); };
    const double before = now();
    tweaker->Update(up, 0);
    const double stepped = now();
    // The single step is checked only when it fits below the maximum; closer to the end the
    // tweaker would be stopped short of a full step.
    if (before + c.step <= c.maximum) {
      EXPECT_NEAR(stepped - before, c.step, 1e-4) << c.what;
    }
    // 1200 steps cross the widest range here, which takes 1000 (0 to 1 by 0.001). The steps left
    // over show that the value stays at its end and does not wrap.
    for (int i = 0; i < 1200; ++i) tweaker->Update(up, 0);
    // The tolerance is wider than for the single step, leaving room for the rounding that repeated
    // float additions build up.
    EXPECT_NEAR(now(), c.maximum, 1e-3) << c.what;
    for (int i = 0; i < 1200; ++i) tweaker->Update(down, 0);
    EXPECT_NEAR(now(), c.minimum, 1e-3) << c.what;
  }
}

// The two test ids act only on the two-button decide: the first goes to every peer, the
// second is taken as if a peer had sent it and is listed as an id row.
TEST_F(LinkPagesTest, TheEventInterferenceTestIdsActOnTheTwoButtonDecide) {
  auto* db = static_cast<ZarnNetEventMeddleDb*>(manager->GetDbAt(8));
  ZarnNetConnectNodeInfo own, remote;
  ZarnNetDbIf peer(&own, &remote, db);
  // The face is attached before anything is sent, since a send reaches the peers attached at that
  // moment.
  peer.Attach();
  DbgMenuItemNode* page = Page(8);
  DbgMenuItem* send = page->GetChild(0);
  DbgMenuItem* receive = page->GetChild(1);
  const DbgMenuInput up = dbgmenutest::Input(DbgMenuInput::kIncrease);
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  const DbgMenuInput both = dbgmenutest::Input(DbgMenuInput::kHeldDecide);
  // The two entries get different ids, 3 and 7, so a mix-up between sending and receiving would
  // show in the checks further down.
  for (int i = 0; i < 3; ++i) send->Update(up, 0);
  for (int i = 0; i < 7; ++i) receive->Update(up, 0);
  EXPECT_EQ(dbgmenutest::DrawnLine(*send), u"【3】<デバッグ送信(□+○)");
  EXPECT_EQ(dbgmenutest::DrawnLine(*receive), u"【7】<デバッグ受信(□+○)");
  const struct {
    DbgMenuItem* entry;
    const DbgMenuInput* input;
    tl_int32 sent, held;
  } cases[] = {
      {send, &decide, 0, 0},     // the decide alone: nothing
      {receive, &decide, 0, 0},
      {send, &both, 1, 0},       // sent to the peer
      {receive, &both, 1, 1},    // taken as received
  };
  // The rows run in order on one database and the counts are running totals. Sent stays at 1 in
  // the last row: an id taken as received is not passed on to the peer.
  for (const auto& c : cases) {
    c.entry->Update(*c.input, 0);
    EXPECT_EQ(peer.sendQueue.Count(), c.sent);
    EXPECT_EQ(db->GetItemCount(), c.held);
  }
  EXPECT_EQ(db->sentCount, 1);
  EXPECT_EQ(db->takenCount, 1);
  ZarnNetDbPacket* packet = peer.TakeSend();
  ASSERT_NE(packet, nullptr);
  ASSERT_EQ(packet->size, 4);
  // The id travels as four bytes with its low byte first, so 3 stands in byte 0.
  EXPECT_EQ(packet->data[0], 3);
  DeleteDbPacket(packet);
  // The received id is a row: its node titled with the id, and its value label.
  DbgMenuItemNode* row = SubPage(page, 2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*row), u"イベント干渉ID:7");
  ASSERT_EQ(row->GetChildCount(), 1u);
  EXPECT_EQ(dbgmenutest::DrawnLine(*row->GetChild(0)), u"《7》<イベント干渉ID");
  // The first update makes the id visible to HasEvent and the second drops it. The row node
  // outlives its item and merely draws empty, so the pointer to it may still be used.
  db->Update(0.0f);
  EXPECT_TRUE(db->HasEvent(7));
  db->Update(0.0f);
  EXPECT_EQ(dbgmenutest::Title(*row), u"");
  EXPECT_TRUE(dbgmenutest::DrawnLine(*row->GetChild(0)).empty());
}

TEST_F(LinkPagesTest, ANodeRecordIsARowWithItsPlaceAndPlayerLines) {
  auto* db = static_cast<ZarnNetNodeDb*>(manager->GetDbAt(1));
  ZarnNetNodeRecord r;
  PagesId(r.playerId, 'P');
  // The map id is read byte by byte from the top, 0x0A then 0x01, and shown in decimal as
  // m10_01_00_00.
  r.mapId = 0x0A010000;
  r.position[0] = 1.0f;
  r.position[1] = 2.5f;
  r.position[2] = -3.0f;
  // Held in radians and shown in whole degrees: half of pi reads as 90.
  r.angle = 1.5707964f;
  r.chrType = 0;
  r.vow = 2;
  r.level = 35;
  r.playArea = 1234;
  r.lifetime = 12.5f;
  r.tickets = 3;
  ASSERT_TRUE(db->AddItem(r));
  // Record rows begin at child 2, after the own record's page and the lobby bomb's.
  DbgMenuItemNode* row = SubPage(Page(1), 2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*row), u"P@m10_01_00_00<12.500[sec] 3/12");
  ExpectLeading(row, {u"m10_01_00_00 (1.00, 2.50, -3.00)(90)", u"キャラタイプ:0 誓約:2 Lv:35 プレイ領域:  1234"}, "node row");
  // The next slot is empty.
  DbgMenuItemNode* empty = SubPage(Page(1), 3);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*empty), u"");
  // The own record's connected maps by area and block.
  manager->connectMapUidCount = 2;
  // Each map shows as two digits of area and two of block: 0x0A000000 gives 1000 and 0x0C010000
  // gives 1201.
  manager->connectMapUids[0] = 0x0A000000;
  manager->connectMapUids[1] = 0x0C010000;
  DbgMenuItemNode* own = SubPage(Page(1), 0);
  EXPECT_EQ(dbgmenutest::DrawnLine(*own->GetChild(4)), u"接続マップ:1000 1201 ");
}

// A peer link's slot on the connect page: titled with the peer's node label, its node's
// three lines, the own node's, and the time to the next node record.
TEST_F(LinkPagesTest, APeerLinkIsASlotWithBothNodes) {
  // A local, so it is destroyed when the test body ends, while the manager it refers to is still
  // alive; TearDown runs after that.
  ZarnNetDbIfMan link(*manager, nullptr);
  link.StartFirst();
  PagesId(link.remoteNode.onlineId, 'R');
  link.remoteNode.mapId = 0x0A010000;
  // The title drops the fraction towards zero, so 12.7 reads 12 and -3.2 reads -3, where rounding
  // down would give -4. The place line keeps two decimals.
  link.remoteNode.position[0] = 12.7f;
  link.remoteNode.position[1] = -3.2f;
  link.remoteNode.position[2] = 100.9f;
  link.remoteNode.angle = 3.1415927f;
  link.remoteNode.chrType = 1;
  link.remoteNode.vow = 3;
  link.remoteNode.level = 12;
  link.remoteNode.region = 102113;
  // All four timings differ, so recent and average, or SRTT and RTTVAR, cannot be swapped
  // unnoticed. They are padded to four digits.
  link.remoteNode.rttRecent = 120;
  link.remoteNode.rttAverage = 95;
  link.remoteNode.rttVarRecent = 7;
  link.remoteNode.rttVarAverage = 5;
  // The rates are fractions and the line shows percent: 0.025 becomes 2.5 and 0.05 becomes 5.0.
  link.remoteNode.resendRate = 0.025f;
  link.remoteNode.reReceiveRate = 0.05f;
  // Only the id of the own node is set. Its lines therefore show the values for nothing known: a
  // dashed map, 255 for type and vow, level 0 and area -1.
  PagesId(link.ownNode.onlineId, 'L');
  // Slots begin at child 2, after the traffic counters and the interval tweaker.
  DbgMenuItemNode* slot = SubPage(Page(0), 2);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*slot), u"R@m10_01_00_00(12,-3,100)(180)");
  ExpectLeading(slot,
                {u"m10_01_00_00 (12.70, -3.20, 100.90)(180)", u"キャラタイプ:1 誓約:3 Lv:12 プレイ領域:102113",
                 u"QoS総合：SRTT:0120/0095[直近/平均] RTTVAR:0007/0005[直近/平均] 再送:2.5％ 再受5.0％",
                 u"m--_--_--_-- (0.00, 0.00, 0.00)(0)", u"キャラタイプ:255 誓約:255 Lv:0 プレイ領域:    -1"},
                "peer slot");
  EXPECT_EQ(dbgmenutest::Title(*SubPage(Page(0), 3)), u"");
}

TEST_F(LinkPagesTest, TheOwnBloodstainAndEachHeldStainShowTheirLabels) {
  manager->isActive = true;
  auto* db = static_cast<ZarnNetBloodStainDb*>(manager->GetDbAt(5));
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  // Three bytes are given and the other 37 are zero. The page reports the whole 40 as the
  // uncompressed size.
  const tl_uint8 replay[40] = {1, 2, 3};
  ASSERT_TRUE(db->WriteBloodStain(at, 0x0A000000, 0.0f, replay, sizeof replay));
  // The serial and the compressed size are set while the stain is written, so the expected texts
  // are built from the stored record and not from constants.
  const BloodStainNetRecord& r = db->GetItem(0)->record;
  // Two eight-digit hex numbers and the terminator need 17 characters. The copy below takes just
  // the 16 digits, widening each one.
  char narrow[20];
  std::snprintf(narrow, sizeof narrow, "%08X%08X", r.serialHigh, r.serialLow);
  const std::u16string serial(narrow, narrow + 16);
  const std::u16string compressed = u"《" + [&] {
    const std::string n = std::to_string(r.compressedSize);
    return std::u16string(n.begin(), n.end());
  }() + u"[byte]》<圧縮リプレイデータサイズ";
  ExpectLeading(SubPage(Page(5), 0),
                {u"マップUID:m10_00_00_00 ネットSN:" + serial, u"位置:(1.000, 2.000, 3.000) Y軸角度:0.000[deg]",
                 u"《40[byte]》<未圧縮リプレイデータサイズ", compressed},
                "own stain");
  // Child 0 is the own stain's page, so held stains begin at child 1, and the one stain written
  // shows in both places.
  DbgMenuItemNode* row = SubPage(Page(5), 1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*row), u"ZarnNetBloodStainDbItem");
  ExpectLeading(row, {u"マップUID:m10_00_00_00 ネットSN:" + serial + u" 0:1:0 <300.0[sec]>"}, "stain row");
  EXPECT_EQ(dbgmenutest::Title(*SubPage(Page(5), 2)), u"");
}

TEST_F(LinkPagesTest, TheInvitationAndSignRowsNameTheirOwners) {
  auto* invitations = static_cast<ZarnNetDazuInvitationDb*>(manager->GetDbAt(12));
  ZarnNetDazuInvitationDbItem item;
  PagesId(item.senderName, 'D');
  item.mapUid = 0x0A000000;
  item.position[0] = 4.0f;
  item.angle = 0.5f;
  item.ownerValue = 9;
  // The invitation enters in its wire form, so the row shows what is left after writing and
  // reading back.
  tl_uint8 wire[ZarnNetDazuInvitationDbItem::kWireSize];
  item.WriteWire(wire);
  invitations->AddInvitation(wire);
  ASSERT_EQ(invitations->GetInvitationCount(), 1);
  const std::vector<std::u16string> seen = Entries(Page(12));
  // The ten settings and counters of the page come first, which puts the first invitation at index
  // 10. The check guards that access.
  ASSERT_GT(seen.size(), 10u);
  // The angle appears as held, 0.5, and not in degrees as on the node lines. The 60.00 at the end
  // matches the initial lifetime setting, as the test gives none of its own.
  EXPECT_EQ(seen[10], u"D(m10_00_00_00)(4.0 0.0 0.0 :0.5)9<60.00>");
}

// ---- the party record

TEST(PartyPageTest, ThePageCountsTheMembersAndListsEachRecord) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  // Made on the heap so that it can be deleted in mid-test while the root is still there to be
  // looked at.
  auto* party = new PartyMemberInfo(root);
  auto* page = static_cast<DbgMenuItemNode*>(party->GetDebugPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*page), u"Party Member Info");
  party->BuildDebugPage(root);  // once only
  EXPECT_EQ(root->GetChildCount(), 1u);
  const std::vector<std::u16string> empty = {
      u"ホワイトゴーストの数 [0]", u"ブラックゴーストの数 [0]", u"探知ゴーストの数 [0]",
      u"キャラ作成済みのメンバーの数 [0]", u"接続してるメンバーの数 [0]", u"unknown", u"unknown", u"unknown", u"unknown",
      u"NPC メンバーの数 [0]", u"NPC侵入:［侵入可能］EntityId[-1] NFD[-1] "};
  EXPECT_EQ(Entries(page), empty) << Joined(Entries(page));
  // The member fills the first of the four record lines, entries 5 to 8, and entry 6 stays
  // unknown.
  ASSERT_TRUE(party->EnterPlayer(5, 0, 4));
  party->UpdateConnectedCount(0);
  const std::vector<std::u16string> seen = Entries(page);
  EXPECT_EQ(seen[3], u"キャラ作成済みのメンバーの数 [1]");
  EXPECT_EQ(seen[4], u"接続してるメンバーの数 [1]");
  EXPECT_EQ(seen[5], u"memberInfo type:[Local] state:[3] initFlag:[-1] endFlag:[-1]");
  EXPECT_EQ(seen[6], u"unknown");
  // The page goes with the record.
  delete party;
  EXPECT_EQ(root->GetChildCount(), 0u);
  // Without a root there is no page.
  PartyMemberInfo bare(nullptr);
  EXPECT_EQ(bare.GetDebugPage(), nullptr);
  // The bare record is still alive here, but it was made without a root and put no page under this
  // one.
  delete root;
}

// ---- the connection node's texts

TEST(ConnectNodeTextTest, TheLabelAndLinesOfANode) {
  ZarnNetConnectNodeInfo node;
  // No id is given to the node after this, which is why both labels open with the dashes that
  // stand for a missing name.
  Initialise(node, nullptr);
  const struct {
    tl_int32 mapId;
    tl_float32 x, angle;
    std::u16string label, place;
  } cases[] = {
      {-1, 0.0f, 0.0f, u"---@m--_--_--_--(0,0,0)(0)", u"m--_--_--_-- (0.00, 0.00, 0.00)(0)"},
      {0x0B020000, -7.9f, -1.5707964f, u"---@m11_02_00_00(-7,0,0)(-90)", u"m11_02_00_00 (-7.90, 0.00, 0.00)(-90)"},
  };
  // The node is reused, so each row sets all three fields that differ. For x = -7.9 the label
  // shows -7 while the drawn line shows -7.90, and the negative angle keeps its sign in both.
  for (const auto& c : cases) {
    node.mapId = c.mapId;
    node.position[0] = c.x;
    node.angle = c.angle;
    tl_wchar label[96];
    FormatConnectNodeLabel(node, label, 96);
    EXPECT_EQ(std::u16string(label), c.label);
    // A new recorder for each row keeps Last from returning the line drawn for the row before.
    dbgmenutest::RecordingDraw draw;
    DrawConnectNodeLine(node, draw, 0);
    EXPECT_EQ(draw.Last(), c.place);
  }
}

}  // namespace
}  // namespace NS_ZARN
