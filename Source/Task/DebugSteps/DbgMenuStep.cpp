/*
 * Runs the debug menu and the provisional title as two state machines. The menu draws its entries,
 * creates the step under the cursor, starts it as a child task and waits for it before it shows
 * again. The provisional title loads a texture pack behind a black fade layer, goes from the title
 * to the character choice, then sets up the player and gives the start map to the in-game step.
 * When play ends it starts over from its first state. Both redraw their screen from the current
 * state method, and the title adds the fade rectangle after that.
 */
#include "Source/Task/DebugSteps/DbgMenuStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Map/MapName.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/DebugSteps/BgmTestSteps.h"
#include "Source/Task/DebugSteps/DbgListScreen.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/DebugSteps/MapViewSteps.h"
#include "Source/Task/DebugSteps/MdlViewSteps.h"
#include "Source/Task/FaceGenStep.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleListStep.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/WorldSteps/NetworkStep.h"
#include "Source/Task/WorldSteps/TestNetStep.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(DbgMenuStep);
ZARN_IMPLEMENT_STEP(PrototypeSelectStep);

namespace {


// The position of a text is the number that CreateEntryStep switches on, so a text inserted or
// moved here needs its case changed too. The closing null ends the count.
const tl_wchar* const kEntries[] = {
    u"Model Viewer モデルビューア",
    u"Debug Walk Through デバッグ用ムーブマップ(game.properties)",
    u"Walk Through ムーブマップ",
    u"Bgm Test ＢＧＭテスト",
    u"自動テスト",
    u"SFXテスト",
    u"Network",
    u"ＺＡＲＮネットテスト",
    u"FaceGen フェイスジェンテスト",
    u"TitleList タイトルテストリスト",
    u"Title タイトル(本)",
    u"タイトル(仮)",
    nullptr,
};

void ClearOnlineMode() {
  if (GameMan* game = GameMan::GetInstance()) game->onlineMode = 0;
}

}  // namespace

// ---- DbgMenuStep

const DbgMenuStep::StateFunction DbgMenuStep::kStates[kStateCount] = {
    &DbgMenuStep::Begin,
    &DbgMenuStep::Menu,
    &DbgMenuStep::WaitChild,
};

DbgMenuStep::DbgMenuStep() : Step(kStates, kStateCount) {}

DbgMenuStep::~DbgMenuStep() { ReleaseTask(child_); }

const tl_wchar* DbgMenuStep::GetEntryText(tl_int32 index) {
  return index >= 0 && index < GetEntryCount() ? kEntries[index] : nullptr;
}

tl_int32 DbgMenuStep::GetEntryCount() {
  tl_int32 count = 0;
  while (kEntries[count]) ++count;
  return count;
}

// Creating a step is not free of effects: entries 1 and 2 also clear the online mode. Call it only
// for a step that is about to start.
Task* DbgMenuStep::CreateEntryStep(tl_int32 index) {
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  switch (index) {
    case 0: return new (heap) MdlViewListStep2();
    case 1:
      // The walk-through with the debug switches the game properties store.
      ClearOnlineMode();
      DebugLinks().RequestStoredChrSwitches();
      return new (heap) MoveMapListStep();
    case 2:
      ClearOnlineMode();
      return new (heap) MoveMapListStep();
    case 3: return new (heap) BgmTestListStep();
    case 6: return new (heap) NetworkStep();
    case 7: return new (heap) ZarnNetDbgStep();
    case 8: return new (heap) FaceGenStep(1);
    case 9: return new (heap) TitleListStep();
    case 10: return new (heap) TitleStep_forWin32();
    case 11: return new (heap) PrototypeSelectStep();
    default: return nullptr;  // 4 and 5 start nothing
  }
}

void DbgMenuStep::Begin(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  // This state runs once for each menu step, because WaitChild goes back to state 1 and not to 0.
  BootDrawStep::SetTitleStarted();
  FlowLinks().StartAchievementThread();
  state_ = 1;
}

void DbgMenuStep::Menu(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Set again every frame, since a list screen run by a child clears the override when the tester
  // backs out of it.
  DbgListScreen::SetSparePlan(true);
  links.SetFadeLayerColour(5, kFlowTransparent);
  const tl_int32 slot = FlowActivePadSlot();
  const tl_int32 count = GetEntryCount();
  // Adding the count first keeps the remainder from going negative: with 12 entries, up from 0
  // gives (0 + 11) % 12 = 11.
  if (links.IsPadOn(slot, FlowPad::kUp)) cursor_ = (cursor_ + count - 1) % count;
  if (links.IsPadOn(slot, FlowPad::kDown)) cursor_ = (cursor_ + 1) % count;
  tl_wchar line[DbgSteps::kTextLine];
  for (tl_int32 i = 0; i < count; ++i) {
    TLFormatW(line, DbgSteps::kTextLine - 1, u"%s%02d:%s", i == cursor_ ? u">>" : u"  ", i, kEntries[i]);
    links.DrawDebugText(256.0f, 160.0f + 32.0f * static_cast<tl_float32>(i), line);
  }
  // The build description below the list (ASCII text).
  tl_float32 y = 160.0f + 32.0f * static_cast<tl_float32>(count);
  DebugStepLinks& debug = DebugLinks();
  for (const char* text : {debug.GetBuildText(), debug.GetBootText()}) {
    if (!text) continue;
    tl_int32 n = 0;
    // The cast through unsigned char keeps a byte above 127 from turning into a large wide
    // character where char is signed. The copy stops at 255 characters, which leaves room for the
    // closing zero.
    for (; text[n] && n < DbgSteps::kTextLine - 1; ++n) line[n] = static_cast<tl_wchar>(static_cast<unsigned char>(text[n]));
    line[n] = 0;
    links.DrawDebugText(64.0f, y, line);
    y += 32.0f;
  }
  if (!links.IsPadOn(slot, FlowPad::kConfirm)) return;
  Task* child = CreateEntryStep(cursor_);
  // An entry that starts nothing leaves the menu on screen.
  if (!child) return;
  ReleaseTask(child_);
  child_ = StartTask(child, DbgSteps::kDebugLine, 0);
  state_ = 2;
}

void DbgMenuStep::WaitChild(float, TaskItem*) {
  if (!IsTaskDone(child_)) return;
  ReleaseTask(child_);
  // The cursor is not touched, so the menu comes back on the entry that was just run.
  state_ = 1;
}

// ---- PrototypeSelectStep

const PrototypeSelectStep::Prototype PrototypeSelectStep::kPrototypes[kCharacters] = {
    {u"Soldier", 20}, {u"Knight", 21},     {u"Witch", 22},
    {u"Pyromancer", 23}, {u"Prototype5", 24}, {u"Prototype6", 25},
};
const tl_wchar* const PrototypeSelectStep::kStartMap = u"m10_01_00_00";

// The numbers given to state_ are positions in this table. Positions 5 to 7 are empty and no state
// method selects them: Title goes from 4 straight to 8. Moving an entry means changing the numbers
// that lead to it.
const PrototypeSelectStep::StateFunction PrototypeSelectStep::kStates[kStateCount] = {
    &PrototypeSelectStep::CoverScreen,
    &PrototypeSelectStep::RequestPack,
    &PrototypeSelectStep::WaitPack,
    &PrototypeSelectStep::StartTitle,
    &PrototypeSelectStep::Title,
    nullptr,
    nullptr,
    nullptr,
    &PrototypeSelectStep::StartChoice,
    &PrototypeSelectStep::Choice,
    &PrototypeSelectStep::FadeOut,
    &PrototypeSelectStep::StartGame,
    &PrototypeSelectStep::WaitPlay,
};

PrototypeSelectStep::PrototypeSelectStep() : Step(kStates, kStateCount) {
  // The reference taken here is given back in the destructor. Later uses test the pointer, so the
  // title still runs without an in-game step.
  inGame_ = InGameStep::GetOrCreateInGameStep(nullptr);
  if (inGame_) inGame_->AddReference();
}

PrototypeSelectStep::~PrototypeSelectStep() {
  if (inGame_) {
    // The request is made while this step still holds its reference.
    inGame_->RequestFinish();
    Task::Release(inGame_);
    inGame_ = nullptr;
  }
  if (playing_) DebugLinks().StopMusic();
  playing_ = false;
  ReleasePack();
}

// Rises for one second, holds for one, falls for 0.8 and stays dark for the last 0.1 of the cycle.
// Time 0.5 gives 0.5, 1.5 gives 1, 2.4 gives 1 - 0.4 / 0.8 = 0.5, and 2.85 gives 0.
tl_float32 PrototypeSelectStep::PressStartAlpha(tl_float32 t) {
  if (t < 1.0f) return t < 0.0f ? 0.0f : t;
  if (t < 2.0f) return 1.0f;
  if (t < 2.8f) return 1.0f - (t - 2.0f) / 0.8f;
  return 0.0f;
}

void PrototypeSelectStep::Execute(float dt, TaskItem* item) {
  Step<PrototypeSelectStep>::Execute(dt, item);
  // Drawn after the state has drawn its pictures, so the fade covers them. Run does the same, so
  // the fade shows whichever of the two drives the step.
  DrawFade();
}

bool PrototypeSelectStep::Run(float dt) {
  const bool goesOn = Step<PrototypeSelectStep>::Run(dt);
  DrawFade();
  return goesOn;
}

void PrototypeSelectStep::DrawFade() {
  const FlowColour fade = FlowLinks().GetFadeLayerColour(0);
  if (fade.a == 0) return;
  // The layer stores bytes and the rectangle takes fractions, so 255 becomes 1.
  const tl_float32 colour[4] = {fade.r / 255.0f, fade.g / 255.0f, fade.b / 255.0f, fade.a / 255.0f};
  DebugLinks().DrawScreenRect(0.0f, 0.0f, 1280.0f, 720.0f, colour);
}

void PrototypeSelectStep::DrawTitle(tl_float32 pressStartAlpha) const {
  DebugStepLinks& links = DebugLinks();
  links.DrawPicture(u"title_prototype", 0.0f, 0.0f, 2048.0f, 1024.0f, 1.0f);
  links.DrawPicture(u"title_press_start", 512.0f, 512.0f, 256.0f, 32.0f, pressStartAlpha);
}

void PrototypeSelectStep::DrawChoice() const {
  DrawTitle(0.0f);
  DebugStepLinks& links = DebugLinks();
  links.DrawPicture(u"title_select_character", 0.0f, 0.0f, 2048.0f, 1024.0f, 1.0f);
  for (tl_int32 i = 0; i < kCharacters; ++i) {
    if (!(pictures_[i].alpha > 0.0f)) continue;
    tl_wchar name[32];
    // Picture names count from one: character 0 uses "title_select_character_01".
    TLFormatW(name, 31, u"title_select_character_%02d", i + 1);
    // The pictures are 256 wide but only 192 apart, so neighbours overlap by 64. The sixth spans
    // 992 to 1248 and still fits the 1280 wide screen.
    links.DrawPicture(name, 32.0f + 192.0f * static_cast<tl_float32>(i), 128.0f, 256.0f, 512.0f, pictures_[i].alpha);
  }
}

void PrototypeSelectStep::ReleasePack() {
  if (pack_) FlowLinks().ReleaseFile(pack_);
  pack_ = nullptr;
}

void PrototypeSelectStep::CoverScreen(float, TaskItem*) {
  FlowLinks().SetFadeLayerColour(0, kFlowOpaqueBlack);
  state_ = 1;
}

void PrototypeSelectStep::RequestPack(float, TaskItem*) {
  // WaitPlay leads back to this state, so a pack that is still held is released before its pointer
  // is overwritten.
  ReleasePack();
  pack_ = FlowLinks().RequestFile(FlowFileKind::kTexturePack, u"other:/PROTO_MENU_TEX.tpf");
  state_ = 2;
}

void PrototypeSelectStep::WaitPack(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (links.IsFileLoading(pack_)) return;
  // The fade to clear starts only once the pack has finished loading, so the black layer hides the
  // wait.
  links.RequestFade(0, kFlowTransparent, 0.5f);
  state_ = 3;
}

void PrototypeSelectStep::StartTitle(float, TaskItem*) {
  BootDrawStep::SetTitleStarted();
  DebugStepLinks& links = DebugLinks();
  // Cancel in the character choice also leads here. Music that is still playing goes on without a
  // restart.
  if (!playing_ || links.IsMusicStopped()) {
    links.PlayMusic(1);
    playing_ = true;
  }
  blink_ = 0.0f;
  pressStartAlpha_ = 0.0f;
  DrawTitle(0.0f);
  state_ = 4;
}

void PrototypeSelectStep::UpdateTitle(float dt) {
  // Whole cycles are subtracted instead of setting the timer to zero, which keeps the overshoot:
  // 2.95 becomes 0.05, and the blinking stays even at any frame rate.
  blink_ += dt;
  while (blink_ > 2.9f) blink_ -= 2.9f;
  pressStartAlpha_ = PressStartAlpha(blink_);
}

void PrototypeSelectStep::Title(float dt, TaskItem*) {
  UpdateTitle(dt);
  DrawTitle(pressStartAlpha_);
  GameFlowLinks& links = FlowLinks();
  if (!links.IsPadOn(FlowActivePadSlot(), FlowPad::kStart)) return;
  links.PlayMenuSound(999999999, 2);
  state_ = 8;
}

void PrototypeSelectStep::StartChoice(float, TaskItem*) {
  cursor_ = 0;
  cursorTimer_ = 0.0f;
  for (Picture& picture : pictures_) picture = Picture();
  DrawChoice();
  state_ = 9;
}

void PrototypeSelectStep::UpdateChoice(float dt) {
  GameFlowLinks& links = FlowLinks();
  const tl_int32 slot = FlowActivePadSlot();
  cursorTimer_ += 2.0f * dt;
  if (cursorTimer_ > 1.0f) cursorTimer_ = 0.0f;
  tl_int32 cursor = cursor_;
  if (links.IsPadOn(slot, DbgSteps::kLeft)) --cursor;
  if (links.IsPadOn(slot, DbgSteps::kRight)) ++cursor;
  // Unlike the menu cursor this one stops at both ends. A press past the end changes nothing, so
  // it plays no sound either.
  if (cursor < 0) cursor = 0;
  if (cursor > kCharacters - 1) cursor = kCharacters - 1;
  if (cursor != cursor_) {
    cursor_ = cursor;
    links.PlayMenuSound(0, 2);
    cursorTimer_ = 0.0f;
    if (cursor_ < firstRow_) firstRow_ = cursor_;
    if (cursor_ >= firstRow_ + visibleRows_) firstRow_ = cursor_ - visibleRows_ + 1;
  }
  for (tl_int32 i = 0; i < kCharacters; ++i) {
    Picture& picture = pictures_[i];
    if (i == cursor_) {
      picture.selected = 1;
      // The chosen picture appears in 1/15 second and the one left behind takes half a second to
      // go. At 60 frames a second that is 0.25 up a frame, four frames in all, against 30 frames
      // down, so both show for a while.
      picture.alpha += 15.0f * dt;
      if (picture.alpha > 1.0f) picture.alpha = 1.0f;
    } else {
      picture.selected = 0;
      picture.alpha -= 2.0f * dt;
      if (picture.alpha < 0.0f) picture.alpha = 0.0f;
    }
  }
}

void PrototypeSelectStep::Choice(float dt, TaskItem*) {
  UpdateChoice(dt);
  DrawChoice();
  GameFlowLinks& links = FlowLinks();
  const tl_int32 slot = FlowActivePadSlot();
  if (links.IsPadOn(slot, FlowPad::kConfirm)) {
    links.PlayMenuSound(100, 2);
    links.RequestFade(0, kFlowOpaqueBlack, 0.5f);
    state_ = 10;
  } else if (links.IsPadOn(slot, FlowPad::kCancel)) {
    // Goes back to StartTitle and not to the pack request, because the pack is still held.
    state_ = 3;
  }
}

void PrototypeSelectStep::FadeOut(float, TaskItem*) {
  // The choice is drawn until the black layer is complete, and the pack is released only after
  // that. UpdateChoice is not called here, so the confirmed cursor can no longer move.
  if (FlowLinks().GetFadeRemaining(0) > 0.0f) {
    DrawChoice();
    return;
  }
  ReleasePack();
  state_ = 11;
}

void PrototypeSelectStep::StartGame(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // UpdateChoice keeps the cursor between 0 and 5, so it is a valid index here.
  const Prototype& row = kPrototypes[cursor_];
  // The old profile is cleared before the row is applied, so clearing cannot undo what the row
  // sets, and the equipment is refreshed after the row.
  links.ClearProfileState();
  links.ResetOnlineDatabasesForCharacter();
  CharaInitParamRef ref;
  // The rows used run from 2020 for the first character to 2025 for the sixth.
  ref.Set(2000 + row.number);
  links.ApplyCharaInitRow(ref.id, ref.row.Get());
  links.RefreshPlayerEquipAssembly();
  links.ClearEventFlagBits();
  if (playing_) DebugLinks().StopMusic();
  playing_ = false;
  links.RequestFade(0, kFlowTransparent, 0.5f);
  if (inGame_) inGame_->SetDebugStart(1);
  // The hook table and its entry are both optional, so each is tested before the call.
  if (const WorldChrFlowHooks* chrs = GetWorldChrFlowHooks(); chrs && chrs->requestStoredSwitches) chrs->requestStoredSwitches();
  InGameStep::SelectMap(inGame_, static_cast<tl_int32>(MapIdFromMapName(kStartMap)));
  if (GameMan* game = GameMan::GetInstance()) {
    game->ResetPlayState();
    // Set after the reset, so the reset cannot overwrite it.
    game->onlineMode = 1;
  }
  state_ = 12;
}

void PrototypeSelectStep::WaitPlay(float, TaskItem*) {
  if (inGame_ && inGame_->GetPlayingWord() != 0) return;
  // Back to the first state, which covers the screen in black again and leads to a new request for
  // the pack released before play. Without an in-game step this happens at once.
  state_ = 0;
}

}  // namespace NS_ZARN
