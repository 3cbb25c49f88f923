#include "Source/Task/GameFlowLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadMan.h"
#include "Source/Task/EndingStep.h"
#include "Source/Task/LoadGameStep.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/MoveMapStep.h"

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

Task* GameFlowLinks::CreateMoveMapStep(InGameStep*, tl_int32 startPoint, tl_int32 startMapId, tl_uint8 debugStart) {
  // The world resources, the map record and the renderer are not built yet.
  MoveMapStep* step = new (alignof(MoveMapStep), TLGetDefaultHeap()) MoveMapStep(nullptr, nullptr, nullptr);
  if (!step) return nullptr;
  step->SetStartPoint(startPoint);
  step->SetStartMapId(startMapId);
  step->SetDebugStart(debugStart);
  return step;
}

Task* GameFlowLinks::CreateInGameMenuStep(InGameStep*) { return new (TLGetDefaultHeap()) InGameMenuStep(); }

void GameFlowLinks::FinishInGameMenuStep(Task* task) {
  if (task) static_cast<InGameMenuStep*>(task)->RequestFinish();
}

void SetGameFlowLinks(GameFlowLinks* links) { g_links = links; }

GameFlowLinks& FlowLinks() { return g_links ? *g_links : g_offlineLinks; }

}  // namespace NS_ZARN
