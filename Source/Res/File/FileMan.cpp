/*
 * Runs file requests from registration to completion. A capsule is entered by name in a table and
 * appended to one of five queues; each update takes in the pipeline's events, finishes loaded
 * capsules from the head of each queue, polls the held ones and then starts new requests. Clients
 * wait through links, which come free when their capsule completes or is deleted. Queue contents
 * and slots are changed under the queue's lock, while the capsules' parsing hooks run outside it
 * because they may register more files. Shutdown drains the queues before the manager is deleted.
 */
#include "Source/Res/File/FileMan.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Debug/TLMonitorRegistry.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/Resource/TLResourceLoadEventQueue.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/MountDevice.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

FileMan* FileMan::instance_ = nullptr;

namespace {

constexpr tl_uint8 kRequestKind = 3;
// Goes with the ".dcx" that BuildRequestPath appends; both depend on the capsule's DCX flag.
constexpr tl_uint8 kRequestKindDcx = 0x83;
constexpr tl_int32 kFramesPerSecond = 30;

const tl_wchar* const kQueueNames[FileMan::kQueueCount] = {u"Default", u"BackRead_MapHit", u"BackRead_MapDefault",
                                                           u"BackRead_MapTpf", u"Prefetch"};
// One row per queue, in the order of kQueueNames. The two tables differ only in the second
// numbers; StartRequests picks one by whether the update runs in game.
const FileMan::Limits kNormalLimits[FileMan::kQueueCount] = {{24, 2}, {32, 2}, {12, 2}, {48, 2}, {12, 2}};
const FileMan::Limits kInGameLimits[FileMan::kQueueCount] = {{24, 6}, {32, 12}, {12, 4}, {48, 12}, {12, 2}};

bool EngineSetUpDefault() {
  return TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10);
}
FileMan::EngineSetUp g_engineSetUp = nullptr;
FileMan::TexturesSettledHook g_texturesSettled = nullptr;

// The engine's load-event queue behind the port.
class EngineFileLoadPort : public FileLoadPort {
 public:
  explicit EngineFileLoadPort(TLResourceFileLoadEventQueue* queue) : queue_(queue) {}
  ~EngineFileLoadPort() override { TLDelete(queue_); }
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) override {
    queue_->RequestFile(out, request);
  }
  void Update() override { queue_->Submit(); }
  // The event stays in event_ so that PopEvent can release its handle; every successful peek must
  // be followed by one pop.
  bool PeekEvent(void** owner, tl_int32* code) override {
    if (!queue_->PeekEvent(event_)) return false;
    *owner = event_.userData;
    *code = event_.code;
    return true;
  }
  void PopEvent() override {
    event_.handle.Release();
    queue_->PopEvent();
  }

 private:
  TLResourceFileLoadEventQueue* queue_;
  TLResourceFileLoadEvent event_;
};

}  // namespace

// ---- load queues ----

FileManLoadQueue::FileManLoadQueue(const tl_wchar* name, TLKR::TLAllocator* heap) : name_(name), heap_(heap) {
  ring_ = static_cast<FileCap**>(TLAllocate(kInitialCapacity * sizeof(FileCap*), alignof(FileCap*), heap_));
  if (ring_) capacity_ = kInitialCapacity;
}

FileManLoadQueue::~FileManLoadQueue() {
  if (ring_) TLDeallocateToHeap(ring_, heap_);
}

// Answers null past the end, which the update and the drain use as their stop condition; Entry has
// no such test.
FileCap* FileManLoadQueue::At(tl_uint32 position) const {
  if (!ring_ || position >= GetCount()) return nullptr;
  return Entry(position);
}

// The ring is never left full, because equal head and tail must mean empty. With capacity 4 and
// head 0, the fourth append wraps the tail to 0 and Grow doubles the ring at once. False means the
// capsule was not queued.
bool FileManLoadQueue::Append(FileCap* capsule) {
  if (!ring_) return false;
  ring_[tail_] = capsule;
  capsule->SetSlotIndex(tail_);
  capsule->flags_ |= FileCap::kFlagInQueue;
  tail_ = (tail_ + 1) % capacity_;
  if (tail_ == head_) return Grow();
  return true;
}

bool FileManLoadQueue::Grow() {
  const tl_uint32 bigger = capacity_ * 2;
  FileCap** fresh = static_cast<FileCap**>(TLAllocate(bigger * sizeof(FileCap*), alignof(FileCap*), heap_));
  if (!fresh) {
    // The ring stays full: the newest entry gives its place back, and the capsule keeps
    // waiting outside the queue (the caller reports it).
    tail_ = (tail_ + capacity_ - 1) % capacity_;
    FileCap* dropped = ring_[tail_];
    dropped->flags_ &= static_cast<tl_uint8>(~FileCap::kFlagInQueue);
    dropped->SetSlotIndex(FileCap::kSlotNone);
    return false;
  }
  for (tl_uint32 i = 0; i < capacity_; ++i) {
    // The entries are unrolled into queue order: with capacity 4 and head 3, slots 3, 0, 1, 2
    // become 0, 1, 2, 3. Each capsule stores its slot, so that has to be rewritten too, or
    // AttachLink would compare stale positions.
    fresh[i] = ring_[(head_ + i) % capacity_];
    fresh[i]->SetSlotIndex(i);
  }
  TLDeallocateToHeap(ring_, heap_);
  ring_ = fresh;
  head_ = 0;
  tail_ = capacity_;
  capacity_ = bigger;
  return true;
}

// The cleared flag marks the capsule as outside any queue; from then on ReleaseFileCap deletes it
// directly and no longer leaves that to the update.
FileCap* FileManLoadQueue::PopHead() {
  if (IsEmpty()) return nullptr;
  FileCap* capsule = ring_[head_];
  ring_[head_] = nullptr;
  head_ = (head_ + 1) % capacity_;
  capsule->flags_ &= static_cast<tl_uint8>(~FileCap::kFlagInQueue);
  capsule->SetSlotIndex(FileCap::kSlotNone);
  return capsule;
}

void FileManLoadQueue::PushHead(FileCap* capsule) {
  // Only the capsule just popped goes back, so there is always room.
  head_ = (head_ + capacity_ - 1) % capacity_;
  // Stepping back wraps as well: head 0 in a ring of 4 goes to slot 3.
  ring_[head_] = capsule;
  capsule->flags_ |= FileCap::kFlagInQueue;
  capsule->SetSlotIndex(head_);
}

// ---- creation and shutdown ----

FileMan::FileMan(FileLoadPort* port, bool ownsPort) : port_(port), ownsPort_(ownsPort) {
  std::memcpy(normalLimits_, kNormalLimits, sizeof(normalLimits_));
  std::memcpy(inGameLimits_, kInGameLimits, sizeof(inGameLimits_));
}

// Frees the queues and hold nodes but not the capsules they point to; DrainQueues has to deal with
// the queued ones beforehand.
FileMan::~FileMan() {
  for (FileManLoadQueue*& queue : queues_) {
    TLDelete(queue);
    queue = nullptr;
  }
  while (holdHead_) {
    HoldNode* next = holdHead_->next;
    TLDeallocate(holdHead_);
    holdHead_ = next;
  }
  TLDelete(mountInterface_);
  if (ownsPort_) TLDelete(port_);
}

bool FileMan::Init() {
  heap_ = ResGetHeap();
  if (!table_.Init(kBucketCount, heap_, heap_) || !mountTable_.Init(kMountBucketCount, heap_, heap_)) return false;
  mountInterface_ = new (heap_) MountDeviceIf();
  if (!mountInterface_) return false;
  for (tl_int32 i = 0; i < kQueueCount; ++i) {
    queues_[i] = new (heap_) FileManLoadQueue(kQueueNames[i], heap_);
    if (!queues_[i] || !queues_[i]->IsReady()) return false;
  }
  return true;
}

// Replaces the default engine set-up in the next Create; null brings the default back.
void FileMan::SetEngineSetUpForTesting(EngineSetUp setUp) { g_engineSetUp = setUp; }

bool FileMan::Create() {
  if (instance_) return true;
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  for (const tl_wchar* key : {u"Core.Resource.HDDFileLoaderWorkGroup", u"Core.Resource.ROMFileLoaderWorkGroup",
                              u"Core.Resource.TaskManagerWorkGroup", u"Core.Resource.PostProcessorWorkGroup"}) {
    properties->Set(key, u"3");
  }
  const bool engineReady = g_engineSetUp ? g_engineSetUp() : EngineSetUpDefault();
  if (!engineReady) {
    TLTrace("FileMan: the engine resource manager could not be set up; no file manager\n");
    return false;
  }
  TLResourceFileLoadEventQueue* queue = TLResourceManager::CreateFileLoadEventQueue();
  if (!queue) {
    TLTrace("FileMan: no load-event queue; no file manager\n");
    return false;
  }
  EngineFileLoadPort* port = new (ResGetHeap()) EngineFileLoadPort(queue);
  // The port owns the queue once it is constructed; until then a failure has to delete the queue
  // here.
  if (!port) {
    TLDelete(queue);
    return false;
  }
  return CreateImpl(port, true);
}

// The port stays the caller's and must outlive the manager. If a manager already exists, the port
// is ignored and the answer is still true.
bool FileMan::CreateWithPort(FileLoadPort* port) {
  if (instance_) return true;
  if (!port) return false;
  return CreateImpl(port, false);
}

bool FileMan::CreateImpl(FileLoadPort* port, bool ownsPort) {
  FileMan* manager = new (ResGetHeap()) FileMan(port, ownsPort);
  if (!manager) {
    if (ownsPort) TLDelete(port);
    return false;
  }
  if (!manager->Init()) {
    TLTrace("FileMan: the tables or load queues could not be made; no file manager\n");
    // The manager's destructor deletes an owned port, so only the failed allocation above deletes
    // it by hand.
    TLDelete(manager);
    return false;
  }
  instance_ = manager;
  return true;
}

void FileMan::Shutdown() {
  FileMan* manager = instance_;
  if (!manager) return;
  // The instance stays reachable during the drain, because capsule destructors such as
  // BhdFileCap's look it up to release their mounts.
  manager->DrainQueues();
  instance_ = nullptr;
  TLDelete(manager);
}

// Abandons all queued requests and empties the queues. A head that is still Loading cannot be
// deleted, since its event will come back with a pointer to it, so the loop sleeps and repeats
// until that event has moved it to another state.
void FileMan::DrainQueues() {
  FileMan* manager = this;
  for (;;) {
    manager->ProcessLoadEvents(true);
    bool stuck = false;
    for (FileManLoadQueue* queue : manager->queues_) {
      if (queue->IsEmpty()) continue;
      TLScopedLock lock(queue->GetLock());
      for (tl_uint32 i = 0; i < queue->GetCount(); ++i) {
        FileCap* capsule = queue->At(i);
        capsule->flags_ |= FileCap::kFlagReleaseRequested;
        capsule->handle_.Release();
      }
      while (FileCap* head = queue->At(0)) {
        if (head->state_ != FileCap::kLoaded && head->state_ != FileCap::kWaiting) break;
        queue->PopHead();
        // Clients waiting on this capsule are let go although it never completed.
        DetachAllLinks(head);
        if (head->GetRefCount() > 0 || head->GetHoldCount() > 0) {
          // Still referenced: its holder keeps it, without a request and out of the
          // queues; the holder's last release deletes it like any capsule outside a
          // queue (its name stays in the table until then).
          head->flags_ &= static_cast<tl_uint8>(~FileCap::kFlagReleaseRequested);
          head->state_ = FileCap::kWaiting;
          continue;
        }
        if (head->GetName()) manager->table_.Remove(head);
        TLDelete(head);
      }
      if (!queue->IsEmpty()) stuck = true;
    }
    if (!stuck) break;
    // A running request was abandoned; its event arrives from the pipeline's thread.
    TLSleepMicroseconds(1);
  }
}

// ---- registration and release ----

FileCap* FileMan::RegisterFileCap(const tl_wchar* name, FileCap* capsule) {
  return RegisterFileCapWithData(name, capsule, nullptr, 0);
}

FileCap* FileMan::RegisterFileCapAt(const tl_wchar* name, FileCap* capsule, tl_int32 queue) {
  if (capsule) capsule->SetQueueIndex(queue);
  return RegisterFileCap(name, capsule);
}

FileCap* FileMan::RegisterFileCapWithDataAt(const tl_wchar* name, FileCap* capsule, const void* data, tl_uint32 size,
                                            tl_int32 queue) {
  if (capsule) capsule->SetQueueIndex(queue);
  return RegisterFileCapWithData(name, capsule, data, size);
}

// The name decides: if the table already holds a capsule under it, that one is returned with one
// more reference, and the new capsule and any data are not used. Only a newly entered capsule is
// parsed or queued. The creator's link is attached to the capsule that was found or queued; after
// parsing supplied data it is not attached at all.
FileCap* FileMan::RegisterFileCapWithData(const tl_wchar* name, FileCap* capsule, const void* data, tl_uint32 size) {
  FileCapWaitLink* link = nullptr;
  if (capsule) {
    link = capsule->links_;
    capsule->links_ = nullptr;
    // A queue index beyond the five queues is read as the default queue.
    if (capsule->GetQueueIndex() >= kQueueCount) capsule->SetQueueIndex(0);
  }
  FileCap* held = static_cast<FileCap*>(table_.Insert(capsule, name));
  if (!held) return nullptr;
  held->AddRef();
  if (held == capsule) {
    if (data && size != 0) {
      capsule->state_ = FileCap::kLoaded;
      LoadFromMemory(capsule, data, size);
      return capsule;
    }
    Append(capsule);
  }
  if (link) AttachLink(held, link);
  return held;
}

void FileMan::Append(FileCap* capsule) {
  FileManLoadQueue* queue = queues_[capsule->GetQueueIndex()];
  TLScopedLock lock(queue->GetLock());
  if (!queue->Append(capsule)) TLTrace("FileMan: a load queue cannot grow; a capsule waits outside it\n");
}

void FileMan::ReleaseFileCap(FileCap* capsule) {
  if (!capsule) return;
  // The value returned is the count before the drop, so 1 means the last reference has just gone.
  if (capsule->DropRef() != 1 || capsule->GetHoldCount() > 0) return;
  // The name goes at once, so a new request for the same file makes a fresh capsule even while
  // this one waits in its queue to be deleted.
  table_.Remove(capsule);
  FileManLoadQueue* queue = queues_[capsule->GetQueueIndex()];
  {
    TLScopedLock lock(queue->GetLock());
    if (capsule->IsInQueue()) {
      // The update deletes it once it reaches the head; a running request is abandoned.
      capsule->flags_ |= FileCap::kFlagReleaseRequested;
      capsule->handle_.Release();
      return;
    }
  }
  // A held capsule must leave the hold list before it is deleted, or the next poll would call into
  // freed memory.
  if (capsule->state_ == FileCap::kHeld) {
    RemoveHoldNode(capsule);
    Complete(capsule);
  }
  DeleteCapsule(capsule);
}

FileCap* FileMan::FindFileCap(const tl_wchar* name) const { return static_cast<FileCap*>(table_.Find(name)); }

// Accepts only a Loaded capsule, so the call belongs inside OnLoaded or OnLoadFromMemory. The new
// state stops the caller from completing the capsule; if this fails, it completes right after
// parsing.
bool FileMan::HoldFileCap(FileCap* capsule) {
  if (!capsule || capsule->state_ != FileCap::kLoaded) return false;
  HoldNode* node = static_cast<HoldNode*>(TLAllocate(sizeof(HoldNode), alignof(HoldNode), heap_));
  if (!node) return false;
  node->capsule = capsule;
  node->next = nullptr;
  if (holdTail_) {
    holdTail_->next = node;
  } else {
    holdHead_ = node;
  }
  holdTail_ = node;
  ++holdCount_;
  capsule->state_ = FileCap::kHeld;
  return true;
}

void FileMan::RemoveHoldNode(FileCap* capsule) {
  HoldNode* previous = nullptr;
  for (HoldNode* node = holdHead_; node; previous = node, node = node->next) {
    if (node->capsule != capsule) continue;
    (previous ? previous->next : holdHead_) = node->next;
    // Removing the last node moves the tail back; when the list becomes empty, previous is null
    // and so is the tail.
    if (holdTail_ == node) holdTail_ = previous;
    TLDeallocate(node);
    --holdCount_;
    return;
  }
}

// ---- completion links ----

void FileMan::DetachLink(FileCapWaitLink* link) {
  FileCap* capsule = link->capsule;
  // A free link is accepted, so owners can call this without checking first.
  if (!capsule) return;
  if (link->prev) {
    link->prev->next = link->next;
  } else {
    // No predecessor means the link is first in the capsule's list, so the capsule's own pointer
    // has to move on.
    capsule->links_ = link->next;
  }
  if (link->next) link->next->prev = link->prev;
  link->capsule = nullptr;
  link->prev = nullptr;
  link->next = nullptr;
}

void FileMan::DetachAllLinks(FileCap* capsule) {
  while (FileCapWaitLink* link = capsule->links_) DetachLink(link);
}

// Moves a client's link to whichever capsule finishes later. A capsule outside the queues leaves
// the link as it was. Within one queue the link only moves backwards: attached at position 2, it
// moves to a capsule at position 5 but stays when passed one at position 1.
void FileMan::AttachLink(FileCap* capsule, FileCapWaitLink* link) {
  FileManLoadQueue* queue = queues_[capsule->GetQueueIndex()];
  TLScopedLock lock(queue->GetLock());
  if (!capsule->IsInQueue()) return;
  FileCap* current = link->capsule;
  if (current == capsule) return;
  bool move = current == nullptr || !current->IsInQueue();
  if (!move && current->GetQueueIndex() == capsule->GetQueueIndex()) {
    // Slots are ring indexes, so after a wrap a later entry can have the lower slot; only
    // positions counted from the head can be compared.
    move = queue->PositionOf(current->GetSlotIndex()) < queue->PositionOf(capsule->GetSlotIndex());
  }
  if (!move) return;
  DetachLink(link);
  link->capsule = capsule;
  link->prev = nullptr;
  link->next = capsule->links_;
  if (capsule->links_) capsule->links_->prev = link;
  capsule->links_ = link;
}

// ---- loading ----

void FileMan::Complete(FileCap* capsule) {
  // The state changes before the links come free, so a client that sees its link free finds the
  // capsule complete.
  capsule->state_ = FileCap::kComplete;
  DetachAllLinks(capsule);
}

void FileMan::DeleteCapsule(FileCap* capsule) {
  // Links live in their clients and outlast the capsule; left attached, they would point at freed
  // memory.
  DetachAllLinks(capsule);
  TLDelete(capsule);
}

// True means the parsing is unfinished: the handle keeps its bytes and OnLoaded runs again in a
// later update. Otherwise the bytes are released here, so a capsule must have copied what it wants
// to keep. A held capsule is completed later by PollHolds.
bool FileMan::PostLoad(FileCap* capsule) {
  capsule->OnLoaded();
  if (capsule->NeedsMoreTime()) return true;
  if (capsule->handle_.GetSize() == 0) ++emptyLoads_;
  capsule->handle_.Release();
  if (capsule->state_ != FileCap::kHeld) Complete(capsule);
  return false;
}

void FileMan::LoadFromMemory(FileCap* capsule, const void* data, tl_uint32 size) {
  // New capsules start with the in-queue flag set (0x82 contains 0x02). This one never enters a
  // queue, and with the flag left on, its release would wait for an update that never meets it.
  capsule->flags_ &= static_cast<tl_uint8>(~FileCap::kFlagInQueue);
  capsule->OnLoadFromMemory(data, size);
  if (capsule->state_ != FileCap::kHeld) Complete(capsule);
}

// ComposePath sees the registered name, and the suffix is added last: a capsule named "a.tpf" with
// the DCX flag asks for a path ending in "a.tpf.dcx".
void FileMan::BuildRequestPath(FileCap* capsule, TLString& path) {
  path = capsule->GetName() ? capsule->GetName() : u"";
  capsule->ComposePath(path);
  ZarnNormalizePath(path);
  if (capsule->IsDcx()) path += u".dcx";
}

// The capsule travels as the request's user data and comes back as the owner of its event.
// StartRequests holds the queue's lock around this call.
bool FileMan::StartRequest(FileCap* capsule) {
  TLString path;
  BuildRequestPath(capsule, path);
  TLResourceFileRequest request(path.c_str(), capsule);
  request.kind = capsule->IsDcx() ? kRequestKindDcx : kRequestKind;
  if (capsule->slot_ & FileCap::kSlotKindHeap) {
    if (TLKR::TLAllocator* heap = capsule->GetRequestHeap()) request.dataAllocator = heap;
  }
  if (TLResourceLoaderCallback callback = capsule->GetReadCallback()) request.loaderCallback = callback;
  capsule->state_ = FileCap::kLoading;
  TLResourceFileHandle handle;
  port_->Request(handle, request);
  port_->Update();
  // A refused request puts the capsule back to Waiting in its place in the queue, and a later
  // update asks again.
  if (!handle.IsValid()) {
    capsule->state_ = FileCap::kWaiting;
    return false;
  }
  capsule->handle_ = handle;
  return true;
}

// Moves each capsule on according to its request's result code. The owner pointer stays valid
// because a queued capsule is not deleted while it is Loading, even after its release. While
// draining, failures go to Waiting, which lets DrainQueues pop the capsule and not try the load
// again.
void FileMan::ProcessLoadEvents(bool draining) {
  void* owner = nullptr;
  tl_int32 code = 0;
  while (port_->PeekEvent(&owner, &code)) {
    port_->PopEvent();
    FileCap* capsule = static_cast<FileCap*>(owner);
    if (!capsule) continue;
    FileManLoadQueue* queue = queues_[capsule->GetQueueIndex()];
    TLScopedLock lock(queue->GetLock());
    switch (code) {
      case kResultLoaded:
      case kResultCached:
        capsule->state_ = FileCap::kLoaded;
        break;
      case kResultFailedA:
      case kResultFailedB:
        // A missing file (or an abandoned request): it completes without bytes, and its
        // owner can tell why.
        capsule->state_ = draining ? FileCap::kWaiting : FileCap::kLoaded;
        if (!draining) capsule->loadError_ = code;
        break;
      case kResultRetry:
      case kResultReadError:
        if (draining) {
          capsule->state_ = FileCap::kWaiting;
        } else {
          if (code == kResultReadError) readError_ = 1;
          OnLoadFailed(capsule, code);
        }
        break;
      case kResultHardCancel:
      case kResultNoTask:
      case kResultNoInfo:
      case kResultHeaderRefused:
        // Other ends of a request: without this the capsule would stay Loading for ever,
        // holding its queue and the shutdown's drain.
        if (capsule->state_ != FileCap::kLoading) break;
        if (draining) {
          capsule->state_ = FileCap::kWaiting;
        } else {
          OnLoadFailed(capsule, code);
        }
        break;
      default:
        break;
    }
  }
}

// Looks at the queues one after another, each under its own lock; held capsules do not count.
bool FileMan::HasLoadsInFlight() const {
  for (FileManLoadQueue* queue : queues_) {
    if (!queue) continue;
    TLScopedLock lock(queue->GetLock());
    const tl_uint32 count = queue->GetCount();
    for (tl_uint32 i = 0; i < count; ++i) {
      if (queue->Entry(i)->state_ == FileCap::kLoading) return true;
    }
  }
  return false;
}

void FileMan::OnLoadFailed(FileCap* capsule, tl_int32 code) {
  // A file that always fails (a cut container, a directory) would otherwise be asked
  // for again on every update for ever, and every load queued behind it would wait.
  capsule->loadError_ = code;
  // With three tries, the first and second failure send the capsule back to Waiting. The third
  // leaves it Loaded without bytes, so PostLoad completes it and counts it as an empty load.
  if (capsule->failedTries_ < kLoadTries) ++capsule->failedTries_;
  const tl_wchar* name = capsule->GetName() ? capsule->GetName() : u"";
  if (capsule->failedTries_ < kLoadTries) {
    TLTrace("FileMan: %ls: the load failed (%d), try %d of %d; it is asked for again\n", name, code,
            static_cast<tl_int32>(capsule->failedTries_), static_cast<tl_int32>(kLoadTries));
    capsule->state_ = FileCap::kWaiting;
    return;
  }
  TLTrace("FileMan: %ls: the load failed (%d) %d times; it ends without its bytes\n", name, code,
          static_cast<tl_int32>(kLoadTries));
  capsule->state_ = FileCap::kLoaded;
}

// An installed timer takes the place of the runtime's; Frequency makes the same choice, so ticks
// and rate belong together.
tl_int64 FileMan::Now() const {
  TLSY::TLTimer* timer = timer_ ? timer_ : TLSY::TLGetRuntime()->GetTimer();
  return timer->GetCounter();
}

tl_int64 FileMan::Frequency() const {
  TLSY::TLTimer* timer = timer_ ? timer_ : TLSY::TLGetRuntime()->GetTimer();
  return timer->GetFrequency();
}

void FileMan::SetFrameStartStampNow() { frameStartStamp_ = Now(); }

// ---- the update ----

void FileMan::Update() {
  // Events come first so that files which arrived since the last update can finish in this one.
  // Requests start last, after finished capsules have left the queues and brought others closer to
  // the head.
  ProcessLoadEvents(false);
  const tl_uint64 ticksPerFrame = static_cast<tl_uint64>(Frequency()) / kFramesPerSecond;
  // The work may last until 95 percent of a 1/30 second frame has passed. At 3,000,000 ticks per
  // second a frame is 100,000 ticks, so the deadline is the stamp plus 95,000.
  const tl_uint64 deadline = static_cast<tl_uint64>(frameStartStamp_) + ticksPerFrame * 95 / 100;
  const tl_int64 budgetRead = Now();
  const tl_uint64 now = static_cast<tl_uint64>(budgetRead);
  // Past the deadline the budget is still 1 tick, so at least one loaded capsule can finish per
  // update and the queues keep moving.
  const tl_int64 budget = deadline > now ? static_cast<tl_int64>(deadline - now) : 1;
  const bool inGame = inGame_ != 0;
  FinishLoaded(inGame, budget, budgetRead);
  PollHolds();
  CountDownIdle();
  StartRequests(inGame);
  UpdateThrottle();
  // The stamp and both flags count for one update only; the caller sets them again each frame.
  frameStartStamp_ = 0;
  inGame_ = 0;
  movie_ = 0;
  // Called in every update that finds the textures settled, not just in the first.
  if (g_texturesSettled && AreTexturesSettled()) g_texturesSettled();
}

void FileMan::SetTexturesSettledHook(TexturesSettledHook hook) { g_texturesSettled = hook; }

// Compares the exact runtime class name, so a derived kind with a name of its own needs its own
// entry. The strings must match those given to TL_IMPLEMENT_RUNTIME_CLASS.
bool FileMan::ProvidesTextures(const FileCap* capsule) {
  static const char* const kKinds[] = {"TpfFileCap",    "TpfbhdMultiMountFileCap", "ChrtpfbhdFileCap",
                                       "MapTextureFileCap", "ChrbndFileCap",      "ObjbndFileCap",
                                       "PartsbndFileCap", "QfxbndFileCap"};
  const TLRF::TLRuntimeClass* kind = capsule ? capsule->GetRuntimeClass() : nullptr;
  const char* name = kind ? kind->GetName() : nullptr;
  if (!name) return false;
  for (const char* k : kKinds) {
    if (std::strcmp(k, name) == 0) return true;
  }
  return false;
}

bool FileMan::AreTexturesSettled() const {
  // Any held capsule counts, whatever its kind; one like ChrtpfbhdFileCap has left its queue but
  // still waits for textures.
  if (holdHead_) return false;
  for (FileManLoadQueue* queue : queues_) {
    if (!queue) continue;
    TLScopedLock lock(queue->GetLock());
    const tl_uint32 count = queue->GetCount();
    for (tl_uint32 i = 0; i < count; ++i) {
      if (ProvidesTextures(queue->Entry(i))) return false;
    }
  }
  return true;
}

void FileMan::FinishLoaded(bool inGame, tl_int64 budget, tl_int64 budgetRead) {
  tl_int64 elapsed = 0;
  for (tl_int32 q = 0; q < kQueueCount; ++q) {
    FileManLoadQueue* queue = queues_[q];
    for (;;) {
      // The time limit applies in game to the queues before Prefetch, and they share one budget.
      // It is tested between capsules, so a long parse can overrun it.
      if (inGame && q < kQueuePrefetch && elapsed >= budget) break;
      FileCap* capsule = nullptr;
      {
        TLScopedLock lock(queue->GetLock());
        FileCap* head = queue->At(0);
        if (!head) break;
        const bool loaded = head->state_ == FileCap::kLoaded;
        // Only the head is looked at, so a queue finishes in order and a Loading head holds back
        // loaded capsules behind it. A released capsule goes when its abandoned request has ended
        // or when it was never started.
        const bool dropped = head->IsReleaseRequested() && head->state_ == FileCap::kWaiting;
        if (!loaded && !dropped) break;
        capsule = queue->PopHead();
      }
      if (capsule->IsReleaseRequested()) {
        capsule->OnRelease();
        DeleteCapsule(capsule);
      } else {
        // Parsing runs without the lock, since OnLoaded may register capsules in this same queue.
        // An unfinished capsule returns to the head, which keeps the order, and the queue is left
        // alone until the next update.
        if (PostLoad(capsule)) {
          TLScopedLock lock(queue->GetLock());
          queue->PushHead(capsule);
          break;
        }
      }
      elapsed = Now() - budgetRead;
    }
  }
}

void FileMan::PollHolds() {
  HoldNode* previous = nullptr;
  HoldNode* node = holdHead_;
  while (node) {
    // The successor is read first because the node may be freed below.
    HoldNode* next = node->next;
    FileCap* capsule = node->capsule;
    bool remove = capsule == nullptr;
    if (capsule && capsule->IsReadyToComplete()) {
      Complete(capsule);
      remove = true;
    }
    if (remove) {
      (previous ? previous->next : holdHead_) = next;
      if (holdTail_ == node) holdTail_ = previous;
      TLDeallocate(node);
      --holdCount_;
    } else {
      previous = node;
    }
    node = next;
  }
}

// Allows prefetching in game only after a quiet spell, counted as 1/30 second per update. The flag
// is armed here each time and cleared by StartRequests when another queue has work, so the next
// update starts the countdown afresh.
void FileMan::CountDownIdle() {
  if (idleArmed_) {
    if (!prefetchAllowed_) {
      idleCountdown_ -= 1.0f / 30.0f;
      if (idleCountdown_ <= 0.0f) prefetchAllowed_ = 1;
    }
  } else {
    prefetchAllowed_ = 0;
    idleCountdown_ = kIdleReset;
  }
  idleArmed_ = 1;
}

// Looks at the first "depth" entries of each queue and starts the waiting ones in batches. The
// first start must fall inside the window; then the window widens to the full depth. With depth 24
// and window 2, a waiting entry 0 or 1 starts all waiting entries among the first 24, while
// nothing new starts if both are already under way.
void FileMan::StartRequests(bool inGame) {
  const Limits* limits = inGame ? inGameLimits_ : normalLimits_;
  for (tl_int32 q = 0; q < kQueueCount; ++q) {
    FileManLoadQueue* queue = queues_[q];
    TLScopedLock lock(queue->GetLock());
    const tl_int32 depth = limits[q].depth;
    tl_int32 window = limits[q].window;
    const tl_int32 count = static_cast<tl_int32>(queue->GetCount());
    const tl_int32 end = count < depth ? count : depth;
    if (end > 0 && q < kQueuePrefetch) {
      prefetchAllowed_ = 0;
      idleArmed_ = 0;
      idleCountdown_ = kIdleReset;
    }
    for (tl_int32 i = 0; i < end; ++i) {
      FileCap* capsule = queue->Entry(static_cast<tl_uint32>(i));
      if (capsule->state_ != FileCap::kWaiting || capsule->IsReleaseRequested()) continue;
      // Prefetch in game starts its head alone, and only once the idle countdown has run out.
      const bool allowed = (inGame && q == kQueuePrefetch) ? (i == 0 && prefetchAllowed_) : i < window;
      if (!allowed) continue;
      window = depth;
      // After a refusal the rest of this queue waits for the next update.
      if (!StartRequest(capsule)) break;
    }
  }
}

void FileMan::UpdateThrottle() {
  tl_int32 value = 0;
  // An override of 0 or more wins, so 0 also switches off the movie throttle; a negative value
  // means no override.
  if (throttleOverride_ >= 0) {
    value = throttleOverride_;
  } else if (movie_) {
    value = kMovieThrottle;
  }
  // Monitors are told only when the value changes, not in every update.
  if (value != throttle_) {
    throttle_ = value;
    TLKR::TLMonitorRegistry::Broadcast(value > 0 ? 1 : 0, value);
  }
}

// ---- mount capsules ----

MountDeviceCap* FileMan::RegisterMountDeviceCap(MountDeviceCap* capsule, const tl_wchar* mountName) {
  MountDeviceCap* held = static_cast<MountDeviceCap*>(mountTable_.Insert(capsule, mountName));
  if (!held) return nullptr;
  held->AddRef();
  // Only a newly entered capsule receives the interface; a name already in use returns its
  // existing capsule with one more reference, which is how several archives share one group.
  if (held == capsule) capsule->SetMountInterface(mountInterface_);
  return held;
}

void FileMan::ReleaseMountDeviceCap(MountDeviceCap* capsule) {
  if (!capsule) return;
  ResRelease(mountTable_, capsule);
}

MountDeviceCap* FileMan::FindMountDeviceCap(const tl_wchar* mountName) const {
  return static_cast<MountDeviceCap*>(mountTable_.Find(mountName));
}

}  // namespace NS_ZARN

namespace NS_ZARN {

// No link is attached, so the caller has to poll the capsule for completion.
FileCap* FileMan::LoadSoloFile(const tl_wchar* path) {
  SoloFileCap* capsule = new (ResGetHeap()) SoloFileCap();
  if (!capsule) return nullptr;
  return RegisterFileCapAt(path, capsule, 0);
}

}  // namespace NS_ZARN
