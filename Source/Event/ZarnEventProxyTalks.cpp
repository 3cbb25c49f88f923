// The event proxy's talk registrations ("OnTalkEvent" and its three distance forms, each
// refused while the event's flag is on; handlers keyed (0, 0)) and the simple talks: the
// sequences of the event manager's list and the condition that advances one of them.
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "Source/Event/TalkMessageSequence.h"
#include "Source/Event/ZarnEventConditionSimpleTalk.h"
#include "Source/Event/ZarnEventConditionTalk.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

// Two kinds of talk are set up here. The OnTalkEvent forms choose a state and pass through
// RegisterTalk, which files a condition and registers its handler. Simple talks are sequences
// appended to the event manager's list and found again by their key; SetEventSimpleTalk also files
// a condition that receives the new sequence. A sequence has to be made before its lines are
// added, because a line for an unknown key goes nowhere.
bool ZarnEventProxy::RegisterTalk(tl_int32 state, int eventId, int targetId, const char* handler, float distance,
                                  float angle, int helpId, int valueBufferId, bool once) {
  if (stateRecord_ && ZarnEventFlagManImp::GetEventFlagOfStore(eventId)) return false;
  AddToObserver<ZarnEventConditionTalk>(eventId, once, state, targetId, distance, angle, helpId, valueBufferId);
  // The handler's mode is derived from the state, so the callers name the state alone.
  return Register(ZarnEventConditionTalk::ModeOfState(state), handler, once, eventId, 0, 0);
}

// Takes the help id before the angle, while RegisterTalk wants the angle first; both convert
// silently.
bool ZarnEventProxy::OnTalkEvent(int eventId, int chrId, const char* handler, float distance, int helpId, float angle,
                                 int valueBufferId, bool once) {
  return RegisterTalk(ZarnEventConditionTalk::kAngleAction, eventId, chrId, handler, distance, angle, helpId,
                      valueBufferId, once);
}

// The distance forms have no angle, help id or value buffer to give and pass 0, 0 and -1.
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

namespace {

// A sequence made and handed to the event manager's list; null without the list or memory.
TalkMessageSequence* AddSimpleTalkBody(tl_int32 key, tl_int32 speaker, tl_int32 firstRowId, tl_uint32 bits) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->simpleTalks) return nullptr;
  TalkMessageSequence* body = new (alignof(TalkMessageSequence), TLGetDefaultHeap())
      TalkMessageSequence(key, speaker, firstRowId, bits);
  if (!body) return nullptr;
  // Growing the list can fail. The sequence is then in no list, so it is freed here or it would
  // leak.
  if (!TLKR::TLAllocationTransaction::Run([&] { man->simpleTalks->push_back(body); })) {
    TLDelete(body);
    return nullptr;
  }
  return body;
}

// One more line for every sequence of the key; false without the list.
bool AddSimpleTalkLine(tl_int32 key, tl_int32 rowId, tl_float32 duration) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->simpleTalks) return false;
  for (SimpleTalkSequence* s : *man->simpleTalks) {
    // The list holds the base type; entries of another type give null from the cast and are
    // skipped.
    TalkMessageSequence* talk = dynamic_cast<TalkMessageSequence*>(s);
    if (talk && talk->GetKey() == key) talk->AddLine(rowId, duration);
  }
  // True means the list exists, even when no sequence had the key.
  return true;
}

}  // namespace

bool ZarnEventProxy::SetEventSimpleTalk(int talkId, int measuredChrId, int speakerId, int firstRowId, float distance,
                                        int helpId, int yawOffset, float angle, float x, float y, float z,
                                        unsigned char attribute, unsigned char bits, bool once) {
  ZarnEventObserver* observer = RegistrationObserver();
  // Tested before the sequence is made, so a missing observer does not leave one in the list
  // without its condition.
  if (!observer) return false;
  TalkMessageSequence* body = AddSimpleTalkBody(talkId, speakerId, firstRowId, bits);
  if (!body) return false;
  EventDistanceParams p;
  p.playerChrId = measuredChrId;
  p.targetId = speakerId;
  p.distance = distance;
  p.helpId = helpId;
  p.angleOffset = yawOffset;
  p.angle = angle;
  p.offsetX = x;
  p.offsetY = y;
  p.offsetZ = z;
  p.situationMask = attribute;
  // The talk id serves twice: as the condition's event id and as the key by which
  // AddSimpleTalkLine finds the sequence.
  AddToObserver<ZarnEventConditionSimpleTalk>(talkId, once, p, body);
  return true;
}

// Adds the sequence alone, with no condition to advance it, and so needs no observer.
bool ZarnEventProxy::RegistSimpleTalk(int talkId, int speakerId, int firstRowId, unsigned char bits) {
  return AddSimpleTalkBody(talkId, speakerId, firstRowId, bits) != nullptr;
}

// Passes -1 as the duration, where the timer form passes the caller's seconds.
bool ZarnEventProxy::AddEventSimpleTalk(int talkId, int rowId) { return AddSimpleTalkLine(talkId, rowId, -1.0f); }

bool ZarnEventProxy::AddEventSimpleTalkTimer(int talkId, int rowId, float seconds) {
  return AddSimpleTalkLine(talkId, rowId, seconds);
}

}  // namespace NS_ZARN
