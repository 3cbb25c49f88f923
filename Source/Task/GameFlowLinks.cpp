#include "Source/Task/GameFlowLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/MoveMapStep.h"

namespace NS_ZARN {

namespace {

GameFlowLinks g_offlineLinks;
GameFlowLinks* g_links = nullptr;

}  // namespace

void GameFlowLinks::ShowSignInPanel() { XShowSigninUI(1, 1); }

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
