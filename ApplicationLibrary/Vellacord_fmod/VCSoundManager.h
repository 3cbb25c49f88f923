// The sound manager base, its thread "VCMainThread", the start-up and shutdown of the
// sound library, and the front end through which game code reaches the manager.
//
// The manager is both the thread and the body it runs. Once per update period the
// thread takes the manager lock, lets the sound kit update, drains the message ring,
// runs the dynamic-range and limiter steps and updates the mixers, multichannel sets,
// bank packs, panner and cues, then clears the RPC variables' changed flags.
//
// Lock nesting: the manager lock, then the cue-table or bank-pack-table lock, then the
// settings lock, then the pending-load lock; the ring's locks come last.
//
// The one concrete manager (over the sound kit) installs itself through
// VCSetSoundManagerFactory; until one is installed, start-up fails and the front end
// finds no manager (every post answers false, every handle query "stopped").
#pragma once

#include <atomic>

#include "ApplicationLibrary/Vellacord_fmod/VCDataManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCDebugInfo.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRingBuffer.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRpc.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {
class TLInputStream;
}

namespace TLVC {

// The time source of the manager's thread: a monotonic clock in microseconds and the
// sleep between updates. Tests drive the update loop with their own.
class VCClock {
 public:
  virtual ~VCClock() {}
  virtual tl_int64 NowMicroseconds() = 0;
  // Sleeps the calling thread (the engine sleep rounds up to whole milliseconds).
  virtual void SleepMicroseconds(tl_int32 microseconds) = 0;
};
// The engine timer and the engine sleep.
VCClock& VCDefaultClock();

class IVCSoundManager : public TLKR::TLRunnable, public TLKR::TLThread {
 public:
  // After the stop, how long the thread keeps updating while cues or bank packs live;
  // what is left then is released without waiting further.
  static constexpr tl_int64 kShutdownDeadlineMicroseconds = 10 * 1000 * 1000;

  // The thread is made (not started) with "VCThreadStackSize" and
  // "VCThreadTempHeapSize" of the sound configuration.
  explicit IVCSoundManager(tl_int32 processorCore);
  ~IVCSoundManager() override;

  // The body of "VCMainThread": updates once per period while running, then until
  // both handle lists are empty (at most to the shutdown deadline).
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // Drains and dispatches the message ring.
  virtual void ProcessMessages() = 0;
  virtual bool Initialize() = 0;
  virtual bool Finalize() = 0;
  virtual VCSoundHandle CreateCue(const VCSoundID& id, tl_int32 messageValue, tl_int32 group) = 0;
  virtual VCSoundHandle CreateCueWithEmitter(const VCSoundID& id, const Point3& position, tl_int32 messageValue,
                                             tl_int32 group) = 0;
  virtual VCSoundHandle CreateCueAtEmitter(const VCSoundID& id, IVCEmitter* emitter, tl_int32 messageValue,
                                           tl_int32 group) = 0;
  // An entry of the interface that answers 0.
  virtual tl_int32 ReturnFalseA() { return 0; }
  virtual bool IsDynamicRangeEnabled() = 0;
  virtual void UpdateDynamicRangeTop() = 0;
  virtual bool IsLimiterEnabled() = 0;
  virtual void UpdateLimiterLevels() = 0;
  // The update period in microseconds ("MainThreadUpdateTime").
  virtual tl_uint32 GetUpdatePeriod() const = 0;

  // Sizes the tables and the ring from the sound configuration, sets the speed of
  // sound, the sound delay, the message limit and the thread's priority. True.
  bool ApplySettings();
  // Posts a 12-byte message with the value at 8.
  bool PostSimpleMessage(tl_uint8 category, tl_uint8 command, tl_uint32 value);
  // Every cue stops, every bank pack unloads, the running flag clears; waits for the
  // thread to end, then Finalize.
  void StopSoundManager();
  // One update of dt seconds (the loop's body, under the manager lock).
  void UpdateStep(tl_float32 dt);
  // The RPC settings image (manager command 11): the global setting loads it (owning
  // it from here on) and, when it is sound, the curve groups are rebuilt from it.
  bool ApplyGlobalSetting(void* image, tl_uint32 size);

  // Offers the message to the ring: always with force, else only while the used bytes
  // are below the message limit.
  bool Post(const void* message, bool force);
  template <tl_uint32 N>
  bool Post(const VCMessageRecord<N>& message, bool force) {
    return Post(static_cast<const void*>(message.Data()), force);
  }

  VCMessageRingBuffer& GetMessageBuffer() { return ring_; }
  VCCueManager& GetCueManager() { return cues_; }
  VCBankManager& GetBankManager() { return banks_; }
  VCRPCManager& GetRPCManager() { return rpc_; }
  VCDebugControl& GetDebugControl() { return debugControl_; }
  tl_uint32 GetMessageLimit() const { return messageLimit_; }
  tl_int32 GetPriorityLevel() const { return priorityLevel_; }
  tl_int32 GetProcessorCore() const { return processorCore_; }
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  void SetRunning(bool running) { running_.store(running, std::memory_order_release); }
  tl_float32 GetSpeedOfSound();
  bool IsSoundDelayEnabled();
  void LockManager() { managerLock_.Lock(TLKR::kTLInfinite); }
  void UnlockManager() { managerLock_.Unlock(); }
  // The clock of the update loop (the default clock when null).
  void SetClock(VCClock* clock) { clock_ = clock ? clock : &VCDefaultClock(); }
  // What the last loop released at the shutdown deadline (cues, bank packs).
  tl_uint32 GetReleasedAtDeadline() const { return releasedAtDeadline_; }
  // The update steps the loop has finished (read from any thread).
  tl_uint64 GetStepsDone() const { return stepsDone_.load(std::memory_order_acquire); }
  // The settings lock (categories, dynamic range, name lists) and the pending-load lock.
  TLKR::TLSyncObject& GetSettingsLock() { return settingsLock_; }
  TLKR::TLSyncObject& GetPendingLoadLock() { return pendingLoadLock_; }

 protected:
  // The places of the update step that belong to the manager over the sound kit.
  virtual void UpdateEventSystem() {}
  virtual void UpdateMixers(tl_float32) {}
  virtual void UpdateMultiChannels(tl_float32) {}
  virtual void UpdatePanner(tl_float32) {}
  virtual VCFmodGlobalSetting* GetGlobalSetting() { return nullptr; }

 private:
  VCMessageRingBuffer ring_;
  VCCueManager cues_;
  VCBankManager banks_;
  VCRPCManager rpc_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> managerLock_;
  VCDebugControl debugControl_;
  std::atomic<bool> running_{false};
  tl_float32 speedOfSound_ = 340.0f;
  tl_uint8 soundDelay_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> settingsLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> pendingLoadLock_;
  tl_uint32 messageLimit_ = 0;
  tl_int32 priorityLevel_ = 4;
  tl_int32 processorCore_;
  VCClock* clock_;
  tl_uint32 releasedAtDeadline_ = 0;
  std::atomic<tl_uint64> stepsDone_{0};
};

// How the library reaches the concrete manager: get (made when there is none), made
// with a preloaded event-project image, destroy, and find (null when there is none).
struct VCSoundManagerFactory {
  IVCSoundManager* (*getInstance)();
  IVCSoundManager* (*createWithProjectData)(void* image, tl_uint32 size);
  void (*destroyInstance)();
  IVCSoundManager* (*findInstance)();
};
// Installs the factory (null removes it); the factory object must outlive its use.
void VCSetSoundManagerFactory(const VCSoundManagerFactory* factory);
const VCSoundManagerFactory* VCGetSoundManagerFactory();
// The existing manager, or null.
IVCSoundManager* VCFindSoundManager();

// The built-in sound configuration text and its size with the terminating zero.
const char* VCGetSoundConfigurationText();
tl_uint32 VCGetSoundConfigurationTextSize();

}  // namespace TLVC

// ---- start-up and shutdown ----

// Loads the configuration, makes the manager, applies the settings, initialises it and
// starts its thread, then posts the RPC, mixer and multichannel images named by the
// configuration. False when the configuration cannot be read, no manager can be made
// or Initialize fails.
bool StartSoundLibrary(TLIO::TLInputStream* configuration);
// Stops and destroys a running manager and releases the runtime's pools. True.
bool ShutdownSoundLibrary();

// ---- front end ----

void LockSoundManager();
// The definition key of the first cue that follows the emitter; 0 when none does.
tl_uint32 GetCueDefinitionKeyOfEmitter(const TLVC::IVCEmitter* emitter);
void UnlockSoundManager();
tl_float32 GetSpeedOfSound();
bool IsSoundDelayEnabled();

// Sound creation: the handles are valid at once, the cue is bound on the sound thread.
// With force clear, nothing is created while the ring is at or above its message limit.
VCSoundHandle CreateSound(const TLVC::VCSoundID& id, tl_int32 messageValue, tl_int32 group, bool force);
VCSoundHandle CreateSoundWithEmitter(const TLVC::VCSoundID& id, const Point3& position, tl_int32 messageValue,
                                     tl_int32 group, bool force);
VCSoundHandle CreateSoundAtEmitter(const TLVC::VCSoundID& id, TLVC::IVCEmitter* emitter, tl_int32 messageValue,
                                   tl_int32 group, bool force);
VCSoundHandle PlaySound(const TLVC::VCSoundID& id, tl_int32 messageValue, tl_int32 group, bool force);
VCSoundHandle PlaySoundWithEmitter(const TLVC::VCSoundID& id, const Point3& position, tl_int32 messageValue,
                                   tl_int32 group, bool force);

// Posting front end: each answers whether the message was queued.
bool PostParameterValue(tl_uint16 id, tl_float32 value, bool force);
bool PostCategoryVolume(tl_uint16 categoryIndex, tl_float32 volume);
bool PostRemoveAllUserParameters();
bool PostMasterVolume(tl_float32 volume);
// The name must stay alive until the sound thread has run the message.
bool PostGlobalParameterByName(const char* name, tl_float32 value, bool force);
// The image (a block of an engine heap) passes to the sound thread with the message.
bool PostRpcSettingImage(void* image, tl_uint32 size);
bool PostMultichannelImage(void* image, tl_uint32 size);
bool PostMixerImage(void* image, tl_uint32 size);
bool PostSuspendCueGroup(tl_int32 group);
bool PostResumeCueGroup(tl_int32 group);
bool StopAllCues();
bool SetListenerCount(tl_uint32 count);
bool PostListenerMatrix(const tl_float32* matrix, tl_uint32 listener, bool force);
bool PostListenerVelocity(const tl_float32* velocity, tl_uint32 listener, bool force);
bool PostUnloadBankPackById(tl_uint32 packId);
