/*
 * Draws one page of a list file each frame and turns pad input into a row, a page and a result for
 * the owning step. Update works in a fixed order: it brings the page into range, moves the cursor,
 * draws, and only then tests confirm and cancel, so the entry returned is the one just drawn under
 * the cursor. Two helpers read file names: one finds the last path component, the other compares
 * extensions.
 */
#include "Source/Task/DebugSteps/DbgListScreen.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {


tl_wchar Fold(tl_wchar c) { return c >= u'A' && c <= u'Z' ? static_cast<tl_wchar>(c + (u'a' - u'A')) : c; }

}  // namespace

bool DbgHasExtension(const tl_wchar* name, const tl_wchar* extension) {
  if (!name || !extension) return false;
  const tl_wchar* dot = nullptr;
  for (const tl_wchar* c = name; *c; ++c) {
    if (*c == u'.') dot = c;
    // A dot in a folder name does not count: "dir.v1/file" has no extension.
    if (*c == u'/' || *c == u'\\') dot = nullptr;
  }
  if (!dot) return false;
  const tl_wchar* a = dot + 1;
  const tl_wchar* b = extension;
  while (*a && *b && Fold(*a) == Fold(*b)) ++a, ++b;
  // Both texts must end together, so "tpf" does not match "tpfx".
  return *a == 0 && *b == 0;
}

void DbgListScreen::SetSelection(tl_int32 index) {
  if (index < 0) index = 0;
  row = index % kRows;
  page = index / kRows;
}

tl_int32 DbgListScreen::PageCount(tl_int32 entries) {
  const tl_int32 pages = (entries + kRows - 1) / kRows;
  // At least one page, because Update takes remainders by this number even for an empty list.
  return pages < 1 ? 1 : pages;
}

const tl_wchar* DbgListScreen::LastComponent(const tl_wchar* name) {
  if (!name) return nullptr;
  const tl_wchar* last = name;
  for (const tl_wchar* c = name; *c; ++c) {
    // "menu:/a.tpf" gives "a.tpf"; a name that ends in a separator gives an empty text.
    if (*c == u'/' || *c == u'\\' || *c == u':') last = c + 1;
  }
  return last;
}

void DbgListScreen::SetSparePlan(bool spare) {
  HgManImp* graphics = HgManImp::GetInstance();
  if (graphics) graphics->SetMainPlanOverride(spare ? graphics->GetSparePlan() : 0);
}

DbgListScreen::Result DbgListScreen::Update(FileCap* list, bool lastComponent, tl_int32* index) {
  SetSparePlan(true);
  GameFlowLinks& links = FlowLinks();
  DebugStepLinks& debug = DebugLinks();
  const tl_int32 slot = FlowActivePadSlot();
  const tl_int32 count = debug.GetListCount(list);
  const tl_int32 pages = PageCount(count);
  // SetSelection does not know the length of the list, so a stored page can lie past its end. With
  // 3 pages, page 5 becomes 2 and page -1 becomes 2.
  if (page < 0 || page >= pages) page = ((page % pages) + pages) % pages;
  // The cursor runs over all ten rows even on a short page, so it can rest on an empty row; the
  // confirm test below checks for that.
  if (links.IsPadOn(slot, FlowPad::kUp)) row = (row + kRows - 1) % kRows;
  if (links.IsPadOn(slot, FlowPad::kDown)) row = (row + 1) % kRows;
  if (links.IsPadOn(slot, DbgSteps::kLeft)) page = (page + pages - 1) % pages;
  if (links.IsPadOn(slot, DbgSteps::kRight)) page = (page + 1) % pages;

  tl_wchar line[DbgSteps::kTextLine];
  TLFormatW(line, DbgSteps::kTextLine - 1, u"←PAGE→ [%02d/%02d]", page + 1, pages);
  links.DrawDebugText(128.0f, 96.0f, line);
  for (tl_int32 r = 0; r < kRows; ++r) {
    const tl_int32 entry = page * kRows + r;
    const tl_wchar* sign = r == row ? u">>" : u"  ";
    if (entry < count) {
      const tl_wchar* name = debug.GetListName(list, entry);
      if (name && lastComponent) name = LastComponent(name);
      const tl_wchar* comment = debug.GetListComment(list, entry);
      if (comment) {
        TLFormatW(line, DbgSteps::kTextLine - 1, u"%s%s (%s)", sign, name ? name : u"", comment);
      } else {
        TLFormatW(line, DbgSteps::kTextLine - 1, u"%s%s", sign, name ? name : u"");
      }
    } else {
      TLFormatW(line, DbgSteps::kTextLine - 1, u"%s---", sign);
    }
    links.DrawDebugText(128.0f, 128.0f + 32.0f * static_cast<tl_float32>(r), line);
  }

  if (links.IsPadOn(slot, FlowPad::kConfirm)) {
    const tl_int32 entry = page * kRows + row;
    // On an empty row confirm gives no result and the cancel test still runs. On a real entry
    // confirm wins when both are pressed, and the spare plan stays set for the caller.
    if (entry < count) {
      if (index) *index = entry;
      return kConfirm;
    }
  }
  if (links.IsPadOn(slot, FlowPad::kCancel)) {
    SetSparePlan(false);
    return kBack;
  }
  return kNone;
}

}  // namespace NS_ZARN
