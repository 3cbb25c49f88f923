// The event proxy's talk registrations ("OnTalkEvent" and its three distance forms, each
// refused while the event's flag is on; handlers keyed (0, 0)) and the simple talks: the
// sequences of the event manager's list and the condition that advances one of them.
#include "Source/Event/ZarnEventConditionTalk.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

bool ZarnEventProxy::RegisterTalk(tl_int32 state, int eventId, int targetId, const char* handler, float distance,
                                  float angle, int helpId, int valueBufferId, bool once) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  AddToObserver<ZarnEventConditionTalk>(eventId, once, state, targetId, distance, angle, helpId, valueBufferId);
  return Register(ZarnEventConditionTalk::ModeOfState(state), handler, once, eventId, 0, 0);
}

bool ZarnEventProxy::OnTalkEvent(int eventId, int chrId, const char* handler, float distance, int helpId, float angle,
                                 int valueBufferId, bool once) {
  return RegisterTalk(ZarnEventConditionTalk::kAngleAction, eventId, chrId, handler, distance, angle, helpId,
                      valueBufferId, once);
}

bool ZarnEventProxy::OnTalkEventDistIn(int eventId, int chrId, const char* handler, float distance, bool once) {
  return RegisterTalk(ZarnEventConditionTalk::kIn, eventId, chrId, handler, distance, 0.0f, 0, -1, once);
}

bool ZarnEventProxy::OnTalkEventDistOut(int eventId, int chrId, const char* handler, float distance, bool once) {
  return RegisterTalk(ZarnEventConditionTalk::kOut, eventId, chrId, handler, distance, 0.0f, 0, -1, once);
}

bool ZarnEventProxy::OnTalkEventAngleOut(int eventId, int chrId, const char* handler, float distance, float angle,
                                         bool once) {
  return RegisterTalk(ZarnEventConditionTalk::kAngleOut, eventId, chrId, handler, distance, angle, 0, -1, once);
}

}  // namespace NS_ZARN
