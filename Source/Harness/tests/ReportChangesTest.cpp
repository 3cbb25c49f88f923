#include "Source/Harness/ReportChanges.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace NS_ZARN {
namespace {

// The array the changes write, on its own.
template <class Changes>
std::string Written(const Changes& changes) {
  ReportWriter out;
  changes.Write(out, "rows");
  return out.Finish();
}

TEST(ReportChangesTest, KeepsARowOnlyWhenItDiffersFromTheOneSeenBefore) {
  struct Case {
    const char* name;
    bool fromBefore;
    std::vector<std::array<int, 2>> seen;  // one a frame, from frame 1
    std::size_t limit;
    const char* written;
  };
  const Case cases[] = {
      {"the first row is kept", false, {{0, 0}, {0, 0}, {1, 0}}, 256, "{\"rows\":[[1,0,0],[3,1,0]]}\n"},
      {"a first row like the one before is not", true, {{0, 0}, {0, 0}, {1, 0}}, 256, "{\"rows\":[[3,1,0]]}\n"},
      {"a change back is kept", false, {{5, 6}, {5, 7}, {5, 6}}, 256, "{\"rows\":[[1,5,6],[2,5,7],[3,5,6]]}\n"},
      {"no more than the limit", false, {{1, 0}, {2, 0}, {3, 0}}, 2, "{\"rows\":[[1,1,0],[2,2,0]]}\n"},
      // Past the limit the rows go on being seen: a row like the last one seen is no change.
      {"the limit keeps the row seen", false, {{1, 0}, {2, 0}, {2, 0}}, 1, "{\"rows\":[[1,1,0]]}\n"},
  };
  for (const Case& c : cases) {
    ReportChanges<int, 2> changes = c.fromBefore ? ReportChanges<int, 2>(c.limit, {0, 0}) : ReportChanges<int, 2>(c.limit);
    long frame = 0;
    for (const auto& row : c.seen) changes.Note(++frame, row);
    EXPECT_EQ(c.written, Written(changes)) << c.name;
  }
}

TEST(ReportChangesTest, WritesWholeNumbersAsIntegersAndOthersAsNumbers) {
  ReportChanges<long long, 1> counts;
  EXPECT_TRUE(counts.Note(4, {5000000000LL}));
  EXPECT_FALSE(counts.Note(5, {5000000000LL}));
  EXPECT_EQ("{\"rows\":[[4,5000000000]]}\n", Written(counts));
  ReportChanges<double, 1> weights(8, {-1.0});
  EXPECT_FALSE(weights.Note(1, {-1.0}));
  EXPECT_TRUE(weights.Note(2, {12.5}));
  EXPECT_EQ("{\"rows\":[[2,12.5]]}\n", Written(weights));
}

TEST(ReportChangesTest, MenuStateTracksKeepEachStatesChangesApart) {
  static const tl_int32 kStates[] = {3, 7};
  ReportMenuStateTracks tracks(kStates, 2, 2);
  MenuMan menu(nullptr);
  tracks.Observe(1, &menu);  // both still 0: nothing kept
  menu.SetState(3, 4);
  tracks.Observe(2, &menu);
  menu.SetState(7, -1);
  tracks.Observe(3, &menu);
  tracks.Observe(4, &menu);  // no change
  // Without the menu manager every state reads 0.
  tracks.Observe(5, nullptr);
  // State 3 has its two changes; a third is not kept.
  menu.SetState(3, 9);
  tracks.Observe(6, &menu);
  ReportWriter out;
  tracks.Write(out, "changes");
  EXPECT_EQ("{\"changes\":{\"3\":[[2,4],[5,0]],\"7\":[[3,-1],[5,0]]}}\n", out.Finish());
  EXPECT_EQ("{\"rows\":[[3,-1],[5,0]]}\n", Written(tracks.Changes(1)));
  const ReportMenuStateTracks::Track& first = tracks.Changes(0);
  ASSERT_EQ(2u, first.Count());
  EXPECT_EQ(5, first.FrameAt(1));
  EXPECT_EQ(0, first.RowAt(1)[0]);
}

}  // namespace
}  // namespace NS_ZARN
