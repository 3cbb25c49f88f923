// The music test: BgmTestListStep shows "loadlist:/bgmtestlist.loadlistlist" with the
// list screen (names without folders) and starts BgmTestStep on an entry with a name,
// a comment and a load list, object binder or parts binder file. The test loads the
// map sound area its comment names, plays its music and opens the model viewer on the
// file until the viewer ends; then it stops the music and gives the banks back.
//
// Comment format (0-based positions, more than 14 characters): "s" at 0 with the area in
// the two digits at 2 and 3; "m" at 5 with the music id in the nine digits at 6 to 14.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Task/DebugSteps/DbgListScreen.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class InGameStayStep;

class BgmTestStep : public Step<BgmTestStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 5;

  BgmTestStep();
  ~BgmTestStep() override;

  void SetComment(const tl_wchar* comment) { comment_ = comment ? comment : u""; }
  void SetFileName(const tl_wchar* name) { fileName_ = name ? name : u""; }

  // The area and the music id of a comment (-1 each when absent or malformed).
  static void ParseComment(const tl_wchar* comment, tl_int32* area, tl_int32* music);

  tl_int32 GetArea() const { return area_; }
  tl_int32 GetMusic() const { return music_; }
  TaskItem* GetViewerItem() const { return viewer_; }

 private:
  void ReadComment(float dt, TaskItem* item);
  void WaitBanks(float dt, TaskItem* item);
  void StartViewer(float dt, TaskItem* item);
  void WaitViewer(float dt, TaskItem* item);
  void Stop(float dt, TaskItem* item);
  void StopAll();
  static const StateFunction kStates[kStateCount];

  TLString comment_;
  TLString fileName_;
  tl_int32 area_ = -1;
  tl_int32 music_ = -1;
  bool playing_ = false;
  bool holdsBanks_ = false;
  TaskItem* viewer_ = nullptr;
};

class BgmTestListStep : public Step<BgmTestListStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 6;

  BgmTestListStep();
  ~BgmTestListStep() override;

  const DbgListScreen& GetScreen() const { return screen_; }
  TaskItem* GetTestItem() const { return child_; }

 private:
  void RequestList(float dt, TaskItem* item);
  void WaitList(float dt, TaskItem* item);
  void ShowSpare(float dt, TaskItem* item);
  void List(float dt, TaskItem* item);
  void WaitTest(float dt, TaskItem* item);
  void ReleaseList(float dt, TaskItem* item);
  static const StateFunction kStates[kStateCount];

  FileCap* list_ = nullptr;
  DbgListScreen screen_;
  TaskItem* child_ = nullptr;
  InGameStayStep* stay_ = nullptr;
};

}  // namespace NS_ZARN
