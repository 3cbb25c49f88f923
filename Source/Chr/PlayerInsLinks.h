// What a player character asks of the neighbours that are not in this program yet: the
// player's game data and its equipment block, the session's packets and members, the
// summon-sign, bloodstain and event sides, the replay recorder, the assembled model and
// the physics character. One interface, installed by those neighbours (tests install
// recording fakes); each base answers as the program does while the neighbour is absent
// (no game data words, no session, no model).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ChrAsm;
struct ChrAsmPartsRequest;
class ChrBodyScale;
class ChrCtrl;
class ChrIns;
struct ParamRowRef;
class PlayerGameData;
class PlayerIns;
struct PlayerLookRecord;
struct PlayerStatDisplay;

// The action controller's state the selection step reads, and the active manipulator's
// requests (a request counts while it is set and its acknowledge is clear).
struct PlayerActionGates {
  tl_uint32 state = 0;       // S
  bool casting = false;      // C
  bool switchA = false;      // A
  bool switchB = false;      // B
  bool castException = false;  // X
  bool itemException = false;  // Y
  bool magicSwitchRequest = false;
  bool itemUseRequest = false;
};

// What the player hands to its controller's physics character.
struct PlayerPhysicsDesc {
  tl_float32 position[4] = {0, 0, 0, 1};
  tl_float32 angles[4] = {};
  tl_float32 value60 = 60.0f;
  tl_float32 capsuleHeight = 1.5f;
  tl_float32 capsuleRadius = 0.4f;
  tl_float32 value0 = 0.0f;
  tl_float32 value1 = 1.0f;
  tl_int32 groupA = 1;
  tl_int32 groupB = 40;
  tl_uint8 flagByte = 12;
};

// A summon sign as the sign database takes it: the sign's look (64 bytes) is
// `appearance`.
struct SummonSignRecord {
  tl_int32 kind = 0;
  tl_int32 mapId = -1;
  tl_float32 position[4] = {0, 0, 0, 1};
  tl_float32 yaw = 0.0f;
  tl_int32 entityKey = -1;
  tl_int32 level = 0;
  tl_int32 vowType = 0;
  tl_int32 word204 = 0;
  tl_uint8 appearance[64] = {};
};

class PlayerInsLinks {
 public:
  virtual ~PlayerInsLinks() {}

  // ---- game data: words and bytes by their byte offsets (0 without game data)
  virtual tl_int32 GameDataWord(const PlayerGameData* data, tl_uint32 at) { return (void)data, (void)at, 0; }
  virtual void SetGameDataWord(PlayerGameData* data, tl_uint32 at, tl_int32 value) { (void)data, (void)at, (void)value; }
  virtual tl_uint8 GameDataByte(const PlayerGameData* data, tl_uint32 at) { return (void)data, (void)at, 0; }
  virtual void SetGameDataByte(PlayerGameData* data, tl_uint32 at, tl_uint8 value) { (void)data, (void)at, (void)value; }
  // The equipment block's embedded assembly and body-scale record (null without a block).
  virtual ChrAsm* GetEquipAsm(PlayerGameData* data) { return (void)data, nullptr; }
  virtual const ChrBodyScale* GetBodyScale(PlayerGameData* data) { return (void)data, nullptr; }
  // Whether the equipment changed since the last ask; the eight weapon flag bytes.
  virtual bool TakeEquipChanged(PlayerGameData* data) { return (void)data, false; }
  virtual bool GetWeaponFlag(PlayerGameData* data, tl_int32 slot) { return (void)data, (void)slot, false; }
  virtual void ClearWeaponFlags(PlayerGameData* data) { (void)data; }
  virtual tl_float32 GetEquipWeight(PlayerGameData* data) { return (void)data, 0.0f; }
  // The current durability of an equipment slot (-1 when not kept).
  virtual tl_int32 GetSlotItemDurability(PlayerGameData* data, tl_int32 slot) { return (void)data, (void)slot, -1; }
  virtual void LowerWeaponDurability(PlayerGameData* data, tl_int32 slot, tl_int32 amount) {
    (void)data, (void)slot, (void)amount;
  }
  virtual void UnequipSlot(PlayerGameData* data, tl_int32 slot) { (void)data, (void)slot; }
  virtual void RemoveInventoryItem(PlayerGameData* data, tl_int32 itemId) { (void)data, (void)itemId; }
  // The items held in an ammunition slot and the use of one.
  virtual tl_int32 GetSlotItemCount(PlayerGameData* data, tl_int32 slot) { return (void)data, (void)slot, 0; }
  virtual void ConsumeSlotItem(PlayerGameData* data, tl_int32 slot) { (void)data, (void)slot; }
  // The game data manager's ring-break state.
  // Default: nothing: no rule reads the kept ring-break state.
  virtual void SetRingBreakState(tl_int32 state) { (void)state; }
  // The attunement block: its selected index (-1 without the block) and the magic id of
  // an entry.
  virtual tl_int32 GetAttunementIndex(PlayerGameData* data) { return (void)data, -1; }
  virtual tl_int32 GetAttunedMagicId(PlayerGameData* data, tl_int32 index) { return (void)data, (void)index, -1; }
  virtual tl_int32 GetSelectedItemId(PlayerGameData* data) { return (void)data, -1; }
  // The applied change of the soul counter.
  virtual tl_int32 AddSoul(PlayerGameData* data, tl_int32 amount) { return (void)data, amount; }
  // Stored special-effect record i (0..8): id (-1 none) and time scale.
  virtual bool GetStoredEffect(PlayerGameData* data, tl_int32 i, tl_int32& id, tl_float32& scale) {
    (void)data, (void)i, (void)id, (void)scale;
    return false;
  }
  virtual void RunInitStep(PlayerGameData* data) { (void)data; }
  virtual void ExportLookRecord(PlayerGameData* data, PlayerLookRecord& out) { (void)data, (void)out; }
  // The player's name, at most 16 characters (answers the count).
  virtual tl_int32 GetPlayerName(PlayerGameData* data, tl_wchar out[16]) { return (void)data, (void)out, 0; }
  // The goods item's inventory index and the use step (nothing consumed with noConsume).
  virtual tl_int32 FindInventoryIndex(PlayerGameData* data, tl_int32 goodsId) { return (void)data, (void)goodsId, -1; }
  virtual tl_int32 UseInventoryItem(PlayerGameData* data, tl_int32 index, bool noConsume) {
    return (void)data, (void)index, (void)noConsume, 0;
  }

  // The vow counters (index 0..6) and the attunement selection of a magic.
  virtual tl_int32 GetCounterByte(PlayerGameData* data, tl_int32 index) { return (void)data, (void)index, 0; }
  virtual void SetCounterByte(PlayerGameData* data, tl_int32 index, tl_int32 value) {
    (void)data, (void)index, (void)value;
  }
  virtual void SelectMagic(PlayerGameData* data, tl_int32 magicId) { (void)data, (void)magicId; }
  // The game data's look byte (1 without game data).
  // Default: 1: the answer without a look byte (the game data lays out none).
  virtual tl_uint8 GetLookByte(PlayerGameData* data) { return (void)data, 1; }
  // Bits 0-3 of the game data's status byte.
  // Default: nothing: the game data's status byte has no reader.
  virtual void SetStatusBits(PlayerGameData* data, tl_uint8 bits) { (void)data, (void)bits; }

  // The game menu state keeps the local player's arm style.
  virtual void StoreMenuArmStyle(tl_int32 armStyle) { (void)armStyle; }

  // ---- the character side not in this program yet
  // The change flag of the active manipulator; the weapon enchantment of hand 0 (right)
  // or 1 (left) ended.
  // Default: nothing: the active manipulator keeps no change flag.
  virtual void MarkManipulatorChanged(PlayerIns& player) { (void)player; }
  // Default: nothing: a weapon enchantment ends with its own effect; the enchant slot has no end operation.
  virtual void EndWeaponEnchant(PlayerIns& player, tl_int32 hand) { (void)player, (void)hand; }
  // Whether this machine keeps the network sync entry of the id (drives the character).
  virtual bool HasNetSyncEntry(tl_int32 netSyncId) { return (void)netSyncId, true; }

  // ---- the game manager: its flag byte and elapsed-time word (16-ms units), read once
  // per remote player.
  // Default: false: the game manager does not define the elapsed-time word.
  virtual bool GetGameManElapsed(tl_uint32& word) { return (void)word, false; }

  // ---- the local player's equipment request and replay recorder
  // Whether the game data's equipment block holds a pending request; dropping it clears
  // the word and the game menu state's matching word.
  virtual bool HasPendingEquipRequest(PlayerGameData* data) { return (void)data, false; }
  virtual void DropPendingEquipRequest(PlayerGameData* data) { (void)data; }
  // Whether the character's state holds the request (sub-state 2, 4 or 6 or its second
  // blocking test, or action flag bit 7).
  virtual bool IsEquipRequestHeld(const PlayerIns& player) { return (void)player, false; }
  virtual bool HasRecorder(const PlayerIns& player) { return (void)player, false; }
  virtual void CreateRecorder(PlayerIns& player) { (void)player; }
  virtual void RecordFrame(PlayerIns& player, tl_float32 dt, tl_int32 mapId) { (void)player, (void)dt, (void)mapId; }

  // ---- rules of the special effects not in their list's own queries
  // Default: 1: no rule says which special-effect rate row is the load factor.
  virtual tl_float32 GetLoadFactor(const PlayerIns& player) { return (void)player, 1.0f; }
  // The soul rate of a kill's victim, the player's own soul-gain rate.
  // Default: 1: no rule says which special-effect rate row is the soul rate.
  virtual tl_float32 GetSoulRate(const ChrIns* victim) { return (void)victim, 1.0f; }
  // Default: 1: no rule says which special-effect rate row is the soul-gain rate.
  virtual tl_float32 GetSoulGainRate(const PlayerIns& player) { return (void)player, 1.0f; }
  // The game menu state's two soul counters grow by the amount and the applied change.
  virtual void AddMenuSoulCounters(tl_int32 amount, tl_int32 applied) { (void)amount, (void)applied; }
  // Told of each bounce of an attack off a wall, after its sound.
  // Default: nothing: a notice without a listener.
  virtual void OnWallBounce(PlayerIns& player, const tl_float32 point[4], const tl_float32 normal[4]) {
    (void)player, (void)point, (void)normal;
  }
  // The test of a bounce's material word: true with the answer the reaction gives
  // instead of its knockback; the base answers nothing.
  // Default: no answer: no rule gives the test of a bounce's material word, so the bounce
  // goes on to its knockback.
  virtual bool TestWallMaterial(PlayerIns& player, tl_int32 material, bool& answer) {
    return (void)player, (void)material, (void)answer, false;
  }
  // Default: 1: no rule says which special-effect rate row is the durability factor.
  virtual tl_float32 GetDurabilityFactor(const PlayerIns& player) { return (void)player, 1.0f; }
  // Whether the program's unlimited-load debug switch is on.
  virtual bool IsUnlimitedLoad() { return false; }

  // ---- session (the installed session gate; none without it)
  // Default is right: it forwards to the installed session gate.
  virtual bool IsPeerValid(const void* peer) {
    GameSessionGate* g = GetGameSessionGate();
    return g && peer && g->FindMember(peer) >= 0;
  }
  // Default is right: it forwards to the installed session gate.
  virtual bool IsLocalPeer(const void* peer) {
    GameSessionGate* g = GetGameSessionGate();
    const tl_int32 i = g && peer ? g->FindMember(peer) : -1;
    return i >= 0 && g->IsLocalMember(i);
  }
  // Default is right: it forwards to the installed session gate.
  virtual bool HasRemotePlayerSlot(const void* peer) {
    GameSessionGate* g = GetGameSessionGate();
    const tl_int32 i = g && peer ? g->FindMember(peer) : -1;
    return i >= 0 && g->GetRemoteSlot(i) >= 0;
  }
  // Default is right: it forwards to the installed session gate.
  virtual bool HasMembers() { return GetGameSessionGate() && GetGameSessionGate()->GetMemberCount() > 0; }
  // Default is right: it forwards to the installed session gate.
  virtual bool IsInMultiplay() { return GetGameSessionGate() && GetGameSessionGate()->IsInMultiplay(); }
  // Default is right: it forwards to the installed session gate.
  virtual bool IsMultiplayClient() { return GetGameSessionGate() && GetGameSessionGate()->IsMultiplayClient(); }
  // Default is right: it forwards to the installed session gate.
  virtual tl_int32 GetMemberCount() { return GetGameSessionGate() ? GetGameSessionGate()->GetMemberCount() : 0; }
  // Default is right: it forwards to the installed session gate.
  virtual const void* GetMember(tl_int32 i) {
    return GetGameSessionGate() ? GetGameSessionGate()->GetMemberPeer(i) : nullptr;
  }
  // Default is right: it forwards to the installed session gate.
  virtual void SendToAll(tl_int32 kind, const void* bytes, tl_uint32 size) {
    if (GameSessionGate* g = GetGameSessionGate()) g->SendToAll(kind, bytes, size);
  }
  // Default is right: it forwards to the installed session gate.
  virtual void SendToMember(const void* peer, tl_int32 kind, const void* bytes, tl_uint32 size) {
    GameSessionGate* g = GetGameSessionGate();
    const tl_int32 i = g && peer ? g->FindMember(peer) : -1;
    if (i >= 0) g->SendToMember(i, kind, bytes, size);
  }
  // The oldest packet of a kind from a member into `out` (at most `capacity` bytes):
  // its size, -1 when none waits.
  // Default is right: it forwards to the installed session gate.
  virtual tl_int32 Receive(const void* peer, tl_int32 kind, void* out, tl_uint32 capacity) {
    GameSessionGate* g = GetGameSessionGate();
    const tl_int32 i = g && peer ? g->FindMember(peer) : -1;
    return i >= 0 ? g->Take(i, kind, out, capacity) : -1;
  }
  // The online manager's death record learns that the player died.
  virtual void RecordOnlineDeath(PlayerIns& player) { (void)player; }
  // The world databases at the local player's death: a humanity vagrant left at the
  // previous own stain (its place, ground hit id and angle), and the own statue of slot 0
  // (type 0, pose 0) at the death place.
  virtual void AddHumanityDrop(const tl_float32 position[3], tl_int32 hitId, tl_float32 angle) {
    (void)position, (void)hitId, (void)angle;
  }
  virtual void RegisterOwnStatue(tl_int32 mapId, const tl_float32 position[3], tl_float32 angle) {
    (void)mapId, (void)position, (void)angle;
  }

  // The game data's display words of StoreStatsToGameData step 2: the first cap word
  // (999999), the two recovery rates (factor x 10000 and 10000) and the load capacity.
  // Default: nothing: the offsets of the cap, recovery and capacity words are not laid out.
  virtual void StoreRecoveryAndCapacity(PlayerGameData* data, tl_float32 recoveryFactor, tl_float32 capacity) {
    (void)data, (void)recoveryFactor, (void)capacity;
  }
  // Default: 1: no rule says which special-effect rate row is the recovery factor.
  virtual tl_float32 GetRecoveryFactor(const PlayerIns& player) { return (void)player, 1.0f; }
  // The event flags and the flag manager's enable byte.
  virtual bool GetEventFlag(tl_int32 flag) { return (void)flag, false; }
  virtual void SetEventFlag(tl_int32 flag, bool on) { (void)flag, (void)on; }
  virtual bool IsEventFlagEnabled() { return false; }

  // The lock-on target of the local player's attack direction: the first target-list
  // entry with the target bit; its position and the target's creation value.
  virtual bool GetLockOnTarget(const PlayerIns& player, tl_float32 position[4], tl_int32& createValue) {
    return (void)player, (void)position, (void)createValue, false;
  }
  // The physics character's height on the y axis.
  virtual tl_float32 GetPhysicsHeight(const PlayerIns& player) { return (void)player, 0.0f; }
  // A chara-init row applied to an AI-driven player's game data.
  virtual void ApplyCharaInit(PlayerGameData* data, tl_int32 charaInitId) { (void)data, (void)charaInitId; }
  virtual void GetActionGates(const PlayerIns& player, PlayerActionGates& out) { (void)player, (void)out; }

  // ---- the trigger sweep's neighbours
  // The event manager's player hooks: 1 first, 2 second, 3 third, 4 fourth, 5 revive.
  // Default: nothing: the event manager's player hooks are named only.
  virtual void CallEventHook(tl_int32 which) { (void)which; }
  // The event system's sign notice.
  // Default: nothing: the event system's sign notice is named only.
  virtual void SignNotice() {}
  // The menus' trigger-D operation (the menu request word 1 or 5) and leave operation.
  // Default: nothing: the menus' trigger-D operation is named only.
  virtual void RunMenuTriggerD() {}
  // Default: nothing: the menus' leave operation is named only.
  virtual void RunMenuLeave() {}
  // Whether the event proxy holds its script state.
  virtual bool HasEventScriptState();
  // The game manager's invasion mode and its party record's invasion id.
  // Default: false: the game manager has no invasion mode word.
  virtual bool IsInvasionMode() { return false; }
  // Default: nothing: the party record's invasion id is not specified.
  virtual void SetInvasionId(tl_int32 id) { (void)id; }
  // The global table of flag-and-two-float records cleared by effect 28.
  // Default: nothing: the global effect record table is not defined.
  virtual void ClearEffectRecordTable() {}
  // The three durability amounts of the special effects: base, extra for the right
  // weapon in use, general.
  virtual void GetWearAmounts(const PlayerIns& player, tl_int32& base, tl_int32& extra, tl_int32& general) {
    (void)player;
    base = extra = general = 0;
  }
  // The worn protectors' durability lowered by the second rule (#119) and by a hit's two
  // values (#118).
  virtual void LowerProtectorDurability(PlayerGameData* data, tl_int32 amount) { (void)data, (void)amount; }
  virtual void LowerProtectorsByHit(PlayerGameData* data, tl_int32 a, tl_int32 b) { (void)data, (void)a, (void)b; }

  // ---- the menus' side of a goods or magic use started from the menu
  // The menu state's busy and mode words block a use.
  // Default: false: the menu state's busy words are not numbered.
  virtual bool IsMenuBlocking() { return false; }
  // Default: false: the menu state's mode word is not numbered.
  virtual bool IsMenuBusy() { return false; }
  virtual bool IsGeneralDialogOpen() { return false; }
  // The general dialog of type 8 with (value, 3, 4); its answer: -1 none, 0 or 2 no, 1 yes.
  virtual void RequestGeneralDialog(tl_int32 value) { (void)value; }
  virtual tl_int32 GetDialogAnswer() { return -1; }
  virtual void CloseGeneralDialog() {}
  // The use menus of kinds 2 and 5..8: opened, closed, running, and their result (1 yes,
  // -1 cancelled).
  virtual void OpenUseMenu(tl_int32 kind) { (void)kind; }
  virtual void CloseUseMenu(tl_int32 kind) { (void)kind; }
  virtual bool IsUseMenuRunning(tl_int32 kind) { return (void)kind, false; }
  virtual tl_int32 GetUseMenuResult(tl_int32 kind) { return (void)kind, 0; }

  // ---- signs, messages and the event side
  // The event manager holds an observer.
  virtual bool HasEventObserver();
  virtual void RegisterSosCondition(tl_int32 kind, const tl_float32 position[4], const tl_float32 rotation[4],
                                    tl_int32 vowType) {
    (void)kind, (void)position, (void)rotation, (void)vowType;
  }
  virtual void RemoveSignsOfKind(tl_int32 kind) { (void)kind; }
  // The first map point of the block of a map id with an entity id: its position and yaw.
  virtual bool FindMapPoint(tl_int32 mapId, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw) {
    return (void)mapId, (void)entityId, (void)position, (void)yaw, false;
  }
  // The event manager's current target entity id (-1 without one).
  // Default: -1: the event manager's current target entity id is not defined.
  virtual tl_int32 GetEventTargetEntityId() { return -1; }
  virtual void CreateSign(const SummonSignRecord& sign) { (void)sign; }
  // Own-sign marker: dropped, or (the sign effect) created at the placed sign of the kind.
  virtual void DropOwnSignMarker() {}
  virtual void CreateOwnSignMarker(tl_int32 kind, const tl_float32 position[3]) { (void)kind, (void)position; }
  // A global function of the event script with the proxy (nothing without one).
  virtual void CallEventFunction(const char* name);
  // The session's force-join state (0 cleared).
  virtual void SetForceJoinState(tl_int32 state) { (void)state; }
  virtual void SetOwnSignKind(tl_int32 kind) { (void)kind; }
  virtual void AddBloodstain(const tl_float32 position[4], tl_int32 mapId, tl_float32 angle, const tl_uint8* bytes,
                             tl_uint32 size) {
    (void)position, (void)mapId, (void)angle, (void)bytes, (void)size;
  }

  // ---- the replay recorder of the local player
  virtual tl_int32 GetRecorderFrameCount(const PlayerIns& player) { return (void)player, -1; }
  // Writes the header and frames into `out` (16 x frames + 12 bytes); false on failure.
  virtual bool WriteRecorder(const PlayerIns& player, tl_uint8* out, tl_uint32 size) {
    return (void)player, (void)out, (void)size, false;
  }
  virtual void GetRecordedPoint(const PlayerIns& player, tl_int32 which, tl_float32 out[3]) {
    (void)player, (void)which;
    out[0] = out[1] = out[2] = 0.0f;
  }
  virtual tl_float32 GetRecorderAngle(const PlayerIns& player) { return (void)player, 0.0f; }

  // ---- blood messages: the menu state's chosen message (template 1 or more, its second
  // word and a parameter word) with the game manager's message point; false while either
  // is missing. The blood-message database writes a message (unless the online manager is
  // not signed in or busy).
  virtual bool GetBloodMessageRequest(tl_float32 point[4], tl_int32& param, tl_int32& templateId, tl_int32& second) {
    return (void)point, (void)param, (void)templateId, (void)second, false;
  }
  virtual void WriteBloodMessage(const tl_float32 position[4], tl_int32 mapId, tl_float32 yaw, tl_int32 param,
                                 tl_int32 templateId, tl_int32 second) {
    (void)position, (void)mapId, (void)yaw, (void)param, (void)templateId, (void)second;
  }

  // ---- physics and the assembled model
  // Default is right: the controller makes the physics character itself (ChrCtrl::InitPhysics).
  virtual void CreatePhysicsChara(PlayerIns& player, ChrCtrl* ctrl, const PlayerPhysicsDesc& desc) {
    (void)player, (void)ctrl, (void)desc;
  }
  virtual bool HasAsmModel(const PlayerIns& player) { return (void)player, false; }
  // The body model instance and, on the resource side, the assembled model with the four
  // model-flag bytes; their release (the face model through the deferred deletes).
  virtual void CreateModels(PlayerIns& player, const tl_uint8 flags[4]) { (void)player, (void)flags; }
  virtual void ReleaseModels(PlayerIns& player) { (void)player; }
  // The assembled model's resource side asks for the parts of the assembly; answers
  // whether every part is loaded (false without the resource side).
  virtual bool RequestParts(PlayerIns& player, const ChrAsm& assembly, const ChrAsmPartsRequest& request) {
    return (void)player, (void)assembly, (void)request, false;
  }
  // ChrAsmModel::ApplyEquipParts with the special flag.
  virtual void ApplyEquipParts(PlayerIns& player, const ChrAsm& assembly, bool special) {
    (void)player, (void)assembly, (void)special;
  }
  virtual void UpdateBasePart(PlayerIns& player, bool on, tl_float32 time) { (void)player, (void)on, (void)time; }
  virtual void UpdatePartPhysics(PlayerIns& player, tl_float32 dt, bool stop) { (void)player, (void)dt, (void)stop; }
  // Shows or hides the assembled and the body model.
  virtual void ShowModels(PlayerIns& player, bool asmShown, bool bodyShown) {
    (void)player, (void)asmShown, (void)bodyShown;
  }
  // The assembled model's first colour (0, 0, 0, 1 without one).
  virtual void GetModelColour(const PlayerIns& player, tl_float32 out[4]) {
    (void)player;
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
  // Its second colour (zero without one).
  virtual void GetModelColour2(const PlayerIns& player, tl_float32 out[4]) {
    (void)player;
    out[0] = out[1] = out[2] = out[3] = 0.0f;
  }

  // ---- the statistics write-back's display block (steps 4, 5 and 7): the attack and
  // defence values, the resistances, their limits and the poise total, then the second
  // cap word (999999); step 8: the two effect records refilled (ids -1) and the special
  // effects' own display values.
  virtual void StoreStatDisplay(PlayerGameData* data, const PlayerStatDisplay& display) { (void)data, (void)display; }
  // Default: nothing: the two effect records' display values are not laid out.
  virtual void RefillEffectDisplay(PlayerGameData* data, const PlayerIns& player) { (void)data, (void)player; }
  // Bit 4 of the game data's status byte (the write-back's step 1).
  // Default: nothing: the game data's status byte has no reader.
  virtual void SetStatusBit4(PlayerGameData* data, bool on) { (void)data, (void)on; }

  // ---- rest, revive and item use: the game data, the game manager, the bonfire database
  // and the event manager's ride hooks
  // The magic block refills its uses.
  virtual void RefillMagicUses(PlayerGameData* data) { (void)data; }
  // The game manager's bonfire value while none of its blocking states holds (or its rest
  // override is set); false otherwise.
  virtual bool GetRestBonfireValue(tl_int32& value) { return (void)value, false; }
  // The bonfire database's count for a level key.
  virtual tl_int32 LookupBonfireLevelValue(tl_int32 key) { return (void)key, 0; }
  // Whether the game data accepts a count for its refill item; the equipment block's
  // refill record refilled (when present).
  virtual bool AcceptRefillCount(PlayerGameData* data, tl_int32 count) { return (void)data, (void)count, false; }
  // Default: nothing: the equipment block's refill is its goods' refill to the count (the
  // acceptance above); no other refill record of the block is given a layout or a rule.
  virtual void RefillEquipRecord(PlayerGameData* data) { (void)data; }
  // The inventory index the game data's block at byte 704 reports (-1 none), and one item
  // of an inventory index removed.
  virtual tl_int32 GetReportedInventoryIndex(PlayerGameData* data) { return (void)data, -1; }
  virtual void RemoveInventoryItemAt(PlayerGameData* data, tl_int32 index) { (void)data, (void)index; }
  // The event manager's two ride hooks (#166 with the body and its index, #167).
  // Default: nothing: the event manager's ride hooks are named only.
  virtual void OnRideBody(PlayerIns& player, void* body, tl_int32 index) { (void)player, (void)body, (void)index; }
  // Default: nothing: the event manager's ride hooks are named only.
  virtual void OnRideNone(PlayerIns& player) { (void)player; }
  // The action controller's test of a mimicking player standing still (with the sub-state
  // record's target word -1, the AI's factor stays 1.0).
  // Default is right: true is the rule's own answer for a player standing still.
  virtual bool PassesMimicActionTest(const PlayerIns& player) { return (void)player, true; }
  // ---- tests of the game data, the special effects and the talk manager that the
  // equipment values ask
  // The special effects shift the animations of judge ids (#45).
  // Default: false: the special effects' animation-shift test is not defined.
  virtual bool AnimIdShiftHolds(const PlayerIns& player) { return (void)player, false; }
  // The controller's action flags let the weapon's bit count (#68: bit 1 of the flag byte
  // set, bit 3 of the second flag byte clear).
  // Default: false: the flag byte and second flag byte of #68 are not laid out in the action flags.
  virtual bool ActionFlagsAllowWeaponBit(const PlayerIns& player) { return (void)player, false; }
  // The game data's attunement-slot count.
  virtual tl_int32 GetAttunementSlotCount(const PlayerIns& player, PlayerGameData* data) {
    return (void)player, (void)data, 0;
  }
  // The catalyst tests of a weapon for a spell of catalyst kind 4 (the first passes or the
  // second answers not 0).
  // Default: false: the two catalyst tests of kind 4 are not defined.
  virtual bool CatalystTestPasses(tl_int32 weaponId) { return (void)weaponId, false; }
  // The magic-and-weapon compatibility test and the special effects' casting test, with
  // both hands' weapons and the vow type.
  virtual bool MagicFitsWeapons(const PlayerIns& player, tl_int32 magicId, tl_int32 right, tl_int32 left,
                                tl_int32 vowType) {
    return (void)player, (void)magicId, (void)right, (void)left, (void)vowType, true;
  }
  // The reinforcement row's factor of a status kind 0..3 (#69).
  // Default: 1: the reinforcement row's status factors are not laid out.
  virtual tl_float32 ReinforceStatusFactor(const ParamRowRef& reinforce, tl_int32 kind) {
    return (void)reinforce, (void)kind, 1.0f;
  }
  // The body armour's sound test of its byte 211.
  // Default: false: the armour's sound test is not defined.
  virtual bool ArmorSoundTest(tl_int32 value) { return (void)value, false; }
  // The game data's wield test of a weapon under an arm style (below 0: cannot wield).
  // Default: 0 (wieldable): the game data defines no wield test.
  virtual tl_int32 WieldTest(PlayerGameData* data, tl_int32 armStyle, tl_int32 weaponId) {
    return (void)data, (void)armStyle, (void)weaponId, 0;
  }
  // The global switch under which shots consume no ammunition.
  // Default: false: a debug switch, off.
  virtual bool IsAmmoConsumeOff() { return false; }

  // ---- the lock-on manager's hold request (its cancel request byte): the local player
  // raises it while aiming.
  virtual void RaiseLockOnHoldRequest() {}
};

PlayerInsLinks& GetPlayerInsLinks();
void SetPlayerInsLinks(PlayerInsLinks* links);

}  // namespace NS_ZARN
