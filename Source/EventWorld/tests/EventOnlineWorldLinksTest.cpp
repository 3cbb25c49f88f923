// The event side's online links over the program's sign manager, the stain manager and
// the menu's state values: what they answer with and without the in-world step's sign
// manager, the sign dialog as the menu's states 32 and 153 answer it (once, after it has
// closed), and the own stain as the one the stain manager marks from the game data, so a
// dropped mark is not found even while the save data still hold the record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/EventWorld/EventOnlineWorldLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/tests/SessionFakes.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

using namespace NS_ZARN;

class EventOnlineWorldLinksTest : public ::testing::Test {
 protected:
  void SetUp() override { SetEventSosSignMan(nullptr); }
  void TearDown() override { SetEventSosSignMan(nullptr); }
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  EventConditionLinks menu;
};

TEST_F(EventOnlineWorldLinksTest, TheSignManagerOfTheStepWhileItLives) {
  EventOnlineLinks::Sign sign;
  EXPECT_FALSE(links.HasSignManager());
  EXPECT_EQ(-1, links.GetSummonResult());
  EXPECT_FALSE(links.FindSign(1, &sign));
  EXPECT_FALSE(links.BeginSummon(1));
  EXPECT_FALSE(links.RemoveSignsOfOwner(reinterpret_cast<const tl_uint16*>(u"Ax")));
  {
    SosSignMan signs(nullptr);
    SetEventSosSignMan(&signs);
    EXPECT_TRUE(links.HasSignManager());
    EXPECT_EQ(SosSignMan::kNotYet, links.GetSummonResult());
    // Without a player the manager finds no sign; an unknown one begins nothing.
    EXPECT_FALSE(links.FindNearestSign({0, 0, 0, 1}, 1.2f, &sign));
    EXPECT_FALSE(links.FindSign(1, &sign));
    EXPECT_FALSE(links.IsNearSign(1, {0, 0, 0, 1}, 1.2f));
    EXPECT_FALSE(links.BeginSummon(1));
    links.ShowSign(1);
    EXPECT_FALSE(signs.IsSignShown());
    SetEventSosSignMan(nullptr);
  }
  EXPECT_FALSE(links.HasSignManager());
}

// A character of this world that puts down a sign.
class SignOwnerWorld : public SosSignLinks {
 public:
  bool GetPlayer(SosPlayerFacts& out) override {
    out = SosPlayerFacts();
    out.level = 40;
    out.regionId = 1001;
    out.mapUid = 0x0A000000;
    out.hasGameData = true;
    return true;
  }
  bool HasEventManager() override { return true; }
  bool GetSignCharacter(tl_int32 entityId, SosNpcFacts& out) override {
    if (entityId != 6100) return false;
    out = SosNpcFacts();
    out.regionId = 1002;
    out.level = 30;
    for (int c = 0; c < 16; ++c) out.name[c] = u"Sunbright Knight_"[c];
    return true;
  }
};

// The event files' sign request reaches the step's manager: the owner's sign at the map
// point with the request's flags and map uid; nothing without the manager, the point or
// the character.
class SignPointWorld : public SignOwnerWorld {
 public:
  bool GetMapPoint(tl_int32 pointId, tl_float32 position[3], tl_float32& yaw) override {
    if (pointId != 2100) return false;
    position[0] = 3.0f, position[1] = 0.5f, position[2] = -4.0f;
    yaw = 1.5f;
    return true;
  }
};

TEST_F(EventOnlineWorldLinksTest, TheEventSignRequestPlacesTheCharactersSignAtThePoint) {
  SignPointWorld world;
  SetSosSignLinks(&world);
  EXPECT_FALSE(links.PlaceNpcSignAtPoint(0, 6100, 2100, 11, 12, 0x0A000000));
  SosSignMan signs(nullptr);
  SetEventSosSignMan(&signs);
  struct Case {
    tl_int32 type, entity, point;
    bool placed;
  };
  const Case cases[] = {{0, 6100, 2101, false},  // no such point
                        {0, 6200, 2100, false},  // no such character
                        {0, 6100, 2100, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.placed, links.PlaceNpcSignAtPoint(c.type, c.entity, c.point, 11, 12, 0x0A000000)) << c.point;
  }
  ASSERT_EQ(signs.GetSignCount(), 1);
  const ZarnNetSosSignInfo& info = signs.GetSignAt(0)->info;
  EXPECT_EQ(info.ownerEntityId, 6100);
  EXPECT_EQ(info.initFlag, 11);
  EXPECT_EQ(info.endFlag, 12);
  EXPECT_EQ(info.mapUid, 0x0A000000);
  EXPECT_FLOAT_EQ(info.position[0], 3.0f);
  EXPECT_FLOAT_EQ(info.position[2], -4.0f);
  EXPECT_FLOAT_EQ(info.angle, 1.5f);
  SetEventSosSignMan(nullptr);
  SetSosSignLinks(nullptr);
}

std::vector<ZarnNetSosSignInfo> g_heardSigns;

TEST_F(EventOnlineWorldLinksTest, OpeningTheSignDialogHandsTheTouchedSignToTheMenus) {
  SignOwnerWorld world;
  SetSosSignLinks(&world);
  SosSignMan signs(nullptr);
  SetEventSosSignMan(&signs);
  g_heardSigns.clear();
  SetSignDialogRecordSink([](const ZarnNetSosSignInfo& sign) { g_heardSigns.push_back(sign); });
  const tl_float32 at[3] = {2.0f, 0.0f, 4.0f};
  ASSERT_TRUE(signs.PlaceNpcSign(0, 6100, at, 0.25f, 11, 12, 0x0A000000));
  const tl_int32 handle = signs.GetSignAt(0)->info.handle;
  // A sign the manager does not hold hands nothing over.
  links.OpenSignDialog(handle + 1000);
  EXPECT_TRUE(g_heardSigns.empty());
  links.OpenSignDialog(handle);
  ASSERT_EQ(g_heardSigns.size(), 1u);
  EXPECT_EQ(g_heardSigns[0].handle, handle);
  EXPECT_EQ(g_heardSigns[0].ownerEntityId, 6100);
  EXPECT_EQ(std::u16string(g_heardSigns[0].ownerName), u"Sunbright Knight");
  // Without a listener the dialog still opens.
  SetSignDialogRecordSink(nullptr);
  links.OpenSignDialog(handle);
  EXPECT_EQ(g_heardSigns.size(), 1u);
  // The dialog closes (state 32 at 0) and is answered, leaving none open.
  EventConditionLinks::Set(&menu);
  links.GetSignDialogAnswer();
  EXPECT_EQ(EventOnlineLinks::kDialogOpen, links.GetSignDialogAnswer());
  SetEventSosSignMan(nullptr);
  SetSosSignLinks(nullptr);
}

TEST_F(EventOnlineWorldLinksTest, TheSignDialogAnswersOnceAfterItClosed) {
  EventConditionLinks::Set(&menu);
  // No dialog opened: nothing to answer.
  EXPECT_EQ(EventOnlineLinks::kDialogOpen, links.GetSignDialogAnswer());
  struct Case {
    tl_int32 answerState;
    tl_int32 answer;
  };
  for (const Case& c : {Case{0, EventOnlineLinks::kDialogAccepted}, Case{1, EventOnlineLinks::kDialogRefused}}) {
    links.OpenSignDialog(5);
    menu.SetMenuStateValue(32, 1);
    EXPECT_EQ(EventOnlineLinks::kDialogOpen, links.GetSignDialogAnswer());
    menu.SetMenuStateValue(153, c.answerState);
    menu.SetMenuStateValue(32, 0);
    EXPECT_EQ(c.answer, links.GetSignDialogAnswer()) << c.answerState;
    EXPECT_EQ(EventOnlineLinks::kDialogOpen, links.GetSignDialogAnswer()) << c.answerState;
  }
  // Closing it from the event side answers "no".
  links.OpenSignDialog(6);
  menu.SetMenuStateValue(153, 0);
  menu.SetMenuStateValue(32, 1);
  links.CloseSignDialog();
  EXPECT_EQ(0, menu.GetMenuStateValue(32));
  EXPECT_EQ(EventOnlineLinks::kDialogRefused, links.GetSignDialogAnswer());
  EventConditionLinks::Set(nullptr);
}

// The party's characters by handle: their vows, which one is the local player's, and what
// the release did to them.
class VowParty : public PartyLinks {
 public:
  std::map<tl_int32, tl_int32> vows;  // handle, vow type
  tl_int32 local = -1;
  std::vector<std::pair<tl_int32, tl_int32>> announced;  // handle, index
  std::vector<tl_int32> retired;
  tl_int32 GetCategory(tl_int32 handle) override { return vows.count(handle) ? vows[handle] : 0; }
  bool IsLocalPlayer(tl_int32 handle) override { return handle == local; }
  void Announce(tl_int32 handle, tl_int32 index) override { announced.push_back({handle, index}); }
  void RetireAiCharacter(tl_int32 handle, bool, tl_int32) override { retired.push_back(handle); }
};

TEST(EventOnlineWorldPartyTest, VowCountsTheGuestRoleAndTheLeavingMembersReleased) {
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  // Before the game manager has a party record: no member, no guest, only the leave.
  EXPECT_EQ(0, links.CountPartyMembersOfVow(3, false));
  EXPECT_EQ(-1, links.GetGuestRole());
  links.LeaveSessionAndReleaseMembers();
  GameMan::Create();
  VowParty characters;
  SetPartyLinks(&characters);
  PartyMemberInfo party;
  PartyMemberInfo* const made = GameMan::GetInstance()->partyMemberInfo;  // the companions' own, if any
  GameMan::GetInstance()->partyMemberInfo = &party;
  // The local player (vow 3), a networked player (vow 3) and an AI phantom (vow 5).
  characters.vows = {{101, 3}, {102, 3}, {103, 5}};
  characters.local = 101;
  ASSERT_TRUE(party.AddMember(101, 0, PartyMemberInfo::kLocal, -1, -1, 0, 4, true));
  ASSERT_TRUE(party.AddMember(102, 1, PartyMemberInfo::kNet, -1, -1, 0, 4, true));
  ASSERT_TRUE(party.AddMember(103, 1, PartyMemberInfo::kAi, -1, -1, 0, 4, true));
  struct Case {
    tl_int32 vow;
    bool skipLocal;
    tl_int32 count;
  };
  for (const Case& c : {Case{3, false, 2}, Case{3, true, 1}, Case{5, false, 1}, Case{7, false, 0}}) {
    EXPECT_EQ(c.count, links.CountPartyMembersOfVow(c.vow, c.skipLocal)) << c.vow << " " << c.skipLocal;
  }
  EXPECT_EQ(-1, links.GetGuestRole());
  // The leave releases the AI member only: announced, taken out of play, its entry gone and
  // the others moved up.
  links.LeaveSessionAndReleaseMembers();
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{103, 2}}), characters.announced);
  EXPECT_EQ((std::vector<tl_int32>{103}), characters.retired);
  EXPECT_EQ(2, party.GetCount());
  EXPECT_EQ(101, party.GetMemberHandle(0));
  EXPECT_EQ(102, party.GetMemberHandle(1));
  EXPECT_EQ(0, links.CountPartyMembersOfVow(5, false));
  GameMan::GetInstance()->partyMemberInfo = made;
  SetPartyLinks(nullptr);
  GameMan::Destroy();
}

TEST(EventOnlineWorldOwnStainTest, TheOwnStainIsTheManagersMarkRefreshedThroughTheLinks) {
  GameDataMan::CreateGameDataMan();
  GameDataMan* data = GameDataMan::GetInstance();
  ASSERT_NE(data, nullptr);
  BloodStainRecord* record = data->GetOwnBloodStain();
  ASSERT_NE(record, nullptr);
  record->flag = 1;
  record->position[0] = 4.0f, record->position[1] = 1.0f, record->position[2] = -2.0f;
  data->m_ownBloodStainPresent = 1;
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  const Vec4 near = {4.0f, 1.0f, -1.0f, 1.0f}, far = {4.0f, 1.0f, 0.0f, 1.0f};
  Vec4 at;
  // Without a stain manager nothing is marked, nothing found.
  links.RefreshOwnStain(true);
  EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));
  {
    BloodStainMan man;
    SetEventBloodStainMan(&man);
    EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));  // not marked yet
    links.RefreshOwnStain(true);
    ASSERT_NE(man.GetOwnStain(), nullptr);
    ASSERT_TRUE(links.FindOwnStain(near, 1.2f, &at));
    EXPECT_EQ(at.x, 4.0f);
    EXPECT_EQ(at.z, -2.0f);
    EXPECT_FALSE(links.FindOwnStain(far, 1.2f, &at));  // 2.0 away
    // Dropped: gone, though the save data hold the record.
    links.RefreshOwnStain(false);
    EXPECT_EQ(man.GetOwnStain(), nullptr);
    EXPECT_FALSE(links.FindOwnStain(near, 1.2f, &at));
    SetEventBloodStainMan(nullptr);
  }
  GameDataMan::DeleteGameDataMan();
}

// The session manager's assessment record as the assessment condition reads it (ready once
// every human remote player has given its evaluation; taken, the received values go and the
// count of evaluations sent is answered, then 0), and the 16-bit player id of the remote
// player data of a player-list entry's peer (none for a peer without a remote slot or an
// entry without a player). Nothing without a session manager.
TEST(EventOnlineWorldSessionTest, TheAssessmentAndARemotePlayersIdComeFromTheSessionManager) {
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  tl_int32 id = -7;
  EXPECT_FALSE(links.IsAssessmentReady());
  EXPECT_EQ(0, links.TakeAssessmentSoul());
  EXPECT_FALSE(links.GetRemotePlayerId(0, &id));
  GameDataMan::CreateGameDataMan();
  nettest::NetFakeSession session;
  nettest::NetFakeMiddleware middleware;
  nettest::NetFakeWorld world;
  const TLWL::WLRefHandle local = nettest::NetMember(1), guest = nettest::NetMember(2);
  middleware.session = &session;
  middleware.local = local;
  SetSessionMiddleware(&middleware);
  SetSessionWorldLinks(&world);
  ZarnSessionManagerImp* manager = ZarnSessionManagerImp::Create();
  auto deliver = [&](const TLWL::WLEvent& event) {
    ZarnSessionManagerImp::OnMiddlewareEvent(&event, manager);
    manager->Update(1.0f / 30.0f);
  };
  session.members = {local};
  session.host = local;
  ASSERT_TRUE(manager->RequestHostSession(0x0D010000, 10.0f));
  deliver(TLWL::WLEvent(7, true, 0u));
  session.members = {local, guest};
  deliver(TLWL::WLEvent(14, 0, guest));
  const tl_int32 slot = manager->GetRemotePlayerSlot(guest);
  ASSERT_GE(slot, 0);
  PlayerGameData* remote = GameDataMan::GetInstance()->GetRemotePlayerGameData(slot);
  ASSERT_NE(nullptr, remote);
  remote->playerId = 0x1234;
  // The guest has not assessed yet.
  EXPECT_FALSE(links.IsAssessmentReady());
  manager->GetAssessRecord().received[slot] = 3;
  manager->GetAssessRecord().sentCount = 2;
  EXPECT_TRUE(links.IsAssessmentReady());
  EXPECT_EQ(2, links.TakeAssessmentSoul());
  EXPECT_EQ(0, manager->GetAssessRecord().received[slot]);
  EXPECT_FALSE(links.IsAssessmentReady());
  EXPECT_EQ(0, links.TakeAssessmentSoul());
  // The player list: one player, in the second entry (the first is empty).
  WorldChrManImp* chrs = new WorldChrManImp(nullptr);
  chrs->CreatePlayerTables();
  PlayerGameData data(true);
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000002, 1, 1, 0, &data, nullptr,
                                                              nullptr, -1, -1);
  chrs->players.entries[1].chr = player;
  struct Case {
    const char* what;
    const void* peer;
    tl_int32 index;
    bool found;
  };
  const Case cases[] = {
      {"the guest's player", guest.GetReferent(), 0, true},
      {"a player without a peer", nullptr, 0, false},
      {"the local member's (no remote slot)", local.GetReferent(), 0, false},
      {"an entry without a player", guest.GetReferent(), 1, false},
  };
  for (const Case& c : cases) {
    player->peerHandle = c.peer;
    id = -7;
    EXPECT_EQ(c.found, links.GetRemotePlayerId(c.index, &id)) << c.what;
    EXPECT_EQ(c.found ? 0x1234 : -7, id) << c.what;
  }
  chrs->players.entries[1].chr = nullptr;
  TLDelete(player);
  delete chrs;
  ZarnSessionManagerImp::Destroy();
  SetSessionMiddleware(nullptr);
  SetSessionWorldLinks(nullptr);
  GameDataMan::DeleteGameDataMan();
}

// The scripts' revenge request is the menu layer's byte through the source the program
// installs; none installed, never requested.
TEST(EventOnlineWorldRevengeTest, TheRevengeRequestIsTheInstalledSourcesByte) {
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  const RevengeRequestSource before = GetRevengeRequestSource();
  static bool requested = false;
  SetRevengeRequestSource(nullptr);
  EXPECT_FALSE(links.IsRevengeRequested());
  SetRevengeRequestSource([] { return requested; });
  for (const bool on : {false, true, false}) {
    requested = on;
    EXPECT_EQ(on, links.IsRevengeRequested()) << on;
  }
  SetRevengeRequestSource(before);
}

class RankingSurveillance : public ZarnNetSurveillance {
 public:
  tl_int32 GetLinkState() override { return 0; }
  bool IsCableConnected() override { return true; }
  bool IsSignedIn() override { return true; }
  bool GetOnlineFlag() override { return true; }
  bool IsUserSignedIn() override { return true; }
};

// A script's bounty record goes to the ranking boards as the record kind with the points:
// one upload per kind queued (a second of the same kind replaces the first); nothing
// without game data or the online manager.
TEST(EventOnlineWorldRankingTest, ThePlayerRecordIsQueuedOnTheRankingBoardsByKind) {
  EventOnlineLinks& links = GetEventOnlineWorldLinks();
  EXPECT_FALSE(links.SendPlayerRecord(4, 10));
  RankingSurveillance surveillance;
  ZarnNetManImp* net = ZarnNetManImp::Create(1, &surveillance);
  ASSERT_NE(nullptr, net);
  EXPECT_FALSE(links.SendPlayerRecord(4, 10));  // no game data
  GameDataMan::CreateGameDataMan();
  ZarnNetRankingDb* db = dynamic_cast<ZarnNetRankingDb*>(net->GetDbAt(11));
  ASSERT_NE(nullptr, db);
  const tl_int32 before = db->Boards().GetQueuedUploads();
  EXPECT_TRUE(links.SendPlayerRecord(4, 10));
  EXPECT_EQ(before + 1, db->Boards().GetQueuedUploads());
  EXPECT_TRUE(links.SendPlayerRecord(5, 10));
  EXPECT_EQ(before + 2, db->Boards().GetQueuedUploads());
  EXPECT_TRUE(links.SendPlayerRecord(4, 12));
  EXPECT_EQ(before + 2, db->Boards().GetQueuedUploads());
  GameDataMan::DeleteGameDataMan();
  ZarnNetManImp::Destroy();
}

}  // namespace
