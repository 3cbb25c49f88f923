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

// The first node marked current wins, and later ones are not looked at. Both outputs are written
// only when the answer is true; otherwise the caller's values stay as they were.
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
    // The point's owner handle is turned into a character. Without a manager, a point or a
    // character the target still counts, with createValue 0, because the position alone is enough
    // for the caller.
    const ChrIns* target = man && node->point ? man->GetChrInsByHandle(node->point->owner) : nullptr;
    createValue = target ? target->createValue : 0;
    return true;
  }
  return false;
}

namespace {

// The pointer lives inside a function so that it is valid even when another file's static
// initialiser sets it first.
PlayerInsLinks*& ModelLinks() {
  static PlayerInsLinks* links = nullptr;
  return links;
}

class CombatPlayerLinks : public PlayerInsLinks {
 public:
  bool GetLockOnTarget(const PlayerIns&, tl_float32 position[4], tl_int32& createValue) override {
    return FindLockOnTarget(position, createValue);
  }
  bool IsUnlimitedLoad() override { return IsDbgMaxBaseEquipWeight(); }
  void RaiseLockOnHoldRequest() override {
    // This only raises a flag on the manager; the lock itself is not changed here.
    if (LockTgtManImp* lock = LockTgtManImp::GetInstance()) lock->cancelRequest = 1;
  }

  // The model hooks go to the program's models once they are installed.
  bool HasAsmModel(const PlayerIns& p) override { return M().HasAsmModel(p); }
  void CreateModels(PlayerIns& p, const tl_uint8 flags[4]) override { M().CreateModels(p, flags); }
  void ReleaseModels(PlayerIns& p) override { M().ReleaseModels(p); }
  bool RequestParts(PlayerIns& p, const ChrAsm& a, const ChrAsmPartsRequest& r) override {
    return M().RequestParts(p, a, r);
  }
  void ApplyEquipParts(PlayerIns& p, const ChrAsm& a, bool special) override { M().ApplyEquipParts(p, a, special); }
  void UpdateBasePart(PlayerIns& p, bool on, tl_float32 time) override { M().UpdateBasePart(p, on, time); }
  void UpdatePartPhysics(PlayerIns& p, tl_float32 dt, bool stop) override { M().UpdatePartPhysics(p, dt, stop); }
  void ShowModels(PlayerIns& p, bool asmShown, bool bodyShown) override { M().ShowModels(p, asmShown, bodyShown); }
  void GetModelColour(const PlayerIns& p, tl_float32 out[4]) override { M().GetModelColour(p, out); }
  void GetModelColour2(const PlayerIns& p, tl_float32 out[4]) override { M().GetModelColour2(p, out); }

 private:
  // The choice is made on every call, so links set or cleared later take effect at the next hook.
  // The fallback is a plain base object, not this one, so a forwarded call cannot come back here.
  PlayerInsLinks& M() { return ModelLinks() ? *ModelLinks() : base_; }
  PlayerInsLinks base_;
};

CombatPlayerLinks g_playerLinks;
// The initialiser runs for its side effect. g_playerLinks is defined above it, and objects in one
// file are built in order, so the installed links are already constructed.
[[maybe_unused]] const bool g_playerLinksHooked = (SetPlayerInsLinks(&g_playerLinks), true);

}  // namespace

// Null sends the model hooks back to the base answers. The links are not owned, so they must stay
// alive until they are replaced or cleared.
void SetPlayerModelLinks(PlayerInsLinks* links) { ModelLinks() = links; }

}  // namespace NS_ZARN
