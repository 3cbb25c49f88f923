#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapperSlot.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputRecorder.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

namespace {

constexpr float kSlotDt = 0.033333335f;

std::vector<std::string> ExtensionNames(const TLUID::InputMapperSlot::Instance* instance, int entry) {
  std::vector<std::string> names;
  for (TLUID::UserInputExtension* e : instance->entries[entry]) names.push_back(e->GetRuntimeClass()->GetName());
  return names;
}

// A device whose slot 0 maps physical key 60 to virtual key 1.
struct SlotFixture {
  ScriptedDevice device;
  Mapper mapper{Heap()};
  Traits traits{Heap()};
  MapperSet set{Heap()};
  SlotFixture() {
    mapper.AddD2D(1, 60, 0, 0, 0);
    set.Add(&mapper, &traits, 0);
  }
  bool Step(bool down) {
    device.SetPressed(60, down);
    EXPECT_TRUE(device.Update(kSlotDt));
    return device.GetPublished().GetBit(1);
  }
};

}  // namespace

TEST(MapperSlot, PopTakesTheTopOrOnlyTheNamedTop) {
  SlotFixture f;
  MapperSet other(Heap());
  other.Add(&f.mapper, &f.traits, 0);
  TLUID::InputMapperSlot* slot = f.device.GetMapperSlot(0);
  f.device.PushMapperSet(0, &f.set, false);
  f.device.PushMapperSet(0, &other, false);
  ASSERT_EQ(2, slot->GetDepth());
  EXPECT_FALSE(f.device.PopMapperSet(0, &f.set));  // below the top
  EXPECT_EQ(2, slot->GetDepth());
  EXPECT_TRUE(f.device.PopMapperSet(0, nullptr));  // whatever is on top
  EXPECT_EQ(&f.set, slot->GetTop()->set);
  EXPECT_TRUE(f.device.PopMapperSet(0, &f.set));
  EXPECT_FALSE(f.device.PopMapperSet(0, nullptr));  // empty
  EXPECT_EQ(nullptr, slot->GetTop());
}

TEST(MapperSlot, OnlyTheTopSetRunsAndASuspendedSlotRunsNothing) {
  SlotFixture f;
  Mapper quiet(Heap());
  Traits traits(Heap());
  MapperSet cover(Heap());
  cover.Add(&quiet, &traits, 0);
  EXPECT_FALSE(f.Step(true));  // nothing pushed yet
  f.device.PushMapperSet(0, &f.set, false);
  EXPECT_TRUE(f.Step(true));
  f.device.PushMapperSet(0, &cover, false);
  EXPECT_FALSE(f.Step(true));
  f.device.PopMapperSet(0, &cover);
  EXPECT_TRUE(f.Step(true));

  f.device.SuspendMapperSlot(0, false);
  f.device.SuspendMapperSlot(0, false);
  f.device.ResumeMapperSlot(0);
  EXPECT_EQ(1, f.device.GetMapperSlot(0)->GetSuspendCount());
  EXPECT_FALSE(f.Step(true));
  f.device.ResumeMapperSlot(0);
  EXPECT_TRUE(f.Step(true));
  // A resume without a suspend: the count goes negative and the slot keeps running.
  f.device.ResumeMapperSlot(0);
  EXPECT_EQ(-1, f.device.GetMapperSlot(0)->GetSuspendCount());
  EXPECT_TRUE(f.Step(true));
  f.device.SuspendMapperSlot(0, false);
  EXPECT_TRUE(f.Step(true));
}

TEST(MapperSlot, AnInstanceHasOneExtensionPerSettingInSettingsOrderMadeByClass) {
  SlotFixture f;
  f.traits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(true);
  f.traits.GetSetting<TLUI::TLUserInputSuppressorSetting>(false);
  f.traits.GetSetting<TLUI::TLUserInputPlayerSetting>(false);
  Traits empty(Heap());
  Mapper other(Heap());
  f.set.Add(&other, nullptr, 0);  // an entry without traits yields no extensions
  f.device.PushMapperSet(2, &f.set, false);
  const TLUID::InputMapperSlot::Instance* top = f.device.GetMapperSlot(2)->GetTop();
  ASSERT_NE(nullptr, top);
  ASSERT_EQ(2, top->count);
  EXPECT_EQ((std::vector<std::string>{"TLUserInputPressDetector", "TLUserInputPhysicalAnalogModifier",
                                      "TLUserInputDirectConverter", "TLUserInputADConverter", "TLUserInputDAConverter",
                                      "TLUserInputVirtualAnalogModifier", "TLUserInputSuppressor",
                                      "TLUserInputPlayer"}),
            ExtensionNames(top, 0));
  EXPECT_TRUE(ExtensionNames(top, 1).empty());
  // Pushing the same set again builds new extension objects.
  f.device.PushMapperSet(2, &f.set, false);
  const TLUID::InputMapperSlot::Instance* second = f.device.GetMapperSlot(2)->GetTop();
  EXPECT_NE(top->entries[0][0], second->entries[0][0]);
}

TEST(MapperSlot, EntriesThatKeepTheirStateSurviveAPushAndTheOthersReset) {
  // Two entries map key 60 to virtual keys 1 and 2, each through a repeat detector;
  // only the first keeps its state.
  ScriptedDevice device;
  Mapper m1(Heap()), m2(Heap());
  Traits t1(Heap()), t2(Heap());
  m1.AddD2D(1, 60, 0, 0, 0);
  m2.AddD2D(2, 60, 0, 0, 0);
  t1.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->SetRepeat(1, 0.06666667f, 0.20000002f);
  t2.GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false)->SetRepeat(2, 0.06666667f, 0.20000002f);
  MapperSet set(Heap());
  set.Add(&m1, &t1, 1);
  set.Add(&m2, &t2, 0);
  MapperSet cover(Heap());
  device.PushMapperSet(0, &set, false);
  device.SetPressed(60, true);
  std::string keyed, reset;
  auto frame = [&] {
    ASSERT_TRUE(device.Update(kSlotDt));
    keyed += device.GetPublished().GetBit(1) ? '1' : '0';
    reset += device.GetPublished().GetBit(2) ? '1' : '0';
  };
  frame();
  frame();
  device.PushMapperSet(0, &cover, true);
  device.PopMapperSet(0, &cover);
  frame();
  EXPECT_EQ("100", keyed);
  EXPECT_EQ("101", reset);  // its timer was reset: a new first frame

  // A suspension with its reset flag does the same.
  device.SuspendMapperSlot(0, true);
  device.ResumeMapperSlot(0);
  frame();
  EXPECT_EQ("1000", keyed);
  EXPECT_EQ("1011", reset);
}

TEST(MapperSlot, ExtensionsAreCreatedByRegisteredNameWithTheHeap) {
  TLRF::TLRuntimeClass* detector = TLRF::TLRuntimeClass::FindByName("TLUserInputHoldDetector");
  ASSERT_NE(nullptr, detector);
  EXPECT_STREQ("UserInputExtension", detector->GetBaseClass()->GetName());
  TLRF::TLRuntimeConstructionContext context(Heap(), false);
  context.SetArgument(0, Heap());
  TLRF::TLObjectRef ref;
  detector->CreateInstance(ref, &context);
  ASSERT_FALSE(ref.IsEmpty());
  detector->DestroyInstance(ref, Heap());
  // Without the heap argument nothing is made.
  TLRF::TLRuntimeConstructionContext bare(Heap(), false);
  detector->CreateInstance(ref, &bare);
  EXPECT_TRUE(ref.IsEmpty());
  // Settings are registered but not constructible by name.
  TLRF::TLRuntimeClass* setting = TLRF::TLRuntimeClass::FindByName("TLUserInputHoldDetectorSetting");
  ASSERT_NE(nullptr, setting);
  EXPECT_STREQ("UserInputExtensionSetting", setting->GetBaseClass()->GetName());
  setting->CreateInstance(ref, &context);
  EXPECT_TRUE(ref.IsEmpty());
  const char* registered[] = {"TLUserInputRecord", "TLUserInputRecordImpl", "TLUserInputRecordEntry",
                              "TLUserInputDeviceOutputInterface", "TLUserInputPlayerSetting",
                              "TLUserInputFillipDetectorSetting", "TLUserInputRecorder", "TLUserInputPlayer"};
  for (const char* name : registered) EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName(name)) << name;
  EXPECT_STREQ("TLUserInputRecord", TLRF::TLRuntimeClass::FindByName("TLUserInputRecordImpl")->GetBaseClass()->GetName());
}
