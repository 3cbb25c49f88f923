// The cue over the sound kit: one playing instance of a kit event. A bank pack binds it to
// its definition and event; the sound thread then plays it, follows its emitter, keeps it
// in range (pausing or virtualising a looping cue out of range, stopping a one-shot one),
// delays one-shot starts by the distance to the listener and ends it.
//
// A cue routes its event's output through a dummy channel group of its own: into the
// mixer buses its event names ("mixerNum", "mixerID_%d"), or into the master group when
// it names none; the link from the event into the dummy group carries the cue's speaker
// matrix, and a multichannel set ("MultichannelID") writes the levels of the event's
// channels. The dynamic-range control scales the event by its authored level against
// the loudest level heard, and the limiter by the cue's ITL entry.
#pragma once

#include <atomic>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

#include "Math/MathTypes.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

struct VCEventRecord;
struct VCItlEntry;
class VCFmodSoundBank;
class VCFmodEmitter;
class VCFmodMixer;
class VCFmodMultiChannel;
class VCFmodSoundManager;

// The operations every cue over the sound kit answers, in the order of its table: the
// cue that plays an event implements them; the divide-listener cue answers them without
// sound.
class VCFmodCueBase : public IVCCue {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  typedef void (*SyncCallback)(const char* name, tl_uint32 user);

  virtual void Play() = 0;
  virtual void Release() = 0;
  virtual tl_uint32 SetPaused(bool paused) = 0;
  virtual void Stop(bool immediate) = 0;
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  virtual bool StopIfLooping() = 0;
  // Stop(false) when the cue feeds a mixer.
  virtual void StopIfMixed();
  virtual bool IsLooping() const = 0;
  virtual bool HasDefinition() const { return GetDefinitionKey() != 0; }
  virtual tl_uint16 FindParameter(const char* name) const = 0;
  virtual tl_float32 GetParameter(tl_uint16 index) const = 0;
  virtual bool SetParameter(tl_uint16 index, tl_float32 value) = 0;
  virtual bool SetParameterByName(const char* name, tl_float32 value) = 0;
  virtual bool ApplyParameters() = 0;
  virtual bool BindParameters() = 0;
  // Two operations kept for later use; they do nothing.
  virtual void Reserved1(tl_uint32) {}
  virtual void Reserved2(tl_uint32, bool) {}
  // A start delay of ms / 1000 - 0.15 s in place of the one the distance would give.
  virtual void SetStartDelay(tl_uint32 ms);
  virtual void SetDistanceDelay(bool enabled) { delayEnabled_ = enabled; }
  virtual void SetVolume(tl_float32 volume) = 0;
  virtual void SetPitch(tl_float32 value, tl_int32 unit) = 0;
  virtual void SetSyncCallback(SyncCallback callback, tl_uint32 user) {
    syncCallback_ = callback;
    syncUser_ = user;
  }
  // One row of the 8x8 speaker matrix (a row above 7 is ignored), then all 8 rows are
  // sent on the link from the event into the dummy group.
  virtual void SetSpeakerRow(const tl_float32* levels, tl_uint8 row);
  virtual void SetSpeakerMatrix(const tl_float32* levels);
  virtual bool Virtualize() = 0;
  virtual bool Devirtualize() = 0;

  static constexpr tl_uint32 kNameCapacity = 256;

  VCFmodCueBase();
  ~VCFmodCueBase() override;  // gives the emitter reference back

  void SetVolumeDirty() override { volumeDirty_ = true; }
  tl_uint32 GetDefinitionKey() const override { return 0; }
  tl_float32 GetStartDelay() const { return startDelay_; }
  tl_float32 GetSpeakerLevel(tl_uint32 row, tl_uint32 column) const { return matrix_[row & 7][column & 7]; }
  // The routing, for the sound thread's tests and debug views.
  tl_uint32 GetMixerCount() const { return static_cast<tl_uint32>(mixers_.size()); }
  VCFmodMixer* GetMixer(tl_uint32 index) const { return index < mixers_.size() ? mixers_[index] : nullptr; }
  VCFmodMultiChannel* GetMultiChannel() const { return multichannel_; }
  FMOD::ChannelGroup* GetDummyGroup() const { return dummyGroup_; }
  FMOD::DSPConnection* GetEventLink() const { return eventLink_; }
  tl_uint32 GetBoundParameterCount() const { return static_cast<tl_uint32>(parameters_.size()); }

  // Copies at most 256 characters of the name.
  void SetName(const char* name);
  const char* GetName() const { return name_; }
  // Takes a counted reference on the emitter (the previous one is given back).
  void AttachEmitter(IVCEmitter* emitter);
  IVCEmitter* GetEmitter() const override { return emitter_; }
  void SetUserValue(tl_uint32 value) { userValue_ = value; }
  tl_uint32 GetUserValue() const { return userValue_; }
  void SetGroup(tl_int32 group) { group_ = group; }
  tl_int32 GetGroup() const { return group_; }

 protected:
  void SendSpeakerMatrix();
  void ReleaseDummyGroup();
  // The base part of the release: mixer references, parameters, the dummy group, the
  // multichannel set's use and the request bits.
  void ReleaseRouting();

  char name_[kNameCapacity + 1] = {};
  IVCEmitter* emitter_ = nullptr;
  tl_int32 group_ = -1;
  tl_uint32 userValue_ = 0;
  tl_uint32 request_ = 0x1;
  tl_float32 startDelay_ = 0.0f;
  bool delayEnabled_ = false;
  bool delayPending_ = false;
  bool volumeDirty_ = false;
  bool matrixSet_ = false;
  SyncCallback syncCallback_ = nullptr;
  tl_uint32 syncUser_ = 0;
  tl_float32 matrix_[8][8] = {};
  // Routing.
  FMOD::ChannelGroup* dummyGroup_ = nullptr;
  FMOD::DSP* dummyHead_ = nullptr;
  FMOD::DSP* eventHead_ = nullptr;
  FMOD::DSPConnection* eventLink_ = nullptr;   // event head into the dummy head
  FMOD::DSPConnection* firstInput_ = nullptr;  // the dummy head's input 0
  std::vector<VCFmodMixer*, TLKR::TLStdAllocator<VCFmodMixer*>> mixers_;
  std::vector<const char*, TLKR::TLStdAllocator<const char*>> parameters_;  // names the manager knows
  VCFmodMultiChannel* multichannel_ = nullptr;
};

// A cue that plays nothing: made in place of a playing cue while more than one listener
// divides the scene. It answers every sound operation without sound (the base's stored
// values aside) and lives until released.
class VCFmodDivideListenerCue : public VCFmodCueBase {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  bool Update(tl_float32) override { return true; }
  tl_uint32 GetState() const override { return 0; }
  bool HasStarted() const override { return false; }
  bool IsLoading() const override { return false; }
  void GetLevelDb(tl_float32*, tl_float32*) const override {}
  tl_int32 GetAutoParameter(tl_float32* value) const override {
    *value = -1.0f;
    return 0;
  }
  void Play() override {}
  void Release() override {}
  tl_uint32 SetPaused(bool) override { return 0; }
  void Stop(bool) override {}
  void Suspend() override {}
  void Resume() override {}
  bool StopIfLooping() override { return true; }
  bool IsLooping() const override { return true; }
  tl_uint16 FindParameter(const char*) const override { return 0xFFFF; }
  tl_float32 GetParameter(tl_uint16) const override { return 0.0f; }
  bool SetParameter(tl_uint16, tl_float32) override { return false; }
  bool SetParameterByName(const char*, tl_float32) override { return false; }
  bool ApplyParameters() override { return true; }
  bool BindParameters() override { return true; }
  void SetVolume(tl_float32) override {}
  void SetPitch(tl_float32, tl_int32) override {}
  bool Virtualize() override { return true; }
  bool Devirtualize() override { return false; }
};

class VCFmodCue : public VCFmodCueBase {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  VCFmodCue();
  ~VCFmodCue() override;  // releases the cue

  // Takes a counted reference on the emitter (the previous one is given back).
  void AttachEmitter(IVCEmitter* emitter);

  // The bank's definition of the cue's event; the cue holds a reference on the bank.
  void AttachDefinition(VCEventRecord* record, tl_uint32* counter, const VCItlEntry* itl, VCFmodSoundBank* bank);
  // Takes the event and its routing: the dummy group, the mixer buses, the category, the
  // multichannel set, the user parameters and the authored volume.
  bool BindEvent(FMOD::Event* event, tl_uint16 id);
  // True without emitter or definition or within StopDistance of listener 0; out of
  // range, a looping cue is accepted (virtualised with "returnType") and a one-shot one
  // refused.
  bool CheckInitialRange();
  // True when a one-shot cue outside "NoHDR" is quieter, against the loudest level
  // heard, than the culling mark.
  bool IsCulledByDynamicRange() const;
  // Replaces the info-only event by a playable instance.
  bool TakeEvent(tl_uint16 id);
  const VCEventRecord* GetRecord() const { return record_; }
  const VCItlEntry* GetItl() const { return itl_; }
  VCFmodSoundBank* GetSoundBank() const { return bank_; }
  tl_uint16 GetEventId() const { return eventId_; }
  FMOD::Event* GetEvent() const { return event_; }

  bool Update(tl_float32 dt) override;
  void Play() override;
  // Gives the kit event back and every reference the cue holds.
  void Release() override;
  tl_uint32 SetPaused(bool paused) override;
  void Stop(bool immediate) override;
  void Suspend() override;
  void Resume() override;
  bool StopIfLooping() override;
  bool IsLooping() const override;
  tl_uint16 FindParameter(const char* name) const override;
  tl_float32 GetParameter(tl_uint16 index) const override;
  bool SetParameter(tl_uint16 index, tl_float32 value) override;
  bool SetParameterByName(const char* name, tl_float32 value) override;
  bool ApplyParameters() override;
  bool BindParameters() override;
  bool Virtualize() override;
  bool Devirtualize() override;
  void SetVolume(tl_float32 volume) override {
    volume_ = volume;
    volumeDirty_ = true;
  }
  void SetPitch(tl_float32 value, tl_int32 unit) override;
  tl_uint32 GetRequestBits() const { return request_; }
  bool IsOutOfRange() const { return outOfRange_; }
  bool IsSuspended() const { return suspended_; }
  tl_float32 GetLastGain() const { return lastGain_; }
  tl_float32 GetLimiterValue() const { return limiter_; }

  tl_uint32 GetState() const override;
  bool HasStarted() const override { return started_; }
  bool IsLoading() const override { return (kitState_ & FMOD_EVENT_STATE_LOADING) != 0; }
  void GetLevelDb(tl_float32* current, tl_float32* previous) const override;
  tl_int32 GetAutoParameter(tl_float32* value) const override;

  // The kit's event callback (user data: the cue).
  static FMOD_RESULT EventCallback(FMOD::Event* event, FMOD_EVENT_CALLBACKTYPE type, void* param1, void* param2,
                                   void* user);

 private:
  VCFmodEmitter* shape_ = nullptr;  // the emitter as placed in the world
  VCEventRecord* record_ = nullptr;
  tl_uint32* counter_ = nullptr;
  const VCItlEntry* itl_ = nullptr;
  VCFmodSoundBank* bank_ = nullptr;
  bool BankUnloading() const;
  bool IsOneShot() const;
  bool HdrAllowed() const;
  // The smallest distance from the emitter to an active kit listener.
  tl_float32 ListenerDistance() const;
  bool ListenerPosition(int index, Point3* out) const;
  // The range test of one update; false ends the cue.
  bool TestRange(tl_float32 distance);
  bool StartEvent();
  bool AcquireEvent();
  void ReleaseInstance();
  void ApplyVolume();
  // The dummy group under the master group with its head cut loose, fed into every mixer.
  bool MakeDummyGroup();
  // After each start: the event's head feeds the dummy head instead of its category.
  void ConnectRoute();
  void ReadAuthoredVolume();
  void BindUserParameters(VCFmodSoundManager* manager);

  FMOD::Event* event_ = nullptr;
  FMOD::EventGroup* parent_ = nullptr;
  FMOD::EventParameter* instances_ = nullptr;
  char eventName_[kNameCapacity + 1] = {};
  tl_uint16 eventId_ = 0xFFFF;
  tl_uint16 categoryIndex_ = 0xFFFF;
  mutable tl_uint32 state_ = 0x1;
  FMOD_EVENT_STATE kitState_ = 0;
  mutable FMOD_EVENT_STATE seenKitState_ = 0;
  tl_float32 elapsed_ = 0.0f;
  tl_float32 volume_ = 1.0f;
  bool started_ = false;
  bool suspended_ = false;
  bool outOfRange_ = false;
  // Written by the kit's thread through the event callback.
  std::atomic<bool> finished_{false};
  std::atomic<bool> kitStarted_{false};
  // Dynamic range and limiter.
  tl_float32 authoredDb_ = -60.0f;
  tl_float32 authoredLinear_ = 1.0f;
  tl_float32 lastGain_ = 0.0f;
  tl_float32 limiter_ = 0.0f;  // smoothed, percent
  bool drEnabled_ = false;
  mutable tl_float32 levelDb_ = -60.0f;
};

}  // namespace TLVC
