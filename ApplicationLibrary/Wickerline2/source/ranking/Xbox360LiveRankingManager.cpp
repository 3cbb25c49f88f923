/*
 * Answers ranking requests with Xbox LIVE statistics calls, one request at a time. A Request
 * method stores the parameters while the manager is idle, and Start sets the kind and starts the
 * worker. The worker runs ProcessRequest, which reads or writes the boards named in the property
 * table, posts event 21, 22 or 23, cleans up and resets the kind last. The parameter fields have
 * no lock of their own: the kind hands them to the worker and back. Pending platform calls are
 * polled against one deadline per operation.
 */
#include "ApplicationLibrary/Wickerline2/source/ranking/Xbox360LiveRankingManager.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/Live/XLiveSession.h"
#include "Platform/Live/XLiveStats.h"
#include "Platform/Win32/Win32Sync.h"

namespace {

constexpr tl_int32 kPollMicroseconds = 83330;
constexpr tl_int32 kCancelledMicroseconds = 16666;
constexpr tl_int32 kQosPollMicroseconds = 66666;
constexpr tl_uint32 kMaxRoundTripMilliseconds = 2000;
constexpr tl_uint32 kFirstDownload = 65536;
constexpr DWORD kAttachmentSizeProperty = 0x10008011;
constexpr DWORD kGameTypeContext = 0x800A;

// A block of bytes on the middleware heap, 16-byte aligned and zeroed.
class HeapBlock {
 public:
  HeapBlock() {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock() { Free(); }
  // Frees the old block first, so pointers taken earlier from Get are dead after a second call. A
  // size of 0 still takes one byte, so that null means failure alone; Size then answers 0.
  bool Allocate(tl_size size) {
    Free();
    data_ = TLAllocate(size ? size : 1, 16, TLWLD::GetMiddlewareHeap());
    if (data_) std::memset(data_, 0, size);
    size_ = data_ ? size : 0;
    return data_ != nullptr;
  }
  void Free() {
    if (data_) TLDeallocateToHeap(data_, TLWLD::GetMiddlewareHeap());
    data_ = nullptr;
    size_ = 0;
  }
  void* Get() const { return data_; }
  tl_size Size() const { return size_; }

 private:
  void* data_ = nullptr;
  tl_size size_ = 0;
};

TLString Wide(const char16_t* text) {
  TLString out = TLWL::WLEmptyText();
  out.append(text);
  return out;
}

DWORD UserIndex() { return static_cast<DWORD>(TLWLD::GetUserIndex()); }

}  // namespace

// ---- board table ----

TLWLD::RankingBoardTable::RankingBoardTable(const tl_wchar* prefix) : prefix_(Wide(prefix)) {
  properties_ = new (alignof(TLSystemProperties), GetMiddlewareHeap()) TLSystemProperties(GetMiddlewareHeap());
}

TLWLD::RankingBoardTable::~RankingBoardTable() {
  TLScopedLock lock(lock_);
  if (properties_) TLDelete(properties_);
  properties_ = nullptr;
}

void TLWLD::RankingBoardTable::SetProperties(const TLSystemProperties& properties) {
  // The copy is made before the lock is taken, so readers wait just for the swap. When no copy can
  // be had, the old definitions stay in force.
  TLSystemProperties* copy =
      new (alignof(TLSystemProperties), GetMiddlewareHeap()) TLSystemProperties(properties, GetMiddlewareHeap());
  if (!copy) return;
  TLScopedLock lock(lock_);
  if (properties_) TLDelete(properties_);
  properties_ = copy;
}

// Builds the key and looks it up; a missing key reads as an empty text. With the prefix Live and a
// view named Race, the view pattern gives Live.View.Race.Board. Callers hold lock_, since
// SetProperties may replace properties_.
TLString TLWLD::RankingBoardTable::Read(const char16_t* pattern, const TLString& name) {
  // The pattern's "%s" pieces: the prefix first, then the name.
  TLString key = TLWL::WLEmptyText();
  int filled = 0;
  for (const char16_t* p = pattern; *p; ++p) {
    if (p[0] == u'%' && p[1] == u's') {
      key.append(filled++ == 0 ? prefix_ : name);
      ++p;
    } else {
      key.push_back(*p);
    }
  }
  TLString value = TLWL::WLEmptyText();
  if (properties_) properties_->GetString(value, key, u"");
  return value;
}

// Cuts at commas, blanks and tabs and drops empty pieces: "A, B,,C" gives A, B and C. The loop
// runs one step past the end with a made-up comma, which flushes the last piece. When the list
// can't grow, the pieces found so far remain.
void TLWLD::RankingBoardTable::Split(const TLString& text, TLWL::WLVector<TLString>& pieces) {
  pieces.clear();
  TLString piece = TLWL::WLEmptyText();
  for (tl_size i = 0; i <= text.size(); ++i) {
    const tl_wchar c = i < text.size() ? text[i] : u',';
    if (c == u',' || c == u' ' || c == u'\t') {
      if (!piece.empty() && !TLWL::WLVectorAppend(pieces, piece)) return;
      piece = TLWL::WLEmptyText();
    } else {
      piece.push_back(c);
    }
  }
}

// Reads the leading digits and stops at the first other character: 12ab gives 12, 0x1F gives 31,
// and a text without leading digits gives 0. There is no error answer, and a value beyond 32 bits
// wraps.
tl_uint32 TLWLD::RankingBoardTable::ParseNumber(const TLString& text) {
  tl_uint32 value = 0;
  tl_size i = 0;
  if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    for (i = 2; i < text.size(); ++i) {
      const tl_wchar c = text[i];
      const int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                           : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
      if (d < 0) break;
      value = (value << 4) | static_cast<tl_uint32>(d);
    }
    return value;
  }
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return value;
}

bool TLWLD::RankingBoardTable::GetViewBoards(const TLString& view, TLWL::WLVector<TLString>& boards) {
  TLScopedLock lock(lock_);
  const TLString value = Read(u"%s.View.%s.Board", view);
  Split(value, boards);
  return !value.empty() && !boards.empty();
}

// A board lists its leaderboard ids and its columns as two texts, and both must be present. A
// column is a type name or a number. Names match exactly and with case: I32 takes kColumnI32,
// while i32 is no known name and parses as 0. The first column stands for the rating, which
// BuildSpecs and ConvertRow treat apart.
bool TLWLD::RankingBoardTable::GetBoardDefinition(const TLString& board, TLWL::WLVector<tl_uint32>& ids,
                                                  TLWL::WLVector<tl_uint32>& columns) {
  TLScopedLock lock(lock_);
  ids.clear();
  columns.clear();
  const TLString idText = Read(u"%s.Board.%s.ID", board);
  const TLString columnText = Read(u"%s.Board.%s.Column", board);
  if (idText.empty() || columnText.empty()) return false;
  TLWL::WLVector<TLString> pieces;
  Split(idText, pieces);
  for (const TLString& piece : pieces) {
    if (!TLWL::WLVectorAppend(ids, ParseNumber(piece))) return false;
  }
  Split(columnText, pieces);
  static const struct {
    const char16_t* name;
    tl_uint32 id;
  } kTypes[] = {{u"I32", kColumnI32}, {u"I64", kColumnI64}, {u"F64", kColumnF64}, {u"STR", kColumnText},
                {u"BIN", kColumnBinary}};
  for (const TLString& piece : pieces) {
    tl_uint32 id = 0;
    bool named = false;
    for (const auto& type : kTypes) {
      if (std::u16string_view(piece.c_str(), piece.size()) == type.name) {
        id = type.id;
        named = true;
      }
    }
    if (!named) id = ParseNumber(piece);
    if (!TLWL::WLVectorAppend(columns, id)) return false;
  }
  return !ids.empty() && !columns.empty();
}

// ---- worker ----

TLWLD::RankingWorker::RankingWorker(Xbox360LiveRankingManager* owner)
    : Thread("Wickerline Ranking", 16384, 1), owner_(owner) {}

void TLWLD::RankingWorker::Update() { owner_->ProcessRequest(); }

// ---- manager ----

// Every platform operation waits for its calls against one deadline, taken at its start:
// now plus the middleware's request time-out. The manager's destruction ends it at once.
struct TLWLD::Xbox360LiveRankingManager::Deadline {
  tl_uint64 at;
  const std::atomic<bool>* stopping;
  // The time-out is in seconds and becomes milliseconds: 10.0 gives now + 10000. The boards,
  // players and batches of one operation share the deadline, so a longer list does not extend it.
  static Deadline From(const std::atomic<bool>* stopping) {
    Configuration* configuration = GetConfiguration();
    return Deadline{configuration->GetNowMilliseconds() +
                        static_cast<tl_uint64>(configuration->GetRequestTimeout() * 1000.0f),
                    stopping};
  }
  bool Passed() const { return stopping->load() || GetConfiguration()->GetNowMilliseconds() >= at; }
};

namespace {

// Waits for an overlapped platform call: polls while it is pending; once the deadline
// has passed (or the manager is being destroyed) cancels it, and fails when the cancel
// holds. True with the call's result.
template <class DeadlineT>
bool WaitForOverlapped(XOVERLAPPED& overlapped, const DeadlineT& deadline, DWORD* result) {
  for (;;) {
    DWORD ignored = 0;
    if (XGetOverlappedResult(&overlapped, &ignored, FALSE) != ERROR_IO_INCOMPLETE) break;
    // When the cancel fails, the loop goes on polling instead of returning: the call may still
    // write to the overlapped record and the buffers, which belong to the caller and may be gone
    // soon after this returns.
    if (deadline.Passed() && XCancelOverlapped(&overlapped) == ERROR_SUCCESS) {
      TLSleepMicroseconds(kCancelledMicroseconds);
      return false;
    }
    TLSleepMicroseconds(kPollMicroseconds);
  }
  *result = XGetOverlappedExtendedError(&overlapped);
  return true;
}

// A call that may answer pending: its final result.
template <class DeadlineT>
DWORD Finish(DWORD answer, XOVERLAPPED& overlapped, const DeadlineT& deadline) {
  // A call that ended at once has its result in the answer. A cancelled wait becomes
  // ERROR_CANCELLED, so callers can test for ERROR_SUCCESS alone.
  if (answer != ERROR_IO_PENDING) return answer;
  DWORD result = 0;
  return WaitForOverlapped(overlapped, deadline, &result) ? result : ERROR_CANCELLED;
}

// The statistics request of each of the board's ids (at most five): the columns
// after the rating, without the attachment, as 16-bit column ids.
DWORD BuildSpecs(const TLWL::WLVector<tl_uint32>& ids, const TLWL::WLVector<tl_uint32>& columns,
                 XUSER_STATS_SPEC* specs) {
  DWORD count = 0;
  for (tl_size i = 0; i < ids.size() && count < TLWLD::Xbox360LiveRankingManager::kMaxViews; ++i) {
    XUSER_STATS_SPEC& spec = specs[count++];
    spec = {};
    spec.dwViewId = ids[i];
    // Column 0 is the rating, which a row carries by itself, and attachments are kept in storage,
    // so neither is asked for. The id is cut to its low 16 bits: 0x20000003 is requested as 3.
    // ConvertRow relies on the same omissions when it pairs columns with results.
    for (tl_size c = 1; c < columns.size() && spec.dwNumColumnIds < XUSER_STATS_MAX_COLUMNS; ++c) {
      if (columns[c] == TLWLD::RankingBoardTable::kColumnBinary) continue;
      spec.rgwColumnIds[spec.dwNumColumnIds++] = static_cast<std::uint16_t>(columns[c] & 0xFFFF);
    }
  }
  return count;
}

// A temporary statistics session of the signed-in user; null when none can be had.
HANDLE OpenStatisticsSession() {
  const DWORD user = UserIndex();
  XUserSetContextEx(user, kGameTypeContext, 1, nullptr);
  ULONGLONG nonce = 0;
  XSESSION_INFO info{};
  HANDLE session = nullptr;
  // The session is created, joined by the user and started, in this order. Without an overlapped
  // record these calls block until done. A failure after the creation deletes and closes the
  // session here, so a null answer leaves the caller nothing to release.
  if (XSessionCreate(XSESSION_CREATE_STATISTICS, user, 1, 0, &nonce, &info, nullptr, &session) != ERROR_SUCCESS) {
    return nullptr;
  }
  const BOOL privateSlot = FALSE;
  if (XSessionJoinLocal(session, 1, &user, &privateSlot, nullptr) != ERROR_SUCCESS ||
      XSessionStart(session, 0, nullptr) != ERROR_SUCCESS) {
    XSessionDelete(session, nullptr);
    CloseHandle(session);
    return nullptr;
  }
  return session;
}

void CloseStatisticsSession(HANDLE session) {
  if (!session) return;
  XSessionEnd(session, nullptr);
  XSessionDelete(session, nullptr);
  CloseHandle(session);
}

// A property of a written column: its data type follows the column's.
bool MakeProperty(tl_uint32 column, const TLWLD::RankingScoreValue& value, XUSER_PROPERTY& property) {
  property = {};
  property.dwPropertyId = column;
  // The top four bits of a column id choose the type: 0x20000001 >> 28 is 2, a 64-bit integer. The
  // value is converted to that type whatever kind the game added. Type 4 goes out as null data.
  // Other types answer false, and WriteScores then reuses the property slot for the next column.
  switch (column >> 28) {
    case 0:
    case 1:
      property.value.type = XUSER_DATA_TYPE_INT32;
      property.value.nData = value.ReadInt32();
      return true;
    case 2:
      property.value.type = XUSER_DATA_TYPE_INT64;
      property.value.i64Data = value.ReadInt64();
      return true;
    case 3:
    case 5:
      property.value.type = XUSER_DATA_TYPE_DOUBLE;
      property.value.dblData = value.ReadDouble();
      return true;
    case 4: property.value.type = XUSER_DATA_TYPE_NULL; return true;
    default: return false;
  }
}

}  // namespace

TLWLD::Xbox360LiveRankingManager::Xbox360LiveRankingManager() : boards_(u"Live"), worker_(this) {
  view_ = TLWL::WLEmptyText();
}

TLWLD::Xbox360LiveRankingManager::~Xbox360LiveRankingManager() {
  // Set before the worker is stopped, so that Deadline::Passed turns true and a pending platform
  // call is cancelled at its next poll instead of running to the time-out.
  stopping_.store(true);
  worker_.Stop();
  // The worker may have been stopped before its loop ran the accepted request once: the
  // request still gets its answer, a failure, and a write's listener its context back.
  const tl_int32 unprocessed = GetRequestKind();
  if (unprocessed != kNone) {
    if (unprocessed == kWrite && listener_) {
      TLWL::WLRankingListener* listener = listener_;
      listener_ = nullptr;
      listener->FillScores(view_, context_, TLWL::WLVector<TLWL::WLScoreOutput*>());
      context_ = nullptr;
    }
    const tl_int32 answer = unprocessed == kWrite ? 21 : (unprocessed == kReadByRank ? 22 : 23);
    if (EventManager* events = GetEventManager()) events->Post(TLWL::WLEvent(answer, false, tl_uint32(0)));
    kind_.store(kNone, std::memory_order_release);
  }
  ReleaseSession();
}

void TLWLD::Xbox360LiveRankingManager::ReleaseSession() {
  Xbox360LiveSessionLight* session = session_;
  session_ = nullptr;
  if (session) session->Release();
}

bool TLWLD::Xbox360LiveRankingManager::Start(tl_int32 kind) {
  // The kind goes in before the thread starts, as ProcessRequest picks its work by it. The
  // parameters must be in place by then, since the release store publishes them along with the
  // kind. When the thread can't start, the kind is taken back and the manager is idle again.
  kind_.store(kind, std::memory_order_release);
  if (worker_.Start()) return true;
  kind_.store(kNone, std::memory_order_release);
  return false;
}

bool TLWLD::Xbox360LiveRankingManager::RequestWrite(const TLString& view,
                                                    const TLWL::WLVector<TLWL::WLRefHandle>& players,
                                                    const TLWL::WLVector<tl_int32>& values,
                                                    TLWL::WLRankingListener* listener, void* context) {
  return QueueWrite(nullptr, view, players, values, listener, context);
}

bool TLWLD::Xbox360LiveRankingManager::RequestWriteThroughSession(Xbox360LiveSessionLight* session,
                                                                  const TLString& view,
                                                                  const TLWL::WLVector<TLWL::WLRefHandle>& players,
                                                                  const TLWL::WLVector<tl_int32>& values,
                                                                  TLWL::WLRankingListener* listener, void* context) {
  // Without this test a null session would be queued as a plain write and go through a temporary
  // statistics session.
  if (!session) return false;
  return QueueWrite(session, view, players, values, listener, context);
}

bool TLWLD::Xbox360LiveRankingManager::QueueWrite(Xbox360LiveSessionLight* session, const TLString& view,
                                                  const TLWL::WLVector<TLWL::WLRefHandle>& players,
                                                  const TLWL::WLVector<tl_int32>& values,
                                                  TLWL::WLRankingListener* listener, void* context) {
  if (!IsIdle()) return false;  // the running request keeps its parameters
  view_ = view;
  // Copies both lists as one step that reports a failed allocation as false. The kind is still
  // kNone here, so a refused request posts no event and does not call the listener: the context
  // stays with the caller.
  if (!TLKR::TLAllocationTransaction::Run([&] {
        players_ = players;
        values_ = values;
      })) {
    return false;
  }
  listener_ = listener;
  context_ = context;
  firstRank_ = lastRank_ = 0;
  ReleaseSession();
  if (session) {
    // Takes a reference of its own, which ProcessRequest, a failed Start or the destructor gives
    // back through ReleaseSession.
    session->AddRef();
    session_ = session;
  }
  if (Start(kWrite)) return true;
  ReleaseSession();
  return false;
}

bool TLWLD::Xbox360LiveRankingManager::RequestReadByPlayers(const TLString& view,
                                                            const TLWL::WLVector<TLWL::WLRefHandle>& players,
                                                            const TLWL::WLVector<tl_int32>& values) {
  if (!IsIdle()) return false;
  view_ = view;
  if (!TLKR::TLAllocationTransaction::Run([&] {
        players_ = players;
        values_ = values;
      })) {
    return false;
  }
  listener_ = nullptr;
  context_ = nullptr;
  firstRank_ = lastRank_ = 0;
  return Start(kReadByPlayers);
}

bool TLWLD::Xbox360LiveRankingManager::RequestReadByRank(const TLString& view, tl_int32 firstRank,
                                                         tl_int32 lastRank) {
  if (!IsIdle()) return false;
  view_ = view;
  players_.clear();
  values_.clear();
  listener_ = nullptr;
  context_ = nullptr;
  // The range is not checked here: a first rank below 1, or a last rank below the first, is queued
  // and comes back as event 22 with result false.
  firstRank_ = firstRank;
  lastRank_ = lastRank;
  return Start(kReadByRank);
}

void TLWLD::Xbox360LiveRankingManager::Update() {
  // ProcessRequest runs on the worker and can just request the stop; this completes it from
  // outside. The test for kNone keeps a request in progress from being stopped.
  if (worker_.IsStarted() && GetRequestKind() == kNone) worker_.Stop();
}

void TLWLD::Xbox360LiveRankingManager::ProcessRequest() {
  EventManager* events = GetEventManager();
  switch (GetRequestKind()) {
    case kWrite: {
      bool ok = false;
      if (listener_ && players_.empty()) {
        // Nothing to write: the listener still gets its context back.
        listener_->FillScores(view_, context_, TLWL::WLVector<TLWL::WLScoreOutput*>());
      } else if (listener_) {
        // One output per player that has a value: three players with two values give two outputs.
        for (tl_size i = 0; i < players_.size() && i < values_.size(); ++i) {
          RankingScoreOutput output;
          output.SetPlayer(players_[i]);
          output.SetName(view_);
          output.SetUserValue(values_[i]);
          if (!outputs_.AppendOutput(output)) break;
        }
        TLWL::WLVector<TLWL::WLScoreOutput*> list;
        // The pointers are gathered in a second pass, since an append may move the outputs in
        // memory. They lead into outputs_, so what the listener adds is what WriteScores reads.
        for (tl_size i = 0; i < outputs_.GetCount(); ++i) {
          if (!TLWL::WLVectorAppend(list, static_cast<TLWL::WLScoreOutput*>(outputs_.GetOutput(i)))) break;
        }
        listener_->FillScores(view_, context_, list);
        ok = WriteScores();
      }
      if (events) events->Post(TLWL::WLEvent(21, ok, tl_uint32(0)));
      break;
    }
    case kReadByPlayers:
    case kReadByRank: {
      const bool byRank = GetRequestKind() == kReadByRank;
      const tl_int32 kind = byRank ? 22 : 23;
      const bool ok = byRank ? ReadByRank() : ReadByPlayers();
      if (events) events->Post(ok ? TLWL::WLEvent(kind, inputs_) : TLWL::WLEvent(kind, false, tl_uint32(0)));
      break;
    }
    default: break;
  }
  // The rows are cleared after the event has been posted from them. The kind is reset last because
  // it opens the way for the next request, which overwrites view_, the lists and session_; reset
  // earlier, this cleanup could release the new request's session.
  inputs_.Clear();
  inputs_.SetName(view_);
  inputs_.SetTotal(0);
  outputs_.Clear();
  ReleaseSession();
  worker_.RequestStop();
  kind_.store(kNone, std::memory_order_release);
}

bool TLWLD::Xbox360LiveRankingManager::ReadByPlayers() {
  const Deadline deadline = Deadline::From(&stopping_);
  TLWL::WLVector<TLString> boards;
  if (!boards_.GetViewBoards(view_, boards)) return false;
  const tl_size n = players_.size();
  TLWL::WLVector<XUID> ids;
  if (!TLKR::TLAllocationTransaction::Run([&] { ids.resize(n); })) return false;
  inputs_.Clear();
  inputs_.SetName(view_);
  inputs_.SetTotal(0);
  // Each player gets a row before anything is read, in the order of the request, and ids[i]
  // belongs to row i. Results are stored by position, so the two lists must stay in step.
  for (tl_size i = 0; i < n; ++i) {
    RankingScoreInput input;
    input.SetPlayer(players_[i]);
    input.SetName(view_);
    if (!inputs_.AppendInput(input)) return false;
    ids[i] = GetUserIdOfPlayer(players_[i]);
  }
  for (const TLString& board : boards) {
    TLWL::WLVector<tl_uint32> boardIds, columns;
    if (!boards_.GetBoardDefinition(board, boardIds, columns)) return false;
    XUSER_STATS_SPEC specs[kMaxViews];
    if (BuildSpecs(boardIds, columns, specs) == 0) return false;
    for (tl_size first = 0; first < n; first += kPlayerBatch) {
      const DWORD count = static_cast<DWORD>(n - first < kPlayerBatch ? n - first : kPlayerBatch);
      // Reading takes two calls. The first has no buffer and is expected to answer
      // ERROR_INSUFFICIENT_BUFFER with the size needed; any other answer fails the read. The
      // second fills the buffer.
      DWORD size = 0;
      // Only the first id's leaderboard is read for players.
      if (XUserReadStats(0, count, ids.data() + first, 1, specs, &size, nullptr, nullptr) !=
          ERROR_INSUFFICIENT_BUFFER) {
        return false;
      }
      HeapBlock buffer;
      if (size == 0 || size > kMaxResults || !buffer.Allocate(size)) return false;
      // The views, rows and columns are reached by pointers kept in these results, so they are
      // converted before the block is freed at the end of the pass.
      auto* results = static_cast<XUSER_STATS_READ_RESULTS*>(buffer.Get());
      XOVERLAPPED overlapped{};
      if (Finish(XUserReadStats(0, count, ids.data() + first, 1, specs, &size, results, &overlapped), overlapped,
                 deadline) != ERROR_SUCCESS) {
        return false;
      }
      if (results->dwNumViews > 1) return false;
      for (DWORD v = 0; v < results->dwNumViews; ++v) {
        const XUSER_STATS_VIEW& view = results->pViews[v];
        // Row k belongs to player first + k: with first at 100, row 3 fills input 103. More rows
        // than asked for would run into the next batch's players.
        if (view.dwNumRows > count) return false;
        const tl_int32 total = static_cast<tl_int32>(view.dwTotalViewRows);
        if (total > inputs_.GetTotal()) inputs_.SetTotal(total);
        for (DWORD k = 0; k < view.dwNumRows; ++k) {
          const XUSER_STATS_ROW& row = view.pRows[k];
          if (row.dwNumColumns > specs[0].dwNumColumnIds) return false;
          RankingScoreInput* input = inputs_.GetInput(first + k);
          if (!input) return false;
          input->SetName(view_);
          // With several boards the columns add up on one row, board by board, while the ranks are
          // overwritten, so those of the last board remain.
          input->SetRanks(static_cast<tl_int32>(row.dwRank), static_cast<tl_int32>(row.dwRank));
          ConvertRow(&row, boardIds, columns, *input, deadline);
        }
      }
    }
  }
  return true;
}

bool TLWLD::Xbox360LiveRankingManager::ReadByRank() {
  const Deadline deadline = Deadline::From(&stopping_);
  TLWL::WLVector<TLString> boards;
  if (!boards_.GetViewBoards(view_, boards)) return false;
  // Both ends count, so ranks 11 to 20 give 10 rows. The sum is done in 64 bits, as the distance
  // between extreme ranks would overflow 32.
  const tl_int64 n = static_cast<tl_int64>(lastRank_) - firstRank_ + 1;
  if (firstRank_ < 1 || n < 1) return false;
  inputs_.Clear();
  inputs_.SetName(view_);
  inputs_.SetTotal(0);
  for (const TLString& board : boards) {
    TLWL::WLVector<tl_uint32> boardIds, columns;
    if (!boards_.GetBoardDefinition(board, boardIds, columns)) return false;
    XUSER_STATS_SPEC specs[kMaxViews];
    const DWORD specCount = BuildSpecs(boardIds, columns, specs);
    if (specCount == 0) return false;
    for (tl_int64 first = 0; first < n; first += kRankBatch) {
      // The variable first counts from 0 and is also the index of the batch's first row in
      // inputs_. With first rank 11 and a batch size of 100, the batches start at ranks 11, 111
      // and so on.
      const DWORD count = static_cast<DWORD>(n - first < kRankBatch ? n - first : kRankBatch);
      DWORD size = 0;
      HANDLE enumerator = nullptr;
      if (XUserCreateStatsEnumeratorByRank(0, static_cast<DWORD>(firstRank_ + first), count, specCount, specs, &size,
                                           &enumerator) != ERROR_SUCCESS) {
        return false;
      }
      HeapBlock buffer;
      // Preset to a failure, so that a size out of bounds or a failed allocation takes the same
      // way out as a failed read, after the enumerator has been closed.
      DWORD result = ERROR_NOT_ENOUGH_MEMORY;
      XOVERLAPPED overlapped{};
      if (size > 0 && size <= kMaxResults && buffer.Allocate(size)) {
        result = Finish(XEnumerate(enumerator, buffer.Get(), size, nullptr, &overlapped), overlapped, deadline);
      }
      CloseHandle(enumerator);
      if (result != ERROR_SUCCESS) return false;
      const auto* results = static_cast<const XUSER_STATS_READ_RESULTS*>(buffer.Get());
      if (results->dwNumViews > specCount) return false;
      DWORD filled = 0;
      for (DWORD v = 0; v < results->dwNumViews; ++v) {
        const XUSER_STATS_VIEW& view = results->pViews[v];
        if (view.dwNumRows > count) return false;
        const tl_int32 total = static_cast<tl_int32>(view.dwTotalViewRows);
        if (total > inputs_.GetTotal()) inputs_.SetTotal(total);
        for (DWORD r = 0; r < view.dwNumRows; ++r) {
          const XUSER_STATS_ROW& row = view.pRows[r];
          if (row.dwNumColumns > specs[v].dwNumColumnIds) return false;
          const tl_size index = static_cast<tl_size>(first) + r;
          // Rows are made when their index is first reached. Later views and boards find them
          // there and add their columns to the same row.
          while (inputs_.GetCount() <= index) {
            RankingScoreInput blank;
            if (!inputs_.AppendInput(blank)) return false;
          }
          RankingScoreInput* input = inputs_.GetInput(index);
          // The first result with a user id decides the row's player, and later ones leave it.
          // When no id can be had, the row stays without a player but keeps its ranks and columns.
          if (!input->GetPlayer().IsValid() && row.xuid != 0) {
            // The row's player, known from here on by its id and name.
            char name[XUSER_NAME_SIZE + 1] = {};
            std::memcpy(name, row.szGamertag, XUSER_NAME_SIZE);
            TLWL::WLOnlineIdDataRef id;
            tl_uint8 raw[8];
            std::memcpy(raw, &row.xuid, 8);
            GetPlayerDataManager()->GetOrCreateOnlineId(id, raw, 8, name);
            if (!id.IsNull()) {
              Xbox360LivePlayerData data(id);
              TLWL::WLRefHandle handle;
              GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
              input->SetPlayer(handle);
            }
          }
          input->SetName(view_);
          input->SetRanks(static_cast<tl_int32>(row.dwRank), static_cast<tl_int32>(row.dwRank));
          ConvertRow(&row, boardIds, columns, *input, deadline);
        }
        // The fullest view decides: with 100 rows asked for and views of 40 and 37 rows, filled is
        // 40 and this board's batches end. The next board is still read, and a result without rows
        // is a success.
        if (view.dwNumRows > filled) filled = view.dwNumRows;
      }
      if (filled < count) break;  // the board has no more rows
    }
  }
  return true;
}

void TLWLD::Xbox360LiveRankingManager::ConvertRow(const void* rowRecord, const TLWL::WLVector<tl_uint32>& ids,
                                                  const TLWL::WLVector<tl_uint32>& columns, RankingScoreInput& input,
                                                  const Deadline&) {
  const auto& row = *static_cast<const XUSER_STATS_ROW*>(rowRecord);
  input.AppendValue(RankingScoreValue(static_cast<tl_int64>(row.i64Rating)));
  DWORD next = 0;
  // Here c counts the board's columns and next counts the row's results; they drift apart at
  // attachments, which were not requested. For the columns I64, I32, BIN, I32 the input gets the
  // rating, result 0, the download and result 1.
  for (tl_size c = 1; c < columns.size(); ++c) {
    if (columns[c] == RankingBoardTable::kColumnBinary) {
      RankingScoreValue attachment;
      // A failed download leaves an empty value in the column's place, so the later columns keep
      // their positions for the game's cursor.
      if (!DownloadAttachment(ids, row.xuid, attachment)) attachment.Clear();
      input.AppendValue(attachment);
      continue;
    }
    if (next >= row.dwNumColumns) continue;
    const XUSER_DATA& data = row.pColumns[next++].Value;
    switch (data.type) {
      case XUSER_DATA_TYPE_INT32: input.AppendValue(RankingScoreValue(static_cast<tl_int32>(data.nData))); break;
      case XUSER_DATA_TYPE_INT64: input.AppendValue(RankingScoreValue(static_cast<tl_int64>(data.i64Data))); break;
      case XUSER_DATA_TYPE_DOUBLE: input.AppendValue(RankingScoreValue(static_cast<tl_float64>(data.dblData))); break;
      case XUSER_DATA_TYPE_UNICODE: {
        TLString text = TLWL::WLEmptyText();
        // cbData counts bytes, two to a UTF-16 unit, and the copy ends early at a zero: 10 bytes
        // holding abcd and a zero give 5 units and 4 characters.
        const DWORD units = data.string.cbData / 2;
        for (DWORD i = 0; data.string.pwszData && i < units && data.string.pwszData[i]; ++i) {
          text.push_back(data.string.pwszData[i]);
        }
        input.AppendValue(RankingScoreValue(text));
        break;
      }
      case XUSER_DATA_TYPE_BINARY:
        input.AppendValue(RankingScoreValue(data.binary.pbData, data.binary.pbData ? data.binary.cbData : 0));
        break;
      default: break;  // consumed, nothing appended
    }
  }
}

bool TLWLD::Xbox360LiveRankingManager::DownloadAttachment(const TLWL::WLVector<tl_uint32>& ids, tl_uint64 player,
                                                          RankingScoreValue& out) {
  if (ids.empty()) return false;
  // The storage item is keyed by the board's first id, the same one WriteScores hands to
  // UploadAttachment; if the two differed, attachments would not be found.
  const tl_uint32 viewId = ids[0];
  WCHAR path[XSTORAGE_MAX_PATH];
  DWORD length = XSTORAGE_MAX_PATH;
  if (XStorageBuildServerPathByXuid(player, XSTORAGE_FACILITY_PER_USER_TITLE, &viewId, 4, u"", path, &length) !=
      ERROR_SUCCESS) {
    return false;
  }
  HeapBlock buffer;
  if (!buffer.Allocate(kFirstDownload)) return false;
  XSTORAGE_DOWNLOAD_TO_MEMORY_RESULTS results{};
  // The first try offers 65536 bytes, which spares small items a second call. For a larger one
  // dwBytesTotal gives the whole size, and the download is repeated with a block of that size.
  DWORD result = XStorageDownloadToMemory(UserIndex(), path, kFirstDownload, static_cast<std::uint8_t*>(buffer.Get()),
                                          sizeof results, &results, nullptr);
  if (result == ERROR_INSUFFICIENT_BUFFER || result == ERROR_FUNCTION_FAILED) {
    // Once more with the item's whole size, within bounds.
    if (results.dwBytesTotal == 0 || results.dwBytesTotal > kMaxAttachment || !buffer.Allocate(results.dwBytesTotal)) {
      return false;
    }
    const DWORD room = results.dwBytesTotal;
    result = XStorageDownloadToMemory(UserIndex(), path, room, static_cast<std::uint8_t*>(buffer.Get()),
                                      sizeof results, &results, nullptr);
  }
  if (result != ERROR_SUCCESS || results.dwBytesTotal > buffer.Size()) return false;
  out.SetBinary(buffer.Get(), results.dwBytesTotal);
  return true;
}

bool TLWLD::Xbox360LiveRankingManager::UploadAttachment(HANDLE session, tl_uint32 viewId,
                                                        const RankingScoreValue& value, const Deadline& deadline) {
  // Without a buffer this answers just the size. An attachment column that the game filled with no
  // bytes fails here, and the whole write with it.
  const tl_uint32 size = value.ReadBinary(nullptr, 0);
  if (size == 0) return false;
  HeapBlock bytes;
  if (!bytes.Allocate(size)) return false;
  value.ReadBinary(bytes.Get(), size);
  XNQOS* qos = nullptr;
  if (XNetQosServiceLookup(0, nullptr, &qos) != 0 || !qos) return false;
  while (qos->cxnqos > 0 && !(qos->axnqosinfo[0].bFlags & XNET_XNQOSINFO_COMPLETE) && !deadline.Passed()) {
    TLSleepMicroseconds(kQosPollMicroseconds);
  }
  const bool measured = qos->cxnqos > 0 && (qos->axnqosinfo[0].bFlags & XNET_XNQOSINFO_COMPLETE);
  // An unfinished probe counts as too slow. A median round trip of 2000 ms still passes, 2001 does
  // not, and then nothing is uploaded. The result is taken before the probe's record is released.
  const bool tooSlow = !measured || qos->axnqosinfo[0].wRttMedInMsecs > kMaxRoundTripMilliseconds;
  XNetQosRelease(qos);
  if (tooSlow) return false;
  WCHAR path[XSTORAGE_MAX_PATH];
  DWORD length = XSTORAGE_MAX_PATH;
  if (XStorageBuildServerPath(UserIndex(), XSTORAGE_FACILITY_PER_USER_TITLE, &viewId, 4, u"", path, &length) !=
      ERROR_SUCCESS) {
    return false;
  }
  XOVERLAPPED overlapped{};
  if (Finish(XStorageUploadFromMemory(UserIndex(), path, size, static_cast<const std::uint8_t*>(bytes.Get()),
                                      &overlapped),
             overlapped, deadline) != ERROR_SUCCESS) {
    return false;
  }
  // The attachment's size goes on the own player's entry.
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  if (!own.IsValid()) own = EnsureOwnLivePlayer();
  const tl_uint64 ownId = GetUserIdOfPlayer(own);
  if (ownId == 0) return false;
  // The size is written after the upload has succeeded, so none is recorded for bytes that did not
  // arrive. The property and the record are locals, which Finish keeps alive by waiting for the
  // call.
  XUSER_PROPERTY property{};
  property.dwPropertyId = kAttachmentSizeProperty;
  property.value.type = XUSER_DATA_TYPE_INT32;
  property.value.nData = static_cast<LONG>(size);
  XSESSION_VIEW_PROPERTIES record{viewId, 1, &property};
  XOVERLAPPED written{};
  return Finish(XUserWriteStats(session, ownId, 1, &record, &written), written, deadline) == ERROR_SUCCESS;
}

bool TLWLD::Xbox360LiveRankingManager::WriteScores() {
  const Deadline deadline = Deadline::From(&stopping_);
  TLWL::WLVector<TLString> boards;
  if (!boards_.GetViewBoards(view_, boards)) return false;
  // Through the light session's platform session when the request came with one, else a
  // temporary statistics session of the signed-in user.
  const bool temporary = session_ == nullptr;
  HANDLE session = temporary ? OpenStatisticsSession() : session_->GetPlatformSessionHandle();
  if (!session) return false;
  bool ok = true;
  for (tl_size b = 0; ok && b < boards.size(); ++b) {
    TLWL::WLVector<tl_uint32> ids, columns;
    if (!boards_.GetBoardDefinition(boards[b], ids, columns)) {
      ok = false;
      break;
    }
    TLWL::WLVector<XUSER_PROPERTY> properties;
    // Sized up front for one property per column, because the records keep a pointer to this
    // storage and a growing list could move it.
    if (!TLKR::TLAllocationTransaction::Run([&] { properties.resize(columns.size()); })) {
      ok = false;
      break;
    }
    const tl_uint32 attachmentView = ids.empty() ? 0 : ids[0];
    for (tl_size k = 0; ok && k < players_.size() && k < outputs_.GetCount(); ++k) {
      RankingScoreOutput* output = outputs_.GetOutput(k);
      RankingScoreValue attachment;
      bool hasAttachment = false;
      XSESSION_VIEW_PROPERTIES records[kMaxViews];
      DWORD recordCount = 0;
      // Makes one record for each leaderboard id, up to kMaxViews. The records share a single
      // property array: each turn rewinds the cursor and refills the array with the same values,
      // so the earlier records stay right.
      for (tl_size i = 0; i < ids.size() && recordCount < kMaxViews; ++i) {
        DWORD placed = 0;
        output->ResetCursor();
        for (tl_size c = 0; c < columns.size(); ++c) {
          RankingScoreValue value;
          // The game may add fewer values than the board has columns; the remaining columns are
          // then left out of the record.
          if (!output->ReadNextValue(&value)) break;
          if (columns[c] == RankingBoardTable::kColumnBinary) {
            attachment = value;
            hasAttachment = true;
          } else if (MakeProperty(columns[c], value, properties[placed])) {
            ++placed;
          }
        }
        records[recordCount++] = XSESSION_VIEW_PROPERTIES{ids[i], placed, properties.data()};
      }
      XOVERLAPPED overlapped{};
      const tl_uint64 player = GetUserIdOfPlayer(players_[k]);
      if (player == 0 || Finish(XUserWriteStats(session, player, recordCount, records, &overlapped), overlapped,
                                deadline) != ERROR_SUCCESS) {
        ok = false;
        break;
      }
      // The attachment follows the player's scores. If it fails, ok ends both loops and event 21
      // reports false, even though this player's scores were accepted.
      if (hasAttachment && !UploadAttachment(session, attachmentView, attachment, deadline)) ok = false;
    }
  }
  if (temporary) CloseStatisticsSession(session);
  return ok;
}

TLWLD::RankingManager* TLWLD::CreateLiveRankingManager() {
  return new (alignof(Xbox360LiveRankingManager), GetMiddlewareHeap()) Xbox360LiveRankingManager();
}
