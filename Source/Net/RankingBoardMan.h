// The game's leaderboards: the bounty board, the Zuvaze board and the arena boards (one
// on one, two on two, battle royale, each in five level brackets A to E). A board is
// addressed by a board kind (0-52, 53 none). RankingBoardMan turns the game's wishes
// (show these ranks, upload the player's score) into the middleware's ranking requests,
// keeps the rows that come back in board sets (ten ranks each) and board instances (one
// row each), and runs every instance through its request states while somebody keeps
// asking for it. RevengeRankingMan keeps the short-lived owner and target records of a
// bounty game between two players. Main thread only; the middleware's write callback
// (RankingBoardListener::FillScores) runs on the ranking worker.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Net/ZarnNetDb.h"

class TLSystemProperties;

namespace NS_ZARN {

// ---- board kinds and views ----

constexpr tl_int32 kRankingBoardNone = 53;
constexpr tl_int32 kRankingBoardKinds = 53;
// The view prefixes: rows by rank, rows with their detail record, the player's own row,
// writes.
enum RankingViewPrefix : tl_int32 { kViewRL = 0, kViewRD = 1, kViewRM = 2, kViewWD = 3 };

// The arena boards: category c (0 one on one, 1 two on two, 2 battle royale) and bracket
// b (0-4); 53 outside.
tl_int32 ArenaReadKind(tl_int32 category, tl_int32 bracket);
tl_int32 ArenaOwnKind(tl_int32 category, tl_int32 bracket);
tl_int32 ArenaWriteKind(tl_int32 category, tl_int32 bracket);
// The level bracket of a soul level: 0 up to 50, 1 up to 100, 2 up to 200, 3 above.
tl_int32 RankingBracketOfLevel(tl_int32 soulLevel);

// The view of a board kind with the prefix ("A_RL_RANKING_VID_BOUNTY",
// "WD_RANKING_VID_ONE_C", or "DBG_..." while the debug boards are used); empty when the
// kind has no view with that prefix.
TLString RankingViewName(tl_int32 kind, RankingViewPrefix prefix, bool debugBoards);
// The board kind a view name answers for: an "RL" or "RD" view its read kind, an "RM"
// view its own-row kind, anything else 53.
tl_int32 RankingKindOfView(const TLString& view);
bool IsRankingDetailView(const TLString& view);
// The debug label of a board kind ("賞金(読込)", "１Ａ(書込)"); "---" for 53 and beyond.
const tl_wchar* RankingBoardLabel(tl_int32 kind);
// The debug name of an instance state ("なし" ... "詳細失敗").
const tl_wchar* RankingStateName(tl_int32 state);

// The board definitions the middleware's ranking manager reads: 432 pairs for 144
// views, under the prefix "Live".
void FillRankingProperties(TLSystemProperties& properties);

// ---- the records ----

constexpr tl_int32 kRankingDetailBytes = 864;

// One filled row of a board.
struct RankingRow {
  tl_int32 rank = -1;  // positive: filled
  tl_int32 values[4] = {};
  char idText[16] = {};  // the player's name, 16 bytes, no terminator needed
  TLWL::WLRefHandle player;
  tl_int32 userValue = -1;
};

struct RankingBoardSet {
  tl_int32 kind = kRankingBoardNone;
  tl_int32 first = 0;
  tl_int32 last = 0;
  RankingRow* entries = nullptr;  // last - first + 1 once the read was asked for
  bool keepAlive = true;
  tl_float32 keepAliveTimer = 5.0f;
  // The read of the set's ranks was answered: a rank still empty has no row. While its
  // read is on its way, the order in which it was asked (0: not asked).
  bool answered = false;
  tl_uint32 askedAs = 0;

  ~RankingBoardSet();
  // The set of ten ranks a rank lies in: ((rank - 1) div 10) * 10 + 1 to that + 9.
  static void RangeOf(tl_int32 rank, tl_int32* first, tl_int32* last);
  bool Contains(tl_int32 rank) const { return rank >= first && rank <= last; }
  bool AllocateEntries();
};

struct RankingBoardIns {
  enum State : tl_int32 {
    kIdle = 0,
    kListRequested = 1,
    kListWaiting = 2,
    kListComplete = 3,
    kListFailed = 4,
    kDetailRequested = 5,
    kDetailWaiting = 6,
    kDetailComplete = 7,
    kDetailFailed = 8,
  };
  enum Arrival : tl_int32 { kWaiting = 0, kArrived = 1, kNoData = 2 };

  tl_int32 kind = kRankingBoardNone;
  tl_int32 rank = 0;  // 0 the player's own row, 1 and up a rank, -1 an upload
  RankingBoardSet* set = nullptr;
  RankingRow row;
  tl_uint8* detail = nullptr;  // owned, 16-byte aligned
  tl_int32 detailSize = 0;
  State state = kIdle;
  tl_float32 timeInState = 0.0f;
  bool listWanted = false;
  bool detailWanted = false;
  bool listShown = false;
  bool detailShown = false;
  Arrival arrival = kWaiting;

  ~RankingBoardIns();
  void FreeDetail();
  // A copy of the bytes as the detail record; false (none kept) when it could not be had.
  bool SetDetail(const void* bytes, tl_int32 size);
};

// What the board manager needs of the middleware and of the game: the middleware's
// ranking calls by default; tests give their own.
struct RankingBoardServices {
  bool (*readRange)(const TLString& view, tl_int32 first, tl_int32 last) = nullptr;
  bool (*readMember)(const TLString& view, const TLWL::WLRankingTarget& target) = nullptr;
  bool (*write)(const TLString& view, const TLWL::WLRankingTarget& target, TLWL::WLRankingListener* listener,
                void* context) = nullptr;
  void (*addBoards)(const TLSystemProperties& properties) = nullptr;
  // A player character exists and the player is signed in.
  bool (*canRequest)() = nullptr;
  // The signed-in player's middleware handle.
  TLWL::WLRefHandle (*ownPlayer)() = nullptr;
  // The save slot number (-1 without one).
  tl_int32 (*saveSlot)() = nullptr;
  // The width-bit number stored in the event flags from the flag id on; false while the
  // flag store is not set up.
  bool (*readFlagBits)(tl_int32 flag, tl_uint32 width, tl_uint32* value) = nullptr;
};
// The event flags the arena uploads read their scores from, for the default services
// (the program installs the game's flag store; none: every score is 0).
void SetRankingFlagReader(bool (*reader)(tl_int32 flag, tl_uint32 width, tl_uint32* value));
// The middleware's own calls; the game's character and save slot through the hooks the
// program sets (none: no requests).
RankingBoardServices DefaultRankingBoardServices();

// Fills the scores of a write: the score (64-bit), the upload sequence number and the
// detail record; the context is the upload instance, which it then destroys.
// Without outputs (a write dropped before it was sent) it only destroys the instance.
class RankingBoardListener : public TLWL::WLRankingListener {
 public:
  void FillScores(const TLString& viewName, void* context, const TLWL::WLVector<TLWL::WLScoreOutput*>& outputs) override;
  // The one listener of every upload: it holds nothing and is never destroyed, so a write
  // still queued in the middleware when the board manager is gone finds it.
  static RankingBoardListener& Shared();
};

class RankingBoardMan {
 public:
  static constexpr tl_float32 kUploadPeriod = 20.0f;
  static constexpr tl_float32 kSetKeepAlive = 5.0f;
  static constexpr tl_float32 kRequestDelay = 2.0f;
  static constexpr tl_float32 kAnswerTimeout = 15.0f;
  static constexpr tl_float32 kIdleDelay = 1.0f;

  explicit RankingBoardMan(const RankingBoardServices& services = DefaultRankingBoardServices());
  ~RankingBoardMan();
  RankingBoardMan(const RankingBoardMan&) = delete;
  RankingBoardMan& operator=(const RankingBoardMan&) = delete;

  // Finds or makes the instances of ranks first .. first + count - 1 of the board, marks
  // them wanted for this frame and appends them to the output (at most its capacity).
  void RequestRows(tl_int32 kind, tl_int32 first, tl_int32 count, bool detail, RankingBoardIns** out,
                   tl_int32 capacity, tl_int32* filled);
  void RequestArenaRows(tl_int32 category, bool read, tl_int32 count, tl_int32 bracket, RankingBoardIns** out,
                        tl_int32 capacity, tl_int32* filled, bool detail);
  // Queues the score with a copy of the detail record for the board kind; a queued upload
  // of the same kind is replaced by the later one.
  bool QueueUpload(tl_int32 kind, tl_int32 score, const tl_uint8* detail, tl_int32 detailSize);
  // Kinds 4 and 5 (both to the bounty write view).
  bool UploadBountyScore(tl_int32 points, const tl_uint8 (&detail)[kRankingDetailBytes]);
  bool UploadZuvazeScore(tl_int32 points, const tl_uint8 (&detail)[kRankingDetailBytes]);
  // The arena category's scores (0 one on one, 1 two on two, 2 battle royale): the 10-bit
  // number at flag 6000 + 250c + 50b for the player's bracket b (kind 38 + 5c + b), then
  // the one at flag 6200 + 250c for the board of all levels (kind 38 + 5c + 4), both with
  // the arena detail record. False for another category.
  static constexpr tl_uint32 kArenaScoreBits = 10;
  bool UploadArenaScore(tl_int32 category, tl_int32 soulLevel, const tl_uint8 (&detail)[kRankingDetailBytes]);
  // Stores the rows of a finished read (events 22 and 23); event 21 needs nothing.
  void OnRankingEvent(const TLWL::WLEvent& event);
  void Update(tl_float32 dt);
  // Hands the board definitions to the middleware's ranking manager.
  void RegisterRankingProperties();

  void SetDebugBoards(bool on) { debugBoards_ = on; }
  bool UsesDebugBoards() const { return debugBoards_; }
  bool& DebugBoardsSwitch() { return debugBoards_; }
  tl_float32 GetUploadTimer() const { return uploadTimer_; }
  tl_int32 GetQueuedUploads() const { return uploads_.Count(); }
  tl_int32 GetInstanceCount() const { return instances_.Count(); }
  // The write answers (event 21) heard, and how many of them failed.
  tl_int32 GetWritesAnswered() const { return writesAnswered_; }
  tl_int32 GetWritesFailed() const { return writesFailed_; }
  tl_int32 GetSetCount() const { return sets_.Count(); }
  RankingBoardIns* FindInstance(tl_int32 kind, tl_int32 rank) const;
  RankingBoardSet* FindSet(tl_int32 kind, tl_int32 rank) const;
  RankingBoardIns* GetQueuedUpload(tl_int32 index) const;
  const ZarnNetPtrList& Instances() const { return instances_; }
  const ZarnNetPtrList& Sets() const { return sets_; }

 private:
  void StepInstance(RankingBoardIns& ins, tl_float32 dt);
  void SetState(RankingBoardIns& ins, RankingBoardIns::State state);
  bool AskList(RankingBoardIns& ins);
  bool AskDetail(RankingBoardIns& ins);
  void SendUploads();
  static void StoreRow(TLWL::WLScoreInput& input, bool detailView, RankingRow& row, RankingBoardIns* ins);

  RankingBoardServices services_;
  ZarnNetPtrList sets_;
  ZarnNetPtrList instances_;
  ZarnNetPtrList uploads_;
  tl_float32 uploadTimer_ = kUploadPeriod;
  bool debugBoards_ = false;
  tl_uint32 nextAsk_ = 1;
  tl_int32 writesAnswered_ = 0;
  tl_int32 writesFailed_ = 0;
};

// The next upload sequence number: a process-wide 64-bit counter seeded on first use.
tl_uint64 NextRankingUploadSequence();

class ZarnNetRankingDb;

class RevengeRankingMan {
 public:
  enum State : tl_int32 { kStarted = 0, kRevenge = 1, kNormal = 2 };
  struct Record {
    tl_uint8 player[16] = {};
    tl_int32 state = kStarted;
    tl_float32 lifetime = 10.0f;
    tl_float32 repeat = 0.5f;
  };
  static constexpr tl_float32 kLifetime = 10.0f;
  static constexpr tl_float32 kOwnerRepeat = 0.5f;
  static constexpr tl_float32 kTargetRepeat = 2.0f;

  RevengeRankingMan() {}
  ~RevengeRankingMan();
  RevengeRankingMan(const RevengeRankingMan&) = delete;
  RevengeRankingMan& operator=(const RevengeRankingMan&) = delete;

  // The record of the player; when there is none a new one is added and null answered.
  Record* FindOrAddOwner(const tl_uint8 (&player)[16]);
  Record* FindOrAddTarget(const tl_uint8 (&player)[16]);
  // Owner records repeat their state to the peer through the database while they live.
  void Update(tl_float32 dt, ZarnNetRankingDb* db);

  tl_float32 pending = 0.0f;
  const ZarnNetPtrList& Owners() const { return owners_; }
  const ZarnNetPtrList& Targets() const { return targets_; }

 private:
  Record* FindOrAdd(ZarnNetPtrList& list, const tl_uint8 (&player)[16], tl_float32 repeat);
  ZarnNetPtrList owners_;
  ZarnNetPtrList targets_;
};

}  // namespace NS_ZARN
