/*
 * Checks sound names, the handles that stand for cues and emitters, the messages those handles and
 * the front-end functions post, and the shapes built from regions. Handle tests run on the
 * fixture's manager: operations put messages in its ring, ProcessMessages drains them into a
 * handler that records them, and queries read the cue directly through the cue table. Settings
 * that affect the ring must be loaded before Manager() is called, since that call applies them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"

using namespace soundtest;

// The category picks the letter, and the number keeps its last nine digits, padded with zeros:
// 1234567890 in category 4 becomes p234567890. Categories 12 and 0xFFFFFFFF have no letter and
// give a question mark.
TEST(SoundId, FormatSoundIdNameGivesOneLetterAndNineDigits) {
  const struct {
    tl_int32 number;
    tl_uint32 category;
    const char* name;
  } cases[] = {
      {1234, 0, "a000001234"},       {1234567890, 4, "p234567890"}, {0, 11, "y000000000"},
      {999999999, 1, "c999999999"},  {5, 12, "?000000005"},         {5, 0xFFFFFFFFu, "?000000005"},
      {2147483647, 6, "m147483647"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.name, FormatSoundIdName(c.number, c.category).GetName()) << c.name;
}

TEST(SoundId, NamesKeepAtMost255BytesAndTheirTerminator) {
  const std::string narrow(300, 'n');
  EXPECT_EQ(std::string(255, 'n'), VCSoundID(narrow.c_str()).GetName());
  const std::u16string wide(300, u'w');
  EXPECT_EQ(std::string(255, 'w'), VCSoundID(wide.c_str()).GetName());
  EXPECT_STREQ("", VCSoundID(static_cast<const char*>(nullptr)).GetName());
  EXPECT_STREQ("", VCSoundID(static_cast<const tl_wchar*>(nullptr)).GetName());
  EXPECT_STREQ("s000012345", VCSoundID(u"s000012345").GetName());
  // Wide text becomes the engine's narrow encoding (code page 932): two bytes a character.
  EXPECT_STREQ("\x82\xa0", VCSoundID(u"\u3042").GetName());
  // The 200 characters would need 400 bytes. Of the 255 allowed, 127 whole characters fill 254,
  // and the odd byte stays unused.
  const std::u16string kana(200, u'\u3042');
  const std::string kept = VCSoundID(kana.c_str()).GetName();
  EXPECT_EQ(254u, kept.size());  // no character is cut in half
}

TEST(SoundHandles, SoundHandleValueOperations) {
  VCSoundHandle a(0x10002, 0x30004);
  VCSoundHandle b(a);
  EXPECT_TRUE(a.Equals(b));
  // The cue half is the same and only the emitter half differs, so equality must compare both.
  b = VCSoundHandle(0x10002, 0);
  EXPECT_TRUE(a.NotEquals(b));
  b.Assign(a);
  EXPECT_TRUE(b.Equals(a));
  b.Reset();
  EXPECT_TRUE(b.Equals(VCSoundHandle::kInvalid));
  EXPECT_TRUE(b.GetCue().IsInvalid());
  EXPECT_TRUE(b.GetEmitter().IsInvalid());
  // A handle id holds the index in its low 16 bits and the generation above them: 0x10002 is index
  // 2, generation 1.
  EXPECT_EQ(2, a.GetCue().GetIndex());
  EXPECT_EQ(1, a.GetCue().GetGeneration());
}

class HandleOperations : public ManagerFixture {};

TEST_F(HandleOperations, TheInvalidHandlePostsNothing) {
  TestManager& m = Manager();
  const VCCueHandle invalid = VCCueHandle::kInvalid;
  EXPECT_FALSE(invalid.Play());
  EXPECT_FALSE(invalid.Stop());
  EXPECT_FALSE(invalid.SendCommand9());
  EXPECT_FALSE(invalid.SendCommand10());
  EXPECT_FALSE(invalid.SetVolume(0.5f));
  EXPECT_FALSE(invalid.StopIfLooping());
  EXPECT_FALSE(VCEmitterHandle::kInvalid.SetPosition(Point3{1, 2, 3}, true));
  // Returning false is not enough: the ring must also stay empty, so no message with an invalid id
  // reaches the dispatch.
  EXPECT_EQ(0u, m.GetMessageBuffer().GetUsedBytes());
  EXPECT_TRUE(invalid.IsStopped());
  EXPECT_FALSE(invalid.IsPlaying());
  EXPECT_FALSE(invalid.HasStarted());
}

TEST_F(HandleOperations, EachOperationPostsItsCueMessage) {
  TestManager& m = Manager();
  const VCCueHandle cue(0x20001);
  // A plain cue message is 12 bytes, with the handle id at offset 8. SetVolume adds a float at
  // offset 12, which makes 16.
  const struct {
    bool (*post)(const VCCueHandle&);
    tl_uint8 command;
    tl_uint16 size;
  } cases[] = {
      {[](const VCCueHandle& h) { return h.Play(); }, 0, 12},
      {[](const VCCueHandle& h) { return h.Stop(); }, 1, 12},
      {[](const VCCueHandle& h) { return h.SendCommand9(); }, 9, 12},
      {[](const VCCueHandle& h) { return h.SendCommand10(); }, 10, 12},
      {[](const VCCueHandle& h) { return h.StopIfLooping(); }, 14, 12},
      {[](const VCCueHandle& h) { return h.SetVolume(0.25f); }, 4, 16},
  };
  std::vector<std::vector<tl_uint8>> seen;
  // The bytes are copied out because they are read after the ring has been drained. Messages
  // arrive in posting order, so seen[i] pairs with cases[i].
  m.onMessage = [&](TestManager&, const VCMessageView& v) { seen.emplace_back(v.Data(), v.Data() + v.GetSize()); };
  for (const auto& c : cases) EXPECT_TRUE(c.post(cue));
  m.ProcessMessages();
  ASSERT_EQ(6u, seen.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const VCMessageView v(seen[i].data());
    EXPECT_EQ(kVCCategoryCue, v.GetCategory());
    EXPECT_EQ(cases[i].command, v.GetCommand());
    EXPECT_EQ(cases[i].size, v.GetSize());
    EXPECT_EQ(0x20001u, v.U32(8));
  }
  EXPECT_EQ(0.25f, VCMessageView(seen[5].data()).F32(12));
}

TEST_F(HandleOperations, QueriesReadTheCueUnderTheTableLock) {
  TestManager& m = Manager();
  TestCue* cue = NewCue();
  const VCCueHandle handle = m.GetCueManager().Allocate(cue);
  // The two queries are not opposites: 0x29 answers true to both, while 0x1, 0x49 and 0x89 answer
  // false to both. In these cases a cue reads as stopped when bit 0 is clear or bit 0x20 is set.
  const struct {
    tl_uint32 state;
    bool stopped, playing;
  } cases[] = {
      {0x0, true, false},  {0x1, false, false},  {0x9, false, true},   {0x29, true, true},
      {0x49, false, false}, {0x89, false, false}, {0x20, true, false},
  };
  for (const auto& c : cases) {
    cue->state = c.state;
    EXPECT_EQ(c.stopped, handle.IsStopped()) << c.state;
    EXPECT_EQ(c.playing, handle.IsPlaying()) << c.state;
  }
  cue->started = true;
  EXPECT_TRUE(handle.HasStarted());
  // Released, and the slot taken by another cue: the old handle no longer resolves.
  EXPECT_TRUE(m.GetCueManager().ReleaseCue(handle));
  TestCue* other = NewCue();
  other->state = 0x9;
  other->started = true;
  const VCCueHandle reused = m.GetCueManager().Allocate(other);
  // The slot index is the same, so only the generation can tell the old handle from the new one.
  // The new cue is set to playing and started so that a wrongly resolved handle would show.
  EXPECT_EQ(handle.GetIndex(), reused.GetIndex());
  EXPECT_TRUE(handle.IsStopped());
  EXPECT_FALSE(handle.IsPlaying());
  EXPECT_FALSE(handle.HasStarted());
  EXPECT_TRUE(reused.IsPlaying());
}

namespace {

// A cue whose update is seen half done by a query that reads it beside the update: the
// update marks itself, lets time pass and unmarks; the state query notes the mark.
class SlowUpdateCue : public TestCue {
 public:
  bool Update(tl_float32) override {
    updating.store(true);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    updating.store(false);
    return true;
  }
  tl_uint32 GetState() const override {
    if (updating.load()) seenMidUpdate.store(true);
    return TestCue::GetState();
  }
  std::atomic<bool> updating{false};
  // Mutable because the const state query records what it saw.
  mutable std::atomic<bool> seenMidUpdate{false};
};

}  // namespace

TEST_F(HandleOperations, QueriesNeverReadACueTheSoundThreadIsUpdating) {
  TestManager& m = Manager();
  auto* cue = new (TLGetDefaultHeap()) SlowUpdateCue();
  const VCCueHandle handle = m.GetCueManager().Allocate(cue);
  std::atomic<bool> stop{false};
  std::thread sound([&] {
    while (!stop.load()) m.UpdateStep(0.001f);
  });
  // Queries all the while the thread makes its first 200 updates.
  while (m.updates.load() < 200) {
    handle.IsStopped();
    handle.IsPlaying();
  }
  stop.store(true);
  // The thread uses the manager and the stop flag by reference, so it must end before the test
  // reads the result and the fixture tears the manager down.
  sound.join();
  EXPECT_FALSE(cue->seenMidUpdate.load());
}

TEST_F(HandleOperations, PlaySoundCreatesThenPlaysAndIsNotPlayingUntilTheThreadRan) {
  TestManager& m = Manager();
  std::vector<tl_uint8> commands;
  m.onMessage = [&](TestManager&, const VCMessageView& v) { commands.push_back(v.GetCommand()); };
  const VCSoundHandle sound = PlaySound(FormatSoundIdName(1, 0), -1, 0, true);
  ASSERT_FALSE(sound.GetCue().IsInvalid());
  // The cue already exists here, created on the calling thread, but the play command is still only
  // a message in the ring.
  EXPECT_FALSE(sound.GetCue().IsPlaying());
  m.ProcessMessages();
  // Play is the only message, so creating the cue posted none.
  EXPECT_EQ(std::vector<tl_uint8>{VCMsg::kCuePlay}, commands);
}

TEST_F(HandleOperations, AClearForceFlagPostsOnlyBelowTheMessageLimit) {
  // Must come before Manager(), which reads the limit from the settings when it applies them.
  LoadSettings("MessageBuffSize = 100\nMessageBufferLimit = 50\n");
  TestManager& m = Manager();
  EXPECT_EQ(50u, m.GetMessageLimit());
  const VCEmitterHandle emitter(0x10000);
  EXPECT_TRUE(emitter.SetPosition(Point3{1, 2, 3}, false));  // 0 used
  EXPECT_TRUE(emitter.SetPosition(Point3{1, 2, 3}, false));  // 24 used
  EXPECT_TRUE(emitter.SetPosition(Point3{1, 2, 3}, false));  // 48 used, still below
  EXPECT_FALSE(emitter.SetPosition(Point3{1, 2, 3}, false)); // 72 used: at the limit
  EXPECT_FALSE(PostParameterValue(3, 1.0f, false));
  // Creation obeys the limit too; a refused sound comes back with cue id 0.
  EXPECT_FALSE(CreateSound(FormatSoundIdName(1, 0), -1, 0, false).GetCue().GetId() != 0);
  EXPECT_TRUE(PostParameterValue(3, 1.0f, true));  // force: the ring decides
  // Three position messages of 24 bytes make 72, and the forced parameter message adds 16. The
  // total of 88 is past the limit of 50 but fits the ring of 100.
  EXPECT_EQ(88u, m.GetMessageBuffer().GetUsedBytes());
}

TEST_F(HandleOperations, FrontEndPostsTheirLayouts) {
  TestManager& m = Manager();
  std::vector<std::vector<tl_uint8>> seen;
  m.onMessage = [&](TestManager&, const VCMessageView& v) { seen.emplace_back(v.Data(), v.Data() + v.GetSize()); };
  EXPECT_FALSE(PostParameterValue(0xFFFF, 1.0f, true));
  EXPECT_FALSE(PostCategoryVolume(0xFFFF, 1.0f));
  EXPECT_FALSE(PostSuspendCueGroup(-1));
  EXPECT_FALSE(PostGlobalParameterByName(nullptr, 1.0f, true));
  EXPECT_FALSE(SetListenerCount(5));
  EXPECT_TRUE(PostParameterValue(7, 0.5f, true));
  EXPECT_TRUE(PostGlobalParameterByName("room", 2.0f, true));
  EXPECT_TRUE(SetListenerCount(2));
  m.ProcessMessages();
  // The refused calls leave nothing behind. The first two accepted calls post one message each,
  // and SetListenerCount(2) posts three: the count, then two that carry the pairs 1, 0 and 2, 1.
  ASSERT_EQ(5u, seen.size());
  const VCMessageView p(seen[0].data());
  EXPECT_EQ(1, p.GetCommand());
  EXPECT_EQ(7, p.U16(8));
  EXPECT_EQ(0, p.U16(10));
  EXPECT_EQ(0.5f, p.F32(12));
  const VCMessageView g(seen[1].data());
  EXPECT_EQ(19, g.GetCommand());
  EXPECT_EQ(2.0f, g.F32(8));
  EXPECT_STREQ("room", static_cast<const char*>(g.Ptr(16)));
  EXPECT_EQ(3, VCMessageView(seen[2].data()).GetCommand());
  EXPECT_EQ(48, VCMessageView(seen[2].data()).GetSize());
  EXPECT_EQ(2u, VCMessageView(seen[2].data()).U32(8));
  const VCMessageView w1(seen[3].data()), w2(seen[4].data());
  EXPECT_EQ(1, w1.U16(8));
  EXPECT_EQ(0, w1.U16(10));
  EXPECT_EQ(2, w2.U16(8));
  EXPECT_EQ(1, w2.U16(10));
}

TEST(Regions, ShapesFromRegions) {
  const tl_float32 sphere[3] = {4, 0, 0};
  ZarnRegion r;
  r.shape = 2;
  r.position = {1, 2, 3};
  r.dimensions = sphere;
  // For this shape the first dimension becomes the radius in w, and the position fills x, y and z.
  const Vec4 s = SphereFromRegion(r);
  EXPECT_EQ(1, s.x);
  EXPECT_EQ(2, s.y);
  EXPECT_EQ(3, s.z);
  EXPECT_EQ(4, s.w);
  EXPECT_EQ(0, RegionPosition(r).w);
  // A box 2 wide, 4 deep, 6 high stands on its point: centre 3 above it.
  const tl_float32 box[3] = {2, 4, 6};
  r.shape = 5;
  r.dimensions = box;
  const Obb b = BoxFromRegion(r);
  // Dimensions come as width, depth, height, while the half extents are x, height, depth: 2, 4, 6
  // becomes 1, 3, 2. The centre's y is 2 + 3 = 5.
  EXPECT_EQ(1, b.halfExtents.x);
  EXPECT_EQ(3, b.halfExtents.y);
  EXPECT_EQ(2, b.halfExtents.z);
  EXPECT_EQ(0, b.halfExtents.w);
  EXPECT_FLOAT_EQ(1, b.frame.m[3][0]);
  EXPECT_FLOAT_EQ(5, b.frame.m[3][1]);
  EXPECT_FLOAT_EQ(3, b.frame.m[3][2]);
  // Turned half a turn about Z, the box hangs below its point.
  r.angles = {0, 0, 3.14159265f};
  const Obb turned = BoxFromRegion(r);
  // The half turn flips the upward offset of 3, so the centre's y is 2 - 3 = -1. The tolerance
  // absorbs the rounded angle.
  EXPECT_NEAR(-1, turned.frame.m[3][1], 1e-3);
  const Point3 at = {5, 6, 7};
  // The placement points at the position instead of holding it, so the point must outlive the
  // placement. With no rotation given, the matrix diagonal stays 1.
  ZarnPlacement placement;
  placement.position = &at;
  const Mtx44 m = MatrixFromPlacement(placement);
  EXPECT_EQ(5, m.m[3][0]);
  EXPECT_EQ(7, m.m[3][2]);
  EXPECT_EQ(1, m.m[0][0]);
}
