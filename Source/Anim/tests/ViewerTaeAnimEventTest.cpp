/*
 * Tests how a viewer event handler turns timed animation events into sounds and queue links. Each
 * test builds a raw parameter block, wraps it in a cursor, hands it to HandleEvent and checks both
 * the returned bool and the effect. Sound events end in a recording link installed globally for
 * the length of a test, while link events end in the queues of a real queue controller. The fakes
 * carry the answers the handler asks for, so a test steers it by setting their fields before the
 * call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Math/MathTypes.h"
#include "Source/Anim/AnimQueue.h"
#include "Source/Anim/ViewerTaeAnimEvent.h"
#include "Source/Anim/tests/AnimPackageFixture.h"

using namespace NS_ZARN;
using namespace animtest;

namespace viewertest {

// Records the sounds played and answers the three tables from sets of indices.
class RecordingSoundLink : public TaeSoundLink {
 public:
  // One entry per call, in call order, with the values exactly as the handler passed them after
  // any rewriting.
  struct Played {
    tl_int32 kind, id;
    Vec4 position;
  };
  void PlayTaeSound(tl_int32 kind, tl_int32 id, const Vec4& position) override {
    played.push_back({kind, id, position});
  }
  bool IsSoundTableSilent(tl_int32 index) const override { return index == silent; }
  bool IsSoundTableShifted(tl_int32 index) const override { return index == shifted; }
  bool IsSoundKindRuleMarked(tl_int32 index) const override { return index == marked; }

  std::vector<Played> played;
  // Each table answers yes for a single index. The value -1 matches none of the indices used here,
  // so every table starts out saying no.
  tl_int32 silent = -1, shifted = -1, marked = -1;
};

// Knows one dummy polygon, id 191, placed at (4, 5, 6). Other ids report zero matrices, which is
// how the tests provoke the fallback position.
class FakeModel : public ViewerModel {
 public:
  tl_int32 GetDmyPolyMatrices44(tl_int32 referenceId, tl_int32 count, Mtx44* out) override {
    asked.push_back(referenceId);
    if (referenceId != 191) return 0;
    if (out && count > 0) {
      std::memset(out, 0, sizeof(Mtx44));
      // The translation sits in the fourth row, so a sound placed by this matrix shows up with x =
      // 4.
      out->m[3][0] = 4.0f;
      out->m[3][1] = 5.0f;
      out->m[3][2] = 6.0f;
      out->m[3][3] = 1.0f;
    }
    return 1;
  }
  std::vector<tl_int32> asked;
};

// A cursor over a parameter block built in the test.
struct Event {
  // Each word is stored low byte first, so 0x10C becomes 0C 01 00 00. An empty list gives a null
  // pointer and size 0, the case of an event without parameters.
  Event(tl_int32 type, std::vector<std::uint32_t> words, bool entered = true) : bytes(words.size() * 4) {
    for (std::size_t i = 0; i < words.size(); ++i)
      for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<tl_uint8>(words[i] >> (8 * b));
    cursor.type = type;
    // The cursor borrows this buffer and does not copy it, so the Event has to outlive every use
    // of its cursor.
    cursor.params = bytes.empty() ? nullptr : bytes.data();
    cursor.paramSize = static_cast<tl_uint32>(bytes.size());
    cursor.entered = entered;
  }
  std::vector<tl_uint8> bytes;
  TaeEventCursor cursor;
};

class ViewerTaeAnimEventTest : public ::testing::Test {
 protected:
  // The link is global state pointing into the fixture. TearDown clears it before link_ is
  // destroyed, otherwise later tests would reach a dead object.
  void SetUp() override { SetTaeSoundLink(&link_); }
  void TearDown() override { SetTaeSoundLink(nullptr); }

  RecordingSoundLink link_;
  ViewerTaeAnimEvent viewer_{nullptr, nullptr};
};

// Each row sets the flags and tables, sends one event and expects exactly one sound. With code 0
// at 0x10C the low byte is 12, so id 123456 keeps 1234 and becomes 123412; kind 9 takes 34 from
// code 1 and gives 123434.
TEST_F(ViewerTaeAnimEventTest, TheSoundTableFlagRewritesKindAndId) {
  viewer_.soundCode[0] = 0x10C;  // low 8 bits: 12
  viewer_.soundCode[1] = 34;
  viewer_.soundTableIndex = 3;
  const struct {
    tl_uint8 flag, variant;
    tl_int32 type, kind, id, marked, shifted;
    tl_int32 playedKind, playedId;
  } cases[] = {
      {0, 1, 128, 8, 123456, -1, -1, 8, 123456},   // without the flag: as written
      {1, 1, 128, 8, 123456, -1, -1, 1, 123412},   // kind 8: the last two digits from code 0
      {1, 1, 128, 8, 123456, 3, -1, 10, 123412},   // the rules mark the index: kind 10
      {1, 1, 128, 9, 123456, -1, -1, 1, 123434},   // kind 9: from code 1
      {1, 1, 128, 5, 123456, 3, -1, 5, 123456},    // other kinds stay
      {1, 1, 130, 5, 2000, -1, 3, 5, 102000},      // type 130: +100000 for a shifted index
      {1, 0, 130, 5, 2000, -1, -1, 5, 2001},       // and +1 without the variant flag
      {1, 0, 129, 5, 2000, -1, 3, 5, 2000},        // only type 130
      {0, 0, 130, 5, 2000, -1, 3, 5, 2000},        // only with the flag
  };
  for (const auto& c : cases) {
    // The link is shared by all rows, so the record is emptied to keep the size check about this
    // row alone.
    link_.played.clear();
    link_.marked = c.marked;
    link_.shifted = c.shifted;
    viewer_.soundTableFlag = c.flag;
    viewer_.variantFlag = c.variant;
    Event e(c.type, {static_cast<std::uint32_t>(c.kind), static_cast<std::uint32_t>(c.id), 7});
    EXPECT_TRUE(viewer_.HandleEvent(e.cursor));
    ASSERT_EQ(link_.played.size(), 1u) << c.type << " " << c.kind;
    EXPECT_EQ(link_.played[0].kind, c.playedKind) << c.type << " " << c.kind;
    EXPECT_EQ(link_.played[0].id, c.playedId) << c.type << " " << c.kind;
  }
}

// Every rejected event must return false as well as stay unheard. The cases are set up so that
// only one reason for rejection applies at a time.
TEST_F(ViewerTaeAnimEventTest, SilentIndicesShortBlocksAndOtherWindowsPlayNothing) {
  viewer_.soundTableFlag = 1;
  viewer_.soundTableIndex = 2;
  link_.silent = 2;
  Event silent(128, {1, 100});
  EXPECT_FALSE(viewer_.HandleEvent(silent.cursor));
  // Lifting the silence makes the refusals below come from their own cause and not from the table.
  link_.silent = -1;
  Event notEntered(128, {1, 100}, false);
  EXPECT_FALSE(viewer_.HandleEvent(notEntered.cursor));
  // One word holds the kind but no id, so the block is too short to play.
  Event shortBlock(128, {1});
  EXPECT_FALSE(viewer_.HandleEvent(shortBlock.cursor));
  Event none(129, {});
  EXPECT_FALSE(viewer_.HandleEvent(none.cursor));
  Event other(131, {1, 100, 2});
  EXPECT_FALSE(viewer_.HandleEvent(other.cursor));
  EXPECT_TRUE(link_.played.empty());
  // Without a link installed nothing is heard, and nothing breaks.
  SetTaeSoundLink(nullptr);
  Event plain(128, {1, 100});
  // The result says that the event was handled, not that anything was heard, so it stays true
  // without a link.
  EXPECT_TRUE(viewer_.HandleEvent(plain.cursor));
  EXPECT_TRUE(link_.played.empty());
}

// The expected x tells where the sound was placed: 4 comes from the dummy polygon, 1 from
// soundPosition. Types 129 and 130 read the third word as a polygon id; type 128 ignores it. An
// unknown id, a missing model or a block without the third word still plays, at the fallback
// position.
TEST_F(ViewerTaeAnimEventTest, DummyPolygonSoundsFallBackToTheSoundPosition) {
  viewer_.soundPosition = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
  FakeModel model;
  const struct {
    tl_int32 type;
    std::vector<std::uint32_t> words;
    bool withModel;
    float x;
  } cases[] = {{129, {1, 10, 191}, true, 4.0f},  {130, {1, 10, 191}, true, 4.0f}, {128, {1, 10, 191}, true, 1.0f},
               {129, {1, 10, 55}, true, 1.0f},   {129, {1, 10, 191}, false, 1.0f}, {129, {1, 10}, true, 1.0f}};
  for (const auto& c : cases) {
    link_.played.clear();
    viewer_.model = c.withModel ? &model : nullptr;
    Event e(c.type, c.words);
    EXPECT_TRUE(viewer_.HandleEvent(e.cursor));
    ASSERT_EQ(link_.played.size(), 1u);
    EXPECT_FLOAT_EQ(link_.played[0].position.x, c.x) << c.type << " " << c.words.size();
  }
}

class ViewerLinkTest : public AnimPackageTest {};

TEST_F(ViewerLinkTest, ALinkEventReachesEveryBusyQueueOnce) {
  gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  AnimSet set;
  set.files = {{100, Clip(skeleton, gwtools::IdleClip(skeleton))}};
  FakeCapsule* capsule = Capsule(u"c5000", Binder({BinderEntry(1000000, SkeletonBytes(skeleton))}), set);
  AnimCtrl* ctrl = AnimCtrl::Create(capsule, nullptr, 4, 1, false);
  ASSERT_NE(ctrl, nullptr);
  AnimQueueCtrl* queues = AnimQueueCtrl::Create(ctrl);
  ASSERT_NE(queues, nullptr);
  AnimQueueEntry e;
  e.animId = 100;
  // Two busy queues are needed to show that the link goes to all of them and not just to the
  // first.
  const AnimQueueHandle a = queues->Request(e, kInvalidAnimQueueHandle);
  const AnimQueueHandle b = queues->Request(e, kInvalidAnimQueueHandle);
  ASSERT_TRUE(queues->IsBusy(a) && queues->IsBusy(b));
  ViewerTaeAnimEvent viewer(ctrl, queues);
  // The second, third and fourth words come back as fromId, toId and blendFrames.
  Event link(24, {0, 3000, 3100, 45});
  EXPECT_TRUE(viewer.HandleEvent(link.cursor));
  EXPECT_TRUE(viewer.HandleEvent(link.cursor));  // every frame of the window; listed once
  for (AnimQueueHandle h : {a, b}) {
    ASSERT_EQ(queues->GetQueue(h)->GetLinks().size(), 1u);
    const AnimQueueLink& l = queues->GetQueue(h)->GetLinks()[0];
    EXPECT_EQ(l.fromId, 3000);
    EXPECT_EQ(l.toId, 3100);
    EXPECT_EQ(l.blendFrames, 45);
  }
  // The remaining queues are idle and must not pick up the link.
  for (int i = 0; i < AnimQueueCtrl::kQueueCount; ++i) {
    const AnimQueue* q = queues->GetQueueAt(i);
    if (q->GetHandle() != a && q->GetHandle() != b) {
      EXPECT_TRUE(q->GetLinks().empty());
    }
  }
  // A link event whose block lacks its parameters adds nothing.
  Event shortLink(24, {0, 3000, 3100});
  EXPECT_FALSE(viewer.HandleEvent(shortLink.cursor));
  // The block is complete here, so the refusal can only come from the missing queue controller.
  ViewerTaeAnimEvent noQueues(ctrl, nullptr);
  EXPECT_FALSE(noQueues.HandleEvent(link.cursor));
  queues->ClearLinks();
  EXPECT_TRUE(queues->GetQueue(a)->GetLinks().empty());
  // The queue controller was created from ctrl, so it is destroyed first.
  AnimQueueCtrl::Destroy(queues);
  AnimCtrl::Destroy(ctrl);
}

}  // namespace viewertest
