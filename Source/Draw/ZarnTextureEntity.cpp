/*
 * Makes the game's texture entities from their seeds and decides which texture each one answers
 * with. A ZarnTextureEntity answers with its own texture first; without one it looks up the global
 * fallback handle and passes the question on. The fallback is normally a ZarnInvalidTextureEntity,
 * which passes it on again to one of two alternatives and swaps them as time commands arrive.
 * Since an alternative may itself lack a texture, a per-thread flag stops the question from going
 * round in a circle.
 */
#include "Source/Draw/ZarnTextureEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

namespace NS_ZARN {

using TLHG::HGCommandReader;
using TLHG::HGEntity;
using TLHG::HGSystem;
using TLHG::HGTextureEntity;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntity, "ZarnTextureEntity");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntity, TLHG::HGTextureEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnInvalidTextureEntity, "ZarnInvalidTextureEntity");
TL_RUNTIME_BASE_CLASS(ZarnInvalidTextureEntity, TLHG::HGTextureEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_TLTexture2D, "ZarnTextureEntitySeed_TLTexture2D");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntitySeed_TLTexture2D, TLHG::HGTextureEntitySeed_TLTexture2D);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_TLTextureCube, "ZarnTextureEntitySeed_TLTextureCube");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntitySeed_TLTextureCube, TLHG::HGTextureEntitySeed_TLTextureCube);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_None, "ZarnTextureEntitySeed_None");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntitySeed_None, TLHG::HGTextureEntitySeed_TLTexture);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_TLTexture, "ZarnTextureEntitySeed_TLTexture");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntitySeed_TLTexture, TLHG::HGTextureEntitySeed_TLTexture);
// The kinds listed below must match the GW_ZARN_TEXTURE_SEED list in the header, which declares
// the classes. They make their entity through NewTextureEntity of ZarnTextureSeedOf, so none has a
// CreateEntity here.
#define GW_ZARN_TEXTURE_SEED_CLASS(Kind)                                                          \
  TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_##Kind, "ZarnTextureEntitySeed_" #Kind); \
  TL_RUNTIME_BASE_CLASS(ZarnTextureEntitySeed_##Kind, TLHG::HGTextureEntitySeed_##Kind)
GW_ZARN_TEXTURE_SEED_CLASS(2D);
GW_ZARN_TEXTURE_SEED_CLASS(Cube);
GW_ZARN_TEXTURE_SEED_CLASS(2DParam);
GW_ZARN_TEXTURE_SEED_CLASS(CubeParam);
GW_ZARN_TEXTURE_SEED_CLASS(2D_Share);
GW_ZARN_TEXTURE_SEED_CLASS(Cube_Share);
GW_ZARN_TEXTURE_SEED_CLASS(2D_ShareForward);
GW_ZARN_TEXTURE_SEED_CLASS(Cube_ShareForward);
#undef GW_ZARN_TEXTURE_SEED_CLASS
TL_IMPLEMENT_RUNTIME_CLASS(ZarnInvalidTextureEntitySeed, "ZarnInvalidTextureEntitySeed");
TL_RUNTIME_BASE_CLASS(ZarnInvalidTextureEntitySeed, TLHG::HGTextureEntitySeed_2D);

namespace {

// Only the handle is kept, not a pointer or a reference. It is resolved again at each fallback
// lookup, so a changed handle takes effect at the next one.
tl_uint32 g_fallback = 0;
// The invalid texture's alternatives may themselves be textures without a texture: a
// lookup that comes back to the fallback while answering for it stops there.
thread_local bool t_inFallback = false;

// The destructor clears the flag instead of restoring an earlier value. That is enough because
// Fallback returns null while the flag is set, so a second scope is never opened inside the first
// on the same thread.
struct FallbackScope {
  FallbackScope() { t_inFallback = true; }
  ~FallbackScope() { t_inFallback = false; }
};

HGTextureEntity* FindTexture(HGSystem* system, tl_uint32 handle) {
  if (!handle || !system || !system->GetEntityManager()) return nullptr;
  return dynamic_cast<HGTextureEntity*>(system->GetEntityManager()->FindLiveEntity(handle));
}

// Settles who owns the seed's texture reference once creation has been tried: a created entity has
// taken it over, while a null entity means nobody did, so it is released here.
template <class T>
HGEntity* TakeTexture(HGEntity* entity, T* texture) {
  if (!entity && texture) texture->ReleaseReference();
  return entity;
}

}  // namespace

void ZarnTextureEntity::SetFallbackHandle(tl_uint32 handle) { __atomic_store_n(&g_fallback, handle, __ATOMIC_RELEASE); }
tl_uint32 ZarnTextureEntity::GetFallbackHandle() { return __atomic_load_n(&g_fallback, __ATOMIC_ACQUIRE); }

HGTextureEntity* ZarnTextureEntity::Fallback() {
  if (t_inFallback) return nullptr;
  HGTextureEntity* fallback = FindTexture(GetOwner(), GetFallbackHandle());
  // An entity whose own handle is the fallback would otherwise ask itself.
  return fallback == this ? nullptr : fallback;
}

TLGR::TLTextureBase* ZarnTextureEntity::GetTexture() {
  if (TLGR::TLTextureBase* own = HGTextureEntity::GetTexture()) return own;
  HGTextureEntity* fallback = Fallback();
  if (!fallback) return nullptr;
  // The scope must cover the call below. If the fallback's current alternative has no texture
  // either, its getter finds the flag set, gets null from Fallback and returns null instead of
  // asking the fallback again.
  FallbackScope scope;
  return fallback->GetTexture();
}

TLGR::TLTextureBase* ZarnTextureEntity::GetBindTexture() {
  if (TLGR::TLTextureBase* own = HGTextureEntity::GetBindTexture()) return own;
  HGTextureEntity* fallback = Fallback();
  if (!fallback) return nullptr;
  FallbackScope scope;
  return fallback->GetBindTexture();
}

bool ZarnTextureEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  switch (code) {
    case kZarnCmdTextureSet:
      ReplaceTexture(static_cast<TLGR::TLTextureBase*>(reader->ReadAddress()));
      return true;
    case kZarnCmdTextureClear:
      ReplaceTexture(nullptr);
      return true;
    default:
      return false;
  }
}

ZarnInvalidTextureEntity::ZarnInvalidTextureEntity(HGSystem* owner, tl_uint32 handle, tl_uint32 first,
                                                   tl_uint32 second)
    : HGTextureEntity(owner, handle, nullptr) {
  const tl_uint32 handles[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    alternatives_[i] = FindTexture(owner, handles[i]);
    // An entity listed as its own alternative would call GetTexture and GetBindTexture in turn
    // without end. This test also comes before AddReference, so the entity never holds a reference
    // to itself. Two equal handles are fine: the entity is then referenced twice and released
    // twice.
    if (alternatives_[i] == this) alternatives_[i] = nullptr;
    if (alternatives_[i]) alternatives_[i]->AddReference();
  }
}

ZarnInvalidTextureEntity::~ZarnInvalidTextureEntity() {
  for (HGTextureEntity* a : alternatives_) {
    if (a) a->Release();
  }
}

TLGR::TLTextureBase* ZarnInvalidTextureEntity::GetTexture() {
  // The alternative is asked through its virtual getter, so a ZarnTextureEntity there can still
  // apply its own fallback. With no alternative at this index the base class answers, and it was
  // constructed with a null texture.
  if (HGTextureEntity* a = alternatives_[current_]) return a->GetBindTexture();
  return HGTextureEntity::GetTexture();
}

TLGR::TLTextureBase* ZarnInvalidTextureEntity::GetDrawTexture() {
  if (HGTextureEntity* a = alternatives_[current_]) return a->GetCaptureTexture();
  return HGTextureEntity::GetDrawTexture();
}

bool ZarnInvalidTextureEntity::ExecuteGameCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code != kZarnCmdInvalidTextureTime) return false;
  countdown_ -= reader->ReadF32();
  // Exactly zero does not switch yet: steps of 0.25 take 0.5 to 0.25, then to 0, and only the
  // third, at -0.25, swaps the alternatives. The overshoot is dropped, and one command swaps at
  // most once however long its time.
  if (countdown_ < 0.0f) {
    current_ ^= 1;
    countdown_ = 0.5f;
  }
  return true;
}

HGEntity* ZarnTextureEntitySeed_TLTexture2D::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeTexture(MakeEntity<ZarnTextureEntity>(system, handle, texture), texture);
}

HGEntity* ZarnTextureEntitySeed_TLTextureCube::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeTexture(MakeEntity<ZarnTextureEntity>(system, handle, texture), texture);
}

HGEntity* ZarnTextureEntitySeed_TLTexture::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeTexture(MakeEntity<ZarnTextureEntity>(system, handle, texture), texture);
}

HGEntity* ZarnTextureEntitySeed_None::CreateEntity(HGSystem* system, tl_uint32 handle) {
  // There is no texture reference to settle here, so TakeTexture is not needed.
  return MakeEntity<ZarnTextureEntity>(system, handle, nullptr);
}

HGEntity* ZarnInvalidTextureEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnInvalidTextureEntity>(system, handle, first, second);
}

}  // namespace NS_ZARN
