// What the equipment screens ask of the local player's character: whether it exists and
// allows an equipment change now, and the calls after the screen changed its equipment
// (the status packet, the appearance rebuilt, the equipment state noticed). The program
// installs the character's answers; without them there is no character.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class EquipScreenLinks {
 public:
  virtual ~EquipScreenLinks() {}
  // The local player's character exists.
  virtual bool HasPlayerChr() { return false; }
  // It exists and is idle enough for its equipment to change.
  virtual bool CanChangeEquipment() { return false; }
  // The game data's slot changed: the character sends its status (when local) and, with
  // `rebuildAppearance`, builds its equipment appearance again.
  virtual void OnSlotChanged(tl_int32 slot, bool rebuildAppearance) { (void)slot, (void)rebuildAppearance; }
  // The cursor left a slot: the character takes in the equipment state.
  // Default: the character reads its equipment from the game data itself, nothing to send.
  virtual void NotifyEquipState() {}
  // The character brings the weight limits its game data keeps for the menus up to date
  // (before the screen reads them).
  virtual void RefreshWeightLimits() {}
};

// The installed answers (a base instance without character when none is).
EquipScreenLinks& GetEquipScreenLinks();
void SetEquipScreenLinks(EquipScreenLinks* links);

}  // namespace NS_ZARN
