// The option blocks of the profile entry. OptionData holds the sixteen game option
// bytes the option menus edit (camera, vibration, brightness, sound, blood, captions,
// HUD, ranking registration). PcOptionData mirrors the display settings and key
// bindings of the PC settings file, which stays the authority: every write of the block
// stores into the settings file and every read reloads from it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/Input/PadDevice.h"

class TLSystemProperties;

namespace NS_ZARN {

struct OptionData {
  enum Byte : tl_int32 {
    kCameraSpeed = 0,
    kPadVibration,
    kBrightness,
    kSoundType,
    kMusicVolume,
    kSeVolume,
    kVoiceVolume,
    kBloodLevel,
    kCaptionsVisible,
    kHudVisible,
    kCameraAxisSide,
    kCameraAxisInverse,
    kLockOnAutoSwitch,
    kAutoWallAvoidance,
    kRankRegisterEnabled,
    kRankRegisterProfile,
    kCount
  };

  // The defaults; then the first user's "User.Action.YAxisInversion" (when the service
  // has it) negated into the camera axis inverse; then the properties that override
  // bytes, each clamped to the byte's range (flags take the property's truth value).
  void SetDefaults(const TLSystemProperties* properties);
  void Init(const TLSystemProperties* properties) { SetDefaults(properties); }
  // The range's top of a byte (flags 1).
  static tl_uint8 MaxOf(tl_int32 index);
  // Every byte brought back into its range (a profile entry read from a damaged file).
  void ClampAll();

  tl_uint8 bytes[kCount] = {};
};

// The properties SetDefaults reads in the program: the runtime's system properties
// (null without a runtime).
const TLSystemProperties* GetOptionProperties();

// The game option block of the game-data manager, while one is registered.
OptionData* FindOptionData();
void RegisterOptionData(OptionData* options);

// A key binding's settings word: key in bits 0..15, modifier bits 4..5 in 16..17, bits
// 0..3 in 18..21; higher bits are dropped. The six low modifier bits take part; the
// binding's top two modifier bits are carried as held.
tl_uint32 KeyBindingToWord(const KeyBinding& binding);
void KeyBindingFromWord(KeyBinding& binding, tl_uint32 word);

// The settings store the PC option block mirrors: the settings file's 51 keys.
class PcOptionSettings {
 public:
  virtual ~PcOptionSettings() {}
  // Every key read again from the file.
  virtual void Reload() = 0;
  virtual tl_int32 GetValue(tl_int32 key, bool wantDefault) const = 0;
  virtual void SetValue(tl_int32 key, tl_int32 value) = 0;
  // Writes the whole file; false when it could not be written.
  virtual bool Save() = 0;
};

// Also the pad configuration's source of the 38 bindings.
class PcOptionData : public IGameDataElem, public PadOptionSource {
 public:
  static constexpr tl_int32 kBindings = 38;
  static constexpr tl_uint32 kReservedSize = 18;
  static constexpr tl_uint32 kBindingAreaSize = 160;
  static constexpr tl_int32 kGroups = 6;
  // Options 0..11: window mode, window left, top, width, height, full-screen width,
  // height, colour depth, surface format, refresh rate, blur, antialiasing.
  static constexpr tl_int32 kOptions = 12;

  // The defaults of the given settings store (none leaves everything 0).
  PcOptionData() : PcOptionData(nullptr) {}
  explicit PcOptionData(PcOptionSettings* settings);

  void LoadDefaults();
  void LoadFromSettings();
  // Zeroes the reserved bytes, stores options and bindings and writes the settings
  // file; a failed file write is traced and the values in memory stay.
  void StoreToSettings();
  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  tl_int32 GetOption(tl_int32 index) const;
  void SetOption(tl_int32 value, tl_int32 index);
  tl_uint32 GetBinding(tl_int32 group, tl_int32 index) const;
  void SetBinding(tl_uint32 word, tl_int32 group, tl_int32 index);
  static bool GetGroup(tl_int32 group, tl_int32& first, tl_int32& count);
  // One bit per binding (bits 0..37) set for each binding that shares key and modifiers
  // with another in its comparison set; false when any does.
  bool CheckConflicts(tl_uint64& bits) const;
  // Appends the group's bits of `in` to `out` at position `outCount` (advanced).
  static void CopyGroupBits(tl_int32 group, tl_uint64 in, tl_uint64& out, tl_int32& outCount);
  // An option value brought into its range.
  static tl_int32 ClampOption(tl_int32 index, tl_int32 value);

  void SetSettings(PcOptionSettings* settings) { settings_ = settings; }

  tl_uint8 reserved[kReservedSize] = {};
  const KeyBinding* GetKeyBindings() override { return bindings; }

  KeyBinding bindings[kBindings] = {};
  tl_uint8 bindingTail[kBindingAreaSize - 4 * kBindings] = {};

  // The part the display option and the renderer read.
  tl_uint8 windowed = 0;
  tl_int32 windowLeft = 0;
  tl_int32 windowTop = 0;
  tl_int32 windowedWidth = 0;
  tl_int32 windowedHeight = 0;
  tl_int32 fullScreenWidth = 0;
  tl_int32 fullScreenHeight = 0;
  tl_int32 colorDepth = 0;
  tl_int32 fullScreenFormat = 0;
  tl_int32 fullScreenRefreshRate = 0;
  tl_uint8 cameraBlur = 0;
  tl_uint8 antialiasing = 0;

 private:
  void LoadFrom(bool wantDefault);

  PcOptionSettings* settings_ = nullptr;
};

}  // namespace NS_ZARN
