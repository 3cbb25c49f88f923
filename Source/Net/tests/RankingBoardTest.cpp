/*
 * Drives the ranking board manager, and the ranking database built on it, against service
 * functions that only record what they were asked. A test asks for rows or queues uploads, lets
 * time pass in steps of about 0.1 s, and checks the recorded reads and writes. Answers don't come
 * by themselves: a test builds a score collection under the view's name and passes it to
 * OnRankingEvent, then runs more frames before it looks at the row states. The recorder is reached
 * through a global pointer that the fixture sets before a test body and clears after it. The later
 * tests add the debug page, the packed records and the bounty states sent between players.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/RankingScore.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Net/RankingBoardMan.h"
#include "Source/Net/ZarnNetConnectNodeInfo.h"
#include "Source/Net/ZarnNetRankingDb.h"

namespace ranking_board_test {

using namespace NS_ZARN;

// Copies by length and gives a standard string, which the test macros can compare and print.
std::u16string Plain(const TLString& text) { return std::u16string(text.c_str(), text.size()); }
// The encoding is chosen before the append, so the UTF-16 units go into a string that is already
// set to hold them.
TLString Text(const char16_t* text) {
  TLString out;
  out.SetEncoding(kTLTextEncodingUtf16);
  out.append(text);
  return out;
}

// What the board manager asked of the middleware.
struct Asked {
  // The fakes add an entry before they decide the result, so a refused read is listed too. Tests
  // that switch refusal on must compare counts from before and after.
  std::vector<std::u16string> ranges;   // "view first-last"
  std::vector<std::u16string> members;  // "view value"
  // The fake adds a third part after the score, the size of the detail: "A_WD_RANKING_VID_BOUNTY
  // 250 864" is score 250 with a detail of 864 bytes.
  std::vector<std::u16string> writes;   // "view score"
  // Makes both kinds of read return false; the write does not look at it.
  bool refuse = false;
  // Looked up at each canRequest call, so a test can take the sign-in away while a manager is
  // running.
  bool ready = true;
};
// The service lambdas capture nothing and find the current test's record here. It is null outside
// a test body, so a manager must not outlive the body and call a service afterwards.
Asked* g_asked = nullptr;

// Widening char by char is enough because to_string yields only ASCII digits and a minus sign.
std::u16string Number(tl_int64 n) {
  std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// Managers and databases made from separate calls still write to the same record, so a test with
// two of them sees their requests mixed in call order.
RankingBoardServices FakeServices() {
  RankingBoardServices s;
  s.readRange = [](const TLString& view, tl_int32 first, tl_int32 last) {
    g_asked->ranges.push_back(Plain(view) + u" " + Number(first) + u"-" + Number(last));
    return !g_asked->refuse;
  };
  // The value tells the two uses apart: a read of the player's own row carries the save slot, a
  // detail read carries the user value that came with the list row.
  s.readMember = [](const TLString& view, const TLWL::WLRankingTarget& target) {
    g_asked->members.push_back(Plain(view) + u" " + Number(target.value));
    return !g_asked->refuse;
  };
  s.write = [](const TLString& view, const TLWL::WLRankingTarget&, TLWL::WLRankingListener* listener, void* context) {
    // Runs the listener as the middleware would and records the score it appended.
    TLWLD::RankingScoreOutput output;
    TLWL::WLVector<TLWL::WLScoreOutput*> outputs;
    outputs.push_back(&output);
    // The context goes back exactly as it was handed in, since the listener finds the upload
    // through it. The fill happens inside the write call, so the upload is finished when write
    // returns.
    listener->FillScores(view, context, outputs);
    TLWLD::RankingScoreValue score, sequence, detail;
    // The values come out in the order the listener appended them, so these three reads can't be
    // swapped.
    output.ReadNextValue(&score);
    output.ReadNextValue(&sequence);
    output.ReadNextValue(&detail);
    // Reading the binary with no buffer copies nothing and returns its size.
    g_asked->writes.push_back(Plain(view) + u" " + Number(score.ReadInt64()) + u" " +
                              Number(detail.ReadBinary(nullptr, 0)));
    return true;
  };
  s.canRequest = [] { return g_asked->ready; };
  s.ownPlayer = [] { return TLWL::WLRefHandle(); };
  // Shows up as the 2 in "A_RM_RANKING_VID_BOUNTY 2".
  s.saveSlot = [] { return 2; };
  return s;
}

class RankingBoardTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so the record starts empty with refuse
  // off and ready on.
  void SetUp() override { g_asked = &asked_; }
  void TearDown() override { g_asked = nullptr; }
  // Frames of the seconds each, the rows asked for in every frame.
  void Run(RankingBoardMan& man, tl_float32 seconds, tl_int32 kind, tl_int32 first, tl_int32 count, bool detail) {
    // The steps are summed as floats, so the number of frames can be off by one. The tests
    // therefore stay some tenths of a second away from the limits they check.
    for (tl_float32 t = 0; t < seconds; t += 0.1f) {
      // The request comes before the update, so a wanted row is renewed before its idle time is
      // looked at. A count of 0 plays the case that nobody asks any more.
      if (count > 0) man.RequestRows(kind, first, count, detail, nullptr, 0, nullptr);
      man.Update(0.1f);
    }
  }
  Asked asked_;
};

TEST_F(RankingBoardTest, KindsViewsAndThePropertyTable) {
  struct KindCase {
    tl_int32 kind;
    RankingViewPrefix prefix;
    const char16_t* name;
  } names[] = {{0, kViewRL, u"A_RL_RANKING_VID_BOUNTY"}, {0, kViewRD, u"A_RD_RANKING_VID_BOUNTY"},
               {3, kViewRM, u"A_RM_RANKING_VID_ZUVAZE"}, {5, kViewWD, u"A_WD_RANKING_VID_BOUNTY"},
               {ArenaWriteKind(0, 2), kViewWD, u"WD_RANKING_VID_ONE_C"},
               {ArenaReadKind(2, 4), kViewRL, u"RL_RANKING_VID_BR_E"}, {0, kViewWD, u""}, {53, kViewRL, u""}};
  for (const KindCase& c : names) {
    EXPECT_EQ(Plain(RankingViewName(c.kind, c.prefix, false)), c.name) << c.kind;
  }
  // The debug prefix takes the place of a leading "A_" (A_RL_... becomes DBG_RL_...) and is put in
  // front of arena names, which have none.
  EXPECT_EQ(Plain(RankingViewName(ArenaWriteKind(0, 2), kViewWD, true)), u"DBG_WD_RANKING_VID_ONE_C");
  EXPECT_EQ(Plain(RankingViewName(0, kViewRL, true)), u"DBG_RL_RANKING_VID_BOUNTY");
  // The modes used here run from 0 to 2 and the brackets from 0 to 4; one past either end gives
  // the "none" kind instead of a neighbouring board.
  EXPECT_EQ(ArenaReadKind(3, 0), kRankingBoardNone);
  EXPECT_EQ(ArenaOwnKind(0, 5), kRankingBoardNone);
  EXPECT_EQ(RankingKindOfView(Text(u"A_RD_RANKING_VID_BOUNTY")), 0);
  EXPECT_EQ(RankingKindOfView(Text(u"DBG_RM_RANKING_VID_TWO_B")), ArenaOwnKind(1, 1));
  EXPECT_EQ(RankingKindOfView(Text(u"B_RL_RANKING_VID_BOUNTY")), kRankingBoardNone);
  // Kinds 4 and 5 both write to this view, so its name could not lead back to a single kind.
  EXPECT_EQ(RankingKindOfView(Text(u"A_WD_RANKING_VID_BOUNTY")), kRankingBoardNone);
  EXPECT_TRUE(IsRankingDetailView(Text(u"RD_RANKING_VID_ONE_A")));
  EXPECT_FALSE(IsRankingDetailView(Text(u"RL_RANKING_VID_ONE_A")));
  // The upper level belongs to its bracket: 50 is still bracket 0 and 51 opens bracket 1. Index 4
  // is not reached by level; it stands for all levels.
  EXPECT_EQ(RankingBracketOfLevel(50), 0);
  EXPECT_EQ(RankingBracketOfLevel(51), 1);
  EXPECT_EQ(RankingBracketOfLevel(201), 3);

  TLSystemProperties table(TLGetDefaultHeap());
  FillRankingProperties(table);
  EXPECT_EQ(table.Count(), 432u);
  struct Pair {
    const char16_t* key;
    const char16_t* value;
  } pairs[] = {{u"Live.Board.A_RL_RANKING_VID_BOUNTY.Column", u"I64,2"},
               {u"Live.Board.A_RL_RANKING_VID_ZUVAZE.Column", u"I64,1"},
               {u"Live.Board.DBG_RD_RANKING_VID_BOUNTY.Column", u"I64,2,BIN"},
               {u"Live.Board.RM_RANKING_VID_TWO_C.Column", u"I64,1,BIN"},
               {u"Live.Board.B_WD_RANKING_VID_ZUVAZE.Column", u"0x20000027,0x20000026,BIN"},
               {u"Live.View.WD_RANKING_VID_BR_E.Board", u"WD_RANKING_VID_BR_E"},
               {u"Live.Board.RL_RANKING_VID_ONE_A.ID", u"3"},
               {u"Live.Board.DBG_RL_RANKING_VID_BR_E.ID", u"17"},
               {u"Live.Board.A_WD_RANKING_VID_ZUVAZE.ID", u"2"}};
  // The fallback "-" differs from all the expected values, so a missing key fails here.
  for (const Pair& p : pairs) EXPECT_EQ(Plain(table.GetString(p.key, u"-")), p.value);
}

TEST_F(RankingBoardTest, SetsCoverTenRanksAndRowsArriveThroughThem) {
  tl_int32 first = 0, last = 0;
  // Rank 10 closes the block 1-10 and rank 11 opens 11-20; counting ranks from 0 would put 10 in
  // the wrong block.
  RankingBoardSet::RangeOf(10, &first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 10);
  RankingBoardSet::RangeOf(11, &first, &last);
  EXPECT_EQ(first, 11);
  EXPECT_EQ(last, 20);

  RankingBoardMan man(FakeServices());
  RankingBoardIns* rows[4] = {};
  tl_int32 filled = 0;
  // Ranks 9, 10 and 11 cross a block border on purpose: the first two share a set and the third
  // needs another.
  man.RequestRows(0, 9, 3, false, rows, 4, &filled);
  ASSERT_EQ(filled, 3);
  EXPECT_EQ(man.GetSetCount(), 2);  // 1-10 and 11-20
  EXPECT_EQ(rows[0]->set, rows[1]->set);
  EXPECT_NE(rows[1]->set, rows[2]->set);
  // Nothing is asked before 2 s; then each set once.
  Run(man, 1.5f, 0, 9, 3, false);
  EXPECT_TRUE(asked_.ranges.empty());
  Run(man, 1.0f, 0, 9, 3, false);
  // By now 2.5 s have passed with requests in every frame, yet each set has been read once: the
  // repeated requests join the read under way.
  ASSERT_EQ(asked_.ranges.size(), 2u);
  EXPECT_EQ(asked_.ranges[0], u"A_RL_RANKING_VID_BOUNTY 1-10");
  EXPECT_EQ(asked_.ranges[1], u"A_RL_RANKING_VID_BOUNTY 11-20");

  // The answer of the first set: ranks 9 and 10.
  TLWLD::RankingScoreInputCollection answer;
  // The name ties an answer to its board; an event carries no request number.
  answer.SetName(Text(u"A_RL_RANKING_VID_BOUNTY"));
  for (tl_int32 rank : {9, 10}) {
    TLWLD::RankingScoreInput row;
    row.SetRanks(rank, rank);
    // The 64-bit score goes first and the 32-bit value second, and they land in values[0] and
    // values[1] in that order. Rank 9 gets 1000 - 9 = 991.
    row.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(1000 - rank)));
    row.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int32>(5)));
    answer.AppendInput(row);
  }
  // In these tests event 22 brings the answers of range reads and 23 those of member reads.
  man.OnRankingEvent(TLWL::WLEvent(22, answer));
  Run(man, 0.2f, 0, 9, 3, false);
  RankingBoardIns* nine = man.FindInstance(0, 9);
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->state, RankingBoardIns::kListComplete);
  EXPECT_EQ(nine->row.values[0], 991);
  EXPECT_EQ(nine->row.values[1], 5);
  // Both sets read the same view, so the ranks in the answer decide whose it is. Ranks 9 and 10
  // leave the set 11-20 waiting.
  EXPECT_EQ(man.FindInstance(0, 11)->state, RankingBoardIns::kListWaiting);
  EXPECT_EQ(man.FindInstance(0, 10)->state, RankingBoardIns::kListComplete);
  // Rank 11's set is never answered: failed after 15 s.
  Run(man, 15.5f, 0, 9, 3, false);
  EXPECT_EQ(man.FindInstance(0, 11)->state, RankingBoardIns::kListFailed);

  // Nobody asks any more: complete rows go idle after 1 s and disappear, failed ones
  // after 2 s; the sets follow 5 s later.
  Run(man, 1.2f, 0, 0, 0, false);
  EXPECT_EQ(man.FindInstance(0, 9), nullptr);
  // Only 1.2 s have passed without requests: more than the 1 s of a complete row, less than the 2
  // s of a failed one. The next run brings it to 2.2 s.
  EXPECT_NE(man.FindInstance(0, 11), nullptr);
  Run(man, 1.0f, 0, 0, 0, false);
  EXPECT_EQ(man.GetInstanceCount(), 0);
  EXPECT_EQ(man.GetSetCount(), 2);
  Run(man, 5.2f, 0, 0, 0, false);
  EXPECT_EQ(man.GetSetCount(), 0);
}

TEST_F(RankingBoardTest, OwnRowsDetailsAndRefusals) {
  RankingBoardMan man(FakeServices());
  // The player's own row: a read of the "RM" view with the save slot.
  Run(man, 2.2f, 2, 0, 1, false);
  // A first rank of 0 asks for the player's own row, which goes out as a member read and not as a
  // range.
  ASSERT_EQ(asked_.members.size(), 1u);
  EXPECT_EQ(asked_.members[0], u"A_RM_RANKING_VID_BOUNTY 2");
  TLWLD::RankingScoreInputCollection own;
  own.SetName(Text(u"A_RM_RANKING_VID_BOUNTY"));
  TLWLD::RankingScoreInput row;
  row.SetRanks(17, 17);
  row.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(300)));
  own.AppendInput(row);
  man.OnRankingEvent(TLWL::WLEvent(23, own));
  Run(man, 0.2f, 2, 0, 1, false);
  EXPECT_EQ(man.FindInstance(2, 0)->state, RankingBoardIns::kListComplete);
  // The instance is still found under the requested rank 0; the rank the player really holds is
  // only in the row.
  EXPECT_EQ(man.FindInstance(2, 0)->row.rank, 17);

  // A detail row of rank 3 on its own (no set), then its detail record.
  Run(man, 2.2f, 0, 3, 1, true);
  ASSERT_EQ(asked_.ranges.size(), 1u);
  // With details wanted the read covers just this rank, where a plain list row would have asked
  // for 1-10.
  EXPECT_EQ(asked_.ranges[0], u"A_RL_RANKING_VID_BOUNTY 3-3");
  TLWLD::RankingScoreInputCollection list;
  list.SetName(Text(u"A_RL_RANKING_VID_BOUNTY"));
  TLWLD::RankingScoreInput third;
  third.SetRanks(3, 3);
  // This value comes back as the target of the detail read, the 1 in "A_RD_RANKING_VID_BOUNTY 1".
  third.SetUserValue(1);
  third.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(900)));
  list.AppendInput(third);
  man.OnRankingEvent(TLWL::WLEvent(22, list));
  Run(man, 2.5f, 0, 3, 1, true);
  ASSERT_EQ(asked_.members.size(), 2u);
  EXPECT_EQ(asked_.members[1], u"A_RD_RANKING_VID_BOUNTY 1");
  EXPECT_EQ(man.FindInstance(0, 3)->state, RankingBoardIns::kDetailWaiting);
  tl_uint8 record[kRankingDetailBytes] = {2};
  TLWLD::RankingScoreInputCollection detail;
  detail.SetName(Text(u"A_RD_RANKING_VID_BOUNTY"));
  // The row already holds its score of 900, so these two make it score, number, binary: the three
  // columns of a detail view.
  third.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int32>(864)));
  third.AppendValue(TLWLD::RankingScoreValue(record, sizeof record));
  detail.AppendInput(third);
  man.OnRankingEvent(TLWL::WLEvent(23, detail));
  Run(man, 0.2f, 0, 3, 1, true);
  RankingBoardIns* ins = man.FindInstance(0, 3);
  EXPECT_EQ(ins->state, RankingBoardIns::kDetailComplete);
  ASSERT_EQ(ins->detailSize, kRankingDetailBytes);
  EXPECT_EQ(ins->detail[0], 2);
  // A detail of the wrong size is no detail.
  TLWLD::RankingScoreInputCollection wrong;
  wrong.SetName(Text(u"A_RD_RANKING_VID_BOUNTY"));
  TLWLD::RankingScoreInput fourth;
  fourth.SetRanks(3, 3);
  fourth.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(1)));
  fourth.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int32>(2)));
  fourth.AppendValue(TLWLD::RankingScoreValue(record, 10));
  wrong.AppendInput(fourth);
  man.OnRankingEvent(TLWL::WLEvent(23, wrong));
  // The event is handled inside the call, so no frame is needed. The earlier instance pointer is
  // still good because no update has run since it was fetched.
  EXPECT_EQ(ins->detail, nullptr);

  // Refused and not signed in: back to idle without waiting.
  RankingBoardMan other(FakeServices());
  asked_.refuse = true;
  Run(other, 2.2f, 1, 21, 1, false);
  EXPECT_EQ(other.FindInstance(1, 21)->state, RankingBoardIns::kListRequested);  // made again after idle
  // A set whose read was refused must not hold entries, or its rows would wait for an answer that
  // can't come.
  EXPECT_EQ(other.FindSet(1, 21)->entries, nullptr);  // asked again next time
  asked_.refuse = false;
  asked_.ready = false;
  // The refused reads were recorded as well, so only the difference from this count tells whether
  // a new one went out.
  const size_t before = asked_.ranges.size();
  Run(other, 2.2f, 1, 21, 1, false);
  EXPECT_EQ(asked_.ranges.size(), before);
}

TEST_F(RankingBoardTest, UploadsWaitForTheTimerAndOnlyTheLatestScoreOfAKindGoes) {
  RankingBoardMan man(FakeServices());
  tl_uint8 record[kRankingDetailBytes] = {};
  ASSERT_TRUE(man.UploadBountyScore(100, record));
  ASSERT_TRUE(man.UploadBountyScore(250, record));
  // Each call queues both kinds, but the second call replaces the first one's entries, so there
  // are 2 and not 4.
  EXPECT_EQ(man.GetQueuedUploads(), 2);  // kinds 4 and 5
  // Only the low 32 bits of the sequence are compared. The two entries have consecutive numbers,
  // and the unsigned sum stays right when the low half wraps.
  const tl_uint32 seqLow = static_cast<tl_uint32>(man.GetQueuedUpload(1)->row.values[2]);
  EXPECT_EQ(static_cast<tl_uint32>(man.GetQueuedUpload(0)->row.values[2]) + 1, seqLow);
  Run(man, 19.5f, 0, 0, 0, false);
  EXPECT_TRUE(asked_.writes.empty());
  Run(man, 1.0f, 0, 0, 0, false);
  ASSERT_EQ(asked_.writes.size(), 2u);
  EXPECT_EQ(asked_.writes[0], u"A_WD_RANKING_VID_BOUNTY 250 864");
  EXPECT_EQ(asked_.writes[1], u"A_WD_RANKING_VID_BOUNTY 250 864");
  EXPECT_EQ(man.GetQueuedUploads(), 0);
  // The run ended at most about half a second after the uploads went, so the timer must still be
  // above 19 s.
  EXPECT_GT(man.GetUploadTimer(), RankingBoardMan::kUploadPeriod - 1.0f);  // set back to 20 s when they went
  // Without sign-in an upload is dropped.
  asked_.ready = false;
  ASSERT_TRUE(man.QueueUpload(ArenaWriteKind(1, 0), 5, record, kRankingDetailBytes));
  Run(man, 20.5f, 0, 0, 0, false);
  EXPECT_EQ(asked_.writes.size(), 2u);
  EXPECT_EQ(man.GetQueuedUploads(), 0);
  EXPECT_FALSE(man.QueueUpload(kRankingBoardNone, 5, record, kRankingDetailBytes));
}

// The arena scores as the event flags hold them: flag id -> number; "not ready" without.
std::vector<std::pair<tl_int32, tl_uint32>>* g_flags = nullptr;
// The result tells "not ready" from "no score": false without a store or with another width, true
// with 0 for a flag that isn't listed. If a flag were listed twice, the later entry would win.
bool ReadFakeFlags(tl_int32 flag, tl_uint32 width, tl_uint32* value) {
  if (!g_flags || width != RankingBoardMan::kArenaScoreBits) return false;
  *value = 0;
  for (const auto& f : *g_flags) {
    if (f.first == flag) *value = f.second;
  }
  return true;
}

TEST_F(RankingBoardTest, ArenaUploadsTakeTheBracketsAndTheAllLevelsScoresFromTheEventFlags) {
  RankingBoardServices services = FakeServices();
  services.readFlagBits = &ReadFakeFlags;
  // The ids follow 6000 + 250 * mode + 50 * bracket. Mode 1 with bracket 2 is 6350, and with
  // bracket 4 (all levels) 6450. The 9 at 6000 is there to show that it is not used once the store
  // is gone.
  std::vector<std::pair<tl_int32, tl_uint32>> flags = {{6000 + 250 + 100, 37}, {6200 + 250, 512}, {6000, 9}};
  g_flags = &flags;
  RankingBoardMan man(services);
  tl_uint8 record[kRankingDetailBytes] = {};
  record[0] = 2;
  // Two on two at soul level 150 (bracket C): its own bracket, then all levels.
  ASSERT_TRUE(man.UploadArenaScore(1, 150, record));
  ASSERT_EQ(man.GetQueuedUploads(), 2);
  EXPECT_EQ(man.GetQueuedUpload(0)->kind, ArenaWriteKind(1, 2));
  // In an upload the score is values[1] and the sequence values[2], while a row that was read has
  // its score in values[0].
  EXPECT_EQ(man.GetQueuedUpload(0)->row.values[1], 37);
  EXPECT_EQ(man.GetQueuedUpload(1)->kind, ArenaWriteKind(1, 4));
  EXPECT_EQ(man.GetQueuedUpload(1)->row.values[1], 512);
  EXPECT_EQ(man.GetQueuedUpload(1)->detailSize, kRankingDetailBytes);
  // Another category: nothing queued.
  EXPECT_FALSE(man.UploadArenaScore(3, 150, record));
  EXPECT_FALSE(man.UploadArenaScore(-1, 150, record));
  EXPECT_EQ(man.GetQueuedUploads(), 2);
  // The flag store not set up: the scores are 0, and the uploads still go.
  g_flags = nullptr;
  ASSERT_TRUE(man.UploadArenaScore(0, 10, record));
  EXPECT_EQ(man.GetQueuedUploads(), 4);
  EXPECT_EQ(man.GetQueuedUpload(2)->kind, ArenaWriteKind(0, 0));
  // Flag 6000 held 9 in the list above, so a 0 here proves that the score did not come from the
  // old store.
  EXPECT_EQ(man.GetQueuedUpload(2)->row.values[1], 0);
  Run(man, 20.5f, 0, 0, 0, false);
  ASSERT_EQ(asked_.writes.size(), 4u);
  EXPECT_EQ(asked_.writes[0], u"WD_RANKING_VID_TWO_C 37 864");
  EXPECT_EQ(asked_.writes[1], u"WD_RANKING_VID_TWO_E 512 864");
  EXPECT_EQ(asked_.writes[2], u"WD_RANKING_VID_ONE_A 0 864");
}

TEST_F(RankingBoardTest, AnUploadGivenBackWithoutScoresIsDestroyedAndItemsLiveOneFrame) {
  // A write the middleware dropped hands the instance back through a fill without
  // outputs: destroyed there (the leak check of the test build sees it otherwise).
  RankingBoardServices services = FakeServices();
  // Static so that the lambda can use it without a capture.
  static void* handed = nullptr;
  services.write = [](const TLString&, const TLWL::WLRankingTarget&, TLWL::WLRankingListener* listener,
                      void* context) {
    // Accepting the write without filling it leaves the upload in the hands of the fake, so
    // destroying the manager must not free it.
    handed = context;
    EXPECT_EQ(listener, &RankingBoardListener::Shared());
    return true;
  };
  {
    RankingBoardMan man(services);
    tl_uint8 record[kRankingDetailBytes] = {};
    ASSERT_TRUE(man.QueueUpload(4, 11, record, kRankingDetailBytes));
    Run(man, 20.5f, 0, 0, 0, false);
    ASSERT_NE(handed, nullptr);
  }
  // The listener outlives the board manager.
  RankingBoardListener::Shared().FillScores(Text(u"A_WD_RANKING_VID_BOUNTY"), handed,
                                            TLWL::WLVector<TLWL::WLScoreOutput*>());

  ZarnNetRankingDb db(FakeServices());
  // Switched off in each test that makes a database; the answers are passed in by direct calls
  // instead.
  db.listenToMiddleware = false;
  ASSERT_TRUE(db.AddItem(7));
  EXPECT_TRUE(db.HasItem(7));
  // An item is marked in the first update after it was added and removed in the next, so it lasts
  // one full frame wherever in the frame it was added.
  db.Update(0.1f);  // seen
  EXPECT_TRUE(db.HasItem(7));
  ASSERT_TRUE(db.AddItem(8));
  db.Update(0.1f);  // 7 goes, 8 is seen
  EXPECT_FALSE(db.HasItem(7));
  EXPECT_TRUE(db.HasItem(8));
  db.Update(0.1f);
  EXPECT_EQ(db.GetItemCount(), 0);
}

TEST_F(RankingBoardTest, TheDatabasesPageDrivesTheBoardsAndTheBountyRecords) {
  // The root outlives the database, which takes its page out of it when it goes.
  std::unique_ptr<DbgMenuStaticLabelNode> root(NewDbgMenuStaticLabelNode(u"root"));
  ZarnNetRankingDb db(FakeServices());
  db.listenToMiddleware = false;
  db.BuildDebugPage(root.get());
  auto* page = static_cast<DbgMenuItemNode*>(db.GetDebugPage());
  ASSERT_NE(page, nullptr);
  // Children are fetched by position, so a new item in the middle of the page moves the indices
  // used below.
  auto* boards = static_cast<DbgMenuItemNode*>(page->GetChild(1));
  auto* revenge = static_cast<DbgMenuItemNode*>(page->GetChild(2));
  ASSERT_NE(boards, nullptr);
  ASSERT_NE(revenge, nullptr);
  DbgMenuInput decide, both, up;
  decide.flags = DbgMenuInput::kDecide;
  both.flags = DbgMenuInput::kHeldDecide;
  up.flags = DbgMenuInput::kIncrease;
  dbgmenutest::RecordingDraw draw;

  // The switches.
  page->GetChild(0)->Update(up, 0);
  EXPECT_TRUE(db.dummyBountyRows);
  RankingRowRecord rows[2];
  ASSERT_EQ(db.GetBountyRows(4, 2, rows, 2, false), 2);
  EXPECT_EQ(rows[1].first, 6);
  EXPECT_EQ(rows[1].flags, 3);
  // Dummy rows are made up on the spot, without an instance, so the switch is turned back before
  // the real reads are tried.
  EXPECT_EQ(db.Boards().GetInstanceCount(), 0);  // nothing was asked
  page->GetChild(0)->Update(up, 0);
  boards->GetChild(0)->Update(up, 0);
  // The later reads therefore go to the DBG_ names.
  EXPECT_TRUE(db.Boards().UsesDebugBoards());
  // The read month is only shown.
  boards->GetChild(1)->Update(decide, 0);
  boards->GetChild(1)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_EQ(draw.lines[0], u"【奇数月】<読み込み設定(→サーバ)");

  // The request items ("□+○") take only the decide made with the modifier key: a bare
  // decide or the modifier with a step asks nothing.
  db.debugPlayer.bountyPoints = 70;
  DbgMenuInput modifiedStep;
  modifiedStep.flags = DbgMenuInput::kIncrease | DbgMenuInput::kTimes100;
  for (const DbgMenuInput* input : {&decide, &modifiedStep}) {
    for (tl_size child : {2, 3, 6}) boards->GetChild(child)->Update(*input, 0);
  }
  EXPECT_EQ(db.Boards().GetQueuedUploads(), 0);
  // 2.5 s is past the 2 s after which a wanted range is read, so an unwanted request would have
  // shown.
  for (int i = 0; i < 25; ++i) db.Update(0.1f);
  EXPECT_TRUE(asked_.ranges.empty());
  // Uploads: bounty (kinds 4, 5), then one on one (its bracket and all levels).
  boards->GetChild(2)->Update(both, 0);
  boards->GetChild(6)->Update(both, 0);
  ASSERT_EQ(db.Boards().GetQueuedUploads(), 4);
  EXPECT_EQ(db.Boards().GetQueuedUpload(0)->row.values[1], 70);
  EXPECT_EQ(db.Boards().GetQueuedUpload(3)->kind, ArenaWriteKind(0, 4));
  // The bounty read stands until it is switched off: its instances and set are listed.
  boards->GetChild(3)->Update(both, 0);
  // Nothing is asked here by hand: the switched-on item renews its request in the database's own
  // update.
  for (int i = 0; i < 25; ++i) db.Update(0.1f);
  ASSERT_EQ(asked_.ranges.size(), 1u);
  EXPECT_EQ(asked_.ranges[0], u"DBG_RL_RANKING_VID_BOUNTY 1-10");
  auto* lines = static_cast<DbgMenuItemNode*>(boards->GetChild(10));
  draw.lines.clear();
  lines->GetChild(0)->Draw(draw, 0);
  lines->GetChild(16)->Draw(draw, 0);
  lines->GetChild(17)->Draw(draw, 0);  // no second set: nothing
  ASSERT_EQ(draw.lines.size(), 2u);
  // Searching backwards from position 0 tests for a prefix; the rest of the line holds a running
  // time and is left out.
  EXPECT_EQ(draw.lines[0].rfind(u"賞金(読込)>1:-1:0(-1)|L-一覧待ち(0:", 0), 0u) << std::string(draw.lines[0].begin(), draw.lines[0].end());
  EXPECT_EQ(draw.lines[1], u"*賞金(読込)>1～10:(5.0)");
  boards->GetChild(3)->Update(both, 0);
  // 20 s cover the 15 s wait for an answer that never comes and the 2 s a failed row stays.
  for (int i = 0; i < 200; ++i) db.Update(0.1f);
  EXPECT_EQ(db.Boards().GetInstanceCount(), 0);

  // The bounty records: an owner started for the (absent) peer, then a target.
  revenge->GetChild(0)->Update(decide, 0);
  revenge->GetChild(3)->Update(decide, 0);
  EXPECT_EQ(db.Revenge().Owners().Count(), 1);
  EXPECT_EQ(db.Revenge().Targets().Count(), 1);
  draw.lines.clear();
  // Owners are listed from child 4 and targets 16 further on, from child 20.
  revenge->GetChild(4)->Draw(draw, 0);
  revenge->GetChild(4 + 16)->Draw(draw, 0);
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_EQ(draw.lines[0].rfind(u"オーナー ", 0), 0u);
  EXPECT_NE(draw.lines[0].find(u"状態:0 寿命:10.0"), std::u16string::npos);
  EXPECT_EQ(draw.lines[1].rfind(u"ターゲット ", 0), 0u);
}

TEST_F(RankingBoardTest, RowsBoardSelectionAndDetailRecords) {
  struct Selection {
    // The valid cases fit 8 + 5 * type + kind: kind 2 of type 1 is 8 + 5 + 2 = 15. A kind above 4
    // or a type of 4 gives 53, which has no rows.
    tl_int32 kind, type, board;
  } selections[] = {{0, 0, 8}, {4, 2, 22}, {2, 1, 15}, {7, 1, 53}, {2, 4, 53}, {5, 0, 53}};
  for (const Selection& s : selections) {
    EXPECT_EQ(ZarnNetRankingDb::SelectBoard(s.kind, s.type), s.board) << s.kind << " " << s.type;
  }

  RankingRowRecord row;
  row.first = 12;
  row.second = -3;
  row.extra = 7;
  row.flags = 3;
  // All 16 units are used, so the record's text has no terminator of its own; this is the case in
  // which the script form must add one.
  for (int i = 0; i < 16; ++i) row.idText[i] = row.idTextAgain[i] = static_cast<tl_wchar>(u'a' + i);
  row.detailFlags = 2;
  row.detailValues[0] = 44;
  row.detailValues[1] = -9;
  tl_uint8 script[RankingRowRecord::kScriptSize];
  row.WriteScript(script);
  RankingRowRecord back;
  ASSERT_TRUE(back.ReadScript(script, sizeof script));
  EXPECT_EQ(std::memcmp(&back, &row, sizeof row), 0);
  EXPECT_EQ(script[12], 'a');
  // The text starts at byte 12 and 16 units take 32 bytes, so the terminator is at byte 44.
  EXPECT_EQ(script[12 + 32], 0);  // the seventeenth unit ends the text
  EXPECT_FALSE(back.ReadScript(script, sizeof script - 1));

  RankingPlayerSource player;
  const char16_t name[] = u"SixteenCharsName";
  // 32 bytes are the 16 letters without the final zero, the longest name the field holds.
  std::memcpy(player.name, name, 32);
  player.soulLevel = 120;
  player.bountyPoints = 6000;
  tl_uint8 detail[kRankingDetailBytes];
  ASSERT_EQ(ReadRevengeDetail(player, detail), kRankingDetailBytes);
  EXPECT_EQ(detail[0], 2);
  EXPECT_EQ(detail[1] | detail[2] | detail[3], 0);
  // The name starts at byte 160 with two bytes a unit. For ASCII letters the low byte is the
  // letter, so the first byte of each pair is compared.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(detail[160 + 2 * i], name[i]) << i;
  EXPECT_EQ(detail[192], 0);
  RankingDetailFields fields;
  ASSERT_TRUE(ParseRankingDetail(detail, sizeof detail, &fields));
  EXPECT_EQ(fields.points, 6000);
  // Building a string from the bare field needs a terminator, so the parser has to supply it even
  // for a full-length name.
  EXPECT_EQ(std::u16string(fields.name), u"SixteenCharsName");
  ASSERT_EQ(ReadColiseumDetail(player, detail), kRankingDetailBytes);
  EXPECT_TRUE(ParseRankingDetail(detail, sizeof detail, &fields));
  EXPECT_EQ(fields.kind, 2);
  EXPECT_FALSE(ParseRankingDetail(detail, sizeof detail - 1, &fields));
  detail[0] = 3;
  // The first byte must be 2; a record of the right size with another value there is refused.
  EXPECT_FALSE(ParseRankingDetail(detail, sizeof detail, &fields));
}

TEST_F(RankingBoardTest, BountyStatesTravelBetweenTheTwoPlayers) {
  ZarnNetRankingDb db(FakeServices());
  db.listenToMiddleware = false;
  const tl_uint8 peer[16] = {1, 2, 3};
  const tl_uint8 stranger[16] = {9};
  // A null result is no failure here: it says that the record was only just made.
  EXPECT_EQ(db.Revenge().FindOrAddOwner(peer), nullptr);  // added
  EXPECT_NE(db.Revenge().FindOrAddOwner(peer), nullptr);  // found
  // A stranger is not attached: not sent, but recorded.
  EXPECT_FALSE(db.SetOwnerResult(stranger, true, true));
  EXPECT_EQ(db.Revenge().Owners().Count(), 2);

  ZarnNetConnectNodeInfo own, remote;
  // The remote id links the interface to the owner record; with another id the result would be
  // recorded but not sent, as for the stranger.
  std::memcpy(remote.onlineId, peer, 16);
  ZarnNetDbIf face(&own, &remote, &db);
  face.Attach();
  EXPECT_TRUE(db.SetOwnerResult(peer, true, false));
  // Taking a packet also takes its ownership, so each one taken must be deleted.
  ZarnNetDbPacket* sent = face.TakeSend();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->type, 0);
  ASSERT_EQ(sent->size, 4);
  EXPECT_EQ(sent->data[0], RevengeRankingMan::kRevenge);
  DeleteDbPacket(sent);
  // Repeated every 0.5 s while the record lives (10 s).
  db.Update(0.3f);
  // After 0.3 s the 0.5 s are not yet over; the second step reaches 0.6 s and sends.
  EXPECT_EQ(face.TakeSend(), nullptr);
  db.Update(0.3f);
  sent = face.TakeSend();
  ASSERT_NE(sent, nullptr);
  DeleteDbPacket(sent);
  // 40 steps of 0.3 s make 12 s, past the 10 s life of both owner records. The queue is emptied in
  // each step because the repeats go on until the record ends.
  for (int i = 0; i < 40; ++i) {
    db.Update(0.3f);
    while (ZarnNetDbPacket* p = face.TakeSend()) DeleteDbPacket(p);
  }
  EXPECT_EQ(db.Revenge().Owners().Count(), 0);

  // A peer's state: its target record, kept 2 s; unknown states and short packets are dropped.
  const tl_uint8 normal[4] = {2, 0, 0, 0};
  DeleteDbPacket(db.HandlePacket(&face, MakeDbPacket(0, normal, 4)));
  ASSERT_EQ(db.Revenge().Targets().Count(), 1);
  EXPECT_EQ(static_cast<RevengeRankingMan::Record*>(db.Revenge().Targets().First()->value)->state, 2);
  const tl_uint8 odd[4] = {7, 0, 0, 0};
  DeleteDbPacket(db.HandlePacket(&face, MakeDbPacket(0, odd, 4)));
  DeleteDbPacket(db.HandlePacket(&face, MakeDbPacket(0, normal, 2)));
  // Neither packet changed the record: state 7 is not known, and the other packet had only 2 of
  // the 4 bytes.
  EXPECT_EQ(static_cast<RevengeRankingMan::Record*>(db.Revenge().Targets().First()->value)->state, 2);
  db.Update(2.1f);
  EXPECT_EQ(db.Revenge().Targets().Count(), 0);
  face.Detach();
}

TEST_F(RankingBoardTest, TheDatabaseFillsMenuRowsFromItsInstances) {
  ZarnNetRankingDb db(FakeServices());
  db.listenToMiddleware = false;
  RankingRowRecord rows[3];
  // Waiting rows carry the requested rank and no flags.
  ASSERT_EQ(db.GetBountyRows(0, 3, rows, 3, false), 3);
  // Until an answer comes the field holds the rank, so the third row shows 3; later the same field
  // holds the score.
  EXPECT_EQ(rows[2].first, 3);
  EXPECT_EQ(rows[2].flags, 0);
  // 22 frames make 2.2 s, enough for the read to go out. The rows are asked for in every frame to
  // keep their instances alive.
  for (int i = 0; i < 22; ++i) {
    db.GetBountyRows(0, 3, rows, 3, false);
    db.Update(0.1f);
  }
  TLWLD::RankingScoreInputCollection answer;
  answer.SetName(Text(u"A_RL_RANKING_VID_BOUNTY"));
  TLWLD::RankingScoreInput row;
  row.SetRanks(1, 1);
  row.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int64>(4000)));
  row.AppendValue(TLWLD::RankingScoreValue(static_cast<tl_int32>(6)));
  answer.AppendInput(row);
  db.OnRankingEvent(TLWL::WLEvent(22, answer));
  db.GetBountyRows(0, 3, rows, 3, false);
  db.Update(0.1f);
  ASSERT_EQ(db.GetBountyRows(0, 3, rows, 3, false), 3);
  // The flags tell the states apart: 0 while waiting, 1 when failed, 3 when the row has its data.
  EXPECT_EQ(rows[0].flags, 3);
  EXPECT_EQ(rows[0].first, 4000);
  EXPECT_EQ(rows[0].second, 6);
  EXPECT_EQ(rows[1].flags, 1);  // its set was answered without it: failed, no detail
  // The row fails as soon as its set is answered without it, with no 15 s wait.
  EXPECT_EQ(db.Boards().FindInstance(0, 2)->state, RankingBoardIns::kListFailed);
  EXPECT_EQ(db.GetArenaRows(7, 1, 0, 3, rows, 3, false), 0);  // board 53
}

}  // namespace ranking_board_test
