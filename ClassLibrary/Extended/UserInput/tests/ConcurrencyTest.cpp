/*
 * Runs a device's frame update against a steady stream of slot, mapper and trait changes. Inside
 * the loop the only check is that the set just pushed can be popped again; the mapping results are
 * judged after the threads have joined, from one last frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapperSlot.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

// One thread runs frames while another pushes and pops sets and changes the mapper and
// traits under their locks, as the game does while a pad updates.
TEST(DeviceConcurrency, FramesAndSlotAndMapperChangesOnTwoThreads) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(1, 60, 0, 0, 0);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  Mapper slotMapper(Heap());
  Traits slotTraits(Heap());
  slotMapper.AddD2D(2, 60, 0, 0, 0);
  slotTraits.GetSetting<TLUI::TLUserInputPressDetectorSetting>(false)->SetPress(2, true);
  MapperSet set(Heap());
  set.Add(&slotMapper, &slotTraits, 0);
  device.SetPressed(60, true);

  constexpr int kRounds = 2000;
  std::thread frames([&] {
    for (int i = 0; i < kRounds; ++i) device.Update(0.033333335f);
  });
  for (int i = 0; i < kRounds; ++i) {
    device.PushMapperSet(0, &set, (i & 1) != 0);
    if (i % 3 == 0) device.SuspendMapperSlot(0, true);
    if (i % 3 == 0) device.ResumeMapperSlot(0);
    EXPECT_TRUE(device.PopMapperSet(0, &set));
    mapper.Lock();
    mapper.AddD2D(3 + i % 50, 61, 0, 0, 0);
    mapper.Unlock();
    traits.Lock();
    traits.SetVirtualAnalogScale(i % 128, 1.0f);
    traits.Unlock();
  }
  // The thread holds references to locals, so it must end before they go, and the checks below
  // need a device nobody else is updating.
  frames.join();
  ASSERT_TRUE(device.Update(0.033333335f));
  EXPECT_TRUE(device.GetPublished().GetBit(1));
  // Targets 3 to 52 make 50 distinct rules, each added 40 times in 2000 rounds, plus the first
  // rule: a repeat adds no entry.
  EXPECT_EQ(51u, mapper.GetD2DList().size());
  EXPECT_EQ(0, device.GetMapperSlot(0)->GetDepth());
}
