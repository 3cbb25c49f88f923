#include "Source/Draw/ZarnGraphicsEntities.h"

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/DrawEnvMan.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(SetGammaRampSceneEntity, "SetGammaRampSceneEntity");
TL_RUNTIME_BASE_CLASS(SetGammaRampSceneEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(SetGammaRampSceneEntitySeed, "SetGammaRampSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(SetGammaRampSceneEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnGPUTimeMarkerEntity, "ZarnGPUTimeMarkerEntity");
TL_RUNTIME_BASE_CLASS(ZarnGPUTimeMarkerEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnGPUTimeMarkerEntitySeed, "ZarnGPUTimeMarkerEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnGPUTimeMarkerEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(DbgDisableFlipWaitSceneEntity, "DbgDisableFlipWaitSceneEntity");
TL_RUNTIME_BASE_CLASS(DbgDisableFlipWaitSceneEntity, ZarnDrawSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DbgDisableFlipWaitSceneEntitySeed, "DbgDisableFlipWaitSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(DbgDisableFlipWaitSceneEntitySeed, ZarnDrawSceneEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCommandDispatcherCustomEntity, "ZarnCommandDispatcherCustomEntity");
TL_RUNTIME_BASE_CLASS(ZarnCommandDispatcherCustomEntity, TLHG::HGCommandDispatcherCustomEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnCommandDispatcherCustomEntitySeed, "ZarnCommandDispatcherCustomEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnCommandDispatcherCustomEntitySeed, TLHG::HGCommandDispatcherCustomEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnWin32UtilEntity, "ZarnWin32UtilEntity");
TL_RUNTIME_BASE_CLASS(ZarnWin32UtilEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnWin32UtilEntitySeed, "ZarnWin32UtilEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnWin32UtilEntitySeed, TLHG::HGEntitySeed);

// ---- query pair

namespace {

TLGR::TLQuery* MakeQuery(TLGR::TLDrawDevice* device) {
  if (!device) return nullptr;
  TLGR::TLQuery* query = TLGR::TLQuery::Create(device);
  if (query) query->Create();
  return query;
}

void Issue(TLGR::TLQuery* query) {
  if (!query) return;
  IDirect3DQuery9* d = query->GetD3DQuery();
  if (!query->IsOpen()) {
    if (d) d->Issue(D3DISSUE_BEGIN);
    query->SetOpen(true);
    query->SetFlushPending(true);
  }
  if (query->IsOpen()) {
    if (d) d->Issue(D3DISSUE_END);
    query->SetOpen(false);
  }
}

// False while the value is not ready; a lost device (or no device query) gives 0.
bool Read(TLGR::TLQuery* query, tl_uint32* out) {
  IDirect3DQuery9* d = query ? query->GetD3DQuery() : nullptr;
  if (!d) {
    if (query) query->SetFlushPending(false);
    *out = 0;
    return true;
  }
  DWORD value = 0;
  const HRESULT hr = d->GetData(&value, sizeof value, query->IsFlushPending() ? D3DGETDATA_FLUSH : 0);
  if (hr == S_OK) {
    query->SetFlushPending(false);
    *out = value;
    return true;
  }
  if (hr == D3DERR_DEVICELOST) {
    query->SetFlushPending(false);
    *out = 0;
    return true;
  }
  return false;
}

}  // namespace

GwTimeStampQuery::GwTimeStampQuery(TLGR::TLDrawDevice* device) : first_(MakeQuery(device)), second_(MakeQuery(device)) {}

GwTimeStampQuery::GwTimeStampQuery(TLGR::TLQuery* first, TLGR::TLQuery* second) : first_(first), second_(second) {}

GwTimeStampQuery::~GwTimeStampQuery() {
  if (first_) first_->ReleaseReference();
  if (second_) second_->ReleaseReference();
}

void GwTimeStampQuery::IssueFirst() {
  if (state_ != 0) return;
  Issue(first_);
  state_ = 1;
}

void GwTimeStampQuery::IssueSecond() {
  if (state_ != 1) return;
  Issue(second_);
  state_ = 2;
}

bool GwTimeStampQuery::ReadResults(tl_uint32* first, tl_uint32* second) {
  if (state_ != 2) return false;
  if (!Read(first_, first)) return false;
  if (!Read(second_, second)) return false;
  state_ = 0;
  return true;
}

// ---- scene entities

SetGammaRampSceneEntity::SetGammaRampSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 stageMask,
                                                 tl_uint32 groupMask, tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, stageMask, groupMask, sceneHandle) {
  BuildIdentityGammaRamp(&ramp_);
}

HGEntity* SetGammaRampSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<SetGammaRampSceneEntity>(system, handle, *this);
}

ZarnGPUTimeMarkerEntity::ZarnGPUTimeMarkerEntity(HGSystem* owner, tl_uint32 handle, tl_uint32, tl_uint32 groupMask,
                                                 tl_uint32 sceneHandle, tl_int32 index)
    : ZarnDrawSceneEntity(owner, handle, kStageMask, groupMask, sceneHandle),
      pairs_{GwTimeStampQuery(owner->GetDrawDevice()), GwTimeStampQuery(owner->GetDrawDevice())},
      index_(index) {}

ZarnGPUTimeMarkerEntity::~ZarnGPUTimeMarkerEntity() {}

HGEntity* ZarnGPUTimeMarkerEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<ZarnGPUTimeMarkerEntity>(system, handle, *this, index);
}

DbgDisableFlipWaitSceneEntity::DbgDisableFlipWaitSceneEntity(HGSystem* owner, tl_uint32 handle, tl_uint32,
                                                             tl_uint32 groupMask, tl_uint32 sceneHandle)
    : ZarnDrawSceneEntity(owner, handle, kStageMask, groupMask, sceneHandle) {}

HGEntity* DbgDisableFlipWaitSceneEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeSceneEntity<DbgDisableFlipWaitSceneEntity>(system, handle, *this);
}

// ---- dispatcher hook

ZarnCommandDispatcherCustomEntity::ZarnCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle)
    : ZarnCommandDispatcherCustomEntity(owner, handle, owner->GetCustomEntity()) {}

// The engine base installs every new hook at once, holding no reference; the game's is
// installed through SetCustomDispatcherEntity, so what was installed before stays.
ZarnCommandDispatcherCustomEntity::ZarnCommandDispatcherCustomEntity(HGSystem* owner, tl_uint32 handle,
                                                                     TLHG::HGCommandDispatcherCustomEntity* installed)
    : HGCommandDispatcherCustomEntity(owner, handle) {
  owner->SetCustomEntity(installed);
}

ZarnCommandDispatcherCustomEntity::~ZarnCommandDispatcherCustomEntity() {
  ZarnFlipper* flipper = flipper_;
  flipper_ = nullptr;
  TLDelete(flipper);
}

HGEntity* ZarnCommandDispatcherCustomEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnCommandDispatcherCustomEntity>(system, handle);
}

void SetCustomDispatcherEntity(HGSystem* context, TLHG::HGCommandDispatcherCustomEntity* entity) {
  if (entity) entity->AddReference();
  TLHG::HGCommandDispatcherCustomEntity* previous = context->GetCustomEntity();
  if (previous) {
    context->SetCustomEntity(nullptr);
    previous->Release();
  }
  context->SetCustomEntity(entity);
}

// ---- window utilities

ZarnWin32UtilEntity::ZarnWin32UtilEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 drawEnvHandle, void* window)
    : HGEntity(owner, handle),
      drawEnv_(dynamic_cast<DrawEnvManEntity*>(LookupEntity(owner, drawEnvHandle))),
      window_(window) {}

HGEntity* ZarnWin32UtilEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnWin32UtilEntity>(system, handle, drawEnvHandle, window);
}

}  // namespace NS_ZARN
