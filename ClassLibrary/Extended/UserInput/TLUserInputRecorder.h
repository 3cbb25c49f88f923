// The recorder and the player: two extensions between a device's virtual layer and an
// input record. The recorder appends the layer to its record once per call while it
// records; the player overwrites the analogs and bits its setting lists with the
// record's values at its playback time while it plays. Both count their time from
// their first call, whether or not they run; stopped, they leave the layer as it is.
#pragma once

#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputRecord.h"

namespace TLUI {

class TLUserInputRecorder : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputRecorder);
  explicit TLUserInputRecorder(TLKR::TLAllocator* heap) : record_(heap) {}
  ~TLUserInputRecorder() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

  // For the owner: start and stop, pause and resume.
  void SetRecording(bool recording) { recording_ = recording; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool IsRecording() const { return recording_; }
  bool IsPaused() const { return paused_; }
  float GetElapsed() const { return elapsed_; }
  TLUID::TLUserInputRecordImpl& GetRecord() { return record_; }

 private:
  void Record(const TLUID::VirtualInputData& layer, float dt);

  bool recording_ = false;
  bool paused_ = false;
  TLUID::TLUserInputRecordImpl record_;
  float elapsed_ = 0.0f;
};

class TLUserInputPlayer : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPlayer);
  explicit TLUserInputPlayer(TLKR::TLAllocator* heap) : record_(heap) {}
  ~TLUserInputPlayer() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

  // For the owner: start and stop, pause and resume, the playback offset and the
  // record to play.
  void SetPlaying(bool playing) { playing_ = playing; }
  void SetPaused(bool paused) { paused_ = paused; }
  void SetOffset(float seconds) { offset_ = seconds; }
  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  float GetElapsed() const { return elapsed_; }
  float GetOffset() const { return offset_; }
  TLUserInputRecord& GetRecord() { return record_; }

 private:
  void Play(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt);

  bool playing_ = false;
  bool paused_ = false;
  TLUserInputRecord record_;
  float elapsed_ = 0.0f;
  float offset_ = 0.0f;
};

}  // namespace TLUI
