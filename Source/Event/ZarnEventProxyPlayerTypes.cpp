// The event proxy's player-type, party-count and summon methods that read the local
// player's character type and game data, the network players' game data, the session's
// members and the summon state.
#include <vector>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The character types of players these methods name.
constexpr tl_int32 kLive = 0, kWhite = 1, kBlack = 2, kGrey = 8, kIntruder = 12, kColiseum = 13;
// Stored by SetClearSesiionCount when the session counts one member or none.
constexpr tl_int32 kClearSessionDefault = 4;
// The network-update masks: every part each update, or the normal updates.
constexpr tl_int32 kNetUpdateAllParts = 0xFFF, kNetUpdateNormal = 0;
constexpr int kSummonAnim = 6951, kWhiteVow3SummonAnim = 6952;

// Reads the type from the character in the world, while NetTypeIs reads it from a game data
// record. Without a local character the answer is false for every type, live included.
bool LocalTypeIs(tl_int32 type) {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  return player.exists && player.chrType == type;
}

// Null without a data manager or a local record, so callers test the result before they use it.
PlayerGameData* TypesLocalData() {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->GetLocalPlayerGameData() : nullptr;
}

// A player's game data by player number: the local record first, then the remote slots.
PlayerGameData* NetPlayerData(tl_int32 playerNo) {
  GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->FindPlayerGameData(playerNo) : nullptr;
}

bool NetTypeIs(tl_int32 playerNo, tl_int32 type) {
  const PlayerGameData* player = NetPlayerData(playerNo);
  // The null test matters because kLive is 0: a number with no record must not pass for a live
  // player.
  return player && player->param.ChrType == type;
}

// The local player counts as a guest while the session is a client's or the party names it
// a guest.
bool LocalIsGuest() {
  return EventSessionLinks::Get().GetSessionState() == 6 || EventOnlineLinks::Get().GetGuestRole() != -1;
}

// The remote players' records in use.
template <class F>
void ForEachRemote(F f) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  // The callback gets the slot index, not the player number; add 10001 to it for the entity id.
  for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) {
    // A slot whose state is 0 counts as empty and its record is not handed on, even if the data
    // manager could still return one.
    PlayerGameData* remote = data->GetRemoteState(i) != 0 ? data->GetRemotePlayerGameData(i) : nullptr;
    if (remote) f(i, *remote);
  }
}

// The grey rule: grey when the player was not live before this life, else grey for a live
// or grey player and live for any other.
tl_int32 GreyRule(tl_int32 current) {
  const GameMan* game = GameMan::GetInstance();
  // Without a game manager the previous type reads as 0, which is live, so the current type then
  // decides.
  const tl_int32 previous = game ? game->playerTypeMemory[1] : 0;
  if (previous != 0) return kGrey;
  // With a previous type of 0, a current 0 or 8 gives 8 and a current 2 gives 0. With a previous
  // type of 8 the line above has already returned 8, whatever the current type is.
  return current == kLive || current == kGrey ? kGrey : kLive;
}

// The message tag rows of the player-name kinds.
tl_int32 NameTagRow(tl_int32 kind) {
  // Kinds 2 and 3 map to 320 and 319, so the row cannot be worked out as 317 plus the kind. An
  // unknown kind gives row 0, which the caller still passes on.
  switch (kind) {
    case 0: return 317;
    case 1: return 318;
    case 2: return 320;
    case 3: return 319;
    default: return 0;
  }
}

// The entity id of a player's record: the local player's 10000, a remote slot's 10001 on.
tl_int32 EntityOfData(const PlayerGameData* player) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data || !player) return -1;
  // Records are matched by address, so the pointer must come from the data manager itself; a copy
  // of a record would give -1.
  if (player == data->GetLocalPlayerGameData()) return 10000;
  for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) {
    // The slot's state is not looked at here, unlike in ForEachRemote. A record in slot 2 gives
    // 10003.
    if (data->GetRemotePlayerGameData(i) == player) return 10001 + i;
  }
  return -1;
}

// The points of the player's current vow (vows 3-9), 0 for another.
tl_int32 CurrentVowPoints(const PlayerGameData& player) {
  const tl_int32 vow = player.param.VowType;
  // The points array starts at vow 3, so vow 3 reads entry 0 and vow 9 entry 6. The range test
  // keeps any other vow from indexing outside these entries.
  return vow >= 3 && vow <= 9 ? player.param.VowPoint[vow - 3] : 0;
}

}  // namespace

bool ZarnEventProxy::IsLiveNetPlayer(int playerNo) { return NetTypeIs(playerNo, kLive); }
bool ZarnEventProxy::IsGreyGhost_NetPlayer(int playerNo) { return NetTypeIs(playerNo, kGrey); }
bool ZarnEventProxy::IsBlackGhost_NetPlayer(int playerNo) { return NetTypeIs(playerNo, kBlack); }
bool ZarnEventProxy::IsWhiteGhost_NetPlayer(int playerNo) { return NetTypeIs(playerNo, kWhite); }
int ZarnEventProxy::GetNetPlayerChrType(int playerNo) {
  const PlayerGameData* player = NetPlayerData(playerNo);
  // An unknown number gives -1, since 0 is already the live type.
  return player ? player->param.ChrType : -1;
}

bool ZarnEventProxy::IsPrevGreyGhost() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->playerTypeMemory[1] == kGrey;
}

void ZarnEventProxy::SetChrTypeDataGrey() {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  if (!player.exists) return;
  // The type is set before the reapply, which is given only the entity id and so cannot carry the
  // new type itself.
  EventActorLinks::Get().SetChrType(10000, GreyRule(player.chrType), false);
  EventActorLinks::Get().ReapplyChrType(10000);
}

void ZarnEventProxy::SetChrTypeDataGreyNext() {
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  GameDataMan* data = GameDataMan::GetInstance();
  if (!player.exists || !data || !data->GetLocalPlayerGameData()) return;
  // Only the type for the next life is written; the character in the world keeps its present one.
  // The rule still works from that present type.
  data->m_nextChrType = GreyRule(player.chrType);
}

bool ZarnEventProxy::RevivePlayerNext() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->m_nextChrType = kLive;
  // The result is true even when there is no data manager to take the type.
  return true;
}

void ZarnEventProxy::SetChrType(int entityId, int type) {
  // The unsigned cast lets one comparison reject both ends: 14 is too large, and -1 becomes
  // 4294967295.
  if (static_cast<tl_uint32>(type) > 13u || !EventConditionLinks::Get().GetChr(entityId).exists) return;
  EventActorLinks::Get().SetChrType(entityId, type, false);
  EventActorLinks::Get().ReapplyChrType(entityId);
}

bool ZarnEventProxy::IsJobType(int job) {
  const PlayerGameData* player = TypesLocalData();
  return player && player->param.ArcheType == job;
}

bool ZarnEventProxy::IsInParty_FriendMember() {
  const PlayerGameData* player = TypesLocalData();
  if (!player) return false;
  const tl_int32 type = player->param.ChrType;
  // Only a live, white or grey local player can have friends here; for the other types the white
  // ghost count is not even asked for.
  return (type == kLive || type == kWhite || type == kGrey) && EventOnlineLinks::Get().GetWhiteGhostCount() > 0;
}

bool ZarnEventProxy::IsInParty_EnemyMember() {
  bool hostile = false;
  ForEachRemote([&](tl_int32 slot, const PlayerGameData&) {
    // Once one remote player is found hostile, the short circuit skips the query for the rest,
    // though the loop still visits their slots.
    hostile = hostile || EventConditionLinks::Get().IsChrHostileToLocalPlayer(10001 + slot);
  });
  return hostile;
}

int ZarnEventProxy::GetPartyMemberNum_InvadeType(int invadeType) {
  int count = 0;
  const PlayerGameData* local = TypesLocalData();
  // The local player is counted only as a guest, while remote players count whenever their slot is
  // in use.
  if (local && LocalIsGuest() && local->param.InvadeType == invadeType) ++count;
  ForEachRemote([&](tl_int32, const PlayerGameData& remote) { count += remote.param.InvadeType == invadeType; });
  return count;
}

int ZarnEventProxy::GetWhiteGhostCount() { return EventOnlineLinks::Get().GetWhiteGhostCount(); }

// Both arguments are looked up as player numbers, and their order matters: the invade type is
// taken from the second player, and the first player's vow or points are held against it. A
// missing record on either side gives false.
bool ZarnEventProxy::IsMatchingMultiPlay(int slotA, int slotB) {
  const PlayerGameData* a = NetPlayerData(slotA);
  const PlayerGameData* b = NetPlayerData(slotB);
  if (!a || !b) return false;
  if (b->param.ChrType == kBlack) {
    tl_int32 miniBlock = 0;
    const tl_int32 entityA = EntityOfData(a);
    // A black second player is refused when the first stands in mini block -10 or lower; -9
    // passes. If the entity or its mini block cannot be found, this test refuses nothing and the
    // vow rules below decide.
    if (entityA >= 0 && EventConditionLinks::Get().GetChrMiniBlock(entityA, &miniBlock) && miniBlock <= -10) return false;
  }
  const tl_int32 vowA = a->param.VowType, vowB = b->param.VowType;
  // For example, with a second player of invade type 7, a first player of vow 6 matches and one of
  // vow 5 does not. Type 11 asks for points in the first player's current vow, so a first player
  // outside vows 3 to 9 never matches it. Invade types not listed match freely.
  switch (b->param.InvadeType) {
    case 7: return vowA == 6;
    case 8: return vowA != 7 && vowB == 7;
    case 9: return vowA != 8 && vowB == 8;
    case 10: return vowB == 5;
    case 11: return CurrentVowPoints(*a) > 0 && vowB == 8;
    default: return true;
  }
}

int ZarnEventProxy::GetPartyMemberNum_VowType(int vowType, bool excludeSelf) {
  // The request to leave out the local player is passed on only while that player is not a guest.
  return EventOnlineLinks::Get().CountPartyMembersOfVow(vowType, excludeSelf && !LocalIsGuest());
}

void ZarnEventProxy::LeaveSession() { EventOnlineLinks::Get().LeaveSessionAndReleaseMembers(); }
void ZarnEventProxy::LockSession() { EventOnlineLinks::Get().LockSessionMembers(); }
void ZarnEventProxy::UnLockSession() { EventOnlineLinks::Get().SetSessionLock(false); }

void ZarnEventProxy::RequestForceUpdateNetwork(int entityId) {
  // The mask is not restored here; RequestNormalUpdateNetwork puts it back to 0.
  EventActorLinks::Get().SetNetUpdateMask(entityId, kNetUpdateAllParts);
}
void ZarnEventProxy::RequestNormalUpdateNetwork(int entityId) {
  EventActorLinks::Get().SetNetUpdateMask(entityId, kNetUpdateNormal);
}

void ZarnEventProxy::ReqularLeavePlayer(int slot) {
  GameDataMan* data = GameDataMan::GetInstance();
  // The local player's own record has no leave request.
  const PlayerGameData* player = data ? data->FindPlayerGameData(slot) : nullptr;
  if (player && player != data->GetLocalPlayerGameData()) data->SetRemoteFlag(slot);
}

bool ZarnEventProxy::EventTagInsertString_forPlayerNo(int kind, int playerNo) {
  const PlayerGameData* player = NetPlayerData(playerNo);
  if (!player) return false;
  EventOnlineLinks::Get().SetMessageTagText(NameTagRow(kind), player->param.Name);
  return true;
}

int ZarnEventProxy::GetPlayerNo_LotDazuMultiItem() {
  std::vector<tl_int32> slots;
  ForEachRemote([&](tl_int32, const PlayerGameData& remote) {
    // Keeps the player number rather than the slot, since that is what the method returns.
    if (remote.param.InvadeType == 7) slots.push_back(remote.param.PlayerNo);
  });
  // Must come before the draw, as the remainder by a size of zero is undefined.
  if (slots.empty()) return -1;
  GameMan* game = GameMan::GetInstance();
  const tl_uint32 draw = game ? game->RandomUInt32() : 0u;
  // With three candidates a draw of 7 gives 7 % 3 = 1, the second one. Without a game manager the
  // draw is 0 and the first candidate is taken.
  return slots[draw % static_cast<tl_uint32>(slots.size())];
}

// The wandering demons' messages and the world tendency's reception send nothing.
void ZarnEventProxy::SendZarnNet_EscapeWanderDemon(int) {}
void ZarnEventProxy::SendZarnNet_KillPcWanderDemon(int) {}
void ZarnEventProxy::SendZarnNet_DeadWanderDemon(int) {}
void ZarnEventProxy::RecvGlobalQwc() {}

bool ZarnEventProxy::IsLivePlayer() { return LocalTypeIs(kLive); }
bool ZarnEventProxy::IsGreyGhost() { return LocalTypeIs(kGrey); }
bool ZarnEventProxy::IsBlackGhost() { return LocalTypeIs(kBlack); }
bool ZarnEventProxy::IsWhiteGhost() { return LocalTypeIs(kWhite); }
bool ZarnEventProxy::IsIntruder() { return LocalTypeIs(kIntruder); }
bool ZarnEventProxy::IsColiseumGhost() { return LocalTypeIs(kColiseum); }

bool ZarnEventProxy::IsDead_NextGreyGhost() {
  const PlayerGameData* player = TypesLocalData();
  // Tests the same field GetHeroPoint returns; a missing record gives false, although GetHeroPoint
  // then reads 0.
  return player && player->param.humanity <= 0;
}

int ZarnEventProxy::GetLocalPlayerSoulLv() {
  const PlayerGameData* player = TypesLocalData();
  return player ? player->param.SoulLv : 0;
}

int ZarnEventProxy::GetHeroPoint() {
  const PlayerGameData* player = TypesLocalData();
  return player ? player->param.humanity : 0;
}

void ZarnEventProxy::IncrementCoopPlaySuccessCount() {
  if (PlayerGameData* player = TypesLocalData()) ++player->param.CoopPlaySuccessCount;
}

void ZarnEventProxy::IncrementThiefInvadePlaySuccessCount() {
  if (PlayerGameData* player = TypesLocalData()) ++player->param.ThiefInvadePlaySuccessCount;
}

void ZarnEventProxy::SetClearSesiionCount() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  const tl_int32 members = EventSessionLinks::Get().GetMemberCount();
  // Three members store 3, while a lone player or an empty session stores the default of 4.
  man->clearSessionCount = members > 1 ? members : kClearSessionDefault;
}

// Without an event manager there is no summon: its values read 0 and -1.
int ZarnEventProxy::GetTempSummonParam() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Without a manager this reads 0.
  return man ? man->joinKind : 0;
}

int ZarnEventProxy::GetSummonBlackResult() { return EventOnlineLinks::Get().GetSummonResult(); }

// Each full thousand of the number moves the index on by 10000, and 4000 is added to the
// remainder. For 12345 that is 12 * 9000 + 12345 + 4000 = 124345. The result is -1 for a negative
// number, or without the event manager or its proxy.
tl_int32 ZarnEventProxy::MiniBlockIndexOf(tl_int32 number) {
  if (number < 0 || !ZarnEventMan::GetInstance() || !ZarnEventMan::GetInstance()->proxy) return -1;
  // Worked out wide: a number whose index leaves the 32-bit range has none.
  const tl_int64 index = static_cast<tl_int64>(number / 1000) * 9000 + number + 4000;
  return index <= 0x7FFFFFFF ? static_cast<tl_int32>(index) : -1;
}

bool ZarnEventProxy::SetMiniBlockIndex() {
  GameMan* game = GameMan::GetInstance();
  tl_int32 number = -1;
  // The number comes from the local player's character; if it cannot be read, the stored index
  // stays as it was.
  if (!ZarnEventMan::GetInstance() || !EventConditionLinks::Get().GetChrMiniBlock(10000, &number)) return false;
  // A number that was read but has no index stores -1, and the method still returns true.
  if (game) game->miniBlockIndex = MiniBlockIndexOf(number);
  return true;
}

int ZarnEventProxy::GetSummonAnimId() {
  const PlayerGameData* player = TypesLocalData();
  // The white type is read from the character and the vow from the game data, so both must be
  // present for 6952; every other case gives 6951.
  return LocalTypeIs(kWhite) && player && player->param.VowType == 3 ? kWhiteVow3SummonAnim : kSummonAnim;
}

}  // namespace NS_ZARN
