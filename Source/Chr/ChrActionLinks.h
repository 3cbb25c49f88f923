// What a character's actions, launches, aim and time-act events need of neighbours
// that are not in this program yet: the damage manager's attack instances and throw
// attacks, the bullet manager, the session's packets and clock, the world AI manager,
// the model's dummy polygons, the physics world's rays, the character's controller
// state the events write, and the player's game data. One narrow interface, installed by
// those neighbours (tests install fakes); the base reaches the services of this program
// where they exist (the controller's parts, the physics world's ray, the game data:
// ChrActionServices.cpp, ChrEventAnim.cpp) and otherwise answers as the program does while
// they are absent: no attack, no bullet, nothing sent, no dummy polygon.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class ChrIns;
class PlayerGameData;
struct DmyPolyAttachRecord;

// An animation id and the mediator slot playing it; {-1, 30} is none.
struct ChrPlayHandleValue {
  tl_int32 animId = -1;
  tl_int32 slot = 30;
};

// What an attack instance is made from: the behaviour, the attack kind and flags, the
// attack hand and its weapon id (900000 for flags bit 5 or 6), the two-handed byte and
// the life time in seconds.
struct ChrAttackRequest {
  tl_int32 behaviorId = -1;
  tl_int32 kind = 0;
  tl_int32 flags = 0;
  tl_int32 hand = -1;
  tl_int32 weaponId = -1;
  tl_uint8 twoHanded = 0;
  tl_float32 lifeTime = 10000.0f;
  tl_int32 parentHandle = -1;  // the slot's handle the instance replaces
};

class ChrActionLinks {
 public:
  virtual ~ChrActionLinks() {}
  // ---- damage manager
  // Whether the attack instance of the handle is alive and was made for the behaviour.
  virtual bool IsAttackAlive(tl_int32 handle, tl_int32 behaviorId) { return (void)handle, (void)behaviorId, false; }
  virtual void EndAttack(tl_int32 handle) { (void)handle; }
  // A new attack instance; its handle or -1.
  virtual tl_int32 CreateAttack(ChrIns& owner, const ChrAttackRequest& request) { return (void)owner, (void)request, -1; }
  virtual void ThrowAttack(tl_int32 behaviorId, ChrIns& thrower, ChrIns& partner, const tl_float32 offset[4]) {
    (void)behaviorId, (void)thrower, (void)partner, (void)offset;
  }
  // ---- bullet manager
  virtual tl_int32 CreateBullet(const DmyPolyAttachRecord& record) { return (void)record, -1; }
  virtual bool HasBullet(tl_int32 entryId) { return (void)entryId, false; }
  // Removes the entry's debug item and releases it.
  virtual void ReleaseBullet(tl_int32 entryId) { (void)entryId; }
  virtual void SetBulletHitOnce(tl_int32 entryId) { (void)entryId; }
  // ---- session
  // The session manager's state (6: client).
  // Default: forwards to the installed session gate, which is the answer.
  virtual tl_int32 GetSessionState() { return GetGameSessionGate() ? GetGameSessionGate()->GetState() : 0; }
  // Default: forwards to the installed session gate, which sends it.
  virtual void SendPacketToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) {
    if (GameSessionGate* g = GetGameSessionGate()) g->SendToAll(kind, data, size);
  }
  // The local date-time in milliseconds (the engine's date-time ticks by ticks per ms).
  virtual tl_uint64 GetDateTimeMs();
  // A player's session slot number (-1 without one): the base asks the characters'
  // online links (ChrOnlineLinks::GetSessionSlot), -1 for other characters.
  virtual tl_int32 GetSessionSlot(const ChrIns& chr);
  // Sends a HeroPoint transfer amount to a peer.
  // Default: no session packet of this program carries a HeroPoint transfer.
  virtual void SendHeroPointTransfer(const void* peer, tl_int32 amount) { (void)peer, (void)amount; }
  // A player character's network peer handle (null: none, or the local player).
  // Default: null, since no packet carries the transfer to a peer (SendHeroPointTransfer);
  // the transfer stays the local one rather than being sent nowhere.
  virtual const void* GetPeerHandle(const ChrIns& chr) { return (void)chr, nullptr; }
  // The online layer's spell report of the local player's cast (the caster, its physics
  // position, vow type, the map id of its placed part or -1, the position's height). What
  // the online layer keeps of the cast beyond these it reads from the caster.
  virtual void ReportSpell(ChrIns& caster, const tl_float32 position[4], tl_int32 vowType, tl_int32 mapId,
                           tl_float32 height) {
    (void)caster, (void)position, (void)vowType, (void)mapId, (void)height;
  }
  // ---- menus and talk
  // The menu manager's count of open menus; the world talk manager's talk-busy byte.
  // Default: the menu manager keeps no open-menu count; none counts as open.
  virtual tl_int32 GetOpenMenuCount() { return 0; }
  virtual bool IsTalkBusy() { return false; }
  // ---- world AI manager
  // A sound for the AI's registries (through the AI's sound poster; nothing without one).
  virtual void PostAiSound(tl_int32 kind, tl_int32 handle, const tl_float32 position[4], tl_float32 loudness,
                           tl_float32 rangeFactor, tl_float32 secondFactor);
  // A notice {type, flag 1, handle, -1, 20} offered to every area AI; whether any took it
  // (through the AI's notice poster; false without one).
  virtual bool OfferAiNotice(tl_int32 type, tl_int32 handle);
  // A notice of a shot of the owner's (kind 4), through the same poster.
  virtual void NotifyShot(tl_int32 ownerHandle);
  // The special-effect list's AI-sound factors (range, second).
  // Default: the special-effect rows' AI-sound factor fields are not named; factors of 1.
  virtual void GetAiSoundFactors(const ChrIns& chr, tl_float32& range, tl_float32& second) {
    (void)chr;
    range = 1.0f;
    second = 1.0f;
  }
  // ---- world characters
  virtual ChrIns* FindChrByHandle(tl_int32 handle);
  // ---- model and physics
  // Up to `count` world 3x4 matrices (12 floats each) of the model's dummy polygons with
  // the id; their number.
  // The base answers through the body-model gate (ChrModelLinks.h).
  virtual tl_int32 GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count);
  // The closest hit of a ray from `from` along `direction` with the filter value.
  // The base casts through the physics world (ZarnPhysWorld::RayCastClosest).
  virtual bool CastRay(const tl_float32 from[4], const tl_float32 direction[4], tl_int32 filter, tl_float32 hit[4]);
  // ---- controller
  // The controller's aim angles (pitch, yaw, roll, 0); false without one.
  // Default: the controller in this program keeps no aim angles; none.
  virtual bool GetAimAngles(const ChrIns& chr, tl_float32 out[4]) { return (void)chr, (void)out, false; }
  // The action controller's four aim-limit bytes in degrees: up, down, dead-zone up,
  // dead-zone down ({-1, -1, 0, 0} without an action controller).
  virtual void GetAimLimits(const ChrIns& chr, tl_int8 out[4]);
  // The action controller's death word (bits 3 and 4 switch the aim limits on).
  // Default: the action controller's death word is not laid out; no aim limits switch on.
  virtual tl_uint32 GetDeathWord(const ChrIns& chr) { return (void)chr, 0; }
  // The active manipulator's target position; false when it names no target.
  virtual bool GetTargetPosition(const ChrIns& chr, tl_float32 out[4]);
  // Whether the character is an AI-driven player (PlayerIns::IsNpcPlayer).
  virtual bool IsNpcPlayer(const ChrIns& chr);
  // Whether the controller's animation table holds the id.
  // Default: nothing asks it (the animation table's test is FindAnim).
  virtual bool HasAnim(const ChrIns& chr, tl_int32 animId) { return (void)chr, (void)animId, false; }
  // Whether the animation controller's table finds the (resolved) id.
  virtual bool FindAnim(const ChrIns& chr, tl_int32 animId);
  // ---- animation channels (the controller's mediator, action and walk components)
  virtual bool HasAnimCtrl(const ChrIns& chr);
  virtual bool HasMediator(const ChrIns& chr);
  virtual bool HasActionCtrl(const ChrIns& chr);
  virtual ChrPlayHandleValue PlayAnim(ChrIns& chr, tl_int32 animId, tl_int32 slot, tl_int8 loop, tl_float32 start,
                                      tl_int32 flag);
  virtual ChrPlayHandleValue PlayAnimBlended(ChrIns& chr, tl_int32 animId, tl_int32 slot, tl_int8 loop,
                                             tl_float32 blend, tl_int32 flagA, tl_int32 flagB);
  virtual bool IsHandleActive(const ChrIns& chr, tl_int32 animId, tl_int32 slot);
  // The flags word of the animation-table entry that a play handle's slot plays (0 when
  // the handle names none).
  virtual tl_uint32 GetAnimEntryFlags(const ChrIns& chr, tl_int32 animId, tl_int32 slot);
  // The animation the controller plays (the current one of the lower body's queue) as its
  // package's place in the animation table << 24 | its index in the package; 0 for none.
  virtual tl_uint32 GetPlayingAnimWord(const ChrIns& chr);
  // Default: the mediator's slot parameter is only named; the throw blend keeps its weight.
  virtual void SetSlotParam(ChrIns& chr, tl_int32 animId, tl_int32 slot, tl_float32 value) {
    (void)chr, (void)animId, (void)slot, (void)value;
  }
  // Default: the controller keeps no default animation id; nothing to replay.
  virtual void RestartDefaultAnimation(ChrIns& chr) { (void)chr; }
  // The action controller's event-animation mode (ActionCtrl::SetEventMode).
  virtual void SetEventMode(ChrIns& chr, bool on);
  // The action controller allows cancelling by movement (bit 5 of its first action-flag
  // word) and the active manipulator's movement is not zero.
  virtual bool IsMoveInputCancelling(const ChrIns& chr);
  // Default: nothing in this program writes the action controller's event-cancel byte.
  virtual bool IsEventCancelRequested(const ChrIns& chr) { return (void)chr, false; }
  // Default: the walk component's stop is only named; its own update holds it during events.
  virtual void StopMoveAnims(ChrIns& chr) { (void)chr; }
  // The action controller's animation-id override word (0 none).
  // Default: nothing asks it.
  virtual tl_int32 GetAnimIdOverride(const ChrIns& chr) { return (void)chr, 0; }
  // Sets bit `bit` of the action controller's first action-flag word.
  virtual void RaiseActionFlag(ChrIns& chr, tl_int32 bit);
  // ---- attachment slots of the character (single and multi effect slots by key); the
  // bases ask the character's attach system (ChrAttachActionLinks.cpp).
  // The single-effect slot of the key configured with (soft end, keep, effect, part, dummy).
  virtual void StartSingleEffect(ChrIns& chr, tl_int32 key, tl_int32 modeA, tl_int32 modeB, tl_int32 effectId,
                                 tl_int32 value, tl_int32 dummyPoly);
  // The multi-effect slot of the key configured with (keep, effect, dummy).
  virtual void UpdateMultiEffect(ChrIns& chr, tl_int32 key, tl_int32 mode, tl_int32 effectId, tl_int32 dummyPoly);
  // The foot-effect slot request (base effect id, dummy polygon).
  virtual void StartFootEffect(ChrIns& chr, tl_int32 baseEffectId, tl_int32 dummyPoly);
  // The trace-effect slot request of the key (kind 7, 8 or 255).
  virtual void RequestTraceEffect(ChrIns& chr, tl_int32 key, tl_int32 effectId, tl_int32 kind, tl_int32 dummyPolyA,
                                  tl_int32 dummyPolyB);
  // The single-sound slot of the key updated with (dummy polygon, sound type, number).
  virtual void UpdateSingleSound(ChrIns& chr, tl_int32 key, tl_int32 dummyPoly, tl_int32 type, tl_int32 number);
  // ---- sound and rumble
  virtual void PlaySoundById(tl_int32 type, tl_int32 number, const tl_float32 position[4]) {
    (void)type, (void)number, (void)position;
  }
  virtual void Rumble(const tl_float32 position[4], tl_int32 kind, tl_float32 a, tl_float32 b) {
    (void)position, (void)kind, (void)a, (void)b;
  }
  virtual void RumbleById(tl_int32 id) { (void)id; }
  // ---- the controller's animation and physics parts
  // The action controller's animation request (weight 1.0).
  virtual void RequestAnimation(ChrIns& chr, tl_int32 animId);
  // The controller's blend mode and weight (time-act type 228).
  // Default: nothing in this program reads the controller's blend mode and weight.
  virtual void SetBlend(ChrIns& chr, tl_int32 mode, tl_float32 weight) { (void)chr, (void)mode, (void)weight; }
  // The animation controller's time-act animation-id offset (and the character's saved
  // one, with its flag).
  virtual void SetTimeActOffset(ChrIns& chr, tl_int32 offset);
  // Hands an event's start and end to the six entries of the animation controller's
  // layer list while its blocking word is 0.
  // Default: the animation controller's layer list is not specified.
  virtual void SetLayerSpan(ChrIns& chr, tl_float32 start, tl_float32 end) { (void)chr, (void)start, (void)end; }
  // The physics part's bone-group mask (and the ragdoll's): the base sets the ragdoll's.
  virtual void SetBoneGroupMask(ChrIns& chr, tl_uint32 mask);
  // ---- player game data
  // The base changes the uses of the data's attuned magic (EquipMagicData).
  virtual void AddMagicUses(PlayerGameData* data, tl_int32 magicId, tl_int32 delta);
  // An event flag set on.
  virtual void SetEventFlag(tl_int32 flag) { (void)flag; }
  // The event flag bits (HeroPoint written to event flags).
  virtual void SetEventFlagBits(tl_int32 firstFlag, tl_int32 bitCount, tl_uint32 value) {
    (void)firstFlag, (void)bitCount, (void)value;
  }
};
// The AI's poster of the characters' notices (type, notifier handle); whether any think
// reacted. Installed by the AI; null removes it.
typedef bool (*AiNoticePoster)(tl_int32 type, tl_int32 handle);
void SetAiNoticePoster(AiNoticePoster poster);
// The AI's sound registration (key, source handle, position, scale, range factor, second).
typedef void (*AiSoundPoster)(tl_int32 key, tl_int32 handle, const tl_float32 position[4], tl_float32 scale,
                              tl_float32 rangeFactor, tl_float32 secondFactor);
void SetAiSoundPoster(AiSoundPoster poster);
ChrActionLinks& GetChrActionLinks();
void SetChrActionLinks(ChrActionLinks* links);

}  // namespace NS_ZARN
