// File capsules: a named, reference-counted request for one game file. Game code makes
// a capsule of the file's kind, hands it to the file manager (FileMan) under the file's
// virtual path and later finds it complete, or drops its reference. The kinds override
// the hooks below to rewrite the request path, choose the heap of the loaded bytes,
// parse the bytes and defer their completion.
//
// A capsule runs Waiting, Loading, Loaded, (Held), Complete; a refused request sends it
// back to Waiting and a later update starts it again. A failed load is tried again up
// to three times in all; then it ends as a missing file ends (complete, no bytes) and the
// capsule keeps the pipeline's failure code for its owner (GetLoadError).
#pragma once

#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

class FileCap;
class FileMan;
class FileManLoadQueue;

// A client's completion link: attached to the capsule that will finish last of those it
// was passed to; free (capsule null) once that one completed or was deleted.
struct FileCapWaitLink {
  FileCap* capsule = nullptr;
  FileCapWaitLink* prev = nullptr;
  FileCapWaitLink* next = nullptr;

  bool IsFree() const { return capsule == nullptr; }
};

class FileCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum State : tl_uint8 { kWaiting = 0, kLoading = 1, kLoaded = 2, kHeld = 3, kComplete = 4 };
  enum : tl_uint8 {
    kFlagReleaseRequested = 0x01,
    kFlagInQueue = 0x02,
    kFlagQueueShift = 2,
    kFlagQueueMask = 0x1C,
    kFlagDcx = 0x20,
    kInitialFlags = 0x82,
  };
  enum : tl_uint16 {
    kSlotKindHeap = 0x0004,
    kSlotIndexShift = 3,
    kSlotNone = 0x1FFF,  // index bits all ones: in no queue
    kInitialSlot = 0xFFF8,
  };

  FileCap() {}
  // Releases the handle, then the ResCap part.
  ~FileCap() override;

  // Called when the update deletes a released capsule.
  virtual void OnRelease() {}
  // May rewrite the request path built from the name.
  virtual void ComposePath(TLString& path) { (void)path; }
  // The heap of the loaded bytes, used when the kind-heap slot bit is set.
  virtual TLKR::TLAllocator* GetRequestHeap();
  // An open callback the pipeline calls (on its own thread) with the capsule, or null.
  virtual TLResourceLoaderCallback GetReadCallback() { return nullptr; }
  // Parses the bytes of the handle.
  virtual void OnLoaded() {}
  // Parses bytes the caller supplied.
  virtual void OnLoadFromMemory(const void* data, tl_uint32 size) {
    (void)data;
    (void)size;
  }
  // True when parsing must go on in a later update (OnLoaded runs again then).
  virtual bool NeedsMoreTime() { return false; }
  // Polled while the capsule is Held.
  virtual bool IsReadyToComplete() { return true; }

  State GetState() const { return static_cast<State>(state_); }
  bool IsComplete() const { return state_ == kComplete; }
  tl_uint8 GetFlags() const { return flags_; }
  tl_uint16 GetSlot() const { return slot_; }
  tl_int32 GetQueueIndex() const { return (flags_ & kFlagQueueMask) >> kFlagQueueShift; }
  bool IsInQueue() const { return (flags_ & kFlagInQueue) != 0; }
  bool IsReleaseRequested() const { return (flags_ & kFlagReleaseRequested) != 0; }
  void SetQueueIndex(tl_int32 index) {
    flags_ = static_cast<tl_uint8>((flags_ & ~kFlagQueueMask) | ((index & 7) << kFlagQueueShift));
  }
  void SetDcx(bool on) { flags_ = static_cast<tl_uint8>(on ? flags_ | kFlagDcx : flags_ & ~kFlagDcx); }
  bool IsDcx() const { return (flags_ & kFlagDcx) != 0; }
  void SetUseKindHeap(bool on) {
    slot_ = static_cast<tl_uint16>(on ? slot_ | kSlotKindHeap : slot_ & ~kSlotKindHeap);
  }
  // Before registration: the completion link the creator wants attached (may be null).
  void SetPendingLink(FileCapWaitLink* link) { links_ = link; }
  // After registration: the first attached completion link.
  FileCapWaitLink* GetLinks() const { return links_; }

  TLResourceFileHandle& GetHandle() { return handle_; }
  // The loaded bytes without waiting (locks them; Unlock the handle when done), or null.
  const void* LockLoadedData() { return handle_.Get(TLResourceHandle::kGetNoCheck); }
  tl_uint32 GetLoadedSize() const { return handle_.GetSize(); }
  // The pipeline's code of this capsule's last failed load (-254 a missing file, -253 a
  // damaged container, -252 an unreadable file, ...), 0 when no load failed; kept after
  // the capsule completed without its bytes.
  tl_int32 GetLoadError() const { return loadError_; }

 private:
  friend class FileMan;
  friend class FileManLoadQueue;

  tl_uint16 GetSlotIndex() const { return static_cast<tl_uint16>(slot_ >> kSlotIndexShift); }
  void SetSlotIndex(tl_uint32 index) {
    slot_ = static_cast<tl_uint16>((slot_ & 7) | ((index & kSlotNone) << kSlotIndexShift));
  }

  TLResourceFileHandle handle_;
  tl_uint8 state_ = kWaiting;
  tl_uint8 flags_ = kInitialFlags;
  tl_uint16 slot_ = kInitialSlot;
  FileCapWaitLink* links_ = nullptr;
  void* reserved_ = nullptr;
  tl_int32 loadError_ = 0;
  tl_uint8 failedTries_ = 0;
};

// The save-data code's capsule: keeps its own 16-byte aligned copy of the bytes.
class SoloFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  SoloFileCap() {}
  ~SoloFileCap() override;
  void OnLoaded() override;
  const void* GetCopy() const { return copy_; }
  tl_uint32 GetCopySize() const { return copySize_; }

 private:
  void* copy_ = nullptr;
  tl_uint32 copySize_ = 0;
};

}  // namespace NS_ZARN
