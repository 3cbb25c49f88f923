// Replay playback: duration and fades, the frame rhythm, event animations started once,
// the jump over a far frame, and record files whose count does not fit their size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/ReplayManipulator.h"

namespace chrtest {
namespace replaytest {

using namespace NS_ZARN;

// Movement does nothing and the foot result is 0, so the tests read the manipulator's own fields,
// not where the character ends up.
class Ctrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

// `out` is filled even when the read is reported as failed, so a caller that overlooks the result
// would still load the bytes.
class Links : public ReplayManipulatorLinks {
 public:
  bool ReadRecordFile(const char* name, std::vector<tl_uint8>* out) override {
    lastName = name;
    *out = file;
    return readable;
  }
  void PlayEventAnimation(ChrIns&, tl_int32 animId) override { played.push_back(animId); }
  std::vector<tl_uint8> file;
  bool readable = true;
  std::string lastName;
  std::vector<tl_int32> played;
};

ReplayFrame FrameAt(tl_float32 x, tl_uint32 wordA = 3, tl_uint32 wordB = 4) {
  ReplayFrame f;
  const tl_float32 p[3] = {x, 0.0f, 0.0f};
  ReplayData::PackPosition(p, f.position, 0.0f, 0.0f);
  f.wordA = wordA;
  f.wordB = wordB;
  return f;
}

ReplayRecord* Record(std::vector<ReplayFrame> frames) {
  ReplayRecord* r = new ReplayRecord();
  r->frames = frames;
  return r;
}

void Put(std::vector<tl_uint8>& out, tl_uint32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<tl_uint8>(v >> (8 * i)));
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetReplayManipulatorLinks(&links);
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) Ctrl();
    ctrl->chrIns = chr;
    chr->SetCtrl(ctrl);
  }
  void TearDown() override {
    // Only chr is deleted here, and the links are cleared after it, so they stay set while it is
    // destroyed.
    TLDelete(chr);
    SetReplayManipulatorLinks(nullptr);
  }
  Links links;
  EnemyIns* chr = nullptr;
  Ctrl* ctrl = nullptr;
};

TEST_F(ReplayTest, ThirtyFramesLastTenSecondsAndFadeOutAtNine) {
  ReplayManipulator m;
  // 30 frames of 10 updates each at 30 updates a second: 300 / 30 = 10 s.
  m.SetReplayData(Record(std::vector<ReplayFrame>(30, FrameAt(0.0f))));
  EXPECT_FLOAT_EQ(m.duration, 10.0f);
  m.Update(0.5f, ctrl);
  EXPECT_GT(chr->fadeRate, 0.0f);  // faded in from the first update
  // Cleared by hand, so the 0 after the loop shows that the last update in it left no fade. The
  // first update and these 17 make 18 * 0.5 = 9.0 s.
  chr->fadeRate = 0.0f;
  for (int i = 0; i < 17; ++i) m.Update(0.5f, ctrl);  // 9.0 s elapsed
  EXPECT_EQ(chr->fadeRate, 0.0f);
  m.Update(0.5f, ctrl);  // the update at 9 s: 1.0 s remains
  EXPECT_LT(chr->fadeRate, 0.0f);
}

TEST_F(ReplayTest, FramesApplyFirstAtOnceThenEveryTenUpdatesWithTime) {
  ReplayManipulator m;
  m.SetReplayData(Record({FrameAt(1.0f, 5, 6), FrameAt(2.0f, 7, 8)}));
  m.Update(0.0f, ctrl);  // the first frame whatever the step
  EXPECT_EQ(m.frameIndex, 1);
  EXPECT_EQ(m.netActiveStateId, 5);
  EXPECT_EQ(m.netPassiveStateId, 6);
  EXPECT_TRUE(m.TakeAllReceived());
  for (int i = 0; i < 20; ++i) m.Update(0.0f, ctrl);  // paused: held
  EXPECT_EQ(m.frameIndex, 1);
  // Nine steps are 0.3 s and still hold the frame; the tenth reaches a third of a second and
  // brings the next.
  for (int i = 0; i < 9; ++i) m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.frameIndex, 1);
  m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(m.frameIndex, 2);
  EXPECT_EQ(m.netActiveStateId, 7);
  EXPECT_FALSE(m.finished);
  // The last frame is held for its ten updates as well before the replay counts as finished.
  for (int i = 0; i < 10; ++i) m.Update(1.0f / 30.0f, ctrl);
  EXPECT_TRUE(m.finished);
}

TEST_F(ReplayTest, EqualEventWordsStartTheAnimationOnce) {
  const tl_uint32 word = 0x80000000u | 0x10000000u | 6000u;
  ReplayManipulator m;
  m.SetReplayData(Record({FrameAt(0.0f, word), FrameAt(0.0f, word), FrameAt(0.0f, 3), FrameAt(0.0f, word)}));
  // Frames fall on updates 1, 11, 21 and 31, so 31 updates apply all four: the first starts 6000,
  // the equal second does not, the plain word 3 comes between, and the fourth starts 6000 again.
  for (int i = 0; i < 31; ++i) m.Update(1.0f / 30.0f, ctrl);
  EXPECT_EQ(links.played, (std::vector<tl_int32>{6000, 6000}));  // again after a state frame
}

TEST_F(ReplayTest, FarFramesJumpNearOnesGlide) {
  ReplayManipulator m;
  m.SetReplayData(Record({FrameAt(20.0f)}));
  m.Update(1.0f / 30.0f, ctrl);
  // At distance 20 the whole way is corrected in one update; at distance 5, below, one update
  // takes a tenth, 0.5, and sets a direction of length 1.
  EXPECT_NEAR(m.positionCorrection.x, 20.0f, 0.01f);
  ReplayManipulator near;
  near.SetReplayData(Record({FrameAt(5.0f)}));
  near.Update(1.0f / 30.0f, ctrl);
  EXPECT_NEAR(near.positionCorrection.x, 0.5f, 0.01f);
  EXPECT_FLOAT_EQ(std::sqrt(near.moveDir.x * near.moveDir.x + near.moveDir.z * near.moveDir.z), 1.0f);
}

TEST_F(ReplayTest, RecordFilesAreCheckedAgainstTheirSize) {
  std::vector<tl_uint8> file;
  // A 12-byte header led by the frame count, then 16 bytes a frame: 12 + 2 * 16 = 44 bytes.
  Put(file, 2);
  Put(file, 0);
  Put(file, 1);
  for (const ReplayFrame& f : {FrameAt(1.0f, 9, 10), FrameAt(2.0f)}) {
    Put(file, f.position.w0);
    Put(file, f.position.w1);
    Put(file, f.wordA);
    Put(file, f.wordB);
  }
  links.file = file;
  ReplayManipulator m;
  m.LoadRecordNumber(3);
  EXPECT_EQ(links.lastName, "replay:/record03.rcd");
  ASSERT_EQ(m.replayData->GetFrameCount(), 2);
  EXPECT_FLOAT_EQ(m.duration, 20.0f / 30.0f);
  EXPECT_EQ(m.replayData->frames[0].wordB, 10u);

  // A count larger than the frames present, a huge count, a cut header, a missing file.
  std::vector<tl_uint8> lying = file;
  // Byte 0 is the low byte of the count, so it becomes 3; byte 3 is the high one, so the huge
  // count becomes 0xFF000002.
  lying[0] = 3;
  std::vector<tl_uint8> huge = file;
  huge[3] = 0xFF;
  for (const std::vector<tl_uint8>& bad : {lying, huge, std::vector<tl_uint8>(file.begin(), file.begin() + 11)}) {
    links.file = bad;
    m.LoadRecordNumber(3);
    // m held two good frames before the loop, so 0 shows that a bad file empties the record
    // instead of leaving the old one.
    EXPECT_EQ(m.replayData->GetFrameCount(), 0);
    m.Update(1.0f / 30.0f, ctrl);
    EXPECT_TRUE(m.finished);
  }
  links.readable = false;
  ReplayManipulator missing;
  missing.LoadRecordNumber(4);
  EXPECT_EQ(missing.replayData->GetFrameCount(), 0);
}

}  // namespace
}  // namespace chrtest
