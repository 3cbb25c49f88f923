/*
 * Checks the ranking data types by themselves first, then the whole way of a ranking request. For
 * the latter a fake manager, installed through a factory, receives what the queue hands on, notes
 * the arguments in a shared record and posts its answer as an event. An event log collects these
 * answers, and the tests that start the main thread wait there for the expected kind before they
 * look at the record. Kind 21 answers a write, 22 a range read and 23 a member read, whether the
 * request succeeded or was refused.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ApplicationLibrary/Wickerline2/tests/WLEventLog.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Platform/Live/XLive.h"

namespace wl_ranking_test {

using TLWLD::RankingScoreInput;
using TLWLD::RankingScoreInputCollection;
using TLWLD::RankingScoreValue;

TLString Text(const char16_t* text) {
  TLString out = TLWL::WLEmptyText();
  out.append(text);
  return out;
}

// Copies by length and not up to a terminator, so a stray zero character inside the text shows up
// as a mismatch.
std::u16string Plain(const TLString& text) { return std::u16string(text.c_str(), text.size()); }

TEST(RankingScoreValueTest, ReadsEveryKindAsEveryOther) {
  const RankingScoreValue negative(-2.5);
  // A plain cast would cut -2.5 to -2; the integer reads must give -3.
  EXPECT_EQ(negative.ReadInt32(), -3);
  EXPECT_EQ(negative.ReadInt64(), -3);
  EXPECT_EQ(Plain(negative.ReadText()), u"-2.500000");

  // The value is 2^32 + 5 and needs 33 bits. The narrow read drops the top bit, while a double
  // still holds 4294967301 exactly.
  const RankingScoreValue wide(static_cast<tl_int64>(0x100000005LL));
  EXPECT_EQ(wide.ReadInt32(), 5);  // the low 32 bits
  EXPECT_EQ(wide.ReadDouble(), 4294967301.0);
  EXPECT_EQ(Plain(wide.ReadText()), u"4294967301");

  const RankingScoreValue small(static_cast<tl_int32>(-7));
  EXPECT_EQ(small.ReadInt64(), -7);
  EXPECT_EQ(Plain(small.ReadText()), u"-7");

  // Twenty digits exceed the largest signed 64-bit integer, 9223372036854775807; cut to sixteen,
  // the number fits.
  const RankingScoreValue digits(Text(u"12345678901234567890"));
  EXPECT_EQ(digits.ReadInt64(), 1234567890123456LL);  // only the first sixteen characters
  // Leading blanks are skipped, the sign is taken, and parsing stops at the x, so the 9 behind it
  // does not count.
  const RankingScoreValue padded(Text(u"  -42x9"));
  EXPECT_EQ(padded.ReadInt32(), -42);
  EXPECT_EQ(RankingScoreValue(Text(u"1.25")).ReadDouble(), 1.25);

  const tl_uint8 bytes[3] = {1, 2, 3};
  const RankingScoreValue binary(bytes, 3);
  // Binary content is not reinterpreted as a number or as characters: it reads as 0 and as empty
  // text.
  EXPECT_EQ(binary.ReadInt32(), 0);
  EXPECT_TRUE(binary.ReadText().empty());
  EXPECT_EQ(RankingScoreValue().ReadInt64(), 0);
  EXPECT_EQ(RankingScoreValue().ReadBinary(nullptr, 0), 0u);
}

TEST(RankingScoreValueTest, BytesOfEachKindAndCopies) {
  tl_uint8 out[16] = {};
  // The return value is the byte count. The lowest byte comes first, so 0x04030201 is stored as 1,
  // 2, 3, 4.
  EXPECT_EQ(RankingScoreValue(static_cast<tl_int32>(0x04030201)).ReadBinary(out, sizeof out), 4u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[3], 4);
  // A null buffer of size 0 only asks how many bytes the value takes.
  EXPECT_EQ(RankingScoreValue(1.0).ReadBinary(nullptr, 0), 8u);
  EXPECT_EQ(RankingScoreValue(Text(u"abc")).ReadBinary(nullptr, 0), 6u);  // no terminator

  const tl_uint8 bytes[10] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  RankingScoreValue binary(bytes, sizeof bytes);
  RankingScoreValue copy;
  copy = binary;
  binary.SetInt32(3);  // the copy owns its own bytes
  ASSERT_EQ(copy.GetKind(), RankingScoreValue::kBinary);
  EXPECT_EQ(copy.ReadBinary(out, sizeof out), 10u);
  EXPECT_EQ(std::memcmp(out, bytes, sizeof bytes), 0);
  // The binary value was copied by assignment, this one goes through the copy constructor. In both
  // cases the source changes afterwards, which a shared buffer would reveal.
  RankingScoreValue text(Text(u"name"));
  RankingScoreValue textCopy(text);
  text.Clear();
  EXPECT_EQ(Plain(textCopy.ReadText()), u"name");
}

// Builds three columns in a fixed order that the cursor tests rely on: an integer of 1000 minus
// the rank, ten bytes, and a number written as text. Rank 4 therefore gives 996 in the first
// column.
RankingScoreInput Row(tl_int32 rank) {
  RankingScoreInput row;
  row.SetName(Text(u"RL_VIEW"));
  row.SetRanks(rank, rank);
  row.AppendValue(RankingScoreValue(static_cast<tl_int64>(1000 - rank)));
  const tl_uint8 detail[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  row.AppendValue(RankingScoreValue(detail, sizeof detail));
  row.AppendValue(RankingScoreValue(Text(u"77")));
  return row;
}

TEST(RankingScoreInputTest, ReadsColumnsThroughTheCursor) {
  RankingScoreInput row = Row(4);
  EXPECT_TRUE(row.HasRank());
  EXPECT_EQ(row.GetSecondaryRank(), 4);
  tl_int64 rating = 0;
  // A successful read also moves the cursor on, so the order of the reads below must match the
  // column order in Row.
  ASSERT_TRUE(row.ReadInt64(&rating));
  EXPECT_EQ(rating, 996);
  tl_uint32 size = 0;
  ASSERT_TRUE(row.ReadBinary(nullptr, 0, &size));  // asks the size, stays
  EXPECT_EQ(size, 10u);
  tl_uint8 part[3] = {};
  // A short buffer is no error: three of the ten bytes are copied and the size reports those
  // three. The cursor still moves on, so the other seven cannot be fetched by a further read.
  ASSERT_TRUE(row.ReadBinary(part, sizeof part, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(part[2], 3);
  tl_int32 number = 0;
  ASSERT_TRUE(row.ReadInt32(&number));  // the text column, parsed
  EXPECT_EQ(number, 77);
  EXPECT_TRUE(row.IsAtEnd());
  EXPECT_FALSE(row.ReadInt32(&number));

  // With three columns the cursor stays between 0 and 3. Skip returns true only when it had to
  // stop at the end: 0 + 10 is cut to 3 and gives true, 1 + 2 lands exactly on 3 and gives false,
  // though both are at the end. Stopping at the front, as 2 - 5 does, gives false too.
  struct SkipCase {
    tl_int32 start;
    tl_int32 count;
    bool result;
    bool atEnd;
  } cases[] = {{2, -5, false, false}, {0, 10, true, true}, {0, 1, false, false}, {1, 2, false, true}};
  for (const SkipCase& c : cases) {
    row.Rewind();
    row.Skip(c.start);
    EXPECT_EQ(row.Skip(c.count), c.result) << c.start << " " << c.count;
    EXPECT_EQ(row.IsAtEnd(), c.atEnd) << c.start << " " << c.count;
  }
  row.Rewind();
  row.Skip(-5);
  ASSERT_TRUE(row.ReadInt64(&rating));  // the cursor stopped at the first column
  EXPECT_EQ(rating, 996);

  // Without columns the start is already the end, and a rank exists only after it was set.
  RankingScoreInput unranked;
  EXPECT_FALSE(unranked.HasRank());
  EXPECT_TRUE(unranked.IsAtEnd());
}

TEST(RankingScoreInputTest, CollectionNamesAndCopies) {
  // With neither a name of its own nor a row to borrow one from, the collection returns an empty
  // text that is still marked as UTF-16.
  RankingScoreInputCollection empty;
  EXPECT_TRUE(empty.GetName().empty());
  EXPECT_EQ(empty.GetName().GetEncoding(), kTLTextEncodingUtf16);

  RankingScoreInputCollection rows;
  ASSERT_TRUE(rows.AppendInput(Row(1)));
  ASSERT_TRUE(rows.AppendInput(Row(2)));
  EXPECT_EQ(Plain(rows.GetName()), u"RL_VIEW");  // the first row's, without its own
  rows.SetName(Text(u"RL_OWN"));
  rows.SetTotal(250);
  // Clearing the source after the copy shows that name, total and rows were all duplicated.
  RankingScoreInputCollection copy(rows);
  rows.Clear();
  EXPECT_EQ(copy.GetCount(), 2u);
  EXPECT_EQ(copy.GetTotal(), 250);
  EXPECT_EQ(Plain(copy.GetName()), u"RL_OWN");
  EXPECT_EQ(copy.GetInput(1)->GetRank(), 2);
  // Indexes start at 0, so 2 lies just past the two rows and yields null instead of a row.
  EXPECT_EQ(copy.GetInput(2), nullptr);
}

TEST(RankingResultTest, EventsOwnTheirRowsAndFillTheResultList) {
  RankingScoreInputCollection rows;
  rows.SetName(Text(u"RL_BOARD"));
  rows.SetTotal(30);
  rows.AppendInput(Row(1));
  rows.AppendInput(Row(2));
  TLWL::WLEvent event(22, rows);
  ASSERT_NE(event.GetScores(), nullptr);
  // The event must have taken its own copy of the rows, or the results below would come out empty.
  rows.Clear();
  TLWL::WLEvent copy(event);
  TLWL::WLEvent assigned(5);
  assigned = event;
  // An event frees its scores, so each copy needs a collection of its own; a shared one would be
  // freed twice.
  EXPECT_NE(copy.GetScores(), event.GetScores());
  EXPECT_NE(assigned.GetScores(), event.GetScores());
  assigned = TLWL::WLEvent(6);  // the old copy is freed
  EXPECT_EQ(assigned.GetScores(), nullptr);

  TLWL::WLRankingResult result;
  EXPECT_EQ(result.GetBoardName().GetEncoding(), kTLTextEncodingUtf16);
  copy.FillRankingResult(result);
  EXPECT_EQ(Plain(result.GetBoardName()), u"RL_BOARD");
  // The count is the total set on the collection, not the number of rows delivered, which is 2.
  EXPECT_EQ(result.GetCount(), 30);
  ASSERT_EQ(result.GetEntries().size(), 2u);
  // The list points into the rows of the event and holds no copies, so the event must outlive the
  // result.
  EXPECT_EQ(result.GetEntries()[0], copy.GetScores()->GetInput(0));
  EXPECT_EQ(result.GetEntries()[1]->GetRank(), 2);

  TLWL::WLRankingResult untouched;
  // An event without scores leaves the result as it was.
  TLWL::WLEvent(21, true, tl_uint32(0)).FillRankingResult(untouched);
  EXPECT_TRUE(untouched.GetEntries().empty());
  EXPECT_EQ(untouched.GetCount(), 0);
}

// A ranking manager that answers at once: reads post their rows, a write asks the
// listener; refused requests are left to the queue.
struct Calls {
  bool refuse = false;
  bool boards = false;
  // Atomic because the middleware's main thread counts it up while the test thread reads it.
  std::atomic<int> updates{0};
  // The board, number, member and context are stored before the answering event is posted, so a
  // test that has waited for that event can read them.
  std::u16string board;
  tl_int32 number = 0;
  TLWL::WLRefHandle member;
  void* context = nullptr;
};
// The factory takes no arguments, so the fake reaches the record of the running test through this
// pointer. It is used without a null check and must be set for as long as the main thread may call
// Update.
Calls* g_calls = nullptr;

class FakeRanking : public TLWLD::RankingManager {
 public:
  bool IsBusy() override { return false; }
  void SetAbort(bool) override {}
  void Update() override { ++g_calls->updates; }
  void SetBoardProperties(const TLSystemProperties&) override { g_calls->boards = true; }
  bool Write(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
             const TLWL::WLVector<tl_int32>& numbers, TLWL::WLRankingListener* listener, void* context) override {
    if (g_calls->refuse) return false;
    Record(board, handles, numbers);
    TLWL::WLVector<TLWL::WLScoreOutput*> outputs;
    // The listener runs before the event is posted, so its context is already recorded when kind
    // 21 arrives.
    if (listener) listener->FillScores(board, context, outputs);
    // The result is true only if a listener was passed, which lets the test see that it got
    // through the queue.
    TLWLD::GetEventManager()->Post(TLWL::WLEvent(21, listener != nullptr, tl_uint32(0)));
    return true;
  }
  bool ReadMember(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                  const TLWL::WLVector<tl_int32>& numbers) override {
    if (g_calls->refuse) return false;
    Record(board, handles, numbers);
    RankingScoreInputCollection rows;
    RankingScoreInput row = Row(12);
    // The first handle comes back as the player of the row, so the test can follow one member from
    // request to answer.
    row.SetPlayer(handles.empty() ? TLWL::WLRefHandle() : handles[0]);
    rows.AppendInput(row);
    TLWLD::GetEventManager()->Post(TLWL::WLEvent(23, rows));
    return true;
  }
  bool ReadRange(const TLString& board, tl_uint64 ranks) override {
    if (g_calls->refuse) return false;
    g_calls->board = Plain(board);
    RankingScoreInputCollection rows;
    rows.SetName(board);
    // Deliberately different from the number of rows, so that the two cannot be confused in a
    // result.
    rows.SetTotal(99);
    // Both ends of the range travel in one 64-bit number, the first rank in the low half and the
    // last, inclusive, in the high half. 0x300000001 gives rows 1, 2 and 3.
    for (tl_uint32 rank = static_cast<tl_uint32>(ranks); rank <= static_cast<tl_uint32>(ranks >> 32); ++rank) {
      rows.AppendInput(Row(static_cast<tl_int32>(rank)));
    }
    TLWLD::GetEventManager()->Post(TLWL::WLEvent(22, rows));
    return true;
  }

 private:
  // Keeps just the first handle and number of each list; -1 marks an empty list of numbers.
  static void Record(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                     const TLWL::WLVector<tl_int32>& numbers) {
    g_calls->board = Plain(board);
    g_calls->member = handles.empty() ? TLWL::WLRefHandle() : handles[0];
    g_calls->number = numbers.empty() ? -1 : numbers[0];
  }
};
// Allocates on the middleware heap with the alignment of the class. The tests keep no pointer to
// the object and see it only through g_calls.
TLWLD::RankingManager* MakeFakeRanking() {
  return new (alignof(FakeRanking), TLWLD::GetMiddlewareHeap()) FakeRanking();
}

class Filler : public TLWL::WLRankingListener {
 public:
  void FillScores(const TLString& view, void* context, const TLWL::WLVector<TLWL::WLScoreOutput*>&) override {
    g_calls->board = Plain(view);
    g_calls->context = context;
  }
};

class RankingEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    XLiveLocalReset();
    g_calls = &calls_;
    // Ranking is on when the title has a signature; nothing of the middleware runs yet.
    TLWLD::TitleValues title = TLWLD::GetDefaultTitleValues();
    title.titleSignature = "00112233";
    TLWLD::SetTitleValues(title);
    // The configuration is dropped after the title values change, so that one built from the
    // earlier values is not kept.
    TLWLD::DestroyConfiguration();
    TLWLD::SetRankingManagerFactory(&MakeFakeRanking);
    log_ = std::make_unique<wltest::EventLog>();
  }
  void TearDown() override {
    // The main thread has to stop first: its Update calls go through g_calls, which is cleared at
    // the end.
    TLWL::WLStopMainThread();
    log_.reset();
    TLWLD::SetRankingManagerFactory(nullptr);
    TLWLD::SetTitleValues(TLWLD::GetDefaultTitleValues());
    TLWLD::DestroyConfiguration();
    g_calls = nullptr;
  }
  // The copies of the delivered events of the kind.
  std::vector<TLWL::WLEvent> EventsOf(tl_int32 kind) {
    // ASSERT macros need a function that returns void, so a timeout is only noted here; the size
    // check in the caller then ends the test.
    EXPECT_TRUE(log_->WaitFor(kind)) << kind;
    std::vector<TLWL::WLEvent> found;
    for (const TLWL::WLEvent& event : log_->Events()) {
      if (event.GetKind() == kind) found.push_back(event);
    }
    return found;
  }
  Calls calls_;
  std::unique_ptr<wltest::EventLog> log_;
};

TEST_F(RankingEntryTest, NothingIsQueuedBeforeTheMainThreadStarts) {
  TLWL::WLRankingTarget target;
  Filler filler;
  EXPECT_FALSE(TLWL::WLRankingReadMember(Text(u"RM"), target));
  EXPECT_FALSE(TLWL::WLRankingReadRange(Text(u"RL"), 1, 10));
  EXPECT_FALSE(TLWL::WLRankingWrite(Text(u"WD"), target, &filler, &filler));
  // A refusal at the entry shows only in the return value. No failure event follows, unlike for a
  // request refused after it was queued.
  EXPECT_TRUE(log_->Drain().empty());
}

TEST_F(RankingEntryTest, ReadsAndWritesReachTheRankingManagerAndAnswerWithEvents) {
  TLSystemProperties boards(TLGetDefaultHeap());
  // Board properties reach the manager directly, even before the main thread runs.
  TLWL::WLRankingAddBoard(boards);
  EXPECT_TRUE(calls_.boards);
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));

  ASSERT_TRUE(TLWL::WLRankingReadRange(Text(u"RL_RANKING"), 1, 3));
  std::vector<TLWL::WLEvent> ranges = EventsOf(22);
  ASSERT_EQ(ranges.size(), 1u);
  TLWL::WLRankingResult result;
  ranges[0].FillRankingResult(result);
  EXPECT_EQ(Plain(result.GetBoardName()), u"RL_RANKING");
  EXPECT_EQ(result.GetCount(), 99);
  ASSERT_EQ(result.GetEntries().size(), 3u);
  EXPECT_EQ(result.GetEntries()[2]->GetRank(), 3);

  TLWL::WLRankingTarget target;
  target.member = TLWL::WLRefHandle::ConstructFromObject(wltest::NewFakePlayerData(3));
  target.value = 2;
  ASSERT_TRUE(TLWL::WLRankingReadMember(Text(u"RM_RANKING"), target));
  std::vector<TLWL::WLEvent> members = EventsOf(23);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(calls_.number, 2);
  // The handles are separate objects, so the comparison is between the objects they refer to.
  EXPECT_EQ(calls_.member.GetReferent(), target.member.GetReferent());
  EXPECT_EQ(members[0].GetScores()->GetInput(0)->GetPlayer().GetReferent(), target.member.GetReferent());

  Filler filler;
  // Just the address matters: it must come back unchanged through queue, manager and listener.
  int context = 0;
  ASSERT_TRUE(TLWL::WLRankingWrite(Text(u"WD_RANKING"), target, &filler, &context));
  std::vector<TLWL::WLEvent> writes = EventsOf(21);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_TRUE(writes[0].GetResult());
  EXPECT_EQ(calls_.board, u"WD_RANKING");
  EXPECT_EQ(calls_.context, &context);
  EXPECT_GT(calls_.updates.load(), 0);  // the main thread runs the ranking manager's update
}

TEST_F(RankingEntryTest, ARefusedRequestAnswersWithItsFailureEvent) {
  ASSERT_TRUE(TLWL::WLStartMainThread(true, true));
  // Set before the first request is queued, so the manager turns down all three.
  calls_.refuse = true;
  TLWL::WLRankingTarget target;
  Filler filler;
  // The calls still return true, because that only says the queue took the request; the refusal
  // comes later, as an event.
  ASSERT_TRUE(TLWL::WLRankingReadRange(Text(u"RL"), 1, 10));
  ASSERT_TRUE(TLWL::WLRankingReadMember(Text(u"RM"), target));
  ASSERT_TRUE(TLWL::WLRankingWrite(Text(u"WD"), target, &filler, nullptr));
  for (tl_int32 kind : {22, 23, 21}) {
    std::vector<TLWL::WLEvent> events = EventsOf(kind);
    ASSERT_EQ(events.size(), 1u) << kind;
    EXPECT_FALSE(events[0].GetResult()) << kind;
    // A failure carries no rows, so code that handles these events must check for null before it
    // reads them.
    EXPECT_EQ(events[0].GetScores(), nullptr) << kind;
  }
}

}  // namespace wl_ranking_test
