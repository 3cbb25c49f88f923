// Whether a ranking screen is open, and the kick check, for the system's menu links. The in-game menus lie
// above the game system, so the program hands the links this call; without it no ranking
// screen is open.
#pragma once

namespace NS_ZARN {

using MenuRankingOpenQuery = bool (*)();

inline MenuRankingOpenQuery& MenuRankingOpenSlot() {
  static MenuRankingOpenQuery query = nullptr;
  return query;
}
inline void SetMenuRankingOpenQuery(MenuRankingOpenQuery query) { MenuRankingOpenSlot() = query; }

// Whether the kick menu finds a party member to offer (the menu manager's kick check);
// without it there is none.
using MenuKickCheck = bool (*)();
inline MenuKickCheck& MenuKickCheckSlot() {
  static MenuKickCheck check = nullptr;
  return check;
}
inline void SetMenuKickCheck(MenuKickCheck check) { MenuKickCheckSlot() = check; }

}  // namespace NS_ZARN
