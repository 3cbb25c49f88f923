// The game's entity factory: one creation operation per kind of game seed, so callers
// pass only the values that differ and get the handle back. Every operation takes a
// handle from the system's entity manager, records a create command reserving the
// seed's slot, builds the seed there and returns the handle. When the frame's stream
// has no room for the seed nothing is recorded (traced) and the handle is returned all
// the same: the entity never comes into being and commands to it are skipped. A seed
// that carries a counted texture takes its reference first and gives it back when no
// slot could be had.
//
// Without a system (or its stream: the graphics system is gone at shutdown) nothing is
// recorded and every operation answers 0 (traced).
//
// Game thread only, recording into the system's current writer. Operations of seeds
// that the draw layer does not have yet are added with them.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLGR {
class TLTexture2D;
class TLTextureCube;
}  // namespace TLGR
namespace TLHG {
class HGShaderSetEntitySeed;
class HGSystem;
}  // namespace TLHG

namespace NS_ZARN {

class ZarnDisplayModeTarget;

// How the EzDraw draw entity's seed is built: its size and alignment and its constructor
// in a reserved slot with the scene handle (stage mask 0, group mask 0xFFFFFFFF). The
// seed belongs to the plan-run drawing library, which installs this before the program
// entry.
struct EzDrawEntitySeedMaker {
  tl_size size;
  tl_size alignment;
  void (*construct)(void* slot, tl_uint32 sceneHandle);
};
void SetEzDrawEntitySeedMaker(const EzDrawEntitySeedMaker* maker);

// The menu draw entity's seed, built the same way (stage mask 0x1000000, group mask
// 0xFFFFFFFF, the draw environment's scene).
typedef EzDrawEntitySeedMaker MenuDrawEntitySeedMaker;
void SetMenuDrawEntitySeedMaker(const MenuDrawEntitySeedMaker* maker);

// The movie texture entity's seed (16 x 16, format code 14, one level, with the
// fallback texture entity's handle), built the same way; the movie module installs it.
struct MovieTextureEntitySeedMaker {
  tl_size size;
  tl_size alignment;
  void (*construct)(void* slot, tl_uint32 fallback);
};
void SetMovieTextureEntitySeedMaker(const MovieTextureEntitySeedMaker* maker);

// The lens flare's draw entity seed (stage mask 0, group mask 0xFFFFFFFF, the draw
// environment's entity, the partner's handle and the query byte), built the same way;
// the renderer's module installs it.
struct LensFlareEntitySeedMaker {
  tl_size size;
  tl_size alignment;
  void (*construct)(void* slot, tl_uint32 drawEnv, tl_uint32 partner, tl_uint8 ownsQuery);
};
void SetLensFlareEntitySeedMaker(const LensFlareEntitySeedMaker* maker);

class ZarnEntityFactory {
 public:
  explicit ZarnEntityFactory(TLHG::HGSystem* system) : system_(system) {}
  virtual ~ZarnEntityFactory() {}
  ZarnEntityFactory(const ZarnEntityFactory&) = delete;
  ZarnEntityFactory& operator=(const ZarnEntityFactory&) = delete;

  tl_uint32 CreateWin32Util(ZarnDisplayModeTarget* window);
  tl_uint32 CreateHgInfo();
  tl_uint32 CreateBlockScene(tl_int32 areaNo, tl_int32 blockNo);
  tl_uint32 CreateAreaScene(tl_uint32 childScene);
  tl_uint32 CreateTextureCube(TLGR::TLTextureCube* texture);
  tl_uint32 CreateTexture2D(TLGR::TLTexture2D* texture);
  tl_uint32 CreateTextureNone();
  // The invalid texture over two texture entities (either may be 0).
  tl_uint32 CreateInvalidTexture(tl_uint32 first, tl_uint32 second);
  tl_uint32 CreateShaderSet(const TLHG::HGShaderSetEntitySeed& seed);
  tl_uint32 CreateCommandDispatcherCustom();
  tl_uint32 CreateDrawEnvMan();
  tl_uint32 CreateGPUTimeMarker(tl_int32 slot);
  tl_uint32 CreateSetGammaRampScene();
  // The exposure reader over the draw environment.
  tl_uint32 CreateExposureReaderEntity();
  tl_uint32 CreateDbgDisableFlipWaitScene();
  // An EzDraw draw entity in the draw environment's scene; 0 (nothing recorded) while no
  // seed maker is installed.
  tl_uint32 CreateEzDrawEntity();
  // The menu draw entity; 0 while no seed maker is installed.
  tl_uint32 CreateMenuDrawEntity();
  // The movie texture entity over the fallback texture entity; 0 while no seed maker is
  // installed.
  tl_uint32 CreateMovieTextureEntity(tl_uint32 fallback);
  // The lens flare's two draw entities: without a flare, the query entity (no partner,
  // byte 1: it owns the occlusion query); with one, the drawing entity, whose seed names
  // the flare by its query entity's handle (the graphics thread never reads the game-side
  // object) with byte 0. 0 while no seed maker is installed.
  tl_uint32 CreateLensFlareDrawWithoutFlare();
  tl_uint32 CreateLensFlareDraw(tl_uint32 flareQueryEntity);

  TLHG::HGSystem* GetSystem() const { return system_; }

 private:
  // Step 1 of every operation; steps 2 and 3 in Record.
  tl_uint32 NewHandle();
  template <class Seed, class... Args>
  bool Record(tl_uint32 handle, Args&&... args);
  // The draw environment's entity handle (0 without a draw environment).
  static tl_uint32 EnvHandle();

  TLHG::HGSystem* system_;
};

// The record every seed's operation makes, for the operations that live beside seeds the
// draw layer cannot see (shaders, cameras, models, lights, face generation): takes a
// handle and records the seed's create command; when the stream has no room nothing is
// recorded (traced) and the handle is returned all the same. Without a system (or its
// stream) nothing is recorded and the answer is 0 (traced). Seeds aligned above 8 bytes
// get 16-byte slots.
template <class Seed, class... Args>
tl_uint32 RecordGameSeed(TLHG::HGSystem* system, Args&&... args);

// Step 1 (0 and traced without a system or stream) and steps 2-3's slot (null and
// traced when the stream has no room).
tl_uint32 AllocGameHandle(TLHG::HGSystem* system);
void* TryAllocSeedSlot(TLHG::HGSystem* system, tl_uint32 handle, tl_size bytes, tl_size alignment);

template <class Seed, class... Args>
tl_uint32 RecordGameSeed(TLHG::HGSystem* system, Args&&... args) {
  const tl_uint32 handle = AllocGameHandle(system);
  if (!handle) return 0;
  if (void* slot = TryAllocSeedSlot(system, handle, sizeof(Seed), alignof(Seed) > 8 ? 16 : 8)) {
    ::new (slot) Seed(static_cast<Args&&>(args)...);
  }
  return handle;
}

// The launcher of the game's tools: no data.
class ZarnGameLauncherMan {
 public:
  virtual ~ZarnGameLauncherMan() {}
};

}  // namespace NS_ZARN
