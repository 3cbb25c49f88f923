// The file manager over a scripted pipeline: registration and names, request paths,
// completion links, the update's event results, budget, windows, prefetch, ring growth,
// held capsules, releases mid-load, the throttle and the shutdown drain.
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Debug/TLMonitorRegistry.h"
#include "Source/Res/File/tests/FileTestSupport.h"

namespace filetest {

class FileManTest : public FileManFixture {};

// ---- registration ----

TEST_F(FileManTest, ASecondCapsuleUnderAPresentNameGivesTheFirstWithTwoReferences) {
  int deaths = 0;
  CountingCap* first = Register(u"chr:/c0000.chrbnd", 0, nullptr, &deaths);
  CountingCap* second = Register(u"CHR:/C0000.CHRBND", 0, nullptr, &deaths);
  EXPECT_EQ(first, second);
  EXPECT_EQ(2, first->GetRefCount());
  EXPECT_EQ(1, deaths);  // the newcomer was deleted unparsed
  EXPECT_EQ(first, man_->FindFileCap(u"Chr:/c0000.chrbnd"));
  EXPECT_EQ(nullptr, man_->FindFileCap(u"chr:/c0001.chrbnd"));
  EXPECT_EQ(1u, man_->GetQueue(0)->GetCount());
  // The first release keeps it; the second marks it, and an update deletes it.
  man_->ReleaseFileCap(first);
  EXPECT_EQ(first, man_->FindFileCap(u"chr:/c0000.chrbnd"));
  man_->ReleaseFileCap(first);
  EXPECT_EQ(nullptr, man_->FindFileCap(u"chr:/c0000.chrbnd"));
  EXPECT_EQ(1, deaths);
  man_->Update();
  EXPECT_EQ(2, deaths);
  EXPECT_TRUE(man_->GetQueue(0)->IsEmpty());
  EXPECT_TRUE(port_.requests.empty());
  man_->ReleaseFileCap(nullptr);
}

TEST_F(FileManTest, TheRequestPathIsLowerCasedWithSlashesAndAContainerAsksForItsInterpreter) {
  CountingCap* dcx = NewCap();
  dcx->SetDcx(true);
  dcx->SetUseKindHeap(true);
  ASSERT_EQ(dcx, man_->RegisterFileCap(u"Chr:\\C0000.CHRBND", dcx));
  CountingCap* plain = Register(u"Other:\\MovTae.movtae");
  man_->Update();
  ASSERT_EQ(2u, port_.requests.size());
  EXPECT_EQ(u"chr:/c0000.chrbnd.dcx", port_.requests[0].path);
  EXPECT_EQ(0x83, port_.requests[0].kind);
  EXPECT_EQ(dcx, port_.requests[0].owner);
  EXPECT_EQ(ResGetHeap(), port_.requests[0].heap);
  EXPECT_EQ(u"other:/movtae.movtae", port_.requests[1].path);
  EXPECT_EQ(3, port_.requests[1].kind);
  EXPECT_EQ(nullptr, port_.requests[1].heap);
  EXPECT_EQ(nullptr, port_.requests[1].callback);
  EXPECT_EQ(FileCap::kLoading, dcx->GetState());
  // The name keeps its case; only the request is normalised.
  EXPECT_EQ(std::u16string(u"Chr:\\C0000.CHRBND"), dcx->GetName());
  man_->ReleaseFileCap(dcx);
  man_->ReleaseFileCap(plain);
}

TEST_F(FileManTest, BytesInMemoryAreParsedAtOnceAndNeverQueued) {
  FileCapWaitLink link;
  CountingCap* cap = NewCap(2, &link);
  const char bytes[] = "in memory";
  ASSERT_EQ(cap, man_->RegisterFileCapWithData(u"x:/a.bin", cap, bytes, 9));
  EXPECT_EQ(FileCap::kComplete, cap->GetState());
  EXPECT_EQ(1, cap->memoryLoads);
  EXPECT_EQ("in memory", cap->seen);
  EXPECT_FALSE(cap->IsInQueue());
  EXPECT_TRUE(man_->GetQueue(2)->IsEmpty());
  EXPECT_TRUE(link.IsFree());
  // Released outside any queue, it goes at once.
  int deaths = 0;
  CountingCap* other = NewCap(0, nullptr, &deaths);
  man_->RegisterFileCapWithData(u"x:/b.bin", other, bytes, 9);
  man_->ReleaseFileCap(other);
  EXPECT_EQ(1, deaths);
  man_->ReleaseFileCap(cap);
}

// ---- completion links ----

TEST_F(FileManTest, ALinkOnThreeRequestsOfAQueueFreesWhenTheLastCompletes) {
  FileCapWaitLink link;
  CountingCap* a = Register(u"q:/a", 0, &link);
  CountingCap* b = Register(u"q:/b", 0, &link);
  CountingCap* c = Register(u"q:/c", 0, &link);
  EXPECT_EQ(c, link.capsule);
  EXPECT_EQ(&link, c->GetLinks());
  EXPECT_EQ(nullptr, a->GetLinks());
  // The same name again does not pull the link back to an earlier capsule.
  EXPECT_EQ(a, Register(u"q:/a", 0, &link));
  EXPECT_EQ(c, link.capsule);
  man_->Update();
  port_.Deliver(a, "A");
  port_.Deliver(b, "B");
  man_->Update();
  EXPECT_TRUE(a->IsComplete());
  EXPECT_TRUE(b->IsComplete());
  EXPECT_FALSE(link.IsFree());
  port_.Deliver(c, "C");
  man_->Update();
  EXPECT_TRUE(c->IsComplete());
  EXPECT_TRUE(link.IsFree());
  EXPECT_EQ("C", c->seen);
  for (FileCap* cap : {a, a, b, c}) man_->ReleaseFileCap(cap);
}

TEST_F(FileManTest, ALinkOnTwoQueuesFollowsTheFirstQueuesCapsule) {
  FileCapWaitLink link;
  CountingCap* a = Register(u"q:/a", 0, &link);
  CountingCap* b = Register(u"q:/b", 1, &link);
  EXPECT_EQ(a, link.capsule);
  man_->Update();
  port_.Deliver(a, "A");
  man_->Update();
  EXPECT_TRUE(link.IsFree());
  EXPECT_EQ(FileCap::kLoading, b->GetState());
  man_->ReleaseFileCap(a);
  man_->ReleaseFileCap(b);
}

TEST_F(FileManTest, ReleasingALoadingCapsuleAbandonsItAndALaterUpdateDeletesIt) {
  int deaths = 0;
  int releases = 0;
  FileCapWaitLink link;
  CountingCap* cap = Register(u"q:/a", 0, &link, &deaths);
  cap->CountReleasesIn(&releases);
  man_->Update();
  ASSERT_EQ(FileCap::kLoading, cap->GetState());
  man_->ReleaseFileCap(cap);
  EXPECT_FALSE(cap->GetHandle().IsValid());  // the request is abandoned
  EXPECT_TRUE(cap->IsReleaseRequested());
  EXPECT_EQ(nullptr, man_->FindFileCap(u"q:/a"));
  // Until the pipeline answers, it keeps its place.
  man_->Update();
  EXPECT_EQ(0, deaths);
  EXPECT_EQ(1u, man_->GetQueue(0)->GetCount());
  port_.Post(cap, -256);
  man_->Update();
  EXPECT_EQ(1, deaths);
  EXPECT_EQ(1, releases);
  EXPECT_TRUE(link.IsFree());
  EXPECT_TRUE(man_->GetQueue(0)->IsEmpty());
  EXPECT_EQ(1u, port_.requests.size());  // never started again
}

TEST_F(FileManTest, ALoadIsInFlightFromItsStartUntilItsAnswerIsTaken) {
  EXPECT_FALSE(man_->HasLoadsInFlight());
  CountingCap* a = Register(u"q:/a", 0);
  CountingCap* b = Register(u"q:/b", 2);
  // Queued but not started yet: nothing is in flight.
  EXPECT_FALSE(man_->HasLoadsInFlight());
  man_->Update();
  ASSERT_EQ(FileCap::kLoading, a->GetState());
  ASSERT_EQ(FileCap::kLoading, b->GetState());
  EXPECT_TRUE(man_->HasLoadsInFlight());
  // An answer that came but was not taken yet leaves its load in flight.
  port_.Deliver(a, "A");
  EXPECT_TRUE(man_->HasLoadsInFlight());
  man_->ProcessLoadEvents(false);
  EXPECT_EQ(FileCap::kLoaded, a->GetState());
  EXPECT_TRUE(man_->HasLoadsInFlight());  // b on its own queue still loads
  port_.Post(b, -256);
  man_->ProcessLoadEvents(false);
  EXPECT_FALSE(man_->HasLoadsInFlight());
  man_->Update();
  EXPECT_TRUE(a->IsComplete());
  EXPECT_TRUE(b->IsComplete());
  EXPECT_FALSE(man_->HasLoadsInFlight());
  man_->ReleaseFileCap(a);
  man_->ReleaseFileCap(b);
}

// ---- the update ----

// Only a read error in normal processing raises the manager's read-error flag; nothing
// but its reader clears it (other answers, later loads and updates leave it up).
TEST_F(FileManTest, AReadErrorRaisesTheReadErrorFlagUntilItsReaderClearsIt) {
  struct Case {
    tl_int32 code;
    bool draining;
    bool raised;
  };
  const Case cases[] = {{-252, false, true},  {-252, true, false}, {-253, false, false}, {-256, false, false},
                        {-254, false, false}, {-246, false, false}, {1, false, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << (c.draining ? " draining" : ""));
    man_->ClearReadError();
    const std::u16string name = u"q:/error" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
    CountingCap* cap = Register(name.c_str());
    man_->Update();
    ASSERT_EQ(FileCap::kLoading, cap->GetState());
    EXPECT_FALSE(man_->HasReadError());
    port_.Post(cap, c.code);
    man_->ProcessLoadEvents(c.draining);
    EXPECT_EQ(c.raised, man_->HasReadError());
    // A later answer that loads does not take it down.
    man_->Update();
    for (FileCap* loading : LoadingCapsules()) port_.Deliver(loading, "B");
    man_->ProcessLoadEvents(false);
    man_->Update();
    EXPECT_EQ(c.raised, man_->HasReadError());
    man_->ReleaseFileCap(cap);
  }
  man_->ClearReadError();
  EXPECT_FALSE(man_->HasReadError());
}

TEST_F(FileManTest, EventResultsSetTheStatesAndTheFailureKeptForTheCapsule) {
  struct Case {
    tl_int32 code;
    bool draining;
    FileCap::State state;
    tl_int32 kept;  // the failure the capsule keeps for its owner
  };
  const Case cases[] = {
      {1, false, FileCap::kLoaded, 0},         {5, false, FileCap::kLoaded, 0},
      {-256, false, FileCap::kLoaded, -256},   {-254, false, FileCap::kLoaded, -254},
      {-256, true, FileCap::kWaiting, 0},      {-254, true, FileCap::kWaiting, 0},
      {-253, false, FileCap::kWaiting, -253},  {-252, false, FileCap::kWaiting, -252},
      {-252, true, FileCap::kWaiting, 0},      {-246, false, FileCap::kWaiting, -246},
      {-250, false, FileCap::kWaiting, -250},  {2, false, FileCap::kLoading, 0},
      {6, false, FileCap::kLoading, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::u16string name = u"q:/case" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
    CountingCap* cap = Register(name.c_str());
    man_->Update();
    ASSERT_EQ(FileCap::kLoading, cap->GetState());
    port_.Post(cap, c.code);
    man_->ProcessLoadEvents(c.draining);
    EXPECT_EQ(c.state, cap->GetState());
    EXPECT_EQ(c.kept, cap->GetLoadError());
    // A failed request goes back to Waiting and the next update starts it again.
    if (c.state == FileCap::kWaiting) {
      man_->Update();
      EXPECT_EQ(FileCap::kLoading, cap->GetState());
    }
    man_->ReleaseFileCap(cap);
    for (FileCap* loading : LoadingCapsules()) port_.Post(loading, -256);
    man_->Update();
  }
}

TEST_F(FileManTest, ALoadThatKeepsFailingEndsAfterThreeTriesAndTheQueueBehindItMovesOn) {
  // A cut container (-253), an unreadable file or a directory (-252), and the other
  // failures that send a capsule back: each is tried three times, then ends the way a
  // missing file ends (complete, with no bytes, its failure kept), and the good load
  // queued behind it completes.
  for (const tl_int32 code : {-253, -252, -246, -250}) {
    SCOPED_TRACE(code);
    FileCapWaitLink link;
    const std::u16string suffix(1, static_cast<char16_t>(u'0' - code % 10));
    CountingCap* cut = Register((u"q:/cut" + suffix).c_str(), 0, &link);
    CountingCap* good = Register((u"q:/good" + suffix).c_str());
    const size_t before = port_.requests.size();
    man_->Update();  // both start
    ASSERT_EQ(FileCap::kLoading, good->GetState());
    port_.Deliver(good, "good");
    int updates = 1;
    for (; updates < 20 && !(cut->IsComplete() && good->IsComplete()); ++updates) {
      if (cut->GetState() == FileCap::kLoading) port_.Post(cut, code);
      man_->Update();
    }
    EXPECT_TRUE(good->IsComplete());
    EXPECT_EQ("good", good->seen);
    EXPECT_TRUE(cut->IsComplete());
    EXPECT_TRUE(link.IsFree());
    EXPECT_EQ(code, cut->GetLoadError());
    EXPECT_EQ(1, cut->loads);  // parsed once, with nothing to parse
    EXPECT_EQ("", cut->seen);
    EXPECT_LE(updates, 5);
    size_t cutRequests = 0;
    for (size_t i = before; i < port_.requests.size(); ++i) cutRequests += port_.requests[i].owner == cut;
    EXPECT_EQ(3u, cutRequests);
    EXPECT_TRUE(man_->GetQueue(0)->IsEmpty());
    man_->ReleaseFileCap(cut);
    man_->ReleaseFileCap(good);
  }
}

TEST_F(FileManTest, ARefusedRequestStaysWaitingAndEndsTheQueuesScan) {
  CountingCap* a = Register(u"q:/a");
  CountingCap* b = Register(u"q:/b");
  port_.refuse = true;
  man_->Update();
  EXPECT_EQ(1u, port_.requests.size());
  EXPECT_EQ(FileCap::kWaiting, a->GetState());
  EXPECT_EQ(FileCap::kWaiting, b->GetState());
  port_.refuse = false;
  man_->Update();
  EXPECT_EQ(FileCap::kLoading, a->GetState());
  EXPECT_EQ(FileCap::kLoading, b->GetState());
  EXPECT_EQ(3, port_.updates);  // one pipeline update per start
  man_->ReleaseFileCap(a);
  man_->ReleaseFileCap(b);
}

TEST_F(FileManTest, NewRequestsStartOnlyInTheWindowNearTheHeadUntilTheFirstStart) {
  // Normal mode: window 2, depth 12 for the map-default queue. The head is Loading, so
  // the scan looks further; nothing beyond position 1 starts before a start in this pass.
  std::vector<CountingCap*> caps;
  for (int i = 0; i < 14; ++i) caps.push_back(Register((u"q:/" + std::u16string(1, u'a' + i)).c_str(), 2));
  man_->Update();
  // The first start raises the window to the depth: twelve start, two lie deeper.
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(i < 12 ? FileCap::kLoading : FileCap::kWaiting, caps[i]->GetState()) << i;
  }
  // A later pass with the first two still Loading and a failed third: position 2 is
  // outside the window, so it waits.
  port_.Post(caps[2], -253);
  man_->Update();
  EXPECT_EQ(FileCap::kWaiting, caps[2]->GetState());
  for (CountingCap* cap : caps) man_->ReleaseFileCap(cap);
}

TEST_F(FileManTest, InGameAPrefetchEntryStartsInTheEleventhUpdateAfterTheOtherQueuesEmptied) {
  CountingCap* prefetch = Register(u"q:/prefetch", FileMan::kQueuePrefetch);
  CountingCap* normal = Register(u"q:/normal", 0);
  man_->SetInGame();
  man_->Update();  // the last update that sees an entry in queues 0-3
  EXPECT_EQ(FileCap::kLoading, normal->GetState());
  EXPECT_EQ(FileCap::kWaiting, prefetch->GetState());
  port_.Deliver(normal, "n");
  for (int update = 1; update <= 11; ++update) {
    man_->SetInGame();
    man_->Update();
    EXPECT_EQ(update < 11 ? FileCap::kWaiting : FileCap::kLoading, prefetch->GetState()) << update;
  }
  EXPECT_TRUE(normal->IsComplete());
  man_->ReleaseFileCap(prefetch);
  man_->ReleaseFileCap(normal);
}

TEST_F(FileManTest, NormalModeStartsPrefetchEntriesInTheirWindow) {
  CountingCap* prefetch = Register(u"q:/prefetch", FileMan::kQueuePrefetch);
  Register(u"q:/normal", 0);
  man_->Update();
  EXPECT_EQ(FileCap::kLoading, prefetch->GetState());
  man_->ReleaseFileCap(prefetch);
  man_->ReleaseFileCap(man_->FindFileCap(u"q:/normal"));
}

TEST_F(FileManTest, WithoutAFrameStampTheInGameBudgetIsOneTick) {
  std::vector<CountingCap*> caps;
  for (int i = 0; i < 3; ++i) caps.push_back(Register((u"q:/a" + std::u16string(1, u'0' + i)).c_str(), 0));
  for (int i = 0; i < 2; ++i) caps.push_back(Register((u"q:/p" + std::u16string(1, u'0' + i)).c_str(), 4));
  man_->Update();
  for (CountingCap* cap : caps) port_.Deliver(cap, "x");
  timer_.step = 1;  // every read of the timer moves it
  man_->SetInGame();
  man_->Update();
  EXPECT_TRUE(caps[0]->IsComplete());
  EXPECT_EQ(FileCap::kLoaded, caps[1]->GetState());
  EXPECT_EQ(FileCap::kLoaded, caps[2]->GetState());
  // The prefetch queue has no time limit.
  EXPECT_TRUE(caps[3]->IsComplete());
  EXPECT_TRUE(caps[4]->IsComplete());
  // With the frame's stamp the budget is 95% of a frame from it.
  man_->SetFrameStartStamp(timer_.now);
  man_->SetInGame();
  man_->Update();
  EXPECT_TRUE(caps[1]->IsComplete());
  EXPECT_TRUE(caps[2]->IsComplete());
  // A stamp a whole frame ago leaves one tick again.
  CountingCap* late = Register(u"q:/late", 0);
  CountingCap* later = Register(u"q:/later", 0);
  man_->Update();
  port_.Deliver(late, "x");
  port_.Deliver(later, "x");
  man_->SetFrameStartStamp(timer_.now - 1000);
  man_->SetInGame();
  man_->Update();
  EXPECT_TRUE(late->IsComplete());
  EXPECT_EQ(FileCap::kLoaded, later->GetState());
  for (CountingCap* cap : caps) man_->ReleaseFileCap(cap);
  man_->ReleaseFileCap(late);
  man_->ReleaseFileCap(later);
}

TEST_F(FileManTest, TheFiveHundredTwelfthAppendDoublesTheRingKeepingTheOrder) {
  FileManLoadQueue* queue = man_->GetQueue(3);
  ASSERT_EQ(512u, queue->GetCapacity());
  std::vector<CountingCap*> caps;
  for (int i = 0; i < 512; ++i) {
    const std::string number = std::to_string(i);
    caps.push_back(Register((u"q:/f" + std::u16string(number.begin(), number.end())).c_str(), 3));
    if (i == 510) {
      EXPECT_EQ(512u, queue->GetCapacity());
    }
  }
  EXPECT_EQ(1024u, queue->GetCapacity());
  ASSERT_EQ(512u, queue->GetCount());
  for (tl_uint32 i = 0; i < 512; ++i) {
    ASSERT_EQ(caps[i], queue->At(i)) << i;
    EXPECT_EQ(i, static_cast<tl_uint32>(caps[i]->GetSlot() >> FileCap::kSlotIndexShift)) << i;
  }
  // Appends go on after the doubling.
  caps.push_back(Register(u"q:/next", 3));
  EXPECT_EQ(caps.back(), queue->At(512));
  for (CountingCap* cap : caps) man_->ReleaseFileCap(cap);
}

TEST_F(FileManTest, NeedsMoreTimePutsTheCapsuleBackAtTheHeadAndStopsItsQueue) {
  CountingCap* slow = Register(u"q:/slow");
  CountingCap* next = Register(u"q:/next");
  slow->moreTime = 2;
  man_->Update();
  port_.Deliver(slow, "s");
  port_.Deliver(next, "n");
  man_->Update();
  EXPECT_EQ(1, slow->loads);
  EXPECT_EQ(FileCap::kLoaded, slow->GetState());
  EXPECT_EQ(slow, man_->GetQueue(0)->At(0));
  EXPECT_TRUE(slow->IsInQueue());
  EXPECT_EQ(0, next->loads);
  EXPECT_TRUE(slow->GetHandle().IsValid());  // its bytes stay until it is done
  man_->Update();
  EXPECT_EQ(2, slow->loads);
  EXPECT_EQ(0, next->loads);
  man_->Update();
  EXPECT_EQ(3, slow->loads);
  EXPECT_TRUE(slow->IsComplete());
  EXPECT_FALSE(slow->GetHandle().IsValid());
  EXPECT_TRUE(next->IsComplete());
  man_->ReleaseFileCap(slow);
  man_->ReleaseFileCap(next);
}

// Holds itself in OnLoaded.
class HoldingCap : public CountingCap {
 public:
  void OnLoaded() override {
    CountingCap::OnLoaded();
    held = FileMan::GetInstance()->HoldFileCap(this);
  }
  bool held = false;
};

TEST_F(FileManTest, AHeldCapsuleCompletesWhenReadyAndAReleaseWhileHeldCompletesIt) {
  FileCapWaitLink link;
  HoldingCap* cap = new (ResGetHeap()) HoldingCap();
  cap->SetPendingLink(&link);
  cap->ready = false;
  ASSERT_EQ(cap, man_->RegisterFileCap(u"q:/held", cap));
  EXPECT_FALSE(man_->HoldFileCap(cap));  // only a Loaded capsule is held
  man_->Update();
  port_.Deliver(cap, "h");
  man_->Update();
  EXPECT_TRUE(cap->held);
  EXPECT_EQ(FileCap::kHeld, cap->GetState());
  EXPECT_EQ(1u, man_->GetHoldCount());
  EXPECT_FALSE(link.IsFree());
  man_->Update();
  EXPECT_EQ(FileCap::kHeld, cap->GetState());
  cap->ready = true;
  man_->Update();
  EXPECT_TRUE(cap->IsComplete());
  EXPECT_TRUE(link.IsFree());
  EXPECT_EQ(0u, man_->GetHoldCount());
  man_->ReleaseFileCap(cap);

  HoldingCap* other = new (ResGetHeap()) HoldingCap();
  other->ready = false;
  FileCapWaitLink second;
  other->SetPendingLink(&second);
  man_->RegisterFileCap(u"q:/other", other);
  man_->Update();
  port_.Deliver(other, "o");
  man_->Update();
  ASSERT_EQ(FileCap::kHeld, other->GetState());
  man_->ReleaseFileCap(other);
  EXPECT_TRUE(second.IsFree());
  EXPECT_EQ(0u, man_->GetHoldCount());
  EXPECT_EQ(nullptr, man_->FindFileCap(u"q:/other"));
}

TEST_F(FileManTest, TheMovieFlagThrottlesReadsWhileItIsSet) {
  struct Recorder : TLKR::TLMonitorEntry {
    void OnBroadcast(tl_int32 first, tl_int32 second) override { calls.emplace_back(first, second); }
    std::vector<std::pair<tl_int32, tl_int32>> calls;
  } recorder;
  TLKR::TLMonitorRegistry::Register(&recorder);
  man_->Update();
  EXPECT_TRUE(recorder.calls.empty());
  man_->SetMoviePlaying();
  man_->Update();
  EXPECT_EQ(500000, man_->GetThrottle());
  man_->SetMoviePlaying();
  man_->Update();  // unchanged: announced once
  man_->Update();  // the flag was cleared by the last update
  EXPECT_EQ(0, man_->GetThrottle());
  man_->SetThrottleOverride(2000);
  man_->SetMoviePlaying();
  man_->Update();
  EXPECT_EQ(2000, man_->GetThrottle());
  const std::vector<std::pair<tl_int32, tl_int32>> expected = {{1, 500000}, {0, 0}, {1, 2000}};
  EXPECT_EQ(expected, recorder.calls);
  TLKR::TLMonitorRegistry::Unregister(&recorder);
}

TEST_F(FileManTest, TheSaveDataCapsuleKeepsItsOwnCopy) {
  SoloFileCap* solo = static_cast<SoloFileCap*>(man_->LoadSoloFile(u"save:/slot.sl2"));
  ASSERT_NE(nullptr, solo);
  man_->Update();
  ASSERT_EQ(1u, port_.requests.size());
  EXPECT_EQ(3, port_.requests[0].kind);
  port_.Deliver(solo, std::string("slot bytes\0tail", 15));
  man_->Update();
  ASSERT_TRUE(solo->IsComplete());
  ASSERT_EQ(15u, solo->GetCopySize());
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(solo->GetCopy()) % 16);
  EXPECT_EQ(0, std::memcmp(solo->GetCopy(), "slot bytes\0tail", 15));
  EXPECT_STREQ("SoloFileCap", solo->GetRuntimeClass()->GetName());
  man_->ReleaseFileCap(solo);
}

TEST_F(FileManTest, TheDrainDeletesReleasedCapsulesAndLeavesHeldOnesToTheirHolders) {
  int released = 0;
  int held = 0;
  FileCapWaitLink link;
  CountingCap* loading = Register(u"q:/loading", 0, &link, &held);
  CountingCap* loaded = Register(u"q:/loaded", 4, nullptr, &held);
  CountingCap* dropped = Register(u"q:/dropped", 2, nullptr, &released);
  man_->Update();
  port_.Deliver(loaded, "l");
  CountingCap* waiting = Register(u"q:/waiting", 1, nullptr, &held);
  ASSERT_EQ(FileCap::kWaiting, waiting->GetState());
  ASSERT_EQ(FileCap::kLoading, loading->GetState());
  man_->ReleaseFileCap(dropped);
  // The pipeline answers the abandoned requests only later: the drain must wait for them.
  // The fixture's tear-down would post them; here they are posted ahead to end the drain.
  port_.Post(loading, -256);
  port_.Post(dropped, -256);
  // The spine's drain leaves the manager in place.
  man_->DrainQueues();
  for (tl_int32 q = 0; q < FileMan::kQueueCount; ++q) EXPECT_TRUE(man_->GetQueue(q)->IsEmpty()) << q;
  EXPECT_EQ(1, released);
  EXPECT_TRUE(link.IsFree());
  // What the holders still reference stays theirs: no request, in no queue, still named.
  EXPECT_EQ(0, held);
  const std::size_t requests = port_.requests.size();
  man_->Update();
  EXPECT_EQ(requests, port_.requests.size());
  for (CountingCap* cap : {loading, loaded, waiting}) {
    EXPECT_EQ(cap, man_->FindFileCap(cap->GetName()));
    EXPECT_EQ(FileCap::kWaiting, cap->GetState());
    EXPECT_FALSE(cap->IsInQueue());
    EXPECT_FALSE(cap->IsReleaseRequested());
    EXPECT_FALSE(cap->GetHandle().IsValid());
  }
  // The holders' last releases delete them.
  for (CountingCap* cap : {loading, loaded, waiting}) man_->ReleaseFileCap(cap);
  EXPECT_EQ(3, held);
  EXPECT_EQ(nullptr, man_->FindFileCap(u"q:/loaded"));
}

TEST_F(FileManTest, ACapsuleStillHeldWhenTheManagerShutsDownOutlivesIt) {
  int deaths = 0;
  CountingCap* cap = Register(u"q:/kept", 0, nullptr, &deaths);
  man_->Update();
  ASSERT_EQ(FileCap::kLoading, cap->GetState());
  port_.Post(cap, -256);
  FileMan::Shutdown();
  man_ = nullptr;
  // The holder's pointer still leads to its capsule.
  EXPECT_EQ(0, deaths);
  EXPECT_EQ(1, cap->GetRefCount());
  EXPECT_EQ(FileCap::kWaiting, cap->GetState());
  // With no manager left to release into, the holder frees what it kept.
  TLDelete(cap);
  EXPECT_EQ(1, deaths);
}

TEST_F(FileManTest, AQueueIndexBeyondTheFiveQueuesIsTheDefaultQueue) {
  CountingCap* cap = static_cast<CountingCap*>(man_->RegisterFileCapAt(u"q:/seven", NewCap(), 7));
  EXPECT_EQ(0, cap->GetQueueIndex());
  EXPECT_EQ(cap, man_->GetQueue(0)->At(0));
  man_->ReleaseFileCap(cap);
}

// ---- creation ----

TEST(FileManCreate, TheManagerIsNotMadeWhenTheEngineSideCannotBeSetUp) {
  ASSERT_EQ(nullptr, FileMan::GetInstance());
  FileMan::SetEngineSetUpForTesting([] { return false; });
  EXPECT_FALSE(FileMan::Create());
  EXPECT_EQ(nullptr, FileMan::GetInstance());
  FileMan::SetEngineSetUpForTesting(nullptr);
}

}  // namespace filetest
