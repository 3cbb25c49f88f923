/*
 * Holds what a client and the transfer side share about one load: the request that describes it,
 * the reference-counted info that carries its data, and the handles through which the client
 * reaches the info. The transfer side sets data or appends output buffers and calls MarkComplete;
 * the client takes the data with Get and gives it back with Unlock. Data is one block in data_ or
 * a queue of buffers, and buffers go before the block. One lock guards the fields of all infos,
 * while the reference count and the load state are read without it.
 */
#include "ClassLibrary/Core/Resource/TLResource.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/System/TLAssertEvent.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace {

const char kInfoSource[] = "ClassLibrary/Core/Resource/Source/TLResourceInfo";
const tl_wchar kInfoSourceWide[] = u"ClassLibrary/Core/Resource/Source/TLResourceInfo";

}  // namespace

// The one lock for every info, built at first use. The methods here nest it (Unlock calls
// ReleaseOutputBuffer with it held), so it must be a lock that its owner can take again.
TLKR::TLPlainLightMutex& TLGetResourceLock() {
  static TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock;
  return lock;
}

// ---- requests ----

TLResourceRequest::TLResourceRequest() : keyMaterial(TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap())) {}

TLResourceRequest::TLResourceRequest(const tl_wchar* text, void* data)
    : userData(data), keyMaterial(TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap())) {
  if (text) path = text;
}

TLResourceRequest::TLResourceRequest(const char* text, void* data)
    : userData(data), keyMaterial(TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap())) {
  if (text) path.InsertNarrow(0, text, TLIO::TLWString::npos, kTLTextEncodingNative);
}

TLResourceRequest::TLResourceRequest(const TLResourceRequest& other)
    : keyMaterial(TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap())) {
  *this = other;
}

// Shared by copy and move assignment, so a new plain field has to be added here to survive either.
// The allocator, the factory and the user data are copied as pointers: both requests then refer to
// the same objects.
void TLResourceRequest::CopyValues(const TLResourceRequest& other) {
  begin = other.begin;
  end = other.end;
  outputSize = other.outputSize;
  userData = other.userData;
  dataAllocator = other.dataAllocator;
  interpreterFactory = other.interpreterFactory;
  dataAlignment = other.dataAlignment;
  kind = other.kind;
  options = other.options;
  identity = other.identity;
  keyMaterialSize = other.keyMaterialSize;
  loaderCallback = other.loaderCallback;
}

TLResourceRequest& TLResourceRequest::operator=(const TLResourceRequest& other) {
  if (this == &other) return *this;
  CopyValues(other);
  path = other.path;
  cipherName = other.cipherName;
  keyGeneratorName = other.keyGeneratorName;
  keyMaterial.assign(other.keyMaterial.begin(), other.keyMaterial.end());
  return *this;
}

TLResourceRequest::TLResourceRequest(TLResourceRequest&& other)
    : keyMaterial(TLKR::TLStdAllocator<tl_uint8>(TLGetDefaultHeap())) {
  *this = static_cast<TLResourceRequest&&>(other);
}

// The source loses its strings and key but keeps its plain values, such as the range and the user
// data. With keyMaterialSize at 0 its GetCipherParameters answers false.
TLResourceRequest& TLResourceRequest::operator=(TLResourceRequest&& other) {
  if (this == &other) return *this;
  CopyValues(other);
  path = static_cast<TLIO::TLWString&&>(other.path);
  cipherName = static_cast<TLIO::TLWString&&>(other.cipherName);
  keyGeneratorName = static_cast<TLIO::TLWString&&>(other.keyGeneratorName);
  // The storage can change hands just between equal allocators; otherwise the bytes are copied and
  // each side keeps its own allocator.
  if (keyMaterial.get_allocator() == other.keyMaterial.get_allocator()) {
    keyMaterial.swap(other.keyMaterial);
  } else {
    keyMaterial.assign(other.keyMaterial.begin(), other.keyMaterial.end());
  }
  other.keyMaterial.clear();
  other.path.clear();
  other.cipherName.clear();
  other.keyGeneratorName.clear();
  other.keyMaterialSize = 0;
  return *this;
}

TLResourceRequest::~TLResourceRequest() {}

// Copies the key bytes, so the caller's memory may go afterwards. Null material clears the key and
// sets its size to 0, whatever size was passed.
void TLResourceRequest::SetCipherParameters(const tl_wchar* cipher, const tl_wchar* keyGenerator, const void* material,
                                            tl_uint32 size) {
  cipherName = cipher ? cipher : u"";
  keyGeneratorName = keyGenerator ? keyGenerator : u"";
  const tl_uint8* bytes = static_cast<const tl_uint8*>(material);
  if (bytes) {
    keyMaterial.assign(bytes, bytes + size);
  } else {
    keyMaterial.clear();
  }
  keyMaterialSize = bytes ? size : 0;
}

// On false the four outputs are left untouched, so callers set them beforehand. On true they point
// into this request and hold until it is changed or destroyed.
bool TLResourceRequest::GetCipherParameters(const tl_wchar** cipher, const tl_wchar** keyGenerator,
                                            const void** material, tl_uint32* size) const {
  if (keyMaterialSize == 0) return false;
  *cipher = cipherName.c_str();
  *keyGenerator = keyGeneratorName.c_str();
  *material = keyMaterial.data();
  *size = keyMaterialSize;
  return true;
}

// ---- resource info ----

TLResourceInfo::TLResourceInfo(TLKR::TLAllocator* heap) : buffers_(TLKR::TLStdAllocator<OutputBuffer>(heap)) {}

TLResourceInfo::~TLResourceInfo() {}

void TLResourceInfo::AddRef() { refCount_.Increment(); }

tl_int32 TLResourceInfo::GetReferenceCount() { return refCount_.Get(); }

bool TLResourceInfo::IsReferenced() { return refCount_.Get() != 0; }

// The count can reach zero more than once, as a load event's handle may come and go after the
// client's. The first time sets kReleased, reports to ReleaseResourceInfo and returns the queued
// buffers; later times go to OnClientReleased. Testing and setting the flag under one lock gives
// the first path to a single caller until Reset clears the flag.
void TLResourceInfo::Release() {
  refCount_.DecrementIfPositive();
  if (refCount_.Get() > 0) return;
  bool again;
  {
    TLScopedLock lock(TLGetResourceLock());
    again = (flags_ & kReleased) != 0;
    flags_ |= kReleased;
  }
  if (again) {
    // The last reference after the client's (a load event's handle): the info is
    // recycled now if its transfer has finished.
    TLResourceManagerImpl::GetInstance()->OnClientReleased(this);
    return;
  }
  TLResourceManagerImpl::GetInstance()->ReleaseResourceInfo(this);
  TLScopedLock lock(TLGetResourceLock());
  while (!buffers_.empty()) {
    flags_ |= kDataNotOwned;
    ReturnFrontBufferLocked();
  }
}

// Counts a use even when it returns null, so each call needs its Unlock.
void* TLResourceInfo::Lock() {
  TLScopedLock lock(TLGetResourceLock());
  ++useCount_;
  return buffers_.empty() ? data_ : buffers_.front().data;
}

// The last use gives the data up if kReleaseAfterUse is set: after two Locks the first Unlock
// leaves 1 and keeps the data, the second releases the front buffer or the owned block.
void TLResourceInfo::Unlock() {
  TLScopedLock lock(TLGetResourceLock());
  --useCount_;
  if (useCount_ == 0 && (flags_ & kReleaseAfterUse)) ReleaseOutputBuffer();
}

// Looks once a millisecond. It returns after a failed load too, since MarkComplete sets kComplete
// either way; IsLoaded tells the two apart.
void TLResourceInfo::WaitUntilComplete() {
  while (TLInterlockedRead(&loadState_) != kComplete) TLSleepMicroseconds(1000);
}

void TLResourceInfo::MarkLoading() { TLInterlockedExchange(&loadState_, kLoading); }

// The loaded flag is settled before the state changes, so a thread that leaves WaitUntilComplete
// sees the final result.
void TLResourceInfo::MarkComplete(bool success) {
  TLScopedLock lock(TLGetResourceLock());
  if (success) {
    flags_ |= kLoaded;
  } else {
    flags_ &= static_cast<tl_uint8>(~kLoaded);
  }
  TLInterlockedExchange(&loadState_, kComplete);
}

bool TLResourceInfo::IsLoaded() {
  TLScopedLock lock(TLGetResourceLock());
  return (flags_ & kLoaded) != 0;
}

tl_int32 TLResourceInfo::GetLoadState() { return TLInterlockedRead(&loadState_); }

void TLResourceInfo::SetData(void* data) {
  TLScopedLock lock(TLGetResourceLock());
  data_ = data;
}

void* TLResourceInfo::GetData() {
  TLScopedLock lock(TLGetResourceLock());
  return data_;
}

void TLResourceInfo::SetSize(tl_uint32 size) {
  TLScopedLock lock(TLGetResourceLock());
  size_ = size;
}

tl_uint32 TLResourceInfo::GetSize() {
  TLScopedLock lock(TLGetResourceLock());
  return size_;
}

void TLResourceInfo::SetKind(tl_uint8 kind) {
  TLScopedLock lock(TLGetResourceLock());
  kind_ = kind;
}

tl_uint8 TLResourceInfo::GetKind() {
  TLScopedLock lock(TLGetResourceLock());
  return kind_;
}

void TLResourceInfo::SetIdentity(const TLResourceIdentity& identity) {
  TLScopedLock lock(TLGetResourceLock());
  identity_ = identity;
}

TLResourceIdentity TLResourceInfo::GetIdentity() {
  TLScopedLock lock(TLGetResourceLock());
  return identity_;
}

void TLResourceInfo::SetReleaseAfterUse(bool on) {
  TLScopedLock lock(TLGetResourceLock());
  flags_ = on ? (flags_ | kReleaseAfterUse) : (flags_ & ~kReleaseAfterUse);
}

void TLResourceInfo::SetDataNotOwned(bool on) {
  TLScopedLock lock(TLGetResourceLock());
  flags_ = on ? (flags_ | kDataNotOwned) : (flags_ & ~kDataNotOwned);
}

tl_uint8 TLResourceInfo::GetFlags() {
  TLScopedLock lock(TLGetResourceLock());
  return flags_;
}

// Adds bits without clearing others, and returns the flags that result.
tl_uint8 TLResourceInfo::SetFlags(tl_uint8 bits) {
  TLScopedLock lock(TLGetResourceLock());
  flags_ |= bits;
  return flags_;
}

tl_uint8 TLResourceInfo::GetUseCount() {
  TLScopedLock lock(TLGetResourceLock());
  return useCount_;
}

void TLResourceInfo::SetOwnerQueue(TLResourceFileLoadEventQueue* queue) {
  TLScopedLock lock(TLGetResourceLock());
  ownerQueue_ = queue;
}

TLResourceFileLoadEventQueue* TLResourceInfo::GetOwnerQueue() {
  TLScopedLock lock(TLGetResourceLock());
  return ownerQueue_;
}

void TLResourceInfo::SetOutputBufferHost(TLResourceStreamLoadEventQueue* host) {
  TLScopedLock lock(TLGetResourceLock());
  host_ = host;
}

TLResourceStreamLoadEventQueue* TLResourceInfo::GetOutputBufferHost() {
  TLScopedLock lock(TLGetResourceLock());
  return host_;
}

void TLResourceInfo::PushOutputBuffer(void* data, tl_uint32 size) {
  TLScopedLock lock(TLGetResourceLock());
  buffers_.push_back(OutputBuffer{data, size});
}

// Drops the front entry without returning its memory: the caller must have fetched it and give it
// to the queue, as ReleaseFrontBuffer does. From here on ReleaseOutputBuffer no longer frees
// data_.
void TLResourceInfo::PopOutputBuffer() {
  TLScopedLock lock(TLGetResourceLock());
  flags_ |= kDataNotOwned;
  if (!buffers_.empty()) buffers_.pop_front();
}

bool TLResourceInfo::GetFrontOutputBuffer(OutputBuffer* out) {
  TLScopedLock lock(TLGetResourceLock());
  if (buffers_.empty()) return false;
  *out = buffers_.front();
  return true;
}

tl_uint32 TLResourceInfo::CountOutputBuffers() {
  TLScopedLock lock(TLGetResourceLock());
  return static_cast<tl_uint32>(buffers_.size());
}

void* TLResourceInfo::GetCurrentData() {
  TLScopedLock lock(TLGetResourceLock());
  return buffers_.empty() ? data_ : buffers_.front().data;
}

// Data and size come from separate locked calls, so the front buffer can change between them;
// GetFrontOutputBuffer gives both at once.
tl_uint32 TLResourceInfo::GetCurrentSize() {
  TLScopedLock lock(TLGetResourceLock());
  return buffers_.empty() ? size_ : buffers_.front().size;
}

// The caller holds the resource lock and has checked that buffers_ is not empty. A queued buffer
// needs a host to go back to, hence the panic without one.
void TLResourceInfo::ReturnFrontBufferLocked() {
  const OutputBuffer front = buffers_.front();
  if (!front.data) TLPanic(kInfoSource, 0, "OutputBuffer is NULL...");
  if (!host_) TLPanic(kInfoSource, 0, "OutputBuffer Host is NULL...");
  host_->ReturnBuffer(front.data);
  buffers_.pop_front();
}

// Gives up one thing a call: the oldest buffer, or, when none is queued, the block in data_ unless
// it is marked as not owned. Clearing data_ makes a repeated call harmless.
void TLResourceInfo::ReleaseOutputBuffer() {
  TLScopedLock lock(TLGetResourceLock());
  if (buffers_.empty()) {
    if (!(flags_ & kDataNotOwned) && data_) {
      TLDeallocate(data_);
      data_ = nullptr;
      size_ = 0;
    }
    return;
  }
  ReturnFrontBufferLocked();
}

// Forgets the data and the buffers without freeing or returning them, so they must have been
// released before. Clearing flags_ also drops kReleased, which readies Release for the next load.
void TLResourceInfo::Reset() {
  TLScopedLock lock(TLGetResourceLock());
  data_ = nullptr;
  size_ = 0;
  useCount_ = 0;
  flags_ = 0;
  kind_ = kTLResourceKindPlain;
  identity_ = TLResourceIdentity();
  // The count stays: an info is recycled only once nothing refers to it.
  TLInterlockedExchange(&loadState_, kIdle);
  ownerQueue_ = nullptr;
  host_ = nullptr;
  buffers_.clear();
}

void TLResourceInfo::Destroy() {
  if (refCount_.Get() != 0) {
    // An assertion, answered through the assert event manager: the shutdown goes on.
    TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, u"Resource is deleted where it is still referenced.",
                                 kInfoSourceWide, 0, 0};
    TLSY::TLGetRuntime()->GetAssertEventManager()->RaiseAssert(&event);
  }
  TLScopedLock lock(TLGetResourceLock());
  buffers_.clear();
}

// ---- handles ----

TLResourceHandle::TLResourceHandle(TLResourceInfo* info) : info_(info) {
  if (info_) info_->AddRef();
}

TLResourceHandle::TLResourceHandle(const TLResourceHandle& other) : info_(other.info_) {
  if (info_) info_->AddRef();
}

TLResourceHandle::~TLResourceHandle() {
  if (info_) info_->Release();
}

// Clears info_ before releasing, so a second call does nothing. The derived destructors rely on
// this: the base destructor runs after them and finds null.
void TLResourceHandle::ReleaseInfo() {
  TLResourceInfo* info = info_;
  info_ = nullptr;
  if (info) info->Release();
}

// The new info is counted before the old one is let go, and its pointer is read out first, in case
// that release destroys the handle it came from.
TLResourceHandle& TLResourceHandle::Assign(const TLResourceHandle& other) {
  if (info_ == other.info_) return *this;
  TLResourceInfo* fresh = other.info_;
  if (fresh) fresh->AddRef();
  ReleaseInfo();
  info_ = fresh;
  return *this;
}

bool TLResourceHandle::HasData() const { return info_ && info_->GetCurrentData() != nullptr; }

// kGetIfLoaded answers null at once while the info is not loaded, kGetNoCheck takes whatever is
// there, and other modes wait for the transfer to end. After a failed load the result can still be
// null. Where the call reaches Lock it has counted a use, which Unlock must end.
void* TLResourceHandle::Get(tl_int32 mode) const {
  if (!info_) return nullptr;
  if (mode == kGetIfLoaded) {
    if (!info_->IsLoaded()) return nullptr;
  } else if (mode != kGetNoCheck) {
    if (!info_->IsLoaded()) info_->WaitUntilComplete();
  }
  return info_->Lock();
}

void TLResourceHandle::Unlock() const {
  if (info_) info_->Unlock();
}

tl_uint32 TLResourceHandle::GetSize() const { return info_ ? info_->GetCurrentSize() : 0; }

tl_uint8 TLResourceHandle::GetKind() const { return info_ ? info_->GetKind() : 0; }

TLResourceIdentity TLResourceHandle::GetIdentity() const { return info_ ? info_->GetIdentity() : TLResourceIdentity(); }

TLResourceFileHandle::~TLResourceFileHandle() { ReleaseInfo(); }

void TLResourceFileHandle::Release() { ReleaseInfo(); }

TLResourceStreamHandle::TLResourceStreamHandle(TLResourceInfo* info, TLResourceStreamLoadEventQueue* queue)
    : TLResourceHandle(info), queue_(queue) {
  // Buffers can be returned just through a host, so the info learns its queue before any is
  // released.
  if (info_) info_->SetOutputBufferHost(queue_);
}

TLResourceStreamHandle::TLResourceStreamHandle(const TLResourceStreamHandle& other)
    : TLResourceHandle(other), queue_(other.queue_) {
  if (info_) info_->SetOutputBufferHost(queue_);
}

// The old info is released while queue_ still names its own queue, because Release may have to
// cancel the stream there. Handles on the same info leave the count as it is.
TLResourceStreamHandle& TLResourceStreamHandle::operator=(const TLResourceStreamHandle& other) {
  if (info_ != other.info_) {
    Release();
    Assign(other);
  }
  queue_ = other.queue_;
  if (info_) info_->SetOutputBufferHost(queue_);
  return *this;
}

TLResourceStreamHandle::~TLResourceStreamHandle() { Release(); }

// The stream is cancelled when no reference is left: with two handles the first release leaves 1
// and the stream goes on, the second brings 0 and cancels it. The pointer is kept aside because
// ReleaseInfo clears the member.
void TLResourceStreamHandle::Release() {
  TLResourceInfo* info = info_;
  if (!info) return;
  ReleaseInfo();
  if (queue_ && info->GetReferenceCount() == 0) queue_->CancelStream(info);
}

void TLResourceStreamHandle::Pause() {
  if (info_ && queue_) queue_->PauseStream(info_);
}

void TLResourceStreamHandle::Resume() {
  if (info_ && queue_) queue_->ResumeStream(info_);
}

void TLResourceStreamHandle::ReleaseFrontBuffer() {
  if (!info_ || !queue_) return;
  // Held from the look to the return, so that two threads cannot give the same buffer back twice.
  TLScopedLock lock(TLGetResourceLock());
  TLResourceInfo::OutputBuffer front;
  if (!info_->GetFrontOutputBuffer(&front)) return;
  info_->PopOutputBuffer();
  queue_->ReturnBuffer(front.data);
}

// Goes on until the count is 0, so buffers that the stream appends meanwhile are returned as well.
void TLResourceStreamHandle::ReleaseAllBuffers() {
  if (!info_ || !queue_) return;
  while (info_->CountOutputBuffers() != 0) ReleaseFrontBuffer();
}
