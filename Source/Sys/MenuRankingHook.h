// Whether a ranking screen is open, for the system's menu links. The in-game menus lie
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

}  // namespace NS_ZARN
