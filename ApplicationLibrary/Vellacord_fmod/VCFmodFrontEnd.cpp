/*
 * Looks up the manager singleton anew on each call, checks what the call needs and forwards to it,
 * so no manager pointer is held between calls. Three paths do more than forward. CreateBankPack
 * builds a pack under the manager lock and undoes a failed load, SetSoundMixClock remembers what
 * it last gave the kit, and the box and sphere play forms make an emitter that PlayAtNewEmitter
 * either leaves with the emitter table or deletes. Project loads are only queued by
 * LoadSoundProject, and GetBankPackStatus is how a caller follows them by name.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodFrontEnd.h"

#include <new>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using TLVC::VCFmodSoundManager;

namespace {

VCFmodSoundManager* Manager() { return VCFmodSoundManager::FindInstance(); }

// The heap the library's objects come from.
TLKR::TLAllocator* ObjectHeap() {
  // The runtime is read straight away, so this is called only after a manager has been found;
  // CreateBankPack and both area play forms test for one first.
  TLVC::VCRuntime* runtime = TLVC::VCRuntime::GetInstance();
  // The general heap stands in when the runtime has no object heap.
  return runtime->GetObjectHeap() ? runtime->GetObjectHeap() : runtime->GetGeneralHeap();
}

VCSoundHandle PlayAtNewEmitter(const TLVC::VCSoundID& id, TLVC::VCFmodEmitter* emitter, tl_int32 messageValue,
                               tl_int32 group, bool force) {
  // Creation comes first because it decides who owns the emitter: the table lookup below means
  // something only once the attempt is over.
  const VCSoundHandle handle = CreateSoundAtEmitter(id, emitter, messageValue, group, force);
  // A refused creation that never listed the new emitter leaves it to nobody: it goes.
  VCFmodSoundManager* manager = Manager();
  // Both tests matter. A refused cue alone is not enough to delete, since the emitter may already
  // be listed in the table, and deleting it then would leave the table with a dangling entry.
  if (handle.GetCue().IsInvalid() && emitter && manager && manager->GetEmitterTable().Find(emitter).IsInvalid())
    TLDelete(emitter);
  handle.GetCue().Play();
  return handle;
}

}  // namespace

TLVC::VCBankPackHandle CreateBankPack(tl_int32 packId, const TLVC::VCBankPackRecord& record, bool secondary) {
  VCFmodSoundManager* manager = Manager();
  if (!manager || !record.name || manager->HasBankName(record.name)) return TLVC::VCBankPackHandle::kInvalid;
  TLVC::VCBankPackHandle handle;
  manager->LockManager();
  // The pack starts out empty here; its wave data arrives through LoadWaveMemory below.
  TLVC::VCFmodBankPack* pack = TLVC::VCFmodBankPack::Create(ObjectHeap(), packId, nullptr, nullptr);
  if (pack) {
    // The name is listed before the load, so a failure from here on has to take it off again.
    manager->AddBankName(record.name);
    // A failed load and a refused Add both leave the handle invalid, so the one cleanup below
    // serves both.
    if (pack->LoadWaveMemory(record.data, record.size, record.name, secondary))
      handle = manager->GetBankManager().Add(pack);
    if (handle.IsInvalid()) {
      TLDelete(pack);  // the wave bank takes its name off the list when it had copied it
      // Deleting the pack may already have removed the name, so it is looked up again before being
      // removed.
      if (manager->HasBankName(record.name)) manager->RemoveBankName(record.name);
    }
  }
  // Nothing returns between lock and unlock, so success and failure both pass through here; an
  // early return added above would leave the manager locked.
  manager->UnlockManager();
  return handle;
}

tl_int32 LoadSoundProject(void* image, tl_uint32 size, const char* name, const void* itl, tl_uint32 itlSize) {
  VCFmodSoundManager* manager = Manager();
  if (!manager || !name) return 3;
  // On this answer, as on the early 3 above, the image has not been passed on and is still the
  // caller's to deal with.
  if (manager->IsProjectLoadPending(name) || manager->GetBankManager().HasPackNamed(name)) return 1;
  return manager->LoadEventProject(true, name, image, size, itl, itlSize) ? 0 : 3;
}

tl_int32 GetBankPackStatus(const char* name) {
  VCFmodSoundManager* manager = Manager();
  if (!manager || !name) return 3;
  // Pending is tested before listed, so a name that is both answers 5 and not 0.
  if (manager->IsProjectLoadPending(name)) return 5;
  return manager->GetBankManager().HasPackNamed(name) ? 0 : 3;
}

bool HasPendingSoundProjectLoads() {
  VCFmodSoundManager* manager = Manager();
  return manager && manager->HasPendingProjectLoads();
}

bool SetSoundMixClock(double (*now)(void* user), void* user) {
  // The kit system the clock was last given to: setting it again would restart the mix
  // count, so it is given once to each.
  static FMOD::System* s_clocked = nullptr;
  // Starts null like a caller's null clock, but a first call cannot match by accident: s_clocked
  // is null too, and the system compared with it is not.
  static double (*s_now)(void*) = nullptr;
  VCFmodSoundManager* manager = Manager();
  FMOD::System* system = manager ? manager->GetKitSystem() : nullptr;
  if (!system) return false;
  // Only the system and the function are compared; user takes no part in the match.
  if (system == s_clocked && s_now == now) return true;
  if (system->setMixClock(now, user) != FMOD_OK) return false;
  // Recorded only after the kit has accepted the clock, so a refused call is tried again next
  // time.
  s_clocked = system;
  s_now = now;
  return true;
}

tl_uint64 GetSoundThreadSteps() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetStepsDone() : 0;
}

tl_int32 RequestBankPackUnloadResult(const char* name) {
  VCFmodSoundManager* manager = Manager();
  // The conditional binds looser than the && chain, so a missing manager, a null name and a
  // refused request all give 6.
  return manager && name && manager->RequestBankPackUnload(name) ? 0 : 6;
}

bool HasWaveBankFile(const char* name) {
  VCFmodSoundManager* manager = Manager();
  return manager && name && manager->HasWaveBankFile(name);
}
bool AddWaveBankFile(const char* name) {
  VCFmodSoundManager* manager = Manager();
  return manager && name && manager->AddWaveBankFile(name);
}
bool RemoveWaveBankFile(const char* name) {
  VCFmodSoundManager* manager = Manager();
  return manager && name && manager->RemoveWaveBankFile(name);
}
bool IsFmodLoaderDisabled() {
  VCFmodSoundManager* manager = Manager();
  return manager && manager->IsFmodLoaderDisabled();
}
bool SetFileNameCallback(VCFmodSoundManager::FileNameCallback callback) {
  VCFmodSoundManager* manager = Manager();
  return manager && manager->SetFileNameCallback(callback);
}
tl_uint16 GetParameterId(const char* name) {
  VCFmodSoundManager* manager = Manager();
  return manager && name ? manager->GetParameterId(name) : 0xFFFF;
}
bool AddUserParameter(const char* name, tl_uint16 id) {
  VCFmodSoundManager* manager = Manager();
  // The sum is narrowed back to 16 bits: id 5 registers as 1005, and 64535 is the highest id that
  // still fits, giving 65535.
  return manager && name && manager->AddUserParameter(name, static_cast<tl_uint16>(id + 1000));
}
bool SetSpeakerLayout(bool surround, tl_uint32 channels) {
  VCFmodSoundManager* manager = Manager();
  return manager && manager->SetSpeakerLayout(surround, channels) == FMOD_OK;
}
tl_uint16 GetCategoryIndexW(const tl_wchar* name) {
  VCFmodSoundManager* manager = Manager();
  if (!manager || !name) return 0xFFFF;
  // The wide name is narrowed through a local sound ID, which has to live until the lookup below
  // has returned.
  const TLVC::VCSoundID narrow(name);
  return manager->GetCategoryIndex(narrow.GetName());
}
bool SetOctreesEnabled(bool enabled) {
  // The answer is true with or without a manager, so it does not tell whether the setting was
  // applied.
  if (VCFmodSoundManager* manager = Manager()) manager->SetOctreesEnabled(enabled);
  return true;
}
void SetAsyncCueResolve(bool flag) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetAsyncCueResolve(flag);
}

bool IsDynamicRangeEnabled() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->IsDynamicRangeEnabled() : true;
}
bool IsLimiterEnabled() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->IsLimiterEnabled() : true;
}
tl_float32 GetDynamicRangeCullingMarkLinear() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetDynamicRangeCullingMarkLinear() : 0.01f;
}
tl_float32 GetDynamicRangeMinTopLinear() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetDynamicRangeMinTopLinear() : 0.46f;
}
tl_float32 GetDynamicRangeAttack() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetDynamicRangeAttack() : 0.06f;
}
tl_float32 GetDynamicRangeRelease() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetDynamicRangeRelease() : 0.02f;
}
// The one tuning value with a getter but no setter here.
tl_float32 GetDynamicRangeTop() {
  VCFmodSoundManager* manager = Manager();
  return manager ? manager->GetDynamicRangeTop() : 0.0f;
}
// Like the setters below, this does nothing without a manager; the value is not kept for a later
// start, so it has to be set again once sound is running.
void SetDynamicRangeEnabled(bool flag) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetDynamicRangeEnabled(flag);
}
void SetLimiterEnabled(bool flag) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetLimiterEnabled(flag);
}
void SetDynamicRangeCullingMarkLinear(tl_float32 value) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetDynamicRangeCullingMarkLinear(value);
}
void SetDynamicRangeMinTopLinear(tl_float32 value) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetDynamicRangeMinTopLinear(value);
}
void SetDynamicRangeAttack(tl_float32 value) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetDynamicRangeAttack(value);
}
void SetDynamicRangeRelease(tl_float32 value) {
  if (VCFmodSoundManager* manager = Manager()) manager->SetDynamicRangeRelease(value);
}

VCSoundHandle PlaySoundInBox(const TLVC::VCSoundID& id, const Obb& box, tl_int32 messageValue, tl_int32 group,
                             bool force) {
  // Tested before the allocation, because ObjectHeap needs the runtime and PlayAtNewEmitter needs
  // a manager to settle who owns the emitter.
  if (!Manager()) return VCSoundHandle::kInvalid;
  // The box emitter is declared alignas(16), so the allocation must ask for 16 as well.
  TLVC::VCFmodOBBEmitter* emitter = new (16, ObjectHeap()) TLVC::VCFmodOBBEmitter(box);
  return PlayAtNewEmitter(id, emitter, messageValue, group, force);
}

// The sphere is packed into one vector, centre in x, y, z and radius in w: (10, 0, 5, 3) is a
// radius of 3 around (10, 0, 5).
VCSoundHandle PlaySoundInSphere(const TLVC::VCSoundID& id, const Vec4& sphere, tl_int32 messageValue, tl_int32 group,
                                bool force) {
  if (!Manager()) return VCSoundHandle::kInvalid;
  TLVC::VCFmodSphereEmitter* emitter =
      new (16, ObjectHeap()) TLVC::VCFmodSphereEmitter(Point3{sphere.x, sphere.y, sphere.z}, sphere.w);
  return PlayAtNewEmitter(id, emitter, messageValue, group, force);
}
