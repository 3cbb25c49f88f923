/*
 * Checks the lifetime order of the ranking records through a global log fed by an observer, then
 * whole-record copying and the conversion of fixed 16-byte player names to wide text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/Menu/RankingDetailData.h"

namespace NS_ZARN {
namespace {

std::vector<int> g_log;
// Adding 1 gives kind 0 a sign too: making it logs 1 and destroying it logs -1.
void Record(tl_int32 kind, bool made) { g_log.push_back(made ? kind + 1 : -(kind + 1)); }

TEST(RankingDetailData, TheThreeRecordsAreMadeInBoardOrderAndDestroyedInReverse) {
  g_log.clear();
  RankingDetailData::SetLifeObserver(&Record);
  {
    // The inner block ends the records' life while the observer is still set, so their destruction
    // is logged before the comparison.
    RankingDetailStatics statics;
    EXPECT_EQ(0, statics.revenge.name[0]);
    EXPECT_EQ(0u, statics.value);
    const tl_uint8 key[16] = {1, 2, 3};
    statics.SetKey(key, 77);
    EXPECT_EQ(3, statics.key[2]);
    EXPECT_EQ(77u, statics.value);
  }
  // Detached so that records made by later tests no longer reach the log.
  RankingDetailData::SetLifeObserver(nullptr);
  EXPECT_EQ((std::vector<int>{1, 2, 3, -3, -2, -1}), g_log);
  // The run's own records exist before the tests start.
  EXPECT_EQ(0, GetRankingDetailStatics().coliseum.record[0]);
}

TEST(RankingDetailData, ARecordIsCopiedWhole) {
  RankingDetailDataColiseum a;
  a.name[0] = 'x';
  a.record[RankingDetailData::kRecordBytes - 1] = 9;
  RankingDetailDataColiseum b(a);
  EXPECT_EQ('x', b.name[0]);
  EXPECT_EQ(9, b.record[RankingDetailData::kRecordBytes - 1]);
}

TEST(RankingDetailData, APlayerNameTakesAllSixteenBytesOnlyWithoutATerminator) {
  const char full[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
  EXPECT_EQ(std::u16string(u"ABCDEFGHIJKLMNOP"), RankingPlayerName(full).c_str());
  // The z after the zero byte must not appear in the result.
  const char shortName[16] = {'A', 'b', 0, 'z'};
  EXPECT_EQ(std::u16string(u"Ab"), RankingPlayerName(shortName).c_str());
  const char empty[16] = {};
  EXPECT_EQ(std::u16string(u""), RankingPlayerName(empty).c_str());
  // Shift-JIS bytes become their wide characters.
  const char kana[16] = {'\x82', '\xA0', 0};
  EXPECT_EQ(std::u16string(u"\u3042"), RankingPlayerName(kana).c_str());
}

}  // namespace
}  // namespace NS_ZARN
