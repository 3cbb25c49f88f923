// The sound library's tests: a manager over the base with no sound kit (it drains the
// ring into a handler the test chooses, releases cues and bank packs as the real
// dispatch does, and applies RPC images), installed through the factory; cues and bank
// packs that answer what the test sets; a clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "tools/soundwrite/MixWriter.h"
#include "tools/soundwrite/SoundWriter.h"

namespace soundtest {

using namespace TLVC;

// A cue whose answers are plain fields the test sets. The state is atomic because a test may run
// queries on one thread while another updates the cue. Its default, 0x1, reads as neither stopped
// nor playing.
class TestCue : public IVCCue {
 public:
  // Lives for updates updates (negative: forever).
  explicit TestCue(tl_int32 updates = -1, tl_float32 levelDb = -60.0f) : left_(updates), level_(levelDb) {}
  // Returns false on the update that uses up the count: with 2, the first call returns true and
  // the second false. A count of 0 returns false at once.
  bool Update(tl_float32) override {
    if (left_ < 0) return true;
    if (left_ > 0) --left_;
    return left_ > 0;
  }
  tl_uint32 GetState() const override { return state.load(); }
  bool HasStarted() const override { return started; }
  bool IsLoading() const override { return loading; }
  void SetVolumeDirty() override { ++volumeDirty; }
  tl_uint32 GetDefinitionKey() const override { return key; }
  IVCEmitter* GetEmitter() const override { return emitter; }
  void GetLevelDb(tl_float32* current, tl_float32* previous) const override {
    *current = level_;
    *previous = level_;
  }
  tl_int32 GetAutoParameter(tl_float32* value) const override {
    *value = autoValue;
    return autoKind;
  }

  std::atomic<tl_uint32> state{0x1};
  bool started = false;
  bool loading = false;
  int volumeDirty = 0;
  tl_uint32 key = 0;
  IVCEmitter* emitter = nullptr;
  tl_int32 autoKind = 0;
  tl_float32 autoValue = -1.0f;

 private:
  tl_int32 left_;
  tl_float32 level_;
};

// Uses the default heap through TLNew's operator, so a cue the table did not take is freed with
// TLDelete, as CreateCue does.
inline TestCue* NewCue(tl_int32 updates = -1, tl_float32 levelDb = -60.0f) {
  return new (TLGetDefaultHeap()) TestCue(updates, levelDb);
}

class TestPack : public IVCBankPack {
 public:
  // A null name is stored as an empty string, and GetName turns an empty name back into null.
  explicit TestPack(const char* name = nullptr, tl_int32 updates = -1) : name_(name ? name : ""), left_(updates) {}
  bool Update(tl_float32) override {
    if (left_ < 0) return true;
    if (left_ > 0) --left_;
    return left_ > 0;
  }
  tl_int32 SetupCue(const char*, IVCCue*) override { return 2; }
  bool BindCue(const char*, IVCCue*) override { return false; }
  const char* GetName() const override { return name_.empty() ? nullptr : name_.c_str(); }
  tl_uint32 GetNameLength() const override { return static_cast<tl_uint32>(name_.size()); }
  tl_int32 GetState() const override { return state_; }
  void SetState(tl_int32 state) override { state_ = state; }
  bool RebuildEventTable() override { return true; }
  void DetachFromProject() override {}

 private:
  std::string name_;
  tl_int32 left_;
  tl_int32 state_ = kVCBankLoaded;
};

// A clock that moves only when the test (or a sleep) moves it.
class TestClock : public VCClock {
 public:
  tl_int64 NowMicroseconds() override { return now; }
  // Returns at once: the sleep is recorded and added to the time, so tests can check waiting
  // without real delay.
  void SleepMicroseconds(tl_int32 microseconds) override {
    sleeps.push_back(microseconds);
    now += microseconds;
  }
  tl_int64 now = 1000000;
  std::vector<tl_int32> sleeps;
};

// Stands in for the real manager. The public hooks let a test act at the start of an update, on
// each drained message and on finalizing; the counters and recorded steps show what ran. Hooks run
// inside the calls that trigger them, so they may run on whichever thread drives the update.
class TestManager : public IVCSoundManager {
 public:
  TestManager() : IVCSoundManager(0) {}
  ~TestManager() override {}

  // The busy time goes onto the clock first, as if the update had taken that long. onUpdate runs
  // before the drain, so messages it posts are already in the ring when draining begins.
  void ProcessMessages() override {
    if (clock) clock->now += busyMicroseconds;
    ++updates;
    if (onUpdate) onUpdate(*this);
    VCDrainMessages(GetMessageBuffer(), &TestManager::Handle, this);
  }
  bool Initialize() override { return initializeResult; }
  bool Finalize() override {
    if (onFinalize) onFinalize(*this);
    ++finalized;
    return true;
  }
  // Ignores the id and makes a default cue. Once the table accepts it, the table's release path
  // ends it; if no handle is given, it is deleted here so that it doesn't leak.
  VCSoundHandle CreateCue(const VCSoundID&, tl_int32, tl_int32) override {
    TestCue* cue = NewCue();
    const VCCueHandle handle = GetCueManager().Allocate(cue);
    if (handle.IsInvalid()) {
      TLDelete(cue);
      return VCSoundHandle::kInvalid;
    }
    return VCSoundHandle(handle.GetId(), 0);
  }
  // The position is ignored and no emitter is made, so the returned handle carries emitter id 0.
  VCSoundHandle CreateCueWithEmitter(const VCSoundID& id, const Point3&, tl_int32 v, tl_int32 g) override {
    return CreateCue(id, v, g);
  }
  VCSoundHandle CreateCueAtEmitter(const VCSoundID& id, IVCEmitter*, tl_int32 v, tl_int32 g) override {
    return CreateCue(id, v, g);
  }
  bool IsDynamicRangeEnabled() override { return false; }
  void UpdateDynamicRangeTop() override {}
  bool IsLimiterEnabled() override { return false; }
  void UpdateLimiterLevels() override {}
  tl_uint32 GetUpdatePeriod() const override { return period; }

  VCFmodGlobalSetting global;
  // Optional and not owned; the test keeps the clock alive while the manager uses it.
  TestClock* clock = nullptr;
  tl_int64 busyMicroseconds = 0;
  tl_uint32 period = 33333;
  bool initializeResult = true;
  int finalized = 0;
  std::atomic<int> updates{0};
  std::function<void(TestManager&)> onUpdate;
  std::function<void(TestManager&)> onFinalize;
  std::function<void(TestManager&, const VCMessageView&)> onMessage;
  std::vector<std::string> steps;  // the update step's places, when recording
  bool recordSteps = false;
  std::atomic<int> handled{0};

 protected:
  void UpdateEventSystem() override { Step("kit"); }
  void UpdateMixers(tl_float32) override { Step("mixers"); }
  void UpdateMultiChannels(tl_float32) override { Step("multichannel"); }
  void UpdatePanner(tl_float32) override { Step("panner"); }
  // Recording happens on each request for the setting, so "global" appears once per call.
  VCFmodGlobalSetting* GetGlobalSetting() override {
    Step("global");
    return &global;
  }

 private:
  void Step(const char* name) {
    if (recordSteps) steps.push_back(name);
  }
  // Static because the drain takes a plain function and a context pointer, which is cast back to
  // the manager here.
  static void Handle(void* context, const VCMessageView& m) {
    TestManager& self = *static_cast<TestManager*>(context);
    ++self.handled;
    // The test sees the message before it takes effect, so a cue or bank pack about to be released
    // still exists at this point.
    if (self.onMessage) self.onMessage(self, m);
    if (m.GetCategory() == kVCCategoryCue && m.GetCommand() == VCMsg::kCueRelease) {
      // When the cue can't be released yet, the same request is posted again so that a later pass
      // through the ring retries it.
      if (!self.GetCueManager().ReleaseCue(VCCueHandle(m.U32(VCMsg::kHandleAt))))
        self.GetMessageBuffer().PostMessage(VCBuildValueMessage(kVCCategoryCue, VCMsg::kCueRelease, m.U32(8)));
    } else if (m.GetCategory() == kVCCategoryBankPack && m.GetCommand() == VCMsg::kBankDestroy) {
      VCBankManager& banks = self.GetBankManager();
      const VCBankPackHandle handle(m.U32(VCMsg::kBankAt));
      // The pack must be resolved before Remove ends its handle, and deleted only after the table
      // has dropped it, so the table never lists a freed pack.
      IVCBankPack* pack = banks.Resolve(handle);
      banks.Remove(handle);
      TLDelete(pack);
    } else if (m.GetCategory() == kVCCategoryManager && m.GetCommand() == VCMsg::kRpcImage) {
      self.ApplyGlobalSetting(m.Ptr(VCMsg::kImageAt), m.U32(VCMsg::kImageSizeAt));
    }
  }
};

// Installs a factory over one TestManager for the life of the fixture.
class ManagerFixture : public ::testing::Test {
 protected:
  // A function-local static holds the instance because the factory's functions are static and have
  // no fixture to keep it in.
  static TestManager*& Instance() {
    static TestManager* instance = nullptr;
    return instance;
  }
  static IVCSoundManager* Get() {
    if (!Instance()) Instance() = new (16, TLGetDefaultHeap()) TestManager();
    return Instance();
  }
  static IVCSoundManager* Find() { return Instance(); }
  // Takes over the image as the factory call expects and frees it unread, so tests get the same
  // manager with or without a project.
  static IVCSoundManager* WithProject(void* image, tl_uint32) {
    TLDeallocate(image);
    return Get();
  }
  static void Destroy() {
    TLDelete(Instance());
    // Cleared so that Find reports no manager and the next Get makes a new one.
    Instance() = nullptr;
  }

  void SetUp() override {
    // Registered by address, so it is static and outlives SetUp. Settings are cleared first so
    // that one test's values don't reach the next.
    static const VCSoundManagerFactory factory = {&Get, &WithProject, &Destroy, &Find};
    VCRuntime::GetInstance()->GetSettings().Clear();
    VCSetSoundManagerFactory(&factory);
  }
  void TearDown() override {
    if (Instance()) {
      // Stopping comes first, so no update is running while the tables are emptied. The manager is
      // destroyed after that, and the factory is removed last.
      if (Instance()->IsStarted() && Instance()->IsRunning()) Instance()->StopSoundManager();
      // The tables do not own what is still listed: the dispatch releases it.
      Instance()->GetCueManager().ReleaseAll();
      Instance()->GetBankManager().ReleaseAll();
      Destroy();
    }
    VCSetSoundManagerFactory(nullptr);
    VCRuntime::GetInstance()->GetSettings().Clear();
  }
  // The manager, made with the settings loaded so far and ApplySettings run.
  TestManager& Manager() {
    // The cast holds because Get creates nothing but a TestManager.
    TestManager& m = *static_cast<TestManager*>(Get());
    m.ApplySettings();
    return m;
  }
  void LoadSettings(const std::string& text) {
    VCRuntime::GetInstance()->GetSettings().LoadFromMemory(text.data(), text.size(), kTLTextEncodingNative, true);
  }
};

// An image on an engine heap (the library frees what it is handed).
inline void* HeapImage(const std::vector<uint8_t>& bytes) {
  // An empty image still gets a one-byte block, so the library is handed a real pointer to free.
  // The copy is skipped then, since an empty vector's data may be null.
  void* block = TLAllocate(bytes.size() ? bytes.size() : 1, 16, TLGetDefaultHeap());
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

inline std::vector<uint8_t> RpcImage(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns one. After a failure the caller still receives whatever the writer left
  // in the vector; the two helpers below work the same way.
  EXPECT_TRUE(soundwrite::WriteRpcImageFromText(text, &image, &error)) << error;
  return image;
}

inline std::vector<uint8_t> MixImage(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(soundwrite::WriteMixImageFromText(text, &image, &error)) << error;
  return image;
}

inline std::vector<uint8_t> ChannelImage(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(soundwrite::WriteChannelImageFromText(text, &image, &error)) << error;
  return image;
}

}  // namespace soundtest
