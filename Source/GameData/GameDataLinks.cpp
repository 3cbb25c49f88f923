/*
 * Hands out the installed rules, or a shared base object when none are set; the pointer is not
 * owned, so reset it before destroying its object.
 */
#include "Source/GameData/GameDataLinks.h"

#include "Source/User/ZarnTrophyMan.h"

namespace NS_ZARN {

namespace {
GameDataLinks g_base;
GameDataLinks* g_links = nullptr;
}  // namespace

GameDataLinks& GetGameDataLinks() { return g_links ? *g_links : g_base; }
void SetGameDataLinks(GameDataLinks* links) { g_links = links; }

void GameDataLinks::ReportAchievement(tl_int32 achievementId) {
  if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) trophies->RequestUnlock(achievementId);
}

}  // namespace NS_ZARN
