#include "Source/SaveLoad/ZarnSaveLoadMan.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Win32/Win32Timer.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSession.h"
#include "Source/SaveLoad/SLSystem.h"

namespace NS_ZARN {

tl_uint8 StorageLostFlag = 0;

namespace {

ZarnSaveLoadMan* g_saveLoadMan = nullptr;
ZarnSaveLoadLinks g_baseLinks;
ZarnSaveLoadMan::StopRecord g_stopRecord;

constexpr tl_int32 kFirstEntry = ZarnSaveLoadMan::kFirstSlotEntry;
constexpr tl_int32 kProfileEntry = kFirstEntry + ZarnSaveLoadMan::kProfileSlot;
constexpr tl_uint32 kDeclaredSize = 0x894000;
constexpr tl_int32 kIconTimeoutSeconds = 180;
// Shutdown: the running session is cancelled after 7 s; after 10 s the drain gives up.
constexpr tl_uint32 kDrainStepMs = 100;
constexpr tl_uint32 kDrainCancelMs = 7000;
constexpr tl_uint32 kDrainGiveUpMs = 10000;
constexpr tl_float32 kNoTimeLimitSeconds = 1.0e9f;

const tl_wchar* const kIconPaths[] = {u"other:/ICON01.PNG", u"other:/ICON02.PNG", u"other:/ICON03.PNG"};

// A session of the save library behind its handle.
class LibrarySession : public ZarnSaveLoadSession {
 public:
  explicit LibrarySession(const SaveLoad2::SLSessionHandle& handle) : handle_(handle) {}
  ~LibrarySession() override { handle_.Release(); }
  tl_int32 GetStatus() override { return handle_.GetStatus(); }
  void Answer(tl_int32 answer) override { handle_.Answer(answer); }
  void AnswerPath(tl_int32 answer, const tl_wchar* path) override { handle_.AnswerPath(answer, path); }
  void Cancel() override { handle_.Cancel(); }
  tl_int32 GetResult() override { return handle_.GetResult(); }

 private:
  SaveLoad2::SLSessionHandle handle_;
};

ZarnSaveLoadSession* Wrap(const SaveLoad2::SLSessionHandle& handle) {
  if (handle.IsEmpty()) return nullptr;
  return new (TLGetDefaultHeap()) LibrarySession(handle);
}

TLUP::TLUserKey CurrentUser() {
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  return service ? service->GetUserAt(0) : TLUP::TLUserKey{};
}

}  // namespace

// ---- links: the library

bool ZarnSaveLoadLinks::InitializeLibrary() { return SaveLoad2::Initialize(TLGetDefaultHeap()); }
bool ZarnSaveLoadLinks::FinalizeLibrary(tl_int32 waitMs) { return SaveLoad2::Finalize(waitMs); }
bool ZarnSaveLoadLinks::CancelSessions(bool cancelRunning) { return SaveLoad2::CancelSessions(cancelRunning); }
ZarnSaveLoadSession* ZarnSaveLoadLinks::SelectStorage() { return Wrap(SaveLoad2::SelectStorage(CurrentUser())); }
ZarnSaveLoadSession* ZarnSaveLoadLinks::SaveContent(tl_uint32 number, SaveLoad2::SLSaveContent& content, tl_int32 mode) {
  return Wrap(SaveLoad2::SaveContent(CurrentUser(), number, content, mode));
}
ZarnSaveLoadSession* ZarnSaveLoadLinks::LoadContent(tl_uint32 number, SaveLoad2::SLLoadContent& content, tl_int32 mode) {
  return Wrap(SaveLoad2::LoadContent(CurrentUser(), number, content, mode));
}
void ZarnSaveLoadLinks::GetSaveFolder(tl_wchar* out, tl_int32 capacity) {
  if (out && capacity > 0) out[0] = 0;
}
tl_uint64 ZarnSaveLoadLinks::GetTimerCount() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  return timer ? static_cast<tl_uint64>(timer->GetCounter()) : 0;
}
tl_uint64 ZarnSaveLoadLinks::GetTimerFrequency() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  const tl_int64 f = timer ? timer->GetFrequency() : 0;
  return f > 0 ? static_cast<tl_uint64>(f) : 1;
}
void ZarnSaveLoadLinks::Sleep(tl_uint32 ms) { ::Sleep(ms); }

// ---- the one manager

ZarnSaveLoadMan* ZarnSaveLoadMan::GetInstance(ZarnSaveLoadLinks* links) {
  if (!g_saveLoadMan) g_saveLoadMan = new (TLGetDefaultHeap()) ZarnSaveLoadMan(links);
  return g_saveLoadMan;
}

ZarnSaveLoadMan* ZarnSaveLoadMan::FindInstance() { return g_saveLoadMan; }

void ZarnSaveLoadMan::DeleteInstance() {
  ZarnSaveLoadMan* man = g_saveLoadMan;
  g_saveLoadMan = nullptr;
  TLDelete(man);
}

ZarnSaveLoadMan::ZarnSaveLoadMan(ZarnSaveLoadLinks* links) : links_(links ? links : &g_baseLinks) {
  worker_ = new (16, TLGetDefaultHeap())
      TLKR::TLThread(this, kWorkerStackSize, 3, "ZarnSaveLoadMan::AsyncGetHddFreeSizeThread", 0);
  if (worker_) worker_->Start();
}

ZarnSaveLoadMan::~ZarnSaveLoadMan() {
  DrainSessions();
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) {
    DropKept(slot);
    if (writes_[slot].written) TLGetDefaultHeap()->Free(writes_[slot].written);
    writes_[slot].written = nullptr;
  }
  if (writingImage_) TLGetDefaultHeap()->Free(writingImage_);
  writingImage_ = nullptr;
  // What a session thread left running still holds stays (it is never freed under it).
  FreeRetired();
  // The worker ends at once after its start.
  if (worker_) {
    worker_->Wait(-1);
    TLDelete(worker_);
    worker_ = nullptr;
  }
}

// The free-space worker: no volume query exists here, so there is no figure.
void ZarnSaveLoadMan::Run(TLKR::TLThreadMessageQueue*) {
  freeSpaceKnown_.store(false);
  freeSpaceChecked_.store(true);
}

bool ZarnSaveLoadMan::SetUpContentFormat() {
  if (format_) return true;
  // 1: the library.
  if (!links_->InitializeLibrary()) return false;
  initialized_ = true;
  // 2-3: the format.
  format_ = new (TLGetDefaultHeap()) SaveLoad2::SLContentFormat();
  if (!format_) return false;
  format_->SetName(kContentName);
  format_->SetAttribute1(false);
  format_->SetAttribute3(true);
  format_->SetAttribute2(true);
  format_->SetSignatureEnabled(true);
  format_->SetUseSelectedStorage(true);
  format_->SetDeclaredSize(kDeclaredSize);
  format_->SetSlotDigest(true);
  bool ok = true;
  for (tl_int32 entry = kFirstEntry; entry <= kProfileEntry; ++entry) ok = format_->DefineSlot(entry, kEntrySize) && ok;
  ok = format_->DefineSlot(0, 0) && ok;
  if (!ok) {
    TLDelete(format_);
    format_ = nullptr;
    return false;
  }
  // 4: the mode.
  boundMode_ = links_->IsBoundMode();
  return true;
}

tl_int64 ZarnSaveLoadMan::SecondsSinceRequest() const {
  const tl_uint64 now = links_->GetTimerCount();
  const tl_uint64 frequency = links_->GetTimerFrequency();
  if (now < requestTime_ || frequency == 0) return 0;
  return static_cast<tl_int64>((now - requestTime_) / frequency);
}

bool ZarnSaveLoadMan::MayOpen(bool load) {
  const bool open = load ? (loadContent_ || session_) : (saveContent_ || session_);
  if (!open) return true;
  if (SecondsSinceRequest() <= kRequestLifetimeSeconds) return false;
  if (session_) session_->Cancel();
  ReleaseRequest();
  EndWrite(kSaveLoadFailed);
  return true;
}

void ZarnSaveLoadMan::ReleaseRequest() {
  if (icon_) links_->ReleaseIconFile(icon_);
  icon_ = nullptr;
  iconPending_ = false;
  TLDelete(session_);
  session_ = nullptr;
  // A content that a cancelled session still holds waits until the session lets go.
  if (saveContent_ && saveContent_->IsInUse()) {
    Retire(saveContent_, nullptr);
  } else {
    TLDelete(saveContent_);
  }
  saveContent_ = nullptr;
  if (loadContent_ && loadContent_->IsInUse()) {
    Retire(nullptr, loadContent_);
  } else {
    TLDelete(loadContent_);
  }
  loadContent_ = nullptr;
}

void ZarnSaveLoadMan::Retire(SaveLoad2::SLSaveContent* save, SaveLoad2::SLLoadContent* load) {
  for (Retired& r : retired_) {
    if (!r.save && !r.load) {
      r.save = save;
      r.load = load;
      return;
    }
  }
  // No room: the content is left to the process end rather than freed under a session.
  TLTrace("ZarnSaveLoadMan: a cancelled content is still held by its session; it stays until the end");
}

void ZarnSaveLoadMan::FreeRetired() {
  bool held = false;
  for (Retired& r : retired_) {
    if (r.save && !r.save->IsInUse()) {
      TLDelete(r.save);
      r.save = nullptr;
    }
    if (r.load && !r.load->IsInUse()) {
      TLDelete(r.load);
      r.load = nullptr;
    }
    held = held || r.save || r.load;
  }
  if (!held && retiredFormat_) {
    TLDelete(retiredFormat_);
    retiredFormat_ = nullptr;
  }
}

void ZarnSaveLoadMan::Update() {
  if (worker_ && worker_->Wait(0)) {
    TLDelete(worker_);
    worker_ = nullptr;
  }
  FreeRetired();
  DriveKeptWrites();
}

void ZarnSaveLoadMan::CancelRequest() {
  waitingLoadSlot_ = -1;
  waitingFailure_ = kSaveLoadDone;
  // The write of a kept image is no request of the caller's: it goes on.
  if (background_) {
    answered_ = -1;
    return;
  }
  if (session_) session_->Cancel();
  ReleaseRequest();
  EndWrite(kSaveLoadFailed);
  answered_ = -1;
}

// ---- the storage selection

void ZarnSaveLoadMan::RequestSelectStorage() {
  if (session_ || !format_) return;
  session_ = links_->SelectStorage();
  requestTime_ = links_->GetTimerCount();
}

tl_int32 ZarnSaveLoadMan::PollSelectStorage() {
  if (!session_ || saveContent_ || loadContent_) return kSaveLoadIdle;
  const tl_int32 status = session_->GetStatus();
  if (status >= 7 && status <= 13) {
    session_->Answer(1);
  } else if ((status >= 4 && status <= 6) || (status >= 14 && status <= 19)) {
    session_->Answer(0);
  } else if (status == 23 || status == 24) {
    // The library asks for the save folder as it does for a load.
    tl_wchar folder[512];
    links_->GetSaveFolder(folder, 512);
    folder[511] = 0;
    session_->AnswerPath(0, folder);
  }
  if (status != 20 && status != 25) {
    if (SecondsSinceRequest() <= kLoadTimeoutSeconds) return kSaveLoadBusy;
    session_->Cancel();
    ReleaseRequest();
    return kSaveLoadFailed;
  }
  const tl_int32 result = session_->GetResult();
  ReleaseRequest();
  if (result == 0) return kSaveLoadDone;
  if (result >= 1 && result <= 4) return kSaveLoadStorageDeclined;
  if (result >= 5 && result <= 10) return kSaveLoadFailed;
  return kSaveLoadIdle;
}

// ---- saving

SaveLoad2::SLSaveContent* ZarnSaveLoadMan::MakeSaveContent() {
  if (!format_) return nullptr;
  SaveLoad2::SLSaveContent* content = new (TLGetDefaultHeap()) SaveLoad2::SLSaveContent(*format_);
  if (!content) return nullptr;
  tl_wchar title[128];
  if (!links_->GetTitleText(title, 128)) {
    const tl_wchar fallback[] = u"?MenuOther?";
    std::memcpy(title, fallback, sizeof fallback);
  }
  title[127] = 0;
  if (!content->SetTitle(title, 0)) {
    TLDelete(content);
    return nullptr;
  }
  return content;
}

bool ZarnSaveLoadMan::StartSaveSession() {
  session_ = links_->SaveContent(static_cast<tl_uint32>(dataNumber_), *saveContent_, 2);
  return session_ != nullptr;
}

bool ZarnSaveLoadMan::HasKeptImage(tl_int32 slot) const {
  return slot >= 0 && slot < kSlotCount && writes_[slot].kept != nullptr;
}

void ZarnSaveLoadMan::DropKept(tl_int32 slot) {
  SlotWrites& writes = writes_[slot];
  if (writes.kept) TLGetDefaultHeap()->Free(writes.kept);
  writes.kept = nullptr;
  writes.keptWriting = false;
}

bool ZarnSaveLoadMan::IsDue(const SlotWrites& writes, tl_int32 seconds) const {
  if (!writes.wroteOnce) return true;
  const tl_uint64 now = links_->GetTimerCount();
  const tl_uint64 frequency = links_->GetTimerFrequency();
  if (now < writes.lastWrite) return true;
  return now - writes.lastWrite >= static_cast<tl_uint64>(seconds) * frequency;
}

bool ZarnSaveLoadMan::AnswerWithoutWrite() {
  answered_ = heldFailure_ != kSaveLoadDone ? heldFailure_ : kSaveLoadDone;
  heldFailure_ = kSaveLoadDone;
  return true;
}

bool ZarnSaveLoadMan::OpenSave(tl_int32 iconKind, tl_int32 slot, const void* image, bool background) {
  // The image the file will hold once the write is done (its digest bytes aside).
  tl_uint8* copy = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(kEntrySize));
  if (!copy) return false;
  std::memcpy(copy, image, kEntrySize);
  saveContent_ = MakeSaveContent();
  const tl_uint32 entry = static_cast<tl_uint32>(boundMode_ ? slot + kFirstEntry : kFirstEntry);
  if (!saveContent_ || !saveContent_->SetSlotData(entry, image, kEntrySize)) {
    TLGetDefaultHeap()->Free(copy);
    ReleaseRequest();
    return false;
  }
  dataNumber_ = boundMode_ ? static_cast<tl_int32>(kBoundDataNumber) : slot;
  requestTime_ = links_->GetTimerCount();
  if (iconKind == 0) {
    if (!StartSaveSession()) {
      TLGetDefaultHeap()->Free(copy);
      ReleaseRequest();
      return false;
    }
  } else {
    icon_ = links_->RequestIconFile(kIconPaths[iconKind - 1]);
    if (!icon_) {
      TLGetDefaultHeap()->Free(copy);
      ReleaseRequest();
      return false;
    }
    iconPending_ = true;
  }
  if (writingImage_) TLGetDefaultHeap()->Free(writingImage_);
  writingImage_ = copy;
  writingSlot_ = slot;
  background_ = background;
  ++counts_.written;
  return true;
}

void ZarnSaveLoadMan::EndWrite(tl_int32 code) {
  if (writingSlot_ >= 0) {
    SlotWrites& writes = writes_[writingSlot_];
    writes.lastWrite = links_->GetTimerCount();
    writes.wroteOnce = true;
    if (writes.written) TLGetDefaultHeap()->Free(writes.written);
    writes.written = nullptr;
    // After a failure what the file holds is not taken as known, and a kept image stays
    // for the next write (it is dropped only once the file holds it).
    if (code == kSaveLoadDone) {
      writes.written = writingImage_;
      writingImage_ = nullptr;
      if (writes.keptWriting) DropKept(writingSlot_);
    } else {
      writes.keptWriting = false;
      // A load that waits for this slot's write reads no older state: it fails with it.
      if (waitingLoadSlot_ == writingSlot_) waitingFailure_ = code;
    }
  }
  if (writingImage_) TLGetDefaultHeap()->Free(writingImage_);
  writingImage_ = nullptr;
  writingSlot_ = -1;
  background_ = false;
}

bool ZarnSaveLoadMan::RequestSaveSlot(tl_int32 iconKind, tl_int32 slot, const void* image, SaveTiming timing) {
  if (!image || !format_ || slot < 0) return false;
  if (boundMode_ ? slot > kProfileSlot : slot > 4) return false;
  if (iconKind < 0 || iconKind > 3) return false;
  SlotWrites& writes = writes_[slot];
  // What the file holds for the slot once the open write (if it is this slot's) is done.
  const bool writing = saveContent_ && writingSlot_ == slot;
  const tl_uint8* held = writing ? writingImage_ : writes.written;
  // The last 16 bytes of a slot are its digest, made from the others.
  if (iconKind == 0 && held && std::memcmp(held, image, kEntrySize - 16) == 0) {
    if (writing && writes.kept) {
      // The state is the one on its way to the file: the kept image becomes that one and
      // goes once that write has succeeded (a failed write leaves it to be written).
      std::memcpy(writes.kept, image, kEntrySize);
      writes.keptIcon = iconKind;
      writes.keptWriting = true;
    } else if (!writing) {
      DropKept(slot);
    }
    ++counts_.unchanged;
    return AnswerWithoutWrite();
  }
  // A save that may wait also waits for an open request to end.
  const bool open = saveContent_ || loadContent_ || session_;
  if (timing == kSaveCoalesced && (open || writes.kept || !IsDue(writes, kCoalesceSeconds))) {
    if (!writes.kept) writes.kept = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(kEntrySize));
    if (!writes.kept) return false;
    std::memcpy(writes.kept, image, kEntrySize);
    writes.keptInterval = kCoalesceSeconds;
    writes.keptIcon = iconKind;
    writes.keptWriting = false;
    ++counts_.coalesced;
    return AnswerWithoutWrite();
  }
  if (!MayOpen(false)) return false;
  if (!OpenSave(iconKind, slot, image, false)) return false;
  ++counts_.writtenAtOnce;
  // This write holds a newer state than a kept image of the slot.
  DropKept(slot);
  answered_ = -1;
  return true;
}

bool ZarnSaveLoadMan::KeepSlotImage(tl_int32 slot, const void* image) {
  if (!image || !format_ || slot < 0) return false;
  if (boundMode_ ? slot > kProfileSlot : slot > 4) return false;
  SlotWrites& writes = writes_[slot];
  const bool writing = saveContent_ && writingSlot_ == slot;
  const tl_uint8* held = writing ? writingImage_ : writes.written;
  if (held && std::memcmp(held, image, kEntrySize - 16) == 0) {
    // As for a save of the same bytes: a kept image older than the one on its way goes
    // with it, and without a write under way the file holds it already.
    if (writing && writes.kept) {
      std::memcpy(writes.kept, image, kEntrySize);
      writes.keptIcon = 0;
      writes.keptWriting = true;
    } else if (!writing) {
      DropKept(slot);
    }
    return true;
  }
  if (!writes.kept) writes.kept = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(kEntrySize));
  if (!writes.kept) return false;
  std::memcpy(writes.kept, image, kEntrySize);
  writes.keptIcon = 0;
  writes.keptWriting = false;
  writes.keptInterval = kKeptWithoutRequestSeconds;
  return true;
}

void ZarnSaveLoadMan::DriveKeptWrites() {
  if (background_) {
    const tl_int32 code = PollSaveStep(static_cast<tl_float32>(kLoadTimeoutSeconds));
    if (code == kSaveLoadBusy) return;
    lastSaveResult_ = code;
    if (code != kSaveLoadDone) {
      heldFailure_ = code;
      TLTrace("ZarnSaveLoadMan: the write of the kept image of slot %d failed (%d); it is kept and tried again",
              writingSlot_, code);
    }
    EndWrite(code);
    return;
  }
  if (saveContent_ || loadContent_ || session_ || !format_) return;
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) {
    SlotWrites& writes = writes_[slot];
    if (!writes.kept || !IsDue(writes, writes.keptInterval)) continue;
    if (OpenSave(writes.keptIcon, slot, writes.kept, true)) {
      // The image stays kept until the file holds it.
      writes.keptWriting = true;
    } else {
      // Tried again after the interval.
      writes.lastWrite = links_->GetTimerCount();
      writes.wroteOnce = true;
      heldFailure_ = kSaveLoadFailed;
      lastSaveResult_ = kSaveLoadFailed;
      if (waitingLoadSlot_ == slot) waitingFailure_ = kSaveLoadFailed;
    }
    return;
  }
}

const ZarnSaveLoadMan::StopRecord& ZarnSaveLoadMan::GetStopRecord() { return g_stopRecord; }

void ZarnSaveLoadMan::WriteKeptImagesAtStop(tl_uint32 budgetMs) {
  constexpr tl_uint32 kStepMs = 5;
  tl_uint32 waited = 0;
  g_stopRecord = StopRecord{};
  g_stopRecord.stopped = true;
  g_stopRecord.boundMode = boundMode_;
  auto tell = [](tl_int32 slot, tl_int32 why) {
    g_stopRecord.unwritten[slot] = why;
    if (why == kStopUnknown) {
      TLTrace("ZarnSaveLoadMan: the write of slot %d was still under way when the stop's %u ms ran out", slot,
              kDrainCancelMs);
    } else if (why == kStopOutOfTime) {
      TLTrace("ZarnSaveLoadMan: the image of slot %d was not written at the stop: the stop's %u ms ran out "
              "before its write was done", slot, kDrainCancelMs);
    } else {
      TLTrace("ZarnSaveLoadMan: the image of slot %d was not written at the stop: its write failed (%d)", slot, why);
    }
  };
  // The open write ends (true), fails (false with its code in *code) or outlasts the time.
  auto finish = [&](tl_int32* code) {
    while (saveContent_) {
      // The stop's own time bounds the wait: the request's age never cancels a write under
      // way and calls it failed while its thread may still land it.
      *code = PollSaveStep(kNoTimeLimitSeconds);
      if (*code != kSaveLoadBusy) {
        lastSaveResult_ = *code;
        EndWrite(*code);
        return *code == kSaveLoadDone;
      }
      if (waited >= budgetMs) {
        // Under way (its session runs): the drain may yet see it end; otherwise it never began.
        *code = session_ ? kStopUnknown : kStopOutOfTime;
        return false;
      }
      links_->Sleep(kStepMs);
      waited += kStepMs;
    }
    return true;
  };
  // A load is of no use now, finished or not, and holds the library: it is let go (a
  // content its session still holds waits until the session lets go).
  if (loadContent_ || (session_ && !saveContent_)) {
    if (session_) session_->Cancel();
    ReleaseRequest();
  }
  // The open save first: the caller's (its image is not kept) or a kept image's.
  if (saveContent_) {
    const tl_int32 slot = writingSlot_;
    const bool kept = background_;
    // A kept image written without a request is no progress of its own (below).
    const bool companion = kept && slot >= 0 && writes_[slot].kept &&
                           writes_[slot].keptInterval == kKeptWithoutRequestSeconds;
    tl_int32 code = kSaveLoadDone;
    const bool written = finish(&code);
    if (kept && written && !companion) ++g_stopRecord.keptWritten;
    // A kept image whose write failed is tried again below; a caller's image is told.
    if (!written && slot >= 0 && !companion && (code < 0 || !writes_[slot].kept)) tell(slot, code);
    if (code == kStopUnknown) {
      stopWriteInFlight_ = true;
      stopWriteKept_ = kept;
    }
  }
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) {
    SlotWrites& writes = writes_[slot];
    if (!writes.kept) continue;
    // An image kept without a request (the profile entry beside a character's save) only
    // follows the characters' writes: once one of them was not written it stays out (it
    // would list a character newer than its slot), and it is never told as lost progress.
    const bool companion = writes.keptInterval == kKeptWithoutRequestSeconds;
    bool told = false;
    for (tl_int32 other = 0; other < kSlotCount; ++other) told = told || g_stopRecord.unwritten[other] != 0;
    if (companion && (saveContent_ || told)) continue;
    if (saveContent_) {
      // The time ran out in an earlier write: this one never began.
      if (writingSlot_ != slot) tell(slot, kStopOutOfTime);
      continue;
    }
    tl_int32 code = kSaveLoadFailed;
    if (OpenSave(writes.keptIcon, slot, writes.kept, true)) {
      writes.keptWriting = true;
      ++counts_.writtenAtStop;
      if (finish(&code)) {
        if (!companion) ++g_stopRecord.keptWritten;
        continue;
      }
    }
    if (companion) {
      if (code == kStopUnknown) {
        stopWriteInFlight_ = true;
        stopWriteKept_ = true;
      } else {
        DropKept(slot);
      }
      continue;
    }
    tell(slot, code);
    if (code == kStopUnknown) {
      stopWriteInFlight_ = true;
      stopWriteKept_ = true;
      continue;
    }
    DropKept(slot);
  }
}

bool ZarnSaveLoadMan::RequestCreateSaveFile() {
  if (!format_ || !MayOpen(false)) return false;
  // A new file: what this process wrote before and kept for later is gone from it.
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) {
    DropKept(slot);
    if (writes_[slot].written) TLGetDefaultHeap()->Free(writes_[slot].written);
    writes_[slot].written = nullptr;
  }
  saveContent_ = MakeSaveContent();
  void* zeros = TLGetDefaultHeap()->Allocate(kEntrySize);
  bool ok = saveContent_ && zeros;
  if (ok) {
    std::memset(zeros, 0, kEntrySize);
    for (tl_int32 entry = kFirstEntry; entry <= kProfileEntry && ok; ++entry) {
      ok = saveContent_->SetSlotData(static_cast<tl_uint32>(entry), zeros, kEntrySize);
    }
  }
  if (zeros) TLGetDefaultHeap()->Free(zeros);
  if (ok) icon_ = links_->RequestIconFile(kIconPaths[0]);
  if (!ok || !icon_) {
    ReleaseRequest();
    return false;
  }
  iconPending_ = true;
  dataNumber_ = static_cast<tl_int32>(kBoundDataNumber);
  requestTime_ = links_->GetTimerCount();
  return true;
}

tl_int32 ZarnSaveLoadMan::PollIconLoad() {
  if (links_->IsIconLoaded(icon_)) {
    tl_uint32 size = 0;
    const void* bytes = links_->GetIconBytes(icon_, &size);
    const bool stored = bytes && saveContent_->SetSlotData(0, bytes, size);
    links_->ReleaseIconFile(icon_);
    icon_ = nullptr;
    iconPending_ = false;
    if (!stored || !StartSaveSession()) {
      ReleaseRequest();
      return kSaveLoadFailed;
    }
    return kSaveLoadBusy;
  }
  if (SecondsSinceRequest() <= kIconTimeoutSeconds) return kSaveLoadBusy;
  ReleaseRequest();
  return kSaveLoadFailed;
}

tl_int32 ZarnSaveLoadMan::TimeCheck(tl_int64 limitSeconds) {
  if (SecondsSinceRequest() <= limitSeconds) return kSaveLoadBusy;
  if (session_) session_->Cancel();
  ReleaseRequest();
  return kSaveLoadFailed;
}

tl_int32 ZarnSaveLoadMan::PollSave(tl_float32 timeOutSeconds) {
  if (answered_ >= 0) {
    // An answer without a write: the last write's result stands.
    const tl_int32 code = answered_;
    answered_ = -1;
    return code;
  }
  // The write of a kept image is Update's, not the caller's.
  if (background_) return kSaveLoadIdle;
  const bool open = saveContent_ != nullptr;
  const tl_int32 code = PollSaveStep(timeOutSeconds);
  if (open && code != kSaveLoadBusy) {
    lastSaveResult_ = code;
    EndWrite(code);
  }
  return code;
}

tl_int32 ZarnSaveLoadMan::PollSaveStep(tl_float32 timeOutSeconds) {
  if (!saveContent_) return kSaveLoadIdle;
  if (iconPending_) return PollIconLoad();
  if (!session_) {
    ReleaseRequest();
    return kSaveLoadFailed;
  }
  const tl_int64 limit = timeOutSeconds > 0.0f ? static_cast<tl_int64>(timeOutSeconds) : 0;
  const tl_int32 status = session_->GetStatus();
  if ((status >= 0 && status <= 2) || status == 21 || status == 22) return TimeCheck(limit);
  if (status >= 4 && status <= 10) {
    session_->Answer(1);
    return TimeCheck(limit);
  }
  if (status == 11) {
    session_->Answer(0);
    return TimeCheck(limit);
  }
  if (status == 12) {
    session_->Answer(1);
    session_->Cancel();
    ReleaseRequest();
    StorageLostFlag = 1;
    return kSaveLoadStorageLost;
  }
  if (status == 13) {
    session_->Answer(1);
    ReleaseRequest();
    return kSaveLoadNoSpace;
  }
  if (status >= 14 && status <= 19) {
    session_->Answer(0);
    ReleaseRequest();
    return kSaveLoadFailed;
  }
  if (status == 20) {
    const tl_int32 result = session_->GetResult();
    ReleaseRequest();
    if (result == 0) return kSaveLoadDone;
    if (result == 2 || result == 4) {
      StorageLostFlag = 1;
      return kSaveLoadStorageLost;
    }
    if (result == 3) return kSaveLoadNoSpace;
    return kSaveLoadFailed;
  }
  if (status == 23 || status == 24) {
    tl_wchar folder[512];
    links_->GetSaveFolder(folder, 512);
    folder[511] = 0;
    session_->AnswerPath(0, folder);
    return TimeCheck(limit);
  }
  ReleaseRequest();
  return kSaveLoadFailed;
}

// ---- loading

bool ZarnSaveLoadMan::RequestLoadSlot(tl_int32 slot, tl_int32 flag) {
  if (!format_ || slot < 0) return false;
  if (boundMode_) {
    if (flag != 0) {
      ReleaseRequest();
      return false;
    }
    if (slot > kProfileSlot) return false;
  } else if (slot > 4) {
    return false;
  }
  // A kept image of the slot is newer than the file, and a write of a kept image holds
  // the library: the load is accepted and waits for the write, which comes first.
  if (background_ || (slot < kSlotCount && writes_[slot].kept)) {
    if (loadContent_ || waitingLoadSlot_ >= 0) return false;
    if (slot < kSlotCount) writes_[slot].wroteOnce = false;
    waitingLoadSlot_ = slot;
    waitingFailure_ = kSaveLoadDone;
    waitingSince_ = links_->GetTimerCount();
    return true;
  }
  if (!MayOpen(true)) return false;
  return OpenLoad(slot);
}

bool ZarnSaveLoadMan::OpenLoad(tl_int32 slot) {
  loadContent_ = new (TLGetDefaultHeap()) SaveLoad2::SLLoadContent(*format_);
  const tl_int32 entry = boundMode_ ? slot + kFirstEntry : kFirstEntry;
  if (!loadContent_ || !loadContent_->RequestSlot(static_cast<tl_uint32>(entry))) {
    ReleaseRequest();
    return false;
  }
  loadEntry_ = entry;
  requestTime_ = links_->GetTimerCount();
  const tl_uint32 number = boundMode_ ? kBoundDataNumber : static_cast<tl_uint32>(slot);
  session_ = links_->LoadContent(number, *loadContent_, 2);
  if (!session_) {
    ReleaseRequest();
    return false;
  }
  return true;
}

tl_int32 ZarnSaveLoadMan::PollWaitingLoad() {
  const tl_int32 slot = waitingLoadSlot_;
  if (waitingFailure_ != kSaveLoadDone) {
    // The write it waited for failed: the file holds an older state than the one asked for.
    const tl_int32 code = waitingFailure_;
    waitingFailure_ = kSaveLoadDone;
    waitingLoadSlot_ = -1;
    return code;
  }
  if (background_ || saveContent_ || session_ || HasKeptImage(slot)) {
    if (HasKeptImage(slot)) writes_[slot].wroteOnce = false;
    const tl_uint64 now = links_->GetTimerCount();
    const tl_uint64 frequency = links_->GetTimerFrequency();
    if (now >= waitingSince_ && (now - waitingSince_) / frequency > static_cast<tl_uint64>(kLoadTimeoutSeconds)) {
      waitingLoadSlot_ = -1;
      return kSaveLoadFailed;
    }
    return kSaveLoadBusy;
  }
  waitingLoadSlot_ = -1;
  return OpenLoad(slot) ? kSaveLoadBusy : kSaveLoadFailed;
}

tl_int32 ZarnSaveLoadMan::PollLoad(bool releaseWhenDone, tl_int32 codeWhenReleased) {
  if (waitingLoadSlot_ >= 0) {
    const tl_int32 code = PollWaitingLoad();
    if (code != kSaveLoadBusy) {
      lastLoadResult_ = code;
      return code;
    }
    if (!loadContent_) return kSaveLoadBusy;
  }
  const bool open = loadContent_ && session_;
  const tl_int32 code = PollLoadStep(releaseWhenDone, codeWhenReleased);
  if (open && code != kSaveLoadBusy) lastLoadResult_ = code;
  return code;
}

tl_int32 ZarnSaveLoadMan::PollLoadStep(bool releaseWhenDone, tl_int32 codeWhenReleased) {
  if (!loadContent_ || !session_) return kSaveLoadIdle;
  const tl_int32 status = session_->GetStatus();
  if ((status >= 0 && status <= 2) || status == 21 || status == 22) return TimeCheck(kLoadTimeoutSeconds);
  if (status >= 4 && status <= 10) {
    session_->Answer(1);
    return TimeCheck(kLoadTimeoutSeconds);
  }
  if (status == 11) {
    session_->Answer(0);
    return TimeCheck(kLoadTimeoutSeconds);
  }
  if (status == 12) {
    session_->Answer(1);
    session_->Cancel();
    ReleaseRequest();
    StorageLostFlag = 1;
    return kSaveLoadStorageLost;
  }
  if (status == 13) {
    session_->Answer(1);
    session_->Cancel();
    ReleaseRequest();
    return kSaveLoadNoSpace;
  }
  if (status >= 14 && status <= 18) {
    session_->Answer(0);
    ReleaseRequest();
    return kSaveLoadFailed;
  }
  if (status == 20) {
    const tl_int32 result = session_->GetResult();
    if (result == 0) {
      if (!releaseWhenDone) return kSaveLoadDone;
      ReleaseRequest();
      return codeWhenReleased;
    }
    ReleaseRequest();
    switch (result) {
      case 2:
        StorageLostFlag = 1;
        return kSaveLoadStorageLost;
      case 4:
        StorageLostFlag = 1;
        return kSaveLoadNoStorage;
      case 6: return kSaveLoadNoFile;
      case 7: return kSaveLoadBrokenFile;
      default: return kSaveLoadFailed;
    }
  }
  if (status == 23 || status == 24) {
    tl_wchar folder[512];
    links_->GetSaveFolder(folder, 512);
    folder[511] = 0;
    session_->AnswerPath(0, folder);
    return TimeCheck(kLoadTimeoutSeconds);
  }
  ReleaseRequest();
  return kSaveLoadFailed;
}

bool ZarnSaveLoadMan::FetchLoadedEntry(void* buffer) {
  if (!buffer || !loadContent_ || !session_) return false;
  if (session_->GetStatus() != 20 || session_->GetResult() != 0) return false;
  const tl_uint32 index = static_cast<tl_uint32>(loadEntry_);
  const void* data = loadContent_->GetSlotData(index);
  tl_uint32 size = loadContent_->GetSlotSize(index);
  if (!data) return false;
  if (size > kEntrySize) size = kEntrySize;
  std::memcpy(buffer, data, size);
  if (size < kEntrySize) std::memset(static_cast<tl_uint8*>(buffer) + size, 0, kEntrySize - size);
  ReleaseRequest();
  return true;
}

// ---- shutdown

void ZarnSaveLoadMan::SettleWriteInFlight() {
  if (!stopWriteInFlight_ || !session_ || !saveContent_ || writingSlot_ < 0) return;
  if (session_->GetStatus() != 20) return;
  // The library's result, read as a save poll reads it.
  const tl_int32 result = session_->GetResult();
  const tl_int32 code = result == 0 ? kSaveLoadDone
                        : (result == 2 || result == 4) ? kSaveLoadStorageLost
                        : result == 3 ? kSaveLoadNoSpace
                                      : kSaveLoadFailed;
  stopWriteInFlight_ = false;
  g_stopRecord.unwritten[writingSlot_] = code;
  if (code == kSaveLoadDone && stopWriteKept_) ++g_stopRecord.keptWritten;
  TLTrace("ZarnSaveLoadMan: the stop's write of slot %d ended after all (%d)", writingSlot_, code);
}

void ZarnSaveLoadMan::DrainSessions() {
  waitingLoadSlot_ = -1;
  waitingFailure_ = kSaveLoadDone;
  stopWriteInFlight_ = false;
  if (initialized_ && format_) WriteKeptImagesAtStop(kDrainCancelMs);
  bool threadLeft = false;
  if (initialized_) {
    tl_uint32 waited = 0;
    while (!links_->CancelSessions(waited >= kDrainCancelMs)) {
      SettleWriteInFlight();
      if (waited >= kDrainGiveUpMs) {
        TLTrace("ZarnSaveLoadMan: a save session did not end within 10 s at shutdown; going on");
        break;
      }
      if (session_) {
        const tl_int32 status = session_->GetStatus();
        if (status == 11 || (status >= 14 && status <= 19)) {
          session_->Answer(0);
        } else if (status == 23 || status == 24) {
          tl_wchar folder[512];
          links_->GetSaveFolder(folder, 512);
          folder[511] = 0;
          session_->AnswerPath(0, folder);
        } else if (status >= 4 && status <= 24 && !(status >= 20 && status <= 22)) {
          session_->Answer(1);
        }
      }
      links_->Sleep(kDrainStepMs);
      waited += kDrainStepMs;
    }
    SettleWriteInFlight();
    threadLeft = !links_->FinalizeLibrary(kFinalizeWaitMs);
    // Still unknown only when the write's session never finished.
    SettleWriteInFlight();
    initialized_ = false;
    if (g_stopRecord.stopped) g_stopRecord.sessionThreadLeft = threadLeft;
  }
  if (threadLeft) {
    // The session thread still runs a write over the open content, which holds the format:
    // both stay to the process's end; only the handle goes.
    TLDelete(session_);
    session_ = nullptr;
    if (saveContent_) Retire(saveContent_, nullptr);
    if (loadContent_) Retire(nullptr, loadContent_);
    saveContent_ = nullptr;
    loadContent_ = nullptr;
    retiredFormat_ = format_;
    format_ = nullptr;
    stopWriteInFlight_ = false;
    return;
  }
  ReleaseRequest();
  // The library is finalized (or given up on): contents it held are freed only when no
  // session holds them any more.
  FreeRetired();
  TLDelete(format_);
  format_ = nullptr;
}

}  // namespace NS_ZARN
