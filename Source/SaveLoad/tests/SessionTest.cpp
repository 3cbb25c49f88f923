#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Source/SaveLoad/SLStorage.h"
#include "Source/SaveLoad/SLSystem.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/SaveLoad/tests/SaveLoadTestSupport.h"

namespace {

using namespace SaveLoad2;
using sltest::Bytes;

// The users of the preference service: each registry takes the next platform slot for
// good, and the local platform signs slot 0 in and leaves slot 1 out. Made once, listed by
// each test.
TLUP::TLUserKey SlotUser(tl_int32 slot) {
  static TLUP::TLUserKey keys[2];
  static bool made = false;
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  if (!made) {
    made = true;
    for (TLUP::TLUserKey& key : keys) service->CreateUser(&key);
  }
  service->AddUser(keys[slot]);
  return keys[slot];
}

class Sessions : public sltest::SaveLoadFixture {
 protected:
  void SetUp() override {
    SaveLoadFixture::SetUp();
    SLFreeTitleInfo();
    user_ = SlotUser(0);
    system_ = new (TLGetDefaultHeap()) SLSystemImpl();
    system_->SetThreadless(true);
    ASSERT_TRUE(system_->Initialize(TLGetDefaultHeap()));
    SetProtection(false);
    SLSetSleep(&Sessions::Sleep, this);
    sltest::DefineGameFormat(format_, 256);
    folder_ = Path("saves");
  }
  void TearDown() override {
    SLSetSleep(nullptr, nullptr);
    TLDelete(system_);
    TLUP::TLUserPreferenceService::GetInstance()->ClearUsers();
    SaveLoadFixture::TearDown();
  }

  // The injected sleep: one poll of the game, answering the status through the handle.
  static void Sleep(tl_int32, void* context) {
    Sessions* self = static_cast<Sessions*>(context);
    ++self->sleeps_;
    const tl_int32 status = self->handle_.GetStatus();
    if (self->seen_.empty() || self->seen_.back() != status) self->seen_.push_back(status);
    if (self->sleeps_ > 400) {
      ADD_FAILURE() << "the session still waits at status " << status;
      self->handle_.Cancel();
      return;
    }
    auto it = self->answers_.find(status);
    if (it != self->answers_.end()) it->second(self->handle_);
  }

  // Runs the queued session inline; its result.
  tl_int32 Run() {
    EXPECT_TRUE(system_->GetSessionManager()->RunOne());
    EXPECT_EQ(kSLStatusFinished, handle_.GetStatus());
    return handle_.GetResult();
  }

  void AnswerFolder(const std::string& folder) {
    const std::u16string path = gwtest::ZPath(folder);
    answers_[11] = [](const SLSessionHandle& h) { h.Answer(0); };
    answers_[kSLStatusFolderWait] = [path](const SLSessionHandle& h) { h.AnswerPath(0, path.c_str()); };
  }

  SLSaveContent* GameSave(tl_uint32 seed) {
    saves_.emplace_back(std::make_unique<SLSaveContent>(format_));
    for (tl_uint32 i = 7; i <= 17; ++i) EXPECT_TRUE(saves_.back()->SetSlotData(i, Bytes(256, seed + i).data(), 256));
    return saves_.back().get();
  }

  bool Seen(tl_int32 status) const { return std::find(seen_.begin(), seen_.end(), status) != seen_.end(); }

  TLUP::TLUserKey user_;
  SLSystemImpl* system_ = nullptr;
  SLContentFormat format_;
  std::string folder_;
  SLSessionHandle handle_;
  std::map<tl_int32, std::function<void(const SLSessionHandle&)>> answers_;
  std::vector<tl_int32> seen_;
  int sleeps_ = 0;
  std::vector<std::unique_ptr<SLSaveContent>> saves_;
};

TEST_F(Sessions, ASaveToAMissingFolderAsksForStorageThenAFolderAndMakesIt) {
  // Separators mixed and doubled.
  AnswerFolder(Path("new//deeper\\saves"));
  handle_ = system_->SaveContent(user_, 5, *GameSave(1), 2);
  ASSERT_FALSE(handle_.IsEmpty());
  EXPECT_EQ(kSLStatusQueued, handle_.GetStatus());
  EXPECT_EQ(kSLResultDone, Run());
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_EQ(11, seen_[0]);
  EXPECT_EQ(kSLStatusFolderWait, seen_[1]);
  struct stat st;
  ASSERT_EQ(0, stat(Path("new/deeper/saves").c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 0777);
  EXPECT_EQ(4326256u - 11 * (393232 - 272), std::filesystem::file_size(Path("new/deeper/saves/GLOAM0005.sl2")));
  // The storage is remembered: the next save asks nothing.
  seen_.clear();
  handle_ = system_->SaveContent(user_, 5, *GameSave(2), 2);
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_FALSE(Seen(11));
}

TEST_F(Sessions, WriteFailuresEndAMode2SaveAndOfferARetryInMode0) {
  AnswerFolder(folder_);
  static int failures;
  failures = 1000;
  SLSetWriteFault(
      [](SLWriteStage stage, void*) { return stage == SLWriteStage::kWrite && failures-- > 0; }, nullptr);
  handle_ = system_->SaveContent(user_, 1, *GameSave(1), 2);
  EXPECT_EQ(kSLResultFailed, Run());
  EXPECT_FALSE(Seen(16));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/GLOAM0001.sl2"));
  // Mode 0: the save confirmation, the save error answered with a retry, then the notice.
  failures = 1;
  seen_.clear();
  answers_[8] = [](const SLSessionHandle& h) { h.Answer(0); };
  answers_[16] = [](const SLSessionHandle& h) { h.Answer(2); };
  answers_[5] = [](const SLSessionHandle& h) { h.Answer(0); };
  handle_ = system_->SaveContent(user_, 1, *GameSave(1), 0);
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_TRUE(Seen(8));
  EXPECT_TRUE(Seen(16));
  EXPECT_TRUE(Seen(5));
  EXPECT_TRUE(std::filesystem::exists(folder_ + "/GLOAM0001.sl2"));
}

// A save folder that cannot be made (a file stands where one of its levels should be)
// fails the session at once: the folder is asked for once, not again and again until the
// caller's time runs out.
TEST_F(Sessions, AFolderThatCannotBeMadeFailsTheSessionAtOnce) {
  gwtest::WriteFile(Path("blocker"), "x");
  AnswerFolder(Path("blocker") + "/saves");
  handle_ = system_->SaveContent(user_, 1, *GameSave(1), 2);
  EXPECT_EQ(kSLResultFailed, Run());
  EXPECT_EQ(1, std::count(seen_.begin(), seen_.end(), kSLStatusFolderWait));
  EXPECT_LT(sleeps_, 20);
  EXPECT_FALSE(std::filesystem::exists(Path("blocker") + "/saves"));
  seen_.clear();
  SLLoadContent load(format_);
  handle_ = system_->LoadContent(user_, 1, load, 2);
  EXPECT_EQ(kSLResultFailed, Run());
  EXPECT_EQ(1, std::count(seen_.begin(), seen_.end(), kSLStatusFolderWait));
}

// A save over a damaged file keeps the file aside first and says where; a save over a
// sound file keeps nothing.
TEST_F(Sessions, ASaveOverADamagedFileKeepsItAsideFirst) {
  AnswerFolder(folder_);
  struct Told {
    std::u16string path, kept;
    int times = 0;
  } told;
  SLSetKeptAsideNotice(
      [](const tl_wchar* path, const tl_wchar* kept, void* context) {
        Told& t = *static_cast<Told*>(context);
        t.path = path;
        t.kept = kept ? kept : u"";
        ++t.times;
      },
      &told);
  handle_ = system_->SaveContent(user_, 5, *GameSave(1), 2);
  ASSERT_EQ(kSLResultDone, Run());
  const std::string file = folder_ + "/GLOAM0005.sl2";
  handle_ = system_->SaveContent(user_, 5, *GameSave(2), 2);
  ASSERT_EQ(kSLResultDone, Run());
  EXPECT_EQ(0, told.times) << "a sound file was kept aside";
  // Cut short: the next save keeps it, then writes a sound file.
  const std::string whole = gwtest::ReadFile(file);
  const std::string cut = whole.substr(0, whole.size() / 2);
  gwtest::WriteFile(file, cut);
  const tl_uint32 keptBefore = SLGetKeptAsideCount();
  handle_ = system_->SaveContent(user_, 5, *GameSave(3), 2);
  EXPECT_EQ(kSLResultDone, Run());
  SLSetKeptAsideNotice(nullptr, nullptr);
  ASSERT_EQ(1, told.times);
  // The copy is also kept as the last one told, for a screen to name.
  EXPECT_EQ(keptBefore + 1, SLGetKeptAsideCount());
  TLTX::TLString last;
  ASSERT_TRUE(SLGetLastKeptAside(last));
  EXPECT_EQ(told.kept, std::u16string(last.c_str()));
  std::string toldFile, kept;
  ASSERT_TRUE(Win32ToHostPath(told.path.c_str(), &toldFile));
  EXPECT_EQ(file, toldFile);
  ASSERT_TRUE(Win32ToHostPath(told.kept.c_str(), &kept));
  EXPECT_EQ(0u, kept.find(file + ".damaged-")) << kept;
  EXPECT_EQ(cut, gwtest::ReadFile(kept));
  EXPECT_EQ(kSLDone, SLCheckWhole(format_, gwtest::ZPath(file).c_str()));
}

// A damaged file that cannot be kept aside is never written over nor made again: each
// save fails, says no copy was made, and leaves the file as it is, also when the player
// asks for another try.
TEST_F(Sessions, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs) {
  AnswerFolder(folder_);
  handle_ = system_->SaveContent(user_, 5, *GameSave(1), 2);
  ASSERT_EQ(kSLResultDone, Run());
  const std::string file = folder_ + "/GLOAM0005.sl2";
  const std::string whole = gwtest::ReadFile(file);
  const std::string cut = whole.substr(0, whole.size() / 3);
  gwtest::WriteFile(file, cut);
  static int told;
  told = 0;
  const tl_uint32 keptBefore = SLGetKeptAsideCount();
  SLSetKeptAsideNotice([](const tl_wchar*, const tl_wchar* kept, void*) { told += kept ? 1 : 100; }, nullptr);
  // The copy's rename fails, and so would every other.
  SLSetWriteFault([](SLWriteStage stage, void*) { return stage == SLWriteStage::kRename; }, nullptr);
  handle_ = system_->SaveContent(user_, 5, *GameSave(2), 2);
  EXPECT_EQ(kSLResultFailed, Run());
  // Mode 0: the save error is answered with a retry once (each try tells), then with
  // giving up.
  answers_[9] = [](const SLSessionHandle& h) { h.Answer(0); };  // write over it: yes
  answers_[16] = [](const SLSessionHandle& h) { h.Answer(told < 300 ? 2 : 1); };
  handle_ = system_->SaveContent(user_, 5, *GameSave(3), 0);
  EXPECT_EQ(kSLResultFailed, Run());
  SLSetWriteFault(nullptr, nullptr);
  SLSetKeptAsideNotice(nullptr, nullptr);
  EXPECT_EQ(300, told);
  EXPECT_EQ(keptBefore, SLGetKeptAsideCount()) << "a copy that was not made counts as kept";
  EXPECT_EQ(cut, gwtest::ReadFile(file));
  for (const auto& e : std::filesystem::directory_iterator(folder_)) {
    EXPECT_EQ(std::string::npos, e.path().filename().string().find("GLOAM0005.sl2.")) << e.path();
  }
}

// A damaged file that cannot be written over fails every save, and its bytes are kept
// once, not once per try; the file stays as it was.
TEST_F(Sessions, SavesThatCannotWriteOverADamagedFileKeepItOnce) {
  AnswerFolder(folder_);
  handle_ = system_->SaveContent(user_, 5, *GameSave(1), 2);
  ASSERT_EQ(kSLResultDone, Run());
  const std::string file = folder_ + "/GLOAM0005.sl2";
  const std::string whole = gwtest::ReadFile(file);
  const std::string cut = whole.substr(0, whole.size() / 2);
  gwtest::WriteFile(file, cut);
  static int told;
  told = 0;
  SLSetKeptAsideNotice([](const tl_wchar*, const tl_wchar* kept, void*) { told += kept ? 1 : 100; }, nullptr);
  // Every rename fails but the first, which is the copy's.
  static int renames;
  renames = 0;
  SLSetWriteFault([](SLWriteStage stage, void*) { return stage == SLWriteStage::kRename && ++renames > 1; }, nullptr);
  for (int attempt = 0; attempt < 3; ++attempt) {
    handle_ = system_->SaveContent(user_, 5, *GameSave(2 + attempt), 2);
    EXPECT_EQ(kSLResultFailed, Run()) << attempt;
  }
  SLSetWriteFault(nullptr, nullptr);
  SLSetKeptAsideNotice(nullptr, nullptr);
  EXPECT_EQ(1, told);
  EXPECT_EQ(4, renames);
  EXPECT_EQ(cut, gwtest::ReadFile(file));
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder_)) {
    if (e.path().filename().string().find("GLOAM0005.sl2.damaged-") == 0) {
      ++copies;
      EXPECT_EQ(cut, gwtest::ReadFile(e.path().string()));
    }
  }
  EXPECT_EQ(1, copies);
}

// A full volume: a private tmpfs of 160 KiB in a child process of its own mount namespace
// (that needs the right to mount; the test is skipped, saying why, where it is missing).
TEST_F(Sessions, AFullVolumeIsNoSpaceForTheCheckTheWriteAndTheSession) {
  struct Findings {
    int mountError = 0;
    tl_int32 firstWrite = -1;
    tl_uint64 fileSize = 0;
    tl_uint64 freeSpace = 0;
    tl_int32 spaceCheck = -1;
    tl_int32 rebuild = -1;
    tl_int32 sessionResult = -1;
    bool oldFileKept = false;
    bool noTemporary = false;
    bool errorAsked = false;
  };
  const std::string disk = Path("disk");
  ASSERT_TRUE(std::filesystem::create_directory(disk));
  int pipeEnds[2];
  ASSERT_EQ(0, pipe(pipeEnds));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    Findings f;
    auto report = [&]() {
      const ssize_t written = write(pipeEnds[1], &f, sizeof f);
      _exit(written == static_cast<ssize_t>(sizeof f) ? 0 : 1);
    };
    if (unshare(CLONE_NEWNS) != 0) f.mountError = errno;
    if (!f.mountError && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) f.mountError = errno;
    if (!f.mountError && mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=160k") != 0) f.mountError = errno;
    if (f.mountError) report();
    // About 90 KB of save: it fits once, but not a second copy beside it.
    SLContentFormat format;
    sltest::DefineGameFormat(format, 8192);
    auto content = [&](tl_uint32 seed) {
      auto made = std::make_unique<SLSaveContent>(format);
      for (tl_uint32 i = 7; i <= 17; ++i) made->SetSlotData(i, Bytes(8192, seed + i).data(), 8192);
      return made;
    };
    const std::u16string path = gwtest::ZPath(disk + "/GLOAM0005.sl2");
    f.firstWrite = SLBindOperation(*content(1), path.c_str());
    const std::string old = gwtest::ReadFile(disk + "/GLOAM0005.sl2");
    f.fileSize = old.size();
    SLStorage storage;
    storage.SetFolder(gwtest::ZPath(disk).c_str());
    f.freeSpace = storage.GetFreeSpace();
    f.spaceCheck = SLSpaceCheck(*content(2), &storage, path.c_str());
    f.rebuild = SLBindOperation(*content(2), path.c_str());
    // The game's autosave over the existing file: an in-place write of a whole new copy.
    AnswerFolder(disk);
    std::unique_ptr<SLSaveContent> save = content(3);
    handle_ = system_->SaveContent(user_, 5, *save, 2);
    system_->GetSessionManager()->RunOne();
    f.sessionResult = handle_.GetResult();
    f.errorAsked = Seen(16);
    f.oldFileKept = gwtest::ReadFile(disk + "/GLOAM0005.sl2") == old;
    f.noTemporary = !std::filesystem::exists(disk + "/GLOAM0005.sl2.tmp");
    report();
  }
  close(pipeEnds[1]);
  Findings f;
  const ssize_t got = read(pipeEnds[0], &f, sizeof f);
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == static_cast<ssize_t>(sizeof f));
  if (f.mountError) GTEST_SKIP() << "no private tmpfs can be mounted here: " << std::strerror(f.mountError);
  ASSERT_EQ(kSLDone, f.firstWrite);
  ASSERT_LT(f.freeSpace, f.fileSize) << "the volume must lack room for a second copy";
  EXPECT_EQ(kSLNoSpace, f.spaceCheck);
  EXPECT_EQ(kSLNoSpace, f.rebuild);
  EXPECT_EQ(kSLResultNoSpace, f.sessionResult);
  EXPECT_FALSE(f.errorAsked);
  EXPECT_TRUE(f.oldFileKept);
  EXPECT_TRUE(f.noTemporary);
}

TEST_F(Sessions, AnswersDecideTheResult) {
  AnswerFolder(folder_);
  const struct {
    tl_int32 status;
    tl_int32 answer;
    tl_int32 result;
  } cases[] = {
      {8, 1, kSLResultDeclined},  // the save confirmation declined
      {5, 1, kSLResultFailed},    // the saved notice refused
      {5, 0, kSLResultDone},
      {9, 1, kSLResultDeclined},  // the file exists now: the overwrite declined
  };
  for (const auto& c : cases) {
    seen_.clear();
    sleeps_ = 0;
    answers_.erase(8);
    answers_.erase(5);
    answers_.erase(9);
    for (tl_int32 s : {8, 5, 9}) answers_[s] = [](const SLSessionHandle& h) { h.Answer(0); };
    const tl_int32 answer = c.answer;
    answers_[c.status] = [answer](const SLSessionHandle& h) { h.Answer(answer); };
    handle_ = system_->SaveContent(user_, 3, *GameSave(4), 0);
    EXPECT_EQ(c.result, Run()) << c.status << " " << c.answer;
    EXPECT_TRUE(Seen(c.status)) << c.status;
  }
}

TEST_F(Sessions, TheThreadHasWorkInHandFromTheQueueToTheEndButNotWhileItWaitsForTheGame) {
  AnswerFolder(folder_);
  SLSessionManager* manager = system_->GetSessionManager();
  std::vector<bool> whileWaiting;
  for (tl_int32 s : {8, 5, 9}) {
    answers_[s] = [&whileWaiting, manager](const SLSessionHandle& h) {
      whileWaiting.push_back(manager->IsWorking());
      h.Answer(0);
    };
  }
  EXPECT_FALSE(manager->IsWorking());
  handle_ = system_->SaveContent(user_, 3, *GameSave(4), 0);
  EXPECT_TRUE(manager->IsWorking());  // queued: the thread has it in hand
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_FALSE(manager->IsWorking());
  ASSERT_FALSE(whileWaiting.empty());
  for (bool working : whileWaiting) EXPECT_FALSE(working);
}

TEST_F(Sessions, ACancelWhileWaitingEndsWithin1Poll) {
  AnswerFolder(folder_);
  int cancelledAt = -1;
  answers_[8] = [&](const SLSessionHandle& h) {
    if (cancelledAt < 0) {
      cancelledAt = sleeps_;
      h.Cancel();
    }
  };
  handle_ = system_->SaveContent(user_, 2, *GameSave(1), 0);
  EXPECT_EQ(kSLResultAborted, Run());
  EXPECT_LE(sleeps_ - cancelledAt, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/GLOAM0002.sl2"));
}

TEST_F(Sessions, EmptyHandlesAndTheTitleSignInNotification) {
  SLSessionHandle empty;
  EXPECT_EQ(kSLStatusNoManager, empty.GetStatus());
  EXPECT_EQ(kSLResultFailed, empty.GetResult());
  empty.Answer(0);
  empty.Cancel();
  // A user key the service does not list.
  EXPECT_TRUE(system_->SelectStorage(TLUP::TLUserKey()).IsEmpty());
  SLLoadContent load(format_);
  SLSessionHandle queued = system_->LoadContent(user_, 0, load, 2);
  ASSERT_FALSE(queued.IsEmpty());
  system_->OnSigninStateTransition(1, 0);
  EXPECT_EQ(1, system_->GetSecondStorageLostByte());
  EXPECT_TRUE(system_->SelectStorage(user_).IsEmpty());
  EXPECT_TRUE(system_->SaveContent(user_, 0, *GameSave(1), 2).IsEmpty());
  EXPECT_TRUE(system_->LoadContent(user_, 0, load, 2).IsEmpty());
  // The queued session was kept, cancelled: it ends with 9 as soon as it runs.
  handle_ = queued;
  EXPECT_EQ(kSLResultAborted, Run());
  system_->ResetStorages();
  system_->ClearStorageLostBytes();
  EXPECT_EQ(0, system_->GetSecondStorageLostByte());
  EXPECT_FALSE(system_->SelectStorage(user_).IsEmpty());
}

TEST_F(Sessions, ASessionDeletedBeforeItRanReadsAborted) {
  SLLoadContent load(format_);
  SLSessionHandle first = system_->LoadContent(user_, 0, load, 2);
  SLSessionHandle second = system_->SaveContent(user_, 0, *GameSave(1), 2);
  SLSessionHandle copy = second;
  EXPECT_FALSE(system_->CancelSessions(true));
  EXPECT_EQ(kSLStatusFinished, second.GetStatus());
  EXPECT_EQ(kSLResultAborted, second.GetResult());
  EXPECT_EQ(kSLResultAborted, copy.GetResult());
  second.Release();
  EXPECT_EQ(kSLResultAborted, copy.GetResult());
  handle_ = first;
  EXPECT_EQ(kSLResultAborted, Run());
  EXPECT_TRUE(system_->CancelSessions(true));
  // The contents are free again.
  EXPECT_TRUE(load.RequestSlot(7));
}

TEST_F(Sessions, LoadsReadBackAndDamagedFilesEndWithTheirResult) {
  AnswerFolder(folder_);
  handle_ = system_->SaveContent(user_, 7, *GameSave(3), 2);
  ASSERT_EQ(kSLResultDone, Run());
  {
    SLLoadContent load(format_);
    ASSERT_TRUE(load.RequestSlot(9));
    handle_ = system_->LoadContent(user_, 7, load, 2);
    EXPECT_EQ(kSLResultDone, Run());
    ASSERT_EQ(256u, load.GetSlotSize(9));
    EXPECT_EQ(Bytes(256, 3 + 9).substr(0, 240), std::string(static_cast<const char*>(load.GetSlotData(9)), 240));
  }
  {
    SLLoadContent load(format_);
    load.RequestSlot(9);
    handle_ = system_->LoadContent(user_, 8, load, 2);
    EXPECT_EQ(kSLResultNoFile, Run());
  }
  // One payload byte flipped: broken, nothing loaded; in mode 1 the broken-file error is
  // raised, and its retry reads again.
  std::string file = gwtest::ReadFile(folder_ + "/GLOAM0007.sl2");
  file[0x2C0 + 16 + 5] ^= 1;
  gwtest::WriteFile(folder_ + "/GLOAM0007.sl2", file);
  {
    SLLoadContent load(format_);
    load.RequestSlot(7);
    load.RequestSlot(9);
    handle_ = system_->LoadContent(user_, 7, load, 2);
    EXPECT_EQ(kSLResultBroken, Run());
    EXPECT_EQ(nullptr, load.GetSlotData(9));
    int retries = 0;
    answers_[19] = [&](const SLSessionHandle& h) { h.Answer(++retries < 2 ? 2 : 1); };
    handle_ = system_->LoadContent(user_, 7, load, 1);
    EXPECT_EQ(kSLResultBroken, Run());
    EXPECT_EQ(2, retries);
  }
}

TEST_F(Sessions, SelectAndTheStorageTable) {
  AnswerFolder(folder_);
  handle_ = system_->SelectStorage(user_);
  EXPECT_EQ(SLSession::kKindSelect, handle_.GetKind());
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  // The folder declined: the selected storage has its folder, so "declined".
  answers_[kSLStatusFolderWait] = [](const SLSessionHandle& h) { h.Answer(1); };
  handle_ = system_->SelectStorage(user_);
  EXPECT_EQ(kSLResultDeclined, Run());
  // A signed-out user has no storage: the no-storage confirmation declined gives 4.
  const TLUP::TLUserKey out = SlotUser(1);
  answers_[11] = [](const SLSessionHandle& h) { h.Answer(1); };
  handle_ = system_->SaveContent(out, 0, *GameSave(1), 2);
  EXPECT_EQ(kSLResultNoStorage, Run());
  // Formats that differ only in the declared size share the remembered storage.
  SLStorageTable table;
  SLContentFormat a, b;
  sltest::DefineGameFormat(a);
  sltest::DefineGameFormat(b);
  b.SetDeclaredSize(1);
  a.SetUseSelectedStorage(false);
  b.SetUseSelectedStorage(false);
  SLStorage* first = table.GetStorageFor(user_, a);
  first->SetFolder(gwtest::ZPath(folder_).c_str());
  EXPECT_EQ(first, table.GetStorageFor(user_, b));
  b.SetName(u"OTHER");
  EXPECT_NE(first, table.GetStorageFor(user_, b));
  EXPECT_EQ(nullptr, table.GetStorageFor(out, a));
}

TEST_F(Sessions, AUserWhoLeavesLosesTheStoragesAndRaisesTheStorageLostByte) {
  AnswerFolder(folder_);
  handle_ = system_->SaveContent(user_, 0, *GameSave(1), 2);
  ASSERT_EQ(kSLResultDone, Run());
  EXPECT_EQ(0, system_->GetStorageLostByte());
  system_->OnSigninStateChanged(user_, 0);  // still listed: nothing
  EXPECT_EQ(0, system_->GetStorageLostByte());
  TLUP::TLUserPreferenceService::GetInstance()->ClearUsers();
  system_->OnSigninStateChanged(user_, 0);
  EXPECT_EQ(1, system_->GetStorageLostByte());
  TLUP::TLUserPreferenceService::GetInstance()->AddUser(user_);
  // Forgotten: the folder is asked again.
  seen_.clear();
  handle_ = system_->SaveContent(user_, 0, *GameSave(1), 2);
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_TRUE(Seen(11));
  system_->ClearStorageLostBytes();
  EXPECT_EQ(0, system_->GetStorageLostByte());
  // Bound by the game flow: no question at all.
  system_->ResetStorages();
  ASSERT_TRUE(system_->BindSelectedStorage(user_, gwtest::ZPath(folder_).c_str()));
  seen_.clear();
  handle_ = system_->SaveContent(user_, 0, *GameSave(1), 2);
  EXPECT_EQ(kSLResultDone, Run());
  EXPECT_FALSE(Seen(11));
}

TEST_F(Sessions, StartUpReadsTheTitleSettingsFromTheSystemProperties) {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  ASSERT_NE(nullptr, runtime);
  TLSystemProperties* properties = runtime->GetSystemProperties();
  ASSERT_NE(nullptr, properties);
  const struct {
    const char16_t* key;
    bool on;
  } cases[] = {{u"7D1C4A9E02B6F3585E8A0C7B1D4F2E96", true}, {u"", false}, {u"7D1C4A9E02B6F3585E8A0C7B1D4F2E9", false}};
  for (const auto& c : cases) {
    system_->Finalize();
    properties->Set(u"Windows.Title.ID", u"Wikipedia");
    properties->Set(u"SaveLoad2.Title.EncryptionKey", c.key);
    ASSERT_TRUE(system_->Initialize(TLGetDefaultHeap()));
    EXPECT_EQ(c.on, SLIsProtectionOn()) << gwtest::Narrow(c.key);
    ASSERT_NE(nullptr, SLGetTitleInfo());
    EXPECT_EQ(std::u16string(u"Wikipedia"), std::u16string(SLGetTitleInfo()->titleId.c_str()));
    SLContentFormat format;
    EXPECT_EQ(std::u16string(u"Wikipedia"), std::u16string(format.GetSignatureText()));
  }
  properties->Set(u"Windows.Title.ID", u"");
  properties->Set(u"SaveLoad2.Title.EncryptionKey", u"");
}

// ---- the session thread

class ThreadedSessions : public sltest::SaveLoadFixture {
 protected:
  void SetUp() override {
    SaveLoadFixture::SetUp();
    SLFreeTitleInfo();
    user_ = SlotUser(0);
    system_ = new (TLGetDefaultHeap()) SLSystemImpl();
    ASSERT_TRUE(system_->Initialize(TLGetDefaultHeap()));
    SetProtection(true);
    sltest::DefineGameFormat(format_, 4096);
  }
  void TearDown() override {
    TLDelete(system_);
    TLUP::TLUserPreferenceService::GetInstance()->ClearUsers();
    SaveLoadFixture::TearDown();
  }
  // Polls as the game does, answering a folder request; the result, or -1 after 20 s.
  tl_int32 Finish(const SLSessionHandle& handle) {
    const std::u16string folder = Z("threaded");
    // At least 20 seconds: each poll sleeps 2 ms or more.
    for (int poll = 0; poll < 10000; ++poll) {
      const tl_int32 status = handle.GetStatus();
      if (status == kSLStatusFinished) return handle.GetResult();
      if (status == 11) handle.Answer(0);
      if (status == kSLStatusFolderWait) handle.AnswerPath(0, folder.c_str());
      TLSleepMicroseconds(2000);
    }
    handle.Cancel();
    return -1;
  }
  TLUP::TLUserKey user_;
  SLSystemImpl* system_ = nullptr;
  SLContentFormat format_;
};

TEST_F(ThreadedSessions, ASelectRunsOnTheSessionThread) {
  EXPECT_EQ(kSLResultDone, Finish(system_->SelectStorage(user_)));
  EXPECT_TRUE(std::filesystem::is_directory(Path("threaded")));
}

TEST_F(ThreadedSessions, ASaveRunsOnTheSessionThread) {
  SLSaveContent save(format_);
  for (tl_uint32 i = 7; i <= 17; ++i) ASSERT_TRUE(save.SetSlotData(i, Bytes(4096, i).data(), 4096));
  EXPECT_EQ(kSLResultDone, Finish(system_->SaveContent(user_, 4, save, 2)));
  EXPECT_TRUE(std::filesystem::exists(Path("threaded/GLOAM0004.sl2")));
}

TEST_F(ThreadedSessions, ALoadRunsOnTheSessionThread) {
  SLSaveContent save(format_);
  for (tl_uint32 i = 7; i <= 17; ++i) ASSERT_TRUE(save.SetSlotData(i, Bytes(4096, i).data(), 4096));
  ASSERT_EQ(kSLResultDone, Finish(system_->SaveContent(user_, 4, save, 2)));
  SLLoadContent load(format_);
  ASSERT_TRUE(load.RequestSlot(12));
  EXPECT_EQ(kSLResultDone, Finish(system_->LoadContent(user_, 4, load, 2)));
  ASSERT_EQ(4096u, load.GetSlotSize(12));
  EXPECT_EQ(Bytes(4096, 12).substr(0, 4080), std::string(static_cast<const char*>(load.GetSlotData(12)), 4080));
}

TEST_F(ThreadedSessions, AShutdownEndsASessionThatWaitsForAnAnswer) {
  SLSessionHandle waiting = system_->SelectStorage(user_);
  for (int poll = 0; poll < 10000 && waiting.GetStatus() != kSLStatusFolderWait; ++poll) TLSleepMicroseconds(2000);
  ASSERT_EQ(kSLStatusFolderWait, waiting.GetStatus());
  SLSaveContent save(format_);
  SLSessionHandle queued = system_->SaveContent(user_, 0, save, 2);
  system_->Finalize();
  EXPECT_EQ(kSLStatusFinished, waiting.GetStatus());
  EXPECT_EQ(kSLResultAborted, waiting.GetResult());
  EXPECT_EQ(kSLResultAborted, queued.GetResult());
}

// The game's manager over the session thread: its coalesced autosaves, the write of a
// kept image by its update and the one its stop makes, each read back whole (the slot's
// digest, made on the session thread, checked by the load).
class ManagerLinks : public NS_ZARN::ZarnSaveLoadLinks {
 public:
  class Session : public NS_ZARN::ZarnSaveLoadSession {
   public:
    explicit Session(const SLSessionHandle& handle) : handle_(handle) {}
    ~Session() override { handle_.Release(); }
    tl_int32 GetStatus() override { return handle_.GetStatus(); }
    void Answer(tl_int32 answer) override { handle_.Answer(answer); }
    void AnswerPath(tl_int32 answer, const tl_wchar* path) override { handle_.AnswerPath(answer, path); }
    void Cancel() override { handle_.Cancel(); }
    tl_int32 GetResult() override { return handle_.GetResult(); }

   private:
    SLSessionHandle handle_;
  };
  ManagerLinks(SLSystemImpl* system, TLUP::TLUserKey user, std::u16string folder)
      : system_(system), user_(user), folder_(std::move(folder)) {}
  bool InitializeLibrary() override { return true; }
  // The fixture finalizes the library itself unless a test asks the manager's stop to.
  bool FinalizeLibrary(tl_int32 waitMs) override { return finalizeSystem ? system_->Finalize(waitMs) : true; }
  bool finalizeSystem = false;
  bool CancelSessions(bool cancelRunning) override { return system_->CancelSessions(cancelRunning); }
  NS_ZARN::ZarnSaveLoadSession* SaveContent(tl_uint32 number, SLSaveContent& content, tl_int32 mode) override {
    return new (TLGetDefaultHeap()) Session(system_->SaveContent(user_, number, content, mode));
  }
  NS_ZARN::ZarnSaveLoadSession* LoadContent(tl_uint32 number, SLLoadContent& content, tl_int32 mode) override {
    return new (TLGetDefaultHeap()) Session(system_->LoadContent(user_, number, content, mode));
  }
  void GetSaveFolder(tl_wchar* out, tl_int32 capacity) override {
    const size_t n = std::min(folder_.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(out, folder_.data(), n * sizeof(tl_wchar));
    out[n] = 0;
  }
  tl_uint64 GetTimerCount() override { return now; }
  tl_uint64 GetTimerFrequency() override { return 1000; }
  void Sleep(tl_uint32 ms) override {
    if (onSleep) onSleep(ms);
    TLSleepMicroseconds(quickSleep ? 50 : ms * 1000);
  }
  tl_uint64 now = 1000;
  // The stop's waits, told (and, when quick, short: its bounds count the waits it asked for).
  std::function<void(tl_uint32)> onSleep;
  bool quickSleep = false;

 private:
  SLSystemImpl* system_;
  TLUP::TLUserKey user_;
  std::u16string folder_;
};

// A write the system holds: the session thread stops in the write's last stage (before
// the file takes the new bytes) until the test lets it go.
struct HeldWrite {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  static bool Hold(SLWriteStage stage, void* context) {
    auto* held = static_cast<HeldWrite*>(context);
    if (stage != SLWriteStage::kRename) return false;
    std::unique_lock<std::mutex> hold(held->lock);
    held->entered = true;
    held->changed.notify_all();
    held->changed.wait(hold, [held] { return held->released; });
    return false;
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock);
    released = true;
    changed.notify_all();
  }
};

// The stop's bound is one: a kept image's write held by the system past the stop's time
// and past the library's finalisation does not hold the stop; the session thread is left
// running with what it uses, and the stop's record says the write's outcome is unknown
// rather than that the image was not written. A write let go while the stop still drains
// gets its real outcome in the record (written), also when it lands after the drain's
// cancel reached its session, and the thread ends as usual. The same holds for a write the
// game's update began in play, long before the stop (older than any request's time limit):
// the stop never calls a write under way failed.
TEST_F(ThreadedSessions, TheStopsBoundHoldsWhenTheSystemHoldsAWrite) {
  using NS_ZARN::ZarnSaveLoadMan;
  struct Case {
    const char* name;
    tl_uint32 releasedAfterMs;  // of the stop's waits; 0: held past the stop
    bool begunInPlay;
  } cases[] = {{"held past the bound", 0, false},
               {"let go in the drain", 7000 + 500, false},
               {"let go after the drain's cancel", 7000 + 7000 + 500, false},
               {"begun in play, held past the bound", 0, true},
               {"begun in play, let go after the drain's cancel", 7000 + 7000 + 500, true}};
  tl_uint8 state = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManagerLinks links(system_, user_, Z("held"));
    links.finalizeSystem = true;
    auto* man = new (TLGetDefaultHeap()) ZarnSaveLoadMan(&links);
    ASSERT_TRUE(man->SetUpContentFormat());
    std::string image = Bytes(ZarnSaveLoadMan::kEntrySize, 40);
    image[0] = static_cast<char>(++state);
    // Kept (the first write of the slot is due at once: a second within the interval).
    ASSERT_TRUE(man->RequestSaveSlot(0, 0, image.data(), NS_ZARN::kSaveCoalesced));
    for (int poll = 0; poll < 10000 && man->PollSave(60.0f) == NS_ZARN::kSaveLoadBusy; ++poll) {
      TLSleepMicroseconds(2000);
    }
    image[1] = static_cast<char>(++state);
    ASSERT_TRUE(man->RequestSaveSlot(0, 0, image.data(), NS_ZARN::kSaveCoalesced));
    EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->PollSave(60.0f));
    ASSERT_TRUE(man->HasKeptImage(0));
    const std::string before = gwtest::ReadFile(Path("held/GLOAM0005.sl2"));
    HeldWrite held;
    SLSetWriteFault(&HeldWrite::Hold, &held);
    if (c.begunInPlay) {
      // The update writes the kept image once the interval has passed; the system holds it.
      links.now += ZarnSaveLoadMan::kCoalesceSeconds * 1000;
      man->Update();
      ASSERT_TRUE(man->IsWritingKeptImage());
      bool entered = false;
      for (int poll = 0; poll < 10000 && !entered; ++poll) {
        {
          std::lock_guard<std::mutex> hold(held.lock);
          entered = held.entered;
        }
        if (!entered) TLSleepMicroseconds(2000);
      }
      ASSERT_TRUE(entered);
      links.now += 20 * 1000;
    }
    links.quickSleep = true;
    // The stop's own time (7 s of waits) runs out while the write is held; the drain's
    // cancel comes 7 s later.
    tl_uint32 slept = 0;
    links.onSleep = [&](tl_uint32 ms) {
      slept += ms;
      if (c.releasedAfterMs && slept >= c.releasedAfterMs) held.Release();
    };
    man->DrainSessions();
    const ZarnSaveLoadMan::StopRecord stop = ZarnSaveLoadMan::GetStopRecord();
    {
      std::lock_guard<std::mutex> hold(held.lock);
      EXPECT_TRUE(held.entered);
    }
    if (c.releasedAfterMs) {
      EXPECT_EQ(stop.unwritten[0], NS_ZARN::kSaveLoadDone);
      EXPECT_EQ(stop.keptWritten, 1u);
      EXPECT_FALSE(stop.sessionThreadLeft);
      EXPECT_FALSE(system_->HasThreadLeftRunning());
      EXPECT_NE(gwtest::ReadFile(Path("held/GLOAM0005.sl2")), before);
    } else {
      // The stop came back while the write was still held.
      {
        std::lock_guard<std::mutex> hold(held.lock);
        EXPECT_FALSE(held.released);
      }
      EXPECT_EQ(stop.unwritten[0], ZarnSaveLoadMan::kStopUnknown);
      EXPECT_EQ(stop.keptWritten, 0u);
      EXPECT_TRUE(stop.sessionThreadLeft);
      EXPECT_TRUE(system_->HasThreadLeftRunning());
      EXPECT_EQ(gwtest::ReadFile(Path("held/GLOAM0005.sl2")), before);
      held.Release();
    }
    // The thread ends once let go; the library, then the manager, take back what it held.
    EXPECT_TRUE(system_->Finalize(-1));
    EXPECT_FALSE(system_->HasThreadLeftRunning());
    TLDelete(man);
    SLSetWriteFault(nullptr, nullptr);
    ASSERT_TRUE(system_->Initialize(TLGetDefaultHeap()));
  }
}

// The library's own end (its destructor, as the process's end runs it) never waits for a
// session thread a write the system holds keeps: it comes back at once, leaving the thread
// with everything it uses, and the thread still lands its write once the system lets go.
TEST_F(ThreadedSessions, TheLibrarysEndDoesNotWaitForAHeldWrite) {
  using NS_ZARN::ZarnSaveLoadMan;
  ManagerLinks links(system_, user_, Z("held-end"));
  links.finalizeSystem = true;
  auto* man = new (TLGetDefaultHeap()) ZarnSaveLoadMan(&links);
  ASSERT_TRUE(man->SetUpContentFormat());
  std::string image = Bytes(ZarnSaveLoadMan::kEntrySize, 40);
  ASSERT_TRUE(man->RequestSaveSlot(0, 0, image.data(), NS_ZARN::kSaveCoalesced));
  for (int poll = 0; poll < 10000 && man->PollSave(60.0f) == NS_ZARN::kSaveLoadBusy; ++poll) TLSleepMicroseconds(2000);
  image[1] = 7;
  ASSERT_TRUE(man->RequestSaveSlot(0, 0, image.data(), NS_ZARN::kSaveCoalesced));
  EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->PollSave(60.0f));
  const std::string before = gwtest::ReadFile(Path("held-end/GLOAM0005.sl2"));
  HeldWrite held;
  SLSetWriteFault(&HeldWrite::Hold, &held);
  links.quickSleep = true;
  man->DrainSessions();
  ASSERT_TRUE(ZarnSaveLoadMan::GetStopRecord().sessionThreadLeft);
  ASSERT_TRUE(system_->HasThreadLeftRunning());
  // Were the end to wait, the hold would end only here, 30 s on.
  std::thread watchdog([&held] {
    for (int i = 0; i < 300; ++i) {
      {
        std::lock_guard<std::mutex> hold(held.lock);
        if (held.released) return;
      }
      TLSleepMicroseconds(100000);
    }
    held.Release();
  });
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  TLDelete(system_);
  system_ = nullptr;
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
  {
    std::lock_guard<std::mutex> hold(held.lock);
    EXPECT_FALSE(held.released) << "the end waited for the held write";
  }
  EXPECT_LT(seconds, SLSystemImpl::kEndWaitMs / 1000.0);
  held.Release();
  watchdog.join();
  // The left thread lands the write (its temporary takes the file's place) and ends.
  for (int poll = 0; poll < 10000 && std::filesystem::exists(Path("held-end/GLOAM0005.sl2.tmp")); ++poll) {
    TLSleepMicroseconds(2000);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("held-end/GLOAM0005.sl2.tmp")));
  EXPECT_NE(gwtest::ReadFile(Path("held-end/GLOAM0005.sl2")), before);
  TLSleepMicroseconds(200000);
  SLSetWriteFault(nullptr, nullptr);
  TLDelete(man);
  system_ = new (TLGetDefaultHeap()) SLSystemImpl();
  ASSERT_TRUE(system_->Initialize(TLGetDefaultHeap()));
}

TEST_F(ThreadedSessions, TheManagersCoalescedSavesAndItsStopWriteTheNewestImage) {
  using NS_ZARN::ZarnSaveLoadMan;
  ManagerLinks links(system_, user_, Z("threaded"));
  auto* man = new (TLGetDefaultHeap()) ZarnSaveLoadMan(&links);
  ASSERT_TRUE(man->SetUpContentFormat());
  auto image = [](tl_uint8 state) {
    std::string bytes = Bytes(ZarnSaveLoadMan::kEntrySize, 40);
    bytes[0] = static_cast<char>(state);
    return bytes;
  };
  auto frames = [&](const std::function<bool()>& until) {
    for (int frame = 0; frame < 10000; ++frame) {
      man->Update();
      if (until()) return true;
      TLSleepMicroseconds(2000);
    }
    return false;
  };
  const SLContentFormat format = *man->GetContentFormat();
  auto loaded = [&]() {
    SLLoadContent load(format);
    EXPECT_TRUE(load.RequestSlot(7));
    EXPECT_EQ(kSLResultDone, Finish(system_->LoadContent(user_, ZarnSaveLoadMan::kBoundDataNumber, load, 2)));
    EXPECT_EQ(ZarnSaveLoadMan::kEntrySize, load.GetSlotSize(7));
    const std::string want = image(0).substr(1, ZarnSaveLoadMan::kEntrySize - 17);
    const char* got = static_cast<const char*>(load.GetSlotData(7));
    EXPECT_TRUE(got && std::string(got + 1, ZarnSaveLoadMan::kEntrySize - 17) == want);
    return got ? static_cast<tl_uint8>(got[0]) : 0;
  };
  // The first save is written at once.
  ASSERT_TRUE(man->RequestSaveSlot(0, 0, image(1).data(), NS_ZARN::kSaveCoalesced));
  tl_int32 code = NS_ZARN::kSaveLoadBusy;
  ASSERT_TRUE(frames([&] { return (code = man->PollSave(60.0f)) != NS_ZARN::kSaveLoadBusy; }));
  ASSERT_EQ(NS_ZARN::kSaveLoadDone, code);
  EXPECT_EQ(1, loaded());
  // Two more within the interval: kept; after it, the update writes the second of them.
  for (tl_uint8 state : {2, 3}) {
    ASSERT_TRUE(man->RequestSaveSlot(0, 0, image(state).data(), NS_ZARN::kSaveCoalesced));
    EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->PollSave(60.0f));
  }
  EXPECT_EQ(1, loaded());
  links.now += ZarnSaveLoadMan::kCoalesceSeconds * 1000;
  ASSERT_TRUE(frames([&] { return !man->IsWritingKeptImage() && !man->HasKeptImage(0); }));
  EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->GetLastSaveResult());
  EXPECT_EQ(3, loaded());
  // One more, kept: the stop writes it before the library goes.
  ASSERT_TRUE(man->RequestSaveSlot(0, 0, image(4).data(), NS_ZARN::kSaveCoalesced));
  EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->PollSave(60.0f));
  ASSERT_TRUE(man->HasKeptImage(0));
  man->DrainSessions();
  EXPECT_EQ(1u, man->GetSaveCounts().writtenAtStop);
  EXPECT_EQ(NS_ZARN::kSaveLoadDone, man->GetLastSaveResult());
  TLDelete(man);
  EXPECT_EQ(4, loaded());
}

}  // namespace
