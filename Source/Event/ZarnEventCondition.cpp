/*
 * Holds the table that ties condition names to message kinds, and the shared ways a condition
 * ends. A condition whose own test passes can go through Fire, which starts the message and marks
 * a one-shot as finished. One named by another player's message goes through MatchNetMessage,
 * which marks it without starting a message here. Both only set finished and leave the object
 * alive for its owner to destroy.
 */
#include "Source/Event/ZarnEventCondition.h"

#include "Source/Event/ZarnEventProxy.h"

#include <cstring>

namespace NS_ZARN {

// Kinds are not unique, so a row is identified by its name: 38 stands under BloodMenu, AssessMenu,
// EndFlow and SosMenu. AssessMenu is stored as 38 but fires 40. The count fixes the array size, so
// a missing row would leave a null name at the end for the strcmp in FindEventConditionClass.
const EventConditionClass kEventConditionClasses[kEventConditionClassCount] = {
    {"Region", {2, 3, 4, 5, -1, -1}, -1, 0},
    {"Distance", {0, 6, 8, 9, 61, -1}, -1, 0},
    {"Talk", {19, 20, 21, 22, -1, -1}, -1, 0},
    {"SimpleTalk", {-1, -1, -1, -1, -1, -1}, -1, 0},
    {"HP", {13, 14, 45, -1, -1, -1}, -1, 0},
    {"Anime", {17, -1, -1, -1, -1, -1}, -1, 0},
    {"Destroy", {18, -1, -1, -1, -1, -1}, -1, 0},
    {"Damage", {24, 59, -1, -1, -1, -1}, -1, 0},
    {"TotalDamage", {50, -1, -1, -1, -1, -1}, -1, 0},
    {"ObjDam", {27, -1, -1, -1, -1, -1}, -1, 0},
    {"Second", {15, 16, -1, -1, -1, -1}, -1, 0},
    {"VaRerezMessage", {29, -1, -1, -1, -1, -1}, -1, 0},
    {"Action", {30, -1, -1, -1, -1, -1}, -1, 0},
    {"KeepAction", {28, -1, -1, -1, -1, -1}, -1, 0},
    {"Turn", {25, -1, -1, -1, -1, -1}, -1, 0},
    {"Regist", {26, -1, -1, -1, -1, -1}, -1, 0},
    {"Session", {34, 35, 36, 37, -1, -1}, -1, 0},
    {"SessionInfo", {43, -1, -1, -1, -1, -1}, -1, 0},
    {"NetDistance", {63, -1, -1, -1, -1, -1}, -1, 0},
    {"NetRegion", {51, -1, -1, -1, -1, -1}, -1, 0},
    {"PK", {32, -1, -1, -1, -1, -1}, -1, 0},
    {"SelfBlood", {33, -1, -1, -1, -1, -1}, -1, 0},
    {"SelectMenu", {47, -1, -1, -1, -1, -1}, -1, 0},
    {"YesNoDialog", {48, -1, -1, -1, -1, -1}, -1, 0},
    {"WarpMenu", {41, -1, -1, -1, -1, -1}, -1, 0},
    {"BloodMenu", {38, -1, -1, -1, -1, -1}, -1, 0},
    {"RevengeMenu", {67, -1, -1, -1, -1, -1}, -1, 0},
    {"RequestMenu", {58, -1, -1, -1, -1, -1}, -1, 0},
    {"AssessMenu", {38, -1, -1, -1, -1, -1}, 40, 0},
    {"EndFlow", {38, -1, -1, -1, -1, -1}, 53, 0},
    {"SosMenu", {38, -1, -1, -1, -1, -1}, -1, 0},
    {"BriefingMenu", {-1, -1, -1, -1, -1, -1}, -1, 0},
    {"TextEffect", {57, -1, -1, -1, -1, -1}, -1, 0},
    {"WanderingDemon", {64, -1, -1, -1, -1, -1}, -1, 0},
    {"WanderFade", {60, -1, -1, -1, -1, -1}, -1, 0},
    {"Bonfire", {-1, -1, -1, -1, -1, -1}, -1, 0},
    {"Blood", {-1, -1, -1, -1, -1, -1}, -1, 5},
    {"SOS", {-1, -1, -1, -1, -1, -1}, -1, 4},
    {"Item", {-1, -1, -1, -1, -1, -1}, -1, 17},
    {"MoveMiniBlock", {44, -1, -1, -1, -1, -1}, -1, 0},
    {"SelfSos", {55, -1, -1, -1, -1, -1}, 33, 1},
};

const EventConditionClass* FindEventConditionClass(const char* name) {
  if (!name) return nullptr;
  for (const EventConditionClass& c : kEventConditionClasses) {
    // The match is exact, including case, and takes the name without the class prefix.
    if (std::strcmp(c.name, name) == 0) return &c;
  }
  return nullptr;
}

bool ZarnEventCondition::MatchNetMessage(tl_int32 kind, tl_int32 param1, tl_int32 param2, tl_int32 param3) {
  tl_int32 own2 = 0, own3 = 0;
  // The base answers false here, so a class stays out of network matching until it overrides
  // GetNetMatchParams.
  if (!GetNetMatchParams(&own2, &own3)) return false;
  // A repeating condition is never ended by another player's message.
  if (!once || kind != eventMode || param1 != eventId || param2 != own2 || param3 != own3) return false;
  finished = 1;
  return true;
}

bool ZarnEventCondition::Fire(ZarnEventProxy* proxy, tl_int32 kind, tl_int32 param2, tl_int32 param3) {
  // Without a proxy finished stays 0, so a one-shot is not used up by a message that was never
  // started.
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
  // Widens byte by byte, which suits ASCII names only; a null name leaves the bare title.
  for (const char* c = className_; c && *c; ++c) text->push_back(static_cast<char16_t>(*c));
}

}  // namespace NS_ZARN
