// The item-get display: the queue of the items just obtained (at most eight, newest
// first) that decides when the display is up (menu state 63) and empties when the player
// confirms with the action button; the HUD dialog that spreads the queue over its eight
// plates ("F25_item0" .. "F25_item7") each frame; and the plate, which shows one item's
// name, count and icon. Main thread only.
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ItemGetMenuManImpl {
 public:
  static constexpr tl_int32 kNodes = 8;

  struct Node {
    Node* next = nullptr;
    tl_int32 category = 0;  // 0, 0x10000000, 0x20000000 or 0x40000000
    tl_int32 number = -1;   // the low 28 bits of the item id
    tl_int32 count = 0;
  };

  // The one instance, made on the first call (the in-world step's); null when it could
  // not be made.
  static ItemGetMenuManImpl* GetInstance();
  // The instance when there is one (never makes it).
  static ItemGetMenuManImpl* Find();
  static void Destroy();

  ItemGetMenuManImpl();
  // Every node back to the free list, menu state 63 to 0, the nodes and the page freed.
  virtual ~ItemGetMenuManImpl();
  ItemGetMenuManImpl(const ItemGetMenuManImpl&) = delete;
  ItemGetMenuManImpl& operator=(const ItemGetMenuManImpl&) = delete;

  // Queues the item at the front; a full queue drops its oldest. Plays menu sound 300
  // of type 2.
  void Add(tl_int32 category, tl_int32 number, tl_int32 count);
  // Once a frame from the menu manager's update: state 63 up while items are queued, the
  // action-button prompt offered (unless the player's action state carries bit 22), a
  // press on it empties the queue, and state 63 down on the first update that starts up
  // and ends empty.
  void Update();
  void ReleaseAll();

  const Node* GetActive() const { return active_; }
  tl_int32 CountActive() const;

 private:
  Node* active_ = nullptr;
  Node* free_ = nullptr;
  Node* storage_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

// Menu state 63: the display is up.
bool IsItemGetShown();
void HideItemGet();
void ShowItemGet();

class ZarnMenuDlgItemGet : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgItemGet() {}
  ~ZarnMenuDlgItemGet() override;
  // The base update, then the queue mirrored on the plates, newest on slot 0.
  void Update(float dt) override;
  // 1006: the profile save request (game data up, menu state 20 at 0, saves allowed).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

class ZarnMenuDlgItemGetPlate : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgItemGetPlate() {}
  ~ZarnMenuDlgItemGetPlate() override;
  // 2450 the count, 2452 the item id (category | number); each refreshes.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Refresh();

  tl_int32 m_itemId = -1;
  tl_int32 m_count = 0;
  DbgMenuStaticLabelNode* m_debugNode = nullptr;
};

// The plate's lookups of an item id (category | number): its icon id (-1 for another
// category or without a row) and its name ("?謎?" then). The protector's icon is the
// row's first while the player's gender byte is set, else its second.
tl_int32 ItemGetIconId(tl_int32 itemId);
void ItemGetNameText(tl_wchar (&out)[128], tl_int32 itemId);

}  // namespace NS_ZARN
