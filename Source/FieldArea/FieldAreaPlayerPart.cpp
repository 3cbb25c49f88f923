// The map collision part under the local player, asked of the physics world.
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/WorldHitMan.h"

namespace NS_ZARN {

HitIns* FieldArea::FindPartUnderPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* player = man ? man->localPlayer : nullptr;
  const ChrCtrl* ctrl = player ? player->GetCtrl() : nullptr;
  const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
  return body ? static_cast<HitIns*>(body->FindFloorHitPart()) : nullptr;
}

}  // namespace NS_ZARN
