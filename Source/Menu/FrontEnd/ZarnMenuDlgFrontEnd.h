// Small dialogs of the front end: the movie display over a playing movie (the player may
// skip it), and the progress screen (a dialog message and a gauge of the progress the
// step that shows it writes into menu states 143 to 145). Registered by name as
// "ZarnMenuDlgMovieDisplay" and "ZarnMenuDlgProgress".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgMovieDisplay : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgMovieDisplay() {}
  ~ZarnMenuDlgMovieDisplay() override {}

  // The base update; while visible the menu-close input (154) skips the movie.
  void Update(float dt) override;
  // Every property is ignored (the watched state too: the menu system alone shows it).
  void SetProperty(tl_int32, VaRerez::VaRerezValue) override {}
  void OnOpen() override {}

  // The movie of the table entry (0..6: movies 0, 1, 2, 3, 4, 5, 3) at 1280 x 720.
  static void PlayMovieByIndex(tl_int32 index, bool flagA, bool flagB);
  // Nothing unless a movie plays and skipping is allowed (state 217 clear); movies 4 and
  // 5 turn fade layer 0 black at once; state 41 clear, the movie stopped, the action
  // prompt held back 1.5 s.
  static void SkipMovie();
};

class ZarnMenuDlgProgress : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgProgress();
  ~ZarnMenuDlgProgress() override;

  // While visible: "text_message" the dialog text of state 145, "progressbar" filled to
  // state 144 / state 143.
  void Update(float dt) override;
  // The base properties; 1004 makes "progressbar" a gauge, full.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

 private:
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
