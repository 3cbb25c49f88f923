// The player characters: PlayerIns for the local player, each remote player of a session
// and the AI-driven players (player numbers 10000000..10000039, built like players but
// driven by AI think parameters), and ReplayGhostIns below it.
//
// A player adds to the character core its game data (not owned), the equipment assembly
// (ChrAsm) and body-scale factors, its peer handle, the per-frame steps that keep the
// assembly in line with the game data and send and poll its session packets, the
// equipment-derived answers, the model assembly and the special-effect triggers. What it
// needs of neighbours not in this program goes through PlayerInsLinks.
//
// Main thread only.
#pragma once

#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerInsLinks.h"

namespace NS_ZARN {

class RingEquipCtrl;
class WepEquipCtrl;
class ProEquipCtrl;
struct PlayerAtkRecord;
class ReplayRecorder;
class ReplayManipulator;
struct ReplayData;
struct PlayerStatDisplay;
struct PlayerHitPacket;
class DbgMenuChrAsm;

// The durability state of an item: 0 sound, 1 worn, 2 broken, from its current
// durability (-1 full) and the row's maximum; and the factor of a state.
tl_int32 DurabilityState(tl_int32 durability, tl_int32 maxDurability);
tl_float32 DurabilityFactor(tl_int32 state);
// Tuning values of the durability rule ("0.3" and the three factors).
extern tl_float32 g_durabilityWornRatio;
extern tl_float32 g_durabilityFactors[3];

// The load class H of a weight ratio r (weight / capacity): 4 over 1, 3 over 0.5, 2 over
// 0.25, else 1 (0 under state kind 115); 4 under state kind 102 whatever r is.
tl_int32 PlayerLoadClass(tl_float32 r, bool state102, bool state115);
// The blend rate of r inside its band (0 for load class 0).
tl_float32 PlayerLoadBlendRate(tl_float32 r, tl_int32 loadClass);

class PlayerIns : public ChrIns {
 public:
  static constexpr tl_int32 kNpcPlayerFirst = 10000000;
  static constexpr tl_int32 kNpcPlayerLast = 10000039;

  // The whole form: manager entry, the object being built, handle, player number,
  // manipulator kind (1 local pad, 2 network, 6 AI-driven), CHR_TYPE, game data, peer
  // handle (may be null), the block's part list and part index, and the map-block value
  // (-1 for players not placed from a map).
  PlayerIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 playerNo, tl_int32 manipulatorKind,
            tl_int32 chrType, PlayerGameData* gameData, const void* peer, const MsbPartRef* partRef,
            tl_int32 partIndex, tl_int32 netSyncId);
  // The character core's form, as the factory and the by-name creation make it: the
  // controller, manipulators and game data come later from their maker.
  PlayerIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 chrType, const MsbPartRef* partRef,
            tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~PlayerIns() override;

  // ---- replaced operations of the character core (PlayerIns.cpp)
  tl_int32 Query3() const override { return 1; }
  // #4: `out` (an AtkParamRef) becomes the AtkParam_Pc row named by the player behaviour
  // row's word at 12 (-1 when its reference-kind byte 9 is set); whether it holds a row.
  bool GetBehaviorAttackParam(tl_int32 behaviorId, void* out) override;
  tl_int32 GetBehaviorParamKind() const override { return 1; }
  void Init() override;
  ChrManipulator* GetAiManipulator() const override { return aiManipulator; }
  const NpcParamRef* GetNpcParamRef() const override { return npcParamRef; }
  bool IsPlayerIns() const override { return true; }
  bool Query42() const override { return IsNpcPlayer(); }
  PlayerGameData* GetPlayerGameData() const override { return gameData; }
  tl_int32 GetBaseMaxHp() const override;
  tl_int32 GetBaseMaxMp() const override;
  tl_int32 GetBaseMaxStamina() const override;
  // chainCount = min(chainCount, 254) + 1; chainTimer = the chain tuning time.
  void StepChain() override;
  void OnStatusTriggered(tl_int32 kind) override;
  void CancelStateKind95() override;
  tl_int32 GetEventEntityId() const override;
  tl_int32 GetRideBodyIndex() const override { return rideBody; }
  void SetRideBodyIndex(tl_int32 index) override { rideBody = index; }
  void GetRideLocalPoint(tl_float32 out[4]) const override;
  void SetRideLocalPoint(const tl_float32 point[4]) override;
  bool IsUntargetable(bool flag) const override;
  bool IsUntargetableByEvent(bool flag) const override;
  void SetRideTarget(void* object, tl_int32 bodyIndex) override;
  void* GetRideTargetObject() const override { return rideTargetObject; }
  tl_int32 GetRideTargetBodyIndex() const override { return rideTargetBody; }
  void SetFlag200(bool on) override { SetPlayerFlag(0x40, on); }
  bool GetFlag201() const override { return (playerFlags & 0x40) != 0; }
  void SetFlag202(bool on) override { SetPlayerFlag(0x80, on); }
  bool GetFlag203() const override { return (playerFlags & 0x80) != 0; }
  void OnHeroPointGained() override { playerFlags = static_cast<tl_uint8>(playerFlags | 0x20); }
  tl_int32 Query206() const override { return saveHumanityFlagTop; }
  void BuildDebugMenuRoot(DbgMenuItemNode* parent) override;
  // The player's page items and draw switches (PlayerDebugPage.cpp).
  void BuildDebugMenuDetails() override;
  void BuildDebugMenuDraw(DbgMenuItemNode* node) override;
  void DrawDebug() override;
  // "Kick Out[ホスト専用]": only while this machine hosts the session.
  void KickOutForDebug();
  // #215-#217: the replay ghost test, the plain parts request and the alpha factor.
  virtual bool IsReplayGhost() const { return false; }
  virtual bool RequestsPlainParts() const { return false; }
  virtual tl_float32 GetModelAlphaFactor() const { return 1.0f; }

  bool IsNpcPlayer() const { return playerNo >= kNpcPlayerFirst && playerNo <= kNpcPlayerLast; }
  void GetPeerHandle(const void*& out) const { out = peerHandle; }
  void SetPeerHandle(const void* handle);
  void GetMapId(tl_int32& out) const { out = mapId; }
  // id >= 0: the NPC parameter reference of the id, then the team type again.
  void SetNpcParamId(tl_int32 id);
  void LoadStatsFromGameData();
  void GetRecordedPointFirst(tl_float32 out[3]) const;
  void GetRecordedPointSecond(tl_float32 out[3]) const;
  // Copies the assembly into the game data's (local and AI-driven players).
  void StoreChrAsmToGameData();
  // The equipment editor under the debug page over chrAsm, filled from the game data's
  // assembly; once.
  void CreateDebugChrAsm(DbgMenuItemNode* page);
  // The active manipulator of this player (the AI pair's active one, else its own).
  ChrManipulator* GetOwnManipulator() const { return ownManipulator; }
  // The physics description the constructor handed to the physics character.
  const PlayerPhysicsDesc& GetPhysicsDesc() const { return physicsDesc; }

  // ---- per-frame update (PlayerInsUpdate.cpp)
  void PreUpdate(tl_float32 dt) override;
  void Update(tl_float32 dt) override;
  void PostUpdate(tl_float32 dt) override;
  void UpdateLight(tl_float32 dt, bool keepEffects) override;
  void UpdateSpecialEffects(tl_float32 dt) override;
  // The local player's step after the special effects': the game data's nine icon records
  // (effect id and remaining fraction by icon slot 0..8; a dead player keeps slots 3 and
  // 6 only) taken again from the list's icon list, and the icons of its active effects
  // posted into the HUD's state-icon row.
  void StoreEffectIconRecords();
  void PostStateIcons() const;
  void RefreshResistLimits() override;
  void StoreStatsToGameData();
  // The steps of Update, each alone.
  void SyncEquipmentFromGameData();
  // Step 1 for a remote player, once: the game manager's elapsed time shortens its
  // received special effects.
  void AgeRemoteEffects();
  void UpdateWeightClass(tl_float32 dt);
  void UpdateNetwork(tl_float32 dt);
  void UpdateSelections();
  // Step 10: the attack direction against the lock-on target (local player only).
  void UpdateUpAttackStates();
  // The magic the attunement selection wants (-1 without one).
  tl_int32 GetWantedMagicId() const;
  // Step 3 (and EnterWorld step 5): the animation controller's base animation-id offset,
  // 0 with the game data's look byte, else 2000000.
  void ApplyAnimIdOffset();
  // Step 5: the local player raises the lock-on manager's hold request while
  // `stateFlags2` bit 4 is set or a special effect of state kind 15 is active.
  void UpdateLockOnHold();
  // The load capacity of the weight class: load factor x (game data's load stat + 40).
  tl_float32 GetLoadCapacity() const;

  // ---- equipment state and derived values (PlayerInsEquip.cpp)
  void Hook92(tl_int32 magicId) override;
  tl_int32 GetSelectedMagicId() const override;
  void Hook94(tl_int32 goodsId) override { selectedGoodsId = goodsId; }
  tl_int32 GetSelectedGoodsId() const override { return selectedGoodsId; }
  void* GetChrAsm() override { return chrAsm; }
  const void* GetChrAsmConst() const override { return chrAsm; }
  bool CanUseGoodsFromMenu() const override;
  bool Query99() const override { return menuUseState == 1 || menuUseState == 2; }
  void RequestItemUse() override;
  void EndItemUse() override;
  void ActivateItemUse() override;
  void ResetItemUse() override;
  bool Query104() const override { return menuUseState == 3 && menuGoodsId == selectedGoodsId; }
  bool Query105() const override;
  bool Query106() const override { return Query99(); }
  void RequestMagicUse() override;
  void EndMagicUse() override { EndItemUse(); }
  void ActivateMagicUse() override;
  void ResetMagicUse() override;
  bool Query111() const override { return menuUseState == 5 && menuMagicId == selectedMagicId; }
  tl_int32 GetAttackHand() const override;
  tl_int32 GetEquipId(tl_int32 slot) const override;
  tl_int32 Query115() const override;
  void ChangeDurability(tl_int32 slot, tl_int32 amount) override;
  void WearWeapon(tl_int32 slot, tl_int32 flag) override;
  // #118 and #119: the worn protectors lose durability by the game data's two rules; a
  // protector left worse than before is recorded in protectorWearRaised.
  void Hook118(tl_int32 a, tl_int32 b) override;
  void Hook119(tl_int32 a) override;
  tl_int32 Query120(tl_int32 slot) const override;
  tl_int32 Query121(tl_int32 hand) const override;
  bool Query122(tl_int32 hand) const override;
  tl_int32 Query132(tl_int32 index) const override;
  tl_int32 Query133() const override;
  bool Query136(tl_int32 slot) const override;
  bool Query137(tl_int32 index) const override;
  tl_float32 Query58() const override;
  tl_int32 Query59() const override;
  tl_int32 Query65() const override;
  tl_int32 Query67() const override;
  tl_int32 Query72() const override;
  tl_float32 Query73() const override;
  tl_float32 Query84(tl_int32 kind, tl_int32 flag) const override;
  tl_float32 Query89() const override;
  tl_float32 GetSuperArmorRecoverTime() const override;
  tl_int32 Query169() const override;
  tl_float32 Query170() const override;
  tl_int32 Query180() const override;
  // #181 and #182 answer and store the game data's word at 236, #183 and #184 the word
  // at 224; #190 raises the first by one and tells the online death record.
  tl_int32 Query181() const override;
  void Hook182(tl_int32 value) override;
  tl_int32 Query183() const override;
  void Hook184(tl_int32 value) override;
  tl_int32 GetVowType() const override;
  void Hook186(tl_int32 vowType) override;
  tl_int32 GetVowPoints(tl_int32 vowType) const override;
  // #126: false while an equipment effect controller holds the effect.
  bool Query126(tl_int32 effectId) const override;
  void Hook188(tl_int32 vowType, tl_int32 value) override;
  void Hook189() override;
  void Hook190() override;
  // #84 with its two arguments named.
  tl_float32 GetProtectorFloat52(tl_int32 kind, bool flag) const { return Query84(kind, flag ? 1 : 0); }
  // The durability state and factor of a slot (pseudo slots resolved).
  tl_int32 GetSlotDurabilityState(tl_int32 slot) const;
  tl_float32 GetSlotDurabilityFactor(tl_int32 slot) const { return DurabilityFactor(GetSlotDurabilityState(slot)); }
  tl_int32 AmmoSlotOfHand(tl_int32 handId, tl_int32 index) const;
  // #44 with its hand and flags: the behaviour id of judge id n (0..999) for the hand's
  // weapon (900000 when flag bit 5 or 6 is set), by the weapon row's first word w:
  // 100000000 + w x 1000 + n when the player behaviour table has it, else
  // 100000000 + (w div 1000) x 1000000 + n; -1 without a row or for w above 99999.
  tl_int32 ResolveBehaviorIdFor(tl_int32 judgeId, tl_int32 hand, tl_uint32 flags) const;
  tl_int32 ResolveBehaviorId(tl_int32 judgeId, tl_int32 hand = -1, tl_uint32 flags = 0) const override {
    return ResolveBehaviorIdFor(judgeId, hand, flags);
  }
  // #45: judge ids from 0 on move 100 down (at least -1) while the special effects shift
  // the animations.
  tl_int32 Query45(tl_int32 value) const override;
  // #49: where the stat at byte 88 lies between the current magic's two bounds.
  tl_float32 GetMagicStatFraction() const override;
  // #51: the resistance limit of kind i by the game rules over the worn armour.
  tl_int32 GetResistLimit(tl_int32 i) const override;
  // #69 (flag, kind 0..3): with the flag, the weapon row's byte 251 + kind times the
  // reinforcement row's factor of the kind, within 0..100; 0 otherwise.
  tl_float32 GetStatusResistRate(tl_int32 flag, tl_int32 kind) const override;
  // #68: bit 7 of the weapon row's byte 258 while the action flags allow it.
  bool Query68() const override;
  // #112: whether the magic can be cast now (the behaviour id is not used).
  bool Query112(tl_int32 behaviorId, tl_int32 magicId) const override;
  // #129: the AI sound scaled by the body armour and the floor.
  void EmitAiSound(tl_int32 kind) override;
  // #168: the attack hand's weapon fails the game data's wield test.
  bool Query168() const override;
  // #199: under state kind 114, whether a is below the game data's word at 244.
  bool Query199(tl_int32 a) const override;

  // ---- model assembly (PlayerInsModel.cpp)
  void EnterWorld() override;
  void LeaveWorld() override;
  // The four model-flag bytes of the body and assembled models.
  void MakeModelFlags(tl_uint8 out[4]) const;
  void ReleaseModel();
  void UpdateModelVisual(tl_float32 dt) override;
  void UpdateModelVisibility() override;
  bool Query37() const override;
  // The arguments of a parts request (#7, #18, #24).
  ChrAsmPartsRequest MakePartsRequest() const;
  // A new parts request into partsReady (with an assembled model's resource side).
  void RequestParts();
  void Hook18(tl_int32 value) override;
  // The face cycle's base-part pair for this frame: (on, 0) or (off, t).
  void GetFaceCycle(bool& on, tl_float32& time) const;
  void GetModelColour(tl_float32 out[4]) const;
  void GetModelColour2(tl_float32 out[4]) const;
  tl_uint32 GetPackedModelColour() const;
  // The 64-byte look of a summon sign: the assembly's 13 equipment ids (-1 without an
  // assembly), the packed model colour, the gender flag and the five body-scale percents.
  void FillAppearance(tl_uint8 out[64]) const;
  // #7: leave the world, then the assembled model's resource side and its first parts
  // request.
  void ResetPresence() override;
  // #10: the character resource, then (while the assembly has a resource side) every
  // requested part loaded.
  bool IsResourceReady() const override;
  // #15 / #16: the body and the assembled model in (out of) the draw scene of the payload.
  void BindToMapPartDraw(void* stream, void* payload) override;
  void UnbindFromMapPartDraw() override;
  // #21: the body's transform from the controller; the assembled model follows it.
  void SyncModelTransform() override;
  // #131 and #192-#194 (some of the assembled model's values).
  void Hook131(tl_int32 value) override;
  void SetModelFlagA(bool on) override;
  void SetModelFlagB(bool on) override;
  void SetModelFlagC(bool on) override;
  // #135 without a hand: the body's dummies; the typed form with the hand and the body
  // flag (clear: the weapon part of the hand on the assembled model).
  tl_int32 GetDummyPolyMatrices(void* out, tl_int32 id, tl_int32 count) override;
  tl_int32 GetDummyPolyMatricesOf(void* out, tl_int32 id, tl_int32 hand, bool bodyFlag, tl_int32 count);
  // The controller's current animation (the base one while it runs, else the upper
  // one) and its local time; -1 and 0 without.
  void GetCurrentAnimEntry(tl_int32& id, tl_float32& time) const;

  // ---- online identity, packets and signs (PlayerInsNet.cpp)
  bool IsLocalPeerPlayer() const;
  void SendStatusPacketIfLocal();
  void SendStatusPacket();
  void SendEquipPacket();
  void SendSelectionPacket();
  void OnRemoteEffectFromLocal(tl_int32 effectId) override;
  void OnHitRecord(ChrIns* attacker, void* record) override;
  // Kinds 0..18; false (nothing sent) in multiplay, without game data or for a bad kind.
  bool SendSummonSign(tl_int32 kind);
  // The same send step with a given map id, position, facing angle and entity key in
  // place of the player's own (the rescue signs of the attach slots).
  bool SendSummonSignAt(tl_int32 kind, tl_uint32 signMapId, const tl_float32 position[3], tl_float32 angle,
                        tl_int32 entityKey);
  void RequestSosSign(tl_int32 kind);
  void CreateBloodstain();
  // The replay record of the recorder's samples with the look record (and the name, when
  // asked) into `out`: its size, 0 without game data, with fewer samples than asked or
  // when it does not fit.
  tl_uint32 WriteReplayRecord(tl_uint8* out, tl_uint32 capacity, bool withName, tl_int32 fewestSamples) const;
  // The wandering-ghost upload: at least one sample, the name left empty.
  tl_int32 WriteOwnReplayRecord(tl_uint8* out, tl_uint32 capacity) const;
  // The local player writes the message chosen in the menu at the game manager's message
  // point, floor-adjusted.
  void WriteBloodMessage();
  void GetRecorderValue(tl_int32& out) const;
  // y moved toward the floor height override of the material by at most 0.9.
  void FloorAdjust(tl_float32 position[4]) const;
  bool ApplyPeerEffect(tl_int32 effectId, ChrIns* sender);
  // The four polls, each while its enable exists.
  void PollPeer();
  void PollHit();
  // A hit packet from the sender's member rebuilt (RebuildPeerHit) and applied to this,
  // the local player, with the sender as attacker; a refused packet changes nothing.
  void ApplyPeerHit(PlayerIns& sender, const PlayerHitPacket& packet);
  void PollEffect();
  void PollSoul();
  // Receives the remote special-effect list (kinds 58 and 59) of a remote player; the
  // entries of state kind 95 are kept for ApplyKeptRemoteEffects.
  void ReceiveRemoteEffects();
  void ApplyKeptRemoteEffects();
  // The floor-adjusted physics position of the signs and bloodstains.
  void GetSignPosition(tl_float32 out[4]) const;
  // The size of a bloodstain buffer of n recorded frames.
  static tl_uint32 BloodstainBufferSize(tl_int32 frames) { return 16u * static_cast<tl_uint32>(frames) + 158u; }

  // ---- special-effect triggers, souls, goods and wall hits (PlayerInsTriggers.cpp)
  void SweepSpecialEffects() override;
  void Hook123(tl_int32 amount, tl_int32 ignored, tl_int32 scaleFlag) override;
  bool UseGoods(tl_int32 goodsId, tl_int32 value) override;
  void PostAiNotice(tl_int32 kind) override;
  void AddSoul(tl_int32 amount);
  // Step 19 of the sweep: the special effects' durability amounts lower the protectors
  // and the weapon slots 1, 3, 0, 2.
  void WearFromSpecialEffects();
  // The kill reward before it is granted (double product, rounded to float, truncated,
  // +1 when the dropped fraction exceeds 0.000005).
  static tl_int32 KillSoulAmount(tl_int32 amount, tl_float32 victimRate, bool bonus, bool half);
  void GrantKillSoul(ChrIns* victim, tl_int32 amount, bool bonus, bool half);
  // One hero point, and with a victim its soul flying over from dummy polygon 90.
  void GrantKillHeroPoint(ChrIns* victim);
  // #142: whether a wall hit bounces; hitKind 2 only, normalY above cos 35 degrees is floor.
  struct WallHit {
    tl_int32 hitKind = 2;
    tl_float32 point[4] = {};
    tl_float32 normal[4] = {0, 1, 0, 0};
    bool forced = false;
    // What the hit record carries for a bounce: the attack's behaviour (1007 instead of
    // 1006 for reference kind 0 with byte 28 of 2), the no-wear byte (the body
    // dummy-polygon flag) and the slot #117 wears (the dummy-polygon reference), the three
    // sound words (the hit-effect kind and its two further selectors; the second is the
    // sound kind, mapped to a level 0, 2, 1, 2), the contact's material word and the
    // knock-back multiplier.
    tl_int32 behaviorId = -1;
    tl_uint8 noWear = 0;
    tl_int32 wearSlot = -1;
    tl_int32 soundWords[3] = {};
    tl_int32 material = 0;
    tl_float32 knockbackValue = 1.0f;
  };
  bool ReactToWallHit(const WallHit& hit);
  // #143 and #144: #142 with the record's hit kind and the contact; category 29 false.
  bool ReactToFieldHit(const AttackInfo& record, const ChrFieldContact& contact, bool forced);
  // The flow of a goods or magic use started from the menu (menuUseState 1, 2, 7).
  void RunMenuUseFlow();
  void Revive();
  void RestAtBonfire();
  // True for a count below 1 or one the game data accepts; the refill record refilled and
  // the special effects 100..109 added.
  bool RefillAtRest(tl_int32 count);
  // The inventory index the game data reports loses one item.
  void UseSelectedItem();
  // For the menus: false without the controller's action state or while bit 21 of the
  // entry's action-flag word is set; true with both action machines in their idle state;
  // else bit 20 of the action flags or bit 0 of the action flag byte.
  bool IsActionIdle() const;
  // #166 and #167: the local player hands the ride to the event manager's hooks.
  void OnRideBody(void* body, tl_int32 index) override;
  void OnRideNone() override;
  // #30: the ring-break state from the special effects; with the flag a broken ring of
  // state 2 (126) or 3 (127) leaves its slot and the inventory.
  void Hook30(tl_int32 flag) override;
  // #205: the humanity flag block at flag n (n+1..n+7 hold the game data's word at 124,
  // highest bit first).
  void Hook205(tl_int32 flag) override;
  // #140: the turn toward the hit's position, then the core's operation.
  void OnGuardHit(ChrIns* attacker, void* record) override;
  // The turn of #140 toward a point: wrapped into -pi..pi and held within hitTurnMaxAngle.
  tl_float32 GuardTurnAngle(const tl_float32 point[4]) const;
  void ConsumeAmmo(tl_int32 index);
  bool HasUsableAmmo(tl_int32 hand) const;

  // ---- the calculations of the rules (PlayerInsRules.cpp): each hands its inputs to
  // PlayerRuleCalc; the special character types answer the core's neutral values.
  // The typed attack slots (PlayerInsAttack.cpp): #53-#55, #70, #74, #75 and #78-#82
  // answer the attack builders from the attack description (MakeAtkRecord), #57 the
  // behaviour's stamina cost, #62 the protectors' defence, #64 the weapon factors, #71 the
  // main hand's two-hand value, #85 the head protector's two bytes, #143 and #144 the
  // reaction to a map or object hit. The special character types answer the core's
  // neutral values (outs untouched).
  PlayerAtkRecord MakeAtkRecord(const AttackSource& source) const;
  void GetAttackValues(const AttackSource& source, tl_float32 (&values)[4], tl_float32& fifth) const override;
  void GetAttackNumber7(const AttackSource& source, tl_float32& out) const override;
  tl_float32 GetAttackNumber4(const AttackSource& source) const override;
  tl_float32 GetBehaviorStaminaCost(tl_int32 behaviorId) const override;
  // The caller's rate is not used: the player's own special-effect factor serves.
  tl_float32 GetAttackCost(tl_int32 behaviorId, tl_float32 base, tl_float32 rate) const override;
  // #60 stamina and #61 MP recovery.
  tl_float32 Query60() const override;
  tl_float32 Query61() const override;
  void GetDefence(tl_float32 (&out)[4], tl_int32 kind) const override;
  // #63: the game data's defence of a kind.
  void CalcGameDataDefence(tl_float32 out[4], tl_int32 kind) const;
  // The outs start at 1.0; calculated only when enabled.
  void GetGuardDamageRates(tl_int32 behaviorId, tl_float32 (&out)[4], tl_int32 kind, tl_float32 rate,
                           bool enabled) const override;
  tl_int32 GetAttackNumber5(const AttackSource& source) const override;
  tl_int32 Query71(tl_int32 behaviorId) const override;
  tl_float32 GetAttackRate(const AttackSource& source) const override;
  tl_float32 GetType64Value(const AttackSource& source) const override;
  tl_float32 GetAttackFactor1(const AttackSource& source) const override;
  tl_float32 GetAttackFactor2(const AttackSource& source) const override;
  tl_float32 GetAttackFactor3(const AttackSource& source) const override;
  tl_float32 GetAttackFactor4(const AttackSource& source) const override;
  tl_float32 GetAttackFactor5(const AttackSource& source) const override;
  void Hook85(tl_int32& out1, tl_int32& out2) const override;
  bool OnMapHit(FieldInsBase* part, const AttackInfo& record, const ChrFieldContact& contact,
                bool attribute16) override;
  bool OnObjectHit(FieldInsBase* object, const AttackInfo& record, const ChrFieldContact& contact,
                   bool allowed) override;
  // The weaponWearRaised state of a hand's resolved slot (#136's value), 0 beyond 0..7.
  tl_int32 GetWeaponWearState(tl_int32 hand) const;
  tl_float32 Query76() const override;
  bool Query77(tl_int32 a) const override;
  // #78 (156), #79/#80 (160, 164; categories 13 and 14 read the second weapon), #81 (168):
  // the record weapon row's float at `at`; 1.0 with the no-weapon byte or without a row.
  tl_float32 RecordWeaponFloat(const PlayerAtkRecord& record, tl_uint32 at, bool secondForAmmoKinds) const;
  tl_float32 Query83(tl_int32 x) const override;
  tl_float32 GetSpellFactorA(tl_int32 equipId) const override;
  tl_float32 GetSpellFactorB(tl_int32 equipId) const override;
  tl_float32 GetSuperArmorMax() const override;
  // #171, #172, #174-#179 with their tuning overrides.
  tl_float32 GetAnimBlendRandom(bool flag, tl_int32 index) override;
  tl_float32 Query172() const override;
  tl_float32 Query174() const override;
  tl_float32 Query175() const override;
  tl_float32 Query176() const override;
  tl_float32 Query177() const override;
  tl_float32 Query178() const override;
  tl_float32 Query179() const override;
  // The hand and weapon of an attack record: its override pair when the override weapon
  // is set (the second hand when the record's own weapon is the override).
  void ResolveRecordWeapon(const PlayerAtkRecord& record, tl_int32& hand, tl_int32& weaponId) const;
  bool IsTwoHandHold() const;
  bool IsRightBothHands() const;
  // The write-back's display values (steps 4, 5 and 7).
  void BuildStatDisplay(PlayerStatDisplay& out) const;
  // Its three parts: the slots' attacks; the defences; the resistances (shown, current
  // and limits) and the super-armour total.
  void BuildAttackDisplay(PlayerStatDisplay& out) const;
  void BuildDefenceDisplay(PlayerStatDisplay& out) const;
  void BuildResistDisplay(PlayerStatDisplay& out) const;

  // ---- fields (the character core's first)
  tl_int32 playerNo = -1;
  // The local player's recording of its last seconds (owned; made on its first update).
  ReplayRecorder* replayRecorder = nullptr;
  PlayerGameData* gameData = nullptr;
  ChrManipulator* aiManipulator = nullptr;
  ChrManipulator* netAiManipulator = nullptr;
  // The manipulator made for the player's kind when it is not AI-driven (owned).
  ChrManipulator* ownManipulator = nullptr;
  const void* peerHandle = nullptr;
  tl_int32 mapId = -1;
  tl_uint8 equipChanged = 0;
  tl_float32 weightClassTimer = 0.0f;
  tl_float32 netSyncTimer = 0.0f;
  tl_uint8 peerPollEnable = 0;
  tl_uint8 hitPollEnable = 0;
  tl_uint8 effectPollEnable = 0;
  tl_uint8 soulPollEnable = 0;
  tl_int32 chainCount = 0;
  tl_float32 chainTimer = -1.0f;
  NpcParamRef* npcParamRef = nullptr;
  tl_int32 selectedMagicId = -1;
  tl_int32 selectedGoodsId = -1;
  tl_int32 menuGoodsId = -1;
  tl_int32 menuMagicId = -1;
  tl_int32 menuUseState = 0;
  // The entity id of the bonfire whose reach the player stands in (0 none): written by the
  // bonfire conditions each frame.
  tl_int32 bonfireInReach = 0;
  void* rideTargetObject = nullptr;
  tl_int32 rideTargetBody = -1;
  tl_float32 eyeScrollU = 0.0f;
  tl_float32 eyeScrollV = 0.0f;
  tl_float32 faceCycleTimer = 0.0f;
  tl_uint8 chrAsmEnabled = 1;
  tl_uint8 partsReady = 0;
  ChrAsm* chrAsm = nullptr;
  ChrBodyScale bodyScale;
  tl_float32 joinGraceTimer = 0.0f;
  tl_uint8 weaponWearRaised[8] = {};
  tl_uint8 protectorWearRaised[5] = {};
  tl_float32 hitTurnMaxAngle = 20.0f;
  tl_float32 hitTurnTime = 0.1f;
  tl_int32 saveHumanityFlagTop = -1;
  tl_uint8 statFlagsPending = 0;
  tl_uint8 playerFlags = 1;
  tl_int32 rideBody = -1;
  tl_float32 rideLocalPoint[4] = {};
  tl_uint8 remoteEffectsAged = 0;
  tl_uint8 actionLatchA = 0;
  tl_uint8 actionLatchB = 0;
  tl_uint8 drawWeaponDummyPoly = 0;
  tl_uint8 drawBloodMarkPos = 0;
  tl_uint8 modelHoldFlag = 0;
  // The received special-effect list kept across the core's Init (remote players).
  tl_uint32* keptRemoteEffects = nullptr;
  tl_int32 keptRemoteEffectCount = 0;
  PlayerPhysicsDesc physicsDesc;
  // The equipment effect controllers (rings, weapons, protectors) over the assembly.
  ChrAsmRuleView asmView;
  RingEquipCtrl* ringEffectCtrl = nullptr;
  WepEquipCtrl* weaponEffectCtrl = nullptr;
  ProEquipCtrl* protectorEffectCtrl = nullptr;
  // The fourth, over npcParamRef (eight slots), only when that reference exists.
  NPCSpEffectEquipCtrl* npcEffectCtrl = nullptr;
  // The load class of the last weight step and its speed factor.
  tl_int32 loadClass = 1;
  tl_float32 loadSpeedFactor = 1.0f;
  // The equipment editor of the debug page (owned; kept equal to chrAsm by Update).
  DbgMenuChrAsm* debugChrAsm = nullptr;

 private:
  void SetPlayerFlag(tl_uint8 bit, bool on) {
    playerFlags = static_cast<tl_uint8>(on ? (playerFlags | bit) : (playerFlags & ~bit));
  }
  void ConstructPlayer(tl_int32 manipulatorKind, const void* peer);
  // Step 6 of the construction for a local or remote player, or an AI-driven one.
  void ConstructEquipment();
  void CreatePhysicsChara(tl_int32 manipulatorKind);
  bool IsSpecialType() const { return IsSpecialChrType(); }
  void ReleaseKeptRemoteEffects();
  // The hit record's durability-lowering and wear bookkeeping.
  void LowerAndRecord(tl_int32 slot, tl_int32 amount);
};

// "ChainTimer": how long a chain stays open, in seconds (2.0 at start).
extern tl_float32 g_chainTimer;
// Tuning values of the update: the equipment-weight thresholds, capacity base and factor,
// the heavy-load speed factor, the movement-animation index and blend overrides.
extern tl_float32 g_weightThresholdHigh;
extern tl_float32 g_weightThresholdLow;
extern tl_float32 g_loadCapacityBase;
extern tl_float32 g_loadCapacityFactor;
extern tl_int32 g_moveAnimIndexOverride;
extern tl_float32 g_moveAnimBlendOverride;
// "上攻撃の開始角度", "新上攻撃の開始角度" (degrees), "新ロック制御使うか" and
// "新ロック：墓王のみか".
extern tl_float32 g_upAttackAngle;
extern tl_float32 g_newUpAttackAngle;
extern bool g_newLockControl;
extern bool g_newLockGraveKingOnly;
// "Wall Attack Limit Angle" (degrees) and the floor slope of wall hits (degrees).
extern tl_float32 g_wallAttackLimitAngle;
extern tl_float32 g_wallHitFloorSlope;

// A player shown without being present: a wandering ghost (type 3), the ghost of a
// touched bloodstain (type 10), the translucent preview of a summon sign's owner (type
// 11, no manipulator) and the debug ghost of a replay file (type 3, no fade). Types 3
// and 10 are moved by the replay manipulator, which plays the replay's samples; the
// ghost looks like the recorded player. A ghost with fade enabled hides while a fade
// target (a bonfire's area) is set: 1 -> 0 (gone) -> -1 (half-transparent), and shows
// again the other way, in steps of 0.1 per update.
class ReplayGhostIns : public PlayerIns {
 public:
  static constexpr tl_int32 kWanderingGhost = 3;
  static constexpr tl_int32 kBloodstainGhost = 10;
  static constexpr tl_int32 kSignPreview = 11;

  // The character set-up with the type as character type: the replay manipulator for
  // every type but 11, which has none; fade enabled for types 3 and 11.
  ReplayGhostIns(WorldChrEntry* entry, void* building, tl_int32 handle, tl_int32 chrType, const MsbPartRef* partRef,
                 tl_int32 partIndex, tl_int32 netSyncId);

  TL_DECLARE_RUNTIME_CLASS() override;
  ~ReplayGhostIns() override;
  bool IsReplayGhost() const override { return true; }
  // The player's update, then the fade step.
  void Update(tl_float32 dt) override;
  // The player's post-update, then, every frame, the default draw and display groups
  // (whatever floor the ghost passes over, it is drawn as recorded) and no gravity (the
  // replay moves it, not the fall).
  void PostUpdate(tl_float32 dt) override;
  // The character's basic page under the parent, without the player's additions.
  void BuildDebugMenuRoot(DbgMenuItemNode* parent) override;
  // The opacity: 0.5 for type 11; else the fade value, half its magnitude when negative.
  tl_float32 GetModelAlphaFactor() const override;

  // The replay (a copy is kept): the look record's equipment (ids the parameter tables
  // do not know become -1), the arm style and the two flags of the state word go into
  // the assembly, the gender flag is the look record's, and the replay manipulator takes
  // the samples. False (nothing changed) when the ghost has no replay manipulator.
  bool SetReplay(const ReplayData& data);
  // The debug ghost: "replay:/record%02d.rcd" read as a replay (its look and samples, as
  // SetReplay takes them), fade off. False, the ghost unchanged, when the file cannot be
  // read or is no replay.
  bool LoadReplayFile(tl_int32 number);
  const ReplayData* GetReplay() const { return replay_; }
  // A summon sign's look (the preview of its owner): the assembly's 13 equipment ids (ids
  // the parameter tables do not know become -1), the model colour, the gender flag and the
  // five body-scale factors.
  void SetSignLook(const tl_int32 equipIds[13], tl_uint32 colour, tl_uint8 gender, const tl_float32 scales[5]);

  // One fade step (the update runs it while fade is enabled).
  void StepFade();
  // True for type 11; else, with a fade target set, a value of 0 or less, without one a
  // negative value.
  bool IsFaded() const;
  // The replay manipulator's finished flag; false without it.
  bool IsReplayFinished() const;
  tl_uint8 GetGenderFlag() const { return genderFlag_; }
  bool IsFadeEnabled() const { return fadeEnabled_; }
  tl_int32 GetFadeTarget() const { return fadeTarget_; }
  void SetFadeTarget(tl_int32 target) { fadeTarget_ = target; }
  tl_float32 GetFadeValue() const { return static_cast<tl_float32>(fadeTenths_) / 10.0f; }
  // The model's colour from a packed word: red in the top byte, then green, blue, alpha.
  void SetColour(tl_uint32 packed);
  const tl_float32* GetColour() const { return colour_; }
  // Bits 31 and 30 of the replay's state word, as the assembly took them.
  bool GetStateFlag31() const { return stateFlag31_; }
  bool GetStateFlag30() const { return stateFlag30_; }

 private:
  ReplayManipulator* ReplayManip() const;

  ReplayData* replay_ = nullptr;
  tl_uint8 genderFlag_ = 1;
  bool fadeEnabled_ = false;
  tl_int32 fadeTarget_ = 0;
  // The fade value in tenths (-10..10): ten steps land exactly on 0 and on -1.
  tl_int32 fadeTenths_ = 10;
  tl_float32 colour_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  bool stateFlag31_ = false;
  bool stateFlag30_ = false;
};

}  // namespace NS_ZARN
