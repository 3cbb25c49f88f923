/*
 * Gives the online menus one shared link that is never null, falling back to a default link that
 * does nothing, plus small rating and medal rules.
 */
#include "Source/MenuInGame/Online/OnlineMenuLink.h"

namespace NS_ZARN {

namespace {
OnlineMenuLink g_none;
OnlineMenuLink* g_link = nullptr;
}  // namespace

OnlineMenuLink& GetOnlineMenuLink() { return g_link ? *g_link : g_none; }
void SetOnlineMenuLink(OnlineMenuLink* link) { g_link = link; }

// The result points into the caller's vector, so it lasts only while that vector stays unchanged.
const ReceivedMessageRecord* FindRateableMessage(const std::vector<ReceivedMessageRecord>& records) {
  if (records.empty() || records.front().IsRated()) return nullptr;
  return &records.front();
}

bool HasRateableMessage() {
  std::vector<ReceivedMessageRecord> records;
  GetOnlineMenuLink().GetMessagesInReach(records);
  return FindRateableMessage(records) != nullptr;
}

tl_int32 BloodMsgMedalRank(tl_int32 total) {
  if (total <= 100) return 0;
  if (total <= 200) return 1;
  if (total <= 300) return 2;
  if (total <= 500) return 3;
  return 4;
}

}  // namespace NS_ZARN
