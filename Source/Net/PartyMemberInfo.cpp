#include "Source/Net/PartyMemberInfo.h"

#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {
PartyLinks g_basePartyLinks;
PartyLinks* g_partyLinks = nullptr;
MultiplayRecord g_multiplayRecord;
}  // namespace

void SetPartyLinks(PartyLinks* links) { g_partyLinks = links; }
PartyLinks& GetPartyLinks() { return g_partyLinks ? *g_partyLinks : g_basePartyLinks; }
MultiplayRecord& GetMultiplayRecord() { return g_multiplayRecord; }

tl_int32 PartyMemberInfo::GetMemberHandle(tl_int32 index) const {
  return index >= 0 && index < withCharacter_ && index < kMembers ? members_[index].handle : -1;
}

bool PartyMemberInfo::HasMember(tl_int32 handle) const {
  for (const Member& m : members_) {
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
  i = i < 0 ? 0 : i > 2 ? 2 : i;
  *textId = onlineMode ? kOnline[i] : kOffline[i];
  *displaySlot = kSlots[i];
}

tl_int32 PartyMemberInfo::JoinKindOf(tl_int32 j, bool* multiplayVisit) {
  *multiplayVisit = j == -12 || j == -10 || j == -4 || j == -2 || j == -1;
  if (j == -12) return 13;
  if (j == -4) return 12;
  if (j == -2 || j == -3 || j == -7 || j == -10 || j == -11 || j > 0) return 2;
  return 1;
}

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
  if (t != 1 && t != 2 && t != 12 && t != 13) return false;
  data->param.ChrType = g_multiplayRecord.savedChrType;
  return true;
}

bool PartyMemberInfo::AddMember(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag,
                                tl_int32 endFlag, tl_int32 npcJoin, tl_int32 memberLimit, bool onlineMode) {
  (void)chrType;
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
    slot->state = npcJoin < 0 ? 1 : initFlag == -1 ? 3 : 2;
    slot->initFlag = initFlag;
    slot->endFlag = endFlag;
    if (npcCount_ < 3) npcHandles_[npcCount_++] = handle;
    if (npcJoin < 0) {
      tl_int32 text = 0;
      tl_int32 display = 0;
      JoinMessageFor(npcJoin, onlineMode, &text, &display);
      GetPartyLinks().ShowJoinMessage(handle, text, display);
    }
  } else {
    slot->state = 3;
  }
  Recount();
  return true;
}

bool PartyMemberInfo::RemoveMember(tl_int32 handle) {
  tl_int32 index = -1;
  for (tl_int32 i = 0; i < kMembers; ++i) {
    if (members_[i].state != 0 && members_[i].handle == handle) index = i;
  }
  if (index < 0) return false;
  if (members_[index].type == kAi) {
    for (tl_int32 i = 0; i < npcCount_; ++i) {
      if (npcHandles_[i] == handle) {
        for (tl_int32 k = i; k + 1 < npcCount_; ++k) npcHandles_[k] = npcHandles_[k + 1];
        npcHandles_[--npcCount_] = -1;
        break;
      }
    }
  }
  for (tl_int32 i = index; i + 1 < kMembers; ++i) members_[i] = members_[i + 1];
  members_[kMembers - 1] = Member();
  Recount();
  return true;
}

void PartyMemberInfo::ResetMembers() {
  for (Member& m : members_) m = Member();
  for (tl_int32& h : npcHandles_) h = -1;
  npcCount_ = 0;
  invadedNpc_ = -1;
  invasionState_ = 0;
  Recount();
}

void PartyMemberInfo::Recount() {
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
  connected_ = (sessionMembers > 1 ? sessionMembers : 1) + npcCount_ +
               (invadedNpc_ != -1 && (invasionState_ == 1 || invasionState_ == 2) ? 1 : 0);
}

}  // namespace NS_ZARN
