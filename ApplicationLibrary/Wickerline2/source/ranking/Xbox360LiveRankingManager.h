// The ranking manager of the online platform: writes scores, reads the rows of given
// players and reads a range of ranks on the platform's leaderboards, one request at a
// time on its worker thread "Wickerline Ranking". Each request posts its answer as a
// middleware event: 21 after a write, 22 after a read by rank (with the rows), 23 after a
// read by players (with the rows); result 0 when it failed. A write asks the game's
// ranking listener to fill the scores just before they are sent.
//
// What a leaderboard is made of comes from the game's board definitions
// (SetBoardProperties): "Live.View.<view>.Board" names the boards of a view,
// "Live.Board.<board>.ID" their platform view ids and "Live.Board.<board>.Column" their
// columns ("I32", "I64", "F64", "STR", "BIN" or platform property ids, decimal or "0x"
// hexadecimal), split at commas and blanks. The first column is the rating; "BIN" is the
// attachment kept in the platform's storage beside the player's entry.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/RankingScore.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"

namespace TLWLD {

// The board definitions, behind their own lock.
class RankingBoardTable {
 public:
  // The pseudo column ids of the column type names.
  static constexpr tl_uint32 kColumnI32 = 0xF0000001u;
  static constexpr tl_uint32 kColumnI64 = 0xF0000002u;
  static constexpr tl_uint32 kColumnF64 = 0xF0000003u;
  static constexpr tl_uint32 kColumnText = 0xF0000004u;
  static constexpr tl_uint32 kColumnBinary = 0xF0000005u;

  explicit RankingBoardTable(const tl_wchar* prefix);
  RankingBoardTable(const RankingBoardTable&) = delete;
  RankingBoardTable& operator=(const RankingBoardTable&) = delete;
  ~RankingBoardTable();

  // Replaces the definitions by a copy of the game's.
  void SetProperties(const TLSystemProperties& properties);
  // The boards of the view; false when the view names none.
  bool GetViewBoards(const TLString& view, TLWL::WLVector<TLString>& boards);
  // The ids and columns of the board; false unless both are given.
  bool GetBoardDefinition(const TLString& board, TLWL::WLVector<tl_uint32>& ids, TLWL::WLVector<tl_uint32>& columns);

  // A number of a definition: hexadecimal after "0x", else decimal, up to the first other
  // character; 0 for an empty text.
  static tl_uint32 ParseNumber(const TLString& text);
  // The pieces of a list, split at commas and blanks (empty pieces skipped).
  static void Split(const TLString& text, TLWL::WLVector<TLString>& pieces);

 private:
  TLString Read(const char16_t* pattern, const TLString& name);

  TLSystemProperties* properties_ = nullptr;
  TLString prefix_;
  LightMutex lock_;
};

class Xbox360LiveRankingManager;
class Xbox360LiveSessionLight;

// The worker thread "Wickerline Ranking": runs the manager's current request once.
class RankingWorker : public Thread {
 public:
  explicit RankingWorker(Xbox360LiveRankingManager* owner);
  void Update() override;

 private:
  Xbox360LiveRankingManager* owner_;
};

class Xbox360LiveRankingManager : public RankingManager {
 public:
  enum RequestKind : tl_int32 { kNone = 0, kWrite = 18, kReadByPlayers = 19, kReadByRank = 20 };
  // Players are read in batches of 101, ranks in batches of 100; a board's tables hold
  // five view ids (further ids are left out).
  static constexpr tl_uint32 kPlayerBatch = 101;
  static constexpr tl_uint32 kRankBatch = 100;
  static constexpr tl_uint32 kMaxViews = 5;
  // The largest attachment a download takes.
  static constexpr tl_uint32 kMaxAttachment = 1u << 20;
  // The largest result buffer the platform may ask for.
  static constexpr tl_uint32 kMaxResults = 4u << 20;

  Xbox360LiveRankingManager();
  // Stops the worker; a request it had not run yet is answered with a failure (a write's
  // listener first gets its context back through a fill with no scores).
  ~Xbox360LiveRankingManager() override;

  // The request operations: each copies its arguments, sets the request kind and starts
  // the worker; false (nothing changed) while a request runs.
  bool RequestWrite(const TLString& view, const TLWL::WLVector<TLWL::WLRefHandle>& players,
                    const TLWL::WLVector<tl_int32>& values, TLWL::WLRankingListener* listener, void* context);
  // A write sent through the platform session of a light session the players are in
  // instead of a temporary statistics session; the request holds a reference to the
  // session until it ends.
  bool RequestWriteThroughSession(Xbox360LiveSessionLight* session, const TLString& view,
                                  const TLWL::WLVector<TLWL::WLRefHandle>& players,
                                  const TLWL::WLVector<tl_int32>& values, TLWL::WLRankingListener* listener,
                                  void* context);
  bool RequestReadByPlayers(const TLString& view, const TLWL::WLVector<TLWL::WLRefHandle>& players,
                            const TLWL::WLVector<tl_int32>& values);
  bool RequestReadByRank(const TLString& view, tl_int32 firstRank, tl_int32 lastRank);
  // The request kind, 0 when idle.
  tl_int32 GetRequestKind() const { return kind_.load(std::memory_order_acquire); }
  tl_int32 GetStatus() const { return 0; }
  bool IsIdle() const { return !worker_.IsStarted() && GetRequestKind() == kNone; }
  void Cancel() {}
  bool GetViewBoards(const TLString& view, TLWL::WLVector<TLString>& boards) {
    return boards_.GetViewBoards(view, boards);
  }
  bool GetBoardDefinition(const TLString& board, TLWL::WLVector<tl_uint32>& ids, TLWL::WLVector<tl_uint32>& columns) {
    return boards_.GetBoardDefinition(board, ids, columns);
  }

  // The request queue's interface.
  bool IsBusy() override { return !IsIdle(); }
  void SetAbort(bool abort) override {
    if (abort) Cancel();
  }
  // On the middleware main thread: stops and deletes the finished worker.
  void Update() override;
  void SetBoardProperties(const TLSystemProperties& properties) override { boards_.SetProperties(properties); }
  bool Write(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
             const TLWL::WLVector<tl_int32>& numbers, TLWL::WLRankingListener* listener, void* context) override {
    return RequestWrite(board, handles, numbers, listener, context);
  }
  bool ReadMember(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                  const TLWL::WLVector<tl_int32>& numbers) override {
    return RequestReadByPlayers(board, handles, numbers);
  }
  // The ranks: the first in the low half, the last in the high half.
  bool ReadRange(const TLString& board, tl_uint64 ranks) override {
    return RequestReadByRank(board, static_cast<tl_int32>(static_cast<tl_uint32>(ranks)),
                             static_cast<tl_int32>(static_cast<tl_uint32>(ranks >> 32)));
  }

  // Runs the current request once, on the worker.
  void ProcessRequest();

 private:
  bool Start(tl_int32 kind);
  bool QueueWrite(Xbox360LiveSessionLight* session, const TLString& view,
                  const TLWL::WLVector<TLWL::WLRefHandle>& players, const TLWL::WLVector<tl_int32>& values,
                  TLWL::WLRankingListener* listener, void* context);
  void ReleaseSession();
  bool ReadByPlayers();
  bool ReadByRank();
  bool WriteScores();
  struct Deadline;
  // Appends the row's rating and columns to the input in the board's column order.
  void ConvertRow(const void* row, const TLWL::WLVector<tl_uint32>& ids, const TLWL::WLVector<tl_uint32>& columns,
                  RankingScoreInput& input, const Deadline& deadline);
  bool DownloadAttachment(const TLWL::WLVector<tl_uint32>& ids, tl_uint64 player, RankingScoreValue& out);
  bool UploadAttachment(HANDLE session, tl_uint32 viewId, const RankingScoreValue& value, const Deadline& deadline);

  RankingBoardTable boards_;
  RankingWorker worker_;
  std::atomic<tl_int32> kind_{kNone};
  std::atomic<bool> stopping_{false};
  TLString view_;
  TLWL::WLVector<TLWL::WLRefHandle> players_;
  TLWL::WLVector<tl_int32> values_;
  tl_int32 firstRank_ = 0;
  tl_int32 lastRank_ = 0;
  TLWL::WLRankingListener* listener_ = nullptr;
  void* context_ = nullptr;
  Xbox360LiveSessionLight* session_ = nullptr;  // one reference held while a write through it runs
  RankingScoreInputCollection inputs_;
  RankingScoreOutputCollection outputs_;
};

// Makes the platform's ranking manager on the middleware heap (null when it refuses); the
// session manager's ranking factory.
RankingManager* CreateLiveRankingManager();

}  // namespace TLWLD
