// The cue over the sound kit: one playing instance of a kit event. A bank pack binds it to
// its definition and event; the sound thread then plays it, follows its emitter, keeps it
// in range (pausing or virtualising a looping cue out of range, stopping a one-shot one),
// delays one-shot starts by the distance to the listener and ends it.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCInterfaces.h"
#include <atomic>

#include "Math/MathTypes.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

struct VCEventRecord;
struct VCItlEntry;
class VCFmodSoundBank;
class VCFmodEmitter;

class VCFmodCue : public IVCCue {
 public:
  static constexpr tl_uint32 kNameCapacity = 256;

  VCFmodCue();
  ~VCFmodCue() override;  // releases the cue

  // Copies at most 256 characters of the name.
  void SetName(const char* name);
  const char* GetName() const { return name_; }
  void SetGroup(tl_int32 group) { group_ = group; }
  // Takes a counted reference on the emitter (the previous one is given back).
  void AttachEmitter(IVCEmitter* emitter);

  // The bank's definition of the cue's event; the cue holds a reference on the bank.
  void AttachDefinition(VCEventRecord* record, tl_uint32* counter, const VCItlEntry* itl, VCFmodSoundBank* bank);
  bool BindEvent(FMOD::Event* event, tl_uint16 id);
  // True without emitter or definition or within StopDistance of listener 0; out of
  // range, a looping cue is accepted (virtualised with "returnType") and a one-shot one
  // refused.
  bool CheckInitialRange();
  bool IsCulledByDynamicRange() const { return false; }
  // Replaces the info-only event by a playable instance.
  bool TakeEvent(tl_uint16 id);
  const VCEventRecord* GetRecord() const { return record_; }
  const VCItlEntry* GetItl() const { return itl_; }
  VCFmodSoundBank* GetSoundBank() const { return bank_; }
  tl_uint16 GetEventId() const { return eventId_; }
  FMOD::Event* GetEvent() const { return event_; }

  bool Update(tl_float32 dt) override;
  void Play();
  // Gives the kit event back and every reference the cue holds.
  void Release();
  tl_uint32 SetPaused(bool paused);
  void Stop(bool immediate);
  void Suspend();
  void Resume();
  bool StopIfLooping();
  bool IsLooping() const;
  bool Virtualize();
  bool Devirtualize();
  // A start delay of ms / 1000 - 0.15 s in place of the one the distance would give.
  void SetStartDelay(tl_uint32 ms);
  void SetDistanceDelay(bool enabled) { delayEnabled_ = enabled; }
  tl_float32 GetStartDelay() const { return startDelay_; }
  void SetVolume(tl_float32 volume) {
    volume_ = volume;
    volumeDirty_ = true;
  }
  void SetPitch(tl_float32 value, tl_int32 unit);
  typedef void (*SyncCallback)(const char* name, tl_uint32 user);
  void SetSyncCallback(SyncCallback callback, tl_uint32 user) {
    syncCallback_ = callback;
    syncUser_ = user;
  }
  void SetUserValue(tl_uint32 value) { userValue_ = value; }
  tl_uint32 GetUserValue() const { return userValue_; }
  // One row of the 8x8 speaker matrix; a row above 7 is ignored.
  void SetSpeakerRow(const tl_float32* levels, tl_uint8 row);
  void SetSpeakerMatrix(const tl_float32* levels);
  tl_float32 GetSpeakerLevel(tl_uint32 row, tl_uint32 column) const { return matrix_[row & 7][column & 7]; }
  tl_int32 GetGroup() const { return group_; }
  tl_uint32 GetRequestBits() const { return request_; }
  bool IsOutOfRange() const { return outOfRange_; }
  bool IsSuspended() const { return suspended_; }

  tl_uint32 GetState() const override;
  bool HasStarted() const override { return started_; }
  bool IsLoading() const override { return (kitState_ & FMOD_EVENT_STATE_LOADING) != 0; }
  void SetVolumeDirty() override { volumeDirty_ = true; }
  tl_uint32 GetDefinitionKey() const override { return 0; }
  IVCEmitter* GetEmitter() const override { return emitter_; }
  void GetLevelDb(tl_float32* current, tl_float32* previous) const override {
    *current = -60.0f;
    *previous = -60.0f;
  }
  tl_int32 GetAutoParameter(tl_float32* value) const override {
    *value = -1.0f;
    return 0;
  }

  // The kit's event callback (user data: the cue).
  static FMOD_RESULT EventCallback(FMOD::Event* event, FMOD_EVENT_CALLBACKTYPE type, void* param1, void* param2,
                                   void* user);

 private:
  char name_[kNameCapacity + 1] = {};
  tl_int32 group_ = 0;
  IVCEmitter* emitter_ = nullptr;
  VCFmodEmitter* shape_ = nullptr;  // the emitter as placed in the world
  VCEventRecord* record_ = nullptr;
  tl_uint32* counter_ = nullptr;
  const VCItlEntry* itl_ = nullptr;
  VCFmodSoundBank* bank_ = nullptr;
  bool BankUnloading() const;
  bool IsOneShot() const;
  // The smallest distance from the emitter to an active kit listener.
  tl_float32 ListenerDistance() const;
  bool ListenerPosition(int index, Point3* out) const;
  // The range test of one update; false ends the cue.
  bool TestRange(tl_float32 distance);
  bool StartEvent();
  bool AcquireEvent();
  void ReleaseInstance();
  void ApplyVolume();

  FMOD::Event* event_ = nullptr;
  FMOD::EventGroup* parent_ = nullptr;
  FMOD::EventParameter* instances_ = nullptr;
  char eventName_[kNameCapacity + 1] = {};
  tl_uint16 eventId_ = 0xFFFF;
  tl_uint16 categoryIndex_ = 0xFFFF;
  tl_uint32 request_ = 0x1;
  mutable tl_uint32 state_ = 0x1;
  FMOD_EVENT_STATE kitState_ = 0;
  mutable FMOD_EVENT_STATE seenKitState_ = 0;
  tl_float32 startDelay_ = 0.0f;
  tl_float32 elapsed_ = 0.0f;
  tl_float32 volume_ = 1.0f;
  bool volumeDirty_ = false;
  bool delayEnabled_ = false;
  bool delayPending_ = false;
  bool started_ = false;
  bool suspended_ = false;
  bool outOfRange_ = false;
  // Written by the kit's thread through the event callback.
  std::atomic<bool> finished_{false};
  std::atomic<bool> kitStarted_{false};
  SyncCallback syncCallback_ = nullptr;
  tl_uint32 syncUser_ = 0;
  tl_uint32 userValue_ = 0;
  tl_float32 matrix_[8][8] = {};
};

}  // namespace TLVC
