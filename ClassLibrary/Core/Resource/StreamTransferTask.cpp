/*
 * Drives one stream as a state machine: Step runs the handler of the current state under a lock,
 * and a handler sets the next state instead of waiting. Begin submits the open, Prepare settles
 * the byte range, and then IssueRead, HandleLoading and NextChunk go round, one queue buffer at a
 * time, until HandleEnd closes the file. A buffer belongs to the task while current_ points to it,
 * and to the resource info once pushed there. Report has to come before Recycle, since it sets the
 * flag by which Recycle posts completion.
 */
#include "ClassLibrary/Core/Resource/StreamTransferTask.h"

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRSD {

namespace {

const char kStreamTaskSource[] = "ClassLibrary/Core/Resource/Source/StreamTransferTask";

}  // namespace

StreamTransferTask::StreamTransferTask() {}

StreamTransferTask::~StreamTransferTask() {}

// Works on its own copy of the request, because later reads point at the key bytes in it. The copy
// is already overwritten when an invalid request is refused. The data allocator is the request's,
// else the one kept from before, else the manager's.
bool StreamTransferTask::Setup(TLResourceStreamLoadEventQueue* queue, TLResourceManagerImpl* manager,
                               TransferTaskManager* taskManager, TLResourceInfo* info,
                               const TLResourceStreamRequest& request) {
  TLKR::TLAllocator* kept = request_.dataAllocator;
  request_ = request;
  request_.loop = request.loop;
  if (!request.dataAllocator) request_.dataAllocator = kept;
  if (!request_.IsValid()) return false;
  TLKR::TLAllocator* allocator = request_.dataAllocator;
  if (!allocator && manager) allocator = manager->GetDataAllocator();
  resourceManager_ = manager;
  if (!Initialize(request_.path.c_str(), taskManager, info, allocator)) return false;
  flags_ = 0;
  owner_ = queue;
  loop_ = request_.loop;
  succeeded_ = 0;
  passesLeft_ = 0;
  current_ = nullptr;
  bufferSize_ = 0;
  freeSpace_ = 0;
  SetState(kStateNone, true);
  return true;
}

// With an interpreter the range stays open until Prepare has a plan; without one the request's
// begin and end are taken as they are.
bool StreamTransferTask::Begin() {
  TLResourceInfo* info = GetInfo();
  if (!info) TLPanic(kStreamTaskSource, __LINE__, "Agent not properly initialized.");
  const tl_uint8 kind = request_.kind;
  if (request_.interpreterFactory) {
    interpreter_ = request_.interpreterFactory->CreateInterpreter(kind);
  } else if (resourceManager_) {
    interpreter_ = resourceManager_->CreateInterpreter(kind);
  }
  totalSize_ = request_.outputSize;
  if (interpreter_) {
    inspection_ |= kHeaderPending;
  } else {
    begin_ = request_.begin;
    end_ = request_.end;
  }
  info->SetKind(kind);
  // Makes the client's last Unlock give the front buffer back to the queue, where a waiting stream
  // can take it again.
  info->SetReleaseAfterUse(true);
  if (!dataAllocator_) TLPanic(kStreamTaskSource, __LINE__, "logical error. No Allocator.");
  SubmitOpen(pathLoader_);
  SetState(kStateFileOpen, true);
  return true;
}

// The lock keeps two threads from running handlers of this task at once. A state that is still
// waiting answers true as well.
bool StreamTransferTask::Step() {
  TLScopedLock lock(stepLock_);
  const tl_int32 state = GetState();
  if (state == kStateChallengeSetup) return false;
  RunHandler(state);
  return true;
}

void StreamTransferTask::RunHandler(tl_int32 state) {
  switch (state) {
    case kStatePatchOpen:
      HandlePatchOpen();
      break;
    case kStateCacheOpen:
      HandleCacheOpen();
      break;
    case kStateFileOpen:
      HandleFileOpen();
      break;
    case kStateWaitClose:
      HandleWaitClose();
      break;
    case kStatePrepare:
      Prepare();
      break;
    case kStateLoading:
      HandleLoading();
      break;
    case kStateLoopEnd:
    case kStateForceTerminate:
      HandleEnd(state);
      break;
    case kStateError:
      SetState(kStateForceTerminate, false);
      break;
    case kStateSuspend:
      if (IsCancelRequested()) {
        SetState(kStateForceTerminate, false);
      } else if (!IsPauseRequested()) {
        NextChunk();
      }
      break;
    case kStateWaitFirstBuffer:
    case kStateWaitNextBuffer:
      if (IsCancelRequested()) {
        SetState(kStateForceTerminate, false);
        break;
      }
      if (!TakeBuffer()) break;
      if (state == kStateWaitFirstBuffer) {
        IssueRead();
        SetState(kStateLoading, false);
        NotifyStarted();
      } else {
        NextChunk();
      }
      break;
    case kStateWaitUnlockBuffer:
      NextChunk();
      break;
    default:
      break;
  }
}

// Marks the failure and no more: kStateError leads to kStateForceTerminate, where HandleEnd closes
// the file, and Report turns kFailed into -252.
void StreamTransferTask::Fail(tl_int32 reason) {
  // A refused header, a reversed or an empty range end with a failure event.
  errorReason_ = reason;
  SetStatus(kFailed);
  SetState(kStateError, false);
}

// Settles the range and starts its first read. With an interpreter it can run more than once:
// first PlanHeaderRead names the header's bytes, and when they have arrived HandleEnd sends the
// task back here, where InspectHeader reads them in current_ and gives the next range.
void StreamTransferTask::Prepare() {
  if (interpreter_ && (inspection_ & kHeaderPending)) {
    TLResourceReadPlan plan;
    bool accepted;
    if (!(inspection_ & kHeaderRead)) {
      accepted = interpreter_->PlanHeaderRead(&plan, request_);
    } else {
      accepted = current_ && interpreter_->InspectHeader(&plan, request_, current_);
      ReturnCurrentBuffer();
    }
    if (!accepted) {
      Fail(kReasonInterpreter);
      return;
    }
    if (plan.end == -1) plan.end = SourceSize();
    if (plan.outputSize == 0) {
      if (plan.end - plan.begin == 0) {
        Fail(kReasonEmpty);
        return;
      }
      plan.outputSize = static_cast<tl_uint32>(plan.end - plan.begin);
    }
    begin_ = plan.begin;
    end_ = plan.end;
    totalSize_ = plan.outputSize;
    inspection_ = static_cast<tl_uint16>((inspection_ & ~kHeaderPending) | ((plan.headerPass & 1) ? kHeaderPending : 0));
    // IssueRead leaves seek_ at -1, so after a header pass this line is what takes the stream back
    // to a range beginning at 0; the assignment further down passes over 0.
    seek_ = begin_;
    // repeatCount counts the further passes: 2 gives three deliveries of the range. With 0 the
    // request's loop flag decides between endless and once.
    if (plan.repeatCount != 0) {
      loop_ = 1;
      passesLeft_ = static_cast<tl_int32>(plan.repeatCount);
    } else {
      passesLeft_ = loop_ ? kEndless : 0;
    }
  }
  if (remaining_ == 0) {
    // An end of 0 means the whole source, and a begin given with it is dropped.
    if (end_ == 0) {
      begin_ = 0;
      end_ = SourceSize();
    }
    if (totalSize_ == 0) totalSize_ = static_cast<tl_uint32>(end_ - begin_);
    remaining_ = static_cast<tl_uint32>(end_ - begin_);
    if (!interpreter_) passesLeft_ = loop_ ? kEndless : 0;
  }
  // Has to come before any read: the difference is unsigned, so begin 100 and end 40 leave
  // 4294967236 in remaining_.
  if (begin_ > end_) {
    Fail(kReasonRange);
    return;
  }
  if (remaining_ == 0) {
    Fail(kReasonEmpty);
    return;
  }
  if (begin_ != 0) seek_ = begin_;
  if (!TakeBuffer()) {
    SetState(kStateWaitFirstBuffer, false);
    return;
  }
  IssueRead();
  SetState(kStateLoading, false);
  NotifyStarted();
}

// Keeps a buffer already held, so a handler may take one and then call NextChunk, which asks
// again. False means the queue gave none; the caller then waits in a state that retries.
bool StreamTransferTask::TakeBuffer() {
  if (current_) return true;
  if (!owner_) TLPanic(kStreamTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  current_ = static_cast<tl_uint8*>(owner_->TakeBuffer());
  if (!current_) return false;
  bufferSize_ = owner_->GetBufferSize();
  freeSpace_ = bufferSize_;
  return true;
}

void StreamTransferTask::ReturnCurrentBuffer() {
  if (current_ && owner_) owner_->ReturnBuffer(current_);
  current_ = nullptr;
  freeSpace_ = 0;
}

// Asks for what both the buffer and the range allow: with buffers of 4096 bytes and 10000 to
// deliver, the reads are 4096, 4096 and 1808. The request carries addresses of this task's members
// and key bytes, so these must stay in place while the read is under way.
void StreamTransferTask::IssueRead() {
  const tl_uint32 count = freeSpace_ < remaining_ ? freeSpace_ : remaining_;
  FileReadRequest read = {};
  read.path = path_.c_str();
  read.seek = seek_;
  read.destination = current_ + (bufferSize_ - freeSpace_);
  read.byteCount = count;
  read.stream = &stream_;
  Write(cacheWriteStatus_, kTransferDone);
  read.readStatus = &readStatus_;
  read.cacheWriteStatus = &cacheWriteStatus_;
  read.errorStatus = &errorStatus_;
  const tl_wchar* cipher = nullptr;
  const tl_wchar* generator = nullptr;
  const void* key = nullptr;
  tl_uint32 keyLength = 0;
  if (request_.GetCipherParameters(&cipher, &generator, &key, &keyLength)) {
    read.cipherName = cipher;
    read.keyGeneratorName = generator;
    read.keyBytes = key;
    read.keyLength = keyLength;
  }
  if (interpreter_ && !(inspection_ & kHeaderRead)) inspection_ |= kHeaderRead;
  read.readKind = openKind_;
  read.patch = patch_;
  read.task = this;
  read.transfer = GetTransferId();
  read.bypass = 1;
  // The first read of a pass carries a position; the following ones pass -1 and go on in the same
  // stream_.
  seek_ = -1;
  inFlight_ = count;
  currentLoader_->QueueRead(read);
}

void StreamTransferTask::HandleLoading() {
  // The done word is read first: the post-processor writes a transfer's error before it.
  const bool done = inFlight_ == 0 || Read(readStatus_) == kTransferDone;
  const tl_int32 error = Read(errorStatus_);
  if (error == kTransferMediumChanged || error == kTransferFailed || error == kTransferAborted) {
    SetStatus(error == kTransferMediumChanged ? kMediumChanged : error == kTransferFailed ? kFailed : kAborted);
    SetState(kStateForceTerminate, false);
    return;
  }
  if (!done) return;
  remaining_ -= inFlight_;
  freeSpace_ -= inFlight_;
  inFlight_ = 0;
  if (interpreter_ && (inspection_ & kHeaderPending)) {
    // The header stays with the task; the range the interpreter gives follows.
    SetState(kStateLoopEnd, false);
    return;
  }
  // A read is as large as the free space or the rest of the range, so one of the two is 0 here and
  // the last buffer may go out partly filled. From the push on the buffer is the info's, and
  // current_ is cleared so that the task does not return it too. The event follows the push, so
  // its receiver can find the buffer.
  if (remaining_ == 0 || freeSpace_ == 0) {
    TLResourceInfo* info = GetInfo();
    info->MarkComplete(true);
    info->PushOutputBuffer(current_, bufferSize_ - freeSpace_);
    current_ = nullptr;
    freeSpace_ = 0;
    if (!owner_) TLPanic(kStreamTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
    owner_->PostChunk(request_);
  }
  // The order decides: a cancel goes first, then unread bytes or a loop, and a pause holds just an
  // unlooped range that is fully delivered.
  if (IsCancelRequested()) {
    SetState(kStateForceTerminate, false);
  } else if (remaining_ != 0 || loop_) {
    SetState(kStateWaitNextBuffer, false);
  } else if (IsPauseRequested()) {
    SetState(kStateSuspend, false);
  } else {
    NextChunk();
  }
}

// With passesLeft_ at 1, the end of a pass lowers it to 0 and the range is read again; the next
// end makes it -1 and the stream stops. kEndless is not counted down.
void StreamTransferTask::NextChunk() {
  if (loop_) {
    if (remaining_ == 0) {
      if (passesLeft_ != kEndless) --passesLeft_;
      if (passesLeft_ < 0) {
        SetState(kStateLoopEnd, false);
        return;
      }
      remaining_ = static_cast<tl_uint32>(end_ - begin_);
      seek_ = begin_;
    }
  } else if (remaining_ == 0 || stream_.IsEof()) {
    SetState(kStateLoopEnd, false);
    return;
  }
  // The pass is counted and remaining_ refilled by now, so coming back after the wait does not
  // count it twice.
  if (!TakeBuffer()) {
    SetState(kStateWaitNextBuffer, false);
    return;
  }
  IssueRead();
  SetState(kStateLoading, false);
}

void StreamTransferTask::HandleEnd(tl_int32 state) {
  if (state == kStateForceTerminate) {
    const tl_int32 error = Read(errorStatus_);
    if (error == kTransferMediumChanged) SetStatus(kMediumChanged);
    if (error == kTransferFailed) SetStatus(kFailed);
  }
  // A read in flight still writes into current_, so the buffer may not go back before the read is
  // done or an error is set.
  if (!IsReadDone() && Read(errorStatus_) == kTransferNoError) return;
  // Chunks still with the post-processor are deciphered into the current buffer.
  if (GetHeldChunks() != 0) return;
  // The end of a header pass: the buffer is kept, because Prepare inspects it.
  if (state == kStateLoopEnd && (inspection_ & kHeaderPending)) {
    inspection_ |= kSecondPass;
    SetState(kStatePrepare, true);
    return;
  }
  ReturnCurrentBuffer();
  if (HasStatus(kOpened)) {
    SubmitClose();
    return;
  }
  SetStatus(kClosed);
  DestroyInterpreter();
  Finish();
}

void StreamTransferTask::NotifyStarted() {
  if (!owner_) TLPanic(kStreamTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  owner_->PostStarted(request_);
}

void StreamTransferTask::PostNotice() {
  if (!owner_) TLPanic(kStreamTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  owner_->PostCode(request_, kTLResourceEventNotice);
}

// The first matching case wins: a failed stream that was also cancelled gives -252, not -256.
// Success posts nothing here; it sets succeeded_ and leaves the event to Recycle.
void StreamTransferTask::Report() {
  TLResourceInfo* info = GetInfo();
  if (info) info->SetSize(current_ ? bufferSize_ - freeSpace_ : 0);
  ReturnCurrentBuffer();
  const tl_uint32 flags = GetStatusFlags();
  tl_int32 code;
  if (flags & kMediumChanged) {
    code = -253;
  } else if (flags & kFailed) {
    code = -252;
  } else if ((flags & (kForced | kAborted)) || IsCancelRequested()) {
    code = -256;
  } else if (!(flags & kOpened)) {
    code = -254;
  } else if (!(flags & kClosed)) {
    Write(state_, kStateForceTerminate);
    code = -256;
  } else if (remaining_ != 0 && !stream_.IsEof()) {
    code = -256;
  } else {
    succeeded_ = 1;
    return;
  }
  if (info && info->GetCurrentData()) info->ReleaseOutputBuffer();
  if (!owner_) TLPanic(kStreamTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  owner_->PostCode(request_, code);
}

// MarkComplete comes before the completion event, so its receiver finds the loaded flag settled.
// After a failure it clears the flag that delivered chunks had set.
bool StreamTransferTask::Recycle(TLKR::TLAllocator*) {
  TLResourceInfo* info = GetInfo();
  if (info) {
    info->MarkComplete(succeeded_ != 0);
    if (succeeded_ && owner_) owner_->PostCompleted(request_);
    if (resourceManager_) resourceManager_->OnTransferFinished(info);
  }
  if (Reset()) {
    // Setup would otherwise take this allocator over for a next request that brings none.
    request_.dataAllocator = nullptr;
    SetState(kStateNone, true);
  }
  SetInfo(nullptr);
  manager_ = nullptr;
  return true;
}

bool StreamTransferTask::Reset() {
  ReturnCurrentBuffer();
  ClearCommon();
  flags_ = 0;
  loop_ = 0;
  succeeded_ = 0;
  passesLeft_ = 0;
  bufferSize_ = 0;
  return true;
}

}  // namespace TLRSD
