// The harness's choices at the title (GloamwardStartChoices.h).
#include "Source/Harness/GloamwardStartChoices.h"

#include <cstring>

#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/DebugSteps/DbgMenuStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {

namespace {

// "--load-slot": the character slot the title loads once it stands at its menu with
// nothing in play (-1: none, or already chosen), and whether the title's choice was made.
tl_int32 g_loadSlot = -1;
bool g_loadChosen = false;

// "--answer-dialogs": a general dialog that is shown and reads input is answered with its
// first button, as the decide press answers it (the answer, menu state 102, state 17 = 21).
bool g_answerDialogs = false;
// "--answer-dialogs-until": the last frame answered (-1 every frame).
long g_answerDialogsUntil = -1;
// "--map" without "--answer-dialogs": the title's notices and network dialog are answered
// as that option would, until the map is chosen.
bool g_answerDialogsForMap = false;

}  // namespace

void GloamwardSetLoadSlot(int slot) { g_loadSlot = slot; }

void GloamwardSetAnswerDialogs(bool answer, long until, bool forMap) {
  g_answerDialogs = answer;
  g_answerDialogsUntil = until;
  g_answerDialogsForMap = forMap;
}

// Stands in for the title's load game and the profile list where a run cannot reach them:
// after a --map visit (which chose its map past the title's dialog) the quit to the title
// does not open the title's dialog again. Once the title stands at its menu with nothing
// in play, "load game" is published as the title
// menu publishes a decision (menu state 20 back to 0, then the title result 3); once the
// load step's profile list runs (menu state 29 set, boot mode 262 = 1), the slot is
// chosen as the list does (the chosen profile 89 and its copy 263, the reason 267 = 1)
// and the list is left (29 = 0).
void GloamwardChooseLoadSlot(bool mapPending) {
  if (g_loadSlot < 0 || mapPending) return;
  GameFlowLinks& links = FlowLinks();
  if (g_loadChosen) {
    if (links.GetMenuState(29) == 0 || links.GetMenuState(262) != 1) return;
    links.SetMenuState(89, g_loadSlot);
    links.SetMenuState(263, g_loadSlot);
    links.SetMenuState(267, 1);
    links.SetMenuState(29, 0);
    g_loadSlot = -1;
    return;
  }
  TaskItem* root = GetProgramFigures().rootItem();
  TaskItem* item = root ? static_cast<SysStep*>(root->GetTask())->GetTitleItem() : nullptr;
  if (!item || item->GetTask()->GetRuntimeClass() != TitleStep_forWin32::GetRuntimeClassStatic()) return;
  auto* title = static_cast<TitleStep_forWin32*>(item->GetTask());
  const char* state = TitleStep_forWin32::GetStateName(title->GetState());
  const InGameStep* game = title->GetInGameStep();
  if (!state || std::strcmp(state, "STEP_NO_Title") != 0 || (game && game->GetPlayingWord() != 0)) return;
  if (links.GetTitleResult() != 0) return;
  links.SetMenuState(20, 0);
  links.SetTitleResult(3);
  g_loadChosen = true;
}

void GloamwardAnswerShownDialog(long frame, bool mapPending) {
  const bool forMap = g_answerDialogsForMap && mapPending;
  if ((!g_answerDialogs && !forMap) || !IsGeneralDialogOwnerPresent()) return;
  if (g_answerDialogsUntil >= 0 && frame > g_answerDialogsUntil) return;
  MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 type = menu ? menu->GetState(17) : 0;
  if (type < 1 || type > 10 || !(GenDlgCtrl::GetTypeFlags(type) & GenDlgCtrl::kFlagActive)) return;
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetResultButton(1);
  request.Result_SpinVal = menu->GetState(124);
  menu->SetState(17, GenDlgCtrl::kClosingType);
}

// Once, the first frame the debug selection stands at its menu (it draws its entries from
// that frame on): the boot steps before it load by the clock, so a check holds its presses
// and takes its pictures from this line on, not from a frame number.
void GloamwardTellDebugSelectionShown(long frame) {
  static bool s_told = false;
  if (s_told) return;
  const TaskItem* root = GetProgramFigures().rootItem();
  const TaskItem* item =
      root && root->GetTask() ? static_cast<const SysStep*>(root->GetTask())->GetTitleItem() : nullptr;
  const Task* task = item ? item->GetTask() : nullptr;
  if (!task || task->GetRuntimeClass() != DbgMenuStep::GetRuntimeClassStatic()) return;
  if (static_cast<const DbgMenuStep*>(task)->GetState() != 1) return;
  s_told = true;
  HarnessSay("gloamward: debug selection shown at frame %d\n", static_cast<int>(frame));
  HarnessSayFlush();
}

}  // namespace NS_ZARN
