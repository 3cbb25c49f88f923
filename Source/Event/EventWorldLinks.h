// What the event scripts' world methods (warps and map changes, revival, sounds by entity
// id, the clear bonus and the achievements) need of the world beyond the character links:
// start points of the layout, placements with rotation, restarts and revivals of the
// local player, the session's leave on a map change, the menu manager's close and talk
// message, the point sounds, the parameter rows of the bonuses and the trophy queue.
// The base answers as if the world were absent (nothing found, nothing done). The world
// side installs its own; tests install fakes. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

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

  // ---- point sounds: a cue of the type and id at the map point (or character, object)
  // of the entity id; its handle (0: none made), whether it still plays, its stop.
  virtual tl_uint32 PlayPointSound(tl_int32 entityId, tl_int32 soundType, tl_int32 soundId) {
    return (void)entityId, (void)soundType, (void)soundId, 0u;
  }
  virtual bool IsSoundPlaying(tl_uint32 handle) { return (void)handle, false; }
  virtual void StopSound(tl_uint32 handle) { (void)handle; }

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

  // The installed links (a base instance until Set gives others; null restores it).
  static EventWorldLinks& Get();
  static void Set(EventWorldLinks* links);
};

}  // namespace NS_ZARN
