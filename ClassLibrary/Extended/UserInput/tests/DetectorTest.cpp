#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

namespace {

constexpr float kDetectorDt = 0.033333335f;

// Runs one frame per input: the working layer holds exactly the input's keys, the
// extension runs, and the watched keys are read back ('1' on, '0' off).
std::string RunFrames(TLUID::UserInputExtension& extension, Device& device, Traits& traits, Mapper* mapper,
                const std::vector<std::vector<tl_int32>>& inputs, const std::vector<tl_int32>& watch,
                float dt = kDetectorDt) {
  std::string out;
  for (const std::vector<tl_int32>& keys : inputs) {
    device.ClearWorkingState();
    for (tl_int32 k : keys) device.GetWorking().bits.Set(k);
    extension.ApplyWithMapping(&device, mapper, &traits, dt);
    if (!out.empty()) out += ' ';
    for (tl_int32 k : watch) out += device.GetWorking().GetBit(k) ? '1' : '0';
  }
  return out;
}

// One key, held ('1') or not ('0') per frame.
std::vector<std::vector<tl_int32>> Held(tl_int32 key, const std::string& pattern) {
  std::vector<std::vector<tl_int32>> frames;
  for (char c : pattern) frames.push_back(c == '1' ? std::vector<tl_int32>{key} : std::vector<tl_int32>{});
  return frames;
}

std::string Spaced(const std::string& bits) {
  std::string out;
  for (char c : bits) {
    if (!out.empty()) out += ' ';
    out += c;
  }
  return out;
}

}  // namespace

TEST(PressDetector, PulsesOnTheConfiguredEdgesAndNeverInTheFirstFrameAfterReset) {
  struct Case {
    tl_int32 flags;
    const char* held;
    const char* expected;
  } cases[] = {
      {1, "1110011", "0000010"},  // first frame only records; then the press
      {1, "0110", "0100"},
      {2, "0110", "0001"},
      {3, "01101", "01011"},
      {0, "0110", "0110"},  // flags 0: the key passes untouched
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    auto* setting = traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false);
    setting->SetPress(7, (c.flags & 1) != 0);
    if (c.flags & 2) {
      // Bit 1 has no setter of its own: the entry is written whole.
      const_cast<TLUID::PressDetectorSettingInfo&>(setting->GetEntries()[0]).flags = c.flags;
    }
    TLUI::TLUserInputPressDetector detector(Heap());
    EXPECT_EQ(Spaced(c.expected), RunFrames(detector, device, traits, nullptr, Held(7, c.held), {7}))
        << "flags " << c.flags << " held " << c.held;
  }
  // After a reset the first frame pulses again never.
  ScriptedDevice device;
  Traits traits(Heap());
  traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->SetPress(7, true);
  TLUI::TLUserInputPressDetector detector(Heap());
  EXPECT_EQ("0 1", RunFrames(detector, device, traits, nullptr, Held(7, "01"), {7}));
  detector.Reset();
  EXPECT_EQ("0", RunFrames(detector, device, traits, nullptr, Held(7, "1"), {7}));
  // SetPress off clears bit 0 of the same entry.
  traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->SetPress(7, false);
  EXPECT_EQ(1, traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->Count());
  EXPECT_EQ("0 1", RunFrames(detector, device, traits, nullptr, Held(7, "01"), {7}));
}

TEST(RepeatDetector, PulsesAtTheFirstDelayAndThenEveryInterval) {
  ScriptedDevice device;
  Traits traits(Heap());
  traits.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->SetRepeat(9, 0.06666667f, 0.20000002f);
  TLUI::TLUserInputRepeatDetector detector(Heap());
  // Held for 20 frames: on in frames 1, 8, 11, 14, 17, 20; then released and pressed again.
  EXPECT_EQ(Spaced("10000001001001001001" "0" "1"),
            RunFrames(detector, device, traits, nullptr, Held(9, std::string(20, '1') + "01"), {9}));
  // An interval of 0 leaves the key as it is.
  traits.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->SetRepeat(9, 0.0f, 0.2f);
  EXPECT_EQ(1, traits.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->Count());
  EXPECT_EQ("1 1 1", RunFrames(detector, device, traits, nullptr, Held(9, "111"), {9}));
}

TEST(HoldDetector, TurnsOnOnceTheHoldTimeIsReached) {
  ScriptedDevice device;
  Traits traits(Heap());
  traits.GetSetting<TLUI::TLUserInputHoldDetectorSetting>(false)->SetHold(4, 1.0f);
  TLUI::TLUserInputHoldDetector detector(Heap());
  // The timer runs 0.001, 0.0343, ...: on from frame 31 while held, off after release.
  EXPECT_EQ(Spaced(std::string(30, '0') + "111" + "0" + "0"),
            RunFrames(detector, device, traits, nullptr, Held(4, std::string(33, '1') + "01"), {4}));
  // holdSeconds 0: the entry is ignored.
  traits.GetSetting<TLUI::TLUserInputHoldDetectorSetting>(false)->SetHold(4, 0.0f);
  EXPECT_EQ("1 0 1", RunFrames(detector, device, traits, nullptr, Held(4, "101"), {4}));
}

TEST(Suppressor, PairsBlockEachOtherAndChordsMakeAKey) {
  const tl_int32 a = 10, b = 11;
  struct Case {
    const char* name;
    bool oneWay;
    std::vector<std::vector<tl_int32>> inputs;
    const char* expected;  // a and b per frame
  } cases[] = {
      // b first and held, then a: a stays off while b is down and one frame more.
      {"b first", false, {{b}, {a, b}, {a, b}, {a}, {a}}, "01 01 01 00 10"},
      // Both in the same frame: a's rule is listed first, so b is off while a is down.
      {"same frame", false, {{a, b}, {a, b}, {b}, {b}}, "10 10 00 01"},
      // One way: a pressed while b is down is cancelled too, and b is still blocked.
      {"one way", true, {{b}, {a, b}, {a, b}, {a}}, "01 00 00 10"},
      // a first: b is blocked, and a is cancelled while b is still held from that.
      {"one way, a first", true, {{a}, {a, b}, {b}, {b}}, "10 00 00 01"},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    traits.GetSetting<TLUI::TLUserInputSuppressorSetting>(false)->AddSuppression(a, b, c.oneWay);
    TLUI::TLUserInputSuppressor suppressor(Heap());
    EXPECT_EQ(c.expected, RunFrames(suppressor, device, traits, nullptr, c.inputs, {a, b})) << c.name;
  }
  // AddSuppression without oneWay writes both rules; a second call replaces them.
  Traits traits(Heap());
  auto* setting = traits.GetSetting<TLUI::TLUserInputSuppressorSetting>(false);
  setting->AddSuppression(a, b, false);
  setting->AddSuppression(a, b, false);
  ASSERT_EQ(2, setting->Count());
  EXPECT_EQ(b, setting->GetEntries()[0].target);
  EXPECT_EQ(a, setting->GetEntries()[1].target);

  // A chord: key 20 while 10 and 11 are both on, after the suppression rules ran.
  ScriptedDevice device;
  Traits chordTraits(Heap());
  auto* chord = chordTraits.GetSetting<TLUI::TLUserInputSuppressorSetting>(false);
  chord->SetRule(TLUID::SuppressorSettingInfo{10, 11, -1, 20, 0, 0});
  TLUI::TLUserInputSuppressor suppressor(Heap());
  EXPECT_EQ("0 0 1 0", RunFrames(suppressor, device, chordTraits, nullptr, {{10}, {11}, {10, 11}, {}}, {20}));
  chord->AddSuppression(12, 11, true);  // 12 blocks 11 before the chord is tested
  EXPECT_EQ("1 0 0", RunFrames(suppressor, device, chordTraits, nullptr, {{10, 11}, {10, 11, 12}, {10, 11}}, {20}));
  // Reset forgets the keys suppressed in the last frame.
  RunFrames(suppressor, device, chordTraits, nullptr, {{11, 12}}, {});
  suppressor.Reset();
  EXPECT_EQ("1", RunFrames(suppressor, device, chordTraits, nullptr, {{11}}, {11}));
}

TEST(FillipDetector, AFlickWithinMaxSecondsSetsItsKeyOnce) {
  // Virtual key 30: the stick to the right. Neutral box 0.2 around the centre.
  struct Case {
    const char* name;
    std::vector<float> xs;  // the stick's x per frame (y stays 0)
    const char* expected;
  } cases[] = {
      {"quick flick", {0.0f, 0.9f, 0.9f, 0.0f, 0.0f}, "0 0 0 1 0"},
      {"slow flick", {0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.0f}, "0 0 0 0 0 0 0 0 0"},
      {"between only", {0.0f, 0.3f, 0.3f, 0.0f}, "0 0 0 0"},
      {"no neutral first", {0.9f, 0.0f, 0.9f, 0.0f}, "0 0 0 1"},
      // After a slow one, the next flick needs the neutral box first.
      {"slow then quick", {0.0f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.0f, 0.9f, 0.0f},
       "0 0 0 0 0 0 0 0 0 0 0 1"},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    Mapper mapper(Heap());
    mapper.AddAA2D(30, TLUID::kPadX, TLUID::kPadY, 0.5f, 1.0f, -0.5f, 0.5f);
    mapper.AddAA2D(31, TLUID::kPadX, TLUID::kPadY, -1.0f, -0.5f, -0.5f, 0.5f);  // no entry: passed over
    Traits traits(Heap());
    traits.GetSetting<TLUI::TLUserInputFillipDetectorSetting>(false)->SetFillip(30, -0.2f, 0.2f, -0.2f, 0.2f,
                                                                                 0.2f);
    TLUI::TLUserInputFillipDetector detector(Heap());
    std::string out;
    for (float x : c.xs) {
      device.SetAnalog(TLUID::kPadX, x);
      device.ClearWorkingState();
      device.GetWorking().bits.Set(30);  // what the plain converter gave: never followed
      device.GetWorking().bits.Set(31);
      detector.ApplyWithMapping(&device, &mapper, &traits, kDetectorDt);
      if (!out.empty()) out += ' ';
      out += device.GetWorking().GetBit(30) ? '1' : '0';
      EXPECT_TRUE(device.GetWorking().GetBit(31));
    }
    EXPECT_EQ(c.expected, out) << c.name;
  }
  // Without a mapper nothing happens.
  ScriptedDevice device;
  Traits traits(Heap());
  TLUI::TLUserInputFillipDetector detector(Heap());
  device.GetWorking().bits.Set(30);
  detector.ApplyWithMapping(&device, nullptr, &traits, kDetectorDt);
  EXPECT_TRUE(device.GetWorking().GetBit(30));
}

TEST(FillipDetector, ResetReturnsEveryStateToIdle) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  mapper.AddAA2D(30, TLUID::kPadX, TLUID::kPadY, 0.5f, 1.0f, -0.5f, 0.5f);
  Traits traits(Heap());
  traits.GetSetting<TLUI::TLUserInputFillipDetectorSetting>(false)->SetFillip(30, -0.2f, 0.2f, -0.2f, 0.2f, 0.2f);
  TLUI::TLUserInputFillipDetector detector(Heap());
  for (float x : {0.0f, 0.9f}) {
    device.SetAnalog(TLUID::kPadX, x);
    detector.ApplyWithMapping(&device, &mapper, &traits, kDetectorDt);
  }
  ASSERT_EQ(1u, detector.GetStates().size());
  EXPECT_GE(detector.GetStates()[0].directionTimer, 0.0f);
  detector.Reset();
  ASSERT_EQ(1u, detector.GetStates().size());
  EXPECT_EQ(-1.0f, detector.GetStates()[0].flickTimer);
  EXPECT_EQ(-1.0f, detector.GetStates()[0].directionTimer);
  // Back in neutral after the reset: no flick.
  device.SetAnalog(TLUID::kPadX, 0.0f);
  device.ClearWorkingState();
  detector.ApplyWithMapping(&device, &mapper, &traits, kDetectorDt);
  EXPECT_FALSE(device.GetWorking().GetBit(30));
}

TEST(Detectors, KeysOutsideTheVirtualRangeAreNotProcessed) {
  ScriptedDevice device;
  Traits traits(Heap());
  traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->SetPress(256, true);
  traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->SetPress(-1, true);
  traits.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->SetRepeat(1000, 0.1f, 0.1f);
  traits.GetSetting<TLUI::TLUserInputHoldDetectorSetting>(false)->SetHold(-5, 1.0f);
  traits.GetSetting<TLUI::TLUserInputSuppressorSetting>(false)->AddSuppression(300, 3, false);
  TLUI::TLUserInputPressDetector press(Heap());
  TLUI::TLUserInputRepeatDetector repeat(Heap());
  TLUI::TLUserInputHoldDetector hold(Heap());
  TLUI::TLUserInputSuppressor suppressor(Heap());
  for (TLUID::UserInputExtension* e : std::vector<TLUID::UserInputExtension*>{&press, &repeat, &hold, &suppressor}) {
    EXPECT_EQ("1 1", RunFrames(*e, device, traits, nullptr, Held(3, "11"), {3}));
  }
}
