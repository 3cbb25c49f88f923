// The event debug system: four teleport slots on the debug menu. Each slot keeps a map id
// (-1 at first) and a position; recording an item (its reset input) stores the block the
// player stands in and the player's position there, deciding it asks for the player to be
// moved to that position, which the next frame's step does while the player exists. Made
// with the event flag services (the game manager's companions), stepped every frame by the
// field. Main thread only.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuInput;

class ZarnEventDbgSys {
 public:
  static constexpr tl_int32 kSlotCount = 4;
  struct Slot {
    tl_int32 mapId = -1;
    Vec4 position = {0, 0, 0, 0};
  };

  // The one instance, with its node "ZarnEventDbgSys" under the parent (none without one);
  // the existing one is kept.
  static ZarnEventDbgSys* Create(DbgMenuItemNode* parent);
  static void Destroy();
  static ZarnEventDbgSys* GetInstance();
  // The field's frame: a pending position moves the player there and is cleared.
  static void Step();

  ~ZarnEventDbgSys();
  ZarnEventDbgSys(const ZarnEventDbgSys&) = delete;
  ZarnEventDbgSys& operator=(const ZarnEventDbgSys&) = delete;

  // An item's input: the reset input records the slot, a decision (or the x100 step)
  // takes its position as the pending one.
  void HandleInput(tl_int32 slot, const DbgMenuInput& input);
  void Record(tl_int32 slot);
  void Decide(tl_int32 slot);
  // "≪<map name>: x, y, z≫ < デバッグ移動[slot]"; "デバッグ機能予定地[n]" outside 0..3.
  std::u16string GetItemLabel(tl_int32 slot) const;

  const Slot& GetSlot(tl_int32 slot) const { return slots_[slot]; }
  const Vec4& GetPending() const { return pending_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  explicit ZarnEventDbgSys(DbgMenuItemNode* parent);

  Slot slots_[kSlotCount];
  Vec4 pending_ = {0, 0, 0, 0};
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
