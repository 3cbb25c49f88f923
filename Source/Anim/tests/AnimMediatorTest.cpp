#include <gtest/gtest.h>

#include "Source/Anim/AnimMediator.h"
#include "Source/Anim/ViewerTaeAnimEvent.h"
#include "Source/Anim/tests/AnimPackageFixture.h"

using namespace NS_ZARN;
using namespace animtest;

namespace mediatortest {

constexpr float kStep = 1.0f / 30.0f;

// A character "c2000" whose animations are:
//   100, 150 idles of 2 s; 200 a walk of 1 s; 3000 an idle of 1 s; 3100 a walk of 1 s;
//   400 (mode 0, 45 frames), 410 (mode 0, 29 frames), 420 (mode 1) and 430 (mode 2
//   from any id) idles whose link event runs 0.2..0.5 s and links 3000 -> 3100 (430:
//   any -> 3100); 600 with a type-301 event ending at 0.4 s.
class AnimMediatorTest : public AnimPackageTest {
 protected:
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    const hkaAnimationContainer* idle = Clip(skeleton_, gwtools::IdleClip(skeleton_));
    const hkaAnimationContainer* shortIdle = Clip(skeleton_, gwtools::IdleClip(skeleton_, 1.0f));
    const hkaAnimationContainer* walk = Clip(skeleton_, gwtools::WalkClip(skeleton_, 1.5f, 1.0f));
    AnimSet set;
    set.files = {{100, idle},       {150, idle},      {200, walk},      {3000, shortIdle}, {3100, walk},
                 {400, idle},       {410, idle},      {420, idle},      {430, idle},       {600, walk}};
    gwtools::TaeFileDesc tae;
    tae.anims = {Anim(400, {Event(0.2f, 0.5f, 24, {0, 3000, 3100, 45})}),
                 Anim(410, {Event(0.2f, 0.5f, 24, {0, 3000, 3100, 29})}),
                 Anim(420, {Event(0.2f, 0.5f, 24, {1, 3000, 3100, 0xFFFFFFFFu})}),
                 Anim(430, {Event(0.2f, 0.5f, 24, {2, 0xFFFFFFFFu, 3100, 0xFFFFFFFFu})}),
                 Anim(600, {Event(0.0f, 0.4f, 301, {7})})};
    capsule_ = Capsule(u"c2000",
                       Binder({BinderEntry(1000000, SkeletonBytes(skeleton_)),
                               BinderEntry(3000000, gwtools::WriteTae(tae))}),
                       set);
    ctrl_ = AnimCtrl::Create(capsule_, nullptr, 8, 1, true);
    ASSERT_NE(ctrl_, nullptr);
    mediator_ = AnimMediator::Create(ctrl_);
    ASSERT_NE(mediator_, nullptr);
    viewer_ = std::make_unique<ViewerTaeAnimEvent>(ctrl_, mediator_->GetQueueCtrl());
  }
  void TearDown() override {
    viewer_.reset();
    AnimMediator::Destroy(mediator_);
    AnimCtrl::Destroy(ctrl_);
  }

  // One character frame: the mediator, the controller, then the time-act events.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      mediator_->Update(kStep);
      ctrl_->Update(kStep, nullptr, nullptr, nullptr);
      mediator_->FireTimeActEvents(viewer_.get());
    }
  }
  AnimQueueCtrl* Queues() { return mediator_->GetQueueCtrl(); }
  const AnimQueue* QueueOf(int slot) { return Queues()->GetQueue(mediator_->GetSlot(slot).queue); }
  int BusyQueues() {
    int n = 0;
    for (int i = 0; i < AnimQueueCtrl::kQueueCount; ++i) n += Queues()->GetQueueAt(i)->IsBusy() ? 1 : 0;
    return n;
  }
  // Steps until the slot's current animation reaches the time (at most 3 s).
  void StepUntil(int slot, float time) {
    for (int i = 0; i < 90 && ctrl_->GetSlotLocalTime(QueueOf(slot)->GetCurrent()) < time; ++i) Step();
  }

  gwtools::HkxSkeleton skeleton_;
  FakeCapsule* capsule_ = nullptr;
  AnimCtrl* ctrl_ = nullptr;
  AnimMediator* mediator_ = nullptr;
  std::unique_ptr<ViewerTaeAnimEvent> viewer_;
};

TEST_F(AnimMediatorTest, SlotsStartEmptyAndActive) {
  for (int i = 0; i < AnimMediator::kSlotCount; ++i) {
    const MediatorSlot& s = mediator_->GetSlot(i);
    EXPECT_EQ(s.animId, -1);
    EXPECT_EQ(s.queue, kInvalidAnimQueueHandle);
    EXPECT_EQ(s.active, 1);
    EXPECT_FLOAT_EQ(s.blendTime, -1.0f);
  }
  struct {
    int slot;
    const char16_t* name;
    int pair, sibling, keep, fire;
  } table[] = {{0, u"Upper Wait", 14, -1, 1, 0},   {3, u"Upper WalkFB", 20, 2, 0, 0},
               {12, u"Upper ThrowAnim", 28, -1, 0, 1}, {13, u"None", -1, -1, 0, 1},
               {16, u"Lower Guard", -1, -1, 1, 0},   {19, u"Lower WalkLR", -1, 20, 0, 1},
               {27, u"Lower TaeExtraAnim", -1, -1, 0, 1}};
  for (const auto& t : table) {
    const MediatorSlot& s = mediator_->GetSlot(t.slot);
    EXPECT_EQ(std::u16string(AnimMediator::GetSlotName(t.slot)), t.name);
    EXPECT_EQ(s.pair, t.pair) << t.slot;
    EXPECT_EQ(s.sibling, t.sibling) << t.slot;
    EXPECT_EQ(s.keepRequest, t.keep) << t.slot;
    EXPECT_EQ(s.fireEvents, t.fire) << t.slot;
  }
  EXPECT_EQ(AnimMediator::GetSlotQueueIndex(26), 2);
  EXPECT_EQ(AnimMediator::GetSlotQueueIndex(27), 3);
  EXPECT_EQ(AnimMediator::GetSlotQueueIndex(13), 0);
}

TEST_F(AnimMediatorTest, RequestsValidateAndWithdraw) {
  EXPECT_EQ(mediator_->Request(29, 100, 0.0f, 0.0f, 1, 0), kInvalidMediatorHandle);
  EXPECT_EQ(mediator_->Request(-1, 100, 0.0f, 0.0f, 1, 0), kInvalidMediatorHandle);
  EXPECT_EQ(kInvalidMediatorHandle.animId, -1);
  EXPECT_EQ(kInvalidMediatorHandle.slot, 30);
  const MediatorHandle h = mediator_->Request(14, 100, 0.1f, 0.0f, 1, 0);
  EXPECT_EQ(h.animId, 100);
  EXPECT_EQ(h.slot, 14);
  Step();
  EXPECT_TRUE(mediator_->IsHandleActive(h));
  EXPECT_EQ(mediator_->GetCurrentAnimId(h), 100);
  const AnimQueueHandle queue = mediator_->GetSlot(14).queue;
  // Withdrawing: id -1; slot 14 stays active but has nothing to play, so the lower
  // queue stops.
  mediator_->Request(14, -1, 0.3f, 0.0f, 1, 0);
  EXPECT_FALSE(mediator_->IsHandleValid(h));
  EXPECT_FALSE(mediator_->IsHandleActive(h));
  Step();
  EXPECT_EQ(mediator_->GetSlot(14).active, 1);
  EXPECT_FALSE(Queues()->IsAlive(queue));
  EXPECT_EQ(BusyQueues(), 0);
}

TEST_F(AnimMediatorTest, AnUpperRequestWinsAndAKeptWaitComesBack) {
  const MediatorHandle wait = mediator_->Request(0, 100, 0.0f, 0.0f, 1, 1);
  Step();
  EXPECT_TRUE(mediator_->IsHandleActive(wait));
  const MediatorHandle attack = mediator_->Request(6, 200, 0.0f, 0.0f, 0, 1);
  Step();
  EXPECT_EQ(mediator_->GetSlot(6).active, 1);
  EXPECT_EQ(mediator_->GetSlot(0).active, 0);
  EXPECT_EQ(mediator_->GetSlot(0).animId, 100);  // kept
  EXPECT_EQ(mediator_->GetSlot(0).queue, kInvalidAnimQueueHandle);
  EXPECT_EQ(mediator_->GetCurrentAnimId(attack), 200);
  EXPECT_EQ(mediator_->GetMainQueue(0), mediator_->GetSlot(6).queue);
  // The attack's request drops: the wait is active again and issued again.
  mediator_->Request(6, -1, 0.0f, 0.0f, 0, 1);
  Step();
  EXPECT_EQ(mediator_->GetSlot(0).active, 1);
  EXPECT_TRUE(mediator_->IsHandleActive(wait));
  EXPECT_EQ(mediator_->GetCurrentAnimId(wait), 100);
  EXPECT_EQ(mediator_->GetMainQueue(0), mediator_->GetSlot(0).queue);
  EXPECT_EQ(mediator_->GetSlot(6).animId, -1);  // not kept
}

TEST_F(AnimMediatorTest, PairsSiblingsAndTheLowerWait) {
  // With no lower request "Lower Wait" is active.
  const MediatorHandle turn = mediator_->Request(4, 200, 0.25f, 0.0f, 1, 1);
  Step();
  EXPECT_EQ(mediator_->GetSlot(4).active, 1);
  EXPECT_EQ(mediator_->GetSlot(14).active, 1);
  const AnimPlayHandle upper = mediator_->GetPlayHandle(turn);
  // An upper slot gives way to its active pair, keeping its request while the pair is
  // active; the upper queue stops with the upper half's blend time (the waiting slot's).
  mediator_->Request(21, 150, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(21).active, 1);
  EXPECT_EQ(mediator_->GetSlot(4).active, 0);
  EXPECT_EQ(mediator_->GetSlot(4).animId, 200);
  EXPECT_EQ(mediator_->GetSlot(14).active, 0);
  EXPECT_FALSE(Queues()->IsAlive(mediator_->GetMainQueue(0)));
  EXPECT_TRUE(ctrl_->IsSlotFadingOut(upper));
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(upper)->fadeTotal, 0.25f);
  // A walk slot plays with its partner: requesting one direction activates the other
  // and keeps its request alive.
  mediator_->Request(21, -1, 0.0f, 0.0f, 1, 0);
  mediator_->Request(19, 200, 0.0f, 0.0f, 1, 0);
  mediator_->Request(20, 150, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(20).active, 1);
  EXPECT_EQ(mediator_->GetSlot(19).active, 1);
  EXPECT_EQ(mediator_->GetSlot(19).animId, 200);
  EXPECT_EQ(mediator_->GetSlot(20).animId, 150);
}

TEST_F(AnimMediatorTest, TheSameEventOnBothHalvesPlaysOnceOnTheLowerQueue) {
  mediator_->Request(10, 3000, 0.0f, 0.0f, 0, 0);
  mediator_->Request(24, 3000, 0.0f, 0.0f, 0, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(24).active, 1);
  EXPECT_EQ(mediator_->GetSlot(10).active, 0);
  EXPECT_EQ(mediator_->GetSlot(10).animId, 3000);  // kept while its pair plays
  EXPECT_EQ(BusyQueues(), 1);
  EXPECT_EQ(mediator_->GetSlot(24).queue, mediator_->GetMainQueue(1));
  int playing = 0;
  for (tl_uint32 i = 0; i < ctrl_->GetSlotCount(); ++i) playing += ctrl_->GetSlotAt(i)->IsBusy() ? 1 : 0;
  EXPECT_EQ(playing, 1);
}

TEST_F(AnimMediatorTest, AMissingAnimationStopsWhatItWouldFollow) {
  const MediatorHandle wait = mediator_->Request(14, 100, 0.0f, 0.0f, 1, 0);
  Step();
  const AnimPlayHandle playing = mediator_->GetPlayHandle(wait);
  mediator_->Request(24, 999, 0.0f, 0.0f, 0, 0);
  Step();
  EXPECT_FALSE(ctrl_->IsSlotActive(playing));
  EXPECT_EQ(BusyQueues(), 0);
  EXPECT_EQ(mediator_->GetSlot(24).animId, 999);  // still requested: issued again next time
  Step();
  EXPECT_EQ(BusyQueues(), 0);
}

TEST_F(AnimMediatorTest, ExtraSlotsPlayWhileTheyHoldARequestAndDropItAtTheEnd) {
  mediator_->Request(14, 100, 0.0f, 0.0f, 1, 0);
  mediator_->Request(26, 3000, 0.0f, 0.0f, 0, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(26).active, 1);
  EXPECT_EQ(mediator_->GetSlot(26).partial, 1);
  EXPECT_EQ(mediator_->GetSlot(14).active, 1);  // 26 takes no part in the lower choice
  EXPECT_EQ(BusyQueues(), 2);
  Step(40);  // 3000 lasts 1 s
  EXPECT_EQ(mediator_->GetSlot(26).animId, -1);
  EXPECT_EQ(mediator_->GetSlot(26).active, 0);
  EXPECT_EQ(BusyQueues(), 1);
}

TEST_F(AnimMediatorTest, ALinkWaitsForItsWindowThenLeadsIntoTheRequest) {
  mediator_->Request(14, 400, 0.0f, 0.0f, 1, 0);
  Step();
  StepUntil(14, 0.25f);
  ASSERT_EQ(QueueOf(14)->GetLinks().size(), 1u);
  const AnimPlayHandle playing = QueueOf(14)->GetCurrent();
  const AnimQueueHandle before = mediator_->GetSlot(14).queue;
  mediator_->Request(24, 3000, 0.1f, 0.0f, 0, 0);
  mediator_->Update(kStep);
  EXPECT_FALSE(Queues()->IsAlive(before));  // the old queue was reset: its handle is stale
  EXPECT_EQ(Queues()->GetQueue(before), nullptr);
  const AnimQueue* q = QueueOf(24);
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->GetPendingCount(), 2);
  EXPECT_EQ(q->GetPending(0)->animId, 3100);
  EXPECT_EQ(q->GetPending(1)->animId, 3000);
  EXPECT_FLOAT_EQ(q->GetPending(1)->blendTime, 1.0f);  // 45 frames: 1 s
  EXPECT_EQ(q->GetCurrent(), playing);                 // waits on what plays
  EXPECT_FLOAT_EQ(q->GetEndTime(), 0.5f);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  mediator_->FireTimeActEvents(viewer_.get());
  // 3100 starts once the playing animation reaches the link's end.
  while (ctrl_->GetSlotLocalTime(playing) < 0.5f) {
    EXPECT_EQ(Queues()->GetCurrentAnimId(q->GetHandle()), 400);
    Step();
  }
  Step();
  EXPECT_EQ(Queues()->GetCurrentAnimId(q->GetHandle()), 3100);
  EXPECT_TRUE(ctrl_->IsSlotFadingOut(playing) || !ctrl_->IsSlotActive(playing));
  // 3100 plays to its end (1 s), then 3000 follows with its 1 s blend.
  for (int i = 0; i < 45 && Queues()->GetCurrentAnimId(q->GetHandle()) == 3100; ++i) Step();
  EXPECT_EQ(Queues()->GetCurrentAnimId(q->GetHandle()), 3000);
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(q->GetCurrent())->fadeTotal, 1.0f);
}

TEST_F(AnimMediatorTest, BlendFramesBecomeWholeSeconds) {
  mediator_->Request(14, 410, 0.0f, 0.0f, 1, 0);
  Step();
  StepUntil(14, 0.25f);
  mediator_->Request(24, 3000, 0.1f, 0.0f, 0, 0);
  mediator_->Update(kStep);
  const AnimQueue* q = QueueOf(24);
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->GetPendingCount(), 2);
  EXPECT_FLOAT_EQ(q->GetPending(1)->blendTime, 0.0f);  // 29 frames: 0 s
}

TEST_F(AnimMediatorTest, AMatchTimeLinkStartsAtTheSourceTimeLessTheLinkStart) {
  mediator_->Request(14, 420, 0.0f, 0.0f, 1, 0);
  Step();
  StepUntil(14, 0.3f);
  const AnimPlayHandle source = QueueOf(14)->GetCurrent();
  const float sourceTime = ctrl_->GetSlotLocalTime(source);
  mediator_->Request(24, 3000, 0.1f, 0.0f, 0, 0);
  mediator_->Update(kStep);
  const AnimQueue* q = QueueOf(24);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(Queues()->GetCurrentAnimId(q->GetHandle()), 3100);
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(q->GetCurrent()), sourceTime - 0.2f, 1e-5f);
  ASSERT_EQ(q->GetPendingCount(), 1);
  EXPECT_EQ(q->GetPending(0)->animId, 3000);
}

TEST_F(AnimMediatorTest, ALinkFromAnyIdStartsAtOnceInItsWindow) {
  mediator_->Request(14, 430, 0.0f, 0.0f, 1, 0);
  Step();
  const AnimQueueHandle queue = mediator_->GetSlot(14).queue;
  int frame = 0;
  while (Queues()->GetCurrentAnimId(queue) == 430 && frame++ < 60) Step();
  EXPECT_EQ(Queues()->GetCurrentAnimId(queue), 3100);
  // It started in the frame after the window opened (0.2 s) and from its beginning.
  EXPECT_GE(frame, 5);
  EXPECT_LE(frame, 8);
  EXPECT_LT(ctrl_->GetSlotLocalTime(Queues()->GetEntryHandle(queue)), 2.5f * kStep);
}

TEST_F(AnimMediatorTest, SkipFactorLengthensTheBlendAndAdvancesTheController) {
  const MediatorHandle h = mediator_->Request(24, 600, 0.2f, 1.0f, 0, 0);
  EXPECT_FLOAT_EQ(mediator_->GetSlot(24).blendTime, 0.6f);
  EXPECT_FLOAT_EQ(mediator_->GetSlot(24).skipAdvance, 0.4f);
  mediator_->Update(kStep);
  EXPECT_FLOAT_EQ(ctrl_->GetPendingTimeAdvance(), 0.4f);
  EXPECT_FLOAT_EQ(mediator_->GetSlot(24).skipAdvance, -1.0f);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_NEAR(mediator_->GetLocalTime(h), 0.4f + kStep, 1e-5f);
  // Without a skip time nothing is advanced, and no blend grows.
  mediator_->Request(23, 200, 0.2f, 1.0f, 0, 0);
  EXPECT_FLOAT_EQ(mediator_->GetSlot(23).blendTime, 0.2f);
}

TEST_F(AnimMediatorTest, ValuesPassToTheQueueAndTheStartTimeApplies) {
  const MediatorHandle h = mediator_->Request(24, 200, 0.0f, 0.0f, 1, 0);
  mediator_->SetStartTime(h, 0.5f);
  mediator_->SetPlaybackSpeed(h, 2.0f);
  mediator_->SetMasterWeight(h, 0.5f);
  mediator_->SetStartTime(MediatorHandle{201, 24}, 0.9f);  // another id: ignored
  Step();
  const AnimPlayHandle play = mediator_->GetPlayHandle(h);
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(play), 0.5f + 2.0f * kStep, 1e-5f);
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(play)->control->getPlaybackSpeed(), 2.0f);
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(play)->control->getMasterWeight(), 0.5f);
  EXPECT_FLOAT_EQ(mediator_->GetSlot(24).startTime, -1.0f);
  // A synced request starts where its slot's queue was at the start of the update.
  Step(3);
  const float was = mediator_->GetLocalTime(h);
  const MediatorHandle synced = mediator_->RequestSynced(24, 150, 1);
  mediator_->Update(kStep);
  EXPECT_NEAR(mediator_->GetLocalTime(synced), was, 1e-5f);
}

TEST_F(AnimMediatorTest, SubAnimationsPlayOnTheirOwnQueues) {
  const MediatorHandle h = mediator_->Request(24, 100, 0.0f, 0.0f, 1, 0);
  const MediatorHandle sub = mediator_->SetSubAnim(0, 24, 200, 1, 0.5f, true);
  EXPECT_EQ(mediator_->SetSubAnim(3, 24, 200, 1, 0.5f, true), kInvalidMediatorHandle);
  EXPECT_EQ(sub.animId, 200);
  Step();
  EXPECT_TRUE(mediator_->IsHandleActive(h));
  const AnimQueueHandle subQueue = mediator_->GetSubQueue(0);
  EXPECT_TRUE(Queues()->IsAlive(subQueue));
  EXPECT_EQ(Queues()->GetCurrentAnimId(subQueue), 200);
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(Queues()->GetEntryHandle(subQueue))->control->getMasterWeight(), 0.5f);
  // When the slot's request goes, so does the sub-animation.
  mediator_->Request(24, -1, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_FALSE(Queues()->IsAlive(subQueue));
}

TEST_F(AnimMediatorTest, WithoutAnIdleQueueTheRequestWaitsForTheNextUpdate) {
  // Six busy queues: five sub-animation and extra queues and the lower queue.
  mediator_->Request(14, 100, 0.0f, 0.0f, 1, 0);
  mediator_->SetSubAnim(0, 14, 150, 1, 1.0f, false);
  mediator_->SetSubAnim(1, 14, 200, 1, 1.0f, false);
  mediator_->SetSubAnim(2, 14, 3100, 1, 1.0f, false);
  mediator_->Request(26, 100, 0.0f, 0.0f, 1, 0);
  mediator_->Request(27, 150, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_EQ(BusyQueues(), 6);
  mediator_->Request(6, 200, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(6).queue, kInvalidAnimQueueHandle);
  EXPECT_EQ(mediator_->GetSlot(6).animId, 200);
  // Slot 27's queue is stopped after slot 6's turn in this update: the request is issued
  // in the next.
  mediator_->Request(27, -1, 0.0f, 0.0f, 1, 0);
  Step();
  EXPECT_EQ(mediator_->GetSlot(6).queue, kInvalidAnimQueueHandle);
  Step();
  EXPECT_TRUE(Queues()->IsAlive(mediator_->GetSlot(6).queue));
}

TEST_F(AnimMediatorTest, FiringSkipsSlotsThatDoNotFire) {
  struct Recorder : TaeAnimEvent {
    int seen = 0;
    void OnEvent(const TaeEventCursor&) override { ++seen; }
  } recorder;
  // 600's type-301 event runs from 0: "Upper Event" (10) does not fire, "Upper Attack"
  // (6) does.
  mediator_->Request(10, 600, 0.0f, 0.0f, 0, 0);
  mediator_->Update(kStep);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  mediator_->FireTimeActEvents(&recorder);
  EXPECT_EQ(recorder.seen, 0);
  mediator_->Request(10, -1, 0.0f, 0.0f, 0, 0);
  mediator_->Request(6, 600, 0.0f, 0.0f, 0, 0);
  mediator_->Update(kStep);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  mediator_->FireTimeActEvents(&recorder);
  EXPECT_EQ(recorder.seen, 1);
  mediator_->FireTimeActEvents(nullptr);  // only clears the links
}

}  // namespace mediatortest
