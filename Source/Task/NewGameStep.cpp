/*
 * Takes the player from the title to the first map of a new game, one table state at a time:
 * first-time settings, slot check, character creation, opening movie, end. A state typically opens
 * a screen by writing a numbered menu state, and the state after it polls that number until the
 * screen has closed, then picks the next state from the result. Settings screens can lead back one
 * by one to the title. An interrupted flow and a return to the title both go through ReturnToTitle
 * to state 32, where the chosen map is handed to the caller. The face editor runs as a separate
 * child task, with the preview drawn from here meanwhile.
 */
#include "Source/Task/NewGameStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"
#include "Source/Task/FaceGenStep.h"
#include "Source/Task/FlowDialog.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleFlow.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(NewGameStep);

namespace {

// The task line for the face-edit child.
constexpr tl_int32 kNewGameLine = 2;
// Index of Finish in kStates; it must follow that entry if the table changes.
constexpr tl_int32 kNewGameFinish = 32;
// The slot limit: the profile warning appears when this many are used, and the debug tweaker takes
// it as its upper bound.
constexpr tl_int32 kNewGameSlots = 10;
constexpr tl_int32 kNewGameMusicKind = 6;
// The step's two fade colours: the first clears the screen, the second covers it.
constexpr FlowColour kFade1 = kFlowTransparent;
constexpr FlowColour kFade2 = kFlowOpaqueBlack;

// Indexed by state number, so the order must match kStates entry for entry. The names are for
// display only and don't always describe the handler: entry 0 is called a network check, yet its
// handler only prepares sound, fade and face data.
const char* const kNewGameStateNames[NewGameStep::kStateCount] = {
    "STEP_NetWorkCheck",
    "STEP_NetWorkCheckWait",
    "STEP_PlayerDataLoad",
    "STEP_PlayerDataLoadWait",
    "STEP_InitMenu",
    "STEP_NO_BrightnessSetting",
    "STEP_NO_BrightnessSettingWait",
    "STEP_SetOption",
    "STEP_SetOptionWait",
    "STEP_SetPCSetting",
    "STEP_SetPCSettingWait",
    "STEP_SetKeyConfig",
    "STEP_SetKeyConfigWait",
    "STEP_ProfileCheck",
    "STEP_ProfileCheckWait",
    "STEP_WarningProfileData",
    "STEP_MakeProfileList",
    "STEP_EraseProfileData",
    "STEP_NO_ProfileEditBoot",
    "STEP_NO_ProfileEditBootWait",
    "STEP_NewProfile",
    "STEP_ChildStepWait",
    "STEP_NewProfileSave",
    "STEP_NewProfileSaveWait",
    "STEP_OptionSave",
    "STEP_OptionSaveWait",
    "STEP_LoadOpeningMovie",
    "STEP_LoadOpeningMovieWait",
    "STEP_PlayOpeningMovie",
    "STEP_NO_ConfirmTutorial",
    "STEP_PlayGame",
    "STEP_ChildStepWait2",
    "STEP_Finish",
};

// Dereferences the instance without a test. This holds inside the states because Execute runs none
// of them while the instance is null.
GameMan& NewGameMan() { return *GameMan::GetInstance(); }

void NewGameFade(FlowColour colour, tl_float32 time) { FlowLinks().RequestFade(0, colour, time); }

// Fades are requested and read on the same channel, 0, so this reports on the last NewGameFade.
bool NewGameFadeFinished() { return FlowLinks().GetFadeRemaining(0) <= 0.0f; }

// Puts both rows back to -1 so that a later screen or dialog doesn't start from an earlier one's
// values.
void ClearNewGameDialogRows() {
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(78, -1);
  links.SetMenuState(79, -1);
}

// The debug node hands back the untyped pointer given at registration; the cast is valid because
// the constructor passes `this`.
const char* NewGameStateName(const void* step) {
  return NewGameStep::GetStateName(static_cast<const NewGameStep*>(step)->GetState());
}

}  // namespace

// The handlers assign state_ as plain numbers, so each position here is fixed. Inserting or moving
// an entry means changing those numbers, kNewGameFinish, kStateCount and the name table together.
const NewGameStep::StateFunction NewGameStep::kStates[kStateCount] = {
    &NewGameStep::NetworkCheck,           // 0
    &NewGameStep::Next,                   // 1
    &NewGameStep::PlayerDataLoad,         // 2
    &NewGameStep::Next,                   // 3
    &NewGameStep::NextNow,                // 4
    &NewGameStep::BrightnessSetting,      // 5
    &NewGameStep::BrightnessSettingWait,  // 6
    &NewGameStep::SetOption,              // 7
    &NewGameStep::SetOptionWait,          // 8
    &NewGameStep::SetPcSetting,           // 9
    &NewGameStep::SetPcSettingWait,       // 10
    &NewGameStep::SetKeyConfig,           // 11
    &NewGameStep::SetKeyConfigWait,       // 12
    &NewGameStep::ProfileCheck,           // 13
    &NewGameStep::ProfileCheckWait,       // 14
    &NewGameStep::WarningProfileData,     // 15
    &NewGameStep::MakeProfileList,        // 16
    &NewGameStep::EraseProfileData,       // 17
    &NewGameStep::ProfileEditBoot,        // 18
    &NewGameStep::NextNow,                // 19
    &NewGameStep::NewProfile,             // 20
    &NewGameStep::ChildStepWait,          // 21
    &NewGameStep::NewProfileSave,         // 22
    &NewGameStep::NewProfileSaveWait,     // 23
    &NewGameStep::OptionSave,             // 24
    &NewGameStep::OptionSaveWait,         // 25
    &NewGameStep::LoadOpeningMovie,       // 26
    &NewGameStep::LoadOpeningMovieWait,   // 27
    &NewGameStep::PlayOpeningMovie,       // 28
    &NewGameStep::ConfirmTutorial,        // 29
    &NewGameStep::Next,                   // 30
    &NewGameStep::Next,                   // 31
    &NewGameStep::Finish,                 // 32
};

NewGameStep::NewGameStep() : Step(kStates, kStateCount) {
  debugNode_ = AddFlowStepDebugNode(u"New Game Step", u"NewGame - NowStep : %s ", this, &NewGameStateName);
  // The tweaker edits usedSlotCount_ in place through its address, within 0 to 10. Without a node
  // the step simply runs with no debug entry.
  if (debugNode_) {
    DbgMenuAddOwned(debugNode_, new DbgMenuTweaker<tl_int32>(&usedSlotCount_, u"ProfileData Num : %d ", 0,
                                                             kNewGameSlots, 1, 0, 1.0f));
  }
}

NewGameStep::~NewGameStep() {
  HidePreview();
  ReleaseTask(child_);
  // The node's callback and tweaker point into this step, so it has to go before the step's memory
  // does.
  DbgMenuRemoveOwned(debugNode_);
}

void NewGameStep::HandOver(InGameStep* inGame, tl_int32* mapToPlay) {
  if (!inGame_) inGame_ = inGame;
  if (!mapToPlay_) mapToPlay_ = mapToPlay;
}

void NewGameStep::Execute(float dt, TaskItem* item) {
  if (!GameMan::GetInstance()) return;
  Step::Execute(dt, item);
}

const char* NewGameStep::GetStateName(tl_int32 state) {
  // Valid states are 0 to 32; the -1 that Finish leaves behind gives null.
  return state >= 0 && state < kStateCount ? kNewGameStateNames[state] : nullptr;
}

// ---- helpers

bool NewGameStep::BackOnLoss() {
  // When called after a state has made its own choice, an interruption overrides that choice,
  // because ReturnToTitle writes state_ again.
  if (!TitleFlow::IsFlowInterrupted()) return false;
  DropFlowDialogRequest();
  ReturnToTitle();
  return true;
}

// Leaves chosenMap_ alone: if no map was chosen yet, Finish hands over the initial -1, meaning no
// play.
void NewGameStep::ReturnToTitle() {
  FlowLinks().SetTitleResult(4);
  state_ = kNewGameFinish;
}

void NewGameStep::ApplyCharaInit(tl_int32 rowId, bool keepGender) {
  // A lookup that gives a negative id changes nothing, so the character stays as the earlier rows
  // made it.
  if (rowId < 0) return;
  CharaInitParamRef ref;
  ref.Set(rowId);
  if (keepGender) {
    FlowLinks().ApplyCreatedCharaInitRow(ref.id, ref.row.Get());
  } else {
    FlowLinks().ApplyCharaInitRow(ref.id, ref.row.Get());
  }
}

void NewGameStep::HidePreview() {
  GameFlowLinks& links = FlowLinks();
  links.ShowMenuModel(false);
  links.ShowMenuFaceModel(false);
  if (faceModel_) {
    // The game data's pointer is cleared before the release; in the other order it would briefly
    // refer to a released model.
    links.SetGameDataFaceModel(nullptr);
    links.ReleaseFaceModel(faceModel_);
    faceModel_ = nullptr;
  }
}

void NewGameStep::UpdatePreview(float dt) {
  // ChildStepWait calls this after BackOnLoss, so an interruption in the same frame is already
  // visible here and hides the models instead of drawing them once more.
  if (state_ == kNewGameFinish) {
    HidePreview();
    return;
  }
  GameFlowLinks& links = FlowLinks();
  // Creation is tried once per step. A failure is remembered, so it isn't repeated each frame, and
  // a model released by HidePreview isn't made again.
  if (!faceModelTried_) {
    faceModelTried_ = true;
    faceModel_ = links.CreatePlayerFaceModel();
    if (faceModel_) links.SetGameDataFaceModel(faceModel_);
  }
  // Without a face model there is nothing to preview.
  if (!faceModel_) return;
  // The value 1000 acts as a one-time request: it is set back to 0 first, so the turn is reset
  // once and not on each following frame.
  if (links.GetMenuState(264) == 1000) {
    links.SetMenuState(264, 0);
    links.ResetMenuModelTurn();
    links.RefreshMenuFaceModel(true);
  }
  TurnFlowPreview();
  links.SetUpMenuModel(faceModel_, dt);
  links.ShowMenuModel(true);
  // True just in the frame where the child ended, since ChildStepWait has by then moved state_
  // from 21 to 20.
  links.RefreshMenuFaceModel(state_ == 20);
  links.ShowMenuFaceModel(true);
}

// ---- states

void NewGameStep::Next(float, TaskItem*) { ++state_; }

// Unlike Next, it sets changed_, which lets the following state run in the same frame instead of
// the next one.
void NewGameStep::NextNow(float, TaskItem*) {
  ++state_;
  changed_ = 1;
}

// Starts the menu music under kMenuSoundId, the id by which LoadOpeningMovie and Finish later stop
// it, and clears the screen at once. No connection is tested here.
void NewGameStep::NetworkCheck(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.ResetPlayerFaceData();
  links.PlayMenuSound(kMenuSoundId, kNewGameMusicKind);
  NewGameFade(kFade1, 0.0f);
  state_ = 1;
}

void NewGameStep::PlayerDataLoad(float, TaskItem*) {
  // With 3 slots used and the option property off, the settings are skipped and state 13 follows.
  // With 0 used, or the property on, the screen fades to black over one second and state 4 leads
  // on to brightness.
  if (CountUsedProfileSlots() >= 1 && !FlowLinks().IsMakeOptionDataEnabled()) {
    state_ = 13;
    return;
  }
  NewGameFade(kFade2, 1.0f);
  state_ = 4;
}

void NewGameStep::BrightnessSetting(float, TaskItem*) {
  // Stays in this state until the fade to black has run out, so the brightness screen opens behind
  // a covered screen.
  if (!NewGameFadeFinished()) return;
  GameFlowLinks& links = FlowLinks();
  NewGameFade(kFade1, 1.0f);
  links.SetMenuState(59, 1);
  // The return flag is cleared before the wait starts; a value left from an earlier visit would
  // otherwise send the player back to the title.
  links.ClearBrightnessReturn();
  state_ = 6;
  changed_ = 1;
}

void NewGameStep::BrightnessSettingWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (links.GetMenuState(59) == 0) {
    // Brightness is the first settings screen, so going back from it means leaving for the title.
    if (links.GetBrightnessReturn()) {
      ReturnToTitle();
    } else {
      state_ = 7;
      changed_ = 1;
    }
  }
  // Tested last so that an interruption wins over the state chosen above. The screen is closed
  // here because BackOnLoss only drops the dialog request and changes the state.
  if (TitleFlow::IsFlowInterrupted()) {
    links.SetMenuState(59, 0);
    BackOnLoss();
  }
}

void NewGameStep::SetOption(float, TaskItem*) {
  if (!NewGameFadeFinished()) return;
  GameFlowLinks& links = FlowLinks();
  links.SetMenuState(146, 1);
  // Black with time 0 and then transparent over half a second: the new screen appears out of
  // black, whatever was shown before. The later screens use the same pair, in this order.
  NewGameFade(kFade2, 0.0f);
  NewGameFade(kFade1, 0.5f);
  links.SetMenuState(19, 15);
  links.ClearOptionReturn();
  state_ = 8;
  changed_ = 1;
}

void NewGameStep::SetOptionWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (links.GetMenuState(19) == 0) {
    // Covers the screen before either neighbour opens: back to brightness (5) or on to the PC
    // settings (9).
    NewGameFade(kFade2, 0.0f);
    if (links.GetOptionReturn()) {
      state_ = 5;
    } else {
      ClearNewGameDialogRows();
      state_ = 9;
    }
  }
  if (TitleFlow::IsFlowInterrupted()) {
    links.SetMenuState(81, 0);
    links.SetMenuState(19, 0);
    BackOnLoss();
  }
}

void NewGameStep::SetPcSetting(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  NewGameFade(kFade2, 0.0f);
  NewGameFade(kFade1, 0.5f);
  links.SetMenuState(177, 1);
  links.SetPcSettingRequest(1);
  state_ = 10;
}

void NewGameStep::SetPcSettingWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Both signs must be gone before the result is read. Result 1 goes on to the key configuration;
  // another value returns to the options.
  if (links.GetMenuState(177) || links.IsPcSettingShown()) return;
  state_ = links.GetPcSettingResult() == 1 ? 11 : 7;
}

void NewGameStep::SetKeyConfig(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  NewGameFade(kFade2, 0.0f);
  NewGameFade(kFade1, 0.5f);
  links.SetMenuState(176, 1);
  links.ClearKeyConfigByte();
  state_ = 12;
}

void NewGameStep::SetKeyConfigWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Here either sign is enough to end the wait, unlike the PC settings. A set return flag goes
  // back to state 9, otherwise the slot check at 13 follows.
  if (links.GetMenuState(176) && links.IsKeyConfigShown()) return;
  state_ = links.GetKeyConfigReturn() ? 9 : 13;
}

void NewGameStep::ProfileCheck(float, TaskItem*) {
  // Counted again because the settings road may have come between. The count is kept in a field so
  // the debug menu can show and change it.
  usedSlotCount_ = CountUsedProfileSlots();
  state_ = 14;
  changed_ = 1;
}

void NewGameStep::ProfileCheckWait(float, TaskItem*) {
  // With 9 of 10 slots used, character creation starts directly. With all 10 used, the warning
  // dialog comes first, since a slot must be freed.
  if (usedSlotCount_ < kNewGameSlots) {
    state_ = 18;
    return;
  }
  GameFlowLinks& links = FlowLinks();
  NewGameFade(kFade1, 0.0f);
  ClearNewGameDialogRows();
  ShowFlowMessage(45400, 1, 2, 2);
  links.SetMenuState(84, 1);
  state_ = 15;
}

void NewGameStep::WarningProfileData(float, TaskItem*) {
  ClearNewGameDialogRows();
  if (!IsFlowDialogUp()) {
    const tl_int32 answer = FlowLinks().GetDialogAnswer();
    // Answer 1 opens the slot list, 0 and 2 return to the title, and another value keeps waiting
    // in this state.
    if (answer == 0 || answer == 2) {
      ReturnToTitle();
    } else if (answer == 1) {
      state_ = 16;
    }
  }
  BackOnLoss();
}

void NewGameStep::MakeProfileList(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // The list is filled before menu state 29 opens it. Menu state 262 is zeroed because
  // EraseProfileData takes a non-zero value there as the list's end.
  FillFlowSlotList();
  NewGameFade(kFade2, 0.0f);
  NewGameFade(kFade1, 0.5f);
  links.SetMenuState(20, 0);
  links.SetMenuState(262, 0);
  links.SetMenuState(29, 3);
  state_ = 17;
}

void NewGameStep::EraseProfileData(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  const bool listDone = links.GetMenuState(29) == 0 || links.GetMenuState(262) != 0;
  // The reset also waits for a player with face data, and it comes before the list's result is
  // read, so it is done both for a chosen slot and for a return.
  if (listDone && links.HasPlayerWithFaceData()) {
    links.ResetPlayerFaceData();
    GameMan& game = NewGameMan();
    game.ResetPlayState();
    links.ClearProfileState();
    links.UnequipAllSlots();
    links.ResetOnlineDatabasesForCharacter();
    // The starting character is built up in order: row 0, then the rows found from creation bytes
    // 1 and 2. The equipment is refreshed only after the last of them.
    ApplyCharaInit(0);
    ApplyCharaInit(GetCharaInitSecondId(links.GetPlayerCreationByte(1)));
    ApplyCharaInit(GetCharaInitClassId(links.GetPlayerCreationByte(2)));
    links.RefreshPlayerEquipAssembly();
    links.ClearEventFlagBits();
    links.ResetEventFlagGroups();
    game.returnPointEntityId = -1;
    links.ClearBloodStains();
    const tl_int32 result = links.GetMenuState(267);
    if (result == 1) {
      // The slot picked in the list becomes the save slot, and NewProfile keeps it if no free slot
      // is found. With saving off, -1 stands for no slot.
      game.saveSlotIndex = game.saveEnabled ? links.GetMenuState(263) : -1;
      state_ = 18;
    } else if (result == -1) {
      ClearNewGameDialogRows();
      ReturnToTitle();
    }
  }
  BackOnLoss();
}

void NewGameStep::ProfileEditBoot(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  NewGameFade(kFade2, 0.0f);
  NewGameFade(kFade1, 1.0f);
  links.SetMenuState(30, 1);
  // Starts the sheet's outcome at -1, so a sheet that closes without writing one is taken by
  // NewProfile as a return to the title.
  links.SetMenuState(91, -1);
  state_ = 19;
  changed_ = 1;
}

void NewGameStep::NewProfile(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // The outcome in menu state 91 is read only once the sheet has closed; until then only an
  // interruption can end this state.
  if (links.GetMenuState(30) != 0) {
    BackOnLoss();
    return;
  }
  switch (links.GetMenuState(91)) {
    case -1:
      ClearNewGameDialogRows();
      ReturnToTitle();
      break;
    case 8: {
      FaceGenStep* face = new (TLGetDefaultHeap()) FaceGenStep(0);
      // A child from an earlier visit to the face editor is let go before child_ is overwritten,
      // because the pointer is the step's only hold on it.
      ReleaseTask(child_);
      child_ = StartTask(face, kNewGameLine, 0);
      state_ = 21;
      break;
    }
    case 9: {
      ClearNewGameDialogRows();
      links.SetMenuState(8, 0);
      GameMan& game = NewGameMan();
      if (game.saveEnabled) {
        // With every slot used, the slot chosen in the list (its character erased)
        // stays the one to save into.
        const tl_int32 slot = FirstFreeProfileSlot();
        if (slot >= 0) {
          game.saveSlotIndex = slot;
          // The slot is marked used at once, so a later search for a free slot doesn't offer it
          // again.
          GameMan::Links().SetProfileSlotUsed(slot, true);
        }
      } else {
        game.saveSlotIndex = -1;
      }
      links.ClearProfileState();
      links.ResetOnlineDatabasesForCharacter();
      // The sheet's choices make the character: the rows give its statistics and
      // equipment, never its gender.
      ApplyCharaInit(GetCharaInitBaseId(links.GetPlayerCreationByte(0)), true);
      // The second and class rows follow the base row, as in EraseProfileData, but with the gender
      // kept.
      ApplyCharaInit(GetCharaInitSecondId(links.GetPlayerCreationByte(1)), true);
      ApplyCharaInit(GetCharaInitClassId(links.GetPlayerCreationByte(2)), true);
      links.RefreshPlayerEquipAssembly();
      NewGameFade(kFade1, 0.0f);
      state_ = 26;
      break;
    }
    default:
      // The sheet has closed (menu state 30 at 0) without asking for the face editor or
      // being done: it was left. Its item state then holds the last row it decided (the
      // name's 0 once a name was typed), not "cancelled"; waiting for another outcome
      // would leave the screen black for ever, so the new game goes back to the title.
      ClearNewGameDialogRows();
      ReturnToTitle();
      break;
  }
}

void NewGameStep::ChildStepWait(float dt, TaskItem*) {
  if (IsTaskDone(child_)) {
    ReleaseTask(child_);
    GameFlowLinks& links = FlowLinks();
    NewGameFade(kFade1, 1.0f);
    links.SetMenuState(37, 0);
    // The sheet is opened again before state 20 is set; with menu state 30 still at 0, NewProfile
    // would take it as already closed.
    links.SetMenuState(30, 1);
    links.SetMenuState(91, 8);
    links.SetMenuState(38, 1);
    state_ = 20;
  }
  BackOnLoss();
  UpdatePreview(dt);
}

void NewGameStep::NewProfileSave(float, TaskItem*) {
  GameMan& game = NewGameMan();
  game.inOwnWorld = 1;
  if (!game.saveEnabled) {
    state_ = 26;
    return;
  }
  if (game.RequestSlotSave(-1, 1, 0)) {
    ShowFlowMessage(47111, 1, 0, 6);
    pollDelay_ = pollDelayReload_;
    state_ = 23;
  }
}

void NewGameStep::AfterSaveWait(float dt, tl_int32 next) {
  pollDelay_ -= dt;
  if (pollDelay_ > 0.0f) return;
  switch (NewGameMan().PollSaveDefault()) {
    case 1:
      break;  // still running
    case 4:
    case 7:
      // No job to poll, or not enough space (the job has ended): back to the title.
      DropFlowDialogRequest();
      ReturnToTitle();
      break;
    default:
      if (!BackOnLoss()) state_ = next;
      break;
  }
}

void NewGameStep::NewProfileSaveWait(float dt, TaskItem*) { AfterSaveWait(dt, 24); }

void NewGameStep::OptionSave(float, TaskItem*) {
  GameMan& game = NewGameMan();
  game.inOwnWorld = 1;
  if (game.RequestOptionSave(1, 1)) {
    ShowFlowMessage(47110, 1, 0, 6);
    pollDelay_ = pollDelayReload_;
    state_ = 25;
  }
}

void NewGameStep::OptionSaveWait(float dt, TaskItem*) { AfterSaveWait(dt, 26); }

void NewGameStep::LoadOpeningMovie(float, TaskItem*) {
  // The menu music ends before the movie is started in the next state.
  FlowLinks().StopMenuSoundSlot(kMenuSoundId);
  DropFlowDialogRequest();
  state_ = 27;
}

void NewGameStep::LoadOpeningMovieWait(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.PlayMovie(2, 1280, 720);
  // Menu state 41 is held at 1 for the movie, and PlayOpeningMovie sets it back to 0 at the end.
  links.SetMenuState(41, 1);
  state_ = 28;
}

void NewGameStep::PlayOpeningMovie(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // The end is known only from this query, so a movie that isn't playing at the first run counts
  // as finished.
  if (!links.IsMoviePlaying()) {
    links.SetMenuState(41, 0);
    NewGameFade(kFade1, 0.0f);
    chosenMap_ = kOpeningMap;
    NewGameMan().newGameInArea18 = 1;
    state_ = kNewGameFinish;
  }
  BackOnLoss();
}

void NewGameStep::ConfirmTutorial(float, TaskItem*) {
  ClearNewGameDialogRows();
  if (IsFlowDialogAnswered()) {
    const bool tutorial = FlowLinks().GetDialogAnswer() == 1;
    chosenMap_ = tutorial ? kOpeningMap : kTutorialSkipMap;
    NewGameMan().newGameInArea18 = tutorial ? 1 : 0;
    state_ = kNewGameFinish;
  }
  BackOnLoss();
}

void NewGameStep::Finish(float, TaskItem*) {
  // Returns without doing anything until the run counter reaches 2, so the closing work is held
  // back by a run.
  if (++stateCounter_ < 2) return;
  GameFlowLinks& links = FlowLinks();
  links.StopMenuSoundSlot(kMenuSoundId);
  links.ClearEventFlagBits();
  links.ResetEventFlagGroups();
  NewGameMan().returnPointEntityId = -1;
  links.ClearBloodStains();
  // The pointer may still be null if HandOver never supplied one. The map is written before state_
  // becomes -1, so it is in place when the step ends.
  if (mapToPlay_) *mapToPlay_ = chosenMap_;
  NewGameFade(kFade1, 0.0f);
  // The in-game step belongs to the caller; only the reference is dropped.
  inGame_ = nullptr;
  state_ = -1;
}

}  // namespace NS_ZARN
