// The kick menu (its candidates, the forced row, choosing, the confirmation and the kick,
// vanishing candidates) and the revenge request (its opening rules, the choice steps,
// the ten-second time-out, the decisions recorded for each invader, the revenge query).
#include <cstring>
#include <map>
#include <vector>

#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::menudriver {
namespace {

class FakeParty : public OnlineMenuLink {
 public:
  void GetPartyHandles(tl_int32 (&out)[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = handles[i];
  }
  bool DescribeCharacter(tl_int32 handle, PartyCharacterInfo& out) override {
    auto it = chrs.find(handle);
    if (it == chrs.end()) return false;
    out = it->second;
    return true;
  }
  bool KickPartyMember(tl_int32 variant, tl_int32 handle) override {
    kicked.push_back({variant, handle});
    return true;
  }
  void RecordRevenge(const tl_uint8 (&onlineId)[16], tl_int32 value) override {
    recorded.push_back({onlineId[0], value});
  }
  void StartRevengeQuery() override { ++queries; }
  tl_int32 ReadRevengeQuery() override { return queryResult; }

  // A member at party position `at` with a character of that network type and kind.
  void Member(int at, tl_int32 handle, tl_int32 networkType, tl_int32 kind, const char16_t* name, tl_uint8 id) {
    handles[at] = handle;
    PartyCharacterInfo c;
    c.isPlayer = true;
    c.alive = true;
    c.networkType = networkType;
    c.playerKind = kind;
    c.playerId = handle;
    c.playCount = 7;
    for (int i = 0; name && name[i] && i < 16; ++i) c.name[i] = name[i];
    c.remoteSlot = networkType == 2 ? at : -1;
    c.onlineId[0] = id;
    chrs[handle] = c;
  }
  struct Pair {
    tl_int32 a, b;
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  tl_int32 handles[4] = {-1, -1, -1, -1};
  std::map<tl_int32, PartyCharacterInfo> chrs;
  std::vector<Pair> kicked;
  std::vector<Pair> recorded;
  int queries = 0;
  tl_int32 queryResult = -1;
};

const char kKickLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape r2 Null i16:0 i16:100 i16:100 i16:140\n"
    // The candidate buttons hold the plate dialog (the layout's second, F11_list).
    "shape p0 Dialog i16:0 i16:0 i16:100 i16:40 u16:1 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape p1 Dialog i16:0 i16:100 i16:100 i16:140 u16:1 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:256\n"
    "control st Static\n"
    "dialog f11 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject button0_0 p0 st\nobject button1_0 p1 st\n"
    "object grayout_plate0 r st\nobject grayout_plate1 r2 st\n"
    "dialog F11_list n st 0 0 100 40 65535 65535 65535 65535 65535\n"
    "object text_player_name_caption txt st\nobject text_player_name txt st\nobject text_total_play_num txt st\n"
    "object text_kick txt st\nobject arrowlr r st\nobject text_rank_s txt st\nobject text_rank_d txt st\n"
    "dialog f13 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\n";

class KickRevengeTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    SetOnlineMenuLink(&party);
    ASSERT_TRUE(MsgMan::Create());
    ASSERT_TRUE(MsgTagManImp::Create());
    paramgen::MsgBankFile menuTexts;
    menuTexts.entries = {{8111, true, "Kick"}, {8112, true, "Send back"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(menuTexts);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(70, b.data(), static_cast<tl_uint32>(b.size()), u"t"));
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    GetRevengeGlobals() = RevengeGlobals();
    Load(kKickLayout);
  }
  void TearDown() override {
    for (const tl_wchar* n : {u"Kick", u"Revenge"}) {
      if (d.IsOpen(n)) d.Close(n);
    }
    GameDataMan::DeleteGameDataMan();
    MsgTagManImp::Destroy();
    MsgMan::Shutdown();
    SetOnlineMenuLink(nullptr);
  }
  ZarnMenuDlgKick* OpenKick() {
    auto* k = Open<ZarnMenuDlgKick>(u"Kick", u"f11", u"ZarnMenuDlgKick");
    if (!k) return nullptr;
    k->SetVisible(true);
    k->SetActive(true);
    k->SetProperty(1004, VaRerez::VaRerezValue(0));
    k->SetProperty(1016, VaRerez::VaRerezValue(0));
    Frame();
    Frame();
    return k;
  }
  ZarnMenuDlgRevengeRequest* OpenRevenge() {
    auto* r = Open<ZarnMenuDlgRevengeRequest>(u"Revenge", u"f13", u"ZarnMenuDlgRevengeRequest");
    if (!r) return nullptr;
    r->SetVisible(true);
    r->SetActive(true);
    return r;
  }
  static std::u16string Tag(tl_int32 slot) {
    const MsgText t = MsgTagManImp::GetInstance()->GetTagText(slot);
    std::u16string out;
    for (tl_size i = 0; i < t.Length(); ++i) out += t.At(i);
    return out;
  }
  void HoldRevengeGoods(tl_int32 count) {
    PlayerGameData* player = GameDataMan::GetInstance()->GetLocalPlayerGameData();
    ASSERT_NE(player, nullptr);
    ASSERT_GE(player->equipGameData.AddItem(kItemGoods, kRevengeGoodsItem, count, false, true), 0);
  }
  FakeParty party;
};

TEST_F(KickRevengeTest, CandidatesAreTheFirstTwoMembersOfNetworkTypeOne) {
  struct Case {
    tl_int32 types[4];
    tl_int32 first, second;
    tl_int32 openState;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, -1, -1, 5},
      {{0, 2, 1, 0}, 12, -1, 1},   // a remote player is not offered
      {{1, 1, 1, 0}, 10, 11, 1},   // at most two
      {{2, 0, 0, 1}, 13, -1, 1},
  };
  for (const Case& c : cases) {
    party = FakeParty();
    for (int i = 0; i < 4; ++i) {
      if (c.types[i]) party.Member(i, 10 + i, c.types[i], 0, u"P", 0);
    }
    KickCandidates k;
    EXPECT_EQ(FindKickCandidates(k), c.first != -1);
    EXPECT_EQ(k.handles[0], c.first);
    EXPECT_EQ(k.handles[1], c.second);
    EXPECT_EQ(k.variants[0], 1);
    OpenKickMenu();
    EXPECT_EQ(menu->GetState(40), c.openState);
  }
  // A member whose handle names no character is skipped.
  party = FakeParty();
  party.handles[0] = 99;
  KickCandidates k;
  EXPECT_FALSE(FindKickCandidates(k));
}

TEST_F(KickRevengeTest, OneCandidateForcesRowZeroAndAConfirmedChoiceKicksIt) {
  party.Member(0, 21, 1, 0, u"Solaire", 0);
  menu->SetState(40, 1);
  ZarnMenuDlgKick* k = OpenKick();
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(menu->GetState(40), 2);
  EXPECT_EQ(menu->GetState(92), -1);
  EXPECT_EQ(d.Text(u"Ins_F11_list0", u"text_player_name"), u"Solaire");
  EXPECT_EQ(d.Text(u"Ins_F11_list0", u"text_kick"), u"Kick");
  EXPECT_EQ(d.Text(u"Ins_F11_list0", u"text_total_play_num"), u"7");
  EXPECT_EQ(d.Text(u"Ins_F11_list0", u"text_rank_s"), u"0.0");
  EXPECT_FALSE(d.Visible(u"Ins_F11_list0", u"text_player_name_caption"));
  EXPECT_TRUE(d.Visible(u"Kick", u"button0_0"));
  EXPECT_FALSE(d.Visible(u"Kick", u"button1_0"));
  EXPECT_TRUE(d.Visible(u"Kick", u"grayout_plate1"));
  // Row 1 is empty: down goes nowhere and makes no sound.
  d.ClearSounds();
  Frame({143});
  EXPECT_EQ(k->m_row, 0);
  EXPECT_TRUE(d.Sounds().empty());
  Frame({150});
  EXPECT_EQ(menu->GetState(40), 3);
  EXPECT_EQ(menu->GetState(92), 21);
  // The script asks; "no" goes back to the list, "yes" kicks with the row's variant.
  k->SetProperty(1017, VaRerez::VaRerezValue(0));
  EXPECT_EQ(menu->GetState(137), 1);
  d.AnswerGeneralDialog(2);
  Frame();
  EXPECT_EQ(menu->GetState(40), 2);
  EXPECT_TRUE(party.kicked.empty());
  Frame({150});
  k->SetProperty(1017, VaRerez::VaRerezValue(0));
  d.AnswerGeneralDialog(1);
  Frame();
  EXPECT_EQ(menu->GetState(40), 4);
  EXPECT_EQ(party.kicked, (std::vector<FakeParty::Pair>{{1, 21}}));
}

TEST_F(KickRevengeTest, TwoCandidatesWrapAndVanishingOnesCloseTheMenu) {
  party.Member(0, 31, 1, 0, u"A", 0);
  party.Member(1, 32, 1, 0, u"B", 0);
  menu->SetState(40, 1);
  ZarnMenuDlgKick* k = OpenKick();
  ASSERT_NE(k, nullptr);
  Frame({143});
  EXPECT_EQ(k->m_row, 1);
  Frame({143});
  EXPECT_EQ(k->m_row, 0);
  Frame({142});
  EXPECT_EQ(k->m_row, 1);
  // Input is held while state 57 is set.
  menu->SetState(57, 1);
  Frame({142});
  EXPECT_EQ(k->m_row, 1);
  menu->SetState(57, 0);
  // The chosen candidate vanishes before the answer: the cancel sound, nothing kicked.
  Frame({150});
  EXPECT_EQ(menu->GetState(92), 32);
  menu->SetState(92, -1);
  k->SetProperty(1017, VaRerez::VaRerezValue(0));
  d.ClearSounds();
  d.AnswerGeneralDialog(1);
  Frame();
  EXPECT_EQ(menu->GetState(40), 4);
  EXPECT_TRUE(party.kicked.empty());
  EXPECT_EQ(d.Sounds().front(), 2200);
  // Cancel.
  menu->SetState(40, 2);
  Frame({151});
  EXPECT_EQ(menu->GetState(40), 4);
  // Member B leaves: the single one left is row 0; then A too: the menu closes itself.
  party.chrs.erase(32);
  menu->SetState(40, 2);
  Frame();
  EXPECT_EQ(k->m_row, 0);
  EXPECT_EQ(menu->GetState(40), 2);
  party.chrs.erase(31);
  Frame();
  EXPECT_EQ(menu->GetState(40), 0);
  EXPECT_FALSE(d.Visible(u"Kick", u"cursor"));
}

TEST_F(KickRevengeTest, TheRequestOpensOnlyForHoldersAndRecordsEveryInvaderOtherwise) {
  // Two invaders (kinds 3 and 8, network type 2) and a white phantom (kind 1).
  party.Member(0, 41, 2, 3, u"Kirk", 0xA1);
  party.Member(1, 42, 2, 8, u"Lautrec", 0xA2);
  party.Member(2, 43, 2, 1, u"Friend", 0xA3);
  // Without goods 373: no menu, every live remote player recorded as declined (1).
  OpenRevengeRequest(false, false, false);
  EXPECT_EQ(menu->GetState(16), 0);
  EXPECT_EQ(GetRevengeGlobals().sendMode, 1);
  EXPECT_EQ(party.recorded, (std::vector<FakeParty::Pair>{{0xA1, 1}, {0xA2, 1}, {0xA3, 1}}));
  // With the goods and the invaders present but a member not ready: the menu opens and
  // nothing is recorded yet.
  HoldRevengeGoods(2);
  EXPECT_EQ(RevengeGoodsCount(), 2);
  party.recorded.clear();
  party.chrs[43].ready = false;
  OpenRevengeRequest(false, false, false);
  EXPECT_EQ(menu->GetState(16), 1);
  EXPECT_TRUE(party.recorded.empty());
  // The second flag turns that into notice 1.
  OpenRevengeRequest(false, true, false);
  EXPECT_EQ(menu->GetState(16), 4);
  EXPECT_EQ(GetRevengeGlobals().noticeKind, 1);
  // The invaders gone (excluded): notice 0.
  party.chrs[41].excluded = true;
  party.chrs[42].excluded = true;
  menu->SetState(16, 0);
  OpenRevengeRequest(false, false, false);
  EXPECT_EQ(menu->GetState(16), 4);
  EXPECT_EQ(GetRevengeGlobals().noticeKind, 0);
  // No item check: like holding nothing.
  menu->SetState(16, 0);
  party.chrs[41].excluded = party.chrs[42].excluded = false;
  OpenRevengeRequest(false, false, true);
  EXPECT_EQ(menu->GetState(16), 0);
  // The invaders' names: members that are not invaders give empty names.
  EXPECT_EQ(InvaderName(0), TLString(u"Kirk"));
  EXPECT_EQ(InvaderName(2), TLString());
  EXPECT_EQ(InvaderName(7), TLString());
}

TEST_F(KickRevengeTest, TheChoiceStartsOnDeclineAndTimesOutAfterTenSeconds) {
  party.Member(0, 51, 2, 10, u"Invader", 0xB1);
  party.Member(1, 52, 2, 1, u"Phantom", 0xB2);
  HoldRevengeGoods(3);
  party.chrs[52].ready = false;
  OpenRevengeRequest(false, false, false);
  ASSERT_EQ(menu->GetState(16), 1);
  ZarnMenuDlgRevengeRequest* r = OpenRevenge();
  ASSERT_NE(r, nullptr);
  r->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  EXPECT_EQ(r->choice, 1);
  EXPECT_EQ(r->request, 0);
  EXPECT_EQ(Tag(321), u"Invader");
  EXPECT_NE(MsgTagManImp::GetInstance()->GetTagFlags(321) & MsgTagManImp::kLiteralFlag, 0u);
  EXPECT_EQ(Tag(322), u"");
  EXPECT_EQ(Tag(324), u"9");
  EXPECT_EQ(Tag(325), u"3");
  // Each frame in send mode the decision so far is recorded (chosen 0: value 0).
  EXPECT_EQ(party.recorded.back(), (FakeParty::Pair{0xB2, 0}));
  // Choice steps: 136 on decline stays, 145 wraps to request, 137 on request stays.
  struct Step {
    tl_int32 bit, to;
  };
  const Step steps[] = {{136, 1}, {145, 0}, {137, 0}, {144, 1}, {144, 0}, {136, 1}};
  for (const Step& s : steps) {
    Frame({s.bit});
    EXPECT_EQ(r->choice, s.to) << s.bit;
  }
  // Ten seconds from the opening, the current choice (decline) stands.
  const int frames = d.RunUntilState(16, 3, 400);
  ASSERT_GE(frames, 0);
  EXPECT_NEAR(d.FrameCount(), 300, 3);
  EXPECT_EQ(r->chosen, 1);
  EXPECT_EQ(r->choice, 1);
  Frame();
  EXPECT_EQ(party.recorded.back(), (FakeParty::Pair{0xB2, 1}));
  // Requesting: choice 0 and decide gives value 2.
  menu->SetState(16, 2);
  Frame({144});
  Frame({150});
  EXPECT_EQ(menu->GetState(16), 3);
  Frame();
  EXPECT_EQ(party.recorded.back(), (FakeParty::Pair{0xB2, 2}));
  // 154 closes at once.
  menu->SetState(16, 2);
  Frame({154});
  EXPECT_EQ(menu->GetState(16), 0);
}

TEST_F(KickRevengeTest, TheRevengeQueryDecidesWhetherRevengeWasRequestedOnThePlayer) {
  CheckRevengeRequested();
  EXPECT_EQ(menu->GetState(16), 5);
  EXPECT_EQ(GetRevengeGlobals().sendMode, 0);
  EXPECT_EQ(party.queries, 1);
  ZarnMenuDlgRevengeRequest* r = OpenRevenge();
  ASSERT_NE(r, nullptr);
  struct Case {
    tl_int32 result, state, requestedOnMe;
  };
  const Case cases[] = {{-1, 5, 0}, {2, 5, 0}, {1, 0, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    menu->SetState(16, 5);
    party.queryResult = c.result;
    Frame();
    EXPECT_EQ(menu->GetState(16), c.state) << c.result;
    EXPECT_EQ(GetRevengeGlobals().requestedOnMe, c.requestedOnMe) << c.result;
  }
  EXPECT_TRUE(party.recorded.empty());
}

}  // namespace
}  // namespace NS_ZARN::menudriver
