#include <gtest/gtest.h>

#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"

using namespace TLIO;
using iotest::Narrow;

namespace {

TLWString W(const tl_wchar* text) { return TLMakeWString(text, TLGetDefaultHeap()); }

// An operator whose reads always fail with a medium error.
class FailingOperator : public TLFileOperator {
 public:
  FailingOperator(const tl_wchar* path, TLFileDevice* device, void* owner, TLKR::TLAllocator* heap)
      : TLFileOperator(path, device, owner, heap) {
    device_->AddRef();
  }
  ~FailingOperator() override { device_->Release(); }
  bool IsOpen() override { return true; }
  tl_int32 Read(void*, tl_int32) override {
    return RunWithRetry(true, [&] {
      ++attempts;
      SetLastError(failWith);
      return -1;
    });
  }
  void OnRetryFailed(tl_int32 retries) override { failedAfter = retries; }

  int attempts = 0;
  tl_int32 failWith = kTLIOFailure;
  tl_int32 failedAfter = -1;
};

class FakeDevice : public TLFileDevice {
 public:
  explicit FakeDevice(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~FakeDevice() override {
    if (destroyed_) *destroyed_ = true;
  }
  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool) override {
    lastUnexpanded = Narrow(unexpanded);
    lastPath = Narrow(path);
    if (refuse) {
      path.append(u"-scribbled");
      return nullptr;
    }
    if (!heap) heap = TLGetDefaultHeap();
    return new (8, heap) FailingOperator(path.c_str(), this, owner, heap);
  }
  tl_int32 QueryStatus(const tl_wchar*, tl_uint32) override { return kTLMediumOpticalDisc; }

  std::string lastUnexpanded;
  std::string lastPath;
  bool refuse = false;

 private:
  bool* destroyed_;
};

class FileDeviceManager : public iotest::ScratchTest {
 protected:
  TLFileDeviceManager& Manager() { return *TLGetFileDeviceManager(); }
};

}  // namespace

TEST_F(FileDeviceManager, AliasesExpandUntilNothingApplies) {
  TLFileDeviceManager& m = Manager();
  ASSERT_TRUE(m.SetAlias(u"chr", u"dvdbnd0:/chr"));
  TLWString path = W(u"chr:/c0000.chrbnd");
  EXPECT_EQ(kTLAliasApplied, m.ExpandAliases(path, false));
  EXPECT_EQ("dvdbnd0:/chr/c0000.chrbnd", Narrow(path));
  // A chain of aliases, as the game's defaults make one.
  ASSERT_TRUE(m.SetAlias(u"game", u"system:/"));
  ASSERT_TRUE(m.SetAlias(u"system", u"Z:\\prog\\"));
  ASSERT_TRUE(m.SetAlias(u"dvdroot", u"game:/"));
  path = W(u"dvdroot:/dvdbnd0.bhd5");
  EXPECT_EQ(kTLAliasApplied, m.ExpandAliases(path, false));
  EXPECT_EQ("Z:\\prog\\dvdbnd0.bhd5", Narrow(path));
  // No mount name, or nothing after the colon: nothing happens.
  for (const tl_wchar* text : {u"chr:", u"plain\\path.txt"}) {
    path = W(text);
    EXPECT_EQ(0, m.ExpandAliases(path, false));
    EXPECT_EQ(Narrow(text), Narrow(path));
  }
}

TEST_F(FileDeviceManager, PatchAliasesApplyOnlyWhenAskedAndEnabled) {
  TLFileDeviceManager& m = Manager();
  ASSERT_TRUE(m.SetPatchAlias(u"p", u"q:/"));
  TLWString path = W(u"p:/x");
  EXPECT_EQ(0, m.ExpandAliases(path, false));
  EXPECT_EQ(kTLPatchAliasApplied, m.ExpandAliases(path, true));
  EXPECT_EQ("q:/x", Narrow(path));

  ASSERT_TRUE(m.SetAlias(u"q", u"dvdbnd1:/patch"));
  path = W(u"p:/x");
  EXPECT_EQ(kTLPatchAliasApplied | kTLAliasApplied, m.ExpandAliases(path, true));
  EXPECT_EQ("dvdbnd1:/patch/x", Narrow(path));

  m.SetPatchSystemEnabled(false);
  path = W(u"p:/x");
  EXPECT_EQ(0, m.ExpandAliases(path, true));
  EXPECT_FALSE(m.IsPatchedPath(u"p:/x"));
  m.SetPatchSystemEnabled(true);
  EXPECT_TRUE(m.IsPatchedPath(u"p:/x"));

  // A patch alias set again in another letter case replaces the entry and its name.
  ASSERT_TRUE(m.SetPatchAlias(u"param", u"a:/"));
  ASSERT_TRUE(m.SetPatchAlias(u"Param", u"b:/"));
  path = W(u"param:/x");
  EXPECT_EQ(0, m.ExpandAliases(path, true));
  path = W(u"Param:/x");
  EXPECT_EQ(kTLPatchAliasApplied, m.ExpandAliases(path, true));
  EXPECT_EQ("b:/x", Narrow(path));
}

TEST_F(FileDeviceManager, AliasSettingRefusesTargetsThatLeadBack) {
  TLFileDeviceManager& m = Manager();
  EXPECT_FALSE(m.SetAlias(u"a", u"a:/x"));
  ASSERT_TRUE(m.SetAlias(u"b", u"a:/y"));
  EXPECT_FALSE(m.SetAlias(u"a", u"b:/"));
  TLWString path = W(u"a:/z");
  EXPECT_EQ(0, m.ExpandAliases(path, false));
  // "a:" (made "a:/") removes the alias.
  ASSERT_TRUE(m.SetAlias(u"c", u"d:/"));
  EXPECT_TRUE(m.SetAlias(u"c", u"c:"));
  path = W(u"c:/z");
  EXPECT_EQ(0, m.ExpandAliases(path, false));
}

TEST_F(FileDeviceManager, TitleAliasRewritesOnceAndEndsTheExpansion) {
  TLFileDeviceManager& m = Manager();
  ASSERT_TRUE(m.SetAlias(u"title", u"next:/t"));
  ASSERT_TRUE(m.SetAlias(u"next", u"far:/"));
  TLWString path = W(u"title:/x");
  EXPECT_EQ(0, m.ExpandAliases(path, false));
  EXPECT_EQ("next:/t/x", Narrow(path));
}

TEST_F(FileDeviceManager, AnAliasCycleFailsInsteadOfLooping) {
  TLFileDeviceManager& m = Manager();
  // Two patch aliases leading to each other, and a patch alias and an alias leading to
  // each other: neither is refused when set, and both would expand for ever.
  ASSERT_TRUE(m.SetPatchAlias(u"p", u"q:/"));
  ASSERT_TRUE(m.SetPatchAlias(u"q", u"p:/"));
  ASSERT_TRUE(m.SetPatchAlias(u"r", u"s:/"));
  ASSERT_TRUE(m.SetAlias(u"s", u"r:/"));
  for (const tl_wchar* text : {u"p:/file", u"r:/file"}) {
    TLWString path = W(text);
    EXPECT_EQ(kTLAliasExpansionCycle, m.ExpandAliases(path, true)) << Narrow(text);
    EXPECT_FALSE(m.IsPatchedPath(text));
    TLWString open = W(text);
    EXPECT_EQ(nullptr, m.OpenPatch(open, nullptr, nullptr));
    EXPECT_EQ(kTLMediumUndetermined, m.QueryStatus(text, 1));
  }
  // Without patches the plain alias s expands once and stops.
  TLWString path = W(u"s:/file");
  EXPECT_EQ(kTLAliasApplied, m.ExpandAliases(path, false));
}

TEST_F(FileDeviceManager, MountedDeviceHandsOutOperators) {
  TLFileDeviceManager& m = Manager();
  FakeDevice device;
  ASSERT_TRUE(m.SetAlias(u"chr", u"fake:/chr"));
  ASSERT_TRUE(m.Mount(u"fake", &device, false));
  EXPECT_TRUE(m.IsDeviceRegistered(&device));
  EXPECT_EQ(m.GetDeviceIndex(&device), m.GetMountedDeviceIndex(u"fake"));

  TLWString path = W(u"chr:/c0000.chrbnd");
  TLFileOperator* op = m.Open(path, this, nullptr);
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(&device, op->GetDevice());
  EXPECT_EQ(this, op->GetOwner());
  EXPECT_EQ("fake:/chr/c0000.chrbnd", Narrow(path));
  EXPECT_EQ("chr:/c0000.chrbnd", device.lastUnexpanded);
  TLDelete(op);
  EXPECT_EQ(kTLMediumOpticalDisc, m.QueryStatus(u"chr:/x", 0));

  // A mounted device that refuses the path: no other device is asked.
  device.refuse = true;
  path = W(u"fake:/x");
  EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));

  EXPECT_EQ(&device, m.Unmount(u"fake"));
  EXPECT_FALSE(m.IsDeviceRegistered(&device));
  EXPECT_EQ(nullptr, m.Unmount(u"fake"));
  EXPECT_EQ(-1, m.GetMountedDeviceIndex(u"fake"));
}

// A device that serves nothing leaves the path as it found it, whatever it wrote into
// it: the next device and the caller see the expanded path.
TEST_F(FileDeviceManager, ADeviceThatRefusesLeavesThePathAsItWas) {
  TLFileDeviceManager& m = Manager();
  FakeDevice first;
  FakeDevice second;
  first.refuse = second.refuse = true;
  m.RegisterDevice(&first, 0);
  m.RegisterDevice(&second, 1);
  ASSERT_TRUE(m.SetAlias(u"data", u"nowhere:/data"));
  TLWString path = W(u"data:/x.bin");
  EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));
  EXPECT_EQ("nowhere:/data/x.bin", first.lastPath);
  EXPECT_EQ("nowhere:/data/x.bin", second.lastPath);
  EXPECT_EQ("data:/x.bin", second.lastUnexpanded);
  EXPECT_EQ("nowhere:/data/x.bin", Narrow(path));
  second.refuse = false;
  path = W(u"data:/x.bin");
  TLFileOperator* op = m.Open(path, nullptr, nullptr);
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(&second, op->GetDevice());
  EXPECT_EQ("nowhere:/data/x.bin", Narrow(path));
  TLDelete(op);
  // Without any patch alias the patched open finds nothing and leaves the path expanded.
  path = W(u"data:/x.bin");
  EXPECT_FALSE(m.MayPatch());
  EXPECT_EQ(nullptr, m.OpenPatch(path, nullptr, nullptr));
  EXPECT_EQ("nowhere:/data/x.bin", Narrow(path));
  m.UnregisterDevice(&first);
  m.UnregisterDevice(&second);
}

// Paths on either side of the length the manager's set-aside copies keep on the stack: a
// device that scribbles on the path and refuses leaves it as it was, and sees the
// unexpanded text whole.
TEST_F(FileDeviceManager, ARefusedPathComesBackWholeWhateverItsLength) {
  TLFileDeviceManager& m = Manager();
  FakeDevice device;
  device.refuse = true;
  m.RegisterDevice(&device, 0);
  ASSERT_TRUE(m.SetAlias(u"long", u"far:/away"));
  for (const size_t rest : {static_cast<size_t>(1), static_cast<size_t>(240), static_cast<size_t>(245),
                            static_cast<size_t>(246), static_cast<size_t>(250), static_cast<size_t>(1000)}) {
    SCOPED_TRACE("rest of " + std::to_string(rest));
    const std::u16string tail(rest, u'x');
    TLWString path = W((u"long:/" + tail).c_str());
    EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));
    const std::string expanded = "far:/away/" + std::string(rest, 'x');
    EXPECT_EQ(expanded, device.lastPath);
    EXPECT_EQ("long:/" + std::string(rest, 'x'), device.lastUnexpanded);
    EXPECT_EQ(expanded, Narrow(path));
  }
  m.UnregisterDevice(&device);
}

// Each way an open sets back the path a device scribbled on and refused (from the
// unexpanded text when the expansion left the path alone, else from a copy), through a
// mounted device and through the device list, with the caller's own text and without, for
// paths on either side of the length copied to the stack.
TEST_F(FileDeviceManager, EveryOpenSetsARefusedPathBack) {
  TLFileDeviceManager& m = Manager();
  FakeDevice mounted;
  FakeDevice loose;
  mounted.refuse = loose.refuse = true;
  ASSERT_TRUE(m.Mount(u"mnt", &mounted, false));
  m.RegisterDevice(&loose, 0);
  struct Case {
    const char* name;
    const tl_wchar* alias;  // set before the open, removed after it
    const tl_wchar* target;
    std::u16string mount;     // the mount name of the path
    std::string expandedTo;   // the expanded path's start, for the rest
    FakeDevice* asked;
  };
  const Case cases[] = {
      {"no alias, mounted", nullptr, nullptr, u"mnt", "mnt:/", &mounted},
      {"no alias, listed device", nullptr, nullptr, u"far", "far:/", &loose},
      {"an alias for another name", u"other", u"x:/", u"mnt", "mnt:/", &mounted},
      {"an alias that applies", u"m", u"mnt:/sub", u"m", "mnt:/sub/", &mounted},
      {"an alias that applies, listed device", u"f", u"far:/sub", u"f", "far:/sub/", &loose},
  };
  for (const Case& c : cases) {
    if (c.alias) {
      ASSERT_TRUE(m.SetAlias(c.alias, c.target));
    }
    for (const size_t rest : {static_cast<size_t>(1), static_cast<size_t>(249), static_cast<size_t>(250),
                              static_cast<size_t>(251), static_cast<size_t>(300)}) {
      const std::u16string text = c.mount + u":/" + std::u16string(rest, u'y');
      const std::string unexpanded = Narrow(text.c_str());
      const std::string expanded = c.expandedTo + std::string(rest, 'y');
      for (const bool withText : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", rest of " + std::to_string(rest) + (withText ? ", own text" : ""));
        mounted.lastPath = loose.lastPath = mounted.lastUnexpanded = loose.lastUnexpanded = "";
        TLWString path = W(text.c_str());
        TLFileOperator* op = withText ? m.OpenFromText(path, text.c_str(), nullptr, nullptr)
                                      : m.Open(path, nullptr, nullptr);
        EXPECT_EQ(nullptr, op);
        EXPECT_EQ(expanded, c.asked->lastPath);
        EXPECT_EQ(unexpanded, c.asked->lastUnexpanded);
        EXPECT_EQ(expanded, Narrow(path));
        EXPECT_EQ(unexpanded, Narrow(text.c_str()));
      }
    }
    if (c.alias) {
      ASSERT_TRUE(m.SetAlias(c.alias, (std::u16string(c.alias) + u":/").c_str()));
    }
  }
  m.UnregisterDevice(&loose);
  m.Unmount(u"mnt");
}

namespace {

// Operators that are never open and scribble over their path as they go, so that a text
// read from one after it is gone shows.
class ScribblingOperator : public TLFileOperator {
 public:
  using TLFileOperator::TLFileOperator;
  ~ScribblingOperator() override { path_.assign(std::u16string(path_.size(), u'#').c_str(), path_.size()); }
};

class ScribblingDevice : public FakeDevice {
 public:
  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool) override {
    lastUnexpanded = Narrow(unexpanded);
    lastPath = Narrow(path);
    if (!heap) heap = TLGetDefaultHeap();
    return new (8, heap) ScribblingOperator(path.c_str(), this, owner, heap);
  }
};

}  // namespace

// A handle opened again on the text of its own operator's path, which it gives back on
// the way: the device still gets that text, whole or in part.
TEST_F(FileDeviceManager, AHandleOpensAgainOnItsOwnPath) {
  ScribblingDevice device;
  ASSERT_TRUE(Manager().Mount(u"own", &device, false));
  TLFileHandle file(u"own:/dir/a.bin", nullptr, 0, false);
  ASSERT_NE(nullptr, file.GetActiveOperator());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(file.Open(file.GetPath().c_str(), 0, 0, false));
    EXPECT_EQ("own:/dir/a.bin", device.lastUnexpanded);
    EXPECT_EQ("own:/dir/a.bin", device.lastPath);
    EXPECT_EQ("own:/dir/a.bin", Narrow(file.GetPath()));
  }
  ASSERT_TRUE(file.Open(file.GetPath().c_str(), 9, 0, false));
  EXPECT_EQ("own:/dir/", device.lastUnexpanded);
  EXPECT_EQ("own:/dir/", Narrow(file.GetPath()));
  file.Close();
  Manager().Unmount(u"own");
}

TEST_F(FileDeviceManager, UnmountedPathsReachTheDiskDevice) {
  TLFileDeviceManager& m = Manager();
  FakeDevice mounted;
  ASSERT_TRUE(m.Mount(u"fake", &mounted, false));
  iotest::WriteFile(Path("a.txt"), "abc");
  TLWString path = W(Z("a.txt").c_str());
  TLFileOperator* op = m.Open(path, nullptr, nullptr);
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(m.GetDefaultDevice(), op->GetDevice());
  EXPECT_TRUE(op->Exists());
  TLDelete(op);
  EXPECT_EQ(kTLMediumFixedDisk, m.QueryStatus(Z("a.txt").c_str(), 0));
  // A mount name nobody serves: the disk device refuses it too. Status queries ask
  // every registered device, the mounted one included.
  path = W(u"nosuch:/a.txt");
  EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));
  EXPECT_EQ(kTLMediumOpticalDisc, m.QueryStatus(u"nosuch:/a.txt", 0));
  m.Unmount(u"fake");
  EXPECT_EQ(kTLMediumUndetermined, m.QueryStatus(u"nosuch:/a.txt", 0));
}

TEST_F(FileDeviceManager, OwnedDevicesAreReleasedWithTheirLastReference) {
  TLFileDeviceManager& m = Manager();
  bool destroyed = false;
  FakeDevice* device = new (8, TLGetDefaultHeap()) FakeDevice(&destroyed);
  ASSERT_TRUE(m.Mount(u"own", device, true));
  EXPECT_EQ(1, device->GetRefCount());
  TLWString path = W(u"own:/x");
  TLFileOperator* op = m.Open(path, nullptr, nullptr);
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(2, device->GetRefCount());
  EXPECT_EQ(nullptr, m.Unmount(u"own"));
  EXPECT_FALSE(destroyed);  // the operator still holds it
  TLDelete(op);
  EXPECT_TRUE(destroyed);

  // Without counting, Release does nothing.
  FakeDevice plain;
  plain.Release();
  EXPECT_EQ(0, plain.GetRefCount());
}

// At its end the manager drops its own reference of each owned device: one held by
// nothing else goes with it, one another holder still references (a group device over its
// members, an operator) lives until that holder's release.
TEST_F(FileDeviceManager, ItsEndLeavesOwnedDevicesThatOthersStillHold) {
  bool aloneDestroyed = false, heldDestroyed = false;
  FakeDevice* alone = new (8, TLGetDefaultHeap()) FakeDevice(&aloneDestroyed);
  FakeDevice* held = new (8, TLGetDefaultHeap()) FakeDevice(&heldDestroyed);
  ASSERT_TRUE(Manager().Mount(u"alone", alone, true));
  ASSERT_TRUE(Manager().Mount(u"held", held, true));
  TLWString path = W(u"held:/x");
  TLFileOperator* op = Manager().Open(path, nullptr, nullptr);
  ASSERT_NE(nullptr, op);
  ASSERT_EQ(2, held->GetRefCount());
  TLFileDeviceManager::DestroyInstance();
  EXPECT_TRUE(aloneDestroyed);
  EXPECT_FALSE(heldDestroyed);
  EXPECT_EQ(1, held->GetRefCount());
  TLDelete(op);
  EXPECT_TRUE(heldDestroyed);
  ASSERT_NE(nullptr, TLGetFileDeviceManager());  // a fresh one for the tests after
}

TEST_F(FileDeviceManager, MountOptionsAreFoundThroughAliases) {
  TLFileDeviceManager& m = Manager();
  ASSERT_TRUE(m.SetAlias(u"chr", u"dvdbnd0:/chr"));
  TLMountOptions options;
  options.mode = 1;
  options.maxRetryCount = 5;
  EXPECT_TRUE(m.SetMountOptions(u"dvdbnd0", options));
  const TLMountOptions* found = m.GetMountOptionsForPath(u"chr:/x");
  ASSERT_NE(nullptr, found);
  EXPECT_EQ(5, found->maxRetryCount);
  EXPECT_EQ(nullptr, m.GetMountOptionsForPath(u"nocolon"));
  TLMountOptions out;
  EXPECT_TRUE(m.GetMountOptions(u"chr", &out));
  EXPECT_EQ(1, out.mode);
  EXPECT_FALSE(m.GetMountOptions(u"other", &out));
  // Storing again keeps the record where operators point at it.
  options.maxRetryCount = 7;
  EXPECT_TRUE(TLSetFileRetryPolicy(u"dvdbnd0", options));
  EXPECT_EQ(found, m.GetMountOptionsForPath(u"dvdbnd0:/y"));
  EXPECT_EQ(7, found->maxRetryCount);
}

TEST_F(FileDeviceManager, DeviceListPositions) {
  TLFileDeviceManager& m = Manager();
  FakeDevice a, b;
  ASSERT_EQ(1, m.GetDeviceCount());  // the disk device
  m.RegisterDevice(&a, 0);
  m.RegisterDevice(&b, -1);
  m.RegisterDevice(&b, -2);
  EXPECT_EQ(3, m.GetDeviceCount());
  EXPECT_EQ(0, m.GetDeviceIndex(&a));
  EXPECT_EQ(2, m.GetDeviceIndex(&b));
  EXPECT_TRUE(m.MoveDevice(&b, 0));
  EXPECT_EQ(0, m.GetDeviceIndex(&b));
  EXPECT_EQ(2, m.GetDeviceIndex(&a));
  EXPECT_FALSE(m.MoveDevice(&b, 3));
  EXPECT_TRUE(m.UnregisterDevice(&a));
  EXPECT_TRUE(m.UnregisterDevice(&b));
  EXPECT_FALSE(m.UnregisterDevice(&b));
}

TEST_F(FileDeviceManager, RetriesFollowTheMountOptions) {
  struct Calls {
    int notice = 0, started = 0, finished = 0;
    tl_int32 noticeLimit = 0, finishedRetries = 0;
  } calls;
  TLMountOptions options;
  options.maxRetryCount = 2;
  options.retryNoticeCallback = [](void*, void* data, tl_int32 limit) {
    auto* c = static_cast<Calls*>(data);
    ++c->notice;
    c->noticeLimit = limit;
  };
  options.retryStartedCallback = [](void*, void* data) {
    auto* c = static_cast<Calls*>(data);
    EXPECT_EQ(1, c->notice);  // the notice comes first
    ++c->started;
  };
  options.retryFinishedCallback = [](void*, void* data, tl_int32 retries) {
    auto* c = static_cast<Calls*>(data);
    ++c->finished;
    c->finishedRetries = retries;
  };
  options.retryNoticeUserData = options.retryStartedUserData = options.retryFinishedUserData = &calls;

  FakeDevice device;
  FailingOperator op(u"x", &device, nullptr, nullptr);
  op.SetMountOptions(&options);
  char buffer[4];
  EXPECT_EQ(-1, op.Read(buffer, 4));
  EXPECT_EQ(3, op.attempts);  // the first try and two retries
  EXPECT_EQ(1, calls.notice);
  EXPECT_EQ(2, calls.noticeLimit);
  EXPECT_EQ(1, calls.started);
  EXPECT_EQ(1, calls.finished);
  EXPECT_EQ(2, calls.finishedRetries);
  EXPECT_EQ(2, op.failedAfter);

  // No retries: limit 0, a status outside the retried set, or no options at all.
  struct Case {
    tl_int32 limit;
    tl_int32 status;
    bool attach;
  };
  for (const Case& c : {Case{0, kTLIOFailure, true}, Case{2, kTLIODiskFull, true}, Case{-1, kTLIONotSupported, true},
                        Case{2, kTLIONotFound, false}}) {
    FailingOperator once(u"x", &device, nullptr, nullptr);
    TLMountOptions limited;
    limited.maxRetryCount = c.limit;
    if (c.attach) once.SetMountOptions(&limited);
    once.failWith = c.status;
    once.Read(buffer, 4);
    EXPECT_EQ(1, once.attempts) << c.limit << " " << c.status;
    EXPECT_EQ(-1, once.failedAfter);
  }
  // Statuses that never change end an unlimited retry at once, but a limited count
  // retries them like any other failure.
  for (tl_int32 status : {kTLIONotSupported, kTLIONotDirectory, kTLIOEnumerationRunning, kTLIONoEnumeration,
                          kTLIORefused}) {
    FailingOperator limitedTry(u"x", &device, nullptr, nullptr);
    TLMountOptions limited;
    limited.maxRetryCount = 2;
    limitedTry.SetMountOptions(&limited);
    limitedTry.failWith = status;
    limitedTry.Read(buffer, 4);
    EXPECT_EQ(3, limitedTry.attempts) << status;
    EXPECT_EQ(2, limitedTry.failedAfter) << status;
  }
}

// The manager ends with the runtime's exit list 1; a use after that makes a new one.
TEST_F(FileDeviceManager, EndsOnTheRuntimesExitListAndComesBackOnUse) {
  TLFileDeviceManager* first = TLGetFileDeviceManager();
  auto* runtime = static_cast<TLSY::TLRuntimeImpl*>(TLSY::TLGetRuntime());
  EXPECT_TRUE(runtime->HasExitFunction(&TLFileDeviceManager::DestroyInstance, 1));
  EXPECT_TRUE(TLSetFileAlias(u"gone", u"Z:\\somewhere"));
  TLFileDeviceManager::DestroyInstance();
  TLFileDeviceManager::DestroyInstance();  // once only
  TLFileDeviceManager* again = TLGetFileDeviceManager();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(1, TLGetFileDeviceCount()) << "a fresh manager holds only the disk device";
  EXPECT_EQ(first, again) << "made again in the same static storage";
}

TEST_F(FileDeviceManager, BindAndSetModeStoreTheOptionBits) {
  FakeDevice device;
  FailingOperator op(u"x", &device, nullptr, nullptr);
  op.SetLastError(-4);
  TLWString path = W(u"dvdbnd0:/a");
  path.SetEncoding(kTLTextEncodingShiftJis);
  EXPECT_TRUE(op.Bind(path, 3, 2));
  EXPECT_EQ(0, op.GetLastError());
  EXPECT_EQ(static_cast<tl_uint32>(TLFileOperator::kOptionA), op.GetFlags() & 6);
  EXPECT_EQ("dvdbnd0:/a", Narrow(op.GetPath()));
  EXPECT_EQ(kTLTextEncodingShiftJis, op.GetPathString().GetEncoding());
  op.SetLastError(-1);
  EXPECT_TRUE(op.SetMode(0, 1));
  EXPECT_EQ(0, op.GetLastError());
  EXPECT_EQ(static_cast<tl_uint32>(TLFileOperator::kOptionB), op.GetFlags() & 6);
  EXPECT_EQ("dvdbnd0:/a", Narrow(op.GetPath()));
}

// The path stamp moves whenever the path's text may change and stays for a bind to the
// text the path holds (which still takes the new encoding and option bits).
TEST_F(FileDeviceManager, ThePathStampMovesWithThePathsText) {
  enum Step { kBindSame, kBindSameText, kBindSameStd, kBindOther, kBindOtherText, kBindOtherStd, kSetPath, kReset, kMode };
  const struct {
    Step step;
    bool moves;
    const char* path;
  } cases[] = {
      {kBindSame, false, "d:/a"},     {kBindSameText, false, "d:/a"}, {kBindSameStd, false, "d:/a"},
      {kBindOther, true, "d:/b"},     {kBindOtherText, true, "d:/b"}, {kBindOtherStd, true, "d:/b"},
      {kSetPath, true, "d:/b"},       {kReset, true, ""},             {kMode, false, "d:/a"},
  };
  FakeDevice device;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    TLFileOperator op(u"d:/a", &device, nullptr, nullptr);
    const tl_uint32 stamp = op.GetPathStamp();
    TLWString same = W(u"d:/a");
    same.SetEncoding(kTLTextEncodingShiftJis);
    switch (c.step) {
      case kBindSame: op.Bind(same, 1, 0); break;
      case kBindSameText: op.Bind(u"d:/a", 1, 0); break;
      case kBindSameStd: op.Bind(std::u16string(u"d:/a"), 1, 0); break;
      case kBindOther: op.Bind(W(u"d:/b"), 1, 0); break;
      case kBindOtherText: op.Bind(u"d:/b", 1, 0); break;
      case kBindOtherStd: op.Bind(std::u16string(u"d:/b"), 1, 0); break;
      case kSetPath: op.SetPath(u"d:/b"); break;
      case kReset: op.Reset(); break;
      case kMode: op.SetMode(1, 0); break;
    }
    EXPECT_EQ(c.moves, stamp != op.GetPathStamp());
    EXPECT_EQ(c.path, Narrow(op.GetPath()));
    if (c.step == kBindSame) {
      EXPECT_EQ(kTLTextEncodingShiftJis, op.GetPathString().GetEncoding());
    }
    if (c.step != kReset && c.step != kSetPath) {
      EXPECT_EQ(static_cast<tl_uint32>(TLFileOperator::kOptionA), op.GetFlags() & 6);
    }
  }
}

// A device keeps one block (and the path buffer that came with it) at a time, for an
// operator of the same size on the default heap; whatever it does not hand out it frees.
TEST_F(FileDeviceManager, ASpareOperatorBlockServesOneOperatorOfItsSizeOnTheDefaultHeap) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  auto pathBuffer = [&](tl_size* room) {
    TLWString path = TLMakeWString(u"a path long enough to live on the heap", heap);
    return path.ReleaseBuffer(room);
  };
  tl_size room = 0;
  tl_wchar* buffer = nullptr;
  {
    TLSpareOperatorBlock spare;
    EXPECT_TRUE(TLSpareOperatorBlock::Serves(heap));
    EXPECT_FALSE(TLSpareOperatorBlock::Serves(TLGetSystemHeap()));
    void* block = TLAllocate(256, 8, heap);
    tl_size keptRoom = 0;
    tl_wchar* kept = pathBuffer(&keptRoom);
    ASSERT_TRUE(spare.Keep(block, 256, kept, keptRoom));
    EXPECT_TRUE(spare.HoldsBlock());
    // One block at a time: the caller frees a second one.
    void* second = TLAllocate(256, 8, heap);
    EXPECT_FALSE(spare.Keep(second, 256, nullptr, 0));
    TLDeallocateToHeap(second, heap);
    // Another heap is not served and leaves the block kept.
    EXPECT_EQ(nullptr, spare.Take(TLGetSystemHeap(), 256, &buffer, &room));
    EXPECT_TRUE(spare.HoldsBlock());
    // The same heap and size: the block and its buffer, once.
    EXPECT_EQ(block, spare.Take(heap, 256, &buffer, &room));
    EXPECT_EQ(kept, buffer);
    EXPECT_EQ(keptRoom, room);
    EXPECT_FALSE(spare.HoldsBlock());
    EXPECT_EQ(nullptr, spare.Take(heap, 256, &buffer, &room));
    EXPECT_EQ(nullptr, buffer);
    // Back with the buffer; asked for another size, the block and buffer are freed.
    ASSERT_TRUE(spare.Keep(block, 256, kept, keptRoom));
    EXPECT_EQ(nullptr, spare.Take(heap, 128, &buffer, &room));
    EXPECT_FALSE(spare.HoldsBlock());
    // Kept when the spare ends: freed with it (the leak checker would see it otherwise).
    block = TLAllocate(256, 8, heap);
    kept = pathBuffer(&keptRoom);
    ASSERT_TRUE(spare.Keep(block, 256, kept, keptRoom));
  }
  // A buffer handed out is a string's again: a fresh operator writes its path into it.
  FakeDevice device;
  TLFileOperator op(u"", &device, nullptr, heap);
  tl_size fresh = 0;
  tl_wchar* given = pathBuffer(&fresh);
  op.SetPathInBuffer(given, fresh, u"d:/in/the/buffer", 16);
  EXPECT_EQ("d:/in/the/buffer", Narrow(op.GetPath()));
  EXPECT_EQ(given, op.GetPath());
}

namespace {

// An operator a device can keep whole: clearing hands its device reference to the keeper.
class ReusableOperator : public TLFileOperator {
 public:
  ReusableOperator(const tl_wchar* path, TLFileDevice* device, int* destroyed)
      : TLFileOperator(path, device, nullptr, TLGetDefaultHeap()), destroyed_(destroyed) {
    device->AddRef();
  }
  ~ReusableOperator() override {
    ++*destroyed_;
    if (device_) device_->Release();
  }
  TLFileDevice* Clear() { return ClearForReuse(); }
  void Serve(TLFileDevice* device) {
    device_ = device;
    device->AddRef();
  }

 private:
  int* destroyed_;
};

}  // namespace

// A device keeps one operator whole at a time: it is cleared before it is kept and holds
// no reference on the device, a second one is destroyed, and one kept when the spare ends
// goes with it. Cleared, an operator is as a fresh one, its path buffer kept unless it grew
// past the room a kept operator keeps.
TEST_F(FileDeviceManager, ASpareKeepsOneOperatorWholeWithoutAReferenceOnItsDevice) {
  FakeDevice device;
  device.EnableRefCount();
  device.AddRef();
  device.AddRef();
  const tl_int32 count = device.GetRefCount();
  int destroyed = 0;
  const TLMountOptions options{};
  auto clear = [](TLFileOperator* op) { return static_cast<ReusableOperator*>(op)->Clear(); };
  {
    TLSpareOperatorBlock spare;
    auto* first = new (8, TLGetDefaultHeap()) ReusableOperator(u"d:/first/path/to/a/file", &device, &destroyed);
    TLWString bound = TLMakeWString(u"d:/first/path/to/a/file", TLGetDefaultHeap());
    bound.SetEncoding(kTLTextEncodingShiftJis);
    first->Bind(bound, 1, 1);
    first->SetLastError(kTLIOFailure);
    first->SetMountOptions(&options);
    first->SetRetirer([](TLFileOperator*) { return false; });
    const tl_wchar* buffer = first->GetPath();
    const tl_uint32 stamp = first->GetPathStamp();
    EXPECT_EQ(count + 1, device.GetRefCount());
    spare.KeepWhole(first, clear);
    EXPECT_TRUE(spare.HoldsOperator());
    EXPECT_EQ(count, device.GetRefCount());
    // A second one while the first is kept: cleared and destroyed.
    spare.KeepWhole(new (8, TLGetDefaultHeap()) ReusableOperator(u"d:/second", &device, &destroyed), clear);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(count, device.GetRefCount());
    TLFileOperator* kept = spare.TakeOperator();
    ASSERT_EQ(first, kept);
    EXPECT_EQ(nullptr, spare.TakeOperator());
    EXPECT_EQ(0, kept->GetLastError());
    EXPECT_EQ(nullptr, kept->GetOwner());
    EXPECT_EQ(0u, kept->GetFlags());
    EXPECT_EQ(nullptr, kept->GetDevice());
    EXPECT_EQ(nullptr, kept->GetMountOptions());
    EXPECT_EQ(nullptr, kept->GetRetirer());
    EXPECT_EQ(0u, kept->GetPathString().size());
    EXPECT_NE(stamp, kept->GetPathStamp());
    EXPECT_EQ(TLWString::kOwnEncoding, kept->GetPathString().GetEncoding());
    EXPECT_EQ(buffer, kept->GetPath());  // the short path's buffer stays
    // A path past the kept room: its buffer goes when the operator is cleared.
    const std::u16string longPath = u"d:/" + std::u16string(TLSpareOperatorBlock::kKeptPathRoom + 8, u'x');
    auto* again = static_cast<ReusableOperator*>(kept);
    again->Serve(&device);
    again->Bind(TLMakeWString(longPath.c_str(), TLGetDefaultHeap()), 0, 0);
    EXPECT_GT(again->GetPathString().capacity(), TLSpareOperatorBlock::kKeptPathRoom);
    // Kept again when the spare ends: destroyed with it (the leak checker sees it otherwise).
    spare.KeepWhole(again, clear);
    EXPECT_LE(again->GetPathString().capacity(), TLSpareOperatorBlock::kKeptPathRoom);
    EXPECT_EQ(count, device.GetRefCount());
    EXPECT_EQ(1, destroyed);
  }
  EXPECT_EQ(2, destroyed);
}

namespace {

// A device that opens another file through a handle while it makes an operator, as a
// binder device opens its data file at its first operator.
class NestingDevice : public FakeDevice {
 public:
  TLFileOperator* CreateOperator(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap,
                                 bool flag) override {
    if (!inner) {
      inner = new TLFileHandle(innerPath.c_str(), nullptr, 0, false);
      innerFound = inner->IsFile();
    }
    pathAfterInner = Narrow(path);
    return FakeDevice::CreateOperator(path, unexpanded, owner, heap, flag);
  }
  ~NestingDevice() override { delete inner; }
  std::u16string innerPath;
  TLFileHandle* inner = nullptr;
  bool innerFound = false;
  std::string pathAfterInner;
};

}  // namespace

// The path an open hands to a device stays that open's while the device opens another
// file (which takes a path string of its own); later opens on the thread reuse it.
TEST_F(FileDeviceManager, AnOpenInsideAnOpenKeepsEachPath) {
  iotest::WriteFile(Path("inner.txt"), "inner");
  NestingDevice device;
  device.innerPath = Z("inner.txt");
  ASSERT_TRUE(Manager().Mount(u"nest", &device, false));
  {
    TLFileHandle outer(u"nest:/outer/file.bin", nullptr, 0, false);
    ASSERT_NE(nullptr, outer.GetActiveOperator());
    EXPECT_TRUE(device.innerFound);
    EXPECT_EQ("nest:/outer/file.bin", device.pathAfterInner);
    EXPECT_EQ("nest:/outer/file.bin", Narrow(outer.GetPath()));
    EXPECT_EQ(Narrow(device.innerPath.c_str()), Narrow(device.inner->GetPath()));
    TLFileHandle next(u"nest:/next.bin", nullptr, 0, false);
    EXPECT_EQ("nest:/next.bin", Narrow(next.GetPath()));
    EXPECT_EQ("nest:/outer/file.bin", Narrow(outer.GetPath()));
  }
  // A long path, then short ones: the room the long one took is given back.
  TLKR::TLAllocator* system = TLGetSystemHeap();
  const tl_uint32 free = system->GetFreeBytes();
  const std::u16string longPath = u"nest:/" + std::u16string(4000, u'l');
  {
    TLFileHandle big(longPath.c_str(), nullptr, 0, false);
    EXPECT_EQ(Narrow(longPath.c_str()), Narrow(big.GetPath()));
  }
  TLFileHandle small(u"nest:/s.bin", nullptr, 0, false);
  EXPECT_EQ("nest:/s.bin", Narrow(small.GetPath()));
  EXPECT_GE(system->GetFreeBytes() + 1024, free);
  Manager().Unmount(u"nest");
}

namespace {

// A positioned read that meets a changed medium once, then succeeds.
class MediumChangeOperator : public FailingOperator {
 public:
  using FailingOperator::FailingOperator;
  bool Open(tl_uint32 mode) override {
    log += "open(" + std::to_string(mode) + ")";
    return true;
  }
  bool Close() override {
    log += "close,";
    return true;
  }
  bool Seek(bool, tl_int64 offset, tl_int32 origin) override {
    log += ",seek(" + std::to_string(offset) + "," + std::to_string(origin) + ")";
    return true;
  }
  tl_int64 Tell() override { return 42; }
  tl_uint32 GetOpenMode() override { return 9; }
  tl_int32 Read(void*, tl_int32 count) override {
    return RunWithRetry(true, [&] {
      log += ",read";
      ++attempts;
      SetLastError(attempts == 1 ? kTLIOMediumChanged : 0);
      return attempts == 1 ? -1 : count;
    });
  }
  std::string log;
};

}  // namespace

TEST_F(FileDeviceManager, AChangedMediumIsReopenedAtTheSamePositionBeforeTheRetry) {
  FakeDevice device;
  MediumChangeOperator op(u"x", &device, nullptr, nullptr);
  TLMountOptions options;
  options.maxRetryCount = 3;
  op.SetMountOptions(&options);
  char buffer[4];
  EXPECT_EQ(4, op.Read(buffer, 4));
  EXPECT_EQ(",readclose,open(9),seek(42,0),read", op.log);
  EXPECT_EQ(-1, op.failedAfter);
}

namespace {

class FakeImageSPI : public TLFileDeviceImageSPI {
 public:
  explicit FakeImageSPI(bool* destroyed) : destroyed_(destroyed) {}
  ~FakeImageSPI() override { *destroyed_ = true; }
  TLFileDevice* CreateDevice(const TLWString&, const TLBinderMountOptions*) override { return nullptr; }

 private:
  bool* destroyed_;
};

}  // namespace

TEST_F(FileDeviceManager, RegisteredImageProvidersStayTheirOwners) {
  bool destroyed = false;
  FakeImageSPI* spi = new (8, TLGetDefaultHeap()) FakeImageSPI(&destroyed);
  EXPECT_FALSE(Manager().RegisterImageSPI(spi, -1));
  EXPECT_TRUE(Manager().RegisterImageSPI(spi, 0));  // the slot is taken: nothing inserted
  EXPECT_FALSE(Manager().MountImage(u"img", u"Z:\\nothing.bnd", false, nullptr));
  TLDestroyFileDeviceManager();
  EXPECT_FALSE(destroyed);
  if (!destroyed) TLDelete(spi);
  EXPECT_TRUE(destroyed);
}

TEST_F(FileDeviceManager, ANameMountedWithoutADeviceServesNothing) {
  TLFileDeviceManager& m = Manager();
  const tl_int32 count = m.GetDeviceCount();
  for (bool owned : {false, true}) {
    EXPECT_TRUE(m.Mount(u"void", nullptr, owned));
    EXPECT_EQ(count, m.GetDeviceCount());
    EXPECT_EQ(-1, m.GetMountedDeviceIndex(u"void"));
    TLWString path = W(u"void:/x");
    EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));
    EXPECT_EQ(kTLMediumUndetermined, m.QueryStatus(u"nosuch:/a.txt", 0));
    EXPECT_EQ(nullptr, m.Unmount(u"void"));
  }
}

TEST_F(FileDeviceManager, PathsAndTargetsBeyondThePathLimitFailInsteadOfExhaustingTheSystemHeap) {
  TLFileDeviceManager& m = Manager();
  // Longer than the whole system heap holds: a copy there could never be made.
  const size_t units = TLGetSystemHeap()->GetSize() / 2 + 16;
  std::u16string huge = u"x:/" + std::u16string(units, u'a');
  EXPECT_FALSE(m.SetAlias(u"limitAlias", huge.c_str()));
  EXPECT_FALSE(m.SetPatchAlias(u"limitPatch", huge.c_str()));
  EXPECT_FALSE(m.IsPatchedPath(huge.c_str()));
  EXPECT_EQ(kTLMediumUndetermined, m.QueryStatus(huge.c_str(), 1));
  TLWString path = TLMakeWString(huge.c_str(), TLGetDefaultHeap());
  EXPECT_EQ(nullptr, m.Open(path, nullptr, nullptr));
  EXPECT_EQ(kTLAliasPathTooLong, m.ExpandAliases(path, false));
  // An expansion that grows past the limit fails as well: two targets of a little over
  // half the limit each (so that they fit the system heap beside whatever long-lived
  // records earlier work left in it).
  const size_t half = kTLMaxPathLength / 2 + 16;
  const std::u16string longTarget = u"limitB:/" + std::u16string(half, u'b');
  ASSERT_TRUE(m.SetAlias(u"limitA", longTarget.c_str()));
  ASSERT_TRUE(m.SetAlias(u"limitB", (u"limitC:/" + std::u16string(half, u'c')).c_str()));
  path = W(u"limitA:/file");
  EXPECT_EQ(kTLAliasPathTooLong, m.ExpandAliases(path, false));
  TLWString shorter = W(u"limitB:/file");
  EXPECT_EQ(kTLAliasApplied, m.ExpandAliases(shorter, false));
}

TEST_F(FileDeviceManager, FolderAliasesKeepDotDotInsideTheirFolder) {
  TLFileDeviceManager& m = Manager();
  ASSERT_TRUE(m.SetAlias(u"system", u"Z:\\prog\\"));
  ASSERT_TRUE(m.SetAlias(u"drivefolder", u"Z:/data/"));
  ASSERT_TRUE(m.SetAlias(u"gameroot", u"system:/"));
  ASSERT_TRUE(m.SetAlias(u"archive", u"dvdbnd0:/chr"));
  // Targets rooted without a drive, and relative to a drive, are folders too.
  ASSERT_TRUE(m.SetAlias(u"rooted", u"/games"));
  ASSERT_TRUE(m.SetAlias(u"backrooted", u"\\games"));
  ASSERT_TRUE(m.SetAlias(u"driverelative", u"Z:games"));
  const struct {
    const tl_wchar* path;
    tl_int32 result;
    const char* expanded;
  } cases[] = {
      {u"system:/../x", kTLAliasPathOutside, nullptr},
      {u"system:/a/../../x", kTLAliasPathOutside, nullptr},
      {u"gameroot:/../x", kTLAliasPathOutside, nullptr},
      {u"drivefolder:/..\\x", kTLAliasPathOutside, nullptr},
      {u"system:/C:/x", kTLAliasPathOutside, nullptr},
      {u"system:/a/../x", kTLAliasApplied, "Z:\\prog\\a/../x"},
      {u"gameroot:/sub/./y", kTLAliasApplied, "Z:\\prog\\sub/./y"},
      {u"archive:/../x", kTLAliasPathOutside, nullptr},
      {u"archive:/a/../../chr2/x", kTLAliasPathOutside, nullptr},
      {u"archive:/sub/../x", kTLAliasApplied, "dvdbnd0:/chr/sub/../x"},
      {u"archive:/N:\\x", kTLAliasApplied, "dvdbnd0:/chr/N:\\x"},  // the archive keeps its mount name
      {u"rooted:/../etc/x", kTLAliasPathOutside, nullptr},
      {u"rooted:/a\\..\\..\\x", kTLAliasPathOutside, nullptr},
      {u"rooted:/a:/x", kTLAliasPathOutside, nullptr},  // would give the path a mount name
      {u"rooted:/a/../x", kTLAliasApplied, "/games/a/../x"},
      {u"backrooted:/..\\x", kTLAliasPathOutside, nullptr},
      {u"backrooted:/x", kTLAliasApplied, "\\games/x"},
      {u"driverelative:/../x", kTLAliasPathOutside, nullptr},
      {u"driverelative:/C:x", kTLAliasPathOutside, nullptr},
      {u"driverelative:/x", kTLAliasApplied, "Z:games/x"},
      {u"Z:\\prog\\..\\x", 0, "Z:\\prog\\..\\x"},                // a plain drive path stays as it is
  };
  for (const auto& c : cases) {
    TLWString path = W(c.path);
    EXPECT_EQ(c.result, m.ExpandAliases(path, false)) << Narrow(c.path);
    if (c.expanded) {
      EXPECT_EQ(c.expanded, Narrow(path)) << Narrow(c.path);
    }
  }
  TLWString open = W(u"system:/../x");
  EXPECT_EQ(nullptr, m.Open(open, nullptr, nullptr));
}

// The medium of a path, asked of the manager through every form a path can take on its
// way to the disk device: the answer does not depend on whether the file exists, and a
// path that has no full form (another drive, a share, a name with a colon, too long once
// made full) is undetermined to the disk device, so the next registered device answers.
TEST_F(FileDeviceManager, StatusQueriesAnswerForEveryFormOfPath) {
  TLFileDeviceManager& m = Manager();
  FakeDevice optical;
  ASSERT_TRUE(m.Mount(u"disc", &optical, false));
  ASSERT_TRUE(m.Mount(u"void", nullptr, false));
  iotest::WriteFile(Path("a.txt"), "abc");
  ASSERT_TRUE(m.SetAlias(u"data", Z("").c_str()));
  ASSERT_TRUE(m.SetAlias(u"media", u"disc:/media"));
  ASSERT_TRUE(m.SetAlias(u"gone", u"debug:/"));
  ASSERT_TRUE(m.SetPatchAlias(u"patched", u"disc:/patch"));
  // Absolute paths whose full form is exactly the limit long, and one unit longer.
  const std::u16string atLimit = u"Z:\\" + std::u16string(MAX_PATH - 3, u'n');
  const std::u16string overLimit = atLimit + u"n";
  // A relative path that fits the limit only until the working folder is put before it.
  const std::u16string relativeOver(MAX_PATH - 1, u'r');
  struct Case {
    std::u16string path;
    tl_uint32 flags;
    tl_int32 disk;  // the answer with the disk device alone
    bool mounted;   // the path reaches the optical device by its mount name
  };
  const Case cases[] = {
      {Z("a.txt"), 0, kTLMediumFixedDisk, false},
      {Z("missing.txt"), 0, kTLMediumFixedDisk, false},
      {iotest::Wide(Path("a.txt")), 0, kTLMediumFixedDisk, false},  // rooted, with forward slashes
      {u"rel/dir/a.txt", 0, kTLMediumFixedDisk, false},
      {u"z:\\x\\..\\..\\a.txt", 0, kTLMediumFixedDisk, false},
      {atLimit, 0, kTLMediumFixedDisk, false},
      {overLimit, 0, kTLMediumUndetermined, false},
      {relativeOver, 0, kTLMediumUndetermined, false},
      {u"C:\\a.txt", 0, kTLMediumUndetermined, false},
      {u"\\\\server\\share\\a.txt", 0, kTLMediumUndetermined, false},
      {u"::/a.txt", 0, kTLMediumUndetermined, false},
      {u"", 0, kTLMediumUndetermined, false},
      {u"data:/a.txt", 0, kTLMediumFixedDisk, false},
      {u"data:/missing.txt", 1, kTLMediumFixedDisk, false},
      {u"media:/a.txt", 0, kTLMediumUndetermined, true},
      {u"disc:/a.txt", 0, kTLMediumUndetermined, true},
      {u"gone:/a.txt", 0, kTLMediumUndetermined, false},  // debug: is no disk path
      {u"void:/a.txt", 0, kTLMediumUndetermined, false},  // mounted without a device
      {u"patched:/a.txt", 1, kTLMediumUndetermined, true},
      {u"patched:/a.txt", 0, kTLMediumUndetermined, false},  // the patch alias is not used
      {u"temp:/note.txt", 0, kTLMediumFixedDisk, false},
      {u"title:/a.txt", 0, kTLMediumFixedDisk, false},
  };
  for (const Case& c : cases) {
    const tl_int32 expected = c.mounted || c.disk == kTLMediumUndetermined ? kTLMediumOpticalDisc : c.disk;
    EXPECT_EQ(expected, m.QueryStatus(c.path.c_str(), c.flags)) << Narrow(c.path.c_str()) << " flags " << c.flags;
  }
  // Without the optical device the disk device alone answers.
  m.Unmount(u"disc");
  for (const Case& c : cases) {
    EXPECT_EQ(c.mounted ? kTLMediumUndetermined : c.disk, m.QueryStatus(c.path.c_str(), c.flags))
        << Narrow(c.path.c_str()) << " flags " << c.flags;
  }
  EXPECT_EQ(kTLMediumUndetermined, m.QueryStatus(nullptr, 0));
  EXPECT_EQ(kTLMediumFixedDisk, m.GetDefaultDevice()->QueryStatus(u"/a.txt", 0));
  m.Unmount(u"void");
}
