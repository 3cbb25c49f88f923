// The PC display settings: the resolution (from the windowed sizes or the full-screen
// modes), the full-screen refresh rate, full screen on or off, anti-aliasing and blur,
// then OK (5) and restore defaults (6). A changed resolution or screen mode must be kept
// within 15 seconds of deciding, or the previous values come back. The values are the
// display part of the game data's PC options, written into the settings file at the
// tear-down. Menu state 177 (1 opened, 2 active, 4 the defaults question, 5 left, 6 the
// keep question while the countdown runs, 0 closed), the opening context
// PcOptionCallType (0 in game, 1 at the title). Registered by name as
// "ZarnMenuDlgPcOption".
#pragma once

#include <vector>

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class PcOptionData;
class ZarnDisplayModeTarget;

// Where the dialog finds the window's two mode lists (the program's window); null: none.
void SetPcOptionModeSource(const ZarnDisplayModeTarget* (*source)());

struct DisplayModeEntry {
  tl_int32 width = 0;
  tl_int32 height = 0;
  tl_int32 format = 0;
  std::vector<tl_int32> rates;
};

// 16 for surface formats 0..5, 32 for 6..13, 64 for 14 and 15, 128 for 16, else 0.
tl_int32 BitsPerPixelOfFormat(tl_int32 format);

class ZarnMenuDlgPcOption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 { kResolution, kRefresh, kFullScreen, kAntialiasing, kBlur, kOkRow, kDefaultsRow };
  enum : tl_int32 { kDefault, kPrevious, kCurrent };
  static constexpr float kKeepSeconds = 15.0f;

  ZarnMenuDlgPcOption();
  ~ZarnMenuDlgPcOption() override;

  void Update(float dt) override;
  // The base's, then 1004 set-up, 1005 tear-down (the selections written and the settings
  // file with them), 1016 open (0) or close (1), 1017 the keep question (0) or the
  // defaults question (1).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  // The two lists from the window's: windowed sizes as they come with the rate 60; the
  // full-screen modes of 59 or 60 Hz and formats 0, 6, 7 or 14, one entry per size and
  // format with its rates; format 7 dropped where format 6 is offered; sorted by format,
  // then pixel count.
  void BuildModeList();
  void Setup();
  void HandleInput();
  void ChangeValue(bool right, bool wrap);
  void Decide();
  void Cancel();
  void WriteSelection();
  void UpdateWaits();
  void UpdatePresentation();
  void UpdateCountdown(float dt);
  void UpdateObjects();
  void UpdateTexts();
  bool InGame() const;
  bool Changed() const;
  void RevertAll();
  tl_int32 CurrentIndex() const;
  const std::vector<DisplayModeEntry>& CurrentList() const;

  tl_int32 rows[5][3] = {};
  tl_int32 cursor = 0;
  tl_int32 previousCursor = 0;
  tl_int32 leftByTab = 0;
  float countdown = 0.0f;
  std::vector<DisplayModeEntry> windowedList;
  std::vector<DisplayModeEntry> fullScreenList;
  tl_int32 windowedRes[3] = {};
  tl_int32 fullScreenRes[3] = {};
  tl_uint8 openingWait = 0;
  tl_uint8 closingWait = 0;
  tl_uint8 defaultsWait = 0;
  tl_uint8 keepWait = 0;
  tl_int32 stateNow = 0;
  tl_int32 stateBefore = 0;
  tl_uint8 categoryRightClicked = 0;
  tl_uint8 categoryLeftClicked = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  // The indices of the block's values into triple slot `which`.
  void Read(const PcOptionData& options, tl_int32 which);
};

}  // namespace NS_ZARN
