// The gate of the cutscene and online steps to the neighbours they do not own: the
// cutscene archive's file capsule and the scene's services, the field area's block list
// and readiness, the cutscene's sound bank and cue, the menu manager's id pairs, the talk
// manager, the game renderer's cutscene camera, the local player after a cutscene, the
// session manager with its queued packets, the characters of remote players, the party
// record, the online managers (bloodstains, summon signs, wandering ghosts) and the
// network test screens' draw plan.
//
// Fades and pads go through the game-flow gate (GameFlowLinks); the task manager, the
// prefetch step and the game manager are used directly.
//
// The base answers as the program does while those families are absent: archives are
// requested through the file manager when it runs, the scene gets the installed services
// (none without them), the area's blocks are those the world service knows and it is ready, sound goes through the game sound system when it runs, no
// menu manager, no talk, no renderer, no local player, no session (nothing sent, nothing
// queued), no characters, an empty party record and no online managers. Tests install
// scripted stand-ins; the program installs the real families as they come.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Cutscene/RemoServices.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class FieldArea;
class FileCap;
class GameRend;
class RemoPlayIns;
class RemoScnDat;
struct FileCapWaitLink;

class WorldStepLinks {
 public:
  virtual ~WorldStepLinks() {}

  // ---- memory: the game heap "INGAME" of the cutscene steps and warp records (the one
  // the program handed down, SetStepInGameHeap)
  virtual TLKR::TLAllocator* GetInGameHeap();

  // ---- the cutscene archive ("remo:/scnNNNNNN.remobnd")
  // A capsule with the link attached as its waiter (the link's capsule goes back to null
  // when the load is complete); null when no file manager runs.
  virtual FileCap* RequestRemobnd(const tl_wchar* path, FileCapWaitLink* link);
  virtual void ReleaseRemobnd(FileCap* capsule);
  virtual void DetachLink(FileCapWaitLink* link);
  // The scene data of the loaded archive; null when it has none.
  virtual const RemoScnDat* GetRemoScnDat(FileCap* capsule);
  // The services the family that builds them installed (SetRemoServiceProvider); none
  // without it.
  virtual RemoServices GetRemoServices();
  // The scene owner of the renderer (its draw group and cut-start value); none here.
  virtual const RemoScnOwner* GetRemoOwner(GameRend*) { return nullptr; }

  // ---- the field area
  // The blocks the scenes' world service knows (slots 0 up to the first it refuses; none
  // without the service) and the map id of one (-1 outside them).
  virtual tl_int32 GetAreaBlockCount(FieldArea*);
  virtual tl_int32 GetAreaBlockMapId(FieldArea*, tl_int32 index);
  // Everything a cutscene needs is in place (FieldArea::IsReadyForRemo).
  virtual bool IsAreaReadyForRemo(FieldArea*) { return true; }

  // ---- the cutscene's sound
  virtual void LoadRemoSoundBank(tl_int32 remoId);
  virtual bool IsRemoSoundBankReady(tl_int32 remoId);
  virtual void ReleaseRemoSoundBank(tl_int32 remoId);
  // Plays the cue of category p with the number (name "p" and nine digits).
  virtual VCSoundHandle PlayRemoCue(tl_int32 cueNumber);
  // The cue is invalid, stopped or playing.
  virtual bool IsRemoCueSettled(const VCSoundHandle& cue);
  virtual void StopRemoCue(const VCSoundHandle& cue);
  // The game sound manager's cutscene flag for this frame: the game sound system's played
  // cues stay suspended while it is asked for every frame.
  virtual void SetSoundRemoFlag();

  // ---- the menu manager's id pairs (slot 1 carries the cutscene's subtitle)
  virtual bool HasMenuMan() { return false; }
  virtual void SetMenuIdPair(tl_int32, tl_int32, tl_int32) {}

  // ---- the talk manager: every active talk told to stop and the talk selection reset
  virtual void StopTalksForRemo() {}

  // ---- the game renderer: the cutscene camera with the play instance's byte and five
  // parameter records
  virtual void HandRemoCamera(GameRend*, const Mtx44&, tl_float32, const RemoPlayIns&) {}

  // ---- the local player
  // Its field-instance handle; -1 without one.
  virtual tl_int32 GetLocalPlayerHandle() { return -1; }
  // After a cutscene: controller flag value 2 cleared, control advanced and the player
  // updated by dt, the map hit under it made the area's current player hit.
  virtual void StepPlayerAfterRemo(FieldArea*, tl_float32) {}
  // The player's current map hit is set and resident.
  virtual bool IsPlayerHitResident(FieldArea*) { return true; }
  virtual void WarpPlayer(FieldArea*, const void*, const Vec4&, const Vec4&) {}

  // ---- the session manager (members are numbered 0..count - 1, -1 none): the session
  // family's links when it installed them (SetStepSessionLinks), else no session
  virtual tl_int32 GetSessionState();
  virtual tl_int32 GetSessionMode();
  virtual bool IsMultiplayHost();
  virtual bool IsMultiplayClient();
  virtual bool IsSessionActive();
  virtual void UpdateSession(tl_float32 dt);
  virtual tl_int32 GetMemberCount();
  virtual tl_int32 GetHostMember();
  virtual tl_int32 GetMaxPlayers();
  virtual bool IsAnnounceFlagSet();
  virtual bool SendPacketToAll(tl_uint32 size, tl_int32 kind, const void* payload);
  // Takes the member's oldest queued packet of the kind off its queue whatever its
  // length, copies at most `capacity` bytes of it and answers its whole length; -1 when
  // none is queued.
  virtual tl_int32 TakePacket(tl_int32 member, tl_int32 kind, void* buffer, tl_uint32 capacity);
  virtual bool PopJoinedMember(tl_int32* member);
  virtual tl_int32 GetRemotePlayerSlot(tl_int32 member);
  virtual void BeginLeaveSession();
  virtual void RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout);
  virtual void RequestJoinSession();

  // ---- characters
  // The local player's character type; false without a local player.
  virtual bool GetLocalPlayerChrType(tl_int32*) { return false; }
  // The local player's game data takes the type (false when there is none).
  virtual bool SetLocalGameDataChrType(tl_int32) { return false; }
  // The remote player of the slot's game data, bound to the member, with its type set
  // and applied, its drawing made and, for types 1, 2 and 12, bit 7 of its flag byte
  // cleared; its handle, or -1 when the slot is empty or no character was made. The base
  // asks the session family's links, as for the replay ghosts.
  virtual tl_int32 CreateRemotePlayer(tl_int32 slot, tl_int32 member, GameRend* rend);
  // The character type of the character with the handle (-1 without one); the base asks
  // the session family's links.
  virtual tl_int32 GetChrType(tl_int32 handle);
  // WorldChrManImp::ChangeChrType: false when the character is absent or not ready.
  virtual bool ChangeChrType(tl_int32, tl_int32, tl_int32) { return false; }
  // A replay ghost from the replay record in the world character manager's first free
  // replay-ghost slot, with its drawing made; false when none was made.
  virtual bool CreateReplayGhost(tl_int32 recordNumber, GameRend* rend);

  // ---- the game manager's party record (the session family's links when installed; an
  // empty record without them): enter takes handle, chr type, member type (1 a networked
  // player, 2 an AI phantom), init flag, end flag and the NPC join value
  virtual tl_int32 GetPartyCount();
  virtual bool PartyHasMember(tl_int32 handle);
  virtual void PartyEnterPlayer(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag,
                                tl_int32 endFlag, tl_int32 npcJoin);
  virtual void PartyRemoveMember(tl_int32 handle, tl_int32 value);

  // ---- the online managers of the online step
  // The event manager takes the step's bloodstain and summon-sign managers where it
  // holds none (the player's own bloodstain placed again); and forgets them.
  // The online gate learns that the in-world online step runs (GameOnlineGate.h).
  virtual void AttachOnlineManagers();
  virtual void DetachOnlineManagers();
  // The session family's world managers (the bloodstains) go with the online managers.
  virtual void ReleaseWorldManagers() {}
  // The bloodstains and summon signs in the world (the session family's links when
  // installed).
  virtual void UpdateBloodStains(GameRend* rend);
  virtual void UpdateSosSigns(GameRend* rend, tl_float32 dt);
  // The wandering ghosts (the session family's links when installed).
  virtual void UpdateWanderGhosts(GameRend* rend, tl_float32 dt);
  virtual void RemoveAllSosSigns();

  // ---- the graphics manager's main-plan override and the network screens' plan
  virtual void SetMainPlanOverride(tl_uint32 plan);
  virtual tl_uint32 GetSparePlan();
  // A draw plan that clears the back buffer to (0.25, 0.25, 0.25, 0) (stage mask
  // 0x1010100, the default colour surface, no depth surface); 0 when none can be made.
  virtual tl_uint32 CreateClearPlan();
  virtual void ReleaseEntity(tl_uint32 entity);
  // The screen text drawer's state back to its defaults (text size 28) for the frame.
  virtual void ResetDebugText();
};

// The program's cutscene services over the world and the model manager: the family
// that builds them installs its provider when it is linked (null removes it).
typedef void (*RemoServiceProvider)(RemoServices* out);
void SetRemoServiceProvider(RemoServiceProvider provider);
// The program's own gate: the family that reaches the neighbours installs its links here
// when it is linked (null: the base above); SetWorldStepLinks(nullptr) goes back to it.
void SetProgramStepLinks(WorldStepLinks* links);
// The session family's links: the session block of every gate that does not override it
// goes to them (null: no session).
void SetStepSessionLinks(WorldStepLinks* links);
WorldStepLinks* GetStepSessionLinks();

// The gate in use: the program's own until one is set. Tests set stand-ins and reset
// with null.
void SetWorldStepLinks(WorldStepLinks* links);
WorldStepLinks& StepLinks();

// Character types the game knows (0 to 13).
constexpr bool IsKnownChrType(tl_int32 type) { return type >= 0 && type <= 13; }

// The protector value of a protector id: byte 211 of the protector row found for the id
// rounded down to a multiple of 100; -1 without a row.
tl_int32 RemoProtectorValue(tl_int32 protectorId);

}  // namespace NS_ZARN
