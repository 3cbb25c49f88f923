// The services a playing cutscene calls outside itself, one interface per neighbour
// (sound, effects, point lights, screen fade, rumble, the graphics command stream).
// The game hands real ones in; a null service leaves its calls out. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// One blend slot of a part's draw parameters (or of the scene's entries): two draw-
// parameter ids and how far the blend from A to B has gone.
struct RemoDrawParamBlend {
  tl_int16 idA = -1;
  tl_int16 idB = -1;
  tl_float32 progress = 0.0f;
  tl_float32 length = 0.0f;
  tl_float32 elapsed = 0.0f;
};

// Sound cues: a handle is >= 0 while it names a cue, -1 for none.
class RemoSoundService {
 public:
  virtual ~RemoSoundService() {}
  virtual tl_int32 Play(tl_int32 type, tl_int32 number, const Vec4& position) = 0;
  virtual bool IsPlaying(tl_int32 handle) const = 0;
  virtual void Stop(tl_int32 handle) = 0;
  virtual void MoveEmitter(tl_int32 handle, const Vec4& position) = 0;
};

// Effect instances: a handle is >= 0 while it names an instance, -1 for none.
class RemoEffectService {
 public:
  virtual ~RemoEffectService() {}
  virtual tl_int32 Spawn(tl_int32 effectId, const Mtx44& placement) = 0;
  virtual bool IsAlive(tl_int32 handle) const = 0;
  virtual void DeleteWithChildren(tl_int32 handle) = 0;
  virtual void Place(tl_int32 handle, const Mtx44& placement) = 0;
};

// Point lights: Allocate gives an index >= 0, or -1 when the program has none left.
// table: the draw-parameter area index 0..11, or -1 for the common table.
class RemoLightService {
 public:
  virtual ~RemoLightService() {}
  virtual tl_int32 Allocate(tl_int16 drawParamId, tl_int32 kind, tl_int32 table, const Vec4& position) = 0;
  virtual void Free(tl_int32 index) = 0;
  virtual void Move(tl_int32 index, const Vec4& position) = 0;
};

// The screen fade manager's layers (colours rgba, time in seconds).
class RemoFadeService {
 public:
  virtual ~RemoFadeService() {}
  virtual void SetLayer(tl_int32 layer, const Vec4& from, const Vec4& to, tl_float32 time) = 0;
};

class RemoRumbleService {
 public:
  virtual ~RemoRumbleService() {}
  virtual void Request(tl_int32 rumbleId, tl_uint32 requestWord, const Vec4& position) = 0;
};

// Model instances of the model manager: a cut creates its own over a resource found
// by name. A draw entity of 0 means none.
class RemoModelService {
 public:
  virtual ~RemoModelService() {}
  // The draw-flag preset of a map piece (true) or an object (false).
  virtual void GetDrawFlagPreset(bool mapPiece, tl_uint8 out[4]) const = 0;
  // A model over the resource `name` with the draw flags and the draw-entity
  // selection mask (the service adds 0x80 for resources that ask for it); null when
  // the model manager holds no such resource.
  virtual void* Create(const char* name, const tl_uint8 drawFlags[4], tl_uint32 selectionMask) = 0;
  virtual void Release(void* model) = 0;
  virtual void SetVisible(void* model, bool visible) = 0;
  virtual void Update(void* model) = 0;
  virtual tl_uint32 GetDrawEntity(void* model) const = 0;
  // The model's bones: count, name, and its animated world matrix (setting one makes
  // the model animated).
  virtual tl_int32 GetBoneCount(void* model) const {
    (void)model;
    return 0;
  }
  virtual const char* GetBoneName(void* model, tl_int32 bone) const {
    (void)model, (void)bone;
    return nullptr;
  }
  virtual void SetBoneMatrix(void* model, tl_int32 bone, const Mtx44& world) { (void)model, (void)bone, (void)world; }
  // The draw-parameter area (the area index of the slot-1 id, -1 none) and the low bytes
  // of the three default ids (255 for a negative id).
  virtual void SetDrawParams(void* model, tl_int32 area, const tl_uint8 low[3]) { (void)model, (void)area, (void)low; }
  // The model's opacity (1 opaque).
  virtual void SetOpacity(void* model, tl_float32 opacity) { (void)model, (void)opacity; }
  // The model's effect mode (0 off) and its intensity.
  virtual void SetEffectMode(void* model, tl_int32 mode, tl_float32 intensity) {
    (void)model, (void)mode, (void)intensity;
  }
  // The world matrix of the model's first dummy polygon of the id; false when it has none.
  virtual bool GetDummyPolyMatrix(void* model, tl_int32 id, Mtx44* out) const {
    (void)model, (void)id, (void)out;
    return false;
  }

  // ---- assembled characters (the player's form wears the parts of its equipment)
  // A part resource for the character's equipment; null when none can be made (the
  // character then waits for no parts and wears none).
  virtual void* CreateAsmResource(const void* character) {
    (void)character;
    return nullptr;
  }
  virtual void ReleaseAsmResource(void* resource) { (void)resource; }
  // Asks for the parts of the character's current equipment; true once all are present.
  virtual bool RequestAsmParts(void* resource, const void* character) {
    (void)resource, (void)character;
    return true;
  }
  // The assembled model over the body "c0000" and the resource's parts, with the
  // character's body scale and face and its equipment applied with the display mode;
  // null when it cannot be made. The generic model calls above (visibility, update, draw
  // entity, draw parameters, opacity, release) take it as well.
  virtual void* CreateAsmModel(void* resource, const void* character, const tl_uint8 drawFlags[4],
                               tl_uint8 displayMode) {
    (void)resource, (void)character, (void)drawFlags, (void)displayMode;
    return nullptr;
  }
  // The character's equipment applied to the assembled model again with the display mode.
  virtual void ApplyAsmEquipment(void* model, const void* character, tl_uint8 displayMode) {
    (void)model, (void)character, (void)displayMode;
  }
  // One pose step of the assembled model: body bone b takes bones[b] (world space) where
  // drivers[b] is not negative; with the character (null when it is gone) its face and
  // appearance values and its equipment with the display mode; then the model advances
  // by dt.
  virtual void PoseAsmModel(void* model, const void* character, const Mtx44* bones, const tl_int32* drivers,
                            tl_int32 count, tl_uint8 displayMode, tl_float32 dt) {
    (void)model, (void)character, (void)bones, (void)drivers, (void)count, (void)displayMode, (void)dt;
  }
};

// The graphics command stream (game command codes) and the debug drawing layer.
class RemoDrawService {
 public:
  virtual ~RemoDrawService() {}
  virtual void PostCommand(tl_uint32 code, const void* payload, tl_uint32 size) = 0;
  virtual void DebugMarker(const Mtx44& placement, tl_float32 size, const char* text) = 0;
  // Adds a model's draw entity to a draw group (scene command 56), or removes it (57).
  virtual void AddToDrawGroup(tl_uint32 group, tl_uint32 entity) { (void)group, (void)entity; }
  virtual void RemoveFromDrawGroup(tl_uint32 group, tl_uint32 entity) { (void)group, (void)entity; }
};

// A placed part of a block's map layout, as the cut's parts bind to it: its kind
// (0 map piece, 1 object, 2 character, 4 player, 5 hit, 9 and 10 dummies), its draw
// bytes 4-6, 13 and 15-21 (index = byte number), the place in the parts list of the hit
// a character refers to (-1 none) and the world's instance of it (null when the block
// has none).
struct RemoLayoutPart {
  tl_int32 kind = -1;
  tl_uint8 drawBytes[22] = {};
  tl_int32 hitRef = -1;
  void* instance = nullptr;
  char modelName[32] = {};  // the layout model's file name
  char mapName[16] = {};    // the block's map name ("m10_02_00_00")
};

// The world the scene plays in: the field area's blocks and hits and the placed
// characters.
class RemoWorldService {
 public:
  virtual ~RemoWorldService() {}
  // The block in `slot`: its area's index in the world's area list, its map id and its
  // world matrix. False when the slot is invalid or empty.
  virtual bool GetBlock(tl_int32 slot, tl_int32* areaIndex, tl_uint32* mapId, Mtx44* world) const = 0;
  // The player's body type and equipment sound number; false when the character is gone.
  virtual bool GetPlayer(tl_int32 chrHandle, tl_uint8* bodyType, tl_int32* equipSoundNo) const = 0;
  // The field area has loaded what it was asked for.
  virtual bool IsReady() const = 0;
  // The index in the world's area list of the area with number `areaNo`; -1 when the
  // world holds no such area.
  virtual tl_int32 FindAreaIndex(tl_int32 areaNo) const {
    (void)areaNo;
    return -1;
  }
  // The first part of the map layout of the block (area number, block number) whose name
  // equals `name` without regard to case; false when the block is not loaded or holds
  // none.
  virtual bool FindLayoutPart(tl_int32 areaNo, tl_int32 blockNo, const char* name, RemoLayoutPart* out) const {
    (void)areaNo, (void)blockNo, (void)name, (void)out;
    return false;
  }
  // The part at a place of the block's whole parts list (its instance left null); false
  // when the block is not loaded or has no part there.
  virtual bool GetLayoutPartAt(tl_int32 areaNo, tl_int32 blockNo, tl_int32 index, RemoLayoutPart* out) const {
    (void)areaNo, (void)blockNo, (void)index, (void)out;
    return false;
  }
  // The character of a character handle (the player's for its handle), or null.
  virtual void* FindPlayer(tl_int32 chrHandle) const {
    (void)chrHandle;
    return nullptr;
  }
  // Asks the field area to load the block (area number, block number); true once it is
  // loaded. False also when the field area takes no further block.
  virtual bool RequestBlock(tl_int32 areaNo, tl_int32 blockNo) {
    (void)areaNo, (void)blockNo;
    return false;
  }
  // File capsules: a request by path ("map:/m10_02_00_00/m2000B1.flver") gives a
  // handle (null when the file cannot be requested), released once.
  virtual void* RequestFile(const char* path) {
    (void)path;
    return nullptr;
  }
  virtual bool IsFileLoaded(void* file) const {
    (void)file;
    return false;
  }
  virtual void ReleaseFile(void* file) { (void)file; }
  // The field area's eight kept hits (slot 0..7; null empty) and its current and
  // reference hit.
  virtual const void* GetKeptHit(tl_int32 slot) const {
    (void)slot;
    return nullptr;
  }
  virtual void SetKeptHit(tl_int32 slot, const void* hit) { (void)slot, (void)hit; }
  virtual void SetCurrentHit(const void* hit) { (void)hit; }
  // The wide name of the map-layout part of a hit instance (debug label); false when it
  // has none.
  virtual bool GetHitName(const void* hit, tl_wchar* out, tl_uint32 capacity) const {
    (void)hit, (void)out, (void)capacity;
    return false;
  }
  // Hides or shows the world's own instance of a placed map piece (kind 0: its visible
  // bit) or object (kind 1: the object manager's hide and show).
  virtual void SetPlacedVisible(tl_int32 kind, void* instance, bool visible) {
    (void)kind, (void)instance, (void)visible;
  }
  // The bound character draws an assembled appearance (the player's form does).
  virtual bool HasAssembledAppearance(const void* character) const {
    (void)character;
    return false;
  }
  // The character's handle (found again each step with FindPlayer); -1 for none.
  virtual tl_int32 GetCharacterHandle(const void* character) const {
    (void)character;
    return -1;
  }
  // Releases an object a scene held, with the flag.
  virtual void ReleaseObject(void* object, tl_int32 flag) { (void)object, (void)flag; }
  // The character's own model number from its character parameter row; -1 when the row
  // names none (or the character is gone).
  virtual tl_int32 GetCharacterModelNumber(const void* character) const {
    (void)character;
    return -1;
  }
  // The area number and map id of the block whose layout places the hit; false for none.
  virtual bool GetHitLocation(const void* hit, tl_int32* areaNo, tl_int32* mapId) const {
    (void)hit, (void)areaNo, (void)mapId;
    return false;
  }
};

// What the creating step hands the scene: the draw group cut models go into and the
// value every cut start posts to the graphics command stream.
class RemoScnOwner {
 public:
  virtual ~RemoScnOwner() {}
  // The target of the cut-start command (0: none, nothing is posted).
  virtual tl_int32 GetCutStartValue() const = 0;
  // The draw group cut models of map pieces and dummies join while shown (0: none).
  virtual tl_uint32 GetDrawGroup() const { return 0; }
};

struct RemoServices {
  RemoWorldService* world = nullptr;
  RemoSoundService* sound = nullptr;
  RemoEffectService* effect = nullptr;
  RemoLightService* light = nullptr;
  RemoFadeService* fade = nullptr;
  RemoRumbleService* rumble = nullptr;
  RemoDrawService* draw = nullptr;
  RemoModelService* model = nullptr;
};

}  // namespace NS_ZARN
