// Fuzz harness: the written-message dialogs fed received (36-byte), own (24-byte) and
// read (8-byte) message records from the bytes through the online menus' link: the sub
// menu, the own-message list, the message display with its plate, the rating dialog and the composition with
// its lists, in a real menu system, sent property events, menu states and pad bits from
// the bytes for a number of frames; with them the sign display (the sign record), the
// player assessment (the kept names) and the ranking screen and list (the board rows)
// from the same bytes. Names and ids from the records never crash a dialog,
// no state outside 0..499 is written and nothing is left open.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgPlayerAssess.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgRanking.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace {

// One layout serves all the dialog classes, so it mixes the object names of several. Names that
// are not listed, such as the sign display's text_question, make the dialogs run with objects that
// cannot be found.
const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:256\n"
    "control st Static\n"
    "dialog d n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject scrollbar r st\nobject text_message txt st\nobject text_param_message txt st\n"
    "object text_param_plus_evaluate txt st\nobject text_param_minus_evaluate txt st\n"
    "object text_param_total_evaluate txt st\nobject medal_rank_icon_0 r st\nobject medal_rank_icon_4 r st\n"
    "object button0_0 txt st\nobject button1_0 txt st\nobject button2_0 txt st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\n"
    "object cursor_button0_0 r st\nobject cursor_button0_1 r st\nobject cursor_button0_2 r st\n"
    "object grayout1_0 r st\nobject text_load txt st\n"
    "scene T04_open 3\nscene T04_close 3\nscene T05_open 3\nscene T05_close 3\n";

// Turns the input into an endless stream: reading wraps round at the end, so with three bytes the
// fourth call gives the first one again. An empty input gives 0 for each call, and no caller has
// to check how much is left.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Next() { return size ? data[at++ % size] : 0; }
  tl_int32 Value() {
    const std::uint8_t kind = Next();
    // A kind byte divisible by 5 spreads three bytes over bits 24 to 31 and 0 to 15, which gives
    // huge and negative numbers. Other kinds give a byte minus 64, so -64 to 191, where most real
    // ids and indices of the menus would be hit: 96 gives 32.
    if (kind % 5 == 0) return static_cast<tl_int32>(static_cast<std::uint32_t>(Next()) << 24 | Next() << 8 | Next());
    return static_cast<tl_int32>(Next()) - 64;
  }
  template <class T>
  void Fill(T& record) {
    // Overwrites the whole object with raw bytes, so character arrays may lack a terminator and
    // numbers may take any value. The memcpy requires T to be trivially copyable.
    std::uint8_t raw[sizeof(T)];
    for (std::uint8_t& b : raw) b = Next();
    std::memcpy(&record, raw, sizeof(T));
  }
};

// The online layer as the bytes say.
class BytesOnline : public NS_ZARN::OnlineMenuLink {
 public:
  void GetMessagesInReach(std::vector<NS_ZARN::ReceivedMessageRecord>& out) override { out = inReach; }
  bool GetDisplayedMessage(NS_ZARN::DisplayedMessageRecord& out) override {
    out = displayed;
    return true;
  }
  void GetOwnMessages(std::vector<NS_ZARN::OwnMessageRecord>& out) override { out = own; }
  void GetAssessReviewNames(std::vector<TLString>& out) override { out = review; }
  // The board arguments are ignored: the same rows come back whatever is asked for.
  void GetRankingRows(tl_int32, tl_int32, tl_int32, tl_int32, tl_int32, std::vector<NS_ZARN::RankingMenuRow>& out) override {
    out = ranking;
  }
  void LoadRankingDetail(tl_int32, tl_int32, tl_int32, tl_int32, bool& loaded, bool& exists) override {
    loaded = detailLoaded;
    exists = detailExists;
  }
  // The detail record's values (a name without a terminator, any level).
  bool ReadRankingDetail(tl_int32, NS_ZARN::RankingDetailValues& out) override {
    // The values are written even when the result is false, so a caller that ignores the result
    // meets arbitrary data.
    out = detail;
    return detailExists;
  }
  // The party: four handles and their characters as the bytes describe them (names
  // without terminators, any network type, kind and slot).
  void GetPartyHandles(tl_int32 (&out)[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = handles[i];
  }
  bool DescribeCharacter(tl_int32 handle, NS_ZARN::PartyCharacterInfo& out) override {
    for (int i = 0; i < 4; ++i) {
      // Handles from the input can repeat. The first present member wins: with handles 5 and 5 and
      // only the second present, handle 5 describes the second. Without a match the output is left
      // as the caller had it.
      if (handles[i] == handle && present[i]) {
        out = members[i];
        return true;
      }
    }
    return false;
  }
  tl_int32 ReadRevengeQuery() override { return queryResult; }
  tl_int32 handles[4] = {-1, -1, -1, -1};
  bool present[4] = {};
  NS_ZARN::PartyCharacterInfo members[4];
  tl_int32 queryResult = -1;
  std::vector<NS_ZARN::ReceivedMessageRecord> inReach;
  std::vector<NS_ZARN::OwnMessageRecord> own;
  std::vector<TLString> review;
  std::vector<NS_ZARN::RankingMenuRow> ranking;
  bool detailLoaded = false;
  bool detailExists = false;
  NS_ZARN::RankingDetailValues detail;
  NS_ZARN::DisplayedMessageRecord displayed;
};

// Kept outside Run because the observer lambda captures nothing. It is not reset between inputs,
// as any nonzero count ends the process.
int gOutOfRange = 0;

void Run(const std::uint8_t* data, std::size_t size) {
  // Static, so the layout is built once per process and reused for each input.
  static const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
  if (!layout.ok) std::abort();
  // The message managers are created once and outlive a single input, so their set-up sits in a
  // static initializer. A failure aborts, since otherwise the run would go on without texts and
  // test less than it seems to.
  static const bool banks = [] {
    if (!NS_ZARN::MsgMan::Create() || !NS_ZARN::MsgTagManImp::Create()) std::abort();
    paramgen::MsgBankFile bank;
    bank.entries = {{20, true, "***"},          {10050, true, "<?low?>Beware of <?bmsg?>"},
                    {10051, true, "<?upr?><?bmsg?>!"}, {10060, true, "<?bmsg?><?bmsg?><?bmsg?>"},
                    {31005, true, "a torch"},   {31006, true, "<?bmsg?>"}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(bank);
    return NS_ZARN::MsgMan::GetInstance()->SetBank(2, b.data(), static_cast<tl_uint32>(b.size()), u"bloodmsg");
  }();
  if (!banks) std::abort();
  // All later choices come from this one stream in reading order. Adding or removing a read shifts
  // the meaning of every byte after it, and saved inputs then no longer lead to the same run.
  Bytes bytes{data, size};
  BytesOnline online;
  const int received = bytes.Next() % 5;
  for (int k = 0; k < received; ++k) {
    NS_ZARN::ReceivedMessageRecord r;
    bytes.Fill(r);
    online.inReach.push_back(r);
  }
  const int own = bytes.Next() % 8;
  for (int k = 0; k < own; ++k) {
    NS_ZARN::OwnMessageRecord r;
    bytes.Fill(r);
    online.own.push_back(r);
  }
  bytes.Fill(online.displayed);
  // Ranking rows (more than a page, names without terminators), the kept review names of
  // any length and the examined sign's record.
  const int rankingRows = bytes.Next() % 24;
  // Between 0 and 23 rows, so the empty list is covered too.
  for (int k = 0; k < rankingRows; ++k) {
    NS_ZARN::RankingMenuRow row;
    bytes.Fill(row);
    online.ranking.push_back(row);
  }
  const int names = bytes.Next() % 4;
  for (int k = 0; k < names; ++k) {
    TLString name;
    const int length = bytes.Next() % 40;
    // Setting bit 0x20 keeps each character nonzero, so the name really has the chosen length of 0
    // to 39: a byte 0x00 becomes 0x20 and 0x41 becomes 0x61.
    for (int c = 0; c < length; ++c) name += static_cast<tl_wchar>(bytes.Next() | 0x20);
    online.review.push_back(name);
  }
  for (int m = 0; m < 4; ++m) {
    online.handles[m] = bytes.Value();
    online.present[m] = bytes.Next() & 1;
    // Field by field: the record's flags are bools, which take no arbitrary byte.
    NS_ZARN::PartyCharacterInfo& c = online.members[m];
    c.isPlayer = bytes.Next() & 1;
    c.excluded = bytes.Next() & 1;
    c.alive = bytes.Next() & 1;
    c.ready = bytes.Next() & 1;
    c.npc = bytes.Next() & 1;
    c.networkType = bytes.Value();
    c.playerKind = bytes.Value();
    c.playerId = bytes.Value();
    c.playCount = bytes.Value();
    c.npcNameId = bytes.Value();
    c.remoteSlot = bytes.Value();
    bytes.Fill(c.name);
    bytes.Fill(c.onlineId);
  }
  online.queryResult = bytes.Value();
  // Reset before the optional request, so that nothing from an earlier input leaks in and a
  // failure depends on the present bytes alone.
  NS_ZARN::GetRevengeGlobals() = NS_ZARN::RevengeGlobals();
  if (bytes.Next() & 1) NS_ZARN::OpenRevengeRequest(bytes.Next() & 1, bytes.Next() & 1, bytes.Next() & 1);
  online.detailLoaded = bytes.Next() & 1;
  online.detailExists = bytes.Next() & 1;
  bytes.Fill(online.detail);
  // Raw bytes here give the display a record that MakeSosSignRecord would not build, with an
  // unterminated name, a negative play count or any grade counts. Half of the values of the next
  // byte replace it with a record built the regular way.
  bytes.Fill(NS_ZARN::GetSosSignRecord());
  if (bytes.Next() & 1) {
    // A touched sign's record from a peer's name and count.
    tl_wchar name[24];
    // The 24 characters may have no terminator; SetSosSignOwnerName reads at most 16 of them, so
    // it stays within the array.
    bytes.Fill(name);
    NS_ZARN::MakeSosSignRecord(NS_ZARN::GetSosSignRecord(), name, bytes.Value(), bytes.Next() & 1);
  }
  NS_ZARN::GetRankingGlobals() = NS_ZARN::RankingGlobals();
  NS_ZARN::GetRankingGlobals().boardKind = bytes.Value();
  NS_ZARN::GetRankingGlobals().coliseumType = bytes.Value();
  NS_ZARN::GetRankingGlobals().coliseumLevel = bytes.Value();
  // The link must be in place before the dialogs open, and it points to a local object, so it is
  // taken back before Run returns.
  NS_ZARN::SetOnlineMenuLink(&online);
  {
    // The driver lives in an inner block, so it and its dialogs are gone before the link is
    // removed.
    NS_ZARN::menudriver::MenuScriptDriver d;
    if (!d.AddLayout(u"d", layout.bytes)) std::abort();
    // Paired with the names below by index: entry c of one belongs to entry c of the other, and a
    // new dialog needs both. The list class stands three times because three dialogs of different
    // names use it.
    static const tl_wchar* const kClasses[] = {u"ZarnMenuDlgSubMenu", u"ZarnMenuDlgBloodMsgDisplay",
                                               u"ZarnMenuDlgBloodMsgCell", u"ZarnMenuDlgBloodMsgAssess",
                                               u"ZarnMenuDlgBloodMsg", u"ZarnMenuDlgBloodMsgList",
                                               u"ZarnMenuDlgBloodMsgList", u"ZarnMenuDlgBloodMsgList",
                                               u"ZarnMenuDlgBloodMsgManage", u"ZarnMenuDlgSOSMsgDisplay",
                                               u"ZarnMenuDlgPlayerAssess", u"ZarnMenuDlgRanking",
                                               u"ZarnMenuDlgRankingList", u"ZarnMenuDlgKick",
                                               u"ZarnMenuDlgRevengeRequest"};
    const char16_t* const names[] = {u"SubMenu", u"Display", u"Ins_MsgDetail", u"Assess",
                                     NS_ZARN::bloodmsg::kComposeDialog, NS_ZARN::bloodmsg::kCategoryListDialog,
                                     NS_ZARN::bloodmsg::kTemplateListDialog, NS_ZARN::bloodmsg::kWordListDialog, u"Manage",
                                     u"SosDisp", u"PlayerAssess", u"Ranking", NS_ZARN::ZarnMenuDlgRanking::kListDialog,
                                     u"Kick", u"Revenge"};
    constexpr int kNames = sizeof names / sizeof names[0];
    for (int c = 0; c < kNames; ++c) {
      d.Open(names[c], u"d", kClasses[c]);
      d.system.ShowDialog(names[c], true);
      d.system.ActivateDialog(names[c], true);
    }
    // Events are drawn in any order, so a dialog may get its tear-down 1005 before its set-up
    // 1004, or either of them twice.
    static const tl_int32 kEvents[] = {1002, 1003, 1004, 3008, 1005, 1009, 1016, 1017, 2515, 3000, 3001, 3003,
                                       8050, 8051, 8053, 8054, 8055, 8056, 8057, 1006, 1007, 8105,
                                       2101, 2102, 2103};
    static const tl_int32 kStates[] = {17, 18, 27, 31, 51, 65, 136, 166, 167, 168, 169, 172, 173, 175,
                                       32, 33, 47, 143, 153, 212, 261, 16, 40, 57, 92};
    // Watches each state write while the frames run, whoever makes it, and only counts the bad
    // ones; the check after the loop reports them.
    NS_ZARN::MenuMan::SetStateWriteObserver([](tl_int32 index, tl_int32) {
      if (index < 0 || index >= NS_ZARN::MenuMan::kStates) ++gOutOfRange;
    });
    // Each of the 24 frames sends one property to one dialog and writes one state, then may change
    // a message or the pointer, and runs the system with two pad bits.
    for (int frame = 0; frame < 24; ++frame) {
      d.SendProperty(names[bytes.Next() % kNames], kEvents[bytes.Next() % (sizeof kEvents / sizeof kEvents[0])],
                     bytes.Value());
      d.SetState(kStates[bytes.Next() % (sizeof kStates / sizeof kStates[0])], bytes.Value());
      // For a quarter of the byte values the first message in reach changes under the open
      // dialogs, so data they read earlier may no longer match.
      if ((bytes.Next() & 3) == 0 && !online.inReach.empty()) bytes.Fill(online.inReach.front());
      std::vector<tl_int32> bits;
      // Gives bit 24 or one from 128 to 187, a range that holds all the bits the sub menu and the
      // sign display test. The same bit may come twice.
      for (int k = 0; k < 2; ++k) bits.push_back(bytes.Next() % 2 ? 24 : 128 + bytes.Next() % 60);
      // A pointer event on the ranking list: any kind, key and position.
      if ((bytes.Next() & 3) == 0) {
        // The cast gives null when the list dialog is not found or is of another class, and the
        // pointer event is then skipped.
        if (auto* list = dynamic_cast<NS_ZARN::ZarnMenuDlgRankingList*>(
                d.system.FindDialog(NS_ZARN::ZarnMenuDlgRanking::kListDialog))) {
          NS_ZARN::MenuPointerInfo info;
          // The position lies between 0 and 1 and the wheel between -128 and 127; the event kind
          // runs from 0 to 12.
          info.relative[1] = static_cast<float>(bytes.Next()) / 255.0f;
          info.wheel = static_cast<float>(static_cast<tl_int8>(bytes.Next()));
          const tl_int32 event = bytes.Next() % 13;
          list->OnInput(event, bytes.Value(), info);
        }
      }
      d.Frame(bits);
    }
    NS_ZARN::MenuMan::SetStateWriteObserver(nullptr);
    if (gOutOfRange != 0) {
      std::fprintf(stderr, "a state outside 0..499 was written\n");
      std::abort();
    }
    // All dialogs are closed by name, then one more frame runs before the count, which must be 0:
    // a dialog left open is a failure.
    for (const char16_t* name : names) d.Close(name);
    d.Frame();
    if (d.OpenDialogCount() != 0) std::abort();
  }
  NS_ZARN::SetOnlineMenuLink(nullptr);
  // This target is global as well, so it goes back to -1 for the next input.
  NS_ZARN::bloodmsg::ComposeListCancelTarget() = -1;
}

}  // namespace

// The entry point libFuzzer calls for each input. The result is 0 every time; a failure shows as
// an abort or a crash inside Run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}
