// The spell-slot screen: the row of the character's magic slots
// (ZarnMenuDlgMagicEquipSlotList), the list of the spells that can be attuned
// (ZarnMenuDlgMagicEquip) with its four row cells (ZarnMenuDlgMagicEquipCell), and the
// owner (ZarnMenuDlgMagicEquipOwner) that plays the open and close animations, switches
// the three views, shows the attuned-spell summary and the messages. The flow runs
// through menu state 25 (0 closed, 1 open requested, 2 slot row active, 3 spell list
// active, 4 leave, 5 attuned with a warning, 6 cannot open), which the menu script polls.
// The spell list is the merchant-style lineup range [menu lineup start, lineup end)
// (states 835/836) whose rows mark an attunable spell. Registered by name under the four
// class names. Main thread only (menu update).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class PlayerGameData;
class EquipMagicData;
class DbgMenuStaticLabelNode;
struct MagicParamRef;

namespace magicequip {

inline constexpr tl_int32 kScreenState = 25;
inline constexpr tl_int32 kSlotCursorState = 265;
inline constexpr tl_int32 kListMagicState = 269;
inline constexpr tl_int32 kSlots = 12;
inline constexpr tl_int32 kShownSlots = 16;
inline constexpr tl_int32 kVisibleRows = 4;
inline constexpr tl_int32 kWarningColour = 66;
inline constexpr tl_int32 kUnlimitedUsesText = 1000;
// The owner's name in the menu system, as the list finds it.
inline constexpr const tl_wchar* kOwnerName = u"DIALOG_C05配置ダイアログ";

struct SpellListEntry {
  tl_int32 magicId = -1;
  tl_int32 quantity = 0;
  tl_int32 displayIndex = -1;
};

// Why the screen cannot open (set by RequestSpellSlotScreen), the list's request that
// the slot row leave, and the list's suppression of the slot row's use preview for one
// frame.
struct ScreenFlags {
  bool noSpells = false;
  bool noSlots = false;
  bool leave = false;
  bool suppressPreview = false;
};
ScreenFlags& Flags();

// The attunable spells of the player: the lineup rows with ids in [first, end) (the
// table's rows are walked, never every id of the range) whose shop and item type bytes
// are 2 and 4 and whose material set's goods the player holds in the needed counts (the
// spell items: goods kind 5). Quantity and display index are the last counted
// material's entry; sorted by display index. Empty without a player or for an empty or
// reversed range.
std::vector<SpellListEntry> BuildEquippableSpellList(PlayerGameData* player, tl_int32 first, tl_int32 end);
// The magic row's oath mask holds the oath (0..7 bits of byte 42, 8..15 bits of byte 45;
// any other oath and no row: false).
bool MagicHasOathBit(const MagicParamRef& magic, tl_int32 oath);
// The game data's requirement test: intelligence and faith reach the row's requirements
// and, for a type-3 spell, its oath mask holds the player's oath; false without a row or
// a player.
bool MeetsSpellRequirements(PlayerGameData* player, tl_int32 magicId);
// The uses a slot shows: 3 x use count / divisor truncated; -1 for an unlimited spell;
// 0 without a row.
tl_int32 DisplayedSlotUses(tl_int32 magicId, tl_int32 divisor);
// The slots the row shows: the player's slot count (willpower and bonus) lowered by the
// slots that attuned spells of several slots cover; `last` when the player has no magic
// block. Never above 12 nor below 0.
tl_int32 VisibleSlotCount(PlayerGameData* player, tl_int32 last);
// The slot count the player's willpower and effects allow (0 without a player).
tl_int32 PlayerSlotCount(const PlayerGameData* player);

}  // namespace magicequip

// Opens the screen over the lineup range in the menu's lineup start and end: state 25 =
// 1 when the player has an attunable spell and at least one slot, else 6 with the
// reasons in the flags.
void RequestSpellSlotScreen();

class ZarnMenuDlgMagicEquip : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kWholeKey = 99999999;

  ZarnMenuDlgMagicEquip();
  // The screen is closed (state 25 = 0).
  ~ZarnMenuDlgMagicEquip() override;

  void Update(float dt) override;
  // The list box's properties, then 1004 open, 1005 the pointer regions released.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnInput() override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  void RebuildSpellList();
  DbgMenuStaticLabelNode* GetDebugPage() const { return debugPage_; }
  // The entry under the cursor (-1 none).
  tl_int32 CurrentEntry() const;
  // Attunes the entry under the cursor into the slot of state 265.
  void Equip();

  bool rebuildPending = false;
  std::vector<magicequip::SpellListEntry> spells;
  tl_int32 lastSyncedSlot = -1;
  bool detailView = false;
  tl_int32 stateNow = 0;
  tl_int32 stateBefore = 0;

 private:
  void Open();
  void SyncToSlot();
  void ShowDetail(tl_int32 entry);
  void DrawRows();
  void PlaceCursorObjects();
  // "ZarnMenuDlgMagicEquip|魔法装備メニュー" under the menu manager's debug node (made
  // when it has one): the detail-view switch and the list's window and size.
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
};

class ZarnMenuDlgMagicEquipCell : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgMagicEquipCell() {}
  void Update(float dt) override;
  // 1004 the cell index (then its icon dialog is made), 1007 redraw, 1018 shown, 5014
  // fits, 5016 icon flag, 6501 remaining, 8050 magic id.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Redraw();

  tl_int32 cellIndex = -1;
  tl_int32 magicId = -1;
  bool iconFlag = false;
  bool fits = false;
  tl_int32 remaining = 0;
  bool shown = true;
};

class ZarnMenuDlgMagicEquipSlotList : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kWholeKey = 99999998;

  ZarnMenuDlgMagicEquipSlotList() {}
  void Update(float dt) override;
  // 1004 open, 1005 the pointer regions released.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void HandlePad();
  // The cursor one slot on (forward or back), wrapping round or stopping at the ends;
  // sound 0 when it moved.
  void MoveSlotCursor(bool forward, bool wrap);
  void Decide();
  // Slot 0..11 under the cursor emptied and the slots compacted.
  void RemoveUnderCursor();
  // The use line's text (empty: hidden), for the report and tests.
  const tl_wchar* GetUseLine() const { return useLine_; }

  tl_int32 slotCursor = 0;
  tl_int32 visibleSlots = 0;

 private:
  void Open();
  void DrawSlots();
  void DrawUseLine();
  tl_int32 stateSeen_ = 0;
  tl_wchar useLine_[32] = {};
};

class ZarnMenuDlgMagicEquipOwner : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgMagicEquipOwner() {}
  // A profile save is requested when allowed.
  ~ZarnMenuDlgMagicEquipOwner() override;
  void Update(float dt) override;
  // 1016 open (0) or close (1) animation; 1017 0 the cannot-open message, 1 the warning.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 animationState = 0;
  tl_int32 requestedAnimation = 0;
  tl_int32 messageChoice = 1;
  bool warningPending = false;
  bool cannotOpenPending = false;
  tl_int32 viewMode = 0;

 private:
  void RunMessages();
  void RunAnimations();
  void ShowViews();
  void DrawSummary();
};

}  // namespace NS_ZARN
