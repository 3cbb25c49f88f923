// One controller slot of the game: an engine multi-device that merges the slot's pad,
// the system mouse and the system keyboard, its four mapper slots (one per pad
// profile) and the pad's rumble; the key configuration; and a pad profile, the
// mapper, traits and mapper set that a game pad fills with its mapping.
#pragma once

#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputManagerImpl.h"

namespace NS_ZARN {

class PadDevice {
 public:
  // Engine device id 3 to 6; devices come from the given manager (the process-wide one
  // when null).
  explicit PadDevice(tl_int32 deviceId, TLUID::InputManager* manager = nullptr);
  virtual ~PadDevice();
  PadDevice(const PadDevice&) = delete;
  PadDevice& operator=(const PadDevice&) = delete;

  // Sends the rumble of this frame times the pad manager's gain (1 without a pad
  // manager), then clears it, and runs the input frame.
  void Update(float elapsed);
  float GetAnalog(tl_int32 index) const;
  float* GetStickWithDeadZone(tl_int32 xIndex, float* out, tl_int32 yIndex) const;
  void PushProfile(class PadProf* profile, tl_int32 slot);
  void PopProfile(class PadProf* profile, tl_int32 slot);
  void SuspendSlot(tl_int32 slot);
  void ResumeSlot(tl_int32 slot);

  TLUID::InputDevice* GetInputDevice() const { return inputDevice_; }
  TLUID::InputDevice* GetPad() const { return pad_; }
  TLUID::InputDevice* GetMouse() const { return mouse_; }
  TLUID::InputDevice* GetKeyboard() const { return keyboard_; }

  float largeRumble = 0.0f;
  float smallRumble = 0.0f;

 private:
  TLUID::InputManager* manager_;
  // Made from the process-wide manager (which may end before this does), and the heap
  // its devices come from.
  bool processWide_ = false;
  TLKR::TLAllocator* heap_ = nullptr;
  TLUID::InputDevice* inputDevice_ = nullptr;
  TLUID::InputDevice* pad_ = nullptr;
  TLUID::InputDevice* mouse_ = nullptr;
  TLUID::InputDevice* keyboard_ = nullptr;
  bool suspended_[4] = {};
};

// A key binding as the option data holds it.
struct KeyBinding {
  tl_uint16 virtualKey;  // 0: a modifier key alone
  tl_uint8 modifiers;    // 0x01 left Control, 0x02 right Control, 0x04 left Shift, 0x08 right Shift, 0x10 left Alt, 0x20 right Alt
  tl_uint8 spare;
};

// Where the key configuration reads the player's bindings: the 38 bindings of the
// option data, or null while there is none.
class PadOptionSource {
 public:
  virtual ~PadOptionSource() {}
  virtual const KeyBinding* GetKeyBindings() = 0;
};

class PadConfig {
 public:
  static constexpr tl_int32 kBindingCount = 38;
  static constexpr tl_int32 kGroupCount = 6;

  PadConfig();
  virtual ~PadConfig() {}

  // The option data the configuration follows (none at start).
  static void SetOptionSource(PadOptionSource* source);

  bool RefreshFromOptions();
  // Null for a group outside 0 to 5 or an index outside the group.
  KeyBinding* GetBinding(tl_int32 group, tl_int32 index);
  void ResolveBinding(tl_int32 group, tl_int32 index, bool* found, tl_int32* key, tl_int32* required,
                      tl_int32* excluded);
  void MapBinding(TLUID::InputMapper* mapper, tl_int32 bit, tl_int32 group, tl_int32 index);
  void MapBindingToAnalog(TLUID::InputMapper* mapper, tl_int32 analog, tl_int32 group, tl_int32 index, float value);

  // The keyboard key code of a virtual-key code (-1 for none), and the engine modifier
  // mask of binding modifier bits.
  static tl_int32 KeyCodeOf(const KeyBinding& binding);
  static tl_int32 ModifierMaskOf(tl_uint8 modifiers);

 private:
  KeyBinding bindings_[kBindingCount];
};

class PadProf {
 public:
  explicit PadProf(TLUID::InputManager* manager = nullptr);
  virtual ~PadProf();
  PadProf(const PadProf&) = delete;
  PadProf& operator=(const PadProf&) = delete;

  TLUID::InputMapperSet* mapperSet = nullptr;
  TLUID::TLUserInputMapperImpl<TLKR::TLMultiThreadingPolicy>* mapper = nullptr;
  TLUID::TLUserInputTraitsImpl<TLKR::TLMultiThreadingPolicy>* traits = nullptr;

 private:
  TLUID::InputManager* manager_;
  bool processWide_ = false;
  TLKR::TLAllocator* heap_ = nullptr;
};

}  // namespace NS_ZARN
