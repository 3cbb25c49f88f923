// What the event scripts' world methods (warps and map changes, revival, sounds by entity
// id, the clear bonus and the achievements) need of the world beyond the character links:
// start points of the layout, placements with rotation, restarts and revivals of the
// local player, the session's leave on a map change, the menu manager's close and talk
// message, the point sounds, the parameter rows of the bonuses and the trophy queue.
// The base answers as if the world were absent (nothing found, nothing done). The world
// side installs its own; tests install fakes. Main thread only.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// The hook a cutscene request hands the cutscene manager: called with event 1 when the
// cutscene starts and 0 once it has ended, with the request's two values.
typedef void (*EventRemoHook)(tl_int32 event, std::intptr_t value2, std::intptr_t value3);
constexpr tl_int32 kEventRemoStarting = 1;
constexpr tl_int32 kEventRemoEnded = 0;
// The cutscene manager's requests (installed by the cutscene manager's module; null:
// none): the plain one, and the one that moves the local player to the hit, position and
// rotation behind the black screen just before the cutscene starts.
typedef bool (*EventRemoRequest)(tl_int32 remoId, tl_int32 flags, EventRemoHook hook, tl_int32 value2,
                                 tl_int32 value3, tl_int32 chrHandle);
typedef bool (*EventRemoWarpRequest)(const void* hit, const Vec4& position, const Vec4& rotation, tl_int32 remoId,
                                     tl_int32 flags, EventRemoHook hook, tl_int32 value2, tl_int32 value3,
                                     tl_int32 chrHandle);
void SetEventRemoRequest(EventRemoRequest request, EventRemoWarpRequest warpRequest = nullptr);

class EventWorldLinks {
 public:
  virtual ~EventWorldLinks() {}

  // ---- placement
  // A start point of the map layout: the one with the id, else its first; false without one.
  virtual bool FindStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) {
    return (void)entityId, (void)position, (void)rotation, false;
  }
  // Moves the character through its warp operation (position and rotation) and raises its
  // warped bit; false without the character.
  virtual bool PlaceChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) {
    return (void)entityId, (void)position, (void)rotation, false;
  }
  // The character's restart: its controller reset, HP at its maximum, then placed as above.
  virtual bool RestartChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) {
    return (void)entityId, (void)position, (void)rotation, false;
  }
  // The restart placement its controller keeps for the local player; false without one.
  // Default: no rule: the controller keeps no restart placement of its own; the game manager's last start stands.
  virtual bool GetLocalRestartPlacement(Vec4* position, Vec4* rotation) {
    return (void)position, (void)rotation, false;
  }
  // The local player's revive step after a restart.
  virtual void ReviveLocalPlayer() {}
  // The character's current rotation angles (w 0); false without the character.
  virtual bool GetChrRotation(tl_int32 entityId, Vec4* rotation) { return (void)entityId, (void)rotation, false; }

  // ---- the local player's form
  // Back to the plain form: CHR_TYPE 0 with its type-changed operation, the game data's
  // type 0, the equipment appearance and its special effects restored; with `refill` HP
  // and MP at their maxima too. False without the local player.
  virtual bool RestorePlainPlayer(bool refill) { return (void)refill, false; }
  // The character with the id regenerated where it stands (mode 0); false without it.
  virtual bool RegenerateChr(tl_int32 entityId) { return (void)entityId, false; }
  // The local player's active manipulator's camera angles zeroed.
  virtual void ResetLocalCameraAngles() {}

  // ---- session and menus
  // A map change leaves the session: the session manager is told and the party record reset.
  virtual void LeaveSessionForMapChange() {}
  // The menu manager closes its menus of the close mode.
  virtual void CloseMenus(tl_int32 closeMode) { (void)closeMode; }
  // The menu manager's talk message: id and flag, its timer 0 and its request raised.
  virtual void SetTalkMessage(tl_int32 messageId, bool flag) { (void)messageId, (void)flag; }

  // ---- menus, movies and cutscenes (the menu manager's request values)
  // The boss gauge slot (0 or 1) for the character's handle with the name; both cleared.
  virtual void SetBossGauge(tl_int32 slot, tl_int32 chrHandle, tl_int32 nameId) {
    (void)slot, (void)chrHandle, (void)nameId;
  }
  virtual void ClearBossGauges() {}
  // The request code pushed on the menu manager's request queue (false when full).
  virtual bool PushMenuRequest(tl_int32 code) { return (void)code, false; }
  // The briefing's close request while it is shown.
  virtual void CloseBriefing() {}
  // The tutorial sign message's general-dialog set-up and request.
  // No tutorial sign without the world's method links: nothing opens.
  virtual void OpenTutorialSignMessage() {}
  // The sign display's record lies above the event layer: the program hands in the reset
  // that makes it a sign of this world (SetTutorialSignRecordReset); without one the
  // record stays as it was.
  using SignRecordReset = void (*)();
  static SignRecordReset& TutorialSignRecordResetSlot() {
    static SignRecordReset reset = nullptr;
    return reset;
  }
  static void SetTutorialSignRecordReset(SignRecordReset reset) { TutorialSignRecordResetSlot() = reset; }
  // The movie of the id played at the size; false without a movie player.
  virtual bool PlayMovie(tl_int32 movieId, tl_float32 width, tl_float32 height) {
    return (void)movieId, (void)width, (void)height, false;
  }
  // The menu manager's movie words: the playing flag, the index and the no-skip flag.
  virtual void SetMovieRequest(tl_int32 index, bool noSkip) { (void)index, (void)noSkip; }
  // The fade layer or a blocking menu is active.
  virtual bool IsMenuBlockingPlay() { return false; }
  // The cutscene request of the cutscene manager (the character's handle, -1: the local
  // player); false when refused or without the manager. The base asks the manager's
  // request function when its module has installed one.
  // The request carries the event system's cutscene-end hook (`CutsceneEnded`).
  virtual bool RequestRemo(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3, tl_int32 chrHandle);
  // The same placed at a position and rotation: the local player is moved there on the
  // hit (null: not moved) behind the black screen before the cutscene starts.
  virtual bool RequestRemoAt(tl_int32 remoId, tl_int32 flags, tl_int32 value2, tl_int32 value3, tl_int32 chrHandle,
                             const void* hit, const Vec4& position, const Vec4& rotation);
  // A map hit of the block with the map id (its first), the hit the character stands on;
  // null without one.
  virtual const void* FindBlockHit(tl_uint32 mapId) { return (void)mapId, nullptr; }
  virtual const void* GetChrFloorHit(tl_int32 entityId) { return (void)entityId, nullptr; }

  // ---- sounds: a cue of the type (0..11, the letter's place in "acfopsmvxbgy") and id at
  // the position; its handle (0: none made). EventManLinks asks after it and stops it.
  virtual tl_uint32 PlaySoundAt(tl_int32 soundType, tl_int32 soundId, const Vec4& position) {
    return (void)soundType, (void)soundId, (void)position, 0u;
  }

  // ---- objects, map parts, map collisions, map effects and point lights by entity id
  // What an object answers beyond EventConditionLinks::Obj.
  struct ObjState {
    bool exists = false;
    bool destroyed = false;
    bool noBreak = false;
    bool ready = false;          // its part state is 6
    bool actionKind6 = false;    // its action state is of kind 6
    bool hasModel = false;
    tl_int32 breakVariants = 0;  // random break variants its parameters allow (0: none)
  };
  virtual ObjState GetObjState(tl_int32 entityId) { return (void)entityId, ObjState(); }
  enum class ObjSwitch : tl_int32 { kDrawn, kCollision, kDestroyed, kNoBreak, kDeactivated, kAnimPauseOnRemo };
  virtual void SetObjSwitch(tl_int32 entityId, ObjSwitch which, bool on) { (void)entityId, (void)which, (void)on; }
  // Unbroken again: destroyed bit and break state cleared, animation and model the default.
  virtual void RestoreObj(tl_int32 entityId) { (void)entityId; }
  // The model changed (variant -1: none).
  // Default: no rule: nothing in this program changes an object's model; the object keeps its model.
  virtual void ChangeObjModel(tl_int32 entityId, tl_int32 modelId, tl_int32 variant) {
    (void)entityId, (void)modelId, (void)variant;
  }
  // The physics pieces' outward first speed (inner and outer radius, speed at each).
  // Default: no rule: the objects in this program keep no first-speed record for their broken pieces, and nothing reads one.
  virtual void SetObjFirstSpeed(tl_int32 entityId, const tl_float32 values[4]) { (void)entityId, (void)values; }
  // The placement (three rows of four) of the object's / character's dummy polygon (-1:
  // its own placement); identity rows when there is no model.
  virtual void GetObjDummyPolyMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]);
  virtual void GetChrPlacementMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]);
  virtual void SetObjPlacement(tl_int32 entityId, const tl_float32 rows[12]) { (void)entityId, (void)rows; }
  // The object's event-collision fill mode (0 or 2) with its collision filter re-applied.
  // Default: no rule: the objects in this program keep no collision fill mode, and nothing reads one.
  virtual void SetObjCollisionFill(tl_int32 entityId, tl_int32 mode) { (void)entityId, (void)mode; }
  // The shine-treasure attachment switched (made when absent and `on`), its effect value.
  virtual void SetObjTreasureShine(tl_int32 entityId, bool on, tl_int32 effect) {
    (void)entityId, (void)on, (void)effect;
  }
  // A character's drawn bit; false without the character.
  virtual bool SetChrDrawn(tl_int32 entityId, bool on) { return (void)entityId, (void)on, false; }
  // Every map part / map collision of the id or of the group: the number switched.
  virtual tl_int32 SetMapPartsDrawn(tl_int32 entityId, bool on) { return (void)entityId, (void)on, 0; }
  // A group: the parts (or collisions) the manager lists for the group id; each switched.
  virtual void SetMapPartGroupDrawn(tl_int32 group, bool on) { (void)group, (void)on; }
  virtual tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on) { return (void)entityId, (void)on, 0; }
  virtual void SetMapHitGroupEnabled(tl_int32 group, bool on) { (void)group, (void)on; }
  // The map effect's valid bit (a running instance deleted when clearing: alone or with
  // its tree); the point light's enabled bit. False when not found.
  virtual bool SetMapSfxValid(tl_int32 entityId, bool valid, bool instanceOnly) {
    return (void)entityId, (void)valid, (void)instanceOnly, false;
  }
  virtual bool SetPointLightEnabled(tl_int32 entityId, bool on) { return (void)entityId, (void)on, false; }
  // The item lot the map items hold for the object: enabled or not; the lot rolled and
  // given (without the multiplayer tests when asked); an item given with its notice
  // (false when it could not be taken: then it is recorded for the menu and dropped).
  virtual void EnableObjTreasure(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  virtual void GiveItemLot(tl_int32 lotId, bool ignoreMultiplay) { (void)lotId, (void)ignoreMultiplay; }
  virtual bool GiveItem(tl_uint32 category, tl_int32 itemId, tl_int32 count) {
    return (void)category, (void)itemId, (void)count, false;
  }

  // The dropped map item's item lot becomes the lot; false when the item is gone, or inside
  // a session (client, or a guest role) for an item whose signed flag byte is negative.
  virtual bool RelotMapItem(tl_int32 mapItemId, tl_int32 lotId) { return (void)mapItemId, (void)lotId, false; }

  // ---- generators
  // Every generator whose map part has the id: its enable word.
  virtual void EnableGenerators(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  // The character's event-generate bit; and its regeneration where it stands (mode 1)
  // while the bit is set.
  virtual void SetChrEventGenerate(tl_int32 entityId, bool on) { (void)entityId, (void)on; }
  virtual void RequestChrGenerate(tl_int32 entityId) { (void)entityId; }
  // The field area's index word (the multi-wall record's); -1 without a field area.
  // Default: no rule: the field area's index word is named only, with no writer; -1 is none.
  virtual tl_int32 GetFieldAreaIndex() { return -1; }

  // ---- bonuses and achievements
  // The GameAreaParam row's soul amount; false without the row.
  virtual bool GetAreaClearSoul(tl_int32 rowId, tl_int32* soul) { return (void)rowId, (void)soul, false; }
  // The product of the soul-gain rates of the character's active special effects (1 without).
  virtual tl_float32 GetChrSoulRate(tl_int32 entityId) { return (void)entityId, 1.0f; }
  // The session reports multiplay (members in the session, or a party of two or more).
  virtual bool IsInMultiplay() { return false; }
  // The local player's add-soul operation (the amount times its soul-gain rate); without
  // a player character the game data's soul alone.
  virtual void AddLocalSoul(tl_int32 amount);
  // The multiplay bonus curve (CalcCorrectGraph row 200) at the soul level; 0 without it.
  virtual tl_float32 MultiBonusAt(tl_int32 soulLevel) { return (void)soulLevel, 0.0f; }
  // The online bonfire database's request word (0 level-up-first, 1 level-up, 2
  // regeneration, 3 respawn; the database copies and clears it on its next update).
  virtual void SetBonfireRequest(tl_int32 which, tl_int32 value) { (void)which, (void)value; }
  // Queues the achievement's unlock on the platform's trophy manager.
  virtual void RequestUnlockTrophy(tl_int32 index) { (void)index; }

  // ---- what the event files' rows ask beyond the script methods
  // The file prefetch step's request of the number (nothing when it is queued or served).
  virtual void RequestPrefetch(tl_int32 number) { (void)number; }
  // Mode 0 sets, 1 clears, 2 toggles the mask on every node bank of the entity id in the
  // navigation parts of the block with the map id; false without that block's navigation
  // or when a part refused.
  virtual bool SetNavNodeFlags(tl_uint32 mapId, tl_int32 entityId, tl_uint32 mask, tl_int32 mode) {
    return (void)mapId, (void)entityId, (void)mask, (void)mode, false;
  }
  // The name of the player character (10000 the local player, 10001 onward the network
  // players) into the message tag row; false for another id or a missing player.
  virtual bool SetPlayerNameTag(tl_int32 entityId, tl_int32 tagRow) { return (void)entityId, (void)tagRow, false; }
  // The enabled bit of every map sound point with the id: the number switched.
  virtual tl_int32 SetSoundPointsEnabled(tl_int32 entityId, bool on) { return (void)entityId, (void)on, 0; }
  // The second switch (the display-source bit) of every map hit with the id: the number
  // switched.
  virtual tl_int32 SetMapHitsSecondSwitch(tl_int32 entityId, bool on) { return (void)entityId, (void)on, 0; }

  // The item lot dropped at a place with a Y rotation (radians): each item marked with the
  // marker flag and lying on the map collision part of the ground entity id (none for 0
  // or below).
  virtual void DropLotAt(tl_int32 lotId, const Vec4& position, tl_float32 yaw, tl_int32 markerFlag,
                         tl_int32 groundEntityId) {
    (void)lotId, (void)position, (void)yaw, (void)markerFlag, (void)groundEntityId;
  }
  // The bonfire of the id put into the online bonfire database (made when absent).
  virtual void PutOnlineBonfire(tl_int32 entityId) { (void)entityId; }
  // The draw-parameter manager switches the area with that number (one of the field's
  // first twelve) to its bank set (0 or 1; another set changes nothing).
  virtual void SelectDrawParamSet(tl_int32 areaNo, tl_int32 set) { (void)areaNo, (void)set; }
  // The map-hit manager's lock-camera slot of the block with the map id (area << 24 |
  // block << 16) takes the value; false when that block is not loaded.
  virtual bool SetBlockLockCamSlot(tl_uint32 mapId, tl_int32 value) { return (void)mapId, (void)value, false; }

  // The installed links (a base instance until Set gives others; null restores it).
  static EventWorldLinks& Get();
  static void Set(EventWorldLinks* links);
};

}  // namespace NS_ZARN
