// Services of the event manager for the rest of the game: questions that other code asks
// the event system about the world's completed events.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEventMan;

// An area event id whose map digits (area id / 10000 mod 100 in 10..18, block id / 1000
// mod 10 in 0..2, hundreds id / 100 mod 10 in 0..3) name a completed event (one of the two
// event flags of that place on) answers -1; any other id answers itself. The id is kept
// as the manager's last area check. -1 without the manager.
tl_int32 FilterByCompletedEvents(tl_int32 id, ZarnEventMan* man);

// A special effect changed a character's HP by `change` (the player and characters in
// state 9 report it): a damage report of the character (its handle and entity id) by the
// local player (its handle and entity id 10000, both -1 without one) of the negated change,
// with 0 as its extra word. Nothing for a character without an entity id (-1), a change of
// 0, or without the event manager and its proxy; false then.
bool ReportSpecialEffectDamage(tl_int32 chrHandle, tl_int32 entityId, tl_int32 change);

// A hit's damage: a report of the victim (handle, entity id) by the attacker (handle,
// entity id) of the damage with the hit's extra word (its fire share). Nothing when the
// victim is immune to the hit, without an attacker (handle -1), for a damage of 0 or
// less, or without the event manager and its proxy; false then.
bool ReportDamage(tl_int32 victimHandle, tl_int32 victimEntityId, tl_int32 attackerHandle, tl_int32 attackerEntityId,
                  tl_int32 damage, tl_int32 extra, bool victimImmune);
// The frame's hit records: a character's hit on a map-hit part (a pair), on an object or
// another hit owner with the hit record's id (a triple), and the two kinds of entity
// contact pairs. Nothing when either id is -1 or without the manager and its proxy.
bool ReportCharacterHit(tl_int32 chrEntityId, tl_int32 partId);
bool ReportCharacterHitEx(tl_int32 chrEntityId, tl_int32 partId, tl_int32 recordId);
bool ReportHitPairA(tl_int32 entityId, tl_int32 partId);
bool ReportHitPairB(tl_int32 entityId, tl_int32 partId);

// The local player's sign placement (position, sign kind and sub-kind) is kept; the sign
// effect then stands at that position raised by 0.1: effect 91 for kinds 1 and 2, 105 for
// kind 10, 117 for sub-kind 3, else 90. A second effect replaces the first.
void RecordSignPlacement(const tl_float32 position[3], tl_int32 kind, tl_int32 subKind);
tl_int32 SignEffectId(tl_int32 kind, tl_int32 subKind);
void CreateSignEffect(ZarnEventMan* man);

// An event file's request to the sign manager linked to the event manager: the sign of
// the character (the second value; 10000 the local player) of the sign type (the first)
// at the map point (the third), with the initial and end flags its summon hands on (the
// fourth and fifth), kept with the event's map id. False when no sign was placed, and
// without the event manager and its proxy.
bool ForwardToSignManager(const tl_int32 values[5], tl_int32 mapId);

// The character (by its entity id) is done with its event bodies: every body slot whose
// character it is is marked finished, and the manager's next tick frees them. Answers
// the entity id (-1 for a character without one: nothing is marked); -1 without the
// manager and its proxy.
tl_int32 FinishEventBodiesOf(tl_int32 chrEntityId);

// A generator reported (its id, and the entity id the report names: the character it
// revived): when a script bound the generator id to a message ("AddGeneEvent"), kind 54
// fires with that message id and the entity id. False when nothing fired.
bool GeneratorReported(tl_int32 generatorId, tl_int32 entityId);

// The debug menu's pool of item records: 64 entries of 12 bytes linked in a ring (each
// entry's previous and next indices).
struct ItemRingEntry {
  tl_int32 prev;
  tl_int32 next;
  tl_int32 value;
};
static_assert(sizeof(ItemRingEntry) == 12);
constexpr tl_int32 kItemRingSize = 64;
// Links the entries in a ring (entry i between i - 1 and i + 1, wrapping) with value 0.
void InitItemRing(ItemRingEntry (&ring)[kItemRingSize]);

// The cutscene-end hook of the event system's cutscene requests (the scripts' "RequestRemo"
// and "RequestRemoPlus", the event files' cutscene rows): once the cutscene has ended
// (event kEventRemoEnded) it fires kind 12 with the request's first value as the event id
// and parameter 100, "cutscene ended", so that a handler the script registered for the pair
// ("LuaCall") runs. The cutscene's start fires nothing. Nothing without the manager and
// its proxy.
constexpr tl_int32 kCutsceneEndedParam = 100;
void CutsceneEnded(tl_int32 event, std::intptr_t eventId, std::intptr_t value3);

// A save is asked for when saving is enabled.
void RequestSaveIfEnabled();

// The session's and party's reports.
// A join was accepted: kind 54 with id 4063 and the member, then kind 12 with id 4044 and
// parameter 2 (the B form: 1) with the member.
void JoinAccepted(tl_int32 member);
void JoinAcceptedB(tl_int32 member);
// The message a member's leaving shows: 20001025 for reason 0, 150013 for 12-18, else
// 20001020.
tl_int32 LeaveMessageId(tl_int32 reason);
// A party member left: kind 12 with id 4043 and parameter 4 while a join is pending, else
// (unless this player is a client) parameter 5; unless leaving is already under way (flag
// 4047) the leave message is shown; a client records that it leaves as one; for reason 0 a
// save is asked for, "OnLeave_Limit" is registered (event 4046, after 5 s, parameter 1,
// once), flag 4047 set, the action buttons locked and the state record's flag
// initialisation set to 2.
void PartyMemberLeft(tl_int32 member, tl_int32 reason, bool memberSaysLeaving = false);
// The reason of a leave nobody gave one for.
constexpr tl_int32 kUnknownLeaveReason = -1;
// The session ended with the kind: the join kinds cleared; kind 1 goes back to the default
// map through the kick warp while a return point is set, else as kind 2; kinds 2-6 warp to
// their area's bonfire (1020980, 1510980, 1400980, 1600980, 1320980).
void SessionEnded(ZarnEventMan* man, tl_int32 kind);
tl_int32 SessionEndBonfire(tl_int32 kind);
// The host was lost: message 140055 with value 0 to the menu event, and the signs cleared.
void SessionHostLost(ZarnEventMan* man);
// Joining at a sign failed: message 141005, the mini-block index and the sign position.
void SessionFailedAtSign(ZarnEventMan* man);
// Unless leaving is under way (flag 4047): the force-join-black request.
void PlayerForceJoinBlack(ZarnEventMan* man);
// Releases the sign effect and the summon signs.
void ClearSummonSigns(ZarnEventMan* man);

// One draw of the game's random generator, modulo the player list's length, picks the
// start: the entity id of that entry (-1 for an empty list or entry); of a kind, the first
// entry from the start (wrapping once) that stands against the asker's character type (a
// type-2 player for 0, 1 and 8; a 0, 1 or 8 player for 2), -1 when none.
tl_int32 PickRandomCharacterId();
tl_int32 PickRandomCharacterIdOfKind(tl_int32 kind);

}  // namespace NS_ZARN
