// What the inventory screen asks of the game around the menus: whether the local player
// may act now, whether a goods item may be used now, and the pick-up a discard drops at
// the player. The program installs links over its characters and map items; the base
// answers as a world without characters (the player may act, goods with a row may be
// used, nothing is spawned).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class InventoryLinks {
 public:
  virtual ~InventoryLinks() = default;
  // No world character manager or no player character: true.
  virtual bool PlayerMayAct() { return true; }
  // The game rules' usability of the goods for the local player right now.
  virtual bool IsGoodsUsableNow(tl_int32 goodsId);
  // The menu manager's drop record (category, id, durability, quantity) is filled: the
  // map items spawn it as a pick-up at the player.
  virtual void SpawnDropAtPlayer() {}
  // The talk manager's talking time (the closing press starts no action).
  // Default: the inventory's close holds no talk input: a use decided in the inventory
  // closes it and its goods request must still reach the player, which the held input
  // would refuse (the shop's close does hold it).
  virtual void SetTalkingTime(tl_float32 seconds) { (void)seconds; }
};

InventoryLinks& GetInventoryLinks();
// Null restores the base.
void SetInventoryLinks(InventoryLinks* links);

}  // namespace NS_ZARN
