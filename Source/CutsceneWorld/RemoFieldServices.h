// The program's cutscene services over the systems that exist: the world the scene plays
// in (the current field area's blocks and their map layouts, the map pieces, objects,
// collision parts and characters placed there, the file manager for the parts' model
// files) and the model manager's loaded models, which a cut poses as its own.
//
// Installing this family (it installs itself when linked) makes every new cutscene scene
// use them. Main thread only.
#pragma once

#include "Source/Cutscene/RemoServices.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

class ChrAsmModel;
class ChrAsmPartFile;
class ChrBodyScale;
struct ChrAsmEquipState;
class FieldArea;
class FlverModel;
class GameRend;
class PlayerIns;
class MsbView;
class RemoPlayIns;
struct GameRendParamBlend;

// What a scene reads of a placed part of a block's layout: its kind (the part type), its
// draw bytes 4-6, 13 and 15-21 (from the part's common block; a missing block leaves them
// 0), its model's file name, the block's map name and, for characters, the index of the
// collision part they name (kinds 2 and 10; in the whole parts list; -1 none). False when the layout has
// no part of that name (compared without regard to case); the first such part counts.
// `kindIndex` (may be null) takes the part's place among the parts of its kind: the parts
// of that kind before it, wherever they stand. A part whose place lies outside its kind's
// list (a kind no list holds) is refused: false, with a trace.
bool RemoReadLayoutPart(const MsbView& layout, const char* name, RemoLayoutPart* out, tl_int32* kindIndex);
// The same for the part at a place of the whole parts list; false outside it.
bool RemoReadLayoutPartAt(const MsbView& layout, tl_int32 index, RemoLayoutPart* out, tl_int32* kindIndex);

// The world service over the current field area (FieldArea::GetInstance): every call
// answers as an empty world while there is none.
class RemoFieldWorld : public RemoWorldService {
 public:
  bool GetBlock(tl_int32 slot, tl_int32* areaIndex, tl_uint32* mapId, Mtx44* world) const override;
  bool GetPlayer(tl_int32 chrHandle, tl_uint8* bodyType, tl_int32* equipSoundNo) const override;
  bool IsReady() const override;
  tl_int32 FindAreaIndex(tl_int32 areaNo) const override;
  bool FindLayoutPart(tl_int32 areaNo, tl_int32 blockNo, const char* name, RemoLayoutPart* out) const override;
  bool GetLayoutPartAt(tl_int32 areaNo, tl_int32 blockNo, tl_int32 index, RemoLayoutPart* out) const override;
  void* FindPlayer(tl_int32 chrHandle) const override;
  bool RequestBlock(tl_int32 areaNo, tl_int32 blockNo) override;
  void* RequestFile(const char* path) override;
  bool IsFileLoaded(void* file) const override;
  void ReleaseFile(void* file) override;
  const void* GetKeptHit(tl_int32 slot) const override;
  void SetKeptHit(tl_int32 slot, const void* hit) override;
  void SetCurrentHit(const void* hit) override;
  bool GetHitName(const void* hit, tl_wchar* out, tl_uint32 capacity) const override;
  void SetPlacedVisible(tl_int32 kind, void* instance, bool visible) override;
  // Characters with an equipment assembly (players) draw an assembled appearance.
  bool HasAssembledAppearance(const void* character) const override;
  tl_int32 GetCharacterHandle(const void* character) const override;
  bool GetHitLocation(const void* hit, tl_int32* areaNo, tl_int32* mapId) const override;
  // The model number of the character resource's model override (-1 none).
  tl_int32 GetCharacterModelNumber(const void* character) const override;
};

// The model service over the model manager (FlverMan): a cut model is a model instance
// of the loaded resource of that name, with the draw-entity selection mask it is given.
// What an assembled cut model takes of its character: the face's model and animation
// file (none without a face), the face's vector (when it has a face) and the two
// appearance values, the game data's records at bytes 896 and 912 ((0, 0, 0, 1) and
// (0, 0, 0, 0) without game data). Null: the defaults.
struct RemoAsmLook {
  const FlverModel* faceModel = nullptr;
  ChrAsmPartFile* faceAnim = nullptr;
  bool hasFaceVector = false;
  Vec4 faceVector = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 appearance[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
};
RemoAsmLook ReadRemoAsmLook(const PlayerIns* player);
// An assembled cut model dressed for a step: the look, the display mode's bits 0-2 as the
// assembly's detach-stowed, skip-part-2 and skip-part-6 flags, then the equipment.
void RemoDressAsmModel(ChrAsmModel* model, const RemoAsmLook& look, const ChrAsmEquipState& equip, bool faceOff,
                       tl_uint8 displayMode);
// Its body bones from the cut skeleton: body bone b takes bones[b] (world space) where
// drivers[b] is not negative, scaled by the body-scale factors (shape values 1 to 5).
void RemoPoseAsmBody(ChrAsmModel* model, const Mtx44* bones, const tl_int32* drivers, tl_int32 count,
                     const ChrBodyScale& scale);

class RemoFieldModels : public RemoModelService {
 public:
  void GetDrawFlagPreset(bool mapPiece, tl_uint8 out[4]) const override;
  void* Create(const char* name, const tl_uint8 drawFlags[4], tl_uint32 selectionMask) override;
  void Release(void* model) override;
  void SetVisible(void* model, bool visible) override;
  void Update(void* model) override;
  tl_uint32 GetDrawEntity(void* model) const override;
  tl_int32 GetBoneCount(void* model) const override;
  const char* GetBoneName(void* model, tl_int32 bone) const override;
  void SetBoneMatrix(void* model, tl_int32 bone, const Mtx44& world) override;
  void SetDrawParams(void* model, tl_int32 area, const tl_uint8 low[3]) override;
  void SetOpacity(void* model, tl_float32 opacity) override;
  bool GetDummyPolyMatrix(void* model, tl_int32 id, Mtx44* out) const override;
  // The mode and intensity as the model's effect parameter id and weight (cut models).
  void SetEffectMode(void* model, tl_int32 mode, tl_float32 intensity) override;
  // Assembled characters (players): the part resource loads the parts of the player's
  // equipment through the file manager with the player's own part rules (the model hold
  // left out); the assembled model wears them over "c0000" with the player's face and
  // body scale, and every pose step dresses it again (RemoDressAsmModel) with the step's
  // display mode. A player gone takes its face off the model.
  void* CreateAsmResource(const void* character) override;
  void ReleaseAsmResource(void* resource) override;
  bool RequestAsmParts(void* resource, const void* character) override;
  void* CreateAsmModel(void* resource, const void* character, const tl_uint8 drawFlags[4],
                       tl_uint8 displayMode) override;
  void ApplyAsmEquipment(void* model, const void* character, tl_uint8 displayMode) override;
  void PoseAsmModel(void* model, const void* character, const Mtx44* bones, const tl_int32* drivers, tl_int32 count,
                    tl_uint8 displayMode, tl_float32 dt) override;

 private:
  bool IsAsm(void* model) const;
};

// The effect service over the field's effects backend (WorldSfxBackend; nothing spawns
// without one): a handle names one spawned instance until it is deleted or another
// spawn takes its place; an earlier spawn's handle in that place names nothing.
class RemoFieldEffect : public RemoEffectService {
 public:
  static constexpr tl_int32 kHandles = 512;
  tl_int32 Spawn(tl_int32 effectId, const Mtx44& placement) override;
  bool IsAlive(tl_int32 handle) const override;
  void DeleteWithChildren(tl_int32 handle) override;
  void Place(tl_int32 handle, const Mtx44& placement) override;

 private:
  struct Entry {
    tl_uint32 effect = 0;
    tl_int32 generation = 0;
  };
  Entry* Find(tl_int32 handle);
  const Entry* Find(tl_int32 handle) const;
  Entry entries_[kHandles];
};

// The point-light service over the field's point-light backend (WorldPointLightBackend;
// nothing is allocated without one): the light's table is the bank of its area slot, or
// the common one for -1.
class RemoFieldLight : public RemoLightService {
 public:
  tl_int32 Allocate(tl_int16 drawParamId, tl_int32 kind, tl_int32 table, const Vec4& position) override;
  void Free(tl_int32 index) override;
  void Move(tl_int32 index, const Vec4& position) override;
};

// The scene owner of a game renderer: cut models of map pieces and dummies join the
// renderer's area scene; the cut-start command has no target (0) while the image filter,
// whose camera-blur history it resets, does not exist. One per renderer, kept while the
// family is linked (a renderer outlives every scene it owns).
class RemoRendOwner : public RemoScnOwner {
 public:
  explicit RemoRendOwner(GameRend* renderer = nullptr) : renderer_(renderer) {}
  tl_int32 GetCutStartValue() const override { return 0; }
  tl_uint32 GetDrawGroup() const override;
  GameRend* GetRenderer() const { return renderer_; }

 private:
  GameRend* renderer_;
};
// The owner of the renderer (null for none; the same owner for the same renderer).
const RemoScnOwner* GetRemoRendOwner(GameRend* renderer);

// The cutscene's values for the renderer while its camera drives it: the character-group
// flag is the play instance's step flag 16 (0 hides the world's characters), the five
// override blends are the scene's draw-parameter entries (lens flare, shadow, depth of
// field, tone map, tone correction).
void RemoRendererValues(const RemoPlayIns& play, tl_uint8* characterGroup, GameRendParamBlend overrides[5]);
// The hand-over: the renderer's camera reset to the cutscene's, those values and the
// override flag set.
void HandRemoCameraToRenderer(GameRend* renderer, const Mtx44& camera, tl_float32 fov, const RemoPlayIns& play);

// The sound service over the field's sounds (PlaySoundById and the field's sound
// backend; nothing plays without one): a handle names one played cue until it is stopped
// or another sound takes its place, and a handle of an earlier sound in that place names
// nothing.
class RemoFieldSound : public RemoSoundService {
 public:
  static constexpr tl_int32 kHandles = 256;
  tl_int32 Play(tl_int32 type, tl_int32 number, const Vec4& position) override;
  bool IsPlaying(tl_int32 handle) const override;
  void Stop(tl_int32 handle) override;
  void MoveEmitter(tl_int32 handle, const Vec4& position) override;

 private:
  struct Entry {
    tl_uint32 cue = 0;
    tl_uint32 emitter = 0;
    tl_int32 generation = 0;
    bool inUse = false;
  };
  Entry* Find(tl_int32 handle);
  const Entry* Find(tl_int32 handle) const;
  Entry entries_[kHandles];
};

// The screen fade service over the game flow's fade layers: a layer starts at `from` and
// fades to `to` over the time (at once for no time). Colour channels are byte values,
// alpha runs 0..1; both are rounded and kept within a byte.
class RemoFieldFade : public RemoFadeService {
 public:
  void SetLayer(tl_int32 layer, const Vec4& from, const Vec4& to, tl_float32 time) override;
};

// The rumble service over the pad rumble manager: the request word is the rumble's flags
// (positional byte, timed byte, group mask), the radii 0.
class RemoFieldRumble : public RemoRumbleService {
 public:
  void Request(tl_int32 rumbleId, tl_uint32 requestWord, const Vec4& position) override;
};

// The commands a cut model posts, read back: 0x803E (the draw entity, then per blend slot
// ids A and B as i16 and progress, length and elapsed as f32) and 0x8042 (the draw entity,
// an f32 value and the i16 draw-parameter group). False for a payload of another length.
bool RemoReadModelBlends(const void* payload, tl_uint32 size, tl_uint32* entity, RemoDrawParamBlend out[3]);
bool RemoReadOwnBlend(const void* payload, tl_uint32 size, tl_uint32* entity, tl_float32* value, tl_int16* group);

// The graphics command stream of the game's graphics system: a cut model's blends and its
// own blend target go to its draw entity as the model draw entity's commands. Other codes
// (the cut start's value needs a scene owner, which the program has none of) and the debug
// markers are left out.
class RemoFieldDraw : public RemoDrawService {
 public:
  void PostCommand(tl_uint32 code, const void* payload, tl_uint32 size) override;
  // Axes of the size at the placement and the text at its position, in the world's
  // debug drawing layer (EzDraw 0).
  void DebugMarker(const Mtx44& placement, tl_float32 size, const char* text) override;
  // Scene commands 56 and 57 to the group.
  void AddToDrawGroup(tl_uint32 group, tl_uint32 entity) override;
  void RemoveFromDrawGroup(tl_uint32 group, tl_uint32 entity) override;
};

// The field's sound backend over the game sound system (ZarnSoundSystem; every call
// answers the invalid handle or nothing while it does not run): map-event sounds are
// prepared at their point's position, played sounds follow an emitter at the position.
class FieldSoundBackend : public WorldSoundBackend {
 public:
  WorldSoundHandle CreateSoundForMapEvent(const MapPointParam* point, tl_int32 category, tl_int32 number) override;
  void Play(const WorldSoundHandle& sound) override;
  void Stop(const WorldSoundHandle& sound) override;
  void Pause(const WorldSoundHandle& sound) override;
  void Resume(const WorldSoundHandle& sound) override;
  bool HasStarted(const WorldSoundHandle& sound) override;
  bool IsStopped(const WorldSoundHandle& sound) override;
  bool IsPlaying(const WorldSoundHandle& sound) override;
  // 0 turns the sound system's emitter octrees off; other values change nothing.
  void SetEmitterOctreeFlag(tl_int32 value) override;
  WorldSoundHandle PlaySoundIdWithEmitter(const char* cueName, const Vec4& position) override;
};

// World, models, commands, sounds, effects, point lights, the screen fade and rumble, as
// the program's scenes get them.
void GetRemoFieldServices(RemoServices* out);

// The program's gate of the cutscene and online steps over what exists of their
// neighbours: the renderer's scene owner and cutscene camera, the world character
// manager's local player and the menu manager's id pairs (slot flag as given); the rest
// as the base answers. Installed with the services.
class FieldStepLinks : public WorldStepLinks {
 public:
  const RemoScnOwner* GetRemoOwner(GameRend* renderer) override { return GetRemoRendOwner(renderer); }
  tl_int32 GetLocalPlayerHandle() override;
  // The local player character's type, and its game data's (the online step keeps the
  // two alike and announces a change to the session).
  bool GetLocalPlayerChrType(tl_int32* type) override;
  bool SetLocalGameDataChrType(tl_int32 type) override;
  // A party packet's character takes its type through the world character manager.
  bool ChangeChrType(tl_int32 handle, tl_int32 type, tl_int32 teamValue) override;
  void HandRemoCamera(GameRend* renderer, const Mtx44& camera, tl_float32 fov, const RemoPlayIns& play) override {
    HandRemoCameraToRenderer(renderer, camera, fov, play);
  }
  bool HasMenuMan() override;
  void SetMenuIdPair(tl_int32 id, tl_int32 value, tl_int32 slot) override;
  // The local player warped within the area (the current field area when none is given)
  // into the block of the hit's layout at the position and rotation; nothing without a
  // hit that a layout places.
  void WarpPlayer(FieldArea* area, const void* hit, const Vec4& position, const Vec4& rotation) override;
  // After a cutscene the map hit under the focus character becomes the area's focus hit;
  // the player is resident once that hit is set and its view is ready (no field area:
  // nothing to wait for). The player's own control is not stepped here.
  void StepPlayerAfterRemo(FieldArea* area, tl_float32 dt) override;
  bool IsPlayerHitResident(FieldArea* area) override;
  // The field area's view is ready (no field area: ready).
  bool IsAreaReadyForRemo(FieldArea* area) override;
  // The talk manager's talk value pair: the previous takes the current, the current
  // becomes -1 (the block talk tables whose running talks a request stops do not exist
  // yet).
  void StopTalksForRemo() override;
};

}  // namespace NS_ZARN
