// The paged list screen of the debug viewer steps: ten rows a page of a list file's
// entries (name and comment), a cursor row the active user's pad moves up and down
// (wrapping within the page), pages turned left and right (wrapping), a confirm that
// offers the entry under the cursor to the list's own action and a back that ends it.
// An empty list shows one page of empty rows.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FileCap;

// What the debug steps share: the task line their children run on, the pad's left and
// right inputs (second button word bits 8 and 9) and the size of a text line.
namespace DbgSteps {
constexpr tl_int32 kDebugLine = 2;
constexpr tl_int32 kLeft = 32 + 8;
constexpr tl_int32 kRight = 32 + 9;
constexpr tl_int32 kTextLine = 256;
}  // namespace DbgSteps

class DbgListScreen {
 public:
  static constexpr tl_int32 kRows = 10;
  enum Result : tl_int32 { kNone, kConfirm, kBack };

  // Row and page from a stored selection index (row = index mod 10, page = index / 10).
  void SetSelection(tl_int32 index);
  // One frame: the spare plan in place of the main plan, the pad, the page drawn; on
  // kConfirm `index` holds the entry (which exists); on kBack the plan override is
  // cleared. `lastComponent` shows each name without its folders.
  Result Update(FileCap* list, bool lastComponent, tl_int32* index);

  // (n + 9) / 10 pages, at least one.
  static tl_int32 PageCount(tl_int32 entries);
  // The name's last path component (after the last '/', '\\' or ':').
  static const tl_wchar* LastComponent(const tl_wchar* name);
  // The spare plan in place of the main plan, or the override cleared.
  static void SetSparePlan(bool spare);

  tl_int32 row = 0;
  tl_int32 page = 0;
};

// The extension of a file name (after its last '.'; empty when none); ASCII case folded
// comparison with the given one.
bool DbgHasExtension(const tl_wchar* name, const tl_wchar* extension);

}  // namespace NS_ZARN
