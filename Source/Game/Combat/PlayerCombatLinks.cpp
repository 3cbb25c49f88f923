// Linking the combat family installs the player characters' links over the lock-on
// manager and the game rules' unlimited-load switch.
#include "Source/Game/Combat/PlayerCombatLinks.h"

#include "Source/Game/Chr/ActPnt.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/PlayerInsLinks.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Combat/LockTgtManImp.h"
#include "Source/Game/Rule/GameRule.h"

namespace NS_ZARN {

bool FindLockOnTarget(tl_float32 position[4], tl_int32& createValue) {
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  if (!lock || !lock->IsLockMode) return false;
  for (const LockTgtNode* node = lock->GetHead(); node; node = node->next) {
    if (!(node->flags & LockTgtNode::kCurrent)) continue;
    position[0] = node->position.x;
    position[1] = node->position.y;
    position[2] = node->position.z;
    position[3] = node->position.w;
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const ChrIns* target = man && node->point ? man->GetChrInsByHandle(node->point->owner) : nullptr;
    createValue = target ? target->createValue : 0;
    return true;
  }
  return false;
}

namespace {

class CombatPlayerLinks : public PlayerInsLinks {
 public:
  bool GetLockOnTarget(const PlayerIns&, tl_float32 position[4], tl_int32& createValue) override {
    return FindLockOnTarget(position, createValue);
  }
  bool IsUnlimitedLoad() override { return IsDbgMaxBaseEquipWeight(); }
};

CombatPlayerLinks g_playerLinks;
[[maybe_unused]] const bool g_playerLinksHooked = (SetPlayerInsLinks(&g_playerLinks), true);

}  // namespace

}  // namespace NS_ZARN
