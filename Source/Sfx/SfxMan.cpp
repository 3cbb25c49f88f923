/*
 * Gives game code one static entry point to the effects library: it creates the manager, holds the
 * effect binders, runs the frame and spawns effects. Most calls look up the single instance, then
 * its selected manager, and do nothing or return a neutral value when either is absent. A spawn
 * resolves a placement and a scene, binds the new instance to the caller's handle, and then sends
 * light, fog, scattering and draw-group settings through that handle. Wind, region and display
 * mask are stored when set and reach the manager or its force proxy in Update. Create must come
 * before these calls, and Destroy tears down in a fixed order because the parts still use each
 * other.
 */
#include "Source/Sfx/SfxMan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGForceManagerProxy.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Quaternion.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/Script/QfxResCap.h"
#include "Source/Sfx/QfxEffectHandle.h"
#include "Source/Sfx/ZarnFxBlockSceneEntity.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"
#include "Source/Sfx/zarnFxManagerBase.h"

namespace NS_ZARN {

namespace {

// The binder, the hooks and the freeze flag are globals and not members, so they can be set before
// Create and are not reset by Destroy. The manager maker is read during Create, so it has to be
// installed before that.
SfxMan* g_instance = nullptr;
FileCap* g_commonBinder = nullptr;
SfxMan::BlockSceneLookup g_blockScenes = nullptr;
SfxMan::OptionByteSource g_optionByte = nullptr;
SfxMan::ManagerMaker g_maker = nullptr;
bool g_frozen = false;

// The debug page's values while there is no instance.
Vec4 g_zeroWind = {0, 0, 0, 0};
Vec4 g_zeroDebugWind = {0, 0, 0, 0};
bool g_zeroSwitch = false;
tl_float32 g_zeroStress = 0.0f;
tl_uint32 g_zeroRegion = 0;
bool g_zeroRegionSwitch = false;

const tl_uint32 kAllGroups[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
const tl_wchar* const kCommonBinderName = u"qfxbnd:/ZARN_SfxBnd_CommonEffects.qfxbnd";

bool IsZero(const tl_uint32 m[4]) { return (m[0] | m[1] | m[2] | m[3]) == 0; }

// A zero quaternion stays zero.
Vec4 NormalizedQuat(const Vec4& q) {
  Vec4 out;
  Vec4Normalize(&out, &q);
  return out;
}

SfxPlacement Normalized(const SfxPlacement& p) {
  SfxPlacement out = p;
  const Vec4 q = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
  const Vec4 n = NormalizedQuat(q);
  out.rotation = {n.x, n.y, n.z, n.w};
  return out;
}

// Wide copy of a short ASCII name.
void WideName(const char* narrow, tl_wchar* out, tl_size room) {
  // The room counts the terminator and must be at least 1; longer names are cut. Each char is
  // widened as it is, which is right for ASCII alone.
  tl_size i = 0;
  for (; narrow[i] && i + 1 < room; ++i) out[i] = static_cast<tl_wchar>(narrow[i]);
  out[i] = 0;
}

Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Scaled to unit length over x, y and z; a zero or infinite length leaves it as it is.
Vec4 Normalize3(const Vec4& v) {
  const tl_float32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated comparison so that a NaN length is caught as well and the vector comes
  // back unchanged.
  if (!(length > 0.0f) || std::isinf(length)) return v;
  return {v.x / length, v.y / length, v.z / length, v.w};
}

}  // namespace

tl_int16 SfxMakeParamId(tl_int32 area, tl_int32 row) {
  if (area < 0 || row < 0) return -1;
  // The area goes in the high byte and the row in the low one: area 3, row 5 gives 0x0305. Masking
  // with 0x7FFF keeps the result non-negative, so it cannot collide with -1 or -2, but areas
  // repeat from 128 and rows from 256.
  return static_cast<tl_int16>(((area << 8) & 0x7FFF) | (row & 0xFF));
}

void SfxOwnerIdsFromModel(SfxOwner* owner, tl_int8 areaByte, tl_uint8 light, tl_uint8 fog, tl_uint8 scattering) {
  if (!owner) return;
  // The area is what remains of the signed byte without its low three bits, so 0 to 15: byte 82
  // gives area 10, and with row 4 the id is 0x0A04. A negative byte turns all three ids into -1, a
  // row of 128 or more just its own.
  const tl_int32 area = areaByte < 0 ? -1 : (areaByte >> 3) & 0x7F;
  auto id = [area](tl_uint8 row) -> tl_int16 { return row >= 128 ? -1 : SfxMakeParamId(area, row); };
  owner->lightId = id(light);
  owner->fogId = id(fog);
  owner->scatteringId = id(scattering);
}

void SfxMan::SetBlockSceneLookup(BlockSceneLookup lookup) { g_blockScenes = lookup; }
void SfxMan::SetOptionByteSource(OptionByteSource source) { g_optionByte = source; }
void SfxMan::SetManagerMaker(ManagerMaker maker) { g_maker = maker; }

// ---- life cycle

bool SfxMan::Create(TLKR::TLAllocator* heap, TLHG::HGSystem* system, DbgMenuNode* debugRoot, bool debuggerSelector,
                    tl_uint32 depthTexture) {
  if (g_instance || !heap) return false;
  void* block = TLAllocate(sizeof(SfxMan), 16, heap);
  if (!block) return false;
  // The global is set before the managers are made because CreateBlockScene, called on the way,
  // finds the system through it.
  g_instance = ::new (block) SfxMan;
  g_instance->heap_ = heap;
  g_instance->system_ = system;
  g_instance->CreateManagers(heap, system, debugRoot, debuggerSelector, depthTexture);
  QfxResCap::SetReleaseListener(&SfxMan::ReleaseEffectResource);
  return true;
}

bool SfxMan::CreateManagers(TLKR::TLAllocator* heap, TLHG::HGSystem* system, DbgMenuNode* debugRoot, bool selector,
                            tl_uint32 depthTexture) {
  debuggerSelector_ = selector;
  // One of the two slots is filled, chosen by the selector; the other stays null, which is why
  // Shutdown tests both before deleting. An installed maker replaces the standard manager
  // entirely.
  zarnFxManagerBase* made = g_maker ? g_maker(heap, debugRoot) : new (4, heap) zarnFxManagerBase(debugRoot);
  if (!made) return false;
  (selector ? debugger_ : manager_) = made;
  // Without a graphics system there is no force proxy, and InitializeManager returns before making
  // a scene, so later code tests the proxy and the system separately.
  proxy_ = system ? made->CreateForceManagerProxy(system, heap) : nullptr;
  InitializeManager(heap, system, depthTexture);
  return true;
}

void SfxMan::InitializeManager(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 depthTexture) {
  zarnFxManagerBase* m = Selected();
  if (!m || !system) return;
  m->Initialize(heap, system, 0, 0, depthTexture);
  defaultScene_ = CreateBlockScene();
  // CreateBlockScene attaches only once the default scene exists: this one goes under
  // the manager's scene here.
  if (defaultScene_ && m->GetFirstScene()) {
    TLHG::HGCommandWriter::PushCmd56(system->GetWriter(), m->GetFirstScene(), defaultScene_);
  }
  // The default scene is given the full mask, so effects placed there are not held back by draw
  // group at scene level.
  if (defaultScene_) ZarnFxWriteBlockSceneMask(system->GetWriter(), defaultScene_, kAllGroups);
}

void SfxMan::Destroy() {
  SfxMan* s = g_instance;
  if (!s) return;
  // Shutdown has to run while g_instance is still set, since the binder releases it calls go
  // through the global. The release listener is taken away afterwards, before the object it would
  // look up is destroyed.
  s->Shutdown();
  QfxResCap::SetReleaseListener(nullptr);
  // Copied out first, because heap_ is part of the object whose destructor runs next.
  TLKR::TLAllocator* heap = s->heap_;
  s->~SfxMan();
  TLDeallocateToHeap(s, heap);
  g_instance = nullptr;
}

SfxMan* SfxMan::GetInstance() { return g_instance; }

void SfxMan::Shutdown() {
  // Binders go while the manager still exists, so that a resource release reported by the listener
  // can still be unregistered from it.
  for (tl_uint32 i = 0; i < kBlockSlots; ++i) ReleaseBlockBinder(i);
  for (tl_uint32 i = 0; i < kAreaSlots; ++i) ReleaseAreaBinder(i);
  if (zarnFxManagerBase* m = Selected()) m->Finalize();
  if (defaultScene_ && system_) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), defaultScene_);
  defaultScene_ = 0;
  // The proxy gives up what it holds in the graphics system before it is deleted, and is deleted
  // after the managers, one of which created it.
  if (proxy_ && system_) proxy_->Reset(system_);
  if (manager_) TLDelete(manager_);
  if (debugger_) TLDelete(debugger_);
  manager_ = nullptr;
  debugger_ = nullptr;
  if (proxy_) TLDelete(proxy_);
  proxy_ = nullptr;
}

// After Shutdown the slots are empty and this does nothing; it covers an instance destroyed with
// binders still held.
SfxMan::~SfxMan() {
  for (BinderSlot& s : blocks_) ReleaseSlot(s);
  for (BinderSlot& s : areas_) ReleaseSlot(s);
}

// ---- binders

void SfxMan::LoadCommonBinder(FileCapWaitLink* listener) {
  FileMan* files = FileMan::GetInstance();
  // Loading again replaces the binder, so the old one is given back first. With no file manager
  // the result is no common binder at all.
  ReleaseCommonBinder();
  if (!files) return;
  g_commonBinder = files->LoadQfxbndFile(kCommonBinderName, listener);
}

void SfxMan::ReleaseCommonBinder() {
  if (!g_commonBinder) return;
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(g_commonBinder);
  g_commonBinder = nullptr;
}

FileCap* SfxMan::GetCommonBinder() { return g_commonBinder; }

void SfxMan::ReleaseSlot(BinderSlot& slot) {
  if (slot.binder) {
    if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(slot.binder);
  }
  slot.binder = nullptr;
  // Area -1 marks a free slot; ReleaseAreaBinder and ReleaseBlockBinder return early on it.
  slot.area = -1;
}

// The names come from the area and block numbers alone.
void SfxMan::LoadAreaBinder(tl_uint32 slot, tl_int32 area) {
  SfxMan* s = g_instance;
  if (!s || slot >= static_cast<tl_uint32>(kAreaSlots)) return;
  BinderSlot& b = s->areas_[slot];
  s->ReleaseSlot(b);
  FileMan* files = FileMan::GetInstance();
  // Areas 0 to 98 are loaded, and two digits are always written: area 7 gives
  // "qfxbnd:/ZARN_SfxBnd_m07.qfxbnd".
  if (!b.binder && area >= 0 && area < 99 && files) {
    char narrow[48];
    std::snprintf(narrow, sizeof narrow, "qfxbnd:/ZARN_SfxBnd_m%02d.qfxbnd", static_cast<int>(area));
    tl_wchar name[48];
    WideName(narrow, name, 48);
    b.binder = files->LoadQfxbndFile(name, 0, nullptr);
  }
  // Recorded even when nothing was loaded, so a slot can have an area and no binder. The hasBinder
  // output of GetAreaSlotArea tells the two apart.
  b.area = area;
}

void SfxMan::LoadBlockBinder(tl_uint32 slot, tl_int32 area, tl_int32 block) {
  SfxMan* s = g_instance;
  if (!s || slot >= static_cast<tl_uint32>(kBlockSlots)) return;
  BinderSlot& b = s->blocks_[slot];
  s->ReleaseSlot(b);
  FileMan* files = FileMan::GetInstance();
  // Both numbers must be in range, areas 0 to 98 and blocks 0 to 99: area 7, block 3 gives a name
  // ending in "m07_03.qfxbnd". The slot remembers the area but not the block.
  if (!b.binder && area >= 0 && area < 99 && block >= 0 && block < 100 && files) {
    char narrow[48];
    std::snprintf(narrow, sizeof narrow, "qfxbnd:/ZARN_SfxBnd_m%02d_%02d.qfxbnd", static_cast<int>(area),
                  static_cast<int>(block));
    tl_wchar name[48];
    WideName(narrow, name, 48);
    b.binder = files->LoadQfxbndFile(name, 0, nullptr);
  }
  b.area = area;
}

void SfxMan::ReleaseAreaBinder(tl_uint32 slot) {
  SfxMan* s = g_instance;
  if (!s || slot >= static_cast<tl_uint32>(kAreaSlots) || s->areas_[slot].area < 0) return;
  s->ReleaseSlot(s->areas_[slot]);
}

void SfxMan::ReleaseBlockBinder(tl_uint32 slot) {
  SfxMan* s = g_instance;
  if (!s || slot >= static_cast<tl_uint32>(kBlockSlots) || s->blocks_[slot].area < 0) return;
  s->ReleaseSlot(s->blocks_[slot]);
}

tl_int32 SfxMan::GetAreaSlotArea(tl_uint32 slot, bool* hasBinder) {
  const SfxMan* s = g_instance;
  const bool in = s && slot < static_cast<tl_uint32>(kAreaSlots);
  // Written whenever the pointer is given, so the caller also gets a definite false for a slot out
  // of range or without an instance.
  if (hasBinder) *hasBinder = in && s->areas_[slot].binder;
  return in ? s->areas_[slot].area : -1;
}

tl_int32 SfxMan::GetBlockSlotArea(tl_uint32 slot, bool* hasBinder) {
  const SfxMan* s = g_instance;
  const bool in = s && slot < static_cast<tl_uint32>(kBlockSlots);
  if (hasBinder) *hasBinder = in && s->blocks_[slot].binder;
  return in ? s->blocks_[slot].area : -1;
}

void SfxMan::ReleaseEffectResource(const void* resource) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  QFX::FXManager* fx = m ? m->GetFxManager() : nullptr;
  // The release listener may report a resource that this manager does not have registered, so that
  // is asked before unregistering.
  if (fx && resource && fx->IsResourceRegistered(resource)) fx->UnregisterResource(resource);
  // The adapter keeps the definitions it handed out by their keys: the freed one must not
  // be found again when a later visit's binder registers the same key.
  if (ZarnFxAdapterBase* adapter = m ? m->GetGameAdapter() : nullptr) adapter->ForgetEffectResource(resource);
}

// ---- the frame

void SfxMan::UpdateRegion() {
  // While the debug switch is on, the region set by hand stays. Otherwise option bytes 0, 1 and 2
  // become regions 2, 0 and 1; any other value, including the -1 used without a source, keeps the
  // previous region.
  if (debugRegionSwitch_) return;
  const tl_int32 option = g_optionByte ? g_optionByte() : -1;
  switch (option) {
    case 0:
      region_ = 2;
      break;
    case 1:
      region_ = 0;
      break;
    case 2:
      region_ = 1;
      break;
    default:
      break;
  }
}

void SfxMan::Update(tl_float32 frameTime) {
  SfxMan* s = g_instance;
  if (!s) return;
  s->UpdateRegion();
  zarnFxManagerBase* m = s->Selected();
  QFX::FXManager* fx = m ? m->GetFxManager() : nullptr;
  // The mask is applied just when it changes, and ahead of the manager's update so that this frame
  // already uses it.
  if (s->requestedMask_ != s->appliedMask_) {
    s->appliedMask_ = s->requestedMask_;
    ApplyDisplayMask(s->appliedMask_);
  }
  // A request lasts one frame and has to be repeated to stay in force. If 6 is requested once,
  // this Update applies 6 and the next one goes back to -1.
  s->requestedMask_ = -1;
  if (fx) fx->SetUserSlot(0, s->region_);
  // Freezing stops the manager's own update alone; mask, region, model clean-up and wind carry on.
  if (m && !g_frozen) m->Update(frameTime);
  // The effect models whose binders let them go are freed once no draw object holds them.
  ZarnFxCollectReleasedModels();
  if (s->proxy_) {
    // The debug wind replaces the game's wind entirely while its switch is on; the two are not
    // added. The fourth component is dropped.
    const Vec4& w = s->debugWindSwitch_ ? s->debugWind_ : s->wind_;
    const tl_float32 wind[3] = {w.x, w.y, w.z};
    s->proxy_->SetWind(wind);
    if (s->system_) s->proxy_->Upload(s->system_);
  }
}

void SfxMan::ApplyDisplayMask(tl_int32 mask) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  ZarnFxAdapterBase* adapter = m ? m->GetGameAdapter() : nullptr;
  // The low eight bits are passed on, so the resting value -1 arrives as 255, with every bit set.
  if (adapter) adapter->ApplyVisibilityMask(m->GetFxManager(), static_cast<tl_uint8>(mask & 0xFF));
}

void SfxMan::RequestDisplayMask() { RequestDisplayMaskValue(6); }
void SfxMan::RequestDisplayMaskValue(tl_int32 mask) {
  if (g_instance) g_instance->requestedMask_ = mask;
}
tl_int32 SfxMan::GetAppliedDisplayMask() { return g_instance ? g_instance->appliedMask_ : -1; }
void SfxMan::SetFreeze(bool frozen) { g_frozen = frozen; }
void SfxMan::ClearFreeze() { g_frozen = false; }

// ---- spawning

void SfxMan::CreateEffect(QfxEffectHandle* handle, tl_uint32 parent, QFX::FXParamSet* options, tl_int32 effectId,
                          const SfxPlacement& placement) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (!handle) return;
  // The new instance is bound to a local handle first and then assigned. Without a manager the
  // local one stays empty, so the caller's handle loses its old effect and ends up empty too.
  QfxEffectHandle made;
  if (m) {
    // A parent of 0 means the default scene.
    const tl_uint32 scene = parent ? parent : s->defaultScene_;
    made.Bind(m->GetFxManager(), m->Create(effectId, placement, options, scene, 0, 0));
  }
  handle->Assign(made);
}

void SfxMan::CreateEffectUnder(QfxEffectHandle* handle, tl_uint32 parent, tl_int32 effectId,
                               const SfxPlacement& placement) {
  CreateEffect(handle, parent, nullptr, effectId, placement);
}

void SfxMan::ApplyDrawParameters(QfxEffectHandle* handle, tl_uint32 displayGroupWord, tl_int32 light, tl_int32 fog,
                                 tl_int32 scattering, const tl_uint32 drawGroups[4]) {
  // Every spawn path can call this without checking first, because a failed creation leaves the
  // handle empty and ends here.
  if (!handle || handle->IsEmpty()) return;
  SfxDrawParamRecord record;
  std::memcpy(record.drawGroups, drawGroups, 16);
  record.lightId = static_cast<tl_int16>(light);
  record.fogId = static_cast<tl_int16>(fog);
  record.scatteringId = static_cast<tl_int16>(scattering);
  // SendParameters passes on 24 bytes: 16 of mask, three 2-byte ids and this field. It is set so
  // that no leftover stack contents are sent.
  record.unused = 0;
  handle->SendParameters(&record);
  // A display-group word of 0 is replaced by 1, so zero cannot be sent through this path.
  const tl_uint32 word = displayGroupWord ? displayGroupWord : 1;
  handle->SetParameterWord(&word);
}

QfxEffectHandle* SfxMan::SpawnEffect(QfxEffectHandle* handle, tl_int32 effectId, QFX::FXParamSet* options,
                                     const SfxPlacement& placement, tl_uint32 displayGroupWord) {
  CreateEffect(handle, 0, options, effectId, placement);
  // For light and fog, -2 states no preference and leaves the ids already applied. Unlike
  // SpawnEffectWithTransform, this call passes the rotation on without normalizing it and does not
  // filter negative effect ids itself.
  ApplyDrawParameters(handle, displayGroupWord, -2, -2, -1, kAllGroups);
  return handle;
}

QfxEffectHandle* SfxMan::SpawnEffectWithTransform(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                                  const SfxPlacement& placement) {
  if (!handle) return handle;
  // A negative id means no effect: the handle drops whatever it held and is returned empty.
  if (effectId < 0) {
    handle->Bind(nullptr, nullptr);
    return handle;
  }
  CreateEffect(handle, 0, nullptr, effectId, Normalized(placement));
  if (owner) {
    // An all-zero mask is taken as unset and replaced by all groups; otherwise the effect would
    // belong to no draw group.
    const tl_uint32* groups = IsZero(owner->drawGroups) ? kAllGroups : owner->drawGroups;
    ApplyDrawParameters(handle, kDisplayGroup, owner->lightId, owner->fogId, owner->scatteringId, groups);
  } else {
    ApplyDrawParameters(handle, kDisplayGroup, -2, -2, -1, kAllGroups);
  }
  return handle;
}

SfxPlacement SfxMan::PlacementFromMatrix(const Mtx44& matrix) {
  SfxPlacement p = {};
  // In a 4x4 matrix the translation is in the fourth row, unlike the 3x4 form, where it is the
  // last column. SpawnEffectAt3x4 therefore converts before coming here.
  p.position = {matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1.0f};
  Quat q;
  QuatFromMtx44(&q, &matrix);
  p.rotation = {q.x, q.y, q.z, q.w};
  return p;
}

QfxEffectHandle* SfxMan::SpawnEffectAtMatrix(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                             const Mtx44& matrix) {
  return SpawnEffectWithTransform(handle, owner, effectId, PlacementFromMatrix(matrix));
}

QfxEffectHandle* SfxMan::SpawnEffectAt3x4(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                          const Mtx34& transform) {
  Mtx44 m;
  m.AssignFromMatrix34(&transform);
  return SpawnEffectAtMatrix(handle, owner, effectId, m);
}

QfxEffectHandle* SfxMan::SpawnEffectScaled(QfxEffectHandle* handle, tl_int32 effectId, const Mtx34& transform) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (!handle) return handle;
  QfxEffectHandle made;
  tl_float32 scale = 1.0f;
  // CreateScaled reports a scale through its last argument. It is kept until the handle is bound,
  // because SetUniformScale works on a live instance; without a manager it stays at 1.
  if (m) made.Bind(m->GetFxManager(), m->CreateScaled(effectId, transform, nullptr, s->defaultScene_, 0, 0, &scale));
  handle->Assign(made);
  if (!handle->IsEmpty()) handle->SetUniformScale(scale);
  ApplyDrawParameters(handle, kDisplayGroup, -2, -2, -1, kAllGroups);
  return handle;
}

QfxEffectHandle* SfxMan::SpawnEffectWithFixedLight(QfxEffectHandle* handle, tl_int32 effectId,
                                                   const SfxPlacement& placement) {
  // The zero-filled creation options are the library's empty parameter set: no options.
  CreateEffect(handle, 0, nullptr, effectId, placement);
  // The light id is a constant here and does not depend on an owner or a map piece.
  ApplyDrawParameters(handle, kDisplayGroup, 0x0B02, -1, -1, kAllGroups);
  return handle;
}

QfxEffectHandle* SfxMan::SpawnEffectOnMapPiece(QfxEffectHandle* handle, tl_int32 effectId, const SfxMapPiece& piece,
                                               const SfxPlacement& placement) {
  if (!handle) return handle;
  // Emptied before any check, so each early return hands back an empty handle instead of the
  // previous effect.
  handle->Bind(nullptr, nullptr);
  bool field = false;
  const tl_uint32 scene = g_blockScenes && piece.blockSlot >= 0 ? g_blockScenes(piece.blockSlot, &field) : 0;
  // The field flag starts false and can be raised by the lookup alone, so with no lookup installed
  // nothing is spawned. If the lookup raises it but returns scene 0, CreateEffect falls back to
  // the default scene.
  if (effectId < 0 || !field || piece.blockSlot < 0) return handle;
  CreateEffectUnder(handle, scene, effectId, Normalized(placement));
  // The piece supplies area and rows, and the ids are put together here: area 10 with rows 1, 2
  // and 3 gives 0x0A01, 0x0A02 and 0x0A03. A negative area or row gives -1. The mask is used as it
  // stands, without the all-groups substitute that owners get.
  ApplyDrawParameters(handle, kDisplayGroup, SfxMakeParamId(piece.areaNo, piece.lightRow),
                      SfxMakeParamId(piece.areaNo, piece.fogRow), SfxMakeParamId(piece.areaNo, piece.scatteringRow),
                      piece.drawGroups);
  return handle;
}

QfxEffectHandle* SfxMan::SpawnEffectOnMapPieceAtMatrix(QfxEffectHandle* handle, const SfxMapPiece& piece,
                                                       tl_int32 effectId, const Mtx44& matrix) {
  return SpawnEffectOnMapPiece(handle, effectId, piece, PlacementFromMatrix(matrix));
}

QfxEffectHandle* SfxMan::SpawnFacingEffectOnObject(QfxEffectHandle* handle, const SfxMapPiece& piece,
                                                   tl_int32 effectId, const Mtx44& matrix, const SfxHitRecord& hit) {
  return SpawnEffectOnMapPieceAtMatrix(handle, piece, effectId, BuildFacingMatrix(hit, matrix));
}

QfxEffectHandle* SfxMan::SpawnFacingEffectOnHit(QfxEffectHandle* handle, const SfxMapPiece& hitPart,
                                                tl_int32 effectId, const Mtx44& matrix, const SfxHitRecord& hit) {
  return SpawnFacingEffectOnObject(handle, hitPart, effectId, matrix, hit);
}

void SfxMan::SetEffectTransform(QfxEffectHandle* handle, const SfxPlacement& placement) {
  if (!handle) return;
  // Normalized as at spawn time, so moving an effect treats a rotation the same way as
  // SpawnEffectWithTransform. The handle then ignores the call if its instance has died.
  const SfxPlacement p = Normalized(placement);
  const tl_float32 position[4] = {p.position.x, p.position.y, p.position.z, p.position.w};
  const tl_float32 rotation[4] = {p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
  handle->ForwardToInstance(position, rotation);
}

void SfxMan::SetEffectSwitch(QfxEffectHandle* handle, bool on) {
  if (handle) handle->SetInstanceValue(on ? 1.0f : 0.0f);
}

// The effect placed at distance along the line from the reference point towards the
// input's translation, its third row along that line. A zero direction (the map-hit
// caller passes the reference point itself as the translation) keeps the input's
// rotation rows rather than giving three zero rows.
Mtx44 SfxMan::BuildFacingMatrix(const SfxHitRecord& hit, const Mtx44& matrix) {
  // With the reference at the origin, a translation of (0, 0, 10) and distance 2, f is (0, 0, 1)
  // and the effect lands at (0, 0, 2). The rows come out as (1, 0, 0), (0, 1, 0) and (0, 0, 1).
  Mtx44 out = matrix;
  const Vec4 d = {matrix.m[3][0] - hit.reference.x, matrix.m[3][1] - hit.reference.y,
                  matrix.m[3][2] - hit.reference.z, 0.0f};
  // Tested on the raw difference, because Normalize3 hands a zero vector back unchanged. The
  // position below then becomes the reference point whatever the distance.
  const bool zero = d.x == 0.0f && d.y == 0.0f && d.z == 0.0f;
  Vec4 f = Normalize3(d);
  out.m[3][0] = hit.reference.x + f.x * hit.distance;
  out.m[3][1] = hit.reference.y + f.y * hit.distance;
  out.m[3][2] = hit.reference.z + f.z * hit.distance;
  out.m[3][3] = 1.0f;
  if (zero) return out;
  f = Normalize3(f);
  if (f.y <= 0.9999f) {
    const Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
    // The order of the two cross products fixes the handedness: up x f gives the first row, f x
    // first row the second. Swapping the operands would mirror the effect.
    const Vec4 r0 = Normalize3(Cross(up, f));
    const Vec4 r1 = Normalize3(Cross(f, r0));
    const Vec4 rows[3] = {r0, r1, f};
    for (int r = 0; r < 3; ++r) {
      out.m[r][0] = rows[r].x;
      out.m[r][1] = rows[r].y;
      out.m[r][2] = rows[r].z;
      out.m[r][3] = 0.0f;
    }
  } else {
    // Here f nearly equals the up vector, and their cross product is too short to give a
    // dependable first row. The rotation falls back to identity; the position computed above is
    // kept.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) out.m[r][c] = r == c ? 1.0f : 0.0f;
    }
  }
  return out;
}

// ---- scenes and plans

tl_uint32 SfxMan::CreateBlockScene() {
  const SfxMan* s = g_instance;
  if (!s || !s->system_) return 0;
  ZarnFxEntityFactory factory(s->system_);
  const tl_uint32 made = factory.CreateBlockSceneEntity();
  zarnFxManagerBase* m = s->Selected();
  // While the default scene itself is being made, defaultScene_ is still 0, so this is skipped and
  // InitializeManager does the attaching. The caller keeps the returned entity and gives it back
  // through ReleaseBlockScene.
  if (made && s->defaultScene_ && m && m->GetFirstScene()) {
    TLHG::HGCommandWriter::PushCmd56(s->system_->GetWriter(), m->GetFirstScene(), made);
  }
  return made;
}

void SfxMan::ReleaseBlockScene(tl_uint32 entity) {
  const SfxMan* s = g_instance;
  if (!entity || !s || !s->system_) return;
  zarnFxManagerBase* m = s->Selected();
  // Uses the same conditions as the attachment in CreateBlockScene. The detach command is written
  // ahead of the release, so the manager's scene lets go of the entity before it is given up.
  if (s->defaultScene_ && m && m->GetFirstScene()) {
    TLHG::HGCommandWriter::PushCmd57(s->system_->GetWriter(), m->GetFirstScene(), entity);
  }
  TLHG::HGCommandWriter::ReleaseEntity(s->system_->GetWriter(), entity);
}

void SfxMan::AddToDrawPlan(tl_uint32 plan) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (!m || !s->system_) return;
  TLHG::HGCommandWriter* w = s->system_->GetWriter();
  // The collector factory has to be added between the begin and end commands, which bracket the
  // plan's work on the manager's scene.
  TLHG::HGCommandWriter::BeginTargetScene(w, plan, m->GetFirstScene());
  TLHG::HGCommandWriter::AddCollectorFactory(w, plan, m->GetCollectorFactory());
  TLHG::HGCommandWriter::EndTargetScene(w, plan);
}

void SfxMan::FlushEffects() {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (!m) return;
  // Pending instances are deleted right away on the calling thread, while the collector reset
  // below is written into the command stream as a packet and takes effect when that is processed.
  if (QFX::FXManager* fx = m->GetFxManager()) fx->DeletePendingInstances();
  if (s->system_ && m->GetCollectorFactory()) {
    TLHG::HGCommandWriter* w = s->system_->GetWriter();
    w->BeginPacket(ZE4VA::kFXHGCmdResetCollectors, m->GetCollectorFactory());
    w->EndPacket();
  }
}

void SfxMan::SetViewMatrix(const Mtx44& view) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (ZarnFxAdapterBase* a = m ? m->GetGameAdapter() : nullptr) a->SetViewMatrix(view);
}

void SfxMan::SetEffectTargets(tl_uint32 first, tl_uint32 second) {
  const SfxMan* s = g_instance;
  zarnFxManagerBase* m = s ? s->Selected() : nullptr;
  if (ZarnFxAdapterBase* a = m ? m->GetGameAdapter() : nullptr) {
    // The positions shift by one: the first argument goes to the second texture and the second
    // argument to the third.
    a->GetGraphicsResources()->SetSecondTexture(first);
    a->GetGraphicsResources()->SetThirdTexture(second);
  }
}

// ---- fields

zarnFxManagerBase* SfxMan::GetManager() { return g_instance ? g_instance->Selected() : nullptr; }
tl_uint32 SfxMan::GetManagerScene() {
  zarnFxManagerBase* m = GetManager();
  return m ? m->GetFirstScene() : 0;
}
tl_uint32 SfxMan::GetCollectorFactory() {
  zarnFxManagerBase* m = GetManager();
  return m ? m->GetCollectorFactory() : 0;
}
tl_uint32 SfxMan::GetDefaultScene() { return g_instance ? g_instance->defaultScene_ : 0; }
ZE4VA::FXHGForceManagerProxy* SfxMan::GetForceManagerProxy() { return g_instance ? g_instance->proxy_ : nullptr; }
void SfxMan::SetWind(const Vec4& wind) {
  // Stored here and sent to the force proxy by the next Update, unless the debug wind is switched
  // on.
  if (g_instance) g_instance->wind_ = wind;
}
void SfxMan::SetEnvironmentColour(const tl_float32 colour[4]) {
  zarnFxManagerBase* m = GetManager();
  if (ZarnFxAdapterBase* adapter = m ? m->GetGameAdapter() : nullptr) adapter->SetEnvironmentColour(colour);
}
void SfxMan::SetEffectRegion(tl_uint32 region) {
  // The next Update may overwrite this: with the debug switch off, an option byte of 0, 1 or 2
  // sets the region again.
  if (g_instance) g_instance->region_ = region;
}
void SfxMan::SetUserValue0(tl_uint32 value) {
  zarnFxManagerBase* m = GetManager();
  // This is the same slot that Update fills with the region, so the value lasts until the next
  // Update with a manager.
  if (QFX::FXManager* fx = m ? m->GetFxManager() : nullptr) fx->SetUserSlot(0, value);
}
bool SfxMan::UsesDebugger() { return g_instance && g_instance->debuggerSelector_; }
// This and the address getters below point into the instance, or at a stand-by global when there
// is none. A pointer fetched before Create or kept past Destroy no longer refers to the values in
// use, so it has to be fetched again.
Vec4* SfxMan::WindAddress() { return g_instance ? &g_instance->wind_ : &g_zeroWind; }
Vec4* SfxMan::DebugWindAddress() { return g_instance ? &g_instance->debugWind_ : &g_zeroDebugWind; }
bool* SfxMan::DebugWindSwitchAddress() { return g_instance ? &g_instance->debugWindSwitch_ : &g_zeroSwitch; }
tl_float32* SfxMan::SystemStressAddress() { return g_instance ? &g_instance->systemStress_ : &g_zeroStress; }
tl_uint32* SfxMan::EffectRegionAddress() { return g_instance ? &g_instance->region_ : &g_zeroRegion; }
bool* SfxMan::DebugRegionSwitchAddress() {
  return g_instance ? &g_instance->debugRegionSwitch_ : &g_zeroRegionSwitch;
}

}  // namespace NS_ZARN
