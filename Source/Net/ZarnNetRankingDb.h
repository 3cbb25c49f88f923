// The ranking database (database 13): the online layer's door to the leaderboards. It
// owns the board manager and the bounty-game records, updates them each frame, carries
// the bounty states between the two players of a bounty game (packet kind 0: the state
// as a 32-bit little-endian word), passes the middleware's ranking events to the board
// manager and gives the menus and scripts ready-made 80-byte rows. It saves nothing.
// Main thread only.
#pragma once

#include <mutex>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Net/RankingBoardMan.h"
#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

// One row of a board as the menus read it (80 bytes, little-endian).
struct RankingRowRecord {
  static constexpr tl_uint32 kSize = 80;
  static constexpr tl_uint32 kScriptSize = 90;
  tl_int32 first = 0;
  tl_int32 second = 0;
  tl_int16 extra = 0;
  tl_int16 flags = 0;  // bit 0 the row exists, bit 1 its detail is usable
  tl_wchar idText[17] = {};
  tl_wchar idTextAgain[17] = {};
  // The script form's additions: bit 0 the detail was asked (state 7 or 8), bit 1 it came
  // (state 7), and two values of the detail record.
  tl_uint16 detailFlags = 0;
  tl_int32 detailValues[2] = {};

  void Write(tl_uint8 (&out)[kSize]) const;
  bool Read(const tl_uint8* bytes, tl_size size);
  void WriteScript(tl_uint8 (&out)[kScriptSize]) const;
  bool ReadScript(const tl_uint8* bytes, tl_size size);
};

// The local player as the detail records and uploads need it (filled from the save data).
struct RankingPlayerSource {
  tl_wchar name[16] = {};  // the online name, all 16 characters when it is that long
  tl_int32 soulLevel = 1;
  tl_int32 bountyPoints = 0;
  tl_int32 zuvazePoints = 0;
};

// The 864-byte detail records of the three boards: record version 2 at offset 0, the
// detail kind (0 bounty, 1 Zuvaze, 2 arena) at 4, soul level at 8, the board's points at
// 12 and the 16-character name at 160 (UTF-16, no terminator); the rest zero.
tl_int32 ReadRevengeDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]);
tl_int32 ReadZuvazeDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]);
tl_int32 ReadColiseumDetail(const RankingPlayerSource& player, tl_uint8 (&out)[kRankingDetailBytes]);
// A detail record read back field by field; false (nothing changed) unless it is exactly
// one record of version 2 and a known kind.
struct RankingDetailFields {
  tl_int32 kind = 0;
  tl_int32 soulLevel = 0;
  tl_int32 points = 0;
  tl_wchar name[17] = {};
};
bool ParseRankingDetail(const tl_uint8* bytes, tl_size size, RankingDetailFields* out);

// A ranking id the database keeps for one frame: seen at the first update after it was
// added, gone at the second.
struct ZarnNetRankingDbItem {
  tl_int32 rankingId = 0;
  bool seen = false;
};

class ZarnNetRankingDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kRevengePacket = 0;

  explicit ZarnNetRankingDb(const RankingBoardServices& services = DefaultRankingBoardServices());
  ~ZarnNetRankingDb() override;

  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override { return HandlePacket(from, packet); }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;

  bool SendRevengeState(const tl_uint8 (&player)[16], tl_int32 state);
  bool SetOwnerResult(const tl_uint8 (&player)[16], bool confirmed, bool normal);

  // Board selection: kind 0-4 (above 4 counts as 5) and type 0-2 (above 2 counts as 3)
  // select type * 5 + kind + 8; kind 5 or type 3 selects 53.
  static tl_int32 SelectBoard(tl_int32 kind, tl_int32 type);
  // count rows from rank start + 1 (start -1: the player's own row), asked for again
  // this frame, as menu rows; the number of rows filled.
  tl_int32 GetBountyRows(tl_int32 start, tl_int32 count, RankingRowRecord* out, tl_int32 capacity, bool detail);
  tl_int32 GetZuvazeRows(tl_int32 start, tl_int32 count, RankingRowRecord* out, tl_int32 capacity, bool detail);
  tl_int32 GetArenaRows(tl_int32 kind, tl_int32 type, tl_int32 start, tl_int32 count, RankingRowRecord* out,
                        tl_int32 capacity, bool detail);
  static void FillRow(const RankingBoardIns& ins, tl_int32 requestedRank, RankingRowRecord& row);
  // A copy of the detail record that came with the row of that rank on the board (a
  // board id as SelectBoard gives, 0 bounty, 1 Zuvaze); false unless it came whole.
  bool CopyRowDetail(tl_int32 board, tl_int32 rank, tl_uint8 (&out)[kRankingDetailBytes]) const;
  // The middleware player of the row's instance, or none.
  TLWL::WLRefHandle GetBountyRowPlayer(tl_int32 rank);

  // The middleware's ranking events (21, 22, 23) go to the board manager. While the
  // middleware runs, the database hears them itself (on the event thread, kept for its
  // next update) and hands the board definitions to the ranking manager once.
  void OnRankingEvent(const TLWL::WLEvent& event) { boards_.OnRankingEvent(event); }
  // Queues the player's bounty score with its detail record (kinds 4 and 5).
  bool UploadBountyScore(const RankingPlayerSource& player);
  // The Zuvaze points with the Zuvaze record (kinds 6 and 7).
  bool UploadZuvazeScore(const RankingPlayerSource& player);
  // The arena category's scores from the event flags with the arena record.
  bool UploadArenaScore(tl_int32 category, const RankingPlayerSource& player);

  // The ranking ids of this frame.
  bool AddItem(tl_int32 rankingId);
  bool HasItem(tl_int32 rankingId) const;
  tl_int32 GetItemCount() const { return items_.Count(); }

  // "ランキング DB" under the online manager's page: the dummy-bounty switch, the board
  // manager's page and the bounty manager's page.
  void BuildDebugPage(DbgMenuNode* root) override;
  // While set the bounty rows answer as read, with dummy rows (nothing is asked).
  bool dummyBountyRows = false;
  // The player the debug page's uploads send (the last one given to an upload).
  RankingPlayerSource debugPlayer;

  RankingBoardMan& Boards() { return boards_; }
  // Off for tests that hand the events over themselves.
  bool listenToMiddleware = true;
  RevengeRankingMan& Revenge() { return revenge_; }

 private:
  tl_int32 Rows(tl_int32 kind, tl_int32 ownKind, tl_int32 start, tl_int32 count, RankingRowRecord* out,
                tl_int32 capacity, bool detail);
  static bool IsAttachedPeer(const ZarnNetDbIf& face, const tl_uint8 (&player)[16]);
  // On the middleware's event thread: keeps copies of the ranking events for Update.
  static bool OnMiddlewareEvent(const TLWL::WLEvent* event, void* user);
  void ListenToMiddleware();

  friend struct RankingDbDebugPage;
  RankingBoardMan boards_;
  RevengeRankingMan revenge_;
  ZarnNetPtrList items_;
  // The debug page's standing read requests: bounty, Zuvaze (ranks 1 to 10 each frame).
  bool debugReads_[2] = {};
  tl_int32 debugReadMonth_ = 0;
  bool listening_ = false;
  bool boardsRegistered_ = false;
  std::mutex inboxLock_;
  std::vector<TLWL::WLEvent> inbox_;
};

}  // namespace NS_ZARN
