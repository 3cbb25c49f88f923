// The map collision part under the local player, asked of the physics world.
#include "Source/Game/Chr/ChrCtrl.h"
#include "Source/Game/Chr/ChrCtrlParts.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/Area/FieldArea.h"
#include "Source/Game/Field/WorldHitMan.h"

namespace NS_ZARN {

HitIns* FieldArea::FindPartUnderPlayer() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  const ChrIns* player = man ? man->localPlayer : nullptr;
  const ChrCtrl* ctrl = player ? player->GetCtrl() : nullptr;
  const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
  return body ? static_cast<HitIns*>(body->FindFloorHitPart()) : nullptr;
}

}  // namespace NS_ZARN
