/*
 * Drives one file request through a state machine, from opening the file to handing the loaded
 * buffer to its resource info. Setup stores the request, Begin queues the open, and Step then runs
 * state handlers under a lock until one leaves the state unchanged. Prepare works out the byte
 * range and claims a buffer, StartRead queues the read, and HandleLoopEnd either returns to
 * Prepare for a second pass or gives the buffer away. Errors and cancels go through the
 * force-terminate state, which waits until nothing still writes to the buffer. NotifyLoaded posts
 * success, while Report turns the status flags into a result code.
 */
#include "ClassLibrary/Core/Resource/FileTransferTask.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"
#include "ClassLibrary/Core/Resource/TLResourceInterpreter.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/Resource/TransferTaskManager.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLRSD {

namespace {

const char kFileTaskSource[] = "ClassLibrary/Core/Resource/Source/FileTransferTask";

}  // namespace

FileTransferTask::FileTransferTask() {}

FileTransferTask::~FileTransferTask() { DropBuffer(); }

// On false, request_ has already been replaced, so the task must be set up again before use.
bool FileTransferTask::Setup(TLResourceFileLoadEventQueue* queue, TLResourceManagerImpl* manager,
                             TransferTaskManager* taskManager, TLResourceInfo* info,
                             const TLResourceFileRequest& request, bool cacheOnly) {
  // A request without an allocator inherits the one left in request_ by the previous Setup.
  // Recycle clears that field, so nothing is inherited across a recycle. The manager's allocator
  // is the last choice and is not stored in request_.
  TLKR::TLAllocator* kept = request_.dataAllocator;
  request_ = request;
  if (!request.dataAllocator) request_.dataAllocator = kept;
  if (!request_.IsValid()) return false;
  TLKR::TLAllocator* allocator = request_.dataAllocator;
  if (!allocator && manager) allocator = manager->GetDataAllocator();
  resourceManager_ = manager;
  // The old block has to be freed here, because the assignments below overwrite the pointer and
  // the ownership mark.
  DropBuffer();
  if (!Initialize(request_.path.c_str(), taskManager, info, allocator)) return false;
  flags_ = cacheOnly ? kCacheOnly : 0;
  parent_ = queue;
  buffer_ = nullptr;
  bufferSize_ = 0;
  unfilled_ = 0;
  owned_ = 0;
  bufferAllocator_ = nullptr;
  callback_ = request_.loaderCallback;
  callbackData_ = request_.userData;
  SetState(kStateNone, true);
  return true;
}

// SubmitRead sets kHeaderRead when it queues the header read, not when the bytes arrive, so this
// turns false and IsContainerPayload true from that moment.
bool FileTransferTask::ReadsHeaderArea() const {
  return interpreter_ && !(inspection_ & kHeaderRead) && HasStatus(kContainer);
}

bool FileTransferTask::IsContainerPayload() const {
  return interpreter_ && (inspection_ & kHeaderRead) && HasStatus(kContainer);
}

// Returns true on every path; a start that cannot go on shows in the state, which becomes
// kStateForceTerminate, and not in the result.
bool FileTransferTask::Begin() {
  TLResourceInfo* info = GetInfo();
  if (!info) TLPanic(kFileTaskSource, __LINE__, "Agent not properly initialized.");
  if (IsTerminating()) {
    SetStatus(kAborted);
    SetState(kStateForceTerminate, true);
    return true;
  }
  const tl_uint8 kind = request_.kind;
  if (request_.interpreterFactory) {
    interpreter_ = request_.interpreterFactory->CreateInterpreter(kind);
  } else if (resourceManager_) {
    interpreter_ = resourceManager_->CreateInterpreter(kind);
  }
  totalSize_ = request_.outputSize;
  // With an interpreter the range in the request is not used directly: kHeaderPending makes
  // Prepare ask the interpreter for it.
  if (interpreter_) {
    inspection_ |= kHeaderPending;
  } else {
    begin_ = request_.begin;
    end_ = request_.end;
  }
  info->SetKind(kind);
  // Kinds 1 and 2 open through the cacheable loader, kind 0 through the path loader. A cache-only
  // task without an enabled cache has nothing to do and ends before any open is queued.
  if (IsCacheOnly()) {
    if (!cacheableLoader_ || !cacheableLoader_->IsCacheEnabled()) {
      SetState(kStateForceTerminate, true);
      return true;
    }
    openKind_ = 2;
  } else if (pathLoader_ == cacheableLoader_ || KindHas(kind, kTLResourceKindNoCache)) {
    openKind_ = 0;
  } else if (cacheableLoader_ && cacheableLoader_->IsCacheable(path_.c_str())) {
    openKind_ = 1;
  }
  patch_ = (!KindHas(kind, kTLResourceKindNoPatch) && TLIsPatchedPath(path_.c_str())) ? 1 : 0;
  if (KindHas(kind, kTLResourceKindDataNotOwned)) info->SetDataNotOwned(true);
  if (!dataAllocator_) TLPanic(kFileTaskSource, __LINE__, "logical error. No Allocator.");
  tl_int32 next;
  FileLoader* loader;
  if (openKind_ == 1 || openKind_ == 2) {
    loader = cacheableLoader_;
    next = kStateCacheOpen;
  } else {
    loader = pathLoader_;
    next = patch_ ? kStatePatchOpen : kStateFileOpen;
  }
  SubmitOpen(loader);
  SetState(next, true);
  if (KindHas(kind, kTLResourceKindContainer)) SetStatus(kContainer);
  savedOpenKind_ = openKind_;
  return true;
}

// One call can cross several states: after a header read it may go from loading to loop end, to
// prepare and back to loading. It stops when a handler changes nothing, so a handler that must
// wait simply returns and is tried again on the next Step.
bool FileTransferTask::Step() {
  TLScopedLock lock(stepLock_);
  const tl_int32 first = GetState();
  // These two states are refused only on entry. HandleLoading may move to kStateSuspend inside the
  // loop, and then the loop just stops.
  if (first == kStateSuspend || first == kStateWaitUnlockBuffer) TLPanic(kFileTaskSource, __LINE__, "Invalid State...");
  for (;;) {
    const tl_int32 state = GetState();
    if (state == kStateNone || state == kStateSuspend || state == 12 || state == kStateWaitNextBuffer ||
        state == kStateWaitUnlockBuffer || state > kStateChallengeSetup || state < 0) {
      break;
    }
    RunHandler(state);
    const tl_int32 after = GetState();
    if (after == state || after == kStateNone) break;
  }
  return true;
}

void FileTransferTask::RunHandler(tl_int32 state) {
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
      HandleLoopEnd();
      break;
    // The error state has no work of its own; the same Step call carries on into the
    // force-terminate handler.
    case kStateError:
      SetState(kStateForceTerminate, false);
      break;
    case kStateForceTerminate:
      HandleForceTerminate();
      break;
    case kStateChallengeSetup:
      HandleChallengeSetup();
      break;
    default:
      break;  // state 7 changes nothing
  }
}

void FileTransferTask::Prepare() {
  if (IsTerminating()) {
    SetStatus(kAborted);
    SetState(kStateForceTerminate, false);
    return;
  }
  // The first pass asks where the header lies, the second reads the plan for the payload out of
  // the header bytes. For a container, buffer_ points at header_ after the first pass.
  if (interpreter_ && (inspection_ & kHeaderPending)) {
    TLResourceReadPlan plan;
    bool accepted;
    if (!(inspection_ & kHeaderRead)) {
      accepted = interpreter_->PlanHeaderRead(&plan, request_);
    } else {
      accepted = interpreter_->InspectHeader(&plan, request_, buffer_ ? buffer_ : header_);
      // The header pass has already announced the start, so this keeps NotifyStarted from posting
      // it again for the payload.
      if (HasStatus(kContainer)) SetStatus(kStartedAnnounced);
    }
    if (!accepted) {
      errorReason_ = kReasonInterpreter;
      SetState(kStateError, false);
      SetStatus(kHeaderRefused);
      return;
    }
    // An end of -1 stands for the end of the source, and an output size of 0 means the bytes are
    // delivered at their stored size: a plan from 100 to 600 gives an output of 500.
    if (plan.end == -1) plan.end = SourceSize();
    if (plan.outputSize == 0) {
      const tl_int64 span = plan.end - plan.begin;
      if (span == 0) {
        errorReason_ = kReasonEmpty;
        SetStatus(kFailed);
        SetState(kStateError, false);
        return;
      }
      plan.outputSize = static_cast<tl_uint32>(span);
    }
    totalSize_ = plan.outputSize;
    begin_ = plan.begin;
    end_ = plan.end;
    // Bit 0 of headerPass decides whether HandleLoopEnd comes back here after the read or delivers
    // the buffer.
    inspection_ = static_cast<tl_uint16>((inspection_ & ~kHeaderPending) | ((plan.headerPass & 1) ? kHeaderPending : 0));
    unfilled_ = static_cast<tl_uint32>(end_ - begin_);
  }
  // Fills in only what is still open. With begin and end both 0 and a source of 1000 bytes, the
  // end, the output size and remaining_ all become 1000; a range from 200 to 500 without an output
  // size gives 300.
  if (remaining_ == 0) {
    if (begin_ == 0 && end_ == 0) end_ = SourceSize();
    if (totalSize_ == 0) totalSize_ = static_cast<tl_uint32>(end_ - begin_);
    remaining_ = static_cast<tl_uint32>(end_ - begin_);
  }
  // Must come before the test for empty: begin 500 and end 200 leave remaining_ at 4294966996
  // after the unsigned cast, which is not zero.
  if (begin_ > end_) {
    // A range that ends before it begins fails with a result, not in silence.
    errorReason_ = kReasonRange;
    SetStatus(kFailed);
    SetState(kStateError, false);
    return;
  }
  if (remaining_ == 0 || totalSize_ == 0) {
    // An empty file (or range): nothing to deliver, a failure result.
    errorReason_ = kReasonEmpty;
    SetStatus(kFailed);
    SetState(kStateError, false);
    return;
  }
  if (IsContainerPayload() && !IsCacheOnly() && !ContainerFits()) {
    // A container whose sizes cannot be true of the bytes there (a file cut after its
    // header, a size no compressed bytes can give) ends before its buffer is allocated,
    // with the failure of a cut container of its form.
    errorReason_ = kReasonInterpreter;
    SetStatus(std::memcmp(header_, "DCP\0", 4) == 0 ? kFailed : kMediumChanged);
    SetState(kStateError, false);
    return;
  }
  // A refusal has two meanings. A size the heap can never hold fails at once, since waiting would
  // not end; otherwise the task is only early or the heap is full, and kStateChallengeSetup tries
  // again on later steps.
  if (!AcquireBuffer()) {
    if (BufferCanNeverFit()) {
      SetStatus(kFailed);
      SetState(kStateError, false);
      return;
    }
    if (!parent_) TLPanic(kFileTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
    parent_->PostNoBuffer(request_);
    SetState(kStateChallengeSetup, false);
    return;
  }
  StartRead(true);
}

// The range end is cut to the source size when that is known: a range from 0 to 1500 in a
// 1000-byte file counts 1000 bytes present. A negative source size leaves the range as it is.
bool FileTransferTask::ContainerFits() {
  const tl_int64 size = SourceSize();
  const tl_int64 end = size >= 0 && size < end_ ? size : end_;
  const tl_uint64 present = end > begin_ ? static_cast<tl_uint64>(end - begin_) : 0;
  return TLRSD::DCXFileInterpreter::FitsBytesPresent(header_, present);
}

// Cache-only loads and header reads take nothing from the heap, so they cannot be too large for
// it. A heap reporting size 0 is treated as having no known limit.
bool FileTransferTask::BufferCanNeverFit() const {
  if (IsCacheOnly() || !dataAllocator_ || ReadsHeaderArea()) return false;
  const tl_uint32 capacity = dataAllocator_->GetSize();
  return capacity != 0 && totalSize_ > capacity;
}

// For a payload at begin 2048 with 1000 bytes, the read seeks to 2092 and asks for 956. With begin
// 0, seek_ keeps the -1 SubmitRead left after the header read. A payload of 44 bytes or fewer asks
// for 0.
void FileTransferTask::StartRead(bool urgent) {
  if (IsContainerPayload()) {
    // The header read first travels in front of the first chunk: the read of the
    // stored bytes starts right after it.
    remaining_ = remaining_ > kHeaderAreaSize ? remaining_ - kHeaderAreaSize : 0;
    if (begin_ != 0) seek_ = begin_ + kHeaderAreaSize;
  } else if (begin_ != 0) {
    seek_ = begin_;
  }
  SubmitRead(remaining_, urgent);
  SetState(kStateLoading, false);
  NotifyStarted();
}

void FileTransferTask::HandleLoading() {
  if (CheckError()) return;
  // A cancel is taken without waiting for the read; HandleForceTerminate does the waiting before
  // the buffer can go.
  if (IsCancelRequested()) {
    SetState(kStateForceTerminate, false);
    return;
  }
  if (!IsReadDone()) return;
  // The post-processor writes a transfer's error before its done word: an error that
  // came with the end of the read is seen here, after the done word.
  if (CheckError()) return;
  // After the header pass this brings remaining_ down to 0 when the whole range was read, which
  // lets Prepare compute the payload's range afresh.
  remaining_ -= inFlight_;
  inFlight_ = 0;
  unfilled_ = 0;
  SetState(HasStatus(kSuspendRequested) ? kStateSuspend : kStateLoopEnd, false);
}

void FileTransferTask::HandleLoopEnd() {
  if (!IsReadDone()) return;
  if (inspection_ & kHeaderPending) {
    inspection_ |= kSecondPass;
    SetState(kStatePrepare, true);
    return;
  }
  TLResourceInfo* info = GetInfo();
  if (IsCacheOnly()) {
    info->SetData(nullptr);
    info->SetSize(0);
  } else {
    if (!buffer_ || bufferSize_ == 0) TLPanic(kFileTaskSource, __LINE__, "File Load Failed...");
    // header_ is part of the task and not a heap block, so a buffer that is not owned must never
    // reach the info.
    if (!owned_) TLPanic(kFileTaskSource, __LINE__, "File Load Failed...");
    info->SetData(buffer_);
    info->SetSize(bufferSize_);
    // The info holds the block from here on. Clearing these fields keeps a later DropBuffer from
    // freeing memory the client is using.
    buffer_ = nullptr;
    bufferSize_ = 0;
    owned_ = 0;
    bufferAllocator_ = nullptr;
  }
  // NotifyLoaded posts completion only when this bit is set and no cancel is.
  SetControlBits(kControlLoaded);
  SubmitClose();
}

// Each early return keeps the state, so the next Step checks again. A read still in flight holds
// the task here unless its error word already says that the transfer is over.
void FileTransferTask::HandleForceTerminate() {
  const tl_int32 error = Read(errorStatus_);
  if (error == kTransferMediumChanged) {
    SetStatus(kMediumChanged);
  } else if (error == kTransferFailed) {
    SetStatus(kFailed);
  } else if (inFlight_ != 0 && !IsReadDone() && error != kTransferAborted) {
    return;
  }
  // The destination goes only after the post-processor has dropped every chunk of this
  // transfer: it may still be inflating or deciphering into it.
  if (GetHeldChunks() != 0) return;
  // An opened file has to be closed first; the task finishes directly only when there is none to
  // close.
  if (HasStatus(kOpened)) {
    SubmitClose();
    return;
  }
  SetStatus(kClosed);
  DestroyInterpreter();
  Finish();
}

void FileTransferTask::HandleChallengeSetup() {
  if (IsTerminating()) {
    SetStatus(kAborted);
    SetState(kStateForceTerminate, false);
    return;
  }
  if (IsCancelRequested()) {
    SetState(kStateForceTerminate, false);
    return;
  }
  // On failure the state stays and the next Step tries again. This read is marked as not urgent,
  // unlike one that got its buffer at the first attempt.
  if (AcquireBuffer()) StartRead(false);
}

// Frees with the allocator the block came from, remembered in bufferAllocator_ because
// dataAllocator_ can change between loads. A header_ buffer has owned_ at 0 and is only forgotten,
// and a second call finds nothing to free.
void FileTransferTask::DropBuffer() {
  if (owned_ && buffer_ && bufferAllocator_) bufferAllocator_->Free(buffer_);
  buffer_ = nullptr;
  bufferSize_ = 0;
  owned_ = 0;
  bufferAllocator_ = nullptr;
}

bool FileTransferTask::AcquireBuffer() {
  // Until the task ahead has its buffer, this one gets none, even if the heap has room.
  if (!MayAllocate()) return false;
  DropBuffer();
  // Succeeds with buffer_ null, and SubmitRead then passes a null destination.
  if (IsCacheOnly()) return true;
  if (ReadsHeaderArea()) {
    if (totalSize_ != kHeaderAreaSize) TLPanic(kFileTaskSource, __LINE__, "dcx header size error");
    buffer_ = header_;
    bufferSize_ = kHeaderAreaSize;
    unfilled_ = kHeaderAreaSize;
    owned_ = 0;
    return true;
  }
  const tl_uint32 alignment = request_.dataAlignment ? request_.dataAlignment : 128;
  if (!dataAllocator_) TLPanic(kFileTaskSource, __LINE__, "Allocator is NULL...");
  void* block = TLAllocate(totalSize_, alignment, dataAllocator_);
  if (!block) return false;
  buffer_ = static_cast<tl_uint8*>(block);
  bufferSize_ = totalSize_;
  unfilled_ = totalSize_;
  bufferAllocator_ = dataAllocator_;
  owned_ = 1;
  SetStatus(kBufferAllocated);
  // The turn passes on only after the block is in hand. Handing it over earlier would let later,
  // smaller requests use up the memory this task waits for. The header pass returns before this
  // line and so keeps the turn.
  if (TransferTask* next = GetNextTask()) next->SetMayAllocate(true);
  return true;
}

void FileTransferTask::SubmitRead(tl_uint32 count, bool urgent) {
  FileReadRequest read = {};
  read.path = path_.c_str();
  read.seek = seek_;
  // The unfilled part lies at the end of the buffer: with size and unfilled both 1000 the read
  // starts at offset 0.
  read.destination = buffer_ ? buffer_ + bufferSize_ - unfilled_ : nullptr;
  read.byteCount = count;
  read.stream = &stream_;
  Write(cacheWriteStatus_, kTransferDone);
  // The loader writes through these pointers into the task, so the task has to outlive the read.
  read.readStatus = &readStatus_;
  read.cacheWriteStatus = &cacheWriteStatus_;
  read.errorStatus = &errorStatus_;
  // This test has to run before kHeaderRead is set below, or the header read itself would be
  // described as a payload.
  if (IsContainerPayload()) {
    read.header = header_;
    read.headerLength = kHeaderAreaSize;
    read.containerSize = bufferSize_;
    read.urgent = urgent ? 1 : 0;
  }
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
  if (interpreter_ && !(inspection_ & kHeaderRead)) {
    read.readKind = 3;
    inspection_ |= kHeaderRead;
    read.nextTask = nullptr;
  } else {
    read.readKind = KindHas(request_.kind, kTLResourceKindReadKind) ? 3 : openKind_;
    read.nextTask = GetNextTask();
  }
  read.patch = patch_;
  read.cacheEntry = GetCacheEntry();
  read.task = this;
  read.transfer = GetTransferId();
  read.background = IsCacheOnly() ? 1 : 0;
  // The position holds for one read; StartRead sets it again when the next one needs a seek.
  seek_ = -1;
  // Set before the request is queued, since HandleLoading subtracts it once the read is done.
  inFlight_ = count;
  currentLoader_->QueueRead(read);
}

void FileTransferTask::NotifyStarted() {
  if (HasStatus(kStartedAnnounced)) return;
  if (!parent_) TLPanic(kFileTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  parent_->PostStarted(request_);
}

void FileTransferTask::NotifyLoaded() {
  // kLoadAnnounced makes this a one-time step, so Recycle can call it for a task that has not
  // announced yet.
  if (IsLoadAnnounced()) return;
  TLResourceInfo* info = GetInfo();
  const tl_int32 control = GetControl();
  // The info is marked and the event posted while the info still belongs to this
  // transfer; the transfer is published as finished last, since from then on an info
  // whose client let go may be recycled and handed to another request.
  if ((control & kControlLoaded) && !(control & kControlCancel) && !IsCacheOnly()) {
    if (info) info->MarkComplete(true);
    if (!parent_) TLPanic(kFileTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
    if (!request_.identity.name) TLPanic(kFileTaskSource, __LINE__, "Invalid Load State...");
    parent_->PostCompleted(request_);
  } else if (info) {
    info->MarkComplete(false);
  }
  if (info && resourceManager_) resourceManager_->OnTransferFinished(info);
  SetStatus(kLoadAnnounced);
}

// The first match wins, so the order ranks the causes: a transfer that failed and was also
// cancelled reports -252, not the cancel code. A plain success posts nothing here, because
// NotifyLoaded posts its completion.
void FileTransferTask::Report() {
  const tl_uint32 flags = GetStatusFlags();
  const tl_int32 control = GetControl();
  tl_int32 code;
  if (flags & kAborted) {
    code = -256;
  } else if (flags & kFailed) {
    code = -252;
  } else if (flags & kMediumChanged) {
    code = -253;
  } else if (flags & kForced) {
    code = -256;
  } else if (control & kControlCancel) {
    code = (control & kControlHardCancel) ? -255 : -256;
  } else if (!(flags & kOpened)) {
    code = -254;
  } else if (!(flags & kClosed)) {
    Write(state_, kStateForceTerminate);
    code = -256;
  } else if (remaining_ != 0 && !stream_.IsEof()) {
    code = -256;
  } else if (flags & kAlreadyCached) {
    NotifyStarted();
    code = kTLResourceEventCached;
  } else if (IsCacheOnly()) {
    code = kTLResourceEventCached;
  } else if (flags & kHeaderRefused) {
    code = kTLResourceEventHeaderRefused;
  } else {
    SetStatus(kReportedWithoutEvent);
    return;
  }
  TLResourceInfo* info = GetInfo();
  // The buffer is either with the info or still with the task, depending on how far the load came,
  // and is released from where it is.
  if (info && info->GetCurrentData()) {
    info->ReleaseOutputBuffer();
  } else {
    DropBuffer();
  }
  ClearStatus(kReportedWithoutEvent);
  if (!parent_) TLPanic(kFileTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  parent_->PostCode(request_, code);
}

void FileTransferTask::PostNotice() {
  if (!parent_) TLPanic(kFileTaskSource, __LINE__, "Parent loadEventQueue is NULL...");
  parent_->PostCode(request_, kTLResourceEventNotice);
}

bool FileTransferTask::Recycle(TLKR::TLAllocator* heap) {
  // Runs first because it needs the info, the manager and the request, which are taken apart
  // below.
  if (GetInfo() && !IsLoadAnnounced()) NotifyLoaded();
  TransferTask::Recycle(heap);
  DropBuffer();
  dataAllocator_ = nullptr;
  SetInfo(nullptr);
  manager_ = nullptr;
  pathLoader_ = nullptr;
  cacheableLoader_ = nullptr;
  currentLoader_ = nullptr;
  postProcessor_ = nullptr;
  flags_ = 0;
  // Otherwise the next Setup would inherit this allocator for a request that names none.
  request_.dataAllocator = nullptr;
  SetState(kStateNone, true);
  return true;
}

bool FileTransferTask::Reset() {
  // Saved around ClearCommon so that a cache-only task is still cache-only after the reset.
  const tl_uint8 cacheOnly = flags_;
  ClearCommon();
  DropBuffer();
  flags_ = cacheOnly;
  return true;
}

}  // namespace TLRSD
