// The debug selection: a numbered text menu of twelve entries from which a tester
// starts a viewer or test step as a child on task line 2; the menu returns when the
// child finishes. Its last entry starts PrototypeSelectStep, a provisional title with a
// blinking press-start picture and a choice of six prototype characters that builds a
// player and hands the start map to the in-game step. No step of the game flow creates
// either.
#pragma once

#include "Source/Task/Step.h"

namespace NS_ZARN {

class FileCap;
class InGameStep;

class DbgMenuStep : public Step<DbgMenuStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 3;

  DbgMenuStep();
  ~DbgMenuStep() override;

  // The entry's text; null past the last (the list ends at the first missing text).
  static const tl_wchar* GetEntryText(tl_int32 index);
  static tl_int32 GetEntryCount();
  // The step entry `index` starts (null for the entries that start nothing).
  static Task* CreateEntryStep(tl_int32 index);

  tl_int32 GetCursor() const { return cursor_; }
  TaskItem* GetChildItem() const { return child_; }

 private:
  void Begin(float dt, TaskItem* item);
  void Menu(float dt, TaskItem* item);
  void WaitChild(float dt, TaskItem* item);
  static const StateFunction kStates[kStateCount];

  tl_int32 cursor_ = 0;
  TaskItem* child_ = nullptr;
};

class PrototypeSelectStep : public Step<PrototypeSelectStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kStateCount = 13;
  static constexpr tl_int32 kCharacters = 6;
  static constexpr tl_int32 kVisibleRows = 6;

  struct Prototype {
    const tl_wchar* name;
    tl_int32 number;
  };
  static const Prototype kPrototypes[kCharacters];
  // The start map of every row: m10_01_00_00.
  static const tl_wchar* const kStartMap;

  // Gets the in-game step (created on line 3 when there is none).
  PrototypeSelectStep();
  // Sets the in-game step's finish request, stops the music, releases the texture pack.
  ~PrototypeSelectStep() override;

  // The press-start picture's alpha at time t of its 2.9 s cycle.
  static tl_float32 PressStartAlpha(tl_float32 t);

  tl_int32 GetCursor() const { return cursor_; }
  tl_float32 GetBlinkTimer() const { return blink_; }
  tl_float32 GetPictureAlpha(tl_int32 i) const { return pictures_[i].alpha; }
  bool IsPictureSelected(tl_int32 i) const { return pictures_[i].selected != 0; }
  InGameStep* GetInGameStep() const { return inGame_; }

  // The state loop, then, while fade layer 0 shows a colour (alpha above 0), a 1280 x 720
  // rectangle of that colour over the screen.
  void Execute(float dt, TaskItem* item) override;
  bool Run(float dt) override;

 private:
  // The title with the press-start picture at the alpha, and the character choice over
  // it.
  void DrawTitle(tl_float32 pressStartAlpha) const;
  void DrawChoice() const;
  static void DrawFade();
  void CoverScreen(float dt, TaskItem* item);
  void RequestPack(float dt, TaskItem* item);
  void WaitPack(float dt, TaskItem* item);
  void StartTitle(float dt, TaskItem* item);
  void Title(float dt, TaskItem* item);
  void StartChoice(float dt, TaskItem* item);
  void Choice(float dt, TaskItem* item);
  void FadeOut(float dt, TaskItem* item);
  void StartGame(float dt, TaskItem* item);
  void WaitPlay(float dt, TaskItem* item);
  void UpdateTitle(float dt);
  void UpdateChoice(float dt);
  void ReleasePack();
  static const StateFunction kStates[kStateCount];

  tl_uint8 byte_ = 0;
  FileCap* pack_ = nullptr;
  tl_float32 blink_ = 0.0f;
  tl_float32 pressStartAlpha_ = 0.0f;
  tl_int32 firstRow_ = 0;
  tl_int32 visibleRows_ = kVisibleRows;
  tl_int32 cursor_ = 0;
  tl_float32 cursorTimer_ = 0.0f;
  bool playing_ = false;
  struct Picture {
    tl_uint8 selected = 0;
    tl_float32 alpha = 0.0f;
  } pictures_[kCharacters];
  InGameStep* inGame_ = nullptr;
};

}  // namespace NS_ZARN
