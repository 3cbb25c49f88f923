/*
 * Polls the online session, the party size and the frame's damage reports, and fires event
 * messages when the summon result, membership or player-kill tests are met. Each update reads the
 * current state through the link objects and compares it with the few values kept in the
 * condition: the last membership state or the latch of a detected death. The membership and kill
 * conditions set finished from once, whereas the summon-result condition reports its end through
 * the return value of its update.
 */
#include "Source/Event/ZarnEventConditionSession.h"

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {

ZarnEventProxy* SessionProxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

// The words of a summon result; null for the values that have none.
const char16_t* ResultWord(tl_int32 result) {
  switch (result) {
    case 0: return u"true";
    case 1: return u"wait";
    case 2: return u"empty";
    case 4: return u"move";
    case 5: return u"timeOut";
    case 8: return u"otherErr";
    default: return nullptr;
  }
}

std::u16string Flag(const char16_t* label, bool value) { return std::u16string(label) + (value ? u"<1>" : u"<0>"); }

constexpr tl_int32 kLocalPlayer = 10000;

}  // namespace

// ---- the summon result
bool ZarnEventConditionSessionInfo::Update(ZarnEventProxy* proxy, tl_float32) {
  if (!ZarnEventMan::GetInstance()) return false;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  const tl_int32 r = online.GetSummonResult();
  // Without a sign manager the links answer -1: nothing happens.
  if (r < 0) return false;
  // Only the forced result is recorded here; summonResult, which the debug page prints separately,
  // is not touched by this update.
  forceSummonResult = r;
  tl_int32 param = -1;
  bool ends = true;
  switch (r) {
    // Result 0 fires with parameter 20 but makes the update return false. The other firing results
    // return true, for example 5 fires with 23.
    case 0: param = 20, ends = false; break;
    case 2: param = 21; break;
    case 3:
    case 8: param = 24; break;
    case 4: param = 22; break;
    case 5: param = 23; break;
    case 1:
    case 6:
    // These results fire nothing and clear resultReported, which goes back to 1 at the next firing
    // result.
    case 7: resultReported = 0; return false;
    default: return false;
  }
  Fire(proxy, kMode, param, 0);
  resultReported = 1;
  return ends;
}

void ZarnEventConditionSessionInfo::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  const char16_t* word = nullptr;
  switch (line) {
    case 0: *text = u"Condition:SessionInfo"; break;
    case 1:
      *text = u"SummonResult:";
      // The assignment inside the test is intended: a result with no word, such as 3, gives null
      // and leaves only the label.
      if ((word = ResultWord(summonResult))) *text += word;
      break;
    case 2: *text = u"NetworkError:サーバなし削除要望"; break;
    case 3:
      *text = u"ForceSummonResult:";
      if ((word = ResultWord(forceSummonResult))) *text += word;
      break;
    case 4: *text = Flag(u"IsOnce:", once != 0); break;
    default: break;
  }
}

// ---- the party's membership
bool ZarnEventConditionSession::Update(ZarnEventProxy* proxy, tl_float32) {
  const tl_int32 members = EventManLinks::Get().GetPartySize();
  // An established session counts even while the party has fewer than two members. The two edge
  // types use this wider test, while In and Out look at the party size alone, so with one member
  // and an established session Out fires and In does not.
  const bool inSession = members >= 2 || EventOnlineLinks::Get().IsSessionEstablished();
  bool result = false;
  switch (sessionType) {
    case kJustIn:
      // wasInSession starts at 1, so a condition created during a session does not report a join
      // at once. For JustOut the same start value means that a first update outside any session
      // fires.
      if (!wasInSession && inSession) {
        Fire(proxy, eventMode, 0, 0);
        // The session is up but the party has not grown yet, so the player's own sign is withdrawn
        // at this point.
        if (members < 2) {
          if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->WithdrawOwnSign();
        }
        result = true;
      }
      break;
    // The comma expression calls Fire only when the test before it holds, then yields true
    // whatever Fire returns. The two cases below work the same way.
    case kIn: result = members > 1 && (Fire(proxy, eventMode, 0, 0), true); break;
    case kJustOut: result = wasInSession && !inSession && (Fire(proxy, eventMode, 0, 0), true); break;
    case kOut: result = members <= 1 && (Fire(proxy, eventMode, 0, 0), true); break;
    default: break;
  }
  // Stored after the switch because both edge types compare against the previous update's value.
  wasInSession = inSession ? 1 : 0;
  // This reads as (once && result) ? 1 : 0, so finished is rewritten at every update and a
  // repeating condition always gets 0.
  finished = once && result ? 1 : 0;
  return result;
}

bool ZarnEventConditionSession::ForceSuccess() {
  if (!ZarnEventMan::GetInstance()) return false;
  if (ZarnEventProxy* proxy = SessionProxy()) proxy->StartEventMessage(eventMode, eventId, 0, 0);
  finished = once;
  return true;
}

void ZarnEventConditionSession::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  static const char16_t* const kTypes[] = {u"JustIn", u"In", u"JustOut", u"Out"};
  switch (line) {
    case 0: *text = u"Condition:Session"; break;
    case 1:
      *text = u"SessionType:";
      *text += sessionType >= 0 && sessionType <= 3 ? kTypes[sessionType] : u"None";
      break;
    case 2: *text = Flag(u"IsOnce:", once != 0); break;
    default: break;
  }
}

// ---- the player kill
bool ZarnEventConditionPK::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr local = world.GetChr(kLocalPlayer);
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // After detected is set, later updates stop here, so one condition handles at most one death
  // even when once is false.
  if (!local.exists || detected || !man) return false;
  if (local.hp >= 1) return false;
  // The frame's last hit on the local player by a player of the list.
  const tl_int32 players = world.GetPlayerCount();
  // No break follows a match, so a later report overrides an earlier one and the last matching hit
  // decides. With no hit by a listed player this stays -1, and the update leaves without latching,
  // so the next frame is tried again.
  tl_int32 killer = -1;
  for (const ZarnEventMan::DamageReport& report : man->damageReports) {
    if (report.victimEntityId != kLocalPlayer) continue;
    for (tl_int32 i = 0; i < players; ++i) {
      if (world.GetPlayerEntityId(i) == report.attackerEntityId) killer = report.attackerEntityId;
    }
  }
  if (killer < 0) return false;
  killerEntityId = killer;
  detected = 1;
  // The killer's slot in the player list, within the list's count.
  const tl_int32 slot = killerEntityId - kFirstRemotePlayer;
  // Entity ids of remote players start at 10001, so killer 10003 gives slot 2, which needs at
  // least three players in the list. The latch is already set here, so a slot outside the list is
  // not tried again.
  if (slot < 0 || slot >= players) return false;
  tl_int32 remoteId = 0;
  if (!EventOnlineLinks::Get().GetRemotePlayerId(slot, &remoteId)) remoteId = 0;
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* own = data ? data->GetLocalPlayerGameData() : nullptr;
  const tl_uint32 localId = own ? own->playerId : 0u;
  // The local id goes in the upper 16 bits and the remote id in the lower 16: local 3 and remote 5
  // give 3 * 65536 + 5 = 196613. The mask keeps a large or negative remote id out of the upper
  // half, and only the low 16 bits of the local id survive the shift.
  const tl_int32 param1 = static_cast<tl_int32>(localId << 16 | (static_cast<tl_uint32>(remoteId) & 0xFFFFu));
  Fire(proxy, kMode, param1, man->joinKind);
  finished = once;
  return true;
}

bool ZarnEventConditionPK::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32, tl_int32) {
  // A repeating condition ignores peer messages. For a one-shot one the mode must match and param1
  // must carry the event id; the remaining two parameters are unused.
  if (!once || kind != eventMode || param1 != eventId) return false;
  finished = 1;
  return true;
}

void ZarnEventConditionPK::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:PK";
}

}  // namespace NS_ZARN
