// A device for the tests: no hardware, its Poll plays a per-frame script through
// SetPressed and SetAnalog. It answers for the key codes and analogs of the kind it
// stands for (or all of them), can be disconnected, and counts its reconnections.
#pragma once

#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

namespace uitest {

typedef TLUID::InputDeviceImpl Device;
typedef TLUID::TLUserInputMapperImpl<TLKR::TLMultiThreadingPolicy> Mapper;
typedef TLUID::TLUserInputTraitsImpl<TLKR::TLMultiThreadingPolicy> Traits;
typedef TLUID::InputMapperSet MapperSet;

inline TLKR::TLAllocator* Heap() { return TLGetDefaultHeap(); }

// What Poll applies in one frame: keys going down or up, analogs taking a value.
struct Frame {
  std::vector<std::pair<tl_int32, bool>> keys;
  std::vector<std::pair<tl_int32, float>> analogs;
};

class ScriptedDevice : public Device {
 public:
  enum Kind { kAnyKind, kPad, kMouse, kKeyboard };

  explicit ScriptedDevice(Kind kind = kAnyKind, TLKR::TLAllocator* heap = Heap()) : Device(heap), kind_(kind) {
    ClearState();
  }

  // Frames played by the following polls, one per poll; polls past the script change nothing.
  void Script(std::vector<Frame> frames) {
    script_ = std::move(frames);
    next_ = 0;
  }

  tl_int32 GetStatus() override { return connected ? TLUID::kDeviceConnected : TLUID::kDeviceNotConnected; }
  tl_int32 GetKind() override {
    switch (kind_) {
      case kPad: return TLUID::kDeviceKindPad;
      case kMouse: return TLUID::kDeviceKindMouse;
      case kKeyboard: return TLUID::kDeviceKindKeyboard;
      default: return TLUID::kDeviceKindOther;
    }
  }
  bool Poll() override {
    ++polls;
    if (!pollSucceeds) return false;
    if (next_ < script_.size()) {
      const Frame& frame = script_[next_++];
      for (const auto& k : frame.keys) SetPressed(k.first, k.second);
      for (const auto& a : frame.analogs) SetAnalog(a.first, a.second);
    }
    return true;
  }
  float GetAnalog(tl_int32 index) override { return OwnsAnalog(index) ? analogs_[index] : 0.0f; }
  bool IsAnalogAvailable(tl_int32 index) override { return !(OwnsAnalog(index) && index == unavailableAnalog); }
  void SetAnalog(tl_int32 index, float value) override {
    if (OwnsAnalog(index)) analogs_[index] = value;
  }
  bool IsPressed(tl_int32 code) override { return OwnsKey(code) && keys_[code]; }
  void SetPressed(tl_int32 code, bool down) override {
    if (OwnsKey(code)) keys_[code] = down;
  }
  void ClearState() override {
    for (bool& k : keys_) k = false;
    for (float& a : analogs_) a = 0.0f;
  }
  bool Reconnect() override {
    ++reconnects;
    connected = reconnectSucceeds;
    return reconnectSucceeds;
  }
  bool AreModifiersHeld(tl_int32 mask) override {
    for (tl_int32 b = 0; b < TLUID::kModifierBitCount; ++b) {
      if ((mask >> b) & 1 && !IsPressed(TLUID::kModifierKeyCodes[b])) return false;
    }
    return true;
  }
  bool IsAnyModifierHeld(tl_int32 mask) override {
    for (tl_int32 b = 0; b < TLUID::kModifierBitCount; ++b) {
      if ((mask >> b) & 1 && IsPressed(TLUID::kModifierKeyCodes[b])) return true;
    }
    return false;
  }

  bool connected = true;
  bool reconnectSucceeds = false;
  bool pollSucceeds = true;
  tl_int32 unavailableAnalog = -1;  // an analog of the device's range it lacks
  int reconnects = 0;
  int polls = 0;

 private:
  bool OwnsKey(tl_int32 code) const {
    if (code < 0 || code >= TLUID::kPhysicalKeyCount) return false;
    switch (kind_) {
      case kMouse: return code <= TLUID::kMouseKeyLast;
      case kPad: return code >= TLUID::kDirectInputPadKeyFirst && code <= TLUID::kXInputPadKeyLast;
      case kKeyboard: return code >= TLUID::kKeyboardKeyFirst;
      default: return true;
    }
  }
  bool OwnsAnalog(tl_int32 index) const {
    if (index < 0 || index >= TLUID::kPhysicalAnalogCount) return false;
    switch (kind_) {
      case kMouse: return index <= TLUID::kMouseWheel;
      case kPad: return index >= TLUID::kPadX;
      case kKeyboard: return false;
      default: return true;
    }
  }

  Kind kind_;
  bool keys_[TLUID::kPhysicalKeyCount];
  float analogs_[TLUID::kPhysicalAnalogCount];
  std::vector<Frame> script_;
  std::size_t next_ = 0;
};

// A frame that sets analogs only.
inline Frame Analogs(std::vector<std::pair<tl_int32, float>> values) { return Frame{{}, std::move(values)}; }
// A frame that presses or releases keys only.
inline Frame Keys(std::vector<std::pair<tl_int32, bool>> keys) { return Frame{std::move(keys), {}}; }

}  // namespace uitest
