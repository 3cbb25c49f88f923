// State 13 of the in-world step: one frame of the whole world during play. Each step of
// the frame is a routine of its own, called in the frame's order; a routine whose
// neighbour is absent does nothing and the world runs with what exists.
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/BootDrawStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapShared.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/PrefetchFileStep.h"

namespace NS_ZARN {

namespace {

// Steps the world by one frame through a fixed chain of routines that Update calls one after
// another. What they pass to each other lies in members, above all the flags set by
// ComputeWorldActive: worldActive_, cameraSettled_, inCutscene_, cutsceneCamera_ and
// menuBlocking_. Routines called after it act on this frame's flags, while one moved ahead of it
// would act on the previous frame's. The rest of the game is reached through WorldLinks and
// FlowLinks, and GameMan holds the save state and resume position. Timers and countdowns are
// members too, so they carry over from one Update call to the next.
constexpr tl_float32 kStartFadeOutTime = 0.5f;
constexpr tl_float32 kWhiteOutTime = 1.5f;
constexpr tl_float32 kEventAnimationLock = 0.05f;
constexpr tl_int32 kPromptKind = 11;
constexpr tl_int32 kEffect4613 = 4613;
// Pad bits: first word bit 22 lock-on switch, second word bit 14 start menu and
// cutscene skip.
constexpr tl_int32 kLockOnWord = 0, kLockOnBit = 22;
constexpr tl_int32 kStartWord = 1, kStartBit = 14;
// The cutscene request flag that asks the cutscene step itself to skip.
constexpr tl_int32 kRemoSkipByStep = 2;

constexpr FlowColour kWhiteTransparent = {255, 255, 255, 0};

// A ground's navigation value is safe in 0..999999 and at -2, or, for other values but
// -1, while event flag |value| - 10 is set.
bool IsSafeGround(tl_int32 value) {
  if ((value >= 0 && value <= 999999) || value == -2) return true;
  // Without this exit, -1 would go on to ask for event flag 1 - 10 = -9.
  if (value == -1) return false;
  // Widened to 64 bits before the sign is turned, because negating the lowest 32-bit integer
  // overflows. After the subtraction even that value fits again: 2147483648 - 10 = 2147483638.
  // Ordinary cases: 1000010 asks for flag 1000000, and -15 asks for flag 5.
  const tl_int64 magnitude = value < 0 ? -static_cast<tl_int64>(value) : value;
  return WorldLinks().GetEventFlag(static_cast<tl_int32>(magnitude - 10));
}

}  // namespace

// The order carries data. UpdateCharacters moves the characters before UpdateCamera follows the
// focus character, and UpdateRenderer copies camera_ after that, so the picture shows this frame's
// positions. UpdateBlockChange stores the player's new map id before UpdateSoundArea reads the
// focus character's map id.
void MoveMapStep::Update(float dt, TaskItem*) {
  UpdateSessionTransition();
  UpdateSceneAndWorldBytes();
  UpdateStartFadeIn(dt);
  UpdateScreenCovered();
  ComputeWorldActive();
  UpdateBlockManagers(dt);
  UpdateObjects(dt);
  UpdateActionPromptSwitch();
  UpdateEvents(dt);
  UpdateMapItems();
  UpdateNavigation();
  UpdateCharacters(dt);
  UpdateEffect4613();
  UpdateAi();
  UpdateBullets(dt);
  UpdateLockOnFloor();
  UpdateLockOnToggle();
  UpdateCamera(dt);
  UpdatePhysicsPause();
  UpdateCharacterBlocks(dt);
  PublishOnlineStatus();
  UpdateBlockChange();
  UpdateMenuBlock();
  UpdateDamage(dt);
  UpdateCurrentBlock();
  UpdateFieldAreaCountdown();
  UpdateOutOfBounds(dt);
  UpdateBackgroundReading(dt);
  UpdateRemotePlayers(dt);
  UpdateBlockCharacterLists();
  UpdateHudAndMenuFlags();
  UpdateEventDebug();
  UpdateActionButton(dt);
  UpdateRenderer(dt);
  UpdateEffectsCamera();
  UpdateSoundArea();
  UpdatePointLights();
  UpdateHudModels();
  UpdateWhiteOut();
  UpdateWhiteOutLayerFlags();
  UpdateStatusTags();
  UpdateScriptGarbage(dt);
  UpdateEndOfPlay();
  UpdateSaveTimeout(dt);
  UpdateEntryAutosave();
  UpdateResumePosition();
  UpdateFrameRate();
  UpdateNetworkErrors();
  UpdatePlayTime(dt);
  UpdateGiMapMaker();
  ClearNoWorldUpdate();
}

// 5: camera settled and world active.
void MoveMapStep::ComputeWorldActive() {
  MoveMapLinks& links = WorldLinks();
  // Read before the countdown is lowered, so a value of 3 gives three further unsettled frames:
  // the calls see 3, 2 and 1, and the fourth sees 0 and reports the camera as settled.
  cameraSettled_ = cameraSettle_ < 1;
  if (cameraSettle_ > 0) --cameraSettle_;
  inCutscene_ = links.IsInRemo();
  cutsceneCamera_ = links.IsRemoCameraActive();
  cutsceneWorldRuns_ = links.IsRemoWorldRunning();
  menuBlocking_ = links.IsMenuBlockingPlay();
  worldActive_ = true;
  // From here on conditions can just take worldActive_ away, none gives it back, so their order
  // does not matter for that flag.
  if (finishing_ || returnToTitle_) worldActive_ = false;
  if (inCutscene_ && !cutsceneWorldRuns_) worldActive_ = false;
  // A load or title request stops the world when a menu blocks play at the same time; the request
  // alone does not. The camera counts as unsettled at once, and for three more frames after the
  // condition ends.
  if (links.HasLoadOrTitleRequest() && menuBlocking_) {
    worldActive_ = false;
    cameraSettled_ = false;
    cameraSettle_ = 3;
  }
  if (links.HasMenuPause() && (links.GetMenuStateFlags() & 0x8u) != 0) worldActive_ = false;
  // Rewritten on each frame the cutscene owns the camera, so the countdown cannot run out during
  // the scene and starts from 3 when play gets its camera back. It does not touch worldActive_: a
  // cutscene that lets the world run keeps it running.
  if (inCutscene_ && cutsceneCamera_) {
    cameraSettle_ = 3;
    cameraSettled_ = false;
    links.SetEffectMode(6);
  }
  if (worldActive_ && !finishing_) links.SetGameInputEnabled();
}

// 1: the session's map transition ends once the play and cutscene fades are clear.
void MoveMapStep::UpdateSessionTransition() {
  MoveMapLinks& links = WorldLinks();
  // Both layers must be clear in the same frame; while one still has some alpha, the mark stays as
  // it is.
  if (links.GetFadeAlpha(3) <= 0.0f && links.GetFadeAlpha(2) <= 0.0f) links.SetMapTransitionMark(false);
}

// 2: the frame's scene, the world sound and the file manager's world frame.
void MoveMapStep::UpdateSceneAndWorldBytes() {
  MoveMapLinks& links = WorldLinks();
  if (renderer_) links.SetFrameScene(renderer_);
  links.SetWorldSoundRunning();
  links.SetFileWorldFrame();
}

// 3: the start fade-in.
void MoveMapStep::UpdateStartFadeIn(float dt) {
  // Zero or less means the fade-in is over. Returning here leaves the volumes and layer 2 to other
  // code for the rest of play.
  if (fadeInTimer_ <= 0.0f) return;
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();
  // Time runs only while layer 3 is not fully opaque. Behind a full cutscene fade the timer stands
  // still, so the start fade is not used up unseen.
  if (links.GetFadeAlpha(3) < 1.0f) fadeInTimer_ -= dt;
  if (fadeInTimer_ > 0.0f) {
    // Silence and black are set again on each waiting frame. The frame in which the timer runs out
    // skips this block, restores the master volume and asks for the fade to transparent over 0.5
    // s.
    flow.SetSoundVolumes(0.0f, 0.0f, 0.0f);
    flow.SetFadeLayerColour(2, kFlowOpaqueBlack);
    return;
  }
  flow.SetSoundMasterAndFade(1.0f, 0.0f);
  flow.RequestFade(2, kFlowTransparent, kStartFadeOutTime);
  fadeInTimer_ = 0.0f;
}

// 4: the boot-draw step learns that the cutscene fade covers the screen.
void MoveMapStep::UpdateScreenCovered() {
  if (WorldLinks().GetFadeAlpha(3) >= 1.0f) BootDrawStep::SetScreenCovered();
}

// 6
void MoveMapStep::UpdateBlockManagers(float dt) {
  // Block managers are stepped on inactive frames too; the last argument tells them that the world
  // stands still.
  if (fieldArea_) WorldLinks().UpdateBlockManagers(fieldArea_, dt, !worldActive_);
}

// 7: the world object manager's step, under the master debug switch.
void MoveMapStep::UpdateObjects(float dt) {
  GameMan* game = GameMan::GetInstance();
  if (!game || !game->debugSwitch[10] || !worldActive_) return;
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  links.StepWorldObjects(dt, player ? links.GetCharacterPartMapId(player) : -1);
}

// 8
void MoveMapStep::UpdateActionPromptSwitch() {
  MoveMapLinks& links = WorldLinks();
  if (links.IsPromptSwitchPressed()) links.SwitchActionPrompts();
}

// 9
void MoveMapStep::UpdateEvents(float dt) {
  if (!fieldArea_ || !worldActive_) return;
  MoveMapLinks& links = WorldLinks();
  // Applied ahead of the branch, so a debug warp takes effect whether events are stopped or not.
  links.ApplyDebugWarp();
  if (links.AreEventsStopped()) {
    links.UpdateEventsStopped(dt);
  } else {
    links.UpdateEvents(dt);
  }
}

// 10
void MoveMapStep::UpdateMapItems() { WorldLinks().UpdateMapItems(); }

// 11
void MoveMapStep::UpdateNavigation() { WorldLinks().StepNavigation(); }

// 12: the player's control while the world is active, else characters without it.
void MoveMapStep::UpdateCharacters(float dt) {
  if (worldActive_) {
    UpdatePlayerControl(dt);
    return;
  }
  MoveMapLinks& links = WorldLinks();
  if (returnToTitle_ && renderer_) links.SetDebugFocusFromRenderer(renderer_);
  links.UpdateCharactersIdle(dt, camera_);
}

// A request word of 1 starts a warp: the player is placed, the camera is marked for a reset and
// the countdown is set to 2. On later frames the placement is repeated, and the countdown drops
// only when the player's collision is ready. With collision ready at once, the player is placed on
// three frames in a row; with late collision, placing goes on until two ready frames have passed.
// A new request during the countdown starts it again at 2.
void MoveMapStep::UpdatePlayerControl(float dt) {
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  if (links.GetRequestWord() == 1) {
    warpCameraCountdown_ = 2;
    if (renderer_) links.SetImageFilterMode(renderer_, 4);
    links.SetRequestWord(0);
    PlacePlayer();
    if (camera_) links.MarkCameraReset(camera_);
  } else if (warpCameraCountdown_ > 0) {
    if (links.IsPlayerCollisionReady()) --warpCameraCountdown_;
    links.SetRequestWord(0);
    PlacePlayer();
    if (camera_) links.MarkCameraReset(camera_);
  }
  if (player && links.TakeCameraResetRequest(player) && camera_) links.MarkCameraReset(camera_);
  // Handed over before UpdateCharactersMain, so the controller has this frame's camera state when
  // the characters are stepped.
  if (player) links.SetControllerCameraSettled(player, cameraSettled_);
  links.UpdateCharactersMain(dt, camera_);
  links.UpdateAiTargetObservers();
  if (player) links.RunPlayerInputHook(player);
}

// 13
void MoveMapStep::UpdateEffect4613() {
  MoveMapLinks& links = WorldLinks();
  ChrIns* focus = links.GetFocusCharacter();
  if (focus && links.HasSpecialEffect(focus, kEffect4613)) links.SetEffect4613Present();
}

// 14
void MoveMapStep::UpdateAi() { WorldLinks().UpdateWorldAi(); }

// 15
void MoveMapStep::UpdateBullets(float dt) {
  MoveMapLinks& links = WorldLinks();
  // Bullets stand still in an inactive world, but the camera is passed on in each frame.
  if (worldActive_) links.UpdateBullets(dt);
  links.SetBulletCamera(camera_);
}

// 16: the floor value of the player's map part for the camera and the lock-on.
void MoveMapStep::UpdateLockOnFloor() {
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  links.SetLockOnFloorValue(camera_, player ? links.GetFloorCameraValue(player) : -1);
}

// 17
void MoveMapStep::UpdateLockOnToggle() {
  MoveMapLinks& links = WorldLinks();
  if (!links.IsPadBit(kLockOnWord, kLockOnBit)) return;
  // The alternate state becomes the opposite of the current lock-on. The check for action flag 22
  // has to follow, since it overrides this result with false.
  links.SetLockOnAlternate(!links.IsLockOnActive());
  ChrIns* focus = links.GetFocusCharacter();
  if (focus && links.HasActionFlag22(focus)) links.SetLockOnAlternate(false);
}

// 18
void MoveMapStep::UpdateCamera(float dt) {
  if (!camera_) return;
  MoveMapLinks& links = WorldLinks();
  // The camera is computed first, then applied to the renderer, then used for the HUD records;
  // another order would feed them the previous frame's view. The focus character may be null here.
  links.UpdatePlayerCamera(camera_, dt, links.GetFocusCharacter(), cameraSettled_);
  links.ApplyPlayerCamera(camera_, renderer_);
  links.FeedHudRecords(camera_);
}

// 19
void MoveMapStep::UpdatePhysicsPause() {
  if (!worldActive_) WorldLinks().SetPhysicsWorldPaused();
}

// 20
void MoveMapStep::UpdateCharacterBlocks(float dt) { WorldLinks().UpdateCharacterBlocks(dt); }

// 21
void MoveMapStep::PublishOnlineStatus() {
  MoveMapLinks& links = WorldLinks();
  if (ChrIns* player = links.GetPlayer()) links.PublishOnlineStatus(player, fieldArea_);
}

// 22: a new block saves the game and ends a lone hosted session.
void MoveMapStep::UpdateBlockChange() {
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  if (!player || !fieldArea_) return;
  const tl_int32 blockMapId = links.GetCurrentBlockMapId(fieldArea_);
  // Equal ids mean the block has not changed. The new id is stored right below, before the save
  // and the session work, so one crossing triggers them once and not on each frame spent in the
  // new block.
  if (links.GetCharacterMapId(player) == blockMapId) return;
  links.SetCharacterMapId(player, blockMapId);
  if (GameMan* game = GameMan::GetInstance()) game->SaveRequest(1);
  const tl_int32 session = links.GetSessionState();
  // Sessions in other states are left alone, while the party is told of the block change in either
  // case.
  if (session == movemap::kSessionHost || session == movemap::kSessionTrying) links.BeginLeaveSession();
  links.PartyOnBlockChange();
}

// 23
void MoveMapStep::UpdateMenuBlock() {
  if (fieldArea_) WorldLinks().SetMenuBlockMapId(WorldLinks().GetCurrentBlockMapId(fieldArea_));
}

// 24
void MoveMapStep::UpdateDamage(float dt) {
  MoveMapLinks& links = WorldLinks();
  if (worldActive_) links.UpdateDamage(dt);
  // Outside the test on purpose of order: the release passes follow the damage step and also run
  // on frames where that step is skipped.
  links.RunDamageReleasePasses();
}

// 25
void MoveMapStep::UpdateCurrentBlock() {
  MoveMapLinks& links = WorldLinks();
  ChrIns* focus = links.GetFocusCharacter();
  if (focus && fieldArea_ && !links.IsWorldChrFrozen()) links.UpdateCurrentPart(fieldArea_, focus, renderer_);
}

// 26
void MoveMapStep::UpdateFieldAreaCountdown() { WorldLinks().TickFieldAreaCountdown(); }

// 27: more than 30 s of active frames outside every drawn block kill the character.
void MoveMapStep::UpdateOutOfBounds(float dt) {
  // An inactive frame sets the timer back, so time before a pause or a halted cutscene does not
  // count towards the limit. A missing focus character, in contrast, leaves the timer as it is.
  if (!worldActive_) {
    outOfBoundsTimer_ = 0.0f;
    return;
  }
  MoveMapLinks& links = WorldLinks();
  ChrIns* focus = links.GetFocusCharacter();
  if (!focus) return;
  if (!links.IsDrawGroupCombinationEmpty(focus)) {
    outOfBoundsTimer_ = 0.0f;
    return;
  }
  outOfBoundsTimer_ += dt;
  // The timer is not reset here, so the writes below repeat each frame until the character is back
  // in a drawn block, the world goes inactive or the focus is gone.
  if (outOfBoundsTimer_ > kOutOfBoundsTime) {
    links.SetHp(focus, links.GetHp(focus) + 999999);
    links.SetHp(focus, 0);
  }
}

// 28: the background reading follows the player while one exists; the field's resources
// are updated every frame, so the one-frame requests (forced blocks, extra hits) are
// taken and cleared and the back-read masks keep stepping with or without a player.
void MoveMapStep::UpdateBackgroundReading(float dt) {
  if (!fieldArea_) return;
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  if (player && !links.IsWorldChrFrozen()) links.UpdateBackgroundReading(fieldArea_, player);
  links.UpdateFieldResources(fieldArea_, dt);
}

// 29
void MoveMapStep::UpdateRemotePlayers(float dt) {
  MoveMapLinks& links = WorldLinks();
  // Runs for the host, or for anyone while the session has fewer than two members. A member who is
  // not the host skips it once there are two or more.
  if (worldActive_ && (links.GetSessionState() == movemap::kSessionHost || links.GetSessionMemberCount() < 2)) {
    links.UpdateRemotePlayers(dt);
  }
}

// 30
void MoveMapStep::UpdateBlockCharacterLists() { WorldLinks().PostUpdateBlockCharacters(); }

// 31: the HUD value, the cutscene menu states, the start menu and the cutscene skip.
void MoveMapStep::UpdateHudAndMenuFlags() {
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();
  const bool autoHud = flow.GetMenuState(9) == 4 && links.GetAutoHudByte() != 0;
  tl_int32 hud = 0;
  if (flow.GetMenuState(174) == 0) {
    const tl_uint8 display = links.GetHudDisplayByte();
    // In automatic mode the display byte is passed through, otherwise it is reduced to on or off:
    // a byte of 2 gives 2 with autoHud and 1 without. A non-zero menu state 174 leaves the value
    // at 0.
    hud = autoHud ? display : (display ? 1 : 0);
  }
  // Ordinary play ends in this branch. Below it, state 172 stands for any cutscene or blocking
  // menu, and state 173 for the narrower case of a cutscene camera or a blocking menu.
  if (!inCutscene_ && !menuBlocking_) {
    flow.SetMenuState(172, 0);
    flow.SetMenuState(173, 0);
    flow.SetMenuState(0, hud);
    if (links.IsStartMenuPressed()) flow.SetMenuState(8, 7);
    // A fade that is even partly visible hides the HUD, though state 0 keeps its value.
    if (links.GetCombinedFadeAlpha() > 0.0f) links.SetHideHud();
    return;
  }
  flow.SetMenuState(172, 1);
  if (cutsceneCamera_ || menuBlocking_) {
    flow.SetMenuState(173, 1);
    const bool keepHud = flow.GetMenuState(174) == 0 && autoHud;
    flow.SetMenuState(0, keepHud ? hud : 0);
    links.CloseMenusForMode(1);
  } else {
    flow.SetMenuState(173, 0);
    flow.SetMenuState(0, hud);
  }
  links.SetHideHud();
  tl_int32 remoId = -1, remoFlags = 0;
  // The request is read last, after the cutscene camera and the button were checked. Flags of 3
  // contain bit 2, so the skip is left to the cutscene step; flags of 1 do not, and the cutscene
  // is aborted here if MaySkipCutscene agrees.
  if (cutsceneCamera_ && links.IsPadBit(kStartWord, kStartBit) && links.GetRemoRequest(&remoId, &remoFlags)) {
    if ((remoFlags & kRemoSkipByStep) != 0) {
      links.SetRemoSkipRequested();
    } else if (PrefetchFileStep::MaySkipCutscene(remoId)) {
      links.AbortRemo();
    }
  }
}

// 32
void MoveMapStep::UpdateEventDebug() { WorldLinks().UpdateEventDebug(); }

// 33: the action-button prompt.
void MoveMapStep::UpdateActionButton(float dt) {
  MoveMapLinks& links = WorldLinks();
  actionLockTimer_ -= dt;
  // The clamp to exactly zero matters, because the prompt is allowed further down by comparing
  // with 0.0f.
  if (actionLockTimer_ < 0.0f) actionLockTimer_ = 0.0f;
  bool shown = false;
  tl_int32 value = -1;
  tl_int32 talkId = -1;
  // In this menu state the button is requested without an entity. A shown prompt then has the
  // value -1, and talkId stays -1, so the talk button is off.
  if (FlowLinks().GetMenuState(9) == 4) {
    if (links.RequestActionButton(kPromptKind, -1, true, 2, 1, 0)) {
      shown = true;
      links.ShowActionPrompt(-1);
    }
  } else {
    ChrIns* player = links.GetPlayer();
    const bool forbidden = (player && links.IsPromptForbidden(player)) || links.GetMenuStateFlags() != 0;
    if (!forbidden) {
      // Set anew on each frame of an event animation, so the prompt stays disallowed until 0.05 s
      // after its last frame, about three frames at 60 per second.
      if (player && links.IsPlayingEventAnimation(player)) actionLockTimer_ = kEventAnimationLock;
      const bool allowed = actionLockTimer_ == 0.0f && (!player || links.IsActionIdle(player));
      // The first of the two candidates whose request is accepted wins and ends the loop. A
      // candidate is still requested while the prompt is disallowed; the allowed argument carries
      // that.
      for (tl_int32 i = 0; i < 2 && !shown; ++i) {
        tl_int32 entity = -1, candidateValue = 0;
        if (!links.GetActionCandidate(i, &entity, &candidateValue) || entity < 0) continue;
        if (links.RequestActionButton(kPromptKind, entity, allowed, 0, 0, 0)) {
          shown = true;
          value = candidateValue;
          talkId = entity;
          links.ShowActionPrompt(value);
        }
      }
    }
  }
  // Called on each frame, also with nothing to show, so a prompt from the previous frame is
  // withdrawn.
  links.SetTalkPrompt(shown, shown ? value : -1);
  links.SetTalkButton(talkId != -1, talkId);
}

// 34
void MoveMapStep::UpdateRenderer(float dt) {
  if (!renderer_) return;
  MoveMapLinks& links = WorldLinks();
  // Cameras, damage indicator, lighting, height and the world-drawn flag are all set before
  // UpdateRenderer, which would otherwise work with the previous frame's values.
  links.CopyCamerasToRenderer(renderer_, camera_);
  links.UpdateDamageDirIndicator(renderer_, camera_, dt);
  ChrIns* focus = links.GetFocusCharacter();
  if (focus) links.SetMapPartLighting(renderer_, focus);
  links.SetRendererHeight(renderer_, focus ? links.GetPartHeight(focus) : 0.0f);
  links.SetRendererWorldDrawn(renderer_, !(inCutscene_ && cutsceneCamera_));
  links.UpdateRenderer(renderer_, dt);
}

// 35
void MoveMapStep::UpdateEffectsCamera() {
  if (renderer_) WorldLinks().SetEffectsCamera(renderer_);
}

// 36: the sound owner's area and the listener.
void MoveMapStep::UpdateSoundArea() {
  MoveMapLinks& links = WorldLinks();
  tl_int32 area = -1, mapId = -1;
  if (inCutscene_ && cutsceneCamera_) {
    tl_int32 cutArea = -1, cutMapId = -1;
    // If the cut has no location, both values stay -1, which gives area -1 and sound area 255.
    if (links.GetRemoCutLocation(&cutArea, &cutMapId)) {
      area = cutArea;
      mapId = cutMapId;
    }
  } else if (ChrIns* focus = links.GetFocusCharacter()) {
    mapId = links.GetCharacterPartMapId(focus);
    // The area comes from the character's own map id, but the number passed to SetSoundArea comes
    // from the id of the map part, so the two can differ.
    area = movemap::AreaNumberOf(links.GetCharacterMapId(focus));
  }
  if (area != links.GetSoundAreaByte()) links.SetSoundAreaByte(area);
  // 255 stands for no area: it is used when there is no map id and when the area number is 99.
  const tl_int32 number = (mapId == -1 || movemap::AreaNumberOf(mapId) == 99) ? 255 : movemap::AreaNumberOf(mapId);
  links.SetSoundArea(number);
  if (renderer_) links.SetSoundListener(renderer_);
}

// 37
void MoveMapStep::UpdatePointLights() {
  if (renderer_) WorldLinks().PushPointLightCommand(renderer_, cutsceneCamera_ ? -2 : -1);
}

// 38
void MoveMapStep::UpdateHudModels() {
  if (renderer_) WorldLinks().UpdateHudModels(renderer_);
}

// 39
void MoveMapStep::UpdateWhiteOut() {
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  // Layers whose target already has full red are left alone. The colour requested here has red
  // 255, so the fade is not restarted on each frame the bit stays set.
  if (player && links.HasWhiteOutBit(player) && links.GetFadeTargetRed(6) < 1.0f) {
    FlowLinks().RequestFade(6, kWhiteTransparent, kWhiteOutTime);
  }
}

// 40
void MoveMapStep::UpdateWhiteOutLayerFlags() { WorldLinks().SetFadeLayerFlags(6, cutsceneCamera_, cutsceneCamera_); }

// 41
void MoveMapStep::UpdateStatusTags() { RefreshPlayerStatusTags(); }

// 42
void MoveMapStep::UpdateScriptGarbage(float dt) {
  MoveMapLinks& links = WorldLinks();
  links.TickScriptGarbage(0, dt);
  links.TickScriptGarbage(1, dt);
}

// 43
void MoveMapStep::UpdateEndOfPlay() {
  PollSaveLoad();
  ServiceSaveRequests();
  CheckEndOfPlay();
}

// 44: a job pending for more than 210 s is dropped; its save ticket ends with it.
void MoveMapStep::UpdateSaveTimeout(float dt) {
  GameMan* game = GameMan::GetInstance();
  if (!game || game->saveLoadState == 0) return;
  saveTimer_ += dt;
  if (saveTimer_ <= kSaveTimeout) return;
  saveTimer_ = 0.0f;
  game->saveLoadState = 0;
  game->EndSaveTicket();
}

// 45: the entry autosave on the fourth update frame.
void MoveMapStep::UpdateEntryAutosave() {
  if (autosaveCountdown_ <= 0) return;
  // The body below runs in the one frame that brings the countdown to 0; afterwards the test above
  // returns. If a condition fails in that frame, the autosave is dropped and not tried again.
  if (--autosaveCountdown_ != 0) return;
  GameMan* game = GameMan::GetInstance();
  GameFlowLinks& flow = FlowLinks();
  if (!game || !WorldLinks().HasGameData() || flow.GetMenuState(20) != 0 || game->tutorial) return;
  flow.SetMenuState(138, 1);
  game->SaveRequest(1);
}

// 46: the pending and resume positions from grounded, safe frames.
void MoveMapStep::UpdateResumePosition() {
  GameMan* game = GameMan::GetInstance();
  if (!game || finishing_ || returnToTitle_ || inCutscene_ || game->oneShotFlag) return;
  MoveMapLinks& links = WorldLinks();
  ChrIns* player = links.GetPlayer();
  if (!player || !links.IsGrounded(player)) return;
  const Vec4 position = links.GetPosition(player);
  // The pending position needs just ground contact. The resume position is stricter and also asks
  // for a living player on safe ground.
  game->SetPending(position);
  if (links.GetHp(player) <= 0 || !IsSafeGround(links.GetGroundValue(player))) return;
  safeRing_.Push(position);
  if (safeRing_.count < 2) return;
  // The oldest stored position is used, so the resume point lags behind the player: after safe
  // positions A and B it is A. The orientation is the current one.
  game->SetResume(safeRing_.Oldest(), links.GetOrientation(player));
  const tl_int32 partMapId = links.GetCharacterPartMapId(player);
  // The part's map id comes first, then the field's current map, and -1 if neither is there.
  game->resumeMapUid = partMapId != -1 ? partMapId : (fieldArea_ ? links.GetCurrentMapId(fieldArea_) : -1);
}

// 47
void MoveMapStep::UpdateFrameRate() {
  UpdateFrameRateWatch(inCutscene_, menuBlocking_);
  // Read after the watch has been updated, so the average includes this frame.
  fpsValue_ = fpsWatch_.GetAverage();
}

// 48
void MoveMapStep::UpdateNetworkErrors() { CheckNetworkErrors(inCutscene_, menuBlocking_); }

// 49
void MoveMapStep::UpdatePlayTime(float dt) { WorldLinks().AddPlayTime(dt); }

// 50
void MoveMapStep::UpdateGiMapMaker() { WorldLinks().UpdateGiMapMaker(); }

// 51
void MoveMapStep::ClearNoWorldUpdate() { WorldLinks().SetFileNoWorldUpdate(false); }

}  // namespace NS_ZARN
