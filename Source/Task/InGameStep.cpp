/*
 * Hosts a game session: it runs the menus, waits for a map to be chosen, builds the world, runs
 * the visit and tears it down again. States 0 to 2 bring up the menus and wait; SelectMap sets
 * playing_ to 1, which sends Host through 4 to 8 and back to 0. The common menu and the stay step
 * live across visits, while the title menu, the in-game menu and the world do not. endFlag_ is
 * read only in states 1 and 2, so an end requested during a visit takes effect after the teardown.
 */
#include "Source/Task/InGameStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Map/MapName.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStayStep.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleMenuStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(InGameStep);

namespace {

constexpr tl_int32 kFlowGameLine = 3;
constexpr tl_int32 kInWorldKey = 4;
constexpr tl_int32 kInGameMenuKey = 7;
constexpr tl_int32 kTitleMenuKey = 8;
constexpr tl_int32 kCommonMenuKey = 9;


// The cast is unchecked: T must be the class that was started into that item. A null item gives
// null.
template <class T>
T* StepOf(TaskItem* item) {
  return item ? static_cast<T*>(item->GetTask()) : nullptr;
}

// A held menu item whose step is missing counts as ready.
bool IsTitleMenuReady(TaskItem* item) {
  TitleMenuStep* step = StepOf<TitleMenuStep>(item);
  return !step || step->IsReady();
}

bool IsCommonMenuReady(TaskItem* item) {
  CommonMenuStep* step = StepOf<CommonMenuStep>(item);
  return !step || step->IsReady();
}

void FinishTitleMenu(TaskItem* item) {
  if (TitleMenuStep* step = StepOf<TitleMenuStep>(item)) step->RequestFinish();
}

void FinishInGameMenu(TaskItem* item) {
  if (item) FlowLinks().FinishInGameMenuStep(item->GetTask());
}

}  // namespace

// Shared by all instances: only one in-game step may own the menus at a time, and the one that
// claimed them clears this when destroyed.
tl_uint8 InGameStep::menusExist_ = 0;

// The index is the value of state_; a visit runs 4, 5, 6, 7, 8 and then returns to 0.
const InGameStep::StateFunction InGameStep::kStates[kStateCount] = {
    &InGameStep::Begin,     &InGameStep::WaitMenus,  &InGameStep::Host,
    &InGameStep::Shutdown,  &InGameStep::LoadLists,  &InGameStep::WaitLists,
    &InGameStep::BuildWorld, &InGameStep::WaitVisit, &InGameStep::TearDown,
};

InGameStep::InGameStep(InGameStayStep* stay) : Step(kStates, kStateCount) {
  FlowLinks().CreateFaceGenMan();
  stay_ = InGameStayStep::GetOrCreateStayStep(stay);
  // The step keeps its own reference: the stay step outlives its line if need be.
  if (stay_) stay_->AddReference();
}

InGameStep::~InGameStep() {
  GameFlowLinks& links = FlowLinks();
  links.SetFadeLayerColour(5, kFlowTransparent);
  // The menus are asked to finish before their tasks are released, and the world goes before the
  // load lists it was built from. The face-generation manager is deleted last, because
  // ReleaseResident still releases the face data.
  FinishMenus();
  ReleaseTask(titleMenu_);
  ReleaseTask(commonMenu_);
  ReleaseTask(inGameMenu_);
  ReleaseTask(inWorld_);
  if (worldBuilt_) DestroyWorld();
  ReleaseLoadLists();
  if (stay_) {
    InGameStayStep::ReleaseResident(stay_);
    Task::Release(stay_);
    stay_ = nullptr;
  }
  links.DeleteFaceGenMan();
  if (claimedMenus_) menusExist_ = 0;
}

InGameStep* InGameStep::GetOrCreateInGameStep(InGameStep* step) {
  if (step) return step;
  InGameStep* created = new (TLGetDefaultHeap()) InGameStep();
  if (!created) return nullptr;
  TaskManImp* manager = TaskManImp::GetInstance();
  if (!manager || !manager->AddTask(kFlowGameLine, created, 0)) {
    Task::Release(created);
    return nullptr;
  }
  return created;
}

void InGameStep::SelectMap(InGameStep* step, tl_int32 mapId) {
  if (!step) return;
  step->playing_ = 1;
  if (GameMan* game = GameMan::GetInstance()) game->mapUid = mapId;
  step->chosenMapId_ = mapId;
  // Unsigned, so that the shift gives an area from 0 to 255 even for a negative id. The id holds
  // four numbers, one per byte: 0x0A010000 is area 10 and loads "map:/m10/m10.arealoadlist". From
  // area 99 on, the path names the whole id, so 0x63000100 gives
  // "map:/m99_00_01_00/m99_00_01_00.arealoadlist", and the empty world path makes LoadLists skip
  // the world list.
  const tl_uint32 id = static_cast<tl_uint32>(mapId);
  step->areaNumber_ = static_cast<tl_int32>(id >> 24);
  tl_wchar path[96];
  if (step->areaNumber_ >= 99) {
    const tl_int32 aa = static_cast<tl_int32>(id >> 24), bb = static_cast<tl_int32>((id >> 16) & 0xFF),
                   cc = static_cast<tl_int32>((id >> 8) & 0xFF), dd = static_cast<tl_int32>(id & 0xFF);
    TLFormatW(path, 95, u"map:/m%02d_%02d_%02d_%02d/m%02d_%02d_%02d_%02d.arealoadlist", aa, bb, cc, dd, aa, bb, cc,
              dd);
    step->areaPath_ = path;
    step->worldPath_ = u"";
  } else {
    TLFormatW(path, 95, u"map:/m%02d/m%02d.arealoadlist", step->areaNumber_, step->areaNumber_);
    step->areaPath_ = path;
    step->worldPath_ = u"map:/WorldMsbList.worldloadlistlist";
  }
}

void InGameStep::SelectMapByName(InGameStep* step, const tl_wchar* name) {
  if (!step || !name) return;
  // Rejects a name that ends too early, stopping at its terminator, before the conversion sees it.
  for (tl_int32 i = 0; i < kMapNameLength; ++i) {
    if (!name[i]) return;
  }
  SelectMap(step, static_cast<tl_int32>(MapIdFromMapName(name)));
}

void InGameStep::FinishMenus() {
  FinishTitleMenu(titleMenu_);
  if (CommonMenuStep* common = StepOf<CommonMenuStep>(commonMenu_)) common->RequestFinish();
  FinishInGameMenu(inGameMenu_);
}

void InGameStep::ReleaseLoadLists() {
  GameFlowLinks& links = FlowLinks();
  for (FileCap** cap : {&areaList_, &worldList_}) {
    if (*cap) links.ReleaseFile(*cap);
    *cap = nullptr;
  }
  waitingForLists_ = false;
}

// Takes down in the reverse order of BuildWorld: renderer, managers, world.
void InGameStep::DestroyWorld() {
  GameFlowLinks& links = FlowLinks();
  links.DestroyGameRend();
  links.DestroyWorldManagers();
  links.ReleaseWorld();
  worldBuilt_ = 0;
}

void InGameStep::Begin(float, TaskItem*) {
  menusReady_ = 0;
  if (firstRun_) {
    // While another step owns the menus, this one stays in state 0 and tries again on its next
    // run. After a visit firstRun_ is already 0, so the claim is kept and not tested again.
    if (menusExist_) return;
    menusExist_ = 1;
    claimedMenus_ = 1;
    firstRun_ = 0;
  }
  if (!commonMenu_) commonMenu_ = StartTask(new (TLGetDefaultHeap()) CommonMenuStep(), kFlowGameLine, kCommonMenuKey);
  // With a map already chosen, as when one visit leads to the next, the title menu is left out.
  if (playing_ != 1 && !titleMenu_) {
    titleMenu_ = StartTask(new (TLGetDefaultHeap()) TitleMenuStep(), kFlowGameLine, kTitleMenuKey);
  }
  state_ = 1;
}

void InGameStep::WaitMenus(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (endFlag_) {
    links.SetSoundVolumes(1.0f, 1.0f, 0.0f);
    links.SetFadeLayerColour(2, kFlowTransparent);
    state_ = 3;
    return;
  }
  if (playing_ != 1 && !IsTitleMenuReady(titleMenu_)) return;
  if (!IsCommonMenuReady(commonMenu_)) return;
  if (stay_ && !stay_->IsReady()) return;
  menusReady_ = 1;
  state_ = 2;
}

void InGameStep::Host(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  if (endFlag_) {
    links.SetSoundVolumes(1.0f, 1.0f, 0.0f);
    links.SetFadeLayerColour(2, kFlowTransparent);
    links.SetFadeLayerColour(5, kFlowTransparent);
    state_ = 3;
    return;
  }
  // No map chosen yet: the step stays in this state and repeats these calls on each run until
  // SelectMap sets playing_ to 1.
  if (playing_ == 0) {
    links.SetSoundMasterAndFade(1.0f, 0.5f);
    links.RequestFade(2, kFlowTransparent, 0.5f);
    links.CloseLoadingScreen();
    return;
  }
  if (playing_ == 1) {
    links.SetSoundVolumes(0.0f, 0.0f, 0.0f);
    links.SetFadeLayerColour(2, kFlowOpaqueBlack);
    links.SetFadeLayerColour(5, kFlowTransparent);
    links.StartLoadingScreen(0);
    state_ = 4;
  }
}

// Releases each menu right after asking it to finish, without the wait that TearDown makes.
void InGameStep::Shutdown(float, TaskItem*) {
  FinishTitleMenu(titleMenu_);
  ReleaseTask(titleMenu_);
  if (CommonMenuStep* common = StepOf<CommonMenuStep>(commonMenu_)) common->RequestFinish();
  ReleaseTask(commonMenu_);
  FinishInGameMenu(inGameMenu_);
  ReleaseTask(inGameMenu_);
  state_ = -1;
}

void InGameStep::LoadLists(float, TaskItem*) {
  ReleaseLoadLists();
  GameFlowLinks& links = FlowLinks();
  areaList_ = links.RequestFile(FlowFileKind::kLoadList, areaPath_.c_str());
  if (!worldPath_.empty()) worldList_ = links.RequestFile(FlowFileKind::kLoadListList, worldPath_.c_str());
  waitingForLists_ = true;
  state_ = 5;
}

void InGameStep::WaitLists(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // A list that was not requested, or gave no capsule, is null and not waited for.
  if (waitingForLists_ && ((areaList_ && links.IsFileLoading(areaList_)) ||
                           (worldList_ && links.IsFileLoading(worldList_)))) {
    return;
  }
  waitingForLists_ = false;
  state_ = 6;
}

void InGameStep::BuildWorld(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  // Only the area byte is kept: area 10 gives 0x0A000000.
  mapRecordId_ = static_cast<tl_uint32>(areaNumber_) << 24;
  links.BuildWorld(mapRecordId_, areaList_, worldList_);
  worldBuilt_ = 1;
  links.CreateWorldManagers();
  links.CreateGameRend();
  FinishTitleMenu(titleMenu_);
  menusReady_ = 0;
  if (!inGameMenu_) inGameMenu_ = StartTask(links.CreateInGameMenuStep(this), kFlowGameLine, kInGameMenuKey);

  GameMan* game = GameMan::GetInstance();
  links.SetWorldMapId(chosenMapId_);
  const tl_int32 mapUid = game ? game->mapUid : -1;
  links.SetWorldMapId(mapUid);
  const tl_int32 startEntityId = game ? game->startEntityId : -1;
  inWorld_ = StartTask(links.CreateMoveMapStep(this, startEntityId, mapUid, debugStart_), kFlowGameLine, kInWorldKey);
  // Both values are used up once the in-world step has them. The reset lets WaitVisit read any
  // mapUid other than -1 as a request for a further map.
  if (game) {
    game->startEntityId = -1;
    game->mapUid = -1;
  }
  state_ = 7;
}

void InGameStep::WaitVisit(float, TaskItem*) {
  if (!IsTaskDone(inWorld_)) return;
  // Must come before the SelectMap calls below, which set it back to 1 for a following visit.
  playing_ = 0;
  ReleaseTask(inWorld_);
  FinishTitleMenu(titleMenu_);
  FinishInGameMenu(inGameMenu_);
  GameFlowLinks& links = FlowLinks();
  GameMan* game = GameMan::GetInstance();
  // In phase 3 sosSignRefId serves as the map id. SelectMap stores it in mapUid, so the test below
  // finds it and selects the same map again. With mapUid at -1 no visit follows, and Begin brings
  // up the title menu.
  if (links.GetSessionVisitPhase() == 3 && game) SelectMap(this, game->sosSignRefId);
  if (!game || game->mapUid == -1) {
    links.FillPlayerGauges();
  } else {
    SelectMap(this, game->mapUid);
  }
  state_ = 8;
}

void InGameStep::TearDown(float, TaskItem*) {
  // The world stays until both menus have finished. Only then are the renderer and managers
  // destroyed, followed by the lists. The common menu is kept for the next pass through Begin.
  if (!IsTaskDone(titleMenu_) || !IsTaskDone(inGameMenu_)) return;
  ReleaseTask(titleMenu_);
  ReleaseTask(inGameMenu_);
  DestroyWorld();
  ReleaseLoadLists();
  mapRecordId_ = 0;
  state_ = 0;
}

}  // namespace NS_ZARN
