/*
 * Holds the steps that prepare a pooled task for one transfer, open its source, close it and
 * report once. Opens and closes are queued to a loader with the addresses of the task's status
 * words; the open and close handlers poll those words and change nothing while the answer is
 * outstanding. A missing patched or cached copy leads to the next source, a cancel or fatal error
 * to a closing state.
 */
#include "ClassLibrary/Core/Resource/TransferTask.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRSD {

namespace {

const char kTaskSource[] = "ClassLibrary/Core/Resource/Source/TransferTask";

// Shared by all tasks and raised before use, so the first transfer gets 1 and none starts out as
// 0.
tl_uint64 gLastTransferId = 0;

bool IsClosingState(tl_int32 state) {
  return state == kStateWaitClose || state == kStateLoopEnd || state == kStateError || state == kStateForceTerminate;
}

}  // namespace

TransferTask::TransferTask() {}

TransferTask::~TransferTask() { DestroyInterpreter(); }

void TransferTask::ClearCommon() {
  errorReason_ = 0;
  Write(readStatus_, 0);
  Write(cacheWriteStatus_, 0);
  Write(openStatus_, 0);
  Write(errorStatus_, kTransferNoError);
  openKind_ = 0;
  savedOpenKind_ = 0;
  patch_ = 0;
  SetNextTask(nullptr);
  DestroyInterpreter();
  begin_ = 0;
  end_ = 0;
  seek_ = -1;
  totalSize_ = 0;
  inspection_ = 0;
  remaining_ = 0;
  inFlight_ = 0;
  __atomic_store_n(&cacheEntry_, static_cast<const CacheIndexEntry*>(nullptr), __ATOMIC_SEQ_CST);
  __atomic_store_n(&statusFlags_, 0u, __ATOMIC_SEQ_CST);
  __atomic_store_n(&control_, 0, __ATOMIC_SEQ_CST);
  SetScheduled(false);
  Write(state_, kStateNone);
}

bool TransferTask::Initialize(const tl_wchar* path, TransferTaskManager* manager, TLResourceInfo* info,
                              TLKR::TLAllocator* dataAllocator) {
  {
    // Under the step lock: a cancel meant for the last transfer either lands before the
    // words are cleared or finds the new number and does nothing.
    TLScopedLock lock(stepLock_);
    ClearCommon();
    __atomic_store_n(&transferId_, __atomic_add_fetch(&gLastTransferId, 1, __ATOMIC_SEQ_CST), __ATOMIC_SEQ_CST);
  }
  dataAllocator_ = dataAllocator;
  SetInfo(info);
  manager_ = manager;
  path_ = path ? path : u"";
  const tl_uint8 kind = info ? info->GetKind() : static_cast<tl_uint8>(kTLResourceKindPlain);
  const bool query = !KindHas(kind, kTLResourceKindNoPatch);
  pathLoader_ = manager ? manager->SelectLoader(path_.c_str(), query) : nullptr;
  cacheableLoader_ = manager ? manager->GetCacheableFileLoader() : nullptr;
  currentLoader_ = pathLoader_;
  postProcessor_ = manager ? manager->GetPostProcessor() : nullptr;
  if (info) info->MarkLoading();
  SetMayAllocate(true);
  return true;
}

// Resets just these counters; the status words, the state and any interpreter stay until the next
// Initialize runs ClearCommon.
bool TransferTask::Recycle(TLKR::TLAllocator*) {
  errorReason_ = 0;
  remaining_ = 0;
  inFlight_ = 0;
  return true;
}

void TransferTask::SetState(tl_int32 state, bool force) {
  // Closing states may follow one another, but the way back needs force: from kStateError a move
  // to kStateWaitClose passes, one to kStatePrepare panics.
  if (!force && IsClosingState(GetState()) && !IsClosingState(state)) {
    TLPanic(kTaskSource, __LINE__, "Tried to shift into lower priority.");
  }
  Write(state_, state);
}

void TransferTask::RequestCancel(bool hard) {
  tl_int32 old = GetControl();
  for (;;) {
    // A transfer already marked loaded ignores the cancel. A failed exchange reloads old, so each
    // retry tests this bit again and keeps bits set meanwhile; a soft cancel does not remove an
    // earlier hard one.
    if (old & kControlLoaded) return;
    const tl_int32 wanted = old | kControlCancel | (hard ? kControlHardCancel : 0);
    if (__atomic_compare_exchange_n(&control_, &old, wanted, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) return;
  }
}

void TransferTask::ForceTerminate() {
  SetStatus(kForced);
  Write(state_, kStateForceTerminate);
}

void TransferTask::Finish() {
  // Keeps the report to one, whether the task ends here or in HandleWaitClose. kDone is set last,
  // after the file is closed and the state is back at kStateNone.
  if (IsDone()) return;
  Report();
  file_.Close();
  Write(state_, kStateNone);
  SetStatus(kDone);
}

void TransferTask::SubmitClose() {
  // Goes to the loader used for the last open. The answer arrives in the same word as the open's,
  // where HandleWaitClose looks for kTransferClosed.
  FileCloseRequest request = {path_.c_str(), &stream_, &openStatus_};
  currentLoader_->QueueClose(request);
  Write(state_, kStateWaitClose);
}

bool TransferTask::IsReadDone() {
  // Nothing in flight counts as done. Otherwise a finished read is not enough: its cache write
  // must be done as well.
  return inFlight_ == 0 || (Read(readStatus_) == kTransferDone && Read(cacheWriteStatus_) == kTransferDone);
}

bool TransferTask::IsTerminating() const { return manager_ && (manager_->GetTerminateWord() & 1) != 0; }

bool TransferTask::CheckError() {
  switch (Read(errorStatus_)) {
    case kTransferAborted:
      SetStatus(kAborted);
      break;
    case kTransferMediumChanged:
      SetStatus(kMediumChanged);
      break;
    case kTransferFailed:
      SetStatus(kFailed);
      break;
    default:
      // False covers both no error yet and errors that allow a fallback; the open handlers tell
      // them apart by comparing with kTransferNoError.
      return false;
  }
  SetState(kStateForceTerminate, false);
  return true;
}

void TransferTask::SubmitOpen(FileLoader* loader) {
  currentLoader_ = loader;
  FileOpenRequest request = {path_.c_str(), &file_,        &stream_,  openKind_,     patch_,      &openStatus_,
                             &errorStatus_, this,          callback_, callbackData_, &cacheEntry_};
  loader->QueueOpen(request);
}

void TransferTask::DestroyInterpreter() {
  if (interpreter_) TLDelete(interpreter_);
  interpreter_ = nullptr;
}

tl_int64 TransferTask::SourceSize() {
  const CacheIndexEntry* entry = GetCacheEntry();
  // The index size comes first because HandleCacheOpen accepts a cache entry even when the open
  // word does not say opened.
  return entry ? static_cast<tl_int64>(entry->size) : file_.GetSize();
}

void TransferTask::HandlePatchOpen() {
  if (Read(openStatus_) == kTransferOpened) {
    SetStatus(kOpened);
    if (IsCancelRequested()) {
      SetState(kStateForceTerminate, false);
      return;
    }
    if (patch_ != 1) TLPanic(kTaskSource, __LINE__, "Invalid State...");
    SetState(kStatePrepare, false);
    return;
  }
  // kTransferNoError here means the loader has not answered yet, so the state stays and a later
  // call looks again.
  if (CheckError() || Read(errorStatus_) == kTransferNoError) return;
  // No patched copy: the plain file.
  Write(errorStatus_, kTransferNoError);
  patch_ = 0;
  pathLoader_ = manager_->SelectLoader(path_.c_str(), false);
  if (openKind_ != 0) {
    // HandleCacheOpen sets openKind_ to 2 on a miss. If the saved kind is 1, keeping 2 would make
    // a cached plain copy end the transfer as kAlreadyCached instead of moving on to
    // kStatePrepare.
    openKind_ = savedOpenKind_;
    SubmitOpen(cacheableLoader_);
    SetState(kStateCacheOpen, false);
  } else {
    SubmitOpen(pathLoader_);
    SetState(kStateFileOpen, false);
  }
}

void TransferTask::HandleCacheOpen() {
  if (Read(openStatus_) == kTransferOpened || GetCacheEntry()) {
    SetStatus(kOpened);
    // Kind 2 ends the transfer once a cached copy turns up, and is tested before the cancel, so a
    // cancelled task still gets kAlreadyCached. Kind 1 goes on to prepare.
    if (openKind_ == 2) {
      SetStatus(kAlreadyCached);
      SetState(kStateForceTerminate, false);
    } else if (IsCancelRequested()) {
      SetState(kStateForceTerminate, false);
    } else if (openKind_ == 1) {
      SetState(kStatePrepare, false);
    } else {
      TLPanic(kTaskSource, __LINE__, "Invalid State...");
    }
    return;
  }
  if (CheckError() || Read(errorStatus_) == kTransferNoError) return;
  // No cached copy: the source, filling the cache as it is read.
  Write(errorStatus_, kTransferNoError);
  openKind_ = 2;
  // The error word is cleared before this call because the loader may answer at once; clearing it
  // afterwards could wipe the new error and leave the task waiting.
  SubmitOpen(pathLoader_);
  SetState(patch_ ? kStatePatchOpen : kStateFileOpen, false);
}

void TransferTask::HandleFileOpen() {
  if (Read(openStatus_) == kTransferOpened) {
    SetStatus(kOpened);
    SetState(IsCancelRequested() ? kStateForceTerminate : kStatePrepare, false);
    return;
  }
  if (CheckError() || Read(errorStatus_) == kTransferNoError) return;
  // The plain source is the last choice, so an open that fails here ends in an error.
  errorReason_ = kReasonOpen;
  SetState(kStateError, false);
}

void TransferTask::HandleWaitClose() {
  // Held chunks delay the end: with the stream closed but one chunk still held, the interpreter
  // stays alive and the task waits for another call.
  if (Read(openStatus_) != kTransferClosed || GetHeldChunks() != 0) return;
  DestroyInterpreter();
  SetStatus(kClosed);
  if (!IsDone()) {
    Report();
    file_.Close();
    Write(state_, kStateNone);
    SetStatus(kDone);
  }
}

// Only the three open states look at openStatus: kStateFileOpen gives FILE_OPENED with
// kTransferOpened and WAIT_FILE_OPEN with any other value.
const tl_wchar* TransferTask::GetStateName(tl_int32 state, tl_int32 openStatus) {
  const bool opened = openStatus == kTransferOpened;
  switch (state) {
    case kStateNone:
      return u"NONE";
    case kStatePatchOpen:
      return opened ? u"PATCH_FILE_OPENED" : u"WAIT_PATCH_FILE_OPEN";
    case kStateCacheOpen:
      return opened ? u"CACHE_FILE_OPENED" : u"WAIT_CACHE_FILE_OPEN";
    case kStateFileOpen:
      return opened ? u"FILE_OPENED" : u"WAIT_FILE_OPEN";
    case kStateWaitClose:
      return u"WAIT_FILE_CLOSE";
    case kStatePrepare:
      return u"PREPARE";
    case kStateLoading:
      return u"LOADING";
    case kStateLoopEnd:
      return u"LOOPEND";
    case kStateSuspend:
      return u"SUSPEND";
    case kStateError:
      return u"ERROR";
    case kStateForceTerminate:
      return u"FORCE_TERMINATE";
    case kStateWaitNextBuffer:
      return u"WAIT_NEXT_BUFFER_EMPTY";
    case kStateWaitUnlockBuffer:
      return u"WAIT_UNLOCK_BUFFER";
    case kStateChallengeSetup:
      return u"CHALLENGE_SETUP";
    default:
      return u"**UNKNOWN**";
  }
}

const tl_wchar* TransferTask::GetStateName() const { return GetStateName(GetState(), Read(openStatus_)); }

}  // namespace TLRSD
