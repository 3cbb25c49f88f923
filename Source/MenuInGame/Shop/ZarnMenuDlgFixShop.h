// The repair shop ("s00-01"): the carried weapons (tab 0) and protectors (tab 1) worn
// below their durability maximum that may be repaired, each with its cost. Confirm hands
// the script the confirmation kind (state 206: 1 soul short, 2 yes or no); the script
// answers with 2502 (set up the dialog), 2500 (repair), 2501 (cancel) and 2504 (the extra
// message). A repair restores the durability maximum for the cost in soul. State 12: 1
// open asked, 0 leave, 6 close. Registered by name as "ZarnMenuDlgFixShop".
#pragma once

#include "Source/MenuInGame/Shop/ZarnMenuDlgShopFrame.h"

namespace NS_ZARN {

class ZarnMenuDlgFixShop : public ShopDialogFrame {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kShopState = 12;
  static constexpr tl_int32 kDoneState = 222;

  ZarnMenuDlgFixShop();
  ~ZarnMenuDlgFixShop() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void CollectEntries(tl_int32 filter, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  bool FillRecord(tl_int32 position, tl_int32 key, EquipListRecord& record) override;
  bool IsEntryDisabled(bool cursorRow, tl_int32 key) const override;

  static void OpenRepairShopRequest();
  static void CloseRepairShopRequest();
  // Whether the inventory entry is listed now: a weapon or protector of the category,
  // not bare, no arrows or bolts, worn below its maximum and repairable.
  static bool IsListed(tl_int32 index, tl_int32 category);
  tl_int32 CheckRepair();

  tl_int32 m_msgId = -1;
  tl_int32 m_msgParam1 = -1;
  tl_int32 m_msgParam2 = -1;
  tl_int32 m_keyGuideId = -1;

 protected:
  tl_int32 ShopMode() const override { return 2; }
  void Confirm() override;
  void Leave() override;
  void CloseNow() override;
  bool MayLeaveByPointer() const override;
  void RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum, tl_int32& stacks) override;

 private:
  void Open();
  void Repair();
};

}  // namespace NS_ZARN
