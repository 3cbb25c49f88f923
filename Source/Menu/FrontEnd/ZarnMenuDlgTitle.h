// The title screen: the title logo and the press-start line, then once started a vertical
// menu of six items ("button2_0" .. "button7_0") under the cursor. A decision fades the
// screen to black and only then publishes the item as the title result, which the game
// flow's title step reads. Registered by name as "ZarnMenuDlgTitle"; the demo build's
// title, "ZarnMenuDlgPlayableTitle", is registered beside it.
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

// ---- the title result (0 none) and menu state 20 (the title state)
tl_int32 GetTitleResult();
void SetTitleResult(tl_int32 result);
bool IsTitleResult(tl_int32 result);
// Menu state 20 = 1 and the title result 0.
void ResetTitleResult();
// The next title dialog opens on its items (started), as the player left them for a
// screen behind it: the profile list left with its back key comes back one screen.
void RequestTitleOnItems();
tl_int32 GetTitleState();
void SetTitleState(tl_int32 value);

class ZarnMenuDlgTitle : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgTitle();
  // Clears the menu system's pointer targets and releases the debug page.
  ~ZarnMenuDlgTitle() override;

  void Update(float dt) override;
  // The base properties; 1004 the set-up (pointer targets, active, the first item).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The nested "INS_text" of the press-start line.
  void OnOpen() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  float idleTime = 0.0f;
  float maxIdleTime = 30.0f;
  bool movieFinished = false;
  tl_int32 cursor = 2;
  tl_int32 result = 0;
  bool started = false;
  tl_int32 fadeState = 0;
  tl_int32 requestedFade = 0;
  bool hasSaves = false;

 private:
  bool InputBlocked() const;
  void PressStart();
  void ReadKeys();
  // The cursor by a step (-1 up, +1 down), wrapping or stopping at the ends; item 3 is
  // skipped without saves.
  void MoveCursor(tl_int32 step, bool wrap);
  void Decide();
  void Commit();
  void RefreshVisibility();

  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

class ZarnMenuDlgPlayableTitle : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgPlayableTitle() {}
  ~ZarnMenuDlgPlayableTitle() override {}

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  void OnOpen() override {}

  float idleTime = 0.0f;
  tl_int32 modeCursor = 0;
  bool fadingIn = false;
  bool leaving = false;
};

}  // namespace NS_ZARN
