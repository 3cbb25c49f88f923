// The ranking interface of the middleware: the listener that fills the scores of a write,
// the list in which the game reads the rows of a ranking answer, the target of a read or
// write, and the entry points that queue the ranking requests for "Wickerline Main".
#pragma once

#include "ApplicationLibrary/Wickerline2/source/ranking/RankingScore.h"

class TLSystemProperties;

namespace TLWL {

// Fills the scores of a ranking write. The ranking manager calls it on its own worker,
// just before the scores are sent, with the view name, the context given to WLRankingWrite
// and one score output per player; the listener appends the board's columns in order and
// owns the context from then on.
class WLRankingListener {
 public:
  virtual ~WLRankingListener() {}
  virtual void FillScores(const TLString& viewName, void* context, const WLVector<WLScoreOutput*>& outputs) = 0;
};

// The rows of a ranking answer (events 22 and 23), filled by WLEvent::FillRankingResult.
// The entries point into the event: they are valid only while it is being delivered.
class WLRankingResult {
 public:
  WLRankingResult();
  WLRankingResult(const WLRankingResult&) = delete;
  WLRankingResult& operator=(const WLRankingResult&) = delete;
  ~WLRankingResult() {}

  // Copies the text with its encoding.
  void SetBoardName(const TLString& name);
  TLString GetBoardName() const;
  void SetCount(tl_int32 count);
  tl_int32 GetCount() const { return count_; }
  // Appends one row; false when the list could not grow.
  bool Append(WLScoreInput* entry);
  const WLVector<WLScoreInput*>& GetEntries() const { return entries_; }

 private:
  WLVector<WLScoreInput*> entries_;
  mutable TLWLD::LightMutex lock_;
  TLString boardName_;
  tl_int32 count_ = 0;
};

// The player a ranking read or write is about, and the value paired with the player.
struct WLRankingTarget {
  WLRefHandle member;
  tl_int32 value = 0;
};

// Hands the game's board definitions to the ranking manager when ranking is enabled in
// the configuration.
void WLRankingAddBoard(const TLSystemProperties& description);
// Each queues a ranking request: true when it was queued, false when the middleware is
// not started or the queue refused it. The answer is event 23 (read of a player), 22 (read
// of a range of ranks) or 21 (write), with result false when the request failed.
bool WLRankingReadMember(const TLString& board, const WLRankingTarget& target);
bool WLRankingReadRange(const TLString& board, tl_int32 firstRank, tl_int32 lastRank);
// The listener fills the scores with the context (see WLRankingListener).
bool WLRankingWrite(const TLString& board, const WLRankingTarget& target, WLRankingListener* listener,
                    void* context);

}  // namespace TLWL
