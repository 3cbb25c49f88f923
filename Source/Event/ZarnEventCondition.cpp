#include "Source/Event/ZarnEventCondition.h"

#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

bool ZarnEventCondition::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  tl_int32 own2 = 0, own3 = 0;
  if (!GetNetMatchParams(&own2, &own3)) return false;
  if (!once || kind != eventMode || param1 != eventId || param2 != own2 || param3 != own3) return false;
  finished = 1;
  return true;
}

bool ZarnEventCondition::Fire(ZarnEventProxy* proxy, tl_int32 kind, tl_int32 param2, tl_int32 param3) {
  if (!proxy) return false;
  proxy->StartEventMessage(kind, eventId, param2, param3);
  if (once) finished = 1;
  return true;
}

void ZarnEventConditionNeutral::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line != 0) return;
  *text = u"Condition:";
  for (const char* c = className_; c && *c; ++c) text->push_back(static_cast<char16_t>(*c));
}

}  // namespace NS_ZARN
