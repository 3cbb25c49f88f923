// What a character's life in the world needs of neighbours that are not built yet: the
// physics character of its controller, its model instance, the map collision parts it
// stands on, the game data's AI-player records, regions, the event system, the damage and
// AI-targeting lists, the map items and the draw layer. One narrow interface, installed
// by those neighbours (tests install fakes); the base answers as the program does while
// they are absent: no physics character, no model, no collision part, no game data.
//
// The records below are the values the character code reads and writes; a neighbour
// that has its own representation hands out a record it keeps in step.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"

namespace NS_ZARN {

class ChrIns;
class ChrInsProxyListener;
class MsbView;
class PlayerGameData;

// The physics character of a character's controller, as far as placement, presence and
// the floor read and write it.
struct ChrPhysicsState {
  tl_float32 angles[4] = {};        // pitch, yaw, roll, 0 (radians)
  tl_float32 position[4] = {0, 0, 0, 1};
  tl_float32 prevPosition[4] = {0, 0, 0, 1};
  tl_float32 velocity[4] = {};
  tl_uint8 warpFlags[3] = {};
  tl_uint8 floorContact = 0;        // standing on something (the floor-material byte)
  tl_uint8 contactState = 0;        // the state byte the touched-part rules test
  // The collision part under the feet, or null: what the base GetGroundPart answers.
  // Links that find the part themselves (the program's) answer GetGroundPart and leave
  // this null.
  void* groundPart = nullptr;
};

// The model instance's values the character writes, with the dirty bits it raises.
struct ChrModelState {
  enum : tl_uint32 {
    kDirtyWorld = 1u << 0 | 1u << 1,
    kDirtyDrawClass = 1u << 3,
    kDirtyDrawType = 1u << 4,
    kDirtyLight = 1u << 5,
    kDirtyFog = 1u << 6,
    kDirtyScat = 1u << 7,
    kDirtyDrawParam = 1u << 8,
    kDirtyVisible = 1u << 9,
    kDirtyAlpha = 1u << 10,
    kDirtyFloorAlpha = 1u << 11,
    kDirtyDrawGroup = 1u << 12,
    kDirtyUpdate = 1u << 13,
    kDirtyFlag = 1u << 14,
  };
  tl_uint32 dirty = 0;
  tl_uint8 flagByte = 0;       // bits 3-7: the 5-bit draw value
  tl_uint8 otherFlags = 0;     // bit 7: SetModelFlagBit7
  tl_int8 lightId = -1;
  tl_int8 fogId = -1;
  tl_int8 scatId = -1;
  tl_int16 drawParamId = -1;
  bool visible = true;
  tl_float32 alpha = 1.0f;
  tl_float32 floorAlpha = 1.0f;
  DrawGroupMask drawGroup = {{0, 0, 0, 0}};
  tl_float32 world[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  bool hasParams = false;      // the parameter block exists
  tl_float32 params[8] = {};
  tl_uint8 paramFlags = 0;     // bit 2: RaiseModelSubFlag
  void* drawEntity = nullptr;  // what the draw commands 56 and 57 name
  tl_int32 updates = 0;        // the model's own update ran this many times
  tl_int32 idWords[2] = {-1, -1};  // the model's two id words
  tl_uint8 drawClass = 0;      // 7 bits: the draw-class flag the character sets
  tl_int32 drawType = 0;       // 0..21
  tl_int32 drawTypeSet = 0;
};

// A map collision part (hit instance) as the character reads it.
struct ChrFloorPart {
  tl_int32 kind = 0;               // 0: a collision part
  tl_int32 hitType = 0;
  tl_uint8 enabled = 1;
  tl_uint8 state = 6;              // 6: ready
  tl_int8 blockIndex = -1;
  tl_int32 drawValue = 0;          // 5 bits
  DrawGroupMask drawGroup = {{0, 0, 0, 0}};
  DrawGroupMask dispGroup = {{0, 0, 0, 0}};
  tl_int8 lightId = -1;
  tl_int8 fogId = -1;
  tl_int8 scatId = -1;
  tl_int16 drawParamId = -1;
  bool playRegionHold = false;
  tl_float32 surfaceHeight = 0.0f;
  tl_int32 playRegionId = -1;
  tl_int8 soundSpace = -1;
  tl_int32 eventEntityId = -1;
  // The part's map name id and its lens flare, shadow, depth-of-field, tone map and tone
  // correction parameter ids (-1 none): the debug page's lines.
  tl_int32 mapNameId = -1;
  tl_int8 viewParamIds[5] = {-1, -1, -1, -1, -1};
  // The map id of the part's block (area in the top byte, block in the next; 0 unknown).
  tl_uint32 blockMapId = 0;
  // The part's event value (above 0: events watch the part's touches).
  tl_int32 eventValue = 0;
  // The part's layout name (narrow; null: unnamed, valid while the part is) and its
  // placement as its collision takes it (translation, then the Euler rotation).
  const char* name = nullptr;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 rotation[3] = {0.0f, 0.0f, 0.0f};
};

class ChrWorldLinks {
 public:
  virtual ~ChrWorldLinks() {}

  // ---- controller and physics character
  virtual ChrPhysicsState* GetPhysics(const ChrIns& chr) { return (void)chr, nullptr; }
  // The physics character's warp (ChrIns::WarpToPosition): its position and previous
  // position become the point, its three warp flags rise. The base writes them into the
  // physics record (nothing without one); a neighbour whose record is filled from the
  // body warps the body.
  virtual void WarpPhysics(ChrIns& chr, const tl_float32 position[4]);
  // Adds to the physics character's velocity (the event command's motion), taken in its
  // next step. The base adds to the physics record's velocity (nothing without one).
  virtual void AddPhysicsVelocity(ChrIns& chr, const tl_float32 velocity[4]);
  // The collision part under the character's feet, as its physics character finds it;
  // null off collision. The base: the physics record's ground part (null without one).
  virtual void* GetGroundPart(const ChrIns& chr);
  // The controller's 3x4 transform (rows of four); false without a controller.
  virtual bool GetCtrlTransform(const ChrIns& chr, tl_float32 out[12]);
  // ChrCtrl::SetRotationAngles: the first clamped to +-70 degrees, all wrapped.
  virtual void SetRotationAngles(ChrIns& chr, const tl_float32 angles[4]);
  // The base bodies of these run the character's own controller (nothing without one):
  // set-up (virtual operation 2; a controller still set up is released first), leave
  // (3), re-placement with the model matrices (5), the warp request (22).
  virtual void SetupCtrl(ChrIns& chr);
  virtual void LeaveCtrl(ChrIns& chr);
  virtual void RebuildCtrlTransform(ChrIns& chr);
  virtual void SetCtrlPosition(ChrIns& chr, const tl_float32 p[4], const tl_float32 a[4]);
  // The controller's ground test (false without a controller).
  virtual bool CtrlGroundTest(const ChrIns& chr);
  // Bit 8 (generated) of the controller's collision-state flags, then the filter update.
  virtual void SetCtrlGeneratedBit(ChrIns& chr, bool on) { (void)chr, (void)on; }
  // The proxy listener joins or leaves the physics character's proxy (the base: the
  // controller's physics character, nothing without one).
  virtual void AttachProxyListener(ChrIns& chr, ChrInsProxyListener* listener);
  virtual void DetachProxyListener(ChrIns& chr);
  // The time-act word of the running animation (GetEventAnimTaeFlags); 0 when unknown.
  // Default: 0: the animation queue's time-act word query is not built.
  virtual tl_int32 GetRunningAnimTaeWord(const ChrIns& chr) { return (void)chr, 0; }
  // The action controller's first event request word; the base writes it into the
  // action controller's frame words (ChrUpdateLinks::GetActionFrame; nothing without them).
  virtual void SetActionEventRequest(ChrIns& chr, tl_int32 value);

  // ---- model instance
  // The base answers through the body-model gate (ChrModelLinks.h).
  virtual ChrModelState* GetModel(const ChrIns& chr);
  // Draw command 56 (bind) or 57 (unbind) with the payload and the model's draw entity.
  virtual void QueueDrawCommand(tl_int32 command, void* payload, void* drawEntity);
  // The block draw entity of a world-info block (the payload of command 56).
  virtual void* GetBlockDrawPayload(tl_int32 blockIndex);

  // ---- map collision parts
  virtual bool ReadFloorPart(const void* part, ChrFloorPart& out) { return (void)part, (void)out, false; }
  // A collision part's light (0), fog (1) or scatter (2) parameter id, qualified by the
  // part's area slot as the draw parameters name it; -1: none (no part, another index or
  // no id in the part's record).
  virtual tl_int32 GetFloorParamId(const void* part, tl_int32 which);
  // The world hit manager's hit instance of (hit key, collision part id): the part of that
  // index in the block of that slot; null without the manager or such a part.
  virtual void* FindHitInstance(tl_int32 hitKey, tl_int32 partId);

  // ---- other world lists
  // Whether this machine drives the character; the base asks the manager's network
  // synchronisation.
  virtual bool HasNetSyncEntry(tl_int32 netSyncId);
  // Default: nothing: the attacks a character owns end with their own slots.
  virtual void ReleaseAttack(tl_int32 handle) { (void)handle; }
  // The character leaves the AI's target bank (through the AI's remover; nothing
  // without one).
  virtual void RemoveFromTargeting(ChrIns& chr);
  // The map item whose owner is the handle resets its item lot (the first one only).
  // Default: nothing: what resetting the owner's map item does to it is not given.
  virtual void ResetItemLotOwnedBy(tl_int32 handle) { (void)handle; }
  // The region-shape containment test of a layout's region with a point.
  virtual bool RegionContains(const MsbView& layout, tl_int32 regionIndex, const tl_float32 point[4]) {
    return (void)layout, (void)regionIndex, (void)point, false;
  }
  virtual void DrawRegionShape(const MsbView& layout, tl_int32 regionIndex) { (void)layout, (void)regionIndex; }
  // Event notice 54: the generator of that entity id revived the character of that id.
  virtual void NotifyGeneratorRevive(tl_int32 generatorEntityId, tl_int32 chrEntityId) {
    (void)generatorEntityId, (void)chrEntityId;
  }

  // ---- game system, game data and session
  // Any of the game manager's three character-suppression switches.
  // Default: false: the game manager's character-suppression switches are debug switches, off.
  virtual bool AreChrsSuppressed() { return false; }
  // The base asks the installed session gate (false without one).
  virtual bool IsMultiplayClient();
  // A free AI-player game-data record filled for the chara-init id, with its player
  // number; null: none free.
  virtual void* AllocAiPlayerData(tl_int32 charaInitId, tl_int32& playerNo) {
    (void)charaInitId;
    playerNo = -1;
    return nullptr;
  }
  // The local player's game data, and a player's by its player number (the session's
  // players); null: none.
  virtual PlayerGameData* GetLocalPlayerGameData() { return nullptr; }
  // The local player's CHR_TYPE and player number (the human type 0 and number 0
  // without game data).
  virtual tl_int32 GetLocalPlayerChrType() { return 0; }
  virtual tl_int32 GetLocalPlayerNumber() { return 0; }
  virtual PlayerGameData* GetPlayerGameData(tl_int32 playerNo) { return (void)playerNo, nullptr; }
  // The player's game data filled again from the CharaInitParam row of the id.
  virtual void RefillFromCharaInit(ChrIns& chr, tl_int32 charaInitId) { (void)chr, (void)charaInitId; }
  // The game data's three generator respawn counters; null: no game data.
  // Default: null: the game data lays out no generator respawn counters.
  virtual tl_int32* GetGeneratorRespawnCounters() { return nullptr; }
  // The attribute byte of a CharaInitParam row (table 0) or an NpcParam row (table 1);
  // -1 when the row is absent.
  // Default: -1: the rows' attribute byte offset is not given.
  virtual tl_int32 GetInitAttributeByte(tl_int32 table, tl_int32 id) { return (void)table, (void)id, -1; }
  // The reset special effects (110..119) and their like go to the character's list.
  virtual void AddSpecialEffect(ChrIns& chr, tl_int32 effectId) { (void)chr, (void)effectId; }
  // The world character manager's placement point for a character (model 6041's rule);
  // false: none (the manager keeps no placement points yet).
  // Default: false: no rule gives the manager placement points.
  virtual bool FindPlacementPoint(const ChrIns& chr, tl_float32 position[4], tl_float32 angles[4]) {
    return (void)chr, (void)position, (void)angles, false;
  }
};

// The installed gate; the base when none (or null) is installed.
ChrWorldLinks& GetChrWorldLinks();
// What takes a character out of the AI's target bank; installed by the AI, null removes it.
typedef void (*ChrTargetingRemover)(ChrIns& chr);
void SetChrTargetingRemover(ChrTargetingRemover remover);
void SetChrWorldLinks(ChrWorldLinks* links);

}  // namespace NS_ZARN
