// The program's links between the characters, the damage manager and the game data: a
// landed hit wears the local player's weapon, a player-bodied character that leaves the
// world gives its AI-player record back to the game data manager, a revived character's
// controller drops the dead collision filter; the damage manager's debug volumes and texts
// (drawn only while its debug switches ask) go to the graphics manager's world drawer.
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldServices.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {

namespace {

class ProgramDmgChrLinks : public DmgChrLinks {
 public:
  // The equipment of the hand the dummy-polygon reference names loses durability 1 (2
  // with the flag): the character's weapon wear, which answers only for the local player.
  void WearAttackEquipment(ChrIns* attacker, tl_int32 reference, tl_uint8 flag) override {
    if (attacker) attacker->WearWeapon(reference, flag);
  }
};

class ProgramDmgDebugDraw : public DmgDebugDraw {
  static EzDraw* Drawer(const Vec4& colour) {
    HgManImp* hg = HgManImp::GetInstance();
    EzDraw* ez = hg ? hg->GetEzDraw(0) : nullptr;
    if (ez) {
      const tl_float32 c[4] = {colour.x, colour.y, colour.z, colour.w};
      ez->GetState()->SetColors(c, c);
    }
    return ez;
  }

 public:
  void Sphere(const Vec4& position, tl_float32 radius, const Vec4& colour) override {
    if (EzDraw* ez = Drawer(colour)) EzDrawSphere(position, ez, radius);
  }
  void Cylinder(const Vec4& from, const Vec4& to, tl_float32 radius, const Vec4& colour) override {
    if (EzDraw* ez = Drawer(colour)) EzDrawCylinder(from, to, ez, radius);
  }
  void Text(const Vec4& position, tl_float32 offsetX, tl_float32 offsetY, const tl_wchar* text,
            const Vec4& colour) override {
    const tl_float32 offset[2] = {offsetX, offsetY};
    if (EzDraw* ez = Drawer(colour)) ez->DrawText3DOffset(position, offset, text);
  }
};

ProgramDmgChrLinks g_dmgChrLinks;
ProgramDmgDebugDraw g_dmgDebugDraw;
ChrGameDataServiceLinks g_chrGameDataLinks;
ChrCtrlServiceLinks g_chrCtrlLinks;

}  // namespace

namespace programlinks {

void InstallCombatChrLinks() {
  SetDmgChrLinks(&g_dmgChrLinks);
  SetChrGameDataLinks(&g_chrGameDataLinks);
  SetChrCtrlLinks(&g_chrCtrlLinks);
  SetDmgDebugDraw(&g_dmgDebugDraw);
}
bool CombatChrLinksInstalled() {
  return &GetDmgChrLinks() == &g_dmgChrLinks && &GetChrGameDataLinks() == &g_chrGameDataLinks &&
         &GetChrCtrlLinks() == &g_chrCtrlLinks && &GetDmgDebugDraw() == &g_dmgDebugDraw;
}

}  // namespace programlinks

}  // namespace NS_ZARN
