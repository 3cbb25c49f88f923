// The menus' mouse: the cursor in a 1280 x 720 virtual screen whatever the window's
// size (letterboxed, not clamped), the wheel of the last window message (seen for one
// update) and the press, hold and release of the left, right and middle buttons. The
// cursor follows the operating system's cursor while the pad manager's input is
// active; the buttons come from the window's mouse-button record every update. Main
// thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;

// Where the window's current mouse-button record comes from: three bytes, left, right
// and middle held; null when there is none.
class MouseButtonSource {
 public:
  virtual ~MouseButtonSource() {}
  virtual const tl_uint8* GetCurrentButtons() const = 0;
};

class ZarnMouseManImp {
 public:
  static constexpr tl_int32 kScreenWidth = 1280;
  static constexpr tl_int32 kScreenHeight = 720;

  struct Button {
    bool down = false;
    bool up = false;
    bool held = false;
    float holdTime = 0.0f;
  };

  // Registers the debug page under the root when there is one.
  explicit ZarnMouseManImp(DbgMenuNode* debugRoot = nullptr);
  virtual ~ZarnMouseManImp();
  ZarnMouseManImp(const ZarnMouseManImp&) = delete;
  ZarnMouseManImp& operator=(const ZarnMouseManImp&) = delete;

  void Update(float elapsed);
  // The window procedure's wheel message: the signed high word of its wParam.
  void OnWheel(tl_int32 delta) { wheel = delta; }

  // The process-wide instance (made by the menu manager's set-up).
  static ZarnMouseManImp* GetInstance();
  static ZarnMouseManImp* Create(void* window, DbgMenuNode* debugRoot = nullptr);
  static void Destroy();
  // Where the buttons come from (none: they keep their state).
  static void SetButtonSource(const MouseButtonSource* source);

  void* window = nullptr;
  Button buttons[3];
  tl_int32 cursorX = 0;
  tl_int32 cursorY = 0;
  tl_int32 prevCursorX = 0;
  tl_int32 prevCursorY = 0;
  tl_int32 wheel = 0;
  tl_int32 prevWheel = 0;
  bool moved = false;
  DbgMenuItemNode* debugNode = nullptr;

 private:
  void UpdateCursor();
};

}  // namespace NS_ZARN
