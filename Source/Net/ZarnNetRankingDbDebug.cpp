// Not in a unity build: its line count and small helpers share names with the other debug pages'.
// The ranking database's debug page "ランキング DB": the dummy-bounty switch, the board
// manager's page (the debug-board switch, the read-month setting, the upload and read
// requests, one line per board instance and per board set) and the bounty manager's page
// (the owner and target requests and one line per record). Lines are drawn from the
// lists as they are when the menu is drawn (the first 16 of each).
#include <cstring>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetRankingDb.h"

namespace NS_ZARN {

namespace {

// Shared by the page builder and DrawRecord: the builder makes two runs of this many record lines,
// and DrawRecord uses the same number to tell the runs apart.
constexpr tl_int32 kLines = 16;

// The labels of the 53 board kinds, made once.
struct BoardLabels {
  // The labels are at most 6 characters and the array starts zeroed, so the copy below needs to
  // write no terminator. A longer label must still leave one of the 8 places zero.
  tl_wchar text[kRankingBoardKinds][8] = {};
  BoardLabels() {
    static const char16_t* const kFixed[8] = {u"賞金(読込)", u"イザ(読込)", u"賞金(自分)", u"イザ(自分)",
                                              u"賞金(書Ａ)", u"賞金(書Ｂ)", u"イザ(書Ａ)", u"イザ(書Ｂ)"};
    static const char16_t kCategory[3] = {u'１', u'２', u'Ｂ'};
    static const char16_t kBracket[5] = {u'Ａ', u'Ｂ', u'Ｃ', u'Ｄ', u'Ｅ'};
    static const char16_t* const kUse[3] = {u"(読込)", u"(自分)", u"(書込)"};
    for (tl_int32 kind = 0; kind < kRankingBoardKinds; ++kind) {
      tl_wchar* out = text[kind];
      const char16_t* tail = nullptr;
      if (kind < 8) {
        tail = kFixed[kind];
      } else {
        // Kinds 8 to 52 are three blocks of 15, one per use, each holding three categories of five
        // brackets. Kind 30 gives index 7, so category 1 and bracket 2, and (30 - 8) / 15 = 1
        // picks the second use: "２Ｃ(自分)".
        const tl_int32 index = (kind - 8) % 15;
        out[0] = kCategory[index / 5];
        out[1] = kBracket[index % 5];
        out += 2;
        tail = kUse[(kind - 8) / 15];
      }
      for (tl_int32 i = 0; tail[i]; ++i) out[i] = tail[i];
    }
  }
};

const tl_wchar* YesNo(bool on) { return on ? u"ON" : u"OFF"; }
bool Decided(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kDecide) != 0; }

// Walks from the head and answers null past the end, which the draw functions take as a line with
// nothing to show. The cast is unchecked, so T must be the type the list really holds.
template <class T>
T* At(const ZarnNetPtrList& list, tl_int32 index) {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = list.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<T*>(n->value);
  }
  return nullptr;
}

// The item gets the address of the bool, so the bool must live as long as the item. An item the
// node refuses is deleted here, since nothing else holds it.
void AddSwitch(DbgMenuNode* node, const tl_wchar* label, bool* value) {
  if (auto* item = NewDbgMenuTweaker_Bool<3>(label, value, 1)) {
    if (!node->AddChild(item, true)) DbgMenuDeleteEntry(item);
  }
}

}  // namespace

// The table is built on the first call and lives until exit, so callers may keep the pointer.
// Kinds outside 0 to 52, such as the 53 SelectBoard gives for no board, show as dashes.
const tl_wchar* RankingBoardLabel(tl_int32 kind) {
  static const BoardLabels labels;
  return kind >= 0 && kind < kRankingBoardKinds ? labels.text[kind] : u"---";
}

// State 0 is none; 1 to 4 are the list's request, wait, success and failure, and 5 to 8 the same
// four steps for the detail.
const tl_wchar* RankingStateName(tl_int32 state) {
  static const tl_wchar* const kNames[9] = {u"なし",     u"一覧要求", u"一覧待ち", u"一覧完了", u"一覧失敗",
                                            u"詳細要求", u"詳細待ち", u"詳細完了", u"詳細失敗"};
  return state >= 0 && state <= 8 ? kNames[state] : u"?";
}

// Holds no state: each function gets the database and the one number its item was registered with.
// It is a friend of the database because it reads and changes private members.
struct RankingDbDebugPage {
  using Db = ZarnNetRankingDb;
  // The values index kLabels in RequestLabel and are the numbers the page builder loops over, so a
  // new request needs its label at the same position and must stand before kRequestCount.
  enum Request : tl_int32 {
    kUploadBounty,
    kReadBounty,
    kUploadZuvaze,
    kReadZuvaze,
    kUploadOne,
    kUploadTwo,
    kUploadRoyal,
    kRequestCount
  };
  enum RevengeRequest : tl_int32 { kOwnerStart, kOwnerRevenge, kOwnerNormal, kTargetStart };

  static const tl_wchar* RequestLabel(tl_int32 which) {
    static const tl_wchar* const kLabels[kRequestCount] = {
        u"賞金首ランキング登録要求(□+○)",         u"賞金首ランキング読込要求(□+○)",
        u"イザリスランキング登録要求(□+○)",       u"イザリスランキング読込要求(□+○)",
        u"闘技場１対１ランキング登録要求(□+○)",   u"闘技場２対２ランキング登録要求(□+○)",
        u"闘技場バトルロイヤルランキング登録要求(□+○)"};
    return kLabels[which];
  }

  // The read month is only shown: decide steps it to the next setting.
  static const tl_wchar* MonthName(tl_int32 month) {
    static const tl_wchar* const kNames[3] = {u"偶数月", u"奇数月", u"サーバ"};
    // Folds any number into 0 to 2, negatives too: DrawMonth passes the setting plus one, so 2
    // asks for 3 and gets name 0, and -1 would give 2.
    return kNames[((month % 3) + 3) % 3];
  }
  static void UpdateMonth(Db* db, const DbgMenuInput& input, tl_int32) {
    if (Decided(input)) db->debugReadMonth_ = (db->debugReadMonth_ + 1) % 3;
  }
  static void DrawMonth(Db* db, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"【%s】<読み込み設定(→%s)", MonthName(db->debugReadMonth_), MonthName(db->debugReadMonth_ + 1));
  }

  // The request items act only on the two-button decide ("□+○").
  static void UpdateRequest(Db* db, const DbgMenuInput& input, tl_int32 which) {
    if (!input.IsHeldDecide()) return;
    switch (which) {
      // Uploads send debugPlayer as it stands; until something fills it, that is an empty name,
      // soul level 1 and zero points.
      case kUploadBounty: db->UploadBountyScore(db->debugPlayer); break;
      case kUploadZuvaze: db->UploadZuvazeScore(db->debugPlayer); break;
      case kUploadOne: db->UploadArenaScore(0, db->debugPlayer); break;
      case kUploadTwo: db->UploadArenaScore(1, db->debugPlayer); break;
      case kUploadRoyal: db->UploadArenaScore(2, db->debugPlayer); break;
      // The read requests are switches: this only flips the standing flag, which stays on until
      // the item is decided again.
      case kReadBounty: db->debugReads_[0] = !db->debugReads_[0]; break;
      case kReadZuvaze: db->debugReads_[1] = !db->debugReads_[1]; break;
      default: break;
    }
  }
  static void DrawRequest(Db* db, DbgMenuDraw& draw, tl_int32 which) {
    if (which == kReadBounty || which == kReadZuvaze) {
      draw.PrintLineF(u"%s【%s】", RequestLabel(which), YesNo(db->debugReads_[which == kReadBounty ? 0 : 1]));
    } else {
      draw.PrintLineF(u"%s", RequestLabel(which));
    }
  }

  static void DrawUploads(Db* db, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"登録待ち:%d 登録タイマー:%0.1f 書込応答:%d(失敗:%d)", db->boards_.GetQueuedUploads(),
                    static_cast<double>(db->boards_.GetUploadTimer()), db->boards_.GetWritesAnswered(),
                    db->boards_.GetWritesFailed());
  }

  // The line reads: board, the instance's rank, the row's own rank, first value (user value),
  // name, L and D for list and detail shown, then the state with its arrival and time.
  static void DrawInstance(Db* db, DbgMenuDraw& draw, tl_int32 index) {
    const RankingBoardIns* ins = At<RankingBoardIns>(db->boards_.Instances(), index);
    if (!ins) return;
    tl_wchar name[17] = {};
    for (tl_int32 i = 0; i < 16 && ins->row.idText[i]; ++i) {
      // Going through unsigned char keeps a byte of 0x80 or more from being sign-extended where
      // char is signed: 0xE9 becomes 0x00E9, not 0xFFE9. The 17th place stays zero, so a full
      // 16-character id still ends.
      name[i] = static_cast<tl_wchar>(static_cast<unsigned char>(ins->row.idText[i]));
    }
    draw.PrintLineF(u"%s>%d:%d:%d(%d)%s|%c%c%s(%d:%0.1f)", RankingBoardLabel(ins->kind), ins->rank, ins->row.rank,
                    ins->row.values[0], ins->row.userValue, name, ins->listShown ? u'L' : u'-',
                    ins->detailShown ? u'D' : u'-', RankingStateName(ins->state), static_cast<tl_int32>(ins->arrival),
                    static_cast<double>(ins->timeInState));
  }

  static void DrawSet(Db* db, DbgMenuDraw& draw, tl_int32 index) {
    const RankingBoardSet* set = At<RankingBoardSet>(db->boards_.Sets(), index);
    if (!set) return;
    // The star marks a set that has its entries; the two ranks are the range the set covers.
    draw.PrintLineF(u"%c%s>%d～%d:(%0.1f)", set->entries ? u'*' : u' ', RankingBoardLabel(set->kind), set->first,
                    set->last, static_cast<double>(set->keepAliveTimer));
  }

  // The bounty game's requests act on the first attached peer (a zero id without one).
  static void PeerId(Db* db, tl_uint8 (&id)[16]) {
    // The parameter is a reference to the array, so sizeof gives 16 and not a pointer's size.
    // Clearing first is what leaves the zero id when the loop finds no peer.
    std::memset(id, 0, sizeof id);
    for (ZarnNetPtrList::Node* n = db->Interfaces().First(); n; n = n->next) {
      auto* face = static_cast<ZarnNetDbIf*>(n->value);
      // An attached interface may lack a remote node, so both are tested before the id is read.
      if (face->IsAttached() && face->remoteNode) {
        std::memcpy(id, face->remoteNode->onlineId, 16);
        return;
      }
    }
  }
  // Unlike the board requests, these act on the plain decide. The two flags are confirmed and
  // normal: start sets neither, revenge only confirmed, normal both. The target start goes
  // straight to the bounty manager.
  static void UpdateRevenge(Db* db, const DbgMenuInput& input, tl_int32 which) {
    if (!Decided(input)) return;
    tl_uint8 id[16];
    PeerId(db, id);
    switch (which) {
      case kOwnerStart: db->SetOwnerResult(id, false, false); break;
      case kOwnerRevenge: db->SetOwnerResult(id, true, false); break;
      case kOwnerNormal: db->SetOwnerResult(id, true, true); break;
      case kTargetStart: db->revenge_.FindOrAddTarget(id); break;
      default: break;
    }
  }
  static void DrawRevenge(Db*, DbgMenuDraw& draw, tl_int32 which) {
    static const tl_wchar* const kLabels[4] = {u"オーナー用開始", u"オーナー用復讐確定", u"オーナー用通常確定",
                                               u"ターゲット用開始"};
    draw.PrintLineF(u"%s", kLabels[which]);
  }
  static void DrawRecord(Db* db, DbgMenuDraw& draw, tl_int32 line) {
    const bool owner = line < kLines;
    const auto* record =
        At<RevengeRankingMan::Record>(owner ? db->revenge_.Owners() : db->revenge_.Targets(), line % kLines);
    if (!record) return;
    tl_wchar id[17];
    ZarnNetManImp::NetIdToWide(record->player, id);
    draw.PrintLineF(u"%s %s 状態:%d 寿命:%0.1f 再送:%0.1f", owner ? u"オーナー" : u"ターゲット", id, record->state,
                    static_cast<double>(record->lifetime), static_cast<double>(record->repeat));
  }
};

// Builds the page once: a page already there makes a further call do nothing. The items keep this
// database and addresses of its members, so they must not be used after it is gone. A sub-page
// that cannot be made is left out with its items, and the others are still built.
void ZarnNetRankingDb::BuildDebugPage(DbgMenuNode* root) {
  using Page = RankingDbDebugPage;
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ランキング DB");
  if (!debugPage_) return;
  AddSwitch(debugPage_, u"【%s】<賞金首用ランキングをダミーで読込完了にする", &dummyBountyRows);
  if (DbgMenuNode* boards = AddDbgMenuStaticLabelNode(debugPage_, u"ランキングボード管理")) {
    AddSwitch(boards, u"【%s】<デバッグ用ランキングボードを使うか", &boards_.DebugBoardsSwitch());
    AddDbgMenuCallbackItem<ZarnNetRankingDb>(boards, this, &Page::UpdateMonth, &Page::DrawMonth, 0);
    for (tl_int32 which = 0; which < Page::kRequestCount; ++which) {
      AddDbgMenuCallbackItem<ZarnNetRankingDb>(boards, this, &Page::UpdateRequest, &Page::DrawRequest, which);
    }
    // A null update function makes the item display only; the lines below use the same form.
    AddDbgMenuCallbackItem<ZarnNetRankingDb>(boards, this, nullptr, &Page::DrawUploads, 0);
    if (DbgMenuNode* lines = AddDbgMenuStaticLabelNode(boards, u"ランキングボードインスタンス")) {
      for (tl_int32 i = 0; i < kLines; ++i) AddDbgMenuCallbackItem<ZarnNetRankingDb>(lines, this, nullptr, &Page::DrawInstance, i);
      // The set lines follow the 16 instance lines on the same sub-page, each numbered from 0
      // again.
      for (tl_int32 i = 0; i < kLines; ++i) AddDbgMenuCallbackItem<ZarnNetRankingDb>(lines, this, nullptr, &Page::DrawSet, i);
    }
  }
  if (DbgMenuNode* revenge = AddDbgMenuStaticLabelNode(debugPage_, u"賞金首管理")) {
    for (tl_int32 which = Page::kOwnerStart; which <= Page::kTargetStart; ++which) {
      AddDbgMenuCallbackItem<ZarnNetRankingDb>(revenge, this, &Page::UpdateRevenge, &Page::DrawRevenge, which);
    }
    for (tl_int32 i = 0; i < 2 * kLines; ++i) AddDbgMenuCallbackItem<ZarnNetRankingDb>(revenge, this, nullptr, &Page::DrawRecord, i);
  }
}

}  // namespace NS_ZARN
