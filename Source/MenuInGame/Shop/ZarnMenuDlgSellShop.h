// The sell shop ("s06-00"): the sellable items of the inventory and of the item box, tab
// by tab (a stackable item both carried and boxed is the carried entry's row), each with
// its unit sell value. The shop runs its phase in state 64 (0 closed, 1 open asked, 3
// browsing, 4 leaving, 5 a number wanted, 6 a yes or no wanted, 7 the item cannot be sold,
// 8 nothing to sell); the script answers a phase with event 1017 (0 number, 1 yes or no,
// 2 the refusal, 3 the empty shop) and drives the placement animation with 1016. A sale
// removes the items and pays the unit price for each item actually removed; soul flows
// from the merchant. Registered by name as "ZarnMenuDlgSellShop".
#pragma once

#include "Source/MenuInGame/Shop/ZarnMenuDlgShopFrame.h"

namespace NS_ZARN {

class ZarnMenuDlgSellShop : public ShopDialogFrame {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPhaseState = 64;
  static constexpr tl_int32 kDoneState = 226;

  ZarnMenuDlgSellShop();
  ~ZarnMenuDlgSellShop() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void CollectEntries(tl_int32 filter, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  bool FillRecord(tl_int32 position, tl_int32 key, EquipListRecord& record) override;
  bool IsEntryDisabled(bool cursorRow, tl_int32 key) const override;

  static bool IsSellShopOpen();
  static void OpenSellShopRequest();
  static void CloseSellShopRequest();

  // Odd keys 2i + 1 name inventory entry i, even keys 2i box entry i.
  static tl_int32 GetSellUnitPrice(tl_int32 index, bool inventory);
  static tl_int32 GetSellableCount(tl_int32 index, bool inventory);
  // Sells up to `quantity` of the entry at list position state 200; the soul gained.
  tl_int64 Sell(tl_int32 quantity);

  tl_int32 m_animShown = 0;
  tl_int32 m_animRequest = 0;
  bool m_waitNumber = false;
  bool m_waitConfirm = false;
  bool m_waitEquippedMessage = false;
  bool m_waitNothingMessage = false;
  tl_int32 m_phaseNow = 0;
  tl_int32 m_phasePrev = 0;

 protected:
  tl_int32 ShopMode() const override { return 0; }
  void Confirm() override;
  void Leave() override;
  void CloseNow() override;
  bool MayLeaveByPointer() const override;
  void RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum, tl_int32& stacks) override;

 private:
  void Open();
  void HandleAnswers();
  void UpdateAnimation();
  std::vector<tl_int32> keyBuffer_;
  std::vector<tl_int32> positionBuffer_;
};

}  // namespace NS_ZARN
