// The body model of a character: the model instance `ChrIns::model` points at, the
// record of its values the character code writes (ChrModelState), its frame (placement
// from the controller, the animated pose, the written values, the model's own update),
// its dummy polygons, its physics parts and its place in a block's draw scene. The model
// classes live with the program's models; they install this gate. The base answers as a
// program without models: no model is made, nothing is drawn or placed.
//
// The character gates' model entries (ChrWorldLinks::GetModel, QueueDrawCommand and
// GetBlockDrawPayload, ChrUpdateLinks::UpdateModelFrame and
// ChrActionLinks::GetDummyPolyMatrices) answer through this gate unless their own
// installed form replaces them.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"

namespace NS_ZARN {

class ChrIns;
class EneDat;
class MdlMtx;
class AniSklToMdlMtx;
class AnimPackageCapsule;
class PlayerIns;
struct ChrModelState;
struct MapPartCommon;

// What #24 step 4 brings from the body model into the assembled model: the body's
// display byte (bits 3-7 go over), its light, fog and scattering ids, draw id, alpha
// (already times #217), second float, its four-word colour (the draw-group mask's
// place), the part-kind and mode bytes; the animation byte's bits (0: aiming; 1 and 2:
// state kind 57) go to the assembly flags after the parts are applied (SetAsmModelValue 5).
struct PlayerAsmLook {
  tl_uint8 displayByte = 0x5F;
  tl_uint8 lightIndex = 0;
  tl_uint8 fogIndex = 255;
  tl_uint8 scatteringIndex = 255;
  tl_int16 drawId = -1;
  tl_float32 alpha = 1.0f;
  tl_float32 secondFloat = 1.0f;
  DrawGroupMask colour = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  tl_uint8 partKind = 0;
  tl_uint8 mode = 0;
};

// What #24 steps 5, 7 and 8 hand the assembled model.
struct PlayerAsmFrame {
  tl_int32 stage = 0;         // 0: the animation step (5); 1: the update and values (7, 8)
  tl_float32 dt = 0.0f;
  tl_int32 animStep = 2;      // 0 first, 1 second, 2 the equipment parts' update
  tl_int32 animEntry = -1;    // the current base or upper animation entry
  tl_float32 animTime = 0.0f;
  tl_float32 faceValue = 0.0f;
  tl_float32 faceVector[4] = {};
  tl_float32 colourA[4] = {};  // the game data's records at bytes 896 and 912
  tl_float32 colourB[4] = {};
  bool hasColours = false;
  tl_float32 eyeScroll[2] = {};
};

class ChrModelLinks {
 public:
  virtual ~ChrModelLinks() {}

  // The body model of the FLVER of that name with the four draw-flag bytes; `chr.model`
  // points at it (a model made before is released first). False (and no model) when
  // the FLVER is not loaded.
  virtual bool CreateBodyModel(ChrIns& chr, const tl_wchar* name, const tl_uint8 flags[4]) {
    return (void)chr, (void)name, (void)flags, false;
  }
  // Releases the body model (its physics parts first); `chr.model` becomes null.
  virtual void ReleaseBodyModel(ChrIns& chr);
  // The record of the body model's values; null without a model.
  virtual ChrModelState* GetModelState(const ChrIns& chr) { return (void)chr, nullptr; }
  // The frame of the body model: the controller's world matrix, the animated pose, the
  // record's changed values, the physics parts' step and the model's own update.
  virtual void UpdateModelFrame(ChrIns& chr, tl_float32 dt, bool reduced) { (void)chr, (void)dt, (void)reduced; }
  // The two words of the display mask (the model's 16-bit and 32-bit mesh masks); the
  // model is flagged as changed when they differ.
  virtual void SetDisplayMask(ChrIns& chr, tl_uint32 a, tl_uint32 b) { (void)chr, (void)a, (void)b; }
  // The physics parts of the body model from the character binder's physics
  // description (bound with the flag); false when there is none.
  virtual bool BindPhysicsParts(ChrIns& chr, const EneDat* data, bool flag) {
    return (void)chr, (void)data, (void)flag, false;
  }
  // Up to `count` world 3x4 matrices of the body's dummy polygons with the id; their
  // number (0 without a model).
  virtual tl_int32 GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count) {
    return (void)chr, (void)id, (void)out, (void)count, 0;
  }
  // Draw command 56 (the scene of the payload takes the draw entity) or 57 (gives it up).
  virtual void QueueDrawCommand(tl_int32 command, void* payload, void* drawEntity) {
    (void)command, (void)payload, (void)drawEntity;
  }
  // The draw scene of a world-info block (the payload of command 56); null: none.
  virtual void* GetBlockDrawPayload(tl_int32 blockIndex) { return (void)blockIndex, nullptr; }

  // ---- the player's face model (none in the base)
  // #7: the face-generated head of the game data's face record, made once.
  virtual void CreateFaceModel(PlayerIns& player) { (void)player; }
  // #18, #24 step 2: the hidden-head flag and the face model's update.
  virtual void UpdateFaceModel(PlayerIns& player, bool hiddenHead) { (void)player, (void)hiddenHead; }
  // #10: true without a face model, else once its instance and head model are there.
  virtual bool IsFaceModelReady(const PlayerIns& player) { return (void)player, true; }

  // ---- the player's assembled model (none in the base)
  // #7: the assembled model's resource side, made once; whether it exists.
  virtual void CreateAsmResource(PlayerIns& player) { (void)player; }
  virtual bool HasAsmResource(const PlayerIns& player) { return (void)player, false; }
  // The assembled model's draw entity (null without one).
  virtual void* GetAsmDrawEntity(const PlayerIns& player) { return (void)player, nullptr; }
  // #21: the body's bone matrices through the bone-index translation, the character's
  // world matrix and the body-scale factors go to the assembled model.
  virtual void SyncAsmModel(PlayerIns& player) { (void)player; }
  // #24 step 4: the body model's display values brought into the assembled model, each
  // written only when it changes (marking its change bit).
  virtual void FollowBodyLook(PlayerIns& player, const PlayerAsmLook& look) { (void)player, (void)look; }
  // #24 step 5 (stage 0): the animation step by the AI notice kind (0 first, 1 second, 2
  // the equipment parts' update) with the entry and local time; steps 7 and 8 (stage 1):
  // the assembled model's own frame update with dt, then the face and colour values.
  virtual void UpdateAsmModel(PlayerIns& player, const PlayerAsmFrame& frame) { (void)player, (void)frame; }
  // #131 (`which` 0: the value to the parameter operation), #192-#194 (1, 2, 3: the
  // flag); 4: the equipment part models updated without animation (-1, 0); 5: the
  // animation byte's bits 0-2 (#24 step 4, after the parts are applied).
  virtual void SetAsmModelValue(PlayerIns& player, tl_int32 which, tl_int32 value) {
    (void)player, (void)which, (void)value;
  }
  // #135: up to `count` world 3x4 matrices of the dummy polygons with the id on the
  // weapon part of the hand (part 7 for hand -2, 8 otherwise); -1 without an assembled
  // model.
  virtual tl_int32 GetAsmDummyPolyMatrices(const PlayerIns& player, tl_int32 id, tl_int32 hand, tl_float32* out,
                                           tl_int32 count) {
    return (void)player, (void)id, (void)hand, (void)out, (void)count, -1;
  }
  // The body model's bone matrices, through the model's own query (its physics pose
  // while physics drives it); null without a model.
  virtual MdlMtx* GetModelMdlMtx(const ChrIns& chr) { return (void)chr, nullptr; }
  // The bone map from the animation skeleton to the body model's bones, made once per
  // body model and skeleton and kept with the model (gone when the model is released);
  // null without a model or a skeleton.
  virtual const AniSklToMdlMtx* GetSkeletonToModelMap(const ChrIns& chr, const AnimPackageCapsule* skeleton) {
    return (void)chr, (void)skeleton, nullptr;
  }
};

// The installed gate; the base when none (or null) is installed.
ChrModelLinks& GetChrModelLinks();
void SetChrModelLinks(ChrModelLinks* links);

// The enemy's draw-flag bytes from the map part's common block (its level-of-detail id,
// byte 13, and its switches, bytes 15-21; null: no block) and the NPC row's drawing byte:
// byte 0 the flag bits (bytes 15, 16, 17, 18, 19 give bits 1, 2, 3, 6, 7; bit 2 always),
// byte 1 the character preset's 0x33, byte 2 15 (0 with switch 21), byte 3 the light
// value (byte 13 when not negative, else the NPC byte; below 1 gives 0).
void MakeEnemyDrawFlags(const MapPartCommon* common, tl_uint8 npcDrawByte, tl_uint8 out[4]);

}  // namespace NS_ZARN
