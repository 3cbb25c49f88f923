// The base of every dialog of the game. Besides the framework dialog it watches one
// menu state of the menu manager (properties 1002, the index, and 1003, the value): once
// both are set, every update shows and activates the dialog exactly while that state
// holds the value. The game menu system hands it the pointer events of its registered
// hit areas (OnInput). Registered by name as "ZarnMenuDialog".
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

namespace NS_ZARN {

// What a pointer event of a hit area carries.
struct MenuPointerInfo {
  float relative[2] = {0.0f, 0.0f};  // 0 at the area's left or top edge, 1 at the right or bottom
  float absolute[2] = {0.0f, 0.0f};
  tl_uint8 repeatAtPress = 0;        // 1 only for the repeat event sent at the press itself
  float wheel = 0.0f;
  float values[4] = {0.0f, 1.0f, 0.0f, 1.0f};
};

class ZarnMenuDialog : public EzMenu::EzMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Pointer events: 0 left press, 1 left release, 2 left click, 3 left repeat, 4 right
  // press, 5 right release, 6 right click, 7 right repeat, 8 entered, 9 left the area,
  // 10 wheel up, 11 wheel down, 12 wheel (after 10 or 11).
  enum : tl_int32 {
    kLeftPress, kLeftRelease, kLeftClick, kLeftRepeat, kRightPress, kRightRelease, kRightClick, kRightRepeat,
    kEntered, kLeft, kWheelUp, kWheelDown, kWheel
  };
  static constexpr tl_int32 kWatchIndexProperty = 1002;
  static constexpr tl_int32 kWatchValueProperty = 1003;

  ZarnMenuDialog() {}
  // Its hit areas leave the game menu system with it.
  ~ZarnMenuDialog() override;

  // The base update, then the watched state. A watched index outside 0..499 watches
  // nothing.
  void Update(float dt) override;
  // 1002 the watched index, 1003 the watched value (integers as they are, floats
  // truncated, anything else 0); other ids are ignored.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue value2) override {
    EzMenuDialog::SendEvent(id, value1, value2);
  }
  // This class ignores every event.
  virtual void OnInput(tl_int32 /*event*/, tl_int32 /*key*/, const MenuPointerInfo& /*info*/) {}

  tl_int32 GetWatchedIndex() const { return watchedIndex_; }
  tl_int32 GetWatchedValue() const { return watchedValue_; }

 private:
  tl_int32 watchedIndex_ = -1;
  tl_int32 watchedValue_ = -1;
};

// The seven buttons of the gesture-execution dialog: "button1_0", "button1_1",
// "button2_2", "button1_2", "button0_2", "button1_3", "button1_4" for 0..6; null above.
const tl_wchar* GestureButtonName(tl_int32 n);
// The next button (direction 0) or the previous one (1); the step from 6 to 0 or from 0
// to 6 only with wrap allowed. A refused step, a current button outside 0..6 and any
// other direction give -2.
tl_int32 GestureButtonRingNext(tl_int32 current, tl_int32 direction, bool wrap);

}  // namespace NS_ZARN
