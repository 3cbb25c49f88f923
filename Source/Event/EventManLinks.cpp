/*
 * Gives the base answers that reach the real event objects: making and freeing the observer,
 * updating the event files, posting messages and locking the action prompts. Singletons are looked
 * up on each call, and a missing one skips only its own step. Get hands out whatever Set
 * installed, with a static base object as the fallback.
 */
#include "Source/Event/EventManLinks.h"

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventObserver.h"

namespace NS_ZARN {

namespace {
EventManLinks g_noEventManLinks;
EventManLinks* g_eventManLinks = &g_noEventManLinks;
// The event text display's message category (action-event information) and the
// player-name tag kind its member's name goes into (message tag row 317).
constexpr tl_int32 kEventTextCategory = 30;
constexpr tl_int32 kEventTextNameTagKind = 0;
}  // namespace

EventObserver* EventManLinks::CreateObserver() { return CreateZarnEventObserver(); }
void EventManLinks::DestroyObserver(EventObserver* observer) { DestroyZarnEventObserver(observer); }

void EventManLinks::UpdateEventFiles(tl_float32 dt) {
  if (EmkEventInsList* list = EmkEventInsList::GetInstance()) list->Update(dt);
}

// The arguments change places here: RecallMenuEvent takes the value first and the message id
// second.
void EventManLinks::ShowMenuEventMessage(tl_int32 messageId, tl_int32 value) { RecallMenuEvent(value, messageId); }

void EventManLinks::ShowEventText(tl_int32 messageId, tl_int32 member) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Without a manager or proxy only the name is skipped; the text is still posted.
  if (man && man->proxy) man->proxy->EventTagInsertString_forPlayerNo(kEventTextNameTagKind, member);
  // Dropping the pending message first lets the new one take its place.
  InfomationBuffer::Discard();
  InfomationBuffer::Begin(0, 0, kEventTextCategory, 0, 1);
  InfomationBuffer::SetActionEventText(messageId);
}

void EventManLinks::SetActionButtonLock(tl_uint8 lock) {
  // Any nonzero lock blocks the prompts; 0 releases them.
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->SetBlocked(lock != 0);
}

EventManLinks& EventManLinks::Get() { return *g_eventManLinks; }
void EventManLinks::Set(EventManLinks* links) { g_eventManLinks = links ? links : &g_noEventManLinks; }

}  // namespace NS_ZARN
