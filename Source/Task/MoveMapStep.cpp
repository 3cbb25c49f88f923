/*
 * Takes one map visit through loading, spawning the player and teardown, as a table of state
 * functions that move on by writing state_ and wait by returning without writing it. The
 * constructor settles guest or own world in the game manager, and the spawn reads that to choose a
 * start position. The position reaches PlacePlayer through lastStartPos and lastStartDir, and the
 * placement is repeated until the field area's resources are done. A null field area counts as
 * loaded, so the sequence still reaches play. Shutdown ends the step once both child tasks are
 * gone; the destructor then releases the camera, menus and field area.
 */
#include "Source/Task/MoveMapStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapShared.h"
#include "Source/Task/PrefetchFileStep.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(MoveMapStep);

namespace {

constexpr tl_int32 kWorldStepLine = 3;
constexpr tl_int32 kCutsceneKey = 3;
constexpr tl_int32 kNetTestKey = 6;
constexpr tl_int32 kFirstWarpFlag = 8140;
constexpr tl_int32 kLastWarpFlag = 8146;
// Added to the flag number to give the entity id: flag 8140 gives 1218140, flag 8146 gives
// 1218146.
constexpr tl_int32 kWarpEntityBase = 1210000;
constexpr tl_int32 kWarpStartMapId = 0x0C010000;
// The sweep that wakes the objects the player starts on.
constexpr tl_float32 kObjectSweepRadius = 0.5f;
constexpr tl_float32 kObjectSweepRaise = 1.6f;
constexpr tl_float32 kObjectSweepDrop = -1.3f;
constexpr tl_uint32 kObjectSweepFilter = 40;

// Stays in force when no start point can be looked up, because PlaceAtDefaultStart leaves the
// caller's position alone without a field area.
const Vec4 kDefaultStartPos = {5.0f, 3.0f, -20.0f, 1.0f};
const Vec4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};

// Exact comparison on all four components, so (0, 0, 0, 1) does not count as zero.
bool IsZero(const Vec4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 0.0f; }

}  // namespace

bool MoveMapStep::ignoreNetErrorsAsClient = false;

// The index is the state number that the functions write to state_, so a new or moved entry means
// renumbering those literals as well as kUpdateState and kShutdownState.
const MoveMapStep::StateFunction MoveMapStep::kStates[kStateCount] = {
    &MoveMapStep::BeginLoad,          &MoveMapStep::CreateArea,   &MoveMapStep::HandOverArea,
    &MoveMapStep::WaitBlocks,         &MoveMapStep::UnlinkLoad,   &MoveMapStep::WaitLoad,
    &MoveMapStep::WaitSessionLeave,   &MoveMapStep::Spawn,        &MoveMapStep::StartMapSteps,
    &MoveMapStep::PlaceUntilResident, &MoveMapStep::SwitchNearbyObjects, &MoveMapStep::SettlePlayer,
    &MoveMapStep::PlayStart,          &MoveMapStep::Update,       &MoveMapStep::Shutdown,
};

// ---- the safe-position ring

SafePositionRing::SafePositionRing() {
  for (Vec4& entry : entries) entry = {0.0f, 0.0f, 0.0f, 1.0f};
}

// Starting from newest = -1, the first push lands in slot 0; the sixth returns to slot 0 and
// overwrites the oldest entry while count stays at 5.
void SafePositionRing::Push(const Vec4& position) {
  if (count < kSize) ++count;
  newest = (newest + 1) % kSize;
  entries[newest] = position;
}

// The extra + kSize is needed because % keeps the sign of a negative number: newest 1 and count 5
// give -3, then 2, the slot after the newest. An empty ring gives index 0, which still holds the
// origin set by the constructor.
const Vec4& SafePositionRing::Oldest() const { return entries[((newest - count + 1) % kSize + kSize) % kSize]; }

// ---- construction and destruction

MoveMapStep::MoveMapStep(WorldRes* world, AreaInfoOwner* mapRecord, GameRend* renderer)
    : Step(kStates, kStateCount), world_(world), mapRecord_(mapRecord), renderer_(renderer) {
  MoveMapLinks& links = WorldLinks();
  ignoreNetErrorsAsClient = false;
  links.CreateMenuManagerSingletons();
  links.ResetPlaceNameWords();
  GameMan* game = GameMan::GetInstance();
  if (game) game->discardWorldStates = 0;
  // A camera that cannot be made is never used: the visit ends at its first frame.
  if (!links.CreatePlayerCamera(&camera_)) {
    // Null keeps the setup below and the destructor off a camera that was not made; BeginLoad
    // reads the flag.
    camera_ = nullptr;
    cameraFailed_ = true;
  }
  if (camera_) {
    links.ApplyCameraSetting(camera_);
    links.SetLockOnCamera(camera_);
  }
  links.SetMapTransitionMark(true);
  const bool guest = FlowLinks().GetSessionVisitPhase() == movemap::kGuestVisitPhase;
  if (game) {
    if (guest) {
      game->inOwnWorld = 0;
      if (links.HasGameData()) links.SetGuestRecord(true, game->summonByte);
      links.UseHostFlagStore(true);
      // Swaps the visit word for the length of the visit. With an own word of 5 and a visit value
      // of 9, 5 goes to saveValue and 9 becomes the word; the next step built for the own world
      // puts 5 back. Clearing visitValueSet stops a second guest map from saving the 9 as the own
      // word.
      if (game->visitValueSet) {
        game->saveValueSet = 1;
        game->saveValue = links.GetVisitWord();
        game->visitValueSet = 0;
        links.SetVisitWord(game->visitValue);
      }
    } else {
      game->inOwnWorld = 1;
      game->summonByte = 0;
      if (links.HasGameData()) links.SetGuestRecord(false, 0);
      links.UseHostFlagStore(false);
      if (game->saveValueSet) {
        game->saveValueSet = 0;
        links.SetVisitWord(game->saveValue);
      }
      // Drops an unused visit value, so that a later visit does not pick it up.
      game->visitValueSet = 0;
    }
  }
  links.CreateDamageDirIndicator();
  BuildDebugPage();
}

MoveMapStep::~MoveMapStep() {
  MoveMapLinks& links = WorldLinks();
  // The page's items were given the addresses of this step's members, so they must go before the
  // step does.
  DbgMenuRemoveOwned(debugNode_);
  links.DestroyDamageDirIndicator();
  if (camera_) {
    // The lock-on side is detached first, so it is not left with a pointer to a destroyed camera.
    links.SetLockOnCamera(nullptr);
    links.DestroyPlayerCamera(camera_);
    camera_ = nullptr;
  }
  links.DestroyMenuManagerSingletons();
  links.SetMapTransitionMark(false);
  if (fieldArea_) links.DestroyFieldArea(fieldArea_);
  fieldArea_ = nullptr;
  fpsWatch_.Clear();
  // Both pointers are already null after a completed Shutdown; these calls matter when the step is
  // destroyed earlier.
  ReleaseTask(netTestTask_);
  ReleaseTask(cutsceneTask_);
}

void MoveMapStep::BuildDebugPage() {
  TaskManImp* manager = TaskManImp::GetInstance();
  DbgMenuStaticLabelNode* parent = manager ? manager->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode_ = DbgMenuAddOwned(parent, NewDbgMenuStaticLabelNode(u"Move Map Step"));
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweakerBool4(u"強制LAN切断:%s", &forcedLanCut, 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweakerBool4(u"強制サインイン状態変更:%s", &forcedSignInChange, 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweakerBool4(u"強制パーティチャット:%s", &forcedPartyChatError, 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweakerBool4(u"強制IOエラー:%s", &forcedIoError, 1));
  DbgMenuAddOwned(debugNode_,
                  NewDbgMenuTweakerBool4(u"クライアント時にネットエラーを無視するか:%s", &ignoreNetErrorsAsClient, 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuValLabel<float>(u"ＦＰＳ切断監視：%f[frame/sec]", &fpsValue_));
}

void MoveMapStep::Execute(float dt, TaskItem* item) {
  Step<MoveMapStep>::Execute(dt, item);
  WorldLinks().MarkRichPresencePlaying();
}

// ---- warp-start flags

tl_int32 MoveMapStep::TakeWarpStartEntity(bool consume) {
  MoveMapLinks& links = WorldLinks();
  tl_int32 entity = -1;
  // Runs through without a break so that consume reaches each set flag. With 8141 and 8144 set the
  // result is 1218144, and both are cleared.
  for (tl_int32 flag = kFirstWarpFlag; flag <= kLastWarpFlag; ++flag) {
    if (!links.GetEventFlag(flag)) continue;
    entity = kWarpEntityBase + flag;
    if (consume) links.SetEventFlag(flag, false);
  }
  return entity;
}

tl_int32 MoveMapStep::GetWarpStartMapId(tl_int32 value) {
  // Looks without consuming: the flags must survive until ChooseStartPosition takes them to find
  // the entity.
  if (TakeWarpStartEntity(false) >= 0) return kWarpStartMapId;
  GameMan* game = GameMan::GetInstance();
  if (game && game->startAtReturnPoint) {
    const tl_int32 e = game->returnPointOverrideId != -1 ? game->returnPointOverrideId : game->returnPointEntityId;
    // The entity id's leading digits name the map: 1812345 gives area 18 and block 1, so 0x1201
    // shifted to 0x12010000. If both ids are -1 the result is 0, an area number that
    // PlaceAtDefaultStart replaces.
    return static_cast<tl_int32>(static_cast<tl_uint32>(((e / 100000 % 100) << 8) | (e / 10000 % 10)) << 16);
  }
  return value;
}

// ---- states 0 to 12

void MoveMapStep::BeginLoad(float, TaskItem*) {
  // A camera that could not be made ends the visit before anything is loaded.
  if (cameraFailed_) {
    state_ = kShutdownState;
    // Shutdown returns while its incremented counter is at most 1, so the count has to start from
    // 0.
    stateCounter_ = 0;
    return;
  }
  WorldLinks().SetSessionInPlay(false);
  GameFlowLinks& flow = FlowLinks();
  flow.SetSoundVolumes(0.0f, 0.0f, 0.0f);
  flow.SetFadeLayerColour(2, kFlowOpaqueBlack);
  flow.SetFadeLayerColour(5, kFlowTransparent);
  state_ = 1;
  changed_ = 1;
}

void MoveMapStep::CreateArea(float, TaskItem*) {
  // Returning with state_ unchanged makes the step try again on its next run.
  if (!PrefetchFileStep::IsResidentCacheComplete()) return;
  MoveMapLinks& links = WorldLinks();
  loadLinked_ = false;
  const tl_int32 blockIndex = links.FindBlockIndexByMapId(world_, startMapId_);
  fieldArea_ = links.CreateFieldArea(world_, mapRecord_, renderer_, blockIndex, camera_);
  if (fieldArea_) {
    links.RequestFieldResources(fieldArea_);
    loadLinked_ = true;
  }
  links.ResetAreaChangeRecord();
  state_ = 2;
  changed_ = 1;
}

void MoveMapStep::HandOverArea(float, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  if (loadLinked_ && fieldArea_ && links.IsFieldAreaLoading(fieldArea_)) return;
  links.ReleaseMapItemLists();
  loadLinked_ = false;
  // If the hand-over does not succeed, a further stage is requested and marked as outstanding;
  // WaitLoad later waits for the field area to stop loading.
  if (fieldArea_ && !links.HandAreaDataToWorld(fieldArea_)) {
    links.RequestNextStage(fieldArea_);
    loadLinked_ = true;
  }
  state_ = 3;
  changed_ = 1;
}

void MoveMapStep::WaitBlocks(float dt, TaskItem*) {
  if (fieldArea_ && !WorldLinks().AreBlockResourcesReady(fieldArea_, dt)) return;
  state_ = 4;
  changed_ = 1;
}

void MoveMapStep::UnlinkLoad(float, TaskItem*) {
  loadLinked_ = false;
  state_ = 5;
  changed_ = 1;
}

void MoveMapStep::WaitLoad(float, TaskItem*) {
  if (fieldArea_ && WorldLinks().IsFieldAreaLoading(fieldArea_)) return;
  state_ = 6;
  changed_ = 1;
}

void MoveMapStep::WaitSessionLeave(float, TaskItem*) {
  // The old session must finish leaving before the spawn, which looks at the session state and may
  // begin a leave itself.
  if (WorldLinks().GetSessionState() == movemap::kSessionLeaving) return;
  state_ = 7;
  changed_ = 1;
}

void MoveMapStep::Spawn(float, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  if (FlowLinks().GetSessionVisitPhase() == movemap::kGuestVisitPhase) {
    // Phase 3 with a client session is an end trigger in CheckEndOfPlay, so the arrival has to
    // move the phase on before play starts. From here inOwnWorld tells whether this is a visit.
    links.SetSessionVisitPhase(4);
    links.NotifyArrival();
  }
  SpawnPlayer();
  if (ChrIns* player = links.GetPlayer()) {
    links.MarkPlayerEntered(player);
    links.RegisterLocalPlayer(player);
  }
  state_ = 8;
  changed_ = 1;
}

void MoveMapStep::SpawnPlayer() {
  MoveMapLinks& links = WorldLinks();
  if (links.HasGameData()) links.ApplyPendingChrType();
  ChrIns* player = links.CreatePlayer();
  // Must come before PlacePlayer, which reads the stored result, and before the map id is given to
  // the character, since the choice can replace startMapId_.
  ChooseStartPosition();
  PlacePlayer();
  if (player) {
    links.SetCharacterMapId(player, startMapId_);
    links.CreatePlayerDrawEntities(player, renderer_);
  }
  const tl_int32 session = links.GetSessionState();
  // A host or client session with fewer than two members is left, unless the transition mark set
  // by the constructor is still up.
  if ((session == movemap::kSessionHost || session == movemap::kSessionClient) && links.GetSessionMemberCount() < 2 &&
      !links.IsMapTransitionMarked()) {
    links.BeginLeaveSession();
  }
}

void MoveMapStep::PlaceAtDefaultStart(bool keepAreaZero, Vec4* pos, Vec4* dir) {
  // Map id 0x00010000 has area number 0 and becomes 0x12010000; an unset id of -1 has area number
  // 255 and is kept.
  if (!keepAreaZero && movemap::AreaNumberOf(startMapId_) == 0) startMapId_ = kDefaultStartMapId;
  if (fieldArea_) WorldLinks().PlaceAtStartPoint(fieldArea_, startMapId_, startPoint_, pos, dir);
}

void MoveMapStep::PlaceAtEntity(tl_int32 entity, Vec4* pos, Vec4* dir) {
  if (!fieldArea_ || !WorldLinks().FindMapPoint(fieldArea_, entity, pos, dir)) PlaceAtDefaultStart(false, pos, dir);
}

void MoveMapStep::ChooseStartPosition() {
  MoveMapLinks& links = WorldLinks();
  GameMan* game = GameMan::GetInstance();
  // The start kinds are tried in a fixed order: guest position, warp flag, return point, kept
  // position, resume position, default start. The first that applies wins, so a guest leaves the
  // warp flags untouched.
  Vec4 pos = kDefaultStartPos;
  Vec4 dir = kZero;
  if (!game) {
    PlaceAtDefaultStart(false, &pos, &dir);
    return;
  }
  tl_int32 warpEntity = -1;
  if (!game->inOwnWorld) {
    pos = game->visitStartPos;
    dir = game->visitStartDir;
    links.SetPlaceNameSuppression();
  } else if ((warpEntity = TakeWarpStartEntity(true)) >= 0) {
    game->returnPointOverrideId = -1;
    PlaceAtEntity(warpEntity, &pos, &dir);
    // The resume request is used up although its position is not taken; left set, it could send a
    // later start to that old position.
    if (game->applyResume) {
      game->applyResume = 0;
      links.SetPlaceNameSuppression();
    }
  } else if (game->startAtReturnPoint) {
    // Read before the next line clears the override, which holds for one start.
    const tl_int32 e = game->returnPointOverrideId != -1 ? game->returnPointOverrideId : game->returnPointEntityId;
    game->returnPointOverrideId = -1;
    PlaceAtEntity(e, &pos, &dir);
    if (game->applyResume) {
      game->applyResume = 0;
      links.SetPlaceNameSuppression();
    }
  } else if (game->startAtKeptPos) {
    pos = game->keptPos;
    dir = game->keptDir;
    links.SetPlaceNameSuppression();
    game->applyResume = 0;
  } else if (game->applyResume) {
    pos = game->resumePos;
    dir = game->resumeDir;
    game->applyResume = 0;
    links.SetPlaceNameSuppression();
    // The ending in CheckEndOfPlay stores an all-zero position and direction, which lead here to
    // the map's start point. The start map id is kept even with area number 0.
    if (IsZero(pos) && IsZero(dir)) PlaceAtDefaultStart(true, &pos, &dir);
  } else {
    PlaceAtDefaultStart(false, &pos, &dir);
  }
  // PlacePlayer reads these, both in the spawn and again on each run of PlaceUntilResident.
  game->lastStartPos = pos;
  game->lastStartDir = dir;
  game->ClearStartKinds();
}

void MoveMapStep::PlacePlayer() {
  MoveMapLinks& links = WorldLinks();
  GameMan* game = GameMan::GetInstance();
  const Vec4 pos = game ? game->lastStartPos : kDefaultStartPos;
  const Vec4 dir = game ? game->lastStartDir : kZero;
  if (ChrIns* player = links.GetPlayer()) links.PlaceCharacter(player, pos, dir);
  // The field area gets its block even when there is no player.
  if (fieldArea_) links.SetPlayerBlock(fieldArea_, startMapId_, pos);
}

void MoveMapStep::StartMapSteps(float, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  // The null checks keep a running child from being started twice; Shutdown later waits for both.
  if (!netTestTask_) netTestTask_ = StartTask(links.CreateTestNetStep(renderer_), kWorldStepLine, kNetTestKey);
  if (!cutsceneTask_) {
    cutsceneTask_ = StartTask(links.CreateRemoManStep(renderer_, fieldArea_, world_), kWorldStepLine, kCutsceneKey);
  }
  GameMan* game = GameMan::GetInstance();
  if (fieldArea_) {
    if (links.HasEventScript(fieldArea_)) {
      // Debug switch 1 or 10 holds the map events back, but the script is released either way.
      if (!game || (!game->GetDebugSwitch(1) && !game->GetDebugSwitch(10))) links.StartMapEvents(fieldArea_);
      links.ReleaseEventScript(fieldArea_);
    }
    links.ReleaseSecondCapsule(fieldArea_);
  }
  links.RestoreCharacterStates(!game || game->inOwnWorld);
  if (links.GetSessionState() == movemap::kSessionClient) links.SendClientArrival();
  state_ = 9;
  changed_ = 1;
}

bool MoveMapStep::UpdateAreaResources(float dt) {
  // Reporting done keeps the waiting states from stalling when there is no field area.
  if (!fieldArea_) return true;
  MoveMapLinks& links = WorldLinks();
  const bool done = links.UpdateFieldResources(fieldArea_, dt);
  links.UpdateBlockManagers(fieldArea_, dt, false);
  return done;
}

void MoveMapStep::PlaceUntilResident(float dt, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  if (ChrIns* player = links.GetPlayer()) {
    // Puts the player back at the start on each run, so it holds its place until the resources are
    // done. The camera is reset along with it.
    PlacePlayer();
    if (camera_) {
      links.MarkCameraReset(camera_);
      links.UpdatePlayerCamera(camera_, dt, player, false);
    }
  }
  if (UpdateAreaResources(dt)) state_ = 10;
}

void MoveMapStep::SwitchNearbyObjects(float dt, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  if (ChrIns* player = links.GetPlayer()) {
    Vec4 from = links.GetPosition(player);
    from.y += kObjectSweepRaise;
    // A displacement, not a unit vector: for a player at height 10 the sweep goes from 11.6 to
    // 10.3.
    const Vec4 direction = {0.0f, kObjectSweepDrop, 0.0f, 0.0f};
    links.SwitchObjectsAround(from, direction, kObjectSweepRadius, kObjectSweepFilter);
  }
  // The result is not needed here, because SettlePlayer waits for it before the player's first
  // step.
  UpdateAreaResources(dt);
  state_ = 11;
}

void MoveMapStep::SettlePlayer(float dt, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  if (!UpdateAreaResources(dt)) return;
  if (ChrIns* player = links.GetPlayer()) {
    links.StepPlayer(player, dt);
    if (fieldArea_) links.FocusPartUnderPlayer(fieldArea_, player);
  }
  state_ = 12;
  changed_ = 1;
}

bool MoveMapStep::IsPlayerReady(ChrIns* player) const { return WorldLinks().IsModelReady(player); }

void MoveMapStep::PlayStart(float dt, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();
  // Resources and player are advanced on each run, even while not ready. Without a player, the
  // resources alone decide.
  bool ready = UpdateAreaResources(dt);
  if (ChrIns* player = links.GetPlayer()) {
    links.StepPlayer(player, dt);
    ready = ready && IsPlayerReady(player);
  }
  links.NotifyPlayStart();
  if (!ready) {
    // Set again on each waiting run, so the fade-in has its full time when play begins.
    fadeInTimer_ = kFadeInTime;
    return;
  }
  if (links.HasGameData()) links.ConsumeGuestGoods();
  if (GameMan* game = GameMan::GetInstance()) game->RebaseTimeTally(links.GetLocalMilliseconds());
  flow.SetFadeLayerColour(2, kFlowOpaqueBlack);
  flow.SetFadeLayerColour(5, kFlowTransparent);
  links.CloseLoadingScreenState();
  if (links.HasEventMan() && links.HasEventProxy()) links.CallEventFunction("InGameStart");
  links.ActivateCharacters();
  if (links.GetSessionMemberCount() > 0) links.SendGameDataSummary();
  state_ = kUpdateState;
  cameraSettle_ = 3;
  links.OnPlayStart();
  links.GiMapMakerSetArea(fieldArea_);
  fadeInTimer_ = kFadeInTime;
}

// ---- state 14

void MoveMapStep::Shutdown(float dt, TaskItem*) {
  MoveMapLinks& links = WorldLinks();
  links.SetFileNoWorldUpdate(true);
  // The first run stops here, so teardown starts one run later.
  if (++stateCounter_ <= 1) return;
  FlowLinks().SetFadeLayerColour(6, kFlowTransparent);
  links.SetFadeLayerFlags(6, false, false);
  if (IsTaskDone(netTestTask_)) ReleaseTask(netTestTask_);
  if (IsTaskDone(cutsceneTask_)) ReleaseTask(cutsceneTask_);
  // The lines above repeat until both children are done; what follows runs once, because it ends
  // by setting state_ to -1.
  if (netTestTask_ || cutsceneTask_) return;
  links.ReleaseMapItemLists();
  links.ResetShopCloseWords();
  links.ClearActionIdPairs();
  GameMan* game = GameMan::GetInstance();
  ChrIns* player = links.GetPlayer();
  // Phase 3 at this point means the player is about to enter another world, so the place to come
  // back to is stored for ChooseStartPosition. Without replay points startAtKeptPos is left as it
  // was.
  if (game && (FlowLinks().GetSessionVisitPhase() == movemap::kGuestVisitPhase || game->startAtTutorialSummonedPos)) {
    Vec4 pos, dir;
    if (player && links.GetReplayKeptPoints(player, &pos, &dir)) {
      game->keptPos = {pos.x, pos.y, pos.z, 1.0f};
      game->keptDir = {dir.x, dir.y, dir.z, 1.0f};
      game->keptMapUid = links.GetCharacterMapId(player);
      game->startAtKeptPos = 1;
    }
    game->startAtTutorialSummonedPos = 0;
  }
  links.TickScriptGarbage(0, dt);
  links.TickScriptGarbage(1, dt);
  // Back to the own-world default; the next step's constructor decides again from the visit phase.
  if (game) game->inOwnWorld = 1;
  links.PartyResetForMap();
  returnToTitle_ = 0;
  if (game) {
    game->hasResume = 0;
    game->hasPending = 0;
  }
  if (player) links.PartyPlayerDeparts(player);
  links.PartyResetForNextMap();
  links.EndSessionMap();
  state_ = -1;
  links.GiMapMakerReleaseArea();
}

}  // namespace NS_ZARN
