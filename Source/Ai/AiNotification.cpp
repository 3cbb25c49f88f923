/*
 * Answers whether one AI team is hostile to another, from a table that SetAiHostilityTable
 * installs by pointer without copying it.
 */
#include "Source/Ai/AiNotification.h"

namespace NS_ZARN {

namespace {

const AiHostilityTable* g_hostility = nullptr;

}  // namespace

void SetAiHostilityTable(const AiHostilityTable* table) { g_hostility = table; }

bool IsAiHostile(tl_int32 from, tl_int32 to) {
  if (!g_hostility || from < 0 || from >= kAiTeamTypes || to < 0 || to >= kAiTeamTypes) return false;
  return (*g_hostility)[from][to] != 0;
}

}  // namespace NS_ZARN
