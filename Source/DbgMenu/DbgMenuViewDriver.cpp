/*
 * Works out which page a view shows by walking the tree from the root on each call, then applies
 * one frame of keys to that page or draws it. No page pointer is kept between calls: open bits,
 * cursor bits and positions live in the tree, and the driver stores just a first row and a row
 * count per view. Update and Draw both start with FindPage, which alternates CursorEntry and
 * PageOf to go down a level. Draw records the row count that Update's fast step uses, and Update
 * resets the first row on a page change so that Draw can scroll it to the cursor again.
 */
#include "Source/DbgMenu/DbgMenuViewDriver.h"

#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

namespace {

tl_int32 ChildCount(const DbgMenuItemNode* page) { return static_cast<tl_int32>(page->GetChildCount()); }

// Puts the view's cursor on the child at the index (clears it from the others).
void PlaceCursor(DbgMenuItemNode* page, tl_int32 view, tl_int32 index) {
  // View 2 uses bit 0x4. Every child is visited, so one child at most keeps the bit; index -1
  // clears it everywhere and stores position 0.
  const tl_uint32 bit = 1u << (view & 3);
  const tl_int32 count = ChildCount(page);
  for (tl_int32 i = 0; i < count; ++i) {
    DbgMenuItem* child = page->GetChild(static_cast<tl_size>(i));
    const tl_uint32 views = child->GetCursorViews();
    child->SetCursorViews(i == index ? (views | bit) : (views & ~bit));
  }
  page->SetPosition(view, static_cast<tl_uint16>(index < 0 ? 0 : index));
}

// The cursor's index on the page: the first child with the view's bit, else the
// position clamped to the children; -1 on an empty page.
tl_int32 CursorIndex(const DbgMenuItemNode* page, tl_int32 view) {
  const tl_int32 count = ChildCount(page);
  if (count == 0) return -1;
  const tl_uint32 bit = 1u << (view & 3);
  for (tl_int32 i = 0; i < count; ++i) {
    if (page->GetChild(static_cast<tl_size>(i))->GetCursorViews() & bit) return i;
  }
  // Position 7 on a page of three children gives index 2.
  const tl_int32 position = page->GetPosition(view);
  return position < count ? position : count - 1;
}

}  // namespace

// A node is returned as it is. Any other entry is asked for its replacement with the given input,
// so a decide in that input may be what brings the page into being.
DbgMenuItemNode* DbgMenuViewDriver::PageOf(DbgMenuItem* entry, const DbgMenuInput& input) {
  if (!entry) return nullptr;
  if (auto* node = dynamic_cast<DbgMenuItemNode*>(entry)) return node;
  return dynamic_cast<DbgMenuItemNode*>(entry->GetReplacement(input, 0));
}

DbgMenuItem* DbgMenuViewDriver::CursorEntry(DbgMenuItemNode* page, tl_int32 view) {
  if (!page) return nullptr;
  const tl_int32 index = CursorIndex(page, view);
  if (index < 0) return nullptr;
  // The lookup also writes: a cursor found through the position fallback gets its bit back here,
  // so even FindPage changes the tree.
  PlaceCursor(page, view, index);
  return page->GetChild(static_cast<tl_size>(index));
}

DbgMenuItemNode* DbgMenuViewDriver::FindPage(DbgMenuItemNode* root, tl_int32 view, DbgMenuItemNode** path,
                                             tl_int32* depth) {
  tl_int32 n = 0;
  DbgMenuItemNode* page = root;
  const tl_uint32 mask = 1u << (view & 3);
  const DbgMenuInput none;
  while (page && n < kMaxDepth) {
    // The blank input only asks for a page that already exists. With open pages A under the root
    // and B under A, path becomes {root, A}, depth is 2 and B is returned.
    DbgMenuItemNode* next = PageOf(CursorEntry(page, view), none);
    if (!next || next == page || !next->IsOpenInViews(mask)) break;
    // A page already on the path (a tree that leads back to itself) ends the walk.
    bool seen = false;
    for (tl_int32 i = 0; i < n && path; ++i) seen = seen || path[i] == next;
    if (seen || next == root) break;
    if (path) path[n] = page;
    ++n;
    page = next;
  }
  if (depth) *depth = n;
  return page;
}

void DbgMenuViewDriver::Update(DbgMenuItemNode* root, tl_int32 view, tl_uint32 nav, bool fast) {
  if (!root) return;
  view &= 3;
  const tl_uint32 mask = 1u << view;
  DbgMenuItemNode* path[kMaxDepth];
  tl_int32 depth = 0;
  DbgMenuItemNode* page = FindPage(root, view, path, &depth);

  DbgMenuInput input;
  if (nav & DbgMenuPadState::kNavLeft) input.flags |= DbgMenuInput::kDecrease | DbgMenuInput::kWrapDown;
  if (nav & DbgMenuPadState::kNavRight) input.flags |= DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp;
  // Fast without a step adds no flags, otherwise an idle frame would reach the entry's Update at
  // the end.
  if (fast && (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease))) {
    input.flags |= DbgMenuInput::kAccelerate | DbgMenuInput::kTimes10;
  }
  // The held modifier key goes with the decide only: alone or with a step it hands the
  // entry nothing more.
  if (nav & DbgMenuPadState::kNavDecide) {
    input.flags |= DbgMenuInput::kDecide;
    if (nav & DbgMenuPadState::kNavModifier) input.flags |= DbgMenuInput::kTimes100;
  }
  // The hook gets the flags even on a cancel frame, and it runs before the children are counted,
  // so navigation sees entries it added or removed.
  page->Hook0(mask, &input);

  if (nav & DbgMenuPadState::kNavCancel) {
    if (depth > 0) {
      page->CloseInViews(mask);
      first_[view] = 0;
    }
    return;
  }
  const tl_int32 count = ChildCount(page);
  tl_int32 index = CursorIndex(page, view);
  if (count > 0 && (nav & (DbgMenuPadState::kNavUp | DbgMenuPadState::kNavDown))) {
    const tl_int32 step = (nav & DbgMenuPadState::kNavDown) ? 1 : -1;
    if (fast) {
      index += step * rows_[view];
      // With 4 rows and 10 entries, a fast step down from 8 gives 12 and stops at 9.
      index = index < 0 ? 0 : (index >= count ? count - 1 : index);
    } else {
      // Adding count keeps the remainder from going negative: up from 0 of 10 is 9 % 10, the last
      // entry.
      index = (index + step + count) % count;
    }
    PlaceCursor(page, view, index);
    return;
  }
  DbgMenuItem* entry = index >= 0 ? page->GetChild(static_cast<tl_size>(index)) : nullptr;
  if (!entry) return;
  if (input.flags & DbgMenuInput::kDecide) {
    if (depth + 1 < kMaxDepth) {
      if (DbgMenuItemNode* next = PageOf(entry, input); next && next != page && next != root) {
        // The open bit is what makes the next FindPage go down into this page.
        next->OpenInViews(mask);
        CursorEntry(next, view);
        first_[view] = 0;
        return;
      }
    }
    // A replacement entry had its input through PageOf; other entries take it here.
    if (dynamic_cast<DbgMenuItemNode*>(entry) || !entry->GetReplacement(DbgMenuInput(), 0)) entry->Update(input, 0);
    return;
  }
  if (input.flags) entry->Update(input, 0);
}

void DbgMenuViewDriver::Draw(DbgMenuItemNode* root, DbgMenuView& record) {
  DbgMenuDraw* draw = record.draw;
  if (!root || !draw) return;
  const tl_int32 view = record.view & 3;
  DbgMenuItemNode* path[kMaxDepth];
  tl_int32 depth = 0;
  DbgMenuItemNode* page = FindPage(root, view, path, &depth);
  auto* hg = dynamic_cast<DbgMenuHgDraw*>(draw);

  draw->BeginDraw();
  draw->DrawBackground();
  // Header lines: the shown page first, then the pages above it up to the root.
  DbgMenuString title;
  for (tl_int32 level = depth; level >= 0; --level) {
    // FindPage fills path only below depth, so the shown page has to come from its return value.
    DbgMenuItemNode* node = level == depth ? page : path[level];
    title.clear();
    node->GetText(title);
    draw->PrintHeaderF(u"%s", title.c_str());
  }
  const tl_int32 rows = draw->GetVisibleRows();
  SetVisibleRows(view, rows);
  const tl_int32 count = ChildCount(page);
  const tl_int32 cursor = CursorIndex(page, view);
  tl_int32& first = first_[view];
  if (cursor >= 0 && cursor < first) first = cursor;
  // With 4 rows, cursor 9 and first 0, first becomes 6 and entries 6 to 9 are shown.
  if (cursor >= first + rows) first = cursor - rows + 1;
  // This matters on an empty page, where the cursor is -1 and neither line above corrects an old
  // first row.
  if (first > count - 1) first = count > 0 ? count - 1 : 0;
  if (first < 0) first = 0;
  if (hg) hg->SetIndent(1);
  tl_int32 cursorRow = -1;
  tl_int32 shown = 0;
  for (tl_int32 i = first; i < count && shown < rows; ++i, ++shown) {
    DbgMenuItem* child = page->GetChild(static_cast<tl_size>(i));
    // The row is read from the drawing object instead of computed as i - first, so it holds even
    // if an earlier entry printed no line or several.
    if (hg && i == cursor) cursorRow = hg->GetRow();
    if (auto* node = dynamic_cast<DbgMenuNode*>(child)) {
      title.clear();
      node->GetText(title);
      draw->PrintLine(title.c_str());
    } else {
      child->Draw(*draw, 0);
    }
  }
  const bool more = first + shown < count;
  if (hg && cursorRow >= 0) {
    const tl_int32 after = hg->GetRow();
    hg->SetRow(cursorRow);
    draw->DrawCursor();
    hg->SetRow(after);
  }
  if (hg) hg->SetRow(0);
  draw->DrawScrollArrows(first > 0, more);
  draw->DrawScrollBar(count, first, rows);
}

}  // namespace NS_ZARN
