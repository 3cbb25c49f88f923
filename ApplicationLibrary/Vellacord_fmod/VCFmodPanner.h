// The panner: the sound manager's part that knows where the ears and the sound sources
// are. It holds the table of every emitter made through the manager and up to four
// listeners, hands the listeners to the sound kit once per update and lets every emitter
// derive its position for each listener, runs the listener and emitter messages game
// threads post, and shifts the scene when the world origin moves.
//
// Everything here runs on the sound thread, except emitter slot allocation (game threads,
// under the table's lock).
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCDataManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCListener.h"

namespace FMOD {
class EventSystem;
}

namespace TLVC {

class VCMessageView;
class VCFmodSoundManager;

// Each listener's buffer holds "EmitterMaxNum" zero-filled records of this size.
constexpr tl_uint32 kVCListenerRecordSize = 144;

class VCEmitterTable : public IVCDataManager<IVCEmitter*> {
 public:
  explicit VCEmitterTable(TLKR::TLAllocator* heap);
  // The handle of the emitter; the invalid handle when it is not listed.
  Handle Find(const IVCEmitter* emitter);
};

// The emitter table with the four listeners and their count (1 to 4).
class IVCPanner : public VCEmitterTable {
 public:
  explicit IVCPanner(TLKR::TLAllocator* heap) : VCEmitterTable(heap) {}
  virtual void SyncListeners() = 0;
  virtual void Update(tl_float32 dt) = 0;
  const VCListener& GetListener(tl_uint32 index) const { return listeners_[index & 3]; }
  tl_uint32 GetListenerCount() const { return listenerCount_; }

 protected:
  VCListener listeners_[4];
  tl_uint32 listenerCount_ = 1;
};

class VCFmodPanner : public IVCPanner {
 public:
  VCFmodPanner(TLKR::TLAllocator* heap, VCFmodSoundManager* manager);
  ~VCFmodPanner() override;  // frees the listener buffers, last first
  // Reserves the table, reads "EmitterMaxNum" into the listener buffers' size and
  // brings the buffers in step with the listeners.
  void Reserve(tl_uint32 n) override;
  // Tells the kit the listener count and keeps one buffer per listener.
  void SyncListeners() override;
  // Each active listener to the kit, then every emitter derives its position for it.
  void Update(tl_float32 dt) override;
  // Listener messages (category 4); an index above 3 is ignored.
  void HandleListenerMessage(const VCMessageView& message);
  // Emitter messages (category 3); a stale handle is ignored.
  void HandleEmitterMessage(const VCMessageView& message);
  // Frees the slot of the emitter's first handle and erases the handle.
  void RemoveEmitter(const IVCEmitter* emitter);
  // Moves every emitter and each active listener by the offset (4 floats).
  void ShiftOrigin(const tl_float32* offset);
  tl_uint32 GetListenerBufferCount() const { return listenerBufferCount_; }
  const void* GetListenerBuffer(tl_uint32 index) const { return index < 4 ? listenerBuffers_[index] : nullptr; }

 private:
  FMOD::EventSystem* EventSystem() const;

  VCFmodSoundManager* manager_;
  tl_uint32 bufferSize_ = 10;
  void* listenerBuffers_[4] = {};
  tl_uint32 listenerBufferCount_ = 0;
};

}  // namespace TLVC
