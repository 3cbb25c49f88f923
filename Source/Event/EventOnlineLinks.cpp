/*
 * Keeps the installed links and the revenge source in file-level pointers; the links pointer never
 * becomes null.
 */
#include "Source/Event/EventOnlineLinks.h"

namespace NS_ZARN {

namespace {
EventOnlineLinks g_noOnlineLinks;
EventOnlineLinks* g_onlineLinks = &g_noOnlineLinks;
RevengeRequestSource g_revengeSource = nullptr;
}  // namespace

void SetRevengeRequestSource(RevengeRequestSource source) { g_revengeSource = source; }
RevengeRequestSource GetRevengeRequestSource() { return g_revengeSource; }

bool EventOnlineLinks::IsRevengeRequested() { return g_revengeSource && g_revengeSource(); }

EventOnlineLinks& EventOnlineLinks::Get() { return *g_onlineLinks; }
// Only the pointer is kept, so the caller's object must stay alive while installed.
void EventOnlineLinks::Set(EventOnlineLinks* links) { g_onlineLinks = links ? links : &g_noOnlineLinks; }

}  // namespace NS_ZARN
