// The game's one entry point for showing effects. Characters, objects, bullets, map
// items, map pieces, map hits and events ask it for an effect by numeric id at a
// placement and keep an effect handle to the running instance. It owns the game effects
// manager (or, with "Sfx.Debugger", the debugger's manager in its own field), steps it
// once a frame, loads and releases the effect binders of the common set, of each map area
// and of each map block, keeps the effects' scenes (a default one that lets everything
// through, one per world block) and feeds the effects library the wind, the effect region
// and a display mask that lasts one update.
//
// One instance, reached through static operations; while there is none every operation
// does nothing (handles stay empty) and the debug values read as zeros.
//
// Main thread only: every HG change is a command in the frame's stream.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGSystem;
}
namespace TLKR {
class TLAllocator;
}
namespace QFX {
class FXParamSet;
}
namespace ZE4VA {
class FXHGForceManagerProxy;
}

namespace NS_ZARN {

class DbgMenuNode;
class FileCap;
class FileCapWaitLink;
class QfxEffectHandle;
class zarnFxManagerBase;

// Position, four floats that are not read, rotation quaternion.
typedef QFX::FXPosDir SfxPlacement;

// The draw-parameter record an effect receives from its owner (24 bytes).
struct SfxDrawParamRecord {
  tl_uint32 drawGroups[4];
  tl_int16 lightId;
  tl_int16 fogId;
  tl_int16 scatteringId;
  tl_uint16 unused;
};
static_assert(sizeof(SfxDrawParamRecord) == 24, "the record the effects read is 24 bytes");

// A param id of an area and an 8-bit row: -1 when either is negative, else
// (area << 8 & 0x7FFF) | (row & 0xFF).
tl_int16 SfxMakeParamId(tl_int32 area, tl_int32 row);

// What an owner character hands a spawn: its 128-bit draw groups and its light, fog and
// scattering param ids (see SfxOwnerIdsFromModel and SfxMakeParamId for how they are
// formed).
struct SfxOwner {
  tl_uint32 drawGroups[4] = {0, 0, 0, 0};
  tl_int16 lightId = -1;
  tl_int16 fogId = -1;
  tl_int16 scatteringId = -1;
};
// The ids from a character model: area = area byte >> 3 & 0x7F with the row bytes; a
// negative area byte or a row of 128 or more gives -1.
void SfxOwnerIdsFromModel(SfxOwner* owner, tl_int8 areaByte, tl_uint8 light, tl_uint8 fog, tl_uint8 scattering);

// A placed field instance an effect goes on: its block slot (negative: no loaded block),
// the draw groups of its map part and the part's light, fog and scattering ids (8-bit)
// with the part's area number.
struct SfxMapPiece {
  tl_int8 blockSlot = -1;
  tl_uint32 drawGroups[4] = {0, 0, 0, 0};
  tl_int32 areaNo = -1;
  tl_int32 lightRow = -1;
  tl_int32 fogRow = -1;
  tl_int32 scatteringRow = -1;
};

// The values of a damage hit record a facing spawn reads.
struct SfxHitRecord {
  Vec4 reference;
  tl_float32 distance;
};

class alignas(16) SfxMan {
 public:
  static constexpr tl_int32 kAreaSlots = 9;
  static constexpr tl_int32 kBlockSlots = 27;
  static constexpr tl_uint32 kDisplayGroup = 8;

  // What the field answers: the effect scene of a world block slot (0: none), and
  // whether a field area exists at all. Without a lookup there is no field area.
  typedef tl_uint32 (*BlockSceneLookup)(tl_int32 blockSlot, bool* fieldExists);
  static void SetBlockSceneLookup(BlockSceneLookup lookup);
  // The game-state option byte that picks the effect region (-1: no record).
  typedef tl_int32 (*OptionByteSource)();
  static void SetOptionByteSource(OptionByteSource source);
  // What makes the game effects manager on the heap (null: the game's own); tests give a
  // manager that submits no frames.
  typedef zarnFxManagerBase* (*ManagerMaker)(TLKR::TLAllocator* heap, DbgMenuNode* debugRoot);
  static void SetManagerMaker(ManagerMaker maker);

  // The instance on the heap, published, then its managers: the manager in the field the
  // debugger selector picks, its force-manager proxy on the heap and the manager's set-up
  // with the HG system and the depth texture; then the default effect scene under the
  // manager's scene, with every draw group. False (nothing made) when it exists already
  // or the heap gives nothing.
  static bool Create(TLKR::TLAllocator* heap, TLHG::HGSystem* system, DbgMenuNode* debugRoot, bool debuggerSelector,
                     tl_uint32 depthTexture);
  // Shutdown, then the instance goes. Nothing while there is none.
  static void Destroy();
  static SfxMan* GetInstance();

  // The common binder (released first when held) as a resident capsule, with the
  // caller's load listener.
  static void LoadCommonBinder(FileCapWaitLink* listener);
  static void ReleaseCommonBinder();
  static FileCap* GetCommonBinder();

  // The frame: region, display mask, user value 0, the step (unless frozen), the wind.
  static void Update(tl_float32 frameTime);

  // ---- spawning: each binds the caller's handle (empty when nothing was made)
  static QfxEffectHandle* SpawnEffect(QfxEffectHandle* handle, tl_int32 effectId, QFX::FXParamSet* options,
                                      const SfxPlacement& placement, tl_uint32 displayGroupWord);
  static QfxEffectHandle* SpawnEffectWithTransform(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                                   const SfxPlacement& placement);
  static QfxEffectHandle* SpawnEffectAtMatrix(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                              const Mtx44& matrix);
  static QfxEffectHandle* SpawnEffectAt3x4(QfxEffectHandle* handle, const SfxOwner* owner, tl_int32 effectId,
                                           const Mtx34& transform);
  static QfxEffectHandle* SpawnEffectScaled(QfxEffectHandle* handle, tl_int32 effectId, const Mtx34& transform);
  static QfxEffectHandle* SpawnEffectWithFixedLight(QfxEffectHandle* handle, tl_int32 effectId,
                                                    const SfxPlacement& placement);
  static QfxEffectHandle* SpawnEffectOnMapPiece(QfxEffectHandle* handle, tl_int32 effectId, const SfxMapPiece& piece,
                                                const SfxPlacement& placement);
  static QfxEffectHandle* SpawnEffectOnMapPieceAtMatrix(QfxEffectHandle* handle, const SfxMapPiece& piece,
                                                        tl_int32 effectId, const Mtx44& matrix);
  static QfxEffectHandle* SpawnFacingEffectOnObject(QfxEffectHandle* handle, const SfxMapPiece& piece,
                                                    tl_int32 effectId, const Mtx44& matrix, const SfxHitRecord& hit);
  static QfxEffectHandle* SpawnFacingEffectOnHit(QfxEffectHandle* handle, const SfxMapPiece& hitPart,
                                                 tl_int32 effectId, const Mtx44& matrix, const SfxHitRecord& hit);
  // The placement form of the selected manager under the parent (0: the default scene).
  static void CreateEffect(QfxEffectHandle* handle, tl_uint32 parent, QFX::FXParamSet* options, tl_int32 effectId,
                           const SfxPlacement& placement);
  static void CreateEffectUnder(QfxEffectHandle* handle, tl_uint32 parent, tl_int32 effectId,
                                const SfxPlacement& placement);
  // The record (mask, light, fog, scattering) and the display-group word (0 sent as 1).
  static void ApplyDrawParameters(QfxEffectHandle* handle, tl_uint32 displayGroupWord, tl_int32 light, tl_int32 fog,
                                  tl_int32 scattering, const tl_uint32 drawGroups[4]);
  static void SetEffectTransform(QfxEffectHandle* handle, const SfxPlacement& placement);
  static void SetEffectSwitch(QfxEffectHandle* handle, bool on);

  // The 4x4 matrix aimed from the hit record's reference point (see the source).
  static Mtx44 BuildFacingMatrix(const SfxHitRecord& hit, const Mtx44& matrix);
  // A placement from a 4x4 matrix (translation row, the rotation's quaternion).
  static SfxPlacement PlacementFromMatrix(const Mtx44& matrix);

  // ---- scenes, plans and binders
  static tl_uint32 CreateBlockScene();
  static void ReleaseBlockScene(tl_uint32 entity);
  // The pass's three plan commands: the manager's first scene as target, its collector
  // factory, the end of the target.
  static void AddToDrawPlan(tl_uint32 plan);
  // Pending deletions carried out, then the collector factory reset (0x8028).
  static void FlushEffects();
  static void SetViewMatrix(const Mtx44& view);
  static void SetEffectTargets(tl_uint32 first, tl_uint32 second);
  static void LoadAreaBinder(tl_uint32 slot, tl_int32 area);
  static void LoadBlockBinder(tl_uint32 slot, tl_int32 area, tl_int32 block);
  static void ReleaseAreaBinder(tl_uint32 slot);
  static void ReleaseBlockBinder(tl_uint32 slot);
  // The effect resource of a definition going away: its instances and its entry leave
  // the selected manager (when it holds it).
  static void ReleaseEffectResource(const void* resource);

  // ---- fields
  static zarnFxManagerBase* GetManager();
  static tl_uint32 GetManagerScene();
  static tl_uint32 GetCollectorFactory();
  static tl_uint32 GetDefaultScene();
  static ZE4VA::FXHGForceManagerProxy* GetForceManagerProxy();
  static void SetWind(const Vec4& wind);
  // The selected manager's adapter takes the effects' environment colour (nothing without
  // one).
  static void SetEnvironmentColour(const tl_float32 colour[4]);
  static void SetEffectRegion(tl_uint32 region);
  static void SetUserValue0(tl_uint32 value);
  // Mask 6 for the next update (hides group 8).
  static void RequestDisplayMask();
  static void RequestDisplayMaskValue(tl_int32 mask);
  // The mask applied at once.
  static void ApplyDisplayMask(tl_int32 mask);
  // The effects freeze flag: the in-world step sets it for a frame whose effects must
  // not advance; the main loop clears it after the effects update.
  static void SetFreeze(bool frozen);
  static void ClearFreeze();
  // Null-safe addresses for the debug page (zeros while there is no instance).
  static Vec4* WindAddress();
  static Vec4* DebugWindAddress();
  static bool* DebugWindSwitchAddress();
  static tl_float32* SystemStressAddress();
  static tl_uint32* EffectRegionAddress();
  static bool* DebugRegionSwitchAddress();
  static tl_int32 GetAppliedDisplayMask();
  static bool UsesDebugger();
  // Area number of a binder slot (-1 empty) and whether it holds a capsule.
  static tl_int32 GetAreaSlotArea(tl_uint32 slot, bool* hasBinder);
  static tl_int32 GetBlockSlotArea(tl_uint32 slot, bool* hasBinder);

  virtual ~SfxMan();
  SfxMan(const SfxMan&) = delete;
  SfxMan& operator=(const SfxMan&) = delete;

 private:
  struct BinderSlot {
    tl_int32 area = -1;
    FileCap* binder = nullptr;
  };
  SfxMan() = default;
  bool CreateManagers(TLKR::TLAllocator* heap, TLHG::HGSystem* system, DbgMenuNode* debugRoot, bool selector,
                      tl_uint32 depthTexture);
  void InitializeManager(TLKR::TLAllocator* heap, TLHG::HGSystem* system, tl_uint32 depthTexture);
  void Shutdown();
  zarnFxManagerBase* Selected() const { return debuggerSelector_ ? debugger_ : manager_; }
  TLHG::HGSystem* System() const { return system_; }
  void ReleaseSlot(BinderSlot& slot);
  void UpdateRegion();

  zarnFxManagerBase* manager_ = nullptr;
  zarnFxManagerBase* debugger_ = nullptr;
  bool debuggerSelector_ = false;
  ZE4VA::FXHGForceManagerProxy* proxy_ = nullptr;
  Vec4 wind_ = {0, 0, 0, 0};
  bool debugWindSwitch_ = false;
  Vec4 debugWind_ = {0, 0, 0, 0};
  tl_float32 systemStress_ = 0.0f;
  tl_uint32 region_ = 0;
  bool debugRegionSwitch_ = false;
  tl_uint32 defaultScene_ = 0;
  tl_int32 appliedMask_ = -1;
  tl_int32 requestedMask_ = -1;
  BinderSlot areas_[kAreaSlots];
  BinderSlot blocks_[kBlockSlots];
  TLKR::TLAllocator* heap_ = nullptr;
  TLHG::HGSystem* system_ = nullptr;
};

}  // namespace NS_ZARN
