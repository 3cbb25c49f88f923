#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"

namespace {

using namespace NS_ZARN;

// A session whose status and result the test sets; it records the answers it gets.
struct FakeSession : ZarnSaveLoadSession {
  struct State {
    tl_int32 status = 1;
    tl_int32 result = 0;
    std::vector<tl_int32> answers;
    std::u16string path;
    int cancels = 0;
    bool alive = true;
  };
  explicit FakeSession(State* s) : state(s) {}
  ~FakeSession() override { state->alive = false; }
  tl_int32 GetStatus() override { return state->status; }
  void Answer(tl_int32 a) override { state->answers.push_back(a); }
  void AnswerPath(tl_int32 a, const tl_wchar* p) override {
    state->answers.push_back(a);
    state->path = p;
  }
  void Cancel() override { ++state->cancels; }
  tl_int32 GetResult() override { return state->result; }
  State* state;
};

// The library and game services with a timer the test moves (1000 ticks a second).
struct FakeLinks : ZarnSaveLoadLinks {
  bool InitializeLibrary() override { return initOk; }
  bool FinalizeLibrary(tl_int32) override {
    ++finalized;
    return finalizeEnds;
  }
  bool CancelSessions(bool) override { return true; }
  ZarnSaveLoadSession* SelectStorage() override { return Open(0, -1); }
  ZarnSaveLoadSession* SaveContent(tl_uint32 number, SaveLoad2::SLSaveContent& content, tl_int32 mode) override {
    saveContent = &content;
    // The first byte of each slot entry the session would write (0x100 + byte), or -1.
    tl_int32 first = -1;
    for (tl_uint32 e = 7; e <= 17; ++e) {
      if (content.HoldsSlot(e)) {
        digestDue = content.IsSlotDigestDue(e);
        first = static_cast<tl_int32>(e - 7) * 0x100 + content.GetSlotBytes(e)[0];
      }
    }
    written.push_back(first);
    ZarnSaveLoadSession* session = Open(number, mode);
    if (finishAtOnce) {
      Last().status = 20;
      Last().result = finishResult;
    }
    return session;
  }
  ZarnSaveLoadSession* LoadContent(tl_uint32 number, SaveLoad2::SLLoadContent& content, tl_int32 mode) override {
    loadContent = &content;
    return Open(number, mode);
  }
  void* RequestIconFile(const tl_wchar* path) override {
    iconPath = path;
    return &iconToken;
  }
  bool IsIconLoaded(void*) override { return iconLoaded; }
  const void* GetIconBytes(void*, tl_uint32* size) override {
    *size = static_cast<tl_uint32>(icon.size());
    return icon.data();
  }
  void ReleaseIconFile(void*) override { ++iconReleases; }
  void GetSaveFolder(tl_wchar* out, tl_int32) override { std::memcpy(out, u"Z:\\save", 16); }
  bool IsBoundMode() override { return bound; }
  tl_uint64 GetTimerCount() override { return now; }
  tl_uint64 GetTimerFrequency() override { return 1000; }
  void Sleep(tl_uint32) override {}

  ZarnSaveLoadSession* Open(tl_uint32 number, tl_int32 mode) {
    numbers.push_back(number);
    modes.push_back(mode);
    sessions.emplace_back(new FakeSession::State());
    return new (TLGetDefaultHeap()) FakeSession(sessions.back().get());
  }
  FakeSession::State& Last() { return *sessions.back(); }
  void Seconds(tl_uint64 s) { now += s * 1000; }

  bool initOk = true;
  bool bound = true;
  bool finishAtOnce = false;
  tl_int32 finishResult = 0;  // the result of a session finished at once
  bool digestDue = false;
  std::vector<tl_int32> written;
  SaveLoad2::SLSaveContent* saveContent = nullptr;
  int finalized = 0;
  bool finalizeEnds = true;
  tl_uint64 now = 5000;
  std::vector<tl_uint32> numbers;
  std::vector<tl_int32> modes;
  std::vector<std::unique_ptr<FakeSession::State>> sessions;
  SaveLoad2::SLLoadContent* loadContent = nullptr;
  std::u16string iconPath;
  int iconToken = 0;
  bool iconLoaded = false;
  std::vector<tl_uint8> icon = std::vector<tl_uint8>(40, 0x89);
  int iconReleases = 0;
};

struct Fixture {
  explicit Fixture(bool bound = true) {
    links.bound = bound;
    man = new (TLGetDefaultHeap()) ZarnSaveLoadMan(&links);
    EXPECT_TRUE(man->SetUpContentFormat());
    image.assign(ZarnSaveLoadMan::kEntrySize, 0x5A);
    StorageLostFlag = 0;
  }
  ~Fixture() { TLDelete(man); }
  FakeLinks links;
  ZarnSaveLoadMan* man = nullptr;
  std::vector<tl_uint8> image;
};

TEST(ZarnSaveLoadMan, ContentFormatHoldsTheIconElevenEntriesAndTheMode) {
  Fixture f;
  const SaveLoad2::SLContentFormat* format = f.man->GetContentFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(std::u16string(format->GetName()), u"GLOAM");
  EXPECT_TRUE(format->IsSlotDefined(0));
  EXPECT_EQ(format->GetSlotSize(0), 0u);
  for (tl_uint32 e = 1; e < 7; ++e) EXPECT_FALSE(format->IsSlotDefined(e)) << e;
  for (tl_uint32 e = 7; e <= 17; ++e) EXPECT_EQ(format->GetSlotSize(e), 0x60000u) << e;
  EXPECT_TRUE(format->HasSlotDigest());
  EXPECT_EQ(format->GetDeclaredSize(), 0x894000u);
  EXPECT_TRUE(f.man->IsBoundMode());
  // A library that cannot start gives no format.
  FakeLinks failing;
  failing.initOk = false;
  ZarnSaveLoadMan broken(&failing);
  EXPECT_FALSE(broken.SetUpContentFormat());
  EXPECT_EQ(broken.GetContentFormat(), nullptr);
}

// The free-space worker starts with the manager, finds no figure on this platform and
// ends; the first update after its end deletes it. A manager deleted before that waits
// for it.
TEST(ZarnSaveLoadMan, TheFreeSpaceWorkerEndsAndTheNextUpdateDeletesIt) {
  Fixture f;
  EXPECT_TRUE(f.man->HasFreeSpaceWorker());
  for (int i = 0; i < 5000000 && f.man->HasFreeSpaceWorker(); ++i) {
    f.man->Update();
    if (f.man->HasFreeSpaceWorker()) std::this_thread::yield();
  }
  EXPECT_FALSE(f.man->HasFreeSpaceWorker());
  EXPECT_TRUE(f.man->HasFreeSpaceWorkerRun());
  EXPECT_FALSE(f.man->HasFreeSpaceFigure());
  f.man->Update();  // nothing left to delete
  FakeLinks links;
  auto* early = new (TLGetDefaultHeap()) ZarnSaveLoadMan(&links);
  EXPECT_TRUE(early->HasFreeSpaceWorker());
  TLDelete(early);
}

TEST(ZarnSaveLoadMan, SlotsMapToEntriesByMode) {
  struct Case {
    bool bound;
    tl_int32 slot;
    bool accepted;
    tl_uint32 entry;
    tl_uint32 number;
  };
  const Case cases[] = {
      {true, 0, true, 7, 5}, {true, 10, true, 17, 5}, {true, 11, false, 0, 0},
      {false, 4, true, 7, 4}, {false, 0, true, 7, 0}, {false, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    Fixture f(c.bound);
    EXPECT_EQ(f.man->RequestSaveSlot(0, c.slot, f.image.data()), c.accepted) << c.bound << " " << c.slot;
    if (!c.accepted) {
      EXPECT_FALSE(f.man->HasOpenRequest());
      continue;
    }
    ASSERT_NE(f.man->GetSaveContent(), nullptr);
    EXPECT_TRUE(f.man->GetSaveContent()->HoldsSlot(c.entry));
    for (tl_uint32 e = 7; e <= 17; ++e) {
      if (e != c.entry) {
        EXPECT_FALSE(f.man->GetSaveContent()->HoldsSlot(e)) << e;
      }
    }
    EXPECT_EQ(f.links.numbers.back(), c.number);
    EXPECT_EQ(f.links.modes.back(), 2);
    // The library keeps the digest of the first 393200 bytes in the last 16.
    EXPECT_EQ(f.man->GetSaveContent()->GetSlotLength(c.entry), 0x60000u);
  }
  // Loads map the same way.
  for (const Case& c : cases) {
    Fixture f(c.bound);
    EXPECT_EQ(f.man->RequestLoadSlot(c.slot, 0), c.accepted) << c.bound << " " << c.slot;
    if (c.accepted) {
      EXPECT_EQ(f.man->GetLoadEntry(), static_cast<tl_int32>(c.entry));
      EXPECT_EQ(f.links.numbers.back(), c.number);
    }
  }
}

TEST(ZarnSaveLoadMan, AnOpenRequestBlocksForSixMinutes) {
  Fixture f;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 1, f.image.data()));
  FakeSession::State& first = f.links.Last();
  f.links.Seconds(10);
  EXPECT_FALSE(f.man->RequestSaveSlot(0, 2, f.image.data()));
  EXPECT_TRUE(first.alive);
  EXPECT_EQ(f.links.sessions.size(), 1u);
  f.links.Seconds(350);  // 360 s: still young enough
  EXPECT_FALSE(f.man->RequestSaveSlot(0, 2, f.image.data()));
  f.links.Seconds(1);  // 361 s
  EXPECT_TRUE(f.man->RequestSaveSlot(0, 2, f.image.data()));
  EXPECT_EQ(first.cancels, 1);
  EXPECT_FALSE(first.alive);
  EXPECT_EQ(f.links.sessions.size(), 2u);
  // A load in bound mode with a flag releases what is open and refuses.
  EXPECT_FALSE(f.man->RequestLoadSlot(0, 1));
  EXPECT_FALSE(f.man->HasOpenRequest());
}

TEST(ZarnSaveLoadMan, IconKindWaitsForTheIconFile) {
  Fixture f;
  ASSERT_TRUE(f.man->RequestSaveSlot(2, 0, f.image.data()));
  EXPECT_EQ(f.links.iconPath, u"other:/ICON02.PNG");
  EXPECT_TRUE(f.links.sessions.empty());
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadBusy);
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadBusy);
  EXPECT_TRUE(f.links.sessions.empty());
  f.links.iconLoaded = true;
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadBusy);
  ASSERT_EQ(f.links.sessions.size(), 1u);
  EXPECT_EQ(f.links.iconReleases, 1);
  EXPECT_TRUE(f.man->GetSaveContent()->HoldsSlot(0));
  f.links.Last().status = 20;
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadDone);
  EXPECT_FALSE(f.man->HasOpenRequest());
  // An icon that never comes fails after 180 s.
  ASSERT_TRUE(f.man->RequestSaveSlot(1, 0, f.image.data()));
  f.links.iconLoaded = false;
  f.links.Seconds(180);
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadBusy);
  f.links.Seconds(1);
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadFailed);
  EXPECT_FALSE(f.man->HasOpenRequest());
}

TEST(ZarnSaveLoadMan, LoadResultsMapToCodes) {
  struct Case {
    tl_int32 status;
    tl_int32 result;
    tl_int32 code;
    bool lost;
  };
  const Case cases[] = {
      {20, 7, kSaveLoadBrokenFile, false}, {20, 6, kSaveLoadNoFile, false}, {20, 2, kSaveLoadStorageLost, true},
      {20, 4, kSaveLoadNoStorage, true},   {20, 9, kSaveLoadFailed, false}, {12, 0, kSaveLoadStorageLost, true},
      {13, 0, kSaveLoadNoSpace, false},    {15, 0, kSaveLoadFailed, false}, {30, 0, kSaveLoadFailed, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.man->RequestLoadSlot(3, 0));
    FakeSession::State& s = f.links.Last();
    s.status = c.status;
    s.result = c.result;
    EXPECT_EQ(f.man->PollLoad(false, 0), c.code) << c.status << "/" << c.result;
    EXPECT_EQ(StorageLostFlag, c.lost ? 1 : 0) << c.status << "/" << c.result;
    EXPECT_FALSE(f.man->HasOpenRequest());
    EXPECT_FALSE(s.alive);
    std::vector<tl_uint8> out(ZarnSaveLoadMan::kEntrySize);
    EXPECT_FALSE(f.man->FetchLoadedEntry(out.data()));
  }
  // No request: Idle.
  Fixture idle;
  EXPECT_EQ(idle.man->PollLoad(false, 0), kSaveLoadIdle);
  EXPECT_EQ(idle.man->PollSave(180.0f), kSaveLoadIdle);
  EXPECT_EQ(idle.man->PollSelectStorage(), kSaveLoadIdle);
}

TEST(ZarnSaveLoadMan, QuestionsAreAnsweredAndTheLoadTimesOut) {
  Fixture f;
  ASSERT_TRUE(f.man->RequestLoadSlot(0, 0));
  FakeSession::State& s = f.links.Last();
  s.status = 5;
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
  s.status = 11;
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
  s.status = 23;
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
  EXPECT_EQ(s.answers, (std::vector<tl_int32>{1, 0, 0}));
  EXPECT_EQ(s.path, u"Z:\\save");
  s.status = 1;
  f.links.Seconds(181);
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadFailed);
  EXPECT_EQ(s.cancels, 1);
  EXPECT_FALSE(f.man->HasOpenRequest());
}

TEST(ZarnSaveLoadMan, FetchSucceedsExactlyOnce) {
  Fixture f;
  ASSERT_TRUE(f.man->RequestLoadSlot(2, 0));
  ASSERT_NE(f.links.loadContent, nullptr);
  // The library stores the entry as a session would.
  tl_uint8* stored = static_cast<tl_uint8*>(SaveLoad2::SLAllocate(ZarnSaveLoadMan::kEntrySize));
  std::memset(stored, 0x33, ZarnSaveLoadMan::kEntrySize);
  f.links.loadContent->StoreSlot(9, stored, ZarnSaveLoadMan::kEntrySize);
  FakeSession::State& s = f.links.Last();
  s.status = 20;
  s.result = 0;
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadDone);
  EXPECT_TRUE(f.man->HasOpenRequest());
  std::vector<tl_uint8> out(ZarnSaveLoadMan::kEntrySize, 0);
  EXPECT_TRUE(f.man->FetchLoadedEntry(out.data()));
  EXPECT_EQ(out[0], 0x33);
  EXPECT_EQ(out.back(), 0x33);
  EXPECT_FALSE(f.man->FetchLoadedEntry(out.data()));
  EXPECT_FALSE(f.man->HasOpenRequest());
  // With the release-when-done flag the caller's code comes back and nothing stays open.
  ASSERT_TRUE(f.man->RequestLoadSlot(2, 0));
  f.links.Last().status = 20;
  EXPECT_EQ(f.man->PollLoad(true, 77), 77);
  EXPECT_FALSE(f.man->HasOpenRequest());
}

TEST(ZarnSaveLoadMan, SaveResultsAndTheCallersTimeOut) {
  struct Case {
    tl_int32 status;
    tl_int32 result;
    tl_int32 code;
    int cancels;
  };
  const Case cases[] = {
      {20, 0, kSaveLoadDone, 0},    {20, 3, kSaveLoadNoSpace, 0}, {20, 2, kSaveLoadStorageLost, 0},
      {20, 4, kSaveLoadStorageLost, 0}, {20, 8, kSaveLoadFailed, 0}, {13, 0, kSaveLoadNoSpace, 0},
      {19, 0, kSaveLoadFailed, 0},  {12, 0, kSaveLoadStorageLost, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, f.image.data()));
    FakeSession::State& s = f.links.Last();
    s.status = c.status;
    s.result = c.result;
    EXPECT_EQ(f.man->PollSave(30.0f), c.code) << c.status << "/" << c.result;
    EXPECT_EQ(s.cancels, c.cancels);
    EXPECT_FALSE(f.man->HasOpenRequest());
  }
  Fixture f;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, f.image.data()));
  f.links.Seconds(30);
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadBusy);
  f.links.Seconds(1);
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadFailed);
}

TEST(ZarnSaveLoadMan, StorageSelectionAnswersTheFolderAndTimesOut) {
  Fixture f;
  f.man->RequestSelectStorage();
  ASSERT_EQ(f.links.sessions.size(), 1u);
  FakeSession::State& s = f.links.Last();
  s.status = 24;
  EXPECT_EQ(f.man->PollSelectStorage(), kSaveLoadBusy);
  EXPECT_EQ(s.path, u"Z:\\save");
  s.status = 20;
  s.result = 0;
  EXPECT_EQ(f.man->PollSelectStorage(), kSaveLoadDone);
  EXPECT_FALSE(f.man->HasOpenRequest());
  struct Case {
    tl_int32 result;
    tl_int32 code;
  };
  for (const Case c : {Case{1, kSaveLoadStorageDeclined}, Case{4, kSaveLoadStorageDeclined}, Case{5, kSaveLoadFailed},
                       Case{10, kSaveLoadFailed}, Case{11, kSaveLoadIdle}}) {
    f.man->RequestSelectStorage();
    f.links.Last().status = 25;
    f.links.Last().result = c.result;
    EXPECT_EQ(f.man->PollSelectStorage(), c.code) << c.result;
  }
  // A selection that never ends fails after 180 s instead of staying busy.
  f.man->RequestSelectStorage();
  f.links.Last().status = 2;
  f.links.Seconds(181);
  EXPECT_EQ(f.man->PollSelectStorage(), kSaveLoadFailed);
  EXPECT_FALSE(f.man->HasOpenRequest());
}

TEST(ZarnSaveLoadMan, CreateSaveFileHoldsZeroedEntriesAndTheFirstIcon) {
  Fixture f;
  ASSERT_TRUE(f.man->RequestCreateSaveFile());
  EXPECT_EQ(f.links.iconPath, u"other:/ICON01.PNG");
  for (tl_uint32 e = 7; e <= 17; ++e) EXPECT_TRUE(f.man->GetSaveContent()->HoldsSlot(e)) << e;
  EXPECT_EQ(f.man->GetSaveContent()->GetSlotBytes(7)[100], 0);
  f.links.iconLoaded = true;
  EXPECT_EQ(f.man->PollSave(180.0f), kSaveLoadBusy);
  EXPECT_EQ(f.links.numbers.back(), 5u);
  // An icon of 16 bytes cannot carry its digest: the save fails and releases.
  Fixture g;
  g.links.icon.assign(16, 1);
  g.links.iconLoaded = true;
  ASSERT_TRUE(g.man->RequestSaveSlot(3, 0, g.image.data()));
  EXPECT_EQ(g.man->PollSave(180.0f), kSaveLoadFailed);
  EXPECT_FALSE(g.man->HasOpenRequest());
}

}  // namespace

namespace {

// The slot image whose first byte says which state it holds.
std::vector<tl_uint8> State(tl_uint8 state) {
  std::vector<tl_uint8> image(ZarnSaveLoadMan::kEntrySize, 0x11);
  image[0] = state;
  return image;
}

}  // namespace

TEST(ZarnSaveLoadMan, AutosavesWithinTheIntervalAreWrittenOnceWithTheNewestImage) {
  Fixture f;
  // The slot's first save is written at once, also when it may wait.
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  ASSERT_EQ(f.links.written, (std::vector<tl_int32>{1}));
  // The caller's thread left the digest to the session's.
  EXPECT_TRUE(f.links.digestDue);
  f.links.Last().status = 20;
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  // Within the interval: answered at once, kept, no session.
  for (tl_uint8 state : {2, 3, 4}) {
    f.links.Seconds(1);
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(state).data(), kSaveCoalesced));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    f.man->Update();
  }
  EXPECT_EQ(f.links.written.size(), 1u);
  EXPECT_TRUE(f.man->HasKeptImage(0));
  EXPECT_EQ(f.man->GetSaveCounts().coalesced, 3u);
  // Once the interval has passed the update writes the newest one, by itself.
  f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds - 4);
  f.man->Update();
  EXPECT_EQ(f.links.written.size(), 1u);
  f.links.Seconds(1);
  f.man->Update();
  ASSERT_EQ(f.links.written, (std::vector<tl_int32>{1, 4}));
  EXPECT_TRUE(f.man->IsWritingKeptImage());
  // Kept until the file holds it.
  EXPECT_TRUE(f.man->HasKeptImage(0));
  // The caller has no request of its own open: its poll says so.
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadIdle);
  // A request meanwhile is kept for the next interval.
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(5).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  f.links.Last().status = 20;
  f.man->Update();
  EXPECT_FALSE(f.man->IsWritingKeptImage());
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
  f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds - 1);
  f.man->Update();
  EXPECT_EQ(f.links.written.size(), 2u);
  f.links.Seconds(1);
  f.man->Update();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 4, 5}));
}

TEST(ZarnSaveLoadMan, ASaveAtOnceIsWrittenNowAndSupersedesTheKeptImage) {
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 3, State(1).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 3, State(2).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  // A rest or a map change: written now, within the interval, with the newest state.
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 3, State(3).data(), kSaveAtOnce));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{0x301, 0x303}));
  // The older kept image is never written after it.
  EXPECT_FALSE(f.man->HasKeptImage(3));
  f.links.Seconds(10);
  f.man->Update();
  EXPECT_EQ(f.links.written.size(), 2u);
  // The option slot's and the other slots' intervals are their own.
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 4, State(9).data(), kSaveCoalesced));
  EXPECT_EQ(f.links.written.back(), 0x409);
}

TEST(ZarnSaveLoadMan, AnImageTheFileHoldsIsNotWrittenAgain) {
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data()));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  // Only the digest bytes differ: the same content.
  std::vector<tl_uint8> same = State(1);
  same.back() = 0x77;
  f.links.Seconds(60);
  for (SaveTiming timing : {kSaveAtOnce, kSaveCoalesced}) {
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, same.data(), timing));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  }
  EXPECT_EQ(f.links.written.size(), 1u);
  EXPECT_EQ(f.man->GetSaveCounts().unchanged, 2u);
  // A kept image that the newest state makes stale is dropped when the state goes back.
  std::vector<tl_uint8> changed = State(1);
  changed[1000] = 0;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, changed.data()));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  EXPECT_TRUE(f.man->HasKeptImage(0));
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, changed.data(), kSaveCoalesced));
  EXPECT_FALSE(f.man->HasKeptImage(0));
  // With an icon the icon entry is written too: never skipped.
  ASSERT_TRUE(f.man->RequestSaveSlot(1, 0, changed.data()));
  EXPECT_TRUE(f.man->IsIconPending());
}

TEST(ZarnSaveLoadMan, TheKeptImageIsWrittenAtTheStopAndBeforeALoadOfItsSlot) {
  {
    Fixture f;
    f.links.finishAtOnce = true;
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    // A load of the slot waits for the kept image, which is written at the next update;
    // then the load reads the file.
    ASSERT_TRUE(f.man->RequestLoadSlot(0, 0));
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
    EXPECT_EQ(f.links.sessions.size(), 1u);
    f.man->Update();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2}));
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
    f.man->Update();
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
    ASSERT_EQ(f.links.sessions.size(), 3u);
    EXPECT_NE(f.links.loadContent, nullptr);
    f.links.Last().status = 20;
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadDone);
    EXPECT_EQ(f.man->GetLastLoadResult(), kSaveLoadDone);
  }
  {
    // A load waiting for a write that never ends gives up after the load's time.
    Fixture f;
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
    f.links.Last().status = 20;
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
    ASSERT_TRUE(f.man->RequestLoadSlot(0, 0));
    f.man->Update();
    EXPECT_TRUE(f.man->IsWritingKeptImage());
    f.links.Seconds(ZarnSaveLoadMan::kLoadTimeoutSeconds + 1);
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadFailed);
    EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadIdle);
  }
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 10, State(3).data(), kSaveAtOnce));
  // The quit: the open save ends and the kept image is written before the library stops.
  f.man->DrainSessions();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 0xA03, 2}));
  EXPECT_EQ(f.man->GetSaveCounts().writtenAtStop, 1u);
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
  EXPECT_EQ(f.links.finalized, 1);
}

// The profile entry that goes with a character's autosave is kept without a request of
// its own: written once its longer interval has passed, superseded by a save of it at
// once, not kept when the file holds it, and written at the stop.
TEST(ZarnSaveLoadMan, AnImageKeptWithoutARequestIsWrittenLikeAKeptAutosave) {
  {
    Fixture f;
    f.links.finishAtOnce = true;
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 10, State(1).data()));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    // The file's own bytes are not kept; others are, and no request opens for them.
    ASSERT_TRUE(f.man->KeepSlotImage(10, State(1).data()));
    EXPECT_FALSE(f.man->HasKeptImage(10));
    ASSERT_TRUE(f.man->KeepSlotImage(10, State(2).data()));
    EXPECT_TRUE(f.man->HasKeptImage(10));
    EXPECT_FALSE(f.man->HasOpenRequest());
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadIdle);
    f.man->Update();
    f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds);
    f.man->Update();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{0xA01}));
    f.links.Seconds(ZarnSaveLoadMan::kKeptWithoutRequestSeconds - ZarnSaveLoadMan::kCoalesceSeconds);
    f.man->Update();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{0xA01, 0xA02}));
    f.man->Update();
    EXPECT_FALSE(f.man->HasKeptImage(10));
    // A save of the slot at once supersedes a kept image.
    ASSERT_TRUE(f.man->KeepSlotImage(10, State(3).data()));
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 10, State(4).data()));
    EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    EXPECT_FALSE(f.man->HasKeptImage(10));
    f.links.Seconds(ZarnSaveLoadMan::kKeptWithoutRequestSeconds * 2);
    f.man->Update();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{0xA01, 0xA02, 0xA04}));
    // Refused: no image, a slot past the profile entry.
    EXPECT_FALSE(f.man->KeepSlotImage(10, nullptr));
    EXPECT_FALSE(f.man->KeepSlotImage(11, State(5).data()));
  }
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
  ASSERT_TRUE(f.man->KeepSlotImage(10, State(3).data()));
  // The window closed within the interval: the slot and the profile entry go at the stop.
  f.man->DrainSessions();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 0xA03}));
  EXPECT_EQ(f.man->GetSaveCounts().writtenAtStop, 2u);
  // The character's image is what the stop counts as kept progress written.
  EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().keptWritten, 1u);
}

TEST(ZarnSaveLoadMan, TheFileIsNeverOlderThanTheIntervalAndFailuresAreTold) {
  // A minute of play in frames of 100 ms with an autosave request each second; each
  // write takes two frames. At every frame the newest state the file holds (the
  // last completed write) is at most the interval, a request period and the write old.
  Fixture f;
  tl_int32 fileState = -1;
  tl_int32 writing = -1;
  size_t started = 0;
  for (tl_int32 frame = 0; frame < 600; ++frame) {
    f.links.now += 100;
    if (frame % 10 == 0) {
      ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(static_cast<tl_uint8>(frame / 10)).data(), kSaveCoalesced));
      const tl_int32 code = f.man->PollSave(30.0f);
      if (code == kSaveLoadBusy) {
        f.links.Last().status = 20;
        ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
        fileState = frame / 10;
      }
    }
    f.man->Update();
    if (writing >= 0 && !f.man->IsWritingKeptImage()) {
      fileState = writing;
      writing = -1;
    }
    if (f.links.written.size() > started) {
      started = f.links.written.size();
      if (f.man->IsWritingKeptImage()) writing = f.links.written.back() & 0xFF;
    }
    if (writing >= 0 && frame % 2 == 1) f.links.Last().status = 20;
    if (frame >= 10) {
      const tl_int32 ageSeconds = frame / 10 - fileState;
      EXPECT_LE(ageSeconds, ZarnSaveLoadMan::kCoalesceSeconds + 1) << "frame " << frame;
    }
  }
  // One write an interval, not one a request.
  EXPECT_LE(f.links.written.size(), static_cast<size_t>(60 / ZarnSaveLoadMan::kCoalesceSeconds + 2));
  EXPECT_GE(f.links.written.size(), static_cast<size_t>(60 / (ZarnSaveLoadMan::kCoalesceSeconds + 2)));
  // A failed write of a kept image is told by the next answered request.
  f.links.Seconds(10);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(200).data(), kSaveCoalesced));
  if (f.man->PollSave(30.0f) == kSaveLoadBusy) {
    f.links.Last().status = 20;
    ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  }
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(201).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  f.links.Seconds(10);
  f.man->Update();
  ASSERT_TRUE(f.man->IsWritingKeptImage());
  f.links.Last().status = 20;
  f.links.Last().result = 3;
  f.man->Update();
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadNoSpace);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(202).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadNoSpace);
}

namespace {

// A kept image whose write is failing: the first write of the slot went through, a
// second state was kept and its write (started by the update once due) failed.
void KeepAndFailItsWrite(Fixture& f, tl_int32 failure) {
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  f.links.finishAtOnce = false;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds);
  f.man->Update();
  ASSERT_TRUE(f.man->IsWritingKeptImage());
  f.links.Last().status = 20;
  f.links.Last().result = failure;
  f.man->Update();
  ASSERT_FALSE(f.man->IsWritingKeptImage());
}

}  // namespace

// A state answered as saved is not lost when its write fails: the image stays kept, is
// written again after the interval and, with no later request, at the stop.
TEST(ZarnSaveLoadMan, AFailedKeptWriteIsTriedAgainAndAtTheStop) {
  {
    Fixture f;
    KeepAndFailItsWrite(f, 8);
    EXPECT_TRUE(f.man->HasKeptImage(0));
    EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadFailed);
    f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds);
    f.man->Update();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 2}));
    f.links.Last().status = 20;
    f.man->Update();
    EXPECT_FALSE(f.man->HasKeptImage(0));
    EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
  }
  Fixture f;
  KeepAndFailItsWrite(f, 8);
  f.links.finishAtOnce = true;
  f.man->DrainSessions();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 2}));
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
  const ZarnSaveLoadMan::StopRecord& stop = ZarnSaveLoadMan::GetStopRecord();
  EXPECT_TRUE(stop.stopped);
  EXPECT_EQ(stop.keptWritten, 1u);
  for (tl_int32 slot = 0; slot < ZarnSaveLoadMan::kSlotCount; ++slot) EXPECT_EQ(stop.unwritten[slot], 0) << slot;
}

// A load of the slot waits for the kept image's write; when that write fails the load
// fails with it instead of reading the older state from the file.
TEST(ZarnSaveLoadMan, ALoadWaitingForAFailedWriteAnswersTheFailure) {
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  f.links.finishAtOnce = false;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(2).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestLoadSlot(0, 0));
  f.man->Update();
  ASSERT_TRUE(f.man->IsWritingKeptImage());
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
  f.links.Last().status = 19;  // the write is refused
  f.man->Update();
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadFailed);
  EXPECT_EQ(f.man->GetLastLoadResult(), kSaveLoadFailed);
  EXPECT_EQ(f.links.loadContent, nullptr);  // no load session was opened
  EXPECT_FALSE(f.man->HasOpenRequest());
  // The image is still kept, and a later load waits for it again.
  EXPECT_TRUE(f.man->HasKeptImage(0));
  ASSERT_TRUE(f.man->RequestLoadSlot(0, 0));
  f.links.finishAtOnce = true;
  f.man->Update();
  f.man->Update();
  EXPECT_EQ(f.man->PollLoad(false, 0), kSaveLoadBusy);
  ASSERT_NE(f.links.loadContent, nullptr);
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 2}));
}

// The stop writes the kept images whatever the loads' state: a finished load that nobody
// collected is let go first.
TEST(ZarnSaveLoadMan, TheStopWritesTheKeptImageBesideAnUncollectedLoad) {
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 1, State(1).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->RequestLoadSlot(3, 0));
  FakeSession::State& load = f.links.Last();
  load.status = 20;
  ASSERT_EQ(f.man->PollLoad(false, 0), kSaveLoadDone);  // finished, not collected
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 1, State(2).data(), kSaveCoalesced));
  ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  EXPECT_TRUE(f.man->HasKeptImage(1));
  f.man->DrainSessions();
  EXPECT_FALSE(load.alive);
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{0x101, 0x102}));
  EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().keptWritten, 1u);
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
}

// What the stop could not write is told: a write that outlasts the stop's time (its
// outcome unknown: it was under way) and the kept image that never began after it (not
// written), and a write that failed again at the stop. A session thread the library could
// not stop is told too.
TEST(ZarnSaveLoadMan, TheStopTellsTheImagesItCouldNotWrite) {
  {
    Fixture f;
    f.links.finishAtOnce = true;
    for (tl_int32 slot : {0, 2}) {
      ASSERT_TRUE(f.man->RequestSaveSlot(0, slot, State(1).data(), kSaveCoalesced));
      ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
      ASSERT_TRUE(f.man->RequestSaveSlot(0, slot, State(2).data(), kSaveCoalesced));
      ASSERT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
    }
    f.links.finishAtOnce = false;  // the stop's first write never ends
    f.links.finalizeEnds = false;  // nor does its session thread
    f.man->DrainSessions();
    const ZarnSaveLoadMan::StopRecord& stop = ZarnSaveLoadMan::GetStopRecord();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 0x201, 2}));
    EXPECT_EQ(stop.keptWritten, 0u);
    EXPECT_EQ(stop.unwritten[0], ZarnSaveLoadMan::kStopUnknown);
    EXPECT_TRUE(stop.sessionThreadLeft);
    EXPECT_EQ(stop.unwritten[1], 0);
    EXPECT_EQ(stop.unwritten[2], ZarnSaveLoadMan::kStopOutOfTime);
  }
  Fixture f;
  KeepAndFailItsWrite(f, 3);
  f.links.finishAtOnce = true;
  f.links.finishResult = 3;
  f.man->DrainSessions();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 2}));
  EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().unwritten[0], kSaveLoadNoSpace);
  EXPECT_FALSE(ZarnSaveLoadMan::GetStopRecord().sessionThreadLeft);
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadNoSpace);
}

// At the stop the profile entry kept beside a character's save follows the characters'
// writes: left out, and not told, once a character's image was not written; its own
// failed write is no lost progress either.
TEST(ZarnSaveLoadMan, TheStopWritesAKeptProfileEntryOnlyAfterTheCharacters) {
  {
    Fixture f;
    KeepAndFailItsWrite(f, 3);
    ASSERT_TRUE(f.man->KeepSlotImage(10, State(7).data()));
    f.links.finishAtOnce = true;
    f.links.finishResult = 3;
    f.man->DrainSessions();
    EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 2, 2}));
    EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().unwritten[0], kSaveLoadNoSpace);
    EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().unwritten[10], 0);
  }
  Fixture f;
  f.links.finishAtOnce = true;
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(1).data()));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadDone);
  ASSERT_TRUE(f.man->KeepSlotImage(10, State(7).data()));
  f.links.finishResult = 3;
  f.man->DrainSessions();
  EXPECT_EQ(f.links.written, (std::vector<tl_int32>{1, 0xA07}));
  EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().unwritten[10], 0);
  EXPECT_EQ(ZarnSaveLoadMan::GetStopRecord().keptWritten, 0u);
}

// While every write fails, the answers to coalesced requests (the kept image's failure
// once, then done) leave the last write's result as it is.
TEST(ZarnSaveLoadMan, TheLastSaveResultIsTheLastWritesWhileWritesFail) {
  Fixture f;
  KeepAndFailItsWrite(f, 9);
  ASSERT_EQ(f.man->GetLastSaveResult(), kSaveLoadFailed);
  for (tl_uint8 state : {3, 4, 5}) {
    ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(state).data(), kSaveCoalesced));
    f.man->PollSave(30.0f);
    EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadFailed) << int(state);
  }
  // The next write fails too, and the one after succeeds.
  f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds);
  f.man->Update();
  ASSERT_TRUE(f.man->IsWritingKeptImage());
  f.links.Last().status = 13;
  f.man->Update();
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadNoSpace);
  ASSERT_TRUE(f.man->RequestSaveSlot(0, 0, State(6).data(), kSaveCoalesced));
  EXPECT_EQ(f.man->PollSave(30.0f), kSaveLoadNoSpace);
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadNoSpace);
  f.links.Seconds(ZarnSaveLoadMan::kCoalesceSeconds);
  f.man->Update();
  f.links.Last().status = 20;
  f.man->Update();
  EXPECT_EQ(f.man->GetLastSaveResult(), kSaveLoadDone);
  EXPECT_EQ(f.links.written.back(), 6);
  EXPECT_FALSE(f.man->HasKeptImage(0));
}
