// The draw environment: the one place where per-frame, scene-wide drawing values live on
// the graphics thread.
//
// DrawEnvMan is a game-thread singleton. It owns the handle of the environment entity,
// remembers the entities the graphics managers plugged into its six slots (0 texture
// manager, 1 shader manager, 2 draw parameters, 3 point lights, 4 report record, 5 window
// utilities), keeps the accumulated draw time and the shadow-map slice layout. Every
// change reaches the entity as a game command; the slot owner adds a reference for its
// entity before DrawEnvSetSlot, which DrawEnvReleaseSlot gives back.
//
// DrawEnvManEntity lives on the graphics thread; draw-thread code that was given the
// environment entity reads its fields while the frame's plan runs. It also makes the
// models' level-of-detail choice. The first one of the process gives its thread kit
// memory under the name "HgDrawThread".
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Math/MathTypes.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {
class EzDrawPrim;
}

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

// The level-of-detail parameter table as the draw-parameter entity (slot 2) holds it:
// rows of at least four floats (distance to level 1, its hysteresis, distance to level
// 2, its hysteresis), rowStride floats apart.
struct DrawEnvLodTable {
  tl_int32 rowCount;
  tl_int32 rowStride;
  const tl_float32* rows;
};

// What the entity in slot 2 offers for the level-of-detail choice.
class DrawEnvLodTableSource {
 public:
  virtual ~DrawEnvLodTableSource() {}
  // Null when the entity has no table (or keeps its rows otherwise, see GetLodRow).
  virtual const DrawEnvLodTable* GetLodTable() { return nullptr; }
  // False without a table; else out := the first four floats of the row of that index,
  // or the built-in row (5, 1, 20, 2) for an index outside the table. By default read
  // from GetLodTable.
  virtual bool GetLodRow(tl_int32 index, tl_float32 out[4]);
};

class DrawEnvManEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kSlots = 6;

  DrawEnvManEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  ~DrawEnvManEntity() override;

  // 0x8005 to 0x8014, each reading exactly its payload; 0x8008 and every other kind are
  // not handled (nothing read). A slot outside 0..5 or a slice outside 0..3 is ignored
  // with a trace.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // The level (0, 1 or 2) to draw a model at, from its current level, its row in the
  // level-of-detail table and its distance to the camera.
  tl_int8 SelectLodLevel(tl_int8 current, tl_int32 lodParamIndex, tl_float32 distance) const;

  // True once the draw thread has been given its kit memory in this process.
  static bool IsDrawThreadRegistered();

  TLHG::HGEntity* slots[kSlots] = {};
  // The unit shapes of the debug drawing (the models' bounds box), from the entity heap;
  // null when there was no memory.
  EzDrawPrim* primitives = nullptr;
  tl_float32 time = 0.0f;
  Mtx44 shadowSliceMatrices[4];
  tl_uint32 shadowTexture = 0;
  Vec4 shadowParams[4];
  tl_uint32 sceneCopyTexture = 0;
  tl_uint32 reflectionTexture = 0;
  tl_uint32 waterHeightTexture = 0;
  Vec4 fadeParams = {0, 0, 0, 0};
  Vec4 sizeParams = {0, 0, 0, 0};
  tl_float32 stageConstants[2] = {1.0f, 2.0f};
  Vec4 worldOffset = {0, 0, 0, 0};
  Mtx34 worldOffsetMatrix = {};
  tl_uint8 offscreenEffectsOn = 0;
  tl_uint8 bilateralOn = 0;
  tl_uint32 halfResolutionTexture = 0;
  // The render-target mode (1: the multisampled set). It is also the depth mode of the
  // depth-of-field passes: 1 makes a resolved depth come from the device copy K.
  tl_uint8 msaaOn = 1;
  tl_uint8 depthBiasFlag = 0;
  DrawEnvLodCamera lodCamera;
  // The exposure: the adapted luminance the exposure reader read back (1.0 until then)
  // and the tone-map luminance scale it copies from the graphics settings; the post
  // chain's luminance ping-pong byte (which of the two luminance targets the adaptation
  // writes next), reset when the chain's parameter entity is made.
  tl_float32 adaptedLuminance = 1.0f;
  tl_float32 luminanceScale = 1.3f;
  tl_uint8 luminancePingPong = 0;
  // The tone map's two read-back textures (set with the chain's parameter entity).
  tl_uint32 luminanceReadBack[2] = {};
};

class DrawEnvManEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class DrawEnvMan {
 public:
  static constexpr tl_int32 kSlots = DrawEnvManEntity::kSlots;

  // Makes the singleton on the heap (the engine's default heap when null), 16-byte
  // aligned; it records through the system's writer and takes handles from its entity
  // manager. The pointer stays null when there is no memory; nothing when it exists.
  static DrawEnvMan* Create(TLHG::HGSystem* system, TLKR::TLAllocator* heap = nullptr);
  // Destroys the singleton (its destructor records the releases); nothing without one.
  static void Delete();
  static DrawEnvMan* GetInstance();

  // Takes a handle and records the environment entity's create command.
  explicit DrawEnvMan(TLHG::HGSystem* system);
  // Releases every filled slot in slot order, then the environment entity.
  virtual ~DrawEnvMan();
  DrawEnvMan(const DrawEnvMan&) = delete;
  DrawEnvMan& operator=(const DrawEnvMan&) = delete;

  tl_uint32 GetEntityHandle() const { return entity_; }
  void SetSlot(tl_int32 index, tl_uint32 handle);
  // Nothing for an empty slot.
  void ReleaseSlot(tl_int32 index);
  tl_uint32 GetSlot(tl_int32 index) const;

  // Count 1 or 4; the rectangles are the four quadrants of the shadow map.
  void SetShadowSliceLayout(tl_int32 count);
  tl_int32 GetShadowSliceCount() const { return shadowSliceCount_; }
  const tl_float32* GetShadowSliceRect(tl_int32 index) const { return shadowSliceRects_[index & 3]; }

  // time += step, then the new time to the entity.
  void AddTime(tl_float32 step);
  tl_float32 GetTime() const { return time_; }
  // Slices 0..3 only.
  void SetShadowSliceMatrix(tl_int32 index, const Mtx44& viewProjection);
  void SetShadowTexture(tl_uint32 texture);
  void SetShadowParams(const Vec4 params[4]);
  void SetSceneCopyTexture(tl_uint32 texture);
  void SetReflectionTexture(tl_uint32 texture);
  void SetWorldOffset(const Vec4& position);
  void SetWaterHeightTexture(tl_uint32 texture);
  void SetFadeParams(const Vec4& fade, const Vec4& size);
  void SetOffscreenEffects(tl_uint8 on, tl_uint8 bilateral);
  void SetHalfResolutionTexture(tl_uint32 texture);
  void SetMsaa(tl_uint8 on);
  void SetLodCamera(const DrawEnvLodCamera& camera);

  // The graphics manager's world-offset switch (on at start): whether model matrices and
  // point lights drawn relative to the camera get the world offset added. Written by the
  // debug menu, read while drawing.
  static bool IsWorldOffsetEnabled();
  static void SetWorldOffsetEnabled(bool on);

  // The draw layer's colour scale (1.3 at start).
  static tl_float32 GetColorScale();
  static void SetColorScale(tl_float32 scale);

  TLHG::HGSystem* GetSystem() const { return system_; }

 private:
  TLHG::HGCommandWriter* Writer() const;

  TLHG::HGSystem* system_;
  tl_uint32 entity_ = 0;
  tl_uint32 slots_[kSlots] = {};
  tl_float32 time_ = 0.0f;
  tl_int32 shadowSliceCount_ = 0;
  alignas(16) tl_float32 shadowSliceRects_[4][4] = {};
};

}  // namespace NS_ZARN
