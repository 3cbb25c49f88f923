/*
 * Feeds scripted raw input through a device's update and checks the virtual layer that comes out
 * of it. A typical test hands the device a Mapper and a Traits by pointer, queues frames with
 * Script, calls Update with a time step and then reads GetPublished. The result of Update tells
 * whether the frame delivered input, and the reconnect and poll counters show which path a frame
 * took. The multi-device tests run the same cycle through a parent that merges its children, and
 * the last tests cover mapper slots and the extension list.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

namespace {

// About a thirtieth of a second, far below the 1.0 s retry interval, so one frame of this length
// cannot trigger a reconnect by itself.
constexpr float kDeviceDt = 0.033333335f;

// Scans both halves of the layer and stops at the first hit. Negative zero passes as zero, while a
// NaN analog compares unequal to zero and makes the result false.
bool AllZero(const TLUID::VirtualInputData& data) {
  for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) {
    if (data.GetAnalog(i) != 0.0f) return false;
  }
  for (tl_int32 b = 0; b < TLUID::kVirtualKeyCount; ++b) {
    if (data.GetBit(b)) return false;
  }
  return true;
}

}  // namespace

TEST(DevicePipeline, ContributionsToOneAnalogAreTheLargestPositivePlusTheMostNegative) {
  // The result is max(positives, 0) + min(negatives, 0): 0.7 and -0.4 give 0.3, -0.2 and -0.9 give
  // -0.9. A plain sum would give -1.1 for the latter, so the rows with equal signs tell the two
  // rules apart.
  struct Case {
    float a, b, expected;
  } cases[] = {{0.3f, 0.7f, 0.7f}, {0.7f, -0.4f, 0.3f}, {-0.2f, -0.9f, -0.9f}, {0.0f, -0.5f, -0.5f}};
  for (const Case& c : cases) {
    ScriptedDevice device;
    Mapper mapper(Heap());
    Traits traits(Heap());
    // Two physical analogs feed virtual analog 9.
    mapper.AddA2A(9, TLUID::kPadX);
    // Same target but another source, so this adds a second context beside the first instead of
    // replacing it.
    mapper.AddA2A(9, TLUID::kPadY);
    device.SetMapper(&mapper);
    device.SetTraits(&traits);
    device.Script({Analogs({{TLUID::kPadX, c.a}, {TLUID::kPadY, c.b}})});
    ASSERT_TRUE(device.Update(kDeviceDt));
    EXPECT_FLOAT_EQ(c.expected, device.GetPublished().GetAnalog(9)) << c.a << " and " << c.b;
  }
}

TEST(DevicePipeline, ExtensionsRunOnlyWithBothMapperAndTraits) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  mapper.AddD2D(3, 60, 0, 0, 0);
  device.SetMapper(&mapper);
  // The second frame lists no keys, yet bit 3 is expected after it: a scripted key stays down
  // until a later frame or a reset changes it.
  device.Script({Keys({{60, true}}), Frame{}});
  ASSERT_TRUE(device.Update(kDeviceDt));
  // Update has returned true although nothing was converted. Its result speaks for the input, not
  // for the mapping.
  EXPECT_FALSE(device.GetPublished().GetBit(3));
  Traits traits(Heap());
  device.SetTraits(&traits);
  ASSERT_TRUE(device.Update(kDeviceDt));
  EXPECT_TRUE(device.GetPublished().GetBit(3));
  // The five built-ins, in their running order.
  const char* names[] = {"TLUserInputPhysicalAnalogModifier", "TLUserInputDirectConverter", "TLUserInputADConverter",
                         "TLUserInputDAConverter", "TLUserInputVirtualAnalogModifier"};
  // Asserted before the loop, which indexes five elements without a check of its own.
  ASSERT_EQ(5u, device.GetExtensions().size());
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(names[i], device.GetExtensions()[i]->GetRuntimeClass()->GetName());
}

TEST(DevicePipeline, ADisconnectedDeviceRetriesOnlyAfterItsIntervalAndPublishesZeros) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(1, 60, 0, 0, 0);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  device.Script({Keys({{60, true}})});
  device.connected = false;
  // Steps of 0.25 s: the retry time reaches 1.0 in the fourth frame (not above the
  // interval) and passes it in the fifth.
  for (int frame = 1; frame <= 4; ++frame) {
    // 0.25 is exact in binary, so four steps sum to exactly 1.0 and the strict comparison with the
    // interval can be tested at its boundary.
    EXPECT_FALSE(device.Update(0.25f));
    EXPECT_EQ(0, device.reconnects) << frame;
    EXPECT_TRUE(AllZero(device.GetPublished()));
  }
  EXPECT_FALSE(device.Update(0.25f));
  EXPECT_EQ(1, device.reconnects);
  // A failed attempt resets the retry time as well, so the next one is again five frames away
  // rather than in the following frame.
  EXPECT_EQ(0.0f, device.GetRetryTime());
  // A disconnected device is not polled, which leaves the scripted frame queued for the successful
  // reconnect below.
  EXPECT_EQ(0, device.polls);
  // The next attempt succeeds, after another full interval, and the frame goes on.
  device.reconnectSucceeds = true;
  for (int frame = 1; frame <= 4; ++frame) EXPECT_FALSE(device.Update(0.25f));
  EXPECT_EQ(1, device.reconnects);
  // Reconnect, poll and conversion happen within this one call; key 60 from the frame queued at
  // the start is already published as bit 1.
  EXPECT_TRUE(device.Update(0.25f));
  EXPECT_EQ(2, device.reconnects);
  EXPECT_TRUE(device.GetPublished().GetBit(1));
}

TEST(DevicePipeline, ADeviceLostAfterALongConnectedSpellRetriesAtOnce) {
  ScriptedDevice device;
  // The retry time also runs while the device is connected. After 40 frames it is past 1.0, so the
  // first lost frame meets the condition without any wait.
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(device.Update(kDeviceDt));  // 1.33 s of frames
  device.connected = false;
  EXPECT_FALSE(device.Update(kDeviceDt));
  EXPECT_EQ(1, device.reconnects);
}

TEST(DevicePipeline, AFailedPollPublishesAnAllZeroLayerAndResetsTheRawState) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(1, 60, 0, 0, 0);
  mapper.AddA2A(2, TLUID::kPadX);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  device.Script({Frame{{{60, true}}, {{TLUID::kPadX, 0.5f}}}});
  ASSERT_TRUE(device.Update(kDeviceDt));
  // Shows that the layer held something before the failure; otherwise the zero check below could
  // pass without a reset.
  ASSERT_FALSE(AllZero(device.GetPublished()));
  // The device stays connected and just the poll fails, a different path from the lost connection
  // tested above.
  device.pollSucceeds = false;
  EXPECT_FALSE(device.Update(kDeviceDt));
  EXPECT_TRUE(AllZero(device.GetPublished()));
  // Reads the physical key state, not the published layer, so both sides must have been cleared.
  EXPECT_FALSE(device.IsPressed(60));
}

TEST(DevicePipeline, UpdateAtPassesTheTimeSinceTheLastCallAndNothingWhenTimeWentBack) {
  ScriptedDevice device;
  device.connected = false;
  device.SetReconnectInterval(0.5f);
  device.UpdateAt(0.4f);
  EXPECT_FLOAT_EQ(0.4f, device.GetRetryTime());
  // The step would be -0.1 and is passed as 0, but the last time still moves back to 0.3. The next
  // call at 0.6 therefore adds 0.3 to the waiting 0.4, and 0.7 exceeds the interval of 0.5.
  device.UpdateAt(0.3f);
  EXPECT_FLOAT_EQ(0.4f, device.GetRetryTime());
  EXPECT_FLOAT_EQ(0.3f, device.GetLastTime());
  device.UpdateAt(0.6f);
  EXPECT_EQ(1, device.reconnects);
}

TEST(MultiDevice, MergesAMouseAndAPadWithoutZ) {
  ScriptedDevice mouse(ScriptedDevice::kMouse);
  ScriptedDevice pad(ScriptedDevice::kPad);
  pad.unavailableAnalog = TLUID::kPadZ;
  TLUID::VirtualMultiDevice<TLKR::TLMultiThreadingPolicy> multi(Heap());
  multi.AddDevice(&mouse);
  multi.AddDevice(&pad);
  multi.AddDevice(&multi);  // refused: it would ask itself forever
  multi.AddDevice(nullptr);
  ASSERT_EQ(2, multi.GetChildCount());

  // One child that lacks the analog is enough for the parent to report it as unavailable, even
  // though the mouse does not exclude it.
  EXPECT_FALSE(multi.IsAnalogAvailable(TLUID::kPadZ));
  EXPECT_TRUE(multi.IsAnalogAvailable(TLUID::kPadX));
  EXPECT_EQ(TLUID::kDeviceKindOther, multi.GetKind());

  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddA2A(0, TLUID::kPadX);
  mapper.AddA2A(1, TLUID::kMouseX);
  mapper.AddD2D(5, 0, 0, 0, 0);   // left mouse button
  mapper.AddD2D(6, 48, 0, 0, 0);  // pad button
  // Mapper and traits go to the parent alone. The children contribute raw state, and the
  // conversion runs once on the merged result.
  multi.SetMapper(&mapper);
  multi.SetTraits(&traits);
  pad.Script({Frame{{{48, true}}, {{TLUID::kPadX, -0.75f}}}});
  mouse.Script({Frame{{{0, true}}, {{TLUID::kMouseX, 12.0f}}}});
  ASSERT_TRUE(multi.Update(kDeviceDt));
  EXPECT_EQ(-0.75f, multi.GetAnalog(TLUID::kPadX));
  EXPECT_EQ(-0.75f, multi.GetPublished().GetAnalog(0));
  EXPECT_EQ(12.0f, multi.GetPublished().GetAnalog(1));
  EXPECT_TRUE(multi.GetPublished().GetBit(5));
  EXPECT_TRUE(multi.GetPublished().GetBit(6));
  // The children's own layers are not touched.
  EXPECT_FALSE(pad.GetPublished().GetBit(6));

  // One child that delivers is enough; the other is reset.
  pad.connected = false;
  // The status reports the disconnected child, while the update below still succeeds through the
  // mouse. The two answers must not be taken for one another.
  EXPECT_EQ(TLUID::kDeviceNotConnected, multi.GetStatus());
  EXPECT_TRUE(multi.Update(kDeviceDt));
  EXPECT_FALSE(multi.GetPublished().GetBit(6));
  EXPECT_TRUE(multi.GetPublished().GetBit(5));
  // None delivers: everything is reset and the layer is zero.
  mouse.pollSucceeds = false;
  EXPECT_FALSE(multi.Update(kDeviceDt));
  EXPECT_TRUE(AllZero(multi.GetPublished()));
  EXPECT_FALSE(mouse.IsPressed(0));

  multi.RemoveDevice(&pad);
  EXPECT_EQ(1, multi.GetChildCount());
  EXPECT_TRUE(multi.IsAnalogAvailable(TLUID::kPadZ));
}

TEST(MultiDevice, RetriesEachChildOnItsOwnInterval) {
  ScriptedDevice a, b;
  TLUID::VirtualMultiDevice<TLKR::TLMultiThreadingPolicy> multi(Heap());
  multi.AddDevice(&a);
  multi.AddDevice(&b);
  b.connected = false;
  b.SetReconnectInterval(0.5f);
  // The waiting time of b reaches 0.2, 0.4 and 0.6. The parent still returns true in each frame
  // because a delivers.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(multi.Update(0.2f));
  EXPECT_EQ(1, b.reconnects);  // 0.6 > 0.5 in the third frame
  EXPECT_EQ(0, a.reconnects);
}

TEST(DummyDevice, FailsEveryFrameAndPublishesZeros) {
  TLUID::DummyDevice<TLKR::TLMultiThreadingPolicy> dummy(Heap());
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2A(0, 60, 1.0f, 0, 0, 0);
  dummy.SetMapper(&mapper);
  dummy.SetTraits(&traits);
  EXPECT_EQ(TLUID::kDeviceDummy, dummy.GetStatus());
  // 100 frames make about 3.3 s, so the failure is shown to outlast the 1.0 s retry interval of a
  // scripted device.
  for (int i = 0; i < 100; ++i) {
    ASSERT_FALSE(dummy.Update(kDeviceDt));
    ASSERT_TRUE(AllZero(dummy.GetPublished()));
  }
  // The modifier queries of a device without a keyboard.
  EXPECT_TRUE(dummy.AreModifiersHeld(0));
  // With an empty mask "all held" is true and "any held" is false, the usual results for an empty
  // set. A caller that passes 0 must pick the query with that in mind.
  EXPECT_FALSE(dummy.AreModifiersHeld(TLUID::kModifierLeftShift));
  EXPECT_FALSE(dummy.IsAnyModifierHeld(0));
  EXPECT_EQ(nullptr, dummy.GetOutputInterface(nullptr));
}

TEST(DeviceMapperSlots, NegativeSlotNumbersChangeNothing) {
  ScriptedDevice device;
  MapperSet set(Heap());
  device.PushMapperSet(-1, &set, false);
  device.SuspendMapperSlot(-2, true);
  device.ResumeMapperSlot(-3);
  EXPECT_FALSE(device.PopMapperSet(-1, nullptr));
  EXPECT_FALSE(device.PopMapperSet(-1, &set));
  EXPECT_EQ(0, device.GetMapperSlotCount());
  EXPECT_EQ(nullptr, device.GetMapperSlot(-1));
  // A slot number names its slot; the ones below stay empty.
  device.PushMapperSet(3, &set, false);
  // Using slot 3 brings slots 0 to 3 into being, hence a count of 4 with a single set pushed.
  EXPECT_EQ(4, device.GetMapperSlotCount());
  EXPECT_TRUE(device.PopMapperSet(3, &set));
  EXPECT_FALSE(device.PopMapperSet(3, nullptr));
}

TEST(DeviceExtensions, RemoveExtensionsEmptiesTheListAndOwnedExtensionsRun) {
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(1, 60, 0, 0, 0);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  device.RemoveExtensions();
  EXPECT_TRUE(device.GetExtensions().empty());
  device.Script({Keys({{60, true}})});
  // The frame succeeds without extensions; key 60 is read but nothing turns it into bit 1.
  ASSERT_TRUE(device.Update(kDeviceDt));
  EXPECT_FALSE(device.GetPublished().GetBit(1));
  // The test keeps no pointer to the converter and does not free it. Key 60 is still down from the
  // earlier frame, so the next update needs no new script.
  device.AddExtension(new (alignof(TLUI::TLUserInputDirectConverter), Heap()) TLUI::TLUserInputDirectConverter(Heap()));
  ASSERT_TRUE(device.Update(kDeviceDt));
  EXPECT_TRUE(device.GetPublished().GetBit(1));
}
