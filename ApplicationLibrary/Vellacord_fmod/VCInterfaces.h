// The sound library's object interfaces as the handle tables and the manager base see
// them: cues, emitters and bank packs. Their implementations over the sound kit come
// with the cue, emitter and bank-pack classes; only what the tables call is here.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLVC {

// A place a cue sounds from, held by counted references (cues, attachments).
class IVCEmitter {
 public:
  // Gives the attachment's reference back.
  virtual ~IVCEmitter() {
    if (attachment_) attachment_->ReleaseReference();
  }
  void AddReference() { count_.fetch_add(1, std::memory_order_relaxed); }
  // Drops a counted reference; dropping the last (a count of 1 or less before) calls Release.
  void ReleaseReference() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) <= 1) Release();
  }
  tl_int32 GetReferenceCount() const { return count_.load(std::memory_order_relaxed); }
  // Posts the emitter's own deletion (emitter command 10 with its address) to the sound
  // manager; the sound thread deletes it when it runs the message.
  virtual void Release();
  // Replaces the attached counted object (a reference on the new one, the old one's given
  // back). The emitters over the sound kit keep no attachment.
  virtual void SetAttachment(IVCEmitter* object) {
    if (object) object->AddReference();
    if (attachment_) attachment_->ReleaseReference();
    attachment_ = object;
  }
  IVCEmitter* GetAttachment() const { return attachment_; }

 private:
  std::atomic<tl_int32> count_{0};
  IVCEmitter* attachment_ = nullptr;
};

class IVCCue {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual ~IVCCue() {}
  // One update of dt seconds; false when the cue has finished and may be released.
  virtual bool Update(tl_float32 dt) = 0;
  // The state bits: 0x1 created, 0x4 ready, 0x8 started, 0x20 stopped, 0x40 paused,
  // 0x80 virtual, 0x100 restart pending.
  virtual tl_uint32 GetState() const = 0;
  // Set once the kit event has been started.
  virtual bool HasStarted() const = 0;
  // True when the cue may be destroyed now.
  virtual bool IsDeletable() const { return true; }
  virtual bool IsLoading() const = 0;
  virtual void SetVolumeDirty() = 0;
  virtual tl_uint32 GetDefinitionKey() const = 0;
  virtual IVCEmitter* GetEmitter() const = 0;
  // The current and the previous level in decibels.
  virtual void GetLevelDb(tl_float32* current, tl_float32* previous) const = 0;
  // The kind of the cue's automatic parameter (1 and 2: the limiter levels) and its
  // value (-1: none).
  virtual tl_int32 GetAutoParameter(tl_float32* value) const = 0;
};

// Bank-pack states: 0 registered, 2 loaded, 3 being released, 4 unloading.
enum VCBankPackState : tl_int32 {
  kVCBankRegistered = 0,
  kVCBankLoaded = 2,
  kVCBankReleasing = 3,
  kVCBankUnloading = 4,
};

class IVCBankPack {
 public:
  virtual ~IVCBankPack() {}
  // One update; false when the pack has finished and may be destroyed.
  virtual bool Update(tl_float32 dt) = 0;
  // 0 to 3; 2 means the pack does not know the sound id.
  virtual tl_int32 SetupCue(const char* soundId, IVCCue* cue) = 0;
  virtual bool BindCue(const char* soundId, IVCCue* cue) = 0;
  // The pack's name (null when it has none) and its length in bytes.
  virtual const char* GetName() const = 0;
  virtual tl_uint32 GetNameLength() const = 0;
  virtual tl_int32 GetState() const = 0;
  virtual void SetState(tl_int32 state) = 0;
  virtual bool RebuildEventTable() = 0;
  virtual void DetachFromProject() = 0;
  // True while cues still use the pack's data.
  virtual bool IsBusy() const { return false; }
};

}  // namespace TLVC
