/*
 * Turns a request for a graphics entity into a handle, allocated at once, and a seed written into
 * the frame's command stream, from which the entity is built. Seeds whose types are known here go
 * through Record; the EzDraw, menu, movie and lens-flare seeds are constructed by makers that must
 * be registered beforehand. When the commands have no room, the failure is traced and the Create
 * methods still return the handle, so a nonzero result does not prove that an entity will exist.
 */
#include "Source/Draw/ZarnEntityFactory.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Draw/ZarnSceneEntity.h"
#include "Source/Draw/ZarnTextureEntity.h"

namespace NS_ZARN {

// Returns raw memory for the seed of a handle that is already allocated. On a non-null result the
// caller must construct the seed there, since the slot is already part of the commands.
void* TryAllocSeedSlot(TLHG::HGSystem* system, tl_uint32 handle, tl_size bytes, tl_size alignment) {
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, bytes, alignment);
  if (!slot) TLTrace("Draw: no room for a seed in this frame's commands; entity 0x%08x is not made", handle);
  return slot;
}

// The writer is tested along with the system because a handle is of use only if a seed can be
// recorded for it. The result 0 means that nothing was allocated.
tl_uint32 AllocGameHandle(TLHG::HGSystem* system) {
  if (!system || !system->GetWriter()) {
    TLTrace("Draw: no graphics system to record a seed into; nothing is made");
    return 0;
  }
  return system->GetEntityManager()->AllocHandle();
}

tl_uint32 ZarnEntityFactory::NewHandle() {
  if (!system_ || !system_->GetWriter()) {
    TLTrace("ZarnEntityFactory: the graphics system is gone; nothing is created");
    return 0;
  }
  return system_->GetEntityManager()->AllocHandle();
}

// Constructs the seed directly in the command stream. The result tells whether the seed took over
// its arguments, which the texture methods need to settle their reference.
template <class Seed, class... Args>
bool ZarnEntityFactory::Record(tl_uint32 handle, Args&&... args) {
  // NewHandle gives 0 when system_ may be null, so this test has to precede the use of system_
  // below.
  if (!handle) return false;
  // Slots are aligned to 8 or 16: a seed with alignment 4 gets 8, one with 16 gets 16.
  constexpr tl_size alignment = alignof(Seed) > 8 ? 16 : 8;
  void* slot = HGCommandWriter::TryAllocCreateSeed(system_->GetWriter(), handle, sizeof(Seed), alignment);
  if (!slot) {
    TLTrace("ZarnEntityFactory: no room for the %u-byte seed of entity %08x in this frame's commands; not created",
            static_cast<tl_uint32>(sizeof(Seed)), handle);
    return false;
  }
  ::new (slot) Seed(static_cast<Args&&>(args)...);
  return true;
}

namespace {
// Only the pointer is kept, here and for the other makers, so a registered record must outlive the
// calls that use it. Null means not registered.
const EzDrawEntitySeedMaker* g_ezDrawSeedMaker = nullptr;
}  // namespace

void SetEzDrawEntitySeedMaker(const EzDrawEntitySeedMaker* maker) { g_ezDrawSeedMaker = maker; }

namespace {
const MenuDrawEntitySeedMaker* g_menuDrawSeedMaker = nullptr;
}  // namespace

void SetMenuDrawEntitySeedMaker(const MenuDrawEntitySeedMaker* maker) { g_menuDrawSeedMaker = maker; }

tl_uint32 ZarnEntityFactory::CreateMenuDrawEntity() {
  const MenuDrawEntitySeedMaker* maker = g_menuDrawSeedMaker;
  // Tested before NewHandle, so that no handle is spent while the maker is missing.
  if (!maker || !maker->construct) return 0;
  const tl_uint32 handle = NewHandle();
  if (!handle) return 0;
  void* slot = HGCommandWriter::TryAllocCreateSeed(system_->GetWriter(), handle, maker->size, maker->alignment);
  if (!slot) {
    TLTrace("ZarnEntityFactory: no room for the menu draw entity's seed in this frame's commands; not created");
    return handle;
  }
  maker->construct(slot, EnvHandle());
  return handle;
}

namespace {
const MovieTextureEntitySeedMaker* g_movieSeedMaker = nullptr;
}  // namespace

void SetMovieTextureEntitySeedMaker(const MovieTextureEntitySeedMaker* maker) { g_movieSeedMaker = maker; }

tl_uint32 ZarnEntityFactory::CreateMovieTextureEntity(tl_uint32 fallback) {
  const MovieTextureEntitySeedMaker* maker = g_movieSeedMaker;
  if (!maker || !maker->construct) return 0;
  const tl_uint32 handle = NewHandle();
  void* slot = HGCommandWriter::TryAllocCreateSeed(system_->GetWriter(), handle, maker->size, maker->alignment);
  if (!slot) {
    TLTrace("ZarnEntityFactory: no room for the movie texture entity's seed in this frame's commands; not created");
    return handle;
  }
  maker->construct(slot, fallback);
  return handle;
}

namespace {
const LensFlareEntitySeedMaker* g_lensFlareSeedMaker = nullptr;
}  // namespace

void SetLensFlareEntitySeedMaker(const LensFlareEntitySeedMaker* maker) { g_lensFlareSeedMaker = maker; }

namespace {
// Uses the maker untested: both callers first check the registration and its construct routine,
// and call this only with a nonzero handle.
tl_uint32 RecordLensFlareSeed(TLHG::HGSystem* system, tl_uint32 handle, tl_uint32 env, tl_uint32 partner,
                              tl_uint8 ownsQuery) {
  const LensFlareEntitySeedMaker* maker = g_lensFlareSeedMaker;
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, maker->size, maker->alignment);
  if (!slot) {
    TLTrace("ZarnEntityFactory: no room for a lens-flare entity's seed in this frame's commands; not created");
    return handle;
  }
  maker->construct(slot, env, partner, ownsQuery);
  return handle;
}
}  // namespace

tl_uint32 ZarnEntityFactory::CreateLensFlareDrawWithoutFlare() {
  if (!g_lensFlareSeedMaker || !g_lensFlareSeedMaker->construct) return 0;
  const tl_uint32 handle = NewHandle();
  // Partner 0 goes with the flag 1; CreateLensFlareDraw passes a given entity with the flag 0. The
  // two methods differ in nothing else.
  return handle ? RecordLensFlareSeed(system_, handle, EnvHandle(), 0, 1) : 0;
}

tl_uint32 ZarnEntityFactory::CreateLensFlareDraw(tl_uint32 flareQueryEntity) {
  if (!g_lensFlareSeedMaker || !g_lensFlareSeedMaker->construct) return 0;
  const tl_uint32 handle = NewHandle();
  return handle ? RecordLensFlareSeed(system_, handle, EnvHandle(), flareQueryEntity, 0) : 0;
}

tl_uint32 ZarnEntityFactory::CreateEzDrawEntity() {
  const EzDrawEntitySeedMaker* maker = g_ezDrawSeedMaker;
  if (!maker || !maker->construct) return 0;
  const tl_uint32 handle = NewHandle();
  if (!handle) return 0;
  void* slot = HGCommandWriter::TryAllocCreateSeed(system_->GetWriter(), handle, maker->size, maker->alignment);
  if (!slot) {
    TLTrace("ZarnEntityFactory: no room for the EzDraw entity's seed in this frame's commands; not created");
    return handle;
  }
  maker->construct(slot, EnvHandle());
  return handle;
}

// Read at the moment of recording: a seed recorded while there is no DrawEnvMan instance carries
// 0, and an instance made later does not change it.
tl_uint32 ZarnEntityFactory::EnvHandle() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  return env ? env->GetEntityHandle() : 0;
}

// The seed is given the bare window pointer and no reference is taken here, so the window must
// stay alive for as long as the entity can use it.
tl_uint32 ZarnEntityFactory::CreateWin32Util(ZarnDisplayModeTarget* window) {
  const tl_uint32 handle = NewHandle();
  Record<ZarnWin32UtilEntitySeed>(handle, EnvHandle(), window);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateHgInfo() {
  const tl_uint32 handle = NewHandle();
  Record<ZarnHgInfoEntitySeed>(handle, EnvHandle());
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateBlockScene(tl_int32 areaNo, tl_int32 blockNo) {
  const tl_uint32 handle = NewHandle();
  Record<ZarnBlockSceneEntitySeed>(handle, areaNo, blockNo);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateAreaScene(tl_uint32 childScene) {
  const tl_uint32 handle = NewHandle();
  Record<ZarnAreaSceneEntitySeed>(handle, EnvHandle(), childScene);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateTextureCube(TLGR::TLTextureCube* texture) {
  const tl_uint32 handle = NewHandle();
  // The reference is taken before recording, so that the pointer in the seed is already covered.
  // If a texture enters with a count of 1, it leaves with 2 when the seed was recorded and with 1
  // when it was not.
  if (texture) texture->AddReference();
  if (!Record<ZarnTextureEntitySeed_TLTextureCube>(handle, texture) && texture) texture->ReleaseReference();
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateTexture2D(TLGR::TLTexture2D* texture) {
  const tl_uint32 handle = NewHandle();
  if (texture) texture->AddReference();
  // Record runs first whether or not there is a texture, so a null texture still gets its seed;
  // the second test only guards the release.
  if (!Record<ZarnTextureEntitySeed_TLTexture2D>(handle, texture) && texture) texture->ReleaseReference();
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateInvalidTexture(tl_uint32 first, tl_uint32 second) {
  const tl_uint32 handle = NewHandle();
  Record<ZarnInvalidTextureEntitySeed>(handle, first, second);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateTextureNone() {
  const tl_uint32 handle = NewHandle();
  Record<ZarnTextureEntitySeed_None>(handle);
  return handle;
}

// The seed is copy-constructed into the commands, so the caller's object may go away after the
// call.
tl_uint32 ZarnEntityFactory::CreateShaderSet(const TLHG::HGShaderSetEntitySeed& seed) {
  const tl_uint32 handle = NewHandle();
  Record<TLHG::HGShaderSetEntitySeed>(handle, seed);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateCommandDispatcherCustom() {
  const tl_uint32 handle = NewHandle();
  Record<ZarnCommandDispatcherCustomEntitySeed>(handle);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateDrawEnvMan() {
  const tl_uint32 handle = NewHandle();
  Record<DrawEnvManEntitySeed>(handle);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateGPUTimeMarker(tl_int32 slot) {
  const tl_uint32 handle = NewHandle();
  // The leading values follow the order of ZarnDrawSceneEntitySeed: stage mask 0, group mask with
  // all 32 bits set, the environment as owning scene. The slot comes after them.
  Record<ZarnGPUTimeMarkerEntitySeed>(handle, 0u, 0xFFFFFFFFu, EnvHandle(), slot);
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateExposureReaderEntity() {
  const tl_uint32 handle = NewHandle();
  Record<ExposureReaderEntitySeed>(handle, EnvHandle());
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateSetGammaRampScene() {
  const tl_uint32 handle = NewHandle();
  Record<SetGammaRampSceneEntitySeed>(handle, 0u, 0xFFFFFFFFu, EnvHandle());
  return handle;
}

tl_uint32 ZarnEntityFactory::CreateDbgDisableFlipWaitScene() {
  const tl_uint32 handle = NewHandle();
  Record<DbgDisableFlipWaitSceneEntitySeed>(handle, 0u, 0xFFFFFFFFu, EnvHandle());
  return handle;
}

}  // namespace NS_ZARN
