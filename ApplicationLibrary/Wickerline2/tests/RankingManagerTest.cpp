/*
 * Checks rankings from the column lists and board tables up to whole requests against the local
 * statistics service. A request goes to Xbox360LiveRankingManager, runs while Update is called,
 * and is answered by one event: 21 for a write, 22 for a read by rank, 23 for a read by players.
 * The manager takes one request at a time, so the fixture lets it become idle before the next.
 * Boards are defined by text properties, which must be set before a request can name a view.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/Xbox360LiveRankingManager.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Live/XLiveSession.h"
#include "Platform/Live/XLiveStats.h"

namespace wl_ranking_manager_test {

using TLWLD::RankingBoardTable;
using TLWLD::RankingScoreOutput;
using TLWLD::RankingScoreValue;
using TLWLD::Xbox360LiveRankingManager;

TLString Text(const char16_t* text) {
  TLString out = TLWL::WLEmptyText();
  out.append(text);
  return out;
}

std::u16string Plain(const TLString& text) { return std::u16string(text.c_str(), text.size()); }

TEST(RankingScoreOutputTest, HoldsItsColumnsInTheOrderAddedAndCopies) {
  RankingScoreOutput output;
  output.SetName(Text(u"WD_VIEW"));
  output.SetUserValue(4);
  const tl_uint8 bytes[3] = {7, 8, 9};
  ASSERT_TRUE(output.AddInt64(-5));
  ASSERT_TRUE(output.AddDouble(2.5));
  ASSERT_TRUE(output.AddBinary(bytes, 3));
  ASSERT_TRUE(output.AddString(Text(u"12")));
  ASSERT_TRUE(output.AddInt32(3));
  output.SetExtraText(Text(u"extra"));
  // The copy is made before anything is read, so its cursor starts at the first column.
  RankingScoreOutput copy(output);
  const RankingScoreValue::Kind kinds[] = {RankingScoreValue::kInt64, RankingScoreValue::kDouble,
                                           RankingScoreValue::kBinary, RankingScoreValue::kText,
                                           RankingScoreValue::kInt32};
  RankingScoreValue value;
  for (RankingScoreValue::Kind kind : kinds) {
    ASSERT_TRUE(copy.ReadNextValue(&value));
    EXPECT_EQ(value.GetKind(), kind);
  }
  // After the fifth value the read fails until ResetCursor goes back to the first.
  EXPECT_FALSE(copy.ReadNextValue(&value));
  copy.ResetCursor();
  ASSERT_TRUE(copy.ReadNextValue(&value));
  EXPECT_EQ(value.ReadInt64(), -5);
  EXPECT_EQ(copy.GetUserValue(), 4);
  EXPECT_EQ(Plain(copy.GetName()), u"WD_VIEW");
  EXPECT_EQ(Plain(copy.GetExtraText()), u"extra");

  TLWLD::RankingScoreOutputCollection outputs;
  ASSERT_TRUE(outputs.AppendOutput(output));
  ASSERT_TRUE(outputs.AppendOutput(copy));
  EXPECT_EQ(outputs.GetCount(), 2u);
  // This is the copy, whose cursor has already passed one value. The count covers its five columns
  // regardless of the cursor.
  EXPECT_EQ(outputs.GetOutput(1)->GetValueCount(), 5u);
  // An index past the end gives null.
  EXPECT_EQ(outputs.GetOutput(2), nullptr);
  outputs.Clear();
  EXPECT_EQ(outputs.GetCount(), 0u);
}

TEST(RankingBoardTableTest, DefinitionsSplitParseAndNameTheirTypes) {
  // The prefix starts each property name. A view is resolved in two steps: Live.View.<view>.Board
  // lists board names, then Live.Board.<board>.ID and .Column describe each board.
  RankingBoardTable table(u"Live");
  TLSystemProperties properties(TLGetDefaultHeap());
  properties.Set(u"Live.View.RD_A.Board", u"RD_A");
  // Blanks around an entry are dropped, 0x introduces a hexadecimal number, and parsing ends at
  // the first character that does not fit: the list reads as 3, 31 and 12.
  properties.Set(u"Live.Board.RD_A.ID", u" 3, 0x1f ,12x");
  properties.Set(u"Live.Board.RD_A.Column", u"I64,2,BIN");
  properties.Set(u"Live.View.WD_A.Board", u"WD_A");
  properties.Set(u"Live.Board.WD_A.ID", u"1");
  properties.Set(u"Live.Board.WD_A.Column", u"0x20000027,0x20000026,BIN,i64");
  // Splitting this leaves only blank entries, so the view counts as having no boards and the
  // lookup fails like that of an unknown view.
  properties.Set(u"Live.View.EMPTY.Board", u" , ");
  // This board has columns but no id property, which makes its definition fail.
  properties.Set(u"Live.Board.NOID.Column", u"I64");
  table.SetProperties(properties);

  TLWL::WLVector<TLString> boards;
  ASSERT_TRUE(table.GetViewBoards(Text(u"RD_A"), boards));
  ASSERT_EQ(boards.size(), 1u);
  EXPECT_EQ(Plain(boards[0]), u"RD_A");
  EXPECT_FALSE(table.GetViewBoards(Text(u"RL_MISSING"), boards));
  EXPECT_FALSE(table.GetViewBoards(Text(u"EMPTY"), boards));

  TLWL::WLVector<tl_uint32> ids, columns;
  ASSERT_TRUE(table.GetBoardDefinition(Text(u"RD_A"), ids, columns));
  EXPECT_EQ(std::vector<tl_uint32>(ids.begin(), ids.end()), (std::vector<tl_uint32>{3, 0x1F, 12}));
  EXPECT_EQ(std::vector<tl_uint32>(columns.begin(), columns.end()),
            (std::vector<tl_uint32>{RankingBoardTable::kColumnI64, 2, RankingBoardTable::kColumnBinary}));
  ASSERT_TRUE(table.GetBoardDefinition(Text(u"WD_A"), ids, columns));
  // Type names are exact: "i64" is a number, parsed up to its first other character.
  EXPECT_EQ(std::vector<tl_uint32>(columns.begin(), columns.end()),
            (std::vector<tl_uint32>{0x20000027, 0x20000026, RankingBoardTable::kColumnBinary, 0}));
  EXPECT_FALSE(table.GetBoardDefinition(Text(u"NOID"), ids, columns));
  EXPECT_EQ(RankingBoardTable::ParseNumber(Text(u"")), 0u);
  // Both letter cases are accepted as hexadecimal digits and the Z ends the number, leaving 0xAB.
  EXPECT_EQ(RankingBoardTable::ParseNumber(Text(u"0xAbZ")), 0xABu);
}

// The bounty boards as the game defines them, and a view with six ids.
void DefineBoards(TLSystemProperties& p) {
  // The three bounty views use the same id, 45, so a score written through WD_BOUNTY can be read
  // through RD_BOUNTY and RL_BOUNTY, each with its own choice of columns.
  p.Set(u"Live.View.WD_BOUNTY.Board", u"WD_BOUNTY");
  p.Set(u"Live.Board.WD_BOUNTY.ID", u"45");
  p.Set(u"Live.Board.WD_BOUNTY.Column", u"0x20000027,0x20000026,BIN");
  p.Set(u"Live.View.RD_BOUNTY.Board", u"RD_BOUNTY");
  p.Set(u"Live.Board.RD_BOUNTY.ID", u"45");
  p.Set(u"Live.Board.RD_BOUNTY.Column", u"I64,2,BIN");
  p.Set(u"Live.View.RL_BOUNTY.Board", u"RL_BOUNTY");
  p.Set(u"Live.Board.RL_BOUNTY.ID", u"45");
  p.Set(u"Live.Board.RL_BOUNTY.Column", u"I64,1");
  p.Set(u"Live.View.RL_SIX.Board", u"RL_SIX");
  p.Set(u"Live.Board.RL_SIX.ID", u"45,46,47,48,49,50");
  p.Set(u"Live.Board.RL_SIX.Column", u"I64,1");
}

// Appends the score, the sequence number and an attachment of the context's bytes.
class BountyFiller : public TLWL::WLRankingListener {
 public:
  // The view and the call are recorded before the loop, so a call with an empty outputs list still
  // counts; the failure tests depend on that.
  void FillScores(const TLString& view, void* context, const TLWL::WLVector<TLWL::WLScoreOutput*>& outputs) override {
    view_ = Plain(view);
    calls_++;
    for (TLWL::WLScoreOutput* output : outputs) {
      // Values must be added in the column order of WD_BOUNTY: two numbers, then the binary
      // column. A non-null context must point to at least 5 readable bytes whenever there are
      // outputs.
      output->AddInt64(score_);
      output->AddInt64(77);
      if (context) output->AddBinary(context, 5);
    }
  }
  tl_int64 score_ = 0;
  int calls_ = 0;
  std::u16string view_;
};

class RankingManagerTest : public ::testing::Test {
 protected:
  // The data folder is switched to a fresh temporary one before any platform call, so stored
  // statistics do not carry over from earlier runs. The event log is created before the manager,
  // which posts into it.
  void SetUp() override {
    char folder[] = "/tmp/gw-ranking-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    setenv("XDG_DATA_HOME", folder, 1);
    XLiveLocalReset();
    XLiveLocalResetSessions();
    XLiveLocalResetStats();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    ASSERT_EQ(XUserGetXUID(0, &me_), ERROR_SUCCESS);
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    log_ = std::make_unique<wltest::EventLog>();
    manager_ = std::make_unique<Xbox360LiveRankingManager>();
    TLSystemProperties boards(TLGetDefaultHeap());
    DefineBoards(boards);
    manager_->SetBoardProperties(boards);
  }
  // The manager goes first and the log after it, because a manager that ends can still post an
  // answer. The folder is removed last, once the platform state has been reset.
  void TearDown() override {
    manager_.reset();
    log_.reset();
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalHoldCompletions(FALSE);
    XLiveLocalResetStats();
    XLiveLocalResetSessions();
    XLiveLocalReset();
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder_);
  }
  // A live player of the id.
  static TLWL::WLRefHandle Player(tl_uint64 xuid, const char* name) {
    TLWL::WLOnlineIdDataRef id;
    TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(id, &xuid, 8, name);
    TLWLD::Xbox360LivePlayerData data(id);
    TLWL::WLRefHandle handle;
    TLWLD::GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
    return handle;
  }
  // Puts entries straight into the service's board: (id, rating) each.
  static void Seed(DWORD view, tl_uint64 firstId, int count, tl_int64 topRating) {
    // Sends one request per entry straight to the service's handler, past the manager. Entry i has
    // user id firstId + i and rating topRating - i, so it ranks i + 1: with 10000 on top, i = 99
    // has rating 9901 and rank 100.
    xlive_stats::Writer writer;
    // Answers yes for any user, which lets the entries belong to players other than the signed-in
    // one.
    writer.mayWrite = [](std::uint64_t, XUID) { return true; };
    for (int i = 0; i < count; ++i) {
      std::vector<std::uint8_t> body, reply;
      xlive_bytes::ByteOut out(body);
      out.U64(1);
      out.U64(firstId + static_cast<tl_uint64>(i));
      out.U32(1);
      out.U32(view);
      out.U32(2);
      out.U32(0x20000027);
      out.U8(XUSER_DATA_TYPE_INT64);
      out.U64(static_cast<std::uint64_t>(topRating - i));
      out.U32(0x20000026);
      out.U8(XUSER_DATA_TYPE_INT64);
      out.U64(static_cast<std::uint64_t>(i));
      xlive_bytes::ByteIn in(body.data(), body.size());
      xlive_bytes::ByteOut replyOut(reply);
      // A failed ASSERT returns from Seed alone; the calling test goes on with the entries written
      // so far.
      ASSERT_EQ(xlive_stats::HandleRequest(writer, xlive_stats::kFirstKind, in, replyOut), ERROR_SUCCESS);
    }
  }
  // Runs the manager's update until it is idle again (at most 5 s).
  void Settle() {
    // Update has to be called in the loop, since sleeping alone does not bring the manager back to
    // idle.
    for (int i = 0; i < 500 && !manager_->IsIdle(); ++i) {
      manager_->Update();
      TLSleepMicroseconds(10000);
    }
    EXPECT_TRUE(manager_->IsIdle());
  }
  // The one event of the kind delivered since the last call.
  TLWL::WLEvent Take(tl_int32 kind) {
    // Waits for the answer first and then lets the manager become idle, so the next request is not
    // refused as a second one.
    EXPECT_TRUE(log_->WaitFor(kind)) << kind;
    Settle();
    // This placeholder is returned when no event of the kind arrived; the count check below
    // reports that case.
    TLWL::WLEvent found(0, false, tl_uint32(0));
    int seen = 0;
    // The events are copied before Drain empties the log. Events of other kinds are thrown away
    // with them, so a test must take its answers in the order of its requests.
    const std::vector<TLWL::WLEvent> events = log_->Events();
    log_->Drain();
    for (const TLWL::WLEvent& event : events) {
      if (event.GetKind() == kind) {
        found = event;
        ++seen;
      }
    }
    EXPECT_EQ(seen, 1) << kind;
    return found;
  }
  // Writes for the own player only, with one value to match. The detail bytes must stay valid
  // until the answer arrives, because the listener reads them when the request runs; a null detail
  // writes no attachment.
  bool WriteBounty(tl_int64 score, const tl_uint8* detail) {
    filler_.score_ = score;
    TLWL::WLVector<TLWL::WLRefHandle> players;
    players.push_back(TLWLD::EnsureOwnLivePlayer());
    TLWL::WLVector<tl_int32> values;
    values.push_back(0);
    return manager_->RequestWrite(Text(u"WD_BOUNTY"), players, values, &filler_,
                                  const_cast<tl_uint8*>(detail));
  }

  std::string folder_;
  XUID me_ = 0;
  std::unique_ptr<wltest::EventLog> log_;
  std::unique_ptr<Xbox360LiveRankingManager> manager_;
  BountyFiller filler_;
};

TEST_F(RankingManagerTest, AWrittenScoreWithItsAttachmentIsReadBackByPlayerAndByRank) {
  const tl_uint8 detail[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WriteBounty(1234, detail));
  TLWL::WLEvent written = Take(21);
  EXPECT_TRUE(written.GetResult());
  EXPECT_EQ(filler_.view_, u"WD_BOUNTY");
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);  // the statistics session is gone again

  // "I64,2,BIN": the rating, column 2 (the attachment's size, written after the upload)
  // and the attachment itself.
  TLWL::WLVector<TLWL::WLRefHandle> players;
  players.push_back(TLWLD::EnsureOwnLivePlayer());
  players.push_back(Player(0xABC, "Nobody"));
  TLWL::WLVector<tl_int32> values;
  values.push_back(3);
  values.push_back(4);
  ASSERT_TRUE(manager_->RequestReadByPlayers(Text(u"RD_BOUNTY"), players, values));
  TLWL::WLEvent read = Take(23);
  ASSERT_TRUE(read.GetResult());
  ASSERT_NE(read.GetScores(), nullptr);
  // There is one input per player asked for, entry or not, whereas the total counts the single
  // entry on the board.
  ASSERT_EQ(read.GetScores()->GetCount(), 2u);
  EXPECT_EQ(read.GetScores()->GetTotal(), 1);
  TLWLD::RankingScoreInput* own = read.GetScores()->GetInput(0);
  EXPECT_EQ(own->GetRank(), 1);
  EXPECT_EQ(own->GetSecondaryRank(), 1);
  tl_int64 rating = 0;
  // The read methods move through the columns in the order of the board definition, so rating,
  // size and attachment must be read in this sequence.
  ASSERT_TRUE(own->ReadInt64(&rating));
  EXPECT_EQ(rating, 1234);
  tl_int32 size = 0;
  ASSERT_TRUE(own->ReadInt32(&size));
  EXPECT_EQ(size, 5);
  tl_uint8 got[8] = {};
  tl_uint32 count = 0;
  // The buffer offers 8 bytes and count returns the 5 that were stored.
  ASSERT_TRUE(own->ReadBinary(got, sizeof got, &count));
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(std::memcmp(got, detail, 5), 0);
  EXPECT_TRUE(own->IsAtEnd());
  // A player without an entry: no rank, and an empty attachment.
  TLWLD::RankingScoreInput* nobody = read.GetScores()->GetInput(1);
  EXPECT_FALSE(nobody->HasRank());
  EXPECT_EQ(nobody->GetValueCount(), 2u);  // the rating and the empty attachment; column 2 is not there

  // By rank: the row's player is made from the row.
  ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_BOUNTY"), 1, 10));
  TLWL::WLEvent ranked = Take(22);
  ASSERT_TRUE(ranked.GetResult());
  ASSERT_EQ(ranked.GetScores()->GetCount(), 1u);
  TLWLD::RankingScoreInput* row = ranked.GetScores()->GetInput(0);
  // A read by rank names no players, so this one was made from the row and must carry the writer's
  // user id.
  EXPECT_EQ(TLWLD::GetUserIdOfPlayer(row->GetPlayer()), me_);
  ASSERT_TRUE(row->ReadInt64(&rating));
  // The second column of RL_BOUNTY is column 1, the number 77 that BountyFiller added behind the
  // score.
  tl_int64 sequence = 0;
  ASSERT_TRUE(row->ReadInt64(&sequence));
  EXPECT_EQ(sequence, 77);
}

TEST_F(RankingManagerTest, RanksAndPlayersAreReadInBatches) {
  Seed(45, 0x1000, 260, 10000);
  ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_BOUNTY"), 1, 250));
  TLWL::WLEvent ranked = Take(22);
  ASSERT_TRUE(ranked.GetResult());
  ASSERT_EQ(ranked.GetScores()->GetCount(), 250u);
  EXPECT_EQ(ranked.GetScores()->GetTotal(), 260);
  // The rows come from several batches and have to join without a gap or repeat: index 200 must
  // have rank 201 and rating 9800.
  for (tl_size i : {tl_size(0), tl_size(99), tl_size(100), tl_size(200), tl_size(249)}) {
    TLWLD::RankingScoreInput* row = ranked.GetScores()->GetInput(i);
    EXPECT_EQ(row->GetRank(), static_cast<tl_int32>(i + 1)) << i;
    tl_int64 rating = 0;
    ASSERT_TRUE(row->ReadInt64(&rating));
    EXPECT_EQ(rating, 10000 - static_cast<tl_int64>(i)) << i;
  }
  // A board shorter than the range ends the read with the rows there are.
  XLiveLocalResetStats();
  // The stored statistics are removed along with the state in memory, so that the board holds the
  // 130 new entries and none of the former 260.
  std::filesystem::remove_all(folder_ + "/Gloamward/Live/stats");
  Seed(45, 0x1000, 130, 500);
  ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_BOUNTY"), 1, 250));
  EXPECT_EQ(Take(22).GetScores()->GetCount(), 130u);

  // 150 players: rows in the order asked, each with its own rank.
  TLWL::WLVector<TLWL::WLRefHandle> players;
  TLWL::WLVector<tl_int32> values;
  for (int i = 0; i < 150; ++i) {
    // Players are asked for in reverse. Request i names seeded entry 149 - i, whose rank is 150 -
    // i: request 110 gets rank 40. The first 20 requests name ids past the 130 seeded and get rank
    // 0.
    players.push_back(Player(0x1000 + static_cast<tl_uint64>(149 - i), "Seeded"));
    values.push_back(i);
  }
  ASSERT_TRUE(manager_->RequestReadByPlayers(Text(u"RL_BOUNTY"), players, values));
  TLWL::WLEvent read = Take(23);
  ASSERT_TRUE(read.GetResult());
  ASSERT_EQ(read.GetScores()->GetCount(), 150u);
  EXPECT_EQ(read.GetScores()->GetInput(0)->GetRank(), 0);    // 0x1000 + 149: past the 130 seeded
  EXPECT_EQ(read.GetScores()->GetInput(20)->GetRank(), 130);  // 0x1000 + 129
  EXPECT_EQ(read.GetScores()->GetInput(149)->GetRank(), 1);   // 0x1000
  EXPECT_EQ(read.GetScores()->GetInput(110)->GetRank(), 40);  // in the second batch

  // Six ids on one board: five are asked for, each view's rows fill the same inputs.
  ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_SIX"), 1, 3));
  TLWL::WLEvent six = Take(22);
  ASSERT_TRUE(six.GetResult());
  // Rows of the several board ids fall on the same inputs, so ranks 1 to 3 give 3 inputs and not 3
  // per id.
  EXPECT_EQ(six.GetScores()->GetCount(), 3u);
}

TEST_F(RankingManagerTest, RefusalsAndFailuresAnswerWithResultZero) {
  const DWORD callsBefore = XLiveLocalCountOverlappedCalls();
  // A write without a listener asks nothing of the platform.
  TLWL::WLVector<TLWL::WLRefHandle> players;
  players.push_back(TLWLD::EnsureOwnLivePlayer());
  TLWL::WLVector<tl_int32> values;
  values.push_back(0);
  // The request is accepted and fails later through its event. A return value of false is kept for
  // requests that get no event at all, such as one made while another runs.
  ASSERT_TRUE(manager_->RequestWrite(Text(u"WD_BOUNTY"), players, values, nullptr, nullptr));
  EXPECT_FALSE(Take(21).GetResult());
  EXPECT_EQ(XLiveLocalCountOverlappedCalls(), callsBefore);
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
  // A listener without players: nothing is sent, and the listener gets its context back.
  ASSERT_TRUE(manager_->RequestWrite(Text(u"WD_BOUNTY"), TLWL::WLVector<TLWL::WLRefHandle>(), values, &filler_,
                                     &filler_));
  EXPECT_FALSE(Take(21).GetResult());
  // The listener ran once with an empty outputs list, so the context, here the filler's own
  // address, was handed over but not read as attachment bytes.
  EXPECT_EQ(filler_.calls_, 1);
  EXPECT_EQ(XLiveLocalCountOverlappedCalls(), callsBefore);

  // The cases are a view with no definition, a range starting at 0 although ranks begin at 1, and
  // a range that ends before it starts.
  struct Case {
    const char16_t* view;
    tl_int32 first;
    tl_int32 last;
  } cases[] = {{u"RL_MISSING", 1, 10}, {u"RL_BOUNTY", 0, 10}, {u"RL_BOUNTY", 5, 4}};
  for (const Case& c : cases) {
    ASSERT_TRUE(manager_->RequestReadByRank(Text(c.view), c.first, c.last));
    EXPECT_FALSE(Take(22).GetResult()) << c.first << " " << c.last;
  }
  ASSERT_TRUE(manager_->RequestReadByPlayers(Text(u"RM_MISSING"), players, values));
  EXPECT_FALSE(Take(23).GetResult());

  // A second request while one runs is refused and leaves the first as it was.
  XLiveLocalHoldCompletions(TRUE);
  // Completions are held at this point, so the read cannot finish before the two requests below
  // are tried.
  ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_BOUNTY"), 1, 10));
  EXPECT_FALSE(manager_->RequestReadByPlayers(Text(u"RD_BOUNTY"), players, values));
  EXPECT_FALSE(manager_->RequestReadByRank(Text(u"RL_SIX"), 1, 5));
  EXPECT_TRUE(manager_->IsBusy());
  EXPECT_EQ(manager_->GetRequestKind(), Xbox360LiveRankingManager::kReadByRank);
  XLiveLocalHoldCompletions(FALSE);
  TLWL::WLEvent first = Take(22);
  // No score reached the board in this test, so a range without rows still counts as a successful
  // read.
  EXPECT_TRUE(first.GetResult());
  EXPECT_EQ(Plain(first.GetScores()->GetName()), u"RL_BOUNTY");
}

// A request accepted just before the manager ends gets its answer: the worker may be
// stopped before its loop ran once, and then a write's listener still has its context
// back (with no scores) and a failure is posted, as for a read. Whichever way each round
// goes, each write gives its context back once and each request is answered once.
TEST_F(RankingManagerTest, ARequestAcceptedJustBeforeTheManagerEndsIsAnswered) {
  constexpr int kRounds = 40;
  const tl_uint8 detail[5] = {1, 2, 3, 4, 5};
  for (int round = 0; round < kRounds; ++round) {
    // Each round needs its own manager, as the last line of the loop destroys it. In the first
    // round this also replaces the idle one from SetUp.
    manager_ = std::make_unique<Xbox360LiveRankingManager>();
    TLSystemProperties boards(TLGetDefaultHeap());
    DefineBoards(boards);
    manager_->SetBoardProperties(boards);
    // One round in four reads and the others write: of 40 rounds, 10 expect event 22, and 30
    // expect event 21 and a listener call.
    if (round % 4 == 3) {
      ASSERT_TRUE(manager_->RequestReadByRank(Text(u"RL_BOUNTY"), 1, 10));
    } else {
      ASSERT_TRUE(WriteBounty(round, detail));
    }
    // No Update runs between the request and this point, so the answer has to come from the worker
    // or from the manager's own ending.
    manager_.reset();
  }
  // The log is read only after all managers are gone, when no answer can still be on its way.
  const std::vector<tl_int32> kinds = log_->Drain();
  EXPECT_EQ(filler_.calls_, kRounds - kRounds / 4);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 21), kRounds - kRounds / 4);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 22), kRounds / 4);
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
}

TEST_F(RankingManagerTest, TheSessionManagerRunsTheLiveRankingManager) {
  // Ranking is on when the title has a signature.
  TLWLD::TitleValues title = TLWLD::GetDefaultTitleValues();
  title.titleSignature = "00112233";
  TLWLD::SetTitleValues(title);
  // The configuration is dropped after the title values change, here and again at the end, so that
  // one built from other values is not used.
  TLWLD::DestroyConfiguration();
  TLWLD::SetRankingManagerFactory(nullptr);
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  TLSystemProperties boards(TLGetDefaultHeap());
  DefineBoards(boards);
  // Boards are added once the main thread has started, and before the read that names one of them.
  TLWL::WLRankingAddBoard(boards);
  Seed(45, 0x2000, 3, 90);
  ASSERT_TRUE(TLWL::WLRankingReadRange(Text(u"RL_BOUNTY"), 1, 10));
  ASSERT_TRUE(log_->WaitFor(22));
  // The events are copied before the stop, so the checks below work on data that no longer depends
  // on the running middleware.
  std::vector<TLWL::WLEvent> events = log_->Events();
  TLWL::WLStopMainThread();
  // The default title values are restored ahead of the loop, because a failing ASSERT in it
  // returns at once and would otherwise leave the changed signature in place.
  TLWLD::SetTitleValues(TLWLD::GetDefaultTitleValues());
  TLWLD::DestroyConfiguration();
  // Without this flag the test would pass when no event of kind 22 was in the copy, since the loop
  // would check nothing.
  bool found = false;
  for (const TLWL::WLEvent& event : events) {
    if (event.GetKind() != 22) continue;
    found = true;
    ASSERT_TRUE(event.GetResult());
    TLWL::WLRankingResult result;
    event.FillRankingResult(result);
    // Three entries were seeded and ranks 1 to 10 were asked for, so the result stops at rank 3.
    ASSERT_EQ(result.GetEntries().size(), 3u);
    EXPECT_EQ(result.GetEntries()[2]->GetRank(), 3);
  }
  EXPECT_TRUE(found);
}

}  // namespace wl_ranking_manager_test
