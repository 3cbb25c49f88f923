/*
 * Runs the debug menu's windows over a shared item tree, from building the views to stepping and
 * drawing them frame by frame. CreateViews takes the links and the heap from file-wide pointers,
 * so both have to be set before it runs. In a frame, Step reads the pad and StepWith settles open
 * state and focus, marks the active window, moves it, passes navigation to the driver and has the
 * driver draw the shown views. The window object keeps the header count, indent and row as a
 * running print position, which BeginDraw resets, so it has to come before the frame's printing.
 */
#include "Source/DbgMenu/DbgMenuMan.h"

#include <initializer_list>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuViewDriver.h"

namespace NS_ZARN {

namespace {

DbgMenuMan* g_manager = nullptr;
DbgMenuViewLinks* g_links = nullptr;
TLKR::TLAllocator* g_viewHeap = nullptr;

// Consulted when CreateViews runs, which stores the result in heap_; a later SetViewHeap therefore
// does not change where existing views are freed.
TLKR::TLAllocator* ViewHeap() { return g_viewHeap ? g_viewHeap : DbgMenuMemoryTraits::GetAllocator(); }

constexpr tl_float32 kLineHeight = 30.0f;
constexpr tl_float32 kIndentWidth = 28.0f;
constexpr tl_float32 kMargin = 30.0f;
constexpr tl_float32 kHeaderShrink = 0.8f;

tl_float32 Clamp(tl_float32 v, tl_float32 low, tl_float32 high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

// ---- DbgMenuCtrl

DbgMenuCtrl::DbgMenuCtrl(DbgMenuPageTable* pageTable, tl_int32 view)
    : pageTable_(pageTable), view_(view < 0 ? 0 : (view > 31 ? 31 : view)), viewMask_(1u << view_) {}

// ---- DbgMenuHgDraw

DbgMenuHgDraw::DbgMenuHgDraw(DbgMenuDrawer* drawer, DbgMenuViewLinks* links) : drawer_(drawer), links_(links) {
  if (links_) links_->ReadWindowSettings(window_);
}

void DbgMenuHgDraw::Attach(DbgMenuPageTable* pageTable, tl_int32 view, tl_uint32 viewMask) {
  pageTable_ = pageTable;
  view_ = view;
  viewMask_ = viewMask;
}

void DbgMenuHgDraw::Tick(tl_float32 seconds) {
  blink_ += seconds;
  // The overshoot past one second is dropped, not carried over. DrawCursor shows the filled mark
  // while the timer is below 0.5, so the active cursor is filled for about half of the cycle.
  if (blink_ > 1.0f) blink_ = 0.0f;
}

void DbgMenuHgDraw::MoveByPad(tl_int32 enabled) {
  if (!enabled || !links_) return;
  DbgMenuPadState pad;
  if (links_->ReadPad(pad)) MoveWith(pad);
}

void DbgMenuHgDraw::MoveWith(const DbgMenuPadState& pad) {
  DbgMenuWindowSettings& w = window_;
  const bool move = (pad.held & kMoveBit) != 0;
  const bool fast = (pad.held & kFastBit) != 0;
  if (move) {
    const tl_float32 k = fast ? 40.0f : 10.0f;
    w.posX += pad.stick[0][0] * k;
    // Screen y grows downwards here (a higher row is drawn at a larger y), so the stick's y is
    // subtracted and a positive value moves the window up.
    w.posY -= pad.stick[0][1] * k;
    if (!fast) {
      w.sizeX += pad.stick[1][0] * 10.0f;
      w.sizeY -= pad.stick[1][1] * 10.0f;
    } else {
      w.scaleX += pad.stick[1][0] * 0.1f;
      w.scaleY -= pad.stick[1][1] * 0.1f;
    }
  }
  // The limits apply even when the move key is not held. FocusNextView relies on this when it
  // passes an empty pad to bring a shifted window back into range.
  if (w.posX < 32.0f) w.posX = 32.0f;
  if (w.posY < 32.0f) w.posY = 32.0f;
  if (w.posX > 1152.0f) w.posX = 1152.0f;
  if (w.posY > 592.0f) w.posY = 592.0f;
  w.scaleX = Clamp(w.scaleX, 0.5f, 1.5f);
  w.scaleY = Clamp(w.scaleY, 0.5f, 1.5f);
  if (w.sizeX < 128.0f) w.sizeX = 128.0f;
  // Leaves room for four lines under the margin, matching the minimum in GetVisibleRows: at scale
  // 1 this is 150, and (150 - 30) / 30 = 4; at scale 0.5 it is 90, and (90 - 30) / 15 = 4. It uses
  // scaleY, so the scale has to be clamped first.
  const tl_float32 minHeight = w.scaleY * 120.0f + 30.0f;
  if (w.sizeY < minHeight) w.sizeY = minHeight;
  if (w.sizeX > 1152.0f) w.sizeX = 1152.0f;
  if (w.sizeY > 592.0f) w.sizeY = 592.0f;
}

void DbgMenuHgDraw::BeginDraw() {
  // The counters are reset before the drawer test because PrintHeaderF and PrintLine count even
  // without a drawer.
  headerCount_ = 0;
  indent_ = 0;
  row_ = 0;
  if (!drawer_) return;
  drawer_->ResetState();
  drawer_->SetTextSize(28.0f);
  drawer_->SetTextScale(window_.scaleX, window_.scaleY);
  drawer_->ClearTextMode();
}

void DbgMenuHgDraw::SetDrawLayer(tl_int32 value) {
  if (drawer_) drawer_->SetLayerValue(value);
}

void DbgMenuHgDraw::ResetDrawLayer() {
  if (drawer_) drawer_->SetLayerValue(-1);
}

void DbgMenuHgDraw::DrawBackground() {
  if (!drawer_) return;
  const DbgMenuWindowSettings& w = window_;
  if (active_) {
    if (w.activeWindowColor[3] > 0.0f) {
      drawer_->SetColor(w.activeWindowColor);
      // The active window reaches 6 units further left, under the strip where DrawScrollBar draws;
      // its right edge stays at posX + sizeX.
      drawer_->FillRect(w.posX - 6.0f, w.posY, w.sizeX + 6.0f, w.sizeY);
    }
  } else if (w.windowColor[3] > 0.0f) {
    drawer_->SetColor(w.windowColor);
    drawer_->FillRect(w.posX, w.posY, w.sizeX, w.sizeY);
  }
}

void DbgMenuHgDraw::DrawCursor() {
  if (!drawer_) return;
  const DbgMenuWindowSettings& w = window_;
  // One indent step left of the text column: at indent 0 the mark stands at posX + 2, while the
  // line's text starts at posX + 30.
  const tl_float32 x = w.posX + kMargin + static_cast<tl_float32>(indent_ - 1) * kIndentWidth;
  const tl_float32 y = w.posY + kMargin + static_cast<tl_float32>(row_) * kLineHeight * w.scaleY;
  drawer_->SetTextScale(1.0f, w.scaleY);
  drawer_->Text(x, y, active_ && blink_ < 0.5f ? u"◆" : u"◇");
  // The item lines printed next depend on the window's own scale, so it has to be restored after
  // the mark.
  drawer_->SetTextScale(w.scaleX, w.scaleY);
}

void DbgMenuHgDraw::DrawScrollArrows(bool up, bool down) {
  if (!drawer_ || (!up && !down)) return;
  const DbgMenuWindowSettings& w = window_;
  const tl_float32 x = w.posX + kMargin + static_cast<tl_float32>(indent_ - 1) * kIndentWidth;
  drawer_->SetTextScale(1.0f, w.scaleY);
  if (up) drawer_->Text(x, w.posY + kMargin + (0.0f - arrowOffset_ * kLineHeight * 0.5f) * w.scaleY, u"△");
  if (down) {
    // The down arrow sits on the last visible row. With the default window 16 rows fit, so it is
    // drawn at row 15, which is 96 + 30 + 450 = 576 when arrowOffset_ is 0.
    const tl_float32 rows = static_cast<tl_float32>(GetVisibleRows() - 1);
    drawer_->Text(x, w.posY + kMargin + (rows * kLineHeight + arrowOffset_ * kLineHeight * 0.5f) * w.scaleY, u"▽");
  }
  drawer_->SetTextScale(w.scaleX, w.scaleY);
}

void DbgMenuHgDraw::DrawScrollBar(tl_int32 total, tl_int32 first, tl_int32 visible) {
  if (!drawer_ || !active_ || visible <= 0) return;
  const DbgMenuWindowSettings& w = window_;
  static const tl_float32 kGrey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  drawer_->SetColor(kGrey);
  drawer_->SetBlendMode(7);
  drawer_->SetFrameSetting(1);
  drawer_->FillRect(w.posX - 6.0f, w.posY, 6.0f, w.sizeY);
  drawer_->SetFrameSetting(0);
  // An empty list has no thumb (the share would divide by zero).
  if (total <= 0) return;
  // The thumb covers the visible share of the list. For 40 entries, first 10 and 16 visible in a
  // window at y 96 with height 512, top is 96 + 128 = 224 and bottom is 96 + 332.8 = 428.8.
  const tl_float32 top = w.posY + w.sizeY * static_cast<tl_float32>(first) / static_cast<tl_float32>(total);
  const tl_float32 bottom =
      w.posY + w.sizeY * static_cast<tl_float32>(first + visible) / static_cast<tl_float32>(total);
  drawer_->FillRect(w.posX - 6.0f, top, 6.0f, bottom - top);
}

void DbgMenuHgDraw::PrintHeaderF(const tl_wchar* format, ...) {
  // Counted before the early return, so GetHeaderCount also includes headers that are not drawn.
  // An inactive window shows just the first one.
  const tl_int32 n = headerCount_++;
  if (!drawer_ || (!active_ && n > 0)) return;
  DbgMenuString text(active_ ? u"■" : u"□");
  DbgMenuString body;
  va_list args;
  va_start(args, format);
  body.FormatVInPlace(format ? format : u"", args);
  va_end(args);
  text += body.c_str();
  tl_float32 scale = 1.0f;
  tl_float32 rise = 0.0f;
  // Later headers stack upwards and shrink. Header 0 has scale 1 and rise 0, header 1 has 0.8 and
  // 0.8 (24 units above posY), header 2 has 0.64 and 1.44 (43.2 units above).
  for (tl_int32 i = 0; i < n; ++i) {
    scale *= kHeaderShrink;
    rise += scale;
  }
  const DbgMenuWindowSettings& w = window_;
  drawer_->SetTextScale(scale, scale);
  drawer_->Text(w.posX, w.posY - kLineHeight * rise, text.c_str());
  drawer_->SetTextScale(w.scaleX, w.scaleY);
}

void DbgMenuHgDraw::PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) {
  if (!drawer_) return;
  const DbgMenuWindowSettings& w = window_;
  // The position comes from indent_ and row_, as left by SetIndent, SetRow and PrintLine. At scale
  // 1, indent 2 and row 3 give posX + 86 and posY + 120. The row is not advanced here; PrintLine
  // does that.
  drawer_->Text(w.posX + kMargin + w.scaleX * (static_cast<tl_float32>(indent_) * kIndentWidth),
                w.posY + kMargin + w.scaleY * (static_cast<tl_float32>(row_) * kLineHeight), text ? text : u"");
}

void DbgMenuHgDraw::PrintLine(const tl_wchar* text) {
  PrintLineAt(indent_, row_, text);
  ++row_;
}

tl_int32 DbgMenuHgDraw::GetVisibleRows() {
  // The cast drops a partly fitting row: height 512 gives 482 / 30 = 16 rows at scale 1, and 482 /
  // 45 = 10 at scale 1.5.
  const tl_int32 rows = static_cast<tl_int32>((window_.sizeY - kMargin) / (window_.scaleY * kLineHeight));
  return rows < 4 ? 4 : rows;
}

// ---- DbgMenuMan

void DbgMenuMan::Create() {
  if (g_manager) return;
  g_manager = new (TLGetDefaultHeap()) DbgMenuMan();
}

void DbgMenuMan::Destroy() {
  DbgMenuMan* manager = g_manager;
  if (!manager) return;
  TLDelete(manager);
  g_manager = nullptr;
}

DbgMenuMan* DbgMenuMan::GetInstance() { return g_manager; }

namespace {
DbgMenuItemNode* g_programRoot = nullptr;
}  // namespace

void DbgMenuMan::SetProgramRoot(DbgMenuItemNode* root) { g_programRoot = root; }
DbgMenuItemNode* DbgMenuMan::GetProgramRoot() { return g_programRoot; }

void DbgMenuMan::CreateViewsIfPresent() {
  if (g_manager) g_manager->CreateViews();
}

void DbgMenuMan::SetLinks(DbgMenuViewLinks* links) { g_links = links; }
DbgMenuViewLinks* DbgMenuMan::GetLinks() { return g_links; }
void DbgMenuMan::SetViewHeap(TLKR::TLAllocator* heap) { g_viewHeap = heap; }

void DbgMenuMan::Insert(DbgMenuView*& ring, DbgMenuView* record) {
  if (!ring) {
    record->previous = record;
    record->next = record;
  } else {
    // The new record goes in front of the head and becomes the head, so inserting 1, 2, 3 gives
    // the order 3, 2, 1. The old tail is reached through ring->previous, so its next link must be
    // set before that pointer is overwritten.
    record->next = ring;
    record->previous = ring->previous;
    ring->previous->next = record;
    ring->previous = record;
  }
  ring = record;
}

void DbgMenuMan::CreateViews() {
  // The views are built once; a second call finds them built.
  if (pageTable_ || mainRing_ || otherRing_) return;
  TLKR::TLAllocator* heap = ViewHeap();
  // Kept because the destructor must return the memory to the heap it came from.
  heap_ = heap;
  pageTable_ = new (heap) DbgMenuPageTable();
  if (pageTable_) {
    void* block = heap->Allocate(sizeof(DbgMenuPageEntry) * DbgMenuPageTable::kEntries);
    if (block) {
      DbgMenuPageEntry* entries = static_cast<DbgMenuPageEntry*>(block);
      for (tl_int32 i = 0; i < DbgMenuPageTable::kEntries; ++i) {
        new (&entries[i]) DbgMenuPageEntry();
        // Links the entries into a circle by index. Adding kEntries - 1 instead of subtracting 1
        // avoids a negative remainder: entry 0 gets previous 63, and entry 63 gets next 0.
        entries[i].previous = static_cast<tl_uint16>((i + DbgMenuPageTable::kEntries - 1) % DbgMenuPageTable::kEntries);
        entries[i].next = static_cast<tl_uint16>((i + 1) % DbgMenuPageTable::kEntries);
      }
      pageTable_->entries = entries;
      pageTable_->count = DbgMenuPageTable::kEntries;
    }
  }
  for (tl_int32 view = 0; view < 4; ++view) {
    DbgMenuView* record = new (heap) DbgMenuView();
    if (!record) continue;
    record->view = view;
    DbgMenuCtrl* ctrl = new (heap) DbgMenuCtrl(pageTable_, view);
    DbgMenuHgDraw* draw =
        new (16, heap) DbgMenuHgDraw(g_links ? g_links->GetDrawer() : nullptr, g_links);
    if (draw) draw->Attach(pageTable_, view, 1u << view);
    record->ctrl = ctrl;
    record->draw = draw;
    // The record joins its ring even if its controller or drawing object could not be made, so
    // code that walks the rings has to expect null in ctrl and draw.
    Insert(view == 0 ? mainRing_ : otherRing_, record);
  }
  driver_ = new (heap) DbgMenuViewDriver();
}

void DbgMenuMan::StepIfPresent(DbgMenuItemNode* root, tl_float32 seconds) {
  if (g_manager) g_manager->Step(root, seconds);
}

void DbgMenuMan::Step(DbgMenuItemNode* root, tl_float32 seconds) {
  DbgMenuPadState pad;
  const bool hasPad = g_links && g_links->ReadPad(pad);
  StepWith(root, pad, hasPad, seconds);
}

void DbgMenuMan::StepWith(DbgMenuItemNode* root, const DbgMenuPadState& pad, bool hasPad, tl_float32 seconds) {
  // The toggle is handled before the next-view key, so a frame carrying both on a closed menu
  // opens it and moves the focus at once.
  if (hasPad && (pad.nav & DbgMenuPadState::kNavToggle)) open_ = !open_;
  if (open_ && hasPad && (pad.nav & DbgMenuPadState::kNavNextView)) FocusNextView(root);
  DbgMenuView* view = FindView(focus_);
  if (!view) {
    focus_ = 0;
    view = FindView(0);
  }
  // Done before the early return below, so closing the menu also marks the windows inactive.
  for (tl_int32 n = 0; n < 4; ++n) {
    DbgMenuView* record = FindView(n);
    if (auto* draw = record ? dynamic_cast<DbgMenuHgDraw*>(record->draw) : nullptr) draw->SetActive(open_ && record == view);
  }
  if (!open_ || !root || !view || !driver_) return;
  if (auto* draw = dynamic_cast<DbgMenuHgDraw*>(view->draw)) {
    if (hasPad) draw->MoveWith(pad);
    draw->Tick(seconds);
  }
  // The window keys (move, fast) steer the window, not the cursor.
  const bool moving = (pad.held & DbgMenuHgDraw::kMoveBit) != 0;
  if (hasPad && !moving) {
    // The toggle and next-view keys were already used above and are masked out, so the driver does
    // not see them.
    driver_->Update(root, focus_,
                    pad.nav & ~(DbgMenuPadState::kNavToggle | DbgMenuPadState::kNavNextView),
                    (pad.held & DbgMenuHgDraw::kFastBit) != 0);
  }
  // The inactive views first, so that the focused window lies on top.
  for (tl_int32 n = 0; n < 4; ++n) {
    DbgMenuView* record = FindView(n);
    if (record && record != view && (shown_ & (1u << n))) driver_->Draw(root, *record);
  }
  driver_->Draw(root, *view);
}

void DbgMenuMan::FocusNextView(DbgMenuItemNode* root) {
  const tl_int32 from = focus_;
  for (tl_int32 step = 1; step <= 4; ++step) {
    // The mask wraps the number, so view 3 is followed by 0. Absent views are skipped, and the
    // fourth step comes back to the starting view, which keeps the focus if it is alone.
    const tl_int32 n = (from + step) & 3;
    DbgMenuView* record = FindView(n);
    if (!record) continue;
    focus_ = n;
    // Copying page and window happens on the first showing; afterwards the view returns with its
    // own page and position.
    if (!(shown_ & (1u << n))) {
      shown_ |= 1u << n;
      if (root && n != from) root->CopyViewState(n, from);
      DbgMenuView* source = FindView(from);
      auto* to = dynamic_cast<DbgMenuHgDraw*>(record->draw);
      auto* of = source ? dynamic_cast<DbgMenuHgDraw*>(source->draw) : nullptr;
      if (to && of && to != of) {
        DbgMenuWindowSettings& w = to->Window();
        w = of->GetWindow();
        w.posX += 32.0f;
        w.posY += 32.0f;
        // With no key held, MoveWith applies just its limits. A source window at x 1140 would give
        // 1172, which becomes 1152, so near an edge the offset is smaller than 32.
        DbgMenuPadState still;
        to->MoveWith(still);  // clamps the window into the screen
      }
    }
    return;
  }
}

DbgMenuView* DbgMenuMan::FindView(tl_int32 view) const {
  for (DbgMenuView* ring : {mainRing_, otherRing_}) {
    DbgMenuView* record = ring;
    if (!record) continue;
    // The rings are circular and have no null end, so the walk stops when it is back at the head.
    do {
      if (record->view == view) return record;
      record = record->next;
    } while (record != ring);
  }
  return nullptr;
}

void DbgMenuMan::DeleteRing(DbgMenuView*& ring) {
  while (ring) {
    DbgMenuView* record = ring;
    // A record linked to itself is the last one. Otherwise the head moves on and the neighbours
    // are joined before the record is deleted, so the ring stays whole for the next pass.
    if (record->next == record) {
      ring = nullptr;
    } else {
      ring = record->next;
      record->previous->next = record->next;
      record->next->previous = record->previous;
    }
    TLDeleteToHeap(record->draw, heap_);
    TLDeleteToHeap(record->ctrl, heap_);
    TLDeleteToHeap(record, heap_);
  }
}

DbgMenuMan::~DbgMenuMan() {
  // The page table goes after the views because their controllers and drawing objects hold
  // pointers to it.
  TLDeleteToHeap(driver_, heap_);
  DeleteRing(otherRing_);
  DeleteRing(mainRing_);
  if (pageTable_) {
    // The entries were built in a raw block, so the block is freed directly, and before the table
    // that holds its address.
    if (pageTable_->entries) heap_->Free(pageTable_->entries);
    TLDeleteToHeap(pageTable_, heap_);
    pageTable_ = nullptr;
  }
  if (ownedEntry_) delete ownedEntry_;
  ownedEntry_ = nullptr;
}

}  // namespace NS_ZARN
