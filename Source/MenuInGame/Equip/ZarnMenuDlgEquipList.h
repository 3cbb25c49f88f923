// The equipment screen's candidate list ("Ins_I02-02"): opened by the slot grid for the
// chosen slot (menu state 70, its list group in state 69), it collects the inventory
// entries that may go into that slot in display order, places the cursor on the worn
// entry (or where the player left the list for that slot), previews the entry under the
// cursor in the status panels, checks a chosen entry against the player's sex, stats
// and rings and writes it into the slot through the game data. Registered by name as
// "ZarnMenuDlgEquipList". Main thread only (menu update).
#pragma once

#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class PlayerGameData;

class ZarnMenuDlgEquipList : public ZarnMenuDlgEquipListCommon {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Candidate check results.
  enum : tl_int32 {
    kAllowed = 0,
    kWrongSex = 1,
    kTwoHandsOnly = 2,
    kRequirementsNotMet = 3,
    kWornInOtherRingSlot = 4,
    kRefusedByEffect = 5,
  };
  static constexpr tl_int32 kSlots = 20;

  ZarnMenuDlgEquipList();
  ~ZarnMenuDlgEquipList() override;

  // 1001 page change, 1004 create, 1005 destroy, 2600 and 2602 equip the entry under the
  // cursor (2602 then removes one of the slot's previous entry), 5000 open for the
  // selected slot.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // While visible: the list box, the refresh check, the cursor, a force close and the
  // preview of the entry under the cursor.
  void Update(float dt) override;
  // Pad input while the list is active (scene 14).
  void OnInput() override;
  // Pointer events while the list is active: the category arrows, a row clicked (chosen)
  // or hovered, the wheel, a right click anywhere (leave); over the detail help only its
  // close.
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  void OnCreate() override;
  void OnDestroy() override;
  // The entries of the slot's list group that may go into the slot.
  void CollectEntries(tl_int32 slot, tl_int32 category, tl_int32 group, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  // Rows of candidates the player cannot wear (results 1 and 5) are shown disabled.
  bool IsEntryDisabled(bool cursorRow, tl_int32 inventoryIndex) const override;

  // Opens the list for the slot of state 70: collect, place the cursor, refresh.
  void OpenForSelectedSlot();
  // The check of a candidate item for the selected slot (inventory entry `entry`).
  static tl_int32 CheckCandidate(const PlayerGameData& player, tl_int32 category, tl_int32 itemId, tl_int32 entry,
                                 tl_int32 selectedSlot);
  // Confirms the entry under the cursor: the check, the ring check, the equip.
  void ConfirmEntry();
  // Writes inventory entry `entry` into the slot; false when either is negative or the
  // entry is not in the inventory.
  bool EquipEntry(tl_int32 slot, tl_int32 entry);
  // The displayed entry under the cursor, or -1.
  tl_int32 EntryAtCursor() const;

  // The list position last used per slot (view << 16 | cursor row), -1 none: for the run.
  static tl_int32 s_lostNextData[kSlots];

  bool created = false;
  tl_int32 m_prevSelectedSlotIdx = -1;
  tl_int32 m_prevSelectedCategoryId = -1;
  tl_int32 m_prevEquipType = -1;
  bool panelsReset = false;
  bool categoryRightClicked = false;
  bool categoryLeftClicked = false;
  bool ForceNgSpEffect = false;
  tl_int32 debugSeekIndex = -1;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void CheckRefresh();
  void Preview();
  // The in-game menu's page request to the right or left (by state 75).
  void PageCategory(bool right);
  // The detail help of the entry under the cursor, when its kind has one on this page.
  void RequestDetailHelp();
  void NextDetailPage();
};

}  // namespace NS_ZARN
