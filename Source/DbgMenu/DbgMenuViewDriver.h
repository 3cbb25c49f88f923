// What moves a debug-menu view through the tree under the root each frame.
//
// A view shows one page: the deepest page open in the view along the cursors from the
// root (a node's cursor is the child carrying the view's cursor bit, its position the
// fallback). An entry under the cursor is entered when it is a node with children, or
// when it is an entry that a view replaces with a page (GetReplacement) and that page
// is one. The tree's own state says where each view is, so an entry removed under a
// cursor leaves the view on a valid entry and a page deleted by its holder is simply no
// longer entered.
//
// Per frame, on the shown page: the page's Hook0 gets the view bits and the frame's
// input; up and down move the cursor (one entry, wrapping at the ends; with the fast
// key a page of visible rows, stopping at the ends); cancel closes the page (nothing on
// the root); decide enters the entry under the cursor, or hands it the decide; left and
// right hand it a decrease or increase (wrapping permitted, x10 with the fast key). The
// held modifier key adds the x100 bit to a decide: the two-button entries' decide ("□+○").
#pragma once

#include "Source/DbgMenu/DbgMenuMan.h"

namespace NS_ZARN {

class DbgMenuItem;
class DbgMenuItemNode;
struct DbgMenuInput;

class DbgMenuViewDriver {
 public:
  // Pages deeper than this are not entered.
  static constexpr tl_int32 kMaxDepth = 32;

  // The shown page and, in path[0..depth), the pages above it from the root (path may
  // be null). The root itself when nothing is open.
  static DbgMenuItemNode* FindPage(DbgMenuItemNode* root, tl_int32 view, DbgMenuItemNode** path, tl_int32* depth);
  // The child under the view's cursor on the page (made consistent: exactly one child
  // carries the cursor bit and the position names it); null on an empty page.
  static DbgMenuItem* CursorEntry(DbgMenuItemNode* page, tl_int32 view);
  // The page an entry leads to (a node with children, or its replacement page when that
  // is one), asked with the input; null otherwise.
  static DbgMenuItemNode* PageOf(DbgMenuItem* entry, const DbgMenuInput& input);

  // One frame of navigation on the view.
  void Update(DbgMenuItemNode* root, tl_int32 view, tl_uint32 nav, bool fast);
  // Draws the shown page on the view's drawing object: the header lines (the page's
  // title, then those above it), the visible entries, the cursor, arrows and scroll bar.
  void Draw(DbgMenuItemNode* root, DbgMenuView& view);

  // The first entry shown on the view's page.
  tl_int32 GetFirstRow(tl_int32 view) const { return first_[view & 3]; }
  // The rows Draw lays out (set from the drawing object's visible rows each draw).
  void SetVisibleRows(tl_int32 view, tl_int32 rows) { rows_[view & 3] = rows < 1 ? 1 : rows; }

 private:
  tl_int32 first_[4] = {};
  tl_int32 rows_[4] = {4, 4, 4, 4};
};

}  // namespace NS_ZARN
