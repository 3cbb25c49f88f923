// The event proxy's small script functions that read or set one value of the game: the
// bonfire requests and death state of the game data, its counters, the menu switches
// (the menu manager's state values), the game manager's flags and random draw, the
// proxy's own modes, the session queries, the packing of numbers, the 8-bit flag values
// and the timed flag, and the item notice.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The menu methods below go through this pair by bare index, so a setter and its query must name
// the same one, as OpenCampMenu and IsShow_CampMenu do with 125.
tl_int32 UtilMenuState(tl_int32 index) { return EventConditionLinks::Get().GetMenuStateValue(index); }
void SetUtilMenuState(tl_int32 index, tl_int32 value) { EventConditionLinks::Get().SetMenuStateValue(index, value); }

// The session manager's states the queries name.
constexpr tl_int32 kSessionHost = 3;
// The value 5 between this and kSessionClient matches none of the three queries, so IsHost,
// IsTryJoinSession and IsClient can all be false at once.
constexpr tl_int32 kSessionTryToJoin = 4;
constexpr tl_int32 kSessionClient = 6;

// Folds two tests into one pointer: a store that exists but is not ready yet comes back as null
// too. The callers need just a null check before they touch a flag.
ZarnEventFlagManImp* UtilReadyFlagStore() {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  return store && store->IsReady() ? store : nullptr;
}

}  // namespace

// ---- bonfire requests and death state of the game data
void ZarnEventProxy::SetReturnPointEntityId(int id) {
  // SetSelfBloodMapUid reads this id when no blood mark is held and no sign warp is set. There -1
  // means no return point, and another id is split into map numbers: 1020960 gives area 10 and
  // block 2.
  if (GameMan* game = GameMan::GetInstance()) game->returnPointEntityId = id;
}

// Both values go back to 0 together. GetDeathState then answers 0 and IsDeathPenaltySkip false,
// which are also their answers without game data, so a script cannot tell the two cases apart.
void ZarnEventProxy::InitDeathState() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  data->m_deathState = 0;
  data->m_deathPenaltySkip = 0;
}

int ZarnEventProxy::GetDeathState() {
  const GameDataMan* data = GameDataMan::GetInstance();
  return data ? data->m_deathState : 0;
}

bool ZarnEventProxy::IsDeathPenaltySkip() {
  const GameDataMan* data = GameDataMan::GetInstance();
  return data && data->m_deathPenaltySkip != 0;
}

// Raises a request byte and recovers nothing by itself; a second call while the byte is still 1
// leaves the same single request.
void ZarnEventProxy::RequestFullRecover() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->m_fullRecover = 1;
}

// ---- counters (each saturates at all bits set)
void ZarnEventProxy::AddKillBlackGhost() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->IncrementKillBlack();
}

void ZarnEventProxy::AddHelpWhiteGhost() {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->IncrementRescueWhite();
}

void ZarnEventProxy::AddTrueDeathCount() {
  GameDataMan* data = GameDataMan::GetInstance();
  // The two death counters also need the event manager, unlike the two ghost counters above.
  // Without it the death goes uncounted.
  if (ZarnEventMan::GetInstance() && data) data->IncrementTrueDeathNum();
}

void ZarnEventProxy::AddDeathCount() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (ZarnEventMan::GetInstance() && data) data->IncrementDeathNum();
}

// ---- menus
void ZarnEventProxy::OpenCampMenu() {
  // Either state being non-zero refuses the call, which keeps the writes below from replacing a
  // value state 8 already holds. After a successful call both are non-zero, so a repeated call
  // ends here until both are back at 0.
  if (UtilMenuState(8) != 0 || UtilMenuState(125) != 0) return;
  SetUtilMenuState(125, 1);
  SetUtilMenuState(8, 7);
}

// Tests for exactly 1, while OpenCampMenu refuses on any non-zero value: a 2 in state 125 would
// block opening without counting as shown.
bool ZarnEventProxy::IsShow_CampMenu() { return UtilMenuState(125) == 1; }
void ZarnEventProxy::SetMenuBrake() { SetUtilMenuState(170, 1); }
void ZarnEventProxy::SetSubMenuBrake(bool on) { SetUtilMenuState(175, on ? 1 : 0); }

void ZarnEventProxy::ShowRankingDialog(int board) {
  // The board number is stored before state 47 goes up, so whatever reacts to 47 finds the board
  // already chosen.
  SetUtilMenuState(210, board);
  SetUtilMenuState(47, 1);
}

// Lowers the show state alone; the board number stays in state 210 until the next
// ShowRankingDialog replaces it.
void ZarnEventProxy::CloseRankingDialog() { SetUtilMenuState(47, 0); }
bool ZarnEventProxy::IsShowMenu_InfoMenu() { return UtilMenuState(35) != 0 || UtilMenuState(57) != 0; }
bool ZarnEventProxy::IsShowMenu_BriefingMsg() { return UtilMenuState(56) != 0; }
bool ZarnEventProxy::IsShowSosMsg_Tutorial() { return UtilMenuState(32) != 0; }
bool ZarnEventProxy::IsPlayerAssessMenu_Tutorial() { return UtilMenuState(33) != 0; }
// Reads the other way round from its neighbours: true while the state is 0.
bool ZarnEventProxy::SOSMsgGetResult_Tutorial() { return UtilMenuState(153) == 0; }

void ZarnEventProxy::SetInfomationPriority(int priority) {
  // The number is stored as the pending notice's dialog type id. With nothing pending, or with a
  // negative number, the call is dropped; 0 is accepted.
  if (InfomationBuffer::GetPending() && priority >= 0) InfomationBuffer::SetDialogTypeId(priority);
}

// ---- the game manager
void ZarnEventProxy::Tutorial_begin() {
  if (GameMan* game = GameMan::GetInstance()) game->tutorial = 1;
}

void ZarnEventProxy::Tutorial_end() {
  if (GameMan* game = GameMan::GetInstance()) game->tutorial = 0;
}

void ZarnEventProxy::RequestEnding() {
  if (GameMan* game = GameMan::GetInstance()) game->endingRequested = 1;
}

// The result is true even without a game manager, so it does not tell whether the byte was raised.
// SetTutorialSummonedPos answers the same way.
bool ZarnEventProxy::SetSummonedPos() {
  if (GameMan* game = GameMan::GetInstance()) game->startAtSummonedPos = 1;
  return true;
}

bool ZarnEventProxy::SetTutorialSummonedPos() {
  if (GameMan* game = GameMan::GetInstance()) game->startAtTutorialSummonedPos = 1;
  return true;
}

void ZarnEventProxy::SetCamModeParamTargetId(int id) {
  if (GameMan* game = GameMan::GetInstance()) game->camModeParamTargetId = id;
}

void ZarnEventProxy::SetCamModeParamTargetIdForBossLock(int id) {
  if (GameMan* game = GameMan::GetInstance()) game->camModeParamTargetIdForBossLock = id;
}

bool ZarnEventProxy::IsOnlineMode() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->onlineMode != 0;
}

// A size of 1 is not enough here. IsInParty below asks another source, the session's member count,
// and is already true at 1, so the two can disagree.
bool ZarnEventProxy::HavePartyMember() { return EventManLinks::Get().GetPartySize() > 1; }

int ZarnEventProxy::GetRandom(int min, int max) {
  GameMan* game = GameMan::GetInstance();
  if (!game) return 0;
  // The bounds are handed over as unsigned, so a negative one turns into a very large number: -1
  // becomes 4294967295. Without the game manager the answer is 0, even when 0 lies outside min to
  // max.
  return static_cast<int>(game->GetRandom(static_cast<tl_uint32>(min), static_cast<tl_uint32>(max)));
}

// ---- the proxy and the event manager
void ZarnEventProxy::SetLoadWait() { loadWait_ = 1; }
bool ZarnEventProxy::IsLoadWait() { return loadWait_ != 0; }

void ZarnEventProxy::PauseTutorial() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  man->tutorialPauseFlag = 1;
  // The hold is set to its full length again on each call, so repeated pauses restart it and do
  // not add up.
  man->tutorialPauseHold = ZarnEventMan::kTutorialPauseHold;
}

// The arguments are ignored; the answer says just whether the event manager exists.
bool ZarnEventProxy::OnBallista(int, int, int, int, int, int, int, float, float, float) {
  return ZarnEventMan::GetInstance() != nullptr;
}

// The number is fixed at 1 while the event manager exists and is not looked up in the session; 0
// stands for no manager.
int ZarnEventProxy::GetHostPlayerNo() { return ZarnEventMan::GetInstance() ? 1 : 0; }

// Starts the notice and answers false in every case, so the result carries no news of success.
bool ZarnEventProxy::GetItem(int value1, int value2) {
  GetItemNotice::Start(value1, value2);
  return false;
}

// ---- session queries
bool ZarnEventProxy::IsHost() { return EventSessionLinks::Get().GetSessionState() == kSessionHost; }
bool ZarnEventProxy::IsClient() { return EventSessionLinks::Get().GetSessionState() == kSessionClient; }
bool ZarnEventProxy::IsTryJoinSession() { return EventSessionLinks::Get().GetSessionState() == kSessionTryToJoin; }
bool ZarnEventProxy::IsInParty() { return EventSessionLinks::Get().GetMemberCount() >= 1; }

// ---- number packing (unsigned)
unsigned int ZarnEventProxy::VariableOrder_22(unsigned short high, unsigned short low) {
  // The high half is widened to unsigned before the shift; as a plain unsigned short it would be
  // promoted to a signed int, and 0x8000 or more would run into the sign bit. Example: high 2 and
  // low 5 give 131077.
  return static_cast<unsigned int>(high) << 16 | low;
}

unsigned int ZarnEventProxy::VariableOrder_211(unsigned short high, unsigned char middle, unsigned char low) {
  // Example: high 1, middle 2 and low 3 give 0x00010203, which the three VariableExpand_211
  // methods take apart again.
  return static_cast<unsigned int>(high) << 16 | static_cast<unsigned int>(middle) << 8 | low;
}

// The halves come back signed although VariableOrder_22 takes them unsigned: from 0xFFFF0005 this
// answers -1 and param2 answers 5. A half above 32767 therefore reads as negative.
short ZarnEventProxy::VariableExpand_22_param1(unsigned int value) { return static_cast<short>(value >> 16); }
short ZarnEventProxy::VariableExpand_22_param2(unsigned int value) { return static_cast<short>(value & 0xFFFFu); }
unsigned short ZarnEventProxy::VariableExpand_211_param1(unsigned int value) {
  return static_cast<unsigned short>(value >> 16);
}
unsigned char ZarnEventProxy::VariableExpand_211_param2(unsigned int value) {
  // The narrowing cast drops the upper bits, so no mask is needed: 0x00010203 shifted by 8 is
  // 0x0102, and 0x02 remains.
  return static_cast<unsigned char>(value >> 8);
}
unsigned char ZarnEventProxy::VariableExpand_211_param3(unsigned int value) {
  return static_cast<unsigned char>(value);
}

// ---- flag values and the timed flag
void ZarnEventProxy::SetEventFlagValue(int flagId, unsigned char value) {
  ZarnEventFlagManImp* store = UtilReadyFlagStore();
  // The state record is not written here, but its presence is a condition for the write. Without
  // it or a ready store the value is silently dropped.
  if (stateRecord_ && store) store->SetEventValue8(flagId, value);
}

unsigned char ZarnEventProxy::GetEventFlagValue(int flagId) {
  const ZarnEventFlagManImp* store = UtilReadyFlagStore();
  // 0 is also the answer when the flags cannot be read, so it does not prove that a 0 was stored.
  return stateRecord_ && store ? store->GetEventValue8(flagId) : 0;
}

void ZarnEventProxy::SetSystemIgnore(int flagId, float seconds) {
  // One timed flag id is held at a time, with -1 for none. A different flag still held is lowered
  // before the new one takes over: with 500 held and 600 asked for, 500 drops and 600 rises.
  // Asking for the same id skips the drop, so the flag does not flicker while its time is set
  // anew.
  if (timedFlag_ != -1 && timedFlag_ != flagId) EventSetFlag(timedFlag_, false);
  // The store's readiness decides just this raise; the id and its seconds are passed on below
  // either way.
  if (UtilReadyFlagStore()) EventSetFlag(flagId, true);
  SetTimedFlag(flagId, seconds);
}

// ---- the debugging calls: they have no effect, and the warning's text is shown or logged
// nowhere.
void ZarnEventProxy::DbgStopUsingAssertForLuaConsole() {}
void ZarnEventProxy::WARN(const char* text) { (void)text; }

}  // namespace NS_ZARN
