/*
 * Turns the plain on/off levels of virtual keys into pulses, delayed presses, blocked keys, chords
 * and stick flicks, as told by entries held in setting objects. The setters edit those entries; on
 * each run a detector asks the traits for its setting and rewrites the layer's bits in place, so
 * without a setting the layer passes through unchanged. What must last from frame to frame
 * (levels, timers, blocked keys) lives in the detector, not in the setting. The two apply methods
 * differ only in the layer they hand to Process, working or published, and both advance the same
 * state.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

namespace TLUI {

namespace {

// Guards the per-key tables: state_ and timers_ are indexed directly by the key, so -1 and
// kVirtualKeyCount itself both have to be turned away.
bool IsVirtualKey(tl_int32 key) { return key >= 0 && key < TLUID::kVirtualKeyCount; }

// The entry of a list whose key field equals key, or null.
template <class List, class KeyOf>
typename List::value_type* FindEntry(List& list, KeyOf keyOf, tl_int32 key) {
  // The first match wins. The pointer leads into the list's own storage and is good only until the
  // list grows, which is why SetPress takes a fresh one from emplace_back after appending.
  for (auto& entry : list) {
    if (keyOf(entry) == key) return &entry;
  }
  return nullptr;
}

}  // namespace

// Settings.

TLRF::TLRuntimeClass* TLUserInputPressDetectorSetting::GetExtensionClass() const {
  // Ties the setting to the detector whose Process reads it; the other settings below do the same
  // with theirs.
  return TLUserInputPressDetector::GetRuntimeClassStatic();
}

// Bit 1 is kept whatever on says: flags 3 become 2 when on is false. Switching off a key without
// an entry still appends one with flags 0, which Process skips.
void TLUserInputPressDetectorSetting::SetPress(tl_int32 virtualKey, bool on) {
  TLUID::PressDetectorSettingInfo* entry =
      FindEntry(entries_, [](const TLUID::PressDetectorSettingInfo& e) { return e.virtualKey; }, virtualKey);
  if (!entry) entry = &entries_.emplace_back(TLUID::PressDetectorSettingInfo{0, virtualKey});
  entry->flags = on ? (entry->flags | 1) : (entry->flags & ~1);
}

TLRF::TLRuntimeClass* TLUserInputRepeatDetectorSetting::GetExtensionClass() const {
  return TLUserInputRepeatDetector::GetRuntimeClassStatic();
}

// An interval of 0 turns the repeat off while the entry stays: Process skips it and the key keeps
// its plain level.
void TLUserInputRepeatDetectorSetting::SetRepeat(tl_int32 virtualKey, float interval, float firstDelay) {
  // The initialiser is positional and follows the struct, where both floats come before the key.
  // Swapping interval and firstDelay would still compile.
  const TLUID::RepeatDetectorSettingInfo value{interval, firstDelay, virtualKey};
  if (TLUID::RepeatDetectorSettingInfo* entry = FindEntry(
          entries_, [](const TLUID::RepeatDetectorSettingInfo& e) { return e.virtualKey; }, virtualKey)) {
    *entry = value;
  } else {
    entries_.push_back(value);
  }
}

TLRF::TLRuntimeClass* TLUserInputHoldDetectorSetting::GetExtensionClass() const {
  return TLUserInputHoldDetector::GetRuntimeClassStatic();
}

// With holdSeconds at 0 or below, Process skips the entry and the key passes without a delay.
void TLUserInputHoldDetectorSetting::SetHold(tl_int32 virtualKey, float holdSeconds) {
  const TLUID::HoldDetectorSettingInfo value{virtualKey, holdSeconds};
  if (TLUID::HoldDetectorSettingInfo* entry =
          FindEntry(entries_, [](const TLUID::HoldDetectorSettingInfo& e) { return e.virtualKey; }, virtualKey)) {
    *entry = value;
  } else {
    entries_.push_back(value);
  }
}

TLRF::TLRuntimeClass* TLUserInputSuppressorSetting::GetExtensionClass() const {
  return TLUserInputSuppressor::GetRuntimeClassStatic();
}

// Keys and target together identify a rule, so a replacement can change only suppress and
// cancelTrigger. Key order counts: a chord of 1 and 2 and a chord of 2 and 1 are two rules.
void TLUserInputSuppressorSetting::SetRule(const TLUID::SuppressorSettingInfo& rule) {
  for (TLUID::SuppressorSettingInfo& e : entries_) {
    if (e.key0 == rule.key0 && e.key1 == rule.key1 && e.key2 == rule.key2 && e.target == rule.target) {
      e = rule;
      return;
    }
  }
  entries_.push_back(rule);
}

void TLUserInputSuppressorSetting::AddSuppression(tl_int32 a, tl_int32 b, bool oneWay) {
  // The last two values are suppress and cancelTrigger. key1 and key2 stay -1 because a suppress
  // rule reads only key0 and target.
  SetRule(TLUID::SuppressorSettingInfo{a, -1, -1, b, 1, static_cast<tl_uint8>(oneWay ? 1 : 0)});
  // The mirrored rule makes the pair exclusive: whichever key was down first keeps blocking the
  // other.
  if (!oneWay) SetRule(TLUID::SuppressorSettingInfo{b, -1, -1, a, 1, 0});
}

TLUserInputFillipDetectorSetting::~TLUserInputFillipDetectorSetting() {}

TLRF::TLRuntimeClass* TLUserInputFillipDetectorSetting::GetExtensionClass() const {
  return TLUserInputFillipDetector::GetRuntimeClassStatic();
}

// The bounds describe the neutral box only. The box of the flick direction comes from the mapper's
// AA2D context that has this key as its target, so without such a context the entry does nothing.
void TLUserInputFillipDetectorSetting::SetFillip(tl_int32 virtualKey, float xLow, float xHigh, float yLow, float yHigh,
                                                 float maxSeconds) {
  const TLUID::FillipDetectorSettingInfo value{virtualKey, xLow, xHigh, yLow, yHigh, maxSeconds};
  if (TLUID::FillipDetectorSettingInfo* entry =
          FindEntry(entries_, [](const TLUID::FillipDetectorSettingInfo& e) { return e.virtualKey; }, virtualKey)) {
    *entry = value;
  } else {
    entries_.push_back(value);
  }
}

// Press detector.

TLUserInputPressDetector::TLUserInputPressDetector(TLKR::TLAllocator* heap) : state_(heap) { Reset(); }

// The unrecorded mark makes the next frame only note the level, so a key already held at the reset
// gives no press pulse.
void TLUserInputPressDetector::Reset() { state_.Fill(kUnrecorded); }

void TLUserInputPressDetector::Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits) {
  TLUserInputPressDetectorSetting* setting = traits ? traits->GetSetting<TLUserInputPressDetectorSetting>(false) : nullptr;
  if (!setting) return;
  for (const TLUID::PressDetectorSettingInfo& e : setting->GetEntries()) {
    if (e.flags == 0 || !IsVirtualKey(e.virtualKey)) continue;
    const tl_size k = static_cast<tl_size>(e.virtualKey);
    // The level is read before the bit is overwritten, and state_ has to keep this level rather
    // than the pulse. Otherwise a held key would look released one frame later and pulse on every
    // second frame.
    const bool down = layer.bits.Test(e.virtualKey);
    const tl_int32 previous = state_[k];
    // For the levels up, down, down, up after a reset, flags 1 give off, on, off, off; flags 2
    // give off, off, off, on; flags 3 give off, on, off, on.
    const bool pulse = previous != kUnrecorded && ((down && previous == kWasUp && (e.flags & 1) != 0) ||
                                                   (!down && previous == kWasDown && (e.flags & 2) != 0));
    layer.bits.Assign(e.virtualKey, pulse);
    state_[k] = down ? kWasDown : kWasUp;
  }
}

void TLUserInputPressDetector::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                TLUID::InputTraits* traits, float) {
  if (device) Process(device->GetWorking(), traits);
}

void TLUserInputPressDetector::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                         TLUID::InputTraits* traits, float) {
  // Runs on the same state_ as the working layer. Doing both in one frame would compare the second
  // layer with the first instead of with the previous frame.
  if (device) Process(device->GetPublished(), traits);
}

// Repeat detector.

TLUserInputRepeatDetector::TLUserInputRepeatDetector(TLKR::TLAllocator* heap) : timers_(heap) { Reset(); }

// Idle has to be negative, since 0 is a value a running countdown can reach.
void TLUserInputRepeatDetector::Reset() { timers_.Fill(-1.0f); }

void TLUserInputRepeatDetector::Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt) {
  TLUserInputRepeatDetectorSetting* setting =
      traits ? traits->GetSetting<TLUserInputRepeatDetectorSetting>(false) : nullptr;
  if (!setting) return;
  for (const TLUID::RepeatDetectorSettingInfo& e : setting->GetEntries()) {
    // Written as a negated comparison so that a NaN interval is skipped along with zero and
    // negative ones.
    if (!(e.interval > 0.0f) || !IsVirtualKey(e.virtualKey)) continue;
    float& t = timers_[static_cast<tl_size>(e.virtualKey)];
    if (!layer.bits.Test(e.virtualKey)) {
      t = -1.0f;
    } else if (t < 0.0f) {
      // The bit is left on here, so the press itself passes at once and firstDelay only spaces the
      // first repeat after it.
      t = e.firstDelay;
    } else {
      t = t - dt;
      // With firstDelay 0.5, interval 0.1 and dt 0.25 a held key is on in frame 1 (t = 0.5), off
      // in frames 2 and 3 (t = 0.25, then 0) and on in frame 4, when t drops below 0.
      if (t < 0.0f) {
        // The overshoot is dropped rather than carried over, so a long frame yields one pulse and
        // not several.
        t = e.interval;
      } else {
        layer.bits.Reset(e.virtualKey);
      }
    }
  }
}

void TLUserInputRepeatDetector::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                 TLUID::InputTraits* traits, float dt) {
  if (device) Process(device->GetWorking(), traits, dt);
}

void TLUserInputRepeatDetector::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                          TLUID::InputTraits* traits, float dt) {
  if (device) Process(device->GetPublished(), traits, dt);
}

// Hold detector.

TLUserInputHoldDetector::TLUserInputHoldDetector(TLKR::TLAllocator* heap) : timers_(heap) { Reset(); }

void TLUserInputHoldDetector::Reset() { timers_.Fill(-1.0f); }

void TLUserInputHoldDetector::Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits, float dt) {
  TLUserInputHoldDetectorSetting* setting = traits ? traits->GetSetting<TLUserInputHoldDetectorSetting>(false) : nullptr;
  if (!setting) return;
  for (const TLUID::HoldDetectorSettingInfo& e : setting->GetEntries()) {
    if (!(e.holdSeconds > 0.0f) || !IsVirtualKey(e.virtualKey)) continue;
    float& t = timers_[static_cast<tl_size>(e.virtualKey)];
    if (layer.bits.Test(e.virtualKey)) {
      // The first frame down only starts the timer with a small non-negative value; dt counts from
      // the second frame on.
      t = t < 0.0f ? 0.001f : t + dt;
    } else if (t >= 0.0f) {
      t = -1.0f;
    }
    // With holdSeconds 0.5 and dt 0.25 the timer reads 0.001, 0.251 and 0.501, so the key comes on
    // in the third frame and stays on until it is released. A release sets the timer to -1, and
    // the next press starts over.
    if (t < 0.0f || t < e.holdSeconds) layer.bits.Reset(e.virtualKey);
  }
}

void TLUserInputHoldDetector::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                               TLUID::InputTraits* traits, float dt) {
  if (device) Process(device->GetWorking(), traits, dt);
}

void TLUserInputHoldDetector::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                        TLUID::InputTraits* traits, float dt) {
  if (device) Process(device->GetPublished(), traits, dt);
}

// Suppressor.

TLUserInputSuppressor::TLUserInputSuppressor(TLKR::TLAllocator* heap)
    : suppressed_(TLUID::kVirtualKeyCount, heap), stillHeld_(TLUID::kVirtualKeyCount, heap) {}

// Both sets go together, so no key stays blocked because of a frame before the reset.
void TLUserInputSuppressor::Reset() {
  suppressed_.ClearAll();
  stillHeld_.ClearAll();
}

// Works in three passes whose order matters: keep last frame's blocks, apply the suppress rules,
// then build the chords. Take 3 and 5 blocking each other, with 5 down first: 3 is put in
// suppressed_, so when 3 is pressed the first pass clears it before its own rule is looked at, and
// 5 stays on. Without that pass the rule listed first would win instead.
void TLUserInputSuppressor::Process(TLUID::VirtualInputData& layer, TLUID::InputTraits* traits) {
  TLUserInputSuppressorSetting* setting = traits ? traits->GetSetting<TLUserInputSuppressorSetting>(false) : nullptr;
  if (!setting) return;
  // A key suppressed in the last frame stays suppressed in this one.
  stillHeld_.ClearAll();
  for (tl_int32 i = 0; i < TLUID::kVirtualKeyCount; ++i) {
    if (!suppressed_.Test(i)) continue;
    // The real level has to be noted before the bit is cleared, because the cancelTrigger test
    // below can no longer find it in the layer.
    if (layer.bits.Test(i)) stillHeld_.Set(i);
    layer.bits.Reset(i);
  }
  // Emptied only after the loop has used it; the rules below fill it again for the next frame. A
  // target whose blocker is released therefore stays off for this frame and returns in the next.
  suppressed_.ClearAll();
  for (const TLUID::SuppressorSettingInfo& r : setting->GetEntries()) {
    if (r.suppress == 0 || !IsVirtualKey(r.key0) || !IsVirtualKey(r.target)) continue;
    // Rules act in list order on the bits as already changed, so a key blocked by an earlier rule
    // no longer blocks anything itself.
    if (!layer.bits.Test(r.key0)) continue;
    // Tested before the target is cleared. stillHeld_ covers a target that was blocked last frame
    // and is still down, so the trigger stays cancelled for as long as both are held.
    if (r.cancelTrigger != 0 && (layer.bits.Test(r.target) || stillHeld_.Test(r.target))) layer.bits.Reset(r.key0);
    layer.bits.Reset(r.target);
    // Recorded even if the target was not down, so that pressing it in the next frame is blocked
    // from the start.
    suppressed_.Set(r.target);
  }
  // Chords come last, so a suppressed key cannot complete one, and a chord may switch on a target
  // that was suppressed in this frame.
  for (const TLUID::SuppressorSettingInfo& r : setting->GetEntries()) {
    if (r.suppress != 0 || !IsVirtualKey(r.target)) continue;
    bool chord = true;
    for (tl_int32 key : {r.key0, r.key1, r.key2}) {
      if (key != -1 && !layer.bits.Test(key)) chord = false;
    }
    if (chord) layer.bits.Set(r.target);
  }
}

void TLUserInputSuppressor::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                             TLUID::InputTraits* traits, float) {
  if (device) Process(device->GetWorking(), traits);
}

void TLUserInputSuppressor::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                      TLUID::InputTraits* traits, float) {
  if (device) Process(device->GetPublished(), traits);
}

// Fillip detector.

void TLUserInputFillipDetector::Reset() {
  // After this the stick has to be seen in the neutral box again before a flick can begin.
  for (State& s : states_) {
    s.flickTimer = -1.0f;
    s.directionTimer = -1.0f;
  }
}

// Runs a small state machine for each target key: idle (flickTimer negative), armed in neutral,
// then out in the direction (directionTimer not negative). The analogs come from the device in
// both apply paths; only the layer that receives the key differs.
void TLUserInputFillipDetector::Process(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer,
                                        TLUID::InputMapper* mapper, TLUID::InputTraits* traits, float dt) {
  if (!mapper || !traits) return;
  TLUserInputFillipDetectorSetting* setting = traits->GetSetting<TLUserInputFillipDetectorSetting>(false);
  if (!setting) return;
  for (auto it = mapper->AA2DIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::AA2DMappingContext* c = it.Current();
    const tl_int32 k = c->GetTarget();
    const TLUID::FillipDetectorSettingInfo* e = nullptr;
    for (const TLUID::FillipDetectorSettingInfo& candidate : setting->GetEntries()) {
      if (candidate.virtualKey == k) {
        e = &candidate;
        break;
      }
    }
    // A context whose target has no entry is left alone, bit included.
    if (!e) continue;
    const float x = device->GetAnalog(c->GetSource(0));
    const float y = device->GetAnalog(c->GetSource(1));
    // Both boxes include their edges. Neutral is tested first while armed, so it wins where the
    // two overlap.
    const bool neutral = e->xLow <= x && x <= e->xHigh && e->yLow <= y && y <= e->yHigh;
    const bool direction =
        c->GetLowOf(0) <= x && x <= c->GetHighOf(0) && c->GetLowOf(1) <= y && y <= c->GetHighOf(1);

    State* state = nullptr;
    for (State& s : states_) {
      if (s.virtualKey == k) {
        state = &s;
        break;
      }
    }
    // Appending can move the states, so the references f and d are taken only afterwards.
    if (!state) state = &states_.emplace_back(State{k, -1.0f, -1.0f});
    float& f = state->flickTimer;
    float& d = state->directionTimer;
    if (f < 0.0f) {
      if (neutral) f = 0.001f;
    } else if (d < 0.0f) {
      if (neutral) {
        // Resting in neutral restarts the timer on every frame, so waiting there uses up none of
        // maxSeconds.
        f = 0.001f;
      } else if (f >= e->maxSeconds) {
        f = -1.0f;
      } else if (direction) {
        d = 0.001f;
        f = f + dt;
      }
    } else {
      f = f + dt;
      // The time limit is checked before neutral, so a late return gives nothing. With maxSeconds
      // 0.3 and dt 0.1, f is 0.101 on reaching the direction; back in neutral one frame later it
      // is 0.201 and the key fires, two frames later it is 0.301 and the flick is dropped.
      if (f >= e->maxSeconds) {
        f = -1.0f;
        d = -1.0f;
      } else if (neutral) {
        f = -1.0f;
        d = -1.0f;
        layer.bits.Set(k);
        // Skips the clearing below, which would wipe out the pulse just set.
        continue;
      }
    }
    // Clears the key on every frame that does not complete a flick. This limits the pulse to one
    // frame and also removes a level that something else gave the key in this layer.
    layer.bits.Reset(k);
  }
}

void TLUserInputFillipDetector::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                 TLUID::InputTraits* traits, float dt) {
  if (device) Process(device, device->GetWorking(), mapper, traits, dt);
}

void TLUserInputFillipDetector::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                          TLUID::InputTraits* traits, float dt) {
  if (device) Process(device, device->GetPublished(), mapper, traits, dt);
}

// Registration.

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPressDetectorSetting, "TLUserInputPressDetectorSetting");
// Each class is registered together with its base, and the pair of lines has to name the same
// class.
TL_RUNTIME_BASE_CLASS(TLUserInputPressDetectorSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRepeatDetectorSetting, "TLUserInputRepeatDetectorSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputRepeatDetectorSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputHoldDetectorSetting, "TLUserInputHoldDetectorSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputHoldDetectorSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputSuppressorSetting, "TLUserInputSuppressorSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputSuppressorSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputFillipDetectorSetting, "TLUserInputFillipDetectorSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputFillipDetectorSetting, TLUID::UserInputExtensionSetting);

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputSuppressor, "TLUserInputSuppressor");
TL_RUNTIME_BASE_CLASS(TLUserInputSuppressor, TLUID::UserInputExtension);
// The detectors also register a constructor, unlike the settings above. Its argument list has to
// match the constructor that takes only the allocator.
TL_RUNTIME_CONSTRUCTOR(TLUserInputSuppressor, "TLUserInputSuppressor", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputHoldDetector, "TLUserInputHoldDetector");
TL_RUNTIME_BASE_CLASS(TLUserInputHoldDetector, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputHoldDetector, "TLUserInputHoldDetector", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputRepeatDetector, "TLUserInputRepeatDetector");
TL_RUNTIME_BASE_CLASS(TLUserInputRepeatDetector, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputRepeatDetector, "TLUserInputRepeatDetector", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPressDetector, "TLUserInputPressDetector");
TL_RUNTIME_BASE_CLASS(TLUserInputPressDetector, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputPressDetector, "TLUserInputPressDetector", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputFillipDetector, "TLUserInputFillipDetector");
TL_RUNTIME_BASE_CLASS(TLUserInputFillipDetector, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputFillipDetector, "TLUserInputFillipDetector", TLKR::TLAllocator*);

}  // namespace TLUI
