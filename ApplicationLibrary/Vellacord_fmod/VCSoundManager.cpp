/*
 * Runs the sound thread and gives the game its entry points to it. StartSoundLibrary loads the
 * configuration, gets a manager from the registered factory, sizes its tables and message ring,
 * starts the thread and posts the first data images. After that the posting calls only build a
 * message and put it in the ring, which the thread works through in UpdateStep, while creations go
 * to the manager directly and cue queries read the cue table under locks. ShutdownSoundLibrary
 * stops a running manager, waits for its thread and releases the pools.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"

#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLVC {

namespace {

class EngineClock : public VCClock {
 public:
  tl_int64 NowMicroseconds() override {
    const tl_int64 counter = timer_.GetCounter(), frequency = timer_.GetFrequency();
    // Whole seconds and the remainder are converted apart, because counter * 1000000 would
    // overflow 64 bits once the counter is large. With a frequency of 10000000 and a counter of
    // 25000000 this is 2 * 1000000 + 5000000 * 1000000 / 10000000 = 2500000.
    return (counter / frequency) * 1000000 + (counter % frequency) * 1000000 / frequency;
  }
  void SleepMicroseconds(tl_int32 microseconds) override { TLSleepMicroseconds(microseconds); }

 private:
  TLSY::QPFTimer timer_;
};

// The body a manager's thread is left with when the manager goes away unstarted: the
// thread's own destructor then runs a body once, and the manager is gone by then.
class IdleRunnable : public TLKR::TLRunnable {
 public:
  void Run(TLKR::TLThreadMessageQueue*) override {}
};
IdleRunnable g_idle;

// Null until VCSetSoundManagerFactory is called; until then StartSoundLibrary fails and the front
// end finds no manager. Only the pointer is kept, so the factory must outlive its use here.
const VCSoundManagerFactory* g_factory = nullptr;

tl_int32 PriorityLevelOf(const tl_wchar* name) {
  static const struct {
    const tl_wchar* name;
    tl_int32 level;
  } kLevels[] = {{u"PRIORITY_HIGHEST", 6}, {u"PRIORITY_HIGHER", 5}, {u"PRIORITY_HIGH", 4}, {u"PRIORITY_NORMAL", 3},
                 {u"PRIORITY_LOW", 2},     {u"PRIORITY_LOWER", 1},  {u"PRIORITY_LOWEST", 0}};
  for (const auto& entry : kLevels)
    if (TLWcscmp(name, entry.name) == 0) return entry.level;
  // An unknown name gets the level of PRIORITY_HIGH, which is also the name ApplySettings falls
  // back to.
  return 4;
}

}  // namespace

VCClock& VCDefaultClock() {
  // Built on the first call, so a manager can take its address whatever the order of static
  // initialisation.
  static EngineClock clock;
  return clock;
}

// The stack and temporary heap sizes are read here, so the configuration must be loaded before a
// manager is made, as StartSoundLibrary does. With the built-in text the stack is 32768 bytes
// instead of the fallback 16384. The containers are given the heaps the runtime returns at this
// moment, so the game has to set its heaps earlier.
IVCSoundManager::IVCSoundManager(tl_int32 processorCore)
    : TLThread(static_cast<tl_uint32>(VCRuntime::GetInstance()->GetSettings().GetInt(u"VCThreadStackSize", 16384)), "VCMainThread",
               VCRuntime::GetInstance()->GetSettings().GetInt(u"VCThreadTempHeapSize", 0)),
      cues_(VCRuntime::GetInstance()->GetGeneralHeap()),
      banks_(VCRuntime::GetInstance()->GetGeneralHeap()),
      rpc_(VCRuntime::GetInstance()->GetGeneralHeap()),
      debugControl_(VCRuntime::GetInstance()->GetDebugHeap()),
      processorCore_(processorCore),
      clock_(&VCDefaultClock()) {
  SetRunnable(this);
}

IVCSoundManager::~IVCSoundManager() {
  // Only a thread that was never started needs the swap, for instance when Initialize failed in
  // StartSoundLibrary.
  if (!IsStarted()) SetRunnable(&g_idle);
}

tl_float32 IVCSoundManager::GetSpeedOfSound() {
  // ApplySettings writes this value under the same lock, and the caller may be on another thread
  // than the one applying settings.
  TLScopedLock guard(settingsLock_);
  return speedOfSound_;
}

bool IVCSoundManager::IsSoundDelayEnabled() {
  TLScopedLock guard(settingsLock_);
  return soundDelay_ != 0;
}

// Has to run before anything is posted, since the ring gets its storage here. Negative table sizes
// count as 0 rather than turning into huge unsigned numbers.
bool IVCSoundManager::ApplySettings() {
  TLSystemProperties& settings = VCRuntime::GetInstance()->GetSettings();
  const tl_uint32 size = static_cast<tl_uint32>(settings.GetInt(u"MessageBuffSize", 655360));
  const tl_int32 banks = settings.GetInt(u"BankSetMaxNum", 10);
  const tl_int32 cues = settings.GetInt(u"CueMaxNum", 10);
  cues_.Reserve(cues > 0 ? static_cast<tl_uint32>(cues) : 0);
  banks_.Reserve(banks > 0 ? static_cast<tl_uint32>(banks) : 0);
  ring_.Allocate(size, VCRuntime::GetInstance()->GetGeneralHeap());
  {
    TLScopedLock guard(settingsLock_);
    speedOfSound_ = settings.GetFloat(u"SonicVelocityOfDelay", 340.0f);
    soundDelay_ = settings.GetBool(u"IsSoundDelay", false) ? 1 : 0;
  }
  const tl_uint32 limit = static_cast<tl_uint32>(settings.GetInt(u"MessageBufferLimit", 70));
  // The mark from which Post turns away messages sent without force, as a percentage of the ring.
  // The built-in text sets 98304 bytes and no percentage, so 98304 * 70 / 100 gives 68812.
  messageLimit_ = size * limit / 100;
  const TLTX::TLString priority = settings.GetString(u"MainThreadPriority", u"PRIORITY_HIGH");
  priorityLevel_ = PriorityLevelOf(priority.c_str());
  SetPriority(priorityLevel_);
  return true;
}

// Goes straight to the ring, so the message limit does not apply; only the ring itself can refuse
// it.
bool IVCSoundManager::PostSimpleMessage(tl_uint8 category, tl_uint8 command, tl_uint32 value) {
  return ring_.PostMessage(VCBuildValueMessage(category, command, value));
}

bool IVCSoundManager::Post(const void* message, bool force) {
  // The level is tested before the message is added, so one message may carry the ring past the
  // limit: with a limit of 68812, a post at 68811 used bytes goes through and the next one without
  // force is refused. The space above the limit is thus left for forced messages.
  if (!force && ring_.GetUsedBytes() >= messageLimit_) return false;
  return ring_.PostMessage(message);
}

// Both requests are posted before the running flag is cleared, so they are already queued when the
// thread enters its shutdown phase, and they bypass the message limit. The thread goes on stepping
// until its tables are empty or the deadline passes. Finalize follows the wait, because until then
// the thread may still be using what it tears down.
void IVCSoundManager::StopSoundManager() {
  ring_.PostMessage(VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueStopAll, VCMsg::kBroadcastSize));
  ring_.PostMessage(VCBuildEmptyMessage(kVCCategoryBankPack, VCMsg::kBankUnloadAll, VCMsg::kBankSize));
  SetRunning(false);
  if (IsStarted()) Wait(-1);
  Finalize();
}

// Does one step under the manager's lock, which cue queries and LockSoundManager also take, so
// they see the state between steps and never halfway through one. Messages are handled before the
// mixers, banks and cues are updated, so a change queued in time takes effect in the same step.
void IVCSoundManager::UpdateStep(tl_float32 dt) {
  TLScopedLock guard(managerLock_);
  UpdateEventSystem();
  ProcessMessages();
  if (IsDynamicRangeEnabled()) UpdateDynamicRangeTop();
  if (IsLimiterEnabled()) UpdateLimiterLevels();
  UpdateMixers(dt);
  UpdateMultiChannels(dt);
  banks_.Update(dt, ring_);
  UpdatePanner(dt);
  cues_.Update(dt, ring_);
  // Cleared last, so that the change marks set while messages were processed stay up for the
  // updates above.
  if (VCFmodGlobalSetting* global = GetGlobalSetting()) global->ClearChanged();
}

// The thread's body. While the manager is running it steps at the update period; once the flag is
// cleared it keeps stepping as long as cues or banks remain, so that they can wind down. If they
// are still there when the deadline passes, they are released by force and the loop ends, which
// bounds the wait in StopSoundManager.
void IVCSoundManager::Run(TLKR::TLThreadMessageQueue*) {
  VCClock& clock = *clock_;
  tl_int64 previous = clock.NowMicroseconds();
  // Negative means that shutdown has not been noticed yet; the first pass that finds the flag
  // cleared sets the real time.
  tl_int64 deadline = -1;
  releasedAtDeadline_ = 0;
  while (IsRunning() || !cues_.IsEmpty() || !banks_.IsEmpty()) {
    const tl_int64 start = clock.NowMicroseconds();
    if (!IsRunning()) {
      if (deadline < 0) {
        deadline = start + kShutdownDeadlineMicroseconds;
      } else if (start >= deadline) {
        // UpdateStep is not holding the lock at this point, so it is taken here to keep queries
        // from other threads off the cues being released.
        TLScopedLock guard(managerLock_);
        const tl_uint32 cueCount = cues_.ReleaseAll();
        const tl_uint32 packCount = banks_.ReleaseAll();
        releasedAtDeadline_ = cueCount + packCount;
        TLTrace("VCMainThread: shutdown deadline passed; released %u cues and %u bank packs still alive\n", cueCount,
                packCount);
        break;
      }
    }
    // The time is measured from start to start, so it includes the sleep of the previous pass. The
    // first pass gets nearly 0, as previous was read just before the loop.
    UpdateStep(static_cast<tl_float32>(static_cast<tl_float64>(start - previous) / 1000000.0));
    stepsDone_.fetch_add(1, std::memory_order_acq_rel);
    const tl_int64 busy = clock.NowMicroseconds() - start;
    const tl_int64 period = GetUpdatePeriod();
    // With a period of 33333 and a step that took 10000, the thread sleeps 23333 microseconds. A
    // step longer than the period is followed by the next at once, and the lost time is not made
    // up by shorter sleeps later.
    if (busy < period) clock.SleepMicroseconds(static_cast<tl_int32>(period - busy));
    previous = start;
  }
}

// Takes the image over: without a global setting to hold it, it is freed here. A null image, which
// StartSoundLibrary posts when the file did not read, changes nothing and leaves the present
// curves in use.
bool IVCSoundManager::ApplyGlobalSetting(void* image, tl_uint32 size) {
  VCFmodGlobalSetting* global = GetGlobalSetting();
  if (!image) return false;
  if (!global) {
    TLDeallocate(image);
    return false;
  }
  if (!global->LoadRPC(image, size)) return false;
  // The old groups point into the image that was just replaced.
  rpc_.Clear();
  return rpc_.LoadCurves(global->GetImage(), global->GetCurveBlock());
}

void VCSetSoundManagerFactory(const VCSoundManagerFactory* factory) { g_factory = factory; }
const VCSoundManagerFactory* VCGetSoundManagerFactory() { return g_factory; }
IVCSoundManager* VCFindSoundManager() { return g_factory ? g_factory->findInstance() : nullptr; }

// ---- the built-in configuration ----

namespace {
// References are expanded when a value is read, so FmodEventFilePath_1 comes out as
// fmod:/zarn_mixer.fev. The plain key FmodEventFilePath is not in this text, so a start from it
// alone takes the getInstance branch of StartSoundLibrary.
const char kConfigurationText[] =
    "CueMaxNum\t= 400\n"
    "BankSetMaxNum\t= 66\n"
    "EmitterMaxNum\t= 400\n"
    "MessageBuffSize\t= 98304\n"
    "SoundOfSpeed\t= 340.29\n"
    "FmodSoundHomePath\t= fmod:\n"
    "FmodEventFilePathNum\t= 3\n"
    "FmodEventFilePath_0\t= ${FmodSoundHomePath}/zarn_stationary.fev\n"
    "FmodEventFilePath_1\t= ${FmodSoundHomePath}/zarn_mixer.fev\n"
    "FmodEventFilePath_2\t= ${FmodSoundHomePath}/zdlc_stationary.fev\n"
    "FmodDebugLogLevel\t= 0\n"
    "FmodStreamBuffSize\t= 196608\n"
    "MainThreadUpdateTime\t= 33333\n"
    "UseFmodLoader\t= FALSE\n"
    "FmodRPCSettingPath\t= ${FmodSoundHomePath}/zarn_multirpc.rpc\n"
    "FmodMixerDataPath\t= ${FmodSoundHomePath}/zarn_multimix.mix\n"
    "FmodMultiChannnelDataPath\t= ${FmodSoundHomePath}/zarn_multich.mch\n"
    "IsDivideFEV\t= TRUE\n"
    "FmodSPURS\t= 1\n"
    "UseHDR\t= false\n"
    "UseITLimiter\t= true\n"
    "HDRCullingMark\t= 0.010\n"
    "HDRMinTop\t= 0.460\n"
    "AttackValue\t= 0.60\n"
    "ReleaseValue\t= 0.02\n"
    "VolumeAverageNum\t= 5\n"
    "HDRCalculateType\t= 1\n"
    "FmodThreadCoreID\t= 3\n"
    "VCThreadTempHeapSize\t= 4096\n"
    "FMODThreadTempHeapSize\t= 8164\n"
    "VCThreadStackSize\t= 32768\n";
}  // namespace

const char* VCGetSoundConfigurationText() { return kConfigurationText; }
// The size counts the terminating zero as well as the text.
tl_uint32 VCGetSoundConfigurationTextSize() { return static_cast<tl_uint32>(sizeof kConfigurationText); }

}  // namespace TLVC

using namespace TLVC;

// ---- start-up and shutdown ----

namespace {

// Reads the file named by the key; null (and size 0) when the key is empty or the file
// does not read.
void* LoadKeyFile(const tl_wchar* key, tl_uint32* size, bool* named) {
  *size = 0;
  // The flag tells an absent or empty key from a file that failed to read; both return null, and
  // StartSoundLibrary treats them differently for the rpc file.
  const TLTX::TLString path = VCRuntime::GetInstance()->GetSettings().GetString(key, u"");
  *named = !path.empty();
  if (!*named) return nullptr;
  void* data = nullptr;
  if (!VCRuntime::GetInstance()->LoadFile(path.c_str(), &data, size)) return nullptr;
  return data;
}

// Posts an image with its ownership; an image the ring refuses is freed here.
void PostImage(IVCSoundManager* manager, tl_uint8 command, void* image, tl_uint32 size) {
  if (!manager->GetMessageBuffer().PostMessage(VCBuildImageMessage(command, image, size)) && image)
    TLDeallocate(image);
}

}  // namespace

// The order matters: the configuration comes first because the manager's constructor reads it,
// then the manager, its settings, Initialize and only then the thread. The images are posted last,
// when the ring has storage and a thread to read it. False means that no manager was left running
// by this call.
bool StartSoundLibrary(TLIO::TLInputStream* configuration) {
  VCRuntime* runtime = VCRuntime::GetInstance();
  if (!configuration || !runtime->GetSettings().LoadFromStream(configuration, kTLTextEncodingNative, true))
    return false;
  const VCSoundManagerFactory* factory = VCGetSoundManagerFactory();
  if (!factory) return false;
  IVCSoundManager* manager = nullptr;
  const TLTX::TLString projectPath = runtime->GetSettings().GetString(u"FmodEventFilePath", u"");
  if (!projectPath.empty()) {
    void* image = nullptr;
    tl_uint32 size = 0;
    if (!runtime->LoadFile(projectPath.c_str(), &image, &size)) return false;
    manager = factory->createWithProjectData(image, size);
    if (!manager) {
      // No manager came back to take the project data, so the block is still ours to free.
      TLDeallocate(image);
      return false;
    }
  } else {
    manager = factory->getInstance();
    if (!manager) return false;
  }

  // Set before Start, because Run tests the flag on entry: with it clear and both tables empty,
  // the thread would end without a single step.
  manager->SetRunning(true);
  manager->ApplySettings();
  if (!manager->Initialize()) {
    // What the kit started so far is given back, and the manager goes with it.
    manager->SetRunning(false);
    manager->Finalize();
    factory->destroyInstance();
    return false;
  }
  manager->Start();
  const bool started = true;

  tl_uint32 size = 0;
  bool named = false;
  // The files are read on the caller's thread, so the sound thread goes on stepping and only
  // receives finished images. The mixer and multichannel files are looked up only when this key is
  // named.
  void* rpc = LoadKeyFile(u"FmodRPCSettingPath", &size, &named);
  if (named) {
    // A null image (the file did not read) is ignored by the receiver.
    PostImage(manager, VCMsg::kRpcImage, rpc, size);
    if (void* mixer = LoadKeyFile(u"FmodMixerDataPath", &size, &named)) {
      // Queued ahead of the mixer image so that the stop request comes before the data it makes
      // way for. PostMixerImage keeps the same order.
      manager->GetMessageBuffer().PostMessage(
          VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueStopIfMixed, VCMsg::kBroadcastSize));
      PostImage(manager, VCMsg::kMixerImage, mixer, size);
    }
    if (void* channels = LoadKeyFile(u"FmodMultiChannnelDataPath", &size, &named))
      PostImage(manager, VCMsg::kMultichannelImage, channels, size);
  }
  return started;
}

bool ShutdownSoundLibrary() {
  const VCSoundManagerFactory* factory = VCGetSoundManagerFactory();
  if (IVCSoundManager* manager = factory ? factory->findInstance() : nullptr) {
    // Only a running manager is stopped and destroyed. StopSoundManager returns after the thread
    // has ended, so destroying the instance next cannot pull it from under a step.
    if (manager->IsRunning()) {
      manager->StopSoundManager();
      factory->destroyInstance();
    }
  }
  // Reached even without a factory or manager, so the heap slots are cleared on those paths too.
  VCRuntime::GetInstance()->ReleasePools();
  return true;
}

// ---- front end ----

tl_uint32 GetCueDefinitionKeyOfEmitter(const IVCEmitter* emitter) {
  IVCSoundManager* manager = VCFindSoundManager();
  return manager ? manager->GetCueManager().GetDefinitionKeyOfEmitter(emitter) : 0;
}

// Holds off UpdateStep until the matching unlock, so the sound thread stands still meanwhile and
// the hold should be short. Without a manager both calls do nothing; the manager must not come or
// go between the two, because each looks it up anew.
void LockSoundManager() {
  if (IVCSoundManager* manager = VCFindSoundManager()) manager->LockManager();
}
void UnlockSoundManager() {
  if (IVCSoundManager* manager = VCFindSoundManager()) manager->UnlockManager();
}
tl_float32 GetSpeedOfSound() {
  IVCSoundManager* manager = VCFindSoundManager();
  // The same value ApplySettings uses when the configuration names no speed.
  return manager ? manager->GetSpeedOfSound() : 340.0f;
}
bool IsSoundDelayEnabled() {
  IVCSoundManager* manager = VCFindSoundManager();
  return manager && manager->IsSoundDelayEnabled();
}

namespace {

template <tl_uint32 N>
bool PostFront(const VCMessageRecord<N>& message, bool force = true) {
  // Force is on by default, so calls that offer no such choice skip the message limit and fail
  // only when there is no manager or the ring refuses. The others pass on their caller's flag and
  // can be turned away at the limit.
  IVCSoundManager* manager = VCFindSoundManager();
  return manager && manager->Post(message, force);
}

// The manager when a creation may be asked of it now.
IVCSoundManager* CreatingManager(bool force) {
  IVCSoundManager* manager = VCFindSoundManager();
  if (!manager) return nullptr;
  // The same test as in Post, made up front because the manager's creation functions are given no
  // force flag.
  if (!force && manager->GetMessageBuffer().GetUsedBytes() >= manager->GetMessageLimit()) return nullptr;
  return manager;
}

}  // namespace

VCSoundHandle CreateSound(const VCSoundID& id, tl_int32 messageValue, tl_int32 group, bool force) {
  IVCSoundManager* manager = CreatingManager(force);
  return manager ? manager->CreateCue(id, messageValue, group) : VCSoundHandle::kInvalid;
}

VCSoundHandle CreateSoundWithEmitter(const VCSoundID& id, const Point3& position, tl_int32 messageValue,
                                     tl_int32 group, bool force) {
  IVCSoundManager* manager = CreatingManager(force);
  return manager ? manager->CreateCueWithEmitter(id, position, messageValue, group) : VCSoundHandle::kInvalid;
}

VCSoundHandle CreateSoundAtEmitter(const VCSoundID& id, IVCEmitter* emitter, tl_int32 messageValue, tl_int32 group,
                                   bool) {
  IVCSoundManager* manager = VCFindSoundManager();
  return manager ? manager->CreateCueAtEmitter(id, emitter, messageValue, group) : VCSoundHandle::kInvalid;
}

VCSoundHandle PlaySound(const VCSoundID& id, tl_int32 messageValue, tl_int32 group, bool force) {
  const VCSoundHandle handle = CreateSound(id, messageValue, group, force);
  // An invalid handle from a refused creation is harmless here, as Play posts nothing for id 0.
  // The play message itself is forced, so a cue created just under the limit is not held back by
  // it.
  handle.GetCue().Play();
  return handle;
}

VCSoundHandle PlaySoundWithEmitter(const VCSoundID& id, const Point3& position, tl_int32 messageValue, tl_int32 group,
                                   bool force) {
  const VCSoundHandle handle = CreateSoundWithEmitter(id, position, messageValue, group, force);
  handle.GetCue().Play();
  return handle;
}

bool PostParameterValue(tl_uint16 id, tl_float32 value, bool force) {
  if (id == 0xFFFF) return false;
  return PostFront(VCBuildIdValueMessage(VCMsg::kParameterValue, id, value), force);
}

bool PostCategoryVolume(tl_uint16 categoryIndex, tl_float32 volume) {
  if (categoryIndex == 0xFFFF) return false;
  return PostFront(VCBuildIdValueMessage(VCMsg::kCategoryVolume, categoryIndex, volume));
}

bool PostRemoveAllUserParameters() {
  return PostFront(
      VCBuildEmptyMessage(kVCCategoryManager, VCMsg::kRemoveAllUserParameters, VCMsg::kRemoveAllUserParametersSize));
}

bool PostMasterVolume(tl_float32 volume) {
  VCSmallMessage m;
  m.Begin(kVCCategoryManager, VCMsg::kMasterVolume, VCMsg::kMasterVolumeSize);
  m.PutF32(VCMsg::kMasterVolumeAt, volume);
  return PostFront(m);
}

bool PostGlobalParameterByName(const char* name, tl_float32 value, bool force) {
  if (!name) return false;
  return PostFront(VCBuildGlobalParameterMessage(name, value), force);
}

bool PostRpcSettingImage(void* image, tl_uint32 size) {
  // Unlike PostImage above, this does not free the image when posting fails, so on false the
  // caller has to deal with it. The two functions below work the same way.
  return PostFront(VCBuildImageMessage(VCMsg::kRpcImage, image, size));
}

bool PostMultichannelImage(void* image, tl_uint32 size) {
  return PostFront(VCBuildImageMessage(VCMsg::kMultichannelImage, image, size));
}

bool PostMixerImage(void* image, tl_uint32 size) {
  PostFront(VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueStopIfMixed, VCMsg::kBroadcastSize));
  return PostFront(VCBuildImageMessage(VCMsg::kMixerImage, image, size));
}

bool PostSuspendCueGroup(tl_int32 group) {
  if (group == -1) return false;
  VCSmallMessage m = VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueSuspendGroup, VCMsg::kGroupSize);
  m.PutI32(VCMsg::kGroupAt, group);
  return PostFront(m);
}

bool PostResumeCueGroup(tl_int32 group) {
  if (group == -1) return false;
  VCSmallMessage m = VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueResumeGroup, VCMsg::kGroupSize);
  m.PutI32(VCMsg::kGroupAt, group);
  return PostFront(m);
}

bool StopAllCues() { return PostFront(VCBuildEmptyMessage(kVCCategoryCue, VCMsg::kCueStopAll, VCMsg::kBroadcastSize)); }

// Posts the count, then one weight mode message per listener for 1, 2 or 4; a count of 2 sends the
// pairs (1, 0) and (2, 1). Counts of 0 and 3 send no modes, and more than 4 is refused. The result
// speaks for the count message alone.
bool SetListenerCount(tl_uint32 count) {
  if (count > 4) return false;
  const bool posted = PostFront(VCBuildListenerCountMessage(count));
  static const tl_uint16 kOne[][2] = {{0, 0}};
  static const tl_uint16 kTwo[][2] = {{1, 0}, {2, 1}};
  static const tl_uint16 kFour[][2] = {{1, 0}, {2, 1}, {1, 2}, {2, 3}};
  const tl_uint16(*modes)[2] = nullptr;
  tl_uint32 n = 0;
  if (count == 1) modes = kOne, n = 1;
  if (count == 2) modes = kTwo, n = 2;
  if (count == 4) modes = kFour, n = 4;
  for (tl_uint32 i = 0; i < n; ++i) PostFront(VCBuildListenerWeightModeMessage(modes[i][0], modes[i][1]));
  return posted;
}

bool PostListenerMatrix(const tl_float32* matrix, tl_uint32 listener, bool force) {
  if (!matrix) return false;
  return PostFront(VCBuildListenerMatrixMessage(listener, matrix), force);
}

bool PostListenerVelocity(const tl_float32* velocity, tl_uint32 listener, bool force) {
  if (!velocity) return false;
  return PostFront(VCBuildListenerVelocityMessage(listener, velocity), force);
}

bool PostUnloadBankPackById(tl_uint32 packId) {
  return PostFront(VCBuildValueMessage(kVCCategoryBankPack, VCMsg::kBankUnloadId, packId));
}

// ---- handle operations ----

namespace TLVC {

namespace {

// True means only that the message was queued. A stale id is posted like a live one, since it is
// not resolved here.
bool PostCue(tl_uint32 id, tl_uint8 command) {
  if (id == 0) return false;
  return PostFront(VCBuildValueMessage(kVCCategoryCue, command, id));
}

// Reads the cue of the id under the manager's lock and the cue table's lock: read(cue) or
// fallback. The sound thread updates its cues under the manager's lock alone (their state,
// their kit event), so the table's lock only keeps the cue from going while it is read.
template <class F>
bool WithCue(tl_uint32 id, bool fallback, F read) {
  // The fallback answers for id 0, for no manager and for a stale id alike, so a caller cannot
  // tell these apart. The manager's lock is taken before the table's, and code that needs both
  // must keep that order or risk a deadlock. The reader runs with both held, so it must be brief
  // and must not keep the cue pointer.
  if (id == 0) return fallback;
  IVCSoundManager* manager = VCFindSoundManager();
  if (!manager) return fallback;
  VCCueManager& table = manager->GetCueManager();
  manager->LockManager();
  table.LockTable();
  IVCCue* cue = table.Resolve(VCCueHandle(id));
  const bool answer = cue ? read(cue) : fallback;
  table.UnlockTable();
  manager->UnlockManager();
  return answer;
}

}  // namespace

template <>
bool VCHandle<IVCCue*>::Play() const {
  return PostCue(id_, VCMsg::kCuePlay);
}
template <>
bool VCHandle<IVCCue*>::Stop() const {
  return PostCue(id_, VCMsg::kCueStop);
}
template <>
bool VCHandle<IVCCue*>::SendCommand9() const {
  return PostCue(id_, VCMsg::kCueCommand9);
}
template <>
bool VCHandle<IVCCue*>::SendCommand10() const {
  return PostCue(id_, VCMsg::kCueCommand10);
}
template <>
bool VCHandle<IVCCue*>::StopIfLooping() const {
  return PostCue(id_, VCMsg::kCueStopIfLooping);
}
template <>
bool VCHandle<IVCCue*>::SetVolume(tl_float32 volume) const {
  if (IsInvalid()) return false;
  return PostFront(VCBuildValueFloatMessage(kVCCategoryCue, VCMsg::kCueSetVolume, id_, volume));
}
template <>
bool VCHandle<IVCCue*>::IsStopped() const {
  // The fallback is true, so a cue that is gone counts as stopped and code waiting for the end of
  // a sound does not wait forever.
  return WithCue(id_, true, [](IVCCue* cue) {
    const tl_uint32 state = cue->GetState();
    return state == 0 || (state & 0x20) != 0;
  });
}
template <>
bool VCHandle<IVCCue*>::HasStarted() const {
  return WithCue(id_, false, [](IVCCue* cue) { return cue->HasStarted(); });
}
template <>
bool VCHandle<IVCCue*>::IsPlaying() const {
  return WithCue(id_, false, [](IVCCue* cue) {
    const tl_uint32 state = cue->GetState();
    // Bit 0x8 must be set and both 0x40 and 0x80 clear: state 0x8 answers true, 0x48 answers
    // false.
    return (state & 0x8) != 0 && (state & (0x40 | 0x80)) == 0;
  });
}
template <>
bool VCHandle<IVCEmitter*>::SetPosition(const Point3& position, bool force) const {
  if (IsInvalid()) return false;
  return PostFront(VCBuildEmitterPositionMessage(id_, position.x, position.y, position.z), force);
}

}  // namespace TLVC
