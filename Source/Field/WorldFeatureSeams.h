// What the placed effects, sounds and point lights ask of the effects library, the
// sound library and the point-light manager. Each side is one small interface set once
// by the game (tests set fakes); while none is set, creation answers empty handles and
// every other call does nothing, as the libraries do for empty handles.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"

namespace NS_ZARN {

class WorldBlockInfo;
struct MapPointParam;

// ---- effects: an effect handle names one effects-library instance (0 = empty)
struct WorldSfxPlacement {
  tl_float32 position[3];
  Quat rotation;
};

// The first parameter block handed to a placed effect.
struct WorldSfxDrawParams {
  DrawGroupMask drawGroups;
  tl_int16 lightId;
  tl_int16 fogId;
  tl_int16 scatId;
};

class WorldSfxBackend {
 public:
  virtual ~WorldSfxBackend() {}
  // An instance of the effect at the placement with the block's effect resources.
  virtual tl_uint32 CreateEffect(tl_int32 effectId, const WorldSfxPlacement& placement, const WorldBlockInfo* block) = 0;
  // Deletes the instance; the handle follows its successor (may become empty).
  virtual void DeleteInstance(tl_uint32& effect) = 0;
  // Deletes the instance with all its children; the handle becomes empty.
  virtual void DeleteInstanceTree(tl_uint32& effect) = 0;
  // Shows or hides it; the handle is cleared when the instance is gone.
  virtual void SetVisible(tl_uint32& effect, bool shown) = 0;
  // The draw parameter block, then the value block (0 is sent as 1).
  virtual void SetParams(tl_uint32 effect, const WorldSfxDrawParams& params, tl_int32 value) = 0;
  // Every instance the active effects manager runs.
  virtual void DeleteAll() = 0;
  // The instance still runs (an empty handle reads as not live).
  virtual bool IsAlive(tl_uint32 effect) {
    (void)effect;
    return false;
  }
  // Moves a live instance to the placement.
  virtual void Move(tl_uint32 effect, const WorldSfxPlacement& placement) { (void)effect, (void)placement; }
};
WorldSfxBackend* GetWorldSfxBackend();
void SetWorldSfxBackend(WorldSfxBackend* backend);

// ---- sounds: a cue and its emitter (0 = invalid)
struct WorldSoundHandle {
  tl_uint32 cue = 0;
  tl_uint32 emitter = 0;
  void Reset() { cue = emitter = 0; }
};

class WorldSoundBackend {
 public:
  virtual ~WorldSoundBackend() {}
  // A prepared (not playing) cue of the sound at an emitter shaped by the region; the
  // invalid handle without a point.
  virtual WorldSoundHandle CreateSoundForMapEvent(const MapPointParam* point, tl_int32 category, tl_int32 number) = 0;
  virtual void Play(const WorldSoundHandle& sound) = 0;
  virtual void Stop(const WorldSoundHandle& sound) = 0;
  virtual void Pause(const WorldSoundHandle& sound) = 0;   // cue command 9
  virtual void Resume(const WorldSoundHandle& sound) = 0;  // cue command 10
  virtual bool HasStarted(const WorldSoundHandle& sound) = 0;
  virtual bool IsStopped(const WorldSoundHandle& sound) = 0;
  virtual bool IsPlaying(const WorldSoundHandle& sound) = 0;
  virtual void SetEmitterOctreeFlag(tl_int32 value) = 0;
  // Plays the cue of the name at the position; the handles of the playing sound.
  virtual WorldSoundHandle PlaySoundIdWithEmitter(const char* cueName, const Vec4& position) = 0;
};
WorldSoundBackend* GetWorldSoundBackend();
void SetWorldSoundBackend(WorldSoundBackend* backend);
// The game's sound-off switch.
bool IsGameSoundOff();
void SetGameSoundOff(bool off);

// ---- point lights: an index 0..511, -1 none
class WorldPointLightBackend {
 public:
  virtual ~WorldPointLightBackend() {}
  // -1 when every light is in use.
  virtual tl_int32 AllocPointLight(tl_int32 paramId, tl_int32 kind, const void* bank, const Vec4& position) = 0;
  virtual void FreePointLight(tl_int32 index) = 0;
  // The area's own bank (slots 0 to 11) or the common one.
  virtual const void* GetAreaPointLightBank(tl_int32 areaSlot) = 0;
  // Moves an allocated light (an index of 512 or more is ignored).
  virtual void SetPointLightPosition(tl_int32 index, const Vec4& position) { (void)index, (void)position; }
};
WorldPointLightBackend* GetWorldPointLightBackend();
void SetWorldPointLightBackend(WorldPointLightBackend* backend);

}  // namespace NS_ZARN
