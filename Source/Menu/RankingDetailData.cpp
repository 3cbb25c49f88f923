/*
 * Fills the ranking records with downloaded details and the board key, reports the board records'
 * creation and destruction to an optional observer, and turns fixed-size player names into wide
 * text.
 */
#include "Source/Menu/RankingDetailData.h"

#include <cstring>

namespace NS_ZARN {

namespace {

// Null from constant initialisation, so Notify can test it even while the records below are being
// constructed.
RankingDetailData::LifeObserver g_observer = nullptr;

// Made before the program entry, destroyed at exit.
RankingDetailStatics g_statics;

}  // namespace

void RankingDetailData::SetLifeObserver(LifeObserver observer) { g_observer = observer; }

void RankingDetailData::Notify(tl_int32 kind, bool made) {
  if (g_observer) g_observer(kind, made);
}

void RankingDetailStatics::SetKey(const tl_uint8 (&newKey)[16], tl_uint32 newValue) {
  std::memcpy(key, newKey, sizeof key);
  value = newValue;
}

RankingDetailStatics& GetRankingDetailStatics() { return g_statics; }

void RankingDetailData::SetDetail(const tl_uint8* detail) {
  static_assert(kDetailBytes <= kRecordBytes, "the detail must fit the record");
  if (detail) std::memcpy(record, detail, kDetailBytes);
}

TLString RankingPlayerName(const char (&bytes)[RankingDetailData::kNameBytes]) {
  tl_size length = RankingDetailData::kNameBytes;
  // A full 16-byte name has no terminator, so the length is passed explicitly.
  if (bytes[RankingDetailData::kNameBytes - 1] == 0) {
    length = 0;
    while (length < RankingDetailData::kNameBytes && bytes[length]) ++length;
  }
  TLString name;
  name.InsertNarrow(0, bytes, length, kTLTextEncodingNative);
  return name;
}

}  // namespace NS_ZARN
