// The step that owns a game session on task line 3, from the hand-over of a title,
// debug or test screen until that screen lets it go. While no map is chosen (playing
// word 0) it hosts the title menu (key 8) and the common menu (key 9); SelectMap chooses
// a map, and the step loads the map's load lists, builds the world managers and the game
// renderer, creates the in-world step (key 4) and the in-game menu (key 7), waits for the
// visit to end, tears the world down and either enters the next map or returns to the
// title menus. It never ends by itself: the owner sets the end flag, which is honoured
// between maps (states 1 and 2).
//
// The in-game stay step that keeps the resident data is created with it on task line 2.
// No state runs a second one in its frame.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class InGameStayStep;

class InGameStep : public Step<InGameStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 9;

  // With no stay step given, creates one on task line 2 (key 0) and keeps it; creates
  // the face-generation manager when none exists.
  explicit InGameStep(InGameStayStep* stay = nullptr);
  // Releases the load lists and the resident data, ends the menus and the world it
  // still holds, and clears the in-game-menus-exist byte.
  ~InGameStep() override;

  // The given step; otherwise a new one added on task line 3 with order key 0 (null
  // when it could not be added).
  static InGameStep* GetOrCreateInGameStep(InGameStep* step);
  // Chooses the map: playing word 1, `mapUid` and the chosen map id, the area number
  // (the id's top byte) and the load-list paths (areas 99 and above: the block's own
  // area list and no world list). Nothing for a null step.
  static void SelectMap(InGameStep* step, tl_int32 mapId);
  // The same for a map name "mAA_BB_CC_DD"; a shorter name chooses nothing.
  static void SelectMapByName(InGameStep* step, const tl_wchar* name);

  // Whether an in-game step exists (its first run has claimed the menus).
  static bool DoMenusExist() { return menusExist_ != 0; }

  void RequestFinish() { endFlag_ = 1; }
  tl_int32 GetPlayingWord() const { return playing_; }
  bool AreMenusReady() const { return menusReady_ != 0; }
  tl_int32 GetChosenMapId() const { return chosenMapId_; }
  tl_int32 GetAreaNumber() const { return areaNumber_; }
  const TLTX::TLString& GetAreaLoadListPath() const { return areaPath_; }
  const TLTX::TLString& GetWorldLoadListPath() const { return worldPath_; }
  InGameStayStep* GetStayStep() const { return stay_; }
  TaskItem* GetTitleMenuItem() const { return titleMenu_; }
  TaskItem* GetCommonMenuItem() const { return commonMenu_; }
  TaskItem* GetInGameMenuItem() const { return inGameMenu_; }
  TaskItem* GetInWorldItem() const { return inWorld_; }
  bool IsWorldBuilt() const { return worldBuilt_ != 0; }
  void SetDebugStart(tl_uint8 value) { debugStart_ = value; }

 private:
  void Begin(float dt, TaskItem* item);
  void WaitMenus(float dt, TaskItem* item);
  void Host(float dt, TaskItem* item);
  void Shutdown(float dt, TaskItem* item);
  void LoadLists(float dt, TaskItem* item);
  void WaitLists(float dt, TaskItem* item);
  void BuildWorld(float dt, TaskItem* item);
  void WaitVisit(float dt, TaskItem* item);
  void TearDown(float dt, TaskItem* item);
  void FinishMenus();
  void ReleaseLoadLists();
  void DestroyWorld();
  static const StateFunction kStates[kStateCount];

  static tl_uint8 menusExist_;

  InGameStayStep* stay_ = nullptr;
  tl_int32 playing_ = 0;
  tl_uint8 endFlag_ = 0;
  tl_uint8 menusReady_ = 0;
  tl_uint8 firstRun_ = 1;
  tl_uint8 claimedMenus_ = 0;
  TaskItem* inWorld_ = nullptr;
  tl_int32 areaNumber_ = 0;
  tl_int32 chosenMapId_ = -1;
  TLTX::TLString areaPath_;
  TLTX::TLString worldPath_;
  FileCap* areaList_ = nullptr;
  FileCap* worldList_ = nullptr;
  tl_uint32 mapRecordId_ = 0;
  tl_uint8 worldBuilt_ = 0;
  bool waitingForLists_ = false;
  TaskItem* titleMenu_ = nullptr;
  TaskItem* inGameMenu_ = nullptr;
  TaskItem* commonMenu_ = nullptr;
  tl_uint8 debugStart_ = 0;
};

}  // namespace NS_ZARN
