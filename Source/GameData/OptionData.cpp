/*
 * Keeps two blocks of options within their ranges and moves them between memory, properties, a
 * settings store and the profile stream. The game option bytes start from a table, take the user
 * preference and then the property overrides, and are limited by a second table with the same
 * index. The PC block is filled through one loader that clears everything before it asks the
 * store, and its bindings travel either as packed words to the store or as four raw bytes each to
 * the stream. Binding groups are windows onto one flat array, which the conflict check walks as a
 * whole.
 */
#include "Source/GameData/OptionData.h"

#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"

namespace NS_ZARN {

namespace {

// Both tables follow the order of OptionData::Byte, so a new option needs an entry at the same
// place in each. A top of 1 also marks the byte as a flag for SetDefaults.
constexpr tl_uint8 kDefaults[OptionData::kCount] = {5, 10, 5, 2, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 0, 0};
constexpr tl_uint8 kMax[OptionData::kCount] = {10, 10, 10, 2, 10, 10, 10, 2, 1, 1, 1, 1, 1, 1, 1, 255};

// The properties that override bytes, in the order they are applied.
struct Override {
  tl_int32 index;
  const tl_wchar* key;
};
// Each byte appears here at most once, so no entry undoes another. Bytes that are not listed, such
// as kHudVisible, keep the value from kDefaults.
constexpr Override kOverrides[] = {
    {OptionData::kCameraAxisSide, u"Game.Option.Control.RotLR"},
    {OptionData::kCameraAxisInverse, u"Game.Option.Control.RotUD"},
    {OptionData::kCameraSpeed, u"Game.Option.Control.RotSpeed"},
    {OptionData::kPadVibration, u"Game.Option.Control.Rumble"},
    {OptionData::kBloodLevel, u"Game.Option.Disp.Blood"},
    {OptionData::kCaptionsVisible, u"Game.Option.Disp.Subtitle"},
    {OptionData::kBrightness, u"Game.Option.Disp.Brightness"},
    {OptionData::kSoundType, u"Game.Option.Sound.SoundType"},
    {OptionData::kMusicVolume, u"Game.Option.Sound.MusicVol"},
    {OptionData::kSeVolume, u"Game.Option.Sound.SeVol"},
    {OptionData::kVoiceVolume, u"Game.Option.Sound.VoiceVol"},
};

// The index is not checked and must lie in 0..kCount-1. For kBloodLevel, whose top is 2, a value
// of 300 gives 2 and -4 gives 0.
tl_uint8 ClampByte(tl_int32 index, tl_int64 v) {
  if (v < 0) return 0;
  const tl_uint8 top = kMax[index];
  return static_cast<tl_uint8>(v > top ? top : v);
}

// The first listed user's preference, when the service has the value.
bool ReadYAxisInversion(bool& inverted) {
  // A null service gives a null registry, and the function then answers false without touching the
  // output, so the caller has to ignore the value in that case.
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLRegistry* registry = service ? service->FindRegistry(service->GetUserAt(0)) : nullptr;
  return registry && registry->GetBool("User.Action.YAxisInversion", &inverted);
}

// A borrowed pointer: nothing here deletes the block, so its owner should register null before the
// block goes away.
OptionData* g_optionData = nullptr;

}  // namespace

const TLSystemProperties* GetOptionProperties() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  return runtime ? runtime->GetSystemProperties() : nullptr;
}

OptionData* FindOptionData() { return g_optionData; }
void RegisterOptionData(OptionData* options) { g_optionData = options; }

tl_uint8 OptionData::MaxOf(tl_int32 index) { return index >= 0 && index < kCount ? kMax[index] : 0; }

void OptionData::SetDefaults(const TLSystemProperties* properties) {
  std::memcpy(bytes, kDefaults, sizeof bytes);
  bool inverted = false;
  if (ReadYAxisInversion(inverted)) bytes[kCameraAxisInverse] = inverted ? 0 : 1;
  if (!properties) return;
  for (const Override& o : kOverrides) {
    // The byte's current value goes in as the fallback, which is why the preference has to be
    // applied before this loop.
    const tl_int32 value = properties->GetInt(o.key, bytes[o.index]);
    // A flag is tested against zero and not clamped, so a property of -1 turns it on, where
    // ClampByte would give 0.
    bytes[o.index] = kMax[o.index] == 1 ? (value != 0 ? 1 : 0) : ClampByte(o.index, value);
  }
}

void OptionData::ClampAll() {
  for (tl_int32 i = 0; i < kCount; ++i) bytes[i] = ClampByte(i, bytes[i]);
}

// With key 0x41 and modifiers 0x21, the upper pair is 2 and lands at 0x20000, the lower four bits
// are 1 and land at 0x40000, and the word is 0x60041.
tl_uint32 KeyBindingToWord(const KeyBinding& b) {
  const tl_uint32 m = b.modifiers & 0x3Fu;
  return static_cast<tl_uint32>(b.virtualKey) | (((m >> 4) & 3u) << 16) | ((m & 0xFu) << 18);
}

void KeyBindingFromWord(KeyBinding& b, tl_uint32 word) {
  b.virtualKey = static_cast<tl_uint16>(word & 0xFFFF);
  const tl_uint8 m = static_cast<tl_uint8>((((word >> 16) & 3u) << 4) | ((word >> 18) & 0xFu));
  // The mask 0xC0 keeps the two bits that the word cannot carry; assigning m alone would lose
  // them.
  b.modifiers = static_cast<tl_uint8>((b.modifiers & 0xC0) | m);
}

namespace {
// The groups lie end to end: each first index is the previous first plus its count, and the last
// group ends at 28 + 10 = 38, which is kBindings. Changing one count moves all later groups.
constexpr tl_int32 kGroupFirst[PcOptionData::kGroups] = {0, 8, 13, 17, 25, 28};
constexpr tl_int32 kGroupCount[PcOptionData::kGroups] = {8, 5, 4, 8, 3, 10};
// Options use store keys 0 to 11 and bindings 13 to 50; key 12 is neither read nor written by this
// class.
constexpr tl_int32 kFirstBindingKey = 13;

// The ranges of options 1..9 (0, 10 and 11 are flags).
struct Range {
  tl_int32 low, high;
};
constexpr Range kOptionRange[PcOptionData::kOptions] = {
    {0, 1},     {-32768, 32767}, {-32768, 32767}, {0, 16384}, {0, 16384}, {0, 16384},
    {0, 16384}, {0, 64},         {0, 255},        {0, 1000},  {0, 1},     {0, 1},
};

bool InSet1(tl_int32 b) { return b <= 27; }
bool InSet2(tl_int32 b) { return b <= 12 || b >= 28; }
bool SameKey(const KeyBinding& a, const KeyBinding& b) {
  return a.virtualKey == b.virtualKey && (a.modifiers & 0x3F) == (b.modifiers & 0x3F);
}
}  // namespace

// The store is borrowed and must outlive its use here. A later SetSettings only swaps the pointer,
// so the values stay until one of the load methods runs.
PcOptionData::PcOptionData(PcOptionSettings* settings) : settings_(settings) { LoadDefaults(); }

tl_int32 PcOptionData::ClampOption(tl_int32 index, tl_int32 value) {
  // An unknown index is treated as option 0, a flag, so any non-zero value becomes 1.
  if (index < 0 || index >= kOptions) index = 0;
  const Range r = kOptionRange[index];
  if (r.high == 1) return value != 0 ? 1 : 0;
  return value < r.low ? r.low : (value > r.high ? r.high : value);
}

void PcOptionData::LoadFrom(bool wantDefault) {
  std::memset(reserved, 0, sizeof reserved);
  for (KeyBinding& b : bindings) b = KeyBinding{0, 0, 0};
  std::memset(bindingTail, 0, sizeof bindingTail);
  // Option 0 is passed as 12, which reaches windowed through the default case of SetOption;
  // GetOption maps 12 the same way.
  for (tl_int32 i = 0; i < kOptions; ++i) SetOption(0, i == 0 ? 12 : i);
  if (!settings_) return;
  for (tl_int32 i = 0; i < kOptions; ++i) SetOption(settings_->GetValue(i, wantDefault), i == 0 ? 12 : i);
  for (tl_int32 b = 0; b < kBindings; ++b) {
    KeyBindingFromWord(bindings[b], static_cast<tl_uint32>(settings_->GetValue(kFirstBindingKey + b, wantDefault)));
  }
}

void PcOptionData::LoadDefaults() { LoadFrom(true); }

void PcOptionData::LoadFromSettings() {
  if (settings_) settings_->Reload();
  LoadFrom(false);
}

void PcOptionData::StoreToSettings() {
  std::memset(reserved, 0, sizeof reserved);
  if (!settings_) return;
  for (tl_int32 i = 0; i < kOptions; ++i) settings_->SetValue(i, GetOption(i == 0 ? 12 : i));
  for (tl_int32 b = 0; b < kBindings; ++b) {
    settings_->SetValue(kFirstBindingKey + b, static_cast<tl_int32>(KeyBindingToWord(bindings[b])));
  }
  // The result is not passed on, so Write can answer true although the settings file was not
  // written.
  if (!settings_->Save()) std::fprintf(stderr, "PcOptionData: the settings file could not be written\n");
}

bool PcOptionData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 area[kBindingAreaSize] = {};
  for (tl_int32 b = 0; b < kBindings; ++b) {
    area[4 * b] = static_cast<tl_uint8>(bindings[b].virtualKey);
    area[4 * b + 1] = static_cast<tl_uint8>(bindings[b].virtualKey >> 8);
    area[4 * b + 2] = bindings[b].modifiers;
    area[4 * b + 3] = bindings[b].spare;
  }
  // The 38 bindings take 152 of the 160 bytes; the tail fills the remaining 8, so the block always
  // has the same size in the stream.
  std::memcpy(area + 4 * kBindings, bindingTail, sizeof bindingTail);
  // This must come before StoreToSettings, which zeroes the reserved bytes.
  const bool ok = gamedata::PutPiece(stream, reserved, kReservedSize) && gamedata::PutPiece(stream, area, sizeof area);
  StoreToSettings();
  return ok;
}

bool PcOptionData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  tl_uint8 area[kBindingAreaSize];
  bool ok = gamedata::GetPiece(stream, reserved, kReservedSize);
  if (ok) ok = gamedata::GetPiece(stream, area, sizeof area);
  if (ok) {
    for (tl_int32 b = 0; b < kBindings; ++b) {
      bindings[b].virtualKey = static_cast<tl_uint16>(area[4 * b] | (area[4 * b + 1] << 8));
      bindings[b].modifiers = area[4 * b + 2];
      bindings[b].spare = area[4 * b + 3];
    }
    std::memcpy(bindingTail, area + 4 * kBindings, sizeof bindingTail);
  }
  // This runs even after a short read and replaces everything taken from the stream, since
  // LoadFrom clears the bindings, tail and reserved bytes first. The stream read serves to move
  // past the block and to report whether it was complete.
  LoadFromSettings();
  return ok;
}

tl_int32 PcOptionData::GetOption(tl_int32 index) const {
  switch (index) {
    case 1: return windowLeft;
    case 2: return windowTop;
    case 3: return windowedWidth;
    case 4: return windowedHeight;
    case 5: return fullScreenWidth;
    case 6: return fullScreenHeight;
    case 7: return colorDepth;
    case 8: return fullScreenFormat;
    case 9: return fullScreenRefreshRate;
    case 10: return cameraBlur;
    case 11: return antialiasing;
    default: return windowed;
  }
}

void PcOptionData::SetOption(tl_int32 value, tl_int32 index) {
  const tl_int32 v = ClampOption(index >= 1 && index <= 11 ? index : 0, value);
  switch (index) {
    case 1: windowLeft = v; break;
    case 2: windowTop = v; break;
    case 3: windowedWidth = v; break;
    case 4: windowedHeight = v; break;
    case 5: fullScreenWidth = v; break;
    case 6: fullScreenHeight = v; break;
    case 7: colorDepth = v; break;
    case 8: fullScreenFormat = v; break;
    case 9: fullScreenRefreshRate = v; break;
    case 10: cameraBlur = static_cast<tl_uint8>(v); break;
    case 11: antialiasing = static_cast<tl_uint8>(v); break;
    default: windowed = static_cast<tl_uint8>(v); break;
  }
}

bool PcOptionData::GetGroup(tl_int32 group, tl_int32& first, tl_int32& count) {
  if (group < 0 || group >= kGroups) return false;
  first = kGroupFirst[group];
  count = kGroupCount[group];
  return true;
}

tl_uint32 PcOptionData::GetBinding(tl_int32 group, tl_int32 index) const {
  tl_int32 first = 0, count = 0;
  // The index is checked against the group's own count, so index 3 in group 4, which has three
  // bindings, gives 0 and does not run into group 5.
  if (!GetGroup(group, first, count) || index < 0 || index >= count) return 0;
  return KeyBindingToWord(bindings[first + index]);
}

void PcOptionData::SetBinding(tl_uint32 word, tl_int32 group, tl_int32 index) {
  tl_int32 first = 0, count = 0;
  if (!GetGroup(group, first, count) || index < 0 || index >= count) return;
  KeyBindingFromWord(bindings[first + index], word);
}

bool PcOptionData::CheckConflicts(tl_uint64& bits) const {
  bool result = true;
  bits = 0;
  for (tl_int32 a = 0; a < kBindings; ++a) {
    // Starting b below a visits each pair once and never compares a binding with itself.
    for (tl_int32 b = 0; b < a; ++b) {
      const bool shared = (InSet1(a) && InSet1(b)) || (InSet2(a) && InSet2(b));
      if (shared && SameKey(bindings[a], bindings[b])) {
        // The 64-bit one is needed because binding numbers go up to 37, beyond a 32-bit shift.
        bits |= tl_uint64{1} << b;
        bits |= tl_uint64{1} << a;
        result = false;
      }
    }
  }
  return result;
}

void PcOptionData::CopyGroupBits(tl_int32 group, tl_uint64 in, tl_uint64& out, tl_int32& outCount) {
  tl_int32 first = 0, count = 0;
  if (!GetGroup(group, first, count)) return;
  // The caller sets up out and outCount, as bits are only added. For group 5 with outCount 0,
  // binding 30 lands in bit 2 and outCount ends at 10. The limit of 64 keeps the shift within the
  // width of out.
  for (tl_int32 k = 0; k < count && outCount < 64; ++k, ++outCount) {
    if ((in >> (first + k)) & 1u) out |= tl_uint64{1} << outCount;
  }
}

}  // namespace NS_ZARN
