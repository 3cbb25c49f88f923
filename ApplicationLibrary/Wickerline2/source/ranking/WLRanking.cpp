/*
 * Gives the game its ranking calls. The read and write calls look up the ranking manager and queue
 * a request, so their true means queued, not answered; the outcome arrives later as an event.
 * WLRankingResult holds the rows of such an answer as pointers it does not own, and its lock
 * covers the board name, not the entries or the count.
 */
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"

#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"

namespace {

// The ranking manager of the running middleware; null while it is not started.
TLWLD::RankingManager* RunningRankingManager() {
  // The calls below test this pointer before they queue, so a null turns into a plain false answer
  // and nothing is queued.
  if (!TLWLD::IsMainThreadStarted()) return nullptr;
  TLWLD::SessionManager* manager = TLWLD::PeekSessionManager();
  return manager ? manager->GetRankingManager() : nullptr;
}

}  // namespace

TLWL::WLRankingResult::WLRankingResult() : boardName_(WLEmptyText()) {}

void TLWL::WLRankingResult::SetBoardName(const TLString& name) {
  TLScopedLock lock(lock_);
  boardName_ = name;
}

TLString TLWL::WLRankingResult::GetBoardName() const {
  TLScopedLock lock(lock_);
  return boardName_;
}

void TLWL::WLRankingResult::SetCount(tl_int32 count) { count_ = count; }

bool TLWL::WLRankingResult::Append(WLScoreInput* entry) { return WLVectorAppend(entries_, entry); }

void TLWL::WLRankingAddBoard(const TLSystemProperties& description) {
  // With ranking disabled the description is dropped without notice, and the session manager is
  // not asked for.
  if (!TLWLD::GetConfiguration()->IsRankingEnabled()) return;
  TLWLD::RankingManager* ranking = TLWLD::GetSessionManager()->GetRankingManager();
  if (ranking) ranking->SetBoardProperties(description);
}

bool TLWL::WLRankingReadMember(const TLString& board, const WLRankingTarget& target) {
  TLWLD::RankingManager* ranking = RunningRankingManager();
  return ranking && TLWLD::QueueRankingReadMember(ranking, board, target.member, target.value);
}

bool TLWL::WLRankingReadRange(const TLString& board, tl_int32 firstRank, tl_int32 lastRank) {
  TLWLD::RankingManager* ranking = RunningRankingManager();
  return ranking && TLWLD::QueueRankingReadRange(ranking, board, static_cast<tl_uint32>(firstRank),
                                                 static_cast<tl_uint32>(lastRank));
}

bool TLWL::WLRankingWrite(const TLString& board, const WLRankingTarget& target, WLRankingListener* listener,
                          void* context) {
  TLWLD::RankingManager* ranking = RunningRankingManager();
  return ranking && TLWLD::QueueRankingWrite(ranking, board, target.member, target.value, listener, context);
}
