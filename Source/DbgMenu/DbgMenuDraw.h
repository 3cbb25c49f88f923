// The drawing interface of one debug-menu view. Entries print through PrintLine (one
// text) and PrintLineF (a format and its arguments) only; the other operations belong to
// the view that lays out its window. The operations are declared in the order in which
// a view's implementation provides them.
#pragma once

#include <cstdarg>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct DbgMenuPageTable;

class DbgMenuDraw {
 public:
  DbgMenuDraw() {}
  virtual ~DbgMenuDraw() {}
  DbgMenuDraw(const DbgMenuDraw&) = delete;
  DbgMenuDraw& operator=(const DbgMenuDraw&) = delete;

  virtual tl_int32 GetKind() = 0;
  // Advances the blink timer by the seconds.
  virtual void Tick(tl_float32 seconds) = 0;
  virtual void MoveByPad(tl_int32 enabled) = 0;
  // Starts a frame of this view's drawing: header lines, indent level and row restart.
  virtual void BeginDraw() = 0;
  virtual void SetDrawLayer(tl_int32 value) = 0;
  virtual void ResetDrawLayer() = 0;
  virtual void DrawBackground() = 0;
  virtual void DrawCursor() = 0;
  virtual void DrawScrollArrows(bool up, bool down) = 0;
  virtual void DrawScrollBar(tl_int32 total, tl_int32 first, tl_int32 visible) = 0;
  virtual void PrintHeaderF(const tl_wchar* format, ...) = 0;
  // Prints a text at the current indent level and row (the two numbers are not read).
  virtual void PrintLineAt(tl_int32 indent, tl_int32 row, const tl_wchar* text) = 0;
  // Prints a text and moves to the next row.
  virtual void PrintLine(const tl_wchar* text) = 0;
  // Formats into a temporary wide string and prints it with PrintLine.
  virtual void PrintLineV(const tl_wchar* format, va_list args);
  // PrintLineV with the variadic arguments.
  virtual void PrintLineF(const tl_wchar* format, ...);
  virtual tl_int32 GetVisibleRows() = 0;

 protected:
  DbgMenuPageTable* pageTable_ = nullptr;
  tl_int32 view_ = 0;
  tl_uint32 viewMask_ = 0;
  tl_uint8 active_ = 0;  // the view has the input focus
};

}  // namespace NS_ZARN
