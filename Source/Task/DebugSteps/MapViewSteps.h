// The map lists over "map:/MapViewList.loadlistlist": MoveMapListStep sets a player up
// from the game properties and hands a chosen map layout ("msb" or "arealoadlist") to
// the in-game step, showing the list again when the visit ends; MapViewListStep starts
// MapViewStep on a map layout entry. MapViewStep has no ending of its own.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Task/DebugSteps/DbgListScreen.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class GameRend;
class InGameStep;

class MoveMapListStep : public Step<MoveMapListStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 7;
  // The game property "Game.InitEquipParamId" (nothing fills it).
  static constexpr tl_int32 kInitEquipParamId = 9000;

  // Row and page from the stored selection; the in-game step got (or created on line 3).
  MoveMapListStep();
  // Sets the in-game step's finish request.
  ~MoveMapListStep() override;

  const DbgListScreen& GetScreen() const { return screen_; }
  InGameStep* GetInGameStep() const { return inGame_; }

 private:
  void RequestList(float dt, TaskItem* item);
  void WaitList(float dt, TaskItem* item);
  void ShowSpare(float dt, TaskItem* item);
  void SetUpPlayer(float dt, TaskItem* item);
  void List(float dt, TaskItem* item);
  void WaitVisit(float dt, TaskItem* item);
  void ReleaseList(float dt, TaskItem* item);
  static const StateFunction kStates[kStateCount];

  FileCap* list_ = nullptr;
  DbgListScreen screen_;
  InGameStep* inGame_ = nullptr;
};

class MapViewStep : public Step<MapViewStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 9;
  // Drops the physics manager's held object and makes the renderer (none without the
  // renderer hooks).
  MapViewStep();
  // Drops the held object again and deletes the renderer.
  ~MapViewStep() override;
  GameRend* GetRenderer() const { return renderer_; }
  void SetMapFileName(const tl_wchar* name) { name_ = name ? name : u""; }
  const TLString& GetMapFileName() const { return name_; }

 private:
  void Next(float dt, TaskItem* item);
  void View(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  static const StateFunction kStates[kStateCount];

  TLString name_;
  GameRend* renderer_ = nullptr;
};

class MapViewListStep : public Step<MapViewListStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 6;
  MapViewListStep();
  ~MapViewListStep() override;

  const DbgListScreen& GetScreen() const { return screen_; }
  TaskItem* GetViewerItem() const { return child_; }

 private:
  void RequestList(float dt, TaskItem* item);
  void WaitList(float dt, TaskItem* item);
  void ShowSpare(float dt, TaskItem* item);
  void List(float dt, TaskItem* item);
  void WaitViewer(float dt, TaskItem* item);
  void ReleaseList(float dt, TaskItem* item);
  static const StateFunction kStates[kStateCount];

  FileCap* list_ = nullptr;
  DbgListScreen screen_;
  TaskItem* child_ = nullptr;
};

}  // namespace NS_ZARN
