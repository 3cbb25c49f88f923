// The model viewer: MdlViewListStep2 shows "loadlist:/mdlviewlist.loadlistlist" with the
// list screen and starts MdlViewStep2 on a load list, object binder or parts binder
// entry; the viewer loads the file, holds the sound banks its name names, and steps
// through the animations of the selected slot under the debug camera pad.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Task/DebugSteps/DbgListScreen.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class GameRend;
class DbgModelSet;
class InGameStayStep;

class MdlViewStep2 : public Step<MdlViewStep2> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 6;
  static constexpr tl_int32 kSlots = 4;
  // The debug camera pad's inputs (button word w, bit b is bit 32 (w - 1) + b).
  static constexpr tl_int32 kForward = 96 + 25;   // ○
  static constexpr tl_int32 kBackward = 96 + 26;  // ×
  static constexpr tl_int32 kForwardHeld = 96 + 27;
  static constexpr tl_int32 kBackwardHeld = 96 + 28;
  static constexpr tl_int32 kMoveToggle = 96 + 29;  // △
  static constexpr tl_int32 kPauseToggle = 96 + 30;  // □
  static constexpr tl_int32 kFrameForward = 96 + 31;  // R1
  static constexpr tl_int32 kFrameBack = 128 + 0;    // L1

  MdlViewStep2();
  // Gives back what the viewer still holds.
  ~MdlViewStep2() override;

  void SetModelFileName(const tl_wchar* name) { name_ = name ? name : u""; }
  const TLString& GetModelFileName() const { return name_; }

  // The file kind of a name by its extension ("loadlist", "objbnd", "partsbnd").
  static DbgModelFileKind KindOf(const tl_wchar* name);
  // From a file name whose base (without folders and extension) has 5 characters: "cNNNN"
  // gives the character number NNNN, "oA..." the map sound area A (0 for none). -1 each
  // otherwise.
  static void ParseModelName(const tl_wchar* name, tl_int32* character, tl_int32* area);
  // The index moved by delta within 0..count-1: below 0 the last, past the last 0.
  static tl_int32 StepAnimationIndex(tl_int32 index, tl_int32 delta, tl_int32 count);
  // The ground grid around a centre: lines `spacing` apart in x and in z, each cut to the
  // circle of the radius (on the centre's height). Writes up to `capacity` lines (two
  // points each) and returns how many there are.
  static tl_int32 BuildGridLines(const Vec4& centre, tl_float32 spacing, tl_float32 radius, Vec4 (*lines)[2],
                                 tl_int32 capacity);
  // The size of one move for the held time: 1, 10 after 1.5 s, 20 after 5 s.
  static tl_int32 AnimationStepSize(tl_float32 heldTime);

  tl_int32 GetCharacter() const { return character_; }
  tl_int32 GetArea() const { return area_; }
  tl_int32 GetAnimationIndex() const { return animation_[selected_]; }
  bool IsPaused() const { return paused_; }
  GameRend* GetRenderer() const { return renderer_; }
  DbgModelSet* GetModels() const { return models_; }
  // The info lines of a slot's animation: the id line (with the reuse note), the play
  // time and the frame line, each frame (time + 0.00001) / dt.
  static void FormatAnimationLines(const DbgAnimationInfo& info, tl_float32 dt, tl_wchar (*lines)[DbgSteps::kTextLine]);
  bool IsMovementOn() const { return movement_; }

 private:
  void Load(float dt, TaskItem* item);
  void WaitFile(float dt, TaskItem* item);
  void BuildModels(float dt, TaskItem* item);
  void View(float dt, TaskItem* item);
  void Release(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  void ReleaseAll();
  void DrawGrid();
  static const StateFunction kStates[kStateCount];

  TLString name_;
  GameRend* renderer_ = nullptr;
  DbgModelSet* models_ = nullptr;
  DbgModelFileKind kind_ = DbgModelFileKind::kNone;
  FileCap* file_ = nullptr;
  tl_int32 animation_[kSlots] = {-1, -1, -1, -1};
  tl_int32 selected_ = 0;
  tl_int32 character_ = -1;
  tl_int32 area_ = -1;
  bool holdsCharacterBank_ = false;
  bool holdsAreaBanks_ = false;
  bool paused_ = false;
  bool movement_ = false;
  tl_float32 heldTime_ = 0.0f;
  tl_float32 frameStep_ = 0.0f;
  tl_float32 playTime_ = 0.0f;
  bool gridVisible_ = true;
  tl_float32 gridSpacing_ = 1.0f;
  tl_float32 gridRadius_ = 10.0f;
};

class MdlViewListStep2 : public Step<MdlViewListStep2> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 6;

  // Row and page from the stored selection; the in-game stay step started on line 2.
  MdlViewListStep2();
  ~MdlViewListStep2() override;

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
  InGameStayStep* stay_ = nullptr;
};

// Shared by the list steps: the stay step of line 2 kept with one reference, and let go.
InGameStayStep* KeepDebugStayStep();
void LetGoDebugStayStep(InGameStayStep*& stay);

}  // namespace NS_ZARN
