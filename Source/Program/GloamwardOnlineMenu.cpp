// The online menus in the program: their link over the online databases (the written
// messages in reach, the one being read, the player's own, ratings and erasing) and the
// registration of the condition that writes a composed message. Their part of the report
// is the harness's (Source/Harness/GloamwardOnlineMenusReport.cpp).
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/EventWorld/EventOnlineWorldLinks.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Combat/PlayerCombatLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Event/ZarnEventProxyRegistration.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/RankingDetailData.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgPlayerAssess.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgRanking.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/MenuRankingHook.h"

namespace NS_ZARN {
namespace onlinemenus {
namespace {

ZarnNetBloodMessageDb* MessageDb() {
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  return man ? dynamic_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4)) : nullptr;
}

ZarnNetRankingDb* RankingDb() {
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  return man ? dynamic_cast<ZarnNetRankingDb*>(man->GetDbAt(11)) : nullptr;
}

class ProgramOnlineMenuLink : public OnlineMenuLink {
 public:
  bool RegisterBloodMessageWriter() override {
    ++openings;
    const GameMan* game = GameMan::GetInstance();
    if (!game || !game->onlineMode) return false;
    if (!AddToObserver<ZarnEventConditionBloodMenu>(4000, true, 300.0f)) return false;
    ++registrations;
    return true;
  }
  // The compositions opened, and the writing conditions registered for them.
  int openings = 0;
  int registrations = 0;
  void GetMessagesInReach(std::vector<ReceivedMessageRecord>& out) override {
    out.clear();
    const ZarnNetBloodMessageDb* db = MessageDb();
    if (!db || !db->IsOnline()) return;
    std::vector<BloodMessageRatingEntry> entries;
    db->CollectRatingEntries(entries);
    for (const BloodMessageRatingEntry& e : entries) {
      ReceivedMessageRecord r;
      std::memcpy(r.messageId, e.author, sizeof r.messageId);
      r.serialHigh = e.serialHigh;
      r.serialLow = e.serialLow;
      r.mapBlockId = e.mapBlockId;
      r.templateId = static_cast<tl_uint16>(e.bodyId);
      r.wordId = static_cast<tl_uint16>(e.insertId);
      r.plus = static_cast<tl_uint16>(e.good);
      r.minusAndRated = e.badAndRated;
      out.push_back(r);
    }
  }
  bool GetDisplayedMessage(DisplayedMessageRecord& out) override {
    const ZarnNetBloodMessageDb* db = MessageDb();
    if (!db) return false;
    std::vector<ShownBloodMessage> shown;
    db->CollectShownMessage(shown);
    if (shown.empty()) return false;
    const ShownBloodMessage& s = shown.front();
    out.templateId = static_cast<tl_uint16>(s.bodyId);
    out.wordId = static_cast<tl_uint16>(s.insertId);
    // The player's own message is not rateable; a layout's message (no rating) is the
    // game's own hint.
    out.plusWord = static_cast<tl_uint16>((s.goodAndOwn & 0x7FFF) | (s.goodAndOwn & 0x8000));
    out.minusWord = static_cast<tl_uint16>((s.badAndRated & 0x3FFF) | (s.badAndRated & 0x4000));
    return true;
  }
  void RateMessage(const tl_uint8 (&messageId)[16], tl_uint32 high, tl_uint32 low, bool good) override {
    if (ZarnNetBloodMessageDb* db = MessageDb()) db->RateBloodMessage(messageId, high, low, good, !good);
  }
  void GetOwnMessages(std::vector<OwnMessageRecord>& out) override {
    out.clear();
    const ZarnNetBloodMessageDb* db = MessageDb();
    if (!db) return;
    std::vector<MyBloodMessageEntry> entries;
    db->CollectMyMessageEntries(entries);
    for (const MyBloodMessageEntry& e : entries) {
      out.push_back({e.serialHigh, e.serialLow, e.mapBlockId, e.nameId, static_cast<tl_uint16>(e.bodyId),
                     static_cast<tl_uint16>(e.insertId), static_cast<tl_uint16>(e.good), static_cast<tl_uint16>(e.bad)});
    }
  }
  void EraseOwnMessage(tl_uint32 high, tl_uint32 low) override {
    // Serial 0 would retire every own message: one message is erased by its own serial.
    if (high == 0 && low == 0) return;
    if (ZarnNetBloodMessageDb* db = MessageDb()) db->EraseMyMessage(high, low);
  }
  // The assessment: the names the session kept, the value to a member by its slot key.
  void GetAssessReviewNames(std::vector<TLString>& out) override {
    out.clear();
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    for (tl_int32 i = 0; session && i < session->GetNotEvaluatedCount(); ++i) {
      if (const tl_wchar* name = session->GetNotEvaluatedName(i)) out.emplace_back(name);
    }
  }
  void SendPlayerAssessment(tl_int32 value, tl_int32 key) override {
    ++assessmentsSent;
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->SendAssessment(value, key);
  }
  void ClearReviewList() override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->ClearNotEvaluated();
  }
  int assessmentsSent = 0;
  // The ranking boards: copies of the rows the ranking database hands out (revenge board,
  // Zuvaze board, the coliseum board of the type and level).
  // The local player's special effects (the message ratings' totals hide while one holds
  // the state); none without a player.
  bool HasPlayerSpecialState(tl_int32 kind) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
    const SpecialEffect* effects = player ? player->GetSpecialEffect() : nullptr;
    return effects && effects->HasActiveState(kind);
  }
  void GetRankingRows(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 first, tl_int32 count,
                      std::vector<RankingMenuRow>& out) override {
    out.clear();
    ZarnNetRankingDb* db = RankingDb();
    if (!db || count <= 0) return;
    constexpr tl_int32 kMaxRows = 16;
    RankingRowRecord rows[kMaxRows];
    const tl_int32 asked = count < kMaxRows ? count : kMaxRows;
    tl_int32 got = 0;
    if (kind == 0) got = db->GetBountyRows(first, asked, rows, kMaxRows, false);
    if (kind == 1) got = db->GetZuvazeRows(first, asked, rows, kMaxRows, false);
    if (kind == 2) got = db->GetArenaRows(level, type, first, asked, rows, kMaxRows, false);
    for (tl_int32 i = 0; i < got && i < kMaxRows; ++i) {
      const RankingRowRecord& r = rows[i];
      RankingMenuRow row;
      row.rank = r.first;
      row.serialRank = r.second;
      row.score = r.extra;
      row.flags = static_cast<tl_uint16>(r.flags & 3);
      for (int c = 0; c < 16; ++c) {
        row.onlineId[c] = static_cast<tl_uint8>(r.idText[c]);
        row.name[c] = r.idTextAgain[c];
      }
      out.push_back(row);
    }
  }
  // The detail record of a rank index: asked for with its row; loaded once it came or
  // failed, existing when it came whole and reads as a detail record of the ranking code.
  // Offline nothing can come: loaded, none.
  void LoadRankingDetail(tl_int32 kind, tl_int32 type, tl_int32 level, tl_int32 rankIndex, bool& loaded,
                         bool& exists) override {
    loaded = true;
    exists = false;
    ZarnNetRankingDb* db = RankingDb();
    const ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (!db || !man || !man->IsOnline() || rankIndex < 0 || kind < 0 || kind > 2) return;
    RankingRowRecord row;
    tl_int32 got = 0;
    if (kind == 0) got = db->GetBountyRows(rankIndex, 1, &row, 1, true);
    if (kind == 1) got = db->GetZuvazeRows(rankIndex, 1, &row, 1, true);
    if (kind == 2) got = db->GetArenaRows(level, type, rankIndex, 1, &row, 1, true);
    const tl_int32 board = kind == 2 ? ZarnNetRankingDb::SelectBoard(level, type) : kind;
    loaded = got == 1 && (row.detailFlags & 1) != 0;
    if (!loaded || (row.detailFlags & 2) == 0) return;
    tl_uint8 bytes[kRankingDetailBytes];
    RankingDetailFields fields;
    if (!db->CopyRowDetail(board, rankIndex + 1, bytes) || !ParseRankingDetail(bytes, sizeof bytes, &fields)) {
      TLTrace("online menus: the detail record of rank index %d is not a whole record", static_cast<int>(rankIndex));
      return;
    }
    RankingDetailStatics& statics = GetRankingDetailStatics();
    RankingDetailData& record =
        kind == 0 ? static_cast<RankingDetailData&>(statics.revenge)
                  : kind == 1 ? static_cast<RankingDetailData&>(statics.zuvaze) : statics.coliseum;
    record.SetDetail(bytes);
    exists = true;
    ++detailsLoaded;
  }
  bool ReadRankingDetail(tl_int32 kind, RankingDetailValues& out) override {
    if (kind < 0 || kind > 2) return false;
    const RankingDetailStatics& statics = GetRankingDetailStatics();
    const RankingDetailData& record =
        kind == 0 ? static_cast<const RankingDetailData&>(statics.revenge)
                  : kind == 1 ? static_cast<const RankingDetailData&>(statics.zuvaze) : statics.coliseum;
    RankingDetailFields fields;
    if (!ParseRankingDetail(record.record, kRankingDetailBytes, &fields)) return false;
    out = RankingDetailValues();
    out.level = fields.soulLevel;
    out.points = fields.points;
    for (int c = 0; c < 16 && fields.name[c]; ++c) out.name[c] = fields.name[c];
    return true;
  }
  int detailsLoaded = 0;
  // ---- kick and revenge: the party of the game manager, its members' characters in the
  // world, the session's members and its revenge list.
  void GetPartyHandles(tl_int32 (&out)[4]) override {
    const GameMan* game = GameMan::GetInstance();
    const PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
    for (tl_int32 i = 0; i < 4; ++i) out[i] = party ? party->GetMemberHandle(i) : -1;
  }
  bool DescribeCharacter(tl_int32 handle, PartyCharacterInfo& out) override {
    out = PartyCharacterInfo();
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
    if (!chr) return false;
    const WorldChrEntry* entry = chrs->GetChrEntryByHandle(handle);
    // A character whose death has run out is on its way out of the world.
    out.excluded = entry && entry->IsDead();
    out.alive = !out.excluded;
    out.ready = chr->IsResourceReady();
    out.playerKind = chr->GetChrType();
    out.isPlayer = chr->IsPlayerIns();
    if (!out.isPlayer) return true;
    const PlayerIns* player = static_cast<const PlayerIns*>(chr);
    // Remote players are driven over the network; the host's AI phantoms are the
    // members the kick menu sends away.
    if (player->IsRemotePlayer()) out.networkType = 2;
    else if (!player->IsLocalPlayer() && player->IsNpcPlayer()) out.networkType = 1;
    if (const PlayerGameData* data = player->GetPlayerGameData()) {
      out.playerId = player->playerNo;
      for (int i = 0; i < 16 && data->param.Name[i]; ++i) out.name[i] = data->param.Name[i];
      out.playCount = data->param.MultiPlayCount;
    }
    const void* peer = nullptr;
    player->GetPeerHandle(peer);
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    for (tl_int32 i = 0; peer && session && i < session->GetMemberCount(); ++i) {
      const TLWL::WLRefHandle& member = session->GetMember(i);
      if (!member.IsValid() || member.GetReferent() != peer) continue;
      out.remoteSlot = session->GetRemotePlayerSlot(member);
      // The online id is the member's id text cut to its 16 bytes.
      const TLString id = member.GetOnlineIdText();
      for (tl_size c = 0; c < id.size() && c < sizeof out.onlineId; ++c) {
        out.onlineId[c] = static_cast<tl_uint8>(id[c]);
      }
      break;
    }
    return true;
  }
  bool KickPartyMember(tl_int32 variant, tl_int32 handle) override {
    GameMan* game = GameMan::GetInstance();
    PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
    if (!party || !party->HasMember(handle)) return false;
    party->DismissMember(handle, variant != 0);
    ++kicks;
    return true;
  }
  void RecordRevenge(const tl_uint8 (&onlineId)[16], tl_int32 value) override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) {
      if (session->RecordRevenge(onlineId, value)) ++revengeRecorded;
    }
  }
  int kicks = 0;
  int revengeRecorded = 0;
};
ProgramOnlineMenuLink g_link;
// The signs whose dialog opened.
int g_signsTouched = 0;
// The system's menu links ask whether a ranking screen is open.
bool RankingScreenOpen() { return GetRankingGlobals().open != 0; }
// The menu manager's kick check finds the kick menu's candidates.
bool KickCheck() {
  KickCandidates candidates;
  return FindKickCandidates(candidates);
}
// The event system's revenge hook: 0 offers the request, 1 asks whether revenge was
// requested on the player.
void OpenRevengeHook(bool secondForm) {
  if (secondForm) {
    CheckRevengeRequested();
  } else {
    OpenRevengeRequest(false, false, false);
  }
}
// The sign whose dialog opens becomes the sign display's record: its owner's name and play
// count; a sign of a character of this world is a non-player sign.
void KeepTouchedSign(const ZarnNetSosSignInfo& sign) {
  tl_wchar name[17] = {};
  for (int c = 0; c < 16 && sign.ownerName[c]; ++c) name[c] = sign.ownerName[c];
  MakeSosSignRecord(GetSosSignRecord(), name, sign.multiplayCount, sign.ownerEntityId >= 0);
  ++g_signsTouched;
}

}  // namespace

OnlineMenuLinkCounts GetOnlineMenuLinkCounts() {
  OnlineMenuLinkCounts counts;
  counts.openings = g_link.openings;
  counts.registrations = g_link.registrations;
  counts.assessmentsSent = g_link.assessmentsSent;
  counts.signsTouched = g_signsTouched;
  counts.kicks = g_link.kicks;
  counts.revengeRecorded = g_link.revengeRecorded;
  counts.detailsLoaded = g_link.detailsLoaded;
  return counts;
}

}  // namespace onlinemenus
namespace programlinks {

void InstallOnlineMenuLink() { SetOnlineMenuLink(&onlinemenus::g_link); }
bool OnlineMenuLinkInstalled() { return &GetOnlineMenuLink() == &onlinemenus::g_link; }
void InstallOnlineMenuQueries() {
  SetMenuRankingOpenQuery(&onlinemenus::RankingScreenOpen);
  SetMenuKickCheck(&onlinemenus::KickCheck);
  SetSignDialogRecordSink(&onlinemenus::KeepTouchedSign);
  // A goods use whose menu is of kind 5 opens the message composition.
  SetMessageComposeOpener(&OpenBloodMsgCompose);
  EventConditionLinks::SetRevengeMenuOpener(&onlinemenus::OpenRevengeHook);
}
bool OnlineMenuQueriesInstalled() {
  return MenuRankingOpenSlot() == &onlinemenus::RankingScreenOpen && MenuKickCheckSlot() == &onlinemenus::KickCheck &&
         GetSignDialogRecordSink() == &onlinemenus::KeepTouchedSign &&
         GetMessageComposeOpener() == &OpenBloodMsgCompose &&
         EventConditionLinks::RevengeMenuOpenerSlot() == &onlinemenus::OpenRevengeHook;
}

}  // namespace programlinks

}  // namespace NS_ZARN
