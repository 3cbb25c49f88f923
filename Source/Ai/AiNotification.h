// Notifications: small messages by which characters tell the AI what they do. One carries
// a type (0..7), the notifying character's handle and, for types 2 and 3, one extra byte
// (type 2 a value; type 3 the second flag in bit 0 and the first in bit 1). The world AI
// manager offers a posted notification to each of its block AIs in order, each block to
// its thinks, and the answers are ORed (`WorldAiManImpl::OfferNotification`); a think
// reacts through `DispatchNotification` (Source/AiChr/ChrAiNotification.h).
//
// Whether one team is hostile to another comes from the hostility table, a 19 x 19 table
// with the notifier's team type as row and the listener's as column; the characters'
// side installs the targeting's table (InstallChrAiLinks); without one, no team is
// hostile to any other.
//
// One thread: the character pass that posts them.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct AiNotification {
  tl_int32 type = 0;
  tl_int32 one = 1;
  tl_int32 notifier = -1;
  tl_int32 minusOne = -1;
  tl_int32 size = 20;  // 24 for types 2 and 3
  tl_uint8 extra = 0;  // types 2 and 3 only

  static AiNotification Make(tl_int32 type, tl_int32 notifier, tl_uint8 extra = 0) {
    AiNotification n;
    n.type = type;
    n.notifier = notifier;
    n.size = type == 2 || type == 3 ? 24 : 20;
    n.extra = extra;
    return n;
  }
};

enum : tl_int32 { kAiTeamTypes = 19 };
typedef tl_uint8 AiHostilityTable[kAiTeamTypes][kAiTeamTypes];
// The table in use (null: none hostile); the caller keeps it alive while installed.
void SetAiHostilityTable(const AiHostilityTable* table);
// Row `from` (the notifier or attacker), column `to`; false outside 0..18.
bool IsAiHostile(tl_int32 from, tl_int32 to);

}  // namespace NS_ZARN
