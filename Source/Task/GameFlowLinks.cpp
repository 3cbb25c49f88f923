#include "Source/Task/GameFlowLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Task/EndingStep.h"
#include "Source/Task/LoadGameStep.h"
#include "Source/Task/NewGameStep.h"

namespace NS_ZARN {

namespace {

GameFlowLinks g_offlineLinks;
GameFlowLinks* g_links = nullptr;

}  // namespace

void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

Task* GameFlowLinks::CreateTitleChild(FlowChild kind, InGameStep* inGame, tl_int32* mapToPlay) {
  switch (kind) {
    case FlowChild::kNewGame: {
      NewGameStep* step = new (TLGetDefaultHeap()) NewGameStep();
      if (step) step->HandOver(inGame, mapToPlay);
      return step;
    }
    case FlowChild::kLoadGame: {
      LoadGameStep* step = new (TLGetDefaultHeap()) LoadGameStep();
      if (step) step->HandOver(inGame, mapToPlay);
      return step;
    }
    case FlowChild::kEnding:
      return new (TLGetDefaultHeap()) EndingStep();
  }
  return nullptr;
}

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
