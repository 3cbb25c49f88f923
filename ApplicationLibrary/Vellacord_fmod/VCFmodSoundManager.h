// The sound manager over the sound kit: the process-wide singleton that starts the kit's
// event system from the sound configuration, loads the event projects and gives each a
// bank pack, keeps the category table, the user parameters, the dynamic-range values, the
// name lists and the wave-bank references, and creates cues.
//
// Lock use (see VCSoundManager.h for the nesting): the category table, the dynamic-range
// values, the user parameters and the three name lists are read and changed under the
// settings lock; the pending project loads under the pending-load lock; the project
// trees and the wave-bank references only on the thread that loads and unloads projects
// (start-up, then the sound thread).
#pragma once

#include <atomic>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCDataManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCallback.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodPanner.h"
#include "ApplicationLibrary/Vellacord_fmod/VCListener.h"
#include "ApplicationLibrary/Vellacord_fmod/VCOctree.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Platform/Sound/SoundKit.h"

namespace TLVC {

class VCFmodCue;
class VCFmodCueBase;
class VCFmodBankPack;

// One kit event category: its index at build time, its path ("master", "a", "a/x"), its
// own volume and active flag.
struct VCCategoryEntry {
  tl_uint16 index = 0;
  char* path = nullptr;
  tl_uint32 pathLength = 0;
  tl_float32 volume = 1.0f;
  tl_uint8 active = 1;
};

struct VCUserParameter {
  tl_uint16 id = 0;
  tl_uint32 nameLength = 0;
  char* name = nullptr;
  tl_float32 value = 0.0f;
};

template <class T>
using VCVector = std::vector<T, TLKR::TLStdAllocator<T>>;

// A project's event groups and event names, for the group-path queries.
struct VCEventGroupNode {
  explicit VCEventGroupNode(TLKR::TLAllocator* heap);
  ~VCEventGroupNode();  // children first, then the event names
  char* name = nullptr;
  VCVector<VCEventGroupNode*> children;
  VCVector<char*> events;
};

struct VCBankFileRef {
  char* name = nullptr;  // the bank name and ".fsb"
  tl_uint32 count = 0;
};


class VCFmodSoundManager : public IVCSoundManager, public VCFmodCallbackHost {
 public:
  typedef tl_int32 (*LoadCallback)(const char* tag, tl_uint32 user, tl_int32 status, tl_int32 flag);
  typedef tl_uint8 (*FileNameCallback)(const char* name, TLIO::TLWString& path);

  static VCFmodSoundManager* GetInstance();
  static VCFmodSoundManager* CreateInstance();
  static VCFmodSoundManager* CreateInstanceWithProjectData(void* image, tl_uint32 size);
  static void DestroyInstance();
  static void DestroyInstanceIfAny();
  static VCFmodSoundManager* FindInstance();
  // Installs this manager as the library's sound manager factory.
  static void InstallFactory();

  VCFmodSoundManager();
  ~VCFmodSoundManager() override;

  // ---- start-up and shutdown ----
  bool Initialize() override;
  bool Finalize() override;

  // ---- the sound thread ----
  void ProcessMessages() override;
  void CompleteCueCreation(const VCMessageView& message);
  VCFmodGlobalSetting* GetGlobalSetting() override { return &global_; }
  // Sets the RPC variable of that name when the global setting knows it, then the
  // parameter of that name on every mixer event; whether either took the value.
  bool SetGlobalParameterByName(const char* name, tl_float32 value);
  // The RPC settings image (manager command 11): the global setting takes it and, when
  // it is sound, the mixers' and multichannel sets' levels are made from it again.
  bool ApplyRpcSetting(void* image, tl_uint32 size);
  // The mixer data image (manager command 10) goes to the mixer manager.
  bool ApplyMixerSetting(void* image, tl_uint32 size);
  // Clears the mixers; when one is still fed by a cue, posts manager command 17 so that
  // the next update tries again (the post's answer).
  bool UpdateMixer();
  VCFmodMixerManger& GetMixerManager() { return mixers_; }
  VCFmodMultiChannelManager& GetMultiChannelManager() { return multichannels_; }
  // Manager messages (category 1) other than cue creation and the images.
  void HandleManagerMessage(const VCMessageView& message);
  // Bank-pack messages (category 5) on the bank-pack table.
  void HandleBankPackMessage(const VCMessageView& message);
  // The panner: listener (category 4) and emitter (category 3) messages, the origin shift
  // of every emitter and active listener, and the listeners handed to the kit.
  void HandleListenerMessage(const VCMessageView& message) { panner_.HandleListenerMessage(message); }
  void HandleEmitterMessage(const VCMessageView& message) { panner_.HandleEmitterMessage(message); }
  void ShiftOrigin(const tl_float32* offset) { panner_.ShiftOrigin(offset); }  // 4 floats
  void SyncListeners() { panner_.SyncListeners(); }
  const VCListener& GetListener(tl_uint32 index) const { return panner_.GetListener(index); }
  VCFmodPanner& GetPanner() { return panner_; }
  // Cue messages (category 2) on the cue table.
  void HandleCueMessage(const VCMessageView& message);
  // The visitor of cue command 36: (user value, cue, whether it is the last one listed).
  typedef void (*CueVisitor)(tl_uint32 user, IVCCue* cue, bool isLast);

  // ---- cues ----
  VCSoundHandle CreateCue(const VCSoundID& id, tl_int32 messageValue, tl_int32 group) override;
  VCSoundHandle CreateCueWithEmitter(const VCSoundID& id, const Point3& position, tl_int32 messageValue,
                                     tl_int32 group) override;
  VCSoundHandle CreateCueAtEmitter(const VCSoundID& id, IVCEmitter* emitter, tl_int32 messageValue,
                                   tl_int32 group) override;
  void SetAsyncCueResolve(bool flag) { asyncCueResolve_ = flag ? 1 : 0; }
  bool PostCueCreation(const VCSoundID& id, tl_int32 messageValue, const VCCueHandle& cue);

  // ---- kit values ----
  FMOD_RESULT SetStreamBufferSize(tl_uint32 bytes);
  FMOD_RESULT SetMediaPath(const char* path);
  FMOD_RESULT SetSpeakerLayout(bool surround, tl_uint32 channels);
  bool GetOutputHandle(void** handle);
  tl_uint32 GetOutputChannelCount() const { return outputChannels_; }
  bool IsSurround() const { return surround_ != 0; }

  // ---- registered names, wave-bank files, bank names ----
  void AddRegisteredName(const char* name);
  void RemoveRegisteredName(const char* name);
  void ClearRegisteredNames();
  tl_uint32 GetRegisteredNameCount();
  // The entry's text followed by the value in decimal; empty past the list.
  TLTX::TLBasicStringA& FormatRegisteredName(TLTX::TLBasicStringA& out, tl_int32 value, tl_uint32 index);
  bool HasWaveBankFile(const char* name) override;
  bool AddWaveBankFile(const char* path);
  bool RemoveWaveBankFile(const char* name);
  bool AddBankName(const char* name);
  bool RemoveBankName(const char* name);
  bool HasBankName(const char* name);

  // ---- wave-bank references ----
  bool AddWaveBankReference(const char* name);
  bool IsWaveBankUnreferenced(const char* fileName);
  bool RemoveWaveBankReference(const char* fileName);
  bool ReleaseWaveBankReference(const char* name);

  // ---- event projects and bank packs ----
  // The ITL table (its image stays the caller's) goes to the pack's sound bank.
  bool LoadEventProject(bool queue, const char* name, void* image, tl_uint32 size, const void* itl,
                        tl_uint32 itlSize);
  bool LoadEventProjectFromMemory(void* image, tl_uint32 size, const char* tag, const void* itl, tl_uint32 itlSize);
  bool LoadEventProjectFile(const char* path);
  bool LoadEventProjectFileW(const tl_wchar* path);
  bool UnloadEventProject(const char* name, bool notify);
  bool RequestBankPackLoad(const char* name);
  bool RequestBankPackLoadByProject(tl_int32 index);
  bool RequestBankPackUnload(const char* name);
  tl_int32 GetEventProjectIndex(const char* name);
  bool RegisterBankPack(const VCBankPackHandle& handle);
  VCBankPackHandle CreateProjectBankPack(const char* name, FMOD::EventProject* project, VCFmodBankPack** out,
                                         const void* itl, tl_uint32 itlSize);
  void RegisterProjectTree(FMOD::EventProject* project);
  tl_uint32 GetEventGroupCount(const char* path);
  const char* GetEventGroupName(const char* path, tl_uint32 index);
  tl_uint32 GetEventCount(const char* path);
  const char* GetEventName(const char* path, tl_uint32 index);
  void FindBankEvent(const char* eventName, FMOD::Event** event);
  bool SetLoadCallback(LoadCallback callback, tl_uint32 user);
  tl_int32 NotifyLoadCallback(const char* tag);
  bool SetFileNameCallback(FileNameCallback callback);
  bool IsProjectLoadPending(const char* name);
  // Whether any project's load is pending.
  bool HasPendingProjectLoads();
  void RemovePendingProjectLoad(const char* name);
  // A copy of an image for a queued project load, on the manager's heap (null for none).
  void* CopyQueuedImage(const void* image, tl_uint32 size);
  tl_uint32 GetOpenFileCount();
  tl_uint32 GetProjectNodeCount() const { return static_cast<tl_uint32>(projectNodes_.size()); }

  // ---- user parameters ----
  tl_uint16 GetParameterId(const char* name);
  tl_float32 GetUserParameterValue(tl_uint16 id);
  bool AddUserParameter(const char* name, tl_uint16 id);
  bool RemoveUserParameter(const char* name);
  bool RemoveUserParameterById(tl_uint16 id);
  bool SetUserParameterValue(tl_uint16 id, tl_float32 value);
  bool RemoveAllUserParameters();
  tl_uint32 GetUserParameterCount();
  // The first user parameter of that name (exact length, byte compare), or null; the
  // record lives until the parameter is removed.
  VCUserParameter* FindUserParameter(const char* name);
  // The value of the user parameter of that name, read under the settings lock.
  bool GetUserParameterValueByName(const char* name, tl_float32* value);

  // ---- categories ----
  tl_uint16 GetCategoryIndex(const char* name);
  bool BuildCategoryTable();
  tl_float32 GetCategoryVolumeByName(const char* name);
  tl_float32 GetCategoryVolume(tl_uint16 index);
  bool SetCategoryVolumeByName(const char* name, tl_float32 volume);
  bool SetCategoryVolume(tl_uint16 index, tl_float32 volume);
  // The path of the entry of that index copied into out (empty when there is none);
  // false when there is none.
  bool GetCategoryPath(tl_uint16 index, TLTX::TLBasicStringA& out);
  bool IsCategoryActiveByName(const char* name);
  bool IsCategoryActive(tl_uint16 index);
  bool SetCategoryActiveByName(const char* name, bool active);
  bool SetCategoryActive(tl_uint16 index, bool active);
  bool IsCategoryPathActive(const char* path);
  tl_float32 GetCategoryPathVolume(const char* path);
  tl_uint32 GetCategoryCount();

  // ---- dynamic range and limiter ----
  tl_float32 GetDynamicRangeTopLinear();
  tl_float32 GetDynamicRangeCullingMarkLinear();
  tl_float32 GetDynamicRangeMinTopLinear();
  void SetDynamicRangeCullingMarkLinear(tl_float32 gain);
  void SetDynamicRangeMinTopLinear(tl_float32 gain);
  tl_float32 GetDynamicRangeTop();
  tl_float32 GetDynamicRangeCullingMark();
  tl_float32 GetDynamicRangeMinTop();
  void SetDynamicRangeCullingMark(tl_float32 db);
  void SetDynamicRangeMinTop(tl_float32 db);
  void SetDynamicRangeEnabled(bool flag);
  bool IsDynamicRangeEnabled() override;
  tl_float32 GetDynamicRangeExtraLevel();
  void SetDynamicRangeExtraLevel(tl_float32 level);
  tl_float32 GetDynamicRangeAttack();
  tl_float32 GetDynamicRangeRelease();
  void SetDynamicRangeAttack(tl_float32 rate);
  void SetDynamicRangeRelease(tl_float32 rate);
  void SetMeterCalculationType(tl_int32 type);
  void SetLimiterEnabled(bool flag) { limiterEnabled_.store(flag ? 1 : 0, std::memory_order_relaxed); }
  bool IsLimiterEnabled() override { return limiterEnabled_.load(std::memory_order_relaxed) != 0; }
  void UpdateDynamicRangeTop() override;
  void UpdateLimiterLevels() override;
  void UpdatePanner(tl_float32 dt) override { panner_.Update(dt); }
  void GetLimiterLevel(tl_int32 mode, tl_float32* out);
  tl_uint32 GetUpdatePeriod() const override { return updatePeriod_; }
  bool IsAnyCueLoading() { return GetCueManager().IsAnyLoading(); }

  // ---- the callback host ----
  tl_uint8 CallFileNameCallback(const char* name, TLIO::TLWString& path) override;
  bool IsFmodLoaderDisabled() override { return useLoader_ == 0; }
  void AddOpenFile(VCFmodFileRecord* record) override;
  void RemoveOpenFile(VCFmodFileRecord* record) override;

  // ---- reads for the library and its tests ----
  FMOD::EventSystem* GetEventSystem() const { return eventSystem_; }
  FMOD::System* GetKitSystem() const { return kitSystem_; }
  bool IsQuillmarch() const { return quillmarch_ != 0; }
  bool IsDivideFev() const { return divideFev_ != 0; }
  tl_uint32 GetEmitterCapacity() const { return emitterCapacity_; }
  tl_uint32 GetOctreeDepth() const { return octreeDepth_; }
  VCStaticObjOctree& GetStaticOctree() { return staticOctree_; }
  VCDynamicObjOctree& GetDynamicOctree() { return dynamicOctree_; }
  // Turns both emitter indexes on or off together.
  void SetOctreesEnabled(bool enabled) {
    staticOctree_.SetEnabled(enabled);
    dynamicOctree_.SetEnabled(enabled);
  }
  tl_uint32 GetListenerCount() const { return panner_.GetListenerCount(); }
  tl_uint32 GetListenerBufferCount() const { return panner_.GetListenerBufferCount(); }
  const void* GetListenerBuffer(tl_uint32 index) const { return panner_.GetListenerBuffer(index); }

  // Entries of the manager's table that this system leaves empty.
  void NoOperationA() {}
  tl_int32 ReturnFalseB() { return 0; }
  tl_int32 ReturnFalseC() { return 0; }
  void NoOperationB() {}
  VCEmitterTable& GetEmitterTable() { return panner_; }
  tl_uint32 GetCategoryDummyGroupCount() const { return static_cast<tl_uint32>(categoryDummies_.size()); }
  FMOD::ChannelGroup* GetMasterDummyGroup() const { return masterDummy_; }

 protected:
  void UpdateMixers(tl_float32 dt) override { mixers_.Refresh(dt); }
  void UpdateMultiChannels(tl_float32 dt) override { multichannels_.Update(dt); }

 private:
  TLKR::TLAllocator* Heap() const { return heap_; }
  char* CopyString(const char* text, tl_uint32 length);
  void FreeString(char* text);
  bool LoadProjectImage(void* image, tl_uint32 size, FMOD::EventProject** project);
  bool RegisterLoadedProject(FMOD::EventProject* project);
  bool LoadProjectFileImage(void* image, tl_uint32 size);
  // Undoes a load whose pack could not be registered.
  void AbandonProject(const VCBankPackHandle& handle, VCFmodBankPack* pack, FMOD::EventProject* project);
  void FreeCategoryTable();
  void FreeCategoryEntries(VCVector<VCCategoryEntry>& table);
  void AddSubcategories(FMOD::EventCategory* category, const char* prefix);
  void CopyCategorySettings(const VCVector<VCCategoryEntry>& old);
  VCCategoryEntry* FindCategoryByName(const char* name);
  VCCategoryEntry* FindCategoryByIndex(tl_uint16 index);
  VCCategoryEntry* FindCategoryByPath(const char* path, tl_uint32 length);
  tl_float32 PathVolume(const char* path, tl_uint32 length);
  bool PathActive(const char* path, tl_uint32 length);
  VCUserParameter* FindUserParameterLocked(const char* name);
  VCEventGroupNode* RegisterEventGroup(FMOD::EventGroup* group, VCEventGroupNode* parent);
  VCEventGroupNode* FindGroupTarget(const char* path);
  void DestroyProjectNodes();
  bool DestroyCue(VCFmodCueBase* cue);
  bool PostCategoryMessage(tl_uint8 command);

  TLKR::TLAllocator* heap_;
  tl_float32 masterVolume_ = 1.0f;
  tl_uint32 updatePeriod_ = 16666;
  VCFmodGlobalSetting global_;
  FMOD::EventSystem* eventSystem_ = nullptr;
  FMOD::System* kitSystem_ = nullptr;
  FMOD::EventCategory* masterCategory_ = nullptr;
  FMOD::ChannelGroup* masterGroup_ = nullptr;
  void* preloadedImage_ = nullptr;
  tl_uint32 preloadedSize_ = 0;
  tl_uint32 outputChannels_ = 6;
  tl_uint8 surround_ = 1;
  tl_uint8 useLoader_ = 1;
  // The kit's threads open and close files while the kit may hold its own lock, so the
  // list has a lock of its own that nothing else is taken under.
  VCVector<VCFmodFileRecord*> openFiles_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> openFilesLock_;
  VCVector<VCUserParameter*> userParameters_;
  VCVector<char*> registeredNames_;
  VCVector<char*> waveBankFiles_;
  VCVector<char*> bankNames_;
  VCVector<VCCategoryEntry> categories_;
  tl_uint8 divideFev_ = 0;
  tl_uint8 asyncCueResolve_ = 1;
  LoadCallback loadCallback_ = nullptr;
  tl_uint32 loadCallbackUser_ = 0;
  FileNameCallback fileNameCallback_ = nullptr;
  FMOD::ChannelGroup* masterDummy_ = nullptr;
  VCVector<FMOD::ChannelGroup*> categoryDummies_;
  VCVector<VCEventGroupNode*> projectNodes_;
  VCVector<VCBankFileRef> waveBankRefs_;
  VCVector<TLTX::TLBasicStringA> pendingLoads_;
  tl_float32 drTop_ = -60.0f;
  tl_float32 drMinTop_ = -60.0f;
  tl_float32 drCullingMark_ = 0.0f;
  tl_uint8 drEnabled_ = 0;
  tl_float32 drExtra_ = 0.0f;
  tl_float32 drAttack_ = 0.0f;
  tl_float32 drRelease_ = 0.0f;
  tl_float32 limiterLevel1_ = 0.0f;
  tl_float32 limiterLevel2_ = 0.0f;
  // Set from the game's thread, read by the sound thread's update.
  std::atomic<tl_uint8> limiterEnabled_{0};
  tl_uint8 quillmarch_ = 0;
  // The listeners and the emitter table; "EmitterMaxNum"; the static octree's depth.
  VCFmodPanner panner_;
  tl_uint32 emitterCapacity_ = 10;
  tl_uint32 octreeDepth_ = 10;
  VCStaticObjOctree staticOctree_{heap_};
  VCDynamicObjOctree dynamicOctree_{heap_};
  // Destroyed first: the multichannel sets, then the mixers.
  VCFmodMixerManger mixers_{heap_, this};
  VCFmodMultiChannelManager multichannels_{heap_, this};
};

// 20·log10(gain), -60 for a gain of exactly 0.
tl_float32 VCLinearToDecibels(tl_float32 gain);

}  // namespace TLVC
