// The sound options: a five-row list of the music, effect and voice volumes (0..10), OK
// and restore defaults. The volumes are written into the option block every frame, so the
// mix follows at once. Menu state 66 (2 editing, 3 the discard question up, 4 the defaults
// question up, 5 left, 6 left by the start menu's tab switch, 0 closed); the script reports
// the answers through 1001. Nothing in the program opens it; a layout and its script can.
// Registered by name as "ZarnMenuDlgSoundOption".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgSoundOption : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_int32 { kBgmRow = 0, kSeRow = 1, kVoiceRow = 2, kOkRow = 3, kDefaultsRow = 4 };

  ZarnMenuDlgSoundOption();
  ~ZarnMenuDlgSoundOption() override;

  void Update(float dt) override;
  // The list box's, then 1001 the script's answer, 1004 set-up, 1005 (in game) the tab
  // row handed back.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  void OnCursorMoved(bool up, bool changed) override;

  void ChangeVolume(tl_int32 step, tl_int32 row);
  void Decide();
  void Cancel();
  bool InGame() const;

  tl_int32 initial[3] = {};
  tl_int32 current[3] = {};
  tl_int32 defaults[3] = {10, 10, 10};
  // Set by the set-up: before it the volumes hold nothing the option block should take.
  tl_uint8 setUp = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
