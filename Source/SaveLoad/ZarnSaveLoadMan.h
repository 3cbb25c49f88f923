// The game's one front to the save library: it defines the save file's content once
// (the icon as entry 0, character slots 0-9 as entries 7-16 and the profile entry as
// entry 17, each 393216 bytes), turns the game's requests (select the storage, create
// the save file, save one slot image, load one entry) into library sessions, answers
// the sessions' questions itself and reduces each session to one result code that the
// game polls every frame. At most one request is open at a time. Main thread only; the
// contents are touched again only after their session finished or was released.
//
// Autosaves coalesce: a slot save asked to wait (SaveTiming kSaveCoalesced) within
// kCoalesceSeconds of the last completed write of that slot is answered at once and its
// image kept; every later request of the slot replaces the kept image, and the newest one
// is written by Update once the interval has passed. A save at once (the default) writes
// its image now and drops an older kept one. A slot image byte for byte the same as the
// one the file holds is not written again. A kept image stays until its write succeeds: a
// failed write is tried again after the interval, and a load waiting for it fails with it.
// At shutdown the kept images are written before the library stops, whatever loads are
// open, and the ones that could not be written are told.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"

namespace SaveLoad2 {
class SLContentFormat;
class SLSaveContent;
class SLLoadContent;
}  // namespace SaveLoad2

namespace NS_ZARN {

// What every poll answers.
enum SaveLoadResult : tl_int32 {
  kSaveLoadDone = 0,
  kSaveLoadBusy = 1,
  kSaveLoadBrokenFile = 2,
  kSaveLoadNoFile = 3,
  kSaveLoadIdle = 4,
  kSaveLoadNoStorage = 5,
  kSaveLoadStorageDeclined = 6,
  kSaveLoadNoSpace = 7,
  kSaveLoadStorageLost = 8,
  kSaveLoadFailed = 9,
};

// 1 once a request ended with StorageLost (or a load with NoStorage); the game flow
// reads and clears it.
extern tl_uint8 StorageLostFlag;

// One library session as the manager drives it.
class ZarnSaveLoadSession {
 public:
  virtual ~ZarnSaveLoadSession() {}
  virtual tl_int32 GetStatus() = 0;
  virtual void Answer(tl_int32 answer) = 0;
  virtual void AnswerPath(tl_int32 answer, const tl_wchar* path) = 0;
  virtual void Cancel() = 0;
  virtual tl_int32 GetResult() = 0;
};

// The library and the game services the manager uses. The base drives the save
// library for the preference service's first user; the game's parts (title text, icon
// files, save folder, bound mode) answer as if absent. The timer counts in ticks of the
// given frequency.
class ZarnSaveLoadLinks {
 public:
  virtual ~ZarnSaveLoadLinks() {}
  // ---- the library
  virtual bool InitializeLibrary();
  // Stops the library, waiting at most waitMs for its session thread; false when the
  // thread was left running (a write the system holds).
  virtual bool FinalizeLibrary(tl_int32 waitMs);
  // True once no session is left.
  virtual bool CancelSessions(bool cancelRunning);
  virtual ZarnSaveLoadSession* SelectStorage();
  virtual ZarnSaveLoadSession* SaveContent(tl_uint32 number, SaveLoad2::SLSaveContent& content, tl_int32 mode);
  virtual ZarnSaveLoadSession* LoadContent(tl_uint32 number, SaveLoad2::SLLoadContent& content, tl_int32 mode);
  // ---- the game
  // The save content's title (message 100000); false leaves "?MenuOther?".
  virtual bool GetTitleText(tl_wchar* out, tl_int32 capacity) { return (void)out, (void)capacity, false; }
  // An icon file request; null when none can be made.
  virtual void* RequestIconFile(const tl_wchar* path) { return (void)path, nullptr; }
  virtual bool IsIconLoaded(void* icon) { return (void)icon, false; }
  virtual const void* GetIconBytes(void* icon, tl_uint32* size) { return (void)icon, (void)size, nullptr; }
  virtual void ReleaseIconFile(void* icon) { (void)icon; }
  // The save folder the sessions are told when they ask for one.
  virtual void GetSaveFolder(tl_wchar* out, tl_int32 capacity);
  // "Game.SaveData.BindSaveDataEnable", default 1.
  virtual bool IsBoundMode() { return true; }
  virtual tl_uint64 GetTimerCount();
  virtual tl_uint64 GetTimerFrequency();
  // Waits between the shutdown's polls (milliseconds).
  virtual void Sleep(tl_uint32 ms);
};

// The manager is the body of its free-space worker "ZarnSaveLoadMan::AsyncGetHddFreeSizeThread",
// started with it: this platform has no free-space query, so the worker records that no
// figure is available and ends; the first frame after that deletes it.
// How soon a slot save is written.
enum SaveTiming : tl_int32 {
  kSaveAtOnce = 0,
  kSaveCoalesced = 1,
};

class ZarnSaveLoadMan : private TLKR::TLRunnable {
 public:
  static constexpr tl_uint32 kEntrySize = 0x60000;
  static constexpr tl_int32 kCoalesceSeconds = 6;
  // An image kept without a request (the profile entry beside a character's autosave) is
  // written at most once this interval, at the stop, or first when its slot is loaded.
  static constexpr tl_int32 kKeptWithoutRequestSeconds = 60;
  static constexpr tl_int32 kSlotCount = 11;
  static constexpr tl_int32 kFirstSlotEntry = 7;
  static constexpr tl_int32 kProfileSlot = 10;
  static constexpr tl_uint32 kBoundDataNumber = 5;
  // The content's name: its files are "GLOAM0005.sl2" (bound) or "GLOAM0000.sl2" to
  // "GLOAM0004.sl2", each written through "<file>.tmp" beside it.
  static constexpr tl_wchar kContentName[] = u"GLOAM";
  static constexpr tl_int32 kRequestLifetimeSeconds = 360;
  static constexpr tl_int32 kLoadTimeoutSeconds = 180;

  // The manager (created on first use with the given links; null links: the base).
  static ZarnSaveLoadMan* GetInstance(ZarnSaveLoadLinks* links = nullptr);
  static ZarnSaveLoadMan* FindInstance();
  // Drains, finalizes and deletes the one manager.
  static void DeleteInstance();

  explicit ZarnSaveLoadMan(ZarnSaveLoadLinks* links);
  ~ZarnSaveLoadMan() override;
  ZarnSaveLoadMan(const ZarnSaveLoadMan&) = delete;
  ZarnSaveLoadMan& operator=(const ZarnSaveLoadMan&) = delete;

  bool SetUpContentFormat();
  // Once per frame: deletes the free-space worker once it has ended; frees the contents of
  // cancelled requests once their session let go.
  void Update();
  // The free-space worker until a frame after its end; whether it has run; the free
  // space it measured (never: no figure on this platform).
  bool HasFreeSpaceWorker() const { return worker_ != nullptr; }
  bool HasFreeSpaceWorkerRun() const { return freeSpaceChecked_.load(); }
  bool HasFreeSpaceFigure() const { return freeSpaceKnown_.load(); }

  void RequestSelectStorage();
  tl_int32 PollSelectStorage();
  bool RequestCreateSaveFile();
  bool RequestSaveSlot(tl_int32 iconKind, tl_int32 slot, const void* image, SaveTiming timing = kSaveAtOnce);
  // Keeps an image of the slot to be written as a kept autosave image is (once
  // kKeptWithoutRequestSeconds have passed since the slot's last write, before a load of
  // the slot, at the latest at the stop), answering no request and opening none: the profile entry that goes with a character's autosave. An image byte for byte
  // the one the file holds (or is being given) is not kept. False when refused.
  bool KeepSlotImage(tl_int32 slot, const void* image);
  bool RequestLoadSlot(tl_int32 slot, tl_int32 flag);
  tl_int32 PollSave(tl_float32 timeOutSeconds);
  tl_int32 PollLoad(bool releaseWhenDone, tl_int32 codeWhenReleased);
  tl_int32 PollSaveStep(tl_float32 timeOutSeconds);
  tl_int32 PollLoadStep(bool releaseWhenDone, tl_int32 codeWhenReleased);
  bool FetchLoadedEntry(void* buffer);
  void CancelRequest();
  // Shutdown: answers the open session until the library has none left (cancelling the
  // running one after 7 s; giving up after 10 s with a trace), then finalizes, waiting at
  // most kFinalizeWaitMs for the session thread: a thread a write still holds is left
  // running, with every content and format it uses, to the process's end. The stop thus
  // takes at most 7 + 10 + 3 seconds past the writes it makes itself.
  void DrainSessions();
  static constexpr tl_int32 kFinalizeWaitMs = 3000;

  // The code the last finished load and the last write (a save, a kept image's or a
  // create) ended with; Idle before any. An answer given without a write changes neither.
  tl_int32 GetLastLoadResult() const { return lastLoadResult_; }
  tl_int32 GetLastSaveResult() const { return lastSaveResult_; }
  bool IsBoundMode() const { return boundMode_; }
  tl_int32 GetDataNumber() const { return dataNumber_; }
  tl_int32 GetLoadEntry() const { return loadEntry_; }
  bool HasOpenRequest() const { return saveContent_ || loadContent_ || session_ || waitingLoadSlot_ >= 0; }
  bool IsIconPending() const { return iconPending_; }
  // The save content of the open request (tests look at its entries).
  const SaveLoad2::SLSaveContent* GetSaveContent() const { return saveContent_; }
  const SaveLoad2::SLContentFormat* GetContentFormat() const { return format_; }
  // The slot saves written (sessions started for them), answered by keeping their image
  // for a later write, and answered without a write because the file held the same bytes.
  struct SaveCounts {
    tl_uint32 written = 0;
    tl_uint32 writtenAtOnce = 0;  // of them, for the caller's request at once
    tl_uint32 coalesced = 0;
    tl_uint32 unchanged = 0;
    tl_uint32 writtenAtStop = 0;
  };
  const SaveCounts& GetSaveCounts() const { return counts_; }
  // An image of the slot answered as saved that the file does not hold yet (it stays kept
  // until its write succeeds).
  bool HasKeptImage(tl_int32 slot) const;
  // What the last stop did with the images it had to write: the kept images it wrote, and
  // for each slot whose image it could not write, why (kept past the manager's end, so
  // that the end of a run can tell it).
  struct StopRecord {
    bool stopped = false;
    tl_uint32 keptWritten = 0;
    // Per slot: 0 (written, or nothing to write), the write's failure code,
    // kStopOutOfTime when the stop's time ran out before the write began, or
    // kStopUnknown when its write was still under way as the stop ended (it may yet land).
    tl_int32 unwritten[kSlotCount] = {};
    // The library's session thread was left running at the end of the stop.
    bool sessionThreadLeft = false;
    // The slots were written to the one bound file (else each to its own).
    bool boundMode = true;
  };
  static constexpr tl_int32 kStopOutOfTime = -1;
  static constexpr tl_int32 kStopUnknown = -2;
  static const StopRecord& GetStopRecord();
  // The open save is one the manager started itself for a kept image.
  bool IsWritingKeptImage() const { return background_; }

 private:
  struct SlotWrites {
    tl_uint8* kept = nullptr;   // the newest image the file does not hold yet
    tl_int32 keptIcon = 0;
    bool keptWriting = false;   // the kept image is the one the open write carries
    tl_uint8* written = nullptr;  // the image the file holds, as this process last wrote it
    tl_uint64 lastWrite = 0;      // timer count of the last completed write
    bool wroteOnce = false;
    // Seconds after the last write that the kept image waits: the autosave's interval,
    // or the longer one of an image kept without a request.
    tl_int32 keptInterval = kCoalesceSeconds;
  };
  bool OpenSave(tl_int32 iconKind, tl_int32 slot, const void* image, bool background);
  bool OpenLoad(tl_int32 slot);
  // A load accepted while a kept image was to be written first: opened once the write
  // has ended.
  tl_int32 PollWaitingLoad();
  bool AnswerWithoutWrite();
  void EndWrite(tl_int32 code);
  void DropKept(tl_int32 slot);
  bool IsDue(const SlotWrites& writes, tl_int32 seconds) const;
  void DriveKeptWrites();
  // Shutdown: an open load is let go, then the open save and every kept image are
  // written, answering the sessions' questions, within the given milliseconds; what
  // could not be written is traced and kept in the stop record.
  void WriteKeptImagesAtStop(tl_uint32 budgetMs);
  // The stop's write still under way: once its session has finished, the record takes
  // its outcome.
  void SettleWriteInFlight();
  bool stopWriteInFlight_ = false;
  bool stopWriteKept_ = false;

  static constexpr tl_uint32 kWorkerStackSize = 16384;
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  tl_int64 SecondsSinceRequest() const;
  // False when a request of the kind is open and younger than the lifetime; an older
  // one is cancelled and released.
  bool MayOpen(bool load);
  void ReleaseRequest();
  SaveLoad2::SLSaveContent* MakeSaveContent();
  bool StartSaveSession();
  tl_int32 PollIconLoad();
  tl_int32 TimeCheck(tl_int64 limitSeconds);
  void Retire(SaveLoad2::SLSaveContent* save, SaveLoad2::SLLoadContent* load);
  void FreeRetired();

  struct Retired {
    SaveLoad2::SLSaveContent* save = nullptr;
    SaveLoad2::SLLoadContent* load = nullptr;
  };
  Retired retired_[4];
  // The format of contents a session thread left running still holds: freed with the last
  // of them.
  SaveLoad2::SLContentFormat* retiredFormat_ = nullptr;

  ZarnSaveLoadLinks* links_;
  SaveLoad2::SLContentFormat* format_ = nullptr;
  SaveLoad2::SLSaveContent* saveContent_ = nullptr;
  SaveLoad2::SLLoadContent* loadContent_ = nullptr;
  ZarnSaveLoadSession* session_ = nullptr;
  void* icon_ = nullptr;
  bool iconPending_ = false;
  tl_int32 dataNumber_ = -1;
  tl_int32 loadEntry_ = -1;
  tl_uint64 requestTime_ = 0;
  bool boundMode_ = true;
  bool initialized_ = false;
  tl_int32 lastLoadResult_ = kSaveLoadIdle;
  tl_int32 lastSaveResult_ = kSaveLoadIdle;
  TLKR::TLThread* worker_ = nullptr;
  std::atomic<bool> freeSpaceChecked_{false};
  std::atomic<bool> freeSpaceKnown_{false};
  SlotWrites writes_[kSlotCount];
  tl_int32 writingSlot_ = -1;
  tl_uint8* writingImage_ = nullptr;
  bool background_ = false;
  // The code the next save poll answers for a request that needed no session (-1: none)
  // and the failure of a write of a kept image, told by the next answered request.
  tl_int32 answered_ = -1;
  tl_int32 heldFailure_ = kSaveLoadDone;
  tl_int32 waitingLoadSlot_ = -1;
  tl_uint64 waitingSince_ = 0;
  // The failure of the write the waiting load waited for (Done: none).
  tl_int32 waitingFailure_ = kSaveLoadDone;
  SaveCounts counts_;
};

}  // namespace NS_ZARN
