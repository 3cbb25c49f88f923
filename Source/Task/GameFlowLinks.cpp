#include "Source/Task/GameFlowLinks.h"

#include "Platform/Live/XLive.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

namespace {

GameFlowLinks g_offlineLinks;
GameFlowLinks* g_links = nullptr;

}  // namespace

void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

bool GameFlowLinks::IsPadOn(tl_int32 slot, tl_int32 bit) {
  const DefaultPad pad(PadMan::GetDevice(slot));
  return pad.IsOn(bit);
}

tl_float32 GameFlowLinks::GetPadAnalog(tl_int32 slot, tl_int32 index) {
  const DefaultPad pad(PadMan::GetDevice(slot));
  return pad.GetAnalog(index);
}

void SetGameFlowLinks(GameFlowLinks* links) { g_links = links; }

GameFlowLinks& FlowLinks() { return g_links ? *g_links : g_offlineLinks; }

}  // namespace NS_ZARN
