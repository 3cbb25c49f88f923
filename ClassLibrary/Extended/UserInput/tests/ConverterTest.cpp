/*
 * Checks the analog modifiers and the rule converters in two ways. Some tests set inputs by hand,
 * call the extension directly and read back the layer it wrote; others attach a mapper and traits,
 * script input and read the published layer after a whole Update. The physical modifier changes
 * the device's raw analog in place, while the virtual modifier and the converters work on the
 * working layer. Tables of cases build a fresh device per row; tables of steps keep one device,
 * since there each row depends on what came before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

namespace {
constexpr float kConverterDt = 0.033333335f;
}

// With rescaling, what lies beyond the dead zone is stretched over the full range: 0.6 with a dead
// zone of 0.2 gives (0.6 - 0.2) / (1 - 0.2) = 0.5. Without it the value passes at its own size, so
// 0.6 stays 0.6, and a scale of 2 makes it 1.2 before the limit cuts it to 1. The sign is kept
// throughout.
TEST(PhysicalAnalogModifier, ShapesRawAnalogsWithoutPartner) {
  struct Case {
    float deadZone, scale, limit;
    bool rescale;
    float in, out;
  } cases[] = {
      {0.2f, 1.0f, 1.0f, true, 0.1f, 0.0f},
      {0.2f, 1.0f, 1.0f, true, -0.1f, 0.0f},
      {0.2f, 1.0f, 1.0f, true, 0.6f, 0.5f},
      {0.2f, 1.0f, 1.0f, true, -0.6f, -0.5f},
      {0.2f, 1.0f, 1.0f, true, -1.0f, -1.0f},
      {0.2f, 1.0f, 1.0f, true, 0.2f, 0.0f},  // at the dead zone: rescaled to 0
      {0.2f, 1.0f, 1.0f, false, 0.6f, 0.6f},
      {0.2f, 2.0f, 1.0f, false, 0.6f, 1.0f},   // scaled, then limited
      {0.2f, 2.0f, 0.5f, false, -0.6f, -0.5f},
      {0.2f, 1.0f, 0.0f, false, 0.9f, 0.0f},   // limit 0 yields 0
      {0.2f, 1.0f, 0.0f, true, -0.9f, 0.0f},
      // A dead zone of 1.0 leaves nothing to rescale: full deflection keeps its side
      // and the centre stays 0.
      {1.0f, 1.0f, 1.0f, true, 1.0f, 1.0f},
      {1.0f, 1.0f, 1.0f, true, -1.0f, -1.0f},
      {1.0f, 1.0f, 1.0f, true, 0.0f, 0.0f},
      {1.0f, 1.0f, 1.0f, true, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    traits.SetPhysicalAnalogModifierSingle(TLUID::kPadX, c.deadZone, c.scale, c.limit, c.rescale);
    TLUI::TLUserInputPhysicalAnalogModifier modifier(Heap());
    device.SetAnalog(TLUID::kPadX, c.in);
    modifier.ApplyWithMapping(&device, nullptr, &traits, kConverterDt);
    EXPECT_FLOAT_EQ(c.out, device.GetAnalog(TLUID::kPadX))
        << "dead zone " << c.deadZone << " rescale " << c.rescale << " in " << c.in;
  }
}

// X stays at 0.2, inside its own dead zone of 0.3, so the partner alone decides. A partner at
// exactly 0.3 or -0.3 still counts as inside and X becomes 0; at -0.31 it is outside and X keeps
// its 0.2.
TEST(PhysicalAnalogModifier, PartnerTestZeroesOnlyWhenBothAreInsideTheirDeadZones) {
  struct Case {
    float partner, out;
  } cases[] = {{0.5f, 0.2f}, {0.3f, 0.0f}, {-0.3f, 0.0f}, {-0.31f, 0.2f}};
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    traits.SetPhysicalAnalogModifier(TLUID::kPadX, 0.3f, TLUID::kPadY, 0.3f, 1.0f, 1.0f, true);
    TLUI::TLUserInputPhysicalAnalogModifier modifier(Heap());
    device.SetAnalog(TLUID::kPadX, 0.2f);
    device.SetAnalog(TLUID::kPadY, c.partner);
    modifier.ApplyWithMapping(&device, nullptr, &traits, kConverterDt);
    EXPECT_FLOAT_EQ(c.out, device.GetAnalog(TLUID::kPadX)) << c.partner;  // no rescaling with a partner
  }
}

// The offset works on the magnitude and moves the edge of the dead zone to 0, then the scale,
// about 1 / 0.63, brings full deflection back to 1. For 0.685 that is 0.685 - 0.37 = 0.315, times
// 1.5873016, about 0.5; -0.685 mirrors it.
TEST(VirtualAnalogModifier, DeadZoneOffsetAndScaleOfTheGameSticks) {
  struct Case {
    float in, out;
  } cases[] = {{0.3f, 0.0f}, {0.37f, 0.0f}, {0.685f, 0.5f}, {1.0f, 1.0f}, {-0.685f, -0.5f}, {-0.3f, 0.0f}};
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    traits.SetVirtualAnalogThreshold(3, 0.37f);
    traits.SetVirtualAnalogOffset(3, -0.37f);
    traits.SetVirtualAnalogScale(3, 1.5873016f);
    traits.SetVirtualAnalogLimit(3, 1.0f);
    TLUI::TLUserInputVirtualAnalogModifier modifier(Heap());
    device.ClearWorkingState();
    device.SetWorkingAnalog(3, c.in);
    modifier.ApplyWithMapping(&device, nullptr, &traits, kConverterDt);
    // The scale is a rounded reciprocal, so the result is compared with a tolerance.
    EXPECT_NEAR(c.out, device.GetWorking().GetAnalog(3), 1e-6f) << c.in;
  }
}

// The offset follows the sign of the input: (0.5 + 0.25) * 4 = 3, and -0.5 gives -3. A centred
// input must stay 0, or the offset alone would yield 0.25 * 4 = 1 with the stick at rest. No limit
// is set here and 3 comes through whole, unlike in the physical modifier, where a limit of 0
// yields 0.
TEST(VirtualAnalogModifier, APositiveOffsetPushesAwayFromZeroAndLimitZeroDoesNotClamp) {
  ScriptedDevice device;
  Traits traits(Heap());
  traits.SetVirtualAnalogOffset(0, 0.25f);
  traits.SetVirtualAnalogScale(0, 4.0f);
  TLUI::TLUserInputVirtualAnalogModifier modifier(Heap());
  const float in[] = {0.5f, -0.5f, 0.0f};
  const float out[] = {3.0f, -3.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    device.ClearWorkingState();
    device.SetWorkingAnalog(0, in[i]);
    modifier.ApplyWithMapping(&device, nullptr, &traits, kConverterDt);
    EXPECT_FLOAT_EQ(out[i], device.GetWorking().GetAnalog(0)) << in[i];
  }
}

TEST(DirectConverter, ALatchedRuleWithAnExcludedShiftKeepsItsDecisionWhileTheKeyIsDown) {
  const tl_int32 key = 60, shift = TLUID::kModifierKeyCodes[0];
  struct Step {
    bool key, shift;
  };
  // key alone fires; Shift added keeps it; released; pressed with Shift held does not
  // fire, and releasing Shift while the key stays down still does not; a new press fires.
  const Step steps[] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {1, 0}};
  // The two strings differ in the second and sixth frames. When Shift joins a held key, the
  // latched rule stays on and the plain one drops. When Shift is let go with the key still down,
  // the plain rule fires, but the latched one keeps the refusal it made at the press.
  const char* latched = "11000001";
  const char* plain = "10000101";
  for (int latch = 1; latch >= 0; --latch) {
    ScriptedDevice device;
    Mapper mapper(Heap());
    Traits traits(Heap());
    mapper.AddD2D(5, key, 0, TLUID::kModifierLeftShift, latch);
    device.SetMapper(&mapper);
    device.SetTraits(&traits);
    std::string seen;
    for (const Step& s : steps) {
      device.Script({Keys({{key, s.key}, {shift, s.shift}})});
      ASSERT_TRUE(device.Update(kConverterDt));
      seen += device.GetPublished().GetBit(5) ? '1' : '0';
    }
    EXPECT_EQ(latch ? latched : plain, seen);
  }
}

// Latching does not shield a rule from losing a modifier it requires. In the last frame Shift is
// back but the key was never released, so the rule stays off: firing again takes a new press.
TEST(DirectConverter, ALatchedRuleDropsOutWhenARequiredModifierIsReleased) {
  const tl_int32 key = 60, shift = TLUID::kModifierKeyCodes[0];
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(5, key, TLUID::kModifierLeftShift, 0, TLUID::kMappingLatch);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  std::string seen;
  const bool shiftHeld[] = {true, true, false, true};
  for (bool s : shiftHeld) {
    device.Script({Keys({{key, true}, {shift, s}})});
    ASSERT_TRUE(device.Update(kConverterDt));
    seen += device.GetPublished().GetBit(5) ? '1' : '0';
  }
  EXPECT_EQ("1100", seen);
}

// Both sources carry a non-zero value, so availability is what separates them: 0.8 on the
// unavailable axis leaves its target at 0, while 0.4 arrives unchanged.
TEST(DirectConverter, AnalogToAnalogNeedsAnAvailableNonZeroSource) {
  ScriptedDevice device(ScriptedDevice::kPad);
  device.unavailableAnalog = TLUID::kPadZ;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddA2A(0, TLUID::kPadZ);
  mapper.AddA2A(1, TLUID::kPadX);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  device.Script({Analogs({{TLUID::kPadZ, 0.8f}, {TLUID::kPadX, 0.4f}})});
  ASSERT_TRUE(device.Update(kConverterDt));
  EXPECT_EQ(0.0f, device.GetPublished().GetAnalog(0));
  EXPECT_EQ(0.4f, device.GetPublished().GetAnalog(1));
}

TEST(ADConverter, RangesIncludeTheirBounds) {
  Mapper mapper(Heap());
  mapper.AddA2D(14, TLUID::kPadLeftTrigger, 0.5f, 1.0f);
  mapper.AddAA2D(15, TLUID::kPadX, TLUID::kPadY, 0.5f, 1.0f, -0.5f, 0.5f);
  // The bounds are read back from the stored rules, so the cases below sit exactly on the values
  // the converter compares with, or one float step beyond them.
  const TLUID::A2DMappingContext* a2d = mapper.GetA2DList()[0];
  const TLUID::AA2DMappingContext* aa2d = mapper.GetAA2DList()[0];
  struct Case {
    float trigger, x, y;
    bool a, b;
  } cases[] = {
      {a2d->GetLow(), aa2d->GetLowOf(0), aa2d->GetLowOf(1), true, true},
      {a2d->GetHigh(), aa2d->GetHighOf(0), aa2d->GetHighOf(1), true, true},
      {std::nextafter(a2d->GetLow(), 0.0f), std::nextafter(aa2d->GetLowOf(0), 0.0f), 0.0f, false, false},
      {std::nextafter(a2d->GetHigh(), 2.0f), 0.75f, std::nextafter(aa2d->GetHighOf(1), 2.0f), false, false},
      {0.5f, 1.0f, 0.0f, true, true},
  };
  // In the third row only x is out of range and in the fourth only y, so one axis outside is
  // enough to keep a two-axis rule from firing.
  for (const Case& c : cases) {
    ScriptedDevice device;
    Traits traits(Heap());
    TLUI::TLUserInputADConverter converter(Heap());
    device.SetAnalog(TLUID::kPadLeftTrigger, c.trigger);
    device.SetAnalog(TLUID::kPadX, c.x);
    device.SetAnalog(TLUID::kPadY, c.y);
    device.ClearWorkingState();
    converter.ApplyWithMapping(&device, &mapper, &traits, kConverterDt);
    EXPECT_EQ(c.a, device.GetWorking().GetBit(14)) << c.trigger;
    EXPECT_EQ(c.b, device.GetWorking().GetBit(15)) << c.x << ", " << c.y;
  }
  // A range containing 0 fires for a centred axis; no mapper, nothing.
  Mapper centred(Heap());
  centred.AddA2D(16, TLUID::kPadRx, -0.2f, 0.2f);
  ScriptedDevice device;
  Traits traits(Heap());
  TLUI::TLUserInputADConverter converter(Heap());
  converter.ApplyWithMapping(&device, &centred, &traits, kConverterDt);
  EXPECT_TRUE(device.GetWorking().GetBit(16));
  // The call above set bit 16; without clearing it, the check for the missing mapper would see
  // that old bit.
  device.ClearWorkingState();
  converter.ApplyWithMapping(&device, nullptr, &traits, kConverterDt);
  EXPECT_FALSE(device.GetWorking().GetBit(16));
}

// Rules with the same target add up, so opposite keys cancel: 1.0 + -1.0 = 0. Releasing one of
// them leaves the other's value.
TEST(DAConverter, RulesContributeTheirValuesWhileTheirKeysAreDown) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2A(2, 60, 1.0f, 0, 0, 0);
  mapper.AddD2A(2, 61, -1.0f, 0, 0, 0);
  mapper.AddD2A(3, 62, 0.5f, TLUID::kModifierLeftControl, 0, 0);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  // A step lists only the keys that change; the others stay as they were. Key 60 is therefore
  // still down in the second step, and key 62, pressed in the fourth, starts to count in the fifth
  // once Control joins it.
  struct Step {
    std::vector<std::pair<tl_int32, bool>> keys;
    float a2, a3;
  } steps[] = {
      {{{60, true}}, 1.0f, 0.0f},
      {{{61, true}}, 0.0f, 0.0f},  // 1.0 and -1.0 give 0
      {{{60, false}}, -1.0f, 0.0f},
      {{{62, true}}, -1.0f, 0.0f},  // Control not held
      {{{TLUID::kModifierKeyCodes[1], true}}, -1.0f, 0.5f},
  };
  for (const Step& s : steps) {
    device.Script({Keys(s.keys)});
    ASSERT_TRUE(device.Update(kConverterDt));
    EXPECT_EQ(s.a2, device.GetPublished().GetAnalog(2));
    EXPECT_EQ(s.a3, device.GetPublished().GetAnalog(3));
  }
}

// No Update runs here, so what the published layer holds comes from the two direct calls, and the
// working layer must stay untouched by them.
TEST(Converters, PublishedFormsWorkOnThePublishedLayer) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(8, 60, 0, 0, 0);
  mapper.AddD2A(9, 60, 0.25f, 0, 0, 0);
  device.SetPressed(60, true);
  TLUI::TLUserInputDirectConverter direct(Heap());
  TLUI::TLUserInputDAConverter da(Heap());
  direct.ApplyPublishedWithMapping(&device, &mapper, &traits, kConverterDt);
  da.ApplyPublishedWithMapping(&device, &mapper, &traits, kConverterDt);
  EXPECT_TRUE(device.GetPublished().GetBit(8));
  EXPECT_EQ(0.25f, device.GetPublished().GetAnalog(9));
  EXPECT_FALSE(device.GetWorking().GetBit(8));
  // With the device's own mapper and traits.
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  // Clearing first means that bit 8 can only come from Apply, which takes the mapper and traits
  // from the device instead of as arguments.
  device.ClearWorkingState();
  direct.Apply(&device, kConverterDt);
  EXPECT_TRUE(device.GetWorking().GetBit(8));
}
