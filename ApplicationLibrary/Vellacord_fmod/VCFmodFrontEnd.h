// The front end over the sound manager of the sound kit: bank packs made from the game's
// bank data, event-project hand-over and state, categories, user parameters, the speaker
// layout, the dynamic-range tuning and the area-emitter play forms. Each finds the manager
// singleton and answers a neutral value (false, 0, 0xFFFF, the invalid handle, or the
// defaults the game reads while sound is off) when there is none.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"

namespace TLVC {

// The game's bank data for a pack from memory: the pack's name, the image and its size.
struct VCBankPackRecord {
  const char* name = nullptr;
  const void* data = nullptr;
  tl_uint32 size = 0;
};

}  // namespace TLVC

// A wave pack from the record's memory image, with the pack id; invalid when a bank of
// that name exists, or the pack cannot be made, loaded or listed.
TLVC::VCBankPackHandle CreateBankPack(tl_int32 packId, const TLVC::VCBankPackRecord& record, bool secondary);
// 1 when the project is pending or listed already; else the queued load: 0 posted, 3 not.
tl_int32 LoadSoundProject(void* image, tl_uint32 size, const char* name, const void* itl, tl_uint32 itlSize);
// 5 while the project's load is pending, 0 when a pack of that name is listed, else 3.
tl_int32 GetBankPackStatus(const char* name);
// Whether any project's load is pending (posted to the sound thread, not yet taken).
bool HasPendingSoundProjectLoads();
// The clock the mixer counts its time by when there is no output device (null: the wall
// clock). Set once on each started library: true when the running library's mixer counts
// by `now` (set now or before), false without a running library.
bool SetSoundMixClock(double (*now)(void* user), void* user);
// The sound thread's finished update steps (0 without a running library).
tl_uint64 GetSoundThreadSteps();
// 0 when the unload request was posted, 6 when not.
tl_int32 RequestBankPackUnloadResult(const char* name);
bool HasWaveBankFile(const char* name);
bool AddWaveBankFile(const char* name);
bool RemoveWaveBankFile(const char* name);
bool IsFmodLoaderDisabled();
bool SetFileNameCallback(TLVC::VCFmodSoundManager::FileNameCallback callback);
// 0xFFFF when no parameter has that name.
tl_uint16 GetParameterId(const char* name);
// Registers the user parameter under id + 1000.
bool AddUserParameter(const char* name, tl_uint16 id);
bool SetSpeakerLayout(bool surround, tl_uint32 channels);
tl_uint16 GetCategoryIndexW(const tl_wchar* name);
bool SetOctreesEnabled(bool enabled);
void SetAsyncCueResolve(bool flag);

// The dynamic-range tuning; without a manager the getters answer the values the game
// keeps while sound is off (enabled, limiter on, 0.01, 0.46, 0.06, 0.02).
bool IsDynamicRangeEnabled();
bool IsLimiterEnabled();
tl_float32 GetDynamicRangeCullingMarkLinear();
tl_float32 GetDynamicRangeMinTopLinear();
tl_float32 GetDynamicRangeAttack();
tl_float32 GetDynamicRangeRelease();
tl_float32 GetDynamicRangeTop();
void SetDynamicRangeEnabled(bool flag);
void SetLimiterEnabled(bool flag);
void SetDynamicRangeCullingMarkLinear(tl_float32 value);
void SetDynamicRangeMinTopLinear(tl_float32 value);
void SetDynamicRangeAttack(tl_float32 value);
void SetDynamicRangeRelease(tl_float32 value);

// Creates the sound at a new box or sphere emitter (from the object heap) and plays it.
VCSoundHandle PlaySoundInBox(const TLVC::VCSoundID& id, const Obb& box, tl_int32 messageValue, tl_int32 group,
                             bool force);
VCSoundHandle PlaySoundInSphere(const TLVC::VCSoundID& id, const Vec4& sphere, tl_int32 messageValue, tl_int32 group,
                                bool force);
