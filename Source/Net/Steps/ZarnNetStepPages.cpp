// The network steps' debug pages. The system, connection-management and lobby steps hang
// their pages under the online manager's page (none while the manager has none); each
// connection slot hangs its node under its connection manager's page. A step builds its
// page when it is made and takes it away when it goes; the manager ends task line 4
// before its own page goes.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

const tl_wchar* OnOff(bool on) { return on ? u"ON" : u"OFF"; }

// The page of the manager a step hung its page under, while that page still exists: the
// manager's page takes every page below it when it goes, and a step still queued then
// (made in the manager's last frame) goes later.
DbgMenuNode* LivePage(const ZarnNetManImp* manager) {
  // The comparison comes before the call, so a pointer kept past its manager's end is compared but
  // never followed.
  return manager && ZarnNetManImp::GetInstance() == manager ? manager->GetDebugPage() : nullptr;
}

// Removes the page only while the manager's page still exists; otherwise it went with that one and
// deleting it again would be a double free. The pointer is cleared either way, so a second call
// does nothing.
template <class Page>
void RemovePage(Page*& page, const ZarnNetManImp* manager) {
  if (page && LivePage(manager)) DbgMenuRemoveOwned(page);
  page = nullptr;
}

// The menu item keeps the pointer and edits the flag in place, so the flag must outlive the page.
void AddSwitch(DbgMenuNode* page, const tl_wchar* label, bool* value) {
  if (!page) return;
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<6>(label, value, 1));
}

// An online id as wide text: the printable low bytes, "---" for none.
void IdText(const tl_uint8* id, tl_wchar out[17]) {
  // Stops at the first zero byte or after 16, which leaves room for the terminator in out[16]. The
  // bytes 0x41, 0x07, 0x42, 0 give "A?B"; a null id or a leading zero gives the dashes.
  tl_int32 n = 0;
  for (; n < 16 && id && id[n]; ++n) out[n] = id[n] >= 0x20 && id[n] <= 0x7E ? static_cast<tl_wchar>(id[n]) : u'?';
  out[n] = 0;
  if (n == 0) {
    out[0] = out[1] = out[2] = u'-';
    out[3] = 0;
  }
}

}  // namespace

// ---- the system step

struct SysStepPage {
  using Step = ZarnNetSysStep;
  // The index is the one the item was added with: BuildDebugPage adds 0 to 4, and 4 takes the
  // default branch. Values are read at drawing time, so nothing has to refresh the page when they
  // change.
  static void DrawFlag(Step* s, DbgMenuDraw& draw, tl_int32 which) {
    switch (which) {
      case 0: draw.PrintLineF(u"《%s》<P2Pシステム初期化処理を要求中か", OnOff(s->IsInitRequested())); break;
      case 1: draw.PrintLineF(u"《%s》<P2Pシステム終了処理を要求中か", OnOff(s->IsTermRequested())); break;
      case 2: draw.PrintLineF(u"《%s》<ＺＡＲＮネット有効化要求", OnOff(s->control.enableRequest)); break;
      case 3: draw.PrintLineF(u"《%d》<ＺＡＲＮネット有効化チャンネル", static_cast<tl_int32>(s->control.enableChannel)); break;
      default: draw.PrintLineF(u"《%s》<ＺＡＲＮネット無効化要求", OnOff(s->control.disableRequest)); break;
    }
  }
  static void DrawState(Step* s, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"《%d》<状態  接続中:%s", s->GetState(), OnOff(s->control.isConnected));
  }
};

// Does nothing without a live manager page or when a page is already built, so a repeated call
// adds no second set of items. The manager is stored with the page because the removal must test
// that one, not whichever instance exists by then.
void ZarnNetSysStep::BuildDebugPage() {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  DbgMenuNode* root = LivePage(manager);
  if (!root || debugPage_) return;
  pageManager_ = manager;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnNetSysStep");
  if (!debugPage_) return;
  AddDbgMenuCallbackItem<ZarnNetSysStep>(debugPage_, this, nullptr, &SysStepPage::DrawState, 0);
  // The switch writes endRequest directly, just as code ending the step would.
  AddSwitch(debugPage_, u"《%s》<終了要求", &endRequest);
  // One item per line, told apart by the index handed to DrawFlag; a new line needs both a case
  // there and a higher limit here.
  for (tl_int32 i = 0; i < 5; ++i) AddDbgMenuCallbackItem<ZarnNetSysStep>(debugPage_, this, nullptr, &SysStepPage::DrawFlag, i);
  AddSwitch(debugPage_, u"【%s】<ロビーテスト", &lobbyTest);
}

void ZarnNetSysStep::RemoveDebugPage() { RemovePage(debugPage_, pageManager_); }

// ---- the connection manager

struct ConnectManPage {
  using Step = ZarnNetConnectManStep;
  // The three numbers are slots in use, free and in total, so 2 used of 8 with 6 free reads 2/6/8,
  // followed by whether new connections are accepted.
  static void DrawCounts(Step* s, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"《%d/%d/%d》<スロット数(使用中/空き/全体)  受付:%s", s->GetActiveCount(), s->GetFreeCount(),
                    s->GetSlotCount(), OnOff(s->IsAccepting()));
  }
};

void ZarnNetConnectManStep::BuildDebugPage() {
  // The step holds its manager by reference, so unlike the system and lobby steps it stores no
  // separate pointer for the removal.
  DbgMenuNode* root = LivePage(&manager_);
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnNetConnectManStep");
  if (!debugPage_) return;
  AddSwitch(debugPage_, u"《%s》<終了要求", &endRequest);
  AddDbgMenuCallbackItem<ZarnNetConnectManStep>(debugPage_, this, nullptr, &ConnectManPage::DrawCounts, 0);
  // The next three items edit the settings object that GetSettings returns, while the later ones
  // edit fields of this step.
  Settings& shared = GetSettings();
  AddDbgMenuTweaker<tl_int32>(debugPage_, &shared.maxTickets, u"【%d】<接続最大数", 0, 99, 1, 0, 1.0f);
  // Both refill intervals are limited to 1 to 999 seconds, so the menu cannot set an interval of
  // zero.
  AddDbgMenuTweaker<tl_float32>(debugPage_, &shared.refillStart, u"【%0.2f】<接続チケット補充間隔時間[sec](開始点用)",
                                1.0f, 999.0f, 1.0f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &shared.refillEnd, u"【%0.2f】<接続チケット補充間隔時間[sec](終了点用)",
                                1.0f, 999.0f, 1.0f, 0, 1.0f);
  // The range goes below zero, so the menu can also put the step into ticket debt.
  AddDbgMenuTweaker<tl_int32>(debugPage_, &tickets, u"【%d】<接続チケット数", -99, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &refillTimer, u"【%0.2f】<接続チケット補充残り時間[sec]", 0.0f, 999.0f, 1.0f,
                                0, 1.0f);
  // By its label the ratio runs from 0.0, the start-point interval, to 1.0, the end-point
  // interval; hence the fine step of 0.01.
  AddDbgMenuTweaker<tl_float32>(debugPage_, &intervalRatio,
                                u"【%0.2f】<接続チケット補充間隔時間比率(0.0:開始点～1.0:終了点)", 0.0f, 1.0f, 0.01f, 0,
                                1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &ratioTimer, u"【%0.2f】<接続チケット補充間隔時間比率残り時間[sec]", 0.0f,
                                999.0f, 1.0f, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &maxSlots, u"【%d】<接続ステップ最大数", 4, 32, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &baseCount, u"【%d】<接続最大数", 2, 32, 1, 0, 1.0f);
  // These five counters are edited in the step itself, so a value set here is what code reading
  // the field sees until something writes it again.
  AddDbgMenuTweaker<tl_int32>(debugPage_, &resultInUse, u"【%d】<デバッグ用アクティブ数", 0, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &resultActive, u"【%d】<デバッグ用アクティブ接続数", 0, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &resultAmbassadors, u"【%d】<デバッグ用アクティブアンバサ数", 0, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &resultWantedMaps, u"【%d】<デバッグ用接続したいマップ数", 0, 99, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage_, &resultSkipCount, u"【%d】<デバッグ用ノード接続スキップカウント", 0, 99, 1, 0,
                              1.0f);
}

void ZarnNetConnectManStep::RemoveDebugPage() { RemovePage(debugPage_, &manager_); }

// ---- a connection slot

struct ConnectPage {
  using Step = ZarnNetConnectStep;
  // The index is checked before the table is read, so a state outside 0 to 4 shows "?" instead of
  // reading past the end. A new state needs a mark and a wider check.
  static const tl_wchar* StateMark(tl_int32 state) {
    static const tl_wchar* const kMarks[] = {u"×", u"◎", u"○", u"△", u"●"};
    return state >= 0 && state <= 4 ? kMarks[state] : u"?";
  }
  // Maps 0 to 4 to none, passive, lobby, node and SOS, with the same guard as StateMark.
  static const tl_wchar* KindLabel(tl_int32 kind) {
    static const tl_wchar* const kLabels[] = {u"なし", u"パッシブ", u"ロビー", u"ノード", u"SOS"};
    return kind >= 0 && kind <= 4 ? kLabels[kind] : u"?";
  }
  // Returns a copy, and a default one while the slot has no link, so the title and quality lines
  // can be drawn before a connection exists.
  static ZarnNetChannelInfo Info(Step* s) {
    ZarnNetDbIfMan* link = s->GetLink();
    return link ? link->channelInfo : ZarnNetChannelInfo();
  }
  // The node's title: state mark, peer, keep-alive, kind and the link's figures.
  static tl_int32 Title(Step* s, DbgMenuCbRecord& record, tl_int32) {
    // Records of another kind, or without a text to fill, are left untouched.
    if (record.kind != 2 || !record.text) return 0;
    tl_wchar peer[17];
    IdText(s->GetPeerId(), peer);
    const ZarnNetChannelInfo info = Info(s);
    tl_wchar line[128];
    // The limit of 127 leaves one place of the buffer for the terminator. State 1, peer "AB",
    // keep-alive on, kind 2, 12 sent, 7 received and 45 ms give "◎:AB★
    // ロビー:S0012/R0007/SRTT0045[ms]".
    TLFormatW(line, 127, u"%s:%s%s %s:S%04d/R%04d/SRTT%04d[ms]", StateMark(s->GetConnectionState()), peer,
              s->IsKeepAlive() ? u"★" : u"", KindLabel(s->GetKind()), static_cast<tl_int32>(info.sent),
              static_cast<tl_int32>(info.received), static_cast<tl_int32>(info.rttRecent));
    record.text->append(line);
    return 0;
  }
  // Index 0 draws round-trip times and their variation, 1 the packets sent and 2 those received.
  // In the packet lines the repeated packets come before the total, so 3 resent of 200 reads
  // 000003/000200.
  static void DrawQuality(Step* s, DbgMenuDraw& draw, tl_int32 which) {
    const ZarnNetChannelInfo info = Info(s);
    if (which == 0) {
      draw.PrintLineF(u"QoS総合：SRTT:%04d/%04d[直近/平均] RTTVAR:%04d/%04d[直近/平均]",
                      static_cast<tl_int32>(info.rttRecent), static_cast<tl_int32>(info.rttAverage),
                      static_cast<tl_int32>(info.rttVarRecent), static_cast<tl_int32>(info.rttVarAverage));
    } else if (which == 1) {
      draw.PrintLineF(u"QoS送信：パケット:%06d/%06d[再送数/総数]", static_cast<tl_int32>(info.resent),
                      static_cast<tl_int32>(info.sent));
    } else {
      draw.PrintLineF(u"QoS受信：パケット:%06d/%06d[再受信数/総数]", static_cast<tl_int32>(info.reReceived),
                      static_cast<tl_int32>(info.received));
    }
  }
  static void DrawState(Step* s, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"《%d》<状態  接続番号:%d  待機:%s", s->GetState(), s->GetConnectionNumber(), OnOff(s->IsIdle()));
  }
};

// The parent is handed in by the caller. The slot needs its owner here to reach the manager, and
// stores that manager so that the removal does not have to go through owner_.
void ZarnNetConnectStep::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugPage_ || !owner_) return;
  pageManager_ = &owner_->GetManager();
  // The node's own label is empty because Title appends the whole text whenever it is asked for,
  // which keeps the heading current.
  debugPage_ = DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<ZarnNetConnectStep>(u"", this, &ConnectPage::Title, 0));
  if (!debugPage_) return;
  AddSwitch(debugPage_, u"《%s》<終了要求", &endRequest);
  AddDbgMenuCallbackItem<ZarnNetConnectStep>(debugPage_, this, nullptr, &ConnectPage::DrawState, 0);
  for (tl_int32 i = 0; i < 3; ++i) AddDbgMenuCallbackItem<ZarnNetConnectStep>(debugPage_, this, nullptr, &ConnectPage::DrawQuality, i);
}

void ZarnNetConnectStep::RemoveDebugPage() { RemovePage(debugPage_, pageManager_); }

// ---- the lobby step

struct LobbyPage {
  using Step = ZarnNetLobbyStep;
  static void DrawLine(Step* s, DbgMenuDraw& draw, tl_int32 which) {
    switch (which) {
      case 0: draw.PrintLineF(u"《%0.3f[sec]》<ロビーアクセス残り時間", static_cast<double>(s->accessTimer)); break;
      // The step has no lobby before its first join or when creating one failed, so the pointer is
      // tested first and 0 is shown.
      case 1: draw.PrintLineF(u"《%d》<ロビーに参加中か", s->GetLobby() && s->GetLobby()->IsJoined() ? 1 : 0); break;
      case 2: draw.PrintLineF(u"《%s》<ロビーに参加を要求中か", OnOff(s->IsJoinPending())); break;
      case 3: draw.PrintLineF(u"《%s》<ロビーから退出を要求中か", OnOff(s->IsLeavePending())); break;
      default: draw.PrintLineF(u"《%d》<ロビーアクセス残り回数", s->accessesLeft); break;
    }
  }
  // Names follow the search index, so the table needs an entry for each search. Index 0 is the
  // candidate search; index 2, "(Receive_1)", is the one sent as query kind 3, for members whose
  // second target is this player.
  static void DrawSearch(Step* s, DbgMenuDraw& draw, tl_int32 i) {
    static const tl_wchar* const kNames[] = {u"(Attack)", u"(Receive_0)", u"(Receive_1)", u"(Receive_2)"};
    draw.PrintLineF(u"《%s》<メンバー検索を要求中か%s", OnOff(s->GetSearch(i).pending), kNames[i]);
  }
  // One item draws a varying number of lines: the counts are read at each drawing, so members
  // found in a later round appear without rebuilding the page, and empty lists draw nothing.
  static void DrawMembers(Step* s, DbgMenuDraw& draw, tl_int32) {
    for (tl_size i = 0; i < s->GetCandidateCount(); ++i) {
      tl_wchar id[17];
      IdText(s->GetCandidate(i).id, id);
      draw.PrintLineF(u"候補[%d]:%s", static_cast<tl_int32>(i), id);
    }
    for (tl_size i = 0; i < s->GetChooserCount(); ++i) {
      tl_wchar id[17];
      IdText(s->GetChooser(i).id, id);
      draw.PrintLineF(u"選択者[%d]:%s", static_cast<tl_int32>(i), id);
    }
  }
};

// Called at the end of the constructor, when the fields the items point to are already set up.
void ZarnNetLobbyStep::BuildDebugPage() {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  DbgMenuNode* root = LivePage(manager);
  if (!root || debugPage_) return;
  pageManager_ = manager;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ZarnNetLobbyStep");
  if (!debugPage_) return;
  // The step reads this flag in WaitRound and WaitLeave, so setting it while the round timer runs
  // lets one more round of searches finish; the lobby is then left in the normal way.
  AddSwitch(debugPage_, u"《%s》<終了要求", &endRequest);
  // The minimum of 1 guarantees a round per visit. StartVisit copies the value into accessesLeft,
  // so a change made during a visit counts from the next one.
  AddDbgMenuTweaker<tl_int32>(debugPage_, &maxAccesses, u"【%d】<ロビーアクセス最大回数", 1, 99, 1, 0, 1.0f);
  // Read whenever the timer is set again, so a change applies from the next wait, not to the one
  // running.
  AddDbgMenuTweaker<tl_float32>(debugPage_, &restTime, u"【%0.3f[sec]】<ロビーアクセス休憩時間", 1.0f, 99.0f, 0.1f, 0,
                                1.0f);
  for (tl_int32 i = 0; i < 5; ++i) AddDbgMenuCallbackItem<ZarnNetLobbyStep>(debugPage_, this, nullptr, &LobbyPage::DrawLine, i);
  for (tl_int32 i = 0; i < kSearchCount; ++i) {
    AddDbgMenuCallbackItem<ZarnNetLobbyStep>(debugPage_, this, nullptr, &LobbyPage::DrawSearch, i);
  }
  AddDbgMenuCallbackItem<ZarnNetLobbyStep>(debugPage_, this, nullptr, &LobbyPage::DrawMembers, 0);
}

// The destructor calls this first, before the fields shown on the page are torn down.
void ZarnNetLobbyStep::RemoveDebugPage() { RemovePage(debugPage_, pageManager_); }

}  // namespace NS_ZARN
