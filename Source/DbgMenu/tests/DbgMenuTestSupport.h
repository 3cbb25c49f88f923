// A drawing target that records the lines entries print, and small nodes for the tree
// tests.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace dbgmenutest {

// Keeps every printed line; formatting goes through the interface's own PrintLineV.
class RecordingDraw : public NS_ZARN::DbgMenuDraw {
 public:
  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override { lines.clear(); }
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  void PrintLine(const tl_wchar* text) override { PrintLineAt(0, 0, text); }
  tl_int32 GetVisibleRows() override { return 4; }

  // The last line printed ("" when none).
  std::u16string Last() const { return lines.empty() ? std::u16string() : lines.back(); }

  std::vector<std::u16string> lines;
};

// Draws the entry once and returns its line.
inline std::u16string DrawnLine(NS_ZARN::DbgMenuItem& item) {
  RecordingDraw draw;
  item.Draw(draw, 0);
  return draw.Last();
}

inline std::u16string Title(NS_ZARN::DbgMenuNode& node) {
  NS_ZARN::DbgMenuString text;
  node.GetText(text);
  return std::u16string(text.c_str(), text.size());
}

inline NS_ZARN::DbgMenuInput Input(tl_uint32 flags) {
  NS_ZARN::DbgMenuInput input;
  input.flags = flags;
  return input;
}

// A node that keeps no children (the plain node's refusal).
class RefusingNode : public NS_ZARN::DbgMenuNode {
 public:
  void Update(const NS_ZARN::DbgMenuInput&, tl_uint32) override {}
  void Draw(NS_ZARN::DbgMenuDraw&, tl_uint32) override {}
  void GetText(NS_ZARN::DbgMenuString& text) override { text = u"refusing"; }
};

// An entry that notes its own destruction.
class WatchedItem : public NS_ZARN::DbgMenuItem {
 public:
  explicit WatchedItem(bool* destroyed) : destroyed_(destroyed) {}
  ~WatchedItem() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

}  // namespace dbgmenutest
