// The event proxy's registrations of the online conditions: one bonfire condition per
// bonfire object, the summon result, the session's membership and the player kill.
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventConditionBonfire.h"
#include "Source/Event/ZarnEventConditionSession.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"
#include "Source/GameData/GameDataMan.h"

namespace NS_ZARN {

// Sets up each online event in two steps tied together by the event id: AddToObserver creates the
// condition that watches for the event, then Register files the script's handler under that
// condition's mode. The bool results come from Register alone. The four session methods share one
// path through RegisterSession and differ only in the type they pass. The player kill is the one
// registration with tests ahead of both steps.
void ZarnEventProxy::OnBonfireEvent(int eventId, int entityId, float radius, float angle, int flag) {
  ZarnEventConditionBonfire* bonfire =
      AddToObserver<ZarnEventConditionBonfire>(static_cast<tl_int32>(eventId));
  // Setup needs the object, so without one nothing is filed for this bonfire.
  if (!bonfire) return;
  bonfire->Setup(entityId, radius, angle, flag);
  // The handler is filed though the condition never calls it.
  Register(ZarnEventConditionBonfire::kEventMode, "OnEvent_Bonfire", false, eventId, 0, 0);
}

bool ZarnEventProxy::OnSessionInfo(int eventId, const char* handler) {
  AddToObserver<ZarnEventConditionSessionInfo>(static_cast<tl_int32>(eventId));
  return Register(ZarnEventConditionSessionInfo::kMode, handler, false, eventId, 0, 0);
}

bool ZarnEventProxy::RegisterSession(int eventId, const char* handler, bool once, int type) {
  AddToObserver<ZarnEventConditionSession>(static_cast<tl_int32>(eventId), once, static_cast<tl_int32>(type));
  // The mode is worked out from the type, so the session modes must follow kFirstMode in the same
  // order as the type constants.
  return Register(ZarnEventConditionSession::kFirstMode + type, handler, once, eventId, 0, 0);
}

bool ZarnEventProxy::OnSessionJustIn(int eventId, const char* handler, bool once) {
  return RegisterSession(eventId, handler, once, ZarnEventConditionSession::kJustIn);
}
bool ZarnEventProxy::OnSessionIn(int eventId, const char* handler, bool once) {
  return RegisterSession(eventId, handler, once, ZarnEventConditionSession::kIn);
}
bool ZarnEventProxy::OnSessionJustOut(int eventId, const char* handler, bool once) {
  return RegisterSession(eventId, handler, once, ZarnEventConditionSession::kJustOut);
}
bool ZarnEventProxy::OnSessionOut(int eventId, const char* handler, bool once) {
  return RegisterSession(eventId, handler, once, ZarnEventConditionSession::kOut);
}

bool ZarnEventProxy::OnPlayerKill(int eventId, const char* handler, bool once) {
  // The event id doubles as the flag id: with a state record present, an event whose flag is
  // already set is not registered again.
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  GameDataMan* data = GameDataMan::GetInstance();
  // These tests come before AddToObserver, so a refusal leaves no condition behind without a
  // handler.
  if (!ZarnEventMan::GetInstance() || !EventConditionLinks::Get().GetChr(10000).exists || !data ||
      !data->GetLocalPlayerGameData())
    return false;
  AddToObserver<ZarnEventConditionPK>(static_cast<tl_int32>(eventId), once);
  return Register(ZarnEventConditionPK::kMode, handler, once, eventId, 0, 0);
}

}  // namespace NS_ZARN

namespace NS_ZARN {

bool ZarnEventProxy::OnSelfBloodMark(int eventId, const char* handler, unsigned char mask, bool once) {
  // The last argument is the only difference from the hero variant below; both file under the same
  // mode.
  AddToObserver<ZarnEventConditionSelfBlood>(static_cast<tl_int32>(eventId), once, mask, false);
  return Register(ZarnEventConditionSelfBlood::kMode, handler, once, eventId, 0, 0);
}

bool ZarnEventProxy::OnSelfHeroBloodMark(int eventId, const char* handler, unsigned char mask, bool once) {
  AddToObserver<ZarnEventConditionSelfBlood>(static_cast<tl_int32>(eventId), once, mask, true);
  return Register(ZarnEventConditionSelfBlood::kMode, handler, once, eventId, 0, 0);
}

bool ZarnEventProxy::OnBloodMenuClose(int eventId, const char* handler, float timeOut, bool once) {
  // The time-out goes to the condition only; Register never sees it.
  AddToObserver<ZarnEventConditionBloodMenu>(static_cast<tl_int32>(eventId), once, timeOut);
  return Register(ZarnEventConditionBloodMenu::kMode, handler, once, eventId, 0, 0);
}

void ZarnEventProxy::OnPlayerAssessMenu(int eventId, int bossId, const char* handler, bool once) {
  // The boss id travels with the condition, as the handler registration has no place for it.
  AddToObserver<ZarnEventConditionAssessMenu>(static_cast<tl_int32>(eventId), once, static_cast<tl_int32>(bossId));
  Register(ZarnEventConditionAssessMenu::kFiredMode, handler, once, eventId, 0, 0);
}

}  // namespace NS_ZARN
