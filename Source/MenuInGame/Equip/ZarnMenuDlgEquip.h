// The equipment screen: the grid of the twenty equipment slots (ZarnMenuDlgEquip, one
// equipment icon per shown slot) and its controller (ZarnMenuDlgEquipment), which owns
// the screen's phase, its open and close animations, its confirmations and key guides.
// The screen and its menu script meet in menu state 3, the scene value: 0 closed, 11
// choosing a slot, 12 closing, 13 the list asked for, 14 the list active, 15 leaving the
// list, 16-20 the notices of a ring change and the requirements. Registered by name as
// "ZarnMenuDlgEquip" and "ZarnMenuDlgEquipment".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class PlayerGameData;

namespace equipscreen {

inline constexpr tl_int32 kSlots = 20;
// The protector slot the screen never shows.
inline constexpr tl_int32 kHiddenSlot = 12;
inline constexpr tl_int32 kRingSlot0 = 13;
inline constexpr tl_int32 kRingSlot1 = 14;

// Menu states of the screen.
enum : tl_int32 {
  kSceneState = 3,
  kStartPhaseState = 8,
  kGeneralDialogState = 17,
  kDetailHelpState = 67,
  kPartCodeState = 68,
  kListGroupState = 69,
  kSelectedSlotState = 70,
  kEquippedFromListState = 71,
  kPageContextState = 75,
  kKeyGuideState = 78,
  kLineHelpState = 79,
  kFocusedButtonState = 84,
  kForceCloseState = 136,
  kOwnRequestState = 137,
  kInputHeldState = 172,
};

// The scene values.
enum : tl_int32 {
  kSceneClosed = 0,
  kSceneChoosing = 11,
  kSceneClosing = 12,
  kSceneListAsked = 13,
  kSceneListActive = 14,
  kSceneLeavingList = 15,
  kSceneRingCarryNotice = 16,
  kSceneRingSpellNotice = 17,
  kSceneRingBreaks = 20,
};

// The list groups of the candidate list (state 69).
enum : tl_int32 { kGroupGoods = 0, kGroupWeapons = 1, kGroupProtectors = 2, kGroupRings = 3, kGroupAmmunition = 4 };

// The slot's category bits (weapon 0, protector, accessory, goods).
tl_int32 CategoryOfSlot(tl_int32 slot);
// The slot's list group; -1 outside the slots.
tl_int32 ListGroupOfSlot(tl_int32 slot);
// The slot's row and column on the grid; false for the hidden slot and outside.
bool GridCellOfSlot(tl_int32 slot, tl_int32& row, tl_int32& column);
// The caption text of the slot (0 for the hidden slot and outside).
tl_int32 CaptionIdOfSlot(tl_int32 slot);
// Whether the slot's item shows a count: goods, and arrows and bolts (weapon kinds 13, 14).
bool ShowsCount(tl_int32 category, tl_int32 itemId);

// The ring-change check of the candidate list for the entry leaving a ring slot (and the
// entry taking its place, -1 none): 0 when nothing is to be said (no ring, or the same
// kind of ring effect comes back); else 1 when the inventory already weighs more than
// the player's inventory-weight limit, 2 when the attuned spells would not fit the slots
// left without the ring's effect (on a copy of the player's menu effect set), and 3,
// before either, when the leaving ring breaks on removal.
tl_int32 CheckRingChange(PlayerGameData& player, tl_int32 oldInventoryIndex, tl_int32 newInventoryIndex);

}  // namespace equipscreen

class ZarnMenuDlgEquip : public ZarnMenuDlgButtonGroup {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The pointer keys: a slot's cursor anchor 300 + slot, the whole grid, the placement
  // dialog's category arrows.
  static constexpr tl_int32 kSlotKeyBase = 300;
  static constexpr tl_int32 kDialogKey = 99999998;
  static constexpr tl_int32 kCategoryRightKey = 10000000;
  static constexpr tl_int32 kCategoryLeftKey = 10000001;
  static constexpr tl_int32 kRemoveInput = 164;
  static constexpr tl_int32 kDisplayModeInput = 163;

  ZarnMenuDlgEquip();
  ~ZarnMenuDlgEquip() override;

  // While visible: the button group (input and cursor), the slot icons, the caption of
  // the slot under the cursor, a force close and the trim of attuned spells.
  void Update(float dt) override;
  // The button group's properties, then 3004/3005 (the grid is built once both came),
  // 1006 the slot's focus lost, 2511 the next display mode, 2600 and 2602 unequip.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The cursor back on the first cell.
  void OnOpen() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void OnDecide() override;
  void OnCancel() override;
  void OnMoved(bool changed) override;
  bool OnBeforeMove(tl_int32 direction, bool wrap) override;
  bool HandleInput() override;
  // Every shown slot's icon object gets its item and count.
  virtual void RefreshSlotIcons();

  // The grid, once rows and columns are known: the slot positions, the icon objects in
  // place of the buttons, the cursor, the pointer regions.
  void BuildGrid();
  // The slot whose grid position is under the cursor; -1 for none (never the hidden one).
  tl_int32 FindSlotAtCursor() const;
  // The slot at a grid position; -1 for none.
  tl_int32 FindSlotAtPosition(tl_int32 position) const;
  void ShowSlotCaption();
  void OnSlotFocusLost();
  // 2 -> 1 -> 0 -> 2; the placement dialog shows the status panel of the mode.
  void CycleDisplayMode();
  // Unequips the slot under the cursor; with `destroy` one of the old item leaves the
  // inventory.
  void UnequipSlot(bool destroy);
  // For the equipped ring: true when it may go without a notice; else the scene of the
  // notice is set.
  bool ConfirmRingRemoval(tl_int32 inventoryIndex);
  tl_int32 GetDisplayMode() const { return displayMode; }
  tl_int32 GetSlotPosition(tl_int32 slot) const { return slot >= 0 && slot < equipscreen::kSlots ? slotPosition[slot] : -1; }

  tl_int32 slotPosition[equipscreen::kSlots] = {};
  bool rowCountReceived = false;
  bool columnCountReceived = false;
  bool gridBuilt = false;
  tl_int32 displayMode = 2;
  bool categoryRightClicked = false;
  bool categoryLeftClicked = false;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void SendToStatusPanels(tl_int32 id);
  void PageCategory(bool right);
};

class ZarnMenuDlgEquipment : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Presentation : tl_int32 { kNone = 0, kOpen = 1, kClose = 2 };
  // The armed confirmations.
  enum Answer : tl_int32 { kApplyUnequip, kBackToListA, kLeaveList, kBackToListB, kApplyDestroy, kAnswerCount };

  ZarnMenuDlgEquipment();
  ~ZarnMenuDlgEquipment() override;

  // While visible: the answers, the panels and key guide, the animations, the base.
  void Update(float dt) override;
  // 1016: 0/1 the menu's open and close, 2/3 the list's; 1017: 0-4 the confirmations.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // States 70, 78 and 79 back to -1, -2 and -1.
  void OnOpen() override;

  void UpdateAnswers();
  void UpdatePanels();
  void UpdateAnimations();
  void RequestConfirmation(tl_int32 kind);

  tl_int32 menuShown = kNone;
  tl_int32 menuRequested = kNone;
  tl_int32 listShown = kNone;
  tl_int32 listRequested = kNone;
  bool armed[kAnswerCount] = {};
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void RunPresentation(tl_int32& shown, tl_int32& requested, tl_int32 slot, const tl_wchar* openScene,
                       const tl_wchar* closeScene, bool list);
  void SyncDebugValues();
  tl_int32 debugScene_ = 0;
  tl_int32 debugSlot_ = -1;
  tl_int32 debugItem_ = -1;
  // The three values as the page showed them last.
  tl_int32 debugShown_[3] = {0, -1, -1};
};

// What the screen shares with its list and panels: where the last confirmation came from
// (0 the grid, 1 the list), which requirement notice applies (0 two hands, 1 not met),
// the compare record of the chosen slot (-1 when no list is open) and the grid once it
// is built (the list sends its display-mode event there).
struct EquipScreenShared {
  tl_int32 confirmOrigin = 0;
  tl_int32 compareCategory = -1;
  tl_int32 compareItemId = -1;
  tl_int32 compareDurability = -1;
  tl_int32 compareInventoryIndex = -1;
  ZarnMenuDlgEquip* grid = nullptr;
  tl_int32 noticeKind = 0;
  // The list drew the status preview this frame.
  bool previewDrawn = false;
};
EquipScreenShared& GetEquipScreenShared();

}  // namespace NS_ZARN
