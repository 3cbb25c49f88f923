// The game's menu system: a framework menu system that knows the game. It serves the
// game's commands (event ids 1004 to 1017) and values (query ids 1003 to 1012), most of
// them over the menu manager's states; message texts and menu colours; texture packs
// for layouts, loaded through the file manager and delivered when they arrive; pointer
// hit areas (layout-check entries) that send their dialogs pointer events; and every
// frame it draws its dialogs into the menu renderer's drawing context. Main thread only.
#pragma once

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuNode;
class DbgMenuStaticLabelNode;
class EzDraw;
class FileCap;
class ZarnMouseManImp;

// The settings of one hit area.
struct LayoutCheckSettings {
  tl_uint8 kind = 0;
  tl_uint8 options = 0;     // bit 0 any visibility, bit 1 whole screen, bit 2 any activity
  tl_uint8 marginMode = 0;  // bit 0: the margins are scale factors
  float marginX = 0.0f;
  float marginY = 0.0f;
  float values[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float repeatTimer = 0.0f;
  float repeatInterval = 0.0f;
  float repeatDelay = 0.0f;
  tl_uint8 repeatState = 0;  // bit 0 repeat at press, bit 1 repeating
};
// Presets 'A' to 'J'; another letter gives the plain settings.
LayoutCheckSettings InitLayoutCheckSettings(char preset);

struct LayoutCheckEntry {
  enum : tl_uint8 { kOver = 1, kIn = 2, kOut = 4, kLDowned = 8, kRDowned = 16 };
  ZarnMenuDialog* dialog = nullptr;
  EzMenu::EzMenuDlgObj* object = nullptr;  // none: the dialog's own rectangle
  tl_int32 key = 0;
  LayoutCheckSettings settings;
  tl_uint8 flags = 0;
  DbgMenuItem* debugItem = nullptr;  // the entry's line on the system's debug page
};

// The pointer as the system reads it each frame (menu screen units).
struct MenuPointerRecord {
  enum : tl_uint8 { kPressed = 1, kReleased = 2, kHeld = 4 };
  float x = 0.0f, y = 0.0f;
  tl_uint8 moved = 0;
  float rightHold = 0.0f;
  tl_uint8 right = 0;
  float leftHold = 0.0f;
  tl_uint8 left = 0;
  float dt = 0.0f;
  tl_int32 wheel = 0;
};

// One outline of the layout debugger: a screen rectangle and its label (none for a hit
// area).
struct LayoutDebugLabel {
  EzMenu::EzMenuRect rect;
  tl_wchar text[192] = {};
};

class ZarnMenuSys : public EzMenu::EzMenuSystem {
 public:
  // On the menu heap; null when there is no room.
  static ZarnMenuSys* Create(const tl_wchar* name);
  static void Destroy(ZarnMenuSys* system);

  ZarnMenuSys(TLKR::TLAllocator* heap, const tl_wchar* name);
  // Releases the texture-pack capsules still waiting (nothing else would).
  ~ZarnMenuSys() override;

  void Update(float dt) override;
  // Banks 92 and 76 are searched in 103 and 124 first; a bank above 511 gives null.
  const tl_wchar* GetText(tl_int32 bank, tl_int32 id) override;
  void ReleaseTextures(const tl_uint32* handles, tl_uint32 count, void* context) override;
  bool RequestTexture(EzMenu::DynamicUI::CMenuResourceFactory* owner, const tl_wchar* name) override;
  // A layout the file manager already holds (a loaded layout capsule of that path) is read
  // from the capsule's copy, its reader shared with the other systems that load it; any
  // other path goes to the framework's own file read. Each use holds a reference of the
  // capsule, so the copy stays while a reader reads it whoever else lets the file go.
  bool LoadLayoutData(EzMenu::detail::EzMenuLayoutEntry* entry, const tl_wchar* path) override;
  // With a capsule as user data: one use fewer; true (the reader may go) with the last.
  // The use's capsule reference is given back in the next update (or at the end), once the
  // reader is gone.
  bool ReleaseLayoutData(void* data, tl_uint32 size, void* userData) override;
  void ExecuteCommand(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine* machine) override;
  VaRerez::VaRerezValue GetValue(const VaRerez::VaRerezEnvironmentQuery& query,
                                 VaRerez::VaRerezMachine* machine) override;
  // The row at the position in the menu colour table as alpha << 24 | red << 16 |
  // green << 8 | blue; opaque magenta for a row outside the table.
  tl_uint32 GetColour(tl_int32 index) override;

  // Texture packs: "menutexture:/%s.tpf" of a name without '/', '\', ':' or "..".
  static bool FormatTexturePath(const tl_wchar* name, tl_wchar* out, tl_uint32 capacity);
  // Requests the pack of a path; a loaded pack is delivered at once.
  bool RequestTexturePath(EzMenu::DynamicUI::CMenuResourceFactory* owner, const tl_wchar* path);
  bool HasPendingTextures() const { return !pending_.empty(); }

  // Hit areas. A key already registered returns its entry unchanged; nothing without a
  // dialog.
  LayoutCheckEntry* AddLayoutCheckEntry(EzMenu::EzMenuDlgObj* object, ZarnMenuDialog* dialog, tl_int32 key,
                                        float marginX, float marginY);
  LayoutCheckEntry* AddLayoutCheckEntryFrom(ZarnMenuDialog* dialog, tl_int32 key,
                                            const LayoutCheckSettings* settings, EzMenu::EzMenuDlgObj* object);
  // Every entry goes, its debug line with it.
  void ClearLayoutCheckEntries();
  // The entries of the dialog go (a dialog that is destroyed takes its hit areas along).
  void RemoveLayoutCheckEntriesOf(const ZarnMenuDialog* dialog);
  tl_uint32 GetLayoutCheckCount() const { return static_cast<tl_uint32>(entries_.size()); }
  // The hit area of the key (null when none).
  const LayoutCheckEntry* FindLayoutCheckEntry(tl_int32 key) const {
    for (const LayoutCheckEntry& e : entries_)
      if (e.key == key) return &e;
    return nullptr;
  }
  // The area of an entry: the object's rectangle made absolute (or the dialog's), with the
  // margins.
  EzMenu::EzMenuRect GetLayoutCheckArea(const LayoutCheckEntry& entry) const;
  // One frame of pointer processing over every entry, in registration order.
  void ProcessPointer(const MenuPointerRecord& pointer);
  // What the next update's pointer processing reads (the program leaves it idle until
  // the mouse feeds it).
  void SetPointer(const MenuPointerRecord& pointer) { pointer_ = pointer; }

  const tl_wchar* GetName() const { return name_; }

  // The system's debug page: a node named after the system ("ZarnMenuSys" without a
  // name) under the parent, with the "Is Draw Layout on Cursor" switch; every hit area
  // registered afterwards adds its line to it. Nothing without a parent or when built.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }
  bool IsDrawLayoutOnCursor() const { return drawLayoutOnCursor_; }
  void SetDrawLayoutOnCursor(bool on) { drawLayoutOnCursor_ = on; }
  // The layout debugger, run by every update while the menu manager's "Draw Layout on
  // Cursor" or this system's own switch is on: with "Draw Layout only Registed" every hit
  // area the pointer hits, otherwise every shown object of an open dialog under the
  // cursor as "dialog.object" (only the last one with "Draw Layout only Last"; with
  // "Draw Layout Disp Pos" its rectangle appended). Collect gives what would be drawn.
  void CollectLayoutDebugLabels(float x, float y, std::vector<LayoutDebugLabel>& out) const;
  // White outlines through the debug drawer, each label's text 14 units above its
  // rectangle at size 14. Nothing without a drawer or with both switches off.
  void RunLayoutDebugger(EzDraw* drawer);
  // The debug line of the entry with the key ("" when none).
  static void DrawLayoutCheckLine(ZarnMenuSys* system, DbgMenuDraw& draw, tl_int32 key);

  // The menu script of the name (the VaRerez project the script manager holds under it)
  // becomes the system's machine (a running one is replaced), started on the map of the
  // argument, and the pad of the slot (modulo 4) its input. False when no project has
  // the name or it has no such map.
  bool StartMenuScript(const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot);
  // The pad slot whose input the menus read (-1: none).
  tl_int32 GetInputPadSlot() const { return padSlot_; }
  void BindInputPad(tl_int32 slot);
  // What the pad of the bound slot holds this frame (every bit clear without a pad).
  const EzMenu::EzMenuInputPad& GetInputPadRecord() const { return padRecord_; }
  // The menus' mouse as a pointer record (pressed, released and held bits per button).
  static MenuPointerRecord ReadMousePointer(const ZarnMouseManImp& mouse);

  // Commands 1006 and 1007: a dialog object's shape animation cleared and the dialog's
  // first scene slot set back to its start without applying frames.
  void ResetDlgObjAnimation(const tl_wchar* dialogName, const tl_wchar* objName);
  void ResetDialogAnimations(const tl_wchar* dialogName);

 private:
  void RefreshInputPad();

  struct Pending {
    EzMenu::DynamicUI::CMenuResourceFactory* owner;
    FileCap* capsule;
  };
  void Deliver(EzMenu::DynamicUI::CMenuResourceFactory* owner, FileCap* capsule);
  void ProcessEntry(LayoutCheckEntry& entry, const MenuPointerRecord& pointer);
  bool IsEligible(const LayoutCheckEntry& entry) const;

  std::vector<Pending> pending_;
  std::vector<FileCap*> layoutCapsToRelease_;
  void ReleaseLayoutCaps();
  std::list<LayoutCheckEntry> entries_;
  const tl_wchar* name_;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  bool drawLayoutOnCursor_ = false;
  MenuPointerRecord pointer_;
  // The texts handed to text shapes, which keep the pointer until they ask again: each
  // bank and id's latest text, kept (with every earlier one) for the system's life.
  std::list<std::u16string> texts_;
  std::map<std::pair<tl_int32, tl_int32>, const std::u16string*> textOf_;
  tl_int32 padSlot_ = -1;
  tl_uint32 padBits_[8] = {};
  float padAnalogs_[128] = {};
  EzMenu::EzMenuInputPad padRecord_;
};

}  // namespace NS_ZARN
