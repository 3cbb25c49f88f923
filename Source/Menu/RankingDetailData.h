// The detail records of the ranking dialogs: one ranked player's data as the dialogs
// show it (the name in 16 narrow bytes and the rest of the record, whose layout belongs
// to the ranking code), cleared at construction and copied whole. Three records live for
// the whole run, one per board (revenge, the second board, coliseum), made before the
// program entry in that order with the current board key and value, and destroyed at exit
// in the reverse order.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

class RankingDetailData {
 public:
  static constexpr tl_int32 kNameBytes = 16;
  static constexpr tl_int32 kRecordBytes = 0x400;
  // Who sees each record made and destroyed (kind 0 revenge, 1 second board, 2 coliseum):
  // for tests.
  typedef void (*LifeObserver)(tl_int32 kind, bool made);
  static void SetLifeObserver(LifeObserver observer);

  RankingDetailData() = default;
  RankingDetailData(const RankingDetailData&) = default;
  RankingDetailData& operator=(const RankingDetailData&) = default;
  virtual ~RankingDetailData() {}

  // A downloaded detail record: its 864 bytes go into the record, the rest of which is
  // left as it was. Its first 32-bit word (little-endian) is the detail's state.
  static constexpr tl_int32 kDetailBytes = 864;
  static constexpr tl_int32 kReadyState = 2;
  virtual void SetDetail(const tl_uint8* detail);
  tl_int32 GetDetailState() const {
    return static_cast<tl_int32>(record[0] | record[1] << 8 | record[2] << 16 | static_cast<tl_uint32>(record[3]) << 24);
  }

  char name[kNameBytes] = {};
  tl_uint8 record[kRecordBytes] = {};

 protected:
  static void Notify(tl_int32 kind, bool made);
};

class RankingDetailDataRevenge : public RankingDetailData {
 public:
  RankingDetailDataRevenge() { Notify(0, true); }
  RankingDetailDataRevenge(const RankingDetailDataRevenge&) = default;
  RankingDetailDataRevenge& operator=(const RankingDetailDataRevenge&) = default;
  ~RankingDetailDataRevenge() override { Notify(0, false); }
};
class RankingDetailDataZuvaze : public RankingDetailData {
 public:
  RankingDetailDataZuvaze() { Notify(1, true); }
  RankingDetailDataZuvaze(const RankingDetailDataZuvaze&) = default;
  RankingDetailDataZuvaze& operator=(const RankingDetailDataZuvaze&) = default;
  ~RankingDetailDataZuvaze() override { Notify(1, false); }
};
class RankingDetailDataColiseum : public RankingDetailData {
 public:
  RankingDetailDataColiseum() { Notify(2, true); }
  RankingDetailDataColiseum(const RankingDetailDataColiseum&) = default;
  RankingDetailDataColiseum& operator=(const RankingDetailDataColiseum&) = default;
  ~RankingDetailDataColiseum() override { Notify(2, false); }
};

// The three boards' records with the board key: made in board order, destroyed in the
// reverse order.
struct RankingDetailStatics {
  RankingDetailDataRevenge revenge;
  RankingDetailDataZuvaze zuvaze;
  RankingDetailDataColiseum coliseum;
  tl_uint8 key[16] = {};
  tl_uint32 value = 0;
  tl_uint32 more[2] = {};
  tl_uint8 bytes[13] = {};

  void SetKey(const tl_uint8 (&newKey)[16], tl_uint32 newValue);
};

// The run's records (made by a static initialiser before the program entry).
RankingDetailStatics& GetRankingDetailStatics();

// A player name of 16 narrow bytes in the game's narrow encoding as wide text: all 16
// bytes when the last is not zero, else up to the terminator.
TLString RankingPlayerName(const char (&bytes)[RankingDetailData::kNameBytes]);

}  // namespace NS_ZARN
