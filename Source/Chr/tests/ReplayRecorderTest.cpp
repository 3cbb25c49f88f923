// The replay recorder and replay data: the sample packing with the height offset, the
// sampling rhythm and the trimming below 28 samples, the records it writes, and replay
// records and files read back with their counts bounded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Chr/ReplayRecorder.h"
#include "tools/rcdwrite/RcdWriter.h"

namespace chrtest {
namespace recordertest {

using namespace NS_ZARN;

constexpr tl_float32 kPi = 3.1415927f;

class FileLinks : public ReplayManipulatorLinks {
 public:
  bool ReadRecordFile(const char* name, std::vector<tl_uint8>* out) override {
    lastName = name;
    *out = file;
    return readable;
  }
  std::vector<tl_uint8> file;
  bool readable = true;
  std::string lastName;
};

void Put(std::vector<tl_uint8>& out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(v >> (8 * i)));
}

ReplaySampleInput At(tl_float32 x, tl_uint32 up = 1, tl_uint32 mv = 2) {
  ReplaySampleInput in;
  in.position[0] = x;
  in.pointPosition[0] = x;
  in.upWord = up;
  in.mvWord = mv;
  in.grounded = true;
  return in;
}

TEST(ReplaySamplePacking, PositionsYawsAndTheHeightOffset) {
  // Positions are stored in hundredths and limited: 2000 is cut to 1300 and kept as 130000, a
  // height of -700 to -650. The yaw has 128 steps a turn with 64 for 0, so pi / 2 gives 64 + 32 =
  // 96, and 3 pi / 2 gives 64 + 96 = 160, which wraps to 32. The half turn is the seam: pi comes
  // out as 0, -pi as 127.
  struct Case {
    tl_float32 x, y, yaw;
    tl_int32 rawX;
    tl_float32 backX, backY;
    tl_uint32 yawValue;
  } cases[] = {
      {1300.004f, 0.0f, 0.0f, 130000, 1300.0f, 0.0f, 64},
      {2000.0f, 0.0f, kPi / 2, 130000, 1300.0f, 0.0f, 96},
      {0.0f, -700.0f, 3 * kPi / 2, 0, 0.0f, -650.0f, 32},
      {0.0f, 0.0f, kPi, 0, 0.0f, 0.0f, 0},
      {0.0f, 0.0f, -kPi, 0, 0.0f, 0.0f, 127},
  };
  for (const Case& c : cases) {
    const tl_float32 p[3] = {c.x, c.y, 0.0f};
    ReplayPosition r;
    // The third argument is the reference height; passing the position's own height makes the
    // offset 0, so only position and yaw are tested here.
    ReplayData::PackPosition(p, r, c.y, c.yaw);
    EXPECT_EQ(static_cast<tl_int32>(r.w0 & 0x3FFFFu), c.rawX) << c.x;
    // The yaw is in the top seven bits of w1; the height offset checked further down has the four
    // bits below it.
    EXPECT_EQ(r.w1 >> 25, c.yawValue) << c.yaw;
    tl_float32 back[3];
    ReplayData::UnpackPosition(r, back);
    EXPECT_FLOAT_EQ(back[0], c.backX);
    EXPECT_FLOAT_EQ(back[1], c.backY);
  }
  // A reference 1.2 above stores 15 (1.05 back through the recorder's point); below, 0.
  ReplayRecorder recorder(3);
  ReplaySampleInput in = At(1.0f);
  in.referenceHeight = 1.2f;
  recorder.Update(1.0f, in, 7, 0, 0, 0);  // the first step only counts time
  EXPECT_EQ(recorder.GetSampleCount(), 0);
  // A step of 0 is enough here: the interval is tested against the time counted so far, which is
  // 1.0 from the call before.
  recorder.Update(0.0f, in, 7, 0, 0, 0);
  ASSERT_EQ(recorder.GetSampleCount(), 1);
  EXPECT_EQ((recorder.GetSample(0)->position.w1 >> 21) & 15u, 15u);
  const tl_float32 origin[3] = {0.0f, 1.0f, 0.0f};
  ReplayPosition below;
  ReplayData::PackPosition(origin, below, 0.5f, 0.0f);
  EXPECT_EQ((below.w1 >> 21) & 15u, 0u);
}

TEST(ReplayRecorderRhythm, SamplesAThirdOfASecondApartOrWhenTheStateChanges) {
  ReplayRecorder recorder(0);
  // The arguments are the time step, the input, the map id, the state word, a value these tests
  // leave at 0, and the animation word.
  recorder.Update(0.2f, At(0.0f), 7, 5, 0, 0);  // empty: waits for the interval
  recorder.Update(0.2f, At(0.0f), 7, 6, 0, 0);  // a change while empty forces nothing
  EXPECT_EQ(recorder.GetSampleCount(), 0);
  // By now 0.2 + 0.2 = 0.4 has been counted, more than a third of a second, so the first sample is
  // taken.
  recorder.Update(0.0f, At(0.0f), 7, 5, 0, 0);
  EXPECT_EQ(recorder.GetSampleCount(), 1);
  recorder.Update(0.1f, At(1.0f), 7, 5, 0, 0);
  EXPECT_EQ(recorder.GetSampleCount(), 1);
  recorder.Update(0.0f, At(1.0f), 7, 6, 0, 0);  // the state word changed
  EXPECT_EQ(recorder.GetSampleCount(), 2);
  // The first grounded sample is the recorded point.
  tl_float32 point[3];
  recorder.GetRecordedPosition(point);
  EXPECT_FLOAT_EQ(point[0], 0.0f);
  EXPECT_EQ(recorder.GetRecordedMapId(), 7);
}

TEST(ReplayRecorderTrim, NeverTwentyEightSamplesAndTheOldestRunGoesWhole) {
  ReplayRecorder steady(0);
  for (int i = 0; i < 200; ++i) {
    steady.Update(0.34f, At(static_cast<tl_float32>(i % 50)), 1, 5, 0, 0);
    ASSERT_LE(steady.GetSampleCount(), 27) << i;
  }
  // Runs of three samples of one state: the 28th sample drops the oldest run whole.
  ReplayRecorder runs(0);
  runs.Update(0.34f, At(0.0f), 1, 5, 0, 0);  // the first step only counts time
  // (A new player-state word each step forces a sample each step.)
  for (int i = 0; i < 28; ++i)
    runs.Update(0.0f, At(static_cast<tl_float32>(i), static_cast<tl_uint32>(i / 3)), 1, 100 + i, 0, 0);
  // i / 3 gives samples 0, 1 and 2 the word 0. Adding the 28th drops those three, 28 - 3 = 25, and
  // the oldest left is sample 3 with word 1 and x 3.
  EXPECT_EQ(runs.GetSampleCount(), 25);
  EXPECT_EQ(runs.GetSample(0)->upWord, 1u);
  // The recorded point follows the new oldest grounded sample.
  tl_float32 point[3];
  runs.GetRecordedPosition(point);
  EXPECT_FLOAT_EQ(point[0], 3.0f);
  // Throws in a row go together even when their ids differ.
  ReplayRecorder throws(0);
  throws.Update(0.34f, At(0.0f), 1, 5, 0, 0);
  for (int i = 0; i < 28; ++i) {
    // Samples 0 to 3 are throws with ids 0 to 3; the others have a word of their own each. Were
    // the ids compared, only one sample would go. The four leave together, 28 - 4 = 24.
    const tl_uint32 up = i < 4 ? 0x80000000u + static_cast<tl_uint32>(i) : 9u + static_cast<tl_uint32>(i);
    throws.Update(0.0f, At(static_cast<tl_float32>(i), up), 1, 100 + i, 0, 0);
  }
  EXPECT_EQ(throws.GetSampleCount(), 24);
  // One UP and MV word with the animation word changing every second sample: the oldest
  // pair goes, and each sample keeps its player-state and animation words.
  ReplayRecorder anims(0);
  anims.Update(0.34f, At(0.0f), 1, 5, 0, 0);
  for (int i = 0; i < 28; ++i)
    anims.Update(0.0f, At(static_cast<tl_float32>(i), 7u), 1, 100 + i, 0, static_cast<tl_uint32>(i / 2));
  // Samples 0 and 1 share animation word 0 and go, which leaves 26. Index 0 is now sample 2
  // (animation 1, state 102) and index 25 is sample 27 (animation 27 / 2 = 13, state 127).
  EXPECT_EQ(anims.GetSampleCount(), 26);
  EXPECT_EQ(anims.GetAnimWord(0), 1u);
  EXPECT_EQ(anims.GetStateWord(0), 102u);
  EXPECT_EQ(anims.GetAnimWord(25), 13u);
  EXPECT_EQ(anims.GetStateWord(25), 127u);
  // An index outside the queue, past the end or negative, reads as 0.
  EXPECT_EQ(anims.GetStateWord(26), 0u);
  EXPECT_EQ(anims.GetAnimWord(-1), 0u);
}

TEST(ReplayRecorderRecord, AnEmptyRecorderWritesTheHeaderAndARecordLoadsBack) {
  ReplayRecorder empty(4);
  // 158 bytes are the 12-byte header, the 112-byte look record and 34 bytes of name, with no
  // samples. The 0xEE fill keeps a count of 0 from being mere leftover zeros.
  std::vector<tl_uint8> record(158, 0xEE);
  ASSERT_TRUE(empty.WriteRecord(record.data(), static_cast<tl_uint32>(record.size())));
  ReplayData data;
  ASSERT_TRUE(data.LoadRecord(record.data(), 158));
  EXPECT_EQ(data.GetSampleCount(), 0);
  EXPECT_EQ(data.playerNo, 4);
  EXPECT_EQ(data.GetSample(0), nullptr);
  EXPECT_EQ(data.GetEquipId(20), -1);

  ReplayRecorder recorder(2);
  // The low bits of the state word give arm style 3 and bit 30 is set; i shifted by 4 changes the
  // word without touching either. Three updates give two samples, those of i = 1 and 2, so their
  // upper words are 11 and 12.
  for (int i = 0; i < 3; ++i)
    recorder.Update(0.34f, At(static_cast<tl_float32>(i), 10 + i), 1, 0x40000003u + (static_cast<tl_uint32>(i) << 4), 0, 0);
  ASSERT_EQ(recorder.GetSampleCount(), 2);
  std::vector<tl_uint8> two(158 + 32, 0);
  EXPECT_FALSE(recorder.WriteRecord(two.data(), 32));  // 16 N must stay below the capacity
  ASSERT_TRUE(recorder.WriteRecord(two.data(), static_cast<tl_uint32>(two.size())));
  PlayerLookRecord look;
  look.attributeA = 0;
  look.equipIds[19] = 4321;
  tl_uint8 lookBytes[112];
  look.Write(lookBytes);
  std::memcpy(two.data() + 12 + 32, lookBytes, 112);
  two[12 + 32 + 112] = 'A';
  ASSERT_TRUE(data.LoadRecord(two.data(), two.size()));
  ASSERT_EQ(data.GetSampleCount(), 2);
  EXPECT_EQ(data.GetSample(1)->upWord, 12u);
  EXPECT_EQ(data.GetArmStyle(), 3);
  EXPECT_TRUE(data.GetStateBit30());
  EXPECT_FALSE(data.GetStateBit31());
  EXPECT_EQ(data.GetEquipId(19), 4321);
  EXPECT_EQ(data.GetGender(), 0);
  EXPECT_EQ(data.name[0], 'A');
  ReplayRecord frames;
  frames.Assign(data);
  ASSERT_EQ(frames.GetFrameCount(), 2);
  EXPECT_EQ(frames.frames[0].wordA, 11u);
}

TEST(ReplayDataLoad, RecordsWhoseCountDoesNotFitAreRefusedAndLeaveTheDataAlone) {
  ReplayData data;
  std::vector<tl_uint8> good;
  Put(good, 1);
  Put(good, 9);
  Put(good, 0);
  good.resize(158 + 16, 0);
  ASSERT_TRUE(data.LoadRecord(good.data(), good.size()));
  // The size is passed apart from the buffer, which stays 174 bytes long. Count 2 would need 190.
  // For 0x7FFFFFFF, 16 bytes a sample plus 158 would wrap to 142 in 32 bits and seem to fit, so
  // the size check must not wrap.
  struct Case {
    const char* what;
    tl_uint32 count;
    tl_size size;
  } bad[] = {
      {"negative count", 0xFFFFFFFFu, 158 + 16},
      {"one sample too many", 2, 158 + 16},
      {"huge count", 0x7FFFFFFFu, 158 + 16},
      {"no name", 1, 158 + 15},
      {"header cut", 0, 11},
  };
  for (const Case& c : bad) {
    std::vector<tl_uint8> b = good;
    for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<tl_uint8>(c.count >> (8 * i));
    EXPECT_FALSE(data.LoadRecord(b.data(), c.size)) << c.what;
    // Count and player number are still those of the good record, so a refusal has to leave both
    // as they were.
    EXPECT_EQ(data.GetSampleCount(), 1) << c.what;
    EXPECT_EQ(data.playerNo, 9) << c.what;
  }
  EXPECT_FALSE(data.LoadRecord(nullptr, 200));
}

TEST(ReplayDataLoad, FilesAreReadAsFarAsTheyGoAndAMissingFileChangesNothing) {
  FileLinks links;
  SetReplayManipulatorLinks(&links);
  ReplayData data;
  links.readable = false;
  EXPECT_FALSE(data.LoadFile("replay:/record03.rcd"));
  EXPECT_EQ(data.GetSampleCount(), 0);
  EXPECT_EQ(data.playerNo, -1);
  links.readable = true;
  // The debug recording: player number 0, no look record, no name, and a count larger
  // than the samples the file holds.
  Put(links.file, 5);
  Put(links.file, 0);
  Put(links.file, 2);
  for (int i = 0; i < 3 * 4; ++i) Put(links.file, static_cast<tl_uint32>(i));
  ASSERT_TRUE(data.LoadFile("replay:/record03.rcd"));
  EXPECT_EQ(links.lastName, "replay:/record03.rcd");
  EXPECT_EQ(data.GetSampleCount(), 3);
  EXPECT_EQ(data.GetArmStyle(), 2);
  EXPECT_EQ(data.GetEquipId(0), -1);
  // A count past the bound is refused.
  links.file[0] = 0xFF, links.file[1] = 0xFF, links.file[2] = 0xFF, links.file[3] = 0x00;
  EXPECT_FALSE(data.LoadFile("replay:/record03.rcd"));
  EXPECT_EQ(data.GetSampleCount(), 3);
  SetReplayManipulatorLinks(nullptr);
}

// The replay-file writer lays the fields out on its own; the reader gives them back.
TEST(ReplayDataLoad, TheWritersFilesReadBackFieldByField) {
  // A sample line gives x, y and z in hundredths, the height offset, the yaw step, and the upper
  // and MV words. The first sample sits on the limits; the second has x = -1, which comes back as
  // -0.01 only if the packed field's sign is extended.
  const char* text =
      "player 7\n"
      "state 0xC0000003  # right hand on both, bits 30 and 31\n"
      "sample 130000 -65000 -130000 15 0 0x12345678 0x9abcdef0\n"
      "sample -1 1 123 0 127 0xC0000042 7\n"
      "gender 0\n"
      "equip 0 1000\n"
      "equip 19 42\n"
      "name Alpha\n";
  rcdwrite::Replay replay;
  std::string error;
  ASSERT_TRUE(rcdwrite::ParseReplay(text, &replay, &error)) << error;
  struct Case {
    // The same replay is written twice. With the name the file is 158 + 32 = 190 bytes, without it
    // 124 + 32 = 156, as the 34 name bytes are left out.
    bool withName;
    size_t size;
  } cases[] = {{true, 158 + 32}, {false, 124 + 32}};
  for (const Case& c : cases) {
    replay.withName = c.withName;
    FileLinks links;
    links.readable = true;
    ASSERT_TRUE(rcdwrite::WriteReplay(replay, &links.file, &error)) << error;
    ASSERT_EQ(links.file.size(), c.size);
    SetReplayManipulatorLinks(&links);
    ReplayData data;
    ASSERT_TRUE(data.LoadFile("replay:/record01.rcd"));
    SetReplayManipulatorLinks(nullptr);
    ASSERT_EQ(data.GetSampleCount(), 2);
    EXPECT_EQ(data.playerNo, 7);
    EXPECT_EQ(data.GetArmStyle(), 3);
    EXPECT_TRUE(data.GetStateBit30());
    EXPECT_TRUE(data.GetStateBit31());
    tl_float32 at[3];
    ReplayData::UnpackPosition(data.GetSample(0)->position, at);
    EXPECT_FLOAT_EQ(at[0], 1300.0f);
    EXPECT_FLOAT_EQ(at[1], -650.0f);
    EXPECT_FLOAT_EQ(at[2], -1300.0f);
    EXPECT_EQ((data.GetSample(0)->position.w1 >> 21) & 15u, 15u);
    EXPECT_FLOAT_EQ(ReplayData::UnpackHeading(data.GetSample(0)->position), -3.14159265f);
    EXPECT_EQ(data.GetSample(0)->upWord, 0x12345678u);
    EXPECT_EQ(data.GetSample(0)->mvWord, 0x9abcdef0u);
    ReplayData::UnpackPosition(data.GetSample(1)->position, at);
    EXPECT_FLOAT_EQ(at[0], -0.01f);
    EXPECT_FLOAT_EQ(at[1], 0.01f);
    EXPECT_FLOAT_EQ(at[2], 1.23f);
    EXPECT_EQ(data.GetSample(1)->upWord, 0xC0000042u);
    EXPECT_EQ(data.GetGender(), 0);
    EXPECT_EQ(data.GetEquipId(0), 1000);
    EXPECT_EQ(data.GetEquipId(19), 42);
    EXPECT_EQ(data.GetEquipId(5), -1);
    EXPECT_EQ(data.name[0], c.withName ? u'A' : 0);
    EXPECT_EQ(data.name[4], c.withName ? u'a' : 0);
    EXPECT_EQ(data.name[5], 0);
  }
  // Descriptions the writer refuses.
  const char* bad[] = {"sample 130001 0 0 0 64 0 0\n", "sample 0 0 0 16 64 0 0\n", "sample 0 0 0 0 128 0 0\n",
                       "equip 20 1\n", "player x\n", "colour 3\n", "sample 1 2 3\n"};
  for (const char* b : bad) EXPECT_FALSE(rcdwrite::ParseReplay(b, &replay, &error)) << b;
  // Seventeen letters fill the 34 bytes of the name with no room for a closing zero. The text
  // still parses; it is the writing that fails.
  ASSERT_TRUE(rcdwrite::ParseReplay("name ABCDEFGHIJKLMNOPQ\n", &replay, &error));
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(rcdwrite::WriteReplay(replay, &bytes, &error));
}

class RecorderLines : public DbgMenuDraw {
 public:
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  void PrintLine(const tl_wchar* text) override { lines.push_back(text); }
  tl_int32 GetVisibleRows() override { return 40; }
  std::vector<std::u16string> lines;
};

TEST(ReplayRecorderPage, OneLinePerQueuePositionWithTheFormOfTheUpperWord) {
  // Declared outside the block below, since the recorder takes its page out of root when it is
  // destroyed and root must still exist then.
  DbgMenuStaticLabelNode root(u"Player");
  {
    ReplayRecorder recorder(1);
    recorder.BuildDebugPage(&root);
    recorder.BuildDebugPage(&root);  // once
    ASSERT_EQ(root.GetChildCount(), 1u);
    auto* page = static_cast<DbgMenuItemNode*>(root.GetChild(0));
    ASSERT_EQ(page->GetChildCount(), 28u);
    ReplaySampleInput in;
    recorder.Update(0.34f, in, 1, 0, 0, 0);  // the first step only starts the clock
    // The top bits pick the ending: 0xC000002A prints the event with 0x2A = 42, 0x80000009 the
    // throw with 9, and a word with neither top bit prints no ending.
    const tl_uint32 ups[] = {0xC000002Au, 0x80000009u, 0x00010005u};
    for (tl_uint32 i = 0; i < 3; ++i) {
      in.upWord = ups[i];
      in.mvWord = 7;
      recorder.Update(0.34f, in, 1, i, 0, 0);
    }
    ASSERT_EQ(recorder.GetSampleCount(), 3);
    RecorderLines draw;
    for (tl_size i : {0u, 1u, 2u, 27u}) page->GetChild(i)->Draw(draw, 0);
    ASSERT_EQ(draw.lines.size(), 4u);
    EXPECT_EQ(draw.lines[0], u"00:0.0(064) UP>C000002A MV>00000007←イベント:42");
    EXPECT_EQ(draw.lines[1], u"01:0.0(064) UP>80000009 MV>00000007←投げ:9");
    EXPECT_EQ(draw.lines[2], u"02:0.0(064) UP>00010005 MV>00000007");
    EXPECT_EQ(draw.lines[3], u"27:---");
  }
  // The recorder takes its page with it.
  EXPECT_EQ(root.GetChildCount(), 0u);
}

}  // namespace recordertest
}  // namespace chrtest
