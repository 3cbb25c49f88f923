#include "Source/GameData/GameDataLinks.h"

namespace NS_ZARN {

namespace {
GameDataLinks g_base;
GameDataLinks* g_links = nullptr;
}  // namespace

GameDataLinks& GetGameDataLinks() { return g_links ? *g_links : g_base; }
void SetGameDataLinks(GameDataLinks* links) { g_links = links; }

}  // namespace NS_ZARN
