#include "Source/Event/EventManLinks.h"

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventObserver.h"

namespace NS_ZARN {

namespace {
EventManLinks g_noEventManLinks;
EventManLinks* g_eventManLinks = &g_noEventManLinks;
}  // namespace

EventObserver* EventManLinks::CreateObserver() { return CreateZarnEventObserver(); }
void EventManLinks::DestroyObserver(EventObserver* observer) { DestroyZarnEventObserver(observer); }

void EventManLinks::UpdateEventFiles(tl_float32 dt) {
  if (EmkEventInsList* list = EmkEventInsList::GetInstance()) list->Update(dt);
}

void EventManLinks::SetActionButtonLock(tl_uint8 lock) {
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->SetBlocked(lock != 0);
}

EventManLinks& EventManLinks::Get() { return *g_eventManLinks; }
void EventManLinks::Set(EventManLinks* links) { g_eventManLinks = links ? links : &g_noEventManLinks; }

}  // namespace NS_ZARN
