// The queue of the platform's session calls. Each task issues one asynchronous platform
// call, polls it at every run of the queue, cancels it at its deadline (result 1460) and
// leaves the platform's result in the task for the owner to collect by task id (finished
// tasks are kept). The platform session handle lives here. The session search is
// synchronous on the platform, so the search task hands it to the worker thread
// "Wickerline XSessionWorking" and waits for it; the search routine also serves callers
// on their own threads.
//
// Results: 0 success, the platform's codes, 6 without a session handle, 14 when a buffer
// cannot be had, 1460 on time-out; a search that could not run or failed finishes with
// 1627 (a search that ran and found nothing: 0 and no results).
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/source/session/TaskManager.h"
#include "Platform/Live/XLiveSession.h"

namespace TLWLD {

// A search result as the platform matching system keeps it: the values and the 60-byte
// session information.
struct WLSessionSearchRecord {
  TLWL::WLVector<TLWL::WLValue> values;
  tl_uint8 sessionInformation[60] = {};
};

// The platform calls the queue makes (the platform's own by default; tests replace them).
struct XSessionPlatformCalls {
  decltype(&XSessionCreate) create = &XSessionCreate;
  decltype(&XSessionDelete) remove = &XSessionDelete;
  decltype(&XSessionJoinRemote) joinRemote = &XSessionJoinRemote;
  decltype(&XSessionJoinLocal) joinLocal = &XSessionJoinLocal;
  decltype(&XSessionLeaveRemote) leaveRemote = &XSessionLeaveRemote;
  decltype(&XSessionLeaveLocal) leaveLocal = &XSessionLeaveLocal;
  decltype(&XSessionModify) modify = &XSessionModify;
  decltype(&XSessionStart) start = &XSessionStart;
  decltype(&XSessionEnd) end = &XSessionEnd;
  decltype(&XSessionMigrateHost) migrateHost = &XSessionMigrateHost;
  decltype(&XSessionArbitrationRegister) arbitrationRegister = &XSessionArbitrationRegister;
  decltype(&XSessionSearch) search = &XSessionSearch;
  decltype(&XUserFindUsers) findUsers = &XUserFindUsers;
  decltype(&XGetOverlappedResult) overlappedResult = &XGetOverlappedResult;
  decltype(&XGetOverlappedExtendedError) extendedError = &XGetOverlappedExtendedError;
  decltype(&XCancelOverlapped) cancel = &XCancelOverlapped;
};
// Replaces the calls of every manager and search from now on (null: the platform's).
void SetXSessionPlatformCalls(const XSessionPlatformCalls* calls);

class XSessionAPIManager : public TaskManager {
 public:
  static constexpr tl_uint32 kNoSessionHandle = 6;
  static constexpr tl_uint32 kOutOfMemory = 14;
  static constexpr tl_uint32 kTimedOut = 1460;
  static constexpr tl_uint32 kSearchFailed = 1627;
  static constexpr tl_uint32 kNoLocalUser = 254;

  enum Call : tl_int32 {
    kCreate, kDelete, kJoinRemote, kJoinLocal, kLeaveRemote, kLeaveLocal, kModify, kStart, kEnd,
    kMigrate, kArbitration, kSearch,
  };

  class XSessionTaskInfo : public TaskInfo {
   public:
    tl_uint32 result = 0;
    Call call = kStart;
  };
  class XSessionCreateTaskInfo : public XSessionTaskInfo {
   public:
    tl_uint32 flags = 0, userIndex = 0, publicSlots = 0, privateSlots = 0;
    tl_uint64 nonce = 0;
    XSESSION_INFO info{};
    HANDLE handle = nullptr;
  };
  // Join and leave of a remote user.
  class XSessionJoinRemoteTaskInfo : public XSessionTaskInfo {
   public:
    tl_uint64 userId = 0;
    tl_uint32 privateSlot = 0;
  };
  // Join and leave of a local user.
  class XSessionJoinLocalTaskInfo : public XSessionTaskInfo {
   public:
    tl_uint32 userIndex = 0;
    tl_uint32 privateSlot = 0;
  };
  class XSessionModifyTaskInfo : public XSessionTaskInfo {
   public:
    tl_uint32 flags = 0, publicSlots = 0, privateSlots = 0;
  };
  class XSessionMigrateHostTaskInfo : public XSessionTaskInfo {
   public:
    tl_uint32 userIndex = kNoLocalUser;
    XSESSION_INFO info{};
  };
  class XSessionArbitrationRegisterTaskInfo : public XSessionTaskInfo {
   public:
    ~XSessionArbitrationRegisterTaskInfo() override;
    tl_uint64 nonce = 0;
    void* results = nullptr;  // middleware heap, freed with the task
    tl_uint32 resultsSize = 0;
    bool sizeKnown = false;
  };
  class XSessionSearchTaskInfo : public XSessionTaskInfo {
   public:
    TLWL::WLVector<TLWL::WLValue> values;
    TLWL::WLVector<TLWL::WLSessionInfo> results;
    tl_uint32 resultsWanted = 0;
  };

  class XSessionAPIWorkerThread : public Thread {
   public:
    XSessionAPIWorkerThread() : Thread("Wickerline XSessionWorking", 8192, 33333) {}
    void Update() override;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    bool succeeded = false;
    TLWL::WLVector<TLWL::WLValue> searchValues;
    TLWL::WLVector<TLWL::WLSessionInfo> searchResults;
    tl_uint32 resultsWanted = 0;
  };

  // The clock of the queue (null: the middleware's millisecond clock).
  explicit XSessionAPIManager(Clock clock = nullptr);
  ~XSessionAPIManager() override;

  // Each answers the task id, 0 when the task could not be made.
  tl_uint32 QueueCreate(tl_uint32 flags, tl_uint32 userIndex, tl_uint32 publicSlots, tl_uint32 privateSlots,
                        const void* sessionInformation);
  tl_uint32 QueueDelete();
  tl_uint32 QueueJoinRemote(tl_uint64 userId, tl_uint32 privateSlot);
  tl_uint32 QueueJoinLocal(tl_uint32 userIndex, tl_uint32 privateSlot);
  tl_uint32 QueueLeaveRemote(tl_uint64 userId);
  tl_uint32 QueueLeaveLocal(tl_uint32 userIndex);
  tl_uint32 QueueModify(tl_uint32 flags, tl_uint32 publicSlots, tl_uint32 privateSlots);
  tl_uint32 QueueStart();
  tl_uint32 QueueEnd();
  tl_uint32 QueueBecomeHost(tl_uint32 userIndex);
  tl_uint32 QueueFollowHost(const void* sessionInformation);
  tl_uint32 QueueArbitrationRegister(tl_uint64 nonce);
  tl_uint32 QueueSearch(const TLWL::WLVector<TLWL::WLValue>& values, tl_uint32 resultsWanted);

  HANDLE GetSessionHandle() const { return sessionHandle_; }
  // Runs the queue with the clock's time.
  void RunQueue() { Run(ReadClock()); }
  // The finished task of the id (null while it runs or when unknown).
  XSessionTaskInfo* FindResult(tl_uint32 id) { return static_cast<XSessionTaskInfo*>(FindFinishedTask(id)); }

  // The search routine; true on success.
  static bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>& values, tl_uint32 resultsWanted,
                             TLWL::WLVector<TLWL::WLSessionInfo>& out);
  static bool SearchSessionRecords(const TLWL::WLVector<TLWL::WLValue>& values, tl_uint32 resultsWanted,
                                   TLWL::WLVector<WLSessionSearchRecord>& out);
  // The values of one search result record (what SearchSessions builds its description
  // from); lookedUpHost is appended under 0x8000000A when not 0.
  static bool ResultValues(const XSESSION_SEARCHRESULT& result, tl_uint64 lookedUpHost,
                           TLWL::WLVector<TLWL::WLValue>& out);

 private:
  tl_uint32 Queue(XSessionTaskInfo* task);
  void StepCall();
  void StepWait();
  void StepArbitrationBuffer();
  void StepSearchStart();
  void StepSearchWait();
  // Ends the front task with the result (and the create and delete follow-ups).
  void Finish(XSessionTaskInfo* task, tl_uint32 result);
  XSessionTaskInfo* Front() { return static_cast<XSessionTaskInfo*>(GetFrontTask()); }

  XOVERLAPPED overlapped_{};
  HANDLE sessionHandle_ = nullptr;
  XSessionAPIWorkerThread worker_;
};

}  // namespace TLWLD
