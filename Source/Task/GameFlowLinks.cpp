#include "Source/Task/GameFlowLinks.h"

#include "Platform/Live/XLive.h"

namespace NS_ZARN {

namespace {

GameFlowLinks g_offlineLinks;
GameFlowLinks* g_links = nullptr;

}  // namespace

void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

void SetGameFlowLinks(GameFlowLinks* links) { g_links = links; }

GameFlowLinks& FlowLinks() { return g_links ? *g_links : g_offlineLinks; }

}  // namespace NS_ZARN
