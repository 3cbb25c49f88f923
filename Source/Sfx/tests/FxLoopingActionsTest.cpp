/*
 * Checks FxChooseLoopEntry, which takes a prepared action record and the state of the current
 * entry and says whether the looping rules apply and which entry comes next. A table drives the
 * first test: RecordFor turns each row into a record, the row's other values fill an FxLoopInputs,
 * and the returned choice is compared with the row. Two more tests cover records that must be
 * turned away, the entry an id loops in, and a record whose rounds are not counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "Source/Sfx/FxLoopingActions.h"

namespace fx_looping_actions_test {

using namespace NS_ZARN;

// The prepared record of a looping action as the loader makes it, with fixed limits:
//   2020/2024: end age 5 s, count 1, period 0.5 s
//   2023:      end age 8 s (to entry 4), turn age 5 s (to entry 2), count 1, period 0.5 s
//   2101:      end age 5 s
// and the two release flags given. The other kinds keep their limits in the arguments.
QFX::FXActionDataGame RecordFor(tl_int32 id, bool flag1, bool flag2, tl_int32 count = 1) {
  QFX::FXActionDataGame r;
  r.id = id;
  r.flags[0] = flag1 ? 1 : 0;
  r.flags[1] = flag2 ? 1 : 0;
  // The slots of times depend on the kind: the period sits in times[1] for kind 3 but in times[2]
  // for kind 2, where times[1] is the turn age. A value in the wrong slot would be read as another
  // limit.
  switch (id) {
    case 2020:
    case 2024:
      r.kind = 3;
      r.times[0] = 5.0f;
      r.integer = count;
      r.times[1] = 0.5f;
      break;
    case 2023:
      r.kind = 2;
      r.times[0] = 8.0f;
      r.times[1] = 5.0f;
      r.integer = count;
      r.times[2] = 0.5f;
      break;
    case 2031:
    case 2035:
      // No times are set for kinds 4, 5 and 7, so the limits of their cases have to come from
      // Case::args.
      r.kind = 4;
      break;
    case 2032:
    case 2034:
      r.kind = 5;
      break;
    case 2101:
      r.kind = 6;
      r.times[0] = 5.0f;
      break;
    case 2102:
      r.kind = 7;
      break;
    default:
      break;
  }
  return r;
}

struct Case {
  const char* what;
  tl_int32 id;
  bool flag1, flag2;
  tl_int32 current;
  // Both are in seconds: age is held against the end and turn ages, inEntry against the period.
  // With inEntry at 0.2 a round of 0.5 s is still running.
  tl_float32 age, inEntry;
  bool released, continues;
  // The arguments: the count left, the period (ms), the turn age (ms), the end age (ms).
  std::vector<tl_int32> args;
  // False when the current entry is not the one the action loops in; next is then -1 as well.
  bool applies;
  // The entry to go to, or -1 to stay. The current entry's own number means that it starts again
  // for another round.
  tl_int32 next;
};

// Arguments of the millisecond kinds: 3 rounds left, a 500 ms period, entry 1 at 5000 ms
// (2031/2032), entry 4 at 8000 ms (2032); 2102 ends its loop at arg 0 = 5000 ms.
const std::vector<tl_int32> kMsArgs = {3, 500, 5000, 8000};
// For the kinds that keep their limits in the record. The zeros must not be taken for a period or
// an age of 0 ms.
const std::vector<tl_int32> kLeft = {3, 0, 0, 0};

// The rows also fix the order of the rules. Age goes before a release and before the continue
// flag: 2024 released with flag 2 at 9.0 s gives 1, not 4. A used-up count gives 4 even at 0.2 s,
// inside the 0.5 s round. For 2031 the time is rounded to whole milliseconds first, so 0.4994 s is
// 499 and stays, while 0.4995 s is 500 and ends the round. A limit counts as reached when the time
// equals it, as with age 5.0 against 5 s.
const Case kCases[] = {
    // 2020 and 2024 loop in entry 2.
    {"2020 before its loop", 2020, false, false, 0, 0.1f, 0.1f, false, true, kLeft, false, -1},
    {"2020 in another entry", 2020, false, false, 1, 6.0f, 1.0f, true, false, kLeft, false, -1},
    {"2020 inside a round", 2020, false, false, 2, 1.2f, 0.2f, false, true, kLeft, true, -1},
    {"2020 a round done", 2020, false, false, 2, 1.5f, 0.5f, false, true, kLeft, true, 2},
    {"2020 past its end age", 2020, false, false, 2, 5.0f, 0.1f, false, true, kLeft, true, 1},
    {"2020 released, flag 1", 2020, true, false, 2, 1.2f, 0.2f, true, true, kLeft, true, 1},
    {"2020 released, flag 2", 2020, false, true, 2, 1.2f, 0.2f, true, true, kLeft, true, 4},
    {"2020 released, no flag", 2020, false, false, 2, 1.2f, 0.2f, true, true, kLeft, true, -1},
    {"2020 flag without release", 2020, true, true, 2, 1.2f, 0.2f, false, true, kLeft, true, -1},
    {"2020 no longer continuing", 2020, false, false, 2, 1.2f, 0.2f, false, false, kLeft, true, 4},
    {"2020 not continuing past its age", 2020, false, false, 2, 6.0f, 0.2f, false, false, kLeft, true, 1},
    {"2020 no rounds left", 2020, false, false, 2, 1.2f, 0.2f, false, true, {0, 0, 0, 0}, true, 4},
    {"2024 a round done", 2024, false, false, 2, 1.5f, 0.6f, false, true, kLeft, true, 2},
    {"2024 released, flag 2, past its age", 2024, false, true, 2, 9.0f, 0.2f, true, true, kLeft, true, 1},
    // 2023 loops in entry 1.
    {"2023 before its loop", 2023, false, false, 0, 0.1f, 0.1f, false, true, kLeft, false, -1},
    {"2023 inside a round", 2023, false, false, 1, 1.2f, 0.2f, false, true, kLeft, true, -1},
    {"2023 a round done", 2023, false, false, 1, 1.5f, 0.5f, false, true, kLeft, true, 1},
    {"2023 past its turn age", 2023, false, false, 1, 5.0f, 0.2f, false, true, kLeft, true, 2},
    {"2023 released, flag 1", 2023, true, false, 1, 1.2f, 0.2f, true, true, kLeft, true, 2},
    {"2023 released, flag 2", 2023, false, true, 1, 1.2f, 0.2f, true, true, kLeft, true, 4},
    {"2023 no rounds left", 2023, false, false, 1, 1.2f, 0.2f, false, true, {0, 0, 0, 0}, true, 4},
    {"2023 ignores the continue flag", 2023, false, false, 1, 1.2f, 0.2f, false, false, kLeft, true, -1},
    // 2031 and 2035 loop in entry 2, by their arguments in milliseconds.
    {"2031 before its loop", 2031, false, false, 0, 0.1f, 0.1f, false, true, kMsArgs, false, -1},
    {"2031 inside a round", 2031, false, false, 2, 1.2f, 0.4994f, false, true, kMsArgs, true, -1},
    {"2031 a round done (rounded)", 2031, false, false, 2, 1.2f, 0.4995f, false, true, kMsArgs, true, 2},
    {"2031 past its age", 2031, false, false, 2, 5.0f, 0.1f, false, true, kMsArgs, true, 1},
    {"2031 released, flag 1", 2031, true, false, 2, 1.2f, 0.1f, true, true, kMsArgs, true, 1},
    {"2031 released, flag 2", 2031, false, true, 2, 1.2f, 0.1f, true, true, kMsArgs, true, 4},
    {"2031 no longer continuing", 2035, false, false, 2, 1.2f, 0.1f, false, false, kMsArgs, true, 4},
    {"2035 no rounds left", 2035, false, false, 2, 1.2f, 0.1f, false, true, {0, 500, 5000, 0}, true, 4},
    {"2035 a negative age limit never holds", 2035, false, false, 2, 99.0f, 0.1f, false, true, {3, 500, -1, 0}, true,
     -1},
    // 2032 and 2034 loop in entry 1.
    {"2032 before its loop", 2032, false, false, 0, 0.1f, 0.1f, false, true, kMsArgs, false, -1},
    {"2032 inside a round", 2032, false, false, 1, 1.2f, 0.2f, false, true, kMsArgs, true, -1},
    {"2032 a round done", 2032, false, false, 1, 1.2f, 0.5f, false, true, kMsArgs, true, 1},
    {"2032 past its turn age", 2032, false, false, 1, 5.0f, 0.1f, false, true, kMsArgs, true, 2},
    {"2034 past its end age (turn age unset)", 2034, false, false, 1, 8.0f, 0.1f, false, true, {3, 500, -1, 8000},
     true, 4},
    {"2034 released, flag 1", 2034, true, false, 1, 1.2f, 0.1f, true, true, kMsArgs, true, 2},
    {"2034 released, flag 2", 2034, false, true, 1, 1.2f, 0.1f, true, true, kMsArgs, true, 4},
    {"2034 ignores the continue flag", 2034, false, false, 1, 1.2f, 0.1f, false, false, kMsArgs, true, -1},
    // 2101 and 2102 hold in entry 2 until their age or a release.
    {"2101 before its loop", 2101, false, false, 0, 0.1f, 0.1f, false, true, kLeft, false, -1},
    {"2101 inside", 2101, false, false, 2, 4.9f, 4.0f, false, false, kLeft, true, -1},
    {"2101 past its age", 2101, false, false, 2, 5.0f, 4.0f, false, true, kLeft, true, 1},
    {"2101 released, flag 1", 2101, true, false, 2, 1.0f, 1.0f, true, true, kLeft, true, 1},
    {"2101 released without the flag", 2101, false, true, 2, 1.0f, 1.0f, true, true, kLeft, true, -1},
    {"2102 before its loop", 2102, false, false, 1, 9.0f, 0.1f, false, true, {5000, 0, 0, 0}, false, -1},
    {"2102 inside", 2102, false, false, 2, 4.9f, 4.0f, false, true, {5000, 0, 0, 0}, true, -1},
    {"2102 past its age", 2102, false, false, 2, 5.0f, 4.0f, false, true, {5000, 0, 0, 0}, true, 1},
    {"2102 released, flag 1", 2102, true, false, 2, 1.0f, 1.0f, true, true, {5000, 0, 0, 0}, true, 1},
    {"2102 a negative limit never holds", 2102, false, false, 2, 99.0f, 1.0f, false, true, {-5, 0, 0, 0}, true, -1},
};

TEST(FxLoopingActions, EachKindChoosesItsEntryByAgeReleaseAndContinue) {
  for (const Case& c : kCases) {
    const QFX::FXActionDataGame record = RecordFor(c.id, c.flag1, c.flag2);
    FxLoopInputs in;
    in.currentEntry = c.current;
    in.age = c.age;
    in.inEntry = c.inEntry;
    in.released = c.released;
    in.continues = c.continues;
    // Stops at the four arguments of the inputs and at the row's own length, so a shorter row
    // leaves the rest at their defaults.
    for (std::size_t k = 0; k < 4 && k < c.args.size(); ++k) in.args[k] = c.args[k];
    const FxLoopChoice choice = FxChooseLoopEntry(&record, in);
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which row it was.
    EXPECT_EQ(c.applies, choice.applies) << c.what;
    EXPECT_EQ(c.next, choice.next) << c.what;
  }
}

TEST(FxLoopingActions, RecordsOfOtherActionsOrOfTheWrongKindAreNotApplied) {
  FxLoopInputs in;
  in.currentEntry = 2;
  // Far past the 5 s end age, so a record accepted by mistake would have an entry to choose.
  in.age = 100.0f;
  in.continues = false;
  EXPECT_FALSE(FxChooseLoopEntry(nullptr, in).applies);
  QFX::FXActionDataGame other = RecordFor(2020, false, false);
  other.id = 2025;  // not a looping action
  EXPECT_FALSE(FxChooseLoopEntry(&other, in).applies);
  QFX::FXActionDataGame mismatched = RecordFor(2020, false, false);
  mismatched.kind = 6;  // a 2101 record under a 2020 id reads other fields
  EXPECT_FALSE(FxChooseLoopEntry(&mismatched, in).applies);
  EXPECT_EQ(2, FxLoopEntryOf(2020));
  EXPECT_EQ(1, FxLoopEntryOf(2023));
  EXPECT_EQ(1, FxLoopEntryOf(2034));
  EXPECT_EQ(2, FxLoopEntryOf(2102));
  EXPECT_EQ(-1, FxLoopEntryOf(2117));
}

TEST(FxLoopingActions, ACountOfZeroNeverEndsTheLoopByItsRounds) {
  // The record's count says whether the rounds are counted at all.
  const QFX::FXActionDataGame uncounted = RecordFor(2020, false, false, 0);
  // With a count of 1 in the record, no rounds left leads to entry 4, as in the table. Here age
  // 1.0 s is below the 5 s end and 0.1 s below the 0.5 s period, so the count is the one limit
  // that could end the loop.
  FxLoopInputs in;
  in.currentEntry = 2;
  in.age = 1.0f;
  in.inEntry = 0.1f;
  in.args[0] = 0;
  const FxLoopChoice choice = FxChooseLoopEntry(&uncounted, in);
  EXPECT_TRUE(choice.applies);
  EXPECT_EQ(-1, choice.next);
}

}  // namespace fx_looping_actions_test
