/*
 * Checks the input record, which stores analogs as changes against the previous entry and buttons
 * as a full bit set, and the recorder and player extensions built on it. Layers are appended in
 * time order; a read at some time moves the playback state to that time by applying entries, or
 * rewinds first when the time lies earlier. The recorder appends the device's working layer and
 * the player overwrites that layer from its own record. The final test joins both in one device
 * and compares the replay with the live run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClassLibrary/Extended/UserInput/TLUserInputRecorder.h"
#include "ClassLibrary/Extended/UserInput/tests/ScriptedDevice.h"

using namespace uitest;

namespace {

constexpr float kRecordDt = 0.033333335f;

// Builds a complete layer. Clear comes first because the record compares whole layers, so analogs
// and bits that are not listed have to be zero.
TLUID::VirtualInputData Layer(std::vector<std::pair<tl_int32, float>> analogs, std::vector<tl_int32> bits = {}) {
  TLUID::VirtualInputData data(Heap());
  data.Clear();
  for (const auto& a : analogs) data.SetAnalog(a.first, a.second);
  for (tl_int32 b : bits) data.bits.Set(b);
  return data;
}

// Keeps the stored order, so the comparisons also fix the order of changes within an entry.
std::vector<std::pair<tl_int32, float>> Changes(const TLUID::TLUserInputRecordEntry& entry) {
  std::vector<std::pair<tl_int32, float>> out;
  for (const auto& c : entry.GetChanges()) out.push_back({c.index, c.value});
  return out;
}

typedef std::vector<std::pair<tl_int32, float>> ChangeList;

}  // namespace

TEST(InputRecord, TheFirstEntryHoldsOnlyTheNonZeroAnalogsAndEveryEntryAllBits) {
  TLUI::TLUserInputRecord record(Heap());
  EXPECT_EQ(TLUI::TLUserInputRecord::kDefaultCapacity, record.GetCapacity());
  EXPECT_EQ(-1000.0f, record.GetPlaybackTime());
  record.Append(kRecordDt, Layer({{5, 0.7f}, {100, -0.25f}}, {3, 200}));
  record.Append(2 * kRecordDt, Layer({{5, 0.7f}, {100, -0.25f}}, {3}));
  // Analog 5 falls back to zero and needs an explicit change to 0.0. Without it a replay would go
  // on holding 0.7 from the first entry.
  record.Append(3 * kRecordDt, Layer({{100, -0.25f}}, {}));
  ASSERT_EQ(3, record.GetEntryCount());
  EXPECT_EQ((ChangeList{{5, 0.7f}, {100, -0.25f}}), Changes(record.GetEntry(0)));
  EXPECT_TRUE(record.GetEntry(0).GetBits().Test(200));
  EXPECT_TRUE(Changes(record.GetEntry(1)).empty());
  EXPECT_TRUE(record.GetEntry(1).GetBits().Test(3));
  EXPECT_FALSE(record.GetEntry(1).GetBits().Test(200));
  EXPECT_EQ((ChangeList{{5, 0.0f}}), Changes(record.GetEntry(2)));
}

TEST(InputRecord, ADroppedEntryHandsItsAnalogsOnToTheNextOne) {
  TLUI::TLUserInputRecord record(Heap());
  record.SetCapacity(2);
  // The third append drops the first entry, the one place where 0.7 was stored. The second entry
  // had no changes of its own and receives the value.
  for (int frame = 1; frame <= 3; ++frame) record.Append(frame * kRecordDt, Layer({{5, 0.7f}}));
  ASSERT_EQ(2, record.GetEntryCount());
  EXPECT_EQ(2 * kRecordDt, record.GetEntry(0).GetTime());
  EXPECT_EQ((ChangeList{{5, 0.7f}}), Changes(record.GetEntry(0)));
  EXPECT_TRUE(Changes(record.GetEntry(1)).empty());
  EXPECT_FLOAT_EQ(0.7f, record.GetAnalogAt(5, 0.1f));
  // The next entry's own value wins over the carried one; zeros are not carried.
  TLUI::TLUserInputRecord other(Heap());
  other.SetCapacity(2);
  other.Append(1.0f, Layer({{1, 0.5f}, {2, 0.25f}}));
  // Stores 0.75 for analog 1 and 0.0 for analog 2. When the first entry is dropped, its 0.5 and
  // 0.25 must not replace these newer values.
  other.Append(2.0f, Layer({{1, 0.75f}}));  // 2 becomes 0
  other.Append(3.0f, Layer({{1, 0.75f}}));
  EXPECT_EQ((ChangeList{{1, 0.75f}, {2, 0.0f}}), Changes(other.GetEntry(0)));
}

TEST(InputRecord, CapacitiesBelowOneCountAsOne) {
  for (tl_int32 capacity : {0, -5, 1}) {
    TLUI::TLUserInputRecord record(Heap());
    record.SetCapacity(capacity);
    EXPECT_EQ(1, record.GetCapacity());
    record.Append(1.0f, Layer({{4, 0.5f}}));
    // The analog is unchanged, so this entry would hold no analog change of its own; its 0.5 comes
    // from the entry dropped to make room.
    record.Append(2.0f, Layer({{4, 0.5f}}, {9}));
    ASSERT_EQ(1, record.GetEntryCount());
    // Alone again, the entry holds every non-zero analog.
    EXPECT_EQ((ChangeList{{4, 0.5f}}), Changes(record.GetEntry(0)));
    EXPECT_EQ(0.5f, record.GetAnalogAt(4, 2.0f));
    EXPECT_TRUE(record.GetBitAt(9, 2.0f));
    // An analog going back to 0 reaches a reader that moves on from the dropped entry.
    record.Append(3.0f, Layer({}));
    EXPECT_EQ((ChangeList{{4, 0.0f}}), Changes(record.GetEntry(0)));
    EXPECT_EQ(0.0f, record.GetAnalogAt(4, 3.0f));
    EXPECT_EQ(0.0f, record.GetAnalogAt(4, 2.5f));  // before the only entry: nothing
  }
  // Lowering the capacity drops the oldest entries at once.
  // Frame i turns analog i on; the others stay on.
  TLUI::TLUserInputRecord record(Heap());
  TLUID::VirtualInputData data(Heap());
  data.Clear();
  // The same layer is reused and gains one analog per round, so entry i stores just the change of
  // analog i.
  for (int i = 1; i <= 5; ++i) {
    data.SetAnalog(i, 1.0f);
    record.Append(static_cast<float>(i), data);
  }
  record.SetCapacity(2);
  ASSERT_EQ(2, record.GetEntryCount());
  EXPECT_EQ(4.0f, record.GetEntry(0).GetTime());
  // A replay from the first remaining entry (a rewind) still sees every analog.
  record.Seek(0.5f);
  // Entries 1 to 3 are gone and the one at 4.0 has taken over their analogs. At 4.5 analogs 1 to 4
  // therefore read 1.0, while analog 5 appears with the entry at 5.0.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(i <= 4 ? 1.0f : 0.0f, record.GetAnalogAt(i, 4.5f)) << i;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(1.0f, record.GetAnalogAt(i, 5.0f)) << i;
}

TEST(InputRecord, ReadsGiveTheStateOfTheLastEntryAtOrBeforeTheTime) {
  TLUI::TLUserInputRecord record(Heap());
  record.Append(1.0f, Layer({{0, 0.5f}}, {1}));
  record.Append(2.0f, Layer({{0, -0.5f}, {7, 0.125f}}, {2}));
  record.Append(3.0f, Layer({{7, 0.125f}}, {}));
  // At 9.0 analog 7 still reads 0.125, although the last entry has no change for it: the value
  // stems from the entry at 2.0. The bits come from the last entry alone, so both buttons read as
  // released.
  struct Case {
    float time;
    float a0, a7;
    bool b1, b2;
  } cases[] = {
      {0.5f, 0.0f, 0.0f, false, false},  // before the first entry: zeros
      {1.0f, 0.5f, 0.0f, true, false},   // at an entry: its bits
      {1.5f, 0.5f, 0.0f, true, false},   // between: the earlier entry
      {2.0f, -0.5f, 0.125f, false, true},
      {9.0f, 0.0f, 0.125f, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a0, record.GetAnalogAt(0, c.time)) << c.time;
    EXPECT_EQ(c.a7, record.GetAnalogAt(7, c.time)) << c.time;
    EXPECT_EQ(c.b1, record.GetBitAt(1, c.time)) << c.time;
    EXPECT_EQ(c.b2, record.GetBitAt(2, c.time)) << c.time;
  }
}

TEST(InputRecord, ReadingEarlierRewindsAndEqualsAFreshReplay) {
  // Ten frames of a changing stick and buttons.
  auto frame = [](int i) {
    // Depends on nothing but the frame number, so both records below can be filled with identical
    // input.
    return Layer({{3, std::sin(0.7f * static_cast<float>(i))}, {4, static_cast<float>(i % 3) * 0.5f}}, {i % 5, 100 + i});
  };
  TLUI::TLUserInputRecord walked(Heap());
  for (int i = 1; i <= 10; ++i) walked.Append(static_cast<float>(i) * kRecordDt, frame(i));
  // The order forces both directions: 0.3 to 0.1 has to rewind, 0.1 to 0.25 moves on. 0.0 lies
  // before the first entry and 0.34 after the last one at about 0.333.
  const float times[] = {0.3f, 0.1f, 0.25f, 0.05f, 0.2f, 0.0f, 0.34f, 0.12f};
  for (float t : times) {
    walked.Seek(t);
    TLUI::TLUserInputRecord fresh(Heap());
    for (int i = 1; i <= 10; ++i) fresh.Append(static_cast<float>(i) * kRecordDt, frame(i));
    // No entry is that early, so the playback state is empty and the next seek is a single forward
    // walk, the reference for the walked record.
    fresh.Seek(-1.0f);  // start from nothing
    fresh.Seek(t);
    EXPECT_EQ(fresh.GetPlayback().analogs, walked.GetPlayback().analogs) << t;
    EXPECT_TRUE(fresh.GetPlayback().bits == walked.GetPlayback().bits) << t;
    EXPECT_EQ(fresh.GetPlaybackTime(), walked.GetPlaybackTime()) << t;
  }
}

TEST(InputRecord, ANaNAnalogIsRecordedEveryFrame) {
  TLUI::TLUserInputRecord record(Heap());
  record.Append(1.0f, Layer({{6, std::nanf("")}}));
  // NaN is unequal to itself, so the comparison with the previous layer reports a change although
  // the input looks the same. Such an analog costs one change in each entry.
  record.Append(2.0f, Layer({{6, std::nanf("")}}));
  ASSERT_EQ(1u, record.GetEntry(1).GetChanges().size());
  EXPECT_TRUE(std::isnan(record.GetAnalogAt(6, 2.0f)));
}

TEST(Recorder, StoppedItOnlyCountsItsTimeAndPausedItAppendsNothing) {
  ScriptedDevice device;
  TLUI::TLUserInputRecorder recorder(Heap());
  device.ClearWorkingState();
  device.SetWorkingAnalog(2, 0.5f);
  device.GetWorking().bits.Set(11);
  // A copy taken before the calls, so the comparisons below would notice any write to the working
  // layer.
  const TLUID::VirtualInputData before = device.GetWorking();
  // The extension is applied directly, without a device update, and works with neither mapper nor
  // traits. Three steps of 0.5 bring its clock to 1.5.
  for (int i = 0; i < 3; ++i) recorder.ApplyWithMapping(&device, nullptr, nullptr, 0.5f);
  EXPECT_EQ(1.5f, recorder.GetElapsed());
  EXPECT_EQ(0, recorder.GetRecord().GetEntryCount());
  EXPECT_EQ(before.analogs, device.GetWorking().analogs);
  EXPECT_TRUE(before.bits == device.GetWorking().bits);

  recorder.SetRecording(true);
  recorder.ApplyWithMapping(&device, nullptr, nullptr, 0.5f);
  recorder.SetPaused(true);
  recorder.ApplyWithMapping(&device, nullptr, nullptr, 0.5f);
  EXPECT_EQ(1, recorder.GetRecord().GetEntryCount());
  recorder.SetPaused(false);
  recorder.ApplyWithMapping(&device, nullptr, nullptr, 0.5f);
  ASSERT_EQ(2, recorder.GetRecord().GetEntryCount());
  // The clock stood at 1.5 when recording began, and this frame's 0.5 is added before the entry is
  // stamped. The paused frame moves it to 2.5, so the second entry lands at 3.0.
  EXPECT_EQ(2.0f, recorder.GetRecord().GetEntry(0).GetTime());
  EXPECT_EQ(3.0f, recorder.GetRecord().GetEntry(1).GetTime());  // the paused time counts
  EXPECT_EQ(0.5f, recorder.GetRecord().GetAnalogAt(2, 3.0f));
  EXPECT_TRUE(recorder.GetRecord().GetBitAt(11, 3.0f));
}

TEST(Player, StoppedItLeavesTheLayerAndPlayingItOverwritesEverything) {
  ScriptedDevice device;
  Traits traits(Heap());
  TLUI::TLUserInputPlayer player(Heap());
  device.ClearWorkingState();
  device.SetWorkingAnalog(2, 0.5f);
  device.GetWorking().bits.Set(11);
  const TLUID::VirtualInputData before = device.GetWorking();
  player.ApplyWithMapping(&device, nullptr, &traits, 0.25f);
  player.ApplyWithMapping(&device, nullptr, &traits, 0.25f);
  // The clock runs while the player is stopped, so starting it later does not begin at time zero.
  // The replay test at the end has to compensate for this with an offset.
  EXPECT_EQ(0.5f, player.GetElapsed());
  EXPECT_EQ(before.analogs, device.GetWorking().analogs);
  EXPECT_TRUE(before.bits == device.GetWorking().bits);

  // Playing an empty record writes zeros everywhere.
  player.SetPlaying(true);
  player.ApplyWithMapping(&device, nullptr, &traits, 0.25f);
  for (tl_int32 i = 0; i < TLUID::kVirtualAnalogCount; ++i) ASSERT_EQ(0.0f, device.GetWorking().GetAnalog(i)) << i;
  for (tl_int32 b = 0; b < TLUID::kVirtualKeyCount; ++b) ASSERT_FALSE(device.GetWorking().GetBit(b)) << b;
  // The player fetched (and so created) its setting.
  EXPECT_NE(nullptr, traits.GetSettingAt(5));
  // Index 5 is the first place after the five built-in settings.
  EXPECT_STREQ("TLUserInputPlayerSetting", traits.GetSettingAt(5)->GetRuntimeClass()->GetName());
}

TEST(Player, PlaysItsRecordAtElapsedPlusOffset) {
  ScriptedDevice device;
  Traits traits(Heap());
  TLUI::TLUserInputPlayer player(Heap());
  player.GetRecord().Append(1.0f, Layer({{4, 0.75f}}, {8}));
  player.GetRecord().Append(2.0f, Layer({{4, -0.75f}}, {9}));
  player.SetPlaying(true);
  player.SetOffset(0.5f);
  const float expected[] = {0.75f, 0.75f, -0.75f};  // at 1.0, 1.5, 2.0
  for (float e : expected) {
    // Clearing the layer first makes sure that the values read below were written by the player in
    // this round and are not left from the last one.
    device.ClearWorkingState();
    player.ApplyWithMapping(&device, nullptr, &traits, 0.5f);
    EXPECT_EQ(e, device.GetWorking().GetAnalog(4));
    EXPECT_EQ(e > 0.0f, device.GetWorking().GetBit(8));
    EXPECT_EQ(e < 0.0f, device.GetWorking().GetBit(9));
  }
  // An offset that puts the playback time below zero reads zeros.
  player.SetOffset(-10.0f);
  // The clock has reached 2.0, so the playback time is -8.0, well before the first entry at 1.0.
  // Bit 9 is set beforehand to show that the player writes zeros here instead of skipping the
  // frame.
  device.ClearWorkingState();
  device.GetWorking().bits.Set(9);
  player.ApplyWithMapping(&device, nullptr, &traits, 0.5f);
  EXPECT_EQ(0.0f, device.GetWorking().GetAnalog(4));
  EXPECT_FALSE(device.GetWorking().GetBit(9));
  // Paused, it leaves the layer alone.
  player.SetOffset(0.0f);
  // Bit 9 would be cleared if the player still wrote, because the record's last entry has it set
  // but playback time 2.5 is checked against a paused player.
  player.SetPaused(true);
  device.GetWorking().bits.Set(9);
  player.ApplyWithMapping(&device, nullptr, &traits, 0.5f);
  EXPECT_TRUE(device.GetWorking().GetBit(9));
}

TEST(RecorderAndPlayer, ADeviceReplaysWhatItRecorded) {
  // Recorder and player at the end of the device's own list; the player's record is
  // filled from the recorder's entries.
  ScriptedDevice device;
  Mapper mapper(Heap());
  Traits traits(Heap());
  mapper.AddD2D(1, 60, 0, 0, 0);
  mapper.AddA2A(2, TLUID::kPadX);
  device.SetMapper(&mapper);
  device.SetTraits(&traits);
  auto* recorder = new (alignof(TLUI::TLUserInputRecorder), Heap()) TLUI::TLUserInputRecorder(Heap());
  auto* player = new (alignof(TLUI::TLUserInputPlayer), Heap()) TLUI::TLUserInputPlayer(Heap());
  // The recorder has to come before the player and both after the built-in converters: it then
  // sees the converted layer before the player can overwrite it.
  device.AddExtension(recorder);
  device.AddExtension(player);
  recorder->SetRecording(true);
  device.Script({Frame{{{60, true}}, {{TLUID::kPadX, 0.5f}}}, Frame{{{60, false}}, {{TLUID::kPadX, -0.25f}}},
                 Frame{{{60, true}}, {{TLUID::kPadX, 0.0f}}}});
  std::vector<std::pair<bool, float>> live;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(device.Update(kRecordDt));
    live.push_back({device.GetPublished().GetBit(1), device.GetPublished().GetAnalog(2)});
  }
  recorder->SetRecording(false);
  TLUI::TLUserInputRecord& source = recorder->GetRecord();
  ASSERT_EQ(3, source.GetEntryCount());
  // Entries hold changes, so each layer is rebuilt in full by reading the state at the entry's own
  // time. Append works out the differences again for the player's record. The times rise, so the
  // source is walked forward without rewinding.
  for (tl_int32 i = 0; i < source.GetEntryCount(); ++i) {
    const float t = source.GetEntry(i).GetTime();
    TLUID::VirtualInputData data(Heap());
    data.Clear();
    for (tl_int32 a = 0; a < TLUID::kVirtualAnalogCount; ++a) data.SetAnalog(a, source.GetAnalogAt(a, t));
    for (tl_int32 b = 0; b < TLUID::kVirtualKeyCount; ++b) data.bits.Assign(b, source.GetBitAt(b, t));
    player->GetRecord().Append(t, data);
  }
  // The player replays from its first frame; the device is idle meanwhile.
  // Half a frame later than the recorded frames, so float sums cannot fall before them.
  player->SetOffset(0.5f * kRecordDt - player->GetElapsed());
  // The offset cancels the time the player has counted so far and adds half a frame. The three
  // replayed frames read at about 1.5, 2.5 and 3.5 steps, each between its recorded entry and the
  // next or past the last one.
  player->SetPlaying(true);
  device.Script({});
  // An empty script does not release anything, and key 60 was down in the last live frame.
  // Clearing key and stick by hand ensures that the published values stem from the record.
  device.SetPressed(60, false);
  device.SetAnalog(TLUID::kPadX, 0.0f);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(device.Update(kRecordDt));
    EXPECT_EQ(live[i].first, device.GetPublished().GetBit(1)) << i;
    // Exact equality is fair here, since the values are copied through both records and not
    // recomputed.
    EXPECT_EQ(live[i].second, device.GetPublished().GetAnalog(2)) << i;
  }
}
