/*
 * Checks the console-style options and the PC options, including key bindings and their conflicts.
 * The first block is 16 bytes whose defaults may be overridden by system properties, each limited
 * to its range. The PC block is tied to a settings object: building or reading it loads values
 * from there, and writing it also stores them there. A fake settings object keeps the defaults,
 * the current values and the saved file apart, so the tests can see which of them a value came
 * from.
 */
#include <gtest/gtest.h>

#include <map>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using NS_ZARN::KeyBinding;
using NS_ZARN::OptionData;
using NS_ZARN::PcOptionData;

// The settings file's 51 keys in memory: defaults, current values and the writes.
class FakeSettings : public NS_ZARN::PcOptionSettings {
 public:
  FakeSettings() {
    for (int k = 0; k < 51; ++k) defaults[k] = current[k] = 0;
  }
  // Copies just the keys the file holds, so current values survive while nothing has been saved.
  void Reload() override {
    ++reloads;
    for (const auto& [k, v] : file) current[k] = v;
  }
  tl_int32 GetValue(tl_int32 key, bool wantDefault) const override {
    if (key < 0 || key >= 51) return 0;
    return wantDefault ? defaults[key] : current[key];
  }
  void SetValue(tl_int32 key, tl_int32 value) override {
    if (key >= 0 && key < 51) current[key] = value;
  }
  // Counts the attempt before checking whether writing is possible, so saves includes the refused
  // ones. A refusal leaves the file as it was.
  bool Save() override {
    ++saves;
    if (!writable) return false;
    for (int k = 0; k < 51; ++k) file[k] = current[k];
    return true;
  }
  tl_int32 defaults[51];
  tl_int32 current[51];
  std::map<int, tl_int32> file;
  int reloads = 0;
  int saves = 0;
  bool writable = true;
};

TEST(OptionData, DefaultsAndPropertyOverrides) {
  OptionData o;
  o.SetDefaults(nullptr);
  const tl_uint8 expected[16] = {5, 10, 5, 2, 7, 7, 7, 1, 1, 1, 1, 1, 1, 1, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(expected[i], o.bytes[i]) << i;

  // Values outside an option's range are brought to the nearest limit: 5 becomes 2, -3 becomes 0
  // and 99 becomes 10.
  const struct {
    const tl_wchar* key;
    const tl_wchar* value;
    int index;
    int stored;
  } cases[] = {
      {u"Game.Option.Disp.Blood", u"5", OptionData::kBloodLevel, 2},
      {u"Game.Option.Disp.Blood", u"-3", OptionData::kBloodLevel, 0},
      {u"Game.Option.Control.RotSpeed", u"99", OptionData::kCameraSpeed, 10},
      {u"Game.Option.Control.RotUD", u"7", OptionData::kCameraAxisInverse, 1},
      {u"Game.Option.Control.RotLR", u"0", OptionData::kCameraAxisSide, 0},
      {u"Game.Option.Sound.SoundType", u"1", OptionData::kSoundType, 1},
      {u"Game.Option.Sound.VoiceVol", u"4", OptionData::kVoiceVolume, 4},
  };
  for (const auto& c : cases) {
    // Each case has its own property set, so an earlier override cannot affect a later one.
    TLSystemProperties props(TLGetSystemHeap());
    props.Set(c.key, c.value);
    OptionData p;
    p.SetDefaults(&props);
    EXPECT_EQ(c.stored, p.bytes[c.index]) << c.index;
  }
  OptionData damaged;
  // 200 is used as a damaged value for every byte, and each must come down to its own maximum if
  // that is lower.
  for (auto& b : damaged.bytes) b = 200;
  damaged.ClampAll();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(std::min<int>(200, OptionData::MaxOf(i)), damaged.bytes[i]) << i;
}

TEST(PcOptionData, SettingsWordsAndOptions) {
  KeyBinding b{0, 0, 0};
  b.virtualKey = 0x41;
  // The two top bits are not part of the word. The low six are rearranged rather than copied: 0x21
  // appears as 0x06 above the key code.
  b.modifiers = 0xC0 | 0x21;
  EXPECT_EQ(0x00060041u, NS_ZARN::KeyBindingToWord(b));
  KeyBinding back{0, 0, 0};
  // Bit 7 is set beforehand to show that loading a word replaces the six low modifier bits and
  // keeps the top two.
  back.modifiers = 0x80;
  NS_ZARN::KeyBindingFromWord(back, 0xFFC60041u);  // bits above 21 dropped
  EXPECT_EQ(0x41, back.virtualKey);
  EXPECT_EQ(0x80 | 0x21, back.modifiers);
  EXPECT_EQ(0x00060041u, NS_ZARN::KeyBindingToWord(back));

  PcOptionData o;
  // The value comes first and the option number second. Values are limited on the way in, so 5
  // becomes 1 for the camera blur and 1 << 30 becomes 16384 for the height.
  o.SetOption(1, 12);
  EXPECT_EQ(1, o.windowed);
  o.SetOption(1280, 3);
  EXPECT_EQ(1280, o.GetOption(3));
  o.SetOption(5, 10);
  EXPECT_EQ(1, o.cameraBlur);
  o.SetOption(1 << 30, 4);
  EXPECT_EQ(16384, o.windowedHeight);
  tl_int32 first = 0, count = 0;
  EXPECT_TRUE(PcOptionData::GetGroup(5, first, count));
  EXPECT_EQ(28, first);
  EXPECT_EQ(10, count);
  EXPECT_FALSE(PcOptionData::GetGroup(6, first, count));
  // The arguments are word, group and position in the group. Group 2 starts at binding 13, so
  // position 1 is binding 14.
  o.SetBinding(0x00060041u, 2, 1);
  EXPECT_EQ(0x41, o.bindings[14].virtualKey);
  EXPECT_EQ(0x00060041u, o.GetBinding(2, 1));
  o.SetBinding(0x42, 6, 0);  // no such group
  EXPECT_EQ(0u, o.GetBinding(6, 0));
}

TEST(PcOptionData, ConflictsFollowTheTwoSets) {
  const struct {
    int a, b;
    tl_uint8 modA, modB;
    bool conflict;
  } cases[] = {
      {13, 14, 1, 1, true},    // two equipment bindings
      {13, 28, 1, 1, false},   // equipment and menu control
      {13, 14, 1, 2, false},   // modifiers differ
      {0, 30, 0, 0, true},     // move and menu control
      {28, 37, 0, 0, true},    // two menu-control bindings
      {25, 36, 0x40, 0x00, false},  // menu display and menu control, top bits ignored anyway
      {2, 9, 0x40, 0x00, true},     // move and camera; only the six low bits compare
  };
  for (const auto& c : cases) {
    PcOptionData o;
    // Every binding first gets a key code of its own, so the pair set below is the sole possible
    // conflict.
    for (int k = 0; k < PcOptionData::kBindings; ++k) o.bindings[k].virtualKey = static_cast<tl_uint16>(0x100 + k);
    o.bindings[c.a] = {0x41, c.modA, 0};
    o.bindings[c.b] = {0x41, c.modB, 0};
    tl_uint64 bits = 0;
    // CheckConflicts returns true when there is no conflict. Otherwise both partners are marked:
    // bindings 13 and 14 give 0x6000.
    EXPECT_EQ(!c.conflict, o.CheckConflicts(bits)) << c.a << " " << c.b;
    EXPECT_EQ(c.conflict ? (tl_uint64{1} << c.a) | (tl_uint64{1} << c.b) : 0u, bits) << c.a << " " << c.b;
  }
  tl_uint64 out = 0;
  tl_int32 n = 0;
  // The group's bits are shifted down to start at 0, so binding 14 becomes bit 1 of group 2, which
  // has four bindings. An unknown group leaves the count untouched.
  PcOptionData::CopyGroupBits(2, tl_uint64{1} << 14, out, n);
  EXPECT_EQ(4, n);
  EXPECT_EQ(2u, out);
  PcOptionData::CopyGroupBits(7, ~tl_uint64{0}, out, n);
  EXPECT_EQ(4, n);
}

TEST(PcOptionData, TheSettingsFileIsTheAuthority) {
  FakeSettings settings;
  // Keys from 13 on hold the bindings, so key 13 is binding 0 and key 14 is binding 1.
  settings.defaults[0] = 1;
  settings.defaults[3] = 1280;
  settings.defaults[13] = 0x57;
  PcOptionData o(&settings);
  EXPECT_EQ(1, o.windowed);
  EXPECT_EQ(1280, o.windowedWidth);
  EXPECT_EQ(0x57, o.bindings[0].virtualKey);
  NS_ZARN::KeyBindingFromWord(o.bindings[1], 0x00060041u);
  o.reserved[3] = 9;
  gamedatatest::MemoryOut out;
  ASSERT_TRUE(o.Write(out));
  EXPECT_EQ(178u, out.bytes.size());
  EXPECT_EQ(0, o.reserved[3]);  // zeroed by the store that follows the write
  EXPECT_EQ(1, settings.saves);
  EXPECT_EQ(0x00060041, settings.file[14]);
  // A profile entry whose key area differs loads the settings file's bindings.
  std::vector<std::uint8_t> bytes = out.bytes;
  // The key area starts at byte 18 with 4 bytes per binding, so this alters the key of binding 1.
  // The value read back is still the 0x41 from the settings.
  bytes[18 + 4] = 0x99;
  PcOptionData read(&settings);
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(read.Read(in, 58));
  EXPECT_EQ(0x41, read.bindings[1].virtualKey);
  // Out-of-range file values stay within range.
  settings.file[3] = -5;
  settings.file[9] = 1 << 30;
  settings.file[10] = 77;
  gamedatatest::MemoryIn shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 100));
  // The stream is too short and Read fails, yet the settings values are loaded and limited: -5 to
  // 0, 1 << 30 to 1000 and 77 to 1.
  EXPECT_FALSE(read.Read(shortIn, 58));
  EXPECT_EQ(0, read.windowedWidth);
  EXPECT_EQ(1000, read.fullScreenRefreshRate);
  EXPECT_EQ(1, read.cameraBlur);
  // A failed file write keeps the values in memory and still reports the stream.
  settings.writable = false;
  read.windowedWidth = 800;
  gamedatatest::MemoryOut again;
  EXPECT_TRUE(read.Write(again));
  EXPECT_EQ(800, read.windowedWidth);
  gamedatatest::MemoryOut shortOut(10);
  EXPECT_FALSE(read.Write(shortOut));
  // One save was made by the first block and two by this one. Both the refused save and the write
  // to the 10-byte stream count.
  EXPECT_EQ(3, settings.saves);
}

}  // namespace
