// The debug-menu manager and its views. The manager owns four views (view 0 on the main
// ring, views 1 to 3 on the other ring), each a controller and a drawing object, and one
// page table that all views share. DbgMenuHgDraw lays out a view's window: geometry and
// colours from the settings, movement and resizing by pad, the item lines, the cursor,
// the header lines, the scroll arrows and the scroll bar. It is also a plain line printer
// that other code constructs over the game's drawer for one debug display.
//
// The game supplies what the views read (window defaults, the pad, the drawer) through
// DbgMenuViewLinks; without links the built-in defaults hold, no pad moves a window and
// nothing is drawn. Main thread only.
#pragma once

#include "Source/DbgMenu/DbgMenuDraw.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

// One entry of the shared page table: a value, two small values and the ring links.
struct DbgMenuPageEntry {
  tl_uint32 value = 0;
  tl_uint16 first = 0;
  tl_uint16 second = 0;
  tl_uint16 previous = 0;
  tl_uint16 next = 0;
};

struct DbgMenuPageTable {
  static constexpr tl_int32 kEntries = 64;
  tl_int32 count = 0;                    // 0 when the array could not be allocated
  DbgMenuPageEntry* entries = nullptr;   // on the debug-menu heap
};

// A view's controller: the per-view cursor state the driver keeps.
class DbgMenuCtrl {
 public:
  DbgMenuCtrl(DbgMenuPageTable* pageTable, tl_int32 view);
  virtual ~DbgMenuCtrl() {}
  DbgMenuCtrl(const DbgMenuCtrl&) = delete;
  DbgMenuCtrl& operator=(const DbgMenuCtrl&) = delete;

  DbgMenuPageTable* GetPageTable() const { return pageTable_; }
  tl_int32 GetView() const { return view_; }
  tl_uint32 GetViewMask() const { return viewMask_; }

 private:
  DbgMenuPageTable* pageTable_;
  tl_int32 view_;         // 0..31
  tl_uint32 viewMask_;    // 1 << view
  tl_int32 values_[2] = {};
  tl_uint8 bytes_[2] = {};
};

// The drawer a window draws with: its state (each setter changes a field only when the
// value differs) and the two primitives the layout needs.
class DbgMenuDrawer {
 public:
  virtual ~DbgMenuDrawer() {}
  virtual void ResetState() = 0;
  virtual void SetTextSize(tl_float32 size) = 0;
  virtual void SetTextScale(tl_float32 x, tl_float32 y) = 0;
  virtual void ClearTextMode() = 0;
  virtual void SetLayerValue(tl_int32 value) = 0;
  virtual void SetBlendMode(tl_uint32 mode) = 0;
  virtual void SetFrameSetting(tl_uint32 setting) = 0;
  virtual void SetColor(const tl_float32 (&rgba)[4]) = 0;
  // A filled rectangle with its top-left corner at (x, y), in the current colour.
  virtual void FillRect(tl_float32 x, tl_float32 y, tl_float32 width, tl_float32 height) = 0;
  // A text at a screen position with the current text size and scale.
  virtual void Text(tl_float32 x, tl_float32 y, const tl_wchar* text) = 0;
};

struct DbgMenuWindowSettings {
  tl_float32 posX = 96.0f, posY = 96.0f;
  tl_float32 sizeX = 512.0f, sizeY = 512.0f;
  tl_float32 scaleX = 1.0f, scaleY = 1.0f;
  tl_float32 windowColor[4] = {0.0f, 0.0f, 0.0f, 0.1f};
  tl_float32 activeWindowColor[4] = {0.0f, 0.0f, 0.0f, 0.1f};
};

// The active user's pad as a window reads it: the held-button word and both sticks
// (x and y in -1..1).
struct DbgMenuPadState {
  // The navigation keys of the frame (nav): the directions repeat while held, decide,
  // cancel and the open/close toggle come once per press.
  static constexpr tl_uint32 kNavUp = 0x1;
  static constexpr tl_uint32 kNavDown = 0x2;
  static constexpr tl_uint32 kNavLeft = 0x4;
  static constexpr tl_uint32 kNavRight = 0x8;
  static constexpr tl_uint32 kNavDecide = 0x10;
  static constexpr tl_uint32 kNavCancel = 0x20;
  static constexpr tl_uint32 kNavToggle = 0x40;
  // Hands the input focus to the next view (views 0 to 3 in turn).
  static constexpr tl_uint32 kNavNextView = 0x80;
  // The modifier key (□) held: with the frame's decide the entry also gets kTimes100, so
  // the two-button entries act only while it is held.
  static constexpr tl_uint32 kNavModifier = 0x100;

  tl_uint32 held = 0;
  tl_float32 stick[2][2] = {};
  tl_uint32 nav = 0;
};

class DbgMenuViewLinks {
 public:
  virtual ~DbgMenuViewLinks() {}
  // The initial window settings (called once per window, at construction).
  virtual void ReadWindowSettings(DbgMenuWindowSettings& settings) = 0;
  // False when there is no pad.
  virtual bool ReadPad(DbgMenuPadState& state) = 0;
  // The game's drawer; null while there is none.
  virtual DbgMenuDrawer* GetDrawer() = 0;
};

class DbgMenuHgDraw : public DbgMenuDraw {
 public:
  static constexpr tl_uint32 kMoveBit = 1u << 13;
  static constexpr tl_uint32 kFastBit = 1u << 15;

  // Reads the window settings from the links (the built-in defaults without them).
  DbgMenuHgDraw(DbgMenuDrawer* drawer, DbgMenuViewLinks* links);
  void Attach(DbgMenuPageTable* pageTable, tl_int32 view, tl_uint32 viewMask);

  tl_int32 GetKind() override { return 0; }
  void Tick(tl_float32 seconds) override;
  void MoveByPad(tl_int32 enabled) override;
  void BeginDraw() override;
  void SetDrawLayer(tl_int32 value) override;
  void ResetDrawLayer() override;
  void DrawBackground() override;
  void DrawCursor() override;
  void DrawScrollArrows(bool up, bool down) override;
  void DrawScrollBar(tl_int32 total, tl_int32 first, tl_int32 visible) override;
  void PrintHeaderF(const tl_wchar* format, ...) override;
  void PrintLineAt(tl_int32 indent, tl_int32 row, const tl_wchar* text) override;
  void PrintLine(const tl_wchar* text) override;
  tl_int32 GetVisibleRows() override;

  // The pad step of MoveByPad with a given pad.
  void MoveWith(const DbgMenuPadState& pad);

  void SetActive(bool active) { active_ = active ? 1 : 0; }
  bool IsActive() const { return active_ != 0; }
  void SetIndent(tl_int32 indent) { indent_ = indent; }
  void SetRow(tl_int32 row) { row_ = row; }
  tl_int32 GetIndent() const { return indent_; }
  tl_int32 GetRow() const { return row_; }
  tl_int32 GetHeaderCount() const { return headerCount_; }
  tl_float32 GetBlinkTimer() const { return blink_; }
  const DbgMenuWindowSettings& GetWindow() const { return window_; }
  DbgMenuWindowSettings& Window() { return window_; }
  tl_int32 GetView() const { return view_; }
  DbgMenuPageTable* GetPageTable() const { return pageTable_; }

 private:
  DbgMenuDrawer* drawer_;
  DbgMenuViewLinks* links_;
  DbgMenuWindowSettings window_;
  tl_int32 headerCount_ = 0;
  tl_int32 indent_ = 0;
  tl_int32 row_ = 0;
  tl_float32 blink_ = 0.0f;
  tl_float32 arrowOffset_ = 0.0f;  // half-row offset of the scroll arrows
};

// One view: its number, its ring links, its controller and its drawing object.
struct DbgMenuView {
  tl_int32 view = 0;
  DbgMenuView* previous = nullptr;
  DbgMenuView* next = nullptr;
  DbgMenuCtrl* ctrl = nullptr;
  DbgMenuDraw* draw = nullptr;
};

class DbgMenuItem;
class DbgMenuItemNode;
class DbgMenuViewDriver;

class DbgMenuMan {
 public:
  virtual ~DbgMenuMan();
  DbgMenuMan(const DbgMenuMan&) = delete;
  DbgMenuMan& operator=(const DbgMenuMan&) = delete;

  // Makes the manager on the default heap (nothing when it exists); on failure none.
  static void Create();
  // Deletes the manager and its views (nothing without one).
  static void Destroy();
  static DbgMenuMan* GetInstance();
  // CreateViews on the manager when there is one.
  static void CreateViewsIfPresent();

  // Where the views take their settings, pad and drawer (null: none); kept for views
  // made afterwards.
  static void SetLinks(DbgMenuViewLinks* links);
  static DbgMenuViewLinks* GetLinks();
  // The heap of the view records and the page table (null: the debug-menu heap).
  static void SetViewHeap(TLKR::TLAllocator* heap);

  // Builds the page table, then views 0 to 3 (view 0 on the main ring, the others on the
  // other ring). A view whose record cannot be allocated is left out.
  void CreateViews();

  DbgMenuPageTable* GetPageTable() const { return pageTable_; }
  DbgMenuView* GetMainRing() const { return mainRing_; }
  DbgMenuView* GetOtherRing() const { return otherRing_; }
  // The view of the number on either ring; null when absent.
  DbgMenuView* FindView(tl_int32 view) const;

  // The debug menu over the game: closed at start. While it is open, each Step moves
  // the focused view (view 0 at first) through the tree under the root by the pad and
  // draws every shown view, the focused one active; while it is closed nothing is drawn.
  // The next-view key hands the focus to the next view that exists; a view shown for the
  // first time opens on the page of the view it takes the focus from, its window set off
  // from that view's by 32 units each way.
  bool IsOpen() const { return open_; }
  void SetOpen(bool open) { open_ = open; }
  // One frame: the pad from the links (the toggle key opens and closes the menu), then,
  // while open, the focused view's window movement, blink and navigation and the drawing
  // of the shown views.
  void Step(DbgMenuItemNode* root, tl_float32 seconds);
  // The program's debug-menu root, under which the families hang their pages: the program
  // sets it when it makes the root and clears it before deleting it (nullptr without one).
  static void SetProgramRoot(DbgMenuItemNode* root);
  static DbgMenuItemNode* GetProgramRoot();
  // Step on the manager when there is one.
  static void StepIfPresent(DbgMenuItemNode* root, tl_float32 seconds);
  // Step with a given pad (the pad of the links is not read).
  void StepWith(DbgMenuItemNode* root, const DbgMenuPadState& pad, bool hasPad, tl_float32 seconds);
  DbgMenuViewDriver* GetDriver() const { return driver_; }
  // The view with the input focus, and the views shown so far (bit n: view n).
  tl_int32 GetFocusView() const { return focus_; }
  tl_uint32 GetShownViews() const { return shown_; }

 private:
  DbgMenuMan() {}
  static void Insert(DbgMenuView*& ring, DbgMenuView* record);
  void DeleteRing(DbgMenuView*& ring);
  void FocusNextView(DbgMenuItemNode* root);

  DbgMenuItem* ownedEntry_ = nullptr;
  DbgMenuPageTable* pageTable_ = nullptr;
  DbgMenuView* mainRing_ = nullptr;
  DbgMenuView* otherRing_ = nullptr;
  tl_uint32 reserved_ = 0;
  TLKR::TLAllocator* heap_ = nullptr;  // where the views and the page table were made
  DbgMenuViewDriver* driver_ = nullptr;  // made with the views
  bool open_ = false;
  tl_int32 focus_ = 0;
  tl_uint32 shown_ = 1;
};

}  // namespace NS_ZARN
