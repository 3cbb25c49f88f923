// The buy shop ("s00-00"): the merchant's lineup rows of the range the talk named (the
// menu manager's lineup start and end), tab by tab, with price, count held and maximum
// count. Confirm checks room, stock and soul and hands the script the confirmation kind
// (state 206: 1 message, 2 yes or no, 3 a number); the script answers with 2502 (set up
// the dialog), 2500 (buy), 2501 (cancel) and 2504 (message 30006). A purchase adds the
// items, counts them in the row's event flags, applies the item's tendency change and
// takes the price in soul. State 11: 1 open asked, 5 leave, 6 close. Registered by name
// as "ZarnMenuDlgBasicShop".
#pragma once

#include "Source/MenuInGame/Shop/ZarnMenuDlgShopFrame.h"

namespace NS_ZARN {

class ZarnMenuDlgBasicShop : public ShopDialogFrame {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kShopState = 11;
  static constexpr tl_int32 kDoneState = 221;

  ZarnMenuDlgBasicShop();
  ~ZarnMenuDlgBasicShop() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void CollectEntries(tl_int32 filter, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  bool FillRecord(tl_int32 position, tl_int32 key, EquipListRecord& record) override;
  bool IsEntryDisabled(bool cursorRow, tl_int32 key) const override;

  // state 11 := 1 and the shop's common-tab header.
  static void OpenBuyShop();
  // state 11 := 6 when it is not 0.
  static void CloseBuyShopRequest();

  // The item id of the lineup row at a list position; -1 without a row.
  tl_int32 GetEntryValue(tl_int32 position) const;
  // The confirmation kind of the row under the cursor (and the message it sets up).
  tl_int32 CheckPurchase();
  // The most the player may buy of the row now: soul / price, stock, room and maximum.
  tl_int32 PurchaseBound(tl_int32 rowId) const;

  tl_int32 m_msgId = -1;
  tl_int32 m_msgParam1 = -1;
  tl_int32 m_msgParam2 = -1;
  tl_float32 m_equipTotalWeight = 0.0f;
  bool m_headerDirty = true;

 protected:
  tl_int32 ShopMode() const override { return 1; }
  void Confirm() override;
  void Leave() override;
  void CloseNow() override;
  bool MayLeaveByPointer() const override;
  void RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum, tl_int32& stacks) override;

 private:
  void Open();
  void Purchase();
  void SetUpNumberDialog();
  void UpdateHeader();
  void RefreshWeight();
};

}  // namespace NS_ZARN
