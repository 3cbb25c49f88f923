// The environment options: camera axes and speed, lock-on switching, wall avoidance, pad
// vibration, blood, captions, the display toggle, the three volumes and the ranking
// registration (rows 0..12), then OK (13) and restore defaults (14). Every visible frame
// the rows are written back into the game option block, so each change takes effect at
// once. Menu state 19 (15 opened, 11 active, 12 the defaults question wanted, 14 left,
// 17 the ranking notice wanted, 0 closed), its cursor in menu state 81, the opening
// context EnvOptionDlgType (1 in game). Registered by name as "ZarnMenuDlgEnvOption".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
struct OptionData;

enum class EnvOptionRowKind : tl_int32 { kButton = 0, kTwoChoice = 1, kOnOff = 2, kSlider = 3, kThreeChoice = 4 };

class ZarnMenuDlgEnvOption : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRows = 15;
  static constexpr tl_int32 kValueRows = 13;
  static constexpr tl_int32 kOkRow = 13;
  static constexpr tl_int32 kDefaultsRow = 14;
  static constexpr tl_int32 kRankRow = 12;
  // The tag of each value row.
  static constexpr tl_int32 kValueTags[kValueRows] = {474, 475, 476, 478, 479, 477, 480, 481, 482, 483, 484, 485, 486};
  static constexpr tl_int32 kValueTexts[10] = {114401, 114400, 114404, 114405, 114402,
                                                114403, 114406, 114401, 114400, 114407};
  static constexpr EnvOptionRowKind kKinds[kRows] = {
      EnvOptionRowKind::kTwoChoice, EnvOptionRowKind::kTwoChoice, EnvOptionRowKind::kSlider,
      EnvOptionRowKind::kOnOff,     EnvOptionRowKind::kOnOff,     EnvOptionRowKind::kSlider,
      EnvOptionRowKind::kThreeChoice, EnvOptionRowKind::kOnOff,   EnvOptionRowKind::kOnOff,
      EnvOptionRowKind::kSlider,    EnvOptionRowKind::kSlider,    EnvOptionRowKind::kSlider,
      EnvOptionRowKind::kOnOff,     EnvOptionRowKind::kButton,    EnvOptionRowKind::kButton};

  ZarnMenuDlgEnvOption();
  // Settles the ranking registration's profile in the option block.
  ~ZarnMenuDlgEnvOption() override;

  void Update(float dt) override;
  // The base's, then 1004 set-up, 1005 tear-down, 1016 open (0) or close (1), 1017 the
  // defaults question (0), the discard question (1), the ranking notice (2).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void Setup();
  void HandleInput();
  void MoveCursor(bool up, bool wrap);
  void ChangeValue(bool right, bool firstPress);
  void Decide();
  void LoadFromOptionData(const OptionData& options);
  void ApplyToOptionData();
  void UpdateWaits();
  void UpdatePresentation();
  void UpdateObjects();
  void UpdateValueTags();
  bool InGame() const { return EnvOptionDlgTypeInGame(); }
  static bool EnvOptionDlgTypeInGame();
  tl_int32 Cursor() const;
  void SetCursor(tl_int32 row);

  tl_int32 current[kRows] = {};
  tl_int32 initial[kRows] = {};
  tl_int32 defaults[kRows] = {};
  tl_int32 savedRankProfile = -1;
  tl_uint8 savedRankFlag = 0;
  tl_uint8 openingWait = 0;
  tl_uint8 closingWait = 0;
  tl_uint8 defaultsWait = 0;
  tl_uint8 discardWait = 0;
  tl_uint8 rankNoticeWait = 0;
  tl_uint8 leftByTab = 0;
  tl_uint8 consolePlatform = 0;
  tl_uint8 rankSwitchedOn = 0;
  tl_uint8 rankSwitchedOff = 0;
  tl_int32 stateNow = 0;
  tl_int32 stateBefore = 0;
  tl_uint8 categoryRightClicked = 0;
  tl_uint8 categoryLeftClicked = 0;
  // Set by the set-up: before it the rows hold nothing the option block should take.
  tl_uint8 setUp = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void BuildDebugPage();
};

}  // namespace NS_ZARN
