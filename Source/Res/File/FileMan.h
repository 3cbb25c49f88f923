// The file manager: the table of file capsules by name, five load queues ordered by
// purpose, the one load-event queue of the engine's resource pipeline through which all
// requests go, the hold list, and the per-frame update that starts requests within a
// window near each queue's head, parses capsules whose bytes have arrived within a
// per-frame time budget, completes held capsules and deletes released ones.
//
// Queues: 0 "Default", 1 "BackRead_MapHit", 2 "BackRead_MapDefault", 3
// "BackRead_MapTpf", 4 "Prefetch" (in-game, prefetching waits until queues 0-3 have
// been empty for 0.3 s).
//
// Registration, release and the update run on the main thread. Each load queue has its
// own lock, taken for every access to the queue and for every state change that event
// processing makes to one of its capsules.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Source/Res/File/FileCap.h"

class TLResourceFileLoadEventQueue;

namespace TLSY {
class TLTimer;
}

namespace NS_ZARN {

class MountDeviceCap;
class MountDeviceIf;

// The pipeline as the file manager sees it: requests in, (owner, result) events out.
// The engine's load-event queue stands behind it in the game; tests script their own.
class FileLoadPort {
 public:
  virtual ~FileLoadPort() {}
  // Sends the request; out stays invalid when it was refused.
  virtual void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) = 0;
  // Hands the queued requests to the pipeline's workers.
  virtual void Update() = 0;
  // The oldest pending event, if any: its owner (the capsule) and result code.
  virtual bool PeekEvent(void** owner, tl_int32* code) = 0;
  virtual void PopEvent() = 0;
};

// A ring of capsule pointers under its own lock; empty when head equals tail. Grows by
// doubling when it fills, never shrinks.
class FileManLoadQueue {
 public:
  enum : tl_uint32 { kInitialCapacity = 512 };

  FileManLoadQueue(const tl_wchar* name, TLKR::TLAllocator* heap);
  ~FileManLoadQueue();
  FileManLoadQueue(const FileManLoadQueue&) = delete;
  FileManLoadQueue& operator=(const FileManLoadQueue&) = delete;

  bool IsReady() const { return ring_ != nullptr; }
  const tl_wchar* GetName() const { return name_; }
  tl_uint32 GetCapacity() const { return capacity_; }
  // The capacity is a power of two (512, doubled as it grows).
  tl_uint32 GetCount() const { return (tail_ - head_) & (capacity_ - 1); }
  bool IsEmpty() const { return head_ == tail_; }
  // The entry at a position from the head, or null past the end.
  FileCap* At(tl_uint32 position) const;
  // Distance of a ring index from the head.
  tl_uint32 PositionOf(tl_uint32 index) const { return (index - head_) & (capacity_ - 1); }
  // The entry at a position known to be below GetCount().
  FileCap* Entry(tl_uint32 position) const { return ring_[(head_ + position) & (capacity_ - 1)]; }
  TLKR::TLPlainLightMutex& GetLock() { return lock_; }

  // These expect the lock held.
  bool Append(FileCap* capsule);
  FileCap* PopHead();
  void PushHead(FileCap* capsule);

 private:
  bool Grow();

  const tl_wchar* name_;
  TLKR::TLAllocator* heap_;
  tl_uint32 head_ = 0;
  tl_uint32 tail_ = 0;
  tl_uint32 capacity_ = 0;
  FileCap** ring_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

class FileMan {
 public:
  enum : tl_int32 { kQueueCount = 5, kQueuePrefetch = 4 };
  enum : tl_uint32 { kBucketCount = 2039, kMountBucketCount = 7 };
  enum : tl_int32 { kMovieThrottle = 500000 };
  // Tries of a load that keeps failing before it ends without its bytes.
  enum : tl_uint8 { kLoadTries = 3 };
  static constexpr float kIdleReset = 0.3f;

  // Result codes of the pipeline that the update knows.
  enum : tl_int32 {
    kResultLoaded = 1,
    kResultCached = 5,
    kResultFailedA = -256,
    kResultFailedB = -254,
    kResultRetry = -253,
    kResultReadError = -252,
    kResultHardCancel = -255,
    kResultNoTask = -250,
    kResultNoInfo = -248,
    kResultHeaderRefused = -246,
  };

  struct Limits {
    tl_int32 depth;
    tl_int32 window;
  };

  FileMan(const FileMan&) = delete;
  FileMan& operator=(const FileMan&) = delete;
  // Frees the tables, queues and hold list; Shutdown is the way to end the manager.
  ~FileMan();

  static FileMan* GetInstance() { return instance_; }
  // Makes the manager: the system properties of the resource workers, the engine
  // resource manager, the load-event queue, the limit tables and the five queues. False
  // (with a trace, and no manager) when the engine side or a queue cannot be set up.
  static bool Create();
  // The same over a pipeline of the caller's (not owned); the engine side is left alone.
  static bool CreateWithPort(FileLoadPort* port);
  // Drains every queue (DrainQueues), then deletes the queues and the manager.
  static void Shutdown();
  // Until every queue is empty: takes the load events, marks every queued capsule
  // released, abandons its request and pops what can be popped; sleeps 1 ms while a
  // running request has not answered yet. A popped capsule that was released is deleted;
  // one still referenced is left to its holders (Waiting, in no queue, its links
  // detached): their last release deletes it. Capsules referenced when the manager goes
  // are not deleted (as every resource manager leaves them).
  void DrainQueues();
  // The engine resource manager's set-up as the manager calls it; tests replace it to
  // see the refusal. Null restores the engine's.
  typedef bool (*EngineSetUp)();
  static void SetEngineSetUpForTesting(EngineSetUp setUp);

  // The capsule that now stands for name (the given one, or the one already there, the
  // given one then deleted), with one more reference.
  FileCap* RegisterFileCap(const tl_wchar* name, FileCap* capsule);
  // A new capsule with data is parsed at once from memory and never queued.
  FileCap* RegisterFileCapWithData(const tl_wchar* name, FileCap* capsule, const void* data, tl_uint32 size);
  FileCap* RegisterFileCapAt(const tl_wchar* name, FileCap* capsule, tl_int32 queue);
  FileCap* RegisterFileCapWithDataAt(const tl_wchar* name, FileCap* capsule, const void* data, tl_uint32 size,
                                     tl_int32 queue);
  // Drops one reference; null is ignored.
  void ReleaseFileCap(FileCap* capsule);
  FileCap* FindFileCap(const tl_wchar* name) const;
  // From a kind's OnLoaded: defers completion until IsReadyToComplete answers true.
  // Only a Loaded capsule is accepted.
  bool HoldFileCap(FileCap* capsule);

  // Per-kind entry points: a capsule of the kind on the capsule heap, its settings,
  // registered; the capsule that now stands for the path, or null.
  // Split-archive headers (queue 0, no container flag; see BhdFileCap.h).
  FileCap* LoadHkxbhdFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadTpfbhdFile(const tl_wchar* path, FileCapWaitLink* link);
  // Parsed at once when data is given.
  FileCap* LoadChrtpfbhdFileWithData(const tl_wchar* path, const void* data, tl_uint32 size);
  // The save-data code's copy of a file (queue 0, no container flag).
  FileCap* LoadSoloFile(const tl_wchar* path);

  // The game's file kinds (their classes and these definitions live with the kinds,
  // Source/ResFileKind). Queue 0 unless a queue is given; "dcx" marks the ones that
  // read the file in its container (".dcx" appended to the request).
  // Queue 0, no container.
  FileCap* LoadNfdFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadBreakobjFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMcpFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMcgFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadLuaFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadQfxFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadFsbFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadItlFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadFevFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMsbFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMtdFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadFpoFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadVpoFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadRumblebndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadLoadlistFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadLoadlistlistFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadHkxFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadEsdFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadTpfFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadFlverFile(const tl_wchar* path, FileCapWaitLink* link);
  // "other:/MovTaeZARN.movtae".
  FileCap* LoadMovtaeFile(FileCapWaitLink* link);
  // Queue 0, in the container.
  FileCap* LoadEmeldFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadEmevdFile(const tl_wchar* path, FileCapWaitLink* link);
  // "eventpatch:/common.emedf".
  FileCap* LoadEmedfFile(FileCapWaitLink* link);
  FileCap* LoadMsgbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadNvmbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadDrbFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadRemobndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadPartsbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMtdbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadShaderbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadCcmFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadLuabndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadChresdbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadTalkesdbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadMenuesdbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadParambndFile(const tl_wchar* path, FileCapWaitLink* link);
  // In the container, with the kind's heap for the bytes.
  FileCap* LoadTpfFileWithKindHeap(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadQfxbndFile(const tl_wchar* path, FileCapWaitLink* link);
  // Queue 2, in the container (objects also with the kind's heap).
  FileCap* LoadObjbndFile(const tl_wchar* path, FileCapWaitLink* link);
  FileCap* LoadFlverFileInContainer(const tl_wchar* path, FileCapWaitLink* link);
  // The caller's queue, in the container.
  FileCap* LoadEsdFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);
  FileCap* LoadObjbndFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);
  FileCap* LoadTpfFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);
  FileCap* LoadQfxbndFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);
  FileCap* LoadChrbndFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);
  FileCap* LoadAnibndFile(const tl_wchar* path, tl_int32 queue, FileCapWaitLink* link);

  // Unhooks a link from the capsule it is attached to.
  static void DetachLink(FileCapWaitLink* link);

  void Update();
  // Called at the end of an update that leaves no texture source (a texture pack, a
  // split texture archive, a binder that carries texture packs) queued and no capsule
  // held for its inner files: every texture asked for so far has landed (null: nothing
  // is called).
  typedef void (*TexturesSettledHook)();
  static void SetTexturesSettledHook(TexturesSettledHook hook);
  // Whether no texture source is queued and no capsule is held.
  bool AreTexturesSettled() const;
  // Whether the capsule's kind brings texture packs.
  static bool ProvidesTextures(const FileCap* capsule);
  // Takes every pending load event; draining (shutdown) sends failures back to Waiting.
  // Otherwise a failure that would start the load again (a damaged container, an
  // unreadable file, a refused header, ...) does so, traced, until the load has failed
  // kLoadTries times; then the capsule is Loaded without bytes, so that it completes as a
  // missing file does and its queue moves on. The capsule keeps the failure's code.
  void ProcessLoadEvents(bool draining);
  // Whether a started request has not answered yet (a queued capsule still Loading, its
  // answer not taken by ProcessLoadEvents).
  bool HasLoadsInFlight() const;

  // Mount capsules (see MountDevice.h).
  MountDeviceCap* RegisterMountDeviceCap(MountDeviceCap* capsule, const tl_wchar* mountName);
  void ReleaseMountDeviceCap(MountDeviceCap* capsule);
  MountDeviceCap* FindMountDeviceCap(const tl_wchar* mountName) const;

  // The frame step records the timer value just before the graphics frame.
  void SetFrameStartStamp(tl_int64 stamp) { frameStartStamp_ = stamp; }
  void SetFrameStartStampNow();
  // Set by the in-world step on every frame it runs.
  void SetInGame() { inGame_ = 1; }
  // Set by the movie player on every frame a movie plays.
  void SetMoviePlaying() { movie_ = 1; }
  // The read-error flag: raised when a load answers with the read-error code in normal
  // processing (ProcessLoadEvents), never cleared by the manager; the title and the
  // in-world step read it, the title clears it once it has shown it.
  bool HasReadError() const { return readError_ != 0; }
  void ClearReadError() { readError_ = 0; }
  // -1: none.
  void SetThrottleOverride(tl_int32 value) { throttleOverride_ = value; }
  tl_int32 GetThrottle() const { return throttle_; }
  bool IsPrefetchAllowed() const { return prefetchAllowed_ != 0; }
  // The timer the budget reads (null: the runtime's).
  void SetTimer(TLSY::TLTimer* timer) { timer_ = timer; }

  const ResNameHashTable& GetTable() const { return table_; }
  ResNameHashTable& GetTable() { return table_; }
  FileManLoadQueue* GetQueue(tl_int32 index) const {
    return index >= 0 && index < kQueueCount ? queues_[index] : nullptr;
  }
  const Limits& GetLimits(bool inGame, tl_int32 queue) const { return (inGame ? inGameLimits_ : normalLimits_)[queue]; }
  tl_uint32 GetHoldCount() const { return holdCount_; }
  // Requests that ended without bytes (a file not found or unreadable, or an empty one):
  // their capsules complete all the same, with nothing to parse.
  tl_uint32 GetEmptyLoadCount() const { return emptyLoads_; }
  MountDeviceIf* GetMountInterface() const { return mountInterface_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

  // The request path of a capsule: its name rewritten by the kind, normalised, ".dcx"
  // added for a container.
  static void BuildRequestPath(FileCap* capsule, TLString& path);

 private:
  struct HoldNode {
    FileCap* capsule;
    HoldNode* next;
  };

  explicit FileMan(FileLoadPort* port, bool ownsPort);
  bool Init();
  static bool CreateImpl(FileLoadPort* port, bool ownsPort);

  void Append(FileCap* capsule);
  void AttachLink(FileCap* capsule, FileCapWaitLink* link);
  static void DetachAllLinks(FileCap* capsule);
  // True when the kind needs more time (the capsule stays Loaded).
  bool PostLoad(FileCap* capsule);
  void LoadFromMemory(FileCap* capsule, const void* data, tl_uint32 size);
  void Complete(FileCap* capsule);
  void DeleteCapsule(FileCap* capsule);
  bool StartRequest(FileCap* capsule);
  // A failed load in normal processing: again, or ended after the last try.
  void OnLoadFailed(FileCap* capsule, tl_int32 code);
  void RemoveHoldNode(FileCap* capsule);
  void FinishLoaded(bool inGame, tl_int64 budget, tl_int64 budgetRead);
  void PollHolds();
  void CountDownIdle();
  void StartRequests(bool inGame);
  void UpdateThrottle();
  tl_int64 Now() const;
  tl_int64 Frequency() const;

  ResNameHashTable table_;
  ResNameHashTable mountTable_;
  MountDeviceIf* mountInterface_ = nullptr;
  HoldNode* holdHead_ = nullptr;
  HoldNode* holdTail_ = nullptr;
  tl_uint32 emptyLoads_ = 0;
  tl_uint32 holdCount_ = 0;
  FileLoadPort* port_;
  bool ownsPort_;
  tl_int64 frameStartStamp_ = 0;
  tl_uint8 inGame_ = 0;
  Limits normalLimits_[kQueueCount];
  Limits inGameLimits_[kQueueCount];
  float idleCountdown_ = kIdleReset;
  tl_uint8 idleArmed_ = 0;
  tl_uint8 prefetchAllowed_ = 0;
  tl_uint8 movie_ = 0;
  tl_uint8 readError_ = 0;
  tl_int32 throttleOverride_ = -1;
  tl_int32 throttle_ = 0;
  FileManLoadQueue* queues_[kQueueCount] = {};
  TLSY::TLTimer* timer_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;

  static FileMan* instance_;
};

}  // namespace NS_ZARN
