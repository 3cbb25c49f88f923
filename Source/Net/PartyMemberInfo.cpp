/*
 * Keeps the party's member records packed at the front of a fixed array, moves each through its
 * states once a frame and drives the invasion of an NPC's world. Characters are reached only
 * through the installed links object, so the records hold handles, never character pointers.
 * Adding, removing and resetting end in a recount, which the index bounds and the member limit
 * rely on. An invasion runs in order: the start requests a flag file, the frame update applies it
 * once loaded, and the completion adds the NPC as a member.
 */
#include "Source/Net/PartyMemberInfo.h"

#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {
PartyLinks g_basePartyLinks;
// Null selects the base object, so callers of GetPartyLinks need no null check. The pointer is
// only borrowed; nothing here deletes it.
PartyLinks* g_partyLinks = nullptr;
MultiplayRecord g_multiplayRecord;
}  // namespace

void PartyLinks::SendMemberLeft(tl_int32 handle, tl_int32 value) {
  ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
  if (!session) return;
  tl_uint8 payload[8];
  // Little-endian: handle in bytes 0 to 3, value in 4 to 7. The unsigned cast keeps negative
  // values well defined under the shift; -1 goes out as four 0xFF bytes.
  for (int b = 0; b < 4; ++b) {
    payload[b] = static_cast<tl_uint8>(static_cast<tl_uint32>(handle) >> (8 * b));
    payload[4 + b] = static_cast<tl_uint8>(static_cast<tl_uint32>(value) >> (8 * b));
  }
  session->SendPacketToAll(49, payload, sizeof payload);
}

void SetPartyLinks(PartyLinks* links) { g_partyLinks = links; }
PartyLinks& GetPartyLinks() { return g_partyLinks ? *g_partyLinks : g_basePartyLinks; }
MultiplayRecord& GetMultiplayRecord() { return g_multiplayRecord; }

// Relies on the used records being contiguous from index 0, which AddMember and RemoveMember
// preserve.
tl_int32 PartyMemberInfo::GetMemberHandle(tl_int32 index) const {
  return index >= 0 && index < withCharacter_ && index < kMembers ? members_[index].handle : -1;
}

bool PartyMemberInfo::HasMember(tl_int32 handle) const {
  for (const Member& m : members_) {
    // An empty record also holds handle -1, so without the state test a search for -1 would match
    // it.
    if (m.state != 0 && m.handle == handle) return true;
  }
  return false;
}

void PartyMemberInfo::JoinMessageFor(tl_int32 npcJoin, bool onlineMode, tl_int32* textId, tl_int32* displaySlot) {
  static const tl_int32 kOnline[3] = {140030, 140031, 140032};
  static const tl_int32 kOffline[3] = {140043, 140044, 140045};
  static const tl_int32 kSlots[3] = {0, 1, 1};
  // Values below -3 would index past the three entries: they take the last.
  tl_int32 i = -1 - npcJoin;
  // npcJoin -2 gives i = 1, so 140031 online and slot 1; -5 gives 4, clamped to 2. Zero or above
  // clamps to the first entry.
  i = i < 0 ? 0 : i > 2 ? 2 : i;
  *textId = onlineMode ? kOnline[i] : kOffline[i];
  *displaySlot = kSlots[i];
}

// The flag and the kind are independent: -1 marks a visit yet gives kind 1, while -3, -7, -11 and
// positive codes give kind 2 without marking one.
tl_int32 PartyMemberInfo::JoinKindOf(tl_int32 j, bool* multiplayVisit) {
  *multiplayVisit = j == -12 || j == -10 || j == -4 || j == -2 || j == -1;
  if (j == -12) return 13;
  if (j == -4) return 12;
  if (j == -2 || j == -3 || j == -7 || j == -10 || j == -11 || j > 0) return 2;
  return 1;
}

// The visit flag is written and the kind answered even for null data. The previous ChrType is
// overwritten without being saved here, so savedChrType must be set beforehand if it is to be
// restored.
tl_int32 PartyMemberInfo::ApplyJoinKindToPlayer(PlayerGameData* data, tl_int32 joinCode, bool* multiplayVisit) {
  const tl_int32 kind = JoinKindOf(joinCode, multiplayVisit);
  if (data) {
    data->param.ChrType = kind;
    g_multiplayRecord.soulSnapshot = data->param.Soul;
  }
  return kind;
}

bool PartyMemberInfo::RestoreChrType(PlayerGameData* data) {
  if (!data) return false;
  const tl_int32 t = data->param.ChrType;
  // These are exactly the kinds JoinKindOf can produce; any other type is left alone.
  if (t != 1 && t != 2 && t != 12 && t != 13) return false;
  data->param.ChrType = g_multiplayRecord.savedChrType;
  return true;
}

// A refusal leaves the party untouched and calls no link. chrType serves only the summon event;
// the white and black counts ask the links for the type instead.
bool PartyMemberInfo::AddMember(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag,
                                tl_int32 endFlag, tl_int32 npcJoin, tl_int32 memberLimit, bool onlineMode) {
  if (withCharacter_ >= memberLimit || HasMember(handle)) return false;
  Member* slot = nullptr;
  for (Member& m : members_) {
    if (m.state == 0) {
      slot = &m;
      break;
    }
  }
  if (!slot) return false;
  slot->handle = handle;
  slot->type = type;
  if (type == kNet) {
    slot->state = 3;
    slot->initFlag = -1;
    slot->endFlag = -1;
  } else if (type == kAi) {
    // State 1 waits for the entrance animation, 2 still has an init flag to set, 3 is active. An
    // AI member with npcJoin 0 and initFlag -1 is therefore active at once.
    slot->state = npcJoin < 0 ? 1 : initFlag == -1 ? 3 : 2;
    slot->initFlag = initFlag;
    slot->endFlag = endFlag;
    if (npcCount_ < 3) npcHandles_[npcCount_++] = handle;
    if (npcJoin < 0) {
      // Update leaves state 1 as soon as no event animation plays, so the entrance has to begin
      // before the next update.
      GetPartyLinks().StartNpcEntrance(handle);
      tl_int32 text = 0;
      tl_int32 display = 0;
      JoinMessageFor(npcJoin, onlineMode, &text, &display);
      GetPartyLinks().ShowJoinMessage(handle, text, display);
    }
  } else {
    slot->state = 3;
  }
  if (type == kNet || type == kAi) GetPartyLinks().RaiseSummonSuccess(chrType);
  Recount();
  return true;
}

bool PartyMemberInfo::RemoveMember(tl_int32 handle) {
  tl_int32 index = -1;
  for (tl_int32 i = 0; i < kMembers; ++i) {
    if (members_[i].state != 0 && members_[i].handle == handle) index = i;
  }
  if (index < 0) return false;
  // The links are told while the record still exists, so a callback can still find the member
  // through HasMember.
  if (members_[index].type == kNet) GetPartyLinks().NotifyMemberLeft(handle);
  if (members_[index].type == kAi) {
    GetPartyLinks().RetireAiCharacter(handle, true, members_[index].endFlag);
    for (tl_int32 i = 0; i < npcCount_; ++i) {
      if (npcHandles_[i] == handle) {
        // Closes the gap in order: {5, 7, 9} without 5 becomes {7, 9, -1}.
        for (tl_int32 k = i; k + 1 < npcCount_; ++k) npcHandles_[k] = npcHandles_[k + 1];
        npcHandles_[--npcCount_] = -1;
        break;
      }
    }
  }
  // Later members move down one place. A loop that removes at index i must look at i again, and a
  // reference into the array then names a different member.
  for (tl_int32 i = index; i + 1 < kMembers; ++i) members_[i] = members_[i + 1];
  members_[kMembers - 1] = Member();
  Recount();
  return true;
}

void PartyMemberInfo::ResetMembers() {
  for (Member& m : members_) m = Member();
  for (tl_int32& h : npcHandles_) h = -1;
  npcCount_ = 0;
  // An invasion waiting for the world's reload survives the transition that reloads it.
  ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
  // CompleteNpcInvasion needs state 2 and the NPC's id; clearing them during this transition would
  // make it refuse.
  const bool reloading = invasionState_ == 2 && invadedNpc_ != -1 && session && session->GetPhase() == kPhaseTransition;
  if (!reloading) {
    invadedNpc_ = -1;
    invasionState_ = 0;
    invasionFlag_ = -1;
    invasionFile_ = -1;
  }
  Recount();
}

void PartyMemberInfo::RemoveAllAiMembers(bool leaveSession) {
  if (leaveSession) {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->BeginLeaveSession();
  }
  PartyLinks& links = GetPartyLinks();
  tl_int32 kept = 0;
  for (tl_int32 i = 0; i < kMembers; ++i) {
    Member m = members_[i];
    if (m.state != 0 && m.type == kAi) {
      links.Announce(m.handle, 2);
      // Unlike RemoveMember, this retires the character without the full release and passes no end
      // flag.
      links.RetireAiCharacter(m.handle, false, -1);
      continue;
    }
    // Compacts in place: kept never exceeds i, so no unread record is overwritten. Net, AI, Net
    // becomes the two networked members, followed by empty records.
    if (m.state != 0) members_[kept++] = m;
  }
  for (tl_int32 i = kept; i < kMembers; ++i) members_[i] = Member();
  for (tl_int32& h : npcHandles_) h = -1;
  npcCount_ = 0;
  Recount();
}

void PartyMemberInfo::RemoveHostileAiMembers() {
  PartyLinks& links = GetPartyLinks();
  for (tl_int32 i = 0; i < kMembers;) {
    // A copy, because the handle is still needed after RemoveMember has shifted the array.
    const Member m = members_[i];
    if (m.state == 3 && m.type == kAi && links.GetChrType(m.handle) == 2 && RemoveMember(m.handle)) {
      links.SendMemberLeft(m.handle, -1);
      links.ShowMemberDialog(m.handle, 20001020);
      continue;
    }
    ++i;
  }
}

void PartyMemberInfo::RemoveMemberWithNotice(tl_int32 handle, tl_int32 reason) {
  for (const Member& m : members_) {
    if (m.state == 0 || m.handle != handle) continue;
    if (m.type == kAi && reason != -1) GetPartyLinks().ShowMemberDialog(handle, 20000425);
    RemoveMember(handle);
    // The removal changed the array being walked, so the loop must end here.
    return;
  }
}

void PartyMemberInfo::DismissMember(tl_int32 handle, bool kick) {
  for (const Member& m : members_) {
    if (m.state == 0 || m.handle != handle) continue;
    PartyLinks& links = GetPartyLinks();
    // A networked member's record stays in place here; only the session manager is asked to act. A
    // local member is left alone.
    if (m.type == kNet) {
      ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
      const void* player = links.GetPlayerCharacter(handle);
      if (session && player) {
        if (kick) {
          session->KickPlayer(player);
        } else {
          session->DismissPlayer(player);
        }
      }
    } else if (m.type == kAi) {
      links.ShowMemberDialog(handle, kick ? 20000415 : 20000416);
      RemoveMember(handle);
      // Uses the parameter, since m may already refer to the next member. The value is 0 here,
      // against -1 for hostile AI members.
      links.SendMemberLeft(handle, 0);
    }
    return;
  }
}

bool PartyMemberInfo::IsGuestPhase() const {
  ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
  // An invasion counts as a guest role even when the session state is not client.
  return (session && session->GetState() == kSessionClient) || (invadedNpc_ != -1 && invasionState_ != 0);
}

tl_int32 PartyMemberInfo::CountMembersOfCategory(tl_int32 category, bool skipLocal) const {
  PartyLinks& links = GetPartyLinks();
  const bool guest = IsGuestPhase();
  tl_int32 n = 0;
  for (const Member& m : members_) {
    if (m.state == 0) continue;
    if (skipLocal && !guest && links.IsLocalPlayer(m.handle)) continue;
    if (links.GetCategory(m.handle) == category) ++n;
  }
  return n;
}

void PartyMemberInfo::ApplyEffectToWhitePhantoms(tl_int32 effectId, tl_int32 source) {
  PartyLinks& links = GetPartyLinks();
  for (const Member& m : members_) {
    // The type test leaves out AI members and the local player, even those of character type 1.
    if (m.state == 0 || m.type != kNet || m.handle == source) continue;
    if (links.GetChrType(m.handle) == 1) links.ApplyEffect(m.handle, effectId, source);
  }
}

void PartyMemberInfo::Update(tl_float32 dt, tl_int32 sessionMembers) {
  (void)dt;
  PartyLinks& links = GetPartyLinks();
  for (tl_int32 i = 0; i < kMembers;) {
    Member& m = members_[i];
    // Records are packed, so the first empty one ends the list.
    if (m.state == 0) break;
    // Copied because a removal moves another member into the record m refers to.
    const tl_int32 handle = m.handle;
    bool removed = false;
    switch (m.state) {
      case 1:
        if (!(links.IsReady(handle) && links.PlaysEventAnimation(handle))) m.state = 2;
        break;
      case 2:
        m.state = 3;
        if (m.initFlag != 0 && m.initFlag != -1) links.SetEventFlag(m.initFlag);
        break;
      case 3:
        // Checked before HP, so with flag 4200 set a dead AI member leaves through state 6 rather
        // than through the death states.
        if (m.type == kAi && links.GetEventFlag(4200)) {
          links.PlayEventAnimation(handle, 8289);
          m.state = 6;
        } else if (links.GetHp(handle) < 1) {
          m.state = 4;
        } else if (m.type == kAi && invadedNpc_ != -1 && links.GetLocalPlayerHp() < 1 &&
                   links.FindEntityHandle(invadedNpc_) == handle) {
          m.state = 7;  // the invaded NPC defeated the player
        }
        break;
      case 4: {
        // A character that is not ready is judged by its HP alone.
        const bool finished = links.IsReady(handle) ? links.IsDeathFinished(handle) : links.GetHp(handle) < 1;
        if (!finished) break;
        m.state = 5;
        if (m.type == kAi) links.Announce(handle, 3);
        removed = RemoveMember(handle);
        break;
      }
      case 6:
        if (links.IsGone(handle) || !links.PlaysEventAnimation(handle)) removed = RemoveMember(handle);
        break;
      default:
        break;
    }
    // A removal moved the next member into this record.
    if (!removed) ++i;
  }
  // The invaded NPC's world has arrived: the player joins it as a guest would.
  if (invasionState_ == 1 && links.IsFlagFileLoaded()) {
    GameMan* game = GameMan::GetInstance();
    if (game) {
      // JoinKindOf turns -11 into kind 2 without marking a multiplay visit.
      game->joinCode = -11;
      game->joinStarted = 1;
    }
    SessionWorldLinks& world = GetSessionWorldLinks();
    if (world.HasEventManager()) world.CallEventHook("OnJoinMutiplay");
    links.ApplyFlagFile();
    links.ReleaseFlagFile();
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->SetPhase(kPhaseJoinStart);
    if (world.HasEventManager()) world.CallEventHook("OnBeJoinStart");
    // Leaving state 1 keeps this block from running again next frame, and state 2 is what
    // ResetMembers and CompleteNpcInvasion look for.
    invasionState_ = 2;
  }
  UpdateConnectedCount(sessionMembers);
}

bool PartyMemberInfo::StartNpcInvasion(tl_int32 entityId, tl_int32 flagId) {
  PartyLinks& links = GetPartyLinks();
  // All refusals come before the first write, so a failed start leaves no partial invasion behind.
  if (connected_ > 1 || invadedNpc_ != -1 || invasionState_ != 0) return false;
  const tl_int32 npc = links.FindEntityHandle(entityId);
  if (npc == -1) return false;
  tl_int32 map = -1;
  tl_float32 position[4] = {};
  tl_float32 direction[4] = {};
  if (!links.GetReturnPoint(&map, position, direction)) return false;
  GameMan* game = GameMan::GetInstance();
  if (game) {
    game->invasionMapUid = map;
    game->invasionPos = {position[0], position[1], position[2], position[3]};
    game->invasionDir = {direction[0], direction[1], direction[2], direction[3]};
  }
  // Entity 500 requests file 10500 while its flag is set, otherwise 500; flagId -1 always means
  // the plain number.
  invasionFile_ = flagId != -1 && links.GetEventFlag(flagId) ? entityId + 10000 : entityId;
  links.LoadFlagFile(invasionFile_);
  invasionFlag_ = flagId;
  invadedNpc_ = entityId;
  invasionState_ = 1;
  GameDataMan* gd = GameDataMan::GetInstance();
  const PlayerGameData* local = gd ? gd->GetLocalPlayerGameData() : nullptr;
  // Taken before the join changes the player's type; RestoreChrType puts it back.
  g_multiplayRecord.savedChrType = local ? local->param.ChrType : 0;
  if (game) {
    game->joinCode = -11;
    game->joinKind = 11;
  }
  links.SetNameTag(npc, 317);
  links.RefreshSummonSigns();
  return true;
}

bool PartyMemberInfo::CompleteNpcInvasion() {
  PartyLinks& links = GetPartyLinks();
  if (invasionState_ != 2 || invadedNpc_ == -1) return false;
  const tl_int32 npc = links.FindEntityHandle(invadedNpc_);
  if (npc == -1) return false;
  // Comes before AddMember, whose recount reads the NPC's character type from the links.
  links.MakeWorldOwner(npc);
  ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
  // npcJoin 0 skips the entrance and join message. The invasion flag serves as init flag, so
  // Update sets it when the NPC appears, and a later invasion with that flag picks the +10000
  // file.
  AddMember(npc, 0, kAi, invasionFlag_, 0, 0, session ? session->GetMemberLimit() : ZarnSessionManagerImp::kMaxMembers,
            true);
  invasionState_ = 3;
  return true;
}

void PartyMemberInfo::Recount() {
  // Types are read afresh from the links, but only here: a type change shows in the counts after
  // the next recount. Type 13 adds to the total alone.
  white_ = black_ = detected_ = withCharacter_ = 0;
  for (const Member& m : members_) {
    if (m.state == 0) continue;
    ++withCharacter_;
    const tl_int32 t = GetPartyLinks().GetChrType(m.handle);
    if (t == 1) ++white_;
    if (t == 2) ++black_;
    if (t == 12) ++detected_;
  }
}

void PartyMemberInfo::UpdateConnectedCount(tl_int32 sessionMembers) {
  // At least the player counts, even with no session. The invaded NPC adds one in states 1 and 2;
  // in state 3 npcCount_ covers it, so the sum stays 1 + 1 = 2 instead of counting it twice.
  connected_ = (sessionMembers > 1 ? sessionMembers : 1) + npcCount_ +
               (invadedNpc_ != -1 && (invasionState_ == 1 || invasionState_ == 2) ? 1 : 0);
}

}  // namespace NS_ZARN
