// The heads-up display's one gate to what the world owns: the characters by handle, the
// local player character (its type, team, arm style and special-effect states) and the
// game rules that say whether the things on the shortcut boxes can be used right now.
//
// The base answers as the program does while there is no world: the local player's game
// data is the registered one, there are no characters, no special-effect state is
// active, and every thing counts as usable. The program installs the world's answers.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;

struct HudPlayerChr {
  tl_int32 chrType = 0;
  tl_int32 teamType = 0;
  tl_int32 armStyle = 1;
};

// A network player as the floating gauges show it: its character's HP and maximum,
// whether it is displayed, its type and team, whether it is under state kind 132, its
// name (kept alive by the owner for the frame) and its head point (the model's position
// plus its up axis times the character's height).
struct HudNetworkPlayer {
  tl_int32 hp = 0;
  tl_int32 maxHp = 0;
  bool displayed = true;
  tl_int32 chrType = 0;
  tl_int32 teamType = 0;
  bool hasState132 = false;
  const tl_wchar* name = nullptr;
  float anchor[3] = {};
};

// Where a floating enemy gauge stands: the world position of the character's gauge
// point (dummy polygon 210 when its model has one), and without that point the
// position of the character's matrix with its up axis.
struct HudEnemyAnchor {
  float position[3] = {};
  float up[3] = {0.0f, 1.0f, 0.0f};
  bool dummyPoly = false;
};

class HudLinks {
 public:
  virtual ~HudLinks() {}

  // The local player's game data (the registered one; null without).
  virtual PlayerGameData* GetLocalPlayerGameData();
  // The hit points and maximum of the character of a handle (its extra gauge record's
  // when it has one); false when the handle resolves to no character.
  virtual bool GetChrHp(tl_int32 /*handle*/, tl_int32& /*hp*/, tl_int32& /*maxHp*/) { return false; }
  // The gauge point of the character of a handle; false when the handle resolves to no
  // character.
  virtual bool GetEnemyGaugeAnchor(tl_int32 /*handle*/, HudEnemyAnchor& /*out*/) { return false; }
  // The local player character; false when there is none.
  virtual bool GetLocalPlayerChr(HudPlayerChr& /*out*/) { return false; }
  // Whether the local player's special effects hold an active state of the kind (no
  // player or no effect list: false).
  virtual bool HasLocalSpecialState(tl_int32 /*kind*/) { return false; }

  // The flag word of the local player character's current action state (0 without one).
  virtual tl_uint32 GetLocalPlayerActionStateFlags() { return 0; }

  // ---- the action-button prompts
  // Offers the item-get display's prompt (kind 19 in every situation); true in the frame
  // in which the player's press takes it. No prompt manager: false.
  virtual bool RequestItemGetPrompt() { return false; }
  // What the map-action prompt shows of the prompt manager: whether it is enabled, the
  // prompt it shows (its output words 513 at 1 and the message id 510; -1 none), the
  // grey-out of the current prompt and how many offers stand that are not held back.
  struct PromptState {
    bool enabled = false;
    tl_int32 eventId = -1;
    bool gray = false;
    tl_int32 usable = 0;
  };
  virtual PromptState GetPromptState() { return PromptState(); }
  // The prompt manager's two talk slots back to none.
  virtual void ResetPromptTalkSlots() {}

  // ---- the item-get line of an event's gift (the item id, -1 for none, its category word
  // and whether a message goes with it), and the end of its display time
  struct GiftRecord {
    tl_int32 itemId = -1;
    tl_int32 category = 0;
    bool message = false;
  };
  virtual GiftRecord GetGiftRecord() { return GiftRecord(); }
  virtual void EndGiftDisplay() {}

  // ---- the network players: how many the game manager's list holds, and entry i when
  // its character resolves, is active, is controlled remotely (kind 2) and passes the
  // character's own test; false otherwise. The line of sight between two points through
  // the physics world's layer-40 filter (no world: clear).
  virtual tl_int32 GetNetworkPlayerCount() { return 0; }
  virtual bool GetNetworkPlayer(tl_int32 /*i*/, HudNetworkPlayer& /*out*/) { return false; }
  virtual bool HasLineOfSight(const float (&/*from*/)[3], const float (&/*to*/)[3]) { return true; }

  // ---- rules
  // Whether the weapon is a catalyst the spell can be cast with.
  virtual bool IsCatalystForMagic(tl_int32 /*magicId*/, tl_int32 /*weaponId*/) { return true; }
  // Whether the player can cast the spell now with those weapons (-1 a hand that does
  // not count).
  virtual bool CanCastMagic(tl_int32 /*magicId*/, tl_int32 /*rightWeaponId*/, tl_int32 /*leftWeaponId*/) {
    return true;
  }
  // Whether the player can use the goods item now, holding the right weapon.
  virtual bool IsItemUsable(tl_int32 /*goodsId*/, tl_int32 /*rightWeaponId*/) { return true; }
  // Whether the player character can shoot the ammunition of that hand now.
  virtual bool CanUseHandAmmo(bool /*right*/) { return true; }
};

// The gate in use (the base when none is set).
HudLinks& GetHudLinks();
void SetHudLinks(HudLinks* links);

}  // namespace NS_ZARN
