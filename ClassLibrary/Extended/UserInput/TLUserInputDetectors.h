// The extensions that shape digital input, each with its setting:
//   press detector   a key is on for one frame when it goes down (and/or up);
//   repeat detector  auto-repeat pulses while a key is held;
//   hold detector    a key is on only after it has been held long enough;
//   suppressor       one key blocks another; chords make a key;
//   fillip detector  a stick flick (neutral, direction, neutral) becomes a one-frame key.
// Each detector walks its setting's entries and rewrites the configured virtual keys
// of the layer; keys without an entry are left as they are.
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputData.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"

namespace TLUID {

struct PressDetectorSettingInfo {
  tl_int32 flags;  // bit 0: pulse on press, bit 1: pulse on release
  tl_int32 virtualKey;
};
struct RepeatDetectorSettingInfo {
  float interval;    // seconds between pulses
  float firstDelay;  // seconds before the first repeat
  tl_int32 virtualKey;
};
struct HoldDetectorSettingInfo {
  tl_int32 virtualKey;
  float holdSeconds;
};
// suppress != 0: key0 blocks target (cancelTrigger: and is itself cancelled when
// target is down); suppress == 0: a chord, target is set while every used key is on.
struct SuppressorSettingInfo {
  tl_int32 key0;
  tl_int32 key1;  // -1: not used
  tl_int32 key2;  // -1: not used
  tl_int32 target;
  tl_uint8 suppress;
  tl_uint8 cancelTrigger;
};
// The neutral box of the stick and the time the flick may take.
struct FillipDetectorSettingInfo {
  tl_int32 virtualKey;
  float xLow;
  float xHigh;
  float yLow;
  float yHigh;
  float maxSeconds;
};

// A setting with one entry per virtual key (found by a linear search).
template <class Info>
class UserInputVKExtensionSetting : public UserInputExtensionSetting {
 public:
  typedef TLUT::TLVector<Info> EntryList;

  explicit UserInputVKExtensionSetting(TLKR::TLAllocator* heap) : heap_(heap), entries_(heap) {}
  const EntryList& GetEntries() const { return entries_; }
  tl_int32 Count() const { return static_cast<tl_int32>(entries_.size()); }

 protected:
  TLKR::TLAllocator* heap_;
  EntryList entries_;
};

}  // namespace TLUID

namespace TLUI {

class TLUserInputPressDetectorSetting : public TLUID::UserInputVKExtensionSetting<TLUID::PressDetectorSettingInfo> {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPressDetectorSetting);
  explicit TLUserInputPressDetectorSetting(TLKR::TLAllocator* heap) : UserInputVKExtensionSetting(heap) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
  // Sets (on) or clears bit 0 of the key's flags; a new key starts from flags 0.
  void SetPress(tl_int32 virtualKey, bool on);
};

class TLUserInputRepeatDetectorSetting : public TLUID::UserInputVKExtensionSetting<TLUID::RepeatDetectorSettingInfo> {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputRepeatDetectorSetting);
  explicit TLUserInputRepeatDetectorSetting(TLKR::TLAllocator* heap) : UserInputVKExtensionSetting(heap) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
  // Replaces the entry of the key or appends it.
  void SetRepeat(tl_int32 virtualKey, float interval, float firstDelay);
};

class TLUserInputHoldDetectorSetting : public TLUID::UserInputVKExtensionSetting<TLUID::HoldDetectorSettingInfo> {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputHoldDetectorSetting);
  explicit TLUserInputHoldDetectorSetting(TLKR::TLAllocator* heap) : UserInputVKExtensionSetting(heap) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
  // Replaces the entry of the key or appends it.
  void SetHold(tl_int32 virtualKey, float holdSeconds);
};

class TLUserInputSuppressorSetting : public TLUID::UserInputVKExtensionSetting<TLUID::SuppressorSettingInfo> {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputSuppressorSetting);
  explicit TLUserInputSuppressorSetting(TLKR::TLAllocator* heap) : UserInputVKExtensionSetting(heap) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
  // Replaces the rule with the same keys and target, or appends it.
  void SetRule(const TLUID::SuppressorSettingInfo& rule);
  // a blocks b (cancelling a when b is down, with oneWay); without oneWay b blocks a too.
  void AddSuppression(tl_int32 a, tl_int32 b, bool oneWay);
};

class TLUserInputFillipDetectorSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputFillipDetectorSetting);
  typedef TLUT::TLVector<TLUID::FillipDetectorSettingInfo> EntryList;

  explicit TLUserInputFillipDetectorSetting(TLKR::TLAllocator* heap) : heap_(heap), entries_(heap) {}
  ~TLUserInputFillipDetectorSetting() override;
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
  // Replaces the entry of the key or appends it.
  void SetFillip(tl_int32 virtualKey, float xLow, float xHigh, float yLow, float yHigh, float maxSeconds);
  const EntryList& GetEntries() const { return entries_; }
  tl_int32 Count() const { return static_cast<tl_int32>(entries_.size()); }

 private:
  TLKR::TLAllocator* heap_;
  EntryList entries_;
};

class TLUserInputPressDetector : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPressDetector);
  // Key states: 0 down last frame, 1 up last frame, 2 not recorded yet.
  enum : tl_int32 { kWasDown = 0, kWasUp = 1, kUnrecorded = 2 };

  explicit TLUserInputPressDetector(TLKR::TLAllocator* heap);
  void Reset() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  void Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits);
  TLUID::VirtualDigitalKeyInfo<tl_int32> state_;
};

class TLUserInputRepeatDetector : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputRepeatDetector);
  explicit TLUserInputRepeatDetector(TLKR::TLAllocator* heap);
  void Reset() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  void Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt);
  TLUID::VirtualDigitalKeyInfo<float> timers_;  // -1 idle
};

class TLUserInputHoldDetector : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputHoldDetector);
  explicit TLUserInputHoldDetector(TLKR::TLAllocator* heap);
  void Reset() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  void Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt);
  TLUID::VirtualDigitalKeyInfo<float> timers_;  // -1 idle
};

class TLUserInputSuppressor : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputSuppressor);
  explicit TLUserInputSuppressor(TLKR::TLAllocator* heap);
  void Reset() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  void Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits);
  TLUID::DynamicBitset suppressed_;  // keys suppressed in the last frame
  TLUID::DynamicBitset stillHeld_;   // of those, the ones still down in this frame
};

class TLUserInputFillipDetector : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputFillipDetector);
  struct State {
    tl_int32 virtualKey;
    float flickTimer;      // -1 idle, else seconds since armed
    float directionTimer;  // -1 until the stick reached the direction
  };

  explicit TLUserInputFillipDetector(TLKR::TLAllocator* heap) : states_(heap) {}
  // Every state back to idle; the states stay.
  void Reset() override;
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()
  const TLUT::TLVector<State>& GetStates() const { return states_; }

 private:
  void Process(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer, TLUID::InputMapper* mapper,
               TLUID::InputTraits* traits, float dt);
  TLUT::TLVector<State> states_;
};

}  // namespace TLUI
