// The sessions of the save library: every select, save or load is queued with the session
// manager and runs to its end on the library's thread "SLSession". The game holds a
// handle, polls the status, answers the operations the session waits on (a confirmation,
// a message, an error, a folder) and reads the result once the status is 20.
//
// Lock order: the system's lock, then the manager's, then a session's. A session deleted
// before it ran (a cancel of the queue, a suspension, the shutdown) leaves result 9.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingleSignal.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace SaveLoad2 {

class SLSaveContent;
class SLLoadContent;
class SLStorage;
class SLSession;
class SLSessionManager;

// Session statuses.
enum : tl_int32 {
  kSLStatusLoading = 1,
  kSLStatusWriting = 2,
  kSLStatusFinished = 20,
  kSLStatusQueued = 21,
  kSLStatusWorking = 22,
  kSLStatusFolderWait = 24,
  kSLStatusNoManager = 25,
};
// Session results.
enum : tl_int32 {
  kSLResultDone = 0,
  kSLResultDeclined = 1,
  kSLResultStorageInvalid = 2,
  kSLResultNoSpace = 3,
  kSLResultNoStorage = 4,
  kSLResultNoFile = 6,
  kSLResultBroken = 7,
  kSLResultFailed = 8,
  kSLResultAborted = 9,
};
constexpr tl_int32 kSLNoAnswer = 3;

struct SLSessionResultInfo {
  std::atomic<tl_int32> references{1};
  std::atomic<tl_int32> result{0};
  // Set when the session is deleted: a handle then reads 20 without asking the manager,
  // which may be gone with the library.
  std::atomic<bool> finished{false};
  void AddRef() { references.fetch_add(1); }
  void Release();
};

// ---- operations

class SLOperation {
 public:
  virtual ~SLOperation() {}
  virtual tl_int32 GetId() const = 0;

 protected:
  // Sets the status to the id, waits for an answer other than 3 (polling every 16666
  // microseconds) and resets the session; false when the session is cancelled.
  bool Wait(SLSession* session, tl_int32* answer, bool takeStoredAnswer);
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> waitLock_;
};

// Answer 0 accepts; 0 (go on) or 9 (declined or cancelled).
class SLConfirmOperation : public SLOperation {
 public:
  tl_int32 Run(SLSession* session);
};
// Answer 0 acknowledges.
class SLNotifyOperation : public SLOperation {
 public:
  tl_int32 Run(SLSession* session);
};
// Answer 2 retries; an answer stored before the operation is taken at once.
class SLErrorOperation : public SLOperation {
 public:
  tl_int32 Run(SLSession* session);
};

#define SL_OPERATION(name, base, id) \
  class name : public base {         \
   public:                           \
    tl_int32 GetId() const override { return id; } \
  }
SL_OPERATION(SLLoadedNotifyOperation, SLNotifyOperation, 4);
SL_OPERATION(SLSavedNotifyOperation, SLNotifyOperation, 5);
SL_OPERATION(SLLoadConfirmOperation, SLConfirmOperation, 7);
SL_OPERATION(SLSaveConfirmOperation, SLConfirmOperation, 8);
SL_OPERATION(SLOverwriteConfirmOperation, SLConfirmOperation, 9);
SL_OPERATION(SLNoStorageConfirmOperation, SLConfirmOperation, 11);
SL_OPERATION(SLInvalidStorageConfirmOperation, SLConfirmOperation, 12);
SL_OPERATION(SLNoSpaceConfirmOperation, SLConfirmOperation, 13);
SL_OPERATION(SLLoadErrorOperation, SLErrorOperation, 15);
SL_OPERATION(SLSaveErrorOperation, SLErrorOperation, 16);
SL_OPERATION(SLNoFileErrorOperation, SLErrorOperation, 18);
SL_OPERATION(SLBrokenFileErrorOperation, SLErrorOperation, 19);
#undef SL_OPERATION

// ---- sessions

class SLSession {
 public:
  enum : tl_int32 { kKindBase = 12, kKindSelect = 0, kKindSave = 2, kKindLoad = 3 };

  SLSession();
  virtual ~SLSession();
  SLSession(const SLSession&) = delete;
  SLSession& operator=(const SLSession&) = delete;

  virtual tl_int32 GetKind() const { return kKindBase; }
  virtual void Run() = 0;
  virtual const tl_wchar* GetContentName() const { return u""; }

  // All under the session's lock.
  void Cancel();
  void SetResult(tl_int32 result);
  bool BuildFileName();
  tl_int32 GetStatus();
  void SetStatus(tl_int32 status);
  tl_int32 GetAnswer();
  // Status 22 and the answer, unless cancelled.
  void Answer(tl_int32 answer, const tl_wchar* path);
  void GetAnswerPath(TLTX::TLString& out);
  // Status 22 and answer 3, unless cancelled.
  void ResetAnswer();
  tl_int32 GetError();
  void SetError(tl_int32 error);
  bool IsCancelled();
  tl_uint32 GetId() const { return id_; }
  void SetId(tl_uint32 id) { id_ = id; }
  tl_uint32 GetNumber() const { return number_; }
  SLSessionResultInfo* GetResultInfo() const { return result_; }
  bool HasRun() const { return ran_; }
  void MarkRun() { ran_ = true; }

  // Waiting for a folder (status 24): 0 with the folder stored in the storage (made, mode
  // 0700, when missing), else 9 (declined sets the flag, or cancelled).
  tl_int32 WaitForFolder(SLStorage* storage, bool* declined);
  // 0 when the storage is usable (result 0), else 9 with the result set.
  tl_int32 StorageCheck(SLStorage* storage, bool* declined);
  tl_int32 StorageReselect(SLStorage* storage, bool* declined);

  SLSession* next = nullptr;  // the manager's queue

 protected:
  // The file's path in the storage's folder.
  void MakePath(SLStorage* storage, const tl_wchar* extension, TLTX::TLString& out);

  TLTX::TLString baseName_;
  tl_uint32 number_ = 0;
  SLNoStorageConfirmOperation noStorage_;
  SLInvalidStorageConfirmOperation invalidStorage_;

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> folderWaitLock_;
  tl_int32 answer_ = kSLNoAnswer;
  TLTX::TLString answerPath_;
  tl_int32 status_ = kSLStatusQueued;
  tl_int32 error_ = 0;
  SLSessionResultInfo* result_ = nullptr;
  tl_uint32 id_ = 0;
  bool cancelled_ = false;
  bool ran_ = false;
};

class SLSelectStorageSession : public SLSession {
 public:
  explicit SLSelectStorageSession(SLStorage* storage);
  ~SLSelectStorageSession() override;
  tl_int32 GetKind() const override { return kKindSelect; }
  void Run() override;

 private:
  SLStorage* storage_;
};

class SLSaveSession : public SLSession {
 public:
  SLSaveSession(SLSaveContent* content, SLStorage* storage, tl_uint32 number, tl_int32 mode);
  ~SLSaveSession() override;
  tl_int32 GetKind() const override { return kKindSave; }
  void Run() override;
  const tl_wchar* GetContentName() const override;

 private:
  SLSaveContent* content_;
  SLStorage* storage_;
  tl_int32 mode_;
  SLOverwriteConfirmOperation overwrite_;
  SLSaveConfirmOperation saveConfirm_;
  SLNoSpaceConfirmOperation noSpace_;
  SLSaveErrorOperation saveError_;
  SLSavedNotifyOperation saved_;
};

class SLLoadSession : public SLSession {
 public:
  SLLoadSession(SLLoadContent* content, SLStorage* storage, tl_uint32 number, tl_int32 mode);
  ~SLLoadSession() override;
  tl_int32 GetKind() const override { return kKindLoad; }
  void Run() override;
  const tl_wchar* GetContentName() const override;

 private:
  SLLoadContent* content_;
  SLStorage* storage_;
  tl_int32 mode_;
  SLLoadConfirmOperation loadConfirm_;
  SLLoadErrorOperation loadError_;
  SLNoFileErrorOperation noFile_;
  SLBrokenFileErrorOperation broken_;
  SLLoadedNotifyOperation loaded_;
};

// ---- handle and manager

class SLSessionHandle {
 public:
  SLSessionHandle() {}
  SLSessionHandle(SLSessionManager* manager, tl_uint32 id, SLSessionResultInfo* result, tl_int32 kind);
  SLSessionHandle(const SLSessionHandle& other);
  SLSessionHandle& operator=(const SLSessionHandle& other);
  ~SLSessionHandle() { Release(); }

  tl_int32 GetStatus() const;
  void Answer(tl_int32 answer) const;
  void AnswerPath(tl_int32 answer, const tl_wchar* path) const;
  void Cancel() const;
  tl_int32 GetResult() const;
  tl_int32 GetKind() const { return kind_; }
  bool IsEmpty() const { return manager_ == nullptr; }
  void Release();

 private:
  SLSessionManager* manager_ = nullptr;
  tl_uint32 id_ = 0;
  SLSessionResultInfo* result_ = nullptr;
  tl_int32 kind_ = SLSession::kKindBase;
};

class SLSessionRunnable : public TLKR::TLRunnable {
 public:
  explicit SLSessionRunnable(SLSessionManager* manager) : manager_(manager) {}
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  void Stop() { stop_ = true; }
  void Wake() { signal_.Signal(); }

 private:
  SLSessionManager* manager_;
  std::atomic<bool> stop_{false};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainSingleSignal> signal_;
};

class SLSessionManager {
 public:
  SLSessionManager() {}
  ~SLSessionManager() { Shutdown(); }
  SLSessionManager(const SLSessionManager&) = delete;
  SLSessionManager& operator=(const SLSessionManager&) = delete;

  // Once: the thread "SLSession". False when it cannot be made.
  bool Start();
  // Queues the session (the manager owns it from now on) and wakes the thread.
  SLSessionHandle AddSession(SLSession* session);
  // Runs the front session and deletes it; false when the queue is empty.
  bool RunOne();
  // The front session cancelled, every other queued session deleted.
  void Suspend();
  // The same, cancelling the front one only when asked; true when the queue was empty.
  bool CancelSessions(bool cancelRunning);
  // Stops the thread (the running session cancelled, so that its waits end) and deletes
  // every session. A thread still held (by a write the system holds) after waitMs (-1: no
  // bound) is left running: false, and the thread, its runnable and the sessions stay
  // (their memory is never freed under it; the manager must not be deleted then). A later
  // call waits for it again and, once it has ended, deletes them.
  bool Shutdown(tl_int32 waitMs = -1);
  // The thread was left running by a bounded shutdown.
  bool IsLeftRunning() const { return leftRunning_; }
  bool IsStarted() const { return thread_ != nullptr; }
  // Whether the thread has work in hand: a session queued, or the running one working,
  // reading or writing (not one waiting for the game's answer or a folder).
  bool IsWorking();

  // For the handles, under the manager's lock.
  tl_int32 GetStatusOf(tl_uint32 id);
  void AnswerTo(tl_uint32 id, tl_int32 answer, const tl_wchar* path);
  void CancelSession(tl_uint32 id);

 private:
  SLSession* Find(tl_uint32 id);
  // Deletes the sessions after the front one; those that never ran end with result 9.
  void DropQueuedLocked();
  static void Delete(SLSession* session);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  SLSession* front_ = nullptr;
  tl_uint32 nextId_ = 0;
  SLSessionRunnable* runnable_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  bool leftRunning_ = false;
};

}  // namespace SaveLoad2
