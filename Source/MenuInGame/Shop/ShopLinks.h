// What the shops ask of the game around the menus: the event flags that count a lineup
// row's purchases, the world-tendency change an item brings, the soul that flows from
// the merchant to the player after a sale, and the talk manager's talking time. The
// program installs links over its event flags, tendencies and characters; the base
// answers as a world without them (the flags are not ready, nothing changes).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ShopLinks {
 public:
  virtual ~ShopLinks() = default;
  // The flag's value (0 or 1); -1 while the event-flag service is not ready.
  virtual tl_int32 GetEventFlag(tl_int32 flag) { return (void)flag, -1; }
  // False while the service is not ready (nothing is written).
  virtual bool SetEventFlag(tl_int32 flag, bool on) { return (void)flag, (void)on, false; }
  // The QwcChange row's change of the world tendency and of the tendency of the area the
  // player stands in.
  virtual void ApplyTendencyChange(tl_int32 changeId) { (void)changeId; }
  // Soul flows from the character of the event entity id to the local player.
  virtual void StartSoulFlow(tl_int32 merchantEntityId) { (void)merchantEntityId; }
  // The talk manager's talking time (the closing press starts no action).
  virtual void SetTalkingTime(tl_float32 seconds) { (void)seconds; }
  // The local player's status bit 3 and its status packet (after an upgrade).
  virtual void MarkPlayerEquipmentChanged() {}
};

ShopLinks& GetShopLinks();
// Null restores the base.
void SetShopLinks(ShopLinks* links);

// The merchant whose soul flows to the player after a sale: the game manager's
// `sellShopOwnerId`, which the talk that opens the sell shop writes; -1 none.
void SetSellShopMerchant(tl_int32 entityId);
tl_int32 GetSellShopMerchant();

}  // namespace NS_ZARN
