/*
 * Turns the system cursor, the window's wheel messages and a raw button record into mouse state
 * that callers read from public fields. Each Update first ages the wheel value, then lets
 * UpdateCursor map the cursor into the virtual screen, then steps the three buttons. Create,
 * GetInstance and Destroy manage one heap instance, while the button source is a separate global
 * that Destroy leaves set.
 */
#include "Source/Input/ZarnMouseManImp.h"

#include <initializer_list>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

namespace {

ZarnMouseManImp* g_mouseMan = nullptr;
// Not owned: only the pointer is kept, so the source has to stay alive until it is replaced or
// cleared.
const MouseButtonSource* g_buttonSource = nullptr;

constexpr tl_int32 kKeyCursor = 0;
constexpr tl_int32 kKeyWheel = 1;
constexpr tl_int32 kKeyFirstButton = 1000;
const tl_wchar* const kButtonNames[3] = {u"LeftClick", u"RightClick", u"MiddleClick"};

// Only the button rows react. The change lasts until the next Update with a button record, which
// treats a down set here as the button's previous state.
void DebugChange(ZarnMouseManImp* mouse, const DbgMenuInput& input, tl_int32 key) {
  if (key < kKeyFirstButton || key > kKeyFirstButton + 2) return;
  ZarnMouseManImp::Button& b = mouse->buttons[key - kKeyFirstButton];
  if (input.flags & DbgMenuInput::kDecide) {
    b.down = true;
    b.up = false;
  } else {
    b.up = true;
    b.down = false;
  }
}

void DebugPrint(ZarnMouseManImp* mouse, DbgMenuDraw& draw, tl_int32 key) {
  if (key == kKeyCursor) {
    draw.PrintLineF(u"Cursor Pos:%d %d", mouse->cursorX, mouse->cursorY);
  } else if (key == kKeyWheel) {
    draw.PrintLineF(u"Mouse Wheel:%d Prev Mouse Wheel:%d", mouse->wheel, mouse->prevWheel);
  } else if (key >= kKeyFirstButton && key <= kKeyFirstButton + 2) {
    const ZarnMouseManImp::Button& b = mouse->buttons[key - kKeyFirstButton];
    draw.PrintLineF(u"%s Down:%d HoldDown:%d Up:%d HoldDownTime:%.1f", kButtonNames[key - kKeyFirstButton],
                    b.down ? 1 : 0, b.held ? 1 : 0, b.up ? 1 : 0, static_cast<double>(b.holdTime));
  }
}

}  // namespace

ZarnMouseManImp::ZarnMouseManImp(DbgMenuNode* debugRoot) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(debugRoot, u"ZarnMouseMan");
  if (!node) return;
  debugNode = node;
  for (tl_int32 key : {kKeyCursor, kKeyWheel, kKeyFirstButton, kKeyFirstButton + 1, kKeyFirstButton + 2})
    DbgMenuAddOwned(node, new DbgMenuEzCbItem<ZarnMouseManImp, tl_int32>(this, &DebugChange, &DebugPrint, key));
}

ZarnMouseManImp::~ZarnMouseManImp() { DbgMenuRemoveOwned(debugNode); }

ZarnMouseManImp* ZarnMouseManImp::GetInstance() { return g_mouseMan; }

// A later call returns the existing instance and ignores both arguments, so the first window
// handle stays in use.
ZarnMouseManImp* ZarnMouseManImp::Create(void* windowHandle, DbgMenuNode* debugRoot) {
  if (!g_mouseMan) {
    g_mouseMan = new (TLGetDefaultHeap()) ZarnMouseManImp(debugRoot);
    if (g_mouseMan) g_mouseMan->window = windowHandle;
  }
  return g_mouseMan;
}

void ZarnMouseManImp::Destroy() {
  if (g_mouseMan) TLDelete(g_mouseMan);
  g_mouseMan = nullptr;
}

void ZarnMouseManImp::SetButtonSource(const MouseButtonSource* source) { g_buttonSource = source; }

void ZarnMouseManImp::Update(float elapsed) {
  // 1: a wheel value is seen for one update.
  if (wheel == prevWheel) {
    // A single message of 120 is copied to prevWheel by the first update and stays readable; the
    // second finds the two equal and clears it; the third brings prevWheel back to 0.
    wheel = 0;
  } else {
    prevWheel = wheel;
  }
  // 2: the cursor, only while input is active.
  if (PadMan::IsInputActive()) UpdateCursor();
  // 3: the buttons, always.
  const tl_uint8* pressed = g_buttonSource ? g_buttonSource->GetCurrentButtons() : nullptr;
  if (!pressed) return;
  for (tl_int32 i = 0; i < 3; ++i) {
    Button& b = buttons[i];
    if (!pressed[i]) {
      // True for just the first released update: the next one finds down and held already cleared.
      b.up = b.down || b.held;
      b.held = false;
      b.holdTime = 0.0f;
      b.down = false;
    } else if (b.down || b.held) {
      b.held = true;
      b.holdTime += elapsed;
      b.down = false;
    } else {
      // The first pressed update sets down and held together but adds no time, so three pressed
      // updates of 0.1 s give a holdTime of 0.2.
      b.down = true;
      b.up = false;
      b.held = true;
    }
  }
}

void ZarnMouseManImp::UpdateCursor() {
  POINT p = {0, 0};
  // Without a cursor position the cursor stays where it was.
  if (!GetCursorPos(&p)) return;
  tl_int32 x = p.x, y = p.y;
  RECT client = {0, 0, 0, 0};
  HWND handle = static_cast<HWND>(window);
  if (ScreenToClient(handle, &p)) {
    x = p.x;
    y = p.y;
    if (GetClientRect(handle, &client)) {
      const tl_int32 w = client.right - client.left;
      const tl_int32 h = client.bottom - client.top;
      // A minimised window has no client area to map into: the cursor stays.
      if (w <= 0 || h <= 0) return;
      // Compares w/h with 16:9 by cross-multiplying, which avoids rounding; 64 bits keep the
      // products from overflowing. In the wider case, a 2560 x 1080 client holds a picture 1920
      // wide with bars of 320, so x = 1280 maps to 640 and x = 0 to -213.
      if (static_cast<tl_int64>(w) * kScreenHeight > static_cast<tl_int64>(h) * kScreenWidth) {
        const float pictureWidth = static_cast<float>(h) * 1280.0f / 720.0f;
        x = static_cast<tl_int32>((x - (w - static_cast<double>(pictureWidth)) * 0.5) * 1280.0 / pictureWidth);
        y = static_cast<tl_int32>(static_cast<double>(y) * 720.0 / h);
      } else {
        // Bars above and below: a 1920 x 1200 client holds a picture 1080 high with bars of 60, so
        // y = 600 maps to 360.
        const float pictureHeight = static_cast<float>(w) * 720.0f / 1280.0f;
        x = static_cast<tl_int32>(static_cast<double>(x) * 1280.0 / w);
        y = static_cast<tl_int32>((y - (h - static_cast<double>(pictureHeight)) * 0.5) * 720.0 / pictureHeight);
      }
    }
  }
  prevCursorX = cursorX;
  prevCursorY = cursorY;
  cursorX = x;
  cursorY = y;
  moved = cursorX != prevCursorX || cursorY != prevCursorY;
}

}  // namespace NS_ZARN
