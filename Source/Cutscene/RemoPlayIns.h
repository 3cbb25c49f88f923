// What the cut events of a playing scene start that outlives one event call: sounds,
// effects and point lights, each one-shot or kept in a numbered slot that the firing
// event refreshes every step (the sweep after a step that used time releases a slot
// nobody refreshed), the five scene draw-parameter entries, the overlay request, the
// player values some sound events need and the debug display switches. Embedded in
// every playing scene; main thread only.
#pragma once

#include "Source/Cutscene/RemoServices.h"

namespace NS_ZARN {

class RemoScnIns;

class RemoPlayIns {
 public:
  static constexpr tl_int32 kKeptSounds = 64;
  static constexpr tl_int32 kOneShotSounds = 128;
  static constexpr tl_int32 kKeptEffects = 196;
  static constexpr tl_int32 kOneShotEffects = 128;
  static constexpr tl_int32 kKeptLights = 32;
  static constexpr tl_int32 kOneShotLights = 64;
  static constexpr tl_int32 kSceneDrawParams = 5;

  RemoPlayIns(RemoScnIns* scene, const RemoServices& services);
  RemoPlayIns(const RemoPlayIns&) = delete;
  RemoPlayIns& operator=(const RemoPlayIns&) = delete;
  // Stops and frees everything still held.
  virtual ~RemoPlayIns();

  // slot < 0: one-shot; 0..63 kept; above: nothing.
  void PlaySound(const Mtx44& placement, tl_int32 type, tl_int32 number, tl_int32 slot);
  // slot < 0: one-shot; 0..195 kept; above: nothing.
  void SpawnEffect(const Mtx44& placement, tl_int32 effectId, tl_int32 slot);
  // kind 1..3; slot < 0: one-shot; 0..31 kept; above: nothing.
  void PointLight(const Mtx44& placement, tl_int16 drawParamId, tl_int32 kind, tl_int32 slot);

  // The end-of-step sweeps: kept sounds, effects, lights, in that order.
  void SweepKept();
  // At every cut end: one-shot effects and lights go; one-shot sounds too when skipped.
  void OnCutEnd(bool skipped);
  // At every cut advance: flag 16 and the scene draw-parameter entries cleared.
  void ResetStepRequests();

  // Reads and clears the overlay request: the id and the weight as a byte, or (-1, -1).
  void TakeOverlay(tl_int32* id, tl_int32* weight);
  void SetOverlay(tl_int32 id, tl_float32 weight) {
    overlayId_ = id;
    overlayWeight_ = weight;
  }
  tl_int32 GetOverlayId() const { return overlayId_; }
  tl_float32 GetOverlayWeight() const { return overlayWeight_; }

  void SetPlayer(tl_uint8 bodyType, tl_int32 equipSoundNo) {
    bodyType_ = bodyType;
    equipSoundNo_ = equipSoundNo < 0 ? 0 : equipSoundNo;
  }
  tl_uint8 GetBodyType() const { return bodyType_; }
  tl_int32 GetEquipSoundNo() const { return equipSoundNo_; }

  void SetStepFlag16() { stepFlag16_ = true; }
  bool GetStepFlag16() const { return stepFlag16_; }
  RemoDrawParamBlend& SceneDrawParam(tl_int32 i) { return sceneDrawParams_[i]; }
  const RemoDrawParamBlend& GetSceneDrawParam(tl_int32 i) const { return sceneDrawParams_[i]; }

  RemoScnIns* GetScene() const { return scene_; }
  const RemoServices& GetServices() const { return services_; }

  bool dispSe = false;
  bool dispSfx = false;
  bool dispPointLight = false;
  bool dispParts = false;

 private:
  struct KeptSound {
    bool refreshed = false;
    tl_int32 type = -1;
    tl_int32 number = -1;
    tl_int32 handle = -1;
  };
  struct KeptEffect {
    bool refreshed = false;
    tl_int32 id = -1;
    tl_int32 handle = -1;
  };
  struct KeptLight {
    bool refreshed = false;
    tl_int16 id = -1;
    tl_int32 index = -1;
  };

  bool SoundPlaying(tl_int32 handle) const;
  void StopSound(tl_int32& handle);
  bool EffectAlive(tl_int32 handle) const;
  void DeleteEffect(tl_int32& handle);
  void FreeLight(tl_int32& index);
  void Marker(bool on, const Mtx44& placement, const char* format, tl_int32 value) const;

  RemoScnIns* scene_;
  RemoServices services_;
  bool stepFlag16_ = false;
  RemoDrawParamBlend sceneDrawParams_[kSceneDrawParams];
  tl_uint8 bodyType_ = 1;
  tl_int32 equipSoundNo_ = -1;
  KeptSound keptSounds_[kKeptSounds];
  tl_int32 oneShotSounds_[kOneShotSounds] = {};
  KeptEffect keptEffects_[kKeptEffects];
  tl_int32 oneShotEffects_[kOneShotEffects] = {};
  KeptLight keptLights_[kKeptLights];
  tl_int32 oneShotLights_[kOneShotLights] = {};
  tl_int32 overlayId_ = -1;
  tl_float32 overlayWeight_ = 0.0f;
};

}  // namespace NS_ZARN
